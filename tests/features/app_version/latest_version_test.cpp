/*
 * Follows a latest-version reply from JSON to a release. The parser is first tested alone, with
 * body, platform and status passed in by hand; then a repository over the remote data source asks
 * the fixture's sandbox server. In the remote tests runTask wraps the repository's own optional in
 * another: the outer one tells whether the task gave a result, the inner one whether there is a
 * release.
 */
#include "features/app_version/data/latest_version_remote_data_source.h"

#include "features/app_version/data/patch_updater.h"
#include "features/app_version/data/version_repository.h"
#include "tests/core/request/request_test_support.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "sandbox/app_version_routes.h"
#include "tests/support/json_text.h"

#include <gtest/gtest.h>

namespace brakenvale::test {
namespace {

TEST(LatestVersionParseTest, RepliesWithoutAValidReleaseGiveNone) {
    struct Case {
        const char* name;
        const char* body;
        int status;
    };
    // The 404 and 500 rows carry a body that would otherwise be read, so it is the status that
    // rejects them. A missing "success" is no ground for refusal by itself, since the tests below
    // leave it out and still get a release; an explicit false is. Version "0.0.0" parses but gives
    // an invalid identity.
    const Case cases[] = {
        {"success false", R"({"success": false, "data": {"version": "2.0.0"}})", 200},
        {"404 whatever the body", R"({"success": true, "data": {"version": "2.0.0"}})", 404},
        {"server error", R"({"data": {"version": "2.0.0"}})", 500},
        {"data missing", R"({"success": true})", 200},
        {"data not an object", R"({"success": true, "data": [1]})", 200},
        {"version 0.0.0", R"({"data": {"version": "0.0.0", "downloadUrl": "https://x.invalid/a"}})", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(parseLatestVersionResponse(jsonObject(c.body), QStringLiteral("windows"), c.status));
    }
    // A 200 status does not help when the reply is a plain string, such as an HTML page, and not
    // an object.
    EXPECT_FALSE(parseLatestVersionResponse(QJsonValue(QStringLiteral("<html>")), QStringLiteral("windows"), 200));
}

TEST(LatestVersionParseTest, ReadsTheRecordWithItsFallbackKeysAndLenientFlag) {
    // A null "downloadUrl" counts as absent, which lets "download_url" supply the link. The spaces
    // around the version must go before it is stored, so " 2.1.0 " is kept as "2.1.0".
    const auto latest = parseLatestVersionResponse(
        jsonObject(R"({"data": {"version": " 2.1.0 ", "platform": "windows", "downloadUrl": null,
                 "download_url": "https://dl.invalid/b", "release_notes": "Fixes", "mandatory": "Yes"}})"),
        QStringLiteral("windows"), 200);
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->version, QStringLiteral("2.1.0"));
    EXPECT_EQ(latest->downloadUrl, QStringLiteral("https://dl.invalid/b"));
    EXPECT_EQ(latest->releaseNotes, QStringLiteral("Fixes"));
    EXPECT_TRUE(latest->mandatory);
    EXPECT_EQ(latest->identity.parts(), (QList<qint64>{2, 1, 0}));

    // With both spellings present "downloadUrl" wins. This record also shows that "platform" may
    // be missing.
    const auto both = parseLatestVersionResponse(
        jsonObject(
            R"({"data": {"version": "2", "downloadUrl": "https://a.invalid", "download_url": "https://b.invalid"}})"),
        QStringLiteral("windows"), 200);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->downloadUrl, QStringLiteral("https://a.invalid"));

    struct Flag {
        const char* value;
        bool mandatory;
    };
    // These values are JSON source pasted into the body, so 1 is a number and "\"1\"" a string;
    // both must read as true, and null as false.
    const Flag flags[] = {{"true", true},   {"1", true},  {"\"Yes\"", true}, {"\"1\"", true},
                          {"false", false}, {"0", false}, {"\"no\"", false}, {"null", false}};
    for (const Flag& f : flags) {
        SCOPED_TRACE(f.value);
        const QByteArray body = QByteArray(R"({"data": {"version": "2", "mandatory": )") + f.value + "}}";
        const auto read = parseLatestVersionResponse(QJsonDocument::fromJson(body).object(), QStringLiteral("w"), 200);
        // ASSERT, not EXPECT: the next line dereferences the optional, and an empty one must stop
        // the test first.
        ASSERT_TRUE(read);
        EXPECT_EQ(read->mandatory, f.mandatory);
    }
}

TEST(LatestVersionParseTest, NumbersNoIntegerHoldsAreReadAsTheirText) {
    // 1e300 lies far outside the range of qint64, so converting it to an integer would give no
    // meaningful number. It is kept in its floating-point text form, while the small number 3
    // becomes "3" with no decimal part.
    const auto latest = parseLatestVersionResponse(
        jsonObject(R"({"data": {"version": 3, "platform": "windows", "release_notes": 1e300, "downloadUrl": -1e300}})"),
        QStringLiteral("windows"), 200);
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->version, QStringLiteral("3"));
    EXPECT_EQ(latest->releaseNotes, QStringLiteral("1e+300"));
    EXPECT_EQ(latest->downloadUrl, QStringLiteral("-1e+300"));
}

class LatestVersionRemoteTest : public RequestLayerFixture {};

TEST_F(LatestVersionRemoteTest, AsksTheSandboxForThePlatformsRelease) {
    const Api& catalogue = layer().api();
    auto remote = std::make_shared<LatestVersionRemoteDataSourceImpl>(api(), catalogue);
    VersionRepositoryImpl repository(createPatchUpdater(), remote);

    const auto latest = runTask(repository.getLatestVersion(QStringLiteral("windows")));
    ASSERT_TRUE(latest && *latest);
    EXPECT_TRUE((*latest)->identity.isValid());
    // Captured before the second request goes out, so exactly one entry is expected; a check
    // placed after the linux call would have to allow for that request too.
    const auto sent = server().captured(QStringLiteral("/api/v1/latest-version"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].query.queryItemValue(QStringLiteral("platform")), QStringLiteral("windows"));

    // No release for a platform is an ordinary answer: the task still completes, and only the
    // inner optional is empty.
    const auto none = runTask(repository.getLatestVersion(QStringLiteral("linux")));
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);
}

// A local run offers no update unless the sandbox was asked to publish a newer release.
TEST_F(LatestVersionRemoteTest, TheSandboxPublishesTheClientsOwnReleaseUnlessToldOtherwise) {
    const Api& catalogue = layer().api();
    auto remote = std::make_shared<LatestVersionRemoteDataSourceImpl>(api(), catalogue);
    VersionRepositoryImpl repository(createPatchUpdater(), remote);
    const AppVersionIdentity own = AppVersionIdentity::parse(QStringLiteral(BRAKENVALE_VERSION));

    const auto same = runTask(repository.getLatestVersion(QStringLiteral("windows")));
    ASSERT_TRUE(same && *same);
    // Tests "not newer" and not equality, because an update is offered only for a strictly newer
    // release.
    EXPECT_FALSE((*same)->identity.isNewerThan(own));

    // The same repository is asked again after the sandbox changes, so a reply remembered from the
    // first call would fail the last check.
    sandbox::publishNewerRelease(server(), true);
    const auto newer = runTask(repository.getLatestVersion(QStringLiteral("windows")));
    ASSERT_TRUE(newer && *newer);
    EXPECT_TRUE((*newer)->identity.isNewerThan(own));
}

} // namespace
} // namespace brakenvale::test
