#include "core/di/engine.h"

namespace brakenvale {

Engine::Engine(QString name, QObject* parent) : QObject(parent), m_name(std::move(name)) {}

// The registry goes first so that services built from it are released while the engine
// object itself is still whole.
Engine::~Engine() { m_registry.reset(); }

} // namespace brakenvale
