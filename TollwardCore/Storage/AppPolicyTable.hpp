#pragma once

#include <map>
#include <string>
#include <vector>

#include "TollwardCore/Foundation/Json.hpp"
#include "TollwardCore/Storage/AppPolicy.hpp"

namespace tollward {

// The apps with a policy of their own, by app label (compared exactly). An app without an entry
// follows the global rules, so `global` is never stored.
class AppPolicyTable {
public:
    AppPolicyTable() = default;
    // Keeps every entry whose value is not `global`.
    explicit AppPolicyTable(const std::map<std::string, AppPolicy>& entries);

    [[nodiscard]] const std::map<std::string, AppPolicy>& entries() const noexcept {
        return entries_;
    }
    [[nodiscard]] bool isEmpty() const noexcept { return entries_.empty(); }

    // The stored policy, or `global` for an app without an entry.
    [[nodiscard]] AppPolicy policy(const std::string& app) const;
    // `global` removes the app's entry; the others store it.
    void set(AppPolicy policy, const std::string& app);
    void remove(const std::string& app);
    // The apps holding `policy`, sorted by the Unicode scalars of their composed (NFC) text.
    [[nodiscard]] std::vector<std::string> apps(AppPolicy policy) const;
    // Sets every preset tool without an entry to always; returns those added, in preset order.
    std::vector<std::string> addDevToolPresets();

    // An object mapping each app label to its raw policy.
    [[nodiscard]] Json::Ordered toJson() const;
    // Never fails: a value that is not an object gives an empty table, and a member whose value
    // is not a policy string is dropped on its own so one bad entry cannot lose the others.
    [[nodiscard]] static AppPolicyTable fromJson(const Json::Value& value);

    bool operator==(const AppPolicyTable&) const = default;

private:
    std::map<std::string, AppPolicy> entries_;
};

}  // namespace tollward
