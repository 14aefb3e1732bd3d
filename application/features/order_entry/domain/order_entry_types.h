#pragma once

#include <QString>

#include <optional>

namespace brakenvale {

// One buy or sell order as the ticket sends it. `volume` counts units, not lots; `price` is used
// for "LIMIT" only and `stopPrice` for "SL" only; no `profileId` when a client trades for himself.
struct PlaceOrderParams {
    QString symbol{};
    bool isSell = false;
    QString orderType{}; // "MARKET", "LIMIT" or "SL"
    double volume = 0;
    std::optional<double> price{};
    std::optional<double> stopPrice{};
    std::optional<qint64> profileId{};
    std::optional<QString> remark{};

    bool operator==(const PlaceOrderParams&) const = default;
};

// The placed order read from the server's reply; every field is the empty text when the reply
// has no value for it.
struct PlacedOrder {
    QString symbol{};
    QString side{};
    QString orderType{};
    QString lots{};
    QString price{};
    QString averagePrice{};
    QString rawPrice{};
    QString stopPrice{};
    QString status{};
    // When the server took the order ("created_at"), as it wrote it.
    QString placedAt{};
    // The server answered what it did for an earlier press under the same key: this is that
    // earlier order, not a new one.
    bool replayed = false;

    // The price to show for the order: the execution price of a market order, the stop price of
    // a stop order, else the first meaningful of price, average, execution and stop; "—" when none.
    QString displayPrice() const;

    bool operator==(const PlacedOrder&) const = default;
};

// The trader's margin figures as the symbol's trade context carries them.
struct SymbolTradeMarginSummary {
    double freeMargin = 0;
    double availableMargin = 0;
    double usedMargin = 0;
    double creditBalance = 0;
    double leverage = 0;
    bool operator==(const SymbolTradeMarginSummary&) const = default;
};

// The symbol's margin rule: a percentage of the order value, an amount per lot, or either.
struct SymbolTradeMarginSettings {
    double marginPct = 0;
    double marginAmt = 0;
    bool marginPctEnabled = false;
    bool marginAmtEnabled = false;
    bool operator==(const SymbolTradeMarginSettings&) const = default;
};

// The symbol's quantity limits in the trader's group.
struct SymbolTradeGroupSymbol {
    QString type = QStringLiteral("LOT");
    bool qtyEnabled = false;
    double breakUpLot = 0;
    double lotMax = 0;
    double breakQuantity = 0;
    double quantityMax = 0;

    // "LOT" counts in lots, "QUANTITY" in units; any other type in lots unless quantities are enabled.
    bool isLotType() const;
    double displayBreakup() const { return isLotType() ? breakUpLot : breakQuantity; }
    QString breakupLabel() const;
    double displayMax() const { return isLotType() ? lotMax : quantityMax; }
    QString maxLabel() const;

    bool operator==(const SymbolTradeGroupSymbol&) const = default;
};

// A sell spread as a symbol record states it for the user it is read for: whether it applies,
// its percent and whether the symbol's prices are whole rupees.
struct TradeSpread {
    bool active = false;
    double percent = 0;
    bool rounding = false;
    bool operator==(const TradeSpread&) const = default;
};

struct SymbolTradeContext {
    qint64 symbolId = 0;
    QString symbol{};
    QString title{};
    QString exchangeName{};
    QString expiryDate{}; // dd/MM/yy where it could be read
    QString tradeAttribute{};
    bool oddLot = false;
    qint64 lotSize = 1;
    // The reply named the symbol's lot size (`lotSize` is then the server's, not the default).
    bool lotSizeGiven = false;
    double tickSize = 0;
    SymbolTradeMarginSummary marginSummary{};
    SymbolTradeMarginSettings marginSettings{};
    SymbolTradeGroupSymbol groupSymbol{};
    // The spread the context's user trades the symbol under, when the reply states one.
    std::optional<TradeSpread> spread{};

    bool operator==(const SymbolTradeContext&) const = default;
};

struct MarginSummary {
    double availableMargin = 0;
    double usedMargin = 0;
    double creditBalance = 0;
    double leverage = 0;
    bool operator==(const MarginSummary&) const = default;
};

struct WalletBalance {
    qint64 profileId = 0;
    double equity = 0;
    double binaryPnl = 0;
    bool operator==(const WalletBalance&) const = default;
};

// The margin an order requires: an enabled amount rule (per lot) wins, then an enabled
// percentage rule with a price, then whichever value is set; 0 otherwise. To the paisa, from the
// exact decimals of its figures, as the server holds it.
double calculateRequiredMargin(qint64 quantity, const SymbolTradeMarginSettings& settings, double lots, double price);

// The text of the error dialog for a failure message: the reason after a "…failed:" style
// prefix, without a trailing parenthesised code; "Order failed." for a blank message.
QString cleanPlaceOrderErrorMessage(const QString& message);

// The client name to show: the ticket's, else the signed-in user's; none when both are blank.
std::optional<QString> resolveTradeClientName(const QString& clientName, const QString& sessionUserName);

} // namespace brakenvale
