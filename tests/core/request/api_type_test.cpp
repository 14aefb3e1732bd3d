/*
 * Drives the request layer against a local sandbox server and checks what callers get back, what
 * was sent and what became of the session. A test scripts the server through controls(), starts a
 * call and lets runTask() carry it to its end, then reads the response, the captured requests, the
 * session store and the recorders for handover and reconnects. Settings such as timeouts or the
 * chart flag are changed before build(), so that the layer under test is made with them. Calls
 * begin when they are created, which lets some tests overlap several before awaiting the first.
 */
#include "core/errors/app_exception.h"
#include "core/utils/api_isolate_parser.h"
#include "sandbox/sandbox_accounts.h"
#include "tests/core/request/request_test_support.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

using sandbox::TestBody;

// Gives an empty string when the data is not an object or has no error text, so a missing message
// shows up as a failed comparison.
QString errorOf(const ApiResponse& response) {
    return response.data.toObject().value("error").toString();
}

// The requests go to the test controls' own paths: the sandbox serves no other route that its
// access table does not list.
class ApiTypeTest : public RequestLayerFixture {};

// The URL and the flag are taken by value because the coroutine outlives the statement that starts
// it, and references to temporaries would dangle after the first suspension. The flag is set after
// the await, so it turns true only if the caller is really resumed. The api pointer has to stay
// valid until then.
QCoro::Task<> getAndNoteTheEnd(ApiType* api, QString url, std::shared_ptr<bool> ended) {
    co_await api->getApi(std::move(url));
    *ended = true;
}

// Each case arranges for one particular cause to strike first: a refused connection under generous
// limits, a transfer limit of 300 ms far below the overall 4000, and an overall limit of 300 ms
// below both the 3000 ms transfer limit and the 1500 ms answer.
TEST_F(ApiTypeTest, RequestsThatGetNoAnswerComeBackAsStatusZeroWithTheirMessage) {
    struct Case {
        const char* name;
        int transferMs;
        int overallMs;
        // A function and not a ready URL, so that the server is scripted when the case runs, after
        // build() has applied its limits.
        std::function<QString()> arrange; // returns the URL
        QString message;
    };
    const QList<Case> cases{
        {"refused", 2000, 4000,
         [] { return QStringLiteral("http://127.0.0.1:%1/api/v1/x").arg(sandbox::TestControls::closedPort()); },
         QStringLiteral("Connection refused. The server may be unreachable or not accepting connections.")},
        {"receive stall", 300, 4000,
         [this] {
             controls().stall("GET", "/api/v1/test/t/stall");
             return url("/api/v1/test/t/stall");
         },
         QStringLiteral("Request timed out. Check your connection and try again.")},
        {"overall timer", 3000, 300,
         [this] {
             controls().delay("GET", "/api/v1/test/t/slow", 1500, sandbox::SandboxReply::ok(QJsonValue(1)));
             return url("/api/v1/test/t/slow");
         },
         QStringLiteral("Request timeout. Please check your connection.")},
    };
    for (const Case& c : cases) {
        config.transferTimeout = std::chrono::milliseconds(c.transferMs);
        config.overallTimeout = std::chrono::milliseconds(c.overallMs);
        build();
        // Made anew in each pass, so the count of one replay command below belongs to this case
        // alone. Capturing "API" also takes in the lines of "API.curl".
        LogCapture log(QStringLiteral("API"));
        const auto response = runTask(api().getApi(c.arrange()));
        // The result may be empty if the task did not finish, and the checks below dereference it.
        ASSERT_TRUE(response) << c.name;
        EXPECT_EQ(response->statusCode, 0) << c.name;
        EXPECT_EQ(errorOf(*response), c.message) << c.name;
        EXPECT_EQ(ApiType::networkFailureMessageFromResponse(*response), c.message) << c.name;
        EXPECT_EQ(log.count(QStringLiteral("copy-ready cURL:")), 1) << c.name;
    }
}

// A request a test leaves waiting on a server that never answers is ended, and its caller has
// seen the end, before the layer goes: nothing is left awaiting a reply that goes with its manager.
TEST_F(ApiTypeTest, ARequestLeftInFlightEndsForItsCallerBeforeTheLayerGoes) {
    controls().stall("GET", "/api/v1/test/t/stall");
    auto ended = std::make_shared<bool>(false);
    // The returned task is dropped on purpose: the coroutine has already started and goes on
    // without it, and the shared flag is the one trace of its end.
    getAndNoteTheEnd(&api(), url("/api/v1/test/t/stall"), ended);
    // Waits until the server has seen the request. Without this the request might not be under way
    // yet and there would be nothing in flight to end.
    ASSERT_TRUE(waitUntil([&] { return !server().captured("/api/v1/test/t/stall").isEmpty(); }));
    finishRequestsInFlight(layer().network());
    // Checked with no further waiting, so the caller must have been resumed before
    // finishRequestsInFlight() returned.
    EXPECT_TRUE(*ended);
}

TEST_F(ApiTypeTest, TimedOutGetLogsItsOutcomeAndAReplayCommand) {
    config.transferTimeout = std::chrono::milliseconds(200);
    build();
    controls().stall("GET", "/api/v1/test/t/stall");
    LogCapture log(QStringLiteral("API"));
    runTask(api().getApi(url("/api/v1/test/t/stall?page=1")));
    // Two lines are indexed below, the outcome first and the replay command after it.
    ASSERT_GE(log.lines().size(), 2);
    // The compared text stops at the bracket because the measured milliseconds differ from run to
    // run.
    EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("[API] GET /api/v1/test/t/stall?page=1 → timeout (")))
        << log.lines()[0].toStdString();
    const QString curl = log.lines()[1];
    EXPECT_TRUE(curl.startsWith(QStringLiteral("[API.curl] copy-ready cURL:\ncurl --location --request GET \\")));
    // A GET has no data line, so its last header line must not promise another line.
    EXPECT_FALSE(curl.endsWith(u'\\'));
}

TEST_F(ApiTypeTest, TheReplayOfARequestWithoutAnswerCarriesTheHeadersAsSentWithoutTheToken) {
    signIn();
    config.transferTimeout = std::chrono::milliseconds(200);
    build();
    controls().stall("POST", "/api/v1/test/t/stall");
    // The narrower category leaves the outcome line out, which is why exactly one line is expected
    // here.
    LogCapture log(QStringLiteral("API.curl"));
    runTask(api().postApi(url("/api/v1/test/t/stall"), QJsonValue(QJsonObject{{"side", "buy"}}),
                          ApiHeaders{{QStringLiteral("X-Device-Id"), QStringLiteral("dev-7")}}));
    ASSERT_EQ(log.lines().size(), 1);
    const QString curl = log.lines()[0];
    // The header lines are matched with their trailing backslash and the data line without one,
    // since the body closes the command. Their order among themselves is left open.
    for (const char* line : {"  --header 'deviceType: windows' \\", "  --header 'Accept: application/json' \\",
                             "  --header 'X-Device-Id: dev-7' \\", "  --data-raw '{\"side\":\"buy\"}'"})
        EXPECT_TRUE(curl.contains(QString::fromUtf8(line))) << line << "\n" << curl.toStdString();
    // Every string contains the empty string, so without a token the next check would fail for the
    // wrong reason.
    ASSERT_FALSE(signedInToken().isEmpty());
    EXPECT_FALSE(curl.contains(signedInToken()));
    EXPECT_FALSE(curl.contains(QStringLiteral("Authorization"), Qt::CaseInsensitive));
}

TEST_F(ApiTypeTest, AnswersAreDecodedAsTheirBodiesSay) {
    controls().answer("GET", "/api/v1/test/t/html", 404, TestBody::html);
    // The spaces around the brackets check that padding does not stop the decoding, and the empty
    // array checks that a result without items is still an array and not a null value.
    controls().answer("GET", "/api/v1/test/t/list", 200, TestBody::json, " [] ");
    controls().answer("GET", "/api/v1/test/t/bad", 200, TestBody::invalidJson);
    controls().answer("GET", "/api/v1/test/t/empty", 204, TestBody::empty);
    controls().largeBody("GET", "/api/v1/test/t/large");

    const auto html = runTask(api().getApi(url("/api/v1/test/t/html")));
    EXPECT_EQ(html->statusCode, 404);
    // A body that is not JSON reaches the caller as a string, and the server's 404 is kept.
    EXPECT_EQ(html->data.toString(), QStringLiteral("<html><body><h1>Not Found</h1></body></html>"));

    const auto list = runTask(api().getApi(url("/api/v1/test/t/list")));
    EXPECT_EQ(list->statusCode, 200);
    ASSERT_TRUE(list->data.isArray());
    EXPECT_TRUE(list->data.toArray().isEmpty());

    const auto bad = runTask(api().getApi(url("/api/v1/test/t/bad")));
    // The server said 200, but a body that cannot be parsed is turned into a 500 with the parser's
    // message, so a caller that looks at the status alone does not take it for a success.
    EXPECT_EQ(bad->statusCode, 500);
    EXPECT_TRUE(bad->data.toString().startsWith(QStringLiteral("Internal error: Invalid JSON")));

    const auto empty = runTask(api().getApi(url("/api/v1/test/t/empty")));
    EXPECT_EQ(empty->statusCode, 204);
    // toString() gives an empty string for a null value as well, so this does not tell a null from
    // an empty text.
    EXPECT_EQ(empty->data.toString(), QString());

    const auto large = runTask(api().getApi(url("/api/v1/test/t/large")));
    ASSERT_TRUE(large->data.isArray());
    EXPECT_GT(large->data.toArray().size(), 5000);
    EXPECT_EQ(large->data.toArray().first().toString(), QStringLiteral("item-0-abcdefghijklmnopqrstuvwxyz"));

    // A call that reads a 200's body itself gets it undecoded, as it came; any other answer is
    // decoded as before.
    ApiCallFlags undecoded;
    undecoded.undecodedOkBody = true;
    const auto rawLarge = runTask(api().getApi(url("/api/v1/test/t/large"), undecoded));
    EXPECT_EQ(rawLarge->statusCode, 200);
    EXPECT_FALSE(rawLarge->data.isArray());
    // Decoding the raw pieces later has to give the same value as the layer's own decoding did.
    EXPECT_EQ(ApiIsolateParser::decodedBody(rawLarge->bodyPieces), large->data);
    const auto rawBad = runTask(api().getApi(url("/api/v1/test/t/bad"), undecoded));
    // The same body gave a 500 above. Undecoded, its 200 stands and the parse error moves to
    // whoever decodes the pieces.
    EXPECT_EQ(rawBad->statusCode, 200);
    EXPECT_THROW(ApiIsolateParser::decodedBody(rawBad->bodyPieces), FormatException);
    const auto rawHtml = runTask(api().getApi(url("/api/v1/test/t/html"), undecoded));
    EXPECT_EQ(rawHtml->statusCode, 404);
    EXPECT_EQ(rawHtml->data.toString(), html->data.toString());
    // The flag affects 200 answers, so a 404 arrives as decoded data and leaves the pieces empty.
    EXPECT_TRUE(rawHtml->bodyPieces.isEmpty());
}

// Follows one call through its whole recovery: the stale token draws a 401, one refresh stores a
// new token, and the same POST goes out again with the new token, its extra header and its body.
TEST_F(ApiTypeTest, A401IsRefreshedOnceAndRetriedWithMergedHeaders) {
    signInHolding(QStringLiteral("stale-token"));
    controls().unauthorizedUntilRefresh("POST", "/api/v1/test/t/protected", QJsonValue(QStringLiteral("done")));
    const auto response = runTask(api().postApi(url("/api/v1/test/t/protected"), QJsonValue(QJsonObject{{"a", 1}}),
                                                ApiHeaders{{QStringLiteral("X-Extra"), QStringLiteral("1")}},
                                                ApiCallFlags{false, true, false}));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode, 200);
    EXPECT_EQ(controls().refreshRequestCount(), 1);
    // Captured in order of arrival: index 0 is the first attempt and index 1 the retry.
    const auto sent = controls().captured("/api/v1/test/t/protected");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header("authorization"), QStringLiteral("Bearer stale-token"));
    const QString refreshed = store.read(SessionKeys::authToken).value_or(QString());
    // Without this check a store that still held the stale token would let the next comparison
    // pass.
    EXPECT_NE(refreshed, QStringLiteral("stale-token"));
    EXPECT_EQ(sent[1].header("authorization"), QStringLiteral("Bearer ") + refreshed);
    EXPECT_EQ(sent[1].header("x-extra"), QStringLiteral("1"));
    EXPECT_EQ(sent[1].json().value("a").toInt(), 1);
    // The refresh request must not carry the expired access token.
    EXPECT_TRUE(controls().captured(sandbox::TestControls::kRefreshPath)[0].header("authorization").isEmpty());
    EXPECT_EQ(reconnector.reconnects, 1);
}

TEST_F(ApiTypeTest, RetryAfterARefreshCarriesTheTokenEvenWhenTheFirstAttemptHadNone) {
    signIn();
    controls().unauthorizedUntilRefresh("GET", "/api/v1/test/t/protected");
    // The first flag sends the call without a token even though a session exists; the third, false
    // here, would keep a 401 from ending the session.
    const auto response = runTask(api().getApi(url("/api/v1/test/t/protected"), ApiCallFlags{true, true, false}));
    EXPECT_EQ(response->statusCode, 200);
    const auto sent = controls().captured("/api/v1/test/t/protected");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[0].header("authorization").isEmpty());
    EXPECT_EQ(sent[1].header("authorization"),
              QStringLiteral("Bearer ") + store.read(SessionKeys::authToken).value_or(QString()));
}

// The route answers 401 each time, so a refresh that works still leads to a second 401, while a
// refresh that fails leaves the first one standing. Both ways end the session unless the third
// flag is set, and the caller sees the 401 in all four cases.
TEST_F(ApiTypeTest, A401AfterTheRetryOrAFailedRefreshEndsTheSessionUnlessSkipped) {
    struct Case {
        const char* name;
        bool refreshFails;
        bool skip;
        bool ends;
    };
    for (const Case c : {Case{"retry 401", false, false, true}, Case{"retry 401 skipped", false, true, false},
                         Case{"refresh fails", true, false, true}, Case{"refresh fails skipped", true, true, false}}) {
        // Scripts, counter and sign-in are renewed in each pass, because the case before may have
        // ended the session or scripted the refresh to fail.
        server().clearScripts();
        handover.cachesCleared = 0;
        signIn();
        controls().answer("GET", "/api/v1/test/t/denied", 401, TestBody::json);
        if (c.refreshFails)
            controls().answer("POST", sandbox::TestControls::kRefreshPath, 500, TestBody::json);
        const auto response = runTask(api().getApi(url("/api/v1/test/t/denied"), ApiCallFlags{false, false, c.skip}));
        EXPECT_EQ(response->statusCode, 401) << c.name;
        EXPECT_EQ(sessionFlagIsTrue(store.read(SessionKeys::isLoggedIn)), !c.ends) << c.name;
        EXPECT_EQ(handover.cachesCleared, c.ends ? 1 : 0) << c.name;
        // Holds in the skipped cases as well, where no end began; in the others it shows that the
        // end had finished before the caller got its answer.
        EXPECT_FALSE(layer().authHandler().sessionEndRunning()) << c.name;
    }
}

// A 401 of a call sent before another account signed in (under the ended session's token, or
// under none) is that session's: it refreshes nothing, reconnects nothing, does not go again
// under the new token and ends nothing.
TEST_F(ApiTypeTest, A401OfACallSentBeforeTheNextSignInTouchesNothingOfTheNextSession) {
    struct Case {
        const char* name;
        bool withoutToken;
    };
    // With a manual clock a reply waits until the test moves the time on, so the next sign-in can
    // be placed exactly between request and answer. The delay applies to the protected path; other
    // requests are answered at once.
    server().setManualReplyClock(true);
    server().setReplyDelay(
        [](const sandbox::SandboxRequest& request) { return request.path == u"/api/v1/test/t/protected" ? 1000 : 0; });
    for (const Case c : {Case{"no token", true}, Case{"the ended session's token", false}}) {
        server().clearScripts();
        server().clearCaptured();
        reconnector.reconnects = 0;
        handover.cachesCleared = 0;
        signInHolding(QStringLiteral("token-of-the-ended-session"));
        controls().unauthorizedUntilRefresh("GET", "/api/v1/test/t/protected");
        auto call = api().getApi(url("/api/v1/test/t/protected"), ApiCallFlags{c.withoutToken, true, false});
        // The request has reached the server with the old token, or with none, before the session
        // changes below.
        ASSERT_TRUE(waitUntil([&] { return server().heldReplies() == 1; })) << c.name;
        AuthTokenValues next;
        next.accessToken = sandbox::SandboxAccounts::tokenFor(*sandbox::SandboxAccounts::byUserName("master"));
        next.refreshToken = sandbox::sandboxRefreshTokenFor(QStringLiteral("master"));
        // Stands for the next user's sign-in: the stored tokens change while the old call is still
        // waiting.
        runTask(layer().tokenRefresh().persistAuthTokens(next));
        // Moves on by the full delay of 1000 ms and expects exactly one reply to be released, the
        // old call's 401.
        ASSERT_EQ(server().advanceReplyClock(1000), 1) << c.name;
        const auto response = runTask(std::move(call));
        // The caller gets status 0 and not the 401, which would look like a refusal of the new
        // session.
        EXPECT_EQ(response->statusCode, 0) << c.name;
        EXPECT_EQ(controls().refreshRequestCount(), 0) << c.name;
        EXPECT_EQ(reconnector.reconnects, 0) << c.name;
        EXPECT_EQ(controls().captured("/api/v1/test/t/protected").size(), 1) << c.name << ": not sent again";
        // A refresh or a sign-out set off by the old 401 would have replaced or cleared this
        // token.
        EXPECT_EQ(store.read(SessionKeys::authToken), next.accessToken) << c.name;
        EXPECT_TRUE(sessionFlagIsTrue(store.read(SessionKeys::isLoggedIn))) << c.name;
        EXPECT_EQ(handover.cachesCleared, 0) << c.name;
    }
}

TEST_F(ApiTypeTest, TwentyGoneAnswersEndTheSessionOnce) {
    signIn();
    controls().gone("GET", "/api/v1/test/t/gone");
    LogCapture log(QStringLiteral("auth"));
    // The tasks are collected first and awaited afterwards. Awaiting each one as it is made would
    // run the calls one after another and test no overlap.
    std::vector<QCoro::Task<ApiResponse>> calls;
    for (int i = 0; i < 20; ++i)
        calls.push_back(api().getApi(url("/api/v1/test/t/gone")));
    int done = 0;
    for (auto& call : calls)
        done += runTask(std::move(call))->statusCode == 410 ? 1 : 0;
    EXPECT_EQ(done, 20);
    EXPECT_EQ(log.count(QStringLiteral("🔒 410 Gone detected - Logging out user")), 1);
    // A later answer finds the end either still running or already done, depending on timing. The
    // split between the two messages is open, but they must add up to 19, the twenty calls less
    // the one that ended the session.
    EXPECT_EQ(log.count(QStringLiteral("⚠️ Logout already in progress, skipping...")) +
                  log.count(QStringLiteral("⚠️ Already logged out — ignoring 410 Gone")),
              19);
    EXPECT_EQ(handover.cachesCleared, 1);
    EXPECT_EQ(handover.navigatedToSignIn, 1);
}

// The third flag covers a 410 as well as a 401: the caller gets the status and the session stays.
TEST_F(ApiTypeTest, GoneIsLeftAloneWithSkipUnauthorizedLogout) {
    signIn();
    controls().gone("POST", "/api/v1/test/t/gone");
    const auto response = runTask(api().postApi(url("/api/v1/test/t/gone"), {}, {}, ApiCallFlags{false, false, true}));
    EXPECT_EQ(response->statusCode, 410);
    EXPECT_TRUE(sessionFlagIsTrue(store.read(SessionKeys::isLoggedIn)));
}

// The ten calls start under the same stale token before the first is awaited. Each must succeed on
// its retry, yet the server may see one refresh, so the others have to wait for its result.
TEST_F(ApiTypeTest, TenConcurrent401sShareOneRefresh) {
    signInHolding(QStringLiteral("stale-token"));
    controls().unauthorizedUntilRefresh("GET", "/api/v1/test/t/protected");
    std::vector<QCoro::Task<ApiResponse>> calls;
    for (int i = 0; i < 10; ++i)
        calls.push_back(api().getApi(url("/api/v1/test/t/protected"), ApiCallFlags{false, true, false}));
    int ok = 0;
    for (auto& call : calls)
        ok += runTask(std::move(call))->statusCode == 200 ? 1 : 0;
    EXPECT_EQ(ok, 10);
    EXPECT_EQ(controls().refreshRequestCount(), 1);
}

TEST_F(ApiTypeTest, MultipartDropsTheStandardContentTypeAndAccept) {
    signIn();
    controls().answer("POST", "/api/v1/test/t/upload", 200, TestBody::json, "{\"success\":true}");
    // The first list holds the plain fields, the second the files.
    ApiFormData form{{{QStringLiteral("kind"), QStringLiteral("prices")}},
                     {ApiFormFile{"file", "prices.csv", "a,b\n1,2\n", "text/csv"}}};
    const auto response = runTask(api().postMultipartApi(url("/api/v1/test/t/upload"), form));
    EXPECT_EQ(response->statusCode, 200);
    const auto sent = controls().captured("/api/v1/test/t/upload");
    ASSERT_EQ(sent.size(), 1);
    // The boundary in this header has to match the one in the body, so a standard JSON content
    // type in its place would make the upload unreadable for the server.
    EXPECT_TRUE(sent[0].header("content-type").startsWith(QStringLiteral("multipart/form-data; boundary=")));
    // Checks that the standard value is gone without fixing what, if anything, is sent instead.
    EXPECT_NE(sent[0].header("accept"), QStringLiteral("application/json"));
    EXPECT_EQ(sent[0].header("devicetype"), QStringLiteral("windows"));
    EXPECT_TRUE(sent[0].body.contains("filename=\"prices.csv\""));
    EXPECT_TRUE(sent[0].body.contains("a,b\n1,2\n"));
}

TEST_F(ApiTypeTest, ByteDownloadsKeepTheBytesAndRefreshOn401) {
    signInHolding(QStringLiteral("stale-token"));
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end. The three escapes and the nine characters of "{not json" make 12.
    const QByteArray bytes("\x00\x01\xff{not json", 12);
    controls().download("GET", "/api/v1/test/t/file", bytes);
    const auto file = runTask(api().getBytesApi(url("/api/v1/test/t/file")));
    EXPECT_EQ(file->statusCode, 200);
    EXPECT_EQ(file->bytes, bytes);
    // A download large enough to come in many reads, to be taken in several slices and to be
    // joined on a worker: every byte in its place.
    QByteArray large(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    // The product repeats every 256 bytes, so blocks in the wrong order could go unnoticed; the
    // quotient adds one more every 4099 bytes. Byte 3 is 137, and byte 4099, exactly 4096 further
    // on, is 138.
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char((i * 131 + i / 4099) & 0xff);
    controls().download("GET", "/api/v1/test/t/large-file", large);
    const auto largeFile = runTask(api().getBytesApi(url("/api/v1/test/t/large-file")));
    EXPECT_EQ(largeFile->statusCode, 200);
    EXPECT_EQ(largeFile->bytes, large);

    controls().unauthorizedUntilRefresh("GET", "/api/v1/test/t/guarded");
    const auto guarded = runTask(api().getBytesApi(url("/api/v1/test/t/guarded")));
    EXPECT_EQ(guarded->statusCode, 200);
    // The count covers the whole test, so it also shows that the two downloads before asked for no
    // refresh.
    EXPECT_EQ(controls().refreshRequestCount(), 1);

    const auto refused =
        runTask(api().getBytesApi(QStringLiteral("http://127.0.0.1:%1/x").arg(sandbox::TestControls::closedPort())));
    EXPECT_EQ(refused->statusCode, 0);
    EXPECT_TRUE(refused->bytes.isEmpty());
}

TEST_F(ApiTypeTest, AnUnclassifiedClientErrorIsStatusZeroForADownloadAnd500Otherwise) {
    // A scheme the client has no handler for: an error of the client that names no transport cause.
    const QString unknownScheme = QStringLiteral("brakenvale-unknown://host/x");
    const auto download = runTask(api().getBytesApi(unknownScheme));
    EXPECT_EQ(download->statusCode, 0);
    EXPECT_TRUE(download->bytes.isEmpty());
    // The same failing URL as above: the result depends on the kind of call and not on the error.
    const auto text = runTask(api().getApi(unknownScheme));
    EXPECT_EQ(text->statusCode, 500);
}

TEST_F(ApiTypeTest, TheSecondClientFollowsTheEnvironmentChosenAfterTheLayerWasBuilt) {
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1").arg(sandbox::TestControls::closedPort());
    // Live points to a port where nothing listens and UAT to the sandbox, so an answer to the
    // health request shows which of the two was used.
    environment.setEnvFile(
        EnvFile::parse(QStringLiteral("Live_URL=%1\nUAT_URL=%2").arg(unreachable, baseUrl().toString())));
    build();                                     // the engine's layer exists before anyone has chosen an environment
    environment.setCurrent(ApiEnvironment::uat); // chosen at sign-in
    EXPECT_EQ(layer().apiClient().baseUrl(), baseUrl().toString());
    const auto response = runTask(layer().apiClient().get(QStringLiteral("/api/v1/health")));
    EXPECT_EQ(response->statusCode, 200);
    environment.setCurrent(ApiEnvironment::prod);
    // Compares the address without sending anything, since a request there would be refused.
    EXPECT_EQ(layer().apiClient().baseUrl(), unreachable);
}

TEST_F(ApiTypeTest, AChartWindowEngineReturnsA401AsItIs) {
    // Set before build(), since the layer has to be made as a chart window's.
    chartEngine = true;
    build();
    signIn();
    controls().answer("GET", "/api/v1/test/t/denied", 401, TestBody::json);
    const auto response = runTask(api().getApi(url("/api/v1/test/t/denied")));
    EXPECT_EQ(response->statusCode, 401);
    // The 401 goes straight to the caller: no refresh is tried and, as the next check shows, the
    // session stays signed in.
    EXPECT_EQ(controls().refreshRequestCount(), 0);
    EXPECT_TRUE(sessionFlagIsTrue(store.read(SessionKeys::isLoggedIn)));
}

TEST_F(ApiTypeTest, RunApiReadsTheServerMessage) {
    // The spaces around the text check that the message is trimmed before it is shown.
    controls().answer("GET", "/api/v1/test/t/servers", 400, TestBody::json, R"({"detail":"  No servers.  "})");
    const auto failed = runTask(layer().apiType().runApi(url("/api/v1/test/t/servers"), true));
    EXPECT_EQ(failed->statusType, ApiResponseType::failure);
    EXPECT_EQ(failed->message, QStringLiteral("No servers."));
    const auto ok = runTask(layer().apiType().runApi(url("/api/v1/health"), true));
    EXPECT_EQ(ok->statusType, ApiResponseType::success);
}

} // namespace
} // namespace brakenvale::test
