/*
 * Lists root introducers and root masters, creates introducers, and ties a root master to an
 * introducer with a percentage share. The state is one SharingDesk per server, which the routes
 * and the test functions at the end reach through sharingDesk(). A new introducer is entered both
 * in the process-wide accounts and on the desk, under the same id. PUT and PATCH run through one
 * shared function that finishes its checks before it changes anything, so a refused request leaves
 * the ties as they were.
 */
#include "sandbox/master_sharing_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/user_directory.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <optional>

namespace brakenvale::sandbox {

namespace {

// The desk takes this name in its constructor and is found again by it, so no other object under
// the server may use it.
constexpr char kSharingDeskName[] = "brakenvale_master_sharing_desk";

// Has no Q_OBJECT, so findChild cannot tell its type from that of other QObjects; the object name
// is what identifies it.
class SharingDesk : public QObject {
public:
    struct Person {
        qint64 id = 0;
        QString username;
        QString displayName;
        QString role; // "ROOT_INTRODUCER" or "MASTER"
    };
    // A root master has at most one tie, as the write route changes an existing one instead of
    // adding a second. An introducer may have several. The share is a percentage from 0 to 100.
    struct Tie {
        qint64 rootMasterId = 0;
        qint64 introducerId = 0;
        double share = 0;
        QString startedAt;
    };

    // The server becomes the parent and deletes the desk with itself. The start data ties 7002 to
    // introducer 7100 at 10 percent and leaves 3 and 7001 free, so PATCH works on 7002 at once but
    // on the other two only after a PUT.
    explicit SharingDesk(QObject* parent) : QObject(parent) {
        setObjectName(QLatin1String(kSharingDeskName));
        people = {{7100, "introducer1", "Introducer One", "ROOT_INTRODUCER"},
                  {3, "master", "", "MASTER"},
                  {7001, "rootmaster1", "", "MASTER"},
                  {7002, "rootmaster2", "", "MASTER"}};
        ties = {{7002, 7100, 10, "2026-01-05T00:00:00Z"}};
    }

    // Null when nobody has the id. The pointer leads into the list and must not be used after a
    // person is added.
    Person* person(qint64 id) {
        auto it = std::find_if(people.begin(), people.end(), [id](const Person& p) { return p.id == id; });
        return it == people.end() ? nullptr : &*it;
    }

    // A person's record, its ties to the root masters `shown` lets through (every one by default).
    QJsonObject json(const Person& p, const std::function<bool(qint64)>& shown = {}) const {
        QJsonArray masters;
        if (p.role == QLatin1String("ROOT_INTRODUCER")) {
            for (const Tie& tie : ties) {
                if (tie.introducerId != p.id || (shown && !shown(tie.rootMasterId)))
                    continue;
                // Stays empty when the desk holds no person with the tie's root master id.
                QString name;
                for (const Person& m : people) {
                    if (m.id == tie.rootMasterId)
                        name = m.username;
                }
                masters.append(QJsonObject{{"root_master_profile_id", tie.rootMasterId},
                                           {"root_master_username", name},
                                           {"share_pct", tie.share},
                                           {"downline_user_count", 3},
                                           {"started_at", tie.startedAt}});
            }
        }
        // The count is taken from the masters let through, not from every tie, so a caller cannot
        // tell from it that others are hidden.
        return QJsonObject{{"id", p.id},
                           {"auth_id", p.id},
                           {"username", p.username},
                           {"display_name", p.displayName},
                           {"name", p.displayName},
                           {"role", p.role},
                           {"is_active", true},
                           {"introduced_master_count", masters.size()},
                           {"introduced_masters", masters}};
    }

    // True when this write is the one a test asked to refuse.
    bool refuseThisWrite() {
        // Counts down once per call, so call it once for each write. Set to 2, it lets the first
        // write pass, refuses the second and then rests at 0, where nothing more is refused.
        if (failCountdown <= 0)
            return false;
        return --failCountdown == 0;
    }

    QList<Person> people;
    QList<Tie> ties;
    // Where the search for a free id starts, above the ids of the start data.
    qint64 nextId = 7200;
    int failCountdown = 0;
    int writes = 0;
    int creations = 0;
};

// Creates the desk on first use, so the test functions work whichever is called first. The
// reference is good for as long as the server lives.
SharingDesk& sharingDesk(SandboxServer& server) {
    if (auto* desk = server.findChild<SharingDesk*>(QLatin1String(kSharingDeskName)))
        return *desk;
    return *new SharingDesk(&server);
}

// Empty for a missing share and for one sent as text, such as "10", so neither is mistaken for a
// share of 0.
std::optional<double> sharingShareOf(const QJsonObject& body) {
    const QJsonValue value = body.value(QLatin1String("share_pct"));
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

} // namespace

void registerMasterSharingRoutes(SandboxServer& server) {
    sharingDesk(server);
    QPointer<SandboxServer> owner(&server);
    server.addRoute("GET", QStringLiteral("/api/v1/root-introducers"), [owner](const SandboxRequest& request) {
        if (!SandboxAccounts::fromRequest(request))
            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
        const SharingDesk& desk = sharingDesk(*owner);
        const auto [page, size] = request.pageAsked(100);
        // A root master of another tree is not the caller's to see, nor its tie to an introducer;
        // one the users of the server do not hold is anyone's, as the assignment routes take it.
        const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
        // A server without a directory of its own is judged by the standard one.
        const UserDirectory* known = userDirectory(*owner);
        const UserDirectory& directory = known ? *known : UserDirectory::standard();
        const auto shown = [&](qint64 id) {
            // Users are looked up by int. An id that changes in the conversion cannot be one of
            // theirs, so it is shown without a lookup that might hit a different user.
            const int user = int(id);
            return id != user || (!directory.byId(user) && !SandboxAccounts::byId(user)) ||
                   accessReaches(directory, *caller, user);
        };
        // Filtered before paging, so the pages are full and the total counts what this caller may
        // see. Introducers are listed for every signed-in caller, with the ties filtered in
        // json().
        QList<SharingDesk::Person> people;
        for (const SharingDesk::Person& person : desk.people)
            if (person.role != QLatin1String("MASTER") || shown(person.id))
                people.append(person);
        const QJsonArray records = sandboxPageRows(
            people, page, size, [&desk, &shown](const auto& person) { return desk.json(person, shown); });
        return SandboxReply::ok(QJsonObject{
            {"records", records}, {"totalRecordCount", people.size()}, {"pageNumber", page}, {"pageSize", size}});
    });
    server.addRoute("POST", QStringLiteral("/api/v1/root-introducers"), [owner](const SandboxRequest& request) {
        if (!SandboxAccounts::fromRequest(request))
            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
        SharingDesk& desk = sharingDesk(*owner);
        const QJsonObject body = request.json();
        const QString username = body.value("username").toString().trimmed();
        // Not trimmed, unlike the two names: blanks are part of a password.
        const QString password = body.value("password").toString();
        const QString displayName = body.value("display_name").toString().trimmed();
        if (username.isEmpty() || password.isEmpty() || displayName.isEmpty())
            return SandboxReply::error(400, QStringLiteral("username, password and display_name are required."));
        if (SandboxAccounts::byUserNameAnyCase(username))
            return SandboxReply::error(409, QStringLiteral("Username already exists."));
        // Accounts are kept for the whole process, so another server's introducers and users hold
        // ids too: the new one takes the next id nobody holds.
        const UserDirectory* directory = userDirectory(*owner);
        // Checks the accounts, the desk and the directory together, as an id may be held in just
        // one of them. With 7200 and 7201 taken, the new introducer gets 7202.
        while (SandboxAccounts::byId(int(desk.nextId)) || desk.person(desk.nextId) ||
               (directory && directory->byId(int(desk.nextId))))
            ++desk.nextId;
        SandboxAccount account{int(desk.nextId), username, password, QStringLiteral("ROOT_INTRODUCER")};
        // The account goes first. If it is refused, the desk has not been touched and the id is
        // still free for the next request.
        if (!SandboxAccounts::add(account))
            return SandboxReply::error(409, QStringLiteral("Username already exists."));
        // Uses the account's id and only then moves the counter on.
        SharingDesk::Person person{desk.nextId++, username, displayName, QStringLiteral("ROOT_INTRODUCER")};
        // Put in front, so that the newest introducer heads the first page.
        desk.people.insert(0, person);
        ++desk.creations;
        return SandboxReply::ok(desk.json(person), QStringLiteral("Root introducer created."));
    });
    // With `tie` set the request names an introducer and may create the tie; without it only the
    // share of an existing tie changes.
    const auto write = [owner](const SandboxRequest& request, bool tie) {
        if (!SandboxAccounts::fromRequest(request))
            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
        SharingDesk& desk = sharingDesk(*owner);
        const qint64 rootId = request.params.value(QStringLiteral("id")).toLongLong();
        const SharingDesk::Person* root = desk.person(rootId);
        // An introducer's id in the path is answered like an unknown one, since only a master can
        // be tied.
        if (!root || root->role != QLatin1String("MASTER"))
            return SandboxReply::error(404, QStringLiteral("Root master not found."));
        const QJsonObject body = request.json();
        const std::optional<double> share = sharingShareOf(body);
        if (!share || *share < 0 || *share > 100)
            return SandboxReply::error(422, QStringLiteral("share_pct must be between 0 and 100."));
        // Stays valid down to the write, as nothing is added to the ties in between.
        auto existing = std::find_if(desk.ties.begin(), desk.ties.end(),
                                     [rootId](const SharingDesk::Tie& t) { return t.rootMasterId == rootId; });
        qint64 introducerId = 0;
        // PATCH does not read "introducer_profile_id", so sending one there has no effect.
        if (tie) {
            introducerId = body.value("introducer_profile_id").toInteger();
            const SharingDesk::Person* introducer = desk.person(introducerId);
            if (!introducer || introducer->role != QLatin1String("ROOT_INTRODUCER"))
                return SandboxReply::error(404, QStringLiteral("Introducer not found."));
        } else if (existing == desk.ties.end()) {
            return SandboxReply::error(404, QStringLiteral("This root master has no introducer."));
        }
        // After the checks, so a request refused for its content does not use up the countdown,
        // and before the first change, so the 500 leaves the ties untouched.
        if (desk.refuseThisWrite())
            return SandboxReply::error(500, QStringLiteral("Could not save the assignment."));
        // Only PUT gets here without a tie, PATCH having been answered with 404 above, so the
        // introducer id is a checked one.
        if (existing == desk.ties.end()) {
            desk.ties.append({rootId, introducerId, *share, QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
        } else {
            // Moving a root master to another introducer reuses the tie, which keeps its first
            // start time.
            if (tie)
                existing->introducerId = introducerId;
            existing->share = *share;
        }
        // Counts saved writes only; refused ones returned earlier.
        ++desk.writes;
        return SandboxReply::ok(QJsonObject{{"root_master_profile_id", rootId}, {"share_pct", *share}},
                                tie ? QStringLiteral("Root master introducer assigned.")
                                    : QStringLiteral("Root master introducer assignment updated."));
    };
    server.addRoute("PUT", QStringLiteral("/api/v1/root-masters/{id}/introducer"),
                    [write](const SandboxRequest& request) { return write(request, true); });
    server.addRoute("PATCH", QStringLiteral("/api/v1/root-masters/{id}/introducer"),
                    [write](const SandboxRequest& request) { return write(request, false); });
}

// With 1 the next tie write that passes its checks is refused, with 0 none is. A new call replaces
// a countdown still running. Creating introducers is not affected.
void failMasterSharingWrite(SandboxServer& server, int nth) {
    sharingDesk(server).failCountdown = nth;
}

int masterSharingWrites(SandboxServer& server) {
    return sharingDesk(server).writes;
}

// Counted apart from the tie writes, so a test can check either without the other.
int masterSharingCreations(SandboxServer& server) {
    return sharingDesk(server).creations;
}

} // namespace brakenvale::sandbox
