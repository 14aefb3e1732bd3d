// The books against the sandbox's trading engine: the engine's order and position changes
// reach the books through the page registry (as the account stream hands them over), and the
// books' actions change the engine. Refusals for profiles the caller may not touch.
#include "core/export/admin_trading_export_filter_mapper.h"
#include "core/export/admin_trading_export_launcher.h"
#include "core/export/admin_trading_export_service.h"
#include "core/export/export_file_saver.h"
#include "core/export/network_byte_downloader.h"
#include "core/export/table_export_service.h"
#include "core/network/api_root.h"
#include "core/themes/theme_colors.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_dropdown_card.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/calendar_day_cell.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/date_range_picker_button.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "features/account_stream/data/exchange_symbol_filter_remote_data_source.h"
#include "features/account_stream/presentation/book_filter_options_feed.h"
#include "features/account_stream/presentation/exchange_symbol_filter_session.h"
#include "features/account_stream/presentation/view_user_filter_cubit.h"
#include "features/order_books/presentation/admin_order_columns.h"
#include "features/order_books/presentation/order_book_screens.h"
#include "features/order_books/presentation/pending_order_columns.h"
#include "features/orders/data/orders_remote_data_source.h"
#include "features/orders/domain/order_record_model.h"
#include "features/positions/data/positions_remote_data_source.h"
#include "features/positions/presentation/margin_history_screen.h"
#include "features/positions/presentation/net_position_book.h"
#include "features/positions/presentation/net_position_columns.h"
#include "features/positions/presentation/net_position_footer_bar.h"
#include "features/positions/presentation/net_position_pnl_formula_bar.h"
#include "features/positions/presentation/open_position_columns.h"
#include "features/positions/presentation/open_position_dialog.h"
#include "features/positions/presentation/position_action_dialogs.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/request/signed_in_engine_fixture.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/features/account_stream/book_filter_test_support.h"
#include "tests/features/order_books/books_engine_fixture.h"
#include "tests/features/order_books/engine_order_relay.h"
#include "tests/support/run_task.h"
#include "tests/support/saved_export_reader.h"
#include "tests/support/table_columns.h"
#include "tests/support/text_contrast.h"

#include "sandbox/books_routes.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trading_engine.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace brakenvale;
using test::makeWindow;
using test::runTask;
using test::waitUntil;

namespace {

// Drives the order and position books against the sandbox's trading engine from end to end. A test
// places orders in the engine, builds a book on a context of data sources over the sandbox server,
// and waits for its first read. It then acts through the book, its dialogs or its filter bar, and
// checks the engine's state, the captured requests and the rows shown. Live changes reach a book
// through the shared page registry, and the tests flush the screen before they count rows after
// one. The contexts borrow the fixture's data sources and pages, which TearDown resets.
class BooksSandboxTest : public test::BooksEngineFixture {
protected:
    // A staff session's net position book over the sandbox's positions and the live pages.
    NetPositionBookContext staffNetContext() {
        // The context gets a plain pointer while the fixture's unique_ptr stays the owner, so a
        // book built on it must not be used after the fixture is torn down.
        NetPositionBookContext c;
        c.positions = positions.get();
        c.pages = &pages;
        c.isClient = [] { return false; };
        return c;
    }
    OrderBooksContext context() {
        OrderBooksContext c;
        c.orders = orders.get();
        c.pages = &pages;
        c.isClient = [] { return false; };
        // Asked as a function, so a test can put a fixed day in its place, as the rejected trades
        // test does to make its day range predictable.
        c.today = [] { return QDate::currentDate(); };
        return c;
    }
};

// Ticks or unticks the row shown at `displayRow` of a square-off or roll-over dialog's table.
void booksToggleActionRow(CommonDialog* dialog, int displayRow) {
    // The first column holds the tick box. visualRect answers in the viewport's coordinates, so
    // the click goes to the viewport and not to the table view. A failed assertion leaves only
    // this helper, and the calling test carries on.
    auto* table = dialog->findChild<ViewDataTable*>(QStringLiteral("positionActionTable"));
    ASSERT_NE(table, nullptr);
    const QRect cell = table->view().visualRect(table->model().index(displayRow, 0));
    QTest::mouseClick(table->view().viewport(), Qt::LeftButton, {}, cell.center());
}

// Answers -1 when there is no dialog, no table or a hidden table, which keeps "nothing offered"
// apart from a visible table with 0 rows. A QPointer whose dialog has closed is passed as null and
// gives -1 too.
int booksActionRows(CommonDialog* dialog) {
    auto* table = dialog ? dialog->findChild<ViewDataTable*>(QStringLiteral("positionActionTable")) : nullptr;
    return table && table->isVisible() ? table->model().rowCount() : -1;
}

// Presses the action's button and answers "Yes".
void booksRunAction(CommonDialog* dialog) {
    auto* run = dialog->findChild<QAbstractButton*>(QStringLiteral("positionActionSubmit"));
    ASSERT_NE(run, nullptr);
    // A click on a disabled button does nothing, so without this the failure would only show
    // later, as a wait for a question that never opens.
    ASSERT_TRUE(run->isEnabled());
    QTest::mouseClick(run, Qt::LeftButton);
    QAbstractButton* yes = nullptr;
    // The question's button may belong to another top-level window, so all of them are searched
    // until a visible "Yes" turns up. The search looks at text and visibility only, which means no
    // other question may be open at that time.
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
                if (b->isVisible() && b->text() == u"Yes")
                    yes = b;
        return yes != nullptr;
    }));
    QTest::mouseClick(yes, Qt::LeftButton);
}

} // namespace

// Follows a set of orders through two open books, one of pending and one of cancelled orders. The
// steps build on each other: each count holds only because of which orders the steps before it
// filled or cancelled.
TEST_F(BooksSandboxTest, PendingOrdersFollowTheEngineAndItsActions) {
    using sandbox::EngineOrderSide;
    using sandbox::EngineOrderType;
    // Both limits lie away from the market of 71000, the buy below it and the sell above, so
    // neither fills when it is placed.
    const qint64 resting = place(5, EngineOrderSide::buy, EngineOrderType::limit, 60000).id;
    const qint64 second = place(5, EngineOrderSide::sell, EngineOrderType::limit, 90000).id;
    auto window = makeWindow({1200, 600});
    auto* book = new PendingOrdersBook(context(), window.get());
    BookScreen<CancelledOrder>* cancelled = makeCancelledOrdersBook(context(), window.get());
    // The cancelled book has no row to wait for yet, so the end of its loading is the sign that it
    // is ready.
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 2 && !cancelled->loadStatus().loading; }));
    EXPECT_EQ(book->screen()->rows()->row(book->screen()->rows()->slotOfKey(QString::number(resting))).userId,
              "client");

    // A new resting order arrives live; the price reaching it fills it and it leaves the book.
    const qint64 third = place(5, EngineOrderSide::buy, EngineOrderType::limit, 65000).id;
    // The change has come in through the registry already; the flush makes the screen take it up
    // now, so the count can be checked without a wait.
    book->screen()->flushFigures();
    EXPECT_EQ(book->screen()->recordCount(), 3);
    // A bid of 64000 means an ask of 64010. The buy at 65000 is reached and fills, the buy at
    // 60000 is not, and the sell at 90000 is far above the bid. The engine fills resting orders
    // when matchPending is called, so changing the price is not enough.
    bids["GOLD"] = 64000;
    engine->matchPending();
    book->screen()->flushFigures();
    EXPECT_FALSE(book->screen()->rows()->contains(QString::number(third)));
    EXPECT_TRUE(book->screen()->rows()->contains(QString::number(resting)))
        << "an ask of 64010 is above its 60000 limit";

    // Modify: the engine changes the order and the change comes back live.
    bids["GOLD"] = 71000;
    // The price is back at 71000 first, so a sell moved to 91000 goes on resting and the change
    // can be seen on a pending order.
    const auto modified = runTask(book->modifyOrder(second, "", "91000", ""));
    ASSERT_TRUE(modified && modified->isOk()) << (modified ? modified->failure().message().toStdString() : "");
    EXPECT_DOUBLE_EQ(engine->order(second)->price, 91000);
    // The row is read straight after the action and shows the new price under triggerPrice, the
    // same field the book's price column is filled from.
    EXPECT_DOUBLE_EQ(
        book->screen()->rows()->row(book->screen()->rows()->slotOfKey(QString::number(second))).triggerPrice, 91000);

    // A bulk cancel of a pending and a filled order: one cancels, one fails and stays out.
    const auto bulk = runTask(book->cancelOrders({second, third}));
    // The request as a whole succeeds although one of its orders cannot be cancelled; what became
    // of each order is in the summary and the message. The third order was filled by the price
    // move above.
    ASSERT_TRUE(bulk && bulk->isOk());
    EXPECT_EQ(bulk->value().summary.cancelled, 1);
    EXPECT_EQ(bulk->value().summary.failed, 1);
    EXPECT_EQ(bulk->value().displayErrorMessage(), "Order is already filled.");
    book->screen()->flushFigures();
    EXPECT_EQ(book->screen()->recordCount(), 1) << "only the resting order at 60000 is left";
    cancelled->flushFigures();
    EXPECT_TRUE(cancelled->rows()->contains(QString::number(second))) << "the cancellation entered the other book";

    // Pending to success fills at the market.
    const qint64 fourth = place(5, EngineOrderSide::buy, EngineOrderType::limit, 50000).id;
    // The limit of 50000 is far below the market, so this order would not fill by itself: only the
    // action can have filled it.
    const auto market = runTask(book->pendingToSuccess(fourth));
    ASSERT_TRUE(market && market->isOk());
    EXPECT_EQ(engine->order(fourth)->status, sandbox::EngineOrderStatus::filled);
    book->screen()->flushFigures();
    // The fourth order came in and left again, which puts the count back at the one resting order.
    EXPECT_EQ(book->screen()->recordCount(), 1);
}

// Rolls and squares off through one book, in an order that matters: the first roll has to fail
// before its mapping is added, Gold is bought anew after it was carried away, and only Silver is
// left open at the end.
TEST_F(BooksSandboxTest, NetPositionsSquareOffAndRollOver) {
    using sandbox::EngineOrderSide;
    using sandbox::EngineOrderType;
    place(5, EngineOrderSide::buy, EngineOrderType::market);
    place(5, EngineOrderSide::sell, EngineOrderType::market, 0, QStringLiteral("SILVER"));
    NetPositionBookContext c = staffNetContext();
    auto window = makeWindow({1200, 600});
    auto* book = new NetPositionBook(c, window.get());
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 2; }));
    // A copy of the positions from before the first roll. Its quantity is what the carried
    // position is compared with once the original is closed.
    const QList<sandbox::EnginePosition> open = engine->positions(5);
    ASSERT_EQ(open.size(), 2);

    // A position without a roll-over mapping is refused in the server's words; with one it is
    // carried into the mapped contract (Crude Oil, symbol 3, a lot of 100 as Gold's) with its lots.
    const auto unmapped = runTask(book->rollOver({open[0].id}));
    // A refused position does not make the request fail: the result is ok, no position is counted
    // as rolled, and the reason is in the message.
    ASSERT_TRUE(unmapped && unmapped->isOk());
    EXPECT_EQ(unmapped->value().summary.rolled, 0);
    EXPECT_EQ(unmapped->value().displayErrorMessage(), "No roll-over mapping for " + open[0].symbol + ".");
    sandbox::symbolSettingsDesk(server())->rollovers.append(
        QJsonObject{{"from_symbol", open[0].symbol}, {"to_symbol", "CRUDEOIL"}, {"is_active", true}});
    // The bids start with Gold and Silver only, so the target contract gets a price before the
    // roll needs one.
    bids["CRUDEOIL"] = 6200;
    // The id 999 belongs to no open position. One id rolls and the other is reported, which shows
    // that a bad id does not hold back the good one.
    const auto rolled = runTask(book->rollOver({open[0].id, 999}));
    ASSERT_TRUE(rolled && rolled->isOk());
    EXPECT_EQ(rolled->value().summary.rolled, 1);
    EXPECT_EQ(rolled->value().displayErrorMessage(), "Position is not open.");
    // The position the lots came from must be closed, or the client would hold the same lots
    // twice.
    EXPECT_FALSE(engine->position(5, open[0].symbolId)->isOpen());
    const std::optional<sandbox::EnginePosition> carried = engine->position(5, 3);
    ASSERT_TRUE(carried && carried->isOpen());
    EXPECT_EQ(carried->netQuantity, open[0].netQuantity);
    // Silver's lot is 30, Gold's 100: a roll of 2 lots of Gold into Silver opens 2 lots (60), never
    // 200 Silver (6.67 lots).
    place(5, EngineOrderSide::buy, EngineOrderType::market, 0, QStringLiteral("GOLD"));
    place(5, EngineOrderSide::buy, EngineOrderType::market, 0, QStringLiteral("GOLD"));
    const std::optional<sandbox::EnginePosition> gold = engine->position(5, 1);
    // Two buys of one lot at 100 a lot give 200, the two lots that the comparison below works
    // with.
    ASSERT_TRUE(gold && gold->netQuantity >= 200);
    sandbox::symbolSettingsDesk(server())->rollovers.append(
        QJsonObject{{"from_symbol", "GOLD"}, {"to_symbol", "SILVER"}, {"is_active", true}});
    // Silver was sold by one lot at the start and so is not at zero. Taking the quantity before
    // the roll lets the test check the change alone.
    const qint64 silverBefore = engine->position(5, 2)->netQuantity;
    const auto intoSilver = runTask(book->rollOver({gold->id}));
    ASSERT_TRUE(intoSilver && intoSilver->isOk());
    EXPECT_EQ(intoSilver->value().summary.rolled, 1);
    // The quantity is turned into lots by the source's lot size and back by the target's: 200 /
    // 100 = 2 lots, and 2 * 30 = 60.
    EXPECT_EQ(engine->position(5, 2)->netQuantity - silverBefore, gold->netQuantity / 100 * 30);

    // Squares off the contract that the first roll opened, which shows that a carried position can
    // be closed like one opened by an order.
    const auto closed = runTask(book->squareOff({carried->id}));
    ASSERT_TRUE(closed && closed->isOk());
    EXPECT_EQ(closed->value().summary.closed, 1);
    EXPECT_FALSE(engine->position(5, 3)->isOpen());
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 1; })) << "read again after the square-off";
}

// Signs in as the client and tries to change, cancel and read orders of another profile. Single
// requests fail as a whole, while the bulk cancel succeeds and names the order it left alone.
TEST_F(BooksSandboxTest, ProfilesTheCallerMayNotTouchAreRefused) {
    using sandbox::EngineOrderSide;
    using sandbox::EngineOrderType;
    // The orders go straight into the engine, before the sign-in and without the server's check on
    // the caller, so the client has a foreign order to try.
    const qint64 adminOrder = place(2, EngineOrderSide::buy, EngineOrderType::limit, 60000).id;
    const qint64 clientOrder = place(5, EngineOrderSide::buy, EngineOrderType::limit, 60000).id;
    signIn(QStringLiteral("client"));
    // A source of its own over the same layer, which after signIn speaks for the client.
    OrdersRemoteDataSourceImpl asClient(layer().apiType(), layer().api());
    const auto change = runTask(asClient.updateOrder(adminOrder, std::nullopt, "61000", "", ""));
    ASSERT_TRUE(change && change->isFailure());
    EXPECT_EQ(change->failure().message(), "You are not allowed to trade for this client.");
    // The foreign order comes first in the list, so the client's own order must still be cancelled
    // after a refusal.
    const auto bulk = runTask(asClient.cancelOrdersBulk({adminOrder, clientOrder}));
    ASSERT_TRUE(bulk && bulk->isOk());
    const BulkCancelOrdersResult result = BulkCancelOrdersResult::fromApiRoot(bulk->value());
    EXPECT_EQ(result.failedOrderIds, (QList<qint64>{adminOrder}));
    // The result alone could be wrong about what happened, so the engine is asked for both orders:
    // one untouched and one cancelled.
    EXPECT_EQ(engine->order(adminOrder)->status, sandbox::EngineOrderStatus::pending);
    EXPECT_EQ(engine->order(clientOrder)->status, sandbox::EngineOrderStatus::cancelled);

    GetOrdersParams params;
    params.status = "PENDING";
    // Asking for another profile by its id is an error and not an empty list.
    params.profileId = 2;
    const auto other = runTask(asClient.fetchOrders(params));
    ASSERT_TRUE(other && other->isFailure());
    EXPECT_EQ(other->failure().message(), "You are not allowed to trade for this client.");
    // Without a profile the same read is allowed and is narrowed to the caller's own orders. The
    // cancelled status finds the one order that the bulk cancel above closed.
    params.profileId.reset();
    params.status = "cancelled";
    const auto own = runTask(asClient.fetchOrders(params));
    ASSERT_TRUE(own && own->isOk());
    ASSERT_EQ(own->value().records.size(), 1) << "a client reads only its own orders";
    EXPECT_EQ(own->value().records[0].id, clientOrder);
}

// Squares off through the dialog with one row unticked, and proves in the engine that the unticked
// position, and no other, stayed open.
TEST_F(BooksSandboxTest, SquareOffDialogClosesTheChosenPositions) {
    using sandbox::EngineOrderSide;
    using sandbox::EngineOrderType;
    place(5, EngineOrderSide::buy, EngineOrderType::market);
    place(5, EngineOrderSide::buy, EngineOrderType::market, 0, QStringLiteral("SILVER"));
    NetPositionBookContext c = staffNetContext();
    auto window = makeWindow({1200, 700});
    auto* book = new NetPositionBook(c, window.get());
    book->setGeometry(window->rect());
    book->show();
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 2; }));
    // A QPointer turns null when the dialog is destroyed, and the test waits for exactly that
    // after the action. A plain pointer would dangle there.
    QPointer<CommonDialog> dialog = PositionActionDialogs::openSquareOff(book);
    // The rows are there as soon as the dialog opens, with no wait, unlike the dialogs below that
    // are opened for one profile and read its positions first.
    ASSERT_EQ(booksActionRows(dialog), 2) << "every row offered, all ticked";
    auto* table = dialog->findChild<ViewDataTable*>(QStringLiteral("positionActionTable"));
    // Checks the model's signals and indexes through the ticking that follows. In this mode a
    // breach ends the test program at once.
    QAbstractItemModelTester tester(&table->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QStringList headers;
    for (const ViewTableColumn& c : table->model().columns())
        headers << c.label;
    EXPECT_EQ(headers, (QStringList{"", "EXCH", "SYMBOL", "BUY QTY", "SELL QTY", "NET QTY", "NET LOT", "NET A. P.",
                                    "CMP", "M2M AMT"}));
    // The symbol is read before the action, because the dialog and its table are gone afterwards.
    // Row 1 is the one unticked next, and this is the symbol that must stay open.
    const QString kept = table->model().cellAt(1, 2).text;
    booksToggleActionRow(dialog, 1);
    EXPECT_EQ(table->model().cellAt(1, 0).text, QStringLiteral("\u2610")) << "the row's box is cleared";
    booksRunAction(dialog);
    ASSERT_TRUE(waitUntil([&] { return !dialog; }));
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 1; }));
    int open = 0;
    for (const sandbox::EnginePosition& p : engine->positions(5)) {
        open += p.isOpen() ? 1 : 0;
        // The engine's list is compared with the table's text without regard to case, since the
        // two need not write a symbol alike.
        EXPECT_EQ(p.isOpen(), p.symbol.compare(kept, Qt::CaseInsensitive) == 0) << p.symbol.toStdString();
    }
    // The loop would pass on an empty list, so the count makes sure that one position is really
    // still open.
    EXPECT_EQ(open, 1);
}

// The square-off dialog's own button is the dialogs' filled action button in both themes: its label
// reads on its fill, and it is dimmed and takes no press while no row is ticked.
TEST_F(BooksSandboxTest, SquareOffButtonIsTheDialogsActionButtonInBothThemes) {
    using sandbox::EngineOrderSide;
    using sandbox::EngineOrderType;
    place(5, EngineOrderSide::buy, EngineOrderType::market);
    NetPositionBookContext c = staffNetContext();
    // Neither round presses the button, so the single position stays open and serves both themes.
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        auto window = makeWindow({1200, 700}, dark);
        auto* book = new NetPositionBook(c, window.get());
        book->setGeometry(window->rect());
        book->show();
        ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 1; }));
        QPointer<CommonDialog> dialog = PositionActionDialogs::openSquareOff(book);
        ASSERT_EQ(booksActionRows(dialog), 1);
        // Ends the dialog's opening movement, so that the opacity, the geometry and the pixels
        // read below are the settled ones.
        dialog->finishEntrance();
        // The cast gives null for a button of any other class, which makes the button's type part
        // of the test.
        auto* run = qobject_cast<CustomActionButton*>(
            dialog->findChild<QAbstractButton*>(QStringLiteral("positionActionSubmit")));
        ASSERT_NE(run, nullptr) << "a plain button";
        QCoreApplication::processEvents();
        EXPECT_EQ(run->text(), QStringLiteral("Square Off"));
        EXPECT_TRUE(run->isEnabled());
        EXPECT_EQ(run->paintOpacity(), 1.0);
        // Moves the button's rectangle into the window's coordinates and trims it to the area of
        // the label: a button of 120 by 40 would leave 96 by 26. This keeps edges and corners out
        // of the contrast check.
        const QRect label = QRect(run->mapTo(window.get(), QPoint(0, 0)), run->size()).adjusted(12, 6, -12, -8);
        EXPECT_TRUE(test::textsOnFillReadable(window.get(), {{QStringLiteral("Square Off"), label}}));

        // The only row is unticked and ticked again: the button has to follow in both directions,
        // and its opacity with it.
        booksToggleActionRow(dialog, 0);
        ASSERT_TRUE(waitUntil([&] { return !run->isEnabled(); })) << "nothing ticked";
        EXPECT_LT(run->paintOpacity(), 1.0) << "dimmed while it takes no press";
        booksToggleActionRow(dialog, 0);
        ASSERT_TRUE(waitUntil([&] { return run->isEnabled(); }));
        EXPECT_EQ(run->paintOpacity(), 1.0);
        // Closes this round's dialog while its window still exists, so the next theme starts with
        // no dialog open.
        CommonDialog::closeAll(window.get());
    }
}

// The roll-over dialog names the contract each position is carried into ("—" without a mapping)
// and shows every column whole, the roll-over price last, without scrolling sideways.
TEST_F(BooksSandboxTest, RollOverDialogNamesTheTargetContractAndShowsItsPriceWhole) {
    using sandbox::EngineOrderSide;
    using sandbox::EngineOrderType;
    place(5, EngineOrderSide::buy, EngineOrderType::market);
    place(5, EngineOrderSide::buy, EngineOrderType::market, 0, QStringLiteral("SILVER"));
    // Only Gold gets a mapping, so one dialog shows both a named target and the dash. It has to be
    // there before the dialog opens and looks the targets up.
    sandbox::symbolSettingsDesk(server())->rollovers.append(
        QJsonObject{{"from_symbol", "GOLD"}, {"to_symbol", "GOLD27FEB"}, {"is_active", true}});
    NetPositionBookContext c = staffNetContext();
    auto window = makeWindow({1280, 720});
    auto* book = new NetPositionBook(c, window.get());
    book->setGeometry(window->rect());
    book->show();
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 2; }));
    QPointer<CommonDialog> dialog = PositionActionDialogs::openRollOver(book, 5);
    // This dialog is opened for one profile and reads its positions, so the rows have to be waited
    // for.
    ASSERT_TRUE(waitUntil([&] { return booksActionRows(dialog) == 2; }));
    auto* table = dialog->findChild<ViewDataTable*>(QStringLiteral("positionActionTable"));
    QStringList headers;
    for (const ViewTableColumn& column : table->model().columns())
        headers << column.label;
    EXPECT_EQ(headers, (QStringList{"", "EXCH", "SYMBOL", "ROLL OVER TO", "QTY", "CMP", "ROLL OVER PRICE"}));
    QHash<QString, QString> targets;
    // The targets are kept by symbol in upper case, so the test depends neither on the order of
    // the rows nor on how the table writes the symbol.
    for (int row = 0; row < 2; ++row)
        targets.insert(table->model().cellAt(row, 2).text.toUpper(), table->model().cellAt(row, 3).text);
    EXPECT_EQ(targets.value("GOLD"), "GOLD27FEB") << QStringList(targets.keys()).join(u',').toStdString();
    EXPECT_EQ(targets.value("SILVER"), QStringLiteral("—"));
    // Lets the waiting layout work finish; the scroll bar's range could be an earlier one
    // otherwise. A maximum of 0 means that there is nothing to scroll sideways.
    QApplication::processEvents();
    EXPECT_EQ(table->view().horizontalScrollBar()->maximum(), 0) << "every column shows whole";
}

// Joins the user filter, the exchange and symbol lists and the orders' data source as one book
// uses them. The chosen user travels from the filter bar into the session, and from there into the
// next read's profile.
TEST_F(BooksSandboxTest, FilterListsComeFromTheFilterServicesAndTheChosenUserIsSent) {
    using sandbox::EngineOrderSide;
    using sandbox::EngineOrderType;
    place(2, EngineOrderSide::buy, EngineOrderType::limit, 60000);
    place(5, EngineOrderSide::buy, EngineOrderType::limit, 60000);
    ViewUserFilterSession chosen;
    ViewUserFilterCubit users(ViewUserFilterCubit::Sources{}, chosen);
    test::listSandboxUsers(users);
    OrdersClientScope scope;
    // The profile is looked up when it is asked for and not when the scope is built, so a user
    // chosen later still reaches the source.
    scope.selectedProfileId = [&chosen] { return chosen.profileId(); };
    OrdersRemoteDataSourceImpl scoped(layer().apiType(), layer().api(), scope);
    ExchangeSymbolFilterRemoteDataSourceImpl catalogue(layer().apiType(), layer().api());
    auto service = std::make_shared<ScopedExchangeSymbolFilterService>(catalogue);

    OrderBooksContext c = context();
    c.orders = &scoped;
    SourcedBookFilterOptions options(bookFilterOptionSources(&users, service, nullptr));
    c.filterOptions = &options;
    auto window = makeWindow({1200, 600});
    auto* book = new PendingOrdersBook(c, window.get());
    ScreenFilterBar* bar = book->screen()->filterBar();
    ASSERT_NE(bar, nullptr);
    AppDropdown* exchanges = bar->field(QString::fromLatin1(book_filter::kExchange));
    AppDropdown* symbols = bar->field(QString::fromLatin1(book_filter::kSymbol));
    // The rows and the exchange list come from separate reads that may end in either order, so the
    // wait is for both.
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 2 && !exchanges->options().items.isEmpty(); }));
    EXPECT_EQ(exchanges->options().items,
              (QStringList{QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("COMEX")}))
        << "the binary exchange is no book filter";
    EXPECT_EQ(bar->field(QString::fromLatin1(book_filter::kUser))->options().items, (QStringList{"admin", "client"}));

    // Signals are public in Qt, so the test emits the dropdown's own signal in place of a click on
    // its list.
    Q_EMIT exchanges->changed(QStringLiteral("MCX"));
    // The symbols of the chosen exchange are loaded after the choice. Once GOLD is there the new
    // list has come, and the absence of NIFTY then means something.
    ASSERT_TRUE(waitUntil([&] { return symbols->options().items.contains(QStringLiteral("GOLD")); }));
    EXPECT_FALSE(symbols->options().items.contains(QStringLiteral("NIFTY"))) << "only the chosen exchange's symbols";
    // Takes the exchange back, so that the user alone narrows the rows counted at the end.
    Q_EMIT exchanges->changed(QStringLiteral("All"));

    // The chosen user's profile goes with the next read.
    server().clearCaptured();
    Q_EMIT bar->field(QString::fromLatin1(book_filter::kUser))->changed(QStringLiteral("client"));
    // Choosing a user changes the filter; the read that uses it is started by view. The task is
    // run to its end, so the request has been captured by the time it is looked for.
    const auto viewed = runTask(book->screen()->view());
    ASSERT_TRUE(viewed && *viewed);
    const QList<sandbox::SandboxRequest> reads = server().captured(QStringLiteral("/api/v1/orders"));
    ASSERT_FALSE(reads.isEmpty());
    EXPECT_EQ(reads.last().query.queryItemValue(QStringLiteral("profile_id")), "5");
    book->screen()->flushFigures();
    // Before the choice there were 2 rows, one for each profile. Now the administrator's order is
    // gone and only the client's is left.
    EXPECT_EQ(book->screen()->recordCount(), 1);
}

// A client's footer closes positions by the sign of their result. One position is moved into
// profit and one into loss, so each button has exactly one position to close and one to leave.
TEST_F(BooksSandboxTest, ClientSquaresOffAllProfitableOrAllLosingPositions) {
    using sandbox::EngineOrderSide;
    using sandbox::EngineOrderType;
    // Orders fill at the ask, 10 above the bid. At the new bids Gold stands at 72000 - 71010 = 990
    // a unit and Silver at 87000 - 88010 = -1010, so the two signs are clear of the spread.
    place(5, EngineOrderSide::buy, EngineOrderType::market);                              // GOLD at 71010
    place(5, EngineOrderSide::buy, EngineOrderType::market, 0, QStringLiteral("SILVER")); // SILVER at 88010
    bids["GOLD"] = 72000;                                                                 // a gain
    bids["SILVER"] = 87000;                                                               // a loss
    signIn(QStringLiteral("client"));
    // Built after the sign-in and used in place of the fixture's source, so that the role told to
    // the book agrees with the session its requests run under.
    PositionsRemoteDataSourceImpl asClient(layer().apiType(), layer().api());
    NetPositionBookContext c;
    c.positions = &asClient;
    c.pages = &pages;
    c.isClient = [] { return true; };
    auto window = makeWindow({1400, 700});
    auto* book = new NetPositionBook(c, window.get());
    book->setGeometry(window->rect());
    book->show();
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 2; }));
    QStringList buttons;
    for (QAbstractButton* button : book->footer()->findChildren<QAbstractButton*>())
        buttons << button->text();
    EXPECT_EQ(buttons,
              (QStringList{"Square Off", "Roll Over", "Profit Position Square Off", "Loss Position Square Off"}));

    // The footer's button asks first; "No" sends nothing.
    QAbstractButton* profit = book->footer()->findChild<QAbstractButton*>(QStringLiteral("Profit Position Square Off"));
    ASSERT_NE(profit, nullptr);
    // Forgets the requests made so far, so that an empty capture after "No" speaks of this press
    // alone.
    server().clearCaptured();
    profit->click();
    // Finds a visible button by its text in any top-level window and answers null while there is
    // none, which lets the waits below call it again and again.
    auto dialogButton = [&](const char* text) -> QAbstractButton* {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
                if (b->isVisible() && b->text() == QLatin1String(text))
                    return b;
        return nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return dialogButton("No") != nullptr; }));
    dialogButton("No")->click();
    // Gives a request that the press might have started the chance to go out before the capture is
    // found empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(server().captured(QStringLiteral("/api/v1/positions/close")).isEmpty());

    // "Yes": only the profitable position closes, the book reads again.
    profit->click();
    ASSERT_TRUE(waitUntil([&] { return dialogButton("Yes") != nullptr; }));
    dialogButton("Yes")->click();
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 1; }));
    const QList<sandbox::SandboxRequest> closes = server().captured(QStringLiteral("/api/v1/positions/close"));
    // Only the confirmed press may have sent a request, so the earlier "No" counts here too. The
    // filter's name travels with it, and the server picks the positions.
    ASSERT_EQ(closes.size(), 1);
    EXPECT_EQ(closes[0].json().value("square_off_filter").toString(), "profit");
    for (const sandbox::EnginePosition& p : engine->positions(5))
        EXPECT_EQ(p.isOpen(), p.symbol == "SILVER") << p.symbol.toStdString();

    // Nothing left to close: no reload, the rows stay.
    const auto none = runTask(book->squareOffAll(QStringLiteral("profit")));
    ASSERT_TRUE(none);
    // Either outcome is accepted when nothing matches: a failure, or a success that closed
    // nothing. What must hold in both is that the losing row stays.
    if (none->isOk()) {
        EXPECT_EQ(none->value().summary.closed, 0);
    }
    EXPECT_EQ(book->screen()->recordCount(), 1);

    // Now the other filter closes the last position, which empties the book and shows that the
    // position could have been closed all along.
    const auto losing = runTask(book->squareOffAll(QStringLiteral("loss")));
    ASSERT_TRUE(losing && losing->isOk());
    EXPECT_EQ(losing->value().summary.closed, 1);
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 0; }));
}

// Moves one long position from loss to profit by its quote alone, and checks that the colour state
// of the formula bar follows.
TEST_F(BooksSandboxTest, FooterValuesReadInTheColourOfTheirSign) {
    using sandbox::EngineOrderSide;
    using sandbox::EngineOrderType;
    place(5, EngineOrderSide::buy, EngineOrderType::market, 0, QStringLiteral("SILVER")); // at 88010
    PositionQuoteBook quotes;
    // The key goes through normalizeSymbol, so the book finds the quote under the symbol of its
    // row. At 87000 a position bought at 88010 is 1010 a unit down.
    quotes.quotes.insert(PositionQuoteBook::normalizeSymbol(QStringLiteral("SILVER")), PositionQuote{87000, 87010});
    NetPositionBookContext c = staffNetContext();
    c.quotes = [&quotes] { return quotes; };
    auto window = makeWindow({1400, 700});
    auto* book = new NetPositionBook(c, window.get());
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 1; }));
    // The quotes are a plain object that tells nobody of a change, so the book must be told before
    // its values are read.
    book->quotesChanged();
    EXPECT_EQ(book->formulaBar()->valueState(1), VisualState::negative)
        << book->formulaBar()->valueTexts().value(1).toStdString();
    // The same normalized key replaces the earlier quote. At 89000 the position is 990 a unit up,
    // and the state has to turn with it.
    quotes.quotes.insert(PositionQuoteBook::normalizeSymbol(QStringLiteral("SILVER")), PositionQuote{89000, 89010});
    book->quotesChanged();
    EXPECT_EQ(book->formulaBar()->valueState(1), VisualState::positive)
        << book->formulaBar()->valueTexts().value(1).toStdString();
}

// Opens the margin movements from the footer of a client's book and compares their total with the
// margin the engine works out for the same fills. It then checks how the symbol and exchange
// filters reach the server.
TEST_F(BooksSandboxTest, UsedMarginListsTheFillsByExchangeAndSymbolWithTotals) {
    using sandbox::EngineOrderSide;
    using sandbox::EngineOrderType;
    place(2, EngineOrderSide::buy, EngineOrderType::market);
    place(2, EngineOrderSide::buy, EngineOrderType::market, 0, QStringLiteral("SILVER"));
    place(2, EngineOrderSide::buy, EngineOrderType::limit, 1000); // resting: no margin used yet
    ExchangeSymbolFilterRemoteDataSourceImpl catalogue(layer().apiType(), layer().api());
    auto service = std::make_shared<ScopedExchangeSymbolFilterService>(catalogue);
    auto window = makeWindow({1000, 600});
    NetPositionBookContext c;
    c.positions = positions.get();
    c.isClient = [] { return true; }; // a client's own used margin opens its movements
    SourcedBookFilterOptions options(bookFilterOptionSources(nullptr, service, nullptr));
    c.filterOptions = &options;
    auto* book = new NetPositionBook(c, window.get());
    book->setGeometry(window->rect());
    book->show();
    NetPositionMarginFooterBar* stats = book->marginStats();
    // The size is tested before the third entry is read, since the statistics can be fewer until
    // their figures have come.
    ASSERT_TRUE(waitUntil([&] { return stats->stats().size() > 2 && stats->stats()[2].clickable; }));
    ASSERT_EQ(stats->stats()[2].label, "Used Margin");
    // The entries are areas within one widget and not buttons, so the click goes to the middle of
    // the entry's rectangle.
    QTest::mouseClick(stats, Qt::LeftButton, {}, stats->statRect(2).center().toPoint());
    // Found by name: a cast to the typed screen cannot tell it from the book's own screen.
    ListScreenCore* screen = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (!screen)
            screen = top->findChild<ListScreenCore*>(QStringLiteral("usedMarginScreen"));
    ASSERT_NE(screen, nullptr) << "the dialog holds the margin movements";
    ASSERT_TRUE(waitUntil([&] { return screen->recordCount() == 2 && !screen->loadStatus().loading; }));
    screen->flushFigures();
    // Adds up the margin of the filled orders only. The resting limit at 1000 is left out here,
    // just as it must be missing from the 2 rows on the screen.
    double used = 0;
    for (const sandbox::EngineOrder& o : engine->orders(2))
        if (o.status == sandbox::EngineOrderStatus::filled)
            used += engine->marginOf(o.profileId, o.symbolId, o.quantity, o.executionPrice);
    // The totals are looked up by column id: the row's caption stands in the date column and the
    // sum in the margin column, as text with two decimals.
    EXPECT_EQ(screen->totals().value("dateTime"), "TOTAL");
    EXPECT_EQ(screen->totals().value("usedMargin"), QString::number(used, 'f', 2));

    // Choosing a symbol reads page 1 again with it; the rows follow.
    server().clearCaptured();
    AppDropdown* symbol = screen->filterBar()->field(QString::fromLatin1(book_filter::kSymbol));
    // No View button is pressed here: the choice itself starts the read in this dialog, so the
    // request can be waited for at once.
    Q_EMIT symbol->changed(QStringLiteral("SILVER"));
    ASSERT_TRUE(waitUntil([&] { return screen->recordCount() == 1 && !screen->loadStatus().loading; }));
    const QList<sandbox::SandboxRequest> reads = server().captured(QStringLiteral("/api/v1/wallet/margin-history"));
    ASSERT_FALSE(reads.isEmpty());
    EXPECT_EQ(reads.last().query.queryItemValue("symbol"), "SILVER");
    EXPECT_EQ(reads.last().query.queryItemValue("pageSize"), "20");

    // A new exchange clears the symbol.
    AppDropdown* exchange = screen->filterBar()->field(QString::fromLatin1(book_filter::kExchange));
    // Gold and Silver are both on this exchange, so 2 rows come back only if the symbol chosen
    // before no longer applies.
    Q_EMIT exchange->changed(QStringLiteral("MCX"));
    ASSERT_TRUE(waitUntil([&] { return screen->recordCount() == 2 && !screen->loadStatus().loading; }));
    // queryItemValue answers an empty string for a missing item as well as for an empty one, so
    // this holds whether the symbol is sent blank or left out.
    EXPECT_EQ(server().captured(QStringLiteral("/api/v1/wallet/margin-history")).last().query.queryItemValue("symbol"),
              "");
}

namespace {

// Gives the empty string when there is no toast or when it is a card of another class, and the
// tests read that as nothing having been said.
QString booksToastText(QWidget* window) {
    auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window));
    return card ? card->options().message : QString();
}

// Looks among the dialogs open in the context's window and answers the first with that title, or
// null. Titles may repeat, since drill-downs stack, and a test that needs a certain one must tell
// them apart itself.
CommonDialog* booksDialogTitled(QWidget* context, const QString& title) {
    for (CommonDialog* dialog : CommonDialog::openDialogs(context))
        if (dialog->title() == title)
            return dialog;
    return nullptr;
}

// A count, where the search above would stop at the first match: it shows that a second press
// opened no second dialog.
int booksDialogsTitled(QWidget* context, const QString& title) {
    int n = 0;
    for (CommonDialog* dialog : CommonDialog::openDialogs(context))
        n += dialog->title() == title ? 1 : 0;
    return n;
}

// An xlsx file is a zip archive that keeps its cell texts in this one part. The unzip tool prints
// the part instead of unpacking it, so it has to be installed where the tests run.
QString sharedStringsOf(const QString& xlsx) {
    return test::runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/sharedStrings.xml")});
}

} // namespace

// Takes one book per role through the three ends an export can have: cancelled, saved and failed.
// Each must give its own outcome, its own toast or none, and the right files on disk.
TEST_F(BooksSandboxTest, NetPositionExportsWriteTheRolesColumnsAndACancelWritesNothing) {
    using sandbox::EngineOrderSide;
    using sandbox::EngineOrderType;
    place(5, EngineOrderSide::buy, EngineOrderType::market);
    test::ScriptedTableExports exports;
    QTemporaryDir& dir = exports.dir;
    test::FakeSaveDialog& saveDialog = exports.saveDialog;
    TableExportService& exporter = exports.exporter;
    for (const bool client : {false, true}) {
        SCOPED_TRACE(client ? "client" : "staff");
        NetPositionBookContext c;
        c.positions = positions.get();
        c.isClient = [client] { return client; };
        c.exporter = &exporter;
        auto window = makeWindow({1200, 600});
        auto* book = new NetPositionBook(c, window.get());
        ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 1; }));

        // An empty answer stands for a save dialog that was dismissed, and a path for one that was
        // accepted.
        saveDialog.answer.reset();
        EXPECT_EQ(runTask(book->screen()->exportAs(TableExportService::Format::xlsx)), ScreenExportOutcome::cancelled);
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        EXPECT_EQ(booksToastText(window.get()), QString()) << "a cancel says nothing";

        const QString file = dir.filePath(client ? "client.xlsx" : "staff.xlsx");
        saveDialog.answer = file;
        EXPECT_EQ(runTask(book->screen()->exportAs(TableExportService::Format::xlsx)), ScreenExportOutcome::saved);
        EXPECT_TRUE(saveDialog.title.endsWith("Net Position"));
        ASSERT_TRUE(QFileInfo::exists(file));
        // The labels differ by role, so the texts in the file show which layout was written.
        const QString strings = sharedStringsOf(file);
        EXPECT_TRUE(strings.contains(client ? "NET AVG.PRICE" : "NET AVG PRICE"));
        // The angle brackets of the markup make the match one of a whole cell text, so a longer
        // heading that contains the word does not count.
        EXPECT_EQ(strings.contains(">USER<"), !client);
        EXPECT_EQ(strings.contains(">DAY<"), client);
        EXPECT_TRUE(
            waitUntil([&] { return booksToastText(window.get()) == "Spreadsheet exported successfully: " + file; }));

        // The folder in this path does not exist, so the writer cannot open the file and the
        // export has to report it.
        saveDialog.answer = dir.filePath("missing/failed.pdf");
        EXPECT_EQ(runTask(book->screen()->exportAs(TableExportService::Format::pdf)), ScreenExportOutcome::failed);
        EXPECT_TRUE(waitUntil(
            [&] { return booksToastText(window.get()).startsWith("Failed to export PDF: Could not write the file"); }));
        EXPECT_EQ(book->screen()->recordCount(), 1) << "a failed export keeps the book";
        // The next round begins by expecting an empty folder after its cancel, so this round's
        // file has to go.
        QFile::remove(file);
        QFile::remove(dir.filePath("failed.pdf"));
    }
}

// The export of each layout writes its screen columns, less a client's order action, with the
// texts the cells show: quantities as the table shows them, the live price "-" without one.
TEST(NetPositionColumns, TheExportWritesTheScreensColumnsAndTexts) {
    // Whole and fractional sizes stand side by side in one row, and the current price is 0 to
    // bring up the dash that stands for no price.
    NetPosition row;
    row.exchange = "MCX";
    row.symbol = "GOLD";
    row.buyQty = 10;
    row.sellQty = 2.5;
    row.netQty = 7.5;
    row.lots = 1;
    row.netAvgPrice = 100;
    row.cmp = 0;
    row.userCount = 3;
    row.days = 2;
    for (const bool client : {true, false}) {
        SCOPED_TRACE(client ? "client" : "staff");
        const TableColumnDescriptions<NetPosition> entries = netPositionColumns({.client = client});
        QStringList shown = test::columnIdsOf(entries.columns());
        // Only one layout has this column, and removeAll does nothing where it is absent, so both
        // roles can share the comparison.
        shown.removeAll("orderAction");
        EXPECT_EQ(test::columnIdsOf(entries.exportColumns()), shown);
        EXPECT_EQ(entries.exportColumns().last().label, client ? "DAY" : "USER");
        // Compares the file's texts with the cells' for the whole row; the literals below then fix
        // what those texts are, such as 10 beside 2.50.
        test::expectExportShowsTheCells(entries, std::vector<NetPosition>{row});
    }
    const TableColumnDescriptions<NetPosition> staff = netPositionColumns({.client = false});
    const struct {
        const char* id;
        const char* text;
    } cases[] = {{"buyQty", "10"},          {"sellQty", "2.50"}, {"netQty", "7.50"}, {"lots", "1"},
                 {"netAvgPrice", "100.00"}, {"cmp", "-"},        {"userCount", "3"}, {"exchange", "MCX"}};
    for (const auto& c : cases)
        EXPECT_EQ(staff.exportText(row, staff.find(c.id)->column), c.text) << c.id;
}

// Staff get the pending orders as a file made by the server, others as one written from the rows
// shown. The role is switched between two exports of the same book, and the rejected trades are
// then written locally.
TEST_F(BooksSandboxTest, PendingOrdersExportThroughTheServerForStaffAndRejectedLocally) {
    using sandbox::EngineOrderSide;
    using sandbox::EngineOrderType;
    place(5, EngineOrderSide::buy, EngineOrderType::limit, 60000);
    test::ScriptedTableExports exports;
    QTemporaryDir& dir = exports.dir;
    test::FakeSaveDialog& saveDialog = exports.saveDialog;
    TableExportService& exporter = exports.exporter;
    HttpNetwork network;
    const QString token = sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName("admin"));
    // The downloader fetches the file outside the signed-in layer, so it needs a token of its own.
    NetworkByteDownloader downloader(network, [token] { return token; });
    const QString base = apiRoot(layer().api());
    AdminTradingExportService service(downloader, exports.saver, [base] { return base; });
    QStringList told;
    // The launcher's lambda holds this flag by reference, so setting it to false later moves the
    // same book and context to the local export.
    bool staff = true;
    AdminTradingExportLauncher launcher(
        service,
        [&staff] {
            return ExportSessionRoles{staff, false};
        },
        [&told](bool, const QString& message) { told << message; });
    // The user lookup answers 0 at once and the day is fixed, so the mapping needs no server and
    // does not depend on when the test runs.
    AdminTradingExportFilterMapper mapper([](QString) -> QCoro::Task<int> { co_return 0; },
                                          [] { return QDate(2026, 12, 15); });

    OrderBooksContext c = context();
    c.exporter = &exporter;
    c.server = &launcher;
    c.pendingServerParams = [&mapper](ScreenFilters filters, QString format) {
        return mapper.forPendingOrders(filters.chosen(QString::fromLatin1(book_filter::kExchange)), format,
                                       std::nullopt, std::nullopt, std::nullopt);
    };
    auto window = makeWindow({1200, 600});
    auto* book = new PendingOrdersBook(c, window.get());
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 1; }));

    saveDialog.answer.reset();
    // With the server's export a dismissed save still ends as server, where the local export would
    // answer cancelled: the outcome tells which way was taken, and the messages tell how it went.
    EXPECT_EQ(runTask(book->screen()->exportAs(TableExportService::Format::pdf)), ScreenExportOutcome::server);
    EXPECT_TRUE(told.isEmpty()) << "a cancelled save of the server's file says nothing";
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    saveDialog.answer = dir.filePath("pending");
    EXPECT_EQ(runTask(book->screen()->exportAs(TableExportService::Format::pdf)), ScreenExportOutcome::server);
    // The list must hold this one message only, which also proves that the cancelled attempt
    // before it added none.
    EXPECT_EQ(told, QStringList{"Export downloaded."});
    const QList<sandbox::SandboxRequest> asked = server().captured(QStringLiteral("/api/v1/admin/trading/export"));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last().query.queryItemValue("type"), "pending_orders");
    // The answer had no ending, and the saved file has the one that belongs to the format.
    ASSERT_TRUE(QFileInfo::exists(dir.filePath("pending.pdf")));
    // The server's file holds the rows the book shows: the client's resting GOLD order.
    const QString pdf = test::readSavedPdfText(dir.filePath("pending.pdf"));
    EXPECT_TRUE(pdf.contains("GOLD") && pdf.contains("client") && pdf.contains("60000.00")) << pdf.toStdString();
    EXPECT_FALSE(pdf.contains("RELIANCE")) << "no rows the book does not hold";
    saveDialog.answer = dir.filePath("pending.xlsx");
    EXPECT_EQ(runTask(book->screen()->exportAs(TableExportService::Format::xlsx)), ScreenExportOutcome::server);
    const test::SavedSheet sheet = test::readSavedSheet(dir.filePath("pending.xlsx"));
    // The book's own columns, the side with the order's type as the screen writes it.
    const int header = sheet.findRow({"USER ID", "UPLINE", "EXCH", "SYMBOL", "B/S"});
    // The header is found by its labels, because other rows may stand above it. The data row must
    // come after it, which rules out a match in such a heading.
    ASSERT_GE(header, 0);
    const int gold = sheet.findRow({"client"});
    ASSERT_GT(gold, header);
    EXPECT_EQ(sheet.rows[gold].value(sheet.column(header, "SYMBOL")), "GOLD");
    EXPECT_EQ(sheet.rows[gold].value(sheet.column(header, "B/S")), "BUY - LIMIT");
    EXPECT_EQ(sheet.findRow({"RELIANCE"}), -1);
    // The order's price is a number cell of the text the book shows.
    const qsizetype price = sheet.rows[gold].indexOf(QStringLiteral("60000.00"));
    ASSERT_GE(price, 0) << sheet.rows[gold].join(u'|').toStdString();
    // Builds the cell's name from its position: column index 7 and row index 1 give H2. One letter
    // is enough for the first 26 columns only.
    EXPECT_TRUE(sheet.numericCells.contains(QChar(u'A' + int(price)) + QString::number(gold + 1)));

    // Everyone else exports the rows shown.
    staff = false;
    saveDialog.answer = dir.filePath("pending-local.xlsx");
    EXPECT_EQ(runTask(book->screen()->exportAs(TableExportService::Format::xlsx)), ScreenExportOutcome::saved);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("pending-local.xlsx")));

    // A market order fills at once, and rejecting that fill gives the rejected book a row to
    // export.
    EXPECT_TRUE(engine
                    ->rejectFilled(place(5, EngineOrderSide::buy, EngineOrderType::market).id, QStringLiteral("limit"),
                                   QStringLiteral("admin"))
                    .ok());
    auto* rejected = new RejectedTradesBook(c, window.get());
    ASSERT_TRUE(waitUntil([&] { return !rejected->screen()->loadStatus().loading; }));
    saveDialog.answer.reset();
    // This book goes the local way, so a dismissed save is reported as cancelled here.
    EXPECT_EQ(runTask(rejected->screen()->exportAs(TableExportService::Format::xlsx)), ScreenExportOutcome::cancelled);
    saveDialog.answer = dir.filePath("rejected.xlsx");
    EXPECT_EQ(runTask(rejected->screen()->exportAs(TableExportService::Format::xlsx)), ScreenExportOutcome::saved);
    EXPECT_TRUE(saveDialog.title.endsWith("Rejected Trades"));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("rejected.xlsx")));
}

// Goes from the footer button through the user picker to the dialog, and checks that the action
// touches the chosen user's positions only. A failing read of the positions is scripted last,
// since it needs no more than the open book.
TEST_F(BooksSandboxTest, StaffChooseAUserBeforeSquareOffAndActOnThatUsersPositions) {
    using sandbox::EngineOrderSide;
    using sandbox::EngineOrderType;
    place(5, EngineOrderSide::buy, EngineOrderType::market);
    place(5, EngineOrderSide::buy, EngineOrderType::market, 0, QStringLiteral("SILVER"));
    place(2, EngineOrderSide::buy, EngineOrderType::market);
    ViewUserFilterSession chosen;
    ViewUserFilterCubit users(ViewUserFilterCubit::Sources{}, chosen);
    test::listSandboxUsers(users);
    SourcedBookFilterOptions options(bookFilterOptionSources(&users, nullptr, nullptr));
    NetPositionBookContext c = staffNetContext();
    c.filterOptions = &options;
    auto window = makeWindow({1200, 700});
    auto* book = new NetPositionBook(c, window.get());
    book->setGeometry(window->rect());
    book->show();
    // One node per symbol: GOLD of the client and of the administrator, SILVER.
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 2; }));

    auto* squareOff = book->footer()->findChild<QAbstractButton*>(QStringLiteral("Square Off"));
    ASSERT_NE(squareOff, nullptr);
    QTest::mouseClick(squareOff, Qt::LeftButton);
    // The second press comes while the picker is still open. It must not stack another one, as the
    // count of 1 shows.
    QTest::mouseClick(squareOff, Qt::LeftButton);
    EXPECT_EQ(booksDialogsTitled(book, "Select User"), 1) << "a second press brings the picker forward";
    EXPECT_EQ(booksDialogTitled(book, "Square Off"), nullptr) << "nothing is offered before a user is chosen";
    CommonDialog* picker = booksDialogTitled(book, "Select User");
    ASSERT_NE(picker, nullptr);
    auto* dropdown = picker->findChild<AppDropdown*>(QStringLiteral("selectUserDropdown"));
    ASSERT_NE(dropdown, nullptr);
    EXPECT_EQ(dropdown->options().items, (QStringList{"admin", "client"}));
    QTest::mouseClick(dropdown, Qt::LeftButton);
    ASSERT_TRUE(dropdown->isOpen());
    AppDropdownList* list = dropdown->card()->list();
    // Row 1 is the client, going by the options checked just above, and its profile 5 is the one
    // looked for in the request.
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(1).center());
    ASSERT_TRUE(waitUntil([&] { return booksDialogsTitled(book, "Select User") == 0; }));

    // Choosing the user closes the picker and opens the square-off dialog in the same step, so the
    // dialog is looked up without a further wait, and only its rows are waited for.
    QPointer<CommonDialog> dialog = booksDialogTitled(book, "Square Off");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitUntil([&] { return booksActionRows(dialog) == 2; }))
        << "the client's two open positions, read for that profile";
    const QList<sandbox::SandboxRequest> reads = server().captured(QStringLiteral("/api/v1/positions"));
    ASSERT_FALSE(reads.isEmpty());
    EXPECT_EQ(reads.last().query.queryItemValue("profile_id"), "5");
    // One of the two rows is unticked, so exactly one of the client's positions may close.
    booksToggleActionRow(dialog, 1);
    booksRunAction(dialog);
    ASSERT_TRUE(waitUntil([&] { return !dialog; }));
    int clientOpen = 0;
    for (const sandbox::EnginePosition& p : engine->positions(5))
        clientOpen += p.isOpen() ? 1 : 0;
    EXPECT_EQ(clientOpen, 1);
    ASSERT_EQ(engine->positions(2).size(), 1);
    EXPECT_TRUE(engine->positions(2)[0].isOpen()) << "the other user's position is untouched";

    // A failed read of the chosen user's positions is said in the dialog.
    server().script("GET", "/api/v1/positions", sandbox::SandboxReply::error(500, "down"));
    QPointer<CommonDialog> failing = PositionActionDialogs::openRollOver(book, 5);
    ASSERT_TRUE(waitUntil([&] {
        auto* note = failing ? failing->findChild<QLabel*>(QStringLiteral("positionActionNote")) : nullptr;
        return note && note->isVisible() && note->text() == "Failed to load positions.";
    }));
    // The helper answers -1 for a hidden table, so this says that no table is shown, not that an
    // empty one is.
    EXPECT_EQ(booksActionRows(failing), -1) << "nothing to choose";
}

// Opens the rows beneath a symbol from its net quantity, and counts the requests at every step: a
// drill-down sends one, a leaf none, a group one, and a row without a symbol id none.
TEST_F(BooksSandboxTest, NetQuantityOpensTheSymbolsRowsAndNestedLeavesNeedNoRequest) {
    using sandbox::EngineOrderSide;
    using sandbox::EngineOrderType;
    place(5, EngineOrderSide::buy, EngineOrderType::market);
    place(2, EngineOrderSide::sell, EngineOrderType::market);
    place(5, EngineOrderSide::buy, EngineOrderType::market, 0, QStringLiteral("SILVER"));
    NetPositionBookContext c;
    c.positions = positions.get();
    c.isClient = [] { return false; };
    auto window = makeWindow({1400, 800});
    auto* book = new NetPositionBook(c, window.get());
    book->setGeometry(window->rect());
    book->show();
    // One node per symbol over the users' positions: GOLD of two users, SILVER of one.
    ASSERT_TRUE(waitUntil([&] { return book->screen()->recordCount() == 2; }));
    const LiveTableRows<NetPosition>* rows = book->screen()->rows();
    // The node is found by its symbol, so the test does not rest on the order in which the rows
    // come.
    int gold = -1;
    for (int i = 0; i < rows->size(); ++i)
        if (rows->row(i).symbol == "GOLD")
            gold = i;
    ASSERT_GE(gold, 0);
    EXPECT_EQ(rows->row(gold).userCount, 2);
    EXPECT_FALSE(rows->row(gold).profileId) << "a node of no one user";
    // A column with only its id is enough to ask for the cell, which is looked up by that id.
    const ViewTableColumn netQty{.id = "netQty"};
    CellContent link = rows->cell(gold, netQty);
    ASSERT_TRUE(link.isLink()) << "a staff row with a symbol id and users beneath opens further";
    // The book's own reads are in the capture already, so later counts are taken from this number
    // on.
    const int before = server().captured(QStringLiteral("/api/v1/positions/net-summary")).size();
    link.onTap();
    CommonDialog* dialog = booksDialogTitled(book, "Open Position - GOLD");
    ASSERT_NE(dialog, nullptr);
    auto* screen = dialog->findChild<ListScreen<NetPosition>*>(QStringLiteral("openPositionScreen"));
    ASSERT_NE(screen, nullptr);
    QAbstractItemModelTester tester(&screen->table()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(waitUntil([&] { return !screen->loadStatus().loading && screen->recordCount() == 2; }))
        << "both users' GOLD rows";
    const QList<sandbox::SandboxRequest> asked = server().captured(QStringLiteral("/api/v1/positions/net-summary"));
    ASSERT_EQ(asked.size(), before + 1);
    EXPECT_EQ(asked.last().query.queryItemValue("symbol_id"), QString::number(*rows->row(gold).symbolId));
    QStringList labels;
    for (const ViewTableColumn& column : screen->table()->columnState().activeColumns)
        labels << column.label;
    EXPECT_EQ(labels.mid(0, 4), (QStringList{"U.NAME", "P.USER", "EXCH", "SYMBOL"}));
    EXPECT_EQ(openPositionColumns({.client = true}).size(), 13) << "a client has no P.USER";

    // Two openings stack; a nested leaf with a user name is its own row.
    NetPosition leaf = screen->rows()->row(0);
    ASSERT_FALSE(leaf.userName.isEmpty());
    // A leaf with a user name is answered with itself. That no request goes out shows in the later
    // count, which allows for the group's request only.
    auto nestedLeaf = runTask(openPositionChildren(positions.get(), leaf, true, std::nullopt));
    ASSERT_TRUE(nestedLeaf && nestedLeaf->isOk());
    EXPECT_EQ(nestedLeaf->value(), QList<NetPosition>{leaf});
    // The same row turned into a group with a profile of its own: now there is something beneath
    // it, and the request must carry that profile, 7.
    NetPosition group = leaf;
    group.nodeType = "Group";
    group.profileId = 7;
    group.canDrill = true;
    auto grouped = runTask(openPositionChildren(positions.get(), group, true, std::nullopt));
    ASSERT_TRUE(grouped && grouped->isOk());
    EXPECT_EQ(
        server().captured(QStringLiteral("/api/v1/positions/net-summary")).last().query.queryItemValue("profile_id"),
        "7");
    EXPECT_EQ(server().captured(QStringLiteral("/api/v1/positions/net-summary")).size(), before + 2);

    NetPosition missing = leaf;
    // The symbol id is what the request is made with. Without it the dialog still opens, but shows
    // the error in place of rows.
    missing.symbolId.reset();
    OpenPositionDialog::show(book, missing);
    CommonDialog* failed = nullptr;
    for (CommonDialog* d : CommonDialog::openDialogs(book))
        if (d->title() == "Open Position - GOLD" && d != dialog)
            failed = d;
    ASSERT_NE(failed, nullptr) << "drill-downs stack";
    auto* failedScreen = failed->findChild<ListScreenCore*>(QStringLiteral("openPositionScreen"));
    ASSERT_TRUE(waitUntil([&] { return failedScreen->errorStateShown(); }));
    EXPECT_TRUE(failedScreen->errorText().contains("Missing symbol id for drill-down."));
    EXPECT_EQ(server().captured(QStringLiteral("/api/v1/positions/net-summary")).size(), before + 2)
        << "no request without a symbol id";
}

// 58 pending orders, 55 of MCX placed after 3 of NSE: the NSE ones are on the server's second
// page behind a first page that a filter on NSE hides whole. The book reads every page: the
// filter shows the 3, no filter shows all 58, and each is held once.
TEST_F(BooksSandboxTest, PendingOrdersAreReadWholeBehindAFilterThatHidesTheFirstPage) {
    using sandbox::EngineOrderSide;
    using sandbox::EngineOrderType;
    // NIFTY is not among the starting bids and needs a price. At 22000 the buys from 20000 to
    // 20002 rest, as the Gold buys from 60000 to 60054 do below 71000.
    bids["NIFTY"] = 22000;
    QList<qint64> nse;
    for (int i = 0; i < 3; ++i)
        nse << place(5, EngineOrderSide::buy, EngineOrderType::limit, 20000 + i, QStringLiteral("NIFTY")).id;
    for (int i = 0; i < 55; ++i)
        place(5, EngineOrderSide::buy, EngineOrderType::limit, 60000 + i);
    auto window = makeWindow({1200, 600});
    auto* book = new PendingOrdersBook(context(), window.get());
    BookScreen<PendingOrder>* screen = book->screen();
    ASSERT_TRUE(waitUntil([&] { return screen->rows() && !screen->loadStatus().loading; }));
    screen->flushFigures();
    EXPECT_EQ(screen->recordCount(), 58);
    // The number of rows held is checked besides the record count, so an order that came with both
    // pages could not hide as a second row.
    EXPECT_EQ(screen->rows()->size(), 58);
    EXPECT_EQ(screen->recordCountPill()->text(), "RECORD  58");
    // The first request brings 50 orders and the second the other 8, and no third is sent to find
    // out that nothing is left.
    EXPECT_EQ(server().captured("/api/v1/orders").size(), 2) << "two pages of 50, then the last";

    ScreenFilters onlyNse;
    onlyNse.set(book_filter::kExchange, "NSE");
    // Setting the filters only fills the bar; they take effect with the press on View, so the test
    // waits for the applied filters to match before it waits for the load.
    screen->filterBar()->setFilters(onlyNse);
    QTest::mouseClick(test::find<QAbstractButton>(screen, "viewButton"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->appliedFilters() == screen->filterBar()->filters(); }));
    ASSERT_TRUE(waitUntil([&] { return !screen->loadStatus().loading; }));
    screen->flushFigures();
    EXPECT_EQ(screen->recordCount(), 3);
    // A count of 3 could be any three rows, so each of the NSE orders is looked up by its id.
    for (qint64 id : nse)
        EXPECT_TRUE(screen->rows()->contains(QString::number(id)));
}

namespace {

// Hidden panels are passed over, since a closed popup may still exist with cells of the same
// names. A day cell is found by its ISO date in the object name; the answer is null when no panel
// is open.
CalendarDayCell* booksOpenPopupDay(const QWidget* win, QDate day) {
    for (const QWidget* panel : win->findChildren<QWidget*>(QStringLiteral("date_range_popup_panel"))) {
        if (!panel->isHidden())
            return test::find<CalendarDayCell>(panel, QStringLiteral("date_range_day_") + day.toString(Qt::ISODate));
    }
    return nullptr;
}

} // namespace

// Rejected trades of three days: the book shows its day range's only, asks the server for those
// days, and a range chosen in the page's date field reads those days.
TEST_F(BooksSandboxTest, RejectedTradesFollowTheDatesOfThePage) {
    using sandbox::EngineOrderSide;
    using sandbox::EngineOrderType;
    const QDate today(2025, 4, 16);
    QDateTime clock;
    // The engine reads the local variable through the reference at each call, so assigning a new
    // time to it moves the engine's clock.
    engine->setClock([&clock] { return clock; });
    QHash<QDate, qint64> rejectedOn;
    for (const QDate day : {QDate(2025, 4, 10), QDate(2025, 4, 14), today}) {
        clock = QDateTime(day, QTime(12, 0)); // noon on the machine's calendar: that day in any zone
        sandbox::EngineOrderRequest request;
        request.profileId = 5;
        request.symbol = QStringLiteral("GOLD");
        request.side = EngineOrderSide::buy;
        // The order goes to the engine directly and not through the fixture's helper, because the
        // helper expects every order to be accepted.
        request.type = EngineOrderType::limit; // without a price: rejected
        request.lots = 1;
        const sandbox::EngineResult result = engine->place(request);
        // A rejected order still comes back in the result, with its id, and that id is what the
        // book's rows are compared with later.
        ASSERT_TRUE(result.order && result.order->status == sandbox::EngineOrderStatus::rejected);
        rejectedOn.insert(day, result.order->id);
    }
    // Takes the test's clock away again once the orders are dated, as it refers to a local
    // variable of this test.
    engine->setClock({});
    OrderBooksContext c = context();
    c.today = [today] { return today; };
    auto window = makeWindow({1200, 600});
    auto* book = new RejectedTradesBook(c, window.get());
    BookScreen<RejectedTrade>* screen = book->screen();
    ASSERT_TRUE(waitUntil([&] { return screen->rows() && !screen->loadStatus().loading; }));
    // Collects the ids of the rows shown and sorts them, so the comparisons do not depend on how
    // the book orders its rows.
    auto held = [&] {
        QList<qint64> ids;
        const ShownRows<RejectedTrade> rows = screen->shownRows();
        for (int i = 0; i < rows.size(); ++i)
            ids << rows[i].id.toLongLong();
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // Three rejections exist but the page opens on its own day, so one row is shown and both ends
    // of the requested range are that day.
    EXPECT_EQ(held(), QList<qint64>({rejectedOn.value(today)})) << "the day of the page at start";
    const sandbox::SandboxRequest first = server().captured("/api/v1/orders").last();
    EXPECT_EQ(first.query.queryItemValue("date_from"), "2025-04-16");
    EXPECT_EQ(first.query.queryItemValue("date_to"), "2025-04-16");

    // Tap the 14th, then the 10th, in the page's date field, and View.
    auto* dates = test::find<DateRangePickerButton>(screen, "filter_dates");
    ASSERT_NE(dates, nullptr);
    QTest::mouseClick(dates, Qt::LeftButton);
    ASSERT_TRUE(dates->isOpen());
    // The later day is tapped first. The field must put the two in order, so the second tap
    // becomes the start of the range.
    for (const QDate day : {QDate(2025, 4, 14), QDate(2025, 4, 10)}) {
        CalendarDayCell* cell = booksOpenPopupDay(window.get(), day);
        ASSERT_NE(cell, nullptr) << day.toString(Qt::ISODate).toStdString();
        QTest::mouseClick(cell, Qt::LeftButton);
    }
    ASSERT_TRUE(
        waitUntil([&] { return !dates->isOpen() && screen->filterBar()->filters().from == QDate(2025, 4, 10); }));
    server().clearCaptured();
    QTest::mouseClick(test::find<QAbstractButton>(screen, "viewButton"), Qt::LeftButton);
    // Waits for the request before it waits for the load to end: right after the press the loading
    // flag could still be down, and the old rows would be read.
    ASSERT_TRUE(waitUntil([&] { return !server().captured("/api/v1/orders").isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return !screen->loadStatus().loading; }));
    const sandbox::SandboxRequest chosen = server().captured("/api/v1/orders").last();
    EXPECT_EQ(chosen.query.queryItemValue("date_from"), "2025-04-10");
    EXPECT_EQ(chosen.query.queryItemValue("date_to"), "2025-04-14");
    // Both ends of the range belong to it, and the rejection of the page's first day has left the
    // book. The earlier day was placed first and has the lower id, which matches the sorted list.
    EXPECT_EQ(held(), QList<qint64>({rejectedOn.value(QDate(2025, 4, 10)), rejectedOn.value(QDate(2025, 4, 14))}));

    // A rejection of another day coming live stays off the book; one of the range enters it.
    RejectedTrade outside;
    outside.id = QStringLiteral("9001");
    // The page's own day, which the book would have taken at the start but which lies outside the
    // range now chosen.
    outside.orderDateTime = QDateTime(today, QTime(10, 0), Qt::UTC);
    RejectedTrade inside = outside;
    inside.id = QStringLiteral("9002");
    inside.orderDateTime = QDateTime(QDate(2025, 4, 12), QTime(10, 0), Qt::UTC);
    // Both rows go in by the way live changes take, so it is the screen's date range that has to
    // tell them apart, with no new read.
    screen->deliver(outside);
    screen->deliver(inside);
    EXPECT_FALSE(screen->rows()->contains("9001"));
    EXPECT_TRUE(screen->rows()->contains("9002"));
}
