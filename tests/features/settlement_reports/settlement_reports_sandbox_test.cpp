/*
 * Reads statements, sharing, bills and summaries through their data sources from the sandbox
 * server and compares them with each other and with the ledger and engine behind it. The fixture
 * signs in and looks up an open and a closed period; a test that needs figures seeds or settles a
 * period on the server first and then reads it as a client would. Each read runs through
 * test::runTask, and an empty result is reported as a time-out, so it is checked before the reply
 * is. Sums are compared as DecimalAmount, since adding doubles would drift.
 */
#include "features/settlement_reports/data/settlement_bill_remote_data_source.h"
#include "features/settlement_reports/data/settlement_report_remote_data_source.h"
#include "features/settlement_reports/data/users_bill_summary_remote_data_source.h"
#include "sandbox/ledger.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/run_task.h"
#include "tests/support/saved_export_reader.h"
#include "tests/support/seeded_fill.h"

#include "core/utils/decimal_amount.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Finds the periods by status instead of by fixed ids. When several share a status the last one
// listed is kept, and an id stays 0 if there is none.
class SettlementReportsSandboxTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        // The base has to be set up first: signing in and listing the periods both need its
        // server.
        RequestLayerFixture::SetUp();
        signIn();
        for (const sandbox::SettlementDeskPeriod& p : sandbox::settlementDeskPeriods(server())) {
            if (p.status == u"CLOSED")
                closed = p.id;
            if (p.status == u"OPEN")
                open = p.id;
        }
    }
    // The latest closed period settled with a round trip of the client and 149 more clients of
    // the demo master.
    void settleAHundredAndFifty() {
        sandbox::UserDirectory* directory = sandbox::userDirectory(server());
        QList<int> clients = directory->seedClients(3, 149, QStringLiteral("bill"));
        // Client 5 goes in front of the 149 new ones, which makes the 150 the paging test counts
        // on.
        clients.prepend(5);
        // Each client must yield a bill; a smaller number would shift the page sizes checked
        // later.
        ASSERT_EQ(sandbox::ledgerSeedSettledPeriod(server(), closed, clients).size(), 150);
    }
    qint64 closed = 0;
    qint64 open = 0;
};

// Without a profile the statement covers all that the signed-in user may see, profile 3 narrows it
// to the master's tree, and a profile outside that tree or an unknown period is refused with its
// own message.
TEST_F(SettlementReportsSandboxTest, TheStatementIsScopedByTheTreeAndCarriesItsBlocks) {
    SettlementReportRemoteDataSource source(api(), layer().api());
    const auto whole = test::runTask(source.getSettlementReport(std::nullopt, closed));
    ASSERT_TRUE(whole && whole->isOk()) << (whole ? whole->failure().message().toStdString() : "time-out");
    QStringList names;
    // A row stands on the profit or the loss side depending on its figures, so both are searched
    // for the names.
    for (const QList<SettlementEntry>& side : {whole->value().profitRows, whole->value().lossRows})
        for (const SettlementEntry& e : side)
            names << e.headerDisplayLabel();
    EXPECT_TRUE(names.contains(QStringLiteral("master [M - 40]"))) << names.join(", ").toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("admin"))) << "the level above keeps the rest";
    const auto master = test::runTask(source.getSettlementReport(3, closed));
    ASSERT_TRUE(master && master->isOk());
    EXPECT_EQ(master->value().recordCount() >= 5, true);
    // This request is refused and not answered with an empty statement, so the viewer can tell
    // "not yours" from "nothing there".
    const auto outside = test::runTask(source.getSettlementReport(110, closed));
    ASSERT_TRUE(outside && outside->isFailure());
    EXPECT_EQ(outside->failure().message(), QStringLiteral("Profile outside your hierarchy"));
    const auto unknown = test::runTask(source.getSettlementReport(std::nullopt, 999999));
    ASSERT_TRUE(unknown && unknown->isFailure());
    EXPECT_EQ(unknown->failure().message(), QStringLiteral("Settlement period not found."));
}

// The super admin's own downline is its admins: their statement rows carry the figures of the
// trees below them.
TEST_F(SettlementReportsSandboxTest, TheSuperAdminsStatementListsItsAdmins) {
    // Seeding works on the server directly and does not depend on who is signed in; the statement
    // is then read as the super admin.
    settleAHundredAndFifty();
    signIn(QStringLiteral("superadmin"));
    SettlementReportRemoteDataSource source(api(), layer().api());
    const auto whole = test::runTask(source.getSettlementReport(std::nullopt, closed));
    ASSERT_TRUE(whole && whole->isOk()) << (whole ? whole->failure().message().toStdString() : "time-out");
    QStringList names;
    double moved = 0;
    for (const QList<SettlementEntry>& side : {whole->value().profitRows, whole->value().lossRows}) {
        for (const SettlementEntry& e : side) {
            names << e.headerDisplayLabel();
            // Absolute values keep profits and losses from cancelling: +100 and -100 add 200 here
            // instead of 0.
            moved += std::abs(e.pnl) + std::abs(e.brokerage);
        }
    }
    EXPECT_TRUE(names.contains(QStringLiteral("admin [ADMIN]"))) << names.join(", ").toStdString();
    EXPECT_GT(moved, 0) << "the period's bills below the admins";
}

// Turns a figure of a reply into a decimal, so that equality and sums are exact. A value that
// cannot be converted becomes the default amount.
DecimalAmount exactly(double value) {
    return DecimalAmount::fromReal(value).value_or(DecimalAmount());
}

// The sharing report is the statement's rows of the week with the share of each row's P&L that
// falls to the viewer: the same P&L and totals as the statement's rows, shares that add up to the
// statement's own P&L, and side sums to the paisa.
TEST_F(SettlementReportsSandboxTest, TheSharingIsTheStatementsRowsSharedByTheLedgersRule) {
    // The master's client traded in the closed week.
    ASSERT_FALSE(sandbox::ledgerSeedSettledPeriod(server(), closed, {5}).isEmpty());
    SettlementReportRemoteDataSource statements(api(), layer().api());
    SettlementSharingRemoteDataSource sharing(api(), layer().api());
    // The two reports name a week differently, the sharing by a phrase and the statement by an id,
    // so each row pairs the two that mean the same week. The closed week is read for the whole
    // tree and for the master, the open one for the whole tree.
    for (const auto& [week, period, profile] :
         {std::tuple(QStringLiteral("Previous Week"), closed, std::optional<qint64>()),
          std::tuple(QStringLiteral("Previous Week"), closed, std::optional<qint64>(3)),
          std::tuple(QStringLiteral("This Week"), open, std::optional<qint64>())}) {
        SCOPED_TRACE(week.toStdString() + (profile ? " of the master" : ""));
        const auto statement = test::runTask(statements.getSettlementReport(profile, period));
        const auto shared = test::runTask(sharing.getSettlementSharing(week, profile));
        ASSERT_TRUE(statement && statement->isOk());
        ASSERT_TRUE(shared && shared->isOk()) << (shared ? shared->failure().message().toStdString() : "time-out");
        // Keyed by profile id and filled from both sides, so a sharing row finds its statement row
        // whichever side that one stands on.
        QHash<QString, SettlementEntry> rows;
        for (const QList<SettlementEntry>& side : {statement->value().profitRows, statement->value().lossRows})
            for (const SettlementEntry& e : side)
                rows.insert(e.profileId, e);
        DecimalAmount shares;
        int count = 0;
        // Both sides go through the same checks; the last value says whether the rows belong to
        // the losses.
        for (const auto& [list, sums, loss] :
             {std::tuple(shared->value().profitList, shared->value().profitTotal, false),
              std::tuple(shared->value().lossList, shared->value().lossTotal, true)}) {
            DecimalAmount pnl, percentWise, total;
            for (const SettlementSharingEntry& e : list) {
                ASSERT_TRUE(rows.contains(e.userId)) << e.username.toStdString();
                const SettlementEntry& row = rows.value(e.userId);
                EXPECT_EQ(e.username, row.username);
                EXPECT_EQ(exactly(e.pnl), exactly(row.pnl)) << e.username.toStdString();
                EXPECT_EQ(exactly(e.total), exactly(row.total)) << e.username.toStdString();
                // A total of exactly 0 is not below zero and so belongs to the profit side.
                EXPECT_EQ(e.total < 0, loss) << "the side goes by the total";
                // With a pnl of 100 for the row, the viewer's share must be negative; with -100,
                // positive or zero. Zero is allowed since the viewer may hold no part of a row.
                EXPECT_TRUE(e.percentWise == 0 || (e.percentWise < 0) == (e.pnl > 0))
                    << "a share in the viewer's sign: a row's profit is the viewer's loss";
                pnl += exactly(e.pnl);
                percentWise += exactly(e.percentWise);
                total += exactly(e.total);
                ++count;
            }
            EXPECT_EQ(exactly(sums.totalPnl), pnl);
            EXPECT_EQ(exactly(sums.totalPercentWise), percentWise);
            EXPECT_EQ(exactly(sums.totalAmount), total);
            // Collected over both sides, because the statement's own P&L is one figure for all its
            // rows.
            shares += percentWise;
        }
        // Guards against two empty reports, which would agree on everything.
        EXPECT_GT(count, 0);
        // Only here is a trade known to lie below the master, as it was seeded above, so only here
        // must the shares differ from zero.
        if (period == closed && profile) {
            EXPECT_NE(shares, DecimalAmount()) << "the master keeps a part of its client's week";
        }
        EXPECT_EQ(shares, exactly(statement->value().ourPnl)) << "the shares are what the statement keeps, in its sign";
        if (period == closed && profile) {
            // The master's bill gives the same amount in the same sign.
            SettlementBillRemoteDataSource bills(api(), layer().api());
            // The fields are period, profile, format and bill type. The HTML writes "P&L" with an
            // escaped ampersand, and the amount has two decimals, so the search uses both forms.
            const auto bill = test::runTask(bills.downloadSettlementBill({closed, *profile, "html", "regular"}));
            ASSERT_TRUE(bill && bill->isOk());
            EXPECT_TRUE(
                bill->value().contains(QByteArray(QByteArray("Our P&amp;L share: ") + shares.toFixed(2).toUtf8())))
                << shares.toFixed(2).toStdString() << " in " << bill->value().toStdString();
        }
    }
    // The phrase for a custom period carries no dates of its own, so it is refused with a request
    // for them.
    const auto custom = test::runTask(sharing.getSettlementSharing(QStringLiteral("Custom Period"), std::nullopt));
    ASSERT_TRUE(custom && custom->isFailure());
    EXPECT_EQ(custom->failure().message(), QStringLiteral("Choose a period with a start and an end (yyyy-MM-dd)."));
    const auto outside = test::runTask(sharing.getSettlementSharing(QStringLiteral("This Week"), 110));
    ASSERT_TRUE(outside && outside->isFailure());
    EXPECT_EQ(outside->failure().message(), QStringLiteral("Profile outside your hierarchy"));
}

// Any settled week reads by its id and names its own dates, so an earlier week stays readable
// after later ones settle; a chosen period sums the weeks lying wholly inside it, and says so when
// none does.
TEST_F(SettlementReportsSandboxTest, TheSharingReadsAnySettledWeekOrAChosenPeriodAndNamesItsDates) {
    // Relies on the periods having consecutive ids, so the one before the latest closed week is
    // the week before it.
    const qint64 earlier = closed - 1;
    ASSERT_FALSE(sandbox::ledgerSeedSettledPeriod(server(), earlier, {5}).isEmpty());
    // A second client in the later week makes the two weeks differ; with equal figures, a reply
    // for the wrong week would go unnoticed.
    ASSERT_FALSE(sandbox::ledgerSeedSettledPeriod(server(), closed, {5, 6}).isEmpty());
    QHash<qint64, sandbox::SettlementDeskPeriod> weeks;
    for (const sandbox::SettlementDeskPeriod& p : sandbox::settlementDeskPeriods(server()))
        weeks.insert(p.id, p);
    SettlementSharingRemoteDataSource sharing(api(), layer().api());
    // Adds up P&L by username over both sides, so that a name found twice is summed and not
    // overwritten.
    const auto rowsOf = [](const SettlementSharingReport& r) {
        QHash<QString, DecimalAmount> pnl;
        for (const QList<SettlementSharingEntry>& side : {r.profitList, r.lossList})
            for (const SettlementSharingEntry& e : side)
                pnl[e.username] += exactly(e.pnl);
        return pnl;
    };
    QHash<qint64, QHash<QString, DecimalAmount>> byWeek;
    for (const qint64 week : {earlier, closed}) {
        // The week is chosen by its id and carries a readable name made from its dates; the
        // expected start and end come from the server's own list.
        const auto read = test::runTask(sharing.getSettlementSharing(
            SettlementSharingPeriod::week(week, settlementWeekName(weeks[week].start, weeks[week].end)), std::nullopt));
        ASSERT_TRUE(read && read->isOk()) << (read ? read->failure().message().toStdString() : "time-out");
        EXPECT_EQ(read->value().periodStart, weeks[week].start);
        EXPECT_EQ(read->value().periodEnd, weeks[week].end);
        byWeek[week] = rowsOf(read->value());
    }
    EXPECT_NE(byWeek[earlier], byWeek[closed]) << "each week its own figures";
    // Two weeks are settled by now, and the phrase must pick the later one.
    const auto previous = test::runTask(sharing.getSettlementSharing(QStringLiteral("Previous Week"), std::nullopt));
    ASSERT_TRUE(previous && previous->isOk());
    EXPECT_EQ(previous->value().periodStart, weeks[closed].start) << "the newest closed week, named";

    const QDate from = QDate::fromString(weeks[earlier].start, Qt::ISODate);
    const QDate to = QDate::fromString(weeks[closed].end, Qt::ISODate);
    // From the first day of the earlier week to the last day of the later one, so both lie wholly
    // inside and are summed.
    const auto both = test::runTask(sharing.getSettlementSharing(SettlementSharingPeriod::range(from, to), 3));
    ASSERT_TRUE(both && both->isOk()) << (both ? both->failure().message().toStdString() : "time-out");
    EXPECT_EQ(both->value().periodText(),
              QStringLiteral("Period: ") + weeks[earlier].start + QStringLiteral(" to ") + weeks[closed].end);
    // Both weeks are read again for the master, because the range was read for him and the figures
    // above cover the whole tree of the viewer.
    QHash<qint64, QHash<QString, DecimalAmount>> masterWeeks;
    for (const qint64 week : {earlier, closed}) {
        const auto read = test::runTask(sharing.getSettlementSharing(SettlementSharingPeriod::week(week, {}), 3));
        ASSERT_TRUE(read && read->isOk());
        masterWeeks[week] = rowsOf(read->value());
    }
    const QHash<QString, DecimalAmount> summed = rowsOf(both->value());
    ASSERT_FALSE(summed.isEmpty());
    // A client without a row in one week counts with the default amount there, so one who traded
    // in a single week keeps that week's figure as the sum.
    for (auto it = summed.cbegin(); it != summed.cend(); ++it)
        EXPECT_EQ(it.value(), masterWeeks[earlier].value(it.key()) + masterWeeks[closed].value(it.key()))
            << it.key().toStdString();

    struct Refused {
        const char* what;
        SettlementSharingPeriod period;
        QString message;
    };
    // Two days into the week up to five days into it: for a week starting on the 1st that is the
    // 3rd to the 6th, four days that cannot hold a whole week.
    const QDate midweek = from.addDays(2);
    // Each refusal has to name its own reason. A range with its ends swapped is treated like one
    // without dates, while an unknown week id and an unknown phrase get different messages.
    for (const Refused& c :
         {Refused{"no whole week inside", SettlementSharingPeriod::range(midweek, midweek.addDays(3)),
                  QStringLiteral("No settlement week lies wholly inside ") + midweek.toString(Qt::ISODate) +
                      QStringLiteral(" to ") + midweek.addDays(3).toString(Qt::ISODate) + u'.'},
          Refused{"an end before its start", SettlementSharingPeriod::range(to, from),
                  QStringLiteral("Choose a period with a start and an end (yyyy-MM-dd).")},
          Refused{"an unknown week", SettlementSharingPeriod::week(999999, {}),
                  QStringLiteral("No sharing for this settlement week.")},
          Refused{"another choice", QStringLiteral("Last Year"),
                  QStringLiteral("Choose This Week, Previous Week, a settlement week or a custom period.")}}) {
        SCOPED_TRACE(c.what);
        const auto read = test::runTask(sharing.getSettlementSharing(c.period, std::nullopt));
        ASSERT_TRUE(read && read->isFailure());
        EXPECT_EQ(read->failure().message(), c.message);
    }
}

// The HTML is checked against the engine's orders; of the other two formats only the opening bytes
// are checked, which tell the file type.
TEST_F(SettlementReportsSandboxTest, BillsComeInThreeFormatsAndAPeriodWithoutBillsSaysSo) {
    ASSERT_FALSE(sandbox::ledgerSeedSettledPeriod(server(), closed, {5}).isEmpty());
    SettlementBillRemoteDataSource source(api(), layer().api());
    const auto html = test::runTask(source.downloadSettlementBill({closed, 3, "html", "regular"}));
    ASSERT_TRUE(html && html->isOk()) << (html ? html->failure().message().toStdString() : "time-out");
    EXPECT_TRUE(html->value().contains("User: master"));
    // The bill lists the period's trades of the master's tree that its run settled, one row each.
    const sandbox::LedgerSettledPeriod& settled = sandbox::ledgerSettlements(server()).periods.value(closed);
    const QSet<int> tree = sandbox::userDirectory(server())->scopeOf(3);
    int trades = 0;
    // An order counts if the run settled it, it belongs to the master's tree and it is not one
    // that the settlement itself made to close or carry a position.
    for (const sandbox::EngineOrder& o : sandbox::TradingEngine::of(server())->orders())
        if (settled.orders.contains(o.id) && tree.contains(o.profileId) && !o.settlementClose && !o.settlementCarry)
            ++trades;
    ASSERT_GT(trades, 0) << "the seed's week has trades below the master";
    const QString bill = QString::fromUtf8(html->value());
    // Counting starts at the table of lines, so the same cell elsewhere above it would not add to
    // the number.
    const qsizetype table = bill.indexOf(QStringLiteral("<table class=\"lines\">"));
    ASSERT_GE(table, 0) << bill.toStdString();
    EXPECT_EQ(bill.mid(table).count(QStringLiteral("<td>Trade</td>")), trades) << "a line a trade";
    // This bill is of the open period and of the other type, so the two choices are covered along
    // with the format.
    const auto pdf = test::runTask(source.downloadSettlementBill({open, 3, "pdf", "advance"}));
    ASSERT_TRUE(pdf && pdf->isOk());
    EXPECT_TRUE(pdf->value().startsWith("%PDF"));
    const auto sheet = test::runTask(source.downloadSettlementBill({closed, 3, "xlsx", "regular"}));
    ASSERT_TRUE(sheet && sheet->isOk());
    // An xlsx workbook is a ZIP archive, and those begin with PK.
    EXPECT_TRUE(sheet->value().startsWith("PK"));
    const auto none = test::runTask(source.downloadSettlementBill({999999, 3, "html", "regular"}));
    ASSERT_TRUE(none && none->isFailure());
    EXPECT_EQ(none->failure().message(), QStringLiteral("No bills for this settlement period."));
}

// A bill is what its figures are made of: the position brought forward at its price, the week's
// fills at their own times, the square-off at the settlement price, each line's P&L against that
// price, and lines that add up to the bill's P&L and brokerage to the paisa.
TEST_F(SettlementReportsSandboxTest, ABillsLinesAddUpToItsFigures) {
    sandbox::TradingEngine* engine = sandbox::TradingEngine::of(server());
    // Indexes the periods by id; the dates are needed at the end to check the printed period.
    const QHash<qint64, sandbox::SettlementDeskPeriod> weeks = [this] {
        QHash<qint64, sandbox::SettlementDeskPeriod> out;
        for (const sandbox::SettlementDeskPeriod& p : sandbox::settlementDeskPeriods(server()))
            out.insert(p.id, p);
        return out;
    }();
    // All fills are of client 5 in GOLD with a brokerage of 12.5 each, so only side, quantity,
    // price and time vary.
    const auto fill = [](bool buy, qint64 quantity, double price, const QDateTime& at) {
        return test::seededFill(5, QStringLiteral("GOLD"), buy, quantity, price, 12.5, at);
    };
    // The times count back from the engine's clock, not the computer's, so the fills lie in the
    // past for the engine.
    const QDateTime now = engine->currentTime();
    // The earlier week leaves 10 carried at 1010; the later one sells 4, buys 2 and squares off 8.
    ASSERT_EQ(engine->seedFilled({fill(true, 10, 1000, now.addSecs(-7200))}), 1);
    ASSERT_FALSE(sandbox::ledgerSettle(server(), closed - 1, {QStringLiteral("MCX")},
                                       {{QStringLiteral("GOLD"), *DecimalAmount::fromText(QStringLiteral("1010"))}},
                                       true)
                     .isEmpty());
    // These must come after the first settlement, which would otherwise take them into the earlier
    // week.
    ASSERT_EQ(
        engine->seedFilled({fill(false, 4, 1020.25, now.addSecs(-3600)), fill(true, 2, 1005, now.addSecs(-1800))}), 2);
    // The last argument is false here and was true before: this run closes the position at the
    // settlement price instead of carrying it on.
    const QList<sandbox::LedgerBill> bills =
        sandbox::ledgerSettle(server(), closed, {QStringLiteral("MCX")},
                              {{QStringLiteral("GOLD"), *DecimalAmount::fromText(QStringLiteral("1030.5"))}}, false);
    ASSERT_EQ(bills.size(), 1);

    SettlementBillRemoteDataSource source(api(), layer().api());
    const auto read = test::runTask(source.downloadSettlementBill({closed, 5, "xlsx", "regular"}));
    ASSERT_TRUE(read && read->isOk()) << (read ? read->failure().message().toStdString() : "time-out");
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("bill.xlsx")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(read->value());
    // Closing writes out what is still buffered, so the reader finds the whole workbook.
    file.close();
    const test::SavedSheet sheet = test::readSavedSheet(file.fileName());
    const int heading = sheet.findRow({QStringLiteral("Time (UTC)")});
    ASSERT_GE(heading, 0);
    QStringList lines;
    // Leaves out the first two columns, which hold the time among other things, and joins the
    // rest, so a row can be compared as one string.
    for (int r = heading + 1; r < sheet.rows.size(); ++r)
        lines << sheet.rows[r].mid(2).join(u'|');
    // Each line is valued against 1030.5: 10 × (1030.5 − 1010) = 205, 4 × (1020.25 − 1030.5) = −41
    // and 2 × (1030.5 − 1005) = 51, together 215. The square-off is 10 − 4 + 2 = 8 at the
    // settlement price itself and adds nothing. Only the two fills carry brokerage, 2 × 12.5 = 25.
    EXPECT_EQ(lines, (QStringList{"B/F|GOLD|BUY|10|1010|1030.5|205|0", "Trade|GOLD|SELL|4|1020.25|1030.5|-41|12.5",
                                  "Trade|GOLD|BUY|2|1005|1030.5|51|12.5", "Square-off|GOLD|SELL|8|1030.5|1030.5|0|0",
                                  "||||||215|25"}))
        << "B/F, the fills, the square-off and the sums";
    // The same sums have to stand in the summary rows, label in the first column and figure in the
    // second, and below in the ledger's own bill.
    EXPECT_EQ(sheet.rows[sheet.findRow({QStringLiteral("P&L")})].value(1), QStringLiteral("215"));
    EXPECT_EQ(sheet.rows[sheet.findRow({QStringLiteral("Brokerage")})].value(1), QStringLiteral("25"));
    EXPECT_EQ(bills.first().pnl, *DecimalAmount::fromText(QStringLiteral("215")));
    const QString period = sheet.rows[sheet.findRow({QStringLiteral("Period")})].value(1);
    // The fills were booked after the week's end, and the printed period holds the market (India)
    // day of the latest, half an hour ago (yesterday's, just after midnight).
    const QString latestFillDay = now.addSecs(-1800).toOffsetFromUtc(19'800).date().toString(Qt::ISODate);
    EXPECT_EQ(period, weeks[closed].start + QStringLiteral(" to ") + std::max(weeks[closed].end, latestFillDay));
}

// The 150 bills fill one page of 100 and leave 50 for a second and last one.
TEST_F(SettlementReportsSandboxTest, TheBillSummaryComesInPagesOfAHundred) {
    settleAHundredAndFifty();
    UsersBillSummaryRemoteDataSource source(api(), layer().api());
    // The fields are period, profile, page and page size; pages count from 1.
    const auto first = test::runTask(source.getBillSummary({closed, std::nullopt, 1, 100}));
    ASSERT_TRUE(first && first->isOk()) << (first ? first->failure().message().toStdString() : "time-out");
    EXPECT_EQ(first->value().rows.size(), 100);
    // The total counts all the rows of the period and not those of the page, so a reader can tell
    // how many pages there are.
    EXPECT_EQ(first->value().totalRecordCount, 150);
    EXPECT_TRUE(first->value().hasNextPage);
    EXPECT_EQ(first->value().rows.first().username, QStringLiteral("client"));
    const auto second = test::runTask(source.getBillSummary({closed, std::nullopt, 2, 100}));
    ASSERT_TRUE(second && second->isOk());
    EXPECT_EQ(second->value().rows.size(), 50);
    EXPECT_FALSE(second->value().hasNextPage);
    // With a profile given, the summary shrinks to that client's single row.
    const auto one = test::runTask(source.getBillSummary({closed, 5, 1, 100}));
    ASSERT_TRUE(one && one->isOk());
    EXPECT_EQ(one->value().rows.size(), 1);
}

} // namespace
} // namespace brakenvale
