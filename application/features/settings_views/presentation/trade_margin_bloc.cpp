/*
 * Answers the trade margin page's events by emitting new states, most of them made by the shared
 * steps bound here to this state's fields. A view shows the loaded symbols at once when there are
 * some, and otherwise reads the exchange from the repository by its id. Load, view and reset each
 * raise m_viewGeneration; a view that resumes after a wait compares its own number with it to
 * learn whether it has been replaced.
 */
#include "features/settings_views/presentation/trade_margin_bloc.h"

#include "features/settings_views/presentation/exchange_view_steps.h"

namespace brakenvale::settings_views {

namespace {

using TradeMarginSteps =
    ExchangeViewSteps<&TradeMarginState::tradeMargins, &TradeMarginState::marginAmtEnabled,
                      &TradeMarginState::marginPctEnabled, &BrokerageMarginRepository::getMarginSettings,
                      findMarginExchangeById, findMarginExchange>;

// Both ways of viewing, from the loaded settings and from a separate read, end here, so the rows
// and the amount and percent flags are derived alike.
TradeMarginState tmRows(TradeMarginState state, const MarginSettingsExchange& exchange,
                        const std::optional<QString>& selected, const std::optional<QString>& search) {
    return TradeMarginSteps::withRows(std::move(state),
                                      buildTradeMarginsFromApiExchange(exchange, search.value_or(QString())), selected,
                                      search, resolveMarginAmtEnabled(exchange), resolveMarginPctEnabled(exchange));
}

} // namespace

TradeMarginBloc::TradeMarginBloc(std::shared_ptr<BrokerageMarginRepository> repository, QObject* parent)
    : Bloc(TradeMarginState{}, parent), m_repository(std::move(repository)) {
    on<LoadTradeMargins>([this](LoadTradeMargins, Emit emit) { return onLoad(std::move(emit)); });
    on<UpdateTradeMarginFilters>([this](UpdateTradeMarginFilters e, Emit emit) { onUpdateFilters(e, emit); });
    on<ViewTradeMargins>([this](ViewTradeMargins e, Emit emit) { return onView(std::move(e), std::move(emit)); });
    on<ResetTradeMarginFilters>([this](ResetTradeMarginFilters, Emit emit) { onReset(emit); });
}

QCoro::Task<> TradeMarginBloc::onLoad(Emit emit) {
    // Makes a view still waiting for its answer stale, so it cannot put old rows over the fresh
    // load.
    ++m_viewGeneration;
    return TradeMarginSteps::load(std::move(emit), m_repository);
}

void TradeMarginBloc::onUpdateFilters(const UpdateTradeMarginFilters& event, const Emit& emit) {
    TradeMarginSteps::updateFilters(event, emit);
}

QCoro::Task<> TradeMarginBloc::onView(ViewTradeMargins event, Emit emit) {
    if (state().status != LoadStatus::loaded)
        co_return;
    // A copy, because the emit below moves state() on; notFound starts again from this state, not
    // from the loading one.
    const TradeMarginState s = state();
    const quint64 generation = ++m_viewGeneration;
    // A value given in the event wins; an absent one keeps the current choice.
    const std::optional<QString> exchange = event.selectedExchange ? event.selectedExchange : s.selectedExchange;
    const std::optional<QString> search = event.searchQuery ? event.searchQuery : s.searchQuery;
    const TradeMarginState loading = TradeMarginSteps::viewing(s, exchange, search);
    emit(loading);

    const QString name = exchange.value_or(QString());
    const MarginSettingsExchange* known = findMarginExchange(s.settings, name);
    if (known && !known->symbols.isEmpty()) {
        emit(tmRows(loading, *known, exchange, search));
        co_return;
    }
    // An exchangeId of 42 is used directly, 0 with a non-blank name is resolved by that name, and
    // an exchange not in the settings leaves id empty and ends in notFound.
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
        TradeMarginSteps::notFound(emit, s, exchange, search);
        co_return;
    }
    auto reading = TradeMarginSteps::readExchange(
        emit, m_repository, *id, name, exchange, search, [this, generation] { return generation == m_viewGeneration; },
        [exchange, search](const TradeMarginState& current, const MarginSettingsExchange& found) {
            return tmRows(current, found, exchange, search);
        });
    co_await reading;
}

void TradeMarginBloc::onReset(const Emit& emit) {
    ++m_viewGeneration;
    // Once loaded, a reset needs no request; in any other status it becomes a new load.
    if (state().status == LoadStatus::loaded)
        emit(TradeMarginSteps::cleared(state()));
    else
        add(LoadTradeMargins{});
}

} // namespace brakenvale::settings_views
