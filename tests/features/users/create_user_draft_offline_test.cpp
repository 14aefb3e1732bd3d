// The offline record of an open create wizard: the form map's round trip and read rules, the
// envelope's validity, and the record across a restart: kept through the sign-in's clearing,
// given back to its owner only, deleted when another user signs in or when it has expired.
#include "core/security/memory_secure_storage.h"
#include "core/session/session_cache_cleaner.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "features/user_wizard/data/create_user_draft_offline_codec.h"
#include "features/user_wizard/data/create_user_draft_offline_store.h"
#include "tests/features/users/offline_draft_engine.h"
#include "tests/support/run_task.h"

#include <QCborArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::runTask;

// A create wizard with every carried field away from its start value.
UserFormState filledDraftState() {
    UserFormState s;
    s.userType = QStringLiteral("Master");
    // Derived from userType, so it is set after it. Reading a stored form gives these titles and
    // ten steps for "Master" as well, and other values here would break the round trip comparison.
    s.stepTitles = UserFormState::getStepTitles(s.userType);
    s.totalSteps = 10;
    // Has to stay within 0 to 9 for ten steps, because reading clamps it to that range.
    s.currentStep = 4;
    // The store test for overlapping writes recognises this state by the name ANNA.
    s.name = "ANNA";
    s.username = "ANNA01";
    s.mobile = "9876543210";
    s.credit = "10000000";
    s.creditLimit = "100000";
    s.remark = "r";
    s.allowedDevice = "2";
    s.cutOff = "5";
    s.plSharing = "10";
    s.brokerageSharing = "20";
    s.squareOffTiming = "15:20";
    s.specificTime = "09:30";
    s.exchangeWiseBrk = "1";
    s.symbolWiseBrk = "2";
    s.brokerageInput = "3";
    s.masterBrokeragePct = "4";
    s.masterLotWise = "5";
    s.brokeragePct = "6";
    s.brokerLotWise = "7";
    s.marketOpenTimeRestriction = "5 Minutes";
    s.brokerageViewMode = "Lot Wise";
    s.brokerUserId = "44";
    s.investorPasswordEnabled = true;
    s.allowSquareOff = true;
    s.leverage = "1:10";
    s.selectedExchangeSetting = "NSE";
    s.selectedBrokerageExchange = "MCX";
    // The store test saves an entry whose key ends in this id, create_user_allowed_exchanges_d-17,
    // and expects it to be kept or deleted together with the draft.
    s.draftId = "d-17";
    s.rentalPendingProfileId = "41";
    s.currentDraftStep = "exchange_allow";
    s.parentUserId = "3";
    s.sessionActorProfileId = "2";
    s.parentRole = "ADMIN";
    s.selectedServerId = "7";
    s.sessionServerId = "7";
    s.selectedMaster = "9";
    s.selectedServer = "Main";
    s.selectedBrokerFeeExchange = "NSE";
    // One share with a fraction and one whole number, so a codec that rounded or cut decimals
    // would fail the comparison.
    s.upperPlSharePct = 62.5;
    s.upperBrokerageSharePct = 40;
    s.maxTradeSettingsLeverage = 500;
    // Neither sorted nor reversed, so the round trip shows that a set keeps its insertion order.
    s.selectedExchanges = TextSet{"NSE", "MCX", "BINARY"};
    s.selectedTradeLimits = TextSet{"NSE"};
    s.selectedBrokerageExchanges = TextSet{"MCX"};
    s.selectedExchangeSettingRows = TextSet{"NSE", "FOREX"};
    s.selectedBrokerageSymbols = TextSet{"GOLD"};
    s.appliedBrokerageExchanges = TextSet{"MCX"};
    s.importedSpreadExchanges = TextSet{"NSE"};
    s.selectedBrokerFeeExchanges = TextSet{"NSE"};
    s.selectedBrokerFeeSymbols = TextSet{"NIFTY"};
    s.appliedBrokerFeeExchanges = TextSet{"NSE"};
    s.leverageOptions = {"1:1", "1:10"};
    s.masterOptions = {"m1", "m2"};
    s.serverOptions = {"Main"};
    s.brokerOptions = {"b1"};
    s.exchangeGroups.insert("NSE", {"g1", "g2"});
    s.appliedBrokerageSymbols.insert("MCX", TextSet{"GOLD", "SILVER"});
    s.appliedBrokerageExchangesByViewMode.insert("Lot Wise", TextSet{"MCX"});
    s.appliedBrokerFeeSymbols.insert("NSE", TextSet{"NIFTY"});
    // Two levels of map, view mode and then exchange, with a set at the bottom, which exercises
    // nested encoding.
    TextSetMap bySymbol;
    bySymbol.insert("MCX", TextSet{"GOLD"});
    s.appliedBrokerageSymbolsByViewMode.insert("Lot Wise", bySymbol);
    s.triggerSettings.insert("status", true);
    s.triggerSettings.insert("add_master", true);
    s.exchangeSettingTableData.insert("NSE", TextMap{{"profitSquareOff", "90"}, {"timeRestriction", "5"}});
    s.symbolBrokerageData.insert("MCX", TextMap{{"GOLD", "12"}});
    s.symbolLotBrokerageData.insert("MCX", TextMap{{"GOLD", "3"}});
    s.spreadSettingFiles.insert("NSE", "nse.csv");
    s.serverIdByName.insert("Main", "7");
    s.masterLabelsById.insert("9", "M NINE");
    s.brokerLabelsById.insert("44", "B");
    s.brokerFeeViewModeByExchange.insert("NSE", "Lot Wise");
    s.brokerageData.insert("MCX", BrokerageData{"MCX", "Lot Wise", "0", "25"});
    s.brokerageSymbolOptions.insert("MCX", {{"11", "GOLD"}, {"12", "SILVER"}});
    s.exchangeSettingOptions = {{1, "NSE"}, {2, "MCX"}};
    s.spreadSettingSymbols = {{1, 11, 0.25}, {2, 12, 1}};
    s.exchangeAllowItems = {{"1", "NSE", {{"g1", "Group 1", true}, {"g2", "Group 2", false}}, QString()}};
    s.confirmedAllowedExchanges = {{"2", "MCX", {}, QString()}};
    TriggerSettingDefinition status;
    status.id = 4;
    status.key = "status";
    status.label = "Status";
    status.description = "d";
    status.role = "MASTER";
    status.sortOrder = 2;
    status.iconKey = "status";
    // Differs from what reading assumes when the entry is missing, which is true, so a lost value
    // would show.
    status.parentCheckEnabled = false;
    s.allAdminTriggerDefinitions = {status};
    s.adminTriggerDefinitions = {status};
    s.brokerFeeExchangeData.insert("NSE", {"1", "2", "3", "4"});
    OrderedMap<QString, ClientBrokerFeeValues> feesBySymbol;
    feesBySymbol.insert("NIFTY", {"5", "6", "7", "8"});
    s.brokerFeeSymbolData.insert("NSE", feesBySymbol);
    return s;
}

TEST(CreateUserDraftOfflineCodecTest, RoundTripKeepsTheInputAndNeverWritesPasswords) {
    // The state gets passwords, a saving flag and an error on top of the filled fields. The
    // expected state further down is built afresh without them, so the comparison also shows that
    // the flag and the error are not carried.
    UserFormState state = filledDraftState();
    state.password = state.confirmPassword = "secret-1";
    state.investorPassword = state.confirmInvestorPassword = "secret-2";
    state.isSavingSection = true;
    state.error = "shown";

    const QCborMap form = CreateUserDraftOfflineCodec::encode(state);
    // Pins the number of stored entries. Adding a field to the encoder or removing one changes it,
    // and a new field also needs a value in filledDraftState to be covered by the round trip.
    EXPECT_EQ(form.size(), 83);
    for (const char* key : {"password", "confirmPassword", "investorPassword", "confirmInvestorPassword"})
        EXPECT_FALSE(form.contains(QLatin1String(key))) << key;
    // Text sits unaltered in CBOR bytes, so this search would also find a password nested in
    // another value or stored under an unexpected key.
    EXPECT_FALSE(QCborValue(form).toCbor().contains("secret-")) << "no password in the stored bytes";

    // Through the bytes the box keeps, as a restart reads them.
    const QCborMap stored = QCborValue::fromCbor(QCborValue(form).toCbor()).toMap();
    UserFormState expected = filledDraftState();
    EXPECT_EQ(CreateUserDraftOfflineCodec::toState(stored), expected);
    EXPECT_EQ(CreateUserDraftOfflineCodec::toState(stored).selectedExchanges.values(),
              (QList<QString>{"NSE", "MCX", "BINARY"}))
        << "sets come back in their order";
}

TEST(CreateUserDraftOfflineCodecTest, MalformedValuesFallBackFieldByField) {
    QCborMap form = CreateUserDraftOfflineCodec::encode(filledDraftState());
    // Ten steps make 9 the highest index, so 12 is brought down to 9. Below, -3 is raised to 0,
    // and 2.9 is cut to 2, not rounded to 3.
    form.insert(QStringLiteral("currentStep"), 12);
    EXPECT_EQ(CreateUserDraftOfflineCodec::toState(form).currentStep, 9);
    form.insert(QStringLiteral("currentStep"), -3);
    EXPECT_EQ(CreateUserDraftOfflineCodec::toState(form).currentStep, 0);
    form.insert(QStringLiteral("currentStep"), 2.9);
    EXPECT_EQ(CreateUserDraftOfflineCodec::toState(form).currentStep, 2);

    // Each entry is broken in its own way: blank text, the word "null", a number as text, a wrong
    // type, or list items lacking an id. One bad value must not spoil the fields beside it.
    QCborMap sparse{{QStringLiteral("userType"), QStringLiteral("   ")},
                    {QStringLiteral("leverage"), QStringLiteral("null")},
                    {QStringLiteral("draftId"), QString()},
                    {QStringLiteral("password"), QStringLiteral("p")},
                    {QStringLiteral("investorPassword"), QStringLiteral("i")},
                    {QStringLiteral("upperPlSharePct"), QStringLiteral("12.5")},
                    {QStringLiteral("maxTradeSettingsLeverage"), QStringLiteral("x")},
                    {QStringLiteral("selectedExchanges"), QCborArray{"NSE", "", "NSE", 5}},
                    {QStringLiteral("triggerSettings"), QCborMap{}},
                    {QStringLiteral("brokerageData"), QStringLiteral("not a map")},
                    {QStringLiteral("exchangeAllowItems"),
                     QCborArray{QCborMap{{"exchangeName", "no id"}}, QCborMap{{"exchangeId", 3}}, 7}},
                    {QStringLiteral("adminTriggerDefinitions"),
                     QCborArray{QCborMap{{"id", 1}}, QCborMap{{"id", "2"}, {"key", "status"}}}},
                    {QStringLiteral("spreadSettingSymbols"),
                     QCborArray{QCborMap{{"exchangeId", 1}}, QCborMap{{"exchangeId", 1}, {"symbolId", "4"}}}}};
    const UserFormState s = CreateUserDraftOfflineCodec::toState(sparse);
    // The blank user type is read as Master, and the titles and step count then follow from that
    // value.
    EXPECT_EQ(s.userType, QStringLiteral("Master"));
    EXPECT_EQ(s.stepTitles, UserFormState::getStepTitles("Master"));
    EXPECT_EQ(s.totalSteps, 10);
    // The text "null" and an empty string both read as no value for these optional fields.
    EXPECT_FALSE(s.leverage || s.draftId);
    EXPECT_EQ(s.password, QStringLiteral("p")) << "a record holding a password is still read";
    EXPECT_TRUE(s.investorPassword.isEmpty()) << "the investor pair only when enabled";
    // Numbers stored as text are accepted when they parse: "12.5" becomes 12.5, while "x" leaves
    // the leverage limit unset.
    EXPECT_EQ(s.upperPlSharePct, 12.5);
    EXPECT_FALSE(s.maxTradeSettingsLeverage);
    // From "NSE", "", "NSE", 5 the empty text and the repeat are dropped, and the number is kept
    // as the text "5".
    EXPECT_EQ(s.selectedExchanges.values(), (QList<QString>{"NSE", "5"}));
    // An empty map and a value that is no map at all both give the default table, not an empty
    // one.
    EXPECT_EQ(s.triggerSettings, UserFormState::defaultTriggerSettings());
    EXPECT_EQ(s.brokerageData, UserFormState::defaultBrokerageData());
    // Of three items one survives: the first has no exchangeId and the last, 7, is not a map. The
    // id 3 arrives as a number and is read as text.
    ASSERT_EQ(s.exchangeAllowItems.size(), 1);
    EXPECT_EQ(s.exchangeAllowItems[0].exchangeId, QStringLiteral("3"));
    // The definition without a key is dropped. The one kept has neither flag stored, so
    // parentCheckEnabled falls back to true and defaultValue to false.
    ASSERT_EQ(s.adminTriggerDefinitions.size(), 1);
    EXPECT_TRUE(s.adminTriggerDefinitions[0].parentCheckEnabled);
    EXPECT_FALSE(s.adminTriggerDefinitions[0].defaultValue);
    // The row without a symbolId is dropped, and the text "4" is read as the number 4.
    ASSERT_EQ(s.spreadSettingSymbols.size(), 1);
    EXPECT_EQ(s.spreadSettingSymbols[0].symbolId, 4);
    // These two fields are absent from the map altogether and take their start values.
    EXPECT_EQ(s.marketOpenTimeRestriction, QStringLiteral("No Restriction"));
    EXPECT_EQ(s.brokerUserId, QStringLiteral("0"));
}

TEST(CreateUserDraftOfflineEnvelopeTest, ValidityTable) {
    // A fixed moment in UTC, handed to tryParse as the current time, so the boundary rows don't
    // depend on when the test runs.
    const QDateTime now = QDateTime::fromString("2026-03-01T12:00:00.000Z", Qt::ISODateWithMs);
    const QCborMap form = CreateUserDraftOfflineCodec::encode(filledDraftState());
    const CreateUserDraftOfflineOwner owner{"5", "7", "live"};
    auto envelope = [&](qint64 savedSecondsAgo, std::optional<QDateTime> expiresAt = std::nullopt,
                        bool minimized = false) {
        return CreateUserDraftOfflineEnvelope::encode(expiresAt, form, minimized, now.addSecs(-savedSecondsAgo),
                                                      "Create Master", owner);
    };
    // Takes the map by value, so each row changes its own copy and the shared form stays intact
    // for the other rows.
    auto with = [](QCborMap map, const char* key, const QCborValue& value) {
        map.insert(QLatin1String(key), value);
        return map;
    };
    struct Case {
        const char* what;
        QCborValue stored;
        bool valid;
    };
    // Without an expiry a record lasts less than 30 minutes from its save: 1799 seconds pass, 1800
    // don't. With an expiry that time decides alone, and reaching it exactly is too late. The row
    // with a zone was saved an hour ago, but 11:30 at -01:00 is 12:30 UTC, half an hour ahead, so
    // it holds. An expiry that can't be parsed rejects the record and does not fall back to the
    // save time.
    const Case cases[] = {
        {"on screen 29:59 ago", envelope(29 * 60 + 59), true},
        {"on screen 30:00 ago", envelope(30 * 60), false},
        {"minimised, old save, expiry ahead", envelope(5 * 3600, now.addSecs(1), true), true},
        {"minimised, expiry reached", envelope(0, now, true), false},
        {"unparsable expiry, recent save", with(envelope(0), "expiresAt", "soon"), false},
        {"expiry with a zone, ahead", with(envelope(3600), "expiresAt", "2026-03-01T11:30:00-01:00"), true},
        {"save time missing", with(envelope(0), "savedAt", QCborValue()), false},
        {"version 2", with(envelope(0), "version", 2), false},
        {"empty form", with(envelope(0), "form", QCborMap{}), false},
        {"blank title", with(envelope(0), "title", ""), false},
        {"null title", with(envelope(0), "title", QCborValue(QCborValue::Null)), false},
        {"finished wizard", with(envelope(0), "form", with(form, "isSuccess", true)), false},
        {"edit wizard", with(envelope(0), "form", with(form, "isEditMode", true)), false},
        {"blank user type passes", with(envelope(0), "form", with(form, "userType", "  ")), true},
        {"not a map", QCborValue("text"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CreateUserDraftOfflineEnvelope::tryParse(c.stored, now).has_value(), c.valid) << c.what;

    const auto minimised = CreateUserDraftOfflineEnvelope::tryParse(envelope(0, now.addSecs(60), true), now);
    // Stops the test when nothing was parsed, because the lines after it dereference the optional.
    ASSERT_TRUE(minimised);
    EXPECT_TRUE(minimised->minimized);
    EXPECT_EQ(minimised->title, QStringLiteral("Create Master"));
    EXPECT_EQ(minimised->owner, owner);
    const auto notMinimised = CreateUserDraftOfflineEnvelope::tryParse(envelope(0, std::nullopt, true), now);
    ASSERT_TRUE(notMinimised);
    EXPECT_FALSE(notMinimised->minimized) << "minimised without an expiry counts from the save";
}

TEST(CreateUserDraftOfflineStoreTest, TheRecordOutlivesARestartForItsOwnerOnly) {
    const CreateUserDraftOfflineOwner owner{"5", "7", "live"};
    const QDateTime start = QDateTime::currentDateTime();
    // Every run uses a new directory and clock, so nothing carries over between runs.
    for (int run = 0; run < 100; ++run) {
        SCOPED_TRACE(run);
        QTemporaryDir dir;
        QDateTime clock = start;
        // Captures the clock by reference and is given to both engines, so changing the variable
        // later moves time for an engine that is already open.
        auto now = [&clock] { return clock; };
        const UserFormState state = filledDraftState();
        // Writes through one engine, destroys it at the end of the inner block, then opens a
        // second on the same directory. That order makes the second engine read what was stored,
        // not what the first held in memory.
        auto writeAndRestart = [&](const char* sessionKey) {
            {
                test::OfflineDraftEngine before(dir.path(), now);
                // An entry under the session key the caller names. The sign-in is expected to
                // clear it, which proves that the clearing ran while the draft record stayed.
                runTask(before.storage->save(QString::fromLatin1(sessionKey), QCborValue(QStringLiteral("v"))));
                runTask(before.storage->save("create_user_allowed_exchanges_d-17", QCborValue(QStringLiteral("x"))));
                runTask(before.store->write(std::nullopt, CreateUserDraftOfflineCodec::encode(state), false,
                                            "Create Master", owner));
                // A form holding just a user type and no title must not replace the record written
                // before it: the test later expects the title "Create Master" and the full state
                // back.
                runTask(before.store->write(std::nullopt, QCborMap{{"userType", "Client"}}, false, QString(), owner));
            }
            return std::make_unique<test::OfflineDraftEngine>(dir.path(), now);
        };

        // The same user signs in again: the clearing keeps the record and it is given back.
        auto after = writeAndRestart("brakenvale_user_data");
        after->launchAndSignIn();
        EXPECT_FALSE(after->storage->contains("brakenvale_user_data"));
        EXPECT_TRUE(after->storage->contains("create_user_allowed_exchanges_d-17"));
        // The star opens the result of the read, and what remains is an optional record, empty
        // when there is none to give back.
        const auto record = *runTask(after->store->readValid(owner));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->title, QStringLiteral("Create Master"));
        EXPECT_EQ(CreateUserDraftOfflineCodec::toState(record->form), state);
        // Closes this engine before the next round of writes. Assigning over it would not be
        // enough, since writeAndRestart opens its engines on the same directory before the old
        // pointer is released.
        after.reset();

        // Another user, or the same user on another server or environment, gets nothing, and an
        // expired record gives nothing; either way the record goes (the runs take turns).
        const CreateUserDraftOfflineOwner others[] = {{"6", "7", "live"}, {"5", "8", "live"}, {"5", "7", "demo"}};
        after = writeAndRestart("brakenvale_user_data");
        // Runs 0, 1 and 2 of each four pick others[0], [1] and [2]: a different user, server or
        // environment. Run 3 reads as the true owner with an expired record, so the array is not
        // indexed past its end.
        const bool expired = run % 4 == 3;
        // The clock moves after the write and before the sign-in. The record was saved at start,
        // so its age equals the lifetime exactly, which already counts as expired.
        if (expired)
            clock = start.addSecs(CreateUserDraftOfflineEnvelope::kOnScreenLifetimeSeconds);
        after->launchAndSignIn();
        EXPECT_FALSE(*runTask(after->store->readValid(expired ? owner : others[run % 4])));
        // Refusing the record is not enough: it has to be gone from storage, together with the
        // allowed exchanges entry belonging to its draft.
        EXPECT_FALSE(after->storage->contains(CreateUserDraftOfflineStore::kKey));
        EXPECT_FALSE(after->storage->contains("create_user_allowed_exchanges_d-17"));
    }
}

// What the worker encodes is the plain copy: it must carry every field the record keeps.
TEST(CreateUserDraftOfflineCodecTest, ThePlainCopyEncodesAsTheStateDoes) {
    UserFormState state = filledDraftState();
    // From here the state gains values that offlineInput is expected to leave out: user data, a
    // draft preview, the parent's details and trade settings.
    state.userData = QVariantMap{{"id", QJsonValue(7)}};
    state.draftPreview = UserCreateDraft{"d-17"};
    state.draftPreview->validationErrors = QJsonObject{{"issues", QJsonArray{"x"}}};
    state.parentPersonalDetails = UserDetailsPersonalDetails{};
    TradeSetting setting;
    setting.storedEquityValues = QJsonObject{{"margin", 1}};
    state.brokerageTradeSettings = {setting};
    const UserFormState plain = CreateUserDraftOfflineCodec::offlineInput(state);
    // Equal encodings mean the copy lost nothing the record keeps. A field added to the encoder
    // but not to offlineInput breaks this, provided filledDraftState gives it a value other than
    // the default.
    EXPECT_EQ(CreateUserDraftOfflineCodec::encode(plain), CreateUserDraftOfflineCodec::encode(state));
    EXPECT_FALSE(plain.userData || plain.draftPreview || plain.parentPersonalDetails);
    EXPECT_TRUE(plain.brokerageTradeSettings.isEmpty());
}

// Writes are encoded on a worker and may finish in any order: the last call decides what the
// box holds, and a removal while a write is on its way leaves no record.
TEST(CreateUserDraftOfflineStoreTest, TheLastCallWinsOverWritesOnTheirWay) {
    const CreateUserDraftOfflineOwner owner{"5", "7", "live"};
    QTemporaryDir dir;
    test::OfflineDraftEngine engine(dir.path(), &QDateTime::currentDateTime);
    UserFormState large = filledDraftState();
    // Two thousand labels make this state slow to encode compared with the plain one, which gives
    // a later small write the chance to finish first.
    for (int i = 0; i < 2000; ++i)
        large.masterLabelsById.insert(QString::number(i), QStringLiteral("Master %1").arg(i));
    const auto named = [&](const QString& name) {
        UserFormState s = large;
        s.name = name;
        return s;
    };
    // Reads back through the store as the owner and decodes the form, giving the stored name, or
    // nothing when no valid record exists.
    const auto storedName = [&]() -> std::optional<QString> {
        const auto record = *runTask(engine.store->readValid(owner));
        if (!record)
            return std::nullopt;
        return CreateUserDraftOfflineCodec::toState(record->form).name;
    };
    // Which encoding finishes first depends on thread timing, so the race is repeated to meet
    // different orders.
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        // A large write, then a small one that its encoding overtakes.
        QCoro::Task<> first = engine.store->writeState(named("FIRST"), std::nullopt, false, "Create Master", owner);
        // A QCoro task starts running when it is called, so both writes are under way before
        // either is waited for, and the order of these calls is the order the store must respect.
        QCoro::Task<> second =
            engine.store->writeState(filledDraftState(), std::nullopt, false, "Create Master", owner);
        // The later write is waited for first, and the older one may complete after it. The stored
        // name must still be ANNA, not FIRST.
        runTask(std::move(second));
        runTask(std::move(first));
        EXPECT_EQ(storedName(), QStringLiteral("ANNA"));

        // The wizard is released while its last state is being encoded (or just after).
        QCoro::Task<> last = engine.store->writeState(named("LAST"), std::nullopt, false, "Create Master", owner);
        // Odd rounds give the event loop one turn, so a finished encoding can be delivered before
        // the removal. Even rounds remove at once, while the write is still on its way.
        if (round % 2 == 1)
            QCoreApplication::processEvents();
        runTask(engine.store->remove());
        // Waiting for the older write after the removal gives it every chance to put the record
        // back before the check, and leaves nothing running into the next round.
        runTask(std::move(last));
        EXPECT_FALSE(engine.storage->contains(CreateUserDraftOfflineStore::kKey));
    }
}

} // namespace
} // namespace brakenvale
