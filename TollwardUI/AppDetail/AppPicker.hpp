#pragma once

#include <QDialog>
#include <string>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardUI/Kit/KeyedRows.hpp"

class QLineEdit;
class QScrollArea;

namespace tollward {

class PressHold;
class QueuedRebuild;

// The sheet of the Apps tab that adds an app: the apps seen using data most recently (at most
// 40, most bytes first), filtered by what the user types, each with buttons that block it or
// never limit it, or open its detail sheet. One choice closes the sheet; "Cancel" and Escape
// close it without a change. The rows are refilled in place as usage changes, so a press or
// the keyboard focus on a row's button outlives the refill; while a press is held, which row is
// where waits for its end.
class AppPicker final : public QDialog {
    Q_OBJECT

public:
    explicit AppPicker(TollwardEngine& engine, QWidget* parent = nullptr);

    // Shows the sheet with an empty filter.
    void present();
    [[nodiscard]] QLineEdit* filter() const noexcept { return filter_; }

private:
    void rebuild();
    [[nodiscard]] QWidget* row(const AppUsage& usage);
    static void refill(QWidget& row, const AppUsage& usage);
    void choose(AppPolicy policy, const std::string& app);
    void showDetails(const std::string& app);

    TollwardEngine& engine_;
    QLineEdit* filter_;
    QScrollArea* list_;
    KeyedRows<QWidget> rows_;
    PressHold* press_;
    QueuedRebuild* rebuild_ = nullptr;
};

}  // namespace tollward
