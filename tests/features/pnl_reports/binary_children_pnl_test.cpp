// The binary children report: its lenient readers, the bill period rule, and a reset that loads
// the children and the own share together (a failed share left out, a failed children read the
// error).
#include "features/pnl_reports/data/binary_children_pnl_remote_data_source.h"
#include "features/pnl_reports/presentation/binary_children_pnl_bloc.h"
#include "tests/support/json_text.h"
#include "tests/support/run_task.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace brakenvale;
using namespace brakenvale::test;

namespace {

// Wraps a ready result as the task that the bloc's loader must return. The parameter is taken by
// value because a coroutine keeps its own copy in its frame; a reference could outlive what it
// refers to.
QCoro::Task<Result<BinaryChildrenPnlResult>> binaryChildren(Result<BinaryChildrenPnlResult> r) {
    co_return r;
}
QCoro::Task<Result<BinaryOurPlShare>> binaryShare(Result<BinaryOurPlShare> r) {
    co_return r;
}

} // namespace

TEST(BinaryChildrenPnlRecords, LenientRowsBillPeriodAndTotals) {
    // A profile id of 0 is no id, so the first row uses "x7", while the second takes its id from
    // the profile id. The trimmed role sub_master can be drilled into and CLIENT cannot. The third
    // row's can_drill is unreadable and stays false despite the role MASTER. The 7 is no object
    // and is skipped.
    const BinaryChildrenPnlResult r = BinaryChildrenPnlResult::fromApi(jsonObject(R"({
        "records": [
            {"child_profile_id": 0, "id": "x7", "child_role": " sub_master "},
            {"child_profile_id": "15", "child_role": "CLIENT", "realized_pnl": "-40.5"},
            {"childProfileId": 3, "role": "MASTER", "can_drill": "yes"},
            7
        ],
        "total_record_count": 9,
        "bill_period": {"period_start": " 2026-12-07 ", "status": "open"}})"));
    ASSERT_EQ(r.records.size(), 3);
    EXPECT_EQ(r.records[0].id, "x7");
    EXPECT_TRUE(r.records[0].canDrill);
    EXPECT_EQ(r.records[1].id, "15");
    EXPECT_FALSE(r.records[1].canDrill);
    EXPECT_DOUBLE_EQ(r.records[1].realisedPnl, -40.5);
    EXPECT_FALSE(r.records[2].canDrill) << "\"yes\" is no flag";
    // The server's count is kept even though only three rows were read; it is counted from the
    // rows only when absent, as in the next reply.
    EXPECT_EQ(r.totalRecordCount, 9);
    ASSERT_TRUE(r.billPeriod.has_value());
    EXPECT_EQ(r.billPeriod->from, "2026-12-07");
    EXPECT_TRUE(r.billPeriod->to.isEmpty());
    EXPECT_FALSE(r.billPeriod->settlementPeriodId.has_value());

    // A status alone makes no bill period, whereas a start date without an end was enough above.
    const BinaryChildrenPnlResult onlyStatus =
        BinaryChildrenPnlResult::fromApi(jsonObject(R"({"records": [{}, {}, {}], "bill_period": {"status": "x"}})"));
    EXPECT_FALSE(onlyStatus.billPeriod.has_value());
    EXPECT_EQ(onlyStatus.totalRecordCount, 3);

    EXPECT_DOUBLE_EQ(BinaryOurPlShare::fromApiRoot(jsonObject(R"({"success": true, "our_pnl": "12.5"})")).ourPnl, 12.5);
    // The two readers fail at different steps: this reply claims success but its data is no
    // object, while the empty one below has no success flag and gets the general text.
    EXPECT_EQ(BinaryChildrenPnlRemoteDataSource::readChildrenReply(jsonObject(R"({"success": true, "data": []})"))
                  .failure()
                  .message(),
              "Binary profit and loss report response is missing payload.");
    EXPECT_EQ(BinaryChildrenPnlRemoteDataSource::readOurShareReply(QJsonObject{}).failure().message(),
              "Failed to fetch our binary P/L share.");
}

TEST(BinaryChildrenPnlBloc, ResetLoadsChildrenAndOwnShare) {
    BinaryChildrenPnlResult result;
    result.records = {BinaryChildrenPnlReport{.id = "4", .childProfileId = 4, .realisedPnl = 100}};
    result.summary.realisedPnl = 100;
    // The expected state is compared whole, and members not named in a row keep their defaults. So
    // a failed share must leave ourPnl unset with no error text, and a failed children read must
    // leave out the share of 5 that did load.
    struct Case {
        Result<BinaryChildrenPnlResult> children;
        Result<BinaryOurPlShare> share;
        BinaryChildrenPnlState expected;
    };
    const Case cases[] = {
        {result,
         BinaryOurPlShare{.ourPnl = -30},
         {.status = LoadStatus::loaded, .rows = result.records, .summary = result.summary, .ourPnl = -30.0}},
        {result,
         ServerFailure("down"),
         {.status = LoadStatus::loaded, .rows = result.records, .summary = result.summary}},
        {ServerFailure("Failed to fetch binary profit and loss report."),
         BinaryOurPlShare{.ourPnl = 5},
         {.status = LoadStatus::failure, .errorMessage = "Failed to fetch binary profit and loss report."}},
    };
    for (const Case& c : cases) {
        // A new bloc for each row starts from the initial state. The loaders hold c by reference,
        // which is fine as the table outlives the bloc.
        BinaryChildrenPnlBloc bloc([&c] { return binaryChildren(c.children); }, [&c] { return binaryShare(c.share); });
        EXPECT_EQ(bloc.state().status, LoadStatus::initial);
        bloc.add(ResetBinaryChildrenPnlFilters{});
        // The event may not have been handled when add() returns, so waiting only for the end of
        // loading could succeed at once in the initial state.
        ASSERT_TRUE(waitUntil(
            [&] { return bloc.state().status != LoadStatus::initial && bloc.state().status != LoadStatus::loading; }));
        EXPECT_EQ(bloc.state(), c.expected);
    }
}
