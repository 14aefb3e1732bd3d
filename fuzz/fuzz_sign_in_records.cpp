// The sign-in readers: the sign-in family's replies classified and read for each screen that
// asks (the session, its one-time-code challenge or the words shown), the signed-in user, the
// servers list and the accounts a user manages, the sign-out, lock and password-change replies
// and the latest release, the token refresh's reply and a token's claims, over any JSON body (an object, a list, a bare
// value) or a reply's text. None of them raises: a body they cannot read is a failure with words.
#include "core/network/token_refresh_reply_reader.h"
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
                 "download_url mandatory releaseNotes release_notes access_expires_at exp iat sub");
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
        // Any text as a token: claims only from three parts whose middle one decodes to an object.
        if (const std::optional<QJsonObject> claims = tokenClaims(value.toString())) {
            BV_FUZZ_CHECK(value.toString().count(u'.') == 2);
            (void)readTokenClaims(*claims);
        }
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
        // A refresh reply's "data": read whole only with both tokens, else a failure with words;
        // read as far as it goes, it keeps the same access token.
        const TokenRefreshReply refresh = readTokenRefreshReply(object);
        BV_FUZZ_CHECK(refresh.message == refresh.message.trimmed());
        QString error;
        const std::optional<AuthTokenValues> full = readFullTokenReply(object, &error);
        BV_FUZZ_CHECK(full ? !full->accessToken.isEmpty() && !full->refreshToken.isEmpty() : !error.isEmpty());
        const AuthTokenValues partial = readPartialTokenReply(object);
        BV_FUZZ_CHECK(!full || partial.accessToken == full->accessToken);
        // The object as a token's claims, its middle part base64url without padding.
        const QByteArray middle = QJsonDocument(object)
                                      .toJson(QJsonDocument::Compact)
                                      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        const std::optional<QJsonObject> claims =
            tokenClaims(QStringLiteral("e30.") + QString::fromLatin1(middle) + QStringLiteral(".c2ln"));
        BV_FUZZ_CHECK(claims.has_value());
        const TokenClaimValues read = readTokenClaims(*claims);
        BV_FUZZ_CHECK(read.subject == read.subject.trimmed() && read.role == read.role.trimmed());
    }
}
