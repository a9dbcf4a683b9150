/*
 * Builds and fills the part of the app detail sheet that says what the app is. knownSection and
 * unknownSection build two widget groups once; fillIdentity, run from refresh, shows one group and
 * fills its labels from AppDetailPresentation::identity and the engine. explainOnline and
 * answerConsent drive the online lookup and its consent question. askingConsent_ is the only state
 * held here; everything else is read from engine_ at each fill. Both sections must exist before
 * fillIdentity runs, because it uses their widget pointers without checks.
 */
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "TollwardUI/AppDetail/AppDetailPresentation.hpp"
#include "TollwardUI/AppDetail/AppDetailView.hpp"
#include "TollwardUI/AppDetail/ExplainConsentRow.hpp"
#include "TollwardUI/Kit/BusyIndicator.hpp"
#include "TollwardUI/Kit/FormWidgets.hpp"
#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/LinkButton.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Runtime/QueuedRebuild.hpp"

namespace tollward {

namespace {

// Side in pixels of the advice dot, used both for the label's fixed size and for the pixmap drawn
// into it, so the two match.
constexpr int dotSide = 7;

// A wrapping label with empty text and the given tone; fillIdentity sets its text later.
QLabel* toned(Style::TextStyle style, Style::Hierarchy level) {
    QLabel* label = Labels::wrapping({}, style);
    Labels::setTone(*label, level);
    return label;
}

}  // namespace

QWidget* AppDetailView::knownSection() {
    known_ = new QWidget;
    auto* layout = new QVBoxLayout(known_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    whatItIs_ = Labels::wrapping({}, Style::TextStyle::callout);
    layout->addWidget(whatItIs_);
    whyTraffic_ = toned(Style::TextStyle::caption, Style::Hierarchy::secondary);
    layout->addWidget(whyTraffic_);

    auto* advice = new QHBoxLayout;
    advice->setSpacing(5);
    adviceDot_ = new QLabel;
    adviceDot_->setTextFormat(Qt::PlainText);
    adviceDot_->setFixedSize(dotSide, dotSide);
    advice->addWidget(adviceDot_);
    advice_ = Labels::plain({}, Style::TextStyle::caption);
    Labels::setWeight(*advice_, QFont::Medium);
    advice->addWidget(advice_);
    // The stretch keeps the dot and the advice text packed at the left.
    advice->addStretch(1);
    layout->addLayout(advice);

    limitNote_ = toned(Style::TextStyle::caption, Style::Hierarchy::secondary);
    layout->addWidget(limitNote_);
    provenance_ = toned(Style::TextStyle::caption2, Style::Hierarchy::tertiary);
    layout->addWidget(provenance_);
    return known_;
}

QWidget* AppDetailView::unknownSection() {
    unknown_ = new QWidget;
    auto* layout = new QVBoxLayout(unknown_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* notice = toned(Style::TextStyle::caption, Style::Hierarchy::secondary);
    Labels::setWrappingText(
        *notice, "Not in the knowledge pack yet. The activity below is still tracked in full.");
    layout->addWidget(notice);

    lookingUp_ = new QWidget;
    auto* spinnerRow = new QHBoxLayout(lookingUp_);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinnerRow->setSpacing(6);
    spinnerRow->addWidget(new BusyIndicator(FormWidgets::symbolSize(Style::TextStyle::caption)));
    QLabel* lookingUpText = Labels::plain("Looking it up\u2026", Style::TextStyle::caption);
    Labels::setTone(*lookingUpText, Style::Hierarchy::secondary);
    spinnerRow->addWidget(lookingUpText);
    spinnerRow->addStretch(1);
    layout->addWidget(lookingUp_);

    // Both answers of the consent row go to answerConsent, which clears askingConsent_ whatever
    // the answer.
    consent_ = new ExplainConsentRow([this](bool granted) { answerConsent(granted); });
    layout->addWidget(consent_);

    explain_ = new LinkButton("Explain online\u2026");
    explain_->setFont(Style::font(Style::TextStyle::caption, explain_->font()));
    // The link text does not name the app, so the accessible name adds it.
    explain_->setAccessibleName("Look up " + qtText(app_) + " online");
    layout->addWidget(explain_);
    connect(explain_, &LinkButton::clicked, this, &AppDetailView::explainOnline);

    // Its text and visibility are set on every fillIdentity, so an old message never lingers after
    // the state changes.
    failure_ = Labels::wrapping({}, Style::TextStyle::caption);
    Labels::setTextColour(*failure_, Style::colour(Style::Colour::orange));
    layout->addWidget(failure_);
    return unknown_;
}

void AppDetailView::fillIdentity(const std::optional<AppExplanation>& explanation) {
    using AppDetailPresentation::Identity;
    // Example: no explanation, lookup allowed, none running and askingConsent_ false give
    // offeringLookup, so only the notice and the "Explain online…" link show.
    const Identity identity = AppDetailPresentation::identity(
        explanation.has_value(), engine_.canRequestExplanation(app_),
        engine_.explainInFlight().contains(app_), askingConsent_);
    // Exactly one of the two groups is visible at any time.
    known_->setVisible(identity == Identity::known);
    unknown_->setVisible(identity != Identity::known);
    // Identity is known exactly when an explanation exists, so without one these labels keep their
    // old text but stay hidden inside known_.
    if (explanation) {
        Labels::setWrappingText(*whatItIs_, qtText(explanation->whatItIs));
        Labels::setWrappingText(*whyTraffic_, qtText(explanation->whyTraffic));
        adviceDot_->setPixmap(Labels::dot(
            Style::colour(AppDetailPresentation::adviceColour(explanation->limitAdvice)), dotSide,
            devicePixelRatioF()));
        advice_->setText(qtText(AppExplanation::label(explanation->limitAdvice)));
        // A missing note counts as empty and hides its label.
        const std::string note = explanation->limitNote.value_or("");
        limitNote_->setVisible(!note.empty());
        Labels::setWrappingText(*limitNote_, qtText(note));
        Labels::setWrappingText(*provenance_,
                                qtText(AppDetailPresentation::provenanceLine(*explanation)));
    }

    lookingUp_->setVisible(identity == Identity::lookingUp);
    consent_->setVisible(identity == Identity::askingConsent);
    explain_->setVisible(identity == Identity::offeringLookup);
    const auto failure = engine_.explainFailures().find(app_);
    // A stored failure shows only while the link is offered; during a running lookup or the
    // consent question it stays hidden.
    const bool failed =
        identity == Identity::offeringLookup && failure != engine_.explainFailures().end();
    failure_->setVisible(failed);
    // The text is cleared when nothing has failed.
    Labels::setWrappingText(*failure_, failed ? qtText(failure->second) : QString());
}

// When consent has not been granted, the consent row replaces the link on the next refill and no
// lookup starts yet; otherwise the lookup starts at once.
void AppDetailView::explainOnline() {
    if (AppDetailPresentation::asksBeforeLookup(engine_.settings().explainConsent)) {
        askingConsent_ = true;
        rebuild_->request();
        return;
    }
    engine_.requestExplanation(app_);
}

// The flag is cleared before anything else, so the next refill hides the question whatever the
// answer. Only a grant starts the lookup; a decline brings the link back, and the question returns
// on the next click because asksBeforeLookup only skips it once consent is granted.
void AppDetailView::answerConsent(bool granted) {
    askingConsent_ = false;
    rebuild_->request();
    engine_.answerExplainConsent(granted);
    if (granted) {
        engine_.requestExplanation(app_);
    }
}

}  // namespace tollward
