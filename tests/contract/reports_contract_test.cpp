// The settlement and reports endpoints' contracts: the settlement period and its run, the
// price file, accounting, and every report the client reads, each through the client's own
// data source and the sandbox's own routes over a period the ledger settled.
#include "features/audit_reports/data/spread_report_data_source.h"
#include "features/dashboard/data/dashboard_repository_impl.h"
#include "features/exchange_settings/data/exchange_settings_repository_impl.h"
#include "features/pnl_reports/data/binary_children_pnl_remote_data_source.h"
#include "features/pnl_reports/data/pnl_report_remote_data_source.h"
#include "features/pnl_reports/data/position_summary_remote_data_source.h"
#include "features/pnl_reports/data/script_position_remote_data_source.h"
#include "features/pnl_reports/data/user_wise_pnl_remote_data_source.h"
#include "features/pnl_reports/data/weekly_profit_loss_remote_data_source.h"
#include "features/settings_views/data/client_breakdown_remote_data_source.h"
#include "features/settlement/data/bhav_copy_repository_impl.h"
#include "features/settlement/data/bill_comparison_repository_impl.h"
#include "features/settlement/data/settlement_progress_repository_impl.h"
#include "features/settlement/data/settlement_root_summary_remote_data_source.h"
#include "features/settlement_reports/data/settlement_bill_remote_data_source.h"
#include "features/settlement_reports/data/settlement_report_remote_data_source.h"
#include "features/settlement_reports/data/users_bill_summary_remote_data_source.h"
#include "features/tools/data/total_volume_repository_impl.h"
#include "sandbox/ledger.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/xlsx_workbook.h"
#include "tests/contract/contract_table.h"

#include <QDateTime>
#include <QJsonArray>

namespace brakenvale {
namespace {

using test::contractCall;
using test::ContractFixture;
using test::ContractRow;

// These prefixes build both the path column of the table rows and the raw requests the helpers
// send, so a row and the read-back that checks its effect stay on the same route. A row's path is
// the bare route, with {id} standing for a variable segment; query strings appear only in the raw
// requests.
const QString kSettlement = QStringLiteral("/api/v1/admin/settlement");
const QString kBhavcopy = QStringLiteral("/api/v1/admin/bhavcopy");
const QString kReports = QStringLiteral("/api/v1/reports");

// Looks a period up by status in the sandbox's own list rather than through a route. The loop does
// not stop at a match, so of several periods with the status the one listed last wins; with closed
// periods 3 and 4 listed in that order it gives 4. No match gives 0, which callers pass on as an
// id.
qint64 periodWith(ContractFixture& f, const QString& status) {
    qint64 id = 0;
    for (const sandbox::SettlementDeskPeriod& p : sandbox::settlementDeskPeriods(f.sandbox()))
        if (p.status == status)
            id = p.id;
    return id;
}

// The first day of the open period.
QDate periodStart(ContractFixture& f) {
    // Returns at the first open period, where periodWith keeps the last, so the two describe the
    // same period only while a single one is open. With none open the date is null, adding days to
    // it leaves it null, and its text is empty.
    for (const sandbox::SettlementDeskPeriod& p : sandbox::settlementDeskPeriods(f.sandbox()))
        if (p.status == QStringLiteral("OPEN"))
            return QDate::fromString(p.start, Qt::ISODate);
    return {};
}

// The client's trades and a resting MCX order, settled at once when asked, with GOLD priced on
// the period's first day and priced again the day after: a run closing MCX on the first day
// settles at the first price.
void readyToSettle(ContractFixture& f) {
    // Trades and the resting order come first so that a run has both positions and an unfilled
    // order of profile 5 to deal with. The order is a one-lot GOLD limit at 60000, well away from
    // the 71000.5 and 72000.5 closes loaded below.
    f.placeClientTrades();
    sandbox::EngineOrderRequest resting;
    resting.profileId = 5;
    resting.symbol = QStringLiteral("GOLD");
    resting.type = sandbox::EngineOrderType::limit;
    resting.lots = 1;
    resting.price = 60000;
    sandbox::TradingEngine::of(f.sandbox())->place(resting);
    // The pace has to be set before the run is started: settledBooks reads the books straight
    // after the run's answer, so it relies on the settlement being finished by then.
    sandbox::setSettlementRunPace(f.sandbox(), 0, 0);
    // Loads a one-symbol price file through the client's own import, so the run settles at prices
    // that came in by the real upload path. The repository is a local object, and runTask
    // completes the import before it goes out of scope.
    const auto load = [&f](const QDate& day, const char* csv) {
        BhavCopyRepositoryImpl prices(f.requests().apiType(), f.requests().api());
        test::runTask(
            prices.importBhavCopy(ImportBhavCopyParams{QStringLiteral("MCX"), day.toString(Qt::ISODate),
                                                       QStringLiteral("mcx.csv"), std::nullopt, QByteArray(csv)}));
    };
    // The two closes differ on purpose of the check: a run that picked the wrong day would settle
    // GOLD at 72000.5 instead of 71000.5, and the bill read afterwards would show it.
    load(periodStart(f), "symbol,exchange,close\nGOLD,MCX,71000.5\n");
    load(periodStart(f).addDays(1), "symbol,exchange,close\nGOLD,MCX,72000.5\n");
}

// What a settlement run leaves: the run as it answered, the periods, the bill of the period
// settled, the client's figures of the next period (what it carried) and its orders.
QJsonValue settledBooks(ContractFixture& f) {
    // The settled period's id comes from the run's own answer, because after the run the status of
    // that period may have moved on and a lookup by OPEN could find another. If the answer carries
    // no id, toInteger gives 0 and the bill is requested for period 0.
    const qint64 settled =
        f.lastAnswer().body[QLatin1String("data")][QLatin1String("settlement_period_id")].toInteger();
    // Braced elements are evaluated left to right, so the run's body is taken before the first of
    // the further requests is sent. Keep it first, and keep the id above read ahead of this list,
    // since both depend on the run still being the last answer.
    return QJsonArray{f.lastAnswer().body, f.get(kSettlement + QStringLiteral("/periods")),
                      f.get(kReports +
                            QStringLiteral("/settlement/bill-comparison?pageNumber=1&pageSize=10&"
                                           "settlement_period_id=") +
                            QString::number(settled)),
                      f.get(kReports + QStringLiteral("/users/pnl?pageNumber=1&pageSize=100&profile_id=5")),
                      f.get(QStringLiteral("/api/v1/orders?profile_id=5&pageSize=100"))};
}

// The latest closed period settled with a round trip each of the client and the master.
void settleClosedPeriod(ContractFixture& f) {
    // Profile 5 is the client and 3 the master. Rows that use this setup look their period up with
    // the same CLOSED search, so the period they ask about is the one that was filled here.
    sandbox::ledgerSeedSettledPeriod(f.sandbox(), periodWith(f, QStringLiteral("CLOSED")), {5, 3});
}

// Separate from the source template below because this repository takes a third argument, an
// exchange settings repository. Both are built on the same requests object of the fixture, so
// calls made through either go out by the same api.
std::shared_ptr<SettlementProgressRepositoryImpl> progress(ContractFixture& f) {
    return std::make_shared<SettlementProgressRepositoryImpl>(
        f.requests().apiType(), f.requests().api(),
        std::make_shared<exchange_settings::ExchangeSettingsRepositoryImpl>(f.requests().apiType(),
                                                                            f.requests().api()));
}

// Works for a class that can be built from an api type and an api, in that order. The rows capture
// the returned pointer by value in the call they build, which keeps the source alive for as long
// as that call object exists.
template <class Source>
std::shared_ptr<Source> source(ContractFixture& f) {
    return std::make_shared<Source>(f.requests().apiType(), f.requests().api());
}

// The first client the demo broker introduced.
qint64 brokerClient(ContractFixture& f) {
    // Sends a request each time it is called, so it must run before the call a row is about, not
    // after it. The rows may sit directly in data as an array, or under data.records; both shapes
    // are accepted. With neither, or with an empty list, the result is 0.
    const QJsonValue data = f.get(QStringLiteral("/api/v1/brokers/4/clients")).toObject().value(QLatin1String("data"));
    const QJsonArray rows = data.isArray() ? data.toArray() : data.toObject().value(QLatin1String("records")).toArray();
    return rows.isEmpty() ? 0 : rows.first().toObject().value(QLatin1String("client_profile_id")).toInteger();
}

// Today in India, the settlement's day, whatever zone the machine is in (the machine's own day may
// already fall in the next settlement week).
QString indiaToday() {
    // India keeps a fixed offset of 5 hours 30 minutes without daylight saving, so adding 19800
    // seconds to UTC and taking the date is enough. At 20:00 UTC on the 3rd the sum is 01:30 on
    // the 4th, and the 4th is returned.
    return QDateTime::currentDateTimeUtc().addSecs(5 * 3600 + 30 * 60).date().toString(Qt::ISODate);
}

// Today's MCX price file with GOLD in it, imported as the client does.
void importGold(ContractFixture& f) {
    // The date comes from indiaToday, the same function the readiness and price rows use, so the
    // file lands on the day those rows ask about. Importing under the machine's local date could
    // leave them looking at a day without prices.
    auto s = source<BhavCopyRepositoryImpl>(f);
    test::runTask(
        s->importBhavCopy(ImportBhavCopyParams{QStringLiteral("MCX"), indiaToday(), QStringLiteral("mcx.csv"),
                                               std::nullopt, QByteArray("symbol,exchange,close\nGOLD,MCX,71000.5\n")}));
}

// A recognition, then one for every root master of the same period: refused when the first
// already covered them all.
QJsonValue recognizedThenAll(ContractFixture& f) {
    // The first answer is copied before the second request goes out, because lastAnswer would then
    // speak of the later one.
    const ContractFixture::Answer first = f.lastAnswer();
    // This request names no root master, unlike the client's recognition, which names 3. Only its
    // status goes into the result, so the wording of its answer plays no part in the comparison,
    // while the first recognition counts with both status and body.
    const ContractFixture::Answer all =
        f.send(QStringLiteral("POST"), QStringLiteral("/api/v1/accounting/settlement-books/recognize"),
               QJsonObject{{"settlement_period_id", periodWith(f, QStringLiteral("CLOSED"))}, {"remark", "all"}});
    return QJsonArray{first.status, first.body, all.status};
}

// Adds no state or setup of its own; it gives the tests below a suite name while the shared
// fixture does the work.
class ReportsContract : public ContractFixture {};

TEST_F(ReportsContract, TheSettlementPeriodAndItsRun) {
    // What the sandbox made of a halt, a queued run or a recognition is its answer.
    const auto answered = [](ContractFixture& f) { return f.lastAnswer().body; };
    // A row gives its name, method, route and client call, then an optional function whose result
    // stands for the effect of the call. Next come two lists of exceptions, the first about fields
    // of the answer and the second about fields of the request, each written as a field name and
    // the reason after a colon. The last slot is a setup function. Trailing slots may be left out,
    // and an empty {} holds the place of a skipped one.
    checkAll({
        {"GET /admin/settlement/periods",
         "GET",
         kSettlement + QStringLiteral("/periods"),
         [](ContractFixture& f) {
             // The outer function builds the call and the inner one makes it. What sits in the
             // inner capture list is therefore worked out when the call is built, and what sits in
             // its body when the call is made.
             return contractCall<Result<QList<SettlementPeriod>>>(
                 [s = progress(f)] { return s->getSettlementPeriods(); });
         },
         {},
         {test::kReadMessage}},
        {"GET /admin/settlement/period/current",
         "GET",
         kSettlement + QStringLiteral("/period/current"),
         [](ContractFixture& f) {
             return contractCall<Result<SettlementPeriod>>(
                 [s = progress(f)] { return s->getCurrentSettlementPeriod(); });
         },
         {},
         {test::kReadMessage}},
        {"POST /admin/settlement/halt",
         "POST",
         kSettlement + QStringLiteral("/halt"),
         [](ContractFixture& f) {
             // The open period is looked up while the call is built, ahead of the halt request
             // itself, so nothing the halt does to the period can change which id is sent.
             // Exchange 2 is the MCX of the other rows.
             return contractCall<Result<SettlementHaltResult>>(
                 [s = progress(f), period = periodWith(f, QStringLiteral("OPEN"))] {
                     return s->haltSettlementMarkets(HaltSettlementMarketsParams{period, {1, 2}});
                 });
         },
         answered,
         {test::kReadMessage}},
        {"GET /admin/settlement/bhavcopy/readiness",
         "GET",
         kSettlement + QStringLiteral("/bhavcopy/readiness"),
         [](ContractFixture& f) {
             return contractCall<Result<SettlementBhavcopyReadiness>>([s = progress(f)] {
                 // Exchange 2 is MCX, and the date matches the file importGold has just loaded, so
                 // readiness is asked for a day that has a GOLD price.
                 return s->getSettlementBhavcopyReadiness(GetSettlementBhavcopyReadinessParams{2, indiaToday()});
             });
         },
         {},
         {test::kReadMessage},
         {},
         importGold},
        {"POST /admin/settlement/run-async",
         "POST",
         kSettlement + QStringLiteral("/run-async"),
         [](ContractFixture& f) {
             // The fixture is captured by reference because the body still needs the period's
             // start date, so it has to outlive the call. The id is captured by value beforehand.
             return contractCall<Result<SettlementAsyncRun>>(
                 [s = progress(f), period = periodWith(f, QStringLiteral("OPEN")), &f] {
                     StartSettlementRunAsyncParams params;
                     params.settlementPeriodId = period;
                     params.exchangeIds = {2};
                     // Closing MCX on the period's first day ties the run to the 71000.5 file of
                     // readyToSettle. Moving this date a day on would settle at 72000.5, and a
                     // later date would have no file from that setup.
                     params.exchangeCloseDates = {{2, periodStart(f).toString(Qt::ISODate)}};
                     // The time is given in UTC but aims at the start of a day in India: 18:31 UTC
                     // is 00:01 there on the following day. For a period starting on the 1st this
                     // sends the 9th at 18:31 UTC, which is the 10th at 00:01 in India.
                     params.nextPeriodStart =
                         QDateTime(periodStart(f).addDays(8), QTime(18, 31), Qt::UTC).toString(Qt::ISODate);
                     // With squaring off turned down, open positions are left to be carried into
                     // the next period, and settledBooks reads the client's figures there.
                     params.squareOffPositions = false;
                     return s->startSettlementRunAsync(params);
                 });
         },
         settledBooks,
         {},
         {"dry_run_gate: always false: the client never asks for a dry run"},
         readyToSettle},
        {"GET /admin/settlement/runs/{id}",
         "GET",
         kSettlement + QStringLiteral("/runs/{id}"),
         [](ContractFixture& f) {
             return contractCall<Result<SettlementAsyncRun>>([s = progress(f), &f] {
                 // A status read needs the id of an existing run, so one is started here by a raw
                 // request. Doing it inside the call, before the client's read, leaves the status
                 // request as the last one sent. If the start is refused there is no data.id and
                 // the status of run 0 is requested.
                 const QJsonObject run =
                     f.send(QStringLiteral("POST"), kSettlement + QStringLiteral("/run-async"),
                            QJsonObject{{"settlement_period_id", periodWith(f, QStringLiteral("OPEN"))},
                                        {"exchange_ids", QJsonArray{2}}})
                         .body.toObject()
                         .value(QLatin1String("data"))
                         .toObject();
                 return s->getSettlementRunStatus(run.value(QLatin1String("id")).toInteger());
             });
         },
         {},
         {test::kSuccessByStatus}},
        {"POST /admin/settlement/period-open",
         "POST",
         kSettlement + QStringLiteral("/period-open"),
         [](ContractFixture& f) {
             // The id sent belongs to the period that is already open, so this row exercises how
             // the client reads a refusal; the body of that refusal is also what the row gives as
             // the effect.
             return contractCall<Result<SettlementPeriodOpenResult>>(
                 [s = progress(f), period = periodWith(f, QStringLiteral("OPEN"))] {
                     return s->openSettlementPeriod(OpenSettlementPeriodParams{period});
                 });
         },
         answered,
         {test::kSuccessByStatus},
         {"settlement_period_id: the seed holds no scheduled period, so every id is refused alike"}},
        {"GET /reports/settlement/bill-comparison",
         "GET",
         kReports + QStringLiteral("/settlement/bill-comparison"),
         [](ContractFixture& f) {
             // One page of 100 rows is asked for, ample for the round trips of two profiles that
             // settleClosedPeriod seeds.
             return contractCall<Result<BillComparisonPageData>>(
                 [s = source<BillComparisonRepositoryImpl>(f), period = periodWith(f, QStringLiteral("CLOSED"))] {
                     return s->getBillComparison(GetBillComparisonDataParams{period, 1, 100});
                 });
         },
         {},
         {test::kReadMessage,
          "data.settlement_period_id: the comparison is asked for one period, the one the page shows"},
         {},
         settleClosedPeriod},
        {"GET /accounting/settlement-summary/roots",
         "GET",
         QStringLiteral("/api/v1/accounting/settlement-summary/roots"),
         [](ContractFixture& f) {
             return contractCall<Result<SettlementRootSummaryPage>>(
                 [s = source<SettlementRootSummaryRemoteDataSourceImpl>(f)] {
                     return s->getRootSummaries(GetSettlementRootSummariesParams{});
                 });
         },
         {},
         {test::kReadMessage, "data.rows[].root_master_profile_id: read only when the row has no root_master object, "
                              "which the sandbox always sends"},
         {},
         settleClosedPeriod},
        {"POST /accounting/settlement-books/recognize",
         "POST",
         QStringLiteral("/api/v1/accounting/settlement-books/recognize"),
         [](ContractFixture& f) {
             // The client recognizes the books of root master 3 alone. recognizedThenAll then
             // tries the whole period, so the outcome of that second try depends on what this call
             // covered; changing the 3 here changes what the pair of answers shows.
             return contractCall<Result<QString>>(
                 [s = source<SettlementBooksRecognizerImpl>(f), period = periodWith(f, QStringLiteral("CLOSED"))] {
                     return s->recognizeSettlementBooks(
                         RecognizeSettlementBooksParams{period, QStringLiteral("books closed"), 3});
                 });
         },
         recognizedThenAll,
         {"data.settlement_period_id: the recognition is asked for one period, the one the page shows"},
         {},
         settleClosedPeriod},
    });
}

TEST_F(ReportsContract, ThePriceFile) {
    // The date is fixed once for the whole table and captured by value, so an import and the
    // read-back after it use the same day even if midnight in India passes between them.
    const QString today = indiaToday();
    // Reads the stored prices back by a raw request instead of the client's own reader, so a
    // mistake in that reader cannot hide what an import or update really stored.
    const auto prices = [today](ContractFixture& f) {
        return f.get(kBhavcopy + QStringLiteral("/prices?exchange=MCX&date=") + today + QStringLiteral("&size=20"));
    };
    checkAll({
        {"GET /admin/bhavcopy/sample.csv", "GET", kBhavcopy + QStringLiteral("/sample.csv"),
         [](ContractFixture& f) {
             // Needs no setup and changes nothing, so the row ends after the call and its
             // remaining slots stay empty.
             return contractCall<Result<QList<BhavCopySampleRow>>>(
                 [s = source<BhavCopyRepositoryImpl>(f)] { return s->getBhavCopySampleRows(); });
         }},
        {"POST /admin/bhavcopy/import",
         "POST",
         kBhavcopy + QStringLiteral("/import"),
         [today](ContractFixture& f) {
             // SILVER is included beside GOLD so that the import is checked with more than one
             // data row, and with both a fractional price, 71000.5, and a whole one, 88000.
             return contractCall<Result<BhavCopyImportResult>>([s = source<BhavCopyRepositoryImpl>(f), today] {
                 return s->importBhavCopy(
                     ImportBhavCopyParams{QStringLiteral("MCX"), today, QStringLiteral("mcx.csv"), std::nullopt,
                                          QByteArray("symbol,exchange,close\nGOLD,MCX,71000.5\nSILVER,MCX,88000\n")});
             });
         },
         prices,
         {},
         {"file.filename: a CSV's name is not read; only an .xlsx or .xls name is",
          "file.type: the file is told from its name and first bytes"}},
        {"POST /admin/bhavcopy/import (.xlsx)",
         "POST",
         kBhavcopy + QStringLiteral("/import"),
         [today](ContractFixture& f) {
             // The cells repeat the header and the two prices of the CSV row above, so both
             // formats should lead to the same stored prices. When one table of values is changed,
             // change the other with it.
             const QByteArray workbook = sandbox::xlsxWorkbookOf(
                 {{"symbol", "exchange", "close"}, {"GOLD", "MCX", "71000.5"}, {"SILVER", "MCX", "88000"}});
             return contractCall<Result<BhavCopyImportResult>>(
                 [s = source<BhavCopyRepositoryImpl>(f), today, workbook] {
                     return s->importBhavCopy(ImportBhavCopyParams{QStringLiteral("MCX"), today,
                                                                   QStringLiteral("mcx.xlsx"), std::nullopt, workbook});
                 });
         },
         prices,
         {},
         {"file.filename: a workbook is told by its first bytes before its name",
          "file.type: the file is told from its name and first bytes"}},
        {"POST /admin/bhavcopy/update",
         "POST",
         kBhavcopy + QStringLiteral("/update"),
         [today](ContractFixture& f) {
             // The request carries an exchange and a date but no file. importGold runs as the
             // setup, so a GOLD price for that day is already stored when the update is asked for.
             return contractCall<Result<BhavCopyUpdateResult>>([s = source<BhavCopyRepositoryImpl>(f), today] {
                 return s->updateBhavCopy(UpdateBhavCopyParams{QStringLiteral("MCX"), today});
             });
         },
         prices,
         {},
         {},
         importGold},
        {"GET /admin/bhavcopy/prices",
         "GET",
         kBhavcopy + QStringLiteral("/prices"),
         [today](ContractFixture& f) {
             // Page 1 with 20 rows matches the raw read-back above, and the setup puts a single
             // GOLD row on it.
             return contractCall<Result<BhavCopyPricesResult>>([s = source<BhavCopyRepositoryImpl>(f), today] {
                 return s->getBhavCopyPrices(GetBhavCopyPricesParams{QStringLiteral("MCX"), today, 1, 20});
             });
         },
         {},
         {test::kReadMessage},
         {},
         importGold},
    });
}

TEST_F(ReportsContract, ProfitAndLossAndDashboardReports) {
    // Wraps the fixture's member function in a callable that takes the fixture, the form the setup
    // slot expects. The trades belong to client 5, so reports asked for profile 3 see them from
    // above, as those of a profile below it.
    const auto trade = [](ContractFixture& f) { f.placeClientTrades(); };
    checkAll({
        {"GET /reports/children/pnl",
         "GET",
         kReports + QStringLiteral("/children/pnl"),
         [](ContractFixture& f) {
             return contractCall<Result<ProfitAndLossReportResult>>(
                 [s = source<ProfitAndLossReportRemoteDataSource>(f)] { return s->getProfitAndLossReport(3); });
         },
         {},
         {test::kReadMessage},
         {},
         trade},
        {"GET /reports/children/pnl/summary",
         "GET",
         kReports + QStringLiteral("/children/pnl/summary"),
         [](ContractFixture& f) {
             return contractCall<Result<ProfitAndLossReportResult>>(
                 [s = source<ProfitAndLossReportRemoteDataSource>(f)] { return s->getOurNetSummary(); });
         },
         {},
         {test::kReadMessage},
         {},
         trade},
        {"GET /reports/binary/children/pnl",
         "GET",
         kReports + QStringLiteral("/binary/children/pnl"),
         [](ContractFixture& f) {
             // No setup is named here, so the report is read without the trades that the
             // neighbouring rows place first.
             return contractCall<Result<BinaryChildrenPnlResult>>(
                 [s = source<BinaryChildrenPnlRemoteDataSource>(f)] { return s->getBinaryChildrenPnl(); });
         },
         {},
         {test::kReadMessage}},
        {"GET /reports/positions/summary (symbol wise)",
         "GET",
         kReports + QStringLiteral("/positions/summary"),
         [](ContractFixture& f) {
             // The same route serves three rows of this table: by symbol, by exchange, and for the
             // dashboard. Each goes through a different client method, so a change to the route's
             // answer has to suit all three.
             return contractCall<Result<PositionSummaryPLResult>>([s = source<PositionSummaryRemoteDataSource>(f)] {
                 return s->getSymbolWisePLReport(SymbolWisePLQuery{QStringLiteral("MCX"), QString()});
             });
         },
         {},
         {test::kReadMessage, "data.group_by: the report is asked for one grouping, the one the page shows"},
         {"?groupBy: symbol is the sandbox's default grouping, so only another grouping shows it read",
          "?include_pending_carry: the sandbox's open period always includes the positions carried into it"},
         trade},
        {"GET /reports/positions/summary (exchange wise)",
         "GET",
         kReports + QStringLiteral("/positions/summary"),
         [](ContractFixture& f) {
             return contractCall<Result<PositionSummaryPLResult>>(
                 [s = source<PositionSummaryRemoteDataSource>(f)] { return s->getExchangeWisePLReport(); });
         },
         {},
         {},
         {"?include_pending_carry: the sandbox's open period always includes the positions carried into it"},
         trade},
        {"GET /reports/users/pnl",
         "GET",
         kReports + QStringLiteral("/users/pnl"),
         [](ContractFixture& f) {
             // The window runs from yesterday to tomorrow by the machine's date. The machine's day
             // and India's differ by one at most, so a trade made now falls inside either way: if
             // the machine says the 3rd and India the 4th, the window of the 2nd to the 4th still
             // holds it.
             return contractCall<Result<UserWiseProfitAndLossPage>>([s = source<UserWisePnlRemoteDataSource>(f)] {
                 return s->getUserWiseProfitAndLossReport(
                     UserWisePnlQuery{QDate::currentDate().addDays(-1).toString(Qt::ISODate),
                                      QDate::currentDate().addDays(1).toString(Qt::ISODate), 5},
                     1);
             });
         },
         {},
         {test::kReadMessage, test::kPageSizeEcho},
         {},
         trade},
        {"GET /reports/performance/weekly-summary",
         "GET",
         kReports + QStringLiteral("/performance/weekly-summary"),
         [](ContractFixture& f) {
             return contractCall<Result<WeeklyProfitLossPage>>([s = source<WeeklyProfitLossRemoteDataSource>(f)] {
                 return s->getWeeklyProfitLossReport(QStringLiteral("client"), 1);
             });
         },
         {},
         {test::kReadMessage},
         {"?weeks: every trade of the seed lies in the latest week",
          "?format: json, the only format the client reads and the sandbox's default"},
         trade},
        {"GET /admin/script-position-tracking",
         "GET",
         QStringLiteral("/api/v1/admin/script-position-tracking"),
         [](ContractFixture& f) {
             return contractCall<Result<UserScriptPositionTrackingPage>>(
                 [s = source<ScriptPositionRemoteDataSource>(f)] {
                     // Exchange and symbol are each given by name and by id, and the pairs must
                     // agree: MCX with 2, GOLD with 1. The profile is the client whose trades the
                     // setup places; another one would leave those trades out of the report.
                     ScriptPositionQuery query;
                     query.profileId = 5;
                     query.exchange = QStringLiteral("MCX");
                     query.exchangeId = 2;
                     query.symbol = QStringLiteral("GOLD");
                     query.symbolId = 1;
                     return s->getUserScriptPositionTracking(query, 1);
                 });
         },
         {},
         {test::kReadMessage},
         {},
         trade},
        {"GET /reports/orders/status-summary",
         "GET",
         kReports + QStringLiteral("/orders/status-summary"),
         [](ContractFixture& f) {
             return contractCall<Result<OrderStatusSummary>>([s = source<DashboardRepositoryImpl>(f)] {
                 return s->getOrderStatusSummary(QStringLiteral("2"), QStringLiteral("today"), 3);
             });
         },
         {},
         {test::kReadMessage, "data.period: the summary is asked for one period, the one the tile shows"},
         {"?profile_id: every trade of the seed lies below this profile"},
         trade},
        {"GET /reports/weekly-progress",
         "GET",
         kReports + QStringLiteral("/weekly-progress"),
         [](ContractFixture& f) {
             // Six days back through today makes seven days with both ends counted, for example
             // the 4th to the 10th. The profile sits between the two dates in the argument list,
             // which is easy to misread as start, end, profile.
             return contractCall<Result<WeeklyProgressSummary>>([s = source<DashboardRepositoryImpl>(f)] {
                 return s->getWeeklyProgress(QStringLiteral("2"),
                                             QDate::currentDate().addDays(-6).toString(Qt::ISODate), 3,
                                             QDate::currentDate().toString(Qt::ISODate));
             });
         },
         {},
         {test::kReadMessage, "data.metric: the progress is asked for one metric, trades"},
         {"?metric: trades, the one metric the client asks for and the sandbox's default",
          "?profile_id: every trade of the seed lies below this profile"},
         trade},
        {"GET /reports/positions/summary (dashboard)",
         "GET",
         kReports + QStringLiteral("/positions/summary"),
         [](ContractFixture& f) {
             // Reads the positions summary into the dashboard's own record type, apart from the
             // report page's reader of the same route, so each reader needs its own row.
             return contractCall<Result<QList<DashboardSymbolRecord>>>(
                 [s = source<DashboardRepositoryImpl>(f)] { return s->getSymbolReport(QStringLiteral("2"), 3, 10); });
         },
         {},
         {},
         {"?groupBy: symbol is the sandbox's default grouping, so only another grouping shows it read",
          "?sort_by: the seed's two symbols stand in the same order by every measure",
          "?profile_id: every trade of the seed lies below this profile",
          "?include_pending_carry: the sandbox's open period always includes the positions carried into it"},
         trade},
        {"GET /admin/spread-report",
         "GET",
         QStringLiteral("/api/v1/admin/spread-report"),
         [](ContractFixture& f) {
             return contractCall<Result<SpraedReportPage>>(
                 [s = source<SpraedReportRemoteDataSource>(f)] { return s->getSpraedReportPage(2, 1, 5); },
                 [](const Result<SpraedReportPage>& read) {
                     // Reduces the page to a tuple, which compares element by element. Only the
                     // values named here take part, so a field added to the page has to be added
                     // to this list as well before the row takes notice of it. The tuple holds
                     // copies and does not depend on the page staying alive.
                     return read.map([](const SpraedReportPage& p) {
                         return std::tuple(p.rows, p.pageNumber, p.pageSize, p.totalRecordCount, p.hasNextPage);
                     });
                 });
         },
         {},
         {test::kReadMessage,
          "data.hasNextPage: the seed's rows fit one page, so the page the flag asks for next holds none",
          "data.records[].symbol: the report shows symbol_name"},
         {},
         trade},
    });
}

TEST_F(ReportsContract, SettlementReports) {
    checkAll({
        {"GET /reports/settlement/statement",
         "GET",
         kReports + QStringLiteral("/settlement/statement"),
         [](ContractFixture& f) {
             // The profile comes before the period here, while the bill summary and bill
             // parameters below put the period first. Both are plain integers, so a swapped pair
             // would still compile and merely ask for something else.
             return contractCall<Result<SettlementReport>>(
                 [s = source<SettlementReportRemoteDataSource>(f), period = periodWith(f, QStringLiteral("CLOSED"))] {
                     return s->getSettlementReport(3, period);
                 });
         },
         {},
         {test::kReadMessage,
          "data.settlement_period_id: the statement is asked for one period, the one the page shows"},
         {},
         settleClosedPeriod},
        {"GET /reports/settlement/sharing",
         "GET",
         kReports + QStringLiteral("/settlement/sharing"),
         [](ContractFixture& f) {
             // The week is chosen by its label, not by an id. The report has figures only if the
             // sandbox takes this label to mean the closed period that settleClosedPeriod filled,
             // so the two must keep pointing at the same period.
             return contractCall<Result<SettlementSharingReport>>([s = source<SettlementSharingRemoteDataSource>(f)] {
                 return s->getSettlementSharing(QStringLiteral("Previous Week"), 3);
             });
         },
         {},
         {test::kReadMessage, "data.settlement_period_id: the week is asked for by its choice, which the page shows"},
         {},
         settleClosedPeriod},
        {"GET /reports/settlement/bill-summary",
         "GET",
         kReports + QStringLiteral("/settlement/bill-summary"),
         [](ContractFixture& f) {
             // Asked for master 3 with 100 rows on page 1, so the bill of client 5 below it can
             // appear in the summary.
             return contractCall<Result<UsersBillSummaryPage>>(
                 [s = source<UsersBillSummaryRemoteDataSource>(f), period = periodWith(f, QStringLiteral("CLOSED"))] {
                     return s->getBillSummary(GetBillSummaryDataParams{period, 3, 1, 100});
                 });
         },
         {},
         {test::kReadMessage},
         {},
         settleClosedPeriod},
        {"GET /reports/settlement/bill",
         "GET",
         kReports + QStringLiteral("/settlement/bill"),
         [](ContractFixture& f) {
             // The result is the document's raw bytes and not a parsed record. Client 5 is one of
             // the two profiles the setup settles, so there is a round trip for the bill to show.
             return contractCall<Result<QByteArray>>(
                 [s = source<SettlementBillRemoteDataSource>(f), period = periodWith(f, QStringLiteral("CLOSED"))] {
                     return s->downloadSettlementBill(
                         DownloadSettlementBillParams{period, 5, QStringLiteral("html"), QStringLiteral("regular")});
                 });
         },
         {},
         {},
         {},
         settleClosedPeriod},
        {"GET /reports/broker-fees",
         "GET",
         kReports + QStringLiteral("/broker-fees"),
         [](ContractFixture& f) {
             // The client is looked up while the call is built, so that request goes out before
             // the report's own. The setup uses the same lookup and settles a trade for that
             // client in the same closed period; settleClosedPeriod would not do here, as it fills
             // the period for profiles 5 and 3 instead of the client broker 4 introduced.
             return contractCall<Result<settings_views::ClientBreakdown>>(
                 [s = source<settings_views::ClientBreakdownRepositoryImpl>(f),
                  period = periodWith(f, QStringLiteral("CLOSED")),
                  client = brokerClient(f)] { return s->getClientBreakdown(4, client, period); });
         },
         {},
         {test::kReadMessage},
         {},
         [](ContractFixture& f) {
             // The broker's client traded GOLD in a settled period.
             sandbox::ledgerSeedSettledPeriod(f.sandbox(), periodWith(f, QStringLiteral("CLOSED")),
                                              {int(brokerClient(f))});
         }},
    });
}

} // namespace
} // namespace brakenvale
