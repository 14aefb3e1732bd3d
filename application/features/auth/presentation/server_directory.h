#pragma once

#include "core/errors/result.h"
#include "core/state/bloc.h"
#include "features/auth/domain/server_data.h"
#include "features/auth/presentation/auth_event.h"
#include "features/auth/presentation/auth_state.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace brakenvale {

class AuthService;
class HiveStorage;
class SavedAccounts;
struct AuthSessionHooks;

struct ServerDirectoryDependencies {
    AuthService& service;
    std::shared_ptr<HiveStorage> storage{}; // may be null
    SavedAccounts& accounts;
    const AuthSessionHooks& hooks;
    // Typing pause before a search is sent; a newer search restarts it.
    std::chrono::milliseconds searchDebounce{300};
};

// The trading servers offered at sign-in: searches the server list and keeps the branding of
// the session's server (its name and logo in the box, the saved accounts' logo). Only the
// latest search, after the typing pause, may fill the list; a change of environment voids the
// searches under way (`voidSearches`).
class ServerDirectory {
public:
    using Emit = Emitter<AuthState>;

    explicit ServerDirectory(ServerDirectoryDependencies dependencies);

    // Runs one search for the holder whose emitter is given (a restartable event: a newer
    // search makes `emit` inactive): on a list, the servers and the session's logo; on no list
    // (no answer, a refusal, an unreadable reply) the list shown is kept and the failure said.
    QCoro::Task<> search(SearchServer event, Emit emit);
    void voidSearches() { ++m_generation; }

    // Stores the name and logo of `serverId` among `servers` (and gives its logo to the saved
    // accounts of that server); the logo of the session's server, the stored one when the list
    // has none.
    QCoro::Task<std::optional<QString>> rememberSessionServer(QList<ServerData> servers, QString serverId);

private:
    bool searchCurrent(quint64 generation, const Emit& emit) const {
        return emit.isActive() && generation == m_generation;
    }

    ServerDirectoryDependencies m_deps;
    quint64 m_generation = 0;
};

} // namespace brakenvale
