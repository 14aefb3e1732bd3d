/*
 * Builds the query strings of the two activity reports and reads what their replies share. A reply
 * is first judged by envelopeFailure; only one that succeeded has its records read, and their
 * count then goes to readPageFields, which needs it when the server gives neither a next-page flag
 * nor a total.
 */
#include "features/audit_reports/data/activity_query.h"

#include "core/network/query_builder.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/date_filter_defaults.h"
#include "core/utils/json_readers.h"
#include "core/utils/lenient_int.h"

namespace brakenvale::activity_query {

QString trimmedText(const QJsonValue& value) {
    return jsonScalarText(value).trimmed();
}

QString profileCategoriesQuery(qint64 profileId) {
    return QueryBuilder().number("profile_id", profileId).appendTo(QString());
}

QString profileChangesQuery(qint64 profileId, const QString& category, int pageNumber) {
    return QueryBuilder()
        .number("profile_id", profileId)
        .trimmedText("category", category)
        .number("pageNumber", pageNumber)
        .number("pageSize", kPageSize)
        .appendTo(QString());
}

// A missing day becomes the empty text, which `ifNotBlank` then leaves out, so either end of the
// range can be open.
QString backOfficeChangesQuery(const QString& category, int pageNumber, const QString& subcategory,
                               const QString& fieldName, std::optional<QDate> from, std::optional<QDate> to) {
    return QueryBuilder()
        .trimmedText("category", category)
        .number("pageNumber", pageNumber)
        .number("pageSize", kPageSize)
        .ifNotBlank("subcategory", subcategory)
        .ifNotBlank("field_name", fieldName)
        .ifNotBlank("date_from", from ? DateFilterDefaults::apiDate(*from) : QString())
        .ifNotBlank("date_to", to ? DateFilterDefaults::apiDate(*to) : QString())
        .appendTo(QString());
}

PageFields readPageFields(const QJsonObject& data, int itemsRead) {
    // The second spelling is tried only when the first is absent or null; a first value that is
    // there but unreadable leads to the default instead.
    const auto first = [&data](const char* a, const char* b) {
        const QJsonValue v = data.value(QLatin1String(a));
        return v.isUndefined() || v.isNull() ? data.value(QLatin1String(b)) : v;
    };
    PageFields out;
    out.pageNumber = int(lenientInt(first("pageNumber", "page_number")).value_or(1));
    out.pageSize = int(lenientInt(first("pageSize", "page_size")).value_or(kPageSize));
    out.total = lenientInt(first("totalRecordCount", "total_record_count"));
    // Page 2 of 100 with a total of 250 gives 200 < 250, so more follows; page 3 gives 300 and
    // ends. With no total, a full page counts as having a successor, even if it was the last. The
    // product is widened to 64 bits so that large page numbers don't overflow.
    if (const std::optional<bool> flag = pagedHasNextFromApi(data))
        out.hasNextPage = *flag;
    else if (out.total)
        out.hasNextPage = qint64(out.pageNumber) * out.pageSize < *out.total;
    else
        out.hasNextPage = itemsRead >= out.pageSize;
    return out;
}

std::optional<Failure> envelopeFailure(const QJsonValue& body, const QString& fallback) {
    if (!body.isObject())
        return ServerFailure(ApiJsonHelpers::notAnObjectText(body));
    const QJsonObject root = body.toObject();
    // Only the boolean true passes: an absent "success", the text "true" or the number 1 is a
    // failure.
    if (root.value(QLatin1String("success")) != QJsonValue(true))
        return ServerFailure(ApiJsonHelpers::apiMessage(root).value_or(fallback));
    return std::nullopt;
}

} // namespace brakenvale::activity_query
