/*
 * Checks how chat JSON becomes message and conversation records, and which texts and verdicts
 * those records lead to. REST and socket messages and inbox, contact and opened conversation rows
 * each enter through a factory of their own, and the assertions read the finished value. No server
 * takes part; only the last case touches the disk, through a temporary folder. Wording is compared
 * exactly, so changing a displayed string means changing it here as well.
 */
#include "features/support_chat/domain/support_chat_records.h"
#include "tests/support/json_text.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale::support {
namespace {

TEST(SupportMessageRecord, OwnershipStatusDeletionAndTimes) {
    const QJsonObject own = jsonObject(R"({"id":"m1","sender_id":"42","status":"sent","read_at":"2026-01-01T10:00:00Z",
                                    "created_at":"2026-01-01T09:00:00Z","body":"hi"})");
    // The sender arrives as the text "42" and still matches the numeric viewer id 42, so ownership
    // doesn't depend on the JSON type of the id.
    const SupportMessageEntity mine = SupportMessageEntity::fromApiJson(own, 42);
    EXPECT_TRUE(mine.isSentByCurrentUser);
    // The status field says "sent", but read_at lifts the sender's own message to read. Parsed for
    // viewer 7, the same JSON stays at sent: receipts count only for one's own messages.
    EXPECT_EQ(mine.deliveryStatus, SupportMessageDeliveryStatus::read);
    // QDateTime equality compares the moment, not the time zone it is expressed in, so this pins
    // the instant that was parsed.
    EXPECT_EQ(mine.createdAt, QDateTime::fromString("2026-01-01T09:00:00Z", Qt::ISODate).toLocalTime());
    const SupportMessageEntity theirs = SupportMessageEntity::fromApiJson(own, 7);
    EXPECT_FALSE(theirs.isSentByCurrentUser);
    EXPECT_EQ(theirs.deliveryStatus, SupportMessageDeliveryStatus::sent);

    // A delivered_at of "x" is no date and still moves the status to delivered; its presence is
    // what counts.
    EXPECT_EQ(SupportMessageEntity::fromApiJson(jsonObject(R"({"sender_id":1,"status":"SENT","delivered_at":"x"})"), 1)
                  .deliveryStatus,
              SupportMessageDeliveryStatus::delivered);
    // A receipt can raise a status but not lower it: read stays read although delivered_at is
    // there.
    EXPECT_EQ(SupportMessageEntity::fromApiJson(jsonObject(R"({"sender_id":1,"status":"read","delivered_at":"x"})"), 1)
                  .deliveryStatus,
              SupportMessageDeliveryStatus::read);

    // The text "true" is not the JSON boolean, so it deletes nothing.
    EXPECT_FALSE(SupportMessageEntity::fromApiJson(jsonObject(R"({"is_deleted":"true","body":"x"})"), 0).isDeleted);
    const SupportMessageEntity gone = SupportMessageEntity::fromApiJson(
        jsonObject(R"({"deleted_at":"2026-01-01T00:00:00Z","body":"x","message_type":"image",
                "attachment":{"id":"a1","original_filename":"p.png","byte_size":3}})"),
        0);
    // deleted_at alone marks the deletion. Body and attachment details are then dropped, while the
    // type survives, which lets a label still tell what kind of message it was.
    EXPECT_TRUE(gone.isDeleted);
    EXPECT_TRUE(gone.text.isEmpty());
    EXPECT_EQ(gone.type, SupportMessageType::image);
    EXPECT_FALSE(gone.attachmentName || gone.attachmentId || gone.byteSize);

    // A created_at that can't be read falls back to roughly the current time. The second taken off
    // leaves room for clock rounding; an unreadable edited_at stays unset instead.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const SupportMessageEntity odd =
        SupportMessageEntity::fromApiJson(jsonObject(R"({"created_at":12,"edited_at":"soon"})"), 0);
    EXPECT_GE(odd.createdAt, before);
    EXPECT_FALSE(odd.editedAt);
}

TEST(SupportMessageRecord, StickersAreRecognisedByKindAndName) {
    struct Case {
        const char* type;
        const char* body;
        const char* file;
        SupportMessageType expected;
    };
    // The file name can override the declared type, within limits: good_morning_1712345678901.png
    // turns an image into a sticker but leaves a video alone. A text with a sticker's file name is
    // a sticker only while its body is empty; with "caption" it remains text. An unknown type ends
    // as text.
    const Case cases[] = {
        {"image", "", "good_morning_1712345678901.png", SupportMessageType::sticker},
        {"video", "", "good_morning_1712345678901.png", SupportMessageType::video},
        {"text", "", "thanks_for_support.webp", SupportMessageType::sticker},
        {"text", "caption", "thanks_for_support.webp", SupportMessageType::text},
        {"file", "", "report_sticker.pdf", SupportMessageType::sticker},
        {"audio", "", "voice.m4a", SupportMessageType::audioFile},
        {"voice", "", "", SupportMessageType::voiceNote},
        {"something", "", "", SupportMessageType::text},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(SupportMessageEntity::resolveTypeFromApi(QString(), QString::fromLatin1(c.body),
                                                           QString::fromLatin1(c.file), QString::fromLatin1(c.type)),
                  c.expected);
    }
    // An explicit first argument beats the type "image", whatever its letter case and without a
    // file name to support it.
    EXPECT_EQ(SupportMessageEntity::resolveTypeFromApi("STICKER", "", "", "image"), SupportMessageType::sticker);
}

TEST(SupportMessageRecord, MentionsAndSocketIds) {
    const SupportMessageEntity m = SupportMessageEntity::fromApiJson(
        jsonObject(R"({"mentions":[{"profile_id":"7"},{"profileId":0},"plain"]})"), 0);
    // One of three entries survives: "7" becomes 7, an id of 0 is dropped, and a bare string is no
    // mention object. The assertion stops the test before first() could run on an empty list.
    ASSERT_EQ(m.mentions.size(), 1);
    EXPECT_EQ(m.mentions.first(), (SupportMention{7, QString(), QString()}));

    // Inside data, message_id wins over id. When data has neither, the id beside it is used, as
    // with "p1" below.
    EXPECT_EQ(SupportMessageEntity::fromWsJson(jsonObject(R"({"data":{"message_id":"m1","id":"c9"}})"), 0).id, u"m1");
    EXPECT_EQ(SupportMessageEntity::fromWsJson(jsonObject(R"({"message_id":"p1","data":{"body":"x"}})"), 0).id, u"p1");
    const SupportMessageEntity live = SupportMessageEntity::fromWsJson(
        jsonObject(R"({"data":{"sender_profile_id":5,"type":"image","senderName":"Desk","body":"b"}})"), 5);
    EXPECT_TRUE(live.isSentByCurrentUser);
    EXPECT_EQ(live.type, SupportMessageType::image);
    EXPECT_EQ(live.senderName, u"Desk");

    // Ids no integer holds are none, never a cast.
    const SupportMessageEntity hostile = SupportMessageEntity::fromApiJson(
        jsonObject(R"({"sender_id":1e300,"mentions":[{"profile_id":-1e21}],"attachment":{"byte_size":9.3e18}})"), 0);
    // 1e300 and -1e21 lie outside the signed 64-bit range of about ±9.22e18. Converting such a
    // double to an integer is undefined in C++, so the range has to be tested first.
    EXPECT_FALSE(hostile.senderId);
    EXPECT_TRUE(hostile.mentions.isEmpty());
}

TEST(SupportConversationRecord, InboxAndContactRows) {
    // With neither peer nor role given, the row becomes the administrators' desk and takes its
    // fixed name, role and subtitle.
    const SupportConversationEntity pool =
        SupportConversationEntity::fromConversationJson(jsonObject(R"({"id":"c1"})"));
    EXPECT_EQ(pool.name, u"Admin Support");
    EXPECT_EQ(pool.role, u"ADMIN_POOL");
    EXPECT_EQ(pool.initials, u"AS");
    EXPECT_EQ(pool.id, u"c1");
    EXPECT_EQ(pool.subtitle, u"Admin Support desk");

    const SupportConversationEntity adminpool = SupportConversationEntity::fromConversationJson(
        jsonObject(R"({"id":"c2","peer_profile_id":12,"role":"ADMINPOOL"})"));
    // A peer without a name is shown by its id. The role spelled ADMINPOOL counts as the pool even
    // though a peer is set.
    EXPECT_EQ(adminpool.name, u"User 12");
    EXPECT_TRUE(adminpool.isAdminPool());

    const SupportConversationEntity contact = SupportConversationEntity::fromContactJson(
        jsonObject(R"({"profile_id":12,"username":"ab01","server":{"id":3,"logo":" /l.png "}})"));
    // A contact has no conversation id yet, so its row id is made from the peer: 12 gives
    // "peer_12".
    EXPECT_EQ(contact.id, u"peer_12");
    EXPECT_EQ(contact.serverId, 3);
    EXPECT_EQ(contact.serverLogo, u"/l.png");

    struct Preview {
        const char* body;
        const char* expected;
    };
    // A body that is just a file name is shown as its kind, ignoring case. sticker_ok.png shows
    // that the sticker test goes before the picture extension; ordinary text passes unchanged.
    for (const Preview& p : {Preview{"IMG_20.JPG", "Photo"}, Preview{"sticker_ok.png", "Sticker"},
                             Preview{"Report.PDF", "Document"}, Preview{"see you", "see you"}})
        EXPECT_EQ(supportPreviewSubtitle(false, QString::fromLatin1(p.body), "CLIENT"),
                  QString::fromLatin1(p.expected));

    EXPECT_EQ(SupportConversationEntity::initialsFor("alpha beta", ""), u"AB");
    EXPECT_EQ(SupportConversationEntity::initialsFor("alpha", ""), u"A");
    EXPECT_EQ(SupportConversationEntity::initialsFor(" ", " "), u"?");

    SupportConversationEntity client;
    client.peerProfileId = 5;
    client.role = "CLIENT";
    client.name = "Alpha";
    client.username = "alpha";
    // Name and username differ only in case here, so one is shown; "ab01" adds something new and
    // goes in brackets.
    EXPECT_EQ(client.displayTitle(), u"alpha");
    client.username = "ab01";
    EXPECT_EQ(client.displayTitle(), u"Alpha (ab01)");
    client.role = "ADMIN";
    client.name = "";
    EXPECT_EQ(client.displayTitle(), u"ab01");

    // An opened reply without an id yields no record, even though peer 4 was passed, so callers
    // must test the result before using it.
    EXPECT_FALSE(SupportConversationEntity::fromOpenedJson(jsonObject(R"({"data":{}})"), false, 4));
    const auto desk = SupportConversationEntity::fromOpenedJson(jsonObject(R"({"data":{"id":"d1"}})"), true, 0);
    ASSERT_TRUE(desk);
    EXPECT_EQ(desk->subtitle, u"Admin Support desk");
    EXPECT_EQ(desk->username, u"admin_support");
}

TEST(SupportRecords, BulkSummariesAndPreviews) {
    const auto summary = [](int s, int f) {
        SupportBulkSendResult r;
        r.sent = s;
        r.failed = f;
        return r.summaryMessage();
    };
    EXPECT_EQ(summary(1, 0), u"Message sent to 1 user.");
    EXPECT_EQ(summary(3, 0), u"Message sent to 3 users.");
    EXPECT_EQ(summary(0, 3), u"Could not send to any of the 3 selected users.");
    EXPECT_EQ(summary(2, 1), QStringLiteral("Sent to 2 \u00b7 failed 1."));

    SupportMessageEntity m;
    // The limit is 120 characters: 121 are cut to 117 plus a single ellipsis character, while
    // exactly 120 stay whole.
    m.text = QString(121, u'a');
    EXPECT_EQ(supportConversationPreview(m), QString(117, u'a') + QStringLiteral("\u2026"));
    m.text = QString(120, u'a');
    EXPECT_EQ(supportConversationPreview(m), m.text);
    m.isDeleted = true;
    // Deletion is tested before the text, which still holds 120 letters here. The toast label
    // below goes by type instead and says "Photo" for the same deleted message.
    EXPECT_EQ(supportConversationPreview(m), u"Message deleted");
    m.type = SupportMessageType::image;
    EXPECT_EQ(supportToastLabel(m), u"Photo");
}

TEST(SupportMediaLimits, CapsAtTheExactByteBlockedTypesAndFilesOnly) {
    // An empty result means the file is accepted. With the size passed in, the file needn't exist.
    // The cap is inclusive: 5 × 1,048,576 = 5,242,880 passes and one byte more is refused.
    EXPECT_FALSE(SupportMediaLimits::validateLocalFile("a.jpg", SupportMessageType::image, 5'242'880));
    EXPECT_EQ(SupportMediaLimits::validateLocalFile("a.jpg", SupportMessageType::image, 5'242'881),
              u"Image must be 5 MB or smaller.");
    EXPECT_FALSE(SupportMediaLimits::validateLocalFile("a.mp4", SupportMessageType::video, 15'728'640));
    EXPECT_EQ(SupportMediaLimits::validateLocalFile("a.webp", SupportMessageType::sticker, 524'289),
              u"Sticker must be 512 KB or smaller.");
    // One byte is below the size caps, so this refusal comes from the extension, matched without
    // regard to case.
    EXPECT_EQ(SupportMediaLimits::validateLocalFile("run.EXE", SupportMessageType::document, 1),
              u"This file type is not allowed.");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A missing file and a folder are both "File not found.", never the file system's text.
    EXPECT_EQ(SupportMediaLimits::validateLocalFile(dir.filePath("missing.pdf"), SupportMessageType::document),
              u"File not found.");
    EXPECT_EQ(SupportMediaLimits::validateLocalFile(dir.path(), SupportMessageType::document), u"File not found.");
    QFile voice(dir.filePath("v.m4a"));
    ASSERT_TRUE(voice.open(QIODevice::WriteOnly));
    // Ten times 1,048,576 plus one byte. No size is passed for this file, so the validator has to
    // read it from disk, after close() has written everything out.
    voice.write(QByteArray(10'485'761, 'x'));
    voice.close();
    EXPECT_EQ(SupportMediaLimits::validateLocalFile(voice.fileName(), SupportMessageType::voiceNote),
              u"Audio must be 10 MB or smaller.");
}

} // namespace
} // namespace brakenvale::support
