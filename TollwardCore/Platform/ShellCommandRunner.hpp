#pragma once

#include "TollwardCore/Platform/CommandRunner.hpp"

namespace tollward {

// The command runner of the running program: each tool is started through Shell::run.
class ShellCommandRunner final : public CommandRunner {
public:
    [[nodiscard]] std::optional<std::string> run(const std::string& path,
                                                 const std::vector<std::string>& arguments,
                                                 double timeout) override;
};

}  // namespace tollward
