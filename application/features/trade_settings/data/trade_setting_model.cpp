/*
 * Turns one JSON row of an exchange or a symbol into a TradeSetting. Each field is looked up under
 * several key spellings, then passed through a small reader that trims it and settles what counts
 * as absent: numberText drops zeros, tradeTrimmedText keeps them, looseInteger answers 0. fromJson
 * drives these readers, and its order matters, since the ids and the market kind steer later
 * steps. Nothing here reports an error; an odd value ends as a default, a dash or the text as
 * received.
 */
#include "features/trade_settings/data/trade_setting_model.h"

#include "core/utils/checked_number.h"
#include "core/utils/date_formatter.h"
#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/trade_settings/domain/trade_settings_payloads.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <initializer_list>
#include <limits>

namespace brakenvale::trade_settings {

namespace {

// Any value as text: scalars as jsonScalarText, objects and lists as compact JSON.
QString tradeValueText(const QJsonValue& value) {
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return jsonScalarText(value);
}

// A blank text counts as absent, so callers can use value_or for missing and whitespace values
// alike.
std::optional<QString> tradeTrimmedText(const QJsonValue& value) {
    if (!jsonGiven(value))
        return std::nullopt;
    const QString text = tradeValueText(value).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString tradeUserName(const QJsonObject& user) {
    // jsonFirstGiven chooses by null, not by blankness: a blank "username" hides a filled
    // "user_name", and the search goes on with the first and last names.
    const QJsonValue name = jsonFirstGiven(user, {"username", "user_name", "userName"});
    if (const std::optional<QString> text = tradeTrimmedText(name))
        return *text;
    QStringList parts;
    // Either name is enough by itself; as blank parts are not collected, the join leaves no stray
    // space.
    for (const QJsonValue& part :
         {jsonFirstGiven(user, {"first_name", "firstName"}), jsonFirstGiven(user, {"last_name", "lastName"})})
        if (const std::optional<QString> text = tradeTrimmedText(part))
            parts.append(*text);
    if (!parts.isEmpty())
        return parts.join(u' ');
    for (const char* key : {"email", "id"})
        if (const std::optional<QString> text = tradeTrimmedText(user.value(QLatin1String(key))))
            return *text;
    return QStringLiteral("-");
}

// On an exchange row the intraday value leads; on a symbol row the plain one; the carry-forward
// value when the chosen one is absent.
std::optional<QString> tradeShownBrokerage(bool symbolRow, const std::optional<QString>& plain,
                                           const std::optional<QString>& intraday,
                                           const std::optional<QString>& carryForward) {
    // The plain value stands between the other two on an exchange row: no intraday, plain "5" and
    // carry-forward "3" show "5". A symbol row with intraday "7" and no plain value shows "3", as
    // its intraday value is not considered.
    const std::optional<QString> chosen = symbolRow ? plain : (intraday ? intraday : plain);
    return chosen ? chosen : carryForward;
}

} // namespace

std::optional<QString> TradeSettingModel::numberText(const QJsonValue& value) {
    if (!jsonGiven(value))
        return std::nullopt;
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Zero means "not set" here, so a stored 0 and a missing key look the same to the caller.
        if (number == 0)
            return std::nullopt;
        return jsonScalarText(value);
    }
    const QString text = tradeValueText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The text is parsed just for this test: "0.00" gives none, while "12.50" goes back as it was
    // sent, with its last zero.
    if (realFromText(text) == 0.0)
        return std::nullopt;
    return text;
}

qint64 TradeSettingModel::looseInteger(const QJsonValue& value) {
    if (!jsonGiven(value))
        return 0;
    // A number that checkedWholeNumber refuses becomes 0, which the callers in fromJson treat as
    // "no id".
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble()).value_or(0);
    bool ok = false;
    // toLongLong takes no fraction, so the text "15.7" gives 0 although the JSON number 15.7 gives
    // 15.
    const qint64 parsed = tradeValueText(value).trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

QString TradeSettingModel::updatedOnText(const QJsonValue& value) {
    const QString text = jsonGiven(value) ? tradeValueText(value).trimmed() : QString();
    if (text.isEmpty())
        return QStringLiteral("-");
    // Milliseconds are tried first, then the plain ISO form; a text that fits neither is shown
    // unchanged rather than lost.
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid())
        return text;
    // A time with an offset is moved to the machine's zone before it is formatted: 10:15 in UTC
    // shows as 03:45:00 PM where local time is UTC+05:30.
    return DateFormatter::formatPattern(at.toLocalTime(), u"dd/MM/yy | hh:mm:ss a");
}

QString TradeSettingModel::updatedByText(const QJsonValue& value) {
    if (!jsonGiven(value))
        return QStringLiteral("-");
    // An object must be caught before the text reader, which would show it as compact JSON.
    if (value.isObject())
        return tradeUserName(value.toObject());
    return tradeTrimmedText(value).value_or(QStringLiteral("-"));
}

TradeSetting TradeSettingModel::fromJson(const QJsonObject& json) {
    TradeSetting out;
    // Despite its name this does not clamp to the nearest limit: a value outside int becomes 0, so
    // 2147483648 gives 0 and not 2147483647. A cut-off id would point at another record.
    const auto clampedInt = [](qint64 value) {
        return value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min() ? 0 : int(value);
    };
    const qint64 symbolId = looseInteger(jsonFirstGiven(json, {"symbol_id", "symbolId"}));
    // A usable symbol id fills both the number and the text id. Otherwise symbolId keeps its
    // default and the text comes from "id", which may be something other than a number.
    if (symbolId != 0 && clampedInt(symbolId) != 0) {
        out.symbolId = int(symbolId);
        out.id = QString::number(symbolId);
    } else {
        out.id = tradeTrimmedText(json.value(QLatin1String("id"))).value_or(QString());
    }
    // Without a usable exchange id the row's own "id" stands in: {"id": 7} gives the text id "7"
    // and exchangeId 7.
    qint64 exchangeId = looseInteger(jsonFirstGiven(json, {"exchange_id", "exchangeId"}));
    if (exchangeId == 0)
        exchangeId = looseInteger(json.value(QLatin1String("id")));
    out.exchangeId = clampedInt(exchangeId);
    out.exchange = tradeTrimmedText(jsonFirstGiven(json, {"exchange_name", "exchange"})).value_or(QStringLiteral("-"));
    out.symbol = tradeTrimmedText(jsonFirstGiven(json, {"symbol_title", "symbol"}));

    // An absent type leaves the default that TradeSetting starts with.
    if (const std::optional<QString> type = tradeTrimmedText(jsonFirstGiven(json, {"margin_type", "marginType"})))
        out.marginType = TradeMarginTypeLabels::fromApi(type);
    // The first key that is not null decides, even when its value is then dropped: "margin_pct" 0
    // beside "intraday_margin_pct" 5 gives none, not "5".
    out.intMarginPercentage =
        numberText(jsonFirstGiven(json, {"margin_pct", "intraday_margin_pct", "intMarginPercentage"}));
    out.intMarginAmt = numberText(
        jsonFirstGiven(json, {"margin_amt", "intraday_margin_amt", "intraday_margin_amount", "intMarginAmt"}));
    out.cfMarginPercentage =
        numberText(jsonFirstGiven(json, {"cf_margin_pct", "cfMarginPercentage", "cf_margin_percentage"}));
    out.cfMarginAmt = numberText(jsonFirstGiven(json, {"cf_margin_amt", "cfMarginAmt", "cf_margin_amount"}));

    out.brokerageType = tradeTrimmedText(jsonFirstGiven(json, {"brokerage_type", "brokerageType"}));
    const std::optional<QString> intradayTurnover =
        numberText(jsonFirstGiven(json, {"intra_day_brokerage_turnover", "intraDayBrokerageTurnover"}));
    const std::optional<QString> cfTurnover =
        numberText(jsonFirstGiven(json, {"cf_brokerage_turnover", "cfBrokerageTurnover"}));
    const std::optional<QString> intradayLot =
        numberText(jsonFirstGiven(json, {"intra_day_brokerage_lot", "intraDayBrokerageLot"}));
    const std::optional<QString> cfLot = numberText(jsonFirstGiven(json, {"cf_brokerage_lot", "cfBrokerageLot"}));
    out.brokerageTurnover =
        numberText(jsonFirstGiven(json, {"brokerage_turnover", "brokerageTurnover", "turnoverWiseBrokerageRs"}));
    out.brokerageLot = numberText(jsonFirstGiven(json, {"brokerage_lot", "brokerageLot", "lotWiseBrokerageAmt"}));
    out.intradayBrokerageTurnover = intradayTurnover;
    out.intradayBrokerageLot = intradayLot;
    // Carry-forward fields borrow the plain value when they have none of their own, so a reader of
    // the record cannot tell a borrowed value from a sent one. The intraday fields above do not
    // borrow.
    out.cfBrokerageTurnover = cfTurnover ? cfTurnover : out.brokerageTurnover;
    out.cfBrokerageLot = cfLot ? cfLot : out.brokerageLot;
    // isSymbolRow is asked of the half-filled record, so whatever fields it rests on must be set
    // before this line.
    out.turnoverWiseBrokerageRs =
        tradeShownBrokerage(out.isSymbolRow(), out.brokerageTurnover, intradayTurnover, cfTurnover);
    out.lotWiseBrokerageAmt = tradeShownBrokerage(out.isSymbolRow(), out.brokerageLot, intradayLot, cfLot);

    const std::optional<QString> leverage = tradeTrimmedText(jsonFirstGiven(json, {"leverage", "leverageMultiplier"}));
    // The text "0" becomes empty just as a missing leverage does; "0.0" does not match and stays.
    out.leverageMultiplier = leverage && *leverage != u"0" ? *leverage : QString();
    out.tradeSecondsLimit = numberText(jsonFirstGiven(json, {"trade_seconds", "tradeSecondsLimit"}));
    out.cfExecutedAtUtc = tradeTrimmedText(jsonFirstGiven(json, {"cf_executed_at", "cfExecutedAt"}));
    out.marketKind = readMarketKind(jsonFirstGiven(json, {"market_kind", "marketKind"}));
    // The interest fields go through tradeTrimmedText, so a 0 stays "0", whereas a "trade_seconds"
    // of 0 above becomes none.
    out.interestPctPerAnnum = tradeTrimmedText(jsonFirstGiven(json, {"interest_pct_per_annum", "interestPctPerAnnum"}));
    out.interestStartDay = tradeTrimmedText(jsonFirstGiven(json, {"interest_start_day", "interestStartDay"}));
    out.updatedOn = updatedOnText(jsonFirstGiven(json, {"updated_at", "updatedOn"}));
    out.updatedBy = updatedByText(jsonFirstGiven(json, {"updated_by", "updatedBy"}));
    // This step runs last because it needs marketKind and is handed a record whose other fields
    // are already read.
    if (out.marketKind == u"EQUITY")
        EquityExchangeTradeSettingsPayload::keepStoredValues(json, out);
    return out;
}

} // namespace brakenvale::trade_settings
