#pragma once

#include "core/errors/result.h"
#include "features/audit_reports/domain/banned_scripts_records.h"
#include "features/audit_reports/domain/banned_scripts_repository.h"

#include <QCoroTask>

namespace brakenvale {

class Api;
class ApiType;

// One page (50) of banned scripts for a ban level and an optional exchange id (sent when 1 or
// more). The server filters by the level it is sent; a level it is not sent ("all") keeps every
// record. Failures read "Failed to fetch ban script data (<status>).", the server's message,
// or "Failed to fetch ban script data: <reason>".
class BanScriptRemoteDataSource final : public BanScriptRepository {
public:
    BanScriptRemoteDataSource(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<BanScriptPage>> getBanScripts(QString level, std::optional<qint64> exchangeId,
                                                     int page) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale
