/*
 * Fetches a page of banned scripts: the level and exchange are turned into request filters, the
 * reply is checked by replyRoot, and the accepted root is read into a page.
 */
#include "features/audit_reports/data/banned_scripts_data_source.h"

#include "core/network/api_type.h"
#include "features/audit_reports/data/audit_report_query.h"
#include "features/audit_reports/data/audit_reports_endpoints.h"

namespace brakenvale {

QCoro::Task<Result<BanScriptPage>>
BanScriptRemoteDataSource::getBanScripts(QString level, std::optional<qint64> exchangeId, int page) {
    // An empty result means no level is sent; the reader is then given the caller's own level
    // instead, so exactly one side deals with it.
    const QString serverLevel = banned_scripts::banByQueryFor(level);
    // An empty id makes the endpoint builder leave the item out: 12 becomes "12", while 0 or no id
    // becomes empty.
    const QString id = exchangeId && *exchangeId >= 1 ? QString::number(*exchangeId) : QString();
    auto request =
        m_api.getApi(AuditReportsEndpoints(m_endpoints).scriptSettingsBans(serverLevel, id, page, QString()));
    const ApiResponse reply = co_await request;
    const Result<QJsonObject> checked = audit_query::replyRoot(reply, QStringLiteral("Failed to fetch ban script data"),
                                                               QStringLiteral("Failed to fetch ban script data: "));
    if (checked.isFailure())
        co_return checked.failure();
    const QJsonObject root = checked.value();
    // The server has filtered when it was sent a level.
    const std::optional<QString> readLevel = serverLevel.isEmpty() ? std::optional<QString>(level) : std::nullopt;
    std::optional<BanScriptPage> read = BanScriptPage::fromApiRoot(root, readLevel);
    if (!read)
        co_return ServerFailure(
            QStringLiteral("Failed to fetch ban script data: FormatException: Ban script response is missing data."));
    co_return std::move(*read);
}

} // namespace brakenvale
