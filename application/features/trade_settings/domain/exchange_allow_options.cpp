/*
 * Works out which exchanges and groups may be offered to a user. operator() lists the exchanges,
 * drops inactive and deleted ones, reads the groups of the rest and builds one item per exchange;
 * with a parent id it passes the items through filterByParent. A failed exchange list or parent
 * read ends the call, while a failed group read only leaves that item without groups.
 */
#include "features/trade_settings/domain/exchange_allow_options.h"

#include "features/trade_settings/domain/exchange_settings_repository.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace brakenvale::trade_settings {

namespace {

// Blank texts, letters and values beyond 64 bits give nothing, while " 007 " gives 7.
std::optional<qint64> allowIdNumber(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Tries the text first, then scans by number: "007" matches a set holding "7". A member that is no
// number cannot match, as an empty optional never equals one with a value.
bool allowGroupIdMatches(const QString& groupId, const QSet<QString>& allowed) {
    const QString trimmed = groupId.trimmed();
    if (allowed.contains(trimmed))
        return true;
    const std::optional<qint64> number = allowIdNumber(trimmed);
    if (!number)
        return false;
    for (const QString& member : allowed)
        if (allowIdNumber(member) == number)
            return true;
    return false;
}

// Names are trimmed here but ids are kept as written, so whoever compares ids must trim them.
QList<ExchangeAllowGroupOption> allowGroupOptions(const QList<Group>& groups) {
    QList<ExchangeAllowGroupOption> out;
    for (const Group& group : groups) {
        const QString name = group.groupName.trimmed();
        if (!name.isEmpty())
            out.append(ExchangeAllowGroupOption{group.id, name, group.isDefault});
    }
    return out;
}

} // namespace

QStringList ExchangeAllowItem::groupNames() const {
    QStringList out;
    for (const ExchangeAllowGroupOption& group : groups)
        if (const QString name = group.name.trimmed(); !name.isEmpty())
            out.append(name);
    return out;
}

QStringList ExchangeAllowItem::defaultGroupNames() const {
    QStringList out;
    for (const ExchangeAllowGroupOption& group : groups)
        if (const QString name = group.name.trimmed(); group.isDefault && !name.isEmpty())
            out.append(name);
    if (!out.isEmpty())
        return out;
    // Goes through groupNames() so that a blank first name is passed over: " " and "Retail",
    // neither flagged, give "Retail".
    const QStringList names = groupNames();
    return names.isEmpty() ? QStringList() : QStringList{names.first()};
}

QList<ExchangeAllowItem> GetExchangeAllowOptions::filterByParent(const QList<ExchangeAllowItem>& items,
                                                                 const QList<ParentExchangeAllow>& parent) {
    QHash<QString, QSet<QString>> allowed;
    for (const ParentExchangeAllow& entry : parent) {
        if (!entry.isAllowed)
            continue;
        QSet<QString> groups;
        for (const ParentExchangeAllowGroup& group : entry.groups)
            if (group.isAllowed)
                groups.insert(group.groupId.trimmed());
        // Stored even when the set is empty, because an empty set and a missing entry mean
        // opposite things below: the first keeps the item with all its groups, the second drops
        // it.
        allowed.insert(entry.exchangeId.trimmed(), groups);
    }
    QList<ExchangeAllowItem> out;
    if (allowed.isEmpty())
        return out;
    for (const ExchangeAllowItem& item : items) {
        const QString id = item.exchangeId.trimmed();
        auto found = allowed.constFind(id);
        if (found == allowed.constEnd())
            if (const std::optional<qint64> number = allowIdNumber(id))
                found = allowed.constFind(QString::number(*number));
        if (found == allowed.constEnd())
            continue;
        if (found->isEmpty()) {
            out.append(item);
            continue;
        }
        ExchangeAllowItem kept = item;
        kept.groups.clear();
        for (const ExchangeAllowGroupOption& group : item.groups)
            if (allowGroupIdMatches(group.id, *found))
                kept.groups.append(group);
        // An exchange whose group read failed arrives without groups, so it is dropped here once
        // the parent's entry names allowed groups.
        if (!kept.groups.isEmpty())
            out.append(kept);
    }
    return out;
}

QCoro::Task<Result<QList<ExchangeAllowItem>>>
GetExchangeAllowOptions::operator()(GetExchangeAllowOptionsParams params) {
    // Copies: the call may outlive nothing it was given.
    std::shared_ptr<ExchangeSettingsRepository> exchanges = m_exchanges;
    std::shared_ptr<GroupRepository> groupReader = m_groups;
    std::shared_ptr<ParentExchangeAllowSource> parentAllow = m_parentAllow;

    auto listing = exchanges->getExchangeSettings(1, kExchangeLimit, QString());
    Result<QList<ExchangeModel>> listed = co_await listing;
    if (listed.isFailure())
        co_return listed.failure();
    QList<ExchangeModel> kept;
    // Filtering first saves a group request for each exchange that would not be offered.
    for (const ExchangeModel& exchange : listed.value())
        if (exchange.isActive && !exchange.isDeleted)
            kept.append(exchange);

    // Every group list is asked for before any is awaited.
    std::vector<QCoro::Task<Result<QList<Group>>>> groupReads;
    // Read i belongs to kept.at(i); the loop below relies on both lists having the same order and
    // length.
    groupReads.reserve(size_t(kept.size()));
    for (const ExchangeModel& exchange : kept)
        groupReads.push_back(groupReader->getGroupsForExchange(QString::number(exchange.id), exchange.name));
    QList<ExchangeAllowItem> items;
    items.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        // The reads are already under way, so waiting in index order takes about as long as the
        // slowest, not the sum of them.
        Result<QList<Group>> groups = co_await groupReads[size_t(i)];
        ExchangeAllowItem item;
        item.exchangeId = QString::number(kept.at(i).id);
        item.exchangeName = kept.at(i).name;
        if (groups.isOk())
            item.groups = allowGroupOptions(groups.value());
        item.marketKind = kept.at(i).marketKind;
        items.append(item);
    }

    const QString parentId = params.parentProfileId.value_or(QString()).trimmed();
    if (parentId.isEmpty() || parentId == u"0")
        co_return items;
    if (!parentAllow) // offering everything under a parent that cannot be read would widen its limits
        co_return ServerFailure(QStringLiteral("Failed to load exchange groups."));
    auto reading = parentAllow->exchangeAllowOf(parentId);
    Result<QList<ParentExchangeAllow>> parent = co_await reading;
    if (parent.isFailure())
        co_return parent.failure();
    // filterByParent is static, so this step needs nothing from the use case object, which may be
    // gone after the waits.
    co_return filterByParent(items, parent.value());
}

} // namespace brakenvale::trade_settings
