#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TollwardCore/Platform/CommandRunner.hpp"

namespace tollward::testing {

// Answers each command (path and arguments) with the output it was given, or absent for a
// command it does not know, and records every command it was asked to run.
class ScriptedCommandRunner final : public CommandRunner {
public:
    struct Call {
        std::string path;
        std::vector<std::string> arguments;
        double timeout;
        bool operator==(const Call&) const = default;
    };

    void answer(const std::string& path, const std::vector<std::string>& arguments,
                std::string output) {
        outputs_[{path, arguments}] = std::move(output);
    }

    [[nodiscard]] std::optional<std::string> run(const std::string& path,
                                                 const std::vector<std::string>& arguments,
                                                 double timeout) override {
        calls_.push_back({path, arguments, timeout});
        const auto found = outputs_.find({path, arguments});
        if (found == outputs_.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    [[nodiscard]] const std::vector<Call>& calls() const noexcept { return calls_; }

private:
    std::map<std::pair<std::string, std::vector<std::string>>, std::string> outputs_;
    std::vector<Call> calls_;
};

}  // namespace tollward::testing
