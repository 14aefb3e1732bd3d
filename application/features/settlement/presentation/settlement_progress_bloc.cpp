/*
 * Drives the bhavcopy work: exchanges, import, update, sample download, the paged price list and
 * the settlement data. The exchanges and the selected one live in m_base; each new state is built
 * from them by made(), so results and errors of an earlier action do not carry over. Actions emit
 * a loading state, await their use case, and then emit a failure or a loaded state. Import and
 * update share emitOutcome() for that last part. The price list alone uses tickets, since a newer
 * list may overtake an older one.
 */
#include "features/settlement/presentation/settlement_progress_bloc.h"

#include "core/network/acting_form.h"

#include <QSet>

namespace brakenvale {

namespace {

// The fallback is used only when the failure brings no text; without one the result is empty.
QString progressFailureText(const Failure& failure, const QString& fallback = {}) {
    const QString message = failure.message();
    return message.isEmpty() ? fallback : message;
}

} // namespace

// Exchange "E", symbol "S" and date "D" give "E_S_D". The date is part of the key, so one symbol
// on two days counts as two prices.
QString bhavCopyPriceKey(const BhavCopyPrice& price) {
    return price.exchange + QLatin1Char('_') + price.symbolName + QLatin1Char('_') + price.date;
}

SettlementProgressBloc::SettlementProgressBloc(SettlementProgressDeps deps, QObject* parent)
    : Bloc(SettlementProgressState{}, parent), m_deps(std::move(deps)) {
    // Droppable: a repeated event is ignored while the first one is still being handled.
    on<LoadSettlementExchangesEvent>(
        [this](LoadSettlementExchangesEvent, Emit emit) { return onLoadExchanges(std::move(emit)); },
        EventRule::droppable);
    on<ChangeExchangeEvent>([this](ChangeExchangeEvent event, Emit emit) {
        // Stored in m_base first, because made() copies the selection from there. The state
        // emitted is a plain initial one, without the earlier price list or result.
        m_base.selectedExchange = event.exchange;
        emit(made(LoadStatus::initial));
    });
    on<ImportFileEvent>(
        [this](ImportFileEvent event, Emit emit) { return onImport(std::move(event), std::move(emit)); },
        EventRule::droppable);
    on<UpdateBhavCopyEvent>(
        [this](UpdateBhavCopyEvent event, Emit emit) { return onUpdate(std::move(event), std::move(emit)); },
        EventRule::droppable);
    on<DownloadBhavCopySampleEvent>(
        [this](DownloadBhavCopySampleEvent, Emit emit) { return onDownloadSample(std::move(emit)); },
        EventRule::droppable);
    // Not droppable: a request for another list has to start at once, and its new ticket voids the
    // older read.
    on<LoadBhavCopyPricesEvent>(
        [this](LoadBhavCopyPricesEvent event, Emit emit) { return onLoadPrices(std::move(event), std::move(emit)); });
    on<LoadMoreBhavCopyPricesEvent>(
        [this](LoadMoreBhavCopyPricesEvent, Emit emit) { return onLoadMore(std::move(emit)); });
    on<ResetBhavCopyPricesFiltersEvent>([this](ResetBhavCopyPricesFiltersEvent, Emit emit) {
        m_priceList.begin(); // a page still on its way no longer lands
        emit(made(LoadStatus::initial));
    });
    // Only publishes a loading state with isUpdating set; no request is sent from here.
    on<SubmitBhavCopyEvent>([this](SubmitBhavCopyEvent, Emit emit) {
        SettlementProgressState updating = made(LoadStatus::loading);
        updating.isUpdating = true;
        emit(updating);
    });
    on<LoadSettlementDataEvent>(
        [this](LoadSettlementDataEvent, Emit emit) { return onLoadSettlementData(std::move(emit)); },
        EventRule::droppable);
}

// Starts from defaults and copies only the exchanges and the selection, so a caller has to set any
// result, message or price list it wants shown.
SettlementProgressState SettlementProgressBloc::made(LoadStatus status) const {
    SettlementProgressState s;
    s.status = status;
    s.exchanges = m_base.exchanges;
    s.selectedExchange = m_base.selectedExchange;
    return s;
}

SettlementProgressState SettlementProgressBloc::failed(QString message) const {
    SettlementProgressState error = made(LoadStatus::failure);
    error.errorMessage = std::move(message);
    return error;
}

SettlementProgressState SettlementProgressBloc::loading(const char* message, SettlementProgressLoadingKind kind) const {
    SettlementProgressState s = made(LoadStatus::loading);
    s.loadingMessage = QString::fromLatin1(message);
    s.loadingKind = kind;
    return s;
}

// The member pointer picks the field that receives the value: importResult for an import,
// updateResult for an update. The task is taken by value, so it lives in this coroutine's frame
// until its answer arrives.
template <class T>
QCoro::Task<> SettlementProgressBloc::emitOutcome(QCoro::Task<Result<T>> pending,
                                                  std::optional<T> SettlementProgressState::*field, Emit emit) {
    const Result<T> result = co_await pending;
    if (!emit.isActive())
        co_return;
    if (!result) {
        emit(failed(progressFailureText(result.failure())));
        co_return;
    }
    SettlementProgressState success = made(LoadStatus::loaded);
    success.*field = result.value();
    success.byEarlierPress = ActingForm::answeredEarlierPress(emit.form());
    emit(success);
}

QCoro::Task<> SettlementProgressBloc::onLoadExchanges(Emit emit) {
    emit(loading("Loading exchanges...", SettlementProgressLoadingKind::exchanges));
    // The source of names may be unset; this ends in a failure state in place of calling it.
    if (!m_deps.exchangeNames) {
        emit(failed(QStringLiteral("Failed to load exchanges.")));
        co_return;
    }
    auto pending = m_deps.exchangeNames();
    const Result<QStringList> names = co_await pending;
    if (!emit.isActive())
        co_return;
    if (!names) {
        emit(failed(progressFailureText(names.failure(), QStringLiteral("Failed to load exchanges."))));
        co_return;
    }
    m_base.exchanges = names.value();
    // Keeps the selection if the new list has it, otherwise takes the first: with B selected, the
    // list A, C selects A, while A, B keeps B. An empty list leaves the selection unchanged.
    if (!m_base.exchanges.isEmpty() && !m_base.exchanges.contains(m_base.selectedExchange))
        m_base.selectedExchange = m_base.exchanges.first();
    emit(made(LoadStatus::initial));
}

QCoro::Task<> SettlementProgressBloc::onImport(ImportFileEvent event, Emit emit) {
    emit(loading("Importing bhavcopy...", SettlementProgressLoadingKind::manualImport));
    ImportBhavCopyParams params;
    // An event without an exchange means the one selected now.
    params.exchange = event.exchange.isEmpty() ? m_base.selectedExchange : event.exchange;
    params.tradeDate = event.tradeDate;
    params.fileName = event.fileName;
    params.filePath = event.filePath;
    params.fileBytes = event.fileBytes;
    auto pending = (*m_deps.importBhavCopy)(std::move(params));
    // The emitter is handed over for good: the outcome is emitted by emitOutcome(), and nothing
    // here may use it afterwards.
    auto outcome = emitOutcome(std::move(pending), &SettlementProgressState::importResult, std::move(emit));
    co_await outcome;
}

QCoro::Task<> SettlementProgressBloc::onUpdate(UpdateBhavCopyEvent event, Emit emit) {
    emit(loading("Updating bhavcopy...", SettlementProgressLoadingKind::automaticUpdate));
    // The event's exchange is sent as given; the selected one is not put in its place.
    UpdateBhavCopyParams params{event.exchange, event.tradeDate};
    auto pending = (*m_deps.updateBhavCopy)(std::move(params));
    auto outcome = emitOutcome(std::move(pending), &SettlementProgressState::updateResult, std::move(emit));
    co_await outcome;
}

// Has three endings and so does not use emitOutcome(): a failure, a cancelled save without a
// value, and a text to show.
QCoro::Task<> SettlementProgressBloc::onDownloadSample(Emit emit) {
    emit(loading("Downloading sample...", SettlementProgressLoadingKind::downloadSample));
    auto pending = (*m_deps.downloadSample)(NoParams{});
    const Result<std::optional<QString>> result = co_await pending;
    if (!emit.isActive())
        co_return;
    if (!result) {
        emit(failed(progressFailureText(result.failure())));
        co_return;
    }
    if (!result.value()) {
        emit(made(LoadStatus::initial)); // the save was cancelled: nothing to say
        co_return;
    }
    SettlementProgressState success = made(LoadStatus::loaded);
    success.successMessage = *result.value();
    emit(success);
}

QCoro::Task<> SettlementProgressBloc::onLoadPrices(LoadBhavCopyPricesEvent event, Emit emit) {
    // Begun before the first emit, so from here on pages of the previous list are void.
    const RequestTicket ticket = m_priceList.begin();
    SettlementProgressState pricesLoading = made(LoadStatus::loading);
    // The list already names its exchange and date while its prices are still empty, so the
    // loading state tells which list is on its way.
    pricesLoading.priceList = BhavCopyPriceList{.exchange = event.exchange, .date = event.date};
    emit(pricesLoading);
    GetBhavCopyPricesParams params{event.exchange, event.date, 1, kPageSize};
    auto pending = (*m_deps.getPrices)(std::move(params));
    const Result<BhavCopyPricesResult> page = co_await pending;
    // An overtaken read is dropped before its result is looked at, so its failure does not replace
    // the newer list either.
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    if (!page) {
        emit(failed(progressFailureText(page.failure())));
        co_return;
    }
    SettlementProgressState loaded = made(LoadStatus::loaded);
    loaded.priceList = BhavCopyPriceList{.prices = page.value().records,
                                         .totalRecordCount = page.value().totalRecordCount,
                                         .exchange = event.exchange,
                                         .date = event.date,
                                         .pageNumber = page.value().pageNumber,
                                         .hasNextPage = page.value().hasNextPage};
    emit(loaded);
}

QCoro::Task<> SettlementProgressBloc::onLoadMore(Emit emit) {
    // A copy that serves three ends: it is emitted with the flag raised, compared with the state
    // after the wait, and then extended and emitted again.
    SettlementProgressState base = state();
    if (base.status != LoadStatus::loaded || !base.priceList || !base.priceList->hasNextPage ||
        base.priceList->isLoadingMore)
        co_return;
    // Joins the current list's ticket; beginning a new one would mark this page as a list of its
    // own.
    const RequestTicket ticket = m_priceList.latest();
    base.priceList->isLoadingMore = true;
    emit(base);
    // Refers into base, which stays in the coroutine's frame across the wait, so changes to list
    // are changes to the state emitted at the end.
    BhavCopyPriceList& list = *base.priceList;
    GetBhavCopyPricesParams params{list.exchange, list.date, int(list.pageNumber + 1), kPageSize};
    auto pending = (*m_deps.getPrices)(std::move(params));
    const Result<BhavCopyPricesResult> page = co_await pending;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    // Only onto the list it was asked for: any other state since (an import, a new list) stays.
    if (!(emit.state() == base))
        co_return;
    // Lowered only after the comparison above, which needs base exactly as it was emitted.
    list.isLoadingMore = false;
    // A failed page adds nothing and reports nothing: the page number stays, so the same page can
    // be asked for again.
    if (page) {
        QSet<QString> held;
        held.reserve(list.prices.size());
        for (const BhavCopyPrice& price : list.prices)
            held.insert(bhavCopyPriceKey(price));
        // Prices already shown are skipped: with a and b on screen, a page of b and c adds only c.
        // This covers rows that moved between pages from one read to the next.
        for (const BhavCopyPrice& price : page.value().records) {
            if (!held.contains(bhavCopyPriceKey(price)))
                list.prices.append(price);
        }
        // Paging follows the answer even if every price was a repeat, so the next request moves
        // on.
        list.totalRecordCount = page.value().totalRecordCount;
        list.pageNumber = page.value().pageNumber;
        list.hasNextPage = page.value().hasNextPage;
    }
    emit(base);
}

QCoro::Task<> SettlementProgressBloc::onLoadSettlementData(Emit emit) {
    emit(loading("Loading...", SettlementProgressLoadingKind::settlementData));
    // Asks for the exchange held in m_base; the event itself carries none.
    auto pending = (*m_deps.getSettlementData)(m_base.selectedExchange);
    const Result<QList<SettlementDataRow>> rows = co_await pending;
    if (!emit.isActive())
        co_return;
    if (!rows) {
        emit(failed(progressFailureText(rows.failure())));
        co_return;
    }
    // An answer without rows is still a success and gives a loaded state.
    SettlementProgressState loaded = made(LoadStatus::loaded);
    loaded.settlementData = rows.value();
    loaded.settlementDataExchange = m_base.selectedExchange;
    emit(loaded);
}

} // namespace brakenvale
