/*
 * Completes the URL opener by passing the address to QDesktopServices.
 */
#include "TollwardUI/Runtime/DesktopUrlOpener.hpp"

#include <QDesktopServices>

namespace tollward {

bool DesktopUrlOpener::openChecked(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

}  // namespace tollward
