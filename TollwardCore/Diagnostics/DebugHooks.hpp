#pragma once

#include <functional>

namespace tollward {

class TollwardEngine;

// Where a debug panel from outside the core attaches itself. Nothing in the program sets or
// calls these; they are used on the main thread only.
namespace DebugHooks {

// Opens the panel on the engine; empty until a panel sets it.
inline std::function<void(TollwardEngine&)> openDebugPanel;
// Refreshes the notification capability; empty until a panel sets it.
inline std::function<void()> refreshNotificationCapability;

// Calls `openDebugPanel` once with the engine when it is set.
void open(TollwardEngine& engine);

}  // namespace DebugHooks

}  // namespace tollward
