/*
 * Tracks plan usage as byte totals per local day, keyed by day text, together with a monthly plan,
 * a billing-cycle day, a signed calibration offset and a baseline reading of an interface byte
 * counter. accountFor turns the counter's growth since that baseline into usage for the current
 * day. A falling counter, or growth that spans a cycle start, is counted as an unmeasured gap
 * instead. status and dailyStatus sum the day entries from the cycle start and then apply the
 * calibration offset. The calibration keeps both its date and its day text, so
 * calibrationPrecedesCycle can tell when an offset belongs to an earlier cycle. Everything
 * round-trips through JSON, and missing fields take defaults.
 */
#include "TollwardCore/Storage/BudgetStore.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "TollwardCore/Foundation/Iso8601.hpp"
#include "TollwardCore/Foundation/Numeric.hpp"

namespace tollward {

namespace {

// Pruning starts only once the list holds more than this many day entries. It then drops days more
// than this many days before the one just added to.
constexpr std::size_t prunedDayCount = 400;
constexpr double secondsPerDay = 86400.0;
// Binary gigabytes: a plan of 30 GB is 30 × 1073741824 = 32212254720 bytes.
constexpr double bytesPerGB = 1024.0 * 1024.0 * 1024.0;
constexpr double projectionHorizonDays = 365.0;

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Takes a month from 1 to 12.
    return month == 2 && isLeapYear(year) ? 29 : lengths[month - 1];
}

// The cycle day in the month `monthOffset` months after that of `from`, at the time of day of
// `from`. A cycle day the month does not have falls on its last day, so cycles never skip a
// month.
std::optional<Date> cycleDayIn(const LocalTime& from, int monthOffset, std::int64_t cycleDay,
                               const Calendar& calendar) {
    // Counts months from year 0 and divides with flooring so negative totals still work. For
    // January 2024 with offset −1: months = 2024×12 + 0 − 1 = 24287, which gives year 2023 and
    // month 24287 − 24276 + 1 = 12, December 2023.
    const long months = static_cast<long>(from.year) * 12 + (from.month - 1) + monthOffset;
    const int targetYear = static_cast<int>(months >= 0 ? months / 12 : (months - 11) / 12);
    const int targetMonth = static_cast<int>(months - static_cast<long>(targetYear) * 12) + 1;
    // A cycle day of 31 in February 2023 is clamped to 28.
    const auto day = static_cast<int>(
        std::clamp<std::int64_t>(cycleDay, 1, daysInMonth(targetYear, targetMonth)));
    return calendar.date(
        LocalTime{targetYear, targetMonth, day, from.hour, from.minute, from.second, 0});
}

// The whole days from `from` to `to` as the calendar counts them (a day that daylight saving
// shortens still counts as one), 0 when `to` is not after `from`.
std::int64_t wholeDaysBetween(Date from, Date to, const Calendar& calendar) {
    if (!(to > from)) {
        return 0;
    }
    constexpr double limit = 1'000'000.0;
    // Starts from elapsed seconds divided by 86400, then corrects in both directions, because
    // calendar days around a daylight-saving change are 23 or 25 hours long. The count is capped
    // at a million days.
    int days = static_cast<int>(std::min(std::floor(to.secondsSince(from) / secondsPerDay), limit));
    while (days > 0 && calendar.addingDays(from, days) > to) {
        --days;
    }
    while (days < static_cast<int>(limit) && calendar.addingDays(from, days + 1) <= to) {
        ++days;
    }
    return days;
}

using CalendarDay = std::chrono::year_month_day;

// Only "yyyy-MM-dd" in ASCII digits that name a day of the calendar.
std::optional<CalendarDay> parseDayKey(std::string_view key) {
    // Treated as UTC midnight, so flooring to whole days gives back the same date with no zone
    // shift.
    const auto midnight =
        key.size() == 10 ? Iso8601::parse(std::string(key) + "T00:00:00Z") : std::nullopt;
    if (!midnight) {
        return std::nullopt;
    }
    const std::chrono::sys_seconds seconds{
        std::chrono::seconds(static_cast<std::int64_t>(midnight->unixTime()))};
    return CalendarDay(std::chrono::floor<std::chrono::days>(seconds));
}

// Absent for a year that four digits do not hold.
std::optional<std::string> formatDayKey(const CalendarDay& day) {
    const int year = static_cast<int>(day.year());
    // A year outside 0–9999 would not print as four digits, so such a key is never produced and
    // every formatted key parses back.
    if (year < 0 || year > 9999) {
        return std::nullopt;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", year, static_cast<unsigned>(day.month()),
                  static_cast<unsigned>(day.day()));
    return std::string(text);
}

// Goes through the calendar's day text, so the day returned is the local date in that calendar.
std::optional<CalendarDay> localDay(Date date, const Calendar& calendar) {
    return parseDayKey(calendar.dayKey(date));
}

// Noon of the day in `calendar`: an instant within that day, whatever its daylight saving.
std::optional<Date> noonOf(const CalendarDay& day, const Calendar& calendar) {
    return calendar.date(LocalTime{
        static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
        static_cast<int>(static_cast<unsigned>(day.day())), 12, 0, 0, 0});
}

// The calibration's day: the one stored, else that of its date in `calendar`.
std::optional<CalendarDay> calibrationDay(const BudgetStore& store, const Calendar& calendar) {
    // A stored day that fails to parse falls back to the day of the calibration date.
    if (store.calibratedDay) {
        if (const auto day = parseDayKey(*store.calibratedDay)) {
            return day;
        }
    }
    return store.calibratedAt ? localDay(*store.calibratedAt, calendar) : std::nullopt;
}

// Sets the date and the day together. The day is left absent only when the date's year cannot be
// written in four digits.
void setCalibrationDate(BudgetStore& store, Date at, const Calendar& calendar) {
    store.calibratedAt = at;
    const auto day = localDay(at, calendar);
    store.calibratedDay = day ? formatDayKey(*day) : std::nullopt;
}

// recorded + offset in signed 64 bits, held at the ends of the range.
std::int64_t withOffset(std::uint64_t recorded, std::int64_t offset) {
    // A recorded total above the int64 maximum is clamped first. For example, recorded 200 with
    // offset −500 gives −300, which nonNegative then turns into 0.
    const auto base = static_cast<std::int64_t>(
        std::min<std::uint64_t>(recorded, static_cast<std::uint64_t>(int64Max)));
    std::int64_t sum = 0;
    // A GCC/Clang builtin. On overflow, the sign of the offset shows which end of the range was
    // passed.
    if (__builtin_add_overflow(base, offset, &sum)) {
        return offset > 0 ? int64Max : int64Min;
    }
    return sum;
}

std::uint64_t nonNegative(std::int64_t value) {
    return value < 0 ? 0 : static_cast<std::uint64_t>(value);
}

}  // namespace

BudgetStore::BudgetStore(double plan, std::int64_t cycleDay, std::vector<DayUsage> dayList,
                         std::int64_t offset, std::optional<InterfaceReading> baseline,
                         std::int64_t gaps, std::optional<Date> lastGapAt)
    : planGB(plan),
      billingCycleStartDay(validCycleDay(cycleDay)),
      days(std::move(dayList)),
      calibrationOffsetBytes(offset),
      interfaceBaseline(std::move(baseline)),
      unmeasuredGaps(gaps),
      lastUnmeasuredGapAt(lastGapAt) {}

std::string BudgetStore::dayKey(Date date, const Calendar& calendar) {
    return calendar.dayKey(date);
}

std::uint64_t BudgetStore::planBytes() const noexcept {
    return Numeric::clampToUInt64(planGB * bytesPerGB);
}

// Zero bytes creates no day entry. Day keys are found by a linear search and compared as text,
// which follows date order for keys of the yyyy-MM-dd form.
void BudgetStore::add(std::uint64_t bytes, Date at, const Calendar& calendar) {
    if (bytes == 0) {
        return;
    }
    const std::string key = dayKey(at, calendar);
    const auto entry =
        std::find_if(days.begin(), days.end(), [&](const DayUsage& d) { return d.day == key; });
    if (entry != days.end()) {
        entry->bytes = Numeric::saturatingAdd(entry->bytes, bytes);
    } else {
        days.push_back({key, bytes});
    }
    if (days.size() > prunedDayCount) {
        // The cutoff is counted back from `at`, not from today.
        const std::string cutoff =
            dayKey(calendar.addingDays(at, -static_cast<int>(prunedDayCount)), calendar);
        std::erase_if(days, [&](const DayUsage& d) { return d.day < cutoff; });
    }
}

// Only growth of the same interface's counter since its baseline is credited. For example, a
// baseline of 1000 in this cycle and a counter now at 1500 add 500 to at's day. A counter at 800
// records a gap and adds nothing. With no baseline, or one for another interface, nothing is
// added. In every case the current reading becomes the new baseline, and the result is the number
// of bytes added.
std::uint64_t BudgetStore::accountFor(const InterfaceCounter& counter, const std::string& interface,
                                      Date at, const Calendar& calendar) {
    const std::uint64_t total = counter.totalBytes();
    std::uint64_t added = 0;
    if (interfaceBaseline && interfaceBaseline->interface == interface) {
        if (total < interfaceBaseline->totalBytes) {
            recordGap(at, calendar);  // the counters were reset
        } else if (interfaceBaseline->at >= cycleStart(at, calendar)) {
            added = total - interfaceBaseline->totalBytes;
            add(added, at, calendar);
        } else {
            // The growth spans a cycle start and cannot be split between the two cycles.
            recordGap(at, calendar);
        }
    }
    interfaceBaseline = InterfaceReading{interface, total, at};
    return added;
}

// When a baseline for the same interface is older than quickRestartSeconds, or lies in the future,
// nothing is credited. A gap is recorded only if the counter moved, the baseline is laid again,
// and 0 is returned. A quick restart falls through to normal accounting.
std::uint64_t BudgetStore::accountAfterRestart(const InterfaceCounter& counter,
                                               const std::string& interface, Date at,
                                               const Calendar& calendar) {
    if (interfaceBaseline && interfaceBaseline->interface == interface) {
        // A clock that went back meanwhile tells nothing of how long the program was off.
        const double off = at.secondsSince(interfaceBaseline->at);
        if (!(off >= 0.0 && off <= quickRestartSeconds)) {
            if (counter.totalBytes() != interfaceBaseline->totalBytes) {
                recordGap(at, calendar);
            }
            layBaseline(counter, interface, at);
            return 0;
        }
    }
    return accountFor(counter, interface, at, calendar);
}

void BudgetStore::layBaseline(const InterfaceCounter& counter, const std::string& interface,
                              Date at) {
    interfaceBaseline = InterfaceReading{interface, counter.totalBytes(), at};
}

// With no baseline, the next accountFor adds nothing and only lays a baseline.
void BudgetStore::forgetBaseline() noexcept {
    interfaceBaseline.reset();
}

// The count restarts when the previous gap came before this cycle's start, so the first gap of a
// new cycle leaves it at 1. The count stops at the int64 maximum.
void BudgetStore::recordGap(Date at, const Calendar& calendar) {
    if (lastUnmeasuredGapAt && *lastUnmeasuredGapAt < cycleStart(at, calendar)) {
        unmeasuredGaps = 0;
    }
    if (unmeasuredGaps < int64Max) {
        ++unmeasuredGaps;
    }
    lastUnmeasuredGapAt = at;
}

// Works from local midnight of today. The cycle started this month if today is on or after the day
// this month's cycle date falls on, and last month otherwise. That day is read back from the
// resulting date, not from the clamped number. For example, with billing day 31, 15 Feb 2023 gives
// 31 Jan and 28 Feb gives 28 Feb. If the calendar cannot form the date, `now` is returned.
Date BudgetStore::cycleStart(Date now, const Calendar& calendar) const {
    const LocalTime today = calendar.components(now);
    const LocalTime midnight{today.year, today.month, today.day, 0, 0, 0, 0};
    const auto thisMonth = cycleDayIn(midnight, 0, billingCycleStartDay, calendar);
    if (!thisMonth) {
        return now;
    }
    if (today.day >= calendar.components(*thisMonth).day) {
        return *thisMonth;
    }
    return cycleDayIn(midnight, -1, billingCycleStartDay, calendar).value_or(*thisMonth);
}

// One month after the start, time of day included: a cycle that began at 01:00 because its
// day's midnight did not exist ends at 01:00 too.
Date BudgetStore::cycleEnd(Date now, const Calendar& calendar) const {
    // Falls back to the start if the calendar cannot form the date a month later.
    const Date start = cycleStart(now, calendar);
    return cycleDayIn(calendar.components(start), 1, billingCycleStartDay, calendar)
        .value_or(start);
}

// Both ends are included and compared as day text.
std::uint64_t BudgetStore::bytesBetween(std::string_view fromKey, std::string_view toKey) const {
    std::uint64_t sum = 0;
    for (const auto& d : days) {
        if (d.day >= fromKey && d.day <= toKey) {
            sum = Numeric::saturatingAdd(sum, d.bytes);
        }
    }
    return sum;
}

// recordGap resets the count only at the next gap, so the stored count may belong to an earlier
// cycle. In that case this shows 0.
std::int64_t BudgetStore::unmeasuredGapsInCycle(Date at, const Calendar& calendar) const {
    if (lastUnmeasuredGapAt && *lastUnmeasuredGapAt >= cycleStart(at, calendar)) {
        return unmeasuredGaps;
    }
    return 0;
}

BudgetStatus BudgetStore::status(Date now, const Calendar& calendar) const {
    const Date start = cycleStart(now, calendar);
    const Date end = cycleEnd(now, calendar);
    // Sums from the cycle's first day through today, then applies the offset. A negative total
    // shows as 0 used.
    const std::uint64_t recorded = bytesBetween(dayKey(start, calendar), dayKey(now, calendar));
    const std::uint64_t used = nonNegative(withOffset(recorded, calibrationOffsetBytes));
    return BudgetStatus{used,
                        planBytes(),
                        start,
                        end,
                        wholeDaysBetween(now, end, calendar),
                        projection(used, now, calendar),
                        unmeasuredGapsInCycle(now, calendar)};
}

std::optional<Date> BudgetStore::projection(std::uint64_t usedBytes, Date now,
                                            const Calendar& calendar) const {
    const std::uint64_t plan = planBytes();
    // Usage already at or past the plan gives `now`.
    if (plan <= usedBytes) {
        return now;
    }
    // The average over the days of the last week on which something was recorded.
    const std::string weekStart = dayKey(calendar.addingDays(now, -7), calendar);
    double sum = 0.0;
    int count = 0;
    for (const auto& d : days) {
        if (d.day >= weekStart) {
            sum += static_cast<double>(d.bytes);
            ++count;
        }
    }
    if (count == 0) {
        return std::nullopt;
    }
    const double average = sum / count;
    if (!(average > 0.0)) {
        return std::nullopt;
    }
    // With a plan of 30 GB, 20 GB used and an average of 1 GB a day, 10 days are left and the
    // result is now + 864000 s. Ten or more... 365 or more days gives absent.
    const double daysLeft = static_cast<double>(plan - usedBytes) / average;
    if (daysLeft >= projectionHorizonDays) {
        return std::nullopt;
    }
    return now.adding(std::trunc(daysLeft * secondsPerDay));
}

// Spreads what was left before today over today and the remaining whole days. For example, a plan
// of 30 GB with 12 GB used before today and 8 whole days left gives 18 GB / 9 = 2 GB.
// wholeDaysBetween never returns below 0, so the divisor is at least 1.
DailyBudgetStatus BudgetStore::dailyStatus(Date now, const Calendar& calendar) const {
    const Date start = cycleStart(now, calendar);
    const std::string today = dayKey(now, calendar);
    const auto todayEntry =
        std::find_if(days.begin(), days.end(), [&](const DayUsage& d) { return d.day == today; });
    const std::uint64_t usedToday = todayEntry == days.end() ? 0 : todayEntry->bytes;

    const std::string startKey = dayKey(start, calendar);
    std::uint64_t beforeToday = 0;
    for (const auto& d : days) {
        if (d.day >= startKey && d.day < today) {
            beforeToday = Numeric::saturatingAdd(beforeToday, d.bytes);
        }
    }
    // The calibration offset is applied to the days before today only.
    const std::uint64_t before = nonNegative(withOffset(beforeToday, calibrationOffsetBytes));
    const std::uint64_t plan = planBytes();
    const std::uint64_t left = before >= plan ? 0 : plan - before;
    const std::int64_t daysLeft = wholeDaysBetween(now, cycleEnd(now, calendar), calendar);
    return DailyBudgetStatus{usedToday, left / static_cast<std::uint64_t>(daysLeft + 1)};
}

// Sets the offset to actual minus recorded for this cycle, clamped to the int64 range. With 10 GB
// recorded, 12 GB actual gives +2 GB and 9 GB actual gives −1 GB. The offset then applies to
// whatever cycle status is asked about, which is why its date is kept.
void BudgetStore::calibrate(std::uint64_t actualUsedBytes, Date now, const Calendar& calendar) {
    const std::uint64_t recorded =
        bytesBetween(dayKey(cycleStart(now, calendar), calendar), dayKey(now, calendar));
    if (actualUsedBytes >= recorded) {
        calibrationOffsetBytes = static_cast<std::int64_t>(std::min<std::uint64_t>(
            actualUsedBytes - recorded, static_cast<std::uint64_t>(int64Max)));
    } else {
        const std::uint64_t shortfall = recorded - actualUsedBytes;
        calibrationOffsetBytes = shortfall > static_cast<std::uint64_t>(int64Max)
                                     ? int64Min
                                     : -static_cast<std::int64_t>(shortfall);
    }
    setCalibrationDate(*this, now, calendar);
}

void BudgetStore::clearCalibration() noexcept {
    calibrationOffsetBytes = 0;
    calibratedAt.reset();
    calibratedDay.reset();
}

// A zero offset is never stale. Noon of the stored day finds the cycle the calibration fell in
// without landing on a midnight edge. An unreadable day gives false.
bool BudgetStore::calibrationPrecedesCycle(Date now, const Calendar& calendar) const {
    if (calibrationOffsetBytes == 0) {
        return false;
    }
    const auto made = calibrationDay(*this, calendar);
    const auto madeAt = made ? noonOf(*made, calendar) : std::nullopt;
    return madeAt && cycleStart(*madeAt, calendar) < cycleStart(now, calendar);
}

void BudgetStore::completeCalibrationDate(Date now, const Calendar& calendar) {
    // An offset without a date, as read from JSON without calibratedAt, is dated now. Otherwise
    // the day is rewritten from the stored day or from the date.
    if (!calibratedAt && calibrationOffsetBytes != 0) {
        setCalibrationDate(*this, now, calendar);
    } else if (const auto day = calibrationDay(*this, calendar)) {
        // The day kept, or that of a date without one, in this calendar from now on.
        calibratedDay = formatDayKey(*day);
    }
}

void BudgetStore::dateCalibration(Date now, const Calendar& calendar) {
    // A calibration dated in the future is moved to now.
    if (calibratedAt && *calibratedAt > now) {
        setCalibrationDate(*this, now, calendar);
    } else {
        completeCalibrationDate(now, calendar);
    }
}

// Moves the date back by `seconds`, and moves the stored day by the same number of local days the
// date moved. For example, with 86400 seconds, a day of the 10th becomes the 9th. If either day
// cannot be read, both are set again from the moved date.
void BudgetStore::moveCalibrationBack(double seconds, Date now, const Calendar& calendar) {
    if (!calibratedAt) {
        return;
    }
    const Date moved = calibratedAt->adding(-seconds);
    // A negative `seconds` can move the date past now, and it is then held at now.
    if (moved > now) {
        setCalibrationDate(*this, now, calendar);
        return;
    }
    // The day the user saw moves by as many days as the date does here; in another zone than
    // the one it was made in, the two need not be the same day.
    const auto made = calibrationDay(*this, calendar);
    const auto from = localDay(*calibratedAt, calendar);
    const auto to = localDay(moved, calendar);
    if (made && from && to) {
        using std::chrono::sys_days;
        calibratedAt = moved;
        calibratedDay = formatDayKey(sys_days(*made) + (sys_days(*to) - sys_days(*from)));
    } else {
        setCalibrationDate(*this, moved, calendar);
    }
}

// Optional fields are left out when absent. Dates are written as seconds since 2001.
Json::Ordered BudgetStore::toJson() const {
    Json::Ordered dayList = Json::Ordered::array();
    for (const auto& d : days) {
        Json::Ordered entry = Json::Ordered::object();
        entry["day"] = d.day;
        entry["bytes"] = d.bytes;
        dayList.push_back(std::move(entry));
    }
    Json::Ordered object = Json::Ordered::object();
    object["planGB"] = Json::finite(planGB);
    object["billingCycleStartDay"] = billingCycleStartDay;
    object["days"] = std::move(dayList);
    object["calibrationOffsetBytes"] = calibrationOffsetBytes;
    if (calibratedAt) {
        object["calibratedAt"] = Json::finite(calibratedAt->secondsSince2001());
    }
    if (calibratedDay) {
        object["calibratedDay"] = *calibratedDay;
    }
    if (interfaceBaseline) {
        Json::Ordered baseline = Json::Ordered::object();
        baseline["interface"] = interfaceBaseline->interface;
        baseline["totalBytes"] = interfaceBaseline->totalBytes;
        baseline["at"] = Json::finite(interfaceBaseline->at.secondsSince2001());
        object["interfaceBaseline"] = std::move(baseline);
    }
    object["unmeasuredGaps"] = unmeasuredGaps;
    if (lastUnmeasuredGapAt) {
        object["lastUnmeasuredGapAt"] = Json::finite(lastUnmeasuredGapAt->secondsSince2001());
    }
    return object;
}

// A field of the wrong type fails the whole store, and so does one malformed day entry. Missing
// fields take defaults: plan 30 GB, cycle day 1, offset 0 and no gaps. Day text is not checked
// here. A calibratedDay that does not parse is dropped without failing.
std::optional<BudgetStore> BudgetStore::fromJson(const Json::Value& value) {
    Json::ObjectReader reader(value);
    const auto planGB = reader.optionalDouble("planGB");
    const auto cycleDay = reader.optionalInt64("billingCycleStartDay");
    const Json::Value* dayList = reader.optionalArray("days");
    const auto offset = reader.optionalInt64("calibrationOffsetBytes");
    const auto calibrated = reader.optionalDouble("calibratedAt");
    const auto calibratedDay = reader.optionalString("calibratedDay");
    const Json::Value* baselineObject = reader.optionalObject("interfaceBaseline");
    const auto gaps = reader.optionalInt64("unmeasuredGaps");
    const auto lastGap = reader.optionalDouble("lastUnmeasuredGapAt");
    if (!reader.ok()) {
        return std::nullopt;
    }

    std::vector<DayUsage> days;
    if (dayList != nullptr) {
        for (const auto& element : *dayList) {
            Json::ObjectReader entry(element);
            auto day = entry.requiredString("day");
            const auto bytes = entry.requiredUInt64("bytes");
            if (!entry.ok()) {
                return std::nullopt;
            }
            days.push_back({std::move(*day), *bytes});
        }
    }
    std::optional<InterfaceReading> baseline;
    if (baselineObject != nullptr) {
        Json::ObjectReader fields(*baselineObject);
        auto interface = fields.requiredString("interface");
        const auto totalBytes = fields.requiredUInt64("totalBytes");
        const auto at = fields.requiredDouble("at");
        if (!fields.ok()) {
            return std::nullopt;
        }
        baseline = InterfaceReading{std::move(*interface), *totalBytes, Date(*at)};
    }
    std::optional<Date> lastGapAt;
    if (lastGap) {
        lastGapAt = Date(*lastGap);
    }
    BudgetStore store(planGB.value_or(30.0), cycleDay.value_or(1), std::move(days),
                      offset.value_or(0), std::move(baseline), gaps.value_or(0), lastGapAt);
    if (calibrated) {
        store.calibratedAt = Date(*calibrated);
    }
    if (calibratedDay && parseDayKey(*calibratedDay)) {
        store.calibratedDay = calibratedDay;
    }
    return store;
}

// Absent when the text is not a JSON object or fromJson rejects it.
std::optional<BudgetStore> BudgetStore::decode(std::string_view text) {
    const auto value = Json::parseObject(text);
    if (!value) {
        return std::nullopt;
    }
    return fromJson(*value);
}

std::optional<BudgetStore> BudgetStore::load(std::string_view fileName,
                                             const std::filesystem::path& directory) {
    // Reading is delegated to Persistence, with decode as the parser.
    return Persistence::load(fileName, &BudgetStore::decode, directory);
}

void BudgetStore::save(std::string_view fileName, const std::filesystem::path& directory) const {
    Persistence::save(toJson(), fileName, directory);
}

}  // namespace tollward
