#include "TollwardUI/MenuBar/TetherHintRow.hpp"

#include <QLabel>

#include "TollwardUI/Kit/LinkButton.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/MenuBar/TetherHintRowModel.hpp"
#include "TollwardUI/Runtime/NetworkSettingsOpener.hpp"

namespace tollward {

namespace {

constexpr int indent = 20;

}  // namespace

TetherHintRow::TetherHintRow(const std::string& interface, const std::string& activeInterface,
                             std::function<void()> onDismiss,
                             NetworkSettingsOpener& networkSettings, QWidget* parent)
    : NoticeRow("cable.connector", std::nullopt, parent),
      onDismiss_(std::move(onDismiss)),
      networkSettings_(networkSettings) {
    setTitle(qtText(TetherHintRowModel::title));
    refill(interface, activeInterface);

    steps_ = Labels::plain(qtText(TetherHintRowModel::steps), Style::TextStyle::caption2, this);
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
