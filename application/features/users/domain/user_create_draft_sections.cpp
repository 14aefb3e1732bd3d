#include "features/users/domain/user_create_draft_sections.h"

#include "core/utils/checked_number.h"
#include "core/utils/number_readers.h"

#include <QJsonArray>

#include <cmath>

namespace brakenvale {

namespace {

QJsonObject draftSectionBody(QJsonObject payload) {
    return QJsonObject{{"payload", payload}};
}

template <class Item>
QJsonArray draftSectionList(const QList<Item>& items) {
    QJsonArray out;
    for (const Item& item : items)
        out.append(item.toJson());
    return out;
}

void putDraftOptional(QJsonObject& into, const char* key, const std::optional<qint64>& value) {
    if (value)
        into.insert(QLatin1String(key), *value);
}

void putDraftOptional(QJsonObject& into, const char* key, const std::optional<double>& value) {
    if (value)
        into.insert(QLatin1String(key), *value);
}

void putDraftOptionalNumber(QJsonObject& into, const char* key, const std::optional<QString>& text) {
    if (text)
        into.insert(QLatin1String(key), draftNumberValue(*text));
}

bool isDraftNumberText(const QString& text) {
    return realFromText(text).has_value();
}

// "equity_credit" goes only as a number; "equity_leverage" only when above 0.
void putDraftEquity(QJsonObject& into, const std::optional<QString>& credit, const std::optional<QString>& leverage) {
    if (credit && isDraftNumberText(*credit))
        into.insert(QLatin1String("equity_credit"), draftNumberValue(*credit));
    if (leverage) {
        const qint64 value = parseLeverageValue(leverage);
        if (value > 0)
            into.insert(QLatin1String("equity_leverage"), value);
    }
}

QString draftParentRole(const std::optional<QString>& role) {
    if (!role)
        return QStringLiteral("ADMIN");
    const QString trimmed = role->trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("SUPER_ADMIN"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("ADMIN");
    return trimmed;
}

QString brokerageTypeKey(const QString& type) {
    return type.trimmed().toUpper().replace(QLatin1Char(' '), QLatin1Char('_'));
}

// The per-crore and per-lot amounts the brokerage type carries.
void putBrokerageAmounts(QJsonObject& into, const QString& type, const std::optional<qint64>& perCr,
                         const std::optional<qint64>& perLot) {
    const QString key = brokerageTypeKey(type);
    const bool lot = key == u"LOT" || key == u"LOT_WISE";
    const bool both = key == u"BOTH";
    if (!lot || both)
        putDraftOptional(into, "brokerage_per_cr", perCr);
    if (lot || both)
        putDraftOptional(into, "brokerage_per_lot", perLot);
}

// The margins and the interest a symbol row and an exchange row of the trade settings both
// write, each only when given.
template <class Row>
void putTradeSettingsFigures(QJsonObject& out, const Row& row) {
    putDraftOptional(out, "margin_pct", row.marginPct);
    putDraftOptional(out, "margin_amt", row.marginAmt);
    putDraftOptional(out, "cf_margin_pct", row.cfMarginPct);
    putDraftOptional(out, "cf_margin_amt", row.cfMarginAmt);
    putDraftOptional(out, "interest_pct_per_annum", row.interestPctPerAnnum);
    putDraftOptional(out, "interest_start_day", row.interestStartDay);
}

} // namespace

qint64 parseLeverageValue(const std::optional<QString>& label) {
    if (!label)
        return 0;
    QString text = label->trimmed();
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0)
        text = text.mid(colon + 1).trimmed();
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : 0;
}

QJsonValue draftNumberValue(const QString& text) {
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qint64 whole = trimmed.toLongLong(&ok);
    if (ok)
        return whole;
    if (const std::optional<double> value = realFromText(trimmed))
        return *value;
    return qint64(0);
}

std::optional<qint64> draftBrokerageAmount(const QString& text) {
    const std::optional<double> value = realFromText(text);
    if (!value)
        return std::nullopt;
    return checkedRoundedNumber(*value);
}

QJsonValue draftIdValue(const QString& id) {
    bool ok = false;
    const qint64 value = id.trimmed().toLongLong(&ok);
    if (ok)
        return value;
    return id;
}

QJsonObject PersonalDetailsSectionRequest::toJson() const {
    QJsonObject p{{"server_id", serverId},
                  {"parent_user_id", parentUserId},
                  {"parent_role", draftParentRole(parentRole)},
                  {"username", username.trimmed()},
                  {"password", password}};
    if (!investorPassword.trimmed().isEmpty())
        p.insert(QLatin1String("investor_password"), investorPassword.trimmed());
    p.insert(QLatin1String("name"), name.trimmed());
    p.insert(QLatin1String("mobile_no"), mobileNo.trimmed());
    p.insert(QLatin1String("credit"), draftNumberValue(credit));
    p.insert(QLatin1String("leverage"), parseLeverageValue(leverage));
    p.insert(QLatin1String("credit_limit_per_client"), draftNumberValue(creditLimitPerClient));
    putDraftOptionalNumber(p, "equity_credit_limit_per_client", equityCreditLimitPerClient);
    p.insert(QLatin1String("max_login_devices"), maxLoginDevices);
    putDraftOptional(p, "master_quota", masterQuota);
    putDraftOptional(p, "client_quota", clientQuota);
    putDraftEquity(p, equityCredit, equityLeverage);
    if (!remark.trimmed().isEmpty())
        p.insert(QLatin1String("remark"), remark.trimmed());
    return draftSectionBody(p);
}

QJsonObject AdminPersonalDetailsSectionRequest::toJson() const {
    return draftSectionBody(QJsonObject{{"username", username.trimmed()},
                                        {"password", password},
                                        {"name", name.trimmed()},
                                        {"mobile_no", mobileNo.trimmed()},
                                        {"max_login_devices", maxLoginDevices}});
}

QJsonObject ClientPersonalDetailsSectionRequest::toJson() const {
    QJsonObject p{{"server_id", serverId}, {"master_id", masterId}, {"password", password}};
    if (!investorPassword.trimmed().isEmpty())
        p.insert(QLatin1String("investor_password"), investorPassword.trimmed());
    p.insert(QLatin1String("name"), name.trimmed());
    p.insert(QLatin1String("mobile_no"), mobileNo.trimmed());
    p.insert(QLatin1String("credit"), draftNumberValue(credit));
    p.insert(QLatin1String("cutoff_pct"), draftNumberValue(cutoffPct));
    p.insert(QLatin1String("leverage"), parseLeverageValue(leverage));
    p.insert(QLatin1String("allow_device"), allowDevice);
    putDraftEquity(p, equityCredit, equityLeverage);
    if (!remark.trimmed().isEmpty())
        p.insert(QLatin1String("remark"), remark.trimmed());
    if (!username.trimmed().isEmpty())
        p.insert(QLatin1String("username"), username.trimmed());
    return draftSectionBody(p);
}

QJsonObject ProfitLossSharingSectionRequest::toJson() const {
    return draftSectionBody(QJsonObject{{"parent_user_id", parentUserId},
                                        {"pl_share_pct", draftNumberValue(plSharePct)},
                                        {"brokerage_share_pct", draftNumberValue(brokerageSharePct)}});
}

QJsonObject ExchangeAllowGroupPayload::toJson() const {
    return QJsonObject{{"group_id", draftIdValue(groupId)}};
}

QJsonObject ExchangeAllowExchangePayload::toJson() const {
    return QJsonObject{
        {"exchange_id", draftIdValue(exchangeId)}, {"is_allowed", isAllowed}, {"groups", draftSectionList(groups)}};
}

QJsonObject ExchangeAllowSectionRequest::toJson() const {
    return draftSectionBody(QJsonObject{{"exchanges", draftSectionList(exchanges)}});
}

QJsonObject ExchangeSettingsExchangePayload::toJson() const {
    QJsonObject out{{"exchange_id", exchangeId},
                    {"profit_square_off", profitSquareOff},
                    {"sl_limit_time_restriction", slLimitTimeRestriction}};
    if (isAllowed)
        out.insert(QLatin1String("is_allowed"), *isAllowed);
    return out;
}

QJsonObject ExchangeSettingsSectionRequest::toJson() const {
    return draftSectionBody(QJsonObject{{"exchanges", draftSectionList(exchanges)}});
}

QJsonObject HighLowTradeLimitExchangePayload::toJson() const {
    return QJsonObject{{"exchange_id", draftIdValue(exchangeId)}, {"is_enabled", isEnabled}};
}

QJsonObject HighLowTradeLimitSectionRequest::toJson() const {
    return draftSectionBody(QJsonObject{{"exchanges", draftSectionList(exchanges)}});
}

QJsonObject AdminTriggerSettingItem::toJson() const {
    // An undefined value would drop the key; the server is told null instead.
    return QJsonObject{{"definition_id", definitionId},
                       {"key", key},
                       {"value", value.isUndefined() ? QJsonValue(QJsonValue::Null) : value}};
}

QJsonObject AdminTriggerSettingsSectionRequest::toJson() const {
    return draftSectionBody(QJsonObject{{"settings", draftSectionList(settings)}});
}

QJsonObject BrokerageSettingsSymbolPayload::toJson() const {
    QJsonObject out{{"symbol_id", symbolId}};
    putBrokerageAmounts(out, brokerageType, brokeragePerCr, brokeragePerLot);
    putDraftOptional(out, "intraday_per_cr", intradayPerCr);
    putDraftOptional(out, "carry_forward_per_cr", carryForwardPerCr);
    return out;
}

QJsonObject BrokerageSettingsExchangePayload::toJson() const {
    QJsonObject out{{"exchange_id", exchangeId},
                    {"brokerage_type", brokerageType},
                    {"source_brokerage_type",
                     sourceBrokerageType ? QJsonValue(*sourceBrokerageType) : QJsonValue(QJsonValue::Null)}};
    putBrokerageAmounts(out, brokerageType, brokeragePerCr, brokeragePerLot);
    putDraftOptional(out, "intraday_per_cr", intradayPerCr);
    putDraftOptional(out, "carry_forward_per_cr", carryForwardPerCr);
    if (!symbols.isEmpty())
        out.insert(QLatin1String("symbols"), draftSectionList(symbols));
    return out;
}

QJsonObject BrokerageSettingsSectionRequest::toJson() const {
    return draftSectionBody(QJsonObject{{"exchanges", draftSectionList(exchanges)}});
}

QJsonObject UpdateUserTradeSettingsSymbolPayload::toJson() const {
    QJsonObject out{{"symbol_id", symbolId}};
    putTradeSettingsFigures(out, *this);
    return out;
}

QJsonObject UpdateUserTradeSettingsExchangePayload::toJson() const {
    QJsonObject out{{"exchange_id", exchangeId}};
    if (marginType)
        out.insert(QLatin1String("margin_type"), *marginType);
    putTradeSettingsFigures(out, *this);
    if (!symbols.isEmpty())
        out.insert(QLatin1String("symbols"), draftSectionList(symbols));
    return out;
}

QJsonObject UpdateUserTradeSettingsSectionRequest::payload() const {
    return QJsonObject{{"exchanges", draftSectionList(exchanges)}};
}

QJsonObject UpdateUserTradeSettingsSectionRequest::toJson() const {
    return draftSectionBody(payload());
}

void ClientBrokerFeeValuesPayload::writeTo(QJsonObject& into, bool includeTurnoverFields, bool includeLotFields) const {
    if (includeTurnoverFields && brokerPerCr)
        into.insert(QLatin1String("broker_per_cr"), draftNumberValue(*brokerPerCr));
    if (includeLotFields && brokerPerLot)
        into.insert(QLatin1String("broker_per_lot"), draftNumberValue(*brokerPerLot));
}

QJsonObject ClientBrokerFeeValuesPayload::toJson(bool includeTurnoverFields, bool includeLotFields) const {
    QJsonObject out;
    writeTo(out, includeTurnoverFields, includeLotFields);
    return out;
}

QJsonObject ClientBrokerFeesSymbolPayload::toJson() const {
    QJsonObject out{{"symbol_id", symbolId}};
    fees.writeTo(out, includeTurnoverFields, includeLotFields);
    return out;
}

QJsonObject ClientBrokerFeesExchangePayload::toJson() const {
    QJsonObject out{{"exchange_id", exchangeId}};
    if (fees)
        fees->writeTo(out, includeTurnoverFields, includeLotFields);
    if (!symbols.isEmpty())
        out.insert(QLatin1String("symbols"), draftSectionList(symbols));
    return out;
}

QJsonObject ClientBrokerFeesSectionRequest::toJson() const {
    QJsonObject p{{"broker_user_id", brokerUserId}};
    if (!exchanges.isEmpty())
        p.insert(QLatin1String("exchanges"), draftSectionList(exchanges));
    return draftSectionBody(p);
}

QJsonObject SpreadSettingsSymbolPayload::toJson() const {
    return QJsonObject{{"exchange_id", exchangeId}, {"symbol_id", symbolId}, {"spread_pct", spreadPct}};
}

QJsonObject SpreadSettingsSectionRequest::toJson() const {
    return draftSectionBody(QJsonObject{{"symbols", draftSectionList(symbols)}});
}

} // namespace brakenvale
