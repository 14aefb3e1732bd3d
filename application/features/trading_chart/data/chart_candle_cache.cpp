/*
 * Keeps fetched candles per symbol and interval in two layers: a small in-memory map that drops
 * the least recently used key, and a box file on disk. Reads try memory first and then the box,
 * copying a fresh disk entry back into memory; writes go to memory at once and to the box
 * afterwards. Both layers expire by the time of the fetch. The disk steps are coroutines, so state
 * may change or the cache may be destroyed while they wait, and put and clear check for that when
 * they resume.
 */
#include "features/trading_chart/domain/chart_candle_cache.h"
#include "features/trading_chart/domain/trading_chart_state.h"

#include "core/storage/box_file.h"
#include "features/trading_chart/data/chart_candle_cache_reader.h"
#include "features/trading_chart/data/trading_chart_logging.h"

#include <QCborValue>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace brakenvale {

namespace {

// Cuts from the front, so the candles must be in rising time order for the newest to survive.
OhlcCandles latestCandles(OhlcCandles candles) {
    if (candles.size() > ChartCandleCache::kMaxCandles)
        candles = candles.mid(candles.size() - ChartCandleCache::kMaxCandles);
    return candles;
}

QString cacheStoredText(qint64 fetchedAtMs, const OhlcCandles& candles) {
    QJsonArray list;
    for (const OhlcCandle& c : candles) {
        QJsonObject o;
        o.insert(QStringLiteral("t"), c.timeMs);
        o.insert(QStringLiteral("o"), c.open);
        o.insert(QStringLiteral("h"), c.high);
        o.insert(QStringLiteral("l"), c.low);
        o.insert(QStringLiteral("c"), c.close);
        o.insert(QStringLiteral("v"), c.volume);
        list.append(o);
    }
    // "fetchedAt" first, then "candles", as the stored form is read by older builds too.
    const QByteArray candlesJson = QJsonDocument(list).toJson(QJsonDocument::Compact);
    // Joined by hand because QJsonObject sorts its keys and would write "candles" before
    // "fetchedAt".
    return QStringLiteral("{\"fetchedAt\":") + QString::number(fetchedAtMs) + QStringLiteral(",\"candles\":") +
           QString::fromUtf8(candlesJson) + QStringLiteral("}");
}

} // namespace

ChartCandleCache::ChartCandleCache(BoxOpener opener, Clock clock, QObject* parent)
    : QObject(parent), m_boxOpener(std::move(opener)), m_clock(std::move(clock)) {}

ChartCandleCache::~ChartCandleCache() = default;

QString ChartCandleCache::keyFor(const QString& symbol, qint64 intervalMs) {
    const QString name = chartSymbolKey(symbol);
    // Whole minutes, at least 1: 300,000 ms ends the key in "|5", and 90,000 ms shares its key
    // with 60,000.
    const qint64 minutes = std::max<qint64>(1, intervalMs / 60'000);
    return name + u'|' + QString::number(minutes);
}

qint64 ChartCandleCache::nowMs() const {
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

void ChartCandleCache::touch(Entry& entry) {
    // Splicing moves the list node without invalidating iterators, so the one held in the entry
    // stays usable.
    m_recency.splice(m_recency.begin(), m_recency, entry.recency);
}

void ChartCandleCache::removeFromMemory(const QString& key) {
    auto it = m_memory.find(key);
    if (it == m_memory.end())
        return;
    // Map and recency list must hold the same keys. The node goes first, as its iterator lives in
    // the map entry erased next.
    m_recency.erase(it->recency);
    m_memory.erase(it);
}

void ChartCandleCache::storeInMemory(const QString& key, OhlcCandles candles, qint64 fetchedAtMs) {
    auto it = m_memory.find(key);
    if (it != m_memory.end()) {
        it->candles = std::move(candles);
        it->fetchedAtMs = fetchedAtMs;
        touch(*it);
        return;
    }
    m_recency.push_front(key);
    // The key is pushed to the front just before this, so begin() is its own node.
    m_memory.insert(key, Entry{std::move(candles), fetchedAtMs, m_recency.begin()});
    while (m_memory.size() > kMaxKeys) {
        // A copy, not a reference: removeFromMemory erases the list node that holds this text
        // while still using the key.
        const QString oldest = m_recency.back();
        removeFromMemory(oldest);
    }
}

// Answers at once from memory and never waits for the disk. An age of exactly kTtlMs still counts
// as fresh; an older entry is dropped here.
std::optional<OhlcCandles> ChartCandleCache::peekMemory(const QString& symbol, qint64 intervalMs) {
    const QString key = keyFor(symbol, intervalMs);
    auto it = m_memory.find(key);
    if (it == m_memory.end() || it->candles.isEmpty())
        return std::nullopt;
    if (nowMs() - it->fetchedAtMs > kTtlMs) {
        removeFromMemory(key);
        return std::nullopt;
    }
    touch(*it);
    return it->candles;
}

QCoro::Task<std::optional<OhlcCandles>> ChartCandleCache::get(QString symbol, qint64 intervalMs) {
    const QString key = keyFor(symbol, intervalMs);
    {
        // The iterator is confined to this block because the map may change during the wait below.
        auto it = m_memory.find(key);
        if (it != m_memory.end() && !it->candles.isEmpty() && nowMs() - it->fetchedAtMs <= kTtlMs) {
            touch(*it);
            co_return OhlcCandles(it->candles);
        }
    }
    co_await ensureReady();
    // No box means that disk use is off or that opening gave none; the cache then works from
    // memory alone.
    if (!m_box)
        co_return std::nullopt;
    const std::optional<QCborValue> stored = m_box->value(QCborValue(key));
    if (!stored || !stored->isString() || stored->toString().isEmpty())
        co_return std::nullopt;
    const StoredCandlesRead read = readStoredCandles(stored->toString());
    if (!read.fetchedAtMs) {
        if (!read.error.isEmpty())
            tradingChartLog(QStringLiteral("ChartCandleCache get failed (%1): %2").arg(key, read.error));
        co_return std::nullopt;
    }
    const qint64 fetchedAtMs = *read.fetchedAtMs;
    // Age is judged before the read error, so an expired entry is removed even if its candles are
    // unreadable.
    if (nowMs() - fetchedAtMs > kTtlMs) {
        QList<QCborValue> stale;
        stale.append(QCborValue(key));
        auto removing = m_box->queueRemoveAll(std::move(stale)); // runs on by itself
        co_return std::nullopt;
    }
    if (!read.error.isEmpty()) {
        tradingChartLog(QStringLiteral("ChartCandleCache get failed (%1): %2").arg(key, read.error));
        co_return std::nullopt;
    }
    const OhlcCandles candles = read.candles;
    if (candles.isEmpty())
        co_return std::nullopt;
    // Keeps the stored fetch time, so loading from disk does not extend an entry's life.
    storeInMemory(key, candles, fetchedAtMs);
    co_return candles;
}

QCoro::Task<> ChartCandleCache::put(QString symbol, qint64 intervalMs, OhlcCandles candles) {
    // An empty list is ignored and leaves an earlier entry in place.
    if (candles.isEmpty())
        co_return;
    const QString key = keyFor(symbol, intervalMs);
    const qint64 fetchedAtMs = nowMs();
    candles = latestCandles(std::move(candles));
    // Done before the first wait, so peekMemory finds the candles while the disk write is still
    // pending.
    storeInMemory(key, candles, fetchedAtMs);
    // A clear (the session's end) while the box opened overtakes this put.
    const quint64 clears = m_clears;
    QPointer<ChartCandleCache> self(this);
    co_await ensureReady();
    // self is tested first, since m_box and m_clears may be read only if the cache still exists.
    // If the count was 3 at the start and a clear made it 4, the old candles are not written.
    if (!self || !m_box || clears != m_clears)
        co_return;
    // Written by the box's writer: the sync does not hold the UI thread.
    std::shared_ptr<BoxFile> box = m_box;
    // The local box pointer keeps the file alive if the cache is destroyed during the write; from
    // here on only locals are used.
    auto writing = box->queuePut(QCborValue(key), QCborValue(cacheStoredText(fetchedAtMs, candles)));
    const Result<Unit> written = co_await writing;
    if (written.isFailure())
        tradingChartLog(QStringLiteral("ChartCandleCache put failed (%1): %2").arg(key, written.failure().message()));
}

QCoro::Task<> ChartCandleCache::clear() {
    m_memory.clear();
    m_recency.clear();
    // Raised before the wait, so a put still waiting for the box sees the change when it resumes.
    ++m_clears;
    QPointer<ChartCandleCache> self(this);
    co_await ensureReady();
    if (!self || !m_box)
        co_return;
    std::shared_ptr<BoxFile> box = m_box;
    auto removing = box->queueRemoveAll(box->keys());
    const Result<Unit> removed = co_await removing;
    if (removed.isFailure())
        tradingChartLog(QStringLiteral("ChartCandleCache clear failed: ") + removed.failure().message());
}

// Opens the box on first need. If opening gives none, m_box stays empty and the next call tries
// again.
QCoro::Task<> ChartCandleCache::ensureReady() {
    if (!m_diskEnabled || m_box)
        co_return;
    QPointer<ChartCandleCache> self(this);
    auto opening = m_boxOpener.box();
    std::shared_ptr<BoxFile> box = co_await opening;
    // Several callers may wait here together; the first to resume sets the box and the others
    // leave it.
    if (self && !m_box)
        m_box = std::move(box);
}

} // namespace brakenvale
