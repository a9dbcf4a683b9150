#include <algorithm>

#include "TollwardUI/MenuBar/MenuContent.hpp"
#include "TollwardUI/MenuBar/PausedList.hpp"

namespace tollward {

PausedList* MenuContent::makePausedList() {
    return new PausedList([this](const std::string& id) { resume(id); },
                          [this] { engine_.resumeAll(false); });
}

void MenuContent::refillPaused() {
    pausedSection_->setVisible(!engine_.suspended().empty());
    pausedList_->refill(engine_.suspended());
}

void MenuContent::resume(const std::string& id) {
    // The entry as the engine holds it now: its row may have outlived an earlier copy.
    const auto& entries = engine_.suspended();
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [&id](const SuspendedApp& each) { return each.id() == id; });
    if (entry != entries.end()) {
        engine_.resume(*entry, std::nullopt);
    }
}

}  // namespace tollward
