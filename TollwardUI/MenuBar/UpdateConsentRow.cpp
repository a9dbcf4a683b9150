/*
 * Builds the update-check consent row from a two-entry table. Each button passes its own yes or no
 * to the optional answer callback, and the detail names the service's web site.
 */
#include "TollwardUI/MenuBar/UpdateConsentRow.hpp"

#include "TollwardCore/Online/ServiceHosts.hpp"
#include "TollwardUI/Kit/LinkButton.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/MenuBar/UpdateRowsModel.hpp"

namespace tollward {

UpdateConsentRow::UpdateConsentRow(std::function<void(bool granted)> onAnswer, QWidget* parent)
    : NoticeRow("arrow.triangle.2.circlepath", std::nullopt, parent),
      onAnswer_(std::move(onAnswer)) {
    setTitle(qtText(UpdateRowsModel::consentTitle));
    setDetail(qtText(UpdateRowsModel::consentDetail(ServiceHosts::website())));
    // The table's order sets the buttons' order, with the "yes" answer first.
    const struct {
        const char* text;
        const char* accessibleName;
        bool granted;
    } answers[] = {{"Yes, check daily", "Allow daily update checks", true},
                   {"No thanks", "Decline update checks", false}};
    for (const auto& answer : answers) {
        LinkButton* button =
            addButton(QString::fromUtf8(answer.text), QString::fromUtf8(answer.accessibleName));
        // Each lambda captures its own answer's value, not the loop variable.
        connect(button, &LinkButton::clicked, this, [this, granted = answer.granted] {
            if (onAnswer_) {
                onAnswer_(granted);
            }
        });
    }
}

}  // namespace tollward
