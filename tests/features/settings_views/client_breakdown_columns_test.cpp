// The client breakdown's column description, as its section tables and its PDF read it.
#include "features/settings_views/presentation/desktop/client_breakdown_columns.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::settings_views;
using namespace brakenvale::test;

namespace {

// Only the label, turnover and fee differ between rows; the broker rate and brokerage type are
// fixed. The fee is a number while the other cells are text, so it is the one cell the columns
// must format.
ClientBreakdownRow breakdownRow(const char* label, const char* turnover, double fee) {
    return ClientBreakdownRow{.label = QString::fromLatin1(label),
                              .turnover = QString::fromLatin1(turnover),
                              .fee = fee,
                              .brokerRate = QStringLiteral("0.5"),
                              .brokerageType = QStringLiteral("Lot Wise")};
}

} // namespace

// The PDF writes each section's headings and the texts its table shows; a column sorts by the
// text shown, numbers included.
TEST(ClientBreakdownColumns, ThePdfWritesWhatTheTableShowsAndColumnsSortByTheirText) {
    // The turnovers are picked so that text order and number order disagree: as text "1000" comes
    // before "900", since '1' sorts before '9', while as numbers 900 would come first.
    const std::vector<ClientBreakdownRow> rows{breakdownRow("NSE", "900", 12.5), breakdownRow("MCX", "1000", 3)};
    for (const bool symbolBased : {true, false}) {
        SCOPED_TRACE(symbolBased);
        const TableColumnDescriptions<ClientBreakdownRow> columns = clientBreakdownColumns(symbolBased);
        expectExportShowsTheCells(columns, rows);
        QStringList headings;
        for (const ViewTableColumn& c : columns.exportColumns())
            headings << c.label;
        // Only the first heading depends on the flag; the other four stay the same for both kinds
        // of section.
        EXPECT_EQ(headings, (QStringList{symbolBased ? "SYMBOL" : "EXCHANGE", "TURNOVER", "BROKERAGE TYPE",
                                         "BROKER RATE", "BROKERAGE AMOUNT"}));
        // The fee 12.5 is written with two decimals as "12.50", while the turnover text "900"
        // passes through as it stands.
        EXPECT_EQ(columns.exportTable(rows, QString()).rows.at(0),
                  (QStringList{"NSE", "900", "Lot Wise", "0.5", "12.50"}));
    }
    const TableColumnDescriptions<ClientBreakdownRow> columns = clientBreakdownColumns(false);
    // The key is a QString, so the expected order is the text order, with "1000" ahead of "900".
    expectTableOrderByColumn<ClientBreakdownRow, QString>(columns, rows, QStringLiteral("turnover"),
                                                          [](const ClientBreakdownRow& r) { return r.turnover; });
    expectTableOrderByColumn<ClientBreakdownRow, QString>(columns, rows, QStringLiteral("exchange"),
                                                          [](const ClientBreakdownRow& r) { return r.label; });
}
