/*
 * Serves the HTTP calls on surveillance alerts and their settings, and pushes alerts to listening
 * web sockets. One desk object per server holds both lists; the route handlers read and change it
 * in place, and the trading detector is handed the same pointer. A listing narrows the desk's
 * alerts to those the caller reaches, walks them backwards through the query filters and cuts out
 * one page. Changes to a single alert find it through the same reach check. Settings sent as JSON
 * or CSV are both brought into their stored shape by survSetting.
 */
#include "sandbox/surveillance_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/multipart_form.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/surveillance_detector.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>

#include <algorithm>
#include <optional>

namespace brakenvale::sandbox {

namespace {

// Object name under which the desk hangs on the server. Lookup and creation in surveillanceDesk
// must use the same name, or a second desk with its own alerts and settings would appear.
constexpr char kDeskName[] = "surveillance_desk";

// An empty optional means the request may go on. Handlers call this first and return the contained
// reply as it stands.
std::optional<SandboxReply> survRefusal(const SandboxRequest& request) {
    return administratorRefusal(request, QStringLiteral("Surveillance is for administrators."));
}

// Reads an id from the query. A missing or non-numeric value becomes 0, which callers take as "no
// such filter", so ids that should filter must be above 0.
qint64 survQueryId(const SandboxRequest& request, const char* key) {
    bool ok = false;
    const qint64 value = request.query.queryItemValue(QLatin1String(key)).toLongLong(&ok);
    return ok ? value : 0;
}

// Reads a positive count from the query. Missing, non-numeric, zero and negative values all give
// the fallback, so the result is at least 1 as long as the fallback is.
int survQueryInt(const SandboxRequest& request, const char* key, int fallback) {
    bool ok = false;
    const int value = request.query.queryItemValue(QLatin1String(key)).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

QString exchangeNameOf(qint64 id) {
    for (const CatalogueExchange& exchange : catalogueExchanges())
        if (exchange.id == id)
            return exchange.name;
    // An unknown id gives an empty name, and callers differ in what they make of it: the alert
    // filter then compares against the empty name, while the settings listing drops the filter.
    return QString();
}

// Whether an alert passes the list filters of a request.
bool survMatches(const QJsonObject& alert, const SandboxRequest& request) {
    // The filters are joined by "and", and a filter missing from the query lets the alert through.
    const QString from = request.query.queryItemValue(QStringLiteral("fromDate")).trimmed();
    const QString to = request.query.queryItemValue(QStringLiteral("toDate")).trimmed();
    // Stamps are stored in UTC but compared as calendar days of the machine's own time zone. On a
    // machine set to India time, an alert created at 20:00 UTC on 1 May counts as 2 May, since it
    // is 01:30 there.
    const QDate day = QDateTime::fromString(alert.value(QLatin1String("createdAt")).toString(), Qt::ISODateWithMs)
                          .toLocalTime()
                          .date();
    // Both bounds are whole days and inclusive: the same date in fromDate and toDate selects that
    // one day.
    if (!from.isEmpty() && day < QDate::fromString(from, Qt::ISODate))
        return false;
    if (!to.isEmpty() && day > QDate::fromString(to, Qt::ISODate))
        return false;
    if (const qint64 exchangeId = survQueryId(request, "exchangeId"); exchangeId > 0)
        if (alert.value(QLatin1String("exchange")).toString() != exchangeNameOf(exchangeId))
            return false;
    if (const qint64 symbolId = survQueryId(request, "symbolId"); symbolId > 0) {
        // Alerts carry the symbol's name and not its id, so the id is translated first. An id the
        // catalogue does not know matches no alert, rather than switching the filter off.
        const CatalogueSymbol* symbol = catalogueSymbolById(symbolId);
        if (!symbol || alert.value(QLatin1String("script")).toString() != symbol->symbol)
            return false;
    }
    // The asked type is upper-cased but the stored one is compared as it is, so alerts have to be
    // stored with upper-case types to be found.
    const QString type = request.query.queryItemValue(QStringLiteral("alertType")).trimmed().toUpper();
    return type.isEmpty() || alert.value(QLatin1String("alertType")).toString() == type;
}

SandboxReply survPage(const QList<QJsonObject>& rows, const SandboxRequest& request) {
    // Pages count from 1. The size defaults to 100 and is capped at 500, and the reply reports the
    // capped value: pageSize=2000 comes back as 500. The total counts the rows before paging, so a
    // client can work out how many pages there are.
    const int page = survQueryInt(request, "pageNumber", 1);
    const int size = std::min(survQueryInt(request, "pageSize", 100), 500);
    const QJsonArray records = sandboxPageRows(rows, page, size);
    return SandboxReply::ok(QJsonObject{
        {"pageNumber", page}, {"pageSize", size}, {"totalRecordCount", int(rows.size())}, {"records", records}});
}

// Newest first.
QList<QJsonObject> survNewestFirst(const QList<QJsonObject>& alerts, const SandboxRequest& request,
                                   const QString& type = QString()) {
    // Alerts are appended as they are raised, so walking backwards gives newest first without
    // sorting by date. A non-empty `type` applies on top of the request's own alertType filter, so
    // an alert must satisfy both.
    QList<QJsonObject> out;
    for (auto it = alerts.crbegin(); it != alerts.crend(); ++it)
        if ((type.isEmpty() || it->value(QLatin1String("alertType")).toString() == type) && survMatches(*it, request))
            out.append(*it);
    return out;
}

// Linear search by id, giving -1 when nothing matches. The index holds only as long as the desk's
// list is not reordered or shortened.
qsizetype survAlertAt(const SurveillanceDesk& desk, qint64 id) {
    for (qsizetype i = 0; i < desk.alerts.size(); ++i)
        if (desk.alerts.at(i).value(QLatin1String("id")).toInteger() == id)
            return i;
    return -1;
}

// Whether `caller` reaches every user an alert names (its clients and the profiles of its
// trades): an alert about users of another tree is none of the caller's.
bool survReaches(SandboxServer& server, const SandboxAccount& caller, const QJsonObject& alert) {
    for (const char* list : {"clients", "trades"})
        for (const QJsonValue& entry : alert.value(QLatin1String(list)).toArray()) {
            // One profile out of reach hides the whole alert, even if the others are the caller's
            // own. Entries without a profileId are skipped, so an alert that names no profile at
            // all is reached by any caller.
            const QJsonValue profile = entry.toObject().value(QLatin1String("profileId"));
            if (!profile.isUndefined() && !accessReaches(server, caller, profile.toInt()))
                return false;
        }
    return true;
}

// The alerts of the desk the caller of `request` reaches, in the order the desk keeps them.
QList<QJsonObject> survReachedAlerts(SandboxServer& server, const SurveillanceDesk& desk,
                                     const SandboxRequest& request) {
    // A request without an account gets an empty list, because the caller is tested before it is
    // dereferenced for the reach check.
    const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
    QList<QJsonObject> out;
    for (const QJsonObject& alert : desk.alerts)
        if (caller && survReaches(server, *caller, alert))
            out.append(alert);
    return out;
}

// The desk's index of the alert the path names, when the caller of `request` reaches it; -1 otherwise.
qsizetype survReachedAlertAt(SandboxServer& server, const SurveillanceDesk& desk, const SandboxRequest& request) {
    // An unknown id and an alert out of reach both end in -1, so handlers give the same 404 and
    // the reply does not reveal that the alert exists.
    const qsizetype at = survAlertAt(desk, request.params.value(QStringLiteral("id")).toLongLong());
    const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
    return at >= 0 && caller && survReaches(server, *caller, desk.alerts.at(at)) ? at : -1;
}

// Current time in UTC with milliseconds, in the format survMatches parses back. Changing one side
// alone would break the date filters.
QString survNow() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Brings a setting into its stored shape: the given id replaces any id in the row, the type is
// upper-cased and the update is stamped with time and user. Both the JSON save and the CSV import
// go through here, so rules about stored rows belong here.
QJsonObject survSetting(const QJsonObject& row, qint64 id, const QString& user) {
    QJsonObject s = row;
    s.insert(QStringLiteral("id"), id);
    s.insert(QStringLiteral("type"), row.value(QLatin1String("type")).toString().toUpper());
    // An exchangeId overrides any exchangeName in the row and is then dropped, as settings are
    // matched by name. Without one the name stays untouched, which lets a partial edit keep the
    // stored exchange.
    if (row.contains(QLatin1String("exchangeId")))
        s.insert(QStringLiteral("exchangeName"), exchangeNameOf(row.value(QLatin1String("exchangeId")).toInteger()));
    s.remove(QStringLiteral("exchangeId"));
    s.insert(QStringLiteral("updatedAt"), survNow());
    s.insert(QStringLiteral("updatedByUsername"), user);
    // An existing createdAt survives later edits. The settings seeded by the desk's constructor
    // carry none, so they get theirs at their first edit.
    if (!s.contains(QLatin1String("createdAt")))
        s.insert(QStringLiteral("createdAt"), survNow());
    return s;
}

// The value columns a CSV of a type carries, in order.
QStringList survCsvColumns(const QString& type) {
    // The order is part of the file format: the import reads cells by position and the sample file
    // writes its header from the same list. Moving a name here changes how existing CSV files are
    // read.
    if (type == u"SAME_IP" || type == u"SAME_DEVICE" || type == u"HIGH_FREQUENCY")
        return {QStringLiteral("tradeFrequencyLimit")};
    if (type == u"GROUP_TRADING")
        return {QStringLiteral("qtyThreshold"), QStringLiteral("timeFrameSeconds")};
    if (type == u"SAME_TIME_TRADING" || type == u"OPPOSITE_TRADES")
        return {QStringLiteral("timeFrameSeconds")};
    if (type == u"PROFIT_PERCENT")
        return {QStringLiteral("profitPercentThreshold")};
    if (type == u"PNL_SURVEILLANCE")
        return {QStringLiteral("profitPercentThreshold"), QStringLiteral("lossPercentThreshold")};
    if (type == u"MARGIN_SURVEILLANCE")
        return {QStringLiteral("nearCallOffsetPct")};
    if (type == u"BTST_STBT")
        return {QStringLiteral("btstStartTime"), QStringLiteral("btstEndTime")};
    // A type not named above has no value columns, so its CSV rows hold just the exchange, the
    // symbol and an optional isActive.
    return {};
}

// Tells the import which cells become JSON numbers. The others stay text, so a qtyThreshold of 100
// is stored as "100".
bool survIntegerColumn(const QString& column) {
    return column == u"tradeFrequencyLimit" || column == u"timeFrameSeconds" || column == u"exchangeTimeGapSeconds";
}

} // namespace

SurveillanceDesk::SurveillanceDesk(QObject* parent) : QObject(parent) {
    // A new desk starts with two sample alerts and two SAME_IP settings, one per exchange, so the
    // listings are not empty before any trade. The counters and lists are not set here, so they
    // rely on the initial values in their declarations.
    raise(QStringLiteral("SAME_IP"), QStringLiteral("NSE"), QStringLiteral("RELIANCE"),
          QStringLiteral("Two accounts traded from one IP address"));
    raise(QStringLiteral("OPPOSITE_TRADES"), QStringLiteral("MCX"), QStringLiteral("GOLD"),
          QStringLiteral("Opposite trades within 30 seconds"));
    for (const char* exchange : {"NSE", "MCX"})
        settings.append(QJsonObject{{"id", nextSettingId++},
                                    {"type", "SAME_IP"},
                                    {"exchangeName", QLatin1String(exchange)},
                                    {"symbolName", ""},
                                    {"tradeFrequencyLimit", 2},
                                    {"isActive", true},
                                    {"updatedAt", survNow()},
                                    {"updatedByUsername", "superadmin"}});
}

// Builds a sample alert, appends it to the desk and returns a copy, so later edits to the result
// do not touch the stored one. It does not push anything. Clients, trade and details are the same
// fixed data for any type, which means a caller must reach profiles 5 and 6 to see it.
QJsonObject SurveillanceDesk::raise(const QString& type, const QString& exchange, const QString& symbol,
                                    const QString& message) {
    const qint64 id = nextAlertId++;
    const QJsonArray clients{
        QJsonObject{{"profileId", 5}, {"username", "client1"}, {"parentProfileId", 3}, {"parentUsername", "master1"}},
        QJsonObject{{"profileId", 6}, {"username", "client2"}, {"parentProfileId", 3}, {"parentUsername", "master1"}}};
    // The trade's ids are derived from the alert's id so that they differ between alerts: alert 7
    // gets trade 71, execution 701 and order 700.
    const QJsonArray trades{QJsonObject{{"id", id * 10 + 1},
                                        {"executionId", id * 100 + 1},
                                        {"orderId", id * 100},
                                        {"profileId", 5},
                                        {"username", "client1"},
                                        {"parentProfileId", 3},
                                        {"parentUsername", "master1"},
                                        {"exchangeName", exchange},
                                        {"symbolName", symbol},
                                        {"symbolTitle", symbol},
                                        {"side", "BUY"},
                                        {"quantity", "10"},
                                        {"price", "2450.5"},
                                        {"pnl", ""},
                                        {"comment", ""},
                                        {"deviceId", "device-a"},
                                        {"executionAt", survNow()}}};
    const QJsonObject alert{{"id", id},
                            {"alertType", type},
                            {"clients", clients},
                            {"createdAt", survNow()},
                            {"details", QJsonObject{{"ipAddress", "10.0.0.7"},
                                                    {"deviceId", "device-a"},
                                                    {"clientCount", 2},
                                                    {"timeFrameSeconds", 30},
                                                    {"buyClientCount", 1},
                                                    {"sellClientCount", 1}}},
                            {"exchange", exchange},
                            {"script", symbol},
                            {"symbolTitle", symbol},
                            {"message", message},
                            {"investigateStatus", "NEW"},
                            {"isRead", false},
                            {"trades", trades}};
    alerts.append(alert);
    return alert;
}

// Returns the server's desk, creating it on the first call. The server is its parent, so it also
// deletes it; callers must not delete the desk or keep the pointer beyond the server's life.
SurveillanceDesk* surveillanceDesk(SandboxServer& server) {
    auto* desk = server.findChild<SurveillanceDesk*>(QLatin1String(kDeskName), Qt::FindDirectChildrenOnly);
    if (!desk) {
        desk = new SurveillanceDesk(&server);
        // Without the name the next lookup would miss this desk and create another.
        desk->setObjectName(QLatin1String(kDeskName));
    }
    return desk;
}

// Sends one alert to the administrators' surveillance sockets; returns how many got it.
int pushSurveillanceAlert(SandboxServer& server, const QJsonObject& message) {
    // The text is built once and shared by the sockets. The alert must sit under "data", since
    // reach is judged from that object and not from the message around it.
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    int delivered = 0;
    for (QWebSocket* socket : server.sockets(QString::fromLatin1(SandboxServer::kSurveillanceStreamPath))) {
        // The token is asked at every alert: one that ended, or a deactivated user's, hears none.
        const std::optional<SandboxAccount> listener =
            liveCallerOf(server, QString::fromLatin1(socket->request().rawHeader("Authorization")));
        // A listener that fails a test is passed over for this alert, but its socket stays open.
        // The empty check has to come first because the other two dereference the listener.
        if (!listener || !isAdministratorRole(listener->role) ||
            !survReaches(server, *listener, message.value(QLatin1String("data")).toObject()))
            continue;
        socket->sendTextMessage(text);
        // Counts sockets, not people: an administrator with two open streams adds 2.
        ++delivered;
    }
    return delivered;
}

void registerSurveillanceRoutes(SandboxServer& server) {
    // The handlers run long after this function has returned, so they capture the two pointers by
    // value. Both stay valid as long as the server does, because the desk is its child.
    SurveillanceDesk* desk = surveillanceDesk(server);
    SandboxServer* srv = &server;
    watchTradingForSurveillance(server, desk);

    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/surveillance/modules/{code}"),
                    [desk, srv](const SandboxRequest& request) {
                        if (auto refused = survRefusal(request))
                            return *refused;
                        // The module code in the path is an alert type in any letter case. An
                        // alertType in the query still applies, so naming a different type there
                        // gives an empty page.
                        return survPage(survNewestFirst(survReachedAlerts(*srv, *desk, request), request,
                                                        request.params.value("code").toUpper()),
                                        request);
                    });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/surveillance/alerts"),
                    [desk, srv](const SandboxRequest& request) {
                        if (auto refused = survRefusal(request))
                            return *refused;
                        return survPage(survNewestFirst(survReachedAlerts(*srv, *desk, request), request), request);
                    });
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/surveillance/alerts/{id}/investigate"),
        [desk, srv](const SandboxRequest& request) {
            if (auto refused = survRefusal(request))
                return *refused;
            // The alert is looked up before the body is examined, so an unknown id gives 404 even
            // when the status is also wrong.
            const qsizetype at = survReachedAlertAt(*srv, *desk, request);
            if (at < 0)
                return SandboxReply::error(404, QStringLiteral("Alert not found."));
            const QJsonObject body = request.json();
            const QString status = body.value(QLatin1String("investigateStatus")).toString();
            // The match is exact and in upper case. A missing status reads as an empty string and
            // is refused too, before anything on the alert has changed.
            if (!QStringList{"NEW", "INVESTIGATING", "RESOLVED", "DISMISSED"}.contains(status))
                return SandboxReply::error(400, QStringLiteral("Unknown investigation status."));
            const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
            // The edits go to a copy that is written back as a whole, and the same object is
            // returned to the client. The caller can be dereferenced below because
            // survReachedAlertAt finds an alert only for a request with an account.
            QJsonObject alert = desk->alerts.at(at);
            alert.insert(QStringLiteral("investigateStatus"), status);
            // Inserting an undefined value removes the key in QJsonObject, so a request without a
            // comment clears the one from an earlier step instead of keeping it.
            alert.insert(QStringLiteral("investigateComment"), body.value(QLatin1String("investigateComment")));
            alert.insert(QStringLiteral("investigatedAt"), survNow());
            alert.insert(QStringLiteral("investigatedBy"), caller->id);
            alert.insert(QStringLiteral("updatedAt"), survNow());
            alert.insert(QStringLiteral("updatedBy"), caller->id);
            alert.insert(QStringLiteral("updatedByUsername"), caller->userName);
            desk->alerts[at] = alert;
            return SandboxReply::ok(QJsonObject{{"alert", alert}}, QStringLiteral("Alert investigation updated."));
        });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/surveillance/alerts/read-all"),
                    [desk, srv](const SandboxRequest& request) {
                        if (auto refused = survRefusal(request))
                            return *refused;
                        const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
                        int updated = 0;
                        // Goes over the whole desk and ignores list filters in the query. Alerts
                        // already read or out of reach are neither changed nor counted, so
                        // repeating the call with no new alerts answers 0.
                        for (QJsonObject& alert : desk->alerts)
                            if (!alert.value(QLatin1String("isRead")).toBool() && survReaches(*srv, *caller, alert)) {
                                alert.insert(QStringLiteral("isRead"), true);
                                ++updated;
                            }
                        return SandboxReply::ok(QJsonObject{{"updatedCount", updated}});
                    });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/surveillance/alerts/{id}/read"),
                    [desk, srv](const SandboxRequest& request) {
                        if (auto refused = survRefusal(request))
                            return *refused;
                        const qsizetype at = survReachedAlertAt(*srv, *desk, request);
                        if (at < 0)
                            return SandboxReply::error(404, QStringLiteral("Alert not found."));
                        // Must be taken before the flag is set, as the reply tells whether this
                        // call changed anything: 1 the first time, 0 on a repeat.
                        const bool wasUnread = !desk->alerts.at(at).value(QLatin1String("isRead")).toBool();
                        desk->alerts[at].insert(QStringLiteral("isRead"), true);
                        return SandboxReply::ok(QJsonObject{{"updatedCount", wasUnread ? 1 : 0}});
                    });

    // Settings per type.
    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/surveillance/settings/type/{type}"),
        [desk](const SandboxRequest& request) {
            if (auto refused = survRefusal(request))
                return *refused;
            const QString type = request.params.value("type").toUpper();
            // An exchange or symbol that cannot be resolved leaves the list unfiltered on that
            // point, unlike in the alert filters.
            const QString exchange = exchangeNameOf(survQueryId(request, "exchangeId"));
            const CatalogueSymbol* symbol = catalogueSymbolById(survQueryId(request, "symbolId"));
            QJsonArray rows;
            for (const QJsonObject& s : desk->settings) {
                if (s.value(QLatin1String("type")).toString() != type)
                    continue;
                if (!exchange.isEmpty() && s.value(QLatin1String("exchangeName")).toString() != exchange)
                    continue;
                // Compares names exactly, so asking for a symbol leaves out the exchange-wide rows
                // with an empty symbolName, even where such a row is the one that governs the
                // symbol.
                if (symbol && s.value(QLatin1String("symbolName")).toString() != symbol->symbol)
                    continue;
                rows.append(s);
            }
            return SandboxReply::ok(QJsonObject{
                {"type", type}, {"requestType", type}, {"scope", "ALL"}, {"count", rows.size()}, {"settings", rows}});
        });
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/surveillance/settings"),
                    [desk](const SandboxRequest& request) {
                        if (auto refused = survRefusal(request))
                            return *refused;
                        const QString user = SandboxAccounts::fromRequest(request)->userName;
                        const QJsonValue rows = request.json().value(QLatin1String("settings"));
                        if (!rows.isArray() || rows.toArray().isEmpty())
                            return SandboxReply::error(400, QStringLiteral("No settings to save."));
                        int stored = 0;
                        for (const QJsonValue& value : rows.toArray()) {
                            const QJsonObject row = value.toObject();
                            // Decides between edit and insert: a positive id found on the desk
                            // edits that row. Without an id, or with one the desk does not know,
                            // the row is added under a fresh id and the sent id is dropped.
                            const qint64 id = row.value(QLatin1String("id")).toInteger();
                            bool replaced = false;
                            for (QJsonObject& s : desk->settings)
                                if (id > 0 && s.value(QLatin1String("id")).toInteger() == id) {
                                    // The sent fields are laid over the stored ones, so a partial
                                    // row is enough. With a stored limit of 2, sending just the id
                                    // and isActive false switches the setting off and keeps the 2.
                                    QJsonObject merged = s;
                                    for (auto it = row.begin(); it != row.end(); ++it)
                                        merged.insert(it.key(), it.value());
                                    s = survSetting(merged, id, user);
                                    replaced = true;
                                }
                            // Appending waits until the loop over the settings is done, since
                            // growing the list inside it could invalidate the references being
                            // walked.
                            if (!replaced)
                                desk->settings.append(survSetting(row, desk->nextSettingId++, user));
                            ++stored;
                        }
                        return SandboxReply::ok(QJsonObject{{"upsertedCount", stored}});
                    });
    server.addRoute(QStringLiteral("DELETE"), QStringLiteral("/api/v1/surveillance/settings"),
                    [desk](const SandboxRequest& request) {
                        if (auto refused = survRefusal(request))
                            return *refused;
                        QList<qint64> ids;
                        // The ids must be JSON numbers, as toInteger gives 0 for text such as "3".
                        // A missing or empty list deletes nothing and still answers with a count
                        // of 0.
                        for (const QJsonValue& id : request.json().value(QLatin1String("ids")).toArray())
                            ids.append(id.toInteger());
                        // The count comes from the change in size, so unknown and repeated ids do
                        // not inflate it: ids 3, 3 and 99 with only setting 3 stored give 1.
                        const qsizetype before = desk->settings.size();
                        desk->settings.removeIf([&ids](const QJsonObject& s) {
                            return ids.contains(s.value(QLatin1String("id")).toInteger());
                        });
                        return SandboxReply::ok(QJsonObject{{"deletedCount", int(before - desk->settings.size())}});
                    });
    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/surveillance/settings/type/{type}/import"),
        [desk](const SandboxRequest& request) {
            if (auto refused = survRefusal(request))
                return *refused;
            const QString type = request.params.value("type").toUpper();
            const auto parts = multipartParts(request);
            const auto file = parts.constFind(QStringLiteral("file"));
            if (file == parts.constEnd())
                return SandboxReply::error(400, QStringLiteral("A \"file\" part is required."));
            // Tested as a prefix so that a media type with parameters, such as "text/csv;
            // charset=utf-8", is accepted.
            if (!file->mediaType.startsWith(QLatin1String("text/csv")))
                return SandboxReply::error(415, QStringLiteral("Only CSV files are accepted."));
            const QStringList columns = survCsvColumns(type);
            const QString user = SandboxAccounts::fromRequest(request)->userName;
            int imported = 0;
            const QList<QByteArray> lines = file->content.split('\n');
            // Starts at 1 because the first line is the header, which is skipped without being
            // checked. Columns therefore count by position, whatever the header calls them.
            for (qsizetype i = 1; i < lines.size(); ++i) {
                // Trimming the line also removes the carriage return of files with Windows line
                // ends. Cells are split at each comma and quotes have no special meaning, so a
                // value cannot contain a comma.
                const QStringList cells = QString::fromUtf8(lines.at(i)).trimmed().split(u',');
                // Lines that are too short or name no exchange are skipped without an error, which
                // also covers the empty piece after a final line break. They show only as a lower
                // importedCount.
                if (cells.size() < 2 + columns.size() || cells.at(0).trimmed().isEmpty())
                    continue;
                QJsonObject row{
                    {"type", type}, {"exchangeName", cells.at(0).trimmed()}, {"symbolName", cells.at(1).trimmed()}};
                for (qsizetype c = 0; c < columns.size(); ++c) {
                    const QString cell = cells.at(2 + c).trimmed();
                    row.insert(columns.at(c),
                               survIntegerColumn(columns.at(c)) ? QJsonValue(cell.toLongLong()) : QJsonValue(cell));
                }
                // The active flag is an optional last cell, and only the exact text "false" turns
                // it off. For PNL_SURVEILLANCE with its two value columns, "NSE,,10,8" has four
                // cells and is active, while a fifth cell "false" makes it inactive.
                row.insert(QStringLiteral("isActive"),
                           cells.size() <= 2 + columns.size() || cells.at(2 + columns.size()).trimmed() != u"false");
                // Imported rows are appended under new ids and not matched against stored ones, so
                // importing a file twice stores its rows twice.
                desk->settings.append(survSetting(row, desk->nextSettingId++, user));
                ++imported;
            }
            return SandboxReply::ok(QJsonObject{{"importedCount", imported}},
                                    QStringLiteral("Imported %1 settings.").arg(imported));
        });
    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/surveillance/settings/type/{type}/sample.csv"),
                    [](const SandboxRequest& request) {
                        if (auto refused = survRefusal(request))
                            return *refused;
                        // Builds a header and one example row from the column list the import
                        // uses, so the two agree in order. SAME_IP gives
                        // "exchangeName,symbolName,tradeFrequencyLimit,isActive" and
                        // "NSE,RELIANCE,1,true".
                        const QString type = request.params.value("type").toUpper();
                        QStringList header{QStringLiteral("exchangeName"), QStringLiteral("symbolName")};
                        header += survCsvColumns(type);
                        header.append(QStringLiteral("isActive"));
                        SandboxReply reply;
                        reply.contentType = "text/csv";
                        reply.body = (header.join(u',') + QStringLiteral("\nNSE,RELIANCE") +
                                      QString(QStringLiteral(",1")).repeated(int(survCsvColumns(type).size())) +
                                      QStringLiteral(",true\n"))
                                         .toUtf8();
                        return reply;
                    });

    // Test control: stores alerts and pushes them on the stream in the asked form.
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/test/surveillance/alerts"),
                    [desk, srv](const SandboxRequest& request) {
                        const QString type = request.query.queryItemValue(QStringLiteral("type")).isEmpty()
                                                 ? QStringLiteral("SAME_IP")
                                                 : request.query.queryItemValue(QStringLiteral("type"));
                        const int count = survQueryInt(request, "count", 1);
                        const QString form = request.query.queryItemValue(QStringLiteral("form"));
                        int delivered = 0;
                        for (int i = 0; i < count; ++i) {
                            // The message reads nextAlertId while the arguments are evaluated,
                            // before raise advances it, so "Live alert 12" is the alert with id
                            // 12. The forms below alter the returned copy alone; the stored alert
                            // keeps its id.
                            QJsonObject alert =
                                desk->raise(type.toUpper(), QStringLiteral("NSE"), QStringLiteral("TCS"),
                                            QStringLiteral("Live alert %1").arg(desk->nextAlertId));
                            if (form == u"noid")
                                alert.remove(QStringLiteral("id"));
                            // The key depends on the type alone, so all alerts of one such call
                            // share it, giving a client several messages to recognise as one.
                            if (form == u"dedup") {
                                alert.remove(QStringLiteral("id"));
                                alert.insert(QStringLiteral("dedupKey"), QStringLiteral("dedup-%1").arg(type));
                            }
                            // The alert is copied into the message here, so changes to its fields
                            // have to come before this line. The form then picks whether the
                            // envelope is marked by "type" or by "event".
                            QJsonObject message{{"data", alert}};
                            if (form == u"typed")
                                message.insert(QStringLiteral("type"), QStringLiteral("SURVEILLANCE_ALERT"));
                            else
                                message.insert(QStringLiteral("event"), QStringLiteral("surveillance_alert"));
                            // Alerts go to the sockets of administrators only.
                            delivered += pushSurveillanceAlert(*srv, message);
                        }
                        // "delivered" adds up over alerts and sockets: three alerts to two
                        // listening administrators, with one socket each, give 6.
                        return SandboxReply::ok(QJsonObject{{"stored", count}, {"delivered", delivered}});
                    });
}

} // namespace brakenvale::sandbox
