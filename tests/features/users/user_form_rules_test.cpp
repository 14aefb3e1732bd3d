// The wizard's pure rules over its state: field edits with their inline messages and follow-up
// loads, the checks before the personal details are saved (per kind and mode, first message
// wins), sharing, rental seats, parent limits and master choices, creation defaults and the
// trigger switches.
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/users/domain/rental_quota_rules.h"
#include "features/users/domain/user_creation_defaults.h"
#include "features/users/domain/user_form_parent_rules.h"
#include "features/users/domain/user_form_personal_details.h"
#include "features/users/domain/user_form_sharing_rules.h"
#include "features/users/domain/user_form_trigger_rules.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace brakenvale {

// Trigger maps in failure messages, in their order.
void PrintTo(const OrderedMap<QString, bool>& map, std::ostream* out) {
    // The test library finds PrintTo through the namespace of the argument's type, so it has to
    // stand outside the unnamed namespace below. A map prints as "close_only=1 view_only=0 ", in
    // its own order, so a wrong order can be seen as well.
    map.forEach([out](const QString& key, bool value) { *out << key.toStdString() << '=' << value << ' '; });
}

namespace {

using Mutation = std::function<void(UserFormState&)>;

// The texts are read as UTF-8 because some expected messages hold an en dash and one remark holds
// an accented letter. The tables check for a null message before calling this, so that "no
// message" remains distinct from an empty string.
QString q(const char* text) {
    return QString::fromUtf8(text);
}

// A bound left at 0 does not restrict anything. With 5000, 0, 0, 100, for example, a credit limit
// of 500 passes although the limit per client is 0, and the check goes on to the leverage.
UserDetailsPersonalDetails parentDetails(double credit = 0, double creditLimitPerClient = 0, qint64 devices = 0,
                                         qint64 leverage = 0) {
    UserDetailsPersonalDetails details;
    details.credit = credit;
    details.creditLimitPerClient = creditLimitPerClient;
    details.maxLoginDevices = devices;
    details.leverage = leverage;
    return details;
}

// The label repeats the key, so a test cannot tell the two apart. The default role fits the client
// kinds; a Master's or an Admin's definition has to name its own role to be matched to such a
// form.
TriggerSettingDefinition definition(int id, const char* key, const char* role = "CLIENT", int sortOrder = 0,
                                    bool defaultValue = false) {
    TriggerSettingDefinition d;
    d.id = id;
    d.key = q(key);
    d.label = q(key);
    d.role = q(role);
    d.sortOrder = sortOrder;
    d.defaultValue = defaultValue;
    return d;
}

// The kind is the wizard's own name for it, such as "Master's Client", and not the server's role,
// such as "CLIENT". The rest of the state keeps its defaults, so a test sets what it depends on.
UserFormState formOf(const char* kind, bool edit = false) {
    UserFormState s;
    s.userType = q(kind);
    s.isEditMode = edit;
    return s;
}

// The given state is not changed; the answer carries a new state and the loads that should follow.
// A refused edit has no state at all, so a test that dereferences it directly counts on the edit
// being taken. The session ids are the names under which the signed-in user is recognised as a
// master.
UserFormFieldUpdate edit(const UserFormState& state, const char* field, const QVariant& value,
                         const QSet<QString>& sessionIds = {}) {
    return UserFormPersonalDetails::applyFormField(state, q(field), value, sessionIds);
}

// ---- field edits ----

TEST(UserFormFieldEditTest, PlainTextKeysSetTheirFieldAndClearAShownMessage) {
    // The pointer to member ties the key to its field, so a single loop can read the changed field
    // and build the expected state for all the rows.
    struct Row {
        const char* key;
        QString UserFormState::*field;
    };
    const Row rows[] = {
        {"name", &UserFormState::name},
        {"investorPassword", &UserFormState::investorPassword},
        {"confirmInvestorPassword", &UserFormState::confirmInvestorPassword},
        {"mobile", &UserFormState::mobile},
        {"creditLimit", &UserFormState::creditLimit},
        {"equityCreditLimit", &UserFormState::equityCreditLimit},
        {"equityCredit", &UserFormState::equityCredit},
        {"equityLeverage", &UserFormState::equityLeverage},
        {"remark", &UserFormState::remark},
        {"plSharing", &UserFormState::plSharing},
        {"brokerageSharing", &UserFormState::brokerageSharing},
        {"squareOffTiming", &UserFormState::squareOffTiming},
        {"specificTime", &UserFormState::specificTime},
        {"exchangeWiseBrk", &UserFormState::exchangeWiseBrk},
        {"symbolWiseBrk", &UserFormState::symbolWiseBrk},
        {"brokerageInput", &UserFormState::brokerageInput},
        {"masterBrokeragePct", &UserFormState::masterBrokeragePct},
        {"masterLotWise", &UserFormState::masterLotWise},
        {"brokeragePct", &UserFormState::brokeragePct},
        {"brokerLotWise", &UserFormState::brokerLotWise},
        {"brokerUserId", &UserFormState::brokerUserId},
    };
    UserFormState base = formOf("Master");
    // A message is put in before the edit, so that its absence afterwards shows that the edit
    // cleared it.
    base.error = q("shown");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        // The blanks around the number show that the text is not trimmed while it is being typed;
        // trimming here would fight with a person who types a space between two words.
        const UserFormFieldUpdate update = edit(base, row.key, q(" 12 "));
        ASSERT_TRUE(update.state);
        EXPECT_EQ((*update.state).*row.field, q(" 12 ")) << "held as typed";
        EXPECT_FALSE(update.state->error);
        EXPECT_TRUE(update.followUps.isEmpty());
        // The base still has its message while the edited state has none, and yet the two are
        // expected to be equal. So the copy must drop the message, or the comparison must leave it
        // out; a change to either would break this check.
        UserFormState expected = base.copy();
        expected.*row.field = q(" 12 ");
        EXPECT_EQ(*update.state, expected) << "no other field changes";
    }
    EXPECT_FALSE(edit(base, "Name", q("x")).state) << "keys are case-sensitive";
    EXPECT_FALSE(edit(base, "nickname", q("x")).state);
}

TEST(UserFormFieldEditTest, CreditAmountsRefuseTheSixteenthDigit) {
    for (const char* field : {"credit", "creditLimit", "equityCreditLimit"}) {
        SCOPED_TRACE(field);
        UserFormState base = formOf("Master");
        // The full fifteen digits are the starting state for the refusals below, as they are when
        // a person types on. Fourteen digits from that same state must still be taken, or a full
        // box could not be corrected.
        const UserFormFieldUpdate fifteen = edit(base, field, q("123456789012345"));
        ASSERT_TRUE(fifteen.state);
        // The refusal gives no state, and so no message either. That differs from a credit over
        // the parent's, where a state does come back with the message in it.
        EXPECT_FALSE(edit(*fifteen.state, field, q("1234567890123456")).state) << "nothing emitted";
        EXPECT_FALSE(edit(*fifteen.state, field, q("12345678901234567890")).state);
        EXPECT_TRUE(edit(*fifteen.state, field, q("12345678901234")).state) << "deleting a digit is taken";
    }
    EXPECT_EQ(edit(formOf("Master"), "credit", q("123456789012345")).state->credit, q("123456789012345"));
}

TEST(UserFormFieldEditTest, CreditKeystrokeAboveTheParentIsRefusedExceptForAMasterUnderAMaster) {
    struct Row {
        const char* name;
        const char* kind;
        std::optional<QString> parentRole;
        std::optional<UserDetailsPersonalDetails> parent;
        const char* typed;
        const char* credit;
        std::optional<QString> error;
    };
    // A client is measured by the limit per client and a master by the parent's own credit.
    // 1000001 is over the client parent's 1000000 but far below its credit of 5000000, so the
    // number in the message shows which bound was used.
    const auto clientParent = parentDetails(5000000, 1000000);
    const auto masterParent = parentDetails(2000000, 1000000);
    const Row rows[] = {
        {"client over its parent's limit per client", "Client", q("MASTER"), clientParent, "1000001", "500",
         q("Credit must be <= parent credit (1000000).")},
        {"client at the limit", "Client", q("MASTER"), clientParent, "1000000", "1000000", std::nullopt},
        {"non-numeric text is not compared", "Client", q("MASTER"), clientParent, "12a", "12a", std::nullopt},
        {"no parent details accept any credit", "Client", q("MASTER"), std::nullopt, "99999999", "99999999",
         std::nullopt},
        {"master under a master keeps the value", "Master", q("MASTER"), masterParent, "2000001", "2000001",
         q("Credit must be <= parent credit (2000000).")},
        {"master under an admin is refused", "Master", q("ADMIN"), masterParent, "2000001", "500",
         q("Credit must be <= parent credit (2000000).")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UserFormState s = formOf(row.kind);
        s.parentRole = row.parentRole;
        s.parentPersonalDetails = row.parent;
        // This is the amount before the keystroke, so a row that expects 500 back says that the
        // typed text was not stored, though the message was set.
        s.credit = q("500");
        const UserFormFieldUpdate update = edit(s, "credit", q(row.typed));
        ASSERT_TRUE(update.state);
        EXPECT_EQ(update.state->credit, q(row.credit));
        EXPECT_EQ(update.state->error, row.error);
    }
}

TEST(UserFormFieldEditTest, AllowedDevicesNameTheParentsCountOrTheCapOfTen) {
    struct Row {
        const char* typed;
        qint64 parentCount; // 0: no parent details
        std::optional<QString> error;
    };
    // The cap of ten holds under a larger parent count too: 12 is refused under a parent with 15,
    // and the message then names the 15. Text that is no number is left for the check at save
    // time.
    const Row rows[] = {
        {"11", 0, q("Max allow device 10.")},
        {"10", 0, std::nullopt},
        {"6", 5, q("Max login devices must be <= parent max (5).")},
        {"12", 15, q("Max login devices must be <= parent max (15).")},
        {"3", 5, std::nullopt},
        {"abc", 5, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        UserFormState s = formOf("Client");
        // A count of 0 in the table leaves the parent details unset altogether, which is a
        // different case from details that hold a count of 0.
        if (row.parentCount > 0)
            s.parentPersonalDetails = parentDetails(0, 0, row.parentCount);
        // The state starts with the message about ten devices, so the rows that expect none prove
        // that the edit removes it, and the others prove that it is replaced.
        s.error = q("Max allow device 10.");
        const UserFormFieldUpdate update = edit(s, "allowedDevice", q(row.typed));
        ASSERT_TRUE(update.state);
        EXPECT_EQ(update.state->allowedDevice, q(row.typed)) << "the value stays beside its message";
        EXPECT_EQ(update.state->error, row.error);
    }
}

TEST(UserFormFieldEditTest, CutOffMessagesAndTheAutoSquareOffLinkForClients) {
    struct Row {
        const char* typed;
        std::optional<QString> error;
        bool autoSquareOff;
    };
    // The switch follows any number above 0, not the validity of the cut-off: 30 and 101 are
    // refused with a message and still turn it on. Empty text, "abc" and 0 turn it off.
    const Row rows[] = {
        {"49.5", q("Cut off must be at least 50%."), true},
        {"101", q("Cut off must not exceed 100%."), true},
        {"abc", q("Cut off must be between 50% and 100%."), false},
        {"30", q("Cut off must be at least 50%."), true},
        {"75", std::nullopt, true},
        {"", std::nullopt, false},
        {"0", q("Cut off must be at least 50%."), false},
    };
    UserFormState client = formOf("Client");
    client.adminTriggerDefinitions = {definition(1, "auto_square_off"), definition(2, "close_only")};
    client.triggerSettings = {{q("auto_square_off"), false}, {q("close_only"), true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        UserFormState s = client;
        // The trigger starts at the opposite of what the row expects, so each row has to change it
        // and none can pass because nothing happened.
        s.triggerSettings.insert(q("auto_square_off"), !row.autoSquareOff);
        const UserFormFieldUpdate update = edit(s, "cutOff", q(row.typed));
        ASSERT_TRUE(update.state);
        EXPECT_EQ(update.state->error, row.error);
        EXPECT_EQ(update.state->triggerSettings.value(q("auto_square_off")), row.autoSquareOff);
        // The second trigger begins on and must stay on, which shows that the link with the
        // cut-off touches the one trigger and leaves the rest of the map alone.
        EXPECT_TRUE(update.state->triggerSettings.value(q("close_only")));
    }
    UserFormState master = formOf("Master");
    master.adminTriggerDefinitions = {definition(1, "auto_square_off", "MASTER")};
    master.triggerSettings = {{q("auto_square_off"), false}};
    EXPECT_FALSE(edit(master, "cutOff", q("60")).state->triggerSettings.value(q("auto_square_off")))
        << "only the client kinds follow the cut-off";
    UserFormState unloaded = formOf("Client");
    unloaded.triggerSettings = {{q("auto_square_off"), false}};
    EXPECT_FALSE(edit(unloaded, "cutOff", q("60")).state->triggerSettings.value(q("auto_square_off")))
        << "nothing follows before the definitions are loaded";
}

TEST(UserFormFieldEditTest, PasswordsAndUsernameSetTheirOwnMessages) {
    UserFormState s = formOf("Master");
    // Each edit starts from the state the previous one left, so the order of these steps is part
    // of the test. The confirmation is compared when it is typed, first "abd" against "abc" and
    // then the matching text.
    s = *edit(s, "password", q("abc")).state;
    EXPECT_FALSE(s.error) << "an empty confirmation is not compared";
    s = *edit(s, "confirmPassword", q("abd")).state;
    EXPECT_EQ(s.error, q("Password and confirm password do not match."));
    s = *edit(s, "confirmPassword", q("abc")).state;
    EXPECT_FALSE(s.error);

    s = *edit(s, "username", q("12345")).state;
    EXPECT_EQ(s.error, q("Username cannot be only numbers."));
    s = *edit(s, "username", q("anna1")).state;
    EXPECT_FALSE(s.error) << "its own message goes";
    // This message belongs to another field. An accepted username removes the messages about
    // usernames, but clearing this one would hide a credit that is still too high.
    s.error = q("Credit must be <= parent credit (10).");
    s = *edit(s, "username", q("anna2")).state;
    EXPECT_EQ(s.error, q("Credit must be <= parent credit (10).")) << "another message stays";
}

TEST(UserFormFieldEditTest, SwitchesBrokerAndLeverage) {
    UserFormState s = formOf("Client");
    s.investorPasswordEnabled = true;
    s.investorPassword = q("a");
    s.confirmInvestorPassword = q("a");
    // The value here is the text "true" and not a boolean. It switches the passwords off, and both
    // investor texts are emptied with the switch, so that no hidden password can be saved.
    const UserFormState off = *edit(s, "investorPasswordEnabled", QVariant(q("true"))).state;
    EXPECT_FALSE(off.investorPasswordEnabled) << "only the boolean true switches on";
    EXPECT_TRUE(off.investorPassword.isEmpty() && off.confirmInvestorPassword.isEmpty());
    EXPECT_TRUE(edit(off, "investorPasswordEnabled", QVariant(true)).state->investorPasswordEnabled);

    s.rentalQuota = RentalQuotaRules::adminCreate(q("ADMIN"));
    UserFormState rental = *edit(s, "rentalMasterQuota", q("4")).state;
    rental = *edit(rental, "rentalClientQuota", q("9")).state;
    rental = *edit(rental, "rentalSwitch", QVariant(false)).state;
    // The expected form is built by hand from the untouched one. Switching rental off keeps the 4
    // and the 9 that were typed, so they are there again when it is switched back on.
    RentalQuotaForm expected = RentalQuotaRules::adminCreate(q("ADMIN"));
    expected.masterQuota = q("4");
    expected.clientQuota = q("9");
    expected.switchOn = false;
    EXPECT_EQ(rental.rentalQuota, expected);

    // Blank text and an absent value both become "0", which stands for no broker, while a real id
    // is trimmed. The field is thus not left empty by this choice.
    EXPECT_EQ(edit(s, "selectedBroker", q("  ")).state->brokerUserId, q("0"));
    EXPECT_EQ(edit(s, "selectedBroker", QVariant()).state->brokerUserId, q("0"));
    EXPECT_EQ(edit(s, "selectedBroker", q(" 42 ")).state->brokerUserId, q("42"));

    s.leverage = q("1:10");
    EXPECT_EQ(edit(s, "leverage", QVariant()).state->leverage, q("1:10")) << "absent keeps it";
    EXPECT_EQ(edit(s, "leverage", q("1:50")).state->leverage, q("1:50"));
}

TEST(UserFormFieldEditTest, MasterChoiceResetsTheParentsLimitsAndQueuesItsLoads) {
    UserFormState s = formOf("Master's Client");
    s.parentRole = q("MASTER");
    s.sessionActorProfileId = q("77");
    // Everything that came from the former parent is filled in before the choice, so the checks
    // below can see it go. Limits, triggers, brokers or exchanges left over from one master would
    // be applied to a client of another.
    s.parentPersonalDetails = parentDetails(1, 1, 1, 1);
    s.parentTriggerSettingsByKey = {{q("close_only"), false}};
    s.adminTriggerDefinitions = {definition(1, "close_only")};
    s.allAdminTriggerDefinitions = s.adminTriggerDefinitions;
    s.brokerOptions = {q("5")};
    s.brokerUserId = q("5");
    s.parentExchangeAllowLoaded = true;
    s.exchangeAllowItems = {ExchangeAllowItem{q("1"), q("NSE"), {}, q("EQUITY")}};

    const UserFormFieldUpdate chosen = edit(s, "selectedMaster", q(" 12 "));
    ASSERT_TRUE(chosen.state);
    EXPECT_EQ(chosen.state->selectedMaster, q("12"));
    EXPECT_EQ(chosen.state->parentUserId, q("12"));
    EXPECT_FALSE(chosen.state->parentPersonalDetails);
    EXPECT_TRUE(chosen.state->parentTriggerSettingsByKey.isEmpty() && chosen.state->adminTriggerDefinitions.isEmpty() &&
                chosen.state->allAdminTriggerDefinitions.isEmpty() && chosen.state->brokerOptions.isEmpty() &&
                chosen.state->exchangeAllowItems.isEmpty());
    EXPECT_FALSE(chosen.state->parentExchangeAllowLoaded);
    EXPECT_EQ(chosen.state->brokerUserId, q("0"));
    // The lists are compared in order, so the order of the loads is fixed as well: the parent's
    // limits come first, then the exchanges, then the brokers.
    EXPECT_EQ(chosen.followUps, (QList<UserFormFollowUp>{UserFormFollowUp::loadParentConstraints,
                                                         UserFormFollowUp::loadExchangeAllowDataForced,
                                                         UserFormFollowUp::loadBrokerOptions}));

    for (const char* own : {"77", "anna"}) {
        SCOPED_TRACE(own);
        // The signed-in master is recognised in two ways here: 77 equals the session's profile id
        // in the state, and "anna" is in the set of session ids passed along.
        const UserFormFieldUpdate self = edit(s, "selectedMaster", q(own), {q("anna")});
        // The choice becomes an empty string and not an absent value. Comparing an optional with a
        // QString fails when the optional is empty, so the check tells the two apart.
        EXPECT_EQ(self.state->selectedMaster, QString());
        EXPECT_FALSE(self.state->parentUserId);
        EXPECT_EQ(self.state->error, q("Master can't be empty."));
        EXPECT_TRUE(self.followUps.isEmpty()) << "nothing is loaded for the signed-in master";
    }

    UserFormState master = formOf("Master");
    master.parentUserId = q("3");
    const UserFormFieldUpdate forMaster = edit(master, "selectedMaster", q("9"));
    EXPECT_EQ(forMaster.state->parentUserId, q("3")) << "only a new Master's Client takes the master as parent";
    EXPECT_EQ(forMaster.followUps.size(), 2) << "no broker load outside the client kinds";
}

TEST(UserFormFieldEditTest, ServerChoicesByNameIdAndPicker) {
    UserFormState s = formOf("Master's Client");
    // The map knows Alpha alone. Choosing Alpha by name finds the id 3, while Gamma finds none, so
    // the two name edits below take different ways from the same state.
    s.serverIdByName = {{q("Alpha"), q("3")}};
    s.selectedServer = q("Beta");
    s.selectedServerId = q("4");
    s.selectedMaster = q("12");
    s.masterOptions = {q("12")};

    const UserFormState byName = *edit(s, "selectedServer", q("Alpha")).state;
    EXPECT_EQ(byName.selectedServerId, q("3"));
    EXPECT_EQ(byName.selectedMaster, QString());
    EXPECT_TRUE(byName.masterOptions.isEmpty());
    EXPECT_EQ(edit(s, "selectedServer", q("Gamma")).state->selectedServerId, q("4")) << "no id: the old one stays";

    // The id is the one already chosen, yet the masters are loaded again. The picker tested below
    // is more sparing: it asks for them when the id changes.
    const UserFormFieldUpdate byId = edit(s, "selectedServerId", q("4"));
    EXPECT_EQ(byId.followUps, QList<UserFormFollowUp>{UserFormFollowUp::loadMasterOptions}) << "every time";

    struct Row {
        const char* name;
        const char* serverName;
        const char* serverId;
        const char* expectedId;
        bool mastersCleared;
        bool reloads;
    };
    // The meaning of a missing id depends on the server. For a new server 0 or text empties the
    // id, because the old 4 belongs to another server; for the same server an empty id keeps the
    // 4. The masters are cleared when the server's name changes, not when its id alone does.
    const Row rows[] = {
        {"new server with an id", " Gamma ", "7", "7", true, true},
        {"new server with id 0", "Gamma", "0", "", true, false},
        {"new server with a text id", "Gamma", "x", "", true, false},
        {"same server, same id", "Beta", "4", "4", false, false},
        {"same server, new id", "Beta", "5", "5", false, true},
        {"same server, no id", "Beta", "", "4", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const UserFormFieldUpdate update =
            UserFormPersonalDetails::selectCreateUserServer(s, q(row.serverName), q(row.serverId));
        ASSERT_TRUE(update.state);
        EXPECT_EQ(update.state->selectedServer, QString(q(row.serverName)).trimmed());
        EXPECT_EQ(update.state->selectedServerId, q(row.expectedId));
        EXPECT_EQ(update.state->selectedMaster == QString(), row.mastersCleared);
        EXPECT_EQ(!update.followUps.isEmpty(), row.reloads);
    }
    // The picker also stores the pair of name and id in the map, so a later choice of Gamma by its
    // name alone can find the 7.
    EXPECT_EQ(
        UserFormPersonalDetails::selectCreateUserServer(s, q("Gamma"), q("7")).state->serverIdByName.value(q("Gamma")),
        q("7"));
}

// ---- checks before the personal details are saved ----

UserFormState validMasterCreate() {
    // The fixture satisfies the checks with as little as possible: no parent limits are set, so
    // the general bounds apply, and the server has no id of its own but is found by its name in
    // the map, as 3. The parent role ADMIN is what keeps the credit limit editable in the edit
    // fixture.
    UserFormState s = formOf("Master");
    s.parentRole = q("ADMIN");
    s.name = q("Anna");
    s.username = q("anna1");
    s.password = q("pw1");
    s.confirmPassword = q("pw1");
    s.allowedDevice = q("2");
    s.credit = q("1000");
    s.creditLimit = q("500");
    s.leverage = q("1:10");
    s.selectedServer = q("Alpha");
    s.serverIdByName = {{q("Alpha"), q("3")}};
    // The hidden rental form is passed over by the seat checks. A row that wants a seat message
    // has to put in another form.
    s.rentalQuota = RentalQuotaRules::hiddenForm(q("ADMIN"));
    return s;
}

UserFormState validClientCreate(const char* kind = "Client") {
    // The client builds on the master's fixture and changes what ties it to a parent. The chosen
    // master 12 must differ from the session's profile 77, because a Master's Client whose master
    // is the signed-in user is refused.
    UserFormState s = validMasterCreate();
    s.userType = q(kind);
    s.parentRole = q("MASTER");
    s.parentUserId = q("12");
    s.selectedMaster = q("12");
    s.sessionActorProfileId = q("77");
    s.selectedServerId = q("3");
    return s;
}

UserFormState validAdminCreate() {
    // The credit, leverage and server taken over from the master's fixture are left in place. An
    // Admin passes with or without them, which a row below shows by clearing them.
    UserFormState s = validMasterCreate();
    s.userType = q("Admin");
    return s;
}

UserFormState editOf(UserFormState s) {
    // The state was passed by value, so the change stays in this copy and the fixture can be used
    // in both modes.
    s.isEditMode = true;
    return s;
}

TEST(UserFormValidationTest, TheFixturesPass) {
    // The table below breaks these fixtures one row at a time and relies on them being valid. If
    // one failed on its own, a row could report the fixture's message in place of the one it meant
    // to cause.
    for (const UserFormState& s :
         {validMasterCreate(), validClientCreate(), validClientCreate("Master's Client"), validAdminCreate(),
          editOf(validMasterCreate()), editOf(validClientCreate()), editOf(validAdminCreate())}) {
        SCOPED_TRACE(s.userType.toStdString() + (s.isEditMode ? " edit" : " create"));
        EXPECT_EQ(UserFormPersonalDetails::validate(s, true), std::nullopt);
    }
}

// Each row breaks its fixture in one or more ways; the message of the earliest check wins.
TEST(UserFormValidationTest, EachKindAndModeReportsTheFirstFailingCheckWithItsExactText) {
    // A null message means that the state passes. The fixture is a function and not a state, so it
    // is built anew for each row and no change leaks into the next one.
    struct Row {
        const char* name;
        std::function<UserFormState()> fixture;
        Mutation mutate;
        const char* message;
        bool showEquity = true;
    };
    const std::function<UserFormState()> master = validMasterCreate;
    // The lambda is needed because the fixture takes a kind with a default value, and a default
    // argument is not kept when a function is stored in a std::function without parameters.
    const auto client = [] { return validClientCreate(); };
    const auto mastersClient = [] { return validClientCreate("Master's Client"); };
    const auto admin = validAdminCreate;
    const auto masterEdit = [] { return editOf(validMasterCreate()); };
    const auto clientEdit = [] { return editOf(validClientCreate()); };
    const auto adminEdit = [] { return editOf(validAdminCreate()); };
    const std::vector<Row> rows = {
        // Master, create
        {"master: rental before identity", master,
         [](UserFormState& s) {
             // An administrator's form starts with both counts blank, which is refused. The name
             // is emptied as well, so the seat message shows that the seats are checked before the
             // identity.
             s.rentalQuota = RentalQuotaRules::adminCreate(q("ADMIN"));
             s.name.clear();
         },
         "master_quota and client_quota are required"},
        {"master: name", master, [](UserFormState& s) { s.name = q("  "); }, "Name can't be empty."},
        {"master: username", master, [](UserFormState& s) { s.username.clear(); }, "Username can't be empty."},
        {"master: digits-only username", master, [](UserFormState& s) { s.username = q("123"); },
         "Username cannot be only numbers."},
        {"master: password", master, [](UserFormState& s) { s.password = q(" "); }, "Password can't be empty."},
        {"master: confirmation", master, [](UserFormState& s) { s.confirmPassword.clear(); },
         "Confirm password can't be empty."},
        {"master: passwords differ", master, [](UserFormState& s) { s.confirmPassword = q("pw2"); },
         "Password and confirm password do not match."},
        {"master: devices empty", master, [](UserFormState& s) { s.allowedDevice.clear(); },
         "Allowed device can't be empty."},
        {"master: devices 0 without parent", master, [](UserFormState& s) { s.allowedDevice = q("0"); },
         "Max allow device 10."},
        {"master: devices 11 without parent", master, [](UserFormState& s) { s.allowedDevice = q("11"); },
         "Max allow device 10."},
        {"master: devices 0 under a parent", master,
         [](UserFormState& s) {
             // The count of 0 is outside the allowed range in both rows about it. Under a parent
             // with 4 devices the message names the 4, whereas without a parent it names the
             // general ten.
             s.allowedDevice = q("0");
             s.parentPersonalDetails = parentDetails(0, 0, 4);
         },
         "Max login devices must be <= parent max (4)."},
        {"master: empty credit before credit limit", master,
         [](UserFormState& s) {
             // Both amounts are missing and the message speaks of the credit, so the credit is
             // checked before the credit limit.
             s.credit.clear();
             s.creditLimit.clear();
         },
         "Credit can't be empty."},
        {"master: decimal credit", master, [](UserFormState& s) { s.credit = q("12.5"); },
         "Credit must contain numbers only (0\u20139)."},
        {"master: sixteen-digit credit", master, [](UserFormState& s) { s.credit = q("1234567890123456"); },
         "Credit can have at most 15 digits."},
        {"master: credit over parent", master, [](UserFormState& s) { s.parentPersonalDetails = parentDetails(999); },
         "Credit must be <= parent credit (999)."},
        {"master: credit limit empty", master, [](UserFormState& s) { s.creditLimit.clear(); },
         "Credit limit can't be empty."},
        {"master: credit limit format", master, [](UserFormState& s) { s.creditLimit = q("5x"); },
         "Credit limit must contain numbers only (0\u20139)."},
        {"master: credit limit over parent", master,
         [](UserFormState& s) { s.parentPersonalDetails = parentDetails(5000, 400); },
         "Credit limit per client must be <= parent credit limit (400)."},
        {"master: equity credit limit format", master, [](UserFormState& s) { s.equityCreditLimit = q("1.5"); },
         "Credit limit must contain numbers only (0\u20139)."},
        {"master: equity credit limit over parent", master,
         [](UserFormState& s) {
             // The limit per client is raised to 5000 so that the fixture's credit limit of 500
             // passes and the check reaches the equity limit, where 11 is over 10.
             s.parentPersonalDetails = parentDetails(5000, 5000);
             s.parentPersonalDetails->equityCreditLimitPerClient = 10;
             s.equityCreditLimit = q("11");
         },
         "Equity credit limit per client must be <= parent equity credit limit (10)."},
        {"master: investor password", master,
         [](UserFormState& s) {
             // The leverage is missing too. The investor password is reported, so it comes before
             // the leverage in the order of the checks.
             s.investorPasswordEnabled = true;
             s.leverage.reset();
         },
         "Investor password can't be empty."},
        {"master: investor confirmation", master,
         [](UserFormState& s) {
             s.investorPasswordEnabled = true;
             s.investorPassword = q("i");
         },
         "Confirm investor password can't be empty."},
        {"master: investor passwords differ", master,
         [](UserFormState& s) {
             // Both investor texts must be filled in before they are compared. With the
             // confirmation left out, the row above shows that the message would be about the
             // missing text.
             s.investorPasswordEnabled = true;
             s.investorPassword = q("i");
             s.confirmInvestorPassword = q("j");
         },
         "Investor password and confirm investor password do not match."},
        {"master: leverage missing", master, [](UserFormState& s) { s.leverage.reset(); }, "Leverage can't be empty."},
        {"master: leverage unreadable", master, [](UserFormState& s) { s.leverage = q("1:abc"); },
         "Leverage can't be empty."},
        {"master: leverage names the smaller cap", master,
         [](UserFormState& s) {
             // The choice of 200 exceeds both caps, the parent's 100 and the 50 from the trade
             // settings. The message names the smaller one, since that is the highest leverage
             // that would pass.
             s.leverage = q("1:200");
             s.parentPersonalDetails = parentDetails(5000, 0, 0, 100);
             s.maxTradeSettingsLeverage = 50;
         },
         "Leverage must be <= parent leverage (50)."},
        {"master: leverage not offered names itself", master,
         [](UserFormState& s) {
             // No cap is set in this row, but 1:100 is not among the two choices offered. With no
             // cap to name, the message falls back to the chosen value, 100.
             s.leverage = q("1:100");
             s.leverageOptions = {q("1:1"), q("1:10")};
         },
         "Leverage must be <= parent leverage (100)."},
        {"master: devices over a parent count above ten", master,
         [](UserFormState& s) {
             s.parentPersonalDetails = parentDetails(5000, 5000, 1);
             s.allowedDevice = q("2");
         },
         "Max login devices must be <= parent max (1)."},
        {"master: server name unknown", master,
         [](UserFormState& s) {
             // A server name is present, but the map holds Alpha alone and no id was chosen, so no
             // id can be found. That counts as a missing server.
             s.selectedServer = q("Nowhere");
             s.remark = q("a b");
         },
         "Server can't be empty."},
        {"master: remark", master, [](UserFormState& s) { s.remark = q("a-b"); },
         "Remark can only contain letters and numbers."},

        // client kinds, create
        {"client: investor password before credit", client,
         [](UserFormState& s) {
             // For the client kinds the investor passwords are checked before the credit, so the
             // credit emptied here is not what gets reported.
             s.investorPasswordEnabled = true;
             s.credit.clear();
         },
         "Investor password can't be empty."},
        {"client: credit over the parent's per-client limit", client,
         [](UserFormState& s) { s.parentPersonalDetails = parentDetails(0, 900); },
         "Credit must be <= parent credit (900)."},
        {"client: credit limit is not checked", client, [](UserFormState& s) { s.creditLimit = q("x"); }, nullptr},
        {"client: cut-off below 50", client, [](UserFormState& s) { s.cutOff = q("30"); },
         "Cut off must be at least 50%."},
        {"client: cut-off 101 at save", client,
         [](UserFormState& s) {
             // At save time 101 gets the message with the whole range, while the same text gets
             // "must not exceed 100%" as it is typed. The missing leverage shows that the cut-off
             // is checked first.
             s.cutOff = q("101");
             s.leverage.reset();
         },
         "Cut off must be between 50% and 100%."},
        {"client: leverage before server", client,
         [](UserFormState& s) {
             // Three things are missing at once: the leverage and both ways of naming a server.
             // The leverage is reported, which places the server after it.
             s.leverage.reset();
             s.selectedServerId.reset();
             s.selectedServer.reset();
         },
         "Leverage can't be empty."},
        {"client: server from the session", client,
         [](UserFormState& s) {
             // With neither an id nor a name chosen, the session's server 7 is used and the state
             // passes. The next row drops that as well and gets the message.
             s.selectedServerId.reset();
             s.selectedServer.reset();
             s.sessionServerId = q("7");
         },
         nullptr},
        {"client: no server at all", client,
         [](UserFormState& s) {
             s.selectedServerId.reset();
             s.selectedServer.reset();
         },
         "Server can't be empty."},
        {"client: no master id", client,
         [](UserFormState& s) {
             // Both ids have to go. For a plain Client the parent id 12 stands in when no master
             // is chosen, so clearing the choice alone would still pass.
             s.selectedMaster.reset();
             s.parentUserId.reset();
         },
         "Master can't be empty."},
        {"client: remark after the master", client, [](UserFormState& s) { s.remark = q("#"); },
         "Remark can only contain letters and numbers."},
        {"master's client: master before server", mastersClient,
         [](UserFormState& s) {
             // For this kind the master is checked before the server. The blank choice does not
             // fall back to the parent id 12, which the fixture still holds.
             s.selectedMaster = q(" ");
             s.parentRole = q("ADMIN");
             s.selectedServer.reset();
         },
         "Master can't be empty."},
        {"master's client: server name under an admin", mastersClient,
         [](UserFormState& s) {
             // The server id 3 from the fixture is still set here, so it is the missing name that
             // is refused: under an administrator the person has to have picked a server in the
             // form.
             s.parentRole = q("ADMIN");
             s.selectedServer.reset();
         },
         "Server can't be empty."},
        {"master's client: the parent id is not its master", mastersClient,
         [](UserFormState& s) { s.selectedMaster = q("abc"); }, "Master can't be empty."},
        {"master's client: the signed-in master itself", mastersClient,
         [](UserFormState& s) { s.selectedMaster = q("77"); }, "Master can't be empty."},
        {"client: rental seat", client,
         [](UserFormState& s) {
             // A parent with 0 client seats left cannot take another client. The empty name shows
             // that the seat is checked before the identity, as it is for a master.
             s.rentalQuota = RentalQuotaRules::clientSeat(0, q("MASTER"));
             s.name.clear();
         },
         "insufficient client quota"},

        // Admin, create
        {"admin: identity", admin, [](UserFormState& s) { s.username = q("42"); }, "Username cannot be only numbers."},
        {"admin: credit and leverage unchecked", admin,
         [](UserFormState& s) {
             // The form put in here has blank seat counts and would be refused for a master. For
             // an Admin it passes, along with the missing credit, leverage and server.
             s.credit.clear();
             s.leverage.reset();
             s.selectedServer.reset();
             s.rentalQuota = RentalQuotaRules::adminCreate(q("ADMIN"));
         },
         nullptr},
        {"admin: remark", admin, [](UserFormState& s) { s.remark = q("é!"); },
         "Remark can only contain letters and numbers."},

        // edits
        {"admin edit: devices range", adminEdit, [](UserFormState& s) { s.allowedDevice = q("11"); },
         "Max allow device 10."},
        {"admin edit: ten passes the range, then the parent", adminEdit,
         [](UserFormState& s) {
             // Ten is the upper end of the general range and passes that first check. The parent's
             // 5 is compared after it and gives the message.
             s.allowedDevice = q("10");
             s.parentPersonalDetails = parentDetails(0, 0, 5);
         },
         "Max login devices must be <= parent max (5)."},
        {"admin edit: no identity checks", adminEdit,
         [](UserFormState& s) {
             // The username cannot be changed while editing and a blank password is accepted, so
             // neither is asked for again.
             s.username.clear();
             s.password.clear();
         },
         nullptr},
        {"master edit: credit is not checked", masterEdit, [](UserFormState& s) { s.credit.clear(); }, nullptr},
        {"master edit: credit limit under an admin", masterEdit, [](UserFormState& s) { s.creditLimit.clear(); },
         "Credit limit can't be empty."},
        {"master edit: credit limit not editable under a master", masterEdit,
         [](UserFormState& s) {
             // The same empty credit limit is refused in the row before, where the parent is an
             // administrator. Under a master the field cannot be edited, so a message about it
             // would leave the person unable to save.
             s.parentRole = q("MASTER");
             s.creditLimit.clear();
         },
         nullptr},
        {"master edit: equity hidden", masterEdit, [](UserFormState& s) { s.equityCreditLimit = q("x"); }, nullptr,
         false},
        {"master edit: devices before leverage", masterEdit,
         [](UserFormState& s) {
             // Both the devices and the leverage are wrong, and the message about the devices
             // shows that they come first in a master's edit.
             s.allowedDevice = q("0");
             s.leverage.reset();
         },
         "Max allow device 10."},
        {"master edit: leverage", masterEdit, [](UserFormState& s) { s.leverage.reset(); }, "Leverage can't be empty."},
        {"client edit: cut-off before leverage", clientEdit,
         [](UserFormState& s) {
             // The text "abc" gets the message with the whole range, as it does when typed. The
             // leverage is missing too, so the cut-off is checked before it in an edit as well.
             s.cutOff = q("abc");
             s.leverage.reset();
         },
         "Cut off must be between 50% and 100%."},
        {"client edit: master selector under an admin", clientEdit,
         [](UserFormState& s) {
             // Under an administrator the master has to be chosen in the form, so the parent id 12
             // does not help. The next row drops the same choice under a master and passes.
             s.parentRole = q("ADMIN");
             s.selectedMaster.reset();
         },
         "Master can't be empty."},
        {"client edit: parent id stands in under a master", clientEdit,
         [](UserFormState& s) { s.selectedMaster.reset(); }, nullptr},
        {"client edit: credit and passwords unchecked", clientEdit,
         [](UserFormState& s) {
             // The password no longer equals the confirmation "pw1", and the credit is empty.
             // Neither is compared when a client is edited.
             s.credit.clear();
             s.password = q("x");
         },
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UserFormState s = row.fixture();
        row.mutate(s);
        const std::optional<QString> expected =
            row.message ? std::optional<QString>(q(row.message)) : std::optional<QString>();
        // The set with "anna" takes the place of the session's ids. No row chooses that name as
        // its master, so the set changes no result here; the row about the signed-in master goes
        // by the profile id 77.
        EXPECT_EQ(UserFormPersonalDetails::validate(s, row.showEquity, {q("anna")}), expected);
    }
}

TEST(UserFormValidationTest, CreateServerResolution) {
    struct Row {
        const char* name;
        Mutation mutate;
        std::optional<qint64> id;
    };
    // The order tried is the chosen id, then the name looked up in the map, then the session's
    // server. The last is used when no name was chosen at all.
    const Row rows[] = {
        {"chosen id wins", [](UserFormState& s) { s.selectedServerId = q(" 5 "); }, 5},
        {"no name: the session's server", [](UserFormState& s) { s.sessionServerId = q("7"); }, 7},
        {"name in the map",
         [](UserFormState& s) {
             s.selectedServer = q("Alpha ");
             s.sessionServerId = q("7");
         },
         3},
        {"name matched ignoring case", [](UserFormState& s) { s.selectedServer = q("alpha"); }, 3},
        {"unknown name: none, not the session's",
         [](UserFormState& s) {
             // A session server is at hand, but a name that the map does not know must not quietly
             // turn into it: the user would be created on a server nobody picked.
             s.selectedServer = q("Nowhere");
             s.sessionServerId = q("7");
         },
         std::nullopt},
        {"id 0 falls through",
         [](UserFormState& s) {
             // An id of 0 does not count as chosen, so the name decides and gives 3.
             s.selectedServerId = q("0");
             s.selectedServer = q("Alpha");
         },
         3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UserFormState s = formOf("Master");
        // The map holds the name with and without a leading blank, both with id 3. The rows add a
        // trailing blank and small letters, so the lookup has to disregard blanks at the ends and
        // case.
        s.serverIdByName = {{q(" Alpha"), q("3")}, {q("Alpha"), q("3")}};
        row.mutate(s);
        EXPECT_EQ(UserFormPersonalDetails::resolvedCreateServerId(s), row.id);
    }
}

// ---- profit-and-loss sharing ----

TEST(UserFormSharingTest, ChecksInOrderWithZeroAcceptedAndTheUplineBound) {
    struct Row {
        const char* name;
        bool edit;
        const char* pl;
        const char* brokerage;
        double upperPl;
        double upperBrokerage;
        const char* parent;
        const char* message;
    };
    // The room is 100 less the upline's share: with 30 above, 70 passes and 71 is refused; with 60
    // above, 41 is over the 40 left. Shares are whole numbers, so 12.5 fails although it lies
    // within the range, while 0 passes.
    const Row rows[] = {
        {"blank shares count as 0 when creating", false, " ", "", 0, 0, "12", nullptr},
        {"editing, a cleared share is refused", true, "", "5", 0, 0, "12", "P/L sharing can't be empty."},
        {"editing, brokerage cleared", true, "5", " ", 0, 0, "12", "Brokerage sharing can't be empty."},
        {"a decimal share", false, "12.5", "5", 0, 0, "12", "Sharing percentage must be between 1% and 100%."},
        {"above 100", false, "5", "101", 0, 0, "12", "Sharing percentage must be between 1% and 100%."},
        {"P/L over the upline's room", false, "71", "0", 30, 0, "12",
         "P/L sharing is too high. Our + upline must not exceed 100% (max 70%)."},
        {"P/L at the room", false, "70", "0", 30, 0, "12", nullptr},
        {"brokerage over the upline's room", false, "0", "41", 0, 60, "12",
         "Brokerage sharing is too high. Our + upline must not exceed 100% (max 40%)."},
        {"no parent", false, "10", "10", 0, 0, nullptr, "User draft is not ready. Please try again."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UserFormState s = formOf("Master", row.edit);
        s.plSharing = q(row.pl);
        s.brokerageSharing = q(row.brokerage);
        s.upperPlSharePct = row.upperPl;
        s.upperBrokerageSharePct = row.upperBrokerage;
        // A null parent leaves the id unset. Both shares of that row are fine, so its message
        // about the draft comes from the missing parent alone.
        if (row.parent)
            s.parentUserId = q(row.parent);
        const std::optional<QString> expected =
            row.message ? std::optional<QString>(q(row.message)) : std::optional<QString>();
        EXPECT_EQ(UserFormSharingRules::validate(s), expected);
    }
}

TEST(UserFormSharingTest, CreateDefaultsAndTheUplineSharesOfTheDraft) {
    UserFormState s = formOf("Master");
    s.error = q("old");
    // The answer is empty when there is nothing to change, so the caller can tell a real change
    // from none. A second call on the result therefore gives nothing, and neither does an edit or
    // a client.
    const std::optional<UserFormState> committed = UserFormSharingRules::commitCreateDefaults(s);
    ASSERT_TRUE(committed);
    EXPECT_EQ(committed->plSharing, q("0"));
    EXPECT_EQ(committed->brokerageSharing, q("0"));
    EXPECT_FALSE(UserFormSharingRules::commitCreateDefaults(*committed)) << "nothing changes, nothing emitted";
    EXPECT_FALSE(UserFormSharingRules::commitCreateDefaults(formOf("Master", true)));
    EXPECT_FALSE(UserFormSharingRules::commitCreateDefaults(formOf("Client")));
    EXPECT_EQ(UserFormSharingRules::sharePercent(q(" ")), 0);
    EXPECT_EQ(UserFormSharingRules::sharePercent(q(" 12 ")), 12);

    UserCreateDraft draft;
    // The first section has the same key with 99, and the expected 30 shows that it is passed over
    // in favour of the personal details. The values may come as text with blanks or as numbers: "
    // 30 " and 12.5 are both read.
    draft.sections = {
        UserCreateDraftSection{{}, q("profit_loss_sharing"), QJsonObject{{"upper_pl_share_pct", 99}}},
        UserCreateDraftSection{{},
                               q("personal_details"),
                               QJsonObject{{"upper_pl_share_pct", q(" 30 ")}, {"upper_brokerage_share_pct", 12.5}}}};
    EXPECT_EQ(UserFormSharingRules::upperSharePercentsFromDraft(draft), (std::pair<double, double>{30, 12.5}));
    // Text that is no number and a boolean both count as 0, and so does a draft without sections.
    // A missing upline share then leaves the full 100 to hand out.
    EXPECT_EQ(UserFormSharingRules::numFromPayload(QJsonValue(q("x"))), 0);
    EXPECT_EQ(UserFormSharingRules::numFromPayload(QJsonValue(true)), 0);
    EXPECT_EQ(UserFormSharingRules::upperSharePercentsFromDraft(UserCreateDraft{}), (std::pair<double, double>{0, 0}));
}

// ---- rental seats ----

RentalQuotaForm assignForm(bool create, std::optional<qint64> master, std::optional<qint64> client,
                           std::optional<qint64> parentMasterLeft, std::optional<qint64> parentClientLeft,
                           qint64 usedMaster = 0, qint64 usedClient = 0) {
    // An absent number of parent seats means that no bound applies, which is different from 0
    // seats left. The first two quotas are what is stored for the master now, so they stay absent
    // when one is being created.
    RentalAssignInputs inputs;
    inputs.isCreate = create;
    inputs.masterQuota = master;
    inputs.clientQuota = client;
    inputs.parentMasterSeatsLeft = parentMasterLeft;
    inputs.parentClientSeatsLeft = parentClientLeft;
    inputs.usedMasterQuota = usedMaster;
    inputs.usedClientQuota = usedClient;
    return RentalQuotaRules::assign(inputs, q("MASTER"));
}

TEST(RentalQuotaRulesTest, EachModeReportsItsFirstMessage) {
    // The stored quota is 5 and 5 with 2 and 4 seats in use. Lowering the clients to 3 is thus
    // below the 4 in use and is refused, although it is a valid number.
    RentalQuota used;
    used.enabled = true;
    used.masterQuota = 5;
    used.clientQuota = 5;
    used.usedMasterQuota = 2;
    used.usedClientQuota = 4;
    struct Row {
        const char* name;
        RentalQuotaForm form;
        const char* master;
        const char* client;
        const char* message;
    };
    // A new master costs one seat on top of the quota given: with 3 seats left, 2 + 1 fits and 3 +
    // 1 does not, and with 0 left even blank fields are refused. An edit pays for the increase
    // alone: from 4 to 6 needs 2 seats, so 1 left is too few, while unchanged counts pass with
    // none left.
    const Row rows[] = {
        {"hidden", RentalQuotaRules::hiddenForm(std::nullopt), "x", "y", nullptr},
        {"admin create, nothing entered", RentalQuotaRules::adminCreate(q("ADMIN")), "", "",
         "master_quota and client_quota are required"},
        {"admin create, both entered", RentalQuotaRules::adminCreate(q("ADMIN")), "3", "4", nullptr},
        {"admin edit below used", RentalQuotaRules::admin(used, q("ADMIN")), "5", "3",
         "rental quota cannot be below seats already used"},
        {"create under 3 master seats: 2 passes", assignForm(true, {}, {}, 3, 10), "2", "1", nullptr},
        {"create under 3 master seats: 3 refused", assignForm(true, {}, {}, 3, 10), "3", "1",
         "insufficient master quota"},
        {"create with no master seat left, fields blank", assignForm(true, {}, {}, 0, 10), "", "",
         "insufficient master quota"},
        {"create, client seats short", assignForm(true, {}, {}, 5, 2), "1", "3", "insufficient client quota"},
        {"create, negative quota", assignForm(true, {}, {}, std::nullopt, std::nullopt), "-1", "0",
         "master_quota and client_quota are required"},
        {"create, decimal quota", assignForm(true, {}, {}, std::nullopt, std::nullopt), "1.5", "0",
         "master_quota and client_quota are required"},
        {"create, letters", assignForm(true, {}, {}, std::nullopt, std::nullopt), "2", "a",
         "master_quota and client_quota are required"},
        {"create without parent bounds", assignForm(true, {}, {}, std::nullopt, std::nullopt), "900", "900", nullptr},
        {"edit unchanged with no parent seats", assignForm(false, 4, 6, 0, 0), "4", "6", nullptr},
        {"edit raising master by 2 with 1 left", assignForm(false, 4, 6, 1, 9), "6", "6", "insufficient master quota"},
        {"edit raising client by 2 with 2 left", assignForm(false, 4, 6, 9, 2), "4", "8", nullptr},
        {"edit raising client by 3 with 2 left", assignForm(false, 4, 6, 9, 2), "4", "9", "insufficient client quota"},
        {"edit below used", assignForm(false, 4, 6, 9, 9, 3, 0), "2", "6",
         "rental quota cannot be below seats already used"},
        {"client seat left", RentalQuotaRules::clientSeat(1, q("MASTER")), "", "", nullptr},
        {"no client seat left", RentalQuotaRules::clientSeat(0, q("MASTER")), "", "", "insufficient client quota"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The typed counts are put into the prepared form, and the absent last argument keeps its
        // switch as it was. The rows thus go through the same path as a person who fills in both
        // boxes.
        const RentalQuotaForm form = RentalQuotaRules::copyWith(row.form, q(row.master), q(row.client), std::nullopt);
        const std::optional<QString> expected =
            row.message ? std::optional<QString>(q(row.message)) : std::optional<QString>();
        EXPECT_EQ(RentalQuotaRules::validate(form), expected);
    }
    RentalQuotaForm off = RentalQuotaRules::admin(used, q("ADMIN"));
    // The counts are blank and "x", both of which would be refused with the switch on. They pass
    // because the switch is off, and the request is then the default one, without the typed text.
    off = RentalQuotaRules::copyWith(off, q(""), q("x"), false);
    EXPECT_EQ(RentalQuotaRules::validate(off), std::nullopt) << "switched off skips every check";
    EXPECT_EQ(RentalQuotaRules::adminUpdateRequest(off).request, UpdateRentalQuotaRequest{});
    // Turning the form back on with " 7 " and "8" gives the numbers 7 and 8, trimmed and parsed. A
    // blank count gives an error in place of the request, so the caller has to look at the error
    // first.
    const RentalQuotaForm on = RentalQuotaRules::copyWith(off, q(" 7 "), q("8"), true);
    EXPECT_EQ(RentalQuotaRules::adminUpdateRequest(on).request, (UpdateRentalQuotaRequest{true, 7, 8}));
    EXPECT_EQ(RentalQuotaRules::adminUpdateRequest(RentalQuotaRules::copyWith(on, q(""), {}, {})).error,
              q("master_quota and client_quota are required"));
}

TEST(RentalQuotaRulesTest, OnlyAnAssignmentThatChangedIsAttached) {
    // A creation has no stored quota to compare with, so both counts are attached. Emptying one
    // leaves that one out.
    const RentalQuotaForm create = RentalQuotaRules::copyWith(assignForm(true, {}, {}, 5, 5), q("2"), q("3"), {});
    EXPECT_EQ(RentalQuotaRules::attachMasterQuota(create), 2);
    EXPECT_EQ(RentalQuotaRules::attachClientQuota(create), 3);
    EXPECT_FALSE(RentalQuotaRules::attachMasterQuota(RentalQuotaRules::copyWith(create, q(""), {}, {})));
    // The stored 4 and 6 are also what the boxes show, so nothing has changed and nothing is
    // attached. Raising the clients to 7 attaches that count.
    const RentalQuotaForm unchanged = assignForm(false, 4, 6, 5, 5);
    EXPECT_FALSE(RentalQuotaRules::changed(unchanged));
    EXPECT_FALSE(RentalQuotaRules::attachMasterQuota(unchanged));
    EXPECT_EQ(RentalQuotaRules::attachClientQuota(RentalQuotaRules::copyWith(unchanged, {}, q("7"), {})), 7);
    const RentalQuotaForm admin = RentalQuotaRules::copyWith(RentalQuotaRules::adminCreate({}), q("1"), q("1"), {});
    EXPECT_FALSE(RentalQuotaRules::attachMasterQuota(admin)) << "only the assignment mode attaches";
    // Copying with three absent arguments gives the same form, in which the loaded mark alone is
    // then taken away. Until the read has finished the counts are not known, so they must not be
    // sent.
    RentalQuotaForm loading = RentalQuotaRules::copyWith(create, {}, {}, {});
    loading.loaded = false;
    EXPECT_FALSE(RentalQuotaRules::shouldAttachToPayload(loading));
    EXPECT_EQ(RentalQuotaRules::seatText(q("  ")), q("-"));
}

TEST(RentalQuotaRulesTest, TheFormFollowsKindModeAndActorRole) {
    RentalQuota enabled;
    // The numbers all differ, so a form that took the quota for the remaining seats, or the
    // masters for the clients, would show it.
    enabled.enabled = true;
    enabled.masterQuota = 8;
    enabled.clientQuota = 20;
    enabled.remainingMasterQuota = 3;
    enabled.remainingClientQuota = 11;
    enabled.usedClientQuota = 9;
    // The disabled quota keeps the same numbers and differs in the flag alone, so any seats that
    // still appear in a result would come from ignoring the flag.
    RentalQuota disabled = enabled;
    disabled.enabled = false;

    UserFormState adminCreatesMaster = formOf("Master");
    adminCreatesMaster.parentRole = q("ADMIN");
    adminCreatesMaster.sessionActorProfileId = q("1");
    EXPECT_EQ(UserFormRentalRules::readsFor(adminCreatesMaster, {}).ownQuotaId, std::nullopt) << "no read";
    // The arguments after the state are the parent's role, the user's own quota and the parent's
    // quota. An administrator who creates a master needs none of them, which is why no read is
    // asked for either.
    EXPECT_EQ(UserFormRentalRules::formFor(adminCreatesMaster, {}, {}, {}), RentalQuotaRules::adminCreate(q("ADMIN")));

    UserFormState client = formOf("Client");
    client.parentRole = q("MASTER");
    client.parentUserId = q("12");
    EXPECT_EQ(UserFormRentalRules::readsFor(client, {}).ownQuotaId, q("12"));
    // The quota read here is that of the parent 12, and a client takes one of its 11 remaining
    // client seats. A disabled or absent quota hides the form, and the hidden form still counts as
    // loaded.
    EXPECT_EQ(UserFormRentalRules::formFor(client, {}, enabled, {}), RentalQuotaRules::clientSeat(11, q("MASTER")));
    EXPECT_EQ(UserFormRentalRules::formFor(client, {}, disabled, {}).mode, RentalQuotaMode::hidden);
    EXPECT_EQ(UserFormRentalRules::formFor(client, {}, std::nullopt, {}).mode, RentalQuotaMode::hidden);
    EXPECT_TRUE(UserFormRentalRules::formFor(client, {}, std::nullopt, {}).loaded);

    UserFormState masterUnderMaster = formOf("Master");
    masterUnderMaster.parentRole = q("MASTER");
    masterUnderMaster.sessionActorProfileId = q("12");
    // For a master under a master the signed-in user's remaining seats, 3 and 11, become the
    // bounds for what can be handed out. The total of 8 and 20 must not be used, as part of it is
    // already taken.
    const RentalQuotaForm bounded = UserFormRentalRules::formFor(masterUnderMaster, {}, enabled, {});
    RentalAssignInputs boundedInputs;
    boundedInputs.isCreate = true;
    boundedInputs.parentMasterSeatsLeft = 3;
    boundedInputs.parentClientSeatsLeft = 11;
    boundedInputs.remainingMasterQuota = 3;
    boundedInputs.remainingClientQuota = 11;
    EXPECT_EQ(bounded, RentalQuotaRules::assign(boundedInputs, q("MASTER")));
    EXPECT_EQ(bounded.parentMasterSeatsLeft, 3);
    EXPECT_EQ(bounded.parentClientSeatsLeft, 11);
    EXPECT_TRUE(bounded.isCreate);
    // With rental disabled the seats can still be entered, but no bound applies. The bounds are
    // absent and not 0, which would refuse any seat.
    const RentalQuotaForm unbounded = UserFormRentalRules::formFor(masterUnderMaster, {}, disabled, {});
    EXPECT_EQ(unbounded.mode, RentalQuotaMode::assignSeats);
    EXPECT_FALSE(unbounded.parentMasterSeatsLeft || unbounded.parentClientSeatsLeft);
    EXPECT_EQ(unbounded.remainingMasterQuota, 0);

    UserFormState editMaster = formOf("Master", true);
    editMaster.rentalQuota.parentRole = q("ADMIN");
    editMaster.parentUserId = q("5");
    // The account type holds both SUB and MAIN and is written in small letters with a hyphen. SUB
    // decides, so the parent's quota has to be read next to the master's own.
    editMaster.userData = QVariantMap{{"id", 40}, {"accountType", q("sub-main")}};
    EXPECT_EQ(UserFormRentalRules::readsFor(editMaster, {}).parentQuotaId, q("5")) << "SUB wins over MAIN";
    // The master's own quota is enabled and supplies the stored 8, which also fills the box. The
    // parent's is disabled, so it sets no bound.
    const RentalQuotaForm subEdit = UserFormRentalRules::formFor(editMaster, {}, enabled, disabled);
    EXPECT_EQ(subEdit.mode, RentalQuotaMode::assignSeats);
    EXPECT_EQ(subEdit.storedMasterQuota, 8);
    EXPECT_EQ(subEdit.masterQuota, q("8"));
    EXPECT_FALSE(subEdit.isCreate);
    EXPECT_EQ(UserFormRentalRules::formFor(editMaster, q("ADMIN"), enabled, {}),
              RentalQuotaRules::admin(enabled, q("ADMIN")))
        << "an administrator parent makes it a main master";
    // The account type may come under either spelling of its key. Without an id there is no quota
    // to read or to update, so the form is hidden even for a main master.
    editMaster.userData = QVariantMap{{"account_type", q("Main Master")}};
    EXPECT_EQ(UserFormRentalRules::formFor(editMaster, {}, enabled, {}).mode, RentalQuotaMode::hidden)
        << "no profile id";
    // The profile id is trimmed before it is used for the read. The administrator's form then
    // appears even when no quota was found, so that rental can be switched on for the first time.
    editMaster.userData = QVariantMap{{"profile_id", q(" 40 ")}, {"account_type", q("Main Master")}};
    EXPECT_EQ(UserFormRentalRules::readsFor(editMaster, {}).ownQuotaId, q("40"));
    EXPECT_EQ(UserFormRentalRules::formFor(editMaster, {}, std::nullopt, {}).mode, RentalQuotaMode::adminMainMaster);

    UserFormState editClient = formOf("Client", true);
    editClient.userData = QVariantMap{{"id", 40}};
    EXPECT_FALSE(UserFormRentalRules::readsFor(editClient, {}).ownQuotaId) << "a client's edit reads nothing";
    EXPECT_EQ(UserFormRentalRules::formFor(editClient, {}, enabled, {}).mode, RentalQuotaMode::hidden);
}

// ---- creation defaults and parent ids ----

TEST(UserCreationDefaultsTest, ParentIdsOfTheSignedInUser) {
    // The sources are tried in turn: the session's first id, the second argument, the session's
    // second id, the last argument, and in the end "0". An id of "0" counts as missing, so 41 is
    // taken here ahead of the 7, and the next line takes 7 ahead of 9.
    EXPECT_EQ(UserCreationParentId::sessionParentProfileId(SessionUserData{q("0"), q("7"), {}}, q("41"), {}), q("41"));
    EXPECT_EQ(UserCreationParentId::sessionParentProfileId(SessionUserData{{}, q(" 7 "), {}}, {}, q("9")), q("7"));
    EXPECT_EQ(UserCreationParentId::sessionParentProfileId(std::nullopt, {}, q("9")), q("9"));
    EXPECT_EQ(UserCreationParentId::sessionParentProfileId(std::nullopt, {}, {}), q("0"));

    const QSet<QString> session{q("41"), q("anna")};
    // The comparison disregards case and blanks at the ends, and either the set or the separate
    // profile id is enough. "0" and blank text are no ids, even when the set contains them.
    EXPECT_TRUE(UserCreationParentId::isSessionActorId(q("ANNA"), {}, session));
    EXPECT_TRUE(UserCreationParentId::isSessionActorId(q(" 5 "), q("5"), session));
    EXPECT_FALSE(UserCreationParentId::isSessionActorId(q("0"), q("0"), {q("0")}));
    EXPECT_FALSE(UserCreationParentId::isSessionActorId(q("  "), {}, session));

    struct Row {
        const char* kind;
        std::optional<QString> parent;
        std::optional<QString> selected;
        std::optional<qint64> id;
    };
    // A Master's Client needs a valid choice of its own: "0" or "x" gives no id, though the parent
    // 12 is known. A plain Client falls back to that parent when the choice is blank or absent,
    // and a valid choice still comes first.
    const Row rows[] = {
        {"Master's Client", q("12"), q("0"), std::nullopt},
        {"Master's Client", q("12"), q("x"), std::nullopt},
        {"Master's Client", q("12"), q(" 9 "), 9},
        {"Client", q("12"), q(""), 12},
        {"Client", q("12"), q("9"), 9},
        {"Client", q("x"), std::nullopt, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(UserCreationParentId::clientMasterId(row.parent, row.selected, q(row.kind)), row.id) << row.kind;

    // The master 41 is in the session's set, so the new client would hang under the signed-in
    // master. The next two calls change one thing each, edit mode and an administrator's role, and
    // either is enough to make the answer false.
    EXPECT_TRUE(UserCreationParentId::isMastersClientUsingLoginMaster(false, 41, q("MASTER"), {}, {},
                                                                      q("Master's Client"), session));
    EXPECT_FALSE(UserCreationParentId::isMastersClientUsingLoginMaster(true, 41, q("MASTER"), {}, {},
                                                                       q("Master's Client"), session));
    EXPECT_FALSE(UserCreationParentId::isMastersClientUsingLoginMaster(false, 41, q("ADMIN"), {}, {},
                                                                       q("Master's Client"), session));
    EXPECT_TRUE(UserCreationParentId::isMastersClientUsingLoginMaster(false, 5, q("MASTER"), q("5"), {},
                                                                      q("Master's Client"), {}))
        << "the parent id stands in for the actor";

    // The first argument says whether the session is a master's. In that case the parent is left
    // open, because this kind of client must get another master than the signed-in one; the
    // actor's id is kept in both cases.
    const auto adminSession = UserCreationParentId::mastersClientCreateParents(false, q("3"));
    EXPECT_EQ(adminSession.parentUserId, q("3"));
    EXPECT_EQ(adminSession.sessionActorProfileId, q("3"));
    const auto masterSession = UserCreationParentId::mastersClientCreateParents(true, q("3"));
    EXPECT_FALSE(masterSession.parentUserId);
    EXPECT_EQ(masterSession.sessionActorProfileId, q("3"));
}

TEST(UserCreationDefaultsTest, LeverageDevicesAndCredit) {
    EXPECT_EQ(ParentUserConstraintsUtil::leverageOptionsUpTo(0), UserFormState::defaultLeverageOptions());
    EXPECT_EQ(ParentUserConstraintsUtil::leverageOptionsUpTo(3), (QStringList{q("1:1"), q("1:2"), q("1:3")}));
    // A cap of 20000 is held to 10000 choices, so a large number from the server cannot make the
    // list grow without limit.
    const QStringList many = ParentUserConstraintsUtil::leverageOptionsUpTo(20000);
    EXPECT_EQ(many.size(), 10000);
    EXPECT_EQ(many.last(), q("1:10000"));

    struct Row {
        std::optional<QString> chosen;
        std::optional<QString> expected;
    };
    const QStringList defaults = UserFormState::defaultLeverageOptions();
    // A choice that is not offered moves to the nearest offer below it: 75 becomes 50, 25 becomes
    // 10 and 99999 becomes 500. For 0 there is no offer below, and it gets 1:500. Blank or absent
    // stays absent.
    const Row rows[] = {
        {q("1:75"), q("1:50")}, {q("1:0"), q("1:500")},       {q("1:100"), q("1:100")},   {q("1:25"), q("1:10")},
        {q(" "), std::nullopt}, {std::nullopt, std::nullopt}, {q("1:99999"), q("1:500")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ParentUserConstraintsUtil::normalizeLeverageSelection(row.chosen, defaults), row.expected)
            << row.chosen.value_or(q("<none>")).toStdString();
    EXPECT_EQ(ParentUserConstraintsUtil::normalizeLeverageSelection(q(" "), {}), q(" ")) << "no offers: unchanged";
    // The number does not fit into a signed 32-bit integer, so a narrower type would give a wrong
    // difference from the offers. The expected answer is the highest offer, 1:2.
    EXPECT_EQ(ParentUserConstraintsUtil::normalizeLeverageSelection(q("1:3000000000"), {q("1:1"), q("1:2")}), q("1:2"))
        << "too far below never qualifies";

    // A count above the maximum is lowered to it, so 5 becomes 3. A count that fits is written
    // anew as a number, so "02" becomes "2", and text that is no number is left for the checks to
    // report.
    EXPECT_EQ(ParentUserConstraintsUtil::normalizeAllowedDevice(q(" 5 "), 3), q("3"));
    EXPECT_EQ(ParentUserConstraintsUtil::normalizeAllowedDevice(q("abc"), 3), q("abc"));
    EXPECT_EQ(ParentUserConstraintsUtil::normalizeAllowedDevice(q("02"), 3), q("2"));
    EXPECT_EQ(ParentUserConstraintsUtil::allowedDeviceOptionsUpTo(12).size(), 10);
    EXPECT_TRUE(ParentUserConstraintsUtil::allowedDeviceOptionsUpTo(0).isEmpty());
    // The number after the colon is taken, or the bare number when there is no colon. Unreadable
    // text gives 0, which the save check treats like a missing leverage.
    EXPECT_EQ(ParentUserConstraintsUtil::leverageValue(q(" 1:500 ")), 500);
    EXPECT_EQ(ParentUserConstraintsUtil::leverageValue(q("500")), 500);
    EXPECT_EQ(ParentUserConstraintsUtil::leverageValue(q("1:abc")), 0);

    EXPECT_EQ(MasterCreatePersonalDefaults::initialCredit(false, q("Master")), q("10000000"));
    EXPECT_EQ(MasterCreatePersonalDefaults::initialCredit(false, q("Master's Client")), q("100000"));
    EXPECT_EQ(MasterCreatePersonalDefaults::initialCredit(false, q("Admin")), QString());
    EXPECT_EQ(MasterCreatePersonalDefaults::initialCredit(true, q("Client")), QString());
    // The untouched default of 10000000 and an empty credit are replaced by the parent's credit.
    // An amount the person chose, 750000, is kept although it is over the parent's 500000, so that
    // the checks can report it. A parent credit of 0 fills nothing in.
    EXPECT_EQ(MasterCreatePersonalDefaults::creditForMasterCreate(q("10000000"), 500000.0), q("500000"));
    EXPECT_EQ(MasterCreatePersonalDefaults::creditForMasterCreate(q(""), 1250.5), q("1250.5"));
    EXPECT_EQ(MasterCreatePersonalDefaults::creditForMasterCreate(q("750000"), 500000.0), q("750000"));
    EXPECT_EQ(MasterCreatePersonalDefaults::creditForMasterCreate(q(""), 0.0), QString());
    EXPECT_TRUE(MasterCreatePersonalDefaults::isMasterUnderMaster(false, q("MASTER"), q("Master")));
    EXPECT_FALSE(MasterCreatePersonalDefaults::isMasterUnderMaster(false, q("ADMIN"), q("Master")));

    using Pair = std::optional<std::pair<QString, QString>>;
    // The pair is returned when a share would change. "5" and "10" are already settled and give
    // nothing, while " 5" has to lose its blank and so gives the whole pair. A client has no
    // shares to fill in.
    EXPECT_EQ(MasterCreatePersonalDefaults::pendingShareDefaults(q(""), false, q(""), q("Master")),
              (Pair{{q("0"), q("0")}}));
    EXPECT_EQ(MasterCreatePersonalDefaults::pendingShareDefaults(q("5"), false, q("10"), q("Master")), Pair{});
    EXPECT_EQ(MasterCreatePersonalDefaults::pendingShareDefaults(q(" 5"), false, q("10"), q("Master")),
              (Pair{{q("5"), q("10")}}));
    EXPECT_EQ(MasterCreatePersonalDefaults::pendingShareDefaults(q(""), false, q(""), q("Client")), Pair{});
}

// ---- parent limits and master choices ----

TEST(UserFormParentRulesTest, WhoseLimitsApply) {
    // The table keeps two questions apart: whose id counts as the parent, and whether that user's
    // limits are to be loaded. Both rows with an id but no load have an administrator as the
    // parent.
    struct Row {
        const char* name;
        Mutation mutate;
        std::optional<QString> id;
        bool loads;
    };
    const Row rows[] = {
        {"master under admin: id but no load",
         [](UserFormState& s) {
             s.userType = q("Master");
             s.parentUserId = q(" 4 ");
             // The role is written in small letters on purpose: an administrator must be
             // recognised in any case, or his details would be loaded as limits.
             s.parentRole = q("super_admin");
         },
         q("4"), false},
        {"master under master",
         [](UserFormState& s) {
             s.userType = q("Master");
             s.parentUserId = q("4");
             s.parentRole = q("MASTER");
         },
         q("4"), true},
        {"admin with parent 0",
         [](UserFormState& s) {
             s.userType = q("Admin");
             s.parentUserId = q("0");
         },
         std::nullopt, false},
        {"master's client: chosen master",
         [](UserFormState& s) {
             s.userType = q("Master's Client");
             s.selectedMaster = q("9");
             s.sessionActorProfileId = q("77");
         },
         q("9"), true},
        {"master's client: the signed-in master",
         [](UserFormState& s) {
             s.userType = q("Master's Client");
             s.selectedMaster = q("77");
             // The chosen master equals the session's own profile, so there is no valid parent.
             // The row before differs in the choice alone, 9 against 77, and loads.
             s.sessionActorProfileId = q("77");
         },
         std::nullopt, false},
        {"client under a master without a choice",
         [](UserFormState& s) {
             s.userType = q("Client");
             s.parentRole = q("MASTER");
             // Nobody was chosen, but the parent's role is MASTER, so the parent id 12 stands in.
             // The next row has the same ids under an administrator and gets no id.
             s.parentUserId = q("12");
         },
         q("12"), true},
        {"client under an admin without a choice",
         [](UserFormState& s) {
             s.userType = q("Client");
             s.parentRole = q("ADMIN");
             s.parentUserId = q("12");
         },
         std::nullopt, false},
        {"client edit falls back to the parent",
         [](UserFormState& s) {
             s.userType = q("Client");
             s.isEditMode = true;
             s.parentRole = q("ADMIN");
             s.parentUserId = q("12");
         },
         q("12"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The state is made without a kind, so each row has to set one itself along with the ids
        // it needs.
        UserFormState s;
        row.mutate(s);
        EXPECT_EQ(UserFormParentRules::parentProfileUserId(s, {}), row.id);
        EXPECT_EQ(UserFormParentRules::shouldLoadParentPersonalConstraints(s, {}), row.loads);
    }
}

TEST(UserFormParentRulesTest, TheParentsAnswerBoundsCreditDevicesTriggersAndLeverage) {
    UserDetailsParentConstraints constraints;
    // The four numbers are the credit of 2500000, no limit per client, 3 devices and a leverage of
    // 200. Each one is below what the master has below, so each has something to pull down.
    constraints.personalDetails = parentDetails(2500000, 0, 3, 200);
    // The parent's answer spells this key with a blank and capitals, while the definition says
    // close_only. The restriction has to match them in spite of that, or the trigger would stay
    // on.
    constraints.triggerSettings = {{q("Close Only"), false}, {q("view_only"), true}};
    constraints.exchangeSettings = {{q("1"), UserDetailsExchangeSettingConstraint{1, 5, 10}}};
    constraints.brokerageSettings.insert(q("1"), UserDetailsBrokerageSettingConstraint{});

    UserFormState master = formOf("Master");
    master.parentRole = q("MASTER");
    master.isLoadingParentConstraints = true;
    // This is the amount a new master starts with, so it counts as untouched and may be replaced.
    // An amount typed by the person would not be.
    master.credit = q("10000000");
    master.allowedDevice = q(" 5 ");
    master.leverage = q("1:500");
    master.allAdminTriggerDefinitions = {definition(1, "close_only", "MASTER"), definition(2, "view_only", "MASTER")};
    master.triggerSettings = {{q("close_only"), true}, {q("view_only"), true}};
    const UserFormState applied = UserFormParentRules::withParentConstraints(master, constraints);
    EXPECT_FALSE(applied.isLoadingParentConstraints);
    EXPECT_EQ(applied.parentPersonalDetails, constraints.personalDetails);
    EXPECT_EQ(applied.credit, q("2500000")) << "the untouched default takes the parent's credit";
    EXPECT_EQ(applied.allowedDevice, q("3"));
    EXPECT_EQ(applied.adminTriggerDefinitions, master.allAdminTriggerDefinitions);
    EXPECT_FALSE(applied.triggerSettings.value(q("close_only"))) << "switched off by the parent";
    EXPECT_TRUE(applied.triggerSettings.value(q("view_only")));
    // The parent's 200 gives the choices 1:1 to 1:200, and the chosen 1:500 is no longer among
    // them, so it drops to the highest one left.
    EXPECT_EQ(applied.leverageOptions.size(), 200);
    EXPECT_EQ(applied.leverage, q("1:200"));
    EXPECT_EQ(applied.parentExchangeSettingsByExchangeId.size(), 1);
    EXPECT_EQ(applied.parentBrokerageSettingsByExchangeId.size(), 1);

    // The client is a copy of the master with another kind and a device text that is no number.
    // The parent role is still MASTER, so the credit kept below is due to the kind.
    UserFormState client = master;
    client.userType = q("Client");
    client.allowedDevice = q("abc");
    const UserFormState forClient = UserFormParentRules::withParentConstraints(client, constraints);
    EXPECT_EQ(forClient.credit, q("10000000")) << "only a master under a master takes the parent's credit";
    EXPECT_EQ(forClient.allowedDevice, q("abc"));

    // Taking the limits away empties the parent's maps and brings back the full set of
    // definitions, but it does not undo what the limits did to the chosen triggers.
    const UserFormState cleared = UserFormParentRules::withoutParentConstraints(applied);
    EXPECT_TRUE(cleared.parentTriggerSettingsByKey.isEmpty() && cleared.parentExchangeSettingsByExchangeId.isEmpty() &&
                cleared.parentBrokerageSettingsByExchangeId.isEmpty());
    EXPECT_EQ(cleared.adminTriggerDefinitions, applied.allAdminTriggerDefinitions);
    EXPECT_FALSE(cleared.triggerSettings.value(q("close_only"))) << "the chosen values are kept";
}

TEST(UserFormParentRulesTest, ALoadsTagNamesWhatItWasAskedFor) {
    struct Row {
        const char* name;
        Mutation before;
        Mutation after;
        bool sameParentTag;
        bool sameMasterTag;
    };
    const Row rows[] = {
        {"another master chosen", [](UserFormState& s) { s.selectedMaster = q("9"); },
         [](UserFormState& s) { s.selectedMaster = q("10"); }, false, true},
        {"another server", [](UserFormState& s) { s.selectedServerId = q("3"); },
         [](UserFormState& s) { s.selectedServerId = q("4"); }, true, false},
        {"a field edit", [](UserFormState& s) { s.selectedMaster = q("9"); },
         [](UserFormState& s) {
             s.selectedMaster = q("9");
             s.name = q("x");
         },
         true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UserFormState a = formOf("Master's Client");
        // The second state is copied before either is changed, so the two differ in nothing but
        // the fields the row sets. A tag that stays equal shows that the load does not depend on
        // that field.
        UserFormState b = a;
        row.before(a);
        row.after(b);
        EXPECT_EQ(UserFormParentRules::parentConstraintsLoadTag(a, {}) ==
                      UserFormParentRules::parentConstraintsLoadTag(b, {}),
                  row.sameParentTag);
        EXPECT_EQ(UserFormParentRules::masterOptionsLoadTag(a) == UserFormParentRules::masterOptionsLoadTag(b),
                  row.sameMasterTag);
    }
    // For a plain Client the parent decides which masters can be listed, so another parent must
    // give another tag. Otherwise an answer asked for under parent 3 could pass for one about
    // parent 4.
    UserFormState client = formOf("Client");
    client.parentUserId = q("3");
    UserFormState other = client;
    other.parentUserId = q("4");
    EXPECT_NE(UserFormParentRules::masterOptionsLoadTag(client), UserFormParentRules::masterOptionsLoadTag(other));
}

TEST(UserFormParentRulesTest, LeverageChoicesFromTradeSettingsAndParent) {
    UserFormState s = formOf("Client");
    TradeSetting a;
    a.leverageMultiplier = q("1:100");
    TradeSetting b;
    b.leverageMultiplier = q("1:500");
    TradeSetting c;
    c.leverageMultiplier = q("bad");
    // The highest readable multiplier counts: 100 and 500 give 500, and "bad" adds nothing and
    // does not spoil the result.
    s.maxTradeSettingsLeverage = int(UserFormParentRules::maxLeverageOf({a, b, c}));
    EXPECT_EQ(s.maxTradeSettingsLeverage, 500);
    // Two caps apply now, 500 from the trade settings and 200 from the parent. The smaller one
    // sets the number of choices, and the chosen 1:500 follows it down to 1:200.
    s.parentPersonalDetails = parentDetails(0, 0, 0, 200);
    s.leverage = q("1:500");
    const UserFormState capped = UserFormParentRules::withLeverageOptions(s);
    EXPECT_EQ(capped.leverageOptions.size(), 200);
    EXPECT_EQ(capped.leverage, q("1:200"));

    UserFormState plain = formOf("Client");
    plain.leverage = q("1:25");
    const UserFormState defaults = UserFormParentRules::withLeverageOptions(plain);
    EXPECT_EQ(defaults.leverageOptions, UserFormState::defaultLeverageOptions());
    EXPECT_EQ(defaults.leverage, q("1:10"));

    using Read = UserFormParentRules::LeverageRead;
    const struct {
        int page;
        qsizetype records;
        qsizetype added;
        Read next;
    } pages[] = {
        {1, 100, 100, Read::nextPage},  {1, 99, 99, Read::done},  {49, 100, 100, Read::nextPage},
        {50, 100, 100, Read::cutShort}, {50, 99, 99, Read::done}, {2, 100, 0, Read::done},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(testing::Message() << "page " << p.page << ", " << p.records << " records, " << p.added << " new");
        EXPECT_EQ(UserFormParentRules::leverageReadAfterPage(p.page, p.records, p.added, 50), p.next);
    }
}

// The type is fixed to Master, as these users make up the list of masters. The auth id is optional
// because a user's login may have another id than the profile, and either one can identify the
// signed-in master.
User userOf(const char* id, const char* userName, const char* name, std::optional<QString> authId = {}) {
    User u;
    u.id = q(id);
    u.userName = q(userName);
    u.name = q(name);
    u.authId = authId;
    u.type = q("Master");
    return u;
}

TEST(UserFormParentRulesTest, MasterChoicesLabelsAndTheSignedInMaster) {
    UserFormState s = formOf("Master's Client");
    s.parentRole = q("MASTER");
    s.sessionActorProfileId = q("77");
    s.selectedMaster = q(" 5 ");
    // The list covers the cases of a label: a blank user name gives way to the name, and with
    // neither the id is shown. The entry without an id is left out, since it could not be chosen.
    // The fourth user has the session's 77 as its auth id.
    const QList<User> users = {userOf("5", " ", "Five"), userOf("", "x", "x"), userOf("6", "", ""),
                               userOf("8", "self", "Self", q("77")), userOf("9", "nine", "Nine")};
    UserFormState listed = UserFormParentRules::masterOptionsFromUsers(s, users, false);
    EXPECT_EQ(listed.masterOptions, (QStringList{q("5"), q("6"), q("8"), q("9")}));
    EXPECT_EQ(listed.masterLabelsById.value(q("5")), q("Five"));
    EXPECT_EQ(listed.masterLabelsById.value(q("6")), q("6"));
    // The choice was " 5 " and matches the user 5 once it is trimmed, so it is stored in the
    // list's own form.
    EXPECT_EQ(listed.selectedMaster, q("5"));

    listed.selectedMaster = q("8");
    // User 8 goes because its auth id equals the session's profile 77, and user 9 because the
    // function passed in says so. Both leave the choices and the labels, and as 8 was chosen the
    // choice is emptied with it.
    const UserFormState trimmed = UserFormParentRules::excludeLoggedInMasterFromMasterOptions(
        listed, users, {q("anna")}, [](const User& u) { return u.id == q("9"); });
    EXPECT_EQ(trimmed.masterOptions, (QStringList{q("5"), q("6")})) << "by auth id and by the session's match";
    EXPECT_FALSE(trimmed.masterLabelsById.contains(q("8")));
    EXPECT_EQ(trimmed.selectedMaster, QString()) << "the signed-in master was the choice";

    UserFormState missing = s;
    // No user in the list has the id 3. With the last argument true the choice is kept in spite of
    // that; with false it is emptied, so that nothing unlisted stays chosen.
    missing.selectedMaster = q("3");
    EXPECT_EQ(UserFormParentRules::masterOptionsFromUsers(missing, users, true).selectedMaster, q("3"));
    EXPECT_EQ(UserFormParentRules::masterOptionsFromUsers(missing, users, false).selectedMaster, QString());

    UserFormState client = formOf("Client");
    client.parentRole = q("MASTER");
    // A plain client of a master has its parent already, so there is nothing to choose and no list
    // to load.
    EXPECT_FALSE(UserFormParentRules::needsMasterSelector(client, client.userType));
    EXPECT_FALSE(UserFormParentRules::shouldLoadMasterOptionsNow(client));
    UserFormState noServer = formOf("Master's Client");
    // An id was chosen but cannot be read. The session's server 4 is not used in its place, as its
    // masters would belong to a server other than the one asked for; it serves once there is no
    // chosen id.
    noServer.selectedServerId = q("x");
    noServer.sessionServerId = q("4");
    EXPECT_FALSE(UserFormParentRules::resolvedMasterListServerId(noServer)) << "a chosen id that is no number";
    EXPECT_FALSE(UserFormParentRules::shouldLoadMasterOptionsNow(noServer));
    noServer.selectedServerId.reset();
    EXPECT_EQ(UserFormParentRules::resolvedMasterListServerId(noServer), 4);
}

TEST(UserFormParentRulesTest, DraftParentIdAndRole) {
    UserFormState mc = formOf("Master's Client");
    // For this kind the chosen master 9 is the draft's parent, ahead of the parent id 3, and the
    // role is MASTER even though none was set in the state.
    mc.selectedMaster = q(" 9 ");
    mc.parentUserId = q("3");
    EXPECT_EQ(UserFormParentRules::draftParentUserId(mc), 9);
    EXPECT_EQ(UserFormParentRules::draftParentRole(mc), q("MASTER"));
    UserFormState master = formOf("Master");
    master.parentUserId = q("x");
    // An unreadable id gives 0. For the role, an absent one and SUPER_ADMIN both become ADMIN, so
    // the draft is sent with one of two roles here.
    EXPECT_EQ(UserFormParentRules::draftParentUserId(master), 0);
    EXPECT_EQ(UserFormParentRules::draftParentRole(master), q("ADMIN"));
    master.parentRole = q("SUPER_ADMIN");
    EXPECT_EQ(UserFormParentRules::draftParentRole(master), q("ADMIN"));
    master.parentRole = q("MASTER");
    EXPECT_EQ(UserFormParentRules::draftParentRole(master), q("MASTER"));
}

// ---- triggers ----

TEST(UserFormTriggerRulesTest, TheMapFromDefinitionsWithDefaultsAndParentRestrictions) {
    // The default of each definition matters for the rows: view_only and fresh_limit_sl start on,
    // the rest off. A result that differs from these comes from a stored value, the cut-off, the
    // parent or the rule about status.
    const QList<TriggerSettingDefinition> definitions = {
        // as read from the server: the fresh limit stop-loss defaults to on
        definition(1, "close_only", "CLIENT", 1, false),      definition(2, "view_only", "CLIENT", 2, true),
        definition(3, "fresh_limit_sl", "CLIENT", 3, true),   definition(4, "status", "CLIENT", 4, false),
        definition(5, "auto_square_off", "CLIENT", 5, false), definition(6, "my_custom_key", "CLIENT", 6, false)};
    struct Row {
        const char* name;
        Mutation mutate;
        // The first map holds the values stored or chosen so far and the second what the parent
        // allows. Both may spell a key in their own way; the expected map uses the spelling of the
        // definitions.
        TriggerSettingsMap current;
        TriggerSettingsMap parent;
        TriggerSettingsMap expected;
    };
    auto kvs = [](std::initializer_list<std::pair<const char*, bool>> entries) {
        TriggerSettingsMap map;
        for (const auto& [key, value] : entries)
            map.insert(q(key), value);
        return map;
    };
    // Stored values are found in spite of case, blanks and hyphens, and "stale", which has no
    // definition, is dropped. Where the parent denies everything but view_only, status stays on
    // because a user is being created, and auto square-off is on because the cut-off of 5 is above
    // 0.
    const Row rows[] = {
        {"create: defaults, fresh limit and status on",
         [](UserFormState&) {},
         {},
         {},
         kvs({{"close_only", false},
              {"view_only", true},
              {"fresh_limit_sl", true},
              {"status", true},
              {"auto_square_off", false},
              {"my_custom_key", false}})},
        {"edit: stored values by other spellings; fresh limit on when none stored",
         [](UserFormState& s) { s.isEditMode = true; },
         kvs({{"Close-Only", true}, {"Status", false}, {"My Custom-Key", true}, {"stale", true}}),
         {},
         kvs({{"close_only", true},
              {"view_only", true},
              {"fresh_limit_sl", true},
              {"status", false},
              {"auto_square_off", false},
              {"my_custom_key", true}})},
        {"edit: stored fresh limit off stays off",
         [](UserFormState& s) { s.isEditMode = true; },
         kvs({{"freshLimitSL", false}}),
         {},
         kvs({{"close_only", false},
              {"view_only", true},
              {"fresh_limit_sl", false},
              {"status", false},
              {"auto_square_off", false},
              {"my_custom_key", false}})},
        {"create under a parent that denies, cut-off decides auto square-off",
         [](UserFormState& s) { s.cutOff = q("5"); }, kvs({{"close_only", true}}),
         kvs({{"close_only", false},
              {"fresh_limit_sl", false},
              {"status", false},
              {"auto_square_off", false},
              {"view_only", true}}),
         kvs({{"close_only", false},
              {"view_only", true},
              {"fresh_limit_sl", false},
              {"status", true},
              {"auto_square_off", true},
              {"my_custom_key", false}})},
        {"a master under an admin ignores the parent",
         [](UserFormState& s) {
             // The parent here denies two triggers that are on by default. Both stay on, since an
             // administrator's own settings place no limit on a master.
             s.userType = q("Master");
             s.parentRole = q("ADMIN");
         },
         {},
         kvs({{"view_only", false}, {"fresh_limit_sl", false}}),
         kvs({{"close_only", false},
              {"view_only", true},
              {"fresh_limit_sl", true},
              {"status", true},
              {"auto_square_off", false},
              {"my_custom_key", false}})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UserFormState s = formOf("Client");
        row.mutate(s);
        s.parentTriggerSettingsByKey = row.parent;
        // The order of the two steps is fixed: the map is first built from the definitions and the
        // stored values, and the parent's denials are then laid over it. The other way round, a
        // default could switch a denied trigger on again.
        const TriggerSettingsMap built =
            UserFormTriggerRules::triggerSettingsFromDefinitions(definitions, row.current, s);
        const TriggerSettingsMap restricted =
            UserFormTriggerRules::applyParentTriggerRestrictions(built, row.parent, definitions, s);
        EXPECT_EQ(restricted, row.expected);
        EXPECT_EQ(restricted.keys().first(), q("close_only")) << "in definition order";
    }
}

TEST(UserFormTriggerRulesTest, CreatingTheStatusTriggerIsOnInTheMapItself) {
    UserFormState s = formOf("Admin");
    // The default and the stored value are both off, so the value on can come from the creation
    // alone. The key is written "Status" here, and the map has to use that spelling.
    const QList<TriggerSettingDefinition> withStatus = {definition(1, "Status", "ADMIN", 1, false)};
    const TriggerSettingsMap map =
        UserFormTriggerRules::triggerSettingsFromDefinitions(withStatus, {{q("status"), false}}, s);
    EXPECT_TRUE(map.value(q("Status"))) << "the value the draft saves is the one the step shows locked";
    const TriggerSettingsMap without =
        UserFormTriggerRules::triggerSettingsFromDefinitions({definition(2, "view_only", "ADMIN")}, {}, s);
    // Even when the server gives no definition for status, the map of a new user holds it as on,
    // under the plain key.
    EXPECT_TRUE(without.value(q("status")));
    s.isEditMode = true;
    EXPECT_FALSE(
        UserFormTriggerRules::triggerSettingsFromDefinitions(withStatus, {{q("status"), false}}, s).value(q("Status")));
}

TEST(UserFormTriggerRulesTest, SwitchingOneTrigger) {
    UserFormState client = formOf("Client");
    client.parentRole = q("MASTER");
    client.adminTriggerDefinitions = {definition(1, "auto_square_off"), definition(2, "close_only"),
                                      definition(3, "status")};
    // The stored key is "Close-Only", while the definition and the parent say close_only. The
    // tests below therefore depend on the triggers being matched without regard to spelling.
    client.triggerSettings = {{q("auto_square_off"), true}, {q("Close-Only"), false}, {q("status"), true}};
    // The parent denies both triggers. For auto square-off the cut-off of 60 decides instead, so
    // switching it on is taken and switching it off is refused; for close only the denial stands.
    client.parentTriggerSettingsByKey = {{q("close_only"), false}, {q("auto_square_off"), false}};
    client.cutOff = q("60");

    struct Row {
        const char* name;
        Mutation mutate;
        const char* key;
        bool value;
        bool taken;
    };
    const Row rows[] = {
        {"auto square-off held on by the cut-off", [](UserFormState&) {}, "auto_square_off", false, false},
        {"auto square-off on despite the parent", [](UserFormState&) {}, "autosquareoff", true, true},
        {"status locked while creating", [](UserFormState&) {}, "status", false, false},
        {"status free while editing", [](UserFormState& s) { s.isEditMode = true; }, "status", false, true},
        {"the parent denies close only", [](UserFormState&) {}, "close_only", true, false},
        {"a key the parent does not list", [](UserFormState&) {}, "bet_lock", true, true},
        {"a master under an admin is not restricted",
         [](UserFormState& s) {
             s.userType = q("Master");
             s.parentRole = q("ADMIN");
         },
         "close_only", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UserFormState s = client;
        row.mutate(s);
        // A refused switch gives no state, so the caller can leave the step as it is. A taken one
        // gives the whole new state.
        const std::optional<UserFormState> next = UserFormTriggerRules::updateTriggerSetting(s, q(row.key), row.value);
        ASSERT_EQ(next.has_value(), row.taken);
        if (next) {
            // The value is read back without regard to spelling, because the key that was passed,
            // such as "autosquareoff", need not be written like the one in the definition.
            EXPECT_EQ(UserFormTriggerRules::resolveValue(next->triggerSettings, q(row.key)), row.value);
        }
    }

    UserFormState free = client;
    // The parent's denials are removed first, since with them in place close only could not be
    // switched on and there would be no result to look at.
    free.parentTriggerSettingsByKey.clear();
    // The old entry "Close-Only" is taken out before the new one goes in. Two spellings of one
    // trigger in the same map could otherwise hold opposite values.
    const UserFormState respelt = *UserFormTriggerRules::updateTriggerSetting(free, q("close only"), true);
    EXPECT_EQ(respelt.triggerSettings.keys(), (QList<QString>{q("auto_square_off"), q("status"), q("close only")}))
        << "one entry, under the new spelling, at the end";

    EXPECT_EQ(UserFormTriggerRules::visibleAdminTriggerDefinitions(client).size(), 3);
    UserFormState noCutOff = client;
    // Without a cut-off one of the three triggers is no longer listed, so the count goes from 3 to
    // 2.
    noCutOff.cutOff.clear();
    EXPECT_EQ(UserFormTriggerRules::visibleAdminTriggerDefinitions(noCutOff).size(), 2);
}

TEST(UserFormTriggerRulesTest, RolesAndReloads) {
    EXPECT_EQ(UserFormTriggerRules::apiRoleForUserType(q("Admin")), q("ADMIN"));
    EXPECT_EQ(UserFormTriggerRules::apiRoleForUserType(q("Master's Client")), q("CLIENT"));
    // A Broker is given the role MASTER, but no definitions are loaded for it, so the role alone
    // does not say whether there is something to ask the server for.
    EXPECT_EQ(UserFormTriggerRules::apiRoleForUserType(q("Broker")), q("MASTER"));
    EXPECT_FALSE(UserFormTriggerRules::loadsApiTriggerDefinitions(q("Broker")));

    UserFormState s = formOf("Client");
    EXPECT_FALSE(UserFormTriggerRules::hasTriggerDefinitionsForRole(s, q("CLIENT")));
    // The role of the first definition has blanks around it and is in small letters, and it still
    // counts for CLIENT. Before this line the list is empty, which means that nothing has been
    // loaded for the role.
    s.adminTriggerDefinitions = {definition(1, "auto_square_off", " client "), definition(2, "fresh_limit_sl")};
    EXPECT_TRUE(UserFormTriggerRules::hasTriggerDefinitionsForRole(s, q("CLIENT")));
    EXPECT_FALSE(UserFormTriggerRules::hasTriggerDefinitionsForRole(s, q("MASTER")));

    // Two values are wrong for a new client: auto square-off is on without a cut-off, and the
    // fresh limit is off. Loading the step again corrects both, the second one although its
    // definition here has a default of off.
    s.triggerSettings = {{q("auto_square_off"), true}, {q("fresh_limit_sl"), false}, {q("status"), true}};
    const UserFormState again = UserFormTriggerRules::reapplyLoadedDefaults(s);
    EXPECT_FALSE(again.triggerSettings.value(q("auto_square_off"))) << "no cut-off: off";
    EXPECT_TRUE(again.triggerSettings.value(q("fresh_limit_sl")));
    // A second pass must change nothing, or coming back to the step would give a new state each
    // time.
    EXPECT_EQ(UserFormTriggerRules::reapplyLoadedDefaults(again), again) << "nothing more to change";

    // The two definitions with order 1 come before the one with 3, although it was given first.
    // Between equals the given order stays, b before c.
    const QList<TriggerSettingDefinition> sorted = UserFormTriggerRules::sortedDefinitions(
        {definition(1, "a", "CLIENT", 3), definition(2, "b", "CLIENT", 1), definition(3, "c", "CLIENT", 1)});
    EXPECT_EQ(sorted[0].key + sorted[1].key + sorted[2].key, q("bca"));
}

} // namespace
} // namespace brakenvale
