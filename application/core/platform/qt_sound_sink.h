#pragma once

#include "core/platform/sound_sink.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <chrono>

class QMediaPlayer;
class QSoundEffect;

namespace brakenvale {

// The sound sink over Qt Multimedia. Single sounds go through one shared QSoundEffect, which
// like the system's own short-sound playback takes only WAV files; overlapping sounds get a
// player each, released when they end or when they are cut: a QSoundEffect of their own for
// WAV, a QMediaPlayer for any other format.
//
// Qt 6.4's media players are not safe on every machine: the GStreamer backend crashes in the
// QMediaPlayer constructor when GStreamer's base elements are missing, the FFmpeg backend
// crashes in its renderer thread when the audio output cannot be opened (no sound server, a
// busy or failing device), and with no backend at all the constructor aborts the process.
// A QMediaPlayer is therefore made only when the FFmpeg backend is the one in use and the
// default audio output opens; otherwise a non-WAV sound is refused (the caller goes on with its
// next candidate) and the program stays silent. QSoundEffect plays through the audio output
// alone and handles a missing or failing one itself.
class QtSoundSink : public QObject, public SoundSink {
    Q_OBJECT
public:
    // `loadLimit`: how long a file may take to load before it counts as unplayable.
    explicit QtSoundSink(std::chrono::milliseconds loadLimit = std::chrono::seconds(2), QObject* parent = nullptr);
    ~QtSoundSink() override;

    QCoro::Task<bool> play(SoundRequest request) override;
    void stop(quint64 playerId) override;

private:
    QCoro::Task<bool> playSingle(SoundRequest request);
    QCoro::Task<bool> playOverlapping(SoundRequest request);
    QCoro::Task<bool> playOverlappingWave(SoundRequest request);
    QCoro::Task<bool> playOverlappingMedia(SoundRequest request);
    // Keeps an overlapping sound under `playerId` (none for 0) until it is gone.
    void keepPlayer(quint64 playerId, QObject* player);

    // Whether a QMediaPlayer may be made at all here (the backend in use is known to be safe).
    bool m_mediaBackendSafe = false;
    std::chrono::milliseconds m_loadLimit;
    QPointer<QSoundEffect> m_single;
    QHash<quint64, QPointer<QObject>> m_players; // overlapping sounds that can be stopped
};

} // namespace brakenvale
