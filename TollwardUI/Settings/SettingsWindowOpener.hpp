#pragma once

#include <optional>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Warnings/SettingsTab.hpp"

namespace tollward {

class SettingsView;
class UrlOpener;

// The only way to show the settings window. There is one window, built on the first `open`
// and kept: closing it only hides it, and every later `open` brings the same window, with its
// typed state, forward. Main thread only.
namespace SettingsWindowOpener {

// Selects the tab when one is given (else the window keeps the tab it showed last), closes the
// menu-bar panel and shows the window in front. The engine is used only when the window is
// built.
void open(TollwardEngine& engine, std::optional<SettingsTab> selecting = std::nullopt);

// The links of a window built from now on go through `links` (the desktop's own until this is
// called), which must outlive the window.
void useLinks(UrlOpener& links);

// The window exists and is visible.
[[nodiscard]] bool isOpen();
// The window; null before the first `open`.
[[nodiscard]] SettingsView* window();

// Deletes the window. The window reads the engine it was built with, so this comes before that
// engine goes: at the end of the program, and in tests that build engines of their own.
void discard();

}  // namespace SettingsWindowOpener

}  // namespace tollward
