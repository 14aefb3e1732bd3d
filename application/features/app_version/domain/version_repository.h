#pragma once

#include "features/app_version/domain/app_version_types.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace brakenvale {

// The running release and the newest published one. No operation fails: failures end as the
// fallback information, no release or no patch.
class VersionRepository {
public:
    virtual ~VersionRepository() = default;
    virtual QCoro::Task<AppVersionInfo> getVersionInfo() = 0;
    virtual QCoro::Task<std::optional<LatestAppVersion>> getLatestVersion(QString platform) = 0;
    virtual QCoro::Task<bool> isPatchAvailable() = 0;
    virtual QCoro::Task<> downloadAvailablePatch() = 0;
};

} // namespace brakenvale
