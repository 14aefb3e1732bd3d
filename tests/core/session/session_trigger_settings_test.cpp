/*
 * Checks how trigger settings are loaded, kept and turned into yes or no answers about what a role
 * may see. The store fetches user details through a function given to it, takes the settings from
 * the reply and saves them for the role; SessionTriggerSettings reads that store and decides each
 * gate from the role asked about and the loaded switches. Most tests put a canned reply in the
 * fixture, load for a role and then ask the gates, so a changed reply counts only after another
 * load. The last test fetches from the sandbox server instead.
 */
#include "core/session/session_trigger_settings.h"
#include "core/session/session_trigger_settings_store.h"

#include "core/security/memory_secure_storage.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"

#include "sandbox/sandbox_accounts.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QCoroNetworkReply>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Builds the nesting the store reads: sections, then trigger_settings, then a settings list. An
// empty role is left out altogether, not sent as an empty string.
QJsonObject detailsWith(const QJsonArray& settings, const QString& role = {}) {
    QJsonObject details{{"sections", QJsonObject{{"trigger_settings", QJsonObject{{"settings", settings}}}}}};
    if (!role.isEmpty())
        details.insert("role", role);
    return details;
}

// Supplies a store whose fetch answers with whatever reply holds at that moment and counts its
// calls. The fetch captures this, so the fixture must stay where it was built.
struct StoreFixture {
    StoreFixture() {
        storage = std::make_shared<HiveStorage>(std::make_shared<HivePath>(dir.path()), std::make_shared<MemorySecureStorage>());
        test::runTask(storage->init(true, false));
        store = std::make_shared<SessionTriggerSettingsStore>(storage, [this]() -> QCoro::Task<Result<QJsonObject>> {
            ++requests;
            co_return Result<QJsonObject>(reply); // a copy: co_return of an lvalue moves from it
        });
    }
    // Declared before the storage so that it is destroyed after it.
    QTemporaryDir dir;
    std::shared_ptr<HiveStorage> storage;
    std::shared_ptr<SessionTriggerSettingsStore> store;
    // Starts as a successful, empty reply, not a failure.
    Result<QJsonObject> reply = QJsonObject();
    int requests = 0;
};

TEST(SessionTriggerSettings, GatesByRoleAndSetting) {
    StoreFixture f;
    f.reply = detailsWith({});
    // Settings that are loaded but empty: from here on, an administrator's gate can open only
    // through a key the test adds.
    test::runTask(f.store->loadForSessionRole(QStringLiteral("ADMIN")));
    SessionTriggerSettings gates(f.store);
    using Test = bool (SessionTriggerSettings::*)(const QString&) const;
    // Ties one gate to the key that opens it for an administrator. otherSees is the answer for a
    // role that is neither administrator nor super administrator.
    struct Row {
        const char* name;
        Test test;
        const char* key;
        bool otherSees;
    };
    const Row rows[] = {
        {"surveillance", &SessionTriggerSettings::showSurveillanceTab, "surveillance", false},
        {"operations", &SessionTriggerSettings::showOperationsTab, "operation_allowed", false},
        {"settlement", &SessionTriggerSettings::showSettlementProgressMenuItem, "can_do_settlement", false},
        {"token", &SessionTriggerSettings::showIndianTokenUpdateMenuItem, "token_update", false},
        {"manual", &SessionTriggerSettings::showManualTradeMenuItem, "manual_trade", false},
        {"pl", &SessionTriggerSettings::showProfitLossReportMenuItem, "show_p_l", true},
        {"create user", &SessionTriggerSettings::showCreateUserMenuItem, "add_master", true},
        {"delete", &SessionTriggerSettings::showDeleteTradeActions, "delete_trade", true},
        {"reject", &SessionTriggerSettings::showRejectTradeActions, "reject_trade", true},
        {"market", &SessionTriggerSettings::showMarketTradeActions, "market_trade", true},
        {"masters client", &SessionTriggerSettings::showMastersClientUserType, "masters_client", true},
        {"cr dr", &SessionTriggerSettings::showCreditDebitAddActions, "cr_dr_access", true},
        {"cancel", &SessionTriggerSettings::showCancelOrderActions, "cancel_order", true},
        {"modify", &SessionTriggerSettings::showModifyPendingOrderActions, "modify_pending_order", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The store stays loaded for ADMIN throughout; the gate goes by the role passed in, so a
        // super administrator passes where the empty settings hold an administrator back.
        EXPECT_TRUE((gates.*row.test)(QStringLiteral("Super-Admin"))) << "super admin sees it with empty settings";
        EXPECT_FALSE((gates.*row.test)(QStringLiteral("role_admin"))) << "admin without the setting";
        EXPECT_EQ((gates.*row.test)(QStringLiteral("broker")), row.otherSees);
        // An unknown, empty role gets the same answer as a broker.
        EXPECT_EQ((gates.*row.test)(QString()), row.otherSees);
        // The gates object is not rebuilt: it reads through the shared store, so a reload alone
        // changes its answer.
        f.reply = detailsWith({QJsonObject{{"key", QLatin1String(row.key)}, {"value", true}}});
        test::runTask(f.store->loadForSessionRole(QStringLiteral("ADMIN")));
        EXPECT_TRUE((gates.*row.test)(QStringLiteral("ADMIN"))) << "admin with the setting on";
        // Back to empty, so the next row's "without the setting" check does not see this row's
        // switch.
        f.reply = detailsWith({});
        test::runTask(f.store->loadForSessionRole(QStringLiteral("ADMIN")));
    }
    // Case and hyphen are dropped from "Super-Admin" and the "role_" prefix from "role_admin";
    // "broker" is neither role and becomes "other".
    EXPECT_EQ(SessionTriggerSettings::normalizedRoleKey(QStringLiteral("Super-Admin")), QStringLiteral("superadmin"));
    EXPECT_EQ(SessionTriggerSettings::normalizedRoleKey(QStringLiteral("role_admin")), QStringLiteral("admin"));
    EXPECT_EQ(SessionTriggerSettings::normalizedRoleKey(QStringLiteral("broker")), QStringLiteral("other"));
}

TEST(SessionTriggerSettings, KeysValuesAndCanonicalForms) {
    StoreFixture f;
    // One reply with four odd entries: a key with spaces and capitals that must match
    // "operation_allowed", a switch with only a default_value, a value that is the text "true",
    // and a blank key.
    f.reply = detailsWith({QJsonObject{{"key", " Operation Allowed "}, {"value", true}},
                           QJsonObject{{"key", "manual_trade"}, {"default_value", true}},
                           QJsonObject{{"key", "delete_trade"}, {"value", "true"}},
                           QJsonObject{{"key", "   "}, {"value", true}}});
    test::runTask(f.store->loadForSessionRole(QStringLiteral("ADMIN")));
    SessionTriggerSettings gates(f.store);
    EXPECT_TRUE(gates.showOperationsTab(QStringLiteral("ADMIN")));
    EXPECT_TRUE(gates.manualTrade()) << "default_value counts when value is missing";
    EXPECT_FALSE(gates.deleteTrade()) << "only the boolean true is on";
    // A master's store role reads every flag as false.
    test::runTask(f.store->loadForSessionRole(QStringLiteral("MASTER")));
    EXPECT_FALSE(gates.operationAllowed());
    // Hidden from an administrator without the setting, but shown to a master, because no switch
    // for it was sent.
    EXPECT_TRUE(gates.showProfitLossReportMenuItem(QStringLiteral("MASTER")));
}

// A master's or client's own switches that staff turned off hide what they gate; one the
// settings do not name keeps the role's fixed rule, and a master without "add_master" still
// reaches Create User (for its clients) without the "Master" choice.
TEST(SessionTriggerSettings, ASwitchHeldOffHidesWhatItGatesForEveryRole) {
    StoreFixture f;
    f.reply = detailsWith({QJsonObject{{"key", "show_p_l"}, {"value", false}},
                           QJsonObject{{"key", "addMaster"}, {"value", false}},
                           QJsonObject{{"key", "cancel_order"}, {"value", false}},
                           QJsonObject{{"key", "modify_pending_order"}, {"value", true}}});
    // The same reply is loaded for each role in turn, so masters and clients must obey the
    // switches alike.
    for (const char* role : {"MASTER", "CLIENT"}) {
        SCOPED_TRACE(role);
        test::runTask(f.store->loadForSessionRole(QLatin1String(role)));
        SessionTriggerSettings gates(f.store);
        EXPECT_FALSE(gates.showProfitLossReportMenuItem(QLatin1String(role)));
        EXPECT_FALSE(gates.mayCreateMasters(QLatin1String(role)));
        EXPECT_TRUE(gates.showCreateUserMenuItem(QLatin1String(role)));
        EXPECT_FALSE(gates.showCancelOrderActions(QLatin1String(role)));
        EXPECT_TRUE(gates.showModifyPendingOrderActions(QLatin1String(role)));
        EXPECT_TRUE(gates.showDeleteTradeActions(QLatin1String(role))) << "not named: the role's rule";
        EXPECT_FALSE(gates.showSurveillanceTab(QLatin1String(role))) << "a held switch never shows more";
    }
    // With no switches named, the two gates held off above fall back to the role's own rule and
    // open again.
    f.reply = detailsWith({});
    test::runTask(f.store->loadForSessionRole(QStringLiteral("MASTER")));
    SessionTriggerSettings gates(f.store);
    EXPECT_TRUE(gates.showProfitLossReportMenuItem(QStringLiteral("MASTER")));
    EXPECT_TRUE(gates.mayCreateMasters(QStringLiteral("MASTER")));
}

TEST(SessionTriggerSettings, PersistsRestoresAndClears) {
    StoreFixture f;
    // Attached before the first load so that its change is counted too.
    QSignalSpy changed(f.store.get(), &SessionTriggerSettingsStore::changed);
    f.reply = detailsWith({QJsonObject{{"key", "surveillance"}, {"value", true}}}, QStringLiteral("ADMIN"));
    // The spaces round the role are deliberate: the stored role is read back as "ADMIN", so it is
    // trimmed before saving.
    test::runTask(f.store->loadForSessionRole(QStringLiteral(" ADMIN ")));
    EXPECT_TRUE(f.storage->contains(QLatin1String(SessionTriggerSettingsStore::kSettingsKey)));
    EXPECT_EQ(f.storage->read<QString>(QLatin1String(SessionTriggerSettingsStore::kRoleKey)), QStringLiteral("ADMIN"));

    // From here a fetch fails. The second store shares the storage but starts with nothing loaded,
    // so what it reports as enabled can only come from the saved copy.
    f.reply = ServerFailure(QStringLiteral("unreachable"));
    auto restored = std::make_shared<SessionTriggerSettingsStore>(f.storage, [&f]() -> QCoro::Task<Result<QJsonObject>> {
        co_return Result<QJsonObject>(f.reply);
    });
    test::runTask(restored->loadForSessionRole(QStringLiteral("ADMIN")));
    EXPECT_TRUE(restored->isLoaded()) << "the persisted copy is used";
    EXPECT_TRUE(restored->isEnabled(QStringLiteral("surveillance")));

    const int before = f.store->revision();
    // Loading for a broker also clears: both saved keys go, without any request.
    test::runTask(f.store->loadForSessionRole(QStringLiteral("BROKER")));
    // Still the administrator's single fetch; the restored store has a fetch of its own that does
    // not count here.
    EXPECT_EQ(f.requests, 1) << "brokers load nothing";
    EXPECT_FALSE(f.storage->contains(QLatin1String(SessionTriggerSettingsStore::kSettingsKey)));
    EXPECT_FALSE(f.storage->contains(QLatin1String(SessionTriggerSettingsStore::kRoleKey)));
    // The revision has to rise on clearing as well, not just on loading, so a reader comparing
    // revisions notices that the switches are gone.
    EXPECT_GT(f.store->revision(), before);
    // One change for the administrator's load and one for the broker's clearing. The spy watches
    // only the first store, so the restored one adds nothing.
    EXPECT_EQ(changed.count(), 2);

    // A persisted copy that is not an object is ignored.
    test::runTask(f.storage->save(QLatin1String(SessionTriggerSettingsStore::kSettingsKey), QStringLiteral("[1,2]")));
    // This store was loaded a moment ago. With the fetch failing and the saved copy unusable it
    // must end up not loaded, rather than keep its old switches.
    test::runTask(restored->loadForSessionRole(QStringLiteral("ADMIN")));
    EXPECT_FALSE(restored->isLoaded());
}

TEST(SessionTriggerSettings, ReadsTheDetailsReply) {
    // Without a message in the body, the failure text is built from the status code.
    EXPECT_EQ(SessionTriggerSettingsStore::readUserDetailsReply(500, {}).failure().message(),
              QStringLiteral("Failed to load user details. (500)."));
    // A status of 200 is not enough: "success" set to false makes it a failure, with the server's
    // message trimmed.
    EXPECT_EQ(SessionTriggerSettingsStore::readUserDetailsReply(200, {{"success", false}, {"message", " Nope "}}).failure().message(),
              QStringLiteral("Nope"));
    // Data that is not an object counts as a success with no details, not as a failure.
    EXPECT_TRUE(SessionTriggerSettingsStore::readUserDetailsReply(200, {{"data", 3}}).value().isEmpty());
}

// The settings of the sandbox's administrator, fetched over loopback as the request layer will.
class TriggerSettingsAgainstSandbox : public test::SandboxFixture {};

TEST_F(TriggerSettingsAgainstSandbox, AdministratorSettingsComeFromTheServer) {
    QNetworkAccessManager network;
    // Only its storage is used here; the store under test is built below with a fetch that goes
    // over the network.
    StoreFixture f;
    const QUrl url = baseUrl().resolved(QUrl(QStringLiteral("/api/v1/users/me/details")));
    auto store = std::make_shared<SessionTriggerSettingsStore>(f.storage, [&]() -> QCoro::Task<Result<QJsonObject>> {
        QNetworkRequest request(url);
        request.setRawHeader("Authorization",
                             "Bearer " + sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName("admin")).toUtf8());
        // The caller owns a reply from QNetworkAccessManager, so the unique_ptr deletes it on
        // leaving. The co_await resumes once the reply has finished, so the body can be read in
        // one go.
        std::unique_ptr<QNetworkReply> reply(co_await network.get(request));
        // Becomes 0 when no HTTP answer came at all, as the attribute is then unset.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        co_return SessionTriggerSettingsStore::readUserDetailsReply(status, QJsonDocument::fromJson(reply->readAll()).object());
    });
    test::runTask(store->loadForSessionRole(QStringLiteral("ADMIN")));
    SessionTriggerSettings gates(store);
    EXPECT_TRUE(store->isLoaded());
    EXPECT_TRUE(gates.showSurveillanceTab(QStringLiteral("ADMIN")));
    // The sandbox's administrator has a broker administrator's switches: every menu is reachable.
    EXPECT_TRUE(gates.showSettlementProgressMenuItem(QStringLiteral("ADMIN")));
    EXPECT_TRUE(gates.showDeleteTradeActions(QStringLiteral("ADMIN")));
    // One load makes exactly one request to the server.
    ASSERT_EQ(server().captured(QStringLiteral("/api/v1/users/me/details")).size(), 1);
}

} // namespace
} // namespace brakenvale
