#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tollward {

// Runs a system tool by absolute path and hands back its standard output, or nothing when it
// could not be started, timed out or printed something that is not UTF-8. Probes take one so
// that tests can feed them captured output. May be used from several threads at once.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    [[nodiscard]] virtual std::optional<std::string> run(const std::string& path,
                                                         const std::vector<std::string>& arguments,
                                                         double timeout) = 0;
    // The paths of the tools this runner killed (on their time-out, or for printing too much)
    // since the last call, in the order of the kills; empties the list. A runner that never
    // kills a tool has none.
    [[nodiscard]] virtual std::vector<std::string> drainTimeouts() { return {}; }
};

}  // namespace tollward
