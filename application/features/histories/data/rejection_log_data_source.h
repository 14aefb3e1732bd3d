#pragma once

#include "core/errors/result.h"
#include "features/account_stream/domain/account_stream_records.h"
#include "features/histories/domain/history_reads.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>

#include <optional>

namespace brakenvale {

class Api;
class ApiType;

// The rejections of the signed-in user's scope, or of one profile, over a range of days. Days
// resolve as the order lists do (none: today; one: that day for both); exchange, symbol and
// client are never sent, the rows are filtered where they are held. Every failure reads
// "Exception: Failed to fetch rejection logs: " and the reason.
class RejectionLogRemoteSource : public RejectionLogReads {
public:
    RejectionLogRemoteSource(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<RejectionLogPageData>> getRejectionLogsPage(std::optional<QDate> startDate,
                                                                   std::optional<QDate> endDate, int pageNumber,
                                                                   int pageSize,
                                                                   std::optional<qint64> profileId) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale
