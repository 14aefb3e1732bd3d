/*
 * Serves the routes that administer exchanges, their weekly session slots and their holidays, on
 * top of one ExchangeAdminDesk that is a child of the server. Catalogue exchanges are not changed
 * in place: the desk keeps created records, edits and deleted ids beside them, and exchangeRecords
 * layers these into fresh copies on each read. Handlers therefore write to the desk's stores and
 * read back through exchangeRecords, as do the settings and order type queries.
 * registerExchangeAdminRoutes has to run first, since it creates the desk that the other functions
 * look up by name.
 */
#include "sandbox/exchange_admin_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/activity_log_routes.h"
#include "sandbox/ledger.h"
#include "sandbox/market_status.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trading_engine.h"

#include <QDateTime>
#include <QJsonArray>
#include <QLocale>
#include <QPointer>
#include <QTime>

#include <algorithm>

namespace brakenvale::sandbox {

namespace {

constexpr char kExchangeAdminDeskName[] = "brakenvale_exchange_admin_desk";
// Seconds east of UTC: 5 h 30 min is 5 * 3600 + 30 * 60 = 19800. A fixed offset is enough because
// India keeps no daylight saving time.
constexpr int kAdminIndiaOffset = 19'800;

// Slot times are kept as India "HH:mm" text, so the plain and the "_ist" fields carry the same
// strings and nothing is converted here.
QJsonObject adminSlotJson(const ExchangeAdminDesk::Slot& s) {
    return QJsonObject{{"id", s.id},
                       {"exchange_id", s.exchangeId},
                       {"open_days", s.openDays},
                       {"start_time", s.startTime},
                       {"end_time", s.endTime},
                       {"trade_start_time", s.tradeStartTime},
                       {"start_time_ist", s.startTime},
                       {"end_time_ist", s.endTime},
                       {"timezone", QStringLiteral("Asia/Kolkata")},
                       {"remark", s.remark},
                       {"sequence", s.sequence},
                       {"is_active", s.active}};
}

// The "+05:30" is fixed text and has to agree with kAdminIndiaOffset, which shifts the clock
// reading before it. 2026-01-05T04:30:00Z becomes 2026-01-05T10:00:00+05:30. The C locale keeps
// the digits independent of the machine's language.
QString adminIndiaText(const QDateTime& instant) {
    return QLocale::c().toString(instant.toOffsetFromUtc(kAdminIndiaOffset), QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("+05:30");
}

// The date is the India day on which the holiday starts, not the UTC day: a start of
// 2026-01-25T18:30:00Z is midnight in India and gives "2026-01-26".
QJsonObject adminHolidayJson(const ExchangeAdminDesk::Holiday& h) {
    return QJsonObject{{"id", h.id},
                       {"exchange_id", h.exchangeId},
                       {"name", h.name},
                       {"holiday_date", QLocale::c().toString(h.startUtc.toOffsetFromUtc(kAdminIndiaOffset).date(),
                                                              QStringLiteral("yyyy-MM-dd"))},
                       {"start_at_ist", adminIndiaText(h.startUtc)},
                       {"end_at_ist", adminIndiaText(h.endUtc)}};
}

// Only a time that names its offset is an instant.
std::optional<QDateTime> adminInstant(const QJsonValue& value) {
    // A value that is not a JSON string reads as empty text here, which does not parse, so it is
    // rejected like any unreadable time.
    const QDateTime parsed = QDateTime::fromString(value.toString().trimmed(), Qt::ISODate);
    // Qt gives text without "Z" or an offset the local time spec. Accepting it would make the
    // stored instant depend on the time zone of the machine.
    if (!parsed.isValid() || parsed.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    // Holidays are held in UTC throughout, so "2026-01-26T00:00:00+05:30" is stored as
    // 2026-01-25T18:30:00Z and turned back to India time only for output and the month filter.
    return parsed.toUTC();
}

// Path text that is not a number becomes 0, so the caller looks up id 0 instead of getting a parse
// error.
qint64 adminParamId(const SandboxRequest& request) {
    return request.params.value(QStringLiteral("id")).toLongLong();
}

// The seeded schedule trades round the clock every day (NSE in two sessions that meet at
// midday), so that nothing a person or a test does depends on the hour it runs; tests that need
// closed hours set a slot and the trading engine's clock.
void adminSeedSlots(ExchangeAdminDesk& desk) {
    const QString everyDay = QStringLiteral("MON,TUE,WED,THU,FRI,SAT,SUN");
    // Each slot takes its own number from nextId, the same counter that later numbers created
    // slots, holidays and exchanges.
    for (const CatalogueExchange& e : catalogueExchanges()) {
        const bool nse = e.id == 1;
        // The first slot ends at 12:30 for exchange 1 and at 23:59 for the others. An empty
        // remark, the sequence number and the active flag close the initialiser, whose order must
        // follow the fields of Slot.
        desk.slots.append({desk.nextId++, e.id, everyDay, QStringLiteral("00:00"),
                           nse ? QStringLiteral("12:30") : QStringLiteral("23:59"), QStringLiteral("00:00"), QString(),
                           1, true});
        // The second session starts at the exact minute the first one ends, so 00:00 to 12:30 and
        // 12:30 to 23:59 leave no gap at midday.
        if (nse)
            desk.slots.append({desk.nextId++, e.id, everyDay, QStringLiteral("12:30"), QStringLiteral("23:59"),
                               QStringLiteral("12:30"), QString(), 2, true});
    }
}

// Overwrites every editable field, so an update has to send the whole slot: a key left out turns
// its text blank and does not keep the old value. The id and exchange id are left alone, which
// lets create and update share this.
void adminApplySlot(ExchangeAdminDesk::Slot& slot, const QJsonObject& body) {
    slot.openDays = body.value(QLatin1String("open_days")).toString();
    slot.startTime = body.value(QLatin1String("start_time")).toString();
    slot.endTime = body.value(QLatin1String("end_time")).toString();
    slot.tradeStartTime = body.value(QLatin1String("trade_start_time")).toString();
    slot.remark = body.value(QLatin1String("remark")).toString();
    // A missing or non-numeric sequence becomes 1, and below a missing or non-boolean "is_active"
    // becomes true.
    slot.sequence = body.value(QLatin1String("sequence")).toInt(1);
    slot.active = body.value(QLatin1String("is_active")).toBool(true);
}

// 401 without a caller, 403 for anyone without the Operations right.
std::optional<SandboxReply> exstoreRefusal(const SandboxRequest& request) {
    // An empty result means the caller may go on. Handlers that use it return the refusal before
    // reading the body or touching the desk, so a refused request changes nothing.
    return administratorRefusal(request, QStringLiteral("The Operations right is required."));
}

QJsonObject exstoreUser(const QString& first, const QString& last, const QString& userName, int id) {
    return QJsonObject{{"id", id}, {"first_name", first}, {"last_name", last}, {"username", userName}};
}

// The signed-in caller as an audit user.
QJsonObject exstoreCaller(const SandboxRequest& request) {
    const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
    // The account supplies only a user name and an id here, so both name parts stay blank. Without
    // a recognised caller the audit user is an empty object, not null.
    return caller ? exstoreUser(QString(), QString(), caller->userName, caller->id) : QJsonObject();
}

// An India-time "HH:mm" as UTC "HH:mm"; blank when unreadable.
QString exstoreUtcOf(const QString& indiaTime) {
    const QTime t = QTime::fromString(indiaTime, QStringLiteral("HH:mm"));
    // QTime wraps at midnight and carries no date: "09:15" gives "03:45", while "03:00" gives
    // "21:30", which belongs to the previous UTC day.
    return t.isValid() ? t.addSecs(-kAdminIndiaOffset).toString(QStringLiteral("HH:mm")) : QString();
}

// The schedule's India and UTC fields follow its "open_time" and "close_time".
void exstoreScheduleFields(QJsonObject& record) {
    const QString open = record.value(QLatin1String("open_time")).toString();
    const QString close = record.value(QLatin1String("close_time")).toString();
    record.insert(QStringLiteral("open_time_ist"), open);
    record.insert(QStringLiteral("close_time_ist"), close);
    record.insert(QStringLiteral("open_time_utc"), exstoreUtcOf(open));
    record.insert(QStringLiteral("close_time_utc"), exstoreUtcOf(close));
}

// A catalogue record with what the administration reads besides: settings, audit and schedule.
QJsonObject exstoreFullRecord(QJsonObject record) {
    // The record is taken by value, so the additions below go into a copy and the caller's
    // catalogue entry or created record stays as it was.
    const qint64 id = record.value(QLatin1String("id")).toInteger();
    const QString kind = record.value(QLatin1String("market_kind")).toString();
    const QJsonObject admin =
        exstoreUser(QStringLiteral("Sandbox"), QStringLiteral("Admin"), QStringLiteral("admin"), 2);
    // These values stand in only for keys the record lacks. The closing time depends on the
    // exchange: 15:30 for id 1 and 23:30 for the rest.
    const QJsonObject defaults{{"type", kind},
                               {"settings", QJsonObject{{"id", id},
                                                        {"high_low_trade_limit", false},
                                                        {"order_types", QStringLiteral("MARKET,SL,LIMIT")},
                                                        {"odd_lot", catalogueExchangeOddLot(id)},
                                                        {"auto_tick_size", false},
                                                        {"market_price_type", QStringLiteral("FULL")}}},
                               {"created_at", QStringLiteral("2026-01-05T04:30:00Z")},
                               {"created_by", admin},
                               {"updated_at", QStringLiteral("2026-01-05T04:30:00Z")},
                               {"updated_by", admin},
                               {"timing_updated_at", QStringLiteral("2026-01-05T04:30:00Z")},
                               {"timing_updated_by", admin},
                               {"timezone", QStringLiteral("Asia/Kolkata")},
                               {"open_days", QStringLiteral("MON,TUE,WED,THU,FRI")},
                               {"open_time", QStringLiteral("09:15")},
                               {"close_time", id == 1 ? QStringLiteral("15:30") : QStringLiteral("23:30")},
                               {"trade_start_time", QStringLiteral("09:00")},
                               {"status", QStringLiteral("OPEN")},
                               {"is_crypto", false},
                               {"is_option", false}};
    // Keys already present win, so a created exchange keeps its own "created_by" and "open_time".
    // The test is on top-level keys: a record that brings its own "settings" object is not topped
    // up from the default one.
    for (auto it = defaults.begin(); it != defaults.end(); ++it)
        if (!record.contains(it.key()))
            record.insert(it.key(), it.value());
    // Runs after the defaults, because "open_time" and "close_time" may only just have been filled
    // in.
    exstoreScheduleFields(record);
    return record;
}

// Writes `changes` over `record`; "settings" is merged key by key.
void exstoreMerge(QJsonObject& record, const QJsonObject& changes) {
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.key() == u"settings") {
            // Replacing the object whole would drop settings the change does not mention. With
            // {"odd_lot": true, "auto_tick_size": false} stored, a change of {"auto_tick_size":
            // true} leaves "odd_lot" in place.
            QJsonObject settings = record.value(QLatin1String("settings")).toObject();
            // A "settings" value that is not an object reads as empty and so adds no keys.
            const QJsonObject more = it.value().toObject();
            for (auto m = more.begin(); m != more.end(); ++m)
                settings.insert(m.key(), m.value());
            record.insert(QStringLiteral("settings"), settings);
        } else {
            // Any other key is replaced outright, a nested object such as "updated_by" included.
            record.insert(it.key(), it.value());
        }
    }
}

// The schedule and name fields of a create or update body (other keys are ignored).
QJsonObject exstoreScheduleChanges(const QJsonObject& body) {
    // Only these keys pass from a request body into a record. The id, audit fields and settings
    // are absent, so a create or schedule update cannot set them through this path.
    static const char* const kept[] = {"name",     "open_days", "open_time",       "close_time", "trade_start_time",
                                       "status",   "is_crypto", "is_binary_trade", "is_option",  "market_kind",
                                       "is_active"};
    QJsonObject out;
    // A key that is absent stays absent, which is how an update leaves that field unchanged. A key
    // present with null is still copied.
    for (const char* key : kept)
        if (body.contains(QLatin1String(key)))
            out.insert(QLatin1String(key), body.value(QLatin1String(key)));
    // Trimming here lets callers test for an empty name alone: "  " and a null name both become
    // empty text and are refused with 422.
    if (out.contains(QLatin1String("name")))
        out.insert(QStringLiteral("name"), out.value(QLatin1String("name")).toString().trimmed());
    return out;
}

} // namespace

// Builds the current view of all exchanges that are not deleted. The order matters: defaults
// first, then the saved edits over them, then the derived time fields, then the sort. The results
// are copies, so changing one has no effect on the desk; lasting changes belong in exchangeEdits.
QList<QJsonObject> ExchangeAdminDesk::exchangeRecords(const SandboxServer& server) const {
    QList<QJsonObject> out;
    for (const QJsonObject& listed : catalogueExchangeListRecords(server) + createdExchanges) {
        // Deletion is a set of ids checked on each read, which hides catalogue and created
        // exchanges alike without removing their records.
        const qint64 id = listed.value(QLatin1String("id")).toInteger();
        if (deletedExchanges.contains(id))
            continue;
        QJsonObject record = exstoreFullRecord(listed);
        // An exchange that was never edited yields an empty object here, and merging that changes
        // nothing.
        exstoreMerge(record, exchangeEdits.value(id));
        // Needed a second time because an edit may have moved "open_time" or "close_time" after
        // exstoreFullRecord derived the India and UTC fields from the old ones.
        exstoreScheduleFields(record);
        out.append(record);
    }
    // The sort is stable, so exchanges with equal sequence numbers keep catalogue order, with
    // created ones after them. A record without a sequence counts as 0 and comes before the
    // positive ones.
    std::stable_sort(out.begin(), out.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(QLatin1String("sequence")).toInt() < b.value(QLatin1String("sequence")).toInt();
    });
    return out;
}

ExchangeAdminDesk::ExchangeAdminDesk(QObject* parent) : QObject(parent) {
    // The object name is the key exchangeAdminDesk searches by; without it the desk could not be
    // found again through the server.
    setObjectName(QLatin1String(kExchangeAdminDeskName));
    adminSeedSlots(*this);
}

// Returns null until registerExchangeAdminRoutes has made the desk, so callers check the result.
// The server owns the desk and the pointer is not to be deleted.
ExchangeAdminDesk* exchangeAdminDesk(SandboxServer& server) {
    return server.findChild<ExchangeAdminDesk*>(QLatin1String(kExchangeAdminDeskName));
}

// Gives the merged settings, defaults and edits together. No desk, an unknown id and a deleted
// exchange all give the same empty object.
QJsonObject exchangeAdminSettings(SandboxServer& server, qint64 exchangeId) {
    const ExchangeAdminDesk* desk = exchangeAdminDesk(server);
    if (!desk)
        return {};
    for (const QJsonObject& record : desk->exchangeRecords(server))
        if (record.value(QLatin1String("id")).toInteger() == exchangeId)
            return record.value(QLatin1String("settings")).toObject();
    return {};
}

// Compares order types by a common form, so spelling differences between the saved list and the
// request do not matter. An exchange with no usable list takes every type, which includes an
// unknown exchange and a server without a desk.
bool exchangeAdminTakesOrderType(SandboxServer& server, qint64 exchangeId, const QString& type) {
    const QString listed = exchangeAdminSettings(server, exchangeId).value(QLatin1String("order_types")).toString();
    // Case, spaces and hyphens are dropped, then two long forms map to "SL": "stop-loss" becomes
    // "STOPLOSS" and then "SL". "SL-M" becomes "SLM" and stays distinct from "SL".
    const auto formOf = [](QString name) {
        name = name.trimmed().toUpper();
        name.remove(QLatin1Char(' '));
        name.remove(QLatin1Char('-'));
        return name == u"STOP" || name == u"STOPLOSS" ? QStringLiteral("SL") : name;
    };
    QStringList types;
    // Splitting skips only parts with no characters at all, so a part of blanks or hyphens, as in
    // "MARKET, ,LIMIT", has to be dropped by its reduced form.
    for (const QString& part : listed.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!formOf(part).isEmpty())
            types.append(formOf(part));
    return types.isEmpty() || types.contains(formOf(type));
}

void registerExchangeAdminRoutes(SandboxServer& server) {
    // A second registration reuses the desk and so keeps its slots, holidays and edits instead of
    // starting from the seed again.
    ExchangeAdminDesk* existing = exchangeAdminDesk(server);
    // The server is the parent and owner, while the handlers hold a guarded pointer that turns
    // null once the desk is destroyed. Each handler tests it first and answers 410 in that case.
    QPointer<ExchangeAdminDesk> desk(existing ? existing : new ExchangeAdminDesk(&server));
    const QString slotsPath = QStringLiteral("/api/v1/admin/exchanges/{id}/session-slots");
    const QString slotPath = QStringLiteral("/api/v1/admin/exchanges/session-slots/{id}");
    const QString holidaysPath = QStringLiteral("/api/v1/admin/exchanges/{id}/holidays");
    const QString holidayPath = QStringLiteral("/api/v1/admin/exchanges/holidays/{id}");
    const auto gone = [] { return SandboxReply::error(410, QStringLiteral("Gone")); };
    SandboxServer* owner = &server;
    const QString exchangesPath = QStringLiteral("/api/v1/admin/exchanges");
    const QString exchangePath = QStringLiteral("/api/v1/admin/exchanges/{id}");
    // Looks through a freshly built list and returns a copy, so the result shows all edits made so
    // far but cannot be used to store one. Deleted exchanges are not found.
    const auto findExchange = [owner](ExchangeAdminDesk& store, qint64 id) -> std::optional<QJsonObject> {
        for (const QJsonObject& record : store.exchangeRecords(*owner))
            if (record.value(QLatin1String("id")).toInteger() == id)
                return record;
        return std::nullopt;
    };

    server.addRoute(QStringLiteral("GET"), exchangesPath, [desk, gone, owner](const SandboxRequest& request) {
        if (!desk)
            return gone();
        const QString search = request.query.queryItemValue(QStringLiteral("search")).trimmed();
        // "open_only": the exchanges open now, the ones the order check takes orders on (not
        // closed by the market status control, their switch, a holiday, their session slots or a
        // settlement halt).
        const bool openOnly = request.query.queryItemValue(QStringLiteral("open_only")) == u"true";
        // A record's "status" is its saved market status, the one the Edit Exchange dialog and the
        // Market Timing switch fill their form from and send back; the exchanges open now (the
        // order check's verdict) are the open-only list.
        const TradingEngine* engine = TradingEngine::of(*owner);
        // Uses the engine's clock when there is an engine, so a test that moves that clock also
        // moves the open-only list.
        const QDateTime now = engine ? engine->currentTime() : QDateTime::currentDateTimeUtc();
        QList<QJsonObject> all;
        const QList<QJsonObject> records = desk->exchangeRecords(*owner);
        for (const QJsonObject& record : records) {
            const QString name = record.value(QLatin1String("name")).toString();
            // Matches any part of the name, ignoring case; a blank search keeps every exchange.
            if (!search.isEmpty() && !name.contains(search, Qt::CaseInsensitive))
                continue;
            // A returned refusal means orders would be turned away at this moment, so the exchange
            // is left out. The check is asked only for open-only requests.
            if (openOnly &&
                ledgerMarketRefusal(*owner, record.value(QLatin1String("id")).toInteger(), name, now, records))
                continue;
            all.append(record);
        }
        // Paging comes after both filters, so pages are cut from the matching exchanges and not
        // from the full list.
        SandboxReply reply = SandboxReply::ok(cataloguePage(request, all));
        // Reads the armed delay and clears it in one step, so only the next list reply is held
        // back.
        reply.delayMs = std::exchange(desk->delayNextListMs, 0);
        return reply;
    });
    server.addRoute(
        QStringLiteral("POST"), exchangesPath,
        publishingMarketStatusChanges(
            server, QStringLiteral("EXCHANGE_CREATED"), [desk, gone, owner](const SandboxRequest& request) {
                if (!desk)
                    return gone();
                if (std::optional<SandboxReply> refused = exstoreRefusal(request))
                    return *refused;
                const QJsonObject body = request.json();
                QJsonObject record = exstoreScheduleChanges(body);
                const QString name = record.value(QLatin1String("name")).toString();
                if (name.isEmpty())
                    return SandboxReply::error(422, QStringLiteral("Exchange name is required."));
                // The comparison ignores case and covers visible exchanges only, so the name of a
                // deleted exchange can be used again.
                for (const QJsonObject& existing : desk->exchangeRecords(*owner))
                    if (existing.value(QLatin1String("name")).toString().compare(name, Qt::CaseInsensitive) == 0)
                        return SandboxReply::error(409, QStringLiteral("An exchange with this name already exists."));
                // The exchange takes the next number and its first slot the one after: with nextId
                // at 500 the exchange is 500 and the slot 501.
                record.insert(QStringLiteral("id"), desk->nextId++);
                record.insert(QStringLiteral("type"), body.value(QLatin1String("type")).toString());
                record.insert(QStringLiteral("sequence"), body.value(QLatin1String("sequence")).toInt());
                record.insert(QStringLiteral("is_deleted"), false);
                // Stored with the record so that the fixed audit defaults, which only fill missing
                // keys, do not replace the real creator and time.
                record.insert(QStringLiteral("created_by"), exstoreCaller(request));
                record.insert(QStringLiteral("created_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
                if (!record.contains(QLatin1String("market_kind")))
                    record.insert(QStringLiteral("market_kind"), QStringLiteral("FUTURES"));
                // Has to follow the "FUTURES" fallback above, so that both keys carry the same
                // value when the body names no kind.
                record.insert(QStringLiteral("market_type"), record.value(QLatin1String("market_kind")));
                if (!record.contains(QLatin1String("is_active")))
                    record.insert(QStringLiteral("is_active"), true);
                desk->createdExchanges.append(record);
                // Gives the new exchange one active slot, with sequence 1, built from the schedule
                // fields in the body. Without it the exchange would have an empty session list.
                desk->slots.append({desk->nextId++, record.value(QLatin1String("id")).toInteger(),
                                    record.value(QLatin1String("open_days")).toString(),
                                    record.value(QLatin1String("open_time")).toString(),
                                    record.value(QLatin1String("close_time")).toString(),
                                    record.value(QLatin1String("trade_start_time")).toString(), QString(), 1, true});
                return SandboxReply::ok(QJsonValue(), QStringLiteral("Exchange created."));
            }));
    // This route changes sequence, settings and update stamps but no schedule field, and it is not
    // wrapped in publishingMarketStatusChanges as the exchange create, update and delete routes
    // are.
    server.addRoute(
        QStringLiteral("PUT"), exchangesPath + QStringLiteral("/settings/bulk"),
        [desk, gone, findExchange](const SandboxRequest& request) {
            if (!desk)
                return gone();
            if (std::optional<SandboxReply> refused = exstoreRefusal(request))
                return *refused;
            // Checked after the right, so a refused caller does not use up the armed failure. It
            // is cleared before replying, and the next attempt goes through.
            if (desk->failNextSettingsBulk) {
                desk->failNextSettingsBulk = false;
                return SandboxReply::error(503, QStringLiteral("Exchange settings are being maintained."));
            }
            QJsonArray failed;
            int updated = 0;
            // Each item stands alone: an unknown exchange is reported and the rest are still
            // saved. Items for a known exchange 1 and an unknown 999 give an updated count of 1
            // and failed ids [999].
            for (const QJsonValue& value : request.json().value(QLatin1String("items")).toArray()) {
                const QJsonObject item = value.toObject();
                const qint64 id = item.value(QLatin1String("exchange_id")).toInteger();
                if (!findExchange(*desk, id)) {
                    failed.append(id);
                    continue;
                }
                QJsonObject changes;
                QJsonObject settings;
                // "sequence" belongs to the record itself because the list is sorted by it,
                // "exchange_id" only selects the record, and every other key is a setting.
                // {"exchange_id": 1, "sequence": 3, "odd_lot": true} sets the sequence to 3 and
                // puts "odd_lot" under "settings".
                for (auto it = item.begin(); it != item.end(); ++it) {
                    if (it.key() == u"sequence")
                        changes.insert(it.key(), it.value().toInt());
                    else if (it.key() != u"exchange_id")
                        settings.insert(it.key(), it.value());
                }
                if (!settings.isEmpty())
                    changes.insert(QStringLiteral("settings"), settings);
                changes.insert(QStringLiteral("updated_by"), exstoreCaller(request));
                changes.insert(QStringLiteral("updated_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
                // Indexing creates an empty edit entry on the first change. Merging into it, not
                // assigning, keeps the edits saved by earlier requests.
                exstoreMerge(desk->exchangeEdits[id], changes);
                ++updated;
            }
            return SandboxReply::ok(QJsonObject{{"updated_count", updated}, {"failed_exchange_ids", failed}},
                                    QStringLiteral("Exchange settings updated."));
        });
    server.addRoute(
        QStringLiteral("PUT"), exchangePath,
        publishingMarketStatusChanges(
            server, QStringLiteral("EXCHANGE_UPDATED"),
            [owner, desk, gone, findExchange](const SandboxRequest& request) {
                if (!desk)
                    return gone();
                if (std::optional<SandboxReply> refused = exstoreRefusal(request))
                    return *refused;
                const qint64 id = adminParamId(request);
                if (!findExchange(*desk, id))
                    return SandboxReply::error(404, QStringLiteral("Exchange not found."));
                // Only the listed schedule and name keys are taken, so a body may be partial and
                // the omitted fields keep their values.
                const QJsonObject changes = exstoreScheduleChanges(request.json());
                if (changes.contains(QLatin1String("name")) &&
                    changes.value(QLatin1String("name")).toString().isEmpty())
                    return SandboxReply::error(422, QStringLiteral("Exchange name is required."));
                // Has to come before the merges: the record passed here is the state before the
                // edit, and findExchange would return the new values afterwards. Dereferencing is
                // valid because the id was found above and nothing has removed it since.
                recordBackOfficeEdit(*owner, QStringLiteral("exchange_settings"), QStringLiteral("market_timing"),
                                     findExchange(*desk, id)->value(QLatin1String("name")).toString(),
                                     *findExchange(*desk, id), request);
                exstoreMerge(desk->exchangeEdits[id], changes);
                // Schedule updates stamp the "timing_" pair, while the bulk settings route stamps
                // "updated_at" and "updated_by", so the two kinds of change are dated separately.
                exstoreMerge(desk->exchangeEdits[id],
                             QJsonObject{{"timing_updated_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                                         {"timing_updated_by", exstoreCaller(request)}});
                // Looked up again so that the reply shows the merged record with its recalculated
                // India and UTC times.
                return SandboxReply::ok(*findExchange(*desk, id), QStringLiteral("Exchange updated."));
            }));
    server.addRoute(
        QStringLiteral("DELETE"), exchangePath,
        publishingMarketStatusChanges(
            server, QStringLiteral("EXCHANGE_DELETED"), [desk, gone, findExchange](const SandboxRequest& request) {
                if (!desk)
                    return gone();
                if (std::optional<SandboxReply> refused = exstoreRefusal(request))
                    return *refused;
                const qint64 id = adminParamId(request);
                if (!findExchange(*desk, id))
                    return SandboxReply::error(404, QStringLiteral("Exchange not found."));
                // The remark comes in the body of the DELETE request, and one made of blanks
                // counts as missing.
                if (request.json().value(QLatin1String("remark")).toString().trimmed().isEmpty())
                    return SandboxReply::error(422, QStringLiteral("A remark is required."));
                // Only the id is noted; the record, its edits and its slots stay in the desk. A
                // second delete of the same exchange answers 404, because findExchange no longer
                // sees it.
                desk->deletedExchanges.insert(id);
                return SandboxReply::ok(QJsonValue(), QStringLiteral("Exchange deleted."));
            }));

    server.addRoute(QStringLiteral("GET"), slotsPath, [desk, gone](const SandboxRequest& request) {
        if (!desk)
            return gone();
        QJsonArray out;
        // Slots come out in the order they were added, not by "sequence". An exchange that has
        // none, or does not exist, gives an empty list and not 404.
        for (const ExchangeAdminDesk::Slot& s : desk->slots)
            if (s.exchangeId == adminParamId(request))
                out.append(adminSlotJson(s));
        return SandboxReply::ok(out);
    });
    server.addRoute(QStringLiteral("POST"), slotsPath,
                    publishingMarketStatusChanges(
                        server, QStringLiteral("SESSION_SLOTS_UPDATED"), [desk, gone](const SandboxRequest& request) {
                            if (!desk)
                                return gone();
                            ExchangeAdminDesk::Slot slot;
                            slot.id = desk->nextId++;
                            slot.exchangeId = adminParamId(request);
                            adminApplySlot(slot, request.json());
                            desk->slots.append(slot);
                            SandboxReply reply =
                                SandboxReply::ok(adminSlotJson(slot), QStringLiteral("Session slot created."));
                            // Creation answers 201, so the status is set on the success reply
                            // before it is returned; the holiday route does the same.
                            reply.status = 201;
                            return reply;
                        }));
    server.addRoute(QStringLiteral("PUT"), slotPath,
                    publishingMarketStatusChanges(
                        server, QStringLiteral("SESSION_SLOTS_UPDATED"),
                        [owner, desk, gone, findExchange](const SandboxRequest& request) {
                            if (!desk)
                                return gone();
                            // Iterates by reference, since the update below has to reach the
                            // stored slot and not a copy.
                            for (ExchangeAdminDesk::Slot& s : desk->slots) {
                                if (s.id == adminParamId(request)) {
                                    // Records the slot as it was, so it must run before
                                    // adminApplySlot. A slot can outlast its deleted exchange, and
                                    // then the exchange id as text, such as "7", takes the place
                                    // of the name.
                                    recordBackOfficeEdit(
                                        *owner, QStringLiteral("exchange_settings"), QStringLiteral("market_timing"),
                                        findExchange(*desk, s.exchangeId)
                                            .value_or(QJsonObject{{"name", QString::number(s.exchangeId)}})
                                            .value(QLatin1String("name"))
                                            .toString(),
                                        adminSlotJson(s), request);
                                    adminApplySlot(s, request.json());
                                    return SandboxReply::ok(adminSlotJson(s), QStringLiteral("Session slot updated."));
                                }
                            }
                            return SandboxReply::error(404, QStringLiteral("Session slot not found."));
                        }));
    server.addRoute(QStringLiteral("DELETE"), slotPath,
                    publishingMarketStatusChanges(
                        server, QStringLiteral("SESSION_SLOTS_UPDATED"), [desk, gone](const SandboxRequest& request) {
                            if (!desk)
                                return gone();
                            // removeIf returns how many slots went. Slot ids come from one rising
                            // counter, so that is 0 or 1, and 0 becomes the 404.
                            const qsizetype removed = desk->slots.removeIf(
                                [id = adminParamId(request)](const ExchangeAdminDesk::Slot& s) { return s.id == id; });
                            return removed ? SandboxReply::ok(QJsonValue(), QStringLiteral("Session slot deleted."))
                                           : SandboxReply::error(404, QStringLiteral("Session slot not found."));
                        }));

    server.addRoute(QStringLiteral("GET"), holidaysPath, [desk, gone](const SandboxRequest& request) {
        if (!desk)
            return gone();
        // "month" and "year" narrow the list to the holidays starting in that India month.
        const int month = request.query.queryItemValue(QStringLiteral("month")).toInt();
        // A missing or unreadable month or year reads as 0, which switches that filter off; either
        // can be used without the other.
        const int year = request.query.queryItemValue(QStringLiteral("year")).toInt();
        QJsonArray out;
        for (const ExchangeAdminDesk::Holiday& h : desk->holidays) {
            if (h.exchangeId != adminParamId(request))
                continue;
            // The month is taken from the India date, so a holiday starting at
            // 2026-01-31T18:30:00Z is listed under February.
            const QDate day = h.startUtc.toOffsetFromUtc(kAdminIndiaOffset).date();
            if ((month > 0 && day.month() != month) || (year > 0 && day.year() != year))
                continue;
            out.append(adminHolidayJson(h));
        }
        return SandboxReply::ok(out);
    });
    server.addRoute(
        QStringLiteral("POST"), holidaysPath,
        publishingMarketStatusChanges(
            server, QStringLiteral("HOLIDAYS_UPDATED"), [desk, gone](const SandboxRequest& request) {
                if (!desk)
                    return gone();
                // Counts attempts and fails the one whose number was armed: with 2, the first
                // create goes on, the second answers 503 and the third goes on again. Attempts
                // later refused with 422 count too. An armed value of 0 matches none, as the count
                // is at least 1 here after arming.
                if (++desk->holidayCreates == desk->failHolidayCreateAt)
                    return SandboxReply::error(503, QStringLiteral("Holiday service unavailable."));
                const QJsonObject body = request.json();
                const std::optional<QDateTime> start = adminInstant(body.value(QLatin1String("start_at_utc")));
                const std::optional<QDateTime> end = adminInstant(body.value(QLatin1String("end_at_utc")));
                // Both times are checked before the append, so a half-readable request stores
                // nothing and uses no id.
                if (!start || !end)
                    return SandboxReply::error(422, QStringLiteral("Start and end must be times with an offset."));
                desk->holidays.append({desk->nextId++, adminParamId(request),
                                       body.value(QLatin1String("name")).toString(), *start, *end});
                SandboxReply reply =
                    SandboxReply::ok(adminHolidayJson(desk->holidays.last()), QStringLiteral("Holiday created."));
                reply.status = 201;
                return reply;
            }));
    server.addRoute(
        QStringLiteral("PUT"), holidayPath,
        publishingMarketStatusChanges(
            server, QStringLiteral("HOLIDAYS_UPDATED"), [owner, desk, gone](const SandboxRequest& request) {
                if (!desk)
                    return gone();
                const QJsonObject body = request.json();
                const std::optional<QDateTime> start = adminInstant(body.value(QLatin1String("start_at_utc")));
                const std::optional<QDateTime> end = adminInstant(body.value(QLatin1String("end_at_utc")));
                // Comes before the search, so unreadable times answer 422 even when the holiday
                // does not exist.
                if (!start || !end)
                    return SandboxReply::error(422, QStringLiteral("Start and end must be times with an offset."));
                for (ExchangeAdminDesk::Holiday& h : desk->holidays) {
                    if (h.id == adminParamId(request)) {
                        // Takes the old name and times, and therefore has to precede the three
                        // assignments below.
                        recordBackOfficeEdit(*owner, QStringLiteral("exchange_settings"), QStringLiteral("holiday"),
                                             h.name,
                                             QJsonObject{{"name", h.name},
                                                         {"start_at_utc", h.startUtc.toString(Qt::ISODate)},
                                                         {"end_at_utc", h.endUtc.toString(Qt::ISODate)}},
                                             request);
                        // The name is replaced even when the body has none, which leaves it blank.
                        // The holiday keeps its id and its exchange.
                        h.name = body.value(QLatin1String("name")).toString();
                        h.startUtc = *start;
                        h.endUtc = *end;
                        return SandboxReply::ok(adminHolidayJson(h), QStringLiteral("Holiday updated."));
                    }
                }
                return SandboxReply::error(404, QStringLiteral("Holiday not found."));
            }));
    server.addRoute(
        QStringLiteral("DELETE"), holidayPath,
        publishingMarketStatusChanges(
            server, QStringLiteral("HOLIDAYS_UPDATED"), [desk, gone](const SandboxRequest& request) {
                if (!desk)
                    return gone();
                // The id is read once into the capture, and a count of 0 means no holiday had it.
                const qsizetype removed = desk->holidays.removeIf(
                    [id = adminParamId(request)](const ExchangeAdminDesk::Holiday& h) { return h.id == id; });
                return removed ? SandboxReply::ok(QJsonValue(), QStringLiteral("Holiday deleted."))
                               : SandboxReply::error(404, QStringLiteral("Holiday not found."));
            }));

    // Arms the failures and the delay that the holiday, list and bulk settings handlers look at.
    // Every call sets all of them, so a key left out disarms its behaviour and an empty body
    // disarms everything.
    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/test/exchange-admin"),
                    [desk, gone](const SandboxRequest& request) {
                        if (!desk)
                            return gone();
                        const QJsonObject body = request.json();
                        desk->failHolidayCreateAt = body.value(QLatin1String("fail_holiday_create")).toInt(0);
                        desk->delayNextListMs = body.value(QLatin1String("delay_list_ms")).toInt(0);
                        // Restarting the count makes "fail_holiday_create" relative to this call:
                        // 1 means the next create, however many came before.
                        desk->holidayCreates = 0;
                        desk->failNextSettingsBulk = body.value(QLatin1String("fail_settings_bulk")).toBool(false);
                        return SandboxReply::ok(QJsonObject{{"armed", true}});
                    });
}

} // namespace brakenvale::sandbox
