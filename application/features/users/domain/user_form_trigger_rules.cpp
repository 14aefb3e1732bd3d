/*
 * Decides which triggers are on in the wizard's state, working on values and returning new ones,
 * with no state of its own. Loaded definitions become a map in `triggerSettingsFromDefinitions`,
 * while `applyParentTriggerRestrictions` turns off what the parent denies; both end in
 * `applyCreateTriggerDefaults`. A single switch by the person passes `updateTriggerSetting`, and a
 * changed cut-off reaches the map through `syncCutOffAutoSquareOff`. Later inserts overwrite
 * earlier ones, so the order of the steps decides which rule wins.
 */
#include "features/users/domain/user_form_trigger_rules.h"

#include "core/session/trigger_setting_key_util.h"
#include "core/utils/number_readers.h"
#include "features/users/domain/user_creation_defaults.h"
#include "features/users/domain/user_form_state.h"

#include <algorithm>

namespace brakenvale {
namespace {

// Serves twice: as the canonical form other spellings are compared with, and as the key inserted
// when a new user's map has no status trigger yet.
const QString kTriggerStatusKey = QStringLiteral("status");

// Compares the form names exactly, so a role text such as "CLIENT" does not count as a client kind
// here.
bool isTriggerClientKind(const QString& userType) {
    return userType == QLatin1String("Client") || userType == QLatin1String("Master's Client");
}

// Blanks, "_" and "-" removed, lower case: "Fresh-Limit SL" and "freshLimitSL" read alike.
QString reducedTriggerKey(const QString& key) {
    QString out;
    out.reserve(key.size());
    for (const QChar c : key) {
        if (c.isSpace() || c == QLatin1Char('_') || c == QLatin1Char('-'))
            continue;
        out.append(c.toLower());
    }
    return out;
}

// Creating, the status trigger is locked on: every spelling of it in the map, and every
// definition of it, is on; without either, "status" itself is on, so what the step shows
// locked is what the draft stores.
void lockStatusOn(TriggerSettingsMap& map, const QList<TriggerSettingDefinition>& definitions) {
    bool found = false;
    // Walks its own copy of the key list, because the body inserts into `map` while the loop runs.
    for (const QString& key : QList<QString>(map.keys())) {
        if (UserFormTriggerRules::isStatusTriggerKey(key)) {
            map.insert(key, true);
            found = true;
        }
    }
    for (const TriggerSettingDefinition& definition : definitions) {
        if (UserFormTriggerRules::isStatusTriggerKey(definition.key)) {
            map.insert(definition.key, true);
            found = true;
        }
    }
    if (!found)
        map.insert(kTriggerStatusKey, true);
}

// Overwrites rather than fills in: an entry that is already off becomes on, unless the parent's
// restrictions apply and the parent holds this trigger off.
void applyFreshLimitSlDefault(TriggerSettingsMap& map, const QList<TriggerSettingDefinition>& definitions,
                              const UserFormState& state, const TriggerSettingsMap& parentValues) {
    const bool restricted = UserFormTriggerRules::shouldApplyParentTriggerRestrictions(state, parentValues);
    for (const TriggerSettingDefinition& definition : definitions) {
        if (!UserFormTriggerRules::isFreshLimitSlTriggerKey(definition.key))
            continue;
        if (restricted) {
            // Only an explicit off of the parent counts; a parent with no entry for the key leaves
            // the default on. When the parent does deny it, the map's entry stays as the caller
            // left it.
            const std::optional<bool> parent = UserFormTriggerRules::resolveValue(parentValues, definition.key);
            if (parent && !*parent)
                continue;
        }
        map.insert(definition.key, true);
    }
}

} // namespace

// Uses its own normal form, not the canonical one: "Auto-Square-Off" and "autoSquareOff" both
// match, while "auto square off" does not, since inner blanks are kept.
bool UserFormTriggerRules::isAutoSquareOffTriggerKey(const QString& key) {
    const QString normal = key.trimmed().toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
    return normal == QLatin1String("auto_square_off") || normal == QLatin1String("autosquareoff");
}

bool UserFormTriggerRules::isFreshLimitSlTriggerKey(const QString& key) {
    return TriggerSettingKeyUtil::canonical(key) == QLatin1String("fresh_limit_sl");
}

bool UserFormTriggerRules::isStatusTriggerKey(const QString& key) {
    return TriggerSettingKeyUtil::canonical(key) == kTriggerStatusKey;
}

bool UserFormTriggerRules::isLockedOnTriggerKey(const UserFormState& state, const QString& key) {
    return !state.isEditMode && isStatusTriggerKey(key);
}

QString UserFormTriggerRules::apiRoleForUserType(const QString& userType) {
    if (userType == QLatin1String("Admin"))
        return QStringLiteral("ADMIN");
    if (isTriggerClientKind(userType))
        return QStringLiteral("CLIENT");
    return QStringLiteral("MASTER");
}

// False for an unknown kind, although `apiRoleForUserType` still answers "MASTER" for it; the role
// text alone therefore does not tell whether definitions are to be loaded.
bool UserFormTriggerRules::loadsApiTriggerDefinitions(const QString& userType) {
    return userType == QLatin1String("Admin") || userType == QLatin1String("Master") || isTriggerClientKind(userType);
}

bool UserFormTriggerRules::hasTriggerDefinitionsForRole(const UserFormState& state, const QString& role) {
    // `std::all_of` is true for an empty list, so without this test a state with nothing loaded
    // would pass as loaded for whatever role is asked.
    if (state.adminTriggerDefinitions.isEmpty())
        return false;
    const QString wanted = role.trimmed().toUpper();
    return std::all_of(state.adminTriggerDefinitions.cbegin(), state.adminTriggerDefinitions.cend(),
                       [&wanted](const TriggerSettingDefinition& d) { return d.role.trimmed().toUpper() == wanted; });
}

bool UserFormTriggerRules::hasCutOffForAutoSquareOff(const UserFormState& state) {
    // A cut-off that gives no number counts as 0, and the comparison is strict, so "0" does not
    // hold the trigger on either.
    return realFromText(state.cutOff).value_or(0) > 0;
}

bool UserFormTriggerRules::shouldApplyParentTriggerRestrictions(const UserFormState& state,
                                                                const TriggerSettingsMap& parentValues) {
    if (parentValues.isEmpty())
        return false;
    if (isTriggerClientKind(state.userType))
        return true;
    // A master is restricted only under another master. An unset `parentRole` compares unequal to
    // the text, so a master whose parent's role is not known yet is unrestricted.
    return state.userType == QLatin1String("Master") && state.parentRole == QStringLiteral("MASTER");
}

std::optional<bool> UserFormTriggerRules::resolveValue(const TriggerSettingsMap& values, const QString& key) {
    // The exact key goes first, so when the map holds two spellings of one trigger, the one asked
    // for wins over an earlier entry.
    if (const bool* exact = values.find(key))
        return *exact;
    QList<std::pair<QString, bool>> entries;
    entries.reserve(values.size());
    values.forEach([&entries](const QString& name, bool value) { entries.append({name, value}); });
    return TriggerSettingKeyUtil::resolveValue(entries, key);
}

std::optional<bool> UserFormTriggerRules::resolveExistingTriggerValue(const TriggerSettingsMap& values,
                                                                      const QString& key) {
    if (const std::optional<bool> byCanonical = resolveValue(values, key))
        return byCanonical;
    // Last resort for spellings the canonical lookup did not match; the first such name in the
    // map's order wins. None is distinct from off: `triggerSettingsFromDefinitions` falls back to
    // a default only on none.
    const QString wanted = reducedTriggerKey(key);
    for (const QString& name : values.keys()) {
        if (reducedTriggerKey(name) == wanted)
            return values.value(name);
    }
    return std::nullopt;
}

TriggerSettingsMap UserFormTriggerRules::setValue(const TriggerSettingsMap& values, const QString& key, bool value) {
    // The map is rebuilt because a plain insert would leave another spelling of the same trigger
    // with its old value, and the two could then disagree.
    const QString wanted = TriggerSettingKeyUtil::canonical(key);
    TriggerSettingsMap out;
    values.forEach([&](const QString& name, bool current) {
        if (TriggerSettingKeyUtil::canonical(name) != wanted)
            out.insert(name, current);
    });
    out.insert(key, value);
    return out;
}

TriggerSettingsMap
UserFormTriggerRules::triggerSettingsFromDefinitions(const QList<TriggerSettingDefinition>& definitions,
                                                     const TriggerSettingsMap& current, const UserFormState& state) {
    // Starts empty, so entries of `current` that match no definition are dropped, and kept values
    // move to the definition's own spelling.
    TriggerSettingsMap map;
    for (const TriggerSettingDefinition& definition : definitions) {
        std::optional<bool> value = resolveExistingTriggerValue(current, definition.key);
        // With no earlier value, a fresh limit trigger whose default is off still starts on when
        // creating, but starts off in edit mode.
        if (!value)
            value = (!state.isEditMode && isFreshLimitSlTriggerKey(definition.key)) || definition.defaultValue;
        map.insert(definition.key, *value);
    }
    return applyCreateTriggerDefaults(map, definitions, state, state.parentTriggerSettingsByKey);
}

TriggerSettingsMap UserFormTriggerRules::applyCreateTriggerDefaults(const TriggerSettingsMap& values,
                                                                    const QList<TriggerSettingDefinition>& definitions,
                                                                    const UserFormState& state,
                                                                    const TriggerSettingsMap& parentValues) {
    TriggerSettingsMap map = values;
    // Stands before the edit-mode return because a positive cut-off forces auto square-off on in
    // both modes; the defaults after it are for new users only. This step never turns the trigger
    // off.
    if (hasCutOffForAutoSquareOff(state)) {
        for (const TriggerSettingDefinition& definition : definitions) {
            if (isAutoSquareOffTriggerKey(definition.key))
                map.insert(definition.key, true);
        }
    }
    if (state.isEditMode)
        return map;
    lockStatusOn(map, definitions);
    applyFreshLimitSlDefault(map, definitions, state, parentValues);
    return map;
}

TriggerSettingsMap UserFormTriggerRules::applyParentTriggerRestrictions(
    const TriggerSettingsMap& values, const TriggerSettingsMap& parentValues,
    const QList<TriggerSettingDefinition>& definitions, const UserFormState& state) {
    if (!shouldApplyParentTriggerRestrictions(state, parentValues))
        return applyCreateTriggerDefaults(values, definitions, state, parentValues);
    TriggerSettingsMap map = values;
    const bool cutOffDecides = hasCutOffForAutoSquareOff(state);
    for (const TriggerSettingDefinition& definition : definitions) {
        // A positive cut-off outranks the parent, so the parent's off is not written for auto
        // square-off.
        if (cutOffDecides && isAutoSquareOffTriggerKey(definition.key))
            continue;
        const std::optional<bool> parent = resolveValue(parentValues, definition.key);
        // The parent can only take away: its on, or a missing entry, leaves the chosen value as it
        // is.
        if (parent && !*parent)
            map.insert(definition.key, false);
    }
    // Runs last so the status lock wins over the parent: when creating, a status the parent denies
    // is set to false above and back to true here. In edit mode it stays false.
    return applyCreateTriggerDefaults(map, definitions, state, parentValues);
}

std::optional<UserFormState> UserFormTriggerRules::updateTriggerSetting(const UserFormState& state, const QString& key,
                                                                        bool value) {
    const bool cutOffHolds = isAutoSquareOffTriggerKey(key) && hasCutOffForAutoSquareOff(state);
    if (cutOffHolds && !value)
        return std::nullopt;
    if (isLockedOnTriggerKey(state, key))
        return std::nullopt;
    // This refuses both directions, so a denied trigger cannot be switched off by hand either.
    // With a positive cut-off, switching auto square-off on skips the parent's check.
    if (!cutOffHolds && shouldApplyParentTriggerRestrictions(state, state.parentTriggerSettingsByKey) &&
        !ParentUserConstraintsUtil::parentAllowsTriggerSetting(key, state.parentTriggerSettingsByKey))
        return std::nullopt;
    return state.copyWith([&](UserFormState& s) { s.triggerSettings = setValue(state.triggerSettings, key, value); });
}

UserFormState UserFormTriggerRules::syncCutOffAutoSquareOff(const UserFormState& state) {
    if (!isTriggerClientKind(state.userType) || state.adminTriggerDefinitions.isEmpty())
        return state;
    // Works both ways, unlike `applyCreateTriggerDefaults`: a cut-off of "10" sets the trigger on,
    // and clearing it sets the trigger off.
    const bool on = hasCutOffForAutoSquareOff(state);
    TriggerSettingsMap map = state.triggerSettings;
    for (const TriggerSettingDefinition& definition : state.adminTriggerDefinitions) {
        if (isAutoSquareOffTriggerKey(definition.key))
            map.insert(definition.key, on);
    }
    if (map == state.triggerSettings)
        return state;
    // A plain copy instead of `copyWith`, so transient fields such as `error` and `draftPreview`
    // survive this sync.
    UserFormState next = state;
    next.triggerSettings = map;
    return next;
}

UserFormState UserFormTriggerRules::reapplyLoadedDefaults(const UserFormState& state) {
    if (state.adminTriggerDefinitions.isEmpty())
        return state;
    UserFormState next = syncCutOffAutoSquareOff(state);
    // An edited user keeps its stored status and fresh limit values; only the cut-off link above
    // applies to it.
    if (next.isEditMode)
        return next;
    TriggerSettingsMap map = next.triggerSettings;
    lockStatusOn(map, next.adminTriggerDefinitions);
    applyFreshLimitSlDefault(map, next.adminTriggerDefinitions, next, next.parentTriggerSettingsByKey);
    if (!(map == next.triggerSettings))
        next.triggerSettings = map;
    return next;
}

QList<TriggerSettingDefinition> UserFormTriggerRules::visibleAdminTriggerDefinitions(const UserFormState& state) {
    // Filters what is shown, not what is stored: the hidden trigger keeps its entry in
    // `triggerSettings`. Other kinds get the whole list whatever their cut-off.
    if (!isTriggerClientKind(state.userType) || hasCutOffForAutoSquareOff(state))
        return state.adminTriggerDefinitions;
    QList<TriggerSettingDefinition> out;
    for (const TriggerSettingDefinition& definition : state.adminTriggerDefinitions) {
        if (!isAutoSquareOffTriggerKey(definition.key))
            out.append(definition);
    }
    return out;
}

QList<TriggerSettingDefinition> UserFormTriggerRules::sortedDefinitions(QList<TriggerSettingDefinition> definitions) {
    // Equal sort orders keep the order they came in: 2, 1, 1 becomes the two 1s as received, then
    // the 2. The parameter is a copy, so the caller's list is untouched.
    std::stable_sort(
        definitions.begin(), definitions.end(),
        [](const TriggerSettingDefinition& a, const TriggerSettingDefinition& b) { return a.sortOrder < b.sortOrder; });
    return definitions;
}

} // namespace brakenvale
