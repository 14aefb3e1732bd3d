#pragma once

#include "core/errors/result.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace brakenvale {

class DatabaseHelper;
class HiveStorage;

// One clear operation of a per-session cache. A failure (or a thrown error) is logged and
// does not stop the others.
using SessionClearHook = std::function<QCoro::Task<Result<Unit>>()>;

// What the cleaner reaches. Absent stores (not registered in this engine) are skipped.
struct SessionCacheCleanerDependencies {
    std::shared_ptr<HiveStorage> storage{};
    std::shared_ptr<DatabaseHelper> database{};
    bool isChartWindowEngine = false;
    // Forgets this engine's chart-window session stamp.
    std::function<void()> forgetChartSessionStamp;
    // The dedicated cache boxes (symbol catalogue, candle cache, user hierarchy cache).
    QList<SessionClearHook> dedicatedBoxClears{};
    // The in-memory stores cleared with every session; these do not fail.
    QList<std::function<void()>> memoryStoreClears;
    // Ends the registry's session scope: every session service built in it goes (once the
    // requests begun in it are back) and the next one is built afresh. Runs last in every
    // clearing, so nothing a clear step reads is gone before it ran.
    std::function<void()> endSessionScope;
};

// Removes everything that belongs to one signed-in session when a session starts, ends or is
// discarded, keeping the device and preference keys of the keep set and each user's own
// watchlist keys. Also runs the clear hooks of the per-session caches that the registry set-up
// registers (in their order), then ends the registry's session scope, which takes every session
// service with it. One per engine; no operation fails to its caller.
class SessionCacheCleaner : public QObject {
    Q_OBJECT
public:
    static constexpr auto kPatchAcknowledgedReleaseKey = "brakenvale_patch_acknowledged_release";
    static constexpr auto kPatchAcknowledgedPatchKey = "brakenvale_patch_acknowledged_patch";
    static constexpr auto kPatchAwaitingRestartKey = "brakenvale_patch_awaiting_restart";

    explicit SessionCacheCleaner(SessionCacheCleanerDependencies dependencies, QObject* parent = nullptr);

    // The seventeen keys every clearing keeps.
    static const QSet<QString>& keepSet();
    // The ten keys a sign-in keeps (it has just written them).
    static const QSet<QString>& authenticationKeys();
    // The offline create-user record and the allowed exchanges kept for its draft outlive every
    // clearing: the restore after a sign-in decides by the record's owner whether they stay.
    static constexpr auto kCreateUserDraftOfflineKey = "brakenvale_create_user_draft_offline_v1";
    static constexpr auto kCreateUserAllowedExchangesPrefix = "create_user_allowed_exchanges_";
    static bool keepsCreateUserDraftKey(const QString& key);

    QCoro::Task<> clearAll(QSet<QString> preserveKeys = {});
    QCoro::Task<> discardPersistedAuthOnLaunch();
    QCoro::Task<> clearChartEngineSession();

    // The registration point of the per-session caches' clear hooks.
    void resetRegisteredClears() { m_registeredClears.clear(); }
    void addRegisteredClear(SessionClearHook hook) { m_registeredClears.append(std::move(hook)); }
    qsizetype registeredClearCount() const { return m_registeredClears.size(); }

private:
    QCoro::Task<Result<Unit>> clearHiveSessionKeys(QSet<QString> preserveKeys);
    QCoro::Task<Result<Unit>> clearDedicatedHiveBoxes();
    QCoro::Task<Result<Unit>> clearSqliteApiStores();
    void clearGlobalMemoryStores();

    SessionCacheCleanerDependencies m_deps;
    QList<SessionClearHook> m_registeredClears;
};

} // namespace brakenvale
