#pragma once

#include <memory>

#include "TollwardCore/Online/ExplanationFetching.hpp"

namespace tollward {

// What the application hands the engine when the online lookup is on.
struct ExplainContext {
    std::shared_ptr<const ExplanationFetching> fetcher;
};

}  // namespace tollward
