#pragma once

#include <functional>
#include <string>

#include "TollwardUI/MenuBar/NoticeRow.hpp"

namespace tollward {

class NetworkSettingsOpener;

// Tells the user that the phone's tethering interface is up while traffic goes elsewhere.
// "How to fix" shows three steps and turns into "Open Network settings", which opens the
// desktop's network settings; "Don't show again" hands over to `onDismiss`. The steps stay
// shown for the life of the row, refills included.
class TetherHintRow final : public NoticeRow {
    Q_OBJECT

public:
    // `interface` and `activeInterface` are display names; the latter empty when no interface
    // carries the default route. The opener must outlive the row.
    TetherHintRow(const std::string& interface, const std::string& activeInterface,
                  std::function<void()> onDismiss, NetworkSettingsOpener& networkSettings,
                  QWidget* parent = nullptr);

    void refill(const std::string& interface, const std::string& activeInterface);
    [[nodiscard]] bool showsSteps() const noexcept { return showsSteps_; }

private:
    void firstButtonPressed();

    std::function<void()> onDismiss_;
    NetworkSettingsOpener& networkSettings_;
    bool showsSteps_ = false;
    QLabel* steps_;
    LinkButton* firstButton_;
};

}  // namespace tollward
