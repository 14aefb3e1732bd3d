#pragma once

#include "core/errors/result.h"
#include "core/network/api_response.h"
#include "core/utils/json_readers.h"
#include "core/utils/lenient_int.h"

#include <QDate>
#include <QJsonObject>
#include <QString>

#include <initializer_list>
#include <optional>

namespace brakenvale {

// The query and reply conventions the audit reports share: the dates, the user filter's
// profile, query values and the paging keys of a reply page.
namespace audit_query {

// "yyyy-MM-dd": every date filter the reports send.
QString apiDate(const QDate& date);
// A value placed in a query as one component: the request layer's encoder ("+" is "%2B", "&"
// is "%26", a blank "+"), never `QUrlQuery`'s.
QString queryValue(const QString& text);
// The profile a report is narrowed to: only a profile above 0 counts.
std::optional<qint64> profileFilter(std::optional<qint64> profileId);

// The text form of the first of `keys` present and not null (jsonFirstGiven): a number without
// a needless fraction, 105.5 as "105.5"; empty when none.
QString firstText(const QJsonObject& map, std::initializer_list<const char*> keys);
qint64 firstInt(const QJsonObject& map, std::initializer_list<const char*> keys, qint64 fallback,
                LenientReals reals = LenientReals::truncate);

// The paging of one reply page as its reader found it.
struct PageKeys {
    int pageNumber = 1;
    int pageSize = 0;
    int totalRecordCount = 0;
    bool hasNextPage = false;
};

// "hasNextPage" (or "has_next_page") counts only as the boolean true.
bool strictHasNext(const QJsonObject& data);

// The root of a report page's reply. Failures: "<failed> (<status>)." for a status outside 2xx,
// "<formatPrefix>API must return a JSON object." for a body that is not one, and the server's
// message, else "<failed>.", for "success": false.
Result<QJsonObject> replyRoot(const ApiResponse& reply, const QString& failed, const QString& formatPrefix = {});

} // namespace audit_query

} // namespace brakenvale
