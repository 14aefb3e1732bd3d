/*
 * Reads symbol-wise and exchange-wise position summary rows and works out the figures shown for
 * them. Both row readers share one helper for the common fields and then add their own names and
 * id. The figure rules price each open position from the quote book, build a row's figures from
 * those prices and the server's amounts, and add up the rows for the totals. Symbols are collected
 * from the same open positions, so that the book can be fed with the quotes the pricing looks up.
 */
#include "features/pnl_reports/domain/position_summary_reports.h"

#include "core/utils/decimal_amount.h"
#include "core/utils/json_first_given.h"
#include "core/utils/json_readers.h"
#include "features/pnl_reports/domain/pnl_report_records.h"
#include "features/positions/domain/position_live_pnl.h"
#include "features/positions/domain/position_summary_live_pnl.h"

#include <cmath>
#include <initializer_list>

namespace brakenvale {

namespace {

// The nested "our" map, when the row holds one.
QJsonObject summaryOurMap(const QJsonObject& row) {
    const QJsonValue our = row.value(QLatin1String("our"));
    return our.isObject() ? our.toObject() : QJsonObject();
}

double summaryOurField(const QJsonObject& row, std::initializer_list<const char*> top,
                       std::initializer_list<const char*> nested) {
    // The row's own keys win over the nested map, even with a zero: {"our_pnl": 0, "our": {"pnl":
    // 50}} gives 0. A null counts as not given, so a null "our_pnl" there gives 50.
    QJsonValue v = jsonFirstGiven(row, top);
    if (v.isUndefined())
        v = jsonFirstGiven(summaryOurMap(row), nested);
    return lenientRealFromJson(v);
}

// Fills only what both groupings spell alike. The released and net amounts are left to each
// reader, because their accepted keys differ.
void summaryReadShared(PositionSummaryPLRow& r, const QJsonObject& map) {
    r.exchangeId = pnlReportInt(jsonFirstGiven(map, {"exchange_id", "exchangeId"}));
    r.m2m = pnlReportNumber(map, {"m2m"});
    r.brokerage = pnlReportNumber(map, {"brk", "brokerage"});
    r.pnlSharingPct = ReportOurFieldsParser::pnlSharingPct(map);
    r.ourPnl = ReportOurFieldsParser::ourPnl(map);
    r.ourBrk = ReportOurFieldsParser::ourBrk(map);
    r.brkSharingPct = ReportOurFieldsParser::brkSharingPct(map);
    r.openPositions = ProfitAndLossOpenPosition::parseList(map.value(QLatin1String("open_positions")));
}

} // namespace

double ReportOurFieldsParser::ourPnl(const QJsonObject& row) {
    return summaryOurField(row, {"our_pnl", "ourPnl"}, {"pnl", "our_pnl", "ourPnl"});
}

double ReportOurFieldsParser::ourBrk(const QJsonObject& row) {
    return summaryOurField(row, {"our_brk", "ourBrk"}, {"brokerage", "brk", "our_brk", "ourBrk"});
}

double ReportOurFieldsParser::pnlSharingPct(const QJsonObject& row) {
    return summaryOurField(row, {"pnl_sharing_pct", "pnlSharingPct", "pl_percent", "plPercent"},
                           {"pnl_sharing_pct", "pnlSharingPct", "sharing_pct"});
}

// Read from the row itself only; unlike the three readers above, it does not look in the nested
// "our" map.
double ReportOurFieldsParser::brkSharingPct(const QJsonObject& row) {
    return pnlReportNumber(row, {"brk_sharing_pct", "brkSharingPct", "brokerage_percent", "brokeragePercent"});
}

QString PositionSummaryPLRow::displaySymbol() const {
    // Trimming only decides whether the title is blank; the text returned keeps its spaces.
    return symbolTitle.trimmed().isEmpty() ? symbol : symbolTitle;
}

PositionSummaryPLRow PositionSummaryPLRow::symbolWiseFromApi(const QJsonObject& map) {
    PositionSummaryPLRow r;
    summaryReadShared(r, map);
    r.exchange = pnlReportText(map, {"exchange_name", "exch", "exchange"});
    r.symbol = pnlReportText(map, {"symbol"});
    r.symbolId = pnlReportInt(jsonFirstGiven(map, {"symbol_id", "symbolId"}));
    r.symbolTitle = pnlReportText(map, {"symbol_title"});
    r.releasePl = pnlReportNumber(map, {"release_pl", "released_pl", "realised_pnl", "releasePL"});
    r.netPl = pnlReportNumber(map, {"net_pl", "total", "netPL"});
    r.netQty = pnlReportNumber(map, {"netQty", "net_qty"});
    r.netQtyPercent = pnlReportNumber(map, {"netQtyPercent", "net_qty_percent"});
    r.avgPrice = pnlReportNumber(map, {"avgPrice", "avg_price"});
    r.wbaPrice = pnlReportNumber(map, {"wbaPrice", "wba_price"});
    r.cmp = pnlReportNumber(map, {"cmp"});
    // The id is the sent one, else the symbol id, else exchange and symbol joined: with no "id",
    // symbol id 17 gives "17", and without a symbol id exchange "EX" and symbol "GOLD" give
    // "EX|GOLD". It therefore has to be chosen after those fields are read.
    const QString id = pnlReportText(map, {"id"}).trimmed();
    if (!id.isEmpty())
        r.id = id;
    else if (r.symbolId < 1)
        r.id = r.exchange + QLatin1Char('|') + r.symbol;
    else
        r.id = QString::number(r.symbolId);
    return r;
}

PositionSummaryPLRow PositionSummaryPLRow::exchangeWiseFromApi(const QJsonObject& map) {
    PositionSummaryPLRow r;
    summaryReadShared(r, map);
    r.exchange = pnlReportText(map, {"exchange_name", "exchange"});
    r.releasePl = pnlReportNumber(map, {"release_pl", "released_pl", "realised_pnl", "realisedPL"});
    r.netPl = pnlReportNumber(map, {"net_pl", "total", "totalPL"});
    // The exchange name is the id, so two rows naming the same exchange would share it.
    r.id = r.exchange;
    return r;
}

SymbolWisePLSummary SymbolWisePLSummary::fromApi(const QJsonValue& value) {
    SymbolWisePLSummary s;
    // Anything but an object gives a summary of zeros.
    if (!value.isObject())
        return s;
    const QJsonObject map = value.toObject();
    s.m2m = pnlReportNumber(map, {"m2m"});
    s.releasePl = pnlReportNumber(map, {"release_pl", "released_pl", "realised_pnl", "realisedPnl"});
    s.brokerage = pnlReportNumber(map, {"brk", "brokerage"});
    s.netPl = pnlReportNumber(map, {"net_pl", "total"});
    s.recordCount = pnlReportInt(jsonFirstGiven(map, {"record_count", "recordCount"}));
    return s;
}

double PositionSummaryFigureRules::legM2m(const ProfitAndLossOpenPosition& leg, const PositionQuoteBook& book,
                                          bool spread) {
    // A leg that names the spread its user's fills take is marked at its user's close, as staff's
    // Net Position marks it: a client's short reads the client's buy-back whoever views it.
    if (spread || leg.spreadCarried)
        return OpenPositionSpreadPnl::m2m(leg, book);
    const bool isShort = leg.isSell();
    std::optional<PositionQuote> quote = book.quoteForSymbol(leg.symbol);
    // An unusable quote is dropped here, so that below it counts as no quote at all and lends no
    // spread to the stored price.
    if (quote && !quote->isUsable())
        quote.reset();
    std::optional<double> mark;
    if (quote)
        mark = PositionCmpWithSpread::fromQuote(*quote, isShort);
    // A stored price that is zero, negative, infinite or not a number cannot serve as a mark, and
    // the comparison is written negated so that NaN fails it too.
    if (!mark) {
        // The stored current price, with the short side's spread when the symbol has a usable
        // quote without a price; none stored: the position's own unrealised P&L.
        if (!(leg.currentPrice > 0) || !std::isfinite(leg.currentPrice))
            return leg.unrealizedPnl;
        mark = quote && isShort ? applyPositionSpread(leg.currentPrice, quote->spreadActive, quote->spreadPct,
                                                      quote->useFloorCeiling)
                                : leg.currentPrice;
    }
    // The direction comes from isSell, so the sign of the quantity is dropped to keep it from
    // being applied twice. A short of 10 or -10 entered at 100 and marked at 95 gives (100 - 95) x
    // 10 = 50 either way.
    const double q = std::fabs(leg.quantity);
    return isShort ? (leg.entryPrice - *mark) * q : (*mark - leg.entryPrice) * q;
}

PositionSummaryFigures PositionSummaryFigureRules::figures(const PositionSummaryPLRow& row,
                                                           const PositionQuoteBook& book, bool spread) {
    PositionSummaryFigures f;
    const double pct = row.pnlSharingPct;
    // Without open positions there is nothing to price, so the server's M2M is shown and shared at
    // the row's percentage. With them the server's M2M is ignored.
    if (row.openPositions.isEmpty()) {
        f.m2m = row.m2m;
        f.ourM2m = -PositionSummaryLivePnl::sharePercentOf(row.m2m, pct);
    } else {
        double live = 0, ours = 0;
        for (const ProfitAndLossOpenPosition& leg : row.openPositions) {
            const double m = legM2m(leg, book, spread);
            live += m;
            // A leg's own percentage counts when it is above 0, else the row's. Under a row at 10,
            // a leg earning 100 at 20 and one earning 50 at 0 give 20 + 5 = 25, so ourM2m is -25:
            // our side gains what the child loses.
            ours += m * (leg.pnlSharingPct > 0 ? leg.pnlSharingPct : pct) / 100;
        }
        f.m2m = live;
        f.ourM2m = -ours;
    }
    // The sign is dropped so that netPl below always subtracts a cost, however the server signed
    // it.
    f.brokerage = std::fabs(row.brokerage);
    f.ourPnl = PositionSummaryLivePnl::displayOurPnl(row.openPositions, row.ourPnl, pct, row.releasePl);
    f.ourBrk = PositionSummaryLivePnl::displayOurBrk(row.brkSharingPct, row.brokerage, row.ourBrk);
    // The figures made of others add them as the row shows them, to the paisa, so that the row's
    // cells add up.
    const auto paise = [](double amount) { return roundedReal(amount, 2); };
    // Rounding comes before adding: a release of 100.004 and an M2M of 50.004 less 20 give 100.00
    // + 50.00 - 20.00 = 130.00. Adding first would give 130.008, shown as 130.01 beside cells that
    // make 130.00.
    f.netPl = PositionAmountSum().add(paise(row.releasePl)).add(paise(f.m2m)).subtract(paise(f.brokerage)).value();
    f.ourShare = PositionAmountSum().add(paise(f.ourPnl)).add(paise(f.ourM2m)).add(paise(f.ourBrk)).value();
    return f;
}

PositionSummaryFigures PositionSummaryFigureRules::totals(const QList<PositionSummaryPLRow>& rows,
                                                          const PositionQuoteBook& book, bool spread) {
    // Each row adds its amounts as shown, to the paisa: the total is the sum of the rows on screen.
    PositionAmountSum m2m, net, ourPnl, ourM2m, ourBrk, ourShare, brokerage;
    for (const PositionSummaryPLRow& row : rows) {
        // Each row is worked out once and its figures feed all the sums, so the totals follow the
        // same pricing and fallbacks as the rows. No rows leaves nothing added.
        const PositionSummaryFigures f = figures(row, book, spread);
        m2m.add(roundedReal(f.m2m));
        net.add(roundedReal(f.netPl));
        ourPnl.add(roundedReal(f.ourPnl));
        ourM2m.add(roundedReal(f.ourM2m));
        ourBrk.add(roundedReal(f.ourBrk));
        ourShare.add(roundedReal(f.ourShare));
        brokerage.add(roundedReal(f.brokerage));
    }
    // Filled by position, so the order here must match the order of the fields in
    // PositionSummaryFigures; since all are doubles, a swap would still compile.
    return {m2m.value(),    net.value(),      ourPnl.value(),   ourM2m.value(),
            ourBrk.value(), ourShare.value(), brokerage.value()};
}

QStringList PositionSummaryFigureRules::collectSymbols(const QList<PositionSummaryPLRow>& rows) {
    QList<QList<ProfitAndLossOpenPosition>> lists;
    lists.reserve(rows.size());
    // Takes the symbols of the open positions and not the row's own, since legM2m looks up quotes
    // by leg.symbol. A row without open positions adds an empty list.
    for (const PositionSummaryPLRow& row : rows)
        lists.append(row.openPositions);
    return PositionSummaryLivePnl::collectSymbols(lists);
}

} // namespace brakenvale
