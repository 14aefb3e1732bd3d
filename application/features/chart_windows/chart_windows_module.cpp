/*
 * Wires the chart windows into an engine, with a different set of parts for the main engine and
 * for a window engine. In the main engine one launcher serves the opener interfaces, and the
 * session hooks close its windows. In a window engine the page builds a ChartWindowApp and stores
 * it in m_app, through which the bridge later closes the content when the session ends. Services
 * are registered lazily and looked up on first use, so most of the wiring here is lambdas that
 * hold the registry, which must outlive them.
 */
#include "features/chart_windows/chart_windows_module.h"

#include "core/di/engine.h"
#include "core/di/service_registry.h"
#include "core/network/api_environment_state.h"
#include "core/network/token_refresh_service.h"
#include "core/platform/multi_window.h"
#include "core/platform/platform_messenger.h"
#include "core/router/page_registry.h"
#include "core/session/chart_session_stamp.h"
#include "core/session/session_cache_cleaner.h"
#include "core/session/session_hub.h"
#include "core/socket/socket_bootstrap.h"
#include "core/storage/hive_storage.h"
#include "features/binary_trading/domain/binary_trading_workspaces.h"
#include "features/chart_windows/domain/chart_window_args.h"
#include "features/chart_windows/presentation/calyxo_chart_panel.h"
#include "features/chart_windows/presentation/chart_window_app.h"
#include "features/chart_windows/presentation/chart_window_engine_bridge.h"
#include "features/chart_windows/presentation/chart_window_host.h"
#include "features/chart_windows/presentation/chart_window_launcher.h"
#include "features/chart_windows/presentation/chart_window_surfaces.h"
#include "features/chart_windows/presentation/view_chart_opener.h"
#include "features/order_entry/domain/order_ticket_chart.h"
#include "features/trading_chart/domain/chart_live_feed.h"
#include "features/trading_chart/domain/trading_chart_services.h"

#include <QPointer>

namespace brakenvale {
namespace {

constexpr QLatin1StringView kChartWindowRoute{"/chart-window"};

// Gives null for a type that is not registered, so callers can treat the service as absent instead
// of asking the registry for something it lacks.
template <class T>
std::shared_ptr<T> optionalService(ServiceRegistry& sl) {
    return sl.isRegistered<T>() ? sl.get<T>() : nullptr;
}

// A coroutine keeps its by-value parameters in its own frame, so the cleaner stays alive across
// the await even if the caller's copy goes. Without a cleaner the task finishes at once.
QCoro::Task<> clearEngineSession(std::shared_ptr<SessionCacheCleaner> cleaner) {
    if (cleaner)
        co_await cleaner->clearChartEngineSession();
}

// The result is empty in either case, with or without sockets to log out.
QCoro::Task<std::optional<QString>> logoutSockets(std::shared_ptr<SocketBootstrap> sockets) {
    if (sockets)
        co_await sockets->onLogout();
    co_return std::nullopt;
}

// The order ticket's chart, in every engine.
class TicketChart final : public OrderTicketChart {
public:
    // Keeps only a reference, so the registry must outlive this object.
    explicit TicketChart(ServiceRegistry& services) : m_services(services) {}
    QWidget* create(const QString& symbol, const QString& title, std::function<void()> onBack,
                    QWidget* parent) override {
        return createOrderTicketChart(m_services, symbol, title, std::move(onBack), parent);
    }

private:
    ServiceRegistry& m_services;
};

// The binary-trading window's content: the binary workspace of the start symbol, of the session
// signed in when it is built.
std::function<QWidget*(const QString&, std::function<void(const QString&)>, QWidget*)>
makeBinaryWorkspaceFactory(ServiceRegistry& sl) {
    ServiceRegistry* services = &sl;
    // The workspaces service is looked up at each call, not when the factory is made. If it is not
    // registered, the caller gets an empty widget instead of null, and onTitle is not called.
    return [services](const QString& symbol, std::function<void(const QString&)> onTitle, QWidget* parent) -> QWidget* {
        std::shared_ptr<binary::BinaryTradingWorkspaces> workspaces =
            optionalService<binary::BinaryTradingWorkspaces>(*services);
        return workspaces ? workspaces->create(symbol, std::move(onTitle), parent) : new QWidget(parent);
    };
}

// Restored, raised and given the focus.
QCoro::Task<> showOwnWindow(std::shared_ptr<MultiWindow> windows) {
    Result<qint64> own = co_await windows->ownWindowId();
    if (own.isOk())
        co_await windows->show(own.value());
}

class ChartWindowsModule final : public FeatureModule {
public:
    explicit ChartWindowsModule(const ModuleMount& mount)
        : m_sl(mount.services), m_isWindowEngine(mount.engine.isChartWindowEngine()), m_session(&mount.session) {}

    void registerServices(ServiceRegistry& sl) override {
        // Both checks run at this moment, so TradingChartServices must have been registered
        // earlier for the ticket chart to exist, and an OrderTicketChart that is already there is
        // kept.
        if (sl.isRegistered<TradingChartServices>() && !sl.isRegistered<OrderTicketChart>())
            sl.registerLazySingleton<OrderTicketChart>([&sl] { return std::make_shared<TicketChart>(sl); });
        if (!m_isWindowEngine) {
            sl.registerLazySingleton<ChartWindowLauncher>([&sl] {
                return std::make_shared<ChartWindowLauncher>(ChartWindowLauncher::Dependencies{
                    .windows = optionalService<MultiWindow>(sl),
                    .storage = optionalService<HiveStorage>(sl),
                    .stamp = optionalService<ChartSessionStamp>(sl),
                    .environment = optionalService<ApiEnvironmentState>(sl),
                    .limits = {},
                });
            });
            // Both opener interfaces resolve to the same launcher singleton, the one
            // subscribeSession asks to close its windows.
            sl.registerLazySingleton<ChartWindowOpener>([&sl] { return sl.get<ChartWindowLauncher>(); });
            sl.registerLazySingleton<BinaryTradeWindowOpener>([&sl] { return sl.get<ChartWindowLauncher>(); });
            // "View Chart" of the market watch ("Binary Trade" is the binary trading module's).
            sl.registerLazySingleton<MarketWatchChartOpener>(
                [&sl] { return std::make_shared<ViewChartOpener>(sl.get<ChartWindowOpener>(), sl); });
            return;
        }
        // The messenger is dereferenced and so must be registered; the window facility may be
        // null.
        sl.registerLazySingleton<ChartWindowHost>([&sl] {
            return std::make_shared<ChartWindowHost>(*sl.get<PlatformMessenger>(), optionalService<MultiWindow>(sl));
        });
        // Shared between the bridge here and the page in registerPages. The bridge may be created
        // before the page, so it holds the slot and not the widget itself.
        std::shared_ptr<QPointer<ChartWindowApp>> app = m_app;
        sl.registerLazySingleton<ChartWindowEngineBridge>([&sl, app] {
            ChartEngineSessionEndSteps steps;
            // The slot is empty until the page is built and becomes empty again when the widget is
            // deleted; the step then does nothing.
            steps.closeContent = [app] {
                if (*app)
                    (*app)->endSession();
            };
            // Held weakly, so the bridge does not keep the refresh service alive; once it is gone
            // there is nothing to cancel.
            std::weak_ptr<TokenRefreshService> refresh = optionalService<TokenRefreshService>(sl);
            steps.cancelScheduledRefresh = [refresh] {
                if (auto locked = refresh.lock())
                    locked->cancelScheduledRefresh();
            };
            // Looked up once, when the bridge is created: a cleaner missing at that time stays
            // missing for this bridge, and its step completes without work. The same holds for the
            // sockets below.
            std::shared_ptr<SessionCacheCleaner> cleaner = optionalService<SessionCacheCleaner>(sl);
            // The lambda only forwards to a free coroutine. If it were a coroutine itself, its
            // captures would live in the lambda object and not in the coroutine frame.
            steps.clearSession = [cleaner] { return clearEngineSession(cleaner); };
            std::shared_ptr<SocketBootstrap> sockets = optionalService<SocketBootstrap>(sl);
            steps.socketLogout = [sockets] { return logoutSockets(sockets); };
            return std::make_shared<ChartWindowEngineBridge>(*sl.get<ChartWindowHost>(), steps);
        });
    }

    void registerPages(PageRegistry& pages) override {
        // The surface pages belong to both engines, so they are registered before the engine
        // check.
        registerChartSurfacePages(pages, m_sl);
        if (!m_isWindowEngine)
            return;
        ServiceRegistry* sl = &m_sl;
        // A QPointer turns null when the hub is destroyed, so a page built after that gets a null
        // session, not a dangling one.
        QPointer<SessionHub> session = m_session;
        std::shared_ptr<QPointer<ChartWindowApp>> app = m_app;
        pages.registerPage(kChartWindowRoute, [sl, session, app](const PageRequest& request) -> QWidget* {
            std::shared_ptr<ChartWindowArgs> args = optionalService<ChartWindowArgs>(*sl);
            std::weak_ptr<HiveStorage> hive = optionalService<HiveStorage>(*sl);
            // Missing launch arguments lead to the chart, not the binary workspace.
            const bool binary = args && args->isBinaryTrade();
            std::shared_ptr<ChartWindowHost> host = sl->get<ChartWindowHost>();
            // Only one of makeChart and makeBinaryWorkspace is set, according to the launch
            // arguments, and quotes are supplied only for the binary window.
            ChartWindowApp::Dependencies deps{
                .args = args ? *args : ChartWindowArgs(),
                .host = host,
                .bridge = sl->get<ChartWindowEngineBridge>(),
                .windows = optionalService<MultiWindow>(*sl),
                .session = session.data(),
                .hasAccessToken = [hive] { return ChartWindowArgs::hiveHasAccessToken(hive.lock().get()); },
                .makeChart = binary ? nullptr : makeChartWindowSurfaceFactory(*sl),
                .makeBinaryWorkspace = binary ? makeBinaryWorkspaceFactory(*sl) : nullptr,
                .quotes = binary ? std::function<std::shared_ptr<LiveQuoteHolds>()>(
                                       [sl] { return optionalService<LiveQuoteHolds>(*sl); })
                                 : nullptr,
            };
            *app = new ChartWindowApp(std::move(deps), request.parent);
            return app->data();
        });
    }

    void subscribeSession(SessionHub& hub) override {
        if (m_isWindowEngine)
            return;
        // The hooks below use get and not optionalService, because registerServices always
        // registers the launcher in this engine; it has to run before a session event arrives.
        ServiceRegistry* sl = &m_sl;
        // Every sign-out and every sign-in closes the chart windows first (a window of another
        // login is never reused); these steps do not wait for the windows.
        hub.onSigningOut(&m_owner, SignOutStep::chartSession,
                         [sl] { auto closing = sl->get<ChartWindowLauncher>()->closeAllOnSessionEnd(); });
        // QCoro tasks start at once and run on after their Task object is destroyed, so letting
        // the local result go does not stop the closing.
        hub.onSignedIn(&m_owner, [sl](const SignedInSession&) {
            auto closing = sl->get<ChartWindowLauncher>()->closeAllOnSessionEnd();
        });
    }

    void start() override {
        if (m_isWindowEngine)
            return;
        // Chart windows bring the main window back with "window_focus".
        std::shared_ptr<MultiWindow> windows = optionalService<MultiWindow>(m_sl);
        if (!windows)
            return;
        // The handler is stored in the facility itself, so capturing a shared pointer would form a
        // cycle and keep the facility alive for good.
        std::weak_ptr<MultiWindow> weak = windows;
        windows->setCallHandler([weak](const MethodCall& call, MethodReply reply) {
            if (call.method == QLatin1String("window_focus")) {
                if (std::shared_ptr<MultiWindow> facility = weak.lock())
                    auto showing = showOwnWindow(facility);
            }
            // Sent for every method, known or not, and without waiting for the window to be shown.
            reply.success();
        });
    }

private:
    ServiceRegistry& m_sl;
    bool m_isWindowEngine;
    QPointer<SessionHub> m_session;
    // The window engine's window, whose content its session's end closes.
    std::shared_ptr<QPointer<ChartWindowApp>> m_app = std::make_shared<QPointer<ChartWindowApp>>();
    // Passed to the hub as the owner of both session subscriptions.
    QObject m_owner;
};

} // namespace

// The module keeps the mount's registry by reference but not the mount itself, so the registry
// must outlive the module while the mount need not.
std::unique_ptr<FeatureModule> makeChartWindowsModule(const ModuleMount& mount) {
    return std::make_unique<ChartWindowsModule>(mount);
}

} // namespace brakenvale
