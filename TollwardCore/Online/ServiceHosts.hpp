#pragma once

#include <string_view>

// The hosts of the two online services, chosen when the program is configured
// (TOLLWARD_WEBSITE_HOST and TOLLWARD_LOOKUP_HOST) rather than written into the code.
namespace tollward::ServiceHosts {

// The web site that serves the update feed.
[[nodiscard]] std::string_view website() noexcept;
// The online lookup service.
[[nodiscard]] std::string_view lookup() noexcept;

}  // namespace tollward::ServiceHosts
