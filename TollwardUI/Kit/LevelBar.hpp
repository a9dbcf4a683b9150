#pragma once

#include <QColor>
#include <QProgressBar>

namespace tollward {

// A thin determinate bar of a share (0...1) in one colour over a faint track: the usage and
// budget bars of the panel.
class LevelBar final : public QProgressBar {
    Q_OBJECT

public:
    explicit LevelBar(QWidget* parent = nullptr);

    void setLevel(double fraction, const QColor& tint);
    [[nodiscard]] double fraction() const noexcept;
    [[nodiscard]] const QColor& tint() const noexcept { return tint_; }

private:
    QColor tint_;
};

}  // namespace tollward
