#pragma once

#include "features/order_entry/domain/trade_symbol_resolution.h"

#include <QObject>
#include <QStringList>

#include <optional>

namespace brakenvale {

// The loaded market watch as the ticket reads it, and a signal when it changes (the market
// watch provides it; none means no loaded market watch).
class OrderMarketFeed : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<TradeMarketSnapshot> snapshot() const = 0;
    // Live quotes of `symbols` are wanted while the ticket is open (released with an empty list).
    virtual void keepSubscribed(const QStringList& symbols) { Q_UNUSED(symbols) }

Q_SIGNALS:
    void changed();
};

} // namespace brakenvale
