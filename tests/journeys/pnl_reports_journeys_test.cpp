// The profit-and-loss reports as a person meets them against the sandbox: a master's children
// with their M2M moving with the feed and the live total boxes, a child master's details stacked
// from the page and from a dialog, both exports opened and read back; an administrator without
// "show_p_l" never sees the report. Symbol Wise P&L with its M2M moving, its "M2M" pop-up and
// "Released PL" with today's trade of the row's symbol, and Exchange Wise P&L, both exported and
// read back. The filters a report applied come back with its page in the session, not after it.
#include "tests/journeys/journey_harness.h"

#include "core/di/service_registry.h"
#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/net_position_live_pnl_widget.h"
#include "sandbox/effective_settings.h"
#include "sandbox/ledger.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_details_routes.h"
#include "sandbox/user_directory.h"
#include "sandbox/wallet_routes.h"
#include "tests/core/export/export_test_support.h"
#include "tests/journeys/journey_files.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/saved_export_reader.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QTest>

#include <algorithm>

namespace brakenvale::test {
namespace {

using namespace std::chrono_literals;

class PnlReportsJourney : public JourneyTest {
protected:
    // A book client holds a few thousand rupees: its master credits it for a lot of GOLD's margin
    // at the feed's prices.
    void creditForALot(int clientId) {
        sandbox::WalletLedger* wallets = sandbox::walletLedger(sandbox());
        ASSERT_NE(wallets, nullptr);
        wallets->book(2, clientId, 1'000'000, QStringLiteral("FUTURES"), QStringLiteral("Credit"),
                      QStringLiteral("CREDIT_TRANSFER"), QStringLiteral("admin"));
    }
    // A trade of today by a client of the book, credited for its margin first.
    void tradeFor(int clientId, const QString& symbol) {
        creditForALot(clientId);
        sandbox::TradingEngine* engine = sandbox::TradingEngine::of(sandbox());
        ASSERT_NE(engine, nullptr);
        sandbox::EngineOrderRequest order;
        order.profileId = clientId;
        order.symbol = symbol;
        order.lots = 1;
        const sandbox::EngineResult placed = engine->place(order);
        ASSERT_TRUE(placed.ok()) << symbol.toStdString() << ": " << placed.message.toStdString();
    }
    // A client somewhere below a master of the book that may trade MCX, the first by id.
    int clientBelow(const QString& master) {
        const sandbox::UserDirectory* directory = sandbox::userDirectory(sandbox());
        if (!directory)
            return 0;
        const auto tradesMcx = [&](const sandbox::DirectoryUser& user) {
            const QJsonArray allow = sandbox::effectiveSections(*directory, user)
                                         .value(u"exchange_allow")
                                         .toObject()
                                         .value(u"exchanges")
                                         .toArray();
            return std::any_of(allow.begin(), allow.end(), [](const QJsonValue& e) {
                return e.toObject().value(u"exchange_id").toInt() == 2 && e.toObject().value(u"is_allowed").toBool();
            });
        };
        for (const sandbox::DirectoryUser& user : directory->users())
            if (user.userName == master) {
                QList<int> ids = directory->scopeOf(user.id).values();
                std::sort(ids.begin(), ids.end());
                for (int id : ids)
                    if (const sandbox::DirectoryUser* below = directory->byId(id);
                        below && below->role == u"CLIENT" && tradesMcx(*below))
                        return id;
            }
        return 0;
    }
    void registerBeforeStart(ServiceRegistry& sl) override { registerScriptedExports(sl, m_exports); }

    QAbstractItemView* dialogTable(QWidget* dialog) const {
        const QList<QAbstractItemView*> tables = visibleTables(dialog);
        return tables.isEmpty() ? nullptr : tables.first();
    }
    int dialogCount(const QString& title) const { return int(dialogTitles().count(title)); }
    // What a filter bar's dropdown offers.
    static QStringList offeredItems(QWidget* field) {
        auto* dropdown = qobject_cast<AppDropdown*>(field);
        if (!dropdown && field)
            dropdown = field->findChild<AppDropdown*>();
        return dropdown ? dropdown->options().items : QStringList();
    }
    // Every row of the table is of that exchange, and there is one.
    static bool onlyExchange(const QAbstractItemView* view, const QString& exchange) {
        const int c = columnOf(view, QStringLiteral("EXCH"));
        const TableRows rows = tableRows(view);
        if (c < 0 || rows.isEmpty())
            return false;
        for (const QStringList& row : rows)
            if (row.value(c) != exchange)
                return false;
        return true;
    }
    // Opens the report's filters under the top bar (they start folded on report tabs).
    ::testing::AssertionResult showFilters() {
        if (visibleNamed(QStringLiteral("filters_open")))
            return ::testing::AssertionSuccess();
        QWidget* corner = visibleNamed(QStringLiteral("FilterCornerButton"));
        if (!corner)
            return ::testing::AssertionFailure() << "no filter button";
        click(corner);
        if (!waitForNamed(QStringLiteral("filters_open")))
            return ::testing::AssertionFailure() << "the filters stay folded";
        return ::testing::AssertionSuccess();
    }

    QTemporaryDir m_downloads;
    ScriptedTableExports m_exports;
};

TEST_F(PnlReportsJourney, AMastersChildrenMoveLiveAndTheirDetailsStack) {
    // A client below the child master holds GOLD: the child's M2M follows the feed.
    const int held = clientBelow(QStringLiteral("sm01"));
    ASSERT_GT(held, 0);
    tradeFor(held, QStringLiteral("GOLD"));
    // The feed holds still while the figure at sign-in and the report's are compared.
    sandbox::MarketStream* market = sandbox::MarketStream::of(sandbox());
    ASSERT_NE(market, nullptr);
    for (const QString& symbol : market->symbols())
        market->hold(symbol, market->priceOf(symbol));
    ASSERT_TRUE(signIn(QStringLiteral("rm1")));
    // The master's own report gives the our-net figure of the market watch's filter bar.
    QWidget* ourNet = waitForNamed(QStringLiteral("admin_our_net"));
    ASSERT_NE(ourNet, nullptr);
    EXPECT_TRUE(waitUntil([&] {
        auto* text = qobject_cast<QLabel*>(visibleNamed(QStringLiteral("live_pnl_text"), ourNet));
        return text && text->text().startsWith(QStringLiteral("P/L : ")) &&
               !text->text().contains(QStringLiteral("..."));
    })) << "no our-net figure";
    const GalleryShots marketShots;
    EXPECT_TRUE(marketShots.save(&window(), QStringLiteral("journey_pnl_our_net")));
    // The figure came from the report's summary: the sign-in asked for no report.
    const QString reportPath = QStringLiteral("/api/v1/reports/children/pnl");
    EXPECT_TRUE(sandbox().captured(reportPath).isEmpty()) << "the sign-in downloaded the report";
    EXPECT_FALSE(sandbox().captured(reportPath + QStringLiteral("/summary")).isEmpty());
    const QString shownOurNet = qobject_cast<QLabel*>(visibleNamed(QStringLiteral("live_pnl_text"), ourNet))->text();
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Profit & Loss")}));
    ASSERT_GE(waitForRow({QStringLiteral("sm01 (M)")}), 0);
    // ... and it is the report's own total, as its "OUR P/L" box shows it over every row (both
    // priced at the market watch's quotes; the feed has not moved).
    auto* ourBox = visibleNamed(QStringLiteral("pnl_box_our"));
    auto* ourTotal = ourBox ? qobject_cast<QLabel*>(visibleNamed(QStringLiteral("pnl_total_value"), ourBox)) : nullptr;
    ASSERT_NE(ourTotal, nullptr);
    QString boxed = ourTotal->text();
    boxed.remove(QLatin1Char(','));
    EXPECT_EQ(shownOurNet, NetPositionLivePnlWidget::textFor(boxed.toDouble())) << boxed.toStdString();
    QAbstractItemView* table = pageTable();
    ASSERT_NE(table, nullptr);
    for (const char* title : {"VIEW", "U. NAME", "RELEASE P/L", "M2M", "NET P/L", "OUR P/L %", "UP LEVEL %"})
        EXPECT_GE(columnOf(table, QString::fromLatin1(title)), 0) << title;
    for (const char* box : {"NET P/L", "OUR P/L", "UP LEVEL %"})
        EXPECT_TRUE(waitForText(QString::fromLatin1(box))) << box;

    // The feed moves: the children with open positions follow it.
    const int master = findRow(table, {QStringLiteral("sm01 (M)")});
    const QString before = cell(table, master, QStringLiteral("M2M"));
    double gold = market->priceOf(QStringLiteral("GOLD"));
    EXPECT_TRUE(waitUntil(
        [&] {
            gold *= 1.001;
            market->hold(QStringLiteral("GOLD"), gold);
            waitForStill();
            return cell(pageTable(), findRow(pageTable(), {QStringLiteral("sm01 (M)")}), QStringLiteral("M2M")) !=
                   before;
        },
        15s))
        << "M2M stayed at " << before.toStdString();

    // VIEW opens the child master's report; VIEW inside it stacks another on top.
    ASSERT_TRUE(clickLinkCell(pageTable(), findRow(pageTable(), {QStringLiteral("sm01 (M)")}), QStringLiteral("VIEW"),
                              [&] { return dialogCount(QStringLiteral("Profit & Loss")) == 1; }));
    QWidget* first = topDialog();
    ASSERT_TRUE(waitForText(QStringLiteral("sm02 (M)"), first));
    EXPECT_TRUE(showsText(QStringLiteral("sm01 (M)"), first)) << "the header names the child";
    QAbstractItemView* inner = dialogTable(first);
    ASSERT_NE(inner, nullptr);
    EXPECT_GE(columnOf(inner, QStringLiteral("UP LEVEL %")), 0);
    ASSERT_TRUE(clickLinkCell(inner, findRow(inner, {QStringLiteral("sm02 (M)")}), QStringLiteral("VIEW"),
                              [&] { return dialogCount(QStringLiteral("Profit & Loss")) == 2; }));
    ASSERT_TRUE(waitForText(QStringLiteral("sm03 (M)"), topDialog()));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_pnl_details_stacked")));
    ASSERT_TRUE(clickButton(QStringLiteral("Back"), topDialog()));
    EXPECT_TRUE(waitUntil([&] { return dialogCount(QStringLiteral("Profit & Loss")) == 1; }));
    ASSERT_TRUE(clickButton(QStringLiteral("Back"), topDialog()));
    EXPECT_TRUE(waitUntil([&] { return dialogCount(QStringLiteral("Profit & Loss")) == 0; }));

    // The top bar's exports write what the page shows.
    const QString sheetFile = m_downloads.filePath(QStringLiteral("pnl.xlsx"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("XLS"), sheetFile));
    const SavedSheet sheet = readSavedSheet(sheetFile);
    const int header = sheet.findRow({QStringLiteral("U. NAME"), QStringLiteral("PNL %")});
    ASSERT_GE(header, 0);
    EXPECT_EQ(sheet.column(header, QStringLiteral("VIEW")), -1);
    EXPECT_GE(sheet.column(header, QStringLiteral("UP LEVEL %")), 0);
    EXPECT_GE(sheet.findRow({QStringLiteral("sm01 (M)")}), 0);
    waitForStill(); // the bar's export ends after the file is saved
    const QString pdfFile = m_downloads.filePath(QStringLiteral("pnl.pdf"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("PDF"), pdfFile));
    const QString text = readSavedPdfText(pdfFile);
    EXPECT_TRUE(text.contains(QStringLiteral("sm01 (M)"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("RELEASE P/L")));
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_pnl_page")));
}

TEST_F(PnlReportsJourney, SymbolAndExchangeWiseShowLiveM2mAndOpenTheirPopUps) {
    // Trades of today in GOLD and NIFTY by a client of the master's tree, credited for their margin.
    tradeFor(2008, QStringLiteral("GOLD"));
    tradeFor(2008, QStringLiteral("NIFTY"));

    ASSERT_TRUE(signIn(QStringLiteral("rm1")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Symbol Wise P&L")}));
    ASSERT_GE(waitForRow({QStringLiteral("MCX"), QStringLiteral("GOLD")}), 0);
    QAbstractItemView* table = pageTable();
    ASSERT_NE(table, nullptr);
    for (const char* title :
         {"EXCH", "SYMBOL", "RELEASE PL", "M2M", "BRK", "NET PNL", "OUR PNL", "OUR M2M", "OUR BRK", "OUR %"})
        EXPECT_GE(columnOf(table, QString::fromLatin1(title)), 0) << title;
    ASSERT_TRUE(showFilters());

    // The master picks MCX among the exchanges it is allowed: only MCX rows stay.
    ASSERT_GE(findRow(pageTable(), {QStringLiteral("NSE")}), 0) << "an NSE row before the filter";
    QWidget* exchange = visibleNamed(QStringLiteral("filter_exchange"));
    ASSERT_TRUE(chooseFromDropdown(exchange, QStringLiteral("MCX")));
    EXPECT_EQ(offeredItems(exchange), (QStringList{QStringLiteral("NSE"), QStringLiteral("MCX")}));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("symbol_wise_pl"))));
    EXPECT_TRUE(waitUntil([&] { return onlyExchange(pageTable(), QStringLiteral("MCX")); }))
        << "rows of other exchanges stay: " << tableRows(pageTable()).size() << " rows, first "
        << tableRows(pageTable()).value(0).join(u'|').toStdString();
    ASSERT_GE(waitForRow({QStringLiteral("MCX"), QStringLiteral("GOLD")}), 0);

    // The feed moves GOLD: the filtered row's M2M follows. The tree's GOLD legs nearly offset,
    // so the figure may move by the spread alone and come back: the first change is kept.
    const auto goldRow = [&] { return findRow(pageTable(), {QStringLiteral("MCX"), QStringLiteral("GOLD")}); };
    const QString before = cell(pageTable(), goldRow(), QStringLiteral("M2M"));
    sandbox::MarketStream* market = sandbox::MarketStream::of(sandbox());
    ASSERT_NE(market, nullptr);
    bool followed = false;
    EXPECT_TRUE(waitUntil(
        [&] {
            if (!followed) {
                market->step();
                waitForStill();
                const int row = goldRow();
                followed = row >= 0 && cell(pageTable(), row, QStringLiteral("M2M")) != before;
            }
            return followed;
        },
        15s))
        << "M2M stayed at " << before.toStdString();

    // M2M opens the net positions' pop-up; REL PL lists today's GOLD trade.
    ASSERT_TRUE(clickLinkCell(pageTable(), goldRow(), QStringLiteral("M2M"),
                              [&] { return dialogCount(QStringLiteral("M2M")) == 1; }));
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_symbol_wise_m2m")));
    ASSERT_TRUE(closeTopDialog());
    EXPECT_TRUE(waitUntil([&] { return dialogCount(QStringLiteral("M2M")) == 0; }));
    ASSERT_TRUE(clickLinkCell(pageTable(), goldRow(), QStringLiteral("RELEASE PL"),
                              [&] { return dialogCount(QStringLiteral("Released PL")) == 1; }));
    QWidget* released = dialogTitled(QStringLiteral("Released PL"));
    ASSERT_NE(released, nullptr);
    EXPECT_GE(waitForRowIn([&] { return dialogTable(released); }, {QStringLiteral("GOLD")}), 0) << "today's GOLD trade";
    EXPECT_EQ(findRow(dialogTable(released), {QStringLiteral("SILVER")}), -1) << "only the row's symbol";
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_symbol_wise_released_pl")));
    ASSERT_TRUE(closeTopDialog());
    EXPECT_TRUE(waitUntil([&] { return dialogCount(QStringLiteral("Released PL")) == 0; }));

    const QString sheetFile = m_downloads.filePath(QStringLiteral("symbol.xlsx"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("XLS"), sheetFile));
    const SavedSheet sheet = readSavedSheet(sheetFile);
    const int header = sheet.findRow({QStringLiteral("EXCH"), QStringLiteral("SYMBOL")});
    ASSERT_GE(header, 0);
    EXPECT_GE(sheet.column(header, QStringLiteral("OUR %")), 0);
    EXPECT_GE(sheet.findRow({QStringLiteral("MCX"), QStringLiteral("GOLD")}), 0);
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_symbol_wise_page")));

    // Exchange Wise P&L: one row per exchange, and its PDF.
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Exchange Wise P&L")}));
    ASSERT_GE(waitForRow({QStringLiteral("MCX")}), 0);
    EXPECT_GE(findRow(pageTable(), {QStringLiteral("NSE")}), 0);
    EXPECT_EQ(columnOf(pageTable(), QStringLiteral("SYMBOL")), -1);
    ASSERT_TRUE(clickLinkCell(pageTable(), findRow(pageTable(), {QStringLiteral("MCX")}), QStringLiteral("M2M"),
                              [&] { return dialogCount(QStringLiteral("M2M")) == 1; }));
    ASSERT_TRUE(closeTopDialog());
    EXPECT_TRUE(waitUntil([&] { return dialogCount(QStringLiteral("M2M")) == 0; }));
    waitForStill();
    const QString pdfFile = m_downloads.filePath(QStringLiteral("exchange.pdf"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("PDF"), pdfFile));
    const QString text = readSavedPdfText(pdfFile);
    EXPECT_TRUE(text.contains(QStringLiteral("RELEASE PL"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("MCX")));
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_exchange_wise_page")));

    // Symbol Wise Position Report: nothing before View; then the GOLD position, whose N.QTY opens
    // its open positions.
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Symbol Wise Position Report")}));
    ASSERT_TRUE(waitForText(QStringLiteral("No reports found")));
    ASSERT_TRUE(showFilters());
    ASSERT_TRUE(clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("symbol_wise_position"))));
    ASSERT_GE(waitForRow({QStringLiteral("MCX"), QStringLiteral("GOLD")}), 0);
    for (const char* title : {"N.QTY", "W.B.A.PRICE", "CMP", "M2M", "OUR %"})
        EXPECT_GE(columnOf(pageTable(), QString::fromLatin1(title)), 0) << title;
    const QString openTitle = QStringLiteral("Open Position - GOLD");
    ASSERT_TRUE(clickLinkCell(pageTable(), findRow(pageTable(), {QStringLiteral("MCX"), QStringLiteral("GOLD")}),
                              QStringLiteral("N.QTY"), [&] { return dialogCount(openTitle) == 1; }));
    QWidget* open = dialogTitled(openTitle);
    ASSERT_NE(open, nullptr);
    EXPECT_GE(waitForRowIn([&] { return dialogTable(open); }, {QStringLiteral("MCX"), QStringLiteral("GOLD")}), 0)
        << "the GOLD positions of the master's tree";
    EXPECT_EQ(findRow(dialogTable(open), {QStringLiteral("SILVER")}), -1) << "only the row's symbol";
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_symbol_wise_position_drill")));
    ASSERT_TRUE(closeTopDialog());
    EXPECT_TRUE(waitUntil([&] { return dialogCount(openTitle) == 0; }));
    waitForStill();
    const QString positionsFile = m_downloads.filePath(QStringLiteral("positions.xlsx"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("XLS"), positionsFile));
    const SavedSheet positions = readSavedSheet(positionsFile);
    const int positionsHeader =
        positions.findRow({QStringLiteral("EXCH"), QStringLiteral("SYMBOL"), QStringLiteral("N.QTY")});
    ASSERT_GE(positionsHeader, 0) << (positions.rows.isEmpty() ? std::string("no rows")
                                                               : positions.rows.first().join('|').toStdString());
    EXPECT_GE(positions.column(positionsHeader, QStringLiteral("W.B.A.PRICE")), 0) << "the screen's columns";
    EXPECT_GE(positions.findRow({QStringLiteral("MCX"), QStringLiteral("GOLD")}), 0);
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_symbol_wise_position_page")));

    // User Script Position Tracking: the GOLD position of the client, whose symbol opens "Trade"
    // with that client's GOLD trade of today.
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("User Script Position Tracking")}));
    ASSERT_GE(waitForRow({QStringLiteral("GOLD")}), 0);
    for (const char* title : {"POSITION DATE", "USERNAME", "SYMBOL", "POSITION", "OPEN A PRICE", "DAYS"})
        EXPECT_GE(columnOf(pageTable(), QString::fromLatin1(title)), 0) << title;
    const int tracked = findRow(pageTable(), {QStringLiteral("GOLD")});
    const QString client = cell(pageTable(), tracked, QStringLiteral("USERNAME"));
    EXPECT_FALSE(client.isEmpty());
    ASSERT_TRUE(clickLinkCell(pageTable(), tracked, QStringLiteral("SYMBOL"),
                              [&] { return dialogCount(QStringLiteral("Trade")) == 1; }));
    QWidget* tradeDialog = dialogTitled(QStringLiteral("Trade"));
    ASSERT_NE(tradeDialog, nullptr);
    EXPECT_GE(waitForRowIn([&] { return dialogTable(tradeDialog); }, {QStringLiteral("GOLD")}), 0);
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_script_position_trade")));
    ASSERT_TRUE(closeTopDialog());
    EXPECT_TRUE(waitUntil([&] { return dialogCount(QStringLiteral("Trade")) == 0; }));
    waitForStill();
    const QString trackingFile = m_downloads.filePath(QStringLiteral("tracking.xlsx"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("XLS"), trackingFile));
    const SavedSheet tracking = readSavedSheet(trackingFile);
    // The file's columns are the screen's.
    const int trackingHeader = tracking.findRow({QStringLiteral("POSITION DATE"), QStringLiteral("USERNAME")});
    ASSERT_GE(trackingHeader, 0);
    const QStringList trackingColumns = tracking.rows.at(trackingHeader);
    const qsizetype user = trackingColumns.indexOf(QStringLiteral("USERNAME"));
    const qsizetype symbol = trackingColumns.indexOf(QStringLiteral("SYMBOL"));
    bool trackedRow = false;
    for (const QStringList& row : tracking.rows)
        trackedRow = trackedRow || (row.value(user) == client && row.value(symbol) == u"GOLD");
    EXPECT_TRUE(trackedRow) << "the client's GOLD position in the file";
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_script_position_page")));
}

// A client's filter bar offers the client's own exchanges, and the rows follow the one it picks.
TEST_F(PnlReportsJourney, AClientPicksOneOfItsExchangesAndTheRowsFollow) {
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(sandbox());
    ASSERT_NE(engine, nullptr);
    creditForALot(2008);
    for (const char* symbol : {"GOLD", "NIFTY"}) {
        sandbox::EngineOrderRequest order;
        order.profileId = 2008;
        order.symbol = QLatin1String(symbol);
        order.lots = 1;
        const sandbox::EngineResult placed = engine->place(order);
        ASSERT_TRUE(placed.ok()) << symbol << ": " << placed.message.toStdString();
    }

    ASSERT_TRUE(signIn(QStringLiteral("cl009")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Symbol Wise P&L")}));
    ASSERT_GE(waitForRow({QStringLiteral("MCX"), QStringLiteral("GOLD")}), 0);
    ASSERT_GE(waitForRow({QStringLiteral("NSE"), QStringLiteral("NIFTY")}), 0);
    ASSERT_TRUE(showFilters());
    QWidget* exchange = visibleNamed(QStringLiteral("filter_exchange"));
    ASSERT_TRUE(chooseFromDropdown(exchange, QStringLiteral("NSE")));
    EXPECT_EQ(offeredItems(exchange), QStringList{QStringLiteral("NSE")});
    ASSERT_TRUE(clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("symbol_wise_pl"))));
    EXPECT_TRUE(waitUntil([&] { return onlyExchange(pageTable(), QStringLiteral("NSE")); }))
        << "rows of other exchanges stay: " << tableRows(pageTable()).size() << " rows, first "
        << tableRows(pageTable()).value(0).join(u'|').toStdString();
    EXPECT_GE(findRow(pageTable(), {QStringLiteral("NSE"), QStringLiteral("NIFTY")}), 0);
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_symbol_wise_client_exchange")));
}

TEST_F(PnlReportsJourney, WeeklyAndUserWiseForAnAdministratorAndAMaster) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Weekly Profit Loss Report")}));
    ASSERT_TRUE(showFilters());
    QWidget* view = waitForNamed(QStringLiteral("viewButton"));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isEnabled()) << "View waits for a user type";
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("filter_userType")), QStringLiteral("Client")));
    EXPECT_TRUE(waitUntil([&] { return view->isEnabled(); }));
    click(view);
    EXPECT_TRUE(waitUntil([&] { return pageTable() && !tableRows(pageTable()).isEmpty(); })) << "no clients";
    for (const char* title : {"USERNAME", "P. USER", "M. USER", "TOTAL WEEK", "TOTAL WEEK LOSS", "TOTAL"})
        EXPECT_GE(columnOf(pageTable(), QString::fromLatin1(title)), 0) << title;
    const GalleryShots shots;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_weekly_pnl")));
    const QString sheetFile = m_downloads.filePath(QStringLiteral("weekly.xlsx"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("XLS"), sheetFile));
    const SavedSheet sheet = readSavedSheet(sheetFile);
    const int header = sheet.findRow({QStringLiteral("USERNAME"), QStringLiteral("P. USER")});
    ASSERT_GE(header, 0);
    EXPECT_GE(sheet.column(header, QStringLiteral("TOTAL WEEK LOSS AMT")), 0);
    EXPECT_GT(sheet.rows.size(), header + 1);

    // User Wise Profit & Loss: the administrator's export is the server's file.
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("User Wise Profit & Loss")}));
    EXPECT_TRUE(waitUntil([&] { return pageTable() && !tableRows(pageTable()).isEmpty(); })) << "no users";
    for (const char* title : {"U. NAME", "MTM", "REL.PL", "CRD", "EQTY", "FREE MARGIN", "MARGIN LEVEL%"})
        EXPECT_GE(columnOf(pageTable(), QString::fromLatin1(title)), 0) << title;
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_user_wise_pnl_admin")));
    waitForStill();
    const QString serverFile = m_downloads.filePath(QStringLiteral("User_Wise_PnL.xlsx"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("XLS"), serverFile));
    const SavedSheet server = readSavedSheet(serverFile);
    EXPECT_EQ(server.rows.value(0).value(0), QStringLiteral("User Wise Profit & Loss")) << "the server's file";
    const int serverHeader =
        server.findRow({QStringLiteral("U. NAME"), QStringLiteral("P.USER"), QStringLiteral("MTM")});
    ASSERT_GE(serverHeader, 0);
    // Each user's amounts are number cells equal to the screen's.
    int checked = 0;
    for (int r = serverHeader + 1; r < server.rows.size(); ++r) {
        const QString user = server.rows[r].value(0);
        const int shown = findRow(pageTable(), {user});
        if (shown < 0)
            continue;
        for (const QString& title : {QStringLiteral("REL.PL"), QStringLiteral("BRK"), QStringLiteral("CRD")}) {
            const int column = server.column(serverHeader, title);
            ASSERT_GE(column, 0) << title.toStdString();
            EXPECT_TRUE(server.numericCells.contains(QChar(u'A' + column) + QString::number(r + 1)))
                << user.toStdString() << " " << title.toStdString() << " is a number";
            EXPECT_EQ(DecimalAmount::fromText(server.rows[r].value(column)),
                      DecimalAmount::fromText(cell(pageTable(), shown, title).remove(u',')))
                << user.toStdString() << " " << title.toStdString();
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);

    // The bar's export ends after the file is saved; signing out waits for it.
    EXPECT_TRUE(waitUntil([&] { return visibleNamed(QStringLiteral("nav_export_button")) != nullptr; }));
    waitForStill();
    ASSERT_TRUE(signOut());
    ASSERT_TRUE(signIn(QStringLiteral("rm1")));
    // A master's export is the rows on screen.
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("User Wise Profit & Loss")}));
    EXPECT_TRUE(waitUntil([&] { return pageTable() && !tableRows(pageTable()).isEmpty(); })) << "no users";
    waitForStill();
    const QString localFile = m_downloads.filePath(QStringLiteral("user_wise.xlsx"));
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("XLS"), localFile));
    const SavedSheet local = readSavedSheet(localFile);
    const int localHeader = local.findRow({QStringLiteral("U. NAME"), QStringLiteral("P.USER")});
    ASSERT_GE(localHeader, 0);
    EXPECT_GE(local.column(localHeader, QStringLiteral("CREATE DATE")), 0);
    EXPECT_TRUE(shots.save(&window(), QStringLiteral("journey_user_wise_pnl_master")));
    openRoute(QStringLiteral("/weekly-profit-loss"));
    EXPECT_TRUE(waitUntil([&] { return topRoute() == u"/market-watch"; })) << topRoute().toStdString();
}

TEST_F(PnlReportsJourney, AnAdministratorWithoutShowPlLandsOnTheMarketWatch) {
    sandbox::setTriggerSettingOverride(sandbox(), 2, QStringLiteral("show_p_l"), false);
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    openRoute(QStringLiteral("/profit-loss"));
    EXPECT_TRUE(waitUntil([&] { return topRoute() == u"/market-watch"; })) << topRoute().toStdString();
    waitForStill();
    EXPECT_EQ(topRoute(), QStringLiteral("/market-watch"));
    EXPECT_FALSE(showsText(QStringLiteral("UP LEVEL %")));
    EXPECT_TRUE(marketWatchTable());
}

// A broker's Report menu is a master's: a remembered Back Office Activity Report, which neither
// the menu nor the server gives it, lands on the market watch with no refusal shown, and the
// Profit & Loss it opens next shows its report with no error over it.
TEST_F(PnlReportsJourney, ABrokerMeetsNoRefusedReportOnItsWayToProfitAndLoss) {
    ASSERT_TRUE(signIn(QStringLiteral("broker")));
    openRoute(QStringLiteral("/back-office-activity-report"));
    EXPECT_TRUE(waitUntil([&] { return topRoute() == u"/market-watch"; })) << topRoute().toStdString();
    waitForStill();
    EXPECT_EQ(toastText(), QString());
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Profit & Loss")}));
    EXPECT_TRUE(waitUntil([&] { return topRoute() == u"/profit-loss" && pageTable(); }));
    waitForStill();
    EXPECT_FALSE(toastText().contains(QStringLiteral("Error"))) << toastText().toStdString();
}

// A client's User Script Position Tracking, reached as a remembered page, lists its own open
// position; the Symbol Wise P&L it opens next from the menu shows its rows with no error over them.
TEST_F(PnlReportsJourney, AClientSeesItsOwnScriptPositionsAndThenItsSymbolWiseRows) {
    tradeFor(2008, QStringLiteral("GOLD"));
    ASSERT_TRUE(signIn(QStringLiteral("cl009")));
    ASSERT_EQ(openRoute(QStringLiteral("/user-script-position")), QStringLiteral("/user-script-position"));
    EXPECT_GE(waitForRow({QStringLiteral("GOLD")}), 0) << "the client's own GOLD position";
    waitForStill();
    EXPECT_EQ(toastText(), QString());
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Symbol Wise P&L")}));
    EXPECT_GE(waitForRow({QStringLiteral("MCX"), QStringLiteral("GOLD")}), 0);
    waitForStill();
    EXPECT_FALSE(toastText().contains(QStringLiteral("Error"))) << toastText().toStdString();
}

// A client's Report menu has neither Profit & Loss, User Wise Profit & Loss, Trade Logs nor
// Activity Report, nor its User section In-Active User: each, reached as a remembered page, lands
// on the market watch with no refusal shown.
TEST_F(PnlReportsJourney, AClientReachingABackOfficeReportLandsOnTheMarketWatch) {
    ASSERT_TRUE(signIn(QStringLiteral("client")));
    for (const char* route : {"/profit-loss", "/user-wise-pl", "/trade-logs", "/activity-report", "/inactive-user"}) {
        SCOPED_TRACE(route);
        openRoute(QString::fromLatin1(route));
        EXPECT_TRUE(waitUntil([&] { return topRoute() == u"/market-watch"; })) << topRoute().toStdString();
        waitForStill();
        EXPECT_EQ(toastText(), QString());
    }
}

// User Wise P&L counts a settled week that the days asked cover by its bill (what it realised and
// paid), and a View pressed while the first page is still on its way runs: its answer shows, the
// older one's is dropped.
TEST_F(PnlReportsJourney, UserWiseCountsASettledWeekAndAViewDuringALoadRuns) {
    const int clientId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    sandbox::SettlementDeskPeriod week;
    for (const sandbox::SettlementDeskPeriod& period : sandbox::settlementDeskPeriods(sandbox()))
        if (period.status == u"CLOSED")
            week = period;
    const QList<sandbox::LedgerBill> bills = sandbox::ledgerSeedSettledPeriod(sandbox(), week.id, {clientId});
    ASSERT_EQ(bills.size(), 1);
    const QString path = QStringLiteral("/api/v1/reports/users/pnl");
    sandbox().setManualReplyClock(true);
    sandbox().setReplyDelay([path](const sandbox::SandboxRequest& request) { return request.path == path ? 4000 : 0; });

    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("User Wise Profit & Loss")}));
    ASSERT_TRUE(waitUntil([&] { return !sandbox().captured(path).isEmpty(); })) << "the week's first page";
    ASSERT_TRUE(showFilters());
    QWidget* dates = waitForNamed(QStringLiteral("filter_dates"));
    ASSERT_TRUE(dates);
    click(dates);
    const QDate start = QDate::fromString(week.start, Qt::ISODate);
    const QDate end = QDate::fromString(week.end, Qt::ISODate);
    ASSERT_TRUE(tapCalendarDay(QStringLiteral("date_range"), start));
    ASSERT_TRUE(tapCalendarDay(QStringLiteral("date_range"), end));
    ASSERT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("date_range_calendar_popup")); }));
    settle();
    QWidget* view = waitForNamed(QStringLiteral("viewButton"));
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isEnabled()) << "View waits for the load in flight";
    click(view);
    ASSERT_TRUE(waitUntil([&] { return sandbox().captured(path).size() >= 2; })) << "the View sends nothing";
    const sandbox::SandboxRequest asked = sandbox().captured(path).last();
    EXPECT_EQ(asked.query.queryItemValue(QStringLiteral("from")), week.start);
    EXPECT_EQ(asked.query.queryItemValue(QStringLiteral("to")), week.end);
    ASSERT_GE(sandbox().advanceReplyClock(4000), 2);
    sandbox().setReplyDelay({});
    sandbox().setManualReplyClock(false);
    const sandbox::LedgerBill& bill = bills.first();
    EXPECT_GE(
        waitForRow({QStringLiteral("client"), bill.pnl.toFixed(2), bill.brokerage.toFixed(2), bill.net().toFixed(2)}),
        0)
        << tableRows(pageTable()).value(0).join(u'|').toStdString();
    waitForStill();
    EXPECT_GE(findRow(pageTable(), {QStringLiteral("client"), bill.pnl.toFixed(2)}), 0) << "the older answer";
}

// User Wise P&L over a settled week whose run charged interest for a carry, as an administrator
// and a master read it: the row's net is the bill's, after its brokerage and that interest, and
// its equity is the credit before the week and that net, so the week's bill (which the run booked
// into the credit) counts once.
TEST_F(PnlReportsJourney, UserWiseShowsASettledWeeksInterestAndCountsTheWeekOnceInTheEquity) {
    const int clientId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    sandbox::SettlementDeskPeriod week;
    for (const sandbox::SettlementDeskPeriod& period : sandbox::settlementDeskPeriods(sandbox()))
        if (period.status == u"CLOSED")
            week = period;
    ASSERT_EQ(sandbox::ledgerSeedSettledPeriod(sandbox(), week.id, {clientId}).size(), 1);
    QList<sandbox::LedgerBill>& bills = sandbox::ledgerSettlements(sandbox()).periods[week.id].bills;
    ASSERT_EQ(bills.size(), 1);
    bills.first().interest = DecimalAmount::fromInteger(80);
    const sandbox::LedgerBill bill = bills.first();
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(sandbox());
    ASSERT_NE(engine, nullptr);
    const DecimalAmount given =
        sandbox::ledgerAmount(engine->wallets({clientId}).value(clientId).creditBalance).rounded(2);
    const DecimalAmount net = bill.pnl - bill.brokerage - bill.interest;

    for (const char* viewer : {"admin", "master"}) {
        SCOPED_TRACE(viewer);
        ASSERT_TRUE(signIn(QString::fromLatin1(viewer)));
        ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("User Wise Profit & Loss")}));
        ASSERT_TRUE(showFilters());
        QWidget* dates = waitForNamed(QStringLiteral("filter_dates"));
        ASSERT_TRUE(dates);
        click(dates);
        ASSERT_TRUE(tapCalendarDay(QStringLiteral("date_range"), QDate::fromString(week.start, Qt::ISODate)));
        ASSERT_TRUE(tapCalendarDay(QStringLiteral("date_range"), QDate::fromString(week.end, Qt::ISODate)));
        ASSERT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("date_range_calendar_popup")); }));
        settle();
        QWidget* view = waitForNamed(QStringLiteral("viewButton"));
        ASSERT_TRUE(view);
        click(view);
        const int row = waitForRow({QStringLiteral("client"), bill.pnl.toFixed(2), net.toFixed(2)});
        ASSERT_GE(row, 0) << tableRows(pageTable()).value(0).join(u'|').toStdString();
        const QStringList cells = tableRows(pageTable()).value(row);
        const auto cell = [&](const char* column) {
            return cells.value(columnOf(pageTable(), QString::fromLatin1(column)));
        };
        EXPECT_EQ(cell("BRK"), (bill.brokerage + bill.interest).toFixed(2));
        EXPECT_EQ(cell("NET P/L"), net.toFixed(2));
        EXPECT_EQ(cell("CRD"), given.toFixed(0));
        EXPECT_EQ(cell("EQTY"), (given + net).toFixed(2));
        signOut();
    }
}

// User Wise P&L over a settled week, read by the master that held the client in it after the
// client has moved under rm1: the row names the master as its parent, as it stood that week.
TEST_F(PnlReportsJourney, UserWiseOverASettledWeekNamesTheParentOfThatWeek) {
    const int clientId = sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
    sandbox::SettlementDeskPeriod week;
    for (const sandbox::SettlementDeskPeriod& period : sandbox::settlementDeskPeriods(sandbox()))
        if (period.status == u"CLOSED")
            week = period;
    const QList<sandbox::LedgerBill> bills = sandbox::ledgerSeedSettledPeriod(sandbox(), week.id, {clientId});
    ASSERT_EQ(bills.size(), 1);
    const std::optional<int> rm1 = sandbox::directoryUserIdNamed(sandbox(), QStringLiteral("rm1"));
    ASSERT_TRUE(rm1);
    ASSERT_TRUE(sandbox::userDirectory(sandbox())->moveUnder(clientId, *rm1));

    ASSERT_TRUE(signIn(QStringLiteral("master")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("User Wise Profit & Loss")}));
    ASSERT_TRUE(showFilters());
    QWidget* dates = waitForNamed(QStringLiteral("filter_dates"));
    ASSERT_TRUE(dates);
    click(dates);
    ASSERT_TRUE(tapCalendarDay(QStringLiteral("date_range"), QDate::fromString(week.start, Qt::ISODate)));
    ASSERT_TRUE(tapCalendarDay(QStringLiteral("date_range"), QDate::fromString(week.end, Qt::ISODate)));
    ASSERT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("date_range_calendar_popup")); }));
    settle();
    QWidget* view = waitForNamed(QStringLiteral("viewButton"));
    ASSERT_TRUE(view);
    click(view);
    const int row = waitForRow({QStringLiteral("client"), bills.first().pnl.toFixed(2)});
    ASSERT_GE(row, 0) << tableRows(pageTable()).value(0).join(u'|').toStdString();
    EXPECT_EQ(tableRows(pageTable()).value(row).value(columnOf(pageTable(), QStringLiteral("P.USER"))),
              QStringLiteral("master"));
}

// The server's User Wise P&L export of a long week takes a while: its download shows its progress
// beside the record count with a Cancel, which stops it and saves nothing, asks for no file and
// says nothing; the next export runs whole and is saved.
TEST_F(PnlReportsJourney, AUserWiseServerExportShowsItsProgressAndItsCancelSavesNothing) {
    ASSERT_TRUE(signIn(QStringLiteral("admin")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("User Wise Profit & Loss")}));
    ASSERT_TRUE(waitUntil([&] { return pageTable() && !tableRows(pageTable()).isEmpty(); })) << "no users";
    waitForStill();
    const QString path = QStringLiteral("/api/v1/admin/trading/export");
    sandbox().setManualReplyClock(true);
    sandbox().setReplyDelay([path](const sandbox::SandboxRequest& request) { return request.path == path ? 4000 : 0; });

    const QString file = m_downloads.filePath(QStringLiteral("User_Wise_PnL.xlsx"));
    m_exports.saveDialog.answer = file;
    const int asked = m_exports.saveDialog.calls;
    if (QWidget* open = visibleNamed(QStringLiteral("nav_export_button"));
        open && !visibleNamed(QStringLiteral("nav_export_xls")))
        click(open);
    QWidget* xls = waitForNamed(QStringLiteral("nav_export_xls"));
    ASSERT_TRUE(xls);
    click(xls);
    ASSERT_TRUE(waitUntil([&] { return !sandbox().captured(path).isEmpty(); })) << "the export is asked for";
    QWidget* progress = waitForNamed(QStringLiteral("list_export_progress"));
    ASSERT_TRUE(progress) << "the download shows its progress";
    EXPECT_TRUE(visibleNamed(QStringLiteral("list_export_progress_bar"), progress));
    QWidget* cancel = visibleNamed(QStringLiteral("list_export_cancel"), progress);
    ASSERT_TRUE(cancel);
    click(cancel);
    EXPECT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("list_export_progress")); }))
        << "the progress goes with the Cancel";
    // The server's answer, when it comes, is for no one.
    sandbox().advanceReplyClock(4000);
    sandbox().setReplyDelay({});
    sandbox().setManualReplyClock(false);
    waitForStill();
    EXPECT_EQ(m_exports.saveDialog.calls, asked) << "no file is asked for";
    EXPECT_FALSE(QFileInfo::exists(file)) << "nothing is saved";
    EXPECT_FALSE(toastText().contains(QStringLiteral("Export"), Qt::CaseInsensitive)) << toastText().toStdString();

    // The next export runs whole.
    ASSERT_TRUE(exportFromTopBar(m_exports.saveDialog, QStringLiteral("XLS"), file));
    EXPECT_EQ(readSavedSheet(file).rows.value(0).value(0), QStringLiteral("User Wise Profit & Loss"))
        << "the server's file";
    EXPECT_FALSE(visibleNamed(QStringLiteral("list_export_progress")));
}

// One master's own report answered late is that master's only: the next master signed in on the
// same window reads its own report, and the late answer, when it comes, shows nowhere.
TEST_F(PnlReportsJourney, ALateReportOfOneMasterNeverReachesTheNextMaster) {
    const auto reportOf = [](const sandbox::SandboxRequest& request, const char* user) {
        const auto account = sandbox::SandboxAccounts::fromRequest(request);
        return (request.path.endsWith(QLatin1String("/reports/children/pnl")) ||
                request.path.endsWith(QLatin1String("/reports/children/pnl/summary"))) &&
               account && account->userName == QLatin1String(user);
    };
    // The first master's answers are held on a clock the journey moves: which answer is still out
    // at each step is the journey's choice, however fast the machine runs.
    sandbox().setManualReplyClock(true);
    sandbox().setReplyDelay(
        [reportOf](const sandbox::SandboxRequest& request) { return reportOf(request, "rm1") ? 4000 : 0; });
    const auto sent = [&](const char* user) {
        int count = 0;
        for (const sandbox::SandboxRequest& request : sandbox().captured())
            count += reportOf(request, user);
        return count;
    };
    ASSERT_TRUE(signIn(QStringLiteral("rm1")));
    ASSERT_TRUE(waitUntil([&] { return sent("rm1") > 0; })) << "the our-net figure reads the report's summary";
    ASSERT_TRUE(signOut());

    ASSERT_TRUE(signIn(QStringLiteral("rm2")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Profit & Loss")}));
    EXPECT_GE(waitForRow({QStringLiteral("sm07 (M)")}), 0) << "the second master's own children";
    EXPECT_GT(sent("rm2"), 0) << "the second master's report is read for it";
    // The first master's answer comes now, while the second master's report shows.
    ASSERT_GE(sandbox().advanceReplyClock(4000), 1) << "the first master's report was answered early";
    waitForStill();
    settle();
    EXPECT_EQ(findRow(pageTable(), {QStringLiteral("sm01 (M)")}), -1) << "the first master's child";
    EXPECT_GE(findRow(pageTable(), {QStringLiteral("sm07 (M)")}), 0);
    sandbox().setReplyDelay({});
    sandbox().setManualReplyClock(false);
}
// A report left for Market Watch and reopened by its chip shows the filters it applied and their
// rows, not what was chosen after without View; the next session opens it on its defaults.
TEST_F(PnlReportsJourney, AReportReopenedByItsChipKeepsItsAppliedFiltersForTheSession) {
    sandbox::seedSymbolSettingsDesk(sandbox());
    tradeFor(2008, QStringLiteral("GOLD"));
    tradeFor(2008, QStringLiteral("NIFTY"));
    const auto chosen = [this](const QString& field) {
        const auto* dropdown = visibleNamedAs<AppDropdown>(field);
        return dropdown ? dropdown->options().value.value_or(QString()) : QStringLiteral("(none)");
    };
    const auto onlyMcx = [this] { return onlyExchange(pageTable(), QStringLiteral("MCX")); };
    const auto expiryRowsOnlyMcx = [this] {
        const QAbstractItemView* view = pageTable();
        const int c = view ? columnOf(view, QStringLiteral("EXCHANGE")) : -1;
        const TableRows rows = view ? tableRows(view) : TableRows();
        return c >= 0 && !rows.isEmpty() &&
               std::all_of(rows.begin(), rows.end(), [c](const QStringList& r) { return r.value(c) == u"MCX"; });
    };
    const auto backByChip = [this](const QString& route) {
        if (!openMenu({QStringLiteral("Market Watch")}) || !waitUntil([&] { return topRoute() == u"/market-watch"; }))
            return ::testing::AssertionFailure() << "no market watch";
        QWidget* chip = waitForNamed(QStringLiteral("open_page_chip_") + route);
        if (!chip)
            return ::testing::AssertionFailure() << "no chip of " << route.toStdString();
        click(chip);
        if (!waitUntil([&] { return topRoute() == route; }))
            return ::testing::AssertionFailure() << "still on " << topRoute().toStdString();
        return ::testing::AssertionSuccess();
    };

    ASSERT_TRUE(signIn(QStringLiteral("rm1")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Symbol Wise P&L")}));
    ASSERT_GE(waitForRow({QStringLiteral("NSE"), QStringLiteral("NIFTY")}), 0);
    ASSERT_TRUE(showFilters());
    const QString everyExchange = chosen(QStringLiteral("filter_exchange"));
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("filter_exchange")), QStringLiteral("MCX")));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("symbol_wise_pl"))));
    ASSERT_TRUE(waitUntil(onlyMcx));
    // Chosen but not applied: not what the page keeps.
    ASSERT_TRUE(chooseFromDropdown(visibleNamed(QStringLiteral("filter_exchange")), QStringLiteral("NSE")));

    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Expiry Report")}));
    ASSERT_TRUE(waitForText(QStringLiteral("No data found")));
    ASSERT_TRUE(showFilters());
    ASSERT_TRUE(chooseFromDropdown(waitForNamed(QStringLiteral("filter_exchange")), QStringLiteral("MCX")));
    ASSERT_TRUE(clickButton(QStringLiteral("View"), visibleNamed(QStringLiteral("filters_open"))));
    ASSERT_TRUE(waitUntil(expiryRowsOnlyMcx));
    const TableRows expiryRows = tableRows(pageTable());

    ASSERT_TRUE(backByChip(QStringLiteral("/symbol-wise-pl")));
    EXPECT_TRUE(waitUntil([&] {
        return onlyMcx() && findRow(pageTable(), {QStringLiteral("MCX"), QStringLiteral("GOLD")}) >= 0;
    })) << "the MCX rows again: "
        << tableRows(pageTable()).size() << " rows";
    ASSERT_TRUE(showFilters());
    EXPECT_EQ(chosen(QStringLiteral("filter_exchange")), QStringLiteral("MCX")) << "the applied exchange";

    ASSERT_TRUE(backByChip(QStringLiteral("/expiry-report")));
    EXPECT_TRUE(waitUntil([&] { return expiryRowsOnlyMcx() && tableRows(pageTable()) == expiryRows; }))
        << "the month's MCX contracts again";
    ASSERT_TRUE(showFilters());
    EXPECT_EQ(chosen(QStringLiteral("filter_exchange")), QStringLiteral("MCX"));

    // The next session starts both at their defaults.
    ASSERT_TRUE(signOut());
    ASSERT_TRUE(signIn(QStringLiteral("rm1")));
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Symbol Wise P&L")}));
    EXPECT_GE(waitForRow({QStringLiteral("NSE"), QStringLiteral("NIFTY")}), 0) << "every exchange again";
    ASSERT_TRUE(showFilters());
    EXPECT_EQ(chosen(QStringLiteral("filter_exchange")), everyExchange);
    ASSERT_TRUE(openMenu({QStringLiteral("Report"), QStringLiteral("Expiry Report")}));
    EXPECT_TRUE(waitForText(QStringLiteral("No data found")));
    ASSERT_TRUE(showFilters());
    EXPECT_EQ(chosen(QStringLiteral("filter_exchange")), QString());
}

} // namespace
} // namespace brakenvale::test
