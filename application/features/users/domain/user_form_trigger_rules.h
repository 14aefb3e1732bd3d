#pragma once

#include "features/users/domain/ordered_collections.h"
#include "features/users/domain/user_form_values.h"

#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

struct UserFormState;

using TriggerSettingsMap = OrderedMap<QString, bool>;

// The trigger step's rules over the state: the key tests, the on/off map built from the
// server's definitions with the create defaults and the parent's restrictions, and one switch.
// Keys are matched by their canonical form (TriggerSettingKeyUtil).
class UserFormTriggerRules {
public:
    static bool isAutoSquareOffTriggerKey(const QString& key);
    static bool isFreshLimitSlTriggerKey(const QString& key);
    static bool isStatusTriggerKey(const QString& key);
    // Creating: the status trigger is on in a new user and cannot be switched off.
    static bool isLockedOnTriggerKey(const UserFormState& state, const QString& key);

    // "ADMIN", "MASTER" or "CLIENT" for a kind ("MASTER" for an unknown kind).
    static QString apiRoleForUserType(const QString& userType);
    static bool loadsApiTriggerDefinitions(const QString& userType);
    // Whether every loaded definition (and at least one) belongs to `role`.
    static bool hasTriggerDefinitionsForRole(const UserFormState& state, const QString& role);

    // The trimmed cut-off reads as a number above 0.
    static bool hasCutOffForAutoSquareOff(const UserFormState& state);
    static bool shouldApplyParentTriggerRestrictions(const UserFormState& state,
                                                     const TriggerSettingsMap& parentValues);

    // The value under `key`, else under its canonical form, else under its reduced form
    // (blanks, "_" and "-" removed, lower case).
    static std::optional<bool> resolveExistingTriggerValue(const TriggerSettingsMap& values, const QString& key);
    // The value under `key` itself, else the first entry with the same canonical key.
    static std::optional<bool> resolveValue(const TriggerSettingsMap& values, const QString& key);
    // Every spelling of the key's trigger taken out, then the key with `value` at the end.
    static TriggerSettingsMap setValue(const TriggerSettingsMap& values, const QString& key, bool value);

    // The map for a list of definitions: chosen values kept by key, else the defaults, then
    // the create defaults.
    static TriggerSettingsMap triggerSettingsFromDefinitions(const QList<TriggerSettingDefinition>& definitions,
                                                             const TriggerSettingsMap& current,
                                                             const UserFormState& state);
    static TriggerSettingsMap applyCreateTriggerDefaults(const TriggerSettingsMap& values,
                                                         const QList<TriggerSettingDefinition>& definitions,
                                                         const UserFormState& state,
                                                         const TriggerSettingsMap& parentValues);
    static TriggerSettingsMap applyParentTriggerRestrictions(const TriggerSettingsMap& values,
                                                             const TriggerSettingsMap& parentValues,
                                                             const QList<TriggerSettingDefinition>& definitions,
                                                             const UserFormState& state);

    // The state after the person switches one trigger; none when the switch is refused (auto
    // square-off held on by a positive cut-off, a locked-on key, a trigger the parent denies).
    static std::optional<UserFormState> updateTriggerSetting(const UserFormState& state, const QString& key,
                                                             bool value);
    // The auto square-off triggers follow the cut-off (client kinds, definitions loaded).
    static UserFormState syncCutOffAutoSquareOff(const UserFormState& state);
    // Definitions already loaded for the role: the cut-off link and the create defaults again.
    static UserFormState reapplyLoadedDefaults(const UserFormState& state);
    // The definitions the step shows: a client without a positive cut-off sees no auto square-off.
    static QList<TriggerSettingDefinition> visibleAdminTriggerDefinitions(const UserFormState& state);
    // Definitions sorted by sort order (stable), as a load stores them.
    static QList<TriggerSettingDefinition> sortedDefinitions(QList<TriggerSettingDefinition> definitions);
};

} // namespace brakenvale
