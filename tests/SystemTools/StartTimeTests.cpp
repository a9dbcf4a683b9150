#include "SystemTools/Support/StartTime.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ScopedTimeZone.hpp"
#include "tests/support/TemporaryDirectory.hpp"

namespace tollward::tools {
namespace {

using testing::ScopedTimeZone;
using testing::TemporaryDirectory;

constexpr long ticks = 100;

// A boot whose kernel boot time drifts as the wall clock is stepped, read by read.
struct Machine {
    std::string bootId = "1b4e28ba-2fa1-11d2-883f-0016d3cca427";
    std::vector<std::int64_t> btimes;
    std::size_t reads = 0;

    StartTime::Sources sources(std::optional<std::filesystem::path> pins) {
        return {[this] { return std::optional(bootId); },
                [this]() -> std::optional<std::int64_t> {
                    const std::int64_t value = btimes[std::min(reads, btimes.size() - 1)];
                    ++reads;
                    return value;
                },
                std::move(pins)};
    }
};

TEST(StartTimeTests, AProcessKeepsItsStartTextThroughClockStepsAndZoneChanges) {
    TemporaryDirectory pins;
    Machine machine;
    // 2024-03-15 08:00:00 UTC, then the same boot seen after two steps of the wall clock.
    machine.btimes = {1710489600, 1710489600 + 3600, 1710489600 - 86400};
    const auto first = StartTime::text(1234 * ticks, ticks, machine.sources(pins.path()));
    EXPECT_EQ(first, "Fri Mar 15 08:20:34 2024");
    for (const char* zone : {"UTC0", "America/New_York", "Asia/Tokyo"}) {
        const ScopedTimeZone inZone(zone);
        EXPECT_EQ(StartTime::text(1234 * ticks, ticks, machine.sources(pins.path())), first)
            << zone;
    }
    EXPECT_EQ(machine.reads, 1u);

    // The next boot pins its own time and drops the last boot's pin.
    machine.bootId = "9c7f1a2e-0000-4000-8000-000000000001";
    machine.btimes = {1710576000, 1710576000 + 7200};
    machine.reads = 0;
    EXPECT_EQ(StartTime::text(0, ticks, machine.sources(pins.path())), "Sat Mar 16 08:00:00 2024");
    EXPECT_EQ(StartTime::text(0, ticks, machine.sources(pins.path())), "Sat Mar 16 08:00:00 2024");
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(pins.path())) {
        kept.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(kept, std::vector<std::string>{"tollward-boot-time-" + machine.bootId});
}

TEST(StartTimeTests, WithoutAPlaceToKeepThePinTheKernelsBootTimeIsUsed) {
    TemporaryDirectory pins;
    Machine machine;
    machine.btimes = {1710489600, 1710489601};
    const auto nowhere = machine.sources(std::nullopt);
    EXPECT_EQ(StartTime::text(0, ticks, nowhere), "Fri Mar 15 08:00:00 2024");
    EXPECT_EQ(StartTime::text(0, ticks, nowhere), "Fri Mar 15 08:00:01 2024");

    // A boot id that is no plain UUID never becomes part of a path.
    machine.bootId = "../../escape";
    EXPECT_EQ(StartTime::text(0, ticks, machine.sources(pins.path())), "Fri Mar 15 08:00:01 2024");
    EXPECT_TRUE(std::filesystem::is_empty(pins.path()));

    // A pin that is not a plain file of this user's is not believed.
    machine.bootId = "1b4e28ba-2fa1-11d2-883f-0016d3cca427";
    std::filesystem::create_symlink("/etc/hostname",
                                    pins.path() / ("tollward-boot-time-" + machine.bootId));
    EXPECT_EQ(StartTime::text(0, ticks, machine.sources(pins.path())), "Fri Mar 15 08:00:01 2024");
}

}  // namespace
}  // namespace tollward::tools
