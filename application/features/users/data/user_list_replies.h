#pragma once

#include "core/errors/result.h"
#include "features/hierarchy/domain/user_hierarchy.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// The readers of the user lists' and the hierarchy tree's replies, apart from their requests:
// `status` is the reply's HTTP status (0 when none came) and `body` its JSON, any value.

struct UserListPage {
    QList<User> users{};
    bool hasNextPage = false;
    std::optional<qint64> totalRecords{}; // the server's count of the whole list, when it gives one
};

// One page of a user list: status 200 and no "success" other than true, then its users, whether
// another page follows (the server's flag, else its page count, else a full page) and the whole
// list's count (none unless a whole number of at least 0).
Result<UserListPage> readUserListPage(int status, const QJsonValue& body, int page, int pageSize);
// With status 200 and "success" true, the reply's body; else the failure worded from `what`.
Result<QJsonObject> userTreeBody(int status, const QJsonValue& body, const QString& what);
// A user record names a master by its type (the first of "type", "user_type", "userType", "role").
bool userRecordIsMaster(const QJsonObject& record);
// A status or lock update: 2xx with no "success" other than true; else its message, or `failed`.
Result<Unit> readUserUpdateReply(int status, const QJsonValue& body, const QString& failed);
// The ids a hierarchy node's user goes by.
QStringList hierarchyNodeUserAliases(const QJsonObject& node);

} // namespace brakenvale
