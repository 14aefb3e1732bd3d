/*
 * Answers the administrator's symbol group routes from a GroupDesk, a child object of the server
 * that holds the groups and the limits written for their symbols. A request first passes the scope
 * helpers, which check the caller, seed the desk and find the exchange and group; the test control
 * route skips them. Symbol records are not stored: they are built anew for a read from the
 * catalogue or generated names, and the written limits are laid over them. The free functions give
 * other code the same groups and records without a request. Pointers handed between the helpers
 * point into lists, so those lists must outlive them and stay unchanged meanwhile.
 */
#include "sandbox/group_routes.h"

#include "sandbox/activity_log_routes.h"
#include "sandbox/multipart_form.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/users_routes.h"

#include <QJsonArray>
#include <QPointer>

#include <algorithm>

namespace brakenvale::sandbox {

namespace {

// The desk is found again by this object name, so the constructor and the lookup must use the same
// one.
constexpr char kGroupDeskName[] = "group_desk";
// The cap holds both for building a full symbol list and for counting positions in
// groupSymbolLimits; the two must agree on which symbols belong to a group.
constexpr int kGroupSymbolCap = 1200;

// Returns copies, so a caller that keeps a pointer from groupExchange must keep this list in a
// variable too.
QList<CatalogueExchange> groupExchangesOf(const SandboxServer& server) {
    QList<CatalogueExchange> out;
    for (const CatalogueExchange& e : catalogueListedExchanges(server))
        if (!e.deleted)
            out.append(e);
    return out;
}

// Ids are compared as text, so a path value needs no parsing and "011" does not match exchange 11.
// The result points into the list passed in; null when no id matches.
const CatalogueExchange* groupExchange(const QList<CatalogueExchange>& exchanges, const QString& id) {
    for (const CatalogueExchange& e : exchanges)
        if (QString::number(e.id) == id)
            return &e;
    return nullptr;
}

// Runs once per desk. The flag, not an empty list, marks it as done, so deleted groups do not come
// back, and an exchange first listed after the seeding gets no groups here.
void seedGroups(GroupDesk& desk, const QList<CatalogueExchange>& exchanges) {
    if (desk.seeded)
        return;
    desk.seeded = true;
    for (const CatalogueExchange& exchange : exchanges) {
        if (exchange.binary)
            continue;
        // Group names leave out the slash: CE/PE gives CEPE_X and CEPE_2X.
        QString code = exchange.name;
        code.remove(u'/');
        if (exchange.name == u"NSE") {
            desk.groups.append({11, exchange.id, QStringLiteral("NSE_X"), true, false});
            // For n = 2 to 5 this gives ids 12 to 15, named NSE_2X to NSE_5X, following the
            // default group 11.
            for (int n = 2; n <= 5; ++n)
                desk.groups.append({10 + n, exchange.id, QStringLiteral("NSE_%1X").arg(n), false, false});
            continue;
        }
        // Ids derive from the exchange: exchange 3 gets 301 and 302. MCX starts without a default
        // group, so asking groupOfExchange for its default finds none until a save sets one.
        desk.groups.append(
            {exchange.id * 100 + 1, exchange.id, code + QStringLiteral("_X"), exchange.name != u"MCX", false});
        desk.groups.append({exchange.id * 100 + 2, exchange.id, code + QStringLiteral("_2X"), false, false});
    }
}

// The audit fields are constants, so an update does not move "updated_at".
QJsonObject groupRecord(const GroupDesk::StoredGroup& g) {
    return QJsonObject{{"id", g.id},
                       {"exchange_id", g.exchangeId},
                       {"name", g.name},
                       {"is_default", g.isDefault},
                       {"is_hidden", g.isHidden},
                       {"updated_at", "2026-01-05T08:30:00Z"},
                       {"updated_by", QJsonObject{{"username", "superadmin"}}},
                       {"created_by", QJsonObject{{"first_name", "Super"}, {"last_name", "Admin"}}}};
}

// The group must belong to the exchange: a valid id under another exchange gives null, which the
// routes answer with 404. The pointer goes into the desk's list and may dangle once a group is
// added or removed.
GroupDesk::StoredGroup* storedGroup(GroupDesk& desk, qint64 exchangeId, const QString& groupId) {
    for (GroupDesk::StoredGroup& g : desk.groups)
        if (g.exchangeId == exchangeId && QString::number(g.id) == groupId)
            return &g;
    return nullptr;
}

// The record of the n-th symbol (from 1) of a group, with the limits written for it.
QJsonObject groupSymbolRecord(const GroupDesk::StoredGroup& group, const GroupDesk& desk, int n, qint64 id,
                              const QString& name, qint64 lotSize) {
    // The seeded quantity limit depends on the position: the third symbol starts at 1003. Callers
    // must therefore count n alike, or the same symbol would show different limits.
    QJsonObject record{{"id", id},
                       {"symbol_name", name},
                       {"symbol_title", name},
                       {"type", "QUANTITY"},
                       {"quantity_max", 1000 + n},
                       {"lot_max", 50},
                       {"break_quantity", 100},
                       {"break_up_lot", 5},
                       {"lot_size", lotSize},
                       {"updated_at", "2026-01-05T08:30:00Z"},
                       {"updated_by", QJsonObject{{"username", "superadmin"}}}};
    // Written limits are keyed by group and symbol id, such as "11/205", so the same symbol can
    // have other limits in another group. Without an entry the object is empty and the seeded
    // values stay.
    const QJsonObject limits = desk.symbolLimits.value(QString::number(group.id) + u'/' + QString::number(id));
    for (auto it = limits.begin(); it != limits.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

// The group's symbols: the exchange's catalogue symbols, else generated ones, at most 1,200.
QList<QJsonObject> groupSymbolRecords(const CatalogueExchange& exchange, const GroupDesk::StoredGroup& group,
                                      const GroupDesk& desk) {
    QList<QJsonObject> out;
    const auto add = [&](qint64 id, const QString& name, qint64 lotSize) {
        // The position is taken from the list's size before the append, so the first record gets n
        // = 1.
        out.append(groupSymbolRecord(group, desk, int(out.size()) + 1, id, name, lotSize));
    };
    for (const CatalogueSymbol& s : catalogueSymbols())
        if (s.exchangeId == exchange.id && out.size() < kGroupSymbolCap)
            add(s.id, s.symbol, s.lotSize);
    // Generated symbols stand in only when the catalogue has none for the exchange. For exchange 7
    // the ids run from 70001 and the names end in 0001, 0002 and so on; at most 1,200 are made, so
    // the ids stay clear of exchange 8's, which start at 80001.
    if (out.isEmpty()) {
        QString code = exchange.name;
        code.remove(u'/');
        const int count = exchange.name == u"CE/PE" ? kGroupSymbolCap : 300;
        for (int i = 1; i <= count; ++i)
            add(exchange.id * 10000 + i, code + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), 1);
    }
    return out;
}

// Reads a limit from a JSON number or from text, since import cells arrive as strings. 5.0 and "
// 50 " are taken; 2.5, -1, "5.0", an empty string and a missing field give none.
std::optional<qint64> groupLimit(const QJsonValue& value) {
    // A fraction fails here because its integer reading differs from the number itself.
    if (value.isDouble() && value.toDouble() == double(value.toInteger()) && value.toInteger() >= 0)
        return value.toInteger();
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        if (ok && parsed >= 0)
            return parsed;
    }
    return std::nullopt;
}

// The order is also that of the import's columns: key k is read from cell k + 1, after the symbol
// name. Reordering the keys would put imported values under the wrong limits.
const char* const kGroupLimitKeys[] = {"quantity_max", "lot_max", "break_quantity", "break_up_lot"};

} // namespace

GroupDesk::GroupDesk(QObject* parent) : QObject(parent) {
    setObjectName(QLatin1String(kGroupDeskName));
}

// Null until registerGroupRoutes has created the desk.
GroupDesk* groupDesk(SandboxServer& server) {
    return server.findChild<GroupDesk*>(QLatin1String(kGroupDeskName));
}

// Returns a copy, which stays valid when the desk changes later.
std::optional<GroupDesk::StoredGroup> groupOfExchange(SandboxServer& server, qint64 exchangeId, qint64 groupId) {
    GroupDesk* desk = groupDesk(server);
    if (!desk)
        return std::nullopt;
    // Seeding here as well lets this work before the first request has reached a group route.
    seedGroups(*desk, groupExchangesOf(server));
    // A positive id must match exactly; 0 or less picks the default, which on a freshly seeded NSE
    // is group 11.
    for (const GroupDesk::StoredGroup& g : desk->groups)
        if (g.exchangeId == exchangeId && (groupId > 0 ? g.id == groupId : g.isDefault))
            return g;
    return std::nullopt;
}

QList<QJsonObject> groupSymbolList(SandboxServer& server, qint64 exchangeId, qint64 groupId) {
    const std::optional<GroupDesk::StoredGroup> group = groupOfExchange(server, exchangeId, groupId);
    const QList<CatalogueExchange> exchanges = groupExchangesOf(server);
    const CatalogueExchange* exchange = groupExchange(exchanges, QString::number(exchangeId));
    // A found group also proves that the desk exists, so the last line can dereference it. The
    // exchange is checked on its own because its groups stay in the desk after it has left the
    // catalogue's list.
    if (!group || !exchange)
        return {};
    return groupSymbolRecords(*exchange, *group, *groupDesk(server));
}

// Builds just the one record instead of the whole list.
std::optional<QJsonObject> groupSymbolLimits(SandboxServer& server, qint64 exchangeId, qint64 groupId,
                                             qint64 symbolId) {
    const std::optional<GroupDesk::StoredGroup> group = groupOfExchange(server, exchangeId, groupId);
    if (!group)
        return std::nullopt;
    // Counts the exchange's symbols in catalogue order, as groupSymbolRecords does, so the seeded
    // quantity limit comes out the same in both.
    int n = 0;
    for (const CatalogueSymbol& s : catalogueSymbols()) {
        if (s.exchangeId != exchangeId)
            continue;
        // The count rises before the id is compared: the 1,200th symbol can still match, the
        // 1,201st ends the search.
        if (++n > kGroupSymbolCap)
            break;
        if (s.id == symbolId)
            return groupSymbolRecord(*group, *groupDesk(server), n, s.id, s.symbol, s.lotSize);
    }
    return std::nullopt;
}

void registerGroupRoutes(SandboxServer& server) {
    GroupDesk* existing = groupDesk(server);
    // A second registration reuses the desk and its data. The server owns a new one; the guarded
    // pointer turns null if the desk is destroyed before the handlers, which then answer 410.
    QPointer<GroupDesk> desk(existing ? existing : new GroupDesk(&server));
    SandboxServer* owner = &server;

    // The caller, the exchange and the seeded desk of a group route (and the group, for a route
    // of one); a reply when one is missing.
    struct Scope {
        const CatalogueExchange* exchange = nullptr;
        const GroupDesk::StoredGroup* group = nullptr;
        std::optional<SandboxReply> refusal;
    };
    // The list is filled through a reference because the returned exchange points into it: the
    // handler must keep it alive as long as it uses the scope. The checks run in the order 401,
    // 410, 404.
    auto scope = [owner, desk](const SandboxRequest& request, QList<CatalogueExchange>& exchanges) {
        Scope out;
        if (!SandboxAccounts::fromRequest(request)) {
            out.refusal = SandboxReply::error(401, QStringLiteral("Unauthorized"));
            return out;
        }
        if (!desk) {
            out.refusal = SandboxReply::error(410, QStringLiteral("Gone"));
            return out;
        }
        exchanges = groupExchangesOf(*owner);
        seedGroups(*desk, exchanges);
        // The overview route has no exchange in its path, so there the pointer stays null without
        // a refusal.
        if (request.params.contains(QStringLiteral("exchange"))) {
            out.exchange = groupExchange(exchanges, request.params.value(QStringLiteral("exchange")));
            if (!out.exchange)
                out.refusal = SandboxReply::error(404, QStringLiteral("Exchange not found."));
        }
        return out;
    };
    // Fit only for routes with both an exchange and a group in the path: without the exchange
    // parameter, scope refuses nothing and the pointer dereferenced below would be null.
    auto groupScope = [scope, desk](const SandboxRequest& request, QList<CatalogueExchange>& exchanges) {
        Scope out = scope(request, exchanges);
        if (out.refusal)
            return out;
        out.group = storedGroup(*desk, out.exchange->id, request.params.value(QStringLiteral("group")));
        if (!out.group)
            out.refusal = SandboxReply::error(404, QStringLiteral("Group not found."));
        return out;
    };

    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/groups/overview"),
                    [scope, desk](const SandboxRequest& request) {
                        QList<CatalogueExchange> exchanges;
                        const Scope s = scope(request, exchanges);
                        if (s.refusal)
                            return *s.refusal;
                        // A cursor page of "limit" exchanges: "cursor" is where the page starts,
                        // "next_cursor" where the next one does (null after the last).
                        bool limited = false;
                        // A missing, unreadable, zero or negative limit means 100, and 900 is cut
                        // to 500.
                        const int asked = request.query.queryItemValue(QStringLiteral("limit")).toInt(&limited);
                        const qsizetype limit = limited && asked > 0 ? std::min(asked, 500) : 100;
                        // The cursor is an offset into the exchange list; a negative or unreadable
                        // one starts at 0.
                        const qsizetype start =
                            std::max(0, request.query.queryItemValue(QStringLiteral("cursor")).toInt());
                        // A cursor beyond the last exchange makes end smaller than start, so the
                        // loop does not run and the page is empty with a null cursor.
                        const qsizetype end = std::min<qsizetype>(exchanges.size(), start + limit);
                        QJsonArray items;
                        for (qsizetype at = start; at < end; ++at) {
                            const CatalogueExchange& e = exchanges.at(at);
                            QJsonArray groups;
                            for (const GroupDesk::StoredGroup& g : desk->groups)
                                if (g.exchangeId == e.id)
                                    groups.append(groupRecord(g));
                            items.append(QJsonObject{{"exchange_id", e.id},
                                                     {"exchange_name", e.name},
                                                     {"group_count", groups.size()},
                                                     {"groups", groups},
                                                     {"updated_at", "2026-01-05T08:30:00Z"},
                                                     {"updated_by", QJsonObject{{"username", "superadmin"}}}});
                        }
                        // With 7 exchanges and a limit of 3 the pages name "3", then "6", then
                        // null.
                        const QJsonValue next =
                            end < exchanges.size() ? QJsonValue(QString::number(end)) : QJsonValue(QJsonValue::Null);
                        return SandboxReply::ok(QJsonObject{{"items", items}, {"next_cursor", next}});
                    });

    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/groups/{exchange}/groups"),
                    [scope, desk](const SandboxRequest& request) {
                        QList<CatalogueExchange> exchanges;
                        const Scope s = scope(request, exchanges);
                        if (s.refusal)
                            return *s.refusal;
                        QJsonArray groups;
                        for (const GroupDesk::StoredGroup& g : desk->groups)
                            if (g.exchangeId == s.exchange->id)
                                groups.append(groupRecord(g));
                        // Taken before the list is cut, so a limit of 2 on NSE's five seeded
                        // groups answers two groups and a total of 5.
                        const qsizetype total = groups.size();
                        bool limited = false;
                        const int limit = request.query.queryItemValue(QStringLiteral("limit")).toInt(&limited);
                        // Without a positive limit the whole list is answered.
                        while (limited && limit > 0 && groups.size() > limit)
                            groups.removeLast();
                        return SandboxReply::ok(QJsonObject{{"groups", groups},
                                                            {"meta", QJsonObject{{"total", total}}},
                                                            {"next_cursor", QJsonValue::Null}});
                    });

    // Create and update share the checks: a name, unique in the exchange; one default.
    auto saveGroup = [&server, scope, desk](const SandboxRequest& request, bool create) {
        QList<CatalogueExchange> exchanges;
        const Scope s = scope(request, exchanges);
        if (s.refusal)
            return *s.refusal;
        // Stays null for a create; that null tells the two cases apart in the rest of the handler.
        GroupDesk::StoredGroup* target = nullptr;
        if (!create) {
            target = storedGroup(*desk, s.exchange->id, request.params.value(QStringLiteral("group")));
            if (!target)
                return SandboxReply::error(404, QStringLiteral("Group not found."));
        }
        const QJsonObject body = request.json();
        const QString name = body.value(QLatin1String("name")).toString().trimmed();
        if (name.isEmpty())
            return SandboxReply::error(422, QStringLiteral("Group name is required."));
        // An update may keep its own name, as its own entry is passed over. Case is ignored, so
        // "nse_x" clashes with NSE_X; the same name on another exchange is no clash.
        for (const GroupDesk::StoredGroup& g : desk->groups)
            if (g.exchangeId == s.exchange->id && &g != target && g.name.compare(name, Qt::CaseInsensitive) == 0)
                return SandboxReply::error(409, QStringLiteral("A group named %1 already exists.").arg(name));
        // The id is drawn after the checks, so a refused create uses none up. The changes go to a
        // copy first, and the stored group is overwritten at the end.
        GroupDesk::StoredGroup saved = target ? *target : GroupDesk::StoredGroup{desk->nextGroupId++, s.exchange->id};
        saved.name = name;
        // Both flags are replaced on each save: an update whose body leaves one out sets it to
        // false.
        saved.isDefault = body.value(QLatin1String("is_default")).toBool(false);
        saved.isHidden = body.value(QLatin1String("is_hidden")).toBool(false);
        // Clears the flag on the whole exchange before the copy, which still holds true, is
        // stored. Making group 12 the default thus takes it from group 11 and leaves exactly one.
        if (saved.isDefault)
            for (GroupDesk::StoredGroup& g : desk->groups)
                if (g.exchangeId == s.exchange->id)
                    g.isDefault = false;
        if (target)
            recordBackOfficeEdit(server, QStringLiteral("group"), {}, target->name, groupRecord(*target), request);
        // An updated group keeps its place in the list, while a new one goes to the end; replies
        // follow that order.
        if (target)
            *storedGroup(*desk, s.exchange->id, QString::number(saved.id)) = saved;
        else
            desk->groups.append(saved);
        return SandboxReply::ok(groupRecord(saved),
                                create ? QStringLiteral("Group created.") : QStringLiteral("Group updated."));
    };
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/admin/groups/{exchange}/groups"),
                    [saveGroup](const SandboxRequest& request) { return saveGroup(request, true); });
    server.addRoute(QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/groups/{exchange}/groups/{group}"),
                    [saveGroup](const SandboxRequest& request) { return saveGroup(request, false); });

    server.addRoute(QStringLiteral("DELETE"), QStringLiteral("/api/v1/admin/groups/{exchange}/groups/{group}"),
                    [scope, desk](const SandboxRequest& request) {
                        QList<CatalogueExchange> exchanges;
                        const Scope s = scope(request, exchanges);
                        if (s.refusal)
                            return *s.refusal;
                        const QString id = request.params.value(QStringLiteral("group"));
                        // Matches the exchange as well as the id, and keeps the order of the
                        // remaining groups. When nothing matched, the result is the end of the
                        // list and the answer is 404.
                        const auto gone = std::remove_if(
                            desk->groups.begin(), desk->groups.end(), [&](const GroupDesk::StoredGroup& g) {
                                return g.exchangeId == s.exchange->id && QString::number(g.id) == id;
                            });
                        if (gone == desk->groups.end())
                            return SandboxReply::error(404, QStringLiteral("Group not found."));
                        // Limits written for the group stay in the desk under its id. New ids only
                        // count upwards, so no later group picks them up.
                        desk->groups.erase(gone, desk->groups.end());
                        return SandboxReply::ok(QJsonObject{}, QStringLiteral("Group deleted."));
                    });

    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/admin/groups/{exchange}/groups/{group}/symbols"),
        [groupScope, desk](const SandboxRequest& request) {
            QList<CatalogueExchange> exchanges;
            const Scope s = groupScope(request, exchanges);
            if (s.refusal)
                return *s.refusal;
            const GroupDesk::StoredGroup* group = s.group;
            const auto [page, size] = request.pageAsked(500);
            // While the test switch is on, any page number answers a full page and no total, so a
            // client that reads until a short page never finishes. Page 3 begins with id 3001.
            if (desk->endlessSymbolPages) {
                QJsonArray records;
                for (int i = 1; i <= size; ++i)
                    records.append(
                        QJsonObject{{"id", qint64(page) * 1000 + i},
                                    {"symbol_name", QStringLiteral("ENDLESS%1").arg(qint64(page) * 1000 + i)}});
                return SandboxReply::ok(QJsonObject{{"records", records}});
            }
            // The whole list is built before the page is cut, because the total covers all symbols
            // of the group.
            const QList<QJsonObject> all = groupSymbolRecords(*s.exchange, *group, *desk);
            const QJsonArray records = sandboxPageRows(all, page, size);
            return SandboxReply::ok(QJsonObject{
                {"records", records}, {"totalRecordCount", all.size()}, {"pageNumber", page}, {"pageSize", size}});
        });

    server.addRoute(
        QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/groups/{exchange}/groups/{group}/symbols/{symbol}"),
        [groupScope, desk](const SandboxRequest& request) {
            QList<CatalogueExchange> exchanges;
            const Scope s = groupScope(request, exchanges);
            if (s.refusal)
                return *s.refusal;
            const GroupDesk::StoredGroup* group = s.group;
            const QString symbolId = request.params.value(QStringLiteral("symbol"));
            // The path's text is compared with each id's decimal form. Only a match gets further,
            // so the text can serve as the storage key below and equals the one groupSymbolRecord
            // looks up.
            bool known = false;
            for (const QJsonObject& record : groupSymbolRecords(*s.exchange, *group, *desk))
                known = known || QString::number(record.value(QLatin1String("id")).toInteger()) == symbolId;
            if (!known)
                return SandboxReply::error(404, QStringLiteral("Symbol not found in the group."));
            const QJsonObject body = request.json();
            QJsonObject limits;
            // All four limits are required. They are gathered in a local object, so a bad one is
            // refused with 422 before anything is stored.
            for (const char* key : kGroupLimitKeys) {
                const std::optional<qint64> value = groupLimit(body.value(QLatin1String(key)));
                if (!value)
                    return SandboxReply::error(
                        422, QStringLiteral("%1 must be a whole number of at least 0.").arg(QLatin1String(key)));
                limits.insert(QLatin1String(key), *value);
            }
            // Replaces the earlier entry as a whole.
            desk->symbolLimits[QString::number(group->id) + u'/' + symbolId] = limits;
            return SandboxReply::ok(QJsonObject{}, QStringLiteral("Symbol updated."));
        });

    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/admin/groups/{exchange}/groups/{group}/symbols/import-csv"),
        [groupScope, desk](const SandboxRequest& request) {
            QList<CatalogueExchange> exchanges;
            const Scope s = groupScope(request, exchanges);
            if (s.refusal)
                return *s.refusal;
            const GroupDesk::StoredGroup* group = s.group;
            const MultipartForm parts = multipartParts(request);
            if (!parts.contains(QStringLiteral("file")) || parts.value(QStringLiteral("file")).content.isEmpty())
                return SandboxReply::error(422, QStringLiteral("A file is required."));
            // Rows name symbols while limits are stored by id. The lookup is exact, case included.
            QHash<QString, qint64> idByName;
            for (const QJsonObject& record : groupSymbolRecords(*s.exchange, *group, *desk))
                idByName.insert(record.value(QLatin1String("symbol_name")).toString(),
                                record.value(QLatin1String("id")).toInteger());
            const QStringList lines =
                QString::fromUtf8(parts.value(QStringLiteral("file")).content).split(u'\n', Qt::SkipEmptyParts);
            QJsonArray errors;
            int imported = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) { // the first line is the header
                // Trimming the line also drops the carriage return of files with CRLF line ends.
                QStringList cells = lines[i].trimmed().split(u',');
                for (QString& cell : cells) {
                    cell = cell.trimmed();
                    // Takes off the enclosing quotes and halves doubled ones. The size check
                    // leaves a cell of a single quote mark alone, since that one mark would count
                    // as both start and end.
                    if (cell.size() >= 2 && cell.startsWith(u'"') && cell.endsWith(u'"'))
                        cell = cell.mid(1, cell.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
                    // A leading apostrophe is dropped after the quotes are gone, so '100 reads as
                    // 100 whether quoted or not.
                    if (cell.startsWith(u'\''))
                        cell.remove(0, 1);
                }
                const auto error = [&](const QString& message) {
                    errors.append(QJsonObject{{"line", int(i + 1)}, {"message", message}});
                };
                // Cells after the fifth are ignored.
                if (cells.size() < 5) {
                    error(QStringLiteral("Expected 5 columns."));
                    continue;
                }
                if (!idByName.contains(cells[0])) {
                    error(QStringLiteral("Unknown symbol %1.").arg(cells[0]));
                    continue;
                }
                QJsonObject limits;
                bool readable = true;
                // Stops at the first unreadable limit; the row is then reported and none of its
                // values are stored.
                for (int k = 0; k < 4 && readable; ++k) {
                    const std::optional<qint64> value = groupLimit(QJsonValue(cells[k + 1]));
                    readable = value.has_value();
                    if (value)
                        limits.insert(QLatin1String(kGroupLimitKeys[k]), *value);
                }
                if (!readable) {
                    error(QStringLiteral("Limits must be whole numbers of at least 0."));
                    continue;
                }
                // Rows take effect one by one: those already written stay when a later one is
                // refused. If a symbol appears twice, the last row wins and both count as
                // imported.
                desk->symbolLimits[QString::number(group->id) + u'/' + QString::number(idByName.value(cells[0]))] =
                    limits;
                ++imported;
            }
            // Refused rows do not fail the request: it still answers ok, and the caller has to
            // look at "errors".
            return SandboxReply::ok(
                QJsonObject{{"imported", imported}, {"errors", errors}},
                errors.isEmpty()
                    ? QStringLiteral("%1 symbols imported.").arg(imported)
                    : QStringLiteral("%1 symbols imported, %2 rows refused.").arg(imported).arg(errors.size()));
        });

    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/test/groups"), [desk](const SandboxRequest& request) {
            // This route does not pass through scope, so it needs no caller and must check the
            // desk itself.
            if (!desk)
                return SandboxReply::error(410, QStringLiteral("Gone"));
            // Stays as set until the next post; a body without the field switches it off.
            desk->endlessSymbolPages = request.json().value(QLatin1String("endless_symbol_pages")).toBool(false);
            return SandboxReply::ok(QJsonObject{{"armed", true}});
        });
}

} // namespace brakenvale::sandbox
