// The brokerage step's getters, the broker fee, applying a mode to the rows and the floors from the
// parent.
#include "tests/features/users/brokerage_rules_test_support.h"

#include "features/users/domain/user_form_edit_checks.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Checks the brokerage rules of the user form by calling them on hand-built UserFormState values
// and comparing the states, amounts and messages that come back. brokerageFixture gives the tests
// the same five exchanges, and a test adds amounts, applied marks and parent limits to reach its
// case. Applied marks live side by side in a flat set of exchanges, in a set per view mode and in
// sets of symbols per exchange. The user type matters throughout: a Master is offered a mode for
// both kinds together, a Client turnover and lot.
TradeSetting symbolSetting(int symbolId, const char* symbol, const char* type = "TURNOVER") {
    TradeSetting s;
    s.symbolId = symbolId;
    s.symbol = QString::fromUtf8(symbol);
    s.brokerageType = text(type);
    return s;
}

// A wizard whose user may trade NSE (turnover), MCX (lot), CRYPTO (both), an equity exchange
// and BINARY; MCX has two loaded symbols.
UserFormState brokerageFixture(const char* userType) {
    UserFormState s;
    s.userType = QString::fromUtf8(userType);
    // Amount rows are emptied, so a test sees just the rows it inserts itself.
    s.brokerageData.clear();
    // The allowed list says CRYPTOS while the trade settings below say CRYPTO, so a lookup across
    // the two has to treat both spellings as one exchange.
    s.confirmedAllowedExchanges = {allowItem("1", "NSE"), allowItem("2", "MCX"), allowItem("3", "CRYPTOS"),
                                   allowItem("4", "NSEEQ", {}, "EQUITY"), allowItem("9", "BINARY")};
    s.brokerageTradeSettings = {exchangeSetting(1, "NSE", "TURNOVER"), exchangeSetting(2, "MCX", "LOT"),
                                exchangeSetting(3, "CRYPTO", "BOTH"), exchangeSetting(4, "NSEEQ", "TURNOVER", "EQUITY"),
                                exchangeSetting(9, "BINARY", "TURNOVER")};
    // MCX is the one exchange with loaded symbols, so copying an amount down to symbols is tested
    // on it.
    s.brokerageTradeSymbolSettings.insert(QStringLiteral("MCX"),
                                          {symbolSetting(11, "GOLD", "LOT"), symbolSetting(12, "SILVER", "LOT")});
    return s;
}

UserDetailsBrokerageSettingConstraint parentConstraint(qint64 exchangeId, const char* type,
                                                       std::optional<qint64> perCr = {},
                                                       std::optional<qint64> perLot = {}) {
    // Amounts left out stay std::nullopt, which is a different value from a parent amount of 0.
    UserDetailsBrokerageSettingConstraint c;
    c.exchangeId = exchangeId;
    c.brokerageType = QString::fromUtf8(type);
    c.brokeragePerCr = perCr;
    c.brokeragePerLot = perLot;
    return c;
}

BrokerageData brokerageRow(const char* exchange, const char* turnover, const char* lot, const char* type = "") {
    // The parameters run exchange, turnover, lot, type, but the struct is filled as exchange,
    // type, turnover, lot. All four are strings, so a swap would still compile.
    return {QString::fromUtf8(exchange), QString::fromUtf8(type), QString::fromUtf8(turnover), QString::fromUtf8(lot)};
}

TEST(BrokerageGettersTest, ListsAllowedNonEquityExchangesAndTheirKinds) {
    UserFormState master = brokerageFixture("Master");
    // Five exchanges are allowed and three come back: the equity exchange and BINARY are left out,
    // and CRYPTOS is listed under the settings' name CRYPTO.
    EXPECT_EQ(G::combinedBrokerageExchangeNames(master),
              (QStringList{QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("CRYPTO")}));
    // For a Master the list holds exchanges of exactly the mode in view: NSE in the mode the form
    // starts in, CRYPTO alone in Both.
    EXPECT_EQ(G::visibleBrokerageExchangeNames(master), QStringList{QStringLiteral("NSE")});
    master.brokerageViewMode = kBoth;
    EXPECT_EQ(G::visibleBrokerageExchangeNames(master), QStringList{QStringLiteral("CRYPTO")});
    // The label ignores case and also answers for the equity exchange that the combined list
    // leaves out. COMEX, which is not allowed, gets a dash.
    EXPECT_EQ(G::brokerageTypeLabelForExchange(master, QStringLiteral("nseeq")), kTurnover);
    EXPECT_FALSE(G::matchesAllowedExchangeName(master, QStringLiteral("BINARY")));
    EXPECT_EQ(G::brokerageTypeLabelForExchange(master, QStringLiteral("COMEX")), QStringLiteral("-"));

    UserFormState client = brokerageFixture("Client");
    // For a Client an exchange of kind BOTH shows under a single mode, so the lot view lists
    // CRYPTO next to MCX; the Master's turnover list above had no CRYPTO.
    client.brokerageViewMode = kLot;
    EXPECT_EQ(G::visibleBrokerageExchangeNames(client), (QStringList{QStringLiteral("MCX"), QStringLiteral("CRYPTO")}));

    EXPECT_EQ(G::allowedBrokerageViewModes(master), (QStringList{kTurnover, kLot, kBoth}));
    EXPECT_EQ(G::allowedBrokerageViewModes(client), (QStringList{kTurnover, kLot}));

    // A parent's BOTH on a lot-wise exchange offers only lot.
    master.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("2"), parentConstraint(2, "BOTH"));
    master.brokerageViewMode = kTurnover;
    // MCX itself is lot-wise, so the parent's BOTH is narrowed to LOT before the label and the
    // supported modes are worked out.
    EXPECT_EQ(G::parentSourceBrokerageTypeForExchangeId(master, 2), QStringLiteral("LOT"));
    EXPECT_EQ(G::brokerageTypeLabelForExchange(master, QStringLiteral("MCX")), kLot);
    EXPECT_TRUE(G::exchangeSupportsBrokerageMode(master, QStringLiteral("MCX"), kLot));
    EXPECT_FALSE(G::brokerageSupportsCurrentMode(master, QStringLiteral("MCX")));
    // The view is on turnover, which MCX does not support, so there is no status at all instead of
    // an offer to apply it.
    EXPECT_EQ(G::masterBrokerageTapStatus(master, false,
                                          G::brokerageAppliedOnAnotherMode(master, QStringLiteral("MCX")),
                                          G::brokerageSupportsCurrentMode(master, QStringLiteral("MCX"))),
              std::nullopt);
    EXPECT_EQ(G::masterBrokerageTapStatus(master, false, false, true), QStringLiteral("Not Applied (tap to apply)"));
    // The same supported mode gives a Client no text: the tap status belongs to the Master's flow.
    EXPECT_EQ(G::masterBrokerageTapStatus(client, true, false, true), std::nullopt);
    // The one parent setting present comes down to lot, and that shrinks the Master's modes from
    // three to one.
    EXPECT_EQ(G::allowedBrokerageViewModes(master), QStringList{kLot});

    // With CRYPTO selected, the modes are judged for that exchange and its parent's BOTH: three
    // for the Master, while the Client with the very same parent settings still gets no Both.
    master.selectedBrokerageExchange = QStringLiteral("crypto");
    master.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("3"), parentConstraint(3, "BOTH"));
    EXPECT_EQ(G::effectiveBrokerageViewModes(master), (QStringList{kTurnover, kLot, kBoth}));
    client.parentBrokerageSettingsByExchangeId = master.parentBrokerageSettingsByExchangeId;
    client.selectedBrokerageExchange = QStringLiteral("CRYPTO");
    EXPECT_EQ(G::effectiveBrokerageViewModes(client), (QStringList{kTurnover, kLot}));
}

TEST(BrokerageGettersTest, ReportsTheAppliedModePerFlow) {
    UserFormState client = brokerageFixture("Client");
    // CRYPTO is marked in two modes under two spellings. For the exchange the view then decides
    // which mode is reported, while symbol 7, marked in both, answers Both, and 8, marked for lot,
    // answers lot.
    client.appliedBrokerageExchangesByViewMode.insert(kTurnover, {QStringLiteral("CRYPTO")});
    client.appliedBrokerageExchangesByViewMode.insert(kLot, {QStringLiteral("CRYPTOS")});
    client.appliedBrokerageSymbolsByViewMode.insert(kTurnover, TextSetMap{{QStringLiteral("CRYPTO"), {"7"}}});
    client.appliedBrokerageSymbolsByViewMode.insert(kLot, TextSetMap{{QStringLiteral("crypto"), {"7", "8"}}});
    client.brokerageViewMode = kTurnover;
    EXPECT_EQ(G::appliedBrokerageViewModeForExchange(client, QStringLiteral("CRYPTO")), kTurnover);
    client.brokerageViewMode = kLot;
    EXPECT_EQ(G::appliedBrokerageViewModeForExchange(client, QStringLiteral("CRYPTO")), kLot);
    EXPECT_EQ(G::appliedBrokerageViewModeForSymbol(client, QStringLiteral("CRYPTO"), QStringLiteral("7")), kBoth);
    EXPECT_EQ(G::appliedBrokerageViewModeForSymbol(client, QStringLiteral("CRYPTO"), QStringLiteral("8")), kLot);
    EXPECT_EQ(G::appliedBrokerageStatusTextForSymbol(client, QStringLiteral("CRYPTO"), QStringLiteral("7")),
              QStringLiteral("Applied Turnover Wise / Lot Wise"));
    EXPECT_EQ(G::appliedBrokerageStatusTextForExchange(client, QStringLiteral("CRYPTO")),
              QStringLiteral("Applied Lot Wise"));
    // NSE is applied in no mode and still gets the plain word. The text describes an exchange
    // taken to be applied and cannot be used to find out whether it is.
    EXPECT_EQ(G::appliedBrokerageStatusTextForExchange(client, QStringLiteral("NSE")), QStringLiteral("Applied"));

    client.brokerageData.insert(QStringLiteral("MCX"), brokerageRow("MCX", "15", "3"));
    // Inserting replaces the lot set, so MCX is now alone in it. The row still holds 15 and 3, but
    // a save takes the applied side: an empty turnover and a lot of 3.
    client.appliedBrokerageExchangesByViewMode.insert(kLot, {QStringLiteral("MCX")});
    EXPECT_EQ(G::effectiveBrokerageTurnoverForSave(client, QStringLiteral("MCX")), QString());
    EXPECT_EQ(G::effectiveBrokerageLotForSave(client, QStringLiteral("MCX")), QStringLiteral("3"));

    UserFormState master = brokerageFixture("Master");
    master.appliedBrokerageExchanges = {QStringLiteral("CRYPTO")};
    master.appliedBrokerageExchangesByViewMode.insert(kBoth, {QStringLiteral("CRYPTO")});
    // The applied mode stays Both while the view moves through all three. In the turnover and lot
    // views the exchange therefore counts as applied on another mode and is not shown as applied.
    for (const QString& mode : {kTurnover, kLot, kBoth}) {
        master.brokerageViewMode = mode;
        SCOPED_TRACE(mode.toStdString());
        EXPECT_EQ(G::masterAppliedBrokerageModeForExchange(master, QStringLiteral("CRYPTO")), kBoth);
        EXPECT_EQ(G::brokerageAppliedOnAnotherMode(master, QStringLiteral("CRYPTO")), mode != kBoth);
        EXPECT_EQ(G::exchangeShowsAppliedBrokerage(master, QStringLiteral("CRYPTO")), mode == kBoth);
    }
    // The loop leaves the view on Both, the mode CRYPTO is applied in, so the text offers to
    // remove it.
    EXPECT_EQ(G::appliedBrokerageStatusTextForExchange(master, QStringLiteral("CRYPTO")),
              QStringLiteral("Applied (tap to remove)"));
    // This lookup gives a Master nothing, even with the view on the applied mode;
    // masterAppliedBrokerageModeForExchange is the one that answers for that user type.
    EXPECT_EQ(G::appliedBrokerageViewModeForExchange(master, QStringLiteral("CRYPTO")), std::nullopt);

    // The selection is filled from what is applied in the current view, here CRYPTO on Both. In
    // the lot view nothing is applied, so the state comes back equal to the one passed in.
    const UserFormState selected = G::withAppliedBrokerageExchangesSelected(master);
    EXPECT_EQ(selected.selectedBrokerageExchanges.values(), QStringList{QStringLiteral("CRYPTO")});
    master.brokerageViewMode = kLot;
    EXPECT_EQ(G::withAppliedBrokerageExchangesSelected(master), master);
}

TEST(BrokerageGettersTest, PicksTheModeAnExchangeWouldBeAppliedIn) {
    UserFormState master = brokerageFixture("Master");
    // On an exchange of kind BOTH the Master's mode follows the amounts: a lot of 4 alone gives
    // lot, two amounts give Both, and two blanks fall back to the exchange's own kind. Each insert
    // overwrites the row before it.
    master.brokerageData.insert(QStringLiteral("CRYPTO"), brokerageRow("CRYPTO", "", "4"));
    EXPECT_EQ(G::applyViewModeForExchange(master, QStringLiteral("CRYPTO")), kLot);
    master.brokerageData.insert(QStringLiteral("CRYPTO"), brokerageRow("CRYPTO", "4", "4"));
    EXPECT_EQ(G::applyViewModeForExchange(master, QStringLiteral("CRYPTO")), kBoth);
    master.brokerageData.insert(QStringLiteral("CRYPTO"), brokerageRow("CRYPTO", "", ""));
    EXPECT_EQ(G::applyViewModeForExchange(master, QStringLiteral("CRYPTO")), kBoth);
    // MCX has no amount row, so its own lot kind decides.
    EXPECT_EQ(G::applyViewModeForExchange(master, QStringLiteral("MCX")), kLot);

    UserFormState client = brokerageFixture("Client");
    client.brokerageViewMode = kLot;
    EXPECT_EQ(G::applyViewModeForExchange(client, QStringLiteral("CRYPTO")), kLot);
    // The view is on lot, but NSE takes turnover alone, so the view cannot decide here as it does
    // for CRYPTO.
    EXPECT_EQ(G::applyViewModeForExchange(client, QStringLiteral("NSE")), kTurnover);
    client.brokerageViewMode = kTurnover;
    EXPECT_EQ(G::applyViewModeForExchange(client, QStringLiteral("CRYPTO")), kTurnover);

    // The view is on turnover and the row's type says Both, yet the lot of 5 is the one amount
    // filled in, so the answer is lot.
    client.brokerageData.insert(QStringLiteral("CRYPTO"), brokerageRow("CRYPTO", "", "5", "Both"));
    EXPECT_EQ(G::clientBrokerageModeForExchange(client, QStringLiteral("CRYPTO")), kLot);
    EXPECT_EQ(G::clientBrokerageModeForExchange(client, QStringLiteral("MCX")), kLot);
    // symbolBrokerageData holds turnover amounts, so the 9 makes symbol 7 turnover although its
    // exchange answers lot. Symbol 11 of MCX has no amount and takes the lot of its exchange.
    client.symbolBrokerageData.insert(QStringLiteral("CRYPTO"), TextMap{{QStringLiteral("7"), QStringLiteral("9")}});
    EXPECT_EQ(G::clientBrokerageModeForSymbol(client, QStringLiteral("CRYPTO"), QStringLiteral("7")), kTurnover);
    EXPECT_EQ(G::clientBrokerageModeForSymbol(client, QStringLiteral("MCX"), QStringLiteral("11")), kLot);
}

// A broker's fee can take what the client's brokerage leaves above the parent's: per exchange
// by the kind applied to it, per symbol by its own amount else the exchange's, never below 0.
TEST(BrokerFeeGettersTest, TheMaximumFeeIsTheClientsBrokerageLessTheParents) {
    using X = UserFormStateExchangeGetters;
    UserFormState client = brokerageFixture("Client");
    // Both sides have an amount but MCX is applied by lot, so the 900 is ignored, although it
    // would leave 400 above the parent's 500.
    client.brokerageData.insert(QStringLiteral("MCX"), brokerageRow("MCX", "900", "40"));
    client.brokerageData.insert(QStringLiteral("CRYPTO"), brokerageRow("CRYPTO", "12.5", "abc"));
    client.appliedBrokerageExchangesByViewMode.insert(kLot, {QStringLiteral("MCX")});
    client.appliedBrokerageExchangesByViewMode.insert(kTurnover, {QStringLiteral("CRYPTOS")});
    client.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("2"), parentConstraint(2, "LOT", 500, 25));
    // The parent's 20 is above the client's 12.5, so the difference of -7.5 has to come out as 0.
    client.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("3"), parentConstraint(3, "BOTH", 20, 0));
    // Both symbols are marked for lot but 11 alone gets an amount: 31 less the parent's 25 leaves
    // 6. Symbol 12 borrows the exchange's 40, which leaves 15.
    client.appliedBrokerageSymbolsByViewMode.insert(kLot, TextSetMap{{QStringLiteral("MCX"), {"11", "12"}}});
    client.symbolLotBrokerageData.insert(QStringLiteral("MCX"), TextMap{{QStringLiteral("11"), QStringLiteral("31")}});

    struct Row {
        const char* exchange;
        const char* symbol; // none: the exchange row
        // An empty target means there is no amount to compare, which is not a target of 0; the
        // maximum fee is plain 0 in both situations.
        std::optional<double> turnoverTarget, lotTarget;
        double maxTurnover, maxLot;
    };
    const Row rows[] = {
        // Lot applied: the turnover amount is no target, the parent's 25 comes off the lot.
        {"MCX", nullptr, std::nullopt, 40, 0, 15},
        // A symbol's own amount, and one that falls back to the exchange's.
        {"MCX", "11", std::nullopt, 31, 0, 6},
        {"MCX", "12", std::nullopt, 40, 0, 15},
        // Under the parent's brokerage nothing is left; a lot text that is no number is no target.
        {"crypto", nullptr, 12.5, std::nullopt, 0, 0},
        // Nothing applied, no row.
        {"NSE", nullptr, std::nullopt, std::nullopt, 0, 0},
        {"COMEX", nullptr, std::nullopt, std::nullopt, 0, 0},
    };
    for (const Row& row : rows) {
        const QString exchange = QString::fromUtf8(row.exchange);
        SCOPED_TRACE(row.exchange + std::string(" ") + (row.symbol ? row.symbol : "-"));
        if (!row.symbol) {
            EXPECT_EQ(X::clientBrokerageTurnoverTarget(client, exchange), row.turnoverTarget);
            EXPECT_EQ(X::clientBrokerageLotTarget(client, exchange), row.lotTarget);
            EXPECT_EQ(X::clientBrokerMaxTurnoverFee(client, exchange), row.maxTurnover);
            EXPECT_EQ(X::clientBrokerMaxLotFee(client, exchange), row.maxLot);
            continue;
        }
        const QString symbol = QString::fromUtf8(row.symbol);
        EXPECT_EQ(X::clientBrokerageSymbolTurnoverTarget(client, exchange, symbol), row.turnoverTarget);
        EXPECT_EQ(X::clientBrokerageSymbolLotTarget(client, exchange, symbol), row.lotTarget);
        EXPECT_EQ(X::clientBrokerMaxSymbolTurnoverFee(client, exchange, symbol), row.maxTurnover);
        EXPECT_EQ(X::clientBrokerMaxSymbolLotFee(client, exchange, symbol), row.maxLot);
    }
}

TEST(BrokerageApplyRulesTest, ClientApplyTakesTheOtherKindAway) {
    UserFormState client = brokerageFixture("Client");
    // The row and symbol 7 start with amounts on both sides, 20 for turnover and 5 for lot, so it
    // can be seen which side an apply takes away.
    client.brokerageData.insert(QStringLiteral("CRYPTO"), brokerageRow("CRYPTO", "20", "5", "Both"));
    client.symbolBrokerageData.insert(QStringLiteral("CRYPTO"), TextMap{{QStringLiteral("7"), QStringLiteral("20")}});
    client.symbolLotBrokerageData.insert(QStringLiteral("CRYPTO"), TextMap{{QStringLiteral("7"), QStringLiteral("5")}});
    client.appliedBrokerageExchangesByViewMode.insert(kTurnover, {QStringLiteral("CRYPTO")});
    BrokerageTouchedSet touched;
    const UserFormState turnover = client;
    // The name goes in with spaces around it. The mode set stores it as given, while the amounts,
    // the touched names and the applied check still match it as CRYPTO.
    const UserFormState lot = A::withAppliedBrokerageForMode(turnover, touched, {QStringLiteral(" CRYPTO ")}, kLot);

    EXPECT_EQ(lot.appliedBrokerageExchangesByViewMode.value(kTurnover), TextSet{});
    EXPECT_EQ(lot.appliedBrokerageExchangesByViewMode.value(kLot), TextSet{QStringLiteral(" CRYPTO ")});
    EXPECT_TRUE(G::isAppliedBrokerageExchange(lot, QStringLiteral("CRYPTO")));
    // Moving to lot blanks the turnover of 20 but leaves the row's type at Both. The symbols
    // follow: their turnover entry is removed and their lot of 5 stays.
    EXPECT_EQ(lot.brokerageData.value(QStringLiteral("CRYPTO")), brokerageRow("CRYPTO", "", "5", "Both"));
    EXPECT_FALSE(lot.symbolBrokerageData.contains(QStringLiteral("CRYPTO")));
    EXPECT_EQ(lot.symbolLotBrokerageData.value(QStringLiteral("CRYPTO")).value(QStringLiteral("7")),
              QStringLiteral("5"));
    EXPECT_EQ(touched.names().values(), QStringList{QStringLiteral("CRYPTO")});

    const TextSetMap targets{{QStringLiteral("CRYPTO"), {"7"}}};
    // Starts from the original client, not from the lot result. Applying Both marks the exchange
    // and symbol 7 under all three modes, and as neither kind is taken away, the amounts stay as
    // they were.
    const UserFormState both =
        A::withAppliedBrokerageForMode(client, touched, {QStringLiteral("CRYPTO")}, kBoth, targets);
    for (const QString& mode : {kTurnover, kLot, kBoth}) {
        EXPECT_TRUE(both.appliedBrokerageExchangesByViewMode.value(mode).contains(QStringLiteral("CRYPTO")));
        EXPECT_TRUE(both.appliedBrokerageSymbolsByViewMode.value(mode).value(QStringLiteral("CRYPTO")).contains("7"));
    }
    EXPECT_EQ(both.brokerageData, client.brokerageData);
    EXPECT_EQ(both.symbolBrokerageData, client.symbolBrokerageData);
    EXPECT_EQ(both.appliedBrokerageSymbols.value(QStringLiteral("CRYPTO")), TextSet{"7"});

    // Removing a Client's lot takes the lot amounts with it, for the exchange and its symbols. The
    // general applied check still says yes afterwards, so read the set of the mode to learn
    // whether lot is applied.
    const UserFormState removed = A::removeAppliedBrokerageForExchange(lot, QStringLiteral("CRYPTO"), kLot);
    EXPECT_TRUE(removed.appliedBrokerageExchangesByViewMode.value(kLot).isEmpty());
    EXPECT_TRUE(G::isAppliedBrokerageExchange(removed, QStringLiteral("CRYPTO")));
    EXPECT_EQ(removed.brokerageData.value(QStringLiteral("CRYPTO")).symbolWiseBrk, QString());
    EXPECT_FALSE(removed.symbolLotBrokerageData.contains(QStringLiteral("CRYPTO")));
}

TEST(BrokerageApplyRulesTest, MasterApplyMovesTheExchangeToOneModeAndCarriesItsAmountsDown) {
    UserFormState master = brokerageFixture("Master");
    master.brokerageData.insert(QStringLiteral("MCX"), brokerageRow("MCX", "25", "4"));
    master.appliedBrokerageExchanges = {QStringLiteral("MCX")};
    // The exchange sits in two mode sets, once in lower case. Applying turnover has to empty both,
    // or a Master's exchange would be applied in more than one mode.
    master.appliedBrokerageExchangesByViewMode.insert(kBoth, {QStringLiteral("mcx")});
    master.appliedBrokerageExchangesByViewMode.insert(kLot, {QStringLiteral("MCX")});
    master.symbolBrokerageData.insert(QStringLiteral("MCX"), TextMap{{QStringLiteral("11"), QStringLiteral("30")}});
    master.symbolLotBrokerageData.insert(QStringLiteral("MCX"), TextMap{{QStringLiteral("11"), QStringLiteral("9")}});
    master.appliedBrokerageSymbols.insert(QStringLiteral("MCX"), {QStringLiteral("11")});
    BrokerageTouchedSet touched;

    // Without symbol targets the exchange's 25 is written to both loaded symbols: 11 loses its own
    // 30, 12 gets its first amount, and both become applied. The lot amounts are not touched.
    const UserFormState applied = A::withAppliedBrokerageForMode(master, touched, {QStringLiteral("MCX")}, kTurnover);
    EXPECT_TRUE(applied.appliedBrokerageExchangesByViewMode.value(kBoth).isEmpty());
    EXPECT_TRUE(applied.appliedBrokerageExchangesByViewMode.value(kLot).isEmpty());
    EXPECT_EQ(applied.appliedBrokerageExchangesByViewMode.value(kTurnover), TextSet{QStringLiteral("MCX")});
    EXPECT_EQ(applied.symbolBrokerageData.value(QStringLiteral("MCX")),
              (TextMap{{QStringLiteral("11"), QStringLiteral("25")}, {QStringLiteral("12"), QStringLiteral("25")}}));
    EXPECT_EQ(applied.symbolLotBrokerageData.value(QStringLiteral("MCX")), master.symbolLotBrokerageData.value("MCX"));
    EXPECT_EQ(applied.appliedBrokerageSymbols.value(QStringLiteral("MCX")),
              (TextSet{QStringLiteral("11"), QStringLiteral("12")}));

    // On a symbol load an applied symbol keeps a higher amount of its own.
    const UserFormState loaded = A::copyAppliedExchangeOntoLoadedSymbols(master.copyWith([](UserFormState& s) {
        // Replaces the whole map of modes, so turnover is the one mode MCX is applied in for this
        // call.
        s.appliedBrokerageExchangesByViewMode = TextSetMap{{QStringLiteral("Turnover Wise"), {"MCX"}}};
    }),
                                                                         {QStringLiteral("MCX")}, false);
    // Symbol 11 was already applied with 30, which is above 25, and keeps it; 12 was not applied
    // and takes the 25. The direct apply above overwrote that same 30.
    EXPECT_EQ(loaded.symbolBrokerageData.value(QStringLiteral("MCX")),
              (TextMap{{QStringLiteral("11"), QStringLiteral("30")}, {QStringLiteral("12"), QStringLiteral("25")}}));

    // A Master's removal finds the exchange by its lower-case name and drops the marks but keeps
    // the amounts, unlike the Client's removal, which clears them.
    const UserFormState removed = A::removeAppliedBrokerageForExchange(applied, QStringLiteral("mcx"), kTurnover);
    EXPECT_TRUE(removed.appliedBrokerageExchanges.isEmpty());
    EXPECT_TRUE(removed.appliedBrokerageExchangesByViewMode.value(kTurnover).isEmpty());
    EXPECT_EQ(removed.brokerageData, applied.brokerageData);
    EXPECT_EQ(removed.symbolBrokerageData, applied.symbolBrokerageData);

    // Naming symbols switches the copying down off: 12 joins 11 among the applied symbols, and the
    // exchange's lot of 4 is written to neither.
    const TextSetMap targets{{QStringLiteral("MCX"), {"12"}}};
    const UserFormState symbolOnly =
        A::withAppliedBrokerageForMode(master, touched, {QStringLiteral("MCX")}, kLot, targets);
    EXPECT_EQ(symbolOnly.symbolLotBrokerageData, master.symbolLotBrokerageData);
    EXPECT_EQ(symbolOnly.appliedBrokerageSymbols.value(QStringLiteral("MCX")),
              (TextSet{QStringLiteral("11"), QStringLiteral("12")}));
}

TEST(BrokerageApplyRulesTest, ClearsAModesAmountsAndFillsUnsetOnesWithZero) {
    UserFormState master = brokerageFixture("Master");
    master.brokerageData.insert(QStringLiteral("MCX"), brokerageRow("MCX", "25", "4"));
    master.symbolBrokerageData.insert(
        QStringLiteral("MCX"), TextMap{{QStringLiteral("11"), QStringLiteral("30")}, {QStringLiteral("12"), "31"}});
    master.symbolLotBrokerageData.insert(QStringLiteral("MCX"), TextMap{{QStringLiteral("11"), QStringLiteral("9")}});
    // MCXS finds the MCX row. Given a symbol id, the call clears the exchange's turnover and that
    // symbol's, while symbol 12 keeps its 31 and the lot side stays.
    const UserFormState cleared =
        A::clearBrokerageValuesForExchangeOnMode(master, QStringLiteral("MCXS"), kTurnover, QStringLiteral("11"));
    EXPECT_EQ(cleared.brokerageData.value(QStringLiteral("MCX")), brokerageRow("MCX", "", "4"));
    EXPECT_EQ(cleared.symbolBrokerageData.value(QStringLiteral("MCX")), (TextMap{{QStringLiteral("12"), "31"}}));
    EXPECT_EQ(cleared.symbolLotBrokerageData, master.symbolLotBrokerageData);
    // Without a symbol id the amounts of all the exchange's symbols go, and Both clears the two
    // sides. The MCX entries leave the maps altogether and do not stay behind as empty ones.
    const UserFormState all = A::clearBrokerageValuesForExchangeOnMode(master, QStringLiteral("MCX"), kBoth);
    EXPECT_TRUE(all.symbolBrokerageData.isEmpty());
    EXPECT_TRUE(all.symbolLotBrokerageData.isEmpty());

    UserFormState fresh = brokerageFixture("Master");
    fresh.brokerageData.insert(QStringLiteral("NSE"), brokerageRow("NSE", " 0.00 ", "x", "Turnover Wise"));
    fresh.brokerageData.insert(QStringLiteral("CRYPTO"), brokerageRow("CRYPTO", " abc ", " ", "Both"));
    // NSE takes no lot, so lot mode leaves its row alone, unusual texts included. MCX had no row
    // and gets one with a lot of 0 and its kind as type. CRYPTO's blank lot becomes 0, while its
    // turnover text is not this mode's concern.
    const UserFormState zeroed = A::zeroDefaultUnsetBrokerage(
        fresh, {QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("CRYPTOS")}, kLot);
    EXPECT_EQ(zeroed.brokerageData.value(QStringLiteral("MCX")), brokerageRow("MCX", "", "0", "Lot Wise"));
    EXPECT_EQ(zeroed.brokerageData.value(QStringLiteral("NSE")), brokerageRow("NSE", " 0.00 ", "x", "Turnover Wise"));
    EXPECT_EQ(zeroed.brokerageData.value(QStringLiteral("CRYPTO")), brokerageRow("CRYPTO", " abc ", "0", "Both"));
    // In its own mode the same NSE amount, a zero written as 0.00 with spaces, is rewritten to a
    // plain 0; the x on the lot side stays.
    const UserFormState turnoverZeroed = A::zeroDefaultUnsetBrokerage(fresh, {QStringLiteral("NSE")}, kTurnover);
    EXPECT_EQ(turnoverZeroed.brokerageData.value(QStringLiteral("NSE")),
              brokerageRow("NSE", "0", "x", "Turnover Wise"));
    // Text that is no number is trimmed but not replaced by 0, so what was typed is not lost
    // behind a default.
    const UserFormState kept = A::zeroDefaultUnsetBrokerage(fresh, {QStringLiteral("CRYPTO")}, kTurnover);
    EXPECT_EQ(kept.brokerageData.value(QStringLiteral("CRYPTO")).turnoverWise, QStringLiteral("abc"));
    // A mode that is none of the three changes nothing.
    EXPECT_EQ(A::zeroDefaultUnsetBrokerage(fresh, {QStringLiteral("NSE")}, QStringLiteral("Symbol Wise")), fresh);
}

TEST(BrokerageApplyRulesTest, AppliesUnsetTickedRowsOnceAndNeverInEditMode) {
    UserFormState master = brokerageFixture("Master");
    master.brokerageData.insert(QStringLiteral("NSE"), brokerageRow("NSE", "12", ""));
    BrokerageTouchedSet touched;
    const QStringList rows{QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("CRYPTO")};
    // NSE already has 12, so it is neither changed nor applied by this call. MCX and CRYPTO have
    // no amount and get 0 on the sides their kind takes: lot for MCX, both for CRYPTO.
    const UserFormState applied = A::applyZeroDefaultForUnsetSelection(master, touched, rows);
    EXPECT_EQ(applied.brokerageData.value(QStringLiteral("NSE")), brokerageRow("NSE", "12", ""));
    EXPECT_EQ(applied.brokerageData.value(QStringLiteral("MCX")), brokerageRow("MCX", "", "0", "Lot Wise"));
    EXPECT_EQ(applied.brokerageData.value(QStringLiteral("CRYPTO")), brokerageRow("CRYPTO", "0", "0", "Both"));
    // An exchange applied as Both is marked under turnover and lot too, so CRYPTO appears in all
    // three sets and MCX in lot alone.
    EXPECT_EQ(applied.appliedBrokerageExchangesByViewMode.value(kLot),
              (TextSet{QStringLiteral("MCX"), QStringLiteral("CRYPTO")}));
    EXPECT_EQ(applied.appliedBrokerageExchangesByViewMode.value(kBoth), TextSet{QStringLiteral("CRYPTO")});
    EXPECT_EQ(applied.appliedBrokerageExchangesByViewMode.value(kTurnover), TextSet{QStringLiteral("CRYPTO")});
    EXPECT_FALSE(applied.appliedBrokerageExchanges.contains(QStringLiteral("NSE")));
    EXPECT_EQ(touched.names().values(), (QStringList{QStringLiteral("MCX"), QStringLiteral("CRYPTO")}));
    // Case, spaces and the plural ending are folded, so this is the MCX already in the set and the
    // size stays 2.
    touched.mark(QStringLiteral(" mcxs "));
    EXPECT_EQ(touched.names().size(), 2);

    // Edit mode switches both functions off: MCX is marked as applied and has no amount, yet the
    // state comes back equal and no 0 is filled in.
    UserFormState edit = master;
    edit.isEditMode = true;
    edit.appliedBrokerageExchanges = {QStringLiteral("MCX")};
    EXPECT_EQ(A::applyZeroDefaultForUnsetSelection(edit, touched, rows), edit);
    EXPECT_EQ(A::coerceAppliedUnsetBrokerage(edit), edit);

    UserFormState client = brokerageFixture("Client");
    // The zero goes on the side the exchange is applied in. CRYPTO is marked for lot, so its
    // turnover stays blank although its kind is BOTH; NSE is in the flat set alone and takes its
    // own turnover kind.
    client.appliedBrokerageExchangesByViewMode.insert(kLot, {QStringLiteral("CRYPTO")});
    client.appliedBrokerageExchanges = {QStringLiteral("NSE")};
    const UserFormState coerced = A::coerceAppliedUnsetBrokerage(client);
    EXPECT_EQ(coerced.brokerageData.value(QStringLiteral("NSE")), brokerageRow("NSE", "0", "", "Turnover Wise"));
    EXPECT_EQ(coerced.brokerageData.value(QStringLiteral("CRYPTO")), brokerageRow("CRYPTO", "", "0", "Both"));
}

using F = BrokerageFloorRules;

TEST(BrokerageFloorStateTest, RaisesExchangeAndSymbolFloorsToTheParent) {
    UserFormState master = brokerageFixture("Master");
    master.brokerageTradeSettings[0].brokerageTurnover = QStringLiteral("100");
    // The floor is the higher of the exchange's 100 and the parent's 150, so the 120 entered below
    // is refused. When the parent's amount drops to 0 further down, the floor is 100 and the same
    // 120 passes.
    master.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("1"), parentConstraint(1, "TURNOVER", 150));
    master.brokerageData.insert(QStringLiteral("NSE"), brokerageRow("NSE", "120", ""));
    master.appliedBrokerageExchanges = {QStringLiteral("NSE")};
    EXPECT_EQ(F::effectiveTurnoverMinForExchange(master, QStringLiteral("NSE"))->toText(), QStringLiteral("150"));
    EXPECT_EQ(F::brokerageBelowMinErrorForApplied(master), QStringLiteral("Cannot be less than 150 (NSE)"));
    master.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("1"), parentConstraint(1, "TURNOVER", 0));
    EXPECT_EQ(F::effectiveTurnoverMinForExchange(master, QStringLiteral("NSE"))->toText(), QStringLiteral("100"));
    EXPECT_EQ(F::brokerageBelowMinErrorForApplied(master), std::nullopt);

    UserDetailsBrokerageSettingConstraint mcxParent = parentConstraint(2, "LOT", std::nullopt, 2);
    // The parent asks 2 per lot for the exchange but 300 for symbol 11, and gives that symbol no
    // turnover amount.
    mcxParent.symbolsById.insert(11, {11, QStringLiteral("LOT"), std::nullopt, 300, {}, {}});
    master.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("2"), mcxParent);
    master.brokerageData.insert(QStringLiteral("MCX"), brokerageRow("MCX", "", "500"));
    // Symbol 11 takes the parent's own amount for it, 300, even though the exchange's row says
    // 500. Symbol 12 has none and takes the 500, as does 99, which is not among the loaded
    // symbols.
    EXPECT_EQ(F::effectiveSymbolLotMinFor(master, QStringLiteral("MCX"), QStringLiteral("11"))->toText(),
              QStringLiteral("300"));
    EXPECT_EQ(F::effectiveSymbolLotMinFor(master, QStringLiteral("MCX"), QStringLiteral("12"))->toText(),
              QStringLiteral("500"));
    EXPECT_EQ(F::effectiveSymbolLotMinFor(master, QStringLiteral("MCX"), QStringLiteral("99"))->toText(),
              QStringLiteral("500"));
    EXPECT_EQ(F::parentSymbolLotFor(master, QStringLiteral("MCX"), QStringLiteral("11")), 300);
    EXPECT_EQ(F::parentSymbolTurnoverFor(master, QStringLiteral("MCX"), QStringLiteral("11")), std::nullopt);

    // The applied symbols of an exchange that is not open are checked against their own floors.
    master.selectedBrokerageExchange.reset();
    master.appliedBrokerageSymbols.insert(QStringLiteral("MCX"), {QStringLiteral("11"), QStringLiteral("12")});
    // The 300 for GOLD equals its floor and passes; the 450 for SILVER is under the exchange's
    // 500. The message names the symbol, not its id.
    master.symbolLotBrokerageData.insert(QStringLiteral("MCX"),
                                         TextMap{{QStringLiteral("11"), QStringLiteral("300")}, {"12", "450"}});
    EXPECT_EQ(F::brokerageBelowMinErrorForApplied(master), QStringLiteral("Cannot be less than 500 (SILVER)"));
    // 3.5 is below the floor of 300 as well, but the message is about a valid amount: an amount
    // has to be acceptable before it is compared.
    master.symbolLotBrokerageData.insert(QStringLiteral("MCX"),
                                         TextMap{{QStringLiteral("11"), QStringLiteral("3.5")}, {"12", "450"}});
    EXPECT_EQ(F::brokerageBelowMinErrorForSymbolIds(master, QStringLiteral("MCX"), {QStringLiteral("11")}),
              QStringLiteral("Enter a valid lot wise brokerage for GOLD."));
}

TEST(BrokerageFloorStateTest, NamesMissingAmountsAndExchangesWithoutBrokerage) {
    UserFormState master = brokerageFixture("Master");
    // The 40 sits on the turnover side while MCX is charged by lot, so it counts as missing.
    master.brokerageData.insert(QStringLiteral("MCX"), brokerageRow("MCX", "40", ""));
    const QStringList names{QStringLiteral("BINARY"), QStringLiteral("NSEEQ"), QStringLiteral("COMEX"),
                            QStringLiteral("MCX")};
    // BINARY, the equity exchange and COMEX come first in the list and are passed over without an
    // error; MCX is the first name that is judged.
    EXPECT_EQ(F::brokerageBelowMinErrorForExchangeNames(master, names),
              QStringLiteral("Enter lot wise brokerage for MCX."));
    // The message uses the allowed list's spelling, CRYPTOS, and leaves out the equity exchange
    // and BINARY. With one name left, as in the next check, the closing words "for each" are
    // dropped.
    EXPECT_EQ(F::missingBrokerageForAllowedExchangesError(master),
              QStringLiteral("You allowed NSE, MCX, CRYPTOS but did not set brokerage. Please apply brokerage for "
                             "each."));
    master.appliedBrokerageExchanges = {QStringLiteral("NSE"), QStringLiteral("CRYPTO")};
    EXPECT_EQ(F::missingBrokerageForAllowedExchangesError(master),
              QStringLiteral("You allowed MCX but did not set brokerage. Please apply brokerage."));
    // One applied symbol is enough for its exchange to count as set, and the MCXS spelling still
    // leads to MCX.
    master.appliedBrokerageSymbols.insert(QStringLiteral("MCXS"), {QStringLiteral("11")});
    EXPECT_EQ(F::missingBrokerageForAllowedExchangesError(master), std::nullopt);

    // A client is checked on the one side its exchange is applied in.
    UserFormState client = brokerageFixture("Client");
    client.brokerageData.insert(QStringLiteral("CRYPTO"), brokerageRow("CRYPTO", "", "7"));
    client.appliedBrokerageExchangesByViewMode.insert(kLot, {QStringLiteral("CRYPTO")});
    EXPECT_EQ(F::brokerageBelowMinErrorForExchangeNames(client, {QStringLiteral("CRYPTO")}), std::nullopt);
    // With no mode applied the view decides which side is checked. That is turnover now, where the
    // row is blank, so the same lot of 7 no longer satisfies the check.
    client.appliedBrokerageExchangesByViewMode = {};
    client.brokerageViewMode = kTurnover;
    EXPECT_EQ(F::brokerageBelowMinErrorForExchangeNames(client, {QStringLiteral("CRYPTO")}),
              QStringLiteral("Enter turnover wise brokerage for CRYPTO."));

    master.appliedBrokerageExchangesByViewMode.insert(kLot, {QStringLiteral("CRYPTO")});
    EXPECT_EQ(F::exchangeBrokerageTypeForPayload(master, master.brokerageTradeSettings[2]), QStringLiteral("LOT_WISE"));
    // The client has nothing applied and the view is on turnover, but its one amount is the lot of
    // 7, so the payload says lot.
    EXPECT_EQ(F::exchangeBrokerageTypeForPayload(client, client.brokerageTradeSettings[2]), QStringLiteral("LOT_WISE"));
    // The parent's type is read without regard to case and goes before the exchange's own TURNOVER
    // setting.
    master.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("1"), parentConstraint(1, "lot"));
    EXPECT_EQ(F::parentSourceBrokerageTypeForPayload(master, 1, &master.brokerageTradeSettings[0]),
              QStringLiteral("LOT_WISE"));
    // With neither a parent setting for exchange 2 nor a trade setting passed in, the answer falls
    // back to turnover, even though MCX is lot-wise in the state.
    EXPECT_EQ(F::parentSourceBrokerageTypeForPayload(master, 2, nullptr), QStringLiteral("TURNOVER_WISE"));
}

// An edit's Save refuses, before writing any section, an equity amount below its parent's: the
// amounts the edit loaded (applied without the step's own check) count as much as those typed.
TEST(UserFormEditChecksTest, AnAmountBelowTheParentsIsRefusedBeforeAnythingIsWritten) {
    UserFormState client = brokerageFixture("Client");
    UserDetailsBrokerageSettingConstraint parent = parentConstraint(4, "TURNOVER");
    // The parent sets one floor for intraday and another for carry forward, and the refusal quotes
    // the one that was missed.
    parent.intradayPerCr = 30;
    parent.carryForwardPerCr = 60;
    client.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("4"), parent);
    client.appliedEquityExchanges.insert(QStringLiteral("NSEEQ"));
    struct Case {
        const char* intraday;
        const char* carryForward;
        std::optional<QString> refusal;
    };
    // An amount equal to the parent's passes, so 30 and 60 go through while 10 and 59 do not. A
    // blank amount is not held against its floor: the last row has no carry forward and is
    // accepted.
    const Case cases[] = {{"10", "60", QStringLiteral("Brokerage cannot be less than parent value (30)")},
                          {"30", "59", QStringLiteral("Brokerage cannot be less than parent value (60)")},
                          {"30", "60", std::nullopt},
                          {"45", "", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.intraday) + "/" + c.carryForward);
        EquitySettingValues values;
        values.intradayPerCr = QString::fromLatin1(c.intraday);
        values.carryForwardPerCr = QString::fromLatin1(c.carryForward);
        client.equityExchangeData.insert(QStringLiteral("NSEEQ"), values);
        EXPECT_EQ(UserFormEditChecks::refusalBeforeWriting(client), c.refusal);
    }
    // An exchange the edit did not apply is not judged.
    client.appliedEquityExchanges.clear();
    // The 1 is far below the parent's 30, so the missing applied mark alone is what lets it pass.
    client.equityExchangeData.insert(QStringLiteral("NSEEQ"), EquitySettingValues{QStringLiteral("1"), {}, {}, {}});
    EXPECT_EQ(UserFormEditChecks::refusalBeforeWriting(client), std::nullopt);
}

} // namespace
} // namespace brakenvale
