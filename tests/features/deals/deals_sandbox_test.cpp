// The deals client and the deals book against the sandbox: the list's URLs, the related-deals
// walk, the failure texts, a deal made by closing a position with its two legs, and offscreen
// the book's columns, its live rows through the registry slot, the order duration link and
// the order duration dialog's views, with pictures.
#include "core/di/service_registry.h"
#include "core/network/api_root.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_fonts.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/account_stream/book_filter_scope.h"
#include "features/account_stream/data/exchange_symbol_filter_remote_data_source.h"
#include "features/account_stream/presentation/book_filter_options_feed.h"
#include "features/account_stream/presentation/exchange_symbol_filter_session.h"
#include "features/account_stream/presentation/view_user_filter_cubit.h"
#include "features/deals/data/deals_endpoints.h"
#include "features/deals/data/deals_remote_data_source.h"
#include "features/deals/presentation/desktop/deals_book.h"
#include "features/deals/presentation/desktop/order_duration_columns.h"
#include "features/deals/presentation/desktop/order_duration_dialog.h"
#include "tests/core/request/request_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/features/account_stream/book_filter_test_support.h"
#include "tests/features/deals/deals_fakes.h"
#include "tests/support/gallery_shots.h"
#include "tests/support/run_task.h"
#include "tests/support/table_columns.h"

#include "sandbox/deals_routes.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace brakenvale;
using test::makeWindow;
using test::runTask;
using test::waitUntil;

namespace {

const test::GalleryShots& dealsShots() {
    static const test::GalleryShots shots;
    return shots;
}

QJsonObject dealsRecord(int id) {
    return QJsonObject{{"id", id},
                       {"username", "c1"},
                       {"symbol", "GOLD"},
                       {"net_realized_pnl", "10"},
                       {"opened_at", "2025-03-03T09:00:00Z"},
                       {"closed_at", "2025-03-03T10:00:00Z"}};
}

// One page of `count` records with ids running up from `from`. The total stays 140 whatever the
// page holds, which fits the pair used below: (1, 100, 1) gives ids 1 to 100 and (101, 40, 2)
// gives 101 to 140.
sandbox::SandboxReply dealsReply(int from, int count, int page) {
    QJsonArray records;
    for (int i = 0; i < count; ++i)
        records.append(dealsRecord(from + i));
    return sandbox::SandboxReply::ok(
        QJsonObject{{"records", records}, {"pageNumber", page}, {"pageSize", 100}, {"totalRecordCount", 140}});
}

// Joins the real deals client to the sandbox server, and gives the books a page registry and a
// hand-moved clock. The books keep pointers into these members, so a test makes its window as a
// local: the window and the book inside it are gone before the members are.
class DealsSandboxTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        AppFonts::registerAll();
        DealsClientScope scope;
        // Read through the lambda at request time, so a test can change `chosenProfile` between
        // two calls without building the client again.
        scope.selectedProfileId = [this] { return chosenProfile; };
        deals = std::make_unique<DealsRemoteDataSourceImpl>(layer().apiType(), layer().api(), std::move(scope));
    }
    void TearDown() override {
        // The client was built on the request layer's API objects, so it goes first, while the
        // base fixture is still up.
        deals.reset();
        RequestLayerFixture::TearDown();
    }
    // The query of the latest request to `path`, fully decoded, so a%20b reads as "a b". No
    // request to that path gives an empty string, which makes a call sent to the wrong endpoint
    // fail the comparison.
    QString lastQuery(const QString& path) {
        const QList<sandbox::SandboxRequest> got = server().captured(path);
        return got.isEmpty() ? QString() : got.last().query.toString(QUrl::FullyDecoded);
    }
    std::string lastQueryText(const QString& path) { return lastQuery(path).toStdString(); }
    // A lot of GOLD bought and sold back by `profileId` at a price its credit covers: one deal.
    void roundTrip(int profileId) {
        sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
        ASSERT_NE(engine, nullptr);
        engine->setPriceSource([](const QString&) { return std::optional<sandbox::EngineQuote>({100, 101}); });
        // The buy opens the position and the sell of the same lot closes it, which is what makes
        // the deal; the order of the two matters. A failed ASSERT leaves only this helper, and the
        // calling test runs on.
        for (const sandbox::EngineOrderSide side : {sandbox::EngineOrderSide::buy, sandbox::EngineOrderSide::sell}) {
            sandbox::EngineOrderRequest r;
            r.profileId = profileId;
            r.symbol = QStringLiteral("GOLD");
            r.side = side;
            r.lots = 1;
            ASSERT_TRUE(engine->place(r).ok());
        }
    }
    // The two flags are the roles the book asks about when it picks its columns. The fake timer
    // keeps the resync from running until a test advances `clock`, and a tapped duration link only
    // records its id in `opened` instead of showing a dialog.
    DealsBookContext bookContext(bool client, bool adminLike) {
        DealsBookContext c;
        c.deals = deals.get();
        c.pages = &pages;
        c.isClient = [client] { return client; };
        c.isAdminLike = [adminLike] { return adminLike; };
        c.resyncTimer = std::make_unique<test::FakeDebounceTimer>(clock);
        c.openOrderDuration = [this](QWidget*, qint64 id) { opened << id; };
        return c;
    }

    std::unique_ptr<DealsRemoteDataSourceImpl> deals;
    std::optional<qint64> chosenProfile;
    OrdersStreamPageRegistry pages;
    test::FakeTimerClock clock;
    QList<qint64> opened;
};

} // namespace

TEST_F(DealsSandboxTest, ListUrlsByRoleAndChoice) {
    // The expected query is compared whole, so the order of the parameters and the absence of the
    // others are checked too. In the first case the name " a b " is trimmed, "all" sends no order
    // type, and the chosen profile 12 is ignored for a client. In the second, profile 12 replaces
    // the name "x". In the third, profile 0 counts as no choice, so the name is sent again.
    struct Case {
        const char* name;
        GetDealsPageParams params;
        std::optional<qint64> profile;
        const char* path;
        const char* query;
    } cases[] = {
        {"client own deals, never a profile",
         {.pageNumber = 2, .username = " a b ", .symbol = "GOLD", .orderType = "all", .isClient = true},
         12,
         "/api/v1/deals",
         "pageNumber=2&pageSize=100&username=a b&symbol=GOLD"},
        {"staff with a chosen profile drops the name",
         {.dateFrom = "2025-03-01", .dateTo = "2025-03-03", .username = "x", .orderType = "SL"},
         12,
         "/api/v1/admin/deals",
         "pageNumber=1&pageSize=100&profile_id=12&order_type=SL&date_from=2025-03-01&date_to=2025-03-03"},
        {"a profile of 0 is none", {.username = "x"}, 0, "/api/v1/admin/deals", "pageNumber=1&pageSize=100&username=x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chosenProfile = c.profile;
        // The last two cases share a path, so without this a request left from one could stand in
        // for a request the next never sent.
        server().clearCaptured();
        ASSERT_TRUE(runTask(deals->getDealsPage(c.params)));
        EXPECT_EQ(lastQueryText(QString::fromLatin1(c.path)), std::string(c.query));
    }
}

TEST_F(DealsSandboxTest, ListTextsAreUriComponents) {
    // Checked on the raw URL, since the captured queries above are decoded before they are
    // compared: a space has to go out as %20, in the name and in the symbol alike.
    EXPECT_EQ(DealsEndpoints(layer().api())
                  .dealsList({.ownDeals = true, .symbol = QStringLiteral("GOLD M"), .username = QStringLiteral("a b")}),
              apiRoot(layer().api()) +
                  QStringLiteral("/deals?pageNumber=1&pageSize=100&username=a%20b&symbol=GOLD%20M"));
}

TEST_F(DealsSandboxTest, RelatedDealsStopAfterAShortPageAndFailuresReadAsTheyArrive) {
    // The first page is full at 100 records, so the walk asks for another; the second has 40,
    // fewer than a page, and ends it. That makes 140 deals in two requests.
    server().script("GET", "/api/v1/admin/deals", dealsReply(1, 100, 1), 1);
    server().script("GET", "/api/v1/admin/deals", dealsReply(101, 40, 2), 1);
    const auto related = runTask(deals->getRelatedDeals({.symbol = "GOLD ", .username = "c1"}));
    ASSERT_TRUE(related && related->isOk());
    EXPECT_EQ(related->value().size(), 140);
    EXPECT_EQ(server().captured("/api/v1/admin/deals").size(), 2);

    server().clearScripts();
    // The server's own message comes back wrapped twice: "Nope" becomes "Exception: Nope", and the
    // client puts its "Failed to fetch deals" text in front of that.
    server().script("GET", "/api/v1/admin/deals",
                    sandbox::SandboxReply::json(QJsonObject{{"success", false}, {"message", "Nope"}}));
    const auto failed = runTask(deals->getDealsPage({}));
    ASSERT_TRUE(failed && failed->isFailure());
    EXPECT_EQ(failed->failure().message(), QStringLiteral("Exception: Failed to fetch deals: Exception: Nope"));
    server().clearScripts();
    // A successful reply whose data is an array and not an object with records is a format
    // failure, not an empty list.
    server().script("GET", "/api/v1/admin/deals", sandbox::SandboxReply::ok(QJsonArray()));
    EXPECT_EQ(runTask(deals->getDealsPage({}))->failure().message(),
              QStringLiteral("Exception: Failed to fetch deals: FormatException: Deals response is missing data."));
}

TEST_F(DealsSandboxTest, RelatedDealsWalkIsBoundedWhenEveryPageIsFull) {
    QJsonArray records;
    for (int i = 0; i < 100; ++i)
        records.append(dealsRecord(1 + i));
    // The same full page answers every request, so no short page ever ends the walk and only the
    // cap can. At 100 records a page, the 5000 deals named in the message are 50 requests.
    server().script(
        "GET", "/api/v1/admin/deals",
        sandbox::SandboxReply::ok(QJsonObject{{"records", records}, {"pageSize", 100}, {"totalRecordCount", 1000000}}));
    // The records are all GOLD while the walk asks for NONE, so stopping quietly at the cap could
    // pass for a list without related deals. The walk has to fail instead.
    const auto related = runTask(deals->getRelatedDeals({.symbol = "NONE", .username = "c1"}));
    ASSERT_TRUE(related && related->isFailure()) << "the deals past the bound were not looked at";
    EXPECT_EQ(related->failure().message(),
              QStringLiteral("The list holds more than 5000 deals; only those could be read."));
    EXPECT_EQ(server().captured("/api/v1/admin/deals").size(), DealsRepository::kRelatedPageCap);
}

TEST_F(DealsSandboxTest, ClosingAPositionMakesADealWithItsOpeningAndClosingOrders) {
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    ASSERT_NE(engine, nullptr);
    engine->setPriceSource([](const QString&) { return std::optional<sandbox::EngineQuote>({71000, 71010}); });
    // An ASSERT inside a lambda returns from the lambda alone, so a refused order does not end the
    // test here; it shows up in the deal count further down.
    const auto place = [&](sandbox::EngineOrderSide side) {
        sandbox::EngineOrderRequest r;
        r.profileId = 5;
        r.symbol = QStringLiteral("GOLD");
        r.side = side;
        r.lots = 1;
        ASSERT_TRUE(engine->place(r).ok());
    };
    place(sandbox::EngineOrderSide::buy);
    // Counted after the opening buy, so the one extra deal can only come from the sell that closes
    // the position.
    const int before = int(sandbox::sandboxDeals(server()).size());
    place(sandbox::EngineOrderSide::sell);
    const QList<QJsonObject> after = sandbox::sandboxDeals(server());
    ASSERT_EQ(after.size(), before + 1);
    // The sandbox lists its newest deal first, so the first entry is the one just made.
    const qint64 id = after.first().value("id").toInteger();
    const auto detail = runTask(deals->getDealDetail(id));
    // The price source is cleared before the checks on the detail, because a failed ASSERT leaves
    // the test at once and would skip it.
    engine->setPriceSource({});
    ASSERT_TRUE(detail && detail->isOk());
    // The opening order comes first and the closing one second. The user's name shows that profile
    // 5 is the sandbox's "client", which the test on reading one's own deals relies on.
    ASSERT_EQ(detail->value().orders.size(), 2);
    EXPECT_EQ(detail->value().orders[0].side, QStringLiteral("BUY"));
    EXPECT_TRUE(detail->value().orders[1].isCloseLeg());
    EXPECT_EQ(detail->value().userName, QStringLiteral("client"));
}

TEST_F(DealsSandboxTest, BookColumnsLiveRowsOnceAndTheDurationLinkOnlyForIntegerIds) {
    // The tuple holds the client flag, the admin flag and the column count: 13 for a client, 19
    // for an admin, and 18 for staff who are neither. Each role gets a new window and book, as the
    // flags are given when the book is made.
    for (const auto& [client, adminLike, columns] :
         {std::tuple{true, false, 13}, std::tuple{false, true, 19}, std::tuple{false, false, 18}}) {
        auto window = makeWindow({1400, 700});
        auto* book = new DealsBook(bookContext(client, adminLike), window.get());
        EXPECT_EQ(book->screen()->table()->model().columnCount(), columns);
    }
    auto window = makeWindow({1400, 700});
    auto* book = new DealsBook(bookContext(false, true), window.get());
    book->setGeometry(window->rect());
    book->show();
    // Attached before the first load settles, so both the filling of the list and the live rows
    // added later go through the model checks. Fatal mode aborts the run at the first inconsistent
    // signal or index.
    QAbstractItemModelTester tester(&book->screen()->table()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The rows can still be null before the first page is in, so they are tested along with the
    // loading flag before anything reads them.
    ASSERT_TRUE(waitUntil([&] { return !book->screen()->loadStatus().loading && book->screen()->rows(); }));
    // Later checks count from this size, so they hold whatever number of deals the sandbox starts
    // with.
    const int listed = book->screen()->rows()->size();
    DealStreamMessage m;
    m.kind = DealStreamEventKind::closed;
    // Opened at the current time, so that newest-first order puts this deal above the listed ones.
    m.deal = DealModel::fromJson(QJsonObject{{"id", "777"},
                                             {"username", "client"},
                                             {"exchange_name", "NSE"},
                                             {"symbol", "GOLD"},
                                             {"net_realized_pnl", "5"},
                                             {"opened_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
    m.sequenceId = 41;
    pages.dispatchDeal(m);
    pages.dispatchDeal(m); // a repeat changes nothing
    ASSERT_EQ(book->screen()->rows()->size(), listed + 1);
    const Deal* live = book->screen()->rows()->find(QStringLiteral("777"));
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(book->screen()->shownRows()[0].id, QStringLiteral("777")); // newest first
    const ViewTableColumn duration{.id = "orderDuration"};
    // The slot is looked up from the key at each use, since adding a row can move the others.
    CellContent link = book->screen()->rows()->cell(book->screen()->rows()->slotOfKey(QStringLiteral("777")), duration);
    ASSERT_TRUE(link.isLink());
    link.onTap();
    EXPECT_EQ(opened, QList<qint64>{777});
    // Copied before the delivery adds a row, and `live` is not used after that. An id such as
    // "L-1" has no integer to open a detail with, so tapping its cell does nothing and `opened`
    // keeps its single entry, 777.
    Deal legacy = *live;
    legacy.id = QStringLiteral("L-1");
    book->screen()->deliver(legacy);
    book->screen()->rows()->cell(book->screen()->rows()->slotOfKey(QStringLiteral("L-1")), duration).onTap();
    EXPECT_EQ(opened.size(), 1);
    // The burst's resync runs once, 1,200 ms after the last message.
    clock.advance(1200);
    // The timer fires inside the advance, but the reload it starts still waits for the sandbox's
    // answer, so the count of resyncs has to be polled. Deal 777 came from the stream alone and
    // must outlive the page that replaces the list.
    ASSERT_TRUE(waitUntil([&] { return book->resyncs() == 1; }));
    EXPECT_NE(book->screen()->rows()->find(QStringLiteral("777")), nullptr);
    // The record count is brought up to date by the flush, so it has to run before the count is
    // compared with the rows.
    book->screen()->flushFigures();
    EXPECT_EQ(book->screen()->recordCount(), book->screen()->rows()->size());
    // Lets the pending layout and paint events run, so the picture shows the settled window.
    QCoreApplication::processEvents();
    EXPECT_TRUE(
        dealsShots().save(window.get(), QStringLiteral("deals_book_light"), test::visibleChildAreas(window.get())));
}

TEST_F(DealsSandboxTest, OrderDurationViews) {
    test::FakeDealsRepository fake;
    fake.gate.held = true;
    // The id picks the outcome: 1 fails, 3 has an opening and a closing order, and anything else,
    // here 2, is a deal without orders.
    fake.detail = [](qint64 id) -> Result<DealDetail> {
        if (id == 1)
            return ServerFailure(QStringLiteral("Exception: Failed to fetch deal details: Exception: Gone"));
        DealDetail d;
        d.userName = QStringLiteral("client");
        d.symbol = QStringLiteral("GOLD");
        if (id == 3) {
            DealOrder open{
                .executionId = 30, .leg = "OPEN", .side = "BUY", .quantity = "150000", .executionPrice = "71010"};
            DealOrder close{.executionId = 31,
                            .leg = "CLOSE",
                            .side = "SELL",
                            .quantity = "150000",
                            .executionPrice = "71250.5",
                            .netPnl = "250"};
            // The two legs are 1 hour, 1 minute and 30 seconds apart, from 09:00:00 to 10:01:30.
            open.executedAt = QDateTime(QDate(2025, 3, 3), QTime(9, 0));
            close.executedAt = QDateTime(QDate(2025, 3, 3), QTime(10, 1, 30));
            d.orders = {open, close};
        }
        return d;
    };
    auto window = makeWindow({1200, 420});
    // Made while the gate is held, so its request cannot finish and the loading view can be seen.
    // Deals 1 and 2 are asked for once the hold is off, and the release then lets this first reply
    // through.
    auto* loading = new OrderDurationContent(&fake, 3, false, window.get());
    EXPECT_EQ(loading->view(), OrderDurationContent::View::loading);
    fake.gate.held = false;
    auto* error = new OrderDurationContent(&fake, 1, false, window.get());
    auto* empty = new OrderDurationContent(&fake, 2, true, window.get());
    fake.gate.release();
    ASSERT_TRUE(waitUntil([&] { return loading->view() == OrderDurationContent::View::table; }));
    EXPECT_EQ(error->view(), OrderDurationContent::View::error);
    EXPECT_EQ(error->message(), QStringLiteral("Exception: Failed to fetch deal details: Exception: Gone"));
    // A deal without orders still shows the table, with no rows in it; only a failed request leads
    // to the error view.
    EXPECT_EQ(empty->view(), OrderDurationContent::View::table);
    EXPECT_EQ(empty->table()->model().rowCount(), 0);
    EXPECT_EQ(loading->table()->model().rowCount(), 2);
    // With the flag set, the user, exchange and device columns are left out, which takes 13
    // columns down to 7; those that remain keep their order.
    EXPECT_EQ(test::columnIdsOf(orderDurationColumns(true).columns()),
              (QStringList{"id", "symbol", "buySell", "qty", "price", "executionDateTime", "pl"}));
    EXPECT_EQ(test::columnIdsOf(orderDurationColumns(false).columns()),
              (QStringList{"id", "userName", "pUser", "exchange", "symbol", "buySell", "qty", "price",
                           "executionDateTime", "pl", "deviceId", "device", "ipAddress"}));
    // All three contents share one window, so the other two are hidden to keep them out of the
    // picture.
    error->hide();
    empty->hide();
    loading->setGeometry(window->rect());
    loading->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(
        dealsShots().save(window.get(), QStringLiteral("order_duration_light"), test::visibleChildAreas(window.get())));
}

TEST_F(DealsSandboxTest, AClientReadsOnlyItsOwnDealsAndNotAnothersDetail) {
    // Both profiles need a deal before the sign-in changes: one for the client to read and one for
    // it to be refused.
    roundTrip(5);
    roundTrip(6);
    signIn(QStringLiteral("client"));
    const auto own = runTask(deals->getDealsPage({.pageSize = 100, .isClient = true}));
    ASSERT_TRUE(own && own->isOk());
    // Without this an empty list would pass the loop below without checking a single name.
    ASSERT_FALSE(own->value().deals.isEmpty());
    for (const Deal& d : own->value().deals)
        EXPECT_EQ(d.userName, QStringLiteral("client"));
    // The other client's deal.
    const QList<QJsonObject> all = sandbox::sandboxDeals(server());
    const auto other = std::find_if(all.begin(), all.end(),
                                    [](const QJsonObject& d) { return d.value("username").toString() != u"client"; });
    ASSERT_NE(other, all.end());
    const auto refused = runTask(deals->getDealDetail(other->value("id").toInteger()));
    ASSERT_TRUE(refused && refused->isFailure());
}

TEST_F(DealsSandboxTest, TheBurstControlSendsTheDealEventsAskedFor) {
    roundTrip(5);
    const auto sent = runTask(api().postApi(url(QStringLiteral("/api/v1/test/deals/burst?count=3"))));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->status(), 200);
    // Checks the count the control reports for itself; no stream is listened to here.
    EXPECT_EQ(sent->data.toObject().value("data").toObject().value("sent").toInt(), 3);
}

TEST(BookFilterScope, TheChosenUsersProfileNarrowsTheDealsList) {
    ServiceRegistry registry;
    auto chosen = std::make_shared<ViewUserFilterSession>();
    registry.registerInstance<ViewUserFilterSession>(chosen);
    const BookFilterScope scope = bookFilterScopeOf(registry);
    // First that the scope has a function to ask, then that asking it gives no profile while
    // nobody is chosen.
    ASSERT_TRUE(scope.chosenProfileId);
    EXPECT_FALSE(scope.chosenProfileId());
    // Chosen after the scope was made: the scope asks the session on each call, so it gives 12
    // without being built again.
    chosen->select(12, QStringLiteral("c1"));
    EXPECT_EQ(scope.chosenProfileId(), 12);
    EXPECT_FALSE(scope.exchanges); // no filter service registered
}

TEST_F(DealsSandboxTest, FilterListsComeFromTheSharedFilterServices) {
    // Each of these locals is used by one declared after it, and the book keeps a plain pointer to
    // `options`. The window comes last, so it and its book are destroyed first, before the sources
    // the filter bar reads.
    ViewUserFilterSession chosen;
    ViewUserFilterCubit users(ViewUserFilterCubit::Sources{}, chosen);
    test::listSandboxUsers(users);
    ExchangeSymbolFilterRemoteDataSourceImpl catalogue(layer().apiType(), layer().api());
    auto service = std::make_shared<ScopedExchangeSymbolFilterService>(catalogue);
    SourcedBookFilterOptions options(bookFilterOptionSources(&users, service, nullptr));
    DealsBookContext c = bookContext(false, true);
    c.filterOptions = &options;
    auto window = makeWindow({1400, 700});
    auto* book = new DealsBook(std::move(c), window.get());
    ScreenFilterBar* bar = book->screen()->filterBar();
    test::expectSandboxFilterLists(bar);
}
