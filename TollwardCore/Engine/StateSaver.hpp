#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "TollwardCore/Foundation/Executor.hpp"
#include "TollwardCore/Storage/Persistence.hpp"

namespace tollward {

// Writes state files on a background thread, one file at a time: a file handed over again
// before its turn is written once, with the newest contents. A save's text is made on the
// background thread, so the main thread only hands over what making it needs. Files are
// replaced whole (see `Persistence::saveBytes`); a save that fails is logged, leaves the previous
// file and holds up no other. Used from the main thread.
class StateSaver {
public:
    using Encode = std::function<std::string()>;
    // Told how the write that carried a save ended: on the thread that wrote it, after the file
    // holds those contents (or newer ones handed over before the write began) on the disk.
    using Written = std::function<void(const Persistence::SaveFailure&)>;

    StateSaver(Executor& executor, std::filesystem::path directory);
    StateSaver(const StateSaver&) = delete;
    StateSaver& operator=(const StateSaver&) = delete;

    // Queues a save of the file `name`, replacing a queued one of the same name, whose
    // `written` is then told of this one's write.
    void save(std::string name, Encode encode, Written written = {});
    // Writes the file now, on this thread, after the file being written, if any; a queued save
    // of the same name is dropped as older.
    void saveNow(std::string_view name, std::string_view contents);
    // Waits for the file being written, then writes every queued one on this thread: nothing
    // handed over before is written after it returns.
    void flush();

private:
    struct Queue;

    Executor& executor_;
    std::shared_ptr<Queue> queue_;
};

}  // namespace tollward
