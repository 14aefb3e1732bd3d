#pragma once

#include "features/users/domain/user_create_draft_repository.h"
#include "features/users/domain/user_details_read_cache.h"
#include "features/users/domain/user_repository.h"

#include <QObject>

#include <functional>
#include <memory>

namespace brakenvale {

// The writes that change who the users are or what the user lists show, heard in one place: a
// section of a user saved (a name, a share, the access settings' status switch), a user created,
// and a user locked, unlocked, activated or deactivated by a list's switches. The users module
// registers the one of the session; the lists of users listen to it and read themselves again,
// whichever screen saved.
class UserWrites {
public:
    // The switches of a list that patches its own rows as they turn are the one list's that turns
    // them: it hears the other writes only.
    enum class Switches { heard, notHeard };

    UserWrites(std::weak_ptr<UserDetailsReadCache> sections, std::weak_ptr<UserCreateDraftRepository> creates,
               std::weak_ptr<UserRepository> switches)
        : m_sections(std::move(sections)), m_creates(std::move(creates)), m_switches(std::move(switches)) {}

    // Runs `written`, in the thread of `receiver` and while it lives, after each of those writes.
    void watch(QObject* receiver, std::function<void()> written, Switches switches = Switches::heard) const {
        if (!receiver || !written)
            return;
        if (std::shared_ptr<UserDetailsReadCache> sections = m_sections.lock())
            sections->watchSaves(receiver, [written](const QString&) { written(); });
        if (std::shared_ptr<UserCreateDraftRepository> creates = m_creates.lock())
            creates->watchCreates(receiver, written);
        if (switches == Switches::heard)
            if (std::shared_ptr<UserRepository> users = m_switches.lock())
                users->watchStatusWrites(receiver, written);
    }

private:
    std::weak_ptr<UserDetailsReadCache> m_sections;
    std::weak_ptr<UserCreateDraftRepository> m_creates;
    std::weak_ptr<UserRepository> m_switches;
};

} // namespace brakenvale
