/*
 * Turns one NetPositionFooterInputs into the P&L formula and the margin footer's texts. The totals
 * that override the rows' sums are picked first and go with the rows and quotes to the live P&L
 * helpers; the formula's result added to the credit then gives the equity, from which margin and
 * free margin follow. Under a filter the formula is worked out a second time over the account's
 * rows, so the margins do not move with the filter. The wallet function stands apart: it rewrites
 * the read's header totals, which the next computation picks up.
 */
#include "features/positions/presentation/net_position_footer_figures.h"

#include "core/utils/number_format.h"
#include "core/utils/number_readers.h"
#include "features/orders/domain/book_json.h"

#include <cmath>

namespace brakenvale {
namespace {

constexpr char16_t kFooterEllipsis[] = u"...";

struct FooterOverrides {
    std::optional<double> brokerage;
    std::optional<double> realised;
    double interest = 0;
};

// Without a filter the header totals of the read; under one the rows' own sums and no interest
// (the read's interest is the whole account's, not a figure of the rows).
FooterOverrides footerOverridesOf(const NetPositionFooterInputs& in) {
    // Tested first because the next test gives empty overrides for every filtered case; the chosen
    // user's totals would otherwise never be used.
    if (in.filtersActive && in.chosenUserTotals)
        return {in.chosenUserTotals->brokerage, in.chosenUserTotals->realised, 0};
    if (!in.result || in.filtersActive)
        return {};
    return {in.result->totalBrokerage, in.result->totalRealisedPnl, in.result->equityInterest};
}

QString footerAmountText(std::optional<double> amount) {
    // Zero is an amount and is formatted; only a missing, infinite or NaN figure becomes the dash.
    if (!amount || !std::isfinite(*amount))
        return QStringLiteral("\u2014");
    return NumberFormatter::formatPrice(*amount);
}

// The account's own formula under a filter: every row held with the read's header totals.
NetPositionFormulaFigures accountFormulaOf(const NetPositionFooterInputs& in, const NetPositionFormulaFigures& shown) {
    if (!in.filtersActive)
        return shown;
    // Rows and flag must change together: the flag alone would set the account's header totals
    // against filtered rows, and the rows alone would leave out those totals and the interest.
    NetPositionFooterInputs account = in;
    account.rows = in.accountRows;
    account.filtersActive = false;
    account.chosenUserTotals.reset();
    return netPositionFormulaFigures(account);
}

} // namespace

double NetPositionFormulaFigures::result() const {
    // Realised 100, M2M 50, brokerage 10 and interest 5 give 135: costs are held as positive
    // amounts and taken off here.
    return PositionAmountSum().add(realised).add(m2m).subtract(brokerage).subtract(interest).value();
}

QString netPositionFooterAmount(const QString& text) {
    return footerAmountText(realFromText(text, NumberText::grouped));
}

bool netPositionFooterValueNegative(const QString& text) {
    QString cleaned = text;
    cleaned.remove(u'+');
    // "-1,250.00" reads as -1250 and counts as negative; text that gives no number has no value to
    // compare and returns false.
    const std::optional<double> value = realFromText(cleaned, NumberText::grouped);
    return value && *value < 0;
}

NetPositionFormulaFigures netPositionFormulaFigures(const NetPositionFooterInputs& in) {
    const FooterOverrides o = footerOverridesOf(in);
    NetPositionFormulaFigures f;
    f.realised = NetPositionLivePnl::liveRealisedHeader(in.rows, o.realised);
    // With no rows only the M2M is skipped; realised and brokerage still go through their helpers
    // with whatever override was picked.
    f.m2m = in.rows.isEmpty() ? 0 : NetPositionLivePnl::sumLiveM2m(in.rows, in.quotes, false);
    f.brokerage = NetPositionLivePnl::headerBrokerage(in.rows, o.brokerage);
    f.interest = o.interest;
    return f;
}

NetPositionMarginFigures netPositionMarginFigures(const NetPositionFooterInputs& in) {
    // Under a filter the formula made here is not the one used: accountFormulaOf prices the
    // account's rows afresh.
    return netPositionMarginFigures(in, netPositionFormulaFigures(in));
}

NetPositionMarginFigures netPositionMarginFigures(const NetPositionFooterInputs& in,
                                                  const NetPositionFormulaFigures& shown) {
    const NetPositionFormulaFigures formula = accountFormulaOf(in, shown);
    NetPositionMarginFigures f;
    const QString ellipsis = QString::fromUtf16(kFooterEllipsis);
    // An equity exchange takes its figures from the read alone and returns before the loading and
    // client steps, so no ellipsis, free margin or margin movements action appears for it.
    if (in.result && in.result->equityExchangeSelected) {
        const auto amount = [](double v) { return footerAmountText(v); };
        f.equityLabel = QStringLiteral("Equity Margin");
        f.equity = amount(in.result->equityMargin);
        f.credit = amount(in.result->equityCredit);
        f.usedMargin = amount(in.result->equityMarginUsed);
        f.financed = amount(in.result->equityFinancedAmount);
        return f;
    }
    const std::optional<PositionSummary>& summary = in.summary;
    f.equityLabel = QStringLiteral("Equity");
    // Credit + the live net P&L; without a credit figure the summary's equity as it stands.
    std::optional<double> equity;
    if (summary) {
        // A credit of 10,000 with a formula result of -250 gives an equity of 9,750.
        if (const std::optional<double> credit = bookjson::amountOrNone(summary->creditBalance))
            equity = PositionAmountSum().add(*credit).add(formula.result()).value();
        else
            equity = bookjson::amountOrNone(summary->totalEquity);
    }
    // Loading wins over a summary already held: the ellipsis replaces all three texts.
    if (in.loading) {
        f.equity = f.credit = f.usedMargin = ellipsis;
    } else {
        f.equity = equity ? footerAmountText(equity)
                          : (summary ? netPositionFooterAmount(summary->totalEquity) : QStringLiteral("\u2014"));
        f.credit = netPositionFooterAmount(summary ? summary->creditBalance : QString());
        f.usedMargin = netPositionFooterAmount(summary ? summary->totalMarginUsed : QString());
    }
    if (!in.client)
        return f;
    f.usedMarginAction = true;
    if (in.loading) {
        f.freeMargin = f.margin = ellipsis;
        return f;
    }
    // Equity x leverage - used margin; without either, the summary's free margin as it stands.
    const double leverage = summary && summary->accountLeverage > 0 ? summary->accountLeverage : 1;
    const std::optional<double> used = summary ? bookjson::amountOrNone(summary->totalMarginUsed) : std::nullopt;
    // Equity 9,750 at leverage 5 is 48,750; less a used margin of 20,000 the free margin is
    // 28,750.
    if (equity && used)
        f.freeMargin = footerAmountText(PositionAmountSum().add(*equity * leverage).subtract(*used).value());
    else
        f.freeMargin = netPositionFooterAmount(summary ? summary->freeMargin : QString());
    if (equity) {
        f.margin = footerAmountText(*equity * leverage);
    } else {
        // Reached when there is no summary or neither its credit nor its equity gave an amount;
        // the equity text is then read once more, as a grouped number.
        const std::optional<double> stored =
            realFromText(summary ? summary->totalEquity : QString(), NumberText::grouped);
        f.margin = stored ? footerAmountText(*stored * leverage) : QStringLiteral("\u2014");
    }
    if (summary) {
        const std::optional<double> cf = realFromText(summary->totalCfMarginUsed, NumberText::grouped);
        // A zero or unreadable figure leaves cfMargin absent, not shown as 0.00.
        if (cf && *cf != 0)
            f.cfMargin = netPositionFooterAmount(summary->totalCfMarginUsed);
    }
    return f;
}

void applyWalletToNetPositionTotals(NetPositionsResult& result, const WalletUpdatedStreamMessage& message) {
    // Built from the message and the read's separate equity part, never from the old total, which
    // is what makes a repeat harmless: header 100 with an equity part of 40 gives 140 each time,
    // or 100 when the message has its own equity figure.
    result.totalRealisedPnl = PositionAmountSum()
                                  .add(message.headerRealisedPnlAmount())
                                  .add(message.hasEquityRealized() ? 0 : result.equityRealizedPnl)
                                  .value();
    // Brokerage has its own flag, so a message may carry one equity figure and not the other.
    result.totalBrokerage = PositionAmountSum()
                                .add(message.headerBrokerageAmount())
                                .add(message.hasEquityBrokerage() ? 0 : result.equityBrokerage)
                                .value();
}

} // namespace brakenvale
