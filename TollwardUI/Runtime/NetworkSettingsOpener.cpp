/*
 * Picks a network settings program from a fixed list and launches it. `open` reads
 * XDG_CURRENT_DESKTOP and passes it to the static `choose`, together with the virtual
 * `isInstalled`. `choose` first looks for an installed entry made for one of the running desktops,
 * then for any installed entry. Only when one is found does `open` call the subclass's `start`.
 * Because `choose` takes the install test as a function, it runs with any test the caller
 * supplies.
 */
#include "TollwardUI/Runtime/NetworkSettingsOpener.hpp"

#include <QFileInfo>
#include <array>

namespace tollward {

namespace {

struct Entry {
    QLatin1String desktop;  // as XDG_CURRENT_DESKTOP names it; empty for any desktop
    QLatin1String program;
    QLatin1String argument;  // empty for none
};

// Table order is preference order. Among the KDE entries, systemsettings is tried before
// systemsettings5. The desktop-neutral nm-connection-editor comes last and is reachable only
// through the second pass.
constexpr std::array<Entry, 5> table{{
    {QLatin1String("GNOME"), QLatin1String("/usr/bin/gnome-control-center"),
     QLatin1String("network")},
    {QLatin1String("KDE"), QLatin1String("/usr/bin/systemsettings"),
     QLatin1String("kcm_networkmanagement")},
    {QLatin1String("KDE"), QLatin1String("/usr/bin/systemsettings5"),
     QLatin1String("kcm_networkmanagement")},
    {QLatin1String("X-Cinnamon"), QLatin1String("/usr/bin/cinnamon-settings"),
     QLatin1String("network")},
    {QLatin1String(), QLatin1String("/usr/bin/nm-connection-editor"), QLatin1String()},
}};

NetworkSettingsOpener::Command command(const Entry& entry) {
    NetworkSettingsOpener::Command result{QString(entry.program), {}};
    // An empty argument adds nothing, so nm-connection-editor starts with no arguments at all.
    if (!entry.argument.isEmpty()) {
        result.arguments << QString(entry.argument);
    }
    return result;
}

}  // namespace

bool NetworkSettingsOpener::open() {
    const QByteArray desktops = qgetenv("XDG_CURRENT_DESKTOP");
    const auto chosen =
        choose(std::string_view(desktops.constData(), static_cast<std::size_t>(desktops.size())),
               [this](const QString& program) { return isInstalled(program); });
    // `start` runs only when a program was chosen; otherwise this returns false without trying
    // anything.
    return chosen && start(*chosen);
}

std::optional<NetworkSettingsOpener::Command> NetworkSettingsOpener::choose(
    std::string_view currentDesktops, const std::function<bool(const QString&)>& isInstalled) {
    // Skipping empty parts handles values like "ubuntu:GNOME" or a trailing colon. An unset
    // variable gives an empty list, so only the second pass can match.
    const QStringList desktops =
        QString::fromUtf8(currentDesktops.data(), static_cast<qsizetype>(currentDesktops.size()))
            .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const Entry& entry : table) {
        // Desktop names match regardless of case, and an entry for the right desktop is still
        // passed over when its program is not installed.
        if (!entry.desktop.isEmpty() && desktops.contains(entry.desktop, Qt::CaseInsensitive) &&
            isInstalled(QString(entry.program))) {
            return command(entry);
        }
    }
    // This pass ignores desktops. For example, on GNOME without gnome-control-center, an installed
    // systemsettings is picked before nm-connection-editor.
    for (const Entry& entry : table) {
        if (isInstalled(QString(entry.program))) {
            return command(entry);
        }
    }
    return std::nullopt;
}

bool NetworkSettingsOpener::isInstalled(const QString& program) const {
    const QFileInfo file(program);
    return file.isFile() && file.isExecutable();
}

}  // namespace tollward
