// The order entry's readers: the placed order's reply and its record, a symbol's trade context, the margin
// summary, the wallet balance and the wallet replies' envelope, over any JSON body or a reply's
// text.
#include "features/order_entry/data/order_entry_replies.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("success data message error id order_id symbol symbol_id symbol_title title side order_type "
                 "order_kind quantity filled_lots lots price average_price execution_price placement_market_price "
                 "raw_price stop_price status created_at exchange exchange_id exchange_name lot_size tick_size "
                 "expiry_date allow_trade margin_pct margin_amt spread_pct available_margin used_margin "
                 "credit_balance profile_id equity binary_pnl balance");
    const QJsonValue body = fuzzBody(data, kKeys);
    const int status = fuzzStatus(data);

    for (const QJsonValue& value : fuzzBodies(body)) {
        const Result<QJsonObject> envelope =
            walletEnvelope(status, value, QStringLiteral("No payload."), QStringLiteral("Failed."));
        if (envelope.isFailure())
            BV_FUZZ_CHECK(!envelope.failure().message().isEmpty());
        const Result<PlacedOrder> placed = placedOrderFromReply(status, value, QStringLiteral("No answer."));
        if (placed.isFailure())
            BV_FUZZ_CHECK(!placed.failure().message().isEmpty());
    }
    for (const QJsonObject& object : fuzzBodyObjects(body)) {
        (void)placedOrderFromJson(object);
        (void)symbolTradeContextFromApiData(object);
        (void)marginSummaryFromJson(object);
        (void)walletBalanceFromJson(object);
    }
}
