#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "TollwardCore/Foundation/Executor.hpp"

namespace tollward {

// The one place where a system tool is started.
namespace Shell {

// Every caller passes this, except for the traffic snapshot.
inline constexpr double defaultTimeout = 4.0;
inline constexpr double nettopTimeout = 20.0;
// The most a tool may print; well above any process table or traffic snapshot.
inline constexpr std::size_t outputLimit = std::size_t{8} << 20;

// One sample of every external connection, unresolved, with full numbers, as comma-separated text.
inline const std::vector<std::string> nettopArguments{
    "-n", "-x", "-t", "external", "-J", "interface,bytes_in,bytes_out", "-L", "1"};

// What one run gave: the tool's standard output, or nothing; `killed` when the tool did not
// finish within its time-out or printed more than `outputLimit` bytes.
struct Run {
    std::optional<std::string> output;
    bool killed = false;
};

// Runs the tool at the absolute `path` (never searched for in PATH). The output is absent when
// the tool could not be started, did not finish within `timeout` seconds or printed more than
// `outputLimit` bytes (either way it is then killed) or printed something that is not UTF-8.
// Standard input and error are the null device and no other descriptor is inherited; the exit
// status is not read. Blocks the caller for at most `timeout` plus about one second.
[[nodiscard]] Run execute(const std::string& path, const std::vector<std::string>& arguments,
                          double timeout);
// The output of `execute` alone.
[[nodiscard]] std::optional<std::string> run(const std::string& path,
                                             const std::vector<std::string>& arguments,
                                             double timeout);

// One traffic snapshot from this machine's nettop.
[[nodiscard]] std::optional<std::string> nettop();

// Runs `work` once on a background thread and hands its result to `completion` on the main
// thread. Both must be copyable; the result need not be.
template <typename Work, typename Completion>
void offMain(Executor& executor, Work work, Completion completion) {
    using Result = std::invoke_result_t<Work&>;
    executor.runInBackground(
        [&executor, work = std::move(work), completion = std::move(completion)]() mutable {
            auto result = std::make_shared<Result>(work());
            executor.postToMain([completion = std::move(completion), result]() mutable {
                completion(std::move(*result));
            });
        });
}

}  // namespace Shell

}  // namespace tollward
