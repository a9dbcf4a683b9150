#pragma once

#include <optional>

namespace tollward {

// When a pass asked for by a change of the network begins: at once where it can, but never
// while a pass runs and never sooner than `gapSeconds` after the last one began, so a link that
// flaps starts about one pass a second. A change that has to wait is read by the next pass to
// begin, so the state a burst leaves is always read. Times are the executor's seconds awake.
class PassThrottle {
public:
    static constexpr double gapSeconds = 1.0;

    // A change seen at `now`: the seconds until a pass should begin for it. Absent when a pass
    // is already owed, or one runs that did not read it: `ended` then says when.
    [[nodiscard]] std::optional<double> changed(double now) noexcept;
    // A pass began at `now`, for a change or on the pace: it reads every change seen so far.
    void began(double now) noexcept;
    // The pass ended at `now`: the seconds until the next should begin, when a change came while
    // it ran.
    [[nodiscard]] std::optional<double> ended(double now) noexcept;
    // Watching stopped: no change is owed a pass.
    void forget() noexcept { owed_ = false; }

private:
    [[nodiscard]] double delay(double now) const noexcept;

    std::optional<double> lastBegan_;
    bool running_ = false;
    // A change came that no pass has begun since.
    bool owed_ = false;
};

}  // namespace tollward
