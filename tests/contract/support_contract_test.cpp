// The trade surveillance and support chat contracts, one row per endpoint.
#include "core/network/session_value_store.h"
#include "features/support_chat/data/support_repository_impl.h"
#include "features/surveillance/data/surveillance_alert_remote_data_source.h"
#include "features/surveillance/data/surveillance_setting_remote_data_source.h"
#include "features/surveillance/presentation/surveillance_setting_fields.h"
#include "tests/contract/contract_rows.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace brakenvale::test {

// The chat's source reads the signed-in profile from the session.
template <>
std::unique_ptr<support::SupportRemoteDataSourceImpl>
makeSource<support::SupportRemoteDataSourceImpl>(ContractTable& t) {
    return std::make_unique<support::SupportRemoteDataSourceImpl>(t.api(), t.endpoints, t.store);
}

namespace {

using support::SupportRemoteDataSourceImpl;
using surveillance::SurveillanceAlertRemoteDataSourceImpl;
using surveillance::SurveillanceSettingRemoteDataSourceImpl;

class SupportContract : public ContractTable {};

const surveillance::SurveillanceSettingsTabInfo& firstTab() {
    return surveillance::surveillanceSettingsTabs().first();
}

// Two alerts raised by the sandbox's detector desk; the first one's id kept.
void alertsRaised(ContractTable& t) {
    t.send("POST", t.endpoints.root() + "/test/surveillance/alerts?type=" + firstTab().type + "&count=2", "admin",
           QJsonObject{});
    const QJsonArray list = recordsOf(t.send("GET", t.endpoints.surveillanceAlertsInbox({}), "admin"));
    t.made.insert("alert", list.isEmpty() ? 0 : qint64(list.first()["id"].toDouble()));
}

// The client wrote to the desk and the desk answered; the conversation and the desk's message kept.
void chatted(ContractTable& t) {
    t.send("POST", t.endpoints.supportMessages(), "client",
           QJsonObject{{"message_type", "text"}, {"body", "My order is stuck"}, {"peer_profile_id", 0}});
    const QJsonArray rows = recordsOf(t.send("GET", t.endpoints.supportConversationsList(), "admin"));
    const QString conversation = rows.isEmpty() ? QString() : jsonScalarText(rows.first()["id"]);
    t.madeText.insert("conversation", conversation);
    const SandboxAnswer sent = t.send("POST", t.endpoints.supportMessages(), "admin",
                                      QJsonObject{{"message_type", "text"},
                                                  {"body", "Looking at it"},
                                                  {"conversation_id", conversation},
                                                  {"peer_profile_id", 5}});
    t.madeText.insert("message", jsonScalarText(sent.body["data"]["id"]));
    t.send(
        "POST", t.endpoints.supportMessages(), "admin",
        QJsonObject{
            {"message_type", "text"}, {"body", "Found it"}, {"conversation_id", conversation}, {"peer_profile_id", 5}});
}

TEST_F(SupportContract, EveryReplyTheClientReadsIsReadWhole) {
    const QList<ReplyContract> rows{
        {.endpoint = "GET /surveillance/settings/type/{type}",
         .user = "admin",
         .url = [](const Api& api) { return api.surveillanceSettingsByType(firstTab().type); },
         .reads = through<SurveillanceSettingRemoteDataSourceImpl>("/surveillance/settings/type/" + firstTab().type,
                                                                   [](SurveillanceSettingRemoteDataSourceImpl& s) {
                                                                       return s.getSettingsByType(
                                                                           firstTab().type, std::nullopt, std::nullopt);
                                                                   }),
         .unread = {{"data.count", "the page counts the settings it lists"}}},
        {.endpoint = "GET /surveillance/modules/{module}",
         .user = "admin",
         .url =
             [](const Api& api) {
                 return api.surveillanceModuleAlerts(std::nullopt, {}, firstTab().type, 1, std::nullopt, {});
             },
         .reads = through<SurveillanceAlertRemoteDataSourceImpl>(
             "/surveillance/modules/" + firstTab().type,
             [](SurveillanceAlertRemoteDataSourceImpl& s) {
                 return s.getAlerts(surveillance::GetSurveillanceAlertsParams{.moduleCode = firstTab().type});
             }),
         .setup = alertsRaised},
        {.endpoint = "GET /surveillance/alerts",
         .user = "admin",
         .url = [](const Api& api) { return api.surveillanceAlertsInbox({}); },
         .reads = through<SurveillanceAlertRemoteDataSourceImpl>(
             "/surveillance/alerts",
             [](SurveillanceAlertRemoteDataSourceImpl& s) {
                 return s.getInboxAlerts(surveillance::GetSurveillanceInboxAlertsParams{});
             }),
         .setup = alertsRaised},
        {.endpoint = "POST /surveillance/alerts/{id}/read",
         .user = "admin",
         .url = [this](const Api& api) { return api.surveillanceAlertRead(made.value("alert")); },
         .reads =
             [](ContractTable& t) {
                 const qint64 id = t.made.value("alert");
                 return through<SurveillanceAlertRemoteDataSourceImpl>(
                     "/surveillance/alerts/" + QString::number(id) + "/read",
                     [id](SurveillanceAlertRemoteDataSourceImpl& s) { return s.markAlertRead(id); }, "POST")(t);
             },
         .unread = {{"data", "the inbox marks its own row read"}},
         .setup = alertsRaised,
         .method = "POST",
         .body = [](ContractTable&) { return QJsonObject{}; }},
        {.endpoint = "POST /surveillance/alerts/read-all",
         .user = "admin",
         .url = [](const Api& api) { return api.surveillanceAlertsReadAll(); },
         .reads = through<SurveillanceAlertRemoteDataSourceImpl>(
             "/surveillance/alerts/read-all",
             [](SurveillanceAlertRemoteDataSourceImpl& s) { return s.markAllAlertsRead(); }, "POST"),
         .setup = alertsRaised,
         .method = "POST",
         .body = [](ContractTable&) { return QJsonObject{}; }},
        {.endpoint = "GET /support/contacts",
         .user = "client",
         .url = [](const Api& api) { return api.supportContacts({}); },
         .reads = through<SupportRemoteDataSourceImpl>(
             "/support/contacts", [](SupportRemoteDataSourceImpl& s) { return s.listContacts({}); }),
         .unread = {{"data.totalRecordCount", "the chat lists every contact it is given"}},
         .setup = chatted},
        {.endpoint = "GET /support/conversations",
         .user = "admin",
         .url = [](const Api& api) { return api.supportConversationsList(); },
         .reads = through<SupportRemoteDataSourceImpl>(
             "/support/conversations", [](SupportRemoteDataSourceImpl& s) { return s.listConversations(); }),
         .unread = {{"data.totalRecordCount", "the chat lists every conversation it is given"}},
         .setup = chatted},
        {.endpoint = "GET /support/conversations/{id}/messages",
         .user = "client",
         .url = [this](const Api& api) { return api.supportConversationMessages(madeText.value("conversation")); },
         .reads =
             [](ContractTable& t) {
                 const QString id = t.madeText.value("conversation");
                 return through<SupportRemoteDataSourceImpl>(
                     "/support/conversations/" + id + "/messages",
                     [id](SupportRemoteDataSourceImpl& s) { return s.listMessages(id); })(t);
             },
         .unread = {{"data.totalRecordCount", "the thread shows every message it is given"},
                    {"data.records[].conversation_id", "the thread was asked by its conversation"},
                    {"data.records[].message_type",
                     "read; \"text\" is also the reader's default, so the row cannot show it"},
                    {"data.records[].status", "read; the row's status is also the reader's default"}},
         .setup = chatted},
    };
    for (const ReplyContract& row : rows)
        checkReply(row);
}

// What a data source call of `user` sent to `path`.
template <class Source, class Call>
QJsonObject sentAs(ContractTable& t, const QString& user, const QString& method, const QString& path, Call call) {
    t.signInAs(user);
    runTask(runOn<Source>(t, call));
    return t.lastBodySent(method, QStringLiteral("/api/v1") + path);
}

// What the sandbox keeps of the chat, as the client and the desk read it.
QJsonValue chatKept(ContractTable& t) {
    QJsonObject out{{"desk", t.send("GET", t.endpoints.supportConversationsList(), "admin").body}};
    const QString conversation = t.madeText.value("conversation");
    if (!conversation.isEmpty())
        out.insert("thread", t.send("GET", t.endpoints.supportConversationMessages(conversation), "client").body);
    return out;
}

QJsonValue alertsKept(ContractTable& t) {
    return t.send("GET", t.endpoints.surveillanceAlertsInbox({}), "admin").body;
}

QJsonValue settingsKept(ContractTable& t) {
    return t.send("GET", t.endpoints.surveillanceSettingsByType(firstTab().type), "admin").body;
}

// The first setting of the first tab as its row's save sends it, its first value changed.
QJsonObject settingSaved(ContractTable& t) {
    const SandboxAnswer answer = t.send("GET", t.endpoints.surveillanceSettingsByType(firstTab().type), "admin");
    const surveillance::SurveillanceSettingList list =
        surveillance::SurveillanceSettingList::fromJson(answer.body["data"].toObject());
    EXPECT_FALSE(list.settings.isEmpty());
    if (list.settings.isEmpty())
        return {};
    surveillance::SurveillanceEditableRow row =
        surveillance::SurveillanceEditableRow::fromSetting(list.settings.first(), firstTab().columns);
    row.isActive = !row.isActive;
    const QJsonObject payload = surveillance::surveillanceRowPayload(row, firstTab().type, firstTab().columns).payload;
    return sentAs<SurveillanceSettingRemoteDataSourceImpl>(
        t, "admin", "POST", "/surveillance/settings",
        [payload](SurveillanceSettingRemoteDataSourceImpl& s) { return s.saveSettings({payload}); });
}

// A written message as the chat reads it back.
const QMap<QString, QString> kWrittenMessageUnread{
    {"data.conversation_id", "the thread that wrote it holds it"},
    {"data.message_type", "read; \"text\" is also the reader's default, so the row cannot show it"},
    {"data.status", "read; the row's status is also the reader's default"}};

// A deleted message: the chat blanks its own row whatever the reply says of it.
QMap<QString, QString> withDeleted(QMap<QString, QString> unread) {
    unread.insert("data.deleted_at", "the chat blanks its own row of a deleted message");
    unread.insert("data.is_deleted", "the chat blanks its own row of a deleted message");
    return unread;
}

// A data source's call as `user` reads the reply (see `through`).
template <class Source, class Call>
std::function<SameReading(ContractTable&)> throughAs(QString user, std::function<QString(ContractTable&)> path,
                                                     Call call, QString method) {
    return [user, path, call, method](ContractTable& t) {
        t.signInAs(user);
        return through<Source>(
            path(t), [&t, call](Source& s) { return call(t, s); }, method)(t);
    };
}

TEST_F(SupportContract, EveryWriteReplyTheClientReadsIsReadWhole) {
    const QList<ReplyContract> rows{
        {.endpoint = "POST /surveillance/settings",
         .user = "admin",
         .url = [](const Api& api) { return api.surveillanceSettingsSave(); },
         .reads = throughAs<SurveillanceSettingRemoteDataSourceImpl>(
             "admin", [](ContractTable&) { return QStringLiteral("/surveillance/settings"); },
             [](ContractTable&, SurveillanceSettingRemoteDataSourceImpl& s) {
                 return s.saveSettings({QJsonObject{}, QJsonObject{}});
             },
             "POST"),
         .method = "POST",
         .body = settingSaved},
        {.endpoint = "POST /surveillance/alerts/{id}/investigate",
         .user = "admin",
         .url = [this](const Api& api) { return api.surveillanceInvestigateAlert(made.value("alert")); },
         .reads = throughAs<SurveillanceAlertRemoteDataSourceImpl>(
             "admin",
             [](ContractTable& t) -> QString {
                 return "/surveillance/alerts/" + QString::number(t.made.value("alert")) + "/investigate";
             },
             [](ContractTable& t, SurveillanceAlertRemoteDataSourceImpl& s) {
                 return s.investigateAlert({.alertId = t.made.value("alert"), .status = "RESOLVED", .comment = "ok"});
             },
             "POST"),
         .setup = alertsRaised,
         .method = "POST",
         .body =
             [](ContractTable&) {
                 return QJsonObject{{"investigateStatus", "RESOLVED"}, {"investigateComment", "same desk"}};
             }},
        {.endpoint = "POST /support/conversations",
         .user = "admin",
         .url = [](const Api& api) { return api.supportConversations(); },
         .reads = throughAs<SupportRemoteDataSourceImpl>(
             "admin", [](ContractTable&) { return QStringLiteral("/support/conversations"); },
             [](ContractTable&, SupportRemoteDataSourceImpl& s) { return s.openConversation(false, 5); }, "POST"),
         .method = "POST",
         .body =
             [](ContractTable&) {
                 return QJsonObject{{"peer_profile_id", 5}};
             }},
        {.endpoint = "POST /support/messages",
         .user = "client",
         .url = [](const Api& api) { return api.supportMessages(); },
         .reads = throughAs<SupportRemoteDataSourceImpl>(
             "client", [](ContractTable&) { return QStringLiteral("/support/messages"); },
             [](ContractTable& t, SupportRemoteDataSourceImpl& s) {
                 return s.sendTextMessage("Still stuck", 0, t.madeText.value("conversation"), {});
             },
             "POST"),
         .unread = kWrittenMessageUnread,
         .setup = chatted,
         .method = "POST",
         .body =
             [](ContractTable& t) {
                 return QJsonObject{{"message_type", "text"},
                                    {"body", "Still stuck"},
                                    {"peer_profile_id", 0},
                                    {"conversation_id", t.madeText.value("conversation")}};
             }},
        {.endpoint = "PATCH /support/messages/{id}",
         .user = "admin",
         .url = [this](const Api& api) { return api.supportMessageById(madeText.value("message")); },
         .reads = throughAs<SupportRemoteDataSourceImpl>(
             "admin", [](ContractTable& t) -> QString { return "/support/messages/" + t.madeText.value("message"); },
             [](ContractTable& t, SupportRemoteDataSourceImpl& s) {
                 return s.editMessage("Looking at it now", t.madeText.value("message"));
             },
             "PATCH"),
         .unread = kWrittenMessageUnread,
         .setup = chatted,
         .method = "PATCH",
         .body =
             [](ContractTable&) {
                 return QJsonObject{{"body", "Looking at it now"}};
             }},
        {.endpoint = "DELETE /support/messages/{id}",
         .user = "admin",
         .url = [this](const Api& api) { return api.supportMessageById(madeText.value("message")); },
         .reads = throughAs<SupportRemoteDataSourceImpl>(
             "admin", [](ContractTable& t) -> QString { return "/support/messages/" + t.madeText.value("message"); },
             [](ContractTable& t, SupportRemoteDataSourceImpl& s) {
                 return s.deleteMessage(t.madeText.value("message"));
             },
             "DELETE"),
         .unread = withDeleted(kWrittenMessageUnread),
         .setup = chatted,
         .method = "DELETE"},
        {.endpoint = "POST /support/conversations/{id}/read",
         .user = "client",
         .url = [this](const Api& api) { return api.supportConversationRead(madeText.value("conversation")); },
         .reads = throughAs<SupportRemoteDataSourceImpl>(
             "client",
             [](ContractTable& t) -> QString {
                 return "/support/conversations/" + t.madeText.value("conversation") + "/read";
             },
             [](ContractTable& t, SupportRemoteDataSourceImpl& s) {
                 return s.markConversationRead(t.madeText.value("conversation"));
             },
             "POST"),
         .unread = {{"data", "the chat marks its own rows read"}},
         .setup = chatted,
         .method = "POST",
         .body = [](ContractTable&) { return QJsonObject{}; }},
        {.endpoint = "POST /support/messages/bulk",
         .user = "admin",
         .url = [](const Api& api) { return api.supportMessagesBulk(); },
         .reads = throughAs<SupportRemoteDataSourceImpl>(
             "admin", [](ContractTable&) { return QStringLiteral("/support/messages/bulk"); },
             [](ContractTable&, SupportRemoteDataSourceImpl& s) {
                 return s.sendBulkMessages("Markets close early", {5, 6});
             },
             "POST"),
         .method = "POST",
         .body =
             [](ContractTable&) {
                 return QJsonObject{
                     {"profile_ids", QJsonArray{5, 6}}, {"message_type", "text"}, {"body", "Markets close early"}};
             }},
    };
    for (const ReplyContract& row : rows)
        checkReply(row);
}

TEST_F(SupportContract, EveryBodyTheClientSendsIsReadWhole) {
    const QList<RequestContract> rows{
        {.endpoint = "POST /surveillance/settings",
         .user = "admin",
         .method = "POST",
         .url = [](const Api& api) { return api.surveillanceSettingsSave(); },
         .body = settingSaved,
         .kept = settingsKept},
        {.endpoint = "POST /surveillance/alerts/{id}/investigate",
         .user = "admin",
         .method = "POST",
         .url = [this](const Api& api) { return api.surveillanceInvestigateAlert(made.value("alert")); },
         .body =
             [](ContractTable& t) {
                 const qint64 id = t.made.value("alert");
                 return sentAs<SurveillanceAlertRemoteDataSourceImpl>(
                     t, "admin", "POST", "/surveillance/alerts/" + QString::number(id) + "/investigate",
                     [id](SurveillanceAlertRemoteDataSourceImpl& s) {
                         return s.investigateAlert({.alertId = id, .status = "investigating", .comment = "same desk"});
                     });
             },
         .kept = alertsKept,
         .setup = alertsRaised},
        {.endpoint = "POST /support/conversations",
         .user = "admin",
         .method = "POST",
         .url = [](const Api& api) { return api.supportConversations(); },
         .body =
             [](ContractTable& t) {
                 return sentAs<SupportRemoteDataSourceImpl>(
                     t, "admin", "POST", "/support/conversations",
                     [](SupportRemoteDataSourceImpl& s) { return s.openConversation(false, 5); });
             },
         .kept = chatKept},
        {.endpoint = "POST /support/messages",
         .user = "client",
         .method = "POST",
         .url = [](const Api& api) { return api.supportMessages(); },
         .body =
             [](ContractTable& t) {
                 const QString conversation = t.madeText.value("conversation");
                 return sentAs<SupportRemoteDataSourceImpl>(
                     t, "client", "POST", "/support/messages", [conversation](SupportRemoteDataSourceImpl& s) {
                         return s.sendTextMessage("Still stuck", 0, conversation, {});
                     });
             },
         .unread = {{"peer_profile_id", "the conversation named carries its peer"}},
         .kept = chatKept,
         .setup = chatted},
        {.endpoint = "POST /support/messages/bulk",
         .user = "admin",
         .method = "POST",
         .url = [](const Api& api) { return api.supportMessagesBulk(); },
         .body =
             [](ContractTable& t) {
                 return sentAs<SupportRemoteDataSourceImpl>(
                     t, "admin", "POST", "/support/messages/bulk", [](SupportRemoteDataSourceImpl& s) {
                         return s.sendBulkMessages("Markets close early", {5, 6});
                     });
             },
         .unread = {{"message_type", "a message to many is text only"}},
         .kept = chatKept},
        {.endpoint = "PATCH /support/messages/{id}",
         .user = "admin",
         .method = "PATCH",
         .url = [this](const Api& api) { return api.supportMessageById(madeText.value("message")); },
         .body =
             [](ContractTable& t) {
                 const QString id = t.madeText.value("message");
                 return sentAs<SupportRemoteDataSourceImpl>(
                     t, "admin", "PATCH", "/support/messages/" + id,
                     [id](SupportRemoteDataSourceImpl& s) { return s.editMessage("Looking at it now", id); });
             },
         .kept = chatKept,
         .setup = chatted},
        {.endpoint = "POST /support/conversations/{id}/delivered",
         .user = "client",
         .method = "POST",
         .url = [this](const Api& api) { return api.supportConversationDelivered(madeText.value("conversation")); },
         .body =
             [](ContractTable& t) {
                 const QString conversation = t.madeText.value("conversation");
                 const QString message = t.madeText.value("message");
                 return sentAs<SupportRemoteDataSourceImpl>(
                     t, "client", "POST", "/support/conversations/" + conversation + "/delivered",
                     [conversation, message](SupportRemoteDataSourceImpl& s) {
                         return s.markConversationDelivered(conversation, message);
                     });
             },
         .kept = chatKept,
         .setup = chatted},
    };
    for (const RequestContract& row : rows)
        checkRequest(row);
}

} // namespace
} // namespace brakenvale::test
