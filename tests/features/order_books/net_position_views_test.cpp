// The net positions book's table, footer and the "M2M" pop-up against the sandbox's engine.
#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "features/account_stream/data/ws_wallet_payload_mapper.h"
#include "features/positions/data/positions_remote_data_source.h"
#include "features/positions/presentation/net_position_book.h"
#include "features/positions/presentation/net_position_columns.h"
#include "features/positions/presentation/net_position_dialog.h"
#include "features/positions/presentation/net_position_footer_bar.h"
#include "features/positions/presentation/net_position_pnl_formula_bar.h"
#include "features/positions/presentation/position_action_dialogs.h"
#include "tests/core/request/signed_in_engine_fixture.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/features/positions/engine_position_message.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/hand_debounce_timer.h"
#include "tests/support/run_task.h"

#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace brakenvale;
using test::makeWindow;
using test::waitUntil;

namespace {

// Gives each test a signed-in sandbox engine priced from `bids`, and a data source to read
// positions through. Orders go straight into the engine with `place`, and a book is then built on
// `context` and reads them back through the API layer. The quote callbacks only write down what
// the book asks for, so a test can compare holds with releases.
class NetPositionViewsTest : public test::SignedInEngineFixture {
protected:
    // The base has to come first, since `engine` and `layer()` are used right after it. A fatal
    // failure inside the base's SetUp returns from that function alone, hence the check before
    // going on.
    void SetUp() override {
        SignedInEngineFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        priceSymbolsAt(bids);
        positions = std::make_unique<PositionsRemoteDataSourceImpl>(layer().apiType(), layer().api());
    }
    void TearDown() override {
        // Dropped before the base takes down the layer whose API object it was built on.
        positions.reset();
        SignedInEngineFixture::TearDown();
    }
    // A market order for profile 5, the account whose positions and wallet the tests read back as
    // the client's. It reports a refusal with the engine's own message but lets the test run on.
    void place(sandbox::EngineOrderSide side, const QString& symbol, int lots = 1) {
        sandbox::EngineOrderRequest request;
        request.profileId = 5;
        request.symbol = symbol;
        request.side = side;
        request.type = sandbox::EngineOrderType::market;
        request.lots = lots;
        const sandbox::EngineResult result = engine->place(request);
        EXPECT_TRUE(result.ok()) << result.message.toStdString();
    }
    // The context carries a plain pointer to the fixture's data source. A test that replaces
    // `positions` must do so before it calls this, or the book reads through the old object.
    NetPositionBookContext context(bool client) {
        NetPositionBookContext c;
        c.positions = positions.get();
        c.isClient = [client] { return client; };
        // Each call adds one list, so the size of `holds` counts calls and not symbols. Two
        // symbols held in one call give a size of 1.
        c.holdQuotes = [this](const QStringList& s) { holds << s; };
        c.releaseQuotes = [this](const QStringList& s) { releases << s; };
        return c;
    }
    // Joins id and caption, so one comparison covers the columns' order, ids and captions. A
    // column without a caption ends in the equals sign, as "orderAction=" does.
    static QStringList headers(NetPositionBook* book) {
        QStringList out;
        for (const ViewTableColumn& c : book->screen()->table()->model().columns())
            out << c.id + u'=' + c.label;
        return out;
    }
    // Looks a column up by id because the roles place it differently: "netQty" is at 5 for a
    // client and at 4 for staff. Gives -1 when the role has no such column.
    static int column(NetPositionBook* book, const QString& id) {
        const QList<ViewTableColumn>& columns = book->screen()->table()->model().columns();
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].id == id)
                return i;
        return -1;
    }

    // Prices by symbol, handed to the engine in SetUp. Tests change an entry in place to move a
    // price between fills or before a `quotesChanged`.
    QHash<QString, double> bids{{"GOLD", 71000}, {"SILVER", 88000}, {"NIFTY", 22000}};
    std::unique_ptr<PositionsRemoteDataSourceImpl> positions;
    QList<QStringList> holds;
    QList<QStringList> releases;
};

} // namespace

// One long and one short position, so that the sign-dependent cells and the order button are
// checked in both directions for each role.
TEST_F(NetPositionViewsTest, EachRoleSeesItsColumnsAndTheCellsTakeTheirColours) {
    using sandbox::EngineOrderSide;
    place(EngineOrderSide::buy, QStringLiteral("GOLD"));
    place(EngineOrderSide::sell, QStringLiteral("SILVER"));
    for (const bool client : {true, false}) {
        SCOPED_TRACE(client ? "client" : "staff");
        if (client)
            signIn(QStringLiteral("client"));
        // Built after the sign-in from the layer as it then stands, and declared before the window
        // so that the book, which holds a pointer to it, is destroyed first.
        PositionsRemoteDataSourceImpl reads(layer().apiType(), layer().api());
        NetPositionBookContext c = context(client);
        c.positions = &reads;
        QList<std::pair<QString, bool>> orders;
        // Stands in for the order ticket: a tap leaves the symbol and the side it would have
        // opened with.
        c.openOrder = [&orders](QWidget*, const NetPosition& row, bool isSell) { orders.append({row.symbol, isSell}); };
        auto window = makeWindow({1400, 700});
        // The window is the book's parent and deletes it, so there is no delete here or in the
        // other tests.
        auto* book = new NetPositionBook(c, window.get());
        book->setGeometry(window->rect());
        book->show();
        // The read is asynchronous; the rows come while the wait lets events run.
        ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 2; }));
        ViewDataTableModel& model = book->screen()->table()->model();
        // In Fatal mode the tester ends the whole run at the first signal or index that breaks the
        // item model contract, from here until the end of the pass.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        if (client) {
            // The captions differ between the roles as well as the columns: "NET AVG.PRICE" and
            // "M2M" here, "NET AVG PRICE" and "M2M AMT" for staff. One list cannot be made from
            // the other by dropping columns.
            EXPECT_EQ(headers(book),
                      (QStringList{"orderAction=", "exchange=EXCH", "symbol=SYMBOL", "buyQty=BUY QTY",
                                   "sellQty=SELL QTY", "netQty=NET QTY", "lots=NET LOT", "netAvgPrice=NET AVG.PRICE",
                                   "cmp=CMP", "m2mAmount=M2M", "days=DAY"}));
            EXPECT_EQ(book->screen()->totalsFooter(), nullptr) << "a client has no totals row";
        } else {
            EXPECT_EQ(headers(book),
                      (QStringList{"exchange=EXCH", "symbol=SYMBOL", "buyQty=BUY QTY", "sellQty=SELL QTY",
                                   "netQty=NET QTY", "lots=NET LOT", "netAvgPrice=NET AVG PRICE", "cmp=CMP",
                                   "m2mAmount=M2M AMT", "ourPercentage=OUR %", "userCount=USER"}));
            // The totals are read only after the figures have been brought up to date; the other
            // tests do the same before they look at rows or totals.
            book->screen()->flushFigures();
            EXPECT_EQ(book->screen()->totals().value("exchange"), "TOTAL");
            EXPECT_TRUE(book->screen()->totals().contains("ourPercentage"));
        }
        for (int row = 0; row < model.rowCount(); ++row) {
            // A row's place in the table need not be its slot in the row store, so the way from
            // one to the other goes through the row's key.
            const NetPosition& shown =
                book->screen()->rows()->row(book->screen()->rows()->slotOfKey(model.rowKey(row)));
            const bool isLong = shown.netQty > 0;
            SCOPED_TRACE(shown.symbol.toStdString());
            // A short row's sell quantity reads in the negative colour, its buy quantity of 0 neutral.
            const CellContent& sell = model.cellAt(row, column(book, "sellQty"));
            const CellContent& buy = model.cellAt(row, column(book, "buyQty"));
            // The cell carries a sell quantity as a negative number while the row's `sellQty` is
            // positive. For the long row both sides are false: its `sellQty` is 0 and the number
            // is not below 0.
            EXPECT_EQ(sell.colorBySign && sell.number<0, shown.sellQty> 0);
            EXPECT_EQ(buy.colorBySign && buy.number > 0, shown.buyQty > 0);
            // The sign is compared only where the cell is no link.
            if (const CellContent& net = model.cellAt(row, column(book, "netQty")); !net.isLink()) {
                EXPECT_EQ(net.number > 0, isLong);
            }
            // Staff have no "orderAction" column, so `column` would give -1 for them.
            if (!client)
                continue;
            // The button offers the side that closes the position: "Sell" on the long GOLD row,
            // "Buy" on the short SILVER row.
            const CellContent& action = model.cellAt(row, column(book, "orderAction"));
            EXPECT_EQ(action.text, isLong ? "Sell" : "Buy");
            // A fatal check, so that a missing handler ends the test and is not called.
            ASSERT_TRUE(action.onTapAt);
            action.onTapAt({}, {});
            ASSERT_FALSE(orders.isEmpty());
            EXPECT_EQ(orders.last(), std::make_pair(shown.symbol, isLong)) << "a long row opens the sell ticket";
        }
    }
}

// Runs the step from a table row to the order ticket's fields on plain values, with no engine and
// no widget. An empty optional in a case means that the ticket gets nothing for that field.
TEST(NetPositionOrderTargets, QuantityLotSizeAndPrice) {
    struct Case {
        const char* name;
        double netQty, lots, cmp;
        std::optional<PositionQuote> quote;
        bool isSell;
        std::optional<qint64> quantity, lotSize;
        std::optional<double> price;
    };
    // A quote wins over the row's current price: with 99 and 101 beside a `cmp` of 100, a sale
    // takes 99 and a purchase 101. Without a quote the price is `cmp`, and a `cmp` of 0 gives
    // none. In the flat case 3 lots are not enough for a lot size, since the net quantity is 0.
    const Case cases[] = {
        {"long 25 in 5 lots, sold at the bid", 25, 5, 100, PositionQuote{99, 101}, true, 25, 5, 99},
        {"short 25, bought at the ask", -25, -5, 100, PositionQuote{99, 101}, false, 25, 5, 101},
        {"0.4 rounds to 0 and is held to 1", 0.4, 0, 100, std::nullopt, true, 1, std::nullopt, 100},
        {"two billion is held to the top", 2e9, 0, 100, std::nullopt, true, 999999999, std::nullopt, 100},
        {"flat: no quantity, no lot size, no price", 0, 3, 0, std::nullopt, false, std::nullopt, std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetPosition row;
        // The spaces are there to be trimmed: the target's exchange is expected as "MCX".
        row.exchange = QStringLiteral(" MCX ");
        row.symbol = QStringLiteral("GOLD");
        row.netQty = c.netQty;
        row.lots = c.lots;
        row.cmp = c.cmp;
        row.symbolId = 0;
        PositionQuoteBook book;
        // The quote is filed under the normalised symbol, the form `PositionQuoteBook` itself
        // provides for its keys. Without a quote the book stays empty and the price has to come
        // from the row.
        if (c.quote)
            book.quotes.insert(PositionQuoteBook::normalizeSymbol(QStringLiteral("GOLD")), *c.quote);
        const std::optional<NetPositionOrderTarget> t = netPositionOrderTarget(row, book, c.isSell);
        // Even the flat row gives a target, one with empty fields. The check is fatal because `t`
        // is dereferenced below.
        ASSERT_TRUE(t);
        EXPECT_EQ(t->exchange, "MCX");
        EXPECT_EQ(t->quantity, c.quantity);
        EXPECT_EQ(t->lotSize, c.lotSize);
        EXPECT_EQ(t->price, c.price);
        EXPECT_EQ(t->symbolId, std::nullopt) << "an id below 1 is none";
    }
    // A symbol made of spaces counts as none. Unlike the flat row above, this one gives no target
    // at all.
    NetPosition blank;
    blank.symbol = QStringLiteral("  ");
    EXPECT_FALSE(netPositionOrderTarget(blank, {}, true)) << "no symbol at all opens no ticket";
}

// Checks the footer's geometry in ten windows, five widths for each role, with figures long enough
// to press on the buttons.
TEST_F(NetPositionViewsTest, FooterButtonsAreWhollyVisibleFromTheNarrowestWindow) {
    place(sandbox::EngineOrderSide::buy, QStringLiteral("GOLD"));
    for (const int width : {960, 1280, 1312, 1344, 1600}) {
        for (const bool client : {true, false}) {
            SCOPED_TRACE(std::to_string(width) + (client ? " client" : " staff"));
            // Made anew for each pass, so the book is laid out at this width from the start and
            // not resized from the last one.
            auto window = makeWindow({width, 720});
            auto* book = new NetPositionBook(context(client), window.get());
            book->setGeometry(window->rect());
            book->show();
            ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 1; }));
            // Long figures, as a large account shows them.
            PositionSummary summary;
            summary.totalEquity = QStringLiteral("12345678901.25");
            summary.totalMarginUsed = QStringLiteral("9876543210.50");
            summary.freeMargin = QStringLiteral("1234567890.75");
            // Hands the book its own last rows again with a new summary, so only the footer's
            // figures change. `lastResult` is dereferenced, which the wait above makes possible.
            book->takeResult(*book->lastResult(), summary);
            book->quotesChanged();
            // The footer's figures are drawn whole at their own size, on a second row where the
            // buttons leave less room, none over another.
            NetPositionMarginFooterBar* stats = book->marginStats();
            // The layout may still be under way once the rows are in, so the bar gets up to two
            // seconds to receive a width before its rectangles are read.
            waitUntil([&] { return stats->width() > 0; }, std::chrono::seconds(2));
            QStringList seen;
            // The bar and the buttons have different parents, so both are mapped to the book's
            // coordinates before they are compared.
            const QRect statsInBook(stats->mapTo(book, QPoint(0, 0)), stats->size());
            EXPECT_TRUE(book->rect().contains(statsInBook));
            for (int i = 0; i < stats->stats().size(); ++i) {
                const QRectF drawn = stats->statRect(i);
                // The rectangles are in fractions of a pixel; half a pixel over an edge is taken
                // as rounding.
                EXPECT_GE(drawn.left(), -0.5) << stats->stats()[i].label.toStdString();
                EXPECT_LE(drawn.right(), stats->width() + 0.5) << stats->stats()[i].label.toStdString();
                EXPECT_GE(drawn.top(), -0.5) << stats->stats()[i].label.toStdString();
                EXPECT_LE(drawn.bottom(), stats->height() + 0.5) << stats->stats()[i].label.toStdString();
                if (client) {
                    // A client's figures have one set width, so a figure squeezed to fit a narrow
                    // window shows here even when it still lies inside the bar.
                    EXPECT_EQ(qRound(drawn.width()), NetPositionMarginFooterBar::clientStatWidth())
                        << stats->stats()[i].label.toStdString() << " is drawn smaller than its own size";
                }
                // Compares with the figures before this one, so each pair is tested once.
                for (int j = 0; j < i; ++j) {
                    EXPECT_FALSE(drawn.intersects(stats->statRect(j)))
                        << stats->stats()[i].label.toStdString() << " over " << stats->stats()[j].label.toStdString();
                }
            }
            // findChildren goes through all levels below the footer, so buttons inside nested
            // containers are checked too.
            for (QAbstractButton* button : book->footer()->findChildren<QAbstractButton*>()) {
                seen << button->text();
                const QRect inBook(button->mapTo(book, QPoint(0, 0)), button->size());
                EXPECT_TRUE(book->rect().contains(inBook)) << button->text().toStdString();
                // One pixel less than the size hint is let through as rounding; anything narrower
                // could cut the caption.
                EXPECT_GE(button->width(), button->sizeHint().width() - 1) << button->text().toStdString();
                // There are two button widths, chosen by the caption's length: 12 characters still
                // give 110, and 13 give 170.
                EXPECT_EQ(button->width(), button->text().size() > 12 ? 170 : 110) << button->text().toStdString();
                // `statRect` is relative to the bar, so the first figure is moved by the bar's
                // place in the book before it is held against the button.
                const QRectF firstStat = stats->statRect(0).translated(statsInBook.topLeft());
                EXPECT_FALSE(firstStat.intersects(QRectF(inBook))) << "figures over " << button->text().toStdString();
            }
            // The count also keeps the loop above from passing because it found no button.
            EXPECT_EQ(seen.size(), client ? 4 : 2);
        }
    }
}

// GOLD is listed on MCX and NIFTY is not, so the preset exchange leaves one row of the two. The
// rest follows the quotes of that row from the hold to the release.
TEST_F(NetPositionViewsTest, M2mDialogShowsThePresetExchangeAndReleasesItsQuotesWhenClosed) {
    using sandbox::EngineOrderSide;
    place(EngineOrderSide::buy, QStringLiteral("GOLD"));
    place(EngineOrderSide::buy, QStringLiteral("NIFTY"));
    auto window = makeWindow({1500, 900});
    // A QPointer turns null when the dialog is deleted, and that is how the tests see that a close
    // has gone through.
    QPointer<CommonDialog> dialog = NetPositionDialog::show(window.get(), context(false), QStringLiteral("MCX"), 0);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), "M2M");
    auto* book = dialog->findChild<NetPositionBook*>();
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->footer(), nullptr) << "the pop-up has no footer";
    // Both conditions are needed: `loading` can also be false before the first read has begun,
    // when there are no rows yet.
    ASSERT_TRUE(waitUntil([&] { return !book->screen()->loadStatus().loading && book->screen()->recordCount() > 0; }));
    book->screen()->flushFigures();
    EXPECT_EQ(book->screen()->recordCount(), 1) << "only the preset exchange's rows";
    EXPECT_EQ(book->screen()->appliedFilters().value(QString::fromLatin1(book_filter::kExchange)), "MCX");
    EXPECT_EQ(book->shownPositions().value(0).symbol, "GOLD");
    // Fatal, because `holds[0]` is read next and again at the end.
    ASSERT_EQ(holds.size(), 1);
    EXPECT_TRUE(holds[0].contains("GOLD"));

    // The same rows again hold nothing more.
    const auto again = test::runTask(book->screen()->view());
    ASSERT_TRUE(again);
    EXPECT_EQ(holds.size(), 1);
    EXPECT_TRUE(releases.isEmpty());

    // The dialog is not taken as gone when this returns; the release is counted only after the
    // pointer has turned null.
    dialog->closeFromFrame();
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    ASSERT_EQ(releases.size(), 1) << "closing the pop-up lets its quotes go";
    // The same symbols in the same order, so nothing that was held is left behind.
    EXPECT_EQ(releases[0], holds[0]);
}

// Three parts on one fixture: a preset symbol, a failed load with its retry, and a close during
// the first read. They share `holds` and `releases`, so the counts in a later part include the
// earlier ones.
TEST_F(NetPositionViewsTest, M2mDialogWithASymbolAndAFailedLoadShowsItInItsTable) {
    place(sandbox::EngineOrderSide::buy, QStringLiteral("GOLD"));
    place(sandbox::EngineOrderSide::buy, QStringLiteral("SILVER"));
    auto window = makeWindow({1500, 900});
    QPointer<CommonDialog> dialog =
        NetPositionDialog::show(window.get(), context(false), QStringLiteral("MCX"), 2, QStringLiteral("SILVER"), 2);
    auto* book = dialog->findChild<NetPositionBook*>();
    ASSERT_TRUE(waitUntil([&] { return !book->screen()->loadStatus().loading && book->screen()->recordCount() > 0; }));
    book->screen()->flushFigures();
    // GOLD is on MCX as well, so it is the symbol that brings the table down to one row and not
    // the exchange.
    EXPECT_EQ(book->screen()->recordCount(), 1);
    EXPECT_EQ(book->shownPositions().value(0).symbol, "SILVER");
    dialog->closeFromFrame();
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));

    // Makes the endpoint answer with an error before the dialog is opened, so that the dialog's
    // very first read fails.
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/positions/net-summary"),
                    sandbox::SandboxReply::error(500, QStringLiteral("Net summary is down.")));
    dialog = NetPositionDialog::show(window.get(), context(false), QStringLiteral("MCX"));
    book = dialog->findChild<NetPositionBook*>();
    ASSERT_TRUE(waitUntil([&] { return book->screen()->errorStateShown(); }));
    EXPECT_TRUE(book->screen()->errorText().contains("Net summary is down."))
        << book->screen()->errorText().toStdString();
    // The one hold is that of the SILVER dialog above, since released.
    EXPECT_TRUE(holds.size() == 1) << "a failed load holds nothing";
    auto* retry = dialog->findChild<QAbstractButton*>(QStringLiteral("list_retry"));
    ASSERT_NE(retry, nullptr);
    // The script must go before the click; otherwise the retry could be answered with the error
    // again.
    server().clearScripts();
    QTest::mouseClick(retry, Qt::LeftButton);
    // Without a preset symbol both MCX rows come, GOLD and SILVER.
    ASSERT_TRUE(waitUntil([&] { return !book->screen()->errorStateShown() && book->screen()->recordCount() == 2; }));
    dialog->closeFromFrame();
    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
    EXPECT_EQ(releases.size(), holds.size()) << "every hold released";

    // Closed while its first read is in flight: nothing arrives afterwards and nothing is held.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Taken anew in each round, so the check is that this round adds no hold, whatever came
        // before.
        const qsizetype held = holds.size();
        sandbox::SandboxReply slow = sandbox::SandboxReply::ok(QJsonArray{});
        slow.delayMs = 50;
        // Two replies are scripted for the same endpoint, one request each: 50 ms for the dialog's
        // read and, below, 150 ms for the read the test makes itself.
        server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/positions/net-summary"), slow, 1);
        // The check's own read answers after the dialog's.
        sandbox::SandboxReply later = slow;
        later.delayMs = 150;
        server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/positions/net-summary"), later, 1);
        dialog = NetPositionDialog::show(window.get(), context(false), QStringLiteral("MCX"));
        ASSERT_TRUE(dialog);
        // Lets the dialog start its read, so that the close falls in the middle of it and not
        // before it.
        QCoreApplication::processEvents();
        dialog->closeFromFrame();
        ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); }));
        // This read serves as a clock. Once its 150 ms answer is in, the time of the dialog's 50
        // ms answer has passed, and a late hold would already be in the list.
        const auto after = test::runTask(positions->fetchNetSummary(true));
        ASSERT_TRUE(after);
        EXPECT_EQ(holds.size(), held);
        EXPECT_EQ(releases.size(), holds.size());
    }
}

// Drives the bloc with a fake request and no server. `reply` and `failure` are captured by
// reference, so each case sets what the next submit is answered with.
TEST(PositionActionsBlocTest, SelectionSubmitAndOutcomes) {
    QList<QList<qint64>> sent;
    BulkClosePositionsResult reply;
    std::optional<QString> failure;
    PositionActionsBloc::Deps deps;
    // The coroutine awaits nothing, so its result is ready when the call returns, and the tests
    // can check the state straight after `add`.
    deps.closePositions = [&](QList<qint64> ids) -> QCoro::Task<Result<BulkClosePositionsResult>> {
        sent << ids;
        if (failure)
            co_return Failure(ServerFailure(*failure));
        co_return reply;
    };
    PositionActionsBloc bloc(std::move(deps));
    QList<LoadStatus> phases;
    // Keeps the status at each state change, so that short-lived phases can be checked as well as
    // the last one.
    QObject::connect(&bloc, &StateHolder::stateChanged, &bloc, [&] { phases << bloc.state().status; });
    QList<NetPosition> rows;
    // "abc" can be ticked like the others but cannot be turned into the whole number a request
    // needs.
    for (const char* id : {"11", "abc", "12"}) {
        NetPosition row;
        row.id = QString::fromLatin1(id);
        rows << row;
    }
    bloc.add(InitPositionActionsEvent{rows, PositionActionType::squareOff});
    EXPECT_TRUE(bloc.state().selectAll()) << "every row starts chosen";
    // With all rows chosen this toggle clears the selection; further down, with one of three
    // chosen, the same event selects all.
    bloc.add(ToggleSelectAllPositionsEvent{});
    EXPECT_TRUE(bloc.state().selectedIds.isEmpty());
    // Only an id that is no whole number is chosen: nothing is sent and the selection stays.
    bloc.add(TogglePositionSelectionEvent{QStringLiteral("abc")});
    // Cleared just before the submit, so that the list holds that submit's phases and not those of
    // the toggles.
    phases.clear();
    bloc.add(SubmitPositionActionEvent{});
    EXPECT_TRUE(sent.isEmpty());
    // No `loading` phase, since no request is made. The failure is passed through and the state
    // returns to `loaded`, ready for another choice.
    EXPECT_EQ(phases, (QList<LoadStatus>{LoadStatus::failure, LoadStatus::loaded}));
    EXPECT_EQ(bloc.state().selectedIds, QSet<QString>{"abc"});

    bloc.add(ToggleSelectAllPositionsEvent{});
    struct Case {
        const char* name;
        int closed, failed;
        std::optional<QString> failure;
        bool succeeds;
    };
    // The order matters. Both failures give the selection back, so the next case submits the same
    // rows; the success clears it and therefore comes last. A single closed position among
    // refusals would be enough to tell the last case from the one before it: there `closed` is 0.
    const Case cases[] = {
        {"the request fails", 0, 0, QStringLiteral("Network down."), false},
        {"none closed", 0, 2, std::nullopt, false},
        {"two closed, one failed: a success", 2, 1, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply.summary.closed = c.closed;
        reply.summary.failed = c.failed;
        reply.failureMessages = c.closed ? QStringList{} : QStringList{QStringLiteral("Position is not open.")};
        reply.message = QStringLiteral("Done.");
        // When this is set the request itself fails and the counts in `reply` are not looked at.
        failure = c.failure;
        sent.clear();
        phases.clear();
        bloc.add(SubmitPositionActionEvent{});
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0], (QList<qint64>{11, 12})) << "ids in list order, the one that is no number left out";
        // The status ends as `loaded` whether the submit went well or not, so `succeeded()` is
        // what tells the two apart.
        EXPECT_EQ(bloc.state().status, LoadStatus::loaded);
        EXPECT_EQ(bloc.state().succeeded(), c.succeeds);
        if (!c.succeeds) {
            EXPECT_EQ(phases, (QList<LoadStatus>{LoadStatus::loading, LoadStatus::failure, LoadStatus::loaded}));
            EXPECT_TRUE(bloc.state().choosing()) << "the selection before the submit, chosen from again";
            EXPECT_TRUE(bloc.state().selectAll());
        } else {
            EXPECT_EQ(phases, (QList<LoadStatus>{LoadStatus::loading, LoadStatus::loaded}));
            // Row 11 was among those sent. After a success the selection is empty and stays so,
            // which keeps a finished submit from being changed or sent again.
            bloc.add(TogglePositionSelectionEvent{QStringLiteral("11")});
            EXPECT_TRUE(bloc.state().selectedIds.isEmpty()) << "a toggle after the success changes nothing";
            EXPECT_EQ(bloc.state().successCount, 2);
            EXPECT_EQ(bloc.state().processed.size(), 3);
        }
    }
}

// A roll-over starts on the positions that have a contract to roll into ("—" rows unticked);
// when the server rolls some and refuses others, the done message counts both and says why.
TEST(PositionActionsBlocTest, ARollOverTicksWhatHasATargetAndReportsRolledAndRefused) {
    // Captured by reference in the fake request below, so each case fills it before its submit.
    BulkRolloverPositionsResult reply;
    QList<QList<qint64>> sent;
    PositionActionsBloc::Deps deps;
    deps.rolloverPositions = [&](QList<qint64> ids) -> QCoro::Task<Result<BulkRolloverPositionsResult>> {
        sent << ids;
        co_return reply;
    };
    PositionActionsBloc bloc(std::move(deps));
    QList<NetPosition> rows;
    // Row 22 has an empty target, the one thing that sets it apart from the other two.
    for (const auto& [id, target] : {std::pair{"21", "GOLDFEB"}, std::pair{"22", ""}, std::pair{"23", "SILVERFEB"}}) {
        NetPosition row;
        row.id = QString::fromLatin1(id);
        row.rolloverSymbol = QString::fromLatin1(target);
        rows << row;
    }
    bloc.add(InitPositionActionsEvent{rows, PositionActionType::rollover});
    EXPECT_EQ(bloc.state().selectedIds, (QSet<QString>{"21", "23"})) << "the row with no target is not ticked";

    // One rolled position is enough for a success. In the second case the text is put together
    // from the count rolled, the count refused and the server's reason.
    const struct {
        const char* name;
        int rolled, failed;
        QStringList reasons;
        QString text;
    } cases[] = {
        {"all rolled", 2, 0, {}, "2 position(s) processed successfully."},
        {"one rolled, one refused",
         1,
         1,
         {"SILVER has no contract to roll into."},
         "1 position(s) processed successfully. 1 refused: SILVER has no contract to roll into."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The submit of the case before ended in success and used up the selection; starting again
        // ticks rows 21 and 23 once more.
        bloc.add(InitPositionActionsEvent{rows, PositionActionType::rollover});
        reply.summary.rolled = c.rolled;
        reply.summary.failed = c.failed;
        reply.failureMessages = c.reasons;
        sent.clear();
        bloc.add(SubmitPositionActionEvent{});
        // One request with both ids in row order, not one request for each.
        ASSERT_EQ(sent, (QList<QList<qint64>>{{21, 23}}));
        ASSERT_TRUE(bloc.state().succeeded());
        EXPECT_EQ(positionActionDoneText(bloc.state()), c.text);
    }
}

// Takes pictures of the book, the square-off dialog and the pop-up in both themes. It compares no
// pixels: it fails when the rows do not come or a picture cannot be saved.
TEST_F(NetPositionViewsTest, GalleryOfTheBookItsPopUpAndTheSquareOffTable) {
    using sandbox::EngineOrderSide;
    place(EngineOrderSide::buy, QStringLiteral("GOLD"));
    place(EngineOrderSide::sell, QStringLiteral("SILVER"));
    place(EngineOrderSide::buy, QStringLiteral("NIFTY"));
    test::GalleryShots shots;
    ASSERT_TRUE(shots.isValid());
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QString look = dark ? QStringLiteral("_dark") : QStringLiteral("_light");
        // Needed in each pass, since the pass before ended with the default sign-in for the
        // pop-up.
        signIn(QStringLiteral("client"));
        PositionsRemoteDataSourceImpl reads(layer().apiType(), layer().api());
        NetPositionBookContext c = context(true);
        c.positions = &reads;
        auto window = makeWindow({1280, 720}, dark);
        auto* book = new NetPositionBook(c, window.get());
        book->setGeometry(window->rect());
        book->show();
        ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 3; }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(shots.save(window.get(), QStringLiteral("net_position_client_1280") + look,
                               {book->footer()->geometry().translated(book->pos())}));

        QPointer<CommonDialog> squareOff = PositionActionDialogs::openSquareOff(book);
        ASSERT_TRUE(squareOff);
        // Brings the dialog's entrance to its end, so that the picture does not catch it half way.
        squareOff->finishEntrance();
        QCoreApplication::processEvents();
        EXPECT_TRUE(shots.save(window.get(), QStringLiteral("net_position_square_off") + look));
        // Closed before the next picture, or the square-off dialog would still be in the window
        // with the pop-up.
        CommonDialog::closeAll(window.get());

        // Back to the fixture's default sign-in; `context(false)` reads through the data source
        // made in SetUp.
        signIn();
        QPointer<CommonDialog> m2m = NetPositionDialog::show(window.get(), context(false), QStringLiteral("MCX"));
        ASSERT_TRUE(m2m);
        m2m->finishEntrance();
        auto* inDialog = m2m->findChild<NetPositionBook*>();
        // GOLD and SILVER. NIFTY, the book's third row, is left out by the preset MCX.
        ASSERT_TRUE(waitUntil([&] { return inDialog->screen()->recordCount() == 2; }));
        QCoreApplication::processEvents();
        EXPECT_TRUE(shots.save(window.get(), QStringLiteral("net_position_m2m_dialog") + look));
        CommonDialog::closeAll(window.get());
    }
}

// The house's share exports with the sign the table shows: minus the sharing of the realised
// 100 and of the open leg's M2M 40 at 50 %, where the server's own figure reads +70.
TEST(NetPositionExport, OurShareHasTheTablesSign) {
    NetPosition row;
    row.id = QStringLiteral("7");
    row.symbol = QStringLiteral("GOLD");
    row.realizedPnl = 100;
    // The same size as the computed share and the opposite sign, so the text shows which of the
    // two was used: -(100 + 40) × 50 / 100 = -70 against the stored 70.
    row.ourPercentage = 70;
    ProfitAndLossOpenPosition leg;
    leg.symbol = QStringLiteral("GOLD");
    leg.side = QStringLiteral("BUY");
    leg.quantity = 1;
    leg.entryPrice = 100;
    leg.unrealizedPnl = 40;
    leg.pnlSharingPct = 50;
    row.openPositions = {leg};
    // The staff's columns, because a client has no "ourPercentage" column to find.
    const TableColumnDescriptions<NetPosition> entries = netPositionColumns({.client = false});
    const ViewTableColumn& share = entries.find("ourPercentage")->column;
    EXPECT_EQ(entries.cell(row, share).text, "-70.00");
    EXPECT_EQ(entries.exportText(row, share), "-70.00");
    row.openPositions.clear(); // without open legs both take the stored share
    EXPECT_EQ(entries.exportText(row, share), "70.00");
    EXPECT_EQ(entries.cell(row, share).text, "70.00");
    // The table sorts by the share it shows.
    EXPECT_EQ(entries.sortKey(row, "ourPercentage"), SortValue(70.0));
}

// The average and the current price of a row are two prices written one way: grouped the Indian
// way with two places (four below 1), on screen and in the file, for both kinds of session.
TEST(NetPositionExport, TheAverageAndTheCurrentPriceReadInOneForm) {
    // In 12345678.456 the last three digits form one group and those before them go in pairs,
    // giving 1,23,45,678, while .456 is rounded to .46.
    const struct {
        double price;
        const char* text;
    } cases[] = {{71211.7, "71,211.70"}, {12345678.456, "1,23,45,678.46"}, {250, "250.00"}, {0.5, "0.5000"}};
    for (const bool client : {false, true}) {
        const TableColumnDescriptions<NetPosition> entries = netPositionColumns({.client = client});
        const ViewTableColumn& average = entries.find("netAvgPrice")->column;
        const ViewTableColumn& cmp = entries.find("cmp")->column;
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << (client ? "client " : "staff ") << c.price);
            NetPosition row;
            row.netQty = 1;
            // Both columns get the same price, so one expected text serves for the average and the
            // current price.
            row.netAvgPrice = c.price;
            row.cmp = c.price;
            EXPECT_EQ(entries.cell(row, average).displayText(), QLatin1String(c.text));
            EXPECT_EQ(entries.exportText(row, average), QLatin1String(c.text));
            EXPECT_EQ(entries.cell(row, cmp).displayText(), QLatin1String(c.text));
        }
    }
}

// Symbols and titles are trimmed and told apart by case: " GOLD " and "Gold " give "GOLD" and
// "Gold". The row without a title adds its symbol alone, the repeated row adds nothing, and
// neither does the one made of spaces.
TEST(NetPositionQuoteSymbols, SymbolsAndTitlesOnceInFirstSeenOrder) {
    NetPosition gold;
    gold.symbol = QStringLiteral(" GOLD ");
    gold.symbolTitle = QStringLiteral("Gold ");
    NetPosition untitled;
    untitled.symbol = QStringLiteral("SILVER");
    NetPosition again = gold;
    NetPosition blank;
    blank.symbol = QStringLiteral("  ");
    EXPECT_EQ(netPositionQuoteSymbols({gold, untitled, again, blank}), (QStringList{"GOLD", "Gold", "SILVER"}));
}

TEST_F(NetPositionViewsTest, APlacedOrderReadsTheRowsAgainWithTheFiltersKept) {
    using sandbox::EngineOrderSide;
    place(EngineOrderSide::buy, QStringLiteral("GOLD"));
    place(EngineOrderSide::buy, QStringLiteral("NIFTY"));
    auto window = makeWindow({1400, 700});
    NetPositionBookContext c = context(false);
    c.preset.set(QString::fromLatin1(book_filter::kExchange), QStringLiteral("MCX"));
    // The book is not shown here; its first read starts all the same.
    auto* book = new NetPositionBook(c, window.get());
    ASSERT_TRUE(waitUntil([&] { return !book->screen()->loadStatus().loading && book->screen()->recordCount() == 1; }));
    // The order goes straight into the engine, so the book learns of it only through `orderPlaced`
    // on the next line.
    place(EngineOrderSide::sell, QStringLiteral("SILVER"));
    book->orderPlaced();
    // Two rows prove both halves: without the new read there would be one, and with the MCX filter
    // lost NIFTY would make it three.
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 2; }));
    EXPECT_EQ(book->screen()->appliedFilters().value(QString::fromLatin1(book_filter::kExchange)), "MCX");
}

// A staff book's realised P&L and brokerage are those of every user in reach as the read gave
// them: the staff's own wallet snapshot (none of its own trades) leaves them.
TEST_F(NetPositionViewsTest, AStaffsOwnWalletLeavesTheTotalsOfTheUsersInReach) {
    // Two lots bought and one sold leave an open row that already has brokerage behind it.
    place(sandbox::EngineOrderSide::buy, QStringLiteral("GOLD"), 2);
    place(sandbox::EngineOrderSide::sell, QStringLiteral("GOLD"));
    auto window = makeWindow({1400, 700});
    NetPositionBookContext c = context(false);
    // Profile 2 is the session's own account, while the trades above belong to profile 5.
    c.sessionProfileId = [] { return std::optional<qint64>(2); };
    auto* book = new NetPositionBook(c, window.get());
    ASSERT_TRUE(waitUntil([&] { return !book->screen()->loadStatus().loading && book->screen()->recordCount() == 1; }));
    const sandbox::EngineWallet client = engine->wallet(5);
    // Makes sure that there is something to lose: the zeros in the wallet message below could not
    // be noticed against a brokerage of 0.
    ASSERT_GT(client.brokerage, 0);
    const NetPositionFormulaFigures read = netPositionFormulaFigures(book->footerInputs());
    EXPECT_DOUBLE_EQ(read.brokerage, client.brokerage);
    EXPECT_DOUBLE_EQ(read.realised, client.realisedPnl);
    // A snapshot for the session's own profile with both sums at zero. If the book took it over,
    // the two figures would drop to 0.
    WalletUpdatedStreamMessage own;
    own.profileId = 2;
    own.releasedPnl = QStringLiteral("0");
    own.brokerage = QStringLiteral("0");
    book->handleWalletMessage(own);
    const NetPositionFormulaFigures after = netPositionFormulaFigures(book->footerInputs());
    EXPECT_DOUBLE_EQ(after.brokerage, client.brokerage);
    EXPECT_DOUBLE_EQ(after.realised, client.realisedPnl);
}

namespace {

// A staff book on the sandbox with its pause held by the test: the position messages the engine's
// fills make are handed to it, and after each step what it holds is compared with a read.
class StaffNetPositionLiveTest : public NetPositionViewsTest {
protected:
    // Builds the book and returns it once its first read is in. The window member owns it, so a
    // second call in one test would delete the first book.
    NetPositionBook* open(std::unique_ptr<PositionsRemoteDataSourceImpl> source = {},
                          const std::optional<QString>& user = std::nullopt) {
        // Must come before `context(false)`, which copies the pointer held in `positions`.
        if (source)
            positions = std::move(source);
        NetPositionBookContext c = context(false);
        // The book owns the timer it is given and the test keeps a plain pointer to it, good only
        // while the book keeps that timer.
        c.resyncTimer = [this] {
            auto timer = std::make_unique<test::HandTimer>();
            pause = timer.get();
            return timer;
        };
        if (user)
            c.preset.set(QString::fromLatin1(book_filter::kUser), *user);
        window = makeWindow({1400, 700});
        auto* book = new NetPositionBook(c, window.get());
        // EXPECT and not ASSERT, because GoogleTest's fatal checks cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(waitUntil([&] { return !book->screen()->loadStatus().loading && book->lastResult(); }));
        book->screen()->flushFigures();
        return book;
    }
    // A fill of `profile`, and the message the stream makes of its position, handed to `book`.
    void trade(NetPositionBook* book, int profile, sandbox::EngineOrderSide side, int lots = 1) {
        sandbox::EngineOrderRequest request;
        request.profileId = profile;
        request.symbol = QStringLiteral("GOLD");
        request.side = side;
        request.lots = lots;
        const sandbox::EngineResult result = engine->place(request);
        // The position is dereferenced below, so a refused order must stop here. The check leaves
        // `trade` alone; the calling test goes on.
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        book->handlePositionMessage(test::enginePositionMessage(*engine, *engine->position(profile, 1)));
    }
    // The message asked for a read after a pause; the pause ends and the read is taken.
    void settle(NetPositionBook* book) {
        ASSERT_TRUE(pause && pause->pending) << "a message asks for a read";
        // The read is then made by hand, so that it happens at this point of the test and does not
        // depend on a clock.
        pause->stop();
        test::runTask(book->resyncNow());
    }
    // Every row as a read gives it (id, net quantity, users, realised) and the formula's realised
    // and brokerage as the read's header totals.
    ::testing::AssertionResult agreesWithARead(NetPositionBook* book) {
        book->screen()->flushFigures();
        const auto read = test::runTask(positions->getNetPositions(false));
        // The first condition is for a task that brought no result, the second for a read that
        // came back as a failure.
        if (!read || !*read)
            return ::testing::AssertionFailure() << "no read";
        // Each row becomes one line of text: "7 2 1 0" is row 7 with a net quantity of 2, one user
        // and nothing realised.
        QStringList held, fresh;
        for (const NetPosition& r : book->shownPositions())
            held << QStringLiteral("%1 %2 %3 %4").arg(r.id).arg(r.netQty).arg(r.userCount).arg(r.realizedPnl);
        for (const NetPosition& r : read->value().positions)
            fresh << QStringLiteral("%1 %2 %3 %4").arg(r.id).arg(r.netQty).arg(r.userCount).arg(r.realizedPnl);
        // The table and the server may order rows differently, and only the content counts here.
        held.sort();
        fresh.sort();
        if (held != fresh)
            return ::testing::AssertionFailure() << "rows " << held.join(u';').toStdString() << " where a read gives "
                                                 << fresh.join(u';').toStdString();
        return ::testing::AssertionSuccess();
    }

    // As a member of the derived class it is destroyed before `holds` and `releases` in the base,
    // into which the book's callbacks write.
    std::unique_ptr<QWidget> window;
    // Null until a book asks for its timer; `settle` checks for that.
    test::HandTimer* pause = nullptr;
};

} // namespace

// With nobody chosen the staff see one row per symbol over every user in reach: a client's fill
// moves the symbol's row it alone holds, and the header totals with it, at once and never adds
// one of its own; with another
// user in the symbol the row waits for the read after the pause. After every step the rows and
// the realised and brokerage sums are those a read gives (the sandbox's books).
TEST_F(StaffNetPositionLiveTest, OneRowPerSymbolWhileUsersTrade) {
    using sandbox::EngineOrderSide;
    place(EngineOrderSide::buy, QStringLiteral("GOLD"), 2);
    NetPositionBook* book = open();
    ASSERT_EQ(book->rowKeys(), NetPositionRowKeys::symbol);
    ASSERT_EQ(book->screen()->recordCount(), 1);
    // In lots, starting from profile 5 with 2: its sale leaves 1; profile 2 buys 1, making 2 over
    // two users; profile 5 sells its last, leaving profile 2 with 1; profile 2 sells, leaving 0.
    // Only the first and last fills meet a row with a single user in it.
    const struct Step {
        int profile;
        EngineOrderSide side;
        bool movedAtOnce; // the client alone holds the symbol's row
    } steps[] = {
        {5, EngineOrderSide::sell, true},
        {2, EngineOrderSide::buy, false},
        {5, EngineOrderSide::sell, false},
        {2, EngineOrderSide::sell, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(QStringLiteral("profile %1").arg(step.profile).toStdString());
        // An empty table counts as a net quantity of 0, so the first row is not read when there is
        // none.
        const double before = book->shownPositions().isEmpty() ? 0 : book->shownPositions()[0].netQty;
        trade(book, step.profile, step.side);
        book->screen()->flushFigures();
        // Not exactly one, because the last step closes the position and takes the row away.
        EXPECT_LE(book->screen()->recordCount(), 1) << "no user's row beside the symbol's";
        if (step.movedAtOnce) {
            EXPECT_TRUE(agreesWithARead(book));
            // The header totals over the moved row move with it, in the same step.
            const NetPositionFormulaFigures now = netPositionFormulaFigures(book->footerInputs());
            // The staff's totals cover both traders, so the expected sums are taken over both
            // wallets.
            EXPECT_DOUBLE_EQ(now.realised, engine->wallet(5).realisedPnl + engine->wallet(2).realisedPnl);
            EXPECT_DOUBLE_EQ(now.brokerage, engine->wallet(5).brokerage + engine->wallet(2).brokerage);
        } else if (!book->shownPositions().isEmpty()) {
            EXPECT_EQ(book->shownPositions()[0].netQty, before) << "a node of two users waits for the read";
        }
        // Done in both cases: a message that moved the row at once still asks for a read, and that
        // read must not change the outcome.
        settle(book);
        EXPECT_TRUE(agreesWithARead(book));
        const NetPositionFormulaFigures shown = netPositionFormulaFigures(book->footerInputs());
        const double realised = engine->wallet(5).realisedPnl + engine->wallet(2).realisedPnl;
        const double brokerage = engine->wallet(5).brokerage + engine->wallet(2).brokerage;
        EXPECT_DOUBLE_EQ(shown.realised, realised);
        EXPECT_DOUBLE_EQ(shown.brokerage, brokerage);
    }
    EXPECT_EQ(book->screen()->recordCount(), 0) << "everyone squared off";
}

// With one client chosen its row is keyed as the read keys it, so each fill moves that row and the
// realised P&L and brokerage over it at once, as the client's own books hold them.
TEST_F(StaffNetPositionLiveTest, AChosenClientsRowAndTotalsFollowItsFills) {
    using sandbox::EngineOrderSide;
    place(EngineOrderSide::buy, QStringLiteral("GOLD"));
    // The client is named twice: the scope gives the data source its profile id, and the preset
    // gives the book its user filter.
    PositionsClientScope scope;
    scope.selectedProfileId = [] { return std::optional<qint64>(5); };
    NetPositionBook* book =
        open(std::make_unique<PositionsRemoteDataSourceImpl>(layer().apiType(), layer().api(), scope),
             QStringLiteral("client"));
    ASSERT_EQ(book->rowKeys(), NetPositionRowKeys::userSymbol);
    ASSERT_EQ(book->screen()->recordCount(), 1);
    // From one lot the fills lead to 2, 1 and 0, so the last one must take the row away before any
    // read.
    for (const EngineOrderSide side : {EngineOrderSide::buy, EngineOrderSide::sell, EngineOrderSide::sell}) {
        trade(book, 5, side);
        book->screen()->flushFigures();
        // The engine still gives a position after it is closed, so `isOpen()` and not the optional
        // tells whether a row is due.
        const std::optional<sandbox::EnginePosition> gold = engine->position(5, 1);
        EXPECT_EQ(book->screen()->recordCount(), gold->isOpen() ? 1 : 0);
        if (gold->isOpen()) {
            EXPECT_EQ(book->shownPositions()[0].netQty, double(gold->netQuantity));
            // The totals over the row move with it, before the read after the pause.
            const NetPositionFormulaFigures now = netPositionFormulaFigures(book->footerInputs());
            EXPECT_DOUBLE_EQ(now.brokerage, engine->wallet(5).brokerage);
            EXPECT_DOUBLE_EQ(now.realised, engine->wallet(5).realisedPnl);
        }
        settle(book);
        EXPECT_TRUE(agreesWithARead(book));
        const NetPositionFormulaFigures shown = netPositionFormulaFigures(book->footerInputs());
        EXPECT_DOUBLE_EQ(shown.brokerage, engine->wallet(5).brokerage);
        EXPECT_DOUBLE_EQ(shown.realised, engine->wallet(5).realisedPnl);
    }
}

namespace {

// The client's own book, signed in as the client.
class ClientNetPositionLiveTest : public NetPositionViewsTest {
protected:
    // Set in the constructor because GoogleTest runs SetUp after it, and the sign-in happens
    // there.
    ClientNetPositionLiveTest() { signedInUser = QStringLiteral("client"); }
    std::unique_ptr<QWidget> window;
};

} // namespace

// A client's header totals are its wallet's, set by each snapshot; a fill's position message moves
// its row only. Whatever order a fill's messages come in (the quote, the position, the wallet, a
// snapshot given twice), the header ends as the account holds it. The position message moved the
// totals as well, so a fill whose snapshot came first was counted twice.
TEST_F(ClientNetPositionLiveTest, TheHeaderIsTheWalletsWhateverOrderAFillsMessagesComeIn) {
    using sandbox::EngineOrderSide;
    enum class Step { quote, position, wallet };
    struct Order {
        const char* name;
        QList<Step> steps;
    };
    const Order orders[] = {
        {"position, then wallet", {Step::position, Step::wallet}},
        {"wallet, then position", {Step::wallet, Step::position}},
        {"quote, wallet, position", {Step::quote, Step::wallet, Step::position}},
        {"wallet, position, wallet again", {Step::wallet, Step::position, Step::wallet}},
        {"position, wallet, position again", {Step::position, Step::wallet, Step::position}},
    };
    // Two lots, so that the alternating fills below move between 1 and 2 and the position is never
    // flat; each order of messages finds its row.
    place(EngineOrderSide::buy, QStringLiteral("GOLD"), 2);
    window = makeWindow({1400, 700});
    NetPositionBookContext c = context(true);
    c.sessionProfileId = [] { return std::optional<qint64>(5); };
    auto* book = new NetPositionBook(c, window.get());
    ASSERT_TRUE(waitUntil([&] { return !book->screen()->loadStatus().loading && book->lastResult(); }));
    book->screen()->flushFigures();
    // A client's book keys its rows by position, where the staff's books above key them by symbol
    // or by user and symbol.
    ASSERT_EQ(book->rowKeys(), NetPositionRowKeys::position);
    EngineOrderSide side = EngineOrderSide::sell;
    for (const Order& order : orders) {
        SCOPED_TRACE(order.name);
        place(side, QStringLiteral("GOLD"));
        side = side == EngineOrderSide::sell ? EngineOrderSide::buy : EngineOrderSide::sell;
        // Taken once, after the fill and before any message, so a wallet step given twice hands
        // over the very same snapshot.
        const sandbox::EngineWallet account = engine->wallet(5);
        // The message is made from the engine's wallet record by the payload mapper, so the field
        // names are tested along with the book.
        const std::optional<WalletUpdatedStreamMessage> wallet = WsWalletUpdatedPayloadMapper::fromEventMap(
            QJsonObject{{"data", sandbox::TradingEngine::walletRecord(account)}}, std::nullopt);
        ASSERT_TRUE(wallet);
        for (const Step step : order.steps) {
            if (step == Step::quote) {
                // Moves the current price only. The realised P&L and brokerage checked below are
                // still those of the snapshot taken before it.
                bids[QStringLiteral("GOLD")] += 10;
                book->quotesChanged();
            } else if (step == Step::position) {
                book->handlePositionMessage(test::enginePositionMessage(*engine, *engine->position(5, 1)));
            } else {
                book->handleWalletMessage(*wallet);
            }
        }
        book->screen()->flushFigures();
        ASSERT_EQ(book->shownPositions().size(), 1);
        EXPECT_EQ(book->shownPositions()[0].netQty, double(engine->position(5, 1)->netQuantity));
        const NetPositionFormulaFigures now = netPositionFormulaFigures(book->footerInputs());
        EXPECT_DOUBLE_EQ(now.brokerage, account.brokerage);
        EXPECT_DOUBLE_EQ(now.realised, account.realisedPnl);
    }
}

// A master's OUR % total counts the house's side of a position its client closed today (what it
// realised and its brokerage at the master's 40 % and 25 %), which no row shows, beside the open
// rows' shares.
TEST_F(NetPositionViewsTest, TheOurShareTotalCountsPositionsClosedToday) {
    using sandbox::EngineOrderSide;
    // Changed in the server's own directory, before the master signs in and reads.
    sandbox::DirectoryUser* master = sandbox::userDirectory(server())->byId(3);
    ASSERT_NE(master, nullptr);
    master->plSharePct = 40;
    master->brokerageSharePct = 25;
    place(EngineOrderSide::buy, QStringLiteral("GOLD"));
    // The price moves between purchase and sale, so that the closed position has a realised P&L
    // other than 0.
    bids["GOLD"] = 71500;
    place(EngineOrderSide::sell, QStringLiteral("GOLD"));
    place(EngineOrderSide::buy, QStringLiteral("SILVER"));
    const sandbox::EnginePosition gold = *engine->position(5, 1);
    ASSERT_FALSE(gold.isOpen());
    ASSERT_NE(gold.realisedPnl, 0);
    // Summed as decimals over both GOLD orders, the purchase and the sale. SILVER is left out
    // because its position is still open.
    DecimalAmount goldBrokerage;
    for (const sandbox::EngineOrder& order : engine->orders(5))
        if (order.symbol == u"GOLD")
            goldBrokerage += DecimalAmount::fromReal(order.brokerage).value_or(DecimalAmount());
    // The house takes the other side of the P&L and a part of the brokerage. With 500 realised and
    // 20 of brokerage it would be -(500 × 40 / 100) + 20 × 25 / 100 = -195.
    const DecimalAmount closedShare =
        -DecimalAmount::fromReal(gold.realisedPnl).value().times(40).value().dividedBy(100).value() +
        goldBrokerage.times(25).value().dividedBy(100).value();

    signIn(QStringLiteral("master"));
    // Made again after the sign-in and before `context(false)`, so that the book reads as the
    // master.
    positions = std::make_unique<PositionsRemoteDataSourceImpl>(layer().apiType(), layer().api());
    auto window = makeWindow({1400, 700});
    auto* book = new NetPositionBook(context(false), window.get());
    // One row, SILVER: the closed GOLD position has none, though its share must still be in the
    // total.
    ASSERT_TRUE(waitUntil([&] { return !book->screen()->loadStatus().loading && book->screen()->recordCount() == 1; }));
    book->screen()->flushFigures();
    const NetPosition silver = book->shownPositions()[0];
    ASSERT_EQ(silver.symbol, "SILVER");
    // An empty quote book, so the open share comes from the figures the row itself carries.
    const double open = NetPositionLivePnl::displayOurShare(silver, PositionQuoteBook(), false);
    // The closed share is rounded to two places before it is added to the open one, and the sum is
    // then written out as text the way the totals row holds it.
    EXPECT_EQ(book->screen()->totals().value("ourPercentage"),
              realToFixed(PositionAmountSum().add(open).add(closedShare.rounded(2).toDouble()).value()))
        << "closed share " << closedShare.toText().toStdString() << ", open " << open;
}
