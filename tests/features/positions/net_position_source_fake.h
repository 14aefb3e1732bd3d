#pragma once

#include "features/positions/domain/net_position_source.h"

namespace brakenvale::test {

// A net position source whose rows a test sets; it counts follows and reads.
class FakeNetPositionSource final : public NetPositionSource {
public:
    LiveSubscription follow() override {
        ++follows;
        ++held;
        return LiveSubscription([this] { --held; });
    }
    const QList<NetPosition>& positions() const override { return rows; }
    bool isLoaded() const override { return loaded; }
    QCoro::Task<Result<QList<NetPosition>>> refresh() override {
        ++reads;
        if (!failWith.isEmpty())
            co_return Failure(ServerFailure(failWith));
        loaded = true;
        Q_EMIT positionsChanged();
        co_return rows;
    }
    // New rows, as a read or a merged message leaves them.
    void set(QList<NetPosition> next) {
        rows = std::move(next);
        loaded = true;
        Q_EMIT positionsChanged();
    }
    // What a sign-out leaves.
    void empty() {
        rows.clear();
        loaded = false;
        Q_EMIT positionsChanged();
    }

    QList<NetPosition> rows;
    bool loaded = false;
    QString failWith;
    int follows = 0;
    int held = 0;
    int reads = 0;
};

inline NetPosition netPositionRow(const QString& id, const QString& exchange, const QString& symbol,
                                  const QString& title, double netQty, double avg = 0) {
    NetPosition p;
    p.id = id;
    p.exchange = exchange;
    p.symbol = symbol;
    p.symbolTitle = title;
    p.netQty = netQty;
    p.netAvgPrice = avg;
    return p;
}

} // namespace brakenvale::test
