#pragma once

#include <QString>

#include <optional>

namespace brakenvale {

// Server logos. Logos kept under the server's upload folder always load from the host of the
// API environment in use, whatever host the stored address names.
class ServerLogoAvatar {
public:
    // The address to load for `logo`, or none when there is no logo. `apiBase` is the REST
    // base address of the environment in use (empty when none is configured).
    static std::optional<QString> resolveUrl(const std::optional<QString>& logo, const QString& apiBase);
};

} // namespace brakenvale
