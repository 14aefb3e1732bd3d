#include "features/trade_settings/data/trade_setting_model.h"

#include "core/utils/checked_number.h"
#include "core/utils/date_formatter.h"
#include "core/utils/json_readers.h"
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

bool tradeJsonGiven(const QJsonValue& value) {
    return !value.isUndefined() && !value.isNull();
}

QJsonValue tradeFirstGiven(const QJsonObject& json, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QJsonValue value = json.value(QLatin1String(key));
        if (tradeJsonGiven(value))
            return value;
    }
    return QJsonValue(QJsonValue::Undefined);
}

// Any value as text: scalars as jsonScalarText, objects and lists as compact JSON.
QString tradeValueText(const QJsonValue& value) {
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return jsonScalarText(value);
}

std::optional<QString> tradeTrimmedText(const QJsonValue& value) {
    if (!tradeJsonGiven(value))
        return std::nullopt;
    const QString text = tradeValueText(value).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString tradeUserName(const QJsonObject& user) {
    const QJsonValue name = tradeFirstGiven(user, {"username", "user_name", "userName"});
    if (const std::optional<QString> text = tradeTrimmedText(name))
        return *text;
    QStringList parts;
    for (const QJsonValue& part :
         {tradeFirstGiven(user, {"first_name", "firstName"}), tradeFirstGiven(user, {"last_name", "lastName"})})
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
    const std::optional<QString> chosen = symbolRow ? plain : (intraday ? intraday : plain);
    return chosen ? chosen : carryForward;
}

} // namespace

std::optional<QString> TradeSettingModel::numberText(const QJsonValue& value) {
    if (!tradeJsonGiven(value))
        return std::nullopt;
    if (value.isDouble()) {
        const double number = value.toDouble();
        if (number == 0)
            return std::nullopt;
        return jsonScalarText(value);
    }
    const QString text = tradeValueText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok && number == 0)
        return std::nullopt;
    return text;
}

qint64 TradeSettingModel::looseInteger(const QJsonValue& value) {
    if (!tradeJsonGiven(value))
        return 0;
    if (value.isDouble())
        return checkedWholeNumber(value.toDouble()).value_or(0);
    bool ok = false;
    const qint64 parsed = tradeValueText(value).trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

QString TradeSettingModel::updatedOnText(const QJsonValue& value) {
    const QString text = tradeJsonGiven(value) ? tradeValueText(value).trimmed() : QString();
    if (text.isEmpty())
        return QStringLiteral("-");
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid())
        return text;
    return DateFormatter::formatPattern(at.toLocalTime(), u"dd/MM/yy | hh:mm:ss a");
}

QString TradeSettingModel::updatedByText(const QJsonValue& value) {
    if (!tradeJsonGiven(value))
        return QStringLiteral("-");
    if (value.isObject())
        return tradeUserName(value.toObject());
    return tradeTrimmedText(value).value_or(QStringLiteral("-"));
}

TradeSetting TradeSettingModel::fromJson(const QJsonObject& json) {
    TradeSetting out;
    const auto clampedInt = [](qint64 value) {
        return value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min() ? 0 : int(value);
    };
    const qint64 symbolId = looseInteger(tradeFirstGiven(json, {"symbol_id", "symbolId"}));
    if (symbolId != 0 && clampedInt(symbolId) != 0) {
        out.symbolId = int(symbolId);
        out.id = QString::number(symbolId);
    } else {
        out.id = tradeTrimmedText(json.value(QLatin1String("id"))).value_or(QString());
    }
    qint64 exchangeId = looseInteger(tradeFirstGiven(json, {"exchange_id", "exchangeId"}));
    if (exchangeId == 0)
        exchangeId = looseInteger(json.value(QLatin1String("id")));
    out.exchangeId = clampedInt(exchangeId);
    out.exchange = tradeTrimmedText(tradeFirstGiven(json, {"exchange_name", "exchange"})).value_or(QStringLiteral("-"));
    out.symbol = tradeTrimmedText(tradeFirstGiven(json, {"symbol_title", "symbol"}));

    if (const std::optional<QString> type = tradeTrimmedText(tradeFirstGiven(json, {"margin_type", "marginType"})))
        out.marginType = TradeMarginTypeLabels::fromApi(type);
    out.intMarginPercentage =
        numberText(tradeFirstGiven(json, {"margin_pct", "intraday_margin_pct", "intMarginPercentage"}));
    out.intMarginAmt = numberText(
        tradeFirstGiven(json, {"margin_amt", "intraday_margin_amt", "intraday_margin_amount", "intMarginAmt"}));
    out.cfMarginPercentage =
        numberText(tradeFirstGiven(json, {"cf_margin_pct", "cfMarginPercentage", "cf_margin_percentage"}));
    out.cfMarginAmt = numberText(tradeFirstGiven(json, {"cf_margin_amt", "cfMarginAmt", "cf_margin_amount"}));

    out.brokerageType = tradeTrimmedText(tradeFirstGiven(json, {"brokerage_type", "brokerageType"}));
    const std::optional<QString> intradayTurnover =
        numberText(tradeFirstGiven(json, {"intra_day_brokerage_turnover", "intraDayBrokerageTurnover"}));
    const std::optional<QString> cfTurnover =
        numberText(tradeFirstGiven(json, {"cf_brokerage_turnover", "cfBrokerageTurnover"}));
    const std::optional<QString> intradayLot =
        numberText(tradeFirstGiven(json, {"intra_day_brokerage_lot", "intraDayBrokerageLot"}));
    const std::optional<QString> cfLot = numberText(tradeFirstGiven(json, {"cf_brokerage_lot", "cfBrokerageLot"}));
    out.brokerageTurnover =
        numberText(tradeFirstGiven(json, {"brokerage_turnover", "brokerageTurnover", "turnoverWiseBrokerageRs"}));
    out.brokerageLot = numberText(tradeFirstGiven(json, {"brokerage_lot", "brokerageLot", "lotWiseBrokerageAmt"}));
    out.intradayBrokerageTurnover = intradayTurnover;
    out.intradayBrokerageLot = intradayLot;
    out.cfBrokerageTurnover = cfTurnover ? cfTurnover : out.brokerageTurnover;
    out.cfBrokerageLot = cfLot ? cfLot : out.brokerageLot;
    out.turnoverWiseBrokerageRs =
        tradeShownBrokerage(out.isSymbolRow(), out.brokerageTurnover, intradayTurnover, cfTurnover);
    out.lotWiseBrokerageAmt = tradeShownBrokerage(out.isSymbolRow(), out.brokerageLot, intradayLot, cfLot);

    const std::optional<QString> leverage = tradeTrimmedText(tradeFirstGiven(json, {"leverage", "leverageMultiplier"}));
    out.leverageMultiplier = leverage && *leverage != u"0" ? *leverage : QString();
    out.tradeSecondsLimit = numberText(tradeFirstGiven(json, {"trade_seconds", "tradeSecondsLimit"}));
    out.cfExecutedAtUtc = tradeTrimmedText(tradeFirstGiven(json, {"cf_executed_at", "cfExecutedAt"}));
    out.marketKind = readMarketKind(tradeFirstGiven(json, {"market_kind", "marketKind"}));
    out.interestPctPerAnnum =
        tradeTrimmedText(tradeFirstGiven(json, {"interest_pct_per_annum", "interestPctPerAnnum"}));
    out.interestStartDay = tradeTrimmedText(tradeFirstGiven(json, {"interest_start_day", "interestStartDay"}));
    out.updatedOn = updatedOnText(tradeFirstGiven(json, {"updated_at", "updatedOn"}));
    out.updatedBy = updatedByText(tradeFirstGiven(json, {"updated_by", "updatedBy"}));
    if (out.marketKind == u"EQUITY")
        EquityExchangeTradeSettingsPayload::keepStoredValues(json, out);
    return out;
}

} // namespace brakenvale::trade_settings
