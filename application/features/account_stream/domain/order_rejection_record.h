#pragma once

#include "core/errors/result.h"
#include "features/account_stream/domain/account_stream_records.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One rejection as the server sends it: an element of the rejections page's "records" or the
// "data" object of a live rejection event. The one reader of rejections: the rejection log, the
// live event and the user activity tab all build their rows from it. Every field is the trimmed
// text form of its key ("" when absent or null) except the id.
struct OrderRejectionRecord {
    qint64 id = 0;
    QString createdAt{};
    QString orderDateTime{};
    QString exchangeName{};
    QString symbol{};
    QString symbolTitle{};
    QString side{};
    QString orderType{};
    QString bsLabel{};
    QString displayType{};
    QString quantity{};
    QString lots{};
    QString price{};
    QString referencePrice{};
    QString stopPrice{};
    QString status{};
    QString rejectReason{};
    QString comment{};
    QString uName{};
    QString userName{};
    QString username{};
    QString clientUsername{};
    QString clientName{};
    QString clientCode{};
    QString deviceId{};
    QString device{};
    QString deviceType{};
    QString ipAddress{};
    QString location{}; // "location", else "city", else "device_location": the first present one

    static OrderRejectionRecord fromJson(const QJsonObject& map);

    // The order's time ("order_datetime", else "created_at") in local time; now when unreadable.
    QDateTime resolvedOrderDateTime() const;
    // "Rejected" for no status or REJECTED in any case; else the status in title case.
    QString resolvedStatus() const;
    QString resolvedUserName() const;
    // The ready labels, else "Side - Type" in title case, else whichever of the two is given.
    QString resolvedType() const;
    // MARKET: the reference price; SL/STOP: the stop price when above 0, else the price.
    double resolvedPrice() const;
    QString resolvedDevice() const;
    QString resolvedLocation() const { return location; }

    bool operator==(const OrderRejectionRecord&) const = default;
};

// One page of the rejections list.
struct OrderRejectionsPage {
    QList<OrderRejectionRecord> records{};
    int pageNumber = 1;
    int pageSize = 20;
    int totalRecordCount = 0;
    bool hasNextPage = false;

    // The reply's root object; a failure when its "data" is not an object, or when a page figure
    // is a whole number below 0 or beyond an int (it would be shown as another number).
    static Result<OrderRejectionsPage> fromApiRoot(const QJsonObject& root);
    // The whole reply: a 2xx status ("Failed to fetch order rejections (<status>)."), a JSON
    // object ("API must return a JSON object.") whose "success" is not false (its message, else
    // "Failed to fetch order rejections."), then its root as above.
    static Result<OrderRejectionsPage> fromReply(int status, const QJsonValue& body);
    bool operator==(const OrderRejectionsPage&) const = default;
};

// The rejection log's rules over its rows.
namespace rejectionrows {

RejectionLogModel fromRecord(const OrderRejectionRecord& record);
// The user activity tab's row of the same rejection: the fallback name when it carries none.
UserRejectionLog userRowOf(const RejectionLogModel& row, const QString& fallbackUserName, const QString& lotText,
                           double referencePrice);
// The trimmed symbol title, else the symbol: what the table, sort, exports and filter use.
QString displayLabel(const RejectionLogModel& row);
// "-" for a price not above 0; a whole number without a point; else at most 8 decimals,
// trailing zeros dropped.
QString formatPriceValue(double price);
// Rows whose time lies in the local days start…end (both included) and whose user, exchange and
// symbol (or display label) equal the given ones ignoring case and blanks; blank passes all.
QList<RejectionLogModel> filter(const QList<RejectionLogModel>& rows, const std::optional<QString>& client,
                                const QDate& startDate, const QDate& endDate, const std::optional<QString>& exchange,
                                const std::optional<QString>& symbol);
// The same id replaced in place (false), else the row on top (true).
bool upsert(QList<RejectionLogModel>& rows, const RejectionLogModel& row);

} // namespace rejectionrows

} // namespace brakenvale
