#pragma once

#include "features/users/domain/trigger_setting_definitions.h"

#include <QJsonObject>
#include <QJsonValue>

#include <memory>

namespace brakenvale {

class Api;
class ApiType;

struct TriggerSettingDefinitionModel {
    // One definition; fails on a "sort_order" that is neither a number nor absent.
    static Result<TriggerSettingDefinition> fromJson(const QJsonObject& json);
    // The definitions of a reply: the kept ones, or why the load failed.
    static Result<QList<TriggerSettingDefinition>> parseResponse(int status, const QJsonValue& body);
};

// GET "/users/trigger-setting-definitions?role=": one diagnostic line per load (the body redacted).
class TriggerSettingDefinitionsRemoteDataSourceImpl {
public:
    TriggerSettingDefinitionsRemoteDataSourceImpl(ApiType& api, const Api& endpoints)
        : m_api(api), m_endpoints(endpoints) {}
    QCoro::Task<Result<QList<TriggerSettingDefinition>>> getDefinitions(QString role);

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

class TriggerSettingDefinitionsRepositoryImpl final : public TriggerSettingDefinitionsRepository {
public:
    explicit TriggerSettingDefinitionsRepositoryImpl(
        std::shared_ptr<TriggerSettingDefinitionsRemoteDataSourceImpl> remote)
        : m_remote(std::move(remote)) {}
    QCoro::Task<Result<QList<TriggerSettingDefinition>>> getDefinitions(QString role) override;

private:
    std::shared_ptr<TriggerSettingDefinitionsRemoteDataSourceImpl> m_remote;
};

} // namespace brakenvale
