#include "root/storage_startup.h"

#include "core/di/engine.h"
#include "core/errors/app_exception.h"
#include "core/network/api_environment_state.h"
#include "core/network/api_environment_store.h"
#include "core/security/secure_storage.h"
#include "core/session/session_cache_cleaner.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_storage.h"
#include "core/utils/with_timeout.h"
#include "root/hive_environment_store.h"
#include "root/startup_logging.h"

#include <QCoroSignal>

namespace brakenvale {
namespace {

QString describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

QCoro::Task<Result<Unit>> openHelper(std::shared_ptr<DatabaseHelper> helper) {
    Result<Unit> opened = co_await helper->open();
    co_return opened;
}

// Opens the box store within the limit; the failure text when its opening failed. Past the
// limit the same store is used while it finishes, but only once it has its box: the main
// engine never goes on with a store that has none (its own opening is bounded).
QCoro::Task<std::optional<QString>> openHive(std::shared_ptr<HiveStorage> hive, StorageStartup startup,
                                             bool allowDestructiveHiveRecovery, bool isChartEngine) {
    auto opened = co_await withTimeout(hive->init(allowDestructiveHiveRecovery, isChartEngine), startup.hiveTimeout);
    if (opened.timedOut()) {
        if (!isChartEngine && !hive->hasBox() && hive->initFailure().isEmpty()) {
            auto settling = qCoro(hive.get(), &HiveStorage::settled);
            co_await std::move(settling);
        }
        if (!isChartEngine && !hive->hasBox()) {
            const QString error = hive->initFailure();
            co_return error;
        }
        logStartupWarning(QStringLiteral("Hive init timed out - continuing with the same store while it opens"));
        co_return std::nullopt;
    }
    if (opened.error) {
        const QString error = describe(opened.error);
        co_return error;
    }
    if (opened.value && opened.value->isFailure()) {
        const QString error = opened.value->failure().message();
        co_return error;
    }
    co_return std::nullopt;
}

// Opens the helper's database within the limit; the reason (logged) when it did not.
QCoro::Task<QString> openWithinLimit(std::shared_ptr<DatabaseHelper> helper, StorageStartup startup) {
    auto opener = startup.openDatabase ? startup.openDatabase : std::function(openHelper);
    auto opened = co_await withTimeout(opener(helper), startup.databaseTimeout);
    QString error;
    if (opened.timedOut()) {
        logStartupWarning(QStringLiteral("SQLite init timeout - continuing with fallback instance"));
        error = QStringLiteral("SQLite init timeout");
    } else if (opened.error) {
        error = describe(opened.error);
    } else if (opened.value && opened.value->isFailure()) {
        error = opened.value->failure().message();
    }
    if (!error.isEmpty())
        logStartupWarning(QStringLiteral("SQLite open failed: ") + error);
    co_return error;
}

// The outcome of the start's opening of the main database, in the log.
void logDatabaseOpened(bool opened) {
    if (opened)
        logStartup(QStringLiteral("SQLite database initialized successfully"));
    else
        logStartupWarning(QStringLiteral("SQLite database failed: SQLite init returned no database"));
}

} // namespace

QCoro::Task<std::shared_ptr<DatabaseHelper>> openMainDatabase(StorageStartup startup) {
    std::shared_ptr<DatabaseHelper> helper = startup.database(false);
    const QString error = co_await openWithinLimit(helper, startup);
    if (!error.isEmpty()) {
        std::shared_ptr<DatabaseHelper> none;
        co_return none;
    }
    co_return helper;
}

QCoro::Task<> openHeldDatabase(Engine& engine, StorageStartup startup) {
    ServiceRegistry& registry = engine.registry();
    if (engine.isChartWindowEngine() || !registry.isRegistered<DatabaseHelper>())
        co_return;
    std::shared_ptr<DatabaseHelper> helper = registry.get<DatabaseHelper>();
    if (!helper->isOpeningHeld())
        co_return;
    // The uses that waited meanwhile (the launch's clearing of the reply cache) open it with this.
    helper->releaseOpening();
    const QString error = co_await openWithinLimit(helper, startup);
    logDatabaseOpened(error.isEmpty());
    if (error.isEmpty()) {
        // Preloads the market-watch table; not awaited.
        auto preload = helper->ensureMwKvLoaded();
    }
}

// The start's probe of the credential store, whose failure is only logged.
QCoro::Task<> probeCredentialStore(std::shared_ptr<SecureStorage> secure) {
    Result<Unit> secureInit = co_await secure->init();
    if (secureInit.isFailure())
        logStartupWarning(QStringLiteral("SecureStorage init failed: ") + secureInit.failure().message());
}

QCoro::Task<> readHeldCredentials(Engine& engine, StorageStartup startup) {
    QPointer<Engine> guard(&engine);
    ServiceRegistry& registry = engine.registry();
    if (engine.isChartWindowEngine() || !startup.deferCredentials || !registry.isRegistered<HiveStorage>())
        co_return;
    std::shared_ptr<HiveStorage> hive = registry.get<HiveStorage>();
    if (startup.secureStorage)
        co_await probeCredentialStore(startup.secureStorage);
    if (!guard)
        co_return;
    co_await hive->releaseSecrets();
}

QCoro::Task<> initializeStorage(Engine& engine, StorageStartup startup, bool allowDestructiveHiveRecovery) {
    QPointer<Engine> guard(&engine);
    const bool isChartEngine = engine.isChartWindowEngine();
    ServiceRegistry& registry = engine.registry();

    // The database opens while the box store opens, unless it waits for the sign-in page.
    std::optional<QCoro::Task<std::shared_ptr<DatabaseHelper>>> database;
    if (!isChartEngine && !startup.deferDatabase)
        database.emplace(openMainDatabase(startup));

    std::shared_ptr<HiveStorage> hive = startup.hiveStorage();
    const bool credentialsLater = !isChartEngine && startup.deferCredentials;
    if (credentialsLater)
        hive->holdSecrets();
    std::optional<QString> hiveError = co_await openHive(hive, startup, allowDestructiveHiveRecovery, isChartEngine);
    if (!guard)
        co_return;
    if (!hiveError) {
        registry.registerInstance<HiveStorage>(hive);
        if (!isChartEngine && registry.isRegistered<ApiEnvironmentState>()) {
            ApiEnvironmentStore environments(registry.get<ApiEnvironmentState>().get(),
                                             std::make_shared<HiveEnvironmentStore>(hive));
            co_await environments.applySaved();
            if (!guard)
                co_return;
        }
    } else if (!isChartEngine) {
        // Without its store the main window cannot keep a session: signing in would reach the
        // server and then send every request without its tokens. The start fails and says why.
        logStartupWarning(QStringLiteral("Hive init failed: %1 - the start ends here").arg(*hiveError));
        // The database opening started above ends first (within its own limit): nothing of
        // this start runs on after it has failed.
        if (database) {
            std::shared_ptr<DatabaseHelper> unused = co_await *database;
            if (!guard)
                co_return;
        }
        // The reason may be whole sentences of its own ("... start Brakenvale again."): it ends once.
        const QString reason = hiveError->trimmed();
        const bool ended = reason.endsWith(u'.') || reason.endsWith(u'!') || reason.endsWith(u'?');
        throw CacheException(QStringLiteral("The local storage could not be opened: %1%2")
                                 .arg(reason, ended ? QString() : QStringLiteral(".")));
    } else {
        logStartupWarning(QStringLiteral("Hive init failed: %1 - an empty store is registered").arg(*hiveError));
        registry.registerInstance<HiveStorage>(std::make_shared<HiveStorage>());
    }

    if (!isChartEngine) {
        SessionCacheCleanerDependencies cleanerDependencies;
        cleanerDependencies.storage = registry.get<HiveStorage>();
        SessionCacheCleaner launchCleaner(cleanerDependencies);
        co_await launchCleaner.discardPersistedAuthOnLaunch();
        if (!guard)
            co_return;
    }

    if (startup.secureStorage && !credentialsLater) {
        co_await probeCredentialStore(startup.secureStorage);
        if (!guard)
            co_return;
    }

    if (isChartEngine) {
        registry.registerInstance<DatabaseHelper>(startup.database(true));
        logStartup(QStringLiteral("SQLite skipped for chart engine (in-memory only)"));
        co_return;
    }

    if (!database) {
        std::shared_ptr<DatabaseHelper> held = startup.database(false);
        held->holdOpening();
        registry.registerInstance<DatabaseHelper>(held);
        co_return;
    }
    std::shared_ptr<DatabaseHelper> opened = co_await *database;
    if (!guard)
        co_return;
    logDatabaseOpened(opened != nullptr);
    if (opened) {
        registry.registerInstance<DatabaseHelper>(opened);
        // Preloads the market-watch table; not awaited.
        auto preload = opened->ensureMwKvLoaded();
    } else {
        if (!registry.isRegistered<DatabaseHelper>())
            registry.registerInstance<DatabaseHelper>(startup.database(false));
    }
}

} // namespace brakenvale
