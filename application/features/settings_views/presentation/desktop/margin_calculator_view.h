#pragma once

#include "core/errors/result.h"
#include "features/order_entry/domain/order_entry_types.h"
#include "features/settings_views/domain/brokerage_margin.h"

#include <QCoroTask>

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace brakenvale {
class OrderMarketFeed;
}

namespace brakenvale::settings_views {

// What the calculator reads and asks of the market watch.
struct MarginCalculatorServices {
    QPointer<OrderMarketFeed> market{};
    // Balanced holds of live quotes.
    std::function<void(const QStringList&)> hold;
    std::function<void(const QStringList&)> release;
    // Makes the exchange the market watch's selected one (and loads its symbols).
    std::function<void(const QString& exchange)> selectExchange;
    // The symbol's trade context as the server gives it to the order ticket: its margin settings
    // are the ones the calculator works with, so both ask the same margin of an order.
    std::function<QCoro::Task<Result<SymbolTradeContext>>(qint64 symbolId)> symbolContext;
};

// The engine's one margin calculator: shown for a trade margin row or switched to another one.
// Its content starts afresh for each exchange and symbol, holding that one symbol's live
// quotes until it is switched or closed.
class MarginCalculatorHolder : public QObject {
    Q_OBJECT
public:
    explicit MarginCalculatorHolder(MarginCalculatorServices services, QObject* parent = nullptr)
        : QObject(parent), m_services(std::move(services)) {}

    const std::optional<TradeMargin>& row() const { return m_row; }
    bool isOpen() const { return m_open; }
    const MarginCalculatorServices& services() const { return m_services; }
    void showOrUpdate(QWidget* context, const TradeMargin& row);

Q_SIGNALS:
    void changed();

private:
    MarginCalculatorServices m_services;
    std::optional<TradeMargin> m_row;
    bool m_open = false;
};

} // namespace brakenvale::settings_views
