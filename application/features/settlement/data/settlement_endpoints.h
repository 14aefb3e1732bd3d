#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// The settlement's endpoints: periods and the run, price files, the root introducers, the settlement summary and the
// bill comparison. Built over the shared catalogue's root (see Api) under the same rules: builders never fail and never
// check their arguments, query items go in a fixed order, path text is path-encoded.
class SettlementEndpoints {
public:
    explicit SettlementEndpoints(const Api& api) : m_api(api) {}

    QString rootMasterIntroducer(qint64 rootMasterId) const;
    QString rootIntroducers() const;
    QString rootIntroducersList() const;
    QString adminSettlementPeriodCurrent() const;
    QString adminSettlementPeriods() const;
    QString adminSettlementPeriodOpen() const;
    QString adminSettlementHalt() const;
    QString adminSettlementBhavcopyReadiness(qint64 exchangeId, const QString& date) const;
    QString adminSettlementRunAsync() const;
    QString adminSettlementRunStatus(qint64 runId) const;
    QString adminBhavcopySample() const;
    QString adminBhavcopyImport() const;
    QString adminBhavcopyUpdate() const;
    QString adminBhavcopyPrices(const QString& date, const QString& exchange, int page) const;
    QString accountingSettlementSummaryRoots(int page, int pageSize, OptionalId rootMasterProfileId) const;
    QString accountingSettlementBooksRecognize() const;
    QString reportsSettlementBillComparison(int page, qint64 settlementPeriodId) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
