#pragma once

#include "features/pnl_reports/domain/pnl_report_records.h"
#include "features/positions/domain/position_live_pnl.h"

#include <QStringList>

namespace brakenvale {

// A child's figures with its M2M priced live: a row with open positions shows only their live
// sum, one without shows the server's M2M. The house's view: our P&L and the upper level's carry
// the opposite sign of the child's realised P&L plus M2M. Pure; every figure is in whole paise
// (halves away from zero), made of parts rounded so.
struct ProfitAndLossFigures {
    double m2m = 0;
    double gross = 0;    // realised + M2M
    double netPnl = 0;   // gross - brokerage
    double ourPnl = 0;   // -gross x P&L % / 100
    double ourNet = 0;   // our brokerage + our P&L
    double upperPnl = 0; // -gross x upper P&L % / 100
    double upperNet = 0; // upper brokerage + upper P&L
};

struct ProfitAndLossLiveTotals {
    double m2m = 0;
    double netPnl = 0;
    double ourNet = 0;
    double ourPnl = 0;
    double upperNet = 0;
    double upperPnl = 0;
};

class ProfitAndLossLivePnl {
public:
    static double displayM2m(const ProfitAndLossReport& row, const PositionQuoteBook& book, bool spread);
    static ProfitAndLossFigures figures(const ProfitAndLossReport& row, const PositionQuoteBook& book, bool spread);
    // The same figures from a known M2M (one pass prices each row once).
    static ProfitAndLossFigures figuresWithM2m(const ProfitAndLossReport& row, double m2m);
    // One pass over the rows, each row's M2M priced once.
    static ProfitAndLossLiveTotals liveTotals(const QList<ProfitAndLossReport>& rows, const PositionQuoteBook& book,
                                              bool spread);
    // The distinct trimmed symbols of every open position, at their first occurrence.
    static QStringList collectSymbols(const QList<ProfitAndLossReport>& rows);
    static bool hasLivePositions(const ProfitAndLossReport& row) { return !row.openPositions.isEmpty(); }

    // "M" for a role that, trimmed and upper-cased, is "MASTER" or begins with "M"; else "C".
    static QString roleBadgeFromRole(const QString& role);
    // "name (M)"; "(M)" alone for a blank name.
    static QString userNameWithRoleBadge(const QString& name, const QString& badge);
    // The up-level figures: always in a drill-down; otherwise for every role but administrators.
    static bool showUpLevelForSession(const QString& role, bool isDrillDown = false);
};

} // namespace brakenvale
