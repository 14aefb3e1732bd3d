#pragma once

#include "features/positions/domain/position_live_pnl.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

namespace brakenvale {

// The our-share fields of a report row, from the several keys and places the server sends
// them under (the first non-null value wins; the nested "our" map only where named).
class ReportOurFieldsParser {
public:
    static double ourPnl(const QJsonObject& row);
    static double ourBrk(const QJsonObject& row);
    static double pnlSharingPct(const QJsonObject& row);
    static double brkSharingPct(const QJsonObject& row); // top level only
};

// One row of the position summary reports: a symbol of an exchange (symbol-wise) or a whole
// exchange (exchange-wise, symbol fields empty). The server's figures, the signed-in user's
// sharing percentages and the open positions its M2M is priced live from.
struct PositionSummaryPLRow {
    QString id{}; // the row key
    QString exchange{};
    qint64 exchangeId = 0;
    QString symbol{};
    qint64 symbolId = 0;
    QString symbolTitle{};
    double releasePl = 0;
    double m2m = 0;
    double brokerage = 0;
    double netPl = 0;
    double netQty = 0;
    double netQtyPercent = 0;
    double avgPrice = 0;
    double wbaPrice = 0;
    double cmp = 0;
    double pnlSharingPct = 0;
    double ourPnl = 0;
    double ourBrk = 0;
    double brkSharingPct = 0;
    QList<ProfitAndLossOpenPosition> openPositions{};

    // The title when not blank, else the symbol.
    QString displaySymbol() const;
    // The symbol the row's dialogs are opened with: the symbol, its display symbol when empty.
    QString dialogSymbol() const { return symbol.isEmpty() ? displaySymbol() : symbol; }

    static PositionSummaryPLRow symbolWiseFromApi(const QJsonObject& map);
    static PositionSummaryPLRow exchangeWiseFromApi(const QJsonObject& map);
    bool operator==(const PositionSummaryPLRow&) const = default;
};

// The report's totals as the server computed them (all zeros without a "summary" object).
struct SymbolWisePLSummary {
    double m2m = 0;
    double releasePl = 0;
    double brokerage = 0;
    double netPl = 0;
    qint64 recordCount = 0;
    static SymbolWisePLSummary fromApi(const QJsonValue& value);
    bool operator==(const SymbolWisePLSummary&) const = default;
};

struct PositionSummaryPLResult {
    QList<PositionSummaryPLRow> rows{};
    SymbolWisePLSummary summary{};
    bool operator==(const PositionSummaryPLResult&) const = default;
};

enum class PositionSummaryGroup { symbol, exchange };

// One row's live figures: M2M from its open positions (the server's without any), the net and
// the house's shares. Each open position is priced once. Pure; nothing is rounded.
struct PositionSummaryFigures {
    double m2m = 0;
    double netPl = 0;
    double ourPnl = 0;
    double ourM2m = 0;
    double ourBrk = 0;
    double ourShare = 0;  // ourPnl + ourM2m + ourBrk (an amount, not a percent)
    double brokerage = 0; // |brokerage|
};

class PositionSummaryFigureRules {
public:
    // The live M2M of one open position from its numbers (no text round trip): with the spread
    // flag, or when the record names its user's spread, its own spread; otherwise the usable
    // quote of its symbol, else its stored current price, else its own unrealised P&L. A side
    // other than "SELL" (trimmed, any case) is a buy.
    static double legM2m(const ProfitAndLossOpenPosition& leg, const PositionQuoteBook& book, bool spread);
    static PositionSummaryFigures figures(const PositionSummaryPLRow& row, const PositionQuoteBook& book, bool spread);
    // The live sums over every row (exact decimals).
    static PositionSummaryFigures totals(const QList<PositionSummaryPLRow>& rows, const PositionQuoteBook& book,
                                         bool spread);
    static QStringList collectSymbols(const QList<PositionSummaryPLRow>& rows);
};

// What a symbol-wise report is asked for: an exchange (by name; "All" or empty for every
// exchange) and a symbol (empty for every symbol).
struct SymbolWisePLQuery {
    QString exchange{};
    QString symbol{};
    bool operator==(const SymbolWisePLQuery&) const = default;
};

} // namespace brakenvale
