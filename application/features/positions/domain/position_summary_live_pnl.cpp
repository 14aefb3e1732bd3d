/*
 * Turns a report row's server figures and its open positions into the live figures shown. A
 * position is priced in `livePositionM2m`, the sums build on that, and `displayNetPl` and
 * `displayOurShare` combine the sums with realised P&L and brokerage. The class keeps no state, so
 * the same legs, quote book and server figures must be passed to each call if a row's figures are
 * to agree.
 */
#include "features/positions/domain/position_summary_live_pnl.h"

#include "core/utils/decimal_amount.h"

#include <QLocale>
#include <QSet>

#include <cmath>
#include <optional>

namespace brakenvale {

namespace {

// Shortest text that parses back to the same double: 0.1 becomes "0.1", with no trailing binary
// digits.
QString summaryDecimalText(double v) {
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// The open position as the generic position rule reads it.
PositionRecord summaryLegRecord(const ProfitAndLossOpenPosition& leg) {
    PositionRecord r;
    r.id = leg.positionId;
    r.symbol = leg.symbol;
    r.side = leg.side;
    // The size goes in without its sign, so a quantity of -5 reads "5" and the direction is
    // carried by `side` alone.
    r.quantity = summaryDecimalText(std::fabs(leg.quantity));
    r.entryPrice = summaryDecimalText(leg.entryPrice);
    // A price of zero or below becomes a null string, so the rule sees a missing price and not a
    // real price of 0.
    r.currentPrice = leg.currentPrice > 0 ? summaryDecimalText(leg.currentPrice) : QString();
    r.unrealizedPnl = summaryDecimalText(leg.unrealizedPnl);
    return r;
}

} // namespace

double PositionSummaryLivePnl::livePositionM2m(const ProfitAndLossOpenPosition& leg, const PositionQuoteBook& book,
                                               bool spread) {
    if (spread)
        return OpenPositionSpreadPnl::m2m(leg, book);
    std::optional<PositionQuote> quote = book.quoteForSymbol(leg.symbol);
    // Dropping an unusable quote makes it look the same to the rule as a symbol with no quote.
    if (quote && !quote->isUsable())
        quote.reset();
    return PositionLivePnl::liveUnrealizedPnl(summaryLegRecord(leg), quote, book).value_or(leg.unrealizedPnl);
}

double PositionSummaryLivePnl::sumLiveM2m(const QList<ProfitAndLossOpenPosition>& legs, const PositionQuoteBook& book,
                                          bool spread) {
    double sum = 0;
    for (const ProfitAndLossOpenPosition& leg : legs)
        sum += livePositionM2m(leg, book, spread);
    return sum;
}

double PositionSummaryLivePnl::displayM2m(const QList<ProfitAndLossOpenPosition>& legs, const PositionQuoteBook& book,
                                          bool spread, double apiM2m) {
    return legs.isEmpty() ? apiM2m : sumLiveM2m(legs, book, spread);
}

double PositionSummaryLivePnl::displayNetPl(const QList<ProfitAndLossOpenPosition>& legs, const PositionQuoteBook& book,
                                            bool spread, double apiM2m, double brokerage, double releasePl) {
    // The absolute value makes brokerage a deduction whichever sign it arrives with: realised 500,
    // M2M 200 and brokerage 30 or -30 both give 670.
    return releasePl + displayM2m(legs, book, spread, apiM2m) - std::fabs(brokerage);
}

double PositionSummaryLivePnl::sharePercentOf(double amount, double pct) {
    const std::optional<DecimalAmount> exact = DecimalAmount::fromReal(amount);
    const std::optional<DecimalAmount> rate = DecimalAmount::fromReal(pct);
    // An empty value from any decimal step passes down the chain, and the last line then falls
    // back to plain double arithmetic.
    const std::optional<DecimalAmount> product = exact && rate ? exact->times(*rate) : std::nullopt;
    const std::optional<DecimalAmount> share = product ? product->dividedBy(100) : std::nullopt;
    return share ? share->toDouble() : amount * pct / 100;
}

// Leg order matters, as one leg decides for the whole row: percentages 0, -5, 20 give -5.
double PositionSummaryLivePnl::resolvePnlSharingPct(const QList<ProfitAndLossOpenPosition>& legs, double fallback) {
    for (const ProfitAndLossOpenPosition& leg : legs)
        if (leg.pnlSharingPct != 0)
            return leg.pnlSharingPct;
    return fallback;
}

double PositionSummaryLivePnl::displayOurPnl(const QList<ProfitAndLossOpenPosition>& legs, double ourPnl,
                                             double recordOurPercent, double releasePl) {
    const double p = resolvePnlSharingPct(legs, recordOurPercent);
    return p != 0 ? sharePercentOf(-releasePl, p) : ourPnl;
}

double PositionSummaryLivePnl::displayOurBrk(double brkSharingPct, double brokerage, double ourBrk) {
    if (brkSharingPct != 0 && brokerage != 0)
        return std::fabs(sharePercentOf(brokerage, brkSharingPct));
    return std::fabs(ourBrk);
}

double PositionSummaryLivePnl::displayOurM2m(const QList<ProfitAndLossOpenPosition>& legs,
                                             const PositionQuoteBook& book, bool spread, double apiM2m,
                                             double recordOurPercent) {
    if (legs.isEmpty())
        return -sharePercentOf(apiM2m, recordOurPercent);
    double sum = 0;
    for (const ProfitAndLossOpenPosition& leg : legs) {
        // A leg at zero or below takes the row's percentage. With a row at 20, live 300 at 10 adds
        // 30 and live -100 at 0 adds -20, so the method returns -10.
        const double q = leg.pnlSharingPct > 0 ? leg.pnlSharingPct : recordOurPercent;
        sum += livePositionM2m(leg, book, spread) * q / 100;
    }
    return -sum;
}

double PositionSummaryLivePnl::displayOurShare(const QList<ProfitAndLossOpenPosition>& legs,
                                               const PositionQuoteBook& book, bool spread, double apiM2m,
                                               double brokerage, double ourBrk, double ourPnl, double recordOurPercent,
                                               double releasePl, double brkSharingPct) {
    // The first two terms carry the opposite sign to the client's result, while the brokerage term
    // is never negative: -150, -10 and 10 add up to -150.
    return displayOurPnl(legs, ourPnl, recordOurPercent, releasePl) +
           displayOurM2m(legs, book, spread, apiM2m, recordOurPercent) +
           displayOurBrk(brkSharingPct, brokerage, ourBrk);
}

QStringList PositionSummaryLivePnl::collectSymbols(const QList<QList<ProfitAndLossOpenPosition>>& lists) {
    QStringList out;
    QSet<QString> seen;
    for (const QList<ProfitAndLossOpenPosition>& legs : lists)
        for (const ProfitAndLossOpenPosition& leg : legs) {
            // Trimming comes before the duplicate test, so " ABC" and "ABC" count as one symbol;
            // the set tests membership and the list keeps the order.
            const QString symbol = leg.symbol.trimmed();
            if (symbol.isEmpty() || seen.contains(symbol))
                continue;
            seen.insert(symbol);
            out.append(symbol);
        }
    return out;
}

} // namespace brakenvale
