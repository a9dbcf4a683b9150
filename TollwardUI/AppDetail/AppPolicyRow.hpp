#pragma once

#include <QWidget>
#include <string>

#include "TollwardCore/Engine/TollwardEngine.hpp"

namespace tollward {

class PolicyPicker;

// One app of the Apps tab: its name, a button that opens its detail sheet, its policy and a
// button that removes its entry. The row is bound to the app's name: whatever happened to the
// list since it was built, its buttons act on that app only.
class AppPolicyRow final : public QWidget {
    Q_OBJECT

public:
    AppPolicyRow(TollwardEngine& engine, std::string app, QWidget* parent = nullptr);

    [[nodiscard]] const std::string& app() const noexcept { return app_; }
    // Shows the app's stored policy, telling nobody.
    void fill();

Q_SIGNALS:
    // The user chose a policy in the row; "Global" takes the app off the list.
    void policyChosen();
    void removeClicked();

private:
    TollwardEngine& engine_;
    std::string app_;
    PolicyPicker* policy_;
};

}  // namespace tollward
