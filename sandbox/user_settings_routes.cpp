/*
 * Answers reads and writes of a user's per-exchange limits, its square-off switches and its group
 * symbol quantities, all held as JSON sections on the user's directory record. A request first
 * goes through settingsTarget, which finds the user, checks the caller's right to it and hands
 * back the record itself, so a write changes the directory in place. Reads then walk the exchanges
 * of the user's permissions and lay the stored values over them. Writes work on a copy of the
 * stored list and put it back once the request has been accepted. The two per-exchange settings
 * share one pair of handlers; the quantity routes have their own, plus a small control object that
 * lets a test make a write fail or answer without a body.
 */
#include "sandbox/user_settings_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/exchange_admin_routes.h"
#include "sandbox/group_routes.h"
#include "sandbox/ledger_charges.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

#include <cmath>
#include <optional>
#include <variant>

namespace brakenvale::sandbox {
namespace {

// Picks the access rule in settingsTarget: read asks accessReaches, change asks the narrower
// isWithin. A handler that stores anything must pass change, or a broker could write its clients'
// settings.
enum class SettingsUse { read, change };

// The user a caller may read (one it reaches: itself, its tree, a broker's own clients) or
// change (itself or anyone in its tree: a broker reads its clients' settings but sets none).
std::variant<DirectoryUser*, SandboxReply> settingsTarget(UserDirectory& directory, const SandboxRequest& request,
                                                          SettingsUse use) {
    // The checks run in a fixed order: 401 without a caller, 404 for an unknown user, 403 for one
    // out of reach. The returned pointer is the directory's own record, not a copy, so callers
    // must neither delete it nor expect their changes to stay local.
    const auto caller = SandboxAccounts::fromRequest(request);
    if (!caller)
        return SandboxReply::error(401, QStringLiteral("Unauthorized"));
    bool ok = false;
    // An id that is not a number leaves ok false and ends in the same 404 as a number no user has.
    const int id = request.params.value(QStringLiteral("id")).trimmed().toInt(&ok);
    DirectoryUser* user = ok ? directory.byId(id) : nullptr;
    if (!user)
        return SandboxReply::error(404, QStringLiteral("User not found."));
    if (use == SettingsUse::read ? !accessReaches(directory, *caller, id) : !directory.isWithin(caller->id, id))
        return SandboxReply::error(403, QStringLiteral("This user is outside your hierarchy."));
    // A user nobody has opened yet has no sections, so the defaults are filled in here, on a read
    // as well as on a write. Without this a first write would leave the record holding just the
    // one section written, and the isEmpty test would then keep the other defaults from being
    // added.
    if (user->sections.isEmpty())
        user->sections = directoryDefaultSections(*user, directory.byId(user->parentId));
    return user;
}

// A section or list that is absent comes back as an empty array, as toObject and toArray turn a
// missing value into an empty one; callers need no check of their own.
QJsonArray settingsSectionList(const DirectoryUser& user, const char* section) {
    return user.sections.value(QLatin1String(section)).toObject().value(QLatin1String("exchanges")).toArray();
}

// The exchanges of a user's permissions as its orders are held to them: an administrator's are
// those of its exchange list.
QJsonArray settingsAllowList(SandboxServer& server, const DirectoryUser& user) {
    // An administrator's list is worked out by the ledger, so its own "exchange_allow" section is
    // not consulted here. Other roles have theirs stored, and it passes through
    // settingsNamedExchanges because the entries may carry ids alone.
    if (isAdministratorRole(user.role))
        return ledgerAdminExchangeAllowSection(server, user.id).value(QLatin1String("exchanges")).toArray();
    return settingsNamedExchanges(server, settingsSectionList(user, "exchange_allow"));
}

void settingsSetSectionList(DirectoryUser& user, const char* section, const QJsonArray& list) {
    // Qt's JSON objects are values, so the section is copied out, changed and inserted again;
    // editing the copy alone would store nothing. Starting from the stored section keeps its
    // fields other than "exchanges".
    QJsonObject value = user.sections.value(QLatin1String(section)).toObject();
    value.insert(QStringLiteral("exchanges"), list);
    user.sections.insert(QLatin1String(section), value);
}

// The value a stored list holds for an exchange, or `missing`.
QJsonValue settingsValueFor(const QJsonArray& list, int exchangeId, const char* key, const QJsonValue& missing) {
    // The first entry with the id wins. `missing` stands in just where no entry has the id: a
    // stored null is returned as null.
    for (const QJsonValue& item : list) {
        const QJsonObject entry = item.toObject();
        if (entry.value(QLatin1String("exchange_id")).toInt() == exchangeId)
            return entry.value(QLatin1String(key));
    }
    return missing;
}

// One record per exchange of the user's permissions, with the value of `section` under `key`.
QJsonArray settingsRecords(SandboxServer& server, const DirectoryUser& user, const char* section, const char* key,
                           const QJsonValue& missing) {
    // The permissions decide which exchanges are listed and in what order; the stored list only
    // supplies values. With permissions for exchanges 1 and 2 and a stored limit of 5 for exchange
    // 2, the position limits read as null for 1 and 5 for 2. A stored value for an exchange
    // outside the permissions stays in the section but is not shown.
    const QJsonArray stored = settingsSectionList(user, section);
    QJsonArray records;
    for (const QJsonValue& item : settingsAllowList(server, user)) {
        const QJsonObject allow = item.toObject();
        const int exchangeId = allow.value(QLatin1String("exchange_id")).toInt();
        records.append(QJsonObject{{"exchange_id", exchangeId},
                                   {"exchange_name", allow.value(QLatin1String("exchange_name"))},
                                   {QLatin1String(key), settingsValueFor(stored, exchangeId, key, missing)}});
    }
    return records;
}

// Takes the stored list by value and returns the changed one, so the caller can drop the result if
// a later entry is refused. An exchange already listed has just its `key` overwritten and keeps
// its place and other fields; a new one is appended with the id and the value. A repeated exchange
// in one request therefore ends with its last value.
QJsonArray settingsMerged(QJsonArray stored, const QJsonObject& change, const char* key) {
    const int exchangeId = change.value(QLatin1String("exchange_id")).toInt();
    for (qsizetype i = 0; i < stored.size(); ++i) {
        QJsonObject entry = stored.at(i).toObject();
        if (entry.value(QLatin1String("exchange_id")).toInt() == exchangeId) {
            entry.insert(QLatin1String(key), change.value(QLatin1String(key)));
            stored.replace(i, entry);
            return stored;
        }
    }
    stored.append(QJsonObject{{"exchange_id", exchangeId}, {QLatin1String(key), change.value(QLatin1String(key))}});
    return stored;
}

bool settingsWholeLots(const QJsonValue& value) {
    // Null is a real answer here, meaning no limit. A field left out of the request is undefined
    // rather than null, so it falls through to the number test and is refused.
    if (value.isNull())
        return true;
    if (!value.isDouble())
        return false;
    const double lots = value.toDouble();
    // JSON numbers are doubles here, so wholeness is tested by truncation: 3 and 3.0 pass, 2.5
    // fails because it truncates to 2, and -1 fails the first test.
    return lots >= 0 && lots == std::trunc(lots);
}

// The quantity writes' test controls: the k-th write from now fails, and whether writes answer
// 204 or with the stored records.
struct QuantityControls : QObject {
    using QObject::QObject;
    // Counts the quantity writes that passed their checks since the controls were last set; failAt
    // is compared with it, and 0 there means no failure is armed.
    int writes = 0;
    int failAt = 0;
    bool noContent = false;
};

// The symbols of a user's group as its Quantity Settings rows: the group's own symbols with the
// limits the group holds for each (what an order of a user in the group is held to), the user's
// saved entries of the group over them.
QJsonArray quantityGroupSymbols(SandboxServer& server, int exchangeId, int groupId, const QJsonArray& saved) {
    QJsonArray symbols;
    for (const QJsonObject& record : groupSymbolList(server, exchangeId, groupId)) {
        const qint64 symbolId = record.value(QLatin1String("id")).toInteger();
        // Anything other than QUANTITY, whatever its case or surrounding blanks, is treated as
        // LOT, so a symbol has exactly one of the two modes switched on in the flags below.
        const bool quantity = record.value(QLatin1String("type")).toString().trimmed().toUpper() == u"QUANTITY";
        QJsonObject symbol{{"symbol_id", symbolId},
                           {"symbol", record.value(QLatin1String("symbol_name"))},
                           {"title", QString()},
                           {"type", quantity ? "QUANTITY" : "LOT"},
                           {"quantity_max", record.value(QLatin1String("quantity_max"))},
                           {"quantity_max_enabled", quantity},
                           {"break_quantity", record.value(QLatin1String("break_quantity"))},
                           {"break_quantity_enabled", quantity},
                           {"lot_max", record.value(QLatin1String("lot_max"))},
                           {"lot_max_enabled", !quantity},
                           {"break_up_lot", record.value(QLatin1String("break_up_lot"))},
                           {"break_up_lot_enabled", !quantity},
                           {"lot_enabled", !quantity},
                           {"qty_enabled", quantity}};
        // A saved entry applies only when exchange, group and symbol all match, since its values
        // belong to the symbol within that one group. The group's own values are laid down first,
        // so a symbol nobody has saved still shows the limits its group holds.
        for (const QJsonValue& item : saved) {
            const QJsonObject entry = item.toObject();
            if (entry.value(QLatin1String("exchange_id")).toInt() == exchangeId &&
                entry.value(QLatin1String("group_id")).toInt() == groupId &&
                entry.value(QLatin1String("symbol_id")).toInteger() == symbolId)
                for (const char* key : {"quantity_max", "lot_max", "break_quantity", "break_up_lot", "type"})
                    symbol.insert(QLatin1String(key), entry.value(QLatin1String(key)));
        }
        symbols.append(symbol);
    }
    return symbols;
}

} // namespace

QJsonArray settingsNamedExchanges(SandboxServer& server, QJsonArray exchanges) {
    // The names are gathered once, up front, so the loop below looks them up by id instead of
    // walking the exchange records for each entry. Without an exchange desk the map stays empty
    // and the exchange entries keep what they had.
    QHash<qint64, QString> names;
    if (const ExchangeAdminDesk* desk = exchangeAdminDesk(server))
        for (const QJsonObject& record : desk->exchangeRecords(server))
            names.insert(record.value(QLatin1String("id")).toInteger(), record.value(QLatin1String("name")).toString());
    const auto unnamed = [](const QJsonObject& entry, const char* key) {
        return entry.value(QLatin1String(key)).toString().trimmed().isEmpty();
    };
    for (qsizetype i = 0; i < exchanges.size(); ++i) {
        QJsonObject entry = exchanges.at(i).toObject();
        const qint64 exchangeId = entry.value(QLatin1String("exchange_id")).toInteger();
        // A name already present is kept, and an exchange the desk does not know is left unnamed.
        // A name of blanks counts as none.
        if (unnamed(entry, "exchange_name") && names.contains(exchangeId))
            entry.insert(QStringLiteral("exchange_name"), names.value(exchangeId));
        QJsonArray groups = entry.value(QLatin1String("groups")).toArray();
        for (qsizetype g = 0; g < groups.size(); ++g) {
            QJsonObject group = groups.at(g).toObject();
            const qint64 groupId = group.value(QLatin1String("group_id")).toInteger();
            // A group id below 1 names no group, so it is not looked up; a group that has its name
            // needs no lookup either.
            if (groupId < 1 || !unnamed(group, "group_name"))
                continue;
            if (const std::optional<GroupDesk::StoredGroup> stored = groupOfExchange(server, exchangeId, groupId)) {
                group.insert(QStringLiteral("group_name"), stored->name);
                groups.replace(g, group);
            }
        }
        // The list is put back only if it has groups, so an entry that came without a "groups"
        // field does not gain an empty one.
        if (!groups.isEmpty())
            entry.insert(QStringLiteral("groups"), groups);
        // Array elements are read out as copies, so both the groups and the entry have to be
        // replaced at their index for the new names to reach the result.
        exchanges.replace(i, entry);
    }
    return exchanges;
}

void registerUserSettingsRoutes(SandboxServer& server) {
    // Registers the GET and PUT of one per-exchange setting. `section` and `key` are kept by the
    // handlers as bare pointers, so they must be string literals or otherwise outlive the routes;
    // the server is held by reference and must outlive its handlers too. `oneAtATime` selects both
    // the list length and the value type: exactly one exchange with a boolean, or a list with
    // whole lots or null.
    const auto route = [&server](const QString& path, const char* section, const char* key, QJsonValue missing,
                                 bool oneAtATime) {
        const QString pattern = QStringLiteral("/api/v1/users/{id}/") + path;
        server.addRoute(
            QStringLiteral("GET"), pattern, [&server, section, key, missing](const SandboxRequest& request) {
                UserDirectory* directory = userDirectory(server);
                if (!directory)
                    return SandboxReply::error(410, QStringLiteral("Gone"));
                // The armed fault is taken before the caller is looked at, so a scripted failure
                // answers even a request that would have got 401. Only the GET asks for one; a PUT
                // on the same path is not affected.
                if (std::optional<DirectoryFault> fault = directory->takeFault(request.path, 0)) {
                    if (fault->status > 0) {
                        SandboxReply failed = SandboxReply::error(fault->status, QStringLiteral("Scripted failure"));
                        failed.delayMs = fault->delayMs;
                        return failed;
                    }
                }
                auto target = settingsTarget(*directory, request, SettingsUse::read);
                if (SandboxReply* refused = std::get_if<SandboxReply>(&target))
                    return *refused;
                return SandboxReply::ok(QJsonObject{
                    {"records", settingsRecords(server, *std::get<DirectoryUser*>(target), section, key, missing)}});
            });
        server.addRoute(
            QStringLiteral("PUT"), pattern,
            [&server, section, key, missing, oneAtATime](const SandboxRequest& request) {
                UserDirectory* directory = userDirectory(server);
                if (!directory)
                    return SandboxReply::error(410, QStringLiteral("Gone"));
                auto target = settingsTarget(*directory, request, SettingsUse::change);
                if (SandboxReply* refused = std::get_if<SandboxReply>(&target))
                    return *refused;
                DirectoryUser& user = *std::get<DirectoryUser*>(target);
                const QJsonValue exchanges = request.json().value(QLatin1String("exchanges"));
                // Without oneAtATime an empty list is accepted: it changes no value, but the
                // section is still marked as saved.
                if (!exchanges.isArray() || (oneAtATime && exchanges.toArray().size() != 1))
                    return SandboxReply::error(422, oneAtATime ? QStringLiteral("Send exactly one exchange.")
                                                               : QStringLiteral("exchanges must be a list."));
                // Changes gather in this local list, so a write is all or nothing. If the third of
                // three entries is refused with 422, the first two are not stored either.
                QJsonArray stored = settingsSectionList(user, section);
                for (const QJsonValue& item : exchanges.toArray()) {
                    const QJsonObject change = item.toObject();
                    // A missing id, or one sent as text, reads as 0 and is refused here, before it
                    // could be merged as an exchange of its own.
                    if (change.value(QLatin1String("exchange_id")).toInt() < 1)
                        return SandboxReply::error(422, QStringLiteral("exchange_id must be above 0."));
                    const QJsonValue value = change.value(QLatin1String(key));
                    if (oneAtATime ? !value.isBool() : !settingsWholeLots(value))
                        return SandboxReply::error(422, oneAtATime ? QStringLiteral("enabled must be true or false.")
                                                                   : QStringLiteral("max_lots must be a whole number "
                                                                                    "of at least 0, or null."));
                    stored = settingsMerged(stored, change, key);
                }
                settingsSetSectionList(user, section, stored);
                // Marks the section as one saved through a screen, apart from the defaults
                // settingsTarget may have filled in.
                user.savedSections.insert(QLatin1String(section));
                return SandboxReply::ok(QJsonObject{{"records", settingsRecords(server, user, section, key, missing)}},
                                        QStringLiteral("Saved"));
            });
    };
    // The fourth argument is what an exchange without a stored value reads as: null, no limit, for
    // the position limits, and false, switched off, for the square-off.
    route(QStringLiteral("exchange-position-limits"), "exchange_position_limits", "max_lots", QJsonValue::Null, false);
    route(QStringLiteral("exchange-intraday-square-off"), "exchange_intraday_square_off", "enabled", false, true);

    // The server owns the controls as their QObject parent, while the handlers hold a QPointer
    // that turns null once they are destroyed. That is why the handlers that use them test it
    // first and answer 410.
    QPointer<QuantityControls> controls(new QuantityControls(&server));
    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/users/me/script-quantity-settings"),
        [&server](const SandboxRequest& request) {
            UserDirectory* directory = userDirectory(server);
            const auto caller = SandboxAccounts::fromRequest(request);
            if (!directory || !caller)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            if (std::optional<DirectoryFault> fault = directory->takeFault(request.path, 0); fault && fault->status > 0)
                return SandboxReply::error(fault->status, QStringLiteral("Scripted failure"));
            // The path has "me" where settingsTarget expects an {id}, so a copy of the request
            // gets the id put in: the profile asked for, or the caller when none is. A profile_id
            // that is not a number is not replaced by the caller; it ends in 404.
            SandboxRequest scoped = request;
            const QString profile = request.query.queryItemValue(QStringLiteral("profile_id"));
            scoped.params.insert(QStringLiteral("id"), profile.isEmpty() ? QString::number(caller->id) : profile);
            auto target = settingsTarget(*directory, scoped, SettingsUse::read);
            if (SandboxReply* refused = std::get_if<SandboxReply>(&target))
                return *refused;
            const DirectoryUser& user = *std::get<DirectoryUser*>(target);
            // A missing or unreadable exchange_id becomes 0, which stands for no filter, so all
            // the exchanges of the permissions are returned.
            const int wanted = request.query.queryItemValue(QStringLiteral("exchange_id")).toInt();
            const QJsonArray saved = user.sections.value(QLatin1String("group_symbols"))
                                         .toObject()
                                         .value(QLatin1String("symbols"))
                                         .toArray();
            QJsonArray exchanges;
            for (const QJsonValue& item : settingsAllowList(server, user)) {
                const QJsonObject allow = item.toObject();
                const int exchangeId = allow.value(QLatin1String("exchange_id")).toInt();
                if (wanted > 0 && exchangeId != wanted)
                    continue;
                QJsonArray groups;
                // An exchange without groups is still listed, with an empty "groups" array.
                for (const QJsonValue& g : allow.value(QLatin1String("groups")).toArray()) {
                    const QJsonObject group = g.toObject();
                    const int groupId = group.value(QLatin1String("group_id")).toInt();
                    groups.append(QJsonObject{{"group_id", groupId},
                                              {"group_name", group.value(QLatin1String("group_name"))},
                                              {"symbols", quantityGroupSymbols(server, exchangeId, groupId, saved)}});
                }
                exchanges.append(QJsonObject{{"exchange_id", exchangeId},
                                             {"exchange_name", allow.value(QLatin1String("exchange_name"))},
                                             {"groups", groups}});
            }
            return SandboxReply::ok(QJsonObject{{"profile_id", user.id}, {"exchanges", exchanges}});
        });
    server.addRoute(
        QStringLiteral("PUT"), QStringLiteral("/api/v1/users/{id}/group-symbol-settings"),
        [&server, controls](const SandboxRequest& request) {
            UserDirectory* directory = userDirectory(server);
            if (!directory || !controls)
                return SandboxReply::error(410, QStringLiteral("Gone"));
            auto target = settingsTarget(*directory, request, SettingsUse::change);
            if (SandboxReply* refused = std::get_if<SandboxReply>(&target))
                return *refused;
            DirectoryUser& user = *std::get<DirectoryUser*>(target);
            const QJsonArray symbols = request.json().value(QLatin1String("symbols")).toArray();
            // A body without a "symbols" list reads as an empty array and is refused here too. The
            // check comes before the write is counted, so a refused request does not use up a
            // number of the test control.
            if (symbols.isEmpty() || symbols.size() > 50)
                return SandboxReply::error(422, QStringLiteral("Send between 1 and 50 symbols a request."));
            const int write = ++controls->writes;
            // Fails before anything is stored, and disarms itself so that a retry succeeds. With
            // "fail_write" at 2, the first write is stored, the second answers 500 and leaves the
            // section as it was, and the third is stored again.
            if (controls->failAt > 0 && write == controls->failAt) {
                controls->failAt = 0;
                return SandboxReply::error(500, QStringLiteral("Batch %1 was not stored.").arg(write));
            }
            QJsonObject section = user.sections.value(QLatin1String("group_symbols")).toObject();
            QJsonArray saved = section.value(QLatin1String("symbols")).toArray();
            for (const QJsonValue& item : symbols) {
                const QJsonObject entry = item.toObject();
                bool replaced = false;
                // Unlike settingsMerged, a match replaces the whole entry, so a value the new
                // entry leaves out is not carried over from the old one. The search runs over the
                // list as it grows, so a symbol sent twice in one request is stored once, with its
                // last entry.
                for (qsizetype i = 0; i < saved.size() && !replaced; ++i) {
                    const QJsonObject old = saved.at(i).toObject();
                    if (old.value(QLatin1String("exchange_id")) == entry.value(QLatin1String("exchange_id")) &&
                        old.value(QLatin1String("group_id")) == entry.value(QLatin1String("group_id")) &&
                        old.value(QLatin1String("symbol_id")) == entry.value(QLatin1String("symbol_id"))) {
                        saved.replace(i, entry);
                        replaced = true;
                    }
                }
                if (!replaced)
                    saved.append(entry);
            }
            section.insert(QStringLiteral("symbols"), saved);
            user.sections.insert(QStringLiteral("group_symbols"), section);
            user.savedSections.insert(QStringLiteral("group_symbols"));
            // The user's other sessions (and its other administrators) hear the change.
            QHash<QPair<int, int>, QJsonArray> changed;
            // Groups the changes by exchange and group for the event. Three symbols of group 10
            // and one of group 20, all on exchange 1, become two items, both with exchange_id 1
            // and one group each, so a listener must accept the same exchange more than once. The
            // order of the items is that of the hash and is not fixed.
            for (const QJsonValue& item : symbols) {
                QJsonObject entry = item.toObject();
                const int groupId = entry.value(QLatin1String("group_id")).toInt();
                const int symbolId = entry.value(QLatin1String("symbol_id")).toInt();
                const CatalogueSymbol* symbol = catalogueSymbolById(symbolId);
                // The symbol's name is added to a copy for listeners only: neither the stored
                // entry nor the reply carries it. An id the catalogue does not know gets an empty
                // name.
                entry.insert(QStringLiteral("symbol"), symbol ? symbol->symbol : QString());
                changed[{entry.value(QLatin1String("exchange_id")).toInt(), groupId}].append(entry);
            }
            QJsonArray exchanges;
            for (auto it = changed.cbegin(); it != changed.cend(); ++it)
                exchanges.append(QJsonObject{
                    {"exchange_id", it.key().first},
                    {"groups", QJsonArray{QJsonObject{{"group_id", it.key().second}, {"symbols", it.value()}}}}});
            // Published after the section is stored, so a listener that reads the settings again
            // on hearing it gets the new values. It goes out under either form of reply.
            TradingEngine::publish(server, QStringLiteral("groups"), QStringLiteral("script_quantity.updated"),
                                   QJsonObject{{"profile_id", user.id}, {"exchanges", exchanges}});
            if (controls->noContent) {
                // A 204 must not carry content, so the body is cleared rather than left at
                // whatever a new reply starts with.
                SandboxReply empty;
                empty.status = 204;
                empty.body.clear();
                return empty;
            }
            return SandboxReply::ok(QJsonObject{{"records", symbols}}, QStringLiteral("Saved"));
        });
    // {"fail_write": k} fails the k-th quantity write from now; {"no_content": true} answers 204.
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/test/user-settings/quantity"),
                    [controls](const SandboxRequest& request) {
                        if (!controls)
                            return SandboxReply::error(410, QStringLiteral("Gone"));
                        const QJsonObject body = request.json();
                        // The count restarts, so k is measured from this call and not from the
                        // server's start. Fields left out fall back to off, so an empty body
                        // clears both controls.
                        controls->writes = 0;
                        controls->failAt = body.value(QLatin1String("fail_write")).toInt(0);
                        controls->noContent = body.value(QLatin1String("no_content")).toBool(false);
                        return SandboxReply::ok(QJsonObject{{"armed", true}});
                    });
    // {"profile_id": p, "exchanges": [...], "count": n} announces n "brokerage.updated" events of
    // one profile, as another administrator's brokerage writes would.
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/test/user-settings/brokerage-events"),
                    [&server](const SandboxRequest& request) {
                        const QJsonObject body = request.json();
                        // The count is held between 1 and 1000: 0 still sends one event and 5000
                        // sends 1000. The reply reports the number really sent, not the one asked
                        // for.
                        const int count = qBound(1, body.value(QLatin1String("count")).toInt(1), 1000);
                        // Nothing is stored and the profile is not looked up; the values are
                        // announced as they were given. The event is built once and sent unchanged
                        // on each pass of the loop.
                        const QJsonObject event{{"profile_id", body.value(QLatin1String("profile_id"))},
                                                {"exchanges", body.value(QLatin1String("exchanges"))}};
                        for (int i = 0; i < count; ++i)
                            TradingEngine::publish(server, QStringLiteral("brokerage"),
                                                   QStringLiteral("brokerage.updated"), event);
                        return SandboxReply::ok(QJsonObject{{"published", count}});
                    });
}

} // namespace brakenvale::sandbox
