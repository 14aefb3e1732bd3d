#pragma once

#include "features/order_entry/domain/order_depth.h"

#include <QPointer>

namespace brakenvale {

class MarketDepthBloc;

// The depth session as the order ticket sees it: the one MarketDepthBloc of the engine, so the
// ticket's depth board, the market depth dialog and the order books share one session.
class MarketDepthOrderSession final : public OrderDepthSession {
    Q_OBJECT
public:
    explicit MarketDepthOrderSession(MarketDepthBloc& bloc, QObject* parent = nullptr);

    bool isOpen() const override;
    QString exchange() const override;
    QString symbol() const override;
    std::optional<OrderDepthData> data() const override;
    void open(const QString& exchange, const QString& symbol) override;
    void close() override;
    void priceFor(std::optional<TradeSpread> spread) override;

private:
    QPointer<MarketDepthBloc> m_bloc;
};

} // namespace brakenvale
