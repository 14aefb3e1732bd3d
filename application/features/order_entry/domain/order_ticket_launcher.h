#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace brakenvale {

// What a screen passes besides exchange, price and symbol when it opens the order ticket.
struct OrderTicketTarget {
    QString exchange{};
    std::optional<double> price = std::nullopt; // zero or less counts as none
    QString symbol{};
    std::optional<qint64> lotSize = std::nullopt;
    std::optional<qint64> quantity = std::nullopt;
    std::optional<qint64> symbolId = std::nullopt;
    QString symbolTitle{};
    bool preferMarketDepthTarget = true;
};

// The open ticket's target as other screens see it.
struct OpenOrderTicket {
    QString exchange{};
    QString symbol{};
    qint64 lotSize = 1;
    double price = 0;
    bool isSell = false;
    bool operator==(const OpenOrderTicket&) const = default;
};

// The one way other screens open the buy/sell ticket (the service registry holds one per
// engine). A call while the ticket is on screen re-targets it.
class OrderTicketLauncher {
public:
    virtual ~OrderTicketLauncher() = default;
    virtual void showBuyOrder(QWidget* context, const OrderTicketTarget& target) = 0;
    virtual void showSellOrder(QWidget* context, const OrderTicketTarget& target) = 0;
    // The ticket on screen now; none while no ticket is open.
    virtual std::optional<OpenOrderTicket> openTicket() const { return std::nullopt; }
    // Moves an open ticket to `target`: each value given replaces the ticket's (nothing without
    // an open ticket).
    virtual void retargetOpenTicket(const std::optional<QString>& exchange, const std::optional<QString>& symbol,
                                    std::optional<qint64> lotSize, std::optional<double> price) {
        (void)exchange, (void)symbol, (void)lotSize, (void)price;
    }
};

} // namespace brakenvale
