/*
 * Builds the JSON bodies for saving trade settings and reads the reply to a bulk update. Bulk
 * bodies for exchanges and symbols share one builder and differ in whether the CF time may be
 * written. The equity body works in two steps: keepStoredValues copies the server's values into
 * the setting when a record is read, and build later lays the user's changes over that copy.
 * Across these bodies an absent optional usually means the key is left out, while an explicit null
 * is written for the carry-forward margins where the margin type calls for it.
 */
#include "features/trade_settings/domain/trade_settings_payloads.h"
#include "core/utils/json_readers.h"

#include <QJsonArray>

#include <cmath>
#include <initializer_list>

namespace brakenvale::trade_settings {

namespace {

// Leaving the key untouched when the value is absent matters in the equity body, where the stored
// value under that key must survive.
void payloadPut(QJsonObject& body, const char* key, const std::optional<double>& value) {
    if (value)
        body.insert(QLatin1String(key), *value);
}

// Written even when absent, as an explicit null.
void payloadPutOrNull(QJsonObject& body, const char* key, const std::optional<double>& value) {
    body.insert(QLatin1String(key), value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
}

// Absent and blank texts both become empty, which the callers take as "group not filled".
QString payloadUpper(const std::optional<QString>& text) {
    return text.value_or(QString()).trimmed().toUpper();
}

QJsonObject payloadFields(const TradeSettingsUpdatePayload& p, bool withCfTime) {
    QJsonObject body;
    const QString marginType = payloadUpper(p.marginType);
    if (!marginType.isEmpty()) {
        body.insert(QStringLiteral("margin_type"), marginType);
        // An unknown type is still sent in upper case, but without margin values or a CF time.
        const bool known = marginType == u"PERCENTAGE" || marginType == u"AMOUNT" || marginType == u"BOTH";
        if (marginType == u"PERCENTAGE") {
            payloadPut(body, "margin_pct", p.marginPct);
            // The intraday value is left out when absent, while its carry-forward partner is
            // written as null, so the two helpers are not interchangeable here.
            payloadPutOrNull(body, "cf_margin_pct", p.cfMarginPct);
            body.insert(QStringLiteral("cf_margin_amt"), QJsonValue::Null);
        } else if (marginType == u"AMOUNT") {
            payloadPut(body, "margin_amt", p.marginAmt);
            body.insert(QStringLiteral("cf_margin_pct"), QJsonValue::Null);
            payloadPutOrNull(body, "cf_margin_amt", p.cfMarginAmt);
        } else if (marginType == u"BOTH") {
            payloadPut(body, "margin_pct", p.marginPct);
            payloadPut(body, "margin_amt", p.marginAmt);
            // With "BOTH" neither kind replaces the other, so an absent carry-forward value is
            // left out and no null is written.
            payloadPut(body, "cf_margin_pct", p.cfMarginPct);
            payloadPut(body, "cf_margin_amt", p.cfMarginAmt);
        }
        const QString cfTime = p.cfExecutedAt.value_or(QString()).trimmed();
        // The time travels with a known margin type; a payload holding a CF time alone produces no
        // "cf_executed_at".
        if (known && withCfTime && !cfTime.isEmpty())
            body.insert(QStringLiteral("cf_executed_at"), cfTime);
    }
    const QString brokerageType = payloadUpper(p.brokerageType);
    if (!brokerageType.isEmpty()) {
        body.insert(QStringLiteral("brokerage_type"), brokerageType);
        // "BOTH" passes this test and the next one, so both amounts can be written.
        if (brokerageType == u"LOT" || brokerageType == u"BOTH")
            payloadPut(body, "brokerage_lot", p.brokerageLot);
        if (brokerageType == u"TURNOVER" || brokerageType == u"BOTH")
            payloadPut(body, "brokerage_turnover", p.brokerageTurnover);
    }
    const QString leverage = p.leverage.value_or(QString()).trimmed();
    if (!leverage.isEmpty())
        body.insert(QStringLiteral("leverage"), leverage);
    // Tests presence, not value, so a limit of 0 seconds is sent.
    if (p.tradeSeconds)
        body.insert(QStringLiteral("trade_seconds"), *p.tradeSeconds);
    return body;
}

// Reads a count sent as a number or as text: 3.9 gives 3, " 12 " gives 12, and text such as "3.5"
// gives 0.
int bulkWholeNumber(const QJsonValue& value) {
    if (value.isDouble()) {
        const double number = std::trunc(value.toDouble());
        // The bound keeps the cast inside the range of a 32-bit int, since converting a double
        // beyond it is undefined behaviour.
        return std::isfinite(number) && std::fabs(number) < 2e9 ? int(number) : 0;
    }
    bool ok = false;
    const int parsed = value.toVariant().toString().trimmed().toInt(&ok);
    return ok ? parsed : 0;
}

QStringList bulkIds(const QJsonObject& data, const char* snake, const char* camel) {
    QJsonValue value = data.value(QLatin1String(snake));
    // The camelCase name is tried when the first is missing or null. An empty snake_case array
    // counts as present and gives an empty list.
    if (value.isUndefined() || value.isNull())
        value = data.value(QLatin1String(camel));
    QStringList out;
    if (!value.isArray())
        return out;
    for (const QJsonValue& element : value.toArray()) {
        const QString text = jsonScalarText(element).trimmed();
        if (!text.isEmpty())
            out.append(text);
    }
    return out;
}

// An initializer_list does not own its names. Those in the table below last because the table
// lives at namespace scope; an entry built in a function and returned would be left dangling.
struct EquityStoredKey {
    const char* key;
    std::initializer_list<const char*> names;
};

// The body's keys and the reader's names for each, the snake_case name first.
const EquityStoredKey kEquityStoredKeys[] = {
    {"margin_type", {"margin_type", "marginType"}},
    {"margin_pct", {"margin_pct", "intraday_margin_pct", "intMarginPercentage"}},
    {"margin_amt", {"margin_amt", "intraday_margin_amt", "intraday_margin_amount", "intMarginAmt"}},
    {"brokerage_type", {"brokerage_type", "brokerageType"}},
    {"brokerage_turnover", {"brokerage_turnover", "brokerageTurnover", "turnoverWiseBrokerageRs"}},
    {"intra_day_brokerage_turnover", {"intra_day_brokerage_turnover", "intraDayBrokerageTurnover"}},
    {"cf_brokerage_turnover", {"cf_brokerage_turnover", "cfBrokerageTurnover"}},
    {"brokerage_lot", {"brokerage_lot", "brokerageLot", "lotWiseBrokerageAmt"}},
    {"trade_seconds", {"trade_seconds", "tradeSecondsLimit"}},
    {"interest_pct_per_annum", {"interest_pct_per_annum", "interestPctPerAnnum"}},
    {"interest_start_day", {"interest_start_day", "interestStartDay"}},
    {"leverage", {"leverage", "leverageMultiplier"}},
};

} // namespace

QJsonObject TradeSettingsUpdatePayload::toJson() const {
    return payloadFields(*this, true);
}

QJsonObject TradeSettingsUpdatePayload::toSymbolBulkJson() const {
    return payloadFields(*this, false);
}

TradeSettingsBulkUpdateResult TradeSettingsBulkUpdateResponseModel::parse(const QJsonValue& body) {
    TradeSettingsBulkUpdateResult out;
    if (body.isUndefined() || body.isNull()) {
        out.message = QStringLiteral("Empty response from server.");
        return out;
    }
    if (!body.isObject()) {
        // The result keeps success false for a reply that is not an object. A bare text or number
        // becomes the message, while an array gives an empty one.
        out.message = body.isArray() ? QString() : body.toVariant().toString();
        return out;
    }
    const QJsonObject map = body.toObject();
    // Compares with the boolean itself, so a missing key, a null or the text "false" still counts
    // as success.
    out.success = map.value(QLatin1String("success")) != QJsonValue(false);
    const QJsonValue message = map.value(QLatin1String("message"));
    out.message = message.isUndefined() || message.isNull() ? QString() : message.toVariant().toString().trimmed();
    const QJsonValue data = map.value(QLatin1String("data"));
    // Without a data object the success flag and message stand, with a count of 0 and no ids.
    if (!data.isObject())
        return out;
    const QJsonObject dataMap = data.toObject();
    out.updatedCount = bulkWholeNumber(dataMap.value(QLatin1String("updated_count")));
    out.updatedExchangeIds = bulkIds(dataMap, "updated_exchange_ids", "updatedExchangeIds");
    out.updatedSymbolIds = bulkIds(dataMap, "updated_symbol_ids", "updatedSymbolIds");
    return out;
}

void EquityExchangeTradeSettingsPayload::keepStoredValues(const QJsonObject& record, TradeSetting& setting) {
    QJsonObject stored;
    for (const EquityStoredKey& entry : kEquityStoredKeys)
        for (const char* name : entry.names) {
            const QJsonValue value = record.value(QLatin1String(name));
            // The first name holding a value wins and the break goes on to the next key, so the
            // order of names in the table sets their priority. Zeros and empty texts count as
            // values; only missing and null are skipped.
            if (!value.isUndefined() && !value.isNull()) {
                stored.insert(QLatin1String(entry.key), value);
                break;
            }
        }
    // Replaces the whole object, so values kept from an earlier record do not linger.
    setting.storedEquityValues = stored;
}

QJsonObject EquityExchangeTradeSettingsPayload::build(const TradeSetting& setting,
                                                      const EquityExchangeTradeSettingsChanges& changes) {
    // The body starts as a copy of the stored values, and the later inserts overwrite single keys.
    // Starting from the changes instead would let old values replace new ones.
    QJsonObject body = setting.storedEquityValues;
    body.insert(QStringLiteral("market_kind"), QStringLiteral("EQUITY"));
    // A save of interest values alone does not touch the stored brokerage type.
    if (changes.intradayTurnover || changes.cfTurnover)
        body.insert(QStringLiteral("brokerage_type"), QStringLiteral("TURNOVER"));
    payloadPut(body, "brokerage_turnover", changes.intradayTurnover);
    // The intraday value goes under two keys. With a stored turnover of 100 and an entry of 120,
    // both keys carry 120, while "cf_brokerage_turnover" keeps its stored value unless one was
    // entered.
    payloadPut(body, "intra_day_brokerage_turnover", changes.intradayTurnover);
    payloadPut(body, "cf_brokerage_turnover", changes.cfTurnover);
    payloadPut(body, "interest_pct_per_annum", changes.interestPctPerAnnum);
    if (changes.interestStartDay)
        body.insert(QStringLiteral("interest_start_day"), *changes.interestStartDay);
    return body;
}

QJsonObject SymbolBrokerageOverridePayload::toJson() const {
    // The type is written even when both turnovers are absent, so unlike the interest override
    // this body is not empty then.
    QJsonObject body{{QStringLiteral("brokerage_type"), QStringLiteral("TURNOVER")}};
    payloadPut(body, "brokerage_turnover", intradayTurnover);
    payloadPut(body, "intra_day_brokerage_turnover", intradayTurnover);
    payloadPut(body, "cf_brokerage_turnover", cfTurnover);
    return body;
}

QJsonObject SymbolInterestOverridePayload::toJson() const {
    QJsonObject body;
    payloadPut(body, "interest_pct_per_annum", interestPctPerAnnum);
    // Tested by presence, so the body leaves out a day that was not given instead of sending 0.
    if (interestStartDay)
        body.insert(QStringLiteral("interest_start_day"), *interestStartDay);
    return body;
}

} // namespace brakenvale::trade_settings
