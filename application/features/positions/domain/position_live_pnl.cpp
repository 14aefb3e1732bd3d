/*
 * Prices open positions on live quotes and builds the M2M, share, equity and free margin figures
 * from them. A quote from the book becomes a mark by side, the ask for a short and the bid for a
 * long, and the mark against the entry price gives the P&L. A net row is priced by its legs under
 * the caller's flag, by its legs at their users' differing spreads, or as a whole, and its CMP and
 * M2M have to take the same path. The header figures stack: total P&L feeds equity, which feeds
 * free margin. The merge functions fold a live update into a new list and leave the given one as
 * it was.
 */
#include "features/positions/domain/position_live_pnl.h"

#include "core/utils/decimal_amount.h"
#include "core/utils/marked_up_price.h"
#include "core/utils/symbol_match.h"
#include "features/orders/domain/book_json.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace brakenvale {
namespace {

double livePnlAbs(double v) {
    return std::fabs(v);
}

// The shortest text that reads back to the same number (and is fast to write).
QString livePnlDecimalText(double v) {
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// Keeps two running sums, a plain double and a whole count of millionths, so that decimal amounts
// add up without binary drift: 0.1 and 0.2 become 100000 + 200000 = 300000 millionths, which reads
// back as 0.3. Anything finer than a millionth is rounded away in the whole count.
PositionAmountSum& PositionAmountSum::add(double amount) {
    m_plain += amount;
    // Below this limit an amount times 1e6 stays under 9e18, which fits a qint64 (about 9.22e18),
    // so the rounding to whole millionths cannot overflow.
    constexpr double kLimit = 9e12;
    if (m_exact && std::isfinite(amount) && std::fabs(amount) < kLimit) {
        const qint64 part = std::llround(amount * 1e6);
        // The room left is tested before adding, because signed overflow is undefined behaviour
        // and could not be detected afterwards.
        if ((part > 0 && m_millionths > std::numeric_limits<qint64>::max() - part) ||
            (part < 0 && m_millionths < std::numeric_limits<qint64>::min() - part))
            m_exact = false;
        else
            m_millionths += part;
    } else {
        // An amount that is not finite or is too large cannot be counted in millionths. The sum
        // stays inexact from here on, since the whole count no longer holds everything added.
        m_exact = false;
    }
    return *this;
}

// The plain sum has been kept up from the first amount, so losing exactness midway needs no second
// pass.
double PositionAmountSum::value() const {
    return m_exact ? double(m_millionths) / 1e6 : m_plain;
}

QString PositionQuoteBook::normalizeSymbol(const QString& symbol) {
    return SymbolMatcher::key(symbol);
}

// Gives a copy that shares no remembered answers with this book. When `lookupElsewhere` is set,
// the lookup it makes replaces the copied one, and the maker is cleared so that detaching the copy
// again keeps that lookup.
PositionQuoteBook PositionQuoteBook::detached() const {
    PositionQuoteBook copy = *this;
    if (lookupElsewhere) {
        copy.lookup = lookupElsewhere();
        copy.lookupElsewhere = {};
    }
    // Copying the book copies just the pointer to the answers, so without a new hash both books
    // would write into the same one.
    copy.m_answers = std::make_shared<QHash<QString, std::optional<PositionQuote>>>(*m_answers);
    return copy;
}

// Works in one of two ways: with a `lookup` set, its answer is passed on as it is and remembered;
// otherwise the `quotes` table is read. The result may be a quote without a price, so callers test
// for one before marking.
std::optional<PositionQuote> PositionQuoteBook::quoteForSymbol(const QString& symbol) const {
    const QString key = normalizeSymbol(symbol);
    if (key.isEmpty())
        return std::nullopt;
    if (lookup) {
        // An answer of none is remembered as well, so a symbol without a quote does not cost a
        // lookup on each call. A new price shows up only once the remembered answers are dropped
        // or replaced.
        const auto known = m_answers->constFind(key);
        if (known != m_answers->constEnd())
            return *known;
        std::optional<PositionQuote> answer = lookup(key);
        m_answers->insert(key, answer);
        return answer;
    }
    // The table has to be filled under normalizeSymbol's keys, as the raw symbol is not tried.
    const auto it = quotes.constFind(key);
    if (it == quotes.constEnd())
        return std::nullopt;
    // An entry without a price still goes out while its spread is active, because the spread alone
    // can be put on a short's stored price in markOf.
    if (it->hasPrice() || it->spreadActive)
        return *it;
    return std::nullopt;
}

double applyPositionSpread(double price, bool active, double percent, bool rounding) {
    // Written as a negated comparison so that NaN is handed back unchanged too, along with zero
    // and negative prices.
    if (!active || !(price > 0))
        return price;
    // The rule the fill is priced by: marked up, then rounded once (whole rupees or the tick).
    return markedUpAsk(price, percent, rounding);
}

// Gives the ask before the quote's own spread, so that another spread can be put on it without
// counting both. The feed's ask is used when known; otherwise an included spread is divided out:
// 101 with 1 percent included gives 101 / 1.01 = 100.
double positionRawAsk(const PositionQuote& quote) {
    if (quote.ask > 0 && quote.feedAsk > 0)
        return quote.feedAsk;
    if (quote.ask > 0 && quote.spreadIncluded && quote.spreadActive && quote.spreadPct != 0)
        return quote.ask / (1 + quote.spreadPct / 100.0);
    return quote.ask;
}

// Marks a position at the price that closes it, under the quote's own spread: a short at the ask,
// a long at the bid, and the last price when that side is missing. With neither, the result is
// none and the caller picks its own fallback.
std::optional<double> PositionCmpWithSpread::fromQuote(const PositionQuote& quote, bool isShort) {
    if (isShort) {
        if (quote.ask > 0) {
            // The ask already holds the spread here, so it is at most rounded; marking it up again
            // would charge the spread twice.
            if (quote.spreadIncluded)
                return quote.spreadActive && quote.useFloorCeiling ? std::round(quote.ask) : quote.ask;
            return applyPositionSpread(quote.ask, quote.spreadActive, quote.spreadPct, quote.useFloorCeiling);
        }
        // `spreadIncluded` is not asked here: it is read for the ask alone, and the last price is
        // marked up whenever the spread is active.
        if (quote.last > 0)
            return applyPositionSpread(quote.last, quote.spreadActive, quote.spreadPct, quote.useFloorCeiling);
        return std::nullopt;
    }
    if (quote.bid > 0)
        return quote.bid;
    if (quote.last > 0)
        return quote.last;
    return std::nullopt;
}

// Like fromQuote, but under the position's own spread in place of the quote's, and with a fallback
// price instead of none. A short with ask 102, of which 2 percent is included, no feed ask and a
// position spread of 1 percent goes back to 100 and is then marked up to 101 before rounding. A
// fallback of 0 comes back as 0.
double PositionCmpWithSpread::fromLiveWithPositionSpread(bool isShort, const std::optional<PositionQuote>& quote,
                                                         bool useFloorCeiling, double fallback,
                                                         double positionSpreadPct) {
    const bool active = positionSpreadPct != 0;
    if (isShort) {
        double base = fallback;
        if (quote && quote->ask > 0) {
            base = positionRawAsk(*quote);
        } else if (quote && quote->last > 0) {
            base = quote->last;
        }
        // The fallback is marked up as well when no live price was found, so a short's stored
        // price is treated as one without the spread.
        return applyPositionSpread(base, active, positionSpreadPct, useFloorCeiling);
    }
    double base = fallback;
    if (quote && quote->bid > 0)
        base = quote->bid;
    else if (quote && quote->last > 0)
        base = quote->last;
    // A long pays no markup; its spread merely decides the rounding, so 250.6 becomes 251 with an
    // active spread and whole rupees, and stays 250.6 otherwise.
    return active && useFloorCeiling && base > 0 ? std::round(base) : base;
}

// An unset flag counts as off, and a row without legs has nothing to apply the spread to, so it is
// priced as a whole.
bool OpenPositionSpreadPnl::shouldApply(const QList<ProfitAndLossOpenPosition>& legs, std::optional<bool> flag) {
    if (legs.isEmpty())
        return false;
    return flag.value_or(false);
}

// Takes the given quote when usable, else the book's quote of the leg's symbol, else the leg's
// stored price. The result is 0 when none of these gives a price, and m2m and weightedCmp both
// test for that.
double OpenPositionSpreadPnl::markPrice(const ProfitAndLossOpenPosition& leg, const PositionQuoteBook& book,
                                        const std::optional<PositionQuote>& quote) {
    std::optional<PositionQuote> q;
    if (quote && quote->isUsable())
        q = quote;
    else if (auto found = book.quoteForSymbol(leg.symbol); found && found->isUsable())
        q = found;
    const double fallback = leg.currentPrice > 0 ? leg.currentPrice : 0;
    return PositionCmpWithSpread::fromLiveWithPositionSpread(leg.isSell(), q, leg.useFloorCeiling, fallback,
                                                             leg.spreadPct);
}

double OpenPositionSpreadPnl::m2m(const ProfitAndLossOpenPosition& leg, const PositionQuoteBook& book,
                                  const std::optional<PositionQuote>& quote) {
    const double mark = markPrice(leg, book, quote);
    if (!(mark > 0))
        return leg.unrealizedPnl;
    // The side gives the direction, so the quantity's sign is dropped: selling 10 at 100 with a
    // mark of 95 gives (100 - 95) * 10 = 50, whether 10 or -10 is stored.
    const double q = livePnlAbs(leg.quantity);
    return leg.isSell() ? (leg.entryPrice - mark) * q : (mark - leg.entryPrice) * q;
}

// The one quote is offered to all the legs and wins over their own symbols when usable, so it
// should belong to the symbol they share.
double OpenPositionSpreadPnl::sumM2m(const QList<ProfitAndLossOpenPosition>& legs, const PositionQuoteBook& book,
                                     const std::optional<PositionQuote>& quote) {
    PositionAmountSum sum;
    for (const ProfitAndLossOpenPosition& leg : legs)
        sum.add(m2m(leg, book, quote));
    return sum.value();
}

// Averages the legs' marks by quantity: 10 units at 100 and 30 at 104 give 4120 / 40 = 103. A leg
// with no quantity or no mark is left out of both sums, and `fallback` is returned when no leg
// remains.
double OpenPositionSpreadPnl::weightedCmp(const QList<ProfitAndLossOpenPosition>& legs, const PositionQuoteBook& book,
                                          const std::optional<PositionQuote>& quote, double fallback) {
    double weighted = 0;
    double total = 0;
    for (const ProfitAndLossOpenPosition& leg : legs) {
        const double q = livePnlAbs(leg.quantity);
        if (q == 0)
            continue;
        const double mark = markPrice(leg, book, quote);
        if (!(mark > 0))
            continue;
        weighted += mark * q;
        total += q;
    }
    return total > 0 ? weighted / total : fallback;
}

namespace {

// A position's mark: its own quote's, else (when it stored a price, which `stored` reads only when
// asked) the book's quote of its symbol, else the stored price with the quote's spread on a short,
// else the stored price.
template <typename Stored>
std::optional<double> markOf(bool isShort, const std::optional<PositionQuote>& quote, Stored stored,
                             const QString& symbol, const PositionQuoteBook& book) {
    if (quote) {
        if (std::optional<double> live = PositionCmpWithSpread::fromQuote(*quote, isShort))
            return live;
    }
    // The stored price is read before the book is asked. Without one the result is none even if
    // the book has a quote, and the callers that work out P&L then keep the stored amount.
    const std::optional<double> price = stored();
    if (!price)
        return std::nullopt;
    const std::optional<PositionQuote> found = book.quoteForSymbol(symbol);
    if (found && found->isUsable()) {
        if (std::optional<double> live = PositionCmpWithSpread::fromQuote(*found, isShort))
            return live;
        return isShort ? applyPositionSpread(*price, found->spreadActive, found->spreadPct, found->useFloorCeiling)
                       : *price;
    }
    return price;
}

} // namespace

// The stored price goes in as a function, so its text is parsed only when the given quote yields
// no mark.
std::optional<double> PositionLivePnl::markPrice(const PositionRecord& record,
                                                 const std::optional<PositionQuote>& quote,
                                                 const PositionQuoteBook& book) {
    return markOf(
        !positionIsBuy(record), quote, [&record] { return bookjson::amountOrNone(record.currentPrice); }, record.symbol,
        book);
}

// Selling 5 at 200 with a mark of 210 gives (200 - 210) * 5 = -50.
double PositionLivePnl::computeUnrealizedPnl(const PositionRecord& record, double mark) {
    const double entry = bookjson::amountOf(record.entryPrice);
    const double q = livePnlAbs(bookjson::amountOf(record.quantity));
    return positionIsBuy(record) ? (mark - entry) * q : (entry - mark) * q;
}

// Without a mark the stored P&L is returned as it is, and that can be none as well.
std::optional<double> PositionLivePnl::liveUnrealizedPnl(const PositionRecord& record,
                                                         const std::optional<PositionQuote>& quote,
                                                         const PositionQuoteBook& book) {
    const std::optional<double> mark = markPrice(record, quote, book);
    if (!mark)
        return bookjson::amountOrNone(record.unrealizedPnl);
    return computeUnrealizedPnl(record, *mark);
}

// Writes a net row as a position record. The side comes from the sign of the net quantity, with 0
// counted as a buy: -25 becomes "SELL" with quantity "25" and net quantity "-25". An id that is
// not a whole number becomes 0, so such rows cannot be told apart by id.
PositionRecord NetPositionLivePnl::asRecord(const NetPosition& row) {
    PositionRecord r;
    bool ok = false;
    const qint64 id = row.id.toLongLong(&ok);
    r.id = ok ? id : 0;
    r.symbol = row.symbol;
    r.symbolTitle = row.symbolTitle;
    r.symbolId = row.symbolId;
    r.exchangeName = row.exchange;
    r.side = row.netQty >= 0 ? QStringLiteral("BUY") : QStringLiteral("SELL");
    r.quantity = livePnlDecimalText(livePnlAbs(row.netQty));
    r.netQuantity = livePnlDecimalText(row.netQty);
    r.entryPrice = livePnlDecimalText(row.netAvgPrice);
    r.currentPrice = livePnlDecimalText(row.cmp);
    r.unrealizedPnl = livePnlDecimalText(row.m2mAmount);
    r.realizedPnl = livePnlDecimalText(row.realizedPnl);
    r.brokerageRealized = livePnlDecimalText(row.brokerage);
    r.status = row.status;
    return r;
}

// Tries the symbol, then the title, then the display symbol, and takes the first quote with a
// price. A quote that carries just a spread is passed over here, though quoteForSymbol lets it
// through.
std::optional<PositionQuote> NetPositionLivePnl::quoteFor(const PositionQuoteBook& book, const NetPosition& row) {
    const QString candidates[] = {row.symbol.trimmed(), row.symbolTitle.trimmed(), row.displaySymbol()};
    for (std::size_t i = 0; i < std::size(candidates); ++i) {
        const QString& candidate = candidates[i];
        // Looks for the name among the earlier candidates, so a title equal to the symbol is not
        // asked for twice.
        if (candidate.isEmpty() || std::find(candidates, candidates + i, candidate) != candidates + i)
            continue;
        const std::optional<PositionQuote> q = book.quoteForSymbol(candidate);
        if (q && q->hasPrice())
            return q;
    }
    return std::nullopt;
}

// Gathers the names to fetch quotes for. They have to stay the same three that quoteFor tries, or
// a row could be looked up under a name that was not requested.
QStringList NetPositionLivePnl::liveQuoteSymbols(const QList<NetPosition>& rows) {
    QStringList out;
    QSet<QString> seen;
    for (const NetPosition& row : rows) {
        for (const QString& candidate : {row.symbol.trimmed(), row.symbolTitle.trimmed(), row.displaySymbol()}) {
            if (candidate.isEmpty())
                continue;
            const QString key = PositionQuoteBook::normalizeSymbol(candidate);
            if (seen.contains(key))
                continue;
            seen.insert(key);
            // Repeats are judged by the normalised key, but the name goes out as the first row
            // spelled it.
            out << candidate;
        }
    }
    return out;
}

namespace {

// A row's number as its record's text reads back (the shortest text gives the number itself):
// none when not finite.
std::optional<double> netRowFigure(double v) {
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// The spread that every open leg of a row says its user's fills take, where each names one and
// they agree (a user's row, or a symbol's node whose users share it): none otherwise.
struct NetRowSpread {
    // In percent; 0 means no spread, which switches off the whole-rupee rounding as well.
    double pct = 0;
    bool wholeRupees = false;
};

std::optional<NetRowSpread> netRowOwnSpread(const NetPosition& row) {
    if (row.openPositions.isEmpty())
        return std::nullopt;
    const ProfitAndLossOpenPosition& first = row.openPositions.first();
    // One leg that carries no spread, or differs in percent or rounding, rules out a common
    // spread. Legs at 1 and 1 percent give 1; legs at 1 and 2 give none, and the row may then be
    // priced leg by leg.
    for (const ProfitAndLossOpenPosition& leg : row.openPositions)
        if (!leg.spreadCarried || leg.spreadPct != first.spreadPct || leg.useFloorCeiling != first.useFloorCeiling)
            return std::nullopt;
    return NetRowSpread{.pct = first.spreadPct, .wholeRupees = first.useFloorCeiling};
}

// What a user under `spread` closes at on `live`, as the fill prices it: a short buys back at the
// feed's ask marked up by the user's spread, a long sells at the bid (in whole rupees where the
// spread is); none without a live price of that side.
std::optional<double> ownSpreadMark(bool isShort, const std::optional<PositionQuote>& live,
                                    const NetRowSpread& spread) {
    const bool active = spread.pct != 0;
    if (!live)
        return std::nullopt;
    if (isShort) {
        // The quote's own spread is taken out first, since the user's spread replaces it: a feed
        // ask of 500 under 0.5 percent becomes 502.5 before rounding.
        const double base = live->ask > 0 ? positionRawAsk(*live) : live->last;
        return base > 0 ? std::optional<double>(applyPositionSpread(base, active, spread.pct, spread.wholeRupees))
                        : std::nullopt;
    }
    const double base = live->bid > 0 ? live->bid : live->last;
    if (!(base > 0))
        return std::nullopt;
    return active && spread.wholeRupees ? std::round(base) : base;
}

// A leg's M2M at what its own user closes at on `live`; its stored P&L without a live price.
double ownSpreadLegM2m(const ProfitAndLossOpenPosition& leg, const std::optional<PositionQuote>& live) {
    const std::optional<double> mark =
        ownSpreadMark(leg.isSell(), live, NetRowSpread{.pct = leg.spreadPct, .wholeRupees = leg.useFloorCeiling});
    const double q = livePnlAbs(leg.quantity);
    return !mark ? leg.unrealizedPnl : leg.isSell() ? (leg.entryPrice - *mark) * q : (*mark - leg.entryPrice) * q;
}

// Whether a row is priced leg by leg, each at its own user's spread: its legs name spreads that
// differ (a symbol's node over users under different spreads) and make up the row, their signed
// quantities summing to its net. Legs that a live fill has left behind make no such sum, and the
// row is then priced whole.
bool netRowByLegs(const NetPosition& row) {
    // Does not test that the spreads differ, so callers rule out a common one with netRowOwnSpread
    // first.
    if (row.openPositions.isEmpty())
        return false;
    double net = 0;
    for (const ProfitAndLossOpenPosition& leg : row.openPositions) {
        if (!leg.spreadCarried)
            return false;
        net += leg.isSell() ? -livePnlAbs(leg.quantity) : livePnlAbs(leg.quantity);
    }
    // Buying 30 and selling 10 nets to 20 and matches a row of 20. If a live update takes the row
    // to 25, mergeNetPositionRow keeps the old legs, the sum stays 20 and the row is priced whole.
    // The small tolerance absorbs rounding in fractional quantities.
    return std::fabs(net - row.netQty) < 1e-9;
}

// The live quote a row's legs are marked on: the row's own, else the book's of the leg's symbol.
std::optional<PositionQuote> netLegQuote(const std::optional<PositionQuote>& quote, const PositionQuoteBook& book,
                                         const QString& symbol) {
    // A quote with just a spread does not count as the row's own here, so the book is asked
    // instead.
    return quote && quote->hasPrice() ? quote : book.quoteForSymbol(symbol);
}

// The row priced as PositionLivePnl prices the row's record (asRecord), from the row's numbers:
// a quote is asked for on every tick of every row, and writing the record's texts only to read
// them back cost most of the time.
std::optional<double> netRowMark(const NetPosition& row, const std::optional<PositionQuote>& quote,
                                 const PositionQuoteBook& book) {
    // The record's side: "BUY" from 0 up.
    const bool isShort = !(row.netQty >= 0);
    // A row whose user's spread its legs name is marked at what that user closes at, whatever
    // spread the watch it is read beside carries (staff's own, for a client's row), else at the
    // stored price that the server worked under it; the row follows every quote as before.
    if (const std::optional<NetRowSpread> own = netRowOwnSpread(row)) {
        if (const std::optional<double> mark = ownSpreadMark(isShort, netLegQuote(quote, book, row.symbol), *own))
            return mark;
        // A stored price that is not finite gives none, which makes liveM2m keep the row's stored
        // M2M.
        return netRowFigure(row.cmp);
    }
    // Users under different spreads: the units' mean of what each leg's user closes at.
    if (netRowByLegs(row)) {
        double weighted = 0;
        double units = 0;
        for (const ProfitAndLossOpenPosition& leg : row.openPositions) {
            const std::optional<double> mark =
                ownSpreadMark(leg.isSell(), netLegQuote(quote, book, leg.symbol),
                              NetRowSpread{.pct = leg.spreadPct, .wholeRupees = leg.useFloorCeiling});
            // One leg without a live mark gives up the whole average for the stored price.
            // weightedCmp differs: it skips such a leg and averages the rest.
            if (!mark)
                return netRowFigure(row.cmp);
            weighted += *mark * livePnlAbs(leg.quantity);
            units += livePnlAbs(leg.quantity);
        }
        // Marks of 101 on 10 units and 103 on 30 give 4100 / 40 = 102.5. Legs whose quantities are
        // all 0 leave nothing to divide by, so the stored price is used.
        return units > 0 ? std::optional<double>(weighted / units) : netRowFigure(row.cmp);
    }
    return markOf(
        isShort, quote, [&row] { return netRowFigure(row.cmp); }, row.symbol, book);
}

} // namespace

// The order of the cases matters: the caller's flag goes first, then legs under differing spreads,
// then the row as a whole. markPrice branches on the same tests, so a change here has to be made
// there or in netRowMark too.
double NetPositionLivePnl::liveM2m(const NetPosition& row, const std::optional<PositionQuote>& quote,
                                   const PositionQuoteBook& book, std::optional<bool> spreadFlag) {
    if (OpenPositionSpreadPnl::shouldApply(row.openPositions, spreadFlag))
        return OpenPositionSpreadPnl::sumM2m(row.openPositions, book, quote);
    // A spread shared by the legs is left to netRowMark, which prices the whole row under it in
    // one step.
    if (!netRowOwnSpread(row) && netRowByLegs(row)) {
        PositionAmountSum sum;
        for (const ProfitAndLossOpenPosition& leg : row.openPositions)
            sum.add(ownSpreadLegM2m(leg, netLegQuote(quote, book, leg.symbol)));
        return sum.value();
    }
    const std::optional<double> mark = netRowMark(row, quote, book);
    if (!mark)
        return row.m2mAmount;
    const double entry = netRowFigure(row.netAvgPrice).value_or(0.0);
    const double q = livePnlAbs(netRowFigure(livePnlAbs(row.netQty)).value_or(0.0));
    // A short of -50 averaging 120 with a mark of 118 gives (120 - 118) * 50 = 100. An average
    // price that is not finite has been counted as 0 by now.
    return row.netQty >= 0 ? (*mark - entry) * q : (entry - *mark) * q;
}

std::optional<double> NetPositionLivePnl::markPrice(const NetPosition& row, const std::optional<PositionQuote>& quote,
                                                    const PositionQuoteBook& book, std::optional<bool> spreadFlag) {
    if (OpenPositionSpreadPnl::shouldApply(row.openPositions, spreadFlag))
        return OpenPositionSpreadPnl::weightedCmp(row.openPositions, book, quote, row.cmp);
    return netRowMark(row, quote, book);
}

double NetPositionLivePnl::sumLiveM2m(const QList<NetPosition>& rows, const PositionQuoteBook& book,
                                      std::optional<bool> spreadFlag) {
    // Each row's M2M taken to the paisa, as its cell shows it: the total is the sum of the rows on
    // screen.
    PositionAmountSum sum;
    // Two rows of 10.004 each count as 10.00 and total 20.00, where rounding just the sum would
    // show 20.01.
    for (const NetPosition& row : rows)
        sum.add(roundedReal(liveM2m(row, quoteFor(book, row), book, spreadFlag), 2));
    return sum.value();
}

namespace {

// An open leg as a position record, for the live P&L without the leg's own spread.
PositionRecord openLegAsRecord(const ProfitAndLossOpenPosition& leg) {
    PositionRecord r;
    r.id = leg.positionId;
    r.symbol = leg.symbol;
    r.side = leg.side;
    r.quantity = livePnlDecimalText(livePnlAbs(leg.quantity));
    r.entryPrice = livePnlDecimalText(leg.entryPrice);
    // A price of 0 or less is left as empty text instead of being written as a number, so that it
    // is not taken for a price to mark at.
    r.currentPrice = leg.currentPrice > 0 ? livePnlDecimalText(leg.currentPrice) : QString();
    r.unrealizedPnl = livePnlDecimalText(leg.unrealizedPnl);
    return r;
}

} // namespace

// The share runs against the user's P&L: it is minus the shared part of realised and live P&L,
// plus brokerage. With 20 percent, 1000 realised, 500 live and brokerage of 30 it is -200 - 100 +
// 30 = -270.
double NetPositionLivePnl::displayOurShare(const NetPosition& row, const PositionQuoteBook& book,
                                           std::optional<bool> spreadFlag) {
    // Without legs there is nothing to price live, so the row's stored figure is shown as it is.
    if (row.openPositions.isEmpty())
        return row.ourPercentage;
    double sharing = 0;
    // The first leg with a percentage sets the one for the row's realised P&L and for legs that
    // have none.
    for (const ProfitAndLossOpenPosition& leg : row.openPositions)
        if (leg.pnlSharingPct != 0) {
            sharing = leg.pnlSharingPct;
            break;
        }
    // When no leg names a percentage the stored `ourPnl` is used, and the legs below then add 0.
    const double pnlPart = sharing != 0 ? -row.realizedPnl * sharing / 100 : row.ourPnl;
    const bool spread = spreadFlag.value_or(false);
    PositionAmountSum share;
    share.add(pnlPart);
    for (const ProfitAndLossOpenPosition& leg : row.openPositions) {
        double live = 0;
        if (spread) {
            live = OpenPositionSpreadPnl::m2m(leg, book);
        } else if (leg.spreadCarried) {
            // The leg's user's own spread, as the row's CMP and M2M are marked.
            live = ownSpreadLegM2m(leg, book.quoteForSymbol(leg.symbol));
        } else {
            std::optional<PositionQuote> quote = book.quoteForSymbol(leg.symbol);
            if (quote && !quote->isUsable())
                quote.reset();
            live = PositionLivePnl::liveUnrealizedPnl(openLegAsRecord(leg), quote, book).value_or(leg.unrealizedPnl);
        }
        const double pct = leg.pnlSharingPct > 0 ? leg.pnlSharingPct : sharing;
        share.subtract(live * pct / 100);
    }
    // Brokerage raises the share whatever sign it is stored with.
    return share.add(livePnlAbs(row.ourBrk)).value();
}

double NetPositionLivePnl::sumOurShare(const QList<NetPosition>& rows, const PositionQuoteBook& book) {
    // Each row's share taken to the paisa, as its cell shows it: the total is the sum of the rows
    // on screen.
    PositionAmountSum sum;
    // The flag is off, so a leg is priced at the spread it carries, or at the quote's when it
    // carries none.
    for (const NetPosition& row : rows)
        sum.add(roundedReal(displayOurShare(row, book, false), 2));
    return sum.value();
}

namespace {

// The figure when given, else the rows' own figures summed.
double givenElseSum(std::optional<double> given, const QList<NetPosition>& rows, double NetPosition::*figure) {
    // A given 0 is a figure too and keeps the rows from being summed.
    if (given)
        return *given;
    PositionAmountSum sum;
    for (const NetPosition& row : rows)
        sum.add(row.*figure);
    return sum.value();
}

} // namespace

// The caller can pass a realised total that covers closed legs as well, which a sum over open rows
// would miss.
double NetPositionLivePnl::liveRealisedHeader(const QList<NetPosition>& rows, std::optional<double> realised) {
    return givenElseSum(realised, rows, &NetPosition::realizedPnl);
}

double NetPositionLivePnl::headerBrokerage(const QList<NetPosition>& rows, std::optional<double> brokerage) {
    return givenElseSum(brokerage, rows, &NetPosition::brokerage);
}

// Brokerage and interest are subtracted, so they are expected as positive costs: 200 realised + 50
// M2M - 30 brokerage - 5 interest = 215.
double NetPositionLivePnl::totalPnl(const QList<NetPosition>& rows, const PositionQuoteBook& book,
                                    std::optional<double> brokerage, std::optional<double> realised,
                                    double apiEquityInterest, std::optional<bool> useOpenPositionSpread) {
    return PositionAmountSum()
        .add(liveRealisedHeader(rows, realised))
        .add(sumLiveM2m(rows, book, useOpenPositionSpread))
        .subtract(headerBrokerage(rows, brokerage))
        .subtract(apiEquityInterest)
        .value();
}

// Adds the live P&L to the credit balance: 10000 + 215 = 10215. Without a credit balance the
// summary's own total equity is given, and without a summary there is none.
std::optional<double> NetPositionLivePnl::liveTotalEquity(std::optional<double> brokerage,
                                                          std::optional<double> realised, const PositionQuoteBook& book,
                                                          const QList<NetPosition>& rows,
                                                          const std::optional<PositionSummary>& summary,
                                                          double apiEquityInterest) {
    if (!summary)
        return std::nullopt;
    const std::optional<double> credit = bookjson::amountOrNone(summary->creditBalance);
    if (!credit)
        return bookjson::amountOrNone(summary->totalEquity);
    return PositionAmountSum()
        .add(*credit)
        .add(totalPnl(rows, book, brokerage, realised, apiEquityInterest, false))
        .value();
}

std::optional<double> NetPositionLivePnl::liveFreeMargin(std::optional<double> brokerage,
                                                         std::optional<double> realised, const PositionQuoteBook& book,
                                                         const QList<NetPosition>& rows,
                                                         const std::optional<PositionSummary>& summary,
                                                         double apiEquityInterest) {
    if (!summary)
        return std::nullopt;
    const std::optional<double> equity = liveTotalEquity(brokerage, realised, book, rows, summary, apiEquityInterest);
    const std::optional<double> used = bookjson::amountOrNone(summary->totalMarginUsed);
    // With equity or used margin missing, the summary's stored free margin is given instead of a
    // partial result.
    if (!equity || !used)
        return bookjson::amountOrNone(summary->freeMargin);
    // A leverage of 0 or less counts as 1, as multiplying by it would wipe out or turn round the
    // equity.
    const double leverage = summary->accountLeverage > 0 ? summary->accountLeverage : 1;
    // Equity of 10215 at leverage 5 with 20000 used leaves 51075 - 20000 = 31075. The result goes
    // below 0 when more is used than the equity carries.
    return *equity * leverage - *used;
}

// When nothing is shown, the flag decides between totals over all rows and totals over an empty
// list.
QList<NetPosition> NetPositionLivePnl::positionsForHeaderPnl(const QList<NetPosition>& all,
                                                             const QList<NetPosition>& shown,
                                                             bool fallbackToAllWhenEmpty) {
    if (!shown.isEmpty())
        return shown;
    return fallbackToAllWhenEmpty ? all : shown;
}

// Starts from the update `u`, so quantities, prices and P&L are the new ones, then puts back what
// the held row `e` knows better. Names and ids are kept from `e` where it has them and taken from
// `u` where it does not.
NetPosition mergeNetPositionRow(const NetPosition& e, const NetPosition& u) {
    NetPosition out = u;
    out.userName = !e.userName.trimmed().isEmpty() ? e.userName : u.userName;
    out.pUser = !e.pUser.trimmed().isEmpty() ? e.pUser : u.pUser;
    out.exchange = !e.exchange.isEmpty() ? e.exchange : u.exchange;
    out.symbolTitle = !e.symbolTitle.isEmpty() ? e.symbolTitle : u.symbolTitle;
    out.symbolId = e.symbolId ? e.symbolId : u.symbolId;
    out.profileId = e.profileId ? e.profileId : u.profileId;
    // From here down the held row's values are kept without a test, even when empty or 0, so a
    // live update cannot change the drill state, the legs or the share figures.
    out.canDrill = e.canDrill;
    out.hasChildren = e.hasChildren;
    out.nodeType = e.nodeType;
    out.openPositions = e.openPositions;
    out.ourPercentage = e.ourPercentage;
    out.ourPnl = e.ourPnl;
    out.ourBrk = e.ourBrk;
    out.userCount = e.userCount;
    return out;
}

// Matches rows by id. A closed position is dropped, and closing an id that is not held gives back
// the same rows.
QList<NetPosition> mergeNetPositionWsUpdate(const QList<NetPosition>& rows, const NetPosition& update, bool closed) {
    QList<NetPosition> out;
    out.reserve(rows.size() + 1);
    if (closed) {
        for (const NetPosition& row : rows) {
            if (row.id != update.id)
                out.append(row);
        }
        return out;
    }
    qsizetype found = -1;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].id == update.id) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        // A position not held yet goes in front of the others.
        out.append(update);
        out.append(rows);
        return out;
    }
    out = rows;
    // The merged row keeps its place, so an update does not reorder the list.
    out[found] = mergeNetPositionRow(rows[found], update);
    return out;
}

QList<PositionRecord> mergePositionRecordWsUpdate(const QList<PositionRecord>& records, const PositionRecord& update,
                                                  bool closed) {
    QList<PositionRecord> out;
    if (closed) {
        for (const PositionRecord& r : records) {
            if (r.id != update.id)
                out.append(r);
        }
        return out;
    }
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (records[i].id == update.id) {
            out = records;
            // Unlike a net row, the record is replaced whole and nothing of the old one is carried
            // over.
            out[i] = update;
            return out;
        }
    }
    out.append(update);
    out.append(records);
    return out;
}

// Sums the stored M2M amounts without asking for quotes; sumLiveM2m is the one that follows live
// prices.
double sumNetPositionM2m(const QList<NetPosition>& rows) {
    PositionAmountSum sum;
    for (const NetPosition& row : rows)
        sum.add(row.m2mAmount);
    return sum.value();
}

// " 42 " gives 42. Missing or blank text, text that is not a whole number, a number too large for
// a qint64, and ids below 1 all give none.
std::optional<qint64> parseSessionProfileId(const std::optional<QString>& text) {
    bool ok = false;
    const qint64 id = text.value_or(QString()).trimmed().toLongLong(&ok);
    return ok && id >= 1 ? std::optional<qint64>(id) : std::nullopt;
}

bool canOpenDrillFromSummary(const NetPosition& row) {
    // Without a valid symbol id nothing opens, whatever the signs below say; with one, a single
    // sign is enough, such as a user count of 1.
    if (!row.symbolId || *row.symbolId < 1)
        return false;
    return row.canDrill || row.hasChildren || row.nodeType.toLower() == u"group" || !row.userName.trimmed().isEmpty() ||
           row.userCount >= 1;
}

} // namespace brakenvale
