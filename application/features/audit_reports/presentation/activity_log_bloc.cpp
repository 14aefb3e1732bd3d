/*
 * Holds the state of the activity report and fills it from an injected fetch function. load
 * replaces everything with the first page for today, and loadNextPage appends the following page
 * to a loaded list. Both take a request ticket before waiting and drop the reply if it is no
 * longer current. State changes go through emitState, which stores the new state before it
 * signals. The registration at the end binds the fetch function to the repository.
 */
#include "features/audit_reports/presentation/activity_log_bloc.h"

#include "core/di/service_registry.h"
#include "features/audit_reports/domain/activity_report_repository.h"

namespace brakenvale {

ActivityReportBloc::ActivityReportBloc(Fetch fetch, std::function<QDate()> today, QObject* parent)
    : QObject(parent), m_fetch(std::move(fetch)), m_today(std::move(today)), m_requests(this) {}

void ActivityReportBloc::emitState(ActivityReportState state) {
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

QCoro::Task<void> ActivityReportBloc::load() {
    const RequestTicket ticket = m_requests.begin();
    emitState(ActivityReportState{.status = LoadStatus::loading});
    // Read once and kept in the state as both bounds, so later pages ask for the same day even
    // when midnight passes in between.
    const QDate today = m_today();
    auto request = m_fetch(today, today, 1);
    Result<ActivityReportPage> reply = co_await request;
    if (!ticket.isCurrent())
        co_return;
    if (reply.isFailure()) {
        // Built afresh, so rows from an earlier load do not remain beside the error.
        emitState(ActivityReportState{.status = LoadStatus::failure, .errorMessage = reply.failure().message()});
        co_return;
    }
    const ActivityReportPage& page = reply.value();
    ActivityReportState loaded{.status = LoadStatus::loaded};
    loaded.reports = page.records;
    loaded.from = today;
    loaded.to = today;
    loaded.totalRecordCount = page.totalRecordCount;
    loaded.currentPageNumber = page.pageNumber;
    loaded.hasNextPage = page.hasNextPage;
    emitState(std::move(loaded));
}

QCoro::Task<void> ActivityReportBloc::loadNextPage() {
    if (m_state.status != LoadStatus::loaded || !m_state.hasNextPage || m_state.isLoadingMore || m_state.isLoading)
        co_return;
    ActivityReportState asked = m_state;
    asked.isLoadingMore = true;
    // A next page belongs to the list it was asked for: a reload begun meanwhile drops it.
    const RequestTicket ticket = m_requests.latest();
    // Emitted before the request so that a second call made during the wait returns at the guard
    // above.
    emitState(asked);
    auto request = m_fetch(asked.from, asked.to, asked.currentPageNumber + 1);
    Result<ActivityReportPage> reply = co_await request;
    if (!ticket.isCurrent())
        co_return;
    if (m_state.status != LoadStatus::loaded)
        co_return;
    // Starts from the current state. If the reply failed, only the loading mark is cleared: the
    // rows and page number stay, and the same page can be requested again.
    ActivityReportState next = m_state;
    next.isLoadingMore = false;
    if (reply.isOk()) {
        const ActivityReportPage& page = reply.value();
        next.reports += page.records;
        next.totalRecordCount = page.totalRecordCount;
        next.currentPageNumber = page.pageNumber;
        next.hasNextPage = page.hasNextPage;
    }
    emitState(std::move(next));
}

void registerActivityLogServices(ServiceRegistry& sl) {
    // The factory keeps this pointer and runs later, so the registry must outlive it.
    ServiceRegistry* registry = &sl;
    sl.registerFactory<ActivityReportBloc>([registry] {
        std::shared_ptr<ActivityReportRepository> source = registry->get<ActivityReportRepository>();
        // The fetch function holds a shared pointer to the repository, which keeps it alive as
        // long as the bloc may call it.
        return std::make_shared<ActivityReportBloc>(
            [source](QDate from, QDate to, int page) { return source->getActivityReport(from, to, page); });
    });
}

} // namespace brakenvale
