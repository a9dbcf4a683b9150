/*
 * Checks an address by parsing it strictly and keeping only https with a host or mailto with a
 * path and no host; open passes only a kept address on to the subclass's openChecked.
 */
#include "TollwardUI/Runtime/UrlOpener.hpp"

#include "TollwardUI/Kit/QtText.hpp"

namespace tollward {

bool UrlOpener::open(std::string_view address) {
    const auto url = openable(address);
    return url && openChecked(*url);
}

std::optional<QUrl> UrlOpener::openable(std::string_view address) {
    const QUrl url(qtText(address), QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    // Lower-cased, so HTTPS and https are treated alike.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") && !url.host().isEmpty()) {
        return url;
    }
    if (scheme == QLatin1String("mailto") && url.host().isEmpty() && !url.path().isEmpty()) {
        return url;
    }
    return std::nullopt;
}

}  // namespace tollward
