#include "TollwardUI/MenuBar/TetherHintRow.hpp"

#include <QLabel>

#include "TollwardUI/Kit/LinkButton.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/MenuBar/TetherHintRowModel.hpp"
#include "TollwardUI/Runtime/NetworkSettingsOpener.hpp"

namespace tollward {

namespace {

constexpr int indent = 20;

// The steps as markup, their "\u22EF" (the look of the settings' button) larger and bold: at
// the caption size its three dots run together into a dash.
QString stepsMarkup(const QString& steps) {
    const QString ellipsis(QChar(0x22EF));
    QString markup = steps.toHtmlEscaped();
    markup.replace(ellipsis, QStringLiteral("<b><big>") + ellipsis + QStringLiteral("</big></b>"));
    markup.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return markup;
}

}  // namespace

TetherHintRow::TetherHintRow(const std::string& interface, const std::string& activeInterface,
                             std::function<void()> onDismiss,
                             NetworkSettingsOpener& networkSettings, QWidget* parent)
    : NoticeRow("cable.connector", std::nullopt, parent),
      onDismiss_(std::move(onDismiss)),
      networkSettings_(networkSettings) {
    setTitle(qtText(TetherHintRowModel::title));
    refill(interface, activeInterface);

    steps_ = Labels::plain({}, Style::TextStyle::caption2, this);
    // Our own text, so markup is safe; screen readers get it plain.
    steps_->setTextFormat(Qt::RichText);
    steps_->setText(stepsMarkup(qtText(TetherHintRowModel::steps)));
    steps_->setAccessibleName(qtText(TetherHintRowModel::steps));
    Labels::setTextColour(*steps_, Labels::tone(Style::Hierarchy::secondary, palette()));
    steps_->setContentsMargins(indent, 0, 0, 0);
    steps_->setVisible(false);
    addBetween(steps_);

    indentButtons(indent);
    const QString first = qtText(TetherHintRowModel::firstButton(false));
    firstButton_ = addButton(first, first);
    connect(firstButton_, &LinkButton::clicked, this, &TetherHintRow::firstButtonPressed);
    const QString dismiss = qtText(TetherHintRowModel::dismissButton);
    LinkButton* dismissButton = addButton(dismiss, dismiss);
    dismissButton->setSecondary(true);
    connect(dismissButton, &LinkButton::clicked, this, [this] {
        if (onDismiss_) {
            onDismiss_();
        }
    });
}

void TetherHintRow::refill(const std::string& interface, const std::string& activeInterface) {
    setDetail(qtText(TetherHintRowModel::detail(interface, activeInterface)));
}

void TetherHintRow::firstButtonPressed() {
    if (showsSteps_) {
        // Whether the settings opened or not, the row stays as it is.
        networkSettings_.open();
        return;
    }
    showsSteps_ = true;
    steps_->setVisible(true);
    firstButton_->setLinkText(qtText(TetherHintRowModel::firstButton(true)));
}

}  // namespace tollward
