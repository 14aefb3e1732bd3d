/*
 * Answers the exchange settings events by checking input, calling the repository and putting the
 * outcome into one shared state that the tabs draw from. Exchange writes end in
 * reloadExchangeList(), which shows the fresh rows, the message and the end of the busy mark in a
 * single state change. Request tickets tell an answer that a newer read has overtaken, so it
 * cannot replace newer rows. After each wait a handler checks that its emitter is still active
 * before it touches the state or the members. Symbol writes clear the lookup cache instead of
 * reading the exchange list again.
 */
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"

#include "features/exchange_settings/domain/exchange_settings_repository.h"
#include "features/exchange_settings/domain/symbol_lookup_cache.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc_support.h"

#include "core/network/acting_form.h"
#include "features/symbol_settings/domain/symbol_master_source.h"

namespace brakenvale::exchange_settings {

using namespace bloc_support;

ExchangeSettingsBloc::ExchangeSettingsBloc(std::shared_ptr<ExchangeSettingsRepository> repository,
                                           std::shared_ptr<SymbolLookupCacheClearer> symbolCache,
                                           std::shared_ptr<symbol_settings::SymbolMasterSource> symbols,
                                           QObject* parent)
    : Bloc(ExchangeSettingsState{}, parent), m_repository(std::move(repository)), m_symbolCache(std::move(symbolCache)),
      m_symbols(std::move(symbols)) {
    on<LoadExchangeSettingsEvent>([this](LoadExchangeSettingsEvent e, Emit emit) { return onLoadExchanges(e, emit); });
    on<CreateExchangeEvent>([this](CreateExchangeEvent e, Emit emit) { return onCreateExchange(e, emit); });
    on<UpdateExchangeEvent>([this](UpdateExchangeEvent e, Emit emit) { return onUpdateExchange(e, emit); });
    on<DeleteExchangeEvent>([this](DeleteExchangeEvent e, Emit emit) { return onDeleteExchange(e, emit); });
    on<SubmitExchangeSettingsBatchEvent>(
        [this](SubmitExchangeSettingsBatchEvent e, Emit emit) { return runBatch(e.items, emit); });
    // Sequence changes become ordinary batch items, so they share the batch's busy flag, messages
    // and reload.
    on<SubmitExchangeSequenceUpdatesEvent>([this](SubmitExchangeSequenceUpdatesEvent e, Emit emit) {
        QList<QJsonObject> items;
        for (const ExchangeSequenceUpdateItem& item : e.items)
            items.append(buildExchangeSequenceBulkItem(item.exchangeId, item.sequence));
        return runBatch(items, emit);
    });
    on<CreateAdminSymbolEvent>([this](CreateAdminSymbolEvent e, Emit emit) { return onCreateSymbol(e, emit); });
    on<DeleteAdminSymbolEvent>([this](DeleteAdminSymbolEvent e, Emit emit) { return onDeleteSymbol(e, emit); });
    on<LoadMarketTimingsEvent>([this](LoadMarketTimingsEvent e, Emit emit) { return onLoadMarketTimings(e, emit); });
    on<UpdateMarketTimingFiltersEvent>([this](UpdateMarketTimingFiltersEvent e, Emit emit) {
        // The filter is stored before the fetch, because later reads, such as the one after an
        // exchange is deleted, take it from the state.
        exchangeApply(emit, [&e](ExchangeState& s) { s.marketTimingExchangeId = e.exchangeId; });
        return fetchMarketTimings(e.exchangeId, emit);
    });
    on<LoadExchangeSessionSlotsEvent>(
        [this](LoadExchangeSessionSlotsEvent e, Emit emit) { return fetchSessionSlots(e.exchangeId, emit); });
    on<CreateExchangeSessionSlotEvent>(
        [this](CreateExchangeSessionSlotEvent e, Emit emit) { return onCreateSlot(e, emit); });
    on<UpdateExchangeSessionSlotEvent>(
        [this](UpdateExchangeSessionSlotEvent e, Emit emit) { return onUpdateSlot(e, emit); });
    on<DeleteExchangeSessionSlotEvent>(
        [this](DeleteExchangeSessionSlotEvent e, Emit emit) { return onDeleteSlot(e, emit); });
    // Reads again under the filter already in the state, while the filter event below replaces it
    // first.
    on<LoadExchangeHolidaysEvent>(
        [this](LoadExchangeHolidaysEvent, Emit emit) { return fetchHolidays(emit.state().holidayExchangeId, emit); });
    on<UpdateHolidayFiltersEvent>([this](UpdateHolidayFiltersEvent e, Emit emit) {
        exchangeApply(emit, [&e](ExchangeState& s) { s.holidayExchangeId = e.exchangeId; });
        return fetchHolidays(e.exchangeId, emit);
    });
    on<CreateExchangeHolidayEvent>(
        [this](CreateExchangeHolidayEvent e, Emit emit) { return onCreateHoliday(e, emit); });
    on<UpdateExchangeHolidayEvent>(
        [this](UpdateExchangeHolidayEvent e, Emit emit) { return onUpdateHoliday(e, emit); });
    on<DeleteExchangeHolidayEvent>(
        [this](DeleteExchangeHolidayEvent e, Emit emit) { return onDeleteHoliday(e, emit); });
    on<LoadDefaultSymbolsEvent>([this](LoadDefaultSymbolsEvent e, Emit emit) -> QCoro::Task<> {
        const QString name = e.exchange.trimmed();
        if (name.isEmpty()) {
            m_symbolReads.begin(); // a page still in flight belongs to the list cleared here
            exchangeApply(emit, [](ExchangeState& s) {
                s.defaultSymbols.clear();
                s.defaultSymbolsLoading = false;
                s.defaultSymbolsLoadingMore = false;
                s.defaultSymbolsHasNextPage = false;
                s.defaultSymbolsExchange.reset();
                s.defaultSymbolsTotalRecordCount.reset();
                s.errorMessage.reset();
            });
            // This lambda is not itself a coroutine and has to return a task, so it returns one
            // that ends at once. The inner lambda captures nothing, so no capture can dangle.
            return []() -> QCoro::Task<> { co_return; }();
        }
        return fetchDefaultSymbolsPage(name, 1, true, e.showInWatchlist, emit);
    });
    on<LoadNextDefaultSymbolsPageEvent>([this](LoadNextDefaultSymbolsPageEvent, Emit emit) -> QCoro::Task<> {
        // Scroll events can come faster than pages. The request goes out only with an exchange
        // chosen, a further page known and no read running, so with page 3 loaded, two quick
        // events do not both ask for page 4.
        const ExchangeState s = emit.state();
        const QString name = s.defaultSymbolsExchange.value_or(QString()).trimmed();
        if (name.isEmpty() || !s.defaultSymbolsHasNextPage || s.defaultSymbolsLoading || s.defaultSymbolsLoadingMore)
            return []() -> QCoro::Task<> { co_return; }();
        return fetchDefaultSymbolsPage(name, s.defaultSymbolsPageNumber + 1, false, std::nullopt, emit);
    });
    on<UpdateDefaultSymbolWatchlistEvent>(
        [this](UpdateDefaultSymbolWatchlistEvent e, Emit emit) { return onUpdateWatchlist(e, emit); });
    on<BulkUpdateDefaultSymbolWatchlistEvent>(
        [this](BulkUpdateDefaultSymbolWatchlistEvent e, Emit emit) { return onBulkWatchlist(e, emit); },
        EventRule::sequential);
    on<SubmitDefaultSymbolSequenceUpdatesEvent>(
        [this](SubmitDefaultSymbolSequenceUpdatesEvent e, Emit emit) { return onSubmitSymbolSequence(e, emit); });
    on<LoadAdminSymbolsEvent>([this](LoadAdminSymbolsEvent e, Emit emit) {
        // From here on the write watcher at the end of the constructor may read this list again.
        m_adminSymbolsAsked = true;
        exchangeApply(emit, [&e](ExchangeState& s) {
            // An id of 0 or below counts as no exchange, just like a missing one.
            // fetchAdminSymbols() is given only a page number, so the exchange and search must be
            // in the state before it is called.
            s.adminSymbolsExchangeId = e.exchangeId && *e.exchangeId > 0 ? e.exchangeId : std::nullopt;
            s.adminSymbolsSearch = e.search.trimmed();
        });
        return fetchAdminSymbols(1, emit);
    });
    on<LoadNextAdminSymbolsPageEvent>([this](LoadNextAdminSymbolsPageEvent, Emit emit) -> QCoro::Task<> {
        const ExchangeState s = emit.state();
        // The next page is asked for only when one exists and neither a first nor a further page
        // is being read.
        if (s.adminSymbolsLoading || s.adminSymbolsLoadingMore || !s.adminSymbolsHasNext)
            return []() -> QCoro::Task<> { co_return; }();
        return fetchAdminSymbols(s.adminSymbolsPage + 1, emit);
    });
    on<OpenTradeDetailEvent>([this](OpenTradeDetailEvent e, Emit emit) -> QCoro::Task<> {
        // Starting a new ticket first makes any read for the exchange opened before this one out
        // of date, so its symbols cannot land in this view.
        const RequestTicket visit = m_tradeDetailReads.begin();
        // The id is found by name in the loaded exchange records. With no match, or an id of 0,
        // the view still takes the name but shows an error and no symbols, and nothing is
        // requested.
        const std::optional<qint64> id = exchangeIdForName(emit.state().exchangeRecords, e.exchange);
        exchangeApply(emit, [&](ExchangeState& s) {
            s.tradeDetailExchange = e.exchange;
            s.tradeDetailExchangeId = id;
            s.tradeDetailSymbols.clear();
            s.tradeDetailLoading = false;
            if (!id || *id == 0)
                exchangeFailedWith(s, QStringLiteral("Exchange id missing."));
        });
        if (!id || *id == 0)
            return []() -> QCoro::Task<> { co_return; }();
        return fetchTradeDetail(visit, false, emit);
    });
    on<CloseTradeDetailEvent>([this](CloseTradeDetailEvent, Emit emit) {
        // The ticket is not kept; starting it is enough to make a read still in flight out of
        // date, so it cannot refill the symbols cleared below.
        m_tradeDetailReads.begin();
        exchangeApply(emit, [](ExchangeState& s) {
            s.tradeDetailExchange.reset();
            s.tradeDetailExchangeId.reset();
            s.tradeDetailSymbols.clear();
            s.tradeDetailLoading = false;
        });
    });
    // Registered as droppable, the rule under which a second submit sent while one is running is
    // ignored, not queued.
    on<SubmitTradeDetailEvent>([this](SubmitTradeDetailEvent e, Emit emit) { return onSubmitTradeDetail(e, emit); },
                               EventRule::droppable);
    // Symbols saved from whichever screen (an edit, a bulk update, an import on the symbol settings
    // pages, or this page's own edit): the symbol list asked for is read again, under its exchange
    // and search.
    if (m_symbols)
        m_symbols->watchWrites(this, [this] {
            // A write made before the list was first asked for triggers no read, and neither does
            // one after the bloc has closed.
            if (!m_adminSymbolsAsked || isClosed())
                return;
            // Goes through the normal load event, so the list starts again at page 1 even if
            // further pages had been added.
            add(LoadAdminSymbolsEvent{state().adminSymbolsExchangeId, state().adminSymbolsSearch});
        });
}

// The cache is optional; without one this does nothing. It is called only after a symbol write has
// succeeded.
void ExchangeSettingsBloc::clearSymbolCache() {
    if (m_symbolCache)
        m_symbolCache->clearSymbolLookupCache();
}

// Uses two tickets, since page loads and the reloads after writes both fetch this list.
// m_listReads covers both and decides whose rows are kept; m_listLoads covers page loads alone and
// decides who ends the loading status. If load A is running when a write starts reload B, A still
// sets the status to loaded but leaves the rows to B. If a second load C starts instead, A's
// answer is dropped whole.
QCoro::Task<> ExchangeSettingsBloc::onLoadExchanges(LoadExchangeSettingsEvent event, Emit emit) {
    const RequestTicket ticket = m_listReads.begin();
    const RequestTicket load = m_listLoads.begin();
    exchangeApply(emit, [](ExchangeState& s) { s.status = LoadStatus::loading; });
    // The local shared pointer keeps the repository alive during the wait, even if the bloc is
    // destroyed meanwhile.
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto request = repository->getExchangeSettings(1, event.pageSize, event.search);
    const ApiParser<ExchangeSettingsListResponse> reply = co_await request;
    // The emitter is tested first: once it is inactive, nothing further is read or emitted.
    if (!emit.isActive() || !load.isCurrent())
        co_return; // a newer load answers for the page
    const bool current = ticket.isCurrent();
    if (exchangeSucceeded(reply)) {
        exchangeApply(emit, [&reply, current](ExchangeState& s) {
            s.status = LoadStatus::loaded;
            if (current)
                s.exchangeRecords = reply.data->data.records;
        });
    } else {
        const QString error = exchangeErrorText(reply, QStringLiteral("Failed to load exchange settings."));
        // A failed load changes only the status and the message; the rows read earlier stay.
        exchangeApply(emit, [&error](ExchangeState& s) {
            s.status = LoadStatus::failure;
            s.errorMessage = error;
        });
    }
}

namespace {

// An exchange row's update or delete is over.
void exchangeSettleRowWrites(ExchangeState& s) {
    s.exchangeUpdatingId.reset();
    s.exchangeDeletingId.reset();
}

} // namespace

// Last step of an exchange write that the server has already accepted. On success, rows, success
// text and settle() go into one state change, so no state shows old rows with the write marked as
// finished. A failed read reports failureText's case as an error, yet still calls settle(), or the
// form or row would stay busy.
QCoro::Task<> ExchangeSettingsBloc::reloadExchangeList(QString search, QString successText, QString failureText,
                                                       std::function<void(ExchangeSettingsState&)> settle, Emit emit) {
    // Only the shared read ticket is started, not m_listLoads, so a page load in progress can
    // still end its own loading status.
    const RequestTicket ticket = m_listReads.begin();
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    // Without a search 100 records are asked for, with one only 20; both start at page 1.
    auto request = repository->getExchangeSettings(1, search.isEmpty() ? 100 : 20, search);
    const ApiParser<ExchangeSettingsListResponse> reply = co_await request;
    if (!emit.isActive())
        co_return;
    const bool current = ticket.isCurrent();
    if (exchangeSucceeded(reply)) {
        exchangeApply(emit, [&](ExchangeState& s) {
            s.status = LoadStatus::loaded;
            // If a newer read has begun, its rows are awaited instead, but the write is still
            // reported and settled.
            if (current)
                s.exchangeRecords = reply.data->data.records;
            exchangeSucceededWith(s, successText);
            settle(s);
        });
    } else {
        const QString error = exchangeErrorText(reply, failureText);
        exchangeApply(emit, [&](ExchangeState& s) {
            exchangeFailedWith(s, error);
            settle(s);
        });
    }
}

// Blank input is refused before any flag is raised, so the early returns have nothing to undo.
// Name and type are sent trimmed.
QCoro::Task<> ExchangeSettingsBloc::onCreateExchange(CreateExchangeEvent event, Emit emit) {
    const QString name = event.name.trimmed();
    const QString type = event.type.trimmed();
    if (name.isEmpty()) {
        exchangeValidationError(emit, QStringLiteral("Enter an exchange name."));
        co_return;
    }
    if (type.isEmpty()) {
        exchangeValidationError(emit, QStringLiteral("Select an exchange type."));
        co_return;
    }
    exchangeApply(emit, [](ExchangeState& s) {
        s.createExchangeSubmitting = true;
        // Old messages are removed at the start, so a result with the same text as the last one
        // still shows up as a change.
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto create = repository->createExchange(event.schedule, name, event.sequence, type);
    const ApiParser<QString> created = co_await create;
    if (!emit.isActive())
        co_return;
    if (!exchangeSucceeded(created)) {
        const QString error = exchangeErrorText(created, QStringLiteral("Failed to create exchange."));
        // No reload follows a failed create, so the flag has to be lowered here.
        exchangeApply(emit, [&error](ExchangeState& s) {
            s.createExchangeSubmitting = false;
            exchangeFailedWith(s, error);
        });
        co_return;
    }
    // Created again after an outcome not known, the answer is the earlier press's exchange.
    auto reloading = reloadExchangeList(
        event.search,
        ActingForm::toldOfAnswer(emit.form(), exchangeTrimmedOr(*created.data, QStringLiteral("Exchange created.")),
                                 QStringLiteral("created this exchange")),
        QStringLiteral("Exchange created but failed to reload list."),
        [](ExchangeState& s) { s.createExchangeSubmitting = false; }, emit);
    // The submitting flag stays up through the reload as well and is lowered by settle() whether
    // that read succeeds or fails.
    co_await reloading;
}

QCoro::Task<> ExchangeSettingsBloc::onUpdateExchange(UpdateExchangeEvent event, Emit emit) {
    const QString name = event.name.trimmed();
    if (name.isEmpty()) {
        exchangeValidationError(emit, QStringLiteral("Enter an exchange name."));
        co_return;
    }
    // validate() returns the error text when the schedule is unfit and nothing when it is fine.
    if (const std::optional<QString> invalid = event.schedule.validate()) {
        exchangeValidationError(emit, *invalid);
        co_return;
    }
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    // The member pointer names the state field that marks this row as busy. The lambda holds its
    // own copies of the repository, event and name, since it is run from inside the helper.
    auto update = exchangeRowWrite<ExchangeSettingApiRecord>(
        emit, &ExchangeState::exchangeUpdatingId, event.exchangeId, QStringLiteral("Failed to update exchange."),
        [repository, event, name] { return repository->updateExchange(event.exchangeId, event.schedule, name); });
    // An empty result just ends the handler here. After a success the busy mark is still set, and
    // exchangeSettleRowWrites removes it together with the reload's outcome.
    if (!co_await update) // lives: nothing once the emitter is inactive
        co_return;
    co_await reloadExchangeList(event.search,
                                ActingForm::toldOfAnswer(emit.form(), QStringLiteral("Exchange updated."),
                                                         QStringLiteral("updated this exchange")),
                                QStringLiteral("Update succeeded but failed to reload list."), exchangeSettleRowWrites,
                                emit);
}

// The list is read again first and the market timings after it, because the timings table also has
// rows for exchanges.
QCoro::Task<> ExchangeSettingsBloc::onDeleteExchange(DeleteExchangeEvent event, Emit emit) {
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto remove = exchangeRowWrite<QString>(
        emit, &ExchangeState::exchangeDeletingId, event.exchangeId, QStringLiteral("Failed to delete exchange."),
        [repository, event] { return repository->deleteExchange(event.exchangeId, event.remark); });
    const std::optional<ApiParser<QString>> removed = co_await remove;
    if (!removed) // lives: nothing once the emitter is inactive
        co_return;
    co_await reloadExchangeList(
        event.search,
        ActingForm::toldOfAnswer(emit.form(), exchangeTrimmedOr(*removed->data, QStringLiteral("Exchange deleted.")),
                                 QStringLiteral("deleted this exchange")),
        QStringLiteral("Update succeeded but failed to reload list."), exchangeSettleRowWrites, emit);
    // The reload returns nothing, so whether the emitter became inactive during it must be asked
    // again. A reload that merely failed does not stop the timings read.
    if (!emit.isActive())
        co_return;
    // The filter is taken from the state now, so one chosen while the delete was running is
    // respected.
    co_await fetchMarketTimings(emit.state().marketTimingExchangeId, emit);
}

// Serves both the settings batch and the sequence updates. An empty list is refused with a message
// and no request is made.
QCoro::Task<> ExchangeSettingsBloc::runBatch(QList<QJsonObject> items, Emit emit) {
    if (items.isEmpty()) {
        exchangeValidationError(emit, QStringLiteral("Nothing to update."));
        co_return;
    }
    exchangeApply(emit, [](ExchangeState& s) {
        s.batchSubmitting = true;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto batch = repository->batchUpdateExchangeSettings(items);
    const ApiParser<ExchangeSettingsBatchUpdateResponse> answered = co_await batch;
    if (!emit.isActive())
        co_return;
    // There are two ways to fail: the request itself, or an answer that arrives but says it was
    // not successful. The order matters, as the answer's data is read only once the request is
    // known to have succeeded.
    if (!exchangeSucceeded(answered) || !answered.data->success) {
        const QString error =
            !exchangeSucceeded(answered)
                ? exchangeErrorText(answered, QStringLiteral("Batch update failed."))
                : exchangeTrimmedOr(answered.data->message, QStringLiteral("Batch update was not successful."));
        exchangeApply(emit, [&error](ExchangeState& s) {
            s.batchSubmitting = false;
            exchangeFailedWith(s, error);
        });
        co_return;
    }
    QString text = answered.data->message;
    // A batch can succeed in part. With the message "Saved" and two failed ids the text becomes
    // "Saved (2 failed)", and it is still shown as a success.
    if (!answered.data->failedExchangeIds.isEmpty())
        text += QStringLiteral(" (%1 failed)").arg(answered.data->failedExchangeIds.size());
    else
        text = ActingForm::toldOfAnswer(emit.form(), text, QStringLiteral("saved these exchange settings"));
    // Batch events carry no search, so the list comes back unfiltered, with up to 100 records.
    auto reloading = reloadExchangeList(
        QString(), text, QStringLiteral("Saved but failed to reload exchange settings."),
        [](ExchangeState& s) { s.batchSubmitting = false; }, emit);
    co_await reloading;
}

// Unlike an exchange, a new symbol is followed by no list read here; the handler clears the cache
// and reports the result. Invalid input also lowers the submitting flag, so the form is left ready
// for another try.
QCoro::Task<> ExchangeSettingsBloc::onCreateSymbol(CreateAdminSymbolEvent event, Emit emit) {
    if (const std::optional<QString> invalid = event.input.validate()) {
        exchangeApply(emit, [&invalid](ExchangeState& s) {
            s.createSymbolSubmitting = false;
            exchangeFailedWith(s, *invalid);
        });
        co_return;
    }
    exchangeApply(emit, [](ExchangeState& s) {
        s.createSymbolSubmitting = true;
        s.errorMessage.reset();
        s.successMessage.reset();
    });
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto create = repository->createAdminSymbol(event.input);
    const ApiParser<QString> created = co_await create;
    if (!emit.isActive())
        co_return;
    if (!exchangeSucceeded(created)) {
        const QString error = exchangeErrorText(created, QStringLiteral("Failed to create symbol."));
        exchangeApply(emit, [&error](ExchangeState& s) {
            s.createSymbolSubmitting = false;
            exchangeFailedWith(s, error);
        });
        co_return;
    }
    // Comes before the success is emitted, so a listener that looks up symbols in response does
    // not get entries cached before the write.
    clearSymbolCache();
    const QString text =
        ActingForm::toldOfAnswer(emit.form(), exchangeTrimmedOr(*created.data, QStringLiteral("Symbol created.")),
                                 QStringLiteral("created this symbol"));
    // Message and success flag are set in one change, so a listener never sees the flag without
    // its text.
    exchangeApply(emit, [&text](ExchangeState& s) {
        s.createSymbolSubmitting = false;
        exchangeSucceededWith(s, text);
        s.symbolCreateSucceeded = true;
    });
}

// Needs an id above 0 and a remark that is not blank; a remark of spaces alone is refused. The
// trimmed remark is what gets sent.
QCoro::Task<> ExchangeSettingsBloc::onDeleteSymbol(DeleteAdminSymbolEvent event, Emit emit) {
    const QString remark = event.remark.trimmed();
    if (event.symbolId <= 0) {
        exchangeValidationError(emit, QStringLiteral("Symbol is required."));
        co_return;
    }
    if (remark.isEmpty()) {
        exchangeValidationError(emit, QStringLiteral("Enter a remark for deleting this symbol."));
        co_return;
    }
    std::shared_ptr<ExchangeSettingsRepository> repository = m_repository;
    auto remove = exchangeRowWrite<QString>(
        emit, &ExchangeState::symbolDeletingId, event.symbolId, QStringLiteral("Failed to delete symbol."),
        [repository, event, remark] { return repository->deleteAdminSymbol(event.symbolId, remark); });
    const std::optional<ApiParser<QString>> removed = co_await remove;
    if (!removed) // lives: nothing once the emitter is inactive
        co_return;
    clearSymbolCache();
    const QString text =
        ActingForm::toldOfAnswer(emit.form(), exchangeTrimmedOr(*removed->data, QStringLiteral("Symbol deleted.")),
                                 QStringLiteral("deleted this symbol"));
    // exchangeRowWrite() leaves the row marked after a success, and no reload follows to settle
    // it, so the mark is removed here along with the result.
    exchangeApply(emit, [&text](ExchangeState& s) {
        exchangeSucceededWith(s, text);
        s.symbolDeleteSucceeded = true;
        s.symbolDeletingId.reset();
    });
}

} // namespace brakenvale::exchange_settings
