/*
 * Checks how a TradeSoundPlayer finds someone to play a sound: it reads the switch, asks the host
 * over a method channel, and turns to a fallback sink when the host does not play. The fixture
 * acts as both host and sink and records what each was asked. Clock and timer are members that
 * tests move and fire by hand, so windows of up to 60 s pass at once. On this rest the tests for
 * repeats, queueing, overlapping players and settlement claims; the last two tests check names and
 * paths without the fixture.
 */
#include "brakenvale_source_dir.h"
#include "core/socket/trade_sound_player.h"

#include "core/platform/method_channel.h"
#include "core/platform/platform_messenger.h"
#include "core/platform/platform_plugins.h"

#include "tests/support/run_task.h"

#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Records what the fallback player is asked to play; CI machines have no audio device.
class RecordingSink : public SoundSink {
public:
    std::vector<SoundRequest> played;
    bool answer = true;

    // The request is recorded whatever the answer will be, so sounds that fail to start are
    // counted too.
    QCoro::Task<bool> play(SoundRequest request) override {
        played.push_back(request);
        co_return bool(answer);
    }
    void stop(quint64 playerId) override { stopped.push_back(playerId); }
    std::vector<quint64> stopped;
};

// The host's side of "corvantis/trade_sound" in this engine, as a test double.
struct HostCall {
    QString name;
    bool wait = true;
    bool overlap = false;
};

class TradeSoundPlayerTest : public ::testing::Test {
protected:
    // What the host does with a play call: confirm it, answer false, answer with an error, have no
    // handler, or keep the reply open until the test answers it.
    enum class HostMode { plays, refuses, fails, absent, deferred };

    void SetUp() override {
        setHost(HostMode::plays);
        TradeSoundPlayerOptions options;
        // The function reads the fields at each call, so a test can flip the switch or make it
        // throw after the player has been built.
        options.tradingSoundEnabled = [this] {
            if (switchThrows)
                throw std::runtime_error("store unreadable");
            return switchOn;
        };
        // The player owns the sink, and the test keeps a plain pointer that stays null until the
        // first fallback sound. sinkAnswer is copied here, so a test has to set it before that
        // sound.
        options.fallbackSink = [this] {
            ++sinksBuilt;
            auto made = std::make_unique<RecordingSink>();
            sink = made.get();
            sink->answer = sinkAnswer;
            return made;
        };
        options.clock = [this] { return present; };
        // Callbacks are only collected; time does not set them off, fireScheduled does.
        options.schedule = [this](std::chrono::milliseconds delay, std::function<void()> callback) {
            scheduled.push_back({delay, std::move(callback)});
        };
        options.assetsRoot = QStringLiteral("/opt/brakenvale/data");
        player = std::make_unique<TradeSoundPlayer>(&messenger, options);
    }

    void setHost(HostMode mode) {
        // An empty handler takes the channel away, so the player meets a host that does not know
        // it.
        if (mode == HostMode::absent) {
            messenger.setMethodHandler(native_channels::tradeSound(), {});
            return;
        }
        messenger.setMethodHandler(native_channels::tradeSound(), [this, mode](const MethodCall& call,
                                                                               MethodReply reply) {
            ASSERT_EQ(call.method, QStringLiteral("play"));
            const QVariantMap args = call.arguments.toMap();
            // A missing argument would read as false, which is just what the tests expect of it,
            // so its type is checked before its value.
            ASSERT_EQ(args.value(QStringLiteral("wait")).typeId(), QMetaType::Bool);
            calls.push_back({args.value(QStringLiteral("name")).toString(), args.value(QStringLiteral("wait")).toBool(),
                             args.value(QStringLiteral("overlap")).toBool()});
            switch (mode) {
            case HostMode::plays:
                reply.success(true);
                break;
            case HostMode::refuses:
                reply.success(false);
                break;
            case HostMode::fails:
                reply.error(QStringLiteral("PLAY_FAILED"), QStringLiteral("no device"));
                break;
            case HostMode::deferred:
                // The reply is moved out of the call and answered later, which keeps the sound
                // unfinished for as long as the test wants.
                pendingReplies.push_back(std::move(reply));
                break;
            case HostMode::absent:
                break;
            }
        });
    }

    QStringList hostNames() const {
        QStringList out;
        for (const HostCall& call : calls)
            out.append(call.name);
        return out;
    }

    // Runs the collected callbacks regardless of their delays. The list is swapped out first, so
    // that a callback which schedules another neither disturbs the loop nor runs its successor in
    // the same round.
    void fireScheduled() {
        auto due = std::exchange(scheduled, {});
        for (auto& entry : due)
            entry.second();
    }

    // Declared before the player, which holds a pointer to it, and therefore destroyed after it.
    PlatformMessenger messenger;
    std::unique_ptr<TradeSoundPlayer> player;
    std::vector<HostCall> calls;
    std::deque<MethodReply> pendingReplies;
    RecordingSink* sink = nullptr;
    int sinksBuilt = 0;
    bool sinkAnswer = true;
    bool switchOn = true;
    bool switchThrows = false;
    Clock::time_point present = Clock::time_point(100s);
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> scheduled;
};

// Lets a test see whether a sound has finished without waiting for it. A QCoro task starts running
// at once, so the host may have been asked by the time this returns. The flag must outlive the
// task, and it stays false if the task throws.
QCoro::Task<> track(QCoro::Task<> task, bool* done) {
    co_await task;
    *done = true;
}

TEST_F(TradeSoundPlayerTest, SwitchOffPlaysNothingAndAsksNoOne) {
    switchOn = false;
    ASSERT_TRUE(runTask(player->playSuccess()));
    ASSERT_TRUE(runTask(player->playFail()));
    ASSERT_TRUE(runTask(player->playBinaryPlaced()));
    ASSERT_TRUE(runTask(player->playBinaryProfit()));
    ASSERT_TRUE(runTask(player->playBinaryExpired()));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(sinksBuilt, 0);
    EXPECT_FALSE(player->isTradingSoundEnabled());
}

TEST_F(TradeSoundPlayerTest, UnreadableSwitchCountsAsOn) {
    switchThrows = true;
    EXPECT_TRUE(player->isTradingSoundEnabled());
    ASSERT_TRUE(runTask(player->playSuccess()));
    EXPECT_EQ(hostNames(), QStringList{QStringLiteral("success")});

    // Without options there is no switch to read, and that counts as on as well.
    TradeSoundPlayer withoutSwitch(&messenger);
    EXPECT_TRUE(withoutSwitch.isTradingSoundEnabled());
}

TEST_F(TradeSoundPlayerTest, AsksTheHostWithNameWaitAndOverlap) {
    ASSERT_TRUE(runTask(player->playSuccess()));
    ASSERT_TRUE(runTask(player->playFail()));
    ASSERT_TRUE(runTask(player->playBinaryPlaced()));
    ASSERT_TRUE(runTask(player->playBinaryProfit()));
    ASSERT_TRUE(runTask(player->playBinaryExpired()));
    ASSERT_EQ(calls.size(), 5u);
    // The names sent to the host differ from those of the methods: playFail asks for timeout,
    // while fail belongs to the expired binary. Anyone renaming one of them has to keep this
    // pairing.
    EXPECT_EQ(hostNames(), (QStringList{QStringLiteral("success"), QStringLiteral("timeout"), QStringLiteral("ok"),
                                        QStringLiteral("binary_profit"), QStringLiteral("fail")}));
    const bool overlaps[] = {false, false, true, true, true};
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_FALSE(calls[i].wait);
        EXPECT_EQ(calls[i].overlap, overlaps[i]) << i;
    }
    EXPECT_EQ(sinksBuilt, 0) << "the host played everything: no fallback player is created";
}

TEST_F(TradeSoundPlayerTest, CollapsesRepeatsWithin400MsOnlyForCollapsingSounds) {
    ASSERT_TRUE(runTask(player->playSuccess()));
    // The start at 0 ms opens the window and the call at 399 ms is dropped. That dropped call must
    // not open a window of its own, or the one at 400 ms would come 1 ms after it and be dropped
    // too.
    present += 399ms;
    ASSERT_TRUE(runTask(player->playSuccess()));
    EXPECT_EQ(calls.size(), 1u);
    present += 1ms; // 400 ms after the start that counts
    ASSERT_TRUE(runTask(player->playSuccess()));
    EXPECT_EQ(calls.size(), 2u);

    calls.clear();
    ASSERT_TRUE(runTask(player->playBinaryProfit()));
    ASSERT_TRUE(runTask(player->playBinaryProfit()));
    EXPECT_EQ(hostNames(), (QStringList{QStringLiteral("binary_profit"), QStringLiteral("binary_profit")}));

    calls.clear();
    // Placed overlaps just as profit does, yet its repeat is dropped. Whether a sound collapses is
    // thus a property of its own and does not follow from overlapping.
    ASSERT_TRUE(runTask(player->playBinaryPlaced()));
    ASSERT_TRUE(runTask(player->playBinaryPlaced()));
    EXPECT_EQ(hostNames(), QStringList{QStringLiteral("ok")});

    // Another sound in between starts the window anew for the first one.
    calls.clear();
    // Moves past the window left by the earlier sounds, so that the first success here is not
    // taken for a repeat.
    present += 1s;
    ASSERT_TRUE(runTask(player->playSuccess()));
    ASSERT_TRUE(runTask(player->playFail()));
    // No time has passed since the first success, but it plays again because the fail sound came
    // between them.
    ASSERT_TRUE(runTask(player->playSuccess()));
    EXPECT_EQ(hostNames(),
              (QStringList{QStringLiteral("success"), QStringLiteral("timeout"), QStringLiteral("success")}));
}

TEST_F(TradeSoundPlayerTest, QueueOfOneStartsTheSecondAfterTheFirstWasHandedOver) {
    setHost(HostMode::deferred);
    bool failDone = false;
    bool successDone = false;
    bool profitDone = false;
    // The host keeps each reply open, so the fail sound holds the turn until its reply is given.
    // The success sound has been requested but has not reached the host.
    auto fail = track(player->playFail(), &failDone);
    auto success = track(player->playSuccess(), &successDone);
    EXPECT_EQ(hostNames(), QStringList{QStringLiteral("timeout")}) << "the success sound waits for its turn";
    // Overlapping sounds do not queue.
    auto profit = track(player->playBinaryProfit(), &profitDone);
    EXPECT_EQ(hostNames(), (QStringList{QStringLiteral("timeout"), QStringLiteral("binary_profit")}));

    // Replies are kept in the order of the calls, so the front one belongs to timeout. Answering
    // it passes the turn to success, which becomes the third call.
    pendingReplies.front().success(true);
    pendingReplies.pop_front();
    ASSERT_TRUE(waitUntil([&] { return failDone && calls.size() == 3; }));
    // Success has now been asked for, but its own reply is still open.
    EXPECT_FALSE(successDone);
    EXPECT_EQ(hostNames(),
              (QStringList{QStringLiteral("timeout"), QStringLiteral("binary_profit"), QStringLiteral("success")}));
    // Two replies are left, those of binary_profit and success; neither waits for the other.
    while (!pendingReplies.empty()) {
        pendingReplies.front().success(true);
        pendingReplies.pop_front();
    }
    EXPECT_TRUE(waitUntil([&] { return successDone && profitDone; }));
}

TEST_F(TradeSoundPlayerTest, AFailedSoundDoesNotStopTheOneQueuedBehindIt) {
    setHost(HostMode::deferred);
    bool successDone = false;
    auto fail = player->playFail();
    auto success = track(player->playSuccess(), &successDone);
    pendingReplies.front().error(QStringLiteral("HOST_ERROR"), QStringLiteral("broken"));
    pendingReplies.pop_front();
    // The turn is passed on after the failed sound has been through the fallback, so when the
    // second host call shows up the sink must already hold one request.
    ASSERT_TRUE(waitUntil([&] { return calls.size() == 2; }));
    ASSERT_NE(sink, nullptr);
    ASSERT_EQ(sink->played.size(), 1u) << "the failed host call went to the fallback";
    EXPECT_EQ(sink->played[0].filePath, QStringLiteral("/opt/brakenvale/data/assets/sound/timeout.wav"));
    EXPECT_EQ(hostNames().last(), QStringLiteral("success"));
    pendingReplies.front().success(true);
    pendingReplies.pop_front();
    EXPECT_TRUE(waitUntil([&] { return successDone; }));
}

TEST_F(TradeSoundPlayerTest, FallsBackWhenTheHostRefusesFailsOrIsMissing) {
    for (HostMode mode : {HostMode::refuses, HostMode::fails, HostMode::absent}) {
        setHost(mode);
        // Steps over the 400 ms window; otherwise the success sound of the second and third round
        // would be dropped as a repeat.
        present += 1s;
        ASSERT_TRUE(runTask(player->playSuccess()));
        ASSERT_TRUE(runTask(player->playBinaryExpired()));
    }
    ASSERT_EQ(sinksBuilt, 1) << "one shared fallback, created on first use";
    ASSERT_EQ(sink->played.size(), 6u);
    // Three rounds of two sounds give six requests in turn: success at the even places, the
    // expired binary at the odd ones.
    for (size_t i = 0; i < sink->played.size(); i += 2) {
        const SoundRequest& single = sink->played[i];
        EXPECT_EQ(single.filePath, QStringLiteral("/opt/brakenvale/data/assets/sound/success.wav"));
        EXPECT_EQ(single.mode, SoundMode::single);
        EXPECT_FALSE(single.untilEnd);
        const SoundRequest& overlapping = sink->played[i + 1];
        EXPECT_EQ(overlapping.filePath, QStringLiteral("/opt/brakenvale/data/assets/sound/fail.mp3"));
        EXPECT_EQ(overlapping.mode, SoundMode::overlapping);
        EXPECT_EQ(overlapping.cutAfter, 6000ms);
    }
}

TEST_F(TradeSoundPlayerTest, WithoutAMessengerEverySoundGoesToTheFallback) {
    RecordingSink* own = nullptr;
    TradeSoundPlayerOptions options;
    options.fallbackSink = [&own] {
        auto made = std::make_unique<RecordingSink>();
        own = made.get();
        return made;
    };
    TradeSoundPlayer alone(nullptr, options);
    ASSERT_TRUE(runTask(alone.playBinaryPlaced()));
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(own->played.size(), 1u);
    // No assets root is set here, so only the end of the path is fixed.
    EXPECT_TRUE(own->played[0].filePath.endsWith(QStringLiteral("data/assets/sound/ok.wav")));
}

TEST_F(TradeSoundPlayerTest, ANinthOverlappingPlayerReleasesTheOldestFirst) {
    setHost(HostMode::absent);
    QList<quint64> released;
    QObject::connect(player.get(), &TradeSoundPlayer::overlappingPlayerReleased,
                     [&](quint64 id) { released.append(id); });
    // Eight overlapping players are allowed at a time. Profit is used because its repeats are not
    // dropped, so eight calls in a row make eight players.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(runTask(player->playBinaryProfit()));
    EXPECT_EQ(player->overlappingPlayers().size(), 8);
    EXPECT_TRUE(released.isEmpty());
    ASSERT_EQ(sink->played.size(), 8u);

    // The oldest goes before the ninth is asked to play.
    size_t playedWhenReleased = 0;
    // Notes how many sounds the sink had been given when the release was announced. 8 means that
    // the release came before the ninth request; 9 would mean after it.
    QObject::connect(player.get(), &TradeSoundPlayer::overlappingPlayerReleased,
                     [&](quint64) { playedWhenReleased = sink->played.size(); });
    ASSERT_TRUE(runTask(player->playBinaryProfit()));
    // Ids count up from 1, so the lowest one is the oldest player and the one to go.
    EXPECT_EQ(released, QList<quint64>{1});
    EXPECT_EQ(playedWhenReleased, 8u);
    EXPECT_EQ(sink->stopped, std::vector<quint64>{1}) << "the oldest sound is cut, not only forgotten";
    EXPECT_EQ(sink->played.back().playerId, 9u);
    EXPECT_EQ(player->overlappingPlayers(), (QList<quint64>{2, 3, 4, 5, 6, 7, 8, 9}));

    // Each started player is released 6 s after its start; releasing twice does nothing.
    ASSERT_EQ(scheduled.size(), 9u);
    for (const auto& entry : scheduled)
        EXPECT_EQ(entry.first, 6000ms);
    // A copy of player 1's callback, taken before fireScheduled empties the list, so that it can
    // be run a second time.
    auto first = scheduled.front().second;
    fireScheduled();
    first();
    EXPECT_TRUE(player->overlappingPlayers().isEmpty());
    // One release came from the limit and eight from the timers. The callback of player 1, already
    // cut, ran twice without adding a tenth.
    EXPECT_EQ(released.size(), 9);
}

TEST_F(TradeSoundPlayerTest, AnOverlappingPlayerThatFailsToStartIsReleasedAtOnce) {
    setHost(HostMode::refuses);
    // Host and sink both decline, so nothing has started. The player is released straight away and
    // no timer is set for it.
    sinkAnswer = false;
    QSignalSpy spy(player.get(), &TradeSoundPlayer::overlappingPlayerReleased);
    ASSERT_TRUE(runTask(player->playBinaryExpired()));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(player->overlappingPlayers().isEmpty());
    EXPECT_TRUE(scheduled.empty());
}

TEST_F(TradeSoundPlayerTest, SettlementClaims) {
    // Ids of zero or below cannot be claimed, not even the first time.
    EXPECT_FALSE(player->claimBinarySettlementSound(0));
    EXPECT_FALSE(player->claimBinarySettlementSound(-5));
    EXPECT_TRUE(player->claimBinarySettlementSound(42));
    // The claim on 42 holds at 59.999 s and is free at 60 s. The refused attempt in between does
    // not prolong it. 43 was claimed 1 ms before that, so it is still held at the end.
    present += 59'999ms;
    EXPECT_FALSE(player->claimBinarySettlementSound(42));
    EXPECT_TRUE(player->claimBinarySettlementSound(43));
    present += 1ms;
    EXPECT_TRUE(player->claimBinarySettlementSound(42)) << "60 s after the claim";
    EXPECT_FALSE(player->claimBinarySettlementSound(42));
    EXPECT_FALSE(player->claimBinarySettlementSound(43));

    // Past 64 entries the old ones are pruned; the rule itself is unchanged.
    for (qint64 id = 1000; id < 1070; ++id)
        EXPECT_TRUE(player->claimBinarySettlementSound(id));
    // The 70 claims above have run out by now, so 1000 can be claimed again, while 5000, claimed a
    // moment ago, must survive any pruning and stay taken.
    present += 60s;
    EXPECT_TRUE(player->claimBinarySettlementSound(5000));
    EXPECT_TRUE(player->claimBinarySettlementSound(1000));
    EXPECT_FALSE(player->claimBinarySettlementSound(5000));
}

TEST(TradeSoundPlayerRules, NativeNamesMimeTypesAndAssetPaths) {
    struct Case {
        const char* path;
        const char* name;
    };
    // Case is ignored and names are found by their parts: book.wav gives ok because it contains
    // it, and expired.wav gives timeout. failure.wav does not count as fail although it begins
    // that way; like any unknown name here it ends as success.
    const Case cases[] = {
        {"assets/sound/fail.mp3", "fail"},
        {"assets/sound/timeout.wav", "timeout"},
        {"assets/sound/success.wav", "success"},
        {"assets/sound/ok.wav", "ok"},
        {"assets/sound/binary_profit.wav", "binary_profit"},
        {"ASSETS/SOUND/OK.WAV", "ok"},
        {"ok", "ok"},
        {"book.wav", "ok"},
        {"fail", "fail"},
        {"sounds/fail", "fail"},
        {"failure.wav", "success"},
        {"expired.wav", "timeout"},
        {"assets/sound/other.wav", "success"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TradeSoundPlayer::nativeSoundName(QString::fromLatin1(c.path)), QString::fromLatin1(c.name))
            << c.path;

    // The ending is matched whatever its case.
    EXPECT_EQ(TradeSoundPlayer::mimeTypeFor(QStringLiteral("assets/sound/ok.WAV")), QStringLiteral("audio/wav"));
    EXPECT_EQ(TradeSoundPlayer::mimeTypeFor(QStringLiteral("assets/sound/fail.mp3")), QStringLiteral("audio/mpeg"));
    // The leading assets folder is taken off where there is one; a path without it comes back
    // unchanged.
    EXPECT_EQ(TradeSoundPlayer::assetSourcePath(QStringLiteral("assets/sound/ok.wav")), QStringLiteral("sound/ok.wav"));
    EXPECT_EQ(TradeSoundPlayer::assetSourcePath(QStringLiteral("sound/ok.wav")), QStringLiteral("sound/ok.wav"));
}

TEST(TradeSoundPlayerRules, TheFallbackFindsTheSoundFilesOfTheTree) {
    TradeSoundPlayerOptions options;
    // Points at the data folder of the source tree, so a renamed or deleted sound file makes this
    // test fail.
    options.assetsRoot = QStringLiteral(BRAKENVALE_SOURCE_DIR "/data");
    TradeSoundPlayer player(nullptr, options);
    for (TradeSound sound : {TradeSound::success, TradeSound::fail, TradeSound::binaryPlaced, TradeSound::binaryProfit,
                             TradeSound::binaryExpired}) {
        // Only the path is worked out and nothing is played, so no audio device is needed.
        const QString file = player.fallbackFilePath(tradeSoundProfile(sound).assetPath);
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    }
}

} // namespace
} // namespace brakenvale::test
