#pragma once

#include <QObject>
#include <functional>

#include "TollwardCore/Engine/EngineField.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"

namespace tollward {

// Runs a view's rebuild once on a later turn of the event loop, however many times it was
// requested in this one. A rebuild that deletes widgets must never run inside a slot of one of
// them (a button's click that changed the engine, say); queued, it runs after that slot has
// returned. Requests made while the rebuild runs queue one more. Destroying the object drops
// a pending rebuild. Main thread only.
class QueuedRebuild final : public QObject {
    Q_OBJECT

public:
    explicit QueuedRebuild(std::function<void()> rebuild, QObject* parent = nullptr);

    // A view's usual wiring: its rebuild, owned by the view, requested by every change of the
    // engine fields it shows.
    static QueuedRebuild* onEngineChanges(TollwardEngine& engine, const EngineFields& fields,
                                          QObject* view, std::function<void()> rebuild);

    void request();
    [[nodiscard]] bool isPending() const noexcept { return pending_; }

private:
    void run();

    std::function<void()> rebuild_;
    bool pending_ = false;
};

}  // namespace tollward
