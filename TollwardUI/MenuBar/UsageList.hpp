#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardUI/Kit/KeyedRows.hpp"
#include "TollwardUI/MenuBar/UsageListModel.hpp"
#include "TollwardUI/MenuBar/UsageRow.hpp"

class QLabel;

namespace tollward {

class PressHold;

// The panel's usage list: its title and limit, then a warning, a line saying there is nothing
// to show, or one row per app with a summary of the others. Refilled in place: an app's row
// stays while the app is listed.
//
// While a mouse button is held on the rows, a refill brings only the rows' own content up to
// date: which row is where stays until no button is held, wherever the last one is let go, so a
// release on the rows lands on the row that was pressed. Then `released` asks for the refill
// that gives the rows their new order. Rows that slide under a resting pointer, as they or
// anything holding them move, take the hover shading from those that slid away; once a press
// ends, the row under the pointer alone is shaded, however the buttons were let go.
class UsageList final : public QWidget {
    Q_OBJECT

public:
    using AppCallback = std::function<void(const std::string& app)>;

    UsageList(AppCallback onToggle, AppCallback onDetails, QWidget* parent = nullptr);
    UsageList(const UsageList&) = delete;
    UsageList& operator=(const UsageList&) = delete;

    // `rows` holds the content of each app of `list.rows.shown`, in that order.
    void refill(const UsageListModel::List& list, const std::vector<UsageRow::Content>& rows,
                Date now);

Q_SIGNALS:
    // A held press kept the rows in place through a refill and has ended.
    void released();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    [[nodiscard]] UsageRow* makeRow(const UsageRow::Content& content, Date now);
    void endHold(bool refillDue);
    // Whether a move of `moved` moves the rows in the window: a row, their box or what holds it.
    [[nodiscard]] bool slidesRows(const QObject& moved) const;
    void refreshHoverLater();

    AppCallback onToggle_;
    AppCallback onDetails_;
    QLabel* title_ = nullptr;
    QLabel* limit_ = nullptr;
    QWidget* warning_ = nullptr;
    QLabel* warningText_ = nullptr;
    QLabel* empty_ = nullptr;
    // The rows sit in a box of their own, so that they are the head of its layout.
    QWidget* rowBox_;
    KeyedRows<UsageRow> rows_;
    QLabel* summary_ = nullptr;
    PressHold* press_;
    bool hoverRefreshQueued_ = false;
};

}  // namespace tollward
