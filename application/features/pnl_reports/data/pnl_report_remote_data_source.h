#pragma once

#include "core/errors/result.h"
#include "core/network/api_response.h"
#include "core/state/shared_outcome.h"
#include "features/pnl_reports/domain/pnl_report_records.h"

#include <QCoroTask>
#include <QHash>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

class ApiType;
class Api;

// Reads "/reports/children/pnl" (the signed-in user's own report without a profile id).
// One request in flight per profile: a caller that comes while the request for its profile runs
// gets that request's very result or failure, and nothing is kept after it ends, so the next call
// asks the server again. Calls for different profiles run side by side.
class ProfitAndLossReportRemoteDataSource {
public:
    using Get = std::function<QCoro::Task<ApiResponse>(QString url)>;
    ProfitAndLossReportRemoteDataSource(Get get, std::function<QString(std::optional<qint64>)> url,
                                        std::function<QString()> summaryUrl = {});
    ProfitAndLossReportRemoteDataSource(ApiType& api, const Api& endpoints);
    ~ProfitAndLossReportRemoteDataSource();

    // The report whole, every row read.
    QCoro::Task<Result<ProfitAndLossReportResult>> getProfitAndLossReport(std::optional<qint64> profileId);
    // The report with its first `kFirstRows` rows read, the others read on the worker pool after.
    QCoro::Task<Result<ProfitAndLossReportParts>> getProfitAndLossReportInParts(std::optional<qint64> profileId);

    // The signed-in user's own report as its summary and only the rows that hold open positions
    // ("/reports/children/pnl/summary"): what the live our-net total needs, without the report.
    QCoro::Task<Result<ProfitAndLossReportResult>> getOurNetSummary();

    // The rows read before the others: many screenfuls, read in a few milliseconds.
    static constexpr qsizetype kFirstRows = 2000;

    // The reply read: a JSON object whose "success" is true with a "data" object, else the
    // server's message or the report's own failure texts.
    static Result<ProfitAndLossReportResult> readReply(const QJsonValue& body);
    // The same reading in parts: the first `firstRows` rows now, the others on the worker pool,
    // which lets the body go when it has read them.
    static Result<ProfitAndLossReportParts> readReplyInParts(QJsonValue body, qsizetype firstRows);

    int requestsSent() const { return m_sent; }

    // One request that several callers wait for; they resume in the order they came.
    using Pending = SharedOutcome<Result<ProfitAndLossReportParts>>;

private:
    Get m_get;
    std::function<QString(std::optional<qint64>)> m_url;
    std::function<QString()> m_summaryUrl;
    QHash<QString, std::shared_ptr<Pending>> m_inFlight;
    int m_sent = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // false once the source goes
};

} // namespace brakenvale
