#pragma once

#include "features/operations/domain/inactivity_policy.h"

namespace brakenvale {
class Api;
class ApiType;
} // namespace brakenvale

namespace brakenvale::operations {

// GET and PUT "/admin/inactivity-policies". The read succeeds only on 200, the save on any 2xx;
// a failed status gives a fixed text with the status, never the reply's message.
class InactivityPoliciesRemoteDataSourceImpl final : public InactivityPoliciesRemoteDataSource {
public:
    InactivityPoliciesRemoteDataSourceImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    QCoro::Task<Result<QList<InactivityPolicy>>> fetchPolicies() override;
    QCoro::Task<Result<InactivityPoliciesUpdateResult>> updatePolicies(int masterDays, int clientDays) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale::operations
