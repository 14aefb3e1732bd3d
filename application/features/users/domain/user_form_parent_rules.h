#pragma once

#include "features/users/domain/user_form_values.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brakenvale {

struct User;
struct UserDetailsParentConstraints;
struct UserFormState;

// The wizard's rules over the parent a new user is created under: whose limits apply, the
// leverage choices they leave, the masters offered to the client kinds, and the parent id and
// role the draft sections carry. `sessionIdentifiers` are the signed-in user's stored ids
// (profile id, user id, lower-case user name).
class UserFormParentRules {
public:
    static constexpr int leverageMaximumPageSize = 100;
    // The trade settings are read for their leverage maximum up to this many pages.
    static constexpr int leverageMaximumPageLimit = 50;

    // Where a read of the trade settings for their highest leverage stands after a page.
    enum class LeverageRead { done, nextPage, cutShort };

    static std::optional<QString> parentProfileUserId(const UserFormState& state,
                                                      const QSet<QString>& sessionIdentifiers);
    static bool shouldLoadParentPersonalConstraints(const UserFormState& state,
                                                    const QSet<QString>& sessionIdentifiers);
    static bool hasLoadedParentConstraints(const UserFormState& state);
    // The parent whose limits bound an edit: as when creating (none for a Master under an
    // administrator), for the Master and the client kinds only.
    static std::optional<QString> editParentConstraintsId(const UserFormState& state,
                                                          const QSet<QString>& sessionIdentifiers);
    // The answer without limits: the parent's maps empty, every loaded definition on the step
    // with its switches rebuilt, the leverage choices resolved; loading ends.
    static UserFormState withoutParentConstraints(const UserFormState& state);
    // The parent's limits applied: the credit of a master under a master, the three maps, the
    // allowed devices capped, the definitions and switches under the parent's restrictions and
    // the leverage choices; loading ends. The selected exchange rows, the brokerage view mode
    // and the brokerage prefill follow their own rules and are left to the caller.
    static UserFormState withParentConstraints(const UserFormState& state,
                                               const UserDetailsParentConstraints& constraints);

    // What a load was asked for: a reply whose tag differs from the state's tag when it arrives
    // answers a previous server, master or parent and is dropped.
    static QString parentConstraintsLoadTag(const UserFormState& state, const QSet<QString>& sessionIdentifiers);
    static QString masterOptionsLoadTag(const UserFormState& state);

    // The smaller of the parent's leverage and the trade settings' maximum as choices, else
    // the seven defaults.
    static QStringList resolveLeverageOptions(const UserFormState& state);
    // The state with those choices and its leverage fitted to them (no other field changes).
    static UserFormState withLeverageOptions(const UserFormState& state);
    // The largest leverage of the records' labels, 0 when none.
    static qint64 maxLeverageOf(const QList<TradeSetting>& records);
    // After page `pageNumber` (from 1) brought `recordsOnPage` records, `newOnPage` of them not on
    // an earlier page: done on a short page or one that adds nothing new, cut short when a full
    // page is the last of `pageCeiling`, else on to the next.
    static LeverageRead leverageReadAfterPage(int pageNumber, qsizetype recordsOnPage, qsizetype newOnPage,
                                              int pageCeiling);
    // Whether a user of the kind has a leverage to choose (a Master and the client kinds).
    static bool choosesLeverage(const QString& userType);
    // What the wizard says of a read that stopped: a failed page in its words, a read cut short
    // with how many records it read.
    static QString leverageReadFailedText(const QString& why);
    static QString leverageReadCutShortText(qsizetype recordsRead);
    // "NSE_X" to "NSE_5X".
    static QStringList defaultExchangeGroupOptions();

    static bool needsMasterSelector(const UserFormState& state, const QString& userType);
    static std::optional<qint64> resolvedMasterListServerId(const UserFormState& state);
    static bool shouldLoadMasterOptionsNow(const UserFormState& state);
    // The users offered as masters (ids, labels), the choice kept when still offered, else
    // kept or emptied as `preserveSelectionIfMissing` says.
    static UserFormState masterOptionsFromUsers(const UserFormState& state, const QList<User>& users,
                                                bool preserveSelectionIfMissing);
    // A master creating a Master's Client never offers itself, under any of its ids.
    static UserFormState excludeLoggedInMasterFromMasterOptions(const UserFormState& state, const QList<User>& users,
                                                                const QSet<QString>& sessionIdentifiers,
                                                                const std::function<bool(const User&)>& isSignedInUser);

    // The parent id of the draft sections (0 when none) and its role.
    static qint64 draftParentUserId(const UserFormState& state);
    static QString draftParentRole(const UserFormState& state);
};

} // namespace brakenvale
