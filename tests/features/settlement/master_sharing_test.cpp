/*
 * Checks the sharing feature below its widgets: readers that turn a status and JSON body into a
 * result, input checks and request bodies, and the bloc that holds users, table entries and the
 * selection. Reader tests are plain calls. Bloc tests post events and wait until the state, or a
 * counter in the fake repository, shows how far the read has come. The fake picks its reply by
 * call number and can delay or fail it, which is how overlapping and failed reads are played out.
 */
#include "features/settlement/presentation/master_sharing_bloc.h"
#include "tests/support/decimal_text.h"
#include "tests/support/json_text.h"
#include "tests/support/run_task.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using std::chrono::milliseconds;

// Feeds the reader mixed field types: ids as text or number, a fractional auth_id (9.7 reads as
// 9), and is_active as padded text or 1. Entries that are not objects are dropped without failing
// the whole reply.
TEST(MasterSharingReaders, UsersAndTheirMasters) {
    const Result<QList<RootIntroducer>> read = readRootIntroducersReply(200, jsonValue(R"({"data": {"records": [
        {"id": "4", "auth_id": 9.7, "username": "tp", "display_name": "  ", "name": " Third ", "role": " introducer ",
         "is_active": " TRUE ", "introduced_master_count": 0, "introduced_masters": [
            {"root_master_profile_id": 11, "root_master_username": "rm11", "share_pct": "12.5"},
            "skip", {"root_master_profile_id": "12", "share_pct": "abc"}]},
        "plain text",
        {"id": 11, "username": "rm11", "role": "MASTER", "is_active": 1, "introduced_master_count": 5,
         "introduced_masters": [{"share_pct": 7}]},
        {"id": 12, "username": "  ", "role": "MASTER", "is_active": "yes"}]}})"));
    ASSERT_TRUE(read.isOk());
    const QList<RootIntroducer>& users = read.value();
    ASSERT_EQ(users.size(), 3) << "a text among the records is skipped";
    const RootIntroducer& tp = users[0];
    EXPECT_EQ(tp.id, 4);
    EXPECT_EQ(tp.authId, 9);
    EXPECT_TRUE(tp.isActive);
    EXPECT_TRUE(tp.isRootIntroducer());
    // The display name is blank, so the label falls back to the trimmed `name`, ahead of the
    // username tp. A user with role MASTER and only a username gets that name with the suffix (M),
    // as rm11 shows below.
    EXPECT_EQ(tp.listLabel(), QStringLiteral("Third"));
    EXPECT_EQ(tp.introducedMasterCount, 2) << "a count below 1 counts the masters listed";
    EXPECT_EQ(tp.introducedMasters[0].sharePct, decimalAmount("12.5"));
    EXPECT_EQ(tp.introducedMasters[1].rootMasterProfileId, 12);
    // A share that cannot be read becomes the default amount; the master itself stays in the list.
    EXPECT_EQ(tp.introducedMasters[1].sharePct, DecimalAmount());
    // A count of 1 or more is taken as sent, here 5, although only one master is listed.
    EXPECT_EQ(users[1].introducedMasterCount, 5);
    EXPECT_TRUE(users[1].isActive);
    EXPECT_EQ(users[1].listLabel(), QStringLiteral("rm11 (M)"));
    EXPECT_FALSE(users[2].isActive) << "yes is not true";
    EXPECT_EQ(users[2].listLabel(), QString()) << "no label, no suffix";

    // The list may also sit directly under `data`, without `records`.
    const Result<QList<RootIntroducer>> dataAsList = readRootIntroducersReply(200, jsonValue(R"({"data": []})"));
    ASSERT_TRUE(dataAsList.isOk());
    EXPECT_TRUE(dataAsList.value().isEmpty());
}

// A status outside success decides first and the body then only supplies the text; the `success`
// flag matters once the status is good.
TEST(MasterSharingReaders, RepliesJudgedByStatusThenEnvelope) {
    struct Case {
        const char* name;
        int status;
        QJsonValue body;
        std::string expected; // "ok" or the failure's text
    };
    // The prefix keeps a success apart from a failure that carries the same text.
    const auto assign = [](int status, const QJsonValue& body) {
        const Result<QString> r = readAssignRootMasterReply(status, body);
        return r.isOk() ? std::string("ok:") + r.value().toStdString() : r.failure().message().toStdString();
    };
    // The first case has a blank `message`, so `error` is used. With no usable text the fallback
    // names the status, as in (404), while a refusal under status 200 gets the fallback without a
    // number. A missing `success` counts as success; only an explicit false refuses.
    const QList<Case> cases = {
        {"server text under error", 409, jsonValue(R"({"message": "  ", "error": "Share total exceeds 100"})"),
         "Share total exceeds 100"},
        {"empty 404", 404, QJsonValue(QString()), "Failed to assign master (404)."},
        {"plain text body", 500, QJsonValue(QStringLiteral("  boom ")), "boom"},
        {"no status", 0, QJsonValue(), "Failed to assign master (0)."},
        {"not an object", 200, QJsonValue(QStringLiteral("ok")), "API must return a JSON object (got string)."},
        {"success false", 200, jsonValue(R"({"success": false})"), "Failed to assign master."},
        {"success false with message", 200, jsonValue(R"({"success": false, "message": "Locked"})"), "Locked"},
        {"missing success", 200, jsonValue(R"({})"), "ok:Root master introducer assigned."},
        {"server message", 201, jsonValue(R"({"success": true, "message": "Tied."})"), "ok:Tied."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(assign(c.status, c.body), c.expected) << c.name;

    const Result<QString> update = readUpdateRootMasterReply(200, jsonValue(R"({"success": true})"));
    EXPECT_EQ(update.value(), QStringLiteral("Root master introducer assignment updated."));
    EXPECT_EQ(readUpdateRootMasterReply(422, QJsonValue()).failure().message(),
              QStringLiteral("Failed to update assignment (422)."));
    EXPECT_EQ(readRootIntroducersReply(503, QJsonValue()).failure().message(),
              QStringLiteral("Failed to load third parties (503)."));
    EXPECT_EQ(readCreateRootIntroducerReply(200, jsonValue(R"({"success": false})")).failure().message(),
              QStringLiteral("Failed to create third party."));
    // An accepted create must also bring the new user as an object; an empty list under `data`
    // turns the reply into a failure.
    EXPECT_EQ(readCreateRootIntroducerReply(200, jsonValue(R"({"success": true, "data": []})")).failure().message(),
              QStringLiteral("Invalid create third party response."));
    const Result<RootIntroducer> created =
        readCreateRootIntroducerReply(201, jsonValue(R"({"success": true, "data": {"id": 30, "username": "n"}})"));
    ASSERT_TRUE(created.isOk());
    EXPECT_EQ(created.value().id, 30);
}

// The checks report one problem at a time, username before display name. Blanks around both names
// are trimmed for the check and for the body, but the password is sent as it is, even a single
// blank.
TEST(MasterSharingReaders, InputChecksBodiesAndShareText) {
    CreateRootIntroducerParams create{QStringLiteral("  "), QString(), QString()};
    EXPECT_EQ(createRootIntroducerInputError(create), QStringLiteral("Please enter a username."));
    create = {QStringLiteral(" tp "), QStringLiteral(" "), QStringLiteral("  ")};
    EXPECT_EQ(createRootIntroducerInputError(create), QStringLiteral("Please enter a display name."));
    create.displayName = QStringLiteral(" Third Party ");
    EXPECT_EQ(createRootIntroducerInputError(create), QString()) << "a password of one blank passes";
    EXPECT_EQ(create.toJson(), (QJsonObject{{"username", "tp"}, {"password", " "}, {"display_name", "Third Party"}}));

    // With both ids 0 the missing master is reported first; the introducer is looked at only once
    // the master is set, as with 5 and 0.
    EXPECT_EQ(assignRootMasterInputError({0, 0, {}}), QStringLiteral("Please select a master."));
    EXPECT_EQ(assignRootMasterInputError({5, 0, {}}), QStringLiteral("Invalid introducer."));
    EXPECT_EQ(updateRootMasterInputError({0, {}}), QStringLiteral("Please select a master."));
    const AssignRootMasterIntroducerParams assign{5, 4, decimalAmount("12.5")};
    // The master's id is left out of the body, and the share is a JSON number, not text.
    EXPECT_EQ(assign.toJson(), (QJsonObject{{"introducer_profile_id", 4}, {"share_pct", 12.5}}));
    EXPECT_EQ(UpdateRootMasterIntroducerParams({5, decimalAmount("7")}).toJson(), (QJsonObject{{"share_pct", 7}}));

    // Whole numbers show no decimals, others exactly two. Halves round away from zero: 7.505 gives
    // 7.51 and -2.125 gives -2.13.
    const QList<std::pair<const char*, const char*>> shown = {
        {"10", "10"}, {"12.5", "12.50"}, {"7.505", "7.51"}, {"0", "0"}, {"-2.125", "-2.13"}};
    for (const auto& [in, out] : shown)
        EXPECT_EQ(masterSharePctText(decimalAmount(in)), QString::fromLatin1(out)) << in;
}

// Only the read does real work. The bloc under test is built from GetRootIntroducers alone, so the
// three writes just return empty successes.
class SharingFakeRepository : public SettlementMasterSharingRepository {
public:
    QList<QList<RootIntroducer>> replies; // taken in turn; the last one repeats
    bool fail = false;
    // Gets the call number, starting at 0, so a test can make one read slower than another.
    std::function<milliseconds(int call)> delay = [](int) { return milliseconds(0); };
    int asked = 0;
    int answered = 0;
    QCoro::Task<Result<QList<RootIntroducer>>> getRootIntroducers() override {
        // Numbered before the wait, so overlapping reads keep the reply that belongs to their
        // order of asking, whichever answers first.
        const int call = asked++;
        const milliseconds wait = delay(call);
        co_await QCoro::sleepFor(wait);
        ++answered;
        // Read after the wait, so changing `fail` also affects a read that is still under way.
        if (fail)
            co_return ServerFailure(QStringLiteral("Failed to load third parties (500)."));
        // Call 5 with two replies gives index 1, the last one. With no replies the index is -1 and
        // value() returns an empty list.
        QList<RootIntroducer> copy = replies.value(qMin(call, int(replies.size()) - 1));
        co_return copy;
    }
    QCoro::Task<Result<RootIntroducer>> createRootIntroducer(CreateRootIntroducerParams) override {
        co_return RootIntroducer{};
    }
    QCoro::Task<Result<QString>> assignRootMasterIntroducer(AssignRootMasterIntroducerParams) override {
        co_return QString();
    }
    QCoro::Task<Result<QString>> updateRootMasterIntroducer(UpdateRootMasterIntroducerParams) override {
        co_return QString();
    }
};

RootIntroducer sharingUser(qint64 id, const char* name, const char* role, int count = 0) {
    RootIntroducer u;
    u.id = id;
    u.username = QString::fromLatin1(name);
    u.role = QString::fromLatin1(role);
    u.introducedMasterCount = count;
    return u;
}

class MasterSharingBlocTest : public ::testing::Test {
protected:
    void SetUp() override {
        repo = std::make_shared<SharingFakeRepository>();
        // The count is 3 but only one master is listed, so a test can tell whether an entry shows
        // the count or the length of the list.
        RootIntroducer first = sharingUser(4, "tp4", "ROOT_INTRODUCER", 3);
        first.introducedMasters = {{11, QStringLiteral("rm11"), decimalAmount("12.5"), 0, QString()}};
        // The root master sits between two introducers, so the numbering 1, 2 comes out right only
        // if it is left out before counting. Both role spellings count as introducer.
        repo->replies = {{first, sharingUser(11, "rm11", "MASTER"), sharingUser(6, "tp6", "introducer")}};
        bloc = std::make_unique<SettlementMasterSharingBloc>(std::make_shared<GetRootIntroducers>(repo));
    }
    // Joins index and name, as in 1:tp4, so one comparison covers which rows are shown, their
    // order and their numbering.
    QStringList entryNames() const {
        QStringList names;
        for (const MasterSharingEntry& e : bloc->state().entries)
            names.append(QStringLiteral("%1:%2").arg(e.index).arg(e.name));
        return names;
    }
    std::shared_ptr<SharingFakeRepository> repo;
    std::unique_ptr<SettlementMasterSharingBloc> bloc;
};

TEST_F(MasterSharingBlocTest, LoadNumbersIntroducersAndSelectionNarrowsTheRows) {
    bloc->add(LoadMasterSharingDataEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().isLoaded(); }));
    EXPECT_EQ(entryNames(), (QStringList{"1:tp4", "2:tp6"}));
    EXPECT_EQ(bloc->state().assignableUsers.size(), 3);
    EXPECT_EQ(bloc->state().assignableUsers[1], (MasterUser{"11", "rm11 (M)"}));
    const MasterSharingEntry& first = bloc->state().entries.first();
    EXPECT_EQ(first.masterCount, 3);
    EXPECT_EQ(first.masters, (QList<AssignedMaster>{{"11", "rm11", decimalAmount("12.5")}}));

    // With an empty id the label is looked up among the users, which yields id 11.
    bloc->add(SelectMasterEvent{QString(), QStringLiteral("rm11 (M)")});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().selectedMasterName == QStringLiteral("rm11 (M)"); }));
    EXPECT_TRUE(bloc->state().entries.isEmpty()) << "a root master has no row of its own";
    EXPECT_EQ(bloc->state().selectedMasterId, QStringLiteral("11"));

    // Here the id decides and the unknown name is merely kept. The remaining row is numbered anew,
    // so tp6 moves from 2 to 1.
    bloc->add(SelectMasterEvent{QStringLiteral("6"), QStringLiteral("nobody")});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().selectedMasterName == QStringLiteral("nobody"); }));
    EXPECT_EQ(entryNames(), (QStringList{"1:tp6"}));
}

TEST_F(MasterSharingBlocTest, RefreshKeepsSelectionSurvivesFailureAndNarrowsToANewUser) {
    bloc->add(LoadMasterSharingDataEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().isLoaded(); }));
    bloc->add(SelectMasterEvent{QStringLiteral("4"), QStringLiteral("tp4")});
    repo->fail = true;
    bloc->add(RefreshRootIntroducersEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return repo->answered == 2; }));
    // A condition that never holds keeps the event loop running for the full 5 ms. `answered`
    // rises before the result reaches the bloc, which needs this time to act on it.
    test::waitUntil([] { return false; }, milliseconds(5));
    EXPECT_EQ(entryNames(), (QStringList{"1:tp4"}));
    EXPECT_EQ(bloc->state().users.size(), 3) << "a failed refresh keeps the list";

    repo->fail = false;
    const RootIntroducer added = sharingUser(30, "new", "ROOT_INTRODUCER");
    // The next read is call 2; with two replies its index is 1, so it gets the longer list.
    repo->replies.append(repo->replies.first() + QList<RootIntroducer>{added});
    // The event carries the new user, which moves the selection from tp4 to it; the refresh
    // without a user above left the selection alone.
    bloc->add(RefreshRootIntroducersEvent{added});
    ASSERT_TRUE(test::waitUntil([&] { return repo->answered == 3; }));
    test::waitUntil([] { return false; }, milliseconds(5));
    EXPECT_EQ(entryNames(), (QStringList{"1:new"}));
    EXPECT_EQ(bloc->state().selectedMasterName, QStringLiteral("new"));
}

// Starts a load and a refresh at once and requires the refresh's list to stay, whichever read
// answers first.
TEST_F(MasterSharingBlocTest, AnOlderListNeverReplacesTheNewerOne) {
    for (int round = 0; round < 200; ++round) {
        // A new repository restarts the call numbers, so call 0 is the load in each round; the
        // bloc has to be rebuilt as well, since it reads through the old one.
        repo = std::make_shared<SharingFakeRepository>();
        // The first read answers with the old list, later, in a random order against the refresh.
        repo->replies = {{sharingUser(1, "old", "INTRODUCER")}, {sharingUser(2, "new", "INTRODUCER")}};
        // Yields 0, 1 or 2. At 0 the load waits 0 ms and the refresh 1 ms; at 1 or 2 the refresh
        // waits 0 ms and the old list comes in late, the case in which it has to be dropped.
        const int slow = int(QRandomGenerator::global()->bounded(0, 3));
        repo->delay = [slow](int call) { return milliseconds(call == 0 ? slow : 1 - qMin(slow, 1)); };
        bloc = std::make_unique<SettlementMasterSharingBloc>(std::make_shared<GetRootIntroducers>(repo));
        bloc->add(LoadMasterSharingDataEvent{});
        bloc->add(RefreshRootIntroducersEvent{});
        ASSERT_TRUE(test::waitUntil([&] { return repo->answered == 2; }));
        test::waitUntil([] { return false; }, milliseconds(3));
        ASSERT_EQ(entryNames(), (QStringList{"1:new"})) << "round " << round;
    }
}

// Unlike a failed refresh, which keeps the list, a failure with nothing loaded yet moves the bloc
// to the failure phase with the repository's text unchanged.
TEST_F(MasterSharingBlocTest, AFailedFirstLoadIsShown) {
    repo->fail = true;
    bloc->add(LoadMasterSharingDataEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().phase == LoadStatus::failure; }));
    EXPECT_EQ(bloc->state().message, QStringLiteral("Failed to load third parties (500)."));
}

} // namespace
} // namespace brakenvale
