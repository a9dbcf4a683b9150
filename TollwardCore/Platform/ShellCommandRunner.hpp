#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "TollwardCore/Platform/CommandRunner.hpp"

namespace tollward {

// The command runner of the running program: each tool is started through Shell::execute, and
// the tools it had to kill are listed until drained. Safe to use from several threads at once.
class ShellCommandRunner final : public CommandRunner {
public:
    [[nodiscard]] std::optional<std::string> run(const std::string& path,
                                                 const std::vector<std::string>& arguments,
                                                 double timeout) override;
    [[nodiscard]] std::vector<std::string> drainTimeouts() override;

private:
    std::mutex lock_;
    std::vector<std::string> killed_;
};

}  // namespace tollward
