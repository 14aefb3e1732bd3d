// The trigger step, the steps drawn for review and the broker form dialog.
#include "tests/features/users/user_form_steps_test_support.h"

#include "core/widgets/desktop/common/app_toast.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// ---- Triggers ----

TriggerSettingDefinition triggerDefinition(int id, const char* key, const char* label, bool on = false) {
    // The role is left unset; tests that go through the view set it on the definitions themselves.
    TriggerSettingDefinition def;
    def.id = id;
    def.key = QString::fromLatin1(key);
    def.label = QString::fromLatin1(label);
    def.defaultValue = on;
    return def;
}

// Checks the row rules directly, without a widget: a master under a MASTER parent, the same state
// under an ADMIN parent in edit mode, a client with a cut-off, and a state with no definitions
// given.
TEST(TriggerStepRows, LockTheStatusDenyWhatTheParentDeniesAndKeepTheCutOffSquareOffOn) {
    UserFormState state = wizardState(kMaster, false);
    state.parentRole = QStringLiteral("MASTER");
    // The padded, capitalised key must still be recognised as the status row, which is locked on
    // while creating even though its default is off.
    state.adminTriggerDefinitions = {triggerDefinition(1, " Status ", "Status"),
                                     triggerDefinition(2, "close_only", "Close Only", true),
                                     triggerDefinition(3, "view_only", "View Only")};
    // The parent's key differs from the definition's close_only in case and separator, yet the
    // denial must still reach that row.
    state.parentTriggerSettingsByKey.insert(QStringLiteral("Close-Only"), false);
    QList<TriggerStepRow> rows = TriggerStepRows::rows(TriggerStepVariant::master, state);
    // Three definitions plus two added rows make five, with the added ones last, so indexes 0 to 2
    // follow the definitions' order.
    ASSERT_EQ(rows.size(), 5) << "the two screen-only rows follow";
    EXPECT_TRUE(rows[0].lockedOn && rows[0].value && !rows[0].editable);
    EXPECT_FALSE(rows[1].editable);
    // The definition defaults to on, so an off value here can come only from the parent's denial.
    EXPECT_FALSE(rows[1].value) << "denied by the parent: off whatever is chosen";
    EXPECT_TRUE(rows[2].editable);
    EXPECT_EQ(rows[3].definition.label, QStringLiteral("Can Trade For Client"));
    EXPECT_EQ(rows[4].definition.label, QStringLiteral("Add Master"));
    EXPECT_LT(rows[3].definition.id, 0) << "never part of the saved section";
    EXPECT_LT(rows[4].definition.id, 0);
    // Under an administrator nothing is restricted; editing unlocks the status.
    state.parentRole = QStringLiteral("ADMIN");
    // The parent's false for Close-Only is still in the map, so row 1 becoming editable shows that
    // the denial is not applied under an ADMIN parent.
    state.isEditMode = true;
    rows = TriggerStepRows::rows(TriggerStepVariant::master, state);
    EXPECT_TRUE(rows[0].editable);
    EXPECT_TRUE(rows[1].editable);

    UserFormState client = wizardState(kClient, false);
    // With a cut-off of 60 the square-off row must be on although its default is off, nothing is
    // chosen and the parent denies it. The cut-off therefore outranks all three.
    client.cutOff = QStringLiteral("60");
    client.triggerSettings = {};
    client.adminTriggerDefinitions = {triggerDefinition(7, "auto_square_off", "Auto Square Off")};
    client.parentTriggerSettingsByKey.insert(QStringLiteral("auto_square_off"), false);
    rows = TriggerStepRows::rows(TriggerStepVariant::client, client);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].cutOffOverride && rows[0].editable && rows[0].value);
    // The two screen-only rows do not appear on their own: without definitions the list is empty.
    EXPECT_TRUE(TriggerStepRows::rows(TriggerStepVariant::master, wizardState(kMaster, false)).isEmpty());
}

// Uses a separate harness for each of three states: one that ends in the load message, an Admin
// with definitions and a Master with the screen-only switches.
TEST(TriggerSettingsStepView, AsksForItsRolesDefinitionsAndSwitchesOnlyEditableRows) {
    UserFormState state = wizardState(kAdmin, false);
    StepsHarness h(state);
    auto* view = h.show<TriggerSettingsStepView>(QStringLiteral("Triggers Setting"));
    ASSERT_TRUE(view);
    // Waiting for the logged call first proves that the definitions were requested for the ADMIN
    // role before the failure text is awaited.
    ASSERT_TRUE(waitUntil([&] { return h.fakes.log.contains(QStringLiteral("triggerDefinitions(ADMIN)")); }));
    ASSERT_TRUE(waitUntil([&] { return !view->shownMessage().isEmpty(); }));
    EXPECT_EQ(view->shownMessage(), QStringLiteral("Failed to load trigger settings."));

    UserFormState loaded = wizardState(kAdmin, false);
    loaded.adminTriggerDefinitions = {triggerDefinition(1, "status", "Status"),
                                      triggerDefinition(2, "view_only", "View Only")};
    loaded.allAdminTriggerDefinitions = loaded.adminTriggerDefinitions;
    for (TriggerSettingDefinition& def : loaded.adminTriggerDefinitions)
        def.role = QStringLiteral("ADMIN");
    // Copied again because the earlier copy was taken before the loop set the roles; QList has
    // value semantics, so that copy would still hold definitions without a role.
    loaded.allAdminTriggerDefinitions = loaded.adminTriggerDefinitions;
    StepsHarness second(loaded);
    auto* rows = second.show<TriggerSettingsStepView>(QStringLiteral("Triggers Setting"));
    second.settle();
    AppSwitch* status = rows->switchFor(QStringLiteral("status"));
    AppSwitch* viewOnly = rows->switchFor(QStringLiteral("view_only"));
    ASSERT_TRUE(status && viewOnly);
    EXPECT_TRUE(status->value());
    // The locked switch is pressed first and the editable one second. Once the second has turned
    // on, the first press has had its chance too, so the status check below does not pass merely
    // by being early.
    QTest::mouseClick(status, Qt::LeftButton);
    QTest::mouseClick(viewOnly, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return viewOnly->value(); }));
    EXPECT_TRUE(status->value()) << "the locked status stays on";
    EXPECT_EQ(second.state().triggerSettings.value(QStringLiteral("view_only")), true);

    // A Master's two screen-only switches take their flips, yet stay out of the definitions the
    // trigger section is written from.
    UserFormState master = wizardState(kMaster, false);
    master.adminTriggerDefinitions = {triggerDefinition(2, "view_only", "View Only")};
    master.adminTriggerDefinitions[0].role = QStringLiteral("MASTER");
    master.allAdminTriggerDefinitions = master.adminTriggerDefinitions;
    StepsHarness third(master);
    auto* masterRows = third.show<TriggerSettingsStepView>(QStringLiteral("Triggers Setting"));
    third.settle();
    AppSwitch* addMaster = masterRows->switchFor(QStringLiteral("add_master"));
    ASSERT_TRUE(addMaster);
    QTest::mouseClick(addMaster, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return addMaster->value(); }));
    // The flip shows on the switch, but the list still holds just view_only; a size of 2 would
    // mean the screen-only row had leaked into the definitions.
    EXPECT_EQ(third.state().adminTriggerDefinitions.size(), 1);
}

// Draws the steps offscreen into BRAKENVALE_SHOTS_DIR, in both themes, for review by eye;
// skipped when the variable is not set.
TEST(UserFormStepsGallery, DrawsTheStepsInBothThemes) {
    const QString folder = qEnvironmentVariable("BRAKENVALE_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "BRAKENVALE_SHOTS_DIR not set";
    QDir().mkpath(folder);
    UserFormState client = readyClient();
    client.name = QStringLiteral("Asha Rao");
    client.credit = QStringLiteral("250000");
    client.leverageOptions = {QStringLiteral("1:100"), QStringLiteral("1:200")};
    UserDetailsPersonalDetails parent;
    // The credit of 250000 above stays under this per-client limit of 500000.
    parent.creditLimitPerClient = 500000;
    parent.maxLoginDevices = 3;
    client.parentPersonalDetails = parent;
    UserFormState master = wizardState(kMaster, false);
    master.rentalQuota = RentalQuotaRules::adminCreate(std::nullopt);
    master.rentalQuota.loaded = true;
    master.rentalQuota.switchOn = true;
    master.rentalQuota.masterQuota = QStringLiteral("5");
    UserFormState triggers = wizardState(kMaster, false);
    triggers.parentRole = QStringLiteral("MASTER");
    triggers.adminTriggerDefinitions = {triggerDefinition(1, "status", "Status"),
                                        triggerDefinition(2, "close_only", "Close Only", true),
                                        triggerDefinition(3, "view_only", "View Only")};
    triggers.allAdminTriggerDefinitions = triggers.adminTriggerDefinitions;
    // With status locked and close_only denied, the picture shows a locked, a denied and a freely
    // editable row together.
    triggers.parentTriggerSettingsByKey.insert(QStringLiteral("close_only"), false);
    const struct {
        const char* name;
        UserFormState state;
        const char* title;
    } shots[] = {{"wizard_client_personal_details", client, "Personal Details"},
                 {"wizard_master_personal_details", master, "Personal Details"},
                 {"wizard_master_sharing", wizardState(kMaster, false), "Profit & Loss Sharing Details"},
                 {"wizard_master_triggers", triggers, "Triggers Setting"}};
    for (const auto& shot : shots) {
        for (const bool dark : {false, true}) {
            // A new harness for each theme keeps anything left from the light drawing out of the
            // dark one. The theme is set before the step is shown, so the step is built under it.
            StepsHarness h(shot.state);
            ThemeController::of(h.window.get())->setDark(dark);
            QWidget* view = h.show<QWidget>(QString::fromLatin1(shot.title));
            h.settle(60);
            // The view is sized to its hinted height plus 40, and the window follows, so the grab
            // is not cut to the window's earlier height. processEvents lets the pending layout and
            // paint work run before the grab.
            view->resize(1000, view->sizeHint().height() + 40);
            h.window->resize(1000, view->height());
            QCoreApplication::processEvents();
            const QString file = folder + u'/' + QString::fromLatin1(shot.name) +
                                 (dark ? QStringLiteral("_dark.png") : QStringLiteral(".png"));
            // save returns false when the file cannot be written; EXPECT reports that and still
            // lets the remaining pictures be drawn.
            EXPECT_TRUE(h.window->grab().save(file));
        }
    }
}

// Records each creation request before a 30 ms wait. That wait keeps the first creation running
// long enough for a second press to arrive during it, and a request wrongly sent twice would show
// up in sent.
struct BrokerFormRepository : CreateBrokerRepository {
    QList<CreateBrokerRequest> sent;
    QCoro::Task<Result<QList<BrokerListItem>>> getBrokers(QString) override { co_return QList<BrokerListItem>{}; }
    QCoro::Task<Result<CreatedBroker>> createBroker(CreateBrokerRequest request) override {
        sent.append(request);
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        co_return CreatedBroker{QStringLiteral("31"), request.username, request.name, QStringLiteral("Created.")};
    }
};

TEST(BrokerFormDialog, TellsWhatIsMissingThenCreatesOnceAndClosesBeforeTellingItsOpener) {
    auto window = std::make_unique<QWidget>();
    window->resize(1100, 800);
    (new ThemeController(false))->attachTo(window.get());
    window->show();
    auto repository = std::make_shared<BrokerFormRepository>();
    // Sampled inside the callback, because by the time the test looks, the dialog would be gone
    // whichever came first, the closing or the telling.
    bool dialogGoneWhenTold = false;
    int told = 0;
    CommonDialog* dialog = BrokerFormDialog::showCreate(
        window.get(), std::make_shared<CreateBrokerBloc>(std::make_shared<CreateBroker>(repository)), [&] {
            ++told;
            dialogGoneWhenTold = CommonDialog::openDialogs(window.get()).isEmpty();
        });
    ASSERT_TRUE(dialog);
    QCoreApplication::processEvents();
    auto* form = dialog->findChild<BrokerFormContent*>();
    ASSERT_TRUE(form);
    // Pressed with every field empty: the name is the first one reported, and the dialog has to
    // stay open so the user can correct it.
    QTest::mouseClick(form->createButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !form->errorText().isEmpty(); }));
    EXPECT_EQ(form->errorText(), QStringLiteral("Name can't be empty."));
    EXPECT_EQ(CommonDialog::openDialogs(window.get()).size(), 1);

    QTest::keyClicks(form->field(QStringLiteral("name"))->lineEdit(), QStringLiteral("Broker One with a long name"));
    // The typed text has 27 characters and the field keeps the first 20, "Broker One with a lo".
    EXPECT_EQ(form->field(QStringLiteral("name"))->lineEdit()->text().size(), 20);
    QTest::keyClicks(form->field(QStringLiteral("username"))->lineEdit(), QStringLiteral("broker1"));
    QTest::keyClicks(form->field(QStringLiteral("password"))->lineEdit(), QStringLiteral("pa ss1"));
    // The typed space is dropped by the field, so the confirmation typed below as pass1 matches.
    EXPECT_EQ(form->field(QStringLiteral("password"))->lineEdit()->text(), QStringLiteral("pass1"));
    QTest::keyClicks(form->field(QStringLiteral("confirmPassword"))->lineEdit(), QStringLiteral("pass1"));
    // Two presses in a row: the second comes while the repository is still in its 30 ms wait.
    QTest::mouseClick(form->createButton(), Qt::LeftButton);
    QTest::mouseClick(form->createButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return told == 1; }));
    EXPECT_TRUE(dialogGoneWhenTold);
    ASSERT_EQ(repository->sent.size(), 1) << "a second press while creating sends nothing";
    EXPECT_EQ(repository->sent[0].username, QStringLiteral("broker1"));
    // The server's words for the creation stay on the window once the dialog is gone.
    const auto toast = [&] {
        // qobject_cast gives null when there is no toast or it is of another type; the empty text
        // returned then lets the wait below keep polling.
        const auto* card = qobject_cast<ModernToastCard*>(AppToast::current(window.get()));
        return card ? card->options().message : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return !toast().isEmpty(); }));
    EXPECT_EQ(toast(), QStringLiteral("Created."));
}

} // namespace
} // namespace brakenvale
