/*
 * Turns pending orders into the price lines of a chart. fromPendingOrders filters the orders by
 * symbol and exchange and passes the rest to fromPendingOrder, which asks kindForOrderType for the
 * kind and rejects orders that cannot be drawn. Text is compared in the form chartGuideNorm gives
 * it, on both sides, so spelling variants meet. Nothing is kept between calls.
 */
#include "features/trading_chart/domain/chart_order_guides.h"

#include "features/order_books/domain/order_book_rows.h"

#include <QSet>

namespace brakenvale {

namespace {

// " nifty-50 " and "NIFTY_50" both become "NIFTY50". Text made of separators alone becomes empty,
// which the callers treat as not given.
QString chartGuideNorm(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text.trimmed().toUpper())
        if (!c.isSpace() && c != u'_' && c != u'-')
            out.append(c);
    return out;
}

} // namespace

QString chartOrderGuideKindName(ChartOrderGuideKind kind) {
    return kind == ChartOrderGuideKind::limit ? QStringLiteral("limit") : QStringLiteral("stopLoss");
}

QColor chartOrderGuideLineColor(bool isSell, ChartOrderGuideKind kind) {
    if (kind == ChartOrderGuideKind::limit)
        return isSell ? QColor::fromRgb(0xD66052) : QColor::fromRgb(0x4A86B8);
    return isSell ? QColor::fromRgb(0xFF69B4) : QColor::fromRgb(0x4FC3F7);
}

std::optional<ChartOrderGuideKind> ChartPendingOrderGuideMapper::kindForOrderType(const QString& orderType) {
    const QString type = chartGuideNorm(orderType);
    if (type == u"LIMIT")
        return ChartOrderGuideKind::limit;
    if (type == u"SL" || type == u"SLM" || type == u"STOP" || type == u"STOPLOSS")
        return ChartOrderGuideKind::stopLoss;
    return std::nullopt;
}

std::optional<ChartPendingOrderGuide> ChartPendingOrderGuideMapper::fromPendingOrder(const PendingOrder& order) {
    const std::optional<ChartOrderGuideKind> kind = kindForOrderType(order.orderType);
    const QString id = order.id.trimmed();
    // Written as !(x > 0) so that a NaN price is rejected along with zero and negative ones.
    if (!kind || !(order.triggerPrice > 0) || id.isEmpty())
        return std::nullopt;
    return ChartPendingOrderGuide{id, order.triggerPrice, *kind, order.isSell()};
}

QList<ChartPendingOrderGuide> ChartPendingOrderGuideMapper::fromPendingOrders(const QList<PendingOrder>& orders,
                                                                              const std::optional<QString>& exchange,
                                                                              const QStringList& symbols) {
    QSet<QString> wanted;
    for (const QString& symbol : symbols) {
        const QString key = chartGuideNorm(symbol);
        // A blank symbol is dropped here, so a list of blanks alone leaves the set empty and
        // filters nothing.
        if (!key.isEmpty())
            wanted.insert(key);
    }
    const QString wantedExchange = exchange && !exchange->trimmed().isEmpty() ? chartGuideNorm(*exchange) : QString();
    QList<ChartPendingOrderGuide> guides;
    QSet<QString> taken;
    for (const PendingOrder& order : orders) {
        // Either name of the order may match, its symbol or its symbolCode.
        if (!wanted.isEmpty() && !wanted.contains(chartGuideNorm(order.symbol)) &&
            !wanted.contains(chartGuideNorm(order.symbolCode)))
            continue;
        const QString orderExchange = chartGuideNorm(order.exchange);
        if (!wantedExchange.isEmpty() && !orderExchange.isEmpty() && orderExchange != wantedExchange)
            continue;
        const std::optional<ChartPendingOrderGuide> guide = fromPendingOrder(order);
        // Ids are recorded only once a guide was made, so an order that gives none does not block
        // a later one with the same id.
        if (!guide || taken.contains(guide->id))
            continue;
        taken.insert(guide->id);
        guides.append(*guide);
    }
    return guides;
}

} // namespace brakenvale
