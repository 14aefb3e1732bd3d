#include "features/audit_reports/data/banned_scripts_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"

namespace brakenvale {

QCoro::Task<Result<BanScriptPage>>
BanScriptRemoteDataSource::getBanScripts(QString level, std::optional<qint64> exchangeId, int page) {
    const QString serverLevel = banned_scripts::banByQueryFor(level);
    const QString id = exchangeId && *exchangeId >= 1 ? QString::number(*exchangeId) : QString();
    auto request = m_api.getApi(m_endpoints.scriptSettingsBans(serverLevel, id, page, QString()));
    const ApiResponse reply = co_await request;
    const int status = reply.status();
    if (status < 200 || status > 299)
        co_return ServerFailure(QStringLiteral("Failed to fetch ban script data (%1).").arg(status));
    if (!reply.data.isObject())
        co_return ServerFailure(QStringLiteral("Failed to fetch ban script data: API must return a JSON object."));
    const QJsonObject root = reply.data.toObject();
    if (root.value(u"success") == QJsonValue(false))
        co_return ServerFailure(
            ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch ban script data.")));
    // The server has filtered when it was sent a level.
    const std::optional<QString> readLevel = serverLevel.isEmpty() ? std::optional<QString>(level) : std::nullopt;
    std::optional<BanScriptPage> read = BanScriptPage::fromApiRoot(root, readLevel);
    if (!read)
        co_return ServerFailure(
            QStringLiteral("Failed to fetch ban script data: FormatException: Ban script response is missing data."));
    co_return std::move(*read);
}

} // namespace brakenvale
