/*
 * Sends the settings requests: load by type, save, delete, import a file and download a sample.
 * The JSON calls follow one path, from URL through awaited reply to a reader that makes the
 * result. Import first gathers the file's bytes and gives up before any request when there are
 * none. The sample download judges its reply here, because its body is raw bytes and not a JSON
 * envelope.
 */
#include "features/surveillance/data/surveillance_setting_remote_data_source.h"

#include "core/network/api_type.h"
#include "core/network/form_file_type.h"
#include "features/surveillance/data/surveillance_endpoints.h"
#include "features/surveillance/data/surveillance_replies.h"
#include "features/surveillance/domain/surveillance_alert.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace brakenvale::surveillance {

namespace {

// A CSV of settings is small; anything larger is no settings file.
constexpr qint64 kMaxImportBytes = 16 * 1024 * 1024;

// An id of 0 or below means no filter, the same as an unset one, so the settings are then asked
// for without that scope.
std::optional<qint64> settingPositiveOrNone(std::optional<qint64> id) {
    return id && *id > 0 ? id : std::nullopt;
}

} // namespace

QCoro::Task<Result<SurveillanceSettingList>>
SurveillanceSettingRemoteDataSourceImpl::getSettingsByType(QString type, std::optional<qint64> exchangeId,
                                                           std::optional<qint64> symbolId) {
    // The type is trimmed for the URL, while the reader below gets it as given, for its failure
    // sentences.
    auto request = m_api.getApi(
        SurveillanceEndpoints(m_endpoints)
            .surveillanceSettingsByType(type.trimmed(), SurveillanceScopeOptions{settingPositiveOrNone(exchangeId),
                                                                                 settingPositiveOrNone(symbolId)}));
    const ApiResponse reply = co_await request;
    co_return settingsFromReply(reply.status(), reply.data, type);
}

QCoro::Task<Result<qint64>> SurveillanceSettingRemoteDataSourceImpl::saveSettings(QList<QJsonObject> rows) {
    // The rows go out in the caller's order and unchanged, under the single key "settings". An
    // empty list is still sent.
    QJsonArray list;
    for (const QJsonObject& row : rows)
        list.append(row);
    auto request = m_api.postApi(SurveillanceEndpoints(m_endpoints).surveillanceSettingsSave(),
                                 QJsonValue(QJsonObject{{QStringLiteral("settings"), list}}));
    const ApiResponse reply = co_await request;
    // `rows` is the coroutine's own copy, so its size is still valid after the wait. It is the
    // count reported when the reply has none: three rows sent and no "upsertedCount" gives 3.
    co_return settingsChangedFromReply(reply.status(), reply.data,
                                       QStringLiteral("Failed to save settings (") + QString::number(reply.status()) +
                                           QStringLiteral(")."),
                                       "upsertedCount", rows.size());
}

QCoro::Task<Result<qint64>> SurveillanceSettingRemoteDataSourceImpl::deleteSettings(QList<qint64> ids) {
    QJsonArray list;
    for (const qint64 id : ids)
        list.append(id);
    QJsonObject body;
    body.insert(QStringLiteral("ids"), list);
    // Same URL as the save, with the DELETE method and the ids in the body, not in the path.
    auto request = m_api.deleteApi(SurveillanceEndpoints(m_endpoints).surveillanceSettingsSave(), QJsonValue(body));
    const ApiResponse reply = co_await request;
    co_return settingsChangedFromReply(reply.status(), reply.data,
                                       QStringLiteral("Failed to delete settings (") + QString::number(reply.status()) +
                                           QStringLiteral(")."),
                                       "deletedCount", ids.size());
}

QCoro::Task<Result<QString>>
SurveillanceSettingRemoteDataSourceImpl::importSettings(ImportSurveillanceSettingsParams p) {
    QByteArray bytes;
    // Bytes already in memory win over a path. Empty bytes do not block the path: they fall
    // through to it.
    if (p.fileBytes && !p.fileBytes->isEmpty()) {
        bytes = *p.fileBytes;
    } else if (p.filePath && !p.filePath->isEmpty()) {
        // Only a regular file is read (never a device, a pipe or a folder).
        const QFileInfo info(*p.filePath);
        // Size is tested before opening, so a huge file is never loaded. The limit is 16 * 1024 *
        // 1024 = 16777216 bytes, and a file of exactly that size still passes.
        if (info.isFile() && info.size() <= kMaxImportBytes) {
            QFile file(info.absoluteFilePath());
            // A file that cannot be opened leaves `bytes` empty. The read runs before the first
            // suspension, so the caller waits for it.
            if (file.open(QIODevice::ReadOnly))
                bytes = file.readAll();
        }
    }
    // All the ways to end up without content meet here: nothing given, not a regular file, too
    // large, not opened, or truly empty. They share one message, and no request is sent.
    if (bytes.isEmpty())
        co_return ValidationFailure(QStringLiteral("File is empty or unreadable."));
    ApiFormData form;
    // The form field is named "file". The content type is worked out from the file name, so a
    // caller should pass the real name even when it passes bytes.
    form.files.append(ApiFormFile{QStringLiteral("file"), p.fileName, bytes, tableFileContentType(p.fileName)});
    auto request =
        m_api.postMultipartApi(SurveillanceEndpoints(m_endpoints).surveillanceSettingsImport(p.type.trimmed()), form);
    const ApiResponse reply = co_await request;
    co_return settingsImportedFromReply(reply.status(), reply.data);
}

QCoro::Task<Result<QByteArray>> SurveillanceSettingRemoteDataSourceImpl::downloadSampleCsv(QString type) {
    auto request = m_api.getBytesApi(SurveillanceEndpoints(m_endpoints).surveillanceSettingsSampleCsv(type.trimmed()));
    const ApiResponse reply = co_await request;
    // With no envelope to read, the status alone decides, and a failure shows its number instead
    // of any text from the body.
    if (reply.status() < 200 || reply.status() > 299)
        co_return ServerFailure(QStringLiteral("Failed to download sample (") + QString::number(reply.status()) +
                                QStringLiteral(")."));
    // A 2xx without content is a failure, so a caller that gets a success has bytes to write.
    if (reply.bytes.isEmpty())
        co_return ServerFailure(QStringLiteral("Sample file is empty."));
    co_return QByteArray(reply.bytes);
}

} // namespace brakenvale::surveillance
