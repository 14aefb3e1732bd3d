#pragma once

#include "core/network/api_response.h"
#include "features/auth/domain/mfa_totp_enrollment.h"

#include <QCoroTask>
#include <QString>

namespace brakenvale {

class Api;
class ApiType;

// The authenticator calls. Every operation raises ServerException on an unsuccessful reply
// (the reply's message, else a fixed text with the HTTP status, 0 when nothing answered), and
// FormatException when the body is not a JSON object.
class MfaTotpRemoteDataSource {
public:
    virtual ~MfaTotpRemoteDataSource() = default;

    virtual QCoro::Task<bool> getStatus() = 0;
    virtual QCoro::Task<MfaTotpEnrollment> enroll() = 0;
    virtual QCoro::Task<QString> confirm(QString code) = 0;
    virtual QCoro::Task<QString> disable(QString code) = 0;
};

// Over the request layer. The status request ends the session on a 401 whose refresh fails or
// on a 410 like any request; enrolment, confirmation and disabling never do (the user is in a
// settings dialog, and a refused code must not sign them out). Codes are sent trimmed and never
// logged.
class MfaTotpRemoteDataSourceImpl final : public MfaTotpRemoteDataSource {
public:
    MfaTotpRemoteDataSourceImpl(ApiType& apiType, const Api& api);

    QCoro::Task<bool> getStatus() override;
    QCoro::Task<MfaTotpEnrollment> enroll() override;
    QCoro::Task<QString> confirm(QString code) override;
    QCoro::Task<QString> disable(QString code) override;

    // The readers of the replies, raising as the operations do.
    static bool readStatus(const ApiResponse& response);
    static MfaTotpEnrollment readEnrollment(const ApiResponse& response);
    static QString readConfirmation(const ApiResponse& response);
    static QString readDisabling(const ApiResponse& response);

private:
    QCoro::Task<ApiResponse> post(QString url, QString code, bool withCode, QString failurePrefix);

    ApiType& m_apiType;
    const Api& m_api;
};

} // namespace brakenvale
