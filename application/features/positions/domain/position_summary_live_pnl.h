#pragma once

#include "features/positions/domain/position_live_pnl.h"

#include <QList>
#include <QStringList>

namespace brakenvale {

// The live figures of report rows that carry open positions (the profit-and-loss, symbol-wise,
// exchange-wise, user-wise and symbol-wise position reports): each row's server figures and its
// open positions priced against the live quotes. Pure and stateless; nothing is rounded.
// "Our" figures are the house's side of a client's result, so they carry the opposite sign.
class PositionSummaryLivePnl {
public:
    // The live M2M of one open position: with the spread flag its own spread
    // (`OpenPositionSpreadPnl::m2m`); otherwise the positions' rule over its usable quote, else
    // its own unrealised P&L.
    static double livePositionM2m(const ProfitAndLossOpenPosition& leg, const PositionQuoteBook& book, bool spread);
    // The sum over the positions (0 for none).
    static double sumLiveM2m(const QList<ProfitAndLossOpenPosition>& legs, const PositionQuoteBook& book, bool spread);
    // Without positions the server's M2M; with positions only their live sum.
    static double displayM2m(const QList<ProfitAndLossOpenPosition>& legs, const PositionQuoteBook& book, bool spread,
                             double apiM2m);
    // Realised P&L + live M2M - |brokerage|.
    static double displayNetPl(const QList<ProfitAndLossOpenPosition>& legs, const PositionQuoteBook& book, bool spread,
                               double apiM2m, double brokerage, double releasePl);
    // `pct` per cent of an amount from their exact decimals (amount x pct / 100 with no binary
    // error, not rounded): 15 % of 84,18,657.70 is 12,62,798.655, which reads 12,62,798.66 as the
    // server's share does, where the binary product falls just below the half.
    static double sharePercentOf(double amount, double pct);
    // The first non-zero position percentage (negative counts), else the row's.
    static double resolvePnlSharingPct(const QList<ProfitAndLossOpenPosition>& legs, double fallback);
    // -realised x p / 100 for a non-zero p; the server's our P&L when p is 0.
    static double displayOurPnl(const QList<ProfitAndLossOpenPosition>& legs, double ourPnl, double recordOurPercent,
                                double releasePl);
    // |brokerage x pct / 100| when both are non-zero, else |our brokerage|.
    static double displayOurBrk(double brkSharingPct, double brokerage, double ourBrk);
    // Without positions -(M2M x row % / 100); with positions -sum(live x q / 100), q the
    // position's percentage when above 0, else the row's.
    static double displayOurM2m(const QList<ProfitAndLossOpenPosition>& legs, const PositionQuoteBook& book,
                                bool spread, double apiM2m, double recordOurPercent);
    static double displayOurShare(const QList<ProfitAndLossOpenPosition>& legs, const PositionQuoteBook& book,
                                  bool spread, double apiM2m, double brokerage, double ourBrk, double ourPnl,
                                  double recordOurPercent, double releasePl, double brkSharingPct = 0);
    // The distinct trimmed symbols of the lists, at their first occurrence (exact comparison).
    static QStringList collectSymbols(const QList<QList<ProfitAndLossOpenPosition>>& lists);
};

} // namespace brakenvale
