/*
 * Runs the support repository against the sandbox server and checks both the requests that go out
 * and the results that come back. A call passes from the repository through the remote source and
 * the request layer, and runTask waits for its outcome. Replies come from the sandbox's own routes
 * unless a test plants one for a method and path just before the call. The server keeps a record
 * of requests that grows until it is cleared, so tests either look at the last entry or clear it
 * first. Profile id and role live in the shared store, and changing them changes how later calls
 * behave.
 */
#include "features/support_chat/data/support_repository_impl.h"
#include "sandbox/multipart_form.h"
#include "sandbox/support_routes.h"
#include "tests/core/request/request_test_support.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brakenvale::support {
namespace {

using brakenvale::test::runTask;

// Gives each test a fresh source, repository and temporary folder, signed in as the administrator
// with profile 2.
class SupportServiceTest : public brakenvale::test::RequestLayerFixture {
protected:
    void SetUp() override {
        // The base set-up has to come first, since the server, layer and store it provides are
        // used by the lines below.
        RequestLayerFixture::SetUp();
        sandbox::registerSupportRoutes(server());
        signInAs(QStringLiteral("admin"), 2, QStringLiteral("ADMIN"));
        source = std::make_unique<SupportRemoteDataSourceImpl>(layer().apiType(), layer().api(), store);
        repository = std::make_unique<SupportRepositoryImpl>(*source);
        ASSERT_TRUE(folder.isValid());
    }
    // Token, profile id and role have to change together, or a call would go out as one user and
    // be judged as another. Tests use this halfway through and keep the same repository, because
    // the source works on this same store.
    void signInAs(const QString& user, int profileId, const QString& role) {
        signIn(user);
        store.set(SessionKeys::profileId, QString::number(profileId));
        store.set(SessionKeys::userRole, role);
    }
    // Returns the full path. The file is closed when f goes out of scope, so its bytes are on disk
    // before a caller uploads it. EXPECT is used because a fatal ASSERT can't return from a
    // function with a result.
    QString file(const QString& name, qint64 size) {
        QFile f(folder.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        return f.fileName();
    }
    QList<sandbox::SandboxRequest> sent(const QString& path) { return server().captured(path); }

    QTemporaryDir folder;
    // Members are destroyed in reverse order, so the repository, built on this source, goes before
    // it. Keep the two in this order.
    std::unique_ptr<SupportRemoteDataSourceImpl> source;
    std::unique_ptr<SupportRepositoryImpl> repository;
};

TEST_F(SupportServiceTest, RefusalsStatusesAndEnvelopesPerOperation) {
    const QString messages = QStringLiteral("/api/v1/support/messages");
    struct Case {
        int status;
        QByteArray body;
        const char* failure;
        FailureKind kind;
    };
    // The status alone doesn't decide. Code 1007 under status 200 and a plain 403 both give the
    // fixed refusal, and the 403's own "blocked" is not shown, whereas a 400 passes the server's
    // text on as a validation failure. A success of "true" in quotes is not accepted as true, and
    // data given as a list doesn't count as the sent message.
    const Case cases[] = {
        {200, R"({"success":false,"error":{"code":1007}})", "You can't message this user.", FailureKind::server},
        {403, R"({"message":"blocked"})", "You can't message this user.", FailureKind::server},
        {400, R"({"message":"Body too long"})", "Body too long", FailureKind::validation},
        {500, R"({})", "Failed to send message.", FailureKind::server},
        {200, R"({"success":"true","data":{}})", "Failed to send message.", FailureKind::server},
        // A send that succeeds without its message shows no empty bubble in its place.
        {200, R"({"success":true})", "Message missing from response.", FailureKind::server},
        {200, R"({"success":true,"data":[{"id":"m1"}]})", "Message missing from response.", FailureKind::server},
        {200, R"([{"success":true}])", "FormatException: API must return a JSON object (got array).",
         FailureKind::unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.constData());
        // The planted answer serves one request, so each row sets up its own and nothing carries
        // over to the next.
        controls().answer(QStringLiteral("POST"), messages, c.status, sandbox::TestBody::json, c.body, 1);
        const auto result = runTask(repository->sendTextMessage("hi", 5, std::nullopt, {}));
        ASSERT_TRUE(result && result->isFailure());
        EXPECT_EQ(result->failure().message(), QString::fromLatin1(c.failure));
        EXPECT_EQ(result->failure().kind(), c.kind);
    }
    // The edit's own refusal text; a transport failure reads as the fallback.
    controls().answer(QStringLiteral("PATCH"), messages + "/m1", 200, sandbox::TestBody::json,
                      R"({"success":true,"error":{"code":"1007"}})", 1);
    // The error decides even beside "success":true, and its code is read from the text "1007" as
    // well as from a number.
    EXPECT_EQ(runTask(repository->editMessage("x", "m1"))->failure().message(), u"You can't edit this message.");
    // Receipts fail only on an explicit false.
    controls().answer(QStringLiteral("POST"), "/api/v1/support/conversations/c1/read", 200, sandbox::TestBody::json,
                      R"({"data":null})", 1);
    // A receipt is more lenient than a send: a reply with no success field passes here, while a
    // send insists on its message.
    EXPECT_TRUE(runTask(repository->markConversationRead("c1"))->isOk());
    controls().answer(QStringLiteral("POST"), "/api/v1/support/conversations/c1/read", 200, sandbox::TestBody::json,
                      R"({"success":false})", 1);
    EXPECT_EQ(runTask(repository->markConversationRead("c1"))->failure().message(), u"Failed to mark as read.");

    // The sandbox's own refusals: a blocked peer and one that answers 1007 with status 200.
    EXPECT_EQ(
        runTask(repository->sendTextMessage("hi", sandbox::kSupportBlockedPeer, std::nullopt, {}))->failure().message(),
        u"You can't message this user.");
    EXPECT_EQ(runTask(repository->sendTextMessage("hi", sandbox::kSupportRefusingPeer, std::nullopt, {}))
                  ->failure()
                  .message(),
              u"You can't message this user.");
}

TEST_F(SupportServiceTest, ListsMessagesOldestFirstAndIdsStayOneSegment) {
    const auto hello = runTask(repository->sendTextMessage("one", 5, std::nullopt, {}));
    ASSERT_TRUE(hello && hello->isOk());
    // The first send named no conversation; opening the chat with peer 5 reveals the id it was
    // filed under. The second send passes that id, so both messages belong to one conversation.
    const QString conversation = runTask(repository->openConversation(false, 5))->value().conversationId;
    ASSERT_FALSE(conversation.isEmpty());
    ASSERT_TRUE(runTask(repository->sendTextMessage("two", 5, conversation, {}))->isOk());
    const auto messages = runTask(repository->getMessages(conversation));
    ASSERT_TRUE(messages && messages->isOk());
    ASSERT_EQ(messages->value().size(), 2);
    EXPECT_EQ(messages->value().first().text, u"one");
    EXPECT_TRUE(messages->value().first().isSentByCurrentUser);

    // A plain list under "data" reads as well as "data" "records".
    controls().answer(QStringLiteral("GET"), "/api/v1/support/conversations/c9/messages", 200, sandbox::TestBody::json,
                      R"({"success":true,"data":[{"id":"3"},{"id":"2"},{"id":"1"}]})", 1);
    const auto plain = runTask(repository->getMessages("c9"));
    ASSERT_TRUE(plain && plain->isOk());
    // The server lists 3, 2, 1 and the caller gets 1 first: the list is turned round so that the
    // oldest leads.
    EXPECT_EQ(plain->value().first().id, u"1");

    // Cleared so that the captured request checked below can only come from the next call.
    server().clearCaptured();
    // The outcome doesn't matter here, only the path that was asked for.
    [[maybe_unused]] const auto odd = runTask(repository->getMessages("a/b c"));
    const auto captured = server().captured();
    ASSERT_FALSE(captured.isEmpty());
    // Left unescaped, the slash in "a/b c" would split the id into two path segments and address a
    // different route. The raw path is compared because decoding would hide the difference.
    EXPECT_EQ(captured.last().rawPath, u"/api/v1/support/conversations/a%2Fb%20c/messages");
}

TEST_F(SupportServiceTest, ContactsMergeWithTheInboxForAdministratorsOnly) {
    // Peer 5 is a contact already; this message also gives it an inbox row, so the merge has a
    // duplicate to resolve.
    ASSERT_TRUE(runTask(repository->sendTextMessage("to client", 5, std::nullopt, {}))->isOk());
    const auto admin = runTask(repository->getSupportContacts());
    ASSERT_TRUE(admin && admin->isOk());
    int clientRows = 0;
    bool pool = false;
    for (const SupportConversationEntity& row : admin->value()) {
        // The comparison adds 1 for each matching row, so a failed merge would show up as 2.
        clientRows += row.peerProfileId == 5;
        pool = pool || row.isAdminPool();
        if (row.peerProfileId == 5) {
            // The one remaining row carries the last message, which comes from the inbox and not
            // from the contact list.
            EXPECT_EQ(row.subtitle, u"to client");
        }
    }
    EXPECT_EQ(clientRows, 1);
    EXPECT_TRUE(pool);

    // The inbox failing leaves the contacts.
    controls().answer(QStringLiteral("GET"), "/api/v1/support/conversations", 500, sandbox::TestBody::json, "{}", 1);
    EXPECT_TRUE(runTask(repository->getSupportContacts())->isOk());

    signInAs(QStringLiteral("client"), 5, QStringLiteral("CLIENT"));
    const auto client = runTask(repository->getSupportContacts());
    ASSERT_TRUE(client && client->isOk());
    // A client gets the desk as its only row, whatever other contacts there are.
    ASSERT_EQ(client->value().size(), 1);
    EXPECT_TRUE(client->value().first().isAdminPool());
    const auto bulk = runTask(repository->sendBulkMessages("x", "text", {5}));
    EXPECT_EQ(bulk->failure().message(), u"Only Admin / Super Admin can bulk send.");
    // The role is checked before anything is sent. No bulk request was made earlier in this test,
    // so the whole record must be empty.
    EXPECT_TRUE(sent("/api/v1/support/messages/bulk").isEmpty());
}

TEST_F(SupportServiceTest, MentionsBulkIdsAndTheDesk) {
    QList<SupportMention> seven;
    for (int i = 1; i <= 7; ++i)
        seven.append(SupportMention{i, {}, {}});
    ASSERT_TRUE(runTask(repository->sendTextMessage("hi", 5, std::nullopt, seven))->isOk());
    // Seven mentions go in and five leave: the surplus is cut without failing the send.
    EXPECT_EQ(sent("/api/v1/support/messages").last().json().value("mentions").toArray().size(), 5);
    ASSERT_TRUE(runTask(repository->sendTextMessage("hi", 5, std::nullopt, {}))->isOk());
    // With no mentions the key is left out altogether instead of being sent as an empty list.
    EXPECT_FALSE(sent("/api/v1/support/messages").last().json().contains("mentions"));

    ASSERT_TRUE(runTask(repository->sendBulkMessages("all", "text", {5, 5, 0, -1, 3}))->isOk());
    // {5, 5, 0, -1, 3} becomes [5, 3]: repeats and ids below 1 are removed, and the order of first
    // appearance is kept.
    EXPECT_EQ(sent("/api/v1/support/messages/bulk").last().json().value("profile_ids").toArray(), (QJsonArray{5, 3}));
    QList<qint64> sixty;
    for (int i = 1; i <= 60; ++i)
        sixty.append(i);
    // Sixty distinct valid ids are cut to the 50 that one bulk send may carry.
    EXPECT_EQ(supportBulkRecipients(sixty).size(), 50);
    // Both ids are filtered out, and an empty remainder is a failure instead of a request without
    // recipients.
    EXPECT_EQ(runTask(repository->sendBulkMessages("x", "text", {0, -1}))->failure().message(),
              u"Select at least one user.");

    // A client's text to the desk names peer 0 and no "admin_desk".
    signInAs(QStringLiteral("client"), 5, QStringLiteral("CLIENT"));
    ASSERT_TRUE(runTask(repository->sendTextMessage("help", 0, std::nullopt, {}))->isOk());
    const QJsonObject desk = sent("/api/v1/support/messages").last().json();
    // The default of -1 tells a missing key from a real 0, which is the peer id that stands for
    // the desk.
    EXPECT_EQ(desk.value("peer_profile_id").toInt(-1), 0);
    EXPECT_FALSE(desk.contains("admin_desk"));
}

TEST_F(SupportServiceTest, MediaChecksTheFileUploadsThenSendsWithFallbacks) {
    // This one object is changed step by step through the test, so a field set for one send stays
    // in force for the next unless it is reset.
    SupportMediaSend send;
    send.path = folder.filePath("missing.pdf");
    send.peerProfileId = 5;
    send.type = SupportMessageType::document;
    // The file is checked before any upload starts, which the empty upload record confirms.
    EXPECT_EQ(runTask(repository->sendMediaMessage(send))->failure().message(), u"File not found.");
    EXPECT_TRUE(sent("/api/v1/support/uploads").isEmpty());

    // A refused voice upload goes again as audio.
    send.path = file("note.m4a", 100);
    send.fileName = QStringLiteral("../../note.m4a");
    send.type = SupportMessageType::voiceNote;
    send.durationMs = 1500;
    // Only the first upload is refused. The second attempt reaches the sandbox's own route and
    // succeeds.
    controls().answer(QStringLiteral("POST"), "/api/v1/support/uploads", 400, sandbox::TestBody::json,
                      R"({"message":"voice refused"})", 1);
    const auto voice = runTask(repository->sendMediaMessage(send));
    ASSERT_TRUE(voice && voice->isOk()) << voice->failure().message().toStdString();
    const auto uploads = sent("/api/v1/support/uploads");
    // One voice note makes two uploads: the refused one of kind "voice", then the same file as
    // "audio", with its duration of 1500 still attached.
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(sandbox::multipartParts(uploads.at(0)).value("kind").content, "voice");
    const auto second = sandbox::multipartParts(uploads.at(1));
    EXPECT_EQ(second.value("kind").content, "audio");
    EXPECT_EQ(second.value("duration_ms").content, "1500");
    // The file goes under its base name only.
    EXPECT_EQ(second.value("file").fileName, u"note.m4a");
    EXPECT_EQ(second.value("file").mediaType, u"audio/mp4");
    // Although it was stored as audio, the message returned is still a voice note, and it keeps
    // the local path and duration given by the caller.
    EXPECT_EQ(voice->value().type, SupportMessageType::voiceNote);
    EXPECT_EQ(voice->value().attachmentPath, send.path);
    EXPECT_EQ(voice->value().durationMs, 1500);

    // A refused document fails with the server's text.
    send.path = file("r.pdf", 10);
    // Otherwise the document would go out under the voice note's file name.
    send.fileName.reset();
    send.type = SupportMessageType::document;
    controls().answer(QStringLiteral("POST"), "/api/v1/support/uploads", 400, sandbox::TestBody::json,
                      R"({"message":"no documents"})", 1);
    // A document has no second kind to try. The planted refusal covers one request, so a retry
    // would have succeeded; the failure shows that none was made.
    EXPECT_EQ(runTask(repository->sendMediaMessage(send))->failure().message(), u"no documents");

    // A client's media to the desk opens the desk first and uploads with its conversation.
    signInAs(QStringLiteral("client"), 5, QStringLiteral("CLIENT"));
    // Earlier sends have filled the record, and the count of opened conversations below has to
    // start from zero.
    server().clearCaptured();
    send.peerProfileId = 0;
    ASSERT_TRUE(runTask(repository->sendMediaMessage(send))->isOk());
    // An upload to the desk is addressed by conversation and not by peer, so the conversation must
    // be opened first to learn its id. The upload's form then carries conversation_id and no
    // peer_profile_id.
    ASSERT_EQ(sent("/api/v1/support/conversations").size(), 1);
    const auto desk = sandbox::multipartParts(sent("/api/v1/support/uploads").last());
    EXPECT_TRUE(desk.contains("conversation_id"));
    EXPECT_FALSE(desk.contains("peer_profile_id"));
}

TEST_F(SupportServiceTest, EditAndDeleteReadTheirReplies) {
    // Creates a real message first, so that the edit has an id the sandbox knows.
    const auto hello = runTask(repository->sendTextMessage("first", 5, std::nullopt, {}));
    ASSERT_TRUE(hello && hello->isOk());
    const auto edited = runTask(repository->editMessage(" second ", hello->value().id));
    ASSERT_TRUE(edited && edited->isOk());
    // Blanks around the body are trimmed, so " second " is stored as "second". A body of blanks
    // only is therefore empty and refused below.
    EXPECT_EQ(edited->value().text, u"second");
    EXPECT_TRUE(edited->value().editedAt);
    EXPECT_EQ(runTask(repository->editMessage(" ", hello->value().id))->failure().message(), u"Message body required.");

    controls().answer(QStringLiteral("DELETE"), "/api/v1/support/messages/m7", 200, sandbox::TestBody::json,
                      R"({"success":true})", 1);
    const auto deleted = runTask(repository->deleteMessage("m7"));
    ASSERT_TRUE(deleted && deleted->isOk());
    // The reply holds no message at all, so the returned record takes its id from the argument and
    // is marked deleted.
    EXPECT_EQ(deleted->value().id, u"m7");
    EXPECT_TRUE(deleted->value().isDeleted);
    EXPECT_EQ(runTask(repository->deleteMessage(" "))->failure().message(), u"Message id required.");
}

} // namespace
} // namespace brakenvale::support
