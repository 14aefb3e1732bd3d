#pragma once

#include "core/platform/sound_sink.h"
#include "core/socket/live_session_sources.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class PlatformMessenger;
class TradeSoundPlace;

// The five trade sounds.
enum class TradeSound {
    success,       // order placed: "assets/sound/success.wav"
    fail,          // order failed: "assets/sound/timeout.wav"
    binaryPlaced,  // binary trade placed: "assets/sound/ok.wav"
    binaryProfit,  // binary trade won: "assets/sound/binary_profit.wav"
    binaryExpired, // binary trade expired: "assets/sound/fail.mp3"
};

// How one trade sound is played: its asset, whether it overlaps the others (else it waits in
// the queue of one) and whether a repeat of it within the collapse window is dropped.
struct TradeSoundProfile {
    QString assetPath{};
    bool overlapping = false;
    bool collapse = false;
};
TradeSoundProfile tradeSoundProfile(TradeSound sound);

struct TradeSoundPlayerOptions {
    // The trading-sound switch of the notification settings. Empty, or one that
    // throws, reads as on.
    std::function<bool()> tradingSoundEnabled;
    // Builds the in-process fallback player at its first use; none means the host is the only
    // player (a sound it does not play is lost). The program passes a QtSoundSink.
    std::function<std::unique_ptr<SoundSink>()> fallbackSink;
    // The present time, for the collapse window and the settlement claims.
    SteadyClock clock{};
    // Runs `callback` once after `delay`; the player's own QTimer when empty. Tests fire it
    // themselves. The callback checks that the player still exists.
    std::function<void(std::chrono::milliseconds delay, std::function<void()> callback)> schedule;
    // The folder holding "assets/..."; when empty, "data" beside the program if its
    // "data/assets" exists, else "data" under the working directory.
    QString assetsRoot{};

    std::chrono::milliseconds collapseWindow{400};
    std::chrono::milliseconds overlapRelease{6000};
    std::chrono::milliseconds settlementWindow{60000};
    qsizetype overlapLimit = 8;
    qsizetype settlementPruneAt = 64;
};

// AppSoundPlayer: plays the short trade sounds, first through the host's
// "corvantis/trade_sound" channel of this engine and, when the host does not play a sound,
// through the fallback player. One instance per engine (the engine's registry holds it); all
// of it runs on the engine's UI thread.
//
// Non-overlapping sounds (success, fail) go through a queue of one: each waits until the one
// before it was handed over, then starts. Overlapping sounds start at once. A sound with
// collapse is dropped when the same asset was the last sound started less than 400 ms ago.
// The fallback keeps at most 8 overlapping players: a ninth releases the oldest first, and
// each is released when it fails to start or 6 s after it started (the sink is asked to cut
// the sound then too).
class TradeSoundPlayer : public QObject {
    Q_OBJECT
public:
    using Options = TradeSoundPlayerOptions;

    // `messenger`: the engine's messenger (none: every sound goes to the fallback).
    explicit TradeSoundPlayer(PlatformMessenger* messenger, Options options = Options(), QObject* parent = nullptr);
    ~TradeSoundPlayer() override;

    // Each completes when its sound was handed over (or dropped); nothing when the switch is off.
    QCoro::Task<> playSuccess() { return play(TradeSound::success); }
    QCoro::Task<> playFail() { return play(TradeSound::fail); }
    QCoro::Task<> playBinaryPlaced() { return play(TradeSound::binaryPlaced); }
    QCoro::Task<> playBinaryProfit() { return play(TradeSound::binaryProfit); }
    QCoro::Task<> playBinaryExpired() { return play(TradeSound::binaryExpired); }
    QCoro::Task<> play(TradeSound sound);

    // True at most once per binary trade id within 60 s; never for an id of 0 or less. The
    // binary-trading screens play a settlement sound only when this is true.
    bool claimBinarySettlementSound(qint64 tradeId);

    bool isTradingSoundEnabled() const;

    // The name sent to the host for an asset path.
    static QString nativeSoundName(const QString& assetPath);
    // "audio/wav" for a ".wav" path (any case), else "audio/mpeg".
    static QString mimeTypeFor(const QString& assetPath);
    // The path without a leading "assets/".
    static QString assetSourcePath(const QString& assetPath);
    // The file the fallback plays for an asset path.
    QString fallbackFilePath(const QString& assetPath) const;

    // Diagnostics and tests: the ids of the overlapping fallback players alive, oldest first.
    QList<quint64> overlappingPlayers() const;

Q_SIGNALS:
    // An overlapping fallback player was released (failed start, 6 s limit, or the ninth).
    void overlappingPlayerReleased(quint64 id);

private:
    QCoro::Task<> playQueued(TradeSoundProfile profile);
    QCoro::Task<> start(TradeSoundProfile profile);
    QCoro::Task<bool> askHost(QString assetPath, bool overlapping);
    QCoro::Task<> playFallback(QString assetPath, bool overlapping);
    SoundSink* fallback();
    void releaseOverlapping(quint64 id);
    std::chrono::steady_clock::time_point now() const;

    QPointer<PlatformMessenger> m_messenger;
    Options m_options;
    QString m_lastStartedPath;
    std::optional<std::chrono::steady_clock::time_point> m_lastStartedAt;
    std::shared_ptr<TradeSoundPlace> m_lastQueued;
    std::unique_ptr<SoundSink> m_fallback;
    bool m_fallbackBuilt = false;
    QList<quint64> m_overlapping; // oldest first
    quint64 m_nextPlayerId = 0;
    QHash<qint64, std::chrono::steady_clock::time_point> m_settlements;
};

} // namespace brakenvale
