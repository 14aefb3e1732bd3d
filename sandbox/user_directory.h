#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace brakenvale::sandbox {

// `id` and everyone below it in a tree given by each user's children.
QSet<int> directoryScopeUnder(int id, const QHash<int, QList<int>>& children);

class SandboxServer;

// One user of the sandbox's directory: the record the user lists and the hierarchy tree carry.
struct DirectoryUser {
    int id = 0;
    QString userName;
    QString firstName;
    QString lastName;
    QString displayName; // "name" of the record, when the user has no first and last name
    QString role;        // "SUPER_ADMIN", "ADMIN", "MASTER", "BROKER" or "CLIENT"
    int parentId = 0;    // 0 for a root
    bool active = true;
    bool locked = false;
    double credit = 0;
    double pl = 0;
    double equity = 0;
    double totalMargin = 0;
    double usedMargin = 0;
    double freeMargin = 0;
    double plSharePct = 0;
    double brokerageSharePct = 0;
    QString leverage = QStringLiteral("1:100");
    QDateTime createdAt;
    std::optional<QDateTime> lastLoginAt;
    QJsonValue deviceType;
    QString ipAddress;
    int serverId = 1;
    QString serverName = QStringLiteral("Sandbox Main");
    QString accountType;
    QString tier;
    int brokerId = 0; // a client's broker, 0 for none
    // The thirteen sections of the user's details, as the details routes answer and update them
    // (filled from the user's record at the first read).
    QJsonObject sections;
    // The keys of the sections a screen saved (a section update, a settings tab, the created
    // user's draft, a spread import). The trading rules bind alike whether seeded or saved
    // (`effective_settings.h`); a saved personal details' credit is the credit given.
    QSet<QString> savedSections;
    // Set as the user joins the directory: its master's exchange permissions (stored, else
    // seeded) keep MCX off, so the user's seeded permissions keep it off too.
    bool belowMcxOff = false;
    bool rentalEnabled = false;
    int masterQuota = 0;
    int clientQuota = 0;
};

// Faults the test controls arm for the user routes: the next `remaining` requests of `path`
// (a page number above 0: only that page) answer `status`, or answer late.
struct DirectoryFault {
    QString path;
    int page = 0;
    int status = 0; // 0: answer normally, only late
    int delayMs = 0;
    int remaining = 1;
};

// How the list pages say whether another page follows.
enum class DirectoryPaging { hasNextPage, totalPageCount, countOnly, alwaysNext };

// The sandbox's users: the nine demo accounts as they always were (superadmin > admin > master >
// the clients, the broker under the administrator) and beneath the super administrator a
// broker's book: two administrators, eight root masters with sub-masters three deep, two
// brokers and 300 clients with credit, margins, last login, device and address; a tenth of the
// book inactive, some locked. Every book user signs in with the password "<user name>123".
// The structure is the same on every server; locks, activation, seeded users and faults are
// each server's own.
class UserDirectory : public QObject {
    Q_OBJECT
public:
    explicit UserDirectory(QObject* parent = nullptr);

    // The directory every server starts from (also the scope of the dashboard's reports and the
    // account stream).
    static const UserDirectory& standard();

    const QList<DirectoryUser>& users() const { return m_users; }
    const DirectoryUser* byId(int id) const;
    DirectoryUser* byId(int id);
    QList<int> childrenOf(int id) const { return m_children.value(id); }
    // The user name of a user's parent: empty for a root and for a user it does not hold.
    QString parentUserNameOf(int id) const;
    // The user and everyone below it.
    QSet<int> scopeOf(int id) const;
    bool isWithin(int ancestorId, int id) const;

    // Adds a user below `parentId` (id 0: the next free one) and returns its id; with a password
    // it signs in too.
    int add(DirectoryUser user, const QString& password = QString());
    // Room for `count` users in all (a large seed's).
    void reserve(qsizetype count) {
        m_users.reserve(count);
        m_at.reserve(count);
    }
    // Creates a user who signs in with `password` from now on, under an id that neither this
    // directory nor the process's accounts hold yet; 0 (nothing added) when the user name is
    // taken (any case) or the password is empty.
    int createUser(DirectoryUser user, const QString& password);
    // Moves a user with its downline below another parent (tests and demos move a client to
    // another master so); false when either is unknown or the parent lies within the user's tree.
    bool moveUnder(int id, int parentId);
    // `count` clients below `parentId` named "<prefix>0001"...
    QList<int> seedClients(int parentId, int count, const QString& prefix = QStringLiteral("seed"));

    void armFault(DirectoryFault fault) { m_faults.append(std::move(fault)); }
    // The fault for a request of `path` and page, used up by the call.
    std::optional<DirectoryFault> takeFault(const QString& path, int page);
    DirectoryPaging paging = DirectoryPaging::hasNextPage;

private:
    void index(DirectoryUser& user);

    QList<DirectoryUser> m_users;
    QHash<int, qsizetype> m_at;
    QHash<int, QList<int>> m_children;
    QList<DirectoryFault> m_faults;
    int m_nextId = 5000;
};

// A master's wider tree for the user details screens, added on demand so that the demo tree
// keeps its counts everywhere else: a sub-master "submaster" trading futures (MCX allowed) and a
// client "eqclient" allowed on an equity exchange, both below `masterId`.
struct DetailsTreeSeed {
    int subMasterId = 0;
    int equityClientId = 0;
};
DetailsTreeSeed seedDetailsTree(UserDirectory& directory, int masterId);

// The directory of a server whose user routes are registered.
UserDirectory* userDirectory(SandboxServer& server);
// False for a user the server's directory holds as deactivated (it neither signs in nor trades);
// true for any other id, on a server without user routes, and for a locked user (refused as
// locked, not as inactive).
bool directoryUserActive(SandboxServer& server, int id);

// The id of the user a request names by `userName`: the sandbox account of exactly that name,
// else the server's directory user of that name in any case (one that may not sign in too);
// none when neither holds it.
std::optional<int> directoryUserIdNamed(SandboxServer& server, const QString& userName);

// The user name of the user `id` as the server's records name it: the sandbox account's, else the
// directory user's (one that may not sign in too), else "user" and the id.
QString directoryUserNameOf(const UserDirectory* directory, int id);
QString directoryUserNameOf(SandboxServer& server, int id);

// A user's record as the user lists and the tree carry it.
QJsonObject directoryUserRecord(const DirectoryUser& user);
// The credit a user was given: the credit of its personal details as a screen last saved them
// (a number or numeric text), else its record's.
double directoryCreditOf(const DirectoryUser& user);
// A client's broker: the broker its Broker Settings ("client_broker_fees") name as a screen last
// saved them ("broker_user_id", a number or numeric text; none named, 0), else its record's. The
// section's writers keep `DirectoryUser::brokerId` to it, so that the broker its fees go to is the
// one that reaches and lists it.
int directoryBrokerOf(const DirectoryUser& user);

// The thirteen sections a user's details start with, made from its record and its parent.
QJsonObject directoryDefaultSections(const DirectoryUser& user, const DirectoryUser* parent);

} // namespace brakenvale::sandbox
