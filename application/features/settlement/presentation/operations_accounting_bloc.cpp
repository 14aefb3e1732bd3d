/*
 * Runs the accounting screen's state: it reads the periods, pages through the summaries, and sends
 * a recognition. The initial load picks a period and then queues the first summary page; a
 * successful recognition queues a reload the same way. First and further pages share
 * fetchSummary(), which differs only in replacing or appending rows. Each handler that empties the
 * table begins a new ticket on m_rowsQuery and resets both loading flags itself, because a voided
 * fetch returns without touching the state.
 */
#include "features/settlement/presentation/operations_accounting_bloc.h"

#include "core/network/acting_form.h"
#include "core/state/read_into_state.h"
#include "core/utils/json_readers.h"

#include <QMap>

#include <algorithm>

namespace brakenvale {

namespace {

// Rows, totals and paging go together: with hasNextPage false, onLoadMore() does nothing until a
// first page has landed. Selections, filter options and the remark are left alone.
void accountingClearRows(OperationsAccountingState& s) {
    s.rows.clear();
    s.totals = {};
    s.totalRecordCount = 0;
    s.pageNumber = 0;
    s.hasNextPage = false;
}

// Period 42 gives "recognize-42". The initial load and a period change both use it, so they
// propose the same text.
QString accountingRemarkFor(qint64 periodId) {
    return QStringLiteral("recognize-") + QString::number(periodId);
}

} // namespace

std::optional<SettlementPeriod> OperationsAccountingState::selectedPeriod() const {
    return periodWithId(periods, selectedPeriodId);
}

// Empty when no filter is set, and also when the chosen id is not among the options gathered so
// far.
std::optional<QString> OperationsAccountingState::selectedMainMasterLabel() const {
    if (!selectedMainMasterProfileId)
        return std::nullopt;
    for (const MainMasterFilterOption& option : mainMasterOptions)
        if (option.rootMasterProfileId == *selectedMainMasterProfileId)
            return option.label;
    return std::nullopt;
}

QList<MainMasterFilterOption> mergeMainMasterOptions(const QList<MainMasterFilterOption>& options,
                                                     const QList<SettlementRootSummaryModel>& rows) {
    // Keyed by id, so each root master appears once: an option 7 "old" and a row 7 "new" end as 7
    // "new".
    QMap<qint64, QString> byId;
    for (const MainMasterFilterOption& option : options)
        byId.insert(option.rootMasterProfileId, option.label);
    for (const SettlementRootSummaryModel& row : rows)
        if (row.rootMasterProfileId > 0)
            byId.insert(row.rootMasterProfileId, row.username);
    QList<MainMasterFilterOption> merged;
    merged.reserve(byId.size());
    for (auto it = byId.cbegin(); it != byId.cend(); ++it)
        merged.append({it.key(), it.value()});
    // The map yields ascending ids and the sort is stable, so labels equal but for case stay in id
    // order: "abc" with id 3 comes before "ABC" with id 9.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const MainMasterFilterOption& a, const MainMasterFilterOption& b) {
                         return a.label.compare(b.label, Qt::CaseInsensitive) < 0;
                     });
    return merged;
}

OperationsAccountingBloc::OperationsAccountingBloc(std::shared_ptr<GetSettlementPeriodsUseCase> getPeriods,
                                                   std::shared_ptr<RecognizeSettlementBooks> recognize,
                                                   std::shared_ptr<GetSettlementRootSummaries> getSummaries,
                                                   QObject* parent)
    : Bloc(OperationsAccountingState{}, parent), m_getPeriods(std::move(getPeriods)), m_recognize(std::move(recognize)),
      m_getSummaries(std::move(getSummaries)) {
    on<LoadOperationsAccountingInitialEvent>(
        [this](LoadOperationsAccountingInitialEvent, Emit emit) { return onInitial(std::move(emit)); });
    on<SelectOperationsAccountingPeriodEvent>([this](SelectOperationsAccountingPeriodEvent event, Emit emit) {
        // The table stays empty until the next load: pages still on their way are voided too.
        m_rowsQuery.begin();
        emit.update([&](OperationsAccountingState s) {
            s.selectedPeriodId = event.periodId;
            // A new period overwrites the remark, even one typed by the user; clearing the period
            // leaves it as it is.
            if (event.periodId)
                s.remark = accountingRemarkFor(*event.periodId);
            accountingClearRows(s);
            // The voided fetch will not lower these flags, so they would stay raised if they were
            // not reset here.
            s.isLoadingData = false;
            s.isLoadingMore = false;
            s.recognizeMessage.reset();
            s.recognizedByEarlierPress = false;
            s.error.reset();
            return s;
        });
    });
    // The remark plays no part in reading the rows, so no page is voided.
    on<UpdateOperationsAccountingRemarkEvent>([](UpdateOperationsAccountingRemarkEvent event, Emit emit) {
        emit.update([&](OperationsAccountingState s) {
            s.remark = event.remark;
            return s;
        });
    });
    on<SelectOperationsAccountingMainMasterEvent>([this](SelectOperationsAccountingMainMasterEvent event, Emit emit) {
        m_rowsQuery.begin(); // rows of the previous filter never land
        // Unlike a period change, this keeps the remark and the last recognition message.
        emit.update([&](OperationsAccountingState s) {
            s.selectedMainMasterProfileId = event.rootMasterProfileId;
            accountingClearRows(s);
            s.isLoadingData = false;
            s.isLoadingMore = false;
            s.error.reset();
            return s;
        });
    });
    // A second press while onSubmit() is still waiting is dropped, so it does not send a second
    // recognition.
    on<SubmitRecognizeSettlementEvent>(
        [this](SubmitRecognizeSettlementEvent, Emit emit) { return onSubmit(std::move(emit)); }, EventRule::droppable);
    on<LoadOperationsAccountingSummaryEvent>(
        [this](LoadOperationsAccountingSummaryEvent, Emit emit) { return onLoadSummary(std::move(emit)); });
    // Load and reload take the same path: both empty the table and start again at page 1.
    on<ReloadOperationsAccountingSummaryEvent>(
        [this](ReloadOperationsAccountingSummaryEvent, Emit emit) { return onLoadSummary(std::move(emit)); });
    on<LoadMoreOperationsAccountingEvent>(
        [this](LoadMoreOperationsAccountingEvent, Emit emit) { return onLoadMore(std::move(emit)); });
    // Clears the filter before the load is queued, because fetchSummary() takes the filter from
    // the state. The period and the remark stay.
    on<ResetOperationsAccountingFiltersEvent>([this](ResetOperationsAccountingFiltersEvent, Emit emit) {
        m_rowsQuery.begin();
        emit.update([](OperationsAccountingState s) {
            s.search.clear();
            s.selectedMainMasterProfileId.reset();
            accountingClearRows(s);
            s.isLoadingData = false;
            s.isLoadingMore = false;
            s.error.reset();
            return s;
        });
        if (emit.isActive())
            add(LoadOperationsAccountingSummaryEvent{});
    });
}

// The member pointers tell readIntoState() which flag and which error field to work on, and the
// lambda puts the periods into the state. The summaries follow only if the state then holds a
// period.
QCoro::Task<> OperationsAccountingBloc::onInitial(Emit emit) {
    auto reading = readIntoState(
        emit,
        StateReadFields<OperationsAccountingState>{&OperationsAccountingState::isLoadingPeriods,
                                                   &OperationsAccountingState::error,
                                                   "Failed to load settlement periods."},
        m_periodsQuery.begin(), [this] { return (*m_getPeriods)(NoParams{}); },
        [](OperationsAccountingState& s, const QList<SettlementPeriod>& periods) {
            s.periods = closedPeriodsNewestFirst(periods);
            if (s.periods.isEmpty()) {
                // Without a closed period nothing stays selected, so a submit stops at its period
                // check.
                s.selectedPeriodId.reset();
                s.remark.clear();
            } else {
                // The list is sorted newest first, so the first entry is the newest closed period.
                s.selectedPeriodId = s.periods.first().settlementPeriodId;
                s.remark = accountingRemarkFor(s.periods.first().settlementPeriodId);
            }
        });
    if (co_await reading == StateRead::dropped)
        co_return;
    if (emit.isActive() && !state().periods.isEmpty())
        add(LoadOperationsAccountingSummaryEvent{});
}

QCoro::Task<> OperationsAccountingBloc::onLoadSummary(Emit emit) {
    // Voids earlier pages, a further page still on its way included; that is why isLoadingMore is
    // lowered below as well.
    const RequestTicket ticket = m_rowsQuery.begin();
    emit.update([](OperationsAccountingState s) {
        s.isLoadingData = true;
        s.isLoadingMore = false;
        s.error.reset();
        accountingClearRows(s);
        return s;
    });
    auto fetching = fetchSummary(emit, false, 1, ticket);
    co_await fetching;
}

QCoro::Task<> OperationsAccountingBloc::onLoadMore(Emit emit) {
    const OperationsAccountingState current = state();
    // One page at a time: a further page needs a finished first page that announced more, and no
    // other read of rows under way.
    if (!current.hasNextPage || current.isLoadingMore || current.isLoadingData)
        co_return;
    // Takes the current ticket and begins none: the page belongs to the list on screen and is
    // voided with it by the next filter change or reload.
    const RequestTicket ticket = m_rowsQuery.latest();
    emit.update([](OperationsAccountingState s) {
        s.isLoadingMore = true;
        s.error.reset();
        return s;
    });
    // Counts on from the page number the server gave: after page 2 it asks for 3.
    auto fetching = fetchSummary(emit, true, int(current.pageNumber + 1), ticket);
    co_await fetching;
}

QCoro::Task<> OperationsAccountingBloc::fetchSummary(Emit emit, bool append, int page, RequestTicket ticket) {
    GetSettlementRootSummariesParams params;
    params.rootMasterProfileId = state().selectedMainMasterProfileId;
    params.pageNumber = page;
    params.pageSize = kPageSize;
    auto pending = (*m_getSummaries)(params);
    const Result<SettlementRootSummaryPage> read = co_await pending;
    // Nothing to tidy up here: whoever began the newer ticket has already set the loading flags.
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    emit.update([&](OperationsAccountingState s) {
        s.isLoadingData = false;
        s.isLoadingMore = false;
        if (!read) {
            s.error = messageOr(read.failure(), "Failed to load settlement summaries.");
            // A failed first page leaves an empty table. A failed further page keeps the rows and
            // the page number, so after page 2 a failed request for page 3 can be repeated as page
            // 3.
            if (!append)
                accountingClearRows(s);
            return s;
        }
        const SettlementRootSummaryPage& got = read.value();
        // A further page that repeats a root master already shown replaces that row: the table
        // keys its rows by root master.
        s.rows = append ? appendPagedItems(s.rows, got.rows,
                                           [](const SettlementRootSummaryModel& row) {
                                               // Rows with an id of 0 or below have no key to be
                                               // matched by.
                                               return row.rootMasterProfileId > 0
                                                          ? std::optional<qint64>(row.rootMasterProfileId)
                                                          : std::nullopt;
                                           })
                        : got.rows;
        // Options are gathered only from unfiltered reads, and from the rows of all pages loaded
        // so far.
        if (!s.selectedMainMasterProfileId)
            s.mainMasterOptions = mergeMainMasterOptions(s.mainMasterOptions, s.rows);
        // Totals and counts are those of the latest answer; they are not added up over the pages.
        s.totals = got.totals;
        s.totalRecordCount = got.totalRecordCount;
        s.pageNumber = got.pageNumber;
        s.hasNextPage = got.hasNextPage;
        return s;
    });
}

QCoro::Task<> OperationsAccountingBloc::onSubmit(Emit emit) {
    // A copy taken at the press: the period, remark and filter sent are these, even if the user
    // changes them while the request runs.
    const OperationsAccountingState current = state();
    if (current.isRecognizing)
        co_return;
    if (!current.selectedPeriodId) {
        emit.update([](OperationsAccountingState s) {
            s.error = QStringLiteral("Please select a settlement period.");
            return s;
        });
        co_return;
    }
    // Spaces alone count as no comment. The trimmed text is sent; the field in the state keeps
    // what was typed.
    const QString remark = current.remark.trimmed();
    if (remark.isEmpty()) {
        emit.update([](OperationsAccountingState s) {
            s.error = QStringLiteral("Please enter a comment.");
            return s;
        });
        co_return;
    }
    // The flag is raised only after both checks have passed, so an early return never leaves it
    // set. The last outcome is wiped so that it is not taken for this one's.
    emit.update([](OperationsAccountingState s) {
        s.isRecognizing = true;
        s.error.reset();
        s.recognizeMessage.reset();
        s.recognizedByEarlierPress = false;
        return s;
    });
    RecognizeSettlementBooksParams params{*current.selectedPeriodId, remark, current.selectedMainMasterProfileId};
    auto sending = (*m_recognize)(params);
    const Result<QString> sent = co_await sending;
    if (!emit.isActive())
        co_return;
    // Submitted again after an outcome not known, the answer is the earlier press's recognition.
    const bool earlier = sent && ActingForm::answeredEarlierPress(emit.form());
    emit.update([&](OperationsAccountingState s) {
        // Lowered on success and on failure alike, so a failed recognition can be submitted again.
        s.isRecognizing = false;
        if (sent) {
            s.recognizeMessage = ActingForm::toldOfAnswer(earlier, sent.value(),
                                                          QStringLiteral("recognized these settlement cash books"));
            s.recognizedByEarlierPress = earlier;
        } else {
            s.error = messageOr(sent.failure(), "Failed to recognize settlement cash books.");
        }
        return s;
    });
    // The reload empties the rows and the error but does not touch recognizeMessage, so the
    // success text stays while the table fills again.
    if (sent && emit.isActive())
        add(ReloadOperationsAccountingSummaryEvent{});
}

} // namespace brakenvale
