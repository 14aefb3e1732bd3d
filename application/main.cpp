#include "main.h"

#include "core/di/engine.h"
#include "core/network/api_environment_state.h"
#include "core/network/request_layer.h"
#include "core/platform/app_process_restart.h"
#include "core/platform/process_control.h"
#include "core/security/memory_secure_storage.h"
#include "core/socket/qt_live_session_sources.h"
#include "core/socket/socket_bootstrap.h"
#include "core/socket/socket_manager.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "core/themes/theme_controller.h"
#include "core/utils/after_start_holds.h"
#include "core/utils/env_file.h"
#include "core/widgets/common/after_next_frame.h"
#include "core/widgets/desktop/common/acting_form_watch.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/enter_presses_buttons.h"
#include "core/widgets/desktop/common/tool_tip_look.h"
#include "core/widgets/desktop/common/window_context.h"
#include "desktop_session.h"
#include "features/chart_windows/domain/chart_window_args.h"
#include "injection_container.h"
#include "root/bootstrap_view.h"
#include "root/crash_reporter.h"
#include "root/desktop_window.h"
#include "root/global_dependencies.h"
#include "root/root_view.h"
#include "root/shared_pool_hold.h"
#include "root/startup_logging.h"
#include "root/storage_notices.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {
namespace {

StorageStartup platformStorage(std::shared_ptr<SecureStorage> secure) {
    auto path = std::make_shared<HivePath>();
    StorageStartup startup;
    startup.secureStorage = secure;
    startup.hiveStorage = [path, secure] { return std::make_shared<HiveStorage>(path, secure); };
    startup.database = [path, secure](bool memoryOnly) {
        return std::make_shared<DatabaseHelper>(path, secure, memoryOnly);
    };
    startup.deferDatabase = true;
    startup.deferCredentials = true;
    return startup;
}

// Restarting and ending the program through the host, ending the live session first.
void registerProcessRestart(Engine& engine, PlatformMessenger& messenger) {
    ServiceRegistry& sl = engine.registry();
    if (sl.isRegistered<AppProcessRestart>())
        return;
    PlatformMessenger* channelHost = &messenger;
    sl.registerLazySingleton<AppProcessRestart>([&sl, channelHost] {
        std::shared_ptr<ProcessControl> process(makeSystemProcessControl());
        std::shared_ptr<SocketBootstrap> sockets =
            sl.isRegistered<SocketBootstrap>() ? sl.get<SocketBootstrap>() : std::shared_ptr<SocketBootstrap>();
        auto restart = std::make_shared<AppProcessRestart>(AppProcessRestart::Dependencies{
            .messenger = *channelHost,
            .process = *process,
            .socketBootstrap = sockets,
        });
        // The restart borrows the process control: keep it as long.
        return std::shared_ptr<AppProcessRestart>(restart.get(), [restart, process](AppProcessRestart*) mutable {
            restart.reset();
            process.reset();
        });
    });
}

// The main window opens at the size and place the desktop configuration gives it once the
// services are up (which then changes nothing), so that its first frame is not drawn at the
// host's default size and everything again at the final one.
void placeStartupWindow(QWidget* window) {
    if (!window || window->isVisible())
        return;
    QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect frame(QPoint(), desktopWindowSize(available.size()));
    frame.moveCenter(available.center());
    window->resize(frame.size());
    window->move(frame.topLeft());
}

QString describe(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The route a chart or binary-trading window's engine starts at (the chart windows register it).
constexpr QLatin1StringView kChartWindowRoute{"/chart-window"};

// The main engine's root mounts the modules of the sign-in page first; `rest`, when given, is set
// to the step that mounts the others (see mountDesktopSession).
std::unique_ptr<RootView> buildRootView(Engine& engine, QWidget* window, std::function<void()>* rest = nullptr) {
    ServiceRegistry& sl = engine.registry();
    auto root = std::make_unique<RootView>(RootView::Dependencies{
        .socketBootstrap = sl.get<SocketBootstrap>(),
        .socketManager = sl.get<SocketManager>(),
    });
    // Error toasts pass the session-end filter of this engine's request layer.
    if (window)
        WindowContext::of(window)->toastSuppression = sl.get<RequestLayer>()->toastSuppression().predicate();
    std::function<void()> later =
        mountDesktopSession(engine, *root, engine.isChartWindowEngine() ? kChartWindowRoute : QStringLiteral("/"),
                            rest ? DesktopMount::signInPageFirst : DesktopMount::whole);
    if (rest)
        *rest = std::move(later);
    return root;
}

// What the main window's start holds back until its first page's frame, rather than the start-up
// view's: the shared pool's threads, the network information's backend (its plugins, the system's
// network service and the shell's first connectivity check) and the steps held for it
// (`runAfterStartHolds`: the single-instance guard's socket). Every path of the start ends them.
void beginStartHolds() {
    SharedPoolHold::begin();
    holdNetworkInformation();
}

void endStartHolds() {
    SharedPoolHold::end();
    releaseNetworkInformation();
    endHeldSteps();
}

// A start whose page never draws (its window minimised) opens the database after this.
constexpr std::chrono::milliseconds kFirstPageFrameWait{500};

// The main engine's database and credential store are reached once the first page's frame is
// on the screen. A database file found damaged at that opening is kept aside and replaced, and
// the window says so, as it says what the box store told meanwhile (its file moved aside at its
// opening, a write that did not reach the disk) and tells later.
void openStorageAfterFirstPage(QPointer<Engine> engine, QWidget* window, StorageStartup storage) {
    QPointer<QWidget> shown(window);
    runAfterNextFrame(window, kFirstPageFrameWait, [engine, storage, shown] {
        if (!engine)
            return;
        if (shown)
            tellStorageNotices(*engine, shown);
        auto credentials = readHeldCredentials(*engine, storage);
        auto database = openHeldDatabase(*engine, storage);
    });
}

QCoro::Task<> runMainStartup(QPointer<BootstrapView> view, QPointer<Engine> engine, GlobalDependencyInputs inputs,
                             std::shared_ptr<CrashReporter> crashReporter, std::function<void()> closeSubWindows) {
    std::exception_ptr failure;
    try {
        co_await configureGlobalDependencies(*engine, inputs);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!engine || !view) {
        endStartHolds();
        co_return;
    }
    if (failure) {
        endStartHolds();
        const QString error = describe(failure);
        logStartupWarning(QStringLiteral("Startup failed: ") + error);
        crashReporter->captureStartupFailure(error, QStringLiteral("startup"));
        view->showFailure(error);
        co_return;
    }
    crashReporter->setEnvironmentTag(apiEnvironmentName(engine->registry().get<ApiEnvironmentState>()->current()));
    if (closeSubWindows)
        closeSubWindows();
    try {
        std::function<void()> mountRest;
        std::unique_ptr<RootView> root = buildRootView(*engine, inputs.window, &mountRest);
        view->showReady(root.release());
        QWidget* shown = inputs.window ? inputs.window.data() : view.data();
        // The modules the sign-in page does not stand on.
        runAfterNextFrame(shown, kFirstPageFrameWait, std::move(mountRest));
        runAfterNextFrame(shown, kFirstPageFrameWait, [] { endStartHolds(); });
        openStorageAfterFirstPage(engine, shown, inputs.storage);
    } catch (...) {
        endStartHolds();
        const QString error = describe(std::current_exception());
        logStartupWarning(QStringLiteral("Startup failed: ") + error);
        crashReporter->captureStartupFailure(error, QStringLiteral("startup"));
        view->showFailure(error);
    }
}

// The window's fonts, tooltips and theme, and the start-up view in its page area.
BootstrapView* showBootstrapView(ApplicationWindow& app, const QString& failureTitle) {
    AppFonts::prepareFirstScreen();
    installToolTipLook();
    installEnterPressesButtons();
    installActingFormWatch();
    if (app.window && !ThemeController::of(app.window)) {
        auto* theme = new ThemeController(false);
        theme->attachTo(app.window);
    }
    auto* view = new BootstrapView(app.pageArea);
    view->setFailureTitle(failureTitle);
    if (app.pageArea) {
        auto* layout = app.pageArea->layout();
        if (!layout) {
            layout = new QVBoxLayout(app.pageArea);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(view);
    }
    view->show();
    return view;
}

GlobalDependencyInputs dependencyInputs(const ApplicationWindow& app, const QString& envPath,
                                        std::shared_ptr<SecureStorage> secure) {
    GlobalDependencyInputs inputs;
    inputs.envFilePath = envPath;
    inputs.storage = platformStorage(std::move(secure));
    inputs.window = app.window;
    QPointer<QWidget> window = app.window;
    inputs.registerServices = [window](Engine& target) { return InjectionContainer::init(target, window); };
    return inputs;
}

GlobalDependencyOptions chartWindowOptions() {
    GlobalDependencyOptions options;
    options.allowDestructiveHiveRecovery = false;
    options.configureDesktopWindow = false;
    return options;
}

// A window opens only the price and the account connections.
QStringList chartWindowSockets() {
    return {QStringLiteral("price_feed"), QStringLiteral("orders")};
}

void logChartWindowApi(const ApiEnvironmentState& environment) {
    logStartup(QStringLiteral("Chart window API: ") + apiEnvironmentName(environment.current()).toUpper() +
               QStringLiteral(" \u2192 ") + environment.url());
}

// A chart or binary-trading window's start: the environment of its arguments, the services
// without the main window's set-up and without destructive recovery, the session of the
// arguments, the price and account connections when it has a token, then its window's page.
QCoro::Task<> runChartWindowStartup(QPointer<BootstrapView> view, QPointer<Engine> engine,
                                    GlobalDependencyInputs inputs, ChartWindowArgs args) {
    std::exception_ptr failure;
    try {
        co_await yieldToUi();
        if (!engine)
            co_return;
        std::shared_ptr<ApiEnvironmentState> environment = engine->registry().get<ApiEnvironmentState>();
        args.applyApiEnvironment(*environment);
        const GlobalDependencyOptions options = chartWindowOptions();
        co_await configureGlobalDependencies(*engine, inputs, options);
        if (!engine)
            co_return;
        ServiceRegistry& sl = engine->registry();
        std::shared_ptr<HiveStorage> hive = sl.isRegistered<HiveStorage>() ? sl.get<HiveStorage>() : nullptr;
        if (hive) {
            co_await args.seedSessionInto(*hive, environment.get());
            if (!engine)
                co_return;
        }
        logChartWindowApi(*environment);
        if (ChartWindowArgs::hiveHasAccessToken(hive.get())) {
            std::shared_ptr<SocketBootstrap> sockets = sl.get<SocketBootstrap>();
            const QStringList keys = chartWindowSockets();
            co_await sockets->onLogin(keys);
            if (!engine)
                co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!engine || !view)
        co_return;
    if (!failure) {
        try {
            std::unique_ptr<RootView> root = buildRootView(*engine, inputs.window);
            view->showReady(root.release());
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
    }
    const QString error = describe(failure);
    logStartupWarning(QStringLiteral("Chart window startup failed: ") + error);
    view->showFailure(error);
}

void startChartWindow(ApplicationWindow& app, ChartWindowArgs args, const QString& envPath) {
    Engine& engine = app.engine;
    engine.setChartWindowEngine(true);
    engine.registry().registerInstance<ChartWindowArgs>(std::make_shared<ChartWindowArgs>(args));
    BootstrapView* view = showBootstrapView(app, QStringLiteral("Chart window failed to start."));
    // A window engine keeps its secrets in memory, apart from the main engine's credential store.
    GlobalDependencyInputs inputs = dependencyInputs(app, envPath, std::make_shared<MemorySecureStorage>());
    QPointer<BootstrapView> guardView(view);
    QPointer<Engine> guardEngine(&engine);
    QTimer::singleShot(0, view, [guardView, guardEngine, inputs, args] {
        if (guardView && guardEngine)
            auto running = runChartWindowStartup(guardView, guardEngine, inputs, args);
    });
}

} // namespace

void startApplication(ApplicationWindow app) {
    Engine& engine = app.engine;

    auto environment = std::make_shared<ApiEnvironmentState>();
    const QString envPath = QDir(app.programFolder).filePath(QStringLiteral(".env"));
    Result<EnvFile> env = EnvFile::load(envPath);
    if (env.isOk())
        environment->setEnvFile(env.value());
    else
        logStartup(QStringLiteral("Loading the environment file failed; start-up continues with defaults: ") +
                   env.failure().message());
    environment->setCurrent(ApiEnvironment::prod);
    engine.registry().registerInstance<ApiEnvironmentState>(environment);

    // An engine launched with window arguments is a chart or binary-trading window.
    if (std::optional<ChartWindowArgs> args = ChartWindowArgs::tryParse(app.arguments)) {
        startChartWindow(app, *args, envPath);
        return;
    }
    if (app.engine.isChartWindowEngine()) {
        logStartupWarning(QStringLiteral("A window was launched without usable arguments; it stays empty"));
        return;
    }
    if (app.closeSubWindows)
        app.closeSubWindows();
    registerProcessRestart(engine, app.messenger);

    auto crashReporter = std::make_shared<CrashReporter>(CrashReporter::sentryDsn(*environment));
    crashReporter->setEnvironmentTag(apiEnvironmentName(environment->current()));
    crashReporter->start(false);

    placeStartupWindow(app.window);
    // Until the first page's frame, which ends the holds on every path of the start.
    beginStartHolds();
    BootstrapView* view = showBootstrapView(app, QStringLiteral("App failed to start."));
    GlobalDependencyInputs inputs = dependencyInputs(app, envPath, app.secureStorage);

    // After the first frame, so that the start-up screen is on screen while services start.
    QPointer<BootstrapView> guardView(view);
    QPointer<Engine> guardEngine(&engine);
    QTimer::singleShot(0, view, [guardView, guardEngine, inputs, crashReporter, close = app.closeSubWindows] {
        if (guardView && guardEngine)
            auto running = runMainStartup(guardView, guardEngine, inputs, crashReporter, close);
        else
            endStartHolds();
    });
}

} // namespace brakenvale
