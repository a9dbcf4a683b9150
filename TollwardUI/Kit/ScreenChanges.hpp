#pragma once

#include <QObject>
#include <QRect>
#include <vector>

class QScreen;

namespace tollward {

// Tells of every change of the screens: one added or removed, another made the primary, one's
// size or free area (the screen less its panels and taskbars) changed. Changes that come
// together, as when a screen is unplugged, are told once, on the next turn of the event loop.
// Main thread only.
class ScreenChanges final : public QObject {
    Q_OBJECT

public:
    explicit ScreenChanges(QObject* parent);

    // The free area of every screen.
    [[nodiscard]] static std::vector<QRect> freeAreas();

Q_SIGNALS:
    void changed();

private:
    void watch(QScreen* screen);
    void noteChange();

    bool pending_ = false;
};

}  // namespace tollward
