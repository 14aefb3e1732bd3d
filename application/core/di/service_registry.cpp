#include "core/di/service_registry.h"

#include "core/utils/logging.h"

#include <cxxabi.h>

#include <cstdlib>

namespace brakenvale {

std::string registryTypeName(const std::type_index& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : type.name();
    std::free(demangled);
    return name;
}

void ServiceRegistry::insert(const std::type_index& type, Entry entry) {
    if (m_entries.contains(type))
        throw RegistryError("ServiceRegistry: " + registryTypeName(type) + " is already registered");
    m_entries.emplace(type, std::move(entry));
}

std::shared_ptr<void> ServiceRegistry::resolve(const std::type_index& type, const QString* param) {
    auto it = m_entries.find(type);
    if (it == m_entries.end())
        throw RegistryError("ServiceRegistry: " + registryTypeName(type) + " is not registered");

    // Building may request further types; it never registers, so the entry stays put, but
    // look it up again afterwards rather than holding the reference across user code.
    switch (it->second.kind) {
    case Kind::instance:
        return it->second.object;
    case Kind::factory: {
        auto build = it->second.build;
        return build();
    }
    case Kind::factoryParam: {
        if (!param)
            throw RegistryError("ServiceRegistry: " + registryTypeName(type) +
                                " is a factory with one text argument and was requested without it");
        auto build = it->second.buildWithParam;
        return build(*param);
    }
    case Kind::lazySingleton: {
        if (it->second.object)
            return it->second.object;
        if (it->second.constructing)
            throw RegistryError("ServiceRegistry: " + registryTypeName(type) + " depends on itself");
        it->second.constructing = true;
        auto build = it->second.build;
        std::shared_ptr<void> object;
        try {
            object = build();
        } catch (...) {
            if (auto again = m_entries.find(type); again != m_entries.end())
                again->second.constructing = false;
            throw;
        }
        auto again = m_entries.find(type);
        if (again == m_entries.end())
            return object; // unregistered while building: hand it out, keep nothing
        again->second.constructing = false;
        again->second.object = object;
        return object;
    }
    }
    return {};
}

void ServiceRegistry::reset() { m_entries.clear(); }

} // namespace brakenvale
