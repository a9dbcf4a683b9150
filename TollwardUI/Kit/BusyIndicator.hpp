#pragma once

#include <QWidget>

class QTimer;

namespace tollward {

// A small indeterminate spinner: eight spokes, the brightest one going round while it shows.
class BusyIndicator final : public QWidget {
    Q_OBJECT

public:
    explicit BusyIndicator(int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* timer_;
    int step_ = 0;
};

}  // namespace tollward
