#pragma once

#include "features/positions/domain/position_live_pnl.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// One row of the symbol-wise position report: the open positions of the session's scope in one
// exchange and symbol, as the server's net summary sums them, with the house's share figures. The
// row is a net position of that summary, so the live price rules read it as it is; its reader
// keeps the report's own keys and defaults.
struct SymbolWisePositionReport : NetPosition {
    double netMs = 0;
    double netLotPct = 0;
    double pnl = 0;
    double wbaPrice = 0; // the server's, else the W.B.A. rule
    double ourPercent = 0;

    // The trimmed title when not empty, else the trimmed symbol.
    QString symbolLabel() const { return displaySymbol(); }
    // With n = |net qty|: the average price when n is not above 0, else the average price plus
    // (long) or minus (short) brokerage / n.
    static double wbaRule(double netQty, double netAvgPrice, double brokerage);

    // The symbol is the title when the server sends none, else "-"; the M2M is the P&L when the
    // server's M2M is 0; our percentage is legsOurPercentage.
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

// What a symbol-wise position report is asked for: ids above 0 narrow the request, names
// (where no id is known) are matched on the rows.
struct SymbolWisePositionQuery {
    QString exchange{};
    std::optional<qint64> exchangeId{};
    QString symbol{};
    std::optional<qint64> symbolId{};
    bool operator==(const SymbolWisePositionQuery&) const = default;
};

} // namespace brakenvale
