#pragma once

#include "core/state/bloc.h"

#include <QString>

#include <optional>

namespace brakenvale {

enum class OrderDialogTypeEnum { none, buy, sell };

// The one order ticket of the application; `dialogType` none means no ticket is open. The
// initial state is also the closed state.
struct OrderDialogState {
    OrderDialogTypeEnum dialogType = OrderDialogTypeEnum::none;
    QString clientName{};
    std::optional<qint64> clientProfileId{};
    QString orderType = QStringLiteral("MARKET");
    qint64 quantity = 1;
    double lot = 1;
    qint64 lotSize = 1;
    double tickSize = 0;
    std::optional<qint64> symbolId{};
    double price = 0;
    QString exchange{};
    QString symbol{};
    QString symbolTitle{};

    bool isOpen() const { return dialogType != OrderDialogTypeEnum::none; }
    bool isSell() const { return dialogType == OrderDialogTypeEnum::sell; }
    // "LIMIT", "STOP" or "STOPLOSS" once trimmed, upper-cased and without blanks.
    bool isLimitOrStop() const;
    bool operator==(const OrderDialogState&) const = default;
};

struct OpenOrderFields {
    QString exchange{};
    QString symbol{};
    QString symbolTitle{};
    double price = 0;
    qint64 lotSize = 1;
    double tickSize = 0;
    std::optional<qint64> symbolId = std::nullopt;
    std::optional<qint64> quantity = std::nullopt;
};
struct OpenBuyOrderEvent : OpenOrderFields {};
struct OpenSellOrderEvent : OpenOrderFields {};
struct CloseOrderDialogEvent {};
struct SetOrderSideEvent {
    bool isSell = false;
};
struct UpdateClientNameEvent {
    QString clientName{};
    qint64 profileId = 0;
};
struct UpdateOrderTypeEvent {
    QString orderType{};
};
struct UpdateQuantityEvent {
    qint64 quantity = 0;
};
struct UpdateLotEvent {
    double lot = 0;
};
struct UpdatePriceEvent {
    double price = 0;
};
struct OrderUpdateExchangeEvent {
    QString exchange{};
};
struct OrderUpdateSymbolEvent {
    QString symbol{};
};
struct SetLotSizeEvent {
    qint64 lotSize = 1;
};
struct SetTickSizeEvent {
    double tickSize = 0;
};
struct IncrementQuantityEvent {};
struct DecrementQuantityEvent {};
struct IncrementLotEvent {};
struct DecrementLotEvent {};
struct IncrementPriceEvent {};
struct DecrementPriceEvent {};

// The ticket's rules: lots and quantity move together through TradeLotQuantity; a limit or stop
// price is normalised to its decimals. Every handler is synchronous and changes the state
// whatever its dialog type; senders that must not touch a closed ticket test it first.
class OrderDialogBloc : public Bloc<OrderDialogState, OpenBuyOrderEvent, OpenSellOrderEvent, CloseOrderDialogEvent,
                                    SetOrderSideEvent, UpdateClientNameEvent, UpdateOrderTypeEvent, UpdateQuantityEvent,
                                    UpdateLotEvent, UpdatePriceEvent, OrderUpdateExchangeEvent, OrderUpdateSymbolEvent,
                                    SetLotSizeEvent, SetTickSizeEvent, IncrementQuantityEvent, DecrementQuantityEvent,
                                    IncrementLotEvent, DecrementLotEvent, IncrementPriceEvent, DecrementPriceEvent> {
    Q_OBJECT
public:
    explicit OrderDialogBloc(QObject* parent = nullptr);

    // Whether a dialog shows the ticket now (set by the dialog while it is on screen).
    bool dialogShown = false;
};

} // namespace brakenvale
