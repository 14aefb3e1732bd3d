// The journey harness: the program started, ended and restarted over the sandbox, its window, routes
// and settling, the UI thread's watch and the held typing pauses, signing in and out, and the menus.
#include "tests/journeys/journey_harness.h"

#include "core/widgets/common/after_next_frame.h"
#include "root/storage_notices.h"
#include "tests/journeys/journey_harness_support.h"
#include "tests/journeys/journey_stall_watch.h"

#include <cstdio>

namespace brakenvale::test {

namespace {

// Each step's longest stretch of the program's own work, and every stretch past a frame, as the
// run's log shows them.
void printSlices(const JourneyStallWatch& watch) {
    const auto ms = [](qint64 ns) { return QString::number(double(ns) / 1e6, 'f', 1); };
    for (const JourneyStallWatch::Step& step : watch.steps()) {
        if (step.where.isEmpty())
            continue; // nothing judged in it (the start, when the journey signs in at once)
        std::printf("[ui slices] %s: longest %s ms, %s\n", qPrintable(step.name), qPrintable(ms(step.longestOwnNs)),
                    qPrintable(step.where));
    }
    for (const JourneyStallWatch::Slice& slice : watch.slicesOverAFrame())
        std::printf("[ui slices] over a frame: %s ms in %s, %s\n", qPrintable(ms(slice.ownNs)), qPrintable(slice.step),
                    qPrintable(slice.where));
    for (const auto& [step, sleep] : watch.longSleeps())
        std::printf("[ui sleeps] %s ms in %s, in the call %s\n%s%s", qPrintable(ms(sleep.toNs - sleep.fromNs)),
                    qPrintable(step), sleep.syscall.constData(), sleep.kernelStack.constData(),
                    qPrintable(sleep.callStack));
    std::fflush(stdout);
}

constexpr QLatin1StringView kJourneyServerSearch{"Sandbox"};

constexpr QLatin1StringView kJourneyServerOption{"server_option_sandbox_primary"};

class JourneyPauseTimer;

// The typing pauses' clock: a pause whose time is up waits while the journey holds the clock.
struct JourneyPauseClock {
    bool held = false;
    QList<JourneyPauseTimer*> due;
};

JourneyPauseClock& journeyPauseClock() {
    static JourneyPauseClock clock;
    return clock;
}

class JourneyPauseTimer final : public DebounceTimer {
public:
    JourneyPauseTimer() {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (journeyPauseClock().held)
                journeyPauseClock().due << this;
            else
                fire();
        });
    }
    ~JourneyPauseTimer() override { journeyPauseClock().due.removeAll(this); }
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        journeyPauseClock().due.removeAll(this);
        m_fire = std::move(fire);
        m_timer.start(delay);
    }
    void stop() override {
        journeyPauseClock().due.removeAll(this);
        m_timer.stop();
    }
    void fire() {
        // The search may end what holds this timer: the call runs from a copy.
        const std::function<void()> call = m_fire;
        if (call)
            call();
    }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

} // namespace

JourneyTest::JourneyTest() = default;

JourneyTest::~JourneyTest() = default;

void JourneyTest::SetUp() {
    SandboxFixture::SetUp();

    ASSERT_TRUE(m_folder.isValid());
    seedSandbox(server());
    const QString env = programEnv();
    QFile file(m_folder.filePath(QStringLiteral(".env")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(env.toUtf8());
    file.close();
    m_secure = std::make_shared<MemorySecureStorage>();
    journeyPauseClock() = {};
    setDebounceTimerSource([] { return std::make_unique<JourneyPauseTimer>(); });
    startProgram();
}

void JourneyTest::startProgram() {
    QFile file(m_folder.filePath(QStringLiteral(".env")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString env = QString::fromUtf8(file.readAll());
    file.close();

    // Chart and binary-trading windows start through the program's own entry point.
    ASSERT_TRUE(m_host.host->createMainWindow());
    const QString folder = m_folder.path();
    std::shared_ptr<MemorySecureStorage> secure = m_secure;
    host::test::startWindowsAsTheProgram(m_host.host->windows(), folder, secure);

    // The main engine as the entry point configures it, its stores in the test's folder.
    Engine& engine = m_host.host->mainEngine();
    registerProgramStores(engine, folder, secure, env);
    ServiceRegistry& sl = engine.registry();
    registerBeforeStart(sl);
    host::MainWindow* main = m_host.host->mainWindow();
    ASSERT_TRUE(runTask(InjectionContainer::init(engine, main)));
    (new ThemeController(false))->attachTo(main);
    m_root = new RootView(
        RootView::Dependencies{.socketBootstrap = sl.get<SocketBootstrap>(), .socketManager = sl.get<SocketManager>()},
        main->pageArea());
    auto* layout = new QVBoxLayout(main->pageArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_root);
    // As the program does: the sign-in page's modules, the rest after its first frame.
    runAfterNextFrame(main, std::chrono::milliseconds(500),
                      mountDesktopSession(engine, *m_root, QStringLiteral("/"), DesktopMount::signInPageFirst));
    tellStorageNotices(engine, main);
    main->resize(1440, 900);
    main->show();
    QApplication::setActiveWindow(main);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    ASSERT_TRUE(waitForNamed(QStringLiteral("username_input"), nullptr, 15s)) << "the sign-in page";
    if (!m_watch) {
        m_watch = std::make_unique<JourneyStallWatch>();
        m_watch->setBusyLimit(qint64(m_stallBudget.count()) * 1'000'000);
        m_watch->setWaitLimit(qint64(m_waitBudget.count()) * 1'000'000);
        JourneyStallWatch* watch = m_watch.get();
        GalleryShots::setDrawingObserver([watch](bool drawing) {
            if (drawing)
                watch->pause();
            else
                watch->resume();
        });
    } else {
        m_watch->resume();
    }
    m_watch->watchServer(&server());
}

void JourneyTest::TearDown() {
    endProgram();
    GalleryShots::setDrawingObserver({});
    if (m_watch) {
        RecordProperty("longest_ui_slice_ms", int(m_watch->longestOwnNs() / 1'000'000));
        RecordProperty("longest_ui_slice_at", m_watch->longestOwnWhere().toStdString());
        printSlices(*m_watch);
    }
    m_watch.reset();
    setDebounceTimerSource({});
    journeyPauseClock() = {};
    SandboxFixture::TearDown();
}

void JourneyTest::beginStep(const QString& name) {
    if (m_watch)
        m_watch->beginStep(name);
}

void JourneyTest::restartProgram() {
    endProgram();
    m_host = host::test::HostFixture{};
    startProgram();
}

void JourneyTest::endProgram() {
    if (m_watch)
        m_watch->pause();
    // A reply that arrives after the window's engine is gone resumes its request's coroutine
    // in a destroyed data source (a fault of the program, reported): the window is taken down
    // once the program has sent the sandbox nothing new for a moment, so nothing is in flight.
    qsizetype seen = -1;
    QElapsedTimer quiet;
    waitUntil(
        [&] {
            if (server().captured().size() != seen) {
                seen = server().captured().size();
                quiet.restart();
            }
            return quiet.elapsed() >= 150;
        },
        3s);
    // Every engine's requests end before the engines go (a reply the program has not yet read
    // would leave its request waiting for good once the engine is gone).
    if (m_host.host) {
        host::WindowHub& hub = m_host.host->windows();
        for (qint64 id : hub.windowIds()) {
            host::WindowController* controller = hub.controller(id);
            if (controller && controller->engine().registry().isRegistered<RequestLayer>())
                test::finishRequestsInFlight(controller->engine().registry().get<RequestLayer>()->network());
        }
    }
    // Nothing of a session that ended is left once its pages are closed and its calls are back.
    if (m_host.host) {
        EXPECT_EQ(m_host.host->mainEngine().registry().endedSessionObjectNames().join(", ").toStdString(), "")
            << "left of an ended session";
    }
    m_root = nullptr;
    m_host.host.reset();
    // What still waited on the engine (a socket's close, a poll's pause) was settled as the
    // engine went and resumes from the event loop: it ends here, not past the end of the test.
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QString JourneyTest::openRoute(const QString& name) {
    auto* navigator = m_root ? m_root->findChild<Navigator*>() : nullptr;
    if (!navigator)
        return {};
    navigator->pushNamed(name);
    settle();
    return topRoute();
}

QString JourneyTest::topRoute() const {
    auto* navigator = m_root ? m_root->findChild<Navigator*>() : nullptr;
    const std::optional<RouteInfo> top = navigator ? navigator->topRoute() : std::nullopt;
    return top ? top->name : QString();
}

QWidget& JourneyTest::window() const {
    return *m_host.host->mainWindow();
}

QList<QWidget*> JourneyTest::visibleWindows() {
    QList<QWidget*> out;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->isWindow())
            out << top;
    return out;
}

void JourneyTest::settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    journeyRunDeferredDeletes();
}

void JourneyTest::waitForStill() {
    const auto animating = [] {
        for (QWidget* top : visibleWindows())
            for (const QAbstractAnimation* animation : top->findChildren<QAbstractAnimation*>())
                if (animation->state() == QAbstractAnimation::Running)
                    return true;
        return false;
    };
    qsizetype seen = -1;
    QElapsedTimer quiet;
    waitUntil(
        [&] {
            if (server().captured().size() != seen || animating()) {
                seen = server().captured().size();
                quiet.restart();
            }
            return quiet.elapsed() >= 150;
        },
        5s);
}

void JourneyTest::holdTypingPauses() {
    journeyPauseClock().held = true;
}

void JourneyTest::endTypingPauses() {
    journeyPauseClock().held = false;
    while (!journeyPauseClock().due.isEmpty())
        journeyPauseClock().due.takeFirst()->fire();
    settle();
}

::testing::AssertionResult JourneyTest::signIn(const QString& account) {
    beginStep(QStringLiteral("sign in as ") + account);
    const auto known = sandbox::SandboxAccounts::byUserName(account);
    if (!known)
        return ::testing::AssertionFailure() << "no sandbox account " << account.toStdString();
    QWidget* server = waitForNamed(QStringLiteral("server_input"));
    if (!server)
        return ::testing::AssertionFailure() << "no server field on the sign-in page";
    if (auto result = typeInto(server, kJourneyServerSearch); !result)
        return result;
    QWidget* option = waitForNamed(kJourneyServerOption);
    if (!option)
        return ::testing::AssertionFailure() << "the sandbox's server is not offered";
    click(option);
    settle();
    if (auto result = typeInto(QStringLiteral("username_input"), account); !result)
        return result;
    if (auto result = typeInto(QStringLiteral("password_input"), known->password); !result)
        return result;
    QWidget* login = visibleNamed(QStringLiteral("login_button"));
    if (!login)
        return ::testing::AssertionFailure() << "no Login button";
    click(login);
    if (!waitForNamed(QStringLiteral("market_watch_page"), nullptr, 15s))
        return ::testing::AssertionFailure()
               << "the market watch did not open after signing in as " << account.toStdString()
               << " (toast: " << toastText().toStdString() << ")";
    // The rail is made again for the role once the signed-in record arrives.
    if (!waitUntil([&] { return visibleNamed(QStringLiteral("nav_tab_view")) != nullptr; }, 10s))
        return ::testing::AssertionFailure() << "the rail's View tab did not show";
    // A rail shown before the signed-in record is back is made again when it arrives: a person
    // reaches for the rail once the window has stopped changing.
    waitForStill();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::signOut() {
    // The rail may be built again as the session's data comes in (a trade's wallet update): a
    // button that goes before the click is found again, as a person looks again.
    ::testing::AssertionResult clicked = ::testing::AssertionFailure() << "no log-out button";
    for (int look = 0; look < 3 && !clicked; ++look) {
        QWidget* logout = waitForNamed(QStringLiteral("logout_button"), nullptr, 5s);
        if (!logout)
            return ::testing::AssertionFailure() << "no log-out button";
        clicked = clickAt(logout, logout->rect().center());
    }
    if (!clicked)
        return clicked;
    // A confirmation, where the shell asks for one.
    waitUntil([&] { return visibleNamed(QStringLiteral("username_input")) || !dialogTitles().isEmpty(); }, 5s);
    if (!visibleNamed(QStringLiteral("username_input"))) {
        for (const QString yes : {"Logout", "Yes", "Confirm"})
            if (clickButton(yes, dialogTitles().isEmpty() ? nullptr : dialogTitled(dialogTitles().last())))
                break;
    }
    if (!waitForNamed(QStringLiteral("username_input"), nullptr, 10s))
        return ::testing::AssertionFailure() << "the sign-in page did not come back";
    settle();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult JourneyTest::openMenu(const QStringList& path) {
    if (path.isEmpty())
        return ::testing::AssertionFailure() << "an empty menu path";
    const auto railTabs = [this] {
        QList<QWidget*> tabs;
        for (QWidget* w : journeyVisibleWidgets(&window()))
            if (w->objectName().startsWith(QLatin1String("nav_tab_")) && !w->accessibleName().isEmpty())
                tabs << w;
        return tabs;
    };
    const auto menuRow = [this](const QString& label) -> QWidget* {
        for (QWidget* w : journeyVisibleWidgets(&window()))
            if (w->objectName().startsWith(QLatin1String("nav_menu_")) && w->accessibleName() == label)
                return w;
        return nullptr;
    };
    const auto menuRowShown = [this] {
        for (QWidget* w : journeyVisibleWidgets(&window()))
            if (w->objectName().startsWith(QLatin1String("nav_menu_")))
                return true;
        return false;
    };
    QWidget* tab = nullptr;
    waitUntil(
        [&] {
            for (QWidget* w : railTabs())
                if (w->accessibleName() == path.first())
                    return (tab = w) != nullptr;
            return false;
        },
        path.size() > 1 ? 2s : 10s);
    if (tab) {
        click(tab);
        settle();
    } else if (path.size() > 1) {
        // A tab with a menu shows the entry last chosen from it in place of its own name: look
        // for the entry under each tab, as a person who does not remember where it was would.
        // The rail may be made again on a click: its tabs are looked up afresh every time.
        for (int i = 0;; ++i) {
            const QList<QWidget*> tabs = railTabs();
            if (i >= tabs.size())
                break;
            QPointer<QWidget> candidate = tabs[i];
            if (candidate->accessibleName() == QLatin1String("Market Watch") ||
                candidate->accessibleName() == QLatin1String("Dashboard"))
                continue; // tabs without a menu
            click(candidate);
            if (waitUntil([&] { return menuRow(path[1]) != nullptr; }, 500ms)) {
                tab = candidate;
                break;
            }
            // Escape closes the open menu (it lies over the rail's tabs); else a second click on
            // the tab does.
            if (menuRowShown())
                pressKey(Qt::Key_Escape);
            if (candidate && menuRowShown())
                click(candidate);
            settle();
        }
    }
    if (!tab) {
        QStringList tabs;
        for (QWidget* w : railTabs())
            tabs << w->accessibleName();
        return ::testing::AssertionFailure() << "no rail tab leads to " << path.join(u'>').toStdString()
                                             << " (tabs: " << tabs.join(u',').toStdString() << ")";
    }
    for (qsizetype i = 1; i < path.size(); ++i) {
        QWidget* row = nullptr;
        waitUntil([&] { return (row = menuRow(path[i])) != nullptr; }, i == 1 ? 2s : 5s);
        // The rail is made again when the session's settings arrive, which closes a menu just
        // opened: a person clicks the tab again.
        for (int again = 0; i == 1 && !row && again < 2; ++again) {
            QWidget* retab = nullptr;
            for (QWidget* w : railTabs())
                if (w->accessibleName() == path.first() || w == tab)
                    retab = w;
            if (!retab || menuRowShown())
                break;
            click(retab);
            waitUntil([&] { return (row = menuRow(path[i])) != nullptr; }, 3s);
        }
        if (!row) {
            QStringList shown;
            for (QWidget* w : journeyVisibleWidgets(&window()))
                if (w->objectName().startsWith(QLatin1String("nav_menu_")))
                    shown << w->accessibleName();
            return ::testing::AssertionFailure()
                   << "no entry " << path[i].toStdString() << " in the " << path[i - 1].toStdString()
                   << " menu (shown: " << shown.join(u',').toStdString() << ")";
        }
        click(row);
        settle();
    }
    return ::testing::AssertionSuccess();
}

} // namespace brakenvale::test
