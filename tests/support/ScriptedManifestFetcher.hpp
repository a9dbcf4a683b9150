#pragma once

#include <string>
#include <utility>
#include <vector>

#include "TollwardCore/Online/UpdateManifestFetching.hpp"

namespace tollward::testing {

// The update feed in tests: answers every fetch with the same result (a transport failure until
// one is set) and records the addresses fetched. Not for use from several threads at once.
class ScriptedManifestFetcher final : public UpdateManifestFetching {
public:
    void answer(Result result) { result_ = std::move(result); }

    [[nodiscard]] Result fetchManifest(const std::string& url) const override {
        urls_.push_back(url);
        return result_;
    }

    [[nodiscard]] const std::vector<std::string>& urls() const noexcept { return urls_; }

private:
    Result result_ = UpdateCheckError::transport();
    mutable std::vector<std::string> urls_;
};

}  // namespace tollward::testing
