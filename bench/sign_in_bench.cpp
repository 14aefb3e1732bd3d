// Signing in at a broker's size through the real program: the host's main window with the root
// view and every feature module, against a sandbox on a thread of its own that holds the broker
// seed (100,000 users below the super administrator, 50,000 clients of one master, 5,000
// symbols). From the press of Login to the market watch on screen (the time), and on until the
// program has nothing left in flight (its sign-in reads: the user tree, the our-net figure, the
// watchlists), with the longest UI-thread stall and the memory. The sandbox's own work runs on
// its thread, so the UI thread pays only for the client's.
#include "bench/ui_stall_probe.h"
#include "core/di/engine.h"
#include "core/network/api_environment_state.h"
#include "core/network/request_layer.h"
#include "core/platform/process_control.h"
#include "core/platform/sound_sink.h"
#include "core/security/memory_secure_storage.h"
#include "core/socket/socket_bootstrap.h"
#include "core/socket/socket_manager.h"
#include "core/storage/database_helper.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "core/themes/theme_controller.h"
#include "core/utils/env_file.h"
#include "desktop_session.h"
#include "host/host.h"
#include "host/main_window.h"
#include "host/platform/host_platform.h"
#include "host/window_hub.h"
#include "injection_container.h"
#include "root/root_view.h"
#include "sandbox/large_seed.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_routes.h"
#include "sandbox/sandbox_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <QCoroTask>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace brakenvale;

// The seeded sandbox on its own thread, made once for the process (seeding takes seconds).
class SeededSandbox {
public:
    SeededSandbox() {
        m_thread.start();
        m_home.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_home,
            [this] {
                m_server = new sandbox::SandboxServer;
                sandbox::registerAllRoutes(*m_server);
                sandbox::seedLarge(*m_server);
                m_server->start();
            },
            Qt::BlockingQueuedConnection);
    }
    ~SeededSandbox() {
        QMetaObject::invokeMethod(
            &m_home, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QString env() const {
        return QStringLiteral("Live_URL=%1\nLive_Socket_URL=%2\nisProdTrue=false\n")
            .arg(m_server->baseUrl().toString(), m_server->socketUrl().toString());
    }

private:
    QThread m_thread;
    QObject m_home;
    sandbox::SandboxServer* m_server = nullptr;
};

// The desktop's own services as doubles that do nothing: no process is started or ended, no
// sound played, no title bar darkened, no update feed read.
class StillProcess : public ProcessControl {
public:
    QString executablePath() const override { return QStringLiteral("/opt/brakenvale/brakenvale"); }
    QStringList arguments() const override { return {}; }
    bool startDetached(const QString&, const QStringList&, const QString&) override { return true; }
    void exitProcess(int) override {}
};
class SilentSink : public SoundSink {
public:
    QCoro::Task<bool> play(SoundRequest) override { co_return true; }
};
class PlainChrome : public host::WindowChrome {
public:
    void setDarkTitleBar(QWidget&) override {}
};
class NoSetup : public host::ProcessSetup {
public:
    void beforeApplication() override {}
    void afterEventLoop() override {}
};
class NoAppcast : public host::AppcastFrontEnd {
public:
    bool setAppDetails(const QString&, const QString&, const QString&) override { return false; }
};

// Turns the event loop until `task` is done.
template <class T>
void finish(QCoro::Task<T> task) {
    bool done = false;
    auto waiting = [](QCoro::Task<T> running, bool& flag) -> QCoro::Task<> {
        co_await running;
        flag = true;
    }(std::move(task), done);
    bench::UiStallProbe::pumpUntil([&] { return done; }, 100'000'000);
}

std::unique_ptr<host::Host> makeHost() {
    host::HostDependencies deps = {};
    deps.platform = host::makeHostPlatform();
    deps.platform.processSetup = std::make_unique<NoSetup>();
    deps.platform.windowChrome = std::make_unique<PlainChrome>();
    deps.platform.appcast = std::make_unique<NoAppcast>();
    deps.process = std::make_unique<StillProcess>();
    deps.sound = std::make_unique<SilentSink>();
    deps.relaunchDelay = std::chrono::milliseconds(0);
    return std::make_unique<host::Host>(std::move(deps));
}

SeededSandbox& seededSandbox() {
    static SeededSandbox sandbox;
    return sandbox;
}

template <class T>
T* visibleNamed(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (T* w : top->findChildren<T*>(name))
            if (w->isVisible())
                return w;
    return nullptr;
}

void typeInto(QWidget* field, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(field);
    if (!edit)
        edit = field->findChild<QLineEdit*>();
    if (!edit)
        return;
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// The program as the entry point starts it, in a fresh folder, at the sign-in page.
class Program {
public:
    explicit Program(const QString& env) {
        QFile file(m_folder.filePath(QStringLiteral(".env")));
        file.open(QIODevice::WriteOnly);
        file.write(env.toUtf8());
        file.close();
        m_host->createMainWindow();
        const QString folder = m_folder.path();
        Engine& engine = m_host->mainEngine();
        auto path = std::make_shared<HivePath>(folder);
        auto hive = std::make_shared<HiveStorage>(path, m_secure);
        finish(hive->init(true, false));
        auto environment = std::make_shared<ApiEnvironmentState>();
        environment->setEnvFile(EnvFile::parse(env));
        ServiceRegistry& sl = engine.registry();
        sl.registerInstance<ApiEnvironmentState>(environment);
        sl.registerInstance<HiveStorage>(hive);
        sl.registerInstance<DatabaseHelper>(std::make_shared<DatabaseHelper>(path, m_secure, true));
        host::MainWindow* main = m_host->mainWindow();
        finish(InjectionContainer::init(engine, main));
        (new ThemeController(false))->attachTo(main);
        auto* root = new RootView(RootView::Dependencies{.socketBootstrap = sl.get<SocketBootstrap>(),
                                                         .socketManager = sl.get<SocketManager>()},
                                  main->pageArea());
        auto* layout = new QVBoxLayout(main->pageArea());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(root);
        mountDesktopSession(engine, *root);
        main->resize(1440, 900);
        main->show();
        QApplication::setActiveWindow(main);
        bench::UiStallProbe::pumpUntil([] { return visibleNamed<QWidget>(QStringLiteral("username_input")); });
    }
    ~Program() {
        // Every request ends before the engine goes (a reply left unread would keep its request
        // waiting for good).
        bench::UiStallProbe::pumpUntil([this] { return quiet(); }, 10'000'000);
        m_host.reset();
        for (int turn = 0; turn < 3; ++turn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Fills the sign-in page as a person does; the Login button, or null.
    QWidget* fillSignIn(const QString& account) {
        const auto known = sandbox::SandboxAccounts::byUserName(account);
        QWidget* server = visibleNamed<QWidget>(QStringLiteral("server_input"));
        if (!known || !server)
            return nullptr;
        typeInto(server, QStringLiteral("Sandbox"));
        QWidget* option = nullptr;
        bench::UiStallProbe::pumpUntil(
            [&] { return (option = visibleNamed<QWidget>(QStringLiteral("server_option_sandbox_primary"))); });
        if (!option)
            return nullptr;
        QTest::mouseClick(option, Qt::LeftButton);
        QCoreApplication::processEvents();
        typeInto(visibleNamed<QWidget>(QStringLiteral("username_input")), account);
        typeInto(visibleNamed<QWidget>(QStringLiteral("password_input")), known->password);
        return visibleNamed<QWidget>(QStringLiteral("login_button"));
    }

    // Whether the program has no request out (and had none for a moment).
    bool quiet() {
        QNetworkAccessManager& network = m_host->mainEngine().registry().get<RequestLayer>()->network();
        if (!m_quiet.isValid() || !network.findChildren<QNetworkReply*>().isEmpty())
            m_quiet.restart();
        return m_quiet.elapsed() >= 500;
    }

private:
    QTemporaryDir m_folder;
    std::shared_ptr<MemorySecureStorage> m_secure = std::make_shared<MemorySecureStorage>();
    std::unique_ptr<host::Host> m_host = makeHost();
    QElapsedTimer m_quiet;
};

// From Login to the market watch shown (the time; `shown_ms` beside it), then on until nothing is
// in flight (`settled_ms`); the longest stall over both, on the wall and the thread's own clock.
void signInBench(benchmark::State& state, const QString& account) {
    SeededSandbox& sandbox = seededSandbox();
    bench::UiStallProbe probe;
    double shown = 0;
    double settled = 0;
    double before = 0;
    double after = 0;
    bool failed = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto program = std::make_unique<Program>(sandbox.env());
        QWidget* login = program->fillSignIn(account);
        if (!login) {
            state.SkipWithError("the sign-in page could not be filled");
            failed = true;
            break;
        }
        before = bench::residentMb();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        probe.begin();
        QTest::mouseClick(login, Qt::LeftButton);
        const bool opened = bench::UiStallProbe::pumpUntil(
            [] { return visibleNamed<QWidget>(QStringLiteral("market_watch_page")) != nullptr; }, 10'000'000);
        shown = double(clock.nsecsElapsed()) / 1e6;
        bench::UiStallProbe::pumpUntil([&] { return program->quiet() || clock.elapsed() > 120'000; }, 100'000'000);
        settled = double(clock.nsecsElapsed()) / 1e6;
        probe.end();
        after = bench::residentMb();
        state.PauseTiming();
        program.reset();
        state.ResumeTiming();
        if (!opened) {
            state.SkipWithError("the market watch did not open");
            failed = true;
            break;
        }
    }
    if (failed)
        return;
    state.counters["shown_ms"] = shown;
    state.counters["settled_ms"] = settled;
    state.counters["stall_ms"] = probe.longestMs();
    state.counters["stall_cpu_ms"] = probe.longestCpuMs();
    state.counters["rss_mb"] = after;
    state.counters["rss_growth_mb"] = after - before;
}

// The super administrator, 100,000 users below it.
void BM_SignInSuperAdmin(benchmark::State& state) {
    signInBench(state, QStringLiteral("superadmin"));
}
BENCHMARK(BM_SignInSuperAdmin)->Iterations(3)->Unit(benchmark::kMillisecond);

// The big master, 50,000 clients directly below it.
void BM_SignInMaster(benchmark::State& state) {
    signInBench(state, QStringLiteral("lgmaster"));
}
BENCHMARK(BM_SignInMaster)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
