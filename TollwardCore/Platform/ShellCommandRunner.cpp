#include "TollwardCore/Platform/ShellCommandRunner.hpp"

#include "TollwardCore/Platform/Shell.hpp"

namespace tollward {

std::optional<std::string> ShellCommandRunner::run(const std::string& path,
                                                   const std::vector<std::string>& arguments,
                                                   double timeout) {
    return Shell::run(path, arguments, timeout);
}

}  // namespace tollward
