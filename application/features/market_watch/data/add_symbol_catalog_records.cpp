// The stored form of the catalogue's symbols, apart from the cache's box and tasks: a reader of a
// file the person's disk holds, which builds alone (the fuzz targets link it without the cache).
#include "features/market_watch/data/add_symbol_catalog_cache.h"

#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"

#include <QJsonValue>
#include <QVariant>

namespace brakenvale {

namespace {

// A stored id cut toward zero; 0 when it is no number or beyond a qint64 (a damaged file).
qint64 catalogWhole(const QJsonValue& value) {
    // The checked conversion comes before any cast, because casting a real outside the qint64
    // range is undefined behaviour in C++.
    return checkedWholeNumber(lenientRealFromJson(value)).value_or(0);
}

} // namespace

// The number 5 gives "5" and 2.5 gives "2.5", while a boolean, null, list or object gives empty
// text. The type is tested first because QJsonValue::toString alone would turn a number into an
// empty string.
QString AddSymbolCatalogCache::storedText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return value.toVariant().toString();
    return {};
}

// Writes the keys that symbolFromRecord reads, so a field added here needs its line there too, or
// it is lost when the list is loaded again.
QJsonObject AddSymbolCatalogCache::symbolRecord(const SymbolSetting& s) {
    QJsonObject o;
    o.insert(QStringLiteral("symbol_id"), s.symbolId);
    // An unset exchange id leaves the key out instead of writing 0, so the reader can restore it
    // as unset.
    if (s.exchangeId)
        o.insert(QStringLiteral("exchange_id"), *s.exchangeId);
    o.insert(QStringLiteral("exchange_name"), s.exchangeName);
    o.insert(QStringLiteral("symbol"), s.symbol);
    o.insert(QStringLiteral("title"), s.title);
    // The title goes under both keys; the reader takes "symbol_title" when "title" is missing or
    // empty.
    o.insert(QStringLiteral("symbol_title"), s.title);
    o.insert(QStringLiteral("image_url"), s.imageUrl);
    o.insert(QStringLiteral("expiry_date"), s.expiryDate);
    o.insert(QStringLiteral("lot_size"), s.lotSize);
    o.insert(QStringLiteral("trade_attribute"), s.tradeAttribute);
    o.insert(QStringLiteral("is_banned"), s.banned);
    o.insert(QStringLiteral("ban_by"), s.banBy);
    o.insert(QStringLiteral("status"), s.status);
    o.insert(QStringLiteral("margin_pct"), s.marginPercentage);
    o.insert(QStringLiteral("margin_amt"), s.marginAmount);
    o.insert(QStringLiteral("spread_pct"), s.spreadPct);
    o.insert(QStringLiteral("spread_is_active"), s.spreadIsActive);
    o.insert(QStringLiteral("use_floor_ceiling"), s.useFloorCeiling);
    return o;
}

// Accepts a record with missing or mistyped keys: a plain text field becomes empty and a flag
// false, so one bad field does not reject the symbol.
SymbolSetting AddSymbolCatalogCache::symbolFromRecord(const QJsonObject& o) {
    SymbolSetting s;
    s.symbolId = catalogWhole(o.value(QLatin1String("symbol_id")));
    // Presence is tested, not the value: a missing key keeps the id unset, while a key that is
    // present but unreadable sets it to 0.
    if (o.contains(QLatin1String("exchange_id")))
        s.exchangeId = catalogWhole(o.value(QLatin1String("exchange_id")));
    s.exchangeName = o.value(QLatin1String("exchange_name")).toString();
    s.symbol = o.value(QLatin1String("symbol")).toString();
    s.title = o.value(QLatin1String("title")).toString();
    if (s.title.isEmpty())
        s.title = o.value(QLatin1String("symbol_title")).toString();
    s.imageUrl = o.value(QLatin1String("image_url")).toString();
    s.expiryDate = o.value(QLatin1String("expiry_date")).toString();
    s.lotSize = lenientRealFromJson(o.value(QLatin1String("lot_size")));
    // Goes through storedText, as the margins below do, so a number in the record is kept as text
    // instead of being lost: 12.5 is read as "12.5".
    s.tradeAttribute = storedText(o.value(QLatin1String("trade_attribute")));
    // Only a JSON true counts; the number 1 or the text "true" reads as false, and the same holds
    // for the other flags.
    s.banned = o.value(QLatin1String("is_banned")).toBool();
    s.banBy = o.value(QLatin1String("ban_by")).toString();
    s.status = o.value(QLatin1String("status")).toString();
    s.marginPercentage = storedText(o.value(QLatin1String("margin_pct")));
    s.marginAmount = storedText(o.value(QLatin1String("margin_amt")));
    s.spreadPct = lenientRealFromJson(o.value(QLatin1String("spread_pct")));
    s.spreadIsActive = o.value(QLatin1String("spread_is_active")).toBool();
    s.useFloorCeiling = o.value(QLatin1String("use_floor_ceiling")).toBool();
    return s;
}

} // namespace brakenvale
