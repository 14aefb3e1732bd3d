/*
 * Declares the repository implementation that loads, changes and imports alert settings over the
 * network.
 */
#pragma once

#include "features/surveillance/domain/surveillance_setting.h"

namespace brakenvale {
// Both are held by reference, so their full definitions are needed only in the source file.
class Api;
class ApiType;
} // namespace brakenvale

namespace brakenvale::surveillance {

class SurveillanceSettingRemoteDataSourceImpl final : public SurveillanceSettingRepository {
public:
    SurveillanceSettingRemoteDataSourceImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<SurveillanceSettingList>> getSettingsByType(QString type, std::optional<qint64> exchangeId,
                                                                   std::optional<qint64> symbolId) override;
    QCoro::Task<Result<qint64>> saveSettings(QList<QJsonObject> rows) override;
    QCoro::Task<Result<qint64>> deleteSettings(QList<qint64> ids) override;
    QCoro::Task<Result<QString>> importSettings(ImportSurveillanceSettingsParams params) override;
    QCoro::Task<Result<QByteArray>> downloadSampleCsv(QString type) override;

private:
    // Borrowed, not owned: the request layer and the endpoint catalogue must outlive this object
    // and its unfinished tasks.
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale::surveillance
