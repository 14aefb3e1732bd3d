#pragma once

#include "features/users/domain/user_create_draft_sections.h"
#include "features/users/domain/user_form_state.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

// The rows of a bulk value that may take it, and the refusals of the others (one per line).
struct ExchangeBulkApplyPlan {
    QStringList rows{};
    std::optional<QString> message{};
    bool operator==(const ExchangeBulkApplyPlan&) const = default;
};

// What the parent's exchange settings allow the exchange-setting table: the rows shown, the
// parent's minimums with their hints, and the refusals of values below them. Rows are keyed by
// exchange name and found by name match; a parent minimum of 0 or less sets none.
class ParentExchangeSettingsUtil {
public:
    static bool hasParentExchangeSettings(const UserFormState& state);
    static std::optional<QString> exchangeIdForTableName(const UserFormState& state, const QString& rowName);
    static const UserDetailsExchangeSettingConstraint* constraintForExchangeName(const UserFormState& state,
                                                                                 const QString& rowName);
    // True when the parent has no exchange settings at all or has some for this exchange.
    static bool isParentConfiguredForExchange(const UserFormState& state, const QString& rowName);
    static QStringList visibleExchangeSettingNames(const UserFormState& state);
    static TextSet selectedRowsWithParentSettings(const UserFormState& state);
    static std::optional<QString> parentProfitSettingLabel(const UserFormState& state, const QString& rowName);
    static std::optional<QString> parentTimeSettingLabel(const UserFormState& state, const QString& rowName);
    static std::optional<QString> parentProfitAllowLabel(const UserFormState& state, const QString& rowName);
    static std::optional<QString> parentTimeAllowLabel(const UserFormState& state, const QString& rowName);
    static std::optional<QString> parentMissingLabel(const UserFormState& state, const QString& rowName);
    // Empty or non-numeric values are not judged, nor is the 0 to 60 range.
    static std::optional<QString> validateProfitSquareOff(const UserFormState& state, const QString& rowName,
                                                          const QString& value);
    static std::optional<QString> validateTimeRestriction(const UserFormState& state, const QString& rowName,
                                                          const QString& value);
    static ExchangeBulkApplyPlan planBulkApply(const TextSet& selectedRows, const std::optional<QString>& profit,
                                               const UserFormState& state, const std::optional<QString>& time);
};

// Keeps the table's row selection while the visible rows stay the same; ticks every row when
// they change.
class ExchangeSettingRowSelection {
public:
    static TextSet resolve(const QStringList& newVisible, const QStringList& previousVisible, const TextSet& selection);
};

// Gives every allowed exchange a row with whole-minute values ("0" for a blank one), taken from
// the row stored under its name or under a matching name.
class ExchangeSettingDefaults {
public:
    // The given table itself when nothing changed; `changed`, when given, says which.
    static TextMapMap applyForAllowedExchanges(const QStringList& allowedNames, const TextMapMap& table,
                                               bool* changed = nullptr);
};

// A new user's high-low trade limits follow the allowed exchanges until one allowed exchange
// was left disabled.
class ClientTradeLimitDefaults {
public:
    static bool applies(bool isEditMode, const QString& userType);
    static TextSet selection(bool isEditMode, const TextSet& allowedNow, const TextSet& allowedBefore,
                             const TextSet& current, const QString& userType);
};

// The first proposal of a new user's exchanges and groups.
struct InitialExchangeAllowSelection {
    TextSet selectedExchanges{};
    OrderedMap<QString, QStringList> groups{};
    bool operator==(const InitialExchangeAllowSelection&) const = default;

    // None when editing, when something is selected already, or when no option is selectable.
    static std::optional<InitialExchangeAllowSelection> forUnselectedCreate(const TextSet& selectedExchanges,
                                                                            bool isEditMode,
                                                                            const QList<ExchangeAllowItem>& options,
                                                                            bool singleGroup);
};

// The allowed exchanges of an edited user, rebuilt from its saved "exchange_allow" section.
class EditExchangeAllowSeedUtil {
public:
    static QList<ExchangeAllowItem> confirmedItems(const QList<ExchangeAllowItem>& options,
                                                   const QList<UserDetailsExchangeAllowEntry>& saved);
    static std::optional<QString> exchangeNameForId(qint64 exchangeId, const QList<ExchangeAllowItem>& items);
};

// Turns a Master's exchange-setting table into the section body. Exchanges without a complete
// row (both values whole minutes from 0 to 60) are left out, not refused.
class ExchangeSettingsSectionPayload {
public:
    // "is_allowed" goes on every element: only allowed exchanges are sent, so it is always true,
    // when creating and when editing alike.
    static ExchangeSettingsSectionRequest build(const QList<ExchangeAllowItem>& exchanges,
                                                const QList<ExchangeSettingOption>& options, const TextMapMap& table);
    static bool hasCompleteRow(const TextMap& row);
    static TextMap rowForExchange(const TextMapMap& table, const QString& exchangeName);
    static std::optional<qint64> exchangeIdFor(const ExchangeAllowItem& item,
                                               const QList<ExchangeSettingOption>& options);
};

} // namespace brakenvale
