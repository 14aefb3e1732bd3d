// The user form's state holder: every event and where Next goes, and what it emits or drops.
#include "tests/features/users/user_form_bloc_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

const QString kMastersClientKind = QStringLiteral("Master's Client");

const QString kAdminKind = QStringLiteral("Admin");

// One case: a fresh harness starts in `before`, gets `event`, and is compared afterwards. Rows are
// filled by position, so a field inserted in the middle shifts the values of the rows below. The
// last two fields have defaults, which is why most rows stop after `change`.
struct EventRow {
    // Also a lookup key: the loop at the end of eventRows finds the rows that get `ruled` by this
    // text, so renaming such a row there and not here, or the reverse, loses the exemption. It is
    // a bare pointer, so give it a string literal.
    const char* name;
    UserFormState before;
    UserFormEvent event;
    // Compared with the whole request log, order included. An empty list therefore asserts that
    // nothing was sent.
    QStringList requests;
    // What the event changes in `before`; the state afterwards must equal it exactly.
    std::function<void(UserFormState&)> change;
    std::function<void(UserFormFakes&)> setup = {};
    // Fields the shared wizard rules work out, which their own tests cover.
    QStringList ruled = {};
};

// Builds users whose name follows from the id: "3" becomes user name "M3". Rows rely on this,
// expecting the id in masterOptions and the user name in masterLabelsById.
QList<User> mastersNamed(std::initializer_list<const char*> ids) {
    QList<User> users;
    for (const char* id : ids) {
        User user;
        user.id = QLatin1String(id);
        user.userName = QStringLiteral("M") + QLatin1String(id);
        user.type = QStringLiteral("Master");
        users.append(user);
    }
    return users;
}

// Expects the state to end exactly as it began, so a busy flag raised along the way must be down
// again, and one set in `before` must still be up.
const auto noChange = [](UserFormState&) {};

// The step is captured by value because the returned function runs long after this call has ended.
const auto stepTo = [](int step) { return [step](UserFormState& s) { s.currentStep = step; }; };

// Works in two passes: first all rows are added, then the few rows with rebuilt switches are
// marked by name. Each call builds a new table, and rows share no state with each other.
std::vector<EventRow> eventRows() {
    std::vector<EventRow> rows;
    const UserFormState master0 = userFormAt(kMasterKind, false, 0);

    // The trading-settings kinds all reach their one handler group, which changes nothing here.
#define BRAKENVALE_TEST_TRADING_ROW(E) rows.push_back({#E, master0, E{}, {tradingLine<E>()}, noChange});
    // Expands to one row for each kind in the list, named after the type, with a default-built
    // event and the log line tradingLine gives for it. A kind added to that list gets its row
    // without an edit here.
    BRAKENVALE_USER_FORM_TRADING_EVENTS(BRAKENVALE_TEST_TRADING_ROW)
#undef BRAKENVALE_TEST_TRADING_ROW

    // Next: one row per branch of the dispatch (kind x mode x step).
    const auto next = [&](const char* name, const QString& kind, bool edit, int step, QStringList requests,
                          std::function<void(UserFormState&)> change) {
        // `before` comes from userFormAt with the kind, the edit flag and a step counted from 0.
        // The number that opens each name is the dispatch branch, so rows sharing a number reach
        // the same branch from different kinds.
        rows.push_back({name, userFormAt(kind, edit, step), NextStepEvent{}, std::move(requests), std::move(change)});
    };
    // The request still goes out on the last step, but the step stays at 6 because there is none
    // after it.
    next("1 edit client broker fees (last step)", kClientKind, true, 6, {"tradingStep(6)"}, noChange);
    // The number in tradingStep follows the section and not the wizard step: equity is 4 here at
    // step 7, and again 4 in branch 19, where a client has it at step 5.
    next("2 edit master equity", kMasterKind, true, 7, {"tradingStep(4)"}, stepTo(8));
    next("3 edit master spread", kMasterKind, true, 8, {"tradingStep(5)"}, stepTo(9));
    // Before its last step an edit's Next checks the step and holds its sections: the edit's
    // Save writes them all.
    next("4 edit client triggers", kClientKind, true, 3, {}, stepTo(4));
    next("4 edit master's client triggers", kMastersClientKind, true, 3, {}, stepTo(4));
    // Creating differs from editing on the last step: Next neither sends nor moves, and submitting
    // is an event of its own.
    next("5 create client on its last step", kClientKind, false, 6, {}, noChange);
    next("5 create admin on its trigger step, the last", kAdminKind, false, 1, {}, noChange);
    next("6 edit master personal details", kMasterKind, true, 0, {}, stepTo(1));
    next("6 edit admin personal details", kAdminKind, true, 0, {}, stepTo(1));
    next("6 edit master's client personal details", kMastersClientKind, true, 0, {}, stepTo(1));
    next("7 edit master sharing", kMasterKind, true, 1, {}, stepTo(2));
    // Exchange allow is sent on even during an edit, unlike the personal, sharing and trigger
    // steps above, which only move forward.
    next("8 edit client exchange allow", kClientKind, true, 1, {"tradingStep(0)"}, stepTo(2));
    next("8 edit master's client exchange allow", kMastersClientKind, true, 1, {"tradingStep(0)"}, stepTo(2));
    next("9 edit master exchange settings", kMasterKind, true, 3, {"tradingStep(1)"}, stepTo(4));
    next("10 edit master's client trade limits", kMastersClientKind, true, 2, {"tradingStep(2)"}, stepTo(3));
    next("11 edit master's client brokerage", kMastersClientKind, true, 4, {"tradingStep(3)"}, stepTo(5));
    // A section save on create moves one step on and also records the draft step, which here
    // equals the name of the logged request: "saveMasterPersonal(d1)" leaves "saveMasterPersonal".
    // The lambda keeps only the pointer to that name, so pass a literal.
    const auto savedAs = [](const char* step, int to) {
        return [step, to](UserFormState& s) {
            s.currentStep = to;
            s.currentDraftStep = QLatin1String(step);
        };
    };
    next("12 create master personal details", kMasterKind, false, 0, {"saveMasterPersonal(d1)"},
         savedAs("saveMasterPersonal", 1));
    next("12 create client personal details", kClientKind, false, 0, {"saveClientPersonal(d1)"},
         savedAs("saveClientPersonal", 1));
    // The admin's next step is its triggers, so a successful save is followed by loading their
    // definitions. The log order matters: the save comes first.
    next("12 create admin personal details", kAdminKind, false, 0,
         {"saveAdminPersonal(d1)", "triggerDefinitions(ADMIN)"}, savedAs("saveAdminPersonal", 1));
    next("13 create client triggers", kClientKind, false, 3, {"saveTriggers(d1)"}, savedAs("saveTriggers", 4));
    next("14 create master sharing", kMasterKind, false, 1, {"saveSharing(d1)"}, savedAs("saveSharing", 2));
    next("15 create client exchange allow", kClientKind, false, 1, {"tradingStep(0)"}, stepTo(2));
    next("16 create master exchange settings", kMasterKind, false, 3, {"tradingStep(1)"}, stepTo(4));
    next("17 create master trade limits", kMasterKind, false, 4, {"tradingStep(2)"}, stepTo(5));
    next("18 create master brokerage", kMasterKind, false, 6, {"tradingStep(3)"}, stepTo(7));
    next("19 create client equity", kClientKind, false, 5, {"tradingStep(4)"}, stepTo(6));
    // The step before the summary validates the draft, so step 9 opens with a preview already in
    // place. Unlike after a section save, the draft step ends up empty.
    next("20 create master before its summary", kMasterKind, false, 8, {"validate(d1)"}, [](UserFormState& s) {
        s.currentStep = 9;
        s.draftPreview = UserCreateDraft{QStringLiteral("d1")};
        s.currentDraftStep = QString();
    });
    // No save branch fits this kind, so Next falls through to a plain move from 0 to 1 and sends
    // nothing.
    next("21 a kind without a draft moves on", QStringLiteral("Broker"), false, 0, {}, stepTo(1));
    // An edit whose last step is one the update rows write is written, then done.
    rows.push_back(
        {"5 edit master ending on sharing writes it and is done",
         with(userFormAt(kMasterKind, true, 1),
              [](UserFormState& s) {
                  // Kind, mode and step are the same as in "7 edit master sharing". Only the
                  // shortened list, which makes step 1 the last one, turns a plain move into a
                  // write.
                  s.stepTitles = {QStringLiteral("Personal Details"), QStringLiteral("Profit & Loss Sharing Details")};
                  // Has to agree with the number of titles: with 2 steps, index 1 is the last.
                  s.totalSteps = 2;
              }),
         NextStepEvent{},
         {"updateSharing(u7)"},
         [](UserFormState& s) { s.isSuccess = true; }});
    // The same rule with a single step: index 0 is the last, so personal details are written here,
    // while branch 6 with the full list only moves on.
    rows.push_back({"5 edit master with only personal details writes them and is done",
                    with(userFormAt(kMasterKind, true, 0),
                         [](UserFormState& s) {
                             s.stepTitles = {QStringLiteral("Personal Details")};
                             s.totalSteps = 1;
                         }),
                    NextStepEvent{},
                    {"updateMasterPersonal(u7)"},
                    [](UserFormState& s) { s.isSuccess = true; }});
    // The flag stays up in the expected state, because the running validation is the one that has
    // to lower it.
    rows.push_back({"validate while a validation runs does nothing",
                    with(userFormAt(kAdminKind, false, 1), [](UserFormState& s) { s.isValidatingDraft = true; }),
                    ValidateDraftForPreviewEvent{},
                    {},
                    noChange});
    // Without the flag this is the first row of branch 12, which sends saveMasterPersonal(d1). The
    // guard keeps a second press from saving the section twice.
    rows.push_back({"Next while a save runs does nothing",
                    with(userFormAt(kMasterKind, false, 0), [](UserFormState& s) { s.isSavingSection = true; }),
                    NextStepEvent{},
                    {},
                    noChange});
    // The same state as the client row of branch 5, where Next does nothing, plus an error. The
    // error must therefore be cleared before the dispatch picks a branch, not inside one.
    rows.push_back({"Next clears a shown error even when no row acts",
                    with(userFormAt(kClientKind, false, 6), [](UserFormState& s) { s.error = QStringLiteral("x"); }),
                    NextStepEvent{},
                    {},
                    [](UserFormState& s) { s.error.reset(); }});

    // Back and jumps.
    rows.push_back({"Back from a master's exchange allow writes the exchange sections",
                    userFormAt(kMasterKind, false, 2),
                    PreviousStepEvent{},
                    {"persistExchanges"},
                    stepTo(1)});
    // Exchange allow is step 1 for a client and step 2 for a master, and only leaving the master's
    // writes the sections.
    rows.push_back({"Back from a client's exchange allow writes nothing",
                    userFormAt(kClientKind, false, 1),
                    PreviousStepEvent{},
                    {},
                    stepTo(0)});
    rows.push_back({"Back on the first step", master0, PreviousStepEvent{}, {}, noChange});
    // The event may carry a target, which is jumped to directly: from 3 to 1, passing over 2.
    // Without a target, Back goes one step.
    rows.push_back({"Back to the first step of the page before",
                    userFormAt(kClientKind, false, 3),
                    PreviousStepEvent{1},
                    {},
                    stepTo(1)});
    // The target has to lie strictly before the current step; here both are 1, so the event is
    // dropped.
    rows.push_back(
        {"Back to a step that is not behind", userFormAt(kClientKind, false, 1), PreviousStepEvent{1}, {}, noChange});
    rows.push_back({"Back while validating",
                    with(userFormAt(kMasterKind, false, 3), [](UserFormState& s) { s.isValidatingDraft = true; }),
                    PreviousStepEvent{},
                    {},
                    noChange});
    rows.push_back({"jump inside the list", userFormAt(kMasterKind, true, 0), UpdateStepEvent{4}, {}, stepTo(4)});
    // A master's edit has steps 0 to 9, so 10 is the first index past the end and must be refused,
    // not clamped.
    rows.push_back({"jump to totalSteps", userFormAt(kMasterKind, true, 0), UpdateStepEvent{10}, {}, noChange});
    rows.push_back({"jump below 0", userFormAt(kMasterKind, true, 0), UpdateStepEvent{-1}, {}, noChange});
    // Step 3 is within the list, so the refusal can only come from the busy flag.
    rows.push_back({"jump while busy",
                    with(userFormAt(kMasterKind, true, 0), [](UserFormState& s) { s.isLoadingEditDetails = true; }),
                    UpdateStepEvent{3},
                    {},
                    noChange});

    // The other kinds.
    rows.push_back({"field update",
                    master0,
                    UpdateFormFieldEvent{QStringLiteral("name"), QStringLiteral("ALI")},
                    {},
                    [](UserFormState& s) { s.name = QStringLiteral("ALI"); }});
    // Masters belong to a server, so master 4, picked under server 1, cannot stay selected under
    // server 2. The options and labels must come from the new server's answer, and the name to id
    // map gains the new pair.
    rows.push_back({"another server empties a master's client's master and reloads the masters",
                    with(userFormAt(kMastersClientKind, false, 0),
                         [](UserFormState& s) {
                             // Must differ from the id in the event, or the row would not test a
                             // change of server.
                             s.selectedServerId = QStringLiteral("1");
                             s.selectedMaster = QStringLiteral("4");
                         }),
                    SelectCreateUserServerEvent{QStringLiteral("S2"), QStringLiteral("2")},
                    {"usersByServer(2)"},
                    [](UserFormState& s) {
                        s.selectedServer = QStringLiteral("S2");
                        s.selectedServerId = QStringLiteral("2");
                        s.serverIdByName.insert(QStringLiteral("S2"), QStringLiteral("2"));
                        s.selectedMaster = QString();
                        s.masterOptions = {QStringLiteral("3")};
                        s.masterLabelsById.insert(QStringLiteral("3"), QStringLiteral("M3"));
                    },
                    [](UserFormFakes& f) { f.usersByKey.insert(QStringLiteral("2"), mastersNamed({"3"})); }});
    rows.push_back({"trigger switch",
                    master0,
                    UpdateTriggerSettingEvent{0, QStringLiteral("viewOnly"), true},
                    {},
                    [](UserFormState& s) { s.triggerSettings.insert(QStringLiteral("viewOnly"), true); }});
    // The parent holds this switch off, so turning it on is ignored silently: no entry, no error.
    // The row above shows the same event accepted when the parent has no entry for it.
    rows.push_back(
        {"trigger switch the parent refuses",
         with(master0,
              [](UserFormState& s) { s.parentTriggerSettingsByKey.insert(QStringLiteral("viewOnly"), false); }),
         UpdateTriggerSettingEvent{0, QStringLiteral("viewOnly"), true},
         {},
         noChange});
    rows.push_back(
        {"edit trigger save", userFormAt(kClientKind, true, 3), SaveEditTriggerSettingsEvent{}, {}, stepTo(4)});
    // The definitions are requested, yet nothing may change outside the two fields this row is
    // excused from at the end of the function.
    rows.push_back({"trigger definitions",
                    master0,
                    LoadAdminTriggerDefinitionsEvent{QStringLiteral("MASTER"), false},
                    {"triggerDefinitions(MASTER)"},
                    noChange});
    rows.push_back({"brokers are the client kinds'", master0, LoadBrokerOptionsEvent{}, {}, noChange});
    // A client's masters are looked up under the parent's id, whereas a master's client looks them
    // up by server, as in the server row above.
    rows.push_back(
        {"masters under the parent",
         with(userFormAt(kClientKind, false, 0), [](UserFormState& s) { s.parentUserId = QStringLiteral("5"); }),
         LoadMasterOptionsEvent{},
         {"nestedUsers(5)"},
         [](UserFormState& s) {
             s.masterOptions = {QStringLiteral("6")};
             s.masterLabelsById.insert(QStringLiteral("6"), QStringLiteral("M6"));
         },
         [](UserFormFakes& f) { f.usersByKey.insert(QStringLiteral("5"), mastersNamed({"6"})); }});
    // The parent is the selected master, 9, not a parent user id. Its limit of 3 is below the 5
    // already entered, so the entry is lowered to 3 and the limits are kept in the state.
    rows.push_back({"parent limits cap the devices",
                    with(userFormAt(kClientKind, false, 0),
                         [](UserFormState& s) {
                             s.selectedMaster = QStringLiteral("9");
                             s.allowedDevice = QStringLiteral("5");
                         }),
                    LoadParentConstraintsEvent{},
                    {"parentLimits(9)"},
                    [](UserFormState& s) {
                        UserDetailsPersonalDetails parent;
                        parent.maxLoginDevices = 3;
                        s.parentPersonalDetails = parent;
                        s.allowedDevice = QStringLiteral("3");
                    },
                    [](UserFormFakes& f) {
                        UserDetailsParentConstraints limits;
                        limits.personalDetails = UserDetailsPersonalDetails{};
                        limits.personalDetails->maxLoginDevices = 3;
                        f.parentLimits = limits;
                    }});
    rows.push_back({"form data",
                    userFormAt(kAdminKind, false, 0),
                    LoadFormDataEvent{},
                    {"tradeSettings(1)"},
                    [](UserFormState& s) {
                        s.exchangeGroupOptions = {"NSE_X", "NSE_2X", "NSE_3X", "NSE_4X", "NSE_5X"};
                    }});
    // One event sets off a whole chain, logged in this order: create the draft, read the trade
    // settings, read the parent's limits, then hand exchange allow to the trading handlers.
    rows.push_back({"start of an admin",
                    UserFormState{},
                    InitializeFormEvent{false, kAdminKind, std::nullopt, QStringLiteral("1"), std::nullopt,
                                        QStringLiteral("SUPER_ADMIN")},
                    {"createDraft(ADMIN,personal_details)", "tradeSettings(1)", "parentLimits(1)",
                     tradingLine<LoadExchangeAllowDataEvent>()},
                    [](UserFormState& s) {
                        // Starts again from defaults, so the assignments below are the full list
                        // of what a start fills in.
                        s = UserFormState{};
                        s.userType = QStringLiteral("Admin");
                        s.stepTitles = UserFormState::getStepTitles(s.userType);
                        s.totalSteps = 2;
                        // The single id "1" in the event serves as both the parent and the acting
                        // profile.
                        s.parentUserId = s.sessionActorProfileId = QStringLiteral("1");
                        s.parentRole = s.rentalQuota.parentRole = QStringLiteral("SUPER_ADMIN");
                        // The quota counts as loaded although the log holds no request for it.
                        s.rentalQuota.loaded = true;
                        s.draftId = QStringLiteral("d1");
                        s.currentDraftStep = QStringLiteral("personal_details");
                        s.maxTradeSettingsLeverage = 500;
                        s.exchangeGroupOptions = {"NSE_X", "NSE_2X", "NSE_3X", "NSE_4X", "NSE_5X"};
                    },
                    [](UserFormFakes& f) {
                        TradeSetting setting;
                        // The part after the colon becomes the maximum: "1:500" gives the 500
                        // expected above.
                        setting.leverageMultiplier = QStringLiteral("1:500");
                        f.tradeSettings = {setting};
                    }});
    // The stored state is an edit at step 2. It is refused whole, so neither its step nor its mode
    // may leak into the current form.
    rows.push_back({"a stored edit is not restored",
                    master0,
                    RestoreOfflineCreateUserDraftEvent{userFormAt(kMasterKind, true, 2)},
                    {},
                    noChange});
    // The cached exchanges go only after the submit, so the log order is part of the check.
    rows.push_back({"submit an admin",
                    userFormAt(kAdminKind, false, 1),
                    SubmitFormEvent{},
                    {"submit(d1)", "clearCache(d1)"},
                    [](UserFormState& s) {
                        s.isSuccess = true;
                        // Filled by position; the last value is the validity mark, matching the
                        // one set on the fake's answer below.
                        s.draftPreview = UserCreateDraft{QStringLiteral("d1"), {}, {}, {}, {}, 0, true};
                        s.currentDraftStep = QString();
                    },
                    [](UserFormFakes& f) { f.submitted.isValid = true; }});
    // Triggers are an admin's last step, where Next sends nothing, so validation has to save them
    // first or the draft would be checked without them.
    rows.push_back({"validate an admin saves its triggers first",
                    userFormAt(kAdminKind, false, 1),
                    ValidateDraftForPreviewEvent{},
                    {"saveTriggers(d1)", "validate(d1)"},
                    [](UserFormState& s) {
                        s.draftPreview = UserCreateDraft{QStringLiteral("d1")};
                        s.currentDraftStep = QString();
                    }});
    // The draft id is needed for the cache call, so it must be read before the state returns to
    // its defaults.
    rows.push_back({"reset forgets the draft's cached exchanges",
                    userFormAt(kMasterKind, false, 3),
                    ResetFormEvent{},
                    {"clearCache(d1)"},
                    [](UserFormState& s) { s = UserFormState{}; }});
    rows.push_back({"clear a shown error",
                    with(master0, [](UserFormState& s) { s.error = QStringLiteral("x"); }),
                    ClearUserFormErrorEvent{},
                    {},
                    [](UserFormState& s) { s.error.reset(); }});
    // The text is a single space, so testing only for an empty string would let it through; blank
    // text is replaced by the general message.
    rows.push_back(
        {"show a blank error", master0, ShowUserFormErrorEvent{QStringLiteral(" ")}, {}, [](UserFormState& s) {
             s.error = QStringLiteral("Something went wrong.");
         }});
    // Switches and leverage choices that loads rebuild follow the shared trigger and parent rules.
    for (EventRow& row : rows) {
        for (const char* name : {"12 create admin personal details", "trigger switch the parent refuses",
                                 "trigger definitions", "parent limits cap the devices", "start of an admin"}) {
            // Both sides are wrapped because comparing two `const char*` would compare addresses,
            // not text.
            if (QLatin1String(row.name) == QLatin1String(name))
                row.ruled = {QStringLiteral("triggerSettings"), QStringLiteral("leverageOptions")};
        }
    }
    return rows;
}

// Runs each row in its own harness, then checks that the table as a whole covers the event
// variant.
TEST(UserFormBloc, EveryEventKindAndNextBranch) {
    std::set<std::size_t> kinds;
    for (const EventRow& row : eventRows()) {
        SCOPED_TRACE(row.name);
        // The event is a std::variant, and its index tells which kind the row used.
        kinds.insert(row.event.index());
        UserFormHarness h(row.before, row.setup);
        h.bloc->add(row.event);
        h.settle();
        EXPECT_EQ(h.fakes.log, row.requests);
        // The expected state starts as a copy of `before`, so a field the row does not mention
        // must be unchanged.
        UserFormState expected = row.before;
        row.change(expected);
        QStringList differences = userFormStateDifferences(h.state(), expected);
        // Only the named fields are excused; a difference in another field still fails the row.
        for (const QString& field : row.ruled)
            differences.removeAll(field);
        EXPECT_EQ(differences, QStringList()) << h.state().error.value_or(QString()).toStdString();
        EXPECT_EQ(h.state().currentStep, expected.currentStep);
        EXPECT_EQ(h.state().error, expected.error);
    }
    // A kind added to the variant fails here until a row exists for it.
    for (std::size_t kind = 0; kind < std::variant_size_v<UserFormEvent>; ++kind)
        EXPECT_TRUE(kinds.contains(kind)) << "no row for event kind " << kind;
}

// The engine's slot gives its state to the next holder only.
TEST(UserFormBloc, TheRestoredStateGoesToOneHolder) {
    UserFormFakes fakes;
    auto slot = std::make_shared<UserFormRestoredStateSlot>();
    slot->set(userFormAt(kClientKind, false, 2));
    // The order of construction matters: the first holder takes the state out of the slot, so the
    // second finds it empty and starts from defaults.
    UserFormBloc first(fakes.services(slot));
    UserFormBloc second(fakes.services(slot));
    EXPECT_EQ(first.state().currentStep, 2);
    EXPECT_EQ(first.state().userType, kClientKind);
    EXPECT_TRUE(second.state() == UserFormState{});
    EXPECT_FALSE(slot->isSet());
}

// Each event is handled but leaves the state equal to what it was: there is no error to clear, and
// the jump goes from step 0 to step 0.
TEST(UserFormBloc, EqualStatesAreNotEmitted) {
    UserFormHarness h(userFormAt(kMasterKind, false, 0));
    h.bloc->add(UpdateFormFieldEvent{QStringLiteral("name"), QStringLiteral("ALI")});
    h.bloc->add(ClearUserFormErrorEvent{});
    h.bloc->add(UpdateStepEvent{0});
    h.settle();
    EXPECT_EQ(h.emitted, 0);
}

TEST(UserFormBloc, NothingIsEmittedAfterACloseDuringAWait) {
    UserFormState s = userFormAt(kMastersClientKind, false, 0);
    s.selectedServerId = QStringLiteral("1");
    UserFormHarness h(s, [](UserFormFakes& f) {
        f.usersByKey.insert(QStringLiteral("1"), mastersNamed({"3"}));
        // The 10 ms delay keeps the answer pending while close() is called.
        f.delayMsByKey.insert(QStringLiteral("1"), 10);
    });
    h.bloc->add(LoadMasterOptionsEvent{});
    h.bloc->close();
    // States emitted before the close are allowed, so the count is taken here and only later
    // growth counts as a failure.
    const int atClose = h.emitted;
    // 40 ms outlasts the 10 ms answer. The log check that follows shows the request really went
    // out, so the silence is not due to an event that never ran.
    h.settle(40);
    EXPECT_EQ(h.fakes.log, QStringList{"usersByServer(1)"});
    EXPECT_EQ(h.emitted, atClose);
    EXPECT_TRUE(h.state().masterOptions.isEmpty());
}

// The list of a server the wizard has left arrives last and must not replace the new one's.
TEST(UserFormBloc, AStaleMasterListIsDropped) {
    // The result depends on timing, so one lucky round proves little; the trace names the round
    // that failed.
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        UserFormState s = userFormAt(kMastersClientKind, false, 0);
        s.selectedServerId = QStringLiteral("1");
        UserFormHarness h(s, [](UserFormFakes& f) {
            f.usersByKey.insert(QStringLiteral("1"), mastersNamed({"11"}));
            f.usersByKey.insert(QStringLiteral("2"), mastersNamed({"22"}));
            // Server 1 answers 3 ms late and server 2 has no delay, so the older request finishes
            // last.
            f.delayMsByKey.insert(QStringLiteral("1"), 3);
        });
        h.bloc->add(LoadMasterOptionsEvent{});
        h.bloc->add(SelectCreateUserServerEvent{QStringLiteral("S2"), QStringLiteral("2")});
        // Waits until both requests are logged and a list has arrived, since checking earlier
        // could pass before the race took place.
        ASSERT_TRUE(waitUntil([&] { return h.fakes.log.size() == 2 && !h.state().masterOptions.isEmpty(); }));
        // 6 ms more gives the 3 ms answer time to arrive; if it were accepted, the options would
        // turn from 22 into 11.
        h.settle(6);
        EXPECT_EQ(h.state().masterOptions, QStringList{"22"});
    }
}

TEST(UserFormBloc, StaleParentLimitsAreDropped) {
    UserFormState s = userFormAt(kClientKind, false, 0);
    s.selectedMaster = QStringLiteral("8");
    UserFormHarness h(s, [](UserFormFakes& f) {
        UserDetailsParentConstraints limits;
        // The details must be present: if the late answer were taken, parentPersonalDetails would
        // gain a value and the check below would catch it.
        limits.personalDetails = UserDetailsPersonalDetails{};
        f.parentLimits = limits;
        f.delayMsByKey.insert(QStringLiteral("8"), 10);
    });
    h.bloc->add(LoadParentConstraintsEvent{});
    // The master changes to one without a parent while the first answer is on its way.
    h.bloc->add(UpdateFormFieldEvent{QStringLiteral("selectedMaster"), QString()});
    h.settle(40);
    EXPECT_FALSE(h.state().parentPersonalDetails.has_value());
    // Dropping the answer must still end the loading state, or the form would look busy for good.
    EXPECT_FALSE(h.state().isLoadingParentConstraints);
}

TEST(UserFormBloc, WithoutADraftCreateSubmitAndValidateSaySoAndSendNothing) {
    // Both events are wrapped in the variant type because the braced list needs elements of one
    // type.
    for (const UserFormEvent& event :
         {UserFormEvent(SubmitFormEvent{}), UserFormEvent(ValidateDraftForPreviewEvent{})}) {
        UserFormState s = userFormAt(kMasterKind, false, 9);
        // Step 9 is a master's last step, so the missing draft id is the only thing in the way.
        s.draftId.reset();
        UserFormHarness h(s);
        h.bloc->add(event);
        h.settle();
        EXPECT_TRUE(h.fakes.log.isEmpty());
        EXPECT_EQ(h.state().error, QStringLiteral("User draft is not ready. Please try again."));
        EXPECT_FALSE(h.state().isSuccess);
    }
}

TEST(UserFormBloc, AnEditSubmitSucceedsAfterHalfASecondWithoutRequests) {
    UserFormHarness h(userFormAt(kClientKind, true, 6));
    h.bloc->add(SubmitFormEvent{});
    // Read right after add() without waiting, so the flag must go up before add() returns.
    EXPECT_TRUE(h.state().isSubmitting);
    // The success comes from a timer, not an answer. The 2 second limit leaves ample room above
    // the half second on a slow machine.
    ASSERT_TRUE(waitUntil([&] { return h.state().isSuccess; }, std::chrono::seconds(2)));
    EXPECT_FALSE(h.state().isSubmitting);
    EXPECT_TRUE(h.fakes.log.isEmpty());
}

} // namespace
} // namespace brakenvale
