// The trade surveillance and support chat contracts, one row per endpoint.
#include "core/network/api_root.h"
#include "core/network/session_value_store.h"
#include "features/support_chat/data/support_chat_endpoints.h"
#include "features/support_chat/data/support_repository_impl.h"
#include "features/surveillance/data/surveillance_alert_remote_data_source.h"
#include "features/surveillance/data/surveillance_endpoints.h"
#include "features/surveillance/data/surveillance_setting_remote_data_source.h"
#include "features/surveillance/presentation/surveillance_setting_fields.h"
#include "tests/contract/contract_rows.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace brakenvale::test {

// The chat's source reads the signed-in profile from the session.
template <>
std::unique_ptr<support::SupportRemoteDataSourceImpl>
makeSource<support::SupportRemoteDataSourceImpl>(ContractFixture& t) {
    // An explicit specialisation has to be declared before anything uses makeSource for this type,
    // and in a namespace that encloses the template, so it stands here ahead of the anonymous
    // namespace. It hands the source the fixture's own session store, so the profile the source
    // finds is the one held by the fixture that runs the row.
    return std::make_unique<support::SupportRemoteDataSourceImpl>(t.api(), t.endpoints, t.store);
}

namespace {

using support::SupportRemoteDataSourceImpl;
using surveillance::SurveillanceAlertRemoteDataSourceImpl;
using surveillance::SurveillanceSettingRemoteDataSourceImpl;

// Adds nothing to ContractFixture; it gives these tests a suite name of their own. The helpers
// below take a plain ContractFixture&, so they work with this class as they would with another
// fixture derived from the same base.
class SupportContract : public ContractFixture {};

// The settings rows and the alert rows share this one tab, so its type reaches the test alert URL,
// the module path and the settings path alike, and no type is spelled out here. The list of tabs
// must not be empty, since first() has no answer for an empty list, and it must outlive the
// reference returned.
const surveillance::SurveillanceSettingsTabInfo& firstTab() {
    return surveillance::surveillanceSettingsTabs().first();
}

// Two alerts raised by the sandbox's detector desk; the first one's id kept.
void alertsRaised(ContractFixture& t) {
    // The type is the one the module row later lists by, so the raised alerts belong to the module
    // that row asks for. It goes into the query string as it stands, with no escaping. The answer
    // is not looked at: if the sandbox raised nothing, that shows only in the inbox read that
    // follows.
    t.sendAs("POST", apiRoot(t.endpoints) + "/test/surveillance/alerts?type=" + firstTab().type + "&count=2", "admin",
             QJsonObject{});
    // The id is taken from the inbox and not from the reply to the POST, so the alert kept is
    // whichever one the inbox lists first.
    const QJsonArray list =
        recordsOf(t.sendAs("GET", SurveillanceEndpoints(t.endpoints).surveillanceAlertsInbox({}), "admin"));
    // With an empty inbox 0 is kept, and a row that needs the alert then asks for
    // /surveillance/alerts/0/read. The id passes through a double, as JSON numbers do in Qt, which
    // is exact for whole numbers up to 2^53. Inserting again under "alert" replaces the id an
    // earlier call kept.
    t.made.insert("alert", list.isEmpty() ? 0 : qint64(list.first()["id"].toDouble()));
}

// The client wrote to the desk and the desk answered; the conversation and the desk's message kept.
void chatted(ContractFixture& t) {
    // The client has to write first: the conversation's id is taken from the desk's list straight
    // afterwards, and the desk's two messages below both name it.
    t.sendAs("POST", SupportChatEndpoints(t.endpoints).supportMessages(), "client",
             QJsonObject{{"message_type", "text"}, {"body", "My order is stuck"}, {"peer_profile_id", 0}});
    const QJsonArray rows =
        recordsOf(t.sendAs("GET", SupportChatEndpoints(t.endpoints).supportConversationsList(), "admin"));
    // Empty when the desk has no conversation to list. The empty text is kept all the same, and
    // chatKept tests for it before it asks for a thread.
    const QString conversation = rows.isEmpty() ? QString() : jsonScalarText(rows.first()["id"]);
    t.madeText.insert("conversation", conversation);
    // This reply is held on to, unlike those of the other two messages, because the id of the
    // message comes from it.
    const ContractFixture::Answer sent = t.sendAs("POST", SupportChatEndpoints(t.endpoints).supportMessages(), "admin",
                                                  QJsonObject{{"message_type", "text"},
                                                              {"body", "Looking at it"},
                                                              {"conversation_id", conversation},
                                                              {"peer_profile_id", 5}});
    // The kept message is one the desk wrote, which is why the rows that edit or delete it sign in
    // as admin and not as client.
    t.madeText.insert("message", jsonScalarText(sent.body["data"]["id"]));
    // A second message from the desk, sent after the id was kept. The thread then runs "My order
    // is stuck", "Looking at it", "Found it", and the kept id is the second of the three, so a
    // call that works up to the kept message has one message beyond it.
    t.sendAs(
        "POST", SupportChatEndpoints(t.endpoints).supportMessages(), "admin",
        QJsonObject{
            {"message_type", "text"}, {"body", "Found it"}, {"conversation_id", conversation}, {"peer_profile_id", 5}});
}

// Each row that holds the reply pairs a plain request, in call, with the data source's own method
// on the same path, in reads. A field the client does not take up is named in replyUnread, with
// the reason after the colon. Building the list runs nothing: prepare is only stored, so paths
// that need a made id are worked out inside lambdas. Written straight into the row, such a path
// would hold the id from before prepare ran. Designated initialisers must keep the order in which
// ContractRow declares its fields; a field may be left out but not moved.
TEST_F(SupportContract, EveryReplyTheClientReadsIsReadWhole) {
    const QList<ContractRow> rows{
        {.endpoint = "GET /surveillance/settings/type/{type}",
         .method = "GET",
         .call = sends(
             "GET",
             [](const Api& api) { return SurveillanceEndpoints(api).surveillanceSettingsByType(firstTab().type); }),
         .replyUnread = {kReadMessage, "data.count: the page counts the settings it lists"},
         .reads = through<SurveillanceSettingRemoteDataSourceImpl>("/surveillance/settings/type/" + firstTab().type,
                                                                   [](SurveillanceSettingRemoteDataSourceImpl& s) {
                                                                       return s.getSettingsByType(
                                                                           firstTab().type, std::nullopt, std::nullopt);
                                                                   }),
         .user = "admin",
         .holds = ContractSides::reply},
        // A file: the row holds that the client's call asks for it and the sandbox answers it.
        {.endpoint = "GET /surveillance/settings/type/{type}/sample.csv",
         .method = "GET",
         .call =
             [](ContractFixture& t) {
                 // The reply is raw bytes and not JSON, so there are no fields to match against a
                 // reader. The row therefore gives neither reads nor replyUnread and leaves holds
                 // at its default. Here the data source makes the call itself, where the other
                 // rows build theirs with sends.
                 return contractCall<Result<QByteArray>>([&t] {
                     return runOn<SurveillanceSettingRemoteDataSourceImpl>(
                         t, [](SurveillanceSettingRemoteDataSourceImpl& s) {
                             return s.downloadSampleCsv(firstTab().type);
                         });
                 });
             },
         .user = "admin"},
        {.endpoint = "GET /surveillance/modules/{module}",
         .method = "GET",
         .call = sends("GET",
                       [](const Api& api) {
                           // The module asked for is the type alertsRaised passed to the sandbox.
                           // With another type the list could come back without records, and a
                           // reply with no records has no record fields to compare.
                           return SurveillanceEndpoints(api).surveillanceModuleAlerts(std::nullopt, {}, firstTab().type,
                                                                                      1, std::nullopt, {});
                       }),
         .replyUnread = {kReadMessage},
         .prepare = alertsRaised,
         .reads = through<SurveillanceAlertRemoteDataSourceImpl>(
             "/surveillance/modules/" + firstTab().type,
             [](SurveillanceAlertRemoteDataSourceImpl& s) {
                 return s.getAlerts(surveillance::GetSurveillanceAlertsParams{.moduleCode = firstTab().type});
             }),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "GET /surveillance/alerts",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return SurveillanceEndpoints(api).surveillanceAlertsInbox({}); }),
         .replyUnread = {kReadMessage},
         .prepare = alertsRaised,
         .reads = through<SurveillanceAlertRemoteDataSourceImpl>(
             "/surveillance/alerts",
             [](SurveillanceAlertRemoteDataSourceImpl& s) {
                 return s.getInboxAlerts(surveillance::GetSurveillanceInboxAlertsParams{});
             }),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "POST /surveillance/alerts/{id}/read",
         .method = "POST",
         .call = sends(
             "POST",
             [this](const Api& api) { return SurveillanceEndpoints(api).surveillanceAlertRead(made.value("alert")); },
             [](ContractFixture&) { return QJsonObject{}; }),
         .replyUnread = {kWriteMessage},
         .prepare = alertsRaised,
         .reads =
             [](ContractFixture& t) {
                 // The id is read when the row runs, after alertsRaised has kept it. That is why
                 // this reader is a lambda which builds through(...) and calls it at once, while
                 // the read-all row, whose path is fixed, can store through(...) directly. With id
                 // 41 the path is /surveillance/alerts/41/read.
                 const qint64 id = t.made.value("alert");
                 return through<SurveillanceAlertRemoteDataSourceImpl>(
                     "/surveillance/alerts/" + QString::number(id) + "/read",
                     [id](SurveillanceAlertRemoteDataSourceImpl& s) { return s.markAlertRead(id); }, "POST")(t);
             },
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "POST /surveillance/alerts/read-all",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return SurveillanceEndpoints(api).surveillanceAlertsReadAll(); },
             [](ContractFixture&) { return QJsonObject{}; }),
         .replyUnread = {kWriteMessage},
         .prepare = alertsRaised,
         .reads = through<SurveillanceAlertRemoteDataSourceImpl>(
             "/surveillance/alerts/read-all",
             [](SurveillanceAlertRemoteDataSourceImpl& s) { return s.markAllAlertsRead(); }, "POST"),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "GET /support/contacts",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return SupportChatEndpoints(api).supportContacts({}); }),
         .replyUnread = {kReadMessage, "data.totalRecordCount: the chat lists every contact it is given"},
         .prepare = chatted,
         .reads = through<SupportRemoteDataSourceImpl>(
             "/support/contacts", [](SupportRemoteDataSourceImpl& s) { return s.listContacts({}); }),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "GET /support/conversations",
         .method = "GET",
         .call = sends("GET", [](const Api& api) { return SupportChatEndpoints(api).supportConversationsList(); }),
         .replyUnread = {kReadMessage, "data.totalRecordCount: the chat lists every conversation it is given"},
         .prepare = chatted,
         .reads = through<SupportRemoteDataSourceImpl>(
             "/support/conversations", [](SupportRemoteDataSourceImpl& s) { return s.listConversations(); }),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "GET /support/conversations/{id}/messages",
         .method = "GET",
         .call = sends("GET",
                       [this](const Api& api) {
                           // The path lambda is given only the Api, so it reaches the kept
                           // conversation through this. That works as long as the fixture passed
                           // to prepare is this same object, since chatted writes the id into the
                           // fixture it is handed.
                           return SupportChatEndpoints(api).supportConversationMessages(madeText.value("conversation"));
                       }),
         .replyUnread =
             {kReadMessage, "data.totalRecordCount: the thread shows every message it is given",
              "data.records[].conversation_id: the thread was asked by its conversation",
              "data.records[].message_type: read; \"text\" is also the reader's default, so the row cannot show it",
              "data.records[].status: read; the row's status is also the reader's default"},
         .prepare = chatted,
         .reads =
             [](ContractFixture& t) {
                 // The same late lookup as for an alert id. All three messages in the thread were
                 // sent as "text", which is what the reader falls back on, so a reader that
                 // skipped message_type would give the same result; hence its entry in
                 // replyUnread. To show that field being read, chatted would have to send a
                 // message of another type.
                 const QString id = t.madeText.value("conversation");
                 return through<SupportRemoteDataSourceImpl>(
                     "/support/conversations/" + id + "/messages",
                     [id](SupportRemoteDataSourceImpl& s) { return s.listMessages(id); })(t);
             },
         .user = "client",
         .holds = ContractSides::reply},
    };
    // Prepare, call and reads run from here on, while rows and the fixture captured by the lambdas
    // are both still alive.
    checkAll(rows);
}

// What a data source call of `user` sent to `path`.
template <class Source, class Call>
QJsonObject sentAs(ContractFixture& t, const QString& user, const QString& method, const QString& path, Call call) {
    // Signing in comes before the call because the chat's source takes the signed-in profile from
    // the session; in the other order the call would go out under whoever was signed in before.
    t.signInAs(user);
    // The outcome of the call is dropped, since what is wanted is the body that went out. The call
    // is run and not merely built, so a write made here happens before the body is handed back to
    // the row.
    runTask(runOn<Source>(t, call));
    // Callers give the path without its prefix: "/support/messages" is looked up as
    // "/api/v1/support/messages". Method and path must be those the data source really used, or
    // the lookup is for a request that this call did not make.
    return t.lastBodySent(method, QStringLiteral("/api/v1") + path);
}

// What the sandbox keeps of the chat, as the client and the desk read it.
QJsonValue chatKept(ContractFixture& t) {
    // Two views go into one value, the desk's list of conversations and the client's view of a
    // thread, so a change that shows in only one of them still makes the value differ.
    QJsonObject out{
        {"desk", t.sendAs("GET", SupportChatEndpoints(t.endpoints).supportConversationsList(), "admin").body}};
    const QString conversation = t.madeText.value("conversation");
    // Rows that open a conversation or write to many do not run chatted, so there may be no
    // conversation to name. The thread is then left out, as a path built with an empty id would
    // not lead to one.
    if (!conversation.isEmpty())
        out.insert(
            "thread",
            t.sendAs("GET", SupportChatEndpoints(t.endpoints).supportConversationMessages(conversation), "client")
                .body);
    return out;
}

// Takes the whole inbox reply, as admin. The investigate row sends a status and a comment, and
// this is the one place where the test looks for their effect.
QJsonValue alertsKept(ContractFixture& t) {
    return t.sendAs("GET", SurveillanceEndpoints(t.endpoints).surveillanceAlertsInbox({}), "admin").body;
}

// Reads the same tab that settingSaved edits. The two must stay on one tab, or the saved change
// would fall outside what is compared.
QJsonValue settingsKept(ContractFixture& t) {
    return t.sendAs("GET", SurveillanceEndpoints(t.endpoints).surveillanceSettingsByType(firstTab().type), "admin")
        .body;
}

// The first setting of the first tab as its row's save sends it, its first value changed.
QJsonObject settingSaved(ContractFixture& t) {
    // The body is not written by hand. A stored setting goes through the client's own steps, from
    // fromJson to editable row to payload to saveSettings, and the body recorded on the way out is
    // returned. A change to any of these steps therefore changes what the contract rows send.
    const ContractFixture::Answer answer =
        t.sendAs("GET", SurveillanceEndpoints(t.endpoints).surveillanceSettingsByType(firstTab().type), "admin");
    const surveillance::SurveillanceSettingList list =
        surveillance::SurveillanceSettingList::fromJson(answer.body["data"].toObject());
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and so need a void
    // function. The failure is recorded, and the check below then leaves with an empty object,
    // since first() must not be called on an empty list.
    EXPECT_FALSE(list.settings.isEmpty());
    if (list.settings.isEmpty())
        return {};
    // The columns that fill the row are also the ones the payload is built from. Both must come
    // from the same tab, or the cells read would not be the cells sent.
    surveillance::SurveillanceEditableRow row =
        surveillance::SurveillanceEditableRow::fromSetting(list.settings.first(), firstTab().columns);
    // The change made is to the active flag. Flipping it, in place of setting a fixed value, makes
    // the save differ from the setting just read whichever way it stood. Each call reads the
    // setting afresh, so a second run starts from what is stored by then.
    row.isActive = !row.isActive;
    const QJsonObject payload = surveillance::surveillanceRowPayload(row, firstTab().type, firstTab().columns).payload;
    return sentAs<SurveillanceSettingRemoteDataSourceImpl>(
        t, "admin", "POST", "/surveillance/settings",
        [payload](SurveillanceSettingRemoteDataSourceImpl& s) { return s.saveSettings({payload}); });
}

// A written message as the chat reads it back.
const QStringList kWrittenMessageUnread{
    "data.conversation_id: the thread that wrote it holds it",
    "data.message_type: read; \"text\" is also the reader's default, so the row cannot show it",
    "data.status: read; the row's status is also the reader's default"};

// A deleted message: the chat blanks its own row whatever the reply says of it.
QStringList withDeleted(QStringList unread) {
    // The list is taken by value, so these entries go into a copy and the shared
    // kWrittenMessageUnread keeps its three. The delete row ends up with five entries, the edit
    // row with three.
    unread.append("data.deleted_at: the chat blanks its own row of a deleted message");
    unread.append("data.is_deleted: the chat blanks its own row of a deleted message");
    return unread;
}

// A data source's call as `user` reads the reply (see `through`).
template <class Source, class Call>
std::function<SameReading(ContractFixture&)> throughAs(QString user, std::function<QString(ContractFixture&)> path,
                                                       Call call, QString method) {
    // User, path, call and method are captured by value because the function returned is run long
    // after the arguments of throughAs are gone. The path is itself a function for the same reason
    // as in the rows above: made ids are known only once the row runs.
    return [user, path, call, method](ContractFixture& t) {
        t.signInAs(user);
        // Turns a call that takes the fixture and the source into one that takes the source alone,
        // as through expects. Capturing t by reference is sound since the reader built here is run
        // on the spot.
        return through<Source>(
            path(t), [&t, call](Source& s) { return call(t, s); }, method)(t);
    };
}

// The same pairing as for the reads, now for calls that change something. The readers go through
// throughAs, which signs in the user named and hands the fixture to the call, so that arguments
// such as a message id can be looked up late. Only replies are held here; the bodies the client
// sends are held by the next test, often for the same endpoint.
TEST_F(SupportContract, EveryWriteReplyTheClientReadsIsReadWhole) {
    const QList<ContractRow> rows{
        {.endpoint = "POST /surveillance/settings",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return SurveillanceEndpoints(api).surveillanceSettingsSave(); },
             settingSaved),
         .replyUnread = {kWriteMessage},
         .reads = throughAs<SurveillanceSettingRemoteDataSourceImpl>(
             "admin", [](ContractFixture&) { return QStringLiteral("/surveillance/settings"); },
             [](ContractFixture&, SurveillanceSettingRemoteDataSourceImpl& s) {
                 // Empty objects will do as settings, because this row holds only the reply. The
                 // plain request beside it posts a real setting, from settingSaved.
                 return s.saveSettings({QJsonObject{}, QJsonObject{}});
             },
             "POST"),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "POST /surveillance/alerts/{id}/investigate",
         .method = "POST",
         .call = sends(
             "POST",
             [this](const Api& api) {
                 return SurveillanceEndpoints(api).surveillanceInvestigateAlert(made.value("alert"));
             },
             [](ContractFixture&) {
                 // Written by hand, as this row is about the reply. The row for this endpoint in
                 // the last test takes its body from the data source instead.
                 return QJsonObject{{"investigateStatus", "RESOLVED"}, {"investigateComment", "same desk"}};
             }),
         .replyUnread = {kWriteMessage},
         .prepare = alertsRaised,
         .reads = throughAs<SurveillanceAlertRemoteDataSourceImpl>(
             "admin",
             [](ContractFixture& t) -> QString {
                 return "/surveillance/alerts/" + QString::number(t.made.value("alert")) + "/investigate";
             },
             [](ContractFixture& t, SurveillanceAlertRemoteDataSourceImpl& s) {
                 return s.investigateAlert({.alertId = t.made.value("alert"), .status = "RESOLVED", .comment = "ok"});
             },
             "POST"),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "POST /support/conversations",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return SupportChatEndpoints(api).supportConversations(); },
             [](ContractFixture&) {
                 // No prepare is needed: the body names a profile and no existing conversation, so
                 // nothing has to be made beforehand.
                 return QJsonObject{{"peer_profile_id", 5}};
             }),
         .replyUnread = {kWriteMessage},
         .reads = throughAs<SupportRemoteDataSourceImpl>(
             "admin", [](ContractFixture&) { return QStringLiteral("/support/conversations"); },
             [](ContractFixture&, SupportRemoteDataSourceImpl& s) { return s.openConversation(false, 5); }, "POST"),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "POST /support/messages",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return SupportChatEndpoints(api).supportMessages(); },
             [](ContractFixture& t) {
                 // The body is built when the row runs, so it can name the conversation chatted
                 // has just kept and the message joins that thread. The reader below sends the
                 // same text to the same conversation.
                 return QJsonObject{{"message_type", "text"},
                                    {"body", "Still stuck"},
                                    {"peer_profile_id", 0},
                                    {"conversation_id", t.madeText.value("conversation")}};
             }),
         .replyUnread = withMessage(kWriteMessage, kWrittenMessageUnread),
         .prepare = chatted,
         .reads = throughAs<SupportRemoteDataSourceImpl>(
             "client", [](ContractFixture&) { return QStringLiteral("/support/messages"); },
             [](ContractFixture& t, SupportRemoteDataSourceImpl& s) {
                 return s.sendTextMessage("Still stuck", 0, t.madeText.value("conversation"), {});
             },
             "POST"),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "PATCH /support/messages/{id}",
         .method = "PATCH",
         .call = sends(
             "PATCH",
             [this](const Api& api) { return SupportChatEndpoints(api).supportMessageById(madeText.value("message")); },
             [](ContractFixture&) {
                 return QJsonObject{{"body", "Looking at it now"}};
             }),
         .replyUnread = withMessage(kWriteMessage, kWrittenMessageUnread),
         .prepare = chatted,
         .reads = throughAs<SupportRemoteDataSourceImpl>(
             "admin", [](ContractFixture& t) -> QString { return "/support/messages/" + t.madeText.value("message"); },
             [](ContractFixture& t, SupportRemoteDataSourceImpl& s) {
                 // The id belongs to the desk's first message, so the edit is made by the side
                 // that wrote it.
                 return s.editMessage("Looking at it now", t.madeText.value("message"));
             },
             "PATCH"),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "DELETE /support/messages/{id}",
         .method = "DELETE",
         .call = sends("DELETE",
                       [this](const Api& api) {
                           return SupportChatEndpoints(api).supportMessageById(madeText.value("message"));
                       }),
         .replyUnread = withMessage(kWriteMessage, withDeleted(kWrittenMessageUnread)),
         .prepare = chatted,
         .reads = throughAs<SupportRemoteDataSourceImpl>(
             "admin", [](ContractFixture& t) -> QString { return "/support/messages/" + t.madeText.value("message"); },
             [](ContractFixture& t, SupportRemoteDataSourceImpl& s) {
                 return s.deleteMessage(t.madeText.value("message"));
             },
             "DELETE"),
         .user = "admin",
         .holds = ContractSides::reply},
        {.endpoint = "POST /support/conversations/{id}/read",
         .method = "POST",
         .call = sends(
             "POST",
             [this](const Api& api) {
                 return SupportChatEndpoints(api).supportConversationRead(madeText.value("conversation"));
             },
             [](ContractFixture&) { return QJsonObject{}; }),
         .replyUnread = {kWriteMessage, "data.*: the chat marks its own rows read"},
         .prepare = chatted,
         .reads = throughAs<SupportRemoteDataSourceImpl>(
             "client",
             [](ContractFixture& t) -> QString {
                 return "/support/conversations/" + t.madeText.value("conversation") + "/read";
             },
             [](ContractFixture& t, SupportRemoteDataSourceImpl& s) {
                 return s.markConversationRead(t.madeText.value("conversation"));
             },
             "POST"),
         .user = "client",
         .holds = ContractSides::reply},
        {.endpoint = "POST /support/messages/bulk",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return SupportChatEndpoints(api).supportMessagesBulk(); },
             [](ContractFixture&) {
                 // Names its receivers by profile and not by conversation, so it does without
                 // chatted. The reader below passes the same two profiles and the same text to
                 // sendBulkMessages.
                 return QJsonObject{
                     {"profile_ids", QJsonArray{5, 6}}, {"message_type", "text"}, {"body", "Markets close early"}};
             }),
         .replyUnread = {kWriteMessage},
         .reads = throughAs<SupportRemoteDataSourceImpl>(
             "admin", [](ContractFixture&) { return QStringLiteral("/support/messages/bulk"); },
             [](ContractFixture&, SupportRemoteDataSourceImpl& s) {
                 return s.sendBulkMessages("Markets close early", {5, 6});
             },
             "POST"),
         .user = "admin",
         .holds = ContractSides::reply},
    };
    checkAll(rows);
}

// Works the other way round from the two tests above. The body of each row is recorded from the
// data source's own call, by sentAs or by settingSaved, and then given to sends; kept reads back
// what the sandbox holds, so that a sent field can be seen to have had an effect. A field that
// leaves no trace there is named in requestUnread with its reason. There is no reads, as the reply
// is not what these rows hold.
TEST_F(SupportContract, EveryBodyTheClientSendsIsReadWhole) {
    const QList<ContractRow> rows{
        {.endpoint = "POST /surveillance/settings",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return SurveillanceEndpoints(api).surveillanceSettingsSave(); },
             settingSaved),
         .kept = settingsKept,
         .user = "admin",
         .holds = ContractSides::request},
        {.endpoint = "POST /surveillance/alerts/{id}/investigate",
         .method = "POST",
         .call = sends(
             "POST",
             [this](const Api& api) {
                 return SurveillanceEndpoints(api).surveillanceInvestigateAlert(made.value("alert"));
             },
             [](ContractFixture& t) {
                 const qint64 id = t.made.value("alert");
                 return sentAs<SurveillanceAlertRemoteDataSourceImpl>(
                     t, "admin", "POST", "/surveillance/alerts/" + QString::number(id) + "/investigate",
                     [id](SurveillanceAlertRemoteDataSourceImpl& s) {
                         // Both a status and a comment are given, so that the body has a value for
                         // each and alertsKept has both to show.
                         return s.investigateAlert({.alertId = id, .status = "investigating", .comment = "same desk"});
                     });
             }),
         .kept = alertsKept,
         .prepare = alertsRaised,
         .user = "admin",
         .holds = ContractSides::request},
        {.endpoint = "POST /support/conversations",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return SupportChatEndpoints(api).supportConversations(); },
             [](ContractFixture& t) {
                 // With no chatted before it, the desk's list in chatKept is where an opened
                 // conversation can be seen; the thread is added only if a conversation is already
                 // kept.
                 return sentAs<SupportRemoteDataSourceImpl>(
                     t, "admin", "POST", "/support/conversations",
                     [](SupportRemoteDataSourceImpl& s) { return s.openConversation(false, 5); });
             }),
         .kept = chatKept,
         .user = "admin",
         .holds = ContractSides::request},
        {.endpoint = "POST /support/messages",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return SupportChatEndpoints(api).supportMessages(); },
             [](ContractFixture& t) {
                 // Looked up before the call and copied into the lambda, so the message goes to
                 // the thread chatKept reads back. Without a kept conversation the new text would
                 // have no thread in the comparison to show up in.
                 const QString conversation = t.madeText.value("conversation");
                 return sentAs<SupportRemoteDataSourceImpl>(
                     t, "client", "POST", "/support/messages", [conversation](SupportRemoteDataSourceImpl& s) {
                         return s.sendTextMessage("Still stuck", 0, conversation, {});
                     });
             }),
         .kept = chatKept,
         .requestUnread = {"peer_profile_id: the conversation named carries its peer"},
         .prepare = chatted,
         .user = "client",
         .holds = ContractSides::request},
        {.endpoint = "POST /support/messages/bulk",
         .method = "POST",
         .call = sends(
             "POST", [](const Api& api) { return SupportChatEndpoints(api).supportMessagesBulk(); },
             [](ContractFixture& t) {
                 return sentAs<SupportRemoteDataSourceImpl>(
                     t, "admin", "POST", "/support/messages/bulk", [](SupportRemoteDataSourceImpl& s) {
                         return s.sendBulkMessages("Markets close early", {5, 6});
                     });
             }),
         .kept = chatKept,
         .requestUnread = {"message_type: a message to many is text only"},
         .user = "admin",
         .holds = ContractSides::request},
        {.endpoint = "PATCH /support/messages/{id}",
         .method = "PATCH",
         .call = sends(
             "PATCH",
             [this](const Api& api) { return SupportChatEndpoints(api).supportMessageById(madeText.value("message")); },
             [](ContractFixture& t) {
                 // One lookup serves both the path given to sentAs and the id given to
                 // editMessage. They have to agree, because the body is found again by that path.
                 const QString id = t.madeText.value("message");
                 return sentAs<SupportRemoteDataSourceImpl>(
                     t, "admin", "PATCH", "/support/messages/" + id,
                     [id](SupportRemoteDataSourceImpl& s) { return s.editMessage("Looking at it now", id); });
             }),
         .kept = chatKept,
         .prepare = chatted,
         .user = "admin",
         .holds = ContractSides::request},
        {.endpoint = "POST /support/conversations/{id}/delivered",
         .method = "POST",
         .call = sends(
             "POST",
             [this](const Api& api) {
                 // Needs chatted for two ids: the conversation goes into the path and the message
                 // into the call that makes the body. The client is the one signed in, as the kept
                 // message was written by the desk.
                 return SupportChatEndpoints(api).supportConversationDelivered(madeText.value("conversation"));
             },
             [](ContractFixture& t) {
                 const QString conversation = t.madeText.value("conversation");
                 const QString message = t.madeText.value("message");
                 return sentAs<SupportRemoteDataSourceImpl>(
                     t, "client", "POST", "/support/conversations/" + conversation + "/delivered",
                     [conversation, message](SupportRemoteDataSourceImpl& s) {
                         // The message passed is the second of three in the thread, so the call
                         // names a point with one later message after it and not simply the end of
                         // the conversation.
                         return s.markConversationDelivered(conversation, message);
                     });
             }),
         .kept = chatKept,
         .requestUnread = {"up_to_message_id: read; what it marks carries only the time it was marked, which the "
                           "comparison leaves out"},
         .prepare = chatted,
         .user = "client",
         .holds = ContractSides::request},
    };
    checkAll(rows);
}

} // namespace
} // namespace brakenvale::test
