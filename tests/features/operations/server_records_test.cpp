#include "features/operations/domain/server_record.h"
#include "tests/support/json_text.h"
#include "tests/support/zone_for_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale::operations {
namespace {

// Times are shown on the machine's clock; the machine here is in India, so the last one is
// already the next day.
TEST(ServerRecordReader, ReadsEachFieldByItsFallbacks) {
    const test::ZoneForTest india("IST-5:30");
    struct Case {
        const char* name;
        const char* record;
        ServerEntity expected;
    };
    const Case cases[] = {
        {"snake keys, lower-case active, user object",
         R"({"id": 7, "server_name": "Alpha", "logo": "/uploads/a.png", "status": "active",
             "updated_at": "2025-03-04T15:06:00Z", "updated_by": {"username": " ops "}})",
         {"7", 3, "Alpha", "/uploads/a.png", "04/03/25 | 08:36 PM", "ops", true}},
        {"camel name, numeric status is inactive, first name only",
         R"({"id": "x", "serverName": "Beta", "status": 1, "createdAt": "2025-01-01T09:00:00Z",
             "created_by": {"first_name": "Ann"}})",
         {"x", 3, "Beta", "", "01/01/25 | 02:30 PM", "Ann", false}},
        {"year 1 gives no time, a number gives no name, boolean status",
         R"({"server_name": "Gamma", "status": true, "updated_at": "0001-01-01T00:00:00Z", "updated_by": 42})",
         {"", 3, "Gamma", "", "", "", true}},
        {"unparsable time as sent, blank user falls through to the creator",
         R"({"server_name": "Delta", "updated_on": "yesterday", "updated_by": "  ", "createdBy": "root"})",
         {"", 3, "Delta", "", "yesterday", "root", false}},
        {"a null and a \"null\" time fall through",
         R"({"updated_at": null, "updatedAt": "null", "created_on": "2025-12-31T23:59:00Z"})",
         {"", 3, "", "", "01/01/26 | 05:29 AM", "", false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(serverFromApiRecord(jsonObject(c.record), 3), c.expected) << c.name;
}

TEST(ServerLogoRules, SizeBeforeKindAndTheMediaType) {
    struct Case {
        qint64 size;
        const char* name;
        std::optional<QString> message;
    };
    const QString tooLarge = QStringLiteral("Logo must be a PNG or JPEG image of 1 MB or less.");
    const QString wrongKind = QStringLiteral("Logo must be a .png, .jpg, or .jpeg file.");
    const Case cases[] = {
        {1'048'576, "logo.png", std::nullopt},
        {1'048'577, "logo.png", tooLarge},
        {1'048'577, "logo.gif", tooLarge},
        {10, "LOGO.PNG", std::nullopt},
        {10, "a.JpEg", std::nullopt},
        {10, "a.gif", wrongKind},
        {10, "png", wrongKind},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validateServerLogoPlatformFile({QString(), QLatin1String(c.name), std::nullopt, c.size}), c.message)
            << c.name << " " << c.size;
    EXPECT_EQ(serverLogoMediaTypeForPath(QStringLiteral("/x/LOGO.PNG")), u"image/png");
    EXPECT_EQ(serverLogoMediaTypeForPath(QStringLiteral("/x/a.jpeg")), u"image/jpeg");
    EXPECT_EQ(serverLogoMediaTypeForPath(QStringLiteral("/x/a.jpg")), u"image/jpeg");
}

TEST(ServerLogoRules, AFileOnDiskIsMeasuredWithoutReading) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(kServerLogoMaxBytes + 1));
    file.close();
    EXPECT_EQ(validateServerLogoFile(path), QStringLiteral("Logo must be a PNG or JPEG image of 1 MB or less."));
    ASSERT_TRUE(QFile::resize(path, kServerLogoMaxBytes));
    EXPECT_EQ(validateServerLogoFile(path), std::nullopt);
}

// A logo held only in memory is copied into this run's own folder, readable by its owner alone,
// and the copy goes once the upload is done; a file the person picked on disk is never touched.
TEST(ServerLogoCopy, APrivateCopyThatIsRemovedAfterUse) {
    const std::optional<QString> copy =
        materializeLogoFileForUpload({QString(), QStringLiteral("C:\\pics\\brand.png"), QByteArray("PNGDATA"), 7});
    ASSERT_TRUE(copy);
    EXPECT_EQ(QFileInfo(*copy).fileName(), u"server_logo_brand.png");
    EXPECT_NE(QFileInfo(*copy).absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    const QFileDevice::Permissions folder = QFileInfo(materializedLogoFolder()).permissions();
    EXPECT_FALSE(folder & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
    QFile written(*copy);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("PNGDATA"));
    written.close();
    discardMaterializedLogo(*copy);
    EXPECT_FALSE(QFileInfo::exists(*copy));

    const std::optional<QString> unnamed = materializeLogoFileForUpload({QString(), QString(), QByteArray("x"), 1});
    ASSERT_TRUE(unnamed);
    EXPECT_EQ(QFileInfo(*unnamed).fileName(), u"server_logo_logo.png");
    discardMaterializedLogo(*unnamed);

    QTemporaryDir dir;
    const QString picked = dir.filePath(QStringLiteral("mine.png"));
    QFile own(picked);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("x");
    own.close();
    EXPECT_EQ(materializeLogoFileForUpload({picked, QStringLiteral("mine.png"), std::nullopt, 1}), picked);
    discardMaterializedLogo(picked);
    EXPECT_TRUE(QFileInfo::exists(picked));
    EXPECT_EQ(materializeLogoFileForUpload({QString(), QStringLiteral("a.png"), std::nullopt, 1}), std::nullopt);
}

} // namespace
} // namespace brakenvale::operations
