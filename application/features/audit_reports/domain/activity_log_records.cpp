/*
 * Reads activity log replies into records and a page. fromApiRoot takes the checked reply root,
 * walks the records under "data" and passes each object to fromApiJson, then works out the paging
 * values, with fallbacks for those the server left out.
 */
#include "features/audit_reports/domain/activity_log_records.h"

#include "core/utils/date_formatter.h"
#include "features/audit_reports/data/audit_report_query.h"

#include <QJsonArray>

namespace brakenvale {

ActivityReport ActivityReport::fromApiJson(const QJsonObject& json, const QDateTime& now) {
    using audit_query::firstText;
    ActivityReport out;
    out.id = firstText(json, {"id"});
    // Several fields come under more than one spelling; the order of the keys is their priority.
    out.activityName = firstText(json, {"api_name", "activityName"});
    out.userName = firstText(json, {"username", "userName", "createdBy"});
    out.role = firstText(json, {"role"});
    out.method = firstText(json, {"method"});
    out.path = firstText(json, {"path"});
    out.queryString = firstText(json, {"query_string", "queryString"});
    out.statusCode = audit_query::firstInt(json, {"status_code", "statusCode"}, 0);
    out.ipAddress = firstText(json, {"ip_address", "client_ip", "ipAddress"});
    out.latencyMs = audit_query::firstInt(json, {"latency_ms", "latencyMs"}, 0);
    std::optional<QDateTime> at;
    // A value that does not parse does not end the search: with an unreadable "created_at" and a
    // valid "createdAt", the second is used.
    for (const char* key : {"created_at", "createdAt", "createdOn"}) {
        const QJsonValue value = json.value(QLatin1String(key));
        if (value.isNull() || value.isUndefined())
            continue;
        at = DateFormatter::parseApiDateTime(value.toVariant());
        if (at)
            break;
    }
    out.createdAt = at.value_or(now);
    out.profileId = firstText(json, {"profile_id", "profileId"});
    out.requestBody = firstText(json, {"request_body", "requestBody"});
    out.responseBody = firstText(json, {"response_body", "responseBody"});
    out.userAgent = firstText(json, {"user_agent", "userAgent"});
    // Location stays unset when absent or null, which keeps that case apart from an empty text.
    const QJsonValue location = json.value(u"location");
    if (!location.isNull() && !location.isUndefined())
        out.location = firstText(json, {"location"});
    return out;
}

ActivityReportPage ActivityReportPage::fromApiRoot(const QJsonObject& root, int requestedPage) {
    ActivityReportPage page;
    const QJsonValue dataValue = root.value(u"data");
    if (!dataValue.isObject()) {
        page.pageNumber = requestedPage;
        return page;
    }
    const QJsonObject data = dataValue.toObject();
    // Taken once, so all records without a readable time on this page share the same one.
    const QDateTime now = QDateTime::currentDateTime();
    // Missing or non-array records give an empty list, and elements that are not objects are
    // skipped.
    for (const QJsonValue& element : data.value(u"records").toArray())
        if (element.isObject())
            page.records.append(ActivityReport::fromApiJson(element.toObject(), now));
    page.pageNumber = int(audit_query::firstInt(data, {"pageNumber"}, requestedPage));
    // Without a page count the page counts as the last one, leaving the decision to the server's
    // flag: page 2 of 5 has a next page since 2 < 5, but with no count the test is 2 < 2.
    const qint64 pageCount = audit_query::firstInt(data, {"totalPageCount"}, page.pageNumber);
    page.hasNextPage = data.value(u"hasNextPage") == QJsonValue(true) || page.pageNumber < pageCount;
    // The fallback total is the number of records kept from this page alone.
    page.totalRecordCount = int(audit_query::firstInt(data, {"totalRecordCount"}, page.records.size()));
    return page;
}

} // namespace brakenvale
