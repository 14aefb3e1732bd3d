/*
 * Wires the user filter's list sources to the services found in the registry. userFilterSources
 * looks each service up once and captures it in closures, so later loads use what was registered
 * at that moment; makeOwnUserFilter builds a cubit on those sources with a session of its own.
 */
#include "features/account_stream/own_user_filter.h"

#include "core/di/held_with.h"
#include "core/di/service_registry.h"
#include "features/account_stream/filter_users_hierarchy_source.h"
#include "features/hierarchy/domain/session_user_scope.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/users/domain/user_repository.h"

namespace brakenvale {

namespace {

template <class T>
std::shared_ptr<T> ownFilterService(ServiceRegistry& registry) {
    // An unregistered service gives null: the two list reads answer that with a Failure, and the
    // signed-in tests are then not set.
    return registry.isRegistered<T>() ? registry.get<T>() : nullptr;
}

} // namespace

ViewUserFilterCubit::Sources userFilterSources(ServiceRegistry& sl) {
    ViewUserFilterCubit::Sources sources;
    // The unnarrowed list is the signed-in user's tree from the hierarchy feature; the lists by
    // user type or filter type are read here.
    std::shared_ptr<GetUserHierarchy> hierarchy = ownFilterService<GetUserHierarchy>(sl);
    sources.hierarchy = [hierarchy] { return readFilterUserTree(hierarchy); };
    if (std::shared_ptr<SessionUserScope> self = ownFilterService<SessionUserScope>(sl)) {
        sources.isSignedInUser = [self](const FilterUser& user) { return filterUserIsSessionUser(*self, user); };
        sources.signedInUserSnapshot = [self]() -> std::function<bool(const FilterUser&)> {
            // The session's match is taken once per snapshot, so testing a long list does not ask
            // the scope again for each user.
            return [match = self->sessionMatch()](const FilterUser& user) {
                User asUser;
                asUser.id = user.id;
                asUser.userName = user.userName;
                return match.matches(asUser);
            };
        };
    }
    std::shared_ptr<GetUsersWithFilters> listed = ownFilterService<GetUsersWithFilters>(sl);
    sources.filteredUsers = [listed](UserFilterParams params) { return readFilterUserList(listed, std::move(params)); };
    // A plain pointer, so the registry must outlive the use of these sources.
    sources.session = &sl;
    return sources;
}

std::shared_ptr<ViewUserFilterCubit> makeOwnUserFilter(ServiceRegistry& sl) {
    auto session = std::make_shared<ViewUserFilterSession>();
    // The cubit is built on *session, so heldWith is given both; otherwise the session would end
    // with this function.
    auto cubit = std::make_shared<ViewUserFilterCubit>(userFilterSources(sl), *session);
    return heldWith<ViewUserFilterCubit>(std::move(cubit), std::move(session));
}

} // namespace brakenvale
