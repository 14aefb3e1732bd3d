/*
 * Converts market rows to JSON objects and back, and whole lists to compact array text and back.
 * The writer uses one camelCase key per value; the reader also accepts other spellings for some of
 * them. Identity, quantities, prices and the row's time are strict, and one bad value rejects the
 * row, while the descriptive fields fall back to defaults. A rejected row is left out of the list
 * without stopping the rows after it, so writer and reader must change together.
 */
#include "features/market_watch/domain/market_item_json.h"

#include "core/utils/checked_number.h"
#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"
#include "core/utils/url_opener.h"

#include <QDateTime>
#include <QJsonDocument>

#include <cmath>
#include <initializer_list>

namespace brakenvale::market_item_json {

namespace {

// Only a JSON true counts; the number 1 and the text "true" do not. A true under one spelling wins
// over a false under another, so {"banned": false, "is_banned": true} reads as banned.
bool mijAnyTrue(const QJsonObject& json, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (json.value(QLatin1String(key)) == QJsonValue(true))
            return true;
    }
    return false;
}

QString mijIso(const QDateTime& time) {
    return time.isValid() ? time.toString(Qt::ISODateWithMs) : QString();
}

// A value that is no text, or text in neither format, gives none, and the caller decides what that
// means: fromJson accepts a row without an expiry but refuses one without a time.
std::optional<QDateTime> mijParseIso(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    if (time.isValid())
        return time;
    const QDateTime plain = QDateTime::fromString(value.toString().trimmed(), Qt::ISODate);
    return plain.isValid() ? std::optional<QDateTime>(plain) : std::nullopt;
}

} // namespace

QJsonObject toJson(const MarketItem& item) {
    QJsonObject json;
    json.insert(QStringLiteral("id"), item.id);
    json.insert(QStringLiteral("exchange"), item.exchange);
    json.insert(QStringLiteral("symbol"), item.symbol);
    json.insert(QStringLiteral("title"), item.title);
    // A missing optional is written as null instead of being left out, so the set of keys is the
    // same for every row.
    json.insert(QStringLiteral("imageUrl"), item.imageUrl ? QJsonValue(*item.imageUrl) : QJsonValue(QJsonValue::Null));
    json.insert(QStringLiteral("symbolId"), item.symbolId ? QJsonValue(*item.symbolId) : QJsonValue(QJsonValue::Null));
    json.insert(QStringLiteral("lotSize"), item.lotSize);
    json.insert(QStringLiteral("spreadPct"), item.spreadPct);
    json.insert(QStringLiteral("spreadIsActive"), item.spreadIsActive);
    json.insert(QStringLiteral("useFloorCeiling"), item.useFloorCeiling);
    json.insert(QStringLiteral("sequence"), item.sequence);
    json.insert(QStringLiteral("banned"), item.banned);
    json.insert(QStringLiteral("banBy"), item.banBy);
    // The quantities here and the prices below, along with tbq and tsq, are required by fromJson
    // under exactly these keys. Renaming or dropping one on this side alone makes newly written
    // rows unreadable.
    json.insert(QStringLiteral("buyQty"), item.buyQty);
    json.insert(QStringLiteral("buyPrice"), item.buyPrice);
    json.insert(QStringLiteral("sellPrice"), item.sellPrice);
    json.insert(QStringLiteral("sellQty"), item.sellQty);
    json.insert(QStringLiteral("netChange"), item.netChange);
    json.insert(QStringLiteral("high"), item.high);
    json.insert(QStringLiteral("low"), item.low);
    json.insert(QStringLiteral("open"), item.open);
    json.insert(QStringLiteral("close"), item.close);
    json.insert(QStringLiteral("ltp"), item.ltp);
    json.insert(QStringLiteral("netChangePercent"), item.netChangePercent);
    // An expiry that is set but invalid is written as null too, and reads back as no expiry.
    json.insert(QStringLiteral("expiry"), item.expiry && item.expiry->isValid() ? QJsonValue(mijIso(*item.expiry))
                                                                                : QJsonValue(QJsonValue::Null));
    json.insert(QStringLiteral("strikePrice"), item.strikePrice);
    json.insert(QStringLiteral("lowerCkt"), item.lowerCkt);
    json.insert(QStringLiteral("upperCkt"), item.upperCkt);
    json.insert(QStringLiteral("tbq"), item.tbq);
    json.insert(QStringLiteral("tsq"), item.tsq);
    // A row always carries a time; one made without it is stamped with the epoch.
    json.insert(QStringLiteral("lut"),
                item.lut.isValid() ? mijIso(item.lut) : mijIso(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)));
    return json;
}

// Gives none instead of a half-filled row, so a caller that gets an item can rely on its required
// fields having been read from the JSON.
std::optional<MarketItem> fromJson(const QJsonObject& json) {
    MarketItem item;
    const QJsonValue id = json.value(QLatin1String("id"));
    const QJsonValue exchange = json.value(QLatin1String("exchange"));
    const QJsonValue symbol = json.value(QLatin1String("symbol"));
    // The check is on the type alone: an empty string passes, while a numeric id such as 42
    // rejects the row.
    if (!id.isString() || !exchange.isString() || !symbol.isString())
        return std::nullopt;
    item.id = id.toString();
    item.exchange = exchange.toString();
    item.symbol = symbol.toString();
    item.title = json.value(QLatin1String("title")).toString();
    // The key that toJson writes is listed first, with the snake_case spelling as the alternative;
    // the pairs below follow the same order.
    const QJsonValue image = jsonFirstGiven(json, {"imageUrl", "image_url"});
    if (!image.isUndefined())
        item.imageUrl = normalizeRemoteImageUrl(jsonScalarText(image));
    // Stays optional, so an unknown symbol id remains distinct from 0, whereas an unreadable
    // lotSize or sequence becomes 0.
    item.symbolId = lenientWholeNumberFromJson(jsonFirstGiven(json, {"symbolId", "symbol_id"}));
    item.lotSize = lenientWholeNumberFromJson(jsonFirstGiven(json, {"lotSize", "lot_size"})).value_or(0);
    item.spreadPct = realFromJson(jsonFirstGiven(json, {"spreadPct", "spread_pct"})).value_or(0);
    item.spreadIsActive = mijAnyTrue(json, {"spreadIsActive", "spread_is_active"});
    item.useFloorCeiling = mijAnyTrue(json, {"useFloorCeiling", "use_floor_ceiling"});
    item.sequence = lenientWholeNumberFromJson(jsonFirstGiven(json, {"sequence", "seq"})).value_or(0);
    item.banned = mijAnyTrue(json, {"banned", "isBanned", "is_banned"});
    item.banBy = jsonScalarText(jsonFirstGiven(json, {"banBy", "ban_by"}));

    struct IntField {
        const char* key;
        qint64 MarketItem::*field;
    };
    // Each entry ties a key to the member it fills, letting one loop apply the same strict check.
    // A further quantity needs an entry here and an insert in toJson.
    for (const IntField& f : {IntField{"buyQty", &MarketItem::buyQty}, IntField{"sellQty", &MarketItem::sellQty},
                              IntField{"tbq", &MarketItem::tbq}, IntField{"tsq", &MarketItem::tsq}}) {
        const QJsonValue v = json.value(QLatin1String(f.key));
        // A missing key, null or the text "5" gives no number, and so does a value
        // checkedExactWholeNumber refuses; each of these rejects the whole row.
        const std::optional<qint64> whole = v.isDouble() ? checkedExactWholeNumber(v.toDouble()) : std::nullopt;
        if (!whole)
            return std::nullopt;
        item.*(f.field) = *whole;
    }
    struct RealField {
        const char* key;
        double MarketItem::*field;
    };
    for (const RealField& f :
         {RealField{"buyPrice", &MarketItem::buyPrice}, RealField{"sellPrice", &MarketItem::sellPrice},
          RealField{"netChange", &MarketItem::netChange}, RealField{"high", &MarketItem::high},
          RealField{"low", &MarketItem::low}, RealField{"open", &MarketItem::open},
          RealField{"close", &MarketItem::close}, RealField{"ltp", &MarketItem::ltp},
          RealField{"netChangePercent", &MarketItem::netChangePercent},
          RealField{"strikePrice", &MarketItem::strikePrice}, RealField{"lowerCkt", &MarketItem::lowerCkt},
          RealField{"upperCkt", &MarketItem::upperCkt}}) {
        const QJsonValue v = json.value(QLatin1String(f.key));
        // JSON has one number type, so a price written as 100 passes just as 100.5 does. The text
        // "100.5" does not, and the row is refused.
        if (!v.isDouble())
            return std::nullopt;
        item.*(f.field) = v.toDouble();
    }
    item.expiry = mijParseIso(json.value(QLatin1String("expiry")));
    const std::optional<QDateTime> lut = mijParseIso(json.value(QLatin1String("lut")));
    // This is why toJson writes a time even for a row that has none: without it the row could not
    // be read back.
    if (!lut)
        return std::nullopt;
    item.lut = *lut;
    return item;
}

QJsonArray toJsonArray(const QList<MarketItem>& rows) {
    QJsonArray array;
    for (const MarketItem& row : rows)
        array.append(toJson(row));
    return array;
}

// An empty list becomes "[]", which rowsFromText turns back into an empty list. Row order is kept
// in both directions.
QString rowsToText(const QList<MarketItem>& rows) {
    return QString::fromUtf8(QJsonDocument(toJsonArray(rows)).toJson(QJsonDocument::Compact));
}

// Text that is malformed or holds something other than an array gives an empty list, with no error
// raised. In an array with a complete row, the number 7 and an object lacking "lut", only the
// first entry is returned.
QList<MarketItem> rowsFromText(const QString& text) {
    QList<MarketItem> rows;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isArray())
        return rows;
    const QJsonArray array = document.array();
    // The array size is an upper bound, since entries may be skipped below.
    rows.reserve(array.size());
    for (const QJsonValue& entry : array) {
        if (!entry.isObject())
            continue;
        if (std::optional<MarketItem> row = fromJson(entry.toObject()))
            rows.append(std::move(*row));
    }
    return rows;
}

} // namespace brakenvale::market_item_json
