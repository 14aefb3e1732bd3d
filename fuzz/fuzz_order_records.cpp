// The order record and the orders page readers: every field lenient, the page figures read as
// their fallbacks when no int holds them, over structured JSON built from the fuzz bytes.
#include "features/orders/domain/order_record_model.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

BV_FUZZ_TARGET(data) {
    static const QStringList kOrderKeys =
        fuzzKeys("data records pageNumber pageSize totalRecordCount total_records hasNextPage id symbol quantity "
                 "price stop_price order_type side status profile_id brokerage_lot_size spread_pct rejected_by "
                 "deleted_by cancelled_by user username created_at exchange");
    // The last byte picks the form: a reply's text as the server sends it (the seeds), or JSON
    // built from the bytes.
    const QJsonObject root = fuzzObjectOrText(data, kOrderKeys);
    const Result<OrdersPage> page = OrdersPageModel::fromApiRoot(root);
    if (page.isOk()) {
        const QJsonValue records = root.value(QLatin1String("data")).toObject().value(QLatin1String("records"));
        BV_FUZZ_CHECK(page.value().records.size() <= (records.isArray() ? records.toArray().size() : 0));
    } else {
        BV_FUZZ_CHECK(!root.value(QLatin1String("data")).isObject());
    }
    (void)OrderRecordModel::fromJson(root);
    (void)OrderRecordModel::actorUsername(root.value(QLatin1String("user")), QStringLiteral("x"));
}
