// The brakenvale-sandbox program itself, started as scripts/run starts it and spoken to over HTTP.
#include "tests/support/run_task.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

// Starts the sandbox program as a child process for each test, learns its address from what it
// prints and talks to it over real HTTP. SetUp stores that address in api, and both the requests
// and the check of the environment file depend on it. The two coroutines send one request each,
// over the fixture's one network manager, and runTask drives them to their end within a time
// limit. TearDown ends the process however the test went.
struct ProgramReply {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// The URL and the token come by value because the coroutine has to own them across co_await;
// network is only a reference and must outlive the task.
QCoro::Task<ProgramReply> getFromProgram(QNetworkAccessManager& network, QUrl url, QString bearer) {
    QNetworkRequest request(url);
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    co_await reply.get();
    // A request that got no HTTP answer has no status attribute, so toInt() gives 0 and a failed
    // connection cannot pass for a 200 or a 401.
    co_return ProgramReply{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                           reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
}

// The access token of a sign-in to the program (its tokens are its own, issued by its sign-in).
QCoro::Task<QString> signInToProgram(QNetworkAccessManager& network, QUrl url, QByteArray body) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    std::unique_ptr<QNetworkReply> reply(network.post(request, body));
    co_await reply.get();
    // A missing step on the way to data.access_token gives an empty value, not an error, so a
    // refused sign-in or a reply that is not JSON ends as an empty string.
    co_return QJsonDocument::fromJson(reply->readAll())
        .object()
        .value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("access_token"))
        .toString();
}

class SandboxProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No display and no platform choice from outside: the program has to get by on its own.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        program.setProcessEnvironment(environment);
        // Error output stays apart, so it cannot break up the line searched for below and is still
        // there for a failure message.
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.start(QStringLiteral(BRAKENVALE_SANDBOX_PROGRAM),
                      {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--write-env"), envPath()});
        ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
        // The multiline option lets ^ and $ match at each line, so the address is found among
        // other output. The pattern needs the closing /api/v1, so a line that has arrived only in
        // part does not match with a cut-off port.
        static const QRegularExpression restLine(QStringLiteral(R"(^REST (http://127\.0\.0\.1:\d+/api/v1)\s*$)"),
                                                 QRegularExpression::MultilineOption);
        QByteArray printed;
        ASSERT_TRUE(waitUntil(
            [&] {
                // Output comes in pieces, so it is gathered and the whole of it is searched each
                // time.
                printed += program.readAllStandardOutput();
                const auto match = restLine.match(QString::fromUtf8(printed));
                if (match.hasMatch())
                    api = match.captured(1);
                // A program that exits early ends the wait at once; the check of api below then
                // fails and shows what was printed.
                return !api.isEmpty() || program.state() == QProcess::NotRunning;
            },
            20s));
        ASSERT_FALSE(api.isEmpty()) << "the program printed: " << printed.toStdString();
    }

    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.terminate();
            // The program gets five seconds to end by itself before it is killed; the last wait
            // lets a killed process finish before the members go.
            if (!program.waitForFinished(5000))
                program.kill();
            program.waitForFinished(5000);
        }
    }

    std::optional<ProgramReply> get(const QString& pathAndQuery, const QString& bearer) {
        return runTask(getFromProgram(network, QUrl(api + pathAndQuery), bearer), 20s);
    }

    QString envPath() const { return folder.filePath(QStringLiteral("sandbox.env")); }

    // Declared before program and so destroyed after it: the folder is removed only once the
    // process object is gone.
    QTemporaryDir folder;
    QProcess program;
    QString api;
    QNetworkAccessManager network;
};

// The environment file it writes points the client here, its internet check included: on a
// machine without a network, a first start must not open on "No Internet Connection".
TEST_F(SandboxProgramTest, TheWrittenEnvironmentPointsTheClientAndItsInternetCheckHere) {
    QFile file(envPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QHash<QString, QString> values;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        // A line without an equals sign gives -1 and one with an empty name gives 0, so both are
        // skipped. Only the first equals sign splits, so a value may hold more of them.
        if (!line.startsWith('#') && equals > 0)
            values.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    const QUrl live(values.value(QStringLiteral("Live_URL")));
    EXPECT_EQ(live.toString() + QStringLiteral("/api/v1"), api);
    EXPECT_EQ(live.host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(values.value(QStringLiteral("connectivity_check_host")), live.host());
    EXPECT_EQ(values.value(QStringLiteral("connectivity_check_host_fallback")), live.host());
}

// A PDF export used to abort the program (text painted under a QCoreApplication), so a person
// exporting from a local run killed the server; the route also answered without a token.
TEST_F(SandboxProgramTest, ExportsDocumentsToASignedInUserAndKeepsRunning) {
    const QString token = runTask(signInToProgram(network, QUrl(api + QStringLiteral("/auth/login")),
                                                  R"({"username":"admin","password":"admin123","server_id":1})"),
                                  20s)
                              .value_or(QString());
    ASSERT_FALSE(token.isEmpty());
    const QString query = QStringLiteral("/admin/trading/export?type=deals&format=");

    const auto anonymous = get(query + "pdf", {});
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 401);

    // %26 is an encoded ampersand, which keeps M&M one symbol; a bare one would begin a new query
    // parameter.
    const auto pdf = get(query + "pdf&symbols=M%26M", token);
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->status, 200);
    EXPECT_EQ(pdf->contentType, "application/pdf");
    EXPECT_TRUE(pdf->body.startsWith("%PDF")) << pdf->body.left(40).toStdString();

    const auto xlsx = get(query + "xlsx", token);
    ASSERT_TRUE(xlsx);
    EXPECT_EQ(xlsx->status, 200);
    EXPECT_TRUE(xlsx->body.startsWith("PK")) << "a zip container";

    // Asked after both exports, so a 200 shows that the program still serves once they are done.
    const auto health = get(QStringLiteral("/health"), {});
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(program.state(), QProcess::Running) << program.readAllStandardError().toStdString();
}

} // namespace
} // namespace brakenvale::test
