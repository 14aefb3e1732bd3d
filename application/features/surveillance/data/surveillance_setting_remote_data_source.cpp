#include "features/surveillance/data/surveillance_setting_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/network/form_file_type.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_readers.h"
#include "features/surveillance/data/surveillance_alert_remote_data_source.h"
#include "features/surveillance/data/surveillance_endpoints.h"
#include "features/surveillance/domain/surveillance_alert.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <cmath>

namespace brakenvale::surveillance {

namespace {

// A CSV of settings is small; anything larger is no settings file.
constexpr qint64 kMaxImportBytes = 16 * 1024 * 1024;

std::optional<qint64> settingPositiveOrNone(std::optional<qint64> id) {
    return id && *id > 0 ? id : std::nullopt;
}

qint64 countUnderData(const QJsonObject& body, const char* key, qint64 fallback) {
    const QJsonValue data = body.value(QLatin1String("data"));
    if (!data.isObject())
        return fallback;
    const QJsonValue count = data.toObject().value(QLatin1String(key));
    if (!count.isDouble())
        return fallback;
    return checkedWholeNumber(count.toDouble()).value_or(fallback);
}

QString messageOr(const QJsonObject& body, const QString& fallback) {
    const QJsonValue message = body.value(QLatin1String("message"));
    return message.isUndefined() || message.isNull() ? fallback : jsonScalarText(message);
}

} // namespace

QCoro::Task<Result<SurveillanceSettingList>>
SurveillanceSettingRemoteDataSourceImpl::getSettingsByType(QString type, std::optional<qint64> exchangeId,
                                                           std::optional<qint64> symbolId) {
    auto request = m_api.getApi(
        SurveillanceEndpoints(m_endpoints)
            .surveillanceSettingsByType(type.trimmed(), SurveillanceScopeOptions{settingPositiveOrNone(exchangeId),
                                                                                 settingPositiveOrNone(symbolId)}));
    const ApiResponse reply = co_await request;
    const SurveillanceReplyCheck check =
        checkSurveillanceReply(reply, QStringLiteral("Failed to load ") + type + QStringLiteral(" settings (") +
                                          QString::number(reply.status()) + QStringLiteral(")."));
    if (check.failure)
        co_return Failure(*check.failure);
    const QJsonValue data = check.body.value(QLatin1String("data"));
    if (!data.isObject())
        co_return ServerFailure(QStringLiteral("FormatException: ") + type +
                                QStringLiteral(" settings response is missing data."));
    co_return SurveillanceSettingList::fromJson(data.toObject());
}

QCoro::Task<Result<qint64>> SurveillanceSettingRemoteDataSourceImpl::saveSettings(QList<QJsonObject> rows) {
    QJsonArray list;
    for (const QJsonObject& row : rows)
        list.append(row);
    auto request = m_api.postApi(SurveillanceEndpoints(m_endpoints).surveillanceSettingsSave(),
                                 QJsonValue(QJsonObject{{QStringLiteral("settings"), list}}));
    const ApiResponse reply = co_await request;
    const SurveillanceReplyCheck check = checkSurveillanceReply(
        reply, QStringLiteral("Failed to save settings (") + QString::number(reply.status()) + QStringLiteral(")."));
    if (check.failure)
        co_return Failure(*check.failure);
    co_return countUnderData(check.body, "upsertedCount", rows.size());
}

QCoro::Task<Result<qint64>> SurveillanceSettingRemoteDataSourceImpl::deleteSettings(QList<qint64> ids) {
    QJsonArray list;
    for (const qint64 id : ids)
        list.append(id);
    QJsonObject body;
    body.insert(QStringLiteral("ids"), list);
    auto request = m_api.deleteApi(SurveillanceEndpoints(m_endpoints).surveillanceSettingsSave(), QJsonValue(body));
    const ApiResponse reply = co_await request;
    const SurveillanceReplyCheck check = checkSurveillanceReply(
        reply, QStringLiteral("Failed to delete settings (") + QString::number(reply.status()) + QStringLiteral(")."));
    if (check.failure)
        co_return Failure(*check.failure);
    co_return countUnderData(check.body, "deletedCount", ids.size());
}

QCoro::Task<Result<QString>>
SurveillanceSettingRemoteDataSourceImpl::importSettings(ImportSurveillanceSettingsParams p) {
    QByteArray bytes;
    if (p.fileBytes && !p.fileBytes->isEmpty()) {
        bytes = *p.fileBytes;
    } else if (p.filePath && !p.filePath->isEmpty()) {
        // Only a regular file is read (never a device, a pipe or a folder).
        const QFileInfo info(*p.filePath);
        if (info.isFile() && info.size() <= kMaxImportBytes) {
            QFile file(info.absoluteFilePath());
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
        }
    }
    if (bytes.isEmpty())
        co_return ValidationFailure(QStringLiteral("File is empty or unreadable."));
    ApiFormData form;
    form.files.append(ApiFormFile{QStringLiteral("file"), p.fileName, bytes, tableFileContentType(p.fileName)});
    auto request =
        m_api.postMultipartApi(SurveillanceEndpoints(m_endpoints).surveillanceSettingsImport(p.type.trimmed()), form);
    const ApiResponse reply = co_await request;
    const int status = reply.status();
    if (status >= 200 && status <= 299) {
        if (!reply.data.isObject())
            co_return QStringLiteral("Import completed.");
        const QJsonObject body = reply.data.toObject();
        const QJsonValue success = body.value(QLatin1String("success"));
        if (success.isBool() && !success.toBool())
            co_return ServerFailure(messageOr(body, QStringLiteral("Import failed.")));
        const QString message = messageOr(body, QString());
        co_return message.isEmpty() ? QStringLiteral("Import completed.") : message;
    }
    if (!reply.data.isObject())
        co_return ServerFailure(QStringLiteral("FormatException: API must return a JSON object (got ") +
                                ApiJsonHelpers::typeName(reply.data) + QStringLiteral(")."));
    co_return ServerFailure(messageOr(reply.data.toObject(), QStringLiteral("Import failed (") +
                                                                 QString::number(status) + QStringLiteral(").")));
}

QCoro::Task<Result<QByteArray>> SurveillanceSettingRemoteDataSourceImpl::downloadSampleCsv(QString type) {
    auto request = m_api.getBytesApi(SurveillanceEndpoints(m_endpoints).surveillanceSettingsSampleCsv(type.trimmed()));
    const ApiResponse reply = co_await request;
    if (reply.status() < 200 || reply.status() > 299)
        co_return ServerFailure(QStringLiteral("Failed to download sample (") + QString::number(reply.status()) +
                                QStringLiteral(")."));
    if (reply.bytes.isEmpty())
        co_return ServerFailure(QStringLiteral("Sample file is empty."));
    co_return QByteArray(reply.bytes);
}

} // namespace brakenvale::surveillance
