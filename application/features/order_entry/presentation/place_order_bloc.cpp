#include "features/order_entry/presentation/place_order_bloc.h"

namespace brakenvale {

bool PlaceOrderState::isApiResultTransition(const PlaceOrderState& previous, const PlaceOrderState& current) {
    return previous.status != current.status &&
           (current.status == LoadStatus::loaded || current.status == LoadStatus::failure);
}

namespace {

QCoro::Task<> submitPlaceOrder(PlaceOrder placeOrder, std::function<void(bool)> playSound, SubmitPlaceOrderEvent event,
                               Emitter<PlaceOrderState> emit) {
    if (emit.state().status == LoadStatus::loading)
        co_return;
    PlaceOrderState loading = emit.state();
    loading.status = LoadStatus::loading;
    loading.errorMessage.reset();
    emit(loading);
    auto placing = placeOrder(event.params);
    const Result<PlacedOrder> result = co_await placing;
    if (!emit.isActive())
        co_return;
    if (result.isOk()) {
        PlaceOrderState done;
        done.status = LoadStatus::loaded;
        done.order = result.value();
        emit(done);
        if (playSound)
            playSound(true);
        co_return;
    }
    emit.update([&result](PlaceOrderState s) {
        s.status = LoadStatus::failure;
        s.errorMessage = result.failure().message();
        s.order.reset();
        return s;
    });
    if (playSound)
        playSound(false);
}

QCoro::Task<> loadWalletMargin(GetMarginSummary get, Emitter<WalletMarginState> emit) {
    const std::optional<MarginSummary> before = emit.state().summary;
    emit(WalletMarginState{LoadStatus::loading, before, std::nullopt});
    auto loading = get();
    const Result<MarginSummary> result = co_await loading;
    if (!emit.isActive())
        co_return;
    if (result.isOk())
        emit(WalletMarginState{LoadStatus::loaded, result.value(), std::nullopt});
    else
        emit(WalletMarginState{LoadStatus::failure, before, result.failure().message()});
}

} // namespace

PlaceOrderBloc::PlaceOrderBloc(PlaceOrder placeOrder, std::function<void(bool)> playSound, QObject* parent)
    : Bloc(PlaceOrderState{}, parent), m_placeOrder(placeOrder), m_playSound(std::move(playSound)) {
    // Droppable: while one submission runs, another is ignored.
    on<SubmitPlaceOrderEvent>(
        [this](SubmitPlaceOrderEvent e, Emitter<PlaceOrderState> emit) {
            return submitPlaceOrder(m_placeOrder, m_playSound, std::move(e), std::move(emit));
        },
        EventRule::droppable);
    on<ResetPlaceOrderEvent>([](ResetPlaceOrderEvent, Emitter<PlaceOrderState> emit) { emit(PlaceOrderState{}); });
}

WalletMarginBloc::WalletMarginBloc(GetMarginSummary getMarginSummary, QObject* parent)
    : Bloc(WalletMarginState{}, parent), m_getMarginSummary(getMarginSummary) {
    on<LoadWalletMarginEvent>([this](LoadWalletMarginEvent, Emitter<WalletMarginState> emit) {
        return loadWalletMargin(m_getMarginSummary, std::move(emit));
    });
}

} // namespace brakenvale
