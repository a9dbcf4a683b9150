#pragma once

#include <functional>

#include "TollwardCore/Diagnostics/DebugStateTollward.hpp"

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

// Runs `change`, a panel's write to state, only when `isolation` allows mutation, and says
// whether it ran: the user's real state is never written by a debug tool.
bool performWrite(const std::function<void()>& change,
                  const DebugStateTollward::Isolation& isolation);
// The same for the isolation of this process.
bool performWrite(const std::function<void()>& change);

}  // namespace DebugHooks

}  // namespace tollward
