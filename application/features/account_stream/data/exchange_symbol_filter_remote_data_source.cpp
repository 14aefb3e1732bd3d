/*
 * Loads the exchanges and each exchange's symbols page by page and answers the filter lookups from
 * caches kept for the session. Concurrent callers join one running load per list, and a load
 * publishes its result in the cache before it wakes them. Symbol requests need an exchange id, so
 * they load the exchanges first when no names are known yet. Clearing the cache raises a
 * generation number, which stops a load begun earlier from filling the new session's cache. After
 * a wait, code that uses the object's members first checks that the object still exists.
 */
#include "features/account_stream/data/exchange_symbol_filter_remote_data_source.h"

#include "core/network/api_type.h"
#include "core/network/market_setup_endpoints.h"
#include "core/state/paged_list_loader.h"
#include "core/utils/cut_short_text.h"
#include "features/account_stream/data/exchange_symbol_filter_replies.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace brakenvale {

namespace {

using SharedFilterLoad = ExchangeSymbolFilterRemoteDataSourceImpl::SharedLoad;

// The rows of one list page read by `read`.
template <class Row, class ReadRecord>
Result<ListPage<Row>> readFilterPage(const ApiResponse& reply, const QString& fallback, ReadRecord read) {
    // Status, body shape and the has-next decision are handled by the shared reader; this template
    // just maps each record to a row type, so both lists treat a bad reply alike.
    const Result<FilterPageRecords> records = readFilterPageRecords(
        reply.status(), reply.data, fallback, ExchangeSymbolFilterRemoteDataSourceImpl::kPageSize);
    if (records.isFailure())
        return records.failure();
    ListPage<Row> page;
    for (const QJsonObject& record : records.value().records)
        page.rows.push_back(read(record));
    page.hasNextPage = records.value().hasNextPage;
    return page;
}

// Works on the api pointer and its own copy of the url, not on the data source, so the fetch
// itself doesn't rely on that object surviving. The ApiType must outlive the request.
QCoro::Task<Result<ListPage<ExchangeModel>>> fetchExchangeFilterPage(ApiType* api, QString url) {
    auto request = api->getApi(url);
    ApiResponse reply = co_await request;
    co_return readFilterPage<ExchangeModel>(reply, QStringLiteral("Failed to fetch exchanges."),
                                            [](const QJsonObject& map) { return ExchangeModel::fromJson(map); });
}

QCoro::Task<Result<ListPage<SymbolFilterOption>>> fetchSymbolFilterPage(ApiType* api, QString url) {
    auto request = api->getApi(url);
    ApiResponse reply = co_await request;
    co_return readFilterPage<SymbolFilterOption>(reply, QStringLiteral("Failed to fetch symbols."),
                                                 readSymbolFilterOption);
}

// The status may carry no failure of its own, so the fallback text ensures that a failed load
// always has something to report.
Failure failureOfPages(const PagedListStatus& status, const QString& fallback) {
    return status.failure ? *status.failure : Failure(ServerFailure(fallback));
}

} // namespace

ExchangeSymbolFilterRemoteDataSourceImpl::ExchangeSymbolFilterRemoteDataSourceImpl(ApiType& api, const Api& endpoints,
                                                                                   QObject* parent)
    : QObject(parent), m_api(api), m_endpoints(endpoints) {}

ExchangeSymbolFilterRemoteDataSourceImpl::~ExchangeSymbolFilterRemoteDataSourceImpl() {
    // Whoever still waits for a load wakes with a failure and touches nothing of this.
    if (m_exchangeLoad)
        m_exchangeLoad->settle(ServerFailure(QStringLiteral("Failed to fetch exchanges.")));
    for (const auto& load : std::as_const(m_symbolLoads))
        load->settle(ServerFailure(QStringLiteral("Failed to fetch symbols.")));
}

void ExchangeSymbolFilterRemoteDataSourceImpl::clearSessionCache() {
    // Makes running loads outdated. A load that began at generation 3 finds 4 after a clear and
    // leaves the caches alone, so one session's exchanges don't turn up in the next.
    ++m_cacheGeneration;
    m_exchangeIdsByName.clear();
    m_exchangeIdOrder.clear();
    m_symbolsByExchange.clear();
    m_visibleExchanges.reset();
    // Loads of the ended session still finish for their callers but fill nothing.
    m_exchangeLoad.reset();
    m_symbolLoads.clear();
}

QCoro::Task<Result<QList<ExchangeModel>>> ExchangeSymbolFilterRemoteDataSourceImpl::loadVisibleExchanges() {
    // An empty list counts as loaded too, because the optional is tested and not its size; a user
    // without exchanges causes no repeated requests.
    if (m_visibleExchanges)
        co_return QList<ExchangeModel>(*m_visibleExchanges);
    QPointer<ExchangeSymbolFilterRemoteDataSourceImpl> self(this);
    // No co_await stands between this test and the assignment of the new load below, so two
    // callers on the same thread can't both start one.
    if (m_exchangeLoad) {
        auto wait = SharedFilterLoad::wait(m_exchangeLoad);
        const std::optional<Failure> failure = co_await wait;
        // The failure is tested before the pointer: the destructor settles loads with a failure
        // while the QObject base, which clears QPointers, is still intact, so a non-null pointer
        // alone would prove little.
        if (failure)
            co_return Failure(*failure);
        // Waiters take the list from the cache, not from the load. If the cache was cleared
        // meanwhile and nothing newer has filled it, they get a failure.
        if (!self || !m_visibleExchanges)
            co_return Failure(ServerFailure(QStringLiteral("Failed to fetch exchanges.")));
        co_return QList<ExchangeModel>(*m_visibleExchanges);
    }
    auto load = std::make_shared<SharedFilterLoad>();
    m_exchangeLoad = load;
    const quint64 generation = m_cacheGeneration;
    // Plain pointers are captured in place of this, so the page callback doesn't reach through the
    // data source.
    ApiType* api = &m_api;
    const Api* endpoints = &m_endpoints;
    PagedListLoader<ExchangeModel, int>::Options options;
    options.pageSize = kPageSize;
    // There is just one exchange list, so the key is constant and the 0 passed to loadFirst
    // carries no meaning.
    options.queryKey = [](const int&) { return QStringLiteral("exchanges"); };
    PagedListLoader<ExchangeModel, int> pages(
        [api, endpoints](int, int page) {
            ExchangeSettingsListOptions query;
            query.pageNumber = page;
            query.pageSize = kPageSize;
            return fetchExchangeFilterPage(api, MarketSetupEndpoints(*endpoints).exchangeSettingsList(query));
        },
        options, this);
    auto first = pages.loadFirst(0);
    bool ok = co_await first;
    // The object may have gone while the first page was loading, so it is checked before the
    // remaining pages are requested.
    if (ok && self) {
        auto rest = pages.loadAll();
        ok = co_await rest;
    }
    if (!self) {
        // Needed although the destructor settles loads as well: a load dropped by an earlier cache
        // clear is no longer among the members, and its waiters would be left hanging.
        load->settle(ServerFailure(QStringLiteral("Failed to fetch exchanges.")));
        co_return Failure(ServerFailure(QStringLiteral("Failed to fetch exchanges.")));
    }
    // Still going on at the loader's bound of pages: no filter offers the part read as the whole.
    const std::optional<Failure> cut =
        ok && pages.status().hasMore
            ? std::optional<Failure>(ServerFailure(cutShortText(u"The list holds", pages.rows().size(), u"exchanges")))
            : std::nullopt;
    if (!ok || cut) {
        const Failure failure =
            cut ? *cut : failureOfPages(pages.status(), QStringLiteral("Failed to fetch exchanges."));
        // After a clear the member may already hold a newer load, which must stay. The slot is
        // emptied before settling so that a woken caller who tries again starts a fresh load and
        // doesn't join the finished one.
        if (m_exchangeLoad == load)
            m_exchangeLoad.reset();
        load->settle(failure);
        co_return Failure(failure);
    }
    // By id: a later page's record replaces an earlier one in its place.
    QList<ExchangeModel> kept;
    QHash<qint64, qsizetype> indexById;
    for (const ExchangeModel& record : pages.rows()) {
        // Id 0 is dropped because getSymbols uses 0 for an unknown exchange.
        if (record.isDeleted || !record.isActive || record.name.trimmed().isEmpty() || record.id == 0)
            continue;
        if (auto it = indexById.constFind(record.id); it != indexById.constEnd()) {
            // Rows with ids 5, 7 and again 5 leave two entries: the second record of 5 in first
            // place, then 7.
            kept[*it] = record;
        } else {
            indexById.insert(record.id, kept.size());
            kept.append(record);
        }
    }
    // Sorting has to wait until the merge is done, as indexById holds positions in the unsorted
    // list.
    sortExchangesBySequence(kept);
    if (generation == m_cacheGeneration) {
        m_exchangeIdsByName.clear();
        m_exchangeIdOrder.clear();
        for (const ExchangeModel& record : kept) {
            // Names differing in letter case share a key, and the last id wins while the first
            // position stays. "Alpha" with id 4 followed by "ALPHA" with id 9 gives one entry,
            // ALPHA with 9; a lookup of id 4 then finds no name.
            const QString key = record.name.toUpper();
            if (!m_exchangeIdsByName.contains(key))
                m_exchangeIdOrder.append({key, record.id});
            else
                for (auto& entry : m_exchangeIdOrder)
                    if (entry.first == key)
                        entry.second = record.id;
            m_exchangeIdsByName.insert(key, record.id);
        }
        m_visibleExchanges = kept;
    }
    // The cache is filled by now, which must happen before settle, since waiters read their result
    // from it.
    if (m_exchangeLoad == load)
        m_exchangeLoad.reset();
    load->settle(std::nullopt);
    co_return kept;
}

// The binary trade filter works on the result and not on the cache, so calls with either setting
// share one load.
QCoro::Task<Result<QStringList>> ExchangeSymbolFilterRemoteDataSourceImpl::getExchanges(bool excludeBinaryTrade) {
    auto loading = loadVisibleExchanges();
    const Result<QList<ExchangeModel>> exchanges = co_await loading;
    if (exchanges.isFailure())
        co_return exchanges.failure();
    QStringList names;
    for (const ExchangeModel& record : exchanges.value()) {
        if (!(excludeBinaryTrade && record.isBinaryTrade))
            names.append(record.name);
    }
    co_return names;
}

// Returns pairs in a list and not a hash so that the exchanges keep their sorted order. Binary
// trade exchanges are left out here, though resolveExchangeId still finds them by name.
QCoro::Task<Result<QList<QPair<qint64, QString>>>> ExchangeSymbolFilterRemoteDataSourceImpl::getExchangeIdToNameMap() {
    auto loading = loadVisibleExchanges();
    const Result<QList<ExchangeModel>> exchanges = co_await loading;
    if (exchanges.isFailure())
        co_return exchanges.failure();
    QList<QPair<qint64, QString>> out;
    for (const ExchangeModel& record : exchanges.value()) {
        if (!record.isBinaryTrade)
            out.append({record.id, record.name});
    }
    co_return out;
}

// Has three outcomes: a failure when the list can't be loaded, success without a value for a blank
// or unknown name, and success with the id. A blank name sends no request.
QCoro::Task<Result<std::optional<qint64>>> ExchangeSymbolFilterRemoteDataSourceImpl::resolveExchangeId(QString name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        co_return std::optional<qint64>();
    QPointer<ExchangeSymbolFilterRemoteDataSourceImpl> self(this);
    if (m_exchangeIdsByName.isEmpty()) {
        auto loading = loadVisibleExchanges();
        const Result<QList<ExchangeModel>> loaded = co_await loading;
        if (loaded.isFailure())
            co_return loaded.failure();
        if (!self)
            co_return std::optional<qint64>();
    }
    const auto it = m_exchangeIdsByName.constFind(trimmed.toUpper());
    if (it == m_exchangeIdsByName.constEnd())
        co_return std::optional<qint64>();
    co_return std::optional<qint64>(*it);
}

// Answers with the upper-case key, not the name as the server spells it: an exchange called
// "Alpha" comes back as "ALPHA". A failed load looks the same as an unknown id.
QCoro::Task<std::optional<QString>> ExchangeSymbolFilterRemoteDataSourceImpl::exchangeNameForId(qint64 id) {
    if (id <= 0)
        co_return std::nullopt;
    QPointer<ExchangeSymbolFilterRemoteDataSourceImpl> self(this);
    if (m_exchangeIdsByName.isEmpty()) {
        auto loading = loadVisibleExchanges();
        const Result<QList<ExchangeModel>> loaded = co_await loading;
        if (loaded.isFailure() || !self)
            co_return std::nullopt;
    }
    for (const auto& entry : std::as_const(m_exchangeIdOrder)) {
        if (entry.second == id)
            co_return QString(entry.first);
    }
    co_return std::nullopt;
}

QCoro::Task<Result<bool>> ExchangeSymbolFilterRemoteDataSourceImpl::isEquityExchange(QString name) {
    const QString upper = name.trimmed().toUpper();
    if (upper.isEmpty())
        co_return false;
    // A name containing EQUITY is decided without loading anything, so the record's market kind
    // isn't consulted for it. Other names are compared with the visible exchanges, and an unknown
    // one is not equity.
    if (upper.contains(u"EQUITY"))
        co_return true;
    auto loading = loadVisibleExchanges();
    const Result<QList<ExchangeModel>> exchanges = co_await loading;
    if (exchanges.isFailure())
        co_return exchanges.failure();
    for (const ExchangeModel& record : exchanges.value()) {
        if (record.name.toUpper() == upper)
            co_return record.marketKind == u"EQUITY";
    }
    co_return false;
}

QCoro::Task<Result<QList<SymbolFilterOption>>>
ExchangeSymbolFilterRemoteDataSourceImpl::getSymbols(std::optional<QString> exchangeName) {
    const QString trimmed = exchangeName.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        co_return QList<SymbolFilterOption>();
    // The upper-case key lets " alpha " and "ALPHA" share one cache entry and one running load.
    const QString key = trimmed.toUpper();
    if (auto it = m_symbolsByExchange.constFind(key); it != m_symbolsByExchange.constEnd())
        co_return QList<SymbolFilterOption>(*it);
    QPointer<ExchangeSymbolFilterRemoteDataSourceImpl> self(this);
    if (m_exchangeIdsByName.isEmpty()) {
        auto loading = loadVisibleExchanges();
        const Result<QList<ExchangeModel>> loaded = co_await loading;
        if (loaded.isFailure())
            co_return loaded.failure();
        if (!self)
            co_return Failure(ServerFailure(QStringLiteral("Failed to fetch symbols.")));
    }
    const qint64 id = m_exchangeIdsByName.value(key, 0);
    // Stored ids are never 0, so the default value reliably marks a name that isn't among the
    // visible exchanges.
    if (id == 0)
        co_return Failure(ServerFailure(QStringLiteral("Exchange not found: ") + trimmed));
    auto loadingSymbols = loadSymbols(key, trimmed, id);
    Result<QList<SymbolFilterOption>> symbols = co_await loadingSymbols;
    co_return symbols;
}

QCoro::Task<Result<QList<SymbolFilterOption>>>
ExchangeSymbolFilterRemoteDataSourceImpl::loadSymbols(QString key, QString shownName, qint64 exchangeId) {
    Q_UNUSED(shownName);
    QPointer<ExchangeSymbolFilterRemoteDataSourceImpl> self(this);
    // Loads are joined per exchange key, so different exchanges can load side by side while a
    // second request for the same one waits here.
    if (auto running = m_symbolLoads.value(key)) {
        auto wait = SharedFilterLoad::wait(running);
        const std::optional<Failure> failure = co_await wait;
        if (failure)
            co_return Failure(*failure);
        if (!self || !m_symbolsByExchange.contains(key))
            co_return Failure(ServerFailure(QStringLiteral("Failed to fetch symbols.")));
        co_return QList<SymbolFilterOption>(m_symbolsByExchange.value(key));
    }
    auto load = std::make_shared<SharedFilterLoad>();
    m_symbolLoads.insert(key, load);
    const quint64 generation = m_cacheGeneration;
    ApiType* api = &m_api;
    const Api* endpoints = &m_endpoints;
    const QString idText = QString::number(exchangeId);
    PagedListLoader<SymbolFilterOption, QString>::Options options;
    options.pageSize = kPageSize;
    // The exchange id as text identifies the query, and the page callback receives the same text
    // for its url.
    options.queryKey = [](const QString& exchange) { return exchange; };
    PagedListLoader<SymbolFilterOption, QString> pages(
        [api, endpoints](QString exchange, int page) {
            return fetchSymbolFilterPage(api, MarketSetupEndpoints(*endpoints).adminSymbols(exchange, page));
        },
        options, this);
    auto first = pages.loadFirst(idText);
    bool ok = co_await first;
    if (ok && self) {
        auto rest = pages.loadAll();
        ok = co_await rest;
    }
    if (!self) {
        load->settle(ServerFailure(QStringLiteral("Failed to fetch symbols.")));
        co_return Failure(ServerFailure(QStringLiteral("Failed to fetch symbols.")));
    }
    // Uses this, so it is defined after the check that the object still exists. It removes the
    // entry only if it is still this load, since after a cache clear a newer one may stand under
    // the same key.
    auto forget = [this, &key, &load] {
        if (m_symbolLoads.value(key) == load)
            m_symbolLoads.remove(key);
    };
    // More pages remaining after loadAll means that the list was cut at the loader's bound. It is
    // reported as a failure and not cached, so the next call tries again.
    const std::optional<Failure> cut =
        ok && pages.status().hasMore
            ? std::optional<Failure>(ServerFailure(cutShortText(u"The exchange has", pages.rows().size(), u"symbols")))
            : std::nullopt;
    if (!ok || cut) {
        const Failure failure = cut ? *cut : failureOfPages(pages.status(), QStringLiteral("Failed to fetch symbols."));
        forget();
        load->settle(failure);
        co_return Failure(failure);
    }
    QList<SymbolFilterOption> options2;
    QSet<QString> seen;
    for (const SymbolFilterOption& option : pages.rows()) {
        // The first row of a symbol wins here, whereas a repeated exchange id takes the last
        // record.
        if (option.symbol.isEmpty() || seen.contains(option.symbol))
            continue;
        seen.insert(option.symbol);
        options2.append(option);
    }
    // Case is ignored and the sort is stable, so labels that differ only in case keep their loaded
    // order: "beta", "Alpha", "BETA" becomes "Alpha", "beta", "BETA".
    std::stable_sort(options2.begin(), options2.end(), [](const SymbolFilterOption& a, const SymbolFilterOption& b) {
        return a.displayLabel().toLower() < b.displayLabel().toLower();
    });
    // An outdated load skips the cache, yet its starter still receives the symbols it asked for.
    if (generation == m_cacheGeneration)
        m_symbolsByExchange.insert(key, options2);
    // Cache first, then the slot, then the waiters: settling earlier could wake a caller that
    // finds neither the symbols nor a free slot.
    forget();
    load->settle(std::nullopt);
    co_return options2;
}

} // namespace brakenvale
