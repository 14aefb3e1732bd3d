/*
 * Searches the server list for the sign-in page and keeps the session server's name and logo
 * stored. search waits out the typing pause, asks the service and lets rememberSessionServer write
 * the branding before it emits the new list. After each wait it checks that its emitter is active
 * and the generation unchanged, so an outdated search leaves the state alone.
 */
#include "features/auth/presentation/server_directory.h"

#include "core/storage/hive_storage.h"
#include "features/auth/domain/auth_logging.h"
#include "features/auth/domain/auth_service.h"
#include "features/auth/presentation/auth_flow_support.h"
#include "features/auth/presentation/auth_session_hooks.h"
#include "features/auth/presentation/saved_accounts.h"

#include <QCborValue>
#include <QCoroTimer>

namespace brakenvale {

using namespace auth_flow;

ServerDirectory::ServerDirectory(ServerDirectoryDependencies dependencies) : m_deps(std::move(dependencies)) {}

QCoro::Task<std::optional<QString>> ServerDirectory::rememberSessionServer(QList<ServerData> servers,
                                                                           QString serverId) {
    const QString id = serverId.trimmed();
    if (!id.isEmpty()) {
        for (const ServerData& server : servers) {
            // Ids are compared as text: server 12 matches "12" but not "012".
            if (QString::number(server.id) != id)
                continue;
            if (m_deps.storage) {
                if (auto name = nonBlank(server.serverName))
                    co_await m_deps.storage->save(Keys::serverName, QCborValue(*name));
            }
            if (auto logo = nonBlank(server.logo)) {
                if (m_deps.storage)
                    co_await m_deps.storage->save(Keys::serverLogo, QCborValue(*logo));
                if (m_deps.hooks.prefetchLogo)
                    m_deps.hooks.prefetchLogo(*logo);
                co_await m_deps.accounts.updateLogo(*logo, id);
                co_return logo;
            }
            // The first match ends the loop; a server listed without a logo falls back to the
            // stored one below.
            break;
        }
    }
    std::optional<QString> stored = storedText(m_deps.storage.get(), Keys::serverLogo);
    co_return stored;
}

QCoro::Task<> ServerDirectory::search(SearchServer event, Emit emit) {
    // Taken before the pause, so that voidSearches counts during it: a search started at
    // generation 4 stops when it finds 5.
    const quint64 generation = m_generation;
    if (m_deps.searchDebounce.count() > 0) {
        co_await QCoro::sleepFor(m_deps.searchDebounce);
        if (!searchCurrent(generation, emit))
            co_return;
    }
    auto searching = m_deps.service.searchServers(event.withAuthToken, event.query);
    const Result<QList<ServerData>> found = co_await searching;
    if (!searchCurrent(generation, emit))
        co_return;
    if (found.isFailure()) {
        authWarn(QStringLiteral("Error fetching servers: ") + found.failure().message());
        AuthStateChange failed;
        failed.serverSearchFailed = true;
        apply(emit, failed);
        co_return;
    }
    // The stored id is used only when the state names no session server.
    const QString serverId =
        emit.state().sessionServerId.value_or(storedText(m_deps.storage.get(), Keys::serverId).value_or(QString()));
    const std::optional<QString> logo = co_await rememberSessionServer(found.value(), serverId);
    if (!searchCurrent(generation, emit))
        co_return;
    AuthStateChange change;
    change.serverData = std::make_shared<const QList<ServerData>>(found.value());
    change.sessionServerLogo = logo;
    change.serverSearchFailed = false;
    apply(emit, change);
}

} // namespace brakenvale
