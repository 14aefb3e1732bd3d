#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QTimer;

namespace brakenvale::sandbox {

class SandboxServer;

struct BinaryDeskTrade {
    qint64 id = 0;
    int profileId = 0;
    QString username;
    QString parentUsername; // the user name of the trader's parent in the user directory
    qint64 symbolId = 0;
    QString symbol;
    QString direction; // "UP" or "DOWN"
    double amount = 0;
    double payoutPercent = 0;
    qint64 timeframeId = 0;
    qint64 durationSeconds = 0;
    double entryPrice = 0;
    double exitPrice = 0;
    QDateTime entryTime;
    QDateTime expiryTime;
    QDateTime settledAt;
    QString status = QStringLiteral("OPEN"); // OPEN, WIN, LOSS, DRAW
    double profit = 0;
};

// The sandbox's binary desk: timeframes with stake limits and payouts, clients' up/down trades
// on the BINARY exchange's symbols opened at the simulated price and settled at expiry on the
// same price path, and their events on the "binary_trades" channel (created before the POST
// reply, live progress each second, window percentages, settled) with wallet updates.
class BinaryDesk : public QObject {
    Q_OBJECT
public:
    explicit BinaryDesk(SandboxServer& server);
    static BinaryDesk* of(SandboxServer& server);

    const QList<BinaryDeskTrade>& trades() const { return m_trades; }
    static QJsonObject tradeRecord(const BinaryDeskTrade& trade);
    static QList<QJsonObject> timeframes();

    // Test controls.
    // The price a trade opens and settles at; the market stream's simulated price when unset.
    void setPriceSource(std::function<double(const QString& symbol)> source) { m_priceSource = std::move(source); }
    // Settles an open trade at once (as its expiry would).
    bool settleNow(qint64 tradeId);
    // Each settlement is sent twice.
    void setSettlementSentTwice(bool on) { m_settleTwice = on; }
    // After each settlement, a late "updated" message reports the trade as still open.
    void setLateOpenUpdate(bool on) { m_lateOpen = on; }
    // Off: no timers run (tests settle by hand).
    void setClockDriven(bool on) { m_clockDriven = on; }
    // One second's live progress and window percentages of the open trades (the clock's step).
    void tickLive();

    std::optional<QString> place(int profileId, const QString& username, const QString& role, const QJsonObject& body,
                                 BinaryDeskTrade* placed);

private:
    double priceOf(const QString& symbol) const;
    void publish(const QString& event, const QJsonObject& data);
    void bookResult(int profileId, double profit);

    SandboxServer& m_server;
    QList<BinaryDeskTrade> m_trades;
    std::function<double(const QString&)> m_priceSource;
    QTimer* m_liveTimer = nullptr;
    qint64 m_nextId = 1;
    bool m_settleTwice = false;
    bool m_lateOpen = false;
    bool m_clockDriven = true;
};

void registerBinaryRoutes(SandboxServer& server);

} // namespace brakenvale::sandbox
