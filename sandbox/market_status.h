#pragma once

#include "sandbox/sandbox_server.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace brakenvale::sandbox {

// One exchange the administration lists and whether it takes orders now.
struct MarketStatusEntry {
    qint64 exchangeId = 0;
    QString name;
    QString timezone;
    bool active = true;
    bool open = true;
};

// An exchange that opened or closed.
struct MarketStatusChange {
    qint64 exchangeId = 0;
    QString name;
    bool wasOpen = false;
    bool isOpen = false;
};

// Every exchange "/admin/exchanges" lists (the ones created there too, the deleted ones not), in
// its order, open or closed by the order engine's own check (`ledgerMarketRefusal`) at the
// engine's clock.
QList<MarketStatusEntry> marketStatusNow(SandboxServer& server);

// The exchanges whose state differs between two readings; one listed in only one of them counts
// as closed in the other.
QList<MarketStatusChange> marketStatusChanges(const QList<MarketStatusEntry>& before,
                                              const QList<MarketStatusEntry>& after);

// Sends one "market_status.updated" on the "market_status" channel: "at", `reason`, "changed"
// (each with "from" and "to", "OPEN" or "CLOSED") and every exchange of `now` under "open" or
// "closed".
void publishMarketStatus(SandboxServer& server, const QString& reason, const QList<MarketStatusChange>& changed,
                         const QList<MarketStatusEntry>& now);

// `handler`, followed by one "market_status.updated" with `reason` when what it did opened or
// closed an exchange; nothing is sent when every exchange stays as it was.
SandboxHandler publishingMarketStatusChanges(SandboxServer& server, const QString& reason, SandboxHandler handler);

} // namespace brakenvale::sandbox
