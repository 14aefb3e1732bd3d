#include "features/settings_views/presentation/trade_margin_bloc.h"

namespace brakenvale::settings_views {

namespace {

TradeMarginLoaded tmEmptyView(TradeMarginLoaded state, const std::optional<QString>& exchange,
                              const std::optional<QString>& search, QString message) {
    state.tradeMargins.clear();
    state.selectedExchange = exchange;
    state.searchQuery = search;
    state.showDialog = true;
    state.isLoadingView = false;
    state.viewMessage = std::move(message);
    state.marginAmtEnabled = false;
    state.marginPctEnabled = false;
    return state;
}

TradeMarginLoaded tmRows(TradeMarginLoaded state, const MarginSettingsExchange& exchange,
                         const std::optional<QString>& selected, const std::optional<QString>& search) {
    state.tradeMargins = buildTradeMarginsFromApiExchange(exchange, search.value_or(QString()));
    state.selectedExchange = selected;
    state.searchQuery = search;
    state.showDialog = true;
    state.isLoadingView = false;
    state.viewMessage.reset();
    state.marginAmtEnabled = resolveMarginAmtEnabled(exchange);
    state.marginPctEnabled = resolveMarginPctEnabled(exchange);
    return state;
}

} // namespace

TradeMarginBloc::TradeMarginBloc(std::shared_ptr<BrokerageMarginRepository> repository, QObject* parent)
    : Bloc(TradeMarginInitial{}, parent), m_repository(std::move(repository)) {
    on<LoadTradeMargins>([this](LoadTradeMargins, Emit emit) { return onLoad(std::move(emit)); });
    on<UpdateTradeMarginFilters>([this](UpdateTradeMarginFilters e, Emit emit) { onUpdateFilters(e, emit); });
    on<ViewTradeMargins>([this](ViewTradeMargins e, Emit emit) { return onView(std::move(e), std::move(emit)); });
    on<ResetTradeMarginFilters>([this](ResetTradeMarginFilters, Emit emit) { onReset(emit); });
}

QCoro::Task<> TradeMarginBloc::onLoad(Emit emit) {
    ++m_viewGeneration;
    emit(TradeMarginLoading{});
    auto request = m_repository->getMarginSettings(std::nullopt);
    const Result<MarginSettings> settings = co_await request;
    if (!emit.isActive())
        co_return;
    if (settings.isFailure()) {
        emit(TradeMarginError{settings.failure().message()});
        co_return;
    }
    TradeMarginLoaded loaded;
    loaded.settings = settings.value();
    emit(loaded);
    auto names = m_repository->filterExchanges();
    const Result<QStringList> exchanges = co_await names;
    if (!emit.isActive() || exchanges.isFailure())
        co_return;
    if (const auto* current = std::get_if<TradeMarginLoaded>(&state())) {
        TradeMarginLoaded next = *current;
        next.filterExchanges = exchanges.value();
        emit(next);
    }
}

void TradeMarginBloc::onUpdateFilters(const UpdateTradeMarginFilters& event, const Emit& emit) {
    const auto* current = std::get_if<TradeMarginLoaded>(&state());
    if (!current)
        return;
    TradeMarginLoaded next = *current;
    if (event.selectedExchange)
        next.selectedExchange = event.selectedExchange;
    if (event.searchQuery)
        next.searchQuery = event.searchQuery;
    next.showDialog = false;
    next.viewMessage.reset();
    emit(next);
}

QCoro::Task<> TradeMarginBloc::onView(ViewTradeMargins event, Emit emit) {
    const auto* started = std::get_if<TradeMarginLoaded>(&state());
    if (!started)
        co_return;
    const TradeMarginLoaded s = *started;
    const quint64 generation = ++m_viewGeneration;
    const std::optional<QString> exchange = event.selectedExchange ? event.selectedExchange : s.selectedExchange;
    const std::optional<QString> search = event.searchQuery ? event.searchQuery : s.searchQuery;
    TradeMarginLoaded loading = s;
    loading.selectedExchange = exchange;
    loading.searchQuery = search;
    loading.isLoadingView = true;
    loading.showDialog = false;
    loading.viewMessage.reset();
    loading.marginAmtEnabled = false;
    loading.marginPctEnabled = false;
    emit(loading);

    const QString name = exchange.value_or(QString());
    const MarginSettingsExchange* known = findMarginExchange(s.settings, name);
    if (known && !known->symbols.isEmpty()) {
        emit(tmRows(loading, *known, exchange, search));
        co_return;
    }
    std::optional<qint64> id;
    if (known && known->exchangeId > 0)
        id = known->exchangeId;
    else if (known && !name.trimmed().isEmpty()) {
        auto resolving = m_repository->resolveExchangeId(name);
        id = co_await resolving;
        if (!emit.isActive() || generation != m_viewGeneration)
            co_return;
    }
    if (!id || *id < 1) {
        const auto* now = std::get_if<TradeMarginLoaded>(&state());
        emit(tmEmptyView(now ? *now : s, exchange, search, QStringLiteral("Exchange not found")));
        co_return;
    }
    auto request = m_repository->getMarginSettings(*id);
    const Result<MarginSettings> settings = co_await request;
    if (!emit.isActive() || generation != m_viewGeneration)
        co_return;
    const auto* c = std::get_if<TradeMarginLoaded>(&state());
    if (!c)
        co_return;
    if (settings.isFailure()) {
        emit(tmEmptyView(*c, exchange, search, settings.failure().message()));
        co_return;
    }
    const MarginSettingsExchange* found = findMarginExchangeById(settings.value(), *id);
    if (!found)
        found = findMarginExchange(settings.value(), name);
    if (!found) {
        emit(tmEmptyView(*c, exchange, search, QStringLiteral("Exchange not found")));
        co_return;
    }
    emit(tmRows(*c, *found, exchange, search));
}

void TradeMarginBloc::onReset(const Emit& emit) {
    ++m_viewGeneration;
    const auto* current = std::get_if<TradeMarginLoaded>(&state());
    if (!current) {
        add(LoadTradeMargins{});
        return;
    }
    TradeMarginLoaded next = *current;
    next.tradeMargins.clear();
    next.selectedExchange.reset();
    next.searchQuery.reset();
    next.showDialog = false;
    next.isLoadingView = false;
    next.viewMessage.reset();
    next.marginAmtEnabled = false;
    next.marginPctEnabled = false;
    emit(next);
}

} // namespace brakenvale::settings_views
