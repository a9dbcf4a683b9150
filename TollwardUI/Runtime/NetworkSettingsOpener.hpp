#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string_view>

namespace tollward {

// Opens the desktop's own network settings: a program from a fixed table of absolute paths,
// started detached with its arguments and no shell.
class NetworkSettingsOpener {
public:
    struct Command {
        QString program;
        QStringList arguments;

        bool operator==(const Command&) const = default;
    };

    virtual ~NetworkSettingsOpener() = default;

    // False when no settings program is installed or the one found failed to start.
    bool open();

    // The settings program to start: the first installed one made for a desktop of
    // `currentDesktops` (the colon-separated XDG_CURRENT_DESKTOP), else the first installed one
    // in the table's order.
    [[nodiscard]] static std::optional<Command> choose(
        std::string_view currentDesktops, const std::function<bool(const QString&)>& isInstalled);

protected:
    // An executable regular file.
    [[nodiscard]] virtual bool isInstalled(const QString& program) const;
    virtual bool start(const Command& command) = 0;
};

}  // namespace tollward
