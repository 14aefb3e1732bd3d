#include "features/user_wizard/user_wizard_module.h"

#include "config/shell/app_bar_section.h"
#include "config/shell/shell_session.h"
#include "core/di/service_registry.h"
#include "core/errors/app_exception.h"
#include "core/network/api_environment_state.h"
#include "core/network/legal_urls.h"
#include "core/network/request_layer.h"
#include "core/network/session_value_store.h"
#include "core/router/navigator.h"
#include "core/router/page_registry.h"
#include "core/session/create_user_draft_shell_hooks.h"
#include "core/session/session_trigger_settings.h"
#include "core/session/session_trigger_settings_store.h"
#include "core/storage/hive_storage.h"
#include "core/widgets/common/network_image_cache.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "features/auth/domain/auth_service.h"
#include "features/auth/domain/server_data.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/user_directory/domain/user_dialog_openers.h"
#include "features/user_wizard/data/create_user_draft_offline_store.h"
#include "features/user_wizard/presentation/create_broker_bloc.h"
#include "features/user_wizard/presentation/desktop/broker_form_dialog.h"
#include "features/user_wizard/presentation/desktop/create_user_draft_host.h"
#include "features/user_wizard/presentation/desktop/create_user_draft_session.h"
#include "features/user_wizard/presentation/desktop/create_user_page.h"
#include "features/user_wizard/presentation/desktop/update_access_dialog.h"
#include "features/user_wizard/presentation/desktop/user_create_success_dialog.h"
#include "features/user_wizard/presentation/desktop/user_form_dialogs.h"
#include "features/user_wizard/presentation/user_form_bloc.h"
#include "features/user_wizard/presentation/user_form_registered_services.h"
#include "features/user_wizard/presentation/user_form_services.h"
#include "features/users/domain/create_user_permissions.h"
#include "features/users/domain/user_creation_defaults.h"

#include <QLabel>
#include <QPointer>

#include <functional>
#include <utility>

namespace brakenvale {

namespace {

// The server the signed-in user belongs to, as the sign-in stores it.
constexpr QLatin1StringView kServerIdKey{"brakenvale_server_id"};

ShellSession* wizardShellSession(ServiceRegistry& sl) {
    std::shared_ptr<ShellServices> shell = sl.isRegistered<ShellServices>() ? sl.get<ShellServices>() : nullptr;
    return shell ? shell->session : nullptr;
}

CreateUserSession wizardSessionOf(ServiceRegistry& sl) {
    ShellSession* session = wizardShellSession(sl);
    if (!session)
        return {};
    const ShellSessionView view = session->view();
    return {view.signedIn, view.role.value_or(QString())};
}

std::optional<QString> wizardStored(ServiceRegistry& sl, QLatin1StringView key) {
    if (!sl.isRegistered<HiveStorage>())
        return std::nullopt;
    return sl.get<HiveStorage>()->read<QString>(key);
}

CreateUserStartContext wizardStartContext(ServiceRegistry& sl) {
    CreateUserStartContext context;
    context.role = wizardSessionOf(sl).role;
    std::optional<SessionUserData> user;
    if (sl.isRegistered<SessionUserScope>())
        user = sl.get<SessionUserScope>()->storedSessionUser();
    context.sessionParentProfileId = UserCreationParentId::sessionParentProfileId(
        user, wizardStored(sl, SessionKeys::profileId), wizardStored(sl, SessionKeys::userId));
    context.sessionServerId = wizardStored(sl, kServerIdKey);
    return context;
}

SessionTriggerSettings wizardTriggers(ServiceRegistry& sl) {
    return SessionTriggerSettings(sl.isRegistered<SessionTriggerSettingsStore>() ? sl.get<SessionTriggerSettingsStore>()
                                                                                 : nullptr);
}

// The gate of the page and of the menu entry: a role that may create users and whose trigger
// settings let it add users.
bool wizardMayOpen(ServiceRegistry& sl) {
    const CreateUserSession session = wizardSessionOf(sl);
    return CreateUserPermissions::canAccessCreateUser(session) &&
           wizardTriggers(sl).showCreateUserMenuItem(session.role);
}

CreateUserDraftSession* wizardDraftSession(ServiceRegistry& sl) {
    return sl.isRegistered<CreateUserDraftSession>() ? sl.get<CreateUserDraftSession>().get() : nullptr;
}

// The session's trading servers as the sign-in feature's service lists them; a refusal or an
// unreadable reply leaves the list as it was.
QCoro::Task<> searchWizardServers(std::weak_ptr<AuthService> weak, QString text,
                                  std::function<void(QList<CreateUserServer>)> found) {
    std::shared_ptr<AuthService> service = weak.lock();
    if (!service)
        co_return;
    auto listing = service->searchServers(true, text);
    const Result<QList<ServerData>> result = co_await listing;
    if (!result)
        co_return;
    QList<CreateUserServer> servers;
    for (const ServerData& server : result.value())
        servers.append({QString::number(server.id), server.serverName, server.logo});
    found(servers);
}

UserFormDialogDeps wizardDialogDeps(ServiceRegistry& sl, bool create = false) {
    UserFormDialogDeps deps;
    if (sl.isRegistered<AuthService>()) {
        std::weak_ptr<AuthService> service = sl.get<AuthService>();
        deps.searchServers = [service](const QString& text, std::function<void(QList<CreateUserServer>)> found) {
            [[maybe_unused]] auto searching = searchWizardServers(service, text, std::move(found));
        };
    }
    if (create)
        deps.draftSession = wizardDraftSession(sl);
    deps.filePicker = registeredOrNone<FilePickerDialog>(sl);
    ServiceRegistry* registry = &sl;
    if (sl.isRegistered<NetworkImageCache>()) {
        deps.logoCache = sl.get<NetworkImageCache>().get();
        deps.logoApiBase = [registry] {
            return registry->isRegistered<ApiEnvironmentState>() ? registry->get<ApiEnvironmentState>()->url()
                                                                 : QString();
        };
    }
    deps.makeBloc = [registry] { return registry->get<UserFormBloc>(); };
    deps.session = [registry] { return wizardStartContext(*registry); };
    deps.downloadUrl = [registry] {
        if (!registry->isRegistered<ApiEnvironmentState>())
            return QString();
        return LegalUrls(*registry->get<ApiEnvironmentState>()).appDownload().trimmed();
    };
    return deps;
}

UserTypeChoices wizardChoices(ServiceRegistry& sl) {
    const CreateUserSession session = wizardSessionOf(sl);
    const SessionTriggerSettings triggers = wizardTriggers(sl);
    QStringList types =
        CreateUserPermissions::availableUserTypes(session, triggers.showMastersClientUserType(session.role));
    if (!triggers.mayCreateMasters(session.role))
        types.removeAll(QStringLiteral("Master"));
    std::optional<QString> selected = CreateUserPermissions::defaultSelectedUserType(session);
    if (selected && !types.contains(*selected))
        selected.reset();
    return {types, selected};
}

class WizardEditFlowOpener final : public UserEditFlowOpener {
public:
    explicit WizardEditFlowOpener(ServiceRegistry& sl) : m_sl(sl) {}
    void open(QWidget* context, const User& user, std::function<void()> onCompleted) override {
        UserFormDialogs::showEdit(context, user, wizardDialogDeps(m_sl), std::move(onCompleted));
    }

private:
    ServiceRegistry& m_sl;
};

// The "Update Access" dialog of the user lists, the tree and the market watch's user menu.
class DialogUpdateAccessOpener final : public UserUpdateAccessOpener {
public:
    explicit DialogUpdateAccessOpener(ServiceRegistry& sl) : m_sl(sl) {}
    void open(QWidget* context, const User& user, std::function<void()> onUpdated) override {
        ServiceRegistry* registry = &m_sl;
        UpdateAccessDialog::show(context, user, std::move(onUpdated),
                                 [registry] { return registry->get<UpdateAccessBloc>(); });
    }

private:
    ServiceRegistry& m_sl;
};

class UserWizardModule final : public FeatureModule {
public:
    explicit UserWizardModule(const ModuleMount& mount) : m_sl(mount.services), m_root(mount.root) {}

    // The wizard's openers and holders are one session's (the create wizard's draft, kept on disk
    // for its owner, is the engine's: it is released at sign-out by the session listeners).
    ServiceScope servicesScope() const override { return ServiceScope::session; }

    void registerServices(ServiceRegistry& sl) override {
        if (!sl.isRegistered<UserEditFlowOpener>())
            sl.registerLazySingleton<UserEditFlowOpener>([&sl] { return std::make_shared<WizardEditFlowOpener>(sl); });
        // A picture cache in the registry (the servers' logos), unless another module registered one.
        if (!sl.isRegistered<NetworkImageCache>() && sl.isRegistered<RequestLayer>())
            sl.registerLazySingleton<NetworkImageCache>(
                [&sl] { return std::make_shared<NetworkImageCache>(&sl.get<RequestLayer>()->network()); });
        if (!sl.isRegistered<UpdateAccessBloc>())
            sl.registerFactory<UpdateAccessBloc>([&sl] {
                return std::make_shared<UpdateAccessBloc>(UpdateAccessServices{
                    registeredOrNone<GetAdminTriggerSettingDefinitions>(sl),
                    registeredOrNone<GetUserDetailsForEdit>(sl), registeredOrNone<UpdateUserDetailsSection>(sl)});
            });
        if (!sl.isRegistered<UserUpdateAccessOpener>())
            sl.registerLazySingleton<UserUpdateAccessOpener>(
                [&sl] { return std::make_shared<DialogUpdateAccessOpener>(sl); });
        if (!m_root || sl.isRegistered<CreateUserDraftSession>())
            return;
        // One create wizard per main window's engine, over the engine's box store.
        m_session = std::make_shared<CreateUserDraftSession>(draftSessionDeps(sl));
        sl.registerInstance<CreateUserDraftSession>(m_session);
        std::weak_ptr<CreateUserDraftSession> weak = m_session;
        CreateUserDraftShellHooks hooks;
        hooks.restore = [weak](const SessionSnapshot&) {
            if (std::shared_ptr<CreateUserDraftSession> session = weak.lock()) [[maybe_unused]]
                auto restoring = session->restorePersisted();
        };
        hooks.release = [weak] {
            if (std::shared_ptr<CreateUserDraftSession> session = weak.lock())
                session->release();
        };
        hooks.handleEscape = [weak] {
            std::shared_ptr<CreateUserDraftSession> session = weak.lock();
            return session && session->handleEscape();
        };
        sl.registerInstance<CreateUserDraftShellHooks>(std::make_shared<CreateUserDraftShellHooks>(std::move(hooks)));
    }

    void start() override {
        if (m_session && m_root && !m_host)
            m_host = new CreateUserDraftHost(*m_session, m_root);
    }

    void registerPages(PageRegistry& pages) override {
        ServiceRegistry* sl = &m_sl;
        pages.registerPage(QStringLiteral("/create-user"), [sl](const PageRequest& request) -> QWidget* {
            if (!wizardMayOpen(*sl)) {
                // Signed in without the permission: the market watch takes the page's place.
                auto* empty = new QWidget(request.parent);
                empty->setObjectName(QStringLiteral("create_user_refused"));
                if (sl->isRegistered<RequestLayer>() && wizardSessionOf(*sl).signedIn)
                    sl->get<RequestLayer>()->authHandler().scheduleMarketWatchIfLoggedInWithoutPermission(empty);
                return empty;
            }
            CreateUserPageActions actions;
            actions.reopenExisting = [sl] {
                CreateUserDraftSession* session = wizardDraftSession(*sl);
                return session && session->reopenExisting();
            };
            actions.reopenStored = [sl]() -> QCoro::Task<bool> {
                QPointer<CreateUserDraftSession> session = wizardDraftSession(*sl);
                if (!session)
                    co_return false;
                auto reopening = session->reopenHeldOrStored();
                co_return co_await reopening;
            };
            // "Go to Dashboard" of a created user's welcome leaves this page for the dashboard.
            QPointer<Navigator> navigator(request.navigator);
            actions.openPicker = [sl, navigator](QWidget* context) {
                UserTypeSelection::show(
                    context, [sl] { return wizardChoices(*sl); },
                    [sl, navigator, context = QPointer<QWidget>(context)](const QString& kind) {
                        if (!context)
                            return;
                        std::function<void()> done = [navigator] {
                            if (navigator)
                                navigator->pushNamed(QStringLiteral("/dashboard"));
                        };
                        // A broker is a single form of its own, not one of the wizard's kinds.
                        if (kind == QLatin1String("Broker"))
                            BrokerFormDialog::showCreate(context, sl->get<CreateBrokerBloc>(), std::move(done));
                        else
                            UserFormDialogs::showCreate(context, kind, wizardDialogDeps(*sl, true), std::move(done));
                    },
                    [sl](QObject* receiver, std::function<void()> refresh) {
                        if (sl->isRegistered<SessionTriggerSettingsStore>())
                            QObject::connect(sl->get<SessionTriggerSettingsStore>().get(),
                                             &SessionTriggerSettingsStore::changed, receiver, refresh);
                        if (ShellSession* session = wizardShellSession(*sl))
                            QObject::connect(session, &ShellSession::changed, receiver, refresh);
                    });
            };
            auto* page = new CreateUserPage(std::move(actions));
            return wrapInUserFrame(*sl, request, page);
        });
    }

private:
    static QWidget* wrapInUserFrame(ServiceRegistry& sl, const PageRequest& request, QWidget* body) {
        std::shared_ptr<ShellServices> shell = sl.isRegistered<ShellServices>() ? sl.get<ShellServices>() : nullptr;
        if (!shell) {
            body->setParent(request.parent);
            return body;
        }
        AppBarSectionInputs inputs;
        inputs.selectedIndex = 3;
        inputs.selectedItemTitle = QStringLiteral("Create User");
        const QString role = wizardSessionOf(sl).role;
        if (!role.isEmpty())
            inputs.userRole = role;
        inputs.onTabSelected = [](int) {};
        return new AppBarSection(*shell, std::move(inputs), body, request.parent);
    }

    CreateUserDraftSessionDeps draftSessionDeps(ServiceRegistry& sl) {
        CreateUserDraftSessionDeps deps;
        ServiceRegistry* registry = &sl;
        if (sl.isRegistered<HiveStorage>())
            deps.store = std::make_shared<CreateUserDraftOfflineStore>(sl.get<HiveStorage>());
        deps.owner = [registry] {
            CreateUserDraftOfflineOwner owner;
            if (ShellSession* session = wizardShellSession(*registry))
                owner.userId = session->view().userId.value_or(QString());
            owner.serverId = wizardStored(*registry, kServerIdKey).value_or(QString());
            if (registry->isRegistered<ApiEnvironmentState>())
                owner.apiEnvironment = registry->get<ApiEnvironmentState>()->url();
            return owner;
        };
        deps.restoredBloc = [registry](const UserFormState& state) -> std::shared_ptr<UserFormBloc> {
            if (!registry->isRegistered<UserFormRestoredStateSlot>())
                return nullptr;
            registry->get<UserFormRestoredStateSlot>()->set(state);
            std::shared_ptr<UserFormBloc> bloc = registry->get<UserFormBloc>();
            UserFormDialogs::attachStepContext(*bloc, wizardStartContext(*registry), wizardDialogDeps(*registry));
            return bloc;
        };
        QPointer<QWidget> root = m_root;
        deps.showSuccess = [registry, root](const UserFormState& state, std::function<void()> closed) {
            if (root)
                UserCreateSuccessDialog::showFromFormState(root, state, wizardDialogDeps(*registry).downloadUrl(),
                                                           std::move(closed));
        };
        return deps;
    }

    ServiceRegistry& m_sl;
    QPointer<QWidget> m_root;
    std::shared_ptr<CreateUserDraftSession> m_session;
    QPointer<CreateUserDraftHost> m_host;
};

} // namespace

std::unique_ptr<FeatureModule> makeUserWizardModule(const ModuleMount& mount) {
    return std::make_unique<UserWizardModule>(mount);
}

} // namespace brakenvale
