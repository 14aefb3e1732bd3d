#pragma once

#include "features/app_version/domain/app_version_types.h"

#include <QCborValue>
#include <QCoroTask>

#include <memory>
#include <optional>

namespace brakenvale {

// The values the prompt store keeps across runs; over the engine's key-value box store in the
// application, in memory in tests. A value of the wrong kind reads as missing.
class PromptValueStore {
public:
    virtual ~PromptValueStore() = default;
    virtual std::optional<QCborValue> read(const QString& key) = 0;
    virtual QCoro::Task<> save(QString key, QCborValue value) = 0;
};

// Remembers which release and patch were last acknowledged and whether a restart for a patch
// is awaited, so that the success prompt appears once per newly running patch.
class PatchPromptStore {
public:
    // The same three names are in the keep set of the session cache clearing, so the values
    // survive sign-in and sign-out.
    static constexpr auto kAcknowledgedReleaseKey = "brakenvale_patch_acknowledged_release";
    static constexpr auto kAcknowledgedPatchKey = "brakenvale_patch_acknowledged_patch";
    static constexpr auto kAwaitingRestartKey = "brakenvale_patch_awaiting_restart";

    explicit PatchPromptStore(std::shared_ptr<PromptValueStore> values) : m_values(std::move(values)) {}

    // The version text, "+" and the build number.
    static QString releaseKey(const AppVersionInfo& info);
    QCoro::Task<> acknowledge(AppVersionInfo info);
    QCoro::Task<> markAwaitingRestart(AppVersionInfo info);
    // Whether the success prompt is due for this run; when it is, the run is acknowledged so
    // that it is due only once. A first run is never due.
    QCoro::Task<bool> consumeSuccessIfNeeded(AppVersionInfo info);

private:
    std::shared_ptr<PromptValueStore> m_values;
};

} // namespace brakenvale
