/*
 * Drives ChartWindowHost and ChartWindowEngineBridge against a fake native channel, without a real
 * window. FakeHostChannel answers the host's method calls and records them, while WarningCounter
 * collects what is logged under the chart_windows category. The tests set the channel's answer
 * first, run one host or bridge call to its end, then compare the returned value, the recorded
 * calls and the number of warnings. The bridge test runs one host through close, focus and session
 * end in that order, because the last step is final.
 */
#include "core/platform/platform_messenger.h"
#include "core/platform/platform_plugins.h"
#include "features/chart_windows/presentation/chart_window_engine_bridge.h"
#include "features/chart_windows/presentation/chart_window_host.h"
#include "tests/features/chart_windows/fake_multi_window.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>

using namespace brakenvale;
using namespace std::chrono_literals;

namespace {

// Counts the warnings of the chart windows' category while it lives.
class WarningCounter {
public:
    // The lines are shared by all instances, so clearing them here lets each loop round or block
    // count from zero. Two counters alive at once would share one list.
    WarningCounter() {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&WarningCounter::handle);
    }
    ~WarningCounter() { qInstallMessageHandler(m_previous); }
    static QStringList& lines() { return s_lines; }

private:
    // Matching messages are kept and the others dropped; nothing is passed on to the previous
    // handler while a counter lives. The category may be null, so it is tested before the
    // comparison.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg && context.category &&
            QLatin1String(context.category) == QLatin1String("chart_windows"))
            s_lines.append(text);
    }
    // Static because Qt takes a plain function pointer as handler, which has no object to store
    // into.
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// The host's side of the channel: NO_WINDOW for the first `detachedCalls` calls, then `answer`.
struct FakeHostChannel {
    PlatformMessenger messenger;
    int detachedCalls = 0;
    int calls = 0;
    QStringList methods;
    std::function<void(MethodReply&)> answer = [](MethodReply& reply) { reply.success(); };

    // The handler captures this, so the object has to stay at its address for as long as the
    // messenger can call it.
    FakeHostChannel() {
        messenger.setMethodHandler(native_channels::chartWindow(), [this](const MethodCall& call, MethodReply reply) {
            // Counted before the comparison: with detachedCalls = 3, calls 1 to 3 get NO_WINDOW
            // and call 4 reaches answer.
            ++calls;
            methods.append(call.method);
            if (calls <= detachedCalls) {
                reply.error(QStringLiteral("NO_WINDOW"), QStringLiteral("Chart secondary window is not attached yet"));
                return;
            }
            answer(reply);
        });
    }
};

// The 20 is the attempt limit that the never-attached case below counts on.
const ChartWindowHost::Timing kFast{1ms, 20, 200ms};

} // namespace

TEST(ChartWindowHost, RetriesUntilTheWindowIsAttached) {
    struct Case {
        const char* name;
        int detached;
        bool succeeds;
        int calls;
        int warnings;
    };
    const Case cases[] = {
        {"attached at once", 0, true, 1, 0},
        {"attached on the fourth attempt", 3, true, 4, 0},
        {"never attached: 20 attempts, one line", 1000, false, 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHostChannel channel;
        // 1000 lies far above the limit of 20, so in that case the host gives up before the
        // channel would ever answer.
        channel.detachedCalls = c.detached;
        ChartWindowHost host(channel.messenger, nullptr, kFast);
        WarningCounter warnings;
        // Compared with a value rather than tested for truth: runTask returns an optional, and an
        // empty one equals neither true nor false, so a task without a result fails here.
        EXPECT_EQ(test::runTask(host.setTitle(QStringLiteral("T"))), c.succeeds);
        EXPECT_EQ(channel.calls, c.calls);
        EXPECT_EQ(warnings.lines().size(), c.warnings);
        EXPECT_EQ(host.attached(), c.succeeds);
    }
}

TEST(ChartWindowHost, FinalAnswersAreNotRetried) {
    {
        FakeHostChannel channel;
        // An error code other than NO_WINDOW is final: one call, one warning, no second attempt.
        channel.answer = [](MethodReply& reply) {
            reply.error(QStringLiteral("MAIN_WINDOW"),
                        QStringLiteral("Chart chrome refused to operate on the main window"));
        };
        ChartWindowHost host(channel.messenger, nullptr, kFast);
        WarningCounter warnings;
        EXPECT_EQ(test::runTask(host.center()), false);
        EXPECT_EQ(channel.calls, 1);
        EXPECT_EQ(warnings.lines().size(), 1);
    }
    {
        // An engine without the channel (the main engine): one line, false at once.
        PlatformMessenger bare;
        ChartWindowHost host(bare, nullptr, kFast);
        WarningCounter warnings;
        EXPECT_EQ(test::runTask(host.setSize(QSizeF(10, 10))), false);
        EXPECT_EQ(warnings.lines().size(), 1);
    }
    {
        FakeHostChannel channel;
        channel.answer = [](MethodReply& reply) {
            reply.error(QStringLiteral("SESSION_ENDED"), QStringLiteral("Chart window was closed for logout"));
        };
        ChartWindowHost host(channel.messenger, nullptr, kFast);
        EXPECT_EQ(test::runTask(host.show()), false);
        EXPECT_TRUE(host.ended());
        // The first SESSION_ENDED answer is remembered by the host, so this show returns false
        // without reaching the channel and the count stays at 1.
        EXPECT_EQ(test::runTask(host.show()), false);
        EXPECT_EQ(channel.calls, 1) << "an ended window is never shown again";
    }
}

TEST(ChartWindowHost, ShowFallsBackToTheFacilityWhenTheHostNeverAttached) {
    FakeHostChannel channel;
    // Each attempt over the channel is refused, so the true result can come only from the window
    // facility, which is asked to show the host's own id, 5.
    channel.detachedCalls = 1000;
    auto windows = std::make_shared<test::FakeMultiWindow>();
    windows->ownId = 5;
    ChartWindowHost host(channel.messenger, windows, kFast);
    EXPECT_EQ(test::runTask(host.show()), true);
    EXPECT_EQ(windows->shown, QList<qint64>{5});
}

TEST(ChartWindowEngineBridge, SessionEndClosesForGoodAndFocusIsRefused) {
    FakeHostChannel channel;
    ChartWindowHost host(channel.messenger, nullptr, kFast);
    QStringList steps;
    ChartEngineSessionEndSteps endSteps;
    endSteps.cancelScheduledRefresh = [&steps] { steps.append(QStringLiteral("refresh")); };
    endSteps.clearSession = [&steps]() -> QCoro::Task<> {
        steps.append(QStringLiteral("clear"));
        co_return;
    };
    // A returned text means the socket logout failed. The bridge logs it and goes on to close the
    // window.
    endSteps.socketLogout = [&steps]() -> QCoro::Task<std::optional<QString>> {
        steps.append(QStringLiteral("sockets"));
        co_return QStringLiteral("socket down");
    };
    ChartWindowEngineBridge bridge(host, endSteps);

    PlatformMessenger caller;
    auto call = [&bridge, &caller](const QString& method) {
        // Shared with the reply callback, which may outlive this call if the wait below runs out
        // first.
        auto result = std::make_shared<std::optional<MethodResult>>();
        bridge.handleCall(MethodCall{method, {}},
                          MethodReply(&caller, [result](const MethodResult& r) { *result = r; }));
        test::waitUntil([result] { return result->has_value(); }, 2s);
        // Without a reply in 2 seconds the caller still gets a definite result instead of reading
        // an empty optional.
        return result->value_or(MethodResult::notImplemented());
    };

    // Closing without session end hides; a later focus shows again.
    EXPECT_TRUE(call(QStringLiteral("window_close")).isSuccess());
    EXPECT_TRUE(call(QStringLiteral("window_focus")).isSuccess());
    EXPECT_TRUE(channel.methods.contains(QStringLiteral("show")));
    // The focus shows once more after the frame; that wait ends before the session does.
    EXPECT_TRUE(test::waitUntil([&channel] { return channel.methods.count(QStringLiteral("show")) == 2; }, 2s));

    // Started after the close and focus calls, so that the single warning expected below belongs
    // to the session end.
    WarningCounter warnings;
    EXPECT_TRUE(call(QStringLiteral("window_session_end")).isSuccess());
    EXPECT_EQ(steps, (QStringList{QStringLiteral("refresh"), QStringLiteral("clear"), QStringLiteral("sockets")}));
    EXPECT_EQ(warnings.lines().size(), 1) << "a failing socket logout is logged and the window still closes";
    EXPECT_EQ(channel.methods.last(), QStringLiteral("close"));
    EXPECT_TRUE(host.ended());

    // Taken after the session end's own channel calls, so an equal count later proves that the
    // refused focus sent nothing.
    const int before = channel.calls;
    const MethodResult refused = call(QStringLiteral("window_focus"));
    EXPECT_EQ(refused.errorCode(), QStringLiteral("SESSION_ENDED"));
    EXPECT_EQ(channel.calls, before) << "nothing is shown after the session ended";
    // An unknown method is answered with success, even after the session has ended.
    EXPECT_TRUE(call(QStringLiteral("something_else")).isSuccess());
}
