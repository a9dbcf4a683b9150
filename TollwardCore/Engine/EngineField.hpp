/*
 * Names the engine's observable fields and packs any set of them into a bitset. ChangeObservers
 * uses these sets both for what a subscriber wants and for the changes waiting to be delivered,
 * intersecting the two to decide whom to call.
 */
#pragma once

#include <bitset>
#include <cstddef>
#include <initializer_list>

namespace tollward {

// The engine's fields that views can observe, in the engine's declaration order.
enum class EngineField {
    // Each enumerator's position is its bit index, status being 0.
    status,
    idleTetherInterface,
    interfaceNames,
    usage,
    chronic,
    events,
    suspended,
    isRunning,
    capabilities,
    budgetStatus,
    dailyStatus,
    snoozedUntil,
    lastAlert,
    liveness,
    lastSampleFailureAt,
    protectedReasons,
    cloudExplanations,
    explainInFlight,
    explainFailures,
    detailApp,
    availableUpdate,
    settings,
    budget,
    sampling,
    notificationCapability,
};

// The count is correct only while notificationCapability stays last: 25 fields give 25 bits. A
// field added after it would need this changed.
inline constexpr std::size_t engineFieldCount =
    static_cast<std::size_t>(EngineField::notificationCapability) + 1;

// A set of engine fields: what an observer cares about, or what one operation changed.
class EngineFields {
public:
    constexpr EngineFields() noexcept = default;
    // Repeated fields set the same bit once.
    EngineFields(std::initializer_list<EngineField> fields) noexcept {
        for (const EngineField field : fields) {
            insert(field);
        }
    }

    [[nodiscard]] static EngineFields all() noexcept {
        EngineFields fields;
        // Sets every bit, including fields added later.
        fields.bits_.set();
        return fields;
    }

    void insert(EngineField field) noexcept { bits_.set(index(field)); }
    [[nodiscard]] bool contains(EngineField field) const noexcept {
        return bits_.test(index(field));
    }
    [[nodiscard]] bool isEmpty() const noexcept { return bits_.none(); }

    // Intersection; an empty result means the observer is not called.
    [[nodiscard]] EngineFields operator&(const EngineFields& other) const noexcept {
        return EngineFields(bits_ & other.bits_);
    }
    EngineFields& operator|=(const EngineFields& other) noexcept {
        bits_ |= other.bits_;
        return *this;
    }

    bool operator==(const EngineFields&) const = default;

private:
    // Private, so bits are set only from valid EngineField values.
    explicit EngineFields(std::bitset<engineFieldCount> bits) noexcept : bits_(bits) {}
    [[nodiscard]] static constexpr std::size_t index(EngineField field) noexcept {
        return static_cast<std::size_t>(field);
    }

    std::bitset<engineFieldCount> bits_;
};

}  // namespace tollward
