#pragma once

#include <QUrl>
#include <optional>
#include <string_view>

namespace tollward {

// Opens the links the views offer (the web site, the support mail, a download page). Only
// https: addresses with a host and mailto: addresses with a recipient are opened; anything
// else, from a file or an answer of a server, is refused.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;

    // False, without opening anything, for an address of any other kind or one that failed
    // to open.
    bool open(std::string_view address);

    // The address as it would be opened, or absent when it is refused.
    [[nodiscard]] static std::optional<QUrl> openable(std::string_view address);

protected:
    // Receives only addresses that passed the check.
    virtual bool openChecked(const QUrl& url) = 0;
};

}  // namespace tollward
