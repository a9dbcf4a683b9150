#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "TollwardCore/Engine/TollwardEngine.hpp"
#include "TollwardUI/Kit/KeyedRows.hpp"

class QScrollArea;
class QStackedLayout;

namespace tollward {

class AppPicker;
class AppPolicyRow;
class QueuedRebuild;

// The settings window's Apps tab: every app with a policy of its own (always block on hotspot
// or never limit), in one alphabetical list whose rows change or remove the policy and open
// the app's detail sheet; an app a row sets to "Global" keeps its row, showing that, until the
// tab or the window is left. "Add app…" opens the picker of apps seen using data, and "Add
// common dev tools" blocks a fixed set of developer tools in one step.
class AppPolicyEditor final : public QWidget {
    Q_OBJECT

public:
    explicit AppPolicyEditor(TollwardEngine& engine, QWidget* parent = nullptr);

    [[nodiscard]] AppPicker* picker() const noexcept { return picker_; }
    [[nodiscard]] std::vector<AppPolicyRow*> rows() const { return rows_.rows(); }

protected:
    // The picker belongs to the tab: it goes when the tab or its window does, and so do the
    // rows kept for apps set to "Global" here.
    void hideEvent(QHideEvent* event) override;

private:
    [[nodiscard]] QWidget* emptyState();
    [[nodiscard]] QWidget* controls();
    [[nodiscard]] AppPolicyRow* makeRow(const std::string& app);
    void refresh();

    TollwardEngine& engine_;
    QStackedLayout* pages_ = nullptr;
    QWidget* empty_ = nullptr;
    QScrollArea* list_;
    // Keyed by the app's name.
    KeyedRows<AppPolicyRow> rows_;
    AppPicker* picker_ = nullptr;
    QueuedRebuild* rebuild_ = nullptr;
};

}  // namespace tollward
