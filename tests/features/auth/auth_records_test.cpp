/*
 * Feeds small JSON bodies to the readers behind sign-in, user data and the server list, and checks
 * what they accept, which fallback they take and the exact words of a refusal. A sign-in reply
 * passes through LoginReply::classify() first, which judges status and body, and then through the
 * reader for its screen. The readers differ in strictness: login data converts between kinds, user
 * data refuses most fields of the wrong kind, and the server list evens out spellings before it
 * reads strictly. No network or storage is involved, so each case stands on its own.
 */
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

// Only objects come through: invalid text or a top-level array gives an empty object. Cases that
// need a list, a bare text or no body build the QJsonValue directly.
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
    // A 2xx status does not settle the outcome. "success": false fails despite an access token,
    // and a message without tokens is a failure showing that message, while a challenge succeeds
    // without tokens and its "code" is not shown. Plain text loses its "Internal error:" prefix
    // and outer blanks, leaving "db down".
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
        // A missing message and an empty one count as the same here.
        EXPECT_EQ(result.message.value_or(QString()), c.message);
    }
    const auto unauthorized = LoginReply::classify(LoginReply::Call::login, 401, parse(R"({"message":"m"})"));
    // For a 401 the status is added to the body under "_httpStatus", so later steps can still tell
    // it; the server's own fields stay.
    EXPECT_EQ(unauthorized.data->toObject().value("_httpStatus").toInt(), 401);
    // QJsonObject returns its keys sorted, and the underscore comes before the letter m.
    EXPECT_EQ(unauthorized.data->toObject().keys(), (QStringList{"_httpStatus", "message"}));
}

// Each sign-in reader over a reply as the request layer classifies it: what it opens, or the
// words its screen shows and whether the server refused (server) or the reply was unreadable.
TEST(LoginReplyTest, SignInReadersAnswerBadRepliesInTheirScreensWords) {
    // The page and direct readers take replies to the login call; the other two take replies
    // classified as mfaOrDemo.
    enum class Reader { page, direct, mfa, demo };
    struct Case {
        const char* name;
        Reader reader;
        int status;
        QJsonValue body;
        const char* shown; // empty: the reader opens a session or a challenge
        // The default covers the refusals by the server, so only the unreadable replies name their
        // kind.
        FailureKind kind = FailureKind::server;
    };
    // Similar bodies end differently by reader. A challenge opens the next step on the page, but
    // the direct reader refuses it because it has no such step to offer. A session without its
    // refresh token is "Invalid login response from server." on the page and "Login response
    // missing access or refresh token" for the direct reader. Tokens count only inside "data":
    // beside it they are ignored and the detail is shown.
    const Case cases[] = {
        {"page: refused", Reader::page, 401, parse(R"({"message":"Bad credentials"})"), "Bad credentials"},
        {"page: success without a body", Reader::page, 200, QJsonValue(),
         "Something Went Wrong.\nstatusType=ApiResponseType.success | api=(null body)"},
        {"page: a list", Reader::page, 200, QJsonArray{1, 2},
         "Something Went Wrong.\nstatusType=ApiResponseType.success | api=[1,2]", FailureKind::unknown},
        {"page: a session without its refresh token", Reader::page, 200,
         parse(R"({"success":true,"data":{"access_token":"a"}})"), "Invalid login response from server.",
         FailureKind::unknown},
        {"page: tokens outside the data object", Reader::page, 200,
         parse(R"({"access_token":"a","detail":"Use the new app"})"), "Use the new app", FailureKind::unknown},
        {"page: a session", Reader::page, 200,
         parse(R"({"success":true,"data":{"access_token":"a","refresh_token":"r"}})"), ""},
        {"page: a challenge", Reader::page, 200, parse(R"({"data":{"mfa_required":true,"mfa_token":"t"}})"), ""},
        {"direct: a challenge", Reader::direct, 200, parse(R"({"data":{"mfa_required":true,"mfa_token":"t"}})"),
         "MFA verification required. Please sign in from the login screen."},
        {"direct: a list", Reader::direct, 200, QJsonArray{}, "Login response missing data object",
         FailureKind::unknown},
        {"direct: no refresh token", Reader::direct, 200, parse(R"({"data":{"access_token":"a"}})"),
         "Login response missing access or refresh token", FailureKind::unknown},
        {"direct: 500 without a body", Reader::direct, 500, QJsonValue(), "Login failed (HTTP 500)."},
        {"mfa: a text", Reader::mfa, 200, QJsonValue("done"), "Something Went Wrong.", FailureKind::unknown},
        {"mfa: an empty session", Reader::mfa, 200, parse(R"({"success":true,"data":{}})"),
         "Login response missing access or refresh token", FailureKind::unknown},
        {"mfa: 503 with a blank detail", Reader::mfa, 503, parse(R"({"detail":""})"), "Something Went Wrong."},
        {"demo: no access token", Reader::demo, 200, parse(R"({"success":true,"data":{"refresh_token":"r"}})"),
         "Invalid demo login response from server.", FailureKind::unknown},
        {"demo: a text", Reader::demo, 200, QJsonValue("Maintenance"), "Maintenance", FailureKind::unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call has to match the reader, since classify() picks its words by call and the
        // reader passes them on.
        const LoginReply::Call call = c.reader == Reader::page || c.reader == Reader::direct
                                          ? LoginReply::Call::login
                                          : LoginReply::Call::mfaOrDemo;
        const ApiParser<QJsonValue> reply = LoginReply::classify(call, c.status, c.body);
        std::optional<Failure> failure;
        // The page reader returns a SignInReply and the other three a LoginData, so they cannot
        // share one variable. Each branch copies out only the failure, and the checks after the
        // switch are common to all.
        switch (c.reader) {
        case Reader::page: {
            const Result<SignInReply> read = LoginReply::readSignIn(reply);
            if (read.isFailure())
                failure = read.failure();
            break;
        }
        case Reader::direct:
        case Reader::mfa:
        case Reader::demo: {
            const Result<LoginData> read = c.reader == Reader::direct ? LoginReply::readDirectSignIn(reply)
                                           : c.reader == Reader::mfa  ? LoginReply::readMfaSignIn(reply)
                                                                      : LoginReply::readDemoSignIn(reply);
            if (read.isFailure())
                failure = read.failure();
            break;
        }
        }
        if (QString::fromUtf8(c.shown).isEmpty()) {
            // The streamed part is evaluated only when the expectation fails, so an empty failure
            // is never dereferenced.
            EXPECT_FALSE(failure) << failure->message().toStdString();
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->message(), QString::fromUtf8(c.shown));
        EXPECT_EQ(failure->kind(), c.kind);
    }

    // No answer at all: the transport's words, for every reader.
    ApiParser<QJsonValue> unreachable;
    // Built by hand because classify() works on a status and a body, and here neither arrived.
    unreachable.statusType = ApiResponseType::noInternet;
    unreachable.exception = QStringLiteral("Unable to reach the server.");
    EXPECT_EQ(LoginReply::readSignIn(unreachable).failure().message(), "Unable to reach the server.");
    EXPECT_EQ(LoginReply::readDemoSignIn(unreachable).failure().message(), "Unable to reach the server.");
    EXPECT_EQ(LoginReply::readServerList(unreachable).failure().message(), "Unable to reach the server.");
}

TEST(LoginResponseTest, ReadsLenientlyAndRefusesMissingTokens) {
    // Each field comes in a loose form: a token with blanks around it, an id as text, "YES" for a
    // boolean and " Investor" with a leading blank and a capital.
    const auto data =
        LoginData::fromJson(
            parse(
                R"({"access_token":" a ","refresh_token":"r","user_id":"17","must_change_password":"YES","password_type":" Investor"})")
                .toObject())
            .value();
    EXPECT_EQ(data.accessToken, "a");
    EXPECT_EQ(data.userId, 17);
    // An absent id stays empty rather than becoming 0.
    EXPECT_FALSE(data.profileId);
    EXPECT_TRUE(data.mustChangePassword);
    EXPECT_TRUE(data.isInvestor());
    // A fraction is cut, not rounded, so 17.9 gives 17.
    EXPECT_EQ(LoginData::fromJson(parse(R"({"access_token":"a","refresh_token":"r","user_id":17.9})").toObject())
                  .value()
                  .userId,
              17);
    EXPECT_EQ(LoginData::fromJson(parse(R"({"access_token":"a"})").toObject()).failure().message(),
              "Login response missing access or refresh token");
    EXPECT_EQ(LoginResponse::fromJson(parse(R"({"success":true})").toObject()).failure().message(),
              "Login response missing data object");
    // Here the flag must be a JSON boolean. The text "true" opens no challenge, unlike
    // must_change_password above, which takes "YES".
    EXPECT_FALSE(LoginMfaChallenge::fromLoginResponse(
        parse(R"({"data":{"mfa_required":"true","mfa_token":"t"}})").toObject()));
}

TEST(UserDataTest, StrictReaderByKind) {
    struct Case {
        const char* json;
        bool fails;
    };
    // Null counts as absent and a fraction passes as a number, but a number or flag held as text
    // is refused. The check goes into nested objects and lists: an exchangeAllow entry fails with
    // isSymbolWise alone and passes once isTurnoverWise is there too, even with a groupId that is
    // not a list.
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
        EXPECT_EQ(UserData::fromJson(parse(c.json).toObject()).isFailure(), c.fails);
    }
    // Both fields are wrong, and only the first is reported.
    EXPECT_EQ(UserData::fromJson(parse(R"({"name":7,"firstLogin":"x"})").toObject()).failure().message(),
              "User data field \"name\" must be text (got number).")
        << "the first field of the wrong kind, in the record's order";
    const UserData read =
        UserData::fromJson(
            parse(
                R"({"userId":7,"status":2.9,"highLowBetweenTradeLimitIds":[3,null,"x"],"exchangeAllow":[{"groupId":5,"isTurnoverWise":true,"isSymbolWise":false}]})")
                .toObject())
            .value();
    // The userId is one of the lenient fields: the number 7 becomes text, while the same number as
    // "name" is refused above.
    EXPECT_EQ(read.userId(), "7");
    EXPECT_EQ(read.value("status").toInteger(), 2);
    // The list of ids is converted entry by entry, and null becomes an empty text instead of being
    // dropped, so positions are kept.
    EXPECT_EQ(read.value("highLowBetweenTradeLimitIds").toArray(), (QJsonArray{"3", "", "x"}));
    // A groupId that is not a list reads as an empty list; the 5 is not wrapped into one.
    EXPECT_TRUE(read.value("exchangeAllow").toArray().at(0).toObject().value("groupId").toArray().isEmpty());

    const UserData built(QString("Admin"), QString("2"), QString("2"), QString("ADMIN"),
                         UserRoleResponse::fromApiRole("super-admin"));
    const QJsonObject json = built.toJson();
    // Fields that were never set are written too, so the count changes whenever a field is added
    // to or removed from the record.
    EXPECT_EQ(json.size(), 74);
    const UserData back = UserData::fromJson(json).value();
    // Writing and reading back must give the same object, which also shows that the strict reader
    // accepts all that toJson() writes.
    EXPECT_EQ(back.toJson(), json);
    EXPECT_TRUE(back.userRoleResponse()->isSuperadmin.value_or(false));
    // Role names are not trimmed, so " ADMIN" is no admin. The fallback of true makes an unset
    // flag fail here as well: it has to be present and false.
    EXPECT_FALSE(UserRoleResponse::fromApiRole(" ADMIN").isAdmin.value_or(true));
}

TEST(ServerResponseTest, NormalisesShapesThenReadsStrictly) {
    // Keys come in snake case and with a capital, and values in loose kinds: "Yes " for true, "12"
    // for the id, the number 1 for a text status and "1" for a flag.
    const char* snake =
        R"({"success":"Yes ","data":{"page_number":2,"Records":[{"server_id":"12","status":1,"is_deleted":"1"}]}})";
    // The same body goes in once as a text holding JSON and once as an object, and both must give
    // the same response.
    const ServerResponse a = ServerResponse::read(QJsonValue(QString::fromLatin1(snake))).value();
    const ServerResponse b = ServerResponse::read(parse(snake)).value();
    EXPECT_TRUE(a.success);
    EXPECT_EQ(a.data.pageNumber, 2);
    // Parts the body leaves out take zero values, as with the creator's id further down.
    EXPECT_EQ(a.data.pageSize, 0);
    ASSERT_EQ(a.data.records.size(), 1);
    EXPECT_EQ(a.data.records[0].id, 12);
    EXPECT_EQ(a.data.records[0].status, "1");
    EXPECT_TRUE(a.data.records[0].isDeleted);
    EXPECT_EQ(a.data.records[0].createdBy.id, 0);
    EXPECT_EQ(b.toJson(), a.toJson());
    // Normalising has limits: "pageNumber" as text is refused although server_id accepts "12", and
    // an explicit null is not treated like a missing name. A blank text is reported as a string,
    // not as an empty body.
    const struct {
        QJsonValue body;
        const char* words;
    } refused[] = {
        {QJsonValue(" "), "Server list API must return a JSON object (got string)."},
        {QJsonArray{}, "Server list API must return a JSON object (got array)."},
        {parse(R"({"data":{"records":[{"created_by":{"first_name":null}}]}})"),
         "Server list field \"first_name\" must be text (got null)."},
        {parse(R"({"data":{"pageNumber":"2"}})"), "Server list field \"pageNumber\" must be a number (got string)."},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.words);
        const Result<ServerResponse> read = ServerResponse::read(c.body);
        ASSERT_TRUE(read.isFailure());
        EXPECT_EQ(read.failure().message(), c.words);
    }
}

// Numbers that no integer holds take each reader's usual fallback (converting them is undefined).
TEST(ServerNumbersTest, NumbersNoIntegerHoldsTakeTheFallback) {
    EXPECT_FALSE(lenientWholeNumberFromJson(QJsonValue(1e300)));
    // Just below the smallest 64-bit integer, about -9.22e18, so the range check has to work at
    // the lower end too.
    EXPECT_FALSE(lenientWholeNumberFromJson(QJsonValue(-9.3e18)));
    EXPECT_FALSE(lenientWholeNumberFromJson(QJsonValue(std::numeric_limits<double>::quiet_NaN())));
    // The fraction is cut towards zero, giving -17 and not -18.
    EXPECT_EQ(lenientWholeNumberFromJson(QJsonValue(-17.9)), -17);
    const auto login =
        LoginData::fromJson(
            parse(R"({"access_token":1e300,"refresh_token":"r","user_id":1e300,"expires_at":12})").toObject())
            .value();
    // A number in a text field is written out as text, however large. The same number as user_id
    // has no integer form, so the id stays empty and the login is still read.
    EXPECT_EQ(login.accessToken, QStringLiteral("1e+300"));
    EXPECT_FALSE(login.userId);
    EXPECT_EQ(login.expiresAt, QStringLiteral("12"));

    const ServerResponse servers =
        ServerResponse::read(parse(R"({"success":true,"data":{"records":[{"server_id":1e300,"status":-1e300}]}})"))
            .value();
    ASSERT_EQ(servers.data.records.size(), 1);
    // The server's id falls back to 0 and the record is kept, while its status, a text field,
    // retains the number in written form.
    EXPECT_EQ(servers.data.records[0].id, 0);
    EXPECT_EQ(servers.data.records[0].status, QStringLiteral("-1e+300"));
    // The page number has no fallback: a value that does not fit fails the whole response.
    EXPECT_TRUE(ServerResponse::read(parse(R"({"data":{"pageNumber":1e300}})")).isFailure());

    EXPECT_TRUE(UserData::fromJson(parse(R"({"status":1e300})").toObject()).isFailure());
    // Large but within range, and below 2^53 in size, so the double holds it exactly and nothing
    // is lost on the way to an integer.
    EXPECT_EQ(UserData::fromJson(parse(R"({"status":-9e15})").toObject()).value().value("status").toInteger(),
              qint64(-9e15));
}

// The secret is passed as raw bytes, not in an encoded form. Both times are the last second of
// their 30-second step (59 = 30 + 29), so rounding up to the next step would give a different
// code.
TEST(SandboxTotpTest, MatchesTheStandardVectors) {
    // RFC 6238 SHA-1 vectors, last six digits.
    EXPECT_EQ(sandbox::sandboxTotpCode("12345678901234567890", 59), "287082");
    // The code begins with 0, which shows that it is padded to six digits and not printed as a
    // plain number.
    EXPECT_EQ(sandbox::sandboxTotpCode("12345678901234567890", 1111111109), "081804");
}
