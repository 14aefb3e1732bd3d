// The wizard's brokerage, exchange-setting and symbol-brokerage rules as pure functions over
// values: type vocabularies and view modes, floors across whole and real amounts, payload
// values, the exchange-setting table's rows, hints and bulk plan, the allow seed and the
// section body, and a Master's carry-down of exchange brokerage to its symbols.
#include "features/users/domain/brokerage_apply_rules.h"
#include "features/users/domain/brokerage_floor_rules.h"
#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/brokerage_view_modes.h"
#include "features/users/domain/exchange_settings_rules.h"
#include "features/users/domain/master_symbol_brokerage.h"
#include "features/users/domain/user_form_exchange_getters.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using Util = BrokerageTradeSettingsUtil;
using OptText = std::optional<QString>;

// These three texts serve both as display labels and as view mode names. The tests below also use
// them as keys of the maps held by view mode, so a change in spelling here would shift
// expectations in label, mode and applied-state tests at once.
const QString kTurnover = QStringLiteral("Turnover Wise");
const QString kLot = QStringLiteral("Lot Wise");
const QString kBoth = QStringLiteral("Both");

// Keeps absent and blank apart: text(nullptr) is nullopt, while text("") is an optional that holds
// an empty string. Several rules are checked against both, so a table row must choose between
// nullptr and "" on purpose.
OptText text(const char* s) {
    return s ? OptText(QString::fromUtf8(s)) : std::nullopt;
}

// Each row sends one spelling of a type through four readers that must agree on it. Case and outer
// spaces don't count, and "LOT" and "Lot Wise" mean the same. The client list differs from the
// parent list in one case: for BOTH it leaves out the Both mode, so a client picks one kind at a
// time.
TEST(BrokerageTypeRulesTest, ReadsEveryVocabularyOfATypeAlike) {
    struct Row {
        const char* type;
        const char* label;
        const char* draft;
        QStringList parentModes;
        QStringList clientModes;
    };
    // An unknown type splits the readers: " Weekly " keeps its own trimmed text as the label, but
    // its draft type and its view modes fall back to turnover. Blank and absent share that
    // fallback and show "-" as their label.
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
    // Two written forms exist side by side. The API form of "Lot Wise" is LOT, while the draft
    // form used above is LOT_WISE, so the two converters can't be swapped. A label outside the
    // known ones is upper-cased and passed on, as "weekly" becomes WEEKLY.
    EXPECT_EQ(Util::labelToApiType(kLot), QStringLiteral("LOT"));
    EXPECT_EQ(Util::labelToApiType(QStringLiteral("weekly")), QStringLiteral("WEEKLY"));
    EXPECT_EQ(Util::draftExchangeBrokerageType(kBoth), QStringLiteral("BOTH"));
    EXPECT_EQ(Util::draftExchangeBrokerageType(kTurnover), QStringLiteral("TURNOVER_WISE"));

    // The three arguments are tried in order and the first usable one gives the label. Blank text
    // is passed over, and so is "-", because that is the label for no type and not a type itself:
    // "", "-", "LOT" ends at Lot Wise. With nothing usable the result is "-" again.
    EXPECT_EQ(Util::draftBrokerageTypeLabel(text(" lot "), text("Both"), text("TURNOVER")), kLot);
    EXPECT_EQ(Util::draftBrokerageTypeLabel(text(""), text(" Both "), text("TURNOVER")), kBoth);
    EXPECT_EQ(Util::draftBrokerageTypeLabel(text(""), text("-"), text("LOT")), kLot);
    EXPECT_EQ(Util::draftBrokerageTypeLabel(std::nullopt, std::nullopt, std::nullopt), QStringLiteral("-"));
}

TEST(BrokerageTypeRulesTest, NarrowsAndResolvesTheChildsType) {
    // BOTH gives way to a single kind, so BOTH with LOT is LOT. When the first argument is already
    // a single kind it stands, even against a different one: LOT with TURNOVER stays LOT. A blank
    // side is ignored and the result is trimmed, and two blank sides give nullopt, not an empty
    // string.
    EXPECT_EQ(Util::narrowerBrokerageType(text("BOTH"), text("LOT")), QStringLiteral("LOT"));
    EXPECT_EQ(Util::narrowerBrokerageType(text(" LOT "), text("TURNOVER")), QStringLiteral("LOT"));
    EXPECT_EQ(Util::narrowerBrokerageType(text(" "), text(" TURNOVER ")), QStringLiteral("TURNOVER"));
    EXPECT_EQ(Util::narrowerBrokerageType(text("BOTH"), text("")), QStringLiteral("BOTH"));
    EXPECT_EQ(Util::narrowerBrokerageType(std::nullopt, text(" ")), std::nullopt);

    // The view mode counts only where the parent leaves a choice. Under BOTH the Lot mode gives
    // LOT_WISE, but under lot_wise the Turnover mode still gives LOT_WISE. With no parent type the
    // result is TURNOVER_WISE, even though the mode asked for was Lot.
    EXPECT_EQ(Util::resolveChildBrokerageType(text("BOTH"), kLot), QStringLiteral("LOT_WISE"));
    EXPECT_EQ(Util::resolveChildBrokerageType(text("BOTH"), kBoth), QStringLiteral("BOTH"));
    EXPECT_EQ(Util::resolveChildBrokerageType(text("lot_wise"), kTurnover), QStringLiteral("LOT_WISE"));
    EXPECT_EQ(Util::resolveChildBrokerageType(std::nullopt, kLot), QStringLiteral("TURNOVER_WISE"));

    // The fields stand in the order of the call's arguments: view mode, lot amount, parent type,
    // own type, turnover amount. Lot comes before turnover here, so a swapped pair would still
    // compile, since both are plain text.
    struct Row {
        QString viewMode;
        const char* lot;
        const char* parent;
        const char* own;
        const char* turnover;
        const char* expected;
    };
    // The rows walk down the order of decision. In the first, a lot amount of 5 and an own type of
    // LOT both lose to the parent's TURNOVER. Amounts matter once neither type names a single
    // kind, and text such as "abc" counts as no amount. The last row shows the end of the chain:
    // with no types and no amounts the result is turnover, even in the Lot mode.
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
    // The trace carries all five inputs, so a failing row can be told from its neighbours, which
    // often differ in one field.
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 lot=%2 parent=%3 own=%4 turnover=%5")
                         .arg(row.viewMode, row.lot, row.parent, row.own, row.turnover)
                         .toStdString());
        EXPECT_EQ(Util::resolveClientExchangeBrokerageType(row.viewMode, text(row.lot), text(row.parent), text(row.own),
                                                           text(row.turnover)),
                  QString::fromUtf8(row.expected));
    }
}

// The three matchers differ in how they treat BOTH. The plain one lists it under Both alone, the
// client one under Turnover and Lot but not Both, and the operations one under all three. Single
// kinds behave alike in all of them.
TEST(BrokerageViewModeRulesTest, MatchesRowsToViewModesPerFlow) {
    struct Row {
        const char* type;
        QString mode;
        bool plain;
        bool client;
        bool operations;
    };
    // Two edge cases are easy to break. WEEKLY matches nothing under Turnover, although the draft
    // converter turns it into a turnover type. Under a mode outside the three known names, such as
    // "Symbol Wise", the plain matcher accepts both types tried, while the other two accept LOT
    // and refuse BOTH.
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
    // No source, or nothing but blank ones, sets no limit, so all three modes are offered. LOT and
    // TURNOVER together give those two modes but not Both, because Both needs a source that is
    // itself BOTH. The result follows the fixed order turnover, lot, both, whatever the order of
    // the sources.
    EXPECT_EQ(Util::allowedViewModesFromParentSources({}), all);
    EXPECT_EQ(Util::allowedViewModesFromParentSources({QStringLiteral(" "), QString()}), all);
    EXPECT_EQ(Util::allowedViewModesFromParentSources({QStringLiteral("LOT"), QStringLiteral("TURNOVER")}),
              (QStringList{kTurnover, kLot}));
    EXPECT_EQ(Util::allowedViewModesFromParentSources({QStringLiteral("lot"), QStringLiteral("both")}), all);

    // Builds a setting that carries nothing but a type, which is all these normalising cases vary.
    auto setting = [](const char* type) {
        TradeSetting s;
        s.brokerageType = text(type);
        return s;
    };
    // A mode survives if the settings support it, else the result is one they do support. Both
    // over WEEKLY and LOT falls to Lot, since WEEKLY adds no mode. With no settings at all even
    // Lot becomes Turnover.
    const QList<TradeSetting> lotOnly = {setting("LOT"), setting("lot_wise")};
    EXPECT_EQ(Util::normalizeViewMode(QStringLiteral("Symbol Wise"), lotOnly), kLot);
    EXPECT_EQ(Util::normalizeViewMode(kBoth, {setting("TURNOVER"), setting("BOTH")}), kBoth);
    EXPECT_EQ(Util::normalizeViewMode(kBoth, {setting("WEEKLY"), setting("LOT")}), kLot);
    EXPECT_EQ(Util::normalizeViewMode(kLot, {}), kTurnover);
    EXPECT_EQ(Util::normalizeViewMode(QStringLiteral("Exchange Wise"), {setting("TURNOVER")}), kTurnover);

    // The client version never hands back Both here, even from a BOTH source, and lands on
    // Turnover instead. The last call keeps Lot with an empty source list, where normalizeViewMode
    // with an empty settings list gave Turnover, so an empty list doesn't mean the same to the two
    // functions.
    EXPECT_EQ(Util::normalizeViewModeForClientFlow(kBoth, {QStringLiteral("BOTH")}), kTurnover);
    EXPECT_EQ(Util::normalizeViewModeForClientFlow(kTurnover, {QStringLiteral("LOT")}), kLot);
    EXPECT_EQ(Util::normalizeViewModeForParent(false, kBoth, {QStringLiteral("LOT")}), kLot);
    EXPECT_EQ(Util::normalizeViewModeForParent(false, kBoth, {QStringLiteral("BOTH")}), kBoth);
    EXPECT_EQ(Util::normalizeViewModeForParent(true, kLot, {}), kLot);
}

TEST(BrokerageViewModeRulesTest, ReadsTheAppliedModeOfASavedUserRow) {
    // The arguments are type, lot amount and turnover amount, and in these cases the amounts
    // decide. A LOT row with 2 and 3 reads as Both, and a TURNOVER row with a lot of 2 and no
    // turnover reads as Lot. With two zeros nothing was applied, so the result is nullopt even for
    // BOTH.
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
    // While some amount is above zero the row is listed by its amounts: source LOT with 2 and 3
    // appears under all three modes, and source BOTH with turnover 3 alone isn't listed under Lot.
    // With both amounts zero the source type decides instead, so BOTH appears under Both and Lot,
    // while TURNOVER doesn't appear under Lot.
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
    // A floor remembers whether it was a whole or a real number. The two makers let the cases
    // below mix kinds, which matters because the kind shows in the text form: 5 against 5.0.
    const auto whole = [](qint64 v) { return std::optional(BrokerageNumber::ofWhole(v)); };
    const auto real = [](double v) { return std::optional(BrokerageNumber::ofReal(v)); };

    // The stricter floor is the larger one, so 7.5 beats 7. On a tie the second argument is
    // returned, kind included: whole 5 with real 5.0 prints "5.0" and the swapped call prints "5".
    // The assertion before it stops the test before an empty optional is read.
    const auto tie = Util::strictestMin(whole(5), real(5.0));
    ASSERT_TRUE(tie);
    EXPECT_EQ(tie->toText(), QStringLiteral("5.0"));
    EXPECT_EQ(Util::strictestMin(real(5.0), whole(5))->toText(), QStringLiteral("5"));
    EXPECT_EQ(Util::strictestMin(real(7.5), whole(7))->toText(), QStringLiteral("7.5"));
    EXPECT_EQ(Util::strictestMin(std::nullopt, whole(3)), whole(3));
    EXPECT_EQ(Util::strictestMin(std::nullopt, std::nullopt), std::nullopt);

    // Text becomes a floor only if all of it is a finite number. " 2.50 " is trimmed and printed
    // as 2.5, and "12" stays whole. The words nan and inf and the overflowing 1e999 are refused,
    // because a floor that isn't finite could not be compared or shown. A positive floor must also
    // be above zero, so "0.0" and "-3" set none.
    EXPECT_EQ(Util::minNumericValue(text(" 2.50 "))->toText(), QStringLiteral("2.5"));
    EXPECT_EQ(Util::minNumericValue(text("12"))->toText(), QStringLiteral("12"));
    EXPECT_FALSE(Util::minNumericValue(text("12a")));
    EXPECT_FALSE(Util::minNumericValue(text("nan")));
    EXPECT_FALSE(Util::minNumericValue(text("inf")));
    EXPECT_FALSE(Util::minNumericValue(text("1e999")));
    EXPECT_FALSE(Util::minNumericValue(text(" ")));
    EXPECT_FALSE(Util::positiveBrokerageFloor(text("0.0")));
    EXPECT_FALSE(Util::positiveBrokerageFloor(text("-3")));

    // The exchange's own minimum is joined with the second argument and the larger one wins: 100
    // with 150 gives 150. Zero means no floor and not a floor of zero, so 100 with 0 stays 100 and
    // two zeros give nullopt. A null exchange is allowed and leaves the other number alone in
    // force.
    TradeSetting exchange;
    exchange.brokerageTurnover = QStringLiteral("100");
    exchange.brokerageLot = QStringLiteral("0");
    EXPECT_EQ(Util::effectiveTurnoverMinFloor(&exchange, 150)->toText(), QStringLiteral("150"));
    EXPECT_EQ(Util::effectiveTurnoverMinFloor(&exchange, 0)->toText(), QStringLiteral("100"));
    EXPECT_EQ(Util::effectiveLotMinFloor(&exchange, 0), std::nullopt);
    EXPECT_EQ(Util::effectiveLotMinFloor(nullptr, 4)->toText(), QStringLiteral("4"));

    // The symbol has a lot minimum and no turnover one, so turnover falls back to the exchange's
    // 100 while lot stays at 2.5. The last argument can then raise the result but not lower it: 2
    // leaves 2.5 and 3 gives 3. A negative number counts as no floor.
    TradeSetting symbol;
    symbol.brokerageLot = QStringLiteral("2.5");
    EXPECT_EQ(Util::symbolTurnoverMin(symbol, &exchange)->toText(), QStringLiteral("100"));
    EXPECT_EQ(Util::symbolLotMin(symbol, &exchange)->toText(), QStringLiteral("2.5"));
    EXPECT_EQ(Util::effectiveSymbolLotMin(symbol, &exchange, 2)->toText(), QStringLiteral("2.5"));
    EXPECT_EQ(Util::effectiveSymbolLotMin(symbol, &exchange, 3)->toText(), QStringLiteral("3"));
    EXPECT_EQ(Util::effectiveSymbolTurnoverMin(symbol, nullptr, -1), std::nullopt);

    // The test is strictly below, so 10 against 10.0 passes across the two kinds. Blank text,
    // letters and an absent floor all answer false. False therefore means "not too low" and not "a
    // good amount", and the form of the text has to be checked by another rule.
    EXPECT_TRUE(Util::isBelowMin(text("9.5"), whole(10)));
    EXPECT_FALSE(Util::isBelowMin(text("10"), real(10.0)));
    EXPECT_FALSE(Util::isBelowMin(text(" "), whole(10)));
    EXPECT_FALSE(Util::isBelowMin(text("abc"), whole(10)));
    EXPECT_FALSE(Util::isBelowMin(text("1"), std::nullopt));
    // The message prints the floor in its own kind, which is why a real 12 reads 12.0.
    EXPECT_EQ(Util::belowMinMessage(BrokerageNumber::ofWhole(10)), QStringLiteral("Cannot be less than 10"));
    EXPECT_EQ(Util::belowMinMessage(BrokerageNumber::ofReal(12.0)), QStringLiteral("Cannot be less than 12.0"));
}

TEST(BrokerageAmountRulesTest, JudgesEnteredAmountsAndSymbolKeys) {
    struct Row {
        const char* amount;
        bool valid;
        bool unset;
    };
    // The two questions are independent, and each pair of answers occurs. "0" is a valid entry and
    // also unset, "42" is valid and set, "0.00" is unset but not a valid entry, and "abc" is
    // neither. Valid means digits alone that fit a signed 64-bit number: 9223372036854775807 is
    // the largest such value, and the twenty-digit row overflows it.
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

    // A symbol id of 0 counts as none, so the key comes from the setting's own id, trimmed from "
    // 77 " to 77, and the label falls back to the same text. Once symbolId is 12 it takes over as
    // the key. Amounts are trimmed too, and an unset one reads as an empty string.
    TradeSetting setting;
    setting.id = QStringLiteral(" 77 ");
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
    // Amounts are rounded to whole numbers with halves going away from zero, so 12.5 gives 13 and
    // -12.5 gives -13. Zero is a real result, while blank text and "x1" give nullopt. Callers need
    // that difference to tell an entered 0 from no entry.
    EXPECT_EQ(Util::parseDraftBrokerageValue(text("12.5")), 13);
    EXPECT_EQ(Util::parseDraftBrokerageValue(text("-12.5")), -13);
    EXPECT_EQ(Util::parseDraftBrokerageValue(text("-0.4")), 0);
    EXPECT_EQ(Util::parseDraftBrokerageValue(text(" 7 ")), 7);
    EXPECT_EQ(Util::parseDraftBrokerageValue(text("0")), 0);
    EXPECT_EQ(Util::parseDraftBrokerageValue(text("")), std::nullopt);
    EXPECT_EQ(Util::parseDraftBrokerageValue(text("x1")), std::nullopt);

    // The arguments after the type are lot, turnover, then a fallback for each in the same order,
    // but the result holds turnover first. For LOT the blank lot falls back to 40, and the
    // turnover of 25 is dropped because the type doesn't use it.
    const DraftBrokerageValues lot =
        Util::draftPayloadValues(text("LOT"), text(" "), text("25"), text("40"), text("1"));
    EXPECT_EQ(lot, (DraftBrokerageValues{std::nullopt, 40}));
    // Each side falls back by itself. The lot of 2.5 is present and rounds to 3, while the blank
    // turnover takes the fallback 30. In the next case the unknown WEEKLY is handled as turnover,
    // so its lot of 2 is left out.
    const DraftBrokerageValues both =
        Util::draftPayloadValues(text("BOTH"), text("2.5"), text(""), std::nullopt, text("30"));
    EXPECT_EQ(both, (DraftBrokerageValues{30, 3}));
    const DraftBrokerageValues other = Util::draftPayloadValues(text("WEEKLY"), text("2"), text("8"), {}, {});
    EXPECT_EQ(other, (DraftBrokerageValues{8, std::nullopt}));

    // The per_cr key carries the turnover amount. The type chooses which keys may appear, with no
    // type treated as turnover, and an absent amount leaves its key out instead of sending null:
    // BOTH with no turnover sends the lot alone.
    EXPECT_EQ(Util::draftBrokerageFieldsToJson(10, 2, text("BOTH")),
              (QJsonObject{{"brokerage_per_cr", 10}, {"brokerage_per_lot", 2}}));
    EXPECT_EQ(Util::draftBrokerageFieldsToJson(10, 2, text("lot_wise")), (QJsonObject{{"brokerage_per_lot", 2}}));
    EXPECT_EQ(Util::draftBrokerageFieldsToJson(10, 2, std::nullopt), (QJsonObject{{"brokerage_per_cr", 10}}));
    EXPECT_EQ(Util::draftBrokerageFieldsToJson(std::nullopt, 2, text("BOTH")), (QJsonObject{{"brokerage_per_lot", 2}}));

    const QString mcx = QStringLiteral("MCX");
    // The complaint follows the type being sent. BOTH asks for both amounts even if one is there,
    // LOT asks for lot, and no type asks for turnover. An amount the type doesn't use is ignored,
    // so TURNOVER with 5 and no lot passes. The second call passes as well: LOT in third place
    // rules over BOTH in last.
    EXPECT_EQ(Util::missingDraftPayloadError(5, std::nullopt, text("BOTH"), mcx, text("BOTH")),
              QStringLiteral("Enter both turnover and lot brokerage for MCX."));
    EXPECT_EQ(Util::missingDraftPayloadError(5, 3, text("LOT"), mcx, text("BOTH")), std::nullopt);
    EXPECT_EQ(Util::missingDraftPayloadError(5, std::nullopt, text("LOT"), mcx, std::nullopt),
              QStringLiteral("Enter lot wise brokerage for MCX."));
    EXPECT_EQ(Util::missingDraftPayloadError(std::nullopt, 3, std::nullopt, mcx, std::nullopt),
              QStringLiteral("Enter turnover wise brokerage for MCX."));
    EXPECT_EQ(Util::missingDraftPayloadError(5, std::nullopt, text("TURNOVER"), mcx, std::nullopt), std::nullopt);
}

// A Master under a parent with exchange settings on NSE (15 and 0 minutes) and MCX, where the
// wizard allows NSE, MCXS, FOREX and BINARY.
UserFormState exchangeSettingsFixture() {
    // The option list and the allowed list spell the same exchanges differently, nse against NSE
    // and MCX against MCXS, so lookups meet both spellings. FOREX is allowed but has no parent
    // entry.
    UserFormState s;
    s.userType = QStringLiteral("Master");
    s.exchangeSettingOptions = {{1, QStringLiteral("nse")}, {2, QStringLiteral("MCX")}, {3, QStringLiteral("FOREX")}};
    s.confirmedAllowedExchanges = {{QStringLiteral("1"), QStringLiteral("NSE"), {}, QString()},
                                   {QStringLiteral("2"), QStringLiteral("MCXS"), {}, QString()},
                                   {QStringLiteral("3"), QStringLiteral("FOREX"), {}, QString()},
                                   {QStringLiteral("9"), QStringLiteral("BINARY"), {}, QString()}};
    // The values in a parent entry are exchange id, profit square off and time restriction. The
    // zeros matter: a parent entry of 0 minutes is configured and gets a hint, unlike an exchange
    // with no entry at all.
    s.parentExchangeSettingsByExchangeId.insert(QStringLiteral("1"), {1, 15, 0});
    s.parentExchangeSettingsByExchangeId.insert(QStringLiteral("2"), {2, 0, 20});
    return s;
}

TEST(ExchangeSettingsRulesTest, ShowsOnlyRowsTheParentConfiguredWithTheirHints) {
    UserFormState s = exchangeSettingsFixture();
    using P = ParentExchangeSettingsUtil;
    // FOREX is dropped because other exchanges have a parent entry and it has none. BINARY is left
    // out here and stays out further down, where the parent has no entries, so its absence doesn't
    // rest on the parent's settings.
    EXPECT_EQ(P::visibleExchangeSettingNames(s), (QStringList{QStringLiteral("NSE"), QStringLiteral("MCXS")}));
    EXPECT_EQ(P::exchangeIdForTableName(s, QStringLiteral(" Nse ")), QStringLiteral("1"));
    EXPECT_EQ(P::exchangeIdForTableName(s, QStringLiteral("MCXS")), QStringLiteral("2"));
    EXPECT_EQ(P::exchangeIdForTableName(s, QStringLiteral("COMEX")), std::nullopt);
    // The setting hint shows the parent's value and the allow hint runs from that value up to 60.
    // NSE's time entry of 0 therefore gives "0-60", while FOREX, which has no entry, gets no allow
    // hint and the requirement message instead.
    EXPECT_EQ(P::parentProfitSettingLabel(s, QStringLiteral("NSE")), QStringLiteral("Parent setting: 15 min"));
    EXPECT_EQ(P::parentProfitAllowLabel(s, QStringLiteral("NSE")), QStringLiteral("Parent allow: 15-60 min"));
    EXPECT_EQ(P::parentTimeAllowLabel(s, QStringLiteral("NSE")), QStringLiteral("Parent allow: 0-60 min"));
    EXPECT_EQ(P::parentTimeSettingLabel(s, QStringLiteral("MCXS")), QStringLiteral("Parent setting: 20 min"));
    EXPECT_EQ(P::parentProfitAllowLabel(s, QStringLiteral("FOREX")), std::nullopt);
    EXPECT_EQ(P::parentMissingLabel(s, QStringLiteral("FOREX")),
              QStringLiteral("Exchange FOREX requires parent exchange settings to be configured."));
    EXPECT_EQ(P::parentMissingLabel(s, QStringLiteral("NSE")), std::nullopt);

    // Selected rows without a parent entry are filtered out, and the rest come back in the order
    // and spelling they were selected in: "nse" isn't turned into "NSE".
    s.selectedExchangeSettingRows = {QStringLiteral("nse"), QStringLiteral("FOREX"), QStringLiteral("MCX")};
    EXPECT_EQ(P::selectedRowsWithParentSettings(s).values(),
              (QStringList{QStringLiteral("nse"), QStringLiteral("MCX")}));

    // An empty parent map means there is nothing to compare with, not that nothing is allowed.
    // FOREX comes back into view, the hints and the requirement message go away, and a profit
    // value of 1 passes, though it was below the parent's 15 before.
    s.parentExchangeSettingsByExchangeId.clear();
    EXPECT_EQ(P::visibleExchangeSettingNames(s),
              (QStringList{QStringLiteral("NSE"), QStringLiteral("MCXS"), QStringLiteral("FOREX")}));
    EXPECT_EQ(P::parentProfitSettingLabel(s, QStringLiteral("NSE")), std::nullopt);
    EXPECT_EQ(P::parentMissingLabel(s, QStringLiteral("FOREX")), std::nullopt);
    EXPECT_EQ(P::validateProfitSquareOff(s, QStringLiteral("NSE"), QStringLiteral("1")), std::nullopt);
}

TEST(ExchangeSettingsRulesTest, RefusesValuesBelowTheParentAndPlansABulkValue) {
    const UserFormState s = exchangeSettingsFixture();
    using P = ParentExchangeSettingsUtil;
    // This refusal is shared with the bulk plan below, which must report the same sentence as the
    // single-field check. The parent's value itself is accepted, so 15 passes and 10 doesn't.
    // Letters and blank text pass this check too, because it judges the limit and not the form of
    // the entry.
    const QString nseRefusal = QStringLiteral("Profit square off for NSE must be >= parent (15 min).");
    EXPECT_EQ(P::validateProfitSquareOff(s, QStringLiteral("NSE"), QStringLiteral(" 10 ")), nseRefusal);
    EXPECT_EQ(P::validateProfitSquareOff(s, QStringLiteral("NSE"), QStringLiteral("15")), std::nullopt);
    EXPECT_EQ(P::validateProfitSquareOff(s, QStringLiteral("NSE"), QStringLiteral("ab")), std::nullopt);
    EXPECT_EQ(P::validateProfitSquareOff(s, QStringLiteral("NSE"), QStringLiteral("")), std::nullopt);
    EXPECT_EQ(P::validateTimeRestriction(s, QStringLiteral("NSE"), QStringLiteral("0")), std::nullopt);
    EXPECT_EQ(P::validateTimeRestriction(s, QStringLiteral("MCXS"), QStringLiteral("19")),
              QStringLiteral("Time restriction for MCXS must be >= parent (20 min)."));

    // The plan gets a profit value of 10 and a time value of 5 for three rows. NSE fails on profit
    // since 10 is below 15, FOREX has no parent entry, and MCXS passes on profit but fails on time
    // since 5 is below 20. A row must pass every value given, so none is left, and the reasons are
    // joined one to a line in row order.
    const TextSet rows{QStringLiteral("NSE"), QStringLiteral("FOREX"), QStringLiteral("MCXS")};
    const ExchangeBulkApplyPlan plan = P::planBulkApply(rows, QStringLiteral("10"), s, QStringLiteral("5"));
    EXPECT_EQ(plan.rows, QStringList{});
    EXPECT_EQ(plan.message, nseRefusal + u'\n' +
                                QStringLiteral("Exchange FOREX requires parent exchange settings to be configured.\n"
                                               "Time restriction for MCXS must be >= parent (20 min)."));
    // With no profit value that check is skipped, and 30 minutes passes for NSE (0) and MCXS (20).
    // Rows and message can both be filled: the good rows go ahead while FOREX is still reported.
    // With no refusal the message is nullopt and not an empty string.
    const ExchangeBulkApplyPlan timeOnly = P::planBulkApply(rows, std::nullopt, s, QStringLiteral("30"));
    EXPECT_EQ(timeOnly.rows, (QStringList{QStringLiteral("NSE"), QStringLiteral("MCXS")}));
    EXPECT_EQ(timeOnly.message, QStringLiteral("Exchange FOREX requires parent exchange settings to be configured."));
    EXPECT_EQ(P::planBulkApply({QStringLiteral("NSE")}, QStringLiteral("60"), s, std::nullopt).message, std::nullopt);
}

TEST(ExchangeSettingsRulesTest, KeepsTheRowSelectionOnlyWhileTheRowsStayTheSame) {
    // The rows count as the same when the names match in reduced form, whatever their order: MCXS
    // and nse equal NSE and MCX. The selection then stays as spelled, less COMEX, which is no
    // longer a row. In the second call FOREX is new, so the old selection is given up and all
    // current rows are selected.
    const QStringList before{QStringLiteral("NSE"), QStringLiteral("MCX")};
    const TextSet selected{QStringLiteral("mcx"), QStringLiteral("COMEX")};
    EXPECT_EQ(ExchangeSettingRowSelection::resolve({QStringLiteral("MCXS"), QStringLiteral("nse")}, before, selected)
                  .values(),
              QStringList{QStringLiteral("mcx")});
    EXPECT_EQ(ExchangeSettingRowSelection::resolve(
                  {QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("FOREX")}, before, selected)
                  .values(),
              (QStringList{QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("FOREX")}));
}

// Both keys are set even for blank text, so a blank row is a map with two empty values and not an
// empty map. The comparisons below depend on that.
TextMap settingRow(const char* profit, const char* time) {
    return TextMap{{QStringLiteral("profitSquareOff"), QString::fromUtf8(profit)},
                   {QStringLiteral("timeRestriction"), QString::fromUtf8(time)}};
}

TEST(ExchangeSettingsRulesTest, DefaultsAllowedRowsFromMatchingNamesAndLeavesFilledTablesAlone) {
    // NSE is allowed but blank, and its near-namesake NSES holds a profit of 5. The filled row is
    // NSE with 5 taken from NSES, and 0 for the time neither row has. MCX has no row and gets one
    // with two zeros. COMEX isn't allowed and stays as it was.
    TextMapMap table;
    table.insert(QStringLiteral("NSE"), settingRow("", " "));
    table.insert(QStringLiteral("NSES"), settingRow("5", ""));
    table.insert(QStringLiteral("COMEX"), settingRow("1", "2"));
    bool changed = false;
    const TextMapMap out = ExchangeSettingDefaults::applyForAllowedExchanges(
        {QStringLiteral(" NSE "), QStringLiteral("MCX"), QString()}, table, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(out.value(QStringLiteral("NSE")), settingRow("5", "0"));
    EXPECT_EQ(out.value(QStringLiteral("MCX")), settingRow("0", "0"));
    EXPECT_EQ(out.value(QStringLiteral("COMEX")), settingRow("1", "2"));
    // The defaults are written into a returned copy, so the table passed in still has its blank
    // values.
    EXPECT_EQ(table.value(QStringLiteral("NSE")), settingRow("", " "));

    // The flag is still true from the first call, so this also proves that the function sets it to
    // false when nothing changes. Running it again on a filled table gives the same table.
    const TextMapMap again = ExchangeSettingDefaults::applyForAllowedExchanges({QStringLiteral("NSE")}, out, &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(again, out);
}

TEST(ExchangeSettingsRulesTest, TradeLimitsFollowTheAllowedExchangesUntilOneIsLeftDisabled) {
    const QString master = QStringLiteral("Master");
    const TextSet now{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    const TextSet before{QStringLiteral("1"), QStringLiteral("2")};
    using D = ClientTradeLimitDefaults;
    // The arguments after the flag are the exchanges allowed now, those allowed before, the
    // current selection and the user type. A selection equal to the earlier allowed set is still
    // at its default, so it follows and gains 3. A selection of 1 out of 1 and 2 shows that 2 was
    // left disabled, so it is kept and 3 isn't added.
    EXPECT_EQ(D::selection(false, now, before, before, master), now);
    EXPECT_EQ(D::selection(false, now, before, {QStringLiteral("1")}, master), TextSet{QStringLiteral("1")});
    EXPECT_EQ(D::selection(false, now, {}, {}, QStringLiteral("Master's Client")), now);
    EXPECT_EQ(D::selection(false, before, now, now, QStringLiteral("Client")), before);
    // With the flag true the selection no longer grows, but it is still cut to what is allowed: 1,
    // 2 and 3 shrink to 1 and 2, and in the next call the newly allowed 3 isn't taken in. An Admin
    // gets no default selection at all.
    EXPECT_EQ(D::selection(true, before, {}, now, master), before);
    EXPECT_EQ(D::selection(true, now, before, before, master), before);
    EXPECT_EQ(D::selection(false, now, {}, {}, QStringLiteral("Admin")), TextSet{});
    EXPECT_FALSE(D::applies(false, QStringLiteral("Admin")));
    EXPECT_FALSE(D::applies(true, master));
}

// Groups and kind default to empty, which is the plain case. A group's three values are its id,
// its name and whether it is a default.
ExchangeAllowItem allowItem(const char* id, const char* name, QList<ExchangeAllowGroupOption> groups = {},
                            const char* kind = "") {
    return {QString::fromUtf8(id), QString::fromUtf8(name), groups, QString::fromUtf8(kind)};
}

TEST(ExchangeAllowSeedTest, ProposesSelectableExchangesWithTheirDefaultGroups) {
    const QList<ExchangeAllowItem> options = {
        allowItem("1", "NSE", {{"g1", "A", true}, {"g2", "B", false}}),
        allowItem("2", "MCX", {{"g3", " B ", false}, {"g4", "C", false}}),
        allowItem("9", "BINARY"),
        allowItem("4", "COMEX"),
        allowItem("5", "CRYPTO", {{"g5", "D", true}, {"g6", "E", true}}),
    };
    // COMEX is an option but isn't proposed. Groups marked as default are taken, so CRYPTO gets
    // both D and E. When none is marked the first one is used, as MCX gets B, trimmed. BINARY has
    // no groups, so it is selected but has no entry in the group map.
    const auto proposal = InitialExchangeAllowSelection::forUnselectedCreate({}, false, options, false);
    ASSERT_TRUE(proposal);
    EXPECT_EQ(proposal->selectedExchanges.values(),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("5")}));
    EXPECT_EQ(proposal->groups.keys(), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5")}));
    EXPECT_EQ(proposal->groups.value(QStringLiteral("1")), QStringList{QStringLiteral("A")});
    EXPECT_EQ(proposal->groups.value(QStringLiteral("2")), QStringList{QStringLiteral("B")});
    EXPECT_EQ(proposal->groups.value(QStringLiteral("5")), (QStringList{QStringLiteral("D"), QStringLiteral("E")}));

    // With the last argument true each exchange is held to one group, so CRYPTO keeps D and loses
    // E. The proposal is nullopt when the second argument is true, when something is already
    // selected, and when no option can be proposed. An empty optional tells the caller to leave
    // the form alone.
    const auto single = InitialExchangeAllowSelection::forUnselectedCreate({}, false, options, true);
    EXPECT_EQ(single->groups.value(QStringLiteral("5")), QStringList{QStringLiteral("D")});
    EXPECT_FALSE(InitialExchangeAllowSelection::forUnselectedCreate({}, true, options, false));
    EXPECT_FALSE(InitialExchangeAllowSelection::forUnselectedCreate({QStringLiteral("1")}, false, options, false));
    EXPECT_FALSE(InitialExchangeAllowSelection::forUnselectedCreate({}, false, {allowItem("4", "COMEX")}, false));
}

TEST(ExchangeAllowSeedTest, RebuildsTheAllowedExchangesOfAnEditedUser) {
    // Id 1 appears twice among the options with different names, groups and kinds. The expected
    // item below takes all three from the later one, NSE2.
    const QList<ExchangeAllowItem> options = {
        allowItem("1", " NSE ", {{"g1", "A", true}}, "FUTURES"),
        allowItem("2", "MCX", {}, "FUTURES"),
        allowItem("1", "NSE2", {{"g9", "Z", true}}, "EQUITY"),
    };
    // Defaults to no groups, in which case the result takes its groups from the matching option.
    auto entry = [](qint64 id, std::optional<QString> name, bool allowed,
                    QList<UserDetailsExchangeAllowGroup> groups = {}) {
        UserDetailsExchangeAllowEntry e;
        e.exchangeId = id;
        e.exchangeName = std::move(name);
        e.isAllowed = allowed;
        e.groups = std::move(groups);
        return e;
    };
    const QList<UserDetailsExchangeAllowEntry> saved = {
        entry(7, std::nullopt, true),            // no name anywhere: dropped, key taken
        entry(1, QStringLiteral(" "), true),     // the option's name and groups
        entry(3, std::nullopt, false),           // not allowed
        entry(7, QStringLiteral("LATE"), true),  // key 7 already taken
        entry(1, QStringLiteral("AGAIN"), true), // repeated id
        entry(2, QStringLiteral("MCX"), true,
              {{5, std::nullopt, true, {}},
               {6, QStringLiteral(" Y "), true, {}},
               {5, QStringLiteral("dup"), true, {}},
               {8, QStringLiteral("off"), false, {}}}),
        entry(4, QStringLiteral(" GONE "), true, {{11, QStringLiteral("G"), true, {}}}),
    };
    const QList<ExchangeAllowItem> items = EditExchangeAllowSeedUtil::confirmedItems(options, saved);
    // Three of the seven entries remain, in the order they were saved. MCX shows the group rules:
    // group 5 has no name and is called by its id, " Y " is trimmed, the second 5 is a repeat and
    // 8 isn't allowed. GONE matches no option, yet it is kept under its saved name with an empty
    // kind, so an edit doesn't lose it.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], allowItem("1", "NSE2", {{"g9", "Z", true}}, "EQUITY"));
    EXPECT_EQ(items[1], allowItem("2", "MCX", {{"5", "5", false}, {"6", "Y", false}}, "FUTURES"));
    EXPECT_EQ(items[2], allowItem("4", "GONE", {{"11", "G", false}}, ""));
    EXPECT_TRUE(EditExchangeAllowSeedUtil::confirmedItems(options, {}).isEmpty());

    // An item whose id matches but whose name is blank doesn't end the search, so the second item
    // supplies MCX. Id 0 finds nothing even though an item carries it, and an item id that isn't a
    // number is skipped.
    EXPECT_EQ(EditExchangeAllowSeedUtil::exchangeNameForId(2, {allowItem(" 2 ", " "), allowItem("2", " MCX ")}),
              QStringLiteral("MCX"));
    EXPECT_EQ(EditExchangeAllowSeedUtil::exchangeNameForId(0, {allowItem("0", "ZERO")}), std::nullopt);
    EXPECT_EQ(EditExchangeAllowSeedUtil::exchangeNameForId(3, {allowItem("x", "NSE")}), std::nullopt);
}

TEST(ExchangeSettingsBodyTest, SendsCompleteRowsOfAllowedExchangesUnderTheirIds) {
    // Each row tests one reason to send or drop. NSE is complete once trimmed, MCX has no time,
    // and FOREX has 61, above the limit of 60. CRYPTO is blank itself but has the filled
    // near-namesake CRYPTOS, and USSTOCKS is named USSTOCK among the exchanges.
    TextMapMap table;
    table.insert(QStringLiteral("NSE"), settingRow(" 7 ", "60"));
    table.insert(QStringLiteral("MCX"), settingRow("5", ""));
    table.insert(QStringLiteral("FOREX"), settingRow("61", "0"));
    table.insert(QStringLiteral("CRYPTO"), settingRow("", ""));
    table.insert(QStringLiteral("CRYPTOS"), settingRow("3", "4"));
    table.insert(QStringLiteral("USSTOCKS"), settingRow("1", "2"));
    const QList<ExchangeSettingOption> options = {{31, QStringLiteral("US-STOCK")}, {40, QStringLiteral("CRYPTO")}};
    const QList<ExchangeAllowItem> exchanges = {
        allowItem("1", "NSE"),     allowItem("2", "MCX"),    allowItem("3", "FOREX"), allowItem("9", "BINARY"),
        allowItem("x", "USSTOCK"), allowItem("0", "CRYPTO"), allowItem("5", "COMEX"),
    };
    // The id comes from the exchange when it is a positive number, else from the option with a
    // matching name. USSTOCK has the id "x" and takes 31 from US-STOCK, and CRYPTO has 0 and takes
    // 40. CRYPTO's values 3 and 4 come from the CRYPTOS row, because its own blank row is passed
    // over.
    const ExchangeSettingsSectionRequest body = ExchangeSettingsSectionPayload::build(exchanges, options, table);
    EXPECT_EQ(body.exchanges,
              (QList<ExchangeSettingsExchangePayload>{{1, 7, 60, true}, {31, 1, 2, true}, {40, 3, 4, true}}));
    // The request has one outer key, payload, which holds the exchanges list. The time restriction
    // travels as sl_limit_time_restriction, a name that doesn't match the table's timeRestriction
    // key, so the mapping is checked field by field.
    const QJsonObject json = body.toJson();
    EXPECT_EQ(json.keys(), QStringList{QStringLiteral("payload")});
    const QJsonObject first = json[QStringLiteral("payload")][QStringLiteral("exchanges")].toArray().first().toObject();
    EXPECT_EQ(
        first,
        (QJsonObject{
            {"exchange_id", 1}, {"profit_square_off", 7}, {"sl_limit_time_restriction", 60}, {"is_allowed", true}}));

    // A row is complete when both values are whole numbers from 0 to 60. Outer spaces are
    // accepted, while a minus sign and a fraction are not.
    EXPECT_TRUE(ExchangeSettingsSectionPayload::hasCompleteRow(settingRow("0", " 60 ")));
    EXPECT_FALSE(ExchangeSettingsSectionPayload::hasCompleteRow(settingRow("-1", "5")));
    EXPECT_FALSE(ExchangeSettingsSectionPayload::hasCompleteRow(settingRow("1.5", "5")));
    // The lookup accepts a near name, so MCXS finds the MCX row even though that row is
    // incomplete. With no match it returns a row holding both keys with blank values, so a reader
    // can take either field without checking.
    EXPECT_EQ(ExchangeSettingsSectionPayload::rowForExchange(table, QStringLiteral("MCXS")), settingRow("5", ""));
    EXPECT_EQ(ExchangeSettingsSectionPayload::rowForExchange(table, QStringLiteral("OTHERS")), settingRow("", ""));
}

TEST(MasterSymbolBrokerageTest, CarriesTheExchangeAmountDownByTheAppliedRule) {
    // Symbol 1 is left out of the applied set while 2 to 5 are in it. Together with the amounts
    // below (higher, lower, not a number, absent) each symbol takes a different path through the
    // rule.
    const TextSet applied{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")};
    const TextMap turnover{{QStringLiteral("1"), QStringLiteral("30")},
                           {QStringLiteral("2"), QStringLiteral("30")},
                           {QStringLiteral("3"), QStringLiteral("20")},
                           {QStringLiteral("4"), QStringLiteral("ab")}};
    const TextMap lot{{QStringLiteral("1"), QStringLiteral("9")}};
    const QStringList ids{QStringLiteral(" 1 "), QStringLiteral("2"), QStringLiteral("3"),
                          QStringLiteral("4"),   QStringLiteral("5"), QStringLiteral("  ")};

    // The exchange amount is 25. Symbol 1 isn't applied, so its 30 is overwritten. Symbol 2 is
    // applied and higher, so it keeps 30. Symbol 3 rises from 20, and 4 and 5 have no usable
    // number and take 25. The mode is turnover, so the lot amounts don't change, and the blank id
    // is skipped.
    const MasterSymbolBrokerageResult byTurnover = MasterExchangeSymbolBrokerage::apply(
        applied, lot, QStringLiteral("4"), ids, turnover, QStringLiteral(" 25 "), QStringLiteral("Turnover Wise"));
    EXPECT_EQ(byTurnover.turnoverBySymbol, (TextMap{{QStringLiteral("1"), QStringLiteral("25")},
                                                    {QStringLiteral("2"), QStringLiteral("30")},
                                                    {QStringLiteral("3"), QStringLiteral("25")},
                                                    {QStringLiteral("4"), QStringLiteral("25")},
                                                    {QStringLiteral("5"), QStringLiteral("25")}}));
    EXPECT_EQ(byTurnover.lotBySymbol, lot);
    EXPECT_EQ(byTurnover.handledSymbolIds.values(),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5")}));

    // Both works on the two sides separately. The turnover amount is blank, so that map is left
    // alone, while the lot of 4 is carried down and replaces the 9 of symbol 1, which isn't
    // applied.
    const MasterSymbolBrokerageResult both = MasterExchangeSymbolBrokerage::apply(
        applied, lot, QStringLiteral("4"), ids, turnover, QString(), QStringLiteral("Both"));
    EXPECT_EQ(both.turnoverBySymbol, turnover);
    EXPECT_EQ(both.lotBySymbol.value(QStringLiteral("1")), QStringLiteral("4"));
    EXPECT_EQ(both.lotBySymbol.value(QStringLiteral("5")), QStringLiteral("4"));

    // An exchange amount that isn't a number can't be compared, so the applied symbols are left as
    // they are: 3 keeps 20 and 5 still has no entry. Symbol 1 isn't applied and takes the text as
    // it stands, letters included.
    const MasterSymbolBrokerageResult letters = MasterExchangeSymbolBrokerage::apply(
        applied, lot, QString(), ids, turnover, QStringLiteral("abc"), QStringLiteral("Turnover Wise"));
    EXPECT_EQ(letters.turnoverBySymbol.value(QStringLiteral("1")), QStringLiteral("abc"));
    EXPECT_EQ(letters.turnoverBySymbol.value(QStringLiteral("3")), QStringLiteral("20"));
    EXPECT_FALSE(letters.turnoverBySymbol.contains(QStringLiteral("5")));

    // With no symbols the maps come back as given and nothing is marked as handled. The expected
    // value lists lot, handled ids and turnover, in that order.
    const MasterSymbolBrokerageResult none = MasterExchangeSymbolBrokerage::apply(
        applied, lot, QStringLiteral("4"), {}, turnover, QStringLiteral("25"), QStringLiteral("Both"));
    EXPECT_EQ(none, (MasterSymbolBrokerageResult{lot, {}, turnover}));
}

// Uses one number for both the setting's id and its exchange id, so the tests can tell exchanges
// apart by that single value.
TradeSetting exchangeSetting(int id, const char* exchange, const char* type, const char* kind = "FUTURES") {
    TradeSetting s;
    s.id = QString::number(id);
    s.exchangeId = id;
    s.exchange = QString::fromUtf8(exchange);
    s.brokerageType = text(type);
    s.marketKind = QString::fromUtf8(kind);
    return s;
}

// Leaves the setting's own id unset and relies on symbolId, which the key rule prefers.
TradeSetting symbolSetting(int symbolId, const char* symbol, const char* type = "TURNOVER") {
    TradeSetting s;
    s.symbolId = symbolId;
    s.symbol = QString::fromUtf8(symbol);
    s.brokerageType = text(type);
    return s;
}

TEST(ExchangeNameRulesTest, MatchesReducedNamesWithAnOptionalTrailingS) {
    struct Row {
        const char* a;
        const char* b;
        bool match;
    };
    // Case, outer spaces and punctuation are removed before comparing, so CE/PE equals cepe. One
    // trailing S may then differ: USSTOCK matches USSTOCKS, but MCX doesn't match MCXSS, and no
    // other extra letter is forgiven, as in NSEX.
    const QList<Row> rows = {
        {"USSTOCK", "USSTOCKS", true}, {" nse ", "NSE", true},
        {"CE/PE", "cepe", true},       {"CRYPTOS", "crypto", true},
        {"MCX", "MCXSS", false},       {"NSE", "BSE", false},
        {"NSE", "NSEX", false},        {"GIFT-NIFTY", "GIFTNIFTY", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(row.a, row.b).toStdString());
        // Both orders are checked because the optional S may stand on either side, and callers
        // pass the names in no fixed order.
        EXPECT_EQ(ExchangeNameRules::exchangeNamesMatch(QString::fromUtf8(row.a), QString::fromUtf8(row.b)), row.match);
        EXPECT_EQ(ExchangeNameRules::exchangeNamesMatch(QString::fromUtf8(row.b), QString::fromUtf8(row.a)), row.match);
    }
    // The BINARY check ignores case and spaces but doesn't forgive a trailing S, unlike the
    // general match. Code that filters out BINARY can't use the general rule in its place.
    EXPECT_TRUE(ExchangeNameRules::isBinaryExchangeAllowName(QStringLiteral(" binary ")));
    EXPECT_FALSE(ExchangeNameRules::isBinaryExchangeAllowName(QStringLiteral("BINARYS")));

    UserFormState s;
    s.exchangeSettingOptions = {{5, QStringLiteral("NSE")}, {6, QStringLiteral("BINARY")}, {7, QStringLiteral("MCX")}};
    // A selected entry may be an id, like "6", or a name, like "nses". Both resolve to options,
    // giving two items, and the names come back in the option's spelling, NSE. An id can also be
    // looked up for MCX, which isn't selected.
    s.selectedExchanges = {QStringLiteral("6"), QStringLiteral("nses")};
    EXPECT_EQ(UserFormStateExchangeGetters::nonBinaryAllowedExchangeNames(s), QStringList{QStringLiteral("NSE")});
    EXPECT_EQ(UserFormStateExchangeGetters::resolveAllowedExchangeItems(s).size(), 2);
    EXPECT_EQ(UserFormStateExchangeGetters::exchangeIdForName(s, QStringLiteral("NSE")), 5);
    EXPECT_EQ(UserFormStateExchangeGetters::exchangeIdForName(s, QStringLiteral("MCX")), 7);
    // Once a confirmed item is named MCX, its unusable id "x" gives nullopt and the option's 7 is
    // no longer used. A trade setting with a matching name then supplies 8, so the ids depend on
    // which lists are filled.
    s.confirmedAllowedExchanges = {allowItem("x", "MCX")};
    EXPECT_EQ(UserFormStateExchangeGetters::exchangeIdForName(s, QStringLiteral("MCX")), std::nullopt);
    s.brokerageTradeSettings = {exchangeSetting(8, "MCXS", "LOT")};
    EXPECT_EQ(UserFormStateExchangeGetters::exchangeIdForName(s, QStringLiteral("MCX")), 8);
}

// A wizard whose user may trade NSE (turnover), MCX (lot), CRYPTO (both), an equity exchange
// and BINARY; MCX has two loaded symbols.
UserFormState brokerageFixture(const char* userType) {
    // CRYPTOS in the allowed list and CRYPTO in the settings are the same exchange, so many tests
    // below also cover near names. The position of each setting matters, because later tests pick
    // them by index: 0 is NSE and 2 is CRYPTO.
    UserFormState s;
    s.userType = QString::fromUtf8(userType);
    // Empties whatever rows a default state holds, so that an amount found in a test was put there
    // by that test.
    s.brokerageData.clear();
    s.confirmedAllowedExchanges = {allowItem("1", "NSE"), allowItem("2", "MCX"), allowItem("3", "CRYPTOS"),
                                   allowItem("4", "NSEEQ", {}, "EQUITY"), allowItem("9", "BINARY")};
    s.brokerageTradeSettings = {exchangeSetting(1, "NSE", "TURNOVER"), exchangeSetting(2, "MCX", "LOT"),
                                exchangeSetting(3, "CRYPTO", "BOTH"), exchangeSetting(4, "NSEEQ", "TURNOVER", "EQUITY"),
                                exchangeSetting(9, "BINARY", "TURNOVER")};
    s.brokerageTradeSymbolSettings.insert(QStringLiteral("MCX"),
                                          {symbolSetting(11, "GOLD", "LOT"), symbolSetting(12, "SILVER", "LOT")});
    return s;
}

// The first amount is the turnover side and the second the lot side. Both may be absent, which
// stands for a parent that limits the kind but sets no amount.
UserDetailsBrokerageSettingConstraint parentConstraint(qint64 exchangeId, const char* type,
                                                       std::optional<qint64> perCr = {},
                                                       std::optional<qint64> perLot = {}) {
    UserDetailsBrokerageSettingConstraint c;
    c.exchangeId = exchangeId;
    c.brokerageType = QString::fromUtf8(type);
    c.brokeragePerCr = perCr;
    c.brokeragePerLot = perLot;
    return c;
}

// The parameters put turnover and lot before the type, while the row itself stores the type right
// after the exchange. Most tests leave the type out.
BrokerageData brokerageRow(const char* exchange, const char* turnover, const char* lot, const char* type = "") {
    return {QString::fromUtf8(exchange), QString::fromUtf8(type), QString::fromUtf8(turnover), QString::fromUtf8(lot)};
}

using G = UserFormStateBrokerageGetters;

TEST(BrokerageGettersTest, ListsAllowedNonEquityExchangesAndTheirKinds) {
    // The combined list takes its spelling from the settings, so it shows CRYPTO and not CRYPTOS.
    // NSEEQ and BINARY are left out. For a Master the view mode then filters by exact kind: the
    // default mode shows NSE, and Both shows CRYPTO alone.
    UserFormState master = brokerageFixture("Master");
    EXPECT_EQ(G::combinedBrokerageExchangeNames(master),
              (QStringList{QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("CRYPTO")}));
    EXPECT_EQ(G::visibleBrokerageExchangeNames(master), QStringList{QStringLiteral("NSE")});
    master.brokerageViewMode = kBoth;
    EXPECT_EQ(G::visibleBrokerageExchangeNames(master), QStringList{QStringLiteral("CRYPTO")});
    // The equity exchange is absent from the lists, yet its label can still be read, in lower case
    // too. BINARY isn't matched as an allowed brokerage exchange even though it is confirmed and
    // has a setting.
    EXPECT_EQ(G::brokerageTypeLabelForExchange(master, QStringLiteral("nseeq")), kTurnover);
    EXPECT_FALSE(G::matchesAllowedExchangeName(master, QStringLiteral("BINARY")));
    EXPECT_EQ(G::brokerageTypeLabelForExchange(master, QStringLiteral("COMEX")), QStringLiteral("-"));

    // For a client, CRYPTO appears in the Lot mode next to MCX, because an exchange of kind BOTH
    // serves either side. Both isn't offered to a client as a mode of its own.
    UserFormState client = brokerageFixture("Client");
    client.brokerageViewMode = kLot;
    EXPECT_EQ(G::visibleBrokerageExchangeNames(client), (QStringList{QStringLiteral("MCX"), QStringLiteral("CRYPTO")}));

    EXPECT_EQ(G::allowedBrokerageViewModes(master), (QStringList{kTurnover, kLot, kBoth}));
    EXPECT_EQ(G::allowedBrokerageViewModes(client), (QStringList{kTurnover, kLot}));

    // A parent's BOTH on a lot-wise exchange offers only lot.
    master.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("2"), parentConstraint(2, "BOTH"));
    // The parent's BOTH and the exchange's LOT are narrowed to LOT. MCX therefore doesn't support
    // the Turnover mode now in view and gets no tap text. An exchange that does support the mode
    // and isn't applied gets the "tap to apply" text, and the client call gets none.
    master.brokerageViewMode = kTurnover;
    EXPECT_EQ(G::parentSourceBrokerageTypeForExchangeId(master, 2), QStringLiteral("LOT"));
    EXPECT_EQ(G::brokerageTypeLabelForExchange(master, QStringLiteral("MCX")), kLot);
    EXPECT_TRUE(G::exchangeSupportsBrokerageMode(master, QStringLiteral("MCX"), kLot));
    EXPECT_FALSE(G::brokerageSupportsCurrentMode(master, QStringLiteral("MCX")));
    EXPECT_EQ(G::masterBrokerageTapStatus(master, false,
                                          G::brokerageAppliedOnAnotherMode(master, QStringLiteral("MCX")),
                                          G::brokerageSupportsCurrentMode(master, QStringLiteral("MCX"))),
              std::nullopt);
    EXPECT_EQ(G::masterBrokerageTapStatus(master, false, false, true), QStringLiteral("Not Applied (tap to apply)"));
    EXPECT_EQ(G::masterBrokerageTapStatus(client, true, false, true), std::nullopt);
    // Without parent entries all three modes were allowed. MCX is now the sole entry and narrows
    // to LOT, so only Lot is left for the whole form.
    EXPECT_EQ(G::allowedBrokerageViewModes(master), QStringList{kLot});

    // The effective modes follow the selected exchange and not the whole form. CRYPTO is BOTH on
    // either side, so the Master gets all three modes although MCX limits lot, and the client gets
    // the same list without Both.
    master.selectedBrokerageExchange = QStringLiteral("crypto");
    master.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("3"), parentConstraint(3, "BOTH"));
    EXPECT_EQ(G::effectiveBrokerageViewModes(master), (QStringList{kTurnover, kLot, kBoth}));
    client.parentBrokerageSettingsByExchangeId = master.parentBrokerageSettingsByExchangeId;
    client.selectedBrokerageExchange = QStringLiteral("CRYPTO");
    EXPECT_EQ(G::effectiveBrokerageViewModes(client), (QStringList{kTurnover, kLot}));
}

TEST(BrokerageGettersTest, ReportsTheAppliedModePerFlow) {
    UserFormState client = brokerageFixture("Client");
    // CRYPTO is applied under Turnover, and under Lot by its other spelling. The exchange answer
    // follows the mode in view, so it changes with the switch below. The symbol answer doesn't: 7
    // is in both sets and reads as Both, and 8 is in the Lot set and reads as Lot.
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
    // NSE is applied in no mode and still gets the plain "Applied" text, so this text can't be
    // used to find out whether an exchange is applied.
    EXPECT_EQ(G::appliedBrokerageStatusTextForExchange(client, QStringLiteral("NSE")), QStringLiteral("Applied"));

    // The row keeps a turnover of 15, but MCX is applied as lot, so the value for saving is blank
    // on the turnover side and 3 on the lot side. The stored row and the saved amounts can differ.
    client.brokerageData.insert(QStringLiteral("MCX"), brokerageRow("MCX", "15", "3"));
    client.appliedBrokerageExchangesByViewMode.insert(kLot, {QStringLiteral("MCX")});
    EXPECT_EQ(G::effectiveBrokerageTurnoverForSave(client, QStringLiteral("MCX")), QString());
    EXPECT_EQ(G::effectiveBrokerageLotForSave(client, QStringLiteral("MCX")), QStringLiteral("3"));

    UserFormState master = brokerageFixture("Master");
    // A Master has one applied mode per exchange, and it must appear in the general set as well as
    // under its mode. The answer stays Both whatever mode is in view. In the other two modes the
    // exchange is reported as applied elsewhere and isn't shown as applied.
    master.appliedBrokerageExchanges = {QStringLiteral("CRYPTO")};
    master.appliedBrokerageExchangesByViewMode.insert(kBoth, {QStringLiteral("CRYPTO")});
    for (const QString& mode : {kTurnover, kLot, kBoth}) {
        master.brokerageViewMode = mode;
        SCOPED_TRACE(mode.toStdString());
        EXPECT_EQ(G::masterAppliedBrokerageModeForExchange(master, QStringLiteral("CRYPTO")), kBoth);
        EXPECT_EQ(G::brokerageAppliedOnAnotherMode(master, QStringLiteral("CRYPTO")), mode != kBoth);
        EXPECT_EQ(G::exchangeShowsAppliedBrokerage(master, QStringLiteral("CRYPTO")), mode == kBoth);
    }
    // The loop ends on Both, so these checks run in the mode where CRYPTO is applied. The mode
    // getter used for the client above gives nullopt for a Master, who has a getter of his own.
    EXPECT_EQ(G::appliedBrokerageStatusTextForExchange(master, QStringLiteral("CRYPTO")),
              QStringLiteral("Applied (tap to remove)"));
    EXPECT_EQ(G::appliedBrokerageViewModeForExchange(master, QStringLiteral("CRYPTO")), std::nullopt);

    // Ticks the exchanges applied in the mode in view. In Lot nothing is applied, so the state
    // comes back equal to the one passed in.
    const UserFormState selected = G::withAppliedBrokerageExchangesSelected(master);
    EXPECT_EQ(selected.selectedBrokerageExchanges.values(), QStringList{QStringLiteral("CRYPTO")});
    master.brokerageViewMode = kLot;
    EXPECT_EQ(G::withAppliedBrokerageExchangesSelected(master), master);
}

TEST(BrokerageGettersTest, PicksTheModeAnExchangeWouldBeAppliedIn) {
    UserFormState master = brokerageFixture("Master");
    // For an exchange of kind BOTH the Master's typed amounts choose: a lot of 4 alone gives Lot,
    // and two amounts or none give Both. A single-kind exchange such as MCX has no choice and
    // stays Lot.
    master.brokerageData.insert(QStringLiteral("CRYPTO"), brokerageRow("CRYPTO", "", "4"));
    EXPECT_EQ(G::applyViewModeForExchange(master, QStringLiteral("CRYPTO")), kLot);
    master.brokerageData.insert(QStringLiteral("CRYPTO"), brokerageRow("CRYPTO", "4", "4"));
    EXPECT_EQ(G::applyViewModeForExchange(master, QStringLiteral("CRYPTO")), kBoth);
    master.brokerageData.insert(QStringLiteral("CRYPTO"), brokerageRow("CRYPTO", "", ""));
    EXPECT_EQ(G::applyViewModeForExchange(master, QStringLiteral("CRYPTO")), kBoth);
    EXPECT_EQ(G::applyViewModeForExchange(master, QStringLiteral("MCX")), kLot);

    UserFormState client = brokerageFixture("Client");
    // A client applies a BOTH exchange in the mode being viewed. A single kind overrides the view,
    // so NSE is still applied as turnover while Lot is open.
    client.brokerageViewMode = kLot;
    EXPECT_EQ(G::applyViewModeForExchange(client, QStringLiteral("CRYPTO")), kLot);
    EXPECT_EQ(G::applyViewModeForExchange(client, QStringLiteral("NSE")), kTurnover);
    client.brokerageViewMode = kTurnover;
    EXPECT_EQ(G::applyViewModeForExchange(client, QStringLiteral("CRYPTO")), kTurnover);

    // Reading the current mode is a different question from choosing one to apply. Turnover is in
    // view, but the row holds a lot of 5 alone, so the exchange reads as Lot. Symbol 7 has a
    // turnover amount of its own and reads as Turnover under the same exchange. MCX has no amounts
    // and goes by its type.
    client.brokerageData.insert(QStringLiteral("CRYPTO"), brokerageRow("CRYPTO", "", "5", "Both"));
    EXPECT_EQ(G::clientBrokerageModeForExchange(client, QStringLiteral("CRYPTO")), kLot);
    EXPECT_EQ(G::clientBrokerageModeForExchange(client, QStringLiteral("MCX")), kLot);
    client.symbolBrokerageData.insert(QStringLiteral("CRYPTO"), TextMap{{QStringLiteral("7"), QStringLiteral("9")}});
    EXPECT_EQ(G::clientBrokerageModeForSymbol(client, QStringLiteral("CRYPTO"), QStringLiteral("7")), kTurnover);
    EXPECT_EQ(G::clientBrokerageModeForSymbol(client, QStringLiteral("MCX"), QStringLiteral("11")), kLot);
}

// A broker's fee can take what the client's brokerage leaves above the parent's: per exchange
// by the kind applied to it, per symbol by its own amount else the exchange's, never below 0.
TEST(BrokerFeeGettersTest, TheMaximumFeeIsTheClientsBrokerageLessTheParents) {
    using X = UserFormStateExchangeGetters;
    UserFormState client = brokerageFixture("Client");
    // MCX has amounts on both sides but is applied as lot, so its 900 must not turn into a fee.
    // CRYPTO is applied under its other spelling and has letters as its lot amount.
    client.brokerageData.insert(QStringLiteral("MCX"), brokerageRow("MCX", "900", "40"));
    client.brokerageData.insert(QStringLiteral("CRYPTO"), brokerageRow("CRYPTO", "12.5", "abc"));
    client.appliedBrokerageExchangesByViewMode.insert(kLot, {QStringLiteral("MCX")});
    client.appliedBrokerageExchangesByViewMode.insert(kTurnover, {QStringLiteral("CRYPTOS")});
    client.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("2"), parentConstraint(2, "LOT", 500, 25));
    client.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("3"), parentConstraint(3, "BOTH", 20, 0));
    client.appliedBrokerageSymbolsByViewMode.insert(kLot, TextSetMap{{QStringLiteral("MCX"), {"11", "12"}}});
    // Symbol 11 has its own lot of 31 and 12 has none. Both are held against the parent's exchange
    // amount of 25, which leaves 6 for 11, and 40 less 25, or 15, for 12.
    client.symbolLotBrokerageData.insert(QStringLiteral("MCX"), TextMap{{QStringLiteral("11"), QStringLiteral("31")}});

    struct Row {
        const char* exchange;
        const char* symbol; // none: the exchange row
        std::optional<double> turnoverTarget, lotTarget;
        double maxTurnover, maxLot;
    };
    // An absent target and a maximum of 0 are different results. For crypto the target is 12.5,
    // but the parent's 20 is higher, so the difference of -7.5 is raised to 0.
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
        // Exchange rows and symbol rows go through separate getters, so the exchange case ends the
        // pass here. The expected numbers have exact binary forms, which lets the doubles be
        // compared for equality.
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

using A = BrokerageApplyRules;

TEST(BrokerageApplyRulesTest, ClientApplyTakesTheOtherKindAway) {
    UserFormState client = brokerageFixture("Client");
    // CRYPTO starts with amounts on both sides, for the exchange and for symbol 7, and is applied
    // as turnover. The move to Lot below has to clear the turnover side at both levels.
    client.brokerageData.insert(QStringLiteral("CRYPTO"), brokerageRow("CRYPTO", "20", "5", "Both"));
    client.symbolBrokerageData.insert(QStringLiteral("CRYPTO"), TextMap{{QStringLiteral("7"), QStringLiteral("20")}});
    client.symbolLotBrokerageData.insert(QStringLiteral("CRYPTO"), TextMap{{QStringLiteral("7"), QStringLiteral("5")}});
    client.appliedBrokerageExchangesByViewMode.insert(kTurnover, {QStringLiteral("CRYPTO")});
    BrokerageTouchedSet touched;
    const UserFormState turnover = client;
    // The name is passed with spaces around it. The applied set stores it just as given and the
    // getter still finds it, while the touched set records the trimmed name. Comparing names by
    // plain equality would fail on such an entry.
    const UserFormState lot = A::withAppliedBrokerageForMode(turnover, touched, {QStringLiteral(" CRYPTO ")}, kLot);

    EXPECT_EQ(lot.appliedBrokerageExchangesByViewMode.value(kTurnover), TextSet{});
    EXPECT_EQ(lot.appliedBrokerageExchangesByViewMode.value(kLot), TextSet{QStringLiteral(" CRYPTO ")});
    EXPECT_TRUE(G::isAppliedBrokerageExchange(lot, QStringLiteral("CRYPTO")));
    // The turnover of 20 is blanked but the row and its type stay. For symbols the whole CRYPTO
    // entry is removed from the turnover map, and the lot map isn't touched.
    EXPECT_EQ(lot.brokerageData.value(QStringLiteral("CRYPTO")), brokerageRow("CRYPTO", "", "5", "Both"));
    EXPECT_FALSE(lot.symbolBrokerageData.contains(QStringLiteral("CRYPTO")));
    EXPECT_EQ(lot.symbolLotBrokerageData.value(QStringLiteral("CRYPTO")).value(QStringLiteral("7")),
              QStringLiteral("5"));
    EXPECT_EQ(touched.names().values(), QStringList{QStringLiteral("CRYPTO")});

    // In Both neither side is taken away, so all amounts stay equal to the start. The exchange and
    // the target symbol are entered under all three modes, which lets a client lookup in Turnover
    // or Lot find them without a special case for Both.
    const TextSetMap targets{{QStringLiteral("CRYPTO"), {"7"}}};
    const UserFormState both =
        A::withAppliedBrokerageForMode(client, touched, {QStringLiteral("CRYPTO")}, kBoth, targets);
    for (const QString& mode : {kTurnover, kLot, kBoth}) {
        EXPECT_TRUE(both.appliedBrokerageExchangesByViewMode.value(mode).contains(QStringLiteral("CRYPTO")));
        EXPECT_TRUE(both.appliedBrokerageSymbolsByViewMode.value(mode).value(QStringLiteral("CRYPTO")).contains("7"));
    }
    EXPECT_EQ(both.brokerageData, client.brokerageData);
    EXPECT_EQ(both.symbolBrokerageData, client.symbolBrokerageData);
    EXPECT_EQ(both.appliedBrokerageSymbols.value(QStringLiteral("CRYPTO")), TextSet{"7"});

    // Removal matches the name even though it was stored with spaces, and it clears the lot
    // amounts too. The exchange still counts as applied afterwards, so for a client an empty mode
    // set and the general answer don't say the same thing.
    const UserFormState removed = A::removeAppliedBrokerageForExchange(lot, QStringLiteral("CRYPTO"), kLot);
    EXPECT_TRUE(removed.appliedBrokerageExchangesByViewMode.value(kLot).isEmpty());
    EXPECT_TRUE(G::isAppliedBrokerageExchange(removed, QStringLiteral("CRYPTO")));
    EXPECT_EQ(removed.brokerageData.value(QStringLiteral("CRYPTO")).symbolWiseBrk, QString());
    EXPECT_FALSE(removed.symbolLotBrokerageData.contains(QStringLiteral("CRYPTO")));
}

TEST(BrokerageApplyRulesTest, MasterApplyMovesTheExchangeToOneModeAndCarriesItsAmountsDown) {
    UserFormState master = brokerageFixture("Master");
    // MCX starts out under two modes, once in lower case, and symbol 11 is applied with a turnover
    // of 30, above the exchange's 25. This checks that a new apply leaves one mode behind and
    // isn't held back by the higher amount.
    master.brokerageData.insert(QStringLiteral("MCX"), brokerageRow("MCX", "25", "4"));
    master.appliedBrokerageExchanges = {QStringLiteral("MCX")};
    master.appliedBrokerageExchangesByViewMode.insert(kBoth, {QStringLiteral("mcx")});
    master.appliedBrokerageExchangesByViewMode.insert(kLot, {QStringLiteral("MCX")});
    master.symbolBrokerageData.insert(QStringLiteral("MCX"), TextMap{{QStringLiteral("11"), QStringLiteral("30")}});
    master.symbolLotBrokerageData.insert(QStringLiteral("MCX"), TextMap{{QStringLiteral("11"), QStringLiteral("9")}});
    master.appliedBrokerageSymbols.insert(QStringLiteral("MCX"), {QStringLiteral("11")});
    BrokerageTouchedSet touched;

    // A direct apply overwrites symbol 11's 30 with 25 and gives the loaded symbol 12 the same
    // amount, and both become applied. The lot side is left as it was. The mode passed in is used
    // as it is, although MCX is lot-wise in this fixture.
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
        s.appliedBrokerageExchangesByViewMode = TextSetMap{{QStringLiteral("Turnover Wise"), {"MCX"}}};
    }),
                                                                         {QStringLiteral("MCX")}, false);
    // The amounts are the same as in the direct apply, but here 11 keeps its 30, since it is
    // applied and higher. Symbol 12 isn't applied and takes 25. Using the apply rule on a load
    // would overwrite amounts set for single symbols.
    EXPECT_EQ(loaded.symbolBrokerageData.value(QStringLiteral("MCX")),
              (TextMap{{QStringLiteral("11"), QStringLiteral("30")}, {QStringLiteral("12"), QStringLiteral("25")}}));

    // For a Master, removal takes the exchange out of both the general set and the mode set, but
    // leaves the amounts for the exchange and its symbols. The client removal above cleared them.
    const UserFormState removed = A::removeAppliedBrokerageForExchange(applied, QStringLiteral("mcx"), kTurnover);
    EXPECT_TRUE(removed.appliedBrokerageExchanges.isEmpty());
    EXPECT_TRUE(removed.appliedBrokerageExchangesByViewMode.value(kTurnover).isEmpty());
    EXPECT_EQ(removed.brokerageData, applied.brokerageData);
    EXPECT_EQ(removed.symbolBrokerageData, applied.symbolBrokerageData);

    // With targets given, the apply marks those symbols and doesn't carry the exchange amount
    // down, so 12 becomes applied without getting the lot of 4. The symbol that was already
    // applied stays in the set.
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
    // The name MCXS reaches the MCX row. Clearing Turnover with a symbol id blanks the exchange's
    // turnover and removes that one symbol's amount, so 12 keeps 31 and the lot side stays. With
    // no symbol id, the Both call below empties both symbol maps.
    const UserFormState cleared =
        A::clearBrokerageValuesForExchangeOnMode(master, QStringLiteral("MCXS"), kTurnover, QStringLiteral("11"));
    EXPECT_EQ(cleared.brokerageData.value(QStringLiteral("MCX")), brokerageRow("MCX", "", "4"));
    EXPECT_EQ(cleared.symbolBrokerageData.value(QStringLiteral("MCX")), (TextMap{{QStringLiteral("12"), "31"}}));
    EXPECT_EQ(cleared.symbolLotBrokerageData, master.symbolLotBrokerageData);
    const UserFormState all = A::clearBrokerageValuesForExchangeOnMode(master, QStringLiteral("MCX"), kBoth);
    EXPECT_TRUE(all.symbolBrokerageData.isEmpty());
    EXPECT_TRUE(all.symbolLotBrokerageData.isEmpty());

    UserFormState fresh = brokerageFixture("Master");
    // NSE holds a zero written as " 0.00 ", which counts as unset, and CRYPTO holds letters, which
    // don't. MCX has no row at all.
    fresh.brokerageData.insert(QStringLiteral("NSE"), brokerageRow("NSE", " 0.00 ", "x", "Turnover Wise"));
    fresh.brokerageData.insert(QStringLiteral("CRYPTO"), brokerageRow("CRYPTO", " abc ", " ", "Both"));
    // Only the lot side of exchanges that use it is filled. MCX gets a new row with its type
    // label, and CRYPTO, reached as CRYPTOS, gets 0 for its blank lot. NSE is turnover-wise, so
    // its row keeps even its spaces.
    const UserFormState zeroed = A::zeroDefaultUnsetBrokerage(
        fresh, {QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("CRYPTOS")}, kLot);
    EXPECT_EQ(zeroed.brokerageData.value(QStringLiteral("MCX")), brokerageRow("MCX", "", "0", "Lot Wise"));
    EXPECT_EQ(zeroed.brokerageData.value(QStringLiteral("NSE")), brokerageRow("NSE", " 0.00 ", "x", "Turnover Wise"));
    EXPECT_EQ(zeroed.brokerageData.value(QStringLiteral("CRYPTO")), brokerageRow("CRYPTO", " abc ", "0", "Both"));
    // On the turnover side " 0.00 " is unset and becomes a plain 0. The letters for CRYPTO aren't
    // unset, so they are trimmed and kept and not replaced by 0. A mode outside the known ones
    // changes nothing.
    const UserFormState turnoverZeroed = A::zeroDefaultUnsetBrokerage(fresh, {QStringLiteral("NSE")}, kTurnover);
    EXPECT_EQ(turnoverZeroed.brokerageData.value(QStringLiteral("NSE")),
              brokerageRow("NSE", "0", "x", "Turnover Wise"));
    const UserFormState kept = A::zeroDefaultUnsetBrokerage(fresh, {QStringLiteral("CRYPTO")}, kTurnover);
    EXPECT_EQ(kept.brokerageData.value(QStringLiteral("CRYPTO")).turnoverWise, QStringLiteral("abc"));
    EXPECT_EQ(A::zeroDefaultUnsetBrokerage(fresh, {QStringLiteral("NSE")}, QStringLiteral("Symbol Wise")), fresh);
}

TEST(BrokerageApplyRulesTest, AppliesUnsetTickedRowsOnceAndNeverInEditMode) {
    UserFormState master = brokerageFixture("Master");
    master.brokerageData.insert(QStringLiteral("NSE"), brokerageRow("NSE", "12", ""));
    BrokerageTouchedSet touched;
    const QStringList rows{QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("CRYPTO")};
    // Each ticked row is handled in its own mode and not in the one being viewed. NSE already has
    // 12, so it is neither changed nor applied. MCX gets a lot of 0, and CRYPTO gets 0 on both
    // sides and is entered under all three modes.
    const UserFormState applied = A::applyZeroDefaultForUnsetSelection(master, touched, rows);
    EXPECT_EQ(applied.brokerageData.value(QStringLiteral("NSE")), brokerageRow("NSE", "12", ""));
    EXPECT_EQ(applied.brokerageData.value(QStringLiteral("MCX")), brokerageRow("MCX", "", "0", "Lot Wise"));
    EXPECT_EQ(applied.brokerageData.value(QStringLiteral("CRYPTO")), brokerageRow("CRYPTO", "0", "0", "Both"));
    EXPECT_EQ(applied.appliedBrokerageExchangesByViewMode.value(kLot),
              (TextSet{QStringLiteral("MCX"), QStringLiteral("CRYPTO")}));
    EXPECT_EQ(applied.appliedBrokerageExchangesByViewMode.value(kBoth), TextSet{QStringLiteral("CRYPTO")});
    EXPECT_EQ(applied.appliedBrokerageExchangesByViewMode.value(kTurnover), TextSet{QStringLiteral("CRYPTO")});
    EXPECT_FALSE(applied.appliedBrokerageExchanges.contains(QStringLiteral("NSE")));
    // Only the exchanges given a zero are recorded as touched. Marking " mcxs " adds nothing,
    // because the set compares names in reduced form and MCX is already there.
    EXPECT_EQ(touched.names().values(), (QStringList{QStringLiteral("MCX"), QStringLiteral("CRYPTO")}));
    touched.mark(QStringLiteral(" mcxs "));
    EXPECT_EQ(touched.names().size(), 2);

    // In edit mode both functions return the state unchanged, even for MCX, which is applied and
    // has no amount. Filling in 0 there would replace brokerage the user already has with a zero
    // nobody typed.
    UserFormState edit = master;
    edit.isEditMode = true;
    edit.appliedBrokerageExchanges = {QStringLiteral("MCX")};
    EXPECT_EQ(A::applyZeroDefaultForUnsetSelection(edit, touched, rows), edit);
    EXPECT_EQ(A::coerceAppliedUnsetBrokerage(edit), edit);

    UserFormState client = brokerageFixture("Client");
    // The zero goes to the side in which the exchange is applied. CRYPTO is applied as Lot, so its
    // turnover stays blank. NSE is in the general set alone and gets 0 on the turnover side, its
    // own kind.
    client.appliedBrokerageExchangesByViewMode.insert(kLot, {QStringLiteral("CRYPTO")});
    client.appliedBrokerageExchanges = {QStringLiteral("NSE")};
    const UserFormState coerced = A::coerceAppliedUnsetBrokerage(client);
    EXPECT_EQ(coerced.brokerageData.value(QStringLiteral("NSE")), brokerageRow("NSE", "0", "", "Turnover Wise"));
    EXPECT_EQ(coerced.brokerageData.value(QStringLiteral("CRYPTO")), brokerageRow("CRYPTO", "", "0", "Both"));
}

using F = BrokerageFloorRules;

TEST(BrokerageFloorStateTest, RaisesExchangeAndSymbolFloorsToTheParent) {
    UserFormState master = brokerageFixture("Master");
    // NSE's own minimum is 100 and the parent's is 150, so the typed 120 is refused at 150. When
    // the parent's amount becomes 0 it sets no floor, the minimum falls back to 100, and the same
    // 120 passes.
    master.brokerageTradeSettings[0].brokerageTurnover = QStringLiteral("100");
    master.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("1"), parentConstraint(1, "TURNOVER", 150));
    master.brokerageData.insert(QStringLiteral("NSE"), brokerageRow("NSE", "120", ""));
    master.appliedBrokerageExchanges = {QStringLiteral("NSE")};
    EXPECT_EQ(F::effectiveTurnoverMinForExchange(master, QStringLiteral("NSE"))->toText(), QStringLiteral("150"));
    EXPECT_EQ(F::brokerageBelowMinErrorForApplied(master), QStringLiteral("Cannot be less than 150 (NSE)"));
    master.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("1"), parentConstraint(1, "TURNOVER", 0));
    EXPECT_EQ(F::effectiveTurnoverMinForExchange(master, QStringLiteral("NSE"))->toText(), QStringLiteral("100"));
    EXPECT_EQ(F::brokerageBelowMinErrorForApplied(master), std::nullopt);

    // The parent's amounts are 2 for the exchange and a lot of 300 for symbol 11, while the form
    // itself holds 500 for MCX. Symbol 11 has a parent amount of its own and gets the floor 300,
    // below the 500. Symbol 12 and the unlisted 99 have none and get 500.
    UserDetailsBrokerageSettingConstraint mcxParent = parentConstraint(2, "LOT", std::nullopt, 2);
    mcxParent.symbolsById.insert(11, {11, QStringLiteral("LOT"), std::nullopt, 300, {}, {}});
    master.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("2"), mcxParent);
    master.brokerageData.insert(QStringLiteral("MCX"), brokerageRow("MCX", "", "500"));
    EXPECT_EQ(F::effectiveSymbolLotMinFor(master, QStringLiteral("MCX"), QStringLiteral("11"))->toText(),
              QStringLiteral("300"));
    EXPECT_EQ(F::effectiveSymbolLotMinFor(master, QStringLiteral("MCX"), QStringLiteral("12"))->toText(),
              QStringLiteral("500"));
    EXPECT_EQ(F::effectiveSymbolLotMinFor(master, QStringLiteral("MCX"), QStringLiteral("99"))->toText(),
              QStringLiteral("500"));
    // This getter returns the parent's amount for the symbol itself. The constraint for 11 has no
    // turnover amount, so that side is nullopt.
    EXPECT_EQ(F::parentSymbolLotFor(master, QStringLiteral("MCX"), QStringLiteral("11")), 300);
    EXPECT_EQ(F::parentSymbolTurnoverFor(master, QStringLiteral("MCX"), QStringLiteral("11")), std::nullopt);

    // The applied symbols of an exchange that is not open are checked against their own floors.
    master.selectedBrokerageExchange.reset();
    // Symbol 11 sits exactly on its floor of 300 and passes. Symbol 12 has 450 against 500 and is
    // refused, and the message names the symbol, SILVER, and not the exchange.
    master.appliedBrokerageSymbols.insert(QStringLiteral("MCX"), {QStringLiteral("11"), QStringLiteral("12")});
    master.symbolLotBrokerageData.insert(QStringLiteral("MCX"),
                                         TextMap{{QStringLiteral("11"), QStringLiteral("300")}, {"12", "450"}});
    EXPECT_EQ(F::brokerageBelowMinErrorForApplied(master), QStringLiteral("Cannot be less than 500 (SILVER)"));
    // An entry of 3.5 isn't a whole number, so it gets the "valid" message although it is also
    // below 300. The form of the amount is judged before the floor.
    master.symbolLotBrokerageData.insert(QStringLiteral("MCX"),
                                         TextMap{{QStringLiteral("11"), QStringLiteral("3.5")}, {"12", "450"}});
    EXPECT_EQ(F::brokerageBelowMinErrorForSymbolIds(master, QStringLiteral("MCX"), {QStringLiteral("11")}),
              QStringLiteral("Enter a valid lot wise brokerage for GOLD."));
}

TEST(BrokerageFloorStateTest, NamesMissingAmountsAndExchangesWithoutBrokerage) {
    UserFormState master = brokerageFixture("Master");
    // The turnover of 40 doesn't help MCX, which is lot-wise and has no lot amount. BINARY, the
    // equity exchange and the unknown COMEX come first in the list and are passed over without an
    // error.
    master.brokerageData.insert(QStringLiteral("MCX"), brokerageRow("MCX", "40", ""));
    const QStringList names{QStringLiteral("BINARY"), QStringLiteral("NSEEQ"), QStringLiteral("COMEX"),
                            QStringLiteral("MCX")};
    EXPECT_EQ(F::brokerageBelowMinErrorForExchangeNames(master, names),
              QStringLiteral("Enter lot wise brokerage for MCX."));
    // An exchange counts here once it is applied, so MCX is listed even though an amount was
    // typed. The names use the allowed list's spelling, CRYPTOS. With one exchange left the
    // sentence drops "for each", and an applied symbol, stored under MCXS, is enough to settle
    // MCX.
    EXPECT_EQ(F::missingBrokerageForAllowedExchangesError(master),
              QStringLiteral("You allowed NSE, MCX, CRYPTOS but did not set brokerage. Please apply brokerage for "
                             "each."));
    master.appliedBrokerageExchanges = {QStringLiteral("NSE"), QStringLiteral("CRYPTO")};
    EXPECT_EQ(F::missingBrokerageForAllowedExchangesError(master),
              QStringLiteral("You allowed MCX but did not set brokerage. Please apply brokerage."));
    master.appliedBrokerageSymbols.insert(QStringLiteral("MCXS"), {QStringLiteral("11")});
    EXPECT_EQ(F::missingBrokerageForAllowedExchangesError(master), std::nullopt);

    // A client is checked on the one side its exchange is applied in.
    UserFormState client = brokerageFixture("Client");
    // The row has a lot of 7 and no turnover. Applied as Lot it passes, as the blank side isn't
    // asked for. With nothing applied the Turnover mode in view decides, and the same row is
    // refused.
    client.brokerageData.insert(QStringLiteral("CRYPTO"), brokerageRow("CRYPTO", "", "7"));
    client.appliedBrokerageExchangesByViewMode.insert(kLot, {QStringLiteral("CRYPTO")});
    EXPECT_EQ(F::brokerageBelowMinErrorForExchangeNames(client, {QStringLiteral("CRYPTO")}), std::nullopt);
    client.appliedBrokerageExchangesByViewMode = {};
    client.brokerageViewMode = kTurnover;
    EXPECT_EQ(F::brokerageBelowMinErrorForExchangeNames(client, {QStringLiteral("CRYPTO")}),
              QStringLiteral("Enter turnover wise brokerage for CRYPTO."));

    // Index 2 is CRYPTO, whose type is BOTH. The Master sends LOT_WISE because the exchange is
    // applied as Lot. The client has nothing applied by now and sends LOT_WISE because lot is the
    // one side holding an amount.
    master.appliedBrokerageExchangesByViewMode.insert(kLot, {QStringLiteral("CRYPTO")});
    EXPECT_EQ(F::exchangeBrokerageTypeForPayload(master, master.brokerageTradeSettings[2]), QStringLiteral("LOT_WISE"));
    EXPECT_EQ(F::exchangeBrokerageTypeForPayload(client, client.brokerageTradeSettings[2]), QStringLiteral("LOT_WISE"));
    // The parent's type goes before the exchange's own, so NSE is sent as LOT_WISE although its
    // setting says TURNOVER, and the lower-case spelling is accepted. With no parent entry and a
    // null setting the result is TURNOVER_WISE, the same fallback the type converters use.
    master.parentBrokerageSettingsByExchangeId.insert(QStringLiteral("1"), parentConstraint(1, "lot"));
    EXPECT_EQ(F::parentSourceBrokerageTypeForPayload(master, 1, &master.brokerageTradeSettings[0]),
              QStringLiteral("LOT_WISE"));
    EXPECT_EQ(F::parentSourceBrokerageTypeForPayload(master, 2, nullptr), QStringLiteral("TURNOVER_WISE"));
}

} // namespace
} // namespace brakenvale
