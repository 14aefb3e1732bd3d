#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/operations/domain/server_repository.h"

#include <QSet>

#include <memory>
#include <optional>

namespace brakenvale::operations {

// Every new state carries only the messages of its own step.
struct ServerState {
    QList<ServerEntity> servers{};
    QList<ServerEntity> filteredServers{};
    LoadStatus status = LoadStatus::initial;
    std::optional<QString> errorMessage{};
    std::optional<QString> successMessage{};
    QString searchQuery{};

    bool operator==(const ServerState&) const = default;
};

struct LoadServersEvent {
    std::optional<QString> successMessage{};
};
struct SearchServerEvent {
    QString query{};
};
struct AddServerEvent {
    QString name{};
    QString logoPath{};
};
struct EditServerEvent {
    QString id{};
    QString name{};
    QString logoPath{};
};
struct UpdateServerStatusEvent {
    QString id{};
    bool active = false;
};

// The server page's list: one page of servers, a local search by name, and the writes, each
// ending in a reload. Only the latest load lands; a status change for a server whose change is
// still on its way is ignored, so a double click switches once. A logo copied for the upload is
// removed once the write is done.
class ServerBloc final : public Bloc<ServerState, LoadServersEvent, SearchServerEvent, AddServerEvent, EditServerEvent,
                                     UpdateServerStatusEvent> {
    Q_OBJECT
public:
    explicit ServerBloc(std::shared_ptr<ServerRepository> repository, QObject* parent = nullptr);

    static QList<ServerEntity> filterServers(const QList<ServerEntity>& servers, const QString& query);

private:
    void fail(const Emitter<ServerState>& emit, const Failure& failure);

    std::shared_ptr<ServerRepository> m_repository;
    GetServers m_getServers;
    UpdateServerStatus m_updateStatus;
    QSet<QString> m_statusInFlight;
};

} // namespace brakenvale::operations
