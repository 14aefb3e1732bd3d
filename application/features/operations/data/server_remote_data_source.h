#pragma once

#include "features/operations/domain/server_repository.h"

#include "core/network/api_response.h"

namespace brakenvale {
class Api;
class ApiType;
} // namespace brakenvale

namespace brakenvale::operations {

// The servers' REST calls: the list, and the multipart add, edit and status writes. Edit and
// status succeed only on 200 with "success" exactly true.
class ServerRemoteDataSourceImpl final : public ServerRepository {
public:
    ServerRemoteDataSourceImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<QList<ServerEntity>>> getServers() override;
    QCoro::Task<Result<QString>> addServer(QString name, QString logoPath) override;
    QCoro::Task<Result<Unit>> editServer(QString id, QString name, QString logoPath) override;
    QCoro::Task<Result<Unit>> updateServerStatus(QString id, bool active) override;

    // The form of an add or edit: "server_name" and, for a logo path, the "logo" part; a failure
    // when the logo is missing or breaks the logo rules (checked before the file is read).
    static Result<ApiFormData> serverForm(const QString& name, const QString& logoPath);

private:
    QCoro::Task<Result<Unit>> putServerForm(QString id, ApiFormData form);

    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale::operations
