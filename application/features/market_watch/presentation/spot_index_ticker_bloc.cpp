/*
 * Turns each load of the spot-index entries into states for the ticker strip. Both events run the
 * same load, which emits a loading state, awaits the injected reader, then emits either the
 * entries or the failure's message.
 */
#include "features/market_watch/presentation/spot_index_ticker_bloc.h"

namespace brakenvale {

SpotIndexTickerBloc::SpotIndexTickerBloc(GetSpotIndexTickerSymbols getSymbols, QObject* parent)
    : Bloc(SpotIndexTickerState{}, parent), m_getSymbols(std::move(getSymbols)) {
    on<LoadSpotIndexTickerEvent>(
        [this](LoadSpotIndexTickerEvent, Emitter<SpotIndexTickerState> emit) { return load(std::move(emit)); });
    on<RefreshSpotIndexTickerEvent>(
        [this](RefreshSpotIndexTickerEvent, Emitter<SpotIndexTickerState> emit) { return load(std::move(emit)); });
}

QCoro::Task<> SpotIndexTickerBloc::load(Emitter<SpotIndexTickerState> emit) {
    // With loads 1 and 2 under way, the answer to load 1 finds the counter at 2 and is dropped,
    // whichever answer arrives first.
    const quint64 generation = ++m_generation;
    emit(SpotIndexTickerState{.status = LoadStatus::loading});
    auto reading = m_getSymbols();
    Result<QList<SpotIndexEntry>> read = co_await reading;
    if (!emit.isActive() || generation != m_generation)
        co_return;
    if (read.isFailure())
        emit(SpotIndexTickerState{.status = LoadStatus::failure, .errorMessage = read.failure().message()});
    else
        emit(SpotIndexTickerState{.status = LoadStatus::loaded, .entries = read.value()});
}

} // namespace brakenvale
