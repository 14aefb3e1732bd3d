/*
 * Tests the market depth dialog from its text helpers up to its painted look. The fixture puts the
 * dialog on a test window over a real depth bloc and market watch bloc that share one fake price
 * connection, so a frame delivered there reaches the dialog through the same state it reads in
 * use. Order tickets, routes and filter choices are recorded instead of carried out. Events and
 * frames take effect only once settle() has run, so each step settles before its result is read.
 */
#include "core/router/global_escape_shortcut.h"
#include "core/router/navigator.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_bloc.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_dialog.h"
#include "tests/features/market_watch/panels/panel_test_support.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/text_contrast.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace panels_test;

TEST(MarketDepthTexts, LevelPricesAndCardValues) {
    struct Case {
        double value;
        const char* level;
        const char* card;
    };
    // Zero is the case where the two texts differ most: a level shows 0.0000, a card a plain 0.
    // Otherwise 0.5 takes four decimals, 1234.5 takes two and whole numbers none. Only cards group
    // digits, three and then by twos, so 1234567 reads 12,34,567.
    const Case cases[] = {
        {0, "0.0000", "0"},      {0.5, "0.5000", "0.5000"}, {1234.5, "1234.50", "1,234.50"},
        {1234, "1234", "1,234"}, {250, "250", "250"},       {1234567, "1234567", "12,34,567"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(marketDepthLevelPriceText(c.value), QString::fromLatin1(c.level));
        EXPECT_EQ(marketDepthCardValueText(c.value), QString::fromLatin1(c.card));
    }
}

TEST(MarketDepthTexts, FiveRowsASideAndBarsAgainstTheLargest) {
    const QList<MarketDepthRow> few{{10, 1}, {9, 2}};
    // Two rows are padded with three default rows, so a thin book still fills five lines.
    EXPECT_EQ(marketDepthShownRows(few), (QList<MarketDepthRow>{{10, 1}, {9, 2}, {}, {}, {}}));
    QList<MarketDepthRow> many;
    for (int i = 0; i < 8; ++i)
        many.append({double(i), i});
    // Eight rows are cut to the first five in their given order; nothing is sorted.
    EXPECT_EQ(marketDepthShownRows(many), many.mid(0, 5));
    // With no largest quantity the fraction is 0 instead of a division by zero, and 15 against 10
    // is capped at 1 so a bar cannot outgrow its row.
    EXPECT_EQ(marketDepthBarFraction(5, 0), 0);
    EXPECT_EQ(marketDepthBarFraction(5, 10), 0.5);
    EXPECT_EQ(marketDepthBarFraction(15, 10), 1);
}

TEST(MarketDepthTexts, RepeatedTitlesGetNumberedLabelsThatKeepTheirSymbol) {
    QList<SymbolSetting> records(3);
    records[0].symbol = QStringLiteral("ABC24");
    records[0].title = QStringLiteral("ABC");
    records[1].symbol = QStringLiteral("ABC25");
    records[1].title = QStringLiteral(" ABC ");
    records[2].symbol = QStringLiteral("ABC24"); // a second record of one symbol does not count
    records[2].title = QStringLiteral("Other");
    // Titles are compared without outer blanks, so " ABC " collides with "ABC" and becomes "ABC
    // (2)". The third record repeats ABC24, so its title "Other" yields no label at all.
    const SymbolPickerLabels labels = buildSymbolPickerLabels(records);
    EXPECT_EQ(labels.labels, (QStringList{QStringLiteral("ABC"), QStringLiteral("ABC (2)")}));
    EXPECT_EQ(labels.symbolByLabel.value(QStringLiteral("ABC (2)")), QStringLiteral("ABC25"));
}

// The services hold pointers to the members below and lambdas that capture the fixture, so a test
// can change tradeAllowed or the launcher's ticket and the dialog sees it on its next call.
class MarketDepthDialogTest : public ::testing::Test {
protected:
    MarketDepthDialogTest() {
        MarketWatchData state;
        state.items = {panelRow(QStringLiteral("r1"), QStringLiteral("NSE"), QStringLiteral("NIFTY")),
                       panelRow(QStringLiteral("r2"), QStringLiteral("MCX"), QStringLiteral("GOLD"))};
        // Only the GOLD row gets a lot size, an id and an open, so tests can tell its metadata
        // from that of NIFTY, which reads as lot size 1.
        state.items[1].lotSize = 100;
        state.items[1].symbolId = 7;
        state.items[1].open = 70000;
        // Copied after the edits above; an earlier copy would leave the filtered GOLD row without
        // them.
        state.filteredItems = state.items;
        state.tradeExchanges = {{1, QStringLiteral("NSE")}, {2, QStringLiteral("MCX")}};
        SymbolSetting gold;
        gold.symbolId = 7;
        gold.exchangeName = QStringLiteral("MCX");
        gold.symbol = QStringLiteral("GOLD");
        gold.title = QStringLiteral("Gold");
        // The filter bar is on MCX: the dialog offers the list the market watch read for it.
        state.selectedExchange = QStringLiteral("MCX");
        state.exchangeSymbols = {gold};
        market.load(state);
        services.depth = &depth;
        services.marketWatch = &market.bloc;
        services.orders = &launcher;
        services.canOpenMarketTrade = [this] { return tradeAllowed; };
        services.navigate = [this](const QString& route) { routes.append(route); };
        // The suffix records whether the depth session was already open when the filter was
        // chosen, so an entry tells the order as well as the exchange.
        services.chooseBinaryExchange = [this](const QString& exchange) {
            filters.append(exchange + (depth.state().isOpen ? QStringLiteral(":after") : QStringLiteral(":before")));
        };
    }

    MarketDepthDialog* content() const { return window->findChild<MarketDepthDialog*>(); }
    void open(const QString& exchange, const QString& symbol) {
        MarketDepthDialog::show(window.get(), services, exchange, symbol);
        settle();
    }
    // Sends the key straight to the dialog, whatever holds the focus, so a dialog must be open.
    // The repeat flag marks the event as auto-repeat, as a held key produces.
    void press(int key, const QString& text = {}, bool repeat = false) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text, repeat);
        QApplication::sendEvent(content(), &event);
        settle();
    }

    std::unique_ptr<QWidget> window = panelWindow();
    PanelMarketWatch market;
    // Initialised from market.connection, so it has to stay declared after market.
    MarketDepthBloc depth{market.connection};
    RecordingLauncher launcher;
    MarketDepthDialogServices services;
    bool tradeAllowed = true;
    QStringList routes;
    QStringList filters;
};

TEST_F(MarketDepthDialogTest, OpensOnTheRowAndLeavesTheMarketWatchFiltersAsTheyWere) {
    // The blanks around MCX are deliberate: the row must still be found, and the label shown is
    // the setting's title "Gold", not the symbol.
    open(QStringLiteral(" MCX "), QStringLiteral("GOLD"));
    ASSERT_NE(content(), nullptr);
    EXPECT_TRUE(depth.state().isOpen);
    EXPECT_EQ(content()->shownSymbolLabel(), QStringLiteral("Gold"));
    // The metadata of the row reaches the session: its lot size and open.
    ASSERT_TRUE(depth.state().marketDepthData.has_value());
    EXPECT_EQ(depth.state().marketDepthData->lotSize, 100);
    EXPECT_EQ(depth.state().marketDepthData->open, 70000);
    // A switch of the depth's symbol brings that row's metadata.
    depth.add(DepthUpdateExchangeEvent{QStringLiteral("NSE")});
    // Follows the exchange event because the symbol switch is what empties the data and brings in
    // the new row's metadata.
    depth.add(DepthUpdateSymbolEvent{QStringLiteral("NIFTY")});
    settle();
    EXPECT_EQ(depth.state().marketDepthData->lotSize, 1);
    EXPECT_EQ(content()->shownExchange(), QStringLiteral("NSE"));
    // The depth's exchange never became the market watch's filter: still MCX, every row shown.
    EXPECT_TRUE(filters.isEmpty());
    const MarketWatchData* after = loadedStateOf(market.bloc.state());
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->selectedExchange, std::optional<QString>(QStringLiteral("MCX")));
    EXPECT_EQ(after->filteredItems.size(), 2);
}

// A buy opens at the depth's best ask and a sell at its best bid, the prices the depth shows (and
// the market watch quotes), the last price only without a row of that side.
TEST_F(MarketDepthDialogTest, BuyAndSellKeysOpenOneTicketEachAtTheirSidesPrice) {
    open(QStringLiteral("MCX"), QStringLiteral("GOLD"));
    // Carries a last price but no levels, which leaves both sides of the book empty.
    market.connection.deliver(WsFrame::fromTick(WsTick{.symbol = QStringLiteral("GOLD"), .last = 71250}));
    settle();
    press(Qt::Key_F1);
    ASSERT_EQ(launcher.calls.size(), 1);
    EXPECT_EQ(launcher.calls[0].target.price, std::optional<double>(71250)) << "no ask row: the last price";
    // Cleared so that the indexes below count from the first key pressed on the full book.
    launcher.calls.clear();
    WsTick book{.symbol = QStringLiteral("GOLD"), .last = 71250};
    // The best price is the first level of each side. The second levels, 71248 and 71253, are
    // there to show that a ticket does not pick them.
    book.bidLevels = {{71249, 4}, {71248, 2}};
    book.askLevels = {{71252, 6}, {71253, 1}};
    market.connection.deliver(WsFrame::fromTick(book));
    settle();
    press(Qt::Key_F1);
    press(Qt::Key_F1, {}, true); // held down: repeats are swallowed
    press(Qt::Key_F2);
    press(Qt::Key_Equal, QStringLiteral("="));
    press(Qt::Key_Minus, QStringLiteral("-"));
    // Five presses give four tickets, in the order F1, F2, = and −, as the held F1 adds none.
    ASSERT_EQ(launcher.calls.size(), 4);
    EXPECT_FALSE(launcher.calls[0].sell);
    EXPECT_TRUE(launcher.calls[1].sell);
    EXPECT_FALSE(launcher.calls[2].sell);
    EXPECT_TRUE(launcher.calls[3].sell);
    EXPECT_EQ(launcher.calls[0].target.symbol, QStringLiteral("GOLD"));
    EXPECT_EQ(launcher.calls[0].target.price, std::optional<double>(71252));
    EXPECT_EQ(launcher.calls[1].target.price, std::optional<double>(71249));
    EXPECT_EQ(launcher.calls[0].target.lotSize, std::optional<qint64>(100));
    EXPECT_EQ(launcher.calls[0].target.symbolId, std::optional<qint64>(7));
    // Flipped while the dialog is open: permission is asked at the key press, not once at opening,
    // so the count stays at four.
    tradeAllowed = false;
    press(Qt::Key_F1);
    EXPECT_EQ(launcher.calls.size(), 4);
}

TEST_F(MarketDepthDialogTest, AnOpenTicketFollowsTheDepthsSymbolLotSizeAndLastPrice) {
    // A ticket already open on NIFTY, with lot size 1 and last price 0, for the dialog to move
    // along.
    launcher.ticket = OpenOrderTicket{QStringLiteral("NSE"), QStringLiteral("NIFTY"), 1, 0};
    open(QStringLiteral("NSE"), QStringLiteral("NIFTY"));
    depth.add(DepthUpdateExchangeEvent{QStringLiteral("MCX")});
    depth.add(DepthUpdateSymbolEvent{QStringLiteral("GOLD")});
    settle();
    ASSERT_FALSE(launcher.retargets.isEmpty());
    // Exchange and symbol change in two events, so the final retarget is the one that counts. It
    // has GOLD's lot size 100, and last price 0 because no tick was delivered.
    EXPECT_EQ(launcher.retargets.last(), (OpenOrderTicket{QStringLiteral("MCX"), QStringLiteral("GOLD"), 100, 0}));
    // The session closing leaves the ticket as it is.
    const qsizetype before = launcher.retargets.size();
    depth.add(CloseMarketDepthEvent{});
    settle();
    EXPECT_EQ(launcher.retargets.size(), before);
}

TEST_F(MarketDepthDialogTest, PageKeysEndTheSessionCloseTheDialogAndNavigate) {
    struct Case {
        int key;
        const char* route;
    };
    // Each key closes the dialog, so every round opens a new one and starts with an empty route
    // list.
    for (const Case c : {Case{Qt::Key_F3, "/pending_order-orders"}, Case{Qt::Key_F6, "/net-position"},
                         Case{Qt::Key_F8, "/trades"}, Case{Qt::Key_F9, "/deals"}}) {
        SCOPED_TRACE(c.route);
        routes.clear();
        open(QStringLiteral("MCX"), QStringLiteral("GOLD"));
        press(c.key);
        EXPECT_EQ(routes, (QStringList{QString::fromLatin1(c.route)}));
        EXPECT_FALSE(depth.state().isOpen);
        EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty());
    }
}

// Escape closes the newest dialog without its own close action; the session still ends, so the
// market watch's F1, + and − never act on a depth symbol no longer on screen.
TEST_F(MarketDepthDialogTest, EscapeEndsTheSessionLikeEveryOtherWayOut) {
    Navigator navigator(window.get());
    window->setLayout(new QVBoxLayout);
    window->layout()->addWidget(navigator.view());
    GlobalEscapeShortcut escape(window.get(), navigator);
    // The key is sent to the focused widget of an active window, so the window is made active
    // first.
    QApplication::setActiveWindow(window.get());
    // Repeated so that a session reopened after an Escape is shown to end by the next one too.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        open(QStringLiteral("MCX"), QStringLiteral("GOLD"));
        ASSERT_TRUE(depth.state().isOpen);
        // Focus may sit nowhere, in which case the window itself receives the key.
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window.get(), Qt::Key_Escape);
        settle();
        EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty());
        EXPECT_FALSE(depth.state().isOpen);
    }
    // The frame's own close and a window-wide close end it too.
    open(QStringLiteral("MCX"), QStringLiteral("GOLD"));
    CommonDialog::closeAll(window.get());
    settle();
    EXPECT_FALSE(depth.state().isOpen);
}

TEST_F(MarketDepthDialogTest, ReplacingTheDialogKeepsTheNewSessionOpen) {
    open(QStringLiteral("MCX"), QStringLiteral("GOLD"));
    open(QStringLiteral("NSE"), QStringLiteral("NIFTY"));
    // The first dialog goes away as the second opens. Its closing must not end the session, which
    // by then belongs to NIFTY.
    EXPECT_EQ(CommonDialog::openDialogs(window.get()).size(), 1);
    EXPECT_TRUE(depth.state().isOpen);
    EXPECT_EQ(depth.state().symbol, QStringLiteral("NIFTY"));
}

TEST_F(MarketDepthDialogTest, ASessionClosedAndReopenedElsewhereIsNotEndedByTheDialog) {
    open(QStringLiteral("MCX"), QStringLiteral("GOLD"));
    // The order ticket ends the session as it opens, then its depth board opens its own.
    depth.add(CloseMarketDepthEvent{});
    // Same exchange and symbol as before, so comparing those could not tell the new session from
    // the one the dialog opened.
    depth.add(OpenMarketDepthEvent{QStringLiteral("MCX"), QStringLiteral("GOLD")});
    settle();
    CommonDialog::closeRecent(window.get());
    settle();
    EXPECT_TRUE(depth.state().isOpen);
}

TEST_F(MarketDepthDialogTest, PickingASymbolLabelSendsItsSymbol) {
    open(QStringLiteral("MCX"), QStringLiteral("GOLD"));
    // The label differs from the symbol only in case, so sending the label itself would fail the
    // exact comparison below.
    content()->pickSymbolLabel(QStringLiteral("Gold"));
    settle();
    EXPECT_EQ(depth.state().symbol, QStringLiteral("GOLD"));
    EXPECT_EQ(content()->shownExchange(), QStringLiteral("MCX"));
}

TEST_F(MarketDepthDialogTest, OneLotSizeLookupAtATime) {
    market_watch_test::FakeSymbolSettings settings;
    // Set before open(), which passes the services to the dialog.
    services.symbolSettings = &settings;
    open(QStringLiteral("NSE"), QStringLiteral("NIFTY")); // no lot size known: 1
    // The state changes during opening must not each start a lookup of their own.
    EXPECT_EQ(settings.calls, 1);
}

TEST(MarketDepthGallery, BothThemes) {
    test::GalleryShots shots;
    for (const bool dark : {false, true}) {
        auto window = panelWindow(dark, {700, 620});
        PanelMarketWatch market;
        MarketWatchData state;
        state.tradeExchanges = {{2, QStringLiteral("MCX")}};
        market.load(state);
        MarketDepthBloc depth(market.connection);
        MarketDepthDialogServices services;
        services.depth = &depth;
        services.marketWatch = &market.bloc;
        CommonDialog* dialog =
            MarketDepthDialog::show(window.get(), services, QStringLiteral("MCX"), QStringLiteral("GOLD"));
        ASSERT_NE(dialog, nullptr);
        WsTick tick;
        tick.symbol = QStringLiteral("GOLD");
        tick.last = 71250.5;
        tick.volume = 1234567;
        tick.open = 71000;
        tick.high = 71400;
        tick.low = 70900;
        tick.close = 70950;
        // Bids run from 71250 down to 71246 with quantities 10 to 90, asks from 71251 up to 71255
        // with 90 down to 30, so the bars grow on one side and shrink on the other.
        for (int i = 0; i < 5; ++i) {
            tick.bidLevels.append({71250.0 - i, 10 + 20 * i});
            tick.askLevels.append({71251.0 + i, 90 - 15 * i});
        }
        market.connection.deliver(WsFrame::fromTick(tick));
        settle();
        // Ends the opening animation, so the picture and the contrast check see the dialog at
        // rest.
        dialog->finishEntrance();
        settle();
        EXPECT_TRUE(shots.save(window.get(),
                               dark ? QStringLiteral("market_depth_dark") : QStringLiteral("market_depth_light"),
                               {dialog->geometry()}));
        // The painted book: each side's title, column head and first price on its raised panel
        // (rows of 24 px below a 4 px inset), then the day's cards 8 px below the book's seven
        // rows, with the last price in a chip.
        auto* book = dialog->findChild<QWidget*>(QStringLiteral("market_depth_book"));
        ASSERT_NE(book, nullptr);
        // Two equal sides with an 8 px gap: a book 608 px wide has sides of 300.
        const int half = (book->width() - 8) / 2;
        // Comes to 190 px from the book's top, so the Lot Size area starts at 192 and the last
        // price's at 219.
        const int cards = 24 * 7 + 8 + 8 + 6;
        // Areas are given in the book's coordinates but read from the window's picture, so the
        // corner is mapped and the size kept.
        const auto inWindow = [&](const char* name, const QRect& area) {
            return test::TextArea{QString::fromLatin1(name),
                                  QRect(book->mapTo(window.get(), area.topLeft()), area.size())};
        };
        // The ask side repeats the bid side's offsets past the first half and the gap: 18 becomes
        // half + 26, and 9 becomes half + 17.
        EXPECT_TRUE(test::textsReadable(
            window.get(),
            {inWindow("BID", QRect(18, 6, 40, 20)), inWindow("QTY", QRect(half - 40, 6, 32, 20)),
             inWindow("ASK", QRect(half + 26, 6, 54, 20)), inWindow("first bid", QRect(9, 30, 60, 20)),
             inWindow("first ask", QRect(half + 17, 30, 60, 20)), inWindow("Lot Size", QRect(8, cards + 2, 60, 20)),
             inWindow("LTP", QRect(half - 46, cards + 24 + 5, 36, 14)),
             inWindow("High", QRect(book->width() - 70, cards + 26, 60, 20))}))
            << (dark ? "dark" : "light");
        // The dialog works on this round's blocs, which are destroyed before the window, so it is
        // closed while they still exist.
        CommonDialog::closeAll(window.get());
        settle();
    }
}

} // namespace
} // namespace brakenvale
