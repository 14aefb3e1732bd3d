/*
 * Drives the user wizard's state holder with events and checks two things after each: the ordered
 * log of requests the fakes received, and the state the holder ended in. The first test runs a
 * table in which a row pairs a starting state and an event with the expected requests and state
 * change; the tests after it cover late answers, failures, retries and restoring. A harness gives
 * a test its own fakes, holder and restored-state slot, so nothing carries over between rows. The
 * work behind an event may finish later, so tests add events, wait, and only then compare.
 */
#include "features/user_wizard/presentation/user_form_bloc.h"

#include "core/security/memory_secure_storage.h"
#include "core/session/session_cache_cleaner.h"
#include "core/storage/hive_path.h"
#include "core/storage/hive_storage.h"
#include "features/user_wizard/data/create_user_draft_offline_codec.h"
#include "features/user_wizard/data/create_user_draft_offline_store.h"
#include "tests/features/users/offline_draft_engine.h"
#include "tests/features/users/user_form_fixtures.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace brakenvale {
namespace {

using namespace test;

const QString kMasterKind = QStringLiteral("Master");
const QString kClientKind = QStringLiteral("Client");
const QString kMastersClientKind = QStringLiteral("Master's Client");
const QString kAdminKind = QStringLiteral("Admin");

// A holder that starts from `before`, with the fakes and the trading stand-in; records states.
struct UserFormHarness {
    UserFormFakes fakes;
    std::shared_ptr<RecordingTradingHandlers> trading = std::make_shared<RecordingTradingHandlers>();
    std::unique_ptr<UserFormBloc> bloc;
    // Counts state changes signalled after construction. The connection is made once the holder
    // exists, so taking over a restored state is not counted.
    int emitted = 0;

    // Runs setup before the holder is built, so the holder's first request already meets the
    // prepared answers. Fakes changed later also take effect: the rental retry test clears a
    // failure on a running harness and the next request succeeds.
    explicit UserFormHarness(std::optional<UserFormState> before = std::nullopt,
                             const std::function<void(UserFormFakes&)>& setup = {}) {
        trading->log = &fakes.log;
        if (setup)
            setup(fakes);
        // The slot is passed even when it was not filled; the holder then starts from a default
        // state.
        auto slot = std::make_shared<UserFormRestoredStateSlot>();
        if (before)
            slot->set(*before);
        bloc = std::make_unique<UserFormBloc>(fakes.services(slot), trading);
        QObject::connect(bloc.get(), &StateHolder::stateChanged, [this] { ++emitted; });
    }
    const UserFormState& state() const { return bloc->state(); }
    // The condition is never true, so this spends the whole time given. It suits checks that
    // something did not happen, which have no event to wait for. Tests that delay an answer pass a
    // longer time, such as 40 ms for an answer due after 10 ms.
    void settle(int ms = 20) {
        waitUntil([] { return false; }, std::chrono::milliseconds(ms));
    }
};

// Builds the log line expected for a trading event from its position in the event variant, so
// reordering the variant does not break the rows. If E is the alternative at index 12, the line is
// "trading(12)". E must be default constructible.
template <class E>
QString tradingLine() {
    return QStringLiteral("trading(%1)").arg(UserFormEvent(E{}).index());
}

// One case of the table: put the holder in `before`, add `event`, then compare the whole log with
// `requests` and the whole state with `before` after `change`. The log comparison is exact, so a
// missing, extra or reordered request fails the row.
struct EventRow {
    // Shown when the row fails, and also a key: the loop at the end of eventRows finds rows by
    // this text.
    const char* name;
    UserFormState before;
    UserFormEvent event;
    QStringList requests;
    // What the event changes in `before`; the state afterwards must equal it exactly.
    std::function<void(UserFormState&)> change;
    std::function<void(UserFormFakes&)> setup = {};
    // Fields the shared wizard rules work out, which their own tests cover.
    QStringList ruled = {};
};

// Takes the state by value and returns the changed copy, so a shared state such as master0 can be
// the base of several rows without being altered.
UserFormState with(UserFormState s, const std::function<void(UserFormState&)>& change) {
    change(s);
    return s;
}

// Builds users whose label follows from their id: "3" gets the user name "M3". Rows that load
// masters expect exactly that pair in masterLabelsById.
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

const auto noChange = [](UserFormState&) {};
// Returns a closure that sets the step, for rows in which moving is the single change expected.
const auto stepTo = [](int step) { return [step](UserFormState& s) { s.currentStep = step; }; };

// Builds the table for the first test. Rows do not depend on each other or on their order, since
// the test builds a new harness for each one.
std::vector<EventRow> eventRows() {
    std::vector<EventRow> rows;
    const UserFormState master0 = userFormAt(kMasterKind, false, 0);

    // The trading-settings kinds all reach their one handler group, which changes nothing here.
#define BRAKENVALE_TEST_TRADING_ROW(E) rows.push_back({#E, master0, E{}, {tradingLine<E>()}, noChange});
    // The list macro applies the row macro to each trading event, with the event's type name as
    // the row name. An event added to that list gets its row here without further work.
    BRAKENVALE_USER_FORM_TRADING_EVENTS(BRAKENVALE_TEST_TRADING_ROW)
#undef BRAKENVALE_TEST_TRADING_ROW

    // Next: one row per branch of the dispatch (kind x mode x step).
    const auto next = [&](const char* name, const QString& kind, bool edit, int step, QStringList requests,
                          std::function<void(UserFormState&)> change) {
        // Leaves setup and ruled at their defaults, so rows made this way run on unprepared fakes
        // and have all state fields compared. The number that opens most row names is the branch
        // of the dispatch; several rows may share one branch for different kinds.
        rows.push_back({name, userFormAt(kind, edit, step), NextStepEvent{}, std::move(requests), std::move(change)});
    };
    // The client's steps end at index 6, so Next hands the section to the trading handlers and
    // stays where it is.
    next("1 edit client broker fees (last step)", kClientKind, true, 6, {"tradingStep(6)"}, noChange);
    // The number in tradingStep is not the wizard's step but goes with the section: equity is 4
    // both here, from step 7 of a master, and in row 19, from step 5 of a client. In the request
    // lines, u7 is the user being edited and d1 the draft being created.
    next("2 edit master equity", kMasterKind, true, 7, {"tradingStep(4)"}, stepTo(8));
    next("3 edit master spread", kMasterKind, true, 8, {"tradingStep(5)"}, stepTo(9));
    next("4 edit client triggers", kClientKind, true, 3, {"updateTriggers(u7)"}, stepTo(4));
    next("4 edit master's client triggers", kMastersClientKind, true, 3, {"updateTriggers(u7)"}, stepTo(4));
    // In a creation, Next on the last step neither writes nor moves. Leaving that step is the work
    // of the validate and submit events, which have rows further down.
    next("5 create client on its last step", kClientKind, false, 6, {}, noChange);
    next("5 create admin on its trigger step, the last", kAdminKind, false, 1, {}, noChange);
    next("6 edit master personal details", kMasterKind, true, 0, {"updateMasterPersonal(u7)"}, stepTo(1));
    next("6 edit admin personal details", kAdminKind, true, 0, {"updateAdminPersonal(u7)"}, stepTo(1));
    next("6 edit master's client personal details", kMastersClientKind, true, 0, {"updateClientPersonal(u7)"},
         stepTo(1));
    next("7 edit master sharing", kMasterKind, true, 1, {"updateSharing(u7)"}, stepTo(2));
    next("8 edit client exchange allow", kClientKind, true, 1, {"tradingStep(0)"}, stepTo(2));
    next("8 edit master's client exchange allow", kMastersClientKind, true, 1, {"tradingStep(0)"}, stepTo(2));
    next("9 edit master exchange settings", kMasterKind, true, 3, {"tradingStep(1)"}, stepTo(4));
    next("10 edit master's client trade limits", kMastersClientKind, true, 2, {"tradingStep(2)"}, stepTo(3));
    next("11 edit master's client brokerage", kMastersClientKind, true, 4, {"tradingStep(3)"}, stepTo(5));
    // Saving a section of a draft moves the step and also records the name of the saved section in
    // currentDraftStep. The rows for updates of an existing user and for trading steps leave that
    // field alone, so they use stepTo. The closure keeps the bare pointer, which is fine for the
    // string literals passed here.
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
    // An admin's next step shows the trigger switches, so their definitions are requested right
    // after the save. Those definitions rebuild the switches, which is why this row is among the
    // ones with ruled fields below.
    next("12 create admin personal details", kAdminKind, false, 0,
         {"saveAdminPersonal(d1)", "triggerDefinitions(ADMIN)"}, savedAs("saveAdminPersonal", 1));
    next("13 create client triggers", kClientKind, false, 3, {"saveTriggers(d1)"}, savedAs("saveTriggers", 4));
    next("14 create master sharing", kMasterKind, false, 1, {"saveSharing(d1)"}, savedAs("saveSharing", 2));
    next("15 create client exchange allow", kClientKind, false, 1, {"tradingStep(0)"}, stepTo(2));
    next("16 create master exchange settings", kMasterKind, false, 3, {"tradingStep(1)"}, stepTo(4));
    next("17 create master trade limits", kMasterKind, false, 4, {"tradingStep(2)"}, stepTo(5));
    next("18 create master brokerage", kMasterKind, false, 6, {"tradingStep(3)"}, stepTo(7));
    next("19 create client equity", kClientKind, false, 5, {"tradingStep(4)"}, stepTo(6));
    // Step 9 is the master's summary, so Next validates the draft before moving there. The answer
    // becomes the preview, and its step text, empty in the fake's answer, replaces
    // currentDraftStep.
    next("20 create master before its summary", kMasterKind, false, 8, {"validate(d1)"}, [](UserFormState& s) {
        s.currentStep = 9;
        s.draftPreview = UserCreateDraft{QStringLiteral("d1")};
        s.currentDraftStep = QString();
    });
    // A kind outside the four above matches none of the writing branches: Next sends nothing and
    // still advances.
    next("21 a kind without a draft moves on", QStringLiteral("Broker"), false, 0, {}, stepTo(1));
    // An edit whose last step is one the update rows write is written, then done.
    rows.push_back(
        {"5 edit master ending on sharing writes it and is done",
         with(userFormAt(kMasterKind, true, 1),
              [](UserFormState& s) {
                  // The title list and totalSteps have to agree. With two steps, index 1 is the
                  // last, so the sharing update is sent and the edit ends in isSuccess while
                  // currentStep remains 1.
                  s.stepTitles = {QStringLiteral("Personal Details"), QStringLiteral("Profit & Loss Sharing Details")};
                  s.totalSteps = 2;
              }),
         NextStepEvent{},
         {"updateSharing(u7)"},
         [](UserFormState& s) { s.isSuccess = true; }});
    rows.push_back({"5 edit master with only personal details writes them and is done",
                    with(userFormAt(kMasterKind, true, 0),
                         [](UserFormState& s) {
                             s.stepTitles = {QStringLiteral("Personal Details")};
                             s.totalSteps = 1;
                         }),
                    NextStepEvent{},
                    {"updateMasterPersonal(u7)"},
                    [](UserFormState& s) { s.isSuccess = true; }});
    // A running validation blocks a second one: no request goes out and the state stays as it was,
    // including the flag that marks the first as running.
    rows.push_back({"validate while a validation runs does nothing",
                    with(userFormAt(kAdminKind, false, 1), [](UserFormState& s) { s.isValidatingDraft = true; }),
                    ValidateDraftForPreviewEvent{},
                    {},
                    noChange});
    // The same guard for Next, which keeps a double press from saving a section twice or skipping
    // a step.
    rows.push_back({"Next while a save runs does nothing",
                    with(userFormAt(kMasterKind, false, 0), [](UserFormState& s) { s.isSavingSection = true; }),
                    NextStepEvent{},
                    {},
                    noChange});
    // Client creation on step 6 is the case above in which Next does nothing, yet the old message
    // must still go.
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
    // The write on the way back belongs to the master kind; a client leaving the same section
    // moves back without a request.
    rows.push_back({"Back from a client's exchange allow writes nothing",
                    userFormAt(kClientKind, false, 1),
                    PreviousStepEvent{},
                    {},
                    stepTo(0)});
    // Step 0 has nothing behind it, so Back must not take the index below zero.
    rows.push_back({"Back on the first step", master0, PreviousStepEvent{}, {}, noChange});
    // Back may carry a target for pages that show several steps together: from 3 with target 1 it
    // goes straight to 1, not to 2.
    rows.push_back({"Back to the first step of the page before",
                    userFormAt(kClientKind, false, 3),
                    PreviousStepEvent{1},
                    {},
                    stepTo(1)});
    // A target must lie before the current step. Here both are 1, so the event is ignored.
    rows.push_back(
        {"Back to a step that is not behind", userFormAt(kClientKind, false, 1), PreviousStepEvent{1}, {}, noChange});
    // Back is ignored during a validation, so the answer finds the wizard on the step it was asked
    // from.
    rows.push_back({"Back while validating",
                    with(userFormAt(kMasterKind, false, 3), [](UserFormState& s) { s.isValidatingDraft = true; }),
                    PreviousStepEvent{},
                    {},
                    noChange});
    // A jump moves without writing the section it leaves, even in an edit, where Next on the same
    // step would send an update.
    rows.push_back({"jump inside the list", userFormAt(kMasterKind, true, 0), UpdateStepEvent{4}, {}, stepTo(4)});
    // Valid targets are 0 to totalSteps - 1. A master has ten steps, so 9 would be the highest and
    // 10 is ignored, as is -1 in the next row.
    rows.push_back({"jump to totalSteps", userFormAt(kMasterKind, true, 0), UpdateStepEvent{10}, {}, noChange});
    rows.push_back({"jump below 0", userFormAt(kMasterKind, true, 0), UpdateStepEvent{-1}, {}, noChange});
    // Loading the edit details counts as busy, and a jump made meanwhile is dropped rather than
    // kept for later.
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
    // Master 4 was chosen from server 1's list, so the choice cannot stand once server 2 is
    // selected. The event therefore clears it, remembers the id under the server's name and loads
    // the new list, here the single master 3 labelled M3.
    rows.push_back({"another server empties a master's client's master and reloads the masters",
                    with(userFormAt(kMastersClientKind, false, 0),
                         [](UserFormState& s) {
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
    // The parent has this switch off, so a child cannot turn it on: the request is ignored without
    // an error message.
    rows.push_back(
        {"trigger switch the parent refuses",
         with(master0,
              [](UserFormState& s) { s.parentTriggerSettingsByKey.insert(QStringLiteral("viewOnly"), false); }),
         UpdateTriggerSettingEvent{0, QStringLiteral("viewOnly"), true},
         {},
         noChange});
    // Saving the triggers directly has the same effect as Next on that step in branch 4: the same
    // update, then step 4.
    rows.push_back({"edit trigger save",
                    userFormAt(kClientKind, true, 3),
                    SaveEditTriggerSettingsEvent{},
                    {"updateTriggers(u7)"},
                    stepTo(4)});
    rows.push_back({"trigger definitions",
                    master0,
                    LoadAdminTriggerDefinitionsEvent{QStringLiteral("MASTER"), false},
                    {"triggerDefinitions(MASTER)"},
                    noChange});
    // For a master this event is ignored silently. A client without a chosen master gets an error
    // from the same event, which the broker test at the end covers.
    rows.push_back({"brokers are the client kinds'", master0, LoadBrokerOptionsEvent{}, {}, noChange});
    // A client's masters are looked up among the users under parentUserId, whereas a master's
    // client looks them up by server, as in the row for another server. The fake finds its users
    // by the id sent, 5 here.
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
    // The chosen master, 9, is the parent whose limits are read. It allows 3 devices and the form
    // holds 5, so the field is lowered to 3. The parent's details are kept in the state as well.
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
    // The fake returns no settings, so reading ends after page 1 and no highest leverage is set.
    // The exchange group choices are filled in all the same.
    rows.push_back({"form data",
                    userFormAt(kAdminKind, false, 0),
                    LoadFormDataEvent{},
                    {"tradeSettings(1)"},
                    [](UserFormState& s) {
                        s.exchangeGroupOptions = {"NSE_X", "NSE_2X", "NSE_3X", "NSE_4X", "NSE_5X"};
                    }});
    // Starting a creation runs its requests in a fixed order: the draft first, then the trade
    // settings, the parent's limits and last the exchange data through the trading handlers. The
    // actor's id "1" fills both parentUserId and sessionActorProfileId, and the role goes into the
    // rental quota too.
    rows.push_back({"start of an admin",
                    UserFormState{},
                    InitializeFormEvent{false, kAdminKind, std::nullopt, QStringLiteral("1"), std::nullopt,
                                        QStringLiteral("SUPER_ADMIN")},
                    {"createDraft(ADMIN,personal_details)", "tradeSettings(1)", "parentLimits(1)",
                     tradingLine<LoadExchangeAllowDataEvent>()},
                    [](UserFormState& s) {
                        s = UserFormState{};
                        s.userType = QStringLiteral("Admin");
                        s.stepTitles = UserFormState::getStepTitles(s.userType);
                        s.totalSteps = 2;
                        s.parentUserId = s.sessionActorProfileId = QStringLiteral("1");
                        s.parentRole = s.rentalQuota.parentRole = QStringLiteral("SUPER_ADMIN");
                        s.rentalQuota.loaded = true;
                        s.draftId = QStringLiteral("d1");
                        s.currentDraftStep = QStringLiteral("personal_details");
                        s.maxTradeSettingsLeverage = 500;
                        s.exchangeGroupOptions = {"NSE_X", "NSE_2X", "NSE_3X", "NSE_4X", "NSE_5X"};
                    },
                    [](UserFormFakes& f) {
                        // The highest leverage is the number after the colon, so "1:500" gives the
                        // 500 expected in maxTradeSettingsLeverage.
                        TradeSetting setting;
                        setting.leverageMultiplier = QStringLiteral("1:500");
                        f.tradeSettings = {setting};
                    }});
    // Restoring is meant for unfinished creations. A stored state that is in edit mode is ignored,
    // and the holder keeps what it had.
    rows.push_back({"a stored edit is not restored",
                    master0,
                    RestoreOfflineCreateUserDraftEvent{userFormAt(kMasterKind, true, 2)},
                    {},
                    noChange});
    // The draft's cached exchanges are cleared after the submit, not before, because a submit that
    // fails still needs them for another try.
    rows.push_back({"submit an admin",
                    userFormAt(kAdminKind, false, 1),
                    SubmitFormEvent{},
                    {"submit(d1)", "clearCache(d1)"},
                    [](UserFormState& s) {
                        s.isSuccess = true;
                        s.draftPreview = UserCreateDraft{QStringLiteral("d1"), {}, {}, {}, {}, 0, true};
                        s.currentDraftStep = QString();
                    },
                    [](UserFormFakes& f) { f.submitted.isValid = true; }});
    // The triggers are on the admin's last step, where Next saves nothing. Validation therefore
    // saves them first; otherwise the server would check a draft without the switches shown on the
    // screen.
    rows.push_back({"validate an admin saves its triggers first",
                    userFormAt(kAdminKind, false, 1),
                    ValidateDraftForPreviewEvent{},
                    {"saveTriggers(d1)", "validate(d1)"},
                    [](UserFormState& s) {
                        s.draftPreview = UserCreateDraft{QStringLiteral("d1")};
                        s.currentDraftStep = QString();
                    }});
    // clearCache needs the draft's id, which the reset wipes, so the id has to be taken before the
    // state is replaced.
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
    // A message of blanks alone would show an empty error, so a general text replaces it.
    rows.push_back(
        {"show a blank error", master0, ShowUserFormErrorEvent{QStringLiteral(" ")}, {}, [](UserFormState& s) {
             s.error = QStringLiteral("Something went wrong.");
         }});
    // Switches and leverage choices that loads rebuild follow the shared trigger and parent rules.
    for (EventRow& row : rows) {
        // Rows are matched by their exact name. If one of them is renamed without changing this
        // list, its ruled fields are compared again and the row fails on triggerSettings or
        // leverageOptions.
        for (const char* name : {"12 create admin personal details", "trigger switch the parent refuses",
                                 "trigger definitions", "parent limits cap the devices", "start of an admin"}) {
            if (QLatin1String(row.name) == QLatin1String(name))
                row.ruled = {QStringLiteral("triggerSettings"), QStringLiteral("leverageOptions")};
        }
    }
    return rows;
}

// Runs the table and then checks that it is complete. The trace names the row, so a failure can be
// found without counting through the list.
TEST(UserFormBloc, EveryEventKindAndNextBranch) {
    std::set<std::size_t> kinds;
    for (const EventRow& row : eventRows()) {
        SCOPED_TRACE(row.name);
        kinds.insert(row.event.index());
        UserFormHarness h(row.before, row.setup);
        h.bloc->add(row.event);
        h.settle();
        EXPECT_EQ(h.fakes.log, row.requests);
        // The expected state starts from the whole of `before`, so a field the event should have
        // left alone fails the row just as a wrong new value does. The difference list gives the
        // fields by name.
        UserFormState expected = row.before;
        row.change(expected);
        QStringList differences = userFormStateDifferences(h.state(), expected);
        for (const QString& field : row.ruled)
            differences.removeAll(field);
        EXPECT_EQ(differences, QStringList()) << h.state().error.value_or(QString()).toStdString();
        // Step and error are compared once more on their own, so a failure prints both values and
        // not just the field's name.
        EXPECT_EQ(h.state().currentStep, expected.currentStep);
        EXPECT_EQ(h.state().error, expected.error);
    }
    // Goes through the alternatives of the event variant. A newly added event kind fails here
    // until the table has a row for it.
    for (std::size_t kind = 0; kind < std::variant_size_v<UserFormEvent>; ++kind)
        EXPECT_TRUE(kinds.contains(kind)) << "no row for event kind " << kind;
}

// The engine's slot gives its state to the next holder only.
TEST(UserFormBloc, TheRestoredStateGoesToOneHolder) {
    UserFormFakes fakes;
    auto slot = std::make_shared<UserFormRestoredStateSlot>();
    slot->set(userFormAt(kClientKind, false, 2));
    // Building the first holder empties the slot, so the order of these two lines decides which
    // one receives the stored state. The second finds nothing and starts from the default.
    UserFormBloc first(fakes.services(slot));
    UserFormBloc second(fakes.services(slot));
    EXPECT_EQ(first.state().currentStep, 2);
    EXPECT_EQ(first.state().userType, kClientKind);
    EXPECT_TRUE(second.state() == UserFormState{});
    EXPECT_FALSE(slot->isSet());
}

TEST(UserFormBloc, EqualStatesAreNotEmitted) {
    UserFormHarness h(userFormAt(kMasterKind, false, 0));
    // Each of the three events leaves the state equal to what it was: the fixture's name is
    // already ALI, there is no error to clear and the step is already 0. Equal states must not
    // reach listeners, so the count stays 0.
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
        f.delayMsByKey.insert(QStringLiteral("1"), 10);
    });
    h.bloc->add(LoadMasterOptionsEvent{});
    h.bloc->close();
    // Starting the load may already have signalled a loading state, so the test compares with the
    // count at the close and not with 0.
    const int atClose = h.emitted;
    // The answer is due after 10 ms. Waiting 40 ms lets it arrive at the closed holder, where it
    // must be dropped: the request is in the log but masterOptions stays empty.
    h.settle(40);
    EXPECT_EQ(h.fakes.log, QStringList{"usersByServer(1)"});
    EXPECT_EQ(h.emitted, atClose);
    EXPECT_TRUE(h.state().masterOptions.isEmpty());
}

// The list of a server the wizard has left arrives last and must not replace the new one's.
TEST(UserFormBloc, AStaleMasterListIsDropped) {
    // The outcome depends on timing, so the race is repeated; one passing round would prove
    // little.
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        UserFormState s = userFormAt(kMastersClientKind, false, 0);
        s.selectedServerId = QStringLiteral("1");
        UserFormHarness h(s, [](UserFormFakes& f) {
            f.usersByKey.insert(QStringLiteral("1"), mastersNamed({"11"}));
            f.usersByKey.insert(QStringLiteral("2"), mastersNamed({"22"}));
            // Server 1 answers 3 ms late and server 2 without a delay, so the older request is the
            // last to finish.
            f.delayMsByKey.insert(QStringLiteral("1"), 3);
        });
        h.bloc->add(LoadMasterOptionsEvent{});
        h.bloc->add(SelectCreateUserServerEvent{QStringLiteral("S2"), QStringLiteral("2")});
        // Waiting for both requests and a filled list shows that one answer has been applied. The
        // further 6 ms cover the 3 ms delay, so a stale list that was wrongly accepted would have
        // replaced "22" with "11" by the time of the check.
        ASSERT_TRUE(waitUntil([&] { return h.fakes.log.size() == 2 && !h.state().masterOptions.isEmpty(); }));
        h.settle(6);
        EXPECT_EQ(h.state().masterOptions, QStringList{"22"});
    }
}

TEST(UserFormBloc, StaleParentLimitsAreDropped) {
    UserFormState s = userFormAt(kClientKind, false, 0);
    s.selectedMaster = QStringLiteral("8");
    UserFormHarness h(s, [](UserFormFakes& f) {
        UserDetailsParentConstraints limits;
        // The late answer has to carry details. With none, parentPersonalDetails would be empty
        // whether the answer was dropped or applied, and the test would show nothing.
        limits.personalDetails = UserDetailsPersonalDetails{};
        f.parentLimits = limits;
        f.delayMsByKey.insert(QStringLiteral("8"), 10);
    });
    h.bloc->add(LoadParentConstraintsEvent{});
    // The master changes to one without a parent while the first answer is on its way.
    h.bloc->add(UpdateFormFieldEvent{QStringLiteral("selectedMaster"), QString()});
    // No second request follows, since there is no parent to ask about. Dropping the old answer
    // must therefore still end the loading flag, or the form would look busy for good.
    h.settle(40);
    EXPECT_FALSE(h.state().parentPersonalDetails.has_value());
    EXPECT_FALSE(h.state().isLoadingParentConstraints);
}

TEST(UserFormBloc, WithoutADraftCreateSubmitAndValidateSaySoAndSendNothing) {
    for (const UserFormEvent& event :
         {UserFormEvent(SubmitFormEvent{}), UserFormEvent(ValidateDraftForPreviewEvent{})}) {
        UserFormState s = userFormAt(kMasterKind, false, 9);
        // Step 9 is the master's summary, where both events are in place, so the missing draft id
        // is the one reason left for refusing them.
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
    // An edit has written its sections step by step through Next, so submitting has nothing left
    // to send.
    UserFormHarness h(userFormAt(kClientKind, true, 6));
    h.bloc->add(SubmitFormEvent{});
    // Checked right after add, without waiting: the handler runs up to its first wait inside add,
    // so the form shows at once that it is submitting.
    EXPECT_TRUE(h.state().isSubmitting);
    // The two seconds are an upper bound. The wait ends as soon as isSuccess is set, after about
    // half a second.
    ASSERT_TRUE(waitUntil([&] { return h.state().isSuccess; }, std::chrono::seconds(2)));
    EXPECT_FALSE(h.state().isSubmitting);
    EXPECT_TRUE(h.fakes.log.isEmpty());
}

// A creation on its summary step in which an administrator switches rental on for a main master.
// With these settings a submit is followed by a second request that writes the seats. The quotas
// are kept as typed text, so " 5 " with its blanks is a valid input and reaches the server as 5.
UserFormState mainMasterOnSummary(const QString& masterQuota, const QString& clientQuota) {
    UserFormState s = userFormAt(kMasterKind, false, 9);
    s.rentalQuota.mode = RentalQuotaMode::adminMainMaster;
    s.rentalQuota.isCreate = true;
    s.rentalQuota.switchOn = true;
    s.rentalQuota.masterQuota = masterQuota;
    s.rentalQuota.clientQuota = clientQuota;
    return s;
}

TEST(UserFormBloc, ARentalSwitchThatFailedIsRetriedWithoutSubmittingAgain) {
    UserFormHarness h(mainMasterOnSummary(QStringLiteral(" 5 "), QStringLiteral("3")), [](UserFormFakes& f) {
        f.submitted.isValid = true;
        f.submitted.createdProfileId = 41;
        f.rentalFailure = ServerFailure(QStringLiteral("Exception: Rental seats exhausted"));
    });
    // The submit itself succeeds and creates profile 41; the seats are then refused. The wizard
    // must show the refusal and hold back the success, while remembering 41 for the retry. The
    // "Exception: " prefix of the failure is cut from the text shown.
    h.bloc->add(SubmitFormEvent{});
    h.settle();
    EXPECT_EQ(h.state().error, QStringLiteral("Rental seats exhausted"));
    EXPECT_FALSE(h.state().isSuccess);
    EXPECT_FALSE(h.state().isSubmitting);

    // The wizard restored from its offline copy (a new holder over the kept state) retries the
    // switch alone: the user exists, a second submit would be refused.
    UserFormHarness restored(h.state(), [](UserFormFakes& f) {
        f.submitted.isValid = true;
        // A different id shows where the retry gets its profile: a repeated submit would lead to
        // rental(99,5,3), while the kept state leads to rental(41,5,3).
        f.submitted.createdProfileId = 99;
    });
    restored.bloc->add(SubmitFormEvent{});
    restored.settle();
    EXPECT_EQ(restored.fakes.log, (QStringList{"rental(41,5,3)", "clearCache(d1)"}));
    EXPECT_TRUE(restored.state().isSuccess);
    // The remembered id is cleared once the switch succeeds, so a later submit is not mistaken for
    // another retry.
    EXPECT_FALSE(restored.state().rentalPendingProfileId);

    // Now the first holder retries in place. Its log runs on from the failed attempt, so it holds
    // one submit, two rental requests and a single clearCache, which waited for the success.
    h.fakes.rentalFailure.reset();
    h.bloc->add(SubmitFormEvent{});
    h.settle();
    EXPECT_EQ(h.fakes.log, (QStringList{"submit(d1)", "rental(41,5,3)", "rental(41,5,3)", "clearCache(d1)"}));
    EXPECT_TRUE(h.state().isSuccess);
}

TEST(UserFormBloc, RentalQuotasThatAreNotNumbersStopTheSuccess) {
    UserFormHarness h(mainMasterOnSummary(QStringLiteral("5"), QString()), [](UserFormFakes& f) {
        f.submitted.isValid = true;
        f.submitted.createdProfileId = 41;
    });
    h.bloc->add(SubmitFormEvent{});
    h.settle();
    // The quotas are checked after the draft is submitted, so the submit is in the log and no
    // rental request follows. The success is held back because the seats were not written.
    EXPECT_EQ(h.fakes.log, QStringList{"submit(d1)"});
    EXPECT_EQ(h.state().error, QStringLiteral("master_quota and client_quota are required"));
    EXPECT_FALSE(h.state().isSuccess);
}

TEST(UserFormBloc, AFailedDraftStartStopsTheStartAndSaysSo) {
    UserFormHarness h(std::nullopt, [](UserFormFakes& f) { f.createFailure = ServerFailure(QString()); });
    h.bloc->add(InitializeFormEvent{false, kMasterKind});
    h.settle();
    // The whole log: once the draft cannot be created, the settings, limits and exchange requests
    // of the start are not sent.
    EXPECT_EQ(h.fakes.log, QStringList{"createDraft(MASTER,personal_details)"});
    EXPECT_EQ(h.state().error, QStringLiteral("Failed to start user creation. Please try again."));
    // The start fills in its defaults before asking for the draft, so they remain after the
    // failure.
    EXPECT_EQ(h.state().credit, QStringLiteral("10000000"));
    EXPECT_FALSE(h.state().isDraftLoading);
}

TEST(UserFormBloc, ARestoreThatCannotRecreateItsDraftSaysSo) {
    UserFormState stored = userFormAt(kClientKind, false, 0);
    // Without a draft id the restore has to create a new draft before the wizard can go on. A
    // stored state that still has its id reuses it, as the restart test below shows.
    stored.draftId.reset();
    stored.name = QStringLiteral("KEPT");
    stored.investorPassword = QStringLiteral("secret");
    UserFormHarness h(stored, [](UserFormFakes& f) { f.createFailure = ServerFailure(QStringLiteral("down")); });
    h.bloc->add(RestoreOfflineCreateUserDraftEvent{stored});
    h.settle();
    // Other loads of the restore may run as well and their order is not the point here, so the log
    // is searched rather than compared.
    EXPECT_TRUE(h.fakes.log.contains("createDraft(CLIENT,personal_details)"));
    EXPECT_EQ(h.state().error, QStringLiteral("Failed to start user creation. Please try again."));
    EXPECT_EQ(h.state().name, QStringLiteral("KEPT"));
    EXPECT_TRUE(h.state().investorPassword.isEmpty()); // disabled: not restored
}

TEST(UserFormBloc, ValidationTextsComeFromTheDraftsIssues) {
    // The texts are the draft's issues, one per line, followed by the issues of its invalid
    // sections. Entries are trimmed, and blank, null or wrongly typed ones are skipped: from "  ",
    // null and " Name is required " one line remains, and the 3 among the sections adds nothing.
    // If no text is left, the general message is used.
    const struct {
        const char* name;
        const char* errors;
        QString text;
    } cases[] = {
        {"none", "{}", "Failed to submit user. Please try again."},
        {"empty issues", R"({"issues": []})", "Failed to submit user. Please try again."},
        {"blank and null skipped", R"({"issues": ["  ", null, " Name is required "]})", "Name is required"},
        {"issues not a list", R"({"issues": "x"})", "Failed to submit user. Please try again."},
        {"sections after issues",
         R"({"issues": ["A"], "invalid_sections": [{"validation_errors": {"issues": ["B"]}}, 3]})", "A\nB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserCreateDraft draft;
        draft.validationErrors = QJsonDocument::fromJson(c.errors).object();
        EXPECT_EQ(userFormDraftValidationErrorMessage(draft), c.text);
    }
}

TEST(UserFormBloc, AnInvalidDraftWithImportedSpreadsKeepsTheMasterOnItsStep) {
    // Step 8 is the last before the master's summary, so Next validates here. The table's branch
    // 20 shows the same move succeeding when the answer carries no issues.
    UserFormState s = userFormAt(kMasterKind, false, 8);
    s.importedSpreadExchanges.insert(QStringLiteral("NSE"));
    UserFormHarness h(s, [](UserFormFakes& f) {
        f.validated.validationErrors = QJsonDocument::fromJson(R"({"issues": ["One", "Two"]})").object();
    });
    h.bloc->add(NextStepEvent{});
    h.settle();
    EXPECT_EQ(h.state().currentStep, 8);
    EXPECT_EQ(h.state().error, QStringLiteral("One\nTwo"));
    // The preview is kept although the draft was refused, so the step can still show what the
    // server holds.
    EXPECT_TRUE(h.state().draftPreview.has_value());
}

TEST(UserFormBloc, AClientMissingOnlyBrokerFeesIsAcceptedForReview) {
    UserFormState s = userFormAt(kClientKind, false, 6);
    s.importedSpreadExchanges.insert(QStringLiteral("NSE"));
    UserFormHarness h(s, [](UserFormFakes& f) {
        // The answer carries an issue text and would normally be shown as an error. It is accepted
        // because the one missing section is the broker fees, which belong to the client's last
        // step, the one the wizard is on.
        f.validated.validationErrors =
            QJsonDocument::fromJson(R"({"missing_sections": ["client_broker_fees"], "issues": ["Fees"]})").object();
    });
    h.bloc->add(ValidateDraftForPreviewEvent{});
    h.settle();
    EXPECT_FALSE(h.state().error.has_value());
    EXPECT_TRUE(h.state().draftPreview.has_value());
}

TEST(UserFormBloc, AnEditLoadNarrowsTheStepsToTheUsersSections) {
    UserDetailsForEdit details;
    // Section keys become step titles, and the count follows them: these two leave two of the
    // master's steps.
    details.sectionKeys = {QStringLiteral("personal_details"), QStringLiteral("exchange_allow")};
    UserDetailsPersonalDetails personal;
    personal.name = QStringLiteral(" ravi ");
    personal.credit = 0;       // keeps the start's credit
    personal.equityCredit = 0; // taken as "0"
    details.details.sections.personalDetails = personal;
    UserFormHarness h(std::nullopt, [&](UserFormFakes& f) { f.editDetails = details; });
    // The starting map supplies a credit of 900 before the details arrive. A loaded credit of 0
    // does not replace it, whereas a loaded equity credit of 0 is taken over as "0".
    h.bloc->add(InitializeFormEvent{
        true, kMasterKind,
        QVariantMap{{QStringLiteral("id"), QStringLiteral("u7")}, {QStringLiteral("credit"), QStringLiteral("900")}}});
    h.settle();
    // The details are the first request of an edit. value(0) gives an empty string for an empty
    // log, so a start that sent nothing fails the check instead of stopping the run.
    EXPECT_EQ(h.fakes.log.value(0), QStringLiteral("editDetails(u7)"));
    EXPECT_EQ(h.state().stepTitles, (QStringList{"Personal Details", "Exchange Allow"}));
    EXPECT_EQ(h.state().totalSteps, 2);
    EXPECT_EQ(h.state().name, QStringLiteral("ravi")) << "the name as stored";
    EXPECT_EQ(h.state().credit, QStringLiteral("900"));
    EXPECT_EQ(h.state().equityCredit, QStringLiteral("0"));
    EXPECT_FALSE(h.state().isLoadingEditDetails);
}

TEST(UserFormBloc, AFailedEditLoadShowsTheMessageAndKeepsTheSteps) {
    UserFormFakes unused;
    // This harness lends its fakes and its waiting; the holder under test is the separate one
    // built below, over the same services with one of them replaced.
    UserFormHarness h;
    h.fakes.editDetails.reset();
    UserFormServices services = h.fakes.services();
    // The lambda is a coroutine, so it captures nothing: captured values live in the lambda object
    // and not in the coroutine's frame, and could be gone when it resumes. Parameters taken by
    // value are copied into the frame.
    services.getUserDetailsForEdit = [](QString, bool) -> QCoro::Task<Result<std::optional<UserDetailsForEdit>>> {
        co_return ServerFailure(QString());
    };
    UserFormBloc bloc(services);
    bloc.add(InitializeFormEvent{true, kClientKind, QVariantMap{{QStringLiteral("profile_id"), QStringLiteral("3")}}});
    h.settle();
    EXPECT_EQ(bloc.state().error, QStringLiteral("Something Went Wrong."));
    // Seven is the client's full number of steps. The details that would narrow it did not arrive,
    // so the list stays as the start set it.
    EXPECT_EQ(bloc.state().totalSteps, 7);
    EXPECT_FALSE(bloc.state().isLoadingEditDetails);
}

// A page of 100 trade settings distinct from every other page; its highest leverage is 1:(10 x page).
QList<TradeSetting> leveragePage(int page, int records = 100) {
    QList<TradeSetting> out;
    for (int i = 0; i < records; ++i) {
        TradeSetting setting;
        // The page number is part of the id, so two pages share no record. A reader that compares
        // pages can then tell a new page from a repeated one.
        setting.id = QStringLiteral("%1-%2").arg(page).arg(i);
        // The first record alone carries the page's high value: page 3 holds 1:30 once and 1:1 in
        // the rest. The highest value found thus tells how many pages were taken into account.
        setting.leverageMultiplier = QStringLiteral("1:%1").arg(i == 0 ? 10 * page : 1);
        out.append(setting);
    }
    return out;
}

// The trade settings are read page by page for their highest leverage. A page that fails, or a
// read still going on at its bound of pages, says so in words that outlast the rest of the start
// (its later copies of the state) in a creation and in an edit; a read cut short keeps the
// leverage of the pages it read, a failed one takes none from them.
TEST(UserFormBloc, ALeverageReadThatDoesNotEndWholeSaysWhy) {
    // Reading can end in four ways. A failure on page 2 discards the 10 from page 1. At the bound
    // of 3 pages, 300 records give 30 and a message. A second page equal to the first ends the
    // read quietly at 10. A page of 5 instead of 100 is the last one and gives 20, also without a
    // message.
    const struct {
        const char* name;
        std::function<Result<QList<TradeSetting>>(int)> page;
        int pagesRead; // the last page asked for
        std::optional<int> highest;
        std::optional<QString> told;
    } cases[] = {
        {"a failed page",
         [](int page) -> Result<QList<TradeSetting>> {
             if (page == 2)
                 return ServerFailure(QStringLiteral("Trade settings are resting."));
             return leveragePage(page);
         },
         2, std::nullopt,
         QStringLiteral("The leverage choices could not be checked against the trade settings: Trade settings are "
                        "resting.")},
        {"a read still going on at its bound",
         [](int page) -> Result<QList<TradeSetting>> { return leveragePage(page); }, 3, 30,
         QStringLiteral("The trade settings hold more than 300 records; only those could be read. The leverage "
                        "choices follow those.")},
        {"a server that repeats its page", [](int) -> Result<QList<TradeSetting>> { return leveragePage(1); }, 2, 10,
         std::nullopt},
        {"a short last page",
         [](int page) -> Result<QList<TradeSetting>> { return leveragePage(page, page == 2 ? 5 : 100); }, 2, 20,
         std::nullopt},
    };
    UserDetailsForEdit details;
    details.sectionKeys = {QStringLiteral("personal_details")};
    details.details.sections.personalDetails = UserDetailsPersonalDetails{};
    // Both ways of starting read the trade settings, so each case runs once with either.
    const InitializeFormEvent starts[] = {
        InitializeFormEvent{false, kMasterKind},
        InitializeFormEvent{true, kClientKind, QVariantMap{{QStringLiteral("id"), QStringLiteral("u7")}}},
    };
    for (const auto& c : cases) {
        for (const InitializeFormEvent& start : starts) {
            SCOPED_TRACE(testing::Message() << c.name << (start.isEditMode ? " in an edit" : " in a creation"));
            UserFormHarness h(std::nullopt, [&](UserFormFakes& f) {
                f.tradeSettingsPage = c.page;
                // A low bound keeps the case with endless pages short; the message in the table
                // counts 3 pages of 100 records.
                f.leveragePageCeiling = 3;
                f.editDetails = details;
            });
            h.bloc->add(start);
            // The exchange data is requested after the leverage read, so this line in the log
            // means the read is over. Waiting for it also shows that a failed or shortened read
            // does not stop the rest of the start.
            ASSERT_TRUE(waitUntil([&] { return h.fakes.log.contains(tradingLine<LoadExchangeAllowDataEvent>()); }))
                << h.fakes.log.join(u' ').toStdString();
            // Together these two lines fix where the reading stopped: the last expected page was
            // asked for and the one after it was not.
            EXPECT_TRUE(h.fakes.log.contains(QStringLiteral("tradeSettings(%1)").arg(c.pagesRead)));
            EXPECT_FALSE(h.fakes.log.contains(QStringLiteral("tradeSettings(%1)").arg(c.pagesRead + 1)));
            EXPECT_EQ(h.state().loadProblem(UserFormLoad::leverage), c.told);
            EXPECT_EQ(h.state().maxTradeSettingsLeverage, c.highest);
            EXPECT_FALSE(h.state().isLoadingLeverageOptions);
        }
    }
}

TEST(UserFormBloc, BackStaysWhenTheExchangeWriteFails) {
    UserFormHarness h(userFormAt(kMasterKind, false, 3));
    // Back waits for the result of the write. Moving despite a failure would leave the section
    // with changes that were not saved, so the step remains 3 instead of becoming 2.
    h.trading->persistResult = false;
    h.bloc->add(PreviousStepEvent{});
    h.settle();
    EXPECT_EQ(h.fakes.log, QStringList{"persistExchanges"});
    EXPECT_EQ(h.state().currentStep, 3);
}

// An administrator editing a main master: the seats go first, and a refusal keeps the details back.
TEST(UserFormBloc, AMainMastersEditWritesItsRentalSeatsBeforeItsPersonalDetails) {
    // The rows fix the order of the writes and where each problem stops them. A missing count is
    // caught before anything is sent; a refusal by the server stops after the seats request.
    // Switched off, both counts are sent as -1, whatever the fields hold. When seats are assigned
    // in the other mode, the step writes the personal details alone.
    const struct {
        const char* name;
        RentalQuotaMode mode;
        bool switchOn;
        const char* masterSeats;
        const char* clientSeats;
        std::optional<Failure> refusal;
        QStringList requests;
        std::optional<QString> error;
    } cases[] = {
        {"seats, then details",
         RentalQuotaMode::adminMainMaster,
         true,
         " 4 ",
         "6",
         std::nullopt,
         {"rental(u7,4,6)", "rentalRead(u7)", "updateMasterPersonal(u7)"},
         std::nullopt},
        {"rental switched off",
         RentalQuotaMode::adminMainMaster,
         false,
         "",
         "",
         std::nullopt,
         {"rental(u7,-1,-1)", "rentalRead(u7)", "updateMasterPersonal(u7)"},
         std::nullopt},
        {"a seat count missing",
         RentalQuotaMode::adminMainMaster,
         true,
         "4",
         "",
         std::nullopt,
         {},
         QStringLiteral("master_quota and client_quota are required")},
        {"the server refuses the seats",
         RentalQuotaMode::adminMainMaster,
         true,
         "4",
         "6",
         ServerFailure(QStringLiteral("Exception: No seats left")),
         {"rental(u7,4,6)"},
         QStringLiteral("No seats left")},
        {"a sub-master's assignment writes no seats here",
         RentalQuotaMode::assignSeats,
         true,
         "4",
         "6",
         std::nullopt,
         {"updateMasterPersonal(u7)"},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserFormState s = userFormAt(kMasterKind, true, 0);
        s.rentalQuota.mode = c.mode;
        s.rentalQuota.switchOn = c.switchOn;
        s.rentalQuota.masterQuota = QLatin1String(c.masterSeats);
        s.rentalQuota.clientQuota = QLatin1String(c.clientSeats);
        UserFormHarness h(s, [&](UserFormFakes& f) {
            f.rentalFailure = c.refusal;
            // The server's own quota, returned by the read after the write. It also holds figures
            // the form did not enter, such as the used seats.
            f.rentalQuota = RentalQuota{c.switchOn, 4, 6, 1, 2, 3, 4};
        });
        h.bloc->add(NextStepEvent{});
        h.settle();
        EXPECT_EQ(h.fakes.log, c.requests);
        EXPECT_EQ(h.state().error, c.error);
        // On an error the wizard stays on the personal details, so they can be corrected and sent
        // again; otherwise it moves on to step 1.
        EXPECT_EQ(h.state().currentStep, c.error ? 0 : 1);
        EXPECT_FALSE(h.state().isSavingSection);
        if (c.mode == RentalQuotaMode::adminMainMaster && !c.error) {
            // The form shows the server's quota after the write.
            EXPECT_EQ(h.state().rentalQuota.masterQuota, QStringLiteral("4"));
            // This 2 was not typed or sent by the form, so it can have come only from rentalRead.
            EXPECT_EQ(h.state().rentalQuota.usedClientQuota, 2);
        }
    }
}

// An edit is bounded by the limits of the parent its details name, without a shown error when
// they cannot be read; a master under an administrator has none.
TEST(UserFormBloc, AnEditLoadAppliesTheParentsLimits) {
    // limitsRead tells whether the limits are asked for at all, limitsFail whether the answer is a
    // failure. The user has 5 devices and the parent allows 3, so 3 is expected where the limits
    // arrive and 5 where they are not asked for or cannot be read.
    const struct {
        const char* name;
        QString kind;
        const char* parentRole;
        bool limitsFail;
        bool limitsRead;
        const char* devices;
    } cases[] = {
        {"a client under its master", kClientKind, "MASTER", false, true, "3"},
        {"a sub-master under its master", kMasterKind, "MASTER", false, true, "3"},
        {"a main master under an administrator", kMasterKind, "ADMIN", false, false, "5"},
        {"limits that cannot be read", kClientKind, "MASTER", true, true, "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserDetailsForEdit details;
        details.sectionKeys = {QStringLiteral("personal_details")};
        UserDetailsPersonalDetails personal;
        personal.maxLoginDevices = 5;
        details.details.sections.personalDetails = personal;
        // The role in the details decides whether a request is made: under MASTER the limits of
        // parent 9 are read, under ADMIN they are not.
        details.details.parentRole = QLatin1String(c.parentRole);
        details.details.parentUserId = 9;
        UserFormHarness h(std::nullopt, [&](UserFormFakes& f) {
            f.editDetails = details;
            UserDetailsParentConstraints limits;
            limits.personalDetails = UserDetailsPersonalDetails{};
            limits.personalDetails->maxLoginDevices = 3;
            f.parentLimits = limits;
            if (c.limitsFail)
                f.parentLimitsFailure = ServerFailure(QStringLiteral("down"));
        });
        h.bloc->add(InitializeFormEvent{true, c.kind, QVariantMap{{QStringLiteral("id"), QStringLiteral("u7")}}});
        h.settle();
        EXPECT_EQ(h.fakes.log.contains(QStringLiteral("parentLimits(9)")), c.limitsRead)
            << h.fakes.log.join(u' ').toStdString();
        // The parent's details are present only if they were both asked for and delivered; a
        // failed read must not leave an empty set that looks like limits.
        EXPECT_EQ(h.state().parentPersonalDetails.has_value(), c.limitsRead && !c.limitsFail);
        EXPECT_EQ(h.state().allowedDevice, QLatin1String(c.devices));
        EXPECT_FALSE(h.state().error.has_value());
        EXPECT_FALSE(h.state().isLoadingEditDetails);
    }
}

// The exchanges whose spreads the validated draft holds count as imported from then on.
TEST(UserFormBloc, ValidationAddsTheDraftsSpreadExchangesToTheImportedOnes) {
    // In the first case the id " 2 " is trimmed and found as NSE among the confirmed exchanges,
    // and the number 3 is found as MCX among the offered ones. The unknown "99" and the bare 7 are
    // skipped. CDS was imported before and stays, so validation adds to the list and does not
    // replace it.
    const struct {
        const char* name;
        const char* draftSections;
        QStringList imported;
    } cases[] = {
        {"ids with blanks, allowed and offered exchanges",
         R"([{"section_key": "spread_settings", "payload": {"symbols": [{"exchange_id": " 2 "}, {"exchange_id": 3},
             {"exchange_id": "99"}, 7]}}])",
         {"CDS", "NSE", "MCX"}},
        {"no spread section", R"([])", {"CDS"}},
        {"symbols without exchange ids",
         R"([{"section_key": "spread_settings", "payload": {"symbols": [{}]}}])",
         {"CDS"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserFormState s = userFormAt(kMasterKind, false, 3);
        s.importedSpreadExchanges.insert(QStringLiteral("CDS"));
        // The draft's symbols carry ids while the imported list holds names. These two lists are
        // what the names are looked up in: the confirmed exchanges here and the offered ones
        // below.
        s.confirmedAllowedExchanges = {{QStringLiteral("2"), QStringLiteral("NSE"), {}, QString()}};
        s.exchangeAllowItems = {{QStringLiteral("3"), QStringLiteral("MCX"), {}, QString()},
                                {QStringLiteral("4"), QStringLiteral(" "), {}, QString()}};
        UserFormHarness h(s, [&](UserFormFakes& f) {
            f.validated.isValid = true;
            for (const QJsonValue& section : QJsonDocument::fromJson(c.draftSections).array()) {
                const QJsonObject o = section.toObject();
                f.validated.sections.append(
                    {QString(), o.value(u"section_key").toString(), o.value(u"payload").toObject()});
            }
        });
        h.bloc->add(ValidateDraftForPreviewEvent{});
        h.settle();
        ASSERT_TRUE(h.state().draftPreview.has_value());
        // Compared as a list, so the order counts too: the earlier entry first, then the new ones
        // as they appear in the draft.
        EXPECT_EQ(h.state().importedSpreadExchanges.values(), c.imported);
    }
}

// A wizard minimised mid-way survives a restart: its state is written to the box, the engine
// goes, a new engine opens the same folder, the same user signs in and a new holder restores the
// input over freshly loaded catalogues. Another user signing in gets nothing and the record goes.
TEST(UserFormBloc, AMinimisedWizardIsRestoredAfterARestartForItsOwnerOnly) {
    // Matches the session below, in which actor 110 works on server 1. The other owner differs in
    // the first part alone, which must be enough to keep the record from them.
    const CreateUserDraftOfflineOwner owner{"110", "1", "live"};
    const CreateUserDraftOfflineOwner another{"111", "1", "live"};
    // The first session does not have this definition. Finding it after the restore shows that the
    // catalogue was loaded again and not taken from the stored record.
    TriggerSettingDefinition status;
    status.id = 7;
    status.key = QStringLiteral("status");
    status.defaultValue = true;
    // Each run gets its own folder and its own name, so a record left by one run cannot satisfy
    // the next.
    for (int run = 0; run < 100; ++run) {
        SCOPED_TRACE(run);
        QTemporaryDir dir;
        // The clock stands still during a run. The record is written with a limit 600 seconds
        // ahead, so it cannot expire however slowly the test runs. The engines read the clock
        // through a reference, so it is declared before them and outlives them.
        QDateTime clock = QDateTime::currentDateTime();
        const auto now = [&clock] { return clock; };
        const QString name = QStringLiteral("RUN%1").arg(run);
        {
            // The inner block ends the first engine before the next one opens the same folder. The
            // harness is declared after the engine and is therefore destroyed before it.
            test::OfflineDraftEngine before(dir.path(), now);
            UserFormHarness first(std::nullopt, [](UserFormFakes& f) {
                f.parentLimits = UserDetailsParentConstraints{};
                f.parentLimits->personalDetails = UserDetailsPersonalDetails{};
            });
            first.bloc->add(InitializeFormEvent{false, kClientKind, std::nullopt, QStringLiteral("110"),
                                                QStringLiteral("110"), QStringLiteral("MASTER"), std::nullopt,
                                                std::nullopt, QStringLiteral("1"), QStringLiteral("Main"),
                                                QStringLiteral("1")});
            // Typing starts once the draft exists and no load is running; a Next sent while the
            // wizard is busy would be ignored.
            ASSERT_TRUE(waitUntil([&] { return first.state().draftId && !isNavigationBusy(first.state()); }));
            const auto type = [&](const char* field, const QString& text) {
                first.bloc->add(UpdateFormFieldEvent{QLatin1String(field), text});
            };
            type("name", name);
            type("username", QStringLiteral("client%1").arg(run));
            // Typed so that the check after the restore has something to miss: the stored record
            // must come back without them.
            type("password", QStringLiteral("Pass#123"));
            type("confirmPassword", QStringLiteral("Pass#123"));
            type("mobile", QStringLiteral("9876543210"));
            first.bloc->add(NextStepEvent{});
            // The condition also accepts an error, so a refused step ends the wait at once and the
            // next line reports its text instead of a timeout.
            ASSERT_TRUE(waitUntil([&] { return first.state().currentStep == 1 || first.state().error; }));
            ASSERT_FALSE(first.state().error) << first.state().error->toStdString();
            // Written after the step has moved, so the record holds step 1. The true is the
            // minimised flag that is read back below.
            runTask(before.store->writeState(first.state(), clock.addSecs(600), true, "Create Client", owner));
            first.bloc->close();
        }

        auto after = std::make_unique<test::OfflineDraftEngine>(dir.path(), now);
        // The record is read only after the launch and sign-in, as on a real start of the app.
        after->launchAndSignIn();
        const std::optional<CreateUserDraftOfflineRecord> record = *runTask(after->store->readValid(owner));
        ASSERT_TRUE(record);
        EXPECT_TRUE(record->minimized);
        // This holder starts empty and receives the stored form through the restore event, unlike
        // the tests above that place a state in the slot.
        UserFormHarness restored(std::nullopt, [&](UserFormFakes& f) { f.triggerDefinitions = {status}; });
        restored.bloc->add(RestoreOfflineCreateUserDraftEvent{CreateUserDraftOfflineCodec::toState(record->form)});
        // The restore is complete when the catalogues and the rental quota have been loaded as
        // well. Checking as soon as the name is back would look at a half-filled state.
        ASSERT_TRUE(waitUntil([&] {
            return !restored.state().allAdminTriggerDefinitions.isEmpty() && restored.state().rentalQuota.loaded &&
                   !isNavigationBusy(restored.state());
        }));
        const UserFormState& s = restored.state();
        EXPECT_EQ(s.name, name);
        EXPECT_EQ(s.mobile, QStringLiteral("9876543210"));
        EXPECT_EQ(s.currentStep, 1);
        EXPECT_EQ(s.draftId, QStringLiteral("d1"));
        EXPECT_TRUE(s.password.isEmpty()) << "passwords are never stored";
        EXPECT_EQ(s.allAdminTriggerDefinitions, QList<TriggerSettingDefinition>{status}) << "catalogues reloaded";
        // The stored draft id is still usable, so the wizard goes on with d1. A second draft would
        // leave the first one behind on the server.
        EXPECT_FALSE(restored.fakes.log.contains(QStringLiteral("createDraft(CLIENT,personal_details)")));
        EXPECT_FALSE(s.error) << s.error->toStdString();

        // The restored wizard is minimised again; after the next restart another user signs in.
        runTask(after->store->writeState(s, clock.addSecs(600), true, "Create Client", owner));
        after.reset(); // the engine goes before the next opens its box
        after = std::make_unique<test::OfflineDraftEngine>(dir.path(), now);
        after->launchAndSignIn();
        // Reading as another owner gives nothing and also removes the record. The next line looks
        // at the storage itself, because an empty answer alone could mean that the record was
        // merely hidden.
        EXPECT_FALSE(*runTask(after->store->readValid(another)));
        EXPECT_FALSE(after->storage->contains(CreateUserDraftOfflineStore::kKey));
    }
}

// A client's broker choices come from its master's brokers; without a master, or when the list
// cannot be read, the step says so.
TEST(UserFormBloc, AClientsBrokerChoicesComeFromItsMaster) {
    // The two kinds of error treat the earlier choices differently. Without a master they are
    // emptied and nothing is sent, since brokers of no master cannot apply. After a failed request
    // the old choices stay. The failure's own text is shown without its "Exception: " prefix, and
    // the general one if it has none.
    const struct {
        const char* name;
        const char* master;
        std::optional<Failure> failure;
        QStringList requests;
        QStringList options;
        std::optional<QString> error;
    } cases[] = {
        {"the master's brokers, blank ids left out", "4", std::nullopt, {"brokers(4)"}, {"8", "9"}, std::nullopt},
        {"no master chosen", "", std::nullopt, {}, {}, QStringLiteral("Failed to load brokers. Please try again.")},
        {"a failure without a message",
         "4",
         ServerFailure(QString()),
         {"brokers(4)"},
         {"old"},
         QStringLiteral("Failed to load brokers. Please try again.")},
        {"a failure with one",
         "4",
         ServerFailure(QStringLiteral("Exception: Master not found")),
         {"brokers(4)"},
         {"old"},
         QStringLiteral("Master not found")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserFormState s = userFormAt(kClientKind, false, 5);
        s.selectedMaster = QLatin1String(c.master);
        s.parentRole = QStringLiteral("ADMIN");
        s.brokerOptions = {QStringLiteral("old")};
        UserFormHarness h(s, [&](UserFormFakes& f) {
            // The ids are trimmed, so " 8 " becomes "8", and the entry whose id is blank is left
            // out together with its label. From these three, the choices "8" and "9" remain.
            f.brokers = {{QStringLiteral(" 8 "), QStringLiteral("ALI")},
                         {QStringLiteral(" "), QStringLiteral("NOBODY")},
                         {QStringLiteral("9"), QStringLiteral("BOB")}};
            f.brokersFailure = c.failure;
        });
        h.bloc->add(LoadBrokerOptionsEvent{});
        h.settle();
        EXPECT_EQ(h.fakes.log, c.requests);
        EXPECT_EQ(h.state().brokerOptions, c.options);
        EXPECT_EQ(h.state().error, c.error);
        EXPECT_FALSE(h.state().isLoadingBrokers);
        // Labels are checked after a successful load only; the failing cases have no new ones to
        // offer.
        if (!c.error) {
            EXPECT_EQ(h.state().brokerLabelsById.value(QStringLiteral("9")), QStringLiteral("BOB"));
        }
    }
}

} // namespace
} // namespace brakenvale
