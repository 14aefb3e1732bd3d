#pragma once

#include "features/positions/domain/position_live_pnl.h"

#include <QObject>

namespace brakenvale {

// Where the positions and order books read live quotes: the market watch's quotes by
// normalised symbol, with a signal whenever a batch of ticks was merged. The composition root
// registers an adapter over the market watch state; without one the books show stored prices.
class PositionQuoteSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual PositionQuoteBook quotes() const = 0;

Q_SIGNALS:
    void quotesChanged();
};

} // namespace brakenvale
