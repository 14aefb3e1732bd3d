/*
 * Decides whose limits apply to the user being created or edited, and folds those limits into the
 * form state. parentProfileUserId picks the parent, two gates say whether its constraints are to
 * be read, and withParentConstraints or withoutParentConstraints then builds the next state,
 * rebuilding trigger settings and leverage choices last because they depend on the rest. The
 * remaining functions handle the paged leverage read, the list of masters to choose from, and the
 * parent id and role for the draft. State is taken as const and changes come back as a copy, so a
 * caller has to keep the returned state.
 */
#include "features/users/domain/user_form_parent_rules.h"

#include "core/utils/cut_short_text.h"
#include "features/hierarchy/domain/user_hierarchy.h"
#include "features/users/domain/user_creation_defaults.h"
#include "features/users/domain/user_details.h"
#include "features/users/domain/user_form_state.h"
#include "features/users/domain/user_form_trigger_rules.h"

namespace brakenvale {
namespace {

bool isParentRulesClientKind(const QString& userType) {
    return userType == QLatin1String("Client") || userType == QLatin1String("Master's Client");
}

// The id is returned trimmed, so it can be compared and used in load tags without further
// cleaning.
std::optional<QString> usableParentId(const std::optional<QString>& id) {
    if (!id || !UserCreationParentId::isUsableId(*id))
        return std::nullopt;
    return id->trimmed();
}

std::optional<QString> parentRulesNonBlank(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

// Case and outer spaces are ignored here, unlike the exact "MASTER" comparisons elsewhere in these
// rules. A missing role is not an admin role.
bool isAdminParentRole(const std::optional<QString>& role) {
    const QString upper = role ? role->trimmed().toUpper() : QString();
    return upper == QLatin1String("ADMIN") || upper == QLatin1String("SUPER_ADMIN");
}

} // namespace

// Kinds other than the two client kinds take parentUserId directly. For clients the chosen master
// comes first, and what happens without one depends on the mode and the parent's role.
std::optional<QString> UserFormParentRules::parentProfileUserId(const UserFormState& state,
                                                                const QSet<QString>& sessionIdentifiers) {
    if (!isParentRulesClientKind(state.userType))
        return usableParentId(state.parentUserId);
    // When a Master's Client is created, only a chosen master counts, and not one that is the
    // signed-in user. There is no fallback to parentUserId: without a valid choice there is no
    // parent yet.
    if (state.userType == QLatin1String("Master's Client") && !state.isEditMode) {
        const std::optional<QString> master = parentRulesNonBlank(state.selectedMaster);
        if (master && !UserCreationParentId::isSessionActorId(*master, state.sessionActorProfileId, sessionIdentifiers))
            return master;
        return std::nullopt;
    }
    if (auto master = parentRulesNonBlank(state.selectedMaster))
        return master;
    // This matters for a new Client: under a MASTER the parent id is used, under any other role
    // the result is none until a master is chosen. In edit mode the last line accepts parentUserId
    // whatever the role.
    if (state.parentRole == QStringLiteral("MASTER")) {
        if (auto parent = usableParentId(state.parentUserId))
            return parent;
    }
    return state.isEditMode ? usableParentId(state.parentUserId) : std::nullopt;
}

// Applies to creation only; editParentConstraintsId answers for an edited user. A Master directly
// under an admin role has no parent limits to read, though parentProfileUserId may well give an id
// for it.
bool UserFormParentRules::shouldLoadParentPersonalConstraints(const UserFormState& state,
                                                              const QSet<QString>& sessionIdentifiers) {
    if (state.isEditMode || !parentProfileUserId(state, sessionIdentifiers))
        return false;
    return !(state.userType == QLatin1String("Master") && isAdminParentRole(state.parentRole));
}

// Gives none for kinds other than Master and the two client kinds. It does not look at isEditMode
// to decide whether to answer, so the caller chooses when to ask.
std::optional<QString> UserFormParentRules::editParentConstraintsId(const UserFormState& state,
                                                                    const QSet<QString>& sessionIdentifiers) {
    const bool master = state.userType == QLatin1String("Master");
    if (!master && !isParentRulesClientKind(state.userType))
        return std::nullopt;
    if (master && isAdminParentRole(state.parentRole))
        return std::nullopt;
    return parentProfileUserId(state, sessionIdentifiers);
}

bool UserFormParentRules::hasLoadedParentConstraints(const UserFormState& state) {
    return state.parentPersonalDetails.has_value() || !state.parentTriggerSettingsByKey.isEmpty() ||
           !state.parentBrokerageSettingsByExchangeId.isEmpty();
}

UserFormState UserFormParentRules::withoutParentConstraints(const UserFormState& state) {
    UserFormState next = state.copyWith([&](UserFormState& s) {
        s.isLoadingParentConstraints = false;
        s.parentTriggerSettingsByKey.clear();
        s.parentExchangeSettingsByExchangeId.clear();
        s.parentBrokerageSettingsByExchangeId.clear();
        s.adminTriggerDefinitions = s.allAdminTriggerDefinitions;
    });
    // Built from next, not state, so the rebuild sees the cleared parent limits and the restored
    // definitions. Passing state here would bring the old limits back into view.
    next.triggerSettings =
        UserFormTriggerRules::triggerSettingsFromDefinitions(next.adminTriggerDefinitions, next.triggerSettings, next);
    return withLeverageOptions(next);
}

UserFormState UserFormParentRules::withParentConstraints(const UserFormState& state,
                                                         const UserDetailsParentConstraints& constraints) {
    const std::optional<UserDetailsPersonalDetails>& parent = constraints.personalDetails;
    UserFormState next = state.copyWith([&](UserFormState& s) {
        s.isLoadingParentConstraints = false;
        s.parentPersonalDetails = parent;
        // Only a Master created under a Master has its credit adjusted to the parent's; for other
        // users the credit in the form stays as it is.
        if (MasterCreatePersonalDefaults::isMasterUnderMaster(state.isEditMode, state.parentRole, state.userType)) {
            s.credit = MasterCreatePersonalDefaults::creditForMasterCreate(
                state.credit, parent ? std::optional<double>(parent->credit) : std::nullopt);
        }
        // Each map is emptied before it is filled, so entries of a previously loaded parent cannot
        // survive where the new parent has none.
        s.parentTriggerSettingsByKey.clear();
        for (const auto& [key, value] : constraints.triggerSettings)
            s.parentTriggerSettingsByKey.insert(key, value);
        s.parentExchangeSettingsByExchangeId.clear();
        for (const auto& [id, setting] : constraints.exchangeSettings)
            s.parentExchangeSettingsByExchangeId.insert(id, setting);
        s.parentBrokerageSettingsByExchangeId.clear();
        for (auto it = constraints.brokerageSettings.cbegin(); it != constraints.brokerageSettings.cend(); ++it)
            s.parentBrokerageSettingsByExchangeId.insert(it.key(), it.value());
        // A new user's upline keeps the parent's saved shares: the sharing hint and its check know
        // them from the start, before the personal details reach the draft.
        if (!state.isEditMode && constraints.profitLossSharing) {
            s.upperPlSharePct = constraints.profitLossSharing->plSharePct;
            s.upperBrokerageSharePct = constraints.profitLossSharing->brokerageSharePct;
        }
        // A parent maximum below 1 is taken as no limit, and the allowed device count is then left
        // alone.
        if (parent && parent->maxLoginDevices >= 1)
            s.allowedDevice =
                ParentUserConstraintsUtil::normalizeAllowedDevice(s.allowedDevice, parent->maxLoginDevices);
        // Starts again from the full definitions, so whatever an earlier parent narrowed is
        // undone. If the full list is empty, the current definitions are kept.
        s.adminTriggerDefinitions = state.allAdminTriggerDefinitions.isEmpty() ? state.adminTriggerDefinitions
                                                                               : state.allAdminTriggerDefinitions;
    });
    const TriggerSettingsMap built =
        UserFormTriggerRules::triggerSettingsFromDefinitions(next.adminTriggerDefinitions, next.triggerSettings, next);
    // Restriction is a second pass over the freshly built settings: the settings must exist for
    // the new definitions before the parent's limits can be applied to them.
    next.triggerSettings = UserFormTriggerRules::applyParentTriggerRestrictions(built, next.parentTriggerSettingsByKey,
                                                                                next.adminTriggerDefinitions, next);
    return withLeverageOptions(next);
}

// Identifies a constraints read by user kind and parent, such as "Master|42", or "Client|" while
// no parent is known. Equal tags mean the same kind and the same parent.
QString UserFormParentRules::parentConstraintsLoadTag(const UserFormState& state,
                                                      const QSet<QString>& sessionIdentifiers) {
    return state.userType + QLatin1Char('|') + parentProfileUserId(state, sessionIdentifiers).value_or(QString());
}

// Masters are listed by server for a Master's Client, giving "server|3", and by parent for other
// kinds, giving "Client|parent|7". The tag changes exactly when the part the list depends on
// changes.
QString UserFormParentRules::masterOptionsLoadTag(const UserFormState& state) {
    if (state.userType == QLatin1String("Master's Client")) {
        const std::optional<qint64> server = resolvedMasterListServerId(state);
        return QStringLiteral("server|") + (server ? QString::number(*server) : QString());
    }
    return state.userType + QStringLiteral("|parent|") + state.parentUserId.value_or(QString()).trimmed();
}

// The cap is the smaller of the parent's leverage and the trade settings' maximum: 10 and 5 give
// options up to 5. A value of 0 or less is ignored as a source, and with neither source 0 is
// passed on.
QStringList UserFormParentRules::resolveLeverageOptions(const UserFormState& state) {
    std::optional<qint64> cap;
    if (state.parentPersonalDetails && state.parentPersonalDetails->leverage >= 1)
        cap = state.parentPersonalDetails->leverage;
    if (state.maxTradeSettingsLeverage && *state.maxTradeSettingsLeverage > 0)
        cap = cap ? std::min<qint64>(*cap, *state.maxTradeSettingsLeverage) : qint64(*state.maxTradeSettingsLeverage);
    return ParentUserConstraintsUtil::leverageOptionsUpTo(cap.value_or(0));
}

UserFormState UserFormParentRules::withLeverageOptions(const UserFormState& state) {
    UserFormState next = state;
    next.leverageOptions = resolveLeverageOptions(state);
    // The options must be set first, since the current leverage is normalized against the new list
    // and not the old one.
    next.leverage = ParentUserConstraintsUtil::normalizeLeverageSelection(state.leverage, next.leverageOptions);
    return next;
}

// Starts from 0, so an empty list gives 0, a value resolveLeverageOptions does not treat as a cap.
qint64 UserFormParentRules::maxLeverageOf(const QList<TradeSetting>& records) {
    qint64 maximum = 0;
    for (const TradeSetting& record : records)
        maximum = std::max(maximum, ParentUserConstraintsUtil::leverageValue(record.leverageMultiplier));
    return maximum;
}

UserFormParentRules::LeverageRead UserFormParentRules::leverageReadAfterPage(int pageNumber, qsizetype recordsOnPage,
                                                                             qsizetype newOnPage, int pageCeiling) {
    // A page that is not full is the last one. A full page with nothing new also ends the read, or
    // a source that repeats its records would keep it going up to the ceiling.
    if (recordsOnPage < leverageMaximumPageSize || newOnPage == 0)
        return LeverageRead::done;
    // Reached only by a full page with new records. With a ceiling of 20, page 19 asks for the
    // next and page 20 is cut short, while a short page 20 has already counted as done.
    return pageNumber >= pageCeiling ? LeverageRead::cutShort : LeverageRead::nextPage;
}

bool UserFormParentRules::choosesLeverage(const QString& userType) {
    return userType == QLatin1String("Master") || isParentRulesClientKind(userType);
}

QString UserFormParentRules::leverageReadFailedText(const QString& why) {
    return QStringLiteral("The leverage choices could not be checked against the trade settings: %1").arg(why);
}

QString UserFormParentRules::leverageReadCutShortText(qsizetype recordsRead) {
    return cutShortText(u"The trade settings hold", recordsRead, u"records") +
           QStringLiteral(" The leverage choices follow those.");
}

QStringList UserFormParentRules::defaultExchangeGroupOptions() {
    return {QStringLiteral("NSE_X"), QStringLiteral("NSE_2X"), QStringLiteral("NSE_3X"), QStringLiteral("NSE_4X"),
            QStringLiteral("NSE_5X")};
}

// The kind is a parameter of its own, so the question can be asked for a kind other than the one
// in the state. A Client whose parent role is missing needs the selector too.
bool UserFormParentRules::needsMasterSelector(const UserFormState& state, const QString& userType) {
    if (userType == QLatin1String("Master's Client"))
        return true;
    return userType == QLatin1String("Client") && state.parentRole != QStringLiteral("MASTER");
}

std::optional<qint64> UserFormParentRules::resolvedMasterListServerId(const UserFormState& state) {
    // The session's server is used only when no server text is set at all. A selected text that is
    // blank, not a number or below 1 gives none.
    const std::optional<QString> text = state.selectedServerId ? state.selectedServerId : state.sessionServerId;
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 id = text->trimmed().toLongLong(&ok);
    if (!ok || id < 1)
        return std::nullopt;
    return id;
}

bool UserFormParentRules::shouldLoadMasterOptionsNow(const UserFormState& state) {
    if (!needsMasterSelector(state, state.userType))
        return false;
    // The list for a Master's Client depends on the server, so it waits for a valid server id; a
    // Client's list does not.
    return state.userType != QLatin1String("Master's Client") || resolvedMasterListServerId(state).has_value();
}

UserFormState UserFormParentRules::masterOptionsFromUsers(const UserFormState& state, const QList<User>& users,
                                                          bool preserveSelectionIfMissing) {
    QStringList options;
    TextMap labels;
    for (const User& user : users) {
        if (user.id.isEmpty())
            continue;
        options.append(user.id);
        // The label is the trimmed user name, else the name, else the id, so an option is never
        // left with an empty label.
        const QString label = user.userName.trimmed().isEmpty() ? user.name : user.userName.trimmed();
        labels.insert(user.id, label.isEmpty() ? user.id : label);
    }
    UserFormState next = state.copyWith([&](UserFormState& s) {
        s.masterOptions = options;
        s.masterLabelsById = labels;
        const QString current = state.selectedMaster.value_or(QString()).trimmed();
        // A selection still on offer is stored trimmed, so it equals its option exactly. A missing
        // one becomes an empty text, which parentRulesNonBlank reads as no choice, unless the
        // caller asks to keep it.
        if (options.contains(current))
            s.selectedMaster = current;
        else if (!preserveSelectionIfMissing)
            s.selectedMaster = QString();
    });
    return next;
}

// Keeps a signed-in master from being offered as the master of its own new client. It filters the
// options already in the state, so masterOptionsFromUsers has to run first.
UserFormState
UserFormParentRules::excludeLoggedInMasterFromMasterOptions(const UserFormState& state, const QList<User>& users,
                                                            const QSet<QString>& sessionIdentifiers,
                                                            const std::function<bool(const User&)>& isSignedInUser) {
    if (state.userType != QLatin1String("Master's Client") || state.parentRole != QStringLiteral("MASTER"))
        return state;
    const std::optional<QString> extra = state.sessionActorProfileId ? state.sessionActorProfileId : state.parentUserId;
    QSet<QString> own = UserCreationParentId::sessionActorIds(extra, sessionIdentifiers);
    if (own.isEmpty())
        return state;
    for (const User& user : users) {
        const QString authId = user.authId.value_or(QString());
        // isSignedInUser may be an empty function, and calling one throws, so it is tested first.
        // A blank authId is never compared.
        const bool isOwn = (isSignedInUser && isSignedInUser(user)) || own.contains(user.id) ||
                           (!authId.isEmpty() && own.contains(authId));
        if (!isOwn)
            continue;
        // Both ids of an own user are collected, because the options may name that user by an id
        // the session did not list. For session id "a1" and a user with id "9" and authId "a1",
        // option "9" is removed as well.
        own.insert(user.id);
        if (!authId.isEmpty())
            own.insert(authId);
    }
    return state.copyWith([&](UserFormState& s) {
        QStringList options;
        for (const QString& id : state.masterOptions) {
            if (!own.contains(id.trimmed()))
                options.append(id);
        }
        TextMap labels;
        state.masterLabelsById.forEach([&](const QString& id, const QString& label) {
            if (!own.contains(id.trimmed()))
                labels.insert(id, label);
        });
        const QString chosen = state.selectedMaster.value_or(QString()).trimmed();
        // The choice survives only if it is not an own id and is still among the filtered options;
        // otherwise it is cleared to an empty text.
        const bool keep = !chosen.isEmpty() && !own.contains(chosen) &&
                          std::any_of(options.cbegin(), options.cend(),
                                      [&chosen](const QString& id) { return id.trimmed() == chosen; });
        s.masterOptions = options;
        s.masterLabelsById = labels;
        s.selectedMaster = keep ? chosen : QString();
    });
}

// Only a Master's Client takes the chosen master as its parent here. A missing id or one that is
// not a number gives 0.
qint64 UserFormParentRules::draftParentUserId(const UserFormState& state) {
    const std::optional<QString> id =
        state.userType == QLatin1String("Master's Client") ? state.selectedMaster : state.parentUserId;
    if (!id)
        return 0;
    bool ok = false;
    const qint64 value = id->trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// A Master's Client is always placed under a MASTER, whatever the state's parent role says. For
// other kinds a missing role and SUPER_ADMIN both become "ADMIN", and any other role passes
// unchanged.
QString UserFormParentRules::draftParentRole(const UserFormState& state) {
    if (state.userType == QLatin1String("Master's Client"))
        return QStringLiteral("MASTER");
    if (!state.parentRole || *state.parentRole == QLatin1String("SUPER_ADMIN"))
        return QStringLiteral("ADMIN");
    return *state.parentRole;
}

} // namespace brakenvale
