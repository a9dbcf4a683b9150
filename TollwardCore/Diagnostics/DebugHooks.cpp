/*
 * Forwards to the panel hook only when something has set it; otherwise opening does nothing.
 */
#include "TollwardCore/Diagnostics/DebugHooks.hpp"

namespace tollward {

void DebugHooks::open(TollwardEngine& engine) {
    if (openDebugPanel) {
        openDebugPanel(engine);
    }
}

}  // namespace tollward
