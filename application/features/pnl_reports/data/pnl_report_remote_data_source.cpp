#include "features/pnl_reports/data/pnl_report_remote_data_source.h"

#include "core/network/api_type.h"
#include "core/utils/worker_pool.h"
#include "features/pnl_reports/data/pnl_reports_endpoints.h"

#include <QCoroFuture>
#include <QtConcurrent>

namespace brakenvale {

ProfitAndLossReportRemoteDataSource::ProfitAndLossReportRemoteDataSource(
    Get get, std::function<QString(std::optional<qint64>)> url, std::function<QString()> summaryUrl)
    : m_get(std::move(get)), m_url(std::move(url)), m_summaryUrl(std::move(summaryUrl)) {}

ProfitAndLossReportRemoteDataSource::ProfitAndLossReportRemoteDataSource(ApiType& api, const Api& endpoints)
    : ProfitAndLossReportRemoteDataSource(
          [&api](QString url) { return api.getApi(std::move(url)); },
          [&endpoints](std::optional<qint64> profile) {
              return PnlReportsEndpoints(endpoints).reportsChildrenPnl(profile);
          },
          [&endpoints] { return PnlReportsEndpoints(endpoints).reportsChildrenPnlSummary(); }) {}

ProfitAndLossReportRemoteDataSource::~ProfitAndLossReportRemoteDataSource() {
    *m_alive = false;
    // Nobody may wait past the source: every waiter ends with a failure.
    for (const std::shared_ptr<Pending>& pending : std::as_const(m_inFlight))
        pending->settle(
            Result<ProfitAndLossReportParts>(ServerFailure(QStringLiteral("Failed to fetch profit and loss report."))));
}

QCoro::Task<Result<ProfitAndLossReportResult>>
ProfitAndLossReportRemoteDataSource::getProfitAndLossReport(std::optional<qint64> profileId) {
    auto reading = getProfitAndLossReportInParts(profileId);
    Result<ProfitAndLossReportParts> parts = co_await reading;
    if (parts.isFailure())
        co_return Result<ProfitAndLossReportResult>(parts.failure());
    ProfitAndLossReportResult result = std::move(parts.value().head);
    QFuture<QList<ProfitAndLossReport>> rest = parts.value().records;
    result.records = co_await rest;
    co_return Result<ProfitAndLossReportResult>(std::move(result));
}

QCoro::Task<Result<ProfitAndLossReportResult>> ProfitAndLossReportRemoteDataSource::getOurNetSummary() {
    if (!m_summaryUrl)
        co_return Result<ProfitAndLossReportResult>(
            ServerFailure(QStringLiteral("Failed to fetch profit and loss report.")));
    auto request = m_get(m_summaryUrl());
    ApiResponse reply = co_await request;
    // Its rows with open positions may still be many: read on the worker pool.
    auto reading = QtConcurrent::run(workerPool(), [body = std::move(reply.data)] { return readReply(body); });
    Result<ProfitAndLossReportResult> read = co_await reading;
    co_return read;
}

QCoro::Task<Result<ProfitAndLossReportParts>>
ProfitAndLossReportRemoteDataSource::getProfitAndLossReportInParts(std::optional<qint64> profileId) {
    const QString key = profileId ? QString::number(*profileId) : QString();
    if (const auto it = m_inFlight.constFind(key); it != m_inFlight.constEnd()) {
        auto wait = Pending::wait(*it);
        Result<ProfitAndLossReportParts> shared = co_await wait;
        co_return shared;
    }
    auto pending = std::make_shared<Pending>();
    m_inFlight.insert(key, pending);
    ++m_sent;
    const std::shared_ptr<bool> alive = m_alive;
    auto request = m_get(m_url(profileId));
    ApiResponse reply = co_await request;
    // The request has ended: who asks from now on asks the server again. The entry goes only when
    // it still is this request (a newer one may have replaced it); those who joined are answered
    // below, through `pending`, whatever happens to the source meanwhile.
    if (*alive) {
        if (const auto it = m_inFlight.constFind(key); it != m_inFlight.constEnd() && *it == pending)
            m_inFlight.remove(key);
    }
    // A master's report of 50,000 children is read on the worker pool: its first rows at once,
    // the others after, and the reply's tree is let go there too. The UI thread only takes rows.
    auto mapping = QtConcurrent::run(workerPool(), [body = std::move(reply.data)]() mutable {
        return readReplyInParts(std::move(body), kFirstRows);
    });
    Result<ProfitAndLossReportParts> read = co_await mapping;
    pending->settle(read);
    co_return read;
}

} // namespace brakenvale
