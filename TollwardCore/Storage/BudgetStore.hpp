#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TollwardCore/Foundation/Calendar.hpp"
#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Foundation/Json.hpp"
#include "TollwardCore/Storage/BudgetStatus.hpp"
#include "TollwardCore/Storage/DailyBudgetStatus.hpp"
#include "TollwardCore/Storage/DayUsage.hpp"
#include "TollwardCore/Storage/InterfaceCounter.hpp"
#include "TollwardCore/Storage/Persistence.hpp"

namespace tollward {

// The monthly budget of one plan profile: the bytes that went through the metered interface on
// each calendar day, measured from the interface's own counters, with the carrier calibration,
// the last counter reading and the stretches the counters did not cover.
//
// Every operation that takes a point in time also takes the calendar in which days and months
// are counted; the store holds none.
struct BudgetStore {
    struct InterfaceReading {
        std::string interface;
        std::uint64_t totalBytes = 0;
        Date at;

        bool operator==(const InterfaceReading&) const = default;
    };

    double planGB = 30.0;
    // Kept in 1...28 by the constructor and the decoder. A day copied in later (29...31 and
    // beyond) is used as the last day of shorter months.
    std::int64_t billingCycleStartDay = 1;
    std::vector<DayUsage> days;  // one entry a day, new days at the end
    std::int64_t calibrationOffsetBytes = 0;
    // When the offset was set, and the local day ("yyyy-MM-dd") the user saw then. The offset
    // belongs to the cycle of that day, in whatever time zone the store is read later. Absent
    // when never calibrated, and in a file of an earlier version until the engine dates it.
    std::optional<Date> calibratedAt;
    std::optional<std::string> calibratedDay;
    std::optional<InterfaceReading> interfaceBaseline;
    std::int64_t unmeasuredGaps = 0;  // restarts with the first gap of each cycle
    std::optional<Date> lastUnmeasuredGapAt;

    // A fresh store has only the profile's plan size and cycle day.
    explicit BudgetStore(double plan = 30.0, std::int64_t cycleDay = 1,
                         std::vector<DayUsage> dayList = {}, std::int64_t offset = 0,
                         std::optional<InterfaceReading> baseline = std::nullopt,
                         std::int64_t gaps = 0, std::optional<Date> lastGapAt = std::nullopt);

    // The day clamped to 1...28, as every store keeps it, so the cycle is the same in every
    // month and after every reading of the file.
    [[nodiscard]] static constexpr std::int64_t validCycleDay(std::int64_t day) noexcept {
        return day < 1 ? 1 : (day > 28 ? 28 : day);
    }
    // "%04d-%02d-%02d" of the local day of `date`.
    [[nodiscard]] static std::string dayKey(Date date, const Calendar& calendar);
    // The plan in bytes of 1024³ a GB; a plan that is negative or not a number is 0 bytes.
    [[nodiscard]] std::uint64_t planBytes() const noexcept;

    // Counts `bytes` on the day of `at`; past 400 entries, days before 400 days back go.
    void add(std::uint64_t bytes, Date at, const Calendar& calendar);

    // Feeds one counter reading of `interface` and returns the bytes it added. The growth since
    // the previous reading of the same interface is counted on the day of this one; a counter
    // that went backwards or a stretch across a cycle start is counted as an unmeasured gap.
    std::uint64_t accountFor(const InterfaceCounter& counter, const std::string& interface, Date at,
                             const Calendar& calendar);

    // `accountFor` for the first reading of a run against a baseline an earlier run saved: only
    // after a quick restart, on the same interface within `quickRestartSeconds` of the saved
    // reading. Otherwise what the interface moved meanwhile is an unmeasured gap (when it moved
    // at all), nothing of it is charged, and the reading only lays the baseline.
    std::uint64_t accountAfterRestart(const InterfaceCounter& counter, const std::string& interface,
                                      Date at, const Calendar& calendar);
    static constexpr double quickRestartSeconds = 300.0;

    // Takes the reading as the baseline without counting what moved since the previous one: a
    // stretch with no route, whose traffic is no plan's.
    void layBaseline(const InterfaceCounter& counter, const std::string& interface, Date at);

    // Drops the previous reading, so that the next one only sets a baseline and nothing moved
    // in between (on a free network, say) is charged to the plan.
    void forgetBaseline() noexcept;

    [[nodiscard]] Date cycleStart(Date now, const Calendar& calendar) const;
    [[nodiscard]] Date cycleEnd(Date now, const Calendar& calendar) const;
    [[nodiscard]] BudgetStatus status(Date now, const Calendar& calendar) const;
    [[nodiscard]] DailyBudgetStatus dailyStatus(Date now, const Calendar& calendar) const;
    // The gap count when the last gap lies in the cycle of `at`, else 0.
    [[nodiscard]] std::int64_t unmeasuredGapsInCycle(Date at, const Calendar& calendar) const;

    // Lines the cycle's recorded bytes up with the carrier's figure, for the cycle of `now`.
    void calibrate(std::uint64_t actualUsedBytes, Date now, const Calendar& calendar);
    void clearCalibration() noexcept;
    // True when an offset is set whose day lies in a cycle before that of today's local day:
    // the carrier's figure it matched was that cycle's, and today's cycle counts from its own
    // days. Days are compared, not instants, so a move to another time zone keeps a
    // calibration in the cycle the user saw when making it.
    [[nodiscard]] bool calibrationPrecedesCycle(Date now, const Calendar& calendar) const;
    // Completes the calibration's date as a file is read at `now`. An offset without a date
    // (a file of two versions back) counts as made today; a date without a day (the previous
    // version) gets the day of that date in this calendar. A date after `now` stays as it is.
    void completeCalibrationDate(Date now, const Calendar& calendar);
    // `completeCalibrationDate`, but a date after `now` (the clock was put back while the
    // program was not running) counts as made today.
    void dateCalibration(Date now, const Calendar& calendar);
    // The clock went back `seconds`: the calibration's date moves back as far, and its day by
    // the local days that move crossed; a date still after `now` counts as made today.
    void moveCalibrationBack(double seconds, Date now, const Calendar& calendar);

    // The budget file's form, keys in their documented order: "planGB",
    // "billingCycleStartDay", "days", "calibrationOffsetBytes", "calibratedAt" and
    // "calibratedDay" (each only when set), "interfaceBaseline" (when set), "unmeasuredGaps",
    // "lastUnmeasuredGapAt" (when set).
    [[nodiscard]] Json::Ordered toJson() const;
    // Absent when a value has the wrong type or a day entry or the baseline lacks a key. A
    // "calibratedDay" string that names no calendar day is taken as absent, so the next
    // `dateCalibration` gives it the day of "calibratedAt".
    [[nodiscard]] static std::optional<BudgetStore> fromJson(const Json::Value& value);
    [[nodiscard]] static std::optional<BudgetStore> decode(std::string_view text);

    // The store in the state file `fileName`; absent when it is missing or rejected.
    [[nodiscard]] static std::optional<BudgetStore> load(
        std::string_view fileName,
        const std::filesystem::path& directory = Persistence::directory());
    void save(std::string_view fileName,
              const std::filesystem::path& directory = Persistence::directory()) const;

    bool operator==(const BudgetStore&) const = default;

private:
    void recordGap(Date at, const Calendar& calendar);
    // Bytes of the days whose keys lie from `fromKey` to `toKey`, both included.
    [[nodiscard]] std::uint64_t bytesBetween(std::string_view fromKey,
                                             std::string_view toKey) const;
    [[nodiscard]] std::optional<Date> projection(std::uint64_t usedBytes, Date now,
                                                 const Calendar& calendar) const;
};

}  // namespace tollward
