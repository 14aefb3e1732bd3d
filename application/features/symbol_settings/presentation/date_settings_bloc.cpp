/*
 * Runs the loads and the bulk update behind the date settings rows and emits one state for each
 * step. A load stores the exchange and search in members, which later pages, searches and updates
 * then reuse. Page 1 and updates open a new generation in m_loads, while a further page joins the
 * current one, so an answer that comes after a newer request is dropped. An update ends in a
 * success state and then queues a reload of page 1. After each wait the emitter is checked before
 * anything is emitted.
 */
#include "features/symbol_settings/presentation/date_settings_bloc.h"

#include "core/network/acting_form.h"
#include "core/utils/json_readers.h"

namespace brakenvale::symbol_settings {

DateSettingsBloc::DateSettingsBloc(std::shared_ptr<DateSettingsRepository> repository, ExchangeNames exchangeNames,
                                   QObject* parent)
    : Bloc(DateSettingsState{}, parent), m_repository(std::move(repository)), m_exchangeNames(std::move(exchangeNames)),
      m_loads(this) {
    on<LoadDateSettingsExchangesEvent>(
        [this](LoadDateSettingsExchangesEvent, Emitter<DateSettingsState> emit) -> QCoro::Task<> {
            // Taken before the loading flag goes up, so both early exits return to the exchange
            // choice without it. Rows are not part of this state.
            const DateSettingsState before = exchangeFields(LoadStatus::initial);
            DateSettingsState loading = state();
            loading.isLoadingExchanges = true;
            emit(loading);
            if (!m_exchangeNames) {
                emit(before);
                co_return;
            }
            auto reading = m_exchangeNames();
            const Result<QStringList> names = co_await reading;
            if (!emit.isActive())
                co_return;
            if (names.isFailure()) {
                DateSettingsState error = before;
                error.status = LoadStatus::failure;
                error.isLoadingExchanges = false;
                error.errorMessage = names.failure().message().isEmpty() ? QStringLiteral("Failed to load exchanges.")
                                                                         : names.failure().message();
                emit(error);
                co_return;
            }
            // Starts from the defaults: status initial, no rows and no messages. Names are trimmed
            // and blank ones skipped, but a repeated name stays repeated.
            DateSettingsState ready;
            for (const QString& name : names.value())
                if (!name.trimmed().isEmpty())
                    ready.exchanges.append(name.trimmed());
            emit(ready);
        });
    on<LoadDateSettingsEvent>([this](LoadDateSettingsEvent event, Emitter<DateSettingsState> emit) -> QCoro::Task<> {
        // Both members must be set before fetchPage(), which reads them instead of taking them as
        // arguments.
        m_exchange = event.exchange;
        m_search = event.search.trimmed();
        emit(exchangeFields(LoadStatus::loading));
        auto fetching = fetchPage(1, false, emit);
        co_await fetching;
    });
    // At most one further page at a time: the guard is set before the first wait.
    on<LoadNextDateSettingsPageEvent>(
        [this](LoadNextDateSettingsPageEvent, Emitter<DateSettingsState> emit) -> QCoro::Task<> {
            const DateSettingsState* current = loaded();
            if (!current || current->isPageLoading || !current->hasMore)
                co_return;
            // Copying the loaded state keeps the rows in place while the next page is on its way.
            // The old page failure is cleared so that it is not reported a second time.
            DateSettingsState more = *current;
            more.isPageLoading = true;
            more.pageFailure.reset();
            const int next = more.page + 1;
            emit(more);
            auto fetching = fetchPage(next, true, emit);
            co_await fetching;
        });
    on<DateSettingsSearchChangedEvent>([this](DateSettingsSearchChangedEvent event, Emitter<DateSettingsState>) {
        m_search = event.query.trimmed();
        // With no exchange loaded yet there is nothing to search, so the text is only stored.
        if (!m_exchange.isEmpty())
            add(LoadDateSettingsEvent{m_exchange, m_search});
    });
    on<UpdateDateSettingsEvent>([this](UpdateDateSettingsEvent event,
                                       Emitter<DateSettingsState> emit) -> QCoro::Task<> {
        // The exchange choice is captured before the wait and serves the loading, failure and
        // success states alike. None of them carries rows.
        const DateSettingsState fields = exchangeFields(LoadStatus::loading);
        const RequestTicket ticket = m_loads.begin(); // an update supersedes any page still loading
        emit(fields);
        std::shared_ptr<DateSettingsRepository> repository = m_repository;
        auto sending = repository->updateDateSettings(m_exchange, event.symbolIds, event.dates);
        const Result<bool> sent = co_await sending;
        if (!emit.isActive())
            co_return;
        if (sent.isFailure()) {
            DateSettingsState error = fields;
            error.status = LoadStatus::failure;
            error.errorMessage = sent.failure().message();
            emit(error);
            co_return;
        }
        DateSettingsState success = fields;
        success.status = LoadStatus::loaded;
        // Pressed again after an outcome not known, the answer is the earlier press's update.
        success.successMessage = ActingForm::toldOfAnswer(emit.form(), QStringLiteral("Settings updated successfully"),
                                                          QStringLiteral("updated these dates"));
        emit(success);
        // Queued after the success state, so that the message goes out before the reload's loading
        // state replaces it.
        add(LoadDateSettingsEvent{m_exchange, m_search});
        (void)ticket;
    });
}

// Every field not named here falls back to its default, so rows, page number, search and messages
// are dropped.
DateSettingsState DateSettingsBloc::exchangeFields(LoadStatus status) const {
    return DateSettingsState{
        .status = status, .exchanges = state().exchanges, .isLoadingExchanges = state().isLoadingExchanges};
}

QCoro::Task<> DateSettingsBloc::fetchPage(int pageNumber, bool append, Emitter<DateSettingsState> emit) {
    // A further page must not open a generation of its own: it belongs to the list already shown,
    // and goes stale with it.
    const RequestTicket ticket = append ? m_loads.latest() : m_loads.begin();
    std::shared_ptr<DateSettingsRepository> repository = m_repository;
    auto reading = repository->getDateSettings(m_exchange, pageNumber, m_search);
    const Result<PagedListResult<DateSetting>> page = co_await reading;
    // A newer exchange, search or update: this page is no one's.
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    // Read again after the wait, since the state may have changed meanwhile.
    const DateSettingsState* current = loaded();
    if (page.isFailure()) {
        if (append && current) {
            DateSettingsState kept = *current;
            kept.isPageLoading = false;
            kept.pageFailure = page.failure().message();
            emit(kept);
            co_return;
        }
        DateSettingsState error = exchangeFields(LoadStatus::failure);
        error.errorMessage = page.failure().message();
        emit(error);
        co_return;
    }
    const PagedListResult<DateSetting>& got = page.value();
    DateSettingsState next = exchangeFields(LoadStatus::loaded);
    if (append && current) {
        const auto idOf = [](const DateSetting& row) { return std::optional<QString>(row.id); };
        next.settings = appendPagedItems(current->settings, got.items, idOf);
    } else {
        next.settings = got.items;
    }
    // The server's own flag wins, then its total, then a guess by page size. With a total of 250,
    // page 2 gives 200 < 250 and more follows; page 3 gives 300 and the paging ends. With neither,
    // 100 items mean one more request and 99 end it.
    if (got.hasNextPage)
        next.hasMore = *got.hasNextPage;
    else if (got.totalRecordCount)
        next.hasMore = pageNumber * kPageSize < *got.totalRecordCount;
    else
        next.hasMore = got.itemCount >= kPageSize;
    // A further page that brought no row new to the list ends the paging (bounded).
    if (append && current && next.settings.size() == current->settings.size())
        next.hasMore = false;
    next.page = pageNumber;
    next.search = m_search;
    emit(std::move(next));
}

} // namespace brakenvale::symbol_settings
