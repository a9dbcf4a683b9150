#include "TollwardUI/QueuedRebuild.hpp"

#include <utility>

namespace tollward {

QueuedRebuild::QueuedRebuild(std::function<void()> rebuild, QObject* parent)
    : QObject(parent), rebuild_(std::move(rebuild)) {}

void QueuedRebuild::request() {
    if (pending_) {
        return;
    }
    pending_ = true;
    // Bound to this object, so the call is dropped when the view goes first.
    QMetaObject::invokeMethod(this, &QueuedRebuild::run, Qt::QueuedConnection);
}

void QueuedRebuild::run() {
    pending_ = false;
    rebuild_();
}

}  // namespace tollward
