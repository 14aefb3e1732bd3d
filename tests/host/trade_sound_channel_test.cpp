/*
 * Checks how a sound name sent over the trade sound channel becomes a file on disk and a request
 * to the player. The first test covers the name table alone; the fixture then lays out two
 * temporary folders and sends real method calls through a messenger to a recording sink. The sink
 * belongs to the fixture, so requests from several calls in one test add up in order. Files must
 * be placed before a call, because a missing one changes the answer.
 */
#include "tests/host/host_fakes.h"

#include "core/platform/platform_plugins.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace brakenvale::host {
namespace {

using brakenvale::test::runTask;

// Folder, extension and letter case drop out before the match, which is on the whole name:
// "Assets/Sound/BINARY_PROFIT.wav" gives the profit sound, while "profits" matches nothing and
// falls to success.wav. "fail" alone has two candidates, tried in order.
TEST(TradeSoundChannelTest, NameToCandidateFiles) {
    struct Case {
        const char* name;
        QStringList candidates;
    };
    const QStringList profit{QStringLiteral("binary_profit.wav")};
    const QStringList ok{QStringLiteral("ok.wav")};
    const QStringList fail{QStringLiteral("fail.mp3"), QStringLiteral("timeout.wav")};
    const QStringList timeout{QStringLiteral("timeout.wav")};
    const QStringList success{QStringLiteral("success.wav")};
    const Case cases[] = {
        {"binary_profit", profit}, {"Assets/Sound/BINARY_PROFIT.wav", profit}, {"profit", profit},
        {"profits", success},      {"ok", ok},                                  {"OK", ok},
        {"assets/sound/ok.wav", ok}, {"booking", success},                      {"fail", fail},
        {"fail.mp3", fail},        {"fail_timeout", timeout},                   {"timeout", timeout},
        {"expired", timeout},      {"success", success},                        {"", success},
    };
    for (const Case& c : cases) {
        // Names the failing row, since the expectation itself is the same line for each case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TradeSoundChannel::candidatesFor(QString::fromUtf8(c.name)), c.candidates);
    }
}

class TradeSoundPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(programDir.isValid() && workingDir.isValid());
        folders = SoundFolders{programDir.path(), workingDir.path()};
    }

    // Creates a file with just four bytes, enough for the lookup because the recording sink stands
    // in for a player. The assertion is fatal to this helper only, so the calling test goes on
    // after a failure.
    static void place(const QTemporaryDir& dir, const QString& file) {
        QDir(dir.path()).mkpath(QStringLiteral("data/assets/sound"));
        QFile out(dir.filePath(QStringLiteral("data/assets/sound/") + file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("RIFF");
    }

    // Registers the channel on a fresh messenger for each call and runs the call to its end. A
    // task that yields no result becomes a TEST_TIMEOUT error, so the comparison fails instead of
    // reading an empty result.
    MethodResult play(QVariant args, QString method = QStringLiteral("play")) {
        PlatformMessenger messenger;
        registerTradeSoundChannel(messenger, sink, folders);
        auto result = runTask(MethodChannel(messenger, native_channels::tradeSound()).invokeMethod(method, std::move(args)));
        return result ? *result : MethodResult::error(QStringLiteral("TEST_TIMEOUT"), {});
    }

    static QVariantMap request(const char* name, bool overlap = false, QVariant wait = false) {
        return {{QStringLiteral("name"), QString::fromUtf8(name)},
                {QStringLiteral("overlap"), overlap},
                {QStringLiteral("wait"), wait}};
    }

    QTemporaryDir programDir;
    QTemporaryDir workingDir;
    SoundFolders folders;
    test::RecordingSoundSink sink;
};

TEST_F(TradeSoundPlayTest, FilesBesideTheProgramComeFirstThenTheWorkingDirectory) {
    place(workingDir, QStringLiteral("ok.wav"));
    EXPECT_EQ(TradeSoundChannel::resolve(QStringLiteral("ok.wav"), folders),
              workingDir.filePath(QStringLiteral("data/assets/sound/ok.wav")));
    place(programDir, QStringLiteral("ok.wav"));
    EXPECT_EQ(TradeSoundChannel::resolve(QStringLiteral("ok.wav"), folders),
              programDir.filePath(QStringLiteral("data/assets/sound/ok.wav")));
    // Found in neither folder, the name still resolves, to the path beside the program.
    EXPECT_EQ(TradeSoundChannel::resolve(QStringLiteral("none.wav"), folders),
              programDir.filePath(QStringLiteral("data/assets/sound/none.wav")));
}

TEST_F(TradeSoundPlayTest, SingleAndOverlappingPlayback) {
    for (const char* file : {"ok.wav", "binary_profit.wav", "fail.mp3", "timeout.wav"})
        place(programDir, QString::fromUtf8(file));
    const QString sounds = programDir.filePath(QStringLiteral("data/assets/sound/"));

    EXPECT_EQ(play(request("ok")), MethodResult::success(true));
    // Three equal requests must give three entries, so overlapping sounds are not merged. They ask
    // to wait, yet are recorded with wait false.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(play(request("binary_profit", true, true)), MethodResult::success(true));
    // Without overlap the single-sound player refuses the MP3 and the time-out sound plays.
    EXPECT_EQ(play(request("fail")), MethodResult::success(true));
    EXPECT_EQ(play(request("fail", true)), MethodResult::success(true));
    EXPECT_EQ(play(request("timeout", false, true)), MethodResult::success(true));

    const std::chrono::milliseconds cut(8000);
    // Only overlapping sounds carry the 8000 ms cut, and only the last single one keeps its wait
    // flag.
    const std::vector<SoundRequest> expected = {
        {sounds + QStringLiteral("ok.wav"), SoundMode::single, {}, false},
        {sounds + QStringLiteral("binary_profit.wav"), SoundMode::overlapping, cut, false},
        {sounds + QStringLiteral("binary_profit.wav"), SoundMode::overlapping, cut, false},
        {sounds + QStringLiteral("binary_profit.wav"), SoundMode::overlapping, cut, false},
        {sounds + QStringLiteral("timeout.wav"), SoundMode::single, {}, false},
        {sounds + QStringLiteral("fail.mp3"), SoundMode::overlapping, cut, false},
        {sounds + QStringLiteral("timeout.wav"), SoundMode::single, {}, true},
    };
    EXPECT_EQ(sink.played, expected);
}

TEST_F(TradeSoundPlayTest, NothingToPlayAnswersFalse) {
    place(programDir, QStringLiteral("ok.wav"));
    EXPECT_EQ(play(QStringLiteral("ok")), MethodResult::success(true)); // a bare text is the name
    // The name table maps an empty name to success.wav, but the channel answers false before
    // playing it.
    EXPECT_EQ(play(request("")), MethodResult::success(false));
    EXPECT_EQ(play(QVariant()), MethodResult::success(false));
    EXPECT_EQ(play(QVariantMap{{QStringLiteral("name"), 5}}), MethodResult::success(false));
    EXPECT_EQ(play(request("success")), MethodResult::success(false)); // the file is missing
    EXPECT_TRUE(play(request("ok"), QStringLiteral("stop")).isNotImplemented());
    // Of the six calls only the bare "ok" reached the sink.
    EXPECT_EQ(sink.played.size(), 1u);
}

} // namespace
} // namespace brakenvale::host
