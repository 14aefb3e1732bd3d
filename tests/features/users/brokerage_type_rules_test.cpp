// The brokerage rules over values: types, view modes, floors, entered amounts and the payload.
#include "tests/features/users/brokerage_rules_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using Util = BrokerageTradeSettingsUtil;

// Sends each raw type through four readers that must agree on its meaning. Surrounding spaces and
// letter case don't count, and the short code and the long label are read alike.
TEST(BrokerageTypeRulesTest, ReadsEveryVocabularyOfATypeAlike) {
    struct Row {
        const char* type;
        const char* label;
        const char* draft;
        QStringList parentModes;
        QStringList clientModes;
    };
    // BOTH offers a parent three modes but a client only the two single ones. Text outside the
    // vocabulary keeps its trimmed self as the label yet drafts as turnover, while blank and
    // absent types get the label "-". The mode lists compare in order, so Turnover has to come
    // first.
    const QList<Row> rows = {
        {"TURNOVER", "Turnover Wise", "TURNOVER_WISE", {kTurnover}, {kTurnover}},
        {" turnover wise ", "Turnover Wise", "TURNOVER_WISE", {kTurnover}, {kTurnover}},
        {"  lot ", "Lot Wise", "LOT_WISE", {kLot}, {kLot}},
        {"Lot Wise", "Lot Wise", "LOT_WISE", {kLot}, {kLot}},
        {"both", "Both", "BOTH", {kTurnover, kLot, kBoth}, {kTurnover, kLot}},
        {" Weekly ", "Weekly", "TURNOVER_WISE", {kTurnover}, {kTurnover}},
        {"   ", "-", "TURNOVER_WISE", {kTurnover}, {kTurnover}},
        {nullptr, "-", "TURNOVER_WISE", {kTurnover}, {kTurnover}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type ? row.type : "(absent)");
        EXPECT_EQ(Util::apiTypeToLabel(text(row.type)), QString::fromUtf8(row.label));
        EXPECT_EQ(Util::toDraftBrokerageType(text(row.type)), QString::fromUtf8(row.draft));
        EXPECT_EQ(Util::viewModesForParentSource(text(row.type)), row.parentModes);
        EXPECT_EQ(Util::viewModesForClientParentSource(text(row.type)), row.clientModes);
    }
    // The way back from label to code: a known label maps to its short code, and an unknown one is
    // only upper-cased, so "weekly" gives "WEEKLY".
    EXPECT_EQ(Util::labelToApiType(kLot), QStringLiteral("LOT"));
    EXPECT_EQ(Util::labelToApiType(QStringLiteral("weekly")), QStringLiteral("WEEKLY"));
    EXPECT_EQ(Util::draftExchangeBrokerageType(kBoth), QStringLiteral("BOTH"));
    EXPECT_EQ(Util::draftExchangeBrokerageType(kTurnover), QStringLiteral("TURNOVER_WISE"));

    // The first usable text wins, in argument order. Blank and "-" both count as nothing, so ("",
    // "-", "LOT") falls through to the third argument.
    EXPECT_EQ(Util::draftBrokerageTypeLabel(text(" lot "), text("Both"), text("TURNOVER")), kLot);
    EXPECT_EQ(Util::draftBrokerageTypeLabel(text(""), text(" Both "), text("TURNOVER")), kBoth);
    EXPECT_EQ(Util::draftBrokerageTypeLabel(text(""), text("-"), text("LOT")), kLot);
    EXPECT_EQ(Util::draftBrokerageTypeLabel(std::nullopt, std::nullopt, std::nullopt), QStringLiteral("-"));
}

TEST(BrokerageTypeRulesTest, NarrowsAndResolvesTheChildsType) {
    // A single kind is narrower than BOTH. When two single kinds disagree the first argument wins,
    // so LOT with TURNOVER stays LOT. A blank side gives way to the other, and two empty sides
    // give no type at all.
    EXPECT_EQ(Util::narrowerBrokerageType(text("BOTH"), text("LOT")), QStringLiteral("LOT"));
    EXPECT_EQ(Util::narrowerBrokerageType(text(" LOT "), text("TURNOVER")), QStringLiteral("LOT"));
    EXPECT_EQ(Util::narrowerBrokerageType(text(" "), text(" TURNOVER ")), QStringLiteral("TURNOVER"));
    EXPECT_EQ(Util::narrowerBrokerageType(text("BOTH"), text("")), QStringLiteral("BOTH"));
    EXPECT_EQ(Util::narrowerBrokerageType(std::nullopt, text(" ")), std::nullopt);

    // The view mode decides only when the parent is BOTH. A single-kind parent overrides it, and
    // an absent parent yields turnover even under the Lot view.
    EXPECT_EQ(Util::resolveChildBrokerageType(text("BOTH"), kLot), QStringLiteral("LOT_WISE"));
    EXPECT_EQ(Util::resolveChildBrokerageType(text("BOTH"), kBoth), QStringLiteral("BOTH"));
    EXPECT_EQ(Util::resolveChildBrokerageType(text("lot_wise"), kTurnover), QStringLiteral("LOT_WISE"));
    EXPECT_EQ(Util::resolveChildBrokerageType(std::nullopt, kLot), QStringLiteral("TURNOVER_WISE"));

    // The fields stand in the argument order of the call below: lot amount, parent type, own type,
    // then turnover amount. All are C strings, so swapping two would still compile and quietly
    // test something else.
    struct Row {
        QString viewMode;
        const char* lot;
        const char* parent;
        const char* own;
        const char* turnover;
        const char* expected;
    };
    // The last row shows that the view mode is no final default: under the Lot view with no
    // amounts and no types the result is still turnover. Lot needs a numeric lot amount, a lot
    // type on the parent or a lot type on the exchange itself.
    const QList<Row> rows = {
        {kLot, "5", "TURNOVER", "LOT", "", "TURNOVER_WISE"}, // the parent's single kind first
        {kTurnover, "", "LOT_WISE", "", "9", "LOT_WISE"},
        {kTurnover, "", "", "lot", "9", "LOT_WISE"},   // then the exchange's own kind
        {kLot, "", "BOTH", "", "20", "TURNOVER_WISE"}, // only turnover holds a value
        {kTurnover, "4", "BOTH", "", "", "LOT_WISE"},
        {kLot, "4", "", "BOTH", "20", "LOT_WISE"},            // both hold values: the view mode
        {kTurnover, "abc", "BOTH", "", "x", "TURNOVER_WISE"}, // neither is a number
        {kLot, "4", "", "", "20", "LOT_WISE"},
        {kTurnover, "4", "", "", "20", "TURNOVER_WISE"},
        {kLot, "4", "", "", "", "LOT_WISE"},
        {kLot, "", "", "", "", "TURNOVER_WISE"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 lot=%2 parent=%3 own=%4 turnover=%5")
                         .arg(row.viewMode, row.lot, row.parent, row.own, row.turnover)
                         .toStdString());
        EXPECT_EQ(Util::resolveClientExchangeBrokerageType(row.viewMode, text(row.lot), text(row.parent), text(row.own),
                                                           text(row.turnover)),
                  QString::fromUtf8(row.expected));
    }
}

// Sets three matchers side by side on the same type and mode. They differ only on BOTH rows: the
// plain matcher wants the Both mode itself, the client one accepts either single mode but not
// Both, and the operations one accepts all three.
TEST(BrokerageViewModeRulesTest, MatchesRowsToViewModesPerFlow) {
    struct Row {
        const char* type;
        QString mode;
        bool plain;
        bool client;
        bool operations;
    };
    // An unrecognised mode such as "Symbol Wise" doesn't filter a LOT row out in any flow, but a
    // BOTH row passes only the plain matcher. WEEKLY matches nothing even under Turnover, although
    // the type readers draft it as turnover.
    const QList<Row> rows = {
        {"TURNOVER", kTurnover, true, true, true},
        {"turnover_wise", kLot, false, false, false},
        {"TURNOVER", kBoth, false, false, false},
        {"LOT", kTurnover, false, false, false},
        {"lot wise", kLot, true, true, true},
        {"LOT", kBoth, false, false, false},
        {"BOTH", kTurnover, false, true, true},
        {"BOTH", kLot, false, true, true},
        {"BOTH", kBoth, true, false, true},
        {"WEEKLY", kTurnover, false, false, false},
        {"", kLot, false, false, false},
        {"", kBoth, false, false, false},
        {"LOT", QStringLiteral("Symbol Wise"), true, true, true},
        {"BOTH", QStringLiteral("Symbol Wise"), true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 under %2").arg(row.type, row.mode).toStdString());
        EXPECT_EQ(Util::matchesViewMode(text(row.type), row.mode), row.plain);
        EXPECT_EQ(Util::matchesViewModeForClientFlow(text(row.type), row.mode), row.client);
        EXPECT_EQ(Util::matchesViewModeFromOperationsSource(text(row.type), row.mode), row.operations);
    }
}

TEST(BrokerageViewModeRulesTest, AllowsAndNormalisesViewModesAgainstTheParent) {
    const QStringList all = {kTurnover, kLot, kBoth};
    // Having no usable source means no restriction, so an empty list and a list of blanks both
    // allow every mode.
    EXPECT_EQ(Util::allowedViewModesFromParentSources({}), all);
    EXPECT_EQ(Util::allowedViewModesFromParentSources({QStringLiteral(" "), QString()}), all);
    // The result keeps the fixed order, Turnover before Lot, whatever the order of the sources.
    // Two different single kinds don't add up to the Both mode; a source that is itself BOTH opens
    // it.
    EXPECT_EQ(Util::allowedViewModesFromParentSources({QStringLiteral("LOT"), QStringLiteral("TURNOVER")}),
              (QStringList{kTurnover, kLot}));
    EXPECT_EQ(Util::allowedViewModesFromParentSources({QStringLiteral("lot"), QStringLiteral("both")}), all);

    // Sets nothing but the type, so the normalised mode can depend on no other field.
    auto setting = [](const char* type) {
        TradeSetting s;
        s.brokerageType = text(type);
        return s;
    };
    const QList<TradeSetting> lotOnly = {setting("LOT"), setting("lot_wise")};
    // A mode that can't be kept falls back to one the settings support. Both survives when a
    // setting is BOTH; with WEEKLY and LOT it drops to Lot, since WEEKLY supports no mode. An
    // empty list turns even Lot into Turnover.
    EXPECT_EQ(Util::normalizeViewMode(QStringLiteral("Symbol Wise"), lotOnly), kLot);
    EXPECT_EQ(Util::normalizeViewMode(kBoth, {setting("TURNOVER"), setting("BOTH")}), kBoth);
    EXPECT_EQ(Util::normalizeViewMode(kBoth, {setting("WEEKLY"), setting("LOT")}), kLot);
    EXPECT_EQ(Util::normalizeViewMode(kLot, {}), kTurnover);
    EXPECT_EQ(Util::normalizeViewMode(QStringLiteral("Exchange Wise"), {setting("TURNOVER")}), kTurnover);

    // The client flow replaces Both with Turnover even when the source is BOTH, whereas the parent
    // variant called with false keeps it. Called with true and no sources, that variant leaves Lot
    // as it is.
    EXPECT_EQ(Util::normalizeViewModeForClientFlow(kBoth, {QStringLiteral("BOTH")}), kTurnover);
    EXPECT_EQ(Util::normalizeViewModeForClientFlow(kTurnover, {QStringLiteral("LOT")}), kLot);
    EXPECT_EQ(Util::normalizeViewModeForParent(false, kBoth, {QStringLiteral("LOT")}), kLot);
    EXPECT_EQ(Util::normalizeViewModeForParent(false, kBoth, {QStringLiteral("BOTH")}), kBoth);
    EXPECT_EQ(Util::normalizeViewModeForParent(true, kLot, {}), kLot);
}

TEST(BrokerageViewModeRulesTest, ReadsTheAppliedModeOfASavedUserRow) {
    // The amounts decide, not the saved type: lot comes first and turnover second, so a LOT row
    // with 2 and 3 reads as Both. A fraction such as 0.5 counts as set, and two zeros give no mode
    // even for type BOTH.
    EXPECT_EQ(Util::appliedBrokerageViewModeForUserDetailsRow(text("LOT"), 2, 3), kBoth);
    EXPECT_EQ(Util::appliedBrokerageViewModeForUserDetailsRow(text("TURNOVER"), 2, 0), kLot);
    EXPECT_EQ(Util::appliedBrokerageViewModeForUserDetailsRow(std::nullopt, 0, 0.5), kTurnover);
    EXPECT_EQ(Util::appliedBrokerageViewModeForUserDetailsRow(text("BOTH"), 0, 0), std::nullopt);

    struct Row {
        const char* source;
        QString mode;
        double lot;
        double turnover;
        bool listed;
    };
    // Positive amounts outrank the source type: a LOT source with 2 and 3 is listed under all
    // three modes, and a BOTH source with lot 0 and turnover 3 isn't listed under Lot. Only when
    // both amounts are zero does the source decide. An unknown mode lists nothing, whatever the
    // amounts.
    const QList<Row> rows = {
        {"LOT", kTurnover, 2, 3, true}, {"LOT", kLot, 2, 3, true},
        {"LOT", kBoth, 2, 3, true},     {"LOT", QStringLiteral("x"), 2, 3, false},
        {"BOTH", kLot, 0, 3, false},    {"BOTH", kTurnover, 0, 3, true},
        {"BOTH", kBoth, 0, 0, true},    {"LOT", kBoth, 0, 0, false},
        {"BOTH", kLot, 0, 0, true},     {"TURNOVER", kLot, 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2 lot=%3 turnover=%4")
                         .arg(row.source, row.mode)
                         .arg(row.lot)
                         .arg(row.turnover)
                         .toStdString());
        EXPECT_EQ(Util::matchesViewModeForClientUserDetailsRow(std::nullopt, text(row.source), row.mode, row.lot,
                                                               row.turnover),
                  row.listed);
    }
}

TEST(BrokerageFloorRulesTest, ComparesWholeAndRealAmountsAndKeepsTheirKind) {
    // Both builders return optionals because the floor functions take a missing floor as nullopt.
    const auto whole = [](qint64 v) { return std::optional(BrokerageNumber::ofWhole(v)); };
    const auto real = [](double v) { return std::optional(BrokerageNumber::ofReal(v)); };

    // The stricter minimum is the larger one, and on a tie the first argument is returned. The
    // values are equal, so only the text shows which one came back: "5.0" for the real, "5" for
    // the whole.
    const auto tie = Util::strictestMin(whole(5), real(5.0));
    // Ends the test here if there is no value, since the next line dereferences it.
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->toText(), QStringLiteral("5.0"));
    EXPECT_EQ(Util::strictestMin(real(5.0), whole(5))->toText(), QStringLiteral("5"));
    EXPECT_EQ(Util::strictestMin(real(7.5), whole(7))->toText(), QStringLiteral("7.5"));
    EXPECT_EQ(Util::strictestMin(std::nullopt, whole(3)), whole(3));
    EXPECT_EQ(Util::strictestMin(std::nullopt, std::nullopt), std::nullopt);

    // Text without a fraction stays whole and prints as "12", not "12.0", while " 2.50 " is
    // trimmed and read as the real 2.5.
    EXPECT_EQ(Util::minNumericValue(text(" 2.50 "))->toText(), QStringLiteral("2.5"));
    EXPECT_EQ(Util::minNumericValue(text("12"))->toText(), QStringLiteral("12"));
    EXPECT_FALSE(Util::minNumericValue(text("12a")));
    // Non-finite values are refused, including 1e999, which is beyond the range of a double. A NaN
    // floor would make every less-than test false and so let any amount through.
    EXPECT_FALSE(Util::minNumericValue(text("nan")));
    EXPECT_FALSE(Util::minNumericValue(text("inf")));
    EXPECT_FALSE(Util::minNumericValue(text("1e999")));
    EXPECT_FALSE(Util::minNumericValue(text(" ")));
    // Zero and negative numbers parse but set no floor.
    EXPECT_FALSE(Util::positiveBrokerageFloor(text("0.0")));
    EXPECT_FALSE(Util::positiveBrokerageFloor(text("-3")));

    TradeSetting exchange;
    exchange.brokerageTurnover = QStringLiteral("100");
    exchange.brokerageLot = QStringLiteral("0");
    // The floor is the stricter of the exchange's amount and the number passed in: 100 against 150
    // gives 150. A zero on either side is ignored, so 100 against 0 stays 100 and a lot of "0"
    // against 0 leaves none.
    EXPECT_EQ(Util::effectiveTurnoverMinFloor(&exchange, 150)->toText(), QStringLiteral("150"));
    EXPECT_EQ(Util::effectiveTurnoverMinFloor(&exchange, 0)->toText(), QStringLiteral("100"));
    EXPECT_EQ(Util::effectiveLotMinFloor(&exchange, 0), std::nullopt);
    // A null exchange is allowed; the passed number then stands alone.
    EXPECT_EQ(Util::effectiveLotMinFloor(nullptr, 4)->toText(), QStringLiteral("4"));

    TradeSetting symbol;
    symbol.brokerageLot = QStringLiteral("2.5");
    // The symbol has no turnover of its own, so the exchange's 100 applies, while its own lot of
    // 2.5 is used. The effective versions then take the larger of that and the passed number: 2
    // leaves 2.5, 3 replaces it.
    EXPECT_EQ(Util::symbolTurnoverMin(symbol, &exchange)->toText(), QStringLiteral("100"));
    EXPECT_EQ(Util::symbolLotMin(symbol, &exchange)->toText(), QStringLiteral("2.5"));
    EXPECT_EQ(Util::effectiveSymbolLotMin(symbol, &exchange, 2)->toText(), QStringLiteral("2.5"));
    EXPECT_EQ(Util::effectiveSymbolLotMin(symbol, &exchange, 3)->toText(), QStringLiteral("3"));
    EXPECT_EQ(Util::effectiveSymbolTurnoverMin(symbol, nullptr, -1), std::nullopt);

    // The comparison is strict, so an amount equal to the floor passes. Blank or non-numeric text
    // and a missing floor are not "below" either; isValidEnteredAmount is what turns "abc" down.
    EXPECT_TRUE(Util::isBelowMin(text("9.5"), whole(10)));
    EXPECT_FALSE(Util::isBelowMin(text("10"), real(10.0)));
    EXPECT_FALSE(Util::isBelowMin(text(" "), whole(10)));
    EXPECT_FALSE(Util::isBelowMin(text("abc"), whole(10)));
    EXPECT_FALSE(Util::isBelowMin(text("1"), std::nullopt));
    // The message prints the floor through its kind, so a real 12 reads "12.0".
    EXPECT_EQ(Util::belowMinMessage(BrokerageNumber::ofWhole(10)), QStringLiteral("Cannot be less than 10"));
    EXPECT_EQ(Util::belowMinMessage(BrokerageNumber::ofReal(12.0)), QStringLiteral("Cannot be less than 12.0"));
}

TEST(BrokerageAmountRulesTest, JudgesEnteredAmountsAndSymbolKeys) {
    struct Row {
        const char* amount;
        bool valid;
        bool unset;
    };
    // Valid means digits only after trimming and a value that fits a signed 64-bit integer;
    // 9223372036854775807 is the largest that does. Unset means absent, blank or numerically zero.
    // The two are independent: "0" is both, while "0.00" is unset but not valid.
    const QList<Row> rows = {
        {"0", true, true},
        {" 42 ", true, false},
        {"007", true, false},
        {"9223372036854775807", true, false},
        {"12345678901234567890", false, false},
        {"1.5", false, false},
        {"-3", false, false},
        {"+3", false, false},
        {"1 000", false, false},
        {"", false, true},
        {nullptr, false, true},
        {"0.00", false, true},
        {"abc", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.amount ? row.amount : "(absent)");
        EXPECT_EQ(Util::isValidEnteredAmount(text(row.amount)), row.valid);
        EXPECT_EQ(Util::isUnsetBrokerageAmount(text(row.amount)), row.unset);
    }

    TradeSetting setting;
    setting.id = QStringLiteral(" 77 ");
    // A symbolId of 0 counts as missing, so the key falls back to the trimmed id, and the label
    // falls back to the key while the symbol is empty.
    setting.symbolId = 0;
    EXPECT_EQ(Util::symbolKey(setting), QStringLiteral("77"));
    EXPECT_EQ(Util::symbolLabel(setting), QStringLiteral("77"));
    setting.symbolId = 12;
    setting.symbol = QStringLiteral(" GOLD ");
    EXPECT_EQ(Util::symbolKey(setting), QStringLiteral("12"));
    EXPECT_EQ(Util::symbolLabel(setting), QStringLiteral("GOLD"));
    setting.brokerageLot = QStringLiteral(" 3 ");
    EXPECT_EQ(Util::lotValue(setting), QStringLiteral("3"));
    EXPECT_EQ(Util::turnoverValue(setting), QString());
}

TEST(BrokeragePayloadRulesTest, RoundsAmountsAndKeepsWhatTheTypeNeeds) {
    // Halves round away from zero in both directions, so 12.5 gives 13 and -12.5 gives -13. Text
    // that isn't a number gives nullopt, which stays distinct from an entered 0.
    EXPECT_EQ(Util::parseDraftBrokerageValue(text("12.5")), 13);
    EXPECT_EQ(Util::parseDraftBrokerageValue(text("-12.5")), -13);
    EXPECT_EQ(Util::parseDraftBrokerageValue(text("-0.4")), 0);
    EXPECT_EQ(Util::parseDraftBrokerageValue(text(" 7 ")), 7);
    EXPECT_EQ(Util::parseDraftBrokerageValue(text("0")), 0);
    EXPECT_EQ(Util::parseDraftBrokerageValue(text("")), std::nullopt);
    EXPECT_EQ(Util::parseDraftBrokerageValue(text("x1")), std::nullopt);

    // The arguments run lot, turnover, fallback lot, fallback turnover, but the result holds
    // turnover first. Here the lot is blank, so the fallback 40 is used, and the entered turnover
    // of 25 is dropped because the type is LOT.
    const DraftBrokerageValues lot =
        Util::draftPayloadValues(text("LOT"), text(" "), text("25"), text("40"), text("1"));
    EXPECT_EQ(lot, (DraftBrokerageValues{std::nullopt, 40}));
    // Each side falls back on its own: the entered lot 2.5 rounds to 3, while the blank turnover
    // takes the fallback 30.
    const DraftBrokerageValues both =
        Util::draftPayloadValues(text("BOTH"), text("2.5"), text(""), std::nullopt, text("30"));
    EXPECT_EQ(both, (DraftBrokerageValues{30, 3}));
    // An unknown type is treated as turnover, so the lot of 2 is left out.
    const DraftBrokerageValues other = Util::draftPayloadValues(text("WEEKLY"), text("2"), text("8"), {}, {});
    EXPECT_EQ(other, (DraftBrokerageValues{8, std::nullopt}));

    // A value that the type doesn't need, or that is absent, leaves its key out altogether instead
    // of writing null. A missing type writes turnover only.
    EXPECT_EQ(Util::draftBrokerageFieldsToJson(10, 2, text("BOTH")),
              (QJsonObject{{"brokerage_per_cr", 10}, {"brokerage_per_lot", 2}}));
    EXPECT_EQ(Util::draftBrokerageFieldsToJson(10, 2, text("lot_wise")), (QJsonObject{{"brokerage_per_lot", 2}}));
    EXPECT_EQ(Util::draftBrokerageFieldsToJson(10, 2, std::nullopt), (QJsonObject{{"brokerage_per_cr", 10}}));
    EXPECT_EQ(Util::draftBrokerageFieldsToJson(std::nullopt, 2, text("BOTH")), (QJsonObject{{"brokerage_per_lot", 2}}));

    const QString mcx = QStringLiteral("MCX");
    // Only the amounts the type needs are checked: turnover comes first, then lot. BOTH with 5 and
    // no lot asks for both, LOT asks for the lot although turnover is given, and a missing type is
    // checked as turnover.
    EXPECT_EQ(Util::missingDraftPayloadError(5, std::nullopt, text("BOTH"), mcx, text("BOTH")),
              QStringLiteral("Enter both turnover and lot brokerage for MCX."));
    EXPECT_EQ(Util::missingDraftPayloadError(5, 3, text("LOT"), mcx, text("BOTH")), std::nullopt);
    EXPECT_EQ(Util::missingDraftPayloadError(5, std::nullopt, text("LOT"), mcx, std::nullopt),
              QStringLiteral("Enter lot wise brokerage for MCX."));
    EXPECT_EQ(Util::missingDraftPayloadError(std::nullopt, 3, std::nullopt, mcx, std::nullopt),
              QStringLiteral("Enter turnover wise brokerage for MCX."));
    EXPECT_EQ(Util::missingDraftPayloadError(5, std::nullopt, text("TURNOVER"), mcx, std::nullopt), std::nullopt);
}

} // namespace
} // namespace brakenvale
