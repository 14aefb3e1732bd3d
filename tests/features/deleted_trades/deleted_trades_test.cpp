// The deleted trades book: its row over the order record, the page total rule, the local and
// live filters, the "deleted" query against the sandbox, live rows through the registry slot
// (a message delivered twice applied once), one reload per gap recovery, the columns by role,
// the export texts, and a picture.
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_dropdown_card.h"
#include "core/widgets/desktop/common/app_dropdown_list.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/account_stream/data/exchange_symbol_filter_remote_data_source.h"
#include "features/account_stream/filter_users_hierarchy_source.h"
#include "features/account_stream/presentation/book_filter_options_feed.h"
#include "features/account_stream/presentation/exchange_symbol_filter_session.h"
#include "features/account_stream/presentation/view_user_filter_cubit.h"
#include "features/deleted_trades/presentation/desktop/deleted_trades_book.h"
#include "features/deleted_trades/presentation/desktop/deleted_trades_columns.h"
#include "features/orders/data/orders_remote_data_source.h"
#include "features/users/data/user_remote_data_source.h"
#include "features/users/data/user_repository_impl.h"
#include "tests/core/request/request_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/features/account_stream/book_filter_test_support.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/table_columns.h"

#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

using namespace brakenvale;
using test::makeWindow;
using test::waitUntil;

namespace {

// Builds one order as the server's JSON, with the quantities, lots and price as strings. The id's
// parity picks the variant: an odd id such as 7 carries a reason padded with spaces, an actor and
// a deletion time, while an even id such as 8 carries empty strings for all three. The creation
// time is the present moment, so the order belongs to today and not to a fixed day.
QJsonObject deletedOrderJson(int id, const QString& status, const QString& user = QStringLiteral("ravi")) {
    return QJsonObject{{"id", id},
                       {"status", status},
                       {"username", user},
                       {"exchange_name", "MCX"},
                       {"symbol", "GOLD"},
                       {"side", "SELL"},
                       {"order_type", "MARKET"},
                       {"quantity", "5"},
                       {"lots", "1"},
                       {"execution_price", "71250.5"},
                       {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                       {"delete_reason", id % 2 ? " wrong client " : ""},
                       {"deleted_by", id % 2 ? "admin" : ""},
                       {"deleted_at", id % 2 ? "2025-04-16T05:00:00Z" : ""}};
}

// The event kind and the order's status are given separately, so a test can make them disagree,
// for example a deleted event whose order still says FILLED. The order goes through the same JSON
// parsing as the direct row tests above it use.
OrderStreamMessage deletedMessage(OrderStreamEventKind kind, const QJsonObject& order, qint64 seq) {
    OrderStreamMessage m;
    m.kind = kind;
    m.order = OrderRecordModel::fromJson(order);
    m.sequenceId = seq;
    return m;
}

} // namespace

TEST(DeletedTradeRules, RowTotalsAndFilters) {
    const DeletedTrade row =
        DeletedTradeRules::fromOrderRecord(OrderRecordModel::fromJson(deletedOrderJson(7, "DELETED")));
    // The status DELETED is turned into a readable type, and the reason loses the spaces that the
    // JSON put around it.
    EXPECT_EQ(row.type, QStringLiteral("Deleted"));
    EXPECT_EQ(row.reason, QStringLiteral("wrong client"));
    EXPECT_EQ(row.actedBy, QStringLiteral("admin"));
    ASSERT_TRUE(row.actedAt);
    // The JSON holds a plain "5"; the SELL side is what makes the row's quantity negative.
    EXPECT_EQ(row.qty, -5);
    // The even id and the empty user name give a row with nothing to show for the deletion, which
    // the export checks below rely on.
    const DeletedTrade bare =
        DeletedTradeRules::fromOrderRecord(OrderRecordModel::fromJson(deletedOrderJson(8, "DELETED", "")));
    EXPECT_FALSE(bare.actedAt);
    // An export writes what the cells show.
    const TableColumnDescriptions<DeletedTrade> columns = deletedTradesColumns(true);
    // The looked-up column is dereferenced at once, so each id passed in must exist in the
    // administrator's set.
    const auto text = [&](const char* id) { return columns.exportText(bare, columns.find(id)->column); };
    EXPECT_EQ(text("deletedBy"), QStringLiteral("-"));
    EXPECT_EQ(text("deleteReason"), QStringLiteral("-"));
    EXPECT_EQ(text("deletedAt"), QStringLiteral("-"));
    // An absent user name exports as an empty text, unlike the deletion columns, which write a
    // dash.
    EXPECT_EQ(text("userName"), QString());
    EXPECT_EQ(text("qty"), QStringLiteral("-5"));
    // Lots in the one quantity text of every book: whole bare, a part with two places.
    EXPECT_EQ(text("lot"), QStringLiteral("1"));
    // A copy of the bare row with only the lots changed, so the difference between "1" and "0.50"
    // comes from the fraction alone.
    DeletedTrade half = bare;
    half.lot = 0.5;
    EXPECT_EQ(columns.exportText(half, columns.find("lot")->column), QStringLiteral("0.50"));
    test::expectExportShowsTheCells(columns, std::vector<DeletedTrade>{row, bare});
    // The table's order by the deletion time: a row without one first, as the epoch's start.
    test::expectTableOrderByColumn<DeletedTrade, double>(
        columns, std::vector<DeletedTrade>{row, bare, row}, "deletedAt",
        [](const DeletedTrade& r) { return r.actedAt ? double(r.actedAt->toMSecsSinceEpoch()) : 0.0; });

    // The server's total is believed, and more rows promised, only in the first case: a full page
    // of 100, a next page announced and a total of 250 above the rows held. Each other case breaks
    // one of these conditions and falls back to the rows held: a short page of 40, an empty page,
    // no next page, or all 250 rows already present despite the next-page flag.
    struct Case {
        int rows, pageRows, total;
        bool hasNext;
        DeletedTradeTotals expected;
    } cases[] = {{100, 100, 250, true, {250, true}},
                 {40, 40, 250, true, {40, false}},
                 {0, 0, 250, true, {0, false}},
                 {100, 100, 250, false, {100, false}},
                 {250, 100, 250, true, {250, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(DeletedTradeRules::pageTotals(c.rows, c.pageRows, c.total, c.hasNext), c.expected);
    }

    // Both ends of the range are the row's own day, so the dates let it through and the outcome
    // rests on the user filter alone.
    DeletedTradeFilters f;
    f.startDate = f.endDate = row.orderDateTime.date();
    f.user = QStringLiteral("Ravi");
    EXPECT_FALSE(DeletedTradeRules::passesLocal(row, f)); // the user with its letter case
    EXPECT_TRUE(DeletedTradeRules::passesLive(row, f));   // live rows ignore it
    f.user.reset();
    // The order says "MCX", so the exchange is matched without regard to letter case, whereas the
    // user name above is not.
    f.exchange = QStringLiteral("mcx");
    EXPECT_TRUE(DeletedTradeRules::passesLocal(row, f));
    // With the start moved to the day after the row, the row falls before the range and is
    // refused, though its exchange still matches.
    f.startDate = f.startDate.addDays(1);
    EXPECT_FALSE(DeletedTradeRules::passesLocal(row, f));
}

TEST(DeletedTradeRules, LiveRowsAndColumns) {
    // These five messages fix how the event kind and the status combine. An updated event counts
    // because its order is REVERSED, and a deleted event counts even when its order still says
    // FILLED.
    EXPECT_TRUE(
        DeletedTradeRules::liveRow(deletedMessage(OrderStreamEventKind::updated, deletedOrderJson(1, "REVERSED"), 1)));
    EXPECT_TRUE(
        DeletedTradeRules::liveRow(deletedMessage(OrderStreamEventKind::deleted, deletedOrderJson(1, "FILLED"), 1)));
    // Rejection overrides both signs of a deletion: a rejected event is refused although its order
    // says DELETED, and a deleted event is refused when the status is " rejected ", which also
    // shows that spaces and letter case do not matter.
    EXPECT_FALSE(
        DeletedTradeRules::liveRow(deletedMessage(OrderStreamEventKind::rejected, deletedOrderJson(1, "DELETED"), 1)));
    EXPECT_FALSE(DeletedTradeRules::liveRow(
        deletedMessage(OrderStreamEventKind::deleted, deletedOrderJson(1, " rejected "), 1)));
    // Neither the kind nor the status speaks of a deletion here, so an ordinary fill stays out of
    // the book.
    EXPECT_FALSE(
        DeletedTradeRules::liveRow(deletedMessage(OrderStreamEventKind::filled, deletedOrderJson(1, "FILLED"), 1)));
    // The ids are compared as an ordered list, so moving a column fails this check just as adding
    // or removing one does.
    const QStringList administrators = test::columnIdsOf(deletedTradesColumns(true).columns());
    EXPECT_EQ(administrators,
              (QStringList{"userName", "parentUser", "exchange",  "symbol",    "orderDateTime",     "buySell",
                           "qty",      "lot",        "type",      "deletedBy", "deletedAt",         "deleteReason",
                           "pl",       "tradePrice", "brokerage", "ratePrice", "executionDateTime", "deviceId",
                           "city",     "device",     "ipAddress"}));
    // Removing the single id "city" gives the whole difference between the roles; "device",
    // "deviceId" and "ipAddress" remain for everyone.
    QStringList others = administrators;
    others.removeAll(QStringLiteral("city"));
    const TableColumnDescriptions<DeletedTrade> shownToOthers = deletedTradesColumns(false);
    EXPECT_EQ(test::columnIdsOf(shownToOthers.columns()), others) << "the location is the administrators'";
    EXPECT_EQ(shownToOthers.find("buySell")->column.width, 220);
    EXPECT_EQ(test::columnIdsOf(shownToOthers.exportColumns()), others) << "the export writes the book's columns";
}

// Supplies what a book needs from outside: a signed-in request layer, an orders source reading
// through it, and a page registry that the tests feed by hand. The registry receives only what a
// test dispatches, so a live row never turns up by surprise.
class DeletedTradesBookTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        AppFonts::registerAll();
        orders = std::make_unique<OrdersRemoteDataSourceImpl>(layer().apiType(), layer().api());
    }
    void TearDown() override {
        // The source was built on the layer's objects, so it is released before the base class
        // tears that layer down.
        orders.reset();
        RequestLayerFixture::TearDown();
    }
    // The context carries plain pointers to the fixture's members. Each test keeps its window, and
    // with it the book, as a local, so the book is gone before TearDown releases the source. The
    // role is captured by value because the callback outlives this call.
    DeletedTradesBookContext context(bool administrator) {
        DeletedTradesBookContext c;
        c.orders = orders.get();
        c.pages = &pages;
        c.isAdministrator = [administrator] { return administrator; };
        c.today = [] { return QDate::currentDate(); }; // the day of the orders' local times
        return c;
    }
    std::unique_ptr<OrdersRemoteDataSourceImpl> orders;
    OrdersStreamPageRegistry pages;
};

TEST_F(DeletedTradesBookTest, AsksForDeletedOrdersOfTodayAndMergesLiveRowsOnce) {
    auto window = makeWindow({1400, 600});
    // The window is the parent and owns the book, which is why the raw pointer is never deleted
    // here.
    auto* book = new DeletedTradesBook(context(true), window.get());
    book->setGeometry(window->rect());
    book->show();
    // Attached before the rows are awaited, so the model's change signals are checked through the
    // first load, the live rows and the reload; a breach of the model contract ends the run at
    // once.
    QAbstractItemModelTester tester(&book->screen()->table()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Both conditions are needed: the rows pointer is null until there is something to show, and
    // the loading flag must have dropped before rows are counted.
    ASSERT_TRUE(waitUntil([&] { return book->screen()->rows() && !book->screen()->loadStatus().loading; }));
    const QList<sandbox::SandboxRequest> asked = server().captured("/api/v1/orders");
    ASSERT_FALSE(asked.isEmpty());
    const QUrlQuery& q = asked.last().query;
    EXPECT_EQ(q.queryItemValue("status"), QStringLiteral("deleted"));
    EXPECT_EQ(q.queryItemValue("pageSize"), QStringLiteral("100"));
    // Only the presence of the parameter is checked, not its value.
    EXPECT_TRUE(q.hasQueryItem("symbol"));
    // Taken from the local clock, as the context's own day is, so both sides name the same day.
    // One day is asked for as a range with equal ends.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(q.queryItemValue("date_from"), today);
    EXPECT_EQ(q.queryItemValue("date_to"), today);
    EXPECT_EQ(test::columnIdsOf(book->screen()->table()->model().columns()),
              test::columnIdsOf(deletedTradesColumns(true).columns()))
        << "an administrator's columns";

    // The sandbox may already list deleted orders, so the live rows are measured against this
    // count and not against zero.
    const int before = book->screen()->rows()->size();
    // Three messages concern order 901: sequence 5 sent twice, then sequence 6 with a new status.
    // The repeat is dropped and the later one lands on the existing row, so the book grows by one
    // in total.
    const OrderStreamMessage reversed =
        deletedMessage(OrderStreamEventKind::updated, deletedOrderJson(901, "REVERSED"), 5);
    pages.dispatch(reversed);
    pages.dispatch(reversed);
    pages.dispatch(deletedMessage(OrderStreamEventKind::deleted, deletedOrderJson(901, "DELETED"), 6));
    EXPECT_EQ(book->screen()->rows()->size(), before + 1);
    // A rejected order takes the registry path too, but must leave the count where it was.
    pages.dispatch(deletedMessage(OrderStreamEventKind::rejected, deletedOrderJson(902, "REJECTED"), 7));
    EXPECT_EQ(book->screen()->rows()->size(), before + 1);

    // Carries no order, only the demand to refresh. Its sequence 8 follows the 7 used just before,
    // and sending it twice stands for one recovery told twice.
    OrderStreamMessage gap;
    gap.kind = OrderStreamEventKind::gapRecovery;
    gap.refreshRequired = true;
    gap.sequenceId = 8;
    // Emptied before the dispatch, so any orders request seen afterwards belongs to the reload and
    // not to the first load.
    server().clearCaptured();
    pages.dispatch(gap);
    pages.dispatch(gap); // the same recovery again
    EXPECT_EQ(book->gapReloads(), 1);
    // The request is awaited before the loading flag, because the flag alone could be read as idle
    // from the earlier load.
    ASSERT_TRUE(waitUntil([&] { return !server().captured("/api/v1/orders").isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return !book->screen()->loadStatus().loading; }));
    // Flushed before the count is read, so the comparison does not depend on when the screen would
    // refresh its figures by itself.
    book->screen()->flushFigures();
    EXPECT_EQ(book->screen()->recordCount(), book->screen()->rows()->size());
    QCoreApplication::processEvents();
    static const test::GalleryShots shots;
    EXPECT_TRUE(
        shots.save(window.get(), QStringLiteral("deleted_trades_light"), test::visibleChildAreas(window.get())));
}

TEST_F(DeletedTradesBookTest, ATradeDeletedInTheEngineListsWithItsReasonAndActor) {
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    // A fixed quote lets both orders be placed without a moving market. It must stay set until the
    // second order is in, and is cleared only after that.
    engine->setPriceSource([](const QString&) { return std::optional<sandbox::EngineQuote>({71000, 71010}); });
    sandbox::EngineOrderRequest r;
    // The same profile that the filter tests reach by choosing the user "client".
    r.profileId = 5;
    r.symbol = QStringLiteral("GOLD");
    r.lots = 1;
    const sandbox::EngineResult placed = engine->place(r);
    ASSERT_TRUE(placed.ok() && placed.order);
    // The first trade is deleted by a direct engine call with an actor, the second further down
    // through the HTTP endpoint, so the book is checked against both ways of undoing a trade.
    ASSERT_TRUE(engine->deleteFilled(placed.order->id, QStringLiteral("wrong client"), QStringLiteral("admin")).ok());
    // The sandbox's reversal of another trade: deleted too, told as reversed.
    const sandbox::EngineResult second = engine->place(r);
    ASSERT_TRUE(second.ok() && second.order);
    engine->setPriceSource({});
    const auto reversed =
        test::runTask(api().postApi(url(QStringLiteral("/api/v1/test/orders/%1/reverse").arg(second.order->id)),
                                    QJsonValue(QJsonObject{{"reason", "duplicate"}})));
    ASSERT_TRUE(reversed);
    EXPECT_EQ(reversed->status(), 200) << QJsonDocument(reversed->data.toObject()).toJson().toStdString();
    auto window = makeWindow({1400, 600});
    // Created after both trades are undone and with nothing dispatched to the registry, so the
    // rows can only come from the read.
    auto* book = new DeletedTradesBook(context(false), window.get());
    ASSERT_TRUE(waitUntil([&] { return book->screen()->rows() && !book->screen()->loadStatus().loading; }));
    // Rows are keyed by the order id as text; a missing id gives null, hence the check before the
    // fields are read.
    const DeletedTrade* row = book->screen()->rows()->find(QString::number(placed.order->id));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->reason, QStringLiteral("wrong client"));
    EXPECT_EQ(row->actedBy, QStringLiteral("admin"));
    const DeletedTrade* undone = book->screen()->rows()->find(QString::number(second.order->id));
    ASSERT_NE(undone, nullptr);
    EXPECT_EQ(undone->reason, QStringLiteral("duplicate"));
    EXPECT_EQ(test::columnIdsOf(book->screen()->table()->model().columns()),
              test::columnIdsOf(deletedTradesColumns(false).columns()))
        << "no location outside an administrator's session";
}

TEST_F(DeletedTradesBookTest, FilterListsComeFromTheSharedFilterServices) {
    // Declared before the cubit that is given it, and so destroyed after it. The test reads the
    // selection here, outside the filter bar, to see what the reads would use.
    ViewUserFilterSession chosen;
    ViewUserFilterCubit users(ViewUserFilterCubit::Sources{}, chosen);
    // The cubit has no sources of its own in this test, so its users are put in by this helper.
    test::listSandboxUsers(users);
    ExchangeSymbolFilterRemoteDataSourceImpl catalogue(layer().apiType(), layer().api());
    auto service = std::make_shared<ScopedExchangeSymbolFilterService>(catalogue);
    // The options object is handed to the book by address, so it is declared before the window and
    // outlives the book inside it.
    SourcedBookFilterOptions options(bookFilterOptionSources(&users, service, nullptr));
    DeletedTradesBookContext c = context(true);
    c.filterOptions = &options;
    auto window = makeWindow({1400, 700});
    auto* book = new DeletedTradesBook(std::move(c), window.get());
    ScreenFilterBar* bar = book->screen()->filterBar();
    test::expectSandboxFilterLists(bar);

    // A chosen user becomes the shared filter's selection, which the reads send as the profile.
    ScreenFilters filters = bar->filters();
    filters.set(QString::fromLatin1(book_filter::kUser), QStringLiteral("client"));
    // The filters are set from code, so the test emits the edit signal itself, as an edit by hand
    // would. The selection is checked straight after, without a wait.
    bar->setFilters(filters);
    Q_EMIT bar->edited();
    EXPECT_EQ(chosen.profileId(), std::optional<qint64>(5));
}

namespace {

// Opens a dropdown by a click and clicks the row of `text`.
void chooseRow(AppDropdown* dropdown, const QString& text) {
    // A failed ASSERT leaves only this helper, not the calling test, so the caller carries on and
    // its later checks may fail as a consequence.
    ASSERT_NE(dropdown, nullptr);
    if (!dropdown->isOpen())
        QTest::mouseClick(dropdown, Qt::LeftButton);
    ASSERT_TRUE(dropdown->isOpen());
    AppDropdownList* list = dropdown->card()->list();
    const int index = dropdown->options().items.indexOf(text);
    ASSERT_GE(index, 0) << text.toStdString();
    // An "all" option takes the first row and is not among the items, so it shifts them by one:
    // "Client", item 1 of Master and Client, is row 2 with that option and row 1 without it.
    QTest::mouseClick(list, Qt::LeftButton, {},
                      list->rowRect(index + (dropdown->options().showAllOption ? 1 : 0)).center());
    ASSERT_FALSE(dropdown->isOpen());
    ASSERT_TRUE(waitUntil([&] { return dropdown->displayText() == text; })); // told on the next turn
}

} // namespace

// "User Type" lists that type's users in "Username" (read from the server by role, the latest
// choice winning), keeps the chosen user only while the new list holds it, and "Reset" empties
// the list again; "Username" waits for a type.
TEST_F(DeletedTradesBookTest, AUserTypeClearsTheChosenUserAndReloadsTheUsersOfThatType) {
    ViewUserFilterSession chosen;
    ViewUserFilterCubit::Sources sources;
    // The real chain of remote source, repository and use case, so a type change sends an actual
    // request whose role and status can be checked below.
    auto listed = std::make_shared<GetUsersWithFilters>(std::make_shared<UserRepositoryImpl>(
        std::make_shared<UserRemoteDataSourceImpl>(layer().apiType(), layer().api())));
    sources.filteredUsers = [listed](UserFilterParams params) { return readFilterUserList(listed, std::move(params)); };
    ViewUserFilterCubit users(sources, chosen);
    // The exchange and symbol service is left null, since only the user lists matter here.
    SourcedBookFilterOptions options(bookFilterOptionSources(&users, nullptr, nullptr));
    DeletedTradesBookContext c = context(true);
    c.filterOptions = &options;
    auto window = makeWindow({1600, 700});
    auto* book = new DeletedTradesBook(std::move(c), window.get());
    book->setGeometry(window->rect());
    book->show();
    ScreenFilterBar* bar = book->screen()->filterBar();
    ASSERT_NE(bar, nullptr);
    AppDropdown* types = bar->field(QString::fromLatin1(book_filter::kUserType));
    AppDropdown* names = bar->field(QString::fromLatin1(book_filter::kUser));
    ASSERT_TRUE(types && names);
    EXPECT_EQ(types->options().items, (QStringList{"Master", "Client"}));
    EXPECT_FALSE(names->isEnabled()) << "no users before a type";
    // Choosing a type returns before its users arrive. The list may be read once the cubit is idle
    // and the field is enabled again.
    const auto settled = [&] { return !users.state().isLoading && names->isEnabled(); };

    // A user chosen before the type is cleared, though the clients' list holds it.
    bar->setValue(QString::fromLatin1(book_filter::kUser), QStringLiteral("client"));
    Q_EMIT bar->edited();
    // Cleared just before the type is chosen, so the count of exactly one users request below
    // belongs to that choice.
    server().clearCaptured();
    chooseRow(types, QStringLiteral("Client"));
    ASSERT_TRUE(waitUntil(settled));
    // The three names separate the two conditions: "client" fits both, "master" has another role,
    // and "locked" is left out by the active status.
    EXPECT_TRUE(names->options().items.contains(QStringLiteral("client")));
    EXPECT_FALSE(names->options().items.contains(QStringLiteral("master")));
    EXPECT_FALSE(names->options().items.contains(QStringLiteral("locked"))) << "active users only";
    const QList<sandbox::SandboxRequest> asked = server().captured(QStringLiteral("/api/v1/admin/users"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].query.queryItemValue("role"), QStringLiteral("CLIENT"));
    EXPECT_EQ(asked[0].query.queryItemValue("status"), QStringLiteral("active"));
    // The choice must vanish in both places, the bar's field and the shared selection; a leftover
    // in the second would still narrow the reads.
    EXPECT_TRUE(bar->filters().value(QString::fromLatin1(book_filter::kUser)).isEmpty());
    EXPECT_FALSE(chosen.profileId().has_value());
    chooseRow(names, QStringLiteral("client"));
    EXPECT_FALSE(chosen.profileId().has_value()) << "a name picked applies once the book is viewed";
    auto* view = bar->findChild<QAbstractButton*>(QStringLiteral("viewButton"));
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view, Qt::LeftButton);
    EXPECT_EQ(chosen.profileId(), std::optional<qint64>(5));

    // Quick changes of type: the last one's users are listed, whichever answer comes last.
    for (int round = 0; round < 10; ++round) {
        // No wait separates the three choices, so several answers can be under way together.
        // Master comes last, so a late Client answer that was wrongly accepted would show as
        // "client" in the list.
        SCOPED_TRACE(round);
        chooseRow(types, QStringLiteral("Master"));
        chooseRow(types, QStringLiteral("Client"));
        chooseRow(types, QStringLiteral("Master"));
        ASSERT_TRUE(waitUntil(settled));
        // Gives events still queued a turn before the list is read, so a straggling answer has a
        // chance to show itself.
        QCoreApplication::processEvents();
        EXPECT_EQ(names->options().items, QStringList{"master"});
    }
    EXPECT_TRUE(bar->filters().value(QString::fromLatin1(book_filter::kUser)).isEmpty())
        << "a new type clears the chosen user";
    EXPECT_FALSE(chosen.profileId().has_value());

    chooseRow(names, QStringLiteral("master"));
    QTest::mouseClick(view, Qt::LeftButton);
    // Viewing "master" gives profile 3 where "client" gave 5, so the new value cannot be a remnant
    // of the earlier choice.
    EXPECT_EQ(chosen.profileId(), std::optional<qint64>(3));
    auto* reset = bar->findChild<QAbstractButton*>(QStringLiteral("resetButton"));
    ASSERT_NE(reset, nullptr);
    // A disabled button ignores clicks, so pressing Reset during the load would do nothing and the
    // checks below would fail.
    ASSERT_TRUE(waitUntil([&] { return reset->isEnabled() && view->isEnabled(); })) << "the viewed book has loaded";
    QTest::mouseClick(reset, Qt::LeftButton);
    // There is no wait after the click, so the reset must take effect within it: type, user list,
    // enabled state and shared selection all return to where the test began.
    EXPECT_TRUE(bar->filters().value(QString::fromLatin1(book_filter::kUserType)).isEmpty());
    EXPECT_TRUE(users.state().usernames.isEmpty());
    EXPECT_FALSE(names->isEnabled());
    EXPECT_FALSE(chosen.profileId().has_value());
}
