#pragma once

#include <functional>
#include <string>

#include "TollwardUI/MenuBar/NoticeRow.hpp"

namespace tollward {

class UrlOpener;

// Announces a newer version. "Open download page" opens the address only when the link
// opener takes it (https with a host); "Later" hands over to `onDismiss`.
class UpdateAvailableRow final : public NoticeRow {
    Q_OBJECT

public:
    // The opener must outlive the row.
    UpdateAvailableRow(const std::string& version, const std::string& downloadURL,
                       std::function<void()> onDismiss, UrlOpener& links,
                       QWidget* parent = nullptr);

    void refill(const std::string& version, const std::string& downloadURL);

private:
    std::string downloadURL_;
    std::function<void()> onDismiss_;
    UrlOpener& links_;
};

}  // namespace tollward
