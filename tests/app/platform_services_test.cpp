/*
 * Checks small platform-facing pieces through their public calls: identifier building, the text
 * look-up by locale, the crash reporter's on and off rule, the alert sound's rate limit and the
 * ways a restart ends. The tests share no state. Clock, beeper, process and messenger are handed
 * in by the test, so time moves only when the test moves it and an exit is merely noted.
 * Asynchronous calls go through runTask first, and the expectations then read what they left
 * behind.
 */
#include "core/network/api_environment_state.h"
#include "core/platform/app_process_restart.h"
#include "core/platform/platform_messenger.h"
#include "core/platform/platform_plugins.h"
#include "core/platform/process_control.h"
#include "core/platform/trading_alert_sound.h"
#include "core/widgets/desktop/common/semantic_identifiers.h"
#include "root/app_localizations.h"
#include "root/crash_reporter.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace std::chrono_literals;

namespace {

// Notes an exit request and returns to the caller, where a real exit would end the test run
// itself.
class RecordingProcess final : public ProcessControl {
public:
    QString executablePath() const override { return {}; }
    QStringList arguments() const override { return {}; }
    // Reports success without starting or recording anything, so exits is the only trace this fake
    // leaves.
    bool startDetached(const QString&, const QStringList&, const QString&) override { return true; }
    void exitProcess(int code) override { exits.append(code); }
    // One entry per call: comparing with a list holding a single 0 checks the code and also that
    // the exit came exactly once.
    QList<int> exits;
};

} // namespace

TEST(SemanticIdentifiers, Sanitising) {
    struct Case {
        QString label;
        QString expected;
    };
    // Letters are lower-cased, each run of other characters becomes one underscore, and
    // underscores at the ends are dropped: "  __Weekly--P&L 2024__" gives weekly_p_l_2024. The é
    // counts as such a character, so "Café" ends at caf. A label with nothing usable leaves the
    // bare prefix, which means "&&&" and an empty label share one identifier.
    const Case cases[] = {
        {QStringLiteral("Profit & Loss"), QStringLiteral("nav_tab_profit_loss")},
        {QStringLiteral("Market Watch "), QStringLiteral("nav_tab_market_watch")},
        {QStringLiteral("  __Weekly--P&L 2024__"), QStringLiteral("nav_tab_weekly_p_l_2024")},
        {QStringLiteral("Café"), QStringLiteral("nav_tab_caf")},
        {QStringLiteral("&&&"), QStringLiteral("nav_tab_")},
        {QString(), QStringLiteral("nav_tab_")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        EXPECT_EQ(SemanticIdentifiers::navTab(c.label), c.expected);
    }
    // The other builders follow the same rule behind their own prefixes.
    EXPECT_EQ(SemanticIdentifiers::navMenuItem(QStringLiteral("Trade Logs")), QStringLiteral("nav_menu_trade_logs"));
    EXPECT_EQ(SemanticIdentifiers::serverOption(QStringLiteral("Demo-1")), QStringLiteral("server_option_demo_1"));
    EXPECT_EQ(SemanticIdentifiers::dropdownOption(QStringLiteral("NSE")), QStringLiteral("dropdown_option_nse"));
}

TEST(AppLocalizations, EnglishOnly) {
    // The region does not matter: en_GB finds its texts just as plain en does.
    EXPECT_EQ(lookupAppLocalizations(QLocale(QStringLiteral("en_GB"))).exchange(), QStringLiteral("EXCHANGE"));
    EXPECT_EQ(lookupAppLocalizations(QLocale(QStringLiteral("en"))).oddLot(), QStringLiteral("Odd Lot"));
    EXPECT_FALSE(AppLocalizations::isSupported(QLocale(QStringLiteral("hi"))));
    // An unsupported language throws instead of falling back to English, so a caller asks
    // isSupported first or handles the exception.
    EXPECT_THROW(lookupAppLocalizations(QLocale(QStringLiteral("hi"))), UnsupportedLocaleError);
}

TEST(CrashReporter, OnlyWithANonBlankConnectionString) {
    ApiEnvironmentState unloaded;
    EXPECT_FALSE(CrashReporter::sentryDsn(unloaded));
    struct Case {
        const char* file;
        bool enabled;
    };
    // A value, a value of spaces only, and a file without the key: the last two must both leave
    // the reporter off.
    for (const Case& c : {Case{"SENTRY_DSN=https://k@host/1\n", true}, Case{"SENTRY_DSN=   \n", false},
                          Case{"Live_URL=x\n", false}}) {
        SCOPED_TRACE(c.file);
        ApiEnvironmentState state;
        state.setEnvFile(EnvFile::parse(QString::fromLatin1(c.file)));
        CrashReporter reporter(CrashReporter::sentryDsn(state));
        EXPECT_EQ(reporter.isEnabled(), c.enabled);
        // Checked in every round, so these two stay off even when reporting is enabled.
        EXPECT_FALSE(reporter.sendsPersonalData());
        EXPECT_FALSE(reporter.recordsSessionReplay());
    }
}

TEST(TradingAlertSound, AtMostOneSignalPer900Milliseconds) {
    auto now = std::chrono::steady_clock::time_point{} + 10s;
    int beeps = 0;
    TradingAlertSound sound([&] { ++beeps; }, [&] { return now; });
    brakenvale::test::runTask(sound.playNotificationAlert());
    // 500 ms after the first signal is inside the 900 ms limit, so this request is dropped, not
    // queued for later.
    now += 500ms;
    brakenvale::test::runTask(sound.playNotificationAlert());
    EXPECT_EQ(beeps, 1);
    // Now 1000 ms after the signal that sounded but only 500 ms after the dropped request. The
    // second beep shows that the limit runs from the last signal played; counted from the last
    // request, it would stay silent.
    now += 500ms;
    brakenvale::test::runTask(sound.playNotificationAlert());
    EXPECT_EQ(beeps, 2);
}

TEST(AppProcessRestart, EveryPathEndsTheProcess) {
    // No restart channel in this engine: the process ends without a new start.
    {
        PlatformMessenger messenger;
        RecordingProcess process;
        AppProcessRestart restart({.messenger = messenger, .process = process});
        brakenvale::test::runTask(restart.restart());
        EXPECT_EQ(process.exits, QList<int>{0});
    }
    // The host answers: it ends the process itself.
    {
        PlatformMessenger messenger;
        QStringList methods;
        messenger.setMethodHandler(native_channels::appRestart(), [&](const MethodCall& call, MethodReply reply) {
            methods << call.method;
            reply.success();
        });
        RecordingProcess process;
        AppProcessRestart restart({.messenger = messenger, .process = process});
        brakenvale::test::runTask(restart.restart());
        EXPECT_TRUE(process.exits.isEmpty());
        // Unlike a restart, a complete exit ends the process from this side too, although the host
        // answered the call with success.
        brakenvale::test::runTask(restart.exitCompletely());
        EXPECT_EQ(methods, QStringList({"restart", "exit"}));
        EXPECT_EQ(process.exits, QList<int>{0});
    }
    // An update is ready: it is installed instead, the channel is not called.
    {
        PlatformMessenger messenger;
        bool channelCalled = false;
        messenger.setMethodHandler(native_channels::appRestart(), [&](const MethodCall&, MethodReply reply) {
            channelCalled = true;
            reply.success();
        });
        RecordingProcess process;
        bool applied = false;
        // The two update callbacks are optional; the blocks above leave them out and so take the
        // ordinary path.
        AppProcessRestart restart({
            .messenger = messenger,
            .process = process,
            .updateReady = [] { return true; },
            .restartAndApply = [&applied]() -> QCoro::Task<> {
                applied = true;
                // This makes the lambda a coroutine; without it the body would be a plain function
                // returning no task.
                co_return;
            },
        });
        brakenvale::test::runTask(restart.restart());
        EXPECT_TRUE(applied);
        EXPECT_FALSE(channelCalled);
    }
}
