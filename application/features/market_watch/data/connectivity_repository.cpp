#include "features/market_watch/data/connectivity_repository.h"

#include "core/socket/qt_live_session_sources.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInformation>
#include <QPointer>
#include <QTimer>

#include <QCoroSignal>

namespace brakenvale {

namespace {

// Carries one look-up's answer to the coroutine waiting for it.
class HostLookupWaiter final : public QObject {
    Q_OBJECT
public:
    bool answer = false;
    bool done = false;
    void finish(bool value) {
        if (done)
            return;
        done = true;
        answer = value;
        Q_EMIT finished();
    }
Q_SIGNALS:
    void finished();
};

NetworkConnectionKind kindOfMedium(QNetworkInformation::TransportMedium medium) {
    switch (medium) {
    case QNetworkInformation::TransportMedium::WiFi:
        return NetworkConnectionKind::wifi;
    case QNetworkInformation::TransportMedium::Ethernet:
        return NetworkConnectionKind::ethernet;
    case QNetworkInformation::TransportMedium::Cellular:
        return NetworkConnectionKind::mobile;
    default:
        return NetworkConnectionKind::other;
    }
}

} // namespace

QCoro::Task<bool> lookUpHostWithin(QString host, std::chrono::milliseconds timeout) {
    if (host.trimmed().isEmpty())
        co_return false;
    auto waiter = std::make_unique<HostLookupWaiter>();
    QPointer<HostLookupWaiter> target(waiter.get());
    const int id = QHostInfo::lookupHost(host.trimmed(), waiter.get(), [target](const QHostInfo& info) {
        if (!target)
            return;
        const QList<QHostAddress> addresses = info.addresses();
        target->finish(info.error() == QHostInfo::NoError && !addresses.isEmpty() && !addresses.first().isNull());
    });
    QTimer::singleShot(timeout, waiter.get(), [target, id] {
        QHostInfo::abortHostLookup(id);
        if (target)
            target->finish(false);
    });
    if (!waiter->done) {
        auto finished = qCoro(waiter.get(), &HostLookupWaiter::finished);
        co_await finished;
    }
    co_return waiter->answer;
}

QtNetworkKindsSource::QtNetworkKindsSource(QObject* parent) : NetworkKindsSource(parent) {
    whenNetworkInformationLoaded(this, [this] {
        QNetworkInformation* info = QNetworkInformation::instance();
        if (!info)
            return;
        auto report = [this] { Q_EMIT kindsChanged(currentKinds()); };
        QObject::connect(info, &QNetworkInformation::reachabilityChanged, this, report);
        QObject::connect(info, &QNetworkInformation::transportMediumChanged, this, report);
        const QList<NetworkConnectionKind> kinds = currentKinds();
        if (kinds != QList<NetworkConnectionKind>{NetworkConnectionKind::other})
            Q_EMIT kindsChanged(kinds);
    });
}

QList<NetworkConnectionKind> QtNetworkKindsSource::currentKinds() const {
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return {NetworkConnectionKind::other}; // no facility: the internet check decides
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return {NetworkConnectionKind::none};
    return {kindOfMedium(info->transportMedium())};
}

ConnectivityRepositoryImpl::ConnectivityRepositoryImpl(NetworkKindsSource& kinds, Options options, QObject* parent)
    : ConnectivityRepository(parent), m_kinds(kinds), m_options(std::move(options)) {
    QObject::connect(&m_kinds, &NetworkKindsSource::kindsChanged, this,
                     [this](const QList<NetworkConnectionKind>& reported) {
                         if (m_lastReported && *m_lastReported == reported)
                             return;
                         m_lastReported = reported;
                         m_queued.append(reported);
                         if (!m_draining) {
                             auto draining = drainChanges();
                             Q_UNUSED(draining);
                         }
                     });
}

ConnectivityRepositoryImpl::~ConnectivityRepositoryImpl() {
    *m_alive = false;
}

bool ConnectivityRepositoryImpl::kindsMeanNoConnection(const QList<NetworkConnectionKind>& kinds) {
    for (NetworkConnectionKind kind : kinds) {
        if (kind != NetworkConnectionKind::none)
            return false;
    }
    return true;
}

QCoro::Task<bool> ConnectivityRepositoryImpl::hasInternetAccess() {
    std::shared_ptr<bool> alive = m_alive;
    const Options options = m_options;
    auto first = lookUpHostWithin(options.firstHost, options.lookupTimeout);
    const bool firstAnswered = co_await first;
    if (firstAnswered)
        co_return true;
    if (!*alive)
        co_return false;
    auto second = lookUpHostWithin(options.secondHost, options.lookupTimeout);
    const bool secondAnswered = co_await second;
    co_return secondAnswered;
}

QCoro::Task<bool> ConnectivityRepositoryImpl::answerFor(QList<NetworkConnectionKind> kinds) {
    if (kindsMeanNoConnection(kinds))
        co_return false;
    auto checking = hasInternetAccess();
    const bool reached = co_await checking;
    co_return reached;
}

QCoro::Task<bool> ConnectivityRepositoryImpl::isConnected() {
    auto answering = answerFor(m_kinds.currentKinds());
    const bool connected = co_await answering;
    co_return connected;
}

QCoro::Task<> ConnectivityRepositoryImpl::drainChanges() {
    // One check at a time, so the answers come in the order of the changes.
    std::shared_ptr<bool> alive = m_alive;
    m_draining = true;
    while (!m_queued.isEmpty()) {
        const QList<NetworkConnectionKind> kinds = m_queued.takeFirst();
        auto answering = answerFor(kinds);
        const bool connected = co_await answering;
        if (!*alive)
            co_return;
        Q_EMIT connectivityChanged(connected);
    }
    m_draining = false;
}

} // namespace brakenvale

#include "connectivity_repository.moc"
