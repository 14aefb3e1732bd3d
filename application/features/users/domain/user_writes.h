#pragma once

#include "features/users/domain/user_create_draft_repository.h"
#include "features/users/domain/user_details_read_cache.h"

#include <QObject>

#include <functional>
#include <memory>

namespace brakenvale {

// The writes that change who the users are or what the user lists show, heard in one place: a
// section of a user saved (a name, a share, the access settings' status switch) and a user
// created. The users module registers the one of the session; the lists of users listen to it
// and read themselves again, whichever screen saved.
class UserWrites {
public:
    UserWrites(std::weak_ptr<UserDetailsReadCache> sections, std::weak_ptr<UserCreateDraftRepository> creates)
        : m_sections(std::move(sections)), m_creates(std::move(creates)) {}

    // Runs `written`, in the thread of `receiver` and while it lives, after each of those writes.
    void watch(QObject* receiver, std::function<void()> written) const {
        if (!receiver || !written)
            return;
        if (std::shared_ptr<UserDetailsReadCache> sections = m_sections.lock())
            sections->watchSaves(receiver, [written](const QString&) { written(); });
        if (std::shared_ptr<UserCreateDraftRepository> creates = m_creates.lock())
            creates->watchCreates(receiver, written);
    }

private:
    std::weak_ptr<UserDetailsReadCache> m_sections;
    std::weak_ptr<UserCreateDraftRepository> m_creates;
};

} // namespace brakenvale
