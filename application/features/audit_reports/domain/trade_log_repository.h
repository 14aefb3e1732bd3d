#pragma once

#include "core/errors/result.h"
#include "features/audit_reports/domain/trade_logs_records.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

namespace brakenvale {

// The query of one trade log page: the days, an exchange ("All" or empty: none) and a symbol.
struct TradeLogQuery {
    QDate from{};
    QDate to{};
    QString exchange{};
    QString symbol{};
    int page = 1;
};

// The trade logs' pages. The data layer implements it; the page sees only this.
class TradeLogRepository {
public:
    virtual ~TradeLogRepository() = default;
    virtual QCoro::Task<Result<TradeLogPage>> getTradeLogs(TradeLogQuery query) = 0;
};

} // namespace brakenvale
