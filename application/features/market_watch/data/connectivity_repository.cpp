/*
 * Decides whether the machine is online and reports changes. The platform's network kinds are the
 * first filter: no connection answers false at once, and anything else is tested by looking up two
 * configured hosts in turn. Changed kinds enter a queue that one coroutine drains, emitting an
 * answer for each, while a direct question skips the queue. Coroutines can outlive the repository,
 * so they hold a shared alive flag and test it before touching members after a wait.
 */
#include "features/market_watch/data/connectivity_repository.h"

#include "core/network/network_wire.h"
#include "core/socket/qt_live_session_sources.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <QCoroSignal>

namespace brakenvale {

namespace {

Q_LOGGING_CATEGORY(lcConnectivity, "connectivity")

// Carries one look-up's answer to the coroutine waiting for it.
class HostLookupWaiter final : public QObject {
    Q_OBJECT
public:
    bool answer = false;
    bool done = false;
    // The first answer wins, so a reply and the timeout may both call this. The answer is stored
    // before the signal, because the coroutine it wakes reads it.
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

// An unlisted medium becomes `other`, which still counts as a possible connection and leads to the
// look-ups.
NetworkConnectionKind kindOfMedium(wire::TransportMedium medium) {
    switch (medium) {
    case wire::TransportMedium::wifi:
        return NetworkConnectionKind::wifi;
    case wire::TransportMedium::ethernet:
        return NetworkConnectionKind::ethernet;
    case wire::TransportMedium::cellular:
        return NetworkConnectionKind::mobile;
    default:
        return NetworkConnectionKind::other;
    }
}

} // namespace

// Races the look-up against a timer; both report to one waiter owned by this coroutine. The host
// is taken by value so that it stays valid across the wait.
QCoro::Task<bool> lookUpHostWithin(QString host, std::chrono::milliseconds timeout) {
    if (host.trimmed().isEmpty())
        co_return false;
    const wire::Functions* functions = wire::networkFunctions();
    if (!functions) {
        qCWarning(lcConnectivity).noquote() << "No host look-up:" << wire::networkModuleFailure();
        co_return false;
    }
    const wire::LinkFunctions& link = functions->link;
    auto waiter = std::make_unique<HostLookupWaiter>();
    QPointer<HostLookupWaiter> target(waiter.get());
    const int id = link.lookUpHost(host.trimmed(), waiter.get(), [target](const wire::HostLookup& lookup) {
        if (!target)
            return;
        target->finish(lookup.found && !lookup.addresses.isEmpty() && !lookup.addresses.first().isEmpty());
    });
    // The waiter is the timer's context object, so once an answer ends the coroutine and destroys
    // it, the timer no longer fires.
    QTimer::singleShot(timeout, waiter.get(), [target, id, abort = link.abortHostLookup] {
        abort(id);
        if (target)
            target->finish(false);
    });
    // The look-up may answer before this line. Waiting then would miss the signal, and the timeout
    // could not help, since finish ignores a second call.
    if (!waiter->done) {
        auto finished = qCoro(waiter.get(), &HostLookupWaiter::finished);
        co_await finished;
    }
    co_return waiter->answer;
}

QtNetworkKindsSource::QtNetworkKindsSource(QObject* parent) : NetworkKindsSource(parent) {
    followNetworkState(this, [this](bool atStart) {
        const QList<NetworkConnectionKind> kinds = currentKinds();
        // A plain `other` at the start is the assumed state and is not announced; anything
        // different is.
        if (!atStart || kinds != QList<NetworkConnectionKind>{NetworkConnectionKind::other})
            Q_EMIT kindsChanged(kinds);
    });
}

QList<NetworkConnectionKind> QtNetworkKindsSource::currentKinds() const {
    const wire::NetworkState state = currentNetworkState();
    if (!state.available)
        return {NetworkConnectionKind::other}; // no facility: the internet check decides
    if (state.reachability == wire::Reachability::disconnected)
        return {NetworkConnectionKind::none};
    return {kindOfMedium(state.medium)};
}

ConnectivityRepositoryImpl::ConnectivityRepositoryImpl(NetworkKindsSource& kinds, Options options, QObject* parent)
    : ConnectivityRepository(parent), m_kinds(kinds), m_options(std::move(options)) {
    QObject::connect(&m_kinds, &NetworkKindsSource::kindsChanged, this,
                     [this](const QList<NetworkConnectionKind>& reported) {
                         // Compares with the last report, not the last answer: wifi, wifi queues
                         // one check, but wifi, none, wifi queues three.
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

// Suspended coroutines hold copies of this flag, which outlive the object and tell them to stop.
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
    // Copied because the repository may be gone after a wait. With the default 3000 ms for each
    // host, two silent hosts take about 6 seconds.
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
    // Set before the first wait, so a change arriving during a check is only appended, and the
    // running loop picks it up.
    m_draining = true;
    while (!m_queued.isEmpty()) {
        const QList<NetworkConnectionKind> kinds = m_queued.takeFirst();
        auto answering = answerFor(kinds);
        const bool connected = co_await answering;
        // Tested before the signal and before the queue is read again, as both belong to the
        // repository.
        if (!*alive)
            co_return;
        Q_EMIT connectivityChanged(connected);
    }
    m_draining = false;
}

} // namespace brakenvale

#include "connectivity_repository.moc"
