/*
 * Answers requests about servers, inactivity policies, message settings, rules, external settings
 * and price steers from lists held in memory by one OperationsDesk. The desk is a child of the
 * server, and registerOperationsRoutes finds or creates it before handing it to each group of
 * routes through a QPointer. Writes to the desk check the caller's right before they read the body
 * or touch the lists. Message settings also keep a poster for each record, which decides who
 * hears, changes or deletes it, and new announcements and messages go out on the account stream as
 * well.
 */
#include "sandbox/operations_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/account_stream.h"
#include "sandbox/activity_log_routes.h"
#include "sandbox/auth_routes.h"
#include "sandbox/multipart_form.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/user_directory.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <variant>

namespace brakenvale::sandbox {

namespace {

// The constructor sets this object name and operationsDesk searches by it, so both must use the
// same constant or a second desk would be made on the next registration.
constexpr char kOperationsDeskName[] = "operations_desk";

// An empty result means the request may go on; otherwise the caller returns the reply it holds at
// once.
std::optional<SandboxReply> opsRefusal(const SandboxRequest& request) {
    return administratorRefusal(request, QStringLiteral("The Operations right is required."));
}

// This fixed user is stamped on server records whoever sent the request. Its id 1 is also the
// poster that opsPosterOf falls back to.
QJsonObject opsCreator() {
    return QJsonObject{{"email", "ops@sandbox.local"},
                       {"first_name", "Sandbox"},
                       {"id", 1},
                       {"last_name", "Operator"},
                       {"username", "superadmin"}};
}

// UTC to the second with a "Z" at the end, in the same form as the seeded stamps.
QString opsNow() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// A missing, non-numeric, zero or negative value gives the fallback, so paging gets a number of 1
// or more: "pageNumber=0" with fallback 1 reads as page 1.
int opsQueryInt(const SandboxRequest& request, const char* key, int fallback) {
    bool ok = false;
    const int value = request.query.queryItemValue(QLatin1String(key)).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

// A create's body as a new record of a desk's list, numbered from `nextId` and active, or why it is
// refused: the Operations right, the desk gone, an empty title.
std::variant<QJsonObject, SandboxReply> opsNewTitledRecord(const SandboxRequest& request, OperationsDesk* desk,
                                                           int OperationsDesk::*nextId) {
    // The right is checked first, so a caller without it gets the same refusal whatever the state
    // of the desk or the body.
    if (std::optional<SandboxReply> refused = opsRefusal(request))
        return *refused;
    if (!desk)
        return SandboxReply::error(410, QStringLiteral("Gone"));
    // The other fields of the body are kept as sent. The id and both flags are written after this,
    // so values the client sent for those three are overwritten.
    QJsonObject record = request.json();
    if (record.value(QLatin1String("title")).toString().trimmed().isEmpty())
        return SandboxReply::error(422, QStringLiteral("Title is required."));
    // The member pointer picks the counter, so message settings and rules are numbered apart. The
    // counter moves only here, after the checks, and a refused create uses up no number.
    record.insert(QStringLiteral("id"), (desk->*nextId)++);
    record.insert(QStringLiteral("is_active"), true);
    record.insert(QStringLiteral("is_deleted"), false);
    return record;
}

// An update's fields over `record`, its id kept.
void opsUpdateRecord(QJsonObject& record, const QJsonObject& body) {
    // A shallow merge: fields absent from the body stay, and a nested object is replaced whole.
    // {"id": 9, "title": "B"} over {"id": 3, "title": "A", "is_active": true} leaves id 3, title
    // "B" and is_active true. The id is skipped because lookups, and the poster of a message
    // setting, go by it.
    for (auto it = body.begin(); it != body.end(); ++it)
        if (it.key() != u"id")
            record.insert(it.key(), it.value());
}

// The id comes from the path as text and is compared as text, so "7" finds server 7 while "07"
// finds none. The result is an index into the list, or -1.
qsizetype opsServerAt(const OperationsDesk& desk, const QString& id) {
    for (qsizetype i = 0; i < desk.servers.size(); ++i)
        if (QString::number(desk.servers.at(i).value(QLatin1String("id")).toInt()) == id)
            return i;
    return -1;
}

// Stores the form's logo part, if any, and returns its upload path (empty without one).
QString opsStoreLogo(OperationsDesk& desk, const MultipartForm& parts, int serverId) {
    // constFind also notes that "logo" was asked for. A part without a file name counts as no
    // upload, so an ordinary form field called "logo" stores nothing.
    const auto logo = parts.constFind(QStringLiteral("logo"));
    if (logo == parts.constEnd() || logo->fileName.isEmpty())
        return QString();
    // Server 3 with "a.png" gives "/uploads/servers/3-a.png", the key under which the uploads
    // route finds it again. The id keeps equal file names of different servers apart, while the
    // same name sent again for one server replaces its bytes. The file name is filled in last, so
    // a "%1" inside it stays as it is.
    const QString path = QStringLiteral("/uploads/servers/%1-%2").arg(serverId).arg(logo->fileName);
    desk.logos.insert(path, OperationsDesk::StoredLogo{logo->content, logo->mediaType});
    return path;
}

// Shared by the GET and the PUT, so both answer in the same shape. The updated_at stamp is taken
// when the reply is built.
QJsonObject opsPolicies(const OperationsDesk& desk) {
    QJsonArray policies;
    for (const char* role : {"MASTER", "CLIENT"})
        policies.append(
            QJsonObject{{QStringLiteral("role"), QLatin1String(role)},
                        {QStringLiteral("inactive_after_days"), desk.inactivityDays.value(QLatin1String(role))},
                        {QStringLiteral("updated_by"), QStringLiteral("superadmin")},
                        {QStringLiteral("updated_at"), opsNow()}});
    return QJsonObject{{QStringLiteral("policies"), policies}};
}

// Unlike opsServerAt, this passes over records marked deleted, so updating or deleting such a
// setting ends in a 404.
qsizetype opsMessageAt(const OperationsDesk& desk, const QString& id) {
    for (qsizetype i = 0; i < desk.messageSettings.size(); ++i)
        if (QString::number(desk.messageSettings.at(i).value(QLatin1String("id")).toInt()) == id &&
            !desk.messageSettings.at(i).value(QLatin1String("is_deleted")).toBool())
            return i;
    return -1;
}

// A write to the desk: refused without the Operations right, "Gone" once the desk has gone,
// else `write` on the desk.
void addDeskWrite(SandboxServer& server, const QString& method, const QString& path, QPointer<OperationsDesk> desk,
                  std::function<SandboxReply(const SandboxRequest& request, OperationsDesk& desk)> write) {
    // The route keeps a QPointer, which turns null when the desk is destroyed. The check on each
    // request is what lets `write` take a plain reference.
    server.addRoute(method, path, [desk, write = std::move(write)](const SandboxRequest& request) {
        if (std::optional<SandboxReply> refused = opsRefusal(request))
            return *refused;
        if (!desk)
            return SandboxReply::error(410, QStringLiteral("Gone"));
        return write(request, *desk);
    });
}

void registerServerRoutes(SandboxServer& server, QPointer<OperationsDesk> desk) {
    // The list handler needs the server for the logo base, so it holds it through a QPointer and
    // tests it along with the desk.
    QPointer<SandboxServer> self(&server);
    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/servers"), [desk, self](const SandboxRequest& request) {
            if (!desk || !self)
                return SandboxReply::error(410, QStringLiteral("Gone"));
            const QString search = sandboxServerSearch(request);
            // The seeded logos are fetched from this sandbox when it serves them (the wizard's
            // server choice shows them); uploaded ones keep their own path.
            const QString seededBase = QStringLiteral("https://sandbox.local");
            const QString logoBase = sandboxServerLogoBase(*self);
            QList<QJsonObject> matching;
            // Each record is a copy, so the logo rewritten below goes into the reply and the
            // stored one keeps its seeded base.
            for (QJsonObject record : desk->servers) {
                if (!search.isEmpty() &&
                    !record.value(QLatin1String("server_name")).toString().contains(search, Qt::CaseInsensitive))
                    continue;
                const QString logo = record.value(QLatin1String("logo")).toString();
                // Only the base is swapped: the rest, such as "/logos/server-1.png", is put behind
                // logoBase. Uploaded logos start with "/uploads/" and do not match.
                if (logo.startsWith(seededBase))
                    record.insert(QStringLiteral("logo"), QString(logoBase + logo.mid(seededBase.size())));
                matching.append(record);
            }
            // The page the client asks for ("pageNumber", "pageSize" up to 500).
            const int page = opsQueryInt(request, "pageNumber", 1);
            // No size gives 20, and 9999 is cut to 500. The reply carries the size in use, not the
            // one asked for.
            const int size = std::min(opsQueryInt(request, "pageSize", 20), 500);
            const QJsonArray records = sandboxPageRows(matching, page, size);
            // totalRecordCount counts the matches before the page is cut, so a client can work out
            // how many pages there are.
            return SandboxReply::ok(QJsonObject{
                {"pageNumber", page}, {"pageSize", size}, {"totalRecordCount", matching.size()}, {"records", records}});
        });
    addDeskWrite(server, QStringLiteral("POST"), QStringLiteral("/api/v1/servers"), desk,
                 [](const SandboxRequest& request, OperationsDesk& desk) {
                     const MultipartForm parts = multipartParts(request);
                     const QString name =
                         QString::fromUtf8(parts.value(QStringLiteral("server_name")).content).trimmed();
                     // A name of spaces alone is empty after trimming. The refusal comes before
                     // the id is taken and before the logo is stored, so it leaves no trace on the
                     // desk.
                     if (name.isEmpty())
                         return SandboxReply::error(422, QStringLiteral("Server name is required."));
                     // The id is fixed before the record is built because opsStoreLogo puts it in
                     // the upload path. Without an upload the record's logo is an empty string.
                     const int id = desk.nextServerId++;
                     const QJsonObject record{{"id", id},
                                              {"server_name", name},
                                              {"logo", opsStoreLogo(desk, parts, id)},
                                              {"status", "active"},
                                              {"is_deleted", false},
                                              {"created_at", opsNow()},
                                              {"updated_at", opsNow()},
                                              {"created_by", opsCreator()},
                                              {"updated_by", opsCreator()}};
                     desk.servers.append(record);
                     return SandboxReply::ok(record, QStringLiteral("Server %1 created.").arg(name));
                 });
    addDeskWrite(
        server, QStringLiteral("PUT"), QStringLiteral("/api/v1/servers/{id}"), desk,
        [&server](const SandboxRequest& request, OperationsDesk& desk) {
            const qsizetype at = opsServerAt(desk, request.params.value(QStringLiteral("id")));
            if (at < 0)
                return SandboxReply::error(404, QStringLiteral("Server not found."));
            const MultipartForm parts = multipartParts(request);
            // A reference into the desk's own list, so the inserts below change the stored record
            // directly. Nothing may be added to or removed from the list while it is held.
            QJsonObject& record = desk.servers[at];
            // A part that is missing leaves its field alone, so a form can change just the status,
            // the name or the logo.
            if (parts.contains(QStringLiteral("status"))) {
                const QString status = QString::fromUtf8(parts.value(QStringLiteral("status")).content).trimmed();
                // The form must use upper case, but the desk stores lower case, as the seeded and
                // newly created records do: "INACTIVE" is kept as "inactive".
                if (status != u"ACTIVE" && status != u"INACTIVE")
                    return SandboxReply::error(422, QStringLiteral("Status must be ACTIVE or INACTIVE."));
                // The change is recorded before the insert because the old status is read from the
                // record itself; after the insert, old and new would be equal.
                recordBackOfficeChange(server, QStringLiteral("server"),
                                       record.value(QLatin1String("server_name")).toString(), QStringLiteral("status"),
                                       record.value(QLatin1String("status")).toString(), status.toLower(), request);
                record.insert(QStringLiteral("status"), status.toLower());
            }
            if (parts.contains(QStringLiteral("server_name"))) {
                const QString name = QString::fromUtf8(parts.value(QStringLiteral("server_name")).content).trimmed();
                if (name.isEmpty())
                    return SandboxReply::error(422, QStringLiteral("Server name is required."));
                // The same order matters here: the current name serves both as the label of the
                // change and as its old value, so it must be read before it is overwritten.
                recordBackOfficeChange(server, QStringLiteral("server"),
                                       record.value(QLatin1String("server_name")).toString(),
                                       QStringLiteral("server_name"),
                                       record.value(QLatin1String("server_name")).toString(), name, request);
                record.insert(QStringLiteral("server_name"), name);
            }
            const QString logo = opsStoreLogo(desk, parts, record.value(QLatin1String("id")).toInt());
            // An empty path means that no file came, and the stored logo stays. A form can
            // therefore replace a logo but not clear it.
            if (!logo.isEmpty())
                record.insert(QStringLiteral("logo"), logo);
            // The stamp moves even when the form held none of the known parts.
            record.insert(QStringLiteral("updated_at"), opsNow());
            return SandboxReply::ok(record, QStringLiteral("Server updated."));
        });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/uploads/servers/{name}"),
                    [desk](const SandboxRequest& request) {
                        // This rebuilds the key made by opsStoreLogo, so the prefix must be the
                        // same in both places. A desk that has gone answers 404, like an unknown
                        // file.
                        const QString path = QStringLiteral("/uploads/servers/") + request.params.value("name");
                        if (!desk || !desk->logos.contains(path))
                            return SandboxReply::error(404, QStringLiteral("Not found."));
                        // The reply is filled by hand because the body is the stored bytes rather
                        // than JSON; its type is the one the upload declared.
                        SandboxReply reply;
                        reply.body = desk->logos.value(path).bytes;
                        reply.contentType = desk->logos.value(path).mediaType.toUtf8();
                        return reply;
                    });
}

void registerInactivityRoutes(SandboxServer& server, QPointer<OperationsDesk> desk) {
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/inactivity-policies"),
                    [desk](const SandboxRequest& request) {
                        if (!SandboxAccounts::fromRequest(request) || !desk)
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        return SandboxReply::ok(opsPolicies(*desk));
                    });
    addDeskWrite(
        server, QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/inactivity-policies"), desk,
        [&server](const SandboxRequest& request, OperationsDesk& desk) {
            const QJsonObject body = request.json();
            const QJsonValue master = body.value(QLatin1String("master_inactive_after_days"));
            const QJsonValue client = body.value(QLatin1String("client_inactive_after_days"));
            // Both fields must be present as JSON numbers. toInt gives 0 for a number that is not
            // whole, so 2.5 fails the "< 1" test just as 0 and -3 do, and the text "30" fails
            // isDouble.
            if (!master.isDouble() || !client.isDouble() || master.toInt() < 1 || client.toInt() < 1)
                return SandboxReply::error(422, QStringLiteral("Days must be whole numbers of 1 or more."));
            // Passes the day counts still on the desk, so it must run before the two inserts below
            // replace them.
            recordBackOfficeEdit(
                server, QStringLiteral("inactivity_management"), {}, QStringLiteral("inactivity"),
                QJsonObject{{"master_inactive_after_days", desk.inactivityDays.value(QStringLiteral("MASTER"))},
                            {"client_inactive_after_days", desk.inactivityDays.value(QStringLiteral("CLIENT"))}},
                request);
            // Both values were checked above, so a refused request changes neither role.
            desk.inactivityDays.insert(QStringLiteral("MASTER"), master.toInt());
            desk.inactivityDays.insert(QStringLiteral("CLIENT"), client.toInt());
            return SandboxReply::ok(opsPolicies(desk), QStringLiteral("Inactivity policies updated."));
        });
}

// Publishes an announcement or a message that `posterId` posted as a live feed item on the
// account stream, to the users its audience names.
void opsPublishFeed(SandboxServer& server, int posterId, const QJsonObject& record) {
    AccountStream* stream = AccountStream::of(server);
    // Without an account stream nothing is published, and the request that led here still
    // succeeds.
    if (!stream)
        return;
    // Any type other than "announcement" takes the message channel, so callers must pass only
    // records of the two feed types. The create route tests for that, and the test routes set the
    // type themselves.
    const bool announcement = record.value(QLatin1String("message_type")).toString() == u"announcement";
    const QString channel = announcement ? QStringLiteral("announcements") : QStringLiteral("messages");
    const QString audience = record.value(QLatin1String("audience_type")).toString();
    // A record with no audience, or an empty one, goes to "all". The poster travels along because
    // the audience is worked out relative to that user.
    stream->publishPosted(channel, posterId, audience.isEmpty() ? QStringLiteral("all") : audience,
                          QJsonObject{{"event", announcement ? "announcement.created" : "message.created"},
                                      {"channel", channel},
                                      {"data", record}});
}

// The poster of a stored message setting: the super administrator for a record none posted.
int opsPosterOf(const OperationsDesk& desk, const QJsonObject& record) {
    // Posters are kept in a map beside the records, keyed by record id, so the poster's id does
    // not appear in the JSON sent to clients.
    return desk.messagePosters.value(record.value(QLatin1String("id")).toInt(), 1);
}

// A stored message setting is changed only by its poster and those who reach it (the one reach
// rule): another administrator's, which its own page may list, is refused.
std::optional<SandboxReply> opsPosterRefusal(SandboxServer& server, const SandboxRequest& request,
                                             const OperationsDesk& desk, const QJsonObject& record) {
    // An empty result lets the change go on. The account is looked up first because the reach
    // check needs one: no account answers 401, and an account that does not reach the poster 403.
    const std::optional<SandboxAccount> caller = liveCaller(server, request);
    if (!caller)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    if (!accessReaches(server, *caller, opsPosterOf(desk, record)))
        return SandboxReply::error(403, QStringLiteral("Message setting outside your hierarchy."));
    return std::nullopt;
}

void registerMessageSettingRoutes(SandboxServer& server, QPointer<OperationsDesk> desk) {
    const QString base = QStringLiteral("/api/v1/admin/message-settings");
    SandboxServer* host = &server;
    server.addRoute(QStringLiteral("GET"), base, [desk, host](const SandboxRequest& request) {
        const std::optional<SandboxAccount> caller = liveCaller(*host, request);
        if (!caller || !desk)
            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
        const UserDirectory* known = userDirectory(*host);
        // Binds to whichever directory applies without copying it. A server that has none of its
        // own uses the standard one, so the audience check below can rely on having a directory.
        const UserDirectory& directory = known ? *known : UserDirectory::standard();
        const QString type = request.query.queryItemValue(QStringLiteral("message_type"));
        // The audience is compared in lower case on both sides, while message_type has to match
        // exactly.
        const QString audience = request.query.queryItemValue(QStringLiteral("audience_type")).toLower();
        const int page = opsQueryInt(request, "pageNumber", 1);
        const int size = opsQueryInt(request, "pageSize", 100);
        QList<QJsonObject> all;
        for (const QJsonObject& record : desk->messageSettings) {
            if (!type.isEmpty() && record.value(QLatin1String("message_type")).toString() != type)
                continue;
            const QString recordAudience = record.value(QLatin1String("audience_type")).toString().toLower();
            // Asking for one audience also lists what is meant for all: "master" gives records for
            // "master" and "all", but not those for "client".
            if (!audience.isEmpty() && recordAudience != audience && recordAudience != u"all")
                continue;
            // A record without an audience is for all, as a create without one is stored.
            if (!accessHearsPosted(directory, *caller, opsPosterOf(*desk, record),
                                   recordAudience.isEmpty() ? QStringLiteral("all") : recordAudience))
                continue;
            all.append(record);
        }
        // The page is cut after the filters, so it holds only records this caller may hear, and
        // skipped ones leave no gaps in it.
        return SandboxReply::ok(sandboxPageOf(all, page, size));
    });
    server.addRoute(QStringLiteral("POST"), base, [desk, host](const SandboxRequest& request) {
        std::variant<QJsonObject, SandboxReply> made =
            opsNewTitledRecord(request, desk, &OperationsDesk::nextMessageSettingId);
        // A reply in the variant means the create was refused. Past this point the desk is known
        // to exist, since opsNewTitledRecord tested it, so it is used below without another check.
        if (SandboxReply* refused = std::get_if<SandboxReply>(&made))
            return *refused;
        QJsonObject record = std::get<QJsonObject>(std::move(made));
        // Written over whatever the body sent, unlike in the test feed routes, which keep a
        // created_at they are given.
        record.insert(QStringLiteral("created_at"), opsNow());
        // Only a missing field is filled in. An empty text stays in the record, and the list and
        // the feed both read it as "all".
        if (!record.contains(QLatin1String("audience_type")))
            record.insert(QStringLiteral("audience_type"), QStringLiteral("all"));
        const std::optional<SandboxAccount> poster = liveCaller(*host, request);
        desk->messageSettings.append(record);
        // The poster must be stored before publishing, because opsPosterOf reads it from this map.
        // Without an entry the item would go out as posted by user 1.
        desk->messagePosters.insert(record.value(QLatin1String("id")).toInt(), poster ? poster->id : 1);
        const QString type = record.value(QLatin1String("message_type")).toString();
        // Settings of other types are stored and listed but not sent out live.
        if (type == u"announcement" || type == u"message")
            opsPublishFeed(*host, opsPosterOf(*desk, record), record);
        return SandboxReply::ok(record, QStringLiteral("Message setting created."));
    });
    // Test controls: a live item that was never published ("id", "title", "body" as given).
    for (const char* kind : {"announcement", "message"}) {
        const QString type = QLatin1String(kind);
        server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/test/feed/") + type,
                        [host, type](const SandboxRequest& request) {
                            // The record goes straight to the stream as posted by user 1 and is
                            // not added to the desk, so a later GET does not list it. The type
                            // comes from the route and replaces one in the body.
                            QJsonObject record = request.json();
                            record.insert(QStringLiteral("message_type"), type);
                            if (!record.contains(QLatin1String("created_at")))
                                record.insert(QStringLiteral("created_at"), opsNow());
                            opsPublishFeed(*host, 1, record);
                            return SandboxReply::ok(record);
                        });
    }
    server.addRoute(QStringLiteral("PUT"), base + QStringLiteral("/{id}"), [desk, host](const SandboxRequest& request) {
        if (std::optional<SandboxReply> refused = opsRefusal(request))
            return *refused;
        // A desk that has gone gives -1 here, so it ends in the same 404 as an unknown id and is
        // not dereferenced below.
        const qsizetype at = desk ? opsMessageAt(*desk, request.params.value(QStringLiteral("id"))) : -1;
        if (at < 0)
            return SandboxReply::error(404, QStringLiteral("Message setting not found."));
        // The lookup has to come first, because the reach check needs the record's poster. An id
        // not found therefore answers 404, and one outside the caller's reach 403.
        if (std::optional<SandboxReply> refused = opsPosterRefusal(*host, request, *desk, desk->messageSettings.at(at)))
            return *refused;
        // A partial update: fields the body leaves out keep their values. The poster entry is not
        // touched, so a setting still belongs to whoever created it after someone else edits it.
        opsUpdateRecord(desk->messageSettings[at], request.json());
        return SandboxReply::ok(desk->messageSettings.at(at), QStringLiteral("Message setting updated."));
    });
    server.addRoute(
        QStringLiteral("DELETE"), base + QStringLiteral("/{id}"), [desk, host](const SandboxRequest& request) {
            if (std::optional<SandboxReply> refused = opsRefusal(request))
                return *refused;
            const qsizetype at = desk ? opsMessageAt(*desk, request.params.value(QStringLiteral("id"))) : -1;
            if (at < 0)
                return SandboxReply::error(404, QStringLiteral("Message setting not found."));
            if (std::optional<SandboxReply> refused =
                    opsPosterRefusal(*host, request, *desk, desk->messageSettings.at(at)))
                return *refused;
            // The record is only marked and keeps its place in the list. opsMessageAt skips it
            // from now on, so a second DELETE of the same id answers 404.
            desk->messageSettings[at].insert(QStringLiteral("is_deleted"), true);
            return SandboxReply::ok(QJsonValue::Null, QStringLiteral("Message setting deleted."));
        });
}

// Does not look at is_active, so a rule that was switched off can still be found and switched on
// again by a later update.
qsizetype opsRuleAt(const OperationsDesk& desk, const QString& id) {
    for (qsizetype i = 0; i < desk.rules.size(); ++i)
        if (QString::number(desk.rules.at(i).value(QLatin1String("id")).toInt()) == id)
            return i;
    return -1;
}

void registerRuleRoutes(SandboxServer& server, QPointer<OperationsDesk> desk) {
    const QString base = QStringLiteral("/api/v1/admin/rules-and-regulations");
    server.addRoute(QStringLiteral("GET"), base, [desk](const SandboxRequest& request) {
        if (!SandboxAccounts::fromRequest(request) || !desk)
            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
        // Both sides are put in upper case, so "en" finds rules stored as "EN" or "en". No
        // language lists the rules of all languages.
        const QString language = request.query.queryItemValue(QStringLiteral("language")).trimmed().toUpper();
        const int page = opsQueryInt(request, "pageNumber", 1);
        const int size = opsQueryInt(request, "pageSize", 100);
        QList<QJsonObject> all;
        for (const QJsonObject& rule : desk->rules)
            if (language.isEmpty() || rule.value(QLatin1String("language")).toString().toUpper() == language)
                all.append(rule);
        return SandboxReply::ok(sandboxPageOf(all, page, size));
    });
    server.addRoute(QStringLiteral("POST"), base, [desk](const SandboxRequest& request) {
        std::variant<QJsonObject, SandboxReply> made = opsNewTitledRecord(request, desk, &OperationsDesk::nextRuleId);
        // As with message settings, a reply here means refusal, and getting past it proves that
        // the desk exists. The rule is then stored with the body's other fields unchanged.
        if (SandboxReply* refused = std::get_if<SandboxReply>(&made))
            return *refused;
        const QJsonObject rule = std::get<QJsonObject>(std::move(made));
        desk->rules.append(rule);
        return SandboxReply::ok(rule, QStringLiteral("Rule created."));
    });
    server.addRoute(QStringLiteral("PUT"), base + QStringLiteral("/{id}"), [desk](const SandboxRequest& request) {
        if (std::optional<SandboxReply> refused = opsRefusal(request))
            return *refused;
        const qsizetype at = desk ? opsRuleAt(*desk, request.params.value(QStringLiteral("id"))) : -1;
        if (at < 0)
            return SandboxReply::error(404, QStringLiteral("Rule not found."));
        const QJsonObject body = request.json();
        opsUpdateRecord(desk->rules[at], body);
        // Only the JSON value false counts as removal. Without the field, or with 0 in it, the
        // message is "Rule updated." In both cases the rule stays on the desk, and just the
        // wording of the reply differs.
        const bool removed = body.value(QLatin1String("is_active")) == QJsonValue(false);
        return SandboxReply::ok(desk->rules.at(at),
                                removed ? QStringLiteral("Rule removed.") : QStringLiteral("Rule updated."));
    });
}

// The entry's id is its place in the ticker counted from 1, not the symbol's id, so it can change
// whenever the list is saved again.
QJsonObject opsSpotIndexEntry(const CatalogueSymbol& symbol, int position) {
    return QJsonObject{{"id", position + 1},    {"symbol_id", symbol.id},           {"symbol", symbol.symbol},
                       {"title", symbol.title}, {"exchange_id", symbol.exchangeId}, {"exchange_name", symbol.exchange}};
}

// The number of entries so far is the next position. An id that no longer names a symbol is passed
// over without a gap: of three ids with the middle one unknown, the others get 1 and 2.
QJsonArray opsSpotIndexEntries(const OperationsDesk& desk) {
    QJsonArray entries;
    for (qint64 id : desk.spotIndexSymbolIds)
        if (const CatalogueSymbol* symbol = catalogueSymbolById(id))
            entries.append(opsSpotIndexEntry(*symbol, int(entries.size())));
    return entries;
}

QJsonObject opsVpnRestriction(const OperationsDesk& desk) {
    return QJsonObject{{"master_restricted", desk.vpnMasterRestricted},
                       {"client_restricted", desk.vpnClientRestricted}};
}

// Every symbol of a trading exchange has a trade SL/limit; binary contracts have no stop-loss.
bool opsHasTradeLimit(const CatalogueSymbol& symbol) {
    // The binary flag belongs to the exchange, so the symbol's exchange is looked up first. A
    // symbol whose exchange is not in the catalogue counts as having no limit.
    for (const CatalogueExchange& exchange : catalogueExchanges())
        if (exchange.id == symbol.exchangeId)
            return !exchange.binary;
    return false;
}

// A symbol's trade SL/limit row before anyone has saved one for it.
QJsonObject opsTradeLimitRow(const CatalogueSymbol& symbol) {
    // The row's id is the symbol's own, as there is one row for each symbol. The bulk save starts
    // from this row too, so a first save also takes over the interval and the quantity given here.
    return QJsonObject{{"id", symbol.id},
                       {"symbol_id", symbol.id},
                       {"exchange_id", symbol.exchangeId},
                       {"exchange_name", symbol.exchange},
                       {"symbol", symbol.symbol},
                       {"symbol_title", symbol.title},
                       {"interval_time", 5},
                       {"total_quantity", 100},
                       {"trade_sl_limit_pct", 2.5},
                       {"updated_at", "2026-01-05T09:30:00Z"},
                       {"updated_by_name", "Sandbox Admin"}};
}

void registerExternalSettingRoutes(SandboxServer& server, QPointer<OperationsDesk> desk) {
    const QString base = QStringLiteral("/api/v1/admin/external-settings");
    server.addRoute(QStringLiteral("GET"), base + QStringLiteral("/vpn-restriction"),
                    [desk](const SandboxRequest&) { return SandboxReply::ok(opsVpnRestriction(*desk)); });
    server.addRoute(QStringLiteral("PUT"), base + QStringLiteral("/vpn-restriction"),
                    [desk](const SandboxRequest& request) {
                        if (auto refused = opsRefusal(request))
                            return *refused;
                        const QJsonObject body = request.json();
                        // Both flags are replaced on each PUT, and a field that is missing or not
                        // a boolean reads as false. A body with only "master_restricted": true
                        // thus leaves the client flag off, so a client has to send both.
                        desk->vpnMasterRestricted = body.value("master_restricted").toBool();
                        desk->vpnClientRestricted = body.value("client_restricted").toBool();
                        return SandboxReply::ok(opsVpnRestriction(*desk), QStringLiteral("VPN restriction updated."));
                    });
    // Read by every signed-in session: the market watch's spot-index ticker shows it.
    server.addRoute(QStringLiteral("GET"), base + QStringLiteral("/spot-index"),
                    [desk](const SandboxRequest&) { return SandboxReply::ok(opsSpotIndexEntries(*desk)); });
    server.addRoute(QStringLiteral("PUT"), base + QStringLiteral("/spot-index"), [desk](const SandboxRequest& request) {
        if (auto refused = opsRefusal(request))
            return *refused;
        // The body replaces the whole list in its own order. Unknown ids and repeats are dropped
        // without an error: 5, 5 and an unknown id leave just 5, and an empty or missing list
        // clears the ticker.
        desk->spotIndexSymbolIds.clear();
        for (const QJsonValue& id : request.json().value("symbol_ids").toArray())
            if (catalogueSymbolById(id.toInteger()) && !desk->spotIndexSymbolIds.contains(id.toInteger()))
                desk->spotIndexSymbolIds.append(id.toInteger());
        return SandboxReply::ok(opsSpotIndexEntries(*desk));
    });
    server.addRoute(
        QStringLiteral("GET"), base + QStringLiteral("/trade-limits"), [desk](const SandboxRequest& request) {
            if (auto refused = opsRefusal(request))
                return *refused;
            const QString exchangeId = request.query.queryItemValue(QStringLiteral("exchangeId")).trimmed();
            const auto [page, size] = request.pageAsked(500);
            // Saved rows are indexed by symbol id once, so the loop over the catalogue does not
            // have to search the list for each symbol.
            QHash<qint64, QJsonObject> saved;
            for (const QJsonObject& row : std::as_const(desk->tradeLimits))
                saved.insert(row.value("symbol_id").toInteger(), row);
            QList<QJsonObject> rows;
            // The catalogue drives the list, so symbols nobody has saved yet appear too, in
            // catalogue order. A saved row takes the place of the default one.
            for (const CatalogueSymbol& symbol : catalogueSymbols()) {
                // The exchange id is compared as text, so a value that is not a known id gives an
                // empty page rather than an error.
                const bool asked = exchangeId.isEmpty() || QString::number(symbol.exchangeId) == exchangeId;
                if (asked && opsHasTradeLimit(symbol))
                    rows.append(saved.value(symbol.id, opsTradeLimitRow(symbol)));
            }
            return SandboxReply::ok(sandboxPageOf(rows, page, size));
        });
    server.addRoute(QStringLiteral("PUT"), base + QStringLiteral("/trade-limits/bulk"),
                    [desk](const SandboxRequest& request) {
                        if (auto refused = opsRefusal(request))
                            return *refused;
                        const QJsonArray items = request.json().value("items").toArray();
                        if (items.isEmpty())
                            return SandboxReply::error(400, QStringLiteral("No items."));
                        // A stop-loss cap is a share of the price: 0 to 100 %, of a symbol the list
                        // holds (none of a binary contract), checked before any row changes.
                        for (const QJsonValue& item : items) {
                            // This first loop only checks. One bad item refuses the whole request
                            // with the desk unchanged, so a client need not work out which rows
                            // were saved.
                            const QJsonValue pct = item.toObject().value("trade_sl_limit_pct");
                            // Both ends are allowed: 0 and 100 pass, while 100.5 and the text
                            // "2.5" are refused.
                            if (!pct.isDouble() || pct.toDouble() < 0 || pct.toDouble() > 100)
                                return SandboxReply::error(
                                    422, QStringLiteral("trade_sl_limit_pct must be a number from 0 to 100."));
                            const CatalogueSymbol* symbol =
                                catalogueSymbolById(item.toObject().value("symbol_id").toInteger());
                            if (!symbol || !opsHasTradeLimit(*symbol))
                                return SandboxReply::error(404, QStringLiteral("Symbol not found."));
                        }
                        const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
                        // The name is read once, so the rows saved by one request share it.
                        const QString savedBy = caller ? caller->userName : QStringLiteral("Sandbox Admin");
                        for (const QJsonValue& item : items) {
                            // Used without a null check because the first loop refused the request
                            // if any symbol was unknown. That loop must stay ahead of this one.
                            const CatalogueSymbol* symbol =
                                catalogueSymbolById(item.toObject().value("symbol_id").toInteger());
                            // The search runs anew for each item, so a symbol listed twice finds
                            // the row its first item added. It gets one row, and the later
                            // percentage stays.
                            auto row = std::find_if(desk->tradeLimits.begin(), desk->tradeLimits.end(),
                                                    [symbol](const QJsonObject& saved) {
                                                        return saved.value("symbol_id").toInteger() == symbol->id;
                                                    });
                            // A first save adds the default row at the end. insert returns an
                            // iterator to the new row, which must be used from here on, because
                            // growing the list can invalidate the earlier ones.
                            if (row == desk->tradeLimits.end())
                                row = desk->tradeLimits.insert(desk->tradeLimits.end(), opsTradeLimitRow(*symbol));
                            // Only the percentage and the two "updated" fields are written; the
                            // other columns keep what the row already held.
                            row->insert("trade_sl_limit_pct", item.toObject().value("trade_sl_limit_pct"));
                            row->insert("updated_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
                            row->insert("updated_by_name", savedBy);
                        }
                        return SandboxReply::ok(QJsonValue(), QStringLiteral("Trade SL/Limit updated."));
                    });
}

void registerPriceSteerRoutes(SandboxServer& server, QPointer<OperationsDesk> desk) {
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/binary/price-steer"),
                    [desk](const SandboxRequest& request) {
                        if (auto refused = opsRefusal(request))
                            return *refused;
                        // The steers are copied as they stand, in list order and without paging.
                        QJsonArray records;
                        for (const QJsonObject& steer : std::as_const(desk->priceSteers))
                            records.append(steer);
                        return SandboxReply::ok(QJsonObject{{"records", records}});
                    });
}

} // namespace

// Gives a new desk its starting data. It runs once for each desk, so registering the routes again
// does not bring back seeded records that have been changed.
OperationsDesk::OperationsDesk(QObject* parent) : QObject(parent) {
    setObjectName(QLatin1String(kOperationsDeskName));
    // New servers are numbered from nextServerId, which has to start above these ids: opsServerAt
    // stops at the first match, so a second server with the same id could not be reached.
    const std::pair<int, const char*> seeded[] = {{1, "Sandbox Primary"}, {2, "Sandbox Backup"}};
    for (const auto& [id, name] : seeded)
        servers.append(QJsonObject{{"id", id},
                                   {"server_name", QLatin1String(name)},
                                   {"logo", QStringLiteral("https://sandbox.local/logos/server-%1.png").arg(id)},
                                   {"status", "active"},
                                   {"is_deleted", false},
                                   {"created_at", "2024-01-01T00:00:00Z"},
                                   {"updated_at", "2024-01-01T00:00:00Z"},
                                   {"created_by", opsCreator()},
                                   {"updated_by", opsCreator()}});
    // Prices are text, so their two places are sent exactly as written, while the duration is a
    // number.
    priceSteers = {QJsonObject{{"id", 1},
                               {"symbol", "SYM4_001"},
                               {"target_price", "101.50"},
                               {"start_price", "100.00"},
                               {"duration_minutes", 15},
                               {"started_at", "2026-01-05T09:00:00Z"},
                               {"status", "ACTIVE"}},
                   QJsonObject{{"id", 2},
                               {"symbol", "SYM4_002"},
                               {"target_price", "98.25"},
                               {"start_price", "99.00"},
                               {"duration_minutes", 30},
                               {"started_at", "2026-01-05T10:00:00Z"},
                               {"status", "ACTIVE"}}};
    // A name missing from the catalogue is skipped, so the ticker then starts with fewer entries
    // instead of a null symbol.
    for (const char* symbol : {"NIFTY", "GOLD"})
        if (const CatalogueSymbol* s = catalogueSymbolByName(QString::fromLatin1(symbol)))
            spotIndexSymbolIds.append(s->id);
}

// Gives null until registerOperationsRoutes has run for this server. Only direct children are
// searched, so an object of the same name deeper in the tree is not taken for the desk.
OperationsDesk* operationsDesk(SandboxServer& server) {
    return server.findChild<OperationsDesk*>(QLatin1String(kOperationsDeskName), Qt::FindDirectChildrenOnly);
}

void registerOperationsRoutes(SandboxServer& server) {
    OperationsDesk* existing = operationsDesk(server);
    // An existing desk is used again, so its records and counters carry over. A new one has the
    // server as its parent and is deleted with it, and the QPointer only watches it.
    QPointer<OperationsDesk> desk(existing ? existing : new OperationsDesk(&server));
    // All the groups get the same desk, so what one route writes is what the others read.
    registerServerRoutes(server, desk);
    registerInactivityRoutes(server, desk);
    registerMessageSettingRoutes(server, desk);
    registerRuleRoutes(server, desk);
    registerExternalSettingRoutes(server, desk);
    registerPriceSteerRoutes(server, desk);
}

} // namespace brakenvale::sandbox
