#pragma once

// The real program for benchmarks: the host's main window with the root view and every feature
// module, as the entry point starts it in a fresh folder, against a sandbox on a thread of its own
// (so that the UI thread pays only for the client's work).
#include "bench/seeded_sandbox.h"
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
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <QCoroTask>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace brakenvale::bench {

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
inline void finish(QCoro::Task<T> task) {
    bool done = false;
    auto waiting = [](QCoro::Task<T> running, bool& flag) -> QCoro::Task<> {
        co_await running;
        flag = true;
    }(std::move(task), done);
    UiStallProbe::pumpUntil([&] { return done; }, 100'000'000);
}

inline std::unique_ptr<host::Host> makeHost() {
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

template <class T>
T* visibleNamed(const QString& name) {
    for (QWidget* top : QApplication::topLevelWidgets())
        for (T* w : top->findChildren<T*>(name))
            if (w->isVisible())
                return w;
    return nullptr;
}

inline void typeInto(QWidget* field, const QString& text) {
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
        UiStallProbe::pumpUntil([] { return visibleNamed<QWidget>(QStringLiteral("username_input")); });
    }
    ~Program() {
        // Every request ends before the engine goes (a reply left unread would keep its request
        // waiting for good).
        UiStallProbe::pumpUntil([this] { return quiet(); }, 10'000'000);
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
        UiStallProbe::pumpUntil(
            [&] { return (option = visibleNamed<QWidget>(QStringLiteral("server_option_sandbox_primary"))); },
            10'000'000);
        if (!option)
            return nullptr;
        QTest::mouseClick(option, Qt::LeftButton);
        QCoreApplication::processEvents();
        typeInto(visibleNamed<QWidget>(QStringLiteral("username_input")), account);
        typeInto(visibleNamed<QWidget>(QStringLiteral("password_input")), known->password);
        return visibleNamed<QWidget>(QStringLiteral("login_button"));
    }

    // The main window's engine registry and its window, for a bench that opens a screen as its
    // module opens it.
    ServiceRegistry& registry() { return m_host->mainEngine().registry(); }
    QWidget* window() { return m_host->mainWindow(); }

    // Whether the program has no request out (and had none for a moment).
    bool quiet() {
        auto* network = qobject_cast<QNetworkAccessManager*>(
            m_host->mainEngine().registry().get<RequestLayer>()->network().manager());
        if (!m_quiet.isValid() || (network && !network->findChildren<QNetworkReply*>().isEmpty()))
            m_quiet.restart();
        return m_quiet.elapsed() >= 500;
    }

private:
    QTemporaryDir m_folder;
    std::shared_ptr<MemorySecureStorage> m_secure = std::make_shared<MemorySecureStorage>();
    std::unique_ptr<host::Host> m_host = makeHost();
    QElapsedTimer m_quiet;
};

} // namespace brakenvale::bench
