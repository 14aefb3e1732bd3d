// The user form's sharing, rental seats and creation defaults.
#include "tests/features/users/user_form_rules_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// ---- profit-and-loss sharing ----

TEST(UserFormSharingTest, ChecksInOrderWithZeroAcceptedAndTheUplineBound) {
    // A null message means the shares are accepted, and a null parent leaves the form without a
    // parent id.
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
    // The room is 100 minus the upline's share. With 30 above, 70 passes and 71 is refused; with
    // 60 above, brokerage of 41 is over the limit of 40. Each share is held against its own upline
    // figure. The last row has valid shares, so only the missing parent can stop it.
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
        if (row.parent)
            s.parentUserId = q(row.parent);
        // The null case needs its own branch: q(nullptr) would give an optional that holds a null
        // string, which is not equal to an empty optional.
        const std::optional<QString> expected =
            row.message ? std::optional<QString>(q(row.message)) : std::optional<QString>();
        EXPECT_EQ(UserFormSharingRules::validate(s), expected);
    }
}

TEST(UserFormSharingTest, CreateDefaultsAndTheUplineSharesOfTheDraft) {
    UserFormState s = formOf("Master");
    s.error = q("old");
    // Blank shares are written into the form as "0", so the draft holds what the form shows. The
    // result is empty when there is nothing to fill in.
    const std::optional<UserFormState> committed = UserFormSharingRules::commitCreateDefaults(s);
    ASSERT_TRUE(committed);
    EXPECT_EQ(committed->plSharing, q("0"));
    EXPECT_EQ(committed->brokerageSharing, q("0"));
    EXPECT_FALSE(UserFormSharingRules::commitCreateDefaults(*committed)) << "nothing changes, nothing emitted";
    // Only the creation of a master gets these defaults: an edit must not fill in a share that was
    // cleared, and a client has no shares to set.
    EXPECT_FALSE(UserFormSharingRules::commitCreateDefaults(formOf("Master", true)));
    EXPECT_FALSE(UserFormSharingRules::commitCreateDefaults(formOf("Client")));
    // A blank text counts as 0, and spaces around a number are ignored.
    EXPECT_EQ(UserFormSharingRules::sharePercent(q(" ")), 0);
    EXPECT_EQ(UserFormSharingRules::sharePercent(q(" 12 ")), 12);

    UserCreateDraft draft;
    // The 99 in the sharing section is there to be ignored: the upline's shares are read from
    // personal_details alone. One is a text with spaces and the other a number with a fraction,
    // and both forms have to be read, giving 30 and 12.5.
    draft.sections = {
        UserCreateDraftSection{{}, q("profit_loss_sharing"), QJsonObject{{"upper_pl_share_pct", 99}}},
        UserCreateDraftSection{{},
                               q("personal_details"),
                               QJsonObject{{"upper_pl_share_pct", q(" 30 ")}, {"upper_brokerage_share_pct", 12.5}}}};
    EXPECT_EQ(UserFormSharingRules::upperSharePercentsFromDraft(draft), (std::pair<double, double>{30, 12.5}));
    // Whatever is not a finite number counts as 0, so letters, a bool or "inf" can't upset the sum
    // with the upline's share.
    EXPECT_EQ(UserFormSharingRules::numFromPayload(QJsonValue(q("x"))), 0);
    EXPECT_EQ(UserFormSharingRules::numFromPayload(QJsonValue(true)), 0);
    EXPECT_EQ(UserFormSharingRules::numFromPayload(QJsonValue(q("inf"))), 0) << "no share is infinite";
    // A draft without sections gives no upline shares, which leaves the full 100 open.
    EXPECT_EQ(UserFormSharingRules::upperSharePercentsFromDraft(UserCreateDraft{}), (std::pair<double, double>{0, 0}));
}

// ---- rental seats ----

RentalQuotaForm assignForm(bool create, std::optional<qint64> master, std::optional<qint64> client,
                           std::optional<qint64> parentMasterLeft, std::optional<qint64> parentClientLeft,
                           qint64 usedMaster = 0, qint64 usedClient = 0) {
    // For the parent's seats, no value and 0 mean different things: no value sets no bound, while
    // 0 says that nothing is left. The stored quotas are left out when creating, because a new
    // user has none yet.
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
    // Of 5 and 5 seats, 2 and 4 are in use, so an administrator can't lower the client quota to 3
    // even though the master quota stays at 5.
    RentalQuota used;
    used.enabled = true;
    used.masterQuota = 5;
    used.clientQuota = 5;
    used.usedMasterQuota = 2;
    used.usedClientQuota = 4;
    // The form is what the mode starts with; master and client are the texts typed over it before
    // it is checked.
    struct Row {
        const char* name;
        RentalQuotaForm form;
        const char* master;
        const char* client;
        const char* message;
    };
    // A creation needs one master seat more than the quota typed: with 3 left, 2 passes and 3 is
    // refused, and with 0 left even blank fields are refused. An edit needs only what it adds:
    // from 4 to 6 takes 2, too many when 1 is left, while clients from 6 to 8 just fit into 2. An
    // unchanged edit therefore passes with no seats left at all.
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
        // The missing last argument leaves the form's switch as it was; the two texts replace what
        // the form held.
        const RentalQuotaForm form = RentalQuotaRules::copyWith(row.form, q(row.master), q(row.client), std::nullopt);
        const std::optional<QString> expected =
            row.message ? std::optional<QString>(q(row.message)) : std::optional<QString>();
        EXPECT_EQ(RentalQuotaRules::validate(form), expected);
    }
    RentalQuotaForm off = RentalQuotaRules::admin(used, q("ADMIN"));
    // The texts would both be refused if the switch were on, so a pass can only come from the
    // switch.
    off = RentalQuotaRules::copyWith(off, q(""), q("x"), false);
    EXPECT_EQ(RentalQuotaRules::validate(off), std::nullopt) << "switched off skips every check";
    // Switched off, the request is the default one, and the blank and the "x" in the fields are
    // dropped, not reported.
    EXPECT_EQ(RentalQuotaRules::adminUpdateRequest(off).request, UpdateRentalQuotaRequest{});
    // Switched on again, the texts count once more: " 7 " is trimmed and sent as 7.
    const RentalQuotaForm on = RentalQuotaRules::copyWith(off, q(" 7 "), q("8"), true);
    EXPECT_EQ(RentalQuotaRules::adminUpdateRequest(on).request, (UpdateRentalQuotaRequest{true, 7, 8}));
    // A field that can't be sent gives an error in place of a request, with the same text that
    // validation shows.
    EXPECT_EQ(RentalQuotaRules::adminUpdateRequest(RentalQuotaRules::copyWith(on, q(""), {}, {})).error,
              q("master_quota and client_quota are required"));
}

TEST(RentalQuotaRulesTest, OnlyAnAssignmentThatChangedIsAttached) {
    // When creating, nothing is stored to compare with, so valid counts are attached as they are.
    const RentalQuotaForm create = RentalQuotaRules::copyWith(assignForm(true, {}, {}, 5, 5), q("2"), q("3"), {});
    EXPECT_EQ(RentalQuotaRules::attachMasterQuota(create), 2);
    EXPECT_EQ(RentalQuotaRules::attachClientQuota(create), 3);
    // A blank field attaches nothing; it is not sent as 0.
    EXPECT_FALSE(RentalQuotaRules::attachMasterQuota(RentalQuotaRules::copyWith(create, q(""), {}, {})));
    // The form starts with the stored 4 and 6 as its texts, so it does not count as changed until
    // one of them is typed over.
    const RentalQuotaForm unchanged = assignForm(false, 4, 6, 5, 5);
    EXPECT_FALSE(RentalQuotaRules::changed(unchanged));
    EXPECT_FALSE(RentalQuotaRules::attachMasterQuota(unchanged));
    // Only the client field is typed, from 6 to 7; the empty arguments keep the rest of the form.
    EXPECT_EQ(RentalQuotaRules::attachClientQuota(RentalQuotaRules::copyWith(unchanged, {}, q("7"), {})), 7);
    const RentalQuotaForm admin = RentalQuotaRules::copyWith(RentalQuotaRules::adminCreate({}), q("1"), q("1"), {});
    EXPECT_FALSE(RentalQuotaRules::attachMasterQuota(admin)) << "only the assignment mode attaches";
    // Copying with no arguments gives the same form, so the loaded flag alone decides the result:
    // seats are not sent while the form is still loading.
    RentalQuotaForm loading = RentalQuotaRules::copyWith(create, {}, {}, {});
    loading.loaded = false;
    EXPECT_FALSE(RentalQuotaRules::shouldAttachToPayload(loading));
    // A blank count is shown as a dash.
    EXPECT_EQ(RentalQuotaRules::seatText(q("  ")), q("-"));
}

TEST(RentalQuotaRulesTest, TheFormFollowsKindModeAndActorRole) {
    // In the calls below, the third argument of formFor stands for the quota read under ownQuotaId
    // and the fourth for the one read under parentQuotaId. The counts all differ, so a mixed-up
    // field would show.
    RentalQuota enabled;
    enabled.enabled = true;
    enabled.masterQuota = 8;
    enabled.clientQuota = 20;
    enabled.remainingMasterQuota = 3;
    enabled.remainingClientQuota = 11;
    enabled.usedClientQuota = 9;
    // Keeps all the counts and turns off only the flag, so any difference in the forms comes from
    // the flag.
    RentalQuota disabled = enabled;
    disabled.enabled = false;

    UserFormState adminCreatesMaster = formOf("Master");
    adminCreatesMaster.parentRole = q("ADMIN");
    adminCreatesMaster.sessionActorProfileId = q("1");
    // An administrator hands out seats without a pool of its own, so there is nothing to read
    // before the form can be shown.
    EXPECT_EQ(UserFormRentalRules::readsFor(adminCreatesMaster, {}).ownQuotaId, std::nullopt) << "no read";
    EXPECT_EQ(UserFormRentalRules::formFor(adminCreatesMaster, {}, {}, {}), RentalQuotaRules::adminCreate(q("ADMIN")));

    UserFormState client = formOf("Client");
    client.parentRole = q("MASTER");
    client.parentUserId = q("12");
    // For a new client, the id to read is the parent's: the client will take one of that master's
    // seats, and 11 of those are left.
    EXPECT_EQ(UserFormRentalRules::readsFor(client, {}).ownQuotaId, q("12"));
    EXPECT_EQ(UserFormRentalRules::formFor(client, {}, enabled, {}), RentalQuotaRules::clientSeat(11, q("MASTER")));
    // With rental off, or no quota to be had, a new client needs no seat and the form is hidden.
    EXPECT_EQ(UserFormRentalRules::formFor(client, {}, disabled, {}).mode, RentalQuotaMode::hidden);
    EXPECT_EQ(UserFormRentalRules::formFor(client, {}, std::nullopt, {}).mode, RentalQuotaMode::hidden);
    // The hidden form still counts as loaded; whoever waits for the rental form to finish would
    // otherwise wait on.
    EXPECT_TRUE(UserFormRentalRules::formFor(client, {}, std::nullopt, {}).loaded);

    UserFormState masterUnderMaster = formOf("Master");
    masterUnderMaster.parentRole = q("MASTER");
    masterUnderMaster.sessionActorProfileId = q("12");
    const RentalQuotaForm bounded = UserFormRentalRules::formFor(masterUnderMaster, {}, enabled, {});
    // Under a master, what remains of the parent's quota is used twice, as the bound for the new
    // seats and as the remaining count to show. Comparing whole forms checks both.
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
    // With the parent's rental off, seats can still be assigned but nothing bounds them, and the
    // disabled quota's remaining 3 is shown as 0.
    const RentalQuotaForm unbounded = UserFormRentalRules::formFor(masterUnderMaster, {}, disabled, {});
    EXPECT_EQ(unbounded.mode, RentalQuotaMode::assignSeats);
    EXPECT_FALSE(unbounded.parentMasterSeatsLeft || unbounded.parentClientSeatsLeft);
    EXPECT_EQ(unbounded.remainingMasterQuota, 0);

    UserFormState editMaster = formOf("Master", true);
    editMaster.rentalQuota.parentRole = q("ADMIN");
    editMaster.parentUserId = q("5");
    // The account type holds both words, sub and main, and must be read as a sub-master, whose
    // parent's quota is needed as well.
    editMaster.userData = QVariantMap{{"id", 40}, {"accountType", q("sub-main")}};
    EXPECT_EQ(UserFormRentalRules::readsFor(editMaster, {}).parentQuotaId, q("5")) << "SUB wins over MAIN";
    const RentalQuotaForm subEdit = UserFormRentalRules::formFor(editMaster, {}, enabled, disabled);
    EXPECT_EQ(subEdit.mode, RentalQuotaMode::assignSeats);
    // The stored 8 is kept as a number, to tell later whether the seats changed, and as the text
    // that fills the field.
    EXPECT_EQ(subEdit.storedMasterQuota, 8);
    EXPECT_EQ(subEdit.masterQuota, q("8"));
    EXPECT_FALSE(subEdit.isCreate);
    // The role passed as an argument decides here: the form's own parentRole already said ADMIN
    // above, yet the account type still made it a sub-master.
    EXPECT_EQ(UserFormRentalRules::formFor(editMaster, q("ADMIN"), enabled, {}),
              RentalQuotaRules::admin(enabled, q("ADMIN")))
        << "an administrator parent makes it a main master";
    // Without an id there is no quota that could be read or written, so the form is hidden even
    // for a main master.
    editMaster.userData = QVariantMap{{"account_type", q("Main Master")}};
    EXPECT_EQ(UserFormRentalRules::formFor(editMaster, {}, enabled, {}).mode, RentalQuotaMode::hidden)
        << "no profile id";
    // The id may also come as profile_id, and spaces around it are removed.
    editMaster.userData = QVariantMap{{"profile_id", q(" 40 ")}, {"account_type", q("Main Master")}};
    EXPECT_EQ(UserFormRentalRules::readsFor(editMaster, {}).ownQuotaId, q("40"));
    // No quota was read, yet the administrator's form stays, unlike a client's, so that seats can
    // be given to a master who has none.
    EXPECT_EQ(UserFormRentalRules::formFor(editMaster, {}, std::nullopt, {}).mode, RentalQuotaMode::adminMainMaster);

    UserFormState editClient = formOf("Client", true);
    editClient.userData = QVariantMap{{"id", 40}};
    // A client takes its seat when it is created, so changing one needs no quota.
    EXPECT_FALSE(UserFormRentalRules::readsFor(editClient, {}).ownQuotaId) << "a client's edit reads nothing";
    EXPECT_EQ(UserFormRentalRules::formFor(editClient, {}, enabled, {}).mode, RentalQuotaMode::hidden);
}

// ---- creation defaults and parent ids ----

TEST(UserCreationDefaultsTest, ParentIdsOfTheSignedInUser) {
    // Shows the order of the sources: "0" counts as no id and is passed over, and then the 41
    // given separately wins over the 7 in the session data. Without it the 7 is used, then the 9,
    // and at the very end "0".
    EXPECT_EQ(UserCreationParentId::sessionParentProfileId(SessionUserData{q("0"), q("7"), {}}, q("41"), {}), q("41"));
    EXPECT_EQ(UserCreationParentId::sessionParentProfileId(SessionUserData{{}, q(" 7 "), {}}, {}, q("9")), q("7"));
    EXPECT_EQ(UserCreationParentId::sessionParentProfileId(std::nullopt, {}, q("9")), q("9"));
    EXPECT_EQ(UserCreationParentId::sessionParentProfileId(std::nullopt, {}, {}), q("0"));

    const QSet<QString> session{q("41"), q("anna")};
    // Letter case and outer spaces do not matter. The 5 is not in the session set but equals the
    // actor's id, which is enough, while "0" and a blank do not match even where they are listed.
    EXPECT_TRUE(UserCreationParentId::isSessionActorId(q("ANNA"), {}, session));
    EXPECT_TRUE(UserCreationParentId::isSessionActorId(q(" 5 "), q("5"), session));
    EXPECT_FALSE(UserCreationParentId::isSessionActorId(q("0"), q("0"), {q("0")}));
    EXPECT_FALSE(UserCreationParentId::isSessionActorId(q("  "), {}, session));

    // An empty id means that no master could be determined.
    struct Row {
        const char* kind;
        std::optional<QString> parent;
        std::optional<QString> selected;
        std::optional<qint64> id;
    };
    // A Master's Client has to have its master picked: "0" or "x" gives none and does not fall
    // back to the parent 12. A plain Client does fall back to 12 when nothing is picked, but a
    // picked 9 comes first.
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

    // This call passes since 41 is in the session, the role is MASTER and the kind is Master's
    // Client. The two refusals after it each change one argument, first the leading flag and then
    // the role.
    EXPECT_TRUE(UserCreationParentId::isMastersClientUsingLoginMaster(false, 41, q("MASTER"), {}, {},
                                                                      q("Master's Client"), session));
    EXPECT_FALSE(UserCreationParentId::isMastersClientUsingLoginMaster(true, 41, q("MASTER"), {}, {},
                                                                       q("Master's Client"), session));
    EXPECT_FALSE(UserCreationParentId::isMastersClientUsingLoginMaster(false, 41, q("ADMIN"), {}, {},
                                                                       q("Master's Client"), session));
    EXPECT_TRUE(UserCreationParentId::isMastersClientUsingLoginMaster(false, 5, q("MASTER"), q("5"), {},
                                                                      q("Master's Client"), {}))
        << "the parent id stands in for the actor";

    // For an administrator the given id becomes both the parent and the actor. For a master only
    // the actor is set, and the parent stays open.
    const auto adminSession = UserCreationParentId::mastersClientCreateParents(false, q("3"));
    EXPECT_EQ(adminSession.parentUserId, q("3"));
    EXPECT_EQ(adminSession.sessionActorProfileId, q("3"));
    const auto masterSession = UserCreationParentId::mastersClientCreateParents(true, q("3"));
    EXPECT_FALSE(masterSession.parentUserId);
    EXPECT_EQ(masterSession.sessionActorProfileId, q("3"));
}

TEST(UserCreationDefaultsTest, LeverageDevicesAndCredit) {
    // A maximum of 0 means that no limit is known, so the standard choices are offered instead of
    // an empty list.
    EXPECT_EQ(ParentUserConstraintsUtil::leverageOptionsUpTo(0), UserFormState::defaultLeverageOptions());
    EXPECT_EQ(ParentUserConstraintsUtil::leverageOptionsUpTo(3), (QStringList{q("1:1"), q("1:2"), q("1:3")}));
    // The list ends at 10000 however high the limit is, which keeps it from growing with any
    // number the server sends.
    const QStringList many = ParentUserConstraintsUtil::leverageOptionsUpTo(20000);
    EXPECT_EQ(many.size(), 10000);
    EXPECT_EQ(many.last(), q("1:10000"));

    struct Row {
        std::optional<QString> chosen;
        std::optional<QString> expected;
    };
    const QStringList defaults = UserFormState::defaultLeverageOptions();
    // A leverage that is not offered goes down to the next offer below it: 75 becomes 50 and 25
    // becomes 10. Both 0 and 99999 end up at 1:500, and a blank choice becomes no choice.
    const Row rows[] = {
        {q("1:75"), q("1:50")}, {q("1:0"), q("1:500")},       {q("1:100"), q("1:100")},   {q("1:25"), q("1:10")},
        {q(" "), std::nullopt}, {std::nullopt, std::nullopt}, {q("1:99999"), q("1:500")},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ParentUserConstraintsUtil::normalizeLeverageSelection(row.chosen, defaults), row.expected)
            << row.chosen.value_or(q("<none>")).toStdString();
    EXPECT_EQ(ParentUserConstraintsUtil::normalizeLeverageSelection(q(" "), {}), q(" ")) << "no offers: unchanged";
    EXPECT_EQ(ParentUserConstraintsUtil::normalizeLeverageSelection(q("1:3000000000"), {q("1:1"), q("1:2")}), q("1:2"))
        << "too far below never qualifies";

    // A count above the limit is cut to it, so 5 becomes 3, and "02" is rewritten as "2". Letters
    // are left as typed, for validation to report.
    EXPECT_EQ(ParentUserConstraintsUtil::normalizeAllowedDevice(q(" 5 "), 3), q("3"));
    EXPECT_EQ(ParentUserConstraintsUtil::normalizeAllowedDevice(q("abc"), 3), q("abc"));
    EXPECT_EQ(ParentUserConstraintsUtil::normalizeAllowedDevice(q("02"), 3), q("2"));
    // At most ten choices are offered, even with a limit of 12, and a limit of 0 offers none.
    EXPECT_EQ(ParentUserConstraintsUtil::allowedDeviceOptionsUpTo(12).size(), 10);
    EXPECT_TRUE(ParentUserConstraintsUtil::allowedDeviceOptionsUpTo(0).isEmpty());
    // The number after the colon counts, or the whole text if there is no colon; what can't be
    // read gives 0.
    EXPECT_EQ(ParentUserConstraintsUtil::leverageValue(q(" 1:500 ")), 500);
    EXPECT_EQ(ParentUserConstraintsUtil::leverageValue(q("500")), 500);
    EXPECT_EQ(ParentUserConstraintsUtil::leverageValue(q("1:abc")), 0);

    // The opening credit depends on the kind of user and is empty for an admin, and also when the
    // first argument is true.
    EXPECT_EQ(MasterCreatePersonalDefaults::initialCredit(false, q("Master")), q("10000000"));
    EXPECT_EQ(MasterCreatePersonalDefaults::initialCredit(false, q("Master's Client")), q("100000"));
    EXPECT_EQ(MasterCreatePersonalDefaults::initialCredit(false, q("Admin")), QString());
    EXPECT_EQ(MasterCreatePersonalDefaults::initialCredit(true, q("Client")), QString());
    // The opening 10000000 counts as untouched and gives way to the limit of 500000, as a blank
    // does. A typed 750000 is kept although it is above that limit, and a limit of 0 fills in
    // nothing.
    EXPECT_EQ(MasterCreatePersonalDefaults::creditForMasterCreate(q("10000000"), 500000.0), q("500000"));
    EXPECT_EQ(MasterCreatePersonalDefaults::creditForMasterCreate(q(""), 1250.5), q("1250.5"));
    EXPECT_EQ(MasterCreatePersonalDefaults::creditForMasterCreate(q("750000"), 500000.0), q("750000"));
    EXPECT_EQ(MasterCreatePersonalDefaults::creditForMasterCreate(q(""), 0.0), QString());
    EXPECT_TRUE(MasterCreatePersonalDefaults::isMasterUnderMaster(false, q("MASTER"), q("Master")));
    EXPECT_FALSE(MasterCreatePersonalDefaults::isMasterUnderMaster(false, q("ADMIN"), q("Master")));

    using Pair = std::optional<std::pair<QString, QString>>;
    // The pair is the two shares to write back, and an empty result means there is nothing to
    // change. " 5" is returned as "5" because of its space, while "5" and "10" are already in
    // their final form. A client gets no shares.
    EXPECT_EQ(MasterCreatePersonalDefaults::pendingShareDefaults(q(""), false, q(""), q("Master")),
              (Pair{{q("0"), q("0")}}));
    EXPECT_EQ(MasterCreatePersonalDefaults::pendingShareDefaults(q("5"), false, q("10"), q("Master")), Pair{});
    EXPECT_EQ(MasterCreatePersonalDefaults::pendingShareDefaults(q(" 5"), false, q("10"), q("Master")),
              (Pair{{q("5"), q("10")}}));
    EXPECT_EQ(MasterCreatePersonalDefaults::pendingShareDefaults(q(""), false, q(""), q("Client")), Pair{});
}

} // namespace
} // namespace brakenvale
