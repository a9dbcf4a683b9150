#pragma once

#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"

class QLabel;
class QPushButton;

namespace tollward {

class DropDown;
class EntryField;

// The plan tab's first section: with two or more plan profiles, a chooser of the active one,
// its name and a button that deletes it; always a button that adds a profile. It keeps no
// copy of the profiles; the name field edits the profile it was filled from.
class ProfileSection final : public QWidget {
    Q_OBJECT

public:
    explicit ProfileSection(TollwardEngine& engine, QWidget* parent = nullptr);

private:
    // Fills the widgets from the engine, telling nobody.
    void refresh();
    void rename(const QString& name);

    TollwardEngine& engine_;
    QWidget* chooserRows_;
    DropDown* chooser_;
    EntryField* name_;
    QPushButton* delete_;
    QLabel* footer_;
    // What the chooser lists, and the profile the name field and delete button stand for.
    std::vector<std::pair<std::string, std::string>> listed_;
    std::string boundID_;
};

}  // namespace tollward
