/*
 * Checks how ChartWindowLauncher opens, reuses and closes chart and binary-trade windows, using a
 * fake window facility that records creations, calls, shows and hides. The fixture signs a user in
 * through storage and the in-memory stamp, and adds the main window with id 0. A test then places
 * existing windows with encoded arguments, runs an open or a close, and reads the fake's records.
 * Which window is reused depends on symbol, kind and session stamp together. Several tests delay
 * creation so that a second open, a time limit or a sign-out falls in the middle of an open.
 */
#include "core/network/api_environment_state.h"
#include "core/security/memory_secure_storage.h"
#include "core/session/chart_session_stamp.h"
#include "core/storage/hive_storage.h"
#include "features/chart_windows/domain/chart_window_args.h"
#include "features/chart_windows/presentation/chart_window_launcher.h"
#include "tests/features/chart_windows/fake_multi_window.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCborValue>
#include <QCoreApplication>

using namespace brakenvale;
using namespace std::chrono_literals;

namespace {

// Global because the message handler is a plain function; the fixture's constructor empties it for
// each test.
QStringList g_warnings;
void captureWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtWarningMsg && context.category && QLatin1String(context.category) == QLatin1String("chart_windows"))
        g_warnings.append(text);
}

// The facility, stamp and environment are made by their member initialisers, before the
// constructor body uses them. Storage is made in the body and must be initialised before signIn
// saves to it.
class ChartWindowLauncherTest : public ::testing::Test {
protected:
    ChartWindowLauncherTest() {
        g_warnings.clear();
        m_previousHandler = qInstallMessageHandler(captureWarnings);
        storage = std::make_shared<HiveStorage>(nullptr, std::make_shared<MemorySecureStorage>());
        test::runTask(storage->init(false, true));
        signIn(QStringLiteral("tok-1"), QStringLiteral("stamp-1"));
        // The main window is the first entry, with id 0, a handler that accepts each call, and
        // visible. Tests that reset the list between rounds keep this entry by erasing from
        // begin() + 1.
        windows->list.append({0, QString(), [](const QString&) { return MethodResult::success(); }, true});
    }
    ~ChartWindowLauncherTest() override { qInstallMessageHandler(m_previousHandler); }

    // Writes the session to storage and binds the same stamp in memory, so both places agree on
    // which login is current.
    void signIn(const QString& token, const QString& sessionStamp) {
        test::runTask(storage->save(QStringLiteral("brakenvale_auth_token"), token));
        test::runTask(storage->save(QStringLiteral("brakenvale_is_logged_in"), QCborValue(true)));
        test::runTask(storage->save(QStringLiteral("brakenvale_user_id"), QStringLiteral("7")));
        test::runTask(storage->save(QStringLiteral("brakenvale_chart_session_stamp"), sessionStamp));
        stamp->bind(sessionStamp);
    }

    // Launchers made here share the fixture's facility, storage and stamp, so a new one still
    // finds the windows that an earlier one left.
    std::unique_ptr<ChartWindowLauncher> makeLauncher(ChartWindowLauncher::Limits limits = fastLimits()) {
        return std::make_unique<ChartWindowLauncher>(ChartWindowLauncher::Dependencies{
            .windows = windows, .storage = storage, .stamp = stamp, .environment = environment, .limits = limits});
    }

    // Lowers the creation limit alone; the other limits keep their defaults.
    static ChartWindowLauncher::Limits fastLimits() {
        ChartWindowLauncher::Limits limits;
        limits.create = 500ms;
        return limits;
    }

    // Builds the launch arguments of a window that already exists. Token and user id are those of
    // the fixture's login, so a window made with stamp-0 differs from the current login by its
    // stamp alone.
    QString windowArgs(const QString& symbol, const QString& sessionStamp, const char* kind = ChartWindowArgs::kChart) {
        ChartWindowArgs args = ChartWindowArgs::forChart(symbol);
        args.kind = QString::fromLatin1(kind);
        args.authToken = QStringLiteral("tok-1");
        args.isLoggedIn = true;
        args.userId = QStringLiteral("7");
        args.sessionStamp = sessionStamp;
        return args.encode();
    }

    std::shared_ptr<test::FakeMultiWindow> windows = std::make_shared<test::FakeMultiWindow>();
    std::shared_ptr<HiveStorage> storage;
    std::shared_ptr<ChartSessionStamp> stamp = std::make_shared<ChartSessionStamp>();
    std::shared_ptr<ApiEnvironmentState> environment = std::make_shared<ApiEnvironmentState>();
    QtMessageHandler m_previousHandler = nullptr;
};

} // namespace

TEST_F(ChartWindowLauncherTest, OpenCarriesTheSessionAndAskedAgainBringsTheWindowForward) {
    auto launcher = makeLauncher();
    bool fellBack = false;
    test::runTask(launcher->open(QStringLiteral("NSE"), QStringLiteral(" nifty 50 "), QStringLiteral("Nifty"),
                                 [&fellBack] { fellBack = true; }));
    ASSERT_EQ(windows->created.size(), 1);
    const auto args = ChartWindowArgs::tryParse(windows->created.first());
    ASSERT_TRUE(args);
    // The outer blanks are trimmed while the inner blank and the case are kept: " nifty 50 "
    // travels as "nifty 50". The comparison between windows is looser, as the second open shows.
    EXPECT_EQ(args->symbol, QStringLiteral("nifty 50"));
    EXPECT_EQ(args->exchange, QStringLiteral("NSE"));
    EXPECT_EQ(args->authToken, QStringLiteral("tok-1"));
    EXPECT_EQ(args->sessionStamp, QStringLiteral("stamp-1"));
    EXPECT_EQ(args->apiEnvironment, QStringLiteral("prod"));
    EXPECT_TRUE(args->hasSessionSnapshot());

    // The same symbol in capitals without the blank: the same window, brought forward.
    test::runTask(
        launcher->open(std::nullopt, QStringLiteral("NIFTY50"), std::nullopt, [&fellBack] { fellBack = true; }));
    EXPECT_EQ(windows->created.size(), 1);
    // The fake gave the created window id 1, and its calls are recorded as id, colon, method.
    EXPECT_TRUE(windows->calls.contains(QStringLiteral("1:window_focus")));
    EXPECT_TRUE(windows->shown.contains(1));
    EXPECT_FALSE(fellBack);
    // The lock of a symbol is dropped when its open has finished, so none pile up.
    EXPECT_EQ(launcher->locksHeld(), 0);
}

TEST_F(ChartWindowLauncherTest, OpensOfOneSymbolRunOneAfterTheOther) {
    auto launcher = makeLauncher();
    // Keeps the first creation pending while the second open is started.
    windows->createDelay = 20ms;
    auto first = launcher->open(std::nullopt, QStringLiteral("abc"), std::nullopt, {});
    auto second = launcher->open(std::nullopt, QStringLiteral("ABC"), std::nullopt, {});
    // "abc" and "ABC" give the same key, so two pending opens hold one lock between them.
    EXPECT_EQ(launcher->locksHeld(), 1);
    EXPECT_TRUE(windows->calls.isEmpty()) << "the second open waits for the first";
    // Waiting for the second is enough, since it cannot go on until the first has finished. The
    // first task object stays in scope meanwhile.
    test::runTask(std::move(second));
    EXPECT_EQ(windows->created.size(), 1) << "the second open focused the window the first one made";
    EXPECT_TRUE(windows->calls.contains(QStringLiteral("1:window_focus")));
    EXPECT_EQ(launcher->locksHeld(), 0);
    // The key drops inner blanks and uses capitals: "a b c" becomes "ABC" behind the prefix.
    EXPECT_EQ(ChartWindowLauncher::lockKey(QStringLiteral("a b c")), QStringLiteral("calyxo_chart:ABC"));
}

TEST_F(ChartWindowLauncherTest, AWindowOfAnEarlierLoginIsEndedAndNeverReused) {
    // Same symbol, token and user as the current login, but stamp-0 where stamp-1 is bound.
    const qint64 old = windows->add(windowArgs(QStringLiteral("ABC"), QStringLiteral("stamp-0")));
    auto launcher = makeLauncher();
    test::runTask(launcher->open(std::nullopt, QStringLiteral("ABC"), std::nullopt, {}));
    EXPECT_TRUE(windows->calls.contains(QStringLiteral("%1:window_session_end").arg(old)));
    // The old window is told that its session ended and is hidden, and is not asked to take the
    // focus at any point before that.
    EXPECT_FALSE(windows->calls.contains(QStringLiteral("%1:window_focus").arg(old)));
    EXPECT_TRUE(windows->hidden.contains(old));
    EXPECT_EQ(windows->created.size(), 1);
}

TEST_F(ChartWindowLauncherTest, OfTwoWindowsOfTheLoginTheFirstIsFocusedTheOtherClosed) {
    const qint64 first = windows->add(windowArgs(QStringLiteral("ABC"), QStringLiteral("stamp-1")));
    // Differs from the first in case only, so both match the opened symbol. The earlier one in the
    // list wins.
    const qint64 second = windows->add(windowArgs(QStringLiteral("abc"), QStringLiteral("stamp-1")));
    auto launcher = makeLauncher();
    test::runTask(launcher->open(std::nullopt, QStringLiteral("ABC"), std::nullopt, {}));
    EXPECT_TRUE(windows->shown.contains(first));
    // The surplus window belongs to the current login, so it gets an ordinary close and not a
    // session end.
    EXPECT_TRUE(windows->calls.contains(QStringLiteral("%1:window_close").arg(second)));
    EXPECT_TRUE(windows->hidden.contains(second));
    EXPECT_TRUE(windows->created.isEmpty());
}

TEST_F(ChartWindowLauncherTest, AHandlerlessWindowIsHiddenWithoutASecondCallOrALogLine) {
    // The empty braces give the window no handler, as with a window whose engine has not installed
    // one yet.
    const qint64 bare = windows->add(windowArgs(QStringLiteral("ABC"), QStringLiteral("stamp-1")), {});
    auto launcher = makeLauncher();
    test::runTask(launcher->closeAllOnSessionEnd());
    // The whole list is compared, so a further call such as window_close after the failed one
    // would show up here.
    EXPECT_EQ(windows->calls, QStringList{QStringLiteral("%1:window_session_end").arg(bare)});
    EXPECT_EQ(windows->hidden, QList<qint64>{bare});
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(windows->find(0)->visible) << "the main window is never closed";
}

TEST_F(ChartWindowLauncherTest, CreationPastItsLimitLogsWithoutTheTokenAndFallsBack) {
    // Twice the fixture's creation limit of 500 ms, so the open gives up while the creation is
    // still running.
    windows->createDelay = 1s;
    auto launcher = makeLauncher();
    bool fellBack = false;
    test::runTask(launcher->open(std::nullopt, QStringLiteral("ABC"), std::nullopt, [&fellBack] { fellBack = true; }));
    EXPECT_TRUE(fellBack);
    ASSERT_EQ(g_warnings.size(), 1);
    EXPECT_TRUE(g_warnings.first().startsWith(QStringLiteral("ChartWindowLauncher.open failed: ")));
    // The lock is released on the failure path too; otherwise a later open of ABC would wait for
    // it.
    EXPECT_EQ(launcher->locksHeld(), 0);

    // The window that came too late does not stay: it ends its session and is hidden.
    ASSERT_TRUE(test::waitUntil([this] { return !windows->hidden.isEmpty(); }, 5s));
    ASSERT_EQ(windows->created.size(), 1);
    // The late window was added last, so it is the end of the list.
    const qint64 late = windows->list.last().id;
    EXPECT_EQ(windows->hidden, QList<qint64>{late});
    EXPECT_TRUE(windows->calls.contains(QStringLiteral("%1:window_session_end").arg(late)));
}

TEST_F(ChartWindowLauncherTest, FailureTextsNeverCarryTheTokens) {
    // A facility whose failure repeats the arguments it was given.
    windows->handlerForNewWindow = [](const QString& arguments) -> test::FakeMultiWindow::Handler {
        // The arguments hold the session token, so an error text copied unchanged into a log line
        // would expose it.
        return [arguments](const QString&) { return MethodResult::error(QStringLiteral("BROKEN"), arguments); };
    };
    auto launcher = makeLauncher();
    test::runTask(launcher->open(std::nullopt, QStringLiteral("ABC"), std::nullopt, {}));
    // The first open creates the window. This one finds it and calls its handler, which answers
    // with the arguments as error text.
    test::runTask(launcher->open(std::nullopt, QStringLiteral("ABC"), std::nullopt, {}));
    // Without a logged line the loop below would pass without checking anything.
    ASSERT_FALSE(g_warnings.isEmpty());
    for (const QString& line : std::as_const(g_warnings))
        EXPECT_FALSE(line.contains(QStringLiteral("tok-1"))) << line.toStdString();
}

TEST_F(ChartWindowLauncherTest, WithoutAStampOneIsMadeStoredAndBound) {
    test::runTask(storage->remove(QStringLiteral("brakenvale_chart_session_stamp")));
    // The stamp has to go from memory as well as from storage, or the launcher could still find
    // the bound one.
    stamp->forget();
    auto launcher = makeLauncher();
    test::runTask(launcher->open(std::nullopt, QStringLiteral("ABC"), std::nullopt, {}));
    ASSERT_EQ(windows->created.size(), 1);
    const auto args = ChartWindowArgs::tryParse(windows->created.first());
    ASSERT_TRUE(args && args->sessionStamp);
    // The stamp sent to the window and the one bound in memory must be the same, since a later
    // open compares them to decide whether the window may be reused.
    EXPECT_EQ(stamp->current(), args->sessionStamp);
    // The write to storage may finish after the open has returned, so it is waited for.
    EXPECT_TRUE(test::waitUntil([this, &args] {
        return storage->read<QString>(QStringLiteral("brakenvale_chart_session_stamp")) == args->sessionStamp;
    }));
}

TEST_F(ChartWindowLauncherTest, WithoutStorageTheWindowGetsNoSession) {
    auto launcher = std::make_unique<ChartWindowLauncher>(
        ChartWindowLauncher::Dependencies{.windows = windows,
                                          .storage = nullptr,
                                          .stamp = std::make_shared<ChartSessionStamp>(),
                                          .environment = environment,
                                          .limits = fastLimits()});
    test::runTask(launcher->open(std::nullopt, QStringLiteral("ABC"), std::nullopt, {}));
    ASSERT_EQ(windows->created.size(), 1);
    const auto args = ChartWindowArgs::tryParse(windows->created.first());
    ASSERT_TRUE(args);
    // The window is still created, but its arguments carry no session and no token.
    EXPECT_FALSE(args->hasSessionSnapshot());
    EXPECT_EQ(args->authToken, std::nullopt);
}

TEST_F(ChartWindowLauncherTest, CloseAllClosesBinaryWindowsToo) {
    // Carries no token and no stamp, so closing it shows that closeAll does not depend on the
    // window's login.
    ChartWindowArgs binary = ChartWindowArgs::forChart(QStringLiteral("BTC"));
    binary.kind = QString::fromLatin1(ChartWindowArgs::kBinaryTrade);
    const qint64 binaryId = windows->add(binary.encode());
    const qint64 chartId = windows->add(windowArgs(QStringLiteral("ABC"), QStringLiteral("stamp-1")));
    auto launcher = makeLauncher();
    test::runTask(launcher->closeAll());
    // Compared as a list: the windows are hidden in the order they were added, and the main window
    // is not among them.
    EXPECT_EQ(windows->hidden, (QList<qint64>{binaryId, chartId}));
    EXPECT_TRUE(windows->calls.contains(QStringLiteral("%1:window_close").arg(binaryId)));
}

// A session end while a window is being created, or a creation past its limit: the window that
// appears afterwards is ended at once, never left open for a session that is gone.
TEST_F(ChartWindowLauncherTest, AWindowCreatedAfterItsOpenWasGivenUpNeverStays) {
    // The delay repeats every 4 rounds and the number of event-loop turns every 5, so 20 rounds
    // meet each pairing once. Round 7, for example, has a delay of 3 ms and 2 turns.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        windows->list.erase(windows->list.begin() + 1, windows->list.end());
        windows->calls.clear();
        // The created list is not cleared between rounds, so a creation in this round shows as
        // growth over this count.
        const int before = int(windows->created.size());
        // A window of the symbol to focus first, so that the sign-out can come at several steps.
        const qint64 stale = windows->add(windowArgs(QStringLiteral("ABC"), QStringLiteral("stamp-0")));
        windows->createDelay = std::chrono::milliseconds(round % 4);
        auto launcher = makeLauncher();
        auto opening = launcher->open(std::nullopt, QStringLiteral("ABC"), std::nullopt, {});
        // Lets the open advance by a few steps before the sign-out starts; with 0 turns it has had
        // no event-loop turn at all.
        for (int turn = 0; turn < round % 5; ++turn)
            QCoreApplication::processEvents();
        test::runTask(launcher->closeAllOnSessionEnd());
        // An open overtaken by the session end must still finish and not hang.
        ASSERT_TRUE(test::runTask(std::move(opening)));
        for (const test::FakeMultiWindow::Window& window : windows->list) {
            if (window.id != 0) {
                EXPECT_FALSE(window.visible) << "window " << window.id << (window.id == stale ? " (stale)" : "");
            }
        }
        // Whether a window was created depends on how far the open had come. If one was, it is the
        // last in the list and must have been told that the session ended.
        if (int(windows->created.size()) > before) {
            EXPECT_TRUE(windows->calls.contains(QStringLiteral("%1:window_session_end").arg(windows->list.last().id)));
        }
    }
    windows->createDelay = 100ms;
    ChartWindowLauncher::Limits limits = fastLimits();
    // Far below the delay of 100 ms, so the open falls back long before the window appears.
    limits.create = 10ms;
    auto late = makeLauncher(limits);
    bool fellBack = false;
    test::runTask(late->open(std::nullopt, QStringLiteral("XYZ"), std::nullopt, [&fellBack] { fellBack = true; }));
    EXPECT_TRUE(fellBack);
    // The window joins the list only when its delayed creation completes. Its id is read after
    // that, and then its hiding is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return windows->list.last().arguments.contains(QStringLiteral("XYZ")); }));
    const qint64 slow = windows->list.last().id;
    EXPECT_TRUE(test::waitUntil([&] { return !windows->find(slow)->visible; }));
}

// The binary kind keeps its own window per symbol and login, beside the symbol's chart window:
// each kind focuses, reuses, ends and replaces only windows of its own kind.
TEST_F(ChartWindowLauncherTest, BinaryWindowsAreOnePerSymbolAndLoginBesideTheCharts) {
    constexpr auto chart = ChartWindowArgs::kChart;
    constexpr auto binary = ChartWindowArgs::kBinaryTrade;
    // A window that is there before the open; kind, symbol and stamp are the three values that
    // decide what happens to it.
    struct Existing {
        const char* kind;
        const char* symbol;
        const char* stamp;
    };
    struct Case {
        const char* name;
        QList<Existing> existing;
        const char* opened;
        bool creates;
        // Indices into `existing`.
        std::optional<int> focused;
        // Left empty when no window is expected to be ended. An empty optional compares unequal to
        // each index, so the checks below need no special case.
        std::optional<int> ended;
    };
    const Case cases[] = {
        {"no window yet", {}, binary, true, {}, {}},
        {"the symbol's chart window stays as it is", {{chart, "ABC", "stamp-1"}}, binary, true, {}, {}},
        {"the binary window of the login comes forward", {{binary, "a b c", "stamp-1"}}, binary, false, 0, {}},
        {"a chart open leaves the binary window alone", {{binary, "ABC", "stamp-1"}}, chart, true, {}, {}},
        {"an earlier login's binary window is ended and replaced", {{binary, "ABC", "stamp-0"}}, binary, true, {}, 0},
        {"of a chart and a binary window the binary one comes forward",
         {{chart, "ABC", "stamp-1"}, {binary, "ABC", "stamp-1"}},
         binary,
         false,
         1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the facility to the main window alone and empties its records, so counts and
        // first() below refer to this case only.
        windows->list.erase(windows->list.begin() + 1, windows->list.end());
        windows->calls.clear();
        windows->created.clear();
        windows->shown.clear();
        windows->hidden.clear();
        QList<qint64> ids;
        // Appended in the order of existing, so position i in ids is the window that the indices
        // focused and ended refer to.
        for (const Existing& e : c.existing)
            ids.append(windows->add(windowArgs(QString::fromLatin1(e.symbol), QString::fromLatin1(e.stamp), e.kind)));
        auto launcher = makeLauncher();
        bool fellBack = false;
        auto fallback = [&fellBack] { fellBack = true; };
        // Compares pointers, not text. That works because the table's entries were filled from
        // these same two constants.
        if (c.opened == binary)
            test::runTask(launcher->openBinaryTrade(QStringLiteral("BINARY"), QStringLiteral("ABC"),
                                                    QStringLiteral("Abc"), fallback));
        else
            test::runTask(launcher->open(std::nullopt, QStringLiteral("ABC"), std::nullopt, fallback));
        EXPECT_FALSE(fellBack);
        EXPECT_EQ(launcher->locksHeld(), 0);
        // Asserted before first() is read below, which needs a non-empty list.
        ASSERT_EQ(windows->created.size(), c.creates ? 1 : 0);
        if (c.creates) {
            const auto args = ChartWindowArgs::tryParse(windows->created.first());
            ASSERT_TRUE(args);
            EXPECT_EQ(args->kind, QString::fromLatin1(c.opened));
            EXPECT_EQ(args->symbol, QStringLiteral("ABC"));
            EXPECT_EQ(args->authToken, QStringLiteral("tok-1"));
            EXPECT_EQ(args->sessionStamp, QStringLiteral("stamp-1"));
        }
        // Each existing window is checked against both indices. In the last case focused is 1, so
        // window 0, the chart, must be neither shown, ended nor hidden, while window 1 must be
        // shown.
        for (int i = 0; i < ids.size(); ++i) {
            const QString id = QString::number(ids.at(i));
            EXPECT_EQ(windows->shown.contains(ids.at(i)), c.focused == i) << "window " << i;
            EXPECT_EQ(windows->calls.contains(id + QStringLiteral(":window_session_end")), c.ended == i)
                << "window " << i;
            // A window that is neither focused nor ended must be left as it was.
            if (c.focused != i && c.ended != i) {
                EXPECT_FALSE(windows->hidden.contains(ids.at(i))) << "window " << i << " of the other kind is closed";
            }
        }
    }
    // The kind is the prefix of the key, so a binary open and a chart open of ABC have different
    // keys and do not wait for each other.
    EXPECT_EQ(ChartWindowLauncher::lockKey(QStringLiteral(" a b c "), QString::fromLatin1(binary)),
              QStringLiteral("binary_trade:ABC"));
}
