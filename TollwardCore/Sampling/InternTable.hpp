#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tollward {

// Equal values stored once and named by a small number, counted by how many holders refer to
// each: a value is forgotten with its last holder and its number given to the next new value.
template <typename Value, typename Hash = std::hash<Value>>
class InternTable {
public:
    using Id = std::uint32_t;

    // The number of `value`, stored anew when it is not held yet; the caller holds it until it
    // releases it.
    Id intern(const Value& value) {
        if (const auto found = ids_.find(value); found != ids_.end()) {
            ++holders_[found->second];
            return found->second;
        }
        Id id = 0;
        if (free_.empty()) {
            id = static_cast<Id>(values_.size());
            values_.push_back(value);
            holders_.push_back(1);
        } else {
            id = free_.back();
            free_.pop_back();
            values_[id] = value;
            holders_[id] = 1;
        }
        ids_.emplace(value, id);
        return id;
    }

    // One more holder of a value already held.
    void hold(Id id) { ++holders_[id]; }

    void release(Id id) {
        if (--holders_[id] > 0) {
            return;
        }
        ids_.erase(values_[id]);
        values_[id] = Value();
        free_.push_back(id);
    }

    [[nodiscard]] std::optional<Id> find(const Value& value) const {
        const auto found = ids_.find(value);
        return found == ids_.end() ? std::nullopt : std::optional(found->second);
    }

    [[nodiscard]] const Value& operator[](Id id) const { return values_[id]; }
    // Every value by its number; a number that names nothing holds an empty value.
    [[nodiscard]] const std::vector<Value>& values() const noexcept { return values_; }

    void clear() noexcept {
        values_.clear();
        holders_.clear();
        free_.clear();
        ids_.clear();
    }

private:
    std::vector<Value> values_;
    std::vector<std::uint32_t> holders_;
    std::vector<Id> free_;
    std::unordered_map<Value, Id, Hash> ids_;
};

}  // namespace tollward
