#include "features/users/domain/exchange_settings_rules.h"

#include "core/utils/user_roles.h"
#include "features/users/domain/user_form_exchange_getters.h"

#include <QJsonArray>

namespace brakenvale {
namespace {

const QString kExsProfitKey = QStringLiteral("profitSquareOff");
const QString kExsTimeKey = QStringLiteral("timeRestriction");

std::optional<qint64> exsWholeNumber(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

bool exsRowHasAnyValue(const TextMap& row) {
    return !row.value(kExsProfitKey).trimmed().isEmpty() || !row.value(kExsTimeKey).trimmed().isEmpty();
}

QString exsOrZero(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("0") : trimmed;
}

QString exsAllowLabel(qint64 parentMinutes) {
    if (parentMinutes < 1)
        return QStringLiteral("Parent allow: 0-60 min");
    return QStringLiteral("Parent allow: %1-60 min").arg(parentMinutes);
}

bool exsIsMinutes(const QString& text) {
    const std::optional<qint64> value = exsWholeNumber(text);
    return value && *value >= 0 && *value <= 60;
}

// The constraint of a row when the parent has exchange settings at all.
const UserDetailsExchangeSettingConstraint* exsShownConstraint(const UserFormState& state, const QString& rowName) {
    if (!ParentExchangeSettingsUtil::hasParentExchangeSettings(state))
        return nullptr;
    return ParentExchangeSettingsUtil::constraintForExchangeName(state, rowName);
}

std::optional<QString> exsBelowParent(const UserDetailsExchangeSettingConstraint* constraint, qint64 parentValue,
                                      const QString& value, const QString& what, const QString& rowName) {
    const QString trimmed = value.trimmed();
    if (!constraint || trimmed.isEmpty() || parentValue <= 0)
        return std::nullopt;
    const std::optional<qint64> number = exsWholeNumber(trimmed);
    if (!number || *number >= parentValue)
        return std::nullopt;
    return QStringLiteral("%1 for %2 must be >= parent (%3 min).").arg(what, rowName).arg(parentValue);
}

} // namespace

bool ParentExchangeSettingsUtil::hasParentExchangeSettings(const UserFormState& state) {
    return !state.parentExchangeSettingsByExchangeId.isEmpty();
}

std::optional<QString> ParentExchangeSettingsUtil::exchangeIdForTableName(const UserFormState& state,
                                                                          const QString& rowName) {
    for (const ExchangeSettingOption& option : state.exchangeSettingOptions) {
        if (ExchangeNameRules::exchangeNamesMatch(option.name, rowName))
            return QString::number(option.id);
    }
    for (const ExchangeAllowItem& item : UserFormStateExchangeGetters::resolveAllowedExchangeItems(state)) {
        if (ExchangeNameRules::exchangeNamesMatch(item.exchangeName, rowName))
            return item.exchangeId;
    }
    return std::nullopt;
}

const UserDetailsExchangeSettingConstraint*
ParentExchangeSettingsUtil::constraintForExchangeName(const UserFormState& state, const QString& rowName) {
    const std::optional<QString> id = exchangeIdForTableName(state, rowName);
    return id ? state.parentExchangeSettingsByExchangeId.find(*id) : nullptr;
}

bool ParentExchangeSettingsUtil::isParentConfiguredForExchange(const UserFormState& state, const QString& rowName) {
    return !hasParentExchangeSettings(state) || constraintForExchangeName(state, rowName) != nullptr;
}

QStringList ParentExchangeSettingsUtil::visibleExchangeSettingNames(const UserFormState& state) {
    const QStringList names = UserFormStateExchangeGetters::nonBinaryAllowedExchangeNames(state);
    if (!hasParentExchangeSettings(state))
        return names;
    QStringList out;
    for (const QString& name : names) {
        if (constraintForExchangeName(state, name))
            out.append(name);
    }
    return out;
}

TextSet ParentExchangeSettingsUtil::selectedRowsWithParentSettings(const UserFormState& state) {
    const QStringList visible = visibleExchangeSettingNames(state);
    TextSet out;
    for (const QString& selected : state.selectedExchangeSettingRows) {
        for (const QString& name : visible) {
            if (ExchangeNameRules::exchangeNamesMatch(selected, name)) {
                out.insert(selected);
                break;
            }
        }
    }
    return out;
}

std::optional<QString> ParentExchangeSettingsUtil::parentProfitSettingLabel(const UserFormState& state,
                                                                            const QString& rowName) {
    if (const auto* constraint = exsShownConstraint(state, rowName))
        return QStringLiteral("Parent setting: %1 min").arg(constraint->profitSquareOff);
    return std::nullopt;
}

std::optional<QString> ParentExchangeSettingsUtil::parentTimeSettingLabel(const UserFormState& state,
                                                                          const QString& rowName) {
    if (const auto* constraint = exsShownConstraint(state, rowName))
        return QStringLiteral("Parent setting: %1 min").arg(constraint->slLimitTimeRestriction);
    return std::nullopt;
}

std::optional<QString> ParentExchangeSettingsUtil::parentProfitAllowLabel(const UserFormState& state,
                                                                          const QString& rowName) {
    if (const auto* constraint = exsShownConstraint(state, rowName))
        return exsAllowLabel(constraint->profitSquareOff);
    return std::nullopt;
}

std::optional<QString> ParentExchangeSettingsUtil::parentTimeAllowLabel(const UserFormState& state,
                                                                        const QString& rowName) {
    if (const auto* constraint = exsShownConstraint(state, rowName))
        return exsAllowLabel(constraint->slLimitTimeRestriction);
    return std::nullopt;
}

std::optional<QString> ParentExchangeSettingsUtil::parentMissingLabel(const UserFormState& state,
                                                                      const QString& rowName) {
    if (isParentConfiguredForExchange(state, rowName))
        return std::nullopt;
    return QStringLiteral("Exchange ") + rowName +
           QStringLiteral(" requires parent exchange settings to be configured.");
}

std::optional<QString> ParentExchangeSettingsUtil::validateProfitSquareOff(const UserFormState& state,
                                                                           const QString& rowName,
                                                                           const QString& value) {
    const auto* constraint = constraintForExchangeName(state, rowName);
    return exsBelowParent(constraint, constraint ? constraint->profitSquareOff : 0, value,
                          QStringLiteral("Profit square off"), rowName);
}

std::optional<QString> ParentExchangeSettingsUtil::validateTimeRestriction(const UserFormState& state,
                                                                           const QString& rowName,
                                                                           const QString& value) {
    const auto* constraint = constraintForExchangeName(state, rowName);
    return exsBelowParent(constraint, constraint ? constraint->slLimitTimeRestriction : 0, value,
                          QStringLiteral("Time restriction"), rowName);
}

ExchangeBulkApplyPlan ParentExchangeSettingsUtil::planBulkApply(const TextSet& selectedRows,
                                                                const std::optional<QString>& profit,
                                                                const UserFormState& state,
                                                                const std::optional<QString>& time) {
    ExchangeBulkApplyPlan plan;
    QStringList refusals;
    for (const QString& row : selectedRows) {
        std::optional<QString> refusal = parentMissingLabel(state, row);
        if (!refusal && profit)
            refusal = validateProfitSquareOff(state, row, *profit);
        if (!refusal && time)
            refusal = validateTimeRestriction(state, row, *time);
        if (!refusal) {
            plan.rows.append(row);
        } else if (!refusal->trimmed().isEmpty()) {
            refusals.append(*refusal);
        }
    }
    if (!refusals.isEmpty())
        plan.message = refusals.join(u'\n');
    return plan;
}

TextSet ExchangeSettingRowSelection::resolve(const QStringList& newVisible, const QStringList& previousVisible,
                                             const TextSet& selection) {
    auto matchesNew = [&newVisible](const QString& name) {
        for (const QString& candidate : newVisible) {
            if (ExchangeNameRules::exchangeNamesMatch(name, candidate))
                return true;
        }
        return false;
    };
    bool unchanged = newVisible.size() == previousVisible.size();
    for (qsizetype i = 0; unchanged && i < previousVisible.size(); ++i)
        unchanged = matchesNew(previousVisible[i]);
    TextSet out;
    if (unchanged) {
        for (const QString& selected : selection) {
            if (matchesNew(selected))
                out.insert(selected);
        }
        return out;
    }
    for (const QString& name : newVisible)
        out.insert(name);
    return out;
}

TextMapMap ExchangeSettingDefaults::applyForAllowedExchanges(const QStringList& allowedNames, const TextMapMap& table,
                                                             bool* changed) {
    TextMapMap copy = table;
    bool anyChange = false;
    for (const QString& raw : allowedNames) {
        const QString name = raw.trimmed();
        if (name.isEmpty())
            continue;
        const TextMap* exact = copy.find(name);
        const TextMap* source = exact && exsRowHasAnyValue(*exact) ? exact : nullptr;
        if (!source) {
            for (const QString& key : copy.keys()) {
                const TextMap* row = copy.find(key);
                if (key != name && ExchangeNameRules::exchangeNamesMatch(key, name) && exsRowHasAnyValue(*row)) {
                    source = row;
                    break;
                }
            }
        }
        if (!source)
            source = exact;
        const QString profit = source ? exsOrZero(source->value(kExsProfitKey)) : QStringLiteral("0");
        const QString time = source ? exsOrZero(source->value(kExsTimeKey)) : QStringLiteral("0");
        if (exact && exact->value(kExsProfitKey).trimmed() == profit && exact->value(kExsTimeKey).trimmed() == time)
            continue;
        copy.insert(name, TextMap{{kExsProfitKey, profit}, {kExsTimeKey, time}});
        anyChange = true;
    }
    if (changed)
        *changed = anyChange;
    return anyChange ? copy : table;
}

bool ClientTradeLimitDefaults::applies(bool isEditMode, const QString& userType) {
    if (isEditMode)
        return false;
    const UserRoleKind kind = UserRoles::kindOf(userType);
    return kind == UserRoleKind::master || kind == UserRoleKind::client;
}

TextSet ClientTradeLimitDefaults::selection(bool isEditMode, const TextSet& allowedNow, const TextSet& allowedBefore,
                                            const TextSet& current, const QString& userType) {
    TextSet kept;
    for (const QString& id : current) {
        if (allowedNow.contains(id))
            kept.insert(id);
    }
    if (!applies(isEditMode, userType) || allowedNow.isEmpty())
        return kept;
    bool followAll = false;
    if (allowedBefore.isEmpty()) {
        followAll = current.isEmpty();
    } else if (current.size() == allowedBefore.size()) {
        followAll = true;
        for (const QString& id : current)
            followAll = followAll && allowedBefore.contains(id);
    }
    return followAll ? allowedNow : kept;
}

std::optional<InitialExchangeAllowSelection>
InitialExchangeAllowSelection::forUnselectedCreate(const TextSet& selectedExchanges, bool isEditMode,
                                                   const QList<ExchangeAllowItem>& options, bool singleGroup) {
    if (isEditMode || !selectedExchanges.isEmpty() || options.isEmpty())
        return std::nullopt;
    InitialExchangeAllowSelection out;
    for (const ExchangeAllowItem& option : options) {
        if (!ExchangeNameRules::isExchangeAllowItemSelectable(option))
            continue;
        out.selectedExchanges.insert(option.exchangeId);
        if (ExchangeNameRules::isBinaryExchangeAllowItem(option))
            continue;
        const QStringList defaults = ExchangeNameRules::defaultGroupNames(option);
        if (!defaults.isEmpty())
            out.groups.insert(option.exchangeId, singleGroup ? QStringList{defaults.first()} : defaults);
    }
    if (out.selectedExchanges.isEmpty())
        return std::nullopt;
    return out;
}

QList<ExchangeAllowItem> EditExchangeAllowSeedUtil::confirmedItems(const QList<ExchangeAllowItem>& options,
                                                                   const QList<UserDetailsExchangeAllowEntry>& saved) {
    if (saved.isEmpty())
        return {};
    QHash<QString, ExchangeAllowItem> byId;
    for (const ExchangeAllowItem& option : options) {
        const QString id = option.exchangeId.trimmed();
        if (!id.isEmpty())
            byId.insert(id, option);
    }
    QSet<QString> taken;
    QList<ExchangeAllowItem> out;
    for (const UserDetailsExchangeAllowEntry& entry : saved) {
        if (!entry.isAllowed)
            continue;
        const QString key = QString::number(entry.exchangeId);
        if (taken.contains(key))
            continue;
        taken.insert(key);
        const auto option = byId.constFind(key);
        const bool hasOption = option != byId.cend();
        QString name = entry.exchangeName.value_or(QString()).trimmed();
        if (name.isEmpty() && hasOption)
            name = option->exchangeName.trimmed();
        if (name.isEmpty())
            continue;
        ExchangeAllowItem item{key, name, {}, hasOption ? option->marketKind : QString()};
        if (hasOption && !option->groups.isEmpty()) {
            item.groups = option->groups;
        } else {
            QSet<QString> groupIds;
            for (const UserDetailsExchangeAllowGroup& group : entry.groups) {
                if (!group.isAllowed)
                    continue;
                const QString id = QString::number(group.groupId).trimmed();
                if (id.isEmpty() || groupIds.contains(id))
                    continue;
                groupIds.insert(id);
                const QString groupName = group.groupName.value_or(QString()).trimmed();
                item.groups.append({id, groupName.isEmpty() ? id : groupName, false});
            }
        }
        out.append(item);
    }
    return out;
}

std::optional<QString> EditExchangeAllowSeedUtil::exchangeNameForId(qint64 exchangeId,
                                                                    const QList<ExchangeAllowItem>& items) {
    if (exchangeId <= 0)
        return std::nullopt;
    for (const ExchangeAllowItem& item : items) {
        const std::optional<qint64> id = exsWholeNumber(item.exchangeId);
        const QString name = item.exchangeName.trimmed();
        if (id == exchangeId && !name.isEmpty())
            return name;
    }
    return std::nullopt;
}

ExchangeSettingsSectionRequest ExchangeSettingsSectionPayload::build(const QList<ExchangeAllowItem>& exchanges,
                                                                     const QList<ExchangeSettingOption>& options,
                                                                     const TextMapMap& table) {
    ExchangeSettingsSectionRequest request;
    for (const ExchangeAllowItem& exchange : exchanges) {
        if (ExchangeNameRules::isBinaryExchangeAllowItem(exchange))
            continue;
        const std::optional<qint64> id = exchangeIdFor(exchange, options);
        if (!id || *id <= 0)
            continue;
        const TextMap row = rowForExchange(table, exchange.exchangeName);
        if (!hasCompleteRow(row))
            continue;
        request.exchanges.append(
            {*id, *exsWholeNumber(row.value(kExsProfitKey)), *exsWholeNumber(row.value(kExsTimeKey)), true});
    }
    return request;
}

bool ExchangeSettingsSectionPayload::hasCompleteRow(const TextMap& row) {
    return exsIsMinutes(row.value(kExsProfitKey)) && exsIsMinutes(row.value(kExsTimeKey));
}

TextMap ExchangeSettingsSectionPayload::rowForExchange(const TextMapMap& table, const QString& exchangeName) {
    const TextMap* exact = table.find(exchangeName);
    if (exact && hasCompleteRow(*exact))
        return *exact;
    const TextMap* firstMatch = nullptr;
    for (const QString& key : table.keys()) {
        if (key == exchangeName || !ExchangeNameRules::exchangeNamesMatch(key, exchangeName))
            continue;
        const TextMap* row = table.find(key);
        if (hasCompleteRow(*row))
            return *row;
        if (!firstMatch)
            firstMatch = row;
    }
    if (exact)
        return *exact;
    if (firstMatch)
        return *firstMatch;
    return TextMap{{kExsProfitKey, QString()}, {kExsTimeKey, QString()}};
}

std::optional<qint64> ExchangeSettingsSectionPayload::exchangeIdFor(const ExchangeAllowItem& item,
                                                                    const QList<ExchangeSettingOption>& options) {
    const QString id = item.exchangeId.trimmed();
    if (const std::optional<qint64> own = exsWholeNumber(id); own && *own > 0)
        return own;
    for (const ExchangeSettingOption& option : options) {
        if (QString::number(option.id) == id || ExchangeNameRules::exchangeNamesMatch(option.name, item.exchangeName))
            return option.id;
    }
    return std::nullopt;
}

} // namespace brakenvale
