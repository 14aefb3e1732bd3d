/*
 * Checks what the surveillance tables show and how they sort, export and paint. The first tests
 * build the column descriptions for a module kind, for trades and for the inbox, and compare ids,
 * labels and order with written-out lists. Rows made by small modular formulas then go to shared
 * helpers, which compare the table's order with a key worked out from the alert itself, and the
 * exported text with the cells. The last test paints status pills into images over two row colours
 * and compares the pixels. No state passes from one test to another.
 */
#include "features/surveillance/presentation/desktop/surveillance_inbox_columns.h"
#include "features/surveillance/presentation/surveillance_alert_columns.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/table_columns.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <variant>

namespace brakenvale::surveillance {
namespace {

// Joins id and label into one text per column, so a single list comparison covers ids, labels,
// order and number of columns at once.
QStringList keysOf(const QList<ViewTableColumn>& columns) {
    QStringList keys;
    for (const ViewTableColumn& c : columns)
        keys.append(c.id + u'=' + c.label);
    return keys;
}

TEST(SurveillanceAlertColumns, EachKindBetweenTheLeadingAndTrailingColumns) {
    // The action second, so that it is on screen however many columns a kind adds.
    const QStringList lead{"id=ALERT ID",   "action=ACTION", "exchange=EXCHANGE",
                           "script=SYMBOL", "users=USERS",   "parents=PARENT USERS"};
    const QStringList trail{"accounts=ACCOUNTS",  "trades=TRADES",        "status=STATUS",
                            "created=CREATED AT", "updatedAt=UPDATED AT", "updatedByUsername=UPDATED BY"};
    struct Case {
        SurveillanceModuleKind kind;
        QStringList own;
    };
    // The cases name just the columns a kind adds. For sameIp the expected list is the six leading
    // ones, "ip=IP ADDRESS" and the six trailing ones, 13 in all.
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
    // Index 1 is the action column, second in the leading list; it holds a command and not a value
    // to order by.
    EXPECT_FALSE(surveillanceAlertColumns(SurveillanceModuleKind::sameIp).columns().at(1).sortable);
    // Every column of every kind has its cell.
    for (int k = 0; k <= int(SurveillanceModuleKind::profitPercent); ++k) {
        // The cast takes the kinds as numbered from 0 up to profitPercent without gaps, so a kind
        // numbered past it is visited only once the bound moves.
        const TableColumnDescriptions<SurveillanceAlert> columns = surveillanceAlertColumns(SurveillanceModuleKind(k));
        for (const auto& entry : columns.entries())
            EXPECT_TRUE(bool(entry.cell)) << k << " " << entry.column.id.toStdString();
    }
}

// A module page's table orders its rows by each column's value: figures written as text by their
// value (an unreadable one as 0), the time frame by its seconds, times by when.
TEST(SurveillanceAlertColumns, TheTableSortsByTheValuesBehindTheTexts) {
    std::vector<SurveillanceAlert> rows;
    // Chosen so that text order and value order disagree: as text "10" comes before " 2.5 "
    // trimmed, as a number after it. Thirty rows share six prices, so each price occurs five times
    // and ties are covered too.
    const QStringList prices{"", "x", "10", " 2.5 ", "-3", "100"};
    for (int i = 0; i < 30; ++i) {
        SurveillanceAlert a;
        a.id = i;
        a.entryPrice = prices[i % prices.size()];
        // Runs 0, 2, 4, 1, 3 and repeats, so the rows do not start out sorted by time frame.
        a.timeFrameSeconds = (i * 7) % 5;
        // Every third row has no time. The others fall on one of four minutes: row 1 gets 11 % 4 =
        // 3, so 180 seconds after the base, and row 2 gets 22 % 4 = 2, so 120 seconds.
        if (i % 3)
            a.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + qint64((i * 11) % 4) * 60, Qt::UTC);
        rows.push_back(a);
    }
    using Key = std::variant<double, QDateTime>;
    const TableColumnDescriptions<SurveillanceAlert> same =
        surveillanceAlertColumns(SurveillanceModuleKind::sameSymbolTrading);
    brakenvale::test::expectTableOrderByColumn<SurveillanceAlert, Key>(
        same, rows, "entry", [](const SurveillanceAlert& a) { return Key(a.entryPrice.trimmed().toDouble()); });
    // The time frame column is one that groupTrading adds, so this check needs that kind's columns
    // and can't use the set above.
    brakenvale::test::expectTableOrderByColumn<SurveillanceAlert, Key>(
        surveillanceAlertColumns(SurveillanceModuleKind::groupTrading), rows, "window",
        [](const SurveillanceAlert& a) { return Key(double(a.timeFrameSeconds)); });
    // A missing time counts as the epoch, which lies before the other rows' times and puts those
    // rows first in ascending order.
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
    // The cell asks this callback which alert is being saved, and compares the answer with its
    // row's id: 4 matches the first alert, 5 does not.
    actions.updatingAlertId = [] { return std::optional<qint64>(4); };
    const TableColumnDescriptions<SurveillanceAlert> profit =
        surveillanceAlertColumns(SurveillanceModuleKind::profitPercent, actions);
    const TableColumnDescriptions<SurveillanceAlert> group =
        surveillanceAlertColumns(SurveillanceModuleKind::groupTrading, actions);
    // A cell is found by the column's id alone, so a column with nothing else filled in is enough
    // to ask for it.
    const ViewTableColumn action{.id = QStringLiteral("action")};
    EXPECT_EQ(profit.cell(saving, action).displayText(), u"Updating...");
    EXPECT_EQ(profit.cell(other, action).displayText(), u"Investigate");
    const ViewTableColumn deal{.id = QStringLiteral("dealId")};
    EXPECT_EQ(profit.cell(other, deal).displayText(), u"-");
    EXPECT_EQ(group.cell(other, ViewTableColumn{.id = QStringLiteral("groupSide")}).displayText(), u"-");

    SurveillanceTrade trade;
    // Two spaces and not an empty text: a blank figure must read as a dash as well.
    trade.pnl = QStringLiteral("  ");
    trade.side = QStringLiteral("buy");
    const TableColumnDescriptions<SurveillanceTrade> trades = surveillanceTradeColumns();
    EXPECT_EQ(trades.exportText(trade, ViewTableColumn{.id = QStringLiteral("pnl")}), u"-");
    EXPECT_EQ(trades.exportText(trade, ViewTableColumn{.id = QStringLiteral("side")}), u"BUY");
    EXPECT_EQ(trades.exportText(trade, ViewTableColumn{.id = QStringLiteral("time")}), u"-");
    EXPECT_EQ(trades.fitText(trade, ViewTableColumn{.id = QStringLiteral("time")}), u"-");
    // With no time set, the cell's own text is empty while the export and the text used for
    // fitting are "-". The three are separate answers, so a change to one has to be checked
    // against the others.
    EXPECT_EQ(trades.cell(trade, ViewTableColumn{.id = QStringLiteral("time")}).displayText(), QString());
    brakenvale::test::expectExportShowsTheCells(trades, std::vector<SurveillanceTrade>{trade});
    EXPECT_EQ(brakenvale::test::columnIdsOf(trades.columns()),
              (QStringList{"exchange", "symbol", "username", "parent", "execution", "side", "quantity", "price", "pnl",
                           "comment", "device", "time"}));
}

// The inbox's table: its columns in order, the texts an export of it writes are its cells', the
// time sorts by when (none first), the type by its code, and only the alert being marked reads "...".
TEST(SurveillanceInboxColumns, CellsExportAndOrderByColumn) {
    std::vector<SurveillanceAlert> rows;
    const QStringList types{"SAME_IP", "GROUP_TRADING", "PROFIT_PERCENT"};
    for (int i = 0; i < 12; ++i) {
        SurveillanceAlert a;
        // Gives 0, 5, 3, 1, 6, 4, 2 and then starts over, so some ids occur twice and sorting by
        // id meets ties. Id 3, the one being marked below, falls on rows 2 and 9.
        a.id = (i * 5) % 7;
        a.alertType = types[i % types.size()];
        // Rows 0, 4 and 8 have no exchange and must show a dash; the rest get NSE0, NSE1 or NSE2.
        a.exchange = i % 4 ? QStringLiteral("NSE%1").arg(i % 3) : QString();
        a.isRead = i % 2;
        if (i % 3)
            a.createdAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + qint64((i * 11) % 4) * 60, Qt::UTC);
        rows.push_back(a);
    }
    const TableColumnDescriptions<SurveillanceAlert> inbox =
        surveillanceInboxColumns({.updatingAlertId = [] { return std::optional<qint64>(3); }});
    EXPECT_EQ(keysOf(inbox.columns()), (QStringList{"read=STATUS", "id=ALERT ID", "type=TYPE", "exchange=EXCHANGE",
                                                    "script=SYMBOL", "users=USERS", "message=MESSAGE",
                                                    "investigate=INVESTIGATE", "created=CREATED AT", "action=ACTION"}));
    EXPECT_FALSE(inbox.find(QStringLiteral("read"))->column.sortable);
    EXPECT_FALSE(inbox.find(QStringLiteral("action"))->column.sortable);
    brakenvale::test::expectExportShowsTheCells(inbox, rows);
    const ViewTableColumn read{.id = QStringLiteral("read")};
    const ViewTableColumn action{.id = QStringLiteral("action")};
    for (const SurveillanceAlert& a : rows) {
        EXPECT_EQ(inbox.cell(a, read).displayText(), a.isRead ? u"Read" : u"Unread");
        // Being marked wins over the read state. Row 2 is unread and row 9 is read, but both have
        // id 3 and show "..."; the other rows offer "Open" once read and "Read" before.
        EXPECT_EQ(inbox.cell(a, action).displayText(), a.id == 3 ? u"..." : a.isRead ? u"Open" : u"Read");
        EXPECT_EQ(inbox.cell(a, ViewTableColumn{.id = QStringLiteral("exchange")}).displayText(),
                  a.exchange.isEmpty() ? QStringLiteral("-") : a.exchange);
    }
    brakenvale::test::expectTableOrderByColumn<SurveillanceAlert, qint64>(
        inbox, rows, "id", [](const SurveillanceAlert& a) { return a.id; });
    brakenvale::test::expectTableOrderByColumn<SurveillanceAlert, QString>(
        inbox, rows, "type", [](const SurveillanceAlert& a) { return a.alertType; });
    brakenvale::test::expectTableOrderByColumn<SurveillanceAlert, QString>(
        inbox, rows, "exchange", [](const SurveillanceAlert& a) { return a.exchange; });
    brakenvale::test::expectTableOrderByColumn<SurveillanceAlert, QDateTime>(
        inbox, rows, "created",
        [](const SurveillanceAlert& a) { return a.createdAt.value_or(QDateTime::fromMSecsSinceEpoch(0)); });
}

} // namespace
} // namespace brakenvale::surveillance

namespace brakenvale::surveillance {
namespace {

// One pill painted in a cell of a 120 x 32 row whose background is `row`.
QImage paintedPill(const CellContent& cell, const QColor& row, bool dark) {
    QImage picture(120, 32, QImage::Format_ARGB32_Premultiplied);
    picture.fill(row);
    QPainter painter(&picture);
    cell.paint(painter, QRectF(0, 0, 120, 32), dark);
    // Ends the painting before the image is returned, so that no active painter still refers to
    // it.
    painter.end();
    return picture;
}

// The inbox's read badge and every investigation status's pill (and one the list does not hold)
// paint an opaque pill: what a row under it shows, plain or chosen, never tints the pill or its
// word, in either theme.
TEST(SurveillancePills, PaintOpaqueOverPlainAndChosenRows) {
    const ViewTableColumn read{.id = QStringLiteral("read")};
    const TableColumnDescriptions<SurveillanceAlert> inbox = surveillanceInboxColumns({});
    QList<CellContent> pills;
    for (const bool isRead : {false, true}) {
        SurveillanceAlert a;
        a.isRead = isRead;
        pills.append(inbox.cell(a, read));
    }
    for (const QString& status : surveillanceInvestigationStatuses() + QStringList{QStringLiteral("escalated")})
        pills.append(surveillanceStatusCell(status));
    // The middle of the 120 x 32 cell: 44 pixels remain at each side and 8 above and below. The
    // comparison must stay inside the pill, since around it the two row colours differ anyway.
    const QRect inside(44, 8, 32, 16); // within the narrowest pill ("Read")
    for (const bool dark : {false, true}) {
        for (const CellContent& pill : std::as_const(pills)) {
            // Stops here if the cell has no painter, because paintedPill calls it without a check.
            ASSERT_TRUE(pill.paint) << pill.displayText().toStdString();
            const QColor surface = ThemePalette(dark).role(VisualRole::surface);
            const QImage plain = paintedPill(pill, surface, dark);
            const QImage chosen = paintedPill(pill, themeColor(ColorRole::selectedFill, dark), dark);
            // Tells a missing pill apart from a see-through one: a bare row would still have the
            // surface colour at this pixel.
            EXPECT_NE(plain.pixel(inside.topLeft()), surface.rgba()) << "no pill painted";
            // Equal pixels over two different backgrounds mean that nothing of the row shows
            // through; a translucent fill would mix in each row's colour and differ.
            EXPECT_EQ(plain.copy(inside), chosen.copy(inside))
                << pill.displayText().toStdString() << (dark ? " dark" : " light");
        }
    }
}

} // namespace
} // namespace brakenvale::surveillance
