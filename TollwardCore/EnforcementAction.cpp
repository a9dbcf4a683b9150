/*
 * Maps each enforcement action to its stored raw string, its user-facing label and the signal it
 * sends, and parses raw strings back.
 */
#include "TollwardCore/EnforcementAction.hpp"

#include <csignal>

namespace tollward {

std::string_view rawValue(EnforcementAction action) noexcept {
    switch (action) {
        case EnforcementAction::warn:
            return "warn";
        case EnforcementAction::suspend:
            return "suspend";
        case EnforcementAction::terminate:
            return "terminate";
        case EnforcementAction::kill:
            return "kill";
    }
    // Reached only for a value outside the enumerators; falls back to warn.
    return "warn";
}

std::string_view label(EnforcementAction action) noexcept {
    switch (action) {
        case EnforcementAction::warn:
            return "仅提醒";
        case EnforcementAction::suspend:
            return "暂停（可恢复）";
        case EnforcementAction::terminate:
            return "退出";
        case EnforcementAction::kill:
            return "强制结束";
    }
    return "仅提醒";
}

std::optional<int> signalNumber(EnforcementAction action) noexcept {
    switch (action) {
        case EnforcementAction::warn:
            // Warning sends no signal.
            return std::nullopt;
        case EnforcementAction::suspend:
            // SIGSTOP pauses the processes so they can be resumed; SIGTERM lets them exit, and
            // SIGKILL cannot be caught.
            return SIGSTOP;
        case EnforcementAction::terminate:
            return SIGTERM;
        case EnforcementAction::kill:
            return SIGKILL;
    }
    return std::nullopt;
}

std::optional<EnforcementAction> enforcementActionFromRawValue(std::string_view raw) noexcept {
    // Exact, case-sensitive match against rawValue; an unknown string gives no action rather than
    // a default.
    for (const EnforcementAction action : allEnforcementActions) {
        if (rawValue(action) == raw) {
            return action;
        }
    }
    return std::nullopt;
}

}  // namespace tollward
