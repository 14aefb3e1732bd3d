/*
 * Reads rows of the server's net summary into position reports, prices them live and filters them
 * by name. fromNetSummaryJson fills a row once, including the values derived when the server sends
 * none; figures later combines that row with a quote book and leaves both unchanged. Pricing of
 * single open positions and the gathering of their symbols are handed to
 * PositionSummaryFigureRules, and rows without open positions are priced by NetPositionLivePnl.
 * collectSymbols yields the names to be quoted for the same rows.
 */
#include "features/pnl_reports/domain/symbol_wise_position_report.h"

#include "core/utils/checked_number.h"
#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"
#include "core/utils/number_readers.h"
#include "features/pnl_reports/domain/pnl_report_records.h"
#include "features/pnl_reports/domain/position_summary_reports.h"

#include <QSet>

#include <cmath>
#include <initializer_list>

namespace brakenvale {

namespace {

// An integer as it is, another number truncated, numeric text parsed; else none.
std::optional<qint64> swpOptionalInt(const QJsonValue& v) {
    if (v.isDouble())
        return checkedWholeNumber(v.toDouble());
    if (v.isString()) {
        bool ok = false;
        const QString t = v.toString().trimmed();
        // Whole numbers are tried before the real-number reader because a double holds integers
        // exactly only up to 2^53: "9007199254740993" survives here but would lose its last digit
        // as a double. Text such as "12.7" fails this step and goes on to be truncated to 12.
        const qint64 i = t.toLongLong(&ok);
        if (ok)
            return i;
        if (const std::optional<double> d = realFromText(t))
            return checkedWholeNumber(*d);
    }
    return std::nullopt;
}

} // namespace

double SymbolWisePositionReport::wbaRule(double netQty, double netAvgPrice, double brokerage) {
    const double n = std::fabs(netQty);
    // Written as a negated comparison so that a NaN quantity also takes this branch, along with 0,
    // and the division below is not reached.
    if (!(n > 0))
        return netAvgPrice;
    // With an average price of 100 and brokerage of 50, a net quantity of 10 gives 105 and one of
    // -10 gives 95: the cost raises a long position's price and lowers a short one's.
    return netQty >= 0 ? netAvgPrice + brokerage / n : netAvgPrice - brokerage / n;
}

SymbolWisePositionReport SymbolWisePositionReport::fromNetSummaryJson(const QJsonObject& map) {
    SymbolWisePositionReport r;
    r.exchange = pnlReportText(map, {"exchange_name", "exch", "exchange"});
    r.symbolTitle = pnlReportText(map, {"symbol_title"});
    r.symbol = pnlReportText(map, {"symbol"});
    // The title has to be read before this, since it stands in for an empty symbol. Both the name
    // filter and the row id then work with the substituted symbol.
    if (r.symbol.isEmpty())
        r.symbol = r.symbolTitle.isEmpty() ? QStringLiteral("-") : r.symbolTitle;
    r.symbolId = swpOptionalInt(jsonFirstGiven(map, {"symbol_id"}));
    r.profileId = swpOptionalInt(jsonFirstGiven(map, {"profile_id"}));
    r.userName = pnlReportText(map, {"username", "user_name", "u_name", "client_username"});
    r.netQty = pnlReportNumber(map, {"net_qty", "net_position", "netQty"});
    r.buyQty = pnlReportNumber(map, {"total_buy_qty", "buy_qty", "buyQty"});
    r.sellQty = pnlReportNumber(map, {"total_sell_qty", "sell_qty", "sellQty"});
    r.netAvgPrice = pnlReportNumber(map, {"avg_price", "net_avg_price", "netAvgPrice"});
    r.brokerage = pnlReportNumber(map, {"brk", "brokerage"});
    r.pnl = pnlReportNumber(map, {"pnl", "pl", "netPL"});
    r.m2mAmount = pnlReportNumber(map, {"m2m_amt", "m2mAmount"});
    // Zero counts as not sent, so the P&L must already have been read.
    if (r.m2mAmount == 0)
        r.m2mAmount = r.pnl;
    r.netMs = pnlReportNumber(map, {"net_qty_pct", "netMs"});
    r.lots = pnlReportNumber(map, {"lots"});
    r.netLotPct = pnlReportNumber(map, {"net_lot_pct", "netLotPct"});
    r.wbaPrice = pnlReportNumber(map, {"wba_price", "wbaPrice"});
    // This needs the net quantity, average price and brokerage read above; a nonzero price from
    // the server is kept as it is.
    if (r.wbaPrice == 0)
        r.wbaPrice = wbaRule(r.netQty, r.netAvgPrice, r.brokerage);
    r.openPositions = ProfitAndLossOpenPosition::parseList(map.value(QLatin1String("open_positions")));
    r.ourPnl = pnlReportNumber(map, {"our_pnl", "ourPnl"});
    r.ourBrk = pnlReportNumber(map, {"our_brk", "ourBrk"});
    r.ourPercent = pnlReportNumber(map, {"our_percent", "plPercent", "pl_percent"});
    r.ourPercentage = r.legsOurPercentage();
    r.canDrill = map.value(QLatin1String("can_drill")) == QJsonValue(true);
    r.hasChildren = map.value(QLatin1String("has_children")) == QJsonValue(true);
    r.nodeType = pnlReportText(map, {"node_type"});
    r.userCount = swpOptionalInt(jsonFirstGiven(map, {"user_count", "userCount"})).value_or(0);
    r.cmp = pnlReportNumber(map, {"cmp"});
    // Built last, from the ids, exchange and symbol as finally settled; computing it earlier would
    // miss the symbol's fallback.
    r.id = NetPosition::summaryId(r.profileId, r.symbolId, r.exchange, r.symbol);
    return r;
}

SymbolWisePositionFigures SymbolWisePositionRules::figures(const SymbolWisePositionReport& row,
                                                           const PositionQuoteBook& book, bool spread) {
    SymbolWisePositionFigures f;
    // Binds to the base part of the row without copying it, for the price rules that take a net
    // position.
    const NetPosition& net = row;
    const std::optional<PositionQuote> quote = NetPositionLivePnl::quoteFor(book, net);
    f.cmp = NetPositionLivePnl::markPrice(net, quote, book, spread).value_or(row.cmp);
    if (row.openPositions.isEmpty()) {
        f.m2m = NetPositionLivePnl::liveM2m(net, quote, book, spread);
        // The house takes the other side of the user's result, hence the minus: an M2M of 200 at
        // 40 percent gives -80.
        f.ourM2m = -(f.m2m * row.ourPercent / 100);
        return f;
    }
    double live = 0, ours = 0;
    for (const ProfitAndLossOpenPosition& leg : row.openPositions) {
        const double m = PositionSummaryFigureRules::legM2m(leg, book, spread);
        live += m;
        // A leg's own percentage wins when above 0, else the row's applies. Legs of 100 at 30
        // percent and 50 with none, on a row at 40, give 30 + 20, so the M2M is 150 and our part
        // -50.
        ours += m * (leg.pnlSharingPct > 0 ? leg.pnlSharingPct : row.ourPercent) / 100;
    }
    f.m2m = live;
    f.ourM2m = -ours;
    return f;
}

QStringList SymbolWisePositionRules::collectSymbols(const QList<SymbolWisePositionReport>& rows) {
    // The shared collector takes summary rows, so each report row is wrapped in one that carries
    // nothing but its open positions.
    QList<PositionSummaryPLRow> legs;
    legs.reserve(rows.size());
    for (const SymbolWisePositionReport& row : rows) {
        PositionSummaryPLRow r;
        r.openPositions = row.openPositions;
        legs.append(std::move(r));
    }
    QStringList out = PositionSummaryFigureRules::collectSymbols(legs);
    // The set starts with the names already collected, so a row's symbol is not added a second
    // time; the list beside it keeps the order, which a QSet does not.
    QSet<QString> seen(out.begin(), out.end());
    for (const SymbolWisePositionReport& row : rows)
        for (const QString& s : {row.symbol.trimmed(), row.symbolTitle.trimmed()})
            if (!s.isEmpty() && !seen.contains(s)) {
                seen.insert(s);
                out.append(s);
            }
    return out;
}

QList<SymbolWisePositionReport> SymbolWisePositionRules::filtered(QList<SymbolWisePositionReport> rows,
                                                                  const QString& exchange,
                                                                  std::optional<qint64> exchangeId,
                                                                  const QString& symbol,
                                                                  std::optional<qint64> symbolId) {
    const QString ex = exchange.trimmed(), sym = symbol.trimmed();
    const bool byExchange = !(exchangeId && *exchangeId >= 1) && !ex.isEmpty();
    const bool bySymbol = !(symbolId && *symbolId >= 1) && !sym.isEmpty();
    if (!byExchange && !bySymbol)
        return rows;
    QList<SymbolWisePositionReport> out;
    for (SymbolWisePositionReport& row : rows) {
        if (byExchange && row.exchange.compare(ex, Qt::CaseInsensitive) != 0)
            continue;
        // A row is dropped only when neither its symbol nor its title matches, so the user may
        // have picked either. The match is on the whole name: "GOLD" does not keep "GOLDM".
        if (bySymbol && row.symbol.compare(sym, Qt::CaseInsensitive) != 0 &&
            row.symbolTitle.compare(sym, Qt::CaseInsensitive) != 0)
            continue;
        out.append(std::move(row));
    }
    return out;
}

} // namespace brakenvale
