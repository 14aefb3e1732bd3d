// The reader of the script master's pages, apart from the requests and exports: it needs no
// request layer, so it builds alone (the fuzz targets link it without it).
#include "features/settings_views/data/script_master_page_reader.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"

#include <QJsonArray>
#include <QJsonObject>

namespace brakenvale::settings_views {

namespace {

// A paging field read leniently: an integer as it is, another value by its text as a whole
// number, else the default.
int smrPagingInt(const QJsonObject& data, const char* key, int fallback) {
    const QJsonValue value = data.value(QLatin1String(key));
    if (value.isDouble())
        return checkedWholeInt(value.toDouble()).value_or(fallback);
    bool ok = false;
    const QString text = value.isString() ? value.toString() : QString();
    const int parsed = text.trimmed().toInt(&ok);
    return ok ? parsed : fallback;
}

} // namespace

Result<ScriptMasterPageRead> readScriptMasterPage(const QJsonValue& body, int requestedPage, const QDateTime& now) {
    if (!body.isObject())
        return ServerFailure(ApiJsonHelpers::notAnObjectText(body));
    const QJsonObject map = body.toObject();
    const QJsonValue success = map.value(QLatin1String("success"));
    if (!(success.isBool() && success.toBool()))
        return ServerFailure(QStringLiteral("Exception: ") + ApiJsonHelpers::apiMessage(map).value_or(
                                                                 QStringLiteral("Failed to fetch script masters.")));
    const QJsonValue dataValue = map.value(QLatin1String("data"));
    const QJsonObject data = dataValue.isObject() ? dataValue.toObject() : QJsonObject();
    ScriptMasterPageRead page;
    const QJsonValue records = data.value(QLatin1String("records"));
    if (records.isArray())
        for (const QJsonValue& record : records.toArray())
            if (record.isObject())
                page.rows.append(scriptMasterFromAdminRecord(record.toObject(), now));
    const int received = int(page.rows.size());
    const int total = smrPagingInt(data, "totalRecordCount", received);
    const int pageNumber = smrPagingInt(data, "pageNumber", requestedPage);
    const int pageSize = smrPagingInt(data, "pageSize", kScriptMasterPageSize);
    const QJsonValue next = data.value(QLatin1String("hasNextPage"));
    page.hasMore = (next.isBool() && next.toBool()) || qint64(pageSize) * (qint64(pageNumber) - 1) + received < total;
    return page;
}

} // namespace brakenvale::settings_views
