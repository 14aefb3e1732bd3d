#pragma once

#include "core/di/session_scope.h"

#include <QString>
#include <QStringList>

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace brakenvale {

// Raised for registry misuse: a second registration of a type, a request for a type that
// has none, or a construction that asks for itself. Start-up lets it pass to the screen that
// reports a failed start; the message names the type.
class RegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Readable name of a type for registry messages.
std::string registryTypeName(const std::type_index& type);

// A registered type, known by its type_info object. The program holds one such object per type,
// so its address names the type: hashing and comparing a key never reads the type's name, whose
// text lies scattered over the executable's read-only data (hashing the names of the types the
// modules register at start kept a good part of that data resident from the first frame on).
class RegistryKey {
public:
    RegistryKey(const std::type_info& type) : m_type(&type) {} // NOLINT: stands for typeid(T) at every call
    std::type_index index() const { return std::type_index(*m_type); }
    bool operator==(const RegistryKey&) const = default;

    struct Hash {
        std::size_t operator()(const RegistryKey& key) const noexcept { return std::hash<const void*>{}(key.m_type); }
    };

private:
    const std::type_info* m_type;
};

// The per-engine service registry: hands out objects by type.
//   instance         the object given at registration
//   lazy singleton   built at the first request, the same object afterwards
//   factory          a new object at every request
//   factory(param)   a new object at every request, built from one text argument
// Registering builds nothing. Runs on the engine's UI thread; takes no lock.
//
// Session scope. A session lazy singleton is built once per session scope and the scope owns it;
// `endSessionScope()` (the session cache cleaner's, at every sign-out, sign-in, switch of account
// and of environment) lets go of everything built in the scope and opens a new one, so the next
// request builds afresh and nothing of one user is left for the next. What a scope built stays
// whole until the requests begun in it are back (the request layer takes a `SessionCallTicket`
// per call and drops the replies of an ended scope), and goes then. Session factories make
// objects their requester owns; they are counted with the scope's objects in
// `liveSessionObjects()`, which is zero once a session's pages are closed and its calls are back.
// An application singleton may not be built from a session service (it would keep one user's
// data for the next): that is a RegistryError naming both.
class ServiceRegistry final : public SessionScopeSource {
public:
    ServiceRegistry();
    ~ServiceRegistry() override;
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

    template <class T>
    void registerInstance(std::shared_ptr<T> instance) {
        Entry entry;
        entry.kind = Kind::instance;
        entry.object = std::shared_ptr<void>(instance);
        insert(typeid(T), std::move(entry));
    }

    // Lazy singletons and factories are registered in the scope of the `RegistrationScope`
    // alive now (the application's when none is); instances are always the application's.
    template <class T>
    void registerLazySingleton(std::function<std::shared_ptr<T>()> build) {
        Entry entry;
        entry.kind = Kind::lazySingleton;
        entry.scope = m_registering;
        entry.build = [build = std::move(build)]() -> std::shared_ptr<void> { return build(); };
        insert(typeid(T), std::move(entry));
    }

    template <class T>
    void registerFactory(std::function<std::shared_ptr<T>()> build) {
        Entry entry;
        entry.kind = Kind::factory;
        entry.scope = m_registering;
        entry.build = [build = std::move(build)]() -> std::shared_ptr<void> { return build(); };
        insert(typeid(T), std::move(entry));
    }

    template <class T>
    void registerFactoryParam(std::function<std::shared_ptr<T>(const QString&)> build) {
        Entry entry;
        entry.kind = Kind::factoryParam;
        entry.scope = m_registering;
        entry.buildWithParam = [build = std::move(build)](const QString& param) -> std::shared_ptr<void> {
            return build(param);
        };
        insert(typeid(T), std::move(entry));
    }

    // An engine-long singleton whatever registration scope is alive (what a session module
    // keeps for the engine: a connection, a seam other engines reach).
    template <class T>
    void registerApplicationLazySingleton(std::function<std::shared_ptr<T>()> build) {
        Entry entry;
        entry.kind = Kind::lazySingleton;
        entry.scope = ServiceScope::application;
        entry.build = [build = std::move(build)]() -> std::shared_ptr<void> { return build(); };
        insert(typeid(T), std::move(entry));
    }

    // Registrations made while one lives go to `scope` (a feature module's, around its
    // `registerServices`).
    class RegistrationScope {
    public:
        RegistrationScope(ServiceRegistry& registry, ServiceScope scope)
            : m_registry(registry), m_previous(registry.m_registering) {
            registry.m_registering = scope;
        }
        ~RegistrationScope() { m_registry.m_registering = m_previous; }
        RegistrationScope(const RegistrationScope&) = delete;
        RegistrationScope& operator=(const RegistrationScope&) = delete;

    private:
        ServiceRegistry& m_registry;
        ServiceScope m_previous;
    };

    // One per session: built at its first request in a session scope, released when it ends.
    template <class T>
    void registerSessionLazySingleton(std::function<std::shared_ptr<T>()> build) {
        Entry entry;
        entry.kind = Kind::lazySingleton;
        entry.scope = ServiceScope::session;
        entry.build = [build = std::move(build)]() -> std::shared_ptr<void> { return build(); };
        insert(typeid(T), std::move(entry));
    }

    // A new object at every request, owned by its requester and counted as the session's.
    template <class T>
    void registerSessionFactory(std::function<std::shared_ptr<T>()> build) {
        Entry entry;
        entry.kind = Kind::factory;
        entry.scope = ServiceScope::session;
        entry.build = [build = std::move(build)]() -> std::shared_ptr<void> { return build(); };
        insert(typeid(T), std::move(entry));
    }

    template <class T>
    void registerSessionFactoryParam(std::function<std::shared_ptr<T>(const QString&)> build) {
        Entry entry;
        entry.kind = Kind::factoryParam;
        entry.scope = ServiceScope::session;
        entry.buildWithParam = [build = std::move(build)](const QString& param) -> std::shared_ptr<void> {
            return build(param);
        };
        insert(typeid(T), std::move(entry));
    }

    // The object registered for T; throws RegistryError when T has no registration.
    template <class T>
    std::shared_ptr<T> get() {
        return std::static_pointer_cast<T>(resolve(typeid(T), nullptr));
    }

    // A new object from T's factory with one text argument.
    template <class T>
    std::shared_ptr<T> get(const QString& param) {
        return std::static_pointer_cast<T>(resolve(typeid(T), &param));
    }

    template <class T>
    bool isRegistered() const {
        return m_entries.contains(typeid(T));
    }

    // The scope T is registered in; application when T has no registration.
    template <class T>
    ServiceScope scopeOf() const {
        const auto it = m_entries.find(typeid(T));
        return it == m_entries.end() ? ServiceScope::application : it->second.scope;
    }

    // Removes T's registration (and the singleton built for it); false when there was none.
    template <class T>
    bool unregister() {
        m_session.objects.erase(typeid(T));
        return m_entries.erase(typeid(T)) > 0;
    }

    // Removes every registration.
    void reset();

    std::size_t size() const { return m_entries.size(); }

    // ---- the session scope ----
    // Marks the current scope as a signed-in session's: from now on the replies of its calls are
    // dropped once it has ended.
    void openSessionScope();
    // Ends the current scope (its objects go once its calls are back) and opens a new one.
    void endSessionScope();
    quint64 sessionScopeId() const { return m_session.state->id; }
    SessionCallTicket beginCall() override { return SessionCallTicket(m_session.state); }
    // The session-scoped objects alive now, of every scope, and their type names (for a test
    // that has to say what was left behind).
    int liveSessionObjects() const;
    QStringList liveSessionObjectNames() const;
    // Those of the scopes that have ended: none once the ended sessions' pages are closed and
    // their calls are back, whatever the current session holds.
    QStringList endedSessionObjectNames() const;
    // The objects of ended scopes still held until their calls are back.
    int heldEndedScopes() const { return int(m_ended.size()); }
    // Each application singleton built from a session service, as "holder <- session service".
    const QStringList& scopeViolations() const { return m_violations; }

private:
    enum class Kind { instance, lazySingleton, factory, factoryParam };
    struct Entry {
        Kind kind = Kind::instance;
        ServiceScope scope = ServiceScope::application;
        std::shared_ptr<void> object{};
        std::function<std::shared_ptr<void>()> build;
        std::function<std::shared_ptr<void>(const QString&)> buildWithParam;
        bool constructing = false;
    };
    struct Scope {
        std::shared_ptr<SessionScopeState> state{};
        std::unordered_map<RegistryKey, std::shared_ptr<void>, RegistryKey::Hash> objects{};
        std::vector<std::shared_ptr<void>> order{}; // build order, released in reverse
    };
    struct Live {
        RegistryKey type{typeid(void)};
        std::weak_ptr<void> object{};
        quint64 scope = 0;
    };

    void insert(RegistryKey type, Entry entry);
    std::shared_ptr<void> resolve(RegistryKey type, const QString* param);
    std::shared_ptr<void> resolveSessionSingleton(RegistryKey type);
    std::shared_ptr<void> build(RegistryKey type, Entry& entry, const QString* param);
    // Builds a singleton's object with its entry marked as under construction, so a type that
    // asks for itself fails; the mark is cleared however the build ends. `entry` is the entry as
    // it stands after the build, null when the type was unregistered meanwhile.
    std::shared_ptr<void> buildSingleton(RegistryKey type, Entry*& entry);
    void noteHolder(RegistryKey type);
    void track(RegistryKey type, const std::shared_ptr<void>& object);
    void releaseEnded(quint64 id);
    static Scope newScope(quint64 id);

    std::unordered_map<RegistryKey, Entry, RegistryKey::Hash> m_entries;
    Scope m_session;
    std::vector<Scope> m_ended;
    std::vector<Live> m_live;
    // The entries being built, innermost last, by their scope.
    std::vector<std::pair<RegistryKey, ServiceScope>> m_building;
    // Ended scopes are let go of from the event loop, after the last reply's callers resumed.
    std::shared_ptr<ServiceRegistry*> m_self;
    QStringList m_violations;
    ServiceScope m_registering = ServiceScope::application;
};

} // namespace brakenvale
