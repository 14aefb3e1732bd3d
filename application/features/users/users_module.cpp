#include "features/users/users_module.h"

#include "core/di/service_registry.h"
#include "core/di/use_cases_over.h"
#include "core/export/table_export_service.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/session/session_hub.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "features/trade_settings/domain/exchange_allow_options.h"
#include "features/user_activity/user_activity_services.h"
#include "features/user_details/settings_tabs_services.h"
#include "features/user_wizard/user_wizard_services.h"
#include "features/users/data/create_broker_remote_data_source.h"
#include "features/users/data/trigger_setting_definitions_remote_data_source.h"
#include "features/users/data/user_create_draft_remote_data_source.h"
#include "features/users/data/user_create_draft_repository_impl.h"
#include "features/users/data/user_details_remote_data_source.h"
#include "features/users/data/user_details_repository_impl.h"
#include "features/users/data/user_hierarchy_offline_cache_impl.h"
#include "features/users/data/user_remote_data_source.h"
#include "features/users/data/user_repository_impl.h"
#include "features/users/domain/broker_repository.h"
#include "features/users/domain/trigger_setting_definitions.h"
#include "features/users/domain/user_create_draft_repository.h"
#include "features/users/domain/user_details_repository.h"
#include "features/users/domain/user_repository.h"
#include "features/users/domain/user_writes.h"

namespace brakenvale {

namespace {

QCoro::Task<> clearUserHierarchyCache(std::weak_ptr<UserHierarchyOfflineCache> weak) {
    std::shared_ptr<UserHierarchyOfflineCache> cache = weak.lock();
    if (!cache)
        co_return;
    auto clearing = cache->clear();
    co_await clearing;
}

// The tree cache over the engine's box folder and session store; without a store, in memory.
std::shared_ptr<UserHierarchyOfflineCache> makeUserHierarchyCache(ServiceRegistry& sl) {
    UserHierarchyOfflineCacheImpl::BoxOpener opener;
    UserHierarchyOfflineCacheImpl::SessionRead session;
    if (sl.isRegistered<HiveStorage>()) {
        std::weak_ptr<HiveStorage> weak = sl.get<HiveStorage>();
        opener = [weak]() -> QCoro::Task<Result<std::shared_ptr<BoxFile>>> {
            std::shared_ptr<HivePath> path; // the store itself is not held across the wait
            if (std::shared_ptr<HiveStorage> hive = weak.lock())
                path = hive->hivePath();
            return openBoxInHiveFolder(path, QLatin1String(UserHierarchyOfflineCacheImpl::kBoxName));
        };
        session = [weak](const QString& key) -> std::optional<QString> {
            std::shared_ptr<HiveStorage> hive = weak.lock();
            return hive ? hive->read<QString>(key) : std::nullopt;
        };
    }
    return std::make_shared<UserHierarchyOfflineCacheImpl>(std::move(opener), std::move(session));
}

// A parent's exchange allow for the wizard's exchange options, read through the user details.
class DetailsParentExchangeAllow final : public ParentExchangeAllowSource {
public:
    explicit DetailsParentExchangeAllow(std::shared_ptr<GetUserDetailsExchangeAllow> read) : m_read(std::move(read)) {}

    QCoro::Task<Result<QList<ParentExchangeAllow>>> exchangeAllowOf(QString profileId) override {
        std::shared_ptr<GetUserDetailsExchangeAllow> read = m_read;
        auto reading = (*read)(std::move(profileId));
        const Result<QList<UserDetailsExchangeAllowEntry>> entries = co_await reading;
        if (entries.isFailure())
            co_return entries.failure();
        QList<ParentExchangeAllow> out;
        for (const UserDetailsExchangeAllowEntry& entry : entries.value()) {
            ParentExchangeAllow allow;
            allow.exchangeId = QString::number(entry.exchangeId);
            allow.isAllowed = entry.isAllowed;
            for (const UserDetailsExchangeAllowGroup& group : entry.groups)
                allow.groups.append(ParentExchangeAllowGroup{QString::number(group.groupId), group.isAllowed});
            out.append(allow);
        }
        co_return out;
    }

private:
    std::shared_ptr<GetUserDetailsExchangeAllow> m_read;
};

// The create-user wizard's server calls: the draft, the trigger definitions and the brokers.
// Each data source lives no longer than the request layer it speaks through.
void registerUserCreateServices(ServiceRegistry& sl) {
    sl.registerLazySingleton<UserCreateDraftRepository>([&sl]() -> std::shared_ptr<UserCreateDraftRepository> {
        return std::make_shared<UserCreateDraftRepositoryImpl>(
            makeOverLayer<UserCreateDraftRemoteDataSource, UserCreateDraftRemoteDataSourceImpl>(
                sl.get<RequestLayer>()));
    });
    registerUseCasesOver<UserCreateDraftRepository, CreateUserCreateDraft, SaveUserCreateDraftPersonalDetails,
                         SaveAdminUserCreateDraftPersonalDetails, SaveClientUserCreateDraftPersonalDetails,
                         SaveAdminUserCreateDraftTriggerSettings, SaveUserCreateDraftProfitLossSharing,
                         SaveUserCreateDraftExchangeAllow, SaveUserCreateDraftExchangeSettings,
                         SaveUserCreateDraftHighLowTradeLimit, SaveUserCreateDraftBrokerageSettings,
                         SaveUserCreateDraftTradeSettings, SaveUserCreateDraftClientBrokerFees, ValidateUserCreateDraft,
                         SubmitUserCreateDraft, ImportUserCreateDraftSpreadSettings>(sl);

    sl.registerLazySingleton<TriggerSettingDefinitionsRepository>(
        [&sl]() -> std::shared_ptr<TriggerSettingDefinitionsRepository> {
            return std::make_shared<TriggerSettingDefinitionsRepositoryImpl>(
                makeOverLayer<TriggerSettingDefinitionsRemoteDataSourceImpl>(sl.get<RequestLayer>()));
        });
    registerUseCasesOver<TriggerSettingDefinitionsRepository, GetAdminTriggerSettingDefinitions>(sl);

    sl.registerLazySingleton<CreateBrokerRepository>([&sl]() -> std::shared_ptr<CreateBrokerRepository> {
        return std::make_shared<CreateBrokerRepositoryImpl>(
            makeOverLayer<CreateBrokerRemoteDataSourceImpl>(sl.get<RequestLayer>()));
    });
    registerUseCasesOver<CreateBrokerRepository, GetBrokers, CreateBroker>(sl);
}

class UsersModule final : public FeatureModule {
public:
    explicit UsersModule(const ModuleMount& mount) : m_sl(mount.services) {}

    // The users' readers, repositories and form holders are one session's.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerServices(ServiceRegistry& sl) override {
        if (sl.isRegistered<UserRepository>())
            return;
        sl.registerLazySingleton<UserRepository>([&sl]() -> std::shared_ptr<UserRepository> {
            std::shared_ptr<TableExportService> exporter =
                sl.isRegistered<TableExportService>() ? sl.get<TableExportService>() : nullptr;
            auto repository = std::make_shared<UserRepositoryImpl>(
                makeOverLayer<UserRemoteDataSource, UserRemoteDataSourceImpl>(sl.get<RequestLayer>()), exporter.get());
            // The repository lives no longer than the request layer and the export it uses.
            return heldWith<UserRepository>(std::move(repository), std::move(exporter));
        });
        registerUseCasesOver<UserRepository, GetUsers, GetUsersWithFilters, GetNestedUsers, UpdateUserActiveStatus,
                             UpdateUserLockStatus, GetExchanges, ExportUsersToExcel, ExportUsersToPdf>(sl);
        sl.registerLazySingleton<GetUserStatuses>([] { return std::make_shared<GetUserStatuses>(); });
        sl.registerLazySingleton<GetUserTypes>([] { return std::make_shared<GetUserTypes>(); });
        // The tree kept on disk for its owner is the engine's (one box per engine): it answers
        // only the user who saved it, and the sign-out's step clears it.
        sl.registerApplicationLazySingleton<UserHierarchyOfflineCache>([&sl] { return makeUserHierarchyCache(sl); });
        // One details reader per session: its cache serves every screen that opens a user. A
        // section it saved may change what the user tree shows (a name, a share, a status): the
        // kept tree goes with the save, so the next tree shown is the server's.
        sl.registerLazySingleton<UserDetailsRemoteDataSource>([&sl] {
            std::shared_ptr<UserDetailsRemoteDataSource> source =
                makeOverLayer<UserDetailsRemoteDataSource>(sl.get<RequestLayer>());
            if (sl.isRegistered<UserHierarchyOfflineCache>()) {
                std::weak_ptr<UserHierarchyOfflineCache> tree = sl.get<UserHierarchyOfflineCache>();
                source->watchSaves(source.get(), [tree](const QString&) {
                    [[maybe_unused]] auto clearing = clearUserHierarchyCache(tree);
                });
            }
            return source;
        });
        sl.registerLazySingleton<UserDetailsReadCache>(
            [&sl]() -> std::shared_ptr<UserDetailsReadCache> { return sl.get<UserDetailsRemoteDataSource>(); });
        sl.registerLazySingleton<UserDetailsRepository>([&sl]() -> std::shared_ptr<UserDetailsRepository> {
            return std::make_shared<UserDetailsRepositoryImpl>(sl.get<UserDetailsRemoteDataSource>());
        });
        registerUseCasesOver<UserDetailsRepository, GetUserDetailsForEdit, GetUserDetailsPersonalDetails,
                             GetUserDetailsExchangeAllow>(sl);
        sl.registerLazySingleton<ParentExchangeAllowSource>([&sl]() -> std::shared_ptr<ParentExchangeAllowSource> {
            return std::make_shared<DetailsParentExchangeAllow>(sl.get<GetUserDetailsExchangeAllow>());
        });
        registerUseCasesOver<UserDetailsRepository, UpdateUserDetailsSection, UpdateUserDetailsBrokerageSettings,
                             GetRentalQuota, UpdateRentalQuota, ImportUserDetailsSpreadSettings>(sl);
        registerUserCreateServices(sl);
        // The lists of users follow every save of a user, every user created and every switch of a
        // user's lock or status, from this hook.
        sl.registerLazySingleton<UserWrites>([&sl] {
            return std::make_shared<UserWrites>(sl.get<UserDetailsReadCache>(), sl.get<UserCreateDraftRepository>(),
                                                sl.get<UserRepository>());
        });
        registerUserWizardServices(sl);
        registerUserActivityServices(sl);
        registerUserSettingsTabsServices(sl);
    }

    // The cached tree belongs to one session: a sign-in and a sign-out both empty it.
    void subscribeSession(SessionHub& hub) override {
        ServiceRegistry* sl = &m_sl;
        const auto cache = [sl]() -> std::weak_ptr<UserHierarchyOfflineCache> {
            return sl->isRegistered<UserHierarchyOfflineCache>() ? sl->get<UserHierarchyOfflineCache>() : nullptr;
        };
        hub.onSignedIn(&m_owner, [cache](const SignedInSession&) {
            [[maybe_unused]] auto clearing = clearUserHierarchyCache(cache());
        });
        SessionHub::Step clear = [cache] { return clearUserHierarchyCache(cache()); };
        hub.onSigningOut(&m_owner, SignOutStep::userHierarchyCache, std::move(clear));
    }

private:
    ServiceRegistry& m_sl;
    // The subscriptions end with the module.
    QObject m_owner;
};

} // namespace

std::unique_ptr<FeatureModule> makeUsersModule(const ModuleMount& mount) {
    return std::make_unique<UsersModule>(mount);
}

} // namespace brakenvale
