/*
 * Folds the screens' signals into one queued changed() per burst. The constructor watches each
 * screen present now and each one added later. Every add, remove, primary, geometry or free-area
 * signal goes through noteChange, which queues a single emission and holds pending_ set until that
 * emission runs.
 */
#include "TollwardUI/Kit/ScreenChanges.hpp"

#include <QGuiApplication>
#include <QScreen>

namespace tollward {

ScreenChanges::ScreenChanges(QObject* parent) : QObject(parent) {
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
    auto* application = qGuiApp;
    // A screen added later gets its own geometry watches before the change is noted, so its later
    // resizes are told too.
    connect(application, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        noteChange();
    });
    connect(application, &QGuiApplication::screenRemoved, this, &ScreenChanges::noteChange);
    connect(application, &QGuiApplication::primaryScreenChanged, this, &ScreenChanges::noteChange);
}

std::vector<QRect> ScreenChanges::freeAreas() {
    std::vector<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.push_back(screen->availableGeometry());
    }
    return areas;
}

void ScreenChanges::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, &ScreenChanges::noteChange);
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenChanges::noteChange);
}

void ScreenChanges::noteChange() {
    // An emission is already queued; this signal joins it rather than adding another.
    if (pending_) {
        return;
    }
    pending_ = true;
    // The screens' signals come one by one; the others of the same change are in by then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            pending_ = false;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

}  // namespace tollward
