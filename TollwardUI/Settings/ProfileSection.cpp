/*
 * Builds the plan tab's profile section and keeps it in step with the engine. The constructor lays
 * out the chooser, the name field and the add and delete buttons, and connects each control
 * straight to an engine call. It also registers refresh to run on settings changes through
 * QueuedRebuild, and runs it once itself. refresh reads the settings afresh each time. It keeps
 * only the listed id/name pairs, so an unchanged chooser is not rebuilt, and boundID_, which
 * decides how the name field is updated and which profile rename and delete act on.
 */
#include "TollwardUI/Settings/ProfileSection.hpp"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "TollwardUI/Kit/DropDown.hpp"
#include "TollwardUI/Kit/EntryField.hpp"
#include "TollwardUI/Kit/FormWidgets.hpp"
#include "TollwardUI/Kit/Labels.hpp"
#include "TollwardUI/Kit/QtText.hpp"
#include "TollwardUI/Kit/TextFitting.hpp"
#include "TollwardUI/Kit/WindowSizing.hpp"
#include "TollwardUI/Runtime/QueuedRebuild.hpp"
#include "TollwardUI/Settings/ProfileEdits.hpp"

namespace tollward {

ProfileSection::ProfileSection(TollwardEngine& engine, QWidget* parent)
    : QWidget(parent),
      engine_(engine),
      chooserRows_(new QWidget),
      chooser_(new DropDown),
      name_(new EntryField),
      delete_(new QPushButton("Delete this profile")),
      footer_(Labels::wrapping("Each profile keeps its own monthly ledger. Switching remembers "
                               "which profile you use on which connection.",
                               Style::TextStyle::caption)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* rows = new QFormLayout(chooserRows_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    chooser_->setAccessibleName("Active plan profile");
    chooser_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    rows->addRow("Plan profile", chooser_);
    name_->setAccessibleName("Rename this profile");
    WindowSizing::fixWidth(*name_, 180);
    rows->addRow("Profile name", name_);
    layout->addWidget(chooserRows_);

    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton("Add profile…");
    add->setAccessibleName("Add a plan profile");
    buttons->addWidget(add);
    delete_->setAccessibleName("Delete the active profile");
    Labels::setTextColour(*delete_, Style::colour(Style::Colour::red));
    buttons->addWidget(delete_);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    outer->addWidget(FormWidgets::section(content));
    Labels::setTextColour(*footer_, Labels::tone(Style::Hierarchy::secondary, footer_->palette()));
    footer_->setContentsMargins(4, 0, 4, 0);
    outer->addWidget(footer_);

    // Each item's data holds the profile id, so the selection goes by id rather than by row
    // position.
    connect(chooser_, &QComboBox::activated, this, [this](int index) {
        engine_.selectProfile(chooser_->itemData(index).toString().toStdString());
    });
    // textEdited is emitted for user typing only, not for text set in code, so refresh writing the
    // name does not trigger a rename.
    connect(name_, &QLineEdit::textEdited, this, &ProfileSection::rename);
    connect(add, &QPushButton::clicked, this, [this] { engine_.addProfile("New profile"); });
    // Deletes the profile the section was last filled from, boundID_, rather than reading the
    // active profile again.
    connect(delete_, &QPushButton::clicked, this, [this] { engine_.deleteProfile(boundID_); });

    QueuedRebuild::onEngineChanges(engine, {EngineField::settings}, this, [this] { refresh(); });
    refresh();
}

void ProfileSection::refresh() {
    const TollwardSettings& settings = engine_.settings();
    // With a single profile, the chooser rows (which hold the name field), the delete button and
    // the footer are hidden, and only the add button remains.
    const bool several = settings.profiles.size() >= 2;
    chooserRows_->setVisible(several);
    delete_->setVisible(several);
    footer_->setVisible(several);

    std::vector<std::pair<std::string, std::string>> profiles;
    for (const PlanProfile& profile : settings.profiles) {
        profiles.emplace_back(profile.id, profile.name);
    }
    const PlanProfile& active = settings.activeProfile();
    // Holds the chooser's signals back for the rest of refresh, so clearing, adding items and
    // setting the index emit nothing.
    const QSignalBlocker blocker(chooser_);
    // The comparison covers both ids and names, so a rename or a reorder rebuilds the list, while
    // a change only of the active profile keeps it.
    if (profiles != listed_) {
        chooser_->clear();
        for (const auto& [id, name] : profiles) {
            chooser_->addItem(TextFitting::oneLine(qtText(name)), qtText(id));
        }
        listed_ = std::move(profiles);
    }
    // findData returns -1 when no item carries the id, and index -1 leaves the chooser with no
    // selection.
    chooser_->setCurrentIndex(chooser_->findData(qtText(active.id)));
    // boundID_ changes only here. A switch of profile replaces the field's text, and the same
    // profile goes through fill.
    if (active.id != boundID_) {
        boundID_ = active.id;
        name_->replace(qtText(active.name));
    } else {
        name_->fill(qtText(active.name));
    }
}

void ProfileSection::rename(const QString& name) {
    // Does nothing and returns false when boundID_ no longer names a profile, for example when it
    // was deleted before the queued refresh ran. Whatever was typed is stored as the name,
    // including an empty one.
    ProfileEdits::editProfile(engine_, boundID_,
                              [&name](PlanProfile& profile) { profile.name = name.toStdString(); });
}

}  // namespace tollward
