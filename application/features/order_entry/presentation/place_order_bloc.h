#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/order_entry/domain/order_entry_repositories.h"

#include <functional>
#include <optional>

namespace brakenvale {

struct PlaceOrderState {
    LoadStatus status = LoadStatus::initial;
    std::optional<PlacedOrder> order{};
    std::optional<QString> errorMessage{};

    // The status changed and is now loaded (the order placed) or failure: the screen reacts once
    // per outcome.
    static bool isApiResultTransition(const PlaceOrderState& previous, const PlaceOrderState& current);
    bool operator==(const PlaceOrderState&) const = default;
};

struct SubmitPlaceOrderEvent {
    PlaceOrderParams params{};
};
struct ResetPlaceOrderEvent {};

// Submits one order at a time (a submission while one is loading is ignored), keeps the placed
// order or the failure's message until reset, and plays the outcome's sound after emitting it.
class PlaceOrderBloc : public Bloc<PlaceOrderState, SubmitPlaceOrderEvent, ResetPlaceOrderEvent> {
    Q_OBJECT
public:
    // `playSound(true)` after a success, `playSound(false)` after a failure; may be empty.
    PlaceOrderBloc(PlaceOrder placeOrder, std::function<void(bool success)> playSound = {}, QObject* parent = nullptr);

private:
    PlaceOrder m_placeOrder;
    std::function<void(bool)> m_playSound;
};

struct WalletMarginState {
    LoadStatus status = LoadStatus::initial;
    std::optional<MarginSummary> summary{};
    std::optional<QString> errorMessage{};
    bool operator==(const WalletMarginState&) const = default;
};

struct LoadWalletMarginEvent {};

// Loads the signed-in user's margin summary; a failed reload keeps the summary shown before.
class WalletMarginBloc : public Bloc<WalletMarginState, LoadWalletMarginEvent> {
    Q_OBJECT
public:
    explicit WalletMarginBloc(GetMarginSummary getMarginSummary, QObject* parent = nullptr);

private:
    GetMarginSummary m_getMarginSummary;
};

} // namespace brakenvale
