/*
 * Reads rejections from server JSON and turns them into the rows that the log and the user
 * activity tab show. fromReply checks the reply and hands its root to fromApiRoot, which builds a
 * record from each object in the list. fromRecord then settles the alternatives a record may
 * carry, through the resolved methods, into one RejectionLogModel, and userRowOf derives the
 * activity row from that model. The remaining functions format, filter and update lists of such
 * rows.
 */
#include "features/account_stream/domain/order_rejection_record.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/date_formatter.h"
#include "core/utils/number_readers.h"
#include "features/account_stream/domain/stream_json.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace brakenvale {
namespace {

QString rejectionFieldText(const QJsonObject& map, const char* key) {
    return streamjson::textOf(map.value(QLatin1String(key))).trimmed();
}

// Raises the first letter of the whole text only, not of each word: "PARTLY FILLED" becomes
// "Partly filled".
QString rejectionTitleCase(const QString& text) {
    const QString trimmed = text.trimmed();
    // The empty text must leave here, as out[0] below needs at least one character.
    if (trimmed.isEmpty())
        return trimmed;
    QString out = trimmed.toLower();
    out[0] = out[0].toUpper();
    return out;
}

// A page figure: `fallback` when absent or no whole number; none when below 0 or beyond an int.
std::optional<int> rejectionPageInt(const QJsonObject& map, const char* key, int fallback) {
    // The two kinds of bad figure differ on purpose: a missing one takes the fallback, while -1 or
    // 3000000000 gives none, which makes fromApiRoot fail the whole page.
    const std::optional<qint64> value = streamjson::strictWholeOf(map.value(QLatin1String(key)));
    if (!value)
        return fallback;
    if (*value < 0 || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

} // namespace

OrderRejectionRecord OrderRejectionRecord::fromJson(const QJsonObject& map) {
    OrderRejectionRecord r;
    // An id that cannot be read as a whole number becomes 0 and the record is still kept.
    r.id = streamjson::strictWholeOf(map.value(u"id")).value_or(0);
    r.createdAt = rejectionFieldText(map, "created_at");
    r.orderDateTime = rejectionFieldText(map, "order_datetime");
    r.exchangeName = rejectionFieldText(map, "exchange_name");
    r.symbol = rejectionFieldText(map, "symbol");
    r.symbolTitle = rejectionFieldText(map, "symbol_title");
    r.side = rejectionFieldText(map, "side");
    r.orderType = rejectionFieldText(map, "order_type");
    r.bsLabel = rejectionFieldText(map, "bs_label");
    r.displayType = rejectionFieldText(map, "display_type");
    r.quantity = rejectionFieldText(map, "quantity");
    r.lots = rejectionFieldText(map, "lots");
    r.price = rejectionFieldText(map, "price");
    r.referencePrice = rejectionFieldText(map, "reference_price");
    r.stopPrice = rejectionFieldText(map, "stop_price");
    r.status = rejectionFieldText(map, "status");
    r.rejectReason = rejectionFieldText(map, "reject_reason");
    r.comment = rejectionFieldText(map, "comment");
    r.uName = rejectionFieldText(map, "u_name");
    r.userName = rejectionFieldText(map, "user_name");
    r.username = rejectionFieldText(map, "username");
    r.clientUsername = rejectionFieldText(map, "client_username");
    r.clientName = rejectionFieldText(map, "client_name");
    r.clientCode = rejectionFieldText(map, "client_code");
    r.deviceId = rejectionFieldText(map, "device_id");
    r.device = rejectionFieldText(map, "device");
    r.deviceType = rejectionFieldText(map, "device_type");
    r.ipAddress = rejectionFieldText(map, "ip_address");
    r.location = streamjson::textOf(streamjson::firstPresent(map, {"location", "city", "device_location"})).trimmed();
    return r;
}

QDateTime OrderRejectionRecord::resolvedOrderDateTime() const {
    // The choice rests on emptiness alone: an order time that is present but unreadable does not
    // fall back to createdAt.
    const QString text = orderDateTime.isEmpty() ? createdAt : orderDateTime;
    return DateFormatter::parseApiDateTimeOrNow(QVariant(text));
}

QString OrderRejectionRecord::resolvedStatus() const {
    if (status.isEmpty() || status.compare(u"REJECTED", Qt::CaseInsensitive) == 0)
        return QStringLiteral("Rejected");
    return rejectionTitleCase(status);
}

QString OrderRejectionRecord::resolvedUserName() const {
    // The first non-empty name in this order wins, so the client code is shown ahead of the client
    // name. fromJson has already trimmed the fields, so a blank name counts as empty.
    for (const QString* name : {&uName, &userName, &username, &clientUsername, &clientCode, &clientName}) {
        if (!name->isEmpty())
            return *name;
    }
    return {};
}

QString OrderRejectionRecord::resolvedType() const {
    if (!bsLabel.isEmpty())
        return bsLabel;
    if (!displayType.isEmpty())
        return displayType;
    // BUY with LIMIT gives "Buy - Limit". When just one of the two is given it is returned as it
    // came, so BUY alone stays "BUY".
    if (!side.isEmpty() && !orderType.isEmpty())
        return rejectionTitleCase(side) + QStringLiteral(" - ") + rejectionTitleCase(orderType);
    return side.isEmpty() ? orderType : side;
}

double OrderRejectionRecord::resolvedPrice() const {
    const QString type = orderType.trimmed().toUpper();
    // A market order never uses its price field, even when the reference price is unreadable and
    // the result is 0.
    if (type == u"MARKET")
        return realFromText(referencePrice).value_or(0);
    if (type == u"SL" || type == u"STOP") {
        const double stop = realFromText(stopPrice).value_or(0);
        // A stop price that is missing, unreadable or 0 falls through to the ordinary price
        // instead of showing 0.
        if (stop > 0)
            return stop;
    }
    return realFromText(price).value_or(0);
}

QString OrderRejectionRecord::resolvedDevice() const {
    return device.isEmpty() ? deviceType : device;
}

Result<OrderRejectionsPage> OrderRejectionsPage::fromReply(int status, const QJsonValue& body) {
    if (status < 200 || status > 299)
        return Failure(ServerFailure(QStringLiteral("Failed to fetch order rejections (%1).").arg(status)));
    if (!body.isObject())
        return Failure(ServerFailure(QStringLiteral("API must return a JSON object.")));
    const QJsonObject root = body.toObject();
    // Only an explicit JSON false fails here; a reply without "success" goes on to the check of
    // its data.
    if (root.value(u"success") == QJsonValue(false))
        return Failure(ServerFailure(
            ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch order rejections."))));
    return fromApiRoot(root);
}

Result<OrderRejectionsPage> OrderRejectionsPage::fromApiRoot(const QJsonObject& root) {
    const QJsonValue dataValue = root.value(u"data");
    if (!dataValue.isObject())
        return Failure(ServerFailure(QStringLiteral("Order rejections response is missing data.")));
    const QJsonObject data = dataValue.toObject();
    OrderRejectionsPage page;
    // A missing "records", or one that is not an array, reads as an empty array and so gives a
    // page without rows, not a failure.
    const QJsonArray records = data.value(u"records").toArray();
    for (const QJsonValue& record : records) {
        // Elements that are not objects are skipped without failing the page.
        if (record.isObject())
            page.records.append(OrderRejectionRecord::fromJson(record.toObject()));
    }
    const std::optional<int> pageNumber = rejectionPageInt(data, "pageNumber", 1);
    const std::optional<int> pageSize = rejectionPageInt(data, "pageSize", 20);
    // The fallback total counts the records kept, so it has to be read after the loop: three
    // elements of which one is null give 2.
    const std::optional<int> total = rejectionPageInt(data, "totalRecordCount", int(page.records.size()));
    if (!pageNumber || !pageSize || !total)
        return Failure(ServerFailure(QStringLiteral("Order rejections page figures are out of range.")));
    page.pageNumber = *pageNumber;
    page.pageSize = *pageSize;
    page.totalRecordCount = *total;
    // Any value other than the JSON true, such as the text "true" or the number 1, means there is
    // no next page.
    page.hasNextPage = data.value(u"hasNextPage") == QJsonValue(true);
    return page;
}

namespace rejectionrows {

RejectionLogModel fromRecord(const OrderRejectionRecord& record) {
    RejectionLogModel row;
    // The id becomes text here, and upsert later matches rows by that text.
    row.id = QString::number(record.id);
    row.time = record.resolvedOrderDateTime();
    row.status = record.resolvedStatus();
    row.userName = record.resolvedUserName();
    row.symbol = record.symbol;
    row.symbolTitle = record.symbolTitle;
    row.exchange = record.exchangeName;
    row.type = record.resolvedType();
    const double quantity = realFromText(record.quantity).value_or(0);
    // Lots stand in when the quantity is missing, unreadable or not above 0: quantity "0" with
    // lots "2" gives 2.
    row.quantity = quantity > 0 ? quantity : realFromText(record.lots).value_or(0);
    row.price = record.resolvedPrice();
    // The reject reason is shown only when the record has no comment of its own.
    row.comment = record.comment.isEmpty() ? record.rejectReason : record.comment;
    row.deviceId = record.deviceId;
    row.device = record.resolvedDevice();
    row.location = record.resolvedLocation();
    row.ipAddress = record.ipAddress;
    return row;
}

UserRejectionLog userRowOf(const RejectionLogModel& row, const QString& fallbackUserName, const QString& lotText,
                           double referencePrice) {
    UserRejectionLog user;
    user.id = row.id;
    user.dateTime = row.time;
    user.status = row.status;
    user.userName = (row.userName.isEmpty() ? fallbackUserName : row.userName).trimmed();
    user.exchange = row.exchange;
    user.symbol = displayLabel(row);
    user.type = row.type;
    // The sign is dropped before rounding, so -25 is shown as 25; a quantity the checked rounding
    // gives no number for becomes 0.
    user.qty = checkedRoundedNumber(std::fabs(row.quantity)).value_or(0);
    user.lot = lotText;
    user.price = row.price;
    user.referencePrice = referencePrice;
    user.comment = row.comment;
    return user;
}

QString displayLabel(const RejectionLogModel& row) {
    const QString title = row.symbolTitle.trimmed();
    return title.isEmpty() ? row.symbol : title;
}

QString formatPriceValue(double price) {
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // the dash. Infinity passes that test and is caught by the second one.
    if (!(price > 0) || !std::isfinite(price))
        return QStringLiteral("-");
    // The bound keeps the cast well inside the range of qint64; larger whole prices take the
    // decimal path below and lose their zeros and point there.
    if (price == std::trunc(price) && price < 1e15)
        return QString::number(qint64(price));
    QString text = QString::number(price, 'f', 8);
    // The decimal point stops this loop, so zeros of the whole part survive. 12.5 goes from
    // "12.50000000" to "12.5", and 2.999999999 from "3.00000000" to "3." and, with the point
    // chopped, to "3".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QList<RejectionLogModel> filter(const QList<RejectionLogModel>& rows, const std::optional<QString>& client,
                                const QDate& startDate, const QDate& endDate, const std::optional<QString>& exchange,
                                const std::optional<QString>& symbol) {
    // An absent or blank criterion becomes the empty text, which switches its test off below.
    const auto wanted = [](const std::optional<QString>& value) {
        return value ? value->trimmed().toUpper() : QString();
    };
    const QString byClient = wanted(client);
    const QString byExchange = wanted(exchange);
    const QString bySymbol = wanted(symbol);
    const QDateTime from(startDate, QTime(0, 0));
    const QDateTime until = QDateTime(endDate, QTime(0, 0)).addSecs(86400);
    QList<RejectionLogModel> shown;
    for (const RejectionLogModel& row : rows) {
        const QDateTime time = row.time.toLocalTime();
        if (time < from || time >= until)
            continue;
        if (!byClient.isEmpty() && row.userName.trimmed().toUpper() != byClient)
            continue;
        if (!byExchange.isEmpty() && row.exchange.trimmed().toUpper() != byExchange)
            continue;
        // A row is dropped only if both its symbol and its display label differ, so a user may
        // filter by either.
        if (!bySymbol.isEmpty() && row.symbol.trimmed().toUpper() != bySymbol &&
            displayLabel(row).toUpper() != bySymbol)
            continue;
        shown.append(row);
    }
    return shown;
}

// A replaced row keeps its position even if its time has changed, as nothing is sorted here. The
// result tells a caller whether the list grew.
bool upsert(QList<RejectionLogModel>& rows, const RejectionLogModel& row) {
    for (RejectionLogModel& held : rows) {
        if (held.id == row.id) {
            held = row;
            return false;
        }
    }
    rows.prepend(row);
    return true;
}

} // namespace rejectionrows

} // namespace brakenvale
