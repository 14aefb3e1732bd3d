#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <optional>
#include <utility>

class QWebSocket;

namespace brakenvale::sandbox {

class SandboxServer;

// The simulated price stream on "/api/v1/ws/market": answers subscribe and unsubscribe and
// sends random-walk ticks (each with the day's open, high, low, volume, average price, circuit
// limits and a five-level book under "depth") for a handful of symbols, and for every other symbol a client
// subscribes to, to the sockets subscribed to them, in the
// flat and the nested "data" tick formats in turn. Ticks come from a timer that tests switch
// off and replace by step(). Also holds the stream test controls for all three paths.
class MarketStream : public QObject {
    Q_OBJECT
public:
    explicit MarketStream(SandboxServer& server);

    // The instance registered on `server` (nullptr when none).
    static MarketStream* of(SandboxServer& server);

    QStringList symbols() const { return m_prices.keys(); }
    // The ask of every tick is the bid times this, on the price's tick.
    static constexpr double kAskFactor = 1.0002;
    // The current bid of `symbol`: its simulated price, or the start price it would tick from,
    // on the tick of its size (four decimals below 10, else two). A later contract of a listed
    // underlying is quoted at its underlying's bid, unless a test holds it.
    double priceOf(const QString& symbol) const;
    // The ask a bid is quoted with, on the same tick.
    static double askOf(double bid);
    // A price on the tick of its size.
    static double tickPrice(double price);
    // The day's low and high of a symbol's bid as its ticks went (none before its first tick).
    std::optional<std::pair<double, double>> dayRange(const QString& symbol) const;

    void setTicking(bool on, std::chrono::milliseconds interval = std::chrono::milliseconds(500));
    // One round: one tick for every subscribed simulated symbol. Nothing while silent.
    void step();
    // Holds a symbol's bid at `bid` (on its tick): later rounds tick it at that price without
    // moving it, so that a test can recompute its figures by hand. One round is sent at once.
    void hold(const QString& symbol, double bid);
    // Stop sending any frame (the client's stale-connection watchdog).
    void setSilent(bool silent) { m_silent = silent; }
    // Close every new connection on the three stream paths at once.
    void setRefusing(bool refusing) { m_refusing = refusing; }
    // Close every connection on the three stream paths.
    void dropAll();

Q_SIGNALS:
    // After every round of ticks (the trading engine matches its resting orders then).
    void stepped();

public:
    // Subscribe messages minus unsubscribes per symbol, over the sockets connected now.
    QHash<QString, int> subscriptionCounts() const;
    int ticksSent() const { return m_ticksSent; }

    static constexpr int kBookLevels = 5;

private:
    // The day's figures of one symbol, from its first tick.
    struct DayFigures {
        double open = 0;
        double high = 0;
        double low = 0;
        double previousClose = 0;
        double turnover = 0;
        qint64 volume = 0;
    };

    void handleText(QWebSocket* socket, const QString& text);
    void closeUnauthorized(QWebSocket* socket);
    void addBook(QJsonObject& tick, const QString& symbol, double bid, double ask);
    // The symbol whose price `symbol` trades at: a later contract of an underlying the catalogue
    // lists (GOLDNEXT of GOLD) is quoted at its underlying's price, so that a position rolled
    // into it keeps its value; every other symbol is priced as itself.
    QString pricedAs(const QString& symbol) const;

    SandboxServer& m_server;
    QTimer m_timer;
    QRandomGenerator m_random{20240611};
    QHash<QString, double> m_prices;
    QSet<QString> m_held;
    mutable QHash<QString, QString> m_pricedAs;
    mutable qsizetype m_pricedAsCatalogueSize = -1;
    QHash<QString, DayFigures> m_days;
    QHash<QWebSocket*, QHash<QString, int>> m_subscriptions;
    bool m_silent = false;
    bool m_refusing = false;
    bool m_nested = false;
    int m_ticksSent = 0;
};

void registerMarketStream(SandboxServer& server);

} // namespace brakenvale::sandbox
