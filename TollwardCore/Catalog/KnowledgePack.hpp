#pragma once

#include <string>
#include <unordered_map>

#include "TollwardCore/Catalog/AppExplanation.hpp"

// The built-in catalog of well-known apps, tools and system processes, keyed by app label as the
// process table forms it. Compiled into the program; it never changes while the program runs.
namespace tollward::KnowledgePack {

// Built on first use (safely, whichever thread gets there first) and read-only afterwards.
[[nodiscard]] const std::unordered_map<std::string, AppExplanation>& entries();

}  // namespace tollward::KnowledgePack
