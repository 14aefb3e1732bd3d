#pragma once

#include "features/market_watch/domain/market_watch_openers.h"

#include <memory>

namespace brakenvale {

class BinaryTradeWindowOpener;

// "Binary Trade" of the market watch: the symbol's binary-trading window (asked again, it comes
// forward). The main window has no binary screen: when no window can be opened, an error toast
// says so.
class BinaryTradeOpener final : public MarketWatchBinaryTradeOpener {
public:
    explicit BinaryTradeOpener(std::shared_ptr<BinaryTradeWindowOpener> windows);
    void open(QWidget* context, const MarketWatchSymbolRef& symbol) override;

private:
    std::shared_ptr<BinaryTradeWindowOpener> m_windows;
};

} // namespace brakenvale
