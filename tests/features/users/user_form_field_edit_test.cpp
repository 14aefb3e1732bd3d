// The user form's field edits: their inline messages and the loads that follow them.
#include "tests/features/users/user_form_rules_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// ---- field edits ----

TEST(UserFormFieldEditTest, PlainTextKeysSetTheirFieldAndClearAShownMessage) {
    // Each key is paired with a pointer to the member it should set, so one loop can read and
    // write the right field through `.*`. The pointer type admits only QString fields; a switch or
    // a quota can't be listed here.
    struct Row {
        const char* key;
        QString UserFormState::*field;
    };
    // Keys with rules of their own, such as credit, cutOff, username and allowedDevice, stay out
    // of this table because their edits may leave a message, which the loop below would reject.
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
    // The message is set before the loop so that its removal can be seen. Each row edits this same
    // base, so no row depends on the one before it.
    UserFormState base = formOf("Master");
    base.error = q("shown");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        // The padded value shows that these keys do no trimming. `state` has to be checked first
        // with ASSERT, since the lines after it dereference it.
        const UserFormFieldUpdate update = edit(base, row.key, q(" 12 "));
        ASSERT_TRUE(update.state);
        EXPECT_EQ((*update.state).*row.field, q(" 12 ")) << "held as typed";
        EXPECT_FALSE(update.state->error);
        EXPECT_TRUE(update.followUps.isEmpty());
        // Comparing whole states catches a write to a neighbouring field, which the checks above
        // would miss. The base still carries its message while the updated state has none, so the
        // match relies on copy() not carrying the message over.
        UserFormState expected = base.copy();
        expected.*row.field = q(" 12 ");
        EXPECT_EQ(*update.state, expected) << "no other field changes";
    }
    // A key that matches nothing gives an update without a state, rather than an unchanged copy,
    // so a caller can tell that there is nothing to emit.
    EXPECT_FALSE(edit(base, "Name", q("x")).state) << "keys are case-sensitive";
    EXPECT_FALSE(edit(base, "nickname", q("x")).state);
}

// The length rule is tried on three amount keys from a field that already holds fifteen digits,
// the longest accepted value. From there 16 and 20 digits are refused, while 14 is taken, so a
// full field can still be shortened.
TEST(UserFormFieldEditTest, CreditAmountsRefuseTheSixteenthDigit) {
    for (const char* field : {"credit", "creditLimit", "equityCreditLimit"}) {
        SCOPED_TRACE(field);
        UserFormState base = formOf("Master");
        // The later edits start from this accepted state, not from an empty form, which matches a
        // user typing one more digit into a full field.
        const UserFormFieldUpdate fifteen = edit(base, field, q("123456789012345"));
        ASSERT_TRUE(fifteen.state);
        EXPECT_FALSE(edit(*fifteen.state, field, q("1234567890123456")).state) << "nothing emitted";
        EXPECT_FALSE(edit(*fifteen.state, field, q("12345678901234567890")).state);
        EXPECT_TRUE(edit(*fifteen.state, field, q("12345678901234")).state) << "deleting a digit is taken";
    }
    EXPECT_EQ(edit(formOf("Master"), "credit", q("123456789012345")).state->credit, q("123456789012345"));
}

// A credit typed over the parent's limit stays as typed beside its message (never cut to the
// value before the keystroke), for every kind the limit binds.
TEST(UserFormFieldEditTest, CreditTypedAboveTheParentStaysAsTypedWithItsMessage) {
    // `typed` and `credit` are separate columns so that a row states what the field holds after
    // the edit. They are equal in every row, because the message never changes the text.
    struct Row {
        const char* name;
        const char* kind;
        std::optional<QString> parentRole;
        std::optional<UserDetailsPersonalDetails> parent;
        const char* typed;
        const char* credit;
        std::optional<QString> error;
    };
    // The two amounts bind different kinds. A client is measured against the second, so 1000001 is
    // flagged although the first is 5000000. A master is measured against the first, so 2000001 is
    // flagged with 2000000 in the message.
    const auto clientParent = parentDetails(5000000, 1000000);
    const auto masterParent = parentDetails(2000000, 1000000);
    // The limit itself is allowed: 1000000 passes and 1000001 does not. Text that is no number and
    // a parent without details both skip the comparison and leave no message.
    const Row rows[] = {
        {"client over its parent's limit per client", "Client", q("MASTER"), clientParent, "1000001", "1000001",
         q("Credit must be <= parent credit (1000000).")},
        {"client at the limit", "Client", q("MASTER"), clientParent, "1000000", "1000000", std::nullopt},
        {"non-numeric text is not compared", "Client", q("MASTER"), clientParent, "12a", "12a", std::nullopt},
        {"no parent details accept any credit", "Client", q("MASTER"), std::nullopt, "99999999", "99999999",
         std::nullopt},
        {"master under a master keeps the value", "Master", q("MASTER"), masterParent, "2000001", "2000001",
         q("Credit must be <= parent credit (2000000).")},
        {"master under an admin is flagged", "Master", q("ADMIN"), masterParent, "2000001", "2000001",
         q("Credit must be <= parent credit (2000000).")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UserFormState s = formOf(row.kind);
        s.parentRole = row.parentRole;
        s.parentPersonalDetails = row.parent;
        // A valid earlier credit makes a fallback visible: if the edit restored the old value, the
        // field would read 500 instead of the typed amount.
        s.credit = q("500");
        const UserFormFieldUpdate update = edit(s, "credit", q(row.typed));
        ASSERT_TRUE(update.state);
        EXPECT_EQ(update.state->credit, q(row.credit));
        EXPECT_EQ(update.state->error, row.error);
    }
}

// Without parent details the cap of ten decides, so 11 is flagged and 10 is not. With them the
// message names the parent's count, as for 6 against 5, and it does so for 12 against 15 as well.
// Text that is no number is held without a message.
TEST(UserFormFieldEditTest, AllowedDevicesNameTheParentsCountOrTheCapOfTen) {
    struct Row {
        const char* typed;
        qint64 parentCount; // 0: no parent details
        std::optional<QString> error;
    };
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
        // Only the third argument, the device count, matters here, so both credit amounts are
        // zero.
        if (row.parentCount > 0)
            s.parentPersonalDetails = parentDetails(0, 0, row.parentCount);
        // Starting with a message shown means that the rows expecting none prove it was removed,
        // not merely that none was added.
        s.error = q("Max allow device 10.");
        const UserFormFieldUpdate update = edit(s, "allowedDevice", q(row.typed));
        ASSERT_TRUE(update.state);
        EXPECT_EQ(update.state->allowedDevice, q(row.typed)) << "the value stays beside its message";
        EXPECT_EQ(update.state->error, row.error);
    }
}

TEST(UserFormFieldEditTest, CutOffMessagesAndTheAutoSquareOffLinkForClients) {
    // `autoSquareOff` is the value the trigger must have after the edit, whatever it was before.
    struct Row {
        const char* typed;
        std::optional<QString> error;
        bool autoSquareOff;
    };
    // The trigger follows whether the cut-off is a number above zero, not whether it is valid: 30
    // and 101 get a message and still switch it on, while 0, empty text and "abc" switch it off.
    // Empty text is the one case that switches it off without a message.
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
    // `close_only` is a bystander. It starts on and must stay on in each row, which shows that the
    // link touches one trigger only.
    client.adminTriggerDefinitions = {definition(1, "auto_square_off"), definition(2, "close_only")};
    client.triggerSettings = {{q("auto_square_off"), false}, {q("close_only"), true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        UserFormState s = client;
        // The trigger starts at the opposite of the expected value, so each row has to flip it.
        // For 75 it starts off and must end on; for 0 it starts on and must end off.
        s.triggerSettings.insert(q("auto_square_off"), !row.autoSquareOff);
        const UserFormFieldUpdate update = edit(s, "cutOff", q(row.typed));
        ASSERT_TRUE(update.state);
        EXPECT_EQ(update.state->error, row.error);
        EXPECT_EQ(update.state->triggerSettings.value(q("auto_square_off")), row.autoSquareOff);
        EXPECT_TRUE(update.state->triggerSettings.value(q("close_only")));
    }
    // The definition is present and 60 is a valid cut-off, so the user kind is the only reason
    // left for the trigger to stay off.
    UserFormState master = formOf("Master");
    master.adminTriggerDefinitions = {definition(1, "auto_square_off", "MASTER")};
    master.triggerSettings = {{q("auto_square_off"), false}};
    EXPECT_FALSE(edit(master, "cutOff", q("60")).state->triggerSettings.value(q("auto_square_off")))
        << "only the client kinds follow the cut-off";
    // Here the kind is right and the trigger has a setting, but `adminTriggerDefinitions` is left
    // unset, so the link has no definition to act on.
    UserFormState unloaded = formOf("Client");
    unloaded.triggerSettings = {{q("auto_square_off"), false}};
    EXPECT_FALSE(edit(unloaded, "cutOff", q("60")).state->triggerSettings.value(q("auto_square_off")))
        << "nothing follows before the definitions are loaded";
}

TEST(UserFormFieldEditTest, PasswordsAndUsernameSetTheirOwnMessages) {
    // The steps run in order on one state, each edit starting from the result of the last, because
    // the match check needs the password typed earlier.
    UserFormState s = formOf("Master");
    s = *edit(s, "password", q("abc")).state;
    EXPECT_FALSE(s.error) << "an empty confirmation is not compared";
    // "abd" differs from the stored "abc" in its last letter, so the message appears; the next
    // edit makes them equal and removes it.
    s = *edit(s, "confirmPassword", q("abd")).state;
    EXPECT_EQ(s.error, q("Password and confirm password do not match."));
    s = *edit(s, "confirmPassword", q("abc")).state;
    EXPECT_FALSE(s.error);

    s = *edit(s, "username", q("12345")).state;
    EXPECT_EQ(s.error, q("Username cannot be only numbers."));
    s = *edit(s, "username", q("anna1")).state;
    EXPECT_FALSE(s.error) << "its own message goes";
    // A message from another field is planted by hand. A username edit may remove only its own
    // message, or the user would lose sight of a credit problem that still stands.
    s.error = q("Credit must be <= parent credit (10).");
    s = *edit(s, "username", q("anna2")).state;
    EXPECT_EQ(s.error, q("Credit must be <= parent credit (10).")) << "another message stays";
}

TEST(UserFormFieldEditTest, SwitchesBrokerAndLeverage) {
    UserFormState s = formOf("Client");
    s.investorPasswordEnabled = true;
    s.investorPassword = q("a");
    s.confirmInvestorPassword = q("a");
    // The text "true" would convert to true through QVariant::toBool, so this holds only if the
    // edit checks the type as well as the value. Switching off also empties both investor
    // passwords.
    const UserFormState off = *edit(s, "investorPasswordEnabled", QVariant(q("true"))).state;
    EXPECT_FALSE(off.investorPasswordEnabled) << "only the boolean true switches on";
    EXPECT_TRUE(off.investorPassword.isEmpty() && off.confirmInvestorPassword.isEmpty());
    EXPECT_TRUE(edit(off, "investorPasswordEnabled", QVariant(true)).state->investorPasswordEnabled);

    // The three rental edits are chained so that the last one, the switch, shows that turning it
    // off keeps the quotas 4 and 9 typed before it.
    s.rentalQuota = RentalQuotaRules::adminCreate(q("ADMIN"));
    UserFormState rental = *edit(s, "rentalMasterQuota", q("4")).state;
    rental = *edit(rental, "rentalClientQuota", q("9")).state;
    rental = *edit(rental, "rentalSwitch", QVariant(false)).state;
    // The expected form starts from the same adminCreate call, so any rental field other than
    // these three must come through unchanged.
    RentalQuotaForm expected = RentalQuotaRules::adminCreate(q("ADMIN"));
    expected.masterQuota = q("4");
    expected.clientQuota = q("9");
    expected.switchOn = false;
    EXPECT_EQ(rental.rentalQuota, expected);

    // Blank text and an absent value both become "0", the id for no broker. Unlike the plain text
    // keys, a real choice is trimmed, so " 42 " is stored as "42".
    EXPECT_EQ(edit(s, "selectedBroker", q("  ")).state->brokerUserId, q("0"));
    EXPECT_EQ(edit(s, "selectedBroker", QVariant()).state->brokerUserId, q("0"));
    EXPECT_EQ(edit(s, "selectedBroker", q(" 42 ")).state->brokerUserId, q("42"));

    s.leverage = q("1:10");
    EXPECT_EQ(edit(s, "leverage", QVariant()).state->leverage, q("1:10")) << "absent keeps it";
    EXPECT_EQ(edit(s, "leverage", q("1:50")).state->leverage, q("1:50"));
}

TEST(UserFormFieldEditTest, MasterChoiceResetsTheParentsLimitsAndQueuesItsLoads) {
    // Every field that the choice must reset starts out filled, since a check for emptiness proves
    // nothing about a field that was empty from the start.
    UserFormState s = formOf("Master's Client");
    s.parentRole = q("MASTER");
    s.sessionActorProfileId = q("77");
    s.parentPersonalDetails = parentDetails(1, 1, 1, 1);
    s.parentTriggerSettingsByKey = {{q("close_only"), false}};
    s.adminTriggerDefinitions = {definition(1, "close_only")};
    s.allAdminTriggerDefinitions = s.adminTriggerDefinitions;
    s.brokerOptions = {q("5")};
    s.brokerUserId = q("5");
    s.parentExchangeAllowLoaded = true;
    s.exchangeAllowItems = {ExchangeAllowItem{q("1"), q("NSE"), {}, q("EQUITY")}};

    // The padded id is trimmed once and serves as both the selected master and the parent, so the
    // two can't differ by spaces.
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
    // The list is compared with its order, so moving a load to another place fails here just as
    // leaving one out does.
    EXPECT_EQ(chosen.followUps, (QList<UserFormFollowUp>{UserFormFollowUp::loadParentConstraints,
                                                         UserFormFollowUp::loadExchangeAllowDataForced,
                                                         UserFormFollowUp::loadBrokerOptions}));

    // The signed-in master can be recognised in two ways: "77" is the session's profile id held in
    // the state, and "anna" is in the list passed as the last argument. Either one empties the
    // choice and the parent.
    for (const char* own : {"77", "anna"}) {
        SCOPED_TRACE(own);
        const UserFormFieldUpdate self = edit(s, "selectedMaster", q(own), {q("anna")});
        EXPECT_EQ(self.state->selectedMaster, QString());
        EXPECT_FALSE(self.state->parentUserId);
        EXPECT_EQ(self.state->error, q("Master can't be empty."));
        EXPECT_TRUE(self.followUps.isEmpty()) << "nothing is loaded for the signed-in master";
    }

    // For a Master the choice still queues loads, but the parent already set, "3", is kept.
    UserFormState master = formOf("Master");
    master.parentUserId = q("3");
    const UserFormFieldUpdate forMaster = edit(master, "selectedMaster", q("9"));
    EXPECT_EQ(forMaster.state->parentUserId, q("3")) << "only a new Master's Client takes the master as parent";
    EXPECT_EQ(forMaster.followUps.size(), 2) << "no broker load outside the client kinds";
}

// The form starts on Beta with id 4 and a chosen master, so each case can show whether the server,
// its id and the master were replaced or kept.
TEST(UserFormFieldEditTest, ServerChoicesByNameIdAndPicker) {
    UserFormState s = formOf("Master's Client");
    s.serverIdByName = {{q("Alpha"), q("3")}};
    s.selectedServer = q("Beta");
    s.selectedServerId = q("4");
    s.selectedMaster = q("12");
    s.masterOptions = {q("12")};

    // The name is looked up in `serverIdByName`, giving 3 for Alpha. The chosen master and the
    // master options go with it, since they belonged to the previous server.
    const UserFormState byName = *edit(s, "selectedServer", q("Alpha")).state;
    EXPECT_EQ(byName.selectedServerId, q("3"));
    EXPECT_EQ(byName.selectedMaster, QString());
    EXPECT_TRUE(byName.masterOptions.isEmpty());
    EXPECT_EQ(edit(s, "selectedServer", q("Gamma")).state->selectedServerId, q("4")) << "no id: the old one stays";

    // The id is already 4, yet the master options are loaded again. The picker below behaves
    // differently: the same server with the same id queues nothing.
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
    // A changed name clears the master; a usable id that differs from the current one queues a
    // load. An id of 0 or "x" is unusable: a new server then ends up without an id, since 4
    // belonged to Beta, while Beta itself keeps 4.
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
        // The first row has spaces around its name, so the comparison uses the trimmed form; the
        // other names are unaffected by it.
        EXPECT_EQ(update.state->selectedServer, QString(q(row.serverName)).trimmed());
        EXPECT_EQ(update.state->selectedServerId, q(row.expectedId));
        EXPECT_EQ(update.state->selectedMaster == QString(), row.mastersCleared);
        EXPECT_EQ(!update.followUps.isEmpty(), row.reloads);
    }
    // The picker also records the pair of name and id, so a later choice of Gamma by name alone
    // can find 7.
    EXPECT_EQ(
        UserFormPersonalDetails::selectCreateUserServer(s, q("Gamma"), q("7")).state->serverIdByName.value(q("Gamma")),
        q("7"));
}

} // namespace
} // namespace brakenvale
