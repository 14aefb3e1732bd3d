/*
 * Checks how user records are read, written, labelled and looked up. One reader takes API records
 * with many key spellings and falls back on odd values; the other takes an older flat layout,
 * refuses some wrong types, and hands a map with API keys to the rules of the first. Written users
 * must come back equal through both, since the cache stores them as JSON text. Further tests feed
 * extreme numbers to the readers of counts, settings and stored drafts, and walk raw hierarchy
 * trees by any id of a user. The tests share no state and can run in any order.
 */
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/hierarchy/user_records.h"
#include "features/user_details/data/user_quantity_settings_repository_impl.h"
#include "features/user_details/data/user_settings_json.h"
#include "features/user_wizard/data/create_user_draft_offline_codec.h"
#include "tests/support/json_text.h"

#include <QCborMap>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brakenvale {
namespace {

// Status follows a rule of precedence: an activity flag outranks the status text, so is_active 0
// with "active" reads as In-Active. A null flag is passed over for the next spelling, and " TRUE "
// counts as true. Without a flag, "In_Active" and "inactive" mean the same, and an unknown word
// such as "suspended" reads as Active.
TEST(UserRecordReader, ApiRecordFieldsByTheirKeys) {
    struct Case {
        const char* record;
        // Each row brings its own check, so it states only the fields its record is about.
        std::function<void(const User&)> check;
    };
    // One second early, as a lower bound for the record whose created date falls back to the time
    // of reading.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // The id comes from the first usable key: a blank profile_user_id gives way to id 7, and
    // auth_id 55 serves when nothing better is present. A name is built from the trimmed first and
    // last names, without a trailing space when one is empty, and goes before "name" and
    // "username".
    const Case cases[] = {
        {R"({"profile_user_id":" ","id":7})", [](const User& u) { EXPECT_EQ(u.id, QStringLiteral("7")); }},
        {R"({"profile_id":12,"id":7,"auth_id":" "})",
         [](const User& u) {
             // profile_id goes before id, and the number 12 becomes text. The blank auth_id reads
             // as none, not as an empty id.
             EXPECT_EQ(u.id, QStringLiteral("12"));
             EXPECT_FALSE(u.authId);
         }},
        {R"({"auth_id":55})", [](const User& u) { EXPECT_EQ(u.id, QStringLiteral("55")); }},
        {R"({"first_name":"  Meera  ","last_name":"","name":"ignored","username":"m1"})",
         [](const User& u) { EXPECT_EQ(u.name, QStringLiteral("Meera")); }},
        {R"({"first_name":"Meera","last_name":" Rao "})",
         [](const User& u) { EXPECT_EQ(u.name, QStringLiteral("Meera Rao")); }},
        {R"({"userName":"c9"})",
         [](const User& u) {
             // A record with nothing but a user name: the name is filled from it, status and
             // leverage get their defaults, and the type stays empty.
             EXPECT_EQ(u.userName, QStringLiteral("c9"));
             EXPECT_EQ(u.name, QStringLiteral("c9"));
             EXPECT_EQ(u.status, QStringLiteral("Active"));
             EXPECT_EQ(u.leverage, QStringLiteral("1:1"));
             EXPECT_EQ(u.type, QString());
         }},
        {R"({"is_active":"yes","status":"inactive"})",
         [](const User& u) { EXPECT_EQ(u.status, QStringLiteral("In-Active")); }},
        {R"({"is_active":0,"status":"active"})",
         [](const User& u) { EXPECT_EQ(u.status, QStringLiteral("In-Active")); }},
        {R"({"isActive":null,"active":" TRUE ","status":"inactive"})",
         [](const User& u) { EXPECT_EQ(u.status, QStringLiteral("Active")); }},
        {R"({"user_status":"In_Active"})", [](const User& u) { EXPECT_EQ(u.status, QStringLiteral("In-Active")); }},
        {R"({"status":"suspended"})", [](const User& u) { EXPECT_EQ(u.status, QStringLiteral("Active")); }},
        {R"({"lvrj":100,"role":"MASTER"})",
         [](const User& u) {
             // A bare number is kept as its digits and not turned into a ratio like the default
             // "1:1".
             EXPECT_EQ(u.leverage, QStringLiteral("100"));
             EXPECT_EQ(u.type, QStringLiteral("Master"));
             EXPECT_TRUE(u.isMaster());
         }},
        {R"({"type":"sub_admin","pl_percent":"12.5","brkPercent":3,"credit":"x","p_l":-4.25,"totalMargin":"100"})",
         [](const User& u) {
             // Role words in server form become display words, here "sub_admin" to "Sub Admin".
             // Numbers are accepted as text, and text that is no number, the credit "x", reads as
             // 0 without spoiling the other fields.
             EXPECT_EQ(u.type, QStringLiteral("Sub Admin"));
             EXPECT_EQ(u.plPercent, 12.5);
             EXPECT_EQ(u.brkPercent, 3);
             EXPECT_EQ(u.credit, 0);
             EXPECT_EQ(u.pl, -4.25);
             EXPECT_EQ(u.totalMargin, 100);
         }},
        // A device type or address of another kind reads as none; the rest of the record stays.
        {R"({"device_type":3,"ip_address":{"v4":"1.2.3.4"},"username":"d"})",
         [](const User& u) {
             EXPECT_FALSE(u.deviceType);
             EXPECT_FALSE(u.ipAddress);
             EXPECT_EQ(u.userName, QStringLiteral("d"));
         }},
        {R"({"deviceType":"desktop","ipAddress":"10.0.0.9","login_id":42,"serverId":"3","is_locked":"true"})",
         [](const User& u) {
             EXPECT_EQ(u.deviceType, QStringLiteral("desktop"));
             EXPECT_EQ(u.ipAddress, QStringLiteral("10.0.0.9"));
             // A numeric login id becomes text, as the other ids do.
             EXPECT_EQ(u.loginId, QStringLiteral("42"));
             EXPECT_EQ(u.serverId, QStringLiteral("3"));
             EXPECT_FALSE(u.isLocked); // only the boolean true locks
         }},
        {R"({"account_type":"  ","tier":" Gold ","serverName":"Main","isLocked":true})",
         [](const User& u) {
             // Blank text in an optional field reads as none, while " Gold " is only trimmed.
             EXPECT_FALSE(u.accountType);
             EXPECT_EQ(u.tier, QStringLiteral("Gold"));
             EXPECT_EQ(u.serverName, QStringLiteral("Main"));
             EXPECT_TRUE(u.isLocked);
         }},
        {R"({"created_at":"2025-03-04T10:20:30Z","last_login_at":"  ","last_login_dt":"2025-03-05 08:00:00"})",
         [](const User& u) {
             // The ending Z makes this a UTC time. Times without a zone, as in the records below,
             // are read as local time.
             EXPECT_EQ(u.createdDate, QDateTime(QDate(2025, 3, 4), QTime(10, 20, 30), Qt::UTC));
             EXPECT_FALSE(u.lastLoginDt); // the first present key is blank
         }},
        {R"({"createdDate":"2025-03-04","lastLoginDateTime":"2025-03-05 08:00:00"})",
         [](const User& u) {
             // A date without a time means the start of that day in local time.
             EXPECT_EQ(u.createdDate, QDate(2025, 3, 4).startOfDay());
             EXPECT_EQ(u.lastLoginDt, QDateTime(QDate(2025, 3, 5), QTime(8, 0)));
         }},
        {R"({"created_date":"2024-12-01T09:30:00.250"})",
         [](const User& u) { EXPECT_EQ(u.createdDate, QDateTime(QDate(2024, 12, 1), QTime(9, 30, 0, 250))); }},
        {R"({"created_at":"not a date","last_login_dt":"nope"})",
         [before](const User& u) {
             // An unreadable created date becomes the time of reading, while an unreadable last
             // login becomes none.
             EXPECT_GE(u.createdDate, before);
             EXPECT_FALSE(u.lastLoginDt);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        c.check(userFromApiRecord(jsonObject(c.record)));
    }
    // The caller's role replaces the record's, an empty one included.
    const QJsonObject master = jsonObject(R"({"role":"MASTER","type":"CLIENT"})");
    EXPECT_EQ(userFromApiRecord(master, QStringLiteral("client")).type, QStringLiteral("Client"));
    // An empty role is not the same as no role argument. Left out, the record's own role decides,
    // as in the table above; given empty, it clears the type.
    EXPECT_EQ(userFromApiRecord(master, QString()).type, QString());
}

// Numbers a server or a stored draft can hold that no whole number of ours can: each reader gives
// its fallback (0 or none), never a wrapped or undefined value; a fraction where a whole number
// belongs is cut toward zero.
TEST(UserRecordReader, HostileNumbersReadAsTheirFallback) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    // One value goes through four readers. The optional columns tell "no number" from 0; the plain
    // ones have only 0 as a fallback.
    struct Case {
        const char* what;
        QJsonValue value;
        qint64 count;                  // userRecordCount
        std::optional<qint64> lenient; // settingsLenientInt
        qint64 quantity;               // UserQuantitySettingsReaders::toInt
        std::optional<int> leverage;   // a stored draft's maxTradeSettingsLeverage
    };
    // The 64-bit limit lies between 9.22e18, which fits, and 2^63, which is one too many. The
    // largest qint64 has no exact double and rounds up to 2^63, so a test of the form "not above
    // the maximum" done in doubles would let 2^63 through. The leverage is an int, so 9.22e18 is
    // already too large for it and reads as none.
    const Case cases[] = {
        {"NaN as text", QJsonValue(QStringLiteral("NaN")), 0, std::nullopt, 0, std::nullopt},
        {"NaN", QJsonValue(kNaN), 0, std::nullopt, 0, std::nullopt},
        {"1e21", QJsonValue(1e21), 0, std::nullopt, 0, std::nullopt},
        {"-1e21", QJsonValue(-1e21), 0, std::nullopt, 0, std::nullopt},
        {"1e21 as text", QJsonValue(QStringLiteral("1e21")), 0, std::nullopt, 0, std::nullopt},
        {"9.22e18", QJsonValue(9.22e18), 9'220'000'000'000'000'000LL, 9'220'000'000'000'000'000LL,
         9'220'000'000'000'000'000LL, std::nullopt},
        {"2^63", QJsonValue(9223372036854775808.0), 0, std::nullopt, 0, std::nullopt},
        // 1.8e308 is beyond the largest double: read, it is infinite.
        {"1.8e308", QJsonValue(std::numeric_limits<double>::infinity()), 0, std::nullopt, 0, std::nullopt},
        {"1.7e308", QJsonValue(1.7e308), 0, std::nullopt, 0, std::nullopt},
        {"-3.07e20", QJsonValue(-3.07e20), 0, std::nullopt, 0, std::nullopt},
        {"fractional", QJsonValue(12.75), 12, 12, 12, 12},
        {"whole", QJsonValue(40), 40, 40, 40, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(userRecordCount(c.value), c.count);
        EXPECT_EQ(settingsLenientInt(c.value), c.lenient);
        EXPECT_EQ(UserQuantitySettingsReaders::toInt(c.value), c.quantity);
        // Drafts are stored as CBOR, which can carry NaN and infinities that JSON text cannot. The
        // same value is put under three keys to cover an optional whole number, a real number and
        // a count in one pass.
        const UserFormState restored = CreateUserDraftOfflineCodec::toState(
            QCborMap{{QStringLiteral("maxTradeSettingsLeverage"), QCborValue::fromJsonValue(c.value)},
                     {QStringLiteral("upperPlSharePct"), QCborValue::fromJsonValue(c.value)},
                     {QStringLiteral("totalSteps"), QCborValue::fromJsonValue(c.value)}});
        EXPECT_EQ(restored.maxTradeSettingsLeverage, c.leverage);
        // A share is a real number, but never a non-finite one; the step count stays the wizard's own.
        EXPECT_TRUE(std::isfinite(restored.upperPlSharePct));
        EXPECT_GE(restored.totalSteps, 1);
    }
}

TEST(UserRecordReader, LegacyLayoutAndItsTextChecks) {
    // The flat layout has its own short keys, such as par_user, pl_pct, tot_margin and
    // ty_off_device. Ids may be numbers and are turned into text; the share "7" may be text and is
    // turned into a number.
    const Result<User> flat = userFromLegacyJson(jsonObject(
        R"({"id":5,"auth_id":105,"user_name":"c1","par_user":"3","user_type":"Client","name":"Ravi","pl_pct":"7",
            "brk_pct":2,"tot_margin":50,"ty_off_device":"mobile","status":"In-Active","tier":" ","is_locked":true,
            "created_date":"2024-01-02T03:04:05","last_login_dt":"garbage"})"));
    ASSERT_TRUE(flat.isOk());
    const User& user = flat.value();
    EXPECT_EQ(user.id, QStringLiteral("5"));
    EXPECT_EQ(user.authId, QStringLiteral("105"));
    EXPECT_EQ(user.parentUser, QStringLiteral("3"));
    EXPECT_EQ(user.type, QStringLiteral("Client"));
    EXPECT_EQ(user.plPercent, 7);
    EXPECT_EQ(user.brkPercent, 2);
    EXPECT_EQ(user.totalMargin, 50);
    EXPECT_EQ(user.deviceType, QStringLiteral("mobile"));
    EXPECT_EQ(user.status, QStringLiteral("In-Active"));
    // Blank text reads as none here too.
    EXPECT_FALSE(user.tier);
    EXPECT_TRUE(user.isLocked);
    EXPECT_EQ(user.createdDate, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    ASSERT_TRUE(user.lastLoginDt); // present but unreadable: the reading time
    // The API reader gives none for the same kind of text. Five seconds of slack keep a slow run
    // from failing.
    EXPECT_GE(*user.lastLoginDt, QDateTime::currentDateTime().addSecs(-5));

    // A map with an API key is an API record (the role mapped, the flag read).
    const Result<User> api = userFromLegacyJson(jsonObject(R"({"username":"x","role":"MASTER","is_active":false})"));
    ASSERT_TRUE(api.isOk());
    EXPECT_EQ(api.value().type, QStringLiteral("Master"));
    EXPECT_EQ(api.value().status, QStringLiteral("In-Active"));

    // In these four fields a value that is not text fails the whole record, where the API reader
    // would convert a number: it turns a leverage of 100 into "100".
    for (const char* bad : {R"({"user_name":5})", R"({"type":true})", R"({"leverage":100})", R"({"status":1})"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(userFromLegacyJson(jsonObject(bad)).isFailure());
    }
    const Result<User> device = userFromLegacyJson(jsonObject(R"({"user_name":"d","device_type":7})"));
    ASSERT_TRUE(device.isOk());
    // The device type is exempt from that strictness: a number there reads as none and the record
    // still succeeds.
    EXPECT_FALSE(device.value().deviceType);
}

// Fills the fields with values that differ from the readers' defaults (In-Active, 1:50, locked),
// so a field dropped on the way out or in breaks the equality check. One time is local and has
// milliseconds, the other is UTC, to cover both written forms.
User fullUser() {
    User user;
    user.id = QStringLiteral("41");
    user.authId = QStringLiteral("1041");
    user.userName = QStringLiteral("m41");
    user.parentUser = QStringLiteral("2");
    user.type = QStringLiteral("Master");
    user.name = QStringLiteral("Meera Rao");
    user.plPercent = 12.5;
    user.brkPercent = 2.25;
    user.leverage = QStringLiteral("1:50");
    user.credit = 100000.75;
    user.pl = -250.5;
    user.equity = 99750.25;
    user.totalMargin = 5000;
    user.usedMargin = 1200.5;
    user.freeMargin = 3799.5;
    user.createdDate = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10));
    user.lastLoginDt = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC);
    user.deviceType = QStringLiteral("desktop");
    user.ipAddress = QStringLiteral("10.1.2.3");
    user.status = QStringLiteral("In-Active");
    user.loginId = QStringLiteral("L41");
    user.accountType = QStringLiteral("Demo");
    user.tier = QStringLiteral("Gold");
    user.serverId = QStringLiteral("3");
    user.serverName = QStringLiteral("Main");
    user.isLocked = true;
    return user;
}

// Compares whole users, so a field added to User has to be written and read under matching keys
// for this to keep passing.
TEST(UserRecordWriter, WrittenUsersReadBackWhole) {
    const User user = fullUser();
    const QJsonObject json = userToJson(user);
    // Milliseconds are written with three digits, so 10 ms becomes ".010". A local time is written
    // without a zone and a UTC time with Z, which is how the readers tell them apart again.
    EXPECT_EQ(json.value(QLatin1String("created_date")).toString(), QStringLiteral("2024-05-06T07:08:09.010"));
    EXPECT_EQ(json.value(QLatin1String("last_login_dt")).toString(), QStringLiteral("2025-01-02T03:04:05.000Z"));
    // Through JSON text, as the cache stores it.
    const QJsonObject stored = QJsonDocument::fromJson(QJsonDocument(json).toJson()).object();
    // The role argument replaces the stored one, so the user's own type is passed in, and mapping
    // "Master" must give "Master" again.
    EXPECT_EQ(userFromApiRecord(stored, user.type), user);
    const Result<User> legacy = userFromLegacyJson(stored);
    ASSERT_TRUE(legacy.isOk());
    // The same text is read without a role argument, so here the type has to come from the stored
    // record itself.
    EXPECT_EQ(legacy.value(), user);

    // The optional ids are left out when absent; the times and device read back as none.
    User bare;
    bare.id = QStringLiteral("9");
    bare.userName = QStringLiteral("c9");
    // A fixed date keeps the comparison below exact, since a date that cannot be read would become
    // the current time.
    bare.createdDate = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    const QJsonObject written = userToJson(bare);
    for (const char* key : {"auth_id", "login_id", "account_type", "tier", "server_id", "server_name"})
        EXPECT_FALSE(written.contains(QLatin1String(key))) << key;
    // For a missing key value() gives undefined, for which isNull() is false. So this also checks
    // that the key is written, with an explicit null.
    EXPECT_TRUE(written.value(QLatin1String("last_login_dt")).isNull());
    // The empty role keeps the type empty, as it is in the bare user.
    EXPECT_EQ(userFromApiRecord(written, QString()), bare);
}

// The originals are const, so a change has to come back as a new user.
TEST(UserRecordCopies, CopiesChangeOneField) {
    const User user = fullUser();
    const User share = user.withPlPercent(40);
    EXPECT_EQ(share.plPercent, 40);
    // Setting the old share again gives an equal user, which shows that the copy altered no other
    // field.
    EXPECT_EQ(share.withPlPercent(user.plPercent), user);
    const User active = user.withStatus(QStringLiteral("Active"));
    // isActive() goes by the status text, so changing that text is enough to switch it.
    EXPECT_TRUE(active.isActive());
    EXPECT_EQ(active.withStatus(user.status), user);
}

// Makes a tree node with only the fields that matter for labels; the others keep their defaults.
UserHierarchyNode labelNode(const char* type, const char* userName, const char* name, double share) {
    UserHierarchyNode node;
    node.user.type = QString::fromLatin1(type);
    node.user.userName = QString::fromLatin1(userName);
    node.user.name = QString::fromLatin1(name);
    node.plSharePct = share;
    return node;
}

// A row label is built from the type, the user name, the name and, for masters, the share. The
// share moves: without a name it stands inside the brackets, "(m1 - 12.5%)", with one it goes to
// the end. A client shows the name in place of the user name, and falls back to the user name when
// there is none.
TEST(UserLabels, RowLabelsSharesAndDetailsHeaders) {
    struct Case {
        UserHierarchyNode node;
        bool self;
        const char* label;
    };
    // The type is shown as spelled, but "MASTER" still counts as a master and gets its share.
    // Empty parts leave no stray brackets or dashes: with neither type nor name only "a1" remains.
    const Case cases[] = {
        {labelNode("Master", "m1", "", 12.5), false, "Master (m1 - 12.5%)"},
        {labelNode("Master", "m1", " Meera ", 40), false, "Master (m1) - Meera - 40%"},
        {labelNode("MASTER", "", "Meera", 25), false, "MASTER Meera - 25%"},
        {labelNode("Client", "c1", "Ravi", 0), false, "Client - Ravi"},
        {labelNode("Client", "c1", "", 0), true, "Client - c1 (You)"},
        {labelNode("", "a1", "Asha", 0), false, "(a1) - Asha"},
        {labelNode("", "a1", "", 0), false, "a1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.node.rowLabel(c.self), QString::fromLatin1(c.label));
    EXPECT_EQ(UserHierarchyNode::formatSharePct(25.0), QStringLiteral("25"));
    EXPECT_EQ(UserHierarchyNode::formatSharePct(12.5), QStringLiteral("12.5"));
    // The share is printed with as many digits as the double needs and is not rounded, so the
    // error of adding 0.1 and 0.2 shows. Whole values drop the fraction, as 25.0 does.
    EXPECT_EQ(UserHierarchyNode::formatSharePct(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(UserHierarchyNode::formatSharePct(-3), QStringLiteral("-3"));

    User master;
    master.type = QStringLiteral("Master");
    master.userName = QStringLiteral("m1");
    master.name = QStringLiteral("Meera");
    master.plPercent = 25;
    EXPECT_EQ(master.detailsHeaderLabelWith(), QStringLiteral("m1 (Meera - 25%)"));
    // A name that equals the user name apart from letter case is left out, so the header does not
    // read "m1 (M1 - 12.5%)".
    master.name = QStringLiteral("M1");
    master.plPercent = 12.5;
    EXPECT_EQ(master.detailsHeaderLabelWith(), QStringLiteral("m1 - 12.5%"));
    // A given name and share take the place of the user's own, and the name is trimmed first.
    EXPECT_EQ(master.detailsHeaderLabelWith(QStringLiteral(" Other "), 30.0), QStringLiteral("m1 (Other - 30%)"));
    User client;
    client.type = QStringLiteral("Client");
    client.name = QStringLiteral("Ravi");
    // Without a user name the name stands alone, and a client gets no share.
    EXPECT_EQ(client.detailsHeaderLabelWith(), QStringLiteral("Ravi"));
}

// Covers the shapes a user list can arrive in, the message of a refused list, and the searches
// over the untyped tree, where a user may be known by several ids.
TEST(UserListReplies, RecordsMessagesAndRawTreeLookups) {
    // The bare 3 is skipped, so only the two objects count.
    EXPECT_EQ(extractUserListRecords(jsonObject(R"({"users":[{"id":1},3,{"id":2}]})")).size(), 2);
    EXPECT_EQ(extractUserListRecords(jsonObject(R"({"data":[{"id":1}]})")).size(), 1);
    EXPECT_EQ(extractUserListRecords(jsonObject(R"({"data":{"items":[{"id":1},{"id":2}]}})")).size(), 2);
    // The right keys with the wrong kinds of value, an object and a text where lists belong, give
    // no records instead of an error.
    EXPECT_TRUE(extractUserListRecords(jsonObject(R"({"records":{"id":1},"data":{"records":"x"}})")).isEmpty());
    EXPECT_TRUE(extractUserListRecords(QJsonValue(QJsonArray{1})).isEmpty());
    // The blank top-level message is passed over for the one nested in "error". In the next check
    // "error" is plain text, which is not used as a message.
    EXPECT_EQ(userListErrorMessage(jsonObject(R"({"message":"  ","error":{"message":" Boom "}})")),
              QStringLiteral("Boom"));
    EXPECT_FALSE(userListErrorMessage(jsonObject(R"({"error":"text"})")));

    // The tree holds each difficulty once: a master with three different ids, a user 31 listed
    // under two roles, a client, and a node whose user is not an object.
    const QList<QJsonObject> roots = {jsonObject(R"({"role":"ADMIN","user":{"id":2,"login_id":"L2"},"children":[
        {"role":"MASTER","user":{"profile_user_id":"30","id":3,"login_id":"L3"},"children":[
            {"role":"sub_master","user":{"id":31}},
            {"role":"CLIENT","user":{"id":50}},
            {"role":"MASTER","user":{"id":31}}]},
        {"role":"MASTER","user":"not an object"}]})")};
    // The aliases keep the order profile id, id, login id. The auth_id 30 adds nothing, because
    // the trimmed profile id is already "30" and text and number compare alike.
    EXPECT_EQ(hierarchyUserIdAliases(jsonObject(R"({"profile_user_id":" 30 ","id":3,"auth_id":30,"login_id":"L3"})")),
              (QStringList{QStringLiteral("30"), QStringLiteral("3"), QStringLiteral("L3")}));
    // Any alias finds the node, here the login id, but the answer is the profile id 30 and not the
    // plain id 3.
    EXPECT_EQ(resolveHierarchyProfileUserId(roots, QStringLiteral(" L3 ")), QStringLiteral("30"));
    EXPECT_FALSE(findRawHierarchyNodeByUserId(roots, QStringLiteral(" ")));
    const QList<User> masters = collectAllMastersFromRawRoots(roots);
    // The admin and the client are no masters, the node without a user object is skipped, and user
    // 31 counts once. The first mention wins, which is why its type is Sub Master and not Master.
    ASSERT_EQ(masters.size(), 2);
    EXPECT_EQ(masters[0].id, QStringLiteral("30"));
    EXPECT_EQ(masters[1].id, QStringLiteral("31"));
    EXPECT_EQ(masters[1].type, QStringLiteral("Sub Master"));
    // Plain id 3 leads to the node of master 30, so the search goes by the aliases and not only by
    // the preferred id.
    const std::optional<QJsonObject> master = findRawHierarchyNodeByUserId(roots, QStringLiteral("3"));
    ASSERT_TRUE(master);
    // Below that node stands one distinct master, 31. A count of 1 therefore means that the node
    // itself is not part of its own subtree list.
    EXPECT_EQ(collectAllMastersInRawSubtree(*master).size(), 1);
}

} // namespace
} // namespace brakenvale
