/*
 * Checks the bill comparison below its page: how JSON becomes entries and pages, and how the bloc
 * loads, merges and discards them. The reader tests feed JSON text straight to the parsing
 * functions. The bloc tests send events to a bloc built over fake repositories and wait for its
 * state to settle. The fake gives each row an id that contains its settlement period, so a row
 * that came from the wrong period can be told from its id alone.
 */
#include "features/settlement/presentation/bill_comparison_bloc.h"
#include "tests/features/settlement/settlement_fakes.h"
#include "tests/support/decimal_text.h"
#include "tests/support/json_text.h"
#include "tests/support/run_task.h"

#include <QCoroTimer>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using std::chrono::milliseconds;

TEST(BillComparisonReaders, AmountsDifferencesAndFallbacks) {
    // Several fields come under two spellings. The snake_case one wins when it has a value, so
    // bill_total gives 12.5 and not 99; null for bill_brk and the empty root_master_username fall
    // through to the camelCase spelling.
    const BillComparisonEntry e = BillComparisonEntry::fromJson(jsonObject(R"({
        "profile_id": "17", "username": "u17", "parentUsername": " p ", "root_master_username": "",
        "rootMasterUsername": "root", "bill_total": "12.5", "billTotal": 99, "bill_brk": null, "billBrk": 99,
        "bill_net_total": "1,234.50", "settlement_total": 0.1, "pl_diff": 0.00009, "brk_diff": -0.0001,
        "net_diff": 0})"));
    EXPECT_EQ(e.profileId, 17);
    EXPECT_EQ(e.parentUsername, QStringLiteral("p"));
    EXPECT_EQ(e.rootMasterUsername, QStringLiteral("root"));
    EXPECT_EQ(e.billTotal, decimalAmount("12.5"));
    EXPECT_EQ(e.billBrk, decimalAmount("99"));
    EXPECT_EQ(e.billNetTotal, DecimalAmount()) << "grouped digits are no number";
    EXPECT_EQ(e.settlementTotal, decimalAmount("0.1"));
    // The tolerance is tested from both sides and without regard to sign: 0.00009 still agrees,
    // while -0.0001 is already a mismatch.
    EXPECT_FALSE(e.isTotalMismatch());
    EXPECT_TRUE(e.isBrokerageMismatch());
    EXPECT_EQ(e.comparisonType(), QStringLiteral("Mismatch"));

    // A difference that does not read cannot be shown to agree.
    const BillComparisonEntry broken =
        BillComparisonEntry::fromJson(jsonObject(R"({"bill_total": "abc", "pl_diff": "abc", "brk_diff": 0})"));
    // An unreadable amount becomes the default amount, but an unreadable difference is remembered
    // as a mismatch. An absent difference, as in the last check, does count as agreeing.
    EXPECT_EQ(broken.billTotal, DecimalAmount());
    EXPECT_TRUE(broken.isTotalMismatch());
    EXPECT_FALSE(broken.isAllGood());
    EXPECT_TRUE(BillComparisonEntry::fromJson(jsonObject(R"({"pl_diff": 0})")).isAllGood());

    // Amounts are shown with four decimals. In both signs the dropped 5 rounds away from zero:
    // 1.23455 gives 1.2346 and -1.23455 gives -1.2346.
    const QList<std::pair<const char*, const char*>> shown = {
        {"1234.5", "1234.5000"}, {"-0.25", "-0.2500"}, {"0", "0.0000"}, {"1.23455", "1.2346"}, {"-1.23455", "-1.2346"}};
    for (const auto& [in, out] : shown)
        EXPECT_EQ(billComparisonAmountText(decimalAmount(in)), QString::fromLatin1(out)) << in;
}

TEST(BillComparisonReaders, ReplyJudging) {
    // Reduces a reply to "ok" or its failure message. The 3 is the page that was asked for, which
    // the reader uses when the reply names none.
    const auto outcome = [](const char* body) {
        const Result<BillComparisonPageData> read = readBillComparisonReply(jsonObject(body), 3);
        return read.isOk() ? std::string("ok") : read.failure().message().toStdString();
    };
    EXPECT_EQ(outcome(R"({"success": false})"), "Failed to fetch settlement bill comparison.");
    // Success must be the JSON boolean; the text "true" is refused even though a payload is there.
    EXPECT_EQ(outcome(R"({"success": "true", "data": {}})"), "Failed to fetch settlement bill comparison.");
    EXPECT_EQ(outcome(R"({"success": true, "data": []})"), "Bill comparison response is missing payload.");
    EXPECT_EQ(outcome(R"({"error": "Request timed out."})"), "Request timed out.");
    // The bare 5 is no record and is skipped, leaving one row. Page number and size take their
    // fallbacks, and hasNextPage stays false although 250 records are reported, so it is not
    // worked out from the total.
    const Result<BillComparisonPageData> page = readBillComparisonReply(
        jsonObject(R"({"success": true, "data": {"records": [{"profile_id": 1}, 5], "total_record_count": 250}})"), 3);
    ASSERT_TRUE(page.isOk());
    EXPECT_EQ(page.value().rows.size(), 1);
    EXPECT_EQ(page.value().totalRecordCount, 250);
    EXPECT_EQ(page.value().pageNumber, 3);
    EXPECT_EQ(page.value().pageSize, 100);
    EXPECT_FALSE(page.value().hasNextPage);

    // Numbers no integer holds take the fallbacks; a real is cut toward zero.
    for (const char* number : {"-1e21", "-3.07e20", "9.3e18", "1.7e308", "-1.7e308"}) {
        SCOPED_TRACE(number);
        // Puts the same number into all four integer fields at once. Even the smallest in size,
        // 9.3e18, is above the largest 64-bit integer, about 9.22e18.
        const QByteArray body = QByteArray(R"({"success": true, "data": {"records": [{"profile_id": )") + number +
                                R"(}], "total_record_count": )" + number + R"(, "pageNumber": )" + number +
                                R"(, "pageSize": )" + number + "}}";
        const Result<BillComparisonPageData> hostile = readBillComparisonReply(jsonObject(body.constData()), 3);
        ASSERT_TRUE(hostile.isOk());
        EXPECT_EQ(hostile.value().rows.value(0).profileId, 0);
        EXPECT_EQ(hostile.value().totalRecordCount, 0);
        EXPECT_EQ(hostile.value().pageNumber, 3);
        EXPECT_EQ(hostile.value().pageSize, 100);
    }
    const Result<BillComparisonPageData> real =
        readBillComparisonReply(jsonObject(R"({"success": true, "data": {"records": [{"profile_id": 7.9}]}})"), 1);
    EXPECT_EQ(real.value().rows.value(0).profileId, 7);
}

// Records a request on arrival and counts it as answered after its delay, so `asked` and
// `answered` differ exactly while requests are in flight.
class BillFakeRepository : public BillComparisonRepository {
public:
    QList<GetBillComparisonDataParams> asked;
    std::function<milliseconds(const GetBillComparisonDataParams&)> delay = [](const auto&) { return milliseconds(0); };
    int answered = 0;
    QCoro::Task<Result<BillComparisonPageData>> getBillComparison(GetBillComparisonDataParams params) override {
        asked.append(params);
        // The delay is fixed when the request arrives; replacing `delay` later does not affect
        // requests already waiting.
        const milliseconds wait = delay(params);
        co_await QCoro::sleepFor(wait);
        ++answered;
        BillComparisonPageData page;
        // Page 2 repeats profile 2 of page 1.
        const int first = params.pageNumber == 1 ? 1 : 2;
        // Page 1 gives ids 1, 2, 3 and page 2 gives 2, 3, 4, so the two pages together hold four
        // different profiles.
        for (int id = first; id < first + 3; ++id) {
            BillComparisonEntry e;
            // Carries the period in the id: profile 2 of period 12 becomes 12002, and dividing by
            // 1000 gives 12 back.
            e.profileId = params.settlementPeriodId * 1000 + id;
            e.username = QStringLiteral("u%1-p%2").arg(id).arg(params.pageNumber);
            page.rows.append(e);
        }
        page.totalRecordCount = 5;
        page.pageNumber = params.pageNumber;
        page.hasNextPage = params.pageNumber == 1;
        co_return page;
    }
};

using BillPeriods = test::SettlementPeriodsDesk;

class BillComparisonBlocTest : public ::testing::Test {
protected:
    void SetUp() override {
        rows = std::make_shared<BillFakeRepository>();
        periods = std::make_shared<BillPeriods>();
        // Listed out of order, with one open period and one status in lower case with spaces, so
        // that sorting, filtering and status matching all have something to do.
        periods->periods = {{7, "2025-01-06", "2025-01-12", "CLOSED"},
                            {12, "2025-02-17", "2025-02-23", " closed "},
                            {13, "2025-02-24", "2025-03-02", "OPEN"},
                            {9, "2025-01-20", "2025-01-26", "CLOSED"}};
    }
    std::unique_ptr<BillComparisonBloc> makeBloc() {
        return std::make_unique<BillComparisonBloc>(std::make_shared<GetBillComparisonData>(rows),
                                                    std::make_shared<GetSettlementPeriodsUseCase>(periods));
    }
    std::shared_ptr<BillFakeRepository> rows;
    std::shared_ptr<BillPeriods> periods;
};

TEST_F(BillComparisonBlocTest, LatestClosedPeriodLoadsAtOnceAndFurtherPagesMergeByProfile) {
    auto bloc = makeBloc();
    bloc->add(LoadBillComparisonInitialEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().comparisonData.size() == 3; }));
    QList<qint64> offered;
    for (const SettlementPeriod& p : bloc->state().periods)
        offered.append(p.settlementPeriodId);
    // Newest first and without the open period 13; " closed " counted as closed, so 12 leads and
    // is the one loaded.
    EXPECT_EQ(offered, (QList<qint64>{12, 9, 7}));
    EXPECT_EQ(rows->asked.first(), (GetBillComparisonDataParams{12, 1, 100}));

    bloc->add(LoadMoreBillComparisonEvent{});
    bloc->add(LoadMoreBillComparisonEvent{}); // one page at a time
    // Both conditions are needed: isLoadingMore is also false before loading starts, and only page
    // number 2 shows that the page has landed.
    ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().isLoadingMore && bloc->state().pageNumber == 2; }));
    EXPECT_EQ(rows->asked.size(), 2);
    QStringList names;
    for (const BillComparisonEntry& e : bloc->state().comparisonData)
        names.append(e.username);
    // Repeated profiles are replaced where they stand, so rows 2 and 3 carry the page 2 names and
    // only profile 4 is appended.
    EXPECT_EQ(names, (QStringList{"u1-p1", "u2-p2", "u3-p2", "u4-p2"})) << "profile 2 is one row";
    bloc->add(LoadMoreBillComparisonEvent{}); // the last page: nothing more is asked
    // Gives an unwanted request time to appear before the count is checked again.
    test::waitUntil([] { return false; }, milliseconds(10));
    EXPECT_EQ(rows->asked.size(), 2);
}

TEST_F(BillComparisonBlocTest, AnAnswerForAnEarlierPeriodOrLoadNeverLands) {
    // Repeated with random delays, because the order in which answers land varies from run to run.
    // The repository is shared by all rounds, so its records are cleared each time.
    for (int round = 0; round < 200; ++round) {
        rows->asked.clear();
        rows->answered = 0;
        auto bloc = makeBloc();
        bloc->add(LoadBillComparisonInitialEvent{});
        ASSERT_TRUE(test::waitUntil([&] { return rows->answered == 1; }));
        // The page of period 12 answers after the one of period 9 was asked for.
        const int slow = int(QRandomGenerator::global()->bounded(1, 4));
        rows->delay = [slow](const GetBillComparisonDataParams& p) {
            return milliseconds(p.settlementPeriodId == 12 ? slow : 0);
        };
        bloc->add(LoadBillComparisonDataEvent{});
        bloc->add(SelectBillComparisonPeriodEvent{9});
        bloc->add(LoadBillComparisonDataEvent{});
        if (round % 2)
            bloc->add(LoadMoreBillComparisonEvent{});
        // Every request must be answered before the state is judged, which also leaves nothing in
        // flight to disturb the next round's counters.
        ASSERT_TRUE(test::waitUntil([&] { return rows->answered == int(rows->asked.size()); }));
        test::waitUntil([] { return false; }, milliseconds(slow + 1));
        for (const BillComparisonEntry& e : bloc->state().comparisonData)
            ASSERT_EQ(e.profileId / 1000, 9) << "round " << round;
        // The next round begins by loading period 12 again, which should answer without the extra
        // delay.
        rows->delay = [](const auto&) { return milliseconds(0); };
    }
}

TEST_F(BillComparisonBlocTest, WithoutAClosedPeriodNothingIsFetchedAndViewSaysSo) {
    periods->periods = {{13, "2025-02-24", "2025-03-02", "OPEN"}};
    auto bloc = makeBloc();
    bloc->add(LoadBillComparisonInitialEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return !bloc->state().isLoadingPeriods; }));
    EXPECT_FALSE(bloc->state().selectedPeriodId);
    bloc->add(LoadBillComparisonDataEvent{});
    ASSERT_TRUE(test::waitUntil([&] { return bloc->state().error.has_value(); }));
    EXPECT_EQ(*bloc->state().error, QStringLiteral("Please select a settlement period."));
    // The message alone is not enough: neither the initial load nor View may send a request
    // without a period.
    EXPECT_TRUE(rows->asked.isEmpty());
}

} // namespace
} // namespace brakenvale
