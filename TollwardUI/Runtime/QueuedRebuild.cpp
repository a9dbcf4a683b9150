/*
 * Turns many requests into one queued call. request sets the pending flag and queues run only when
 * no run is pending, and run clears the flag before calling the rebuild. onEngineChanges parents
 * both the rebuild object and its change watcher to the view.
 */
#include "TollwardUI/Runtime/QueuedRebuild.hpp"

#include <utility>

#include "TollwardUI/Runtime/EngineChanges.hpp"

namespace tollward {

QueuedRebuild::QueuedRebuild(std::function<void()> rebuild, QObject* parent)
    : QObject(parent), rebuild_(std::move(rebuild)) {}

QueuedRebuild* QueuedRebuild::onEngineChanges(TollwardEngine& engine, const EngineFields& fields,
                                              QObject* view, std::function<void()> rebuild) {
    auto* queued = new QueuedRebuild(std::move(rebuild), view);
    auto* changes = new EngineChanges(engine, fields, view);
    connect(changes, &EngineChanges::changed, queued, &QueuedRebuild::request);
    return queued;
}

void QueuedRebuild::request() {
    if (pending_) {
        return;
    }
    pending_ = true;
    // Bound to this object, so the call is dropped when the view goes first.
    QMetaObject::invokeMethod(this, &QueuedRebuild::run, Qt::QueuedConnection);
}

void QueuedRebuild::run() {
    // Cleared before the rebuild, so a request made from inside the rebuild queues one more
    // instead of being absorbed by the flag.
    pending_ = false;
    rebuild_();
}

}  // namespace tollward
