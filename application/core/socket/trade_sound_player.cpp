/*
 * Plays a trade sound by asking the host's channel first and, unless the host answers with a true
 * boolean, a local sink built on first need. Queued sounds chain behind the place left by the one
 * before, while overlapping ones skip that; both meet in the same start step, which drops quick
 * repeats. A wait may outlast the player, so coroutines that touch members afterwards test a
 * QPointer first. Settlement claims are a separate time-stamped table that shares only the clock.
 */
#include "core/socket/trade_sound_player.h"

#include "core/platform/method_channel.h"
#include "core/platform/platform_logging.h"
#include "core/platform/platform_messenger.h"
#include "core/platform/platform_plugins.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QVariantMap>

#include <exception>

namespace brakenvale {

// One place of the queue of one: done once its sound was handed over.
class TradeSoundPlace : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return m_done; }
    void finish() {
        if (m_done)
            return;
        // Set before the signal, so code run by it already sees the place as done. The signal
        // comes once, so a waiter must test isDone() before waiting for it.
        m_done = true;
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();

private:
    bool m_done = false;
};

namespace {

// Finishes a place on every way out of the coroutine that holds it, so that the sound queued
// behind it never waits for ever.
struct FinishOnExit {
    std::shared_ptr<TradeSoundPlace> place;
    ~FinishOnExit() {
        if (place)
            place->finish();
    }
};

QString describe(const MethodResult& result) {
    if (result.isNotImplemented())
        return QStringLiteral("MissingPluginException(No implementation found for method play on channel %1)")
            .arg(native_channels::tradeSound());
    if (result.isError())
        return QStringLiteral("PlatformException(%1, %2)").arg(result.errorCode(), result.errorMessage());
    return QStringLiteral("unexpected answer %1").arg(result.value().toString());
}

} // namespace

TradeSoundProfile tradeSoundProfile(TradeSound sound) {
    switch (sound) {
    case TradeSound::success:
        return {QStringLiteral("assets/sound/success.wav"), false, true};
    case TradeSound::fail:
        return {QStringLiteral("assets/sound/timeout.wav"), false, true};
    case TradeSound::binaryPlaced:
        return {QStringLiteral("assets/sound/ok.wav"), true, true};
    case TradeSound::binaryProfit:
        return {QStringLiteral("assets/sound/binary_profit.wav"), true, false};
    case TradeSound::binaryExpired:
        return {QStringLiteral("assets/sound/fail.mp3"), true, false};
    }
    return {QStringLiteral("assets/sound/success.wav"), false, true};
}

TradeSoundPlayer::TradeSoundPlayer(PlatformMessenger* messenger, Options options, QObject* parent)
    : QObject(parent), m_messenger(messenger), m_options(std::move(options)) {}

TradeSoundPlayer::~TradeSoundPlayer() = default;

std::chrono::steady_clock::time_point TradeSoundPlayer::now() const {
    return m_options.clock ? m_options.clock() : std::chrono::steady_clock::now();
}

bool TradeSoundPlayer::isTradingSoundEnabled() const {
    if (!m_options.tradingSoundEnabled)
        return true;
    try {
        return m_options.tradingSoundEnabled();
    } catch (const std::exception& e) {
        qCDebug(lcSound) << "AppSoundPlayer could not read the trading-sound switch:" << e.what();
        return true;
    } catch (...) {
        return true;
    }
}

QCoro::Task<> TradeSoundPlayer::play(TradeSound sound) {
    // Read once per call, before queueing: a sound already waiting its turn still plays if the
    // switch goes off meanwhile.
    if (!isTradingSoundEnabled())
        co_return;
    const TradeSoundProfile profile = tradeSoundProfile(sound);
    if (profile.overlapping)
        co_await start(profile);
    else
        co_await playQueued(profile);
}

QCoro::Task<> TradeSoundPlayer::playQueued(TradeSoundProfile profile) {
    // Take the place first, then wait for the one before it (its failure does not matter).
    std::shared_ptr<TradeSoundPlace> previous = m_lastQueued;
    auto place = std::make_shared<TradeSoundPlace>();
    // Each caller waits on the place it found here and leaves its own for the next: while A is
    // being handed over, B waits on A and C on B, which keeps arrival order without a list. The
    // local previous keeps the awaited object alive, since this assignment may drop its last other
    // owner.
    m_lastQueued = place;
    FinishOnExit finishing{place};
    QPointer<TradeSoundPlayer> self(this);
    if (previous && !previous->isDone())
        co_await qCoro(previous.get(), &TradeSoundPlace::finished);
    if (!self)
        co_return;
    co_await start(profile);
    if (!self)
        co_return;
    place->finish();
    // Cleared only if nobody queued behind; a later place must stay, or the next sound would find
    // nothing to wait for and start beside it.
    if (m_lastQueued == place)
        m_lastQueued.reset();
}

QCoro::Task<> TradeSoundPlayer::start(TradeSoundProfile profile) {
    const auto present = now();
    // The time is taken after any queueing, and a dropped repeat does not renew it: with the
    // default 400 ms, success started at 0 drops one at 300 but plays one at 450. Another sound
    // started in between changes the path, so the repeat then plays.
    if (profile.collapse && m_lastStartedAt && m_lastStartedPath == profile.assetPath &&
        present - *m_lastStartedAt < m_options.collapseWindow)
        co_return;
    // Recorded before the host is asked, so an overlapping repeat that arrives during that wait is
    // dropped too.
    m_lastStartedPath = profile.assetPath;
    m_lastStartedAt = present;

    QPointer<TradeSoundPlayer> self(this);
    const bool played = co_await askHost(profile.assetPath, profile.overlapping);
    if (!self || played)
        co_return;
    co_await playFallback(profile.assetPath, profile.overlapping);
}

QCoro::Task<bool> TradeSoundPlayer::askHost(QString assetPath, bool overlapping) {
    MethodResult result = MethodResult::notImplemented();
    if (m_messenger) {
        const QVariantMap arguments{{QStringLiteral("name"), nativeSoundName(assetPath)},
                                    {QStringLiteral("wait"), false},
                                    {QStringLiteral("overlap"), overlapping}};
        result = co_await MethodChannel(*m_messenger, native_channels::tradeSound())
                     .invokeMethod(QStringLiteral("play"), arguments);
    }
    // Success alone is not enough: a null or non-boolean value counts as not played and sends the
    // sound to the fallback, without a log line.
    if (result.isSuccess())
        co_return result.value().typeId() == QMetaType::Bool&& result.value().toBool();
    qCInfo(lcSound).noquote() << "AppSoundPlayer native play failed (" + assetPath + "): " + describe(result);
    co_return false;
}

SoundSink* TradeSoundPlayer::fallback() {
    if (!m_fallbackBuilt) {
        // Marked before the attempt: a builder that throws or returns null is not asked again, and
        // later calls get null.
        m_fallbackBuilt = true;
        if (m_options.fallbackSink) {
            try {
                m_fallback = m_options.fallbackSink();
            } catch (const std::exception& e) {
                qCInfo(lcSound) << "AppSoundPlayer could not create the fallback player:" << e.what();
            }
        }
    }
    return m_fallback.get();
}

QCoro::Task<> TradeSoundPlayer::playFallback(QString assetPath, bool overlapping) {
    SoundRequest request;
    request.filePath = fallbackFilePath(assetPath);
    request.mode = overlapping ? SoundMode::overlapping : SoundMode::single;
    QPointer<TradeSoundPlayer> self(this);

    if (!overlapping) {
        // The one shared player: the sink stops what it still plays and plays this one; a
        // failure to play is ignored.
        SoundSink* sink = fallback();
        if (!sink)
            co_return;
        try {
            co_await sink->play(request);
        } catch (const std::exception& e) {
            qCDebug(lcSound) << "AppSoundPlayer fallback play failed:" << e.what();
        }
        co_return;
    }

    while (m_overlapping.size() >= m_options.overlapLimit)
        releaseOverlapping(m_overlapping.first());
    const quint64 id = ++m_nextPlayerId;
    // Listed before the play is awaited, so sounds starting during that wait count it towards the
    // limit and may release it.
    m_overlapping.append(id);
    request.cutAfter = m_options.overlapRelease;
    request.playerId = id;

    bool started = false;
    if (SoundSink* sink = fallback()) {
        try {
            started = co_await sink->play(request);
        } catch (const std::exception& e) {
            qCDebug(lcSound) << "AppSoundPlayer fallback play failed:" << e.what();
        }
    }
    if (!self)
        co_return;
    // No sink, a refusal and a caught exception all end here; the id leaves the list at once
    // instead of holding a slot until the timer.
    if (!started) {
        releaseOverlapping(id);
        co_return;
    }
    // Needs no cancelling: if the id was released earlier, the late call finds nothing to remove.
    auto release = [self, id] {
        if (self)
            self->releaseOverlapping(id);
    };
    if (m_options.schedule)
        m_options.schedule(m_options.overlapRelease, release);
    else
        QTimer::singleShot(m_options.overlapRelease, this, release);
}

void TradeSoundPlayer::releaseOverlapping(quint64 id) {
    if (!m_overlapping.removeOne(id))
        return; // released already
    // Uses the member, not fallback(), so a release never builds a sink. The id is off the list
    // before the signal, so listeners see the list without it.
    if (m_fallback)
        m_fallback->stop(id);
    Q_EMIT overlappingPlayerReleased(id);
}

QList<quint64> TradeSoundPlayer::overlappingPlayers() const {
    return m_overlapping;
}

bool TradeSoundPlayer::claimBinarySettlementSound(qint64 tradeId) {
    if (tradeId <= 0)
        return false;
    const auto present = now();
    const auto window = m_options.settlementWindow;
    // Sweeps only once the table reaches its threshold, 64 by default. Entries still inside the
    // window stay, so the table can grow past that size.
    if (m_settlements.size() >= m_options.settlementPruneAt) {
        for (auto it = m_settlements.begin(); it != m_settlements.end();) {
            if (present - it.value() >= window)
                it = m_settlements.erase(it);
            else
                ++it;
        }
    }
    const auto found = m_settlements.constFind(tradeId);
    // With the default 60000 ms, a claim at 0 refuses the same id at 59999 and grants it at 60000.
    // A refusal leaves the stored time alone, so repeated asking does not extend the block.
    if (found != m_settlements.cend() && present - found.value() < window)
        return false;
    m_settlements.insert(tradeId, present);
    return true;
}

// Tests the path case by case and ends in success for an unknown one. The names follow the file,
// not the sound's role: TradeSound::fail uses timeout.wav and is sent as timeout, while
// binaryExpired uses fail.mp3 and is sent as fail.
QString TradeSoundPlayer::nativeSoundName(const QString& assetPath) {
    const QString lower = assetPath.toLower();
    if (lower.contains(QLatin1String("binary_profit")))
        return QStringLiteral("binary_profit");
    if (lower.endsWith(QLatin1String("/ok.wav")) || lower.endsWith(QLatin1String("ok.wav")) ||
        lower == QLatin1String("ok"))
        return QStringLiteral("ok");
    if (lower.contains(QLatin1String("fail.mp3")) || lower.endsWith(QLatin1String("/fail")) ||
        lower == QLatin1String("fail"))
        return QStringLiteral("fail");
    if (lower.contains(QLatin1String("timeout")) || lower.contains(QLatin1String("expire")))
        return QStringLiteral("timeout");
    return QStringLiteral("success");
}

QString TradeSoundPlayer::mimeTypeFor(const QString& assetPath) {
    return assetPath.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive) ? QStringLiteral("audio/wav")
                                                                          : QStringLiteral("audio/mpeg");
}

QString TradeSoundPlayer::assetSourcePath(const QString& assetPath) {
    return assetPath.startsWith(QLatin1String("assets/")) ? assetPath.mid(7) : assetPath;
}

QString TradeSoundPlayer::fallbackFilePath(const QString& assetPath) const {
    QString root = m_options.assetsRoot;
    if (root.isEmpty()) {
        const QString besideProgram = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
        root = QFileInfo::exists(besideProgram + QStringLiteral("/assets"))
                   ? besideProgram
                   : QDir::current().filePath(QStringLiteral("data"));
    }
    // The prefix is stripped and put back, so sound/ok.wav and assets/sound/ok.wav name the same
    // file.
    return QDir(root).filePath(QStringLiteral("assets/") + assetSourcePath(assetPath));
}

} // namespace brakenvale

#include "trade_sound_player.moc"
