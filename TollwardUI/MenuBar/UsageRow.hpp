#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "TollwardCore/Catalog/AppExplanation.hpp"
#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Sampling/AppUsage.hpp"

class QAbstractButton;
class QLabel;

namespace tollward {

class LevelBar;
class SymbolLabel;

// One app of the panel's usage list: a line with the app's name, its markers (slow but steady,
// snoozed) and its bytes, and a bar of how close it is to the limit. Clicking the line hands
// over to `onToggle`; while expanded the row also says what the app is and what the program
// did about it, with a "Details…" link. The row keeps no state: the panel refills it.
class UsageRow final : public QWidget {
    Q_OBJECT

public:
    struct Content {
        AppUsage item{};
        std::uint64_t threshold = 0;  // the primary rule's, 0 without one
        bool isChronic = false;
        std::optional<Date> snoozedUntil{};
        bool isExpanded = false;
        std::optional<AppExplanation> explanation{};
        std::optional<std::string> actionLine{};
    };
    using Callback = std::function<void()>;

    // `now` counts the snooze down. Without `onDetails` the link is not shown.
    UsageRow(const Content& content, Callback onToggle, Callback onDetails, Date now,
             QWidget* parent = nullptr);

    // Shows the content of the same app, keeping the widgets (and so a press or the focus).
    void refill(const Content& content, Date now);

    [[nodiscard]] const std::string& app() const noexcept { return app_; }
    // The main line, which takes the keyboard focus.
    [[nodiscard]] QAbstractButton* toggleButton() const noexcept { return toggle_; }

private:
    [[nodiscard]] QAbstractButton* mainLine();
    [[nodiscard]] QWidget* expandedDetail();

    std::string app_;
    Callback onToggle_;
    Callback onDetails_;
    QAbstractButton* toggle_ = nullptr;
    SymbolLabel* chevron_ = nullptr;
    QLabel* chronic_ = nullptr;
    QLabel* snoozed_ = nullptr;
    QLabel* bytes_ = nullptr;
    LevelBar* bar_ = nullptr;
    QWidget* detail_ = nullptr;
    QLabel* whatItIs_ = nullptr;
    QLabel* action_ = nullptr;
};

}  // namespace tollward
