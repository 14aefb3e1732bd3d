#pragma once

#include "core/storage/shared_box_opener.h"
#include "features/trading_chart/domain/ohlc_candle.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <list>
#include <memory>
#include <optional>

namespace brakenvale {

class BoxFile;

// The engine's candle cache: a memory tier of at most kMaxKeys keys (the least recently used
// leaves first) and, in the main window's engine only, a persistent box. Entries older than
// 30 minutes are not served; each key keeps at most its latest 800 candles. No operation fails
// to its caller: a failure is logged and behaves as a miss.
class ChartCandleCache : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kTtlMs = 30 * 60 * 1000;
    static constexpr int kMaxCandles = 800;
    static constexpr int kMaxKeys = 128;
    static constexpr const char* kBoxName = "brakenvale_chart_ohlc_cache_v1";

    // The persistent tier: opened once on first use (none when it cannot be opened; a later use
    // tries again). Without an opener the cache lives in memory only.
    using BoxOpener = std::function<QCoro::Task<std::shared_ptr<BoxFile>>()>;
    using Clock = std::function<qint64()>; // UTC epoch milliseconds

    explicit ChartCandleCache(BoxOpener opener = {}, Clock clock = {}, QObject* parent = nullptr);
    ~ChartCandleCache() override;

    // "NIFTY50|5": the symbol trimmed, upper-cased, without blanks; the interval's whole minutes, at least 1.
    static QString keyFor(const QString& symbol, qint64 intervalMs);

    bool diskEnabled() const { return m_diskEnabled; }
    // Off in chart and binary-trading window engines: the box is never opened.
    void setDiskEnabled(bool enabled) { m_diskEnabled = enabled; }

    std::optional<OhlcCandles> peekMemory(const QString& symbol, qint64 intervalMs);
    QCoro::Task<std::optional<OhlcCandles>> get(QString symbol, qint64 intervalMs);
    QCoro::Task<> put(QString symbol, qint64 intervalMs, OhlcCandles candles);
    QCoro::Task<> clear();
    QCoro::Task<> ensureReady();

    int memoryKeyCount() const { return static_cast<int>(m_memory.size()); }
    bool hasBox() const { return m_box != nullptr; }

private:
    struct Entry {
        OhlcCandles candles{};
        qint64 fetchedAtMs = 0;
        std::list<QString>::iterator recency{};
    };
    qint64 nowMs() const;
    void storeInMemory(const QString& key, OhlcCandles candles, qint64 fetchedAtMs);
    void touch(Entry& entry);
    void removeFromMemory(const QString& key);

    SharedBoxOpener m_boxOpener; // opens the box once; callers meanwhile wait for that open
    Clock m_clock;
    bool m_diskEnabled = true;
    QHash<QString, Entry> m_memory;
    std::list<QString> m_recency; // most recently used first
    std::shared_ptr<BoxFile> m_box;
    quint64 m_clears = 0; // a put that a clear overtook is not written
};

} // namespace brakenvale
