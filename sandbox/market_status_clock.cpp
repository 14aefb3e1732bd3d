/*
 * Waits for the next instant at which an exchange may open or close, then compares a fresh reading
 * with the last one the stream is known to have. A difference is published, and publishing calls
 * back into `told`; no difference goes to `told` directly. Either way `told` stores the reading
 * and arms the single-shot timer again, so the cycle keeps itself going while an edge is
 * scheduled.
 */
#include "sandbox/market_status_clock.h"

#include "sandbox/ledger.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"

#include <QString>

#include <algorithm>
#include <chrono>

namespace brakenvale::sandbox {

namespace {

// The longest wait armed at once; a later edge is looked for again when it ends.
constexpr qint64 kLongestWaitMs = qint64(7) * 24 * 60 * 60 * 1000;

QDateTime clockNow(SandboxServer& server) {
    const TradingEngine* engine = TradingEngine::of(server);
    return engine ? engine->currentTime() : QDateTime::currentDateTimeUtc();
}

// Expects at least one change: an empty list would come out as "SESSION_END". `passEdge` calls it
// only after checking for that.
QString edgeReason(const QList<MarketStatusChange>& changed) {
    const bool opened =
        std::any_of(changed.begin(), changed.end(), [](const MarketStatusChange& c) { return c.isOpen; });
    const bool closed =
        std::any_of(changed.begin(), changed.end(), [](const MarketStatusChange& c) { return !c.isOpen; });
    if (opened && closed)
        return QStringLiteral("SESSION_CHANGE");
    return opened ? QStringLiteral("SESSION_START") : QStringLiteral("SESSION_END");
}

} // namespace

MarketStatusClock::MarketStatusClock(SandboxServer& server) : QObject(&server), m_server(server) {
    m_timer.setSingleShot(true);
    // Qt's default coarse timers may be off by about 5% of the interval, which is three minutes on
    // a wait of an hour.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { passEdge(); });
    // The engine is looked up once, here, so it has to be on the server before the clock is made
    // for its clock changes to be noticed.
    if (TradingEngine* engine = TradingEngine::of(server))
        connect(engine, &TradingEngine::clockChanged, this, [this] { passEdge(); });
}

MarketStatusClock* MarketStatusClock::of(SandboxServer& server) {
    // Found as a child object, because the constructor makes the server the parent, which also
    // owns and deletes it.
    return server.findChild<MarketStatusClock*>();
}

void MarketStatusClock::told(const QList<MarketStatusEntry>& now) {
    m_told = now;
    arm();
}

void MarketStatusClock::passEdge() {
    // A test's clock not set to a time yet tells nothing and arms nothing.
    if (!clockNow(m_server).isValid()) {
        m_timer.stop();
        m_next.reset();
        return;
    }
    const QList<MarketStatusEntry> now = marketStatusNow(m_server);
    const QList<MarketStatusChange> changed = marketStatusChanges(m_told, now);
    if (changed.isEmpty())
        told(now);
    else
        publishMarketStatus(m_server, edgeReason(changed), changed, now); // hands `now` back through `told`
}

void MarketStatusClock::arm() {
    m_timer.stop();
    const QDateTime now = clockNow(m_server);
    m_next = now.isValid() ? ledgerNextMarketEdge(m_server, now) : std::nullopt;
    if (!m_next)
        return;
    // An edge already reached still waits 1 ms, so it is handled from the event loop. An edge ten
    // days away first waits seven; `passEdge` then finds nothing changed and arms the remaining
    // three. `m_next` keeps the real edge throughout.
    const qint64 wait = std::clamp<qint64>(now.msecsTo(*m_next), 1, kLongestWaitMs);
    m_timer.start(std::chrono::milliseconds(wait));
}

void installMarketStatusClock(SandboxServer& server) {
    if (MarketStatusClock::of(server))
        return;
    auto* clock = new MarketStatusClock(server);
    // The first reading is recorded without being sent. Against an empty record, every open
    // exchange would look newly opened at the first edge.
    clock->told(marketStatusNow(server));
}

} // namespace brakenvale::sandbox
