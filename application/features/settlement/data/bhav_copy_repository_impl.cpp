/*
 * Sends the price-file requests and turns their replies into typed results, and writes the sample
 * rows out as a CSV file. A request takes its address from SettlementEndpoints, is awaited, and
 * its reply goes to the matching reader. Where there is input, it is checked first, and a refusal
 * comes back as a ServerFailure without a call to the request layer. The repository holds only
 * references, so the request layer and the endpoint root must outlive it and its running
 * coroutines.
 */
#include "features/settlement/data/bhav_copy_repository_impl.h"

#include "core/export/export_file_saver.h"
#include "core/network/acting_form.h"
#include "core/network/api_type.h"
#include "core/utils/worker_pool.h"
#include "features/settlement/data/bhav_copy_replies.h"
#include "features/settlement/data/bhav_copy_requests.h"
#include "features/settlement/data/settlement_endpoints.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QJsonObject>
#include <QtConcurrent>

#include <chrono>

namespace brakenvale {

BhavCopyRepositoryImpl::BhavCopyRepositoryImpl(ApiType& api, const Api& endpoints)
    : m_api(api), m_endpoints(endpoints) {}

QCoro::Task<Result<BhavCopyImportResult>> BhavCopyRepositoryImpl::importBhavCopy(ImportBhavCopyParams params) {
    // The price file (up to 25 MB) is read and checked on a worker thread, not on the UI thread.
    const ActingForm::Weak pressedIn = ActingForm::current();
    // The lambda copies params, so the worker does not lean on this coroutine's frame. The acting
    // form is taken before this first await because another form may be current once the coroutine
    // resumes.
    auto building = QtConcurrent::run(workerPool(), [params] { return bhavCopyUploadForm(params); });
    const Result<ApiFormData> form = co_await building;
    // The form builder fails with a ValidationFailure; only its words are carried over, so a
    // refused upload has the same failure type as a refused update or price page.
    if (!form)
        co_return ServerFailure(form.failure().message());
    const std::optional<std::chrono::milliseconds> timeout = std::chrono::seconds(180);
    // The lambda captures by reference: form and timeout live in the coroutine frame, which lasts
    // until the reply has been read.
    auto request = ActingForm::sendFrom(pressedIn, [&] {
        return m_api.postMultipartApi(SettlementEndpoints(m_endpoints).adminBhavcopyImport(), form.value(), timeout);
    });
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
    auto request = m_api.postApi(SettlementEndpoints(m_endpoints).adminBhavcopyUpdate(), sent);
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
    // The page number goes out as the caller gave it; only the exchange and the date are checked.
    auto request = m_api.getApi(SettlementEndpoints(m_endpoints).adminBhavcopyPrices(date, exchange, params.page));
    const ApiResponse reply = co_await request;
    co_return readBhavCopyPricesReply(reply);
}

QCoro::Task<Result<QList<BhavCopySampleRow>>> BhavCopyRepositoryImpl::getBhavCopySampleRows() {
    auto request = m_api.getApi(SettlementEndpoints(m_endpoints).adminBhavcopySample());
    const ApiResponse reply = co_await request;
    co_return readBhavCopySampleReply(reply);
}

QByteArray bhavCopySampleCsv(const QList<BhavCopySampleRow>& rows) {
    const auto field = [](const QString& text) -> QString {
        if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
            return text;
        // Inner quotes are doubled before the outer pair is added, or the outer pair would be
        // doubled too: a"b,c becomes "a""b,c".
        QString quoted = text;
        quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + quoted + u'"';
    };
    // The header fixes the column order, and the row lines below must list their fields in the
    // same order. With no rows the file is this line alone.
    QStringList lines{QStringLiteral("symbol,exchange,close,open,high,low,volume")};
    for (const BhavCopySampleRow& row : rows)
        lines << QStringList{field(row.symbol), field(row.exchange), field(row.close), field(row.open),
                             field(row.high),   field(row.low),      field(row.volume)}
                     .join(u',');
    return (lines.join(u'\n') + u'\n').toUtf8();
}

BhavCopySampleWriter bhavCopySampleWriter(ExportFileSaver& saver) {
    // The rows are taken by value so that they live in the coroutine frame. The captured saver
    // reference sits in the writer object instead, and is used only before the await.
    return [&saver](QList<BhavCopySampleRow> rows) -> QCoro::Task<Result<bool>> {
        // The milliseconds in the name keep a later save from proposing the same file name as an
        // earlier one.
        const QString name = QStringLiteral("Bhavcopy_Sample_") + QString::number(QDateTime::currentMSecsSinceEpoch()) +
                             QStringLiteral(".csv");
        auto saving = saver.saveAndOpen(bhavCopySampleCsv(rows), QStringLiteral("Save Sample Format"), name);
        co_return co_await saving;
    };
}

} // namespace brakenvale
