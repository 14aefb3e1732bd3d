/*
 * Registers the hierarchy repository, its use case and the signed-in user's scope in the service
 * registry. Each factory looks up what it depends on when it runs, not at registration, and
 * captures the registry by reference, so the registry must outlive the factories. The storage
 * readers hold the storage weakly and lock it on each call, so they see current values and do not
 * keep it alive.
 */
#include "features/hierarchy/hierarchy_module.h"

#include "core/di/service_registry.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_layer.h"
#include "core/network/session_value_store.h"
#include "core/storage/hive_storage.h"
#include "features/hierarchy/data/user_hierarchy_repository_impl.h"
#include "features/hierarchy/domain/session_user_scope.h"

namespace brakenvale {

namespace {

class HierarchyModule final : public FeatureModule {
public:
    explicit HierarchyModule(const ModuleMount&) {}

    // The hierarchy reads in flight and the signed-in user's scope are one session's.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerServices(ServiceRegistry& sl) override {
        sl.registerLazySingleton<UserHierarchyRepository>([&sl]() -> std::shared_ptr<UserHierarchyRepository> {
            std::weak_ptr<HiveStorage> weak = sl.get<HiveStorage>();
            // Reads in flight are shared only within one signed-in session.
            return makeOverLayer<UserHierarchyRepository, UserHierarchyRepositoryImpl>(
                sl.get<RequestLayer>(), [weak]() -> QString {
                    // Once the storage is gone the key is the empty string. A live storage without
                    // values still gives "|", so the two states stay apart.
                    std::shared_ptr<HiveStorage> hive = weak.lock();
                    if (!hive)
                        return QString();
                    QString key = hive->read<QString>(SessionKeys::profileId).value_or(QString());
                    // The separator keeps the parts from running together: profile 1 with name
                    // "2a" gives "1|2a", profile 12 with name "a" gives "12|a".
                    key += u'|';
                    key += hive->read<QString>(SessionKeys::userName).value_or(QString());
                    return key;
                });
        });
        sl.registerLazySingleton<GetUserHierarchy>(
            [&sl] { return std::make_shared<GetUserHierarchy>(sl.get<UserHierarchyRepository>()); });
        sl.registerLazySingleton<SessionUserScope>([&sl] {
            std::weak_ptr<HiveStorage> weak = sl.get<HiveStorage>();
            return std::make_shared<SessionUserScope>([weak](const QString& key) -> std::optional<QString> {
                std::shared_ptr<HiveStorage> hive = weak.lock();
                // A lost storage reads as an absent value, so the scope then finds no stored
                // identifiers and does not fail.
                if (!hive)
                    return std::nullopt;
                return hive->read<QString>(key);
            });
        });
    }
};

} // namespace

std::unique_ptr<FeatureModule> makeHierarchyModule(const ModuleMount& mount) {
    return std::make_unique<HierarchyModule>(mount);
}

} // namespace brakenvale
