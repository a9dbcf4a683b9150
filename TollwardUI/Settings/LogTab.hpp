#pragma once

#include <QWidget>
#include <optional>
#include <string_view>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardCore/Engine/TollwardEvent.hpp"
#include "TollwardUI/Kit/KeyedRows.hpp"
#include "TollwardUI/Kit/Style.hpp"

class QLabel;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace tollward {

// The settings window's Log tab: the engine's events, newest first, each with its kind's
// symbol, its message and its time of day; "Nothing yet" while there are none. A new event
// adds its row and leaves the others, and where the list is scrolled to, alone.
class LogTab final : public QWidget {
    Q_OBJECT

public:
    explicit LogTab(TollwardEngine& engine, QWidget* parent = nullptr);

    struct KindLook {
        std::string_view symbol;
        // Absent: the secondary text tone.
        std::optional<Style::Colour> colour;
    };
    [[nodiscard]] static KindLook look(TollwardEvent::Kind kind) noexcept;

private:
    void rebuild();
    [[nodiscard]] static QWidget* row(const TollwardEvent& event);

    TollwardEngine& engine_;
    QStackedLayout* pages_;
    QLabel* empty_;
    QScrollArea* scroll_;
    KeyedRows<QWidget> rows_;
};

}  // namespace tollward
