/*
 * Fetches a page of contracts expiring in a month. The month label is settled first, then the
 * exchange name is looked up, since the id found decides whether the server or the loop after the
 * reply does the exchange filtering.
 */
#include "features/audit_reports/data/expiry_report_data_source.h"

#include "core/network/api_type.h"
#include "core/network/market_setup_endpoints.h"
#include "features/audit_reports/data/audit_report_query.h"

namespace brakenvale {

QCoro::Task<Result<ExpiryReportPage>> ExpiryReportRemoteDataSource::getExpiryReport(QString exchange,
                                                                                    QString monthLabel, int page) {
    // The date is read once for both the default label and its conversion, so a call around
    // midnight cannot mix two months.
    const QDate today = m_today();
    const QString label =
        monthLabel.trimmed().isEmpty() ? expiry_report::currentMonthLabel(today) : monthLabel.trimmed();
    const QString month = expiry_report::monthLabelToApiValue(label, today);
    const QString name = exchange.trimmed();
    std::optional<qint64> id;
    if (!name.isEmpty() && m_exchangeId) {
        auto lookup = m_exchangeId(name);
        const Result<std::optional<qint64>> read = co_await lookup;
        if (read.isFailure())
            co_return ServerFailure(QStringLiteral("Failed to fetch expiry report: ") + read.failure().message());
        // An unknown name, or an id of 0, leaves `id` empty and moves the filtering to after the
        // reply; only a failed lookup ends the call.
        if (read.value() && *read.value() > 0)
            id = read.value();
    }
    AdminSymbolsOptions options;
    options.expireMonth = month;
    options.pageSize = 100;
    auto request = m_api.getApi(
        MarketSetupEndpoints(m_endpoints).adminSymbols(id ? QString::number(*id) : QString(), page, options));
    const ApiResponse reply = co_await request;
    const Result<QJsonObject> checked = audit_query::replyRoot(reply, QStringLiteral("Failed to fetch expiry report"));
    if (checked.isFailure())
        co_return checked.failure();
    const QJsonObject root = checked.value();
    std::optional<ExpiryReportPage> read = ExpiryReportPage::fromApiRoot(root);
    if (!read)
        co_return ServerFailure(QStringLiteral("Expiry report response is missing data."));
    // Only the page just received is filtered, so it can hold fewer than 100 records, or none,
    // while later pages still have matches. With no exchange named, every record stays.
    if (!id && !name.isEmpty()) {
        const QString wanted = expiry_report::normalizeExchange(name);
        QList<ExpiryReportModel> kept;
        for (const ExpiryReportModel& record : std::as_const(read->records))
            if (expiry_report::normalizeExchange(record.exchangeName) == wanted)
                kept.append(record);
        read->records = kept;
    }
    co_return std::move(*read);
}

} // namespace brakenvale
