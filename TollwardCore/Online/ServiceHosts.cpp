/*
 * Hands back the host names fixed at build time by the two configuration macros.
 */
#include "TollwardCore/Online/ServiceHosts.hpp"

namespace tollward::ServiceHosts {

std::string_view website() noexcept {
    return TOLLWARD_WEBSITE_HOST;
}

std::string_view lookup() noexcept {
    return TOLLWARD_LOOKUP_HOST;
}

}  // namespace tollward::ServiceHosts
