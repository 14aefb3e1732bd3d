#include "core/platform/deferred_sound_sink.h"

#include "core/socket/trade_sound_player.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using brakenvale::DeferredSoundSink;
using brakenvale::SoundRequest;
using brakenvale::test::runTask;

// The module is loaded on the first sound, and the sink over it answers as it does; without the
// module every sound completes with false and nothing else happens.
TEST(DeferredSoundSinkTest, LoadsTheModuleOnTheFirstSoundAndAnswersWithoutIt) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString missingFile = folder.filePath(QStringLiteral("absent.wav"));

    DeferredSoundSink withModule(QStringLiteral(BRAKENVALE_SOUND_MODULE));
    EXPECT_FALSE(withModule.hasModule()) << "nothing is loaded before the first sound";
    withModule.stop(7);
    EXPECT_FALSE(withModule.hasModule()) << "stopping is no sound";
    auto played = runTask(withModule.play(SoundRequest{.filePath = missingFile}));
    ASSERT_TRUE(played.has_value());
    EXPECT_FALSE(*played) << "the module's sink refuses a missing file";
    EXPECT_TRUE(withModule.hasModule());
    withModule.stop(7);

    DeferredSoundSink withoutModule(folder.filePath(QStringLiteral("libnone.so")));
    withoutModule.stop(7);
    QFile wave(folder.filePath(QStringLiteral("tone.wav")));
    ASSERT_TRUE(wave.open(QIODevice::WriteOnly));
    wave.write("RIFF");
    wave.close();
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto silent = runTask(withoutModule.play(SoundRequest{.filePath = wave.fileName()}));
        ASSERT_TRUE(silent.has_value());
        EXPECT_FALSE(*silent);
        EXPECT_FALSE(withoutModule.hasModule());
    }
}

} // namespace

// Every trade sound, played through the module in a process of its own (Qt Multimedia picks its
// backend once per process), on a machine with no audio device: under the backend the sink picks,
// with GStreamer chosen by hand, and with the media plugins hidden. Each completes, silent or not,
// and the process ends normally: none of these may take the program down.
TEST(QtSoundSinkWithoutAudioTest, EveryTradeSoundIsSilentNeverACrash) {
    if (!qEnvironmentVariableIsEmpty("BRAKENVALE_SOUND_CHILD"))
        GTEST_SKIP() << "runs in the parent only";
    QTemporaryDir emptyPlugins;
    ASSERT_TRUE(emptyPlugins.isValid());
    struct Case {
        const char* name;
        QString backend;
        QString pluginFolder;
    };
    const Case cases[] = {
        {"backend the sink picks", {}, {}},
        {"GStreamer chosen", QStringLiteral("gstreamer"), {}},
        {"FFmpeg chosen", QStringLiteral("ffmpeg"), {}},
        {"media plugins hidden", {}, emptyPlugins.path()},
        {"FFmpeg chosen, plugins hidden", QStringLiteral("ffmpeg"), emptyPlugins.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("BRAKENVALE_SOUND_CHILD"), QStringLiteral("1"));
        environment.insert(QStringLiteral("BRAKENVALE_SOUND_PLUGINS"), c.pluginFolder);
        environment.remove(QStringLiteral("QT_MEDIA_BACKEND"));
        if (!c.backend.isEmpty())
            environment.insert(QStringLiteral("QT_MEDIA_BACKEND"), c.backend);
        // No sound server to reach, whatever the machine running the tests has.
        environment.insert(QStringLiteral("PULSE_SERVER"), emptyPlugins.filePath(QStringLiteral("no-server")));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=QtSoundSinkWithoutAudioTest.ChildPlaysEveryTradeSound")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    }
}

TEST(QtSoundSinkWithoutAudioTest, ChildPlaysEveryTradeSound) {
    if (qEnvironmentVariableIsEmpty("BRAKENVALE_SOUND_CHILD"))
        GTEST_SKIP() << "runs in the child process of EveryTradeSoundIsSilentNeverACrash";
    const QString plugins = qEnvironmentVariable("BRAKENVALE_SOUND_PLUGINS");
    if (!plugins.isEmpty())
        QCoreApplication::setLibraryPaths({plugins});
    DeferredSoundSink sink(QStringLiteral(BRAKENVALE_SOUND_MODULE));
    const brakenvale::TradeSound sounds[] = {
        brakenvale::TradeSound::success,       brakenvale::TradeSound::fail,
        brakenvale::TradeSound::binaryPlaced,  brakenvale::TradeSound::binaryProfit,
        brakenvale::TradeSound::binaryExpired,
    };
    quint64 nextId = 1;
    for (const auto sound : sounds) {
        const auto profile = brakenvale::tradeSoundProfile(sound);
        SCOPED_TRACE(profile.assetPath.toStdString());
        const QString file = QDir(QStringLiteral(BRAKENVALE_SOUND_DATA)).filePath(profile.assetPath);
        ASSERT_TRUE(QFileInfo::exists(file));
        for (const bool overlapping : {false, true}) {
            SoundRequest request{.filePath = file,
                                 .mode =
                                     overlapping ? brakenvale::SoundMode::overlapping : brakenvale::SoundMode::single,
                                 .cutAfter = std::chrono::milliseconds(overlapping ? 200 : 0),
                                 .playerId = overlapping ? nextId++ : 0};
            EXPECT_TRUE(runTask(sink.play(request)).has_value()) << "every sound completes";
        }
    }
    sink.stop(1);
    // Let whatever started run on for a while: a player that fails late fails here.
    QEventLoop settle;
    QTimer::singleShot(std::chrono::milliseconds(500), &settle, &QEventLoop::quit);
    settle.exec();
}
