#include "features/settlement/presentation/settlement_progress_bloc.h"

#include <QSet>

namespace brakenvale {

namespace {

QString progressFailureText(const Failure& failure, const QString& fallback = {}) {
    const QString message = failure.message();
    return message.isEmpty() ? fallback : message;
}

} // namespace

const SettlementProgressBase& settlementProgressBase(const SettlementProgressState& state) {
    return std::visit([](const auto& s) -> const SettlementProgressBase& { return s; }, state);
}

QString bhavCopyPriceKey(const BhavCopyPrice& price) {
    return price.exchange + QLatin1Char('_') + price.symbolName + QLatin1Char('_') + price.date;
}

SettlementProgressBloc::SettlementProgressBloc(SettlementProgressDeps deps, QObject* parent)
    : Bloc(SettlementProgressInitial{}, parent), m_deps(std::move(deps)) {
    on<LoadSettlementExchangesEvent>(
        [this](LoadSettlementExchangesEvent, Emit emit) { return onLoadExchanges(std::move(emit)); },
        EventRule::droppable);
    on<ChangeExchangeEvent>([this](ChangeExchangeEvent event, Emit emit) {
        m_base.selectedExchange = event.exchange;
        emit(made<SettlementProgressInitial>());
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
    on<LoadBhavCopyPricesEvent>(
        [this](LoadBhavCopyPricesEvent event, Emit emit) { return onLoadPrices(std::move(event), std::move(emit)); });
    on<LoadMoreBhavCopyPricesEvent>(
        [this](LoadMoreBhavCopyPricesEvent, Emit emit) { return onLoadMore(std::move(emit)); });
    on<ResetBhavCopyPricesFiltersEvent>([this](ResetBhavCopyPricesFiltersEvent, Emit emit) {
        m_priceList.begin(); // a page still on its way no longer lands
        emit(made<SettlementProgressInitial>());
    });
    on<SubmitBhavCopyEvent>([this](SubmitBhavCopyEvent, Emit emit) { emit(made<SettlementProgressUpdating>()); });
    on<LoadSettlementDataEvent>(
        [this](LoadSettlementDataEvent, Emit emit) { return onLoadSettlementData(std::move(emit)); },
        EventRule::droppable);
}

SettlementProgressError SettlementProgressBloc::failed(QString message) const {
    SettlementProgressError error = made<SettlementProgressError>();
    error.message = std::move(message);
    return error;
}

SettlementProgressLoading SettlementProgressBloc::loading(const char* message,
                                                          SettlementProgressLoadingKind kind) const {
    SettlementProgressLoading s = made<SettlementProgressLoading>();
    s.message = QString::fromLatin1(message);
    s.kind = kind;
    return s;
}

template <class Success, class T>
QCoro::Task<> SettlementProgressBloc::emitOutcome(QCoro::Task<Result<T>> pending, Emit emit) {
    const Result<T> result = co_await pending;
    if (!emit.isActive())
        co_return;
    if (!result) {
        emit(failed(progressFailureText(result.failure())));
        co_return;
    }
    Success success = made<Success>();
    success.result = result.value();
    emit(success);
}

QCoro::Task<> SettlementProgressBloc::onLoadExchanges(Emit emit) {
    emit(loading("Loading exchanges...", SettlementProgressLoadingKind::exchanges));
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
    if (!m_base.exchanges.isEmpty() && !m_base.exchanges.contains(m_base.selectedExchange))
        m_base.selectedExchange = m_base.exchanges.first();
    emit(made<SettlementProgressInitial>());
}

QCoro::Task<> SettlementProgressBloc::onImport(ImportFileEvent event, Emit emit) {
    emit(loading("Importing bhavcopy...", SettlementProgressLoadingKind::manualImport));
    ImportBhavCopyParams params;
    params.exchange = event.exchange.isEmpty() ? m_base.selectedExchange : event.exchange;
    params.tradeDate = event.tradeDate;
    params.fileName = event.fileName;
    params.filePath = event.filePath;
    params.fileBytes = event.fileBytes;
    auto pending = (*m_deps.importBhavCopy)(std::move(params));
    auto outcome = emitOutcome<BhavCopyImportSuccess>(std::move(pending), std::move(emit));
    co_await outcome;
}

QCoro::Task<> SettlementProgressBloc::onUpdate(UpdateBhavCopyEvent event, Emit emit) {
    emit(loading("Updating bhavcopy...", SettlementProgressLoadingKind::automaticUpdate));
    UpdateBhavCopyParams params{event.exchange, event.tradeDate};
    auto pending = (*m_deps.updateBhavCopy)(std::move(params));
    auto outcome = emitOutcome<BhavCopyUpdateSuccess>(std::move(pending), std::move(emit));
    co_await outcome;
}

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
        emit(made<SettlementProgressInitial>()); // the save was cancelled: nothing to say
        co_return;
    }
    BhavCopySampleDownloadSuccess success = made<BhavCopySampleDownloadSuccess>();
    success.message = *result.value();
    emit(success);
}

QCoro::Task<> SettlementProgressBloc::onLoadPrices(LoadBhavCopyPricesEvent event, Emit emit) {
    const RequestTicket ticket = m_priceList.begin();
    BhavCopyPricesLoading pricesLoading = made<BhavCopyPricesLoading>();
    pricesLoading.exchange = event.exchange;
    pricesLoading.date = event.date;
    emit(pricesLoading);
    GetBhavCopyPricesParams params{event.exchange, event.date, 1, kPageSize};
    auto pending = (*m_deps.getPrices)(std::move(params));
    const Result<BhavCopyPricesResult> page = co_await pending;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    if (!page) {
        emit(failed(progressFailureText(page.failure())));
        co_return;
    }
    BhavCopyPricesLoaded loaded = made<BhavCopyPricesLoaded>();
    loaded.prices = page.value().records;
    loaded.totalRecordCount = page.value().totalRecordCount;
    loaded.exchange = event.exchange;
    loaded.date = event.date;
    loaded.pageNumber = page.value().pageNumber;
    loaded.hasNextPage = page.value().hasNextPage;
    emit(loaded);
}

QCoro::Task<> SettlementProgressBloc::onLoadMore(Emit emit) {
    const auto* current = std::get_if<BhavCopyPricesLoaded>(&state());
    if (!current || !current->hasNextPage || current->isLoadingMore)
        co_return;
    const RequestTicket ticket = m_priceList.latest();
    BhavCopyPricesLoaded base = *current;
    base.isLoadingMore = true;
    emit(base);
    GetBhavCopyPricesParams params{base.exchange, base.date, int(base.pageNumber + 1), kPageSize};
    auto pending = (*m_deps.getPrices)(std::move(params));
    const Result<BhavCopyPricesResult> page = co_await pending;
    if (!emit.isActive() || !ticket.isCurrent())
        co_return;
    // Only onto the list it was asked for: any other state since (an import, a new list) stays.
    if (!(emit.state() == SettlementProgressState(base)))
        co_return;
    base.isLoadingMore = false;
    if (page) {
        QSet<QString> held;
        held.reserve(base.prices.size());
        for (const BhavCopyPrice& price : base.prices)
            held.insert(bhavCopyPriceKey(price));
        for (const BhavCopyPrice& price : page.value().records) {
            if (!held.contains(bhavCopyPriceKey(price)))
                base.prices.append(price);
        }
        base.totalRecordCount = page.value().totalRecordCount;
        base.pageNumber = page.value().pageNumber;
        base.hasNextPage = page.value().hasNextPage;
    }
    emit(base);
}

QCoro::Task<> SettlementProgressBloc::onLoadSettlementData(Emit emit) {
    emit(loading("Loading...", SettlementProgressLoadingKind::settlementData));
    auto pending = (*m_deps.getSettlementData)(m_base.selectedExchange);
    const Result<QList<SettlementDataRow>> rows = co_await pending;
    if (!emit.isActive())
        co_return;
    if (!rows) {
        emit(failed(progressFailureText(rows.failure())));
        co_return;
    }
    SettlementDataLoaded loaded = made<SettlementDataLoaded>();
    loaded.data = rows.value();
    loaded.exchange = m_base.selectedExchange;
    emit(loaded);
}

} // namespace brakenvale
