#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale {

struct PendingOrder;

enum class ChartOrderGuideKind { limit, stopLoss };

// "limit" or "stopLoss": the ids of the lines the chart keys by kind.
QString chartOrderGuideKindName(ChartOrderGuideKind kind);
// Limit: #4A86B8 buy, #D66052 sell; stop-loss: #4FC3F7 buy, #FF69B4 sell.
QColor chartOrderGuideLineColor(bool isSell, ChartOrderGuideKind kind);

// One pending order as a price line of the chart.
struct ChartPendingOrderGuide {
    QString id{}; // trimmed, not empty
    double price = 0;
    ChartOrderGuideKind kind = ChartOrderGuideKind::limit;
    bool isSell = false;
    bool operator==(const ChartPendingOrderGuide&) const = default;
};

// Pending orders (of the order books) as chart guides.
struct ChartPendingOrderGuideMapper {
    // Limit orders give `limit`; "SL", "SLM", "STOP" and "STOPLOSS" (blanks, "_" and "-" ignored)
    // give `stopLoss`; anything else none.
    static std::optional<ChartOrderGuideKind> kindForOrderType(const QString& orderType);
    static std::optional<ChartPendingOrderGuide> fromPendingOrder(const PendingOrder& order);
    // The guides of the orders of the symbols (all when none are given) and of the exchange (an
    // order without one passes), first of each id, in the orders' order.
    static QList<ChartPendingOrderGuide> fromPendingOrders(const QList<PendingOrder>& orders,
                                                           const std::optional<QString>& exchange,
                                                           const QStringList& symbols);
};

} // namespace brakenvale
