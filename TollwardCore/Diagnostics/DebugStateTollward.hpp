#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Whether this process works on the user's real state directory, and how to start the
// program on another one. Tools that write state may do so only on isolated state.
namespace tollward::DebugStateTollward {

class Isolation {
public:
    enum class Reason {
        // The directory was chosen through TOLLWARD_STATE_DIR.
        explicitOverride,
        // Any other isolation, such as the per-process directory of a process that is not the
        // real application.
        transientSandbox,
    };
    static constexpr std::array<Reason, 2> allReasons{Reason::explicitOverride,
                                                      Reason::transientSandbox};

    [[nodiscard]] static constexpr Isolation realState() noexcept { return Isolation(); }
    [[nodiscard]] static constexpr Isolation isolated(Reason reason) noexcept {
        return Isolation(reason);
    }

    // Absent on the real state.
    [[nodiscard]] constexpr std::optional<Reason> reason() const noexcept { return reason_; }
    [[nodiscard]] constexpr bool allowsMutation() const noexcept { return reason_.has_value(); }

    [[nodiscard]] static std::string_view rawValue(Reason reason) noexcept;
    [[nodiscard]] static std::optional<Reason> reasonFromRawValue(std::string_view raw) noexcept;

    constexpr bool operator==(const Isolation&) const noexcept = default;

private:
    constexpr Isolation() noexcept = default;
    constexpr explicit Isolation(Reason reason) noexcept : reason_(reason) {}

    std::optional<Reason> reason_;
};

// The isolation of this process, read anew from its state directory and the environment.
[[nodiscard]] Isolation current();
// The isolation of work on `stateDirectory`, with this process's environment.
[[nodiscard]] Isolation isolationOf(const std::filesystem::path& stateDirectory);

// The directory the real application keeps its state in.
[[nodiscard]] std::filesystem::path realStateDirectory();

// Directories compare after making them absolute, dropping "." and ".." and resolving
// symbolic links as far as the directories exist. An override that is blank once Unicode white
// space and line breaks are trimmed counts as absent; otherwise it is taken as written.
[[nodiscard]] Isolation isolation(const std::filesystem::path& resolved,
                                  const std::filesystem::path& realState,
                                  const std::optional<std::string>& override);

// One shell command that creates the state directory with its parents and, only when that
// worked, starts the executable with TOLLWARD_STATE_DIR set to it. Both paths are quoted so
// that the shell takes every character literally.
[[nodiscard]] std::string relaunchCommand(std::string_view executablePath,
                                          std::string_view stateDirectory);

}  // namespace tollward::DebugStateTollward
