// The create-user draft's replies and bodies, the trigger definitions and the brokers as read.
#include "tests/features/users/user_create_draft_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// A reply body as the request layer hands it over: JSON when it looks like JSON, else text.
QJsonValue draftBody(const char* text) {
    const QByteArray bytes(text);
    // An opening brace is the one thing that makes a body JSON here. "Bad Gateway", "created" and
    // the empty body of the status 0 row become JSON strings, and so would an array such as [1].
    // Blanks are trimmed for this look only, so a text body keeps its own.
    if (bytes.trimmed().startsWith('{'))
        return draftJson(text);
    return QString::fromUtf8(bytes);
}

// Whole reply roots go through the parser and come back as drafts or as a failure text. The table
// covers ids, version and issues; the parts after it cover sections and the spread import, which
// reads its draft by the same layout.
TEST(UserCreateDraftReading, DraftRepliesReadIntoDrafts) {
    // An empty text, a version of 0 and an unset id are what a reply without that field must read
    // as. In a row with a failure text the other expectations are not compared.
    struct Case {
        const char* name;
        const char* root;
        QString id;
        QString currentStep;
        qint64 version;
        std::optional<qint64> profileId;
        std::optional<qint64> authId;
        std::optional<qint64> loginId;
        QStringList issues;
        QString failure; // when the reading fails
    };
    // An id is looked for in the draft, then in data's user, then in the root's users, and within
    // one object the first key present decides. So profile_user_id 0 hides profile_id 55 and the
    // search moves on to the text "77". In the row with all sources, auth 5 from the draft beats
    // 6, login "8" from data's user beats 9, and the profile is found no earlier than
    // created_user, giving 10 and not 11.
    const Case cases[] = {
        {"a bare draft in data",
         R"({"success":true,"data":{"id":12,"current_step":"exchange_allow"}})",
         "12",
         "exchange_allow",
         0,
         {},
         {},
         {},
         {},
         {}},
        {"a text draft is ignored",
         R"({"data":{"draft":"x","id":"d-1","version":3.9}})",
         "d-1",
         "",
         3,
         {},
         {},
         {},
         {},
         {}},
        {"the first key of a pair decides",
         R"({"data":{"draft":{"id":1,"profile_user_id":0,"profile_id":55},
                                                 "user":{"profile_id":"77"}}})",
         "1",
         "",
         0,
         77,
         {},
         {},
         {},
         {}},
        {"the draft's ids come first, then data's users, then the root's",
         R"({"data":{"draft":{"id":1,"auth_id":5},"user":{"auth_user_id":6,"login_id":"8"}},
             "created_user":{"login_id":9,"profile_user_id":10},"createdUser":{"user_id":11}})",
         "1",
         "",
         0,
         10,
         5,
         8,
         {},
         {}},
        {"non-numbers and zero give no id",
         R"({"data":{"profile_user_id":"x","auth_user_id":-4,"user_id":true}})",
         "",
         "",
         0,
         {},
         {},
         {},
         {},
         {}},
        {"an invalid draft takes the root's message once",
         R"({"message":" Fix it ","data":{"is_valid":false,"validation_errors":{"issues":["A",3]}}})",
         "",
         "",
         0,
         {},
         {},
         {},
         QStringList{"A", "3", "Fix it"},
         {}},
        {"an equal issue is not added again",
         R"({"message":"A","data":{"validation_errors":{"issues":["A"],"missing_sections":["x"]}}})",
         "",
         "",
         0,
         {},
         {},
         {},
         QStringList{"A"},
         {}},
        {"a valid draft keeps its errors",
         R"({"message":"Saved","data":{"is_valid":true}})",
         "",
         "",
         0,
         {},
         {},
         {},
         {},
         {}},
        {"issues that are not a list",
         R"({"message":"m","data":{"validation_errors":{"issues":"A"}}})",
         "",
         "",
         0,
         {},
         {},
         {},
         {},
         "The draft's validation issues are not a list (got string)."},
        {"a version as text",
         R"({"data":{"version":"3"}})",
         "",
         "",
         0,
         {},
         {},
         {},
         {},
         "The draft's version is not a number (got string)."},
        {"data that is not an object", R"({"data":[1]})", "", "", 0, {}, {}, {}, {}, "Invalid user draft response."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<UserCreateDraft> read = parseUserCreateDraftData(draftJson(c.root));
        // A failed reading holds no draft, so these rows stop at the message and never reach
        // value().
        if (!c.failure.isEmpty()) {
            ASSERT_TRUE(read.isFailure());
            EXPECT_EQ(read.failure().message(), c.failure);
            continue;
        }
        // The fatal check guards value() below. It also ends the whole test, so the rows after a
        // wrongly failing one are not run.
        ASSERT_TRUE(read.isOk());
        const UserCreateDraft& d = read.value();
        // The id is compared as text because replies send it both ways: the number 12 and the text
        // "d-1" both have to fit.
        EXPECT_EQ(d.id, c.id);
        EXPECT_EQ(d.currentStep, c.currentStep);
        EXPECT_EQ(d.version, c.version);
        EXPECT_EQ(d.createdProfileId, c.profileId);
        EXPECT_EQ(d.createdAuthUserId, c.authId);
        EXPECT_EQ(d.createdLoginId, c.loginId);
        // The issues are compared as draftIssues() gives them, in order. In the "Fix it" row that
        // is "A", then the number 3 as "3", then the root's message with its blanks trimmed.
        EXPECT_EQ(draftIssues(d), c.issues);
    }

    // A valid draft's errors stay exactly as sent; the sections and their first match.
    const UserCreateDraft full = parseUserCreateDraftData(draftJson(R"({"message":"m","data":{"draft":{
        "is_valid":true,"validation_errors":{"issues":[]},"completed_steps":["a",7],"sections":[
        {"id":4,"section_key":"personal_details","payload":{"name":"A"},"is_valid":true},"skip",
        {"section_key":"personal_details","payload":{"name":"B"},"is_valid":"true"},
        {"section_key":"trade_settings","payload":[1]}]}}})"))
                                     .value();
    // The root's message "m" must not show up here, because the draft says it is valid.
    EXPECT_EQ(draftIssues(full), QStringList());
    EXPECT_EQ(full.completedSteps, (QStringList{"a", "7"}));
    // Four entries were sent and the bare text "skip" is dropped, so index 1 is the second
    // personal_details and index 2 is trade_settings. The size has to hold before the list is
    // indexed.
    ASSERT_EQ(full.sections.size(), 3);
    EXPECT_EQ(full.sections[0].id, QStringLiteral("4"));
    EXPECT_FALSE(full.sections[1].isValid) << "only the literal true";
    // Two sections share this key. The first in the order sent wins, so the name is "A" and not
    // "B".
    EXPECT_EQ(full.sectionPayload(QStringLiteral("personal_details")), draftJson(R"({"name":"A"})"));
    // A payload that is not an object, here the list [1], reads as an empty object. That differs
    // from the next check, where no section has the key and there is no value at all.
    EXPECT_EQ(full.sectionPayload(QStringLiteral("trade_settings")), QJsonObject());
    EXPECT_FALSE(full.sectionPayload(QStringLiteral("exchange_allow")));

    // The import reply carries the draft directly in data, beside the count, so one object serves
    // both readings.
    const Result<SpreadSettingsImportResult> imported =
        parseSpreadSettingsImportResponse(draftJson(R"({"data":{"id":3,"saved_count":4.7}})"));
    ASSERT_TRUE(imported.isOk());
    // A fraction is cut off, not rounded: 4.7 gives 4, just as the version 3.9 gives 3 in the
    // table above.
    EXPECT_EQ(imported.value().savedCount, 4);
    EXPECT_EQ(imported.value().draft.id, QStringLiteral("3"));
    EXPECT_EQ(parseSpreadSettingsImportResponse(draftJson(R"({"data":"x"})")).failure().message(),
              QStringLiteral("Invalid spread settings import response."));
    // A count sent as text fails the whole import reading instead of passing as 0, the same
    // strictness the version gets.
    EXPECT_TRUE(parseSpreadSettingsImportResponse(draftJson(R"({"data":{"saved_count":"4"}})")).isFailure());
}

// Checks how a status and a body become either a root object or one message to show. The message
// is searched for in a fixed order, and the caller's fallback is used when nothing usable is
// found.
TEST(UserCreateDraftReading, FailureTextsOfReplies) {
    struct Case {
        int status;
        const char* body;
        QString text; // empty: the reply is a success
    };
    // The fallback ends in a full stop and the status follows it in brackets, as in "draft.
    // (422)". A 200 reply that merely lacks success gets the fallback without a status.
    const QString fallback = QStringLiteral("Failed to create user draft.");
    // A blank message gives way to error, a filled one beats it, and an error object is searched
    // for its own message. Plain text such as "Bad Gateway" is not shown. Success must be the
    // literal true: the text "true" counts as a failure, so "Not yet" is reported. A 201 with a
    // text body fails on its type.
    const Case cases[] = {
        {422, R"({"message":" ","error":"Role is not allowed"})", "Role is not allowed"},
        {422, R"({"message":"Taken","error":"Other"})", "Taken"},
        {422, R"({"error":{"message":"Nested"}})", "Nested"},
        {422, R"({})", fallback + " (422)"},
        {0, R"({"error":"Connection refused"})", "Connection refused"},
        {0, "", fallback + " (0)"},
        {502, "Bad Gateway", fallback + " (502)"},
        {200, R"({"success":false})", fallback},
        {200, R"({"success":"true","message":"Not yet"})", "Not yet"},
        {201, "created", "API must return a JSON object (got string)."},
        {201, R"({"success":true,"data":{}})", ""},
    };
    for (const Case& c : cases) {
        // Status and body together name the row, since neither alone tells the fallback rows apart
        // at a glance.
        SCOPED_TRACE(std::string(c.body) + " " + std::to_string(c.status));
        const Result<QJsonObject> root = userCreateDraftReplyRoot(c.status, draftBody(c.body), fallback);
        // A success row checks nothing further about the root; moving on here keeps failure() from
        // being read on a success.
        if (c.text.isEmpty()) {
            EXPECT_TRUE(root.isOk());
            continue;
        }
        ASSERT_TRUE(root.isFailure());
        EXPECT_EQ(root.failure().message(), c.text);
    }
}

// Requests are filled with awkward typed input, written with toJson() and compared as whole
// objects. A key too many therefore fails a row just as a missing or wrong one does.
TEST(UserCreateDraftBodies, EachSectionWritesItsPayload) {
    PersonalDetailsSectionRequest master;
    master.serverId = 2;
    master.parentUserId = 110;
    // The body expected for this request says "ADMIN", so the role is not copied through as typed.
    // plainMaster, which sets no role, expects "ADMIN" as well.
    master.parentRole = QStringLiteral("SUPER_ADMIN");
    master.username = QStringLiteral(" rm9 ");
    // The password keeps its blanks to the last character, while the investor password below goes
    // out trimmed as "inv". Trimming this one would change what the user has to type at sign-in.
    master.password = QStringLiteral(" pa ss ");
    master.investorPassword = QStringLiteral(" inv ");
    master.name = QStringLiteral(" Ravi ");
    master.mobileNo = QStringLiteral(" 98 ");
    master.credit = QStringLiteral("100000");
    master.leverage = QStringLiteral("1 : 200");
    master.creditLimitPerClient = QStringLiteral("2500.50");
    master.equityCreditLimitPerClient = QStringLiteral("12.0");
    master.maxLoginDevices = 3;
    master.masterQuota = 4;
    // A quota of 0 is a set value and is written. plainMaster leaves both quotas unset, and then
    // neither key appears.
    master.clientQuota = 0;
    master.equityCredit = QStringLiteral("50");
    // This reads as leverage 0, and an equity leverage of 0 is left out of the body. The plain
    // leverage behaves differently and is sent even when it is 0.
    master.equityLeverage = QStringLiteral("1:0");
    master.remark = QStringLiteral(" VIP desk ");

    PersonalDetailsSectionRequest plainMaster;
    // Blanks alone trim to nothing, which drops the key rather than sending an empty password.
    plainMaster.investorPassword = QStringLiteral("   ");
    // Text that is no number drops the equity credit from the body, whereas the untouched credit
    // is still sent as 0.
    plainMaster.equityCredit = QStringLiteral("abc");

    ClientPersonalDetailsSectionRequest client;
    client.serverId = 1;
    client.masterId = 110;
    client.password = QStringLiteral("pw");
    client.name = QStringLiteral("Asha");
    client.credit = QStringLiteral("2500.5");
    // The part after the colon is not a number, so the body says "leverage":0. The equity leverage
    // "1:2:3" below takes its last part and says 3.
    client.leverage = QStringLiteral("1:x");
    client.allowDevice = 2;
    client.equityLeverage = QStringLiteral("1:2:3");
    client.username = QStringLiteral("  ");

    // Copied after the client is complete, so the two expected bodies differ only in user name,
    // cutoff and remark. The blank user name of the first leaves its key out, and its unset cutoff
    // is sent as 0.
    ClientPersonalDetailsSectionRequest namedClient = client;
    namedClient.username = QStringLiteral(" cl1 ");
    namedClient.cutoffPct = QStringLiteral("90");
    namedClient.remark = QStringLiteral("Desk seven");

    // Both amounts are filled in, but the type picks which is written: LOT_WISE sends 20 per lot
    // and drops the 10. The unset source type is still written, as null.
    BrokerageSettingsExchangePayload lot{1, QStringLiteral("LOT_WISE"), std::nullopt, 10, 20, std::nullopt, 5, {}};
    BrokerageSettingsExchangePayload both{2, QStringLiteral("Both"), QStringLiteral("TURNOVER_WISE"), 10, 20, {}, {},
                                          {}};
    // Symbols choose by their own type, not the exchange's. "lot wise" is understood despite its
    // case and blank, so symbol 7 sends its 2 per lot and drops the 1. The unknown "odd" sends the
    // 1 per crore and drops the 2.
    both.symbols = {BrokerageSettingsSymbolPayload{7, QStringLiteral("lot wise"), 1, 2, 3, std::nullopt},
                    BrokerageSettingsSymbolPayload{8, QStringLiteral("odd"), 1, 2, std::nullopt, std::nullopt}};
    // Neither amount reaches the body: the 20 is a per-lot amount, which this type does not send,
    // and the amount it would send is unset.
    BrokerageSettingsExchangePayload other{3, QStringLiteral("turnover"), std::nullopt, std::nullopt, 20, {}, {}, {}};

    UpdateUserTradeSettingsExchangePayload trade;
    trade.exchangeId = 1;
    trade.marginType = QStringLiteral("PERCENTAGE");
    trade.marginPct = 10;
    trade.interestPctPerAnnum = 12.0;
    // Unset values leave their keys out, so this symbol is expected with just its id, the interest
    // 12.5 and the start day 3.
    trade.symbols = {UpdateUserTradeSettingsSymbolPayload{9, {}, {}, {}, {}, 12.5, 3}};

    ClientBrokerFeesExchangePayload fees;
    fees.exchangeId = 1;
    fees.fees = ClientBrokerFeeValuesPayload{QStringLiteral("12"), QStringLiteral("0.5")};
    // With this off the exchange's "0.5" per lot stays out of the body although it is filled in.
    // The symbol below has flags of its own and still sends its 3; its other fee is unset, so a
    // raised flag alone adds no key.
    fees.includeLotFields = false;
    fees.symbols = {ClientBrokerFeesSymbolPayload{5, {std::nullopt, QStringLiteral("3")}, true, true}};

    struct Case {
        const char* name;
        QJsonObject body;
        const char* expected;
    };
    // Ids that read as whole numbers go out as numbers, so "5" and " 4 " become 5 and 4 while
    // "NSE" and "x" stay texts. A blank share is sent as 0. Emptiness is treated by field: empty
    // groups are written as [], but empty fee exchanges and empty brokerage symbols leave the key
    // out. A trigger without a value is written as null.
    const Case cases[] = {
        {"a master with everything", master.toJson(),
         R"({"payload":{"server_id":2,"parent_user_id":110,"parent_role":"ADMIN","username":"rm9",
             "password":" pa ss ","investor_password":"inv","name":"Ravi","mobile_no":"98","credit":100000,
             "leverage":200,"credit_limit_per_client":2500.5,"equity_credit_limit_per_client":12,
             "max_login_devices":3,"master_quota":4,"client_quota":0,"equity_credit":50,"remark":"VIP desk"}})"},
        {"a master without equity fields or investor password", plainMaster.toJson(),
         R"({"payload":{"server_id":0,"parent_user_id":0,"parent_role":"ADMIN","username":"","password":"",
             "name":"","mobile_no":"","credit":0,"leverage":0,"credit_limit_per_client":0,"max_login_devices":0}})"},
        {"an admin", AdminPersonalDetailsSectionRequest{" ad ", " p ", " Name ", "1", 2}.toJson(),
         R"({"payload":{"username":"ad","password":" p ","name":"Name","mobile_no":"1","max_login_devices":2}})"},
        {"a client without user name", client.toJson(),
         R"({"payload":{"server_id":1,"master_id":110,"password":"pw","name":"Asha","mobile_no":"","credit":2500.5,
             "cutoff_pct":0,"leverage":0,"allow_device":2,"equity_leverage":3}})"},
        {"a client with a user name", namedClient.toJson(),
         R"({"payload":{"server_id":1,"master_id":110,"password":"pw","name":"Asha","mobile_no":"","credit":2500.5,
             "cutoff_pct":90,"leverage":0,"allow_device":2,"equity_leverage":3,"remark":"Desk seven",
             "username":"cl1"}})"},
        {"sharing with a blank share", ProfitLossSharingSectionRequest{3, "", "12.5"}.toJson(),
         R"({"payload":{"parent_user_id":3,"pl_share_pct":0,"brokerage_share_pct":12.5}})"},
        {"exchange allow", ExchangeAllowSectionRequest{{{"5", true, {{"3"}, {"x"}}}, {"NSE", true, {}}}}.toJson(),
         R"({"payload":{"exchanges":[{"exchange_id":5,"is_allowed":true,"groups":[{"group_id":3},{"group_id":"x"}]},
             {"exchange_id":"NSE","is_allowed":true,"groups":[]}]}})"},
        {"exchange settings", ExchangeSettingsSectionRequest{{{1, 5, 10, true}, {2, 0, 0, std::nullopt}}}.toJson(),
         R"({"payload":{"exchanges":[{"exchange_id":1,"profit_square_off":5,"sl_limit_time_restriction":10,
             "is_allowed":true},{"exchange_id":2,"profit_square_off":0,"sl_limit_time_restriction":0}]}})"},
        {"high-low limits", HighLowTradeLimitSectionRequest{{{"NSE", true}, {" 4 ", true}}}.toJson(),
         R"({"payload":{"exchanges":[{"exchange_id":"NSE","is_enabled":true},{"exchange_id":4,"is_enabled":true}]}})"},
        {"triggers",
         AdminTriggerSettingsSectionRequest{{{201, "status", true}, {202, "sl", 5}, {203, "x", QJsonValue()}}}.toJson(),
         R"({"payload":{"settings":[{"definition_id":201,"key":"status","value":true},
             {"definition_id":202,"key":"sl","value":5},{"definition_id":203,"key":"x","value":null}]}})"},
        {"brokerage by type", BrokerageSettingsSectionRequest{{lot, both, other}}.toJson(),
         R"({"payload":{"exchanges":[
             {"exchange_id":1,"brokerage_type":"LOT_WISE","source_brokerage_type":null,"brokerage_per_lot":20,
              "carry_forward_per_cr":5},
             {"exchange_id":2,"brokerage_type":"Both","source_brokerage_type":"TURNOVER_WISE","brokerage_per_cr":10,
              "brokerage_per_lot":20,"symbols":[{"symbol_id":7,"brokerage_per_lot":2,"intraday_per_cr":3},
                                                {"symbol_id":8,"brokerage_per_cr":1}]},
             {"exchange_id":3,"brokerage_type":"turnover","source_brokerage_type":null}]}})"},
        {"trade settings", UpdateUserTradeSettingsSectionRequest{{trade}}.toJson(),
         R"({"payload":{"exchanges":[{"exchange_id":1,"margin_type":"PERCENTAGE","margin_pct":10.0,
             "interest_pct_per_annum":12.0,"symbols":[{"symbol_id":9,"interest_pct_per_annum":12.5,
             "interest_start_day":3}]}]}})"},
        {"broker fees without exchanges", ClientBrokerFeesSectionRequest{104, {}}.toJson(),
         R"({"payload":{"broker_user_id":104}})"},
        {"broker fees by flags", ClientBrokerFeesSectionRequest{104, {fees}}.toJson(),
         R"({"payload":{"broker_user_id":104,"exchanges":[{"exchange_id":1,"broker_per_cr":12,
             "symbols":[{"symbol_id":5,"broker_per_lot":3}]}]}})"},
        {"spread settings", SpreadSettingsSectionRequest{{{1, 2, 0.5}}}.toJson(),
         R"({"payload":{"symbols":[{"exchange_id":1,"symbol_id":2,"spread_pct":0.5}]}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Objects are compared, so the order of keys does not matter. The body is printed in one
        // line when a row fails.
        EXPECT_EQ(c.body, draftJson(c.expected)) << QJsonDocument(c.body).toJson(QJsonDocument::Compact).toStdString();
    }

    // Typed numbers keep their kind: whole texts go as integers, exactly, even when long.
    EXPECT_TRUE(draftNumberValue(QStringLiteral("123456789012345")).isDouble());
    // isDouble() is true for whole JSON numbers too, so the exact value has to be checked through
    // toInteger(). This one is far past what 32 bits hold.
    EXPECT_EQ(draftNumberValue(QStringLiteral("123456789012345")).toInteger(), 123456789012345);
    EXPECT_EQ(draftNumberValue(QStringLiteral("12.0")).toDouble(), 12.0);
    // JSON has no NaN, so this text must not travel on as a number of that kind; it has to read as
    // 0.
    EXPECT_EQ(draftNumberValue(QStringLiteral("nan")).toInteger(), 0);

    // The last part after a colon counts, with its blanks ignored, and a text without a colon
    // counts whole. An unreadable, blank or absent label gives 0 and not a failure.
    const std::pair<std::optional<QString>, qint64> leverages[] = {
        {QStringLiteral("1:500"), 500},
        {QStringLiteral("1 : 200"), 200},
        {QStringLiteral("1:2:3"), 3},
        {QStringLiteral("1:x"), 0},
        {QStringLiteral("500"), 500},
        {QStringLiteral(" "), 0},
        {std::nullopt, 0},
    };
    for (const auto& [label, value] : leverages)
        EXPECT_EQ(parseLeverageValue(label), value) << label.value_or(QStringLiteral("<none>")).toStdString();

    // Halves are rounded away from zero: 2.5 gives 3 and -2.5 gives -3, while 2.49 falls to 2.
    EXPECT_EQ(draftBrokerageAmount(QStringLiteral("2.5")), 3);
    EXPECT_EQ(draftBrokerageAmount(QStringLiteral("-2.5")), -3);
    EXPECT_EQ(draftBrokerageAmount(QStringLiteral("2.49")), 2);
    // Blank means that no amount was typed, which has to stay different from a typed 0.
    EXPECT_EQ(draftBrokerageAmount(QStringLiteral(" ")), std::nullopt);
    // The text is well formed but larger than a double can hold, so it counts as no amount instead
    // of infinity.
    EXPECT_EQ(draftBrokerageAmount(QStringLiteral("1e400")), std::nullopt);
}

// One long reply shows which entries are kept and how gaps are filled. The table after it covers
// where the list may sit in a reply and which replies fail.
TEST(TriggerSettingDefinitionsReading, RepliesReadIntoDefinitions) {
    const Result<QList<TriggerSettingDefinition>> read =
        TriggerSettingDefinitionModel::parseResponse(200, draftJson(R"({
        "success":true,"data":{"items":[
          {"id":"7","key":"close_only","default_value":"true","sort_order":2.9},
          {"definition_id":8,"key":"bet_lock","default_value":true,"parent_check_enabled":false,"icon_key":"lock"},
          {"id":9,"key":"Fresh-Limit SL","default_value":false,"value_type":"number","label":"Fresh"},
          {"id":0,"key":"dropped"},{"id":10,"key":""},"skipped",{"id":"x","key":"no_id"},
          {"id":null,"definition_id":11,"key":"view_only","label":5}]}})"));
    ASSERT_TRUE(read.isOk());
    const QList<TriggerSettingDefinition>& d = read.value();
    // Half of the eight entries are dropped: the id 0, the empty key, the bare text and the id
    // "x". The order of the others is kept, which the indexes below rely on.
    ASSERT_EQ(d.size(), 4);
    EXPECT_EQ(d[0].id, 7);
    EXPECT_FALSE(d[0].defaultValue) << "a text true is not a default";
    EXPECT_EQ(d[0].sortOrder, 2);
    EXPECT_TRUE(d[0].parentCheckEnabled) << "absent reads as true";
    // Without an icon key of its own a definition takes its key as the icon, and without a value
    // type it is a bool.
    EXPECT_EQ(d[0].iconKey, QStringLiteral("close_only"));
    EXPECT_EQ(d[0].valueType, QStringLiteral("bool"));
    EXPECT_EQ(d[1].id, 8);
    EXPECT_TRUE(d[1].defaultValue);
    EXPECT_FALSE(d[1].parentCheckEnabled);
    EXPECT_EQ(d[1].iconKey, QStringLiteral("lock"));
    // The key is spelled "Fresh-Limit SL", with capitals, a hyphen and a blank, and is still
    // recognised. The false that was sent is overruled.
    EXPECT_TRUE(d[2].defaultValue) << "fresh limit SL is on for a new user whatever the server says";
    EXPECT_EQ(d[2].valueType, QStringLiteral("number"));
    // A null id counts as absent, so definition_id supplies the 11.
    EXPECT_EQ(d[3].id, 11);
    EXPECT_EQ(d[3].label, QString()) << "a label that is not a text";

    // In the failure rows the count is -1, a filler that is not compared.
    struct Case {
        int status;
        const char* body;
        int count;       // definitions read, when the load succeeds
        QString failure; // else the reason
    };
    // Data that holds no list reads as no definitions, not as a failure. When both lists are sent,
    // records wins over items, so the count is 1 and not 2. One sort order sent as text fails the
    // whole reply. Here the status stands before the full stop, as in "definitions (500).", unlike
    // in the draft's texts.
    const Case cases[] = {
        {200, R"({"success":true,"data":"x"})", 0, {}},
        {200, R"({"success":true,"data":[{"id":1,"key":"a"}]})", 1, {}},
        {200,
         R"({"success":true,"data":{"records":[{"id":1,"key":"a"}],"items":[{"id":2,"key":"b"},{"id":3,"key":"c"}]}})",
         1,
         {}},
        {200, R"({"success":true,"data":[{"id":1,"key":"a","sort_order":"1"}]})", -1,
         "A trigger definition's sort order is not a number (got string)."},
        {200, R"({"success":false})", -1, "Failed to load trigger setting definitions."},
        {200, R"({"success":"true","message":" No role "})", -1, "No role"},
        {500, R"({})", -1, "Failed to load trigger setting definitions (500)."},
        {502, "Bad Gateway", -1, "Failed to load trigger setting definitions (502)."},
        {403, R"({"message":"Denied"})", -1, "Denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const auto result = TriggerSettingDefinitionModel::parseResponse(c.status, draftBody(c.body));
        if (c.failure.isEmpty()) {
            ASSERT_TRUE(result.isOk());
            EXPECT_EQ(result.value().size(), c.count);
        } else {
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.failure().message(), c.failure);
        }
    }
}

// The order is profile_user_id, profile_id, id, auth_id. A blank profile_user_id lets id step in,
// but an id that is present and empty ends the search, so auth_id 15 counts only where id is
// absent.
TEST(BrokerReading, RecordsTakeTheirIdsInOrder) {
    const std::pair<const char*, QString> cases[] = {
        {R"({"profile_user_id":" 12 ","profile_id":13,"id":14})", "12"},
        {R"({"profile_id":13,"id":14})", "13"},
        {R"({"profile_user_id":" ","id":12})", "12"},
        {R"({"auth_id":15})", "15"},
        {R"({"id":"","auth_id":15})", ""},
        {R"({"name":"x"})", ""},
    };
    for (const auto& [json, id] : cases)
        EXPECT_EQ(BrokerListItemModel::fromJson(draftJson(json)).id, id) << json;
    // What was asked for fills the gaps of the reply. The first reply has no data, so user name
    // and name both come from here and the id stays unset.
    const CreateBrokerRequest request{QStringLiteral("bk"), QStringLiteral("p"), QStringLiteral("Name")};
    const CreatedBroker bare = CreatedBrokerModel::fromApiResponse(draftJson(R"({"success":true})"), request);
    EXPECT_EQ(bare, (CreatedBroker{std::nullopt, "bk", "Name", "Broker created successfully."}));
    const CreatedBroker full = CreatedBrokerModel::fromApiResponse(
        draftJson(R"({"message":"Done","data":{"id":9,"username":"bk2"}})"), request);
    // The reply's user name "bk2" replaces the requested one and the number 9 becomes a text id.
    // The reply sends no name, so the requested one stands.
    EXPECT_EQ(full, (CreatedBroker{QStringLiteral("9"), "bk2", "Name", "Done"}));
}

} // namespace
} // namespace brakenvale
