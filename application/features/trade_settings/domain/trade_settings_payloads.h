#pragma once

#include "features/trade_settings/domain/trade_setting.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale::trade_settings {

// One bulk change of margins, brokerage, leverage or trade seconds. A screen fills one group:
// the margin group (type, the four margins and, for exchanges, the CF time), the brokerage
// group (type and the two amounts), the leverage alone or the trade seconds alone.
struct TradeSettingsUpdatePayload {
    std::optional<QString> marginType{}; // "PERCENTAGE", "AMOUNT" or "BOTH"
    std::optional<double> marginPct{};
    std::optional<double> marginAmt{};
    std::optional<double> cfMarginPct{};
    std::optional<double> cfMarginAmt{};
    std::optional<QString> cfExecutedAt{};  // UTC "HH:mm:ss"
    std::optional<QString> brokerageType{}; // "LOT", "TURNOVER" or "BOTH"
    std::optional<double> brokerageLot{};
    std::optional<double> brokerageTurnover{};
    std::optional<QString> leverage{}; // "01:10"
    std::optional<int> tradeSeconds{};

    // The fields of the exchange bulk update. A percentage update sends "cf_margin_amt" as an
    // explicit null (and "cf_margin_pct" even when absent), an amount update the reverse: the
    // server clears the other kind's carry-forward value.
    QJsonObject toJson() const;
    // As `toJson`, never with "cf_executed_at" (a symbol has no CF time of its own).
    QJsonObject toSymbolBulkJson() const;

    bool operator==(const TradeSettingsUpdatePayload&) const = default;
};

struct TradeSettingsBulkUpdateResult {
    bool success = false;
    QString message{};
    int updatedCount = 0;
    QStringList updatedExchangeIds{};
    QStringList updatedSymbolIds{};
    // Pressed again after an outcome not known, the requests answered with the server's answer to
    // an earlier press of the same update, given again: every one of them (`byEarlierPress`), or
    // only some: the exchanges' request and the symbols of the chunks so answered.
    bool byEarlierPress = false;
    bool exchangesByEarlierPress = false;
    int symbolsByEarlierPress = 0;
    bool operator==(const TradeSettingsBulkUpdateResult&) const = default;
};

// A save of several rows, one request each: the rows saved, and of those the rows whose answer was
// the server's to an earlier press of the same save, given again.
struct TradeSettingsRowsSaved {
    int saved = 0;
    int savedByEarlierPress = 0;
    bool operator==(const TradeSettingsRowsSaved&) const = default;
};

// The reply of a bulk update: success unless "success" is the boolean false; the count and
// ids from "data" when it is an object.
struct TradeSettingsBulkUpdateResponseModel {
    static TradeSettingsBulkUpdateResult parse(const QJsonValue& body);
};

// What the equity view changes on the chosen exchanges: the two turnover values (brokerage
// tab) or the two interest values (interest tab).
struct EquityExchangeTradeSettingsChanges {
    std::optional<double> intradayTurnover{};
    std::optional<double> cfTurnover{};
    std::optional<double> interestPctPerAnnum{};
    std::optional<int> interestStartDay{};
    bool operator==(const EquityExchangeTradeSettingsChanges&) const = default;
};

// The body of one equity exchange. It restates every equity value the server gave for the
// exchange exactly as it came (a stored 0 stays 0, the margin type stays), and replaces only
// what was entered: a save never rewrites what nobody touched.
struct EquityExchangeTradeSettingsPayload {
    static QJsonObject build(const TradeSetting& setting, const EquityExchangeTradeSettingsChanges& changes);
    // The snake_case keys of the stored equity values, with the reader's other names for each.
    static void keepStoredValues(const QJsonObject& record, TradeSetting& setting);
};

struct SymbolBrokerageOverridePayload {
    std::optional<double> intradayTurnover{};
    std::optional<double> cfTurnover{};
    QJsonObject toJson() const;
    bool operator==(const SymbolBrokerageOverridePayload&) const = default;
};

struct SymbolInterestOverridePayload {
    std::optional<double> interestPctPerAnnum{}; // 0 to 100
    std::optional<int> interestStartDay{};       // 1 or more
    // Empty when neither is given: such an override is not sent.
    QJsonObject toJson() const;
    bool operator==(const SymbolInterestOverridePayload&) const = default;
};

// What the bulk header editor reports when its update is confirmed; trimmed entries.
struct TradeSettingsHeaderUpdateInput {
    int tabIndex = 0; // 0 "Margin", 1 "Brokerage", 2 "Leverage", 3 "Trade Seconds"
    QString leverageText{};
    QString tradeSecondsText{};
    QString marginTypeLabel{};
    QString marginPctText{};
    QString marginAmtText{};
    QString cfMarginPctText{};
    QString cfMarginAmtText{};
    QString cfExecutedAtIstText{};
    QString brokerageTypeLabel{};
    QString turnoverBrokerageText{};
    QString lotBrokerageText{};
    bool operator==(const TradeSettingsHeaderUpdateInput&) const = default;
};

} // namespace brakenvale::trade_settings
