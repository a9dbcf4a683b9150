#include "TollwardUI/Kit/ScreenKeeper.hpp"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "TollwardUI/Kit/ScreenChanges.hpp"
#include "TollwardUI/Kit/ScreenPlacement.hpp"
#include "TollwardUI/Kit/WindowFrame.hpp"

namespace tollward {

namespace {

void shrink(QWidget& window, QSize size) {
    if (window.minimumSize() == window.maximumSize()) {
        window.setFixedSize(size);
        return;
    }
    window.setMinimumSize(window.minimumSize().boundedTo(size));
    window.resize(size);
}

}  // namespace

ScreenKeeper::ScreenKeeper(QWidget& window) : QObject(&window), window_(window) {
    window.installEventFilter(this);
    connect(new ScreenChanges(this), &ScreenChanges::changed, this, [this] {
        if (window_.isVisible()) {
            keep();
        }
    });
}

void ScreenKeeper::keep() {
    const QRect outline = WindowFrame::outline(window_);
    const QRect kept = ScreenPlacement::kept(outline, ScreenChanges::freeAreas());
    if (kept == outline) {
        return;
    }
    const QSize size = kept.size().shrunkBy(WindowFrame::margins(window_));
    if (size != window_.size()) {
        shrink(window_, size);
    }
    window_.move(kept.topLeft());
}

bool ScreenKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
            case QEvent::Show:
                // Before the window is mapped: shown again, it comes up where it fits.
                keep();
                break;
            case QEvent::Move:
            case QEvent::Resize:
                // The window manager has framed the window, or framed it anew: only now is its
                // outline known. A move of the person's own changes no frame and is left alone.
                if (const QWindow* handle = window_.windowHandle();
                    handle != nullptr && handle->frameMargins() != framed_) {
                    framed_ = handle->frameMargins();
                    if (!framed_.isNull()) {
                        keep();
                    }
                }
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tollward
