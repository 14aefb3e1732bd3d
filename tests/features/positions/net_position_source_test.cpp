// The session's net position source against the sandbox's trading engine: its reads, the
// engine's position changes merged through the page registry's slot (as the account stream
// hands them over), the newest read winning and a sign-out dropping everything.
#include "core/di/engine.h"
#include "core/di/service_registry.h"
#include "core/modules/feature_module.h"
#include "core/session/session_hub.h"
#include "features/positions/data/positions_remote_data_source.h"
#include "features/positions/positions_module.h"
#include "features/positions/presentation/session_net_position_source.h"
#include "tests/core/request/signed_in_engine_fixture.h"
#include "tests/features/positions/engine_position_message.h"
#include "tests/support/run_task.h"

#include "sandbox/trading_engine.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

using namespace brakenvale;
using sandbox::SandboxReply;
using test::runTask;
using test::waitUntil;

namespace {

// Runs a session source on top of a sandbox engine and compares the rows it shows with what the
// engine holds. Orders placed through the fixture make the engine signal a position change, which
// is turned into a stream message and dispatched to the page registry; the source merges it while
// its slot there is filled. The other way in is a read over HTTP, counted from the server's
// captured requests. A test therefore has to follow the source before a fill if it expects a
// merge, and has to read again to see what was filled while nobody followed.
constexpr auto kPositionsPath = "/api/v1/positions";

class NetPositionSourceTest : public test::SignedInEngineFixture {
protected:
    void SetUp() override {
        // Assigned ahead of the base SetUp so that the value is in place while that runs.
        signedInUser = QStringLiteral("client");
        SignedInEngineFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the lines below would run on a half-built fixture.
        ASSERT_FALSE(HasFatalFailure());
        priceSymbolsAt(bids);
        // What the account stream does with the engine's position events.
        QObject::connect(engine, &sandbox::TradingEngine::positionChanged, &relay,
                         [this](const sandbox::EnginePosition& p) { pages.dispatchPosition(messageOf(p)); });
        positions = std::make_shared<PositionsRemoteDataSourceImpl>(layer().apiType(), layer().api());
        // The source gets the bare address of pages, so pages must outlive it; the order of the
        // members and TearDown both see to that.
        source = std::make_unique<SessionNetPositionSource>(positions, &pages);
    }
    void TearDown() override {
        // Teardown goes against the order of building: requests still out are ended first, then
        // the source goes, then the data source it reads through, and the base with its request
        // layer last.
        endRequestsInFlight();
        source.reset();
        positions.reset();
        SignedInEngineFixture::TearDown();
    }
    PositionStreamMessage messageOf(const sandbox::EnginePosition& p) const {
        return test::enginePositionMessage(*engine, p);
    }
    // Places a market order for profile 5, the same profile whose position the tests look up in
    // the engine. The tests check the row straight after a fill with no wait, so the merge has to
    // happen inside place(). The ASSERT here leaves just this helper; the calling test carries on.
    void fill(sandbox::EngineOrderSide side, const QString& symbol = QStringLiteral("GOLD"), double lots = 1) {
        sandbox::EngineOrderRequest request;
        request.profileId = 5;
        request.symbol = symbol;
        request.side = side;
        request.type = sandbox::EngineOrderType::market;
        request.lots = lots;
        const sandbox::EngineResult result = engine->place(request);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
    }
    // Returns a pointer into the source's own list, or null when no row has the symbol. It holds
    // until the rows next change, so look the row up again after each fill or read instead of
    // keeping it.
    const NetPosition* row(const QString& symbol) const {
        for (const NetPosition& p : source->positions())
            if (p.symbol == symbol)
                return &p;
        return nullptr;
    }
    // The count runs over the whole test, as nothing here clears the captured requests; that is
    // why the expected numbers grow from 1 to 2 or 3.
    int reads() { return int(server().captured(QLatin1String(kPositionsPath)).size()); }

    QHash<QString, double> bids{{"GOLD", 71000}, {"SILVER", 88000}};
    // Context object of the engine connection: Qt drops the connection when relay is destroyed.
    QObject relay;
    OrdersStreamPageRegistry pages;
    std::shared_ptr<PositionsRemoteDataSourceImpl> positions;
    std::unique_ptr<SessionNetPositionSource> source;
};

} // namespace

TEST_F(NetPositionSourceTest, FillsMergeWhileFollowedAndTheFirstFollowReadsAgain) {
    // Sold before anyone follows, so this row can come from the first read and not from a merge.
    fill(sandbox::EngineOrderSide::sell, QStringLiteral("SILVER"));
    QSignalSpy changed(source.get(), &NetPositionSource::positionsChanged);
    LiveSubscription follow = source->follow();
    ASSERT_TRUE(waitUntil([&] { return source->isLoaded(); }));
    EXPECT_EQ(reads(), 1);
    ASSERT_EQ(source->positions().size(), 1);
    ASSERT_NE(row("SILVER"), nullptr);
    EXPECT_LT(row("SILVER")->netQty, 0);
    EXPECT_TRUE(pages.netPositionSourceHandler.isFilled());

    // A fill opens a position live; the same message again changes nothing.
    changed.clear();
    fill(sandbox::EngineOrderSide::buy);
    ASSERT_NE(row("GOLD"), nullptr);
    EXPECT_GT(row("GOLD")->netQty, 0);
    EXPECT_EQ(row("GOLD")->exchange, "MCX");
    EXPECT_DOUBLE_EQ(row("GOLD")->netAvgPrice, 71010) << "a market buy fills at the ask";
    EXPECT_EQ(changed.size(), 1);
    // A copy, so later changes in the source cannot alter what the repeats are compared with.
    const QList<NetPosition> held = source->positions();
    const std::optional<sandbox::EnginePosition> gold = engine->position(5, row("GOLD")->symbolId.value_or(1));
    ASSERT_TRUE(gold);
    for (int i = 0; i < 3; ++i)
        pages.dispatchPosition(messageOf(*gold));
    EXPECT_EQ(source->positions(), held);
    EXPECT_EQ(changed.size(), 1) << "a repeated message is merged once";

    // Closing it removes the row.
    fill(sandbox::EngineOrderSide::sell);
    // One lot bought and one sold leave a net of 0, which takes the row out while the SILVER row
    // stays.
    EXPECT_EQ(row("GOLD"), nullptr);
    EXPECT_EQ(source->positions().size(), 1);
    EXPECT_EQ(reads(), 1) << "the live merges need no read";

    // The last follow released ends the merges; the next first follow reads what was missed.
    follow.release();
    EXPECT_FALSE(pages.netPositionSourceHandler.isFilled());
    // Filled while nobody follows: the engine now holds GOLD but the source does not hear of it
    // until the next read.
    fill(sandbox::EngineOrderSide::buy);
    EXPECT_EQ(row("GOLD"), nullptr);
    LiveSubscription again = source->follow();
    LiveSubscription second = source->follow();
    ASSERT_TRUE(waitUntil([&] { return row("GOLD") != nullptr; }));
    EXPECT_EQ(reads(), 2) << "only the first of two follows reads";
    again.release();
    EXPECT_TRUE(pages.netPositionSourceHandler.isFilled()) << "one follower is still there";
}

TEST_F(NetPositionSourceTest, TheNewestReadWinsAndMessagesDuringAReadAreKept) {
    // The first read's reply is late and stale; the second one is current.
    QJsonObject stale = engine->positionRecord(sandbox::EnginePosition{});
    // The engine holds no CRUDE position, so a row with that symbol can come from this scripted
    // reply alone.
    stale.insert(QStringLiteral("id"), 999);
    stale.insert(QStringLiteral("symbol"), QStringLiteral("CRUDE"));
    stale.insert(QStringLiteral("net_quantity"), QStringLiteral("3"));
    stale.insert(QStringLiteral("status"), QStringLiteral("OPEN"));
    QJsonObject page{{"records", QJsonArray{stale}}, {"pageNumber", 1}, {"pageSize", 100}, {"totalRecordCount", 1}};
    SandboxReply late = SandboxReply::ok(page);
    late.delayMs = 150;
    // Scripted for one request: the first read gets the late page, and the second is answered at
    // once from the engine, which holds SILVER.
    server().script(QStringLiteral("GET"), QLatin1String(kPositionsPath), late, 1);
    fill(sandbox::EngineOrderSide::buy, QStringLiteral("SILVER"));

    // A QCoro task starts when it is called, so both requests are under way in this order before
    // either is awaited.
    auto first = source->refresh();
    auto second = source->refresh();
    const auto newest = runTask(std::move(second));
    ASSERT_TRUE(newest && newest->isOk());
    const auto older = runTask(std::move(first));
    ASSERT_TRUE(older);
    EXPECT_TRUE(older->isFailure()) << "the older read is dropped";
    ASSERT_EQ(source->positions().size(), 1);
    EXPECT_EQ(source->positions()[0].symbol, "SILVER");

    // A message that comes while a read is out is merged over its reply.
    LiveSubscription follow = source->follow();
    // Rows are left over from the refresh above, so it is the count of 3 (two refreshes and the
    // follow's read) that shows the new read went out.
    ASSERT_TRUE(waitUntil([&] { return !source->positions().isEmpty() && reads() == 3; }));
    server().script(QStringLiteral("GET"), QLatin1String(kPositionsPath), late, 1);
    // The reply is delayed by 150 ms, so the fill on the next line lands while this read is still
    // out.
    auto reading = source->refresh();
    fill(sandbox::EngineOrderSide::buy);
    const auto replied = runTask(std::move(reading));
    ASSERT_TRUE(replied && replied->isOk());
    EXPECT_NE(row("CRUDE"), nullptr) << "the late reply's rows";
    EXPECT_NE(row("GOLD"), nullptr) << "the fill that came meanwhile is kept";
}

TEST_F(NetPositionSourceTest, ASignOutDropsTheRowsTheSlotAndAReadInFlight) {
    fill(sandbox::EngineOrderSide::buy);
    LiveSubscription follow = source->follow();
    ASSERT_TRUE(waitUntil([&] { return source->isLoaded() && row("GOLD"); }));
    QSignalSpy changed(source.get(), &NetPositionSource::positionsChanged);
    // Cleared with the follow still held, so the subscription itself survives the sign-out and is
    // served again by sessionStarted() further down.
    source->clear();
    EXPECT_FALSE(source->isLoaded());
    EXPECT_TRUE(source->positions().isEmpty());
    EXPECT_EQ(changed.size(), 1);
    EXPECT_FALSE(pages.netPositionSourceHandler.isFilled());
    fill(sandbox::EngineOrderSide::buy);
    EXPECT_TRUE(source->positions().isEmpty()) << "no message of the ended session is merged";

    // A read that the sign-out overtakes stores nothing, whenever its reply comes.
    for (int delay : {0, 5, 20, 60}) {
        SCOPED_TRACE(delay);
        SandboxReply slow = SandboxReply::ok(QJsonObject{{"records", QJsonArray{}}});
        // A delay of 0 leaves the reply to the engine, which has GOLD; the others get a scripted
        // empty page. Either would set the loaded flag if it were stored, so the flag is checked
        // as well as the rows.
        if (delay > 0) {
            slow.delayMs = delay;
            server().script(QStringLiteral("GET"), QLatin1String(kPositionsPath), slow, 1);
        }
        auto reading = source->refresh();
        source->clear();
        const auto outcome = runTask(std::move(reading));
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(outcome->isFailure());
        EXPECT_FALSE(source->isLoaded());
        EXPECT_TRUE(source->positions().isEmpty());
    }

    // The next session's sign-in gives the follower still held a read and the merges again.
    source->sessionStarted();
    ASSERT_TRUE(waitUntil([&] { return source->isLoaded(); }));
    EXPECT_NE(row("GOLD"), nullptr);
    EXPECT_TRUE(pages.netPositionSourceHandler.isFilled());

    // A switch of account (a sign-in without a sign-out) drops the rows of the one before.
    follow.release();
    ASSERT_TRUE(source->isLoaded());
    source->sessionStarted();
    EXPECT_FALSE(source->isLoaded());
    EXPECT_TRUE(source->positions().isEmpty());
}

// The module's registration: one source per session over the engine's request layer and page
// registry; the session's end takes it away and the next session reads its own.
TEST_F(NetPositionSourceTest, TheModulesSourceIsTheSessionsAndTheNextSessionReadsAfresh) {
    // Hides the fixture's member of the same name within this test; fill() still trades on the
    // fixture's sandbox engine.
    Engine engine;
    SessionHub hub;
    ServiceRegistry& sl = engine.registry();
    RequestLayer* requests = &layer();
    OrdersStreamPageRegistry* slots = &pages;
    // The fixture owns the request layer and the page registry, so both are handed over with a
    // deleter that does nothing; the registry must not destroy them.
    sl.registerLazySingleton<RequestLayer>(
        [requests] { return std::shared_ptr<RequestLayer>(requests, [](RequestLayer*) {}); });
    sl.registerLazySingleton<OrdersStreamPageRegistry>(
        [slots] { return std::shared_ptr<OrdersStreamPageRegistry>(slots, [](OrdersStreamPageRegistry*) {}); });
    std::unique_ptr<FeatureModule> module =
        makePositionsModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub});
    {
        // The scope object lasts for this block, so what the module registers inside it gets the
        // module's scope, checked below to be the session's.
        const ServiceRegistry::RegistrationScope scope(sl, module->servicesScope());
        module->registerServices(sl);
    }
    module->subscribeSession(hub);

    ASSERT_EQ(sl.scopeOf<NetPositionSource>(), ServiceScope::session);
    std::shared_ptr<NetPositionSource> registered = sl.get<NetPositionSource>();
    EXPECT_EQ(sl.get<NetPositionSource>(), registered) << "one per session";
    fill(sandbox::EngineOrderSide::buy);
    // Kept in an optional so that the follow can be dropped before the sign-out and a new one put
    // in its place for the next session.
    std::optional<LiveSubscription> follow(registered->follow());
    ASSERT_TRUE(waitUntil([&] { return registered->isLoaded() && registered->positions().size() == 1; }));

    // The sign-out ends the session: its positions go with it, nothing is left to clear.
    std::weak_ptr<NetPositionSource> ended = registered;
    // The follow and this strong pointer are given up first; otherwise the weak pointer could not
    // expire when the session scope ends.
    follow.reset();
    registered.reset();
    runTask(hub.runSigningOut(kFirstSessionCache));
    sl.endSessionScope();
    QCoreApplication::processEvents();
    EXPECT_TRUE(ended.expired());
    EXPECT_FALSE(pages.netPositionSourceHandler.isFilled());

    hub.publish(SignedInSession{});
    std::shared_ptr<NetPositionSource> next = sl.get<NetPositionSource>();
    EXPECT_FALSE(next->isLoaded()) << "the next session reads its own";
    follow.emplace(next->follow());
    // The GOLD position still stands in the sandbox engine, so the new source finds one row by its
    // own read.
    ASSERT_TRUE(waitUntil([&] { return next->isLoaded() && next->positions().size() == 1; }));
    follow.reset();
    next.reset();
    module.reset();
}
