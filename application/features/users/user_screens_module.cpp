#include "features/users/user_screens_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/service_registry.h"
#include "core/router/tool_registry.h"
#include "core/utils/user_roles.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/users/domain/user_dialog_openers.h"
#include "features/users/presentation/desktop/user_search_dialog.h"

namespace brakenvale {

namespace {

template <class T>
T* optionalService(ServiceRegistry& sl) {
    return sl.isRegistered<T>() ? sl.get<T>().get() : nullptr;
}

QString signedInRole(ServiceRegistry& sl) {
    std::shared_ptr<ShellServices> shell = sl.isRegistered<ShellServices>() ? sl.get<ShellServices>() : nullptr;
    ShellSession* session = shell ? shell->session : nullptr;
    if (!session)
        return {};
    const ShellSessionView view = session->view();
    return view.signedIn && view.role ? *view.role : QString();
}

UserDialogOpeners openersOf(ServiceRegistry& sl) {
    return {optionalService<UserDetailsDialogOpener>(sl), optionalService<UserUpdateAccessOpener>(sl),
            optionalService<UserEditFlowOpener>(sl)};
}

class UserScreensModule final : public FeatureModule {
public:
    explicit UserScreensModule(const ModuleMount& mount) : m_sl(mount.services) {}

    void registerServices(ServiceRegistry& sl) override {
        sl.registerFactory<SearchUserBloc>([&sl] {
            return std::make_shared<SearchUserBloc>(sl.get<GetUserHierarchy>(), searchTreeCache(sl),
                                                    sl.get<SessionUserScope>());
        });
    }

    void registerTools(ToolRegistry& tools) override {
        ServiceRegistry* sl = &m_sl;
        tools.registerInPlaceDialog(InPlaceDialog::userSearch, [sl](QWidget* context) {
            const QString role = signedInRole(*sl);
            UserSearchDialogDeps deps;
            deps.makeBloc = [sl] {
                return std::make_unique<SearchUserBloc>(sl->get<GetUserHierarchy>(), searchTreeCache(*sl),
                                                        sl->get<SessionUserScope>());
            };
            deps.scope = sl->get<SessionUserScope>();
            deps.isSuperAdminSession = UserRoles::isSuperAdminSessionRole(role);
            deps.isMasterSession = UserRoles::isMasterSessionRole(role);
            deps.openers = openersOf(*sl);
            UserSearchDialog::show(context, std::move(deps));
        });
    }

private:
    static std::shared_ptr<UserHierarchyOfflineCache> searchTreeCache(ServiceRegistry& sl) {
        return sl.isRegistered<UserHierarchyOfflineCache>() ? sl.get<UserHierarchyOfflineCache>() : nullptr;
    }

    ServiceRegistry& m_sl;
};

} // namespace

std::unique_ptr<FeatureModule> makeUserScreensModule(const ModuleMount& mount) {
    return std::make_unique<UserScreensModule>(mount);
}

} // namespace brakenvale
