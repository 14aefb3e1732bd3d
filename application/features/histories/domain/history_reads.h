#pragma once

#include "core/errors/result.h"
#include "features/account_stream/domain/account_stream_records.h"
#include "features/histories/domain/login_history_records.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>

#include <optional>

namespace brakenvale {

// The login history's reads a screen shows: one page of the history and the live sessions of a
// profile (a profile id below 1, or none, reads the server's default scope).
class LoginHistoryReads {
public:
    virtual ~LoginHistoryReads() = default;
    virtual QCoro::Task<Result<LoginHistoryPageData>> getLoginHistory(int pageNumber, int pageSize,
                                                                      std::optional<qint64> profileId) = 0;
    virtual QCoro::Task<Result<ActiveSessionsData>> getActiveSessions(std::optional<qint64> profileId) = 0;
};

// One page of the rejection log as rows.
struct RejectionLogPageData {
    QList<RejectionLogModel> records{};
    int pageNumber = 1;
    int pageSize = 20;
    int totalRecordCount = 0;
    bool hasNextPage = false;
    bool operator==(const RejectionLogPageData&) const = default;
};

// The rejection log's pages between two days (either open), of one profile or of the reach.
class RejectionLogReads {
public:
    virtual ~RejectionLogReads() = default;
    virtual QCoro::Task<Result<RejectionLogPageData>> getRejectionLogsPage(std::optional<QDate> startDate,
                                                                           std::optional<QDate> endDate, int pageNumber,
                                                                           int pageSize,
                                                                           std::optional<qint64> profileId) = 0;
};

} // namespace brakenvale
