#pragma once

#include "core/utils/decimal_amount.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace brakenvale::sandbox {

class UserDirectory;
struct DirectoryUser;
struct LedgerSharing;

// The sharing a split goes by, by profile id: a settled period's (`ledgerSettledSharing`), with
// the parents its run found, where a level it does not hold shares and sits as it does now; none:
// every level as it does now.
using LedgerSharingAsOf = const QHash<int, LedgerSharing>*;

// How a result is shared up the tree, the one rule every report, statement and bill reads.
//
// A user's result enters the tree at its parent, house side: a client's loss is the house's gain
// (the negated P&L), its brokerage is what it paid. Each level keeps its sharing percentage of what
// it received from the level below (to the paisa) and passes the rest up; the top of the tree
// keeps whatever reaches it. The percentages are the level's saved "profit_loss_sharing" section
// ("pl_share_pct", "brokerage_share_pct"), else its directory record's.
//
// So a client under a master keeping 40 % that lost 56,930.90 gives the master 22,772.36 and
// passes 34,158.54 up; an administrator keeping 0 % receives that 34,158.54 and passes it all up.
struct LedgerShareSplit {
    DecimalAmount received;
    DecimalAmount kept;
    DecimalAmount passedUp;

    LedgerShareSplit& operator+=(const LedgerShareSplit& other);
};

struct LedgerLevelShares {
    LedgerShareSplit pnl; // house side
    LedgerShareSplit brokerage;

    LedgerLevelShares& operator+=(const LedgerLevelShares& other);
};

// What `levelId` receives, keeps and passes up of `profileId`'s P&L (the user's own sign) and
// brokerage; nothing when `profileId` is not below `levelId`.
LedgerLevelShares ledgerSharesAt(const UserDirectory& directory, int levelId, int profileId, DecimalAmount pnl,
                                 DecimalAmount brokerage, LedgerSharingAsOf asOf = nullptr);

// The same over many users' figures (by profile id), summed.
struct LedgerUserResult {
    DecimalAmount pnl;
    DecimalAmount brokerage;
    DecimalAmount interest{}; // on the positions a settlement run carried; shared by no one
};
LedgerLevelShares ledgerSharesAt(const UserDirectory& directory, int levelId,
                                 const QHash<int, LedgerUserResult>& results, LedgerSharingAsOf asOf = nullptr);

// The part (in per cent) of a result entering the tree at `entryId` that `levelId` keeps and
// the part it passes up, P&L and brokerage: the percentages a report sends beside a row whose
// users enter the tree at `entryId` (a client row: its parent; a master row: the master itself).
struct LedgerSharePercents {
    double pnlKept = 0;
    double pnlPassedUp = 0;
    double brokerageKept = 0;
    double brokeragePassedUp = 0;
};
LedgerSharePercents ledgerSharePercentsAt(const UserDirectory& directory, int levelId, int entryId,
                                          LedgerSharingAsOf asOf = nullptr);
// A level's sharing: `asOf`'s when it holds the level, else as it is now.
LedgerSharing ledgerSharingAt(const UserDirectory& directory, int levelId, LedgerSharingAsOf asOf);
// A user's parent: `asOf`'s when it holds the user with one, else the directory's now.
int ledgerParentAt(const DirectoryUser& user, LedgerSharingAsOf asOf);

// A period's tree: a settled period's as its run found it (the users it found, under the parents
// it found and, given its `LedgerSettledPeriod::brokers`, with the brokers it found; a user added
// since is not of it), else the directory's as it is now.
class LedgerTree {
public:
    LedgerTree(const UserDirectory& directory, LedgerSharingAsOf asOf, const QHash<int, int>* brokers = nullptr);
    // The user when it is of the tree, else none.
    const DirectoryUser* user(int id) const;
    QList<int> childrenOf(int id) const;
    // The user and everyone below it.
    QSet<int> scopeOf(int id) const;
    int parentOf(const DirectoryUser& user) const { return ledgerParentAt(user, m_asOf); }
    // A client's broker in the tree, 0 for none.
    int brokerOf(const DirectoryUser& user) const;
    // Whether `id` is `ancestorId` or lies below it.
    bool isWithin(int ancestorId, int id) const;

private:
    const UserDirectory& m_directory;
    LedgerSharingAsOf m_asOf;
    const QHash<int, int>* m_brokers;
    QHash<int, QList<int>> m_children;
};

} // namespace brakenvale::sandbox
