// The create-user draft: its replies read into drafts, the texts of its failures, the section
// bodies, the trigger definitions and brokers, and the whole draft life against the sandbox.
#include "core/di/engine.h"
#include "core/session/session_hub.h"
#include "features/users/data/create_broker_remote_data_source.h"
#include "features/users/data/trigger_setting_definitions_remote_data_source.h"
#include "features/users/data/user_create_draft_model.h"
#include "features/users/data/user_create_draft_remote_data_source.h"
#include "features/users/data/user_create_draft_repository_impl.h"
#include "features/users/data/user_details_remote_data_source.h"
#include "features/users/data/user_details_repository_impl.h"
#include "features/users/domain/user_create_draft_repository.h"
#include "features/users/domain/user_form_sharing_rules.h"
#include "features/users/users_module.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/user_directory.h"
#include "tests/core/request/request_test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::runTask;

// A sign-in of another user: no token sent, and a refusal leaves the fixture's session alone.
constexpr ApiCallFlags kSignInFlags{true, false, true};

// A literal that does not parse is reported with its text through a non-fatal check, and an empty
// object is returned, so the test goes on and usually fails again where the value is compared. A
// literal whose top level is a list parses cleanly but also gives an empty object, so the texts
// passed in have to be objects.
QJsonObject draftJson(const char* text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

// A reply body as the request layer hands it over: JSON when it looks like JSON, else text.
QJsonValue draftBody(const char* text) {
    // Only a body whose first character after white space is an opening brace is parsed. "Bad
    // Gateway", "created" and the empty body therefore reach the readers as strings, and so would
    // a top-level list.
    const QByteArray bytes(text);
    if (bytes.trimmed().startsWith('{'))
        return draftJson(text);
    return QString::fromUtf8(bytes);
}

// A draft without validation errors and one with an empty issue list both give an empty result, so
// tests that must tell them apart cannot use this. QJsonValue::toString gives an empty text for a
// number, so an expected "3" shows that the reader had already turned the number into text.
QStringList draftIssues(const UserCreateDraft& draft) {
    QStringList out;
    for (const QJsonValue& issue : draft.validationErrors.value_or(QJsonObject()).value(u"issues").toArray())
        out.append(issue.toString());
    return out;
}

// Feeds whole reply roots to the reader, because the ids and the message may stand outside the
// draft. Each row of the table names either the complete draft expected or the one failure text.
TEST(UserCreateDraftReading, DraftRepliesReadIntoDrafts) {
    // Rows are filled by position, so a new field has to keep its place in every row. An empty
    // optional expects no id at all, which is different from an id of 0.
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
        // Empty means the reading must succeed and all the other columns are compared; otherwise
        // only this text is.
        QString failure; // when the reading fails
    };
    // The draft may be data itself or sit under data's "draft". In the row on key pairs the draft
    // holds profile_user_id 0 next to profile_id 55: the first key is present, so 55 is never
    // looked at, the 0 gives no id, and the search moves on to data's user, whose "77" becomes 77.
    // In the row after it, auth 5 comes from the draft, login 8 from data's user, and profile 10
    // from the root's created_user, ahead of the 11 in createdUser.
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
        // A failing row stops here, since a failed result has no draft to compare.
        if (!c.failure.isEmpty()) {
            ASSERT_TRUE(read.isFailure());
            EXPECT_EQ(read.failure().message(), c.failure);
            continue;
        }
        // This has to be a fatal check: the value of a failed result must not be read below it.
        ASSERT_TRUE(read.isOk());
        const UserCreateDraft& d = read.value();
        EXPECT_EQ(d.id, c.id);
        EXPECT_EQ(d.currentStep, c.currentStep);
        EXPECT_EQ(d.version, c.version);
        // The ids are compared as optionals, so a reader that stored 0 in place of nothing would
        // fail the rows that expect an empty one.
        EXPECT_EQ(d.createdProfileId, c.profileId);
        EXPECT_EQ(d.createdAuthUserId, c.authId);
        EXPECT_EQ(d.createdLoginId, c.loginId);
        EXPECT_EQ(draftIssues(d), c.issues);
    }

    // A valid draft's errors stay exactly as sent; the sections and their first match.
    const UserCreateDraft full = parseUserCreateDraftData(draftJson(R"({"message":"m","data":{"draft":{
        "is_valid":true,"validation_errors":{"issues":[]},"completed_steps":["a",7],"sections":[
        {"id":4,"section_key":"personal_details","payload":{"name":"A"},"is_valid":true},"skip",
        {"section_key":"personal_details","payload":{"name":"B"},"is_valid":"true"},
        {"section_key":"trade_settings","payload":[1]}]}}})"))
                                     .value();
    // The root carries the message "m", yet no issue appears, because the message is added only
    // when the draft is not valid or has validation problems of its own.
    EXPECT_EQ(draftIssues(full), QStringList());
    // The number 7 among the completed steps is kept as the text "7" and not dropped.
    EXPECT_EQ(full.completedSteps, (QStringList{"a", "7"}));
    // Four entries were sent; the bare text "skip" is left out, so the indexes below count the
    // remaining three. The size check is fatal because those indexes would run past the end of a
    // shorter list.
    ASSERT_EQ(full.sections.size(), 3);
    EXPECT_EQ(full.sections[0].id, QStringLiteral("4"));
    EXPECT_FALSE(full.sections[1].isValid) << "only the literal true";
    // Two sections share this key, with the names A and B. The lookup returns the first in the
    // order sent, even though both were kept in the list.
    EXPECT_EQ(full.sectionPayload(QStringLiteral("personal_details")), draftJson(R"({"name":"A"})"));
    // A section that exists with a payload that is not an object gives an empty object, while a
    // section that was never sent gives no value at all, as the next check shows. Callers can thus
    // tell a saved section from a missing one.
    EXPECT_EQ(full.sectionPayload(QStringLiteral("trade_settings")), QJsonObject());
    EXPECT_FALSE(full.sectionPayload(QStringLiteral("exchange_allow")));

    // The import reply is read twice from the same data: once as a draft, once for the count. The
    // count is cut to a whole number, 4.7 to 4, in the same way as a draft's version 3.9 becomes
    // 3.
    const Result<SpreadSettingsImportResult> imported =
        parseSpreadSettingsImportResponse(draftJson(R"({"data":{"id":3,"saved_count":4.7}})"));
    ASSERT_TRUE(imported.isOk());
    EXPECT_EQ(imported.value().savedCount, 4);
    EXPECT_EQ(imported.value().draft.id, QStringLiteral("3"));
    EXPECT_EQ(parseSpreadSettingsImportResponse(draftJson(R"({"data":"x"})")).failure().message(),
              QStringLiteral("Invalid spread settings import response."));
    // A count sent as text is refused and not converted, just as a version sent as text is.
    EXPECT_TRUE(parseSpreadSettingsImportResponse(draftJson(R"({"data":{"saved_count":"4"}})")).isFailure());
}

// The reply's status and body together decide between a usable root and a failure text. The text
// is searched for in order: a message that is not blank, then the error as text or as an object
// with its own message, then the caller's fallback.
TEST(UserCreateDraftReading, FailureTextsOfReplies) {
    struct Case {
        int status;
        const char* body;
        QString text; // empty: the reply is a success
    };
    // The fallback ends with a full stop and the status is appended after it, giving "Failed to
    // create user draft. (422)". The trigger definitions place the status before the full stop, so
    // the two formats must not be mixed up.
    const QString fallback = QStringLiteral("Failed to create user draft.");
    // The status is added to the fallback only when the status itself is the failure: 502 gives
    // "(502)", while a 200 whose success is false gives the bare sentence. Success has to be the
    // literal true, so the text "true" counts as a refusal and its message is shown. Status 0
    // stands in the rows where no HTTP answer came, and its error text is still used when there is
    // one.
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
        SCOPED_TRACE(std::string(c.body) + " " + std::to_string(c.status));
        // The body goes through draftBody first, so the rows with plain text exercise the reader's
        // handling of a string and not of an empty object.
        const Result<QJsonObject> root = userCreateDraftReplyRoot(c.status, draftBody(c.body), fallback);
        if (c.text.isEmpty()) {
            EXPECT_TRUE(root.isOk());
            continue;
        }
        ASSERT_TRUE(root.isFailure());
        EXPECT_EQ(root.failure().message(), c.text);
    }
}

// Builds one request per section with awkward values, then compares the JSON each one writes. The
// inputs and the expected texts stand far apart, so a change to an input here needs the matching
// row in the table below.
TEST(UserCreateDraftBodies, EachSectionWritesItsPayload) {
    // Every text has spaces around it to show which ones are trimmed: the user name, investor
    // password, name, mobile number and remark are, while the password keeps its spaces. The role
    // SUPER_ADMIN is written as ADMIN. The equity leverage "1:0" comes to 0 and is left out,
    // whereas the client quota of 0 is written, because a quota is dropped only when it was not
    // set.
    PersonalDetailsSectionRequest master;
    master.serverId = 2;
    master.parentUserId = 110;
    master.parentRole = QStringLiteral("SUPER_ADMIN");
    master.username = QStringLiteral(" rm9 ");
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
    master.clientQuota = 0;
    master.equityCredit = QStringLiteral("50");
    master.equityLeverage = QStringLiteral("1:0");
    master.remark = QStringLiteral(" VIP desk ");

    // Shows what the body holds when almost nothing is set: required numbers go out as 0 and texts
    // as empty. The investor password of three spaces and the equity credit "abc", which reads as
    // no amount, are left out entirely.
    PersonalDetailsSectionRequest plainMaster;
    plainMaster.investorPassword = QStringLiteral("   ");
    plainMaster.equityCredit = QStringLiteral("abc");

    // The leverage "1:x" has no number after the colon and is written as 0, while "1:2:3" gives 3.
    // The user name of two spaces is blank after trimming, so its key is missing from the body;
    // the unset cutoff still goes out as 0.
    ClientPersonalDetailsSectionRequest client;
    client.serverId = 1;
    client.masterId = 110;
    client.password = QStringLiteral("pw");
    client.name = QStringLiteral("Asha");
    client.credit = QStringLiteral("2500.5");
    client.leverage = QStringLiteral("1:x");
    client.allowDevice = 2;
    client.equityLeverage = QStringLiteral("1:2:3");
    client.username = QStringLiteral("  ");

    // Copied before the changes, so the two client rows differ only in the user name, the cutoff
    // and the remark.
    ClientPersonalDetailsSectionRequest namedClient = client;
    namedClient.username = QStringLiteral(" cl1 ");
    namedClient.cutoffPct = QStringLiteral("90");
    namedClient.remark = QStringLiteral("Desk seven");

    // The brokerage type picks which amounts are written. This lot-wise exchange holds 10 per
    // crore and 20 per lot, and only the 20 reaches the body; the carry-forward 5 is written
    // whatever the type. An absent source type is written as null and not left out.
    BrokerageSettingsExchangePayload lot{1, QStringLiteral("LOT_WISE"), std::nullopt, 10, 20, std::nullopt, 5, {}};
    BrokerageSettingsExchangePayload both{2, QStringLiteral("Both"), QStringLiteral("TURNOVER_WISE"), 10, 20, {}, {},
                                          {}};
    // Symbols follow their own type and not the exchange's. The spelling "lot wise" with a space
    // still selects the lot amount 2, and the unknown type "odd" is treated as turnover, so only
    // its amount 1 is written.
    both.symbols = {BrokerageSettingsSymbolPayload{7, QStringLiteral("lot wise"), 1, 2, 3, std::nullopt},
                    BrokerageSettingsSymbolPayload{8, QStringLiteral("odd"), 1, 2, std::nullopt, std::nullopt}};
    // The turnover amount this type would write is absent, and the lot amount 20 does not belong
    // to the type, so the body carries neither.
    BrokerageSettingsExchangePayload other{3, QStringLiteral("turnover"), std::nullopt, std::nullopt, 20, {}, {}, {}};

    // Only the fields set here appear in the body; the empty optionals of the exchange and of its
    // symbol leave no keys behind.
    UpdateUserTradeSettingsExchangePayload trade;
    trade.exchangeId = 1;
    trade.marginType = QStringLiteral("PERCENTAGE");
    trade.marginPct = 10;
    trade.interestPctPerAnnum = 12.0;
    trade.symbols = {UpdateUserTradeSettingsSymbolPayload{9, {}, {}, {}, {}, 12.5, 3}};

    // With the lot fields switched off, the exchange's "0.5" per lot is dropped although it has a
    // value, and "12" is written as the number 12. The symbol has its flags on but no turnover
    // fee, so only its lot fee of 3 appears: a key needs both the flag and a value.
    ClientBrokerFeesExchangePayload fees;
    fees.exchangeId = 1;
    fees.fees = ClientBrokerFeeValuesPayload{QStringLiteral("12"), QStringLiteral("0.5")};
    fees.includeLotFields = false;
    fees.symbols = {ClientBrokerFeesSymbolPayload{5, {std::nullopt, QStringLiteral("3")}, true, true}};

    struct Case {
        const char* name;
        QJsonObject body;
        const char* expected;
    };
    // An exchange or group id that reads as a number is written as one, " 4 " as 4, and any other
    // text such as "NSE" stays a text. Optional flags and lists follow the rule of the request: an
    // exchange without groups writes an empty list, while broker fees without exchanges leave the
    // key out.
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
        // The objects are compared, not their texts, so the order of keys plays no part, but an
        // extra or a missing key fails. The compact JSON is printed because the framework cannot
        // show the object readably by itself.
        EXPECT_EQ(c.body, draftJson(c.expected)) << QJsonDocument(c.body).toJson(QJsonDocument::Compact).toStdString();
    }

    // Typed numbers keep their kind: whole texts go as integers, exactly, even when long.
    EXPECT_TRUE(draftNumberValue(QStringLiteral("123456789012345")).isDouble());
    // The value has 15 digits, beyond the range of a 32-bit integer, so a reading through int
    // would not give it back.
    EXPECT_EQ(draftNumberValue(QStringLiteral("123456789012345")).toInteger(), 123456789012345);
    EXPECT_EQ(draftNumberValue(QStringLiteral("12.0")).toDouble(), 12.0);
    EXPECT_EQ(draftNumberValue(QStringLiteral("nan")).toInteger(), 0);

    // The number is what follows the last colon, with spaces around it allowed, and a text without
    // a colon is read whole. Anything that gives no number, including a missing label, comes to 0.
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

    // Halves are rounded away from zero, so 2.5 gives 3 and -2.5 gives -3, and 2.49 falls to 2.
    EXPECT_EQ(draftBrokerageAmount(QStringLiteral("2.5")), 3);
    EXPECT_EQ(draftBrokerageAmount(QStringLiteral("-2.5")), -3);
    EXPECT_EQ(draftBrokerageAmount(QStringLiteral("2.49")), 2);
    // A blank text is no amount, which is not the same as 0: the request can then leave the key
    // out. The same holds for 1e400 below, which is too large for a double.
    EXPECT_EQ(draftBrokerageAmount(QStringLiteral(" ")), std::nullopt);
    EXPECT_EQ(draftBrokerageAmount(QStringLiteral("1e400")), std::nullopt);
}

// The first part reads one reply with eight entries that each bend a rule; the table after it
// covers the shapes of the list and the failures.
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
    // Four of the eight entries are dropped without failing the load: the id 0, the empty key, the
    // bare text and the id "x". The indexes below refer to what is left, so the last entry sent is
    // at index 3.
    ASSERT_EQ(d.size(), 4);
    EXPECT_EQ(d[0].id, 7);
    EXPECT_FALSE(d[0].defaultValue) << "a text true is not a default";
    // The order 2.9 is cut to 2, not rounded.
    EXPECT_EQ(d[0].sortOrder, 2);
    EXPECT_TRUE(d[0].parentCheckEnabled) << "absent reads as true";
    // No icon key was sent, so the definition's own key takes its place; the value type falls back
    // to "bool" in the same way.
    EXPECT_EQ(d[0].iconKey, QStringLiteral("close_only"));
    EXPECT_EQ(d[0].valueType, QStringLiteral("bool"));
    // This entry has only a definition_id, which is used when id is absent. The last entry shows
    // that an id of null counts as absent too.
    EXPECT_EQ(d[1].id, 8);
    EXPECT_TRUE(d[1].defaultValue);
    EXPECT_FALSE(d[1].parentCheckEnabled);
    EXPECT_EQ(d[1].iconKey, QStringLiteral("lock"));
    // The key was sent as "Fresh-Limit SL" with a default of false, so the rule has to recognise
    // it despite its capitals, hyphen and space.
    EXPECT_TRUE(d[2].defaultValue) << "fresh limit SL is on for a new user whatever the server says";
    EXPECT_EQ(d[2].valueType, QStringLiteral("number"));
    EXPECT_EQ(d[3].id, 11);
    EXPECT_EQ(d[3].label, QString()) << "a label that is not a text";

    struct Case {
        int status;
        const char* body;
        // The failing rows put -1 here, a size no list can have; it is not looked at for them.
        int count;       // definitions read, when the load succeeds
        QString failure; // else the reason
    };
    // Data of the wrong kind gives an empty list and not a failure, but a sort order sent as text
    // fails the whole load even though its entry has a good id and key. When both "records" and
    // "items" are present, "records" is taken: one definition and not two.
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
        // An empty failure text marks a row that must load, so the count is compared only there.
        if (c.failure.isEmpty()) {
            ASSERT_TRUE(result.isOk());
            EXPECT_EQ(result.value().size(), c.count);
        } else {
            ASSERT_TRUE(result.isFailure());
            EXPECT_EQ(result.failure().message(), c.failure);
        }
    }
}

// The id is taken from profile_user_id, then profile_id, then id, then auth_id. A blank
// profile_user_id is passed over, so id 12 is found, but an empty id ends the search: the row with
// auth_id 15 beside it expects no id.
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
    // The request is handed to the reader together with the reply, because it fills in what the
    // server left out.
    const CreateBrokerRequest request{QStringLiteral("bk"), QStringLiteral("p"), QStringLiteral("Name")};
    // With no data in the reply, the user name and name come from the request, the id stays absent
    // and a standard message is used.
    const CreatedBroker bare = CreatedBrokerModel::fromApiResponse(draftJson(R"({"success":true})"), request);
    EXPECT_EQ(bare, (CreatedBroker{std::nullopt, "bk", "Name", "Broker created successfully."}));
    // What the reply does send wins: "bk2" replaces the requested "bk", while the name, not in the
    // reply, is still the request's.
    const CreatedBroker full = CreatedBrokerModel::fromApiResponse(
        draftJson(R"({"message":"Done","data":{"id":9,"username":"bk2"}})"), request);
    EXPECT_EQ(full, (CreatedBroker{QStringLiteral("9"), "bk2", "Name", "Done"}));
}

// Runs the real use cases, repository and data source against the sandbox server, so a test sees
// both the parsed result and the request that was captured. The helpers take a draft but send only
// its id, which is why the draft from the first create can be reused after any number of saves.
class UserCreateDraftSandboxTest : public test::RequestLayerFixture {
protected:
    // The base set-up comes first, since the sign-in and the request layer used below belong to
    // it. The session starts as the super administrator; a test about narrower rights signs in
    // again, and the repository keeps working because it is tied to the layer and not to a user.
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn(QStringLiteral("superadmin"));
        repository = std::make_shared<UserCreateDraftRepositoryImpl>(
            std::make_shared<UserCreateDraftRemoteDataSourceImpl>(layer().apiType(), layer().api()));
    }

    // The check is non-fatal because a fatal one cannot be used in a function that returns a
    // value. On failure the caller gets an empty draft, whose empty id makes the following calls
    // fail as well, so the first message is the one to read.
    UserCreateDraft create(const char* role) {
        const auto made = *runTask(CreateUserCreateDraft(repository)({QString::fromLatin1(role)}));
        EXPECT_TRUE(made.isOk()) << (made.isOk() ? "" : made.failure().message().toStdString());
        return made.isOk() ? made.value() : UserCreateDraft{};
    }
    // The use case is named by the caller and the request type is deduced. Every save use case
    // must therefore be constructible from the repository and take the draft id followed by its
    // request.
    template <class UseCaseT, class Request>
    Result<UserCreateDraft> save(const UserCreateDraft& draft, Request request) {
        return *runTask(UseCaseT(repository)({draft.id, std::move(request)}));
    }
    Result<UserCreateDraft> validate(const UserCreateDraft& draft) {
        return *runTask(ValidateUserCreateDraft(repository)({draft.id}));
    }
    Result<UserCreateDraft> submit(const UserCreateDraft& draft) {
        return *runTask(SubmitUserCreateDraft(repository)({draft.id}));
    }
    // Arms a fault for one kind of call through the sandbox's test route. The fatal check only
    // leaves this helper, not the test that called it, so after a failed arming the test goes on
    // and fails at its own expectation.
    void armDraftFault(const char* operation, const char* kind, int delayMs = 0) {
        const QJsonObject body{{"operation", operation}, {"kind", kind}, {"delay_ms", delayMs}};
        ASSERT_EQ(runTask(api().postApi(url(QStringLiteral("/api/v1/test/user-create-drafts/fault")), QJsonValue(body)))
                      ->status(),
                  200);
    }
    // Keeps the server's order, and the tests compare whole lists, so a change in the order of the
    // sandbox's sections fails them too.
    static QStringList missingOf(const UserCreateDraft& draft) {
        QStringList out;
        for (const QJsonValue& key :
             draft.validationErrors.value_or(QJsonObject()).value(u"missing_sections").toArray())
            out.append(key.toString());
        return out;
    }
    // The smallest trigger section the tests need: one setting switched on. It serves
    // administrator, master and client drafts alike.
    static AdminTriggerSettingsSectionRequest statusOn() {
        return AdminTriggerSettingsSectionRequest{{{101, QStringLiteral("status"), true}}};
    }

    std::shared_ptr<UserCreateDraftRepositoryImpl> repository;
};

// Saves part of a draft and lets validation name the rest, first for a master and then for a
// client, whose list of required sections differs.
TEST_F(UserCreateDraftSandboxTest, MasterAndClientDraftsListTheirMissingSections) {
    const UserCreateDraft master = create("MASTER");
    EXPECT_FALSE(master.id.isEmpty());
    EXPECT_EQ(master.role, QStringLiteral("MASTER"));
    EXPECT_EQ(master.currentStep, QStringLiteral("personal_details"));

    PersonalDetailsSectionRequest personal;
    personal.parentUserId = 110;
    personal.parentRole = QStringLiteral("ADMIN");
    personal.serverId = 1;
    personal.username = QStringLiteral("draftmaster");
    personal.password = QStringLiteral("secret1");
    personal.investorPassword = QStringLiteral("secret2");
    personal.name = QStringLiteral("Draft Master");
    personal.credit = QStringLiteral("5000");
    const Result<UserCreateDraft> saved = save<SaveUserCreateDraftPersonalDetails>(master, personal);
    ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
    EXPECT_EQ(saved.value().currentStep, QStringLiteral("personal_details"));
    const std::optional<QJsonObject> echoed = saved.value().sectionPayload(QStringLiteral("personal_details"));
    ASSERT_TRUE(echoed);
    EXPECT_EQ(echoed->value(u"username").toString(), QStringLiteral("draftmaster"));
    EXPECT_FALSE(echoed->contains(u"password") || echoed->contains(u"investor_password")) << "never echoed";
    // The wizard learns the upline's shares from the personal details, before the sharing step.
    EXPECT_EQ(UserFormSharingRules::upperSharePercentsFromDraft(saved.value()), (std::pair<double, double>{50, 20}));
    // Asked for before any other save of this section, so exactly one request is expected; the
    // path holds the draft's id and leaves other drafts out.
    const auto sent =
        server().captured(QStringLiteral("/api/v1/user-create-drafts/%1/sections/personal_details").arg(master.id));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].method, QStringLiteral("PATCH"));
    EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).object(), personal.toJson());

    // The refused save leaves the draft usable: the next one sends 30, which with the upline's 50
    // makes 80 and is accepted. The 10 for brokerage is within its limit both times.
    const Result<UserCreateDraft> tooMuch =
        save<SaveUserCreateDraftProfitLossSharing>(master, ProfitLossSharingSectionRequest{110, "51", "10"});
    ASSERT_TRUE(tooMuch.isFailure()) << "our 51 and the upline's 50 pass 100";
    EXPECT_TRUE(tooMuch.failure().message().contains(QStringLiteral("max 50%")))
        << tooMuch.failure().message().toStdString();
    const Result<UserCreateDraft> shared =
        save<SaveUserCreateDraftProfitLossSharing>(master, ProfitLossSharingSectionRequest{110, "30", "10"});
    ASSERT_TRUE(shared.isOk());
    EXPECT_EQ(shared.value().currentStep, QStringLiteral("profit_loss_sharing"));
    const QJsonObject sharing = *shared.value().sectionPayload(QStringLiteral("profit_loss_sharing"));
    EXPECT_EQ(sharing.value(u"upper_pl_share_pct").toDouble(), 50) << "the parent's share is added";
    EXPECT_EQ(sharing.value(u"upper_brokerage_share_pct").toDouble(), 20);

    // An incomplete draft is a successful validation with isValid false, not a failed result. Only
    // submitting it turns the gap into a failure, as checked below.
    const Result<UserCreateDraft> checked = validate(master);
    ASSERT_TRUE(checked.isOk());
    EXPECT_FALSE(checked.value().isValid);
    // Personal details and sharing were saved above and are gone from the list. The trade settings
    // were not saved either, yet they are not reported for a master.
    EXPECT_EQ(missingOf(checked.value()), (QStringList{"exchange_allow", "exchange_settings", "high_low_trade_limit",
                                                       "brokerage_settings", "trigger_settings"}));
    EXPECT_TRUE(draftIssues(checked.value()).contains(QStringLiteral("Draft has missing or invalid sections")))
        << "the reply's message joins the issues";
    EXPECT_EQ(submit(master).failure().message(), QStringLiteral("Exception: The draft is incomplete."));

    const UserCreateDraft client = create("CLIENT");
    ClientPersonalDetailsSectionRequest clientDetails;
    clientDetails.masterId = 110;
    clientDetails.password = QStringLiteral("pw");
    clientDetails.name = QStringLiteral("Draft Client");
    ASSERT_TRUE(save<SaveClientUserCreateDraftPersonalDetails>(client, clientDetails).isOk());
    ASSERT_TRUE(
        save<SaveUserCreateDraftExchangeAllow>(client, ExchangeAllowSectionRequest{{{"1", true, {{"3"}}}}}).isOk());
    const Result<UserCreateDraft> clientChecked = validate(client);
    ASSERT_TRUE(clientChecked.isOk());
    EXPECT_FALSE(clientChecked.value().isValid);
    // The client saved personal details and one exchange. Sharing, exchange settings and the
    // high-low limits are not asked of a client, but broker fees are.
    EXPECT_EQ(missingOf(clientChecked.value()),
              (QStringList{"brokerage_settings", "trigger_settings", "client_broker_fees"}));
}

// Takes three drafts to real accounts: an administrator who then signs in and is read back, a
// client whose first user name is taken, and a client without broker fees. The order matters,
// because the second draft collides with the user name the first one created.
TEST_F(UserCreateDraftSandboxTest, SubmittedUsersSignInAndReadBackTheirSections) {
    const UserCreateDraft admin = create("ADMIN");
    ASSERT_TRUE(save<SaveAdminUserCreateDraftPersonalDetails>(
                    admin, AdminPersonalDetailsSectionRequest{"draftadmin", "Admin#1", "Draft Admin", "98", 2})
                    .isOk());
    // Personal details and trigger settings are all an administrator's draft needs, so the
    // validation after this finds nothing missing.
    ASSERT_TRUE(save<SaveAdminUserCreateDraftTriggerSettings>(admin, statusOn()).isOk());
    const Result<UserCreateDraft> valid = validate(admin);
    ASSERT_TRUE(valid.isOk());
    EXPECT_TRUE(valid.value().isValid);
    EXPECT_EQ(draftIssues(valid.value()), QStringList()) << "a valid draft gets no message added";

    const Result<UserCreateDraft> submitted = submit(admin);
    ASSERT_TRUE(submitted.isOk()) << submitted.failure().message().toStdString();
    ASSERT_TRUE(submitted.value().createdProfileId) << "named under data's user";
    const qint64 id = *submitted.value().createdProfileId;
    // In the sandbox the authentication id is the profile id plus 100000, which shows that the two
    // ids are read from separate keys and not copied from each other.
    EXPECT_EQ(submitted.value().createdAuthUserId, id + 100000);
    // A draft can be submitted only once; the second attempt is refused and creates no second
    // user.
    EXPECT_EQ(submit(admin).failure().message(), QStringLiteral("Exception: This draft has already been submitted."));

    // The user name is given in capitals although it was saved in small letters, since sign-in
    // ignores its case. The password is matched exactly: further down, "admin#1" for "Admin#1"
    // gets a 401.
    const QJsonObject login{{"username", "DRAFTADMIN"}, {"password", "Admin#1"}, {"server_id", 1}};
    const auto signedIn =
        runTask(api().postApi(layer().api().at(QStringLiteral("/auth/login")), QJsonValue(login), {}, kSignInFlags));
    ASSERT_TRUE(signedIn);
    EXPECT_EQ(signedIn->status(), 200) << QJsonDocument(signedIn->data.toObject()).toJson().toStdString();

    // Reads the new user through the details feature over the same layer, so the sections are
    // checked as another screen would see them and not as the draft echoed them.
    auto details = std::make_shared<UserDetailsRepositoryImpl>(
        std::make_shared<UserDetailsRemoteDataSource>(layer().apiType(), layer().api()));
    const auto read = *runTask(details->getUserDetailsForEdit(QString::number(id), true));
    // Both parts are needed: the read can succeed and still hold no user, and the next line
    // dereferences it.
    ASSERT_TRUE(read.isOk() && read.value());
    const UserDetailsSectionsModel& sections = read.value()->details.sections;
    ASSERT_TRUE(sections.personalDetails);
    EXPECT_EQ(sections.personalDetails->name, QStringLiteral("Draft Admin"));
    EXPECT_EQ(sections.triggerSettings, (QList<std::pair<QString, bool>>{{"status", true}}));
    EXPECT_EQ(read.value()->details.role, QStringLiteral("ADMIN"));

    const QJsonObject wrong{{"username", "draftadmin"}, {"password", "admin#1"}, {"server_id", 1}};
    EXPECT_EQ(
        runTask(api().postApi(layer().api().at(QStringLiteral("/auth/login")), QJsonValue(wrong), {}, kSignInFlags))
            ->status(),
        401);
    signIn(QStringLiteral("superadmin")); // the refusal's refresh took the session

    // A client's ids come under the root's "created_user"; the user name is taken only once.
    const UserCreateDraft client = create("CLIENT");
    ClientPersonalDetailsSectionRequest clientDetails;
    clientDetails.masterId = 110;
    clientDetails.password = QStringLiteral("pw");
    clientDetails.name = QStringLiteral("Draft Client");
    // This name already belongs to the administrator created above. Saving it works, because the
    // clash is noticed only when the draft is submitted.
    clientDetails.username = QStringLiteral("draftadmin");
    ASSERT_TRUE(save<SaveClientUserCreateDraftPersonalDetails>(client, clientDetails).isOk());
    ASSERT_TRUE(save<SaveUserCreateDraftExchangeAllow>(client, ExchangeAllowSectionRequest{{{"1", true, {}}}}).isOk());
    // A request without a single exchange still counts as a saved section, so the draft has no gap
    // here.
    ASSERT_TRUE(save<SaveUserCreateDraftBrokerageSettings>(client, BrokerageSettingsSectionRequest{}).isOk());
    ASSERT_TRUE(save<SaveAdminUserCreateDraftTriggerSettings>(client, statusOn()).isOk());
    ASSERT_TRUE(save<SaveUserCreateDraftClientBrokerFees>(client, ClientBrokerFeesSectionRequest{4, {}}).isOk());
    EXPECT_EQ(submit(client).failure().message(), QStringLiteral("Exception: Username already exists."));
    // The failed submission did not use up the draft: saving the personal details again under a
    // free name and submitting once more succeeds, with the other sections kept.
    clientDetails.username = QStringLiteral("draftclient");
    ASSERT_TRUE(save<SaveClientUserCreateDraftPersonalDetails>(client, clientDetails).isOk());
    const Result<UserCreateDraft> clientSubmitted = submit(client);
    ASSERT_TRUE(clientSubmitted.isOk()) << clientSubmitted.failure().message().toStdString();
    ASSERT_TRUE(clientSubmitted.value().createdProfileId);
    // For this client the login id equals the profile id, unlike the authentication id of the
    // administrator above.
    EXPECT_EQ(clientSubmitted.value().createdLoginId, clientSubmitted.value().createdProfileId);

    // Broker fees are a client's own choice: reported missing, the draft is still created.
    const UserCreateDraft plain = create("CLIENT");
    // The details are reused with a new user name, since the previous one now belongs to a user.
    clientDetails.username = QStringLiteral("draftnofees");
    ASSERT_TRUE(save<SaveClientUserCreateDraftPersonalDetails>(plain, clientDetails).isOk());
    ASSERT_TRUE(save<SaveUserCreateDraftExchangeAllow>(plain, ExchangeAllowSectionRequest{{{"1", true, {}}}}).isOk());
    ASSERT_TRUE(save<SaveUserCreateDraftBrokerageSettings>(plain, BrokerageSettingsSectionRequest{}).isOk());
    ASSERT_TRUE(save<SaveAdminUserCreateDraftTriggerSettings>(plain, statusOn()).isOk());
    const Result<UserCreateDraft> plainChecked = validate(plain);
    ASSERT_TRUE(plainChecked.isOk());
    EXPECT_EQ(missingOf(plainChecked.value()), QStringList{"client_broker_fees"});
    const Result<UserCreateDraft> plainSubmitted = submit(plain);
    ASSERT_TRUE(plainSubmitted.isOk()) << plainSubmitted.failure().message().toStdString();
    EXPECT_TRUE(plainSubmitted.value().createdProfileId);
}

// Walks a master through each refusal, correcting one field at a time, so that every message can
// be traced to a single cause.
TEST_F(UserCreateDraftSandboxTest, ParentsMastersAndServersOutsideTheCallersTreeAreRefused) {
    signIn(QStringLiteral("master"));
    const UserCreateDraft master = create("MASTER");
    PersonalDetailsSectionRequest personal;
    personal.parentUserId = 110;
    EXPECT_EQ(save<SaveUserCreateDraftPersonalDetails>(master, personal).failure().message(),
              QStringLiteral("Exception: parent_user_id 110 is outside your hierarchy."));
    // The sharing section checks its own parent, independently of the personal details, which have
    // not been saved at this point.
    EXPECT_EQ(save<SaveUserCreateDraftProfitLossSharing>(master, ProfitLossSharingSectionRequest{2, "1", "1"})
                  .failure()
                  .message(),
              QStringLiteral("Exception: parent_user_id 2 is outside your hierarchy."));
    // The parent 3 is now within the master's tree, so the refusal that follows can only come from
    // server 2.
    personal.parentUserId = 3;
    personal.serverId = 2;
    EXPECT_EQ(save<SaveUserCreateDraftPersonalDetails>(master, personal).failure().message(),
              QStringLiteral("Exception: server_id 2 is outside your hierarchy."));
    personal.serverId = 1;
    EXPECT_TRUE(save<SaveUserCreateDraftPersonalDetails>(master, personal).isOk()) << "its own tree and server";

    const UserCreateDraft client = create("CLIENT");
    ClientPersonalDetailsSectionRequest clientDetails;
    clientDetails.masterId = 110;
    EXPECT_EQ(save<SaveClientUserCreateDraftPersonalDetails>(client, clientDetails).failure().message(),
              QStringLiteral("Exception: master_id 110 is outside your hierarchy."));
    // The role is checked when the draft is created, before any section exists.
    EXPECT_EQ(runTask(CreateUserCreateDraft(repository)({QStringLiteral("ADMIN")}))->failure().message(),
              QStringLiteral("Exception: A master cannot create administrators."));

    // Another caller's draft is not found at all.
    signIn(QStringLiteral("admin"));
    // The administrator gets the answer for a draft that does not exist, not a refusal, so the
    // reply does not reveal that the id is in use.
    EXPECT_EQ(validate(master).failure().message(), QStringLiteral("Exception: Draft not found."));

    // An administrator opens its main masters on any server.
    const UserCreateDraft mainMaster = create("MASTER");
    PersonalDetailsSectionRequest onBackup;
    // Server 2 is the one the master was refused above. The parent is left unset and goes out as
    // 0, which is accepted from an administrator.
    onBackup.serverId = 2;
    EXPECT_TRUE(save<SaveUserCreateDraftPersonalDetails>(mainMaster, onBackup).isOk());
}

// Checks the fallback text of each call in turn, then a delayed reply and the CSV import with its
// local failures.
TEST_F(UserCreateDraftSandboxTest, ArmedFaultsGiveTheirTexts) {
    struct Case {
        const char* operation;
        const char* kind;
        QString text;
    };
    // Each call has its own fallback, and saving a section names that section. The repository puts
    // "Exception: " in front of every text, which the reader tests above do not have.
    const Case cases[] = {
        {"create", "fail", "Exception: The draft service is unavailable."},
        {"create", "no_success", "Exception: Failed to create user draft."},
        {"create", "plain_502", "Exception: Failed to create user draft. (502)"},
        {"section", "no_message", "Exception: Failed to save trigger settings. (422)"},
        {"validate", "plain_502", "Exception: Failed to validate user draft. (502)"},
        {"submit", "no_success", "Exception: Failed to submit user draft."},
    };
    // Created before the first fault is armed, because a create fault would hit this call as well.
    // The section, validate and submit rows all work on this one draft.
    const UserCreateDraft admin = create("ADMIN");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + c.kind);
        armDraftFault(c.operation, c.kind);
        // The result needs a value to start from; each branch below replaces it, so the empty
        // draft never reaches the checks.
        Result<UserCreateDraft> result = Result<UserCreateDraft>(UserCreateDraft{});
        // The wrappers make this a comparison of the characters; comparing the plain pointers
        // would compare addresses.
        if (QLatin1String(c.operation) == QLatin1String("create"))
            result = *runTask(CreateUserCreateDraft(repository)({QStringLiteral("ADMIN")}));
        else if (QLatin1String(c.operation) == QLatin1String("section"))
            result = save<SaveAdminUserCreateDraftTriggerSettings>(admin, statusOn());
        else if (QLatin1String(c.operation) == QLatin1String("validate"))
            result = validate(admin);
        else
            result = submit(admin);
        ASSERT_TRUE(result.isFailure());
        EXPECT_EQ(result.failure().message(), c.text);
    }
    // A late reply is still the draft.
    armDraftFault("validate", "delay", 150);
    // The reply was delayed by 150 milliseconds, and waiting for it must still end in the ordinary
    // result.
    const Result<UserCreateDraft> late = validate(admin);
    ASSERT_TRUE(late.isOk());
    EXPECT_EQ(late.value().id, admin.id);

    // The directory and its files are removed when this object goes out of scope, so it has to
    // outlive all the imports below.
    QTemporaryDir dir;
    // The CSV goes as a file part named after the file, its type from the name's ending.
    const std::pair<const char*, const char*> files[] = {{"/Spread.CSV", "text/csv"},
                                                         {"/spread.txt", "application/octet-stream"}};
    for (const auto& [name, type] : files) {
        // The names in the table begin with a slash, which joins them to the directory's path.
        QFile csv(dir.path() + QLatin1String(name));
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write("symbol_id,spread_pct\n11,0.5\n12,1.25\n");
        // Closing writes out the buffered rows; the import opens the file again by its name and
        // would otherwise find it incomplete.
        csv.close();
        const auto spread =
            *runTask(ImportUserCreateDraftSpreadSettings(repository)({admin.id, " Comex Future ", csv.fileName()}));
        ASSERT_TRUE(spread.isOk()) << spread.failure().message().toStdString();
        // The header row is not counted: three lines in the file give two settings. The second
        // file brings the same symbols, and the section then still holds 2 and not 4.
        EXPECT_EQ(spread.value().savedCount, 2);
        EXPECT_EQ(
            spread.value().draft.sectionPayload(QStringLiteral("spread_settings"))->value(u"symbols").toArray().size(),
            2);
        // Both passes post to the same path, so the request of the current pass is the last one
        // captured.
        const QByteArray body =
            server()
                .captured(
                    QStringLiteral("/api/v1/user-create-drafts/%1/sections/spread_settings/import-csv").arg(admin.id))
                .last()
                .body;
        // Adding 1 skips the leading slash, leaving the bare file name that the part must carry.
        EXPECT_TRUE(body.contains(QByteArray(QByteArray("filename=\"") + (name + 1) + "\"")));
        EXPECT_TRUE(body.contains(QByteArray(QByteArray("Content-Type: ") + type))) << body.toStdString();
        // The exchange was given as " Comex Future ": it is trimmed, put in capitals and its inner
        // space becomes an underscore before it is sent.
        EXPECT_TRUE(body.contains("COMEX_FUTURE"));
    }
    const QString importPath =
        QStringLiteral("/api/v1/user-create-drafts/%1/sections/spread_settings/import-csv").arg(admin.id);
    // Counted beforehand, because the two imports above already used this path. An equal count
    // afterwards shows that the bad path was refused before any request.
    const qsizetype imports = server().captured(importPath).size();
    const auto imported =
        *runTask(ImportUserCreateDraftSpreadSettings(repository)({admin.id, "NSE", dir.path() + "/"}));
    EXPECT_EQ(imported.failure().message(), QStringLiteral("Exception: Invalid CSV file path."));
    EXPECT_EQ(server().captured(importPath).size(), imports) << "nothing is sent without a file name";
    // This path has a file name but no file behind it, so the failure comes from opening it and
    // names the file without its directory.
    const auto unreadable =
        *runTask(ImportUserCreateDraftSpreadSettings(repository)({admin.id, "NSE", dir.path() + "/none.csv"}));
    EXPECT_TRUE(unreadable.failure().message().startsWith(u"Cannot read none.csv")) << "the file's own reason";
}

TEST_F(UserCreateDraftSandboxTest, TriggerDefinitionsAndBrokersOfTheSandbox) {
    auto definitions = std::make_shared<TriggerSettingDefinitionsRepositoryImpl>(
        std::make_shared<TriggerSettingDefinitionsRemoteDataSourceImpl>(layer().apiType(), layer().api()));
    const auto master = *runTask(GetAdminTriggerSettingDefinitions(definitions)({QStringLiteral("MASTER")}));
    ASSERT_TRUE(master.isOk());
    ASSERT_EQ(master.value().size(), 8);
    EXPECT_EQ(master.value()[1].id, 202) << "an id sent as text";
    EXPECT_TRUE(master.value()[1].defaultValue) << "fresh limit SL";
    // The definitions exist for three roles only, and the server's own text for any other role
    // reaches the caller.
    EXPECT_EQ(runTask(GetAdminTriggerSettingDefinitions(definitions)({QStringLiteral("BROKER")}))->failure().message(),
              QStringLiteral("Exception: role must be ADMIN, MASTER or CLIENT."));

    auto brokers = std::make_shared<CreateBrokerRepositoryImpl>(
        std::make_shared<CreateBrokerRemoteDataSourceImpl>(layer().apiType(), layer().api()));
    // The arguments are the page, the page size, an unset filter and the master whose brokers are
    // wanted. The captured query below shows the names under which the size and the master are
    // sent.
    const auto underRm1 = *runTask(GetBrokers(brokers)({1, 50, {}, QStringLiteral("110")}));
    ASSERT_TRUE(underRm1.isOk());
    QStringList ids;
    for (const BrokerListItem& broker : underRm1.value())
        ids.append(broker.id);
    EXPECT_EQ(ids, QStringList{QStringLiteral("102")}) << "the broker of rm1's administrator";
    const auto sentList = server().captured(QStringLiteral("/api/v1/brokers"));
    ASSERT_FALSE(sentList.isEmpty());
    EXPECT_EQ(sentList.last().query.queryItemValue(QStringLiteral("master_user_id")), QStringLiteral("110"));
    EXPECT_EQ(sentList.last().query.queryItemValue(QStringLiteral("pageSize")), QStringLiteral("50"));

    // The broker is created by a master, so that the unfiltered list fetched afterwards is this
    // master's own and has to contain the new broker.
    signIn(QStringLiteral("master"));
    const auto made =
        *runTask(CreateBroker(brokers)({QStringLiteral(" draftbroker "), " p w ", QStringLiteral(" Bk ")}));
    ASSERT_TRUE(made.isOk()) << made.failure().message().toStdString();
    EXPECT_EQ(made.value().username, QStringLiteral("draftbroker"));
    EXPECT_EQ(made.value().message, QStringLiteral("Broker created successfully"));
    // Listing and creating share one path, so the last captured request is the creation. Its body
    // shows the user name and the name trimmed, while the password keeps its spaces.
    const QJsonObject sentBroker =
        QJsonDocument::fromJson(server().captured(QStringLiteral("/api/v1/brokers")).last().body).object();
    EXPECT_EQ(sentBroker, draftJson(R"({"username":"draftbroker","password":" p w ","name":"Bk"})"));
    // Without a master id the list follows the signed-in caller.
    const auto mine = *runTask(GetBrokers(brokers)({1, 50, {}, QString()}));
    ASSERT_TRUE(mine.isOk());
    EXPECT_TRUE(std::any_of(mine.value().begin(), mine.value().end(),
                            [&](const BrokerListItem& b) { return b.id == made.value().id; }));
    EXPECT_EQ(runTask(CreateBroker(brokers)({QStringLiteral("draftbroker"), "x", "y"}))->failure().message(),
              QStringLiteral("Exception: Username already exists."));
    // The prepared answer takes the place of the sandbox's own. A 409 without any message gives
    // the fallback with the status, while the 200 with success false further down gives its
    // fallback without one.
    controls().answer(QStringLiteral("POST"), QStringLiteral("/api/v1/brokers"), 409, sandbox::TestBody::json, "{}", 1);
    EXPECT_EQ(runTask(CreateBroker(brokers)({"a", "b", "c"}))->failure().message(),
              QStringLiteral("Exception: Failed to create broker (409)."));
    controls().answer(QStringLiteral("GET"), QStringLiteral("/api/v1/brokers"), 200, sandbox::TestBody::json,
                      R"({"success":false})", 1);
    EXPECT_EQ(runTask(GetBrokers(brokers)({1, 50, {}, QString()}))->failure().message(),
              QStringLiteral("Exception: Failed to fetch brokers."));
}

// Follows the seats from the personal details through the submission to the quota the new master
// holds, and checks that parent and share arrived with them.
TEST_F(UserCreateDraftSandboxTest, AMasterSubmittedWithSeatsHoldsThemBelowItsParent) {
    const UserCreateDraft master = create("MASTER");
    PersonalDetailsSectionRequest personal;
    personal.parentUserId = 110;
    personal.serverId = 1;
    personal.username = QStringLiteral("seatmaster");
    personal.password = QStringLiteral("Seat#1");
    personal.name = QStringLiteral("Seat Master");
    // Two master seats and five client seats, different numbers so that a mix-up of the two would
    // show.
    personal.masterQuota = 2;
    personal.clientQuota = 5;
    ASSERT_TRUE(save<SaveUserCreateDraftPersonalDetails>(master, personal).isOk());
    ASSERT_TRUE(
        save<SaveUserCreateDraftProfitLossSharing>(master, ProfitLossSharingSectionRequest{110, "30", "10"}).isOk());
    ASSERT_TRUE(save<SaveUserCreateDraftExchangeAllow>(master, ExchangeAllowSectionRequest{{{"1", true, {}}}}).isOk());
    // This and the next sections are sent without exchanges, which is enough for them to count as
    // saved.
    ASSERT_TRUE(save<SaveUserCreateDraftExchangeSettings>(master, ExchangeSettingsSectionRequest{}).isOk());
    ASSERT_TRUE(save<SaveUserCreateDraftHighLowTradeLimit>(master, HighLowTradeLimitSectionRequest{}).isOk());
    ASSERT_TRUE(save<SaveUserCreateDraftBrokerageSettings>(master, BrokerageSettingsSectionRequest{}).isOk());
    ASSERT_TRUE(save<SaveUserCreateDraftTradeSettings>(master, UpdateUserTradeSettingsSectionRequest{}).isOk());
    ASSERT_TRUE(save<SaveAdminUserCreateDraftTriggerSettings>(master, statusOn()).isOk());
    const Result<UserCreateDraft> submitted = submit(master);
    ASSERT_TRUE(submitted.isOk()) << submitted.failure().message().toStdString();
    // A missing id becomes 0 and makes the reads below fail with a message, where dereferencing an
    // empty optional would be undefined.
    const QString id = QString::number(submitted.value().createdProfileId.value_or(0));

    auto details = std::make_shared<UserDetailsRepositoryImpl>(
        std::make_shared<UserDetailsRemoteDataSource>(layer().apiType(), layer().api()));
    // The quota is read through its own use case, apart from the details, and takes the id as
    // text.
    const auto seats = *runTask(GetRentalQuota(details)(id));
    ASSERT_TRUE(seats.isOk());
    EXPECT_TRUE(seats.value().enabled);
    EXPECT_EQ(seats.value().masterQuota, 2);
    EXPECT_EQ(seats.value().clientQuota, 5);
    const auto read = *runTask(details->getUserDetailsForEdit(id, true));
    ASSERT_TRUE(read.isOk() && read.value());
    EXPECT_EQ(read.value()->details.parentUserId, 110);
    ASSERT_TRUE(read.value()->details.sections.profitLossSharing);
    EXPECT_EQ(read.value()->details.sections.profitLossSharing->plSharePct, 30);
}

// Uses the calls as the application obtains them, from the registry, to prove that the module
// wires each one to the request layer.
TEST_F(UserCreateDraftSandboxTest, TheUsersModuleRegistersTheDraftCalls) {
    // The engine and the hub are declared before the module that refers to them, so they are
    // destroyed after it.
    Engine engine;
    SessionHub hub;
    ServiceRegistry& sl = engine.registry();
    // The fixture owns the layer, so the shared pointer gets a deleter that does nothing; an
    // ordinary one would delete the layer a second time. The registration is lazy, so the lambda
    // runs only when the first service asks for the layer.
    sl.registerLazySingleton<RequestLayer>(
        [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
    std::unique_ptr<FeatureModule> module =
        makeUsersModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr});
    module->registerServices(sl);
    const auto made = *runTask((*sl.get<CreateUserCreateDraft>())({QStringLiteral("ADMIN")}));
    ASSERT_TRUE(made.isOk());
    const AdminPersonalDetailsSectionRequest personal{"moduleadmin", "pw", "Module Admin", "1", 1};
    ASSERT_TRUE(runTask((*sl.get<SaveAdminUserCreateDraftPersonalDetails>())({made.value().id, personal}))->isOk());
    const auto checked = *runTask((*sl.get<ValidateUserCreateDraft>())({made.value().id}));
    ASSERT_TRUE(checked.isOk());
    // The administrator's personal details were saved through the registry too, so only the
    // trigger settings remain.
    EXPECT_EQ(missingOf(checked.value()), QStringList{QStringLiteral("trigger_settings")});
    EXPECT_TRUE(runTask((*sl.get<GetAdminTriggerSettingDefinitions>())({QStringLiteral("ADMIN")}))->isOk());
    EXPECT_TRUE(runTask((*sl.get<GetBrokers>())({1, 50, {}, QStringLiteral("3")}))->isOk());
    // These calls are only looked up here and not run; the tests above cover what they do.
    EXPECT_TRUE(sl.isRegistered<SubmitUserCreateDraft>() && sl.isRegistered<ImportUserCreateDraftSpreadSettings>() &&
                sl.isRegistered<SaveUserCreateDraftClientBrokerFees>() && sl.isRegistered<CreateBroker>());
}

// Accounts outlive a server, so a second server's directory must not hand out an id that a
// first one's user already signs in with.
TEST(UserDirectoryCreate, UsersOfTwoDirectoriesBothSignIn) {
    // Two separate directories stand for two servers in one process, while the sandbox's accounts
    // are shared between them.
    sandbox::UserDirectory first;
    sandbox::UserDirectory second;
    sandbox::DirectoryUser a;
    a.userName = QStringLiteral("twodirs_a");
    a.role = QStringLiteral("CLIENT");
    a.parentId = 3;
    // A copy that differs only in the user name, so nothing but the directories' own numbering can
    // keep the two ids apart.
    sandbox::DirectoryUser b = a;
    b.userName = QStringLiteral("twodirs_b");
    const int aId = first.createUser(a, QStringLiteral("pa"));
    const int bId = second.createUser(b, QStringLiteral("pb"));
    // An id of 0 means that no user was created, as the last two checks rely on, so both ids must
    // be above it before they are compared.
    ASSERT_GT(aId, 0);
    ASSERT_GT(bId, 0);
    EXPECT_NE(aId, bId);
    // Looked up in the shared accounts and not in the second directory, since sign-in goes by the
    // accounts. The check is fatal because the next line dereferences the result.
    ASSERT_TRUE(sandbox::SandboxAccounts::byUserName(QStringLiteral("twodirs_b")));
    EXPECT_EQ(sandbox::SandboxAccounts::byUserName(QStringLiteral("twodirs_b"))->id, bId);
    // The second directory never created this user itself; it refuses because the shared accounts
    // already hold the name. Names used here must therefore not be used by another test in the
    // same process.
    EXPECT_EQ(second.createUser(a, QStringLiteral("pa")), 0) << "a user name signs in once";
    EXPECT_EQ(second.createUser(sandbox::DirectoryUser{}, QStringLiteral("x")), 0) << "a user needs a name";
}

} // namespace
} // namespace brakenvale
