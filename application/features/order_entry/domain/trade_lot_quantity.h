#pragma once

#include <QString>

#include <optional>

namespace brakenvale {

struct TradeLotQuantityValues {
    double lot = 0;
    qint64 quantity = 0;
    bool operator==(const TradeLotQuantityValues&) const = default;
};

// Keeps a ticket's lots and quantity in step for one lot size (below 1 counts as 1; a lot size
// of 1 trades in units). Quantities from lots lie in 1..999,999,999; lots have two decimals and
// are never below `minLot`. The order ticket, the order modification and the margin calculator
// all use it, so their numbers agree.
class TradeLotQuantity {
public:
    static constexpr qint64 kMaxQuantity = 999'999'999;

    explicit TradeLotQuantity(qint64 lotSize) : m_lotSize(lotSize < 1 ? 1 : lotSize) {}

    qint64 lotSize() const { return m_lotSize; }
    double lotStep() const;
    double minLot() const;
    int lotFractionDigits() const;

    TradeLotQuantityValues fromLot(double lot) const;
    TradeLotQuantityValues fromQuantity(qint64 quantity) const;
    TradeLotQuantityValues incrementLotValue(double lot) const;
    TradeLotQuantityValues decrementLotValue(qint64 quantity, double lot) const;
    TradeLotQuantityValues initialOrderValues() const { return fromLot(1); }

private:
    qint64 m_lotSize;
};

// Decimals and steps of limit and stop prices. A limit or stop price has at least two decimals,
// more when the tick size has more (up to 6).
class TradeOrderPricePrecision {
public:
    static int fractionDigitsForTick(double tickSize);
    static int limitStopFractionDigits(std::optional<double> tickSize = std::nullopt);
    // Rounded to those decimals (not moved onto a multiple of the tick); a price not above 0 stays.
    static double normalizeLimitStopPrice(double price, std::optional<double> tickSize = std::nullopt);
    // The tick size when above 0, else 1 for a gold or silver symbol and 0.5 for any other.
    static double limitStopStep(const QString& symbol, const QString& title,
                                std::optional<double> tickSize = std::nullopt);
};

// The decimals of a ticket price: gold and silver show none when whole, else 2; others 4 below
// 10, 3 below 100, and from 100 none when whole, else 2.
int tradePriceDecimals(const QString& symbol, const QString& title, double price);
// The price with those decimals; "0" for 0 or less.
QString formatTradeTicketPrice(const QString& symbol, const QString& title, double price);

} // namespace brakenvale
