#include "features/auth/auth_module.h"

#include "config/top_bar/session_actions.h"
#include "core/di/engine.h"
#include "core/di/service_registry.h"
#include "core/network/api_environment_state.h"
#include "core/network/environment_store.h"
#include "core/network/made_over_layer.h"
#include "core/network/request_headers.h"
#include "core/network/request_layer.h"
#include "core/router/desktop_navigation.h"
#include "core/router/navigator.h"
#include "core/router/page_registry.h"
#include "core/router/tool_registry.h"
#include "core/session/chart_session_stamp.h"
#include "core/session/session_cache_cleaner.h"
#include "core/session/session_hub.h"
#include "core/session/session_trigger_settings_store.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_storage.h"
#include "core/utils/url_opener.h"
#include "core/widgets/common/lottie_view.h"
#include "core/widgets/common/network_image_cache.h"
#include "core/widgets/desktop/screens/gated_section_frame.h"
#include "features/app_version/app_version_module.h"
#include "features/auth/data/auth_remote_data_source.h"
#include "features/auth/data/change_password_services.h"
#include "features/auth/data/mfa_totp_remote_data_source.h"
#include "features/auth/domain/auth_service.h"
#include "features/auth/domain/password_reset_opener.h"
#include "features/auth/presentation/auth_bloc.h"
#include "features/auth/presentation/desktop/auth_bloc_sign_in_actions.h"
#include "features/auth/presentation/desktop/change_password_dialog.h"
#include "features/auth/presentation/desktop/change_password_page.h"
#include "features/auth/presentation/desktop/login_adaptive.h"
#include "features/auth/presentation/desktop/mandatory_change_password_flow.h"
#include "features/auth/presentation/desktop/mfa_totp_dialog.h"
#include "features/auth/presentation/mfa_totp_bloc.h"

#include <QPointer>
#include <QWidget>

namespace brakenvale {

namespace {

constexpr QLatin1StringView kAuthSignInRoute{"/"};
constexpr QLatin1StringView kAuthDashboardRoute{"/market-watch"};
constexpr QLatin1StringView kAuthChangePasswordRoute{"/tools/change-password"};

// What the rail asks of the session: the server's lock, then a sign-out through the hub.
class AuthSessionActions final : public SessionActions {
public:
    AuthSessionActions(std::shared_ptr<AuthService> service, QPointer<SessionHub> hub)
        : m_service(std::move(service)), m_hub(std::move(hub)) {}

    QCoro::Task<Result<QString>> lockMe() override {
        std::shared_ptr<AuthService> service = m_service;
        Result<QString> result = co_await service->lockMe();
        co_return result;
    }
    void signOut() override {
        if (m_hub)
            m_hub->requestSignOut();
    }

private:
    std::shared_ptr<AuthService> m_service;
    QPointer<SessionHub> m_hub;
};

SessionSnapshot authSnapshotOf(const AuthState& state) {
    SessionSnapshot snapshot;
    if (state.status == AuthStatus::loggedIn)
        snapshot.status = SessionSnapshot::Status::loggedIn;
    else if (state.status == AuthStatus::unauthenticated)
        snapshot.status = SessionSnapshot::Status::unauthenticated;
    if (state.userData)
        snapshot.userId = state.userData->userId().value_or(QString());
    return snapshot;
}

// The session as features see it: signed in (or due to change the password) with user data.
std::optional<SignedInSession> authSessionOf(const AuthBloc& bloc) {
    const AuthState& state = bloc.state();
    const bool active = state.status == AuthStatus::loggedIn || state.status == AuthStatus::mustChangePassword;
    if (!active || !state.userData)
        return std::nullopt;
    SignedInSession session;
    session.userId = state.userData->userId().value_or(QString());
    session.userName = state.userData->userName().value_or(QString());
    session.name = state.userData->name().value_or(QString()).trimmed();
    const auto& role = state.userData->userRoleResponse();
    session.role = role && role->role ? *role->role : QString();
    session.profileId = state.userData->profileId().value_or(QString());
    session.isAdmin = role && role->isAdmin.value_or(false);
    session.isSuperadmin = role && role->isSuperadmin.value_or(false);
    session.isClient = role && role->isClient.value_or(false);
    session.demo = bloc.isDemoSession();
    session.clientSession = state.isClientSession();
    return session;
}

// Resolves what the first sign-in sends about this machine, so that it is ready by then.
QCoro::Task<> warmUpAuthSignIn(std::shared_ptr<RequestLayer> layer) {
    (void)HeaderType::selector(HeaderMiscTypes::versionNo);
    co_await layer->deviceIdentity().resolveLoginDeviceInfo();
}

void registerAuthServices(ServiceRegistry& sl) {
    if (!sl.isRegistered<AuthRepository>()) {
        sl.registerLazySingleton<AuthRepository>([&sl] {
            std::shared_ptr<RequestLayer> layer = sl.get<RequestLayer>();
            DeviceIdentity& device = layer->deviceIdentity();
            return makeOverLayer<AuthRepository, AuthRemoteDataSourceImpl>(std::move(layer), device);
        });
    }
    if (!sl.isRegistered<MfaTotpRepository>()) {
        sl.registerLazySingleton<MfaTotpRepository>(
            [&sl] { return makeOverLayer<MfaTotpRepository, MfaTotpRemoteDataSourceImpl>(sl.get<RequestLayer>()); });
    }
    registerChangePasswordServices(sl);
    if (!sl.isRegistered<AuthService>()) {
        sl.registerLazySingleton<AuthService>([&sl] {
            std::shared_ptr<AuthRepository> repository = sl.get<AuthRepository>();
            auto service = std::make_shared<AuthService>(*repository);
            return heldWith<AuthService>(std::move(service), std::move(repository));
        });
    }
}

// The reset form of the change-password dialog, with a new state holder per dialog.
class ChangePasswordResetOpener final : public PasswordResetOpener {
public:
    explicit ChangePasswordResetOpener(ServiceRegistry& sl) : m_sl(sl) {}
    void open(QWidget* context, const QString& userName, const QString& authId, bool showPasswordType) override {
        ServiceRegistry* registry = &m_sl;
        ChangePasswordDialogOptions options;
        options.authId = authId;
        options.requireCurrentPassword = false;
        options.showPasswordType = showPasswordType;
        options.makeBloc = [registry] { return makeChangePasswordBloc(*registry); };
        ChangePasswordDialog::show(context, userName, std::move(options));
    }

private:
    ServiceRegistry& m_sl;
};

class AuthModule final : public FeatureModule {
public:
    explicit AuthModule(const ModuleMount& mount)
        : m_engine(mount.engine), m_sl(mount.services), m_root(mount.root), m_navigator(mount.navigator),
          m_hub(&mount.session) {}

    void registerServices(ServiceRegistry& services) override {
        registerAuthServices(services);
        services.registerLazySingleton<PasswordResetOpener>(
            [&services] { return std::make_shared<ChangePasswordResetOpener>(services); });
        QPointer<SessionHub> hub = m_hub;
        if (!services.isRegistered<SessionActions>())
            services.registerLazySingleton<SessionActions>(
                [&services, hub] { return std::make_shared<AuthSessionActions>(services.get<AuthService>(), hub); });
    }

    void registerPages(PageRegistry& pages) override {
        AuthBloc* bloc = sessionHolder();
        ServiceRegistry* registry = &m_sl;
        std::shared_ptr<RequestLayer> layer = m_sl.get<RequestLayer>();
        std::shared_ptr<ApiEnvironmentState> environment = m_sl.get<ApiEnvironmentState>();
        std::shared_ptr<EnvironmentStore> environmentStore =
            m_sl.isRegistered<EnvironmentStore>() ? m_sl.get<EnvironmentStore>() : std::shared_ptr<EnvironmentStore>();
        UrlLauncher* launcher = m_sl.isRegistered<UrlLauncher>() ? m_sl.get<UrlLauncher>().get() : nullptr;
        std::shared_ptr<AppVersionPrompts> version = m_sl.isRegistered<AppVersionPrompts>()
                                                         ? m_sl.get<AppVersionPrompts>()
                                                         : std::shared_ptr<AppVersionPrompts>();
        auto* actions = new AuthBlocSignInActions(*bloc, m_root);
        auto* serverLogos = new NetworkImageCache(&layer->network(), m_root);
        std::shared_ptr<MandatoryChangePasswordFlow> passwordFlow = m_passwordFlow;

        pages.registerPage(kAuthSignInRoute, [=](const PageRequest& request) -> QWidget* {
            LoginDesktopDependencies deps;
            deps.actions = actions;
            deps.environment = environment.get();
            if (environmentStore)
                deps.environmentStore.emplace(environment.get(), environmentStore);
            deps.urlLauncher = launcher;
            deps.imageCache = serverLogos;
            // Once the card's first frame is on the screen: the sign-in's warm-up, and the trading
            // illustration read ahead (only logged) on a worker, whose thread and memory the first
            // frame does not wait for.
            deps.warmUp = [layer] {
                auto running = warmUpAuthSignIn(layer);
                LottieView::preload(QStringLiteral("animations/trade.json"));
            };
            deps.mandatoryPasswordPrompt = [passwordFlow](QWidget* context, bool mustChange,
                                                          std::optional<PasswordPromptUser> user) {
                passwordFlow->showIfNeeded(context, mustChange, user);
            };
            VersionBloc* versionBloc = version && version->makeVersionBloc ? version->makeVersionBloc() : nullptr;
            PatchUpdateListener::Options patchOptions =
                version ? version->patchOptions : PatchUpdateListener::Options{};
            return new LoginAdaptive(std::move(deps), versionBloc, patchOptions, request.parent);
        });

        QPointer<SessionHub> hub = m_hub;
        // The page sits in the Tools section's frame, titled as its route.
        pages.registerBody(kAuthChangePasswordRoute, [registry, hub](const PageRequest& request) -> QWidget* {
            GatedSectionFrame::Fields fields;
            fields.section = AppSection::tools;
            fields.title = QStringLiteral("Change Password");
            fields.body = [registry, hub](QWidget* parent) -> QWidget* {
                ChangePasswordPageOptions options;
                options.clientSession = hub && hub->current() && hub->current()->clientSession;
                options.makeBloc = [registry] { return makeChangePasswordBloc(*registry); };
                options.signOut = [hub] {
                    if (hub)
                        hub->requestSignOut();
                };
                return new ChangePasswordPage(std::move(options), parent);
            };
            const SectionFrameServices services = registry->isRegistered<SectionFrameServices>()
                                                      ? *registry->get<SectionFrameServices>()
                                                      : SectionFrameServices{};
            return new GatedSectionFrame(std::move(fields), services, request.parent);
        });
    }

    void registerTools(ToolRegistry& tools) override {
        ServiceRegistry* registry = &m_sl;
        QPointer<SessionHub> hub = m_hub;
        tools.registerTool(MarketWatchToolsDialog::mfaTotp, [registry](QWidget* context) {
            MfaTotpDialog::show(context, [registry] { return new MfaTotpBloc(registry->get<MfaTotpRepository>()); });
        });
        tools.registerTool(MarketWatchToolsDialog::changePassword, [registry, hub](QWidget* context) {
            ChangePasswordDialogOptions options;
            options.clientSession = hub && hub->current() && hub->current()->clientSession;
            options.makeBloc = [registry] { return makeChangePasswordBloc(*registry); };
            options.signOut = [hub] {
                if (hub)
                    hub->requestSignOut();
            };
            const QString userName = hub && hub->current() ? hub->current()->userName : QString();
            ChangePasswordDialog::show(context, userName, std::move(options));
        });
    }

    void subscribeSession(SessionHub& hub) override {
        QPointer<AuthBloc> session(sessionHolder());
        hub.onSignOutRequested(session, [session](SignOutRequest request, const QString& reason) {
            if (!session || session->isClosed())
                return false;
            if (request == SignOutRequest::whileActive && session->state().status == AuthStatus::unauthenticated)
                return false;
            session->add(AuthLogout{reason});
            return true;
        });
        // The sign-out forgets the chart-window stamp and the user prompted for a new password.
        std::shared_ptr<ChartSessionStamp> chartStamp = m_sl.get<ChartSessionStamp>();
        hub.onSigningOut(session, SignOutStep::chartSession, [chartStamp] { chartStamp->forget(); });
        std::shared_ptr<MandatoryChangePasswordFlow> passwordFlow = m_passwordFlow;
        hub.onSigningOut(session, SignOutStep::passwordChangeMarker, [passwordFlow] { passwordFlow->forget(); });
        // The session holder tells the hub every transition and the session it leaves.
        QPointer<SessionHub> hubGuard(&hub);
        session->onTransition(session, [session, hubGuard](const AuthState& previous, const AuthState& current) {
            if (!hubGuard || !session)
                return;
            hubGuard->publish(authSessionOf(*session));
            hubGuard->publishTransition(authSnapshotOf(previous), authSnapshotOf(current));
        });
    }

    void start() override {
        // The application is up: the stored session is checked.
        AuthBloc* bloc = sessionHolder();
        bloc->add(AppInit{});
        bloc->add(CheckAuthStatus{});
    }

private:
    // The session holder of this window, made on first use and owned by the root.
    AuthBloc* sessionHolder() {
        if (m_bloc)
            return m_bloc;
        QPointer<Navigator> nav(m_navigator);
        QPointer<SessionHub> hub = m_hub;
        auto signOut = [hub] {
            if (hub)
                hub->requestSignOut();
        };
        ServiceRegistry* registry = &m_sl;
        // A sign-in that demands a new password opens the mandatory dialog, once per user until
        // the next sign-out.
        m_passwordFlow = std::make_shared<MandatoryChangePasswordFlow>(
            [registry, signOut](QWidget* context, const PasswordPromptUser&, const QString& displayName) {
                ChangePasswordDialogOptions options;
                options.isMandatory = true;
                options.makeBloc = [registry] { return makeChangePasswordBloc(*registry); };
                options.signOut = signOut;
                ChangePasswordDialog::show(context, displayName, std::move(options));
            });
        AuthSessionHooks hooks;
        hooks.navigateToDashboard = [nav] { navigateDesktopAndClearStack(nav.data(), kAuthDashboardRoute); };
        hooks.navigateToSignIn = [nav] { navigateDesktopAndClearStack(nav.data(), kAuthSignInRoute); };
        // The login's chart-window stamp, which the sign-out (and the session cache cleaner)
        // forgets with the session.
        std::shared_ptr<ChartSessionStamp> chartStamp = m_sl.get<ChartSessionStamp>();
        hooks.createChartSessionStamp = [] { return ChartSessionStamp::create(); };
        hooks.bindChartSessionStamp = [chartStamp](const QString& stamp) { chartStamp->bind(stamp); };

        std::shared_ptr<RequestLayer> layer = m_sl.get<RequestLayer>();
        std::shared_ptr<SessionTriggerSettingsStore> triggers = m_sl.get<SessionTriggerSettingsStore>();
        m_bloc = new AuthBloc(
            AuthBlocDependencies{
                .service = *m_sl.get<AuthService>(),
                .storage = m_sl.get<HiveStorage>(),
                .database = m_sl.get<DatabaseHelper>(),
                .tokenRefresh = layer->tokenRefresh(),
                .authHandler = layer->authHandler(),
                .cacheCleaner = *m_sl.get<SessionCacheCleaner>(),
                .triggerSettings = triggers.get(),
                .session = m_hub.data(),
                .environment = m_sl.get<ApiEnvironmentState>().get(),
                .isChartWindowEngine = m_engine.isChartWindowEngine(),
                .hooks = hooks,
            },
            m_root);
        m_bloc->setObjectName(QStringLiteral("session_holder"));
        return m_bloc;
    }

    Engine& m_engine;
    ServiceRegistry& m_sl;
    QWidget* m_root;
    Navigator* m_navigator;
    QPointer<SessionHub> m_hub;
    QPointer<AuthBloc> m_bloc;
    std::shared_ptr<MandatoryChangePasswordFlow> m_passwordFlow;
};

} // namespace

std::unique_ptr<FeatureModule> makeAuthModule(const ModuleMount& mount) {
    return std::make_unique<AuthModule>(mount);
}

} // namespace brakenvale
