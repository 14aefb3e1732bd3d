#include "features/app_version/data/patch_updater.h"

namespace brakenvale {

QCoro::Task<Result<std::optional<int>>> UnavailablePatchUpdater::readCurrentPatch() {
    co_return Result<std::optional<int>>(std::optional<int>());
}

QCoro::Task<Result<PatchUpdateStatus>> UnavailablePatchUpdater::checkForUpdate() {
    co_return Result<PatchUpdateStatus>(PatchUpdateStatus::unavailable);
}

QCoro::Task<Result<Unit>> UnavailablePatchUpdater::update() { co_return Result<Unit>(Unit{}); }

std::shared_ptr<PatchUpdater> createPatchUpdater() { return std::make_shared<UnavailablePatchUpdater>(); }

} // namespace brakenvale
