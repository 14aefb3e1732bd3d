#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace brakenvale {

// The symbol a market watch row stands for, as the screens that open from it need it.
struct MarketWatchSymbolRef {
    QString exchange{};
    QString symbol{};
    QString title{}; // never empty when handed to an opener: the symbol, or "Chart"
    std::optional<qint64> symbolId = std::nullopt;
    bool operator==(const MarketWatchSymbolRef&) const = default;
};

// Opens (or focuses) the chart of a symbol. Registered by the chart feature of the engine; the
// market watch offers "View Chart" only while one is registered.
class MarketWatchChartOpener {
public:
    virtual ~MarketWatchChartOpener() = default;
    virtual void open(QWidget* context, const MarketWatchSymbolRef& symbol) = 0;
};

// Opens the binary trading screen of a symbol of the binary exchange. Registered by the binary
// trading feature; the market watch offers "Binary Trade" only while one is registered.
class MarketWatchBinaryTradeOpener {
public:
    virtual ~MarketWatchBinaryTradeOpener() = default;
    virtual void open(QWidget* context, const MarketWatchSymbolRef& symbol) = 0;
};

} // namespace brakenvale
