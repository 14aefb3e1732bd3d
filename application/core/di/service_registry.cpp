#include "core/di/service_registry.h"

#include "core/utils/logging.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

namespace brakenvale {

std::string registryTypeName(const std::type_index& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : type.name();
    std::free(demangled);
    return name;
}

namespace {

// Keeps the stack of entries being built right when a build throws.
template <class Stack>
class BuildingMark {
public:
    BuildingMark(Stack& stack, typename Stack::value_type mark) : m_stack(stack) { m_stack.push_back(mark); }
    ~BuildingMark() { m_stack.pop_back(); }
    BuildingMark(const BuildingMark&) = delete;
    BuildingMark& operator=(const BuildingMark&) = delete;

private:
    Stack& m_stack;
};

// Lets go of a scope's objects, the last built first.
void releaseInOrder(std::vector<std::shared_ptr<void>>& order) {
    while (!order.empty())
        order.pop_back();
}

} // namespace

ServiceRegistry::ServiceRegistry() : m_session(newScope(1)), m_self(std::make_shared<ServiceRegistry*>(this)) {}

ServiceRegistry::~ServiceRegistry() {
    reset();
}

ServiceRegistry::Scope ServiceRegistry::newScope(quint64 id) {
    Scope scope;
    scope.state = std::make_shared<SessionScopeState>();
    scope.state->id = id;
    return scope;
}

void ServiceRegistry::insert(RegistryKey type, Entry entry) {
    if (m_entries.contains(type))
        throw RegistryError("ServiceRegistry: " + registryTypeName(type.index()) + " is already registered");
    m_entries.emplace(type, std::move(entry));
}

void ServiceRegistry::track(RegistryKey type, const std::shared_ptr<void>& object) {
    if (!object)
        return;
    if (m_live.size() >= 256 && (m_live.size() & 255) == 0)
        std::erase_if(m_live, [](const Live& live) { return live.object.expired(); });
    m_live.push_back(Live{type, object, m_session.state->id});
}

void ServiceRegistry::noteHolder(RegistryKey type) {
    // An engine-long object built from a session one would keep it past its session.
    const auto holder = std::find_if(m_building.begin(), m_building.end(),
                                     [](const auto& building) { return building.second == ServiceScope::application; });
    if (holder == m_building.end())
        return;
    const QString violation =
        QString::fromStdString(registryTypeName(holder->first.index()) + " <- " + registryTypeName(type.index()));
    if (!m_violations.contains(violation))
        m_violations << violation;
    qCWarning(lcState).noquote() << "ServiceRegistry: an application service is built from a session one:" << violation;
}

std::shared_ptr<void> ServiceRegistry::build(RegistryKey type, Entry& entry, const QString* param) {
    // Copies: building may register or unregister, which may move the entry.
    const Kind kind = entry.kind;
    const ServiceScope scope = entry.scope;
    auto make = entry.build;
    auto makeWithParam = entry.buildWithParam;
    // Only what the registry keeps for the engine's life marks its builds as an application
    // holder; a factory's product belongs to its requester.
    const bool holds = scope == ServiceScope::session || kind == Kind::lazySingleton;
    std::optional<BuildingMark<decltype(m_building)>> mark;
    if (holds)
        mark.emplace(m_building, std::make_pair(type, scope));
    std::shared_ptr<void> object = kind == Kind::factoryParam ? makeWithParam(*param) : make();
    if (scope == ServiceScope::session && object) {
        // Handed out through an owner of its own that lets go of the object as soon as the last
        // owner does: what only watches it (the count below, a weak reference kept anywhere)
        // keeps nothing of it alive, nor what its own release holds on to.
        std::shared_ptr<void> built = std::move(object);
        void* raw = built.get();
        object = std::shared_ptr<void>(raw, [built = std::move(built)](void*) mutable { built.reset(); });
        track(type, object);
    }
    return object;
}

std::shared_ptr<void> ServiceRegistry::buildSingleton(RegistryKey type, Entry*& entry) {
    auto it = m_entries.find(type);
    if (it->second.constructing)
        throw RegistryError("ServiceRegistry: " + registryTypeName(type.index()) + " depends on itself");
    it->second.constructing = true;
    std::shared_ptr<void> object;
    try {
        object = build(type, it->second, nullptr);
    } catch (...) {
        if (auto again = m_entries.find(type); again != m_entries.end())
            again->second.constructing = false;
        throw;
    }
    auto again = m_entries.find(type);
    entry = again == m_entries.end() ? nullptr : &again->second;
    if (entry)
        entry->constructing = false;
    return object;
}

std::shared_ptr<void> ServiceRegistry::resolveSessionSingleton(RegistryKey type) {
    if (auto held = m_session.objects.find(type); held != m_session.objects.end())
        return held->second;
    const quint64 scope = m_session.state->id;
    Entry* entry = nullptr;
    std::shared_ptr<void> object = buildSingleton(type, entry);
    if (!entry)
        return object; // unregistered while building: hand it out, keep nothing
    // A scope that ended while this was built keeps nothing of it either.
    if (m_session.state->id == scope && object) {
        m_session.objects.emplace(type, object);
        m_session.order.push_back(object);
    }
    return object;
}

std::shared_ptr<void> ServiceRegistry::resolve(RegistryKey type, const QString* param) {
    auto it = m_entries.find(type);
    if (it == m_entries.end())
        throw RegistryError("ServiceRegistry: " + registryTypeName(type.index()) + " is not registered");

    if (it->second.scope == ServiceScope::session)
        noteHolder(type);
    // Building may request further types; it never registers, so the entry stays put, but
    // look it up again afterwards rather than holding the reference across user code.
    switch (it->second.kind) {
    case Kind::instance:
        return it->second.object;
    case Kind::factory:
        return build(type, it->second, nullptr);
    case Kind::factoryParam: {
        if (!param)
            throw RegistryError("ServiceRegistry: " + registryTypeName(type.index()) +
                                " is a factory with one text argument and was requested without it");
        return build(type, it->second, param);
    }
    case Kind::lazySingleton: {
        if (it->second.scope == ServiceScope::session)
            return resolveSessionSingleton(type);
        if (it->second.object)
            return it->second.object;
        Entry* entry = nullptr;
        std::shared_ptr<void> object = buildSingleton(type, entry);
        if (entry) // unregistered while building: hand it out, keep nothing
            entry->object = object;
        return object;
    }
    }
    return {};
}

void ServiceRegistry::openSessionScope() {
    m_session.state->opened = true;
}

void ServiceRegistry::endSessionScope() {
    Scope ended = std::move(m_session);
    m_session = newScope(ended.state->id + 1);
    ended.objects.clear();
    std::shared_ptr<SessionScopeState> state = ended.state;
    state->ended = true;
    // Held until the last call begun in it is back, and let go of from the event loop: after
    // that call's callers have resumed into what they started from, and after the session's
    // pages (deleted later) have gone.
    const quint64 id = state->id;
    std::weak_ptr<ServiceRegistry*> self = m_self;
    auto releaseSoon = [self, id] {
        auto release = [self, id] {
            if (std::shared_ptr<ServiceRegistry*> held = self.lock())
                (*held)->releaseEnded(id);
        };
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, release, Qt::QueuedConnection);
        else
            release();
    };
    m_ended.push_back(std::move(ended));
    if (state->callsInFlight == 0)
        releaseSoon();
    else
        state->whenIdle = std::move(releaseSoon);
}

void ServiceRegistry::releaseEnded(quint64 id) {
    auto it = std::find_if(m_ended.begin(), m_ended.end(), [id](const Scope& scope) { return scope.state->id == id; });
    if (it == m_ended.end())
        return;
    Scope scope = std::move(*it);
    m_ended.erase(it);
    releaseInOrder(scope.order);
}

int ServiceRegistry::liveSessionObjects() const {
    return int(std::count_if(m_live.begin(), m_live.end(), [](const Live& live) { return !live.object.expired(); }));
}

QStringList ServiceRegistry::liveSessionObjectNames() const {
    QStringList names;
    for (const Live& live : m_live)
        if (!live.object.expired())
            names << QString::fromStdString(registryTypeName(live.type.index()));
    names.sort();
    return names;
}

QStringList ServiceRegistry::endedSessionObjectNames() const {
    QStringList names;
    for (const Live& live : m_live)
        if (live.scope != m_session.state->id && !live.object.expired())
            names << QString::fromStdString(registryTypeName(live.type.index()));
    names.sort();
    return names;
}

void ServiceRegistry::reset() {
    // What the scopes built goes before the registrations (whose singletons it may use).
    std::vector<Scope> ended = std::move(m_ended);
    m_ended.clear();
    for (Scope& scope : ended)
        releaseInOrder(scope.order);
    m_session.objects.clear();
    releaseInOrder(m_session.order);
    m_entries.clear();
    m_live.clear();
}

} // namespace brakenvale
