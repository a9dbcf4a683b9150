/*
 * Builds the About tab once and keeps only the edition and version labels live. A queued rebuild
 * tied to the engine's capabilities calls refresh, which rewrites both labels. The links hand the
 * web site or the feedback address to the opener. The copy button puts the diagnostics text on the
 * clipboard, switches its title and schedules a reset on the executor's main-thread timer. links()
 * fixes the copy button's minimum width from both of its titles before setCopied gives it its
 * first title.
 */
#include "TollwardUI/Settings/AboutView.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "TollwardCore/Engine/AboutInfo.hpp"
#include "TollwardCore/Platform/OperatingSystem.hpp"
#include "TollwardUI/Kit/FormWidgets.hpp"
#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/LinkButton.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/SymbolTable.hpp"
#include "TollwardUI/Kit/WindowSizing.hpp"
#include "TollwardUI/Runtime/QueuedRebuild.hpp"
#include "TollwardUI/Runtime/UrlOpener.hpp"
#include "TollwardUI/Settings/AboutPresentation.hpp"

namespace tollward {

namespace {

// Side of the icon label and of the pixmap requested for it, in device-independent pixels; the
// pixmap itself is rendered at the given pixel ratio.
constexpr int iconSide = 76;

// The application's icon where it has one, else the program's shield.
QPixmap programIcon(qreal devicePixelRatio) {
    const QIcon icon = QGuiApplication::windowIcon();
    // When the application has no window icon this is null, and the tinted shield is drawn
    // instead.
    if (!icon.isNull()) {
        return icon.pixmap(QSize(iconSide, iconSide), devicePixelRatio);
    }
    return SymbolTable::tinted("shield.lefthalf.filled", Style::colour(Style::Colour::blue),
                               QSize(iconSide, iconSide), devicePixelRatio);
}

}  // namespace

std::string AboutView::feedbackURL() {
    return AboutPresentation::feedbackAddress(AboutInfo::contactEmail(),
                                              AboutPresentation::appVersion());
}

AboutView::AboutView(TollwardEngine& engine, Executor& executor, UrlOpener& links, QWidget* parent)
    : QWidget(parent), engine_(engine), executor_(executor), links_(links) {
    setAccessibleName("About");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 26, 16, 14);
    layout->setSpacing(14);

    auto* icon = new QLabel;
    icon->setFixedSize(iconSide, iconSide);
    // The pixel ratio is read once, when the view is built.
    icon->setPixmap(programIcon(qGuiApp->devicePixelRatio()));
    icon->setAccessibleName("Tollward");
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    edition_ = Labels::plain({}, Style::TextStyle::title3);
    Labels::setWeight(*edition_, QFont::DemiBold);
    titles->addWidget(edition_, 0, Qt::AlignHCenter);
    version_ = Labels::plain({}, Style::TextStyle::callout);
    Labels::setTone(*version_, Style::Hierarchy::secondary);
    titles->addWidget(version_, 0, Qt::AlignHCenter);
    layout->addLayout(titles);

    QWidget* divider = FormWidgets::divider();
    WindowSizing::fixWidth(*divider, 220);
    layout->addWidget(divider, 0, Qt::AlignHCenter);
    // links() also creates copy_, which setCopied and copyDiagnostics use later.
    layout->addWidget(this->links(), 0, Qt::AlignHCenter);
    layout->addStretch(1);

    // The rebuild object is parented to this view, so it goes with the view; the returned pointer
    // is not kept.
    QueuedRebuild::onEngineChanges(engine, {EngineField::capabilities}, this,
                                   [this] { refresh(); });
    // Filled once now, because the queued rebuild runs only after a change.
    refresh();
}

QWidget* AboutView::links() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* website = new LinkButton("Website");
    layout->addWidget(website, 0, Qt::AlignHCenter);
    auto* feedback = new LinkButton("Send feedback");
    layout->addWidget(feedback, 0, Qt::AlignHCenter);
    copy_ = new QPushButton;
    copy_->setAutoDefault(false);
    // As wide as the longer of its two titles, so that it keeps its size when they swap.
    int width = 0;
    for (const bool copied : {false, true}) {
        copy_->setText(qtText(AboutPresentation::copyButtonTitle(copied)));
        width = std::max(width, copy_->sizeHint().width());
    }
    copy_->setMinimumWidth(width);
    layout->addWidget(copy_, 0, Qt::AlignHCenter);
    QLabel* note =
        Labels::wrapping(qtText(AboutPresentation::diagnosticsNote()), Style::TextStyle::caption2);
    Labels::setTone(*note, Style::Hierarchy::secondary);
    note->setAlignment(Qt::AlignHCenter);
    WindowSizing::fixWidth(*note, 320);
    // Centred between stretches rather than by alignment, so that its lines are counted at its
    // own width, not the page's.
    auto* noteLine = new QHBoxLayout;
    noteLine->addStretch(1);
    noteLine->addWidget(note);
    noteLine->addStretch(1);
    layout->addLayout(noteLine);

    // The result of open is not used: a refused or failed address leaves the page as it is.
    connect(website, &LinkButton::clicked, this, [this] { links_.open(AboutInfo::website()); });
    connect(feedback, &LinkButton::clicked, this, [this] { links_.open(feedbackURL()); });
    connect(copy_, &QPushButton::clicked, this, &AboutView::copyDiagnostics);
    setCopied(false);
    return box;
}

void AboutView::refresh() {
    // Only the edition comes from the engine; the version is read again because the override may
    // have been set since.
    edition_->setText(qtText(AppEditions::displayName(engine_.capabilities().edition)));
    version_->setText(qtText(AboutPresentation::appVersion()));
}

void AboutView::copyDiagnostics() {
    const std::string text = AboutInfo::diagnostics(
        engine_.capabilities().edition, AboutPresentation::appVersion(), OperatingSystem::version(),
        engine_.status().isMetered, engine_.isRunning());
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(qtText(text));
    setCopied(true);
    // Each copy ends the mark two seconds later; a later copy does not put off an earlier end.
    executor_.scheduleOnMain(copiedSeconds, [view = QPointer<AboutView>(this)] {
        // The view may be destroyed within the two seconds; the QPointer is then null and the
        // timer does nothing. The timer id is not kept, so the reset cannot be cancelled.
        if (view) {
            view->setCopied(false);
        }
    });
}

// Keeps the flag and the button's title in step; every change of the mark goes through here.
void AboutView::setCopied(bool copied) {
    copied_ = copied;
    copy_->setText(qtText(AboutPresentation::copyButtonTitle(copied)));
}

}  // namespace tollward
