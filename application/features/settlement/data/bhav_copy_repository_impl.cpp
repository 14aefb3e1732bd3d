#include "features/settlement/data/bhav_copy_repository_impl.h"

#include "core/export/table_export_service.h"
#include "core/network/api.h"
#include "core/network/api_type.h"
#include "features/settlement/data/bhav_copy_requests.h"

#include <QCoroFuture>
#include <QJsonObject>
#include <QtConcurrent>

#include <chrono>
#include <vector>

namespace brakenvale {

BhavCopyRepositoryImpl::BhavCopyRepositoryImpl(ApiType& api, const Api& endpoints)
    : m_api(api), m_endpoints(endpoints) {}

QCoro::Task<Result<BhavCopyImportResult>> BhavCopyRepositoryImpl::importBhavCopy(ImportBhavCopyParams params) {
    // The price file (up to 25 MB) is read and checked on a worker thread, not on the UI thread.
    auto building = QtConcurrent::run([params] { return bhavCopyUploadForm(params); });
    const Result<ApiFormData> form = co_await building;
    if (!form)
        co_return ServerFailure(form.failure().message());
    const std::optional<std::chrono::milliseconds> timeout = std::chrono::seconds(180);
    auto request = m_api.postMultipartApi(m_endpoints.adminBhavcopyImport(), form.value(), timeout);
    const ApiResponse reply = co_await request;
    co_return readBhavCopyImportReply(reply);
}

QCoro::Task<Result<BhavCopyUpdateResult>> BhavCopyRepositoryImpl::updateBhavCopy(UpdateBhavCopyParams params) {
    const QString exchange = normalizeBhavCopyExchange(params.exchange);
    if (exchange.isEmpty())
        co_return ServerFailure(QStringLiteral("Please select an exchange."));
    const QString tradeDate = params.tradeDate.trimmed();
    if (tradeDate.isEmpty())
        co_return ServerFailure(QStringLiteral("Please select a trade date."));
    QJsonObject body;
    body.insert(QLatin1String("exchange"), exchange);
    body.insert(QLatin1String("trade_date"), tradeDate);
    const ApiBody sent = QJsonValue(body);
    auto request = m_api.postApi(m_endpoints.adminBhavcopyUpdate(), sent);
    const ApiResponse reply = co_await request;
    co_return readBhavCopyUpdateReply(reply);
}

QCoro::Task<Result<BhavCopyPricesResult>> BhavCopyRepositoryImpl::getBhavCopyPrices(GetBhavCopyPricesParams params) {
    const QString exchange = normalizeBhavCopyExchange(params.exchange);
    if (exchange.isEmpty())
        co_return ServerFailure(QStringLiteral("Please select an exchange."));
    const QString date = params.date.trimmed();
    if (date.isEmpty())
        co_return ServerFailure(QStringLiteral("Please select a date."));
    auto request = m_api.getApi(m_endpoints.adminBhavcopyPrices(date, exchange, params.page));
    const ApiResponse reply = co_await request;
    co_return readBhavCopyPricesReply(reply);
}

QCoro::Task<Result<QList<BhavCopySampleRow>>> BhavCopyRepositoryImpl::getBhavCopySampleRows() {
    auto request = m_api.getApi(m_endpoints.adminBhavcopySample());
    const ApiResponse reply = co_await request;
    co_return readBhavCopySampleReply(reply);
}

BhavCopySampleWriter bhavCopySampleWriter(TableExportService& exporter) {
    return [&exporter](QList<BhavCopySampleRow> rows) -> QCoro::Task<Result<bool>> {
        QList<ViewTableColumn> columns;
        const auto column = [&columns](const char* key, double width, bool numeric) {
            ViewTableColumn c;
            c.id = QString::fromLatin1(key);
            c.label = c.id;
            c.width = width;
            c.numeric = numeric;
            columns.append(c);
        };
        column("symbol", 160, false);
        column("exchange", 100, false);
        for (const char* key : {"close", "open", "high", "low", "volume"})
            column(key, 100, true);
        const std::vector<BhavCopySampleRow> all(rows.cbegin(), rows.cend());
        std::function<QString(const BhavCopySampleRow&, const ViewTableColumn&)> cell =
            [](const BhavCopySampleRow& row, const ViewTableColumn& c) -> QString {
            const QString& key = c.id;
            if (key == QLatin1String("symbol"))
                return row.symbol;
            if (key == QLatin1String("exchange"))
                return row.exchange;
            if (key == QLatin1String("close"))
                return row.close;
            if (key == QLatin1String("open"))
                return row.open;
            if (key == QLatin1String("high"))
                return row.high;
            if (key == QLatin1String("low"))
                return row.low;
            if (key == QLatin1String("volume"))
                return row.volume;
            return {};
        };
        auto pending = exporter.exportAsExcel<BhavCopySampleRow>(cell, columns, all, QStringLiteral("Bhavcopy Sample"));
        co_return co_await pending;
    };
}

} // namespace brakenvale
