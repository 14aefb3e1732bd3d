/*
 * Covers the brokerage and margin screens: their column titles, the brokerage dialog, the margin
 * calculator and the PDF of a client's breakdown. In the calculator tests a fake market feed gives
 * the lot size and price, a holder opens the calculator for a row, and the results are read from
 * labels and fields found by object name in the fixture's window. Values that arrive through the
 * event loop are polled for, while typed digits are checked right after the keys. The PDF test
 * answers the save dialog itself and reads the file back with command line tools.
 */
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/stepper_fields.h"
#include "features/order_entry/domain/order_market_feed.h"
#include "features/settings_views/presentation/desktop/brokerage_margin_view.h"
#include "features/settings_views/presentation/desktop/client_breakdown_view.h"
#include "features/settings_views/presentation/desktop/margin_calculator_view.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/run_task.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale::settings_views {
namespace {

// An event may post another that only the next round handles; five rounds cover such short chains
// without a timed wait.
void bmsSettle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

TEST(SettingsViewsColumns, FlagsChooseTheRateColumns) {
    const QString symbol = QStringLiteral("SYMBOL");
    // The first flag adds the lot column and the second the turnover column; with both off only
    // the symbol is left.
    EXPECT_EQ(brokerageColumnTitles(false, true), (QStringList{symbol, QStringLiteral("BROKERAGE TURNOVER")}));
    EXPECT_EQ(brokerageColumnTitles(true, true),
              (QStringList{symbol, QStringLiteral("BROKERAGE TURNOVER"), QStringLiteral("BROKERAGE LOT")}));
    EXPECT_EQ(brokerageColumnTitles(false, false), QStringList{symbol});
    // Here the first flag adds the amount and the second the percentage, yet the percentage stands
    // first when both are on, so the order of the flags is not the order of the columns.
    EXPECT_EQ(tradeMarginColumnTitles(true, false), (QStringList{symbol, QStringLiteral("MARGIN (AMT)")}));
    EXPECT_EQ(tradeMarginColumnTitles(true, true),
              (QStringList{symbol, QStringLiteral("MARGIN (%)"), QStringLiteral("MARGIN (AMT)")}));
}

// Gives each test its own window and closes leftover dialogs before that window goes. TearDown
// runs after the locals of the test body are destroyed, so a test whose dialog uses a local feed
// closes it in the body.
class BmsScreens : public ::testing::Test {
protected:
    void SetUp() override { window = test::makeWindow({1400, 900}); }
    void TearDown() override {
        CommonDialog::closeAll(window.get());
        bmsSettle();
    }
    std::unique_ptr<QWidget> window;
};

TEST_F(BmsScreens, TheBrokerageDialogIsUpdatedInPlaceAndForgetsItsDataWhenClosed) {
    BrokerageDialogHolder holder;
    Brokerage row{.exchangeName = QStringLiteral("NSE"), .symbol = QStringLiteral("A"), .brokerageLot = 12.5};
    holder.showOrUpdate(window.get(), {{row}, QStringLiteral("NSE"), 1, false, true, false});
    bmsSettle();
    ASSERT_EQ(CommonDialog::openDialogs(window.get()).size(), 1);
    row.brokerageLot = 30;
    // The second call comes while the dialog is open and has to reach that same dialog with the
    // new rows.
    holder.showOrUpdate(window.get(), {{row, row}, QStringLiteral("NSE"), 2, false, true, false});
    bmsSettle();
    EXPECT_EQ(CommonDialog::openDialogs(window.get()).size(), 1) << "one dialog, updated";
    auto* title = window->findChild<QLabel*>(QStringLiteral("brokerageDialogExchange"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), u"NSE");
    CommonDialog::closeAll(window.get());
    // Closing takes effect through the event loop, so the holder is polled. Once it is closed it
    // must hold no data, or old rows could return with the next opening.
    ASSERT_TRUE(test::waitUntil([&] { return !holder.isOpen(); }));
    EXPECT_FALSE(holder.data());
}

// A market watch with one symbol of lot size 25 and a price the test moves.
class BmsMarket final : public OrderMarketFeed {
public:
    double price = 100;
    QString lotSize = QStringLiteral("25"); // empty: the exchange's catalogue is not in
    // Each snapshot is built from the current fields. With an empty lot size the symbol's record
    // is left out but its quote is still sent, so a price can be known before the lot size.
    std::optional<TradeMarketSnapshot> snapshot() const override {
        TradeMarketSnapshot s;
        TradeSymbolRecord record;
        record.symbolId = 7;
        record.exchangeName = QStringLiteral("NSE");
        record.symbol = QStringLiteral("NIFTY");
        record.lotSize = lotSize;
        if (!lotSize.isEmpty())
            s.records = {record};
        MarketQuoteTick tick;
        tick.last = price;
        s.liveQuotesBySymbol.insert(QStringLiteral("NIFTY"), tick);
        return s;
    }
    // The price is set before the signal, so a listener that takes a snapshot in its handler
    // already sees the new value.
    void move(double to) {
        price = to;
        Q_EMIT changed();
    }
};

TEST_F(BmsScreens, TheCalculatorHoldsOneSymbolReleasesItOnSwitchAndCloseAndFollowsThePrice) {
    // The services keep a plain pointer to the market. It is declared before the holder and
    // therefore destroyed after it.
    BmsMarket market;
    // The three callbacks only append to these lists, so the lists show the order and also any
    // call made twice.
    QStringList holds, releases, selected;
    MarginCalculatorServices services;
    services.market = &market;
    services.hold = [&](const QStringList& s) { holds += s; };
    services.release = [&](const QStringList& s) { releases += s; };
    services.selectExchange = [&](const QString& e) { selected += e; };
    MarginCalculatorHolder holder(services);
    TradeMargin nifty{.exchangeName = QStringLiteral("NSE"),
                      .symbol = QStringLiteral("NIFTY"),
                      .marginPct = 10,
                      .marginAmt = 1500,
                      .symbolId = 7,
                      .amountEnabled = true,
                      .percentEnabled = true};
    holder.showOrUpdate(window.get(), nifty);
    ASSERT_TRUE(test::waitUntil([&] { return !holds.isEmpty(); }));
    EXPECT_EQ(holds, QStringList{QStringLiteral("NIFTY")});
    EXPECT_EQ(selected, QStringList{QStringLiteral("NSE")});
    // The label may not exist yet while the test polls, so a missing one gives a text that matches
    // no expected value.
    auto text = [this](const char* name) {
        auto* label = window->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    };
    // One lot of 25 at 100 and 10 %: 250; the amount 1500 × 1 lot.
    ASSERT_TRUE(test::waitUntil([&] { return text("marginCalculatorPrice") == u"100"; }));
    EXPECT_EQ(text("marginCalculatorPctTotal"), u"250");
    EXPECT_EQ(text("marginCalculatorAmtTotal"), u"1500");
    market.move(101.5);
    ASSERT_TRUE(test::waitUntil([&] { return text("marginCalculatorPrice") == u"101.50"; }));
    // 25 × 101.5 at 10 % is 253.75; no key was pressed, so the total followed the feed's signal
    // alone.
    EXPECT_EQ(text("marginCalculatorPctTotal"), u"253.75");

    TradeMargin gold{.exchangeName = QStringLiteral("MCX"), .symbol = QStringLiteral("GOLD"), .amountEnabled = true};
    holder.showOrUpdate(window.get(), gold);
    // Switching rows must hold the new symbol and release the old one, so both lists are awaited
    // before either is compared.
    ASSERT_TRUE(test::waitUntil([&] { return holds.size() == 2 && releases.size() == 1; }));
    EXPECT_EQ(releases, QStringList{QStringLiteral("NIFTY")}) << "the first symbol goes with its row";
    EXPECT_EQ(CommonDialog::openDialogs(window.get()).size(), 1);
    // A hidden label can still be found and still has its text, so visibility is asked for
    // separately.
    auto shown = [this](const char* name) {
        auto* label = window->findChild<QLabel*>(QLatin1String(name));
        return label && label->isVisibleTo(window.get());
    };
    EXPECT_FALSE(shown("marginCalculatorPctTotal")) << "a row with the amount kind only shows the amount";
    EXPECT_TRUE(shown("marginCalculatorAmtTotal"));
    CommonDialog::closeAll(window.get());
    ASSERT_TRUE(test::waitUntil([&] { return releases.size() == 2 && !holder.isOpen(); }));
    // Each of the two symbols held was released exactly once, the second by closing the dialog.
    EXPECT_EQ(releases, (QStringList{QStringLiteral("NIFTY"), QStringLiteral("GOLD")}));
}

// The exchange's catalogue comes after the calculator opened: it starts again at one lot of the
// lot size it learned. Typed digits move the margins at once, without waiting for Tab.
TEST_F(BmsScreens, TheCalculatorStartsAtOneLotOfTheLotSizeLearnedAndFollowsTypedDigits) {
    BmsMarket market;
    market.lotSize.clear(); // the catalogue is not in yet
    MarginCalculatorServices services;
    // Only the market is set; hold, release and the other callbacks stay empty, and the calculator
    // has to work without them.
    services.market = &market;
    MarginCalculatorHolder holder(services);
    TradeMargin nifty{.exchangeName = QStringLiteral("NSE"),
                      .symbol = QStringLiteral("NIFTY"),
                      .marginPct = 10,
                      .symbolId = 7,
                      .percentEnabled = true};
    holder.showOrUpdate(window.get(), nifty);
    auto text = [this](const char* name) {
        auto* label = window->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    };
    auto input = [this](const char* name) {
        auto* field = window->findChild<OrderStepperField*>(QLatin1String(name));
        return field ? field->input() : nullptr;
    };
    // The price shows although no lot size is known, which proves that the calculator was open
    // before the lot size came.
    ASSERT_TRUE(test::waitUntil([&] { return text("marginCalculatorPrice") == u"100"; }));
    market.lotSize = QStringLiteral("100");
    // The price stays at 100; the call is made for its signal, which has the calculator read the
    // feed again and find the lot size.
    market.move(100);
    ASSERT_TRUE(test::waitUntil([&] { return input("marginCalculatorQty")->text() == u"100"; }))
        << input("marginCalculatorQty")->text().toStdString();
    EXPECT_EQ(input("marginCalculatorLot")->text(), u"1");
    EXPECT_EQ(text("marginCalculatorPctTotal"), u"1000"); // 100 × 100 at 10 %

    QLineEdit* qty = input("marginCalculatorQty");
    qty->setFocus();
    // With the old text selected, the typed digits replace it and are not added to it.
    qty->selectAll();
    QTest::keyClicks(qty, QStringLiteral("250"));
    // 250 × 100 at 10 % is 2500, read straight after the keys while the field still has the focus.
    EXPECT_EQ(text("marginCalculatorPctTotal"), u"2500") << "before any Tab";
    // Closed while the feed and the holder still exist, as both are gone by the time TearDown
    // runs.
    CommonDialog::closeAll(window.get());
}

// A large order's margins read what the server holds, to the paisa, where the binary product lands
// just below a half: a lot of 100 at 72,455.90 and 9.45 % is 6,84,708.255; 69.1 lots at 58,582.85
// a lot are 40,48,074.935.
TEST_F(BmsScreens, TheCalculatorsMarginsOfALargeOrderAreTheServersToThePaisa) {
    BmsMarket market;
    market.price = 72455.90;
    market.lotSize = QStringLiteral("100");
    MarginCalculatorServices services;
    services.market = &market;
    MarginCalculatorHolder holder(services);
    TradeMargin nifty{.exchangeName = QStringLiteral("NSE"),
                      .symbol = QStringLiteral("NIFTY"),
                      .marginPct = 9.45,
                      .marginAmt = 58582.85,
                      .symbolId = 7,
                      .amountEnabled = true,
                      .percentEnabled = true};
    holder.showOrUpdate(window.get(), nifty);
    auto text = [this](const char* name) {
        auto* label = window->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    };
    ASSERT_TRUE(test::waitUntil([&] { return text("marginCalculatorPrice") == u"72455.90"; }));
    // The exact half, 684708.255, must go up to .26; rounding the binary product as it stands
    // would give .25.
    EXPECT_EQ(text("marginCalculatorPctTotal"), u"684708.26");
    auto* qty = window->findChild<OrderStepperField*>(QStringLiteral("marginCalculatorQty"));
    ASSERT_NE(qty, nullptr);
    qty->input()->setFocus();
    qty->input()->selectAll();
    QTest::keyClicks(qty->input(), QStringLiteral("6910"));
    // 6910 units in lots of 100 are 69.1 lots, so the lot field has to show a fraction and not a
    // rounded count.
    EXPECT_EQ(window->findChild<OrderStepperField*>(QStringLiteral("marginCalculatorLot"))->input()->text(), u"69.1");
    // 69.1 × 58582.85 is 4048074.935, again a half that must go up, this time in the amount total.
    EXPECT_EQ(text("marginCalculatorAmtTotal"), u"4048074.94");
    CommonDialog::closeAll(window.get());
}

// The calculator works with the margin settings the server gives the order ticket for the symbol:
// they replace the row's once they come, kinds and rates both.
TEST_F(BmsScreens, TheCalculatorWorksWithTheServersMarginSettingsOfTheSymbol) {
    BmsMarket market;
    MarginCalculatorServices services;
    services.market = &market;
    QList<qint64> asked;
    // Stands in for the server's answer and notes each symbol asked for, so the test can tell that
    // the row's symbol was asked for once.
    services.symbolContext = [&asked](qint64 symbolId) -> QCoro::Task<Result<SymbolTradeContext>> {
        asked.append(symbolId);
        SymbolTradeContext context;
        context.symbolId = symbolId;
        // The row allows only the amount and this answer only the percentage. A calculator that
        // mixed the two would show the wrong kind or both.
        context.marginSettings = {.marginPct = 5, .marginAmt = 0, .marginPctEnabled = true, .marginAmtEnabled = false};
        co_return context;
    };
    MarginCalculatorHolder holder(services);
    // The row (the user's page) says 1500 a lot; the server asks 5 % of the order's value.
    holder.showOrUpdate(window.get(), TradeMargin{.exchangeName = QStringLiteral("NSE"),
                                                  .symbol = QStringLiteral("NIFTY"),
                                                  .marginAmt = 1500,
                                                  .symbolId = 7,
                                                  .amountEnabled = true});
    auto label = [this](const char* name) { return window->findChild<QLabel*>(QLatin1String(name)); };
    // The row has no percentage kind, so the percentage total can only appear once the server's
    // settings have replaced the row's.
    ASSERT_TRUE(test::waitUntil([&] {
        return label("marginCalculatorPctTotal") && label("marginCalculatorPctTotal")->isVisibleTo(window.get());
    }));
    EXPECT_EQ(asked, QList<qint64>{7});
    // One lot of 25 at 100 and 5 %: 125, as the ticket computes it.
    ASSERT_TRUE(test::waitUntil([&] { return label("marginCalculatorPctTotal")->text() == u"125"; }))
        << label("marginCalculatorPctTotal")->text().toStdString();
    EXPECT_FALSE(label("marginCalculatorAmtTotal")->isVisibleTo(window.get()));
    CommonDialog::closeAll(window.get());
    ASSERT_TRUE(test::waitUntil([&] { return !holder.isOpen(); }));
}

// A symbol whose exchange trades whole lots only (the server's context says no odd lot) shows no
// margin for a part of a lot, as the exchange refuses that order; a whole lot shows its margin.
TEST_F(BmsScreens, TheCalculatorShowsNoMarginForAPartOfALotWhereTheExchangeTakesWholeLotsOnly) {
    BmsMarket market;
    MarginCalculatorServices services;
    services.market = &market;
    services.symbolContext = [](qint64 symbolId) -> QCoro::Task<Result<SymbolTradeContext>> {
        SymbolTradeContext context;
        context.symbolId = symbolId;
        // This flag is what the test is about; the rate is the same 5000 as in the row, so a
        // change in the total comes from the quantity alone.
        context.oddLot = false;
        context.marginSettings = {
            .marginPct = 0, .marginAmt = 5000, .marginPctEnabled = false, .marginAmtEnabled = true};
        co_return context;
    };
    MarginCalculatorHolder holder(services);
    holder.showOrUpdate(window.get(), TradeMargin{.exchangeName = QStringLiteral("NSE"),
                                                  .symbol = QStringLiteral("NIFTY"),
                                                  .marginAmt = 5000,
                                                  .symbolId = 7,
                                                  .amountEnabled = true});
    auto label = [this](const char* name) {
        auto* found = window->findChild<QLabel*>(QLatin1String(name));
        return found ? found->text() : QStringLiteral("<none>");
    };
    QLineEdit* qty = window->findChild<OrderStepperField*>(QStringLiteral("marginCalculatorQty"))->input();
    // The start quantity must be in before anything is typed, or its late arrival could overwrite
    // the digits.
    ASSERT_TRUE(test::waitUntil([&] { return qty->text() == u"25"; })) << "one lot of 25";
    ASSERT_TRUE(test::waitUntil([&] { return label("marginCalculatorAmtTotal") == u"5000"; }))
        << label("marginCalculatorAmtTotal").toStdString();
    qty->setFocus();
    qty->selectAll();
    QTest::keyClicks(qty, QStringLiteral("10")); // 10 of a 25-unit lot
    // 10 of 25 units are 0.4 lots, so a dash stands in place of 0.4 × 5000 = 2000.
    EXPECT_EQ(label("marginCalculatorAmtTotal"), u"-");
    // Selected again so that 50 replaces the 10; without this the field would read 1050.
    qty->selectAll();
    QTest::keyClicks(qty, QStringLiteral("50"));
    // 50 units are two whole lots, so the margin returns as 2 × 5000 = 10000.
    EXPECT_EQ(label("marginCalculatorAmtTotal"), u"10000");
    CommonDialog::closeAll(window.get());
    ASSERT_TRUE(test::waitUntil([&] { return !holder.isOpen(); }));
}

// As a person works the calculator in an active window: a click in Qty and typed digits move the
// margin at once; a quantity over the cap cannot be typed.
TEST_F(BmsScreens, TheCalculatorsQtyFollowsTheKeysAndRefusesMoreThanTheCap) {
    window->activateWindow();
    // A widget has the keyboard focus only while its window is active, so without this the focus
    // check after the click could fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    BmsMarket market;
    MarginCalculatorServices services;
    services.market = &market;
    MarginCalculatorHolder holder(services);
    holder.showOrUpdate(window.get(), TradeMargin{.exchangeName = QStringLiteral("NSE"),
                                                  .symbol = QStringLiteral("NIFTY"),
                                                  .marginPct = 10,
                                                  .symbolId = 7,
                                                  .percentEnabled = true});
    auto label = [this](const char* name) {
        auto* found = window->findChild<QLabel*>(QLatin1String(name));
        return found ? found->text() : QStringLiteral("<none>");
    };
    ASSERT_TRUE(test::waitUntil([&] { return label("marginCalculatorPrice") == u"100"; }));
    auto* field = window->findChild<OrderStepperField*>(QStringLiteral("marginCalculatorQty"));
    ASSERT_NE(field, nullptr);
    QLineEdit* qty = field->input();
    ASSERT_TRUE(test::waitUntil([&] { return qty->text() == u"25"; })) << "one lot of 25";
    QTest::mouseClick(qty, Qt::LeftButton);
    bmsSettle();
    ASSERT_TRUE(qty->hasFocus());
    qty->selectAll();
    // One step of typing: the keys sent, the text the field must then hold, and the margin for
    // that quantity.
    struct Typed {
        const char* keys;
        const char* text;
        const char* margin; // at 100 and 10 %
    };
    // The steps build on one another, as nothing is selected in between: "4", then "40", then
    // "4000". The margin is a tenth of quantity × 100, so 4 gives 40 and 4000 gives 40000.
    const Typed typed[] = {{"4", "4", "40"}, {"0", "40", "400"}, {"00", "4000", "40000"}};
    for (const Typed& t : typed) {
        QTest::keyClicks(qty, QLatin1String(t.keys));
        EXPECT_EQ(qty->text(), QLatin1String(t.text));
        EXPECT_EQ(label("marginCalculatorPctTotal"), QLatin1String(t.margin)) << t.text << ", before any Tab";
    }

    // Digits past 999,999,999 are refused where they are typed; the margin is that of the cap.
    qty->selectAll();
    // Ten nines are typed and the tenth is refused, leaving 999,999,999; times 100 at 10 % that is
    // 9,999,999,990, more than 32 bits can hold.
    QTest::keyClicks(qty, QStringLiteral("9999999999"));
    EXPECT_EQ(qty->text(), u"999999999");
    EXPECT_EQ(label("marginCalculatorPctTotal"), u"9999999990");
    // A digit put in front would make 1999999999, so the cap has to be checked for the whole text
    // and not only for digits added at the end.
    qty->setCursorPosition(0);
    QTest::keyClicks(qty, QStringLiteral("1"));
    EXPECT_EQ(qty->text(), u"999999999") << "nor before the digits";
    // Leaving the field must change neither the quantity nor its margin.
    QTest::keyClick(qty, Qt::Key_Tab);
    bmsSettle();
    EXPECT_EQ(qty->text(), u"999999999");
    EXPECT_EQ(label("marginCalculatorPctTotal"), u"9999999990");
    CommonDialog::closeAll(window.get());
}

// Builds one section whose rows each carry an amount of 1.25, so the expected total is the row
// count times 1.25. Symbols are numbered from 0, so 120 rows end at SYM119.
ClientBreakdown bmsBreakdown(int rows) {
    ClientBreakdown b;
    b.brokerId = QStringLiteral("77");
    b.clientName = QStringLiteral("Asha Rao");
    ClientBreakdownSection section;
    section.title = QStringLiteral("NSE");
    section.symbolBased = true;
    section.hasFooter = true;
    for (int i = 0; i < rows; ++i)
        section.rows.append({QStringLiteral("SYM%1").arg(i), QStringLiteral("1200"), 1.25, QStringLiteral("25"),
                             QStringLiteral("Per Lot")});
    b.sections = {section};
    return b;
}

// Takes the page count from pdfinfo's text. Output without that line gives -1, which fails the
// checks and cannot pass for a real count.
int bmsPages(const QString& path) {
    const QString info = test::runTool(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

TEST(ClientBreakdownPdf, TheSavedFileReadsBackAndPagesFollowTheRows) {
    QTemporaryDir dir;
    auto dialog = std::make_shared<test::FakeSaveDialog>();
    test::FakeOpener opener;
    // The one saver serves all three exports; the test steers each by changing the dialog's answer
    // beforehand.
    auto saver = std::make_shared<ExportFileSaver>(*dialog, opener);
    dialog->answer = dir.filePath(QStringLiteral("breakdown.pdf"));
    // The clock is passed in as a function, so the number at the end of the suggested file name is
    // known: 17 here.
    ASSERT_TRUE(test::runTask(exportClientBreakdownPdf(
        saver, [] { return qint64(17); }, bmsBreakdown(3))));
    EXPECT_EQ(dialog->title, u"Save Client Breakdown PDF");
    // The space in the client's name becomes an underscore in the file name, while the page itself
    // keeps the name as written.
    EXPECT_EQ(dialog->suggested, u"Client_Breakdown_Asha_Rao_17.pdf");
    EXPECT_EQ(opener.opened, QStringList{*dialog->answer});
    // The dash makes pdftotext write to standard output, so no second file is needed.
    const QString text = test::runTool(QStringLiteral("pdftotext"), {*dialog->answer, QStringLiteral("-")});
    // The title, the names, a column heading, the last row and the footer are all looked for; 3.75
    // is the total of three rows at 1.25.
    for (const char* expected : {"Detailed Client Breakdown", "BROKER Id : 77", "Client name : Asha Rao", "SYMBOL",
                                 "BROKERAGE AMOUNT", "SYM2", "Per Lot", "TOTAL", "3.75"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    EXPECT_EQ(bmsPages(*dialog->answer), 1);

    dialog->answer = dir.filePath(QStringLiteral("long.pdf"));
    ASSERT_TRUE(test::runTask(exportClientBreakdownPdf(
        saver, [] { return qint64(18); }, bmsBreakdown(120))));
    // Only a lower bound is checked, since the exact number of pages depends on how many rows the
    // layout fits on each.
    EXPECT_GE(bmsPages(*dialog->answer), 3) << "a long breakdown runs over more pages";
    const QString longText = test::runTool(QStringLiteral("pdftotext"), {*dialog->answer, QStringLiteral("-")});
    // SYM119 is the last of the 120 rows, so finding it shows that no rows were lost at the page
    // breaks; their total is 120 × 1.25 = 150.00.
    EXPECT_TRUE(longText.contains(QStringLiteral("SYM119")));
    EXPECT_TRUE(longText.contains(QStringLiteral("150.00"))) << "the grand total on the last page";

    // A cancelled save writes nothing and opens nothing.
    dialog->answer.reset();
    // The opener still lists the files of the earlier exports, so it is emptied before the check
    // that nothing was opened.
    opener.opened.clear();
    // With no path chosen the export still has to run to its end; a cancelled save must not leave
    // the task waiting.
    ASSERT_TRUE(test::runTask(exportClientBreakdownPdf(
        saver, [] { return qint64(19); }, bmsBreakdown(1))));
    EXPECT_TRUE(opener.opened.isEmpty());
}

} // namespace
} // namespace brakenvale::settings_views
