#pragma once

#include "core/state/request_generation.h"
#include "features/trading_chart/domain/chart_order_guides.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class OrdersRepository;

// The symbol's pending orders as guide lines of a chart window: loaded on request, at most one
// load per frame, the latest load winning; a failed load keeps the guides shown. The orders are
// read through the signed-in session's repository, looked up at each load (the window can
// outlive its session until it closes).
class ChartPendingGuides : public QObject {
    Q_OBJECT
public:
    using OrdersSource = std::function<std::shared_ptr<OrdersRepository>()>;
    ChartPendingGuides(OrdersSource orders, QString symbol, QString label,
                       std::function<std::optional<QString>()> exchange, QObject* parent = nullptr);

    void scheduleLoad();
    QCoro::Task<> load();
    const QList<ChartPendingOrderGuide>& guides() const { return m_guides; }

Q_SIGNALS:
    void guidesChanged();

private:
    OrdersSource m_orders;
    QString m_symbol;
    QString m_label;
    std::function<std::optional<QString>()> m_exchange;
    bool m_scheduled = false;
    RequestGeneration m_generation;
    QList<ChartPendingOrderGuide> m_guides;
};

} // namespace brakenvale
