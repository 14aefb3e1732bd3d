// The intraday history's column descriptions as its tables read them: the staff's "VIEW"
// button on screen only, the export's texts as the cells show them, the ticks' order by the
// numbers the server sent.
#include "features/histories/presentation/desktop/intraday_history_columns.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/table_columns.h"

#include <gtest/gtest.h>

using namespace brakenvale;

// The flag only decides whether the view column leads the figures. The export list drops that
// column again, so both kinds of reader export the same six columns in the same order.
TEST(IntradayHistoryColumns, CandlesExportWhatTheyShowWithoutTheViewButton) {
    const QStringList figures{"timestamp", "open", "high", "low", "close", "volume"};
    EXPECT_EQ(test::columnIdsOf(intradayCandleColumns(true).columns()), figures);
    const TableColumnDescriptions<IntradayCandle> staff = intradayCandleColumns(false);
    EXPECT_EQ(test::columnIdsOf(staff.columns()), QStringList{"view"} + figures);
    EXPECT_EQ(test::columnIdsOf(staff.exportColumns()), figures) << "the button is on screen only";
    IntradayCandle candle;
    candle.timestamp = QDateTime(QDate(2026, 12, 30), QTime(9, 15));
    // A price is written with two decimals, 100.5 as "100.50", while the volume stays a plain
    // number.
    candle.open = 100.5;
    candle.volume = 12;
    EXPECT_EQ(staff.exportText(candle, staff.find("open")->column), "100.50");
    EXPECT_EQ(staff.exportText(candle, staff.find("volume")->column), "12");
    EXPECT_EQ(staff.exportText(candle, staff.find("timestamp")->column), "30/12/2026 | 09:15:00 AM");
    test::expectExportShowsTheCells(staff, std::vector<IntradayCandle>{candle});
    bool opened = false;
    // The descriptions built here are gone at the end of this statement, yet the tap handler runs
    // after it, so the cell's content has to keep what the tap needs by itself.
    CellContent view = intradayCandleColumns(false, [&](const IntradayCandle&) {
                           opened = true;
                       }).cell(candle, staff.find("view")->column);
    ASSERT_TRUE(view.onTapAt);
    view.onTapAt({}, {});
    EXPECT_TRUE(opened) << "the button opens the candle's seconds";
}

TEST(IntradayHistoryColumns, TicksSortByTheirNumbersAndADashWithTheZeros) {
    std::vector<IntradayTick> rows(5);
    // Sorted as text, "10.5" would come before "2". By number the ascending order is -1, then "-"
    // and "0" as equals, then 2 and 10.5, so the key below turns text that is no number into 0.
    const QStringList bids{"10.5", "-", "2", "0", "-1"};
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].bid = bids[qsizetype(i)];
    test::expectTableOrderByColumn<IntradayTick, double>(intradayTickColumns(), rows, "bid", [](const IntradayTick& r) {
        bool ok = false;
        const double v = r.bid.toDouble(&ok);
        return ok ? v : 0.0;
    });
}
