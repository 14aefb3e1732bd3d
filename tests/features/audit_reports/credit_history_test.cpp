// The credit history: live rows made from credit messages and wallet snapshots, the page over
// the sandbox (a client's own history, a message during a load, two deliveries, the slot
// between page and dialog), a long history read as it is scrolled, with the server's figures, and
// its export, which writes every movement however few are loaded.
#include "features/audit_reports/presentation/desktop/credit_history_page.h"

#include "core/utils/number_format.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "features/account_stream/domain/account_stream_broadcasts.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/audit_reports/data/credit_history_data_source.h"
#include "features/audit_reports/presentation/desktop/credit_history_columns.h"
#include "sandbox/test_controls.h"
#include "sandbox/wallet_routes.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/request/request_test_support.h"
#include "tests/core/widgets/desktop/table/table_column_description_checks.h"
#include "tests/support/run_task.h"
#include "tests/support/table_columns.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <variant>

namespace brakenvale {
namespace {

// The two balances are fixed and differ, 1000 for the sender and 2000 for the receiver, so a row's
// balance tells which side of the movement it was made from.
WalletCreditStreamMessage creditMessage(const QString& id, qint64 from, qint64 to, double amount,
                                        const QString& type = QStringLiteral("CREDIT_TRANSFER")) {
    WalletCreditStreamMessage m;
    m.transactionId = id;
    m.fromProfileId = from;
    m.toProfileId = to;
    m.amount = amount;
    m.fromBalanceAfter = 1000;
    m.toBalanceAfter = 2000;
    m.txnType = type;
    return m;
}

TEST(CreditHistoryLive, RowsOfCreditMessagesAndSnapshots) {
    struct Case {
        const char* name;
        WalletCreditStreamMessage message;
        std::optional<qint64> profile;
        std::optional<QString> type; // none: no row
        double amount = 0;
        double balance = 0;
    };
    // With no profile to compare against, the direction has to come from the message's own flag:
    // 40 from 5 to 3 becomes -40 with the sender's balance of 1000.
    WalletCreditStreamMessage debit = creditMessage("t4", 5, 3, 40);
    debit.isDebit = true;
    // For profile 5, the movement from 2 to 5 reads as +250 with the receiver's 2000, and the one
    // from 5 to 3 as -75 with the sender's 1000. The three cases without a type must give no row
    // at all, not a row of zero.
    const Case cases[] = {
        {"a credit to the profile", creditMessage("t1", 2, 5, 250), 5, QStringLiteral("Credit"), 250, 2000},
        {"a transfer from the profile", creditMessage("t2", 5, 3, 75), 5, QStringLiteral("Debit"), -75, 1000},
        {"between two other profiles", creditMessage("t3", 2, 3, 75), 5, std::nullopt},
        {"an unfiltered debit", debit, std::nullopt, QStringLiteral("Debit"), -40, 1000},
        {"a tiny amount", creditMessage("t5", 2, 5, 0.00005, QStringLiteral("ADMIN_MINT")), 5, std::nullopt},
        {"an unlisted type", creditMessage("t6", 2, 5, 10, QStringLiteral("BONUS")), 5, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<CreditHistory> row =
            credit_history::liveRow(c.message, c.profile, QStringLiteral("client"));
        // Whether there is a row is compared before its contents, and a case without one ends at
        // the continue, so the dereferences below run only when both the row and the expected type
        // hold a value.
        ASSERT_EQ(row.has_value(), c.type.has_value()) << c.name;
        if (!row)
            continue;
        EXPECT_EQ(row->type, *c.type) << c.name;
        // The amounts and balances of the cases that give a row are whole numbers, which a double
        // holds exactly, so plain equality needs no tolerance.
        EXPECT_EQ(row->amount, c.amount) << c.name;
        EXPECT_EQ(row->balance, c.balance) << c.name;
    }

    WalletUpdatedStreamMessage snapshot;
    snapshot.profileId = 5;
    snapshot.sequenceId = 41;
    snapshot.reason = QStringLiteral("credit_received");
    // A snapshot carries the new balance as text and no amount. The row's amount is the step from
    // the balance passed in: 1250 - 1000 = 250, and a rise makes it a Credit.
    snapshot.creditBalance = QStringLiteral("1250");
    const std::optional<CreditHistory> grown = credit_history::snapshotRow(snapshot, 5, QStringLiteral("client"), 1000);
    ASSERT_TRUE(grown);
    EXPECT_EQ(grown->type, QStringLiteral("Credit"));
    EXPECT_EQ(grown->amount, 250);
    EXPECT_EQ(grown->balance, 1250);
    // The balance shown already, another profile and no profile add nothing.
    EXPECT_FALSE(credit_history::snapshotRow(snapshot, 5, QString(), 1250));
    EXPECT_FALSE(credit_history::snapshotRow(snapshot, 8, QString(), 1000));
    EXPECT_FALSE(credit_history::snapshotRow(snapshot, std::nullopt, QString(), 1000));

    // The running balance: the newest row's, else the sum of the amounts.
    CreditHistory newest;
    // This row has no balance yet, so the first check falls back to 300 - 100 = 200. The older
    // row's balance of 900 must not be taken in its place, because it does not count the newest
    // movement.
    newest.amount = 300;
    CreditHistory older;
    older.amount = -100;
    older.balance = 900;
    EXPECT_EQ(credit_history::runningBalance({newest, older}), 200);
    newest.balance = 1200;
    EXPECT_EQ(credit_history::runningBalance({newest, older}), 1200);
}

// The report's columns as its table reads them: both times sort by when, the amount and balance
// by value, the texts by what they show; the export writes what the cells show, a master's file
// heads the parent "P.USER".
TEST(CreditHistoryColumns, EachColumnSortsByItsValueAndExportsItsCell) {
    std::vector<CreditHistory> rows;
    // The products modulo a small number scatter the values and repeat them: 30 rows share five
    // names, seven amounts, four balances from -1 to 2 and six times one minute apart. The time
    // labels repeat by four and do not follow the times, so sorting by the label in place of the
    // time would give another order.
    for (int i = 0; i < 30; ++i) {
        CreditHistory r;
        r.id = QString::number(i);
        r.userName = QStringLiteral("u%1").arg((i * 7) % 5);
        r.type = i % 3 ? "credit" : "debit";
        r.amount = double((i * 5) % 7) * 10.5;
        r.balance = double((i * 11) % 4) - 1;
        r.time = QDateTime::fromSecsSinceEpoch(1'700'000'000 + qint64((i * 13) % 6) * 60, Qt::UTC);
        r.timeLabel = QStringLiteral("t%1").arg(i % 4);
        r.createdAtLabel = r.timeLabel;
        rows.push_back(r);
    }
    const TableColumnDescriptions<CreditHistory> columns = creditHistoryColumns("master");
    using Key = std::variant<double, QString>;
    // Each entry pairs a column id with the value its order must follow. A variant compares the
    // kind it holds before the value, so a column's key has to give the same kind for every row.
    // Milliseconds since the epoch fit a double exactly, so no two times merge.
    const std::vector<std::pair<QString, std::function<Key(const CreditHistory&)>>> sorts{
        {"userName", [](const CreditHistory& r) { return Key(r.userName); }},
        {"type", [](const CreditHistory& r) { return Key(r.type); }},
        {"amount", [](const CreditHistory& r) { return Key(r.amount); }},
        {"balance", [](const CreditHistory& r) { return Key(r.balance); }},
        {"dateTime", [](const CreditHistory& r) { return Key(double(r.time.toMSecsSinceEpoch())); }},
        {"createdAt", [](const CreditHistory& r) { return Key(double(r.time.toMSecsSinceEpoch())); }},
    };
    for (const auto& [column, keyOf] : sorts)
        test::expectTableOrderByColumn<CreditHistory, Key>(columns, rows, column, keyOf);
    test::expectExportShowsTheCells(columns, rows);
    // The parent's heading differs between screen and file, so both are checked. Reading the
    // export label with value(1) gives an empty string if the list is too short, which fails the
    // comparison without reading past the end.
    EXPECT_EQ(columns.find("parentUserName")->column.label, "P.U.NAME");
    EXPECT_EQ(test::columnLabelsOf(columns.exportColumns()).value(1), "P.USER");
    // The columns depend on the role: a client's table opens with the time, and an empty role
    // exports the same columns as an admin.
    EXPECT_EQ(test::columnIdsOf(creditHistoryColumns("client").columns()).first(), "dateTime");
    EXPECT_EQ(test::columnIdsOf(creditHistoryColumns("").exportColumns()),
              test::columnIdsOf(creditHistoryColumns("admin").exportColumns()));
}

TEST(CreditHistoryLive, AmountsTotalsAndWords) {
    EXPECT_EQ(credit_history::amountText(1500), QStringLiteral("1500"));
    EXPECT_EQ(credit_history::amountText(-200), QStringLiteral("-200"));
    EXPECT_EQ(credit_history::amountText(0.1), QStringLiteral("0.1"));
    // The fifth decimal decides: 2.123456 has a 5 there and goes up to 2.1235. Shorter amounts get
    // no padding zeros, as 12.5 shows.
    EXPECT_EQ(credit_history::amountText(2.123456), QStringLiteral("2.1235"));
    EXPECT_EQ(credit_history::amountText(12.5), QStringLiteral("12.5"));
    // Four places rounded half away from zero from the amount as written, never "-0".
    EXPECT_EQ(credit_history::amountText(2.00005), QStringLiteral("2.0001"));
    EXPECT_EQ(credit_history::amountText(-2.00005), QStringLiteral("-2.0001"));
    EXPECT_EQ(credit_history::amountText(-0.00001), QStringLiteral("0"));
    CreditHistory a, b;
    a.amount = 1500;
    b.amount = -200;
    EXPECT_EQ(credit_history::sumAmounts({a, b}), 1300);
    EXPECT_EQ(credit_history::totalInWords(1300), QStringLiteral("One thousand three hundred"));
    // Summed exactly: ten tenths are one.
    QList<CreditHistory> tenths;
    // Adding 0.1 ten times in plain doubles gives 0.9999999999999999, which would fail the exact
    // comparison below.
    for (int i = 0; i < 10; ++i) {
        CreditHistory t;
        t.amount = 0.1;
        tenths.append(t);
    }
    EXPECT_EQ(credit_history::sumAmounts(tenths), 1.0);
}

class CreditHistoryPageTest : public test::RequestLayerFixture {
protected:
    // The base sets up the request layer first, as signing in goes through it. A test for another
    // role signs in again over this client.
    void SetUp() override {
        test::RequestLayerFixture::SetUp();
        signIn(QStringLiteral("client"));
    }

    // The api, endpoints, registry and broadcasts are passed as plain pointers to objects the
    // fixture keeps, while the data source is made anew on each call, so two views do not share
    // one. Role and profile are taken as given and not checked against the signed-in user, so a
    // test must keep them in step. The exporter is not set here; the export test adds its own.
    AuditPageServices services(const QString& role, qint64 profile) {
        AuditPageServices out;
        out.api = &layer().apiType();
        out.endpoints = &layer().api();
        out.creditHistory = std::make_shared<CreditHistoryRemoteDataSource>(layer().apiType(), layer().api());
        out.streamPages = &pages;
        out.broadcasts = &broadcasts;
        out.role = role;
        out.profileId = profile;
        return out;
    }

    // A credit message as the stream delivers it: the registry slot first, then the broadcast.
    void arrive(const WalletCreditStreamMessage& message) {
        // One message thus reaches a view by two routes, and a test that expects one more row also
        // checks that the second delivery is dropped.
        pages.dispatchWalletCredit(message);
        Q_EMIT broadcasts.walletCreditMessages(message);
    }

    // A view may have no rows object yet, which counts as zero, so a wait can poll this from the
    // moment the view is made.
    static int held(const CreditHistoryReportView& view) { return view.rows() ? view.rows()->size() : 0; }

    // Both are members of the fixture, so they outlive the views, which are locals of the test
    // bodies and hold pointers to them.
    OrdersStreamPageRegistry pages;
    AccountStreamBroadcasts broadcasts;
};

TEST_F(CreditHistoryPageTest, AClientsOwnHistoryTakesALiveCreditOnceAtTheTop) {
    CreditHistoryReportView view(services(QStringLiteral("client"), 5), CreditHistoryReportView::Mode::page);
    // A client sees their own history alone, so there is no filter bar. The sandbox starts this
    // client with three movements, which the counts in this and later tests build on.
    EXPECT_FALSE(view.filterBar());
    ASSERT_TRUE(test::waitUntil([&] { return held(view) == 3; }));
    const QUrlQuery asked = server().captured(QStringLiteral("/api/v1/wallet/transactions")).last().query;
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("profile_id")), QStringLiteral("5"));
    EXPECT_EQ(asked.queryItemValue(QStringLiteral("type")), QStringLiteral("CREDIT"));
    // The count and the total are read after a flush, so an update still pending from the load
    // cannot be mistaken for the effect of the message that follows.
    view.flushFigures();
    const QString before = view.totalWords()->text();
    const int count = view.recordCount();

    arrive(creditMessage(QStringLiteral("live-1"), 2, 5, 250));
    view.flushFigures();
    // Four and not five, although the message came by the slot and by the broadcast. The server's
    // count must move by the same single step.
    EXPECT_EQ(held(view), 4);
    EXPECT_EQ(view.recordCount(), count + 1);
    EXPECT_EQ(view.shownRows()[0].amount, 250);
    EXPECT_NE(view.totalWords()->text(), before);
    // A message of two other profiles is not this client's.
    arrive(creditMessage(QStringLiteral("live-2"), 2, 3, 250));
    EXPECT_EQ(held(view), 4);
}

// Every row names its user and that user's parent: the master's own movements, and those of
// the client a master searches for; a name outside the master's tree reads nothing.
TEST_F(CreditHistoryPageTest, RowsNameTheirUserAndParentForAMaster) {
    // The sign-in and the role and profile given to the view have to change together, as the
    // sandbox answers for the signed-in user while the view asks by the services it was given.
    signIn(QStringLiteral("master"));
    CreditHistoryReportView view(services(QStringLiteral("master"), 3), CreditHistoryReportView::Mode::page);
    ASSERT_TRUE(test::waitUntil([&] { return held(view) > 0; }));
    view.flushFigures();
    const ShownRows<CreditHistory> shown = view.shownRows();
    for (int i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].userName, QStringLiteral("master")) << shown[i].comment.toStdString();
        EXPECT_EQ(shown[i].parentName, QStringLiteral("admin")) << shown[i].comment.toStdString();
    }

    // The search is put to the data source directly, without a view, so the names are checked as
    // they are read and not as a table shows them.
    CreditHistoryRemoteDataSource source(layer().apiType(), layer().api());
    struct Case {
        const char* search;
        const char* user;
        const char* parent;
        int rows;
    };
    // The second search differs from the first in case and in outer spaces and must find the same
    // three rows. The third must succeed with an empty list and not fail; as it has no rows, its
    // empty names are never compared.
    for (const Case& c : {Case{"client", "client", "master", 3}, Case{" CLIENT ", "client", "master", 3},
                          Case{"superadmin", "", "", 0}}) {
        SCOPED_TRACE(c.search);
        const auto read = test::runTask(
            source.getCreditHistory(1, std::nullopt, QString::fromLatin1(c.search), QStringLiteral("Client")));
        // The task may give no result at all, or a result that is a failure. Both are ruled out
        // before value() is called.
        ASSERT_TRUE(read && !read->isFailure());
        const QList<CreditHistory>& items = read->value().items;
        ASSERT_EQ(items.size(), c.rows);
        for (const CreditHistory& row : items) {
            EXPECT_EQ(row.userName, QString::fromLatin1(c.user));
            EXPECT_EQ(row.parentName, QString::fromLatin1(c.parent));
        }
    }
}

TEST_F(CreditHistoryPageTest, AMessageDuringTheLoadIsTheFirstRowOfIt) {
    const QJsonObject record{{"id", 77},
                             {"signed_amount", "100"},
                             {"balance", "100"},
                             {"display_type", "Credit"},
                             {"created_at", "2026-01-02T10:00:00Z"}};
    const QJsonObject body{{"success", true},
                           {"data", QJsonObject{{"records", QJsonArray{record}},
                                                {"pageNumber", 1},
                                                {"totalRecordCount", 1},
                                                {"hasNextPage", false}}}};
    // The delay keeps the reply back long enough for a live message to arrive between the request
    // and its answer.
    controls().delay(QStringLiteral("GET"), QStringLiteral("/api/v1/wallet/transactions"), 400,
                     sandbox::SandboxReply::json(body), 1);
    CreditHistoryReportView view(services(QStringLiteral("client"), 5), CreditHistoryReportView::Mode::page);
    // Waiting until the server has seen the request makes sure that the load is under way. A
    // message sent earlier would test a different order.
    ASSERT_TRUE(
        test::waitUntil([&] { return !server().captured(QStringLiteral("/api/v1/wallet/transactions")).isEmpty(); }));
    arrive(creditMessage(QStringLiteral("during"), 2, 5, 40));
    // One row comes from the reply and one from the message. A load that simply replaced the rows
    // would drop the live one, and this wait would run out with one row.
    ASSERT_TRUE(test::waitUntil([&] { return held(view) == 2; }));
    view.flushFigures();
    // The live row stays on top although it arrived before the reply, since it is newer than what
    // the page holds.
    EXPECT_EQ(view.shownRows()[0].amount, 40);
    EXPECT_EQ(view.recordCount(), 2); // the server's one, and the message
}

// A credit of 40 over an opening 1,000, told live while the first page is read or after it, and
// either already in the server's reply or booked after it: the list shows two movements and a
// total of 1,040 whatever the order, the live row and the page's row of one movement being one
// key, and the server's sum counting, as of its reply, the movements the reply holds.
TEST_F(CreditHistoryPageTest, ALiveCreditDuringTheFirstPageIsCountedOnce) {
    const auto record = [](int id, double amount, double balance) {
        return QJsonObject{{"id", id},
                           {"signed_amount", QString::number(amount)},
                           {"amount", QString::number(amount)},
                           {"balance", QString::number(balance)},
                           {"display_type", "Credit"},
                           {"created_at", QStringLiteral("2026-01-02T10:%1:00Z").arg(id - 70)}};
    };
    // Records, count and sum change together, as in a reply taken at one moment: two movements and
    // 1040 with the live one, or one movement and 1000 without it.
    const auto pageOf = [&](bool withLive) {
        QJsonArray records;
        if (withLive)
            records.append(record(77, 40, 1040));
        records.append(record(76, 1000, 1000));
        return QJsonObject{
            {"success", true},
            {"data", QJsonObject{{"records", records},
                                 {"pageNumber", 1},
                                 {"totalRecordCount", records.size()},
                                 {"hasNextPage", false},
                                 {"credit_summary", QJsonObject{{"total_received", withLive ? 1040 : 1000}}}}}};
    };
    // The id is the same 77 as the page's record, as text here and as a number there. That shared
    // id is what lets the two be seen as one movement, so changing either breaks the test's
    // premise.
    WalletCreditStreamMessage live = creditMessage(QStringLiteral("77"), 2, 5, 40);
    live.toBalanceAfter = 1040;
    // In duringAfterReply the reply holds 1000 and the message adds 40. In the other three the
    // reply already says 1040, so the message must add nothing, whether it comes before the reply,
    // twice before it, or after the load.
    enum class When { duringInReply, duringAfterReply, afterLoad, beforeAndDuring };
    struct Case {
        const char* name;
        When when;
    };
    const Case cases[] = {{"told while read, in the reply", When::duringInReply},
                          {"told while read, booked after the reply", When::duringAfterReply},
                          {"told after the load", When::afterLoad},
                          {"told while read, twice, in the reply", When::beforeAndDuring}};
    // Going through the cases several times, with a new view each time, gives a result that
    // depends on timing more chances to show.
    for (int round = 0; round < 5; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", round " << round);
            // The server's read of the first page: the movement is told on the stream while it
            // is read (before its reply goes), and the reply holds it or not.
            server().addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/wallet/transactions"),
                              [&](const sandbox::SandboxRequest&) {
                                  // The message goes out from inside the route, before its return
                                  // value exists, so the view hears of the movement while its own
                                  // request is still unanswered.
                                  if (c.when != When::afterLoad)
                                      arrive(live);
                                  if (c.when == When::beforeAndDuring)
                                      arrive(live);
                                  return sandbox::SandboxReply::json(pageOf(c.when != When::duringAfterReply));
                              });
            CreditHistoryReportView view(services(QStringLiteral("client"), 5), CreditHistoryReportView::Mode::page);
            // Two rows are expected before afterLoad sends its message, since the reply of that
            // case already holds both. The wait also covers the end of loading, so a message sent
            // next really comes after the load.
            ASSERT_TRUE(test::waitUntil([&] { return held(view) == 2 && !view.loadStatus().loading; }))
                << "rows: " << held(view);
            if (c.when == When::afterLoad)
                arrive(live);
            view.flushFigures();
            EXPECT_EQ(held(view), 2);
            EXPECT_EQ(view.recordCount(), 2);
            EXPECT_EQ(view.shownRows()[0].amount, 40);
            EXPECT_EQ(view.totals().value(QStringLiteral("amount")), NumberFormatter::formatPrice(1040));
            EXPECT_EQ(view.totalWords()->text(), credit_history::totalInWords(1040));
        }
    }
}

TEST_F(CreditHistoryPageTest, ClosingThePageLeavesTheDialogsHandlerInTheSlot) {
    // The registry has one slot for this page, and the dialog, made second, takes it over from the
    // page. The page's closing must therefore leave a handler that is no longer its own.
    auto page = std::make_unique<CreditHistoryReportView>(services(QStringLiteral("client"), 5),
                                                          CreditHistoryReportView::Mode::page);
    CreditHistoryReportView dialog(services(QStringLiteral("client"), 5), CreditHistoryReportView::Mode::dialog);
    ASSERT_TRUE(test::waitUntil([&] { return held(*page) == 3 && held(dialog) == 3; }));
    page.reset();
    EXPECT_TRUE(pages.creditHistoryHandler.isFilled());
    // The message is sent through the registry alone, without the broadcast, so the dialog's
    // fourth row can have come by no other way than the slot. There is no wait: the row is added
    // within the call.
    pages.dispatchWalletCredit(creditMessage(QStringLiteral("after"), 2, 5, 10));
    EXPECT_EQ(held(dialog), 4);
}

// A long history is read a page at a time as the list asks, and its RECORD count and total are
// the server's figures for every movement (the opening credit among those not loaded yet), never
// the sum of the rows loaded.
TEST_F(CreditHistoryPageTest, ALongHistoryPagesAsNeededWithTheServersCountAndTotal) {
    QJsonArray records;
    for (int i = 0; i < CreditHistoryRemoteDataSource::kPageSize; ++i)
        records.append(QJsonObject{{"id", 1000 + i},
                                   {"signed_amount", "100"},
                                   {"balance", "100"},
                                   {"display_type", "Credit"},
                                   {"created_at", "2026-01-02T10:00:00Z"}});
    // The expected total is what was received less what was sent and withdrawn: 1215000 - 60000 -
    // 40000 = 1115000. The loaded rows, at 100 apiece, add up to far less, so a total taken from
    // them would stand out.
    const QJsonObject body{{"success", true},
                           {"data", QJsonObject{{"records", records},
                                                {"pageNumber", 1},
                                                {"totalRecordCount", 10503},
                                                {"hasNextPage", true},
                                                {"credit_summary", QJsonObject{{"total_received", 1215000},
                                                                               {"total_sent", 60000},
                                                                               {"total_withdrawn", 40000}}}}}};
    // No count is given here, so later requests get this same body too. The second page therefore
    // repeats the first one's ids, and the test checks that it was asked for, not what it adds.
    controls().delay(QStringLiteral("GET"), QStringLiteral("/api/v1/wallet/transactions"), 0,
                     sandbox::SandboxReply::json(body));
    CreditHistoryReportView view(services(QStringLiteral("client"), 5), CreditHistoryReportView::Mode::page);
    ASSERT_TRUE(test::waitUntil([&] { return held(view) == CreditHistoryRemoteDataSource::kPageSize; }));
    // A single request proves that the view did not read on by itself only once loading has ended;
    // before that, another could still follow.
    ASSERT_TRUE(test::waitUntil([&] { return !view.loadStatus().loading; }));
    view.flushFigures();
    const auto asked = [&] { return server().captured(QStringLiteral("/api/v1/wallet/transactions")); };
    EXPECT_EQ(asked().size(), 1) << "one page, not a walk through every page";
    EXPECT_EQ(view.recordCount(), 10503);
    EXPECT_EQ(view.totals().value(QStringLiteral("amount")), NumberFormatter::formatPrice(1115000));
    EXPECT_EQ(view.totalWords()->text(), credit_history::totalInWords(1115000));

    // A task that gives no result counts as false, so a stuck load fails here and does not pass
    // unnoticed.
    EXPECT_TRUE(test::runTask(view.loadMore()).value_or(false));
    ASSERT_EQ(asked().size(), 2);
    EXPECT_EQ(asked().last().query.queryItemValue(QStringLiteral("pageNumber")), QStringLiteral("2"));

    // A live credit moves the total once, however often it is delivered.
    arrive(creditMessage(QStringLiteral("live-9"), 2, 5, 500));
    arrive(creditMessage(QStringLiteral("live-9"), 2, 5, 500));
    view.flushFigures();
    EXPECT_EQ(view.totals().value(QStringLiteral("amount")), NumberFormatter::formatPrice(1115500));
}

// The export of a history longer than the pages loaded: the pages after those shown are read
// through the same paging, not into the table, and every movement is written; a Cancel while a
// page is on its way, or a page that cannot be read, leaves no file (the latter says why).
TEST_F(CreditHistoryPageTest, AnExportWritesEveryMovementNotOnlyThoseLoaded) {
    // The total is 250 movements, so after the first page two more have to be read, the last one
    // half full. An export that stopped at a full page would be noticed.
    constexpr int kBooked = 247; // with the client's 3: two pages and a half
    sandbox::WalletLedger* ledger = sandbox::walletLedger(server());
    ASSERT_NE(ledger, nullptr);
    // Each movement gets its own text, so the written file can be searched for each one. Bulk 0 is
    // booked first and so lands among the oldest. The booking is done once, as none of the cases
    // below changes the ledger.
    for (int i = 0; i < kBooked; ++i)
        ledger->book(3, 5, 10 + i, QStringLiteral("FUTURES"), QStringLiteral("Bulk %1").arg(i),
                     QStringLiteral("CREDIT_TRANSFER"), QStringLiteral("master"));
    const int all = kBooked + 3;
    const QString path = QStringLiteral("/api/v1/wallet/transactions");
    enum class Then { runs, cancelled, pageFails };
    struct Case {
        const char* name;
        Then then;
        ScreenExportOutcome outcome;
    };
    for (const Case& c : {Case{"read to its end", Then::runs, ScreenExportOutcome::saved},
                          Case{"cancelled while a page is on its way", Then::cancelled, ScreenExportOutcome::cancelled},
                          Case{"a page that cannot be read", Then::pageFails, ScreenExportOutcome::failed}}) {
        SCOPED_TRACE(c.name);
        // Every case gets its own folder and its own count of save dialogs, so a file left by one
        // cannot be taken for another's. The answer has no extension, and the written file is
        // later found through lastExportPath.
        test::ScriptedTableExports exporting;
        exporting.saveDialog.answer = exporting.dir.filePath(QStringLiteral("credit"));
        AuditPageServices s = services(QStringLiteral("client"), 5);
        s.exporter = &exporting.exporter;
        // The window owns the view, so resetting it destroys both and the plain pointer must not
        // be used after that. It has to be shown, because a Qt widget is visible only when its
        // parents are, and the progress is checked with isVisible.
        auto window = std::make_unique<QWidget>();
        auto* view = new CreditHistoryReportView(s, CreditHistoryReportView::Mode::page, window.get());
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(test::waitUntil([&] { return held(*view) == CreditHistoryRemoteDataSource::kPageSize; }));
        ASSERT_TRUE(test::waitUntil([&] { return !view->loadStatus().loading; }));
        // The captured requests pile up over the cases, so later checks compare with this number
        // and not with a fixed one.
        const qsizetype asked = server().captured(path).size();
        // The stall or the error is set after the first page has loaded and for one request, so it
        // strikes the export's first read and not the table's own load.
        if (c.then == Then::cancelled)
            controls().stall(QStringLiteral("GET"), path, 1);
        if (c.then == Then::pageFails)
            controls().answer(QStringLiteral("GET"), path, 500, sandbox::TestBody::json, {}, 1);

        // The export starts within this call, before anything waits on it, which is why its
        // progress can be checked on the very next line.
        auto running = view->exportReport(TableExportService::Format::xlsx);
        EXPECT_TRUE(view->exportProgress()->isVisible()) << "the reading shows as the export's progress";
        if (c.then == Then::cancelled) {
            // The click comes after the server has received the export's request, so the cancel
            // meets a read that is under way and not an export that has yet to ask.
            ASSERT_TRUE(test::waitUntil([&] { return server().captured(path).size() > asked; }));
            auto* cancel = view->exportProgress()->findChild<QAbstractButton*>(QStringLiteral("list_export_cancel"));
            ASSERT_NE(cancel, nullptr);
            cancel->click();
        }
        EXPECT_EQ(test::runTask(std::move(running)), c.outcome);
        EXPECT_FALSE(view->exportProgress()->isVisible());
        // The further pages go to the file alone. If the export fed them to the table, the
        // finished case would hold 250 rows here.
        EXPECT_EQ(held(*view), CreditHistoryRemoteDataSource::kPageSize) << "the table holds what it loaded";
        view->flushFigures();
        EXPECT_EQ(view->recordCount(), all);
        const QStringList files = QDir(exporting.dir.path()).entryList(QDir::Files);
        if (c.then != Then::runs) {
            // The place to save is asked for after the reading is done, so an export that is
            // cancelled or fails never opens the dialog.
            EXPECT_EQ(exporting.saveDialog.calls, 0);
            EXPECT_TRUE(files.isEmpty()) << files.join(' ').toStdString();
            auto* toast = qobject_cast<ModernToastCard*>(AppToast::current(view));
            if (c.then == Then::pageFails) {
                // The error may appear a little after the task has ended, so it is waited for and
                // the card is fetched again; the pointer taken above may still be null.
                ASSERT_TRUE(test::waitUntil([&] { return AppToast::current(view) != nullptr; }));
                toast = qobject_cast<ModernToastCard*>(AppToast::current(view));
                ASSERT_NE(toast, nullptr);
                EXPECT_EQ(toast->options().kind, ModernToastKind::error);
                EXPECT_TRUE(toast->options().message.startsWith(
                    QStringLiteral("Failed to export spreadsheet: not every row could be read.")))
                    << toast->options().message.toStdString();
            } else {
                EXPECT_EQ(toast, nullptr) << "a cancel says nothing";
            }
            // The view goes first and the requests still open are ended after it, so a stalled
            // read does not carry over into the next case. The toast is found through the view, so
            // it has to be checked before this.
            window.reset();
            endRequestsInFlight();
            continue;
        }
        ASSERT_EQ(exporting.saveDialog.calls, 1);
        ASSERT_TRUE(QFileInfo::exists(view->lastExportPath()));
        // An xlsx file is a zip archive, so the sheet can be read as plain XML with the unzip
        // tool, which must be installed where the test runs. Rows are counted in the sheet, while
        // the texts are looked up in the shared strings.
        const QString sheet = test::runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), view->lastExportPath(),
                                                                      QStringLiteral("xl/worksheets/sheet1.xml")});
        const QString strings = test::runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), view->lastExportPath(),
                                                                        QStringLiteral("xl/sharedStrings.xml")});
        EXPECT_EQ(sheet.count(QStringLiteral("<row ")), all + 2) << "the title, the header and every movement";
        // Shared strings keep a repeated text once, so this count works because every booked text
        // is different. The angle brackets match a whole text: without them a search for Bulk 1
        // would also hit Bulk 10.
        EXPECT_EQ(strings.count(QRegularExpression(QStringLiteral(">Bulk \\d+<"))), kBooked);
        EXPECT_TRUE(strings.contains(QStringLiteral(">Bulk 0<"))) << "the oldest, on the last page";
        EXPECT_EQ(server().captured(path).size(), asked + 2) << "the two pages after the first, once each";
        window.reset();
        endRequestsInFlight();
    }
}

} // namespace
} // namespace brakenvale
