/*
 * Maps each environment to its stored name and back; the reverse lookup compares against
 * apiEnvironmentName itself, so both directions share one spelling.
 */
#include "core/network/api_environment.h"

namespace brakenvale {

QString apiEnvironmentName(ApiEnvironment environment) {
    switch (environment) {
    case ApiEnvironment::prod:
        return QStringLiteral("prod");
    case ApiEnvironment::uat:
        return QStringLiteral("uat");
    case ApiEnvironment::stage:
        return QStringLiteral("stage");
    }
    return {};
}

QString toString(ApiEnvironment environment) {
    return QStringLiteral("ApiEnvironment.") + apiEnvironmentName(environment);
}

std::optional<ApiEnvironment> apiEnvironmentFromStorageKey(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return std::nullopt;
    // A new enumerator must be added to this list as well as to the switch, or its stored name
    // would read back as none.
    for (const ApiEnvironment environment : {ApiEnvironment::prod, ApiEnvironment::uat, ApiEnvironment::stage}) {
        if (*text == apiEnvironmentName(environment))
            return environment;
    }
    return std::nullopt;
}

} // namespace brakenvale
