/*
 * Builds the three set reasons a pause can fail for and joins a reason and its remedy into the
 * sentences shown to the user.
 */
#include "TollwardCore/Enforcement/PauseFailure.hpp"

#include <cctype>

namespace tollward {

PauseFailure PauseFailure::unrecorded(const std::string& error) {
    return {"its pause could not be recorded on the disk (" + error + ")",
            "Make room on the disk, or let Tollward write to its state folder, so that it can be "
            "paused."};
}

PauseFailure PauseFailure::noResume() {
    return {"its automatic resume could not be started", ""};
}

PauseFailure PauseFailure::unidentified() {
    return {"its start time could not be read", ""};
}

std::string PauseFailure::explanation() const {
    std::string text = reason + ".";
    // Only the first byte is upper-cased, so a reason that starts with a non-ASCII letter keeps
    // its case; the appended "." means `front()` always exists.
    text.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
    return remedy.empty() ? text : text + " " + remedy;
}

std::string PauseFailure::message(const std::string& app) const {
    return app + " could not be paused and goes on using data. " + explanation();
}

}  // namespace tollward
