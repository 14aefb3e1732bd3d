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
// QMediaPlayer each (any format the media backend decodes), released when they end or when
// they are cut.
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

    std::chrono::milliseconds m_loadLimit;
    QPointer<QSoundEffect> m_single;
    QHash<quint64, QPointer<QMediaPlayer>> m_players; // overlapping sounds that can be stopped
};

} // namespace brakenvale
