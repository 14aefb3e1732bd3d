#pragma once

#include "features/app_version/domain/app_version_identity.h"

#include <QString>

#include <optional>

namespace brakenvale {

// The running release as the package information gives it.
struct AppVersionInfo {
    QString version{};
    QString buildNumber{};
    // Absent when the engine runs no patch or patches are not supported.
    std::optional<int> currentPatchNumber{};

    // Used when the package information cannot be read.
    static AppVersionInfo fallback() { return {QStringLiteral("—"), QStringLiteral("—"), std::nullopt}; }

    bool operator==(const AppVersionInfo&) const = default;
};

// The newest published release of one platform.
struct LatestAppVersion {
    QString platform{};
    QString version{};
    QString downloadUrl{};
    bool mandatory = false;
    QString releaseNotes{};
    AppVersionIdentity identity{};

    bool operator==(const LatestAppVersion& other) const {
        return platform == other.platform && version == other.version && downloadUrl == other.downloadUrl &&
               mandatory == other.mandatory && releaseNotes == other.releaseNotes &&
               identity.parts() == other.identity.parts() && identity.build() == other.identity.build();
    }
};

// What the engine's patch updater reports about newer patches.
enum class PatchUpdateStatus { upToDate, outdated, restartRequired, unavailable };

// The only platform the latest-version request asks about.
inline QString latestVersionPlatform() { return QStringLiteral("windows"); }

} // namespace brakenvale
