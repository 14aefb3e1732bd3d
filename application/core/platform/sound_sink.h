#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>

namespace brakenvale {

// single: one sound at a time; a new single sound stops the one still playing.
// overlapping: each sound plays beside every other one, on a player of its own.
enum class SoundMode { single, overlapping };

struct SoundRequest {
    QString filePath{};
    SoundMode mode = SoundMode::single;
    // An overlapping sound is stopped and its player released this long after it started;
    // zero lets it play to its end.
    std::chrono::milliseconds cutAfter{0};
    // A single sound completes only when it has played to its end.
    bool untilEnd = false;
    // Names an overlapping sound for `stop`; zero: it cannot be stopped early.
    quint64 playerId = 0;

    bool operator==(const SoundRequest&) const = default;
};

// Where the program's short sounds go: the system's audio output in the program, a recording
// double in tests (test machines have no audio device). Runs on the UI thread.
class SoundSink {
public:
    virtual ~SoundSink() = default;

    // Completes with whether the sound started (with `untilEnd`: whether it played); false
    // when the file is missing, cannot be decoded by the player of its mode, or no audio
    // output is available.
    virtual QCoro::Task<bool> play(SoundRequest request) = 0;
    // Stops the overlapping sound started with `playerId` and releases its player, also while
    // it is still loading; nothing when it has ended already.
    virtual void stop(quint64 playerId) { (void)playerId; }
};

} // namespace brakenvale
