#pragma once

#include "core/platform/platform_messenger.h"
#include "core/platform/sound_sink.h"

#include <QStringList>

#include <chrono>

namespace brakenvale::host {

// Where the sound files lie: "data/assets/sound" beside the executable, else the same relative
// folder under the working directory.
struct SoundFolders {
    QString executableDir;
    QString workingDir;
};

// "corvantis/trade_sound", in every engine: "play" maps a sound name to candidate files and
// plays the first that the sink accepts; overlapping sounds are cut after `overlapLimit`.
class TradeSoundChannel {
public:
    static constexpr std::chrono::milliseconds overlapLimit{8000};

    // The candidate files of a sound name, in the order they are tried.
    static QStringList candidatesFor(const QString& name);
    // The path a candidate file is played from; the executable's folder when the file is
    // there, else the working directory's when it is there, else the executable's all the same.
    static QString resolve(const QString& fileName, const SoundFolders& folders);
};

void registerTradeSoundChannel(PlatformMessenger& messenger, SoundSink& sink, SoundFolders folders);

} // namespace brakenvale::host
