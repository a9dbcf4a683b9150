#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "TollwardCore/Foundation/Json.hpp"

// The state directory and its files. Files are replaced whole or not at all: a failed save leaves
// the previous file and says why, and a file that cannot be read or decoded counts as absent so
// that its caller starts from defaults. A file that could not be read for a passing reason, or
// kept when it was rejected, is not saved over in this run.
namespace tollward::Persistence {

inline constexpr std::string_view stateDirectoryEnvironmentKey = "TOLLWARD_STATE_DIR";
inline constexpr std::string_view appProcessName = "Tollward";
// The process in which our GoogleTest suite runs.
inline constexpr std::string_view testRunnerProcessName = "TollwardCoreTests";
// Per-process directories are named this followed by the pid.
inline constexpr std::string_view transientDirectoryPrefix = "TollwardTransient-";

inline constexpr std::string_view settingsFile = "settings.json";
inline constexpr std::string_view budgetFile = "budget.json";
inline constexpr std::string_view ledgerFile = "ledger.json";
inline constexpr std::string_view livenessFile = "liveness.json";
inline constexpr std::string_view suspendedFile = "suspended.json";
inline constexpr std::string_view enforcementHistoryFile = "enforcement-history.json";
inline constexpr std::string_view explanationsFile = "explanations.json";

// The program's own runtime files beside the state files: the single-instance lock, the
// temporary files of saves ("<name>.<random>.tmp") and kept copies of rejected files.
inline constexpr std::string_view lockFile = "Tollward.lock";
inline constexpr std::string_view temporarySuffix = ".tmp";
inline constexpr std::string_view rejectedSuffix = ".rejected";
// The hexadecimal digits of the random part of a save's temporary file name.
inline constexpr std::size_t temporaryTokenLength = 16;
// Rejected copies of one state file are kept under at most this many names, none replacing
// another: "<name>.rejected", then "<name>.2.rejected" and so on.
inline constexpr int rejectedCopyLimit = 5;

// The name of the `copy`th kept copy (counted from 1) of the state file `name`.
[[nodiscard]] std::string rejectedCopyName(std::string_view name, int copy);

// The most bytes the state file `name` may hold, far above anything the program writes itself;
// a longer file is rejected like one that does not decode. Any name other than the fixed ones is
// a plan profile's budget file.
[[nodiscard]] std::size_t sizeLimit(std::string_view name) noexcept;

// True for a name that the lock, a save's temporary file or a kept rejected file may take; no
// state file may be stored under such a name.
[[nodiscard]] bool isRuntimeFileName(std::string_view name) noexcept;

// The directory decision, with every input passed in. An empty override counts as unset; with
// no application-support directory known (no home), the per-process directory is used.
[[nodiscard]] std::filesystem::path resolveDirectory(
    const std::optional<std::string>& override, std::string_view processName, bool isTestHost,
    const std::optional<std::filesystem::path>& applicationSupport,
    const std::filesystem::path& temporary, std::int32_t pid);

// Whether a process with these environment keys and this name runs inside a test harness.
[[nodiscard]] bool isTestHost(const std::function<bool(const char* key)>& hasEnvironmentKey,
                              std::string_view processName);
[[nodiscard]] bool isRunningInTestHost();

// Resolved on first use from the environment, then fixed for the life of the process.
[[nodiscard]] const std::filesystem::path& directory();

// The directory the real application process uses, whichever process asks.
[[nodiscard]] std::filesystem::path realDirectory();

// A plain file name: not empty, not "." or "..", no "/" and no NUL.
[[nodiscard]] bool isPlainFileName(std::string_view name) noexcept;

// True for a name a save of a state file (or of one of its rejected copies) gives its temporary
// file: "<name>.<16 lower-case hexadecimal digits>.tmp", where <name> is a fixed state file name
// or "budget-<UUID>.json", or the name of a rejected copy of one.
[[nodiscard]] bool isSaveTemporaryName(std::string_view name);

// Removes the temporary files that saves killed between write and rename left behind: regular
// files of this user named as above. Links and every other name stay. Runs at start-up, under
// the instance lock, so that no save of ours is under way.
void removeStaleTemporaries(const std::filesystem::path& directory);

// Why this user's state must not live in the directory, for the user: it belongs to another user
// or others than its owner may write it. Absent when it is safe.
[[nodiscard]] std::optional<std::string> unsafeDirectoryReason(
    const std::filesystem::path& directory);

// Creates a per-process directory with mode 0700 when it is missing; false when it is not a
// real directory (a symbolic link, say) or belongs to another user.
[[nodiscard]] bool preparePrivateDirectory(const std::filesystem::path& directory);

// Creates the directory with its missing parents, owner-only, as a save does, for writers that
// append to a file of it; false when it cannot be used.
[[nodiscard]] bool prepareDirectory(const std::filesystem::path& directory);

// Why a save wrote nothing, for the user; absent when the file now holds the contents.
using SaveFailure = std::optional<std::string>;

// Writes a temporary file of a fresh name, owner-only, forces it to disk and renames it over
// "<name>"; a missing state directory is created owner-only. Two saves of one name never share
// a temporary file, so the file always holds one of them whole. A file held by a failed read
// (see `read`) or by a rejected file that could not be kept (see `keepRejected`) is not saved
// over: the save writes nothing and says so in the log. A save that fails leaves the previous
// file and is logged, once until a save of that file succeeds.
SaveFailure save(const Json::Ordered& document, std::string_view name,
                 const std::filesystem::path& directory = Persistence::directory());
SaveFailure saveBytes(std::string_view contents, std::string_view name,
                      const std::filesystem::path& directory = Persistence::directory());

// The whole file, or absent when it is missing or cannot be read. Only a regular file of this
// user within its size limit is read, and nothing waits: a pipe, a device, a directory, another
// user's file, a longer file or a link that never ends is moved aside at once, to the first free
// rejected copy's name (with none free it stays; where it cannot be moved it is held, as below). A
// symbolic link to a regular file reads as that file. A file that fails to open, stat or read for
// any other reason (no descriptors left, an I/O error) stays where it is, is logged and is held: no
// save of that name in that directory writes until a later read of it succeeds, finds it missing or
// sets it aside, or it is removed.
[[nodiscard]] std::optional<std::string> read(
    std::string_view name, const std::filesystem::path& directory = Persistence::directory());

// Keeps a copy of a file that its reader rejected under the first free rejected copy's name, so
// that the next save does not destroy it; the file stays in place until then, so a crash before
// that save loses nothing. A text already kept is not kept again, and no copy replaces another:
// with every name taken nothing more is kept. A copy that cannot be written (a full disk, say)
// holds the file as a failed read does: no save replaces it in this run, and the log says so.
// Readers that decode files themselves call this when they reject one.
void keepRejected(std::string_view name, std::string_view contents,
                  const std::filesystem::path& directory = Persistence::directory());

// Removes the file, and any hold a failed read put on it.
void remove(std::string_view name,
            const std::filesystem::path& directory = Persistence::directory());

// Reads the file and decodes it with `decode` (text -> optional value); a file that does not
// decode gives absent and a copy of it is kept as rejected.
template <typename Decode>
[[nodiscard]] auto load(std::string_view name, Decode&& decode,
                        const std::filesystem::path& directory = Persistence::directory())
    -> std::invoke_result_t<Decode&, std::string_view> {
    const auto contents = read(name, directory);
    if (!contents) {
        return std::nullopt;
    }
    auto value = std::invoke(decode, std::string_view(*contents));
    if (!value) {
        keepRejected(name, *contents, directory);
    }
    return value;
}

}  // namespace tollward::Persistence
