#pragma once

#include <string>
#include <utility>

namespace tollward {

// The judgement of an update manifest.
class UpdateCheckOutcome {
public:
    enum class Kind {
        // A newer version may be installed.
        updateAvailable,
        // Nothing to offer, also whenever the running version cannot be judged.
        upToDate,
        // The manifest's version or download address cannot be used.
        manifestUnreadable,
    };

    // `version` is the manifest's text exactly as written; `downloadURL` an address that
    // passed the manifest's checks.
    [[nodiscard]] static UpdateCheckOutcome updateAvailable(std::string version,
                                                            std::string downloadURL) {
        return UpdateCheckOutcome(Kind::updateAvailable, std::move(version),
                                  std::move(downloadURL));
    }
    [[nodiscard]] static UpdateCheckOutcome upToDate() {
        return UpdateCheckOutcome(Kind::upToDate, {}, {});
    }
    [[nodiscard]] static UpdateCheckOutcome manifestUnreadable() {
        return UpdateCheckOutcome(Kind::manifestUnreadable, {}, {});
    }

    [[nodiscard]] Kind kind() const noexcept { return kind_; }
    // Empty unless an update is available.
    [[nodiscard]] const std::string& version() const noexcept { return version_; }
    [[nodiscard]] const std::string& downloadURL() const noexcept { return downloadURL_; }

    bool operator==(const UpdateCheckOutcome&) const = default;

private:
    UpdateCheckOutcome(Kind kind, std::string version, std::string downloadURL)
        : kind_(kind), version_(std::move(version)), downloadURL_(std::move(downloadURL)) {}

    Kind kind_;
    std::string version_;
    std::string downloadURL_;
};

}  // namespace tollward
