#pragma once

#include <QString>

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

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

// The per-engine service registry: hands out objects by type.
//   instance         the object given at registration
//   lazy singleton   built at the first request, the same object afterwards
//   factory          a new object at every request
//   factory(param)   a new object at every request, built from one text argument
// Registering builds nothing. Runs on the engine's UI thread; takes no lock.
class ServiceRegistry {
public:
    ServiceRegistry() = default;
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

    template <class T>
    void registerInstance(std::shared_ptr<T> instance) {
        Entry entry;
        entry.kind = Kind::instance;
        entry.object = std::shared_ptr<void>(instance);
        insert(typeid(T), std::move(entry));
    }

    template <class T>
    void registerLazySingleton(std::function<std::shared_ptr<T>()> build) {
        Entry entry;
        entry.kind = Kind::lazySingleton;
        entry.build = [build = std::move(build)]() -> std::shared_ptr<void> { return build(); };
        insert(typeid(T), std::move(entry));
    }

    template <class T>
    void registerFactory(std::function<std::shared_ptr<T>()> build) {
        Entry entry;
        entry.kind = Kind::factory;
        entry.build = [build = std::move(build)]() -> std::shared_ptr<void> { return build(); };
        insert(typeid(T), std::move(entry));
    }

    template <class T>
    void registerFactoryParam(std::function<std::shared_ptr<T>(const QString&)> build) {
        Entry entry;
        entry.kind = Kind::factoryParam;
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

    // Removes T's registration (and the singleton built for it); false when there was none.
    template <class T>
    bool unregister() {
        return m_entries.erase(typeid(T)) > 0;
    }

    // Removes every registration.
    void reset();

    std::size_t size() const { return m_entries.size(); }

private:
    enum class Kind { instance, lazySingleton, factory, factoryParam };
    struct Entry {
        Kind kind = Kind::instance;
        std::shared_ptr<void> object;
        std::function<std::shared_ptr<void>()> build;
        std::function<std::shared_ptr<void>(const QString&)> buildWithParam;
        bool constructing = false;
    };

    void insert(const std::type_index& type, Entry entry);
    std::shared_ptr<void> resolve(const std::type_index& type, const QString* param);

    std::unordered_map<std::type_index, Entry> m_entries;
};

} // namespace brakenvale
