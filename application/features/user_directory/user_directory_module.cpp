/*
 * Plugs the user lists into the application through three registries: factories for their state
 * holders, the "/inactive-user" page and the in-place user search dialog. The registered lambdas
 * look services up when they run, not when they are registered, so other modules may register
 * theirs later. Services taken through optionalService or after an isRegistered test may be
 * missing; those fetched directly must be there by the time a lambda runs.
 */
#include "features/user_directory/user_directory_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/service_registry.h"
#include "core/router/page_registry.h"
#include "core/router/tool_registry.h"
#include "core/utils/user_roles.h"
#include "core/widgets/desktop/screens/gated_section_frame.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/user_directory/domain/user_dialog_openers.h"
#include "features/user_directory/presentation/desktop/inactive_user_list_page.h"
#include "features/user_directory/presentation/desktop/user_search_dialog.h"
#include "features/user_directory/presentation/user_list_bloc.h"

namespace brakenvale {

namespace {

// The result carries no ownership. The pointer from the registry is released on return, so the
// service must be kept alive elsewhere for as long as the raw pointer is used.
template <class T>
T* optionalService(ServiceRegistry& sl) {
    return sl.isRegistered<T>() ? sl.get<T>().get() : nullptr;
}

// Returns an empty text when there is no shell, no session, nobody signed in or no role. Callers
// ask again at each opening, so a changed role is seen the next time.
QString signedInRole(ServiceRegistry& sl) {
    std::shared_ptr<ShellServices> shell = sl.isRegistered<ShellServices>() ? sl.get<ShellServices>() : nullptr;
    ShellSession* session = shell ? shell->session : nullptr;
    if (!session)
        return {};
    const ShellSessionView view = session->view();
    return view.signedIn && view.role ? *view.role : QString();
}

// The frame of the users pages: the top bar with the "User" tab (the fourth) chosen, the
// signed-in role and the page's title, around the body.
QWidget* userPageWrapper(ServiceRegistry& sl, const PageRequest& request, const QString& title, QWidget* body) {
    std::shared_ptr<ShellServices> shell = sl.isRegistered<ShellServices>() ? sl.get<ShellServices>() : nullptr;
    // Without a shell there is no bar to draw, so the body itself becomes the page. It has to take
    // the requested parent here, as it was made without one.
    if (!shell) {
        body->setParent(request.parent);
        return body;
    }
    AppBarSectionInputs inputs;
    inputs.selectedIndex = 3;
    inputs.selectedItemTitle = title;
    const QString role = signedInRole(sl);
    // An unknown role leaves userRole at its default instead of setting it to an empty text.
    if (!role.isEmpty())
        inputs.userRole = role;
    inputs.onTabSelected = [](int) {};
    return new AppBarSection(*shell, std::move(inputs), body, request.parent);
}

// Nothing here is optional: all seven use cases must be registered before a page or a holder is
// built. The initialisers are positional and must follow the field order of the struct.
InactiveUserListUseCases inactiveUseCasesOf(ServiceRegistry& sl) {
    return {sl.get<GetUsersWithFilters>(), sl.get<GetUserTypes>(),       sl.get<GetUserStatuses>(),
            sl.get<ExportUsersToPdf>(),    sl.get<ExportUsersToExcel>(), sl.get<UpdateUserActiveStatus>(),
            sl.get<UpdateUserLockStatus>()};
}

UserDialogOpeners openersOf(ServiceRegistry& sl) {
    return {optionalService<UserDetailsDialogOpener>(sl), optionalService<UserUpdateAccessOpener>(sl),
            optionalService<UserEditFlowOpener>(sl)};
}

class UserScreensModule final : public FeatureModule {
public:
    // Only a reference is kept, so the registry must outlive the module.
    explicit UserScreensModule(const ModuleMount& mount) : m_sl(mount.services) {}

    // The user lists' holders are one session's.
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerServices(ServiceRegistry& sl) override {
        // The factory holds the registry by reference and runs on later requests. makeSearchBloc
        // hands over a unique_ptr, which becomes shared here.
        sl.registerFactory<SearchUserBloc>([&sl] { return std::shared_ptr<SearchUserBloc>(makeSearchBloc(sl)); });
        sl.registerFactory<InactiveUserListBloc>(
            [&sl] { return std::make_shared<InactiveUserListBloc>(inactiveUseCasesOf(sl)); });
        sl.registerFactory<UserListBloc>([&sl] {
            return std::make_shared<UserListBloc>(
                UserListUseCases{sl.get<GetUsers>(), sl.get<GetUsersWithFilters>(), sl.get<GetUserTypes>(),
                                 sl.get<GetUserStatuses>(), sl.get<ExportUsersToPdf>(), sl.get<ExportUsersToExcel>()});
        });
        sl.registerFactory<NestedUsersBloc>(
            [&sl] { return std::make_shared<NestedUsersBloc>(sl.get<GetNestedUsers>()); });
    }

    void registerPages(PageRegistry& pages) override {
        // The lambda captures this pointer by value and not the module, so the page builder
        // depends on the registry alone.
        ServiceRegistry* sl = &m_sl;
        pages.registerPage(QStringLiteral("/inactive-user"), [sl](const PageRequest& request) -> QWidget* {
            const QString role = signedInRole(*sl);
            const UserRoleKind kind = UserRoles::kindOf(role);
            // The roles whose User menu offers it: administrators, super administrators and
            // masters. Anyone else signed in (a remembered page, a link) lands on the market watch
            // rather than on a refused request.
            if (!UserRoles::isAdminOrSuperAdminKind(kind) && kind != UserRoleKind::master) {
                // A refused request still yields a widget, so the caller has something to show.
                // The move to the market watch is scheduled only for a known role; with nobody
                // signed in the page just stays empty.
                auto* empty = new QWidget(request.parent);
                empty->setObjectName(QStringLiteral("inactive_user_refused"));
                if (!role.isEmpty() && sl->isRegistered<SectionFrameServices>()) {
                    if (const auto& schedule = sl->get<SectionFrameServices>()->scheduleMarketWatch)
                        schedule(empty);
                }
                return empty;
            }
            InactiveUserListPageContext context;
            // The page owns its holder outright, so one is built directly instead of being taken
            // from the shared factory above.
            context.bloc = std::make_unique<InactiveUserListBloc>(inactiveUseCasesOf(*sl));
            context.filterOptions = optionalService<BookFilterOptions>(*sl);
            context.useAdminEndpoint = true;
            context.openers = openersOf(*sl);
            if (sl->isRegistered<UserWrites>())
                context.writes = sl->get<UserWrites>();
            // Created without a parent: userPageWrapper puts it into the frame or gives it the
            // requested parent.
            auto* page = new InactiveUserListPage(std::move(context));
            return userPageWrapper(*sl, request, QStringLiteral("In-Active User"), page);
        });
    }

    void registerTools(ToolRegistry& tools) override {
        ServiceRegistry* sl = &m_sl;
        tools.registerInPlaceDialog(InPlaceDialog::userSearch, [sl](QWidget* context) {
            // The role is read each time the dialog opens, while makeBloc holds only the registry
            // pointer, so each call to it builds a fresh holder.
            const QString role = signedInRole(*sl);
            UserSearchDialogDeps deps;
            deps.makeBloc = [sl] { return makeSearchBloc(*sl); };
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

    // A tree of users that follows every save of a user and every user created in the session.
    static std::unique_ptr<SearchUserBloc> makeSearchBloc(ServiceRegistry& sl) {
        auto bloc = std::make_unique<SearchUserBloc>(sl.get<GetUserHierarchy>(), searchTreeCache(sl),
                                                     sl.get<SessionUserScope>());
        // The holder is tied to the user writes before anyone receives it, so no save made after
        // the hand-over is missed. Without the service the tree still works but follows nothing.
        if (sl.isRegistered<UserWrites>())
            bloc->followWrites(*sl.get<UserWrites>());
        return bloc;
    }

    ServiceRegistry& m_sl;
};

} // namespace

std::unique_ptr<FeatureModule> makeUserDirectoryModule(const ModuleMount& mount) {
    return std::make_unique<UserScreensModule>(mount);
}

} // namespace brakenvale
