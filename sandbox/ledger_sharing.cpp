/*
 * Splits results by climbing the parent chain from where they enter the tree to the level asked
 * about, each level taking its part of what the one below passed on. One climb carries amounts,
 * the other percentages, and both give an empty result when the chain ends before that level.
 * Parents and sharing are looked up in the settled period's map first and in the directory after,
 * and the tree class reads parents through the same lookup.
 */
#include "sandbox/ledger_sharing.h"

#include "sandbox/ledger.h"
#include "sandbox/user_directory.h"

namespace brakenvale::sandbox {

namespace {

// A tree is never this deep; the bound only stops a looped parent chain.
constexpr int kDeepestChain = 64;

// A level with no parent in the directory is the top of the tree: it keeps what reaches it.
bool ledgerIsTop(const UserDirectory& directory, const DirectoryUser& level, LedgerSharingAsOf asOf) {
    // A level recorded as its own parent counts as the top too.
    const int parentId = ledgerParentAt(level, asOf);
    return parentId <= 0 || parentId == level.id || !directory.byId(parentId);
}

LedgerShareSplit ledgerSplit(DecimalAmount received, double pct, bool top) {
    // What passes up is the remainder, not a second percentage, so kept and passed up add back to
    // what was received whatever the rounding.
    const DecimalAmount kept = top ? received : ledgerShare(received, pct);
    return LedgerShareSplit{received, kept, received - kept};
}

DecimalAmount ledgerPart(DecimalAmount reach, double pct) {
    return reach.times(ledgerAmount(pct)).value_or(DecimalAmount()).dividedBy(100).value_or(DecimalAmount());
}

} // namespace

LedgerShareSplit& LedgerShareSplit::operator+=(const LedgerShareSplit& other) {
    received += other.received;
    kept += other.kept;
    passedUp += other.passedUp;
    return *this;
}

LedgerLevelShares& LedgerLevelShares::operator+=(const LedgerLevelShares& other) {
    pnl += other.pnl;
    brokerage += other.brokerage;
    return *this;
}

LedgerSharing ledgerSharingAt(const UserDirectory& directory, int levelId, LedgerSharingAsOf asOf) {
    if (asOf)
        if (const auto it = asOf->constFind(levelId); it != asOf->constEnd())
            return *it;
    return ledgerSharingOf(&directory, levelId);
}

// A map entry without a parent still supplies its sharing, but the parent then comes from the
// directory.
int ledgerParentAt(const DirectoryUser& user, LedgerSharingAsOf asOf) {
    if (asOf)
        if (const auto it = asOf->constFind(user.id); it != asOf->constEnd() && it->parentId)
            return *it->parentId;
    return user.parentId;
}

// The directory, the map and the brokers are referred to, not copied, so they must outlive the
// tree. Child lists are built for a settled period alone; otherwise the directory answers.
LedgerTree::LedgerTree(const UserDirectory& directory, LedgerSharingAsOf asOf, const QHash<int, int>* brokers)
    : m_directory(directory), m_asOf(asOf), m_brokers(brokers) {
    if (!asOf)
        return;
    for (const DirectoryUser& user : directory.users()) {
        // A user the run did not find was not there when the period settled.
        if (!asOf->contains(user.id))
            continue;
        const int parentId = ledgerParentAt(user, asOf);
        // Keeps a user that is its own parent out of its own child list.
        if (parentId != user.id)
            m_children[parentId].append(user.id);
    }
}

const DirectoryUser* LedgerTree::user(int id) const {
    return !m_asOf || m_asOf->contains(id) ? m_directory.byId(id) : nullptr;
}

QList<int> LedgerTree::childrenOf(int id) const {
    return m_asOf ? m_children.value(id) : m_directory.childrenOf(id);
}

QSet<int> LedgerTree::scopeOf(int id) const {
    if (!m_asOf)
        return m_directory.scopeOf(id);
    return m_directory.byId(id) ? directoryScopeUnder(id, m_children) : QSet<int>();
}

int LedgerTree::brokerOf(const DirectoryUser& user) const {
    // With a brokers map, a user it lacks has broker 0, not the directory's present one.
    if (m_asOf && m_brokers)
        return m_brokers->value(user.id);
    return user.brokerId;
}

bool LedgerTree::isWithin(int ancestorId, int id) const {
    if (!m_asOf)
        return m_directory.isWithin(ancestorId, id);
    for (const DirectoryUser* level = user(id); level; level = user(parentOf(*level))) {
        // Tested before climbing, so a user of the tree lies within itself.
        if (level->id == ancestorId)
            return true;
        if (parentOf(*level) == level->id)
            break;
    }
    return false;
}

LedgerLevelShares ledgerSharesAt(const UserDirectory& directory, int levelId, int profileId, DecimalAmount pnl,
                                 DecimalAmount brokerage, LedgerSharingAsOf asOf) {
    const DirectoryUser* user = directory.byId(profileId);
    // A result enters at the parent, so a level receives nothing of its own.
    if (!user || profileId == levelId)
        return {};
    DecimalAmount house = -pnl;
    DecimalAmount charged = brokerage;
    int id = ledgerParentAt(*user, asOf);
    for (int depth = 0; depth < kDeepestChain && id > 0; ++depth) {
        const DirectoryUser* level = directory.byId(id);
        if (!level)
            return {};
        const LedgerSharing sharing = ledgerSharingAt(directory, id, asOf);
        const bool top = ledgerIsTop(directory, *level, asOf);
        const LedgerLevelShares here{ledgerSplit(house, sharing.pnlPct, top),
                                     ledgerSplit(charged, sharing.brokeragePct, top)};
        // Tested before the top check, so the top can be asked about as well. A loss of 1,000
        // under a level keeping 40 % gives it 400; the next receives 600 and at 10 % keeps 60.
        if (id == levelId)
            return here;
        if (top)
            return {};
        house = here.pnl.passedUp;
        charged = here.brokerage.passedUp;
        id = ledgerParentAt(*level, asOf);
    }
    return {};
}

LedgerLevelShares ledgerSharesAt(const UserDirectory& directory, int levelId,
                                 const QHash<int, LedgerUserResult>& results, LedgerSharingAsOf asOf) {
    LedgerLevelShares sum;
    // Each user is split and rounded separately before summing, so the total matches the users'
    // single splits; interest is left out.
    for (auto it = results.cbegin(); it != results.cend(); ++it)
        sum += ledgerSharesAt(directory, levelId, it.key(), it.value().pnl, it.value().brokerage, asOf);
    return sum;
}

LedgerSharePercents ledgerSharePercentsAt(const UserDirectory& directory, int levelId, int entryId,
                                          LedgerSharingAsOf asOf) {
    // Starts from a whole of 100 at the entry level itself, not its parent. With 40 % kept there
    // and 25 % at the next level, 60 reaches the second, which keeps 15 and passes up 45.
    DecimalAmount pnlReach = DecimalAmount::fromInteger(100);
    DecimalAmount brokerageReach = pnlReach;
    int id = entryId;
    for (int depth = 0; depth < kDeepestChain && id > 0; ++depth) {
        const DirectoryUser* level = directory.byId(id);
        if (!level)
            return {};
        const LedgerSharing sharing = ledgerSharingAt(directory, id, asOf);
        const bool top = ledgerIsTop(directory, *level, asOf);
        const DecimalAmount pnlKept = top ? pnlReach : ledgerPart(pnlReach, sharing.pnlPct);
        const DecimalAmount brokerageKept = top ? brokerageReach : ledgerPart(brokerageReach, sharing.brokeragePct);
        // Rounding to six places happens only on the way out, so it does not build up from level
        // to level.
        if (id == levelId)
            return LedgerSharePercents{pnlKept.rounded(6).toDouble(), (pnlReach - pnlKept).rounded(6).toDouble(),
                                       brokerageKept.rounded(6).toDouble(),
                                       (brokerageReach - brokerageKept).rounded(6).toDouble()};
        if (top)
            return {};
        pnlReach -= pnlKept;
        brokerageReach -= brokerageKept;
        id = ledgerParentAt(*level, asOf);
    }
    return {};
}

} // namespace brakenvale::sandbox
