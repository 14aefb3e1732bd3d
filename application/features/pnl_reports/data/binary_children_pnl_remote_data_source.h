#pragma once

#include "core/errors/result.h"
#include "core/network/api_response.h"
#include "core/state/shared_outcome.h"
#include "features/pnl_reports/domain/binary_children_pnl.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace brakenvale {

class ApiType;
class Api;

// Reads "/reports/binary/children/pnl" and "/binary/pl-shares/our". The children request carries
// no filter, so every call has the same key: a call while one runs gets that request's very
// outcome, and nothing is kept after it ends.
class BinaryChildrenPnlRemoteDataSource {
public:
    using Get = std::function<QCoro::Task<ApiResponse>(QString url)>;
    BinaryChildrenPnlRemoteDataSource(Get get, QString childrenUrl, QString ourShareUrl);
    BinaryChildrenPnlRemoteDataSource(ApiType& api, const Api& endpoints);
    ~BinaryChildrenPnlRemoteDataSource();

    QCoro::Task<Result<BinaryChildrenPnlResult>> getBinaryChildrenPnl();
    QCoro::Task<Result<BinaryOurPlShare>> getOurPlShare();

    static Result<BinaryChildrenPnlResult> readChildrenReply(const QJsonValue& body);
    static Result<BinaryOurPlShare> readOurShareReply(const QJsonValue& body);

    int childrenRequestsSent() const { return m_sent; }

    // The children report's request that several callers wait for.
    using Pending = SharedOutcome<Result<BinaryChildrenPnlResult>>;

private:
    Get m_get;
    QString m_childrenUrl;
    QString m_ourShareUrl;
    std::shared_ptr<Pending> m_inFlight;
    int m_sent = 0;
};

} // namespace brakenvale
