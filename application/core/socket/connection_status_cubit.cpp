/*
 * Seeds its state from the manager, then re-emits each published aggregate until closed.
 */
#include "core/socket/connection_status_cubit.h"

#include "core/socket/socket_manager.h"

namespace brakenvale {

ConnectionStatusCubit::ConnectionStatusCubit(SocketManager& manager, QObject* parent)
    : Cubit(manager.aggregateStatus(), parent) {
    // The handle is kept because a lambda connection cannot be disconnected by naming its slot.
    m_subscription = QObject::connect(&manager, &SocketManager::aggregateStatusChanged, this,
                                      [this](const AggregateConnectionStatus& status) { emitState(status); });
    QObject::connect(this, &StateHolder::closed, this, [this] { QObject::disconnect(m_subscription); });
}

} // namespace brakenvale
