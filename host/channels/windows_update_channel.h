#pragma once

#include "core/platform/platform_messenger.h"
#include "host/channels/relauncher.h"
#include "host/platform/host_platform.h"

#include <memory>

namespace brakenvale::host {

struct ProgramDetails {
    QString company;
    QString application;
    QString version;
};

// "com.brakenvale/windows_update", main engine only. Hands the program's details to the
// appcast framework when it is present, then answers the package questions: "isPackaged" and
// "getIdentity" at once, "checkForUpdate" and "downloadUpdate" from a worker thread of their
// own (they may take minutes), "restartAndApply" by registering the restart and relaunching.
void registerWindowsUpdateChannel(PlatformMessenger& messenger, std::shared_ptr<PackageServices> packages,
                                  AppcastFrontEnd& appcast, const ProgramDetails& details, Relauncher& relauncher);

// The identity map of "getIdentity", and the check map of "checkForUpdate".
QVariantMap identityMap(const PackageIdentity& identity);
QVariantMap updateCheckMap(const PackageUpdateCheck& check);

} // namespace brakenvale::host
