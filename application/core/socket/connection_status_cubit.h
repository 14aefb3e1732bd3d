#pragma once

#include "core/socket/connection_status.h"
#include "core/state/cubit.h"

namespace brakenvale {

class SocketManager;

// The aggregate connection status for the screens: starts with the manager's current
// aggregate and takes on every one it publishes. Closing it stops listening first.
class ConnectionStatusCubit : public Cubit<AggregateConnectionStatus> {
    Q_OBJECT
public:
    explicit ConnectionStatusCubit(SocketManager& manager, QObject* parent = nullptr);

private:
    QMetaObject::Connection m_subscription;
};

} // namespace brakenvale
