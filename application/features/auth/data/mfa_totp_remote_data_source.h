#pragma once

#include "core/network/api_response.h"
#include "features/auth/domain/mfa_totp_repository.h"

#include <QCoroTask>
#include <QString>

namespace brakenvale {

class Api;
class ApiType;

// The authenticator calls over the request layer. Every operation answers a ServerFailure on an
// unsuccessful reply (the reply's message, else a fixed text with the HTTP status, 0 when nothing
// answered); it never raises. The status request ends the session on a 401 whose refresh fails
// or on a 410 like any request; enrolment, confirmation and disabling never do (the user is in a
// settings dialog, and a refused code must not sign them out). Codes are sent trimmed and never
// logged.
class MfaTotpRemoteDataSourceImpl final : public MfaTotpRepository {
public:
    MfaTotpRemoteDataSourceImpl(ApiType& apiType, const Api& api);

    QCoro::Task<Result<bool>> getStatus() override;
    QCoro::Task<Result<MfaTotpEnrollment>> enroll() override;
    QCoro::Task<Result<QString>> confirm(QString code) override;
    QCoro::Task<Result<QString>> disable(QString code) override;

    // The readers of the replies.
    static Result<bool> readStatus(const ApiResponse& response);
    static Result<MfaTotpEnrollment> readEnrollment(const ApiResponse& response);
    static Result<QString> readConfirmation(const ApiResponse& response);
    static Result<QString> readDisabling(const ApiResponse& response);

private:
    // The reply of `send()` (a task of ApiResponse), or a ServerFailure of `prefix` and what
    // sending raised.
    template <class Send>
    static QCoro::Task<Result<ApiResponse>> sent(Send send, QString prefix);
    QCoro::Task<Result<ApiResponse>> post(QString url, QString code, bool withCode, QString failurePrefix);

    ApiType& m_apiType;
    const Api& m_api;
};

} // namespace brakenvale
