#include "features/surveillance/presentation/surveillance_alert_columns.h"
#include "tests/support/table_columns.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(keysOf(surveillanceAlertColumns(c.kind)), lead + c.own + trail);
    }
    EXPECT_FALSE(surveillanceAlertColumns(SurveillanceModuleKind::sameIp).last().sortable);
}

TEST(SurveillanceAlertColumns, OnlyTheSavingRowReadsUpdatingAndBlanksReadDash) {
    SurveillanceAlert saving;
    saving.id = 4;
    SurveillanceAlert other;
    other.id = 5;
    SurveillanceAlertCellActions actions;
    actions.updatingAlertId = [] { return std::optional<qint64>(4); };
    const ViewTableColumn action{.id = QStringLiteral("action")};
    EXPECT_EQ(surveillanceAlertCell(saving, action, actions).displayText(), u"Updating...");
    EXPECT_EQ(surveillanceAlertCell(other, action, actions).displayText(), u"Investigate");
    const ViewTableColumn deal{.id = QStringLiteral("dealId")};
    EXPECT_EQ(surveillanceAlertCell(other, deal, actions).displayText(), u"-");
    EXPECT_EQ(surveillanceAlertCell(other, ViewTableColumn{.id = QStringLiteral("groupSide")}, actions).displayText(),
              u"-");

    SurveillanceTrade trade;
    trade.pnl = QStringLiteral("  ");
    trade.side = QStringLiteral("buy");
    EXPECT_EQ(surveillanceTradeExportText(trade, ViewTableColumn{.id = QStringLiteral("pnl")}), u"-");
    EXPECT_EQ(surveillanceTradeExportText(trade, ViewTableColumn{.id = QStringLiteral("side")}), u"BUY");
    EXPECT_EQ(surveillanceTradeExportText(trade, ViewTableColumn{.id = QStringLiteral("time")}), u"-");
    EXPECT_EQ(surveillanceTradeCell(trade, ViewTableColumn{.id = QStringLiteral("time")}).displayText(), QString());
    EXPECT_EQ(brakenvale::test::columnIdsOf(surveillanceTradeColumns()),
              (QStringList{"exchange", "symbol", "username", "parent", "execution", "side", "quantity", "price", "pnl",
                           "comment", "device", "time"}));
}

} // namespace
} // namespace brakenvale::surveillance
