#include "features/chart_windows/presentation/chart_window_launcher.h"

#include "core/network/api_environment.h"
#include "core/network/api_environment_state.h"
#include "core/platform/multi_window.h"
#include "core/session/chart_session_stamp.h"
#include "core/storage/hive_storage.h"
#include "core/utils/with_timeout.h"
#include "features/chart_windows/domain/chart_window_session_keys.h"
#include "features/chart_windows/domain/chart_windows_logging.h"

#include <QCborValue>
#include <QCoroSignal>
#include <QPointer>

namespace brakenvale {
namespace {

namespace Keys = chart_window_keys;

constexpr QLatin1StringView kFocus{"window_focus"};
constexpr QLatin1StringView kClose{"window_close"};
constexpr QLatin1StringView kSessionEnd{"window_session_end"};

std::optional<QString> nonBlank(std::optional<QString> text) {
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

QCoro::Task<Result<QList<WindowListing>>> listFrom(std::shared_ptr<MultiWindow> windows) {
    Result<QList<WindowListing>> listed = co_await windows->windows();
    co_return listed;
}

QCoro::Task<MethodResult> invokeIn(std::shared_ptr<MultiWindow> windows, qint64 id, QString method) {
    MethodResult result = co_await windows->invoke(id, method);
    co_return result;
}

QCoro::Task<Result<qint64>> createIn(std::shared_ptr<MultiWindow> windows, QString encoded) {
    Result<qint64> created = co_await windows->createWindow(encoded);
    co_return created;
}

// A call into another engine within its limit; the failure text, none on success.
QCoro::Task<std::optional<QString>> callWithin(std::shared_ptr<MultiWindow> windows, qint64 id, QString method,
                                               std::chrono::milliseconds limit) {
    auto answered = co_await withTimeout(invokeIn(windows, id, method), limit);
    if (!answered.finished() || !answered.value)
        co_return QStringLiteral("no answer within %1 ms").arg(limit.count());
    if (answered.value->isSuccess())
        co_return std::nullopt;
    co_return methodFailureText(*answered.value);
}

bool engineHasNoHandler(const QString& failure) {
    return failure.contains(QLatin1String(MultiWindow::kUnregistered)) ||
           failure.contains(QLatin1String("not accessible"));
}

} // namespace

// The end of one open, which a later open of the same symbol waits for.
class ChartWindowLauncher::Completion : public QObject {
    Q_OBJECT
public:
    bool done = false;
    void finish() {
        if (done)
            return;
        done = true;
        Q_EMIT finished();
    }
Q_SIGNALS:
    void finished();
};

ChartWindowLauncher::ChartWindowLauncher(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {}

ChartWindowLauncher::~ChartWindowLauncher() {
    for (const auto& completion : std::as_const(m_locks))
        completion->finish();
}

QString ChartWindowLauncher::lockKey(const QString& symbol, const QString& kind) {
    return kind + QLatin1Char(':') + normalizedChartSymbol(symbol);
}

QStringList ChartWindowLauncher::secrets() const {
    QStringList found;
    if (!m_deps.storage)
        return found;
    for (const QLatin1StringView key : {Keys::authToken, Keys::refreshToken}) {
        if (auto value = m_deps.storage->read<QString>(key))
            found.append(*value);
    }
    return found;
}

QCoro::Task<> ChartWindowLauncher::open(std::optional<QString> exchange, QString symbol, std::optional<QString> title,
                                        std::function<void()> onFailure) {
    return openKind(QString::fromLatin1(ChartWindowArgs::kChart), std::move(exchange), std::move(symbol),
                    std::move(title), std::move(onFailure));
}

QCoro::Task<> ChartWindowLauncher::openBinaryTrade(std::optional<QString> exchange, QString symbol,
                                                   std::optional<QString> title, std::function<void()> onFailure) {
    return openKind(QString::fromLatin1(ChartWindowArgs::kBinaryTrade), std::move(exchange), std::move(symbol),
                    std::move(title), std::move(onFailure));
}

QCoro::Task<> ChartWindowLauncher::openKind(QString kind, std::optional<QString> exchange, QString symbol,
                                            std::optional<QString> title, std::function<void()> onFailure) {
    const QString trimmed = symbol.trimmed();
    if (trimmed.isEmpty())
        co_return;
    QPointer<ChartWindowLauncher> self(this);
    const QString key = lockKey(trimmed, kind);
    std::shared_ptr<Completion> previous = m_locks.value(key);
    auto mine = std::make_shared<Completion>();
    m_locks.insert(key, mine);
    const auto release = [self, key, mine] {
        mine->finish();
        if (self && self->m_locks.value(key) == mine)
            self->m_locks.remove(key);
    };

    if (previous) {
        if (!previous->done) {
            auto finished = qCoro(previous.get(), &Completion::finished);
            co_await std::move(finished);
        }
        if (!self) {
            release();
            co_return;
        }
        const bool focused = co_await focusExistingForSymbol(kind, trimmed);
        if (!self || focused) {
            release();
            co_return;
        }
    }
    co_await openExclusive(kind, exchange, trimmed, title, onFailure);
    release();
}

// A window whose open was given up (past its limit, or a session end came meanwhile) never
// stays: it is closed with session end as soon as it exists.
QCoro::Task<Result<qint64>> ChartWindowLauncher::createTracked(QString encoded, quint64 epoch,
                                                               std::shared_ptr<bool> abandoned) {
    QPointer<ChartWindowLauncher> self(this);
    std::shared_ptr<MultiWindow> windows = m_deps.windows;
    Result<qint64> created = co_await createIn(windows, encoded);
    if (created.isOk() && self && (*abandoned || m_sessionEpoch != epoch)) {
        *abandoned = true;
        co_await closeWindow(created.value(), true);
    }
    co_return created;
}

QCoro::Task<std::optional<QString>> ChartWindowLauncher::createWithin(QString encoded, quint64 epoch) {
    auto abandoned = std::make_shared<bool>(false);
    auto created = co_await withTimeout(createTracked(encoded, epoch, abandoned), m_deps.limits.create);
    if (!created.finished() || !created.value) {
        *abandoned = true;
        co_return QStringLiteral("the window was not created within %1 ms").arg(m_deps.limits.create.count());
    }
    if (created.value->isFailure())
        co_return created.value->failure().message();
    co_return std::nullopt;
}

QCoro::Task<> ChartWindowLauncher::openExclusive(QString kind, std::optional<QString> exchange, QString symbol,
                                                 std::optional<QString> title, std::function<void()> onFailure) {
    QPointer<ChartWindowLauncher> self(this);
    std::optional<QString> failure;
    if (!m_deps.windows) {
        failure = QStringLiteral("no window facility");
    } else {
        // The session this open belongs to; a session end from here on gives the open up.
        const quint64 epoch = m_sessionEpoch;
        const bool focused = co_await focusExistingForSymbol(kind, symbol);
        if (!self || focused || m_sessionEpoch != epoch)
            co_return;
        const QString encoded = buildArgs(kind, exchange, symbol, title).encode();
        auto closing = co_await withTimeout(closeAllForSymbol(kind, symbol), m_deps.limits.closeSymbol);
        Q_UNUSED(closing);
        if (!self)
            co_return;
        if (m_sessionEpoch != epoch)
            co_return;
        failure = co_await createWithin(encoded, epoch);
        if (!self)
            co_return;
    }
    if (!failure)
        co_return;
    chartWindowWarn(QStringLiteral("ChartWindowLauncher.open failed: ") + withoutSecrets(*failure, secrets()));
    if (onFailure)
        onFailure();
}

ChartWindowArgs ChartWindowLauncher::buildArgs(const QString& kind, const std::optional<QString>& exchange,
                                               const QString& symbol, const std::optional<QString>& title) {
    ChartWindowArgs args = ChartWindowArgs::forChart(symbol);
    args.kind = kind;
    args.exchange = nonBlank(exchange);
    args.title = nonBlank(title);
    std::optional<QString> stamp = m_deps.stamp ? m_deps.stamp->current() : std::nullopt;
    if (HiveStorage* store = m_deps.storage.get()) {
        args.authToken = nonBlank(store->read<QString>(Keys::authToken));
        args.refreshToken = nonBlank(store->read<QString>(Keys::refreshToken));
        args.tokenExpiresAt = nonBlank(store->read<QString>(Keys::tokenExpiresAt));
        args.refreshTokenExpiresAt = nonBlank(store->read<QString>(Keys::refreshTokenExpiresAt));
        args.isLoggedIn = store->read<bool>(Keys::isLoggedIn);
        args.userData = nonBlank(store->read<QString>(Keys::userData));
        args.serverId = nonBlank(store->read<QString>(Keys::serverId));
        args.userId = nonBlank(store->read<QString>(Keys::userId));
        args.userName = nonBlank(store->read<QString>(Keys::userName));
        args.profileId = nonBlank(store->read<QString>(Keys::profileId));
        if (!stamp)
            stamp = store->read<QString>(Keys::sessionStamp);
        if ((!stamp || stamp->trimmed().isEmpty()) && args.isLoggedIn.value_or(false)) {
            stamp = ChartSessionStamp::create();
            // Not awaited: the window carries the stamp either way.
            auto storing = store->save(Keys::sessionStamp, QCborValue(*stamp));
        }
        if (stamp && !stamp->trimmed().isEmpty() && m_deps.stamp)
            m_deps.stamp->bind(*stamp);
    }
    if (m_deps.environment)
        args.apiEnvironment = apiEnvironmentName(m_deps.environment->current());
    args.sessionStamp = nonBlank(stamp);
    if (args.sessionStamp)
        args.sessionStamp = args.sessionStamp->trimmed();
    return args;
}

bool ChartWindowLauncher::belongsToCurrentSession(const ChartWindowArgs& args) const {
    HiveStorage* store = m_deps.storage.get();
    if (!store)
        return args.matchesLiveSession(std::nullopt, false, std::nullopt, std::nullopt);
    std::optional<QString> stamp = m_deps.stamp ? m_deps.stamp->current() : std::nullopt;
    if (!stamp)
        stamp = store->read<QString>(Keys::sessionStamp);
    return args.matchesLiveSession(store->read<QString>(Keys::authToken),
                                   store->read<bool>(Keys::isLoggedIn).value_or(false), stamp,
                                   store->read<QString>(Keys::userId));
}

QCoro::Task<QList<WindowListing>> ChartWindowLauncher::listWindows(std::chrono::milliseconds limit) {
    QList<WindowListing> none;
    if (!m_deps.windows)
        co_return none;
    auto listed = co_await withTimeout(listFrom(m_deps.windows), limit);
    if (!listed.finished() || !listed.value || listed.value->isFailure())
        co_return none;
    co_return QList<WindowListing>(listed.value->value());
}

QCoro::Task<bool> ChartWindowLauncher::focusExistingForSymbol(QString kind, QString symbol) {
    const QString wanted = normalizedChartSymbol(symbol);
    if (wanted.isEmpty())
        co_return false;
    QPointer<ChartWindowLauncher> self(this);
    const QList<WindowListing> listed = co_await listWindows(m_deps.limits.listing);
    if (!self)
        co_return false;
    QList<qint64> candidates;
    for (const WindowListing& window : listed) {
        const std::optional<ChartWindowArgs> args = ChartWindowArgs::tryParse(window.arguments);
        if (!args || args->kind != kind || normalizedChartSymbol(args->symbol) != wanted)
            continue;
        if (belongsToCurrentSession(*args)) {
            candidates.append(window.id);
        } else {
            co_await closeWindow(window.id, true);
            if (!self)
                co_return false;
        }
    }
    std::shared_ptr<MultiWindow> windows = m_deps.windows;
    bool focused = false;
    for (qint64 id : candidates) {
        if (focused) {
            co_await closeWindow(id, false);
            if (!self)
                co_return focused;
            continue;
        }
        std::optional<QString> failure = co_await callWithin(windows, id, kFocus, m_deps.limits.focus);
        if (!self)
            co_return false;
        if (!failure) {
            Result<Unit> shown = co_await windows->show(id);
            if (!self)
                co_return false;
            if (shown.isFailure())
                failure = shown.failure().message();
        }
        if (failure) {
            chartWindowWarn(QStringLiteral("ChartWindowLauncher.focus existing failed: ") +
                            withoutSecrets(*failure, secrets()));
            co_await closeWindow(id, false);
            if (!self)
                co_return false;
            continue;
        }
        std::optional<QString> again = co_await callWithin(windows, id, kFocus, m_deps.limits.focus);
        Q_UNUSED(again);
        if (!self)
            co_return true;
        focused = true;
    }
    co_return focused;
}

QCoro::Task<> ChartWindowLauncher::closeWindow(qint64 id, bool endSession) {
    std::shared_ptr<MultiWindow> windows = m_deps.windows;
    if (!windows)
        co_return;
    const Limits limits = m_deps.limits;
    const QString method = endSession ? kSessionEnd : kClose;
    QPointer<ChartWindowLauncher> self(this);
    std::optional<QString> failure = co_await callWithin(windows, id, method, limits.close);
    if (failure && !engineHasNoHandler(*failure)) {
        if (self)
            chartWindowWarn(QStringLiteral("ChartWindowLauncher.") + method + QStringLiteral(" invoke failed: ") +
                            withoutSecrets(*failure, secrets()));
        if (endSession) {
            std::optional<QString> closed = co_await callWithin(windows, id, kClose, limits.closeFallback);
            Q_UNUSED(closed);
        }
    }
    Result<Unit> hidden = co_await windows->hide(id);
    Q_UNUSED(hidden);
}

QCoro::Task<> ChartWindowLauncher::closeAllForSymbol(QString kind, QString symbol) {
    const QString wanted = normalizedChartSymbol(symbol);
    if (wanted.isEmpty())
        co_return;
    QPointer<ChartWindowLauncher> self(this);
    const QList<WindowListing> listed = co_await listWindows(m_deps.limits.listing);
    for (const WindowListing& window : listed) {
        if (!self)
            co_return;
        const std::optional<ChartWindowArgs> args = ChartWindowArgs::tryParse(window.arguments);
        if (args && args->kind == kind && normalizedChartSymbol(args->symbol) == wanted)
            co_await closeWindow(window.id, false);
    }
}

QCoro::Task<> ChartWindowLauncher::closeAll(bool endSession, std::optional<std::chrono::milliseconds> listingLimit) {
    // Opens in flight belong to the ending session: what they create is closed at once.
    if (endSession)
        ++m_sessionEpoch;
    QPointer<ChartWindowLauncher> self(this);
    const QList<WindowListing> listed = co_await listWindows(listingLimit.value_or(m_deps.limits.listing));
    for (const WindowListing& window : listed) {
        if (!self)
            co_return;
        if (ChartWindowArgs::tryParse(window.arguments))
            co_await closeWindow(window.id, endSession);
    }
}

QCoro::Task<> ChartWindowLauncher::focusMainApp(std::shared_ptr<MultiWindow> windows,
                                                std::chrono::milliseconds listingLimit) {
    if (!windows)
        co_return;
    auto listed = co_await withTimeout(listFrom(windows), listingLimit);
    if (!listed.finished() || !listed.value || listed.value->isFailure()) {
        chartWindowWarn(QStringLiteral("ChartWindowLauncher.focusMainApp failed: the windows could not be listed"));
        co_return;
    }
    const QList<WindowListing> all = listed.value->value();
    for (const WindowListing& window : all) {
        if (ChartWindowArgs::tryParse(window.arguments))
            continue;
        Result<Unit> shown = co_await windows->show(window.id);
        if (shown.isFailure()) {
            chartWindowWarn(QStringLiteral("ChartWindowLauncher.focusMainApp failed: ") + shown.failure().message());
            co_return;
        }
        std::optional<QString> ignored =
            co_await callWithin(windows, window.id, kFocus, std::chrono::milliseconds(1200));
        Q_UNUSED(ignored);
        co_return;
    }
}

QCoro::Task<> ChartWindowLauncher::closeAllOnSessionEnd() {
    co_await closeAll(true, m_deps.limits.sessionEndListing);
}

} // namespace brakenvale

#include "chart_window_launcher.moc"
