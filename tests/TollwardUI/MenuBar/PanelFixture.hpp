#pragma once

#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "TollwardCore/Storage/BudgetStore.hpp"
#include "TollwardCore/Storage/TollwardSettings.hpp"
#include "TollwardCore/Warnings/NotificationBatcher.hpp"
#include "TollwardUI/MenuBar/MenuContent.hpp"
#include "TollwardUI/Runtime/NetworkSettingsOpener.hpp"
#include "tests/support/EngineHarness.hpp"
#include "tests/support/EngineTestAccess.hpp"
#include "tests/support/qt/RecordingUrlOpener.hpp"

// Engines in the states the menu panel and the menu-bar label are shown in.
namespace tollward::testing {

constexpr std::uint64_t MiB = 1024 * 1024;

// Settings whose only rule warns about `threshold` bytes within `window` seconds.
inline TollwardSettings settingsWithRule(double window, std::uint64_t threshold,
                                         ActionLevel level = ActionLevel::notify) {
    TollwardSettings settings;
    settings.setRules({{"6F1C2D3E-4A5B-4C6D-8E7F-901234567890", window, threshold, level, true}});
    return settings;
}

// A plan of `planMiB` with `usedMiB` counted on the harness's first day.
inline BudgetStore budgetOf(double planMiB, std::uint64_t usedMiB) {
    return BudgetStore(planMiB / 1024.0, 1, {{"2024-03-15", usedMiB * MiB}});
}

// The default route through a phone's hotspot.
inline MeteredStatus hotspot() {
    return {true, "en5", "172.20.10.1", "iPhone USB is a personal hotspot"};
}

// A Wi-Fi network that is not metered.
inline MeteredStatus homeWiFi() {
    return {false, "en0", "192.168.1.1", "Wi-Fi is not metered"};
}

// The app breaks a notify rule, and its warning goes out with the batch, now, which makes it
// the menu bar's alert. The engine's settings must hold such a rule below `bytes`.
inline void raiseAlert(EngineHarness& harness, TollwardEngine& engine, const std::string& app,
                       std::uint64_t bytes) {
    EngineTestAccess::recordUsage(engine, harness.clock.now(), {{app, bytes, {}}});
    EngineTestAccess::evaluate(engine, {}, harness.clock.now());
    harness.advance(NotificationBatcher::defaultWindow);
    EngineTestAccess::evaluate(engine, {}, harness.clock.now());
}

// Names the phone's tethering interface and the Wi-Fi as the system lists them.
inline void nameInterfaces(EngineHarness& harness) {
    harness.commands.answer(SystemToolPaths::current().networksetup, {"-listallhardwareports"},
                            "Hardware Port: iPhone USB\nDevice: en7\n\n"
                            "Hardware Port: Wi-Fi\nDevice: en0\n");
}

// Every settings program counts as installed; starting one is only recorded.
class RecordingNetworkSettings final : public NetworkSettingsOpener {
public:
    std::vector<Command> started;

protected:
    bool isInstalled(const QString& /*program*/) const override { return true; }
    bool start(const Command& command) override {
        started.push_back(command);
        return true;
    }
};

// What the program would do for the panel's buttons, recorded.
struct RecordingPanelActions {
    int quits = 0;
    // The engine's detail app each time the settings window was asked for.
    std::vector<std::optional<std::string>> settingsOpened;

    [[nodiscard]] MenuContent::Actions actions(const TollwardEngine& engine) {
        return {[this, &engine] { settingsOpened.push_back(engine.detailApp()); },
                [this] { ++quits; }};
    }
};

// What a person reads in the view, line by line from the top, each line from the left.
inline QStringList textsTopToBottom(QWidget& root) {
    struct Found {
        QPoint at;  // the label's left end, half-way down
        QString text;
    };
    std::vector<Found> found;
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&root) && !label->text().isEmpty()) {
            found.push_back(
                {label->mapTo(&root, QPoint(0, label->height() / 2)),
                 label->accessibleName().isEmpty() ? label->text() : label->accessibleName()});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.at.y() < b.at.y(); });
    // Labels of one line may sit a pixel or two apart.
    constexpr int sameLine = 4;
    QStringList result;
    for (auto line = found.begin(); line != found.end();) {
        auto end = std::find_if(line, found.end(), [&line](const Found& next) {
            return next.at.y() - line->at.y() > sameLine;
        });
        std::sort(line, end, [](const Found& a, const Found& b) { return a.at.x() < b.at.x(); });
        for (auto it = line; it != end; ++it) {
            result << it->text;
        }
        line = end;
    }
    return result;
}

}  // namespace tollward::testing
