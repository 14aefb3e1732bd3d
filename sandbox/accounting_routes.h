#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

namespace brakenvale::sandbox {

class SandboxServer;

// One cash settlement payment of a root master. Amounts in hundredths, signed: a debit ("dena")
// is negative.
struct SettlementPaymentEntry {
    qint64 id = 0;
    qint64 rootMasterProfileId = 0;
    qint64 amountHundredths = 0;
    QString note;
    QString remark;
    QDateTime createdAt;
    QDateTime updatedAt;
    QString updatedBy;
    QString reason;
};

// The server's settlement payments: each root master's running balance is the sum of its
// payments.
class SettlementLedger : public QObject {
    Q_OBJECT
public:
    explicit SettlementLedger(QObject* parent = nullptr);

    QList<SettlementPaymentEntry> payments;
    qint64 nextId = 1;

    // Adds a payment `daysAgo` before now and returns its id.
    qint64 record(qint64 rootMaster, qint64 amountHundredths, const QString& note, int daysAgo = 0);
    qint64 balanceOf(qint64 rootMaster) const;
    bool hasRoot(qint64 rootMaster) const;
};

// GET and POST "/api/v1/accounting/settlement-payments" (paged, newest first, by "profile_id"),
// PATCH ".../settlement-payments/{id}" (action "modify"), and GET
// "/api/v1/accounting/settlement-summary/roots" (each root master's settlement figures, paged, with
// totals: the demo master and the sharing desk's two root masters, then any other root master of a
// payment or a bill; the book amount is what the latest settled period's bills of the root master's
// tree come to (their net), the opening balance what the earlier settled periods' came to, beside
// what the ledger collected and paid and the ledger's balance as the current one).
// Masters see and record only within their own tree (403 outside it); administrators everywhere.
// Seeded with payments of the demo master (id 3) as a root master.
void registerAccountingRoutes(SandboxServer& server);
SettlementLedger* settlementLedger(SandboxServer& server);

} // namespace brakenvale::sandbox
