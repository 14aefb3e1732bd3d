#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace brakenvale {

// The chart the order ticket shows beside its panel for its symbol (5-minute candles, legend
// and timeframe bar, no price chips). The chart feature registers one per engine; without it
// the ticket shows the symbol's caption in that place. `onBack` returns to the market watch.
class OrderTicketChart {
public:
    virtual ~OrderTicketChart() = default;
    virtual QWidget* create(const QString& symbol, const QString& title, std::function<void()> onBack,
                            QWidget* parent) = 0;
};

} // namespace brakenvale
