#pragma once

#include <string>

namespace tollward {

// Why a pause could not be made safe, so that nothing of it was stopped: the app goes on
// using data until a later pause of it can be.
struct PauseFailure {
    // Lower-case, without a full stop: "its start time could not be read".
    std::string reason;
    // What lets the app be paused, a whole sentence; empty where the user can do nothing.
    std::string remedy;

    // The record that would bring its processes back after a kill could not be written.
    [[nodiscard]] static PauseFailure unrecorded(const std::string& error);
    // No resume shell could be started.
    [[nodiscard]] static PauseFailure noResume();
    // No process of it could be told from a later holder of its pid.
    [[nodiscard]] static PauseFailure unidentified();

    // "<Reason>. <Remedy>"
    [[nodiscard]] std::string explanation() const;
    // "Sync could not be paused and goes on using data. <Reason>. <Remedy>"
    [[nodiscard]] std::string message(const std::string& app) const;

    bool operator==(const PauseFailure&) const = default;
};

}  // namespace tollward
