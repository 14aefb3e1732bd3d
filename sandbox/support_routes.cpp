/*
 * Keeps a support chat in one desk object per server and serves it over HTTP routes. To send a
 * message, a route settles the sender and the conversation first; addMessage then stores the
 * record and sends an event to the account streams of those concerned. A conversation with peer 0
 * is between one user and the desk, shared by the administrators who reach that user; another peer
 * id makes it a talk between two users. The helpers hand out pointers and references into the
 * desk's lists, so a result must be used before another conversation is added.
 */
#include "sandbox/support_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/account_stream.h"
#include "sandbox/multipart_form.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <optional>

namespace brakenvale::sandbox {

namespace {

constexpr char kSupportDeskName[] = "support_desk";
// The bulk route's refusal text spells out the 50 as well, so the two have to change together.
constexpr int kMaxBulkIds = 50;

// The time is taken in UTC, so stamps from clients in different zones compare directly, and the
// milliseconds keep apart messages sent within one second.
QString supportNow() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Reads an id sent as a number or as text: 12 and " 12 " both give 12. A missing value, other text
// or a fraction gives 0, which the callers take as the desk's peer id.
int intOf(const QJsonValue& value) {
    if (value.isString())
        return value.toString().trimmed().toInt();
    return value.toInt();
}

// The cap of an upload by its kind, as the client's own.
qint64 uploadCap(const QString& kind) {
    // The caps are 5 MiB for an image, 512 KiB for a sticker, 10 MiB for audio or voice and 15 MiB
    // for the rest. An empty or unknown kind falls through to the last one.
    if (kind == u"image")
        return 5'242'880;
    if (kind == u"sticker")
        return 524'288;
    if (kind == u"audio" || kind == u"voice")
        return 10'485'760;
    return 15'728'640;
}

// The two refusals differ in form. The blocked peer gets a plain HTTP 403, while the other one
// gets HTTP 200 with "success" false and an error object, so a client has to read the body to
// notice it. Call it only for a peer that isRefusedPeer accepts, since every id but the blocked
// one gets the second form.
SandboxReply refusedWriting(int peer) {
    if (peer == kSupportBlockedPeer)
        return SandboxReply::error(403, QStringLiteral("You are blocked from messaging this user."));
    QJsonObject error{{"code", 1007}, {"message", "Messaging this user is not allowed."}};
    return SandboxReply::json(QJsonObject{{"success", false}, {"error", error}}, 200);
}

bool isRefusedPeer(int peer) {
    return peer == kSupportBlockedPeer || peer == kSupportRefusingPeer;
}

// The pointer leads into the desk's list, so a later append, as in conversationOf, may leave it
// dangling. Null means no conversation has the id; whether the caller may see it is left to
// takesPart.
SupportDesk::Conversation* conversationById(SupportDesk& desk, const QString& id) {
    for (SupportDesk::Conversation& c : desk.conversations)
        if (c.id == id)
            return &c;
    return nullptr;
}

// The conversation of a user with the desk (peer 0) or with another user, made on first use.
SupportDesk::Conversation& conversationOf(SupportDesk& desk, int user, int peer) {
    // A talk between two users matches from either end: one stored as user 7 with peer 9 is also
    // found for user 9 with peer 7, so the pair shares one history. The swapped test is skipped
    // for peer 0, where the desk is no account and only the user's id tells conversations apart.
    for (SupportDesk::Conversation& c : desk.conversations)
        if ((c.user == user && c.peer == peer) || (peer != 0 && c.user == peer && c.peer == user))
            return c;
    SupportDesk::Conversation c;
    // The counter belongs to the desk, so ids do not repeat between users.
    c.id = QStringLiteral("sc") + QString::number(desk.nextConversation++);
    c.user = user;
    c.peer = peer;
    desk.conversations.append(c);
    // The reference is to the stored element, not to the local copy, so messages added through it
    // stay in the desk. It holds until the next conversation is appended.
    return desk.conversations.last();
}

// Whether `account` takes part: the user, the other user, or an administrator for the desk of a
// user of its tree (another tree's desk conversations are not its to read or answer).
bool takesPart(SandboxServer& server, const SupportDesk::Conversation& c, const SandboxAccount& account) {
    // Peer 0 stands for the desk and must not be matched against an account id, hence the test
    // before the second comparison.
    if (c.user == account.id || (c.peer != 0 && c.peer == account.id))
        return true;
    return c.peer == 0 && isAdministratorRole(account.role) && accessReaches(server, account, c.user);
}

// An administrator counts as the desk only in other users' desk conversations. In the one held
// under its own id it is the user asking for help, so unread counts and the other party are worked
// out from the user's side. Reach is not tested here; takesPart does that.
bool isDeskSide(const SupportDesk::Conversation& c, const SandboxAccount& account) {
    return c.peer == 0 && isAdministratorRole(account.role) && c.user != account.id;
}

// The party the caller sees on the other side.
int otherParty(const SupportDesk::Conversation& c, const SandboxAccount& caller) {
    // For a desk conversation of user 12, an administrator sees 12 and user 12 sees 0. In a talk
    // stored as user 7 with peer 9, caller 7 sees 9 and caller 9 sees 7.
    if (isDeskSide(c, caller))
        return c.user;
    if (c.peer == 0)
        return 0;
    return c.user == caller.id ? c.peer : c.user;
}

// Works out who hears of something `sender` did. A user's act in a desk conversation goes to every
// administrator who reaches that user; an administrator's act there goes to the user alone.
// Between two users it goes to the other one. The sender is not added here, which addMessage does
// for itself.
QList<int> recipientsOf(SandboxServer& server, const SupportDesk::Conversation& c, int sender) {
    QList<int> out;
    if (c.peer == 0 && sender == c.user) {
        for (const SandboxAccount& account : SandboxAccounts::all())
            if (isAdministratorRole(account.role) && accessReaches(server, account, c.user))
                out.append(account.id);
        return out;
    }
    if (c.peer == 0)
        return {c.user};
    return {sender == c.user ? c.peer : c.user};
}

// Sends a support event to the account-stream sockets of `recipients`.
void publishTo(SandboxServer& server, const QList<int>& recipients, const QJsonObject& event) {
    // On a server without an account stream the event is dropped and the stored change stands, so
    // clients then see it only by asking again.
    if (AccountStream* stream = AccountStream::of(server))
        stream->sendTo(QStringLiteral("support_chat"), recipients, event);
}

// Tells whether a message still waits for this reader. The "read_at" stamp sits on the message
// itself, not on a reader, so once one administrator has read a user's message it counts as read
// for all the others too.
bool isUnread(const QJsonObject& m, const SandboxAccount& reader, const SupportDesk::Conversation& c) {
    if (m.contains(QLatin1String("read_at")) || m.contains(QLatin1String("deleted_at")))
        return false;
    const int sender = m.value(QLatin1String("sender_id")).toInt();
    // On the desk's side only the user's own messages count; a reply by a fellow administrator is
    // not unread mail.
    if (isDeskSide(c, reader))
        return sender == c.user;
    return sender != reader.id && !(c.peer == 0 && sender == c.user);
}

// Makes a list row of a conversation as `caller` sees it: the name shown, the unread count and the
// last message's text all depend on the side the caller is on. `contact` chooses between the key
// names of the contact list and those of the conversation list.
QJsonObject rowOf(const SupportDesk::Conversation& c, const SandboxAccount& caller, bool contact) {
    const int other = otherParty(c, caller);
    // The desk, 0, has no account, so `peer` stays empty and the row falls back to the ADMIN_POOL
    // role.
    const std::optional<SandboxAccount> peer = other > 0 ? SandboxAccounts::byId(other) : std::nullopt;
    QJsonObject row;
    int unread = 0;
    for (const QJsonObject& m : c.messages)
        if (isUnread(m, caller, c))
            ++unread;
    QString lastBody;
    QString lastAt;
    if (!c.messages.isEmpty()) {
        const QJsonObject& last = c.messages.last();
        // A deleted last message previews as empty text. A message without text shows its
        // attachment's file name instead, so a voice note sent without words still has a preview.
        lastBody =
            last.contains(QLatin1String("deleted_at")) ? QString() : last.value(QLatin1String("body")).toString();
        if (lastBody.isEmpty() && last.value(QLatin1String("attachment")).isObject())
            lastBody =
                last.value(QLatin1String("attachment")).toObject().value(QLatin1String("original_filename")).toString();
        lastAt = last.value(QLatin1String("created_at")).toString();
    }
    // The two shapes name the same facts differently, such as "profile_id" against
    // "peer_profile_id" and "last_at" against "last_message_at". The desk is called "Admin
    // Support" only in the contact shape; the other leaves its name empty. Either way the time key
    // is left out while the conversation has no messages.
    if (contact) {
        row.insert(QStringLiteral("profile_id"), other);
        row.insert(QStringLiteral("conversation_id"), c.id);
        row.insert(QStringLiteral("username"), peer ? peer->userName : QString());
        row.insert(QStringLiteral("name"), peer ? peer->userName : QStringLiteral("Admin Support"));
        row.insert(QStringLiteral("role"), peer ? peer->role : QStringLiteral("ADMIN_POOL"));
        if (!lastAt.isEmpty())
            row.insert(QStringLiteral("last_at"), lastAt);
    } else {
        row.insert(QStringLiteral("id"), c.id);
        row.insert(QStringLiteral("peer_profile_id"), other);
        row.insert(QStringLiteral("peer_username"), peer ? peer->userName : QString());
        row.insert(QStringLiteral("peer_name"), peer ? peer->userName : QString());
        row.insert(QStringLiteral("peer_role"), peer ? peer->role : QStringLiteral("ADMIN_POOL"));
        if (!lastAt.isEmpty())
            row.insert(QStringLiteral("last_message_at"), lastAt);
    }
    row.insert(QStringLiteral("last_body"), lastBody);
    row.insert(QStringLiteral("unread_count"), unread);
    row.insert(QStringLiteral("server_logo"), QStringLiteral("/uploads/logos/sandbox.png"));
    row.insert(QStringLiteral("server_id"), 1);
    row.insert(QStringLiteral("server_name"), QStringLiteral("Sandbox"));
    return row;
}

// The row of a user who has no desk conversation yet. It carries no "conversation_id", "last_body"
// or "unread_count", unlike the row rowOf makes once a conversation exists.
QJsonObject contactOfAccount(const SandboxAccount& account) {
    return QJsonObject{{"profile_id", account.id},
                       {"username", account.userName},
                       {"name", account.userName},
                       {"role", account.role},
                       {"server_logo", "/uploads/logos/sandbox.png"},
                       {"server_id", 1},
                       {"server_name", "Sandbox"}};
}

// "totalRecordCount" counts the records in this reply. For a page of messages that is the size of
// the page, not of the whole history.
QJsonObject listReply(const QJsonArray& records) {
    return QJsonObject{{"success", true},
                       {"message", "OK"},
                       {"data", QJsonObject{{"records", records}, {"totalRecordCount", records.size()}}}};
}

// Adds a message by `sender` and sends it to the recipients' streams; the stored record.
QJsonObject addMessage(SandboxServer& server, SupportDesk& desk, SupportDesk::Conversation& c,
                       const SandboxAccount& sender, const QString& body, const QString& type,
                       const QJsonObject& attachment, const QJsonArray& mentions) {
    // Message ids come from one counter for the whole desk, which lets messageById find a message
    // without being told its conversation.
    QJsonObject m{{"id", QString(QStringLiteral("sm") + QString::number(desk.nextMessage++))},
                  {"conversation_id", c.id},
                  {"sender_id", sender.id},
                  {"sender_name", sender.userName},
                  {"sender_username", sender.userName},
                  {"sender_role", sender.role},
                  {"message_type", type},
                  {"body", body},
                  {"status", "sent"},
                  {"created_at", supportNow()}};
    if (!attachment.isEmpty())
        m.insert(QStringLiteral("attachment"), attachment);
    if (!mentions.isEmpty())
        m.insert(QStringLiteral("mentions"), mentions);
    // The record is stored before an event goes out, so a client that asks for the messages on
    // hearing the event finds it there.
    c.messages.append(m);
    // The recipients, and the sender's own other sessions.
    QList<int> to = recipientsOf(server, c, sender.id);
    // The sender can be in the list already, as in a conversation a user holds with itself; the
    // test keeps it from getting the same event twice.
    if (!to.contains(sender.id))
        to.append(sender.id);
    // Each recipient gets an event of its own, since "recipient_profile_id" and the event's name
    // differ between them. The extra keys go into the copy `data`, so neither the stored record
    // nor the route's reply carries them.
    for (const int recipient : to) {
        QJsonObject data = m;
        data.insert(QStringLiteral("message_id"), m.value(QLatin1String("id")));
        data.insert(QStringLiteral("sender_profile_id"), sender.id);
        data.insert(QStringLiteral("recipient_profile_id"), recipient);
        // A mentioned recipient gets "support_chat.mention" in place of "support_chat.message",
        // not both. With recipients 7 and 9 and a mention of 9, 7 gets the message event and 9 the
        // mention event.
        bool mentioned = false;
        for (const QJsonValue& mention : mentions)
            mentioned = mentioned || intOf(mention.toObject().value(QLatin1String("profile_id"))) == recipient;
        const QString name =
            mentioned ? QStringLiteral("support_chat.mention") : QStringLiteral("support_chat.message");
        publishTo(server, {recipient}, QJsonObject{{"event", name}, {"channel", "support_chat"}, {"data", data}});
    }
    return m;
}

// Announces a change to a stored message, so the caller must have altered `m` first: the event
// carries the record as it stands at the call. It goes to recipientsOf alone; unlike addMessage,
// it does not add the sender's own sessions.
void publishMutation(SandboxServer& server, const SupportDesk::Conversation& c, const SandboxAccount& sender,
                     const QJsonObject& m, const QString& name) {
    QJsonObject data = m;
    data.insert(QStringLiteral("message_id"), m.value(QLatin1String("id")));
    data.insert(QStringLiteral("sender_profile_id"), sender.id);
    publishTo(server, recipientsOf(server, c, sender.id),
              QJsonObject{{"event", name}, {"channel", "support_chat"}, {"data", data}});
}

// Where a message sits: its conversation and its index there. A null conversation means not found,
// and the index is then -1, so test the pointer before using either.
struct Located {
    SupportDesk::Conversation* conversation = nullptr;
    qsizetype index = -1;
};

// Walks all conversations and makes no check of who is asking. The edit and delete routes settle
// that by comparing the message's sender with the caller.
Located messageById(SupportDesk& desk, const QString& id) {
    for (SupportDesk::Conversation& c : desk.conversations)
        for (qsizetype i = 0; i < c.messages.size(); ++i)
            if (c.messages.at(i).value(QLatin1String("id")).toString() == id)
                return {&c, i};
    return {};
}

// The conversation a send names: its "conversation_id", else the caller's with "peer_profile_id".
SupportDesk::Conversation* targetOf(SandboxServer& server, SupportDesk& desk, const SandboxAccount& caller,
                                    const QJsonObject& body, int* peerOut) {
    // A conversation id wins over a peer id sent with it. This path creates nothing: an unknown
    // id, or a conversation the caller has no part in, gives null.
    const QString id = body.value(QLatin1String("conversation_id")).toString().trimmed();
    if (!id.isEmpty()) {
        SupportDesk::Conversation* c = conversationById(desk, id);
        if (c && peerOut)
            *peerOut = otherParty(*c, caller);
        return c && takesPart(server, *c, caller) ? c : nullptr;
    }
    // Without a conversation id the result is never null, because conversationOf makes the
    // conversation when there is none. Refusals that depend on the named peer therefore have to
    // come before this call. A missing peer reads as 0 and leads to the caller's desk
    // conversation.
    const int peer = intOf(body.value(QLatin1String("peer_profile_id")));
    if (peerOut)
        *peerOut = peer;
    // An administrator who names a user writes as the desk, so the message joins that user's desk
    // conversation, which other administrators share, and opens no private talk between the two
    // accounts.
    if (isAdministratorRole(caller.role) && peer > 0)
        return &conversationOf(desk, peer, 0);
    return &conversationOf(desk, caller.id, peer);
}

// Why the caller of `request` may not open a conversation with user `peer` (or write it one): a
// user outside the caller's tree. None for the desk (0).
std::optional<QString> peerRefusal(SandboxServer& server, const SandboxRequest& request, int peer) {
    if (peer <= 0)
        return std::nullopt;
    return accessReadRefusal(server, request, peer);
}

// Marks messages as read or delivered for the caller and tells the other side. Both receipt routes
// end here and differ only in `status`; a caller who takes no part gets the same 404 as for an
// unknown id.
SandboxReply receipt(SandboxServer& server, SupportDesk& desk, const SandboxRequest& request, const QString& status) {
    const auto caller = SandboxAccounts::fromRequest(request);
    if (!caller)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    SupportDesk::Conversation* c = conversationById(desk, request.params.value(QStringLiteral("id")));
    if (!c || !takesPart(server, *c, *caller))
        return SandboxReply::error(404, QStringLiteral("Conversation not found."));
    const QString now = supportNow();
    const QString key = status == u"read" ? QStringLiteral("read_at") : QStringLiteral("delivered_at");
    // A delivery receipt may stop at a message: the ones after it have not reached the caller yet.
    const QString upTo = request.json().value(QLatin1String("up_to_message_id")).toVariant().toString();
    // Counts only stamps newly set. It decides whether an event goes out, and the reply gives it
    // as "updated".
    int changed = 0;
    for (QJsonObject& m : c->messages) {
        // Both kinds of receipt cover what is unread for the caller. A delivery receipt also
        // covers messages of others that have no "delivered_at" yet, even if they were already
        // read.
        if (isUnread(m, *caller, *c) || (status != u"read" && !m.contains(QLatin1String("delivered_at")) &&
                                         m.value(QLatin1String("sender_id")).toInt() != caller->id)) {
            // The first stamp stays: repeating a receipt changes no times, counts 0 and so sends
            // no event.
            if (!m.contains(key)) {
                m.insert(key, now);
                ++changed;
            }
        }
        // The test comes after the stamping, so the named message is included: with sm1, sm2 and
        // sm3 waiting and "sm2" given, the first two are marked. Without an id, or with one not
        // found here, the loop runs to the end.
        if (!upTo.isEmpty() && m.value(QLatin1String("id")).toVariant().toString() == upTo)
            break;
    }
    QJsonObject data{{"conversation_id", c->id}, {"status", status}};
    data.insert(status == u"read" ? QStringLiteral("last_read_at") : QStringLiteral("last_delivered_at"), now);
    if (changed > 0)
        publishTo(server, recipientsOf(server, *c, caller->id),
                  QJsonObject{{"event", "support_chat.receipt"}, {"channel", "support_chat"}, {"data", data}});
    return SandboxReply::ok(QJsonObject{{"updated", changed}});
}

} // namespace

// Gives the server's one desk, made on first use. As a child of the server it is deleted with it,
// and the routes share its conversations, uploads and counters through this object.
SupportDesk* supportDesk(SandboxServer& server) {
    auto* desk = server.findChild<SupportDesk*>(QLatin1String(kSupportDeskName), Qt::FindDirectChildrenOnly);
    if (!desk) {
        desk = new SupportDesk(&server);
        // The lookup above goes by this name; without it each call would make a new, empty desk.
        desk->setObjectName(QLatin1String(kSupportDeskName));
    }
    return desk;
}

QByteArray supportLogoPng() {
    // A 1x1 PNG.
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
}

// Logos need neither the desk nor a caller, so the handler captures nothing and can be registered
// apart from the chat routes.
void registerSupportLogoRoutes(SandboxServer& server) {
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/uploads/logos/{name}"), [](const SandboxRequest& request) {
        const QString name = request.params.value(QStringLiteral("name"));
        // Answers with an HTML page under a .png name, which lets a client be tried on a logo that
        // arrives but does not decode as an image.
        if (name == u"broken.png") {
            SandboxReply page;
            page.body = "<html><body>Not an image</body></html>";
            page.contentType = "text/html";
            return page;
        }
        if (name != u"sandbox.png")
            return SandboxReply::error(404, QStringLiteral("No such logo."));
        SandboxReply reply;
        reply.body = supportLogoPng();
        reply.contentType = "image/png";
        return reply;
    });
}

void registerSupportRoutes(SandboxServer& server) {
    SupportDesk* desk = supportDesk(server);
    // The handlers hold `desk` as a plain pointer, and the desk goes when the server goes. The
    // guard turns null at that point, so each handler has to test it before touching the desk.
    QPointer<SandboxServer> guard(&server);
    registerSupportLogoRoutes(server);

    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/support/contacts"),
        [desk, guard](const SandboxRequest& request) {
            const auto caller = SandboxAccounts::fromRequest(request);
            if (!caller || !guard)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            const QString search = request.query.queryItemValue(QStringLiteral("search")).trimmed();
            QJsonArray records;
            if (isAdministratorRole(caller->role)) {
                // An administrator's contacts are the ordinary users it reaches; fellow
                // administrators are left out. The search looks for part of the user name,
                // ignoring case.
                for (const SandboxAccount& account : SandboxAccounts::all()) {
                    if (isAdministratorRole(account.role) || !accessReaches(*guard, *caller, account.id))
                        continue;
                    if (!search.isEmpty() && !account.userName.contains(search, Qt::CaseInsensitive))
                        continue;
                    QJsonObject row = contactOfAccount(account);
                    // A user who has written to the desk gets the fuller row with last text and
                    // unread count. conversationOf reuses a user's desk conversation, so at most
                    // one matches.
                    for (const SupportDesk::Conversation& c : desk->conversations)
                        if (c.peer == 0 && c.user == account.id)
                            row = rowOf(c, *caller, true);
                    records.append(row);
                }
            } else {
                // Any other caller has the desk as its single contact. Before the first message
                // there is no conversation, and a bare row with profile id 0 stands in; listing
                // contacts creates nothing.
                SupportDesk::Conversation* mine = nullptr;
                for (SupportDesk::Conversation& c : desk->conversations)
                    if (c.peer == 0 && c.user == caller->id)
                        mine = &c;
                QJsonObject row =
                    mine ? rowOf(*mine, *caller, true)
                         : QJsonObject{{"profile_id", 0}, {"name", "Admin Support"}, {"role", "ADMIN_POOL"}};
                if (search.isEmpty() || QStringLiteral("Admin Support").contains(search, Qt::CaseInsensitive))
                    records.append(row);
            }
            return SandboxReply::json(listReply(records));
        });

    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/support/conversations"),
        [desk, guard](const SandboxRequest& request) {
            const auto caller = SandboxAccounts::fromRequest(request);
            if (!caller || !guard)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            // Conversations come in the order they were made, not by their last message.
            QJsonArray records;
            for (const SupportDesk::Conversation& c : desk->conversations)
                if (takesPart(*guard, c, *caller))
                    records.append(rowOf(c, *caller, false));
            // The administrators' inbox also lists the shared desk itself.
            if (isAdministratorRole(caller->role))
                records.append(QJsonObject{
                    {"id", "desk-pool"}, {"peer_profile_id", 0}, {"peer_role", "ADMIN_POOL"}, {"unread_count", 0}});
            return SandboxReply::json(listReply(records));
        });

    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/support/conversations"),
                    [desk, guard](const SandboxRequest& request) {
                        const auto caller = SandboxAccounts::fromRequest(request);
                        if (!caller || !guard)
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        const QJsonObject body = request.json();
                        const int peer = intOf(body.value(QLatin1String("peer_profile_id")));
                        // All refusals come before conversationOf, which would otherwise leave an
                        // empty conversation behind for a call that was turned down.
                        if (isRefusedPeer(peer))
                            return refusedWriting(peer);
                        if (peer > 0 && !SandboxAccounts::byId(peer))
                            return SandboxReply::error(404, QStringLiteral("User not found."));
                        if (const std::optional<QString> outside = peerRefusal(*guard, request, peer))
                            return SandboxReply::error(403, *outside);
                        // When an administrator opens a user, the result is that user's desk
                        // conversation, stored as the user with peer 0. Other callers get their
                        // own conversation with the peer, or with the desk when the peer is 0.
                        SupportDesk::Conversation& c = isAdministratorRole(caller->role) && peer > 0
                                                           ? conversationOf(*desk, peer, 0)
                                                           : conversationOf(*desk, caller->id, peer);
                        QJsonObject data = rowOf(c, *caller, false);
                        if (c.peer == 0)
                            data.insert(QStringLiteral("kind"), QStringLiteral("admin_pool"));
                        return SandboxReply::ok(data);
                    });

    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/support/conversations/{id}/messages"),
                    [desk, guard](const SandboxRequest& request) {
                        const auto caller = SandboxAccounts::fromRequest(request);
                        if (!caller || !guard)
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        const QString id = request.params.value(QStringLiteral("id"));
                        // The "desk-pool" row of the administrators' list has no stored
                        // conversation behind it. It gets an empty list here, as the lookup below
                        // would answer 404.
                        if (id == u"desk-pool" && isAdministratorRole(caller->role))
                            return SandboxReply::json(listReply(QJsonArray()));
                        SupportDesk::Conversation* c = conversationById(*desk, id);
                        if (!c || !takesPart(*guard, *c, *caller))
                            return SandboxReply::error(404, QStringLiteral("Conversation not found."));
                        // Sizes are held to 1 to 200: 500 becomes 200, and a missing or unreadable
                        // size reads as 0 and becomes 1.
                        const int size =
                            std::clamp(request.query.queryItemValue(QStringLiteral("pageSize")).toInt(), 1, 200);
                        QJsonArray records;
                        // Walks backwards, so the reply starts with the newest message and the
                        // size cuts off the oldest ones.
                        for (auto it = c->messages.crbegin(); it != c->messages.crend() && records.size() < size; ++it)
                            records.append(*it);
                        return SandboxReply::json(listReply(records));
                    });

    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/support/uploads"),
                    [desk, guard](const SandboxRequest& request) {
                        const auto caller = SandboxAccounts::fromRequest(request);
                        if (!caller || !guard)
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        const MultipartForm parts = multipartParts(request);
                        const auto file = parts.constFind(QStringLiteral("file"));
                        if (file == parts.constEnd() || file->content.isEmpty())
                            return SandboxReply::error(400, QStringLiteral("A file is required."));
                        const QString kind = QString::fromUtf8(parts.value(QStringLiteral("kind")).content).trimmed();
                        // A file of exactly the cap passes. The kind is used as sent, so an empty
                        // one is measured against the largest cap.
                        if (file->content.size() > uploadCap(kind))
                            return SandboxReply::error(400, QStringLiteral("The file is too large."));
                        const int peer =
                            QString::fromUtf8(parts.value(QStringLiteral("peer_profile_id")).content).toInt();
                        if (isRefusedPeer(peer))
                            return refusedWriting(peer);
                        // An upload into a conversation is one the caller takes part in.
                        const QString conversation =
                            QString::fromUtf8(parts.value(QStringLiteral("conversation_id")).content).trimmed();
                        if (!conversation.isEmpty()) {
                            const SupportDesk::Conversation* c = conversationById(*desk, conversation);
                            if (!c || !takesPart(*guard, *c, *caller))
                                return SandboxReply::error(404, QStringLiteral("Conversation not found."));
                        }
                        SupportDesk::Upload upload;
                        // A missing or unreadable duration reads as 0 and a negative one is raised
                        // to 0. The message route leaves "duration_ms" out of the attachment in
                        // that case.
                        upload.durationMs = std::max<qint64>(
                            0, QString::fromUtf8(parts.value(QStringLiteral("duration_ms")).content).toLongLong());
                        upload.id = QStringLiteral("su") + QString::number(desk->nextUpload++);
                        // The owner is what the message route later checks, so that an upload id
                        // works only for the account that sent the file.
                        upload.owner = caller->id;
                        upload.kind = kind.isEmpty() ? QStringLiteral("file") : kind;
                        // The client's file name is kept as text (its base name); it never names a file here.
                        upload.fileName = QFileInfo(file->fileName).fileName();
                        if (upload.fileName.isEmpty())
                            upload.fileName = QStringLiteral("file");
                        upload.contentType = file->mediaType;
                        // Only the description is kept: the desk stores the size and type of the
                        // file, not its bytes.
                        upload.size = file->content.size();
                        desk->uploads.insert(upload.id, upload);
                        return SandboxReply::ok(QJsonObject{{"upload_id", upload.id},
                                                            {"kind", upload.kind},
                                                            {"content_type", upload.contentType},
                                                            {"byte_size", upload.size},
                                                            {"original_filename", upload.fileName}});
                    });

    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/support/messages"),
                    [desk, guard](const SandboxRequest& request) {
                        const auto caller = SandboxAccounts::fromRequest(request);
                        if (!caller || !guard)
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        const QJsonObject body = request.json();
                        int peer = 0;
                        // A user named to write to is one of the caller's tree, before any
                        // conversation with it is made.
                        if (body.value(QLatin1String("conversation_id")).toString().trimmed().isEmpty()) {
                            const int named = intOf(body.value(QLatin1String("peer_profile_id")));
                            // Checked here as well as after targetOf, because targetOf would
                            // already have made the conversation with the refused peer.
                            if (isRefusedPeer(named))
                                return refusedWriting(named);
                            if (const std::optional<QString> outside = peerRefusal(*guard, request, named))
                                return SandboxReply::error(403, *outside);
                        }
                        // `peer` is filled in as a second result. For a send by conversation id
                        // this is the first point at which the other party is known.
                        SupportDesk::Conversation* c = targetOf(*guard, *desk, *caller, body, &peer);
                        // Catches a refused peer reached through a conversation id, which the
                        // check above does not look at.
                        if (isRefusedPeer(peer))
                            return refusedWriting(peer);
                        if (!c)
                            return SandboxReply::error(404, QStringLiteral("Conversation not found."));
                        const QString type = body.value(QLatin1String("message_type")).toString(QStringLiteral("text"));
                        const QString text = body.value(QLatin1String("body")).toString();
                        QJsonObject attachment;
                        if (type != u"text") {
                            // An unknown upload id yields a default record with an empty id, which
                            // the next test turns into the same answer as someone else's upload.
                            // The upload stays in the desk, so its owner can attach it to a
                            // further message.
                            const SupportDesk::Upload upload =
                                desk->uploads.value(body.value(QLatin1String("upload_id")).toString());
                            if (upload.id.isEmpty() || upload.owner != caller->id)
                                return SandboxReply::error(400, QStringLiteral("Upload not found."));
                            attachment = QJsonObject{{"id", upload.id},
                                                     {"kind", upload.kind},
                                                     {"original_filename", upload.fileName},
                                                     {"content_type", upload.contentType},
                                                     {"byte_size", upload.size}};
                            if (upload.durationMs > 0)
                                attachment.insert(QStringLiteral("duration_ms"), upload.durationMs);
                        } else if (text.trimmed().isEmpty()) {
                            return SandboxReply::error(400, QStringLiteral("Message body required."));
                        }
                        // With an attachment the text may be empty; a message of type "text" must
                        // hold more than blanks, though its text is stored as typed, blanks
                        // included.
                        const QJsonArray mentions = body.value(QLatin1String("mentions")).toArray();
                        return SandboxReply::ok(
                            addMessage(*guard, *desk, *c, *caller, text, type, attachment, mentions));
                    });

    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/support/messages/bulk"),
        [desk, guard](const SandboxRequest& request) {
            const auto caller = SandboxAccounts::fromRequest(request);
            if (!caller || !guard)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            if (!isAdministratorRole(caller->role))
                return SandboxReply::error(403, QStringLiteral("Bulk messages are for administrators."));
            const QJsonObject body = request.json();
            const QString text = body.value(QLatin1String("body")).toString().trimmed();
            const QJsonArray ids = body.value(QLatin1String("profile_ids")).toArray();
            // These limits refuse the whole request before anything is sent. Past this point each
            // id succeeds or fails by itself.
            if (ids.isEmpty() || ids.size() > kMaxBulkIds || text.isEmpty())
                return SandboxReply::error(400, QStringLiteral("Between 1 and 50 users and a text are required."));
            int sent = 0;
            int failed = 0;
            QJsonArray results;
            for (const QJsonValue& value : ids) {
                // Text ids work too, and an unreadable one becomes 0. An id listed twice is sent
                // the message twice and counted twice.
                const int id = intOf(value);
                const std::optional<SandboxAccount> peer = SandboxAccounts::byId(id);
                if (!peer || isRefusedPeer(id) || isAdministratorRole(peer->role) ||
                    !accessReaches(*guard, *caller, id)) {
                    // A refused user does not stop the rest. With three ids of which one is an
                    // administrator, the reply is still a success, with "sent" 2, "failed" 1 and
                    // three results in the order given.
                    ++failed;
                    results.append(QJsonObject{{"profile_id", id}, {"ok", false}, {"error", "Not allowed."}});
                    continue;
                }
                // The reference is good for this round only, as the next user may need a new
                // conversation appended to the list.
                SupportDesk::Conversation& c = conversationOf(*desk, id, 0);
                const QJsonObject m = addMessage(*guard, *desk, c, *caller, text, QStringLiteral("text"), {}, {});
                ++sent;
                results.append(QJsonObject{{"profile_id", id},
                                           {"conversation_id", c.id},
                                           {"message_id", m.value(QLatin1String("id"))},
                                           {"ok", true}});
            }
            return SandboxReply::ok(QJsonObject{{"sent", sent}, {"failed", failed}, {"results", results}});
        });

    server.addRoute(
        QStringLiteral("PATCH"), QStringLiteral("/api/v1/support/messages/{id}"),
        [desk, guard](const SandboxRequest& request) {
            const auto caller = SandboxAccounts::fromRequest(request);
            if (!caller || !guard)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            Located at = messageById(*desk, request.params.value(QStringLiteral("id")));
            if (!at.conversation)
                return SandboxReply::error(404, QStringLiteral("Message not found."));
            // A reference to the stored record, so the inserts below change the history itself.
            // Nothing in between may add a message or a conversation.
            QJsonObject& m = at.conversation->messages[at.index];
            // Being the sender is what counts here, so an administrator cannot edit a colleague's
            // reply in the same desk conversation. A deleted message stays deleted and takes no
            // new text.
            if (m.value(QLatin1String("sender_id")).toInt() != caller->id || m.contains(QLatin1String("deleted_at")))
                return SandboxReply::error(403, QStringLiteral("Only your own messages can be edited."));
            const QString text = request.json().value(QLatin1String("body")).toString().trimmed();
            if (text.isEmpty())
                return SandboxReply::error(400, QStringLiteral("Message body required."));
            // The body and its stamp are set before the event is published, so the recipients and
            // the reply both show the edited text. "created_at" keeps its value, and so does the
            // message's place in the list.
            m.insert(QStringLiteral("body"), text);
            m.insert(QStringLiteral("edited_at"), supportNow());
            publishMutation(*guard, *at.conversation, *caller, m, QStringLiteral("support_chat.message_edited"));
            return SandboxReply::ok(m);
        });

    server.addRoute(QStringLiteral("DELETE"), QStringLiteral("/api/v1/support/messages/{id}"),
                    [desk, guard](const SandboxRequest& request) {
                        const auto caller = SandboxAccounts::fromRequest(request);
                        if (!caller || !guard)
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        Located at = messageById(*desk, request.params.value(QStringLiteral("id")));
                        if (!at.conversation)
                            return SandboxReply::error(404, QStringLiteral("Message not found."));
                        QJsonObject& m = at.conversation->messages[at.index];
                        if (m.value(QLatin1String("sender_id")).toInt() != caller->id)
                            return SandboxReply::error(403, QStringLiteral("Only your own messages can be deleted."));
                        // The record stays in the list as a marker without text or attachment,
                        // which keeps the order of the history. The "deleted_at" key is what
                        // isUnread, rowOf and the edit route go by.
                        m.insert(QStringLiteral("deleted_at"), supportNow());
                        m.insert(QStringLiteral("is_deleted"), true);
                        m.insert(QStringLiteral("body"), QString());
                        m.remove(QStringLiteral("attachment"));
                        // Published after the text and attachment are removed, so the event does
                        // not repeat what was deleted.
                        publishMutation(*guard, *at.conversation, *caller, m,
                                        QStringLiteral("support_chat.message_deleted"));
                        return SandboxReply::ok(m);
                    });

    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/support/conversations/{id}/read"),
                    [desk, guard](const SandboxRequest& request) {
                        // The guard is tested before *guard and *desk are formed; receipt itself
                        // resolves the caller and answers 401 when there is none.
                        if (!guard)
                            return SandboxReply::error(503, QStringLiteral("Stopping."));
                        return receipt(*guard, *desk, request, QStringLiteral("read"));
                    });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/support/conversations/{id}/delivered"),
                    [desk, guard](const SandboxRequest& request) {
                        if (!guard)
                            return SandboxReply::error(503, QStringLiteral("Stopping."));
                        return receipt(*guard, *desk, request, QStringLiteral("delivered"));
                    });

    // Test control: a message sent as another user ("to" 0 or an administrator: the desk).
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/test/support/message"),
        [desk, guard](const SandboxRequest& request) {
            if (!guard)
                return SandboxReply::error(503, QStringLiteral("Stopping."));
            // The sender is the account named by "from", not the caller of the request, and must
            // exist. The refused-peer and reach checks of the ordinary send route are not applied.
            const std::optional<SandboxAccount> from =
                SandboxAccounts::byId(request.query.queryItemValue(QStringLiteral("from")).toInt());
            const int to = request.query.queryItemValue(QStringLiteral("to")).toInt();
            if (!from)
                return SandboxReply::error(404, QStringLiteral("No such sender."));
            // Full decoding turns escapes such as %25 back into their characters, where the
            // default form may leave some of them in the text.
            QString text = request.query.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
            if (text.isEmpty())
                text = QStringLiteral("Hello from support");
            const std::optional<SandboxAccount> recipient = SandboxAccounts::byId(to);
            // An administrator writing to a user answers in that user's desk conversation. A user
            // writing to 0 or to an administrator lands in its own desk conversation, and any
            // other pair gets a talk between two users. With 12 as a user and 3 as an
            // administrator, from 3 to 12 and from 12 to 3 both end in the desk conversation of
            // 12.
            SupportDesk::Conversation& c = isAdministratorRole(from->role) && to > 0 ? conversationOf(*desk, to, 0)
                                           : (to == 0 || (recipient && isAdministratorRole(recipient->role)))
                                               ? conversationOf(*desk, from->id, 0)
                                               : conversationOf(*desk, from->id, to);
            // Goes through the same addMessage as a real send, so the record, the unread counts
            // and the stream events come out alike.
            return SandboxReply::ok(addMessage(*guard, *desk, c, *from, text, QStringLiteral("text"), {}, {}));
        });
}

} // namespace brakenvale::sandbox
