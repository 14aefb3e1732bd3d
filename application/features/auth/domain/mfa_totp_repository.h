#pragma once

#include "core/errors/result.h"
#include "features/auth/domain/mfa_totp_enrollment.h"

#include <QCoroTask>
#include <QString>

namespace brakenvale {

// The signed-in user's authenticator protection. The server alone checks the codes.
class MfaTotpRepository {
public:
    virtual ~MfaTotpRepository() = default;

    // True when the protection is on.
    virtual QCoro::Task<Result<bool>> getStatus() = 0;
    virtual QCoro::Task<Result<MfaTotpEnrollment>> enroll() = 0;
    // The server's success message.
    virtual QCoro::Task<Result<QString>> confirm(QString code) = 0;
    virtual QCoro::Task<Result<QString>> disable(QString code) = 0;
};

} // namespace brakenvale
