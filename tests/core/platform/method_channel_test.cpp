/*
 * Checks the message path between a caller and a platform handler: MethodChannel sends a named
 * call through PlatformMessenger, the handler gets a MethodReply, and its answer comes back as a
 * MethodResult. Awaited calls are driven with runTask, while others use send with a callback. The
 * tests also cover answers from another thread, replies that are dropped or outlive the messenger,
 * the argument readers and the plugin list.
 */
#include "core/platform/method_channel.h"
#include "core/platform/platform_messenger.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QThread>

#include <thread>

namespace brakenvale {
namespace {

using test::runTask;

TEST(MethodChannelTest, ChannelWithoutHandlerAnswersNotImplemented) {
    PlatformMessenger messenger;
    MethodChannel channel(messenger, QStringLiteral("com.brakenvale/app_restart"));
    const auto result = runTask(channel.invokeMethod(QStringLiteral("restart")));
    // A channel nobody handles still completes its call, so the caller does not wait forever.
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->isNotImplemented());
}

TEST(MethodChannelTest, HandlerAnswersReachTheCaller) {
    PlatformMessenger messenger;
    // The handler answers through the reply object and not by a return value, which is what lets
    // other handlers answer later or from another thread.
    messenger.setMethodHandler(QStringLiteral("c"), [](const MethodCall& call, MethodReply reply) {
        if (call.method == QLatin1String("echo"))
            reply.success(call.arguments);
        else if (call.method == QLatin1String("fail"))
            reply.error(QStringLiteral("NO_WINDOW"), QStringLiteral("not yet"));
        else
            reply.notImplemented();
    });
    MethodChannel channel(messenger, QStringLiteral("c"));

    const auto echoed = runTask(channel.invokeMethod(QStringLiteral("echo"), 42));
    ASSERT_TRUE(echoed.has_value());
    EXPECT_EQ(*echoed, MethodResult::success(42));

    const auto failed = runTask(channel.invokeMethod(QStringLiteral("fail")));
    EXPECT_EQ(*failed, MethodResult::error(QStringLiteral("NO_WINDOW"), QStringLiteral("not yet")));

    EXPECT_TRUE(runTask(channel.invokeMethod(QStringLiteral("other")))->isNotImplemented());
}

TEST(MethodChannelTest, AnswerFromAWorkerThreadArrivesOnTheCallersThread) {
    PlatformMessenger messenger;
    messenger.setMethodHandler(QStringLiteral("c"), [](const MethodCall&, MethodReply reply) {
        // The thread takes its own copy of the reply, because the handler returns without waiting
        // for it.
        std::thread([reply]() mutable { reply.success(QStringLiteral("done")); }).detach();
    });
    QThread* answeredOn = nullptr;
    messenger.send(QStringLiteral("c"), MethodCall{QStringLiteral("m"), {}},
                   [&](const MethodResult&) { answeredOn = QThread::currentThread(); });
    // Waits for the callback instead of joining the thread, since the answer still has to be
    // brought over to this one.
    ASSERT_TRUE(test::waitUntil([&] { return answeredOn != nullptr; }));
    EXPECT_EQ(answeredOn, QThread::currentThread());
}

TEST(MethodChannelTest, DroppedReplyAnswersNotImplementedAndLateAnswersToAGoneEngineAreDropped) {
    auto messenger = std::make_unique<PlatformMessenger>();
    // The reply is destroyed unanswered, and that alone has to complete the call as not
    // implemented.
    messenger->setMethodHandler(QStringLiteral("dropped"), [](const MethodCall&, MethodReply) {});
    std::optional<MethodReply> kept;
    messenger->setMethodHandler(QStringLiteral("kept"), [&](const MethodCall&, MethodReply reply) { kept = reply; });

    MethodChannel dropped(*messenger, QStringLiteral("dropped"));
    EXPECT_TRUE(runTask(dropped.invokeMethod(QStringLiteral("m")))->isNotImplemented());

    int delivered = 0;
    // This call stays open because the handler stored its reply in kept.
    messenger->send(QStringLiteral("kept"), MethodCall{}, [&](const MethodResult&) { ++delivered; });
    // The messenger goes first, then the stored reply is answered and finally destroyed. Neither
    // step may run the callback, so delivered stays 0.
    messenger.reset();
    kept->success(true);
    kept.reset();
    EXPECT_EQ(delivered, 0);
}

TEST(MethodChannelTest, LenientArgumentReaders) {
    const QVariantMap map{{QStringLiteral("double"), 2.5},
                          {QStringLiteral("int"), 7},
                          {QStringLiteral("long"), qint64(1) << 40},
                          {QStringLiteral("text"), QStringLiteral("x")},
                          {QStringLiteral("flag"), true}};
    EXPECT_EQ(method_args::number(map, QStringLiteral("double")), 2.5);
    EXPECT_EQ(method_args::number(map, QStringLiteral("int")), 7);
    // 2^40 has an exact double value, so comparing for equality is sound here.
    EXPECT_EQ(method_args::number(map, QStringLiteral("long")), double(qint64(1) << 40));
    // Text is not converted to a number; a wrong type gives 0, the same as a missing key.
    EXPECT_EQ(method_args::number(map, QStringLiteral("text")), 0);
    EXPECT_EQ(method_args::number(map, QStringLiteral("missing")), 0);
    EXPECT_EQ(method_args::text(map, QStringLiteral("text")), QStringLiteral("x"));
    // Nor is a number turned into text: 7 reads as an empty string, not "7".
    EXPECT_EQ(method_args::text(map, QStringLiteral("int")), QString());
    EXPECT_TRUE(method_args::flag(map, QStringLiteral("flag")));
    EXPECT_FALSE(method_args::flag(map, QStringLiteral("text")));
    // Arguments that are not a map count as none.
    EXPECT_EQ(method_args::text(QStringLiteral("x"), QStringLiteral("text")), QString());
    EXPECT_FALSE(method_args::flag(QVariant(), QStringLiteral("flag")));
}

TEST(MethodChannelTest, PluginsAreRecordedInRegistrationOrder) {
    PlatformMessenger messenger;
    const PluginRegistrar registrar = messenger.registrarFor(QStringLiteral("audio_player"));
    messenger.registrarFor(QStringLiteral("connectivity"));
    EXPECT_EQ(registrar.pluginName(), QStringLiteral("audio_player"));
    // Addresses are compared to show that the registrar refers to this messenger and not to a
    // copy.
    EXPECT_EQ(&registrar.messenger(), &messenger);
    // Asking for a registrar is what records the plugin, even when the returned object is ignored,
    // as for "connectivity".
    EXPECT_EQ(messenger.plugins(), (QStringList{QStringLiteral("audio_player"), QStringLiteral("connectivity")}));
    EXPECT_TRUE(messenger.hasPlugin(QStringLiteral("connectivity")));
    EXPECT_FALSE(messenger.hasPlugin(QStringLiteral("file_selector")));
}

} // namespace
} // namespace brakenvale
