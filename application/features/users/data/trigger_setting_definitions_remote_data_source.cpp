#include "features/users/data/trigger_setting_definitions_remote_data_source.h"

#include "core/network/api_diagnostics.h"
#include "core/network/api_type.h"
#include "features/users/data/users_endpoints.h"
#include "features/users/data/users_logging.h"

namespace brakenvale {

QCoro::Task<Result<QList<TriggerSettingDefinition>>>
TriggerSettingDefinitionsRemoteDataSourceImpl::getDefinitions(QString role) {
    const QString url = UsersEndpoints(m_endpoints).triggerSettingDefinitions(role);
    auto request = m_api.getApi(url);
    const ApiResponse reply = co_await request;
    usersLog(QStringLiteral("trigger definitions ") + url + QStringLiteral(" → ") + QString::number(reply.status()) +
             QLatin1Char(' ') + ApiDiagnostics::formatBody(reply.data));
    co_return TriggerSettingDefinitionModel::parseResponse(reply.status(), reply.data);
}

QCoro::Task<Result<QList<TriggerSettingDefinition>>>
TriggerSettingDefinitionsRepositoryImpl::getDefinitions(QString role) {
    auto loading = m_remote->getDefinitions(std::move(role));
    Result<QList<TriggerSettingDefinition>> loaded = co_await loading;
    if (loaded.isFailure()) {
        const Failure& failure = loaded.failure();
        co_return ServerFailure(failure.kind() == FailureKind::server
                                    ? QStringLiteral("Exception: ") + failure.message()
                                    : failure.message());
    }
    co_return loaded;
}

} // namespace brakenvale
