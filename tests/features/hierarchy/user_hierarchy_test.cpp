/*
 * Checks the reading of a user hierarchy from the JSON reply to the records the screens use, and
 * the rules that find the signed-in user in it. The parser tests feed one reply through two
 * routes, such as pool against in-order mapping or raw text against decoded value, and demand
 * equal nodes and counts. The scope tests build small stores and trees by hand, then match users
 * and lift the session's own node out. The repository tests send real requests to the fixture's
 * scripted server and look at both the captured query and the resulting value or failure. Most
 * trees are generated with index arithmetic, so the expected ids and sizes follow from the loop
 * bounds.
 */
#include "core/utils/api_isolate_parser.h"
#include "core/utils/worker_pool.h"
#include "features/hierarchy/data/user_hierarchy_repository_impl.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/hierarchy/user_records.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/json_text.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::runTask;

// A tree mapped on the pool's threads is the tree mapped node by node, with a master's long
// list of clients (mapped side by side again) whose records differ from one another: fields
// missing, numbers as text, flags as numbers, a status on the node in place of the user.
TEST(UserHierarchyParser, TreeMappedOnThePoolEqualsTheTreeMappedInOrder) {
    // Each optional field comes in at its own interval, so neighbouring records differ in shape. A
    // mapping that mixed up positions or carried a field over from one record to the next would
    // then break the equality below.
    QJsonArray clients;
    for (int i = 0; i < 2500; ++i) {
        // Multiples of 9 carry the id as a number and the others as text: 0 gives 1000, 1 gives
        // "1001". Odd records have a full date and time, even ones a bare date whose day is 1 + i
        // % 9, so it stays within 01 to 09 and one digit after the zero is enough.
        QJsonObject user{{QStringLiteral("id"), i % 9 ? QJsonValue(QString::number(1000 + i)) : QJsonValue(1000 + i)},
                         {QStringLiteral("created_at"), i % 2 ? QStringLiteral("2026-01-05 10:00:00")
                                                              : QStringLiteral("2026-03-0%1").arg(1 + i % 9)}};
        if (i % 8)
            user.insert(QStringLiteral("username"), QStringLiteral("c%1").arg(i));
        if (i % 3 == 0)
            user.insert(QStringLiteral("pl_percent"), QStringLiteral(" %1.5 ").arg(i));
        // Among the multiples of 5 the odd ones write the flag as the text "false" and the even
        // ones as the number 1, so record 5 is inactive by text and record 10 active by number.
        if (i % 5 == 0)
            user.insert(QStringLiteral("is_active"), i % 2 ? QJsonValue(QStringLiteral("false")) : QJsonValue(1));
        if (i % 7 == 0)
            user.insert(QStringLiteral("leverage"), 50);
        if (i % 13 == 0)
            user.insert(QStringLiteral("device_type"), 3);
        // Every tenth child is a MASTER inside a list of clients, so the type has to come from the
        // node's own role and not from its place in the tree.
        QJsonObject node{{QStringLiteral("user"), user},
                         {QStringLiteral("role"), i % 10 ? QStringLiteral("CLIENT") : QStringLiteral("MASTER")}};
        if (i % 4 == 0)
            node.insert(QStringLiteral("status"), QStringLiteral("inactive"));
        if (i % 6 == 0)
            node.insert(QStringLiteral("pl_share_pct"), QStringLiteral("12.5"));
        clients.append(node);
    }
    // The id doubles as the profit share, which gives each master a value of its own to be
    // compared.
    const auto masterNode = [](int id, const QJsonArray& children) {
        return QJsonObject{
            {QStringLiteral("role"), QStringLiteral("MASTER")},
            {QStringLiteral("pl_share_pct"), id},
            {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), QString::number(id)},
                                                 {QStringLiteral("created_at"), QStringLiteral("2026-02-01")}}},
            {QStringLiteral("children"), children}};
    };
    // The long list hangs under the middle of three masters, so the side-by-side mapping of
    // clients is nested in that of the masters, with short branches on both sides that finish
    // early.
    const QJsonObject admin = masterNode(1, {masterNode(2, {}), masterNode(3, clients), masterNode(4, {})});
    const QJsonObject body{
        {QStringLiteral("success"), true},
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("roots"), QJsonArray{admin}},
                                             {QStringLiteral("client_count"), QStringLiteral("2500")}}}};

    const auto mapped = runTask(mapHierarchyTreeOffThread(body));
    ASSERT_TRUE(mapped.has_value());
    // The reference result, read from the same body. The size checks come first, because the
    // indexing after them needs the elements to exist, and because two equally empty trees would
    // also compare equal.
    const QList<UserHierarchyNode> inOrder = parseHierarchyRoots(extractHierarchyRoots(body));
    ASSERT_EQ(inOrder.size(), 1);
    ASSERT_EQ(inOrder[0].children.size(), 3);
    ASSERT_EQ(inOrder[0].children[1].children.size(), 2500);
    // List equality depends on order and goes down through the children, so a single client in the
    // wrong place fails here.
    EXPECT_EQ(mapped->roots, inOrder);
    // The count is the reply's own text "2500" turned into a number. Counting roles would give
    // 2250, since 250 of the children are masters.
    EXPECT_EQ(mapped->counts.clientCount, 2500);
}

// The text in pieces of `size` bytes, as the request layer takes a body from its socket.
QList<QByteArray> piecesOf(const QByteArray& text, qsizetype size) {
    // The last piece holds what is left: 12 bytes in pieces of 5 give 5, 5 and 2. An empty text
    // gives an empty list, not one empty piece. The size must be above zero, or the position would
    // not advance. Cuts fall on bytes, so they may split a key, a number or a multi-byte
    // character.
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < text.size(); at += size)
        pieces.append(text.mid(at, size));
    return pieces;
}

// On a machine of two cores the pool has two threads. A broker's tree (its masters side by side,
// one of them with thousands of clients mapped side by side again), read on a worker as the
// repository reads it, must still come whole, by either reading.
TEST(UserHierarchyParser, ABrokersTreeIsMappedOnAPoolOfTwoThreads) {
    // Ids run from 1000 to 3999 and are written as numbers, which is why the last client is later
    // expected as the text "3999".
    QJsonArray clients;
    for (int i = 0; i < 3000; ++i)
        clients.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("CLIENT")},
                                   {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), 1000 + i}}}});
    // Only the fourth master, index 3, gets the clients; the other nine have an empty list.
    QJsonArray masters;
    for (int m = 0; m < 10; ++m)
        masters.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("MASTER")},
                                   {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), m + 1}}},
                                   {QStringLiteral("children"), m == 3 ? clients : QJsonArray{}}});
    const QJsonObject body{{QStringLiteral("success"), true},
                           {QStringLiteral("data"), QJsonObject{{QStringLiteral("roots"), masters}}}};
    const QList<QByteArray> pieces = piecesOf(QJsonDocument(body).toJson(QJsonDocument::Compact), 65536);

    // The limit in force is remembered, because the test lowers it on the pool itself and sets it
    // again after both readings.
    QThreadPool* pool = workerPool();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(2);
    // The two readings are brought to one signature: the mapping from a decoded value returns a
    // plain result and is wrapped, while the mapping from text already returns an optional. Both
    // lambdas hold references, so the body and the pieces have to live as long as the work that
    // uses them.
    const std::function<std::optional<UserHierarchyTreeResult>()> readings[] = {
        [&body] { return std::optional(mapHierarchyTree(body)); },
        [&pieces] { return mapHierarchyTreeFromText(pieces); },
    };
    for (const auto& reading : readings) {
        // The reading occupies one of the two threads itself, which leaves one for any work it
        // hands to the same pool. A mapping that blocked its thread while waiting for nested parts
        // could use up both and never end.
        QFuture<std::optional<UserHierarchyTreeResult>> mapping = QtConcurrent::run(pool, reading);
        // Milliseconds of work: the long bound only tells a thread waiting on itself.
        QDeadlineTimer bound(std::chrono::minutes(2));
        // Polling with a deadline turns such a standstill into a failed test. Waiting on the
        // future directly would have no time limit.
        while (!mapping.isFinished() && !bound.hasExpired())
            QThread::msleep(5);
        ASSERT_TRUE(mapping.isFinished()) << "the mapping waits on work that has no thread";
        // Asking for the result blocks until there is one, so this comes only after the finished
        // check.
        const std::optional<UserHierarchyTreeResult> tree = mapping.result();
        ASSERT_TRUE(tree.has_value());
        ASSERT_EQ(tree->roots.size(), 10);
        ASSERT_EQ(tree->roots[3].children.size(), 3000);
        EXPECT_EQ(tree->roots[3].children[2999].user.id, QStringLiteral("3999"));
    }
    pool->setMaxThreadCount(threads);
}

// The tree with the reading time that users without a creation time get set aside (the two
// readings run at different times).
QList<UserHierarchyNode> withoutReadingTimes(QList<UserHierarchyNode> nodes, const QDateTime& readAfter) {
    // The list is taken by value, so clearing dates detaches this copy and leaves the caller's
    // tree as it was. Dates before the given moment stay and are still compared; the recursion
    // treats the children at every depth in the same way.
    for (UserHierarchyNode& node : nodes) {
        if (node.user.createdDate >= readAfter)
            node.user.createdDate = QDateTime();
        node.children = withoutReadingTimes(node.children, readAfter);
    }
    return nodes;
}

// A large tree reply is mapped straight from its parsed text; it must give the records its
// decoded value gives, field for field, whatever the server writes: odd and missing fields,
// numbers as text and text as numbers, nulls, keys given twice, names beyond ASCII, deep nesting
// and a long list of children (mapped side by side).
TEST(UserHierarchyParser, TheTreeReadFromTheTextEqualsTheTreeReadFromItsDecodedValue) {
    QList<QByteArray> users = {
        R"({"id":"7","username":"m1","first_name":" Zoë ","last_name":"名前 😀","status":"active","pl_percent":"12.5"})",
        R"({"profile_user_id":" ","id":7,"auth_id":107,"user_name":"c\u00e9","is_active":"In-Active","leverage":50})",
        R"({"profile_id":1e3,"username":"a","username":"b","is_locked":true,"created_at":"2026-01-05 10:00:00"})",
        R"({"id":-0.0,"name":null,"first_name":null,"leverage":null,"credit":"1,000","equity":" 7.25 ","pl":1.5e300})",
        R"({"id":9007199254740993,"auth_id":"","is_active":0,"status":"inactive","device_type":3,"ip_address":"::1"})",
        R"({"id":18446744073709551615,"isActive":"TRUE","last_login_at":"2026-02-01T08:00:00.120Z","tier":" gold "})",
        R"({"id":"x1","😀key":1,"account_type":"","server_name":" S1 ","login_id":12.5,"server_id":false})",
        R"({"id":"x2","type":"super-admin","brk_percent":"3","total_margin":"abc","used_margin":1e-5,"free_margin":[]})",
        R"({"id":"x3","created_at":"2026-03-01","lastLoginDateTime":"","deviceType":"ios","userStatus":"in_active"})",
        R"(5)",
    };
    // A record of many fields, one of them given twice.
    QByteArray wide = R"({"id":"w1","username":"wide","username":"wider")";
    // The 45 extra keys stand between the two repeats: "username" is doubled before them and
    // "tier" after them, so a repeated key is met both early in the record and behind many others.
    for (int f = 0; f < 45; ++f)
        wide += ",\"extra_" + QByteArray::number(f) + "\":" + QByteArray::number(f);
    users.append(wide + R"(,"status":"inactive","is_active":null,"tier":"t1","tier":"t2"})");
    const QList<QByteArray> nodeFields = {
        R"("role":"MASTER","pl_share_pct":40,"brk_share_pct":3)",
        R"("role":"CLIENT","status":"inactive","pl_share_pct":"12.5","upper_pl_share_pct":null)",
        R"("role":null,"is_active":false,"brokerage_share_pct":"2.5")",
        R"("role":"","active":"1","pl_share_pct":-0.0)",
        R"("role":"Master's Client","children":"x")",
        R"("role":7,"pl_share_pct":1e2,"user_status":"false")",
        R"("role":"super_admin","upper_pl_share_pct":"1e400")",
    };
    // A running number shared by all calls of the lambda below. A child is built before the node
    // that encloses it, as it is that call's argument, and so takes the lower number.
    qsizetype next = 0;
    const auto node = [&](const QByteArray& children) -> QByteArray {
        const qsizetype at = next++;
        // Field sets rotate by 7 and users by 11. As these share no factor, the pairing repeats
        // only after 77 nodes: the first field set meets user 0 at node 0, user 7 at node 7 and
        // user 3 at node 14.
        QByteArray text = "{" + nodeFields[at % nodeFields.size()];
        // Nodes 4, 15, 26 and so on have no "user" key at all, which is a different case from a
        // user that is not an object.
        if (at % 11 != 4)
            text += R"(,"user":)" + users[at % users.size()];
        // The list is written last. A node whose field set already holds "children":"x" therefore
        // gives that key twice, first as text and then as the list, and both readings must settle
        // on the same one.
        return text + R"(,"children":[)" + children + "]}";
    };
    QByteArray clients;
    // Clients 0, 17, 34 and so on hold a nested node followed by 3 and null, so the child lists
    // also contain entries that are not objects.
    for (int i = 0; i < 2100; ++i)
        clients += (i ? "," : "") + node(i % 17 == 0 ? node({}) + ",3,null" : QByteArray());
    QByteArray deep = node({});
    // Each turn wraps the tree so far and puts a leaf beside it. After 40 turns the innermost node
    // lies 41 levels down, counted from the top of this branch.
    for (int level = 0; level < 40; ++level)
        deep = node(deep + "," + node({}));
    // Of the four entries in "roots" the last is the text "x", which is dropped, hence the three
    // roots expected below. The counts mix a fraction, a whole number as text, a null and a
    // fraction as text.
    const QByteArray text = R"({"success":true,"data":{"roots":[)" + node(clients) + "," + deep + "," +
                            node(node({}) + "," + node({})) + R"(,"x"],"admin_count":3.9,"client_count":"2100",)" +
                            R"("root_master_count":null,"sub_master_count":"2.5"}})";

    // Pieces of 7 bytes cut through keys, escapes and multi-byte characters, so a reading that
    // handled each piece on its own would fail; the large size leaves few cuts.
    for (const qsizetype size : {qsizetype(7), qsizetype(65536)}) {
        SCOPED_TRACE(size);
        const QList<QByteArray> pieces = piecesOf(text, size);
        // Taken before either reading and set back one second, so a time filled in by either of
        // them falls on or after it and is cleared on both sides.
        const QDateTime readAfter = QDateTime::currentDateTime().addSecs(-1);
        const std::optional<UserHierarchyTreeResult> fromText = mapHierarchyTreeFromText(pieces);
        ASSERT_TRUE(fromText.has_value());
        // The decoder's route is the yardstick. The sizes are checked on its result, so that the
        // comparison cannot pass on two trees that both lost their nodes.
        const UserHierarchyTreeResult fromValue = mapHierarchyTree(ApiIsolateParser::decodedBody(pieces).toObject());
        ASSERT_EQ(fromValue.roots.size(), 3);
        ASSERT_EQ(fromValue.roots[0].children.size(), 2100);
        EXPECT_EQ(withoutReadingTimes(fromText->roots, readAfter), withoutReadingTimes(fromValue.roots, readAfter));
        EXPECT_EQ(fromText->counts, fromValue.counts);
    }
}

// A text that is no tree reply, or that the fast parser would read otherwise than the decoder,
// is left to the decoder.
TEST(UserHierarchyParser, ATextTheDecoderReadsOtherwiseIsLeftToIt) {
    // In turn: a refusal, a success flag given as text, a number too small for a double (1e-400),
    // a byte that is not valid UTF-8, a text cut off in the middle, plain words and nothing at
    // all. The invalid byte needs an ordinary literal, since a raw one would keep \xff as four
    // characters.
    const QByteArray cases[] = {
        R"({"success":false,"message":"No access","roots":[]})",
        R"({"success":"true","roots":[]})",
        R"({"success":true,"roots":[{"user":{"id":"1","pl_percent":1e-400},"pl_share_pct":0.0}]})",
        "{\"success\":true,\"roots\":[{\"user\":{\"id\":\"1\",\"username\":\"bad\xff\"}}]}",
        R"({"success":true,"roots":[)",
        "Service unavailable",
        "",
    };
    // No value is the signal that the text was not taken, as distinct from a tree without roots.
    // The empty text arrives here as a list without pieces.
    for (const QByteArray& text : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(mapHierarchyTreeFromText(piecesOf(text, 5)).has_value());
    }
}

// Fixes which source wins when a reply offers several: the top level over "data", the node over
// its user, and the more specific id key over the plain one.
TEST(UserHierarchyParser, RootsCountsRolesStatusAndShares) {
    const QJsonObject reply = jsonObject(R"({"success":true,"roots":[
        {"role":"MASTER","pl_share_pct":40,"brk_share_pct":3,"is_active":false,
         "user":{"profile_user_id":" ","id":7,"auth_id":"107","username":"m1","pl_percent":5,"brk_percent":9,
                 "status":"active","first_name":" Meera ","last_name":""},
         "children":[{"role":"CLIENT","user":{"profile_id":12,"id":7,"user_name":"c1","pl_percent":2}}, 5]},
        "x"],
        "admin_count":3.9,"client_count":"4","root_master_count":"2.5",
        "data":{"roots":[],"admin_count":99}})");
    // Only objects become nodes, so "x" among the roots and 5 among the children vanish without
    // failing the rest.
    const QList<UserHierarchyNode> roots = parseHierarchyRoots(extractHierarchyRoots(reply));
    ASSERT_EQ(roots.size(), 1);
    const UserHierarchyNode& master = roots[0];
    // The blank "profile_user_id" is passed over and the number 7 from "id" becomes text. The
    // child below shows the other side: its "profile_id" 12 is filled in, so it wins over "id" 7.
    EXPECT_EQ(master.user.id, QStringLiteral("7"));
    EXPECT_EQ(master.user.authId, QStringLiteral("107"));
    EXPECT_EQ(master.user.type, QStringLiteral("Master"));
    // The first name is trimmed, and the empty last name leaves no trailing space.
    EXPECT_EQ(master.user.name, QStringLiteral("Meera"));
    EXPECT_EQ(master.user.plPercent, 40.0);                     // the node's share, whatever the user says
    EXPECT_EQ(master.user.status, QStringLiteral("In-Active")); // the node's flag goes first
    EXPECT_EQ(master.brokerageSharePct, 3);
    ASSERT_EQ(master.children.size(), 1);
    EXPECT_EQ(master.children[0].user.id, QStringLiteral("12"));
    EXPECT_EQ(master.children[0].user.type, QStringLiteral("Client"));
    // This node has no share of its own, so the user's "pl_percent" stands, unlike the master's,
    // where 40 replaced 5.
    EXPECT_EQ(master.children[0].user.plPercent, 2);
    // Without a first or last name the user name is shown.
    EXPECT_EQ(master.children[0].user.name, QStringLiteral("c1"));

    const UserHierarchyApiCounts counts = extractHierarchyCounts(reply);
    // A fraction written as a number is cut, 3.9 to 3, but one written as text, "2.5", counts as
    // 0, as does the missing sub-master count. The 99 inside "data" is not used, because the top
    // level has roots.
    EXPECT_EQ(counts, (UserHierarchyApiCounts{3, 4, 0, 0}));
    // Without top-level roots the "data" object holds the tree and its counts.
    const QJsonObject nested = jsonObject(R"({"success":true,"data":{"roots":[{"user":{"id":1}}],"admin_count":2}})");
    EXPECT_EQ(extractHierarchyRoots(nested).size(), 1);
    EXPECT_EQ(extractHierarchyCounts(nested).adminCount, 2);
    // A reply that is not an object gives an empty list.
    EXPECT_TRUE(extractHierarchyRoots(QJsonValue(3)).isEmpty());
}

// Stands in for the stored session. Each scope gets its own copy of the values, so a later change
// to the store does not reach a scope already made. A missing key reads as no value, which is
// distinct from an empty text.
struct ScopeStore {
    QHash<QString, QString> values;
    SessionUserScope scope() const {
        return SessionUserScope([values = values](const QString& key) -> std::optional<QString> {
            if (!values.contains(key))
                return std::nullopt;
            return values.value(key);
        });
    }
};

// An absent auth id and a filled one take different paths in the matching, so it is passed as an
// optional and not as a text that may be empty.
User scopeUser(const char* id, std::optional<QString> authId, const char* name) {
    User user;
    user.id = QString::fromLatin1(id);
    user.authId = std::move(authId);
    user.userName = QString::fromLatin1(name);
    return user;
}

TEST(SessionUserScopeTest, MatchingRulesAndTreeExclusion) {
    ScopeStore store;
    store.values = {{QStringLiteral("brakenvale_profile_id"), QStringLiteral("0")},
                    {QStringLiteral("brakenvale_user_id"), QStringLiteral("21")},
                    {QStringLiteral("brakenvale_user_data"),
                     QStringLiteral(R"({"profileId":"9","userId":"21","userName":" Admin "})")}};
    const SessionUserScope scope = store.scope();
    // The stored profile id "0" does not count as an identifier, and the set does not take in the
    // "9" from the user data either, though that value does match a user below.
    EXPECT_EQ(scope.sessionIdentifierSet(), (QSet<QString>{QStringLiteral("21")}));
    struct Case {
        User user;
        bool matches;
    };
    // In order: 9 is the profile id from the user data; auth id 21 is the session's user id; 21 as
    // plain id counts when there is no auth id, but not when the auth id says 4; a user with zero
    // ids still matches by name, with spaces and case ignored; and the last shares nothing with
    // the session.
    for (const Case& c :
         {Case{scopeUser("9", std::nullopt, "x"), true}, Case{scopeUser("5", QStringLiteral("21"), "x"), true},
          Case{scopeUser("21", std::nullopt, "x"), true}, Case{scopeUser("21", QStringLiteral("4"), "x"), false},
          Case{scopeUser("0", QStringLiteral("0"), "  ADMIN "), true}, Case{scopeUser("3", {}, "other"), false}}) {
        SCOPED_TRACE(c.user.id.toStdString() + " " + c.user.userName.toStdString());
        EXPECT_EQ(scope.matchesUser(c.user), c.matches);
    }
    // The same text as user id and profile id matches only as a profile id.
    EXPECT_FALSE(SessionUserScope::userMatchesSession({QStringLiteral("8")}, {QStringLiteral("8")},
                                                      scopeUser("1", QStringLiteral("8"), "x"), {}));
    // With nothing stored, an empty user name must not match the session's missing one.
    ScopeStore empty;
    EXPECT_FALSE(empty.scope().matchesUser(scopeUser("1", {}, "")));

    // The first root has the session's profile id 9 and two children; the second root is someone
    // else.
    UserHierarchyNode root;
    root.user = scopeUser("9", {}, "admin");
    UserHierarchyNode a;
    a.user = scopeUser("1", {}, "a");
    UserHierarchyNode b;
    b.user = scopeUser("2", {}, "b");
    root.children = {a, b};
    UserHierarchyNode other;
    other.user = scopeUser("3", {}, "c");
    const QList<UserHierarchyNode> lifted = scope.excludeFromHierarchy({root, other});
    // Removing the signed-in user's node does not remove the branch: a and b move up into its
    // place, ahead of c, so the order of the forest is kept.
    ASSERT_EQ(lifted.size(), 3);
    EXPECT_EQ(lifted[0].user.userName, QStringLiteral("a"));
    EXPECT_EQ(lifted[1].user.userName, QStringLiteral("b"));
    EXPECT_EQ(lifted[2].user.userName, QStringLiteral("c"));
}

// A large tree is matched against one reading of the session, and a branch without the signed-in
// user is the same shared list afterwards, not a copy.
TEST(SessionUserScopeTest, ALargeTreeReadsTheSessionOnceAndSharesUntouchedBranches) {
    // Counts every lookup through the reference, so the scope must not outlive this variable.
    int reads = 0;
    const SessionUserScope scope([&reads](const QString& key) -> std::optional<QString> {
        ++reads;
        if (key == u"brakenvale_profile_id")
            return QStringLiteral("5000");
        return std::nullopt;
    });
    QList<UserHierarchyNode> masters;
    for (int m = 0; m < 10; ++m) {
        UserHierarchyNode master;
        // Masters start at 100000 and clients end at 9999, so the session's id 5000 can only be a
        // client: the first one of master 5, as 5 * 1000 + 0. The temporary byte array lives until
        // the call returns, by which time the text has been copied into the user.
        master.user = scopeUser(QByteArray::number(100000 + m).constData(), {}, "m");
        for (int c = 0; c < 1000; ++c) {
            UserHierarchyNode client;
            client.user = scopeUser(QByteArray::number(m * 1000 + c).constData(), {}, "c");
            master.children.append(client);
        }
        masters.append(master);
    }
    const QList<UserHierarchyNode> lifted = scope.excludeFromHierarchy(masters);
    // The forest has 10,010 nodes, so a lookup per node would exceed this bound by far.
    EXPECT_LE(reads, 4) << "the store is read once for the forest, not once per node";
    ASSERT_EQ(lifted.size(), 10);
    EXPECT_EQ(lifted[5].children.size(), 999) << "the signed-in user 5000 leaves its master's children";
    // Equal data pointers prove that both lists use one buffer, which comparing the contents could
    // not show. constData() reads the pointer without detaching the list.
    EXPECT_EQ(lifted[4].children.constData(), masters[4].children.constData()) << "an untouched branch is shared";
}

class HierarchyReadTest : public test::RequestLayerFixture {};

TEST_F(HierarchyReadTest, TheTreeIsTheCallersSubtree) {
    signIn();
    UserHierarchyRepositoryImpl repository(layer().apiType(), layer().api());
    // The repository lives on the stack, so the shared pointer gets a deleter that does nothing.
    // It is declared before the use case and is therefore destroyed after it.
    GetUserHierarchy getTree(std::shared_ptr<UserHierarchyRepository>(&repository, [](UserHierarchyRepository*) {}));
    const auto admin = runTask(getTree(GetUserHierarchyParams{QString(), QStringLiteral("all")}));
    ASSERT_TRUE(admin && admin->isOk());
    ASSERT_EQ(admin->value().roots.size(), 1);
    EXPECT_EQ(admin->value().roots[0].user.userName, QStringLiteral("admin"));
    // The filter "all" sends no status parameter, while an empty search is still sent as
    // "search=".
    EXPECT_EQ(server().captured(QStringLiteral("/api/v1/users/hierarchy/tree")).last().query.toString(),
              QStringLiteral("search="));
    signIn(QStringLiteral("client"));
    const auto client = runTask(getTree(GetUserHierarchyParams{QStringLiteral("a b"), QStringLiteral(" Active ")}));
    ASSERT_TRUE(client && client->isOk());
    ASSERT_EQ(client->value().roots.size(), 1);
    EXPECT_TRUE(client->value().roots[0].children.isEmpty());
    // The status is trimmed and put in lower case before it is sent, and the space in the search
    // goes out as a plus sign. The fully encoded form shows the query as it travels.
    EXPECT_EQ(
        server().captured(QStringLiteral("/api/v1/users/hierarchy/tree")).last().query.toString(QUrl::FullyEncoded),
        QStringLiteral("search=a+b&status=active"));

    // Two screens asking for the same tree at once share one read; another session does not.
    server().clearCaptured();
    QString session = QStringLiteral("a");
    UserHierarchyRepositoryImpl shared(layer().apiType(), layer().api(), [&session] { return session; });
    // The session changes after the second call and before any of the three results is awaited.
    // The expected two requests therefore depend on the session being read when each call is made;
    // read later, all three would see "b".
    auto first = shared.getUserHierarchyTree(QString(), QStringLiteral("active"));
    auto second = shared.getUserHierarchyTree(QString(), QStringLiteral("active"));
    session = QStringLiteral("b");
    auto other = shared.getUserHierarchyTree(QString(), QStringLiteral("active"));
    const auto firstRead = runTask(std::move(first));
    const auto secondRead = runTask(std::move(second));
    const auto otherRead = runTask(std::move(other));
    ASSERT_TRUE(firstRead && secondRead && otherRead && firstRead->isOk() && secondRead->isOk());
    EXPECT_EQ(secondRead->value().roots.size(), firstRead->value().roots.size());
    EXPECT_EQ(server().captured(QStringLiteral("/api/v1/users/hierarchy/tree")).size(), 2)
        << "one read for the two callers of one session, one for the other session";

    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/users/hierarchy/tree"),
                    sandbox::SandboxReply::error(500, QStringLiteral("Broken")), 1);
    const auto failed = runTask(getTree(GetUserHierarchyParams{}));
    ASSERT_TRUE(failed && failed->isFailure());
    // The failure text joins the status code and the server's own message.
    EXPECT_EQ(failed->failure().message(), QStringLiteral("Exception: Failed to fetch user hierarchy (500). Broken"));

    // A 200 that carries no tree reads as the layer's decoded answer would.
    const struct {
        sandbox::SandboxReply reply;
        QString message;
    } refusals[] = {
        {sandbox::SandboxReply::json(QJsonObject{{QStringLiteral("success"), false},
                                                 {QStringLiteral("message"), QStringLiteral(" No access ")}}),
         QStringLiteral("Exception: No access")},
        {sandbox::TestControls::reply(200, sandbox::TestBody::invalidJson),
         QStringLiteral("Exception: Failed to fetch user hierarchy (500). ")},
        {sandbox::TestControls::reply(200, sandbox::TestBody::html),
         QStringLiteral("Exception: Failed to fetch user hierarchy")},
    };
    // The server's message is trimmed before it is shown. Broken JSON is reported with 500
    // although the reply came with 200, and with nothing after the full stop; an HTML page gives
    // the sentence without a code.
    for (const auto& refusal : refusals) {
        server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/users/hierarchy/tree"), refusal.reply, 1);
        const auto refused = runTask(getTree(GetUserHierarchyParams{}));
        ASSERT_TRUE(refused && refused->isFailure());
        EXPECT_EQ(refused->failure().message(), refusal.message);
    }
}

} // namespace
} // namespace brakenvale
