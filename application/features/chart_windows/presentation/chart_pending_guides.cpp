/*
 * Fetches a symbol's pending orders, maps them to guides and signals when the result differs from
 * the guides already held. scheduleLoad() reaches load() through a zero timer, and load() can also
 * be called directly. Overlapping loads share m_generation: a reply counts only while its ticket
 * is current, so a slow older reply can't replace a newer one.
 */
#include "features/chart_windows/presentation/chart_pending_guides.h"

#include "features/chart_windows/domain/chart_windows_logging.h"
#include "features/order_books/domain/order_book_rows.h"
#include "features/orders/domain/orders_repository.h"

#include <QTimer>

namespace brakenvale {
namespace {

GetOrdersParams pendingParams(const QString& symbol, const std::optional<QString>& exchange) {
    GetOrdersParams params;
    params.status = QStringLiteral("PENDING");
    params.symbol = symbol;
    // With no exchange chosen the field is an empty string, while the guide mapper in load() still
    // gets the optional itself.
    params.exchange = exchange.value_or(QString());
    return params;
}

} // namespace

ChartPendingGuides::ChartPendingGuides(OrdersSource orders, QString symbol, QString label,
                                       std::function<std::optional<QString>()> exchange, QObject* parent)
    : QObject(parent), m_orders(std::move(orders)), m_symbol(symbol.trimmed()), m_label(label.trimmed()),
      m_exchange(std::move(exchange)) {}

void ChartPendingGuides::scheduleLoad() {
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before load() runs, so that a request made while the fetch is under way books
        // another load instead of being dropped.
        m_scheduled = false;
        auto loading = load();
    });
}

QCoro::Task<> ChartPendingGuides::load() {
    if (m_symbol.isEmpty() || !m_orders)
        co_return;
    QPointer<ChartPendingGuides> self(this);
    const RequestTicket ticket = m_generation.begin();
    const std::optional<QString> exchange = m_exchange ? m_exchange() : std::nullopt;
    std::shared_ptr<OrdersRepository> orders = m_orders();
    if (!orders)
        co_return;
    const GetOrdersParams params = pendingParams(m_symbol, exchange);
    auto request = orders->fetchOrders(params);
    Result<OrdersPage> reply = co_await request;
    // The object may have been destroyed during the wait, so self is tested before any member is
    // read.
    if (!self || !ticket.isCurrent())
        co_return;
    if (reply.isFailure()) {
        chartWindowWarn(QStringLiteral("Chart pending guides load failed: ") + reply.failure().message());
        co_return;
    }
    QList<PendingOrder> pending;
    for (const OrderRecord& record : reply.value().records)
        pending.append(OrderToPendingOrderMapper::fromOrderRecord(record));
    QStringList symbols{m_symbol};
    if (!m_label.isEmpty())
        symbols.append(m_label);
    QList<ChartPendingOrderGuide> guides = ChartPendingOrderGuideMapper::fromPendingOrders(pending, exchange, symbols);
    // An equal list returns without a signal, so guidesChanged() always means that guides()
    // differs from before.
    if (guides == m_guides)
        co_return;
    m_guides = std::move(guides);
    Q_EMIT guidesChanged();
}

} // namespace brakenvale
