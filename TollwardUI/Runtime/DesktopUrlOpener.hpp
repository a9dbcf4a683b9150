#pragma once

#include "TollwardUI/Runtime/UrlOpener.hpp"

namespace tollward {

// Hands checked addresses to the desktop's browser or mail program (no shell involved).
class DesktopUrlOpener final : public UrlOpener {
protected:
    bool openChecked(const QUrl& url) override;
};

}  // namespace tollward
