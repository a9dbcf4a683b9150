#pragma once

#include <QObject>

#include "TollwardCore/Engine/EngineField.hpp"
#include "TollwardCore/Engine/TollwardEngine.hpp"

namespace tollward {

// The engine's change notification as a Qt signal: `changed` is emitted on the main thread,
// right after the engine operation that changed some of the observed fields, with those
// fields. Views connect it to their QueuedRebuild rather than rebuilding in the slot, since
// the engine operation may have started in a widget the rebuild would delete.
//
// The adapter may outlive the engine: it then simply hears nothing more.
class EngineChanges final : public QObject {
    Q_OBJECT

public:
    EngineChanges(TollwardEngine& engine, const EngineFields& fields, QObject* parent = nullptr);

Q_SIGNALS:
    void changed(const tollward::EngineFields& fields);

private:
    TollwardEngine::Subscription subscription_;
};

}  // namespace tollward

Q_DECLARE_METATYPE(tollward::EngineFields)
