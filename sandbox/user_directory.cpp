/*
 * Seeds and keeps the sandbox's tree of users, and turns a user into the JSON record and settings
 * sections that other code reads. The records lie in one list, with a map from id to position and
 * a map from parent to children beside it; `index` fills both maps and has to run just before the
 * record is appended. Users with a sign-in are also registered in `SandboxAccounts`, which is
 * shared by the whole process, so name and id lookups ask there first. The seed is worked out from
 * counters and a fixed date, so it comes out the same on each run. Saved sections can override a
 * user's own credit and broker.
 */
#include "sandbox/user_directory.h"

#include "sandbox/effective_settings.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace brakenvale::sandbox {

namespace {

// The demo accounts' places: superadmin > admin > master and broker > the clients.
int directoryDemoParentOf(int id) {
    // 0 stands for no parent, which ends a walk up the tree since no user is found under it.
    switch (id) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
    case 4:
        return 2;
    default:
        return 3;
    }
}

// Whether a user's seeded exchange permissions allow MCX: the demo accounts trade it in every
// journey; of the book, the odd ids are kept off it, so that restrictive permissions are seeded
// too, and so is everyone below a master kept off it.
bool directorySeedsMcx(const DirectoryUser& user) {
    // 2001 is odd and kept off, 2002 is let in unless its master is off. `belowMcxOff` is set by
    // `index`, so the answer holds for a user that has been indexed.
    return (user.id <= 9 || user.id % 2 == 0) && !user.belowMcxOff;
}

// Whether a user's exchange permissions as they apply (stored, else seeded) allow MCX, as the
// section rules read an upline's.
bool directoryAllowsMcx(const DirectoryUser& user) {
    // A user whose sections were never made is judged by what they would be seeded with, so an
    // upline reads the same before and after its first read.
    if (user.sections.isEmpty())
        return directorySeedsMcx(user);
    // The first entry with exchange id 2, the id `directoryDefaultSections` gives MCX, decides.
    // Stored sections without such an entry mean not allowed.
    for (const QJsonValue& item :
         user.sections.value(QLatin1String("exchange_allow")).toObject().value(QLatin1String("exchanges")).toArray())
        if (item.toObject().value(QLatin1String("exchange_id")).toInt() == 2)
            return effectiveAllowed(item.toObject());
    return false;
}

// Counted from a fixed UTC moment and not from the clock, so the seed is repeatable. Negative days
// are fine: -29 gives 17 December 2023, 09:00.
QDateTime directoryBookTime(int days, int hours = 0) {
    return QDateTime(QDate(2024, 1, 15), QTime(9, 0), Qt::UTC).addDays(days).addSecs(qint64(hours) * 3600);
}

} // namespace

UserDirectory::UserDirectory(QObject* parent) : QObject(parent) {
    // `userDirectory` finds the directory among the server's children by this name, so the two
    // texts have to stay equal.
    setObjectName(QStringLiteral("user_directory"));
    for (const SandboxAccount& account : SandboxAccounts::all()) {
        // The account list is the process's and also holds the book users an earlier directory
        // registered further down. Those are seeded by the code below, so taking them here as well
        // would enter them twice.
        if (account.id > 9)
            continue;
        DirectoryUser user;
        user.id = account.id;
        user.userName = account.userName;
        user.displayName = account.userName.left(1).toUpper() + account.userName.mid(1);
        user.role = account.role;
        user.parentId = directoryDemoParentOf(account.id);
        user.active = !account.locked;
        user.locked = account.locked;
        user.plSharePct = account.role == u"MASTER" ? 40 : 0;
        user.createdAt = directoryBookTime(-30 + account.id);
        // The credit each was opened with; "client" and "demo" opened with none and hold what
        // their master credits them in the wallet's seed.
        user.credit = account.role == u"CLIENT" && account.id != 5 && account.id != 8 ? 50000 : 0;
        user.equity = user.credit;
        // The demo broker introduced two of the master's clients, "otpclient" and "newhire".
        if (account.id == 6 || account.id == 9)
            user.brokerId = 4;
        // Comes before the append because `index` takes the current size of `m_users` as the
        // position this user is about to get; it also needs the user before it is moved from.
        index(user);
        m_users.append(std::move(user));
    }

    // The broker's book beneath the super administrator; `n` counts its users for the tenth
    // that is inactive.
    int n = 0;
    // Each call moves `n` on, so the order of the calls below decides who is inactive, who is a
    // demo account and who gets which tier. Adding a user in the middle shifts all of these for
    // the users after it.
    const auto bookUser = [&](int id, const QString& userName, const QString& first, const QString& last,
                              const QString& role, int parentId) {
        DirectoryUser user;
        user.id = id;
        user.userName = userName;
        user.firstName = first;
        user.lastName = last;
        user.role = role;
        user.parentId = parentId;
        // `n` starts at 0, so the first inactive user is the tenth made: after two admins and two
        // brokers that is the sixth main master, "rm6".
        user.active = n % 10 != 9;
        user.createdAt = directoryBookTime(n % 400, n % 24);
        user.accountType = n % 4 == 3 ? QStringLiteral("Demo") : QStringLiteral("Live");
        user.tier = QStringList{QStringLiteral("Gold"), QStringLiteral("Silver"), QStringLiteral("Bronze")}.at(n % 3);
        ++n;
        return user;
    };
    const QStringList firstNames{QStringLiteral("Asha"),  QStringLiteral("Bharat"), QStringLiteral("Chitra"),
                                 QStringLiteral("Dev"),   QStringLiteral("Esha"),   QStringLiteral("Farhan"),
                                 QStringLiteral("Gita"),  QStringLiteral("Hari"),   QStringLiteral("Isha"),
                                 QStringLiteral("Jatin"), QStringLiteral("Kavya"),  QStringLiteral("Lalit")};
    const QStringList lastNames{QStringLiteral("Rao"),   QStringLiteral("Shah"),  QStringLiteral("Iyer"),
                                QStringLiteral("Menon"), QStringLiteral("Patel"), QStringLiteral("Nair"),
                                QStringLiteral("Gupta")};
    // Users are gathered here and indexed in the last loop, in the order they were made. Parents
    // are made before their children, which `index` relies on to pass a master's MCX ban down.
    QList<DirectoryUser> book;
    const int admins[] = {100, 101};
    for (int a = 0; a < 2; ++a)
        book.append(bookUser(admins[a], QStringLiteral("bookadmin%1").arg(a + 1), firstNames.at(a),
                             QStringLiteral("Admin"), QStringLiteral("ADMIN"), 1));
    const int brokers[] = {102, 103};
    for (int b = 0; b < 2; ++b)
        book.append(bookUser(brokers[b], QStringLiteral("bkbroker%1").arg(b + 1), firstNames.at(b + 2),
                             QStringLiteral("Broker"), QStringLiteral("BROKER"), admins[b]));
    QList<int> masters;
    // Each master's share by id, kept because the clients made later copy the share of the master
    // they are placed under.
    QHash<int, double> shareOf;
    // The last main master and its sub masters keep their accounts on the backup server, so that
    // server has masters a client opened there can be placed under.
    const auto onBackupServer = [](DirectoryUser& user, int mainMaster) {
        // The argument is the main master's loop index from 0, so 7 is "rm8", and its sub masters
        // pass the same index.
        if (mainMaster != 7)
            return;
        user.serverId = 2;
        user.serverName = QStringLiteral("Sandbox Backup");
    };
    for (int r = 0; r < 8; ++r) {
        DirectoryUser master = bookUser(110 + r, QStringLiteral("rm%1").arg(r + 1), firstNames.at((r + 4) % 12),
                                        lastNames.at(r % 7), QStringLiteral("MASTER"), admins[r % 2]);
        // Shares fall from 50 for "rm1" to 43 for "rm8", so a figure taken from the wrong master
        // shows.
        master.plSharePct = 50 - r;
        master.brokerageSharePct = 20;
        master.credit = 500000 + r * 25000;
        master.equity = master.credit;
        onBackupServer(master, r);
        shareOf.insert(master.id, master.plSharePct);
        masters.append(master.id);
        book.append(std::move(master));
    }
    int subId = 200;
    for (int r = 0; r < 8; ++r) {
        for (int branch = 0; branch < 2; ++branch) {
            // Each branch starts again at the main master and then hangs every new sub master
            // under the one before. For "rm1" that gives sm01 > sm02 > sm03 and, beside it, sm04 >
            // sm05 > sm06: 48 sub masters over the eight main ones, with ids 200 to 247.
            int parent = 110 + r;
            for (int depth = 1; depth <= 3; ++depth) {
                const int id = subId++;
                DirectoryUser sub =
                    bookUser(id, QStringLiteral("sm%1").arg(id - 199, 2, 10, QLatin1Char('0')), firstNames.at(id % 12),
                             lastNames.at(id % 7), QStringLiteral("MASTER"), parent);
                // Falls with depth, with 2.5 more on the second branch: 30, 20 and 10 on the
                // first, 32.5, 22.5 and 12.5 on the second.
                sub.plSharePct = 40 - depth * 10 + branch * 2.5;
                sub.brokerageSharePct = 15 - depth * 2;
                sub.credit = 200000 - depth * 40000;
                sub.equity = sub.credit;
                onBackupServer(sub, r);
                shareOf.insert(id, sub.plSharePct);
                masters.append(id);
                book.append(std::move(sub));
                // The next round's sub master goes under this one, which makes the branch a chain
                // three deep.
                parent = id;
            }
        }
    }
    const QStringList devices{QStringLiteral("desktop"), QStringLiteral("android"), QStringLiteral("ios"),
                              QStringLiteral("web")};
    const QStringList leverages{QStringLiteral("1:100"), QStringLiteral("1:50"), QStringLiteral("1:200")};
    for (int i = 0; i < 300; ++i) {
        // Clients are dealt round the 56 masters, main ones first: cl001 goes to "rm1", cl009 to
        // "sm01" and cl057 to "rm1" again. With 300 clients each master has five or six of its
        // own.
        DirectoryUser client =
            bookUser(2000 + i, QStringLiteral("cl%1").arg(i + 1, 3, 10, QLatin1Char('0')), firstNames.at(i % 12),
                     lastNames.at((i / 12) % 7), QStringLiteral("CLIENT"), masters.at(i % masters.size()));
        client.credit = 10000 + (i % 20) * 2500;
        // 37 shares no factor with 200, so the remainders jump about and reach each value from 0
        // to 199. The result runs from -1250 to 1237.5: -1250 for i = 0 and -787.5 for i = 1.
        client.pl = ((i * 37) % 200 - 100) * 12.5;
        client.equity = client.credit + client.pl;
        client.totalMargin = client.credit * 0.4;
        // At most 3000, while the smallest total margin is 4000 (40 % of 10000), so free margin
        // does not fall below 1000. The client with i = 20 has exactly that.
        client.usedMargin = (i % 7) * 500;
        client.freeMargin = client.totalMargin - client.usedMargin;
        client.plSharePct = shareOf.value(client.parentId);
        client.leverage = leverages.at(i % 3);
        // Every eleventh client, from the first, has never signed in. Its login time stays unset,
        // since the loop at the end fills it for other roles alone, and its record then carries a
        // null.
        if (i % 11 != 0)
            client.lastLoginAt = directoryBookTime(400 + i % 30, i % 24);
        client.deviceType = devices.at(i % 4);
        // The last part runs from 1 to 250 and the third part goes up at i = 250, so no two
        // clients share an address.
        client.ipAddress = QStringLiteral("10.20.%1.%2").arg(i / 250).arg(i % 250 + 1);
        client.locked = i % 25 == 7;
        // A third of the clients are introduced by a broker, the two taking turns: i = 0 goes to
        // the first, i = 3 to the second, i = 6 to the first.
        client.brokerId = i % 3 == 0 ? brokers[i % 2] : 0;
        // Every fifth client is on the backup server whatever server its master is on.
        if (i % 5 == 4) {
            client.serverId = 2;
            client.serverName = QStringLiteral("Sandbox Backup");
        }
        book.append(std::move(client));
    }
    // Fills what the loops above left open, then registers the user. The account and the index
    // both read the record, so the move into `m_users` comes last.
    for (DirectoryUser& user : book) {
        if (!user.lastLoginAt && user.role != u"CLIENT")
            user.lastLoginAt = directoryBookTime(420, user.id % 24);
        if (user.deviceType.isUndefined() || user.deviceType.isNull())
            user.deviceType = QStringLiteral("desktop");
        if (user.ipAddress.isEmpty())
            user.ipAddress = QStringLiteral("10.10.0.%1").arg(user.id % 250 + 1);
        SandboxAccounts::add(SandboxAccount{user.id, user.userName, user.userName + QStringLiteral("123"), user.role});
        index(user);
        m_users.append(std::move(user));
    }
}

const UserDirectory& UserDirectory::standard() {
    // Made on the first call and kept to the end of the process. It has no parent object, so
    // `userDirectory` does not find it under a server.
    static const UserDirectory directory;
    return directory;
}

void UserDirectory::index(DirectoryUser& user) {
    // The parent has to be in the directory already, otherwise it counts as none here. A user that
    // names itself as parent gets no parent and is not listed as its own child, which would make a
    // loop.
    const DirectoryUser* parent = user.id != user.parentId ? byId(user.parentId) : nullptr;
    // A ban travels down level by level, because the parent's own `belowMcxOff` is part of its
    // seeded answer. "rm2" has the odd id 111 and is off, so its sub master 206 is off too
    // although its id is even.
    user.belowMcxOff = parent && parent->role == u"MASTER" && !directoryAllowsMcx(*parent);
    // Holds while records are appended and never taken out or reordered, as `byId` trusts the
    // stored position.
    m_at.insert(user.id, m_users.size());
    if (user.id != user.parentId)
        m_children[user.parentId].append(user.id);
}

// Null for an unknown id. The pointer goes into the list, so it must not be kept across a call
// that adds a user.
const DirectoryUser* UserDirectory::byId(int id) const {
    const auto it = m_at.constFind(id);
    return it == m_at.constEnd() ? nullptr : &m_users.at(*it);
}

DirectoryUser* UserDirectory::byId(int id) {
    const auto it = m_at.constFind(id);
    return it == m_at.constEnd() ? nullptr : &m_users[*it];
}

QSet<int> directoryScopeUnder(int id, const QHash<int, QList<int>>& children) {
    // Walks down with a list of ids still to visit, without recursion. The result includes `id`
    // itself, and it doubles as the record of what was visited, so a loop in the links ends the
    // walk instead of repeating it.
    QSet<int> out;
    QList<int> pending{id};
    while (!pending.isEmpty()) {
        const int next = pending.takeLast();
        if (out.contains(next))
            continue;
        out.insert(next);
        pending.append(children.value(next));
    }
    return out;
}

QSet<int> UserDirectory::scopeOf(int id) const {
    // An unknown id gives an empty set; the bare walk would give a set holding that id.
    return byId(id) ? directoryScopeUnder(id, m_children) : QSet<int>();
}

bool UserDirectory::isWithin(int ancestorId, int id) const {
    // Climbs from the user towards the top, so a user is within itself. The climb ends with false
    // when a parent id finds no user, as 0 does above the super administrator, or when a user is
    // its own parent.
    for (const DirectoryUser* user = byId(id); user; user = byId(user->parentId)) {
        if (user->id == ancestorId)
            return true;
        if (user->parentId == user->id)
            break;
    }
    return false;
}

int UserDirectory::add(DirectoryUser user, const QString& password) {
    // An id that is not positive or already taken is replaced, never refused, so callers use the
    // returned id. Names are not checked here; `createUser` does that.
    if (user.id <= 0 || byId(user.id))
        user.id = m_nextId;
    // Keeps the next id above each id added here: after a user comes in with id 5000 the next one
    // is at least 5001.
    m_nextId = std::max(m_nextId, user.id + 1);
    if (!user.createdAt.isValid())
        user.createdAt = QDateTime::currentDateTimeUtc();
    // Without a password the user is in the directory alone and no sign-in account is registered
    // by this call.
    if (!password.isEmpty())
        SandboxAccounts::add(SandboxAccount{user.id, user.userName, password, user.role});
    index(user);
    m_users.append(std::move(user));
    // Read from the stored record because `user` has been moved from.
    return m_users.last().id;
}

bool UserDirectory::moveUnder(int id, int parentId) {
    DirectoryUser* user = byId(id);
    // The scope holds the user and everyone below it, so this refuses a move under itself or under
    // one of its own descendants, which would cut the branch off into a loop.
    if (!user || !byId(parentId) || scopeOf(id).contains(parentId))
        return false;
    // Has to run while `parentId` still names the old parent. Moving under the present parent
    // succeeds and puts the user last among the children. Shares and stored sections stay as they
    // are.
    m_children[user->parentId].removeAll(id);
    user->parentId = parentId;
    m_children[parentId].append(id);
    return true;
}

QString UserDirectory::parentUserNameOf(int id) const {
    const DirectoryUser* user = byId(id);
    const DirectoryUser* parent = user && user->parentId > 0 ? byId(user->parentId) : nullptr;
    return parent ? parent->userName : QString();
}

int UserDirectory::createUser(DirectoryUser user, const QString& password) {
    // 0 is the answer to each refusal, which no created user can have as its id. A blank name
    // counts as empty.
    if (password.isEmpty() || user.userName.trimmed().isEmpty() || SandboxAccounts::byUserNameAnyCase(user.userName))
        return 0;
    // The directory is searched as well as the accounts, since a user added without a password has
    // no account that would show its name as taken.
    for (const DirectoryUser& known : std::as_const(m_users))
        if (known.userName.compare(user.userName, Qt::CaseInsensitive) == 0)
            return 0;
    // Accounts are kept for the whole process, so another server's users hold ids too.
    int id = m_nextId;
    while (byId(id) || SandboxAccounts::byId(id))
        ++id;
    user.id = id;
    // The account comes first: if it is refused, nothing has entered the directory yet. `add` is
    // then called without the password, so that it does not register the account a second time,
    // and it keeps the id because the loop above found it free.
    if (!SandboxAccounts::add(SandboxAccount{user.id, user.userName, password, user.role}))
        return 0;
    return add(std::move(user));
}

QList<int> UserDirectory::seedClients(int parentId, int count, const QString& prefix) {
    QList<int> out;
    for (int i = 0; i < count; ++i) {
        DirectoryUser user;
        // Numbered with the next free id before `add` moves it on, so the names of one batch
        // differ: prefix "x" at 42 gives "x0042". No password is passed, so these clients have no
        // sign-in.
        user.userName = prefix + QStringLiteral("%1").arg(m_nextId, 4, 10, QLatin1Char('0'));
        user.displayName = user.userName;
        user.role = QStringLiteral("CLIENT");
        user.parentId = parentId;
        user.credit = 1000 + i;
        user.equity = user.credit;
        user.createdAt = directoryBookTime(i % 365);
        out.append(add(std::move(user)));
    }
    return out;
}

std::optional<DirectoryFault> UserDirectory::takeFault(const QString& path, int page) {
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        DirectoryFault& fault = m_faults[i];
        // The first fault that fits wins. A fault with page 0 fits any page of its path.
        if (fault.path != path || (fault.page > 0 && fault.page != page))
            continue;
        // Copied before the countdown, since `removeAt` would leave the reference dangling. A
        // fault with 2 remaining is handed out twice and then dropped; one that starts at 0 or
        // below is never used up.
        DirectoryFault out = fault;
        if (fault.remaining > 0 && --fault.remaining == 0)
            m_faults.removeAt(i);
        return out;
    }
    return std::nullopt;
}

DetailsTreeSeed seedDetailsTree(UserDirectory& directory, int masterId) {
    const DirectoryUser* master = directory.byId(masterId);
    if (!master)
        return {};
    // Adding moves the directory's records, so the master's figures are read first.
    const double masterShare = master->plSharePct;
    // The sections are made once the user holds its id, as a first read would make them; both
    // users are allowed on MCX, and `nseName` names the NSE entry of their exchange permissions.
    const auto addAllowing = [&](DirectoryUser user, const QString& nseName) {
        const int id = directory.add(std::move(user));
        // Looked up after `add`, which may have moved the records. The sections need the final id,
        // as the mobile number and the seeded MCX permission are worked out from it.
        DirectoryUser* added = directory.byId(id);
        added->sections = directoryDefaultSections(*added, directory.byId(added->parentId));
        // Qt's JSON values are copies, so each level changed here is put back into the one above:
        // entry into array, array into object, object into the user's sections. Leaving out one
        // step loses the change.
        QJsonObject allow = added->sections.value(QLatin1String("exchange_allow")).toObject();
        QJsonArray exchanges = allow.value(QLatin1String("exchanges")).toArray();
        for (qsizetype i = 0; i < exchanges.size(); ++i) {
            QJsonObject entry = exchanges.at(i).toObject();
            // Exchange 1 is the one renamed, and it is already allowed by the seed. The others are
            // switched on, which overrides the odd-id rule for MCX.
            if (entry.value(QLatin1String("exchange_id")).toInt() == 1)
                entry.insert(QStringLiteral("exchange_name"), nseName);
            else
                entry.insert(QStringLiteral("is_allowed"), true);
            exchanges.replace(i, entry);
        }
        allow.insert(QStringLiteral("exchanges"), exchanges);
        added->sections.insert(QStringLiteral("exchange_allow"), allow);
        return id;
    };

    DetailsTreeSeed out;
    DirectoryUser sub;
    sub.userName = QStringLiteral("submaster");
    sub.firstName = QStringLiteral("Sub");
    sub.lastName = QStringLiteral("Master");
    sub.role = QStringLiteral("MASTER");
    sub.parentId = masterId;
    sub.plSharePct = 25;
    sub.brokerageSharePct = 10;
    sub.credit = 150000;
    sub.equity = sub.credit;
    out.subMasterId = addAllowing(std::move(sub), QStringLiteral("NSE"));

    DirectoryUser client;
    client.userName = QStringLiteral("eqclient");
    client.firstName = QStringLiteral("Equity");
    client.lastName = QStringLiteral("Client");
    client.role = QStringLiteral("CLIENT");
    client.parentId = masterId;
    // The client takes its master's share, as the book's clients do, while the sub master above
    // has a share of its own.
    client.plSharePct = masterShare;
    client.credit = 40000;
    client.equity = client.credit;
    out.equityClientId = addAllowing(std::move(client), QStringLiteral("NSE EQUITY"));
    return out;
}

UserDirectory* userDirectory(SandboxServer& server) {
    // Null when the server has no directory, which the functions below allow for.
    return server.findChild<UserDirectory*>(QStringLiteral("user_directory"));
}

bool directoryUserActive(SandboxServer& server, int id) {
    const UserDirectory* directory = userDirectory(server);
    const DirectoryUser* user = directory ? directory->byId(id) : nullptr;
    // False for a known user that is inactive and not locked. A locked user passes here whatever
    // its active flag says, and so does an id the directory does not know or any id on a server
    // without a directory.
    return !user || user->active || user->locked;
}

std::optional<int> directoryUserIdNamed(SandboxServer& server, const QString& userName) {
    // Accounts are asked first, then the directory for users without a sign-in. The directory's
    // names are compared without regard to case.
    if (const std::optional<SandboxAccount> account = SandboxAccounts::byUserName(userName))
        return account->id;
    if (const UserDirectory* directory = userDirectory(server))
        for (const DirectoryUser& user : directory->users())
            if (user.userName.compare(userName, Qt::CaseInsensitive) == 0)
                return user.id;
    return std::nullopt;
}

QString directoryUserNameOf(const UserDirectory* directory, int id) {
    // Always gives some name: the account's, else the directory's, else one made from the id, such
    // as "user42". A null directory just skips the middle step.
    if (const std::optional<SandboxAccount> account = SandboxAccounts::byId(id))
        return account->userName;
    if (const DirectoryUser* user = directory ? directory->byId(id) : nullptr)
        return user->userName;
    return QStringLiteral("user%1").arg(id);
}

QString directoryUserNameOf(SandboxServer& server, int id) {
    return directoryUserNameOf(userDirectory(server), id);
}

double directoryCreditOf(const DirectoryUser& user) {
    // A section that was merely seeded does not count; it has to be listed as saved before its
    // credit replaces the user's own.
    if (!user.savedSections.contains(QStringLiteral("personal_details")))
        return user.credit;
    const QJsonValue saved =
        user.sections.value(QLatin1String("personal_details")).toObject().value(QLatin1String("credit"));
    // Takes a number or numeric text, so " 2500 " reads as 2500. Text such as "abc" fails to parse
    // and "nan" parses but is not finite; both fall back to the user's own credit.
    bool ok = saved.isDouble();
    const double credit = ok ? saved.toDouble() : saved.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(credit) ? credit : user.credit;
}

int directoryBrokerOf(const DirectoryUser& user) {
    // Once a client's fee section is saved it alone decides, so a saved section that names no
    // broker gives 0 even if `brokerId` is set.
    if (user.role != u"CLIENT" || !user.savedSections.contains(QStringLiteral("client_broker_fees")))
        return user.brokerId;
    const QJsonValue named =
        user.sections.value(QLatin1String("client_broker_fees")).toObject().value(QLatin1String("broker_user_id"));
    // Read as the ledger reads it for the broker's fee: a number or numeric text, its whole part.
    const double id = named.isString() ? named.toString().trimmed().toDouble() : named.toDouble();
    // The range is tested before the cast, because converting a double that does not fit an int is
    // undefined. 4.9 gives 4; 0.5, negatives and text that is no number give 0.
    return id >= 1 && id < double(std::numeric_limits<int>::max()) ? int(id) : 0;
}

QJsonObject directoryUserRecord(const DirectoryUser& user) {
    // Sets the offset of `auth_id`, which keeps it apart from the user id: demo user 5 has 1005,
    // client 2000 has 102000.
    const bool demo = user.id <= 9;
    QJsonObject out{
        {"id", user.id},
        {"profile_user_id", user.id},
        {"auth_id", demo ? user.id + 1000 : user.id + 100000},
        {"username", user.userName},
        {"role", user.role},
        {"is_active", user.active},
        {"status", user.active ? QStringLiteral("active") : QStringLiteral("inactive")},
        {"is_locked", user.locked},
        {"parent_user_id", user.parentId},
        {"credit", user.credit},
        {"pl", user.pl},
        {"equity", user.equity},
        {"total_margin", user.totalMargin},
        {"used_margin", user.usedMargin},
        {"free_margin", user.freeMargin},
        {"pl_percent", user.plSharePct},
        {"brk_percent", user.brokerageSharePct},
        {"leverage", user.leverage},
        {"created_at", user.createdAt.toString(Qt::ISODate)},
        {"last_login_at", user.lastLoginAt ? QJsonValue(user.lastLoginAt->toString(Qt::ISODate)) : QJsonValue()},
        {"device_type", user.deviceType},
        {"ip_address", user.ipAddress.isEmpty() ? QJsonValue() : QJsonValue(user.ipAddress)},
        {"server_id", user.serverId},
        {"server_name", user.serverName},
        {"login_id", QStringLiteral("L%1").arg(user.id)},
    };
    // A record carries either the two name parts or one display name, so readers have to cope with
    // both shapes. The tier, account type and broker below are likewise left out when unset, not
    // sent empty.
    if (!user.firstName.isEmpty() || !user.lastName.isEmpty()) {
        out.insert(QStringLiteral("first_name"), user.firstName);
        out.insert(QStringLiteral("last_name"), user.lastName);
    } else {
        out.insert(QStringLiteral("name"), user.displayName);
    }
    if (!user.accountType.isEmpty())
        out.insert(QStringLiteral("account_type"), user.accountType);
    if (!user.tier.isEmpty())
        out.insert(QStringLiteral("tier"), user.tier);
    if (user.brokerId > 0)
        out.insert(QStringLiteral("broker_id"), user.brokerId);
    return out;
}

} // namespace brakenvale::sandbox

namespace brakenvale::sandbox {

// Builds the sections from the user and its parent without storing them. `parent` may be null, in
// which case the upper shares are 0 and the parent's role is empty. The user should hold its final
// id and have been indexed, since several values depend on both.
QJsonObject directoryDefaultSections(const DirectoryUser& user, const DirectoryUser* parent) {
    // The per-symbol rows name a symbol of the catalogue, by its own id and name.
    const CatalogueSymbol* niftySymbol = catalogueSymbolByName(QStringLiteral("NIFTY"));
    // 0 when the catalogue has no such symbol; the rows below are still written, with that id.
    const qint64 nifty = niftySymbol ? niftySymbol->id : 0;
    const bool client = user.role == u"CLIENT";
    // Trimming removes the joining space when one or both parts are empty, so a user without
    // either part falls back to the display name.
    const QString name = QString(user.firstName + QLatin1Char(' ') + user.lastName).trimmed();
    QJsonObject personal{{"name", name.isEmpty() ? user.displayName : name},
                         {"mobile_no", QStringLiteral("98%1").arg(user.id, 8, 10, QLatin1Char('0'))},
                         {"username", user.userName},
                         {"leverage", user.leverage},
                         {"credit", user.credit},
                         {"allocated_credit", client ? 0 : user.credit / 2},
                         {"credit_limit_per_client", client ? 0 : 100000},
                         {"cutoff_pct", 90},
                         {"server_id", user.serverId},
                         {"parent_user_id", user.parentId},
                         {"parent_role", parent ? parent->role : QString()}};
    // The same limit of 2 goes under a different key for a client than for the other roles.
    personal.insert(client ? QStringLiteral("allow_device") : QStringLiteral("max_login_devices"), 2);
    if (client)
        personal.insert(QStringLiteral("master_id"), user.parentId);
    // What is left after the parent's share and the user's own: "sm01" has 30 under a master with
    // 50, so 20 remain. A client that copies its master's 50 leaves 0.
    const double upper = parent ? parent->plSharePct : 0;
    const QJsonObject sharing{{"parent_user_id", user.parentId},
                              {"pl_share_pct", user.plSharePct},
                              {"brokerage_share_pct", user.brokerageSharePct},
                              {"upper_pl_share_pct", upper},
                              {"upper_brokerage_share_pct", parent ? parent->brokerageSharePct : 0},
                              {"remaining_pl_share_pct", 100 - upper - user.plSharePct},
                              {"remaining_brokerage_share_pct", 100 - user.brokerageSharePct}};
    QJsonArray triggers;
    for (const char* key : {"cancel_order", "modify_pending_order", "show_p_l", "market_trade"})
        triggers.append(QJsonObject{{"key", QLatin1String(key)}, {"value", true}, {"default_value", false}});
    const bool mcx = directorySeedsMcx(user);
    // The ids 1 and 2 tie the sections together: `directoryAllowsMcx` looks for 2,
    // `seedDetailsTree` renames 1, and the sections below refer to both. Group 11 is the allowed
    // one and is where the symbol row of `group_symbols` is placed; group 12 is seeded as refused.
    const QJsonArray exchanges{
        QJsonObject{
            {"exchange_id", 1},
            {"exchange_name", "NSE"},
            {"is_allowed", true},
            {"groups", QJsonArray{QJsonObject{{"group_id", 11}, {"group_name", "NSE Large"}, {"is_allowed", true}},
                                  QJsonObject{{"group_id", 12}, {"group_name", "NSE Small"}, {"is_allowed", false}}}}},
        QJsonObject{{"exchange_id", 2}, {"exchange_name", "MCX"}, {"is_allowed", mcx}, {"groups", QJsonArray{}}}};
    // The keys are what the readers in this directory look up, such as `personal_details` for the
    // credit and `client_broker_fees` for the broker. The fee section is an empty object unless
    // the user is a client with a broker, so the key itself is always there.
    return QJsonObject{
        {"personal_details", personal},
        {"profit_loss_sharing", sharing},
        {"trigger_settings", QJsonObject{{"settings", triggers}}},
        {"exchange_allow", QJsonObject{{"exchanges", exchanges}}},
        {"exchange_settings", QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1},
                                                                               {"profit_square_off", 60},
                                                                               {"sl_limit_time_restriction", 5}}}}}},
        {"high_low_trade_limit",
         QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1}, {"is_enabled", true}},
                                              QJsonObject{{"exchange_id", 2}, {"is_enabled", false}}}}}},
        {"brokerage_settings",
         QJsonObject{
             {"exchanges",
              QJsonArray{QJsonObject{{"exchange_id", 1},
                                     {"brokerage_type", "TURNOVER"},
                                     {"source_brokerage_type", "TURNOVER"},
                                     {"brokerage_per_cr", 500},
                                     {"symbols", QJsonArray{QJsonObject{{"symbol_id", nifty},
                                                                        {"brokerage_type", "LOT"},
                                                                        {"brokerage_per_lot", 20}}}}},
                         QJsonObject{{"exchange_id", 2}, {"brokerage_type", "LOT"}, {"brokerage_per_lot", 30}}}}}},
        // No interest (0 %) and no carry-forward brokerage are seeded: a carry is charged what a
        // user's Equity tab shows, and the book's figures stay those of its fills.
        {"trade_settings", QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1},
                                                                            {"margin_type", "PERCENTAGE"},
                                                                            {"margin_pct", 10},
                                                                            {"cf_margin_pct", 20},
                                                                            {"interest_pct_per_annum", 0},
                                                                            {"interest_start_day", 1}}}}}},
        {"spread_settings",
         QJsonObject{
             {"symbols", QJsonArray{QJsonObject{{"exchange_id", 1}, {"symbol_id", nifty}, {"spread_pct", 0.05}}}}}},
        {"client_broker_fees",
         client && user.brokerId > 0
             ? QJsonValue(QJsonObject{
                   {"broker_user_id", user.brokerId},
                   {"exchanges",
                    QJsonArray{QJsonObject{{"exchange_id", 1}, {"broker_per_cr", 50}, {"broker_per_lot", 2}}}}})
             : QJsonValue(QJsonObject{})},
        {"exchange_position_limits",
         QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", 1}, {"max_lots", 100}}}}}},
        {"group_symbols", QJsonObject{{"symbols", QJsonArray{QJsonObject{
                                                      {"symbol_id", nifty}, {"symbol", "NIFTY"}, {"group_id", 11}}}}}},
        {"symbol_settings",
         QJsonObject{
             {"symbols", QJsonArray{QJsonObject{{"symbol_id", nifty}, {"symbol", "NIFTY"}, {"max_lots", 50}}}}}},
    };
}

} // namespace brakenvale::sandbox
