/*
 * Keeps the halted exchanges in one list held by a QObject child of the server, created on first
 * use. Halting appends to that list, lifting empties it, and the order check searches it, so all
 * of them see the same state until the server is destroyed.
 */
#include "sandbox/settlement_halts.h"

#include "sandbox/sandbox_server.h"

#include <algorithm>
#include <utility>

namespace brakenvale::sandbox {

namespace {

constexpr char kSettlementHaltsName[] = "brakenvale_settlement_halts";

class SettlementHalts : public QObject {
public:
    explicit SettlementHalts(QObject* parent) : QObject(parent) { setObjectName(QLatin1String(kSettlementHaltsName)); }
    QList<SettlementHalt> halts;
    // Lifting does not reset this, so ids are not reused: after halts 1 and 2 are lifted, the next
    // is 3.
    qint64 nextHaltId = 1;
};

SettlementHalts& settlementHalts(SandboxServer& server) {
    // The class has no Q_OBJECT, so the lookup tells it from other children by object name alone.
    if (auto* halts = server.findChild<SettlementHalts*>(QLatin1String(kSettlementHaltsName)))
        return *halts;
    return *new SettlementHalts(&server);
}

} // namespace

QList<qint64> haltSettlementExchanges(SandboxServer& server, const QList<qint64>& exchangeIds) {
    SettlementHalts& held = settlementHalts(server);
    for (qint64 id : exchangeIds) {
        const bool halted = std::any_of(held.halts.cbegin(), held.halts.cend(),
                                        [id](const SettlementHalt& h) { return h.exchangeId == id; });
        // Checked against the growing list, so an id given twice in one call gets one halt.
        if (!halted)
            held.halts.append({id, held.nextHaltId++});
    }
    return haltedSettlementExchanges(server);
}

QList<SettlementHalt> liftSettlementHalts(SandboxServer& server) {
    // Leaves the list empty, so a second lift returns nothing.
    return std::exchange(settlementHalts(server).halts, {});
}

QList<qint64> haltedSettlementExchanges(SandboxServer& server) {
    QList<qint64> out;
    for (const SettlementHalt& halt : settlementHalts(server).halts)
        out.append(halt.exchangeId);
    return out;
}

std::optional<QString> settlementHaltRefusal(SandboxServer& server, qint64 exchangeId, const QString& exchange) {
    // By the exchange's id: one renamed since keeps its halt, and one created later under its
    // old name takes none.
    for (const SettlementHalt& halt : settlementHalts(server).halts)
        if (exchangeId > 0 && halt.exchangeId == exchangeId)
            return QStringLiteral("%1 is halted for settlement until the market starts.").arg(exchange);
    return std::nullopt;
}

} // namespace brakenvale::sandbox
