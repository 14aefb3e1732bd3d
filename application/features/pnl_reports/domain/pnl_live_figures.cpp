#include "features/pnl_reports/domain/pnl_live_figures.h"

#include "core/utils/decimal_amount.h"
#include "core/utils/user_roles.h"
#include "features/pnl_reports/domain/position_summary_reports.h"
#include "features/positions/domain/position_summary_live_pnl.h"

#include <cmath>
#include <optional>

namespace brakenvale {

namespace {

// `pct` per cent of an amount, to the paisa, from their exact decimals as the server shares it:
// 15 % of 84,18,657.70 is 12,62,798.655, a half that the binary product leaves just below.
double shareOf(double amount, double pct) {
    const std::optional<DecimalAmount> exact = DecimalAmount::fromReal(amount);
    const std::optional<DecimalAmount> rate = DecimalAmount::fromReal(pct);
    const std::optional<DecimalAmount> product = exact && rate ? exact->times(*rate) : std::nullopt;
    const std::optional<DecimalAmount> share = product ? product->dividedBy(100) : std::nullopt;
    return share ? share->rounded(2).toDouble() : roundedReal(amount * pct / 100, 2);
}

} // namespace

double ProfitAndLossLivePnl::displayM2m(const ProfitAndLossReport& row, const PositionQuoteBook& book, bool spread) {
    // Each open position priced from its numbers: no position record is written as text only
    // to be read back, on every quote change of every row.
    if (row.openPositions.isEmpty())
        return row.m2m;
    double sum = 0;
    for (const ProfitAndLossOpenPosition& leg : row.openPositions)
        sum += PositionSummaryFigureRules::legM2m(leg, book, spread);
    return sum;
}

ProfitAndLossFigures ProfitAndLossLivePnl::figuresWithM2m(const ProfitAndLossReport& row, double m2m) {
    // Every amount is taken to the paisa first, as the ledger books it, and the figures made of
    // them are sums of those: a row's parts add up to its figures as shown. The sums of amounts
    // with two places are made on whole paise, so they are exact too.
    const auto paise = [](double amount) { return roundedReal(amount, 2); };
    const auto sum = [](double a, double b) { return std::round((a + b) * 100) / 100; };
    ProfitAndLossFigures f;
    f.m2m = paise(m2m);
    f.gross = sum(paise(row.realisedPnl), f.m2m);
    f.netPnl = sum(f.gross, -paise(row.brk));
    f.ourPnl = shareOf(-f.gross, row.pnlSharingPct);
    f.ourNet = sum(paise(row.ourBrk), f.ourPnl);
    f.upperPnl = shareOf(-f.gross, row.upperPnlSharingPct);
    f.upperNet = sum(paise(row.upperBrk), f.upperPnl);
    return f;
}

ProfitAndLossFigures ProfitAndLossLivePnl::figures(const ProfitAndLossReport& row, const PositionQuoteBook& book,
                                                   bool spread) {
    return figuresWithM2m(row, displayM2m(row, book, spread));
}

ProfitAndLossLiveTotals ProfitAndLossLivePnl::liveTotals(const QList<ProfitAndLossReport>& rows,
                                                         const PositionQuoteBook& book, bool spread) {
    PositionAmountSum m2m, net, ourNet, ourPnl, upperNet, upperPnl;
    for (const ProfitAndLossReport& row : rows) {
        const ProfitAndLossFigures f = figures(row, book, spread);
        m2m.add(f.m2m);
        net.add(f.netPnl);
        ourNet.add(f.ourNet);
        ourPnl.add(f.ourPnl);
        upperNet.add(f.upperNet);
        upperPnl.add(f.upperPnl);
    }
    return {m2m.value(), net.value(), ourNet.value(), ourPnl.value(), upperNet.value(), upperPnl.value()};
}

QStringList ProfitAndLossLivePnl::collectSymbols(const QList<ProfitAndLossReport>& rows) {
    QList<QList<ProfitAndLossOpenPosition>> lists;
    lists.reserve(rows.size());
    for (const ProfitAndLossReport& row : rows)
        lists.append(row.openPositions);
    return PositionSummaryLivePnl::collectSymbols(lists);
}

QString ProfitAndLossLivePnl::roleBadgeFromRole(const QString& role) {
    const QString r = role.trimmed().toUpper();
    return r == u"MASTER" || r.startsWith(QLatin1Char('M')) ? QStringLiteral("M") : QStringLiteral("C");
}

QString ProfitAndLossLivePnl::userNameWithRoleBadge(const QString& name, const QString& badge) {
    const QString trimmed = name.trimmed();
    const QString tag = QStringLiteral("(") + badge + QStringLiteral(")");
    return trimmed.isEmpty() ? tag : trimmed + QLatin1Char(' ') + tag;
}

bool ProfitAndLossLivePnl::showUpLevelForSession(const QString& role, bool isDrillDown) {
    return isDrillDown || !UserRoles::isAdminOrSuperAdminSessionRole(role);
}

} // namespace brakenvale
