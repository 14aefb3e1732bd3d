// The wizard's steps: Enter moving to what needs attention, what a step waits for and the load
// problems told on it.
#include "tests/features/users/user_form_steps_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// ---- Enter navigation ----

TEST(CreateUserEnterNavigation, FlagsFaultsWhereTheyStandAndMovesToTheNextFieldThatNeedsAttention) {
    // The fault flag is derived from the error text, so a row cannot state one without the other.
    // Passing false for focusable stands for a dropdown, which can be at fault but cannot take the
    // focus.
    const auto f = [](const char* key, int row, const char* error = nullptr, bool focusable = true) {
        return CreateUserEnterField{QString::fromLatin1(key), row,
                                    error ? std::optional<QString>(QString::fromUtf8(error)) : std::nullopt,
                                    error != nullptr, focusable};
    };
    const auto r = [](const char* focus, const char* flag, const char* message) {
        // A null pointer becomes an empty optional, keeping "no message" apart from a message with
        // no text.
        const auto opt = [](const char* t) { return t ? std::optional<QString>(QString::fromUtf8(t)) : std::nullopt; };
        return CreateUserEnterResult{opt(focus), opt(flag), opt(message)};
    };
    struct Case {
        const char* name;
        QList<CreateUserEnterField> fields;
        const char* pressed;
        CreateUserEnterResult expected;
    };
    // A fault on the row of the pressed key stops the move, and the focus goes to the faulty field
    // unless that is the pressed one or cannot take it. With a clean row the focus goes on to the
    // next focusable field. On entering row 2 from confirmPassword, cutOff gets the focus while
    // leverage is flagged at the same time. A last field and an unknown key both give three empty
    // values.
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
        // The three checks below share one trace, so a failure names its row of the table as well
        // as the member that differs.
        SCOPED_TRACE(c.name);
        const CreateUserEnterResult got = advanceOnEnter(QString::fromLatin1(c.pressed), c.fields);
        EXPECT_EQ(got.focusKey, c.expected.focusKey);
        EXPECT_EQ(got.errorKey, c.expected.errorKey);
        EXPECT_EQ(got.message, c.expected.message);
    }
}

// ---- Leaving the step, server options, rental reading ----

TEST(PersonalDetailsCreateRequirements, WaitsForTheChoicesThenEveryGroupAndTheRentalSeats) {
    // The state is filled bit by bit, and each check names the next thing that holds it back:
    // first the server and master choices, then the groups in order, then the rental seats.
    UserFormState master = wizardState(kMastersClient, false);
    EXPECT_FALSE(PersonalDetailsCreateRequirements::allowsNext(master)) << "master unchosen";
    master.selectedServer = QStringLiteral("Alpha");
    master.selectedMaster = QStringLiteral("11");
    EXPECT_EQ(PersonalDetailsCreateRequirements::firstIncomplete(master),
              PersonalDetailsCreateRequirements::Group::identity);
    // One value serves all six fields through pointers to members: "2" can stand as text and as a
    // number, and it makes the password and its confirmation equal. What remains incomplete is
    // then the leverage.
    for (QString UserFormState::*field :
         {&UserFormState::name, &UserFormState::username, &UserFormState::password, &UserFormState::confirmPassword,
          &UserFormState::credit, &UserFormState::allowedDevice})
        master.*field = QStringLiteral("2");
    EXPECT_EQ(PersonalDetailsCreateRequirements::firstIncomplete(master),
              PersonalDetailsCreateRequirements::Group::leverage);
    master.leverage = QStringLiteral("1:100");
    EXPECT_TRUE(PersonalDetailsCreateRequirements::allowsNext(master));
    master.rentalQuota.mode = RentalQuotaMode::clientSeat;
    // Everything else is complete by now, so the refusal below can come just from the seats having
    // run out.
    master.rentalQuota.remainingClientQuota = 0;
    EXPECT_FALSE(PersonalDetailsCreateRequirements::allowsNext(master)) << "no client seat left";

    UserFormState edit = wizardState(kMastersClient, true);
    // Nothing was filled in on this state, yet it may go on: the create requirements do not hold
    // back an edit.
    EXPECT_TRUE(PersonalDetailsCreateRequirements::allowsNext(edit));
    // A Client under a master needs neither choice.
    UserFormState underMaster = wizardState(kClient, false);
    underMaster.parentRole = QStringLiteral("MASTER");
    // This asks about the choices alone. The empty name and password of this state would still
    // matter to allowsNext.
    EXPECT_TRUE(PersonalDetailsCreateRequirements::selectorsReady(underMaster));
}

// Each read that did not end whole is told on the pages that rest on it, one to a line: the
// leverage on the personal details of a kind that chooses one, the parent's limits on every
// page, the exchange setting options and the trigger definitions on their own steps; the review
// tells none.
TEST(UserFormLoadProblems, AreToldOnThePagesThatRestOnThem) {
    // Short distinct texts stand in for real messages, so the joined result shows which problems
    // were told and in what order.
    const QString leverage = QStringLiteral("leverage"), limits = QStringLiteral("limits"),
                  options = QStringLiteral("options"), triggers = QStringLiteral("triggers");
    // A page is the list of step titles shown together, and its problems are merged. The Admin row
    // has no leverage line although it shows Personal Details, and the empty page stands for the
    // review.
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
        // The problems are set in an order unlike the one expected: triggers come first here but
        // last in the text. The output order must thus come from the function and not from the
        // order in which the loads failed.
        state.setLoadProblem(UserFormLoad::triggerDefinitions, triggers);
        state.setLoadProblem(UserFormLoad::leverage, leverage);
        state.setLoadProblem(UserFormLoad::exchangeSettingOptions, options);
        state.setLoadProblem(UserFormLoad::parentLimits, limits);
        EXPECT_EQ(userFormLoadProblemsOn(state, p.page), p.told);
        // An empty optional withdraws one problem, so a later successful load removes its line
        // while the others stay.
        state.setLoadProblem(UserFormLoad::parentLimits, std::nullopt);
        EXPECT_FALSE(userFormLoadProblemsOn(state, p.page).contains(limits)) << "a read that ended whole";
    }
}

TEST(UserCreationServerOptions, LeaveOutTheSessionServerAndFindIdsByName) {
    // The record with id 0 is there for the lookup below. The first check cuts it off with mid(0,
    // 3) and works on Alpha, Beta and Gamma.
    const QList<UserFormServerRecord> records{{5, QStringLiteral("Alpha"), QStringLiteral("a.png")},
                                              {7, QStringLiteral("Beta"), {}},
                                              {9, QStringLiteral("Gamma"), {}},
                                              {0, QStringLiteral("Zero"), {}}};
    // The session id is trimmed before it is compared, so " 7 " still leaves out Beta.
    EXPECT_EQ(UserCreationServerOptions::namesFrom(records.mid(0, 3), QStringLiteral(" 7 ")),
              (QStringList{"Alpha", "Gamma"}));
    TextMap byName;
    byName.insert(QStringLiteral("Beta"), QStringLiteral("7"));
    // Here names are matched to ids through the map. Alpha has no entry in it and is kept, so an
    // unknown id does not hide a server.
    EXPECT_EQ(UserCreationServerOptions::filterNames({"Alpha", "Beta"}, byName, QStringLiteral("7")),
              QStringList{"Alpha"});
    EXPECT_EQ(UserCreationServerOptions::idForName(QStringLiteral("  alpha "), {}, records), QStringLiteral("5"));
    // The name matches a record, but an id of 0 counts as no id and gives an empty result instead
    // of "0".
    EXPECT_EQ(UserCreationServerOptions::idForName(QStringLiteral("Zero"), {}, records), std::nullopt);
    // With no records given, the map alone has to answer, and its key Beta is found regardless of
    // case.
    EXPECT_EQ(UserCreationServerOptions::idForName(QStringLiteral("beta"), byName, {}), QStringLiteral("7"));
    // A selection that is no longer among the options becomes empty, so a dropdown is not handed a
    // value it does not list.
    EXPECT_EQ(UserCreationServerOptions::visibleSelection(QStringLiteral("Beta"), {"Alpha"}), std::nullopt);
}

TEST(RentalQuotaSectionRules, BlockUntilTheSeatsParseAndFitAndHideTheRequirementWhileBlank) {
    RentalQuotaForm admin = RentalQuotaRules::adminCreate(std::nullopt);
    admin.loaded = true;
    admin.switchOn = true;
    EXPECT_TRUE(RentalQuotaSectionRules::blocksContinue(admin));
    // Blocking and telling are separate: with both quotas blank the form is held back in silence,
    // and the message appears once one of them is filled.
    EXPECT_EQ(RentalQuotaSectionRules::visibleMessage(admin), std::nullopt);
    admin.masterQuota = QStringLiteral("5");
    EXPECT_EQ(RentalQuotaSectionRules::visibleMessage(admin),
              QStringLiteral("master_quota and client_quota are required"));
    admin.clientQuota = QStringLiteral("9");
    EXPECT_FALSE(RentalQuotaSectionRules::blocksContinue(admin));
    admin.switchOn = false;
    // The quota is blanked as well, so the form would block again if the switch were still on.
    admin.masterQuota.clear();
    EXPECT_FALSE(RentalQuotaSectionRules::blocksContinue(admin)) << "rental off";

    RentalAssignInputs inputs;
    inputs.isCreate = true;
    inputs.parentMasterSeatsLeft = 3;
    inputs.parentClientSeatsLeft = 4;
    RentalQuotaForm assign = RentalQuotaRules::assign(inputs, QStringLiteral("MASTER"));
    assign.loaded = true;
    assign.clientQuota = QStringLiteral("4");
    // Both quotas sit exactly on their limits: 2 masters plus the one being created make 3 of 3,
    // and 4 clients make 4 of 4. One more master is then too many.
    assign.masterQuota = QStringLiteral("2");
    EXPECT_FALSE(RentalQuotaSectionRules::blocksContinue(assign));
    assign.masterQuota = QStringLiteral("3");
    EXPECT_TRUE(RentalQuotaSectionRules::blocksContinue(assign)) << "3 + 1 > 3";
    // Twenty digits exceed what a 64-bit integer can hold, so the text fails to parse. It has to
    // block like any unusable entry and not pass as zero or as a wrapped number.
    assign.masterQuota = QStringLiteral("99999999999999999999");
    EXPECT_TRUE(RentalQuotaSectionRules::blocksContinue(assign)) << "too long to parse";
}

} // namespace
} // namespace brakenvale
