#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// The bodies of a user's section saves. Each record holds the wizard's values as entered (texts
// where a person typed a number, leverage as its label) and `toJson` gives the object sent:
// {"payload": {...}} with the keys in a fixed order, optional keys left out when absent.
//
// Number texts go out as a JSON integer when whole ("12") and as a decimal otherwise ("12.5");
// a blank or unreadable text goes out as 0 (the wizard's field rules refuse such input first).

// The leverage of a label such as "1:500": the integer after the last ":" (or the whole label
// without one), trimmed; 0 for an absent, blank or unreadable label.
qint64 parseLeverageValue(const std::optional<QString>& label);
// A typed number as its JSON value: an integer when whole, else a decimal, else 0.
QJsonValue draftNumberValue(const QString& text);
// A typed brokerage amount as the nearest integer (halves away from zero); none when blank or
// not a number.
std::optional<qint64> draftBrokerageAmount(const QString& text);
// An id that is sent as an integer when its text is one, else as the text ("NSE").
QJsonValue draftIdValue(const QString& id);

// "personal_details" of a Master.
struct PersonalDetailsSectionRequest {
    qint64 serverId = 0;
    qint64 parentUserId = 0;
    std::optional<QString> parentRole{}; // the parent's API role; SUPER_ADMIN and none go as ADMIN
    QString username{};
    QString password{};
    QString investorPassword{}; // sent trimmed, and only when not blank
    QString name{};
    QString mobileNo{};
    QString credit{};
    std::optional<QString> leverage{};
    QString creditLimitPerClient{};
    std::optional<QString> equityCreditLimitPerClient{}; // only while the equity fields show
    qint64 maxLoginDevices = 0;
    std::optional<qint64> masterQuota{}; // only while the rental quota is attached
    std::optional<qint64> clientQuota{};
    std::optional<QString> equityCredit{};   // sent only when it is a number
    std::optional<QString> equityLeverage{}; // sent only when its value is above 0
    QString remark{};                        // sent trimmed, and only when not blank
    QJsonObject toJson() const;
    bool operator==(const PersonalDetailsSectionRequest&) const = default;
};

// "personal_details" of an Admin.
struct AdminPersonalDetailsSectionRequest {
    QString username{};
    QString password{};
    QString name{};
    QString mobileNo{};
    qint64 maxLoginDevices = 0;
    QJsonObject toJson() const;
    bool operator==(const AdminPersonalDetailsSectionRequest&) const = default;
};

// "personal_details" of a Client (and of a Master's Client).
struct ClientPersonalDetailsSectionRequest {
    qint64 serverId = 0;
    qint64 masterId = 0;
    QString password{};
    QString investorPassword{}; // empty while the investor password is switched off
    QString name{};
    QString mobileNo{};
    QString credit{};
    QString cutoffPct{}; // blank goes as 0
    std::optional<QString> leverage{};
    qint64 allowDevice = 0;
    std::optional<QString> equityCredit{};
    std::optional<QString> equityLeverage{};
    QString remark{};   // sent trimmed, and only when not blank
    QString username{}; // sent trimmed, last, and only when not blank
    QJsonObject toJson() const;
    bool operator==(const ClientPersonalDetailsSectionRequest&) const = default;
};

// "profit_loss_sharing"; a blank share goes as 0.
struct ProfitLossSharingSectionRequest {
    qint64 parentUserId = 0;
    QString plSharePct{};
    QString brokerageSharePct{};
    QJsonObject toJson() const;
    bool operator==(const ProfitLossSharingSectionRequest&) const = default;
};

struct ExchangeAllowGroupPayload {
    QString groupId{};
    QJsonObject toJson() const;
    bool operator==(const ExchangeAllowGroupPayload&) const = default;
};

struct ExchangeAllowExchangePayload {
    QString exchangeId{};
    bool isAllowed = true;
    QList<ExchangeAllowGroupPayload> groups{};
    QJsonObject toJson() const;
    bool operator==(const ExchangeAllowExchangePayload&) const = default;
};

// "exchange_allow".
struct ExchangeAllowSectionRequest {
    QList<ExchangeAllowExchangePayload> exchanges{};
    QJsonObject toJson() const;
    bool operator==(const ExchangeAllowSectionRequest&) const = default;
};

struct ExchangeSettingsExchangePayload {
    qint64 exchangeId = 0;
    qint64 profitSquareOff = 0;        // minutes
    qint64 slLimitTimeRestriction = 0; // minutes
    std::optional<bool> isAllowed{};   // true when creating, none in an edit
    QJsonObject toJson() const;
    bool operator==(const ExchangeSettingsExchangePayload&) const = default;
};

// "exchange_settings".
struct ExchangeSettingsSectionRequest {
    QList<ExchangeSettingsExchangePayload> exchanges{};
    QJsonObject toJson() const;
    bool operator==(const ExchangeSettingsSectionRequest&) const = default;
};

struct HighLowTradeLimitExchangePayload {
    QString exchangeId{};
    bool isEnabled = true;
    QJsonObject toJson() const;
    bool operator==(const HighLowTradeLimitExchangePayload&) const = default;
};

// "high_low_trade_limit".
struct HighLowTradeLimitSectionRequest {
    QList<HighLowTradeLimitExchangePayload> exchanges{};
    QJsonObject toJson() const;
    bool operator==(const HighLowTradeLimitSectionRequest&) const = default;
};

struct AdminTriggerSettingItem {
    qint64 definitionId = 0;
    QString key{};
    QJsonValue value{}; // of the definition's own kind; null goes as null
    QJsonObject toJson() const;
    bool operator==(const AdminTriggerSettingItem&) const = default;
};

// "trigger_settings", for every kind of user.
struct AdminTriggerSettingsSectionRequest {
    QList<AdminTriggerSettingItem> settings{};
    QJsonObject toJson() const;
    bool operator==(const AdminTriggerSettingsSectionRequest&) const = default;
};

// The amounts follow the brokerage type: BOTH writes both, LOT or LOT_WISE only the per-lot
// amount, any other type only the per-crore amount.
struct BrokerageSettingsSymbolPayload {
    qint64 symbolId = 0;
    QString brokerageType{};
    std::optional<qint64> brokeragePerCr{};
    std::optional<qint64> brokeragePerLot{};
    std::optional<qint64> intradayPerCr{};
    std::optional<qint64> carryForwardPerCr{};
    QJsonObject toJson() const;
    bool operator==(const BrokerageSettingsSymbolPayload&) const = default;
};

struct BrokerageSettingsExchangePayload {
    qint64 exchangeId = 0;
    QString brokerageType{};                      // TURNOVER_WISE, LOT_WISE or BOTH
    std::optional<QString> sourceBrokerageType{}; // the parent's or trade setting's; null when none
    std::optional<qint64> brokeragePerCr{};
    std::optional<qint64> brokeragePerLot{};
    std::optional<qint64> intradayPerCr{};
    std::optional<qint64> carryForwardPerCr{};
    QList<BrokerageSettingsSymbolPayload> symbols{};
    QJsonObject toJson() const;
    bool operator==(const BrokerageSettingsExchangePayload&) const = default;
};

// "brokerage_settings".
struct BrokerageSettingsSectionRequest {
    QList<BrokerageSettingsExchangePayload> exchanges{};
    QJsonObject toJson() const;
    bool operator==(const BrokerageSettingsSectionRequest&) const = default;
};

struct UpdateUserTradeSettingsSymbolPayload {
    qint64 symbolId = 0;
    std::optional<double> marginPct{};
    std::optional<double> marginAmt{};
    std::optional<double> cfMarginPct{};
    std::optional<double> cfMarginAmt{};
    std::optional<double> interestPctPerAnnum{};
    std::optional<qint64> interestStartDay{};
    QJsonObject toJson() const;
    bool operator==(const UpdateUserTradeSettingsSymbolPayload&) const = default;
};

struct UpdateUserTradeSettingsExchangePayload {
    qint64 exchangeId = 0;
    std::optional<QString> marginType{}; // PERCENTAGE or AMOUNT
    std::optional<double> marginPct{};
    std::optional<double> marginAmt{};
    std::optional<double> cfMarginPct{};
    std::optional<double> cfMarginAmt{};
    std::optional<double> interestPctPerAnnum{};
    std::optional<qint64> interestStartDay{};
    QList<UpdateUserTradeSettingsSymbolPayload> symbols{};
    QJsonObject toJson() const;
    bool operator==(const UpdateUserTradeSettingsExchangePayload&) const = default;
};

// "trade_settings", of a draft and of an existing user alike.
struct UpdateUserTradeSettingsSectionRequest {
    QList<UpdateUserTradeSettingsExchangePayload> exchanges{};
    // The section's payload ({"exchanges": [...]}), and the body that carries it under "payload".
    QJsonObject payload() const;
    QJsonObject toJson() const;
    bool operator==(const UpdateUserTradeSettingsSectionRequest&) const = default;
};

// A broker fee pair; each fee is written only when present and its kind is included.
struct ClientBrokerFeeValuesPayload {
    std::optional<QString> brokerPerCr{};
    std::optional<QString> brokerPerLot{};
    // The fee keys of this pair, added to `into`.
    void writeTo(QJsonObject& into, bool includeTurnoverFields = true, bool includeLotFields = true) const;
    QJsonObject toJson(bool includeTurnoverFields = true, bool includeLotFields = true) const;
    bool operator==(const ClientBrokerFeeValuesPayload&) const = default;
};

struct ClientBrokerFeesSymbolPayload {
    qint64 symbolId = 0;
    ClientBrokerFeeValuesPayload fees{};
    bool includeTurnoverFields = true;
    bool includeLotFields = true;
    QJsonObject toJson() const;
    bool operator==(const ClientBrokerFeesSymbolPayload&) const = default;
};

struct ClientBrokerFeesExchangePayload {
    qint64 exchangeId = 0;
    std::optional<ClientBrokerFeeValuesPayload> fees{};
    QList<ClientBrokerFeesSymbolPayload> symbols{};
    bool includeTurnoverFields = true;
    bool includeLotFields = true;
    QJsonObject toJson() const;
    bool operator==(const ClientBrokerFeesExchangePayload&) const = default;
};

// "client_broker_fees".
struct ClientBrokerFeesSectionRequest {
    qint64 brokerUserId = 0;
    QList<ClientBrokerFeesExchangePayload> exchanges{};
    QJsonObject toJson() const;
    bool operator==(const ClientBrokerFeesSectionRequest&) const = default;
};

// One symbol's spread, as the spread import gave it or an edit sets it.
struct SpreadSettingsSymbolPayload {
    int exchangeId = 0;
    int symbolId = 0;
    double spreadPct = 0;
    QJsonObject toJson() const;
    bool operator==(const SpreadSettingsSymbolPayload&) const = default;
};

// "spread_settings" of an existing user (a draft's come from a CSV import only).
struct SpreadSettingsSectionRequest {
    QList<SpreadSettingsSymbolPayload> symbols{};
    QJsonObject toJson() const;
    bool operator==(const SpreadSettingsSectionRequest&) const = default;
};

} // namespace brakenvale
