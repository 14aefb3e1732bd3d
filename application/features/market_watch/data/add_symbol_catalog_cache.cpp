/*
 * Keeps symbol lists, their fetch times, the exchanges and a logo index in memory and mirrors them
 * as JSON and time texts in a box, which ensureReady() opens on first use. symbolsFor() joins the
 * parts: a fresh stored list, else a fetch that is saved, else whatever is stored. The methods are
 * coroutines, so other calls can run during each wait; memory is therefore changed before waiting,
 * and afterwards a guard tells whether the cache still exists. Writers also compare the counters
 * m_clears, m_staleMarks and m_latestSave with copies taken earlier and give up when overtaken.
 */
#include "features/market_watch/data/add_symbol_catalog_cache.h"

#include "core/storage/box_file.h"
#include "features/market_watch/data/add_symbol_catalog_reader.h"
#include "features/market_watch/domain/market_symbol_images.h"
#include "features/market_watch/domain/watchlist_logging.h"

#include <QCborValue>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimeZone>
#include <QtConcurrent>

#include <QCoroFuture>

namespace brakenvale {

namespace {

// loadImageUrlIndex() looks for this prefix literally, and markSymbolsStale() for the one of the
// time keys, so a prefix can only change together with its reader. Lists already stored would no
// longer be found.
QString catalogSymbolsKey(qint64 exchangeId) {
    return QStringLiteral("symbols_") + QString::number(exchangeId);
}

QString catalogFetchedAtKey(qint64 exchangeId) {
    return QStringLiteral("fetched_at_") + QString::number(exchangeId);
}

// No box, no such key and a value that is not text all read as absent, so readers need no check of
// their own for the box.
std::optional<QString> catalogText(const std::shared_ptr<BoxFile>& box, const QString& key) {
    if (!box)
        return std::nullopt;
    const std::optional<QCborValue> value = box->value(QCborValue(key));
    if (!value || !value->isString())
        return std::nullopt;
    return value->toString();
}

QString catalogJsonText(const QJsonDocument& doc) {
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

using CatalogEntries = QList<std::pair<QCborValue, QCborValue>>;

// Writes entries through the box's writer; a failure is logged as `what`.
QCoro::Task<> catalogWrite(std::shared_ptr<BoxFile> box, CatalogEntries entries, QString what) {
    // The coroutine holds its own reference to the box, so the box outlives the write even if the
    // cache is destroyed meanwhile. A failure goes no further than the log, and the copy in memory
    // keeps serving.
    auto writing = box->queuePutAll(std::move(entries));
    const Result<Unit> written = co_await writing;
    if (written.isFailure())
        watchlistLog(what + written.failure().message());
}

// Depends on nothing but its argument, so it can run on the encoder thread with a copy of the
// index.
std::pair<QCborValue, QCborValue> logoIndexEntry(const QHash<QString, QString>& logoIndex) {
    QJsonObject index;
    for (auto it = logoIndex.cbegin(); it != logoIndex.cend(); ++it)
        index.insert(it.key(), it.value());
    return {QCborValue(QLatin1String(AddSymbolCatalogCache::kLogoIndexKey)),
            QCborValue(catalogJsonText(QJsonDocument(index)))};
}

} // namespace

AddSymbolCatalogCache::AddSymbolCatalogCache(BoxOpener opener, Clock clock, QObject* parent)
    : QObject(parent), m_boxOpener(std::move(opener)), m_clock(std::move(clock)) {
    // With one thread the encodings run one after another rather than competing for cores.
    m_encoder.setMaxThreadCount(1);
}

// Blocks until running and queued encodings are done. They use only what they captured, so none of
// them needs the cache's members while it waits.
AddSymbolCatalogCache::~AddSymbolCatalogCache() {
    m_encoder.waitForDone();
}

qint64 AddSymbolCatalogCache::nowMs() const {
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

// Several callers can wait for the opening at once; the first to resume stores the box and the
// others leave it in place. m_box may still be null afterwards if the opener yields none, so
// callers that write check it again.
QCoro::Task<> AddSymbolCatalogCache::ensureReady() {
    if (m_box)
        co_return;
    QPointer<AddSymbolCatalogCache> self(this);
    auto opening = m_boxOpener.box();
    std::shared_ptr<BoxFile> box = co_await opening;
    if (self && !m_box)
        m_box = std::move(box);
}

// Files each image address under up to four keys: the id, the exchange with the symbol, the symbol
// alone and the title. A later symbol overwrites an earlier one with the same key, so when two
// exchanges list the same symbol name the plain symbol key holds the address merged last.
void AddSymbolCatalogCache::mergeIntoLogoIndex(const QList<SymbolSetting>& symbols) {
    if (!m_logoIndex)
        m_logoIndex.emplace();
    for (const SymbolSetting& s : symbols) {
        const QString url = s.imageUrl.trimmed();
        if (url.isEmpty())
            continue;
        if (s.symbolId > 0)
            m_logoIndex->insert(marketImageIdKey(s.symbolId), url);
        // Without a symbol name only the id key is kept; the title is not used either.
        if (s.symbol.trimmed().isEmpty())
            continue;
        const QString exchangeSymbol = marketImageExchangeSymbolKey(s.exchangeName, s.symbol);
        if (exchangeSymbol.contains(QLatin1String("::")))
            m_logoIndex->insert(exchangeSymbol, url);
        m_logoIndex->insert(marketImageSymbolKey(s.symbol), url);
        const QString title = marketImageTitleKey(s.title);
        if (!title.isEmpty())
            m_logoIndex->insert(title, url);
    }
}

QCoro::Task<> AddSymbolCatalogCache::persistLogoIndex() {
    if (!m_box || !m_logoIndex || m_logoIndex->isEmpty())
        co_return;
    const quint64 clears = m_clears;
    QPointer<AddSymbolCatalogCache> self(this);
    // The job gets a copy because m_logoIndex can change on the cache's own thread while the text
    // is being made.
    auto encoding = QtConcurrent::run(&m_encoder, [index = *m_logoIndex] { return logoIndexEntry(index); });
    std::pair<QCborValue, QCborValue> entry = co_await encoding;
    // If clear() ran during the encoding, writing now would bring the removed index back.
    if (!self || !m_box || clears != m_clears)
        co_return;
    CatalogEntries entries;
    entries.append(std::move(entry));
    auto writing =
        catalogWrite(m_box, std::move(entries), QStringLiteral("AddSymbolCatalogCache.persistLogoIndex failed: "));
    co_await writing;
}

// Memory takes the list, its time and its logos before the first wait, so loadSymbols() already
// returns the new list while the box is being opened or written, and also when the write is
// dropped or fails.
QCoro::Task<> AddSymbolCatalogCache::saveSymbols(qint64 exchangeId, QList<SymbolSetting> symbols) {
    if (exchangeId == 0)
        co_return;
    const qint64 fetchedAt = nowMs();
    m_symbols.insert(exchangeId, symbols);
    m_fetchedAtMs.insert(exchangeId, fetchedAt);
    mergeIntoLogoIndex(symbols);
    // The latest save of an exchange wins; a clear (the session's end) overtakes every save.
    const quint64 save = ++m_saves;
    m_latestSave.insert(exchangeId, save);
    const quint64 clears = m_clears;
    const quint64 marks = m_staleMarks;
    // Example: two saves of one exchange get the numbers 4 and 5. When the first resumes it finds
    // 5 in m_latestSave and drops its write, so the older list cannot land after the newer one.
    // Saves of different exchanges do not overtake each other.
    const auto overtaken = [this, exchangeId, save, clears, marks] {
        return !m_box || clears != m_clears || marks != m_staleMarks || m_latestSave.value(exchangeId) != save;
    };
    QPointer<AddSymbolCatalogCache> self(this);
    co_await ensureReady();
    // The guard has to be tested first, since overtaken() reads members through the captured
    // pointer.
    if (!self || overtaken())
        co_return;
    // The records and their text are made on the cache's encoder (thousands of symbols).
    auto encoding = QtConcurrent::run(&m_encoder, [symbols, exchangeId, fetchedAt, index = *m_logoIndex] {
        // Runs on the encoder thread and so uses only the captured copies, no members.
        QJsonArray records;
        for (const SymbolSetting& s : symbols)
            records.append(symbolRecord(s));
        CatalogEntries entries;
        entries.append(
            {QCborValue(catalogSymbolsKey(exchangeId)), QCborValue(catalogJsonText(QJsonDocument(records)))});
        // The time is stored as UTC text in the format isSymbolCacheFresh() parses.
        entries.append(
            {QCborValue(catalogFetchedAtKey(exchangeId)),
             QCborValue(QDateTime::fromMSecsSinceEpoch(fetchedAt, QTimeZone::utc()).toString(Qt::ISODateWithMs))});
        if (!index.isEmpty())
            entries.append(logoIndexEntry(index));
        return entries;
    });
    CatalogEntries entries = co_await encoding;
    if (!self || overtaken())
        co_return;
    // One record: the list, its time and the logo index land together.
    auto writing = catalogWrite(m_box, std::move(entries),
                                QStringLiteral("AddSymbolCatalogCache.saveSymbols(%1) failed: ").arg(exchangeId));
    co_await writing;
}

// A failed fetch falls back to a stored list of any age, so the caller sees the failure only when
// nothing is stored. forceRefresh skips just the freshness step: a forced fetch that fails can
// still answer with the old list.
QCoro::Task<Result<QList<SymbolSetting>>> AddSymbolCatalogCache::symbolsFor(qint64 exchangeId, bool forceRefresh,
                                                                            SymbolFetch fetch) {
    QPointer<AddSymbolCatalogCache> self(this);
    if (!forceRefresh) {
        auto checking = isSymbolCacheFresh(exchangeId);
        const bool fresh = co_await checking;
        if (!self)
            co_return Result<QList<SymbolSetting>>(Failure(FailureKind::unknown, QStringLiteral("Closed.")));
        if (fresh) {
            auto loading = loadSymbols(exchangeId);
            std::optional<QList<SymbolSetting>> stored = co_await loading;
            if (!self)
                co_return Result<QList<SymbolSetting>>(Failure(FailureKind::unknown, QStringLiteral("Closed.")));
            // A fresh time whose list is missing or unreadable does not end here but goes on to
            // the fetch.
            if (stored)
                co_return Result<QList<SymbolSetting>>(std::move(*stored));
        }
    }
    // Copied before the fetch starts, so that a markSymbolsStale() during the fetch shows up as a
    // difference afterwards.
    const quint64 marks = m_staleMarks;
    auto fetching = fetch();
    Result<QList<SymbolSetting>> fetched = co_await fetching;
    if (!self)
        co_return fetched;
    // A list read across a save of symbols answers its caller but is not kept as fresh.
    if (fetched.isOk() && marks != m_staleMarks)
        co_return fetched;
    if (fetched.isOk()) {
        auto saving = saveSymbols(exchangeId, fetched.value());
        co_await saving;
        co_return fetched;
    }
    auto loading = loadSymbols(exchangeId);
    std::optional<QList<SymbolSetting>> stored = co_await loading;
    if (self && stored)
        co_return Result<QList<SymbolSetting>>(std::move(*stored));
    co_return fetched;
}

// A text that cannot be read is logged and treated as absent. Nothing is remembered for it, so the
// next call tries the box again; a readable list goes into m_symbols and later loads skip the box.
std::optional<QList<SymbolSetting>> AddSymbolCatalogCache::readSymbolsFromBox(qint64 exchangeId) {
    const std::optional<QString> text = catalogText(m_box, catalogSymbolsKey(exchangeId));
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    QString error;
    std::optional<QList<SymbolSetting>> out = add_symbol_catalog_reader::readStoredSymbols(*text, &error);
    if (!out) {
        watchlistLog(QStringLiteral("AddSymbolCatalogCache.loadSymbols(%1) failed: ").arg(exchangeId) + error);
        return std::nullopt;
    }
    m_symbols.insert(exchangeId, *out);
    return out;
}

// A list in memory is returned whatever its age; judging freshness is left to symbolsFor().
QCoro::Task<std::optional<QList<SymbolSetting>>> AddSymbolCatalogCache::loadSymbols(qint64 exchangeId) {
    if (exchangeId == 0)
        co_return std::nullopt;
    const auto held = m_symbols.constFind(exchangeId);
    if (held != m_symbols.cend())
        co_return QList<SymbolSetting>(*held);
    QPointer<AddSymbolCatalogCache> self(this);
    co_await ensureReady();
    if (!self)
        co_return std::nullopt;
    co_return readSymbolsFromBox(exchangeId);
}

// The time in memory decides if there is one. Otherwise the box is read and its time remembered,
// and a missing or invalid time counts as not fresh. An age of exactly kFreshMs is already too
// old.
QCoro::Task<bool> AddSymbolCatalogCache::isSymbolCacheFresh(qint64 exchangeId) {
    if (exchangeId == 0)
        co_return false;
    if (!m_fetchedAtMs.contains(exchangeId)) {
        // The box's times are older than a save of symbols in this run.
        if (m_staleMarks != 0)
            co_return false;
        QPointer<AddSymbolCatalogCache> self(this);
        co_await ensureReady();
        if (!self)
            co_return false;
        const std::optional<QString> text = catalogText(m_box, catalogFetchedAtKey(exchangeId));
        const QDateTime at = text ? QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs) : QDateTime();
        if (!at.isValid())
            co_return false;
        m_fetchedAtMs.insert(exchangeId, at.toUTC().toMSecsSinceEpoch());
    }
    co_return nowMs() - m_fetchedAtMs.value(exchangeId) < kFreshMs;
}

// Entries without an id or a name are dropped and duplicates collapse, with `at` mapping an id to
// its place in `kept`. For the ids 5, 7, 5 the result is 5, 7: the last entry for 5 takes the
// first one's place.
QCoro::Task<> AddSymbolCatalogCache::saveExchanges(QList<TradeSetting> exchanges) {
    QList<TradeSetting> kept;
    QHash<qint64, qsizetype> at;
    for (const TradeSetting& exchange : std::as_const(exchanges)) {
        if (exchange.exchangeId == 0 || exchange.exchangeName.trimmed().isEmpty())
            continue;
        const auto found = at.constFind(exchange.exchangeId);
        if (found != at.cend()) {
            kept[*found] = exchange;
            continue;
        }
        at.insert(exchange.exchangeId, kept.size());
        kept.append(exchange);
    }
    m_exchanges = kept;
    const quint64 clears = m_clears;
    QPointer<AddSymbolCatalogCache> self(this);
    co_await ensureReady();
    if (!self || !m_box || clears != m_clears)
        co_return;
    QJsonArray records;
    for (const TradeSetting& exchange : std::as_const(kept)) {
        QJsonObject o;
        o.insert(QStringLiteral("id"), QString::number(exchange.exchangeId));
        o.insert(QStringLiteral("exchangeId"), exchange.exchangeId);
        o.insert(QStringLiteral("exchange"), exchange.exchangeName);
        records.append(o);
    }
    CatalogEntries entries;
    entries.append({QCborValue(QLatin1String(kExchangesKey)), QCborValue(catalogJsonText(QJsonDocument(records)))});
    auto writing =
        catalogWrite(m_box, std::move(entries), QStringLiteral("AddSymbolCatalogCache.saveExchanges failed: "));
    co_await writing;
}

// Only a new or different address leads to a write, so passing the same addresses again leaves the
// box alone.
QCoro::Task<> AddSymbolCatalogCache::rememberImageUrls(QHash<QString, QString> urls) {
    if (urls.isEmpty())
        co_return;
    if (!m_logoIndex)
        m_logoIndex.emplace();
    bool changed = false;
    for (auto it = urls.cbegin(); it != urls.cend(); ++it) {
        const QString key = it.key().trimmed();
        const QString url = it.value().trimmed();
        if (key.isEmpty() || url.isEmpty() || m_logoIndex->value(key) == url)
            continue;
        m_logoIndex->insert(key, url);
        changed = true;
    }
    if (!changed)
        co_return;
    const quint64 clears = m_clears;
    QPointer<AddSymbolCatalogCache> self(this);
    co_await ensureReady();
    if (!self || clears != m_clears)
        co_return;
    auto persisting = persistLogoIndex();
    co_await persisting;
}

// Tries memory, then the stored index, then a rebuild from symbol lists. A rebuilt index is
// written back so that later calls and runs find it ready; an empty one is not stored.
QCoro::Task<QHash<QString, QString>> AddSymbolCatalogCache::loadImageUrlIndex() {
    if (m_logoIndex && !m_logoIndex->isEmpty())
        co_return QHash<QString, QString>(*m_logoIndex);
    QPointer<AddSymbolCatalogCache> self(this);
    co_await ensureReady();
    if (!self)
        co_return QHash<QString, QString>{};
    if (const std::optional<QString> text = catalogText(m_box, QLatin1String(kLogoIndexKey))) {
        QString error;
        const std::optional<QHash<QString, QString>> index =
            add_symbol_catalog_reader::readStoredLogoIndex(*text, &error);
        if (!error.isEmpty())
            watchlistLog(QStringLiteral("AddSymbolCatalogCache.loadImageUrlIndex failed: ") + error);
        if (index && !index->isEmpty()) {
            m_logoIndex = *index;
            co_return QHash<QString, QString>(*index);
        }
    }
    // Rebuilt from the symbol lists: those in memory, else every list in the box.
    m_logoIndex.reset();
    for (const QList<SymbolSetting>& list : std::as_const(m_symbols))
        mergeIntoLogoIndex(list);
    if ((!m_logoIndex || m_logoIndex->isEmpty()) && m_box) {
        // readSymbolsFromBox() also puts each list into m_symbols, so this must not happen inside
        // the loop over m_symbols above.
        for (const QCborValue& key : m_box->keys()) {
            const QString name = key.toString();
            if (!name.startsWith(QLatin1String("symbols_")))
                continue;
            // The prefix is 8 characters long: "symbols_12" gives 12. A tail that is not a number
            // converts to 0 and is skipped.
            const qint64 exchangeId = name.mid(8).trimmed().toLongLong();
            if (exchangeId == 0)
                continue;
            if (const std::optional<QList<SymbolSetting>> list = readSymbolsFromBox(exchangeId))
                mergeIntoLogoIndex(*list);
        }
    }
    if (!m_logoIndex || m_logoIndex->isEmpty())
        co_return QHash<QString, QString>{};
    // Copied before the wait, because a clear() meanwhile resets m_logoIndex; the answer then
    // needs no member any more.
    QHash<QString, QString> rebuilt = *m_logoIndex;
    auto persisting = persistLogoIndex();
    co_await persisting;
    co_return rebuilt;
}

// Memory is emptied and m_clears raised before the first wait, so a save already under way notices
// on resuming and does not write its old list after the removal.
QCoro::Task<> AddSymbolCatalogCache::clear() {
    m_symbols.clear();
    m_fetchedAtMs.clear();
    m_exchanges.clear();
    m_logoIndex.reset();
    m_latestSave.clear();
    ++m_clears;
    QPointer<AddSymbolCatalogCache> self(this);
    co_await ensureReady();
    if (!self || !m_box)
        co_return;
    std::shared_ptr<BoxFile> box = m_box;
    auto removing = box->queueRemoveAll(box->keys());
    const Result<Unit> removed = co_await removing;
    if (removed.isFailure())
        watchlistLog(QStringLiteral("AddSymbolCatalogCache.clear failed: ") + removed.failure().message());
}

// Only the times go; the lists stay as the fallback for a failed fetch. The raised counter makes
// isSymbolCacheFresh() ignore times in the box for the rest of the run, even if their removal
// fails, until a new save puts a time in memory.
QCoro::Task<> AddSymbolCatalogCache::markSymbolsStale() {
    m_fetchedAtMs.clear();
    ++m_staleMarks;
    QPointer<AddSymbolCatalogCache> self(this);
    co_await ensureReady();
    if (!self || !m_box)
        co_return;
    // The times go from the box too, so that a later run does not take the lists as fresh.
    std::shared_ptr<BoxFile> box = m_box;
    QList<QCborValue> times;
    for (const QCborValue& key : box->keys())
        if (key.isString() && key.toString().startsWith(QLatin1String("fetched_at_")))
            times.append(key);
    if (times.isEmpty())
        co_return;
    auto removing = box->queueRemoveAll(std::move(times));
    const Result<Unit> removed = co_await removing;
    if (removed.isFailure())
        watchlistLog(QStringLiteral("AddSymbolCatalogCache.markSymbolsStale failed: ") + removed.failure().message());
}

} // namespace brakenvale
