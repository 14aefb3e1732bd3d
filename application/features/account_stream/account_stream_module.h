#pragma once

#include <functional>
#include <memory>

namespace brakenvale {

class ServiceRegistry;
class WSService;
class SessionCacheCleaner;
struct AuthState;

namespace account_stream {

// What the composition root hands the account stream besides the registry.
struct ModuleOptions {
    // The audible order alert (haptics and the system alert sound); none plays nothing.
    std::function<void()> playOrderAlert{};
    // The engine's account ("stream") connection, kept alive by what it returns.
    std::function<std::shared_ptr<WSService>()> streamConnection{};
};

// Registers the account stream service, its coordinator and registries, the support-chat bus,
// the exchange and symbol filter services and the view user filter. Needs the request layer,
// the box store, the notification settings and the live connections registered.
void registerServices(ServiceRegistry& registry, ModuleOptions options = {});
// Adds the per-session clears (page and feed registries, filter caches, chosen user).
void registerSessionCacheClears(ServiceRegistry& registry, SessionCacheCleaner& cleaner);

// Session hub callbacks: a user signed in (or a stored session was restored): the exchange
// filter scope follows the session, the stream connects and the coordinator starts.
void onSignedIn(ServiceRegistry& registry, const AuthState& state);
// Signing out: the coordinator stops, then the stream disconnects; the filter scope clears.
void onSigningOut(ServiceRegistry& registry);
// The user filter's part of both (the sign-in resets it and reloads it forced).
void resetUserFilter(ServiceRegistry& registry);
void reloadUserFilterUsers(ServiceRegistry& registry);

} // namespace account_stream
} // namespace brakenvale
