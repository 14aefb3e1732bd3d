#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// One candle of the intraday history, its time held in UTC.
struct IntradayCandle {
    QString id{};
    QDateTime timestamp{};
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    double volume = 0;
    bool operator==(const IntradayCandle&) const = default;
};

// One tick inside a candle: the prices as the server sent them ("-" when absent).
struct IntradayTick {
    QString id{};
    QDateTime time{}; // UTC
    QString ask{};
    QString bid{};
    QString last{};
    QString volume{};
    QString symbol{};
    bool operator==(const IntradayTick&) const = default;
};

struct IntradayTicksPage {
    QList<IntradayTick> ticks{}; // newest first
    int total = 0;
    bool hasMore = false;
    int page = 1;
    bool operator==(const IntradayTicksPage&) const = default;
};

struct IntradayCandlesPage {
    QList<IntradayCandle> candles{}; // newest first
    bool hasMore = false;
    int total = 0;
    bool operator==(const IntradayCandlesPage&) const = default;
};

// The interval choices: their labels in order, the code sent and one candle's length.
namespace intraday_timing {
QStringList labels();
std::optional<QString> intervalFor(const QString& label);
int durationSeconds(const QString& label); // 60 for an unknown label
} // namespace intraday_timing

// A market day is its India day: from midnight UTC of the date less 5 h 30 min, for 24 hours.
struct IntradayDayWindow {
    QDateTime from{};
    QDateTime to{};
    static IntradayDayWindow forDate(const QDate& date);
    bool operator==(const IntradayDayWindow&) const = default;
};

// Whether a candle belongs to the chosen day: its India time, or its UTC time, falls on it.
bool isOnIntradayMarketDay(const QDateTime& timestamp, const QDate& date);

// "symbol|interval|yyyy-M-d", the symbol trimmed.
QString intradayCandleCacheKey(const QString& symbol, const QString& intervalCode, const QDate& date);

// Collects a day's candles over several replies: each epoch millisecond kept once, the first
// arrival winning; the day is handed out newest first.
class IntradayDayCollector {
public:
    // Adds the candles not seen before; returns how many were added.
    int add(const QList<IntradayCandle>& candles);
    bool isEmpty() const { return m_candles.isEmpty(); }
    QList<IntradayCandle> newestFirst() const;

private:
    QList<IntradayCandle> m_candles;
    QSet<qint64> m_seen;
};

// Sorts candles newest first, keeping only those on `date` unless none is (then all stay).
QList<IntradayCandle> keepIntradayDay(QList<IntradayCandle> candles, const std::optional<QDate>& date);

// The collected days, at most `kMaxDays` of them: the least recently used day goes first. Each
// day keeps its own cursor (how many of its candles were handed out), and a sign-out clears it
// all, so no day outlives the session that read it.
class IntradayCandleCache {
public:
    static constexpr int kMaxDays = 8;

    void store(const QString& key, QList<IntradayCandle> candles);
    // The day's candles, counted as a use; none when it is not held.
    std::optional<QList<IntradayCandle>> day(const QString& key);
    bool contains(const QString& key) const { return m_days.contains(key); }
    int cursor(const QString& key) const { return m_cursors.value(key, 0); }
    void setCursor(const QString& key, int handedOut);
    void clear();
    int size() const { return int(m_days.size()); }

private:
    void touch(const QString& key);

    QHash<QString, QList<IntradayCandle>> m_days;
    QHash<QString, int> m_cursors;
    QList<QString> m_recent; // least recently used first
};

} // namespace brakenvale
