#pragma once

#include "features/settlement/domain/master_sharing_records.h"

namespace brakenvale {

class Api;
class ApiType;

// "/root-introducers" (the first 100 users, and third-party creation) and
// "/root-masters/{id}/introducer" (PUT ties a root master to an introducer, PATCH changes only the
// share). Input is checked before anything is sent; nothing is retried or cached.
class SettlementMasterSharingRepositoryImpl : public SettlementMasterSharingRepository {
public:
    SettlementMasterSharingRepositoryImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}
    QCoro::Task<Result<QList<RootIntroducer>>> getRootIntroducers() override;
    QCoro::Task<Result<RootIntroducer>> createRootIntroducer(CreateRootIntroducerParams params) override;
    QCoro::Task<Result<QString>> assignRootMasterIntroducer(AssignRootMasterIntroducerParams params) override;
    QCoro::Task<Result<QString>> updateRootMasterIntroducer(UpdateRootMasterIntroducerParams params) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale
