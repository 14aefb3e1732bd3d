// The "Profit & Loss" screen over scripted replies and a hand-driven market: a held symbol's
// quote reprices only the live columns and the boxes, an unrelated one nothing; a reload to no
// rows and closing bring the holds back to zero; the export file is read back.
#include "core/widgets/desktop/screens/report_export_text.h"
#include "features/pnl_reports/domain/pnl_live_figures.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_columns.h"
#include "features/pnl_reports/presentation/desktop/pnl_report_view.h"
#include "features/pnl_reports/presentation/desktop/pnl_total_boxes.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/features/pnl_reports/report_fake_market.h"
#include "tests/support/run_task.h"
#include "tests/support/saved_export_reader.h"
#include "tests/support/table_columns.h"

#include <QPromise>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <variant>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

ProfitAndLossReport pnlChild(QString id, QString role, QString symbol, double entry) {
    ProfitAndLossReport r;
    r.childProfileId = std::move(id);
    r.username = "u" + r.childProfileId;
    r.childRole = std::move(role);
    r.realisedPnl = 100;
    r.brk = 10;
    r.pnlSharingPct = 25;
    r.m2m = 7;
    if (!symbol.isEmpty()) {
        ProfitAndLossOpenPosition leg;
        leg.symbol = std::move(symbol);
        leg.side = "BUY";
        leg.quantity = 2;
        leg.entryPrice = entry;
        leg.unrealizedPnl = 0;
        r.openPositions = {leg};
    }
    return r;
}

struct PnlViewFixture {
    ReportFakeMarket market;
    std::deque<Result<ProfitAndLossReportResult>> replies;
    std::vector<std::optional<qint64>> asked;
    ScriptedTableExports exports;
    std::unique_ptr<QWidget> window = makeWindow();

    ProfitAndLossServices services() {
        ProfitAndLossServices s;
        s.load = [this](std::optional<qint64> profile) -> QCoro::Task<Result<ProfitAndLossReportParts>> {
            asked.push_back(profile);
            Result<ProfitAndLossReportResult> next =
                replies.empty() ? Result<ProfitAndLossReportResult>(ServerFailure("none")) : replies.front();
            if (!replies.empty())
                replies.pop_front();
            return [](Result<ProfitAndLossReportResult> r) -> QCoro::Task<Result<ProfitAndLossReportParts>> {
                if (r.isFailure())
                    co_return Result<ProfitAndLossReportParts>(r.failure());
                co_return Result<ProfitAndLossReportParts>(ProfitAndLossReportParts::whole(r.value()));
            }(next);
        };
        market.serve(s);
        s.role = [] { return QStringLiteral("master"); };
        s.spreadAware = [] { return false; };
        s.exporter = &exports.exporter;
        return s;
    }
    static ProfitAndLossReportResult result(QList<ProfitAndLossReport> rows) {
        ProfitAndLossReportResult r;
        r.records = std::move(rows);
        r.summary.realisedPnl = 200;
        r.summary.recordCount = r.records.size();
        return r;
    }
};

int columnOf(const ViewDataTableModel& model, const QString& id) {
    for (int c = 0; c < model.columns().size(); ++c)
        if (model.columns()[c].id == id)
            return c;
    return -1;
}

} // namespace

TEST(ProfitAndLossReportView, AHeldQuoteRepricesOnlyTheLiveFigures) {
    PnlViewFixture f;
    f.replies.push_back(
        PnlViewFixture::result({pnlChild("11", "MASTER", "GOLD", 100), pnlChild("12", "CLIENT", "", 0)}));
    auto* view = new ProfitAndLossReportView(f.services(), ProfitAndLossReportView::Mode::page, {}, f.window.get());
    view->resize(1100, 500);
    view->show();
    // The page reads its first list by itself once shown.
    ASSERT_TRUE(waitUntil([&] { return view->table()->model().rowCount() == 2 && !view->loadStatus().loading; }));
    QApplication::processEvents();
    EXPECT_EQ(f.asked.size(), 1u);
    EXPECT_EQ(f.asked.back(), std::nullopt); // the signed-in user's own report
    EXPECT_EQ(f.market.held.value("GOLD"), 1);
    ViewDataTableModel& model = view->table()->model();
    ASSERT_EQ(model.rowCount(), 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            (void)model.data(model.index(r, c));
    ASSERT_NE(view->boxes(), nullptr);
    // No quote yet: the position's own unrealised P&L (0); 100 + 0 - 10 and 100 + 7 - 10.
    EXPECT_EQ(view->boxes()->net()->valueText(), "187.00");
    EXPECT_TRUE(view->boxes()->upperNet()->isVisibleTo(view));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    f.market.tick("SILVER", 50); // nobody holds it
    model.flushPendingChanges();
    EXPECT_EQ(view->liveRepaints(), 0);
    EXPECT_EQ(changed.count(), 0);

    f.market.tick("GOLD", 110); // 2 x (110 - 100) = 20
    model.flushPendingChanges();
    EXPECT_EQ(view->liveRepaints(), 1);
    ASSERT_GE(changed.count(), 1);
    const QStringList live = ProfitAndLossReportView::liveColumnIds();
    for (const auto& args : changed) {
        const int first = args.at(0).toModelIndex().column();
        const int last = args.at(1).toModelIndex().column();
        for (int c = first; c <= last; ++c)
            EXPECT_TRUE(live.contains(model.columns()[c].id)) << model.columns()[c].id.toStdString();
    }
    EXPECT_EQ(model.data(model.index(model.displayRowOfKey("11"), columnOf(model, "m2m"))).toString(), "20.00");
    EXPECT_EQ(view->boxes()->net()->valueText(), "207.00");
    // Our P&L of the first row: -(100 + 20) x 25 / 100.
    EXPECT_EQ(model.data(model.index(model.displayRowOfKey("11"), columnOf(model, "ourPnl"))).toString(), "-30.00");

    // The export reads the same moment, numbers in the one export text.
    f.exports.saveDialog.answer = f.exports.dir.filePath("pnl.xlsx");
    ASSERT_EQ(runTask(view->exportAs(TableExportService::Format::xlsx)), ScreenExportOutcome::saved);
    const SavedSheet sheet = readSavedSheet(f.exports.dir.filePath("pnl.xlsx"));
    const int header = sheet.findRow({"U. NAME", "PNL %", "RELEASE P/L"});
    ASSERT_GE(header, 0);
    const int m2m = sheet.column(header, "M2M");
    const int row = sheet.findRow({"u11 (M)"});
    ASSERT_GE(row, 0);
    EXPECT_EQ(sheet.rows[row].value(m2m), "20.00");
    EXPECT_EQ(sheet.column(header, "VIEW"), -1);
    EXPECT_GE(sheet.column(header, "UP LEVEL %"), 0);

    // A reload to no rows lets every hold go; so does closing.
    f.replies.push_back(PnlViewFixture::result({}));
    ASSERT_EQ(runTask(view->view()), true);
    EXPECT_EQ(f.market.holds(), 0);
    f.replies.push_back(PnlViewFixture::result({pnlChild("11", "MASTER", "GOLD", 100)}));
    ASSERT_EQ(runTask(view->view()), true);
    EXPECT_EQ(f.market.holds(), 1);
    delete view;
    EXPECT_EQ(f.market.holds(), 0);
}

// A market move reprices only the rows that hold the moved symbol; the boxes and the footer move
// by their difference and read what a pricing of every row reads, also when sorted by M2M.
TEST(ProfitAndLossReportView, AMarketMoveRepricesOnlyTheRowsOfItsSymbol) {
    PnlViewFixture f;
    QList<ProfitAndLossReport> rows;
    for (int i = 0; i < 30; ++i)
        rows.append(pnlChild(QString::number(100 + i), "CLIENT",
                             i % 3 == 0   ? "GOLD"
                             : i % 3 == 1 ? "SILVER"
                                          : "",
                             100 + i));
    f.replies.push_back(PnlViewFixture::result(rows));
    auto* view = new ProfitAndLossReportView(f.services(), ProfitAndLossReportView::Mode::page, {}, f.window.get());
    view->resize(1100, 500);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->table()->model().rowCount() == 30 && !view->loadStatus().loading; }));
    EXPECT_EQ(view->lastRepricedRows(), 30) << "a new list prices every row";
    ViewDataTableModel& model = view->table()->model();
    model.setSort(QStringLiteral("m2m"), false);
    const auto everyRow = [&] { return ProfitAndLossLivePnl::liveTotals(view->loadedRows(), f.market.book, false); };
    struct Move {
        const char* symbol;
        double bid;
    };
    for (const Move m : {Move{"GOLD", 150}, Move{"SILVER", 90}, Move{"GOLD", 99.5}, Move{"GOLD", 170.25}}) {
        SCOPED_TRACE(std::string(m.symbol) + " " + std::to_string(m.bid));
        f.market.tick(m.symbol, m.bid);
        model.flushPendingChanges();
        view->flushFigures();
        EXPECT_EQ(view->lastRepricedRows(), 10);
        const ProfitAndLossLiveTotals all = everyRow();
        EXPECT_EQ(view->boxes()->net()->valueText(), reportNumberText(all.netPnl));
        EXPECT_EQ(view->totals().value("m2m"), reportNumberText(all.m2m));
        EXPECT_EQ(view->totals().value("ourNet"), reportNumberText(all.ourNet));
        // Sorted by M2M, highest first, after every move.
        const int c = columnOf(model, "m2m");
        for (int r = 1; r < model.rowCount(); ++r)
            EXPECT_GE(model.data(model.index(r - 1, c)).toString().toDouble(),
                      model.data(model.index(r, c)).toString().toDouble())
                << "row " << r;
    }
    delete view;
}

// A long report is priced away from the table and reaches it page by page, its first rows shown
// before the rest; a quote that moved between the reply and the rows shown prices its rows anew,
// so the footer and the boxes read what a pricing of every row on the market now reads.
TEST(ProfitAndLossReportView, ALongReportArrivesInPagesPricedOnTheMarketWhenShown) {
    PnlViewFixture f;
    QList<ProfitAndLossReport> rows;
    for (int i = 0; i < 4500; ++i)
        rows.append(pnlChild(QString::number(1000 + i), "CLIENT", i % 2 ? "GOLD" : "SILVER", 100));
    f.replies.push_back(PnlViewFixture::result(rows));
    f.market.book.quotes.insert("GOLD", PositionQuote{.bid = 110, .ask = 110, .last = 110});
    f.market.book.quotes.insert("SILVER", PositionQuote{.bid = 120, .ask = 120, .last = 120});
    ProfitAndLossServices services = f.services();
    int asked = 0;
    services.quotes = [&] {
        // The page's own read of the market, then the read as the reply is priced: GOLD moves
        // right after, before the rows are shown.
        const PositionQuoteBook now = f.market.book;
        if (++asked == 2)
            f.market.book.quotes.insert("GOLD", PositionQuote{.bid = 150, .ask = 150, .last = 150});
        return now;
    };
    auto* view = new ProfitAndLossReportView(services, ProfitAndLossReportView::Mode::page, {}, f.window.get());
    int shownAtFirst = -1;
    const auto noteFirst = [&] {
        if (shownAtFirst <= 0)
            shownAtFirst = view->table()->model().rowCount();
    };
    QObject::connect(&view->table()->model(), &QAbstractItemModel::modelReset, view, noteFirst);
    QObject::connect(&view->table()->model(), &QAbstractItemModel::rowsInserted, view, noteFirst);
    view->resize(1100, 500);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->table()->model().rowCount() == 4500 && !view->loadStatus().loading; }));
    EXPECT_GT(shownAtFirst, 0);
    EXPECT_LT(shownAtFirst, 4500) << "the first rows show before the rest";
    EXPECT_EQ(view->loadedRows().size(), 4500);
    EXPECT_EQ(f.asked.size(), 1u) << "one request for every page";
    const ProfitAndLossLiveTotals all = ProfitAndLossLivePnl::liveTotals(view->loadedRows(), f.market.book, false);
    EXPECT_EQ(view->totals().value("m2m"), reportNumberText(all.m2m)); // 2,250 x (2 x 50 + 2 x 20)
    EXPECT_EQ(view->totals().value("m2m"), reportNumberText(315000));
    EXPECT_EQ(view->boxes()->net()->valueText(), reportNumberText(all.netPnl));
    ViewDataTableModel& model = view->table()->model();
    EXPECT_EQ(model.data(model.index(model.displayRowOfKey("1001"), columnOf(model, "m2m"))).toString(), "100.00");
    delete view;
}

// The first rows of a long reply are shown, with the reply's count, while its other rows are
// still being read; the footer and the boxes add every row once all are read.
TEST(ProfitAndLossReportView, TheFirstRowsShowWhileTheRestAreRead) {
    PnlViewFixture f;
    QList<ProfitAndLossReport> rows;
    for (int i = 0; i < 5000; ++i)
        rows.append(pnlChild(QString::number(1000 + i), "CLIENT", "", 0));
    QPromise<QList<ProfitAndLossReport>> rest;
    ProfitAndLossServices services = f.services();
    services.load = [&](std::optional<qint64>) -> QCoro::Task<Result<ProfitAndLossReportParts>> {
        ProfitAndLossReportParts parts;
        parts.head = PnlViewFixture::result(rows.first(3000));
        parts.head.totalRecordCount = rows.size();
        parts.rowsInReply = rows.size();
        parts.records = rest.future();
        return [](ProfitAndLossReportParts p) -> QCoro::Task<Result<ProfitAndLossReportParts>> {
            co_return Result<ProfitAndLossReportParts>(std::move(p));
        }(std::move(parts));
    };
    auto* view = new ProfitAndLossReportView(services, ProfitAndLossReportView::Mode::page, {}, f.window.get());
    view->resize(1100, 500);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return view->table()->model().rowCount() > 0; }));
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(view->table()->model().rowCount(), 2000) << "one page of the first rows, the rest unread";
    view->flushFigures();
    EXPECT_EQ(view->recordCount(), 5000);
    rest.start();
    rest.addResult(rows);
    rest.finish();
    ASSERT_TRUE(waitUntil([&] { return view->table()->model().rowCount() == 5000 && !view->loadStatus().loading; }));
    EXPECT_EQ(view->loadedRows(), rows);
    view->flushFigures();
    const ProfitAndLossLiveTotals all = ProfitAndLossLivePnl::liveTotals(rows, f.market.book, false);
    EXPECT_EQ(view->totals().value("netPL"), reportNumberText(all.netPnl));
    EXPECT_EQ(view->boxes()->net()->valueText(), reportNumberText(all.netPnl));
    delete view;
}

TEST(ProfitAndLossReportView, AnAdministratorsPageHasNoUpLevelYetItsDetailsDo) {
    PnlViewFixture f;
    ProfitAndLossServices services = f.services();
    services.role = [] { return QStringLiteral("admin"); };
    f.replies.push_back(PnlViewFixture::result({pnlChild("11", "CLIENT", "", 0)}));
    auto* page = new ProfitAndLossReportView(services, ProfitAndLossReportView::Mode::page, {}, f.window.get());
    ASSERT_TRUE(waitUntil([&] { return page->table()->model().rowCount() == 1 && !page->loadStatus().loading; }));
    EXPECT_EQ(columnOf(page->table()->model(), "upperNet"), -1);
    EXPECT_FALSE(page->boxes()->upperNet()->isVisibleTo(page));
    f.replies.push_back(PnlViewFixture::result({pnlChild("21", "CLIENT", "", 0)}));
    auto* details =
        new ProfitAndLossReportView(services, ProfitAndLossReportView::Mode::details,
                                    {.profileId = 17, .userName = "sm01", .role = "MASTER"}, f.window.get());
    ASSERT_TRUE(waitUntil([&] { return details->table()->model().rowCount() == 1 && !details->loadStatus().loading; }));
    EXPECT_EQ(f.asked.back(), std::optional<qint64>(17));
    EXPECT_GE(columnOf(details->table()->model(), "upperNet"), 0);
    // No master among the rows: no view column, "Total" under the name.
    EXPECT_EQ(columnOf(details->table()->model(), "view"), -1);
    details->flushFigures();
    EXPECT_EQ(details->totals().value("userName"), "Total");
    ASSERT_NE(details->exportButton(), nullptr);
    EXPECT_FALSE(details->exportButton()->isHidden());
}

// Openers that stand where the user details dialog, the Update Access dialog and the edit wizard
// are: the details run the report's own actions as their buttons would, and the two dialogs answer
// at once that they saved.
struct SavingOpeners final : UserDetailsDialogOpener, UserUpdateAccessOpener, UserEditFlowOpener {
    UserDetailsDialogActions actions;
    void open(QWidget*, const User&, bool, UserDetailsDialogActions given) override { actions = std::move(given); }
    void open(QWidget*, const User&, std::function<void()> saved) override {
        if (saved)
            saved();
    }
};

// A user opened from the report and saved there, by Edit or by Action: the report reads its
// rows again and shows what was saved (the client's share, from 25 % to 40 %) without reopening.
TEST(ProfitAndLossReportView, AUserSavedFromItsDetailsIsShownAsSaved) {
    for (const bool byEdit : {true, false}) {
        SCOPED_TRACE(byEdit ? "Edit" : "Action");
        PnlViewFixture f;
        SavingOpeners openers;
        ProfitAndLossServices services = f.services();
        services.openers = {.details = &openers, .updateAccess = &openers, .edit = &openers};
        f.replies.push_back(PnlViewFixture::result({pnlChild("11", "CLIENT", "", 0)}));
        auto* page = new ProfitAndLossReportView(services, ProfitAndLossReportView::Mode::page, {}, f.window.get());
        ASSERT_TRUE(waitUntil([&] { return page->table()->model().rowCount() == 1 && !page->loadStatus().loading; }));
        const ViewDataTableModel& model = page->table()->model();
        const int share = columnOf(model, "pnlSharingPct");
        ASSERT_GE(share, 0);
        const QString before = model.index(0, share).data().toString();

        page->table()->model().cellAt(0, columnOf(model, "userName")).onTap();
        ProfitAndLossReport saved = pnlChild("11", "CLIENT", "", 0);
        saved.pnlSharingPct = 40;
        f.replies.push_back(PnlViewFixture::result({saved}));
        const std::function<void()>& press = byEdit ? openers.actions.onEdit : openers.actions.onAction;
        ASSERT_TRUE(press);
        press();
        EXPECT_TRUE(waitUntil([&] { return f.asked.size() == 2 && !page->loadStatus().loading; }));
        EXPECT_NE(model.index(0, share).data().toString(), before);
        EXPECT_TRUE(model.index(0, share).data().toString().startsWith(u"40"))
            << model.index(0, share).data().toString().toStdString();
        delete page;
    }
}

// The report's columns as its table reads them: each sorts by its value (the live figures as
// priced), the export writes what the cells show and leaves "VIEW" out, and the links open their
// row (a client's row has no "VIEW").
TEST(ProfitAndLossColumns, EachColumnSortsByItsValueExportsItsCellAndLinksItsRow) {
    using Row = ProfitAndLossReport;
    std::vector<Row> rows;
    for (int i = 0; i < 30; ++i) {
        Row r = pnlChild(QString::number(i), i % 3 ? "client" : "master", "GOLD", 100);
        r.username = QStringLiteral("u%1").arg((i * 7) % 5);
        r.realisedPnl = double((i * 5) % 7) - 3.25;
        r.pnlSharingPct = double((i * 3) % 4) * 10;
        rows.push_back(r);
    }
    const auto m2mOf = [](const Row& r) { return double((r.childProfileId.toInt() * 13) % 9) - 4; };
    std::vector<QString> opened;
    const TableColumnDescriptions<Row> columns = profitAndLossColumns(
        true, true,
        {.figures = [m2mOf](const Row& r) { return ProfitAndLossFigures{.m2m = m2mOf(r), .upperNet = -m2mOf(r)}; },
         .openDetails = [&opened](const Row& r) { opened.push_back("details " + r.childProfileId); },
         .openUser = [&opened](const Row& r) { opened.push_back("user " + r.childProfileId); }});
    using Key = std::variant<double, QString>;
    const std::vector<std::pair<QString, std::function<Key(const Row&)>>> sorts{
        {"userName", [](const Row& r) { return Key(r.username); }},
        {"releasePL", [](const Row& r) { return Key(r.realisedPnl); }},
        {"pnlSharingPct", [](const Row& r) { return Key(r.pnlSharingPct); }},
        {"m2m", [m2mOf](const Row& r) { return Key(m2mOf(r)); }},
        {"upperNet", [m2mOf](const Row& r) { return Key(-m2mOf(r)); }},
    };
    for (const auto& [column, keyOf] : sorts)
        test::expectTableOrderByColumn<Row, Key>(columns, rows, column, keyOf);
    test::expectExportShowsTheCells(columns, rows);
    EXPECT_EQ(test::columnIdsOf(columns.exportColumns()), test::columnIdsOf(columns.columns()).mid(1))
        << "the table's columns without VIEW";
    EXPECT_EQ(columns.exportText(rows[0], columns.find("m2m")->column), "-4.00");
    columns.cell(rows[0], columns.find("view")->column).onTap();
    columns.cell(rows[1], columns.find("userName")->column).onTap();
    EXPECT_FALSE(columns.cell(rows[1], columns.find("view")->column).isLink()) << "a client's row";
    EXPECT_EQ(opened, (std::vector<QString>{"details 0", "user 1"}));
    EXPECT_FALSE(test::columnIdsOf(profitAndLossColumns(false, false).columns()).contains("upperNet"));
}
