#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "TollwardUI/Kit/ElidedLabel.hpp"
#include "TollwardUI/Kit/FormWidgets.hpp"
#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/LinkButton.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/SymbolLabel.hpp"
#include "TollwardUI/MenuBar/MenuContent.hpp"

namespace tollward {

namespace {

using Style::TextStyle;

}  // namespace

void MenuContent::rebuildPaused() {
    delete pausedList_;
    pausedList_ = nullptr;
    pausedSection_->setVisible(!engine_.suspended().empty());
    if (engine_.suspended().empty()) {
        return;
    }
    pausedList_ = makePausedList();
    place(pausedBody_, pausedList_);
}

QWidget* MenuContent::makePausedList() {
    auto* stack = new QWidget;
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    QLabel* title = Labels::plain(QStringLiteral("Paused"), TextStyle::subheadline);
    Labels::setWeight(*title, QFont::Medium);
    header->addWidget(title);
    header->addStretch(1);
    auto* resumeAll = new LinkButton(QStringLiteral("Resume all"));
    resumeAll->setFont(Style::font(TextStyle::caption, resumeAll->font()));
    connect(resumeAll, &LinkButton::clicked, this, [this] { engine_.resumeAll(false); });
    header->addWidget(resumeAll);
    column->addLayout(header);

    for (const SuspendedApp& entry : engine_.suspended()) {
        auto* row = new QWidget;
        row->setObjectName(qtText(entry.id()));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new SymbolLabel("pause.circle.fill", Style::colour(Style::Colour::orange),
                                        FormWidgets::symbolSize(TextStyle::callout)));
        auto* name = new ElidedLabel(qtText(entry.app), TextStyle::callout);
        line->addWidget(name);
        line->addStretch(1);
        auto* resume = new QToolButton;
        resume->setAutoRaise(true);
        resume->setText(QStringLiteral("Resume"));
        // Every row has one: the name says which app it resumes.
        resume->setAccessibleName(QStringLiteral("Resume ") + qtText(entry.app));
        resume->setFont(Style::font(TextStyle::caption, resume->font()));
        resume->setCursor(Qt::PointingHandCursor);
        connect(resume, &QToolButton::clicked, this,
                [this, entry] { engine_.resume(entry, std::nullopt); });
        line->addWidget(resume);
        column->addWidget(row);
    }
    return stack;
}

}  // namespace tollward
