#pragma once

#include "features/account_stream/domain/account_stream_messages.h"
#include "features/positions/domain/net_position_book_read.h"
#include "features/positions/domain/position_live_pnl.h"

#include <optional>

namespace brakenvale {

// What the P&L formula and the margin footer of the net positions book are computed from.
struct NetPositionFooterInputs {
    // The rows under the applied filters, as held now (live fills included).
    QList<NetPosition> rows{};
    // Every row of the account held, whatever the filters: the equity and the margins are the
    // account's, so a filter changes the formula bar but never them.
    QList<NetPosition> accountRows{};
    PositionQuoteBook quotes{};
    // The last read with its header totals, as wallet snapshots keep them (none before a read).
    std::optional<NetPositionsResult> result{};
    std::optional<PositionSummary> summary{};
    // A user, exchange or symbol is chosen: the header totals of the read are the whole
    // account's, so the figures are the rows' own.
    bool filtersActive = false;
    // Staff chose one user and nothing else: that user's own totals stand for the rows' sums,
    // which count only its open legs.
    std::optional<NetPositionUserTotals> chosenUserTotals{};
    bool client = false;
    // The summary is being read for the first time.
    bool loading = false;
};

// Realised P&L + M2M - Brokerage - Interest = result, exact to the millionth.
struct NetPositionFormulaFigures {
    double realised = 0;
    double m2m = 0;
    double brokerage = 0;
    double interest = 0;
    double result() const;
    bool operator==(const NetPositionFormulaFigures&) const = default;
};

// The texts of the margin footer; an absent optional is a statistic not shown.
struct NetPositionMarginFigures {
    QString equityLabel{};
    QString equity{};
    QString credit{};
    QString usedMargin{};
    std::optional<QString> financed{};
    std::optional<QString> cfMargin{};
    std::optional<QString> freeMargin{};
    std::optional<QString> margin{};
    // The used margin opens the margin movements (a client's own account only).
    bool usedMarginAction = false;
    bool operator==(const NetPositionMarginFigures&) const = default;
};

NetPositionFormulaFigures netPositionFormulaFigures(const NetPositionFooterInputs& in);
// The live equity is the credit plus the account's formula result (every row, the header totals
// and the interest); without a filter that is the formula shown, so a caller that has it passes
// it and the rows are priced once.
NetPositionMarginFigures netPositionMarginFigures(const NetPositionFooterInputs& in,
                                                  const NetPositionFormulaFigures& formula);
NetPositionMarginFigures netPositionMarginFigures(const NetPositionFooterInputs& in);

// An amount written by the server as the footer shows it: trimmed, "," removed, 2 decimals in
// Indian grouping; "—" when blank or not a number.
QString netPositionFooterAmount(const QString& text);

// The value's colour in the footer: negative when the text, trimmed, without "," and "+", is a
// number below 0; positive otherwise (the dash "—" too).
bool netPositionFooterValueNegative(const QString& text);

// The wallet snapshot's header totals over the last read: set, never added up, so the same
// snapshot twice gives the same totals; a snapshot without the equity book's figure keeps the
// read's equity part in the total.
void applyWalletToNetPositionTotals(NetPositionsResult& result, const WalletUpdatedStreamMessage& message);

} // namespace brakenvale
