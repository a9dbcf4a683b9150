/*
 * Keeps the tether hint and update sections in step with the engine. Each refill shows or hides
 * its section, then deletes a row that is no longer wanted, refills an existing row in place, or
 * creates and places a new one. A null row pointer means no row exists, and drop restores that
 * state after deleting. The callbacks given to the rows lead back to the engine, for example to
 * mark the hint dismissed in the settings.
 */
#include <QVBoxLayout>

#include "TollwardCore/Sampling/InterfaceNames.hpp"
#include "TollwardUI/MenuBar/MenuContent.hpp"
#include "TollwardUI/MenuBar/TetherHintRow.hpp"
#include "TollwardUI/MenuBar/UpdateAvailableRow.hpp"
#include "TollwardUI/MenuBar/UpdateConsentRow.hpp"
#include "TollwardUI/MenuBar/UpdateRowsModel.hpp"

namespace tollward {

namespace {

// Deletes the row; the panel's rebuild never runs inside one of its slots.
template <typename Row>
void drop(Row*& row) {
    delete row;
    // Nulling the pointer lets a later refill see the row as gone and build a fresh one.
    row = nullptr;
}

}  // namespace

void MenuContent::refillTetherHint() {
    const auto& idle = engine_.idleTetherInterface();
    // The hint needs both an idle tether interface and the engine's permission to show it.
    const bool shown = idle.has_value() && engine_.showsTetherHint();
    tetherSection_->setVisible(shown);
    if (!shown) {
        drop(tetherHint_);
        return;
    }
    const auto& names = engine_.interfaceNames();
    const std::string interface = InterfaceNames::display(*idle, names);
    const std::string activeName = InterfaceNames::display(engine_.status().interface, names);
    // Refilling in place keeps the row's state, such as steps the user has already opened.
    if (tetherHint_ != nullptr) {
        tetherHint_->refill(interface, activeName);
        return;
    }
    tetherHint_ = new TetherHintRow(
        interface, activeName,
        [this] {
            // Dismissing is written into the settings, so the hint stays hidden after later
            // refills.
            engine_.editSettings(
                [](TollwardSettings& settings) { settings.tetherHintDismissed = true; });
        },
        networkSettings_);
    place(tetherBody_, tetherHint_);
}

void MenuContent::refillUpdateNotice() {
    const auto& update = engine_.availableUpdate();
    const auto shown =
        UpdateRowsModel::shown(engine_.showsUpdateConsentPrompt(), update.has_value());
    updateSection_->setVisible(shown != UpdateRowsModel::Shown::none);
    // For example, consent drops only the available row, available drops only the consent row, and
    // none drops both.
    if (shown != UpdateRowsModel::Shown::consent) {
        drop(updateConsent_);
    }
    if (shown != UpdateRowsModel::Shown::available) {
        drop(updateAvailable_);
    }
    // The consent row takes nothing from the engine, so an existing one is left untouched.
    if (shown == UpdateRowsModel::Shown::consent && updateConsent_ == nullptr) {
        updateConsent_ = new UpdateConsentRow(
            [this](bool granted) { engine_.answerUpdateCheckConsent(granted); });
        place(updateBody_, updateConsent_);
    }
    if (shown != UpdateRowsModel::Shown::available) {
        return;
    }
    if (updateAvailable_ != nullptr) {
        updateAvailable_->refill(update->version, update->downloadURL);
        return;
    }
    updateAvailable_ = new UpdateAvailableRow(
        update->version, update->downloadURL, [this] { engine_.dismissAvailableUpdate(); }, links_);
    place(updateBody_, updateAvailable_);
}

}  // namespace tollward
