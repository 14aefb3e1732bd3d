/*
 * Keeps the server list, its filtered view and the messages of the latest step. Adding, editing
 * and switching a server do not change the list themselves: on success each queues a
 * LoadServersEvent, which can carry the text to show once the new list is in. Failures of loads
 * and writes go through fail, which keeps the listed servers. Searching works on the servers
 * already held and makes no request.
 */
#include "features/operations/presentation/server_bloc.h"

#include "core/network/acting_form.h"
#include "core/utils/lost_answer_words.h"

namespace brakenvale::operations {

ServerBloc::ServerBloc(std::shared_ptr<ServerRepository> repository, QObject* parent)
    : Bloc(ServerState{}, parent), m_repository(repository), m_getServers(repository), m_updateStatus(repository) {
    on<LoadServersEvent>(
        [this](LoadServersEvent event, Emitter<ServerState> emit) -> QCoro::Task<> {
            // The copy keeps the current servers and search in the loading state, so the list need
            // not vanish while it is read again.
            ServerState loading = state();
            loading.status = LoadStatus::loading;
            loading.errorMessage.reset();
            loading.successMessage.reset();
            emit(loading);
            auto reading = m_getServers();
            const Result<QList<ServerEntity>> servers = co_await reading;
            if (!emit.isActive())
                co_return;
            if (servers.isFailure()) {
                fail(emit, servers.failure());
                co_return;
            }
            // The state is taken again after the wait, since a search may have changed it
            // meanwhile.
            ServerState next = state();
            next.status = LoadStatus::loaded;
            next.servers = servers.value();
            // A finished load resets the search: the query is cleared and the filtered list is the
            // full one, so the two stay in step.
            next.filteredServers = servers.value();
            next.searchQuery.clear();
            next.errorMessage.reset();
            next.successMessage = event.successMessage;
            emit(next);
        },
        EventRule::restartable);
    on<SearchServerEvent>([this](SearchServerEvent event, Emitter<ServerState> emit) {
        ServerState next = state();
        // Filters from the full list, not from the last result, so shortening the query brings
        // servers back.
        next.filteredServers = filterServers(next.servers, event.query);
        next.searchQuery = event.query;
        next.errorMessage.reset();
        next.successMessage.reset();
        emit(next);
    });
    on<AddServerEvent>([this](AddServerEvent event, Emitter<ServerState> emit) -> QCoro::Task<> {
        ServerState loading = state();
        loading.status = LoadStatus::loading;
        loading.errorMessage.reset();
        loading.successMessage.reset();
        emit(loading);
        auto adding = m_repository->addServer(event.name, event.logoPath);
        const Result<QString> added = co_await adding;
        // Runs before the active check and before the result is examined, so the copied logo is
        // removed on success, on failure and when the bloc is gone.
        discardMaterializedLogo(event.logoPath);
        if (!emit.isActive())
            co_return;
        if (added.isFailure()) {
            fail(emit, added.failure());
            co_return;
        }
        // Added again after an outcome not known, the answer is the server the earlier press added.
        add(LoadServersEvent{
            ActingForm::toldOfAnswer(emit.form(), added.value(), QStringLiteral("added this server"))});
    });
    on<EditServerEvent>([this](EditServerEvent event, Emitter<ServerState> emit) -> QCoro::Task<> {
        ServerState loading = state();
        loading.status = LoadStatus::loading;
        loading.errorMessage.reset();
        loading.successMessage.reset();
        emit(loading);
        auto editing = m_repository->editServer(event.id, event.name, event.logoPath);
        const Result<Unit> edited = co_await editing;
        // Same order as for adding: the logo is discarded before either early return can skip it.
        discardMaterializedLogo(event.logoPath);
        if (!emit.isActive())
            co_return;
        if (edited.isFailure()) {
            fail(emit, edited.failure());
            co_return;
        }
        // An edit says nothing of itself, unless its answer is the earlier press's, given again
        // after an outcome not known: the page then says that press saved it.
        std::optional<QString> told;
        if (ActingForm::answeredEarlierPress(emit.form()))
            told = ActingForm::toldOfAnswer(true, QString(), QStringLiteral("updated this server"));
        add(LoadServersEvent{told});
    });
    on<UpdateServerStatusEvent>([this](UpdateServerStatusEvent event, Emitter<ServerState> emit) -> QCoro::Task<> {
        // Keyed by server id, so changes to two different servers may run side by side while a
        // second one for the same server is dropped.
        if (m_statusInFlight.contains(event.id))
            co_return;
        m_statusInFlight.insert(event.id);
        auto updating = m_updateStatus(event.id, event.active);
        const Result<Unit> updated = co_await updating;
        if (!emit.isActive())
            co_return;
        // Released before the result is examined, so a failed change can be tried again.
        m_statusInFlight.remove(event.id);
        if (updated.isFailure()) {
            fail(emit, updated.failure());
            co_return;
        }
        add(LoadServersEvent{});
    });
}

// Matches any part of the name without regard to case: "al" finds both "Alpha" and "Global". The
// query is not trimmed, so blanks in it count.
QList<ServerEntity> ServerBloc::filterServers(const QList<ServerEntity>& servers, const QString& query) {
    const QString needle = query.toLower();
    if (needle.isEmpty())
        return servers;
    QList<ServerEntity> out;
    for (const ServerEntity& server : servers)
        if (server.serverName.toLower().contains(needle))
            out.append(server);
    return out;
}

// Only status and messages change, so the servers, the filter and the query survive a failure. The
// prefix is left to prefixedUnlessLost, which decides by the message.
void ServerBloc::fail(const Emitter<ServerState>& emit, const Failure& failure) {
    ServerState next = state();
    next.status = LoadStatus::failure;
    next.errorMessage = lost_answer::prefixedUnlessLost(QStringLiteral("Exception: "), failure.message());
    next.successMessage.reset();
    emit(next);
}

} // namespace brakenvale::operations
