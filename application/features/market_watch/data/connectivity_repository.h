#pragma once

#include "features/market_watch/domain/connectivity_repository.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

namespace brakenvale {

// Over Qt's network information (reachability and transport medium); no backend gives "other"
// while reachable is unknown, so the internet check decides. Made before the backend is loaded
// (whenNetworkInformationLoaded), it gives "other" until then and reports the platform's kinds
// once they differ.
class QtNetworkKindsSource final : public NetworkKindsSource {
    Q_OBJECT
public:
    explicit QtNetworkKindsSource(QObject* parent = nullptr);
    QList<NetworkConnectionKind> currentKinds() const override;
};

class ConnectivityRepositoryImpl final : public ConnectivityRepository {
    Q_OBJECT
public:
    struct Options {
        // The two host names looked up, in order (configuration; tests use loopback names).
        QString firstHost{};
        QString secondHost{};
        std::chrono::milliseconds lookupTimeout{3000};
    };

    ConnectivityRepositoryImpl(NetworkKindsSource& kinds, Options options, QObject* parent = nullptr);
    ~ConnectivityRepositoryImpl() override;

    QCoro::Task<bool> isConnected() override;
    QCoro::Task<bool> hasInternetAccess() override;

    // True without any kind or with only "none".
    static bool kindsMeanNoConnection(const QList<NetworkConnectionKind>& kinds);

private:
    QCoro::Task<bool> answerFor(QList<NetworkConnectionKind> kinds);
    QCoro::Task<> drainChanges();

    NetworkKindsSource& m_kinds;
    Options m_options;
    std::optional<QList<NetworkConnectionKind>> m_lastReported;
    QList<QList<NetworkConnectionKind>> m_queued;
    bool m_draining = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Looks a host name up; true when it gave at least one address whose first one has raw bytes.
// False on failure or after `timeout`; never raises.
QCoro::Task<bool> lookUpHostWithin(QString host, std::chrono::milliseconds timeout);

} // namespace brakenvale
