// One user's details: the sections read leniently, one read per user shared by its callers and
// kept until cleared, section saves with their checks, the rental quota and the spread import.
#include "core/di/engine.h"
#include "core/network/acting_form.h"
#include "core/network/api_type.h"
#include "core/security/memory_secure_storage.h"
#include "core/session/session_hub.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "core/utils/env_file.h"
#include "features/user_details/data/user_sharing_details_mapper.h"
#include "features/users/data/user_details_remote_data_source.h"
#include "features/users/data/user_details_repository_impl.h"
#include "features/users/domain/user_hierarchy_offline_cache.h"
#include "features/users/users_module.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/user_directory.h"
#include "tests/core/request/modules_sandbox_fixture.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/json_text.h"
#include "tests/support/reply_dropping_proxy.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::runTask;

TEST(UserDetailsSections, LenientReadersOfEverySection) {
    // One reply mixes numbers sent as text, nulls, blanks, repeated keys and values of the wrong
    // type. A bad entry must be dropped or read as unset without costing the rest of the reply.
    const UserDetailsDataModel model = UserDetailsDataModel::fromMap(jsonObject(R"({
        "applicable_sections":[" personal_details ",null,""],"auth_id":17.9,"is_active":"true","profile_user_id":"17",
        "server_name":" ","sections":{
          "personal_details":{"leverage":"1:500","equity_leverage":"","allow_device":null,"max_login_devices":"3",
                              "name":"  ","upper_pl_share_pct":20},
          "profit_loss_sharing":{"pl_share_pct":50,"upper_brokerage_share_pct":"10"},
          "trigger_settings":{"settings":[{"key":"fresh_limit_sl","value":null,"default_value":true},
                                          {"key":"b","default_value":true},{"key":" "},{"key":"b","value":false}]},
          "exchange_allow":{"exchanges":[{"exchange_id":"5"},{"exchange_id":"abc"},
                                         {"exchange_id":6,"is_allowed":null,"exchange_name":" ",
                                          "groups":[{"group_id":3},{"group_id":4,"is_allowed":false},{"group_id":"x"}]}]},
          "high_low_trade_limit":{"exchanges":[{"exchange_id":1,"is_enabled":null},{"exchange_id":2}]},
          "brokerage_settings":{"exchanges":[{"exchange_id":1,"brokerage_per_cr":"12.75","brokerage_per_lot":12.75,
                                              "brokerage_type":"lot","symbols":[{"symbol_id":7,"brokerage_type":" turnover "}]}]},
          "trade_settings":{"exchanges":[{"exchange_id":1,"margin_type":" ","margin_pct":"10"}]},
          "spread_settings":{"symbols":[{"exchange_id":1,"symbol_id":2,"spread_pct":"0.5"},{"exchange_id":1}]},
          "client_broker_fees":null,
          "exchange_position_limits":"wrong",
          "group_symbols":{"symbols":[{"symbol_id":1},2]}}})"));
    EXPECT_EQ(model.applicableSections, QStringList{QStringLiteral("personal_details")});
    // A fractional number is cut, not rounded: 17.9 gives 17. The lot amount of 12.75 further down
    // becomes 12 in the same way.
    EXPECT_EQ(model.authId, 17);
    EXPECT_FALSE(model.isActive) << "only a boolean is a flag";
    EXPECT_EQ(model.profileUserId, 17);
    EXPECT_EQ(model.serverName, QString()) << "blank stays blank";
    const UserDetailsSectionsModel& s = model.sections;
    ASSERT_TRUE(s.personalDetails);
    // A ratio is read by the part after the colon, so "1:500" is 500. The empty equity leverage
    // below is unset rather than 0.
    EXPECT_EQ(s.personalDetails->leverage, 500);
    EXPECT_FALSE(s.personalDetails->equityLeverage);
    EXPECT_EQ(s.personalDetails->maxLoginDevices, 3);
    // Blank text is not read alike everywhere. This name becomes unset, while the blank server
    // name, exchange name and margin type become set but empty strings.
    EXPECT_FALSE(s.personalDetails->name);
    ASSERT_TRUE(s.profitLossSharing);
    EXPECT_EQ(s.profitLossSharing->upperPlSharePct, 20) << "from the personal details";
    EXPECT_EQ(s.profitLossSharing->upperBrokerageSharePct, 10);
    EXPECT_EQ(s.profitLossSharing->downlinePlSharePct(), 30);
    // A value that is present but null reads as false, even with a default_value of true. The
    // blank key is dropped, and the two entries for b leave one pair, reading false.
    EXPECT_EQ(s.triggerSettings, (QList<std::pair<QString, bool>>{{"fresh_limit_sl", false}, {"b", false}}));
    // Three exchanges come in and two remain, because the id "abc" is not a number. The indexes
    // below therefore refer to ids 5 and 6.
    ASSERT_EQ(s.exchangeAllow.size(), 2);
    EXPECT_EQ(s.exchangeAllow[0].exchangeId, 5);
    // A missing flag and a null flag mean opposite things: without is_allowed the exchange is
    // allowed, with null it is not. The is_enabled flags of the high-low limits below follow the
    // same rule.
    EXPECT_TRUE(s.exchangeAllow[0].isAllowed);
    EXPECT_FALSE(s.exchangeAllow[0].exchangeName);
    EXPECT_FALSE(s.exchangeAllow[1].isAllowed);
    EXPECT_EQ(s.exchangeAllow[1].exchangeName, QString());
    // Group 3 has no flag and so is allowed, 4 is refused outright, and "x" is dropped for its bad
    // id.
    EXPECT_EQ(s.exchangeAllow[1].allowedGroupIds(), QStringList{QStringLiteral("3")});
    EXPECT_FALSE(s.highLowTradeLimit[0].isEnabled);
    EXPECT_TRUE(s.highLowTradeLimit[1].isEnabled);
    ASSERT_EQ(s.brokerageSettings.size(), 1);
    // The text "12.75" is no whole number and leaves the amount unset, whereas the plain number
    // 12.75 on the next field is cut to 12.
    EXPECT_FALSE(s.brokerageSettings[0].brokeragePerCr);
    EXPECT_EQ(s.brokerageSettings[0].brokeragePerLot, 12);
    EXPECT_EQ(s.brokerageSettings[0].brokerageType, QStringLiteral("LOT_WISE"));
    EXPECT_EQ(s.brokerageSettings[0].sourceBrokerageType, QStringLiteral("TURNOVER_WISE"));
    EXPECT_EQ(s.brokerageSettings[0].symbols[0].brokerageType, QStringLiteral("TURNOVER_WISE"));
    EXPECT_EQ(s.tradeSettings[0].values.marginType, QString());
    EXPECT_EQ(s.tradeSettings[0].values.marginPct, 10);
    // The second spread entry lacks a symbol_id and is dropped, since it could not be tied to a
    // symbol.
    EXPECT_EQ(s.spreadSettings, (QList<UserDetailsSpreadSettingEntry>{{1, 2, 0.5}}));
    ASSERT_TRUE(s.clientBrokerFees) << "a null fees section is an empty one";
    EXPECT_EQ(*s.clientBrokerFees, UserDetailsClientBrokerFees{});
    EXPECT_TRUE(s.exchangePositionLimits.isEmpty());
    EXPECT_EQ(s.groupSymbols.size(), 1);
    // A missing fees section stays unset. Only a section that is present, even as null, gives the
    // empty value checked above.
    EXPECT_FALSE(UserDetailsSectionsModel::fromMap(jsonObject(R"({"x":1})")).clientBrokerFees);

    // Names: the applicable ones first; without any, the present sections and then the raw keys.
    EXPECT_EQ(model.resolveSectionKeys(jsonObject(R"({"section_keys":["trade_settings"," "]})")),
              (QStringList{QStringLiteral("personal_details"), QStringLiteral("trade_settings")}));
    // An empty map still counts as a present section, so its key is resolved.
    const QJsonObject onlyAllow = jsonObject(R"({"sections":{"exchange_allow":{}}})");
    EXPECT_EQ(UserDetailsDataModel::fromMap(onlyAllow).resolveSectionKeys(onlyAllow),
              QStringList{QStringLiteral("exchange_allow")});

    // With both keys in the reply, "enabled" decides and "rental_enabled" is overruled.
    EXPECT_TRUE(RentalQuota::fromMap(jsonObject(R"({"rental_enabled":false,"enabled":true})")).enabled);
    EXPECT_FALSE(RentalQuota::fromMap(jsonObject(R"({"enabled":"true"})")).enabled);
    const RentalQuota counts = RentalQuota::fromMap(jsonObject(R"({"master_quota":"12","client_quota":"12.5",
                                                                     "used_master_quota":12.9})"));
    EXPECT_EQ(counts.masterQuota, 12);
    // A fraction sent as text falls back to 0, while one sent as a number is cut: "12.5" gives 0,
    // but 12.9 gives 12.
    EXPECT_EQ(counts.clientQuota, 0);
    EXPECT_EQ(counts.usedMasterQuota, 12);
    // Both counts are set on purpose. A request that switches rental off must send the flag alone,
    // without them.
    const UpdateRentalQuotaRequest disabled{false, 3, 4};
    EXPECT_EQ(disabled.toJson(), jsonObject(R"({"enabled":false})"));
    // The name is trimmed and upper-cased, and its space becomes an underscore. COMEX futures also
    // loses its plural S, which a plain conversion would keep. "my ex" shows the general rule, and
    // "ce/pe" shows that a slash is left alone.
    EXPECT_EQ(UserDetailsRemoteDataSource::spreadExchangeCode(QStringLiteral(" comex futures ")),
              QStringLiteral("COMEX_FUTURE"));
    EXPECT_EQ(UserDetailsRemoteDataSource::spreadExchangeCode(QStringLiteral("ce/pe")), QStringLiteral("CE/PE"));
    EXPECT_EQ(UserDetailsRemoteDataSource::spreadExchangeCode(QStringLiteral("my ex")), QStringLiteral("MY_EX"));
}

TEST(UserDetailsSections, BrokerageEntryAsTheApiMap) {
    UserDetailsBrokerageSettingEntry bare;
    bare.exchangeId = 3;
    bare.sourceBrokerageType = QStringLiteral("LOT_WISE");
    EXPECT_EQ(bare.toApiMap(),
              jsonObject(R"({"exchange_id":3,"brokerage_type":null,"source_brokerage_type":"LOT_WISE"})"))
        << "unset amounts and an empty symbol list are left out, an empty type is null";

    UserDetailsBrokerageSettingEntry full = bare;
    full.brokerageType = QStringLiteral("BOTH");
    full.brokeragePerCr = 0;
    full.carryForwardPerCr = 9;
    // The values go by position: symbol id, type, then four optional amounts. Only the second
    // amount is set, so brokerage_per_lot is the only one expected in the map.
    full.symbols = {{7, QStringLiteral("TURNOVER_WISE"), std::nullopt, 4, std::nullopt, std::nullopt}};
    EXPECT_EQ(full.toApiMap(),
              jsonObject(R"({"exchange_id":3,"brokerage_type":"BOTH","source_brokerage_type":"LOT_WISE",
        "brokerage_per_cr":0,"carry_forward_per_cr":9,
        "symbols":[{"symbol_id":7,"brokerage_type":"TURNOVER_WISE","brokerage_per_lot":4}]})"))
        << "a zero amount is an amount";

    // Read back, the map gives the same entry.
    const UserDetailsSectionsModel read = UserDetailsSectionsModel::fromMap(
        QJsonObject{{QStringLiteral("brokerage_settings"),
                     QJsonObject{{QStringLiteral("exchanges"), QJsonArray{full.toApiMap()}}}}});
    ASSERT_EQ(read.brokerageSettings.size(), 1);
    // The whole entry is compared, unset amounts included, so a reader that turned a missing
    // amount into 0 would fail here.
    EXPECT_EQ(read.brokerageSettings[0], full);
}

TEST(UserDetailsSections, SharingRowsOfTheUplineTheUserAndTheDownline) {
    struct Case {
        const char* parentRole; // null: none
        double upperPl, pl, upperBrokerage, brokerage;
        const char* plRows;        // person=share, ...
        const char* brokerageRows; // person=share, ...
    };
    // The downline gets what is left of 100: 100 - 40 - 30 = 30 in the first row. Shares that add
    // up to more are not clamped, so 60 and 50 leave -10%. Decimals appear only where needed, as
    // in 12.5% beside 12%. A missing or blank role is labelled Upline; otherwise hyphens and
    // underscores become spaces and each word is capitalised.
    const Case cases[] = {
        {"MASTER", 40, 30, 10, 20, "Master=40%,Self=30%,Downline=30%", "Master=10%,Self=20%,Downline=70%"},
        {nullptr, 0, 0, 0, 0, "Upline=0%,Self=0%,Downline=100%", "Upline=0%,Self=0%,Downline=100%"},
        {"  ", 60, 50, 12.5, 12.0, "Upline=60%,Self=50%,Downline=-10%", "Upline=12.5%,Self=12%,Downline=75.5%"},
        {"super-admin", 1, 2, 3, 4, "Super Admin=1%,Self=2%,Downline=97%", "Super Admin=3%,Self=4%,Downline=93%"},
        {"risk_desk", 0.25, 0, 0, 0, "Risk Desk=0.25%,Self=0%,Downline=99.75%", "Risk Desk=0%,Self=0%,Downline=100%"},
    };
    const auto rows = [](const QList<UserSharingInfoModel>& list) {
        QStringList out;
        for (const UserSharingInfoModel& r : list)
            out << r.person + u'=' + r.share;
        return out.join(u',');
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parentRole ? c.parentRole : "no parent role");
        UserDetailsProfitLossSharing sharing;
        sharing.upperPlSharePct = c.upperPl;
        sharing.plSharePct = c.pl;
        sharing.upperBrokerageSharePct = c.upperBrokerage;
        sharing.brokerageSharePct = c.brokerage;
        const std::optional<QString> parentRole =
            c.parentRole ? std::optional<QString>(QString::fromLatin1(c.parentRole)) : std::nullopt;
        const UserSharingDetailsModel model = UserSharingDetailsMapper::fromProfitLossSharing(parentRole, sharing);
        EXPECT_EQ(rows(model.plSharing), QString::fromLatin1(c.plRows));
        EXPECT_EQ(rows(model.brokerageSharing), QString::fromLatin1(c.brokerageRows));
    }
    // Only one share is set here. The others count as 0 and still get their rows: 100 - 40 - 0 =
    // 60 for the first list and 100 for the second.
    UserDetailsProfitLossSharing sharing;
    sharing.upperPlSharePct = 40;
    EXPECT_EQ(UserSharingDetailsMapper::fromProfitLossSharing(QStringLiteral("MASTER"), sharing).toJson(),
              jsonObject(R"({"plSharing":[{"person":"Master","share":"40%"},{"person":"Self","share":"0%"},
                                           {"person":"Downline","share":"60%"}],
                              "brokerageSharing":[{"person":"Master","share":"0%"},{"person":"Self","share":"0%"},
                                                  {"person":"Downline","share":"100%"}]})"));
}

// Signs in as "master" against the sandbox server and reads through a repository built on a source
// that the tests can also reach. A test can thus compare three views of one read: the repository's
// answer, the source's cache and the requests the server received.
class UserDetailsSandboxTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        // The base set-up has to come first, because signing in and building the source use the
        // layer it prepares.
        RequestLayerFixture::SetUp();
        signIn(QStringLiteral("master"));
        source = std::make_shared<UserDetailsRemoteDataSource>(layer().apiType(), layer().api());
        // The repository gets the very source kept above, so clearing or inspecting that source
        // acts on the cache the repository reads through.
        repository = std::make_shared<UserDetailsRepositoryImpl>(source);
    }
    sandbox::UserDirectory& directory() { return *sandbox::userDirectory(server()); }
    // Counts the requests that reached the server for this path. An answer served from the cache
    // adds nothing, which is how the tests tell a cached read from a new one.
    int gets(int id) { return int(server().captured(QStringLiteral("/api/v1/users/%1/details").arg(id)).size()); }
    // Makes a details request for this user fail with the given status, after an optional delay.
    // The fault is used up by one request, so the next one gets the normal answer.
    void failDetails(int id, int status, int delayMs = 0) {
        directory().armFault(
            sandbox::DirectoryFault{QStringLiteral("/api/v1/users/%1/details").arg(id), 0, status, delayMs});
    }
    // Runs the read to its end before returning, so two calls in a row do not overlap. Tests that
    // need overlapping reads use startRead.
    Result<std::optional<UserDetailsForEdit>> read(const char* id, bool force = false) {
        return *runTask(repository->getUserDetailsForEdit(QString::fromLatin1(id), force));
    }
    // A read of `id`'s details left running; its answer lands in `into`.
    using DetailsRead = std::optional<Result<std::optional<UserDetailsForEdit>>>;
    // The id is taken by value because the coroutine goes on after the caller's temporary is gone.
    // `into` is a reference, so the caller must keep it alive until the answer lands.
    QCoro::Task<> startRead(QString id, DetailsRead& into) {
        into = co_await repository->getUserDetailsForEdit(id, false);
    }

    std::shared_ptr<UserDetailsRemoteDataSource> source;
    std::shared_ptr<UserDetailsRepositoryImpl> repository;
};

TEST_F(UserDetailsSandboxTest, OneReadPerUserSharedUntilCleared) {
    DetailsRead first;
    DetailsRead second;
    // Both reads are started before either is waited for, so the second meets the first still in
    // flight. The spaces around this id check that both lead to the same cache entry.
    auto a = startRead(QStringLiteral(" 5 "), first);
    auto b = startRead(QStringLiteral("5"), second);
    ASSERT_TRUE(test::waitUntil([&] { return first && second; }));
    EXPECT_EQ(gets(5), 1);
    ASSERT_TRUE(first->isOk() && first->value());
    ASSERT_TRUE(second->isOk() && second->value());
    EXPECT_EQ(first->value(), second->value());
    const UserDetailsForEdit& details = *first->value();
    EXPECT_EQ(details.sectionKeys.size(), 13);
    EXPECT_TRUE(details.hasTriggerSettings());
    EXPECT_EQ(details.details.username, QStringLiteral("client"));
    EXPECT_EQ(details.details.sections.exchangeAllow.size(), 2);
    EXPECT_TRUE(read("5").isOk());
    EXPECT_EQ(gets(5), 1) << "a finished read serves later readers";
    EXPECT_TRUE(read("5", true).isOk());
    EXPECT_EQ(gets(5), 2) << "a forced refresh asks again";

    // A failure reaches every waiter and leaves the cache: the next read asks again.
    failDetails(6, 404);
    DetailsRead failedA;
    DetailsRead failedB;
    auto c = startRead(QStringLiteral("6"), failedA);
    auto d = startRead(QStringLiteral("6"), failedB);
    // A single fault is armed, so both reads can fail only if they share one request. Had each
    // sent its own, one of them would have succeeded.
    ASSERT_TRUE(test::waitUntil([&] { return failedA && failedB; }));
    EXPECT_EQ(failedA->failure().message(), QStringLiteral("Exception: Scripted failure"));
    EXPECT_EQ(failedB->failure(), failedA->failure());
    EXPECT_FALSE(source->isCached(QStringLiteral("6")));
    EXPECT_TRUE(read("6").isOk());
    // One request for the shared failure and one for the retry.
    EXPECT_EQ(gets(6), 2);
    // Outside the caller's tree.
    EXPECT_EQ(read("2000").failure().message(), QStringLiteral("Exception: This user is outside your hierarchy."));
    // A blank message from the server is not shown. The general text takes its place, with the
    // HTTP status added. User 8 can be scripted again right away because a failed read is not
    // cached.
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/users/8/details"),
                    sandbox::SandboxReply::json(QJsonObject{{"message", " "}}, 404), 1);
    EXPECT_EQ(read("8").failure().message(), QStringLiteral("Exception: Failed to load user details. (404)."));
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/users/8/details"),
                    sandbox::SandboxReply::json(QJsonObject{{"success", false}}), 1);
    EXPECT_EQ(read("8").failure().message(), QStringLiteral("Exception: Failed to load user details."));
    // A valid reply that has no sections is a success without details, not a failure, so callers
    // have to check the value as well as the result.
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/users/8/details"),
                    sandbox::SandboxReply::ok(QJsonObject{{"username", "x"}}), 1);
    const auto empty = read("8");
    ASSERT_TRUE(empty.isOk());
    EXPECT_FALSE(empty.value()) << "no section at all";
}

TEST_F(UserDetailsSandboxTest, AFailedOlderReadLeavesTheNewerOneCached) {
    // Which of the two reads ends first is a matter of timing, and a single pass could succeed by
    // luck, so the race is repeated.
    for (int round = 0; round < 200; ++round) {
        // Starting each round with an empty cache means that an entry found at the end comes from
        // this round.
        source->clearAll();
        // The fault falls to the first request, the older read, and its 15 ms delay lets the newer
        // read overtake it.
        failDetails(5, 500, 15);
        bool olderDone = false;
        // A coroutine lambda keeps its captures in the lambda object, not in the coroutine's own
        // frame. `preload` therefore has to be a named variable that lives until the older read
        // has finished.
        auto preload = [&]() -> QCoro::Task<> {
            auto reading = source->preloadDetails(QStringLiteral("5"));
            co_await reading;
            olderDone = true;
        };
        auto older = preload();
        // Clearing forgets the older read but does not stop it: it still runs to its failure. The
        // next read finds no entry and sends its own request under the same user id.
        source->clearDetailsCache(QStringLiteral("5"));
        ASSERT_TRUE(runTask(source->getUserDetailsForEdit(QStringLiteral("5")))->isOk());
        // The cache is checked only after the older read has ended, because handling its failure
        // is the moment when the newer entry could be removed. A failing read may take out its own
        // entry only.
        ASSERT_TRUE(test::waitUntil([&] { return olderDone; }));
        ASSERT_TRUE(source->isCached(QStringLiteral("5"))) << "round " << round;
    }
}

TEST_F(UserDetailsSandboxTest, SectionSavesCheckTheirRepliesAndClearTheUser) {
    // Fills the cache first. Without this, the check below that the save cleared the user would
    // pass on an empty cache.
    ASSERT_TRUE(read("5").isOk());
    const UserSectionUpdate personal{QStringLiteral("personal_details"),
                                     QJsonObject{{"master_id", 3}, {"name", "Ravi"}, {"mobile_no", "9"}}};
    ASSERT_TRUE(runTask(repository->updateSection(QStringLiteral("5"), personal))->isOk());
    const auto patched = server().captured(QStringLiteral("/api/v1/users/5/sections/personal_details"));
    ASSERT_EQ(patched.size(), 1);
    EXPECT_EQ(patched[0].method, QStringLiteral("PATCH"));
    // The section's fields are not sent bare; the body holds them under a "payload" key.
    const QJsonObject wrapped{{"payload", personal.payload}};
    EXPECT_EQ(QJsonDocument::fromJson(patched[0].body).object(), wrapped);
    EXPECT_FALSE(source->isCached(QStringLiteral("5"))) << "a saved section clears the user";
    // The cache is empty by now, so this name comes from the server and shows that the save was
    // stored.
    EXPECT_EQ(read("5").value()->details.sections.personalDetails->name, QStringLiteral("Ravi"));

    // Trigger settings go as JSON text; the section's own "is_valid" false is still a save.
    const UserSectionUpdate trigger{QStringLiteral("trigger_settings"),
                                    QJsonObject{{"settings", QJsonArray{QJsonObject{{"key", "a"}, {"value", true}}}}},
                                    UserSectionCheck::trigger};
    ASSERT_TRUE(runTask(repository->updateSection(QStringLiteral("5"), trigger))->isOk());
    const auto sent = server().captured(QStringLiteral("/api/v1/users/5/sections/trigger_settings")).last();
    EXPECT_TRUE(sent.header(QStringLiteral("content-type")).startsWith(u"text/plain"));
    EXPECT_EQ(sent.header(QStringLiteral("accept")), QStringLiteral("*/*"));
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).object().value("payload").toObject(), trigger.payload);
    const QString path = QStringLiteral("/api/v1/users/5/sections/trigger_settings");
    server().script(QStringLiteral("PATCH"), path, sandbox::SandboxReply::ok(QJsonObject{{"is_valid", false}}), 1);
    EXPECT_TRUE(runTask(repository->updateSection(QStringLiteral("5"), trigger))->isOk());
    // The lenient check covers the reply's content only. An HTTP error still fails the save, with
    // the status in the message because the reply carries none of its own.
    server().script(QStringLiteral("PATCH"), path, sandbox::SandboxReply::json(QJsonObject{}, 500), 1);
    EXPECT_EQ(runTask(repository->updateSection(QStringLiteral("5"), trigger))->failure().message(),
              QStringLiteral("Exception: Failed to load user details. (500)."));

    // The validating check's verdicts.
    const QString brokeragePath = QStringLiteral("/api/v1/users/5/sections/brokerage_settings");
    struct Case {
        const char* data;
        const char* message;
    };
    // The three replies arrive as successful ones, so the refusal has to be read from the body.
    // Listed issues are shown with blank and null ones left out. A refused section without issues
    // is named in the message, and a bare is_valid false gives the general text.
    for (const Case c : {Case{R"({"sections":[{"section_key":"brokerage_settings","is_valid":false,
                                 "validation_errors":{"issues":["Too high"," ",null]}}]})",
                              "Exception: Too high"},
                         Case{R"({"sections":[{"section_key":"brokerage_settings","is_valid":false}]})",
                              "Exception: Validation failed for brokerage_settings."},
                         Case{R"({"is_valid":false})", "Exception: User profile section update failed."}}) {
        SCOPED_TRACE(c.data);
        server().script(QStringLiteral("PATCH"), brokeragePath, sandbox::SandboxReply::ok(jsonObject(c.data)), 1);
        const auto refused = runTask(repository->updateBrokerageSection(QStringLiteral("5"), QJsonObject{}));
        ASSERT_TRUE(refused->isFailure());
        EXPECT_EQ(refused->failure().message(), QString::fromLatin1(c.message));
    }
    // A brokerage save whose re-read fails is saved; the re-read's failure comes on its own.
    const QJsonObject brokerage{
        {"exchanges",
         QJsonArray{QJsonObject{{"exchange_id", 1}, {"brokerage_type", "LOT"}, {"brokerage_per_lot", 44}}}}};
    // This call saves the section and then reads the details again, and the returned entries come
    // from that second read.
    const auto saved = runTask(repository->updateBrokerageSection(QStringLiteral("5"), brokerage));
    ASSERT_TRUE(saved->isOk());
    ASSERT_TRUE(saved->value().entries);
    EXPECT_EQ(saved->value().entries->value(0).brokeragePerLot, 44);
    // The fault sits on the details path and the save goes to the sections path, so the save
    // succeeds and only the read after it fails.
    failDetails(5, 503);
    const auto rereadFailed = runTask(repository->updateBrokerageSection(QStringLiteral("5"), brokerage));
    ASSERT_TRUE(rereadFailed->isOk()) << "the server stored the section";
    EXPECT_FALSE(rereadFailed->value().entries);
    ASSERT_TRUE(rereadFailed->value().rereadFailure);
    EXPECT_EQ(rereadFailed->value().rereadFailure->message(), QStringLiteral("Exception: Scripted failure"));
}

// A brokerage save the server stored, whose answer and the look-up of its outcome are both lost:
// it reads that it is not known, with no exception prefix, the user's details are read afresh
// next time, and Save pressed again asks under the same key and is told it was stored.
TEST_F(UserDetailsSandboxTest, ABrokerageSaveWhoseOutcomeIsNotKnownIsSaidSoAndAskedAgainUnderItsKey) {
    // The proxy passes requests on to the sandbox and drops chosen answers. The server therefore
    // stores the save while the client hears nothing back.
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    // Points the client at the proxy. With the old address, requests would go straight to the
    // server and no answer would be lost.
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    // Puts the user in the cache, so that finding it gone after the lost save means something.
    ASSERT_TRUE(read("5").isOk());
    const QString path = QStringLiteral("/api/v1/users/5/sections/brokerage_settings");
    const QJsonObject brokerage{
        {"exchanges",
         QJsonArray{QJsonObject{{"exchange_id", 1}, {"brokerage_type", "LOT"}, {"brokerage_per_lot", 47}}}}};
    proxy.dropAnswers(QStringLiteral("PATCH"), path);
    // Both look-ups of the outcome lose their answers. If one got through, the first save would
    // learn that it was stored and would not end as unknown.
    proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    ActingForm tab; // the brokerage tab Save is pressed on, twice
    const auto save = [&] {
        // The scope lasts until the save has finished, and both presses open it on the same `tab`.
        // That makes them one form's repeated request rather than two separate ones.
        const ActingForm::Scope pressed(tab);
        return runTask(repository->updateBrokerageSection(QStringLiteral("5"), brokerage));
    };
    const auto unknown = save();
    ASSERT_TRUE(unknown && unknown->isFailure());
    EXPECT_EQ(unknown->failure().message(), QString(ApiType::kOutcomeUnknownMessage));
    EXPECT_FALSE(source->isCached(QStringLiteral("5"))) << "the save may have changed the user";

    const auto asked = save();
    // The streamed text is evaluated only when the assertion fails, so failure() is not called on
    // a successful result.
    ASSERT_TRUE(asked && asked->isOk()) << asked->failure().message().toStdString();
    ASSERT_TRUE(asked->value().entries);
    EXPECT_EQ(asked->value().entries->value(0).brokeragePerLot, 47);
    const QList<sandbox::SandboxRequest> sent = server().captured(path);
    // Two presses gave exactly two requests, so the lost answer did not make the client resend the
    // save by itself. The equal keys below mark the second as a repeat of the first.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
    // The proxy is a local object and is destroyed before the fixture's own tear-down, so requests
    // still under way are ended while it exists.
    endRequestsInFlight();
}

TEST_F(UserDetailsSandboxTest, ParentConstraintsAndTheAllowedExchanges) {
    const auto constraints = runTask(repository->getParentConstraints(QStringLiteral("5"), true));
    ASSERT_TRUE(constraints && constraints->isOk() && constraints->value());
    const UserDetailsParentConstraints& parent = *constraints->value();
    ASSERT_TRUE(parent.personalDetails);
    EXPECT_EQ(parent.personalDetails->username, QStringLiteral("client"));
    // The constraint maps are keyed by the id as text, not as a number.
    ASSERT_TRUE(parent.brokerageSettings.contains(QStringLiteral("1")));
    const UserDetailsBrokerageSettingConstraint& nse = parent.brokerageSettings.value(QStringLiteral("1"));
    EXPECT_EQ(nse.brokeragePerCr, 500);
    EXPECT_EQ(nse.effectiveBrokerageType(), QStringLiteral("TURNOVER_WISE"));
    // The symbol's id is looked up by name, so the test does not depend on its number in the
    // catalogue.
    const QString nifty = QString::number(sandbox::catalogueSymbolByName(QStringLiteral("NIFTY"))->id);
    EXPECT_EQ(nse.symbolBrokeragePerLot(nifty), 20) << "the seed's NIFTY row";
    // An amount that is not set, and likewise a symbol that is not known, reads as empty. The
    // caller can then tell "no limit given" from a limit of 0.
    EXPECT_FALSE(nse.symbolBrokeragePerCr(nifty));
    EXPECT_FALSE(nse.symbolBrokeragePerLot(QStringLiteral("x")));
    // A parent whose details hold only an empty brokerage section imposes nothing.
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/users/6/details"),
                    sandbox::SandboxReply::ok(jsonObject(R"({"sections":{"brokerage_settings":{}}})")), 1);
    EXPECT_FALSE(runTask(repository->getParentConstraints(QStringLiteral("6"), true))->value());

    const auto allow = runTask(repository->getExchangeAllow(QStringLiteral("5")));
    ASSERT_TRUE(allow && allow->isOk());
    // Each item serves as its own exchange id. A filled list admits only what it names, so 1 and 2
    // pass and the unlisted 3 does not.
    const QList<int> items{1, 2, 3};
    // NSE and MCX allowed (the demo client trades both), COMEX not listed.
    EXPECT_EQ(UserDetailsAllowedExchangeFilter::filter(
                  items, [](int i) { return i; }, allow->value()),
              (QList<int>{1, 2}));
    // An empty list means no restriction, so all items pass.
    EXPECT_EQ(UserDetailsAllowedExchangeFilter::filter(items, [](int i) { return i; }, {}), items);
    // The list is no longer empty here, though its one entry allows nothing. It must not be taken
    // for the unrestricted case, so no item passes.
    UserDetailsExchangeAllowEntry none;
    none.isAllowed = false;
    EXPECT_TRUE(UserDetailsAllowedExchangeFilter::filter(items, [](int i) { return i; }, {none}).isEmpty());
}

TEST_F(UserDetailsSandboxTest, RentalQuotaAndSpreadImport) {
    const auto quota = runTask(repository->getRentalQuota(QStringLiteral("5")));
    ASSERT_TRUE(quota && quota->isOk());
    EXPECT_FALSE(quota->value().enabled);
    const UpdateRentalQuotaRequest enable{true, 2, 10};
    ASSERT_TRUE(runTask(repository->updateRentalQuota(QStringLiteral("5"), enable))->isOk());
    // Read back from the server, which shows that the update was stored and not merely accepted.
    EXPECT_EQ(runTask(repository->getRentalQuota(QStringLiteral("5")))->value().clientQuota, 10);
    // An enabled quota needs both counts. One missing count is enough for a refusal, and the
    // message names both fields.
    const UpdateRentalQuotaRequest missing{true, std::nullopt, 1};
    EXPECT_EQ(runTask(repository->updateRentalQuota(QStringLiteral("5"), missing))->failure().message(),
              QStringLiteral("Exception: master_quota and client_quota are required."));

    QTemporaryDir folder;
    // The extension is in capitals on purpose: the upload must keep the file name as it is and
    // still be sent as text/csv.
    const QString file = folder.filePath(QStringLiteral("Spreads.CSV"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // A header, two good rows and one that cannot be read. The bad row is skipped without failing
    // the import, hence the count of 2.
    out.write("symbol_id,spread_pct\n101,0.25\n102,0.5\nbad,row\n");
    // Closing writes out the buffered text; without it the import could read an empty or partial
    // file.
    out.close();
    const auto imported =
        runTask(repository->importSpreadSettingsCsv(QStringLiteral("Comex Future"), file, QStringLiteral("5")));
    ASSERT_TRUE(imported && imported->isOk()) << imported->failure().message().toStdString();
    EXPECT_EQ(imported->value().savedCount, 2);
    const auto posted = server().captured(QStringLiteral("/api/v1/admin/user-spreads/5/import-csv"));
    ASSERT_EQ(posted.size(), 1);
    // The body is compared in its raw multipart form, where a blank line separates a part's
    // headers from its value. It also shows that the exchange name was sent as its code.
    EXPECT_TRUE(posted[0].body.contains("name=\"exchange_code\"\r\n\r\nCOMEX_FUTURE"));
    EXPECT_TRUE(posted[0].body.contains("filename=\"Spreads.CSV\""));
    EXPECT_TRUE(posted[0].body.contains("Content-Type: text/csv"));
    // Forgets the upload above, so that the empty list checked below proves a blank path is
    // refused before any request goes out.
    server().clearCaptured();
    EXPECT_EQ(
        runTask(repository->importSpreadSettingsCsv(QStringLiteral("NSE"), QStringLiteral("  "), QStringLiteral("5")))
            ->failure()
            .message(),
        QStringLiteral("Exception: Invalid CSV file path."));
    EXPECT_TRUE(server().captured().isEmpty());
    // A savedCount alone does not make a success. This reply has the count but no success flag and
    // is treated as failed; the same count sent through ok() is accepted.
    server().script(QStringLiteral("POST"), QStringLiteral("/api/v1/admin/user-spreads/5/import-csv"),
                    sandbox::SandboxReply::json(QJsonObject{{"data", QJsonObject{{"savedCount", 3}}}}), 1);
    EXPECT_EQ(runTask(repository->importSpreadSettingsCsv(QStringLiteral("NSE"), file, QStringLiteral("5")))
                  ->failure()
                  .message(),
              QStringLiteral("Exception: Failed to import spread settings CSV."));
    server().script(QStringLiteral("POST"), QStringLiteral("/api/v1/admin/user-spreads/5/import-csv"),
                    sandbox::SandboxReply::ok(QJsonObject{{"savedCount", 3}}), 1);
    EXPECT_EQ(runTask(repository->importSpreadSettingsCsv(QStringLiteral("NSE"), file, QStringLiteral("5")))
                  ->value()
                  .savedCount,
              3);
}

// A rename saved through the session's details reader drops the user tree kept for the session
// (the offline cache the user search shows at once), so the next tree shown is the server's.
TEST_F(UserDetailsSandboxTest, ASavedSectionDropsTheKeptUserTree) {
    // Declared first and so destroyed last: the registry and the storage are gone before the
    // folder under them is removed.
    QTemporaryDir folder;
    test::ScopedModules mounted(layer(), {makeUsersModule});
    auto storage = std::make_shared<HiveStorage>(std::make_shared<HivePath>(folder.path()),
                                                 std::make_shared<MemorySecureStorage>());
    ASSERT_TRUE(runTask(storage->init(true, false)));
    // The factory hands out the storage initialised above, so what the test writes to it is what
    // the module's cache works with. It is registered before that cache is first asked for.
    mounted.registry.registerLazySingleton<HiveStorage>([storage] { return storage; });
    runTask(storage->save(QStringLiteral("brakenvale_profile_id"), QCborValue(QStringLiteral("3"))));
    std::shared_ptr<UserHierarchyOfflineCache> tree = mounted.registry.get<UserHierarchyOfflineCache>();
    UserHierarchyTreeResult kept;
    kept.counts.clientCount = 1;
    runTask(tree->save(kept));
    // Proves that the tree can be loaded before the save, so its absence afterwards is the save's
    // doing. The star unwraps the task's result; the condition itself is whether a tree was found.
    ASSERT_TRUE(*runTask(tree->load())) << "the tree kept for the session";

    // Taken from the registry on purpose. The fixture's own repository was given only a data
    // source and knows nothing of the kept tree.
    std::shared_ptr<UserDetailsRepository> details = mounted.registry.get<UserDetailsRepository>();
    const UserSectionUpdate renamed{QStringLiteral("personal_details"),
                                    QJsonObject{{"master_id", 3}, {"name", "Ravi Kumar"}, {"mobile_no", "9"}}};
    ASSERT_TRUE(runTask(details->updateSection(QStringLiteral("5"), renamed))->isOk());
    EXPECT_FALSE(*runTask(tree->load())) << "the save let the kept tree go";
}

TEST_F(UserDetailsSandboxTest, OneReaderPerSessionGoneWhenTheSessionEnds) {
    test::ScopedModules mounted(layer(), {makeUsersModule});
    mounted.subscribeSessions();
    ServiceRegistry& sl = mounted.registry;
    // A weak pointer lets the test watch the reader without keeping it alive; a shared one would
    // make the expiry check below fail.
    std::weak_ptr<UserDetailsRemoteDataSource> reader = sl.get<UserDetailsRemoteDataSource>();
    auto read = sl.get<GetUserDetailsForEdit>();
    ASSERT_TRUE(runTask((*read)(GetUserDetailsForEditParams{QStringLiteral("5")}))->isOk());
    EXPECT_TRUE(reader.lock()->isCached(QStringLiteral("5"))) << "the use cases read through the session's one reader";
    // The use case reads through the same reader and may keep it alive, so it is let go before the
    // session ends.
    read.reset();
    sl.endSessionScope();
    // Lets queued events run before the expiry check, since a pending one could still hold a
    // reference.
    QCoreApplication::processEvents();
    EXPECT_TRUE(reader.expired()) << "the reader and its cache go with the session";
    // After the session has ended the registry builds a new reader on request, and it must not
    // know the user that was read before.
    EXPECT_FALSE(sl.get<UserDetailsRemoteDataSource>()->isCached(QStringLiteral("5")));
}

} // namespace
} // namespace brakenvale
