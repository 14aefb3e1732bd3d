// What the order ticket shows: each symbol's row and lot, the positions and figures, the depth board,
// the layout as the window changes and its texts in both themes.
#include "features/order_entry/domain/order_ticket_chart.h"
#include "tests/features/order_entry/order_dialog_test_support.h"
#include "tests/support/painted_text_contrast.h"

#include <gtest/gtest.h>

#include <functional>

namespace brakenvale {
namespace {

// GOLDM beside GOLD: the ticket of each opens with its own row (title, lot size), whatever
// comes first; a symbol that is only in a watchlist tab is found there.
TEST_F(OrderDialogTest, EachSymbolOpensWithItsOwnRowAndLotSize) {
    // The GOLDM row copies the fixture's first row and differs in id, symbol, title and lot size.
    // With symbolId cleared on every row used here, the ticket has only the symbol text to tell
    // the rows apart.
    MarketItem mini = market.value->items[0];
    mini.id = QStringLiteral("9");
    mini.symbol = QStringLiteral("GOLDM");
    mini.title = QStringLiteral("Gold Mini");
    mini.symbolId = std::nullopt;
    mini.lotSize = 10;
    MarketItem gold = market.value->items[0];
    gold.symbolId = std::nullopt;
    // The records are emptied so that the rows a case sets below are the ones the ticket can find.
    // Zinc is copied from gold after its symbolId was cleared, so it has none either.
    market.value->records.clear();
    MarketItem zinc = gold;
    zinc.id = QStringLiteral("12");
    zinc.symbol = QStringLiteral("ZINC");
    zinc.title = QStringLiteral("Zinc");
    zinc.lotSize = 5000;
    struct Case {
        const char* symbol;
        QList<MarketItem> rows;
        QMap<int, QList<MarketItem>> tabs;
        qint64 lotSize;
        const char* title;
    };
    // GOLDM is tried with its row second and then first, so taking the first row fails one of the
    // two. GOLD behind GOLDM catches a match on the beginning of the symbol, and ZINC stands only
    // in tab 2.
    const Case cases[] = {
        {"GOLDM", {gold, mini}, {}, 10, "Gold Mini"},
        {"GOLDM", {mini, gold}, {}, 10, "Gold Mini"},
        {"GOLD", {mini, gold}, {}, 100, "Gold"},
        {"ZINC", {gold}, {{2, {zinc}}}, 5000, "Zinc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        market.value->items = c.rows;
        market.value->filteredItems = c.rows;
        // Tabs, items and filtered items are all replaced in every round, so no row of an earlier
        // case can answer for a later one.
        market.value->watchlistData = c.tabs;
        CommonOrderDialog::showBuyOrder(window.get(), services, "MCX", std::nullopt, QString::fromLatin1(c.symbol));
        QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_NE(CommonOrderDialog::current(window.get()), nullptr);
        EXPECT_EQ(dialogBloc.state().lotSize, c.lotSize);
        EXPECT_EQ(dialogBloc.state().quantity, c.lotSize); // one lot
        EXPECT_EQ(find<QLabel>("order_title")->text(), QString::fromLatin1(c.title));
        // The cases share one window and one bloc, so the ticket is closed here; otherwise the
        // next round could read the title and lot of the ticket before it.
        closeTicket();
    }
}

TEST_F(OrderDialogTest, ClientSessionsHaveNoPickerAndOpenShowsTheFigures) {
    // The session kind is set before the ticket opens, because the checks below cover what the
    // ticket is built with (no client picker) as well as what it sends.
    clientSession = true;
    CommonOrderDialog* dialog = open(true);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(find<QWidget>("order_client_picker"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->tradeContext().has_value(); }));
    auto* margin = find<TradeMarginStatsRow>("trade_margin_stats_row");
    ASSERT_NE(margin, nullptr);
    // Amounts are grouped the Indian way, the last three digits and then pairs: 1234567.8 reads
    // 12,34,567.80.
    EXPECT_EQ(margin->valueText(0), "12,34,567.80");
    EXPECT_EQ(margin->caption(2), "Breakup Lot");
    EXPECT_EQ(margin->valueText(3), "50");
    // 100 units at the bid of 71250, 5 %.
    EXPECT_EQ(margin->valueText(1), "3,56,250.00");
    auto* summary = find<TradeNetPositionSummary>("trade_net_position_summary");
    // The dash stands in until the position is read, so the test waits for it to go before
    // comparing figures.
    ASSERT_TRUE(waitUntil([&] { return summary->openText() != QStringLiteral("—"); }));
    EXPECT_EQ(summary->openText(), "1,500 SELL"); // the ticket's exchange first
    EXPECT_EQ(summary->averageText(), "71,000.50");
    EXPECT_EQ(find<QLabel>("order_title")->text(), "Gold");
    EXPECT_EQ(find<QLabel>("order_quote_open")->text(), "Open\n71,000.00");
    EXPECT_EQ(find<QLabel>("order_quote_low")->text(), QStringLiteral("Low\n—"));
    // Enter on the dialog itself places the order. The size is asserted, not merely expected,
    // because the next lines index the first entry.
    QTest::keyClick(dialog, Qt::Key_Return);
    ASSERT_EQ(orders.sent.size(), 1);
    EXPECT_FALSE(orders.sent[0].profileId); // a client trades for himself
    EXPECT_TRUE(orders.sent[0].isSell);
}

TEST_F(OrderDialogTest, TheNetPositionSummaryFollowsTheSessionsPositions) {
    clientSession = true;
    CommonOrderDialog* dialog = open(true);
    ASSERT_NE(dialog, nullptr);
    auto* summary = find<TradeNetPositionSummary>("trade_net_position_summary");
    ASSERT_NE(summary, nullptr);
    ASSERT_TRUE(waitUntil([&] { return summary->openText() == QStringLiteral("1,500 SELL"); }));
    EXPECT_EQ(positions.reads, 1) << "nothing was read in the session yet";
    // The held count rises while a ticket follows the positions and must be back at 0 once it has
    // closed, which the end of this test checks.
    EXPECT_EQ(positions.held, 1) << "the ticket follows the positions while open";

    // Fills, a close and a sign-out reach the open ticket; a position of another exchange
    // stands in only when the ticket's exchange has none.
    struct Case {
        const char* what;
        QList<NetPosition> rows;
        bool loaded;
        const char* open;
        const char* average;
    };
    // A GOLD row of another exchange, 5 held at an average of 10. Its figures are unlike those of
    // the MCX rows, so the text shows which row was picked.
    const NetPosition nse = test::netPositionRow("1", "NSE", "GOLD", "", 5, 10);
    // The cases run in order on one open ticket, and each replaces the whole list. In the first,
    // the NSE row comes first and the MCX one must still win. A fraction shows two decimals (2.5
    // reads 2.50) and a whole quantity none; a flat position has a plain 0 for its average, not
    // 0.00.
    const Case cases[] = {
        {"a fill turns it long",
         {nse, test::netPositionRow("2", "MCX", "GOLD", "Gold", 2.5, 71250)},
         true,
         "2.50 BUY",
         "71,250.00"},
        {"Indian grouping",
         {test::netPositionRow("2", "MCX", "GOLD", "Gold", 1234567, 71250)},
         true,
         "12,34,567 BUY",
         "71,250.00"},
        {"flat", {test::netPositionRow("2", "MCX", "GOLD", "Gold", 0, 0)}, true, "0", "0"},
        {"closed on MCX, open on NSE", {nse}, true, "5 BUY", "10.00"},
        {"every position closed", {}, true, "0", "0"},
        {"signed out", {}, false, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A loaded list without rows and a source that is not loaded are different states of the
        // source, yet both must read as 0 on the ticket.
        if (c.loaded)
            positions.set(c.rows);
        else
            positions.empty();
        // There is no wait between the change and this check: the summary has to be up to date as
        // soon as the source reports the change.
        EXPECT_EQ(summary->openText(), c.open);
        EXPECT_EQ(summary->averageText(), c.average);
    }
    EXPECT_EQ(positions.reads, 1) << "live changes need no read";

    CommonDialog::closeAll(window.get());
    ASSERT_TRUE(waitUntil([&] { return positions.held == 0; })) << "closing the ticket ends its follow";
}

// The ticket staff fill in for a client shows that client's position and free margin, never a
// row of the staff's own book (another user's, or the sum of several) nor the staff's margin:
// nothing before a client is chosen, and the new client's figures when another is chosen.
TEST_F(OrderDialogTest, AStaffTicketShowsTheChosenClientsPositionAndFreeMargin) {
    // Client 7 holds the ticket's symbol and client 6 only SILVER. Choosing client 6 must
    // therefore show 0, which fails if the ticket takes any row the client has instead of the one
    // for GOLD.
    QHash<qint64, QList<NetPosition>> own{
        {7, {test::netPositionRow("70", "MCX", "GOLD", "Gold", 200, 71100)}},
        {6, {test::netPositionRow("60", "MCX", "SILVER", "Silver", 30, 88000)}},
    };
    QList<qint64> read;
    // The ids asked for are recorded so that the test can check whose positions were read. An id
    // missing from the map gives an empty list, not an error. The captures of a coroutine lambda
    // live in the lambda object and not in the coroutine, so the function stored in services must
    // not be replaced while a read is running.
    services.clientPositions = [&own, &read](qint64 profileId) -> QCoro::Task<Result<QList<NetPosition>>> {
        read.append(profileId);
        co_return own.value(profileId);
    };
    wallet.freeMarginOf = {{7, 250000}, {6, 0}};
    positions.loaded = true; // the staff's book holds another client's Gold (1,500 SELL)
    CommonOrderDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    auto* summary = find<TradeNetPositionSummary>("trade_net_position_summary");
    auto* margin = find<TradeMarginStatsRow>("trade_margin_stats_row");
    // The context is awaited first, so the 0 below is what the ticket settles on without a client
    // and not merely its state before anything was loaded.
    ASSERT_TRUE(waitUntil([&] { return dialog->tradeContext().has_value(); }));
    EXPECT_EQ(summary->openText(), "0") << "no client chosen yet";
    EXPECT_EQ(summary->averageText(), "0");

    struct Case {
        const char* client;
        qint64 profileId;
        const char* open;
        const char* average;
        const char* freeMargin;
    };
    // The client with figures comes first and the one without second: if alice's 200 BUY or
    // 2,50,000.00 stayed on the ticket after the switch, the zeros expected for zed would not
    // appear.
    const Case cases[] = {{"alice", 7, "200 BUY", "71,100.00", "2,50,000.00"}, {"zed", 6, "0", "0", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.client);
        dialogBloc.add(UpdateClientNameEvent{QString::fromLatin1(c.client), c.profileId});
        // The position and the free margin come from different sources and may arrive in either
        // order, so the wait ends only when both texts are right.
        ASSERT_TRUE(waitUntil([&] {
            return summary->openText() == QLatin1String(c.open) && margin->valueText(0) == QLatin1String(c.freeMargin);
        })) << summary->openText().toStdString()
            << " / " << margin->valueText(0).toStdString();
        EXPECT_EQ(summary->averageText(), c.average);
        EXPECT_EQ(read.last(), c.profileId);
        EXPECT_EQ(wallet.contextProfiles.last(), std::optional<qint64>(c.profileId));
    }
}

TEST_F(OrderDialogTest, ALoadedSourceIsReadWithoutAFetchAndAFailedReadShowsNoPosition) {
    clientSession = true;
    // With the source loaded before the ticket opens, the position must be there at once: the text
    // is checked without a wait and the read count stays 0.
    positions.loaded = true;
    CommonOrderDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    auto* summary = find<TradeNetPositionSummary>("trade_net_position_summary");
    EXPECT_EQ(summary->openText(), "1,500 SELL");
    EXPECT_EQ(positions.reads, 0);
    CommonDialog::closeAll(window.get());
    ASSERT_TRUE(waitUntil([&] { return positions.held == 0; }));
    // The ticket may outlive the call that closes it. The test waits until it is gone, so that the
    // second open and the lookups after it cannot meet the old one.
    ASSERT_TRUE(waitUntil([&] { return CommonOrderDialog::current(window.get()) == nullptr; }));

    positions.loaded = false;
    positions.failWith = QStringLiteral("Failed to fetch net positions: offline");
    dialog = open();
    ASSERT_NE(dialog, nullptr);
    // The summary is looked up again because the earlier pointer belonged to the ticket that was
    // closed.
    summary = find<TradeNetPositionSummary>("trade_net_position_summary");
    // Waiting for the loading state to end makes the 0 below the outcome of the failed read and
    // not of a read still under way.
    ASSERT_TRUE(waitUntil([&] { return !summary->isLoading(); }));
    EXPECT_EQ(summary->openText(), "0") << "a failed read shows no error and no position";
    EXPECT_EQ(summary->averageText(), "0");
}

TEST_F(OrderDialogTest, TheFourFiguresShareTheRowEquallyAndALongOneIsCut) {
    // A crore of free margin in the program's first window size.
    window->resize(1344, 756);
    wallet.freeMargin = 10000000;
    CommonOrderDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->tradeContext().has_value(); }));
    auto* margin = find<TradeMarginStatsRow>("trade_margin_stats_row");
    ASSERT_NE(margin, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(margin->valueText(0), "1,00,00,000.00") << "the whole text is kept";
    // The row's smallest width must not grow with the length of a figure, or a long amount would
    // push the row beyond the ticket.
    EXPECT_LE(margin->minimumSizeHint().width(), margin->width()) << "the row fits the ticket";
    QList<int> widths;
    for (int i = 0; i < 4; ++i) {
        auto* value = margin->findChild<QLabel*>(QStringLiteral("margin_value_%1").arg(i));
        ASSERT_NE(value, nullptr);
        // The value label is a direct child of its tile, so its parent gives the tile's geometry
        // in the row's coordinates. Another widget put between the two would make the checks below
        // measure the wrong box.
        QWidget* tile = value->parentWidget();
        widths << tile->width();
        EXPECT_GE(tile->geometry().left(), 0);
        // QRect::right() is the last pixel inside the rectangle, hence the row's width less 1.
        EXPECT_LE(tile->geometry().right(), margin->width() - 1) << "tile " << i << " inside the row";
        EXPECT_LE(value->width(), tile->width()) << "value " << i << " inside its tile";
    }
    // A row that does not divide by four leaves spare pixels, so tiles may differ by one: 1001 px
    // would give 251, 250, 250 and 250.
    EXPECT_LE(*std::max_element(widths.begin(), widths.end()) - *std::min_element(widths.begin(), widths.end()), 1)
        << "tiles of one width";
}

// The ticket's chart comes once the ticket's first frame is shown, its caption holding the place
// till then; it is made once, for the ticket's symbol.
TEST_F(OrderDialogTest, TheChartComesAfterTheFirstFrameInTheCaptionsPlace) {
    struct Charts : OrderTicketChart {
        QStringList made;
        QWidget* create(const QString& symbol, const QString&, std::function<void()>, QWidget* parent) override {
            made.append(symbol);
            auto* chart = new QWidget(parent);
            chart->setObjectName(QStringLiteral("ticket_test_chart"));
            return chart;
        }
    } charts;
    services.chart = &charts;
    CommonOrderDialog::showBuyOrder(window.get(), services, "MCX", std::nullopt, "GOLD", {.symbolId = 1});
    auto* caption = find<QLabel>("order_chart_area");
    ASSERT_NE(caption, nullptr);
    // The test runs no events between opening the ticket and this check, so a chart made while the
    // ticket is being built would be caught here.
    EXPECT_TRUE(charts.made.isEmpty());
    EXPECT_FALSE(caption->isHidden());
    QWidget* chart = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (chart = find<QWidget>("ticket_test_chart")) && chart->isVisible(); }));
    EXPECT_TRUE(caption->isHidden());
    // The extra wait gives a second, unwanted creation time to happen before the list is compared.
    QTest::qWait(50);
    EXPECT_EQ(charts.made, QStringList{QStringLiteral("GOLD")});
    // The services hold a plain pointer to the local chart maker, so the ticket is closed and its
    // events are run before that object goes out of scope.
    CommonDialog::closeAll(window.get());
    QApplication::processEvents();
}

TEST_F(OrderDialogTest, TheDepthBoardOpensClosesAndDraws) {
    depth.openSymbol = QStringLiteral("SILVER"); // a session open before the ticket: the ticket ends it
    // The best ask here is 71253, one above the quote's ask of 71252, so the price checked below
    // tells which of the two the ticket took.
    depth.depth = OrderDepthData{{{71249, 300}, {71248, 1000}}, {{71253, 100}}, 100, 71251};
    CommonOrderDialog::showBuyOrder(window.get(), services, "MCX", std::nullopt, "GOLD",
                                    {.symbolId = 1, .preferMarketDepthTarget = false});
    ASSERT_TRUE(waitUntil([&] { return depth.calls.contains(QStringLiteral("open:GOLD")); }));
    EXPECT_EQ(depth.calls, (QStringList{"close", "open:GOLD"}));
    EXPECT_DOUBLE_EQ(dialogBloc.state().price, 71253); // the open depth's best ask
    auto* board = find<OrderPlaceDepthBoard>("order_depth_board");
    ASSERT_NE(board, nullptr);
    // Folding the board ends the depth session and unfolding it starts a new one for the same
    // symbol, which adds one more close and open to the calls.
    board->setExpanded(false);
    board->setExpanded(true);
    EXPECT_EQ(depth.calls, (QStringList{"close", "open:GOLD", "close", "open:GOLD"}));

    // The number of decimals depends on the price: none for a whole one, two for 25.5, four for
    // 0.05, and a dash for 0. Quantities are grouped in threes here, unlike the Indian grouping of
    // the net position.
    EXPECT_EQ(orderDepthPriceText(25), "25");
    EXPECT_EQ(orderDepthPriceText(25.5), "25.50");
    EXPECT_EQ(orderDepthPriceText(0.05), "0.0500");
    EXPECT_EQ(orderDepthPriceText(0), QStringLiteral("—"));
    EXPECT_EQ(orderDepthQuantityText(1234567), "1,234,567");
    EXPECT_EQ(orderDepthQuantityText(-2500), "-2,500");
    // The split is the bids' share of the whole quantity: 300 of 300 + 100 is 75 %. Without depth
    // it is even, and with asks alone it is 0.
    EXPECT_EQ(orderDepthBidPercent(std::nullopt), 50);
    EXPECT_EQ(orderDepthBidPercent(OrderDepthData{{{1, 300}}, {{2, 100}}}), 75);
    EXPECT_EQ(orderDepthBidPercent(OrderDepthData{{}, {{2, 50}}}), 0);
}

TEST_F(OrderDialogTest, ScreenshotsInBothThemes) {
    const test::GalleryShots shots;
    for (bool theme : {false, true}) {
        CommonOrderDialog* dialog = reopenLimitTicket(theme);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(shots.save(window.get(),
                               theme ? QStringLiteral("order_dialog_dark") : QStringLiteral("order_dialog_light")));
        // The result card is shown on the same window, so the second picture has it over whatever
        // the window still shows of the ticket.
        OrderResultDialog::showSuccess(
            window.get(),
            {.clientName = "alice", .isSell = false, .price = 71251.5, .quantity = 100, .symbol = "GOLD"});
        QApplication::processEvents();
        EXPECT_TRUE(shots.save(window.get(),
                               theme ? QStringLiteral("order_success_dark") : QStringLiteral("order_success_light")));
    }
}

// The ticket fills the window and follows it when it shrinks, the place button in view and
// never under a warning toast; the margin figures read in full.
TEST_F(OrderDialogTest, TheTicketFollowsTheWindowAndKeepsThePlaceButtonInView) {
    wallet.freeMargin = 10000000; // a crore
    window->resize(1920, 1080);
    QApplication::processEvents();
    CommonOrderDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialog->tradeContext().has_value(); }));
    dialogBloc.add(UpdateQuantityEvent{999999999}); // nine digits: a required margin in thousands of crores
    // The sizes do not only shrink: 1366x768 grows again after 1280x720, and 960x1000 is narrower
    // but taller, so width and height are tried moving in opposite directions.
    for (const QSize size :
         {QSize(1920, 1080), QSize(1280, 720), QSize(1366, 768), QSize(960, 1000), QSize(900, 700)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        window->resize(size);
        QApplication::processEvents();
        QApplication::processEvents();
        const QRect inWindow(QPoint(0, 0), window->size());
        // Ticket, button and toast are compared in the window's coordinates, so a nested widget's
        // position is mapped to the window first.
        const QRect ticket(dialog->mapTo(window.get(), QPoint(0, 0)), dialog->size());
        EXPECT_TRUE(inWindow.contains(ticket));
        EXPECT_GE(ticket.width(), size.width() - 2) << "the ticket fills the window inside its frame's line";
        EXPECT_GE(ticket.height(), size.height() - 2);
        auto* place = find<OrderPlaceButton>("order_submit_button");
        const QRect button(place->mapTo(window.get(), QPoint(0, 0)), place->size());
        EXPECT_TRUE(inWindow.contains(button)) << "the place button is inside the window";
        // A widget can have a geometry inside the window and still be clipped by a parent or
        // covered by a sibling; the visible region is empty in that case.
        EXPECT_FALSE(place->visibleRegion().isEmpty()) << "and drawn";
        EXPECT_GE(place->height(), 48);

        auto* margin = find<TradeMarginStatsRow>("trade_margin_stats_row");
        EXPECT_EQ(margin->valueText(0), "1,00,00,000.00");
        for (int i : {0, 1}) {
            // The text's advance in the label's own font is compared with the room inside the
            // label, which shows whether the figure fits without being cut.
            auto* value = margin->findChild<QLabel*>(QStringLiteral("margin_value_%1").arg(i));
            EXPECT_LE(value->fontMetrics().horizontalAdvance(value->text()), value->contentsRect().width())
                << "figure " << i << " (" << value->text().toStdString() << ") shows whole";
        }
        const auto placeOf = [&](int i) {
            auto* value = margin->findChild<QLabel*>(QStringLiteral("margin_value_%1").arg(i));
            return QRect(value->mapTo(window.get(), QPoint(0, 0)), value->size());
        };
        EXPECT_FALSE(placeOf(0).intersects(placeOf(1))) << "Free and Req Margin apart";

        // The toast of the previous size is removed first, so the one found below can only come
        // from this round.
        AppToast::dismiss(window.get());
        // An event without a name or id clears the client. That makes Enter raise a warning
        // instead of sending an order, and the next round starts the same way.
        dialogBloc.add(UpdateClientNameEvent{}); // no client: Enter warns
        QTest::keyClick(dialog, Qt::Key_Return);
        QApplication::processEvents();
        QWidget* toast = AppToast::current(window.get());
        ASSERT_NE(toast, nullptr);
        EXPECT_FALSE(toast->geometry().intersects(button)) << "the warning leaves the place button free";
        EXPECT_TRUE(inWindow.contains(toast->geometry()));

        // A toast of the window's own (a fill, a notice), where the window puts its toasts.
        AppToast::showNow(window.get(), {.message = QStringLiteral("Order executed: BUY 1 GOLD @ 71,211.70"),
                                         .tone = SnackBarTone::success});
        // The current toast is fetched again because the earlier pointer may refer to the warning
        // that this one replaced.
        toast = AppToast::current(window.get());
        ASSERT_NE(toast, nullptr);
        EXPECT_FALSE(toast->geometry().intersects(button)) << "a window's toast leaves the place button free";
        EXPECT_TRUE(inWindow.contains(toast->geometry()));
    }
}

// A long name (an option's) gives way to the day's change: at every size the change reads whole
// and the name shows whole or cut with an ellipsis, never cut short without one.
TEST_F(OrderDialogTest, ALongNameGivesWayToTheDaysChange) {
    // The title is changed through this reference before the list is copied to filteredItems, so
    // both lists carry it. QList shares its data after a copy, and a write through an old
    // reference would bypass the detach and change both, so from there on it is only read.
    MarketItem& gold = market.value->items[0];
    gold.title = QStringLiteral("Gold Guinea Options 26 December 2026 71000 Call");
    market.value->filteredItems = market.value->items;
    market.value->liveQuotesBySymbol[QStringLiteral("GOLD")].change = 12345.67;
    market.value->liveQuotesBySymbol[QStringLiteral("GOLD")].changePercent = 17.33;
    CommonOrderDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>("order_change") && find<QLabel>("order_change")->isVisible(); }));
    ASSERT_EQ(find<QLabel>("order_change")->text(), QStringLiteral("17.33%\n+12345.67 today"));
    int elided = 0;
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 720), QSize(960, 1000), QSize(900, 700)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        window->resize(size);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(find<QLabel>("order_title")->text(), gold.title) << "the name is kept whole";
        QStringList change;
        // The check works on the texts as laid out, not on the labels' own text, because the title
        // label keeps the full name even where a shortened one is drawn.
        for (const test::LaidText& laid : test::laidTexts(window.get())) {
            const QString name = laid.widget ? laid.widget->objectName() : QString();
            if (name != u"order_title" && name != u"order_change")
                continue;
            const bool cut = laid.text.endsWith(QChar(0x2026));
            // The change has two lines that are laid out separately. They are collected in order
            // and joined again below, so a missing or shortened line makes the comparison fail.
            if (name == u"order_change")
                change << laid.text;
            else
                elided += cut ? 1 : 0;
            if (!cut) {
                // A text without an ellipsis must fit in the part of its line that can be seen; 2
                // px are allowed for rounding.
                EXPECT_LE(laid.line.width() - laid.reachable.width(), 2)
                    << name.toStdString() << " \"" << laid.text.toStdString() << "\" is cut short";
            }
        }
        EXPECT_EQ(change.join(u'\n'), QStringLiteral("17.33%\n+12345.67 today")) << "the change reads whole";
    }
    // The count runs over all the sizes and at least one must cut the name, otherwise the ellipsis
    // case would never have been tried.
    EXPECT_GT(elided, 0) << "where it has not the room, the name is cut with an ellipsis";
}

TEST_F(OrderDialogTest, EveryTextOfTheTicketReadsInBothThemes) {
    for (bool theme : {false, true}) {
        SCOPED_TRACE(theme ? "dark" : "light");
        CommonOrderDialog* dialog = reopenLimitTicket(theme);
        ASSERT_NE(dialog, nullptr);
        // The depth board paints its texts: below its 34 px header the side titles (20 px), the
        // column heads (24 px), five levels of 30 px, then the split bar, 6 px lower and 20 high,
        // whose "B 66%" and "34% S" are white on the two side fills.
        auto* board = find<OrderPlaceDepthBoard>("order_depth_board");
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(board->isExpanded());
        // The board has a margin of 12 px on either side, so 24 px come off its width before it is
        // halved or split.
        const int half = (board->width() - 24) / 2;
        // The heights add up to 34 + 20 + 24 + 150 + 6 = 234 px from the top of the board. This
        // follows the board's painting, so a changed row height there has to be changed here too.
        const int splitTop = 34 + 20 + 24 + 5 * 30 + 6;
        const int bidWidth = (board->width() - 24) * 66 / 100;
        const auto inWindow = [&](const QString& name, const QRect& area) {
            return test::TextArea{name, QRect(board->mapTo(window.get(), area.topLeft()), area.size())};
        };
        // The right-hand areas are measured back from the right edge. For a board 424 px wide,
        // half is 200 and bidWidth 264: the ask title takes x 342 to 412, and the ask share starts
        // at 12 + 264 + 2 + 136 - 44 = 370 and ends at 410.
        const QList<test::TextArea> painted{
            inWindow("Bid (Buy)", QRect(12, 34, 70, 20)), inWindow("Ask (Sell)", QRect(12 + 2 * half - 70, 34, 70, 20)),
            inWindow("B 66%", QRect(14, splitTop + 2, 40, 16)),
            inWindow("34% S", QRect(12 + bidWidth + 2 + (board->width() - 24 - bidWidth) - 44, splitTop + 2, 40, 16))};
        EXPECT_TRUE(test::allTextsReadable(window.get(), dialog, painted));
    }
}

// The close button, the day's rise mark and the depth board's fold mark are glyphs of the
// shipped icon font: nothing on the ticket needs a symbol font the machine may lack.
TEST_F(OrderDialogTest, TheTicketDrawsNoSymbolThatNeedsAFontOfItsOwn) {
    depth.depth = OrderDepthData{{{71249, 300}}, {{71253, 100}}, 100, 71251};
    // A positive change is needed for the rise mark to appear. The mark is checked to be there
    // before the glyph scan, since a scan of a ticket without it would pass and prove nothing
    // about it.
    market.value->liveQuotesBySymbol[QStringLiteral("GOLD")].change = 351;
    market.value->liveQuotesBySymbol[QStringLiteral("GOLD")].changePercent = 0.49;
    CommonOrderDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitUntil([&] { return find<QLabel>("order_change") && find<QLabel>("order_change")->isVisible(); }));
    ASSERT_NE(find<QLabel>("order_change_arrow"), nullptr);
    EXPECT_FALSE(find<QLabel>("order_change_arrow")->text().isEmpty()) << "the rise is marked";
    EXPECT_TRUE(test::drawsNoSymbolGlyph(dialog));
}

} // namespace
} // namespace brakenvale
