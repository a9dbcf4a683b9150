#pragma once

#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TollwardUI/Kit/RowFocus.hpp"

namespace tollward {

// The rows of a list, one per key (what the row shows: an app's name, an event's id), at the
// head of a layout of their own. An update keeps the row of every key that stays and refills
// it, makes rows for new keys and deletes the rows of keys gone, so the widget under the
// pointer or the keyboard focus survives an update that still shows it. The focus in a row that
// goes moves on to the row that takes its place (RowFocus::carry), and Tab takes the rows'
// controls in the list's order; a held row stays while the focus is in it (hold). Never update
// from a signal of one of the rows: queue it.
template <typename Row>
class KeyedRows {
public:
    explicit KeyedRows(QVBoxLayout& layout) : layout_(layout) {}
    KeyedRows(const KeyedRows&) = delete;
    KeyedRows& operator=(const KeyedRows&) = delete;
    ~KeyedRows() { delete watch_; }

    // Takes the focus from the last row to go: the list's own "Add" button.
    void setFocusWhenEmpty(QWidget* widget) { focusWhenEmpty_ = widget; }

    // Keeps the row of `key` where it is through updates that leave the key out, for as long as
    // the keyboard focus is in it, so that a control whose own value takes its row off the list
    // still acts on that row at the next key, not on the row that would take its place. Once
    // the focus has left the row, or the row is hidden, `letGo` is called from inside that
    // change to queue the update that drops it. An update that lists the key ends the hold.
    void hold(const std::string& key, std::function<void()> letGo) {
        release();
        if (Row* row = find(key)) {
            held_ = key;
            watch_ = RowFocus::whenLeft(*row, [this, letGo = std::move(letGo)] {
                held_.reset();
                letGo();
            });
        }
    }
    // Ends the hold of `key`, if it is held: the row goes as any other does.
    void release(const std::string& key) {
        if (held_ == key) {
            release();
        }
    }

    // One row per item, in the items' order. `key(item)` names the row, `make(item)` builds a
    // new one, `refill(row, item)` brings a kept one up to date.
    template <typename Items, typename Key, typename Make, typename Refill>
    void update(const Items& items, Key key, Make make, Refill refill) {
        const std::optional<RowFocus::Place> focus = RowFocus::find(widgets());
        const std::string focusedKey = focus ? rows_[focus->row].key : std::string();
        const std::vector<std::string> before = keys();
        std::vector<Entry> next;
        for (const auto& item : items) {
            std::string name = key(item);
            Row* row = take(name);
            if (row != nullptr) {
                refill(*row, item);
            } else {
                row = make(item);
            }
            next.push_back({std::move(name), row});
        }
        if (held_) {
            keepHeld(next, before, focus && focusedKey == *held_);
        }
        for (const Entry& gone : rows_) {
            layout_.removeWidget(gone.row);
            delete gone.row;
        }
        rows_ = std::move(next);
        for (int index = 0; index < static_cast<int>(rows_.size()); ++index) {
            Row* row = rows_[static_cast<std::size_t>(index)].row;
            if (layout_.indexOf(row) != index) {
                layout_.removeWidget(row);
                layout_.insertWidget(index, row);
            }
            // A layout would show a new row only on a later turn; the list is measured now.
            row->setVisible(true);
        }
        const QWidget& list = *layout_.parentWidget();
        RowFocus::order(widgets(), list);
        if (focus && find(focusedKey) == nullptr) {
            RowFocus::carry(*focus, widgets(), focusWhenEmpty_, list);
        }
    }

    // In the list's order.
    [[nodiscard]] std::vector<Row*> rows() const {
        std::vector<Row*> result;
        for (const Entry& entry : rows_) {
            result.push_back(entry.row);
        }
        return result;
    }
    [[nodiscard]] Row* find(const std::string& key) const {
        for (const Entry& entry : rows_) {
            if (entry.key == key) {
                return entry.row;
            }
        }
        return nullptr;
    }

private:
    struct Entry {
        std::string key;
        Row* row;
    };

    [[nodiscard]] std::vector<std::string> keys() const {
        std::vector<std::string> result;
        for (const Entry& entry : rows_) {
            result.push_back(entry.key);
        }
        return result;
    }
    [[nodiscard]] std::vector<QWidget*> widgets() const {
        const std::vector<Row*> shown = rows();
        return std::vector<QWidget*>(shown.begin(), shown.end());
    }

    // The row kept for `key`, no longer counted among the current ones; null if there is none.
    Row* take(const std::string& key) {
        for (auto it = rows_.begin(); it != rows_.end(); ++it) {
            if (it->key == key) {
                Row* row = it->row;
                rows_.erase(it);
                return row;
            }
        }
        return nullptr;
    }

    void release() {
        held_.reset();
        delete watch_;
    }

    // Puts the held row, gone from the items, back into `next` after the nearest row that was
    // before it and stays, while it has the focus; else the hold ends.
    void keepHeld(std::vector<Entry>& next, const std::vector<std::string>& before, bool focused) {
        const std::string key = *held_;
        const auto listed = [&next](const std::string& wanted) {
            return std::find_if(next.begin(), next.end(),
                                [&wanted](const Entry& entry) { return entry.key == wanted; });
        };
        if (!focused || listed(key) != next.end()) {
            release();
            return;
        }
        auto at = next.begin();
        for (auto earlier =
                 std::make_reverse_iterator(std::find(before.begin(), before.end(), key));
             earlier != before.rend(); ++earlier) {
            if (const auto kept = listed(*earlier); kept != next.end()) {
                at = std::next(kept);
                break;
            }
        }
        next.insert(at, {key, take(key)});
    }

    QVBoxLayout& layout_;
    std::vector<Entry> rows_;
    QWidget* focusWhenEmpty_ = nullptr;
    std::optional<std::string> held_;
    QPointer<QObject> watch_;
};

}  // namespace tollward
