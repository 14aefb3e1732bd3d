#pragma once

#include "core/errors/result.h"
#include "features/operations/domain/server_record.h"

#include <QCoroTask>
#include <QList>

#include <memory>

namespace brakenvale::operations {

// The firm's trading servers on the REST server. A failure carries the bare message; the page
// shows it after "Exception: ". An empty logo path sends no logo part.
class ServerRepository {
public:
    virtual ~ServerRepository() = default;
    // The first 100 servers (one page).
    virtual QCoro::Task<Result<QList<ServerEntity>>> getServers() = 0;
    // The server's confirmation text.
    virtual QCoro::Task<Result<QString>> addServer(QString name, QString logoPath) = 0;
    virtual QCoro::Task<Result<Unit>> editServer(QString id, QString name, QString logoPath) = 0;
    virtual QCoro::Task<Result<Unit>> updateServerStatus(QString id, bool active) = 0;
};

// The two use cases the page's holder calls through; add and edit go to the repository itself.
class GetServers {
public:
    explicit GetServers(std::shared_ptr<ServerRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<QList<ServerEntity>>> operator()() const { return m_repository->getServers(); }

private:
    std::shared_ptr<ServerRepository> m_repository;
};

class UpdateServerStatus {
public:
    explicit UpdateServerStatus(std::shared_ptr<ServerRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<Result<Unit>> operator()(QString id, bool active) const {
        return m_repository->updateServerStatus(std::move(id), active);
    }

private:
    std::shared_ptr<ServerRepository> m_repository;
};

} // namespace brakenvale::operations
