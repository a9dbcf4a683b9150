#pragma once

#include <QVBoxLayout>
#include <algorithm>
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
// controls in the list's order; a held row stays until it is released (hold). Never update
// from a signal of one of the rows: queue it.
template <typename Row>
class KeyedRows {
public:
    explicit KeyedRows(QVBoxLayout& layout) : layout_(layout) {}
    KeyedRows(const KeyedRows&) = delete;
    KeyedRows& operator=(const KeyedRows&) = delete;

    // Takes the focus from the last row to go: the list's own "Add" button.
    void setFocusWhenEmpty(QWidget* widget) { focusWhenEmpty_ = widget; }

    // Keeps the row of `key` where it is through updates that leave the key out, until it is
    // released, so that a control whose own value takes its row off the list moves no other
    // row under the pointer, and its next key still acts on that row. An update that lists
    // the key ends the hold.
    void hold(const std::string& key) {
        if (find(key) != nullptr && !isHeld(key)) {
            held_.push_back(key);
        }
    }
    // Ends the hold of `key`, if it is held: the row goes as any other does.
    void release(const std::string& key) { std::erase(held_, key); }
    // Ends every hold.
    void releaseAll() { held_.clear(); }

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
        keepHeld(next, before);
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

    [[nodiscard]] bool isHeld(const std::string& key) const {
        return std::find(held_.begin(), held_.end(), key) != held_.end();
    }

    // Puts each held row whose key is gone from the items back into `next`, after the nearest
    // row that was before it and stays; a held key the items list again is held no more.
    void keepHeld(std::vector<Entry>& next, const std::vector<std::string>& before) {
        const auto listed = [&next](const std::string& wanted) {
            return std::find_if(next.begin(), next.end(),
                                [&wanted](const Entry& entry) { return entry.key == wanted; });
        };
        std::erase_if(held_, [&](const std::string& key) { return listed(key) != next.end(); });
        for (auto key = before.begin(); key != before.end(); ++key) {
            if (!isHeld(*key)) {
                continue;
            }
            auto at = next.begin();
            for (auto earlier = std::make_reverse_iterator(key); earlier != before.rend();
                 ++earlier) {
                if (const auto kept = listed(*earlier); kept != next.end()) {
                    at = std::next(kept);
                    break;
                }
            }
            next.insert(at, {*key, take(*key)});
        }
    }

    QVBoxLayout& layout_;
    std::vector<Entry> rows_;
    QWidget* focusWhenEmpty_ = nullptr;
    std::vector<std::string> held_;
};

}  // namespace tollward
