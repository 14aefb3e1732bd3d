// The phone layout's orders list against the sandbox's engine: pages, filters, removals and the
// live rules of the pending and filled tabs.
#include "features/order_books/presentation/orders_list_bloc.h"
#include "features/orders/data/orders_remote_data_source.h"
#include "features/orders/domain/order_record_model.h"
#include "tests/core/request/signed_in_engine_fixture.h"
#include "tests/support/run_task.h"

#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace brakenvale;
using test::waitUntil;

namespace {

// The orders client, counting the pages it answered (a superseded one included).
class AnsweringOrders final : public OrdersRepository {
public:
    // The wrapper borrows the real repository and does not own it, so the real one has to outlive
    // it.
    explicit AnsweringOrders(OrdersRepository& real) : m_real(real) {}
    // Moves for a page the list will drop as well, which nothing in the list's state shows. The
    // test of overlapping requests waits on it.
    int answered = 0;

    QCoro::Task<Result<OrdersPage>> fetchOrders(GetOrdersParams params) override {
        auto request = m_real.fetchOrders(params);
        Result<OrdersPage> page = co_await request;
        // Counted for a failure as much as for a page, and before the caller has the result in
        // hand. A test that sees the count move must still let the caller take its page.
        ++answered;
        co_return page;
    }
    QCoro::Task<Result<QString>> updateOrder(qint64 id, std::optional<QString> type, QString price, QString quantity,
                                             QString stop) override {
        // The writing calls hand back the real repository's own task, uncounted.
        return m_real.updateOrder(id, type, price, quantity, stop);
    }
    QCoro::Task<Result<QJsonObject>> cancelOrdersBulk(QList<qint64> ids) override {
        return m_real.cancelOrdersBulk(ids);
    }
    QCoro::Task<Result<QString>> deleteOrder(qint64 id, QString reason) override {
        return m_real.deleteOrder(id, reason);
    }
    QCoro::Task<Result<QString>> rejectOrder(qint64 id, QString reason) override {
        return m_real.rejectOrder(id, reason);
    }

private:
    OrdersRepository& m_real;
};

class OrdersListBlocTest : public test::SignedInEngineFixture {
protected:
    void SetUp() override {
        SignedInEngineFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the lines below would go on with a half-built engine.
        ASSERT_FALSE(HasFatalFailure());
        // Both prices are far above 500, so the limit buys of place() rest while its market buys
        // fill at once.
        priceEverySymbolAt({1000, 1010});
        orders = std::make_unique<OrdersRemoteDataSourceImpl>(layer().apiType(), layer().api());
        answering = std::make_unique<AnsweringOrders>(*orders);
    }
    void TearDown() override {
        // The wrapper goes before the repository it refers to, and both before the base fixture
        // takes down the layer they were made from.
        answering.reset();
        orders.reset();
        SignedInEngineFixture::TearDown();
    }
    // A resting order is a buy limit at 500, the other kind a market buy with no price. Returns
    // the new order's id, or 0 with a recorded test failure when the engine refuses.
    qint64 place(bool resting, const QString& symbol = QStringLiteral("GOLD")) {
        sandbox::EngineOrderRequest request;
        request.profileId = 5;
        request.symbol = symbol;
        request.side = sandbox::EngineOrderSide::buy;
        request.type = resting ? sandbox::EngineOrderType::limit : sandbox::EngineOrderType::market;
        request.price = resting ? 500 : 0;
        request.lots = 1;
        const sandbox::EngineResult result = engine->place(request);
        EXPECT_TRUE(result.ok()) << result.message.toStdString();
        return result.order ? result.order->id : 0;
    }
    // The list keeps a bare pointer to the counting repository and closures over the fixture. Each
    // test holds it in a local, which is gone before TearDown resets what it points to.
    std::unique_ptr<OrdersListBloc> bloc(const char* tab) {
        OrdersListBloc::Deps deps;
        deps.orders = answering.get();
        // The blank name is deliberate input: the list is expected to drop it and to put "All" in
        // front, giving All, NSE, MCX.
        deps.exchanges = [this]() -> QCoro::Task<Result<QStringList>> {
            ++exchangeReads;
            co_return QStringList{"NSE", " ", "MCX"};
        };
        // Read afresh at each call, so a test moves the list's time by assigning to the clock.
        deps.now = [this] { return clock; };
        return std::make_unique<OrdersListBloc>(QString::fromLatin1(tab), std::move(deps));
    }
    // True once nothing is on its way. A failure counts as an end too, and both flags must be down
    // because a refresh or a further page is reported beside the status.
    static bool settled(const OrdersListBloc& b) {
        const OrdersListState& s = b.state();
        return (s.status == LoadStatus::loaded || s.status == LoadStatus::failure) && !s.isRefreshing &&
               !s.isLoadingMore;
    }
    // Keeps the order of the rows, so a comparison also checks which row is on top.
    static QList<qint64> ids(const OrdersListBloc& b) {
        QList<qint64> out;
        for (const OrderRecord& r : b.state().orders)
            out << r.id;
        return out;
    }
    // The record is read from the engine at the moment of the call, so change the order first and
    // build the message afterwards. The id must be one the engine holds. The kind is set apart
    // from the record and may disagree with its status.
    OrderStreamMessage live(qint64 id, OrderStreamEventKind kind) {
        const std::optional<sandbox::EngineOrder> order = engine->order(id);
        OrderStreamMessage m;
        m.kind = kind;
        m.order = OrderRecordModel::fromJson(sandbox::TradingEngine::orderRecord(*order));
        return m;
    }

    std::unique_ptr<OrdersRemoteDataSourceImpl> orders;
    std::unique_ptr<AnsweringOrders> answering;
    int exchangeReads = 0;
    QDateTime clock = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
};

} // namespace

TEST_F(OrdersListBlocTest, PendingTabLoadsRemovesAndFollowsTheStream) {
    const qint64 a = place(true);
    const qint64 b = place(true, QStringLiteral("NIFTY"));
    place(false); // filled: not on this tab
    auto list = bloc("PENDING");
    EXPECT_EQ(list->state().startDate, QDate::currentDate());
    list->add(LoadOrdersListEvent{});
    // The status changes inside add(), before any reply can arrive, so it is read here without
    // waiting.
    EXPECT_EQ(list->state().status, LoadStatus::loading);
    ASSERT_TRUE(waitUntil([&] { return settled(*list); }));
    // Newest first: b was placed after a. The market order has filled and is absent.
    EXPECT_EQ(ids(*list), (QList<qint64>{b, a}));
    EXPECT_EQ(list->state().totalRecords, 2);
    EXPECT_EQ(list->state().exchanges, (QStringList{"All", "NSE", "MCX"}));
    const QList<sandbox::SandboxRequest> asked = server().captured(QStringLiteral("/api/v1/orders"));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last().query.queryItemValue("status"), "PENDING");
    EXPECT_EQ(asked.last().query.queryItemValue("pageSize"), "100");
    EXPECT_EQ(asked.last().query.queryItemValue("date_from"), QDate::currentDate().toString(Qt::ISODate));

    // Removing an order twice: once dropped, then nothing; a later page keeps it out.
    list->add(RemoveOrdersListItemEvent{a});
    // No wait is needed, as the removal is applied inside add(). The total goes from 2 to 1
    // without a request.
    EXPECT_EQ(ids(*list), (QList<qint64>{b}));
    EXPECT_EQ(list->state().totalRecords, 1);
    // Comparing the whole state catches a second removal that would leave the rows alone but take
    // the total from 1 to 0.
    const OrdersListState afterRemove = list->state();
    list->add(RemoveOrdersListItemEvent{a});
    EXPECT_EQ(list->state(), afterRemove);
    // The removal touched the list and not the engine, where this order still rests. The server
    // therefore sends it again, and it is the list's own memory that keeps it out.
    list->add(RefreshOrdersListEvent{});
    ASSERT_TRUE(waitUntil([&] { return settled(*list); }));
    EXPECT_EQ(ids(*list), (QList<qint64>{b})) << "a removed order stays out of later pages";

    // A new resting order arrives live on top; its cancellation drops and suppresses it, and a
    // later update of it is ignored.
    const qint64 c = place(true, QStringLiteral("TCS"));
    list->add(HandleOrderStreamMessageEvent{live(c, OrderStreamEventKind::created)});
    EXPECT_EQ(ids(*list), (QList<qint64>{c, b}));
    EXPECT_EQ(list->state().totalRecords, 2);
    list->add(HandleOrderStreamMessageEvent{live(c, OrderStreamEventKind::created)});
    EXPECT_EQ(list->state().totalRecords, 2) << "the same event twice replaces in place";
    // Cancelled in the engine first, so that the message built next carries the cancelled record.
    ASSERT_TRUE(engine->cancel(c).ok());
    list->add(HandleOrderStreamMessageEvent{live(c, OrderStreamEventKind::cancelled)});
    EXPECT_EQ(ids(*list), (QList<qint64>{b}));
    // A late update: the record is set back to PENDING so that its status fits the tab, which
    // leaves the remembered cancellation as the reason to refuse it.
    OrderStreamMessage stale = live(c, OrderStreamEventKind::updated);
    stale.order->status = QStringLiteral("PENDING");
    list->add(HandleOrderStreamMessageEvent{stale});
    EXPECT_EQ(ids(*list), (QList<qint64>{b})) << "a cancelled order does not come back";

    // Applying filters clears what was suppressed.
    list->add(ApplyOrdersListFiltersEvent{std::nullopt, std::nullopt, QStringLiteral("all")});
    // The lower-case "all" is stored in the spelling of the list's own entry, and at once, before
    // the new page arrives.
    EXPECT_EQ(list->state().selectedExchange, "All");
    ASSERT_TRUE(waitUntil([&] { return settled(*list); }));
    EXPECT_EQ(ids(*list), (QList<qint64>{b, a})) << "the removed order is back; the cancelled one is not pending";
    EXPECT_EQ(exchangeReads, 1) << "the exchanges are read once";
}

TEST_F(OrdersListBlocTest, FilledTabFiltersByExchangeAndDateAndCountsLiveFills) {
    const qint64 gold = place(false);
    const qint64 nifty = place(false, QStringLiteral("NIFTY"));
    place(true);
    auto list = bloc("FILLED");
    // No load event comes first: applying filters starts the first load by itself. The spaces
    // around the name are trimmed, as the state shows below.
    list->add(ApplyOrdersListFiltersEvent{std::nullopt, std::nullopt, QStringLiteral(" MCX ")});
    ASSERT_TRUE(waitUntil([&] { return settled(*list); }));
    EXPECT_EQ(list->state().selectedExchange, "MCX");
    EXPECT_EQ(ids(*list), (QList<qint64>{gold}));
    EXPECT_EQ(list->state().totalRecords, 1);

    // A fill of another exchange is not listed; one of this exchange joins on top once.
    list->add(HandleOrderStreamMessageEvent{live(nifty, OrderStreamEventKind::filled)});
    // This order was filled today as well, so its exchange alone keeps it out.
    EXPECT_EQ(ids(*list), (QList<qint64>{gold}));
    const qint64 silver = place(false, QStringLiteral("SILVER"));
    list->add(HandleOrderStreamMessageEvent{live(silver, OrderStreamEventKind::filled)});
    EXPECT_EQ(ids(*list), (QList<qint64>{silver, gold}));
    EXPECT_EQ(list->state().totalRecords, 2);
    list->add(HandleOrderStreamMessageEvent{live(silver, OrderStreamEventKind::filled)});
    EXPECT_EQ(list->state().totalRecords, 2);
    // A rejected fill leaves and is remembered.
    list->add(HandleOrderStreamMessageEvent{live(silver, OrderStreamEventKind::rejected)});
    EXPECT_EQ(ids(*list), (QList<qint64>{gold}));
    EXPECT_EQ(list->state().totalRecords, 1);

    // Yesterday's range lists nothing (the server and the rows agree); reset returns to today.
    const QDate yesterday = QDate::currentDate().addDays(-1);
    list->add(ApplyOrdersListFiltersEvent{yesterday, yesterday, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return settled(*list); }));
    EXPECT_TRUE(ids(*list).isEmpty());
    EXPECT_EQ(list->state().totalRecords, 0);
    EXPECT_EQ(list->state().startDate, yesterday);
    list->add(ResetOrdersListFiltersEvent{});
    ASSERT_TRUE(waitUntil([&] { return settled(*list); }));
    // A reset leaves no exchange chosen at all, which differs from choosing "all", stored as
    // "All".
    EXPECT_EQ(list->state().selectedExchange, std::nullopt);
    EXPECT_EQ(list->state().startDate, QDate::currentDate());
    // Gold, Nifty and Silver: the exchange filter is gone along with the memory of the rejected
    // row.
    EXPECT_EQ(ids(*list).size(), 3) << "every fill of today, the rejected one suppressed no longer";
}

TEST_F(OrdersListBlocTest, GapsRefreshAtMostOncePerFiveSecondsAndTheLatestPageWins) {
    place(true);
    auto list = bloc("PENDING");
    list->add(LoadOrdersListEvent{});
    ASSERT_TRUE(waitUntil([&] { return settled(*list); }));
    OrderStreamMessage gap;
    gap.kind = OrderStreamEventKind::gapRecovery;
    gap.refreshRequired = true;
    struct Step {
        // Counted from the start of the test, not from the step before.
        int atSeconds;
        bool refreshes;
    };
    const QDateTime start = clock;
    int requests = int(server().captured(QStringLiteral("/api/v1/orders")).size());
    // The step at 3 seconds comes too soon after the refresh at 0. The one at 6 passes because the
    // wait runs from the last refresh, not from the last gap: counted from 3 it would be only 3
    // seconds old and refused.
    for (const Step step : {Step{0, true}, Step{3, false}, Step{6, true}}) {
        SCOPED_TRACE(step.atSeconds);
        clock = start.addSecs(step.atSeconds);
        list->add(HandleOrderStreamMessageEvent{gap});
        // A refused gap leaves the list settled, so this ends at once and the request count below
        // tells the two cases apart.
        ASSERT_TRUE(waitUntil([&] { return settled(*list); }));
        const int now = int(server().captured(QStringLiteral("/api/v1/orders")).size());
        EXPECT_EQ(now - requests, step.refreshes ? 1 : 0);
        requests = now;
    }

    // A failed page keeps the rows and says what failed; a slow page superseded by a newer one
    // is dropped.
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/orders"),
                    sandbox::SandboxReply::error(500, QStringLiteral("Orders are down.")), 1);
    // Taken before the failure and compared after it and after every round below.
    const QList<qint64> shown = ids(*list);
    list->add(RefreshOrdersListEvent{});
    ASSERT_TRUE(waitUntil([&] { return settled(*list); }));
    EXPECT_EQ(list->state().status, LoadStatus::failure);
    EXPECT_TRUE(list->state().errorMessage.value_or("").contains("Orders are down."));
    EXPECT_EQ(ids(*list), shown);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // An empty page that succeeds: if the list took it, the rows would vanish, so a wrong
        // winner is plain to see.
        sandbox::SandboxReply slow = sandbox::SandboxReply::ok(
            QJsonObject{{QStringLiteral("records"), QJsonArray{}}, {QStringLiteral("totalRecordCount"), 0}});
        slow.delayMs = 100;
        // Scripted for one request. The first of the two filter events takes the slow reply and
        // the second gets the engine's page, so the older answer comes in last.
        server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/orders"), slow, 1);
        const int before = answering->answered;
        list->add(ApplyOrdersListFiltersEvent{});
        list->add(ApplyOrdersListFiltersEvent{});
        // The list can look settled as soon as the newer page is in, with the slow one still on
        // its way. Waiting for two answers makes sure the late page had its chance.
        ASSERT_TRUE(waitUntil([&] { return answering->answered == before + 2; }));
        // The count moves just before the list receives the page, so the events still queued are
        // run before the state is read.
        QCoreApplication::processEvents();
        EXPECT_TRUE(settled(*list));
        EXPECT_EQ(ids(*list), shown) << "the empty slow page does not replace the newer one";
    }
}
