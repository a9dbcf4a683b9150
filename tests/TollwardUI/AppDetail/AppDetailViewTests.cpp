/*
 * Drives a real AppDetailView over an engine built by EngineBuilder and checks what it shows, what
 * it stores and how it reacts to clicks. The fixture rebuilds the engine per scenario, always
 * dropping the view first; helpers find text, find buttons by accessible name, and press them,
 * then let Qt settle. Lookups go through a ScriptedExplanationFetcher whose scripted answer or
 * error is delivered only when answerLookups runs the harness executor, so a test can see the
 * "Looking it up…" state in between. Stored settings and cache files are read back from the
 * harness to check what each action wrote.
 */
#include "TollwardUI/AppDetail/AppDetailView.hpp"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <memory>

#include "TollwardUI/AppDetail/ExplainConsentRow.hpp"
#include "TollwardUI/Kit/ElidedLabel.hpp"
#include "TollwardUI/Kit/Labels.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/ByteUnits.hpp"
#include "tests/support/EngineBuilder.hpp"
#include "tests/support/EngineTestAccess.hpp"
#include "tests/support/ScriptedExplanationFetcher.hpp"

namespace tollward {
namespace {

using testing::EngineBuilder;
using testing::EngineHarness;
using testing::named;

// Shown for an app with no description, whether or not a lookup is offered.
const QString notInPack =
    "Not in the knowledge pack yet. The activity below is still tracked in full.";
const QString lookingUp = "Looking it up\u2026";

// The answer carries markup and an ampersand so tests can check it is shown verbatim, and has no
// vendor, so its subtitle is the category alone.
AppExplanation cloudAnswer() {
    AppExplanation answer;
    answer.whatItIs = "<b>Acme</b> agent that <i>syncs</i> & backs up.";
    answer.whyTraffic = "Uploads changed files.";
    answer.category = AppExplanation::Category::cloudSync;
    answer.limitAdvice = AppExplanation::LimitAdvice::safe;
    answer.source = AppExplanation::Source::cloud;
    return answer;
}

class AppDetailViewTest : public ::testing::Test {
protected:
    void open(const std::string& app, EngineBuilder builder = EngineBuilder()) {
        // The shared fetcher is wired in as the explain context, so open gives a view with the
        // lookup feature; tests without it call use and show directly.
        use(builder.explain(ExplainContext{fetcher}));
        show(app);
    }
    // The view goes before the engine it reads.
    void use(const EngineBuilder& builder) {
        // Building first would replace the old engine while the old view still holds a reference
        // to it.
        view.reset();
        engine = builder.build(harness);
    }
    void show(const std::string& app) {
        // The close action only counts its calls, for CloseCallsTheCloseAction.
        view = std::make_unique<AppDetailView>(*engine, app, [this] { ++closes; });
        view->resize(460, 440);
        view->show();
        testing::settle();
    }
    bool shows(const QString& text) { return testing::showsText(*view, text); }
    QAbstractButton* button(const QString& name) {
        // Returns the first descendant button with the accessible name, or nullptr; visibility is
        // left to showsButton and press.
        for (QAbstractButton* candidate : view->findChildren<QAbstractButton*>()) {
            if (testing::accessibleNameOf(candidate) == name) {
                return candidate;
            }
        }
        return nullptr;
    }
    bool showsButton(const QString& accessibleName) {
        QAbstractButton* found = button(accessibleName);
        return found != nullptr && found->isVisibleTo(view.get());
    }
    void press(const QString& accessibleName) {
        QAbstractButton* button = this->button(accessibleName);
        // These ASSERTs end only this helper, but the failure still fails the test.
        ASSERT_NE(button, nullptr) << accessibleName.toStdString();
        ASSERT_TRUE(button->isVisibleTo(view.get())) << accessibleName.toStdString();
        button->click();
        testing::settle();
    }
    // The consent row is dereferenced directly, so every view must contain one, shown or hidden.
    bool consentShows() { return view->findChild<ExplainConsentRow*>()->isVisibleTo(view.get()); }
    std::string storedConsent() {
        return testing::storedSettings(harness)["explainConsent"].get<std::string>();
    }
    // Finishes the lookups that are running, as their network requests would.
    void answerLookups() {
        // Runs the queued work, including the fetcher's scripted reply, then lets the view repaint
        // from the result.
        harness.executor.runUntilIdle();
        testing::settle();
    }

    EngineHarness harness;
    std::shared_ptr<testing::ScriptedExplanationFetcher> fetcher =
        std::make_shared<testing::ScriptedExplanationFetcher>();
    std::unique_ptr<TollwardEngine> engine;
    std::unique_ptr<AppDetailView> view;
    int closes = 0;
};

TEST_F(AppDetailViewTest, ACatalogEntryDescribesTheApp) {
    for (const std::string app : {"Google Chrome", "Arc"}) {
        open(app);
        // The expected texts come from the engine's own entry, so the test follows the pack's
        // content for both apps.
        const AppExplanation entry = *engine->explanation(app);
        EXPECT_TRUE(shows(QString::fromStdString(app)));
        EXPECT_TRUE(shows(QString::fromStdString("Browser \u00B7 " + *entry.vendor)));
        EXPECT_TRUE(shows(QString::fromStdString(entry.whatItIs)));
        EXPECT_TRUE(shows(QString::fromStdString(entry.whyTraffic)));
        EXPECT_TRUE(shows(QString::fromUtf8(AppExplanation::label(entry.limitAdvice))));
        // With no note the placeholder "-" must not appear; with one, the note must.
        EXPECT_EQ(shows(QString::fromStdString(entry.limitNote.value_or("-"))),
                  entry.limitNote.has_value());
        const char* provenance =
            entry.confidence == AppExplanation::Confidence::reviewed
                ? "From the built-in knowledge pack."
                : "From the built-in knowledge pack \u00B7 AI-written, not yet human-reviewed.";
        EXPECT_TRUE(shows(provenance)) << app;
        EXPECT_FALSE(shows(notInPack));
        // A described app offers no lookup button.
        EXPECT_FALSE(showsButton("Look up " + QString::fromStdString(app) + " online"));
    }
}

TEST_F(AppDetailViewTest, NamesAndAnswersAreShownAsPlainText) {
    open("<b>x</b>");
    ExplanationCache cache;
    // The answer is cached under the markup name and pushed into the engine after the view opened,
    // so the view must pick it up live.
    cache.store(cloudAnswer(), "<b>x</b>", harness.clock.now());
    EngineTestAccess::setCloudExplanations(*engine, cache);
    testing::settle();

    EXPECT_TRUE(shows("<b>x</b>"));
    EXPECT_TRUE(shows("<b>Acme</b> agent that <i>syncs</i> & backs up."));
    // No vendor: the category alone.
    EXPECT_TRUE(shows("Cloud sync"));
    EXPECT_TRUE(shows("Looked up online \u00B7 AI-written, not human-reviewed."));
    // Every label is plain text, which is what keeps the markup in names and answers literal.
    for (const QLabel* label : view->findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
    // The picker is named with the raw app name, and shows Global while the app has no policy of
    // its own.
    EXPECT_EQ(named<QComboBox>(*view, "Policy for <b>x</b>")->currentText(), "Global");
}

TEST_F(AppDetailViewTest, WithoutTheLookupOnlyTheNoticeShows) {
    // No lookup service, and the store edition even with one.
    use(EngineBuilder());
    show("mystery-agent");
    EXPECT_TRUE(shows(notInPack));
    EXPECT_FALSE(showsButton("Look up mystery-agent online"));

    use(EngineBuilder()
            .explain(ExplainContext{fetcher})
            .capabilities(Capabilities(AppEdition::appStore, false, false)));
    show("mystery-agent");
    EXPECT_TRUE(shows(notInPack));
    EXPECT_FALSE(showsButton("Look up mystery-agent online"));
    EXPECT_FALSE(consentShows());
}

TEST_F(AppDetailViewTest, DecliningAsksAgainAndAllowingLooksUpThisApp) {
    open("mystery-agent");
    EXPECT_TRUE(shows(notInPack));
    EXPECT_FALSE(consentShows());

    press("Look up mystery-agent online");
    EXPECT_TRUE(consentShows());
    EXPECT_FALSE(showsButton("Look up mystery-agent online"));
    press("Decline online app lookups");
    EXPECT_EQ(storedConsent(), "denied");
    EXPECT_FALSE(consentShows());
    EXPECT_TRUE(showsButton("Look up mystery-agent online"));
    answerLookups();
    // Declining queued no fetch: after running the executor the fetcher was asked for nothing.
    EXPECT_TRUE(fetcher->labels().empty());

    // Declined before: asked again, and declining again stores it again.
    testing::forgetSavedSettings(harness);
    // With the stored file forgotten, the second "denied" must come from a fresh write.
    press("Look up mystery-agent online");
    EXPECT_TRUE(consentShows());
    press("Decline online app lookups");
    EXPECT_EQ(storedConsent(), "denied");

    // The answer is scripted before allowing, so the lookup that starts at once has something to
    // return.
    fetcher->script(cloudAnswer());
    press("Look up mystery-agent online");
    press("Allow online app lookups");
    EXPECT_EQ(storedConsent(), "granted");
    EXPECT_FALSE(consentShows());
    // Until answerLookups runs, the request is pending and only the progress line shows.
    EXPECT_TRUE(shows(lookingUp));
    EXPECT_FALSE(showsButton("Look up mystery-agent online"));

    answerLookups();
    // The fetcher saw exactly one request, for this app.
    EXPECT_EQ(fetcher->labels(), std::vector<std::string>{"mystery-agent"});
    EXPECT_FALSE(shows(notInPack));
    EXPECT_FALSE(shows(lookingUp));
    EXPECT_TRUE(shows("<b>Acme</b> agent that <i>syncs</i> & backs up."));
    EXPECT_TRUE(shows("Looked up online \u00B7 AI-written, not human-reviewed."));
    const auto cached = harness.readJson("explanations.json");
    ASSERT_TRUE(cached.has_value());
    // The answer is persisted in explanations.json, keyed by app name under entries.
    EXPECT_TRUE((*cached)["entries"].contains("mystery-agent"));
}

TEST_F(AppDetailViewTest, AFailedLookupShowsItsTextUntilTheRetryStarts) {
    TollwardSettings settings;
    settings.explainConsent = UpdateCheckConsent::granted;
    // Consent is already granted in the starting settings, so pressing the button needs no
    // question.
    open("mystery-agent", EngineBuilder().settings(settings));
    // The error is scripted before the press, so this lookup fails.
    fetcher->script(ExplainError::unavailable());
    press("Look up mystery-agent online");
    // Granted: no question, the lookup runs at once.
    EXPECT_FALSE(consentShows());
    EXPECT_TRUE(shows(lookingUp));

    answerLookups();
    const QString busy = "Lookup service is busy \u2014 try again later.";
    ASSERT_TRUE(shows(busy));
    for (const QLabel* label : view->findChildren<QLabel*>()) {
        if (label->accessibleName() == busy) {
            // The busy line is drawn in orange as adjusted by Labels::textColour for the label's
            // palette.
            EXPECT_EQ(label->palette().color(QPalette::WindowText),
                      Labels::textColour(Style::colour(Style::Colour::orange), label->palette()));
        }
    }
    EXPECT_TRUE(showsButton("Look up mystery-agent online"));

    fetcher->script(cloudAnswer());
    press("Look up mystery-agent online");
    // Pressing retry clears the error text at once, before the new answer arrives.
    EXPECT_FALSE(shows(busy));
    EXPECT_TRUE(shows(lookingUp));
    answerLookups();
    EXPECT_TRUE(shows("Uploads changed files."));
}

TEST_F(AppDetailViewTest, LastHourFigureAndActionLines) {
    using testing::MB;
    const struct {
        std::uint64_t bytes;
        const char* shown;
    } table[] = {{1024 * MB, "1.00 GB"}, {MB, "1.0 MB"}, {0, "0.0 MB"}};
    for (const auto& row : table) {
        use(EngineBuilder());
        if (row.bytes > 0) {
            // One usage bucket a minute ago falls inside the last hour; the zero row records
            // nothing, so its figure comes from no usage at all.
            EngineTestAccess::recordUsage(*engine, harness.clock.now().adding(-60),
                                          {{"Dropbox", row.bytes, {41}}});
        }
        show("Dropbox");
        EXPECT_EQ(named<QLabel>(*view, "Used in the last hour")->text(), QString(row.shown));
    }
    // These checks see the view from the last row, with no usage and no actions.
    EXPECT_TRUE(shows("No tollward actions in the last 6 h."));
    EXPECT_FALSE(shows("\U0001F40C slow but steady"));

    // Slow but steady: the snail beside the figure, and the list ends with its line.
    use(EngineBuilder().chronic({"Dropbox"}));
    show("Dropbox");
    EXPECT_TRUE(shows("\U0001F40C slow but steady"));
    const QStringList texts = testing::visibleTexts(*view);
    // The slow-but-steady line is the last visible text, ending the action list.
    EXPECT_EQ(texts.back(),
              "Slow but steady: keeps a high total over the long window without ever spiking.");
    EXPECT_FALSE(shows("No tollward actions in the last 6 h."));
}

TEST_F(AppDetailViewTest, PauseButtonsEndAMuteAndAnAllowance) {
    open("Dropbox");
    EXPECT_FALSE(showsButton("Stop muting Dropbox"));
    EXPECT_FALSE(showsButton("Watch Dropbox again"));

    engine->muteAsks("Dropbox", harness.clock.now());
    // Setting both holds through the engine, not the view, checks that the view follows them.
    engine->allowUntilTransferEnds("Dropbox", harness.clock.now());
    testing::settle();
    ASSERT_TRUE(showsButton("Stop muting Dropbox"));
    ASSERT_TRUE(showsButton("Watch Dropbox again"));
    QAbstractButton* askAgain = button("Stop muting Dropbox");
    QAbstractButton* stopAllowing = button("Watch Dropbox again");
    EXPECT_EQ(askAgain->text(), "Ask me again");
    EXPECT_EQ(stopAllowing->text(), "Stop allowing");
    // The mute button sits to the left of the allowance button.
    EXPECT_LT(askAgain->mapTo(view.get(), QPoint()).x(),
              stopAllowing->mapTo(view.get(), QPoint()).x());
    EXPECT_TRUE(testing::storedSettings(harness)["mutedAsksUntil"].contains("Dropbox"));

    press("Stop muting Dropbox");
    EXPECT_FALSE(testing::storedSettings(harness)["mutedAsksUntil"].contains("Dropbox"));
    EXPECT_FALSE(showsButton("Stop muting Dropbox"));
    EXPECT_TRUE(showsButton("Watch Dropbox again"));
    press("Watch Dropbox again");
    // The allowance is checked through the engine's summary, since it is not read from stored
    // settings here.
    EXPECT_FALSE(engine->actionSummary("Dropbox", harness.clock.now()).allowedUntilTransferEnds);
    EXPECT_FALSE(showsButton("Watch Dropbox again"));
}

TEST_F(AppDetailViewTest, ThePolicyPickerWritesAndFollowsTheSettings) {
    open("Dropbox");
    QComboBox* policy = named<QComboBox>(*view, "Policy for Dropbox");
    ASSERT_NE(policy, nullptr);
    EXPECT_EQ(policy->width(), 110);
    EXPECT_EQ(policy->currentText(), "Global");
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // signal is raised by hand.
    const auto choose = [policy](const QString& text) {
        const int index = policy->findText(text);
        policy->setCurrentIndex(index);
        Q_EMIT policy->activated(index);
        testing::settle();
    };
    choose("Block");
    EXPECT_EQ(testing::storedSettings(harness)["appPolicies"],
              Json::Value({{"Dropbox", "always"}}));
    choose("Global");
    // Global removes the app's entry entirely, leaving an empty object.
    EXPECT_EQ(testing::storedSettings(harness)["appPolicies"], Json::Value::object());
    choose("Block");
    EXPECT_EQ(testing::storedSettings(harness)["appPolicies"]["Dropbox"], "always");

    // A change made elsewhere shows, without a write of its own.
    engine->editSettings(
        [](TollwardSettings& settings) { settings.setPolicy(AppPolicy::never, "Dropbox"); });
    // Forgetting the write from editSettings means the missing file below shows the view did not
    // write while following the change.
    testing::forgetSavedSettings(harness);
    testing::settle();
    EXPECT_EQ(policy->currentText(), "Never");
    EXPECT_FALSE(harness.hasFile("settings.json"));
}

TEST_F(AppDetailViewTest, CloseCallsTheCloseAction) {
    open("Dropbox");
    press("Close");
    // One press calls the close action exactly once.
    EXPECT_EQ(closes, 1);
}

}  // namespace
}  // namespace tollward
