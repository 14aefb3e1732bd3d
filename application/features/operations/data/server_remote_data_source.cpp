#include "features/operations/data/server_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/json_readers.h"
#include "features/operations/data/operations_endpoints.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace brakenvale::operations {

namespace {

bool serverSuccessIsTrue(const QJsonObject& body) {
    const QJsonValue success = body.value(QLatin1String("success"));
    return success.isBool() && success.toBool();
}

QString serverBodyMessage(const QJsonObject& body, const QString& fallback) {
    const QJsonValue message = body.value(QLatin1String("message"));
    if (message.isUndefined() || message.isNull())
        return fallback;
    return jsonScalarText(message);
}

QString serverLastPathComponent(const QString& path) {
    QString normalised = path;
    normalised.replace(u'\\', u'/');
    return normalised.section(u'/', -1);
}

} // namespace

QString ServerRemoteDataSourceImpl::serverReplyMessage(const ApiResponse& reply) {
    if (reply.data.isObject()) {
        const QJsonObject body = reply.data.toObject();
        const QString message = jsonScalarText(body.value(QLatin1String("message")));
        if (!message.isEmpty())
            return message;
        const QString error = jsonScalarText(body.value(QLatin1String("error")));
        if (!error.isEmpty())
            return error;
        return QString();
    }
    if (reply.data.isString())
        return reply.data.toString();
    return QString();
}

Result<ApiFormData> ServerRemoteDataSourceImpl::serverForm(const QString& name, const QString& logoPath) {
    ApiFormData form;
    form.fields.append({QStringLiteral("server_name"), name});
    if (logoPath.isEmpty())
        return form;
    if (!QFileInfo(logoPath).isFile())
        return ServerFailure(QStringLiteral("Logo file not found."));
    if (std::optional<QString> refused = validateServerLogoFile(logoPath))
        return ServerFailure(*refused);
    QFile file(logoPath);
    if (!file.open(QIODevice::ReadOnly))
        return ServerFailure(QStringLiteral("Logo file not found."));
    // The size was checked on the metadata; a file that grew since is cut at the limit + 1 and
    // refused, so a large file is never read whole.
    const QByteArray bytes = file.read(kServerLogoMaxBytes + 1);
    if (bytes.size() > kServerLogoMaxBytes)
        return ServerFailure(QStringLiteral("Logo must be a PNG or JPEG image of 1 MB or less."));
    form.files.append(ApiFormFile{QStringLiteral("logo"), serverLastPathComponent(logoPath), bytes,
                                  serverLogoMediaTypeForPath(logoPath)});
    return form;
}

QCoro::Task<Result<QList<ServerEntity>>> ServerRemoteDataSourceImpl::getServers() {
    auto request = m_api.getApi(m_endpoints.serversList());
    const ApiResponse reply = co_await request;
    if (reply.status() != 200)
        co_return ServerFailure(
            QStringLiteral("Failed to fetch servers (%1). %2").arg(reply.status()).arg(serverReplyMessage(reply)));
    const QJsonObject body = reply.data.toObject();
    if (!reply.data.isObject() || !serverSuccessIsTrue(body))
        co_return ServerFailure(serverBodyMessage(body, QStringLiteral("Failed to fetch servers.")));
    QList<ServerEntity> servers;
    const QJsonValue data = body.value(QLatin1String("data"));
    const QJsonValue records = data.toObject().value(QLatin1String("records"));
    if (!data.isObject() || !records.isArray())
        co_return servers;
    int index = 0;
    for (const QJsonValue& record : records.toArray())
        if (record.isObject())
            servers.append(serverFromApiRecord(record.toObject(), ++index));
    co_return servers;
}

QCoro::Task<Result<QString>> ServerRemoteDataSourceImpl::addServer(QString name, QString logoPath) {
    Result<ApiFormData> form = serverForm(name, logoPath);
    if (form.isFailure())
        co_return form.failure();
    auto request = m_api.postMultipartApi(m_endpoints.servers(), form.value());
    const ApiResponse reply = co_await request;
    if (reply.status() < 200 || reply.status() > 299)
        co_return ServerFailure(
            QStringLiteral("Failed to create server (%1). %2").arg(reply.status()).arg(serverReplyMessage(reply)));
    const QJsonObject body = reply.data.toObject();
    if (!serverSuccessIsTrue(body))
        co_return ServerFailure(serverBodyMessage(body, QStringLiteral("Failed to create server.")));
    const QString message = jsonScalarText(body.value(QLatin1String("message"))).trimmed();
    co_return message.isEmpty() ? QStringLiteral("Server created.") : message;
}

QCoro::Task<Result<Unit>> ServerRemoteDataSourceImpl::editServer(QString id, QString name, QString logoPath) {
    Result<ApiFormData> form = serverForm(name, logoPath);
    if (form.isFailure())
        co_return form.failure();
    auto putting = putServerForm(id, form.value());
    co_return co_await putting;
}

QCoro::Task<Result<Unit>> ServerRemoteDataSourceImpl::updateServerStatus(QString id, bool active) {
    ApiFormData form;
    form.fields.append({QStringLiteral("status"), active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")});
    auto putting = putServerForm(id, form);
    co_return co_await putting;
}

QCoro::Task<Result<Unit>> ServerRemoteDataSourceImpl::putServerForm(QString id, ApiFormData form) {
    auto request = m_api.putMultipartApi(OperationsEndpoints(m_endpoints).serverById(id), form);
    const ApiResponse reply = co_await request;
    if (reply.status() != 200)
        co_return ServerFailure(
            QStringLiteral("Failed to update server (%1). %2").arg(reply.status()).arg(serverReplyMessage(reply)));
    const QJsonObject body = reply.data.toObject();
    if (!serverSuccessIsTrue(body))
        co_return ServerFailure(serverBodyMessage(body, QStringLiteral("Failed to update server.")));
    co_return Unit{};
}

} // namespace brakenvale::operations
