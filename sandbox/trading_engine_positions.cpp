#include "sandbox/trading_engine.h"

#include "sandbox/ledger.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"

#include <algorithm>
#include <cmath>

// The engine's positions over a period: the day's square-off, the week's carry into the next
// period and its close, each fill's position and wallet arithmetic, and a position replayed from
// its trades.
namespace brakenvale::sandbox {

namespace {

// What each user's fills of each symbol were charged in the open period, by profile and symbol,
// from one replay of the period: a run over many positions writes each record from it (the run's
// own closes and carries are no fills of the period, so the replay stands for the whole run).
class PeriodBrokerages {
public:
    explicit PeriodBrokerages(SandboxServer& server) : m_server(server) {}
    DecimalAmount of(const EnginePosition& position) {
        if (!m_read) {
            for (const LedgerPosition& p : ledgerOpenPeriod(m_server))
                m_brokerage[qMakePair(p.profileId, p.symbolId)] += p.brokerage;
            m_read = true;
        }
        return m_brokerage.value(qMakePair(position.profileId, position.symbolId));
    }

private:
    SandboxServer& m_server;
    QHash<LedgerKey, DecimalAmount> m_brokerage;
    bool m_read = false;
};

} // namespace

int TradingEngine::squareOff(const QSet<QString>& exchanges, const QHash<QString, double>& prices) {
    QList<EngineOrder> closes;
    for (const auto& key : std::as_const(m_positionKeys)) {
        const EnginePosition& p = m_positions[key];
        if (!p.isOpen() || !exchanges.contains(p.exchange.toUpper()))
            continue;
        EngineOrder close;
        close.profileId = p.profileId;
        close.symbolId = p.symbolId;
        close.symbol = p.symbol;
        close.exchange = p.exchange;
        close.side = p.netQuantity > 0 ? EngineOrderSide::sell : EngineOrderSide::buy;
        close.quantity = std::abs(p.netQuantity);
        close.lots = lotsOf(close.quantity, p.lotSize);
        close.executionPrice = prices.value(p.symbol.toUpper());
        close.price = close.executionPrice;
        close.remark = QStringLiteral("Settlement square-off");
        close.settlementClose = true;
        closes.append(close);
    }
    QSet<int> moved;
    PeriodBrokerages brokerages(m_server);
    for (EngineOrder o : std::as_const(closes)) {
        o.id = ++m_nextOrderId;
        o.createdAt = o.filledAt = now();
        m_orderIds.append(o.id);
        EngineOrder& kept = m_orders.insert(o.id, o).value();
        const EnginePosition closed = applyFill(kept, o.executionPrice, false);
        publish(m_server, QStringLiteral("positions"), QStringLiteral("position.updated"),
                positionRecord(closed, brokerages.of(closed)));
        Q_EMIT positionChanged(closed);
        moved.insert(o.profileId);
    }
    for (int profileId : std::as_const(moved))
        publishWallet(profileId);
    return int(closes.size());
}

int TradingEngine::carryForward(const QList<EngineCarry>& carries) {
    QSet<int> moved;
    PeriodBrokerages brokerages(m_server);
    int carried = 0;
    for (const EngineCarry& carry : carries) {
        const auto it = m_positions.constFind(qMakePair(carry.profileId, carry.symbolId));
        if (it == m_positions.constEnd() || carry.netQuantity == 0)
            continue;
        EngineOrder o;
        o.id = ++m_nextOrderId;
        o.profileId = carry.profileId;
        o.symbolId = carry.symbolId;
        o.symbol = it->symbol;
        o.exchange = it->exchange;
        o.side = carry.netQuantity > 0 ? EngineOrderSide::buy : EngineOrderSide::sell;
        o.quantity = std::abs(carry.netQuantity);
        o.lots = lotsOf(o.quantity, it->lotSize);
        o.executionPrice = carry.price;
        o.price = carry.price;
        o.remark = QStringLiteral("Settlement carry");
        o.settlementClose = true;
        o.settlementCarry = true;
        // The carry-forward brokerage and interest, charged to the period settled.
        o.brokerage = carry.charge;
        o.createdAt = o.filledAt = now();
        m_orderIds.append(o.id);
        EngineOrder& kept = m_orders.insert(o.id, o).value();
        const EnginePosition rebased = applyFill(kept, o.executionPrice, false);
        publish(m_server, QStringLiteral("positions"), QStringLiteral("position.updated"),
                positionRecord(rebased, brokerages.of(rebased)));
        Q_EMIT positionChanged(rebased);
        moved.insert(o.profileId);
        ++carried;
    }
    for (int profileId : std::as_const(moved))
        publishWallet(profileId);
    return carried;
}

void TradingEngine::closePeriod(const QSet<QString>& exchanges) {
    m_periodCloses.append(PeriodClose{exchanges, m_nextOrderId});
    QSet<int> moved;
    PeriodBrokerages brokerages(m_server);
    for (const auto& key : std::as_const(m_positionKeys)) {
        EnginePosition& p = m_positions[key];
        if (!exchanges.contains(p.exchange.toUpper()) || p.realisedPnl == 0)
            continue;
        EngineWallet& money = walletOf(p.profileId);
        money.settledPnl += p.realisedPnl;
        money.realisedPnl -= p.realisedPnl;
        p.settledPnl += p.realisedPnl;
        p.realisedPnl = 0;
        publish(m_server, QStringLiteral("positions"), QStringLiteral("position.updated"),
                positionRecord(p, brokerages.of(p)));
        Q_EMIT positionChanged(p);
        moved.insert(p.profileId);
    }
    for (int profileId : std::as_const(moved))
        publishWallet(profileId);
}

// The fill's position and wallet arithmetic, at the order's own fill time (charged by the rules,
// or with the brokerage the order carries); publishes nothing.
EnginePosition TradingEngine::applyFill(EngineOrder& o, double price, bool charge) {
    const QDateTime now = o.filledAt;
    o.status = EngineOrderStatus::filled;
    o.executionPrice = price;
    o.updatedAt = now;

    const auto key = qMakePair(o.profileId, o.symbolId);
    if (!m_positions.contains(key)) {
        EnginePosition fresh;
        fresh.id = ++m_nextPositionId;
        fresh.profileId = o.profileId;
        fresh.symbolId = o.symbolId;
        fresh.symbol = o.symbol;
        fresh.exchange = o.exchange;
        fresh.lotSize = lotSizeOf(o.symbolId);
        m_positions.insert(key, fresh);
        m_positionKeys.append(key);
    }
    EnginePosition& p = m_positions[key];
    if (!p.isOpen())
        p.openedAt = now;
    const qint64 signedQuantity = o.side == EngineOrderSide::buy ? o.quantity : -o.quantity;
    // A carry moves no units, so the bought and sold quantities stay.
    if (!o.settlementCarry)
        (o.side == EngineOrderSide::buy ? p.boughtQuantity : p.soldQuantity) += o.quantity;
    // What the fill realises, reckoned once on the position's exact open cost as the ledger
    // reckons it, and kept with the fill.
    const DecimalAmount before = p.ledger.realised;
    const DecimalAmount exactPrice = ledgerAmount(price);
    if (o.settlementCarry) {
        // Whatever is held closes at the settlement price; the carried quantity opens at it.
        if (p.isOpen())
            ledgerApplyFill(p.ledger, p.netQuantity < 0, std::abs(p.netQuantity), exactPrice);
        ledgerApplyFill(p.ledger, o.side == EngineOrderSide::buy, o.quantity, exactPrice);
        p.netQuantity = signedQuantity;
        p.averagePrice = price;
    } else if (p.netQuantity == 0 || (p.netQuantity > 0) == (signedQuantity > 0)) {
        // Opening or adding: the average moves toward the fill price.
        ledgerApplyFill(p.ledger, o.side == EngineOrderSide::buy, o.quantity, exactPrice);
        const qint64 total = p.netQuantity + signedQuantity;
        p.averagePrice =
            (p.averagePrice * double(std::abs(p.netQuantity)) + price * double(o.quantity)) / double(std::abs(total));
        p.netQuantity = total;
    } else {
        // Reducing, closing or reversing: the closed part realises against its share of the cost.
        ledgerApplyFill(p.ledger, o.side == EngineOrderSide::buy, o.quantity, exactPrice);
        const qint64 closed = std::min(std::abs(p.netQuantity), o.quantity);
        const qint64 remainder = o.quantity - closed;
        p.netQuantity += p.netQuantity > 0 ? -closed : closed;
        if (remainder > 0) {
            p.netQuantity = signedQuantity > 0 ? remainder : -remainder;
            p.averagePrice = price;
            p.openedAt = now;
        } else if (p.netQuantity == 0) {
            p.averagePrice = 0;
        }
    }
    o.realisedPnl = p.ledger.realised - before;
    const double realised = o.realisedPnl.toDouble();
    // A carry's close belongs to the period just settled.
    (o.settlementCarry ? p.settledPnl : p.realisedPnl) += realised;
    p.netLots = lotsOf(std::abs(p.netQuantity), p.lotSize) * (p.netQuantity < 0 ? -1 : 1);
    p.updatedAt = now;
    if (charge)
        o.brokerage = m_rules.brokerage ? m_rules.brokerage(o, price) : 0;
    EngineWallet& money = walletOf(o.profileId);
    (o.settlementCarry ? money.settledPnl : money.realisedPnl) += realised;
    money.brokerage += o.brokerage;
    return p;
}

void TradingEngine::replayPosition(int profileId, qint64 symbolId) {
    const auto key = qMakePair(profileId, symbolId);
    auto it = m_positions.find(key);
    if (it == m_positions.end())
        return;
    EnginePosition fresh;
    fresh.id = it->id;
    fresh.profileId = profileId;
    fresh.symbolId = symbolId;
    fresh.symbol = it->symbol;
    fresh.exchange = it->exchange;
    fresh.lotSize = it->lotSize;
    fresh.openedAt = it->openedAt;
    *it = fresh;
    // By fill time within each settlement period: a fill belongs to the first period closed after
    // it was booked (a backdated one booked after a run counts in the new period, as the ledger
    // counts it), and a settlement's carry opens the period after its run's.
    const QString exchange = fresh.exchange.toUpper();
    const auto periodOf = [this, &exchange](qint64 orderId) {
        int closed = 0;
        for (const PeriodClose& close : std::as_const(m_periodCloses))
            if (close.lastOrderId < orderId && close.exchanges.contains(exchange))
                ++closed;
        return closed;
    };
    struct Replayed {
        int period;
        bool carry;
        QDateTime at;
        qint64 id;
    };
    QList<Replayed> fills;
    for (qint64 id : std::as_const(m_orderIds)) {
        const EngineOrder& o = m_orders[id];
        if (o.profileId != profileId || o.symbolId != symbolId || o.status != EngineOrderStatus::filled)
            continue;
        fills.append(Replayed{periodOf(id) + (o.settlementCarry ? 1 : 0), o.settlementCarry, o.filledAt, id});
    }
    std::stable_sort(fills.begin(), fills.end(), [](const Replayed& a, const Replayed& b) {
        if (a.period != b.period)
            return a.period < b.period;
        if (a.carry != b.carry)
            return a.carry;
        return a.at < b.at;
    });
    // Each period closed moves what the position realised in it into its settled P&L.
    const auto settleUpTo = [&](int period, int& settled) {
        if (period <= settled)
            return;
        EnginePosition& p = m_positions[key];
        p.settledPnl += p.realisedPnl;
        p.realisedPnl = 0;
        settled = period;
    };
    int settled = 0;
    for (const Replayed& fill : std::as_const(fills)) {
        settleUpTo(fill.period, settled);
        applyFill(m_orders[fill.id], m_orders[fill.id].executionPrice, false);
    }
    settleUpTo(periodOf(std::numeric_limits<qint64>::max()), settled);
    // The wallet's realised P&L and charges are those of the trades that still count.
    EngineWallet& money = walletOf(profileId);
    money.realisedPnl = 0;
    money.settledPnl = 0;
    money.brokerage = 0;
    for (const EnginePosition& p : std::as_const(m_positions))
        if (p.profileId == profileId) {
            money.realisedPnl += p.realisedPnl;
            money.settledPnl += p.settledPnl;
        }
    for (const EngineOrder& o : std::as_const(m_orders))
        if (o.profileId == profileId && o.status == EngineOrderStatus::filled)
            money.brokerage += o.brokerage;
    // The position changed now, when the trade was taken back.
    m_positions[key].updatedAt = now();
}

void TradingEngine::bookBinaryResult(int profileId, double profit) {
    walletOf(profileId).binaryPnl += profit;
    publishWallet(profileId);
}

void TradingEngine::publishWallet(int profileId) {
    publish(m_server, QStringLiteral("wallet"), QStringLiteral("wallet.updated"), walletRecord(wallet(profileId)));
    Q_EMIT walletChanged(profileId);
}

} // namespace brakenvale::sandbox
