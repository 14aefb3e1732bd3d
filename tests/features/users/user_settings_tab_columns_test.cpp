// The settings tabs' column descriptions, as their screens and the Trade Margin export read them:
// each layout's columns by level and view mode, the texts an export writes against the cells, and
// the order the table puts the rows in by a column.
#include "core/themes/theme_palette.h"
#include "features/user_details/presentation/desktop/user_brokerage_columns.h"
#include "features/user_details/presentation/desktop/user_group_settings_columns.h"
#include "features/user_details/presentation/desktop/user_quantity_settings_columns.h"
#include "features/user_details/presentation/desktop/user_trade_margin_columns.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/table_columns.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

template <class Row>
QStringList idsOf(const TableColumnDescriptions<Row>& columns) {
    return test::columnIdsOf(columns.columns());
}

// Builds a row whose carry-forward values follow from the intraday ones: half the percentage and
// three times the amount. With 12 and 1500.5 they are 6 and 4501.5, so the four numbers differ and
// a column that reads the wrong one shows up.
UserTradeMarginLook marginLook(const char* id, const char* exchange, const char* symbol, const char* label, double pct,
                               double amt) {
    UserTradeMarginLook look;
    look.margin.id = QString::fromUtf8(id);
    look.margin.exchange = QString::fromUtf8(exchange);
    look.margin.symbol = QString::fromUtf8(symbol);
    // A row without a symbol stands for a whole exchange, so an empty symbol argument is what
    // makes an exchange row.
    look.margin.isExchangeRow = look.margin.symbol.isEmpty();
    look.margin.marginTypeLabel = QString::fromUtf8(label);
    look.margin.intradayMarginPercentage = pct;
    look.margin.intradayMarginAmount = amt;
    look.margin.carryForwardMarginPercentage = pct / 2;
    look.margin.carryForwardMarginAmount = amt * 3;
    // The label is brought to its shown form, for example "AMOUNT" to "Amount Wise" and "BOTH" to
    // "Both". The type column shows and sorts by this text, not by the label as it came.
    look.type = TradeMarginSettingsUtil::normalizeMarginTypeLabel(look.margin.marginTypeLabel);
    // Runs after the margin is filled, because it copies the values as they are at this moment.
    // Index 0 is the intraday percentage and index 3 the carry-forward amount; later changes to
    // the margin do not reach these copies.
    for (int k = 0; k < 4; ++k)
        look.sortValues[k] = userTradeMarginValue(look.margin, k);
    return look;
}

TEST(UserSettingsTabColumnsTest, TradeMarginLayoutsFollowTheLevelAndTheViewMode) {
    // Inputs not named in a case keep their defaults, and the third case shows that these include
    // both percentages and amounts. The amt column keeps its id while its heading varies: "INT
    // MARGIN (Amt.)" in the second case, "MARGIN (Amt.)" in the third.
    const struct {
        UserTradeMarginColumnInputs inputs;
        QStringList ids;
        QStringList labels;
    } cases[] = {
        {{.symbols = false, .percentage = true, .amount = false},
         {"checkbox", "name", "type", "pct", "cf_pct"},
         {"", "EXCHANGE", "MARGIN TYPE", "MARGIN (%)", "CF MARGIN (%)"}},
        {{.symbols = true, .percentage = false, .amount = true},
         {"checkbox", "name", "type", "amt", "cf_amt"},
         {"", "SYMBOL", "MARGIN TYPE", "INT MARGIN (Amt.)", "CF MARGIN (Amt.)"}},
        {{.symbols = false},
         {"checkbox", "name", "type", "pct", "amt", "cf_pct", "cf_amt"},
         {"", "EXCHANGE", "MARGIN TYPE", "MARGIN (%)", "MARGIN (Amt.)", "CF MARGIN (%)", "CF MARGIN (Amt.)"}},
    };
    for (const auto& c : cases) {
        const auto columns = userTradeMarginColumns(c.inputs);
        EXPECT_EQ(idsOf(columns), c.ids);
        EXPECT_EQ(test::columnLabelsOf(columns.columns()), c.labels);
        // The checkbox belongs to the screen and must not become a column of the export.
        EXPECT_EQ(columns.screenOnlyIds(), QStringList{"checkbox"});
        EXPECT_FALSE(columns.find("checkbox")->column.sortable);
    }
}

// The export writes what the cells show (the type), the name as it came without the painted
// "Applied" note, and each value of a side the row uses by the export's number rule; the rows sort
// by the name in any case, the type and the values they were handed with.
TEST(UserSettingsTabColumnsTest, TradeMarginExportsTheCellsAndSortsAsShown) {
    // The names mix cases on purpose. Ignoring case they sort Bse, cds, MCX, nse, while a plain
    // comparison would put MCX before cds.
    std::vector<UserTradeMarginLook> rows{
        marginLook("e1", "nse", "", "BOTH", 12, 1500.5), marginLook("e2", "MCX", "", "AMOUNT", 7, 5000),
        marginLook("e3", "Bse", "", "Percentage Wise", 2.346, 0), marginLook("e4", "cds", "", "BOTH", 12, 10)};
    rows[0].applied = true;
    rows[0].link = true;
    // By its stored value 1 this row comes first in the percentage order; by its margin, still 12,
    // it would tie with the first row.
    rows[3].sortValues[0] = 1; // typed after the rows were handed: sorts where it was
    const auto columns = userTradeMarginColumns({});
    test::expectExportShowsTheCells(columns, rows);
    const ExportTable table = columns.exportTable(rows, QString());
    EXPECT_EQ(columns.cell(rows[0], columns.find("name")->column).displayText(), QStringLiteral("nse Applied"));
    // Whole numbers are written without decimals and others with two, so 12 stays "12" and 1500.5
    // becomes "1500.50".
    EXPECT_EQ(table.rows[0], (QStringList{"nse", "Both", "12", "1500.50", "6", "4501.50"}));
    // An amount-wise row leaves both percentages blank although it carries 7 and 3.5; its
    // carry-forward amount is 5000 * 3 = 15000.
    EXPECT_EQ(table.rows[1], (QStringList{"MCX", "Amount Wise", "", "5000", "", "15000"}));
    // The opposite case: 2.346 is written as 2.35 and its half, 1.173, as 1.17, while both amounts
    // stay blank.
    EXPECT_EQ(table.rows[2], (QStringList{"Bse", "Percentage Wise", "2.35", "", "1.17", ""}));

    using Key = QString;
    test::expectTableOrderByColumn<UserTradeMarginLook, Key>(
        columns, rows, "name", [](const UserTradeMarginLook& l) { return l.margin.exchange.toLower(); });
    test::expectTableOrderByColumn<UserTradeMarginLook, Key>(columns, rows, "type",
                                                             [](const UserTradeMarginLook& l) { return l.type; });
    // The expected order is taken from the stored sort values and not from the margin, which is
    // what makes the changed fourth row count.
    test::expectTableOrderByColumn<UserTradeMarginLook, double>(
        columns, rows, "pct", [](const UserTradeMarginLook& l) { return l.sortValues[0]; });
    test::expectTableOrderByColumn<UserTradeMarginLook, double>(
        columns, rows, "cf_amt", [](const UserTradeMarginLook& l) { return l.sortValues[3]; });
}

// The symbol has three cases: none for an exchange row, an empty text for a symbol row without a
// name, and a name.
UserBrokerageLook brokerageLook(const char* id, const char* exchange, std::optional<QString> symbol, double turnover,
                                const char* type) {
    UserBrokerageLook look;
    look.setting.id = QString::fromUtf8(id);
    look.setting.exchangeName = QString::fromUtf8(exchange);
    look.setting.symbolName = std::move(symbol);
    look.type = QString::fromUtf8(type);
    look.sortTurnover = turnover;
    // The lot value is the negated turnover, so the two columns sort in opposite directions and
    // one that used the other's value would fail.
    look.sortLot = -turnover;
    return look;
}

TEST(UserSettingsTabColumnsTest, BrokerageLayoutsCellsAndOrder) {
    // Both texts are declared before the columns because the callbacks write to them by reference.
    QString opened;
    QString removed;
    // Builds the columns anew for a choice of level and charge kinds; turnover and lot each add a
    // column after the shared ones.
    const auto columnsOf = [&](bool symbols, bool turnover, bool lot) {
        return userBrokerageColumns({.symbols = symbols,
                                     .turnover = turnover,
                                     .lot = lot,
                                     .palette = [] { return ThemePalette(false); },
                                     .openExchange = [&](const QString& name, qint64) { opened = name; },
                                     .removeApplied = [&](const QString& id) { removed = id; }});
    };
    EXPECT_EQ(idsOf(columnsOf(false, true, false)), (QStringList{"checkbox", "name", "status", "type", "turnover"}));
    EXPECT_EQ(idsOf(columnsOf(false, false, true)), (QStringList{"checkbox", "name", "status", "type", "lot"}));
    const auto both = columnsOf(true, true, true);
    EXPECT_EQ(test::columnLabelsOf(both.columns()),
              (QStringList{"", "Symbol", "Status", "Type", "Amount (Rs)", "Lot (Amt.)"}));
    EXPECT_FALSE(both.find("status")->column.sortable);

    const auto exchanges = columnsOf(false, true, true);
    UserBrokerageLook applied = brokerageLook("e1", "NSE", std::nullopt, 5, "Turnover Wise");
    // The status cell shows this text as it stands, and its presence gives the cell a tap that
    // removes the setting.
    applied.applied = QStringLiteral("Applied (Turnover)");
    CellContent name = exchanges.cell(applied, exchanges.find("name")->column);
    // In the exchange layout the name is painted with a trailing mark and can be tapped. The tap
    // passes on the bare exchange name, "NSE", without the mark.
    EXPECT_EQ(name.displayText(), QStringLiteral("NSE \u203A"));
    name.onTap();
    EXPECT_EQ(opened, QStringLiteral("NSE"));
    CellContent status = exchanges.cell(applied, exchanges.find("status")->column);
    EXPECT_EQ(status.displayText(), QStringLiteral("Applied (Turnover)"));
    // Removing goes by the setting's id, "e1", and not by the exchange's name.
    status.onTap();
    EXPECT_EQ(removed, QStringLiteral("e1"));
    UserBrokerageLook missing = brokerageLook("e2", "MCX", std::nullopt, 0, "Lot Wise");
    missing.notApplied = true;
    EXPECT_EQ(exchanges.cell(missing, exchanges.find("status")->column).displayText(),
              QStringLiteral("Brokerage Not Applied"));
    // A symbol that is present but empty is shown as a dash, so the cell is not left blank.
    EXPECT_EQ(both.cell(brokerageLook("s1", "NSE", QString(), 0, ""), both.find("name")->column).displayText(),
              QStringLiteral("-"));

    // Two rows share the turnover 30, so the numeric columns are also sorted with equal values.
    // All three have a symbol, which the name key below relies on when it reads through the
    // optional.
    const std::vector<UserBrokerageLook> rows{brokerageLook("s1", "NSE", QStringLiteral("tcs"), 30, "Both"),
                                              brokerageLook("s2", "NSE", QStringLiteral("INFY"), 5, "Lot Wise"),
                                              brokerageLook("s3", "NSE", QStringLiteral("Acc"), 30, "Turnover Wise")};
    test::expectTableOrderByColumn<UserBrokerageLook, QString>(
        both, rows, "name", [](const UserBrokerageLook& l) { return l.setting.symbolName->toLower(); });
    test::expectTableOrderByColumn<UserBrokerageLook, QString>(both, rows, "type",
                                                               [](const UserBrokerageLook& l) { return l.type; });
    test::expectTableOrderByColumn<UserBrokerageLook, double>(
        both, rows, "turnover", [](const UserBrokerageLook& l) { return l.sortTurnover; });
    test::expectTableOrderByColumn<UserBrokerageLook, double>(both, rows, "lot",
                                                              [](const UserBrokerageLook& l) { return l.sortLot; });
}

// Puts the two numbers into the quantity pair or the lot pair, whichever the type calls for; the
// other pair keeps its defaults. The type has to be set before isQuantityRow() is asked. For "LOT"
// with 20 and 2, lotMax becomes 20 and breakUpLot 2.
UserQuantitySetting quantityRow(const char* id, const char* symbol, const char* type, qint64 max, qint64 breakup) {
    UserQuantitySetting row;
    row.id = QString::fromUtf8(id);
    row.symbol = QString::fromUtf8(symbol);
    row.type = QString::fromUtf8(type);
    (row.isQuantityRow() ? row.quantityMax : row.lotMax) = max;
    (row.isQuantityRow() ? row.breakQuantity : row.breakUpLot) = breakup;
    return row;
}

TEST(UserSettingsTabColumnsTest, QuantityLayoutsFollowTheKindsAndTheMixedPairReadsTheRowsOwn) {
    using Mode = UserQuantitySettingDisplayMode;
    // The single-kind layouts put the maximum before the breakup, while the mixed one adds a type
    // column and puts the breakup first.
    const struct {
        Mode mode;
        QStringList labels;
    } layouts[] = {{Mode::quantity, {"", "Symbol", "Max Qty", "Breakup Qty"}},
                   {Mode::lot, {"", "Symbol", "Max Lot", "Breakup Lot"}},
                   {Mode::mixed, {"", "Symbol", "Type", "Breakup", "Max"}}};
    for (const auto& layout : layouts)
        EXPECT_EQ(test::columnLabelsOf(userQuantitySettingsColumns({.mode = layout.mode}).columns()), layout.labels);

    QString tapped;
    // Row q1 starts out chosen, so its box reads "checked" and a tap must ask for it to be
    // switched off. The callback notes this as "q1-"; switching on would give "q1+".
    const auto mixed = userQuantitySettingsColumns(
        {.mode = Mode::mixed, .chosen = {QStringLiteral("q1")}, .setSelected = [&](const QString& id, bool on) {
             tapped = id + (on ? u'+' : u'-');
         }});
    // The lot row q2 and the quantity row q3 both have the maximum 20, so rows of different kinds
    // meet as equals in the same column.
    const std::vector<UserQuantitySetting> rows{quantityRow("q1", "GOLD", "QUANTITY", 500, 50),
                                                quantityRow("q2", "SILVER", "LOT", 20, 2),
                                                quantityRow("q3", "ZINC", "QUANTITY", 20, 5)};
    CellContent tick = mixed.cell(rows[0], mixed.find("checkbox")->column);
    EXPECT_EQ(tick.displayText(), QStringLiteral("checked"));
    tick.onTapAt({}, {});
    EXPECT_EQ(tapped, QStringLiteral("q1-"));
    EXPECT_EQ(mixed.cell(rows[1], mixed.find("type")->column).displayText(), QStringLiteral("LOT"));
    EXPECT_EQ(mixed.screenOnlyIds(), QStringList{"checkbox"});
    // The key picks the pair by the row's own kind. A column that read quantityMax for all rows
    // would find only the default in q2, whose maximum of 20 is in lotMax.
    test::expectTableOrderByColumn<UserQuantitySetting, qint64>(
        mixed, rows, "max", [](const UserQuantitySetting& r) { return r.isQuantityRow() ? r.quantityMax : r.lotMax; });
    test::expectTableOrderByColumn<UserQuantitySetting, qint64>(
        mixed, rows, "breakup",
        [](const UserQuantitySetting& r) { return r.isQuantityRow() ? r.breakQuantity : r.breakUpLot; });
    test::expectTableOrderByColumn<UserQuantitySetting, QString>(mixed, rows, "symbol",
                                                                 [](const UserQuantitySetting& r) { return r.symbol; });
}

TEST(UserSettingsTabColumnsTest, GroupSettingsSortByNameAndTimeAndViewOpensTheGroup) {
    // Empty until the view callback runs, so the test can tell a tap that did nothing from one
    // that passed on a wrong group.
    std::optional<UserGroupSettingsSelection> viewed;
    const auto columns = userGroupSettingsColumns({.nameColor = [] { return QColor(Qt::blue); },
                                                   .view = [&](const UserGroupSettingsSelection& s) { viewed = s; }});
    EXPECT_EQ(test::columnLabelsOf(columns.columns()), (QStringList{"Group", "UPDATED AT", "VIEW"}));
    EXPECT_FALSE(columns.find("view")->column.sortable);
    EXPECT_EQ(columns.screenOnlyIds(), QStringList{"view"});
    // The second row gets no update time further down, so the time column is also sorted with a
    // row whose time is null.
    std::vector<UserGroupSettings> rows(3);
    const char* names[] = {"beta", "Alpha", "gamma"};
    for (int i = 0; i < 3; ++i) {
        rows[std::size_t(i)].id = QString::number(i);
        // The group id is one more than the row's id, so the two cannot be mixed up unnoticed: the
        // third row has id "2" and group id 3, and viewing it must give 3.
        rows[std::size_t(i)].groupId = i + 1;
        rows[std::size_t(i)].groupName = QString::fromUtf8(names[i]);
    }
    rows[0].updatedAt = QDateTime(QDate(2024, 3, 5), QTime(20, 7), Qt::UTC);
    rows[2].updatedAt = QDateTime(QDate(2023, 1, 1), QTime(1, 0), Qt::UTC);
    // The name's colour comes from the function handed in, not from a fixed value.
    EXPECT_EQ(columns.cell(rows[1], columns.find("name")->column).color, QColor(Qt::blue));
    columns.cell(rows[2], columns.find("view")->column).onTap();
    ASSERT_TRUE(viewed);
    EXPECT_EQ(viewed->groupId, 3);
    test::expectTableOrderByColumn<UserGroupSettings, QString>(columns, rows, "name",
                                                               [](const UserGroupSettings& r) { return r.groupName; });
    // The expected order is that of the text in the cell, not of the QDateTime behind it, so a
    // change to how the time is written can change the order this asks for.
    test::expectTableOrderByColumn<UserGroupSettings, QString>(
        columns, rows, "updatedAt",
        [&](const UserGroupSettings& r) { return columns.cell(r, columns.find("updatedAt")->column).displayText(); });
}

} // namespace
} // namespace brakenvale
