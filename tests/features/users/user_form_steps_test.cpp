/*
 * Drives the wizard's step views with keystrokes and clicks in a shown window and checks what
 * reaches a real holder over fake services. A test prepares a UserFormState, StepsHarness restores
 * it into the holder and shows a step by its title, and the test then compares the widgets with
 * the holder's state. Rules that need no widget are called directly, often with a table of cases.
 * Changes arrive through the event loop, so expected ones are awaited with waitUntil, while settle
 * gives unwanted ones time to show up. The end of the file draws pictures on request and tests the
 * broker dialog over a small repository of its own.
 */
#include "features/user_wizard/presentation/desktop/broker_form_dialog.h"
#include "features/user_wizard/presentation/desktop/personal_details_step_view.h"
#include "features/user_wizard/presentation/desktop/user_form_other_step_views.h"
#include "features/user_wizard/presentation/desktop/user_form_step_rules.h"
#include "features/user_wizard/presentation/desktop/user_form_step_views.h"

#include "core/themes/theme_controller.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_dropdown_card.h"
#include "core/widgets/desktop/common/app_dropdown_list.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/user_wizard/presentation/create_broker_bloc.h"
#include "features/users/domain/rental_quota_rules.h"
#include "tests/features/users/user_form_fixtures.h"

#include <QApplication>
#include <QCoroTimer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using namespace test;
using namespace std::chrono_literals;

// The user kinds exactly as the state holds them. getStepTitles is asked with the same text, so
// the spelling decides which steps a state gets.
const QString kMaster = QStringLiteral("Master");
const QString kClient = QStringLiteral("Client");
const QString kMastersClient = QStringLiteral("Master's Client");
const QString kAdmin = QStringLiteral("Admin");

// The plain starting point of the tests: the first step of the given kind, with nothing filled in.
// Each test then sets just the fields its case depends on.
UserFormState wizardState(const QString& kind, bool edit) {
    UserFormState state;
    state.userType = kind;
    state.isEditMode = edit;
    state.stepTitles = UserFormState::getStepTitles(kind);
    state.currentStep = 0;
    // The quota counts as read already. Tests that replace the whole rental form afterwards have
    // to set this flag again, because the new form brings its own.
    state.rentalQuota.loaded = true;
    return state;
}

// A new Client of an administrator with the server and master chosen: the step is ready.
UserFormState readyClient() {
    UserFormState state = wizardState(kClient, false);
    state.selectedServer = QStringLiteral("Alpha");
    state.selectedServerId = QStringLiteral("5");
    state.selectedMaster = QStringLiteral("11");
    // Masters are listed by id and the label is looked up separately, so choosing the dropdown's
    // first row yields "11" and not the name shown.
    state.masterOptions = {QStringLiteral("11")};
    state.masterLabelsById.insert(QStringLiteral("11"), QStringLiteral("M11 (Meera)"));
    return state;
}

// A real holder over the fakes, started from a given state, with the views in a shown window.
struct StepsHarness {
    // Declared first and so destroyed last: the holder works on services made from these fakes and
    // must not outlive them.
    UserFormFakes fakes;
    std::unique_ptr<UserFormBloc> bloc;
    std::unique_ptr<QWidget> window;

    // The start state goes into the restore slot before the holder is built, so the holder begins
    // from it as from a saved draft and no events are needed to get there. An administrator's
    // session is the default.
    explicit StepsHarness(const UserFormState& start, UserFormStepSessionRole session = {QStringLiteral("ADMIN")}) {
        auto slot = std::make_shared<UserFormRestoredStateSlot>();
        slot->set(start);
        bloc = std::make_unique<UserFormBloc>(fakes.services(slot));
        UserFormStepContext context;
        context.session = session;
        context.sessionServerId = QStringLiteral("7");
        context.servers = {
            {5, QStringLiteral("Alpha"), {}}, {7, QStringLiteral("Beta"), {}}, {9, QStringLiteral("Gamma"), {}}};
        // Set before any view exists, so the first layout already knows the role and the servers.
        // The session's own server is 7, Beta, which is why the server choice is later expected to
        // offer Alpha and Gamma alone.
        UserFormStepContextSource::of(*bloc)->setContext(context);
        window = std::make_unique<QWidget>();
        window->resize(1100, 900);
        (new ThemeController(false))->attachTo(window.get());
    }
    // The window owns the views, and the views refer to the holder, so the window has to go first.
    // The other order would leave live widgets pointing at a destroyed holder.
    ~StepsHarness() {
        window.reset();
        bloc.reset();
    }
    // Makes the step as a child of the window, which deletes it later. The window is activated
    // because focus checks need an active window, and pending events are run so that layout and
    // visibility are real when the test reads them. Null comes back when the title belongs to
    // another type of view.
    template <class View>
    View* show(const QString& title) {
        QWidget* view = createUserFormStepView(title, *bloc, window.get());
        view->resize(1000, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
        return qobject_cast<View*>(view);
    }
    const UserFormState& state() const { return bloc->state(); }
    // Waits on a condition that never holds, so the whole time passes while queued work runs. It
    // serves checks that something did not happen, where there is no change to wait for.
    void settle(int ms = 20) {
        waitUntil([] { return false; }, std::chrono::milliseconds(ms));
    }
};

// The message of the toast shown now (which is then dismissed), empty when none shows.
QString toastText(QWidget* context) {
    // The wait may run out without a toast. The cast then gives null and the text stays empty, so
    // a missing toast shows up as a failed comparison in the test and not as a crash here.
    waitUntil([&] { return AppToast::current(context) != nullptr; }, 500ms);
    auto* card = qobject_cast<ModernToastCard*>(AppToast::current(context));
    const QString message = card ? card->options().message : QString();
    // Without this a second call in the same test could read the old message again and pass for
    // the wrong reason.
    AppToast::dismiss(context);
    return message;
}

// Picks a row the way a user does: opens the dropdown, gives its card a moment to appear and
// clicks the middle of the row. Rows count from 0 in the list as shown, after any filtering. A
// failed assertion leaves only this helper, so callers still check that the choice reached the
// state.
void chooseRow(AppDropdown* dropdown, int row) {
    dropdown->open();
    waitUntil([] { return false; }, 20ms);
    ASSERT_TRUE(dropdown->card());
    AppDropdownList* list = dropdown->card()->list();
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(row).center());
}

// ---- Enter navigation ----

TEST(CreateUserEnterNavigation, FlagsFaultsWhereTheyStandAndMovesToTheNextFieldThatNeedsAttention) {
    // Builds one field of the form. An error text sets both the message and the fault flag, and a
    // false last argument stands for a field that Enter cannot put the cursor in, such as the
    // leverage dropdown.
    const auto f = [](const char* key, int row, const char* error = nullptr, bool focusable = true) {
        return CreateUserEnterField{QString::fromLatin1(key), row,
                                    error ? std::optional<QString>(QString::fromUtf8(error)) : std::nullopt,
                                    error != nullptr, focusable};
    };
    // The expected answer in the order focus, flagged field, message. A null stands for no value,
    // so three nulls mean that Enter moves nothing and reports nothing.
    const auto r = [](const char* focus, const char* flag, const char* message) {
        const auto opt = [](const char* t) { return t ? std::optional<QString>(QString::fromUtf8(t)) : std::nullopt; };
        return CreateUserEnterResult{opt(focus), opt(flag), opt(message)};
    };
    struct Case {
        const char* name;
        QList<CreateUserEnterField> fields;
        const char* pressed;
        CreateUserEnterResult expected;
    };
    // The pressed field's own row is looked at first: Enter in a good username beside an empty
    // name goes back to the name. Only a row without faults lets the focus travel on. In the
    // confirmPassword case it moves from row 1 to cutOff in row 2 and at the same time flags that
    // row's empty leverage, since the dropdown cannot take the focus itself.
    const Case cases[] = {
        {"faulty field stays",
         {f("name", 0, "Name can't be empty."), f("username", 0)},
         "name",
         r(nullptr, "name", "Name can't be empty.")},
        {"earlier fault on the row takes the focus",
         {f("name", 0, "Name can't be empty."), f("username", 0)},
         "username",
         r("name", "name", "Name can't be empty.")},
        {"next on the row", {f("name", 0), f("username", 0)}, "name", r("username", nullptr, nullptr)},
        {"dropdown fault on the row stops",
         {f("cutOff", 3), f("leverage", 3, "Leverage can't be empty.", false)},
         "cutOff",
         r(nullptr, "leverage", "Leverage can't be empty.")},
        {"next row with a dropdown fault",
         {f("confirmPassword", 1), f("cutOff", 2), f("leverage", 2, "Leverage can't be empty.", false)},
         "confirmPassword",
         r("cutOff", "leverage", "Leverage can't be empty.")},
        {"rows with nothing to focus are skipped",
         {f("a", 0), f("b", 1, nullptr, false), f("c", 2)},
         "a",
         r("c", nullptr, nullptr)},
        {"last field ends the flow", {f("a", 0), f("b", 1)}, "b", r(nullptr, nullptr, nullptr)},
        {"unknown key", {f("a", 0)}, "zzz", r(nullptr, nullptr, nullptr)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CreateUserEnterResult got = advanceOnEnter(QString::fromLatin1(c.pressed), c.fields);
        EXPECT_EQ(got.focusKey, c.expected.focusKey);
        EXPECT_EQ(got.errorKey, c.expected.errorKey);
        EXPECT_EQ(got.message, c.expected.message);
    }
}

// ---- Leaving the step, server options, rental reading ----

TEST(PersonalDetailsCreateRequirements, WaitsForTheChoicesThenEveryGroupAndTheRentalSeats) {
    UserFormState master = wizardState(kMastersClient, false);
    EXPECT_FALSE(PersonalDetailsCreateRequirements::allowsNext(master)) << "master unchosen";
    master.selectedServer = QStringLiteral("Alpha");
    master.selectedMaster = QStringLiteral("11");
    // With server and master chosen the groups are checked in order, and the blank name and
    // username make identity the first one reported.
    EXPECT_EQ(PersonalDetailsCreateRequirements::firstIncomplete(master),
              PersonalDetailsCreateRequirements::Group::identity);
    // One value fills all six text fields, which also makes the two passwords equal. Leverage is
    // then the only group left to complain about.
    for (QString UserFormState::*field :
         {&UserFormState::name, &UserFormState::username, &UserFormState::password, &UserFormState::confirmPassword,
          &UserFormState::credit, &UserFormState::allowedDevice})
        master.*field = QStringLiteral("2");
    EXPECT_EQ(PersonalDetailsCreateRequirements::firstIncomplete(master),
              PersonalDetailsCreateRequirements::Group::leverage);
    master.leverage = QStringLiteral("1:100");
    EXPECT_TRUE(PersonalDetailsCreateRequirements::allowsNext(master));
    // The form itself stays complete here. Only the seat count changes, so the refusal can come
    // from nothing but the parent having 0 client seats left.
    master.rentalQuota.mode = RentalQuotaMode::clientSeat;
    master.rentalQuota.remainingClientQuota = 0;
    EXPECT_FALSE(PersonalDetailsCreateRequirements::allowsNext(master)) << "no client seat left";

    // While editing, even this blank state may go on: neither the selectors nor the groups hold it
    // back.
    UserFormState edit = wizardState(kMastersClient, true);
    EXPECT_TRUE(PersonalDetailsCreateRequirements::allowsNext(edit));
    // A Client under a master needs neither choice.
    UserFormState underMaster = wizardState(kClient, false);
    // Only the selector check is asked, because the rest of this form is still blank and
    // allowsNext would mix in the other groups.
    underMaster.parentRole = QStringLiteral("MASTER");
    EXPECT_TRUE(PersonalDetailsCreateRequirements::selectorsReady(underMaster));
}

// Each read that did not end whole is told on the pages that rest on it, one to a line: the
// leverage on the personal details of a kind that chooses one, the parent's limits on every
// page, the exchange setting options and the trigger definitions on their own steps; the review
// tells none.
TEST(UserFormLoadProblems, AreToldOnThePagesThatRestOnThem) {
    const QString leverage = QStringLiteral("leverage"), limits = QStringLiteral("limits"),
                  options = QStringLiteral("options"), triggers = QStringLiteral("triggers");
    // One entry is one page of the wizard: the kind, the step titles that share the page and the
    // exact text expected there. The last entry has no titles and expects an empty text.
    const struct {
        const char* kind;
        QStringList page;
        QString told;
    } pages[] = {
        {"Master", {"Personal Details", "Profit & Loss Sharing Details"}, leverage + u'\n' + limits},
        {"Admin", {"Personal Details"}, limits},
        {"Master", {"Exchange Allow", "Exchange Setting"}, limits + u'\n' + options},
        {"Master", {"Triggers Setting"}, limits + u'\n' + triggers},
        {"Client", {"Trigger Settings"}, limits + u'\n' + triggers},
        {"Client", {"Brokerage Settings"}, limits},
        {"Master", {}, QString()},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(testing::Message() << p.kind << " on " << p.page.join(u',').toStdString());
        UserFormState state;
        state.userType = QLatin1String(p.kind);
        // The problems are set in a different order from the one they are told in. Limits come
        // last here, yet are expected ahead of the options and triggers, so the order of the lines
        // belongs to the function and not to which read failed first.
        state.setLoadProblem(UserFormLoad::triggerDefinitions, triggers);
        state.setLoadProblem(UserFormLoad::leverage, leverage);
        state.setLoadProblem(UserFormLoad::exchangeSettingOptions, options);
        state.setLoadProblem(UserFormLoad::parentLimits, limits);
        EXPECT_EQ(userFormLoadProblemsOn(state, p.page), p.told);
        // Clearing the problem is how a later successful read is reported. The others stay set, so
        // only the limits line may vanish.
        state.setLoadProblem(UserFormLoad::parentLimits, std::nullopt);
        EXPECT_FALSE(userFormLoadProblemsOn(state, p.page).contains(limits)) << "a read that ended whole";
    }
}

TEST(UserCreationServerOptions, LeaveOutTheSessionServerAndFindIdsByName) {
    // The record with id 0 is there for the lookup further down: 0 does not count as an id, so
    // finding the name "Zero" still yields nothing.
    const QList<UserFormServerRecord> records{{5, QStringLiteral("Alpha"), QStringLiteral("a.png")},
                                              {7, QStringLiteral("Beta"), {}},
                                              {9, QStringLiteral("Gamma"), {}},
                                              {0, QStringLiteral("Zero"), {}}};
    // The session's id is compared without its outer spaces, so " 7 " still removes Beta. The
    // slice keeps the first three records and leaves the one without a usable id out of this
    // check.
    EXPECT_EQ(UserCreationServerOptions::namesFrom(records.mid(0, 3), QStringLiteral(" 7 ")),
              (QStringList{"Alpha", "Gamma"}));
    TextMap byName;
    byName.insert(QStringLiteral("Beta"), QStringLiteral("7"));
    // Without records the ids come from the map. Beta maps to 7, the session's server, and is
    // dropped, while Alpha has no id there and stays.
    EXPECT_EQ(UserCreationServerOptions::filterNames({"Alpha", "Beta"}, byName, QStringLiteral("7")),
              QStringList{"Alpha"});
    // Names match without regard to case or outer spaces, so "  alpha " finds record 5. With no
    // records at all, as two lines below, the map answers under the same loose matching.
    EXPECT_EQ(UserCreationServerOptions::idForName(QStringLiteral("  alpha "), {}, records), QStringLiteral("5"));
    EXPECT_EQ(UserCreationServerOptions::idForName(QStringLiteral("Zero"), {}, records), std::nullopt);
    EXPECT_EQ(UserCreationServerOptions::idForName(QStringLiteral("beta"), byName, {}), QStringLiteral("7"));
    // A selection that is no longer among the offered names counts as none, so the dropdown never
    // shows a server it does not list.
    EXPECT_EQ(UserCreationServerOptions::visibleSelection(QStringLiteral("Beta"), {"Alpha"}), std::nullopt);
}

TEST(RentalQuotaSectionRules, BlockUntilTheSeatsParseAndFitAndHideTheRequirementWhileBlank) {
    RentalQuotaForm admin = RentalQuotaRules::adminCreate(std::nullopt);
    admin.loaded = true;
    admin.switchOn = true;
    // Blocking and telling are separate: with both seat boxes blank the step is held back in
    // silence, and the message appears once one of them has text.
    EXPECT_TRUE(RentalQuotaSectionRules::blocksContinue(admin));
    EXPECT_EQ(RentalQuotaSectionRules::visibleMessage(admin), std::nullopt);
    admin.masterQuota = QStringLiteral("5");
    EXPECT_EQ(RentalQuotaSectionRules::visibleMessage(admin),
              QStringLiteral("master_quota and client_quota are required"));
    admin.clientQuota = QStringLiteral("9");
    EXPECT_FALSE(RentalQuotaSectionRules::blocksContinue(admin));
    // Switching rental off lifts the requirement even though a seat box is now blank again.
    admin.switchOn = false;
    admin.masterQuota.clear();
    EXPECT_FALSE(RentalQuotaSectionRules::blocksContinue(admin)) << "rental off";

    RentalAssignInputs inputs;
    inputs.isCreate = true;
    // The parent has 3 master seats and 4 client seats left. A new master takes one master seat on
    // top of those typed, so 2 fits as 2 + 1 = 3 and 3 does not. The 4 client seats fit exactly,
    // so any refusal below comes from the master seats.
    inputs.parentMasterSeatsLeft = 3;
    inputs.parentClientSeatsLeft = 4;
    RentalQuotaForm assign = RentalQuotaRules::assign(inputs, QStringLiteral("MASTER"));
    assign.loaded = true;
    assign.clientQuota = QStringLiteral("4");
    assign.masterQuota = QStringLiteral("2");
    EXPECT_FALSE(RentalQuotaSectionRules::blocksContinue(assign));
    assign.masterQuota = QStringLiteral("3");
    EXPECT_TRUE(RentalQuotaSectionRules::blocksContinue(assign)) << "3 + 1 > 3";
    // Twenty digits exceed what a 64-bit integer can hold. The text must block the step as
    // unreadable and not wrap around to some small number that would fit.
    assign.masterQuota = QStringLiteral("99999999999999999999");
    EXPECT_TRUE(RentalQuotaSectionRules::blocksContinue(assign)) << "too long to parse";
}

// ---- The personal details step ----

TEST(PersonalDetailsStepView, LaysOutEachKindAndModeWithItsSelectorRow) {
    // The expected rows are lists of field keys from top to bottom. An empty key is compared like
    // any other, so a row with a field and an empty place beside it differs from a row with that
    // field alone.
    struct Case {
        const char* name;
        UserFormState state;
        UserFormStepSessionRole session;
        QList<QStringList> rows;
    };
    UserFormState masterEdit = wizardState(kMaster, true);
    UserFormState clientCreate = wizardState(kClient, false);
    UserFormState clientEdit = wizardState(kClient, true);
    UserFormState mcEdit = wizardState(kMastersClient, true);
    // A Master made under another Master, with the investor switch on from the start. This is the
    // one case that expects the row with the two investor password boxes; in the others the switch
    // is off or not part of the layout.
    UserFormState masterCreate = wizardState(kMaster, false);
    masterCreate.investorPasswordEnabled = true;
    masterCreate.parentRole = QStringLiteral("MASTER");
    const UserFormStepSessionRole superAdmin{QStringLiteral("SUPER_ADMIN")};
    const UserFormStepSessionRole master{QStringLiteral("MASTER")};
    const Case cases[] = {
        // The session's role arrives as the server spells it: an administrator still gets the
        // server and master choice (the display spelling alone was matched before).
        {"client create by ADMIN",
         clientCreate,
         {QStringLiteral("ADMIN")},
         {{"server", "master"},
          {"name", "username"},
          {"credit", ""},
          {"password", "confirmPassword"},
          {"investorSwitch"},
          {"cutOff", "leverage"},
          {"allowedDevice", "remark"}}},
        {"client edit by SUPER_ADMIN",
         clientEdit,
         superAdmin,
         {{"masterOnly", ""}, {"name"}, {"cutOff", "leverage"}, {"allowedDevice", ""}}},
        {"client create by a master",
         clientCreate,
         master,
         {{"name", "username"},
          {"credit", ""},
          {"password", "confirmPassword"},
          {"investorSwitch"},
          {"cutOff", "leverage"},
          {"allowedDevice", "remark"}}},
        {"master's client edit by a master",
         mcEdit,
         master,
         {{"masterOnly", ""},
          {"name", "credit"},
          {"password", "confirmPassword"},
          {"investorSwitch"},
          {"cutOff", "leverage"},
          {"allowedDevice", "remark"}}},
        {"master edit by a master: no credit limit",
         masterEdit,
         master,
         {{"name"}, {"leverage", ""}, {"allowedDevice"}, {"rental"}}},
        {"master create by a master with the investor switch on",
         masterCreate,
         master,
         {{"name", "username"},
          {"password", "confirmPassword"},
          {"investorSwitch"},
          {"investorPassword", "confirmInvestorPassword"},
          {"credit", ""},
          {"leverage", "creditLimit"},
          {"remark", "allowedDevice"},
          {"rental"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own holder and window, so neither the session's role nor a value
        // from one case can leak into the next.
        StepsHarness h(c.state, c.session);
        auto* view = h.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
        ASSERT_TRUE(view);
        QList<QStringList> rows = view->rowKeys();
        // The equity row is taken out before the comparison, so the table says nothing about when
        // it appears.
        rows.removeAll(QStringList{QStringLiteral("equity")});
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(PersonalDetailsStepView, CreditAboveTheParentOrPastFifteenDigitsIsRefusedWhileTyping) {
    UserFormState state = readyClient();
    UserDetailsPersonalDetails parent;
    // With a ceiling of 5000 the keys 5, 0, 0 are accepted. A further 1 would make 5001, so that
    // one keystroke is refused: the box and the state keep 500 and the state carries the reason.
    parent.creditLimitPerClient = 5000; // a client's credit is bounded by its parent's limit per client
    state.parentPersonalDetails = parent;
    StepsHarness h(state);
    auto* view = h.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    QLineEdit* credit = view->field(QStringLiteral("credit"))->lineEdit();
    credit->setFocus();
    QTest::keyClicks(credit, QStringLiteral("500"));
    ASSERT_TRUE(waitUntil([&] { return h.state().credit == QStringLiteral("500"); }));
    QTest::keyClicks(credit, QStringLiteral("1"));
    // The refused value must not arrive late either, so the event loop gets time to run before box
    // and state are compared.
    h.settle();
    EXPECT_EQ(credit->text(), QStringLiteral("500"));
    EXPECT_EQ(h.state().credit, QStringLiteral("500"));
    EXPECT_EQ(h.state().error, QStringLiteral("Credit must be <= parent credit (5000)."));
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("credit_parentHint"))->text(),
              QStringLiteral("Max credit: 5000"));
    QTest::keyClick(credit, Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([&] { return h.state().credit == QStringLiteral("50"); }));
    EXPECT_EQ(h.state().error, std::nullopt) << "the next accepted keystroke clears the message";

    // Without a ceiling the box takes 15 digits and refuses the 16th.
    StepsHarness free(readyClient());
    auto* other = free.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    QLineEdit* box = other->field(QStringLiteral("credit"))->lineEdit();
    QTest::keyClicks(box, QStringLiteral("1234567890123456"));
    EXPECT_EQ(box->text(), QStringLiteral("123456789012345"));
    ASSERT_TRUE(waitUntil([&] { return free.state().credit == QStringLiteral("123456789012345"); }));
}

TEST(PersonalDetailsStepView, TypingInTheMiddleKeepsTheCaretWhileTheStateComesBack) {
    StepsHarness h(readyClient());
    auto* view = h.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    QLineEdit* name = view->field(QStringLiteral("name"))->lineEdit();
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Asha"));
    ASSERT_TRUE(waitUntil([&] { return h.state().name == QStringLiteral("Asha"); }));
    // The caret is put behind the A, so typing xy gives Axysha with the caret at 1 + 2 = 3.
    // QLineEdit moves the caret to the end whenever its text is set, so a view that wrote the
    // returning state back into an unchanged box would fail here with 6.
    name->setCursorPosition(1);
    QTest::keyClicks(name, QStringLiteral("xy"));
    ASSERT_TRUE(waitUntil([&] { return h.state().name == QStringLiteral("Axysha"); }));
    EXPECT_EQ(name->cursorPosition(), 3);
    // A refused keystroke stays refused: the box keeps 20 characters and so does the state.
    QTest::keyClicks(name, QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
    // Six characters are there already, so 14 of the 26 letters fit, a to n, and the rest are
    // refused.
    EXPECT_EQ(name->text().size(), 20);
    EXPECT_EQ(h.state().name, name->text());
    // A value set by the holder reaches the box with the caret at its end.
    h.bloc->add(UpdateFormFieldEvent{QStringLiteral("cutOff"), QStringLiteral("75")});
    QLineEdit* cutOff = view->field(QStringLiteral("cutOff"))->lineEdit();
    // Text coming from the holder is a real change for this box, so here it is set as a whole and
    // the caret lands behind the 5.
    ASSERT_TRUE(waitUntil([&] { return cutOff->text() == QStringLiteral("75"); }));
    EXPECT_EQ(cutOff->cursorPosition(), 2);
}

TEST(PersonalDetailsStepView, GuidesTheKeyboardToTheNextFieldWithOnePulse) {
    StepsHarness h(readyClient());
    auto* view = h.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    QLineEdit* name = view->field(QStringLiteral("name"))->lineEdit();
    // The step takes the focus by itself a little after it is shown, hence the wait. On failure
    // the message names the widget that has the focus instead.
    ASSERT_TRUE(waitUntil([&] { return name->hasFocus(); }, 1s))
        << "the first empty field takes the focus; focus on "
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    EXPECT_EQ(view->pulsingKey(), QStringLiteral("name"));

    // Enter in the empty name: flagged, told, focus kept.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(view->flaggedKeys().contains(QStringLiteral("name")));
    EXPECT_TRUE(view->field(QStringLiteral("name"))->options().hasError);
    EXPECT_TRUE(toastText(view).contains(QStringLiteral("Name can't be empty.")));
    EXPECT_TRUE(name->hasFocus());
    // One accepted key is enough to lift the fault, without waiting for another Enter.
    QTest::keyClicks(name, QStringLiteral("Asha"));
    EXPECT_FALSE(view->field(QStringLiteral("name"))->options().hasError) << "typing clears the flag";

    // Username, credit and both passwords, then Enter: on to the cut-off, the empty leverage told.
    for (const auto& [key, text] :
         {std::pair{"username", "asha1"}, {"credit", "1000"}, {"password", "pw1"}, {"confirmPassword", "pw1"}}) {
        QLineEdit* edit = view->field(QString::fromLatin1(key))->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromLatin1(text));
    }
    // Enter passes the investor switch's row and lands in the cut-off. That box is blank as well
    // but may stay so, while the leverage beside it is required. As a dropdown cannot take the
    // focus, it is flagged and told in a toast instead.
    QTest::keyClick(view->field(QStringLiteral("confirmPassword"))->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(view->field(QStringLiteral("cutOff"))->lineEdit()->hasFocus());
    EXPECT_TRUE(toastText(view).contains(QStringLiteral("Leverage can't be empty.")));
    EXPECT_EQ(view->pulsingKey(), QStringLiteral("cutOff"));
    // Counts all pulses in the view, since pulsingKey names a single field and would not reveal an
    // older pulse that was left running on the name.
    int pulsing = 0;
    for (DesktopFieldPulse* pulse : view->findChildren<DesktopFieldPulse*>())
        pulsing += pulse->isPulsing() ? 1 : 0;
    EXPECT_EQ(pulsing, 1);

    // In edit mode nothing pulses and nothing takes the focus by itself.
    StepsHarness edit(wizardState(kClient, true));
    auto* editView = edit.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    edit.settle();
    EXPECT_EQ(editView->pulsingKey(), std::nullopt);
    EXPECT_FALSE(editView->field(QStringLiteral("name"))->lineEdit()->hasFocus());
}

TEST(PersonalDetailsStepView, NoGuidanceUntilTheMasterIsChosen) {
    UserFormState state = readyClient();
    // A Master's Client needs a master before anything else. The titles are set again along with
    // the kind, because readyClient made them for a Client.
    state.userType = kMastersClient;
    state.stepTitles = UserFormState::getStepTitles(kMastersClient);
    state.selectedMaster.reset();
    StepsHarness h(state);
    auto* view = h.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    h.settle();
    EXPECT_EQ(view->pulsingKey(), std::nullopt);
    EXPECT_FALSE(view->field(QStringLiteral("name"))->lineEdit()->hasFocus());
    // Choosing the master through its dropdown starts the guidance.
    chooseRow(view->masterChoice(), 0);
    ASSERT_TRUE(waitUntil([&] { return h.state().selectedMaster == QStringLiteral("11"); }));
    ASSERT_TRUE(waitUntil([&] { return view->field(QStringLiteral("name"))->lineEdit()->hasFocus(); }));
    EXPECT_EQ(view->pulsingKey(), QStringLiteral("name"));
}

TEST(PersonalDetailsStepView, DevicesAndLeverageFollowTheParentsMaxima) {
    struct Case {
        const char* name;
        qint64 devices;
        bool dropdown;
        QStringList options;
    };
    // The parent's maximum decides which control is used for the devices. A maximum of 15 gives a
    // dropdown that still ends at 10, and 0 sets no maximum, so the number is typed freely and no
    // hint is shown.
    const Case cases[] = {
        {"parent max 15: a choice of 1 to 10", 15, true, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {"parent max 0: a text field", 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserFormState state = readyClient();
        UserDetailsPersonalDetails parent;
        parent.maxLoginDevices = c.devices;
        parent.leverage = 200;
        state.parentPersonalDetails = parent;
        state.leverageOptions = {QStringLiteral("1:50"), QStringLiteral("1:200")};
        // The stored leverage is above the parent's 200 and not among the options. The dropdown
        // must fall back to its placeholder and not display a value that cannot be chosen.
        state.leverage = QStringLiteral("1:500");
        StepsHarness h(state);
        auto* view = h.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
        EXPECT_EQ(view->deviceChoice()->isVisible(), c.dropdown);
        EXPECT_EQ(view->field(QStringLiteral("allowedDevice"))->isVisible(), !c.dropdown);
        if (c.dropdown) {
            EXPECT_EQ(view->deviceChoice()->options().items, c.options);
        }
        EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("allowedDevice_parentHint"))->isVisible(), c.dropdown);
        // A leverage outside the options shows the placeholder.
        EXPECT_EQ(view->leverageChoice()->displayText(), QStringLiteral("Leverage (1 to 200)"));
        EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("leverage_line"))->text(),
                  QStringLiteral("Parent max leverage: 1:200"));
    }
}

TEST(PersonalDetailsStepView, TheServerChoiceLeavesOutTheSessionServerAndSendsItsId) {
    UserFormState state = wizardState(kClient, false);
    StepsHarness h(state);
    auto* view = h.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    EXPECT_EQ(view->serverChoice()->options().items, (QStringList{"Alpha", "Gamma"}));
    EXPECT_EQ(view->masterChoice()->displayText(), QStringLiteral("Select server first"));
    // Rows count in the filtered list. Beta is left out, so row 1 is Gamma and the id sent along
    // has to be 9; taking the row number into the full server list would give Beta's 7.
    chooseRow(view->serverChoice(), 1);
    ASSERT_TRUE(waitUntil([&] { return h.state().selectedServer == QStringLiteral("Gamma"); }));
    EXPECT_EQ(h.state().selectedServerId, QStringLiteral("9"));

    // A name restored without its id gets the id once the session's list knows the server.
    UserFormState restored = wizardState(kClient, false);
    // Delta is not among the harness's three servers, so the id cannot be known when the view is
    // first shown.
    restored.selectedServer = QStringLiteral("Delta");
    StepsHarness later(restored);
    later.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    // The context is read, extended and set again as a whole. Setting it must be enough for the
    // already shown step to look the name up once more and report id 12.
    UserFormStepContext context = UserFormStepContextSource::of(*later.bloc)->context();
    context.servers.append({12, QStringLiteral("Delta"), {}});
    UserFormStepContextSource::of(*later.bloc)->setContext(context);
    ASSERT_TRUE(waitUntil([&] { return later.state().selectedServerId == QStringLiteral("12"); }));
}

TEST(PersonalDetailsStepView, TheInvestorSwitchOffAndOnShowsEmptyBoxes) {
    UserFormState state = readyClient();
    state.investorPasswordEnabled = true;
    StepsHarness h(state);
    auto* view = h.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    // This text must be gone after the switch has been turned off and on again. Otherwise an old
    // password could be saved from a box the user thought was discarded.
    QTest::keyClicks(view->field(QStringLiteral("investorPassword"))->lineEdit(), QStringLiteral("inv1"));
    auto* toggle = view->findChild<AppSwitch*>(QStringLiteral("investorPassword_switch"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    // The switch's change travels through the holder, so the test waits for the state before it
    // looks at the boxes or clicks again.
    ASSERT_TRUE(waitUntil([&] { return !h.state().investorPasswordEnabled; }));
    EXPECT_FALSE(view->field(QStringLiteral("investorPassword"))->isVisible());
    QTest::mouseClick(toggle, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return h.state().investorPasswordEnabled; }));
    EXPECT_TRUE(view->field(QStringLiteral("investorPassword"))->isVisible());
    EXPECT_TRUE(view->field(QStringLiteral("investorPassword"))->lineEdit()->text().isEmpty());
}

TEST(PersonalDetailsStepView, AnAdministratorsMainMasterAsksForBothSeatCounts) {
    UserFormState state = wizardState(kMaster, false);
    // This replaces the whole rental form, so the loaded flag from wizardState is lost and has to
    // be set again below.
    state.rentalQuota = RentalQuotaRules::adminCreate(std::nullopt);
    state.rentalQuota.loaded = true;
    state.rentalQuota.switchOn = true;
    StepsHarness h(state);
    auto* view = h.show<PersonalDetailsStepView>(QStringLiteral("Personal Details"));
    auto* message = view->findChild<QLabel*>(QStringLiteral("rental_message"));
    // The step is blocked already, but a form that nobody has touched should not open with a
    // complaint. Typing into one of the two boxes is what brings the message out.
    EXPECT_FALSE(message->isVisible()) << "nothing typed yet";
    EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("rental_seatHint"))->text(),
              QStringLiteral("Rental is on for this master. Set the master seats and client seats."));
    QTest::keyClicks(view->findChild<QLineEdit*>(QStringLiteral("rentalMasterQuota_input")), QStringLiteral("5"));
    ASSERT_TRUE(waitUntil([&] { return message->isVisible(); }));
    EXPECT_EQ(message->text(), QStringLiteral("master_quota and client_quota are required"));
    // Turning rental off takes away the seat boxes together with their message, although the
    // client seats are still missing.
    QTest::mouseClick(view->findChild<AppSwitch*>(QStringLiteral("rental_switch")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !h.state().rentalQuota.switchOn; }));
    EXPECT_FALSE(message->isVisible());
    EXPECT_FALSE(view->findChild<QLineEdit*>(QStringLiteral("rentalMasterQuota_input"))->isVisible());
}

// ---- An administrator's details and a Master's shares ----

TEST(AdminPersonalDetailsStepView, EditHidesThePasswordsAndIgnoresPasswordOnlyChanges) {
    StepsHarness h(wizardState(kAdmin, true));
    auto* view = h.show<AdminPersonalDetailsStepView>(QStringLiteral("Personal Details"));
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->field(QStringLiteral("password"))->isVisible());
    EXPECT_FALSE(view->field(QStringLiteral("username"))->lineEdit()->isEnabled());
    // The passwords are hidden while editing, so a change to one alone gives the view nothing new
    // to draw. The event goes straight to the holder, and the counter shows whether the view drew
    // itself again.
    const int renders = view->renders();
    h.bloc->add(UpdateFormFieldEvent{QStringLiteral("password"), QStringLiteral("secret")});
    h.settle();
    EXPECT_EQ(view->renders(), renders);
    // Enter in the name does not move on to the disabled username; the devices end the flow.
    QLineEdit* name = view->field(QStringLiteral("name"))->lineEdit();
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(name->hasFocus());

    StepsHarness create(wizardState(kAdmin, false));
    auto* fresh = create.show<AdminPersonalDetailsStepView>(QStringLiteral("Personal Details"));
    QLineEdit* password = fresh->field(QStringLiteral("password"))->lineEdit();
    password->setFocus();
    // The space is dropped and the length ends at 20: a, b and the first 18 of the 21 digits. The
    // text must be cut while typing, since the box is read right after the last key.
    QTest::keyClicks(password, QStringLiteral("a b123456789012345678901"));
    EXPECT_EQ(password->text(), QStringLiteral("ab123456789012345678"));
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_TRUE(fresh->field(QStringLiteral("confirmPassword"))->lineEdit()->hasFocus());
    QLineEdit* devices = fresh->field(QStringLiteral("allowedDevice"))->lineEdit();
    devices->setFocus();
    // The device count is the last field, so Enter has nowhere to go and the box simply gives up
    // the focus.
    QTest::keyClick(devices, Qt::Key_Return);
    EXPECT_FALSE(devices->hasFocus());
}

TEST(PnlSharingStepView, BlankSharesStartAtZeroAndATooHighShareSnapsBack) {
    UserFormState state = wizardState(kMaster, false);
    // The upline already holds all 100 percent, so 100 - 100 = 0 is left for this Master. That is
    // where the hint "Max: 0%" and the breakdown's last number come from.
    state.upperPlSharePct = 100;
    StepsHarness h(state);
    auto* view = h.show<PnlSharingStepView>(QStringLiteral("Profit & Loss Sharing Details"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->field(QStringLiteral("plSharing"))->lineEdit()->text(), QStringLiteral("0"));
    // The zeros must also reach the state and not just the boxes, or the section would be saved
    // with blank shares.
    ASSERT_TRUE(waitUntil([&] {
        return h.state().plSharing == QStringLiteral("0") && h.state().brokerageSharing == QStringLiteral("0");
    }));
    EXPECT_EQ(view->maxHint(QStringLiteral("plSharing"))->text(), QStringLiteral("Max: 0%"));
    QLineEdit* pl = view->field(QStringLiteral("plSharing"))->lineEdit();
    pl->setFocus();
    // The selected 0 is replaced by the typed 1, so the attempted share is exactly 1. It is over
    // the maximum of 0, and the box returns to its last accepted value.
    pl->selectAll();
    QTest::keyClicks(pl, QStringLiteral("1"));
    h.settle();
    EXPECT_EQ(pl->text(), QStringLiteral("0"));
    EXPECT_EQ(h.state().error, QStringLiteral("P/L sharing is too high. Our + upline must not exceed 100% (max 0%)."));
    EXPECT_EQ(view->breakdown(QStringLiteral("plSharing"))->text(),
              QStringLiteral("Our: 0 | Downline: 0 | Upline: 100"));
}

TEST(PnlSharingStepView, EnterInABlankShareWhileEditingFlagsItAndKeepsTheFocus) {
    // Blank shares are filled with 0 only when a user is created. In edit mode the box stays
    // blank, so Enter meets a real fault here: it is flagged, told in a toast and keeps the focus.
    UserFormState state = wizardState(kMaster, true);
    StepsHarness h(state);
    auto* view = h.show<PnlSharingStepView>(QStringLiteral("Profit & Loss Sharing Details"));
    QLineEdit* pl = view->field(QStringLiteral("plSharing"))->lineEdit();
    pl->setFocus();
    QTest::keyClick(pl, Qt::Key_Return);
    EXPECT_TRUE(view->flaggedKeys().contains(QStringLiteral("plSharing")));
    EXPECT_TRUE(toastText(view).contains(QStringLiteral("P/L sharing can't be empty.")));
    EXPECT_TRUE(pl->hasFocus());
}

// The personal details step Enter carries on into the shares of the same page.
TEST(PersonalDetailsStepView, EnterInTheLastFieldMovesIntoTheSharesOfTheSamePage) {
    // The details are filled in so that no fault on the way stops Enter. The shares stay blank,
    // and the first of them should receive the focus.
    UserFormState state = wizardState(kMaster, true);
    state.name = QStringLiteral("Meera");
    state.leverage = QStringLiteral("1:100");
    state.leverageOptions = {QStringLiteral("1:100")};
    state.creditLimit = QStringLiteral("100");
    state.allowedDevice = QStringLiteral("2");
    StepsHarness h(state);
    // Built by hand because the harness shows one step at a time, directly in the window. Both
    // views sit in one parent widget here, as two steps that share a page.
    auto* page = new QWidget(h.window.get());
    auto* details = qobject_cast<PersonalDetailsStepView*>(
        createUserFormStepView(QStringLiteral("Personal Details"), *h.bloc, page));
    auto* shares = qobject_cast<PnlSharingStepView*>(
        createUserFormStepView(QStringLiteral("Profit & Loss Sharing Details"), *h.bloc, page));
    ASSERT_TRUE(details && shares);
    h.window->show();
    page->show();
    QApplication::setActiveWindow(h.window.get());
    QLineEdit* devices = details->field(QStringLiteral("allowedDevice"))->lineEdit();
    devices->setFocus();
    QTest::keyClick(devices, Qt::Key_Return);
    EXPECT_TRUE(shares->field(QStringLiteral("plSharing"))->lineEdit()->hasFocus());
}

// ---- Triggers ----

TriggerSettingDefinition triggerDefinition(int id, const char* key, const char* label, bool on = false) {
    // The role is left untouched, as the row rules below are tested without it. Tests that show
    // the view fill it in themselves.
    TriggerSettingDefinition def;
    def.id = id;
    def.key = QString::fromLatin1(key);
    def.label = QString::fromLatin1(label);
    def.defaultValue = on;
    return def;
}

TEST(TriggerStepRows, LockTheStatusDenyWhatTheParentDeniesAndKeepTheCutOffSquareOffOn) {
    UserFormState state = wizardState(kMaster, false);
    state.parentRole = QStringLiteral("MASTER");
    // The keys are spelled loosely on purpose: " Status " with spaces must still be recognised as
    // the status, and the parent's "Close-Only" below must match close_only despite its capitals
    // and hyphen.
    state.adminTriggerDefinitions = {triggerDefinition(1, " Status ", "Status"),
                                     triggerDefinition(2, "close_only", "Close Only", true),
                                     triggerDefinition(3, "view_only", "View Only")};
    state.parentTriggerSettingsByKey.insert(QStringLiteral("Close-Only"), false);
    QList<TriggerStepRow> rows = TriggerStepRows::rows(TriggerStepVariant::master, state);
    // Three definitions and the two rows a Master's screen adds make five. The added rows come
    // last and carry negative ids, which tells them apart from the ones a section is saved with.
    ASSERT_EQ(rows.size(), 5) << "the two screen-only rows follow";
    EXPECT_TRUE(rows[0].lockedOn && rows[0].value && !rows[0].editable);
    // Close Only is on by default, yet the parent has it off. The denial wins over the default,
    // and the row cannot be edited either.
    EXPECT_FALSE(rows[1].editable);
    EXPECT_FALSE(rows[1].value) << "denied by the parent: off whatever is chosen";
    EXPECT_TRUE(rows[2].editable);
    EXPECT_EQ(rows[3].definition.label, QStringLiteral("Can Trade For Client"));
    EXPECT_EQ(rows[4].definition.label, QStringLiteral("Add Master"));
    EXPECT_LT(rows[3].definition.id, 0) << "never part of the saved section";
    EXPECT_LT(rows[4].definition.id, 0);
    // Under an administrator nothing is restricted; editing unlocks the status.
    state.parentRole = QStringLiteral("ADMIN");
    // The parent's denial is still in the map. Only its role has changed, and that alone makes
    // Close Only editable again.
    state.isEditMode = true;
    rows = TriggerStepRows::rows(TriggerStepVariant::master, state);
    EXPECT_TRUE(rows[0].editable);
    EXPECT_TRUE(rows[1].editable);

    UserFormState client = wizardState(kClient, false);
    // A cut-off is set, so auto square off has to be on. This outweighs the parent's denial three
    // lines below, and the row stays editable, with cutOffOverride marking the reason.
    client.cutOff = QStringLiteral("60");
    client.triggerSettings = {};
    client.adminTriggerDefinitions = {triggerDefinition(7, "auto_square_off", "Auto Square Off")};
    client.parentTriggerSettingsByKey.insert(QStringLiteral("auto_square_off"), false);
    rows = TriggerStepRows::rows(TriggerStepVariant::client, client);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].cutOffOverride && rows[0].editable && rows[0].value);
    // Without definitions there are no rows at all, not even the two a Master's screen adds. The
    // step can then show its message instead of a nearly empty list.
    EXPECT_TRUE(TriggerStepRows::rows(TriggerStepVariant::master, wizardState(kMaster, false)).isEmpty());
}

TEST(TriggerSettingsStepView, AsksForItsRolesDefinitionsAndSwitchesOnlyEditableRows) {
    UserFormState state = wizardState(kAdmin, false);
    StepsHarness h(state);
    auto* view = h.show<TriggerSettingsStepView>(QStringLiteral("Triggers Setting"));
    ASSERT_TRUE(view);
    // The fakes log each call with its argument, so this proves that the step itself asks, and for
    // the role of the user being created. No definitions come back, which leads to the message
    // checked next.
    ASSERT_TRUE(waitUntil([&] { return h.fakes.log.contains(QStringLiteral("triggerDefinitions(ADMIN)")); }));
    ASSERT_TRUE(waitUntil([&] { return !view->shownMessage().isEmpty(); }));
    EXPECT_EQ(view->shownMessage(), QStringLiteral("Failed to load trigger settings."));

    UserFormState loaded = wizardState(kAdmin, false);
    loaded.adminTriggerDefinitions = {triggerDefinition(1, "status", "Status"),
                                      triggerDefinition(2, "view_only", "View Only")};
    loaded.allAdminTriggerDefinitions = loaded.adminTriggerDefinitions;
    for (TriggerSettingDefinition& def : loaded.adminTriggerDefinitions)
        def.role = QStringLiteral("ADMIN");
    // The lists hold copies, so the full list is taken again now that the roles are set. Both
    // lists then carry ADMIN.
    loaded.allAdminTriggerDefinitions = loaded.adminTriggerDefinitions;
    StepsHarness second(loaded);
    auto* rows = second.show<TriggerSettingsStepView>(QStringLiteral("Triggers Setting"));
    // Showing the step may start work of its own. It gets time to finish before the switches are
    // looked up, as their pointers are kept for the clicks below.
    second.settle();
    AppSwitch* status = rows->switchFor(QStringLiteral("status"));
    AppSwitch* viewOnly = rows->switchFor(QStringLiteral("view_only"));
    ASSERT_TRUE(status && viewOnly);
    EXPECT_TRUE(status->value());
    // The locked switch is clicked first. Once the second click has taken effect the first has had
    // its turn too, so a status that is still on was really refused and not merely slow.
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
    // Add Master has been switched on, yet view_only remains the one definition in the state. A
    // row leaking into this list would be sent along with the saved section.
    EXPECT_EQ(third.state().adminTriggerDefinitions.size(), 1);
}

} // namespace
} // namespace brakenvale

namespace brakenvale {
namespace {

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
    // The parent's ceilings are set so that the picture includes their hints and the device
    // dropdown. The credit of 250000 stays below the limit of 500000, so no error is drawn.
    parent.creditLimitPerClient = 500000;
    parent.maxLoginDevices = 3;
    client.parentPersonalDetails = parent;
    UserFormState master = wizardState(kMaster, false);
    master.rentalQuota = RentalQuotaRules::adminCreate(std::nullopt);
    master.rentalQuota.loaded = true;
    master.rentalQuota.switchOn = true;
    // Only the master seats are filled in, which brings the message about the missing client seats
    // into the picture.
    master.rentalQuota.masterQuota = QStringLiteral("5");
    UserFormState triggers = wizardState(kMaster, false);
    triggers.parentRole = QStringLiteral("MASTER");
    triggers.adminTriggerDefinitions = {triggerDefinition(1, "status", "Status"),
                                        triggerDefinition(2, "close_only", "Close Only", true),
                                        triggerDefinition(3, "view_only", "View Only")};
    triggers.allAdminTriggerDefinitions = triggers.adminTriggerDefinitions;
    // Puts a denied row into the picture, next to the locked status and a switch that can be used.
    triggers.parentTriggerSettingsByKey.insert(QStringLiteral("close_only"), false);
    const struct {
        const char* name;
        UserFormState state;
        const char* title;
    } shots[] = {{"wizard_client_personal_details", client, "Personal Details"},
                 {"wizard_master_personal_details", master, "Personal Details"},
                 {"wizard_master_sharing", wizardState(kMaster, false), "Profit & Loss Sharing Details"},
                 {"wizard_master_triggers", triggers, "Triggers Setting"}};
    // Four steps in two themes give eight files, such as wizard_master_triggers.png and
    // wizard_master_triggers_dark.png. Each is drawn from a fresh harness, so no theme or state
    // carries over.
    for (const auto& shot : shots) {
        for (const bool dark : {false, true}) {
            StepsHarness h(shot.state);
            // The theme is switched before the step is made, so its widgets are built with the
            // right colours from the start.
            ThemeController::of(h.window.get())->setDark(dark);
            QWidget* view = h.show<QWidget>(QString::fromLatin1(shot.title));
            h.settle(60);
            // The step gets the height it asks for and a little more, and the window follows it,
            // since the picture is taken of the window. The events after that apply the new size;
            // without them the old layout could be drawn.
            view->resize(1000, view->sizeHint().height() + 40);
            h.window->resize(1000, view->height());
            QCoreApplication::processEvents();
            const QString file = folder + u'/' + QString::fromLatin1(shot.name) +
                                 (dark ? QStringLiteral("_dark.png") : QStringLiteral(".png"));
            // Saving returns false when the file cannot be written, so an unusable folder fails
            // the test and does not pass with pictures missing.
            EXPECT_TRUE(h.window->grab().save(file));
        }
    }
}

} // namespace
} // namespace brakenvale

namespace brakenvale {
namespace {

// Stands in for the server: keeps every request it gets and reports each one as created. The list
// of sent requests is what shows how often the dialog really asked.
struct BrokerFormRepository : CreateBrokerRepository {
    QList<CreateBrokerRequest> sent;
    QCoro::Task<Result<QList<BrokerListItem>>> getBrokers(QString) override { co_return QList<BrokerListItem>{}; }
    QCoro::Task<Result<CreatedBroker>> createBroker(CreateBrokerRequest request) override {
        sent.append(request);
        // The delay keeps the first creation running while the test presses the button again. An
        // immediate answer would close the dialog before the second press could prove anything.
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
    bool dialogGoneWhenTold = false;
    int told = 0;
    CommonDialog* dialog = BrokerFormDialog::showCreate(
        window.get(), std::make_shared<CreateBrokerBloc>(std::make_shared<CreateBroker>(repository)), [&] {
            ++told;
            // Looked up at the moment the opener is told and kept for later. Checking after the
            // wait would not show whether the dialog closed before the call or after it.
            dialogGoneWhenTold = CommonDialog::openDialogs(window.get()).isEmpty();
        });
    ASSERT_TRUE(dialog);
    QCoreApplication::processEvents();
    auto* form = dialog->findChild<BrokerFormContent*>();
    ASSERT_TRUE(form);
    // With every box blank the first fault in order is reported, the name, and the dialog stays
    // open so that the user can go on typing.
    QTest::mouseClick(form->createButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !form->errorText().isEmpty(); }));
    EXPECT_EQ(form->errorText(), QStringLiteral("Name can't be empty."));
    EXPECT_EQ(CommonDialog::openDialogs(window.get()).size(), 1);

    // The text has 27 characters and the box takes the first 20. Spaces are allowed in a name,
    // while the password below loses its space and so matches the confirmation "pass1".
    QTest::keyClicks(form->field(QStringLiteral("name"))->lineEdit(), QStringLiteral("Broker One with a long name"));
    EXPECT_EQ(form->field(QStringLiteral("name"))->lineEdit()->text().size(), 20);
    QTest::keyClicks(form->field(QStringLiteral("username"))->lineEdit(), QStringLiteral("broker1"));
    QTest::keyClicks(form->field(QStringLiteral("password"))->lineEdit(), QStringLiteral("pa ss1"));
    EXPECT_EQ(form->field(QStringLiteral("password"))->lineEdit()->text(), QStringLiteral("pass1"));
    QTest::keyClicks(form->field(QStringLiteral("confirmPassword"))->lineEdit(), QStringLiteral("pass1"));
    // Both clicks are delivered before the test waits for an answer, so the second one meets a
    // creation that is still under way.
    QTest::mouseClick(form->createButton(), Qt::LeftButton);
    QTest::mouseClick(form->createButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return told == 1; }));
    EXPECT_TRUE(dialogGoneWhenTold);
    // An assertion and not an expectation, because the next line reads the first request and an
    // empty list has none.
    ASSERT_EQ(repository->sent.size(), 1) << "a second press while creating sends nothing";
    EXPECT_EQ(repository->sent[0].username, QStringLiteral("broker1"));
}

} // namespace
} // namespace brakenvale
