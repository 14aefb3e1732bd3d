/*
 * Keeps the cash settlement payments of root masters in memory and serves them over HTTP beside
 * the net of the settled bills booked to each. The ledger is a child object of the server, so
 * every route handler here works on the same list of payments. Amounts are parsed into signed
 * hundredths, summed as integers and turned back into text only for the reply. Running balances
 * and summary figures are worked out again on each read and never stored, so a corrected payment
 * shows in them at the next request. Handlers check the caller and its reach before they change or
 * return payments.
 */
#include "sandbox/accounting_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/ledger.h"
#include "sandbox/ledger_sharing.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/user_directory.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace brakenvale::sandbox {
namespace {

// "1500", "-20.50", "0.5": hundredths; none for anything else (more than two places included).
std::optional<qint64> accountingHundredths(const QJsonValue& value) {
    // A JSON number is formatted to two places first, so 20.456 is read as "20.46", while the text
    // "20.456" is refused below. A missing value, null or another JSON type gives an empty text,
    // which has an empty whole part and is refused too.
    QString text = value.isDouble() ? QString::number(value.toDouble(), 'f', 2) : value.toString().trimmed();
    bool negative = false;
    // The sign is taken off and kept apart because the whole part alone can't carry it: "-0.50"
    // has the whole part 0. A second minus stays in the text and fails the check for a negative
    // whole part.
    if (text.startsWith(QLatin1Char('-'))) {
        negative = true;
        text.remove(0, 1);
    }
    const QStringList parts = text.split(QLatin1Char('.'));
    // Refuses "1.2.3", ".5" and "1.234". "5." passes with an empty second part and means 500
    // hundredths.
    if (parts.size() > 2 || parts.at(0).isEmpty() || (parts.size() == 2 && parts.at(1).size() > 2))
        return std::nullopt;
    bool ok = false;
    const qint64 whole = parts.at(0).toLongLong(&ok);
    // The cap keeps the product below at about 10^14 hundredths, far inside the range of qint64.
    if (!ok || whole < 0 || whole > 1'000'000'000'000LL)
        return std::nullopt;
    qint64 fraction = 0;
    if (parts.size() == 2 && !parts.at(1).isEmpty()) {
        fraction = parts.at(1).toLongLong(&ok);
        if (!ok || fraction < 0)
            return std::nullopt;
        // A single digit stands for tenths: "0.5" has the fraction 5, which becomes 50 hundredths,
        // while "0.05" already has two digits and stays 5.
        if (parts.at(1).size() == 1)
            fraction *= 10;
    }
    const qint64 hundredths = whole * 100 + fraction;
    return negative ? -hundredths : hundredths;
}

// The sign is written apart from the digits, since -50 / 100 is 0 and would lose its minus. The
// remainder is padded to two digits: -2050 gives "-20.50" and 5 gives "0.05".
QString accountingAmountText(qint64 hundredths) {
    const qint64 magnitude = hundredths < 0 ? -hundredths : hundredths;
    return QStringLiteral("%1%2.%3")
        .arg(hundredths < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString accountingTime(const QDateTime& time) {
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

// Without a directory on the server the standard one decides, so the check still gives an answer.
// Reading and recording payments and the summary all go through here; corrections use
// accessChanges instead.
bool accountingMayReach(UserDirectory* directory, const SandboxAccount& caller, qint64 profileId) {
    return accessReaches(directory ? *directory : UserDirectory::standard(), caller, int(profileId));
}

// `balanceAfter` must be the running balance of the same root master with this payment included;
// it can't be found from the entry alone. The sign picks the column, so -1500.00 is a debit of
// "1500.00" and a credit of "0.00". A zero amount would count as a credit.
QJsonObject accountingPaymentJson(const SettlementPaymentEntry& entry, qint64 balanceAfter) {
    const bool debit = entry.amountHundredths < 0;
    const qint64 magnitude = debit ? -entry.amountHundredths : entry.amountHundredths;
    QJsonObject out{
        {"id", entry.id},
        {"root_master_profile_id", entry.rootMasterProfileId},
        {"amount", accountingAmountText(entry.amountHundredths)},
        {"debit_amount", debit ? accountingAmountText(magnitude) : QStringLiteral("0.00")},
        {"credit_amount", debit ? QStringLiteral("0.00") : accountingAmountText(magnitude)},
        {"current_balance", accountingAmountText(balanceAfter)},
        {"direction", debit ? QStringLiteral("DENA") : QStringLiteral("LENA")},
        {"note", entry.note},
        {"remark", entry.remark},
        {"created_at", accountingTime(entry.createdAt)},
    };
    // Only a correction sets `updatedAt`, so both keys are absent from a payment that was never
    // changed.
    if (entry.updatedAt.isValid()) {
        out.insert(QStringLiteral("updated_at"), accountingTime(entry.updatedAt));
        out.insert(QStringLiteral("updated_by"), entry.updatedBy);
    }
    return out;
}

// A root master of the settlement summaries.
struct AccountingRoot {
    qint64 id = 0;
    QString username;
};

// The demo master and the two root masters of the sharing desk.
const AccountingRoot kAccountingRoots[] = {
    {3, QStringLiteral("master")},
    {7001, QStringLiteral("rootmaster1")},
    {7002, QStringLiteral("rootmaster2")},
};

// The root master a user's bill books to: the topmost master above it (itself when it is one) in
// the tree of the bill's period (`ledgerParentAt`), none for a user under no master.
int accountingRootOf(const UserDirectory* directory, int profileId, LedgerSharingAsOf asOf) {
    // The walk goes upwards and overwrites the result at each master, so the last one met, the
    // topmost, wins. For a client under master 10, itself under master 3, the result is 10 after
    // the first step and 3 after the second. Users of other roles on the way are passed over.
    const DirectoryUser* user = directory ? directory->byId(profileId) : nullptr;
    int root = user && user->role == u"MASTER" ? user->id : 0;
    // The guard ends the walk after 64 steps, so a loop of parents can't hang the request. A
    // parent id the directory doesn't know ends it too, and the master found so far is kept.
    for (int guard = 0; user && ledgerParentAt(*user, asOf) && guard < 64; ++guard) {
        user = directory->byId(ledgerParentAt(*user, asOf));
        if (user && user->role == u"MASTER")
            root = user->id;
    }
    return root;
}

// What the settled bills book to each root master (hundredths, the bills' net, each under the root
// master its period's run found): the latest settled period's as the book amount, the earlier
// periods' as the opening balance.
struct AccountingBooks {
    QHash<qint64, DecimalAmount> book;
    QHash<qint64, DecimalAmount> opening;
};

// Rounds to two places before scaling, so 12.34 becomes 1234. If the last conversion has no value,
// the result is 0.
qint64 accountingHundredthsOf(const DecimalAmount& amount) {
    return amount.rounded(2).times(qint64(100)).value_or(DecimalAmount()).roundedWhole().value_or(0);
}

// Runs over the settled periods twice: the latest one must be known before the bills can be split
// between book and opening. Nothing is cached, so each call reads all settled bills again.
AccountingBooks accountingBooks(SandboxServer& server) {
    AccountingBooks out;
    const LedgerSettlements& settled = ledgerSettlements(server);
    qint64 latest = 0;
    // Periods without bills don't count as the latest; otherwise an empty period would push the
    // last real one into the opening balance and leave the book at zero.
    for (auto it = settled.periods.cbegin(); it != settled.periods.cend(); ++it)
        if (!it.value().bills.isEmpty())
            latest = std::max(latest, it.key());
    const UserDirectory* directory = userDirectory(server);
    for (auto it = settled.periods.cbegin(); it != settled.periods.cend(); ++it) {
        QHash<qint64, DecimalAmount>& into = it.key() == latest ? out.book : out.opening;
        // Each period is resolved with its own sharing, so moving a user to another master later
        // doesn't shift bills already settled. Bills that lead to no master (root 0) are left out
        // of both sums.
        const LedgerSharingAsOf asOf = ledgerSettledSharing(server, it.key());
        for (const LedgerBill& bill : it.value().bills)
            if (const int root = accountingRootOf(directory, bill.profileId, asOf))
                into[root] += bill.net();
    }
    return out;
}

} // namespace

// The object name is what settlementLedger() looks for, so the two strings must stay equal. The
// seeds are in hundredths: 2500.00 received and 1500.00 paid leave master 3 with a balance of
// 1000.00.
SettlementLedger::SettlementLedger(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("settlement_ledger"));
    record(3, 250'000, QStringLiteral("Opening cash received"), 12);
    record(3, -150'000, QStringLiteral("Cash paid to master"), 5);
}

qint64 SettlementLedger::record(qint64 rootMaster, qint64 amountHundredths, const QString& note, int daysAgo) {
    SettlementPaymentEntry entry;
    entry.id = nextId++;
    entry.rootMasterProfileId = rootMaster;
    entry.amountHundredths = amountHundredths;
    entry.note = note;
    // The id is added as milliseconds, so payments recorded within the same instant still get
    // rising times and keep their order when sorted by time.
    entry.createdAt = QDateTime::currentDateTimeUtc().addDays(-daysAgo).addMSecs(entry.id);
    payments.append(entry);
    return entry.id;
}

// Sums the signed amounts over the whole list; a root master without payments has a balance of 0.
// hasRoot() tells that case from payments that cancel out.
qint64 SettlementLedger::balanceOf(qint64 rootMaster) const {
    qint64 sum = 0;
    for (const SettlementPaymentEntry& entry : payments)
        if (entry.rootMasterProfileId == rootMaster)
            sum += entry.amountHundredths;
    return sum;
}

bool SettlementLedger::hasRoot(qint64 rootMaster) const {
    return std::any_of(payments.begin(), payments.end(),
                       [&](const SettlementPaymentEntry& entry) { return entry.rootMasterProfileId == rootMaster; });
}

// Gives null until registerAccountingRoutes() has created the ledger.
SettlementLedger* settlementLedger(SandboxServer& server) {
    return server.findChild<SettlementLedger*>(QStringLiteral("settlement_ledger"));
}

// Registering again on the same server reuses its ledger, so recorded payments survive and the
// seeds aren't added twice. A new ledger gets the server as its parent, which deletes it.
void registerAccountingRoutes(SandboxServer& server) {
    SettlementLedger* existing = settlementLedger(server);
    QPointer<SettlementLedger> ledger(existing ? existing : new SettlementLedger(&server));
    SandboxServer* owner = &server;

    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/accounting/settlement-payments"),
                    [ledger, owner](const SandboxRequest& request) {
                        const auto caller = SandboxAccounts::fromRequest(request);
                        if (!caller)
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        const qint64 profileId =
                            request.query.queryItemValue(QStringLiteral("profile_id")).toLongLong();
                        if (profileId > 0 && !accountingMayReach(userDirectory(*owner), *caller, profileId))
                            return SandboxReply::error(403, QStringLiteral("Profile is outside your hierarchy."));
                        // A missing or unreadable profile_id reads as 0, which means all root
                        // masters. Only administrators may ask that, and the loop below still
                        // drops payments outside their reach.
                        if (profileId <= 0 && !isAdministratorRole(caller->role))
                            return SandboxReply::error(400, QStringLiteral("profile_id is required."));
                        const auto [page, size] = request.pageAsked(500);
                        // Oldest first to run the balance, then newest first for the page.
                        QList<SettlementPaymentEntry> entries;
                        for (const SettlementPaymentEntry& entry : ledger->payments)
                            if (profileId <= 0
                                    ? accountingMayReach(userDirectory(*owner), *caller, entry.rootMasterProfileId)
                                    : entry.rootMasterProfileId == profileId)
                                entries.append(entry);
                        std::stable_sort(entries.begin(), entries.end(),
                                         [](const auto& a, const auto& b) { return a.createdAt < b.createdAt; });
                        // One balance per root master, because a list without profile_id mixes
                        // several. It is run over all the matching payments before the page is
                        // cut, so a row shows the same balance whatever the page size.
                        QHash<qint64, qint64> running;
                        QList<QJsonObject> rows;
                        for (const SettlementPaymentEntry& entry : entries) {
                            qint64& balance = running[entry.rootMasterProfileId];
                            balance += entry.amountHundredths;
                            // Prepending turns the oldest-first run into newest-first rows. With
                            // the seeds, the first row is -1500.00 with balance 1000.00 and the
                            // second 2500.00 with balance 2500.00.
                            rows.prepend(accountingPaymentJson(entry, balance));
                        }
                        const QJsonArray pageRows = sandboxPageRows(rows, page, size);
                        return SandboxReply::ok(QJsonObject{
                            {"payments", pageRows},
                            {"pageNumber", page},
                            {"pageSize", size},
                            {"totalRecordCount", rows.size()},
                            {"hasNextPage", sandboxHasNextPage(rows.size(), page, size)},
                        });
                    });

    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/accounting/settlement-payments"),
        [ledger, owner](const SandboxRequest& request) {
            const auto caller = SandboxAccounts::fromRequest(request);
            if (!caller)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            const QJsonObject body = request.json();
            // toInteger() gives 0 for a missing value, a text or a fraction, so the id has to be
            // sent as a whole JSON number.
            const qint64 root = body.value(QLatin1String("root_master_profile_id")).toInteger();
            if (root < 1)
                return SandboxReply::error(400, QStringLiteral("root_master_profile_id is required."));
            if (!accountingMayReach(userDirectory(*owner), *caller, root))
                return SandboxReply::error(403, QStringLiteral("Profile is outside your hierarchy."));
            const auto amount = accountingHundredths(body.value(QLatin1String("amount")));
            if (!amount || *amount == 0)
                return SandboxReply::error(400, QStringLiteral("Enter a valid amount."));
            const QString note = body.value(QLatin1String("note")).toString().trimmed();
            if (note.isEmpty())
                return SandboxReply::error(400, QStringLiteral("note is required."));
            const qint64 id = ledger->record(root, *amount, note);
            // record() takes no remark. It appends at the end, so last() is the payment just made;
            // nothing may be added between these two lines.
            ledger->payments.last().remark = body.value(QLatin1String("remark")).toString();
            return SandboxReply::ok(QJsonObject{{"id", id}}, QStringLiteral("Settlement payment recorded."));
        });

    server.addRoute(
        QStringLiteral("PATCH"), QStringLiteral("/api/v1/accounting/settlement-payments/{id}"),
        [ledger, owner](const SandboxRequest& request) {
            const auto caller = SandboxAccounts::fromRequest(request);
            if (!caller)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            // Ids start at 1, so an id that can't be read becomes 0 and ends in the 404 below.
            const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
            auto it = std::find_if(ledger->payments.begin(), ledger->payments.end(),
                                   [&](const SettlementPaymentEntry& entry) { return entry.id == id; });
            if (it == ledger->payments.end())
                return SandboxReply::error(404, QStringLiteral("Settlement payment not found."));
            // The payment names its root master, not the request: the policy's rules for a user
            // a route changes are applied here.
            const UserDirectory* directory = userDirectory(*owner);
            if (!accessChanges(directory ? *directory : UserDirectory::standard(), *caller,
                               int(it->rootMasterProfileId)))
                return SandboxReply::error(403, QStringLiteral("Profile is outside your hierarchy."));
            if (it->rootMasterProfileId == caller->id)
                return SandboxReply::error(403, QStringLiteral("You cannot change your own account."));
            const QJsonObject body = request.json();
            if (body.value(QLatin1String("action")).toString() != u"modify")
                return SandboxReply::error(400, QStringLiteral("Unknown action."));
            const auto amount = accountingHundredths(body.value(QLatin1String("amount")));
            if (!amount || *amount == 0)
                return SandboxReply::error(400, QStringLiteral("Enter a valid amount."));
            const QString reason = body.value(QLatin1String("reason")).toString().trimmed();
            if (reason.isEmpty())
                return SandboxReply::error(400, QStringLiteral("reason is required."));
            // Changes start only here, after every check, so a refused correction leaves the
            // payment as it was. Id and `createdAt` stay, and the payment keeps its place in the
            // list while later balances move: lowering the first seed from 2500.00 to 2000.00
            // makes the balance after the second 500.00.
            it->amountHundredths = *amount;
            it->note = body.value(QLatin1String("note")).toString().trimmed();
            it->reason = reason;
            it->updatedAt = QDateTime::currentDateTimeUtc();
            it->updatedBy = caller->userName;
            return SandboxReply::ok(QJsonObject{{"id", id}}, QStringLiteral("Settlement payment corrected."));
        });

    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/accounting/settlement-summary/roots"),
        [ledger, owner](const SandboxRequest& request) {
            const auto caller = SandboxAccounts::fromRequest(request);
            if (!caller)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            const qint64 root = request.query.queryItemValue(QStringLiteral("root_master_profile_id")).toLongLong();
            const auto [page, size] = request.pageAsked(500);
            UserDirectory* directory = userDirectory(*owner);
            // The known root masters first, then any other root master the ledger or a bill holds.
            const AccountingBooks books = accountingBooks(*owner);
            QList<AccountingRoot> roots;
            for (const AccountingRoot& known : kAccountingRoots)
                roots.append(known);
            QList<qint64> others;
            for (const SettlementPaymentEntry& entry : ledger->payments)
                others.append(entry.rootMasterProfileId);
            others += books.book.keys() + books.opening.keys();
            // Only the part taken from the hashes is sorted, as their key order is arbitrary and
            // rows would change places between requests. The payments' roots in front stay in
            // ledger order. Duplicates are dropped in the loop below.
            std::sort(others.begin() + ledger->payments.size(), others.end());
            for (qint64 id : std::as_const(others)) {
                if (std::none_of(roots.begin(), roots.end(), [&](const AccountingRoot& r) { return r.id == id; })) {
                    const DirectoryUser* user = directory ? directory->byId(int(id)) : nullptr;
                    roots.append({id, user ? user->userName : QString()});
                }
            }
            QList<QJsonObject> rows;
            qint64 collectedSum = 0;
            qint64 paidSum = 0;
            qint64 toCollect = 0;
            qint64 toPay = 0;
            for (const AccountingRoot& seed : std::as_const(roots)) {
                // Skipped roots add nothing to the totals either, so a master never sees sums from
                // outside its tree.
                if ((root > 0 && seed.id != root) || !accountingMayReach(directory, *caller, seed.id))
                    continue;
                qint64 collected = 0;
                qint64 paid = 0;
                for (const SettlementPaymentEntry& entry : ledger->payments) {
                    if (entry.rootMasterProfileId != seed.id)
                        continue;
                    (entry.amountHundredths >= 0 ? collected : paid) += std::abs(entry.amountHundredths);
                }
                const qint64 book = accountingHundredthsOf(books.book.value(seed.id));
                const qint64 opening = accountingHundredthsOf(books.opening.value(seed.id));
                // What the bills booked, less the net cash already moved. With 2500.00 collected
                // and 1500.00 paid, a book of 3000.00 leaves 2000.00 to collect, and a book of 0
                // gives -1000.00, which goes to `toPay` as 1000.00. The two totals are kept apart,
                // so one root master's debt doesn't hide another's.
                const qint64 pending = book - (collected - paid);
                collectedSum += collected;
                paidSum += paid;
                (pending >= 0 ? toCollect : toPay) += std::abs(pending);
                rows.append(QJsonObject{
                    {"root_master", QJsonObject{{"id", seed.id}, {"username", seed.username}}},
                    {"root_master_profile_id", seed.id},
                    {"opening_balance", accountingAmountText(opening)},
                    {"book_amount", accountingAmountText(book)},
                    {"total_received", accountingAmountText(collected)},
                    {"total_send", accountingAmountText(paid)},
                    {"received", accountingAmountText(collected)},
                    {"pending", accountingAmountText(pending)},
                    {"remaining", accountingAmountText(opening + pending)},
                    {"current_balance", accountingAmountText(ledger->balanceOf(seed.id))},
                    {"direction", pending >= 0 ? QStringLiteral("LENA") : QStringLiteral("DENA")},
                    {"status", pending == 0 ? QStringLiteral("SETTLED") : QStringLiteral("PENDING")},
                    {"recognized", false},
                });
            }
            // The totals were summed before this cut and cover all the caller's rows, not just the
            // page.
            const QJsonArray pageRows = sandboxPageRows(rows, page, size);
            return SandboxReply::ok(QJsonObject{
                {"rows", pageRows},
                {"totals", QJsonObject{{"collected", accountingAmountText(collectedSum)},
                                       {"paid", accountingAmountText(paidSum)},
                                       {"received", accountingAmountText(collectedSum)},
                                       {"net", accountingAmountText(collectedSum - paidSum)},
                                       {"to_collect", accountingAmountText(toCollect)},
                                       {"to_pay", accountingAmountText(toPay)}}},
                {"pageNumber", page},
                {"pageSize", size},
                {"totalRecordCount", rows.size()},
                {"hasNextPage", sandboxHasNextPage(rows.size(), page, size)},
            });
        });
}

} // namespace brakenvale::sandbox
