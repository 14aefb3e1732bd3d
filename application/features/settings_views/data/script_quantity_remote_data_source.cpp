/*
 * Answers which exchanges, groups and script quantities a user may see, in the client,
 * allowed-exchange or unrestricted flow that the filter context picks. Screens normally go from
 * getExchanges to getGroups to getScriptQuantities, and the earlier steps fill the caches the
 * later ones use. The client flow draws on the settings reply, while the other two look up a group
 * id in m_groupIds and then ask for that group's symbols. m_groupIds and m_defaultGroups are
 * shared by those two flows, so whichever loads must clear out what it replaces. Caches are stored
 * with the profile they were read for and are ignored for another.
 */
#include "features/settings_views/data/script_quantity_remote_data_source.h"

namespace brakenvale::settings_views {

namespace {

// Each layer that wraps a failure through sqdsFailure adds this prefix again, so a message can
// hold it more than once.
QString sqdsRaised(const QString& message) {
    return QStringLiteral("Exception: ") + message;
}

Failure sqdsFailure(const QString& message) {
    return ServerFailure(sqdsRaised(message));
}

// A missing id and a blank one both become an empty string, so callers need a single isEmpty test.
QString sqdsTrimmedId(const std::optional<QString>& id) {
    return id.value_or(QString()).trimmed();
}

// Returns the first match, or null when none matches. The pointer leads into the caller's list, so
// that list must outlive it and stay unchanged.
const ExchangeAllowItem* sqdsAllowedItem(const QList<ExchangeAllowItem>& items, const QString& exchange) {
    for (const ExchangeAllowItem& item : items)
        if (scriptQuantityNamesMatch(item.exchangeName, exchange))
            return &item;
    return nullptr;
}

} // namespace

// The exchange ignores case but the group does not: " nse " with "Gold " gives "NSE::Gold", and
// "GOLD" would be a separate key. Code that stores or looks up a group id must build its key here,
// or the two will not meet.
QString ScriptQuantityRemoteDataSourceImpl::groupKey(const QString& exchange, const QString& group) {
    return exchange.trimmed().toUpper() + QStringLiteral("::") + group.trimmed();
}

// Without an exchange id this reads the full settings and caches them for the selected profile.
// With one it makes a new request and leaves the cache alone, so a reply for one exchange cannot
// replace the full set. The settingsBody source must be set, as it is called without a check.
QCoro::Task<Result<ScriptQuantitySettings>>
ScriptQuantityRemoteDataSourceImpl::fetchSettings(std::optional<qint64> exchangeId) {
    std::optional<qint64> profileId = m_sources.selectedProfileId ? m_sources.selectedProfileId() : std::nullopt;
    // An id below 1 counts as no profile, both in the request and as the cache key.
    if (profileId && *profileId < 1)
        profileId.reset();
    // m_settings is tested apart from m_settingsFor because an empty m_settingsFor is a valid key,
    // meaning the settings read with no profile selected.
    if (!exchangeId && m_settings && m_settingsFor == profileId) {
        auto copy = *m_settings;
        co_return copy;
    }
    // An id of 0 or less is left out of the request, yet the call still bypasses the cache because
    // an id was given.
    const std::optional<qint64> wanted = exchangeId && *exchangeId > 0 ? exchangeId : std::nullopt;
    auto request = m_sources.settingsBody(wanted, profileId);
    const QJsonValue body = co_await request;
    Result<ScriptQuantitySettings> read = readScriptQuantitySettingsReply(body);
    if (read.isFailure())
        co_return read.failure();
    ScriptQuantitySettings settings = read.value();
    // An exchange the reply names without an id takes the visible exchange's id of that name.
    for (ScriptQuantitySettingsExchange& exchange : settings.exchanges) {
        // Nothing to look up when the id is already 1 or more, the name is blank, or there is no
        // lookup source.
        if (exchange.exchangeId >= 1 || exchange.exchangeName.trimmed().isEmpty() || !m_sources.exchangeId)
            continue;
        auto lookup = m_sources.exchangeId(exchange.exchangeName.trimmed());
        const Result<std::optional<qint64>> id = co_await lookup;
        // A failed or empty lookup does not fail the whole read. The id becomes 0, which
        // clientRows takes as a sign to resolve it again.
        exchange.exchangeId = !id.isFailure() && id.value() ? *id.value() : 0;
    }
    // The profile was taken before the awaits, so the settings are filed under the one they were
    // asked for even if the selection has changed since.
    if (!exchangeId) {
        m_settings = settings;
        m_settingsFor = profileId;
    }
    co_return settings;
}

// Boils the full settings down to exchange names and one group per exchange. The id passed in keys
// the cache, while the profile sent with the request is the one selectedProfileId gives. A blank
// id yields empty data and leaves the cache as it was.
QCoro::Task<Result<ScriptQuantityClientFilterData>>
ScriptQuantityRemoteDataSourceImpl::getClientFilterData(QString profileUserId) {
    const QString id = profileUserId.trimmed();
    if (id.isEmpty())
        co_return ScriptQuantityClientFilterData{};
    if (m_clientData && m_clientDataFor == id) {
        auto copy = *m_clientData;
        co_return copy;
    }
    auto reading = fetchSettings(std::nullopt);
    const Result<ScriptQuantitySettings> settings = co_await reading;
    if (settings.isFailure())
        co_return settings.failure();
    ScriptQuantityClientFilterData data;
    for (const ScriptQuantitySettingsExchange& exchange : settings.value().exchanges) {
        const QString name = exchange.exchangeName.trimmed();
        // An exchange without a name or without groups offers nothing to choose, so it is left
        // out.
        if (name.isEmpty() || exchange.groups.isEmpty())
            continue;
        if (!data.exchanges.contains(name))
            data.exchanges.append(name);
        // The first group listed is the exchange's single group. If a name occurs twice, the first
        // entry stays, so groups A and then B under the same name give A.
        if (!data.exchangeGroups.contains(name))
            data.exchangeGroups.insert(name, exchange.groups.first().groupName.trimmed());
    }
    data.exchanges = scriptQuantitySortedNames(data.exchanges);
    m_clientData = data;
    m_clientDataFor = id;
    co_return data;
}

// Loads what the profile's exchange allow permits and rebuilds both group maps from it. It has no
// failure result: a failed read or a missing source counts as an empty list, which callers see as
// nothing allowed.
QCoro::Task<QList<ExchangeAllowItem>> ScriptQuantityRemoteDataSourceImpl::loadAllowedItems(QString profileUserId) {
    const QString id = profileUserId.trimmed();
    if (m_allowedItems && m_allowedFor == id) {
        auto copy = *m_allowedItems;
        co_return copy;
    }
    QList<ExchangeAllowItem> items;
    if (m_sources.exchangeAllow) {
        auto reading = m_sources.exchangeAllow(id);
        const Result<QList<ExchangeAllowItem>> read = co_await reading;
        if (!read.isFailure())
            items = read.value();
    }
    m_allowedItems = items;
    m_allowedFor = id;
    // The maps may still hold entries of another profile or of the unrestricted flow, so they are
    // emptied before this profile's are added.
    m_defaultGroups.clear();
    m_groupIds.clear();
    for (const ExchangeAllowItem& item : items) {
        const QString exchange = item.exchangeName.trimmed();
        if (exchange.isEmpty())
            continue;
        const QStringList defaults = item.defaultGroupNames();
        // When an exchange has several default groups, the first one is taken. An exchange without
        // one gets no entry.
        if (!defaults.isEmpty())
            m_defaultGroups.insert(exchange.toUpper(), defaults.first());
        for (const ExchangeAllowGroupOption& group : item.groups)
            if (!group.name.trimmed().isEmpty())
                m_groupIds.insert(groupKey(exchange, group.name), group.id);
    }
    co_return items;
}

// Keeps the names that are also visible, since the visible list is already free of binary-trade
// exchanges. The order and spelling of the input survive: NSE and MCX against a visible "nse"
// leave NSE. If the visible list fails or is empty, nothing can be confirmed and the result is
// empty.
QCoro::Task<QStringList> ScriptQuantityRemoteDataSourceImpl::withoutBinaryTradeExchanges(QStringList names) {
    if (names.isEmpty() || !m_sources.visibleExchanges)
        co_return QStringList();
    auto reading = m_sources.visibleExchanges();
    const Result<QStringList> visible = co_await reading;
    if (visible.isFailure() || visible.value().isEmpty())
        co_return QStringList();
    QStringList upper;
    for (const QString& name : visible.value())
        upper.append(name.toUpper());
    QStringList kept;
    for (const QString& name : names)
        if (upper.contains(name.toUpper()))
            kept.append(name);
    co_return kept;
}

// The client flag is tested first and wins when both flags are set. In the two flows tied to a
// profile, a missing profile id gives an empty list and not a failure.
QCoro::Task<Result<QStringList>> ScriptQuantityRemoteDataSourceImpl::getExchanges(ScriptQuantityFilterContext context) {
    const QString id = sqdsTrimmedId(context.profileId);
    if (context.clientSingleGroupFlow) {
        if (id.isEmpty())
            co_return QStringList();
        auto reading = getClientFilterData(id);
        const Result<ScriptQuantityClientFilterData> data = co_await reading;
        if (data.isFailure())
            co_return data.failure();
        auto filtering = withoutBinaryTradeExchanges(data.value().exchanges);
        QStringList kept = co_await filtering;
        co_return kept;
    }
    if (context.restrictToAllowedExchanges) {
        if (id.isEmpty())
            co_return QStringList();
        auto loading = loadAllowedItems(id);
        const QList<ExchangeAllowItem> items = co_await loading;
        QStringList names;
        for (const ExchangeAllowItem& item : items)
            if (!item.exchangeName.trimmed().isEmpty())
                names.append(item.exchangeName.trimmed());
        auto filtering = withoutBinaryTradeExchanges(names);
        QStringList kept = co_await filtering;
        co_return kept;
    }
    // The unrestricted flow will overwrite entries in the shared group maps. Dropping the allowed
    // items makes the next restricted load read again and rebuild those maps, where a cache hit
    // would return early and leave them as they are.
    m_allowedItems.reset();
    m_allowedFor.clear();
    if (!m_sources.visibleExchanges)
        co_return QStringList();
    auto reading = m_sources.visibleExchanges();
    Result<QStringList> visible = co_await reading;
    co_return visible;
}

// A failed lookup is passed on unchanged. A missing source, no id and an id of 0 all end as
// "Exchange not found".
QCoro::Task<Result<qint64>> ScriptQuantityRemoteDataSourceImpl::resolveExchangeId(QString exchange) {
    std::optional<qint64> id;
    if (m_sources.exchangeId) {
        auto lookup = m_sources.exchangeId(exchange.trimmed());
        const Result<std::optional<qint64>> found = co_await lookup;
        if (found.isFailure())
            co_return found.failure();
        id = found.value();
    }
    if (!id || *id == 0)
        co_return sqdsFailure(QStringLiteral("Exchange not found: ") + exchange);
    co_return *id;
}

// Reads an exchange's groups and, once the reply is good, replaces what the maps hold for that
// exchange. A failure on the way leaves the earlier entries in place.
QCoro::Task<Result<QStringList>> ScriptQuantityRemoteDataSourceImpl::unrestrictedGroups(QString exchange) {
    auto resolving = resolveExchangeId(exchange);
    const Result<qint64> exchangeId = co_await resolving;
    if (exchangeId.isFailure())
        co_return sqdsFailure(QStringLiteral("Failed to fetch groups: ") + exchangeId.failure().message());
    if (!m_sources.groups)
        co_return sqdsFailure(QStringLiteral("Failed to fetch groups: ") + QStringLiteral("No group source."));
    auto reading = m_sources.groups(QString::number(exchangeId.value()), exchange, kGroupLimit);
    const Result<QList<trade_settings::Group>> groups = co_await reading;
    if (groups.isFailure())
        co_return sqdsFailure(QStringLiteral("Failed to fetch groups: ") + groups.failure().message());
    const QString upper = exchange.trimmed().toUpper();
    // The "::" belongs to the prefix so that clearing NSE removes "NSE::Gold" but not
    // "NSEFO::Gold".
    const QString prefix = upper + QStringLiteral("::");
    // erase returns the next valid iterator, so the loop must not also step forward after removing
    // an entry.
    for (auto it = m_groupIds.begin(); it != m_groupIds.end();)
        it = it.key().startsWith(prefix) ? m_groupIds.erase(it) : std::next(it);
    m_defaultGroups.remove(upper);
    QStringList names;
    std::optional<QString> flagged;
    for (const trade_settings::Group& group : groups.value()) {
        const QString name = group.groupName.trimmed();
        if (name.isEmpty())
            continue;
        names.append(name);
        m_groupIds.insert(groupKey(exchange, name), group.id);
        // With several flagged groups the last one wins, unlike the allowed items, where the first
        // default is taken.
        if (group.isDefault)
            flagged = name;
    }
    // Without a flag the default is the first group in the server's order, because names is sorted
    // only on return. A reply of B and then A makes B the default.
    if (flagged)
        m_defaultGroups.insert(upper, *flagged);
    else if (!names.isEmpty())
        m_defaultGroups.insert(upper, names.first());
    co_return scriptQuantitySortedNames(names);
}

// The client flow gives at most one group, the restricted flow the groups of the allowed item, and
// the unrestricted flow makes a new request that also refreshes the group ids.
QCoro::Task<Result<QStringList>> ScriptQuantityRemoteDataSourceImpl::getGroups(QString exchange,
                                                                               ScriptQuantityFilterContext context) {
    if (exchange.trimmed().isEmpty())
        co_return QStringList();
    const QString id = sqdsTrimmedId(context.profileId);
    if (context.clientSingleGroupFlow) {
        if (id.isEmpty())
            co_return QStringList();
        auto reading = getClientFilterData(id);
        const Result<ScriptQuantityClientFilterData> data = co_await reading;
        if (data.isFailure())
            co_return data.failure();
        const std::optional<QString> group = data.value().groupForExchange(exchange);
        co_return group && !group->isEmpty() ? QStringList{*group} : QStringList();
    }
    if (context.restrictToAllowedExchanges) {
        if (id.isEmpty())
            co_return QStringList();
        auto loading = loadAllowedItems(id);
        const QList<ExchangeAllowItem> items = co_await loading;
        const ExchangeAllowItem* item = sqdsAllowedItem(items, exchange);
        co_return item ? scriptQuantitySortedNames(item->groupNames()) : QStringList();
    }
    auto reading = unrestrictedGroups(exchange);
    Result<QStringList> names = co_await reading;
    co_return names;
}

// Gives nothing until the flow's data has been loaded for the same profile, so call it after
// getExchanges or getGroups has finished.
std::optional<QString>
ScriptQuantityRemoteDataSourceImpl::getDefaultGroupName(const QString& exchange,
                                                        const ScriptQuantityFilterContext& context) const {
    if (exchange.trimmed().isEmpty())
        return std::nullopt;
    const QString id = sqdsTrimmedId(context.profileId);
    if (context.clientSingleGroupFlow) {
        if (id.isEmpty() || !m_clientData || m_clientDataFor != id)
            return std::nullopt;
        return m_clientData->groupForExchange(exchange);
    }
    if (context.restrictToAllowedExchanges) {
        if (id.isEmpty() || !m_allowedItems || m_allowedFor != id)
            return std::nullopt;
        const ExchangeAllowItem* item = sqdsAllowedItem(*m_allowedItems, exchange);
        const QStringList defaults = item ? item->defaultGroupNames() : QStringList();
        return defaults.isEmpty() ? std::nullopt : std::optional<QString>(defaults.first());
    }
    // The map is keyed by the trimmed upper-case exchange name, so the lookup has to shape the
    // name the same way.
    const auto found = m_defaultGroups.constFind(exchange.trimmed().toUpper());
    return found == m_defaultGroups.cend() ? std::nullopt : std::optional<QString>(found.value());
}

// Checks the choice against the client's single group, finds the exchange id, then reads that
// exchange's settings and turns the matching group's symbols into rows.
QCoro::Task<Result<QList<ScriptQuantity>>>
ScriptQuantityRemoteDataSourceImpl::clientRows(QString exchange, QString group, QString profileUserId) {
    if (profileUserId.isEmpty())
        co_return sqdsFailure(QStringLiteral("User profile not found for client script quantity."));
    auto filtering = getClientFilterData(profileUserId);
    const Result<ScriptQuantityClientFilterData> data = co_await filtering;
    if (data.isFailure())
        co_return data.failure();
    const std::optional<QString> allowed = data.value().groupForExchange(exchange);
    // Refused before the exchange's own settings are asked for, so a group other than the client's
    // ends here.
    if (!allowed || !scriptQuantityNamesMatch(*allowed, group))
        co_return sqdsFailure(QStringLiteral("Selected exchange or group is not allowed."));
    // Usually answered from the cache that getClientFilterData has just filled. It goes to the
    // server when the selected profile differs from the cached one.
    auto cached = fetchSettings(std::nullopt);
    const Result<ScriptQuantitySettings> settings = co_await cached;
    if (settings.isFailure())
        co_return settings.failure();
    qint64 exchangeId = 0;
    for (const ScriptQuantitySettingsExchange& candidate : settings.value().exchanges)
        if (scriptQuantityNamesMatch(candidate.exchangeName, exchange)) {
            exchangeId = candidate.exchangeId;
            break;
        }
    // fetchSettings leaves 0 where its lookup found no id, and an exchange absent from the
    // settings also arrives here as 0.
    if (exchangeId < 1) {
        auto resolving = resolveExchangeId(exchange);
        const Result<qint64> resolved = co_await resolving;
        if (resolved.isFailure())
            co_return resolved.failure();
        exchangeId = resolved.value();
        // resolveExchangeId turns away 0 but lets a negative id through, so the range is checked
        // again.
        if (exchangeId < 1)
            co_return sqdsFailure(QStringLiteral("Exchange not found: ") + exchange);
    }
    // Giving an id skips the cache, so the symbols are read anew on each call.
    auto reading = fetchSettings(exchangeId);
    const Result<ScriptQuantitySettings> scoped = co_await reading;
    if (scoped.isFailure())
        co_return scoped.failure();
    const ScriptQuantitySettingsExchange* match = nullptr;
    for (const ScriptQuantitySettingsExchange& candidate : scoped.value().exchanges)
        if (scriptQuantityNamesMatch(candidate.exchangeName, exchange)) {
            match = &candidate;
            break;
        }
    if (!match)
        co_return sqdsFailure(QStringLiteral("Exchange not found: ") + exchange);
    // The first matching group decides the result. If it has no symbols the answer is an empty
    // list, while no matching group at all is a failure.
    for (const ScriptQuantitySettingsGroup& candidate : match->groups)
        if (scriptQuantityNamesMatch(candidate.groupName, group)) {
            QList<ScriptQuantity> rows;
            for (const ScriptQuantitySettingsSymbol& symbol : candidate.symbols)
                rows.append(scriptQuantityFromSettingsSymbol(symbol));
            co_return rows;
        }
    co_return sqdsFailure(QStringLiteral("Group not found: ") + group);
}

// Serves the restricted and unrestricted flows. In the restricted one the exchange and group must
// be among the allowed items before an id is resolved or symbols are read.
QCoro::Task<Result<QList<ScriptQuantity>>>
ScriptQuantityRemoteDataSourceImpl::groupRows(QString exchange, QString group, ScriptQuantityFilterContext context) {
    if (context.restrictToAllowedExchanges) {
        const QString id = sqdsTrimmedId(context.profileId);
        if (id.isEmpty())
            co_return sqdsFailure(QStringLiteral("User profile not found for exchange allow filter."));
        auto loading = loadAllowedItems(id);
        const QList<ExchangeAllowItem> items = co_await loading;
        const ExchangeAllowItem* item = sqdsAllowedItem(items, exchange);
        bool allowed = false;
        if (item)
            for (const QString& name : item->groupNames())
                allowed = allowed || scriptQuantityNamesMatch(name, group);
        if (!allowed)
            co_return sqdsFailure(QStringLiteral("Selected exchange or group is not allowed."));
    }
    auto resolving = resolveExchangeId(exchange);
    const Result<qint64> exchangeId = co_await resolving;
    if (exchangeId.isFailure())
        co_return exchangeId.failure();
    const QString key = groupKey(exchange, group);
    QString groupId = m_groupIds.value(key);
    // A missing key and a stored empty id look the same here. Both lead to one getGroups call,
    // which can fill the map, and a second look. If the id is still empty the group is reported as
    // not found, so no request goes out with a blank id.
    if (groupId.isEmpty()) {
        auto reading = getGroups(exchange, context);
        const Result<QStringList> groups = co_await reading;
        if (groups.isFailure())
            co_return groups.failure();
        groupId = m_groupIds.value(key);
        if (groupId.isEmpty())
            co_return sqdsFailure(QStringLiteral("Group not found: ") + group);
    }
    if (!m_sources.groupSymbols)
        co_return QList<ScriptQuantity>();
    auto reading = m_sources.groupSymbols(QString::number(exchangeId.value()), groupId);
    const Result<QList<trade_settings::GroupSymbol>> symbols = co_await reading;
    if (symbols.isFailure())
        co_return symbols.failure();
    QList<ScriptQuantity> rows;
    for (const trade_settings::GroupSymbol& symbol : symbols.value()) {
        ScriptQuantity row;
        // Whatever is not LOT counts as a quantity: " lot " becomes LOT, while a blank or unknown
        // type becomes QUANTITY. Both fields come from this one test, so they cannot disagree.
        row.isQuantity = symbol.type.trimmed().toUpper() != u"LOT";
        row.type = row.isQuantity ? QStringLiteral("QUANTITY") : QStringLiteral("LOT");
        row.id = symbol.id;
        row.symbol = symbol.symbolName;
        const QString title = symbol.symbolTitle.trimmed();
        // A blank title falls back to the symbol name, so the row still has something to show.
        row.title = title.isEmpty() ? symbol.symbolName : title;
        row.breakupQty = double(symbol.breakQuantity);
        row.maxQty = double(symbol.quantityMax);
        row.breakupLot = double(symbol.breakUpLot);
        row.maxLot = double(symbol.lotMax);
        row.lotSize = double(symbol.lotSize);
        rows.append(row);
    }
    co_return rows;
}

// Trims both names once for the flows below and puts one common prefix on whatever failure they
// return. A blank exchange or group means nothing is chosen yet, which gives an empty list without
// a request.
QCoro::Task<Result<QList<ScriptQuantity>>>
ScriptQuantityRemoteDataSourceImpl::getScriptQuantities(QString exchange, QString group,
                                                        ScriptQuantityFilterContext context) {
    const QString name = exchange.trimmed();
    const QString groupName = group.trimmed();
    if (name.isEmpty() || groupName.isEmpty())
        co_return QList<ScriptQuantity>();
    Result<QList<ScriptQuantity>> rows = QList<ScriptQuantity>();
    if (context.clientSingleGroupFlow) {
        auto reading = clientRows(name, groupName, sqdsTrimmedId(context.profileId));
        rows = co_await reading;
    } else {
        auto reading = groupRows(name, groupName, context);
        rows = co_await reading;
    }
    if (rows.isFailure())
        co_return sqdsFailure(QStringLiteral("Failed to fetch script quantities: ") + rows.failure().message());
    co_return rows;
}

// Each cached value is reset together with the profile it belongs to. A new cache member has to be
// cleared here too, or one session's data would carry over into the next.
void ScriptQuantityRemoteDataSourceImpl::clearSessionCache() {
    m_groupIds.clear();
    m_defaultGroups.clear();
    m_allowedItems.reset();
    m_allowedFor.clear();
    m_clientData.reset();
    m_clientDataFor.clear();
    m_settings.reset();
    m_settingsFor.reset();
}

} // namespace brakenvale::settings_views
