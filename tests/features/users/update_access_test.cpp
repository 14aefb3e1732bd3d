// The access switches of one user: which switches a kind gets, what they show, and the saves of
// the whole trigger section as switches flip, overlapping flips and failed saves included.
#include "features/user_wizard/presentation/update_access_bloc.h"

#include "core/network/acting_form.h"
#include "core/utils/env_file.h"

#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/user_wizard/presentation/desktop/update_access_dialog.h"
#include "features/user_wizard/user_wizard_module.h"
#include "features/users/data/user_create_draft_remote_data_source.h"
#include "sandbox/effective_settings.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/features/users/users_module_fixture.h"
#include "tests/support/release_gate.h"
#include "tests/support/reply_dropping_proxy.h"
#include "tests/support/run_task.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::waitUntil;

// The label is the key with its underscores turned to spaces, "bet_lock" giving "bet lock", which
// the payload check further down relies on.
TriggerSettingDefinition accessDefinition(int id, const char* key, const char* role, int order,
                                          bool defaultValue = false) {
    TriggerSettingDefinition d;
    d.id = id;
    d.key = QLatin1String(key);
    d.label = QLatin1String(key).toString().replace(QLatin1Char('_'), QLatin1Char(' '));
    d.role = QLatin1String(role);
    d.sortOrder = order;
    d.defaultValue = defaultValue;
    return d;
}

// One scripted save: its delay and whether it fails.
struct AccessSaveScript {
    int delayMs = 0;
    bool fails = false;
};

// The server of the switches: definitions per role, one user's details, and the stored trigger
// section, which only a successful save changes.
struct AccessServer final : TriggerSettingDefinitionsRepository, UserDetailsRepository {
    // A role with no entry here answers with an empty list, which is a success; a failed read
    // needs the role in failingRoles.
    QHash<QString, QList<TriggerSettingDefinition>> byRole;
    QSet<QString> failingRoles;
    // Roles in the order asked, failed reads included, so a test can check both which lists were
    // read and in which order.
    QStringList askedRoles;
    std::optional<double> cutoffPct;
    // Keys are kept exactly as given, in list order, so a test can store a key spelled otherwise
    // than its definition.
    QList<std::pair<QString, bool>> stored;
    bool detailsFail = false;
    // Counts failed reads too, which shows whether the details were asked for at all.
    int detailReads = 0;
    QList<AccessSaveScript> scripts; // by save number; later saves succeed at once
    QList<QJsonObject> payloads;
    QList<ActingForm::Weak> sentFrom; // the form each save began as a press of
    // Saves that have arrived and not yet ended. Tests wait for 1 to be sure that a save is under
    // way before they flip again.
    int running = 0;
    // The highest value running has reached; 1 proves that saves never overlapped.
    int mostAtOnce = 0;
    test::ReleaseGate gate{}; // while held, every save waits for its release

    QCoro::Task<Result<QList<TriggerSettingDefinition>>> getDefinitions(QString role) override {
        askedRoles.append(role);
        if (failingRoles.contains(role))
            co_return Failure(FailureKind::server, QStringLiteral("Exception: definitions down"));
        co_return byRole.value(role);
    }
    QCoro::Task<Result<std::optional<UserDetailsForEdit>>> getUserDetailsForEdit(QString, bool) override {
        ++detailReads;
        if (detailsFail)
            co_return Failure(FailureKind::server, QStringLiteral("Exception: details down"));
        UserDetailsForEdit details;
        UserDetailsPersonalDetails personal;
        personal.cutoffPct = cutoffPct;
        details.details.sections.personalDetails = personal;
        details.details.sections.triggerSettings = stored;
        co_return std::optional<UserDetailsForEdit>(details);
    }
    QCoro::Task<Result<Unit>> updateSection(QString, UserSectionUpdate update) override {
        // The script is chosen by the number of payloads before this one is added, so the first
        // save takes script 0. With a single script, the second save finds none and gets the
        // default: no delay and success.
        const AccessSaveScript script =
            payloads.size() < scripts.size() ? scripts.at(payloads.size()) : AccessSaveScript{};
        payloads.append(update.payload);
        // Read before the first co_await, while the press that started the save can still be in
        // scope; after a suspension the current form could be another or none.
        sentFrom.append(ActingForm::current());
        // The count goes up before any waiting, so a second save arriving during a delay or a held
        // gate would raise the peak to 2.
        mostAtOnce = std::max(mostAtOnce, ++running);
        if (script.delayMs > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(script.delayMs));
        // The gate comes after the scripted delay and before the outcome, so a held save has
        // already recorded its payload but has stored nothing.
        co_await gate.pass();
        // The count falls before the answer reaches the caller. Tests therefore also wait for the
        // bloc to settle, as running being 0 does not show that the answer was handled.
        --running;
        if (script.fails)
            co_return Failure(FailureKind::server, QStringLiteral("Exception: Save refused"));
        // A save replaces the whole section: a switch missing from the payload would be gone from
        // the server. A failing save has returned above and leaves the section as it was.
        stored.clear();
        for (const QJsonValue& item : update.payload.value(u"settings").toArray())
            stored.append({item[u"key"].toString(), item[u"value"].toBool()});
        co_return Unit{};
    }
    QCoro::Task<Result<QList<UserDetailsExchangeAllowEntry>>> getExchangeAllow(QString) override {
        co_return QList<UserDetailsExchangeAllowEntry>();
    }
    QCoro::Task<Result<std::optional<UserDetailsParentConstraints>>> getParentConstraints(QString, bool) override {
        co_return std::optional<UserDetailsParentConstraints>();
    }
    QCoro::Task<Result<UserBrokerageUpdateOutcome>> updateBrokerageSection(QString, QJsonObject) override {
        co_return UserBrokerageUpdateOutcome{};
    }
    QCoro::Task<Result<RentalQuota>> getRentalQuota(QString) override { co_return RentalQuota{}; }
    QCoro::Task<Result<Unit>> updateRentalQuota(QString, UpdateRentalQuotaRequest) override { co_return Unit{}; }
    QCoro::Task<Result<UserDetailsSpreadSettingsImportResult>> importSpreadSettingsCsv(QString, QString,
                                                                                       QString) override {
        co_return UserDetailsSpreadSettingsImportResult{};
    }
    // A key that was never stored reads as false, so a comparison with a switch shown as off holds
    // whether the server stored false or nothing.
    bool storedValue(const QString& key) const {
        for (const auto& [k, v] : stored)
            if (k == key)
                return v;
        return false;
    }
};

// Sort orders matter here: the master's own switches have 1, 2 and 9, so the client locks with 3,
// 4 and 5 have to land between them and not at the end.
std::shared_ptr<AccessServer> accessServer() {
    auto server = std::make_shared<AccessServer>();
    server->byRole.insert(QStringLiteral("ADMIN"), {accessDefinition(1, "status", "ADMIN", 1, true),
                                                    accessDefinition(2, "add_master", "ADMIN", 2)});
    // A master's list lacks every lock switch but status.
    server->byRole.insert(QStringLiteral("MASTER"), {accessDefinition(11, "status", "MASTER", 1, true),
                                                     accessDefinition(12, "auto_square_off", "MASTER", 2),
                                                     accessDefinition(13, "fresh_limit_sl", "MASTER", 9)});
    server->byRole.insert(QStringLiteral("CLIENT"), {accessDefinition(21, "status", "CLIENT", 1, true),
                                                     accessDefinition(22, "auto_square_off", "CLIENT", 2),
                                                     accessDefinition(23, "close_only", "CLIENT", 3),
                                                     accessDefinition(24, "bet_lock", "CLIENT", 4),
                                                     accessDefinition(25, "view_only", "CLIENT", 5)});
    return server;
}

// One server object stands behind all three use cases, so what a save stores is what a later
// details read returns.
std::shared_ptr<UpdateAccessBloc> accessBloc(const std::shared_ptr<AccessServer>& server) {
    return std::make_shared<UpdateAccessBloc>(UpdateAccessServices{
        std::make_shared<GetAdminTriggerSettingDefinitions>(server), std::make_shared<GetUserDetailsForEdit>(server),
        std::make_shared<UpdateUserDetailsSection>(server)});
}

// Copies the state into holder and returns a pointer into it, or null unless the load succeeded.
// The pointer is a snapshot: it does not follow later changes, it is valid only as long as holder
// lives, and another call with the same holder overwrites what it points to.
const UpdateAccessState* loadedOf(const UpdateAccessBloc& bloc, UpdateAccessState& holder) {
    holder = bloc.state();
    return holder.status == LoadStatus::loaded ? &holder : nullptr;
}

// The keys in the order the bloc holds them; an unloaded bloc gives an empty list, so a failed
// load shows up as a mismatch and not as a crash.
QStringList accessKeys(const UpdateAccessBloc& bloc) {
    UpdateAccessState holder;
    const UpdateAccessState* loaded = loadedOf(bloc, holder);
    QStringList keys;
    if (loaded)
        for (const TriggerSettingDefinition& d : loaded->definitions)
            keys.append(d.key);
    return keys;
}

// Loaded with no save in progress. This is also true before the first flip, so by itself it does
// not prove that a save took place; tests pair it with payload counts or the running count where
// that matters.
bool accessSettled(const UpdateAccessBloc& bloc) {
    UpdateAccessState holder;
    const UpdateAccessState* loaded = loadedOf(bloc, holder);
    return loaded && !loaded->updatingKey;
}

// The master row joins two lists: status 1, auto_square_off 2 and fresh_limit_sl 9 from its own,
// and close_only 3, bet_lock 4 and view_only 5 from the client's. The cutoff rule touches the
// client types alone: the master and the unknown role keep auto_square_off with no cutoff set.
TEST(UpdateAccessBlocTest, EachKindGetsItsSwitchesWithLocksCompletedAndAutoSquareOffOnlyWithACutoff) {
    struct Row {
        const char* name;
        const char* userType;
        std::optional<double> cutoff;
        // The roles expected to be asked for, in order. A master needs two reads, its own list
        // first and then the client's; the others need one.
        QStringList roles;
        QStringList keys;
    } rows[] = {
        {"a super administrator reads the administrators' list",
         "Super Admin",
         std::nullopt,
         {"ADMIN"},
         {"status", "add_master"}},
        {"a master gets the client lock switches it lacks, by sort order",
         "Master",
         std::nullopt,
         {"MASTER", "CLIENT"},
         {"status", "auto_square_off", "close_only", "bet_lock", "view_only", "fresh_limit_sl"}},
        {"a client without a cutoff has no auto square-off",
         "Client",
         std::nullopt,
         {"CLIENT"},
         {"status", "close_only", "bet_lock", "view_only"}},
        {"a cutoff of 0 counts as none",
         "Master's Client",
         0.0,
         {"CLIENT"},
         {"status", "close_only", "bet_lock", "view_only"}},
        {"a cutoff above 0 keeps it",
         "Client",
         5.0,
         {"CLIENT"},
         {"status", "auto_square_off", "close_only", "bet_lock", "view_only"}},
        {"an unknown role reads the client list as it is",
         "Broker",
         std::nullopt,
         {"CLIENT"},
         {"status", "auto_square_off", "close_only", "bet_lock", "view_only"}},
    };
    for (const Row& row : rows) {
        auto server = accessServer();
        server->cutoffPct = row.cutoff;
        auto bloc = accessBloc(server);
        bloc->add(LoadUpdateAccess{QStringLiteral("7"), QLatin1String(row.userType)});
        // Waiting for the end of loading, not for success, lets a failed load go on to the
        // comparisons below, where its empty key list fails.
        ASSERT_TRUE(waitUntil([&] { return bloc->state().status != LoadStatus::loading; })) << row.name;
        EXPECT_EQ(server->askedRoles, row.roles) << row.name;
        EXPECT_EQ(accessKeys(*bloc), row.keys) << row.name;
    }
}

TEST(UpdateAccessBlocTest, SwitchesShowStoredValuesByLooseKeyElseDefaultsAndReadFailuresShowTheirMessage) {
    auto server = accessServer();
    // "Close Only" has to match the definition close_only despite the capitals and the space. The
    // stored false for status goes against its default of true, so the two sources can be told
    // apart.
    server->stored = {{QStringLiteral("Close Only"), true}, {QStringLiteral("status"), false}};
    auto bloc = accessBloc(server);
    bloc->add(LoadUpdateAccess{QStringLiteral("7"), QStringLiteral("Client")});
    ASSERT_TRUE(waitUntil([&] { return accessSettled(*bloc); }));
    UpdateAccessState holder;
    const UpdateAccessState* loaded = loadedOf(*bloc, holder);
    EXPECT_TRUE(loaded->settingsByKey.value(QStringLiteral("close_only")));
    EXPECT_FALSE(loaded->settingsByKey.value(QStringLiteral("status"), true)) << "stored beats the default";
    // The fallback of true makes this fail if bet_lock is missing from the map; it must be there
    // with its default, false.
    EXPECT_FALSE(loaded->settingsByKey.value(QStringLiteral("bet_lock"), true));
    // The client list has five definitions, and auto_square_off drops out because this server has
    // no cutoff.
    EXPECT_EQ(loaded->settingsByKey.size(), 4);

    struct Failing {
        const char* name;
        std::function<void(AccessServer&)> arrange;
        const char* userType;
        QString message;
        // Tells how far the load got: 0 means it stopped at the definitions and never asked for
        // the user's details, 1 means the details read itself failed.
        int detailReads;
    } failing[] = {
        {"definitions", [](AccessServer& s) { s.failingRoles.insert(QStringLiteral("CLIENT")); }, "Client",
         QStringLiteral("definitions down"), 0},
        {"details", [](AccessServer& s) { s.detailsFail = true; }, "Client", QStringLiteral("details down"), 1},
        {"no definitions after completion",
         [](AccessServer& s) {
             // Both lists go, because a master's missing locks are filled from the client list,
             // which would leave some switches to show.
             s.byRole.remove(QStringLiteral("MASTER"));
             s.byRole.remove(QStringLiteral("CLIENT"));
         },
         "Master", QLatin1String(UpdateAccessBloc::kNoDefinitionsMessage), 0},
    };
    for (const Failing& row : failing) {
        auto broken = accessServer();
        row.arrange(*broken);
        auto other = accessBloc(broken);
        other->add(LoadUpdateAccess{QStringLiteral("7"), QLatin1String(row.userType)});
        ASSERT_TRUE(waitUntil([&] { return other->state().status == LoadStatus::failure; })) << row.name;
        // The server's text carries the prefix "Exception: ", and the message shown must come
        // without it.
        EXPECT_EQ(other->state().errorMessage, row.message) << row.name;
        EXPECT_EQ(broken->detailReads, row.detailReads) << row.name;
    }

    // A failed read of the client list while completing a master's locks is not reported.
    auto partial = accessServer();
    partial->failingRoles.insert(QStringLiteral("CLIENT"));
    auto master = accessBloc(partial);
    master->add(LoadUpdateAccess{QStringLiteral("7"), QStringLiteral("Master")});
    ASSERT_TRUE(waitUntil([&] { return accessSettled(*master); }));
    // Just the master's own three switches remain, and the load still counts as a success.
    EXPECT_EQ(accessKeys(*master), (QStringList{"status", "auto_square_off", "fresh_limit_sl"}));
}

// Four saves run against one server. The first stores, the second and third are refused by script,
// and the fourth, by the administrator, is past the end of the scripts and succeeds.
TEST(UpdateAccessBlocTest, AFlipSavesTheWholeSectionAndAFailedSaveTakesTheSwitchBack) {
    auto server = accessServer();
    // A cutoff above 0 keeps auto_square_off, which makes five switches in the section and puts
    // bet_lock at index 3.
    server->cutoffPct = 5;
    server->scripts = {{0, false}, {0, true}, {0, true}};
    auto bloc = accessBloc(server);
    bloc->add(LoadUpdateAccess{QStringLiteral("7"), QStringLiteral("Client")});
    ASSERT_TRUE(waitUntil([&] { return accessSettled(*bloc); }));

    bloc->add(UpdateAccessTriggerSetting{QStringLiteral("bet_lock"), true});
    ASSERT_TRUE(waitUntil([&] { return accessSettled(*bloc); }));
    ASSERT_EQ(server->payloads.size(), 1);
    const QJsonArray sent = server->payloads[0].value(u"settings").toArray();
    ASSERT_EQ(sent.size(), 5) << "every switch goes, not only the flipped one";
    // Index 3 follows the sort order: status, auto_square_off, close_only, bet_lock. The
    // definition id 24 comes from the client list.
    EXPECT_EQ(sent[3].toObject(),
              (QJsonObject{{"definition_id", 24}, {"key", "bet_lock"}, {"label", "bet lock"}, {"value", true}}));
    UpdateAccessState holder;
    EXPECT_EQ(loadedOf(*bloc, holder)->feedbackMessage, QLatin1String(UpdateAccessBloc::kSavedMessage));
    EXPECT_EQ(loadedOf(*bloc, holder)->feedbackTone, SnackBarTone::success);

    bloc->add(UpdateAccessTriggerSetting{QStringLiteral("view_only"), true});
    ASSERT_TRUE(waitUntil([&] { return accessSettled(*bloc); }));
    // This save was refused, so view_only must be back at false, while bet_lock, stored by the
    // save before, must not be undone with it.
    const UpdateAccessState* after = loadedOf(*bloc, holder);
    EXPECT_FALSE(after->settingsByKey.value(QStringLiteral("view_only")));
    EXPECT_TRUE(after->settingsByKey.value(QStringLiteral("bet_lock"))) << "the stored flip stays";
    EXPECT_EQ(after->feedbackMessage, QStringLiteral("Save refused"));
    EXPECT_EQ(after->feedbackTone, SnackBarTone::error);

    // A key the map never held is added by its flip and goes again when the save fails.
    bloc->add(UpdateAccessTriggerSetting{QStringLiteral("unknown_key"), true});
    ASSERT_TRUE(waitUntil([&] { return accessSettled(*bloc); }));
    EXPECT_FALSE(loadedOf(*bloc, holder)->settingsByKey.contains(QStringLiteral("unknown_key")));

    // An administrator's section goes without labels.
    auto admin = accessBloc(server);
    // The second bloc shares the server, so its save is counted as the fourth payload.
    admin->add(LoadUpdateAccess{QStringLiteral("8"), QStringLiteral("Admin")});
    ASSERT_TRUE(waitUntil([&] { return accessSettled(*admin); }));
    admin->add(UpdateAccessTriggerSetting{QStringLiteral("add_master"), true});
    // The payload count is needed beside the settled check, since the bloc was already settled
    // before this flip.
    ASSERT_TRUE(waitUntil([&] { return server->payloads.size() == 4 && accessSettled(*admin); }));
    EXPECT_FALSE(server->payloads.last().value(u"settings").toArray()[0].toObject().contains(u"label"));
}

// Saves overlapped, and a failed earlier save put its switch back although a later save had
// stored it: the screen then disagreed with the server. One save runs at a time now, carrying
// every flip made meanwhile.
TEST(UpdateAccessBlocTest, AFailedFirstSaveWithASecondFlipWaitingEndsEqualToTheServer) {
    for (int round = 0; round < 100; ++round) {
        auto server = accessServer();
        server->cutoffPct = 5;
        // The first save lasts 20 ms and then fails, leaving time to flip more switches behind it;
        // the next one has no script and succeeds at once.
        server->scripts = {{20, true}};
        auto bloc = accessBloc(server);
        bloc->add(LoadUpdateAccess{QStringLiteral("7"), QStringLiteral("Client")});
        ASSERT_TRUE(waitUntil([&] { return accessSettled(*bloc); }));

        bloc->add(UpdateAccessTriggerSetting{QStringLiteral("close_only"), true});
        // The later flips must come while the first save is running; made earlier, they could
        // travel in its payload and nothing would be waiting.
        ASSERT_TRUE(waitUntil([&] { return server->running == 1; }));
        const bool alsoFlipClose = round % 2 == 1; // half the rounds flip the failing switch back and again
        bloc->add(UpdateAccessTriggerSetting{QStringLiteral("bet_lock"), true});
        if (alsoFlipClose) {
            // The switch being saved as true goes to false and back to true while that save is
            // pending. The last wish is true, made after the save began, so the save's failure
            // must not cancel it.
            bloc->add(UpdateAccessTriggerSetting{QStringLiteral("close_only"), false});
            bloc->add(UpdateAccessTriggerSetting{QStringLiteral("close_only"), true});
        }
        ASSERT_TRUE(waitUntil([&] { return accessSettled(*bloc) && server->running == 0; })) << round;

        EXPECT_EQ(server->mostAtOnce, 1) << "saves never overlap, round " << round;
        // In odd rounds three flips wait, in even rounds one; either way a single further save
        // carries them, which makes two in total.
        EXPECT_EQ(server->payloads.size(), 2) << "the waiting flips go in one save, round " << round;
        UpdateAccessState holder;
        const UpdateAccessState* shown = loadedOf(*bloc, holder);
        for (const QString& key : shown->settingsByKey.keys())
            EXPECT_EQ(shown->settingsByKey.value(key), server->storedValue(key)) << key.toStdString() << " " << round;
        EXPECT_TRUE(server->storedValue(QStringLiteral("bet_lock"))) << round;
        // In an even round close_only was wanted only by the failed save, so it falls back and the
        // second save sends false. In an odd round it was asked for again meanwhile, so the second
        // save sends true.
        EXPECT_EQ(server->storedValue(QStringLiteral("close_only")), alsoFlipClose) << round;
        // Once nothing is pending, the values confirmed by the server and the values shown must be
        // the same map.
        EXPECT_EQ(shown->confirmedByKey, shown->settingsByKey) << round;
    }
}

// A flip made while the save before it runs goes once that save has ended, as a press of the
// dialog it was made in: pressed again there after an outcome not known, it asks under its key.
TEST(UpdateAccessBlocTest, AFlipWaitingBehindARunningSaveIsSentAsAPressOfItsDialog) {
    auto server = accessServer();
    // The delay keeps the first save running while the second flip is made, so that flip has to
    // wait.
    server->scripts = {{20, false}};
    auto bloc = accessBloc(server);
    bloc->add(LoadUpdateAccess{QStringLiteral("7"), QStringLiteral("Client")});
    ASSERT_TRUE(waitUntil([&] { return accessSettled(*bloc); }));
    const ActingForm dialog;
    const auto flip = [&](const char* key) {
        // The scope ends when this lambda returns, long before the waiting flip is sent. The bloc
        // must therefore keep the form with the flip and restore it for the save; otherwise the
        // second entry in sentFrom would not be this dialog.
        const ActingForm::Scope pressed(dialog);
        bloc->add(UpdateAccessTriggerSetting{QLatin1String(key), true});
    };
    flip("close_only");
    ASSERT_TRUE(waitUntil([&] { return server->running == 1; }));
    flip("bet_lock");
    ASSERT_TRUE(waitUntil([&] { return accessSettled(*bloc) && server->running == 0; }));
    ASSERT_EQ(server->sentFrom.size(), 2);
    for (const ActingForm::Weak& form : server->sentFrom)
        EXPECT_EQ(form.lock(), dialog.weak().lock());
}

// ---- the dialog ----

class UpdateAccessDialogTest : public ::testing::Test {
protected:
    void SetUp() override { window = test::makeWindow({1200, 800}); }
    // Returns the last dialog content found in the window, or null if there is none. For a user
    // whose dialog is already open this is the existing content, as long as no other dialog was
    // opened after it.
    UpdateAccessContent* open(const QString& id, std::function<void()> onUpdated = {}) {
        User user;
        user.id = id;
        user.userName = QStringLiteral("user") + id;
        user.type = QStringLiteral("Client");
        // The lambda reads the fixture's server when it is called, so a test that replaces server
        // before opening gets a bloc on the new one.
        UpdateAccessDialog::show(window.get(), user, std::move(onUpdated), [this] { return accessBloc(server); });
        QList<UpdateAccessContent*> all = window->findChildren<UpdateAccessContent*>();
        return all.isEmpty() ? nullptr : all.last();
    }
    // Declared before window, so at the end of a test the window and its dialogs are destroyed
    // before the fixture lets go of the server.
    std::shared_ptr<AccessServer> server = accessServer();
    std::unique_ptr<QWidget> window;
};

TEST_F(UpdateAccessDialogTest, OneDialogPerUserAFlipShowsTheSpinnerThenOneToastAndTellsTheOpener) {
    server->cutoffPct = 5;
    // The 60 ms of the first save leave the spinner on long enough to be seen; the second save is
    // refused at once.
    server->scripts = {{60, false}, {0, true}};
    int updated = 0;
    UpdateAccessContent* content = open(QStringLiteral("7"), [&] { ++updated; });
    ASSERT_TRUE(content);
    ASSERT_TRUE(waitUntil([&] { return content->rowKeys().size() == 5; }));
    EXPECT_EQ(open(QStringLiteral("7")), content) << "the same user's dialog comes to the front";
    EXPECT_EQ(window->findChildren<UpdateAccessContent*>().size(), 1);

    AppSwitch* toggle = content->switchFor(QStringLiteral("bet_lock"));
    ASSERT_TRUE(toggle);
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Checked without waiting: the spinner must be there as soon as the click has been handled.
    EXPECT_TRUE(content->spinnerShownFor(QStringLiteral("bet_lock")));
    ASSERT_TRUE(waitUntil([&] { return !content->spinnerShownFor(QStringLiteral("bet_lock")); }));
    EXPECT_TRUE(toggle->value());
    ASSERT_TRUE(waitUntil([&] { return AppToast::current(window.get()) != nullptr; }));
    EXPECT_EQ(updated, 1);

    QTest::mouseClick(content->switchFor(QStringLiteral("view_only")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return server->payloads.size() == 2 && accessSettled(content->bloc()); }));
    // The bloc has settled, but the widgets may follow in a later turn of the event loop; the
    // short wait lets them catch up before the switch is read.
    QTest::qWait(20);
    EXPECT_FALSE(content->switchFor(QStringLiteral("view_only"))->value()) << "the failed switch goes back";
    EXPECT_EQ(updated, 1) << "a failure does not tell the opener";

    // Another user opens a second dialog; one with no switches says so in red.
    server->byRole.remove(QStringLiteral("CLIENT"));
    // Removing the client list affects this new load alone; the first dialog has already read its
    // definitions.
    UpdateAccessContent* other = open(QStringLiteral("8"));
    ASSERT_NE(other, content);
    ASSERT_TRUE(waitUntil([&] { return !other->shownError().isEmpty(); }));
    EXPECT_EQ(other->shownError(), QLatin1String(UpdateAccessBloc::kNoDefinitionsMessage));
}

// Closing the dialog while a save ran dropped the flips made while it waited: they were never
// sent. They go once that save ends, over what the server holds, and nothing is shown.
TEST_F(UpdateAccessDialogTest, FlipsWaitingBehindASaveAreStillSentWhenTheDialogCloses) {
    struct Case {
        const char* name;
        bool firstFails;
        bool betLockStored;
    };
    for (const Case& c : {Case{"the first save stores", false, true}, Case{"the first save fails", true, false}}) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh server, so payload counts, stored values and the peak of running
        // saves start from nothing.
        server = accessServer();
        server->cutoffPct = 5;
        // There is no delay here: the gate decides when the first save ends, which makes the order
        // of events independent of timing.
        server->scripts = {{0, c.firstFails}};
        int updated = 0;
        // A QPointer turns null when the widget is destroyed, so the wait after closing proves
        // that the dialog is gone and not merely hidden.
        QPointer<UpdateAccessContent> content = open(QStringLiteral("7"), [&] { ++updated; });
        ASSERT_TRUE(content);
        ASSERT_TRUE(waitUntil([&] { return content->rowKeys().size() == 5; }));
        server->gate.held = true;
        QTest::mouseClick(content->switchFor(QStringLiteral("bet_lock")), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return server->running == 1; }));
        // The first save is held at the gate, so this flip can only wait; no payload contains it
        // when the dialog closes.
        QTest::mouseClick(content->switchFor(QStringLiteral("view_only")), Qt::LeftButton);
        ASSERT_TRUE(CommonDialog::closeRecent(window.get()));
        ASSERT_TRUE(waitUntil([&] { return content.isNull(); }));

        // The gate is opened before the release, so that the second save, which starts only after
        // the first has ended, passes straight through. Left held, it would wait for a release
        // that never comes.
        server->gate.held = false;
        server->gate.release();
        ASSERT_TRUE(waitUntil([&] { return server->payloads.size() == 2 && server->running == 0; }));
        EXPECT_TRUE(server->storedValue(QStringLiteral("view_only")));
        // If the first save stored, the second repeats bet_lock as true. If it failed, bet_lock
        // must go back to false before the second save is sent, although no dialog is left to show
        // it.
        EXPECT_EQ(server->storedValue(QStringLiteral("bet_lock")), c.betLockStored);
        EXPECT_EQ(server->mostAtOnce, 1);
        // Two saves ended, at least one of them well, and still the callback given at opening must
        // not run.
        EXPECT_EQ(updated, 0) << "a closed dialog does not tell the opener";
        EXPECT_EQ(AppToast::current(window.get()), nullptr) << "a closed dialog shows no toast";
    }
}

// The dialog over the sandbox, as the wizard module registers it.
class UpdateAccessSandboxTest : public test::UsersModuleSandboxTest {
protected:
    void SetUp() override {
        // The base fixture has to be set up before the wizard module is mounted on it; the
        // mounting is what lets the registry supply the bloc.
        test::UsersModuleSandboxTest::SetUp();
        mountModules({&makeUserWizardModule});
    }
};

// Each switch the dialog shows a seeded user is the switch that applies to it, as its own session
// is told it and its requests meet it: the seeded administrator and master show Add Master on
// (their role's, their section naming none), and the master creates a master.
TEST_F(UpdateAccessSandboxTest, EachSwitchShowsAsItAppliesToTheSeededUser) {
    for (const auto& [userId, userType] : {std::pair{2, "Admin"}, {3, "Master"}, {5, "Client"}}) {
        SCOPED_TRACE(userType);
        const std::shared_ptr<UpdateAccessBloc> bloc = registry.get<UpdateAccessBloc>();
        bloc->add(LoadUpdateAccess{QString::number(userId), QLatin1String(userType)});
        ASSERT_TRUE(waitUntil([&] { return bloc->state().status != LoadStatus::loading; }));
        ASSERT_EQ(bloc->state().status, LoadStatus::loaded)
            << bloc->state().errorMessage.value_or(QString()).toStdString();
        // The expected values come from the sandbox's own rules for the user, wrapped under
        // "settings" like a stored section, so the test holds no second list of them to keep in
        // step.
        const QJsonObject applied{{"settings", sandbox::effectiveTriggerList(server(), userId)}};
        const UpdateAccessValues shown = bloc->state().settingsByKey;
        for (const QString& key : shown.keys()) {
            // A switch for which the sandbox has no effective value is passed over; only those
            // with one are compared.
            if (const std::optional<bool> applies = sandbox::effectiveTrigger(applied, key)) {
                EXPECT_EQ(shown.value(key), *applies) << key.toStdString();
            }
        }
        if (userId != 5) {
            // A missing key would read as false, so this also proves that the switch is in the
            // list at all.
            EXPECT_TRUE(shown.value(QStringLiteral("add_master")));
        }
    }

    // The second half checks the effect and not the display: signed in as the master, a request to
    // start a draft of another master must be accepted.
    signIn(QStringLiteral("master"));
    UserCreateDraftRemoteDataSourceImpl drafts(layer().apiType(), layer().api());
    const Result<UserCreateDraft> created =
        *test::runTask(drafts.createDraft(QStringLiteral("personal_details"), QStringLiteral("MASTER")));
    EXPECT_TRUE(created.isOk()) << (created.isOk() ? std::string() : created.failure().message().toStdString());
}

// A flip's save whose answer, and the look-up of its outcome, were lost after the server saved it:
// the switch flipped again in the same dialog asks under the same key, and the save told is the
// earlier flip's.
TEST_F(UpdateAccessSandboxTest, AFlipMadeAgainAfterAnOutcomeNotKnownIsToldAsTheEarlierFlipsSave) {
    test::ReplyDroppingProxy proxy(server().port());
    ASSERT_TRUE(proxy.start());
    // The address is changed before the bloc is taken from the registry and loaded, so its
    // requests pass through the proxy on their way to the sandbox.
    environment.setEnvFile(EnvFile::parse(QStringLiteral("Live_URL=") + proxy.baseUrl().toString()));
    const std::shared_ptr<UpdateAccessBloc> bloc = registry.get<UpdateAccessBloc>();
    bloc->add(LoadUpdateAccess{QStringLiteral("5"), QStringLiteral("Client")});
    ASSERT_TRUE(waitUntil([&] { return bloc->state().status != LoadStatus::loading; }));
    ASSERT_EQ(bloc->state().status, LoadStatus::loaded);
    // The next line takes the first key, which needs a map that is not empty.
    ASSERT_FALSE(bloc->state().settingsByKey.isEmpty());
    const QString key = bloc->state().settingsByKey.keys().first();
    // The opposite of the value shown, fixed once here. Both calls of flip below ask for this same
    // value, so the second is a repeat of the first and not a flip back.
    const bool value = !bloc->state().settingsByKey.value(key);
    const ActingForm dialog; // the dialog the switch is flipped in
    const auto flip = [&] {
        // The serial is taken before the press, and its change marks the new feedback. Comparing
        // messages would not do, since two outcomes can carry the same text.
        const int serial = bloc->state().feedbackSerial;
        {
            // Both presses are made under the same form, which is what ties the second to the
            // first and lets it reuse the key.
            const ActingForm::Scope pressed(dialog);
            bloc->add(UpdateAccessTriggerSetting{key, value});
        }
        EXPECT_TRUE(waitUntil([&] { return bloc->state().feedbackSerial != serial; }));
        return bloc->state().feedbackMessage.value_or(QString());
    };
    const QString path = QStringLiteral("/api/v1/users/5/sections/trigger_settings");
    // The request still reaches the server and is saved there; what gets lost is the answer. With
    // the look-up of the outcome dropped as well, the bloc cannot tell whether the save took
    // place.
    proxy.dropAnswers(QStringLiteral("PATCH"), path);
    proxy.dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    EXPECT_TRUE(flip().contains(u"not known"));
    // The second press needs its answer to arrive, or it too would end with an outcome not known.
    proxy.clearDrops();
    EXPECT_EQ(flip(), QStringLiteral("Your earlier press saved this access setting."));
    // Read from the server and not from the proxy, so two entries prove that both PATCH requests
    // arrived, the one with the lost answer included.
    const QList<sandbox::SandboxRequest> sent = server().captured(path);
    ASSERT_EQ(sent.size(), 2);
    // The equal key is how the server recognises the second request as a repeat, and why the
    // message speaks of the earlier press.
    EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
}

} // namespace
} // namespace brakenvale
