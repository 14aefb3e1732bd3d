#include "features/auth/data/mfa_totp_repository_impl.h"

#include "core/errors/app_exception.h"
#include "features/auth/data/mfa_totp_remote_data_source.h"

namespace brakenvale {
namespace {

Failure failureOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppException& e) {
        return ServerFailure(e.message());
    } catch (const FormatException& e) {
        return ServerFailure(e.message());
    } catch (const std::exception& e) {
        return ServerFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        return ServerFailure(QStringLiteral("Unknown error"));
    }
}

// Awaits the data source's call and reports what it raised as a failure.
template <class T, class Call>
QCoro::Task<Result<T>> capture(Call call) {
    std::optional<T> value;
    std::exception_ptr error;
    try {
        value = co_await call();
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        Result<T> failed = failureOf(error);
        co_return failed;
    }
    Result<T> out = std::move(*value);
    co_return out;
}

} // namespace

MfaTotpRepositoryImpl::MfaTotpRepositoryImpl(std::shared_ptr<MfaTotpRemoteDataSource> remote)
    : m_remote(std::move(remote)) {}

QCoro::Task<Result<bool>> MfaTotpRepositoryImpl::getStatus() {
    auto remote = m_remote;
    auto call = [remote]() { return remote->getStatus(); };
    Result<bool> result = co_await capture<bool>(call);
    co_return result;
}

QCoro::Task<Result<MfaTotpEnrollment>> MfaTotpRepositoryImpl::enroll() {
    auto remote = m_remote;
    auto call = [remote]() { return remote->enroll(); };
    Result<MfaTotpEnrollment> result = co_await capture<MfaTotpEnrollment>(call);
    co_return result;
}

QCoro::Task<Result<QString>> MfaTotpRepositoryImpl::confirm(QString code) {
    auto remote = m_remote;
    auto call = [remote, code]() { return remote->confirm(code); };
    Result<QString> result = co_await capture<QString>(call);
    co_return result;
}

QCoro::Task<Result<QString>> MfaTotpRepositoryImpl::disable(QString code) {
    auto remote = m_remote;
    auto call = [remote, code]() { return remote->disable(code); };
    Result<QString> result = co_await capture<QString>(call);
    co_return result;
}

} // namespace brakenvale
