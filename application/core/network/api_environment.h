#pragma once

#include <QString>

#include <optional>

namespace brakenvale {

// The trading server's environments, in this order (index 0, 1, 2).
enum class ApiEnvironment { prod, uat, stage };

// The stored form: "prod", "uat", "stage".
QString apiEnvironmentName(ApiEnvironment environment);
// "ApiEnvironment." followed by the name.
QString toString(ApiEnvironment environment);
// The environment whose stored name equals the text exactly (case-sensitive), or none.
std::optional<ApiEnvironment> apiEnvironmentFromStorageKey(const std::optional<QString>& text);

} // namespace brakenvale
