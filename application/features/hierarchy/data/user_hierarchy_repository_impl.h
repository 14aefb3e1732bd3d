#pragma once

#include "features/hierarchy/domain/user_hierarchy.h"

#include <QHash>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class Api;
class ApiType;

// One hierarchy read in flight, awaited by every caller that asked for the same tree meanwhile.
class UserHierarchyFlight : public QObject {
    Q_OBJECT
public:
    ~UserHierarchyFlight() override;
    std::optional<Result<UserHierarchyTreeResult>> result;

Q_SIGNALS:
    void finished();
};

// The hierarchy tree over the request layer: GET "/users/hierarchy/tree" read into roots and
// role counts (mapped on a worker thread). A failed reply becomes a `ServerFailure` whose
// message, like the user list's errors, reads "Exception: " and the reason. Callers asking for
// the same search and status in the same session while a read runs share it (a large book's
// tree is tens of MB: the screens that load at sign-in ask for it together); a read that ended
// is not kept. `sessionKey` names the signed-in session, so no read is shared across sessions.
class UserHierarchyRepositoryImpl final : public UserHierarchyRepository {
public:
    UserHierarchyRepositoryImpl(
        ApiType& api, const Api& endpoints, std::function<QString()> sessionKey = [] { return QString(); })
        : m_api(api), m_endpoints(endpoints), m_sessionKey(std::move(sessionKey)) {}

    QCoro::Task<Result<UserHierarchyTreeResult>> getUserHierarchyTree(QString searchQuery, QString status) override;

private:
    using InFlight = QHash<QString, std::shared_ptr<UserHierarchyFlight>>;
    QCoro::Task<> runRead(QString key, QString url, std::shared_ptr<UserHierarchyFlight> flight);

    ApiType& m_api;
    const Api& m_endpoints;
    std::function<QString()> m_sessionKey;
    std::shared_ptr<InFlight> m_inFlight = std::make_shared<InFlight>(); // by session and URL
};

} // namespace brakenvale
