#pragma once

#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale::sandbox {

struct SandboxAccount;
class LedgerTree;
class UserDirectory;

// Who may call a route at all.
enum class Audience {
    anyone,         // no token needed: sign-in, server search, logos, health, the test controls
    signedIn,       // any valid token
    backOffice,     // masters, brokers, administrators and super administrators (not clients)
    administrators, // administrators and super administrators
};

// The rights of one route. The tree rule holds for every route: a user named by the request
// (the path's "{id}" when `pathUser`, a "profile_id" of the query or of the JSON body) must be
// one the caller reaches (`accessReaches`); with `notSelf` the route changes that user: it must
// not be the caller (nobody changes its own limits, brokerage, margins, sharing, exchanges,
// status, credit or rental quota) and must be one the caller may change (`accessChanges`).
struct AccessRule {
    QString method;
    QString pattern;
    Audience audience = Audience::signedIn;
    bool pathUser = false;
    bool notSelf = false;
};

// The table of rights: one rule per route the sandbox serves. A route it does not list is
// refused (401 without a valid token, 403 with one), the sandbox's test controls aside.
const QList<AccessRule>& accessRules();
const AccessRule* accessRuleFor(const QString& method, const QString& pattern);
// The texts of the policy's 401 and role refusals (each area's own wording included).
QStringList accessRefusalMessages();

// The one reach rule of every route that names a user, a profile, an order, a position, a
// wallet or a session: the super administrator reaches every user; an administrator, a master
// and a broker reach themselves and their own tree (a broker also its own clients); a client
// reaches itself. A user the directory does not hold is reached only by the super administrator.
bool accessReaches(const UserDirectory& directory, const SandboxAccount& caller, int target);
// The same rule in a period's tree: a settled period's by the users, parents and brokers its run
// found (`LedgerTree`), so that a report of a settled week lists whom the caller reached in it.
bool accessReachedIn(const LedgerTree& tree, const SandboxAccount& caller, int target);
// Whether `caller` may change what user `target` holds (its settings, lock, status, quota,
// settlement cash or credit): the super administrator any user, anyone else a user of its own
// tree. A broker reads the clients it introduced under other masters but changes none of them:
// they are their own hierarchy's to change.
bool accessChanges(const UserDirectory& directory, const SandboxAccount& caller, int target);
// The same over the server's directory (the standard one on a server without user routes).
bool accessReaches(SandboxServer& server, const SandboxAccount& caller, int target);
// Whether `caller` reaches every user (the super administrator), so that no list of them is made.
bool accessReachesAll(const SandboxAccount& caller);
// Whether `listener` is told of what user `posterId` posted for an audience (an announcement, a
// message): the poster and those who reach it always; below them, the users the poster reaches
// (the super administrator: everyone) whose role the audience names ("all": every role, "master":
// masters, "client": clients). A poster the directory does not hold posts as the super
// administrator.
bool accessHearsPosted(const UserDirectory& directory, const SandboxAccount& listener, int posterId,
                       const QString& audienceType);

// Why the caller of `request` may not read what user `target` holds (its books, deals, wallet,
// trade context): none signed in, or `target` outside the tree rule of `accessReaches`; none when
// it may. Reading reaches the whole tree, masters included; acting for a user is the acting
// route's own, narrower rule (staff trade only for clients).
std::optional<QString> accessReadRefusal(SandboxServer& server, const SandboxRequest& request, int target);

// The user of a live access token ("Bearer <token>"): issued by the sandbox, not expired, not
// ended by a logout or a password change, of a user not deactivated; none otherwise.
std::optional<SandboxAccount> liveCallerOf(SandboxServer& server, const QString& authorization);
std::optional<SandboxAccount> liveCaller(SandboxServer& server, const SandboxRequest& request);

// The refusal of a request to a route (401 without a valid token, 403 with the server's envelope
// for a role or tree that does not allow it, or for a route the table does not list); none when
// the handler may answer. Only the sandbox's own test controls ("/api/v1/test/…") are open unlisted.
std::optional<SandboxReply> accessRefusal(SandboxServer& server, const SandboxRequest& request, const QString& method,
                                          const QString& pattern);

// The refusal of a route that only administrators call, checked by its handler: 401 without a
// valid token, 403 with `forbidden` for anyone else; none for an administrator.
std::optional<SandboxReply> administratorRefusal(const SandboxRequest& request, const QString& forbidden);

// Whether the router keeps the outcome of a route's requests under their idempotency keys: every
// acting route a caller signs in for. The sign-in family (open to anyone) has no account to keep a
// key under and opens a fresh session each time by design.
bool isKeyedActingRule(const AccessRule& rule);

// Makes the server's router apply the table to every request before its handler runs, and run
// every keyed acting route through the server's idempotency cache.
void installAccessPolicy(SandboxServer& server);

} // namespace brakenvale::sandbox
