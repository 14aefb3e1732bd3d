#pragma once

#include "core/errors/result.h"
#include "features/order_entry/presentation/desktop/order_client_picker.h"

#include <QCoroTask>
#include <QList>

#include <memory>

namespace brakenvale {

class GetUserHierarchy;
class SessionUserScope;
struct SessionUserMatch;
struct UserHierarchyNode;

// The ticket's client picker over the user hierarchy: the whole tree the signed-in user may see
// (no search text, no status filter), each node with its profile id, user name and display role.
QList<TradeClientNode> tradeClientNodesOf(const QList<UserHierarchyNode>& roots);
QCoro::Task<Result<QList<TradeClientNode>>> loadTradeClients(std::shared_ptr<GetUserHierarchy> getHierarchy);
// Whether a picker node is the signed-in user (by profile id, user id or user name).
bool tradeClientIsSessionUser(const SessionUserScope& scope, const TradeClientNode& node);
// The same against the session's identifiers read once: a plain function, for any thread.
bool tradeClientMatchesSession(const SessionUserMatch& match, const TradeClientNode& node);

} // namespace brakenvale
