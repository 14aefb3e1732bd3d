#include "features/orders/domain/order_record_model.h"

#include "core/utils/checked_number.h"
#include "features/orders/domain/book_json.h"

#include <QJsonArray>

namespace brakenvale {
namespace {

using bookjson::firstNonEmpty;
using bookjson::textElse;
using bookjson::textOf;

QString orderPlainText(const QJsonObject& map, const char* key) {
    return textOf(map.value(QLatin1String(key)));
}

QString orderNonBlankText(const QJsonValue& value) {
    if (!bookjson::isPresent(value))
        return {};
    const QString t = textOf(value).trimmed();
    return (t.isEmpty() || t == u"null" || t == u"undefined") ? QString() : t;
}

QString orderActorOf(const QJsonValue& value, const QJsonObject* reading) {
    if (!bookjson::isPresent(value))
        return {};
    if (!value.isObject())
        return orderNonBlankText(value);
    const QJsonObject actor = value.toObject();
    const QString name = firstNonEmpty(actor, {"username", "user_name", "userName", "name", "full_name", "fullName"});
    if (!name.isEmpty())
        return name;
    const QString first = textElse(actor, {"first_name", "firstName"}).trimmed();
    const QString last = textElse(actor, {"last_name", "lastName"}).trimmed();
    const QString joined = QString(first + u' ' + last).trimmed();
    if (!joined.isEmpty())
        return joined;
    const QJsonValue nested = bookjson::firstPresent(actor, {"user", "profile", "actor"});
    if (bookjson::isPresent(nested) && !(reading && nested.isObject() && nested.toObject() == *reading)) {
        const QJsonObject self = actor;
        const QString inner = orderActorOf(nested, &self);
        if (!inner.isEmpty())
            return inner;
    }
    return orderNonBlankText(bookjson::firstPresent(actor, {"id", "user_id", "userId"}));
}

int ordersPageInt(const QJsonValue& value, int fallback) {
    if (!bookjson::isPresent(value))
        return fallback;
    if (value.isDouble())
        return checkedWholeInt(value.toDouble()).value_or(fallback);
    bool ok = false;
    const int n = textOf(value).trimmed().toInt(&ok);
    return ok ? n : fallback;
}

std::optional<bool> ordersPageBool(const QJsonValue& value) {
    if (value.isBool())
        return value.toBool();
    if (!bookjson::isPresent(value))
        return std::nullopt;
    const QString t = textOf(value).trimmed().toLower();
    if (t == u"true" || t == u"1")
        return true;
    if (t == u"false" || t == u"0")
        return false;
    return std::nullopt;
}

} // namespace

QString OrderRecordModel::actorUsername(const QJsonValue& value, const QString& fallbackUsername) {
    if (!fallbackUsername.trimmed().isEmpty())
        return fallbackUsername.trimmed();
    return orderActorOf(value, nullptr);
}

OrderRecord OrderRecordModel::fromJson(const QJsonObject& map) {
    OrderRecord r;
    r.id = bookjson::integerOf(map.value(QLatin1String("id")));
    r.symbol = orderPlainText(map, "symbol");
    r.symbolTitle = orderPlainText(map, "symbol_title");
    r.side = orderPlainText(map, "side");
    r.orderType = orderPlainText(map, "order_type");
    r.quantity = orderPlainText(map, "quantity");
    r.displayQuantity = orderPlainText(map, "display_quantity");
    r.lots = orderPlainText(map, "lots");
    r.filledLots = orderPlainText(map, "filled_lots");
    r.price = orderPlainText(map, "price");
    r.stopPrice = orderPlainText(map, "stop_price");
    r.averagePrice = orderPlainText(map, "average_price");
    r.executionPrice = orderPlainText(map, "execution_price");
    r.placementMarketPrice = orderPlainText(map, "placement_market_price");
    r.rawPrice = firstNonEmpty(map, {"raw_price", "rawPrice", "reference_price", "referencePrice"});
    r.exchangeName = orderPlainText(map, "exchange_name");
    r.brokerageIntradayAmount = orderPlainText(map, "brokerage_intraday_amount");
    r.brokerageCarryForwardAmount = orderPlainText(map, "brokerage_carry_forward_amount");
    r.brokerageIntradayPerCr = orderPlainText(map, "brokerage_intraday_per_cr");
    r.marketKind = orderPlainText(map, "market_kind").trimmed().toUpper();
    r.brokerageCarryForwardPerCr = orderPlainText(map, "brokerage_carry_forward_per_cr");
    r.interestPctPerAnnum = orderPlainText(map, "interest_pct_per_annum");
    r.interestStartDay = orderPlainText(map, "interest_start_day");
    r.brokerageTotal = orderPlainText(map, "brokerage_total");
    r.fee = textElse(map, {"fee", "fee_total"});
    r.realizedGrossPnl = orderPlainText(map, "realized_gross_pnl");
    r.realizedNetPnl = orderPlainText(map, "realized_net_pnl");
    r.status = orderPlainText(map, "status");
    r.rejectReason = firstNonEmpty(
        map, {"reject_reason", "rejectReason", "rejection_reason", "rejectionReason", "reason", "comment"});
    r.rejectedAt = firstNonEmpty(map, {"rejected_at", "rejectedAt", "rejected_on", "rejectedOn"});
    r.rejectedBy = actorUsername(
        bookjson::firstPresent(map, {"rejected_by", "rejectedBy"}),
        firstNonEmpty(map, {"rejected_by_username", "rejectedByUsername", "rejected_by_name", "rejectedByName"}));
    r.deleteReason = firstNonEmpty(map, {"delete_reason", "deleteReason"});
    r.deletedAt = firstNonEmpty(map, {"deleted_at", "deletedAt", "deleted_on", "deletedOn"});
    r.deletedBy = actorUsername(
        bookjson::firstPresent(map, {"deleted_by", "deletedBy"}),
        firstNonEmpty(map, {"deleted_by_username", "deletedByUsername", "deleted_by_name", "deletedByName"}));
    r.cancelledAt = firstNonEmpty(map, {"cancelled_at", "cancelledAt", "canceled_at", "canceledAt"});
    r.cancelledBy =
        actorUsername(bookjson::firstPresent(map, {"cancelled_by", "cancelledBy", "canceled_by", "canceledBy"}),
                      firstNonEmpty(map, {"cancelled_by_username", "cancelledByUsername", "canceled_by_username",
                                          "canceledByUsername"}));
    r.createdAt = orderPlainText(map, "created_at");
    r.updatedAt = orderPlainText(map, "updated_at");
    r.executedAt = orderPlainText(map, "executed_at");
    r.userName = textElse(map, {"username", "client_username", "client_name", "user_name"});
    r.parentUsername = textElse(map, {"parent_username", "parent_name", "parent_user", "upline"});
    r.authUserId = textElse(map, {"auth_user_id", "auth_id"});
    r.profileId = textElse(map, {"profile_user_id", "profile_id", "user_id"});
    r.bsLabel = orderPlainText(map, "bs_label");
    r.comment = orderPlainText(map, "comment");
    r.ipAddress = orderPlainText(map, "ip_address");
    r.deviceId = orderPlainText(map, "device_id");
    r.device = orderPlainText(map, "device");
    r.city = textElse(map, {"city", "location", "device_location"});
    r.brokerageLotSize = bookjson::integerOf(map.value(QLatin1String("brokerage_lot_size")));
    r.spreadPct = bookjson::numberOf(bookjson::firstPresent(map, {"spread_pct", "spreadPct"}));
    r.spreadUseFloorCeiling = bookjson::flagOf(
        bookjson::firstPresent(map, {"spread_use_floor_ceiling", "use_floor_ceiling", "useFloorCeiling"}));
    return r;
}

bool orderIsBuy(const OrderRecord& order) {
    return order.side.toUpper() == u"BUY";
}
bool orderIsEquity(const OrderRecord& order) {
    return order.marketKind.trimmed().toUpper() == u"EQUITY";
}

Result<OrdersPage> OrdersPageModel::fromApiRoot(const QJsonObject& root) {
    const QJsonValue dataValue = root.value(QLatin1String("data"));
    if (!dataValue.isObject())
        return ServerFailure(QStringLiteral("Orders response is missing data."));
    const QJsonObject data = dataValue.toObject();
    OrdersPage page;
    page.records = bookjson::recordsOf(data, OrderRecordModel::fromJson);
    const int count = int(page.records.size());
    page.pageNumber = ordersPageInt(data.value(QLatin1String("pageNumber")), 1);
    page.pageSize = ordersPageInt(data.value(QLatin1String("pageSize")), 100);
    page.totalRecordCount = ordersPageInt(
        bookjson::firstPresent(data, {"totalRecordCount", "total_record_count", "totalRecords", "total_records"}),
        count);
    const std::optional<bool> next = ordersPageBool(bookjson::firstPresent(data, {"hasNextPage", "has_next_page"}));
    // Counted in 64 bits: page numbers and sizes come from the server and may be anything an int holds.
    page.hasNextPage =
        next ? *next : (qint64(page.pageNumber) - 1) * qint64(page.pageSize) + count < qint64(page.totalRecordCount);
    return page;
}

} // namespace brakenvale
