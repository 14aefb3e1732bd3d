#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace brakenvale::sandbox {

class SandboxServer;

// The settlement service under "/api/v1/admin/settlement": weekly periods (a year closed, the
// current one open), halting exchanges, price-file readiness, a run queued as a job that goes
// QUEUED → RUNNING → COMPLETED over a few seconds (FAILED when an exchange lacks prices; a second
// run of a period with a live or completed run gets 409), and opening the scheduled next period,
// which lifts the halts; a halt or a start that opens or closes an exchange sends one
// "market_status.updated" on the account stream. The run settles no positions: it only moves the periods on. Also
// "/api/v1/reports/settlement/bill-comparison": 250 users of any period, one brokerage mismatch
// and one difference sent as unreadable text. "/api/v1/accounting/settlement-books/recognize"
// recognizes a closed period's books once per root master (or once for all the caller reaches).
void registerSettlementRoutes(SandboxServer& server);

// Controls for tests.
// The run-async reply comes after `delayMs` (the run is queued at once all the same).
void setSettlementRunAsyncDelay(SandboxServer& server, int delayMs);
// Symbols of an exchange that have no price; readiness lists them and a run fails on them.
void setSettlementMissingSymbols(SandboxServer& server, qint64 exchangeId, const QList<QString>& symbols);
// Milliseconds a run spends queued and then running (defaults 1000 and 2000).
void setSettlementRunPace(SandboxServer& server, int queuedMs, int runningMs);
// Number of run-async requests the desk accepted.
int settlementRunsQueued(SandboxServer& server);

// The desk's periods as they stand (for the report routes).
struct SettlementDeskPeriod {
    qint64 id = 0;
    QString start; // "yyyy-MM-dd"
    QString end;
    QString status;
};
QList<SettlementDeskPeriod> settlementDeskPeriods(SandboxServer& server);
// The period of `id`; an empty one (id 0) when the desk has none.
SettlementDeskPeriod settlementDeskPeriodOf(SandboxServer& server, qint64 id);

} // namespace brakenvale::sandbox
