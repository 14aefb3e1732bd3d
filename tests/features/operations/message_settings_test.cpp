/*
 * Follows message settings from the server's JSON to the administrator's list: how a record is
 * read, how pages are gathered, how the replies to writes are judged, and how the bloc sorts,
 * keeps and saves the messages. The tests of the data sources sign in and use the sandbox server,
 * either with a route that makes up pages on demand or with replies scripted one at a time. The
 * bloc test fills the sandbox's own desk instead and scripts only the update that is to be
 * refused. The current time is a constant handed to the list source and the record reader, so
 * results do not depend on the clock.
 */
#include "features/operations/data/message_settings_remote_data_source.h"
#include "features/operations/presentation/admin_messages_bloc.h"
#include "sandbox/operations_routes.h"
#include "tests/core/request/request_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale::operations {
namespace {

using test::runTask;

const QString kMessageSettingsPath = QStringLiteral("/api/v1/admin/message-settings");
const QDateTime kMessageNow = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);

TEST(MessageSettingRecordReader, FlagsSequencesAndPreview) {
    struct Case {
        const char* name;
        const char* json;
        bool active;
        bool deleted;
        qint64 sequence;
        QString language;
    };
    // With no usable value a record is active, not deleted, has sequence 1 and is in ENGLISH. The
    // number 2 counts as true, the text "4" is read as a number and 3.9 is cut to 3. A null is
    // treated like a missing key, so the last case takes its "no" from isActive.
    const Case cases[] = {
        {"empty text is active", R"({"is_active": ""})", true, false, 1, QStringLiteral("ENGLISH")},
        {"unknown text is inactive", R"({"is_active": "maybe"})", false, false, 1, QStringLiteral("ENGLISH")},
        {"yes deletes, camel keys", R"({"isDeleted": "yes", "Sequence": "4", "languageCode": " hindi "})", true, true,
         4, QStringLiteral("HINDI")},
        {"numbers as flags", R"({"is_active": 0, "is_deleted": 2, "sequence": 3.9})", false, true, 3,
         QStringLiteral("ENGLISH")},
        {"null falls through to the next key", R"({"is_active": null, "isActive": "no"})", false, false, 1,
         QStringLiteral("ENGLISH")},
    };
    for (const Case& c : cases) {
        const MessageSettingRecordModel record =
            messageSettingFromApiJson(QJsonDocument::fromJson(c.json).object(), kMessageNow);
        EXPECT_EQ(record.isActive, c.active) << c.name;
        EXPECT_EQ(record.isDeleted, c.deleted) << c.name;
        EXPECT_EQ(record.sequence, c.sequence) << c.name;
        EXPECT_EQ(record.languageCode, c.language) << c.name;
        // None of the cases has a creation date, so each record gets the time passed in.
        EXPECT_EQ(record.createdAt, kMessageNow) << c.name;
    }
    MessageSettingRecordModel record;
    record.title = QStringLiteral("Title");
    // The tags are dropped and the line break with its tab shrinks to one space. Content of
    // nothing but spaces has no preview, so the title stands in for it.
    record.content = QStringLiteral("<p>Hello\n\t<b>world</b></p>");
    EXPECT_EQ(record.previewText(), u"Hello world");
    record.content = QStringLiteral("   ");
    EXPECT_EQ(record.previewText(), u"Title");
}

QJsonObject messageRecord(qint64 id, bool deleted = false) {
    return QJsonObject{{"id", id},
                       {"title", QStringLiteral("T%1").arg(id)},
                       {"content", "c"},
                       {"is_deleted", deleted},
                       {"created_at", "2026-01-01T00:00:00Z"}};
}

class MessageSettingsDataTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        // The base SetUp comes before this, and both sources are then built on the layer of the
        // signed-in session.
        signIn();
        list = std::make_shared<MessageSettingsListRemoteDataSourceImpl>(layer().apiType(), layer().api(),
                                                                         [] { return kMessageNow; });
        writes = std::make_shared<MessageSettingsRemoteDataSourceImpl>(layer().apiType(), layer().api());
    }

    // Serves pages worded by `page` (page number → data object).
    void servePages(std::function<QJsonObject(int page)> page) {
        // Counts each request and hands its page number to `page`; a number that is missing or
        // unreadable would arrive as 0. `page` is copied into the route, as the argument is gone
        // by the time a request comes. A later call takes over from the route before it, which the
        // loop over the cases needs.
        server().addRoute(QStringLiteral("GET"), kMessageSettingsPath, [this, page](const sandbox::SandboxRequest& r) {
            ++requests;
            return sandbox::SandboxReply::ok(page(r.query.queryItemValue(QStringLiteral("pageNumber")).toInt()));
        });
    }

    // Records with ids that follow on from `from`: ids(101, 3) gives 101, 102 and 103.
    static QJsonArray ids(qint64 from, int count, bool deleted = false) {
        QJsonArray out;
        for (int i = 0; i < count; ++i)
            out.append(messageRecord(from + i, deleted));
        return out;
    }

    std::shared_ptr<MessageSettingsListRemoteDataSourceImpl> list;
    std::shared_ptr<MessageSettingsRemoteDataSourceImpl> writes;
    int requests = 0;
};

TEST_F(MessageSettingsDataTest, PagesFollowTheEnvelopeAndStopWithinBounds) {
    struct Case {
        const char* name;
        std::function<QJsonObject(int)> page;
        int requests;
        qsizetype kept;
    };
    // Without a flag the size of a page decides: 100 records lead to another request, 99 do not.
    // Deleted records count towards the 100 but are not kept, so 100 deleted and then 2 others
    // make two requests and two messages.
    const Case cases[] = {
        {"100 records without a flag ask once more",
         [](int p) {
             return QJsonObject{{"records", p == 1 ? ids(1, 100) : ids(101, 3)}};
         },
         2, 103},
        {"99 records end the read",
         [](int) {
             return QJsonObject{{"records", ids(1, 99)}};
         },
         1, 99},
        {"a page of deleted records still leads on",
         [](int p) {
             return QJsonObject{{"records", p == 1 ? ids(1, 100, true) : ids(101, 2)}};
         },
         2, 2},
        {"the flag false ends it even at 150",
         [](int) {
             // The flag goes before the size: 150 records would otherwise have led to another
             // request.
             return QJsonObject{{"records", ids(1, 150)}, {"hasNextPage", false}};
         },
         1, 150},
        {"a flag of another kind means no more",
         [](int) {
             // The flag is there but is not a boolean. It counts as false, and the full page of
             // 100 does not bring the size rule back.
             return QJsonObject{{"records", ids(1, 100)}, {"hasNextPage", "yes"}};
         },
         1, 100},
        {"an empty page stops an endless flag",
         [](int p) {
             // Page 1 holds id 10, page 2 id 20 and page 3 nothing, which makes three requests and
             // two messages. The empty page wins over a flag that is still true.
             return QJsonObject{{"records", p < 3 ? ids(p * 10, 1) : QJsonArray()}, {"hasNextPage", true}};
         },
         3, 2},
        {"a repeated page stops an endless flag",
         [](int) {
             // The second page brings only ids already read. That ends the read, and the repeated
             // records are not kept twice.
             return QJsonObject{{"records", ids(1, 100)}, {"hasNextPage", true}};
         },
         2, 100},
    };
    for (const Case& c : cases) {
        // The counter belongs to the fixture, so it has to start from 0 again for each case.
        requests = 0;
        servePages(c.page);
        const auto read = runTask(list->getMessageSettings(QStringLiteral("message"), QString(), true));
        ASSERT_TRUE(read && read->isOk()) << c.name;
        EXPECT_EQ(requests, c.requests) << c.name;
        EXPECT_EQ(read->value().size(), c.kept) << c.name;
    }
    // A server that never ends is read 200 pages, and the list cut short says so.
    requests = 0;
    // Each page has one id not seen before (10, 20, 30 and so on), so neither an empty nor a
    // repeated page ends the read. Only the limit of 200 pages does, and the result is then a
    // failure and not the 200 messages gathered so far.
    servePages([](int p) { return QJsonObject{{"records", ids(p * 10, 1)}, {"hasNextPage", true}}; });
    const auto endless = runTask(list->getMessageSettings(QStringLiteral("message"), QString(), true));
    ASSERT_TRUE(endless && endless->isFailure());
    EXPECT_EQ(requests, 200);
    EXPECT_EQ(endless->failure().message(),
              QStringLiteral("The list holds more than 200 messages; only those could be read."));
}

TEST_F(MessageSettingsDataTest, AFailedPageFailsTheRead) {
    struct Case {
        const char* name;
        sandbox::SandboxReply reply;
        QString message;
    };
    // An "error" that is plain text is not shown and the default wording is used, while an error
    // object passes on its message. A success without a data object fails too, and is not taken
    // for an empty list.
    const Case cases[] = {
        {"no success, no message", sandbox::SandboxReply::json(QJsonObject{{"error", "down"}}, 503),
         QStringLiteral("Failed to fetch message settings.")},
        {"a message inside an error object",
         sandbox::SandboxReply::json(QJsonObject{{"success", false}, {"error", QJsonObject{{"message", "Denied"}}}}),
         QStringLiteral("Denied")},
        {"no data object", sandbox::SandboxReply::json(QJsonObject{{"success", true}}),
         QStringLiteral("Message settings response is missing payload.")},
    };
    for (const Case& c : cases) {
        server().script(QStringLiteral("GET"), kMessageSettingsPath, c.reply, 1);
        const auto read = runTask(list->getMessageSettings(QStringLiteral("message")));
        ASSERT_TRUE(read && read->isFailure()) << c.name;
        EXPECT_EQ(read->failure().message(), c.message) << c.name;
    }
}

// Create and update succeed only on a "success" of exactly true; the delete fails only on
// exactly false.
TEST_F(MessageSettingsDataTest, TheWritesReadSuccessDifferently) {
    enum Op { create, update, remove };
    struct Case {
        const char* name;
        Op op;
        int status;
        QByteArray body; // empty: no body
        bool ok;
        QString text;
    };
    // The success given as text is not exactly true, so that create fails. Without a message in
    // the body the wording depends on the write: a create with no JSON names the status in a
    // general text, an update names it in its own, and a delete that says false has a fixed text.
    const Case cases[] = {
        {"create 201 without message", create, 201, R"({"success": true})", true, QStringLiteral("Saved.")},
        {"create 200 false with message", create, 200, R"({"success": false, "message": "Duplicate"})", false,
         QStringLiteral("Duplicate")},
        {"create 200 success as text", create, 200, R"({"success": "true"})", false,
         QStringLiteral("Failed to save message setting.")},
        {"create 422 without JSON", create, 422, "", false, QStringLiteral("Request failed (422).")},
        {"update 404 with message", update, 404, R"({"message": "Gone away"})", false, QStringLiteral("Gone away")},
        {"update 404 without body", update, 404, "", false, QStringLiteral("Failed to update message (404).")},
        {"update ok", update, 200, R"({"success": true})", true, QStringLiteral("Message updated.")},
        {"delete 204 without body", remove, 204, "", true, QStringLiteral("Message deleted.")},
        {"delete true", remove, 200, R"({"success": true})", true, QStringLiteral("Message deleted.")},
        {"delete without success", remove, 200, R"({"message": "Removed"})", true, QStringLiteral("Removed")},
        {"delete false", remove, 200, R"({"success": false})", false,
         QStringLiteral("Failed to delete message setting.")},
    };
    for (const Case& c : cases) {
        sandbox::SandboxReply reply;
        reply.status = c.status;
        reply.body = c.body;
        // A reply with no body is not labelled as JSON, so the 204, 404 and 422 cases reach the
        // reader as plain empty answers.
        reply.contentType = c.body.isEmpty() ? QByteArray("text/plain") : QByteArray("application/json");
        const QString method = c.op == create   ? QStringLiteral("POST")
                               : c.op == update ? QStringLiteral("PUT")
                                                : QStringLiteral("DELETE");
        // A create goes to the collection, the other two to the record "9" that is passed in the
        // calls below. Method and path must both match the request, or the scripted reply is not
        // the one that answers.
        const QString path = c.op == create ? kMessageSettingsPath : kMessageSettingsPath + QStringLiteral("/9");
        server().script(method, path, reply, 1);
        std::optional<Result<QString>> done;
        if (c.op == create)
            done = runTask(writes->createMessageSetting(QStringLiteral("c"), QStringLiteral("ENGLISH"),
                                                        QStringLiteral("message"), 1, QStringLiteral("t")));
        else if (c.op == update)
            done = runTask(writes->updateMessageSetting(QStringLiteral("c"), QStringLiteral("9"),
                                                        QStringLiteral("ENGLISH"), QStringLiteral("message"), 1,
                                                        QStringLiteral("t")));
        else
            done = runTask(writes->deleteMessageSetting(QStringLiteral("9")));
        ASSERT_TRUE(done) << c.name;
        // This has to stop the test on a mismatch, because the next line picks value() or
        // failure() by the expected outcome.
        ASSERT_EQ(done->isOk(), c.ok) << c.name;
        EXPECT_EQ(c.ok ? done->value() : done->failure().message(), c.text) << c.name;
    }

    // The creates from the cases went to the same path and would be counted too. Of the two sent
    // now, only the first has an audience; for the other the key is left out altogether, not sent
    // empty.
    server().clearCaptured();
    runTask(writes->createMessageSetting(QStringLiteral("c"), QStringLiteral("ENGLISH"), QStringLiteral("announcement"),
                                         1, QStringLiteral("t"), QStringLiteral("all")));
    runTask(writes->createMessageSetting(QStringLiteral("c"), QStringLiteral("ENGLISH"), QStringLiteral("message"), 1,
                                         QStringLiteral("t")));
    const QList<sandbox::SandboxRequest> posts = server().captured(kMessageSettingsPath);
    ASSERT_EQ(posts.size(), 2);
    EXPECT_EQ(posts.at(0).json().value("audience_type").toString(), u"all");
    EXPECT_FALSE(posts.at(1).json().contains("audience_type"));
}

TEST_F(MessageSettingsDataTest, TheHolderSortsKeepsTheListOnFailureAndSavesOnce) {
    AdminMessagesBloc bloc(list, writes);
    sandbox::OperationsDesk* desk = sandbox::operationsDesk(server());
    ASSERT_TRUE(desk);
    // The administrator's own messages (id 2, the signed-in "admin"): its page edits them.
    const auto seed = [&](const char* title, int sequence, const char* created) {
        // The poster is entered under the id that the record is about to get, so this comes before
        // the line that raises nextMessageSettingId.
        desk->messagePosters.insert(desk->nextMessageSettingId, 2);
        desk->messageSettings.append(QJsonObject{{"id", desk->nextMessageSettingId++},
                                                 {"message_type", "message"},
                                                 {"title", QLatin1String(title)},
                                                 {"content", "c"},
                                                 {"sequence", sequence},
                                                 {"is_active", true},
                                                 {"is_deleted", false},
                                                 {"created_at", QLatin1String(created)}});
    };
    seed("one", 1, "2026-01-03T00:00:00Z");
    seed("three-old", 3, "2026-01-01T00:00:00Z");
    seed("three-new", 3, "2026-01-02T00:00:00Z");

    bloc.add(LoadAdminMessages{QStringLiteral("ENGLISH")});
    ASSERT_TRUE(test::waitUntil([&] {
        const AdminMessagesState& s = bloc.state();
        // The items and the language are copied from the state itself. What is really compared is
        // the loaded status and the defaults of the other fields, so no save is running and no
        // outcome is left over.
        return s == AdminMessagesState{.status = LoadStatus::loaded, .items = s.items, .languageCode = s.languageCode};
    }));
    const QList<MessageSettingRecordModel>& items = bloc.state().items;
    ASSERT_EQ(items.size(), 3);
    // The highest sequence comes first, and of two equal ones the newer: both "three" messages
    // have 3, and 2 January goes before 1 January.
    EXPECT_EQ(items.at(0).title, u"three-new");
    EXPECT_EQ(items.at(1).title, u"three-old");
    EXPECT_EQ(items.at(2).title, u"one");

    // Two presses of "Update" before the reply: one message is created.
    server().clearCaptured();
    bloc.add(CreateAdminMessage{QStringLiteral("HINDI"), QStringLiteral("नमस्ते"), QStringLiteral("c"), 1});
    bloc.add(CreateAdminMessage{QStringLiteral("HINDI"), QStringLiteral("नमस्ते"), QStringLiteral("c"), 1});
    // Checked without a wait: `saving` is set as soon as the events are added. The status stays
    // loaded, so the list is not replaced by a loading state during a write.
    EXPECT_TRUE(bloc.state().saving);
    EXPECT_EQ(bloc.state().status, LoadStatus::loaded);
    ASSERT_TRUE(test::waitUntil([&] { return bloc.state().savedMessage.has_value(); }));
    EXPECT_EQ(server().captured(kMessageSettingsPath).size(), 2); // one write, one read
    EXPECT_FALSE(bloc.state().saving);
    // The load asked for ENGLISH and the new message is HINDI, yet the count goes from 3 to 4: the
    // items are not limited to the language of the load.
    EXPECT_EQ(bloc.state().items.size(), 4);
    EXPECT_EQ(bloc.state().savedMessage, u"Message setting created.");

    // The refusal comes with status 200 and a "success" of false, and it is scripted for this PUT
    // only. The removal further down is answered by the sandbox itself.
    server().script(QStringLiteral("PUT"), kMessageSettingsPath + QStringLiteral("/1"),
                    sandbox::SandboxReply::json(QJsonObject{{"success", false}, {"message", "Locked"}}), 1);
    bloc.add(UpdateAdminMessage{QStringLiteral("1"), QStringLiteral("ENGLISH"), QStringLiteral("x"),
                                QStringLiteral("y"), 1});
    ASSERT_TRUE(test::waitUntil([&] { return bloc.state().saveFailureMessage.has_value(); }));
    EXPECT_EQ(bloc.state().saveFailureMessage, u"Locked");
    // The message of the earlier create is gone, so the state shows the outcome of the latest
    // write alone.
    EXPECT_EQ(bloc.state().savedMessage, std::nullopt);
    EXPECT_FALSE(bloc.state().saving);
    // The failed update neither empties nor shortens the list.
    EXPECT_EQ(bloc.state().items.size(), 4);
    ASSERT_EQ(bloc.state().status, LoadStatus::loaded);

    // savedMessage was seen to be empty above, so the wait below can end only with the success of
    // this removal. The list then goes from 4 to 3.
    bloc.add(DeactivateAdminMessage{QStringLiteral("1"), QStringLiteral("ENGLISH")});
    ASSERT_TRUE(test::waitUntil([&] { return bloc.state().savedMessage.has_value(); }));
    EXPECT_EQ(bloc.state().items.size(), 3);
}

} // namespace
} // namespace brakenvale::operations
