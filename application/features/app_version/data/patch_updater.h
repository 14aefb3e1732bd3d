#pragma once

#include "core/errors/result.h"
#include "features/app_version/domain/app_version_types.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace brakenvale {

// The engine's patch updater: which patch the engine booted with, whether a newer one exists,
// and its download. A downloaded patch takes effect at the next start; nothing applies it here.
class PatchUpdater {
public:
    virtual ~PatchUpdater() = default;
    virtual bool isAvailable() const = 0;
    // The boot patch number, none without a patch, or a failure.
    virtual QCoro::Task<Result<std::optional<int>>> readCurrentPatch() = 0;
    virtual QCoro::Task<Result<PatchUpdateStatus>> checkForUpdate() = 0;
    virtual QCoro::Task<Result<Unit>> update() = 0;
};

// The updater of an engine without patch support: not available, no patch, updates unavailable.
class UnavailablePatchUpdater : public PatchUpdater {
public:
    bool isAvailable() const override { return false; }
    QCoro::Task<Result<std::optional<int>>> readCurrentPatch() override;
    QCoro::Task<Result<PatchUpdateStatus>> checkForUpdate() override;
    QCoro::Task<Result<Unit>> update() override;
};

// A native build has no patch engine, so this is always the unavailable updater.
std::shared_ptr<PatchUpdater> createPatchUpdater();

} // namespace brakenvale
