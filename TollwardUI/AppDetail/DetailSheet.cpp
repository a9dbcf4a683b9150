#include "TollwardUI/AppDetail/DetailSheet.hpp"

#include <QVBoxLayout>

#include "TollwardUI/Kit/QtText.hpp"

namespace tollward {

DetailSheet::DetailSheet(TollwardEngine& engine, QWidget* parent)
    : QDialog(parent), engine_(engine) {
    setWindowModality(Qt::WindowModal);
    setFixedSize(460, 440);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void DetailSheet::present(const std::string& app) {
    if (app_ != app) {
        // Runs from the settings window's queued rebuild, never inside the old content.
        delete content_;
        content_ = detailSheetContent(engine_, app, [this] { engine_.setDetailApp(std::nullopt); });
        layout()->addWidget(content_);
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

void DetailSheet::reject() {
    QDialog::reject();
    app_.reset();
    engine_.setDetailApp(std::nullopt);
}

}  // namespace tollward
