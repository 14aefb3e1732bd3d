#include "features/app_version/domain/patch_prompt_store.h"

namespace brakenvale {

QString PatchPromptStore::releaseKey(const AppVersionInfo& info) { return info.version + u'+' + info.buildNumber; }

QCoro::Task<> PatchPromptStore::acknowledge(AppVersionInfo info) {
    const QString release = releaseKey(info);
    const qint64 patch = info.currentPatchNumber.value_or(-1);
    co_await m_values->save(QString::fromLatin1(kAcknowledgedReleaseKey), QCborValue(release));
    co_await m_values->save(QString::fromLatin1(kAcknowledgedPatchKey), QCborValue(patch));
    co_await m_values->save(QString::fromLatin1(kAwaitingRestartKey), QCborValue(false));
}

QCoro::Task<> PatchPromptStore::markAwaitingRestart(AppVersionInfo info) {
    co_await acknowledge(info);
    co_await m_values->save(QString::fromLatin1(kAwaitingRestartKey), QCborValue(true));
}

QCoro::Task<bool> PatchPromptStore::consumeSuccessIfNeeded(AppVersionInfo info) {
    const std::optional<QCborValue> storedRelease = m_values->read(QString::fromLatin1(kAcknowledgedReleaseKey));
    if (!storedRelease || !storedRelease->isString()) {
        co_await acknowledge(info);
        co_return false;
    }
    std::optional<qint64> acknowledged;
    if (const auto patch = m_values->read(QString::fromLatin1(kAcknowledgedPatchKey));
        patch && patch->isInteger() && patch->toInteger() != -1)
        acknowledged = patch->toInteger();
    bool awaiting = false;
    if (const auto flag = m_values->read(QString::fromLatin1(kAwaitingRestartKey)); flag && flag->isBool())
        awaiting = flag->toBool();

    const bool sameRelease = storedRelease->toString() == releaseKey(info);
    const std::optional<int> running = info.currentPatchNumber;
    const bool newerPatch = sameRelease && running && (!acknowledged || *acknowledged < *running);
    const bool firstPatchOfNewRelease = !sameRelease && running == 1;
    const bool restarted = awaiting && running && (!sameRelease || (acknowledged && *running != *acknowledged));
    if (!(newerPatch || firstPatchOfNewRelease || restarted))
        co_return false;
    co_await acknowledge(info);
    co_return true;
}

} // namespace brakenvale
