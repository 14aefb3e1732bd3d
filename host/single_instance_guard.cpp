#include "host/single_instance_guard.h"

#include "core/network/network_wire.h"
#include "core/utils/lock_file_takeover.h"
#include "host/host_logging.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <QCoroSignal>
#include <QCoroTimer>

#include <algorithm>
#include <optional>

namespace brakenvale::host {
namespace {

constexpr QByteArrayView kRaiseRequest("raise\n");
constexpr QByteArrayView kRaiseConfirmed("raised\n");
// Nothing else is ever sent: a peer that sends more than a short line goes.
constexpr qint64 kLineLimit = 64;

void logInstanceWarning(const QString& text) { qCWarning(lcHost).noquote() << text; }

} // namespace

SingleInstanceGuard::SingleInstanceGuard(QString dataFolder, QObject* parent)
    : QObject(parent), m_folder(QDir::cleanPath(QDir(dataFolder).absolutePath())) {}

SingleInstanceGuard::~SingleInstanceGuard() {
    m_server.reset();
    if (m_lock)
        m_lock->unlock();
}

QString SingleInstanceGuard::serverNameFor(const QString& dataFolder) {
    const QString folder = QDir::cleanPath(QDir(dataFolder).absolutePath());
    const QString tag = QString::fromLatin1(
        QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24));
    const QString name = QStringLiteral("brakenvale-") + tag;
#ifdef Q_OS_UNIX
    // The user's private runtime folder: no other user can take or see the socket's name.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(name + QStringLiteral(".sock"));
#endif
    return name;
}

SingleInstanceGuard::Claim SingleInstanceGuard::claim() {
    if (m_lock && m_lock->isLocked())
        return Claim::primary;
    m_error.clear();
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("The data folder %1 could not be created").arg(m_folder);
        return Claim::unavailable;
    }
    const QString lockPath = QDir(m_folder).filePath(QLatin1String(kLockFileName));
    auto lock = std::make_unique<HeldLockFile>(lockPath);
    // Only a live holder is another copy: a lock that cannot be taken or taken over for any other
    // reason (a read-only folder, a full disk) is told by that reason.
    if (const LockTakeover takeover = tryLockTakingOverAbandoned(*lock); !takeover.taken()) {
        if (takeover.fault == LockFault::heldByLiveOwner)
            return Claim::alreadyRunning;
        m_error = lockFaultMessage(takeover, m_folder);
        return Claim::unavailable;
    }
    m_lock = std::move(lock);
    return Claim::primary;
}

void SingleInstanceGuard::listen() {
    if (m_server || !m_lock || !m_lock->isLocked())
        return;
    const wire::Functions* functions = wire::networkFunctions();
    if (!functions) {
        logInstanceWarning(
            QStringLiteral("Later starts cannot reach this instance: %1").arg(wire::networkModuleFailure()));
        return;
    }
    const QString name = serverNameFor(m_folder);
    // Holding the lock, any socket of that name is a crashed run's leftover.
    functions->link.removeLocalServer(name);
    m_server.reset(
        functions->link.makeLocalServer(kLineLimit, [this](const QByteArray& line) { return answerTo(line); }));
    if (!m_server->listen(name)) {
        logInstanceWarning(QStringLiteral("Later starts cannot reach this instance: %1").arg(m_server->errorString()));
        return;
    }
}

QByteArray SingleInstanceGuard::answerTo(const QByteArray& line) {
    if (line != kRaiseRequest)
        return {};
    Q_EMIT raiseRequested();
    return kRaiseConfirmed.toByteArray();
}

namespace {

constexpr std::chrono::milliseconds kConnectAttemptLimit{250};

// Carries one exchange's outcome to the coroutine waiting for it.
class ExchangeWaiter final : public QObject {
    Q_OBJECT
public:
    std::optional<wire::LocalExchange> outcome{};
    void finish(const wire::LocalExchange& exchange) {
        outcome = exchange;
        Q_EMIT finished();
    }
Q_SIGNALS:
    void finished();
};

} // namespace

QCoro::Task<bool> SingleInstanceGuard::raiseRunningInstance(std::chrono::milliseconds timeout) {
    const wire::Functions* functions = wire::networkFunctions();
    if (!functions) {
        logInstanceWarning(
            QStringLiteral("The running instance cannot be reached: %1").arg(wire::networkModuleFailure()));
        co_return false;
    }
    const auto exchangeWithServer = functions->link.exchangeWithLocalServer;
    const QString name = serverNameFor(m_folder);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const auto remaining = [deadline] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return std::max(left, std::chrono::milliseconds(1));
    };
    for (;;) {
        // A socket nobody listens on yet fails at once but is only told at the attempt's end: each
        // attempt is short, so that an instance that listens meanwhile is reached.
        ExchangeWaiter waiter;
        exchangeWithServer(name, kRaiseRequest.toByteArray(), std::min(remaining(), kConnectAttemptLimit), remaining(),
                           kLineLimit, &waiter,
                           [&waiter](const wire::LocalExchange& exchange) { waiter.finish(exchange); });
        if (!waiter.outcome) {
            auto exchanged = qCoro(&waiter, &ExchangeWaiter::finished);
            co_await exchanged;
        }
        if (waiter.outcome->connected && waiter.outcome->answer == kRaiseConfirmed)
            co_return true;
        // The running instance may be between taking its lock and listening.
        if (std::chrono::steady_clock::now() >= deadline)
            co_return false;
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(50));
        co_await std::move(pause);
    }
}

} // namespace brakenvale::host

#include "single_instance_guard.moc"
