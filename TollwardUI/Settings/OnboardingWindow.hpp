#pragma once

#include <functional>

#include "TollwardCore/Engine/TollwardEngine.hpp"

namespace tollward {

class OnboardingView;

// The first-run window. Finishing onboarding calls the caller's `onFinish`, then closes the
// window and forgets it; closing it with its close button only hides it, so it is not offered
// again in this run. Main thread only.
namespace OnboardingWindow {

// Presents the window unless onboarding is done or a window was presented before.
void presentIfNeeded(TollwardEngine& engine, std::function<void()> onFinish);
// Presents a new window, whatever was shown before.
void present(TollwardEngine& engine, std::function<void()> onFinish);
// Closes the window, if any, and forgets it.
void close();

// The window exists and is visible.
[[nodiscard]] bool isOpen();
// The window; null when none was presented or it was closed.
[[nodiscard]] OnboardingView* window();

}  // namespace OnboardingWindow

}  // namespace tollward
