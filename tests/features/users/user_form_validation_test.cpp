// The checks before the personal details are saved: per kind and mode, the first message wins.
#include "tests/features/users/user_form_rules_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// ---- checks before the personal details are saved ----

UserFormState validMasterCreate() {
    // The base for the other fixtures. Its values have to pass together, because a row below
    // breaks one or more of them and expects the message for that break.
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
    // With this quota the rental check stays silent; the rental rows replace it to make the check
    // speak first.
    s.rentalQuota = RentalQuotaRules::hiddenForm(q("ADMIN"));
    return s;
}

// Turns the master fixture into a client under a MASTER parent. The chosen master 12 equals the
// parent id and differs from the session's profile id 77; a row below chooses 77 and is refused.
UserFormState validClientCreate(const char* kind = "Client") {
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
    UserFormState s = validMasterCreate();
    s.userType = q("Admin");
    return s;
}

// Takes the state by value, so the fixture passed in is copied or moved and the caller's own state
// keeps its mode.
UserFormState editOf(UserFormState s) {
    s.isEditMode = true;
    return s;
}

// Guards the table below: if a fixture failed by itself, a row could report that failure in place
// of the one it sets up.
TEST(UserFormValidationTest, TheFixturesPass) {
    for (const UserFormState& s :
         {validMasterCreate(), validClientCreate(), validClientCreate("Master's Client"), validAdminCreate(),
          editOf(validMasterCreate()), editOf(validClientCreate()), editOf(validAdminCreate())}) {
        SCOPED_TRACE(s.userType.toStdString() + (s.isEditMode ? " edit" : " create"));
        EXPECT_EQ(UserFormPersonalDetails::validate(s, true), std::nullopt);
    }
}

// Each row breaks its fixture in one or more ways; the message of the earliest check wins.
TEST(UserFormValidationTest, EachKindAndModeReportsTheFirstFailingCheckWithItsExactText) {
    struct Row {
        const char* name;
        std::function<UserFormState()> fixture;
        Mutation mutate;
        // Null means the state must pass validation in spite of the change.
        const char* message;
        bool showEquity = true;
    };
    const std::function<UserFormState()> master = validMasterCreate;
    // Wrapped in a lambda because a default argument is not part of a function's type, so
    // validClientCreate could not be stored directly as a callable without parameters.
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
             // Both the quota and the name are broken, so the expected quota message proves that
             // check runs ahead of the identity checks.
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
             // A count of 0 is refused with or without a parent, but here the text names the
             // parent's maximum of 4 and not the fixed 10.
             s.allowedDevice = q("0");
             s.parentPersonalDetails = parentDetails(0, 0, 4);
         },
         "Max login devices must be <= parent max (4)."},
        {"master: empty credit before credit limit", master,
         [](UserFormState& s) {
             // Clearing both fields fixes their order: credit is reported before the credit limit.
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
             // Parent caps of 5000 leave the fixture's credit of 1000 and limit of 500 valid, so
             // the equity value, 11 against a cap of 10, is what fails.
             s.parentPersonalDetails = parentDetails(5000, 5000);
             s.parentPersonalDetails->equityCreditLimitPerClient = 10;
             s.equityCreditLimit = q("11");
         },
         "Equity credit limit per client must be <= parent equity credit limit (10)."},
        {"master: investor password", master,
         [](UserFormState& s) {
             // The missing leverage would fail as well; the expected text puts the investor
             // password check before it.
             s.investorPasswordEnabled = true;
             s.leverage.reset();
         },
         "Investor password can't be empty."},
        {"master: investor confirmation", master,
         [](UserFormState& s) {
             // The confirmation is left unset, so an empty confirmation is reported as empty and
             // not as a mismatch.
             s.investorPasswordEnabled = true;
             s.investorPassword = q("i");
         },
         "Confirm investor password can't be empty."},
        {"master: investor passwords differ", master,
         [](UserFormState& s) {
             s.investorPasswordEnabled = true;
             // One-letter values get past the empty checks, so the difference between the two is
             // what remains to report.
             s.investorPassword = q("i");
             s.confirmInvestorPassword = q("j");
         },
         "Investor password and confirm investor password do not match."},
        {"master: leverage missing", master, [](UserFormState& s) { s.leverage.reset(); }, "Leverage can't be empty."},
        {"master: leverage unreadable", master, [](UserFormState& s) { s.leverage = q("1:abc"); },
         "Leverage can't be empty."},
        {"master: leverage names the smaller cap", master,
         [](UserFormState& s) {
             // 200 exceeds both the parent's 100 and the trade settings' 50, and the message must
             // name the smaller, 50.
             s.leverage = q("1:200");
             s.parentPersonalDetails = parentDetails(5000, 0, 0, 100);
             s.maxTradeSettingsLeverage = 50;
         },
         "Leverage must be <= parent leverage (50)."},
        {"master: leverage not offered names itself", master,
         [](UserFormState& s) {
             // No numeric cap is set here. 1:100 fails because the offered list lacks it, and the
             // number in the message is then the chosen 100 itself.
             s.leverage = q("1:100");
             s.leverageOptions = {q("1:1"), q("1:10")};
         },
         "Leverage must be <= parent leverage (100)."},
        {"master: devices over a parent count above ten", master,
         [](UserFormState& s) {
             // 2 is within the fixed range of ten but over this parent's 1, so the parent's number
             // is the one reported.
             s.parentPersonalDetails = parentDetails(5000, 5000, 1);
             s.allowedDevice = q("2");
         },
         "Max login devices must be <= parent max (1)."},
        {"master: server name unknown", master,
         [](UserFormState& s) {
             // The name has no entry in serverIdByName, so it leads to no id and counts as an
             // empty server.
             s.selectedServer = q("Nowhere");
             s.remark = q("a b");
         },
         "Server can't be empty."},
        {"master: remark", master, [](UserFormState& s) { s.remark = q("a-b"); },
         "Remark can only contain letters and numbers."},

        // client kinds, create
        {"client: investor password before credit", client,
         [](UserFormState& s) {
             // For a client the investor password is checked before the credit, which is cleared
             // as well.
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
             // Too high a cut-off gets the range text, while 30 in the row above gets the "at
             // least 50%" text. The cleared leverage shows that the cut-off is checked first.
             s.cutOff = q("101");
             s.leverage.reset();
         },
         "Cut off must be between 50% and 100%."},
        {"client: leverage before server", client,
         [](UserFormState& s) {
             // Leverage and both server fields are missing, and leverage has to be named first.
             s.leverage.reset();
             s.selectedServerId.reset();
             s.selectedServer.reset();
         },
         "Leverage can't be empty."},
        {"client: server from the session", client,
         [](UserFormState& s) {
             // With neither an id nor a name chosen, the session's server 7 fills in and the form
             // passes; the next row is the same without it and fails.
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
             // The parent id has to go too, since it can stand in for the chosen master, as the
             // client edit rows show.
             s.selectedMaster.reset();
             s.parentUserId.reset();
         },
         "Master can't be empty."},
        {"client: remark after the master", client, [](UserFormState& s) { s.remark = q("#"); },
         "Remark can only contain letters and numbers."},
        {"master's client: master before server", mastersClient,
         [](UserFormState& s) {
             // A blank master counts as none. The server name is missing as well, so the order of
             // the two checks is what this row settles.
             s.selectedMaster = q(" ");
             s.parentRole = q("ADMIN");
             s.selectedServer.reset();
         },
         "Master can't be empty."},
        {"master's client: server name under an admin", mastersClient,
         [](UserFormState& s) {
             // The fixture's selectedServerId is still 3, so under an ADMIN parent an id alone is
             // not enough: the server name itself is required.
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
             // Zero seats are left and the name is empty; the quota is reported first, as it is
             // for a master.
             s.rentalQuota = RentalQuotaRules::clientSeat(0, q("MASTER"));
             s.name.clear();
         },
         "insufficient client quota"},

        // Admin, create
        {"admin: identity", admin, [](UserFormState& s) { s.username = q("42"); }, "Username cannot be only numbers."},
        {"admin: credit and leverage unchecked", admin,
         [](UserFormState& s) {
             // An Admin passes without credit, leverage or server, and even with the same quota
             // form that stops the master in the first row.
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
             // 10 is the upper end of the fixed range, where 11 fails in the row above, so this
             // value gets through to the parent's cap of 5.
             s.allowedDevice = q("10");
             s.parentPersonalDetails = parentDetails(0, 0, 5);
         },
         "Max login devices must be <= parent max (5)."},
        {"admin edit: no identity checks", adminEdit,
         [](UserFormState& s) {
             // Both would stop a create; an edit does not check them.
             s.username.clear();
             s.password.clear();
         },
         nullptr},
        {"master edit: credit is not checked", masterEdit, [](UserFormState& s) { s.credit.clear(); }, nullptr},
        {"master edit: credit limit under an admin", masterEdit, [](UserFormState& s) { s.creditLimit.clear(); },
         "Credit limit can't be empty."},
        {"master edit: credit limit not editable under a master", masterEdit,
         [](UserFormState& s) {
             // The same empty credit limit fails in the row above under ADMIN. Under a MASTER
             // parent the field cannot be edited, so it must not block the save.
             s.parentRole = q("MASTER");
             s.creditLimit.clear();
         },
         nullptr},
        {"master edit: equity hidden", masterEdit, [](UserFormState& s) { s.equityCreditLimit = q("x"); }, nullptr,
         false},
        {"master edit: devices before leverage", masterEdit,
         [](UserFormState& s) {
             // 0 devices and no leverage: the device range is reported first.
             s.allowedDevice = q("0");
             s.leverage.reset();
         },
         "Max allow device 10."},
        {"master edit: leverage", masterEdit, [](UserFormState& s) { s.leverage.reset(); }, "Leverage can't be empty."},
        {"client edit: cut-off before leverage", clientEdit,
         [](UserFormState& s) {
             // Text that is not a number gets the same range message as 101 does on create, again
             // ahead of the missing leverage.
             s.cutOff = q("abc");
             s.leverage.reset();
         },
         "Cut off must be between 50% and 100%."},
        {"client edit: master selector under an admin", clientEdit,
         [](UserFormState& s) {
             // The parent id 12 is still set but does not replace the selection under ADMIN; the
             // next row shows that it does under a MASTER parent.
             s.parentRole = q("ADMIN");
             s.selectedMaster.reset();
         },
         "Master can't be empty."},
        {"client edit: parent id stands in under a master", clientEdit,
         [](UserFormState& s) { s.selectedMaster.reset(); }, nullptr},
        {"client edit: credit and passwords unchecked", clientEdit,
         [](UserFormState& s) {
             s.credit.clear();
             // This no longer matches the confirmation pw1, which would fail a create, so passing
             // shows that the comparison is left out on an edit.
             s.password = q("x");
         },
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Built anew for each row, so no change carries over to the next.
        UserFormState s = row.fixture();
        row.mutate(s);
        // The null message becomes nullopt here, before q could be given a null pointer.
        const std::optional<QString> expected =
            row.message ? std::optional<QString>(q(row.message)) : std::optional<QString>();
        EXPECT_EQ(UserFormPersonalDetails::validate(s, row.showEquity, {q("anna")}), expected);
    }
}

// Pins the order in which a new user's server is found: the chosen id, then the chosen name
// through the map, and the session's server just when no name was chosen.
TEST(UserFormValidationTest, CreateServerResolution) {
    struct Row {
        const char* name;
        Mutation mutate;
        std::optional<qint64> id;
    };
    const Row rows[] = {
        {"chosen id wins", [](UserFormState& s) { s.selectedServerId = q(" 5 "); }, 5},
        {"no name: the session's server", [](UserFormState& s) { s.sessionServerId = q("7"); }, 7},
        {"name in the map",
         [](UserFormState& s) {
             // The trailing space must not prevent the match. The session's 7 is set to show that
             // a name found in the map wins over it, giving 3.
             s.selectedServer = q("Alpha ");
             s.sessionServerId = q("7");
         },
         3},
        {"name matched ignoring case", [](UserFormState& s) { s.selectedServer = q("alpha"); }, 3},
        {"unknown name: none, not the session's",
         [](UserFormState& s) {
             // A name that matches nothing gives no id, although the session offers 7; falling
             // back would quietly put the user on a server nobody chose.
             s.selectedServer = q("Nowhere");
             s.sessionServerId = q("7");
         },
         std::nullopt},
        {"id 0 falls through",
         [](UserFormState& s) {
             // 0 does not count as a server id, so the lookup goes on to the name and finds 3.
             s.selectedServerId = q("0");
             s.selectedServer = q("Alpha");
         },
         3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts from the bare form and not from validMasterCreate, whose preset server name would
        // keep the session row from reaching the session's 7.
        UserFormState s = formOf("Master");
        // The map holds the name with and without a leading space, both leading to 3, so the
        // result does not depend on which entry matches.
        s.serverIdByName = {{q(" Alpha"), q("3")}, {q("Alpha"), q("3")}};
        row.mutate(s);
        EXPECT_EQ(UserFormPersonalDetails::resolvedCreateServerId(s), row.id);
    }
}

} // namespace
} // namespace brakenvale
