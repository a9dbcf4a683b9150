/*
 * Shows the paused apps under a "Paused" header with "Resume all". The constructor builds the
 * header and rowBox_, whose column layout rows_ manages. refill hands the entries to rows_ keyed
 * by id, and row() builds the widget for an id not seen before. Each "Resume" passes its captured
 * id to onResume_. "Resume all" runs the callback given at construction, which is moved into its
 * connection.
 */
#include "TollwardUI/MenuBar/PausedList.hpp"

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

namespace tollward {

namespace {

using Style::TextStyle;

}  // namespace

PausedList::PausedList(std::function<void(const std::string& id)> onResume,
                       std::function<void()> onResumeAll, QWidget* parent)
    : QWidget(parent),
      onResume_(std::move(onResume)),
      rowBox_(new QWidget),
      rows_(*FormWidgets::column(rowBox_)) {
    QVBoxLayout* layout = FormWidgets::column(this);
    auto* header = new QHBoxLayout;
    QLabel* title = Labels::plain(QStringLiteral("Paused"), TextStyle::subheadline);
    Labels::setWeight(*title, QFont::Medium);
    header->addWidget(title);
    header->addStretch(1);
    auto* resumeAll = new LinkButton(QStringLiteral("Resume all"));
    resumeAll->setFont(Style::font(TextStyle::caption, resumeAll->font()));
    // The callback is moved into the connection and not kept as a member.
    connect(resumeAll, &LinkButton::clicked, this, std::move(onResumeAll));
    header->addWidget(resumeAll);
    layout->addLayout(header);
    layout->addWidget(rowBox_);
}

void PausedList::refill(const std::vector<SuspendedApp>& entries) {
    // Rows are matched by the entry's id, so an entry that stays keeps its row.
    rows_.update(
        entries, [](const SuspendedApp& entry) { return entry.id(); },
        [this](const SuspendedApp& entry) { return row(entry); },
        // The id holds all the row shows.
        [](QWidget& /*row*/, const SuspendedApp& /*entry*/) {});
}

QWidget* PausedList::row(const SuspendedApp& entry) {
    auto* row = new QWidget;
    row->setObjectName(qtText(entry.id()));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new SymbolLabel("pause.circle.fill", Style::colour(Style::Colour::orange),
                                    FormWidgets::symbolSize(TextStyle::callout)));
    line->addWidget(new ElidedLabel(qtText(entry.app), TextStyle::callout));
    line->addStretch(1);
    auto* resume = new QToolButton;
    resume->setAutoRaise(true);
    resume->setText(QStringLiteral("Resume"));
    // Every row has one: the name says which app it resumes.
    resume->setAccessibleName(QStringLiteral("Resume ") + qtText(entry.app));
    resume->setFont(Style::font(TextStyle::caption, resume->font()));
    resume->setCursor(Qt::PointingHandCursor);
    // Only the id is captured, not the entry, and the receiver looks the entry up again when the
    // button is clicked.
    connect(resume, &QToolButton::clicked, this, [this, id = entry.id()] { onResume_(id); });
    line->addWidget(resume);
    return row;
}

}  // namespace tollward
