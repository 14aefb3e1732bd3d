/*
 * Keeps credit movements between profiles in one growing list and serves the wallet's history,
 * transfer and withdrawal requests from it. For a check or an event balanceOf adds up the whole
 * list, while historyOf carries running balances forward for paging. A write settles caller, key,
 * tree, amount and balance before it books, then publishes the entry and stores the reply under
 * its key, so a refused request leaves the ledger as it was. The ledger is a child of the server,
 * found again by its object name, and takes opening credits from the user directory.
 */
#include "sandbox/wallet_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/idempotency_cache.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace brakenvale::sandbox {
namespace {

// Administrators hold the broker's credit without limit.
constexpr qint64 kWalletAdminId = 2;

// A profile's user name as its records carry it: the directory's, else the demo account's.
QString walletUserName(UserDirectory* directory, qint64 profileId) {
    // The directory may be null or may not know the profile; both cases fall through to the demo
    // accounts.
    if (directory)
        if (const DirectoryUser* user = directory->byId(int(profileId)))
            return user->userName;
    // A profile known to neither source gets an empty name, not an error, so the history can still
    // be answered.
    const std::optional<SandboxAccount> account = SandboxAccounts::byId(int(profileId));
    return account ? account->userName : QString();
}

// Empty for an unknown profile and for one at the top of the tree, whose parentId is not above 0.
QString walletParentName(UserDirectory* directory, qint64 profileId) {
    const DirectoryUser* user = directory ? directory->byId(int(profileId)) : nullptr;
    return user && user->parentId > 0 ? walletUserName(directory, user->parentId) : QString();
}

// The profile a search names, when it is a user the caller may read (the caller included).
std::optional<qint64> walletSearchedProfile(UserDirectory* directory, const SandboxAccount& caller,
                                            const QString& search) {
    // The caller is matched before the directory is looked at, so its own name is found even
    // without a directory or an entry in it.
    if (search.compare(caller.userName, Qt::CaseInsensitive) == 0)
        return caller.id;
    if (!directory)
        return std::nullopt;
    // Names must match in full, ignoring case. A name that matches but lies out of the caller's
    // reach is passed over, so the result is the same as for a name that does not exist.
    for (const DirectoryUser& user : directory->users())
        if (user.userName.compare(search, Qt::CaseInsensitive) == 0 && accessReaches(*directory, caller, user.id))
            return user.id;
    return std::nullopt;
}

// Whatever is not "EQUITY" after trimming and upper-casing means the futures book, a missing field
// included: " equity " gives EQUITY, "" gives FUTURES.
QString walletBook(const QJsonObject& body) {
    return body.value(QLatin1String("credit_book")).toString().trimmed().toUpper() == u"EQUITY"
               ? QStringLiteral("EQUITY")
               : QStringLiteral("FUTURES");
}

// The movement that opened a user's futures book with the credit it was created with (id 0: no
// ledger entry carries it).
QJsonObject walletOpeningRecord(SandboxServer& server, qint64 profileId, qint64 opening, const QString& userName,
                                const QString& parentName) {
    const UserDirectory* directory = userDirectory(server);
    const DirectoryUser* user = directory ? directory->byId(int(profileId)) : nullptr;
    const DirectoryUser* parent = user && directory ? directory->byId(user->parentId) : nullptr;
    // A user without a valid creation time gets the current time, so created_at still holds a date
    // but changes from one read to the next.
    const QDateTime at = user && user->createdAt.isValid() ? user->createdAt : QDateTime::currentDateTimeUtc();
    // Amount, signed amount and balance are the same figure because nothing comes before this
    // movement in the book.
    return QJsonObject{
        {"id", 0},
        {"user_name", userName},
        {"parent_user_name", parentName},
        {"from_profile_id", parent ? qint64(parent->id) : qint64(0)},
        {"to_profile_id", profileId},
        {"amount", QString::number(opening)},
        {"signed_amount", QString::number(opening)},
        {"balance", QString::number(opening)},
        {"comment", QStringLiteral("Opening credit")},
        {"display_type", opening > 0 ? QStringLiteral("Credit") : QStringLiteral("Debit")},
        {"type", QStringLiteral("CREDIT_TRANSFER")},
        {"credit_book", QStringLiteral("FUTURES")},
        {"created_at", at.toString(Qt::ISODateWithMs)},
        {"created_by_username", parentName},
    };
}

} // namespace

WalletLedger::WalletLedger(QObject* parent) : QObject(parent) {
    // walletLedger() searches by this name; without it registerWalletRoutes would not find the
    // ledger again and would make a second one.
    setObjectName(QStringLiteral("wallet_ledger"));
    // The master's own credit, then the clients' (5 and 8 sit below the demo master): enough for a
    // client to hold a few lots at the feed's prices (a lot of GOLD takes some 3.5 lakh of margin).
    book(kWalletAdminId, 3, 100'000'000, QStringLiteral("FUTURES"), QStringLiteral("Opening credit"),
         QStringLiteral("CREDIT_TRANSFER"), QStringLiteral("admin"), 15);
    book(kWalletAdminId, 3, 500'000, QStringLiteral("EQUITY"), QStringLiteral("Opening credit"),
         QStringLiteral("CREDIT_TRANSFER"), QStringLiteral("admin"), 15);
    // Not counting opening credits, the seeds leave each client 5,000,000 - 5,000 = 4,995,000 in
    // futures and 20,000 in equity, and the master 100,000,000 - 10,000,000 + 10,000 = 90,010,000
    // and 460,000.
    for (qint64 client : {5, 8}) {
        book(3, client, 5'000'000, QStringLiteral("FUTURES"), QStringLiteral("Weekly credit"),
             QStringLiteral("CREDIT_TRANSFER"), QStringLiteral("master"), 14);
        book(3, client, 20'000, QStringLiteral("EQUITY"), QStringLiteral("Equity credit"),
             QStringLiteral("CREDIT_TRANSFER"), QStringLiteral("master"), 9);
        book(client, 3, 5'000, QStringLiteral("FUTURES"), QStringLiteral("Weekly settlement"),
             QStringLiteral("CREDIT_WITHDRAW"), QStringLiteral("master"), 7);
    }
}

// Appends without checking balance, tree or sign: the write handler does that beforehand, and the
// seeds skip it. The returned id is what publishEntry looks the entry up by.
qint64 WalletLedger::book(qint64 from, qint64 to, qint64 amount, const QString& bookName, const QString& note,
                          const QString& kind, const QString& by, int daysAgo) {
    WalletLedgerEntry entry{
        nextId++, from, to, amount, bookName, note, kind, by, QDateTime::currentDateTimeUtc().addDays(-daysAgo)};
    entry.createdAt = entry.createdAt.addMSecs(entry.id); // distinct, ordered times
    entries.append(entry);
    return entry.id;
}

// Scans just the entries added since the last call for this profile. The returned reference points
// into m_histories, so use it before asking for another profile, whose insertion may move it.
const WalletLedger::History& WalletLedger::historyOf(qint64 profileId) {
    History& history = m_histories[profileId];
    if (history.scanned > entries.size())
        history = History{}; // the ledger was set anew
    for (; history.scanned < entries.size(); ++history.scanned) {
        const WalletLedgerEntry& entry = entries.at(history.scanned);
        // Direction is seen from the profile: the same entry is a credit in the receiver's history
        // and a debit in the payer's.
        const bool in = entry.toProfileId == profileId;
        if (!in && entry.fromProfileId != profileId)
            continue;
        // The opening credit is read once per book, when its first movement is met, and the
        // running balance goes on from there. openingCredit must therefore be set before a history
        // is first read.
        if (!history.running.contains(entry.book))
            history.running.insert(entry.book, openingOf(profileId, entry.book));
        qint64& balance = history.running[entry.book];
        balance += in ? entry.amount : -entry.amount;
        // The sums run over both books together. A withdrawal names the client as payer, so it
        // counts as withdrawn for the client and as received for the master. Seeded client 5 has
        // received 5,020,000, sent 0 and withdrawn 5,000.
        if (in)
            history.received += double(entry.amount);
        else if (entry.kind == u"CREDIT_WITHDRAW")
            history.withdrawn += double(entry.amount);
        else
            history.sent += double(entry.amount);
        // Movements keep the entry's index, not a copy, so removing or reordering entries would
        // make them point at the wrong ones.
        history.oldestFirst.append(Movement{history.scanned, balance, in});
    }
    return history;
}

// Call it right after booking: the balances are summed over the ledger as it stands now, so they
// are those after this entry just while it is the last one. An unknown id sends nothing.
void WalletLedger::publishEntry(SandboxServer& server, qint64 entryId) const {
    const auto found =
        std::find_if(entries.begin(), entries.end(), [entryId](const WalletLedgerEntry& e) { return e.id == entryId; });
    if (found == entries.end())
        return;
    const WalletLedgerEntry& entry = *found;
    const bool withdraw = entry.kind == u"CREDIT_WITHDRAW";
    const bool equity = entry.book == u"EQUITY";
    // The event's type differs from the entry's kind: a futures withdrawal is stored as
    // CREDIT_WITHDRAW but sent as CLIENT_CREDIT_WITHDRAW, an equity one as EQUITY_CREDIT_WITHDRAW.
    const QString txnType =
        withdraw ? (equity ? QStringLiteral("EQUITY_CREDIT_WITHDRAW") : QStringLiteral("CLIENT_CREDIT_WITHDRAW"))
                 : (equity ? QStringLiteral("EQUITY_CREDIT_TRANSFER") : QStringLiteral("CREDIT_TRANSFER"));
    TradingEngine::publish(
        server, QStringLiteral("wallet"), withdraw ? QStringLiteral("wallet.debit") : QStringLiteral("wallet.credit"),
        QJsonObject{{"transaction_id", QString::number(entry.id)},
                    {"from_profile_id", entry.fromProfileId},
                    {"to_profile_id", entry.toProfileId},
                    {"amount", QString::number(entry.amount)},
                    {"txn_type", txnType},
                    {"comment", entry.note},
                    {"from_balance_after", QString::number(balanceOf(entry.fromProfileId, entry.book))},
                    {"to_balance_after", QString::number(balanceOf(entry.toProfileId, entry.book))}});
}

// The function is tested before use because calling an empty std::function throws; until the
// routes set it, a book opens with 0.
qint64 WalletLedger::openingOf(qint64 profileId, const QString& bookName) const {
    return bookName == u"FUTURES" && openingCredit ? openingCredit(profileId) : 0;
}

qint64 WalletLedger::balanceOf(qint64 profileId, const QString& bookName) const {
    qint64 sum = openingOf(profileId, bookName);
    for (const WalletLedgerEntry& entry : entries) {
        if (entry.book != bookName)
            continue;
        // Two separate tests rather than an else, so an entry with the same profile on both sides
        // would cancel out.
        if (entry.toProfileId == profileId)
            sum += entry.amount;
        if (entry.fromProfileId == profileId)
            sum -= entry.amount;
    }
    return sum;
}

// Counts exact, case-sensitive matches of the whole note.
int WalletLedger::countWithNote(const QString& note) const {
    return int(
        std::count_if(entries.begin(), entries.end(), [&](const WalletLedgerEntry& e) { return e.note == note; }));
}

// Null until a ledger has been created under the server.
WalletLedger* walletLedger(SandboxServer& server) {
    return server.findChild<WalletLedger*>(QStringLiteral("wallet_ledger"));
}

void registerWalletRoutes(SandboxServer& server) {
    WalletLedger* existing = walletLedger(server);
    // A ledger already there is kept with its entries and answered keys. A new one is owned by the
    // server; the QPointer held by the handlers owns nothing.
    QPointer<WalletLedger> ledger(existing ? existing : new WalletLedger(&server));
    SandboxServer* owner = &server;
    // The credit a user was created with opens its futures book; administrators hold the broker's
    // credit without limit and open with none.
    ledger->openingCredit = [owner](qint64 profileId) -> qint64 {
        // The directory is fetched at each call instead of being captured. Unknown profiles and
        // administrators get 0; other credits are rounded to whole units.
        const UserDirectory* directory = userDirectory(*owner);
        const DirectoryUser* user = directory ? directory->byId(int(profileId)) : nullptr;
        return user && !isAdministratorRole(user->role) ? qRound64(directoryCreditOf(*user)) : 0;
    };

    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/wallet/transactions"),
        [ledger, owner](const SandboxRequest& request) {
            const auto caller = SandboxAccounts::fromRequest(request);
            if (!caller)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            // A missing, unreadable or negative profile_id means the caller's own history.
            qint64 profileId = request.query.queryItemValue(QStringLiteral("profile_id")).toLongLong();
            if (profileId <= 0)
                profileId = caller->id;
            UserDirectory* directory = userDirectory(*owner);
            // This check covers profile_id alone. A search replaces the profile afterwards and
            // brings its own reach check in walletSearchedProfile.
            if (!accessReaches(*owner, *caller, int(profileId)))
                return SandboxReply::error(403, QStringLiteral("Profile is outside your hierarchy."));
            // A search names the user whose movements are read; a name outside the tree has none (0).
            const QString search = request.query.queryItemValue(QStringLiteral("search")).trimmed();
            if (!search.isEmpty())
                profileId = walletSearchedProfile(directory, *caller, search).value_or(0);
            const QString userName = walletUserName(directory, profileId);
            const QString parentName = walletParentName(directory, profileId);
            const auto [page, size] = request.pageAsked(500);
            // Each movement with its balance after it, newest first; only the page asked for is
            // made into records (a broker's history runs to 50,000 movements, read page by page).
            const WalletLedger::History& history = ledger->historyOf(profileId);
            const qsizetype moved = history.oldestFirst.size();
            // The credit the user was created with is the book's first movement: the balances
            // after the later ones start from it, and a user nothing moved to since reads it.
            const qint64 opening = ledger->openingOf(profileId, QStringLiteral("FUTURES"));
            // The opening credit takes one extra row behind the movements. With 3 movements, an
            // opening credit and a page size of 2, page 1 shows movements 2 and 1 and page 2 shows
            // movement 0 and then the opening record.
            const qsizetype count = moved + (opening != 0 ? 1 : 0);
            QJsonArray records;
            for (qsizetype i = qsizetype(page - 1) * size; i < count && i < qsizetype(page) * size; ++i) {
                if (i == moved) {
                    records.append(walletOpeningRecord(*owner, profileId, opening, userName, parentName));
                    continue;
                }
                // The list is oldest first, so it is read from its end: row 0 is index moved - 1.
                const WalletLedger::Movement& m = history.oldestFirst.at(moved - 1 - i);
                const WalletLedgerEntry& entry = ledger->entries.at(m.entry);
                records.append(QJsonObject{
                    {"id", entry.id},
                    {"user_name", userName},
                    {"parent_user_name", parentName},
                    {"from_profile_id", entry.fromProfileId},
                    {"to_profile_id", entry.toProfileId},
                    {"amount", QString::number(entry.amount)},
                    {"signed_amount", QString::number(m.in ? entry.amount : -entry.amount)},
                    {"balance", QString::number(m.balance)},
                    {"comment", entry.note},
                    {"display_type", m.in ? QStringLiteral("Credit") : QStringLiteral("Debit")},
                    {"type", entry.kind},
                    {"credit_book", entry.book},
                    {"created_at", entry.createdAt.toString(Qt::ISODateWithMs)},
                    {"created_by_username", entry.createdBy},
                });
            }
            // A negative opening is shown as a debit row but is left out of the received sum.
            const double received = history.received + double(std::max<qint64>(opening, 0));
            const double sent = history.sent, withdrawn = history.withdrawn;
            return SandboxReply::ok(QJsonObject{
                {"records", records},
                {"pageNumber", page},
                {"pageSize", size},
                {"totalRecordCount", count},
                {"hasNextPage", sandboxHasNextPage(count, page, size)},
                {"credit_summary",
                 QJsonObject{{"total_received", received}, {"total_sent", sent}, {"total_withdrawn", withdrawn}}},
            });
        });

    // Makes the handler for both directions: with transfer the caller pays the client, without it
    // the client pays the caller. The inner lambda captures by value because it outlives this
    // function's locals.
    const auto write = [ledger, owner](bool transfer) {
        return [ledger, owner, transfer](const SandboxRequest& request) {
            const auto caller = SandboxAccounts::fromRequest(request);
            if (!caller)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            const QJsonObject body = request.json();
            const QString key = body.value(QLatin1String("idempotency_key")).toString().trimmed();
            if (key.isEmpty())
                return SandboxReply::error(400, QStringLiteral("idempotency_key is required."));
            // The key is bound to the credit it first came with: the same credit is answered again,
            // any other is refused, never told as booked.
            const QString scope = IdempotencyCache::scoped(request, key);
            const QByteArray bound = IdempotencyCache::fingerprint(request);
            // This comes ahead of the other checks, so a repeat gets its first answer even if the
            // balance has since run out. Refusals are not stored, which lets a key be used again
            // after one.
            if (const auto answered = ledger->answeredKeys.constFind(scope); answered != ledger->answeredKeys.cend()) {
                if (answered->request != bound)
                    return IdempotencyCache::otherRequestRefusal();
                // The mark goes on a copy; the stored reply stays as first given.
                SandboxReply again = answered->reply;
                again.replayed = true;
                return again;
            }
            // A missing or non-integer id reads as 0 and goes on to the tree check.
            const qint64 client = body.value(QLatin1String(transfer ? "to_profile_id" : "from_profile_id")).toInteger();
            // Credit moves between the caller and a user of its own tree, never to or from itself.
            const UserDirectory* directory = userDirectory(*owner);
            if (client == caller->id ||
                !accessChanges(directory ? *directory : UserDirectory::standard(), *caller, int(client)))
                return SandboxReply::error(403, QStringLiteral("Profile is outside your hierarchy."));
            bool ok = false;
            // The amount must come as a string of whole units: "1500" is taken, while "1500.5" and
            // the JSON number 1500 are refused, the latter because toString() gives an empty
            // string for it.
            const qint64 amount = body.value(QLatin1String("amount")).toString().toLongLong(&ok);
            if (!ok || amount <= 0)
                return SandboxReply::error(400, QStringLiteral("Enter a valid amount."));
            const QString book = walletBook(body);
            const qint64 payer = transfer ? qint64(caller->id) : client;
            // Just an administrator's transfer skips the balance check; when an administrator
            // withdraws, the client must still hold the amount. Paying out the exact balance is
            // allowed.
            if (!(transfer && isAdministratorRole(caller->role)) && ledger->balanceOf(payer, book) < amount)
                return SandboxReply::error(400, QStringLiteral("Insufficient credit balance."));
            // "comment" wins whenever it is present, even if empty; "note" is read just in its
            // absence.
            const QString note = body.value(QLatin1String(body.contains(QLatin1String("comment")) ? "comment" : "note"))
                                     .toString()
                                     .trimmed();
            const qint64 booked = ledger->book(
                payer, transfer ? client : qint64(caller->id), amount, book, note,
                transfer ? QStringLiteral("CREDIT_TRANSFER") : QStringLiteral("CREDIT_WITHDRAW"), caller->userName);
            // Must follow the booking, since the balances sent are summed from the entries and
            // have to include this one.
            ledger->publishEntry(*owner, booked);
            const QString message =
                transfer ? QStringLiteral("Credit transferred.") : QStringLiteral("Credit withdrawn.");
            SandboxReply reply = SandboxReply::ok(QJsonObject{{"id", ledger->entries.last().id}}, message);
            // Stored before the delay is set, so a client that timed out and asks again gets the
            // stored reply without the wait. The exchange below resets the delay, which thus
            // applies to one write.
            ledger->answeredKeys.insert(scope, WalletLedger::AnsweredKey{bound, reply});
            reply.delayMs = std::exchange(ledger->answerNextWriteAfterMs, 0);
            return reply;
        };
    };
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/wallet/transfer-credit"), write(true));
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/wallet/withdraw-client-credit"), write(false));
}

} // namespace brakenvale::sandbox
