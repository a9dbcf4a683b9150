#pragma once

#include <QWidget>
#include <functional>

namespace tollward {

// The one-time question whether unknown apps may be looked up online, on a soft rounded
// background: "Allow lookups" answers true, "No thanks" false.
class ExplainConsentRow final : public QWidget {
    Q_OBJECT

public:
    explicit ExplainConsentRow(std::function<void(bool granted)> onAnswer,
                               QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(bool granted)> onAnswer_;
};

}  // namespace tollward
