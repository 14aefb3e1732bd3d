/*
 * Loads one category's change history page by page and turns it into the state the detail dialog
 * shows. fetch resets the holder and starts a coroutine for the first page, and loadMore starts
 * one for the following page. The raw changes stay in the holder, and emitMapped rebuilds the rows
 * from them after a reply or a filter change, so filtering needs no request. A generation counter
 * raised by fetch lets the coroutines recognise and drop page replies that belong to an earlier
 * fetch.
 */
#include "features/audit_reports/presentation/activity_detail_state.h"

#include <QPointer>

namespace brakenvale {

// The result points into `changes`, so it is valid only while that list lives and is not modified.
// Its order follows the source.
QList<const ProfileActivityChange*> activityVisibleChanges(const QList<ProfileActivityChange>& changes,
                                                           const ActivityDetailFilters& filters) {
    const QString exchange = filters.exchange ? filters.exchange->trimmed().toUpper() : QString();
    QDateTime from, to;
    if (filters.range) {
        // Both bounds are local times: a range from the 3rd to the 3rd runs from 00:00:00 to
        // 23:59:59 of that day.
        from = QDateTime(filters.range->start, QTime(0, 0, 0));
        to = QDateTime(filters.range->end, QTime(23, 59, 59));
    }
    QList<const ProfileActivityChange*> out;
    out.reserve(changes.size());
    for (const ProfileActivityChange& c : changes) {
        if (!exchange.isEmpty() && c.exchange.trimmed().toUpper() != exchange)
            continue;
        if (filters.range) {
            if (!c.updatedOn)
                continue;
            // A change within the last second after 23:59:59 is after the day.
            const QDateTime at = c.updatedOn->toLocalTime();
            if (at < from || at > to)
                continue;
        }
        out.append(&c);
    }
    return out;
}

ActivityDetailHolder::ActivityDetailHolder(GetChanges changes, GetExchanges exchanges, QObject* parent)
    : QObject(parent), m_getChanges(std::move(changes)), m_getExchanges(std::move(exchanges)) {}

void ActivityDetailHolder::setState(ActivityDetailState state) {
    m_state = std::move(state);
    Q_EMIT changed();
}

void ActivityDetailHolder::fetch(QString categoryKey, std::optional<qint64> profileId) {
    m_category = std::move(categoryKey);
    m_profile = profileId;
    m_page = 1;
    m_filters = {};
    m_changes.clear();
    // Raising the counter makes coroutines still waiting from an earlier fetch fail their check,
    // so an old category's page cannot land in the new one.
    const quint64 generation = ++m_generation;
    ActivityDetailState loading;
    loading.status = LoadStatus::loading;
    // Names outlive a fetch: once some are stored they are shown at once and not requested again.
    loading.exchangeNames = m_names;
    loading.exchangesLoading = m_names.isEmpty();
    setState(std::move(loading));
    [[maybe_unused]] auto fetching =
        runFetch(QPointer<ActivityDetailHolder>(this), generation, m_names.isEmpty() && bool(m_getExchanges));
}

// Static with a guarded pointer because the holder may be destroyed while the coroutine is
// suspended. `self` has to be tested again after each co_await before it is used.
QCoro::Task<> ActivityDetailHolder::runFetch(QPointer<ActivityDetailHolder> self, quint64 generation, bool names) {
    std::optional<QCoro::Task<Result<QStringList>>> namesTask;
    if (names)
        namesTask.emplace(self->m_getExchanges());
    // QCoro tasks start when called, so the names and the page are requested side by side although
    // they are awaited one after the other.
    auto pageTask = self->m_getChanges(self->m_category, 1, self->m_profile);
    if (namesTask) {
        const Result<QStringList> read = co_await *namesTask;
        // There is no generation check here, since the request for names takes neither category
        // nor profile. The test for an empty list stops two overlapping fetches from storing the
        // names twice. A failed read of names is passed over and the page still loads.
        if (self && read.isOk() && self->m_names.isEmpty()) {
            for (const QString& name : read.value())
                if (!name.trimmed().isEmpty())
                    self->m_names.append(name.trimmed());
        }
    }
    const Result<ProfileActivityChangePage> page = co_await pageTask;
    if (!self || self->m_generation != generation)
        co_return;
    if (page.isFailure()) {
        ActivityDetailState error;
        error.status = LoadStatus::failure;
        error.message = page.failure().message();
        error.exchangeNames = self->m_names;
        self->setState(std::move(error));
        co_return;
    }
    self->m_changes = page.value().records;
    self->m_page = page.value().pageNumber;
    self->m_serverHasNext = page.value().hasNextPage;
    self->m_serverTotal = page.value().totalRecordCount;
    self->emitMapped(false);
}

void ActivityDetailHolder::filter(ActivityDetailFilters filters) {
    m_filters = std::move(filters);
    // During a load the filters are just stored; runFetch applies them through emitMapped when the
    // page arrives.
    if (m_state.status == LoadStatus::loaded)
        emitMapped(false);
}

void ActivityDetailHolder::loadMore() {
    if (!m_serverHasNext || m_state.status != LoadStatus::loaded || m_state.isLoadingMore || !m_state.hasMore)
        return;
    emitMapped(true);
    [[maybe_unused]] auto loading = runMore(QPointer<ActivityDetailHolder>(this), m_generation);
}

QCoro::Task<> ActivityDetailHolder::runMore(QPointer<ActivityDetailHolder> self, quint64 generation) {
    auto request = self->m_getChanges(self->m_category, self->m_page + 1, self->m_profile);
    const Result<ProfileActivityChangePage> page = co_await request;
    if (!self || self->m_generation != generation)
        co_return;
    // A failed page leaves the rows, page number and server flag as they were, so the same page
    // can be asked for again. The emit below runs either way and ends the loading mark.
    if (page.isOk()) {
        self->m_changes.append(page.value().records);
        self->m_page = page.value().pageNumber;
        self->m_serverHasNext = page.value().hasNextPage;
        self->m_serverTotal = page.value().totalRecordCount;
    }
    self->emitMapped(false);
}

void ActivityDetailHolder::emitMapped(bool loadingMore) {
    const QList<const ProfileActivityChange*> visible = activityVisibleChanges(m_changes, m_filters);
    // With 100 changes loaded of 240 on the server and 7 matching the filter, the total shown is 7
    // and hasMore is false. Clearing the filter brings back 240 and the server's flag.
    const bool filtering = m_filters.range || (m_filters.exchange && !m_filters.exchange->trimmed().isEmpty());
    ActivityDetailState s;
    s.status = LoadStatus::loaded;
    s.rows.reserve(visible.size());
    for (const ProfileActivityChange* c : visible)
        s.rows.append(activityDisplayRow(m_category, *c));
    // Each visible change adds one row to both lists, so equal indexes refer to the same change.
    // For other categories the optionals stay unset.
    if (m_category == u"trade_margin") {
        QList<ActivityDisplayRow> intraday, carry;
        for (const ProfileActivityChange* c : visible) {
            auto [i, cf] = tradeMarginDisplayRows(*c);
            intraday.append(std::move(i));
            carry.append(std::move(cf));
        }
        s.intradayRows = std::move(intraday);
        s.carryForwardRows = std::move(carry);
    }
    // While a local filter is on, the total counts the matches and no further page is read.
    s.total = filtering ? visible.size() : m_serverTotal;
    s.hasMore = m_serverHasNext && !filtering;
    s.isLoadingMore = loadingMore;
    s.exchangeNames = m_names;
    setState(std::move(s));
}

} // namespace brakenvale
