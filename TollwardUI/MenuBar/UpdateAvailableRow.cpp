/*
 * Builds the update notice. refill sets the title and stores the download address, and the detail
 * is fixed text. "Open download page" reads the stored address when clicked, so a refill changes
 * where it leads. "Later" calls the optional dismiss callback.
 */
#include "TollwardUI/MenuBar/UpdateAvailableRow.hpp"

#include "TollwardUI/Kit/LinkButton.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/MenuBar/UpdateRowsModel.hpp"
#include "TollwardUI/Runtime/UrlOpener.hpp"

namespace tollward {

UpdateAvailableRow::UpdateAvailableRow(const std::string& version, const std::string& downloadURL,
                                       std::function<void()> onDismiss, UrlOpener& links,
                                       QWidget* parent)
    : NoticeRow("arrow.down.circle", Style::Colour::blue, parent),
      onDismiss_(std::move(onDismiss)),
      links_(links) {
    // refill sets only the title and the address, so the fixed detail is set separately.
    refill(version, downloadURL);
    setDetail(qtText(UpdateRowsModel::availableDetail));
    const QString open = QStringLiteral("Open download page");
    // A refused or failed address leaves the row as it is.
    connect(addButton(open, open), &LinkButton::clicked, this,
            [this] { links_.open(downloadURL_); });
    connect(addButton(QStringLiteral("Later"), QStringLiteral("Dismiss update notice")),
            &LinkButton::clicked, this, [this] {
                // An empty callback leaves "Later" with nothing to do.
                if (onDismiss_) {
                    onDismiss_();
                }
            });
}

void UpdateAvailableRow::refill(const std::string& version, const std::string& downloadURL) {
    setTitle(qtText(UpdateRowsModel::availableTitle(version)));
    downloadURL_ = downloadURL;
}

}  // namespace tollward
