/*
 * Tests the profile part of the settings by working its controls as a user would. It then reads
 * back what the controls show and what reached the settings file kept by the harness. The fixture
 * builds an engine from an EngineHarness, puts a ProfileSection over it and shows it, and every
 * action is followed by testing::settle before anything is checked. With one profile only the add
 * button shows. With more, a chooser, a rename field, a delete button and a footer appear, and the
 * tests walk from one view to the other and back.
 */
#include "TollwardUI/Settings/ProfileSection.hpp"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "TollwardUI/Settings/ProfileEdits.hpp"
#include "tests/TollwardUI/SettingsWindowFixture.hpp"
#include "tests/support/qt/PointerClick.hpp"

namespace tollward {
namespace {

using testing::EngineHarness;
using testing::named;

// Shown only while there are two or more profiles: it is hidden with the single starting profile,
// shown after an add, and hidden again once deletes leave one.
const QString footer =
    "Each profile keeps its own monthly ledger. Switching remembers which profile you use on "
    "which connection.";

class ProfileSectionTest : public ::testing::Test {
protected:
    // The initializers run in the order the fields are declared (harness, engine, section), so the
    // section is built over an engine that already exists.
    ProfileSectionTest() : engine(harness.makeEngine()), section(*engine) {
        section.show();
        testing::settle();
    }
    void press(const QString& name) {
        named<QPushButton>(section, name)->click();
        testing::settle();
    }
    // True only when all three controls of the several-profiles view and the footer are on show,
    // with visibility judged relative to the section.
    bool showsChooser() {
        return named<QComboBox>(section, "Active plan profile")->isVisibleTo(&section) &&
               named<QLineEdit>(section, "Rename this profile")->isVisibleTo(&section) &&
               named<QPushButton>(section, "Delete the active profile")->isVisibleTo(&section) &&
               testing::showsText(section, footer);
    }
    // Names come back in the order of the stored profiles array, so the tests check what was saved
    // and not only the engine's state.
    std::vector<std::string> storedNames() {
        std::vector<std::string> names;
        const Json::Value settings = testing::storedSettings(harness);
        for (const auto& profile : settings["profiles"]) {
            names.push_back(profile["name"].get<std::string>());
        }
        return names;
    }
    std::string storedActiveID() {
        return testing::storedSettings(harness)["activeProfileID"].get<std::string>();
    }

    // Built in this order and destroyed in reverse, so the section goes before the engine it was
    // built over.
    EngineHarness harness;
    std::unique_ptr<TollwardEngine> engine;
    ProfileSection section;
};

TEST_F(ProfileSectionTest, OneProfileShowsOnlyTheAddButton) {
    EXPECT_TRUE(named<QPushButton>(section, "Add a plan profile")->isVisibleTo(&section));
    EXPECT_FALSE(named<QComboBox>(section, "Active plan profile")->isVisibleTo(&section));
    EXPECT_FALSE(named<QLineEdit>(section, "Rename this profile")->isVisibleTo(&section));
    EXPECT_FALSE(named<QPushButton>(section, "Delete the active profile")->isVisibleTo(&section));
    EXPECT_FALSE(testing::showsText(section, footer));
}

TEST_F(ProfileSectionTest, AddRenameSelectDelete) {
    // Each add appends a profile called New profile, duplicates allowed, and makes it active, so
    // after two adds the third is active and chosen.
    press("Add a plan profile");
    press("Add a plan profile");
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"My plan", "New profile", "New profile"}));
    const auto& profiles = engine->settings().profiles;
    EXPECT_EQ(storedActiveID(), profiles[2].id);
    ASSERT_TRUE(showsChooser());
    auto* chooser = named<QComboBox>(section, "Active plan profile");
    EXPECT_EQ(chooser->count(), 3);
    EXPECT_EQ(chooser->currentIndex(), 2);

    // Select all, then type: the keys replace the name, and each change is stored with no Return
    // pressed.
    QLineEdit* name = named<QLineEdit>(section, "Rename this profile");
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Travel");
    testing::settle();
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"My plan", "New profile", "Travel"}));
    EXPECT_EQ(chooser->itemText(2), "Travel");

    // setCurrentIndex does not emit activated, so the test emits it itself as a user's pick would.
    chooser->setCurrentIndex(0);
    Q_EMIT chooser->activated(0);
    testing::settle();
    EXPECT_EQ(storedActiveID(), profiles[0].id);
    EXPECT_EQ(name->text(), "My plan");

    // Deleting the active of three makes the first remaining one active.
    press("Delete the active profile");
    // From My plan, New profile and Travel with My plan active, My plan goes and New profile, now
    // first, becomes active.
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"New profile", "Travel"}));
    EXPECT_EQ(storedActiveID(), engine->settings().profiles[0].id);
    EXPECT_EQ(chooser->currentIndex(), 0);
    EXPECT_TRUE(showsChooser());

    press("Delete the active profile");
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"Travel"}));
    EXPECT_FALSE(named<QComboBox>(section, "Active plan profile")->isVisibleTo(&section));
    EXPECT_FALSE(testing::showsText(section, footer));
}

// A double click on Delete deletes the active profile alone, not the one that becomes active.
TEST_F(ProfileSectionTest, ADoubleClickDeletesOneProfile) {
    // Three profiles with the third active. The first click deletes it and makes My plan active,
    // and the second click must not delete My plan as well.
    press("Add a plan profile");
    press("Add a plan profile");
    section.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&section));
    testing::doubleClick(
        section,
        testing::centreIn(section, *named<QPushButton>(section, "Delete the active profile")));
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"My plan", "New profile"}));
}

TEST_F(ProfileSectionTest, AClearedNameIsStoredEmpty) {
    press("Add a plan profile");
    QLineEdit* name = named<QLineEdit>(section, "Rename this profile");
    name->setFocus();
    name->selectAll();
    // Backspace over the selected name empties it, and the empty string is stored as the name.
    QTest::keyClick(name, Qt::Key_Backspace);
    testing::settle();
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"My plan", ""}));
}

TEST_F(ProfileSectionTest, TypingRenamesTheProfileTheFieldShowed) {
    press("Add a plan profile");
    const std::string added = engine->settings().activeProfileID;
    QLineEdit* name = named<QLineEdit>(section, "Rename this profile");
    name->setFocus();
    name->selectAll();
    // These two keys go to the added profile while it is still active.
    QTest::keyClicks(name, "Ro");
    // A tick switches back to the first profile between two keys.
    engine->selectProfile(engine->settings().profiles[0].id);
    // These keys still rename the profile the field showed when typing began, giving Roam, while
    // the field now shows My plan.
    QTest::keyClicks(name, "am");
    testing::settle();
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"My plan", "Roam"}));
    EXPECT_NE(storedActiveID(), added);
    EXPECT_EQ(name->text(), "My plan");
}

// A name written into the settings by hand, or pasted, may hold line breaks.
TEST_F(ProfileSectionTest, TheChooserShowsANameWithLineBreaksOnOneLine) {
    press("Add a plan profile");
    // Three kinds of break: a line feed, a carriage return with a line feed, and the Unicode line
    // separator.
    const std::string typed = "Work\nPhone\r\nSIM\u2028two";
    ProfileEdits::editProfile(*engine, engine->settings().activeProfileID,
                              [&typed](PlanProfile& profile) { profile.name = typed; });
    testing::settle();
    auto* chooser = named<QComboBox>(section, "Active plan profile");
    // Each break, the two-character one included, becomes one space in the chooser, while the
    // stored name keeps them as typed.
    EXPECT_EQ(chooser->itemText(1), "Work Phone SIM two");
    EXPECT_EQ(chooser->currentText(), "Work Phone SIM two");
    EXPECT_EQ(storedNames(), (std::vector<std::string>{"My plan", typed}));
    testing::savePicture(section, "profile-chooser-line-breaks");
}

}  // namespace
}  // namespace tollward
