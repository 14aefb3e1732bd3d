// The deal readers: the deals page and its deals, a deal's detail and its orders, and the deals
// client's replies as it judges them (any body: an object, its "data", a bare value), over
// structured JSON built from the fuzz bytes.
#include "features/deals/data/deals_replies.h"
#include "features/deals/domain/deal.h"
#include "features/deals/domain/deal_detail.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

BV_FUZZ_TARGET(data) {
    static const QStringList kDealKeys = fuzzKeys(
        "success message data records deals orders pageNumber pageSize totalRecords id deal_id symbol exchange side "
        "order_type quantity qty price open_price close_price pnl brokerage opened_at closed_at executed_at "
        "created_at position username");
    const QDateTime now = fuzzNow();
    // The last byte picks the form: a reply's text as the server sends it (the seeds), or JSON
    // built from the bytes.
    const QJsonObject root = fuzzObjectOrText(data, kDealKeys);
    const Result<DealsPage> page = DealsPageReader::fromApiRoot(root, now);
    if (page.isOk()) {
        for (const Deal& deal : page.value().deals)
            (void)DealReader::toJson(deal);
    }
    (void)DealReader::fromJson(root, now);
    const Result<DealDetail> detail = DealDetailReader::fromApiRoot(root, now);
    if (detail.isOk()) {
        for (const DealOrder& order : detail.value().orders) {
            (void)DealDurationTradeUiMapper::typeFromOrder(order);
            (void)DealDurationTradeUiMapper::qtyFromOrder(order);
            (void)DealDurationTradeUiMapper::priceFromOrder(order);
            (void)DealDurationTradeUiMapper::executionDateTimeFromOrder(order);
            (void)DealDurationTradeUiMapper::pnlFromOrder(detail.value(), order);
        }
    }
    const QJsonObject position = root.value(QLatin1String("position")).toObject();
    (void)DealDetailReader::orderFromPosition(position, root, now);
    (void)DealDetailReader::orderFromDealLeg(root, now, true);

    for (const QJsonValue& body : {QJsonValue(root), root.value(QLatin1String("data")),
                                   root.value(QLatin1String("message")), root.value(QLatin1String("success"))}) {
        const Result<DealsPage> read = dealsPageFromReply(body, now);
        if (read.isFailure())
            BV_FUZZ_CHECK(!read.failure().message().trimmed().isEmpty());
        const Result<DealDetail> one = dealDetailFromReply(body, now);
        if (one.isFailure())
            BV_FUZZ_CHECK(!one.failure().message().trimmed().isEmpty());
    }
}
