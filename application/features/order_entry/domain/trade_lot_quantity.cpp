/*
 * Converts between lots and units for a ticket, and works out the decimals and steps of its
 * prices. The up and down steps on lots end in fromLot or fromQuantity, so the smallest lot and
 * smallest quantity hold after a step too. A lot size of 1 takes its own branch, in which lot and
 * quantity are the same number. The price functions keep no state and share only the whole-number
 * test with the lot code.
 */
#include "features/order_entry/domain/trade_lot_quantity.h"

#include "core/utils/checked_number.h"
#include "core/utils/decimal_amount.h"
#include "core/utils/number_format.h"

#include <algorithm>
#include <cmath>

namespace brakenvale {

namespace {

// Absorbs binary rounding error: 0.07 multiplied twice by 10 lands slightly above 7 and must still
// count as whole.
constexpr double kLotEpsilon = 1e-9;

double roundLotValue(double lot) {
    return std::round(lot * 100.0) / 100.0;
}

bool lotIsWhole(double value) {
    return std::abs(value - std::round(value)) <= kLotEpsilon;
}

} // namespace

double TradeLotQuantity::lotStep() const {
    return m_lotSize < 2 ? 1.0 : 1.0 / double(m_lotSize);
}

double TradeLotQuantity::minLot() const {
    // Above 100 units a lot, one unit is less than 0.01 lot, so a lot size of 1000 starts at 0.01
    // lot, which is 10 units.
    return m_lotSize < 2 ? 1.0 : std::max(lotStep(), 0.01);
}

int TradeLotQuantity::lotFractionDigits() const {
    if (m_lotSize < 2)
        return 0;
    double value = lotStep();
    int count = 0;
    // A lot size of 4 goes 0.25, 2.5, 25 and gives 2; a third never becomes whole and stops at the
    // cap.
    while (count < 2 && !lotIsWhole(value)) {
        value *= 10;
        ++count;
    }
    return count;
}

TradeLotQuantityValues TradeLotQuantity::fromLot(double lot) const {
    if (m_lotSize > 1) {
        double rounded = roundLotValue(lot);
        if (rounded < minLot())
            rounded = minLot();
        // The lot is derived again from the whole quantity so that the pair agrees: 0.3 lots of 8
        // is 2.4 units, which becomes 2 units and 0.25 lots.
        const qint64 quantity = roundedWithin(rounded * double(m_lotSize), 1, kMaxQuantity);
        return {roundLotValue(double(quantity) / double(m_lotSize)), quantity};
    }
    const double units = lot < 1 ? 1.0 : lot;
    const qint64 quantity = roundedWithin(units, 1, kMaxQuantity);
    return {double(quantity), quantity};
}

TradeLotQuantityValues TradeLotQuantity::fromQuantity(qint64 quantity) const {
    const qint64 q = quantity < 1 ? 1 : quantity;
    if (m_lotSize > 1)
        return {std::max(roundLotValue(double(q) / double(m_lotSize)), minLot()), q};
    return {double(q), q};
}

TradeLotQuantityValues TradeLotQuantity::incrementLotValue(double lot) const {
    // Goes to the next whole lot: 0.4 gives 1 and 2.5 gives 3.
    const double whole = lot >= 1 ? std::floor(lot) : 0.0;
    return fromLot(whole + 1);
}

TradeLotQuantityValues TradeLotQuantity::decrementLotValue(qint64 quantity, double lot) const {
    // Below one lot the step is a single unit. From one lot up it is a whole lot: 2.5 gives 1,
    // while 1.5 gives 0, which fromLot raises to the smallest lot.
    if (lot < 1)
        return fromQuantity(quantity > 1 ? quantity - 1 : quantity);
    return fromLot(std::floor(lot) - 1);
}

int TradeOrderPricePrecision::fractionDigitsForTick(double tickSize) {
    // Written as a negation so that NaN also takes this branch.
    if (!(tickSize > 0))
        return 2;
    if (tickSize >= 1 && lotIsWhole(tickSize))
        return 0;
    double value = tickSize;
    int count = 0;
    while (count < 6 && !lotIsWhole(value)) {
        value *= 10;
        ++count;
    }
    return count;
}

int TradeOrderPricePrecision::limitStopFractionDigits(std::optional<double> tickSize) {
    if (tickSize && *tickSize > 0)
        return std::max(fractionDigitsForTick(*tickSize), 2);
    return 2;
}

double TradeOrderPricePrecision::normalizeLimitStopPrice(double price, std::optional<double> tickSize) {
    if (!(price > 0))
        return price;
    // A tick of 0.005 has 3 decimals, so the scale is 1000 and 12.3456 becomes 12.346.
    const double scale = std::pow(10.0, limitStopFractionDigits(tickSize));
    return std::round(price * scale) / scale;
}

double TradeOrderPricePrecision::limitStopStep(const QString& symbol, const QString& title,
                                               std::optional<double> tickSize) {
    if (tickSize && *tickSize > 0)
        return *tickSize;
    return NumberFormatter::isGoldOrSilverMarketWatchSymbol(symbol, title) ? 1.0 : 0.5;
}

int tradePriceDecimals(const QString& symbol, const QString& title, double price) {
    const bool whole = lotIsWhole(price);
    if (NumberFormatter::isGoldOrSilverMarketWatchSymbol(symbol) ||
        NumberFormatter::isGoldOrSilverMarketWatchSymbol(title))
        return whole ? 0 : 2;
    // The sign is dropped so that a negative value falls in the same band as its positive twin.
    const double magnitude = std::abs(price);
    if (magnitude < 10)
        return 4;
    if (magnitude < 100)
        return 3;
    return whole ? 0 : 2;
}

QString formatTradeTicketPrice(const QString& symbol, const QString& title, double price) {
    if (!(price > 0))
        return QStringLiteral("0");
    // The money text's rounding, the one the order is sent with: the caption never names a paisa
    // other than the one sent.
    return realToFixed(price, tradePriceDecimals(symbol, title, price));
}

} // namespace brakenvale
