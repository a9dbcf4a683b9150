#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "TollwardCore/Online/ExplanationFetching.hpp"

namespace tollward::testing {

// The lookup service in tests: answers each lookup with the next scripted result, or with a
// transport failure once the script is used up; records the names asked about. Not for use
// from several threads at once.
class ScriptedExplanationFetcher final : public ExplanationFetching {
public:
    void script(Result result) { results_.push_back(std::move(result)); }

    [[nodiscard]] Result fetchExplanation(const std::string& label) const override {
        labels_.push_back(label);
        if (results_.empty()) {
            return ExplainError::transport();
        }
        Result result = std::move(results_.front());
        results_.pop_front();
        return result;
    }

    [[nodiscard]] const std::vector<std::string>& labels() const noexcept { return labels_; }

private:
    mutable std::deque<Result> results_;
    mutable std::vector<std::string> labels_;
};

}  // namespace tollward::testing
