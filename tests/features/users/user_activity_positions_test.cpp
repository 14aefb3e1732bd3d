// The positions tab: live quotes in its footer, its filter, the pending orders' prices and a row's
// way to its pending orders.
#include "tests/features/users/user_activity_tabs_test_support.h"
#include "tests/support/table_columns.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Quotes a test sets by symbol, announced like the market watch's.
struct SetQuotes : PositionQuoteSource {
    // set() replaces the whole book, and quotes() returns it by value, so what a reader was given
    // does not change under it at the next price.
    PositionQuoteBook book;
    PositionQuoteBook quotes() const override { return book; }
    // Bid, ask and last get the one price, so the expected figures do not depend on which side a
    // tab reads.
    void set(const QString& symbol, double bid) {
        PositionQuote quote;
        quote.bid = bid;
        quote.ask = bid;
        quote.last = bid;
        // Starting from an empty book drops the symbols set earlier: the book holds one quote
        // after each call.
        book = PositionQuoteBook{};
        book.quotes.insert(PositionQuoteBook::normalizeSymbol(symbol), quote);
        // Emitted after the book is replaced, because a directly connected slot runs inside the
        // emit and would otherwise price from the old quote.
        Q_EMIT quotesChanged();
    }
};

// The Position tab prices its rows and its footer from the live quotes, as the net positions
// page does (realised + M2M - brokerage - interest, by sign), holds the rows' symbols while it
// shows them and lets go of them when it closes.
TEST_F(UserActivityTabsTest, PositionsFollowTheQuotesInTheFooterAndReleaseTheirSymbols) {
    UserPosition row;
    row.id = 1;
    row.net.id = QStringLiteral("1");
    row.net.exchange = QStringLiteral("NSE");
    row.net.symbol = QStringLiteral("RELIANCE");
    // Ten bought and still open at an average of 100, so a price one point away from 100 moves the
    // M2M by 10.
    row.net.buyQty = 10;
    row.net.netQty = 10;
    row.net.lots = 10;
    row.net.netAvgPrice = 100;
    row.net.cmp = 100;
    row.net.realizedPnl = 100;
    row.net.brokerage = 20;
    repository->positions.positions = {row};
    // The account's totals repeat the single row's figures, so the formula and the equity rest on
    // the same realised profit and brokerage.
    repository->positions.totalBrokerage = 20;
    repository->positions.realisedPnl = 100;
    repository->positions.credit = 1000;

    // Declared before the tab and so destroyed after it: the services carry a bare pointer to the
    // quotes, and the hold and release actions write to the lists below by reference.
    SetQuotes quotes;
    quotes.set(QStringLiteral("RELIANCE"), 74.95);
    QStringList held;
    QStringList released;
    UserActivityTabServices s = services();
    s.quotes = &quotes;
    s.holdQuotes = [&](const QStringList& symbols) { held << symbols; };
    s.releaseQuotes = [&](const QStringList& symbols) { released << symbols; };
    std::unique_ptr<QWidget> tab(createUserPositionsTab(user, true, s));
    ASSERT_TRUE(tab);
    // The rows arrive through a coroutine, so the footer is read once the count shows that they
    // are in.
    ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 1"; }));
    auto* footer = tab->findChild<NetPositionFooterRow*>();
    ASSERT_TRUE(footer);

    struct Case {
        double bid;
        QStringList texts;
        bool m2mNegative;
        bool netNegative;
    };
    // The texts run realised, M2M, brokerage, interest, net. At 74.95 the M2M is (74.95 - 100) *
    // 10 = -250.50 and the net 100 - 250.50 - 20 - 0 = -170.50; at 130 they are 300 and 380.
    const QList<Case> cases{
        {74.95, {"100.00", "-250.50", "20.00", "0.00", "-170.50"}, true, true},
        {130, {"100.00", "300.00", "20.00", "0.00", "380.00"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bid);
        // The footer is read straight after this with no wait, so the tab has to reprice while the
        // signal is being delivered.
        quotes.set(QStringLiteral("RELIANCE"), c.bid);
        EXPECT_EQ(footer->formulaTexts(), c.texts);
        // Positions 1 and 4 are the M2M and the net, the two figures whose sign changes between
        // the cases.
        EXPECT_EQ(footer->formulaValueNegative(1), c.m2mNegative);
        EXPECT_EQ(footer->formulaValueNegative(4), c.netNegative);
    }
    // The last case's price of 130 is still in force here, so the equity is 1000 + 380.
    EXPECT_EQ(footer->marginFigures().credit, QStringLiteral("1,000.00"));
    EXPECT_EQ(footer->marginFigures().equity, QStringLiteral("1,380.00")) << "credit plus the live net";

    // Without this check, two empty lists would pass the comparison at the end.
    EXPECT_FALSE(held.isEmpty());
    EXPECT_TRUE(released.isEmpty());
    // The tab is destroyed while the quotes and both lists still exist. The comparison covers
    // order and repeats, so a symbol held twice has to be released twice.
    tab.reset();
    EXPECT_EQ(released, held) << "the quotes are let go with the tab";
}

// A filter of the Position tab changes its P&L formula, never the account's equity and margins:
// they are priced over every row with the account's totals.
TEST_F(UserActivityTabsTest, APositionFilterLeavesTheAccountsEquity) {
    // The price equals the average, so a row adds no M2M and its net is the realised profit less
    // 10 of brokerage.
    const auto positionRow = [](qint64 id, const char* exchange, const char* symbol, double realised) {
        UserPosition row;
        row.id = id;
        row.net.id = QString::number(id);
        row.net.exchange = QString::fromLatin1(exchange);
        row.net.symbol = QString::fromLatin1(symbol);
        row.net.buyQty = row.net.netQty = row.net.lots = 10;
        row.net.netAvgPrice = row.net.cmp = 100;
        row.net.realizedPnl = realised;
        row.net.brokerage = 10;
        return row;
    };
    // The totals below are the sums of the two rows: 100 - 40 = 60 realised and 10 + 10 = 20
    // brokerage.
    repository->positions.positions = {positionRow(1, "NSE", "RELIANCE", 100), positionRow(2, "MCX", "GOLD", -40)};
    repository->positions.totalBrokerage = 20;
    repository->positions.realisedPnl = 60;
    repository->positions.credit = 1000;
    SetQuotes quotes;
    // GOLD gets no quote. Its stored price equals its average, and the expected equity leaves it
    // no M2M either.
    quotes.set(QStringLiteral("RELIANCE"), 100);
    UserActivityTabServices s = services();
    s.quotes = &quotes;
    std::unique_ptr<QWidget> tab(createUserPositionsTab(user, true, s));
    ASSERT_TRUE(tab);
    ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 2"; }));
    auto* footer = tab->findChild<NetPositionFooterRow*>();
    ASSERT_TRUE(footer);
    // Realised 60 less brokerage 20 at the average: equity 1,040.
    const NetPositionMarginFigures all = footer->marginFigures();
    EXPECT_EQ(all.equity, QStringLiteral("1,040.00"));

    auto* exchange = tab->findChild<AppDropdown*>(QStringLiteral("filter_exchange"));
    ASSERT_TRUE(exchange);
    // The user's pick is played by hand: the value, the dropdown's own signal, then the filter
    // bar's request to view.
    exchange->setValue(QStringLiteral("NSE"));
    Q_EMIT exchange->changed(QStringLiteral("NSE"));
    Q_EMIT tab->findChild<ScreenFilterBar*>()->viewRequested();
    ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 1"; }));
    // The NSE row alone gives 100 + 0 - 10 - 0 = 90, where both rows together would give 60 - 20 =
    // 40.
    EXPECT_EQ(footer->formulaTexts(), (QStringList{"100.00", "0.00", "10.00", "0.00", "90.00"})) << "the rows' own";
    const NetPositionMarginFigures filtered = footer->marginFigures();
    EXPECT_EQ(filtered.equity, all.equity);
    EXPECT_EQ(filtered.freeMargin, all.freeMargin);
    EXPECT_EQ(filtered.margin, all.margin);
}

// The Pending Orders tab shows each order's market price from the live quotes (a buy at the ask),
// follows them, holds the orders' symbols while it lists them and lets go of them when it closes.
TEST_F(UserActivityTabsTest, PendingOrdersShowTheirLiveMarketPriceAndReleaseTheirSymbols) {
    UserPendingOrder order = pendingRow("7");
    order.exchange = QStringLiteral("NSE");
    order.symbolCode = QStringLiteral("RELIANCE");
    order.type = QStringLiteral("BUY - LIMIT");
    order.lot = QStringLiteral("1");
    // The limit differs from both quotes used below, so a cell that showed the order's own price
    // would fail.
    order.price = 70;
    repository->pending = {order};
    SetQuotes quotes;
    quotes.set(QStringLiteral("RELIANCE"), 74.95);
    QStringList held;
    QStringList released;
    UserActivityTabServices s = services();
    s.quotes = &quotes;
    s.holdQuotes = [&](const QStringList& symbols) { held << symbols; };
    s.releaseQuotes = [&](const QStringList& symbols) { released << symbols; };
    std::unique_ptr<QWidget> tab(createUserActivityTab(UserActivityTab::pendingOrders, user, s));
    ASSERT_TRUE(tab);
    ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 1"; }));
    auto* view = tab->findChild<ViewDataTable*>(QStringLiteral("activityTabTable"))->findChild<QAbstractItemView*>();
    ASSERT_TRUE(view);
    // The column is looked up by its title, so moving it does not break the test. A missing one
    // leaves -1, which the assertion catches before the index is used.
    int cmp = -1;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->model()->headerData(c, Qt::Horizontal).toString() == u"CMP")
            cmp = c;
    ASSERT_GE(cmp, 0) << "a CMP column";
    EXPECT_EQ(view->model()->index(0, cmp).data().toString(), QStringLiteral("74.95"));
    quotes.set(QStringLiteral("RELIANCE"), 80);
    EXPECT_EQ(view->model()->index(0, cmp).data().toString(), QStringLiteral("80.00")) << "it follows the quotes";

    // Compared after the second price, so a quote change must not hold the symbol again.
    EXPECT_EQ(held, QStringList{"RELIANCE"});
    EXPECT_TRUE(released.isEmpty());
    tab.reset();
    EXPECT_EQ(released, held) << "the quotes are let go with the tab";
}

// A right-click or a double-click on a position row reaches the viewed user's pending orders of
// its exchange and symbol: none gives a toast, one opens its details at once, two are listed in a
// picker in the tab's order, and picking one closes the picker before its details open. A change
// made there reads the pending orders and the positions again.
TEST_F(UserActivityTabsTest, APositionRowReachesItsPendingOrders) {
    const auto position = [](qint64 id, const char* symbol) {
        UserPosition row;
        row.id = id;
        row.net.id = QString::number(id);
        row.net.exchange = QStringLiteral("MCX");
        row.net.symbol = QString::fromLatin1(symbol);
        row.net.symbolTitle = QString::fromLatin1(symbol);
        row.net.netQty = 1;
        return row;
    };
    repository->positions.positions = {position(1, "GOLD"), position(2, "SILVER"), position(3, "CRUDE")};
    const auto pending = [](const char* id, const char* symbol, const char* type, double price) {
        UserPendingOrder o;
        o.id = QString::fromLatin1(id);
        // The trailing blank here and the mixed case of the symbols below differ from the
        // positions' spelling, so matching an order to its row has to overlook both.
        o.exchange = QStringLiteral("MCX ");
        o.symbolCode = QString::fromLatin1(symbol);
        o.type = QString::fromLatin1(type);
        o.lot = QStringLiteral("2");
        o.price = price;
        // A fixed time, because the picker's text is compared in full.
        o.time = QDateTime(QDate(2026, 12, 16), QTime(9, 15, 5));
        return o;
    };
    // Two orders for GOLD, one for SILVER and none for CRUDE: one row for each outcome.
    const QList<UserPendingOrder> orders{pending("11", "gold", "BUY - LIMIT", 71000),
                                         pending("12", "silver", "SELL - LIMIT", 88500.5),
                                         pending("13", "Gold", "SELL - STOP", 70500.25)};
    int reads = 0;
    QStringList opened;
    std::function<void()> done;
    UserActivityTabServices s = services();
    s.readPendingOrders = [&](QString) -> QCoro::Task<Result<QList<UserPendingOrder>>> {
        ++reads;
        co_return QList<UserPendingOrder>(orders);
    };
    // Stands in for the order's details: it notes which order was opened and keeps the callback,
    // so the test decides when a change has been made.
    s.openPendingOrder = [&](QWidget*, const UserPendingOrder& order, const UserDetailsStreamUser&,
                             std::function<void()> finished) {
        opened << order.id;
        done = std::move(finished);
    };
    std::unique_ptr<QWidget> window = test::makeWindow({1400, 900});
    QWidget* tab = createUserPositionsTab(user, false, s, window.get());
    tab->setGeometry(0, 0, 1400, 900);
    tab->show();
    // The clicks need the rows and the pending orders, so both reads are awaited.
    ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 3" && reads == 1; }));
    auto* table = tab->findChild<ViewDataTable*>(QStringLiteral("activityTabTable"));
    auto* view = table->findChild<QAbstractItemView*>();
    ASSERT_TRUE(view);
    const int symbolColumn = brakenvale::test::columnTitled(*view->model(), QStringLiteral("SYMBOL"));
    // Gives -1 for a symbol that is not listed, which leads to no valid index and so to no cell to
    // click.
    const auto rowOf = [&](const char* symbol) {
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (view->model()->index(r, symbolColumn).data().toString() == QLatin1String(symbol))
                return r;
        return -1;
    };
    // visualRect() answers in viewport coordinates, which is why the clicks go to the viewport and
    // not to the view.
    const auto pointOf = [&](const char* symbol) {
        return view->visualRect(view->model()->index(rowOf(symbol), symbolColumn)).center();
    };

    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, pointOf("CRUDE"));
    EXPECT_TRUE(waitUntil([&] {
        auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window.get()));
        return card && card->options().message == u"No pending orders found for CRUDE.";
    }));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, pointOf("SILVER"));
    // Checked without a wait: the details have to open within the double-click itself.
    EXPECT_EQ(opened, QStringList{"12"}) << "one order opens its details at once";
    EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty());

    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, pointOf("GOLD"));
    ASSERT_TRUE(waitUntil([&] { return !CommonDialog::openDialogs(window.get()).isEmpty(); }));
    CommonDialog* picker = CommonDialog::openDialogs(window.get()).first();
    EXPECT_TRUE(picker->findChild<QWidget*>(QStringLiteral("pendingOrderPicker")));
    const QList<QPushButton*> entries = picker->findChildren<QPushButton*>(QStringLiteral("pendingOrderPickerEntry"));
    ASSERT_EQ(entries.size(), 2);
    QStringList texts;
    for (QLabel* label : entries.at(0)->findChildren<QLabel*>())
        texts << label->text();
    // Order 11 comes first, as in the list that was read. A whole price still shows one decimal,
    // 71000.0, while 70500.25 keeps both of its own.
    EXPECT_EQ(texts, (QStringList{"BUY - LIMIT", "2 lot · 71000.0", "16/12/26 | 09:15:05 AM"}));
    EXPECT_EQ(entries.at(1)->findChildren<QLabel*>().at(1)->text(), QStringLiteral("2 lot · 70500.25"));
    QTest::mouseClick(entries.at(1), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return CommonDialog::openDialogs(window.get()).isEmpty(); })) << "the picker closes";
    EXPECT_EQ(opened, (QStringList{"12", "13"}));

    // The callback kept is the one of order 13, opened last. Calling it plays a change made in the
    // details and takes the reads from 1 to 2.
    ASSERT_TRUE(done);
    done();
    EXPECT_TRUE(waitUntil([&] { return reads == 2; })) << "the pending orders are read again";
}

} // namespace
} // namespace brakenvale
