#pragma once

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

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

} // namespace activity_query

} // namespace brakenvale
