// The symbol-wise and exchange-wise reports: the readers' keys and failures, the live figure
// rules (an open position priced from its numbers as the text path prices it, a side read as
// the position reads it), and the screen over a hand-driven market: live columns only on a held
// quote, the row's dialogs with its exchange, symbol and ids, the holds released, the export
// read back.
#include "core/utils/decimal_amount.h"
#include "features/pnl_reports/data/position_summary_remote_data_source.h"
#include "features/pnl_reports/presentation/desktop/position_summary_columns.h"
#include "features/pnl_reports/presentation/desktop/position_summary_report_view.h"
#include "features/pnl_reports/presentation/desktop/realised_pl_dialog.h"
#include "features/positions/domain/net_position_dialog_opener.h"
#include "features/positions/domain/position_summary_live_pnl.h"
#include "features/trades/domain/todays_trades_reader.h"
#include "features/trades/domain/trade.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/features/pnl_reports/report_fake_market.h"
#include "tests/support/json_text.h"
#include "tests/support/run_task.h"
#include "tests/support/saved_export_reader.h"
#include "tests/support/table_columns.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <variant>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// Follows a summary row from the server's JSON to a clickable cell: first the readers, then the
// arithmetic on plain rows, then the whole screen, its columns alone and the realised P&L dialog.
// The screen tests share one fixture that queues replies, moves the market by hand and records the
// dialogs asked for. A reply must be queued before the load that takes it, and a tick counts only
// once the rows are in. Loading and repainting are deferred, so the tests wait for the load and
// flush pending changes before reading what a tick changed.
TEST(PositionSummaryRecords, RowsReadTheirKeysAndAliases) {
    // A null counts as absent, so release_pl gives way to released_pl, and an amount sent as text
    // is still read as a number. With neither id nor symbol_id the key is built as exchange, bar,
    // symbol.
    const PositionSummaryPLRow noId = PositionSummaryPLRow::symbolWiseFromApi(
        jsonObject(R"({"exchange":"NSE","symbol":"NIFTY","release_pl":null,"released_pl":12.5,"net_pl":"-40.25"})"));
    EXPECT_EQ(noId.id, "NSE|NIFTY");
    EXPECT_DOUBLE_EQ(noId.releasePl, 12.5);
    EXPECT_DOUBLE_EQ(noId.netPl, -40.25);
    // The key falls back in order: id first, trimmed, then symbol_id, then the exchange and symbol
    // pair. Dialogs, repaints and lookups depend on the row's key, so a change in this order
    // changes which row they find.
    EXPECT_EQ(PositionSummaryPLRow::symbolWiseFromApi(jsonObject(R"({"symbol_id":57,"symbol":"X"})")).id, "57");
    EXPECT_EQ(PositionSummaryPLRow::symbolWiseFromApi(jsonObject(R"({"id":" 9 ","symbol_id":57})")).id, "9");
    const PositionSummaryPLRow titled =
        PositionSummaryPLRow::symbolWiseFromApi(jsonObject(R"({"symbol":"","symbol_title":"GOLD 05DEC"})"));
    EXPECT_EQ(titled.displaySymbol(), "GOLD 05DEC");
    EXPECT_EQ(titled.dialogSymbol(), "GOLD 05DEC") << "an empty symbol passes its title to the dialogs";

    // The exchange reply uses camel case keys, and a reply without an exchange id or positions
    // reads as 0 and an empty list, not as a failure.
    const PositionSummaryPLRow mcx =
        PositionSummaryPLRow::exchangeWiseFromApi(jsonObject(R"({"exchange":"MCX","realisedPL":10,"totalPL":4})"));
    EXPECT_EQ(mcx.exchange, "MCX");
    EXPECT_DOUBLE_EQ(mcx.releasePl, 10);
    EXPECT_DOUBLE_EQ(mcx.netPl, 4);
    EXPECT_EQ(mcx.exchangeId, 0);
    EXPECT_TRUE(mcx.openPositions.isEmpty());
    // "releasePL" is the symbol row's alias, not the exchange row's.
    EXPECT_DOUBLE_EQ(PositionSummaryPLRow::exchangeWiseFromApi(jsonObject(R"({"releasePL":3})")).releasePl, 0);

    // The flat our_pnl is null here, so the value comes from the nested "our" object, where the
    // shorter names pnl, brokerage and sharing_pct stand for the three figures.
    const QJsonObject nested = jsonObject(R"({"our_pnl":null,"our":{"pnl":"12.5","brokerage":4,"sharing_pct":7}})");
    EXPECT_DOUBLE_EQ(ReportOurFieldsParser::ourPnl(nested), 12.5);
    EXPECT_DOUBLE_EQ(ReportOurFieldsParser::ourBrk(nested), 4);
    EXPECT_DOUBLE_EQ(ReportOurFieldsParser::pnlSharingPct(nested), 7);
    // A nested brk_sharing_pct is not one of the keys read, so the share stays 0 even though a 5
    // was sent.
    EXPECT_DOUBLE_EQ(ReportOurFieldsParser::brkSharingPct(jsonObject(R"({"our":{"brk_sharing_pct":5}})")), 0);
    // An "our" that is an array instead of an object yields 0 and does not fail the row.
    EXPECT_DOUBLE_EQ(ReportOurFieldsParser::ourPnl(jsonObject(R"({"our":[1]})")), 0);
}

// The request test looks only at the URLs asked for, so an empty response is enough to let each
// getter run to its end.
QCoro::Task<ApiResponse> summaryEmptyReply() {
    co_return ApiResponse{};
}

TEST(PositionSummaryRecords, RepliesAndTheirFailures) {
    using Source = PositionSummaryRemoteDataSource;
    // Gives the failure's message, or a null string on success, so a reply that is wrongly
    // accepted fails the comparison with the expected text.
    const auto failure = [](PositionSummaryGroup g, const char* body) {
        const Result<PositionSummaryPLResult> r = Source::readReply(g, QJsonDocument::fromJson(body).object());
        return r.isFailure() ? r.failure().message() : QString();
    };
    // A list under data is no payload: the reader wants an object there, and the message names the
    // report that was asked for.
    EXPECT_EQ(failure(PositionSummaryGroup::symbol, R"({"success":true,"data":[]})"),
              "Symbol wise report response is missing payload.");
    EXPECT_EQ(failure(PositionSummaryGroup::exchange, R"({"success":true})"),
              "Exchange wise report response is missing payload.");
    EXPECT_EQ(failure(PositionSummaryGroup::exchange, R"({"success":false})"), "Failed to fetch exchange wise report.");
    // The server's own message wins over the general one and is trimmed first; the general text is
    // used when no message came.
    EXPECT_EQ(failure(PositionSummaryGroup::symbol, R"({"success":false,"message":" Denied "})"), "Denied");

    const Result<PositionSummaryPLResult> read = Source::readReply(
        PositionSummaryGroup::symbol,
        QJsonDocument::fromJson(R"({"success":true,"data":{"records":[{"symbol":"A"},3,{"symbol":"B"}]}})").object());
    ASSERT_TRUE(read.isOk());
    EXPECT_EQ(read.value().rows.size(), 2) << "entries that are not objects are skipped";
    EXPECT_EQ(read.value().summary, SymbolWisePLSummary{}) << "no summary: all zeros";
    // The count may arrive as text, "12" reading as 12.
    EXPECT_EQ(SymbolWisePLSummary::fromApi(jsonObject(R"({"realisedPnl":5,"recordCount":"12"})")).recordCount, 12);

    // The request: the exchange's name ("All" is none) and the symbol, trimmed.
    QStringList urls;
    // The source takes both its transport and its URL builder as functions, so the test sees
    // exactly which group and filters reach a URL without any network.
    Source source(
        [&urls](QString url) {
            urls << url;
            return summaryEmptyReply();
        },
        [](PositionSummaryGroup g, const SymbolWisePLQuery& q) {
            return QStringLiteral("%1|%2|%3").arg(g == PositionSummaryGroup::symbol ? "s" : "e", q.exchange, q.symbol);
        });
    (void)runTask(source.getSymbolWisePLReport({.exchange = "MCX", .symbol = "GOLD"}));
    (void)runTask(source.getExchangeWisePLReport());
    // The exchange report takes no filter, so both filter parts of its URL are empty.
    EXPECT_EQ(urls, (QStringList{"s|MCX|GOLD", "e||"}));
}

// A current price of 0 means no price was stored: with no quote either, such a leg is worth its
// unrealised figure, so the defaults build a leg that depends on the quote book.
ProfitAndLossOpenPosition summaryLeg(QString symbol, QString side, double qty, double entry, double current = 0,
                                     double unrealised = 0) {
    ProfitAndLossOpenPosition leg;
    leg.symbol = std::move(symbol);
    leg.side = std::move(side);
    leg.quantity = qty;
    leg.entryPrice = entry;
    leg.currentPrice = current;
    leg.unrealizedPnl = unrealised;
    return leg;
}

// Two routes price the same leg and must agree, since a screen using one would otherwise differ
// from code using the other. The seven legs run with the spread off and on, 14 comparisons, and
// fixed amounts follow because agreement alone does not show what the amount is.
TEST(PositionSummaryFigures, AnOpenPositionIsPricedFromItsNumbersAsTheRecordPathPricesIt) {
    PositionQuoteBook book;
    book.quotes.insert("GOLD", PositionQuote{.bid = 110, .ask = 111, .last = 110.5});
    book.quotes.insert("SPREADONLY", PositionQuote{.spreadPct = 2, .spreadActive = true});
    book.quotes.insert("DEAD", PositionQuote{});
    // The list mixes what replies may hold: a negative quantity on a sell, a symbol with spaces in
    // lower case, and legs with no quote, with a spread but no price, or with an empty quote.
    const QList<ProfitAndLossOpenPosition> legs{
        summaryLeg("GOLD", "BUY", 2, 100),
        summaryLeg("GOLD", "SELL", -3, 120),
        summaryLeg(" gold ", "sell", 1, 100, 105),
        summaryLeg("SILVER", "BUY", 4, 50, 52, 9),     // no quote: the stored price
        summaryLeg("SILVER", "SELL", 4, 50, 0, -7),    // nothing stored: its own P&L
        summaryLeg("SPREADONLY", "SELL", 1, 100, 100), // a spread without a price
        summaryLeg("DEAD", "BUY", 1, 10, 12),          // an unusable quote counts as none
    };
    for (const ProfitAndLossOpenPosition& leg : legs)
        for (const bool spread : {false, true})
            EXPECT_DOUBLE_EQ(PositionSummaryFigureRules::legM2m(leg, book, spread),
                             PositionSummaryLivePnl::livePositionM2m(leg, book, spread))
                << leg.symbol.toStdString() << " " << leg.side.toStdString() << " spread " << spread;

    // A side the position reads as a buy ("" and " buy ") is priced as a buy.
    EXPECT_DOUBLE_EQ(PositionSummaryFigureRules::legM2m(summaryLeg("GOLD", "", 2, 100), book, false), 20);
    // The buy closes at the bid: 2 x (110 - 100) = 20. The last price would give 21 and the ask
    // 22, so the result also shows which price was used.
    EXPECT_DOUBLE_EQ(PositionSummaryFigureRules::legM2m(summaryLeg("GOLD", " buy ", 2, 100), book, false), 20);
}

// The quote book stays empty throughout, so every M2M here comes from the row or from a leg's
// stored figures.
TEST(PositionSummaryFigures, RowFiguresFollowTheRules) {
    const PositionQuoteBook book;
    PositionSummaryPLRow row;
    row.releasePl = 1000;
    row.m2m = 40;
    row.pnlSharingPct = 20;
    row.ourPnl = 999; // ignored while a percentage is known
    // Brokerage is a cost whichever sign the server sends, so both signs give 1000 + 40 - 50 =
    // 990. The house takes the other side of the client's result: 20% of 1000 is -200 and 20% of
    // 40 is -8, together -208.
    for (const double brokerage : {-50.0, 50.0}) {
        row.brokerage = brokerage;
        const PositionSummaryFigures f = PositionSummaryFigureRules::figures(row, book, false);
        EXPECT_DOUBLE_EQ(f.m2m, 40) << "no open position: the server's M2M";
        EXPECT_DOUBLE_EQ(f.netPl, 990) << brokerage;
        EXPECT_DOUBLE_EQ(f.brokerage, 50);
        EXPECT_DOUBLE_EQ(f.ourPnl, -200);
        EXPECT_DOUBLE_EQ(f.ourM2m, -8);
        EXPECT_DOUBLE_EQ(f.ourBrk, 0);
        EXPECT_DOUBLE_EQ(f.ourShare, -208);
    }
    // With no percentage known the server's own share is used as sent, 999, and the house's
    // brokerage of -6 is shown without its sign.
    row.pnlSharingPct = 0;
    row.ourBrk = -6;
    EXPECT_DOUBLE_EQ(PositionSummaryFigureRules::figures(row, book, false).ourPnl, 999);
    EXPECT_DOUBLE_EQ(PositionSummaryFigureRules::figures(row, book, false).ourBrk, 6);
    // With open positions the server's M2M is never shown; a leg's own positive share counts.
    row.pnlSharingPct = 10;
    // This leg has neither a quote nor a stored price, so its M2M is its own 30; with the second
    // leg's 20 the row shows 50 in place of the server's 40.
    ProfitAndLossOpenPosition leg = summaryLeg("X", "BUY", 1, 10, 0, 30);
    leg.pnlSharingPct = 50;
    // The second leg has no share of its own and falls back to the row's 10%, so the house's M2M
    // is -(15 + 2) = -17.
    row.openPositions = {leg, summaryLeg("Y", "BUY", 1, 10, 0, 20)};
    const PositionSummaryFigures f = PositionSummaryFigureRules::figures(row, book, false);
    EXPECT_DOUBLE_EQ(f.m2m, 50);
    EXPECT_DOUBLE_EQ(f.ourM2m, -(30 * 0.5 + 20 * 0.1));
    // The leg's 50% also replaces the row's 10% for the realised part: half of 1000, with the sign
    // turned.
    EXPECT_DOUBLE_EQ(f.ourPnl, -500) << "the first leg's share of 50";
    // Totals over no rows must come out as plain zero.
    EXPECT_EQ(PositionSummaryFigureRules::totals({}, book, false).ourShare, 0);
}

// A row's figures made of others are the sums of those others as the row shows them, to the
// paisa: NET PNL is RELEASE PL + M2M - BRK and OUR % is OUR PNL + OUR M2M + OUR BRK, as written.
TEST(PositionSummaryFigures, ARowsSumsAddItsFiguresAsShown) {
    const PositionQuoteBook book;
    // The expected sums are kept as text because the rule concerns the digits on screen; a
    // difference of half a paisa would be lost or blurred in a comparison of doubles.
    const struct {
        const char* name;
        double releasePl, m2m, brokerage, pct;
        const char* net;
        const char* ourShare;
    } cases[] = {
        // -1 + 0.005 is -0.995, which alone would read -1.00; the row reads -1.00 + 0.01.
        {"a loss less half a paisa of M2M", -1, 0.005, 0, 0, "-0.99", "0.00"},
        {"half a paisa of M2M less a paisa of brokerage", 0, 0.005, 0.01, 0, "0.00", "0.00"},
        {"whole paise", 1200.5, -300.25, 40, 0, "860.25", "0.00"},
        // OUR PNL 0.10 and OUR M2M -0.005 (shown -0.01): 0.09, where 0.095 would read 0.10.
        {"the house's shares", -1, 0.05, 0, 10, "-0.95", "0.09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PositionSummaryPLRow row;
        row.releasePl = c.releasePl;
        row.m2m = c.m2m;
        row.brokerage = c.brokerage;
        row.pnlSharingPct = c.pct;
        const PositionSummaryFigures f = PositionSummaryFigureRules::figures(row, book, false);
        // In the second case 0.005 is shown as 0.01, so less 0.01 the net is 0.00, while rounding
        // only the unrounded sum of -0.005 would give another figure. Summing before rounding
        // breaks this test.
        EXPECT_EQ(realToFixed(f.netPl), QString::fromLatin1(c.net));
        EXPECT_EQ(realToFixed(f.ourShare), QString::fromLatin1(c.ourShare));
    }
}

// The ids and the symbol stay optional so that a value left out can be told from a 0 or an empty
// text passed on by mistake.
struct SummaryM2mCall {
    QString exchange;
    std::optional<qint64> exchangeId;
    std::optional<QString> symbol;
    std::optional<qint64> symbolId;
};

// Stands in for the net position dialog: it opens nothing and keeps the arguments of each call in
// order.
class SummaryFakeM2m final : public NetPositionDialogOpener {
public:
    void open(QWidget*, const QString& exchange, std::optional<qint64> exchangeId, const std::optional<QString>& symbol,
              std::optional<qint64> symbolId) override {
        calls.push_back({exchange, exchangeId, symbol, symbolId});
    }
    std::vector<SummaryM2mCall> calls;
};

// The services hold pointers into this object, so it must stay where it was built for as long as a
// view lives. The window is declared last and is therefore destroyed first, taking its child views
// with it while the market and recorders they still call exist.
struct SummaryViewFixture {
    ReportFakeMarket market;
    SummaryFakeM2m m2m;
    // Replies are used up front to back, one per load, whichever report asks.
    std::deque<Result<PositionSummaryPLResult>> replies;
    std::vector<SymbolWisePLQuery> asked;
    // The exchange and optional symbol of each realised P&L request, in the order of the taps.
    std::vector<std::pair<QString, std::optional<QString>>> realised;
    ScriptedTableExports exports;
    // Read anew at each call to the role service, so a test sets it before building the view that
    // should see it.
    QString role = "master";
    std::unique_ptr<QWidget> window = makeWindow();

    QCoro::Task<Result<PositionSummaryPLResult>> next() {
        // A load with nothing queued gets a failure instead of waiting for ever, so an unplanned
        // load ends as a failed one. The reply is copied out before it is removed from the queue.
        Result<PositionSummaryPLResult> r =
            replies.empty() ? Result<PositionSummaryPLResult>(ServerFailure("none")) : replies.front();
        if (!replies.empty())
            replies.pop_front();
        co_return r;
    }
    PositionSummaryServices services() {
        PositionSummaryServices s;
        s.loadSymbolWise = [this](SymbolWisePLQuery q) {
            asked.push_back(q);
            return next();
        };
        s.loadExchangeWise = [this] {
            // The exchange report has no filters; an empty query is still recorded so that asked
            // counts the loads of both reports.
            asked.push_back({});
            return next();
        };
        // A plain pointer to a fixture member: the view does not own it.
        s.m2m = &m2m;
        s.openRealised = [this](QWidget*, QString exchange, std::optional<QString> symbol) {
            realised.emplace_back(exchange, symbol);
        };
        ProfitAndLossServices& c = s.common;
        // Quotes, holds and change notices all come from the fake market; the remaining common
        // services are filled in below.
        market.serve(c);
        c.role = [this] { return role; };
        c.spreadAware = [] { return false; };
        c.exporter = &exports.exporter;
        return s;
    }
    // Every row has the same figures, so expected values can be worked out by hand: release 100,
    // brokerage 10 once its sign is dropped, and a server M2M of 7 that counts only when no leg
    // symbol is given.
    static PositionSummaryPLRow row(QString exchange, QString symbol, qint64 exchangeId, qint64 symbolId,
                                    QString legSymbol = {}) {
        PositionSummaryPLRow r;
        r.exchange = std::move(exchange);
        r.symbol = std::move(symbol);
        r.exchangeId = exchangeId;
        r.symbolId = symbolId;
        // The same exchange and symbol form as the reader's fallback key, which the tests use to
        // look rows up.
        r.id = r.exchange + "|" + r.symbol;
        r.releasePl = 100;
        r.brokerage = -10;
        r.m2m = 7;
        r.pnlSharingPct = 25;
        // With a leg symbol the row has one buy of 2 at 100, so it takes a hold on that symbol and
        // its M2M is 2 x (bid - 100).
        if (!legSymbol.isEmpty())
            r.openPositions = {summaryLeg(legSymbol, "BUY", 2, 100)};
        return r;
    }
    // A negative count means "as many as the rows"; a test passes its own to tell the server's
    // count from the number of rows loaded.
    static PositionSummaryPLResult result(QList<PositionSummaryPLRow> rows, qint64 count = -1) {
        PositionSummaryPLResult r;
        r.rows = std::move(rows);
        r.summary.releasePl = 200;
        r.summary.brokerage = -20;
        r.summary.recordCount = count < 0 ? r.rows.size() : count;
        return r;
    }
};

// Columns are found by id because their positions differ between layouts: the client's has M2M
// before the realised figure. An unknown id gives -1.
int summaryColumnOf(const ViewDataTableModel& model, const QString& id) {
    for (int c = 0; c < model.columns().size(); ++c)
        if (model.columns()[c].id == id)
            return c;
    return -1;
}

// The key is turned into the row's present place, so the check holds whatever order the table is
// sorted in.
QString summaryCellText(const ViewDataTableModel& model, const QString& key, const QString& column) {
    return model.data(model.index(model.displayRowOfKey(key), summaryColumnOf(model, column))).toString();
}

TEST(PositionSummaryReportView, AHeldQuoteRepricesOnlyTheLiveColumnsAndTheRowsOpenTheirDialogs) {
    SummaryViewFixture f;
    f.replies.push_back(SummaryViewFixture::result(
        {SummaryViewFixture::row("MCX", "GOLD", 2, 0, "GOLD"), SummaryViewFixture::row("NSE", "NIFTY", 0, 57)}, 9));
    auto* view = new PositionSummaryReportView(f.services(), PositionSummaryGroup::symbol, f.window.get());
    view->resize(1100, 500);
    view->show();
    // Both conditions are needed: loading may be false before the load has begun, and rows may be
    // in before the load has finished.
    ASSERT_TRUE(waitUntil([&] { return view->table()->model().rowCount() == 2 && !view->loadStatus().loading; }));
    QApplication::processEvents();
    ASSERT_EQ(f.asked.size(), 1u);
    EXPECT_EQ(f.asked.back(), SymbolWisePLQuery{});
    EXPECT_EQ(view->recordCount(), 9) << "the server's count, not the rows'";
    // One hold for the one open position; NIFTY has no position and needs none.
    EXPECT_EQ(f.market.held.value("GOLD"), 1);
    ViewDataTableModel& model = view->table()->model();
    // Each cell is read once before the spy is set, so the changes counted later come from the
    // ticks and not from first reads.
    for (int r = 0; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            (void)model.data(model.index(r, c));
    EXPECT_EQ(summaryCellText(model, "NSE|NIFTY", "brokerage"), "10.00") << "brokerage as its absolute value";
    // Totals are worked out later than the rows, so the pending work is flushed before they are
    // read.
    view->flushFigures();
    EXPECT_EQ(view->totals().value("exchange"), "Total");
    EXPECT_EQ(view->totals().value("brokerage"), "20.00");

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The fake market tells its listeners of any tick, so the view itself must find that no held
    // quote has changed and repaint nothing.
    f.market.tick("SILVER", 50);
    model.flushPendingChanges();
    EXPECT_EQ(view->liveRepaints(), 0);
    EXPECT_EQ(changed.count(), 0);
    f.market.tick("GOLD", 110); // 2 x (110 - 100)
    model.flushPendingChanges();
    EXPECT_EQ(view->liveRepaints(), 1);
    ASSERT_GE(changed.count(), 1);
    // Each signal covers a range of columns from its first to its second index, so every column
    // within the range is checked, not only its ends.
    for (const auto& args : changed)
        for (int c = args.at(0).toModelIndex().column(); c <= args.at(1).toModelIndex().column(); ++c)
            EXPECT_TRUE(PositionSummaryReportView::liveColumnIds().contains(model.columns()[c].id))
                << model.columns()[c].id.toStdString();
    EXPECT_EQ(summaryCellText(model, "MCX|GOLD", "m2m"), "20.00");
    // Release 100 plus M2M 20 less brokerage 10.
    EXPECT_EQ(summaryCellText(model, "MCX|GOLD", "netPL"), "110.00");
    view->flushFigures();
    // GOLD's live 20 plus the 7 the server sent for NIFTY, which has no open position.
    EXPECT_EQ(view->totals().value("m2m"), "27.00");

    // M2M: the row's exchange and symbol, ids below 1 left out; realised P&L: exchange and symbol.
    const int gold = model.displayRowOfKey("MCX|GOLD");
    const int nifty = model.displayRowOfKey("NSE|NIFTY");
    // The link's handler is called directly, so no mouse position or scrolling is involved.
    model.cellAt(gold, summaryColumnOf(model, "m2m")).onTap();
    model.cellAt(nifty, summaryColumnOf(model, "m2m")).onTap();
    ASSERT_EQ(f.m2m.calls.size(), 2u);
    EXPECT_EQ(f.m2m.calls[0].exchange, "MCX");
    EXPECT_EQ(f.m2m.calls[0].exchangeId, std::optional<qint64>(2));
    EXPECT_EQ(f.m2m.calls[0].symbol, std::optional<QString>("GOLD"));
    EXPECT_EQ(f.m2m.calls[0].symbolId, std::nullopt);
    EXPECT_EQ(f.m2m.calls[1].exchangeId, std::nullopt);
    EXPECT_EQ(f.m2m.calls[1].symbolId, std::optional<qint64>(57));
    model.cellAt(gold, summaryColumnOf(model, "releasePL")).onTap();
    ASSERT_EQ(f.realised.size(), 1u);
    EXPECT_EQ(f.realised[0].first, "MCX");
    EXPECT_EQ(f.realised[0].second, std::optional<QString>("GOLD"));

    // The export prices the moment it starts, with the table's ten columns.
    f.exports.saveDialog.answer = f.exports.dir.filePath("symbol.xlsx");
    ASSERT_EQ(runTask(view->exportReport(TableExportService::Format::xlsx)), ScreenExportOutcome::saved);
    const SavedSheet sheet = readSavedSheet(f.exports.dir.filePath("symbol.xlsx"));
    // The header is found by its first titles, since other lines may come before it; the check
    // that follows guards the index used on the next line.
    const int header = sheet.findRow({"EXCH", "SYMBOL", "RELEASE PL"});
    ASSERT_GE(header, 0);
    EXPECT_EQ(sheet.rows[header].size(), 10);
    const int row = sheet.findRow({"MCX", "GOLD"});
    ASSERT_GE(row, 0);
    EXPECT_EQ(sheet.rows[row].value(sheet.column(header, "M2M")), "20.00");
    EXPECT_EQ(sheet.rows[row].value(sheet.column(header, "BRK")), "10.00");

    // A reload to no rows lets every hold go; so does the end of the screen.
    f.replies.push_back(SummaryViewFixture::result({}));
    ASSERT_TRUE(runTask(view->view()));
    EXPECT_EQ(f.market.holds(), 0);
    // A held row is loaded again so that the view has something to let go when it is destroyed.
    f.replies.push_back(SummaryViewFixture::result({SummaryViewFixture::row("MCX", "GOLD", 2, 0, "GOLD")}));
    ASSERT_TRUE(runTask(view->view()));
    EXPECT_EQ(f.market.holds(), 1);
    // Deleting a child takes it off its parent, so the window will not delete it a second time.
    delete view;
    EXPECT_EQ(f.market.holds(), 0);
}

// The first view stays open under the same window while the client's is built, so the recorded
// calls and the queue are shared by both.
TEST(PositionSummaryReportView, TheExchangeReportAndTheClientLayouts) {
    SummaryViewFixture f;
    f.replies.push_back(SummaryViewFixture::result({SummaryViewFixture::row("MCX", "", 2, 0)}));
    auto* exchange = new PositionSummaryReportView(f.services(), PositionSummaryGroup::exchange, f.window.get());
    ASSERT_TRUE(
        waitUntil([&] { return exchange->table()->model().rowCount() == 1 && !exchange->loadStatus().loading; }));
    EXPECT_EQ(exchange->filterBar(), nullptr) << "no filter";
    ViewDataTableModel& model = exchange->table()->model();
    model.cellAt(0, summaryColumnOf(model, "releasePL")).onTap();
    model.cellAt(0, summaryColumnOf(model, "m2m")).onTap();
    ASSERT_EQ(f.realised.size(), 1u);
    // The row also has a symbol field, empty here; the exchange report passes no symbol at all
    // instead of an empty one.
    EXPECT_EQ(f.realised[0].second, std::nullopt) << "the exchange's trades, no symbol";
    ASSERT_EQ(f.m2m.calls.size(), 1u);
    EXPECT_EQ(f.m2m.calls[0].symbol, std::nullopt);

    // Ids and titles are joined in order, so a moved, renamed, added or dropped column changes the
    // text.
    const auto ids = [](const QList<ViewTableColumn>& columns) {
        QStringList out;
        for (const ViewTableColumn& c : columns)
            out << c.id + ":" + c.label;
        return out.join(',');
    };
    EXPECT_EQ(ids(positionSummaryColumns(PositionSummaryGroup::symbol, true).columns()),
              "exchange:EXCH,symbol:SYMBOL,m2m:M2M,releasePL:REALISED P/L,brokerage:BRK,netPL:NET PNL");
    EXPECT_EQ(ids(positionSummaryColumns(PositionSummaryGroup::exchange, false).columns()),
              "exchange:EXCH,releasePL:RELEASE PL,m2m:M2M,brokerage:BRK,netPL:NET PNL,ourPnl:OUR PNL,"
              "ourM2m:OUR M2M,ourBrk:OUR BRK,ourPercent:OUR %");

    // The role and the reply are both set before the second view exists, because its layout and
    // first load depend on them.
    f.role = "Client";
    f.replies.push_back(SummaryViewFixture::result({SummaryViewFixture::row("MCX", "GOLD", 2, 0)}));
    auto* client = new PositionSummaryReportView(f.services(), PositionSummaryGroup::symbol, f.window.get());
    ASSERT_TRUE(waitUntil([&] { return client->table()->model().rowCount() == 1 && !client->loadStatus().loading; }));
    EXPECT_TRUE(client->isClientLayout());
    EXPECT_EQ(test::columnTitles(client->table()->model()),
              (QStringList{"EXCH", "SYMBOL", "M2M", "REALISED P/L", "BRK", "NET PNL"}));
    client->flushFigures();
    // The client's totals must leave the house's share out as well as its columns, or the figure
    // would still reach the client's view.
    EXPECT_FALSE(client->totals().contains("ourPercent"));
}

// The reports' columns as their tables read them: each sorts by its value (the live figures as
// priced), the export writes what the cells show, and the links open their row.
TEST(PositionSummaryColumns, EachColumnSortsByItsValueExportsItsCellAndLinksItsRow) {
    using Row = PositionSummaryPLRow;
    std::vector<Row> rows;
    // The small remainders make values repeat and stand out of order: five symbols over 30 rows,
    // and releases from -3.25 to 2.75, so the sorts meet ties and negatives.
    for (int i = 0; i < 30; ++i) {
        Row r;
        r.id = QString::number(i);
        r.exchange = i % 2 ? "MCX" : "NSE";
        r.symbol = QStringLiteral("S%1").arg((i * 7) % 5);
        r.releasePl = double((i * 5) % 7) - 3.25;
        rows.push_back(r);
    }
    // The row's own m2m is left at 0, so only a column that asks the figures function can sort as
    // expected. Row 0 gives -4 and row 1 gives 13 % 9 - 4 = 0.
    const auto m2mOf = [](const Row& r) { return double((r.id.toInt() * 13) % 9) - 4; };
    std::vector<QString> opened;
    const TableColumnDescriptions<Row> columns = positionSummaryColumns(
        PositionSummaryGroup::symbol, false,
        {.figures = [m2mOf](const Row& r) { return PositionSummaryFigures{.m2m = m2mOf(r), .ourShare = -m2mOf(r)}; },
         .openRealised = [&opened](const Row& r) { opened.push_back("realised " + r.id); },
         .openM2m = [&opened](const Row& r) { opened.push_back("m2m " + r.id); }});
    using Key = std::variant<double, QString>;
    // Keys are a number or a text, so amounts are compared by value and not by their digits as
    // written. The share is the M2M negated, which makes a mix-up of the two columns show as
    // reversed order.
    const std::vector<std::pair<QString, std::function<Key(const Row&)>>> sorts{
        {"exchange", [](const Row& r) { return Key(r.exchange); }},
        {"symbol", [](const Row& r) { return Key(r.displaySymbol()); }},
        {"releasePL", [](const Row& r) { return Key(r.releasePl); }},
        {"m2m", [m2mOf](const Row& r) { return Key(m2mOf(r)); }},
        {"ourPercent", [m2mOf](const Row& r) { return Key(-m2mOf(r)); }},
    };
    for (const auto& [column, keyOf] : sorts)
        test::expectTableOrderByColumn<Row, Key>(columns, rows, column, keyOf);
    test::expectExportShowsTheCells(columns, rows);
    EXPECT_EQ(columns.exportText(rows[0], columns.find("m2m")->column), "-4.00");
    EXPECT_EQ(columns.exportText(rows[0], columns.find("ourPercent")->column), "4.00") << "an amount";
    // Different rows are tapped so that the record shows both which link ran and which row it was
    // given.
    columns.cell(rows[1], columns.find("releasePL")->column).onTap();
    columns.cell(rows[2], columns.find("m2m")->column).onTap();
    EXPECT_EQ(opened, (std::vector<QString>{"realised 1", "m2m 2"}));
}

// Today's trades as "Released PL" reads them: every query kept, one GOLD trade.
class SummaryFakeTrades final : public TodaysTradesReader {
public:
    // Keeps the query, then answers with the same trade whatever was asked, so the test must check
    // the query itself.
    QCoro::Task<Result<QList<Trade>>> read(TodaysTradesQuery query) override {
        asked.push_back(query);
        Trade gold;
        gold.id = QStringLiteral("41");
        gold.symbol = QStringLiteral("GOLD");
        gold.exchange = QStringLiteral("MCX");
        co_return QList<Trade>{gold};
    }
    std::vector<TodaysTradesQuery> asked;
};

TEST(RealisedPLDialog, OneReadCarriesTheExchangeAndTheSymbolAndEndsWithTheDialog) {
    auto trades = std::make_shared<SummaryFakeTrades>();
    // Watches the reader without keeping it alive, which is how the test can tell when the last
    // owner has gone.
    std::weak_ptr<SummaryFakeTrades> alive = trades;
    std::unique_ptr<QWidget> window = makeWindow();
    RealisedPLServices services{.trades = [trades]() -> std::shared_ptr<TodaysTradesReader> { return trades; },
                                .role = [] { return QStringLiteral("master"); }};
    QWidget* content = RealisedPLDialog::content(services, "MCX", QStringLiteral("GOLD"));
    // The services' function holds a copy of the reader; clearing it leaves the test and the
    // dialog as the only possible owners.
    services = {};
    content->setParent(window.get());
    auto* screen = dynamic_cast<ReportScreen<Trade>*>(content);
    ASSERT_NE(screen, nullptr);
    // The query is waited for as well as the end of loading, since a screen that has not begun its
    // read is not loading either.
    ASSERT_TRUE(waitUntil([&] { return !trades->asked.empty() && !screen->loadStatus().loading; }));
    QApplication::processEvents();
    // Pending events have run by now, so a second read started by the first one's arrival would be
    // counted here.
    ASSERT_EQ(trades->asked.size(), 1u);
    EXPECT_EQ(trades->asked[0], (TodaysTradesQuery{QStringLiteral("MCX"), QStringLiteral("GOLD"), std::nullopt}));
    EXPECT_EQ(screen->table()->model().rowCount(), 1);
    // The test gives up its own share, so whatever still keeps the reader alive is the dialog.
    trades.reset();
    EXPECT_FALSE(alive.expired()) << "the dialog holds its reader";
    delete content;
    EXPECT_TRUE(alive.expired()) << "and lets it go with its screen";
}

} // namespace
