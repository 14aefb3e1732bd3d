/*
 * Turns one JSON reply of the symbol list into a page of market rows. The reply passes through a
 * chain of checks (status, object, success flag, record array); then each open record becomes a
 * row, and the rows are sorted at the end. The small readers at the top absorb differences in
 * field spelling and value type, so a badly typed field costs its own value and not the whole row.
 * Nothing is kept between calls, and the time is passed in by the caller.
 */
#include "features/market_watch/domain/market_rows_page_reader.h"

#include "core/utils/checked_number.h"
#include "core/utils/date_formatter.h"
#include "core/utils/json_readers.h"
#include "features/market_watch/domain/market_json_text.h"
#include "features/market_watch/domain/market_rows_merge.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <optional>

namespace brakenvale {

namespace {

// Unreadable sizes become 0 instead of failing the row: the text " 25 " is trimmed and gives 25,
// while "2.5" is no whole number for toLongLong and gives 0.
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

// JSON null counts as absent, so with {"sequence": null, "seq": 7} the answer is 7. An empty text
// counts as present and ends the search. When no key matches, the value is Undefined.
QJsonValue pageFirstOf(const QJsonObject& record, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue value = record.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull())
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// Only a JSON true counts under either spelling; the number 1 or the text "true" reads as false.
bool pageIsTrue(const QJsonObject& record, const char* a, const char* b) {
    return record.value(QLatin1String(a)) == QJsonValue(true) || record.value(QLatin1String(b)) == QJsonValue(true);
}

std::optional<QDateTime> pageExpiry(const QJsonValue& value) {
    const QString text = marketJsonText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // An expiry is a calendar date: "2027-01-31T00:00:00Z" is the 31st in every zone, so the
    // application's date reader takes the day before "T" rather than the instant.
    if (std::optional<QDateTime> read = DateFormatter::parseApiDate(text); read && read->isValid())
        return read;
    // The fallback looks only at the first ten characters, the length of "2027-01-31", so whatever
    // follows the date cannot spoil it.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    // The first valid moment of that day in local time, which also holds in zones where a clock
    // change skips midnight.
    return date.startOfDay();
}

} // namespace

// The text is trimmed and upper-cased before the comparison, so " open " passes as well. Any other
// word closes the symbol, and the page reader then leaves its record out.
bool isOpenSymbolStatus(const QJsonValue& status) {
    const QString text = marketJsonText(status).trimmed().toUpper();
    return text.isEmpty() || text == QLatin1String("OPEN") || text == QLatin1String("1") ||
           text == QLatin1String("TRUE") || text == QLatin1String("YES");
}

// Fields are read in an order that matters: exchange, symbol, symbol id and sequence must be
// settled before the row id, which may be built from them.
MarketItem marketItemFromAdminSymbol(const QJsonObject& record, int fallbackSequence, const QDateTime& now) {
    MarketItem row;
    row.exchange = marketJsonText(record.value(QLatin1String("exchange_name"))).trimmed();
    if (row.exchange.isEmpty())
        row.exchange = marketJsonText(record.value(QLatin1String("segment"))).trimmed();
    row.title = marketJsonText(record.value(QLatin1String("title"))).trimmed();
    row.symbol = marketJsonText(record.value(QLatin1String("symbol"))).trimmed();
    // A record without a symbol goes by its title, so the id built below still has a name to use
    // when the symbol id is missing too.
    if (row.symbol.isEmpty())
        row.symbol = row.title;
    row.symbolId = lenientWholeNumberFromJson(record.value(QLatin1String("symbol_id")));
    const QJsonValue sequence = pageFirstOf(record, {"sequence", "seq", "order"});
    row.sequence = lenientWholeNumberFromJson(sequence).value_or(fallbackSequence);
    const QString recordId =
        marketJsonText(pageFirstOf(record, {"id", "watchlist_symbol_id", "user_watchlist_symbol_id"})).trimmed();
    if (!recordId.isEmpty()) {
        // The prefix keeps ids taken from a record apart from those put together in the other
        // branch.
        row.id = QStringLiteral("adm_") + recordId;
    } else {
        // Without a record id, the row is named by its parts: exchange "X", symbol id 42 and
        // sequence 105 give "X_42_105". A missing exchange drops out together with its underscore,
        // giving "42_105".
        QString id;
        if (!row.exchange.isEmpty())
            id = row.exchange + u'_';
        id += row.symbolId ? QString::number(*row.symbolId) : row.symbol;
        row.id = id + u'_' + QString::number(row.sequence);
    }
    const QString image = marketJsonText(pageFirstOf(record, {"image_url", "imageUrl"})).trimmed();
    // An empty address leaves the optional unset, so a row without an image is not mistaken for
    // one that has it.
    if (!image.isEmpty())
        row.imageUrl = image;
    row.lotSize = pageLotSize(pageFirstOf(record, {"lot_size", "lotSize"}));
    row.spreadPct = lenientRealFromJson(pageFirstOf(record, {"spread_pct", "spreadPct"}));
    row.spreadIsActive = pageIsTrue(record, "spread_is_active", "spreadIsActive");
    row.useFloorCeiling = pageIsTrue(record, "use_floor_ceiling", "useFloorCeiling");
    row.banned = pageIsTrue(record, "banned", "is_banned");
    row.banBy = marketJsonText(record.value(QLatin1String("ban_by"))).trimmed();
    if (row.banBy.isEmpty())
        row.banBy = marketJsonText(record.value(QLatin1String("banBy"))).trimmed();
    row.expiry = pageExpiry(record.value(QLatin1String("expiry_date")));
    row.strikePrice = lenientRealFromJson(record.value(QLatin1String("strike_price")));
    row.lut = now;
    return row;
}

Result<MarketRowsPage> marketItemsPageFromReply(int status, const QJsonValue& body, int page, const QDateTime& now) {
    if (status != 200)
        return Failure(CacheFailure(QStringLiteral("Failed to get market items (%1).").arg(status)));
    if (!body.isObject())
        return Failure(CacheFailure(QStringLiteral("Unexpected error occurred: the reply is not a JSON object.")));
    const QJsonObject root = body.toObject();
    // The comparison is with a JSON true, so a missing flag, 1 or "true" all end in the failure
    // branch.
    if (root.value(QLatin1String("success")) != QJsonValue(true)) {
        const QString message = marketJsonText(root.value(QLatin1String("message")));
        return Failure(CacheFailure(message.isEmpty() ? QStringLiteral("Failed to get market items.") : message));
    }
    // toObject gives an empty object when "data" is missing or of another type. The records are
    // then no array, and the reply counts as a successful empty page.
    const QJsonObject data = root.value(QLatin1String("data")).toObject();
    const QJsonValue records = data.value(QLatin1String("records"));
    MarketRowsPage out;
    if (!records.isArray())
        return out;
    // The flag stays unset unless the server sent a real boolean, which keeps "not told" distinct
    // from "no more pages".
    const QJsonValue flag = data.value(QLatin1String("hasNextPage"));
    if (flag.isBool())
        out.nextPage = flag.toBool();
    QJsonValue total = data.value(QLatin1String("totalRecordCount"));
    if (total.isUndefined() || total.isNull())
        total = data.value(QLatin1String("total_record_count"));
    out.total = lenientWholeNumberFromJson(total);
    const QJsonArray array = records.toArray();
    // Counts all records, closed and malformed ones included. A page whose symbols are all closed
    // thus has no items but a count above 0, and the paginated read does not take it for the end
    // of the list.
    out.serverCount = int(array.size());
    int open = 0;
    for (const QJsonValue& value : array) {
        if (!value.isObject())
            continue;
        const QJsonObject record = value.toObject();
        if (!isOpenSymbolStatus(record.value(QLatin1String("status"))))
            continue;
        // Only open records advance the counter. On page 3 the second open record without a
        // sequence gets (3 - 1) * 100 + 1 = 201, so such rows sort after those counted on earlier
        // pages.
        out.items.append(marketItemFromAdminSymbol(record, (page - 1) * kMarketRowsPageSize + open, now));
        ++open;
    }
    market_rows_merge::sortBySequence(out.items);
    return out;
}

} // namespace brakenvale
