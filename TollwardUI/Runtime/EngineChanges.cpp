/*
 * Subscribes to the engine once, at construction, and re-emits each notification's changed fields
 * as the `changed` signal.
 */
#include "TollwardUI/Runtime/EngineChanges.hpp"

namespace tollward {

EngineChanges::EngineChanges(TollwardEngine& engine, const EngineFields& fields, QObject* parent)
    : QObject(parent),
      subscription_(engine.observe(
          fields, [this](const EngineFields& changedFields) { Q_EMIT changed(changedFields); })) {}

}  // namespace tollward
