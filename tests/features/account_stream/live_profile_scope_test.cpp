// Whose live events the books take: the scope rule by role, choice and tree; the registry
// giving the books' slots only the scope's events; the shared user filter's tree from the
// sandbox's hierarchy; and two clients' events raced through the sandbox's real stream.
#include "core/ws_service/ws_service.h"
#include "features/account_stream/data/orders_stream_event_reader.h"
#include "features/account_stream/domain/live_profile_scope.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/account_stream/filter_users_hierarchy_source.h"
#include "features/account_stream/presentation/orders_stream_service.h"
#include "features/account_stream/presentation/view_user_filter_cubit.h"
#include "features/hierarchy/data/user_hierarchy_repository_impl.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "sandbox/account_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace brakenvale {
namespace {

using test::runTask;
using test::waitUntil;

// The sandbox's tree below its administrator (2): the master (3) and the broker (4), the
// clients 5 and 8 under the master.
QHash<qint64, qint64> liveScopeAdminTree() {
    // Each entry maps a profile to its parent, and 0 marks the root. Profile 8 is reached as 8 to
    // 3 to 2, while 4 hangs directly under 2, so 3 and 4 are siblings and neither is in the
    // other's subtree.
    return {{2, 0}, {3, 2}, {4, 2}, {5, 3}, {8, 3}};
}

// Rows run from unknown sessions through clients to staff, so the order in which the rule decides
// can be read off the table. An unknown session and an event without a profile are admitted, while
// a client whose own profile is unknown is refused even a named event.
TEST(LiveProfileScope, AdmitsByRoleChoiceAndTree) {
    // The administrator flag is left at its default here, so the rows that need it spell out the
    // whole scope instead of calling this helper.
    const auto staff = [](std::optional<qint64> own, std::optional<qint64> chosen, QHash<qint64, qint64> tree) {
        return LiveProfileScope{
            .known = true, .client = false, .ownProfileId = own, .chosenProfileId = chosen, .parents = std::move(tree)};
    };
    const LiveProfileScope client{.known = true, .client = true, .ownProfileId = 5};
    // A profile of nullopt and one of 0 are separate rows because both must count as an event that
    // names nobody.
    struct Case {
        const char* name;
        LiveProfileScope scope;
        std::optional<qint64> profile;
        bool admitted;
    } cases[] = {
        {"nothing known of the session", LiveProfileScope{}, 8, true},
        {"an event without a profile", client, std::nullopt, true},
        {"a profile of 0 is none", client, 0, true},
        {"a client's own event", client, 5, true},
        {"another client's event", client, 8, false},
        {"its master's event", client, 3, false},
        {"a client whose own profile is unknown", LiveProfileScope{.known = true, .client = true}, 5, false},
        {"a master's tree, a client in it", staff(3, std::nullopt, {{3, 0}, {5, 3}, {8, 3}}), 8, true},
        {"a master's own event", staff(3, std::nullopt, {{3, 0}, {5, 3}}), 3, true},
        {"a master's tree, a profile outside it", staff(3, std::nullopt, {{3, 0}, {5, 3}}), 2, false},
        {"staff whose tree is not read yet", staff(3, std::nullopt, {}), 9, true},
        {"an administrator without a choice, a profile above it",
         LiveProfileScope{.known = true, .administrator = true, .ownProfileId = 2, .parents = liveScopeAdminTree()}, 1,
         true},
        {"an administrator with a choice, another's event",
         LiveProfileScope{.known = true,
                          .administrator = true,
                          .ownProfileId = 2,
                          .chosenProfileId = 5,
                          .parents = liveScopeAdminTree()},
         8, false},
        {"a chosen client, its event", staff(2, 5, liveScopeAdminTree()), 5, true},
        {"a chosen client, another's event", staff(2, 5, liveScopeAdminTree()), 8, false},
        {"a chosen client, the staff member's own event", staff(2, 5, liveScopeAdminTree()), 2, false},
        {"a chosen master, a client below it", staff(2, 3, liveScopeAdminTree()), 8, true},
        {"a chosen master, the broker beside it", staff(2, 3, liveScopeAdminTree()), 4, false},
        {"a chosen user outside the tree, its event", staff(2, 7, liveScopeAdminTree()), 7, true},
        {"a chosen user outside the tree, another's", staff(2, 7, liveScopeAdminTree()), 5, false},
        {"a tree with a cycle ends the walk", staff(2, 3, {{5, 8}, {8, 5}}), 5, false},
    };
    for (const Case& c : cases) {
        // The trace puts the row's name into the failure message. As the check below it does not
        // abort, one run reports each row that is wrong.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.scope.admits(c.profile), c.admitted);
    }
    // With 5 chosen, the table above refuses 8. Dropping the choice makes the session's own
    // profile 2 the root again, and 8 lies below it through 3, so the same event is admitted.
    EXPECT_TRUE(staff(2, 5, liveScopeAdminTree()).withoutChoice().admits(8)) << "the session's own rows";
}

// One payload serves order, position and deal events alike, and the id doubles as the sequence
// number, so callers pass a different id for each frame they send.
QJsonObject liveScopeFrame(const char* event, int id, int profile) {
    QJsonObject data{{"id", id}, {"symbol", "GOLD"}, {"exchange", "MCX"}, {"status", "FILLED"}, {"side", "BUY"}};
    // A profile of 0 leaves the key out altogether, which is how the tests make an event that
    // names no profile.
    if (profile > 0)
        data.insert("profile_id", profile);
    // Inserting an existing key replaces its value, so a position carries OPEN in place of the
    // FILLED set above.
    if (QByteArray(event).startsWith("position"))
        data.insert("status", "OPEN");
    return QJsonObject{{"event", event}, {"sequence_id", id}, {"data", data}};
}

// What the slots of one registry took, by kind, as "<id>:<profile>".
struct LiveScopeSlotLog {
    QStringList trades, positions, deals, userDetailsTrades, sessionPositions;

    // The handlers keep a pointer to this log, so it must stay at the same address for as long as
    // frames are delivered to the registry.
    void fill(OrdersStreamPageRegistry& pages) {
        // The order's profile is logged as the text it carries, so an unnamed order ends in an
        // empty part, as in "100:". Positions and deals fall back to 0 and give "200:0" and
        // "300:0".
        pages.tradesHandler.fill([this](const OrderStreamMessage& m, bool) {
            trades << QStringLiteral("%1:%2").arg(m.order->id).arg(m.order->profileId);
        });
        pages.userDetailsTradesHandler.fill(
            [this](const OrderStreamMessage& m) { userDetailsTrades << QString::number(m.order->id); });
        pages.netPositionsHandler.fill([this](const PositionStreamMessage& m) {
            positions << QStringLiteral("%1:%2").arg(m.position.id).arg(liveProfileOf(m).value_or(0));
        });
        // This slot and the user details slot log the bare id, since the test only counts what
        // reaches them.
        pages.netPositionSourceHandler.fill(
            [this](const PositionStreamMessage& m) { sessionPositions << QString::number(m.position.id); });
        pages.dealsHandler.fill([this](const DealStreamMessage& m) {
            deals << QStringLiteral("%1:%2").arg(m.deal.id).arg(m.profileId.value_or(0));
        });
    }
};

class LiveScopeStreamTest : public test::SandboxFixture {
protected:
    // A service over a connection of `user`'s token (none: never connected) and `pages`.
    std::unique_ptr<OrdersStreamService> serviceFor(OrdersStreamPageRegistry& pages, const QString& user = {}) {
        // The program's own timings: a loaded machine must not end a socket by its ping while
        // the sandbox sends a burst.
        WsServiceOptions options;
        // The sandbox's socket address is kept and only its path is replaced, so the connection
        // reaches the account stream.
        QUrl url = server().socketUrl();
        url.setPath(QString::fromLatin1(sandbox::SandboxServer::kAccountStreamPath));
        // The account lookup is dereferenced without a check, so a name passed here must be one
        // the sandbox knows. An empty name skips the lookup and leaves the header value empty.
        const QString bearer =
            user.isEmpty() ? QString()
                           : QStringLiteral("Bearer ") +
                                 sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName(user));
        connections.push_back(std::make_unique<WSService>(
            QStringLiteral("stream"), [url] { return url; },
            [bearer]() -> QCoro::Task<WsHeaders> {
                // The inner lambda captures nothing and takes the value as a parameter, because a
                // coroutine copies its parameters into its own frame, whereas captures stay in the
                // lambda object and could be gone when the coroutine resumes.
                return [](QString value) -> QCoro::Task<WsHeaders> {
                    co_return WsHeaders{{QStringLiteral("Authorization"), value}};
                }(bearer);
            },
            options));
        // The connection is owned through a pointer in the vector, so it keeps its address when a
        // later call adds another one.
        return std::make_unique<OrdersStreamService>(OrdersStreamService::Dependencies{
            .connection = *connections.back(),
            .pages = pages,
            .isSignedIn = [] { return true; },
            .readEvent = ordersStreamEventReader(),
        });
    }
    void TearDown() override {
        // Services go first because they were built on the connections. Each connection is then
        // disposed to completion before it is destroyed, and the sandbox goes last, while no
        // socket of the test is left open to it.
        services.clear();
        for (auto& connection : connections)
            runTask(connection->dispose());
        connections.clear();
        SandboxFixture::TearDown();
    }

    std::vector<std::unique_ptr<WSService>> connections;
    std::vector<std::unique_ptr<OrdersStreamService>> services;
};

TEST_F(LiveScopeStreamTest, AStaffBookWithAChosenUserIgnoresAnotherUsersEvents) {
    OrdersStreamPageRegistry pages;
    LiveProfileScope scope{.known = true, .client = false, .ownProfileId = 2, .parents = liveScopeAdminTree()};
    scope.chosenProfileId = 5;
    // The scope is captured by reference, so the change of the chosen profile further down takes
    // effect on the same registry and service.
    pages.liveScope = [&scope] { return scope; };
    LiveScopeSlotLog log;
    log.fill(pages);
    services.push_back(serviceFor(pages));
    OrdersStreamService& service = *services.back();
    // Frames are handed straight to the service, so this test needs no socket. The ids encode the
    // profile: 105 is the order of profile 5, and 100 the one without a profile.
    for (int profile : {3, 5, 8, 0}) {
        service.handleFrame(WsFrame::fromObject(liveScopeFrame("order.filled", 100 + profile, profile)));
        service.handleFrame(WsFrame::fromObject(liveScopeFrame("position.updated", 200 + profile, profile)));
        service.handleFrame(WsFrame::fromObject(liveScopeFrame("deal.closed", 300 + profile, profile)));
    }
    // Profile 3 is the parent of 5 and 8 its sibling. Neither is at or below the chosen user, so
    // both are refused.
    EXPECT_EQ(log.trades, (QStringList{"105:5", "100:"})) << "the chosen client's and the unnamed";
    EXPECT_EQ(log.positions, (QStringList{"205:5", "200:0"}));
    EXPECT_EQ(log.deals, (QStringList{"305:5", "300:0"}));
    EXPECT_EQ(log.userDetailsTrades.size(), 4) << "a user's details show that user's rows whatever is chosen";
    EXPECT_EQ(log.sessionPositions.size(), 4) << "the session's own positions ignore the books' choice";

    // Choosing the master takes its tree.
    scope.chosenProfileId = 3;
    // Assigning a fresh value empties the lists but keeps the object's address, which the handlers
    // point to.
    log = LiveScopeSlotLog();
    log.fill(pages);
    for (int profile : {3, 5, 8, 4})
        service.handleFrame(WsFrame::fromObject(liveScopeFrame("order.filled", 400 + profile, profile)));
    // The walk from 8 goes up to 3 and is admitted, while the broker's 4 goes up to 2 without
    // meeting the chosen profile, so 404 is missing.
    EXPECT_EQ(log.trades, (QStringList{"403:3", "405:5", "408:8"}));
}

// Two clients' books over their own sockets, while the sandbox fills both clients' orders in
// turn: each book ends with exactly its own client's rows, every one of them.
TEST_F(LiveScopeStreamTest, RacedEventsOfTwoClientsLeaveEachBookWithItsOwnRows) {
    struct Book {
        QString user;
        qint64 profile = 0;
        OrdersStreamPageRegistry pages;
        // Rows are keyed by id, so several events for one order or position leave a single entry
        // with the latest profile, and the sizes count distinct rows rather than events.
        QHash<qint64, QString> trades, positions, deals;
    };
    // A fixed array keeps each book in place, which matters because the handlers hold a pointer to
    // their book and the service is given its registry.
    Book books[2];
    books[0].user = QStringLiteral("client");
    books[0].profile = 5;
    books[1].user = QStringLiteral("demo");
    books[1].profile = 8;
    for (Book& book : books) {
        const qint64 own = book.profile;
        book.pages.liveScope = [own] { return LiveProfileScope{.known = true, .client = true, .ownProfileId = own}; };
        Book* at = &book;
        book.pages.tradesHandler.fill(
            [at](const OrderStreamMessage& m, bool) { at->trades.insert(m.order->id, m.order->profileId); });
        book.pages.netPositionsHandler.fill([at](const PositionStreamMessage& m) {
            at->positions.insert(m.position.id, QString::number(liveProfileOf(m).value_or(0)));
        });
        book.pages.dealsHandler.fill([at](const DealStreamMessage& m) {
            at->deals.insert(m.deal.id.toLongLong(), QString::number(m.profileId.value_or(0)));
        });
        services.push_back(serviceFor(book.pages, book.user));
        runTask(services.back()->connect());
    }
    // Both sockets are subscribed once an event that names no profile reaches both books.
    ASSERT_TRUE(waitUntil(
        [&] {
            // The event is published again each time the condition is tried, since one sent before
            // a socket has subscribed would be missed. The repeated id 1 still leaves only one row
            // in each book.
            sandbox::TradingEngine::publish(server(), QStringLiteral("orders"), QStringLiteral("order.created"),
                                            QJsonObject{{"id", 1}});
            return books[0].trades.contains(1) && books[1].trades.contains(1);
        },
        10s));
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    ASSERT_TRUE(engine);
    // The quote is the same for any symbol and never moves, so prices cannot affect how the orders
    // fill.
    engine->setPriceSource([](const QString&) { return sandbox::EngineQuote{100, 100}; });

    constexpr int kRounds = 200;
    QSet<qint64> placed[2];
    for (int round = 0; round < kRounds; ++round) {
        // Both clients place an order in each round, so their events alternate on the stream and a
        // book that ignored its scope would pick up the other's rows at once.
        for (int b = 0; b < 2; ++b) {
            sandbox::EngineOrderRequest order;
            order.profileId = int(books[b].profile);
            order.symbol = QStringLiteral("GOLD");
            // Even rounds buy one lot and odd rounds sell it again, so round 0 opens a position
            // and round 1 closes it. The 200 rounds thus give 100 closing fills for each client.
            order.side = round % 2 == 0 ? sandbox::EngineOrderSide::buy : sandbox::EngineOrderSide::sell;
            order.lots = 1;
            const sandbox::EngineResult result = engine->place(order);
            // The order is read from the result right after this, so a refused order must end the
            // test here.
            ASSERT_TRUE(result.ok()) << result.message.toStdString();
            placed[b].insert(result.order->id);
        }
        // This runs after rounds 19, 39 and so on up to 199, ten times in all. Without it the
        // sockets would see the whole burst only once the loop had ended.
        if (round % 20 == 19)
            QCoreApplication::processEvents(); // the books take part of the burst meanwhile
    }
    const int closingFills = kRounds / 2;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Each book needs more than 200 trades because the probe row is counted along with the
            // 200 orders. These are lower bounds only; surplus rows are caught by the exact checks
            // below.
            return books[0].trades.size() > kRounds && books[1].trades.size() > kRounds &&
                   books[0].deals.size() >= closingFills && books[1].deals.size() >= closingFills;
        },
        30s))
        << books[0].trades.size() << " " << books[1].trades.size() << " " << books[0].deals.size() << " "
        << books[1].deals.size();
    for (int b = 0; b < 2; ++b) {
        SCOPED_TRACE(books[b].user.toStdString());
        const QString own = QString::number(books[b].profile);
        // The probe names no profile and was not placed by the engine, so leaving it in would fail
        // both the owner check and the comparison of ids.
        books[b].trades.remove(1); // the probe
        QSet<qint64> tradeIds;
        for (auto it = books[b].trades.cbegin(); it != books[b].trades.cend(); ++it) {
            EXPECT_EQ(it.value(), own) << "order " << it.key();
            tradeIds.insert(it.key());
        }
        // Comparing whole sets catches an event that was lost as well as one that strayed in from
        // the other client.
        EXPECT_EQ(tradeIds, placed[b]) << "every own order, no other";
        EXPECT_EQ(books[b].positions.size(), 1) << "one net position, its own";
        for (const QString& profile : books[b].positions)
            EXPECT_EQ(profile, own);
        EXPECT_EQ(books[b].deals.size(), closingFills);
        for (const QString& profile : books[b].deals)
            EXPECT_EQ(profile, own);
    }
}

// The shared user filter's unnarrowed list is the signed-in user's tree as the sandbox gives it:
// the user itself and anyone but masters and clients left out, sorted.
class FilterUserTreeTest : public test::RequestLayerFixture {
protected:
    ViewUserFilterState loadAs(const QString& user, qint64 profile) {
        // Signing in comes first so that the hierarchy is requested as this user.
        signIn(user);
        UserHierarchyRepositoryImpl repository(layer().apiType(), layer().api());
        // The repository lives on the stack, so the shared pointer gets a deleter that does
        // nothing. Being declared before everything that uses it, the repository is also destroyed
        // after them.
        auto read = std::make_shared<GetUserHierarchy>(
            std::shared_ptr<UserHierarchyRepository>(&repository, [](UserHierarchyRepository*) {}));
        // The scope reads its values by key, and only the profile id is answered, so the user's
        // own entry has to be recognised by that id alone.
        auto self = std::make_shared<SessionUserScope>([profile](const QString& key) -> std::optional<QString> {
            if (key == u"brakenvale_profile_id")
                return QString::number(profile);
            return std::nullopt;
        });
        ViewUserFilterCubit::Sources sources;
        sources.hierarchy = [read] { return readFilterUserTree(read); };
        sources.isSignedInUser = [self](const FilterUser& u) { return filterUserIsSessionUser(*self, u); };
        ViewUserFilterSession session;
        ViewUserFilterCubit users(std::move(sources), session);
        ViewUserFilterCubit::LoadRequest request;
        request.force = true;
        runTask(users.loadUsers(request));
        // The parents are copied into the fixture because the cubit ends with this call, and each
        // further call replaces them.
        tree = users.treeParents();
        return users.state();
    }
    QHash<qint64, qint64> tree;
};

TEST_F(FilterUserTreeTest, ListsTheSignedInUsersTreeFromTheSandbox) {
    const ViewUserFilterState admin = loadAs(QStringLiteral("admin"), 2);
    // The administrator and the broker are missing from the names, yet the broker is still found
    // in the parents checked below.
    EXPECT_EQ(admin.usernames, (QStringList{"client", "demo", "locked", "master", "newhire", "otpclient"}));
    EXPECT_EQ(admin.profileIdsByUsername.value(QStringLiteral("master")), 3);
    EXPECT_EQ(tree.value(5), 3) << "the tree keeps each profile's parent";
    EXPECT_EQ(tree.value(4), 2) << "the broker is in the tree though not in the list";

    const ViewUserFilterState master = loadAs(QStringLiteral("master"), 3);
    // The same accounts remain except the master, who is now the signed-in user and is left out as
    // such.
    EXPECT_EQ(master.usernames, (QStringList{"client", "demo", "locked", "newhire", "otpclient"}));
    EXPECT_FALSE(tree.contains(2)) << "a master's tree holds its own subtree only";

    // The scripted failure is set up before the load, which must then end with an empty list and
    // the loading flag cleared rather than stay waiting.
    server().script("GET", "/api/v1/users/hierarchy/tree", sandbox::SandboxReply::error(500, "down"), 1);
    const ViewUserFilterState failed = loadAs(QStringLiteral("admin"), 2);
    EXPECT_TRUE(failed.usernames.isEmpty());
    EXPECT_FALSE(failed.isLoading);
}

} // namespace
} // namespace brakenvale
