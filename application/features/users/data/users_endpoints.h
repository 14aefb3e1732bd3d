#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// Named arguments of the builders that have them, with their defaults.
struct UsersListOptions {
    QString filterByRole{};
    QString filterType{};
    int pageSize = 20;
    OptionalId profileId{};
    QString role{};
    QString status{};
};

// The user records' endpoints: lists, details and sections, locks, the create drafts and brokers.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class UsersEndpoints {
public:
    explicit UsersEndpoints(const Api& api) : m_api(api) {}

    QString usersList(int page, OptionalId serverId, const UsersListOptions& options = {}) const;
    QString adminUsers(int page, int pageSize, OptionalId profileId, const QString& role, const QString& status) const;
    QString userList() const;
    QString userDetails(const QString& userId) const;
    QString userSection(const QString& userId, const QString& section) const;
    QString userRentalQuota(const QString& userId) const;
    QString userSpreadSettingsImportCsv(const QString& userId) const;
    QString userLock(const QString& userId) const;
    QString userUnlock(const QString& userId) const;
    QString adminUserStatus(const QString& userId) const;
    QString triggerSettingDefinitions(const QString& role) const;
    QString userCreateDrafts() const;
    QString userCreateDraftSection(const QString& draftId, const QString& section) const;
    QString userCreateDraftSpreadSettingsImportCsv(const QString& draftId) const;
    QString userCreateDraftValidate(const QString& draftId) const;
    QString userCreateDraftSubmit(const QString& draftId) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
