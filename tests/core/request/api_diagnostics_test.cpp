/*
 * Feeds fixed inputs to the diagnostics functions and compares the resulting commands, body texts
 * and outcome lines with expected text, with no server involved. Quoting is checked by handing the
 * quoted word to a real /bin/sh, which must print the original again. Redaction is checked by
 * sending one set of secrets through several output paths and searching each result for them. The
 * tests share no state and can run in any order.
 */
#include "core/network/api_diagnostics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// What the shell reads back from a quoted word.
QString shellEcho(const QString& quoted) {
    QProcess shell;
    // The text goes in as an argument of %s and not as the format, so percent signs and
    // backslashes in it are printed as they stand. printf adds no newline, which lets the caller
    // compare for exact equality.
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf %s ") + quoted});
    shell.waitForFinished(5000);
    return QString::fromUtf8(shell.readAllStandardOutput());
}

TEST(ApiDiagnosticsTest, QuotedTextReadsBackUnchangedInTheShell) {
    for (const QString& text : {QStringLiteral("plain"), QStringLiteral("it's"), QStringLiteral("''"),
                                QStringLiteral("a $HOME `b` \"c\" \\d"), QStringLiteral("https://h/p?q='x'&y=1")}) {
        EXPECT_EQ(shellEcho(ApiDiagnostics::bashSingleQuotedForCurl(text)), text) << text.toStdString();
    }
    // A single-quoted word cannot hold an apostrophe, so the quoting closes the word, adds the
    // apostrophe in double quotes and opens a new one: 'it' then "'" then 's', which the shell
    // joins to it's.
    EXPECT_EQ(ApiDiagnostics::bashSingleQuotedForCurl(QStringLiteral("it's")), QStringLiteral("'it'\"'\"'s'"));
}

TEST(ApiDiagnosticsTest, CommandWithoutBodyEndsWithoutBackslashAndLeavesOutAuthorization) {
    // The header name is in capitals to show that leaving it out does not depend on its case.
    const ApiHeaders headers{{QStringLiteral("Accept"), QStringLiteral("application/json")},
                             {QStringLiteral("AUTHORIZATION"), QStringLiteral("Bearer secret-token")}};
    const QString curl =
        ApiDiagnostics::buildCopyReadyCurl(QStringLiteral("http://h/api/v1/x"), std::monostate{}, headers, "GET");
    const QStringList lines = curl.split(u'\n');
    // Stops the test here on a wrong count, because the indexing below would run past the list.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("curl --location --request GET \\"));
    EXPECT_EQ(lines[1], QStringLiteral("  'http://h/api/v1/x' \\"));
    EXPECT_EQ(lines[2], QStringLiteral("  --header 'Accept: application/json'"));
    EXPECT_FALSE(curl.contains(QStringLiteral("secret-token")));
}

TEST(ApiDiagnosticsTest, JsonBodyGetsAContentTypeLineOnlyWhenNoneIsGiven) {
    const QJsonValue body(QJsonObject{{QStringLiteral("name"), QStringLiteral("a")}});
    const QString without = ApiDiagnostics::buildCopyReadyCurl("http://h/x", body, {}, "POST");
    // The added header line must end in a backslash and the data line must not, or the pasted
    // command would break off early or wait for more input.
    EXPECT_TRUE(without.endsWith(QStringLiteral("  --header 'Content-Type: application/json' \\\n"
                                                 "  --data-raw '{\"name\":\"a\"}'")))
        << without.toStdString();
    const QString with = ApiDiagnostics::buildCopyReadyCurl(
        "http://h/x", body, ApiHeaders{{QStringLiteral("Content-Type"), QStringLiteral("text/plain")}}, "POST");
    // Counts over the whole command, so a default added beside the caller's text/plain would give
    // 2.
    EXPECT_EQ(with.count(QStringLiteral("Content-Type")), 1);
}

TEST(ApiDiagnosticsTest, SecretsAreRedactedAtAnyDepthInCommandsAndBodyLines) {
    const QJsonObject body{
        {QStringLiteral("username"), QStringLiteral("admin")},
        {QStringLiteral("password"), QStringLiteral("p1")},
        {QStringLiteral("investor_password"), QStringLiteral("i1")},
        {QStringLiteral("nested"), QJsonObject{{QStringLiteral("refresh_token"), QStringLiteral("r1")},
                                               {QStringLiteral("list"), QJsonArray{QJsonObject{{"otp", "o1"}}}}}},
        {QStringLiteral("Code"), QStringLiteral("c1")},
        {QStringLiteral("data"), QJsonObject{{QStringLiteral("access_token"), QStringLiteral("a1")},
                                             {QStringLiteral("mfa_token"), QStringLiteral("m1")},
                                             {QStringLiteral("secret"), QStringLiteral("s1")},
                                             {QStringLiteral("request_token"), QStringLiteral("t1")}}},
    };
    // The same body as serialized text: secrets have to be found inside a string that holds JSON
    // as well as in a JSON object.
    const QString text = QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact));
    const QStringList outputs{
        ApiDiagnostics::buildCopyReadyCurl("http://h/x", QJsonValue(body), {}, "POST"),
        ApiDiagnostics::buildCopyReadyCurl("http://h/x", QJsonValue(text), {}, "PATCH"),
        ApiDiagnostics::formatBody(body),
        ApiDiagnostics::formatBody(text),
        ApiDiagnostics::buildCopyReadyCurl(
            "http://h/x", ApiFormData{{{QStringLiteral("new_password"), QStringLiteral("p2")}, {"note", "keep"}}, {}},
            {}, "POST"),
    };
    for (const QString& out : outputs) {
        // These values are searched for as bare substrings, so no key, URL or harmless value in
        // the inputs may contain one of them.
        for (const char* secret : {"p1", "i1", "r1", "o1", "c1", "a1", "m1", "s1", "t1", "p2"})
            EXPECT_FALSE(out.contains(QLatin1String(secret))) << secret << " in " << out.toStdString();
    }
    // Guards against passing by blanking everything: harmless fields keep their values.
    EXPECT_TRUE(outputs[2].contains(QStringLiteral("\"username\":\"admin\"")));
    EXPECT_TRUE(outputs[4].contains(QStringLiteral("# field note: keep")));
    EXPECT_TRUE(outputs[4].contains(QStringLiteral("# field new_password: [REDACTED]")));
}

TEST(ApiDiagnosticsTest, OutcomeLineAndBodyFormatting) {
    // Scheme, host and port are dropped while the path and the full query stay.
    EXPECT_EQ(ApiDiagnostics::outcomeLine("http://h:1/api/v1/x?a=1&b=2", 12, "GET", toString(ApiFailureLabel::timeout)),
              QStringLiteral("GET /api/v1/x?a=1&b=2 → timeout (12ms)"));
    // Text without a usable path is shown whole instead of leaving a gap in the line.
    EXPECT_EQ(ApiDiagnostics::outcomeLine("not a url", 3, "POST", "500"), QStringLiteral("POST not a url → 500 (3ms)"));
    EXPECT_EQ(ApiDiagnostics::formatBody(QJsonValue()), QStringLiteral("empty"));
    EXPECT_EQ(ApiDiagnostics::formatBody(QStringLiteral("<html>x</html>")), QStringLiteral("<html>x</html>"));
    // Text that parses as JSON is printed compact, so the spaces go; the HTML above does not parse
    // and passes unchanged.
    EXPECT_EQ(ApiDiagnostics::formatBody(QStringLiteral(" [1, 2] ")), QStringLiteral("[1,2]"));
}

} // namespace
} // namespace brakenvale
