#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TollwardCore/Enforcement/ResumeShell.hpp"
#include "TollwardCore/Enforcement/SuspendedApp.hpp"
#include "TollwardCore/Foundation/Json.hpp"

// "suspended.json": the paused apps, newest last, each entry saved with the resume shell of its
// app, so that a run that takes over from one that was killed can end the shells it left.
namespace tollward::SuspendedFile {

struct Contents {
    std::vector<SuspendedApp> apps;
    // By app; a file of an older version holds none.
    std::map<std::string, ResumeShell> shells;

    bool operator==(const Contents&) const = default;
};

[[nodiscard]] Json::Ordered encode(const std::vector<SuspendedApp>& apps,
                                   const std::map<std::string, ResumeShell>& shells);
// Absent when any entry is malformed.
[[nodiscard]] std::optional<Contents> decode(std::string_view text);

}  // namespace tollward::SuspendedFile
