// The sign-in readers: the sign-in family's replies classified and read for each screen that
// asks (the session, its one-time-code challenge or the words shown), the signed-in user, the
// servers list and the accounts a user manages, the sign-out, lock and password-change replies
// and the latest release, over any JSON body (an object, a list, a bare value) or a reply's text.
// None of them raises: a body they cannot read is a failure with words.
#include "features/app_version/data/latest_version_reply.h"
#include "features/auth/data/auth_remote_data_source.h"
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
// A read's refusal always has words.
template <class T>
void readOrRefuse(const Result<T>& read) {
    BV_FUZZ_CHECK(read.isOk() || !read.failure().message().isEmpty());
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
        for (const LoginReply::Call call : {LoginReply::Call::login, LoginReply::Call::mfaOrDemo}) {
            const ApiParser<QJsonValue> reply = LoginReply::classify(call, status, value);
            readOrRefuse(LoginReply::readSignIn(reply));
            readOrRefuse(LoginReply::readDirectSignIn(reply));
            readOrRefuse(LoginReply::readMfaSignIn(reply));
            readOrRefuse(LoginReply::readDemoSignIn(reply));
            readOrRefuse(LoginReply::readServerList(reply));
            BV_FUZZ_CHECK(LoginReply::withReplyDiagnostic(QStringLiteral("Something Went Wrong."), reply).size() <=
                          QStringLiteral("Something Went Wrong.").size() + 1 + 901);
        }
        const std::optional<QString> message = LoginReply::failureMessage(value);
        BV_FUZZ_CHECK(LoginReply::failureMessage(value) == message);
        (void)LoginReply::isEmptyBody(value);
        (void)lenientLoginBool(value);
        readOrRefuse(ServerResponse::read(value));
        (void)AuthRemoteDataSourceImpl::readLogoutReply(status, value);
        (void)AuthRemoteDataSourceImpl::readLockReply(status, value);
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
        readOrRefuse(LoginData::fromJson(object));
        readOrRefuse(LoginResponse::fromJson(object));
        (void)LoginMfaChallenge::fromLoginResponse(object);
        readOrRefuse(ManagedAccount::fromJson(object));
        readOrRefuse(ServerUserSnapshot::fromJson(object));
        readOrRefuse(ServerData::fromJson(object));
        readOrRefuse(ServerPagedData::fromJson(object));
        readOrRefuse(ServerResponse::fromJson(object));
        (void)normalizeServerListPayload(object);
        readOrRefuse(UserRoleResponse::fromJson(object));
        readOrRefuse(ExchangeAllow::fromJson(object));
        const Result<UserData> user = UserData::fromJson(object);
        readOrRefuse(user);
        // What is read is written back and read again the same.
        if (user.isOk())
            BV_FUZZ_CHECK(UserData::fromJson(user.value().toJson()).isOk());
    }
}
