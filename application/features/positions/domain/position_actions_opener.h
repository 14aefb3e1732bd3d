#pragma once

#include <QtGlobal>

#include <functional>

class QWidget;

namespace brakenvale {

// Opens "Square Off" or "Roll Over" over `context` for one user's open positions (profile ids
// below 1 open nothing); `done` runs after positions were closed or rolled. The service registry
// holds one per engine.
class PositionActionsOpener {
public:
    virtual ~PositionActionsOpener() = default;
    virtual void open(QWidget* context, bool rollOver, qint64 profileId, std::function<void()> done) = 0;
};

} // namespace brakenvale
