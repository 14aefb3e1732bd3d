// The trading steps' rules applied by the holder, and each trading event's fields.
#include "tests/features/users/user_form_trading_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Creating, the exchanges the person has not touched get brokerage: under the current mode
// when they support it, else under their own, with "0" for unset amounts; one the person took
// away is not applied again; editing, nothing is applied by itself.
TEST(UserFormTradingRulesTest, UntouchedExchangesAreAppliedOnce) {
    UserFormState s = tradingState(QStringLiteral("Master"), QStringLiteral("Brokerage Setting"));
    s.selectedExchanges = {QStringLiteral("1"), QStringLiteral("2")};
    // The two exchanges differ in their own type, so one call exercises both paths: NSE is
    // TURNOVER and should land under "Turnover Wise", MCX is LOT and should land under "Lot Wise".
    TradeSetting nse;
    nse.exchange = QStringLiteral("NSE");
    nse.exchangeId = 1;
    nse.brokerageType = QStringLiteral("TURNOVER");
    TradeSetting mcx;
    mcx.exchange = QStringLiteral("MCX");
    mcx.exchangeId = 2;
    mcx.brokerageType = QStringLiteral("LOT");
    s.brokerageTradeSettings = {nse, mcx};
    // The last two values are the turnover amount and the lot amount. NSE has a turnover amount of
    // 10 and no lot amount, while MCX has neither, so MCX shows what an unset amount becomes.
    s.brokerageData.insert(QStringLiteral("NSE"), BrokerageData{QStringLiteral("NSE"), QString(), "10", QString()});
    s.brokerageData.insert(QStringLiteral("MCX"),
                           BrokerageData{QStringLiteral("MCX"), QString(), QString(), QString()});
    // The set is both input and output: exchanges already marked in it are passed over, and the
    // call marks the ones it applies. That is what keeps a later pass with the same set from
    // applying them again.
    BrokerageTouchedSet touched;
    const UserFormState applied = BrokerageAutoApplySelection::withUntouchedBrokerageApplied(s, touched);
    EXPECT_EQ(applied.appliedBrokerageExchangesByViewMode.value(QStringLiteral("Turnover Wise")), TextSet{"NSE"});
    EXPECT_EQ(applied.appliedBrokerageExchangesByViewMode.value(QStringLiteral("Lot Wise")), TextSet{"MCX"});
    EXPECT_EQ(applied.brokerageData.value("NSE").turnoverWise, QStringLiteral("10"));
    // MCX is applied by lot, so the lot amount is the one filled in. It must read "0" rather than
    // stay blank.
    EXPECT_EQ(applied.brokerageData.value("MCX").symbolWiseBrk, QStringLiteral("0")) << "an unset amount";
    EXPECT_TRUE(touched.isTouched(QStringLiteral("MCX")));

    // Marking "mcx" in lower case must still hold back "MCX", so the set has to match names
    // without regard to case. The call starts again from s, where nothing has been applied by this
    // test, so the set alone makes the difference from the first result.
    BrokerageTouchedSet removed;
    removed.mark(QStringLiteral("mcx"));
    const UserFormState again = BrokerageAutoApplySelection::withUntouchedBrokerageApplied(s, removed);
    EXPECT_FALSE(again.appliedBrokerageExchanges.contains(QStringLiteral("MCX")));
    EXPECT_TRUE(again.appliedBrokerageExchanges.contains(QStringLiteral("NSE")));

    UserFormState edit = s;
    // The touched set is empty here, so edit mode alone has to stop the apply. Comparing the whole
    // state also catches a change to a field that the checks above don't look at.
    edit.isEditMode = true;
    BrokerageTouchedSet none;
    EXPECT_EQ(BrokerageAutoApplySelection::withUntouchedBrokerageApplied(edit, none), edit);

    // The first lambda gives an exchange's own mode, the second says whether it takes the current
    // mode. B takes "Turnover Wise"; A and D fall back to their own "Lot Wise"; C has neither, so
    // it belongs to no group.
    const QList<BrokerageArrivalApplyGroup> groups = BrokerageAutoApplySelection::arrivalGroups(
        QStringLiteral("Turnover Wise"),
        [](const QString& e) { return e == u"C" ? QString() : QStringLiteral("Lot Wise"); }, {"A", "B", "C", "D"},
        [](const QString& e) { return e == u"B"; });
    // List equality is sensitive to order: the current mode's group comes first although A stands
    // before B in the input, and A stays ahead of D inside the second group.
    EXPECT_EQ(groups, (QList<BrokerageArrivalApplyGroup>{{QStringLiteral("Turnover Wise"), {"B"}},
                                                         {QStringLiteral("Lot Wise"), {"A", "D"}}}));
}

// A saved draft's brokerage section is laid back on the state: a Master's single-mode exchange
// leaves the other mode, BOTH joins every mode, symbols and equity values come back, and maps
// naming no known exchange are passed over.
TEST(UserFormTradingRulesTest, ADraftsBrokerageIsAppliedBack) {
    UserFormState master = tradingState(QStringLiteral("Master"), QStringLiteral("Brokerage Setting"));
    master.selectedExchanges = {QStringLiteral("1"), QStringLiteral("2")};
    // MCX starts as "Both" with 7 and 8 and already applied under "Turnover Wise", so the draft
    // has old values to replace and an old mode to clear, not just blanks to fill.
    master.brokerageData.insert(QStringLiteral("MCX"), BrokerageData{QStringLiteral("MCX"), QStringLiteral("Both"),
                                                                     QStringLiteral("7"), QStringLiteral("8")});
    master.appliedBrokerageExchangesByViewMode.insert(QStringLiteral("Turnover Wise"), TextSet{"MCX"});
    // Only the intraday value is filled beforehand. The draft brings 5.0 for the same field, which
    // sets up the check that a value already present wins over the draft.
    master.equityExchangeData.insert(QStringLiteral("NSE"), EquitySettingValues{QStringLiteral("3"), {}, {}, {}});
    UserCreateDraft draft;
    // NSE's equity values are split over two sections: intraday and carry-forward come from the
    // brokerage section, interest and its start day from the trade settings. The last three
    // brokerage entries carry the ids 0, "x" and 77, which must add nothing to the results below.
    draft.sections = {{QStringLiteral("s1"), QStringLiteral("brokerage_settings"),
                       QJsonDocument::fromJson(R"({"exchanges":[
             {"exchange_id":2,"brokerage_type":"LOT","brokerage_per_lot":25,"brokerage_per_cr":9,
              "symbols":[{"symbol_id":201,"brokerage_per_lot":30.0}]},
             {"exchange_id":1,"brokerage_type":"BOTH","brokerage_per_cr":12.5,"brokerage_per_lot":4,
              "intraday_per_cr":5.0,"carry_forward_per_cr":6},
             {"exchange_id":0,"brokerage_type":"LOT"},{"exchange_id":"x"},{"exchange_id":77}]})")
                           .object(),
                       true},
                      {QStringLiteral("s2"), QStringLiteral("trade_settings"),
                       QJsonDocument::fromJson(R"({"exchanges":[{"exchange_id":1,"interest_pct_per_annum":7.456,
             "interest_start_day":3.0}]})")
                           .object(),
                       true}};
    const UserFormState out = UserFormTradingSteps::withDraftBrokerage(master, draft);
    // The LOT type decides which amount survives. The lot amount becomes 25, the draft's
    // brokerage_per_cr of 9 is ignored, and the old turnover amount of 7 is cleared instead of
    // being left beside the new mode.
    EXPECT_EQ(out.brokerageData.value("MCX"),
              (BrokerageData{QStringLiteral("MCX"), QStringLiteral("Lot Wise"), QString(), QStringLiteral("25")}));
    EXPECT_EQ(out.brokerageData.value("NSE"),
              (BrokerageData{QStringLiteral("NSE"), QStringLiteral("Both"), QStringLiteral("12.5"), "4"}));
    // MCX was in this set before the call and has to be gone, since its draft type is LOT. NSE is
    // here because BOTH puts it under "Turnover Wise", "Lot Wise" and "Both" alike.
    EXPECT_EQ(out.appliedBrokerageExchangesByViewMode.value(QStringLiteral("Turnover Wise")), TextSet{"NSE"});
    EXPECT_EQ(out.appliedBrokerageExchangesByViewMode.value(QStringLiteral("Lot Wise")), (TextSet{"MCX", "NSE"}));
    EXPECT_EQ(out.appliedBrokerageExchangesByViewMode.value(QStringLiteral("Both")), TextSet{"NSE"});
    // The set without modes holds each applied exchange whatever its mode, so it must agree with
    // the three sets above: MCX from "Lot Wise" and NSE from all of them.
    EXPECT_EQ(out.appliedBrokerageExchanges, (TextSet{"MCX", "NSE"}));
    // Symbol amounts are filed under the exchange name and then the symbol id as text. The JSON
    // number 30.0 becomes "30", without a trailing zero, and the symbol also counts as applied.
    EXPECT_EQ(out.symbolLotBrokerageData.value("MCX").value("201"), QStringLiteral("30"));
    EXPECT_EQ(out.appliedBrokerageSymbols.value("MCX"), TextSet{"201"});
    // The four values are intraday, carry-forward, interest and start day. Intraday keeps 3 over
    // the draft's 5.0, carry-forward was blank and takes 6, interest 7.456 is rounded to 7.46, and
    // start day 3.0 becomes "3".
    EXPECT_EQ(out.equityExchangeData.value("NSE"),
              (EquitySettingValues{QStringLiteral("3"), QStringLiteral("6"), QStringLiteral("7.46"), "3"}))
        << "a filled value stays";
    EXPECT_TRUE(out.appliedEquityExchanges.contains(QStringLiteral("NSE")));

    UserCreateDraft empty;
    // A draft without sections must give back an equal state, so MCX keeps its "Both" mode and its
    // old amounts.
    EXPECT_EQ(UserFormTradingSteps::withDraftBrokerage(master, empty), master);
}

// The margins a draft holds for an equity exchange go back with its trade settings as they
// were, whatever their type; without them the catalogue's margins of its type are sent, and a
// symbol's margin type seeds nothing.
TEST(UserFormTradingRulesTest, SavedMarginsGoBackWithTheEquitySave) {
    UserFormState s = tradingState(QStringLiteral("Master"), QStringLiteral("Equity Setting"));
    // The allowed list is replaced, which leaves one equity exchange. The request can then hold at
    // most one entry for it, and the checks below can read index 0.
    s.exchangeAllowItems = {tradingItem("1", "NSE", {{"11", "A", true}}, "EQUITY")};
    s.selectedExchanges = {QStringLiteral("1")};
    TradeSetting nse;
    nse.exchange = QStringLiteral("NSE");
    nse.exchangeId = 1;
    nse.marketKind = QStringLiteral("EQUITY");
    // The catalogue row carries a percentage of 20 and an amount of 900 under a percentage type.
    // Having both filled shows which one the request picks: the type must decide, not the mere
    // presence of a value.
    nse.marginType = QStringLiteral("Percentage Wise");
    nse.intMarginPercentage = QStringLiteral("20");
    nse.intMarginAmt = QStringLiteral("900");
    s.brokerageTradeSettings = {nse};
    const auto tradeDraft = [](const char* json) {
        UserCreateDraft draft;
        draft.sections = {
            {QStringLiteral("s2"), QStringLiteral("trade_settings"), QJsonDocument::fromJson(json).object(), true}};
        return draft;
    };
    // Reads the exchange list out of the request built for a state. The checks therefore cover
    // what would be sent, not only what the state holds.
    const auto sent = [](const UserFormState& state) {
        return UserFormBrokerageRequests::equityTradeSettings(state)
            .toJson()
            .value(u"payload")
            .toObject()
            .value(u"exchanges")
            .toArray();
    };

    // The draft's type differs from the catalogue's, is in lower case and has spaces around it,
    // and one amount is text while the other is a number. This shows that saved margins win over
    // the catalogue and are normalised on the way out.
    const UserFormState seeded = UserFormTradingSteps::withDraftBrokerage(
        s, tradeDraft(R"({"exchanges":[{"exchange_id":1,"margin_type":" amount ","margin_amt":500,
            "cf_margin_amt":"250.5","margin_pct":null,"interest_pct_per_annum":9}]})"));
    // These two stop the test on failure, because reading index 0 of an empty array yields an
    // undefined value and the margin checks would then fail with misleading messages.
    ASSERT_TRUE(seeded.appliedEquityExchanges.contains(QStringLiteral("NSE")));
    ASSERT_EQ(sent(seeded).size(), 1);
    const QJsonObject withSeed = sent(seeded).at(0).toObject();
    EXPECT_EQ(withSeed.value(u"margin_type").toString(), QStringLiteral("AMOUNT"));
    EXPECT_EQ(withSeed.value(u"margin_amt").toDouble(), 500);
    EXPECT_EQ(withSeed.value(u"cf_margin_amt").toDouble(), 250.5);
    // The key may be missing or null, and both pass. What must not happen is the catalogue's 20
    // filling the gap beside the saved AMOUNT type.
    EXPECT_FALSE(withSeed.contains(u"margin_pct") && !withSeed.value(u"margin_pct").isNull())
        << QJsonDocument(withSeed).toJson().toStdString();

    // The exchange entry has interest but no margins of its own, and only its symbol names a
    // margin type. If that type were taken for the exchange, the request would say AMOUNT instead
    // of the catalogue's PERCENTAGE.
    const UserFormState unseeded = UserFormTradingSteps::withDraftBrokerage(
        s, tradeDraft(R"({"exchanges":[{"exchange_id":1,"interest_pct_per_annum":9,
            "symbols":[{"symbol_id":5,"margin_type":"AMOUNT","interest_start_day":2}]}]})"));
    EXPECT_TRUE(unseeded.equityTradeMarginSeed.isEmpty()) << "a symbol's margins seed nothing";
    const QJsonObject catalogue = sent(unseeded).at(0).toObject();
    EXPECT_EQ(catalogue.value(u"margin_type").toString(), QStringLiteral("PERCENTAGE"));
    EXPECT_EQ(catalogue.value(u"margin_pct").toDouble(), 20);
    // A missing key reads as undefined, for which isNull is false, so both forms have to be asked
    // for. The 900 in the catalogue must not appear in either case.
    EXPECT_TRUE(catalogue.value(u"margin_amt").isUndefined() || catalogue.value(u"margin_amt").isNull())
        << "a percentage type sends no amount";
}

// The trading kinds' rows of the event table, on the real trading handlers: each event on a
// small state changes exactly the fields named, and events outside their step's conditions
// change nothing.
TEST(UserFormTradingHolderTest, EachTradingEventChangesExactlyItsFields) {
    UserFormState base = tradingState(QStringLiteral("Master"), QStringLiteral("Brokerage Setting"));
    base.selectedExchanges = {QStringLiteral("1"), QStringLiteral("2")};
    // Takes the state by value, so each row gets its own changed copy and the shared base stays as
    // it was for the rows after it.
    const auto with = [](UserFormState s, const std::function<void(UserFormState&)>& change) {
        change(s);
        return s;
    };
    const auto fee = [](const char* turnover, const char* lot) {
        ClientBrokerFeeValues v;
        v.brokeragePct = QLatin1String(turnover);
        v.brokerLotWise = QLatin1String(lot);
        return v;
    };
    // Fills an exchange fee, a symbol fee and both applied marks for MCX, so the removal row has
    // something to clear in all four places.
    const auto withFees = [&](UserFormState& s) {
        s.brokerFeeExchangeData.insert(QStringLiteral("MCX"), fee("", "4"));
        OrderedMap<QString, ClientBrokerFeeValues> symbols;
        symbols.insert(QStringLiteral("7"), fee("2", ""));
        s.brokerFeeSymbolData.insert(QStringLiteral("MCX"), symbols);
        s.appliedBrokerFeeExchanges = {QStringLiteral("MCX")};
        s.appliedBrokerFeeSymbols.insert(QStringLiteral("MCX"), {QStringLiteral("7")});
    };
    // A row names its starting state, the event, and the change expected on that state. Fields the
    // change doesn't touch are expected to stay equal, so a row need not list them and a stray
    // side effect still fails.
    struct Row {
        const char* name;
        UserFormState before;
        UserFormEvent event;
        std::function<void(UserFormState&)> change;
    };
    // The first row sends the id as " 1 " and expects "1", so ids are trimmed before they are
    // stored.
    const Row rows[] = {
        {"a trade limit ticked", base, UpdateTradeLimitEvent{QStringLiteral(" 1 "), true},
         [](UserFormState& s) { s.selectedTradeLimits = {QStringLiteral("1")}; }},
        {"every trade limit", base, ToggleAllTradeLimitsEvent{true},
         [](UserFormState& s) {
             // The event carries no ids, so the handler has to find them in the state. The result
             // matches the two exchanges selected in the base.
             s.selectedTradeLimits = {QStringLiteral("1"), QStringLiteral("2")};
         }},
        {"an exchange-setting cell", base,
         UpdateExchangeTableSettingEvent{QStringLiteral("MCX"), QStringLiteral("profitSquareOff"), QStringLiteral("5")},
         [](UserFormState& s) {
             // The existing row is copied before the cell is set, so the other cells of MCX are
             // expected to survive an edit to one of them.
             TextMap row = s.exchangeSettingTableData.value(QStringLiteral("MCX"));
             row.insert(QStringLiteral("profitSquareOff"), QStringLiteral("5"));
             s.exchangeSettingTableData.insert(QStringLiteral("MCX"), row);
         }},
        {"an exchange-setting row ticked", base, ToggleExchangeSettingRowEvent{QStringLiteral("MCX"), true},
         [](UserFormState& s) { s.selectedExchangeSettingRows = {QStringLiteral("MCX")}; }},
        {"a brokerage row ticked applies nothing", base, UpdateBrokerageEvent{QStringLiteral("MCX"), true},
         [](UserFormState& s) { s.selectedBrokerageExchanges = {QStringLiteral("MCX")}; }},
        {"a brokerage symbol ticked", base, UpdateSymbolBrokerageEvent{QStringLiteral("7"), true},
         [](UserFormState& s) { s.selectedBrokerageSymbols = {QStringLiteral("7")}; }},
        {"the symbol detail closed",
         with(base,
              [](UserFormState& s) {
                  // The symbol ticks are set along with the open exchange because closing must
                  // drop both; ticks left behind would outlive the list they were made in.
                  s.selectedBrokerageExchange = QStringLiteral("MCX");
                  s.selectedBrokerageSymbols = {QStringLiteral("7")};
              }),
         CloseBrokerageExchangeDetailEvent{},
         [](UserFormState& s) {
             s.selectedBrokerageExchange.reset();
             s.selectedBrokerageSymbols.clear();
         }},
        {"an exchange's lot amount", base,
         UpdateExchangeBrokerageValueEvent{QStringLiteral("MCX"), QStringLiteral("lot"), QStringLiteral("25")},
         [](UserFormState& s) {
             // The whole entry is compared. Entering only a lot amount leaves the turnover amount
             // at "0", not blank, and gives the exchange no mode of its own.
             s.brokerageData.insert(QStringLiteral("MCX"), BrokerageData{QStringLiteral("MCX"), QString(),
                                                                         QStringLiteral("0"), QStringLiteral("25")});
         }},
        {"a symbol's turnover amount", base,
         UpdateSymbolBrokerageValueEvent{QStringLiteral("MCX"), QStringLiteral("7"), QStringLiteral("turnover"),
                                         QStringLiteral("9")},
         [](UserFormState& s) {
             // Turnover amounts of symbols are kept in this map, apart from the lot amounts that
             // the draft test reads from symbolLotBrokerageData.
             s.symbolBrokerageData.insert(QStringLiteral("MCX"), TextMap{{QStringLiteral("7"), QStringLiteral("9")}});
         }},
        {"an equity exchange ticked", base, ToggleEquityExchangeSelectionEvent{QStringLiteral("NSE"), true},
         [](UserFormState& s) { s.selectedEquityExchanges = {QStringLiteral("NSE")}; }},
        {"an equity symbol ticked", base, ToggleEquitySymbolSelectionEvent{QStringLiteral("s1"), true},
         [](UserFormState& s) { s.selectedEquitySymbols = {QStringLiteral("s1")}; }},
        {"every equity row of an open exchange",
         with(base, [](UserFormState& s) { s.selectedEquityExchange = QStringLiteral("NSE"); }),
         ToggleAllEquityRowsEvent{true, {QStringLiteral("s1"), QStringLiteral("s2")}},
         [](UserFormState& s) {
             // With an exchange open, the ids in the event are taken as symbols, so
             // selectedEquityExchanges must stay unchanged.
             s.selectedEquitySymbols = {QStringLiteral("s1"), QStringLiteral("s2")};
         }},
        {"applied equity taken away",
         with(base, [](UserFormState& s) { s.appliedEquityExchanges = {QStringLiteral("NSE")}; }),
         RemoveAppliedEquityEvent{QStringLiteral("NSE"), std::nullopt},
         [](UserFormState& s) { s.appliedEquityExchanges.clear(); }},
        {"a new spread file is not imported yet",
         with(base, [](UserFormState& s) { s.importedSpreadExchanges = {QStringLiteral("MCX")}; }),
         UpdateSpreadFileEvent{QStringLiteral("MCX"), QStringLiteral("/tmp/mcx.csv")},
         [](UserFormState& s) {
             s.spreadSettingFiles.insert(QStringLiteral("MCX"), QStringLiteral("/tmp/mcx.csv"));
             // The import mark belongs to the earlier file. Keeping it would show the newly chosen
             // file as imported before that has happened.
             s.importedSpreadExchanges.clear();
         }},
        {"a spread file of an exchange not allowed", base,
         UpdateSpreadFileEvent{QStringLiteral("COMEX"), QStringLiteral("/tmp/comex.csv")}, [](UserFormState&) {}},
        {"an exchange's lot fee", base,
         UpdateExchangeBrokerFeeValueEvent{QStringLiteral("MCX"), QStringLiteral("Lot Wise"), std::nullopt,
                                           QStringLiteral("4")},
         [&](UserFormState& s) {
             // The turnover part of the event is nullopt and stays empty in the stored fee, while
             // the event's view mode is remembered for the exchange.
             s.brokerFeeExchangeData.insert(QStringLiteral("MCX"), fee("", "4"));
             s.brokerFeeViewModeByExchange.insert(QStringLiteral("MCX"), QStringLiteral("Lot Wise"));
         }},
        {"a symbol's turnover fee", base,
         UpdateSymbolBrokerFeeValueEvent{QStringLiteral("MCX"), QStringLiteral("7"), QString(), QStringLiteral("2"),
                                         std::nullopt},
         [&](UserFormState& s) {
             // This event has an empty view mode, so, unlike the exchange row above, no entry in
             // brokerFeeViewModeByExchange is expected.
             OrderedMap<QString, ClientBrokerFeeValues> symbols;
             symbols.insert(QStringLiteral("7"), fee("2", ""));
             s.brokerFeeSymbolData.insert(QStringLiteral("MCX"), symbols);
         }},
        {"a fee exchange ticked", base, ToggleBrokerFeeExchangeSelectionEvent{QStringLiteral("MCX"), true},
         [](UserFormState& s) { s.selectedBrokerFeeExchanges = {QStringLiteral("MCX")}; }},
        {"every fee exchange", base,
         ToggleAllBrokerFeeExchangeSelectionEvent{true, {QStringLiteral("MCX"), QStringLiteral("NSE")}},
         [](UserFormState& s) {
             s.selectedBrokerFeeExchanges = {QStringLiteral("MCX"), QStringLiteral("NSE")};
         }},
        {"a fee symbol ticked", base, ToggleBrokerFeeSymbolSelectionEvent{QStringLiteral("7"), true},
         [](UserFormState& s) { s.selectedBrokerFeeSymbols = {QStringLiteral("7")}; }},
        {"every fee symbol", base, ToggleAllBrokerFeeSymbolSelectionEvent{true, {"7", "8"}},
         [](UserFormState& s) {
             s.selectedBrokerFeeSymbols = {QStringLiteral("7"), QStringLiteral("8")};
         }},
        {"the ticked exchanges take their fees",
         with(base,
              [&](UserFormState& s) {
                  // Both exchanges are ticked but only MCX has a fee entered, so only MCX becomes
                  // applied. The ticks are not cleared by applying.
                  s.selectedBrokerFeeExchanges = {QStringLiteral("MCX"), QStringLiteral("NSE")};
                  s.brokerFeeExchangeData.insert(QStringLiteral("MCX"), fee("", "4"));
              }),
         AddBrokerFeeEvent{}, [](UserFormState& s) { s.appliedBrokerFeeExchanges = {QStringLiteral("MCX")}; }},
        {"an exchange's fees removed", with(base, withFees), RemoveBrokerFeeEvent{QStringLiteral("mcx"), QString()},
         [](UserFormState& s) {
             // The event says "mcx" and gives no symbol, which removes the exchange's fee together
             // with the fees and marks of its symbols. The outer maps must end up empty, with no
             // MCX key left holding an empty map.
             s.brokerFeeExchangeData = {};
             s.brokerFeeSymbolData = {};
             s.appliedBrokerFeeExchanges.clear();
             s.appliedBrokerFeeSymbols = {};
         }},
        {"the fee symbol list closed",
         with(base, [](UserFormState& s) { s.selectedBrokerFeeExchange = QStringLiteral("MCX"); }),
         CloseBrokerFeeSymbolListEvent{}, [](UserFormState& s) { s.selectedBrokerFeeExchange.reset(); }},
        {"the fee view mode needs nothing", base, UpdateBrokerFeeViewModeEvent{}, [](UserFormState&) {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new harness for each row keeps one row's events from leaking into the next. The event
        // is added first and then settled, so that the state is read after the handler has run.
        TradingHarness h(row.before);
        h.bloc->add(row.event);
        h.settle();
        UserFormState expected = row.before;
        row.change(expected);
        // Comparing the list of differences with an empty list makes a failure name the fields
        // that differ, and the state's error text is printed with it.
        EXPECT_EQ(userFormStateDifferences(h.state(), expected), QStringList())
            << h.state().error.value_or(QString()).toStdString();
    }
}

} // namespace
} // namespace brakenvale
