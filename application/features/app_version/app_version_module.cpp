#include "features/app_version/app_version_module.h"

#include "core/di/service_registry.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/platform/app_process_restart.h"
#include "core/router/page_registry.h"
#include "core/storage/hive_storage.h"
#include "core/utils/url_opener.h"
#include "features/app_version/data/latest_version_remote_data_source.h"
#include "features/app_version/data/patch_updater.h"
#include "features/app_version/data/version_repository.h"
#include "features/app_version/domain/patch_prompt_store.h"
#include "features/app_version/presentation/app_update_bloc.h"
#include "features/app_version/presentation/desktop/app_update_prompt.h"
#include "features/app_version/presentation/version_bloc.h"

#include <QCborValue>
#include <QPointer>
#include <QWidget>

namespace brakenvale {

namespace {

constexpr QLatin1StringView kVersionMarketWatchRoute{"/market-watch"};

// The acknowledged-release and patch keys of the version prompts, kept in the box store.
class HivePromptValueStore final : public PromptValueStore {
public:
    explicit HivePromptValueStore(std::shared_ptr<HiveStorage> storage) : m_storage(std::move(storage)) {}

    std::optional<QCborValue> read(const QString& key) override { return m_storage->read<QCborValue>(key); }
    QCoro::Task<> save(QString key, QCborValue value) override {
        std::shared_ptr<HiveStorage> storage = m_storage;
        co_await storage->save(std::move(key), std::move(value));
    }

private:
    std::shared_ptr<HiveStorage> m_storage;
};

// Before closing for a patch: fetch it, then remember that a restart is awaited.
QCoro::Task<> preparePatchRestart(std::shared_ptr<VersionRepository> repository,
                                  std::shared_ptr<PatchPromptStore> store, AppVersionInfo info) {
    co_await repository->downloadAvailablePatch();
    co_await store->markAwaitingRestart(std::move(info));
}

QCoro::Task<> exitForPatch(std::shared_ptr<AppProcessRestart> restart) {
    if (restart)
        co_await restart->exitCompletely();
}

class AppVersionModule final : public FeatureModule {
public:
    explicit AppVersionModule(const ModuleMount& mount) : m_sl(mount.services), m_root(mount.root) {}

    void registerServices(ServiceRegistry& sl) override {
        if (!sl.isRegistered<VersionRepository>())
            sl.registerLazySingleton<VersionRepository>([&sl] {
                return std::make_shared<VersionRepositoryImpl>(
                    createPatchUpdater(),
                    makeOverLayer<LatestVersionRemoteDataSource, LatestVersionRemoteDataSourceImpl>(
                        sl.get<RequestLayer>()));
            });
        if (!sl.isRegistered<PatchPromptStore>())
            sl.registerLazySingleton<PatchPromptStore>([&sl] {
                return std::make_shared<PatchPromptStore>(
                    std::make_shared<HivePromptValueStore>(sl.get<HiveStorage>()));
            });
        if (!sl.isRegistered<AppVersionPrompts>())
            sl.registerLazySingleton<AppVersionPrompts>([&sl] {
                std::shared_ptr<VersionRepository> repository = sl.get<VersionRepository>();
                std::shared_ptr<PatchPromptStore> store = sl.get<PatchPromptStore>();
                std::shared_ptr<AppProcessRestart> restart = sl.isRegistered<AppProcessRestart>()
                                                                 ? sl.get<AppProcessRestart>()
                                                                 : std::shared_ptr<AppProcessRestart>();
                auto prompts = std::make_shared<AppVersionPrompts>();
                prompts->makeVersionBloc = [store, repository] { return new VersionBloc(store, repository); };
                prompts->patchOptions.prepareRestart = [repository, store](AppVersionInfo info) {
                    return preparePatchRestart(repository, store, std::move(info));
                };
                prompts->patchOptions.exitApplication = [restart] { return exitForPatch(restart); };
                return prompts;
            });
    }

    void registerPages(PageRegistry& pages) override {
        // Newer releases are looked for from the market watch, and offered in a sheet there.
        QPointer<AppUpdateBloc> updates(new AppUpdateBloc(m_sl.get<VersionRepository>(), m_root));
        std::shared_ptr<UrlLauncher> launcher =
            m_sl.isRegistered<UrlLauncher>() ? m_sl.get<UrlLauncher>() : std::shared_ptr<UrlLauncher>();
        UpdateLinkOpener openUpdate = [launcher](const QUrl& url) {
            if (!launcher)
                return false;
            const Result<bool> opened = launcher->open(url.toString());
            return opened.isOk() && opened.value();
        };
        pages.addDecorator(kVersionMarketWatchRoute, [updates, openUpdate](QWidget* page, const PageRequest&) {
            if (updates)
                new AppUpdateCheckListener(page, updates, openUpdate);
        });
    }

private:
    ServiceRegistry& m_sl;
    QWidget* m_root;
};

} // namespace

std::unique_ptr<FeatureModule> makeAppVersionModule(const ModuleMount& mount) {
    return std::make_unique<AppVersionModule>(mount);
}

} // namespace brakenvale
