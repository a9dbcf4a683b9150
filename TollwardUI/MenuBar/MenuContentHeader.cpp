/*
 * Builds the panel's header and footer and refreshes the header from the engine. makeHeader stores
 * the status dot, title, detail and switch in members, and refillHeader rewrites them, so
 * makeHeader must run before any refill. The refill reads three inputs: whether the engine runs,
 * whether the status is metered, and the meteredOnly setting. The switch starts or stops the
 * engine on a click, while the refill sets its state with its signals blocked. The footer's
 * Settings and Quit buttons call optional actions and sit on either side of the version label.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include "TollwardCore/Warnings/MenuPresentation.hpp"
#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/ToggleSwitch.hpp"
#include "TollwardUI/MenuBar/MenuContent.hpp"
#include "TollwardUI/Settings/AboutPresentation.hpp"

namespace tollward {

namespace {

using Style::Hierarchy;
using Style::TextStyle;

constexpr int dotSize = 8;

// Off has no colour of its own and falls out of the switch to the palette's secondary tone, as
// does any value the switch does not name; standby is orange and active is green.
QColor toneColour(MenuPresentation::Tone tone, const QPalette& colours) {
    switch (tone) {
        case MenuPresentation::Tone::off:
            break;
        case MenuPresentation::Tone::standby:
            return Style::colour(Style::Colour::orange);
        case MenuPresentation::Tone::active:
            return Style::colour(Style::Colour::green);
    }
    return Labels::tone(Hierarchy::secondary, colours);
}

// Returns an unparented button; adding it to a layout hands it to that layout's widget.
QToolButton* borderless(const QString& text, const QString& accessibleName, TextStyle style) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setText(text);
    button->setAccessibleName(accessibleName);
    button->setFont(Style::font(style, button->font()));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

QWidget* MenuContent::makeHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(6);
    statusDot_ = new QLabel;
    statusDot_->setObjectName(QStringLiteral("statusDot"));
    // The fixed square matches the dotSize that refillHeader passes when it draws the dot, so the
    // label and its pixmap agree.
    statusDot_->setFixedSize(dotSize, dotSize);
    titleLine->addWidget(statusDot_, 0, Qt::AlignVCenter);
    statusTitle_ = Labels::plain(QString(), TextStyle::headline);
    titleLine->addWidget(statusTitle_, 1);
    texts->addLayout(titleLine);
    statusDetail_ = Labels::wrapping(QString(), TextStyle::caption);
    // The secondary colour comes from the palette as it is when the header is built.
    Labels::setTextColour(*statusDetail_, Labels::tone(Hierarchy::secondary, palette()));
    texts->addWidget(statusDetail_);
    row->addLayout(texts, 1);

    switch_ = new ToggleSwitch;
    switch_->setAccessibleName(QStringLiteral("Watching"));
    // A user's click only: refills set the switch without a signal.
    connect(switch_, &ToggleSwitch::clicked, this, [this](bool on) {
        // The switch's new state after the user's click decides the call.
        if (on) {
            engine_.start();
        } else {
            engine_.stop();
        }
    });
    row->addWidget(switch_, 0, Qt::AlignTop);
    return header;
}

void MenuContent::refillHeader() {
    const bool running = engine_.isRunning();
    const bool metered = engine_.status().isMetered;
    const bool meteredOnly = engine_.settings().meteredOnly;
    // The tone comes from the same three inputs as the title, so the dot and the title always
    // change together; the widget's pixel ratio goes along with the size.
    statusDot_->setPixmap(
        Labels::dot(toneColour(MenuPresentation::tone(running, metered, meteredOnly), palette()),
                    dotSize, devicePixelRatioF()));
    statusTitle_->setText(qtText(MenuPresentation::statusTitle(running, metered, meteredOnly)));
    Labels::setWrappingText(*statusDetail_, qtText(engine_.status().detail));
    // An empty detail hides the label, so it takes no space under the title.
    statusDetail_->setVisible(!engine_.status().detail.empty());
    const QSignalBlocker quiet(switch_);
    switch_->setChecked(running);
}

QWidget* MenuContent::makeFooter() {
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    QToolButton* settings =
        borderless(QStringLiteral("Settings"), QStringLiteral("Open settings"), TextStyle::callout);
    connect(settings, &QToolButton::clicked, this, [this] {
        // The actions are optional, and an empty one leaves the button doing nothing.
        if (actions_.openSettings) {
            actions_.openSettings();
        }
    });
    row->addWidget(settings, 0, Qt::AlignVCenter);
    QLabel* version = Labels::plain(qtText(AboutPresentation::appVersion()), TextStyle::caption2);
    Labels::setTextColour(*version, Labels::tone(Hierarchy::tertiary, palette()));
    row->addWidget(version, 0, Qt::AlignVCenter);
    // The stretch pushes Quit to the trailing edge, while Settings and the version stay at the
    // leading side.
    row->addStretch(1);
    QToolButton* quit =
        borderless(QStringLiteral("Quit"), QStringLiteral("Quit Tollward"), TextStyle::callout);
    connect(quit, &QToolButton::clicked, this, [this] {
        if (actions_.quit) {
            actions_.quit();
        }
    });
    row->addWidget(quit, 0, Qt::AlignVCenter);
    return footer;
}

}  // namespace tollward
