#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brakenvale::trade_settings {

// The administrator's trade settings of one exchange (no symbol) or of one symbol of an exchange,
// as display texts: the reader turns numbers into text once and screens show them as they are.
// A symbol row has `symbolId` and `symbol`; its `id` is the symbol id in decimal.
struct TradeSetting {
    QString id{};
    int exchangeId = 0;
    std::optional<int> symbolId{};
    QString exchange{};
    std::optional<QString> symbol{};
    QString marketKind{};                       // "EQUITY" or "FUTURES"
    std::optional<QString> brokerageType{};     // as the server sent it: "TURNOVER", "LOT", "BOTH", "..._WISE"
    std::optional<QString> brokerageTurnover{}; // per crore of turnover, as sent
    std::optional<QString> brokerageLot{};      // per lot, as sent
    QString leverageMultiplier{};               // a ratio text such as "01:10"; empty when none
    QString marginType{}; // a label of TradeMarginTypeLabels, or the server's text; empty when none
    std::optional<QString> intMarginPercentage{};
    std::optional<QString> cfMarginPercentage{};
    std::optional<QString> intMarginAmt{};
    std::optional<QString> cfMarginAmt{};
    std::optional<QString> intradayBrokerageTurnover{};
    std::optional<QString> cfBrokerageTurnover{};
    std::optional<QString> intradayBrokerageLot{};
    std::optional<QString> cfBrokerageLot{};
    std::optional<QString> turnoverWiseBrokerageRs{}; // the turnover brokerage to show and edit
    std::optional<QString> lotWiseBrokerageAmt{};     // the lot brokerage to show and edit
    std::optional<QString> tradeSecondsLimit{};
    std::optional<QString> cfExecutedAtUtc{}; // "HH:mm:ss" in UTC
    std::optional<QString> interestPctPerAnnum{};
    std::optional<QString> interestStartDay{};
    QString updatedOn = QStringLiteral("-");
    QString updatedBy = QStringLiteral("-");
    // The equity values exactly as the server sent them (zeros and all, keyed by the body's
    // snake_case names), so a save restates what nobody edited unchanged. Empty on a record
    // built by hand.
    QJsonObject storedEquityValues{};

    bool isSymbolRow() const { return symbolId.has_value(); }

    // "-" where the margin type does not use the value ("Amount Wise" hides the percentages,
    // "Percentage Wise" the amounts; "Both" or no type shows all), or where it is absent.
    QString displayIntMarginPercentage() const;
    QString displayCfMarginPercentage() const;
    QString displayIntMarginAmt() const;
    QString displayCfMarginAmt() const;
    // The stored UTC time in India time "HH:mm:ss"; "-" when none.
    QString displayCfExecutedAtIst() const;

    bool operator==(const TradeSetting&) const = default;
};

// The margin-type labels and the server's values: "Percentage Wise" / "PERCENTAGE",
// "Amount Wise" / "AMOUNT", "Both" / "BOTH".
struct TradeMarginTypeLabels {
    static QString percentageWise() { return QStringLiteral("Percentage Wise"); }
    static QString amountWise() { return QStringLiteral("Amount Wise"); }
    static QString both() { return QStringLiteral("Both"); }

    // The label of a server value, compared trimmed and upper-cased ("PERCENTAGE WISE" and
    // "FIXED AMOUNT" too); blank gives "Percentage Wise"; any other text comes back trimmed.
    static QString fromApi(const std::optional<QString>& value);
    // The server value of a label, compared trimmed and exactly; none for any other text.
    static std::optional<QString> toApi(const QString& label);
    static bool usesPercentage(const QString& label);
    static bool usesAmount(const QString& label);
};

// The carry-forward execution time: typed and shown in India time (UTC + 5 h 30 min, whatever
// the machine's zone), stored by the server as a UTC "HH:mm:ss" clock.
struct CfExecutedAtUtil {
    // An entry "HH:mm" (four digits, hour 00-23, minute 00-59) as UTC "HH:mm:ss", wrapping
    // across midnight (00:10 gives 18:40:00); none for a blank or invalid entry.
    static std::optional<QString> istToUtcHms(const QString& text);
    // A stored UTC time as India "HH:mm:ss"; "-" when absent, blank or unreadable.
    static QString utcToIstDisplay(const std::optional<QString>& text);
};

} // namespace brakenvale::trade_settings
