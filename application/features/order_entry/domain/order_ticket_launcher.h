#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace brakenvale {

// What a screen passes besides exchange, price and symbol when it opens the order ticket.
struct OrderTicketTarget {
    QString exchange;
    std::optional<double> price = std::nullopt; // zero or less counts as none
    QString symbol;
    std::optional<qint64> lotSize = std::nullopt;
    std::optional<qint64> quantity = std::nullopt;
    std::optional<qint64> symbolId = std::nullopt;
    QString symbolTitle{};
    bool preferMarketDepthTarget = true;
};

// The one way other screens open the buy/sell ticket (the service registry holds one per
// engine). A call while the ticket is on screen re-targets it.
class OrderTicketLauncher {
public:
    virtual ~OrderTicketLauncher() = default;
    virtual void showBuyOrder(QWidget* context, const OrderTicketTarget& target) = 0;
    virtual void showSellOrder(QWidget* context, const OrderTicketTarget& target) = 0;
};

} // namespace brakenvale
