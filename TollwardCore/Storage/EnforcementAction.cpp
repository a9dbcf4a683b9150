/*
 * Gives each EnforcementAction the text it is stored under, its user-facing label and the POSIX
 * signal that carries it out. Reading stored text back goes through the same table as writing it,
 * so the two directions always agree.
 */
#include "TollwardCore/Storage/EnforcementAction.hpp"

#include <csignal>

#include "TollwardCore/Foundation/RawValueTable.hpp"

namespace tollward {

namespace {

constexpr RawValueTable<EnforcementAction, 4> enforcementActionRawValues{{
    {EnforcementAction::warn, "warn"},
    {EnforcementAction::suspend, "suspend"},
    {EnforcementAction::terminate, "terminate"},
    {EnforcementAction::kill, "kill"},
}};
// The build stops unless isCompleteRawValueTable accepts this table against allEnforcementActions.
static_assert(isCompleteRawValueTable(enforcementActionRawValues, allEnforcementActions));

}  // namespace

std::string_view rawValue(EnforcementAction action) noexcept {
    return rawValueIn(enforcementActionRawValues, action);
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
    // Reached only for a value outside the four enumerators, which then gets the label of warn.
    return "仅提醒";
}

// SIGSTOP pauses a process without letting it intercept the signal, and SIGCONT resumes it.
// SIGTERM can be handled by the app. SIGKILL cannot be caught.
std::optional<int> signalNumber(EnforcementAction action) noexcept {
    switch (action) {
        case EnforcementAction::warn:
            return std::nullopt;
        case EnforcementAction::suspend:
            return SIGSTOP;
        case EnforcementAction::terminate:
            return SIGTERM;
        case EnforcementAction::kill:
            return SIGKILL;
    }
    // A value outside the four enumerators sends nothing, the same as warn.
    return std::nullopt;
}

std::optional<EnforcementAction> enforcementActionFromRawValue(std::string_view raw) noexcept {
    return valueForRawIn(enforcementActionRawValues, raw);
}

}  // namespace tollward
