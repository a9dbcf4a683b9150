/*
 * Checks how `NetworkSettingsOpener` picks a settings program from the desktop names and an
 * installed-check, and that `open` starts only the program it picked. `choose` is tested as a pure
 * function fed a lambda over a set. `OneProgram` overrides the `isInstalled` and `start` hooks so
 * `open` runs without starting anything real.
 */
#include "TollwardUI/Runtime/NetworkSettingsOpener.hpp"

#include <gtest/gtest.h>

#include <set>

namespace tollward {
namespace {

using Command = NetworkSettingsOpener::Command;

const Command gnome{"/usr/bin/gnome-control-center", {"network"}};
const Command plasma{"/usr/bin/systemsettings", {"kcm_networkmanagement"}};
const Command plasma5{"/usr/bin/systemsettings5", {"kcm_networkmanagement"}};
const Command cinnamon{"/usr/bin/cinnamon-settings", {"network"}};
const Command editor{"/usr/bin/nm-connection-editor", {}};

TEST(NetworkSettingsOpenerTests, TheDesktopsOwnSettingsFirstThenTheFirstInstalled) {
    const std::set<QString> all{gnome.program, plasma.program, plasma5.program, cinnamon.program,
                                editor.program};
    // Each row traces one choice. KDE with only `systemsettings5` and the editor installed falls
    // back to `systemsettings5`, and KDE with only the GNOME panel takes that panel. An empty
    // desktop string with everything installed takes the GNOME panel, and nothing installed gives
    // no command.
    const struct {
        const char* desktops;
        std::set<QString> installed;
        std::optional<Command> chosen;
    } table[] = {
        {"", all, gnome},
        {"ubuntu:GNOME", all, gnome},
        {"KDE", all, plasma},
        {"KDE", {plasma5.program, editor.program}, plasma5},
        {"X-Cinnamon", all, cinnamon},
        {"KDE", {gnome.program}, gnome},
        {"XFCE", {editor.program}, editor},
        {"GNOME", {}, std::nullopt},
    };
    for (const auto& row : table) {
        EXPECT_EQ(NetworkSettingsOpener::choose(
                      row.desktops,
                      [&](const QString& program) { return row.installed.count(program) > 0; }),
                  row.chosen)
            << row.desktops << " with " << row.installed.size() << " installed";
    }
}

// Knows one installed program and records what it starts.
class OneProgram final : public NetworkSettingsOpener {
public:
    explicit OneProgram(QString program) : program_(std::move(program)) {}
    std::vector<Command> started;

protected:
    bool isInstalled(const QString& program) const override { return program == program_; }
    bool start(const Command& command) override {
        started.push_back(command);
        return true;
    }

private:
    QString program_;
};

TEST(NetworkSettingsOpenerTests, OpeningStartsTheChosenProgramOrNothing) {
    OneProgram installed(editor.program);
    EXPECT_TRUE(installed.open());
    EXPECT_EQ(installed.started, std::vector<Command>{editor});

    // With no known program installed, `open` reports failure and never calls `start`.
    OneProgram none(QStringLiteral("/usr/bin/not-a-settings-program"));
    EXPECT_FALSE(none.open());
    EXPECT_TRUE(none.started.empty());
}

}  // namespace
}  // namespace tollward
