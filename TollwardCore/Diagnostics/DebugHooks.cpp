#include "TollwardCore/Diagnostics/DebugHooks.hpp"

namespace tollward {

void DebugHooks::open(TollwardEngine& engine) {
    if (openDebugPanel) {
        openDebugPanel(engine);
    }
}

bool DebugHooks::performWrite(const std::function<void()>& change,
                              const DebugStateTollward::Isolation& isolation) {
    if (!isolation.allowsMutation() || !change) {
        return false;
    }
    change();
    return true;
}

bool DebugHooks::performWrite(const std::function<void()>& change) {
    return performWrite(change, DebugStateTollward::current());
}

}  // namespace tollward
