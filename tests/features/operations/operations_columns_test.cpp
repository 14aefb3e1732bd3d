#include "features/operations/presentation/desktop/external_setting_columns.h"
#include "features/operations/presentation/desktop/server_columns.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace brakenvale::operations {
namespace {

// The server list: the index, name, who and when and the status sort by value; the name's link
// edits its server and the switch flips its status; a server without a logo shows "—".
TEST(ServerColumns, TheLinkAndTheSwitchActOnTheirServerAndTheColumnsSortByValue) {
    std::vector<ServerEntity> rows;
    for (int i = 0; i < 10; ++i) {
        ServerEntity s;
        s.id = QStringLiteral("s%1").arg(i);
        s.index = 10 - i;
        s.serverName = QStringLiteral("Server %1").arg((i * 3) % 7);
        s.updatedOn = QStringLiteral("0%1/01/26 | 10:00 AM").arg(1 + (i * 5) % 9);
        s.updatedBy = QStringLiteral("admin%1").arg(i % 3);
        s.status = i % 3 == 0;
        rows.push_back(s);
    }
    QStringList edited;
    std::vector<std::pair<QString, bool>> switched;
    ServerColumnHooks hooks;
    hooks.openEdit = [&edited](const ServerEntity& s) { edited.append(s.id); };
    hooks.setStatus = [&switched](const ServerEntity& s, bool active) { switched.emplace_back(s.id, active); };
    const TableColumnDescriptions<ServerEntity> columns = serverColumns(hooks);
    test::expectTableOrderByColumn<ServerEntity, int>(columns, rows, "index",
                                                      [](const ServerEntity& s) { return s.index; });
    test::expectTableOrderByColumn<ServerEntity, int>(columns, rows, "status",
                                                      [](const ServerEntity& s) { return s.status ? 1 : 0; });
    test::expectTableOrderByColumn<ServerEntity, QString>(columns, rows, "updatedOn",
                                                          [](const ServerEntity& s) { return s.updatedOn; });
    test::expectTableOrderByColumn<ServerEntity, QString>(columns, rows, "serverName",
                                                          [](const ServerEntity& s) { return s.serverName; });
    EXPECT_EQ(columns.cell(rows[9], columns.find("index")->column).displayText(), "01");
    EXPECT_EQ(columns.cell(rows[0], columns.find("logo")->column).displayText(), "\u2014");
    EXPECT_EQ(columns.cell(rows[0], columns.find("status")->column).displayText(), "Active");
    EXPECT_EQ(columns.cell(rows[1], columns.find("status")->column).displayText(), "Inactive");
    columns.cell(rows[2], columns.find("serverName")->column).onTap();
    columns.cell(rows[0], columns.find("status")->column).onTapAt({}, {});
    columns.cell(rows[1], columns.find("status")->column).onTapAt({}, {});
    EXPECT_EQ(edited, QStringList{"s2"});
    EXPECT_EQ(switched, (std::vector<std::pair<QString, bool>>{{"s0", false}, {"s1", true}}));
}

// The trade SL/limit table: the limit sorts by value and shows its fraction; the symbol shows and
// sorts by its title; the tick is the row's choice and only the screen's.
TEST(ExternalSettingColumns, TheLimitSortsByValueAndTheTickIsTheRowsChoice) {
    std::vector<ExternalSettingBulkOrder> rows;
    for (int i = 0; i < 8; ++i) {
        ExternalSettingBulkOrder r;
        r.id = QString::number(i);
        r.exchange = QStringLiteral("EX%1").arg(i % 2);
        r.symbol = QStringLiteral("SYM%1").arg(i);
        if (i % 2)
            r.symbolTitle = QStringLiteral("A title %1").arg(8 - i);
        r.tradeSlLimit = (i * 7) % 5 + (i % 2 ? 0.25 : 0.0);
        rows.push_back(r);
    }
    const TableColumnDescriptions<ExternalSettingBulkOrder> columns =
        externalSettingTradeColumns([](const ExternalSettingBulkOrder& r) { return r.id == u"4"; });
    test::expectTableOrderByColumn<ExternalSettingBulkOrder, double>(
        columns, rows, "tradeSlLimit", [](const ExternalSettingBulkOrder& r) { return r.tradeSlLimit; });
    test::expectTableOrderByColumn<ExternalSettingBulkOrder, QString>(
        columns, rows, "symbol", [](const ExternalSettingBulkOrder& r) { return r.displaySymbol(); });
    EXPECT_EQ(columns.cell(rows[0], columns.find("tradeSlLimit")->column).displayText(), "0.0");
    EXPECT_EQ(columns.cell(rows[1], columns.find("tradeSlLimit")->column).displayText(), "2.25");
    EXPECT_EQ(columns.cell(rows[4], columns.find("checkbox")->column).displayText(), "Selected");
    EXPECT_EQ(columns.cell(rows[3], columns.find("checkbox")->column).displayText(), "");
    EXPECT_EQ(columns.screenOnlyIds(), QStringList{"checkbox"});
    test::expectExportShowsTheCells(columns, rows);
}

} // namespace
} // namespace brakenvale::operations
