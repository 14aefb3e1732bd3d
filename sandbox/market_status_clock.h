#pragma once

#include "sandbox/market_status.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTimer>

#include <optional>

namespace brakenvale::sandbox {

class SandboxServer;

// Tells the market status stream when the clock opens or closes an exchange. It is armed for the
// next instant at which the order check may turn for some exchange (`ledgerNextMarketEdge`: a
// session slot's first minute or the minute after its last, India midnight, a holiday's start or
// end); there it reads every exchange as the order check has it (`marketStatusNow`) and, when one
// differs from what the stream was last told, sends one "market_status.updated" as a save does,
// with the reason "SESSION_START" (exchanges only opened), "SESSION_END" (only closed) or
// "SESSION_CHANGE" (both). Then it arms itself for the edge after. Every event the stream is sent
// and every save that may move an edge hand it what they left (`told`), which re-arms it. The
// engine's clock replaced (tests) counts as time that passed: it looks at once.
class MarketStatusClock : public QObject {
    Q_OBJECT
public:
    explicit MarketStatusClock(SandboxServer& server);

    // The instance installed on `server` (nullptr when none).
    static MarketStatusClock* of(SandboxServer& server);

    // The exchanges as the stream now has them (sent or left unchanged by a save): the next edge
    // is told against these, and the timer is armed afresh.
    void told(const QList<MarketStatusEntry>& now);
    // The edge the timer is armed for, by the engine's clock (none while nothing is scheduled).
    std::optional<QDateTime> nextEdge() const { return m_next; }

private:
    // Reads every exchange now, tells the stream what the clock changed, and arms the next edge.
    void passEdge();
    void arm();

    SandboxServer& m_server;
    QTimer m_timer;
    QList<MarketStatusEntry> m_told;
    std::optional<QDateTime> m_next;
};

// Makes the server's market status clock (after the ledger and the exchange administration).
void installMarketStatusClock(SandboxServer& server);

} // namespace brakenvale::sandbox
