// The report frame of the kit: the Report section around a report body under the header scope
// with the top bar's exports reaching the report (the saved file read back), the live figures'
// holds by set difference and their release, quote changes that reach only the live columns,
// the export number text and the drill-down dialogs' keys.
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/header_filter_panel.h"
#include "core/widgets/desktop/screens/report_drill_down.h"
#include "core/widgets/desktop/screens/report_export_text.h"
#include "core/widgets/desktop/screens/report_live_figures.h"
#include "core/widgets/desktop/screens/report_page_wrapper.h"
#include "screen_test_rows.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/run_task.h"
#include "tests/support/saved_export_reader.h"

#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// The market watch's counted holds and quotes, by hand.
struct FakeMarket {
    // A released symbol stays here with a count of 0 instead of being removed, so a test can look
    // up one symbol after its release. The key is the exact text passed to hold, which shows
    // whether the text had been normalised.
    QHash<QString, int> counts; // per symbol text: holds minus releases
    // Counts calls, not symbols, so a sync that sends nothing can be told from one that holds and
    // releases the same symbol.
    int holdCalls = 0;
    int releaseCalls = 0;
    QHash<QString, ReportQuoteStamp> quotes; // by normalised symbol
    std::vector<std::function<void()>> listeners;

    // The functions capture this, so the market must outlive the live figures that use them,
    // including the release made when those are destroyed. Each test therefore declares the market
    // first.
    ReportLiveQuotes services() {
        ReportLiveQuotes out;
        out.hold = [this](const QStringList& symbols) {
            ++holdCalls;
            for (const QString& s : symbols)
                ++counts[s];
        };
        out.release = [this](const QStringList& symbols) {
            ++releaseCalls;
            for (const QString& s : symbols)
                --counts[s];
        };
        // The context object is ignored and no listener is ever removed, so tick may run only
        // while the live figures that registered are alive.
        out.onMarketChange = [this](QObject*, std::function<void()> f) { listeners.push_back(std::move(f)); };
        // A symbol that never ticked gives a default-constructed stamp.
        out.quoteOf = [this](const QString& s) { return quotes.value(ReportLiveFigures::normalize(s)); };
        return out;
    }
    // The quote is stored before the listeners run, so one that asks quoteOf gets the new figures.
    // The key is normalised: a tick of "gold" replaces the quote of "GOLD". Ask follows bid, so a
    // changed bid moves both.
    void tick(const QString& symbol, double bid) {
        quotes[ReportLiveFigures::normalize(symbol)] = ReportQuoteStamp{.bid = bid, .ask = bid + 1, .present = true};
        for (const auto& f : listeners)
            f();
    }
    // A sum over all symbols: a release without its hold would count as -1 and could hide a leaked
    // hold elsewhere, which is why the tests also look at single symbols.
    int held() const {
        int n = 0;
        for (int c : counts)
            n += c;
        return n;
    }
};

// The role is copied into the session function, so the services can outlive the caller's string. A
// non-null moves is written through later and must outlive the frame.
SectionFrameServices reportServices(QString role, bool signedIn = true, int* moves = nullptr) {
    SectionFrameServices out;
    out.session = [role, signedIn] { return SectionSessionView{.signedIn = signedIn, .role = role}; };
    out.scheduleMarketWatch = [moves](QObject*) {
        if (moves)
            ++*moves;
    };
    // In the report section a client gets tab 3 and every other role tab 4; another section gives
    // -1. The tests read these numbers back from the frame.
    out.tabIndexForRole = [](AppSection section, const QString& r) {
        return section == AppSection::report ? (r == u"client" ? 3 : 4) : -1;
    };
    return out;
}

} // namespace

TEST(ReportLiveFigures, HoldsBySetDifferenceAndReleasesEverything) {
    FakeMarket market;
    {
        // Lives in an inner scope so that its destructor runs before the last check on the market.
        ReportLiveFigures live(market.services());
        // Four texts make two holds: " GOLD " and "gold" normalise to the same symbol, and the
        // empty text is dropped.
        live.sync({" GOLD ", "SILVER", "gold", ""});
        EXPECT_EQ(market.counts.value("GOLD"), 1);
        EXPECT_EQ(market.counts.value("SILVER"), 1);
        EXPECT_EQ(market.held(), 2);
        // The same set in another order, case and spacing sends nothing.
        live.sync({"silver", "G OLD"});
        // Still the one call of the first sync: "G OLD" loses its inner space too, so the set is
        // again GOLD and SILVER.
        EXPECT_EQ(market.holdCalls, 1);
        EXPECT_EQ(market.releaseCalls, 0);
        // One goes, one comes: one release and one hold, with the texts held.
        live.sync({"GOLD", "CRUDEOIL"});
        EXPECT_EQ(market.counts.value("SILVER"), 0);
        EXPECT_EQ(market.counts.value("CRUDEOIL"), 1);
        EXPECT_EQ(market.held(), 2);
        // A reload to no rows lets go of every hold.
        live.sync({});
        EXPECT_EQ(market.held(), 0);
        // Syncing to nothing does not end the object's use: a later sync holds again, and this
        // hold is left for the destructor to release.
        live.sync({"NIFTY"});
        EXPECT_EQ(market.held(), 1);
    }
    // Destroyed with a hold: nothing stays counted.
    EXPECT_EQ(market.held(), 0);
}

TEST(ReportLiveFigures, SaysOnlyWhenAHeldQuoteMoved) {
    FakeMarket market;
    ReportLiveFigures live(market.services());
    QSignalSpy moved(&live, &ReportLiveFigures::heldQuotesChanged);
    market.tick("GOLD", 100); // not held yet
    EXPECT_EQ(moved.count(), 0);
    // The quote known at this moment, bid 100, becomes the one later ticks are compared with. That
    // is why the next tick of GOLD at 100 is no move, although GOLD had never been reported.
    live.sync({"GOLD"});
    market.tick("SILVER", 50); // another symbol
    EXPECT_EQ(moved.count(), 0);
    market.tick("GOLD", 100); // the same quote again
    EXPECT_EQ(moved.count(), 0);
    // Lower case reaches the held GOLD through the normalised key, and 101 differs from 100, so
    // this is the first signal.
    market.tick("gold", 101);
    EXPECT_EQ(moved.count(), 1);
    // The market still calls the listener after this, but with nothing held the move from 101 to
    // 102 stays silent.
    live.releaseAll();
    market.tick("GOLD", 102);
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(market.held(), 0);
}

TEST(ReportExportText, TwoDecimalsNoGroupingAsciiMinusAndNoNegativeZero) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{1234.5, "1234.50"},   {-1234.5, "-1234.50"}, {1234567.891, "1234567.89"},
                 {-0.0, "0.00"},        {-0.004, "0.00"},      {0.004, "0.00"},
                 {-0.005, "-0.01"},     {0, "0.00"},           {-(0 * 25.0 / 100), "0.00"},
                 {std::nan(""), "0.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(reportNumberText(c.value), c.text) << c.value;
    // The second argument is the number of decimals; at 0 there is no decimal point, and -0.4
    // rounds to "0" without a sign.
    EXPECT_EQ(reportNumberText(1234.4, 0), "1234");
    EXPECT_EQ(reportNumberText(-0.4, 0), "0");
    // Asks for the sign bit because -0.0 == 0.0 is true, so a plain comparison would pass either
    // way.
    EXPECT_FALSE(std::signbit(reportNormalized(-0.0)));
}

TEST(ReportPageWrapper, ReportSectionBodyUnderTheScopeAndTopBarExportsTheFile) {
    auto pages = std::make_shared<ScreenFakePages>();
    // Declared before the window so that it is destroyed after it: the screens go first, then the
    // fetches still waiting are ended.
    ScreenPagesDrain drain{pages};
    ScriptedTableExports exports;
    exports.saveDialog.answer = exports.dir.filePath("report.xlsx");
    auto window = makeWindow();
    ReportScreen<TradeRow>* screen = nullptr;
    ReportPageWrapper::Fields fields;
    fields.title = "Profit & Loss";
    fields.body = [&](QWidget* parent) -> QWidget* {
        ReportScreen<TradeRow>::Options o;
        // Assigns only the base part of the report's options and leaves the report's own fields
        // alone. It has to come first, since it would overwrite the export control and date range
        // settings below.
        static_cast<ListScreenOptions<TradeRow>&>(o) = tradeBookOptions(pages, nullptr, &exports.exporter);
        o.exportControl = false;
        auto* strip = new QLabel("NET P/L");
        strip->setObjectName("summary_strip");
        o.summary = strip;
        o.choices.dateRange = false;
        // Keeps the pointer for the checks; the widget itself belongs to the parent the frame
        // passes in.
        screen = new ReportScreen<TradeRow>(std::move(o), parent);
        return screen;
    };
    auto* frame = new ReportPageWrapper(std::move(fields), reportServices("client"), window.get());
    frame->resize(900, 500);
    frame->show();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(frame->section(), AppSection::report);
    EXPECT_EQ(frame->tabIndex(), 3);
    EXPECT_EQ(frame->title(), "Profit & Loss");
    EXPECT_TRUE(frame->hasExports());
    EXPECT_EQ(frame->reportScreen(), screen);
    EXPECT_TRUE(HeaderFilterScope::of(screen->filterBar()));
    // The body has no export control of its own; the summary strip sits above the table.
    ASSERT_NE(screen->exportButton(), nullptr);
    EXPECT_TRUE(screen->exportButton()->isHidden());
    auto* strip = screen->findChild<QLabel*>("summary_strip");
    ASSERT_NE(strip, nullptr);
    // Strip and table may have different parents, so both positions are mapped to the screen
    // before comparing; y grows downwards, so the smaller one is above.
    EXPECT_LT(strip->mapTo(screen, QPoint()).y(), screen->table()->mapTo(screen, QPoint()).y());

    // Scripted before the view, so the fetch is answered at once and the export below has two
    // loaded rows, both GOLD with quantity 1.
    pages->script.push_back(tradePage(1, 2));
    ASSERT_EQ(runTask(screen->view()), true);
    runTask(frame->onExportExcel()());
    const SavedSheet sheet = readSavedSheet(exports.dir.filePath("report.xlsx"));
    // The header is found by its texts, not at a fixed row, and the data rows must follow it
    // directly.
    const int header = sheet.findRow({"SYMBOL", "QTY"});
    ASSERT_GE(header, 0);
    EXPECT_EQ(sheet.rows.value(header + 1), (QStringList{"GOLD", "1"}));
    EXPECT_EQ(sheet.rows.value(header + 2), (QStringList{"GOLD", "1"}));

    // The dialog's answer is changed between the exports, so the PDF gets its own file instead of
    // the workbook's path.
    exports.saveDialog.answer = exports.dir.filePath("report.pdf");
    runTask(frame->onExportPdf()());
    const QString pdf = readSavedPdfText(exports.dir.filePath("report.pdf"));
    EXPECT_TRUE(pdf.contains("SYMBOL")) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains("GOLD"));
}

TEST(ReportPageWrapper, RefusedSessionGetsNoBodyAndNoExport) {
    auto window = makeWindow();
    int built = 0;
    int moves = 0;
    ReportPageWrapper::Fields fields;
    fields.title = "Weekly Profit Loss Report";
    // Lets in only "admin", while the session below is signed in as "master": the refusal comes
    // from the role, not from a missing sign-in.
    fields.access = [](const SectionSessionView& s) { return s.role == u"admin"; };
    fields.body = [&](QWidget*) -> QWidget* {
        ++built;
        return new QLabel("report");
    };
    auto* frame = new ReportPageWrapper(std::move(fields), reportServices("master", true, &moves), window.get());
    EXPECT_EQ(built, 0);
    EXPECT_EQ(frame->report(), nullptr);
    // The market watch is scheduled once even though the session was refused, and the tab index is
    // set as well.
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(frame->tabIndex(), 4);
    runTask(frame->onExportPdf()()); // nothing to export, nothing happens
}

TEST(ReportLiveColumns, AQuoteRepaintsOnlyTheLiveColumn) {
    auto pages = std::make_shared<ScreenFakePages>();
    ScreenPagesDrain drain{pages};
    auto window = makeWindow();
    // The cell builder captures the price by reference, so changing it here acts as a new quote
    // without touching the rows.
    double price = 10;
    int liveCells = 0;
    ReportScreen<TradeRow>::Options o;
    static_cast<ListScreenOptions<TradeRow>&>(o) = tradeBookOptions(pages);
    o.withFilterBar = false;
    // The order matters: M2M is column 1, the only index the change signals may name.
    o.frame.table.columns = {{.id = "symbol", .label = "SYMBOL", .width = 120},
                             {.id = "m2m", .label = "M2M", .width = 90, .numeric = true}};
    o.rows.cellBuilder = [&](const TradeRow& r, const ViewTableColumn& c) {
        if (c.id == QLatin1String("m2m")) {
            ++liveCells;
            return CellContent::numberCell(r.qty * price);
        }
        return CellContent::textCell(r.symbol);
    };
    auto* report = new ReportScreen<TradeRow>(std::move(o), window.get());
    report->resize(600, 400);
    report->show();
    EXPECT_EQ(report->filterBar(), nullptr);
    pages->script.push_back(tradePage(1, 3));
    ASSERT_EQ(runTask(report->view()), true);
    QApplication::processEvents();
    ViewDataTableModel& model = report->table()->model();
    ASSERT_EQ(model.rowCount(), 3);
    // Asks for the symbol cells once before the spy starts, so their first building is not part of
    // what is measured.
    for (int r = 0; r < 3; ++r)
        (void)model.data(model.index(r, 0));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    liveCells = 0;
    price = 11;
    report->refreshLiveColumns();
    model.flushPendingChanges();
    // At least one build for each of the three rows; a cell may be built more often, so the exact
    // number is left open.
    EXPECT_GE(liveCells, 3);
    ASSERT_GE(changed.count(), 1);
    for (const auto& args : changed) {
        // A signal covers a range from top left to bottom right, so both corners must be in column
        // 1 or the symbol column would be repainted too.
        EXPECT_EQ(args.at(0).toModelIndex().column(), 1);
        EXPECT_EQ(args.at(1).toModelIndex().column(), 1);
    }
    // Quantity 1 times the new price 11.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "11");
    // Nothing moved: no signal at all.
    changed.clear();
    report->refreshLiveColumns();
    model.flushPendingChanges();
    EXPECT_EQ(changed.count(), 0);
}

TEST(ReportDrillDown, SameTitleReplacesAndOwnKeysStack) {
    auto window = makeWindow();
    auto open = [&](std::optional<QString> key) {
        return showReportDrillDown(
            window.get(),
            {.title = "Released PL", .key = key, .content = [](std::function<void()>) { return new QLabel("x"); }});
    };
    // Without a key the title identifies the dialog, so the second call replaces the first and one
    // stays open.
    ASSERT_NE(open(std::nullopt), nullptr);
    ASSERT_NE(open(std::nullopt), nullptr);
    EXPECT_EQ(CommonDialog::openDialogs(window.get()).size(), 1);
    // The same text gives a different key on each call, so these two stack on the one already
    // open: 1 + 2 = 3.
    open(uniqueReportDrillDownKey("Profit & Loss"));
    open(uniqueReportDrillDownKey("Profit & Loss"));
    EXPECT_EQ(CommonDialog::openDialogs(window.get()).size(), 3);
    CommonDialog::closeAll(window.get());
}
