#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "TollwardCore/Enforcement/SuspendedApp.hpp"
#include "TollwardUI/Kit/KeyedRows.hpp"

namespace tollward {

// The panel's paused apps: "Paused" with "Resume all", then one row per paused app with its
// "Resume". Refilled in place: an entry's row stays while the entry does.
class PausedList final : public QWidget {
    Q_OBJECT

public:
    // `onResume` gets the entry's id.
    PausedList(std::function<void(const std::string& id)> onResume,
               std::function<void()> onResumeAll, QWidget* parent = nullptr);
    PausedList(const PausedList&) = delete;
    PausedList& operator=(const PausedList&) = delete;

    void refill(const std::vector<SuspendedApp>& entries);

private:
    [[nodiscard]] QWidget* row(const SuspendedApp& entry);

    std::function<void(const std::string& id)> onResume_;
    QWidget* rowBox_;
    KeyedRows<QWidget> rows_;
};

}  // namespace tollward
