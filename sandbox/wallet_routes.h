#pragma once

#include "sandbox/sandbox_server.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace brakenvale::sandbox {

class SandboxServer;

// One credit movement between two profiles in one book ("FUTURES" or "EQUITY"), in whole units.
struct WalletLedgerEntry {
    qint64 id = 0;
    qint64 fromProfileId = 0;
    qint64 toProfileId = 0;
    qint64 amount = 0;
    QString book;
    QString note;
    QString kind; // "CREDIT_TRANSFER" or "CREDIT_WITHDRAW"
    QString createdBy;
    QDateTime createdAt;
};

// The credit wallets: every profile's balance per book is its opening credit (in the futures book
// only: the credit it was created with) plus what was moved to it less what was moved from it. A
// repeated idempotency key answers the first reply again, marked as given again, and books nothing;
// the key brought with another credit is refused and books nothing.
class WalletLedger : public QObject {
    Q_OBJECT
public:
    explicit WalletLedger(QObject* parent = nullptr);

    QList<WalletLedgerEntry> entries;
    qint64 nextId = 1;
    // Test control: the next write is booked at once but answered this much later (0: at once),
    // past the client's time-out.
    int answerNextWriteAfterMs = 0;
    // What a credit's idempotency key was first brought with, and the first reply.
    struct AnsweredKey {
        QByteArray request; // what the key is bound to (IdempotencyCache::fingerprint)
        SandboxReply reply;
    };
    // By caller and idempotency key: a key is its caller's own.
    QHash<QString, AnsweredKey> answeredKeys;
    // A profile's futures credit before any movement (none: 0); the wallet routes give it the
    // user directory's credit, the credit each user was created with.
    std::function<qint64(qint64 profileId)> openingCredit;

    qint64 book(qint64 from, qint64 to, qint64 amount, const QString& book, const QString& note, const QString& kind,
                const QString& by, int daysAgo = 0);
    // One profile's movements, oldest first, each with its book's balance after it, and the
    // sums the history route reports. Kept per profile and carried on over the entries booked
    // since (entries are only ever appended), so that reading a long history page by page costs
    // each page its own rows, not the whole ledger again.
    struct Movement {
        qsizetype entry = 0; // index into `entries`
        qint64 balance = 0;
        bool in = false;
    };
    struct History {
        qsizetype scanned = 0;
        QHash<QString, qint64> running;
        QList<Movement> oldestFirst;
        double received = 0, sent = 0, withdrawn = 0;
    };
    const History& historyOf(qint64 profileId);
    qint64 balanceOf(qint64 profileId, const QString& book) const;
    // The balance of a profile's book before any movement: its opening credit in the futures book.
    qint64 openingOf(qint64 profileId, const QString& book) const;
    // Sends the entry on the account stream's "wallet" channel ("wallet.credit" or
    // "wallet.debit", the transaction id being the entry's id), with both balances after it.
    void publishEntry(SandboxServer& server, qint64 entryId) const;
    int countWithNote(const QString& note) const;

private:
    QHash<qint64, History> m_histories;
};

// GET "/api/v1/wallet/transactions" (type CREDIT, paged, newest first, with "credit_summary"; the
// caller's own, the "profile_id"'s or the "search"ed user's, each record with its user's and its
// parent's names),
// POST "/api/v1/wallet/transfer-credit" (caller to client) and
// "/api/v1/wallet/withdraw-client-credit" (client to caller), each within both balances and
// only inside the caller's tree (403 outside it). Each booking is sent on the account stream. Seeded with credits of
// the demo master's clients in both books over two weeks.
void registerWalletRoutes(SandboxServer& server);
WalletLedger* walletLedger(SandboxServer& server);

} // namespace brakenvale::sandbox
