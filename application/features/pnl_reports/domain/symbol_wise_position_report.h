#pragma once

#include "features/positions/domain/position_live_pnl.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// One row of the symbol-wise position report: the open positions of the session's scope in one
// exchange and symbol, as the server's net summary sums them, with the house's share figures.
struct SymbolWisePositionReport {
    QString id;
    QString exchange;
    QString symbol; // the title when the server sends none, else "-"
    QString symbolTitle;
    std::optional<qint64> symbolId;
    std::optional<qint64> profileId;
    QString username;
    bool canDrill = false;
    bool hasChildren = false;
    QString nodeType;
    qint64 userCount = 0;
    double netQty = 0;
    double netMs = 0;
    double lots = 0;
    double netLotPct = 0;
    double buyQty = 0;
    double sellQty = 0;
    double netAvgPrice = 0;
    double cmp = 0;
    double pnl = 0;
    double m2mAmount = 0; // the P&L when the server's M2M is 0
    double brokerage = 0;
    double wbaPrice = 0; // the server's, else the W.B.A. rule
    double ourPnl = 0;
    double ourBrk = 0;
    double ourPercent = 0;
    QList<ProfitAndLossOpenPosition> openPositions;

    // The trimmed title when not empty, else the trimmed symbol.
    QString symbolLabel() const;
    // Our P&L + our brokerage + each open position's unrealised P&L x its sharing % / 100 (an
    // amount, despite the name).
    double ourPercentage() const;
    // The row as a net position, for the live price rules.
    NetPosition toNetPosition() const;
    // With n = |net qty|: the average price when n is not above 0, else the average price plus
    // (long) or minus (short) brokerage / n.
    static double wbaRule(double netQty, double netAvgPrice, double brokerage);

    static SymbolWisePositionReport fromNetSummaryJson(const QJsonObject& map);
    bool operator==(const SymbolWisePositionReport&) const = default;
};

// The live columns of one row. Pure; nothing is rounded.
struct SymbolWisePositionFigures {
    double cmp = 0;    // the live mark price, else the row's CMP
    double m2m = 0;    // open positions priced live, else the row as a net position
    double ourM2m = 0; // -(live share of the M2M)
};

class SymbolWisePositionRules {
public:
    static SymbolWisePositionFigures figures(const SymbolWisePositionReport& row, const PositionQuoteBook& book,
                                             bool spread);
    // The open positions' symbols, then each row's symbol and title (trimmed, non-empty, once).
    static QStringList collectSymbols(const QList<SymbolWisePositionReport>& rows);
    // The server rows kept by the local filters: a name is matched (ignoring case) only where
    // no id above 0 narrowed the request, the exchange on `exchange`, the symbol on `symbol` or
    // `symbolTitle`.
    static QList<SymbolWisePositionReport> filtered(QList<SymbolWisePositionReport> rows, const QString& exchange,
                                                    std::optional<qint64> exchangeId, const QString& symbol,
                                                    std::optional<qint64> symbolId);
};

} // namespace brakenvale
