/*
 * Turns the exchange selection of the user form into what depends on it: the group map, the trade
 * limits, the list of steps, validation messages, request payloads and a cached JSON text. A
 * selection entry is loose text that may hold an id, a name or another spelling, so it is first
 * resolved to a choice, by exact key and then by the exchange-name rule. The functions take the
 * state by const reference and return new values, so nothing is kept between calls. After a change
 * of selection, withDependentData has to run before validation or a request, because it rewrites
 * the groups under the canonical ids that those look up first.
 */
#include "core/utils/json_readers.h"
#include "features/user_wizard/presentation/user_form_bloc_internal.h"
#include "features/user_wizard/presentation/user_form_trading_handlers.h"
#include "features/users/domain/exchange_settings_rules.h"
#include "features/users/domain/user_form_exchange_getters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace brakenvale {

using namespace user_form;

namespace {

// The trimmed draft id follows directly, so draft " 42 " has its entry under
// create_user_allowed_exchanges_42.
const QString kAllowCachePrefix = QStringLiteral("create_user_allowed_exchanges_");

// Exact comparison is case-sensitive after trimming; the name rule is asked last. The empty check
// comes first because a blank entry would otherwise equal an option whose id or name is blank.
bool allowTextDesignates(const QString& text, const ExchangeAllowItem& option) {
    const QString key = text.trimmed();
    if (key.isEmpty())
        return false;
    return key == option.exchangeId.trimmed() || key == option.exchangeName.trimmed() ||
           ExchangeNameRules::exchangeNamesMatch(key, option.exchangeName);
}

// Trims, drops blanks and repeats, and keeps the order of first appearance. {" A ", "", "A", "B"}
// becomes {"A", "B"}, or just {"A"} when single is set. Repeats are compared case-sensitively, so
// "a" and "A" both stay.
QStringList cleanedGroupNames(const QStringList& names, bool single) {
    QStringList out;
    for (const QString& name : names) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty() && !out.contains(trimmed))
            out.append(trimmed);
    }
    if (single && out.size() > 1)
        out = QStringList{out.first()};
    return out;
}

// The member names written here are the ones decode reads back; renaming one means changing both,
// and entries already stored would lose that value.
QJsonArray allowCacheItemsJson(const QList<ExchangeAllowItem>& items) {
    QJsonArray out;
    for (const ExchangeAllowItem& item : items) {
        QJsonArray groups;
        for (const ExchangeAllowGroupOption& g : item.groups)
            groups.append(QJsonObject{{"id", g.id}, {"name", g.name}, {"isDefault", g.isDefault}});
        out.append(QJsonObject{{"exchangeId", item.exchangeId},
                               {"exchangeName", item.exchangeName},
                               {"marketKind", item.marketKind},
                               {"groups", groups}});
    }
    return out;
}

// The choices by trimmed id and by trimmed name, for one pass over a selection; a text found in
// neither goes through the exchange-name rule.
class AllowOptionIndex {
public:
    // The hash stores positions, not items, so m_items must keep its order and size once the index
    // is built.
    explicit AllowOptionIndex(const UserFormState& state)
        : m_items(UserFormStateExchangeGetters::resolvedExchangeItems(state)) {
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            m_byKey.insert(m_items[i].exchangeId.trimmed(), i);
            m_byKey.insert(m_items[i].exchangeName.trimmed(), i);
        }
    }
    // Does not fail for unknown text: it returns a placeholder whose id and name are both the
    // trimmed text, so a caller still has something to send. Blank text gives a default item.
    ExchangeAllowItem optionFor(const QString& text) const {
        const QString key = text.trimmed();
        if (key.isEmpty())
            return {};
        const auto found = m_byKey.constFind(key);
        if (found != m_byKey.cend())
            return m_items[*found];
        for (const ExchangeAllowItem& item : m_items)
            if (ExchangeNameRules::exchangeNamesMatch(key, item.exchangeName))
                return item;
        ExchangeAllowItem placeholder;
        placeholder.exchangeId = key;
        placeholder.exchangeName = key;
        return placeholder;
    }
    // The choices the selection designates, in choice order.
    QList<ExchangeAllowItem> designated(const TextSet& selection) const {
        // Collecting positions in a set means that two entries for one exchange, say its id and
        // its name, yield a single item. Unlike optionFor, an entry that matches nothing adds
        // nothing here.
        QSet<qsizetype> picked;
        for (const QString& entry : selection) {
            const QString key = entry.trimmed();
            const auto found = m_byKey.constFind(key);
            if (found != m_byKey.cend()) {
                picked.insert(*found);
                continue;
            }
            // There is no break: if the name rule accepts several choices, the entry picks all of
            // them.
            for (qsizetype i = 0; i < m_items.size(); ++i)
                if (!key.isEmpty() && ExchangeNameRules::exchangeNamesMatch(key, m_items[i].exchangeName))
                    picked.insert(i);
        }
        QList<ExchangeAllowItem> out;
        // The set has no order, so walking the choices again is what brings the result back into
        // choice order.
        for (qsizetype i = 0; i < m_items.size(); ++i)
            if (picked.contains(i))
                out.append(m_items[i]);
        return out;
    }

private:
    QList<ExchangeAllowItem> m_items;
    // Each value is an index into m_items. Keys are trimmed, so lookups have to trim their text
    // too.
    QHash<QString, qsizetype> m_byKey;
};

} // namespace

// ---- the cache entry ---------------------------------------------------------------------

QString UserFormExchangeCacheCodec::key(const QString& draftId) {
    // Trimming lets a write and a later read meet at the same entry even if the draft id carries
    // stray spaces.
    return kAllowCachePrefix + draftId.trimmed();
}

// Stores the resolved items with names and groups beside the bare ids, so a restore can show the
// allowed exchanges without the list of choices having been loaded.
QString UserFormExchangeCacheCodec::encode(const UserFormState& state) {
    QJsonObject groups;
    state.exchangeGroups.forEach(
        [&](const QString& id, const QStringList& names) { groups.insert(id, QJsonArray::fromStringList(names)); });
    const QJsonObject body{
        {"selectedExchangeIds", QJsonArray::fromStringList(state.selectedExchanges.values())},
        {"exchangeGroups", groups},
        {"allowedItems", allowCacheItemsJson(UserFormStateExchangeGetters::resolveAllowedExchangeItems(state))}};
    return QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// Gives nullopt for absent, blank or unparsable text and for a root that isn't an object. Missing
// members merely read as empty, so "{}" yields an empty snapshot, not nullopt, and the caller has
// to check for items itself.
std::optional<UserFormAllowedExchangeSnapshot> UserFormExchangeCacheCodec::decode(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    UserFormAllowedExchangeSnapshot out;
    for (const QJsonValue& id : root.value(u"selectedExchangeIds").toArray())
        out.selectedExchangeIds.insert(jsonScalarText(id));
    const QJsonObject groups = root.value(u"exchangeGroups").toObject();
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        // A value that isn't an array is skipped together with its key, instead of being stored as
        // an empty group list.
        if (!it.value().isArray())
            continue;
        QStringList names;
        for (const QJsonValue& name : it.value().toArray())
            names.append(jsonScalarText(name));
        out.exchangeGroups.insert(it.key(), names);
    }
    for (const QJsonValue& element : root.value(u"allowedItems").toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject o = element.toObject();
        ExchangeAllowItem item;
        item.exchangeId = jsonScalarText(o.value(u"exchangeId"));
        item.exchangeName = jsonScalarText(o.value(u"exchangeName"));
        item.marketKind = jsonScalarText(o.value(u"marketKind"));
        for (const QJsonValue& g : o.value(u"groups").toArray()) {
            if (!g.isObject())
                continue;
            const QJsonObject go = g.toObject();
            // A missing or non-boolean isDefault reads as false, so a damaged entry can't turn a
            // group into a default.
            item.groups.append({jsonScalarText(go.value(u"id")), jsonScalarText(go.value(u"name")),
                                go.value(u"isDefault").isBool() && go.value(u"isDefault").toBool()});
        }
        out.allowedItems.append(item);
    }
    return out;
}

// ---- exchange allow ----------------------------------------------------------------------

ExchangeAllowItem UserFormExchangeAllowRules::optionFor(const UserFormState& state, const QString& text) {
    // Two full passes, so an exact id or name further down the list wins over an earlier choice
    // that merely satisfies the name rule. The choices are resolved again on each call; a loop
    // over many entries is cheaper with AllowOptionIndex.
    const QString key = text.trimmed();
    if (key.isEmpty())
        return {};
    const QList<ExchangeAllowItem> items = UserFormStateExchangeGetters::resolvedExchangeItems(state);
    for (const ExchangeAllowItem& item : items) {
        if (item.exchangeId.trimmed() == key || item.exchangeName.trimmed() == key)
            return item;
    }
    for (const ExchangeAllowItem& item : items) {
        if (ExchangeNameRules::exchangeNamesMatch(key, item.exchangeName))
            return item;
    }
    // Unknown text becomes its own id and name with no groups, which is why validate lets such an
    // entry through without asking for a group.
    ExchangeAllowItem placeholder;
    placeholder.exchangeId = key;
    placeholder.exchangeName = key;
    return placeholder;
}

// Unknown text comes back trimmed, since the placeholder's id is that text. The fallback serves a
// matched choice whose own id is blank.
QString UserFormExchangeAllowRules::canonicalId(const UserFormState& state, const QString& text) {
    const QString id = optionFor(state, text).exchangeId.trimmed();
    return id.isEmpty() ? text.trimmed() : id;
}

// Goes through the entries one by one because the set may hold a name or another spelling; a plain
// lookup by id would miss those.
bool UserFormExchangeAllowRules::isSelected(const UserFormState& state, const ExchangeAllowItem& option) {
    for (const QString& entry : state.selectedExchanges) {
        if (allowTextDesignates(entry, option))
            return true;
    }
    return false;
}

// The id is tried before the name, and an empty list under the id doesn't stop the search. The
// names come back as stored, without trimming or removal of repeats.
QStringList UserFormExchangeAllowRules::selectedGroupsFor(const UserFormState& state, const ExchangeAllowItem& option) {
    for (const QString& key : {option.exchangeId.trimmed(), option.exchangeName.trimmed()}) {
        if (key.isEmpty())
            continue;
        const QStringList names = state.exchangeGroups.value(key);
        if (!names.isEmpty())
            return names;
    }
    return {};
}

// Binary exchanges have no groups. Client kinds may hold one group, so of several defaults they
// get the first; other user types get all of them.
QStringList UserFormExchangeAllowRules::defaultGroupsFor(const QString& userType, const ExchangeAllowItem& option) {
    if (ExchangeNameRules::isBinaryExchangeAllowItem(option))
        return {};
    const QStringList defaults = ExchangeNameRules::defaultGroupNames(option);
    if (isClientKind(userType) && defaults.size() > 1)
        return {defaults.first()};
    return defaults;
}

// Maps stored group texts to group ids for the request. A text may be an id, compared exactly, or
// a name in any letter case, and the first group that fits is taken.
QList<ExchangeAllowGroupPayload> UserFormExchangeAllowRules::groupPayloads(const ExchangeAllowItem& option,
                                                                           const QStringList& names) {
    QList<ExchangeAllowGroupPayload> out;
    QStringList taken;
    for (const QString& raw : names) {
        const QString name = raw.trimmed();
        if (name.isEmpty())
            continue;
        QString id;
        for (const ExchangeAllowGroupOption& group : option.groups) {
            if (group.id.trimmed() == name || group.name.trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                id = group.id.trimmed();
                break;
            }
        }
        // With no id found, a whole number is taken to be an id already: "17" goes out as 17,
        // while an unknown "Gold" is dropped. The result can therefore be empty although names
        // were given.
        if (id.isEmpty()) {
            bool isInteger = false;
            name.toLongLong(&isInteger);
            if (!isInteger)
                continue;
            id = name;
        }
        // Repeats are judged by the resolved id. With a group of id 7 named "Gold", the texts
        // "Gold", "gold" and "7" give one payload.
        if (taken.contains(id))
            continue;
        taken.append(id);
        out.append({id});
    }
    return out;
}

// Returns the message for the first problem met, or nullopt when the selection can be saved.
std::optional<QString> UserFormExchangeAllowRules::validate(const UserFormState& state) {
    if (state.selectedExchanges.isEmpty())
        return QStringLiteral("Please select at least one exchange.");
    const bool single = isClientKind(state.userType);
    for (const QString& entry : state.selectedExchanges) {
        const ExchangeAllowItem option = optionFor(state, entry);
        // Binary exchanges and those that offer no groups need no choice of group, so they are
        // exempt from the test below.
        if (ExchangeNameRules::isBinaryExchangeAllowItem(option) || option.groups.isEmpty())
            continue;
        const QStringList groups = selectedGroupsFor(state, option);
        // Asking groupPayloads as well catches stored names that no longer lead to an id and would
        // send an empty list. For client kinds the stored names are counted, so two names fail
        // even if both mean the same group.
        if (groups.isEmpty() || groupPayloads(option, groups).isEmpty() || (single && groups.size() != 1))
            return QStringLiteral("Please select at least one group for each allowed exchange.");
    }
    return std::nullopt;
}

// Turns each selected entry into one payload. A binary exchange is sent with its id and no groups,
// even if the group map holds something for it.
ExchangeAllowSectionRequest UserFormExchangeAllowRules::request(const UserFormState& state) {
    ExchangeAllowSectionRequest out;
    for (const QString& entry : state.selectedExchanges) {
        const ExchangeAllowItem option = optionFor(state, entry);
        ExchangeAllowExchangePayload payload;
        payload.exchangeId = canonicalId(state, entry);
        if (!ExchangeNameRules::isBinaryExchangeAllowItem(option))
            payload.groups = groupPayloads(option, selectedGroupsFor(state, option));
        out.exchanges.append(payload);
    }
    return out;
}

// With A and B allowed and the limit on for A alone, creating sends (A, true), while editing sends
// (A, true) and (B, false), so a switched-off limit is stated outright.
HighLowTradeLimitSectionRequest UserFormExchangeAllowRules::tradeLimitRequest(const UserFormState& state) {
    HighLowTradeLimitSectionRequest out;
    if (!state.isEditMode) {
        // Creating: only the exchanges whose limit is on.
        for (const QString& id : state.selectedTradeLimits)
            out.exchanges.append({id.trimmed(), true});
        return out;
    }
    // Editing: every allowed exchange with its switch.
    for (const ExchangeAllowItem& item : UserFormStateExchangeGetters::nonBinaryAllowedExchangeItems(state)) {
        const QString id = item.exchangeId.trimmed();
        // An allowed exchange without an id can't be addressed in the request and is left out.
        if (!id.isEmpty())
            out.exchanges.append({id, state.selectedTradeLimits.contains(id)});
    }
    return out;
}

bool UserFormExchangeAllowRules::isBinaryOnlySelection(const UserFormState& state) {
    const QList<ExchangeAllowItem> allowed = UserFormStateExchangeGetters::resolveAllowedExchangeItems(state);
    // Without this check an empty selection would fall through the loop and count as binary-only,
    // which would skip the trading steps.
    if (allowed.isEmpty())
        return false;
    for (const ExchangeAllowItem& item : allowed) {
        if (!ExchangeNameRules::isBinaryExchangeAllowItem(item))
            return false;
    }
    return true;
}

// Rebuilds the step list from the markets of the allowed exchanges. Admins, binary-only selections
// and selections without a non-binary exchange get their state back unchanged.
UserFormState UserFormExchangeAllowRules::withBrokerageAndEquityStepsSynced(const UserFormState& state) {
    if (state.userType == kAdmin || isBinaryOnlySelection(state))
        return state;
    const QList<ExchangeAllowItem> allowed = UserFormStateExchangeGetters::nonBinaryAllowedExchangeItems(state);
    if (allowed.isEmpty())
        return state;
    bool equity = false;
    bool other = false;
    for (const ExchangeAllowItem& item : allowed) {
        // A market other than equity, a blank one included, counts as "other". Both flags can be
        // set, and then both steps are offered.
        const bool isEquity = item.marketKind.trimmed().toUpper() == u"EQUITY";
        equity = equity || isEquity;
        other = other || !isEquity;
    }
    // An edit may be limited to some sections. An empty key set means no limit, not that nothing
    // may be edited.
    const bool limited = state.isEditMode && !state.editSectionKeys.isEmpty();
    const bool brokerageAllowed = !limited || state.editSectionKeys.contains(u"brokerage_settings");
    QStringList titles;
    // Starts from the full list for the user type and not from the current steps, so a step
    // dropped earlier returns when its market is allowed again.
    for (const QString& title : UserFormState::getStepTitles(state.userType)) {
        const bool isBrokerage = title == u"Brokerage Setting" || title == u"Brokerage Settings";
        if (isBrokerage) {
            if (brokerageAllowed && other)
                titles.append(title);
        } else if (title == u"Equity Setting") {
            // Equity shares the brokerage section key, so a limited edit without
            // brokerage_settings shows neither of the two steps.
            if (brokerageAllowed && equity)
                titles.append(title);
        } else if (!limited || state.stepTitles.contains(title)) {
            // In a limited edit, other steps remain if they are shown already; this function must
            // not bring back sections that were left out.
            titles.append(title);
        }
    }
    if (titles.isEmpty() || titles == state.stepTitles)
        return state;
    // The current step keeps its title where it still has one.
    const QString current = currentStepTitle(state);
    return state.copyWith([&](UserFormState& n) {
        n.stepTitles = titles;
        n.totalSteps = int(titles.size());
        // If the user is on index 3 and an earlier step goes, the same title is found at index 2
        // and becomes current. If the current step itself goes, the index stays but is capped at
        // the last step.
        const int at = int(titles.indexOf(current));
        n.currentStep = at >= 0 ? at : std::min(n.currentStep, n.totalSteps - 1);
    });
}

// Brings the derived fields in line with the selection. The order matters: groups, then the
// confirmed list, then the table and rows read from it, and the trade limits last. The state
// before the change is needed for the trade limits alone; passing the same state twice means that
// nothing changed.
UserFormState UserFormExchangeAllowRules::withDependentData(const UserFormState& state, const UserFormState& before) {
    UserFormState next = state;
    const bool single = isClientKind(next.userType);
    // Built once from the incoming state and holding its own copy of the choices, so the changes
    // made to next below don't affect the lookups.
    const AllowOptionIndex index(next);
    // The groups map under canonical ids, cleaned; an allowed exchange with groups keeps one.
    OrderedMap<QString, QStringList> groups;
    for (const QString& entry : next.selectedExchanges) {
        const ExchangeAllowItem option = index.optionFor(entry);
        if (ExchangeNameRules::isBinaryExchangeAllowItem(option))
            continue;
        QStringList names = cleanedGroupNames(selectedGroupsFor(next, option), single);
        // Defaults are filled in once the choices are loaded. An exchange whose last group was
        // removed thus gets its defaults back on this run, if it has any.
        if (names.isEmpty() && !next.exchangeAllowItems.isEmpty())
            names = defaultGroupsFor(next.userType, option);
        // An item without an id keeps its groups under the entry text, since a blank key would mix
        // the groups of different exchanges.
        const QString id = option.exchangeId.trimmed().isEmpty() ? entry.trimmed() : option.exchangeId.trimmed();
        if (!names.isEmpty())
            groups.insert(id, names);
    }
    // The map is replaced, not merged: groups of exchanges no longer selected and groups under old
    // aliases disappear here.
    next.exchangeGroups = groups;
    // A list that is already filled is left as it is. Code that changes the selection must clear
    // it first, or the old exchanges stay allowed.
    if (next.confirmedAllowedExchanges.isEmpty() && !next.selectedExchanges.isEmpty())
        next.confirmedAllowedExchanges = index.designated(next.selectedExchanges);

    // Rows of exchanges no longer allowed leave the exchange-setting table; a Master's allowed
    // exchanges get their defaults.
    const QStringList allowedNames = UserFormStateExchangeGetters::nonBinaryAllowedExchangeNames(next);
    if (next.userType == kMaster)
        next.exchangeSettingTableData =
            ExchangeSettingDefaults::applyForAllowedExchanges(allowedNames, next.exchangeSettingTableData);
    QSet<QString> reduced;
    for (const QString& name : allowedNames)
        reduced.insert(ExchangeNameRules::normalizeExchangeName(name));
    TextSet rows;
    for (const QString& row : next.selectedExchangeSettingRows) {
        // The exchange-name rule: equal reduced names, or one of them with a trailing "S".
        const QString n = ExchangeNameRules::normalizeExchangeName(row);
        // If "FUTURES" is allowed, a row reduced to "FUTURE" is kept by adding the S; in the
        // opposite case it is kept by cutting it off. The empty check stops a blank row from
        // matching an allowed name "S".
        if (!n.isEmpty() &&
            (reduced.contains(n) || reduced.contains(n + u'S') || (n.endsWith(u'S') && reduced.contains(n.chopped(1)))))
            rows.insert(row);
    }
    next.selectedExchangeSettingRows = rows;

    // The trade limits follow the allowed exchanges until one was switched off.
    const auto idsOf = [](const UserFormState& s) {
        // A confirmed list takes precedence; otherwise the ids come from that state's own
        // selection and choices, so the old and the new state are each read by their own data.
        const QList<ExchangeAllowItem> allowed = !s.confirmedAllowedExchanges.isEmpty()
                                                     ? s.confirmedAllowedExchanges
                                                     : AllowOptionIndex(s).designated(s.selectedExchanges);
        TextSet ids;
        for (const ExchangeAllowItem& item : allowed)
            if (!ExchangeNameRules::isBinaryExchangeAllowItem(item) && !item.exchangeId.trimmed().isEmpty())
                ids.insert(item.exchangeId.trimmed());
        return ids;
    };
    // Has to follow the filling of the confirmed list above, because idsOf(next) reads it. Both id
    // sets are passed so that the change in allowed exchanges can be told from the switches the
    // user set.
    next.selectedTradeLimits = ClientTradeLimitDefaults::selection(next.isEditMode, idsOf(next), idsOf(before),
                                                                   next.selectedTradeLimits, next.userType);
    return next;
}

// ---- exchange settings -------------------------------------------------------------------

bool UserFormExchangeSettingsRules::isValidMinutes(const QString& text) {
    // Takes whole minutes from 0 to 60, both ends included: "0" and " 60 " pass, while "61", "-1",
    // "7.5" and empty text fail. The ok flag is needed because a failed conversion returns 0,
    // which is in range.
    bool ok = false;
    const int minutes = text.trimmed().toInt(&ok);
    return ok && minutes >= 0 && minutes <= 60;
}

// Stops at the first problem, exchange by exchange. For each value the 0 to 60 test precedes the
// comparison with the parent, so the parent check is given a proper number.
std::optional<QString> UserFormExchangeSettingsRules::validate(const UserFormState& state) {
    const bool parentHasSettings = ParentExchangeSettingsUtil::hasParentExchangeSettings(state);
    for (const QString& name : UserFormStateExchangeGetters::nonBinaryAllowedExchangeNames(state)) {
        // If the parent has settings, exchanges it hasn't configured are passed over. The request
        // leaves out the same ones, and the two conditions must stay alike.
        if (parentHasSettings && !ParentExchangeSettingsUtil::isParentConfiguredForExchange(state, name))
            continue;
        // A missing row reads as an empty map and so ends in the message about values that must be
        // entered.
        const TextMap row = state.exchangeSettingTableData.value(name);
        const QString profit = row.value(QStringLiteral("profitSquareOff")).trimmed();
        const QString time = row.value(QStringLiteral("timeRestriction")).trimmed();
        if (profit.isEmpty() || time.isEmpty())
            return QStringLiteral("Enter profit square off and time restriction for each allowed exchange.");
        if (!isValidMinutes(profit))
            return QStringLiteral("Profit square off must be between 0 and 60 minutes.");
        if (std::optional<QString> low = ParentExchangeSettingsUtil::validateProfitSquareOff(state, name, profit))
            return low;
        if (!isValidMinutes(time))
            return QStringLiteral("Time restriction must be between 0 and 60 minutes.");
        if (std::optional<QString> low = ParentExchangeSettingsUtil::validateTimeRestriction(state, name, time))
            return low;
    }
    return std::nullopt;
}

// Without parent settings all non-binary allowed exchanges are sent; otherwise just those the
// parent has configured, matching what validate has checked.
ExchangeSettingsSectionRequest UserFormExchangeSettingsRules::request(const UserFormState& state) {
    const bool parentHasSettings = ParentExchangeSettingsUtil::hasParentExchangeSettings(state);
    QList<ExchangeAllowItem> items;
    for (const ExchangeAllowItem& item : UserFormStateExchangeGetters::nonBinaryAllowedExchangeItems(state)) {
        if (!parentHasSettings || ParentExchangeSettingsUtil::isParentConfiguredForExchange(state, item.exchangeName))
            items.append(item);
    }
    return ExchangeSettingsSectionPayload::build(items, state.exchangeSettingOptions, state.exchangeSettingTableData);
}

} // namespace brakenvale
