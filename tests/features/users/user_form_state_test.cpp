// The wizard's state as a value: the copy rule with its clear flags, equality regardless of the
// order of maps and sets, the step lists per kind and mode, and the navigation rules.
#include "features/users/domain/user_form_state.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// copyWith is held to three stages in a fixed order: the transient fields are dropped, the
// caller's change runs, then the clear flags are applied. A change can therefore keep a transient
// field by setting it, but cannot save a field whose flag is passed in the same call.
TEST(UserFormStateTest, CopiesResetTheTransientFieldsUnlessSetAndHonourTheClearFlags) {
    // Whatever is checked for emptiness below is filled here first, so an empty field in a copy
    // comes from the copy rule and not from a default.
    UserFormState base;
    base.name = QStringLiteral("ANNA");
    base.error = QStringLiteral("shown");
    base.draftPreview = UserCreateDraft{};
    base.draftPreview->id = QStringLiteral("d1");
    base.importingSpreadExchange = QStringLiteral("NSE");
    base.spreadImportSuccessMessage = QStringLiteral("imported");
    base.parentUserId = QStringLiteral("p1");
    base.selectedBrokerageExchange = QStringLiteral("NSE");
    base.selectedBrokerFeeExchange = QStringLiteral("MCX");
    base.selectedBrokerFeeSymbols = TextSet{QStringLiteral("GOLD")};
    base.selectedEquityExchange = QStringLiteral("NSE");
    base.parentPersonalDetails = UserDetailsPersonalDetails{};
    // The line above must give the optional a value first, since reaching through an empty
    // std::optional is undefined behaviour.
    base.parentPersonalDetails->maxLoginDevices = 2;
    base.parentExchangeSettingsByExchangeId.insert(QStringLiteral("1"), {});
    base.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("1"), {});

    const UserFormState plain = base.copyWith([](UserFormState& s) { s.mobile = QStringLiteral("99"); });
    EXPECT_EQ(plain.name, QStringLiteral("ANNA"));
    EXPECT_EQ(plain.mobile, QStringLiteral("99"));
    // The four transient fields were all filled in base and the change touches none of them.
    // Joined in one check, a failure tells that one survived but not which.
    EXPECT_FALSE(plain.error || plain.draftPreview || plain.importingSpreadExchange ||
                 plain.spreadImportSuccessMessage);
    EXPECT_EQ(plain.parentUserId, QStringLiteral("p1"));

    const UserFormState kept = base.copyWith([](UserFormState& s) {
        // This value survives because the reset ran before the change; a reset after it would wipe
        // both assignments. draftPreview is not set again here, so it still goes.
        s.error = QStringLiteral("again");
        s.importingSpreadExchange = QStringLiteral("MCX");
    });
    EXPECT_EQ(kept.error, QStringLiteral("again"));
    EXPECT_EQ(kept.importingSpreadExchange, QStringLiteral("MCX"));
    EXPECT_FALSE(kept.draftPreview);

    // parentUserId is set and cleared in one call to pin down the order: the flag has to win over
    // the change. Without the assignment the test could not tell which of the two ran last.
    const UserFormState cleared =
        base.copyWith([](UserFormState& s) { s.parentUserId = QStringLiteral("set but cleared"); },
                      UserFormClear::parentUserId | UserFormClear::selectedBrokerageExchange |
                          UserFormClear::selectedBrokerFeeExchange | UserFormClear::selectedEquityExchange |
                          UserFormClear::parentPersonalDetails);
    EXPECT_FALSE(cleared.parentUserId || cleared.selectedBrokerageExchange || cleared.selectedBrokerFeeExchange ||
                 cleared.selectedEquityExchange || cleared.parentPersonalDetails);
    // No flag passed above names the fee symbols or the two parent maps, yet they have to be
    // emptied along with the fields that are cleared. A new field that depends on a cleared one
    // needs the same treatment.
    EXPECT_TRUE(cleared.selectedBrokerFeeSymbols.isEmpty());
    EXPECT_TRUE(cleared.parentExchangeSettingsByExchangeId.isEmpty());
    EXPECT_TRUE(cleared.parentBrokerageSettingsByExchangeId.isEmpty());
    EXPECT_EQ(cleared.name, QStringLiteral("ANNA"));

    // copy takes flags without a change. With one flag passed, the brokerage exchange and the
    // parent's details must stay, which shows that each bit acts on its own.
    const UserFormState onlyFees = base.copy(UserFormClear::selectedBrokerFeeExchange);
    EXPECT_EQ(onlyFees.selectedBrokerageExchange, QStringLiteral("NSE"));
    EXPECT_TRUE(onlyFees.parentPersonalDetails.has_value());
}

TEST(UserFormStateTest, EqualityCoversEveryFieldAndIgnoresTheOrderOfMapsAndSets) {
    const UserFormState base;
    // This holds because a default state has nothing transient to lose. A state with error set
    // would differ from its own copy, as copying drops that text.
    EXPECT_EQ(base, base.copy());

    UserFormState a = base;
    a.selectedExchanges = TextSet{QStringLiteral("NSE"), QStringLiteral("MCX")};
    a.triggerSettings.insert(QStringLiteral("status"), true);
    UserFormState b = base;
    b.selectedExchanges = TextSet{QStringLiteral("MCX"), QStringLiteral("NSE")};
    b.triggerSettings.insert(QStringLiteral("status"), true);
    EXPECT_EQ(a, b);
    // Guards the check above: if both sets listed their values alike, the equality would say
    // nothing about order. Here one gives NSE, MCX and the other MCX, NSE.
    EXPECT_NE(a.selectedExchanges.values(), b.selectedExchanges.values()) << "each keeps its own order";

    // A change of the last field, the first, and one inside a nested map each tells states apart.
    EXPECT_NE(base, base.copyWith([](UserFormState& s) {
        s.equityTradeMarginSeed.insert("NSE", TextMap{{"margin_type", "AMOUNT"}});
    }));
    EXPECT_NE(base, base.copyWith([](UserFormState& s) { s.isEditMode = true; }));
    EXPECT_NE(base, base.copyWith([](UserFormState& s) {
        // NSE is already among the default keys, so the insert replaces a value and leaves the
        // keys as they were. Equality must therefore look at the values inside the map, not just
        // at its keys or size.
        s.brokerageData.insert(QStringLiteral("NSE"), BrokerageData{QStringLiteral("NSE"), {}, "5", "0"});
    }));
    EXPECT_NE(base, base.copyWith([](UserFormState& s) { s.password = QStringLiteral("x"); }));
}

TEST(UserFormStateTest, OrderedMapKeepsFirstArrivalAndSharesOnCopy) {
    OrderedMap<QString, int> map{{"b", 1}, {"a", 2}};
    // Inserting a key that is present changes its value but not its place: b goes from 1 to 3 and
    // stays ahead of a, while the new key c joins at the end.
    map.insert("b", 3);
    map.insert("c", 4);
    // The extra parentheses keep the commas of the braced list from being read as further macro
    // arguments, since the preprocessor does not treat braces as grouping.
    EXPECT_EQ(map.keys(), (QList<QString>{"b", "a", "c"}));
    EXPECT_EQ(map.value("b"), 3);
    map.remove("a");
    EXPECT_EQ(map.keys(), (QList<QString>{"b", "c"}));
    const OrderedMap<QString, int> copy = map;
    // The map now holds b, c and d while the copy stays at b and c. Storage shared between copies
    // has to be detached before a write, or the copy would grow to 3 as well.
    map.insert("d", 5);
    EXPECT_EQ(copy.size(), 2) << "a copy does not see later changes";

    // The second x is dropped and the first keeps its place, so three arguments give two values.
    OrderedSet<QString> set{"x", "y", "x"};
    EXPECT_EQ(set.values(), (QList<QString>{"x", "y"}));
}

TEST(UserFormStateTest, StartValues) {
    const UserFormState state;
    // Size, first key and last key are pinned, not the order in between. Adding a trigger means
    // changing the count here, and a new one at either end changes the key checks too.
    EXPECT_EQ(state.triggerSettings.size(), 20);
    EXPECT_EQ(state.triggerSettings.keys().first(), QStringLiteral("add_master"));
    EXPECT_EQ(state.triggerSettings.keys().last(), QStringLiteral("operationAllowed"));
    EXPECT_EQ(state.brokerageData.keys(),
              (QList<QString>{"NSE", "MCX", "CE/PE", "OTHERS", "COMEX", "CRYPTO", "GIFTNIFTY", "USSTOCK", "FOREX"}));
    EXPECT_EQ(state.brokerageData.value("MCX"), (BrokerageData{"MCX", {}, "0", "0"}));
    // This table has its own keys and order, for example USSTOCKS where the brokerage table has
    // USSTOCK, so a key from one cannot be assumed to exist in the other.
    EXPECT_EQ(state.exchangeSettingTableData.keys(),
              (QList<QString>{"NSE", "MCX", "OTHERS", "FOREX", "USSTOCKS", "CRYPTO"}));
    EXPECT_EQ(state.leverageOptions.size(), 7);
    EXPECT_EQ(state.brokerUserId, QStringLiteral("0"));
    // totalSteps is stored beside the titles rather than read from them, so the two have to be
    // kept in step wherever either is set.
    EXPECT_EQ(state.stepTitles.size(), state.totalSteps);
}

TEST(UserFormStateTest, StepListsPerKindModeAndSelection) {
    struct Case {
        const char* what;
        QStringList titles;
        QStringList expected;
    };
    // The lists are compared in order. Rows that expect the Client list rest on the row that
    // spells it out. In the edit rows the section keys arrive out of order yet give steps in
    // wizard order, brokerage_settings brings two steps, no keys means the full list, and a key
    // with no step for the kind is skipped.
    const Case cases[] = {
        {"Master full",
         UserFormState::getStepTitles("Master"),
         {"Personal Details", "Profit & Loss Sharing Details", "Exchange Allow", "Exchange Setting",
          "High Low Between Trade Limit", "Triggers Setting", "Brokerage Setting", "Equity Setting", "Spread Setting",
          "Profile Summary"}},
        {"Client full",
         UserFormState::getStepTitles("Client"),
         {"Personal Details", "Exchange Allow", "High Low Between Trade Limit", "Trigger Settings",
          "Brokerage Settings", "Equity Setting", "Broker Settings"}},
        {"Master's Client full", UserFormState::getStepTitles("Master's Client"),
         UserFormState::getStepTitles("Client")},
        {"Broker full", UserFormState::getStepTitles("Broker"), UserFormState::getStepTitles("Client")},
        {"Admin full", UserFormState::getStepTitles("Admin"), {"Personal Details", "Triggers Setting"}},
        {"Master binary",
         UserFormState::binaryOnlyStepTitlesFor("Master"),
         {"Personal Details", "Profit & Loss Sharing Details", "Exchange Allow", "Triggers Setting",
          "Profile Summary"}},
        {"Client binary",
         UserFormState::binaryOnlyStepTitlesFor("Client"),
         {"Personal Details", "Exchange Allow", "Trigger Settings"}},
        {"Master's Client binary",
         UserFormState::binaryOnlyStepTitlesFor("Master's Client"),
         {"Personal Details", "Exchange Allow", "Trigger Settings"}},
        {"Admin binary", UserFormState::binaryOnlyStepTitlesFor("Admin"), {"Personal Details", "Triggers Setting"}},
        {"Master edit, details and brokerage",
         UserEditSectionUtil::stepTitlesForSections("Master", {"brokerage_settings", "personal_details"}),
         {"Personal Details", "Brokerage Setting", "Equity Setting"}},
        {"Master edit by role text",
         UserEditSectionUtil::stepTitlesForSections("MASTER", {"spread_settings"}),
         {"Spread Setting"}},
        {"Client edit, fees",
         UserEditSectionUtil::stepTitlesForSections("Client", {"client_broker_fees"}),
         {"Broker Settings"}},
        {"Client edit, no keys", UserEditSectionUtil::stepTitlesForSections("Client", {}),
         UserFormState::getStepTitles("Client")},
        {"Admin edit, triggers and an unknown key",
         UserEditSectionUtil::stepTitlesForSections("Admin", {"trigger_settings", "profit_loss_sharing"}),
         {"Triggers Setting"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.titles, c.expected) << c.what;
    // The empty kind is included so that the count and the list agree on their fallback as well,
    // whatever that is.
    for (const char* kind : {"Master", "Client", "Master's Client", "Admin", ""})
        EXPECT_EQ(UserFormState::getTotalSteps(kind), UserFormState::getStepTitles(kind).size()) << kind;

    UserFormState master;
    master.userType = QStringLiteral("Master");
    master.stepTitles = UserFormState::getStepTitles("Master");
    // The step starts at 2, away from the trigger page, so the expected 3 below shows a real move.
    // That page is at index 5 of the full list and index 3 of the shortened one.
    master.currentStep = 2;
    const UserFormState binary = master.withBinaryOnlyStepsAtTriggerSettings();
    EXPECT_EQ(binary.totalSteps, 5);
    EXPECT_EQ(binary.currentStep, 3);
    // Without a trigger title the index is -1, so a caller has to test it before using it as a
    // step.
    EXPECT_EQ(UserFormState::triggerSettingsStepIndex({"A", "B"}), -1);
}

TEST(UserFormStateTest, NavigationIsBusyWhileARequestRunsAndNeedsADraftWhenCreating) {
    UserFormState master;
    master.userType = QStringLiteral("Master");
    master.stepTitles = UserFormState::getStepTitles("Master");
    // Each call works on a fresh copy of master, so a flag set for one row cannot leak into the
    // next. The change is a generic parameter because each lambda has its own type.
    auto at = [&](int step, auto change) {
        UserFormState s = master;
        s.currentStep = step;
        change(s);
        return s;
    };
    struct Case {
        const char* what;
        UserFormState state;
        bool busy;
    };
    // Steps count from 0 in the Master list: 2 is Exchange Allow, 3 Exchange Setting, 5 Triggers
    // Setting and 8 Spread Setting. Several rows come in pairs where the same loading flag gives
    // the opposite answer, because it blocks just where its data is needed.
    const Case cases[] = {
        {"idle", master, false},
        {"saving", at(0, [](UserFormState& s) { s.isSavingSection = true; }), true},
        {"validating", at(0, [](UserFormState& s) { s.isValidatingDraft = true; }), true},
        {"submitting", at(0, [](UserFormState& s) { s.isSubmitting = true; }), true},
        {"edit details loading", at(0, [](UserFormState& s) { s.isEditMode = s.isLoadingEditDetails = true; }), true},
        {"details loading when creating", at(0, [](UserFormState& s) { s.isLoadingEditDetails = true; }), false},
        {"spread import", at(8, [](UserFormState& s) { s.importingSpreadExchange = "NSE"; }), true},
        {"leverage loading, none yet",
         at(0,
            [](UserFormState& s) {
                s.isLoadingLeverageOptions = true;
                // The state starts with default leverage options, so they must be cleared to get
                // the blocking case. With options to show, the same load leaves navigation free.
                s.leverageOptions.clear();
            }),
         true},
        {"leverage loading, defaults shown", at(0, [](UserFormState& s) { s.isLoadingLeverageOptions = true; }), false},
        {"groups loading on exchange allow", at(2, [](UserFormState& s) { s.isLoadingExchangeGroups = true; }), true},
        {"groups loading elsewhere", at(3, [](UserFormState& s) { s.isLoadingExchangeGroups = true; }), false},
        {"definitions on triggers", at(5, [](UserFormState& s) { s.isLoadingTriggerDefinitions = true; }), true},
        {"setting options on exchange setting",
         at(3, [](UserFormState& s) { s.isLoadingExchangeSettingOptions = true; }), true},
        {"setting options, a client",
         at(3,
            [](UserFormState& s) {
                // Only the kind changes; stepTitles is still the Master list, so step 3 remains
                // Exchange Setting. The result must therefore depend on the kind and not on the
                // title alone.
                s.userType = "Client";
                s.isLoadingExchangeSettingOptions = true;
            }),
         false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isNavigationBusy(c.state), c.busy) << c.what;

    EXPECT_FALSE(canProceedToNextStep(master));
    // An id that is present but empty counts as no draft, so testing for presence would not be
    // enough.
    EXPECT_FALSE(canProceedToNextStep(at(0, [](UserFormState& s) { s.draftId = QString(); })));
    EXPECT_TRUE(canProceedToNextStep(at(0, [](UserFormState& s) { s.draftId = "d1"; })));
    // Edit mode passes without a draft id, which is asked for when creating.
    EXPECT_TRUE(canProceedToNextStep(at(0, [](UserFormState& s) { s.isEditMode = true; })));
}

} // namespace
} // namespace brakenvale
