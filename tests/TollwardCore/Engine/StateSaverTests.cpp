/*
 * Tests StateSaver, which queues named file saves and writes them on a single background writer.
 * Repeated saves of a file collapse to the newest, saveNow writes at once and supersedes a queued
 * save, and flush writes what remains on the calling thread. Encoders run off the main thread, and
 * a failure is logged without holding up other files. Each save's callback reports how the write
 * that carried it went.
 */
#include "TollwardCore/Engine/StateSaver.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/CapturingLogSink.hpp"
#include "tests/support/FileSizeLimit.hpp"
#include "tests/support/ManualExecutor.hpp"
#include "tests/support/TemporaryDirectory.hpp"
#include "tests/support/WaitFor.hpp"

namespace tollward {
namespace {

using ::testing::ElementsAre;

// Reads a whole file; when nothing can be read the result is an empty string.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The names in the directory: a torn save would leave a temporary file.
std::vector<std::string> names(const std::filesystem::path& directory) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        found.push_back(entry.path().filename().string());
    }
    // Sorted so that the ElementsAre checks do not depend on directory iteration order.
    std::sort(found.begin(), found.end());
    return found;
}

// Records which texts were made, in order, from any thread.
class EncodeLog {
public:
    // Each encoder records its text under a lock when it is called, so the log shows which
    // encoders actually ran and in what order, whatever thread ran them.
    StateSaver::Encode text(std::string contents) {
        return [this, contents] {
            const std::lock_guard lock(mutex_);
            made_.push_back(contents);
            return contents;
        };
    }
    std::vector<std::string> made() {
        const std::lock_guard lock(mutex_);
        return made_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> made_;
};

TEST(StateSaverTests, WritesInTheBackgroundOneAtATimeAndTheNewestOfAFileOnce) {
    testing::TemporaryDirectory directory;
    testing::ManualExecutor executor;
    EncodeLog log;
    StateSaver saver(executor, directory.path());
    saver.save("ledger.json", log.text("old ledger"));
    saver.save("budget.json", log.text("budget"));
    saver.save("ledger.json", log.text("new ledger"));
    // Three saves queue one task: the writer already pending picks up the later saves instead of
    // another task being posted.
    EXPECT_EQ(executor.queuedCount(), 1u) << "one writer for all three";
    EXPECT_THAT(log.made(), ::testing::IsEmpty()) << "nothing is made on the main thread";

    executor.runUntilIdle();
    // The old ledger's encoder never runs because the newer save replaced it, yet the ledger stays
    // ahead of budget in the write order.
    EXPECT_THAT(log.made(), ElementsAre("new ledger", "budget"));
    EXPECT_EQ(fileText(directory.path() / "ledger.json"), "new ledger");
    // Only the two final names remain, so no write left a temporary file behind.
    EXPECT_THAT(names(directory.path()), ElementsAre("budget.json", "ledger.json"));

    // Once done, the next save starts another writer.
    saver.save("ledger.json", log.text("later"));
    executor.runUntilIdle();
    EXPECT_EQ(fileText(directory.path() / "ledger.json"), "later");
}

TEST(StateSaverTests, AFileWrittenNowSupersedesItsQueuedSaveAndFlushLeavesTheWriterNothing) {
    testing::TemporaryDirectory directory;
    testing::ManualExecutor executor;
    EncodeLog log;
    StateSaver saver(executor, directory.path());
    saver.save("budget.json", log.text("queued budget"));
    saver.save("liveness.json", log.text("queued liveness"));
    // saveNow writes on this thread and drops the queued budget save, whose encoder never runs, as
    // the log below shows.
    saver.saveNow("budget.json", "budget now");
    EXPECT_EQ(fileText(directory.path() / "budget.json"), "budget now");

    saver.save("ledger.json", log.text("ledger at quit"));
    // flush encodes and writes the queued liveness and ledger saves on this thread, in queue
    // order.
    saver.flush();
    EXPECT_EQ(fileText(directory.path() / "ledger.json"), "ledger at quit");
    // The writer handed to the executor before finds nothing left to write.
    executor.runUntilIdle();
    EXPECT_THAT(log.made(), ElementsAre("queued liveness", "ledger at quit"));
    EXPECT_EQ(fileText(directory.path() / "budget.json"), "budget now");
    EXPECT_THAT(names(directory.path()),
                ElementsAre("budget.json", "ledger.json", "liveness.json"));
}

// A save whose text cannot be made is logged and skipped: the files after it are written and
// the queue takes the next save of that file, whether it failed in the background or at quit.
TEST(StateSaverTests, AFailedSaveIsLoggedAndHoldsUpNoOther) {
    // Runs once with the background writer meeting the failure and once with flush meeting it.
    // Neither may throw, and neither may keep budget from being written.
    for (const bool inBackground : {true, false}) {
        SCOPED_TRACE(inBackground ? "in the background" : "at flush");
        const testing::ScopedLogCapture capture;
        testing::TemporaryDirectory directory;
        testing::ManualExecutor executor;
        EncodeLog log;
        StateSaver saver(executor, directory.path());
        saver.save("ledger.json", []() -> std::string { throw std::runtime_error("no memory"); });
        saver.save("budget.json", log.text("budget"));

        if (inBackground) {
            ASSERT_NO_THROW(executor.runUntilIdle());
        }
        ASSERT_NO_THROW(saver.flush());
        EXPECT_EQ(fileText(directory.path() / "budget.json"), "budget");
        EXPECT_THAT(names(directory.path()), ElementsAre("budget.json"));
        EXPECT_THAT(capture.sink().messages("storage"),
                    ElementsAre("saving ledger.json failed: no memory"));

        // A later save of the failed file goes through, so the failure left no stuck entry.
        saver.save("ledger.json", log.text("ledger"));
        executor.runUntilIdle();
        EXPECT_EQ(fileText(directory.path() / "ledger.json"), "ledger");
    }
}

// Each save that asked is told how the write that carried it went: a save replaced by a newer
// one before its turn is told of the newer one's write, whether in the background, by a write
// made at once, or at quit; a write that fails says why.
TEST(StateSaverTests, EachSaveIsToldHowTheWriteThatCarriedItWent) {
    const struct {
        const char* name;
        std::function<void(StateSaver&, testing::ManualExecutor&)> write;
    } ways[] = {
        {"in the background",
         [](StateSaver&, testing::ManualExecutor& executor) { executor.runUntilIdle(); }},
        {"at once", [](StateSaver& saver,
                       testing::ManualExecutor&) { saver.saveNow("suspended.json", "newest"); }},
        {"at quit", [](StateSaver& saver, testing::ManualExecutor&) { saver.flush(); }},
    };
    // Covers each of the three write paths, with and without a one-byte file size limit, which
    // makes the write fail with "File too large".
    for (const bool room : {true, false}) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(way.name) + (room ? "" : ", the disk full"));
            const testing::ScopedLogCapture capture;
            testing::TemporaryDirectory directory;
            testing::ManualExecutor executor;
            StateSaver saver(executor, directory.path());
            std::vector<std::string> told;
            const auto record = [&told](const std::string& who) -> StateSaver::Written {
                return [&told, who](const Persistence::SaveFailure& failure) {
                    told.push_back(who + ": " + failure.value_or("written"));
                };
            };
            // Both saves of suspended.json ask to be told. The first is replaced before its turn
            // but must still hear the newest write's outcome; ledger.json asks for nothing.
            saver.save(
                "suspended.json", [] { return "first"; }, record("first"));
            saver.save(
                "suspended.json", [] { return "newest"; }, record("second"));
            saver.save("ledger.json", [] { return "ledger"; });
            std::optional<testing::FileSizeLimit> fullDisk;
            if (!room) {
                fullDisk.emplace(1);
            }
            way.write(saver, executor);
            // The limit is lifted before the checks, so reading files back and later cases run
            // without it.
            fullDisk.reset();

            const std::string outcome = room ? "written" : "File too large";
            EXPECT_THAT(told, ElementsAre("first: " + outcome, "second: " + outcome));
            // A failed write leaves no readable text, which reads back as an empty string.
            EXPECT_EQ(fileText(directory.path() / "suspended.json"), room ? "newest" : "");
        }
    }
}

// Hands each background task to the test instead of running it.
class CapturingExecutor final : public Executor {
public:
    void postToMain(Task) override {}
    // Only background tasks are kept, so the test can run the writer on a thread of its own. Every
    // other call is ignored.
    void runInBackground(Task task) override { tasks.push_back(std::move(task)); }
    void runInBackgroundAfter(double, Task) override {}
    TimerId scheduleOnMain(double, Task) override { return 0; }
    TimerId startRepeating(double, Task) override { return 0; }
    void cancel(TimerId) override {}
    // Its timers never run: no time passes.
    double awakeSeconds() const override { return 0.0; }

    std::vector<Task> tasks;
};

TEST(StateSaverTests, FlushWaitsForTheFileBeingWrittenAndWritesAfterIt) {
    testing::TemporaryDirectory directory;
    CapturingExecutor executor;
    StateSaver saver(executor, directory.path());
    std::atomic<bool> started = false;
    std::atomic<bool> release = false;
    std::atomic<bool> finalMade = false;
    std::mutex order;
    std::vector<std::string> made;
    const auto record = [&](const std::string& text) {
        const std::lock_guard lock(order);
        made.push_back(text);
    };
    // This encoder blocks until release, holding the writer mid-write while a second save and a
    // flush arrive.
    saver.save("ledger.json", [&] {
        started = true;
        testing::waitFor([&] { return release.load(); });
        record("in flight");
        return std::string("in flight");
    });
    ASSERT_EQ(executor.tasks.size(), 1u);
    // Runs the captured writer on a real thread, then waits until it is inside the first encoder.
    std::thread writer(executor.tasks.front());
    ASSERT_TRUE(testing::waitFor([&] { return started.load(); }));

    saver.save("ledger.json", [&] {
        finalMade = true;
        record("final");
        return std::string("final");
    });
    // flush runs on its own thread because it must block until the in-flight write finishes.
    std::thread quitting([&saver] { saver.flush(); });
    // While the first is being written, the final one must wait.
    EXPECT_FALSE(
        testing::waitFor([&] { return finalMade.load(); }, std::chrono::milliseconds(200)));
    // Releasing the first encoder lets the writer finish; only then does flush encode and write
    // the final text.
    release = true;
    quitting.join();
    writer.join();

    // The order shows that flush waited. The file holds the final text, so the in-flight write did
    // not overwrite the later one.
    EXPECT_THAT(made, ElementsAre("in flight", "final"));
    EXPECT_EQ(fileText(directory.path() / "ledger.json"), "final");
    EXPECT_THAT(names(directory.path()), ElementsAre("ledger.json"));
}

}  // namespace
}  // namespace tollward
