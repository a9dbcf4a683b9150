#pragma once

#include <QPointer>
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
// adds its row and leaves the others alone. Scrolled to the top, the list shows new events as
// they come; scrolled down, the rows in view stay where they are while events arrive above
// them, until the list is scrolled again.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The row at the top of the view and how far above the view's top it starts.
    struct Anchor {
        QPointer<QWidget> row;
        int offset = 0;
    };

    void rebuild();
    [[nodiscard]] static QWidget* row(const TollwardEvent& event);
    [[nodiscard]] std::optional<Anchor> topRow() const;
    // Scrolls so that the anchor row is where it was; done whenever the layout moved it.
    void keepAnchor();

    TollwardEngine& engine_;
    QStackedLayout* pages_;
    QLabel* empty_;
    QScrollArea* scroll_;
    KeyedRows<QWidget> rows_;
    std::optional<Anchor> anchor_;
    bool keepingAnchor_ = false;  // the scroll is the tab's own
};

}  // namespace tollward
