// The sign-in readers: the sign-in family's replies classified and their failure messages, the
// session and its one-time-code challenge, the signed-in user, the servers list and the accounts
// a user manages, over any JSON body (an object, a list, a bare value) or a reply's text.
#include "features/auth/data/login_reply.h"
#include "features/auth/domain/login_response.h"
#include "features/auth/domain/managed_account.h"
#include "features/auth/domain/server_data.h"
#include "features/auth/domain/user_data.h"
#include "fuzz/fuzz_support.h"

using namespace brakenvale;
using namespace brakenvale::fuzz;

BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("success data message detail error _httpStatus access_token refresh_token expires_at "
                 "refresh_expires_at must_change_password password_type profile_id user_id username role mfa_required "
                 "mfa_token id name url logo servers records items is_active status exchanges exchange_allow "
                 "allow roles accounts parent_id totalRecords pageNumber pageSize");
    const QJsonValue body = fuzzBody(data, kKeys);
    const int status = fuzzStatus(data);

    for (const QJsonValue& value : fuzzBodies(body)) {
        for (const LoginReply::Call call : {LoginReply::Call::login, LoginReply::Call::mfaOrDemo})
            (void)LoginReply::classify(call, status, value);
        const std::optional<QString> message = LoginReply::failureMessage(value);
        BV_FUZZ_CHECK(LoginReply::failureMessage(value) == message);
        (void)LoginReply::isEmptyBody(value);
        (void)lenientLoginBool(value);
        (void)ServerResponse::fromApi(value);
    }
    for (const QJsonObject& object : fuzzBodyObjects(body)) {
        (void)LoginData::fromJson(object);
        (void)LoginResponse::fromJson(object);
        (void)LoginMfaChallenge::fromLoginResponse(object);
        (void)ManagedAccount::fromJson(object);
        (void)ServerUserSnapshot::fromJson(object);
        (void)ServerData::fromJson(object);
        (void)ServerPagedData::fromJson(object);
        (void)ServerResponse::fromJson(object);
        (void)normalizeServerListPayload(object);
        (void)UserRoleResponse::fromJson(object);
        (void)ExchangeAllow::fromJson(object);
        (void)UserData::fromJson(object);
    }
}
