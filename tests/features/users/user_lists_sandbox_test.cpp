/*
 * Runs the real user repository and remote data source against the sandbox server and checks both
 * what comes back and which requests went out. The fixture builds the pair on the request layer;
 * tests sign in, shape the sandbox's directory or script single replies, clear the captured
 * requests and then run a repository task to its end. The directory is shared state within a test,
 * so a user seeded or switched off early on still counts in later steps. The export test at the
 * end needs no server: it scripts the save dialog instead.
 */
#include "core/utils/let_go_off_thread.h"
#include "features/hierarchy/user_records.h"
#include "features/users/data/user_remote_data_source.h"
#include "features/users/data/user_repository_impl.h"
#include "sandbox/user_directory.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/request/request_test_support.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::runTask;

// The user lists, their paging, lock and activation, the tree and the masters under a parent,
// read from the sandbox's user directory through the repository.
class UserListsSandboxTest : public test::RequestLayerFixture {
protected:
    // The base class sets up the request layer first, since both objects below are built from it.
    // A test that needs another page ceiling has to replace the remote and the repository
    // together, because the repository keeps the source it was given.
    void SetUp() override {
        RequestLayerFixture::SetUp();
        remote = std::make_shared<UserRemoteDataSourceImpl>(layer().apiType(), layer().api());
        repository = std::make_shared<UserRepositoryImpl>(remote);
    }

    // Gives the server's live directory, so a test can change or inspect users without sending a
    // request that would show up among the captured ones.
    sandbox::UserDirectory& directory() { return *sandbox::userDirectory(server()); }
    QList<sandbox::SandboxRequest> asked(const char* path) { return server().captured(QString::fromLatin1(path)); }
    // Any style that matches none of the three names selects hasNextPage, "has_next_page"
    // included, so a misspelt style does not fail by itself.
    void paging(const char* style) {
        directory().paging = style == QLatin1String("count_only")         ? sandbox::DirectoryPaging::countOnly
                             : style == QLatin1String("total_page_count") ? sandbox::DirectoryPaging::totalPageCount
                             : style == QLatin1String("always_next")      ? sandbox::DirectoryPaging::alwaysNext
                                                                          : sandbox::DirectoryPaging::hasNextPage;
    }
    // Turns a task that did not finish into an ordinary failure, so callers have a single result
    // to check.
    Result<QList<User>> list(UserFilterParams params) {
        auto result = runTask(repository->getUsersWithFilters(std::move(params)));
        return result ? *result : Result<QList<User>>(ServerFailure(QStringLiteral("timed out")));
    }
    // These filters go to the admin path, "/api/v1/admin/users", with pages of 100; without
    // useAdminEndpoint the same role is read from "/api/v1/users".
    static UserFilterParams clientsOf(const char* status = "Active") {
        UserFilterParams params;
        params.userType = QStringLiteral("Client");
        params.status = QString::fromLatin1(status);
        params.useAdminEndpoint = true;
        return params;
    }
    // The demo master's active clients made exactly `count` by seeding.
    void masterHasActiveClients(int count) {
        // Seeding only adds users, so `count` must not be below the number of clients already
        // active under user 3. With 4 active and 100 wanted, it seeds 96.
        int active = 0;
        for (int id : directory().scopeOf(3))
            if (const auto* user = directory().byId(id); user->role == u"CLIENT" && user->active)
                ++active;
        directory().seedClients(3, count - active);
    }

    std::shared_ptr<UserRemoteDataSourceImpl> remote;
    std::shared_ptr<UserRepositoryImpl> repository;
};

TEST_F(UserListsSandboxTest, PagesStopOnTheServersPageOrAnEmptyPageAndACutListFails) {
    signIn(QStringLiteral("master"));
    masterHasActiveClients(100);
    struct Case {
        const char* style;
        int clients;
        int requests;
    };
    // A full page that says it is the last ends the loop; without the flag a full page asks
    // for the next and a short one ends it.
    for (const Case c : {Case{"has_next_page", 100, 1}, Case{"count_only", 100, 2}, Case{"total_page_count", 100, 1},
                         Case{"count_only", 99, 1}}) {
        SCOPED_TRACE(std::string(c.style) + " " + std::to_string(c.clients));
        if (c.clients == 99)
            directory().byId(5)->active = false;
        paging(c.style);
        // Forgets the sign-in and the previous case, so the request count belongs to this read
        // alone.
        server().clearCaptured();
        const Result<QList<User>> users = list(clientsOf());
        ASSERT_TRUE(users.isOk()) << users.failure().message().toStdString();
        EXPECT_EQ(users.value().size(), c.clients);
        const auto pages = asked("/api/v1/admin/users");
        ASSERT_EQ(pages.size(), c.requests);
        EXPECT_EQ(pages[0].query.toString(), QStringLiteral("pageNumber=1&pageSize=100&status=active&role=CLIENT"));
    }
    // A filter type reads pages of 20 over "/users"; "totalPageCount" alone decides.
    paging("total_page_count");
    server().clearCaptured();
    // The filter texts go out trimmed and in lower case, and a profile id of 0 is left out of the
    // query.
    UserFilterParams direct;
    direct.filterType = QStringLiteral(" direct ");
    direct.filterByRole = QStringLiteral("client");
    direct.status = QStringLiteral("ACTIVE ");
    direct.profileId = 0;
    const Result<QList<User>> directUsers = list(direct);
    ASSERT_TRUE(directUsers.isOk());
    EXPECT_EQ(directUsers.value().size(), 99);
    // 99 users in pages of 20 make four full pages and a fifth with 19.
    ASSERT_EQ(asked("/api/v1/users").size(), 5);
    EXPECT_EQ(asked("/api/v1/users")[4].query.toString(),
              QStringLiteral("pageNumber=5&pageSize=20&status=active&filterType=direct&filterByRole=client"));
    // A server that always says there is more is read until a page brings nothing.
    paging("always_next");
    server().clearCaptured();
    const Result<QList<User>> endless = list(direct);
    ASSERT_TRUE(endless.isOk());
    EXPECT_EQ(endless.value().size(), 99);
    // The five pages that hold users, then a sixth that is empty and ends the loop in spite of the
    // server's claim.
    EXPECT_EQ(asked("/api/v1/users").size(), 6);

    // A list longer than the page ceiling is no success: it says how many of how many it read.
    const auto capped = std::make_shared<UserRemoteDataSourceImpl>(layer().apiType(), layer().api(), 3);
    auto read = runTask(capped->getUsersWithFilters(direct));
    ASSERT_TRUE(read && read->isFailure());
    EXPECT_EQ(
        read->failure().message(),
        QStringLiteral("The list holds 99 users; only the first 60 could be read. Narrow the search to see the rest."));

    // A count that is no whole number a list can hold is no count: the message says what was read.
    for (const double total : {1e20, 12.5, -4.0}) {
        SCOPED_TRACE(total);
        server().clearScripts();
        // Given without a use count, the reply serves all three pages with the same single record.
        // That makes the 3 in the message: rows read, even though they are one user.
        server().script(
            QStringLiteral("GET"), QStringLiteral("/api/v1/users"),
            sandbox::SandboxReply::json(QJsonObject{
                {"success", true},
                {"data", QJsonObject{{"records", QJsonArray{sandbox::directoryUserRecord(*directory().byId(3))}},
                                     {"hasNextPage", true},
                                     {"totalRecords", total}}}}));
        auto counted = runTask(capped->getUsersWithFilters(direct));
        ASSERT_TRUE(counted && counted->isFailure());
        EXPECT_EQ(counted->failure().message(), QStringLiteral("The list holds more than 3 users; only those could be "
                                                               "read. Narrow the search to see the rest."));
    }
    server().clearScripts();
}

// A list without a type of a broker's size (its two parts merged on a worker) leads with its
// masters and lists each user once, as a short one does.
TEST_F(UserListsSandboxTest, ALongListWithoutATypeLeadsWithItsMastersAsAShortOneDoes) {
    signIn(QStringLiteral("admin"));
    // Puts the client part alone above the size from which the merge moves to a worker; a smaller
    // list would not take that path.
    directory().seedClients(3, int(kLetGoOffThreadFrom) + 100);
    UserFilterParams both;
    both.status = QStringLiteral("Active");
    UserFilterParams masters = both;
    masters.userType = QStringLiteral("Master");
    UserFilterParams clients = both;
    clients.userType = QStringLiteral("Client");
    const Result<QList<User>> merged = list(both);
    const Result<QList<User>> masterList = list(masters);
    const Result<QList<User>> clientList = list(clients);
    ASSERT_TRUE(merged.isOk() && masterList.isOk() && clientList.isOk());
    const auto ids = [](const QList<User>& users) {
        QStringList out;
        for (const User& user : users)
            out.append(user.id);
        return out;
    };
    ASSERT_FALSE(masterList.value().isEmpty());
    // Guards the test's own premise: if the seeding no longer reached the threshold, the
    // comparison below would pass without covering the long merge.
    ASSERT_GE(std::size_t(clientList.value().size()), kLetGoOffThreadFrom);
    // Compares ids in order, so a duplicate, a lost user or a client ahead of a master would each
    // break it.
    EXPECT_EQ(ids(merged.value()), ids(masterList.value()) + ids(clientList.value()));
}

TEST_F(UserListsSandboxTest, RolesStatusesOrderAndFailures) {
    signIn(QStringLiteral("admin"));
    struct Case {
        const char* userType;
        const char* status;
        const char* query;
    };
    // The type is trimmed and mapped to a server role, so " super_admin " becomes ADMIN and
    // "Master's Client" becomes CLIENT. "In-Active", the empty status and "x" are all sent as
    // inactive.
    for (const Case c : {Case{"Master's Client", "In-Active", "role=CLIENT"}, Case{"Broker", "", "role=BROKER"},
                         Case{" super_admin ", "x", "role=ADMIN"}}) {
        SCOPED_TRACE(c.userType);
        server().clearCaptured();
        UserFilterParams params;
        params.userType = QString::fromLatin1(c.userType);
        params.status = QString::fromLatin1(c.status);
        params.profileId = 0;
        ASSERT_TRUE(list(params).isOk());
        ASSERT_EQ(asked("/api/v1/users").size(), 1);
        EXPECT_EQ(asked("/api/v1/users")[0].query.toString(),
                  QStringLiteral("pageNumber=1&pageSize=100&status=inactive&") + QLatin1String(c.query));
    }

    // Without a type the clients are read first, the masters lead the result, and a user in
    // both is listed once, in the master part, with its client record.
    server().clearCaptured();
    // Makes user 3, a master, also appear on the client page, with a credit of 777 that marks
    // which of the two records ends up in the merged list.
    QJsonObject echoed = directoryUserRecord(*directory().byId(3));
    echoed.insert(QStringLiteral("credit"), 777);
    echoed.insert(QStringLiteral("role"), QStringLiteral("CLIENT"));
    // The record with an empty id must vanish from the result: three records come in here, yet the
    // merged list holds only the master and the client.
    const QJsonObject clientPage{{"success", true},
                                 {"data", QJsonObject{{"records", QJsonArray{directoryUserRecord(*directory().byId(5)),
                                                                             echoed, QJsonObject{{"id", ""}}}},
                                                      {"hasNextPage", false}}}};
    // The final 1 limits the script to one request. It therefore answers the client read, which
    // goes out first, and the master read gets the directory's real answer.
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/users"), sandbox::SandboxReply::json(clientPage), 1);
    UserFilterParams both;
    both.status = QStringLiteral("Active");
    const Result<QList<User>> merged = list(both);
    ASSERT_TRUE(merged.isOk());
    QStringList order;
    for (const User& user : merged.value())
        order.append(user.userName);
    EXPECT_EQ(order, (QStringList{QStringLiteral("master"), QStringLiteral("client")}));
    EXPECT_EQ(merged.value()[0].credit, 777);
    const auto roleOrder = asked("/api/v1/users");
    ASSERT_EQ(roleOrder.size(), 2);
    EXPECT_EQ(roleOrder[0].query.queryItemValue(QStringLiteral("role")), QStringLiteral("CLIENT"));
    EXPECT_EQ(roleOrder[1].query.queryItemValue(QStringLiteral("role")), QStringLiteral("MASTER"));

    // A failed page fails the whole list; a refusal without a message has the fallback.
    directory().seedClients(3, 150);
    directory().armFault(sandbox::DirectoryFault{QStringLiteral("/api/v1/admin/users"), 2, 500});
    const Result<QList<User>> failed = list(clientsOf());
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.failure().message(), QStringLiteral("Exception: Failed to fetch users (500). Scripted failure"));
    // The reply refuses through "success" alone and has no message, so the text is the bare
    // fallback without a status in brackets.
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/users"),
                    sandbox::SandboxReply::json(QJsonObject{{"success", false}}), 1);
    EXPECT_EQ(list(clientsOf()).failure().message(), QStringLiteral("Exception: Failed to fetch users"));
    // A reply without "success" but with records is read.
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/users"),
                    sandbox::SandboxReply::json(QJsonObject{
                        {"data", QJsonObject{{"records", QJsonArray{QJsonObject{{"id", 42}, {"username", "x"}}}}}}}),
                    1);
    const Result<QList<User>> bare = list(clientsOf());
    ASSERT_TRUE(bare.isOk());
    ASSERT_EQ(bare.value().size(), 1);
    EXPECT_EQ(bare.value()[0].id, QStringLiteral("42"));

    // The masters of one server; none without a request for a server id below 1.
    server().clearCaptured();
    // Server id 0 gives an empty success, not a failure, and the next line shows that no request
    // was made for it.
    EXPECT_TRUE(runTask(repository->getUsersByServerId(0))->value().isEmpty());
    EXPECT_TRUE(asked("/api/v1/users").isEmpty());
    signIn(QStringLiteral("superadmin"));
    const auto backup = runTask(repository->getUsersByServerId(2));
    ASSERT_TRUE(backup && backup->isOk());
    EXPECT_EQ(backup->value().size(), 7); // a main master and its six sub masters, not their sixty clients
    for (const User& user : backup->value()) {
        EXPECT_EQ(user.serverName, QStringLiteral("Sandbox Backup"));
        EXPECT_EQ(user.type, QStringLiteral("Master"));
    }
}

// A broker's server holds more users than the list reads in its page ceiling: its masters are
// still all offered, in a few requests.
TEST_F(UserListsSandboxTest, TheMastersOfAServerOfManyClientsAreReadWhole) {
    // Lowers the ceiling to 3 pages, which the 300 clients seeded below would fill by themselves
    // at 100 a page. The repository is rebuilt because the old one still holds the first source.
    remote = std::make_shared<UserRemoteDataSourceImpl>(layer().apiType(), layer().api(), 3);
    repository = std::make_shared<UserRepositoryImpl>(remote);
    signIn(QStringLiteral("superadmin"));
    directory().seedClients(3, 300);
    const int serverId = directory().byId(3)->serverId;
    // Counts the server's masters straight from the directory, active or not, so the expected
    // number follows the sandbox's data instead of being written down here.
    int masters = 0;
    for (const sandbox::DirectoryUser& user : directory().users())
        masters += user.serverId == serverId && user.role == u"MASTER" ? 1 : 0;
    server().clearCaptured();
    const auto read = runTask(repository->getUsersByServerId(serverId));
    ASSERT_TRUE(read && read->isOk()) << (read ? read->failure().message().toStdString() : "timed out");
    EXPECT_EQ(read->value().size(), masters);
    // The request count matters as much as the result: the masters have to be found without paging
    // through the server's clients.
    EXPECT_LE(asked("/api/v1/users").size(), 3);
}

TEST_F(UserListsSandboxTest, LockAndActivationOnlyInsideTheCallersTree) {
    signIn(QStringLiteral("master"));
    const auto lock = [&](const char* id, bool on) {
        return *runTask(repository->updateUserLockStatus(QString::fromLatin1(id), on));
    };
    // The id is trimmed before it goes into the path, so " 5 " reaches "/api/v1/users/5/lock".
    EXPECT_TRUE(lock(" 5 ", true).isOk());
    EXPECT_TRUE(directory().byId(5)->locked);
    EXPECT_EQ(asked("/api/v1/users/5/lock").size(), 1);
    EXPECT_TRUE(lock("5", false).isOk());
    EXPECT_FALSE(directory().byId(5)->locked);
    // User 3 is the signed-in master itself, and 2000 exists but is not below it. Both refusals
    // carry the server's words behind "Exception: ", and the flag of user 2000 is checked to be
    // unchanged.
    EXPECT_EQ(lock("3", true).failure().message(), QStringLiteral("Exception: You cannot change your own account."));
    EXPECT_EQ(lock("2000", true).failure().message(),
              QStringLiteral("Exception: This user is outside your hierarchy."));
    EXPECT_FALSE(directory().byId(2000)->locked);
    server().clearCaptured();
    // An id that is blank after trimming, or empty, is refused by the client itself. The check on
    // all captured requests below proves that neither call reached the server.
    EXPECT_EQ(lock("  ", true).failure().message(),
              QStringLiteral("Exception: User id is required to update lock status"));
    EXPECT_EQ(runTask(repository->updateUserActiveStatus(QString(), true))->failure().message(),
              QStringLiteral("Exception: User id is required to update status"));
    EXPECT_TRUE(server().captured().isEmpty());

    ASSERT_TRUE(runTask(repository->updateUserActiveStatus(QStringLiteral("6"), false))->isOk());
    // Compares the body byte for byte, so a renamed key or an extra field would show.
    EXPECT_EQ(QJsonDocument(asked("/api/v1/admin/users/6/status")[0].json()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"is_active":false})"));
    // Reads the list back from the server, so the change is seen in the directory and not just in
    // the request that was sent.
    const Result<QList<User>> inactive = list(clientsOf("In-Active"));
    ASSERT_TRUE(inactive.isOk());
    QStringList names;
    for (const User& user : inactive.value())
        names.append(user.userName);
    EXPECT_EQ(names, (QStringList{QStringLiteral("otpclient"), QStringLiteral("locked")}));
    server().script(QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/users/6/status"),
                    sandbox::SandboxReply::json(QJsonObject{{"success", false}}), 1);
    EXPECT_EQ(runTask(repository->updateUserActiveStatus(QStringLiteral("6"), true))->failure().message(),
              QStringLiteral("Exception: Failed to update user status"));
    // A failing status without a message puts the code behind the fallback text, as in "(502)";
    // the refusal just above has no such code to show.
    server().script(QStringLiteral("PUT"), QStringLiteral("/api/v1/users/6/lock"),
                    sandbox::SandboxReply::json(QJsonObject{}, 502), 1);
    EXPECT_EQ(lock("6", true).failure().message(),
              QStringLiteral("Exception: Failed to update user lock status (502)"));
}

TEST_F(UserListsSandboxTest, TheTreeSearchesFiltersCountsAndReadsEveryDeviceType) {
    signIn(QStringLiteral("bookadmin1"));
    const auto whole = runTask(repository->getUserHierarchyTree(QString(), QString()));
    ASSERT_TRUE(whole && whole->isOk());
    const UserHierarchyTreeResult& tree = whole->value();
    ASSERT_EQ(tree.roots.size(), 1);
    // The order is admins, clients, main masters, masters: 150 clients and 4 + 24 = 28 masters,
    // the same 28 that the nested masters test lists for this administrator.
    EXPECT_EQ(tree.roots[0].user.userName, QStringLiteral("bookadmin1"));
    // The caller's own users, not the caller: the administrator is the tree's root, not an admin it holds.
    EXPECT_EQ(tree.counts, (UserHierarchyApiCounts{0, 150, 4, 24}));
    // QList::value returns a default node when the index is out of range, so a shorter tree fails
    // the checks below instead of reading past the end.
    const UserHierarchyNode& rootMaster = tree.roots[0].children.value(1);
    EXPECT_EQ(rootMaster.user.type, QStringLiteral("Master"));
    EXPECT_EQ(rootMaster.rowLabel(), QStringLiteral("Master (rm1) - Esha Rao - 50%"));

    const auto searched = runTask(repository->getUserHierarchyTree(QStringLiteral("cl0"), QStringLiteral("inactive")));
    ASSERT_TRUE(searched && searched->isOk());
    QStringList leaves;
    // Held in a std::function because a lambda cannot name itself; the capture by reference lets
    // it call itself for the children.
    const std::function<void(const QList<UserHierarchyNode>&)> walk = [&](const QList<UserHierarchyNode>& nodes) {
        for (const UserHierarchyNode& node : nodes) {
            // Only nodes without children are checked. A master above a match may stay in the tree
            // as the way to it without matching the search itself.
            if (node.children.isEmpty())
                leaves.append(node.user.userName + u':' + node.user.status);
            walk(node.children);
        }
    };
    walk(searched->value().roots.value(0).children);
    // Without this an empty search result would pass, since the loop below would have nothing to
    // check.
    EXPECT_FALSE(leaves.isEmpty());
    for (const QString& leaf : leaves)
        EXPECT_TRUE(leaf.startsWith(u"cl0") && leaf.endsWith(u":In-Active")) << leaf.toStdString();

    // A device type that is not text reads as none; the rest of the tree is read.
    signIn(QStringLiteral("master"));
    // Stores a number where text is expected; user 5 is the tree's first child further down.
    directory().byId(5)->deviceType = 3;
    const auto numeric = runTask(repository->getUserHierarchyTree(QString(), QString()));
    ASSERT_TRUE(numeric && numeric->isOk());
    ASSERT_FALSE(numeric->value().roots[0].children.isEmpty());
    const User& client = numeric->value().roots[0].children[0].user;
    EXPECT_EQ(client.userName, QStringLiteral("client"));
    EXPECT_FALSE(client.deviceType);
}

TEST_F(UserListsSandboxTest, NestedMastersByTreeAndMasterList) {
    signIn(QStringLiteral("bookadmin1"));
    const auto nested = [&](const char* parent, bool all) {
        return *runTask(repository->getNestedUsers(QString::fromLatin1(parent), all));
    };
    const auto ids = [](const Result<QList<User>>& users) {
        QStringList out;
        for (const User& user : users.value())
            out.append(user.userName);
        return out;
    };
    // With the flag set and no parent, every master in the caller's tree is listed, starting with
    // the first main master.
    const Result<QList<User>> all = nested("", true);
    ASSERT_TRUE(all.isOk());
    EXPECT_EQ(all.value().size(), 28);
    EXPECT_EQ(ids(all).first(), QStringLiteral("rm1"));

    server().clearCaptured();
    // Parent "0" gives an empty list after a single read of the tree. It does not fall back to the
    // master list, as the check on "/api/v1/user/list" below shows for this call and the next.
    EXPECT_TRUE(nested("0", false).value().isEmpty());
    EXPECT_EQ(asked("/api/v1/users/hierarchy/tree").size(), 1);
    // Found by its login id: the masters below it, not the node itself.
    const Result<QList<User>> below = nested(" L110 ", false);
    ASSERT_TRUE(below.isOk());
    EXPECT_EQ(ids(below), (QStringList{"sm01", "sm02", "sm03", "sm04", "sm05", "sm06"}));
    EXPECT_TRUE(asked("/api/v1/user/list").isEmpty());
    // A parent the tree does not hold: the active masters of the master list, unfiltered.
    const Result<QList<User>> unknown = nested("99999", false);
    ASSERT_TRUE(unknown.isOk());
    EXPECT_EQ(asked("/api/v1/user/list").size(), 1);
    for (const User& user : unknown.value())
        EXPECT_TRUE(user.isMaster() && user.isActive());
    EXPECT_EQ(unknown.value().size(), 25); // three of the 28 book masters are inactive

    // A tree without masters falls back to the master list too.
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/users/hierarchy/tree"),
                    sandbox::SandboxReply::ok(QJsonObject{{"roots", QJsonArray{}}}), 1);
    EXPECT_EQ(nested("", true).value().size(), 25);

    // A tree that cannot be read is a failure and does not fall back to the master list. The
    // message is wrapped twice, once for the fetch with its status and once for the nested read.
    directory().armFault(sandbox::DirectoryFault{QStringLiteral("/api/v1/users/hierarchy/tree"), 0, 503});
    EXPECT_EQ(nested("110", false).failure().message(),
              QStringLiteral("Exception: Failed to fetch nested users: Exception: Failed to fetch masters (503). "
                             "Scripted failure"));
}

TEST_F(UserListsSandboxTest, TestControlsSeedFailDelayAndDeviceTypes) {
    signIn(QStringLiteral("master"));
    const auto post = [&](const char* path, QJsonObject body) {
        return runTask(api().postApi(url(QString::fromLatin1(path)), QJsonValue(body)));
    };
    const auto seeded = post("/api/v1/test/users/seed", {{"count", 3}, {"prefix", "zz"}});
    ASSERT_TRUE(seeded);
    EXPECT_EQ(seeded->status(), 200);
    // A missing key in this chain gives an empty array, not a crash, so the size check also
    // catches a reply of the wrong shape.
    const QJsonArray ids = seeded->data.toObject().value("data").toObject().value("ids").toArray();
    ASSERT_EQ(ids.size(), 3);
    // The request names no parent; the new users land below the signed-in master, user 3.
    EXPECT_EQ(directory().byId(ids[0].toInt())->parentId, 3);
    // Sets a number as the device type of the first seeded user, which the tree read further down
    // must turn into none.
    EXPECT_EQ(post("/api/v1/test/users/device-type", {{"user_id", ids[0]}, {"device_type", 7}})->status(), 200);
    EXPECT_EQ(post("/api/v1/test/users/fault", {{"path", "/api/v1/users/hierarchy/tree"}, {"delay_ms", 150}})->status(),
              200);
    QElapsedTimer clock;
    clock.start();
    const auto late = runTask(repository->getUserHierarchyTree(QStringLiteral("zz"), QString()));
    ASSERT_TRUE(late && late->isOk());
    // The limit is 10 ms under the scripted 150 so that timer rounding does not fail the test.
    EXPECT_GE(clock.elapsed(), 140);
    const QList<UserHierarchyNode>& found = late->value().roots[0].children;
    ASSERT_EQ(found.size(), 3);
    EXPECT_FALSE(found[0].user.deviceType);
    EXPECT_EQ(found[1].user.userName.left(2), QStringLiteral("zz"));
    EXPECT_EQ(post("/api/v1/test/users/paging", {{"style", "count_only"}})->status(), 200);
    EXPECT_EQ(directory().paging, sandbox::DirectoryPaging::countOnly);
}

TEST(UserExports, SavedPathCancelOrFailureNeverAMadeUpPath) {
    // Declared before the repository because the repository keeps a pointer to its exporter;
    // locals are destroyed in reverse order, so the exporter outlives it.
    test::ScriptedTableExports exports;
    // No data source is given, as the exports work only from the users in the params.
    UserRepositoryImpl repository(nullptr, &exports.exporter);
    User user;
    user.userName = QStringLiteral("c1");
    user.name = QStringLiteral("Ravi");
    user.createdDate = QDateTime(QDate(2024, 1, 2), QTime(3, 4));
    const ExportUsersParams params{{user}};

    // An empty answer stands for a closed save dialog.
    exports.saveDialog.answer.reset();
    // The use case wants a shared_ptr, but the repository lives on the stack, so the deleter does
    // nothing. Ownership stays here, and the task has to finish before the test returns.
    const auto cancelled =
        runTask(ExportUsersToExcel(std::shared_ptr<UserRepository>(&repository, [](UserRepository*) {}))(params));
    ASSERT_TRUE(cancelled && cancelled->isOk());
    // Three layers are kept apart: the task finished, its result is no failure, and the path
    // inside it is empty.
    EXPECT_FALSE(cancelled->value()) << "a cancelled save is neither success nor failure";

    exports.saveDialog.answer = exports.dir.filePath(QStringLiteral("users.pdf"));
    const auto saved = runTask(repository.exportToPdf(params));
    ASSERT_TRUE(saved && saved->isOk()) << saved->failure().message().toStdString();
    ASSERT_TRUE(saved->value());
    EXPECT_EQ(*saved->value(), exports.dir.filePath(QStringLiteral("users.pdf")));
    // Checks that a file with real content is at the returned path, not just that a path came
    // back.
    EXPECT_GT(QFileInfo(*saved->value()).size(), 500);

    // Nothing here creates the folder "missing", so the file cannot be written there, and the
    // result must be a failure and not the chosen path.
    exports.saveDialog.answer = exports.dir.filePath(QStringLiteral("missing/users"));
    const auto failed = runTask(repository.exportToExcel(params));
    ASSERT_TRUE(failed && failed->isFailure());
    EXPECT_EQ(failed->failure().kind(), FailureKind::exportFile);
    EXPECT_TRUE(failed->failure().message().startsWith(u"Failed to export Excel: "))
        << failed->failure().message().toStdString();

    // A repository built without an exporter still answers, with a failure that says so.
    UserRepositoryImpl without(nullptr);
    EXPECT_EQ(runTask(without.exportToPdf(params))->failure().message(),
              QStringLiteral("Failed to export PDF: the export is not available."));
}

} // namespace
} // namespace brakenvale
