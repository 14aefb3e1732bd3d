/*
 * Lists, creates and assigns root introducers over the request layer. The three writing methods
 * share one path: an input check, the parameters as a JSON body, the request, and a reader that
 * judges status and body together. The list takes no input and starts at the request.
 */
#include "features/settlement/data/master_sharing_repository_impl.h"

#include "core/network/api_type.h"
#include "features/settlement/data/settlement_endpoints.h"

namespace brakenvale {

QCoro::Task<Result<QList<RootIntroducer>>> SettlementMasterSharingRepositoryImpl::getRootIntroducers() {
    auto request = m_api.getApi(SettlementEndpoints(m_endpoints).rootIntroducersList());
    const ApiResponse reply = co_await request;
    co_return readRootIntroducersReply(reply.status(), reply.data);
}

QCoro::Task<Result<RootIntroducer>>
SettlementMasterSharingRepositoryImpl::createRootIntroducer(CreateRootIntroducerParams params) {
    // An empty text means the input passed. The check comes before toJson, so a body is built only
    // from accepted input, and the refusal is returned in the same failure type as in the other
    // writes.
    const QString refused = createRootIntroducerInputError(params);
    if (!refused.isEmpty())
        co_return ServerFailure(refused);
    const ApiBody body = QJsonValue(params.toJson());
    auto request = m_api.postApi(SettlementEndpoints(m_endpoints).rootIntroducers(), body);
    const ApiResponse reply = co_await request;
    co_return readCreateRootIntroducerReply(reply.status(), reply.data);
}

QCoro::Task<Result<QString>>
SettlementMasterSharingRepositoryImpl::assignRootMasterIntroducer(AssignRootMasterIntroducerParams params) {
    const QString refused = assignRootMasterInputError(params);
    if (!refused.isEmpty())
        co_return ServerFailure(refused);
    const ApiBody body = QJsonValue(params.toJson());
    // Assigning and updating share this address, so the choice of putApi here and
    // updateSpecificApi below is what tells them apart.
    auto request = m_api.putApi(SettlementEndpoints(m_endpoints).rootMasterIntroducer(params.rootMasterId), body);
    const ApiResponse reply = co_await request;
    co_return readAssignRootMasterReply(reply.status(), reply.data);
}

QCoro::Task<Result<QString>>
SettlementMasterSharingRepositoryImpl::updateRootMasterIntroducer(UpdateRootMasterIntroducerParams params) {
    const QString refused = updateRootMasterInputError(params);
    if (!refused.isEmpty())
        co_return ServerFailure(refused);
    const ApiBody body = QJsonValue(params.toJson());
    auto request =
        m_api.updateSpecificApi(SettlementEndpoints(m_endpoints).rootMasterIntroducer(params.rootMasterId), body);
    const ApiResponse reply = co_await request;
    co_return readUpdateRootMasterReply(reply.status(), reply.data);
}

} // namespace brakenvale
