#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>

namespace brakenvale {

// The kinds of network the machine has now.
enum class NetworkConnectionKind { none, wifi, ethernet, mobile, vpn, other };

// The platform's network-connectivity facility: the current kinds and their changes.
class NetworkKindsSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QList<NetworkConnectionKind> currentKinds() const = 0;

Q_SIGNALS:
    void kindsChanged(const QList<brakenvale::NetworkConnectionKind>& kinds);
};

// Whether the machine has a network and reaches the internet, now and at every change.
class ConnectivityRepository : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<bool> isConnected() = 0;
    virtual QCoro::Task<bool> hasInternetAccess() = 0;

Q_SIGNALS:
    // One answer per change of the connection kinds (equal consecutive reports dropped), in
    // the order of the changes.
    void connectivityChanged(bool connected);
};

} // namespace brakenvale
