/*
 * Checks how the text of an env file becomes a map of keys and values, first from strings in
 * memory and then from a file on disk. Parsing never reports an error here: a line that gives no
 * key is passed over. Only loading can fail, and it says so through a Result, which is asked for
 * its state before its value or failure is read.
 */
#include "core/utils/env_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST(EnvFile, ParsesLinesAndStripsQuotes) {
    // A value is split off at the first equals sign, so "a=b=c" stays whole. Blanks around key and
    // value go, as does the carriage return of a Windows line end, and quotes are removed only as
    // a matching pair.
    const EnvFile env = EnvFile::parse(QStringLiteral(
        "# comment\n"
        "\n"
        "Live_URL=https://live.example\n"
        "UAT_URL = \"https://uat.example\" \n"
        "STAGE_URL='https://stage.example'\r\n"
        "isProdTrue=\"true\n"
        "EMPTY=\n"
        "QUOTED_EMPTY=\"\"\n"
        "WITH_EQUALS=a=b=c\n"
        "export SUPPORT_EMAIL=help@example.com\n"
        "=no key\n"
        "no equals sign\n"));
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {
        {"Live_URL", "https://live.example"},
        {"UAT_URL", "https://uat.example"},
        {"STAGE_URL", "https://stage.example"},
        {"isProdTrue", "\"true"},  // an unmatched quote stays
        {"EMPTY", ""},
        {"QUOTED_EMPTY", ""},
        {"WITH_EQUALS", "a=b=c"},
        {"SUPPORT_EMAIL", "help@example.com"},
        {"ABSENT", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // An absent key and an empty value both compare equal to "", so these rows can't tell them
        // apart; the count below does.
        EXPECT_EQ(env.value(QString::fromLatin1(c.key)), QString::fromLatin1(c.value));
    }
    // Eight lines give an entry, the two empty values included. The comment, the blank line, the
    // line without a key and the one without an equals sign give none.
    EXPECT_EQ(env.values().size(), 8);
}

// The export prefix is removed before the line is judged, and a tab ends it as well as a blank
// does. The word must stand alone: "exporter" is an ordinary key.
TEST(EnvFile, ACommentAfterExportIsStillAComment) {
    const EnvFile env = EnvFile::parse(QStringLiteral(
        "export # x=1\n"
        "export    #Live_URL=https://commented.example\n"
        "export\t# tab=1\n"
        "export\n"
        "export \n"
        "export\tUAT_URL=https://uat.example\n"
        "exporter=kept\n"));
    // These are the keys that would appear if the text after the prefix were split without looking
    // for the hash first.
    for (const char* key : {"# x", "x", "#Live_URL", "Live_URL", "# tab"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(env.contains(QString::fromLatin1(key)));
    }
    EXPECT_EQ(env.value(QStringLiteral("UAT_URL")), QStringLiteral("https://uat.example"));
    EXPECT_EQ(env.value(QStringLiteral("exporter")), QStringLiteral("kept"));
    EXPECT_EQ(env.values().size(), 2);
}

TEST(EnvFile, LoadReportsAMissingFileAsAFailure) {
    QTemporaryDir dir;
    const Result<EnvFile> missing = EnvFile::load(dir.filePath(QStringLiteral("absent.env")));
    ASSERT_TRUE(missing.isFailure());
    EXPECT_EQ(missing.failure().kind(), FailureKind::cache);
    EXPECT_TRUE(missing.failure().message().contains(QStringLiteral("absent.env")));

    QFile file(dir.filePath(QStringLiteral(".env")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Live_URL=\"https://x\"\n");
    // Closing writes out what QFile still buffers, so that load finds the whole line.
    file.close();
    const Result<EnvFile> loaded = EnvFile::load(file.fileName());
    ASSERT_TRUE(loaded.isOk());
    EXPECT_EQ(loaded.value().value(QStringLiteral("Live_URL")), "https://x");
}

} // namespace
} // namespace brakenvale
