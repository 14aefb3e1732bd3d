// The sign-in readers: the sign-in family's replies classified and their failure messages, the
// session and its one-time-code challenge, the signed-in user, the servers list and the accounts
// a user manages, the sign-out, lock and password-change replies and the latest release, over any
// JSON body (an object, a list, a bare value) or a reply's text. The strict readers refuse a body
// they cannot read with a FormatException, which their callers catch (the password change's
// refusal is a ServerException with the server's word, and a body that is no object a
// FormatException); anything else thrown is a failure.
#include "core/errors/app_exception.h"
#include "features/app_version/data/latest_version_reply.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/auth/data/change_password_remote_data_source.h"
#include "features/auth/data/login_reply.h"
#include "features/auth/data/mfa_totp_remote_data_source.h"
#include "features/auth/domain/login_response.h"
#include "features/auth/domain/managed_account.h"
#include "features/auth/domain/server_data.h"
#include "features/auth/domain/user_data.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

namespace {
template <class Read>
void readOrRefuse(Read read) {
    try {
        (void)read();
    } catch (const FormatException& refused) {
        BV_FUZZ_CHECK(!refused.message().isEmpty());
    }
}
} // namespace

BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("success data message detail error _httpStatus access_token refresh_token expires_at "
                 "refresh_expires_at must_change_password password_type profile_id user_id username role mfa_required "
                 "mfa_token id name url logo servers records items is_active status exchanges exchange_allow "
                 "allow roles accounts parent_id totalRecords pageNumber pageSize version platform downloadUrl "
                 "download_url mandatory releaseNotes release_notes");
    const QJsonValue body = fuzzBody(data, kKeys);
    const int status = fuzzStatus(data);

    for (const QJsonValue& value : fuzzBodies(body)) {
        for (const LoginReply::Call call : {LoginReply::Call::login, LoginReply::Call::mfaOrDemo})
            (void)LoginReply::classify(call, status, value);
        const std::optional<QString> message = LoginReply::failureMessage(value);
        BV_FUZZ_CHECK(LoginReply::failureMessage(value) == message);
        (void)LoginReply::isEmptyBody(value);
        (void)lenientLoginBool(value);
        readOrRefuse([&] { return ServerResponse::fromApi(value); });
        (void)AuthRepositoryImpl::readLogoutReply(status, value);
        (void)AuthRepositoryImpl::readLockReply(status, value);
        const Result<QString> confirmed = ChangePasswordRemoteDataSourceImpl::readConfirmation(status, value);
        BV_FUZZ_CHECK(confirmed.isOk() ? !confirmed.value().isEmpty() : !confirmed.failure().message().isEmpty());
        if (const std::optional<LatestAppVersion> latest =
                parseLatestVersionResponse(value, QStringLiteral("linux"), status))
            BV_FUZZ_CHECK(latest->identity.isValid());
        ApiResponse reply;
        reply.statusCode = status;
        reply.data = value;
        // The authenticator's readers never throw: a reply they cannot use is a failure with words.
        const Result<bool> enabled = MfaTotpRemoteDataSourceImpl::readStatus(reply);
        BV_FUZZ_CHECK(enabled.isOk() || !enabled.failure().message().isEmpty());
        const Result<MfaTotpEnrollment> enrollment = MfaTotpRemoteDataSourceImpl::readEnrollment(reply);
        BV_FUZZ_CHECK(enrollment.isOk() ? !enrollment.value().secret.isEmpty() && !enrollment.value().qrCode.isEmpty()
                                        : !enrollment.failure().message().isEmpty());
        for (const Result<QString>& answer : {MfaTotpRemoteDataSourceImpl::readConfirmation(reply),
                                              MfaTotpRemoteDataSourceImpl::readDisabling(reply)})
            BV_FUZZ_CHECK(answer.isOk() ? !answer.value().isEmpty() : !answer.failure().message().isEmpty());
    }
    for (const QJsonObject& object : fuzzBodyObjects(body)) {
        readOrRefuse([&] { return LoginData::fromJson(object); });
        readOrRefuse([&] { return LoginResponse::fromJson(object); });
        readOrRefuse([&] { return LoginMfaChallenge::fromLoginResponse(object); });
        readOrRefuse([&] { return ManagedAccount::fromJson(object); });
        readOrRefuse([&] { return ServerUserSnapshot::fromJson(object); });
        readOrRefuse([&] { return ServerData::fromJson(object); });
        readOrRefuse([&] { return ServerPagedData::fromJson(object); });
        readOrRefuse([&] { return ServerResponse::fromJson(object); });
        readOrRefuse([&] { return normalizeServerListPayload(object); });
        readOrRefuse([&] { return UserRoleResponse::fromJson(object); });
        readOrRefuse([&] { return ExchangeAllow::fromJson(object); });
        readOrRefuse([&] { return UserData::fromJson(object); });
    }
}
