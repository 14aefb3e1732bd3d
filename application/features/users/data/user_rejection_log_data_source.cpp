/*
 * Reads a profile's order rejections for a range of days, page after page, and returns them as one
 * list with the newest first. The profile id is checked before any request goes out, then the
 * dates are resolved once and used for each page. A failure on a page ends the reading and drops
 * the rows gathered so far, so a caller gets a list or a failure, not both. Every failure made
 * here carries the "Exception: " prefix.
 */
#include "features/users/data/user_rejection_log_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/json_readers.h"

#include <QJsonArray>

#include <algorithm>

namespace brakenvale {

namespace {

Failure rejectionLogError(const QString& message) {
    return ServerFailure(QStringLiteral("Exception: ") + message);
}

} // namespace

QCoro::Task<Result<QList<UserRejectionLog>>>
UserRejectionLogDataSourceImpl::getUserRejectionLogs(GetUserRejectionLogParams params) {
    bool read = false;
    const qint64 profileId = params.profileId.trimmed().toLongLong(&read);
    // Blank text, text that is no number and ids below 1 stop here, so no request is sent for
    // them; " 42 " is read as 42.
    if (!read || profileId < 1)
        co_return rejectionLogError(QStringLiteral("Invalid profile id."));
    // Only the day of each given bound is passed on, its time of day is dropped; a bound that was
    // not given goes in as none and is left to resolveOrderListRange.
    const DateRange range = DateFilterDefaults::resolveOrderListRange(
        params.fromDate ? std::optional<QDate>(params.fromDate->date()) : std::nullopt,
        params.toDate ? std::optional<QDate>(params.toDate->date()) : std::nullopt);
    const QString from = DateFilterDefaults::apiDate(range.start);
    const QString to = DateFilterDefaults::apiDate(range.end);
    QList<UserRejectionLog> rows;
    for (int page = 1; page <= kMaxPages; ++page) {
        auto request = m_api.getApi(m_endpoints.orderRejectionsList(from, to, page, kPageSize, profileId));
        const ApiResponse reply = co_await request;
        const int status = reply.status();
        if (status < 200 || status > 299)
            co_return rejectionLogError(QStringLiteral("Failed to fetch order rejections (%1).").arg(status));
        const QJsonObject root = reply.data.toObject();
        // Only an explicit false fails the page; a reply without "success" goes on to the "data"
        // check.
        if (root.value(u"success") == QJsonValue(false)) {
            co_return rejectionLogError(
                ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch order rejections.")));
        }
        const QJsonValue data = root.value(u"data");
        // Without this check a reply lacking "data" would read as an empty page and end the list
        // as a success.
        if (!data.isObject())
            co_return rejectionLogError(QStringLiteral("Order rejections response is missing data."));
        const QJsonArray records = data.toObject().value(u"records").toArray();
        for (const QJsonValue& record : records) {
            if (record.isObject())
                rows.append(UserRejectionLogRows::fromRecord(record.toObject(), params.userName));
        }
        // A reply that says nothing about a next page counts as the last one, and an empty page
        // ends the loop even when the server reports another. kMaxPages bounds the loop in any
        // case.
        if (records.isEmpty() || !pagedHasNextFromApi(data.toObject()).value_or(false))
            break;
    }
    // Newest first; being stable, the sort leaves rows with the same time in the order the server
    // sent them.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const UserRejectionLog& a, const UserRejectionLog& b) { return a.dateTime > b.dateTime; });
    co_return rows;
}

} // namespace brakenvale
