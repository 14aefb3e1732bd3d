// The readers of the order entry's replies (the placed order, the symbol's trade context, the
// margin summary and the wallet balance), apart from their requests: they need no request layer,
// so they build alone (the fuzz targets link them without it).
#include "features/order_entry/data/order_entry_replies.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"

#include <QDate>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace brakenvale {

namespace {

// Gives the text of the first key that is present and not null, or a null string if there is none.
// An empty text counts as present and ends the search, so the order of the keys is their priority.
QString placedText(const QJsonObject& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue v = map.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull())
            continue;
        return jsonScalarText(v);
    }
    return QString();
}

// Turns a missing or wrongly typed section into an empty object, so that the reads below fall back
// to their defaults without checks at each level.
QJsonObject walletMap(const QJsonValue& v) {
    return v.isObject() ? v.toObject() : QJsonObject();
}

// Shortens an ISO date or date-time to day, month and two-digit year: "2031-03-07T10:00:00Z"
// becomes "07/03/31". The date is taken as written, with no time zone conversion.
QString walletExpiry(const QJsonValue& v) {
    const QString raw = v.isString() ? v.toString() : QString();
    if (raw.trimmed().isEmpty())
        return QString();
    const QString datePart = raw.trimmed().section(u'T', 0, 0);
    const QDate date = QDate::fromString(datePart, Qt::ISODate);
    // Text that does not parse is returned trimmed but whole, not cut at its first T, so an expiry
    // in another form is still shown.
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yy")) : raw.trimmed();
}

} // namespace

// Judges a reply in a fixed order: a 2xx without an object, the body's success flag, no answer
// (status 0), then a refusal with its message or a general one.
Result<PlacedOrder> placedOrderFromReply(int status, const QJsonValue& body, const QString& noAnswer) {
    if (status != 0 && !body.isObject() && status >= 200 && status < 300)
        return Failure(ServerFailure(QStringLiteral("Unexpected error: the reply is no JSON object.")));
    // A refusal or no answer may come with any body (a proxy's page, nothing at all): read as an
    // empty object, never raised.
    const QJsonObject map = body.isObject() ? body.toObject() : QJsonObject();
    // Just the JSON value true counts; the text "true" or the number 1 does not. The flag is
    // looked at before the status.
    if (map.value(QLatin1String("success")) == QJsonValue(true)) {
        const QJsonValue data = map.value(QLatin1String("data"));
        if (!data.isObject())
            return Failure(CacheFailure(QStringLiteral("Order response is missing payload.")));
        return placedOrderFromJson(data.toObject());
    }
    // Comes before the message lookup, so without an answer the caller's own text is told.
    if (status == 0)
        return Failure(CacheFailure(noAnswer));
    const std::optional<QString> message = ApiJsonHelpers::apiMessage(map);
    return Failure(CacheFailure(message.value_or(QStringLiteral("Failed to place order."))));
}

// Keeps the figures as text and never fails: a field without a usable key stays a null string.
// With "quantity" null and "filled_lots" present, the lots come from "filled_lots".
PlacedOrder placedOrderFromJson(const QJsonObject& map) {
    PlacedOrder order;
    order.symbol = placedText(map, {"symbol", "symbol_title"});
    order.side = placedText(map, {"side"});
    order.orderType = placedText(map, {"order_type", "order_kind"});
    order.lots = placedText(map, {"quantity", "filled_lots", "lots"});
    order.price = placedText(map, {"price"});
    order.averagePrice = placedText(map, {"average_price"});
    order.rawPrice = placedText(map, {"execution_price", "placement_market_price", "raw_price"});
    order.stopPrice = placedText(map, {"stop_price"});
    order.status = placedText(map, {"status"});
    order.placedAt = placedText(map, {"created_at"});
    return order;
}

// Gathers the ticket's settings from the symbol's data and its nested sections. Absent sections
// read as empty, so a sparse reply yields defaults rather than an error.
SymbolTradeContext symbolTradeContextFromApiData(const QJsonObject& data) {
    const QJsonObject trade = walletMap(data.value(QLatin1String("trade_context")));
    const QJsonObject summary = walletMap(trade.value(QLatin1String("margin_summary")));
    const QJsonObject settings = walletMap(trade.value(QLatin1String("margin_settings")));
    const QJsonObject group = walletMap(trade.value(QLatin1String("group_symbol")));
    const QJsonObject exchange = walletMap(data.value(QLatin1String("exchange")));

    SymbolTradeContext c;
    // The symbol's own margin figures, used below where the margin settings give no readable
    // number.
    const double pct = lenientRealFromJson(data.value(QLatin1String("margin_pct")));
    const double amt = lenientRealFromJson(data.value(QLatin1String("margin_amt")));
    const QString marginType = data.value(QLatin1String("margin_type")).toString().trimmed().toUpper();
    c.marginSettings.marginPct = realFromJson(settings.value(QLatin1String("margin_pct"))).value_or(pct);
    c.marginSettings.marginAmt = realFromJson(settings.value(QLatin1String("margin_amt"))).value_or(amt);
    // Either source can switch a margin on: a false flag in the settings does not undo the type.
    // "both" turns on percentage and amount, "amount" the amount alone; case and outer spaces are
    // ignored.
    c.marginSettings.marginPctEnabled = jsonLenientFlag(settings.value(QLatin1String("margin_pct_enabled"))) ||
                                        marginType == u"PERCENTAGE" || marginType == u"BOTH";
    c.marginSettings.marginAmtEnabled = jsonLenientFlag(settings.value(QLatin1String("margin_amt_enabled"))) ||
                                        marginType == u"AMOUNT" || marginType == u"BOTH";
    // The first name that is not null wins, the symbol's own before those of its exchange; an
    // empty one also ends the search.
    for (const QJsonValue& v :
         {data.value(QLatin1String("exchange_name")), exchange.value(QLatin1String("name")),
          exchange.value(QLatin1String("exchange_name")), exchange.value(QLatin1String("exchange"))}) {
        if (!v.isUndefined() && !v.isNull()) {
            c.exchangeName = jsonScalarText(v).trimmed();
            break;
        }
    }
    // `id` stands in when `symbol_id` is missing or null, not when it is unreadable; that gives 0.
    const QJsonValue symbolId = data.value(QLatin1String("symbol_id"));
    c.symbolId = lenientWholeNumberFromJson(
                     symbolId.isUndefined() || symbolId.isNull() ? data.value(QLatin1String("id")) : symbolId)
                     .value_or(0);
    c.symbol = data.value(QLatin1String("symbol")).toString();
    c.title = data.value(QLatin1String("title")).toString();
    c.expiryDate = walletExpiry(data.value(QLatin1String("expiry_date")));
    const QString attribute = data.value(QLatin1String("trade_attribute")).toString().trimmed();
    // Normalises the case to one leading capital: "FULL" and "full" both become "Full".
    c.tradeAttribute = attribute.isEmpty() ? QString() : attribute.left(1).toUpper() + attribute.mid(1).toLower();
    // Goes from the most specific source to the most general: symbol, trade context, exchange. An
    // explicit false ends the search too, so a symbol's false beats its exchange's true.
    for (const QJsonValue& v : {data.value(QLatin1String("odd_lot")), data.value(QLatin1String("odd_lot_trade")),
                                data.value(QLatin1String("allow_odd_lot")), trade.value(QLatin1String("odd_lot")),
                                trade.value(QLatin1String("odd_lot_trade")), exchange.value(QLatin1String("odd_lot")),
                                exchange.value(QLatin1String("odd_lot_trade"))}) {
        if (!v.isUndefined() && !v.isNull()) {
            c.oddLot = jsonLenientFlag(v);
            break;
        }
    }
    const QJsonValue lotSize = data.value(QLatin1String("lot_size"));
    // Tells a lot size of 1 that was sent from the 1 filled in when none was. A value that cannot
    // be read still counts as given.
    c.lotSizeGiven = !lotSize.isUndefined() && !lotSize.isNull();
    c.lotSize = lenientWholeNumberFromJson(lotSize).value_or(1);
    c.tickSize = lenientRealFromJson(data.value(QLatin1String("tick_size")));
    // A free margin of 0 is a real figure and is kept; just a missing or null one is replaced by
    // the available margin.
    const QJsonValue free = summary.value(QLatin1String("free_margin"));
    c.marginSummary.freeMargin = lenientRealFromJson(
        free.isUndefined() || free.isNull() ? summary.value(QLatin1String("available_margin")) : free);
    c.marginSummary.availableMargin = lenientRealFromJson(summary.value(QLatin1String("available_margin")));
    c.marginSummary.usedMargin = lenientRealFromJson(summary.value(QLatin1String("used_margin")));
    c.marginSummary.creditBalance = lenientRealFromJson(summary.value(QLatin1String("credit_balance")));
    c.marginSummary.leverage = lenientRealFromJson(summary.value(QLatin1String("leverage")));
    const QJsonValue type = group.value(QLatin1String("type"));
    // LOT is the default for a missing or null type; a type that is not a string reads as empty
    // instead.
    c.groupSymbol.type = type.isUndefined() || type.isNull() ? QStringLiteral("LOT") : type.toString();
    c.groupSymbol.qtyEnabled = jsonLenientFlag(group.value(QLatin1String("qty_enabled")));
    c.groupSymbol.breakUpLot = lenientRealFromJson(group.value(QLatin1String("break_up_lot")));
    c.groupSymbol.lotMax = lenientRealFromJson(group.value(QLatin1String("lot_max")));
    c.groupSymbol.breakQuantity = lenientRealFromJson(group.value(QLatin1String("break_quantity")));
    c.groupSymbol.quantityMax = lenientRealFromJson(group.value(QLatin1String("quantity_max")));
    // Without a readable percentage the spread stays unset, which differs from a spread of 0.
    if (const std::optional<double> spread = realFromJson(data.value(QLatin1String("spread_pct")))) {
        const QJsonValue active = data.value(QLatin1String("spread_is_active"));
        // When the active flag is missing or null the percentage decides: 0.5 makes the spread
        // active, 0 does not. A flag that is given wins over the number.
        c.spread = TradeSpread{active.isUndefined() || active.isNull() ? *spread != 0 : jsonLenientFlag(active),
                               *spread, jsonLenientFlag(data.value(QLatin1String("use_floor_ceiling")))};
    }
    return c;
}

// The values are passed by position, so their order here must match what MarginSummary expects.
MarginSummary marginSummaryFromJson(const QJsonObject& data) {
    return MarginSummary{lenientRealFromJson(data.value(QLatin1String("available_margin"))),
                         lenientRealFromJson(data.value(QLatin1String("used_margin"))),
                         lenientRealFromJson(data.value(QLatin1String("credit_balance"))),
                         lenientRealFromJson(data.value(QLatin1String("leverage")))};
}

// Also filled by position; a profile id that is missing or unreadable becomes 0.
WalletBalance walletBalanceFromJson(const QJsonObject& data) {
    return WalletBalance{lenientWholeNumberFromJson(data.value(QLatin1String("profile_id"))).value_or(0),
                         lenientRealFromJson(data.value(QLatin1String("equity"))),
                         lenientRealFromJson(data.value(QLatin1String("binary_pnl")))};
}

// Unwraps a wallet reply to its `data` object, with both failure texts supplied by the caller:
// `missingPayload` for a success without an object, `failed` for a refusal that has no message.
Result<QJsonObject> walletEnvelope(int status, const QJsonValue& body, const QString& missingPayload,
                                   const QString& failed) {
    // A body that is no object (a proxy's page of text) fails like a refusal without a message.
    const QJsonObject map = body.toObject();
    if (map.value(QLatin1String("success")) == QJsonValue(true)) {
        const QJsonValue data = map.value(QLatin1String("data"));
        if (!data.isObject())
            return Failure(CacheFailure(missingPayload));
        return data.toObject();
    }
    // With status 0 the body is not searched for a message, so the caller's `failed` text is used.
    const std::optional<QString> message = status == 0 ? std::nullopt : ApiJsonHelpers::apiMessage(map);
    return Failure(CacheFailure(message.value_or(failed)));
}

} // namespace brakenvale
