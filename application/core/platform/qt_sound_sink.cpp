/*
 * Plays short sound files through Qt Multimedia. A request goes first by mode and then, for
 * overlapping sounds, by file type, ending in one of three coroutines that share a pattern: set
 * the source, wait for loading within the limit, check that the player still exists, then start
 * it. Overlapping players with an id are also entered in a map, through which stop finds them.
 * Every wait gives control back to the event loop, where stop or the sink's destruction may delete
 * a player, so players are held in guarded pointers and tested again after each wait.
 */
#include "core/platform/qt_sound_sink.h"

#include "core/platform/deferred_sound_sink.h"
#include "core/platform/platform_logging.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QAudioSink>
#include <QCoreApplication>
#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

namespace brakenvale {
namespace {

bool isWaveFile(const QString& path) {
    return path.endsWith(QStringLiteral(".wav"), Qt::CaseInsensitive);
}

// Decides, before Qt Multimedia loads its backend (the first QMediaPlayer does), whether a media
// player can be made without taking the process down (see the class comment). On Linux that is
// the FFmpeg backend only: it is chosen when present and nobody chose another.
bool chooseSafeMediaBackend() {
#ifdef Q_OS_LINUX
    bool ffmpegPresent = false;
    const QStringList folders = QCoreApplication::libraryPaths();
    for (const QString& folder : folders) {
        const QDir plugins(folder + QStringLiteral("/multimedia"));
        if (!plugins.entryList({QStringLiteral("*ffmpegmediaplugin*")}, QDir::Files).isEmpty()) {
            ffmpegPresent = true;
            break;
        }
    }
    // A backend already named in the environment is left alone: with "gstreamer" set the result is
    // false even if the FFmpeg plug-in was found. Only an unset or empty variable is filled in.
    const QByteArray chosen = qgetenv("QT_MEDIA_BACKEND");
    if (!chosen.isEmpty())
        return ffmpegPresent && chosen == "ffmpeg";
    if (ffmpegPresent)
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    return ffmpegPresent;
#else
    return true;
#endif
}

// Whether the default audio output opens now: a media player's renderer does not survive one
// that does not (none listed, no sound server, a busy or failing device).
bool audioOutputOpens() {
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    QAudioSink probe(device, device.preferredFormat());
    QIODevice* stream = probe.start();
    // This form of start returns the device to write to. Nothing is written, so an output that
    // opened sits idle rather than stopped; a null device, an error or a stopped state each count
    // as not opening.
    const bool opens = stream && probe.error() == QAudio::NoError && probe.state() != QAudio::StoppedState;
    probe.stop();
    return opens;
}

} // namespace

// The backend is chosen during construction, before this sink can make a media player, because Qt
// reads the variable when it loads the backend.
QtSoundSink::QtSoundSink(std::chrono::milliseconds loadLimit, QObject* parent)
    : QObject(parent), m_mediaBackendSafe(chooseSafeMediaBackend()), m_loadLimit(loadLimit) {}

QtSoundSink::~QtSoundSink() = default;

QCoro::Task<bool> QtSoundSink::play(SoundRequest request) {
    if (!QFileInfo::exists(request.filePath))
        co_return false;
    if (request.mode == SoundMode::overlapping)
        co_return co_await playOverlapping(std::move(request));
    co_return co_await playSingle(std::move(request));
}

QCoro::Task<bool> QtSoundSink::playSingle(SoundRequest request) {
    // QSoundEffect decodes only WAV; anything else is refused here so that the caller can go
    // on with its next candidate, as it would with the system's short-sound playback.
    if (!isWaveFile(request.filePath))
        co_return false;
    // Made on the first single WAV sound and reused from then on, which is what limits single
    // sounds to one at a time.
    if (!m_single)
        m_single = new QSoundEffect(this);
    QPointer<QSoundEffect> effect = m_single;
    effect->stop();
    effect->setLoopCount(1);
    effect->setVolume(1.0);
    effect->setSource(QUrl::fromLocalFile(request.filePath));

    QPointer<QtSoundSink> self(this);
    QDeadlineTimer deadline(m_loadLimit);
    // The loop waits again if a wake-up leaves the status at Loading, and each wait gets only the
    // time left: with a limit of 2000 ms and a wake-up after 500 ms, the next wait lasts at most
    // 1500 ms.
    while (effect && effect->status() == QSoundEffect::Loading && !deadline.hasExpired())
        co_await qCoro(effect.data(), &QSoundEffect::statusChanged,
                       std::chrono::milliseconds(deadline.remainingTime()));
    // Also covers a load that ran out of time, as its status is still Loading. The request is a
    // by-value parameter kept in the coroutine frame, so its path can be logged even when the sink
    // is gone.
    if (!self || !effect || effect->status() != QSoundEffect::Ready) {
        qCDebug(lcSound) << "Could not load" << request.filePath;
        co_return false;
    }
    effect->play();
    if (request.untilEnd) {
        while (effect && effect->isPlaying())
            co_await qCoro(effect.data(), &QSoundEffect::playingChanged);
    }
    co_return true;
}

QCoro::Task<bool> QtSoundSink::playOverlapping(SoundRequest request) {
    if (isWaveFile(request.filePath))
        co_return co_await playOverlappingWave(std::move(request));
    // The backend check is fixed for the sink's lifetime, but the output is probed again for each
    // sound because devices can come and go. The probe is skipped when the backend already rules a
    // player out.
    if (!m_mediaBackendSafe || !audioOutputOpens()) {
        qCDebug(lcSound) << "No safe media player for" << request.filePath;
        co_return false;
    }
    co_return co_await playOverlappingMedia(std::move(request));
}

void QtSoundSink::keepPlayer(quint64 playerId, QObject* player) {
    if (playerId == 0)
        return;
    m_players.insert(playerId, player);
    // Players are children of the sink and may be deleted by the QObject destructor, when
    // m_players no longer exists. The guarded pointer is null by then, so the map is not touched.
    QPointer<QtSoundSink> owner(this);
    connect(player, &QObject::destroyed, this, [owner, playerId] {
        if (owner)
            owner->m_players.remove(playerId);
    });
}

QCoro::Task<bool> QtSoundSink::playOverlappingWave(SoundRequest request) {
    auto* effect = new QSoundEffect(this);
    effect->setLoopCount(1);
    effect->setVolume(1.0);
    effect->setSource(QUrl::fromLocalFile(request.filePath));
    // Entered before the wait below, so that stop can find a sound that is still loading.
    keepPlayer(request.playerId, effect);

    QPointer<QSoundEffect> guard(effect);
    QDeadlineTimer deadline(m_loadLimit);
    while (guard && guard->status() == QSoundEffect::Loading && !deadline.hasExpired())
        co_await qCoro(guard.data(), &QSoundEffect::statusChanged, std::chrono::milliseconds(deadline.remainingTime()));
    // The effect was deleted during the wait, so there is nothing left to release; the failed load
    // below still has its effect and must release it.
    if (!guard)
        co_return false;
    if (guard->status() != QSoundEffect::Ready) {
        qCDebug(lcSound) << "Could not load" << request.filePath;
        guard->deleteLater();
        co_return false;
    }
    // playingChanged also fires when playback starts, hence the test: only the change to not
    // playing releases the effect.
    connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying())
            effect->deleteLater();
    });
    if (request.cutAfter.count() > 0) {
        // The effect is the timer's context, so a sound that ends first takes the pending cut with
        // it: with a 300 ms sound and a cut at 500 ms, the lambda does not run once the effect is
        // deleted.
        QTimer::singleShot(request.cutAfter, effect, [effect] {
            effect->stop();
            effect->deleteLater();
        });
    }
    effect->play();
    co_return true;
}

QCoro::Task<bool> QtSoundSink::playOverlappingMedia(SoundRequest request) {
    auto* player = new QMediaPlayer(this);
    // The output is a child of the player, so deleting the player releases both.
    auto* output = new QAudioOutput(player);
    output->setVolume(1.0);
    player->setAudioOutput(output);
    player->setSource(QUrl::fromLocalFile(request.filePath));
    keepPlayer(request.playerId, player);

    QPointer<QMediaPlayer> guard(player);
    QDeadlineTimer deadline(m_loadLimit);
    // NoMedia counts as loading because the status may not have moved on yet right after
    // setSource. An error ends the loading state whatever the status says.
    auto loading = [&] {
        return guard &&
               (guard->mediaStatus() == QMediaPlayer::LoadingMedia || guard->mediaStatus() == QMediaPlayer::NoMedia) &&
               guard->error() == QMediaPlayer::NoError;
    };
    while (loading() && !deadline.hasExpired())
        co_await qCoro(guard.data(), &QMediaPlayer::mediaStatusChanged,
                       std::chrono::milliseconds(deadline.remainingTime()));
    if (!guard)
        co_return false;
    // If loading() is still true here, the time limit has passed, and the file is refused like a
    // broken one.
    if (guard->error() != QMediaPlayer::NoError || guard->mediaStatus() == QMediaPlayer::InvalidMedia || loading()) {
        qCDebug(lcSound) << "Could not open" << request.filePath << guard->errorString();
        guard->deleteLater();
        co_return false;
    }
    // From here on the player releases itself, at the end of the media or on an error; up to this
    // point the branch above does so.
    connect(player, &QMediaPlayer::mediaStatusChanged, player, [player](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            player->deleteLater();
    });
    connect(player, &QMediaPlayer::errorOccurred, player, [player] { player->deleteLater(); });
    if (request.cutAfter.count() > 0) {
        QTimer::singleShot(request.cutAfter, player, [player] {
            player->stop();
            player->deleteLater();
        });
    }
    player->play();
    co_return true;
}

void QtSoundSink::stop(quint64 playerId) {
    // take removes the entry at once, so a second stop with the same id finds nothing. An id that
    // was not kept, such as 0, also gives a null pointer and returns.
    const QPointer<QObject> player = m_players.take(playerId);
    if (!player)
        return;
    if (auto* media = qobject_cast<QMediaPlayer*>(player.data()))
        media->stop();
    else if (auto* effect = qobject_cast<QSoundEffect*>(player.data()))
        effect->stop();
    player->deleteLater();
}

#ifdef Q_OS_WIN
// Windows plays in process (see deferred_sound_sink.h).
std::unique_ptr<SoundSink> makeInProcessSoundSink() {
    return std::make_unique<QtSoundSink>();
}
#endif

} // namespace brakenvale
