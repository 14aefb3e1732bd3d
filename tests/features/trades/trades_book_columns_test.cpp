// The trades book's column description as the table reads it: each layout's columns, the
// table's order by each sortable column, and the texts its export writes.
#include "features/trades/presentation/trades_book_columns.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"

#include <gtest/gtest.h>

#include <random>
#include <variant>

using namespace brakenvale;

namespace {

// Checks the trades table's column descriptions from two sides: the order their sort keys produce
// and the texts their export writes. The sort test builds random rows with many ties and compares
// the table's order with a sort by an independently written key for each column. The export test
// walks through the layouts of three roles on both tabs, then pins single texts for one trade full
// of edge cases. Both call tradesBookColumns directly with roles and a tab, so no page, server or
// signed-in user is involved.
Trade columnsTrade(const QString& id, const QString& user, double qty) {
    Trade t;
    t.id = id;
    t.userName = user;
    t.qty = qty;
    return t;
}

// One flag sets both permissions, so the layouts built here have both actions or neither.
TradesBookRoles staffRoles(bool admin, bool actions) {
    return TradesBookRoles{.client = false, .admin = admin, .deleteAllowed = actions, .rejectAllowed = actions};
}

} // namespace

// The table's order by each column, through the model over the description's sort keys,
// against a plain stable sort of the rows by the value the column shows: random trades with
// repeated values, blanks and unreadable numbers, both directions. The symbol sorts by the
// name shown (its title), not by its code.
TEST(TradesBookColumns, TheTableSortsEachColumnByTheValueItShows) {
    using Key = std::variant<double, qint64, QString, QDateTime>;
    const auto numberOf = [](const QString& text) { return text.trimmed().toDouble(); };
    // Each entry pairs a column id with the value its rows should be ordered by. A variant
    // compares the held type before the value, so a key function has to return the same type for
    // every row.
    const std::vector<std::pair<QString, std::function<Key(const Trade&)>>> columns{
        {"qty", [](const Trade& t) { return Key(t.qty); }},
        {"triggerPrice", [](const Trade& t) { return Key(t.tradedPrice); }},
        {"userName", [](const Trade& t) { return Key(t.userName); }},
        {"city", [](const Trade& t) { return Key(t.city.value_or(QString())); }},
        {"orderId", [](const Trade& t) { return Key(t.id.toLongLong()); }},
        {"symbol",
         [](const Trade& t) {
             // The title wins when it has visible text; otherwise the symbol is the name shown,
             // trimmed in both cases.
             return Key(t.symbolTitle.trimmed().isEmpty() ? t.symbol.trimmed() : t.symbolTitle.trimmed());
         }},
        {"orderDateTime", [](const Trade& t) { return Key(t.orderDateTime); }},
        {"intradayAmount", [numberOf](const Trade& t) { return Key(numberOf(t.brokerageIntradayAmount)); }},
    };
    // A fixed seed gives the same rows on every run of a build, so a failure can be repeated.
    std::mt19937 rng(9);
    // Few distinct values spread over 600 rows force ties, which is what tests the stability of
    // the order.
    const QStringList names{"", " ", "amy", "Amy", "bob", "client10", "client9"};
    const QStringList amounts{"", "x", "10", " 2.5 ", "-3", "0", "-0"};
    std::vector<Trade> rows;
    for (int i = 0; i < 600; ++i) {
        // Every seventeenth id is "x", which reads as 0, and the rest repeat within 0 to 299. The
        // cast to int comes before the subtraction because the generator is unsigned; quantities
        // then run from -4 to 4.
        Trade t = columnsTrade(i % 17 == 0 ? "x" : QString::number(rng() % 300), names[qsizetype(rng() % names.size())],
                               double(int(rng() % 9) - 4));
        // Quarter steps from 0 to 9.75, which a double holds exactly.
        t.tradedPrice = double(rng() % 40) / 4;
        // About a third of the rows keep no city at all, which the key reads as an empty text.
        if (rng() % 3)
            t.city = names[qsizetype(rng() % names.size())];
        t.brokerageIntradayAmount = amounts[qsizetype(rng() % amounts.size())];
        t.symbol = QStringLiteral("S%1").arg(rng() % 5);
        // About half the rows have no title, so "S" codes and "T" titles mix in one column.
        t.symbolTitle = rng() % 2 ? QStringLiteral("T%1").arg(rng() % 5) : QString();
        // Four instants one second apart, so many rows share a time.
        t.orderDateTime = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + qint64(rng() % 4) * 1000, Qt::UTC);
        rows.push_back(t);
    }
    // The administrator's equity layout has all the columns listed above; the intraday amount
    // belongs to the equity tab.
    const TableColumnDescriptions<Trade> entries =
        tradesBookColumns({.roles = staffRoles(true, false), .tab = TradesBookTab::equity});
    for (const auto& [column, keyOf] : columns)
        test::expectTableOrderByColumn<Trade, Key>(entries, rows, column, keyOf);
    EXPECT_EQ(entries.sortKey(rows.front(), "nope"), SortValue()) << "a column the table lacks sorts nothing";
}

// Each layout's exported columns are its screen columns in their order, less the screen-only
// check box and action cells; every text exported is the text the cell shows.
TEST(TradesBookColumns, TheExportWritesTheScreensColumnsAndTexts) {
    // The fields cover padded, blank, unreadable and negative values; those left unset, such as
    // the device, show what a missing value becomes.
    Trade t = columnsTrade("17", "ravi", -1234.5);
    t.symbol = "GOLD";
    t.symbolTitle = "GOLD";
    t.comment = "   ";
    t.brokerageIntradayAmount = " 12.5 ";
    t.brokerageCarryForwardAmount = "n/a";
    t.interestPctPerAnnum = "1.5";
    t.marketKind = "EQUITY";
    t.orderDateTime = QDateTime(QDate(2025, 3, 7), QTime(0, 5, 9));
    // Gives GOLD a label, which is used while the trade's title merely repeats its symbol.
    const QList<SymbolFilterOption> options{{"GOLD", "Gold Mini", 4}};
    const struct {
        const char* name;
        TradesBookRoles roles;
    } layouts[] = {
        {"client", TradesBookRoles{.client = true}},
        {"administrator with actions", staffRoles(true, true)},
        {"master", staffRoles(false, false)},
    };
    for (const auto& layout : layouts) {
        for (const TradesBookTab tab : {TradesBookTab::futures, TradesBookTab::equity}) {
            SCOPED_TRACE(std::string(layout.name) + (tab == TradesBookTab::equity ? " equity" : " futures"));
            const TableColumnDescriptions<Trade> entries =
                tradesBookColumns({.roles = layout.roles, .tab = tab, .symbols = [&options] { return options; }});
            QStringList screenIds, exportIds;
            for (const ViewTableColumn& c : entries.columns()) {
                // These two cells are controls, not data, so the export leaves them out.
                if (c.id != u"checkbox" && c.id != u"actions")
                    screenIds << c.id;
            }
            for (const ViewTableColumn& c : entries.exportColumns())
                exportIds << c.id;
            EXPECT_EQ(exportIds, screenIds);
            test::expectExportShowsTheCells(entries, std::vector<Trade>{t});
        }
    }
    const TableColumnDescriptions<Trade> equity = tradesBookColumns(
        {.roles = staffRoles(true, false), .tab = TradesBookTab::equity, .symbols = [&options] { return options; }});
    // Captures the trade by reference, so the title changed further down is seen by the next call.
    // find is dereferenced unchecked: the id has to be a column of this layout.
    const auto text = [&](const char* id) { return equity.exportText(t, equity.find(id)->column); };
    EXPECT_EQ(text("qty"), "-1234.50");
    EXPECT_EQ(text("comment"), "-");
    EXPECT_EQ(text("intradayAmount"), "12.50");
    // "n/a" is no number and becomes a dash, while the padded " 12.5 " above is read as 12.50.
    EXPECT_EQ(text("cfAmount"), "-");
    EXPECT_EQ(text("interestPct"), "1.50");
    EXPECT_EQ(text("executionDateTime"), "-");
    EXPECT_EQ(text("deviceId"), "-");
    // Five past midnight is 12 AM on the twelve-hour clock, and the day comes before the month.
    EXPECT_EQ(text("orderDateTime"), "07/03/2025 | 12:05:09 AM");
    EXPECT_EQ(text("symbol"), "Gold Mini") << "a title equal to the symbol: the filter's label";
    // A title that differs from the symbol wins over the filter's label.
    t.symbolTitle = "GOLD 25APR";
    EXPECT_EQ(text("symbol"), "GOLD 25APR");
    EXPECT_EQ(equity.find("interestPct")->column.label, "INTEREST %\n(PER MONTH)");
    for (const ViewTableColumn& c : equity.exportColumns()) {
        if (c.id == u"interestPct") {
            EXPECT_EQ(c.label, "INTEREST % (PER MONTH)") << "one line in a file";
        }
    }
}
