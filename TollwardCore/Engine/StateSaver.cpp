#include "TollwardCore/Engine/StateSaver.hpp"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "TollwardCore/Platform/TollwardLog.hpp"
#include "TollwardCore/Storage/Persistence.hpp"

namespace tollward {

namespace {

// Writes the text `make` returns as the file `name`. A save that fails leaves the previous file
// and is logged: it must neither stop the saves queued after it nor reach the caller.
template <typename Make>
Persistence::SaveFailure writeFile(std::string_view name, const Make& make,
                                   const std::filesystem::path& directory) {
    std::string failure;
    try {
        return Persistence::saveBytes(make(), name, directory);
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown exception";
    }
    TollwardLog::storage.error("saving " + std::string(name) + " failed: " + failure);
    return failure;
}

void tell(const std::vector<StateSaver::Written>& waiting,
          const Persistence::SaveFailure& outcome) {
    for (const auto& written : waiting) {
        written(outcome);
    }
}

}  // namespace

struct StateSaver::Queue {
    struct Waiting {
        std::string name;
        Encode encode;
        std::vector<Written> written;

        void write(const std::filesystem::path& into) const {
            tell(written, writeFile(name, encode, into));
        }
    };

    explicit Queue(std::filesystem::path where) : directory(std::move(where)) {}

    // Writes what waits until nothing does; runs on a background thread.
    void drain() {
        std::unique_lock lock(mutex);
        while (!waiting.empty()) {
            Waiting next = std::move(waiting.front());
            waiting.erase(waiting.begin());
            writing = true;
            lock.unlock();
            next.write(directory);
            lock.lock();
            writing = false;
            written.notify_all();
        }
        draining = false;
    }

    // Takes the lock once no file is being written; while it is held no write starts.
    [[nodiscard]] std::unique_lock<std::mutex> settle() {
        std::unique_lock lock(mutex);
        written.wait(lock, [this] { return !writing; });
        return lock;
    }

    const std::filesystem::path directory;
    std::mutex mutex;
    std::condition_variable written;
    // In the order first handed over.
    std::vector<Waiting> waiting;
    // A drain is handed to the executor and has not finished.
    bool draining = false;
    bool writing = false;
};

StateSaver::StateSaver(Executor& executor, std::filesystem::path directory)
    : executor_(executor), queue_(std::make_shared<Queue>(std::move(directory))) {}

void StateSaver::save(std::string name, Encode encode, Written written) {
    {
        const std::lock_guard lock(queue_->mutex);
        auto& waiting = queue_->waiting;
        auto found = std::find_if(waiting.begin(), waiting.end(),
                                  [&name](const auto& file) { return file.name == name; });
        if (found != waiting.end()) {
            found->encode = std::move(encode);
        } else {
            found = waiting.insert(waiting.end(), {std::move(name), std::move(encode), {}});
        }
        if (written) {
            found->written.push_back(std::move(written));
        }
        if (queue_->draining) {
            return;
        }
        queue_->draining = true;
    }
    // The drain holds the queue, so it may outlive this saver.
    executor_.runInBackground([queue = queue_] { queue->drain(); });
}

void StateSaver::saveNow(std::string_view name, std::string_view contents) {
    const auto lock = queue_->settle();
    std::vector<Written> waiting;
    std::erase_if(queue_->waiting, [name, &waiting](auto& file) {
        if (file.name != name) {
            return false;
        }
        waiting = std::move(file.written);
        return true;
    });
    tell(waiting, writeFile(
                      name, [contents] { return contents; }, queue_->directory));
}

void StateSaver::flush() {
    const auto lock = queue_->settle();
    for (const auto& file : queue_->waiting) {
        file.write(queue_->directory);
    }
    queue_->waiting.clear();
}

}  // namespace tollward
