#pragma once

#include "features/auth/domain/mfa_totp_repository.h"

#include <memory>

namespace brakenvale {

class MfaTotpRemoteDataSource;

// Turns what the data source raises into a ServerFailure: a ServerException's message, or the
// text of anything else raised.
class MfaTotpRepositoryImpl final : public MfaTotpRepository {
public:
    explicit MfaTotpRepositoryImpl(std::shared_ptr<MfaTotpRemoteDataSource> remote);

    QCoro::Task<Result<bool>> getStatus() override;
    QCoro::Task<Result<MfaTotpEnrollment>> enroll() override;
    QCoro::Task<Result<QString>> confirm(QString code) override;
    QCoro::Task<Result<QString>> disable(QString code) override;

private:
    std::shared_ptr<MfaTotpRemoteDataSource> m_remote;
};

} // namespace brakenvale
