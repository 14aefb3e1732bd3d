/*
 * Builds small sets of settings rows in memory and checks how the script, roll-over, bonus,
 * dividend, date and symbol tables describe their columns. A test gets a description from a column
 * factory, finds a column by its id and asks for the cell that a given row has in it. Sort orders
 * go to a shared check together with a key read from the row, so the expected order is stated by
 * the test and not taken from the column. Hooks passed to the factories stand in for the page:
 * they say which row is ticked and receive a switch's new value. Rows and descriptions are local,
 * so no state passes from one test to another.
 */
#include "features/symbol_settings/presentation/desktop/date_settings_columns.h"
#include "features/symbol_settings/presentation/desktop/script_settings_columns.h"
#include "features/symbol_settings/presentation/desktop/symbol_settings_columns.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/table_columns.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace brakenvale::symbol_settings {
namespace {

// Twelve rows whose fields run through short cycles of different lengths, so that the order by one
// column is not the order by another and several columns hold equal values. The remainders are
// fixed, so the row numbers used in the test's checks depend on these formulas.
std::vector<ScriptSetting> scriptRows() {
    std::vector<ScriptSetting> rows;
    for (int i = 0; i < 12; ++i) {
        ScriptSetting s;
        s.id = QString::number(i);
        // Multiplying by 5 modulo 7 shuffles the symbols: rows 0 to 6 get SYM0, 5, 3, 1, 6, 4, 2,
        // and row 7 repeats SYM0.
        s.symbol = QStringLiteral("SYM%1").arg((i * 5) % 7);
        // Titles fall on rows 0, 3, 6 and 9 as 11, 8, 5 and 2. As text they sort to rows 0, 9, 6,
        // 3, while the symbols of the same rows sort to 0, 3, 6, 9, so a column sorting by the
        // wrong one of the two is noticed.
        if (i % 3 == 0)
            s.title = QStringLiteral("Title %1").arg(11 - i);
        // Year first, so text order is also date order. Row 5 gives month 1 + 1 and day 1 followed
        // by 2, that is 2026-02-12; the cycles of 4 and 3 make all twelve dates different.
        s.updatedOn = QStringLiteral("2026-0%1-1%2").arg(1 + i % 4).arg(i % 3);
        s.updatedBy = QStringLiteral("admin%1").arg((i * 7) % 4);
        s.isBanned = i % 2 == 0;
        // Rows 0, 4 and 8 keep no cut date, which puts the unset case into the sort check. The
        // others share the days 01, 04 and 07 of one month.
        if (i % 4 != 0)
            s.cutDate = QStringLiteral("0%1/02/2026").arg(1 + (i * 3) % 9);
        rows.push_back(s);
    }
    return rows;
}

// The ban table: its switch flips the row's ban and sorts by it, the symbol's cell shows the
// row's tick and title, the dates and user sort by their text; the split table shows the title
// but sorts by the symbol.
TEST(ScriptSettingsColumns, TheBanSwitchFlipsItsRowAndTheSplitSymbolSortsByTheSymbol) {
    const std::vector<ScriptSetting> rows = scriptRows();
    std::vector<std::pair<QString, bool>> flipped;
    ScriptSettingsTableHooks hooks;
    hooks.isTicked = [](const ScriptSetting& r) { return r.id == u"3"; };
    // The hook only records what it is asked for; the rows are const and keep their ban, so the
    // expected values below can be read straight from scriptRows.
    hooks.setBanned = [&flipped](const ScriptSetting& r, bool banned) { flipped.emplace_back(r.id, banned); };
    const TableColumnDescriptions<ScriptSetting> ban = banScriptColumns(hooks);
    test::expectTableOrderByColumn<ScriptSetting, int>(ban, rows, "status",
                                                       [](const ScriptSetting& r) { return r.isBanned ? 1 : 0; });
    for (const char* id : {"updatedOn", "updatedBy"})
        test::expectTableOrderByColumn<ScriptSetting, QString>(ban, rows, id, [id](const ScriptSetting& r) {
            // One lambda serves both ids, so it has to choose the field by the id it captured.
            return QLatin1String(id) == u"updatedOn" ? r.updatedOn : r.updatedBy;
        });
    const ViewTableColumn status = ban.find("status")->column;
    EXPECT_EQ(ban.cell(rows[0], status).displayText(), "On");
    EXPECT_EQ(ban.cell(rows[1], status).displayText(), "Off");
    // The switch hands over the opposite of the row's present state: row 0 is banned and asks for
    // false, row 1 is not and asks for true. The calls must come in this order, because the list
    // is compared as a sequence.
    ban.cell(rows[0], status).onTapAt({}, {});
    ban.cell(rows[1], status).onTapAt({}, {});
    EXPECT_EQ(flipped, (std::vector<std::pair<QString, bool>>{{"0", false}, {"1", true}}));
    const ViewTableColumn symbol = ban.find("symbol")->column;
    EXPECT_EQ(ban.cell(rows[3], symbol).displayText(), rows[3].displayTitle());
    // Row 3 has the id the hook ticks and row 4 does not, so the same column gives two looks.
    EXPECT_EQ(ban.cell(rows[3], symbol).look, 1);
    EXPECT_EQ(ban.cell(rows[4], symbol).look, 0);

    const TableColumnDescriptions<ScriptSetting> split = splitScriptColumns(hooks);
    test::expectTableOrderByColumn<ScriptSetting, QString>(split, rows, "symbol",
                                                           [](const ScriptSetting& r) { return r.symbol; });
    // A missing cut date counts as empty text and so compares before any date.
    test::expectTableOrderByColumn<ScriptSetting, QString>(
        split, rows, "cutDate", [](const ScriptSetting& r) { return r.cutDate.value_or(QString()); });
    EXPECT_EQ(split.cell(rows[0], split.find("symbol")->column).displayText(), "Title 11");
    EXPECT_EQ(split.cell(rows[3], split.find("checkbox")->column).displayText(), "\u2611");
    EXPECT_EQ(split.cell(rows[4], split.find("checkbox")->column).displayText(), "\u2610");
    EXPECT_EQ(split.screenOnlyIds(), QStringList{"checkbox"});
}

// The roll-over table sorts its time by the text as received and shows a text that is no time as
// it came; the examples show whole numbers and sort by value.
TEST(ScriptSettingsColumns, RolloverTimesSortAsReceivedAndTheExamplesByValue) {
    std::vector<RolloverMapping> mappings;
    for (int i = 0; i < 8; ++i) {
        RolloverMapping m;
        m.id = i;
        m.exchangeName = QStringLiteral("EX%1").arg(i % 3);
        m.isActive = i % 3 == 1;
        // The days fall from 08 as the rows go on, so the input is in reverse order. Row 5 starts
        // with a space, which compares before the digit 2 when the raw text is the key, although
        // its cell shows the text trimmed.
        m.updatedAt = i == 5 ? QStringLiteral(" not a time ") : QStringLiteral("2026-01-0%1T10:00:00Z").arg(8 - i);
        mappings.push_back(m);
    }
    const TableColumnDescriptions<RolloverMapping> rollover = rolloverMappingColumns();
    test::expectTableOrderByColumn<RolloverMapping, QString>(rollover, mappings, "updatedAt",
                                                             [](const RolloverMapping& m) { return m.updatedAt; });
    test::expectTableOrderByColumn<RolloverMapping, int>(rollover, mappings, "active",
                                                         [](const RolloverMapping& m) { return m.isActive ? 1 : 0; });
    EXPECT_EQ(rollover.cell(mappings[5], rollover.find("updatedAt")->column).displayText(), "not a time");
    EXPECT_EQ(rollover.cell(mappings[1], rollover.find("active")->column).displayText(), "Yes");

    // One factory makes both tables and the flag changes the ratio's label, so the same checks run
    // once for each kind.
    for (const bool bonus : {true, false}) {
        const QList<BonusDividendEntry> samples =
            bonus ? BonusDividendEntry::bonusSamples() : BonusDividendEntry::dividendSamples();
        const std::vector<BonusDividendEntry> rows(samples.begin(), samples.end());
        const TableColumnDescriptions<BonusDividendEntry> columns = bonusDividendColumns(bonus);
        EXPECT_EQ(columns.find("ratio")->column.label, bonus ? "BONUS RATIO" : "DIVIDEND RATIO");
        test::expectTableOrderByColumn<BonusDividendEntry, double>(
            columns, rows, "closePrice", [](const BonusDividendEntry& r) { return r.closePrice; });
        // The checks below read the first row, so an empty sample list has to end the test here.
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(columns.cell(rows[0], columns.find("netQty")->column).displayText(),
                  QString::number(qint64(std::llround(rows[0].netQty))));
        EXPECT_TRUE(columns.cell(rows[0], columns.find("netQty")->column).sideTone);
    }
}

// The date settings' dates sort by the calendar (a text that is no date by its text), the other
// columns by their text; the tick shows the row's choice and stays out of an export.
TEST(DateSettingColumns, DatesSortByTheCalendarAndTheTickIsTheRowsChoice) {
    std::vector<DateSetting> rows;
    // Chosen so that text and calendar disagree: as text 01/02/2026 comes before 31/01/2026 and
    // the dash before both, by the calendar 15/12/2025 is first and the dash last. The repeated
    // 01/02/2026 gives a tie.
    const QStringList dates{"01/02/2026", "31/01/2026", "15/12/2025", "-", "02/01/2027", "01/02/2026"};
    for (int i = 0; i < dates.size(); ++i) {
        DateSetting d;
        d.id = QString::number(i);
        d.symbol = QStringLiteral("S%1").arg(5 - i);
        d.expiryDate = dates[i];
        d.updatedOn = QStringLiteral("on %1").arg(i % 2);
        rows.push_back(d);
    }
    const TableColumnDescriptions<DateSetting> columns =
        dateSettingColumns([](const DateSetting& d) { return d.id == u"2"; });
    // The calendar's order, the text that is no date after the days.
    test::expectTableOrderByColumn<DateSetting, std::pair<int, qint64>>(
        columns, rows, "expiryDate", [](const DateSetting& d) {
            const QDate day = QDate::fromString(d.expiryDate, QStringLiteral("dd/MM/yyyy"));
            // The first number groups the rows, 0 for real days and 1 for other text, and is
            // compared before the day number, so the dash lands after 02/01/2027 whatever its
            // second number is.
            return day.isValid() ? std::pair<int, qint64>(0, day.toJulianDay()) : std::pair<int, qint64>(1, 0);
        });
    test::expectTableOrderByColumn<DateSetting, QString>(columns, rows, "symbol",
                                                         [](const DateSetting& d) { return d.symbol; });
    EXPECT_EQ(columns.cell(rows[2], columns.find("checkbox")->column).displayText(), "\u2611");
    EXPECT_EQ(columns.cell(rows[1], columns.find("checkbox")->column).displayText(), "\u2610");
    EXPECT_EQ(columns.screenOnlyIds(), QStringList{"checkbox"});
    test::expectExportShowsTheCells(columns, rows);
}

// The symbol settings table: its columns in order, on screen only the tick, the picture and the
// edit link; an export of its rows writes the texts its cells show; each text column sorts as
// shown (a lot size of 100 before one of 25); the tick reads the page's choice and leaves a tap
// to the row.
TEST(SymbolSettingsColumns, CellsExportAndOrderByColumn) {
    std::vector<SymbolSetting> rows;
    for (int i = 0; i < 12; ++i) {
        SymbolSetting s;
        s.symbolId = i;
        s.exchangeName = QStringLiteral("EX%1").arg((i * 5) % 3);
        s.symbol = QStringLiteral("SYM%1").arg((i * 7) % 5);
        if (i % 3)
            s.title = QStringLiteral("Title %1").arg(11 - i);
        // Odd rows get 100 and even rows 25 to 35. By value 100 would be last, by text it is
        // first, so the two orders cannot be confused.
        s.lotSize = i % 2 ? 100 : 25 + i;
        s.tradeAttribute = i % 4 ? QStringLiteral("full") : QStringLiteral("close");
        s.allowTrade = i % 3 == 0;
        s.tickSize = QStringLiteral("0.0%1").arg(1 + i % 5);
        s.status = i % 2 ? QStringLiteral("Open") : QStringLiteral("Closed");
        rows.push_back(s);
    }
    const TableColumnDescriptions<SymbolSetting> columns =
        symbolSettingsColumns({.isTicked = [](const SymbolSetting& s) { return s.symbolId == 3; }});
    EXPECT_EQ(test::columnIdsOf(columns.columns()),
              (QStringList{"checkbox", "image", "exchange", "symbol", "expiryDate", "closeDate", "cutDate",
                           "launchDate", "tradingSymbol", "lotSize", "tradeAttribute", "allowTrade",
                           "defaultInWatchlist", "autoTickSize", "size", "status", "edit"}));
    EXPECT_EQ(columns.screenOnlyIds(), (QStringList{"checkbox", "image", "edit"}));
    EXPECT_EQ(columns.find("checkbox")->column.width, 40);
    EXPECT_TRUE(columns.find("checkbox")->column.hasHeaderContent());
    const ViewTableColumn tick = columns.find("checkbox")->column;
    for (const SymbolSetting& s : rows) {
        const CellContent box = columns.cell(s, tick);
        EXPECT_EQ(box.displayText(), s.symbolId == 3 ? u"\u2611" : u"\u2610");
        // An empty handler is what lets the row receive the tap; a handler here would take it for
        // the cell.
        EXPECT_FALSE(bool(box.onTapAt)) << "a tap on the box is the row's tap";
    }
    test::expectExportShowsTheCells(columns, rows);
    for (const char* id : {"exchange", "symbol", "lotSize", "tradeAttribute", "allowTrade", "size", "status"}) {
        const ViewTableColumn c = columns.find(id)->column;
        // The key is the cell's own text, so this check follows the cell's formatting and needs no
        // second copy of it here.
        test::expectTableOrderByColumn<SymbolSetting, QString>(
            columns, rows, id, [&columns, c](const SymbolSetting& s) { return columns.cell(s, c).displayText(); });
    }
}

} // namespace
} // namespace brakenvale::symbol_settings
