#include "TollwardCore/Platform/ProtectedPrograms.hpp"

#include <array>

namespace tollward {

namespace {

constexpr auto macOSPrefixes =
    std::to_array<std::string_view>({"/System/", "/usr/", "/sbin/", "/bin/", "/Library/Apple/"});

// clang-format off

// On Linux /usr/bin, /usr/lib and /usr/share hold the applications too, so only the places
// that hold nothing but the operating system and its daemons count.
constexpr auto linuxPrefixes = std::to_array<std::string_view>({
    "/usr/libexec/", "/usr/lib/systemd/", "/lib/systemd/", "/usr/sbin/", "/sbin/",
    "/usr/lib/xorg/", "/usr/lib/dbus-1.0/", "/usr/lib/polkit-1/", "/usr/lib/udisks2/",
    "/usr/lib/bluetooth/",
});

// Programs whose pause would freeze or break the desktop session, most of them in /usr/bin.
constexpr auto linuxSessionPrograms = std::to_array<std::string_view>({
    // display servers
    "Xorg", "Xwayland",
    // compositors, desktop shells and session managers of the common desktops
    "gnome-shell", "gnome-session-binary", "mutter",
    "kwin_wayland", "kwin_x11", "plasmashell", "ksmserver",
    "xfwm4", "xfce4-session", "xfce4-panel", "xfdesktop",
    "cinnamon", "cinnamon-session", "muffin", "marco", "mate-session", "mate-panel",
    "budgie-wm", "budgie-panel", "lxqt-session", "lxqt-panel", "openbox",
    "sway", "weston", "Hyprland", "labwc", "wayfire", "i3",
    // audio
    "pipewire", "pipewire-pulse", "wireplumber", "pulseaudio",
    // session bus
    "dbus-daemon", "dbus-broker", "dbus-broker-launch",
    // desktop portals
    "xdg-desktop-portal", "xdg-desktop-portal-gnome", "xdg-desktop-portal-gtk",
    "xdg-desktop-portal-kde", "xdg-desktop-portal-wlr", "xdg-document-portal",
    "xdg-permission-store",
    // keyrings and the agents that hold the user's keys
    "gnome-keyring-daemon", "kwalletd5", "kwalletd6", "ssh-agent", "gpg-agent",
    // accessibility
    "at-spi-bus-launcher", "at-spi2-registryd", "orca",
    // input methods
    "ibus-daemon", "ibus-x11", "fcitx5", "fcitx",
});

// Native terminal emulators; those written in a scripting language run as their interpreter
// and cannot be told apart by executable.
constexpr auto linuxTerminals = std::to_array<std::string_view>({
    "gnome-terminal-server", "gnome-terminal", "kgx", "konsole", "yakuake", "xfce4-terminal",
    "mate-terminal", "lxterminal", "qterminal", "tilix", "terminology", "kitty", "alacritty",
    "foot", "wezterm-gui", "xterm", "urxvt", "st",
});

// clang-format on

}  // namespace

ProtectedPrograms ProtectedPrograms::macOS() {
    return {macOSPrefixes, {}, {}};
}

ProtectedPrograms ProtectedPrograms::linuxDesktop() {
    return {linuxPrefixes, linuxSessionPrograms, linuxTerminals};
}

ProtectedPrograms ProtectedPrograms::current() {
#if defined(__APPLE__)
    return macOS();
#else
    return linuxDesktop();
#endif
}

}  // namespace tollward
