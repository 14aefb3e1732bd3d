/*
 * Holds the state of the bill summary: the closed periods, the chosen filters and the rows loaded
 * page by page. The initial read picks a period and queues a data load; Reset does the same after
 * clearing the filters. Selecting a period or user only stores the choice, which the next load
 * sends along. The tickets of m_rows keep the list consistent: a load or reset begins a new one,
 * and a further page joins the latest, so that pages of an abandoned list are not added.
 */
#include "features/settlement_reports/presentation/users_bill_summary_bloc.h"

#include "core/state/read_into_state.h"

namespace brakenvale {

namespace {

// Empties the list together with its paging data, so no next page can be requested for rows that
// are gone. Filters, loading flags and the error are left to the caller.
void summaryClear(UsersBillSummaryState& s) {
    s.summaryData.clear();
    s.totalRecordCount = 0;
    s.pageNumber = 0;
    s.hasNextPage = false;
}

} // namespace

std::optional<SettlementPeriod> UsersBillSummaryState::selectedPeriod() const {
    return periodWithId(periods, selectedPeriodId);
}

UsersBillSummaryBloc::UsersBillSummaryBloc(std::shared_ptr<BillSummaryUseCase> getData,
                                           std::shared_ptr<SettlementPeriodsUseCase> getPeriods, QObject* parent)
    : Bloc(UsersBillSummaryState{}, parent), m_getData(std::move(getData)), m_getPeriods(std::move(getPeriods)) {
    on<LoadBillSummaryInitialEvent>(
        [this](LoadBillSummaryInitialEvent, Emit emit) { return onInitial(std::move(emit)); });
    // The rows on show stay until a load replaces them; only the error goes, since it may have
    // been the request to select a period.
    on<SelectBillSummaryPeriodEvent>([](SelectBillSummaryPeriodEvent event, Emit emit) {
        emit.update([&](UsersBillSummaryState s) {
            s.selectedPeriodId = event.periodId;
            s.error.reset();
            return s;
        });
    });
    on<SelectBillSummaryUserEvent>([](SelectBillSummaryUserEvent event, Emit emit) {
        emit.update([&](UsersBillSummaryState s) {
            // A blank name clears the profile id too, even if the event carries one. Requests
            // filter by the id alone, so a leftover id would narrow the list with no user shown as
            // chosen.
            if (!event.username || event.username->trimmed().isEmpty()) {
                s.selectedUsername.reset();
                s.selectedProfileId.reset();
            } else {
                s.selectedUsername = event.username;
                s.selectedProfileId = event.profileId;
            }
            s.error.reset();
            return s;
        });
    });
    on<LoadBillSummaryDataEvent>([this](LoadBillSummaryDataEvent, Emit emit) { return onLoad(std::move(emit)); });
    on<LoadMoreBillSummaryEvent>([this](LoadMoreBillSummaryEvent, Emit emit) { return onLoadMore(std::move(emit)); });
    on<ResetBillSummaryFiltersEvent>([this](ResetBillSummaryFiltersEvent, Emit emit) {
        m_rows.begin(); // pages still on their way belong to the filters being reset
        emit.update([](UsersBillSummaryState s) {
            s.selectedPeriodId = firstPeriodId(s.periods);
            s.selectedUsername.reset();
            s.selectedProfileId.reset();
            summaryClear(s);
            s.isLoadingSummary = false;
            s.isLoadingMore = false;
            s.error.reset();
            return s;
        });
        // Without any closed period there is nothing to load, and the cleared state stands.
        if (emit.isActive() && state().selectedPeriodId)
            add(LoadBillSummaryDataEvent{});
    });
}

QCoro::Task<> UsersBillSummaryBloc::onInitial(Emit emit) {
    auto reading = readIntoState(
        emit,
        StateReadFields<UsersBillSummaryState>{&UsersBillSummaryState::isLoadingPeriods, &UsersBillSummaryState::error,
                                               "Failed to load settlement periods."},
        std::nullopt, [this] { return (*m_getPeriods)(NoParams{}); },
        [](UsersBillSummaryState& s, const QList<SettlementPeriod>& periods) {
            s.periods = closedPeriodsNewestFirst(periods);
            s.selectedPeriodId = firstPeriodId(s.periods);
        });
    // Only a dropped read ends here. After a failed one the selected period decides: if there is
    // none, no load follows and the error stays in view.
    if (co_await reading == StateRead::dropped)
        co_return;
    if (emit.isActive() && state().selectedPeriodId)
        add(LoadBillSummaryDataEvent{});
}

QCoro::Task<> UsersBillSummaryBloc::onLoad(Emit emit) {
    // The ticket is taken before the period is tested, so pages of an earlier list are disowned
    // even when this load ends at once with the error.
    const RequestTicket ticket = m_rows.begin();
    // A copy taken before the wait: the request uses the filters as they were when the load began.
    const UsersBillSummaryState current = state();
    if (!current.selectedPeriodId) {
        emit.update([](UsersBillSummaryState s) {
            s.error = QStringLiteral("Please select a settlement period.");
            summaryClear(s);
            s.isLoadingSummary = false;
            s.isLoadingMore = false;
            return s;
        });
        co_return;
    }
    // The old rows are kept while the first page is fetched again. A further page still under way
    // has just lost its ticket, so its flag is lowered here.
    emit.update([](UsersBillSummaryState s) {
        s.isLoadingSummary = true;
        s.isLoadingMore = false;
        s.error.reset();
        return s;
    });
    auto pending = (*m_getData)(GetBillSummaryDataParams{*current.selectedPeriodId, current.selectedProfileId, 1, 100});
    const Result<UsersBillSummaryPage> page = co_await pending;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    emit.update([&](UsersBillSummaryState s) {
        s.isLoadingSummary = false;
        // On failure the rows go as well, because they may belong to filters other than those now
        // chosen.
        if (!page) {
            summaryClear(s);
            s.error = messageOr(page.failure(), "Failed to load bill summary.");
            return s;
        }
        // The first page replaces the list, whereas onLoadMore appends to it.
        s.summaryData = page.value().rows;
        s.totalRecordCount = page.value().totalRecordCount;
        s.pageNumber = page.value().pageNumber;
        s.hasNextPage = page.value().hasNextPage;
        return s;
    });
}

QCoro::Task<> UsersBillSummaryBloc::onLoadMore(Emit emit) {
    const UsersBillSummaryState current = state();
    // Repeated offers are harmless: while a page or the whole list is loading, or after the last
    // page, the event does nothing.
    if (!current.selectedPeriodId || !current.hasNextPage || current.isLoadingMore || current.isLoadingSummary)
        co_return;
    // The page number in the state is the last one received, so after page 1 this asks for page 2.
    // A failed read does not advance it, and the same page can be asked for again.
    const GetBillSummaryDataParams params{*current.selectedPeriodId, current.selectedProfileId, current.pageNumber + 1,
                                          100};
    auto reading = readIntoState(
        emit,
        StateReadFields<UsersBillSummaryState>{&UsersBillSummaryState::isLoadingMore, &UsersBillSummaryState::error,
                                               "Failed to load more records."},
        m_rows.latest(), [this, params] { return (*m_getData)(params); },
        [](UsersBillSummaryState& s, const UsersBillSummaryPage& page) {
            // With 100 rows shown and 40 arriving the list holds 140, the first row unchanged,
            // which is how the dialog recognises an extension.
            s.summaryData.append(page.rows);
            s.totalRecordCount = page.totalRecordCount;
            s.pageNumber = page.pageNumber;
            s.hasNextPage = page.hasNextPage;
        });
    co_await reading;
}

} // namespace brakenvale
