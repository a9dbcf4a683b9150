/*
 * Shows a window-modal dialog whose content is rebuilt only when it is asked for a different app.
 * `present` swaps in new content from `detailSheetContent`, refits the window and opens it if
 * hidden. `reject` and `dismiss` both clear `app_`, but only `reject` clears the engine's
 * `detailApp`, so a hide driven by the engine writes nothing back.
 */
#include "TollwardUI/AppDetail/DetailSheet.hpp"

#include <QVBoxLayout>

#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/WindowBody.hpp"
#include "TollwardUI/Kit/WindowPresentation.hpp"

namespace tollward {

DetailSheet::DetailSheet(TollwardEngine& engine, QWidget* parent)
    : QDialog(parent), engine_(engine) {
    setWindowModality(Qt::WindowModal);
    auto* shown = new QWidget;
    column_ = new QVBoxLayout(shown);
    column_->setContentsMargins(0, 0, 0, 0);
    // Fixed size of 460 by 440 around the content column.
    body_ = new WindowBody(*this, shown, {460, 440}, WindowBody::Resizing::fixed);
}

void DetailSheet::present(const std::string& app) {
    // Asked again for the same app, the sheet keeps its content and only refreshes the title and
    // visibility. After `dismiss`, the content is rebuilt even for the same name.
    if (app_ != app) {
        // Runs from the settings window's queued rebuild, never inside the old content.
        delete content_;
        content_ = detailSheetContent(engine_, app, [this] { engine_.setDetailApp(std::nullopt); });
        column_->addWidget(content_);
        body_->fitWindow();
        app_ = app;
    }
    setWindowTitle(qtText(app));
    if (!isVisible()) {
        open();
    }
}

void DetailSheet::dismiss() {
    app_.reset();
    hide();
}

void DetailSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    WindowPresentation::showKeyboardFocus(*this);
}

void DetailSheet::reject() {
    QDialog::reject();
    // `app_` is cleared after the dialog hides, so `app()` reads empty while hidden.
    app_.reset();
    engine_.setDetailApp(std::nullopt);
}

}  // namespace tollward
