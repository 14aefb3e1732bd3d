#include "features/surveillance/presentation/surveillance_alert_columns.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/table_columns.h"

#include <gtest/gtest.h>

#include <variant>

namespace brakenvale::surveillance {
namespace {

QStringList keysOf(const QList<ViewTableColumn>& columns) {
    QStringList keys;
    for (const ViewTableColumn& c : columns)
        keys.append(c.id + u'=' + c.label);
    return keys;
}

TEST(SurveillanceAlertColumns, EachKindBetweenTheLeadingAndTrailingColumns) {
    const QStringList lead{"id=ALERT ID", "exchange=EXCHANGE", "script=SYMBOL", "users=USERS", "parents=PARENT USERS"};
    const QStringList trail{"accounts=ACCOUNTS",  "trades=TRADES",        "status=STATUS",
                            "created=CREATED AT", "updatedAt=UPDATED AT", "updatedByUsername=UPDATED BY",
                            "action=ACTION"};
    struct Case {
        SurveillanceModuleKind kind;
        QStringList own;
    };
    const Case cases[] = {
        {SurveillanceModuleKind::sameIp, {"ip=IP ADDRESS"}},
        {SurveillanceModuleKind::sameDevice, {"device=DEVICE ID"}},
        {SurveillanceModuleKind::groupTrading, {"groupSide=SIDE", "window=TIMEFRAME"}},
        {SurveillanceModuleKind::profitPercent, {"dealId=DEAL ID", "profitPct=PROFIT %", "threshold=THRESHOLD"}},
        {SurveillanceModuleKind::timeBasedSurveillance,
         {"btstWindow=TIMEFRAME", "groupSide=SIDE", "execIst=EXECUTION IST", "openWin=OPENING", "closeWin=CLOSING"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(keysOf(surveillanceAlertColumns(c.kind).columns()), lead + c.own + trail);
    }
    EXPECT_FALSE(surveillanceAlertColumns(SurveillanceModuleKind::sameIp).columns().last().sortable);
    // Every column of every kind has its cell.
    for (int k = 0; k <= int(SurveillanceModuleKind::profitPercent); ++k) {
        const TableColumnDescriptions<SurveillanceAlert> columns = surveillanceAlertColumns(SurveillanceModuleKind(k));
        for (const auto& entry : columns.entries())
            EXPECT_TRUE(bool(entry.cell)) << k << " " << entry.column.id.toStdString();
    }
}

// A module page's table orders its rows by each column's value: figures written as text by their
// value (an unreadable one as 0), the time frame by its seconds, times by when.
TEST(SurveillanceAlertColumns, TheTableSortsByTheValuesBehindTheTexts) {
    std::vector<SurveillanceAlert> rows;
    const QStringList prices{"", "x", "10", " 2.5 ", "-3", "100"};
    for (int i = 0; i < 30; ++i) {
        SurveillanceAlert a;
        a.id = i;
        a.entryPrice = prices[i % prices.size()];
        a.timeFrameSeconds = (i * 7) % 5;
        if (i % 3)
            a.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + qint64((i * 11) % 4) * 60, Qt::UTC);
        rows.push_back(a);
    }
    using Key = std::variant<double, QDateTime>;
    const TableColumnDescriptions<SurveillanceAlert> same =
        surveillanceAlertColumns(SurveillanceModuleKind::sameSymbolTrading);
    brakenvale::test::expectTableOrderByColumn<SurveillanceAlert, Key>(
        same, rows, "entry", [](const SurveillanceAlert& a) { return Key(a.entryPrice.trimmed().toDouble()); });
    brakenvale::test::expectTableOrderByColumn<SurveillanceAlert, Key>(
        surveillanceAlertColumns(SurveillanceModuleKind::groupTrading), rows, "window",
        [](const SurveillanceAlert& a) { return Key(double(a.timeFrameSeconds)); });
    brakenvale::test::expectTableOrderByColumn<SurveillanceAlert, Key>(
        same, rows, "created",
        [](const SurveillanceAlert& a) { return Key(a.createdAt.value_or(QDateTime::fromMSecsSinceEpoch(0))); });
}

TEST(SurveillanceAlertColumns, OnlyTheSavingRowReadsUpdatingAndBlanksReadDash) {
    SurveillanceAlert saving;
    saving.id = 4;
    SurveillanceAlert other;
    other.id = 5;
    SurveillanceAlertCellActions actions;
    actions.updatingAlertId = [] { return std::optional<qint64>(4); };
    const TableColumnDescriptions<SurveillanceAlert> profit =
        surveillanceAlertColumns(SurveillanceModuleKind::profitPercent, actions);
    const TableColumnDescriptions<SurveillanceAlert> group =
        surveillanceAlertColumns(SurveillanceModuleKind::groupTrading, actions);
    const ViewTableColumn action{.id = QStringLiteral("action")};
    EXPECT_EQ(profit.cell(saving, action).displayText(), u"Updating...");
    EXPECT_EQ(profit.cell(other, action).displayText(), u"Investigate");
    const ViewTableColumn deal{.id = QStringLiteral("dealId")};
    EXPECT_EQ(profit.cell(other, deal).displayText(), u"-");
    EXPECT_EQ(group.cell(other, ViewTableColumn{.id = QStringLiteral("groupSide")}).displayText(), u"-");

    SurveillanceTrade trade;
    trade.pnl = QStringLiteral("  ");
    trade.side = QStringLiteral("buy");
    const TableColumnDescriptions<SurveillanceTrade> trades = surveillanceTradeColumns();
    EXPECT_EQ(trades.exportText(trade, ViewTableColumn{.id = QStringLiteral("pnl")}), u"-");
    EXPECT_EQ(trades.exportText(trade, ViewTableColumn{.id = QStringLiteral("side")}), u"BUY");
    EXPECT_EQ(trades.exportText(trade, ViewTableColumn{.id = QStringLiteral("time")}), u"-");
    EXPECT_EQ(trades.fitText(trade, ViewTableColumn{.id = QStringLiteral("time")}), u"-");
    EXPECT_EQ(trades.cell(trade, ViewTableColumn{.id = QStringLiteral("time")}).displayText(), QString());
    brakenvale::test::expectExportShowsTheCells(trades, std::vector<SurveillanceTrade>{trade});
    EXPECT_EQ(brakenvale::test::columnIdsOf(trades.columns()),
              (QStringList{"exchange", "symbol", "username", "parent", "execution", "side", "quantity", "price", "pnl",
                           "comment", "device", "time"}));
}

} // namespace
} // namespace brakenvale::surveillance
