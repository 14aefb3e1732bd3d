#include "features/symbol_settings/data/symbol_settings_replies.h"

#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"

#include <QJsonArray>

#include <cmath>

namespace brakenvale::symbol_settings {

namespace {

// A count: a number truncated, a text read as an integer; `fallback` when absent or unreadable.
int symbolReplyCount(const QJsonObject& data, int fallback) {
    QJsonValue total = data.value(QLatin1String("totalRecordCount"));
    if (total.isUndefined() || total.isNull())
        total = data.value(QLatin1String("total_record_count"));
    if (total.isDouble()) {
        const double number = std::trunc(total.toDouble());
        return std::isfinite(number) && std::fabs(number) < 2e9 ? int(number) : 0;
    }
    if (total.isString()) {
        bool ok = false;
        const int number = total.toString().trimmed().toInt(&ok);
        return ok ? number : 0;
    }
    return fallback;
}

// A page's reply once judged: its object when the status is 200 and "success" true; else
// "<failed> (<status>)." or the server's message (`refused` without one).
Result<QJsonObject> symbolPageRoot(const QJsonValue& body, int status, const QString& failed, const QString& refused) {
    if (status != 200)
        return ServerFailure(failed + symbolReplyStatusText(status));
    const QJsonObject root = body.toObject();
    if (!symbolReplySucceeded(root)) {
        const QString message = symbolReplyMessage(root);
        return ServerFailure(message.isEmpty() ? refused : message);
    }
    return root;
}

} // namespace

bool symbolReplySucceeded(const QJsonObject& body) {
    const QJsonValue success = body.value(QLatin1String("success"));
    return success.isBool() && success.toBool();
}

QString symbolReplyMessage(const QJsonObject& body) {
    return jsonScalarText(body.value(QLatin1String("message"))).trimmed();
}

QString symbolReplyStatusText(int status) {
    return QStringLiteral(" (") + QString::number(status) + QStringLiteral(").");
}

Result<SymbolAdminPage> readAdminSymbolPageReply(const QJsonValue& body, int status) {
    const Result<QJsonObject> judged = symbolPageRoot(body, status, QStringLiteral("Failed to fetch symbol settings"),
                                                      QStringLiteral("Symbol settings request failed."));
    if (judged.isFailure())
        return judged.failure();
    const QJsonObject& root = judged.value();
    SymbolAdminPage page;
    const QJsonValue data = root.value(QLatin1String("data"));
    if (!data.isObject())
        return page;
    const QJsonObject map = data.toObject();
    const QJsonValue records = map.value(QLatin1String("records"));
    if (records.isArray()) {
        const QJsonArray list = records.toArray();
        page.pageRecordCount = int(list.size());
        page.symbols.reserve(list.size());
        for (const QJsonValue& record : list)
            if (record.isObject())
                page.symbols.append(SymbolSettingReader::fromAdminApiRecord(record.toObject()));
    }
    page.totalRecordCount = symbolReplyCount(map, page.pageRecordCount);
    const QJsonValue next = map.value(QLatin1String("hasNextPage"));
    page.hasNextPage = next.isBool() && next.toBool();
    return page;
}

Result<PagedListResult<RolloverMapping>> readRolloverMappingsPageReply(const QJsonValue& body, int status,
                                                                       int pageNumber, int pageSize) {
    const Result<QJsonObject> judged = symbolPageRoot(body, status, QStringLiteral("Failed to fetch rollover mappings"),
                                                      QStringLiteral("Failed to fetch rollover mappings."));
    if (judged.isFailure())
        return judged.failure();
    const QJsonObject& root = judged.value();
    PagedListResult<RolloverMapping> page;
    page.pageSize = pageSize;
    const QJsonValue data = root.value(QLatin1String("data"));
    if (!data.isObject()) {
        page.totalRecordCount = 0;
        page.hasNextPage = false;
        return page;
    }
    const QJsonObject map = data.toObject();
    for (const QJsonValue& record : map.value(QLatin1String("records")).toArray())
        if (record.isObject())
            page.items.append(RolloverMapping::fromJson(record.toObject()));
    page.itemCount = int(page.items.size());
    const QJsonValue total = map.contains(QLatin1String("totalRecordCount"))
                                 ? map.value(QLatin1String("totalRecordCount"))
                                 : map.value(QLatin1String("total_record_count"));
    if (total.isDouble() || total.isString()) {
        bool ok = total.isDouble() && checkedWholeNumber(total.toDouble());
        const qint64 count = total.isDouble() ? checkedWholeNumber(total.toDouble()).value_or(0)
                                              : total.toString().trimmed().toLongLong(&ok);
        if (ok)
            page.totalRecordCount = int(count);
    }
    page.pageNumber = pageNumber;
    const QJsonValue next = map.value(QLatin1String("hasNextPage"));
    page.hasNextPage = next.isBool() && next.toBool();
    return page;
}

} // namespace brakenvale::symbol_settings
