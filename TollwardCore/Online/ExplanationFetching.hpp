#pragma once

#include <string>
#include <variant>

#include "TollwardCore/Catalog/AppExplanation.hpp"
#include "TollwardCore/Online/ExplainError.hpp"

namespace tollward {

// Looks a process name up online; the engine depends on nothing else, so tests can stand in.
class ExplanationFetching {
public:
    using Result = std::variant<AppExplanation, ExplainError>;

    virtual ~ExplanationFetching() = default;

    // Blocks until the description or the failure is known; call it off the main thread.
    [[nodiscard]] virtual Result fetchExplanation(const std::string& label) const = 0;
};

}  // namespace tollward
