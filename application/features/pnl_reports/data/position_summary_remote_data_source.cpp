/*
 * Fetches the symbol wise and exchange wise summaries and the net position report. Each call
 * builds its address through an injected function, awaits the reply and passes its data to a
 * static reader. The summaries are read on the worker pool because they can be large; the net
 * positions are read directly in the coroutine and then filtered by the query.
 */
#include "features/pnl_reports/data/position_summary_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/worker_pool.h"
#include "features/audit_reports/domain/trade_logs_records.h"

#include <QCoroFuture>
#include <QtConcurrent>

namespace brakenvale {

namespace {

// "All" in any case, or nothing, asks for every exchange.
QString summaryExchangeParam(const QString& exchange) {
    const QString trimmed = exchange.trimmed();
    // Trimming comes first, so " all " gives an empty text and " NSE " gives "NSE".
    return trimmed.compare(QLatin1String("All"), Qt::CaseInsensitive) == 0 ? QString() : trimmed;
}

// The report's rows read on a worker: a broker's report holds a row for each of thousands of
// symbols, and the reply's tree is let go of there too.
QCoro::Task<Result<PositionSummaryPLResult>> readSummaryOffThread(PositionSummaryGroup group, QJsonValue body) {
    // The body is moved into the task, which then owns what it reads and depends on nothing in
    // this coroutine's frame.
    auto reading = QtConcurrent::run(workerPool(), [group, body = std::move(body)] {
        return PositionSummaryRemoteDataSource::readReply(group, body);
    });
    Result<PositionSummaryPLResult> read = co_await reading;
    co_return read;
}

} // namespace

PositionSummaryRemoteDataSource::PositionSummaryRemoteDataSource(Get get, Url url)
    : m_get(std::move(get)), m_url(std::move(url)) {}

// Both lambdas keep references, so api and endpoints must outlive this source. Addresses are built
// per call because they depend on the query.
PositionSummaryRemoteDataSource::PositionSummaryRemoteDataSource(ApiType& api, const Api& endpoints)
    : PositionSummaryRemoteDataSource([&api](QString url) { return api.getApi(std::move(url)); },
                                      [&endpoints](PositionSummaryGroup group, const SymbolWisePLQuery& query) {
                                          PositionsSummaryReportOptions options;
                                          // The exchange group leaves the options at their
                                          // defaults, so filters in its query would have no
                                          // effect.
                                          if (group == PositionSummaryGroup::symbol) {
                                              options.exchangeName = summaryExchangeParam(query.exchange);
                                              options.symbol = query.symbol.trimmed();
                                          }
                                          return endpoints.reportsPositionsSummary(group == PositionSummaryGroup::symbol
                                                                                       ? QStringLiteral("symbol")
                                                                                       : QStringLiteral("exchange"),
                                                                                   options);
                                      }) {}

QCoro::Task<Result<QList<SymbolTradeLog>>> PositionSummaryRemoteDataSource::getSymbolTradeLog() {
    co_return Result<QList<SymbolTradeLog>>(ServerFailure(QStringLiteral("Symbol trade log not available.")));
}

QCoro::Task<Result<PositionSummaryPLResult>>
PositionSummaryRemoteDataSource::getSymbolWisePLReport(SymbolWisePLQuery query) {
    auto request = m_get(m_url(PositionSummaryGroup::symbol, query));
    ApiResponse reply = co_await request;
    auto reading = readSummaryOffThread(PositionSummaryGroup::symbol, std::move(reply.data));
    Result<PositionSummaryPLResult> read = co_await reading;
    co_return read;
}

QCoro::Task<Result<PositionSummaryPLResult>> PositionSummaryRemoteDataSource::getExchangeWisePLReport() {
    // The exchange wise report takes no filter, hence the default query; the group passed here
    // must match the one given to the reader below.
    auto request = m_get(m_url(PositionSummaryGroup::exchange, {}));
    ApiResponse reply = co_await request;
    auto reading = readSummaryOffThread(PositionSummaryGroup::exchange, std::move(reply.data));
    Result<PositionSummaryPLResult> read = co_await reading;
    co_return read;
}

SymbolWisePositionRemoteDataSource::SymbolWisePositionRemoteDataSource(Get get, Url url)
    : m_get(std::move(get)), m_url(std::move(url)) {}

// Only the two ids reach the address; the exchange and symbol texts of the query are applied to
// the rows after the reply is read.
SymbolWisePositionRemoteDataSource::SymbolWisePositionRemoteDataSource(ApiType& api, const Api& endpoints)
    : SymbolWisePositionRemoteDataSource(
          [&api](QString url) { return api.getApi(std::move(url)); },
          [&endpoints](std::optional<qint64> exchangeId, std::optional<qint64> symbolId) {
              return endpoints.positionsNetSummary(exchangeId, symbolId);
          }) {}

QCoro::Task<Result<QList<SymbolWisePositionReport>>>
SymbolWisePositionRemoteDataSource::getSymbolWisePositionReport(SymbolWisePositionQuery query) {
    // Ids below 1 count as not given: 0 and -5 become empty, while 7 stays 7.
    const auto positive = [](std::optional<qint64> id) { return id && *id >= 1 ? id : std::nullopt; };
    auto request = m_get(m_url(positive(query.exchangeId), positive(query.symbolId)));
    const ApiResponse reply = co_await request;
    Result<QList<SymbolWisePositionReport>> read = readReply(reply.data);
    // Returned before filtering, since a failure holds no rows to filter and its message must
    // reach the caller as it is.
    if (read.isFailure())
        co_return read;
    // Narrows the rows by the texts the server was not sent. The ids are passed as the query holds
    // them, not cleaned by positive, so how 0 is treated here is decided by filtered.
    QList<SymbolWisePositionReport> kept =
        SymbolWisePositionRules::filtered(read.value(), query.exchange, query.exchangeId, query.symbol, query.symbolId);
    co_return Result<QList<SymbolWisePositionReport>>(std::move(kept));
}

} // namespace brakenvale
