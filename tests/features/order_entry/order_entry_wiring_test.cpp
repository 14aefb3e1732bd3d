/*
 * Checks the way from the user hierarchy to the ticket's client picker: loadTradeClients reads the
 * tree through a use case, and flattenTradeClients turns it into a sorted list of choices. One
 * test feeds a hand-made tree and failures through a fake repository, the other reads the
 * sandbox's tree through the real one. runTask drives each load and gives an optional, so a test
 * checks that there is a result before it looks at success or failure.
 */
#include "features/hierarchy/data/user_hierarchy_repository_impl.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/order_entry/order_entry_clients.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <memory>

namespace brakenvale {
namespace {

// The reply has to be set before the first call, since it is dereferenced unchecked. It answers
// each call until the test replaces it.
class OrderWiringHierarchy final : public UserHierarchyRepository {
public:
    std::optional<Result<UserHierarchyTreeResult>> reply;
    QList<std::pair<QString, QString>> asked;
    QCoro::Task<Result<UserHierarchyTreeResult>> getUserHierarchyTree(QString searchQuery, QString status) override {
        asked.append({searchQuery, status});
        co_return *reply;
    }
};

UserHierarchyNode orderWiringNode(const char* id, const char* name, const char* type,
                                  QList<UserHierarchyNode> children = {}) {
    UserHierarchyNode node;
    node.user.id = QString::fromUtf8(id);
    node.user.userName = QString::fromUtf8(name);
    node.user.type = QString::fromUtf8(type);
    node.children = std::move(children);
    return node;
}

// The picker's list comes from the whole hierarchy: clients under any master, sorted, without
// the signed-in user; a failed read reaches the picker as a failure.
TEST(OrderEntryClients, HierarchyTreeFeedsThePickerWithoutTheSignedInUser) {
    // Shared with the use case, so a reply changed later in the test reaches the same use case.
    auto repository = std::make_shared<OrderWiringHierarchy>();
    UserHierarchyTreeResult tree;
    tree.roots = {orderWiringNode("1", "master1", "Master",
                                  {orderWiringNode("12", "zed", "Client"), orderWiringNode("11", "Bob", "Client")}),
                  orderWiringNode("2", "broker", "Broker",
                                  {orderWiringNode("21", "alice", "Client"), orderWiringNode("22", "me", "Client")})};
    repository->reply = Result<UserHierarchyTreeResult>(tree);
    auto useCase = std::make_shared<GetUserHierarchy>(repository);

    const auto loaded = test::runTask(loadTradeClients(useCase));
    ASSERT_TRUE(loaded && loaded->isOk());
    ASSERT_EQ(repository->asked.size(), 1);
    // Both the search text and the status are empty: the tree is asked for without narrowing it.
    EXPECT_EQ(repository->asked[0], (std::pair<QString, QString>{}));
    ASSERT_EQ(loaded->value().size(), 2);
    // Loading keeps the tree's order, so Bob is still second after zed; the sorting comes with
    // flattenTradeClients.
    EXPECT_EQ(loaded->value()[0].children[1].userName, QStringLiteral("Bob"));
    EXPECT_EQ(loaded->value()[0].children[1].role, QStringLiteral("Client"));

    // Only the user name is known to this scope, so the match rests on it. "ME" has to exclude the
    // client "me", which shows that case is ignored.
    SessionUserScope scope([](const QString& key) -> std::optional<QString> {
        if (key == u"brakenvale_user_name")
            return QStringLiteral("ME");
        return std::nullopt;
    });
    const QList<TradeClientChoice> choices = flattenTradeClients(
        loaded->value(), [&scope](const TradeClientNode& node) { return tradeClientIsSessionUser(scope, node); });
    // Sorted without regard to case: by character code "Bob" would come before "alice". The text
    // ids have become numbers, and the parents master1 and broker are not offered.
    EXPECT_EQ(choices, (QList<TradeClientChoice>{
                           {QStringLiteral("alice"), 21}, {QStringLiteral("Bob"), 11}, {QStringLiteral("zed"), 12}}));

    repository->reply = Result<UserHierarchyTreeResult>(Failure(ServerFailure(QStringLiteral("down"))));
    const auto failed = test::runTask(loadTradeClients(useCase));
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->isOk());
    // A null use case has to end as a failure, not a crash.
    const auto none = test::runTask(loadTradeClients(nullptr));
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->isOk());
}

// Adds nothing to the request layer's fixture but a suite name of its own.
class OrderEntryClientsSandbox : public test::RequestLayerFixture {};

// Against the sandbox's hierarchy: the administrator is offered every client of the tree, each
// with a profile id the order can carry, in name order.
TEST_F(OrderEntryClientsSandbox, TheAdministratorIsOfferedTheTreesClients) {
    signIn();
    auto repository = std::make_shared<UserHierarchyRepositoryImpl>(layer().apiType(), layer().api());
    auto useCase = std::make_shared<GetUserHierarchy>(repository);
    const auto loaded = test::runTask(loadTradeClients(useCase));
    ASSERT_TRUE(loaded && loaded->isOk());
    // The empty filter leaves nobody out, so the absence of admin checked below comes from the
    // flattening itself.
    const QList<TradeClientChoice> choices = flattenTradeClients(loaded->value(), {});
    // Without this an empty list would pass, as the loop would check nothing.
    ASSERT_FALSE(choices.isEmpty());
    for (qsizetype i = 0; i < choices.size(); ++i) {
        EXPECT_GT(choices[i].profileId, 0) << choices[i].userName.toStdString();
        EXPECT_NE(choices[i].userName, QStringLiteral("admin"));
        if (i > 0) {
            // Equal neighbours are allowed, since two names may differ only by case.
            EXPECT_LE(choices[i - 1].userName.toLower(), choices[i].userName.toLower());
        }
    }
}

} // namespace
} // namespace brakenvale
