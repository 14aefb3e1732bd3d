// The parent's limits and master choices in the user form, and its trigger switches.
#include "tests/features/users/user_form_rules_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// ---- parent limits and master choices ----

TEST(UserFormParentRulesTest, WhoseLimitsApply) {
    // The id and the load flag are checked apart because a parent can be known without its limits
    // being fetched: the first and last rows give an id with loads false. An id of nullopt means
    // that nobody's limits apply.
    struct Row {
        const char* name;
        Mutation mutate;
        std::optional<QString> id;
        bool loads;
    };
    const Row rows[] = {
        {"master under admin: id but no load",
         [](UserFormState& s) {
             // The padded " 4 " comes back as "4", so the id is trimmed before use. The role is
             // written in lower case here, while the next row uses upper case.
             s.userType = q("Master");
             s.parentUserId = q(" 4 ");
             s.parentRole = q("super_admin");
         },
         q("4"), false},
        {"master under master",
         [](UserFormState& s) {
             s.userType = q("Master");
             s.parentUserId = q("4");
             // The parent is 4 as above, but its role is now MASTER, and that turns the load on.
             s.parentRole = q("MASTER");
         },
         q("4"), true},
        {"admin with parent 0",
         [](UserFormState& s) {
             s.userType = q("Admin");
             // "0" counts as having no parent, so the result is nullopt and not the text "0".
             s.parentUserId = q("0");
         },
         std::nullopt, false},
        {"master's client: chosen master",
         [](UserFormState& s) {
             s.userType = q("Master's Client");
             // The chosen master 9 is not the signed-in profile 77, so the limits of 9 must be
             // fetched.
             s.selectedMaster = q("9");
             s.sessionActorProfileId = q("77");
         },
         q("9"), true},
        {"master's client: the signed-in master",
         [](UserFormState& s) {
             s.userType = q("Master's Client");
             // The choice equals sessionActorProfileId, which gives neither an id nor a load.
             s.selectedMaster = q("77");
             s.sessionActorProfileId = q("77");
         },
         std::nullopt, false},
        {"client under a master without a choice",
         [](UserFormState& s) {
             s.userType = q("Client");
             s.parentRole = q("MASTER");
             // With selectedMaster unset, parentUserId stands in for it, because the parent's role
             // is MASTER.
             s.parentUserId = q("12");
         },
         q("12"), true},
        {"client under an admin without a choice",
         [](UserFormState& s) {
             s.userType = q("Client");
             // The role is the one difference from the row above, and it is enough to drop parent
             // 12.
             s.parentRole = q("ADMIN");
             s.parentUserId = q("12");
         },
         std::nullopt, false},
        {"client edit falls back to the parent",
         [](UserFormState& s) {
             s.userType = q("Client");
             // This is the admin parent of the previous row again. Edit mode brings the id 12
             // back, yet still asks for no load.
             s.isEditMode = true;
             s.parentRole = q("ADMIN");
             s.parentUserId = q("12");
         },
         q("12"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh state for each row keeps the fields set by one mutation out of the next.
        UserFormState s;
        row.mutate(s);
        EXPECT_EQ(UserFormParentRules::parentProfileUserId(s, {}), row.id);
        EXPECT_EQ(UserFormParentRules::shouldLoadParentPersonalConstraints(s, {}), row.loads);
    }
}

TEST(UserFormParentRulesTest, TheParentsAnswerBoundsCreditDevicesTriggersAndLeverage) {
    UserDetailsParentConstraints constraints;
    // The checks below show what the numbers do: 2500000 bounds the credit, 3 the devices and 200
    // the leverage.
    constraints.personalDetails = parentDetails(2500000, 0, 3, 200);
    // "Close Only" is spelled unlike the definition's close_only on purpose: the parent's switch
    // has to be matched across spellings, or the denial would be lost.
    constraints.triggerSettings = {{q("Close Only"), false}, {q("view_only"), true}};
    constraints.exchangeSettings = {{q("1"), UserDetailsExchangeSettingConstraint{1, 5, 10}}};
    constraints.brokerageSettings.insert(q("1"), UserDetailsBrokerageSettingConstraint{});

    UserFormState master = formOf("Master");
    master.parentRole = q("MASTER");
    // Set beforehand so that the check after the call proves that applying the constraints ends
    // the loading state.
    master.isLoadingParentConstraints = true;
    master.credit = q("10000000");
    // The device count is over the parent's 3 and padded as well, so it is lowered to "3".
    master.allowedDevice = q(" 5 ");
    master.leverage = q("1:500");
    // The full list goes into allAdminTriggerDefinitions only. The call has to fill
    // adminTriggerDefinitions from it.
    master.allAdminTriggerDefinitions = {definition(1, "close_only", "MASTER"), definition(2, "view_only", "MASTER")};
    // Both switches start on, so close_only can end up off only through the parent's false, while
    // view_only shows that a permitted one is left alone.
    master.triggerSettings = {{q("close_only"), true}, {q("view_only"), true}};
    const UserFormState applied = UserFormParentRules::withParentConstraints(master, constraints);
    EXPECT_FALSE(applied.isLoadingParentConstraints);
    EXPECT_EQ(applied.parentPersonalDetails, constraints.personalDetails);
    EXPECT_EQ(applied.credit, q("2500000")) << "the untouched default takes the parent's credit";
    EXPECT_EQ(applied.allowedDevice, q("3"));
    // Both definitions remain, although the parent denies close_only: a denial changes the
    // trigger's value and does not take it off the list.
    EXPECT_EQ(applied.adminTriggerDefinitions, master.allAdminTriggerDefinitions);
    EXPECT_FALSE(applied.triggerSettings.value(q("close_only"))) << "switched off by the parent";
    EXPECT_TRUE(applied.triggerSettings.value(q("view_only")));
    // The number of options equals the parent's cap of 200. The chosen 1:500 lies beyond it and
    // falls to 1:200.
    EXPECT_EQ(applied.leverageOptions.size(), 200);
    EXPECT_EQ(applied.leverage, q("1:200"));
    EXPECT_EQ(applied.parentExchangeSettingsByExchangeId.size(), 1);
    EXPECT_EQ(applied.parentBrokerageSettingsByExchangeId.size(), 1);

    // Copied from the unapplied master, so the parent role is still MASTER and the credit still
    // 10000000. The user type alone accounts for the different credit result.
    UserFormState client = master;
    client.userType = q("Client");
    // Text that is no number cannot be compared with the limit of 3, so it stays as typed instead
    // of turning into "3".
    client.allowedDevice = q("abc");
    const UserFormState forClient = UserFormParentRules::withParentConstraints(client, constraints);
    EXPECT_EQ(forClient.credit, q("10000000")) << "only a master under a master takes the parent's credit";
    EXPECT_EQ(forClient.allowedDevice, q("abc"));

    // Starts from the applied state, so there are parent maps to empty and a switch that the
    // parent has already changed.
    const UserFormState cleared = UserFormParentRules::withoutParentConstraints(applied);
    EXPECT_TRUE(cleared.parentTriggerSettingsByKey.isEmpty() && cleared.parentExchangeSettingsByExchangeId.isEmpty() &&
                cleared.parentBrokerageSettingsByExchangeId.isEmpty());
    EXPECT_EQ(cleared.adminTriggerDefinitions, applied.allAdminTriggerDefinitions);
    // close_only was on before the parent's answer was applied. Clearing the constraints does not
    // bring that earlier value back.
    EXPECT_FALSE(cleared.triggerSettings.value(q("close_only"))) << "the chosen values are kept";
}

TEST(UserFormParentRulesTest, ALoadsTagNamesWhatItWasAskedFor) {
    // Tags are compared only with each other, never with a fixed text. Two equal tags mean that
    // the edit between them leaves the request the same, so each row states for both kinds of load
    // whether its edit may change the tag.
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
             // The choice is repeated because b is copied before a is changed. Without it the two
             // forms would differ in the master too, and not just in the name.
             s.selectedMaster = q("9");
             s.name = q("x");
         },
         true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UserFormState a = formOf("Master's Client");
        UserFormState b = a;
        row.before(a);
        row.after(b);
        // The equality itself is compared with the expected flag, so a tag that changes without
        // need fails just as one that misses a change does.
        EXPECT_EQ(UserFormParentRules::parentConstraintsLoadTag(a, {}) ==
                      UserFormParentRules::parentConstraintsLoadTag(b, {}),
                  row.sameParentTag);
        EXPECT_EQ(UserFormParentRules::masterOptionsLoadTag(a) == UserFormParentRules::masterOptionsLoadTag(b),
                  row.sameMasterTag);
    }
    // For a plain client the parent id is part of the master list's tag: going from 3 to 4 must
    // give a different one.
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
    // An unreadable multiplier is passed over and does not spoil the result: "1:100", "1:500" and
    // "bad" give 500.
    c.leverageMultiplier = q("bad");
    s.maxTradeSettingsLeverage = int(UserFormParentRules::maxLeverageOf({a, b, c}));
    EXPECT_EQ(s.maxTradeSettingsLeverage, 500);
    // The trade settings allow 500 and the parent 200, and the lower one wins. The zeros for the
    // other limits keep this case to leverage.
    s.parentPersonalDetails = parentDetails(0, 0, 0, 200);
    s.leverage = q("1:500");
    const UserFormState capped = UserFormParentRules::withLeverageOptions(s);
    EXPECT_EQ(capped.leverageOptions.size(), 200);
    EXPECT_EQ(capped.leverage, q("1:200"));

    UserFormState plain = formOf("Client");
    // Neither a trade maximum nor parent details are set here, so the default options apply. The
    // choice of 1:25 is not kept and becomes 1:10.
    plain.leverage = q("1:25");
    const UserFormState defaults = UserFormParentRules::withLeverageOptions(plain);
    EXPECT_EQ(defaults.leverageOptions, UserFormState::defaultLeverageOptions());
    EXPECT_EQ(defaults.leverage, q("1:10"));

    using Read = UserFormParentRules::LeverageRead;
    // A page of 100 records leads to another page, and one of 99 ends the read. At the limit of 50
    // pages a page of 100 is reported as cutShort, so the caller can tell a truncated read from a
    // finished one, while 99 records on page 50 still mean done. Page 2 brings 100 records but
    // none of them new, which also ends the read; otherwise a source repeating itself would be
    // asked again and again.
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

// The auth id is absent unless given, so only a user built with one can be recognised by it.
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
    // 77 is the auth id of user 8, not its id, so comparing ids alone would not find the signed-in
    // master.
    s.sessionActorProfileId = q("77");
    s.selectedMaster = q(" 5 ");
    // The users cover the label and id cases: a blank user name, an empty id, no names at all, the
    // signed-in master and an ordinary entry.
    const QList<User> users = {userOf("5", " ", "Five"), userOf("", "x", "x"), userOf("6", "", ""),
                               userOf("8", "self", "Self", q("77")), userOf("9", "nine", "Nine")};
    UserFormState listed = UserFormParentRules::masterOptionsFromUsers(s, users, false);
    // The user with the empty id is left out, since it could not be selected. User 8 is still
    // listed, because removing the signed-in master is a separate step that has to follow this
    // one.
    EXPECT_EQ(listed.masterOptions, (QStringList{q("5"), q("6"), q("8"), q("9")}));
    // A user name of only a space counts as missing, so the name is used. User 6 has neither, and
    // its id becomes the label.
    EXPECT_EQ(listed.masterLabelsById.value(q("5")), q("Five"));
    EXPECT_EQ(listed.masterLabelsById.value(q("6")), q("6"));
    EXPECT_EQ(listed.selectedMaster, q("5"));

    // Selecting 8 makes the exclusion remove the current choice, which must then be emptied and
    // not left pointing at an option that is gone.
    listed.selectedMaster = q("8");
    // User 8 goes by auth id 77 and user 9 by the predicate. The value "anna" matches none of
    // these users, so it accounts for neither removal.
    const UserFormState trimmed = UserFormParentRules::excludeLoggedInMasterFromMasterOptions(
        listed, users, {q("anna")}, [](const User& u) { return u.id == q("9"); });
    EXPECT_EQ(trimmed.masterOptions, (QStringList{q("5"), q("6")})) << "by auth id and by the session's match";
    EXPECT_FALSE(trimmed.masterLabelsById.contains(q("8")));
    EXPECT_EQ(trimmed.selectedMaster, QString()) << "the signed-in master was the choice";

    UserFormState missing = s;
    // No listed user has the id 3. The last argument decides what happens to such a choice: true
    // keeps it, false empties it.
    missing.selectedMaster = q("3");
    EXPECT_EQ(UserFormParentRules::masterOptionsFromUsers(missing, users, true).selectedMaster, q("3"));
    EXPECT_EQ(UserFormParentRules::masterOptionsFromUsers(missing, users, false).selectedMaster, QString());

    UserFormState client = formOf("Client");
    // A plain client under a master needs no selector, and without a selector there is no reason
    // to load the options.
    client.parentRole = q("MASTER");
    EXPECT_FALSE(UserFormParentRules::needsMasterSelector(client, client.userType));
    EXPECT_FALSE(UserFormParentRules::shouldLoadMasterOptionsNow(client));
    UserFormState noServer = formOf("Master's Client");
    // An unusable choice does not fall back to the session's server 4: the result is empty and the
    // load is held back. Only after the choice is reset is the session's server used, so "not
    // chosen" and "badly chosen" must stay distinct.
    noServer.selectedServerId = q("x");
    noServer.sessionServerId = q("4");
    EXPECT_FALSE(UserFormParentRules::resolvedMasterListServerId(noServer)) << "a chosen id that is no number";
    EXPECT_FALSE(UserFormParentRules::shouldLoadMasterOptionsNow(noServer));
    noServer.selectedServerId.reset();
    EXPECT_EQ(UserFormParentRules::resolvedMasterListServerId(noServer), 4);
}

TEST(UserFormParentRulesTest, DraftParentIdAndRole) {
    UserFormState mc = formOf("Master's Client");
    // The chosen master goes before parentUserId, so the draft gets 9 and not 3, with the padding
    // removed.
    mc.selectedMaster = q(" 9 ");
    mc.parentUserId = q("3");
    EXPECT_EQ(UserFormParentRules::draftParentUserId(mc), 9);
    EXPECT_EQ(UserFormParentRules::draftParentRole(mc), q("MASTER"));
    UserFormState master = formOf("Master");
    // A parent id that cannot be read as a number becomes 0 in the draft.
    master.parentUserId = q("x");
    EXPECT_EQ(UserFormParentRules::draftParentUserId(master), 0);
    EXPECT_EQ(UserFormParentRules::draftParentRole(master), q("ADMIN"));
    // SUPER_ADMIN is written to the draft as ADMIN, the same result as with no role set above.
    // MASTER passes through unchanged.
    master.parentRole = q("SUPER_ADMIN");
    EXPECT_EQ(UserFormParentRules::draftParentRole(master), q("ADMIN"));
    master.parentRole = q("MASTER");
    EXPECT_EQ(UserFormParentRules::draftParentRole(master), q("MASTER"));
}

// ---- triggers ----

TEST(UserFormTriggerRulesTest, TheMapFromDefinitionsWithDefaultsAndParentRestrictions) {
    // The last argument is the trigger's default value. status defaults to off here, so where it
    // comes out on, a rule and not the definition has decided it.
    const QList<TriggerSettingDefinition> definitions = {
        // as read from the server: the fresh limit stop-loss defaults to on
        definition(1, "close_only", "CLIENT", 1, false),      definition(2, "view_only", "CLIENT", 2, true),
        definition(3, "fresh_limit_sl", "CLIENT", 3, true),   definition(4, "status", "CLIENT", 4, false),
        definition(5, "auto_square_off", "CLIENT", 5, false), definition(6, "my_custom_key", "CLIENT", 6, false)};
    // current holds the values already stored, parent the parent's switches, and expected the map
    // after building and restricting.
    struct Row {
        const char* name;
        Mutation mutate;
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
    // When editing, "Close-Only" and "My Custom-Key" find their definitions, while "stale" matches
    // none and is dropped. In the third row status is not stored, so its default of off applies,
    // because the create rule no longer does. In the fourth row the parent turns the stored
    // close_only off, but its false for status and auto_square_off has no effect: creating keeps
    // status on, and the cut-off of 5 keeps auto_square_off on.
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
             // The parent denies view_only and fresh_limit_sl, yet both stay on: for a master
             // whose parent is an admin these denials do not count.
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
        // Order matters: the map is built first from definitions, stored values and defaults, and
        // the parent's denials are then laid over it. A denial thus also reaches values that came
        // from a default, such as fresh_limit_sl in the fourth row.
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
    // The definition says "Status" and the stored entry "status". The result is read under the
    // definition's spelling, and the stored false does not win while creating.
    const QList<TriggerSettingDefinition> withStatus = {definition(1, "Status", "ADMIN", 1, false)};
    const TriggerSettingsMap map =
        UserFormTriggerRules::triggerSettingsFromDefinitions(withStatus, {{q("status"), false}}, s);
    EXPECT_TRUE(map.value(q("Status"))) << "the value the draft saves is the one the step shows locked";
    const TriggerSettingsMap without =
        UserFormTriggerRules::triggerSettingsFromDefinitions({definition(2, "view_only", "ADMIN")}, {}, s);
    // Even without a status definition, creating adds the entry under the key "status".
    EXPECT_TRUE(without.value(q("status")));
    // The same definition and stored value now give false: in edit mode the stored choice is
    // respected.
    s.isEditMode = true;
    EXPECT_FALSE(
        UserFormTriggerRules::triggerSettingsFromDefinitions(withStatus, {{q("status"), false}}, s).value(q("Status")));
}

TEST(UserFormTriggerRulesTest, SwitchingOneTrigger) {
    UserFormState client = formOf("Client");
    client.parentRole = q("MASTER");
    client.adminTriggerDefinitions = {definition(1, "auto_square_off"), definition(2, "close_only"),
                                      definition(3, "status")};
    // "Close-Only" differs from the definition's spelling, so a later switch has to find this
    // entry and replace it, not add a second one.
    client.triggerSettings = {{q("auto_square_off"), true}, {q("Close-Only"), false}, {q("status"), true}};
    // The parent denies two keys and says nothing of bet_lock. An unlisted key counts as allowed.
    client.parentTriggerSettingsByKey = {{q("close_only"), false}, {q("auto_square_off"), false}};
    client.cutOff = q("60");

    // taken tells whether a state comes back at all. A refused switch gives an empty optional, not
    // an unchanged form.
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
             // close_only is denied in the same parent map as two rows above, but under an admin
             // the master may still switch it on.
             s.userType = q("Master");
             s.parentRole = q("ADMIN");
         },
         "close_only", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UserFormState s = client;
        row.mutate(s);
        const std::optional<UserFormState> next = UserFormTriggerRules::updateTriggerSetting(s, q(row.key), row.value);
        ASSERT_EQ(next.has_value(), row.taken);
        if (next) {
            // Read through resolveValue because a row's key may be spelled unlike the stored one:
            // "autosquareoff" has to find the entry for auto_square_off.
            EXPECT_EQ(UserFormTriggerRules::resolveValue(next->triggerSettings, q(row.key)), row.value);
        }
    }

    UserFormState free = client;
    // With the parent's map still in place, close only would be refused, and the next line would
    // dereference an empty optional.
    free.parentTriggerSettingsByKey.clear();
    const UserFormState respelt = *UserFormTriggerRules::updateTriggerSetting(free, q("close only"), true);
    EXPECT_EQ(respelt.triggerSettings.keys(), (QList<QString>{q("auto_square_off"), q("status"), q("close only")}))
        << "one entry, under the new spelling, at the end";

    // All three definitions are visible, even close_only, which the parent denies. Without a
    // cut-off one of them is hidden.
    EXPECT_EQ(UserFormTriggerRules::visibleAdminTriggerDefinitions(client).size(), 3);
    UserFormState noCutOff = client;
    noCutOff.cutOff.clear();
    EXPECT_EQ(UserFormTriggerRules::visibleAdminTriggerDefinitions(noCutOff).size(), 2);
}

TEST(UserFormTriggerRulesTest, RolesAndReloads) {
    EXPECT_EQ(UserFormTriggerRules::apiRoleForUserType(q("Admin")), q("ADMIN"));
    EXPECT_EQ(UserFormTriggerRules::apiRoleForUserType(q("Master's Client")), q("CLIENT"));
    // Broker maps to the MASTER role but loads no definitions from the API, so the role alone must
    // not be used to decide on a load.
    EXPECT_EQ(UserFormTriggerRules::apiRoleForUserType(q("Broker")), q("MASTER"));
    EXPECT_FALSE(UserFormTriggerRules::loadsApiTriggerDefinitions(q("Broker")));

    UserFormState s = formOf("Client");
    EXPECT_FALSE(UserFormTriggerRules::hasTriggerDefinitionsForRole(s, q("CLIENT")));
    // The role text is padded and in lower case, and asking for CLIENT must still succeed while
    // MASTER finds nothing.
    s.adminTriggerDefinitions = {definition(1, "auto_square_off", " client "), definition(2, "fresh_limit_sl")};
    EXPECT_TRUE(UserFormTriggerRules::hasTriggerDefinitionsForRole(s, q("CLIENT")));
    EXPECT_FALSE(UserFormTriggerRules::hasTriggerDefinitionsForRole(s, q("MASTER")));

    // Both of the first two values are the opposite of what the rules give for a form without a
    // cut-off, so each has to change.
    s.triggerSettings = {{q("auto_square_off"), true}, {q("fresh_limit_sl"), false}, {q("status"), true}};
    const UserFormState again = UserFormTriggerRules::reapplyLoadedDefaults(s);
    EXPECT_FALSE(again.triggerSettings.value(q("auto_square_off"))) << "no cut-off: off";
    EXPECT_TRUE(again.triggerSettings.value(q("fresh_limit_sl")));
    // A second pass must return an equal state, so repeating the call after a reload cannot keep
    // altering the form.
    EXPECT_EQ(UserFormTriggerRules::reapplyLoadedDefaults(again), again) << "nothing more to change";

    // b and c share the order 1 and come before a with 3. The tie leaves b ahead of c, as they
    // were given, which makes "bca".
    const QList<TriggerSettingDefinition> sorted = UserFormTriggerRules::sortedDefinitions(
        {definition(1, "a", "CLIENT", 3), definition(2, "b", "CLIENT", 1), definition(3, "c", "CLIENT", 1)});
    EXPECT_EQ(sorted[0].key + sorted[1].key + sorted[2].key, q("bca"));
}

} // namespace
} // namespace brakenvale
