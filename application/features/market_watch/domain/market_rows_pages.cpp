#include "features/market_watch/domain/market_rows_pages.h"

#include "core/utils/checked_number.h"
#include "core/utils/cut_short_text.h"
#include "core/utils/json_readers.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/domain/market_json_text.h"
#include "features/market_watch/domain/market_rows_merge.h"

#include <QDate>
#include <QJsonArray>
#include <QVariant>

#include <QCoroSignal>

#include <algorithm>
#include <cmath>
#include <vector>

namespace brakenvale {

namespace {

double pageNumberRule(const QJsonValue& value) {
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? value.toDouble() : 0;
    if (!value.isString())
        return 0;
    bool ok = false;
    const double parsed = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0;
}

qint64 pageLotSize(const QJsonValue& value) {
    if (value.isDouble())
        return std::max<qint64>(checkedWholeNumber(value.toDouble()).value_or(0), 0);
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

QJsonValue pageFirstOf(const QJsonObject& record, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue value = record.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

bool pageIsTrue(const QJsonObject& record, const char* a, const char* b) {
    return record.value(QLatin1String(a)) == QJsonValue(true) || record.value(QLatin1String(b)) == QJsonValue(true);
}

std::optional<QDateTime> pageExpiry(const QJsonValue& value) {
    const QString text = marketJsonText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const QDateTime read = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (read.isValid())
        return read;
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date.startOfDay();
}

QCoro::Task<> runMarketRowsPageRead(std::shared_ptr<bool> alive, MarketRowsPageTable* table,
                                    QHash<QString, std::shared_ptr<MarketRowsPageTable::Pending>>* inFlight,
                                    std::shared_ptr<MarketRowsPageTable::Pending> pending, QString key,
                                    MarketRowsPageSource source, int page, std::optional<bool> flag,
                                    QString exchangeId) {
    Q_UNUSED(table);
    auto reading = source(page, flag, exchangeId);
    Result<MarketRowsPage> read = co_await reading;
    // Removed only when the table still holds this read: a clear and a newer read of the key stay.
    if (*alive && inFlight->value(key) == pending)
        inFlight->remove(key);
    pending->finish(read.isFailure() ? MarketRowsPageResult{} : MarketRowsPageResult{read.value(), true});
}

} // namespace

bool isOpenSymbolStatus(const QJsonValue& status) {
    const QString text = marketJsonText(status).trimmed().toUpper();
    return text.isEmpty() || text == QLatin1String("OPEN") || text == QLatin1String("1") ||
           text == QLatin1String("TRUE") || text == QLatin1String("YES");
}

MarketItem marketItemFromAdminSymbol(const QJsonObject& record, int fallbackSequence, const QDateTime& now) {
    MarketItem row;
    row.exchange = marketJsonText(record.value(QLatin1String("exchange_name"))).trimmed();
    if (row.exchange.isEmpty())
        row.exchange = marketJsonText(record.value(QLatin1String("segment"))).trimmed();
    row.title = marketJsonText(record.value(QLatin1String("title"))).trimmed();
    row.symbol = marketJsonText(record.value(QLatin1String("symbol"))).trimmed();
    if (row.symbol.isEmpty())
        row.symbol = row.title;
    row.symbolId = lenientWholeNumberFromJson(record.value(QLatin1String("symbol_id")));
    const QJsonValue sequence = pageFirstOf(record, {"sequence", "seq", "order"});
    row.sequence = lenientWholeNumberFromJson(sequence).value_or(fallbackSequence);
    const QString recordId =
        marketJsonText(pageFirstOf(record, {"id", "watchlist_symbol_id", "user_watchlist_symbol_id"})).trimmed();
    if (!recordId.isEmpty()) {
        row.id = QStringLiteral("adm_") + recordId;
    } else {
        QString id;
        if (!row.exchange.isEmpty())
            id = row.exchange + u'_';
        id += row.symbolId ? QString::number(*row.symbolId) : row.symbol;
        row.id = id + u'_' + QString::number(row.sequence);
    }
    const QString image = marketJsonText(pageFirstOf(record, {"image_url", "imageUrl"})).trimmed();
    if (!image.isEmpty())
        row.imageUrl = image;
    row.lotSize = pageLotSize(pageFirstOf(record, {"lot_size", "lotSize"}));
    row.spreadPct = pageNumberRule(pageFirstOf(record, {"spread_pct", "spreadPct"}));
    row.spreadIsActive = pageIsTrue(record, "spread_is_active", "spreadIsActive");
    row.useFloorCeiling = pageIsTrue(record, "use_floor_ceiling", "useFloorCeiling");
    row.banned = pageIsTrue(record, "banned", "is_banned");
    row.banBy = marketJsonText(record.value(QLatin1String("ban_by"))).trimmed();
    if (row.banBy.isEmpty())
        row.banBy = marketJsonText(record.value(QLatin1String("banBy"))).trimmed();
    row.expiry = pageExpiry(record.value(QLatin1String("expiry_date")));
    row.strikePrice = pageNumberRule(record.value(QLatin1String("strike_price")));
    row.lut = now;
    return row;
}

Result<MarketRowsPage> marketItemsPageFromReply(int status, const QJsonValue& body, int page, const QDateTime& now) {
    if (status != 200)
        return Failure(CacheFailure(QStringLiteral("Failed to get market items (%1).").arg(status)));
    if (!body.isObject())
        return Failure(CacheFailure(QStringLiteral("Unexpected error occurred: the reply is not a JSON object.")));
    const QJsonObject root = body.toObject();
    if (root.value(QLatin1String("success")) != QJsonValue(true)) {
        const QString message = marketJsonText(root.value(QLatin1String("message")));
        return Failure(CacheFailure(message.isEmpty() ? QStringLiteral("Failed to get market items.") : message));
    }
    const QJsonObject data = root.value(QLatin1String("data")).toObject();
    const QJsonValue records = data.value(QLatin1String("records"));
    MarketRowsPage out;
    if (!records.isArray())
        return out;
    const QJsonValue flag = data.value(QLatin1String("hasNextPage"));
    if (flag.isBool())
        out.nextPage = flag.toBool();
    QJsonValue total = data.value(QLatin1String("totalRecordCount"));
    if (total.isUndefined() || total.isNull())
        total = data.value(QLatin1String("total_record_count"));
    out.total = lenientWholeNumberFromJson(total);
    const QJsonArray array = records.toArray();
    out.serverCount = int(array.size());
    int open = 0;
    for (const QJsonValue& value : array) {
        if (!value.isObject())
            continue;
        const QJsonObject record = value.toObject();
        if (!isOpenSymbolStatus(record.value(QLatin1String("status"))))
            continue;
        out.items.append(marketItemFromAdminSymbol(record, (page - 1) * kMarketRowsPageSize + open, now));
        ++open;
    }
    market_rows_merge::sortBySequence(out.items);
    return out;
}

QString marketItemsPageKey(const std::optional<QString>& exchangeId, int page, std::optional<bool> showInWatchlist) {
    const QString flag = !showInWatchlist   ? QStringLiteral("null")
                         : *showInWatchlist ? QStringLiteral("true")
                                            : QStringLiteral("false");
    return QString::number(page) + u'|' + flag + u'|' + exchangeId.value_or(QString());
}

MarketRowsPageTable::MarketRowsPageTable(MarketRowsPageSource source, QObject* parent)
    : QObject(parent), m_source(std::move(source)) {}

MarketRowsPageTable::~MarketRowsPageTable() {
    *m_alive = false;
}

void MarketRowsPageTable::seedCatalogueSymbolIds(const QList<MarketItem>& rows) {
    for (const MarketItem& row : rows) {
        if (row.symbolId && *row.symbolId > 0)
            m_catalogueIds.insert(*row.symbolId);
    }
}

QCoro::Task<MarketRowsPageResult> MarketRowsPageTable::fetchDetailed(int page, std::optional<bool> showInWatchlist,
                                                                     std::optional<QString> exchangeId) {
    const QString key = marketItemsPageKey(exchangeId, page, showInWatchlist);
    std::shared_ptr<Pending> pending = m_inFlight.value(key);
    if (!pending) {
        pending = std::make_shared<Pending>();
        m_inFlight.insert(key, pending);
        auto reading = runMarketRowsPageRead(m_alive, this, &m_inFlight, pending, key, m_source, page, showInWatchlist,
                                             exchangeId.value_or(QString()));
        Q_UNUSED(reading);
    }
    if (!pending->done) {
        auto finished = qCoro(pending.get(), &Pending::finished);
        co_await finished;
    }
    co_return MarketRowsPageResult(pending->result); // a copy: every caller of the key gets it
}

QCoro::Task<MarketRowsRead> MarketRowsPageTable::fetchPaginated(std::optional<QString> exchangeId, int maxPages,
                                                                std::optional<MarketRowsPage> page1,
                                                                QSet<QString> deletedKeys, QString exchangeName) {
    std::shared_ptr<bool> alive = m_alive;
    MarketRowsPage first;
    if (page1) {
        first = *page1;
    } else {
        auto reading = fetchDetailed(1, true, exchangeId);
        const MarketRowsPageResult read = co_await reading;
        first = read;
        if (!*alive)
            co_return {};
    }
    seedCatalogueSymbolIds(first.items);
    QList<MarketItem> rows = market_rows_merge::withoutDeleted(first.items, deletedKeys);
    qsizetype read = first.items.size();
    // Whether more follow the last page read, and whether its reply said so itself.
    bool more = first.hasMoreAfter(1);
    bool told = first.saysWhatFollows();
    int lastRead = 1;
    for (int start = 2; more && start <= maxPages; start += kMarketRowsPageBatch) {
        const int last = std::min(start + kMarketRowsPageBatch - 1, maxPages);
        std::vector<QCoro::Task<MarketRowsPageResult>> batch;
        for (int page = start; page <= last; ++page)
            batch.push_back(fetchDetailed(page, true, exchangeId)); // started together
        std::vector<MarketRowsPageResult> results;
        for (auto& reading : batch) {
            MarketRowsPageResult result = co_await reading;
            results.push_back(std::move(result));
        }
        if (!*alive)
            co_return {};
        for (int i = 0; more && i < int(results.size()); ++i) {
            const MarketRowsPageResult& result = results[std::size_t(i)];
            seedCatalogueSymbolIds(result.items);
            if (result.items.isEmpty() && result.serverCount == 0) { // no records (or a failed page)
                more = false;
                break;
            }
            rows.append(market_rows_merge::withoutDeleted(result.items, deletedKeys));
            read += result.items.size();
            lastRead = start + i;
            more = result.hasMoreAfter(lastRead);
            told = result.saysWhatFollows();
        }
    }
    bool cut = more && lastRead >= maxPages;
    if (cut && !told) {
        // Only a full page suggests more: the page past the bound tells.
        auto reading = fetchDetailed(maxPages + 1, true, exchangeId);
        const MarketRowsPageResult past = co_await reading;
        if (!*alive)
            co_return {};
        cut = past.serverCount > 0 || !past.items.isEmpty();
    }
    MarketRowsRead out;
    if (cut) {
        const QString whole = !exchangeName.trimmed().isEmpty() ? exchangeName.trimmed() + QStringLiteral(" has")
                              : exchangeId                      ? QStringLiteral("The exchange has")
                                                                : QStringLiteral("The list holds");
        out.notices.append(cutShortText(whole, read, u"default symbols"));
    }
    out.rows = market_rows_merge::dedupeByExchangeAndSymbol(rows);
    market_rows_merge::sortBySequence(out.rows);
    co_return out;
}

QCoro::Task<MarketRowsRead> MarketRowsPageTable::fetchAllWatchlistDefaults(QList<TradeSetting> exchanges,
                                                                           QSet<QString> deletedKeys) {
    std::shared_ptr<bool> alive = m_alive;
    std::vector<QCoro::Task<MarketRowsRead>> reads;
    reads.push_back(fetchPaginated(std::nullopt, kMarketRowsDefaultPageCeiling, std::nullopt, deletedKeys));
    for (const TradeSetting& exchange : exchanges) {
        if (exchange.exchangeId == 0 ||
            (!exchange.exchangeName.trimmed().isEmpty() && isBinaryExchange(exchange.exchangeName)))
            continue;
        reads.push_back(fetchPaginated(QString::number(exchange.exchangeId), kMarketRowsExchangePageCeiling,
                                       std::nullopt, deletedKeys, exchange.exchangeName));
    }
    MarketRowsRead joined;
    for (auto& reading : reads) {
        MarketRowsRead part = co_await reading;
        joined.rows.append(part.rows);
        joined.notices.append(part.notices);
    }
    if (!*alive)
        co_return {};
    joined.rows =
        market_rows_merge::dedupeByExchangeAndSymbol(market_rows_merge::withoutDeleted(joined.rows, deletedKeys));
    market_rows_merge::sortBySequence(joined.rows);
    joined.rows = excludeBinaryExchangeItems(joined.rows);
    co_return joined;
}

} // namespace brakenvale
