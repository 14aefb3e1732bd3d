#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace brakenvale::sandbox {

class SandboxServer;

// The exchanges a settlement has halted, one set per sandbox server: "Close Market" of the
// settlement wizard halts them, opening the next period ("Start Market") lifts every halt. A
// halted exchange takes no new order.
struct SettlementHalt {
    qint64 exchangeId = 0;
    qint64 haltId = 0;
};

// Halts the exchanges (an exchange already halted keeps its halt); the exchanges halted now.
QList<qint64> haltSettlementExchanges(SandboxServer& server, const QList<qint64>& exchangeIds);
// Lifts every halt; the halts lifted, in the order they were made.
QList<SettlementHalt> liftSettlementHalts(SandboxServer& server);
// The exchanges halted now, in the order they were halted.
QList<qint64> haltedSettlementExchanges(SandboxServer& server);

// Why an order on the exchange of that id may not be placed now: the exchange is halted for the
// settlement (told under the name `exchange`). None when it trades. The order engine asks this
// for every new order.
std::optional<QString> settlementHaltRefusal(SandboxServer& server, qint64 exchangeId, const QString& exchange);

} // namespace brakenvale::sandbox
