#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "TollwardCore/Platform/CommandRunner.hpp"

namespace tollward::testing {

// Answers each command (path and arguments) with the output it was given, else with the
// responder of its path, else absent; records every command it was asked to run. A path set to
// time out gives nothing and is listed for `drainTimeouts`, as a tool killed on its time-out.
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
    // Every later run of the path times out (or, with `false`, no longer does).
    void timeOut(const std::string& path, bool timesOut = true) {
        if (timesOut) {
            timingOut_.insert(path);
        } else {
            timingOut_.erase(path);
        }
    }

    [[nodiscard]] std::optional<std::string> run(const std::string& path,
                                                 const std::vector<std::string>& arguments,
                                                 double timeout) override {
        calls_.push_back({path, arguments, timeout});
        if (timingOut_.contains(path)) {
            timedOut_.push_back(path);
            return std::nullopt;
        }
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

    [[nodiscard]] std::vector<std::string> drainTimeouts() override {
        std::vector<std::string> drained;
        drained.swap(timedOut_);
        return drained;
    }

    // The output given for exactly this command, if any.
    [[nodiscard]] std::optional<std::string> answerTo(
        const std::string& path, const std::vector<std::string>& arguments) const {
        const auto found = outputs_.find({path, arguments});
        return found == outputs_.end() ? std::nullopt : std::optional(found->second);
    }

    [[nodiscard]] const std::vector<Call>& calls() const noexcept { return calls_; }
    // The calls of one tool, in order.
    [[nodiscard]] std::vector<Call> calls(const std::string& path) const {
        std::vector<Call> matching;
        for (const Call& call : calls_) {
            if (call.path == path) {
                matching.push_back(call);
            }
        }
        return matching;
    }

private:
    std::map<std::pair<std::string, std::vector<std::string>>, std::string> outputs_;
    std::map<std::string, Responder> responders_;
    std::set<std::string> timingOut_;
    std::vector<std::string> timedOut_;
    std::vector<Call> calls_;
};

}  // namespace tollward::testing
