#pragma once

#include <QObject>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace brakenvale::sandbox {

class SandboxServer;

// The chart's market data: deterministic candle history for every simulated symbol that ends,
// at the newest open session bar, at the price stream's current price; bars only while the
// symbol's exchange is open (NSE 09:15–15:30 IST, MCX 09:00–23:30 IST, forex all day, all on
// weekdays). Routes: "/market/chart/history", "/market/candles" (pages of 500), "/market/ticks"
// and "/market/chart/resolve". Controls for tests and demos below.
class ChartMarketData : public QObject {
    Q_OBJECT
public:
    enum class Endpoint { history, candles, ticks, resolve };

    explicit ChartMarketData(SandboxServer& server);
    static ChartMarketData* of(SandboxServer& server);

    // An endpoint answers success with no bars.
    void setEmpty(Endpoint endpoint, bool empty);
    // Bar times are sent as texts ("2024-01-05 09:15:00+00") instead of numbers.
    void setTextTimes(bool on) { m_textTimes = on; }
    // Every bar is sent twice, the second copy a little higher.
    void setDuplicateTimes(bool on) { m_duplicateTimes = on; }
    // Every chart reply waits this long.
    void setSlowMs(int ms) { m_slowMs = ms; }
    int slowMs() const { return m_slowMs; }
    // The clock of the history (none: the system's).
    void setNowMs(std::optional<qint64> now) { m_nowMs = now; }
    qint64 nowMs() const;

    bool isEmpty(Endpoint endpoint) const;
    bool textTimes() const { return m_textTimes; }
    bool duplicateTimes() const { return m_duplicateTimes; }

    // Whether the symbol's exchange is open at the instant (UTC epoch milliseconds).
    static bool isOpen(const QString& symbol, qint64 epochMs);
    // Decimal places of the symbol's prices.
    static int decimalsOf(const QString& symbol);

private:
    SandboxServer& m_server;
    bool m_empty[4] = {false, false, false, false};
    bool m_textTimes = false;
    bool m_duplicateTimes = false;
    int m_slowMs = 0;
    std::optional<qint64> m_nowMs;
};

void registerChartRoutes(SandboxServer& server);

// A query value as a form sends it: "+" is a blank, then percent-decoded.
QString formQueryValue(const QUrlQuery& query, const QString& key);

} // namespace brakenvale::sandbox
