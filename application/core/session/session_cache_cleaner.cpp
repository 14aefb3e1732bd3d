#include "core/session/session_cache_cleaner.h"

#include "core/storage/database_helper.h"
#include "core/storage/hive_storage.h"
#include "core/storage/storage_logging.h"

#include <QPointer>

#include <exception>
#include <vector>

namespace brakenvale {
namespace {

// Runs one operation, logging instead of passing on a failure or a thrown error.
QCoro::Task<> guarded(QString label, QCoro::Task<Result<Unit>> operation) {
    try {
        const Result<Unit> outcome = co_await std::move(operation);
        if (!outcome)
            qCWarning(lcSession).noquote()
                << "SessionCacheCleaner: " + label + " failed: " + outcome.failure().message();
    } catch (const std::exception& error) {
        qCWarning(lcSession).noquote() << "SessionCacheCleaner: " + label +
                                              " failed: " + QString::fromUtf8(error.what());
    }
}

// Starts a hook; a hook that throws before its first wait is caught here.
QCoro::Task<Result<Unit>> start(const SessionClearHook& hook) {
    try {
        return hook();
    } catch (const std::exception& error) {
        const QString message = QString::fromUtf8(error.what());
        return [](QString m) -> QCoro::Task<Result<Unit>> { co_return UnknownFailure(m); }(message);
    }
}

} // namespace

SessionCacheCleaner::SessionCacheCleaner(SessionCacheCleanerDependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)) {}

const QSet<QString>& SessionCacheCleaner::keepSet() {
    static const QSet<QString> keys = {
        QStringLiteral("brakenvale_theme"),
        QStringLiteral("brakenvale_language"),
        QStringLiteral("brakenvale_notifications_enabled"),
        QStringLiteral("brakenvale_first_launch"),
        QStringLiteral("brakenvale_api_environment"),
        QStringLiteral("brakenvale_device_token"),
        QStringLiteral("brakenvale_device_id"),
        QStringLiteral("brakenvale_trade_custom_quantity_presets"),
        QStringLiteral("brakenvale_trade_quantity_presets"),
        QStringLiteral("brakenvale_notification_settings"),
        QStringLiteral("brakenvale_trading_sound_default_on_v1"),
        QStringLiteral("brakenvale_battery_opt_prompt_dismissed"),
        QStringLiteral("brakenvale_low_power_mode_prompt_dismissed"),
        QStringLiteral("brakenvale_create_user_guide_enabled"),
        QLatin1String(kPatchAcknowledgedReleaseKey),
        QLatin1String(kPatchAcknowledgedPatchKey),
        QLatin1String(kPatchAwaitingRestartKey),
    };
    return keys;
}

const QSet<QString>& SessionCacheCleaner::authenticationKeys() {
    static const QSet<QString> keys = {
        QStringLiteral("brakenvale_auth_token"),       QStringLiteral("brakenvale_refresh_token"),
        QStringLiteral("brakenvale_token_expires_at"), QStringLiteral("brakenvale_refresh_token_expires_at"),
        QStringLiteral("brakenvale_is_logged_in"),     QStringLiteral("brakenvale_user_id"),
        QStringLiteral("brakenvale_profile_id"),       QStringLiteral("brakenvale_user_name"),
        QStringLiteral("brakenvale_user_role"),        QStringLiteral("brakenvale_role_name"),
    };
    return keys;
}

bool SessionCacheCleaner::keepsCreateUserDraftKey(const QString& key) {
    return key == QLatin1String(kCreateUserDraftOfflineKey) ||
           key.startsWith(QLatin1String(kCreateUserAllowedExchangesPrefix));
}

QCoro::Task<Result<Unit>> SessionCacheCleaner::clearHiveSessionKeys(QSet<QString> preserveKeys) {
    if (!m_deps.storage)
        co_return Unit{};
    std::shared_ptr<HiveStorage> storage = m_deps.storage;
    QSet<QString> keep = keepSet() | preserveKeys;
    for (const QString& key : storage->keys()) {
        if (keepsCreateUserDraftKey(key))
            keep.insert(key);
    }
    co_return co_await storage->deleteAllExcept(std::move(keep));
}

QCoro::Task<Result<Unit>> SessionCacheCleaner::clearDedicatedHiveBoxes() {
    std::vector<QCoro::Task<Result<Unit>>> running;
    for (const SessionClearHook& clear : m_deps.dedicatedBoxClears)
        running.push_back(start(clear));
    std::optional<Failure> first;
    for (auto& task : running) {
        const Result<Unit> outcome = co_await std::move(task);
        if (!outcome && !first)
            first = outcome.failure();
    }
    if (first)
        co_return *first;
    co_return Unit{};
}

QCoro::Task<Result<Unit>> SessionCacheCleaner::clearSqliteApiStores() {
    if (!m_deps.database)
        co_return Unit{};
    std::shared_ptr<DatabaseHelper> database = m_deps.database;
    const auto cleared = co_await database->clearCache();
    if (!cleared)
        co_return cleared.failure();
    co_await database->clearMwKv();
    co_return Unit{};
}

void SessionCacheCleaner::clearGlobalMemoryStores() {
    for (const auto& clear : m_deps.memoryStoreClears)
        clear();
}

QCoro::Task<> SessionCacheCleaner::clearAll(QSet<QString> preserveKeys) {
    if (m_deps.isChartWindowEngine)
        co_return;
    QPointer<SessionCacheCleaner> self(this);
    if (m_deps.forgetChartSessionStamp)
        m_deps.forgetChartSessionStamp();
    auto keys = guarded(QStringLiteral("hive session keys"), clearHiveSessionKeys(preserveKeys));
    auto boxes = guarded(QStringLiteral("dedicated hive boxes"), clearDedicatedHiveBoxes());
    auto sqlite = guarded(QStringLiteral("sqlite api cache"), clearSqliteApiStores());
    co_await std::move(keys);
    co_await std::move(boxes);
    co_await std::move(sqlite);
    if (!self)
        co_return;
    clearGlobalMemoryStores();
    // Hooks added while these run wait for the next clearing.
    const QList<SessionClearHook> hooks = m_registeredClears;
    std::vector<QCoro::Task<>> running;
    for (const SessionClearHook& hook : hooks)
        running.push_back(guarded(QStringLiteral("registered cache"), start(hook)));
    for (auto& task : running)
        co_await std::move(task);
    if (!self)
        co_return;
    if (m_deps.endSessionScope)
        m_deps.endSessionScope();
    qCInfo(lcSession) << "SessionCacheCleaner: session and API caches cleared";
}

QCoro::Task<> SessionCacheCleaner::discardPersistedAuthOnLaunch() {
    if (m_deps.isChartWindowEngine)
        co_return;
    if (m_deps.forgetChartSessionStamp)
        m_deps.forgetChartSessionStamp();
    co_await guarded(QStringLiteral("desktop launch auth keys"), clearHiveSessionKeys({}));
}

QCoro::Task<> SessionCacheCleaner::clearChartEngineSession() {
    QPointer<SessionCacheCleaner> self(this);
    co_await guarded(QStringLiteral("chart engine session keys"), clearHiveSessionKeys({}));
    if (!self)
        co_return;
    clearGlobalMemoryStores();
    if (m_deps.endSessionScope)
        m_deps.endSessionScope();
}

} // namespace brakenvale
