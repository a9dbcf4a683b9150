#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TollwardCore/Platform/CommandRunner.hpp"

namespace tollward::testing {

// Answers each command (path and arguments) with the output it was given, else with the
// responder of its path, else absent; records every command it was asked to run.
class ScriptedCommandRunner final : public CommandRunner {
public:
    struct Call {
        std::string path;
        std::vector<std::string> arguments;
        double timeout;
        bool operator==(const Call&) const = default;
    };

    // Computes the answer from the arguments, for commands that depend on changing state.
    using Responder = std::function<std::optional<std::string>(const std::vector<std::string>&)>;

    void answer(const std::string& path, const std::vector<std::string>& arguments,
                std::string output) {
        outputs_[{path, arguments}] = std::move(output);
    }
    void respond(const std::string& path, Responder responder) {
        responders_[path] = std::move(responder);
    }

    [[nodiscard]] std::optional<std::string> run(const std::string& path,
                                                 const std::vector<std::string>& arguments,
                                                 double timeout) override {
        calls_.push_back({path, arguments, timeout});
        const auto found = outputs_.find({path, arguments});
        if (found != outputs_.end()) {
            return found->second;
        }
        const auto responder = responders_.find(path);
        if (responder != responders_.end()) {
            return responder->second(arguments);
        }
        return std::nullopt;
    }

    [[nodiscard]] const std::vector<Call>& calls() const noexcept { return calls_; }

private:
    std::map<std::pair<std::string, std::vector<std::string>>, std::string> outputs_;
    std::map<std::string, Responder> responders_;
    std::vector<Call> calls_;
};

}  // namespace tollward::testing
