// The position readers: the positions page and its records, the net summary, the equity book's
// amounts and the bulk close and roll-over replies, over structured JSON built from the fuzz bytes.
#include "features/positions/domain/position_records.h"
#include "fuzz/fuzz_support.h"

#include <cmath>

using namespace brakenvale;
using namespace brakenvale::fuzz;

BV_FUZZ_TARGET(data) {
    static const QStringList kPositionKeys =
        fuzzKeys("data records positions pageNumber pageSize totalRecords hasNextPage id symbol symbol_id profile_id "
                 "exchange quantity net_qty avg_price price realized_pnl brokerage summary open_positions updated_at "
                 "closed_records our_pnl our_brk user_count "
                 "created_at username success failed total");
    const QDateTime now = fuzzNow();
    // The last byte picks the form: a reply's text as the server sends it (the seeds), or JSON
    // built from the bytes.
    const QJsonObject root = fuzzObjectOrText(data, kPositionKeys);
    const Result<PositionsPage> page = PositionsPageModel::fromApiRoot(root);
    if (page.isOk()) {
        for (const PositionRecord& record : page.value().records)
            (void)PositionToNetPositionMapper::fromPositionRecord(record, now);
    }
    const PositionRecord record = PositionRecord::fromJson(root);
    (void)PositionToNetPositionMapper::fromPositionRecord(record, now);
    (void)PositionSummaryModel::fromJson(root);
    (void)PositionsNetSummaryModel::fromApiRoot(root, now);
    (void)NetPosition::fromNetSummaryJson(root, now);
    (void)NetPosition::fromClosedSummaryJson(root, now);
    (void)NetPositionUsernameResolver::fromJson(root);
    (void)ProfitAndLossOpenPosition::parseList(root.value(QLatin1String("open_positions")));
    BV_FUZZ_CHECK(std::isfinite(EquityBookAmounts::parse(root.value(QLatin1String("realized_pnl")))) ||
                  root.value(QLatin1String("realized_pnl")).isDouble());
    (void)BulkClosePositionsResult::fromApiRoot(root);
    (void)BulkRolloverPositionsResult::fromApiRoot(root);
}
