/*
 * Answers role questions from a view read afresh on each call; without a session the caller counts
 * as a client and sees no spread.
 */
#include "config/shell/shell_session.h"

#include "core/utils/user_roles.h"

namespace brakenvale {

bool sessionIsClient(const ShellSession* session) {
    if (!session)
        return true;
    const ShellSessionView view = session->view();
    return view.signedIn && view.role && UserRoles::isClientSessionRole(*view.role);
}

bool sessionSeesSpread(const ShellSession* session) {
    if (!session)
        return false;
    const ShellSessionView view = session->view();
    return view.role && UserRoles::isAdminOrSuperAdminSessionRole(*view.role);
}

QString sessionRoleText(const ShellSession* session) {
    if (!session)
        return {};
    const ShellSessionView view = session->view();
    // A signed-in role of " Admin " gives "admin"; signed out gives an empty string.
    return view.signedIn && view.role ? view.role->trimmed().toLower() : QString();
}

} // namespace brakenvale
