#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

#include "TollwardCore/Foundation/Date.hpp"
#include "TollwardCore/Sampling/LivenessStats.hpp"

class QLabel;

namespace tollward {

class SymbolLabel;

// Shows that the program is at work: this week's peak in the primary rule's window, how often
// a rule triggered and how long the program has watched. Display only; `refill` updates it in
// place. `now` decides which peaks are still this week's.
class LivenessRow final : public QWidget {
    Q_OBJECT

public:
    LivenessRow(const LivenessStats& stats, const std::string& primaryWindowLabel,
                std::uint64_t primaryThreshold, Date now, QWidget* parent = nullptr);

    void refill(const LivenessStats& stats, const std::string& primaryWindowLabel,
                std::uint64_t primaryThreshold, Date now);

private:
    QWidget* peakLine_;
    QLabel* peakApp_;
    QLabel* peakThreshold_;
    SymbolLabel* symbol_;
    QLabel* triggers_;
    QLabel* watchedFor_;
};

}  // namespace tollward
