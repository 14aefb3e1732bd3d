/*
 * Forwards each authenticator call to the data source and awaits it under resultOf, so that what
 * the call raises comes back as a failed Result.
 */
#include "features/auth/data/mfa_totp_repository_impl.h"

#include "core/errors/exception_results.h"
#include "features/auth/data/mfa_totp_remote_data_source.h"

namespace brakenvale {
MfaTotpRepositoryImpl::MfaTotpRepositoryImpl(std::shared_ptr<MfaTotpRemoteDataSource> remote)
    : m_remote(std::move(remote)) {}

QCoro::Task<Result<bool>> MfaTotpRepositoryImpl::getStatus() {
    // The copied shared_ptr lives in the coroutine frame and keeps the data source alive until the
    // reply is in, even if this repository is destroyed meanwhile.
    auto remote = m_remote;
    auto call = [remote]() { return remote->getStatus(); };
    Result<bool> result = co_await resultOf<bool>(call);
    co_return result;
}

QCoro::Task<Result<MfaTotpEnrollment>> MfaTotpRepositoryImpl::enroll() {
    auto remote = m_remote;
    auto call = [remote]() { return remote->enroll(); };
    Result<MfaTotpEnrollment> result = co_await resultOf<MfaTotpEnrollment>(call);
    co_return result;
}

QCoro::Task<Result<QString>> MfaTotpRepositoryImpl::confirm(QString code) {
    auto remote = m_remote;
    // The code is captured by value, so the call owns its copy.
    auto call = [remote, code]() { return remote->confirm(code); };
    Result<QString> result = co_await resultOf<QString>(call);
    co_return result;
}

QCoro::Task<Result<QString>> MfaTotpRepositoryImpl::disable(QString code) {
    auto remote = m_remote;
    auto call = [remote, code]() { return remote->disable(code); };
    Result<QString> result = co_await resultOf<QString>(call);
    co_return result;
}

} // namespace brakenvale
