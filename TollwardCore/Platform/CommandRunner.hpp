#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tollward {

// Runs a system tool by absolute path and hands back its standard output, or nothing when it
// could not be started, timed out or printed something that is not UTF-8. Probes take one so
// that tests can feed them captured output.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    [[nodiscard]] virtual std::optional<std::string> run(const std::string& path,
                                                         const std::vector<std::string>& arguments,
                                                         double timeout) = 0;
};

}  // namespace tollward
