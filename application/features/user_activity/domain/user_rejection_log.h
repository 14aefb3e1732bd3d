#pragma once

#include "core/errors/result.h"
#include "core/usecases/repository_use_case.h"
#include "core/usecases/use_case.h"
#include "core/utils/date_filter_defaults.h"
#include "features/account_stream/domain/account_stream_records.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

// The rejections of one profile within a range (today when neither end is given; one end alone
// is that day).
struct GetUserRejectionLogParams {
    QString profileId{};
    QString userName{}; // the rows' user name when a rejection carries none
    std::optional<QDateTime> fromDate{};
    std::optional<QDateTime> toDate{};
    bool operator==(const GetUserRejectionLogParams&) const = default;
};

// The rejection tab's row rules (the row itself is the account stream's `UserRejectionLog`).
class UserRejectionLogRows {
public:
    // The lots as the table shows them: trimmed; a non-number as it is; 0 as nothing; 2.00 as
    // "2"; 1.50 as "1.5".
    static QString displayLot(const UserRejectionLog& row);
    // One rejection record of the server's list as a row.
    static UserRejectionLog fromRecord(const QJsonObject& record, const QString& fallbackUserName);
    // The same id replaced in place, else the row on top.
    static QList<UserRejectionLog> upsert(const QList<UserRejectionLog>& rows, const UserRejectionLog& row);
    // Rows whose day lies in `range`, whose exchange equals the choice and whose symbol contains
    // the symbol choice ignoring case ("All" or none passes everything); order kept.
    static QList<UserRejectionLog> filter(const QList<UserRejectionLog>& rows, const DateRange& range,
                                          const std::optional<QString>& exchange, const std::optional<QString>& symbol);
};

class UserRejectionLogRepository {
public:
    virtual ~UserRejectionLogRepository() = default;
    // Every row of the range, newest first.
    virtual QCoro::Task<Result<QList<UserRejectionLog>>> getUserRejectionLogs(GetUserRejectionLogParams params) = 0;
    // As above, read page by page while `stillWanted` (asked after every page) answers true; once
    // it answers false the read ends with the cancelled failure and asks for no further page.
    virtual QCoro::Task<Result<QList<UserRejectionLog>>> readUserRejectionLogs(GetUserRejectionLogParams params,
                                                                               std::function<bool()>) {
        return getUserRejectionLogs(std::move(params));
    }
};

using GetUserRejectionLog =
    RepositoryReadUseCase<UserRejectionLogRepository, QList<UserRejectionLog>, GetUserRejectionLogParams,
                          &UserRejectionLogRepository::readUserRejectionLogs>;

} // namespace brakenvale
