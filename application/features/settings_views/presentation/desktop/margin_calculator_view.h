#pragma once

#include "features/settings_views/domain/brokerage_margin.h"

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
    QPointer<OrderMarketFeed> market;
    // Balanced holds of live quotes.
    std::function<void(const QStringList&)> hold;
    std::function<void(const QStringList&)> release;
    // Makes the exchange the market watch's selected one (and loads its symbols).
    std::function<void(const QString& exchange)> selectExchange;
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
