#include "features/operations/data/server_remote_data_source.h"

#include "core/network/api_type.h"
#include "core/network/server_endpoints.h"
#include "features/operations/data/operations_endpoints.h"
#include "features/operations/data/operations_replies.h"

#include <QFile>
#include <QFileInfo>

namespace brakenvale::operations {

namespace {

QString serverLastPathComponent(const QString& path) {
    QString normalised = path;
    normalised.replace(u'\\', u'/');
    return normalised.section(u'/', -1);
}

} // namespace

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
    auto request = m_api.getApi(ServerEndpoints(m_endpoints).serversList());
    const ApiResponse reply = co_await request;
    co_return serversFromReply(reply.status(), reply.data);
}

QCoro::Task<Result<QString>> ServerRemoteDataSourceImpl::addServer(QString name, QString logoPath) {
    Result<ApiFormData> form = serverForm(name, logoPath);
    if (form.isFailure())
        co_return form.failure();
    auto request = m_api.postMultipartApi(ServerEndpoints(m_endpoints).servers(), form.value());
    const ApiResponse reply = co_await request;
    co_return serverCreatedFromReply(reply.status(), reply.data);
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
    co_return serverUpdatedFromReply(reply.status(), reply.data);
}

} // namespace brakenvale::operations
