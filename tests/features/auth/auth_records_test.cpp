#include "core/errors/app_exception.h"
#include "core/utils/json_readers.h"
#include "features/auth/data/login_reply.h"
#include "features/auth/domain/login_response.h"
#include "features/auth/domain/server_data.h"
#include "features/auth/domain/user_data.h"
#include "sandbox/auth_routes.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

using namespace brakenvale;

namespace {

QJsonValue parse(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

} // namespace

TEST(LoginReplyTest, ClassifiesTheReplyKinds) {
    struct Case {
        const char* name;
        LoginReply::Call call;
        int status;
        QJsonValue body;
        ApiResponseType type;
        QString message;
    };
    const Case cases[] = {
        {"401 message", LoginReply::Call::login, 401, parse(R"({"message":"Bad credentials"})"),
         ApiResponseType::unauthorized, "Bad credentials"},
        {"2xx success false", LoginReply::Call::login, 200,
         parse(R"({"success":false,"data":{"access_token":"a"}})"), ApiResponseType::failure, "Login failed (HTTP 200)."},
        {"2xx message without tokens", LoginReply::Call::login, 200, parse(R"({"success":true,"message":"Nope"})"),
         ApiResponseType::failure, "Nope"},
        {"plain text internal error", LoginReply::Call::login, 500, QJsonValue("Internal error:  db down "),
         ApiResponseType::failure, "db down"},
        {"502 without body", LoginReply::Call::login, 502, QJsonValue(), ApiResponseType::failure,
         "Login failed (HTTP 502)."},
        {"challenge", LoginReply::Call::login, 200,
         parse(R"({"success":true,"message":"code","data":{"mfa_required":true,"mfa_token":"t"}})"),
         ApiResponseType::success, ""},
        {"demo 503 blank detail", LoginReply::Call::mfaOrDemo, 503, parse(R"({"detail":""})"),
         ApiResponseType::failure, "Something Went Wrong."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = LoginReply::classify(c.call, c.status, c.body);
        EXPECT_EQ(result.statusType, c.type);
        EXPECT_EQ(result.message.value_or(QString()), c.message);
    }
    const auto unauthorized = LoginReply::classify(LoginReply::Call::login, 401, parse(R"({"message":"m"})"));
    EXPECT_EQ(unauthorized.data->toObject().value("_httpStatus").toInt(), 401);
    EXPECT_EQ(unauthorized.data->toObject().keys(), (QStringList{"_httpStatus", "message"}));
}

TEST(LoginResponseTest, ReadsLenientlyAndRefusesMissingTokens) {
    const auto data = LoginData::fromJson(parse(
        R"({"access_token":" a ","refresh_token":"r","user_id":"17","must_change_password":"YES","password_type":" Investor"})")
                                              .toObject());
    EXPECT_EQ(data.accessToken, "a");
    EXPECT_EQ(data.userId, 17);
    EXPECT_FALSE(data.profileId);
    EXPECT_TRUE(data.mustChangePassword);
    EXPECT_TRUE(data.isInvestor());
    EXPECT_EQ(LoginData::fromJson(parse(R"({"access_token":"a","refresh_token":"r","user_id":17.9})").toObject()).userId,
              17);
    EXPECT_THROW(LoginData::fromJson(parse(R"({"access_token":"a"})").toObject()), FormatException);
    EXPECT_THROW(LoginResponse::fromJson(parse(R"({"success":true})").toObject()), FormatException);
    EXPECT_FALSE(LoginMfaChallenge::fromLoginResponse(
        parse(R"({"data":{"mfa_required":"true","mfa_token":"t"}})").toObject()));
}

TEST(UserDataTest, StrictReaderByKind) {
    struct Case {
        const char* json;
        bool fails;
    };
    const Case cases[] = {
        {R"({"status":2.9})", false},
        {R"({"status":"2"})", true},
        {R"({"firstLogin":"true"})", true},
        {R"({"firstLogin":null})", false},
        {R"({"exchangeAllow":[{"isSymbolWise":true}]})", true},
        {R"({"exchangeAllow":[{"groupId":5,"isTurnoverWise":true,"isSymbolWise":false}]})", false},
        {R"({"highLowBetweenTradeLimit":["a",1]})", true},
        {R"({"userRoleResponse":"ADMIN"})", true},
        {R"({"userRoleResponse":{"isAdmin":"yes"}})", true},
        {R"({"name":7})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        if (c.fails)
            EXPECT_THROW(UserData::fromJson(parse(c.json).toObject()), FormatException);
        else
            EXPECT_NO_THROW(UserData::fromJson(parse(c.json).toObject()));
    }
    const UserData read = UserData::fromJson(
        parse(R"({"userId":7,"status":2.9,"highLowBetweenTradeLimitIds":[3,null,"x"],"exchangeAllow":[{"groupId":5,"isTurnoverWise":true,"isSymbolWise":false}]})")
            .toObject());
    EXPECT_EQ(read.userId(), "7");
    EXPECT_EQ(read.value("status").toInteger(), 2);
    EXPECT_EQ(read.value("highLowBetweenTradeLimitIds").toArray(), (QJsonArray{"3", "", "x"}));
    EXPECT_TRUE(read.value("exchangeAllow").toArray().at(0).toObject().value("groupId").toArray().isEmpty());

    const UserData built(QString("Admin"), QString("2"), QString("2"), QString("ADMIN"),
                         UserRoleResponse::fromApiRole("super-admin"));
    const QJsonObject json = built.toJson();
    EXPECT_EQ(json.size(), 74);
    const UserData back = UserData::fromJson(json);
    EXPECT_EQ(back.toJson(), json);
    EXPECT_TRUE(back.userRoleResponse()->isSuperadmin.value_or(false));
    EXPECT_FALSE(UserRoleResponse::fromApiRole(" ADMIN").isAdmin.value_or(true));
}

TEST(ServerResponseTest, NormalisesShapesThenReadsStrictly) {
    const char* snake =
        R"({"success":"Yes ","data":{"page_number":2,"Records":[{"server_id":"12","status":1,"is_deleted":"1"}]}})";
    const ServerResponse a = ServerResponse::fromApi(QJsonValue(QString::fromLatin1(snake)));
    const ServerResponse b = ServerResponse::fromApi(parse(snake));
    EXPECT_TRUE(a.success);
    EXPECT_EQ(a.data.pageNumber, 2);
    EXPECT_EQ(a.data.pageSize, 0);
    ASSERT_EQ(a.data.records.size(), 1);
    EXPECT_EQ(a.data.records[0].id, 12);
    EXPECT_EQ(a.data.records[0].status, "1");
    EXPECT_TRUE(a.data.records[0].isDeleted);
    EXPECT_EQ(a.data.records[0].createdBy.id, 0);
    EXPECT_EQ(b.toJson(), a.toJson());
    EXPECT_THROW(ServerResponse::fromApi(QJsonValue(" ")), FormatException);
    EXPECT_THROW(ServerResponse::fromApi(QJsonArray{}), FormatException);
    EXPECT_THROW(ServerResponse::fromApi(parse(R"({"data":{"records":[{"created_by":{"first_name":null}}]}})")),
                 FormatException);
    EXPECT_THROW(ServerResponse::fromApi(parse(R"({"data":{"pageNumber":"2"}})")), FormatException);
}

// Numbers that no integer holds take each reader's usual fallback (converting them is undefined).
TEST(ServerNumbersTest, NumbersNoIntegerHoldsTakeTheFallback) {
    EXPECT_FALSE(lenientWholeNumberFromJson(QJsonValue(1e300)));
    EXPECT_FALSE(lenientWholeNumberFromJson(QJsonValue(-9.3e18)));
    EXPECT_FALSE(lenientWholeNumberFromJson(QJsonValue(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(lenientWholeNumberFromJson(QJsonValue(-17.9)), -17);
    const auto login = LoginData::fromJson(
        parse(R"({"access_token":1e300,"refresh_token":"r","user_id":1e300,"expires_at":12})").toObject());
    EXPECT_EQ(login.accessToken, QStringLiteral("1e+300"));
    EXPECT_FALSE(login.userId);
    EXPECT_EQ(login.expiresAt, QStringLiteral("12"));

    const ServerResponse servers =
        ServerResponse::fromApi(parse(R"({"success":true,"data":{"records":[{"server_id":1e300,"status":-1e300}]}})"));
    ASSERT_EQ(servers.data.records.size(), 1);
    EXPECT_EQ(servers.data.records[0].id, 0);
    EXPECT_EQ(servers.data.records[0].status, QStringLiteral("-1e+300"));
    EXPECT_THROW(ServerResponse::fromApi(parse(R"({"data":{"pageNumber":1e300}})")), FormatException);

    EXPECT_THROW(UserData::fromJson(parse(R"({"status":1e300})").toObject()), FormatException);
    EXPECT_EQ(UserData::fromJson(parse(R"({"status":-9e15})").toObject()).value("status").toInteger(), qint64(-9e15));
}

TEST(SandboxTotpTest, MatchesTheStandardVectors) {
    // RFC 6238 SHA-1 vectors, last six digits.
    EXPECT_EQ(sandbox::sandboxTotpCode("12345678901234567890", 59), "287082");
    EXPECT_EQ(sandbox::sandboxTotpCode("12345678901234567890", 1111111109), "081804");
}
