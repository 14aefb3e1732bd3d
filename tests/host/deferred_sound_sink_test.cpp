#include "core/platform/deferred_sound_sink.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
