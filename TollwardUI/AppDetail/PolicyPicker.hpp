#pragma once

#include <string>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardUI/Kit/DropDown.hpp"

namespace tollward {

// The pop-up that sets one app's policy: "Never", "Global" or "Block". It is bound to the
// app's name, so a choice always goes to that app; "Global" removes the app's entry. Each
// choice is written to the engine's settings, which applies and saves them.
class PolicyPicker final : public DropDown {
    Q_OBJECT

public:
    static constexpr int width = 110;

    PolicyPicker(TollwardEngine& engine, std::string app, QWidget* parent = nullptr);

    [[nodiscard]] const std::string& app() const noexcept { return app_; }
    // Shows the app's stored policy, telling nobody.
    void fill();

private:
    TollwardEngine& engine_;
    std::string app_;
};

}  // namespace tollward
