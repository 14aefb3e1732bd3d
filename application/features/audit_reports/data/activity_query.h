#pragma once

#include "core/errors/failure.h"
#include "core/errors/result.h"
#include "core/utils/json_readers.h"

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <type_traits>

namespace brakenvale {

// The query encoding and the text and page readers of the two activity reports (profile
// activity and back-office activity); integers are read by the core lenient reader
// (`lenientInt`, core/utils/lenient_int.h) as in the other audit reports. Pages are always 100
// long, whatever a caller asks for.
namespace activity_query {

inline constexpr int kPageSize = 100;

// The value as text, trimmed: numbers in their decimal form, booleans "true"/"false", the
// empty text for null, absent, lists and objects.
QString trimmedText(const QJsonValue& value);

// "?profile_id=<id>"; the id is always sent (0 when none is known).
QString profileCategoriesQuery(qint64 profileId);
// "?profile_id=&category=&pageNumber=&pageSize=100"; the category trimmed and encoded.
QString profileChangesQuery(qint64 profileId, const QString& category, int pageNumber);
// "?category=&pageNumber=&pageSize=100" then "subcategory", "field_name", "date_from" and
// "date_to", each only when it is not blank ("yyyy-MM-dd" days).
QString backOfficeChangesQuery(const QString& category, int pageNumber, const QString& subcategory = {},
                               const QString& fieldName = {}, std::optional<QDate> from = std::nullopt,
                               std::optional<QDate> to = std::nullopt);

// The paging fields of a change page, read from its "data" object.
struct PageFields {
    int pageNumber = 1;
    int pageSize = kPageSize;
    std::optional<qint64> total{}; // none when the server sent none
    bool hasNextPage = false;
};
// The server's "hasNextPage" when it reads as a boolean; otherwise with a total,
// pageNumber × pageSize < total; without one, `itemsRead` ≥ the page size.
PageFields readPageFields(const QJsonObject& data, int itemsRead);

// A reply that is not an object ("API must return a JSON object (got <type>).") or whose
// "success" is not true (the server's message, else `fallback`); none for one that succeeded.
std::optional<Failure> envelopeFailure(const QJsonValue& body, const QString& fallback);

// The objects in the "records" list of a "data" object, each read by `read`; a value that is
// not an object, or has no list, holds none.
template <class Read>
auto readRecords(const QJsonValue& data, Read read) {
    return jsonObjectList(data.isObject() ? data.toObject().value(QLatin1String("records")) : QJsonValue(),
                          std::move(read));
}

// A reply whose envelope succeeded, read by `read` from its root object; else the envelope's
// failure (`fallback` when the server says nothing).
template <class Read>
auto readEnveloped(const QJsonValue& body, const QString& fallback, Read read)
    -> Result<std::decay_t<std::invoke_result_t<Read&, const QJsonObject&>>> {
    if (std::optional<Failure> failed = envelopeFailure(body, fallback))
        return *failed;
    return read(body.toObject());
}

// The categories of a reply whose envelope succeeded: the records of its "data", each read by
// `read`.
template <class Read>
auto readCategoriesReply(const QJsonValue& body, const QString& fallback, Read read) {
    return readEnveloped(body, fallback, [read](const QJsonObject& root) {
        return readRecords(root.value(QLatin1String("data")), read);
    });
}

// A change page from a reply's root object: the records of its "data" read into `list`, and its
// paging fields. Without a total from the server the page counts 0, or its records when
// `countRecordsWithoutTotal`.
template <class Page, class Record, class Read>
Page readChangePage(const QJsonObject& root, QList<Record> Page::*list, Read read, bool countRecordsWithoutTotal) {
    const QJsonValue dataValue = root.value(QLatin1String("data"));
    const QJsonObject data = dataValue.isObject() ? dataValue.toObject() : QJsonObject();
    Page page;
    page.*list = readRecords(data, read);
    const qsizetype count = (page.*list).size();
    const PageFields fields = readPageFields(data, int(count));
    page.pageNumber = fields.pageNumber;
    page.pageSize = fields.pageSize;
    page.totalRecordCount = fields.total.value_or(countRecordsWithoutTotal ? count : 0);
    page.hasNextPage = fields.hasNextPage;
    return page;
}

} // namespace activity_query

} // namespace brakenvale
