/*
 * Records who changed which setting and when, and serves the records as paged activity lists. The
 * recorders compare old and new values and append entries to the server's one log, which keeps
 * profile changes and back office changes in two lists under a shared id counter. The category
 * routes summarise each category by its first and last change, and the list routes filter entries
 * and hand them to activityPage for order and paging. Recorders that take a previous state must be
 * given it as it was before the edit, or no difference is found.
 */
#include "sandbox/activity_log_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/user_directory.h"

#include <QDateTime>
#include <QJsonArray>
#include <QPointer>

#include <algorithm>

namespace brakenvale::sandbox {
namespace {

// Used when a request names no page size or one outside 1 to 500.
constexpr int kActivityPageSize = 100;

// The plain fields are what the routes filter and summarise by; `record` is the JSON sent to the
// client. ActivityLog::add copies most of them into the record, but not `subcategory` or
// `profileId`, so whoever builds an entry has to put those in itself.
struct ActivityEntry {
    int profileId = 0; // profile activity only
    QString category;
    QString subcategory;
    QString fieldName;
    QString by;
    QDateTime at;
    QJsonObject record; // the wire record
};

// The recorded changes of one server.
class ActivityLog : public QObject {
public:
    explicit ActivityLog(QObject* parent);
    QList<ActivityEntry> profile;
    QList<ActivityEntry> backOffice;
    // Shared by both lists. The seeds take 1 to 250, so the first change recorded after them gets
    // 251 in whichever list it lands.
    qint64 nextId = 1;
    // Switched by the test route; when false, activityPage leaves out the page number, page size,
    // total and next-page keys.
    bool pagingKeys = true;

    // `into` is one of this log's two lists. The id is given here in order of recording, and
    // activityPage sorts by it, so an entry appended by another way would have no id and sort
    // last. The keys written here replace equal ones already in the record.
    void add(QList<ActivityEntry>& into, ActivityEntry entry) {
        entry.record.insert(QStringLiteral("id"), nextId++);
        entry.record.insert(QStringLiteral("category"), entry.category);
        entry.record.insert(QStringLiteral("field_name"), entry.fieldName);
        entry.record.insert(QStringLiteral("updated_by"), entry.by);
        entry.record.insert(QStringLiteral("created_at"), entry.at.toUTC().toString(Qt::ISODate));
        into.append(std::move(entry));
    }
};

void seedActivityLog(ActivityLog& log);

ActivityLog::ActivityLog(QObject* parent) : QObject(parent) {
    // activityLogOf() finds the log by this name, so the two strings must match; otherwise each
    // call would make and seed another log.
    setObjectName(QStringLiteral("activity_log"));
    seedActivityLog(*this);
}

// Creates the log on first use, so a change can be recorded even before the routes are registered.
// The new log belongs to the server and is seeded by its constructor.
ActivityLog* activityLogOf(SandboxServer& server) {
    auto* log = server.findChild<ActivityLog*>(QStringLiteral("activity_log"), Qt::FindDirectChildrenOnly);
    return log ? log : new ActivityLog(&server);
}

// Whole numbers are written without a fraction, so 5.0 gives "5" and 0.25 gives "0.25"; fractions
// use the default six significant digits. Null, missing values, arrays and objects give an empty
// text, which is how a value that didn't exist before appears as the old value.
QString activityText(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble()) {
        const double d = value.toDouble();
        return d == double(qint64(d)) ? QString::number(qint64(d)) : QString::number(d);
    }
    return {};
}

// Decides what can count as a changed value. Nested objects, arrays and null are passed over by
// the recorders.
bool activityScalar(const QJsonValue& value) {
    return value.isString() || value.isBool() || value.isDouble();
}

// A request without a known account is recorded under "system" rather than dropped.
QString activityCaller(const SandboxRequest& request) {
    const auto caller = SandboxAccounts::fromRequest(request);
    return caller ? caller->userName : QStringLiteral("system");
}

// The display names of the profile categories the sandbox records.
QString profileActivityName(const QString& key) {
    static const QHash<QString, QString> names{{"brokerage", "Brokerage"},
                                               {"trade_margin", "Trade Margin"},
                                               {"lock_user", "Lock User"},
                                               {"status", "Status"},
                                               {"profit_square_off", "Profit Square Off"},
                                               {"time_restriction_sl_limit", "Time Restriction SL Limit"},
                                               {"high_low_limit", "High Low Limit"},
                                               {"allowed_exchange", "Allowed Exchange"},
                                               {"leverage", "Leverage"}};
    // Keys outside the table still get a readable name: "auto_limit" becomes "Auto Limit".
    // Skipping empty parts matters, since w[0] needs each word to have at least one character.
    if (const auto it = names.constFind(key); it != names.cend())
        return *it;
    QStringList words = QString(key).replace(u'_', u' ').split(u' ', Qt::SkipEmptyParts);
    for (QString& w : words)
        w[0] = w[0].toUpper();
    return words.join(u' ');
}

// One kind of back office change as the categories route lists it. `key` must equal the category
// the recorders are given, or changes of that kind won't show in the list.
struct BackOfficeCategory {
    const char* key;
    const char* activity;
    QList<std::pair<const char*, const char*>> subcategories;
};

// The categories route answers in this order. An empty subcategory list is sent as an empty array.
const QList<BackOfficeCategory>& backOfficeCategories() {
    static const QList<BackOfficeCategory> all{
        {"exchange_settings",
         "Exchange Settings",
         {{"high_low_trade_limit", "High Low Between Trade Limit"},
          {"order_type", "Order Type"},
          {"odd_lot", "Odd Lot"},
          {"trade_attribute", "Trade Attribute"},
          {"exchange_sequence", "Exchange Sequence"},
          {"default_symbol", "Default Symbol"},
          {"market_timing", "Market Timing"}}},
        {"group", "Group", {}},
        {"trade_setting",
         "Trade Setting",
         {{"margin", "Margin"},
          {"brokerage", "Brokerage"},
          {"leverage", "Leverage"},
          {"trade_seconds", "Trade Seconds"}}},
        {"date_setting", "Date Setting", {}},
        {"script_setting", "Script Setting", {}},
        {"symbol", "Symbol", {}},
        {"bulk_order", "Bulk Order", {}},
        {"vpn_restriction", "VPN Restriction", {}},
        {"message", "Message", {}},
        {"server", "Server", {}},
        {"inactivity_management", "Inactivity Management", {}},
        {"settlement_progress", "Settlement Progress", {}},
    };
    return all;
}

// The 250 seeded trade-setting changes: margins of three exchanges, 25 a day over ten days.
void seedActivityLog(ActivityLog& log) {
    static const char* exchanges[] = {"NSE", "MCX", "COMEX"};
    const QDate today = QDate::currentDate();
    // Day, exchange and percentage cycle at different lengths. For i = 12 the entry is two days
    // old, for NSE, at 00:07:00, from 15 to 16. The last offset is 249 * 30 seconds, which ends at
    // 02:05:30, so no entry spills into the next day. Ids don't follow the dates: id 10 is nine
    // days old and id 11 is from today.
    for (int i = 0; i < 250; ++i) {
        ActivityEntry e;
        e.category = QStringLiteral("trade_setting");
        e.subcategory = QStringLiteral("margin");
        e.fieldName = QStringLiteral("margin_pct");
        e.by = QStringLiteral("superadmin");
        const int day = i % 10;
        e.at = QDateTime(today.addDays(-day), QTime(0, 1).addSecs(i * 30));
        const QString oldPct = QString::number(10 + i % 7);
        const QString newPct = QString::number(11 + i % 7);
        // The subcategory is repeated in the record because add() doesn't copy it. The two margin
        // keys are the ones tradeSettingFieldOf gives for margin_pct, so seeded and recorded
        // changes look alike to the client.
        e.record = QJsonObject{{"subcategory", e.subcategory},
                               {"entity_type", "exchange"},
                               {"entity_key", QLatin1String(exchanges[i % 3])},
                               {"exch", QLatin1String(exchanges[i % 3])},
                               {"old_value", oldPct},
                               {"new_value", newPct},
                               {"old_int_margin_pct", oldPct},
                               {"new_int_margin_pct", newPct}};
        log.add(log.backOffice, std::move(e));
    }
}

// One page of `entries` (newest first) as the activity routes answer it.
SandboxReply activityPage(const ActivityLog& log, QList<const ActivityEntry*> entries, const SandboxRequest& request) {
    // Newest means recorded last: the order is by id, not by `at`, and among the seeds the two
    // differ. The entries are pointers into the log's list, so nothing may be appended to it until
    // the page is built.
    std::stable_sort(entries.begin(), entries.end(), [](const ActivityEntry* a, const ActivityEntry* b) {
        return a->record.value(QLatin1String("id")).toInteger() > b->record.value(QLatin1String("id")).toInteger();
    });
    // A missing, unreadable or negative page number reads as page 1.
    const int page = std::max(1, request.query.queryItemValue(QStringLiteral("pageNumber")).toInt());
    // The page size asked for (the client asks for 100), else the log's own.
    const int asked = request.query.queryItemValue(QStringLiteral("pageSize")).toInt();
    // With the 250 seeds and the default size there are three pages, the last with 50 records. A
    // size of 0 or above 500 falls back to the default instead of being cut to the limit.
    const int size = asked > 0 && asked <= 500 ? asked : kActivityPageSize;
    const QJsonArray records = sandboxPageRows(entries, page, size, [](const auto* entry) { return entry->record; });
    QJsonObject data{{"records", records}};
    // The total counts every entry that passed the filters, not the records on this page.
    if (log.pagingKeys) {
        data.insert(QStringLiteral("pageNumber"), page);
        data.insert(QStringLiteral("pageSize"), size);
        data.insert(QStringLiteral("totalRecordCount"), entries.size());
        data.insert(QStringLiteral("hasNextPage"), sandboxHasNextPage(entries.size(), page, size));
    }
    return SandboxReply::ok(data);
}

// Whether the caller may read the activity of `profile`: its own, or one of a user it reaches.
bool profileReadable(SandboxServer& server, const SandboxAccount& caller, int profile) {
    // Tested first, so callers can read their own activity even when the server has no directory.
    // For any other profile a missing directory means no.
    if (profile == caller.id)
        return true;
    const UserDirectory* directory = userDirectory(server);
    return directory && accessReaches(*directory, caller, profile);
}

// The name comes from the user's own list of allowed exchanges. An exchange not in it is shown by
// its number, so id 7 becomes "7".
QString exchangeNameOf(const DirectoryUser& user, int exchangeId) {
    const QJsonArray allow =
        user.sections.value(QLatin1String("exchange_allow")).toObject().value(QLatin1String("exchanges")).toArray();
    for (const QJsonValue& item : allow)
        if (item.toObject().value(QLatin1String("exchange_id")).toInt() == exchangeId)
            return item.toObject().value(QLatin1String("exchange_name")).toString();
    return QString::number(exchangeId);
}

// An exchange that had no entry gives an empty object, so each plain value of its new entry counts
// as a change from an empty text.
QJsonObject entryOfExchange(const QJsonArray& list, int exchangeId) {
    for (const QJsonValue& item : list)
        if (item.toObject().value(QLatin1String("exchange_id")).toInt() == exchangeId)
            return item.toObject();
    return {};
}

// The profile category of one field of a per-exchange section, and the wire keys its old and
// new values go under.
struct SectionField {
    // An empty `oldKey` means the field isn't recorded or has no wire keys of its own; the callers
    // test it before they insert anything.
    QString category;
    QString oldKey;
    QString newKey;
};
SectionField sectionFieldOf(const QString& section, const QString& field) {
    // Of the brokerage and margin entries only the rates are values; their kinds go with them.
    if (section == u"brokerage_settings")
        return field == u"brokerage_per_cr" || field == u"brokerage_per_lot"
                   ? SectionField{QStringLiteral("brokerage"), QStringLiteral("old_turnover_lot_wise"),
                                  QStringLiteral("new_turnover_lot_wise")}
                   : SectionField{};
    if (section == u"trade_settings") {
        // Maps a margin field to the stem of its wire keys: margin_pct goes to old_int_margin_pct
        // and new_int_margin_pct, cf_margin_pct to old_cf_margin_pct and new_cf_margin_pct. The
        // four stems differ, so one record can hold several margin changes.
        static const QHash<QString, QString> margins{{"margin_pct", "int_margin_pct"},
                                                     {"margin_amt", "int_margin_amt"},
                                                     {"cf_margin_pct", "cf_margin_pct"},
                                                     {"cf_margin_amt", "cf_margin_amt"}};
        if (margins.contains(field))
            return {QStringLiteral("trade_margin"), QStringLiteral("old_") + margins.value(field),
                    QStringLiteral("new_") + margins.value(field)};
        return {};
    }
    // Every field other than profit_square_off falls under the time restriction category,
    // including any field added to this section later.
    if (section == u"exchange_settings")
        return {field == u"profit_square_off" ? QStringLiteral("profit_square_off")
                                              : QStringLiteral("time_restriction_sl_limit"),
                QStringLiteral("old_details"), QStringLiteral("new_details")};
    if (section == u"high_low_trade_limit")
        return {QStringLiteral("high_low_limit"), QStringLiteral("old_details"), QStringLiteral("new_details")};
    if (section == u"exchange_allow")
        return {QStringLiteral("allowed_exchange"), QStringLiteral("old_details"), QStringLiteral("new_details")};
    // A section without a rule above is its own category and uses the general value keys.
    return {section, QStringLiteral("old_value"), QStringLiteral("new_value")};
}

// The trade-setting subcategory of a field and the wire keys of its values.
SectionField tradeSettingFieldOf(const QString& field) {
    // Both kinds of margin share the same wire keys here, unlike in the profile log; field_name in
    // the record tells them apart.
    if (field == u"margin_pct" || field == u"cf_margin_pct")
        return {QStringLiteral("margin"), QStringLiteral("old_int_margin_pct"), QStringLiteral("new_int_margin_pct")};
    if (field == u"margin_amt" || field == u"cf_margin_amt")
        return {QStringLiteral("margin"), QStringLiteral("old_int_margin_amt"), QStringLiteral("new_int_margin_amt")};
    // Matched by prefix, so each field whose name begins this way goes under the same keys.
    if (field.startsWith(QLatin1String("brokerage_turnover")))
        return {QStringLiteral("brokerage"), QStringLiteral("old_turnover_wise"), QStringLiteral("new_turnover_wise")};
    if (field.startsWith(QLatin1String("brokerage_lot")))
        return {QStringLiteral("brokerage"), QStringLiteral("old_lot_wise"), QStringLiteral("new_lot_wise")};
    if (field == u"leverage")
        return {QStringLiteral("leverage"), QStringLiteral("old_leverage"), QStringLiteral("new_leverage")};
    if (field == u"trade_seconds")
        return {QStringLiteral("trade_seconds"), QStringLiteral("old_trade_seconds"),
                QStringLiteral("new_trade_seconds")};
    // An unknown field gives three empty texts, and its change is then recorded with just the
    // general old and new values.
    return {QString(), QString(), QString()};
}

} // namespace

// For a change held in a single value, which is why the category doubles as the field name. Equal
// texts record nothing, so callers needn't compare first.
void recordProfileChange(SandboxServer& server, int profileId, const QString& category, const QString& oldValue,
                         const QString& newValue, const SandboxRequest& request) {
    if (oldValue == newValue)
        return;
    ActivityLog* log = activityLogOf(server);
    ActivityEntry e;
    e.profileId = profileId;
    e.category = category;
    e.fieldName = category;
    e.by = activityCaller(request);
    e.at = QDateTime::currentDateTime();
    e.record = QJsonObject{{"old_value", oldValue}, {"new_value", newValue}, {"profile_id", profileId}};
    log->add(log->profile, std::move(e));
}

// Goes through activityText so that flags read "true" and "false", as they do in section changes.
void recordProfileFlagChange(SandboxServer& server, int profileId, const QString& category, bool oldValue,
                             bool newValue, const SandboxRequest& request) {
    recordProfileChange(server, profileId, category, activityText(oldValue), activityText(newValue), request);
}

// `user` must still hold the old section when this runs, since it supplies the old values and the
// exchange names. Only what is in `after` is walked, so a key or exchange missing from it leaves
// no record. A section with an "exchanges" array is compared exchange by exchange, any other one
// value by value.
void recordProfileSectionChange(SandboxServer& server, const DirectoryUser& user, const QString& sectionKey,
                                const QJsonObject& after, const SandboxRequest& request) {
    ActivityLog* log = activityLogOf(server);
    const QJsonObject before = user.sections.value(sectionKey).toObject();
    // Caller and time are read once, so all records of one save carry the same ones.
    const QString by = activityCaller(request);
    const QDateTime at = QDateTime::currentDateTime();
    const QJsonValue afterList = after.value(QLatin1String("exchanges"));
    if (!afterList.isArray()) {
        // A section of plain values: one change per changed value.
        for (auto it = after.begin(); it != after.end(); ++it) {
            if (!activityScalar(*it) || *it == before.value(it.key()))
                continue;
            ActivityEntry e{user.id, sectionKey, {}, it.key(), by, at, {}};
            e.record = QJsonObject{{"old_value", activityText(before.value(it.key()))},
                                   {"new_value", activityText(*it)},
                                   {"profile_id", user.id}};
            log->add(log->profile, std::move(e));
        }
        return;
    }
    const QJsonArray oldList = before.value(QLatin1String("exchanges")).toArray();
    for (const QJsonValue& item : afterList.toArray()) {
        const QJsonObject now = item.toObject();
        const int exchangeId = now.value(QLatin1String("exchange_id")).toInt();
        // Entries are paired by exchange id, not by position, so reordering the list alone isn't a
        // change.
        const QJsonObject was = entryOfExchange(oldList, exchangeId);
        // The changes of one exchange's entry, one record per category.
        QHash<QString, ActivityEntry> byCategory;
        // The hash has no order of its own; this list keeps the categories as they were met, so
        // ids are given in a repeatable order.
        QStringList order;
        for (auto it = now.begin(); it != now.end(); ++it) {
            if (it.key() == u"exchange_id" || !activityScalar(*it) || *it == was.value(it.key()))
                continue;
            const SectionField field = sectionFieldOf(sectionKey, it.key());
            // Skips fields without a rule, such as the parts of a brokerage entry that aren't
            // rates.
            if (field.oldKey.isEmpty())
                continue;
            if (!byCategory.contains(field.category)) {
                order.append(field.category);
                ActivityEntry e{user.id, field.category, {}, it.key(), by, at, {}};
                e.record = QJsonObject{{"exchange", exchangeNameOf(user, exchangeId)}, {"profile_id", user.id}};
                byCategory.insert(field.category, e);
            }
            // Taken again from the hash, because the entry may come from an earlier field of the
            // same category. If one save moves cf_margin_pct from 20 to 25 and margin_pct from 10
            // to 12, a single trade_margin record holds both pairs.
            ActivityEntry& e = byCategory[field.category];
            e.record.insert(field.oldKey, activityText(was.value(it.key())));
            e.record.insert(field.newKey, activityText(*it));
            // The general pair is written once per record, from the first changed field. JSON keys
            // are walked in sorted order, so in the example above it is the 20 and 25 of
            // cf_margin_pct, which is also the record's field_name.
            if (!e.record.contains(QLatin1String("old_value"))) {
                e.record.insert(QStringLiteral("old_value"), activityText(was.value(it.key())));
                e.record.insert(QStringLiteral("new_value"), activityText(*it));
            }
        }
        // Appended only when the whole exchange has been walked, as add() stores the entry and
        // later fields wouldn't reach it.
        for (const QString& category : order)
            log->add(log->profile, byCategory.value(category));
    }
}

namespace {

// The dialogs of these categories show one tab per field: a change without a subcategory is
// filed under its field.
bool activityTabsAreFields(const QString& category) {
    return category == u"symbol" || category == u"date_setting";
}

// Writes one record without comparing the texts, so callers must have ruled out equal values. The
// entity goes under both "entity_key" and "exch" whatever the category.
void addBackOfficeChange(ActivityLog* log, const QString& category, const QString& subcategory, const QString& entity,
                         const QString& field, const QString& oldText, const QString& newText,
                         const SandboxRequest& request) {
    ActivityEntry e{0, category, subcategory, field, activityCaller(request), QDateTime::currentDateTime(), {}};
    e.record = QJsonObject{{"entity_type", category == u"trade_setting" ? "exchange" : "setting"},
                           {"entity_key", entity},
                           {"exch", entity},
                           {"old_value", oldText},
                           {"new_value", newText}};
    // A subcategory given by the caller is kept as it is, and then the field's own wire keys
    // aren't added. Without one, a leverage change of NSE from 5 to 10 is filed under "leverage"
    // and carries old_leverage and new_leverage beside old_value and new_value.
    if (category == u"trade_setting" && subcategory.isEmpty()) {
        const SectionField tradeField = tradeSettingFieldOf(field);
        e.subcategory = tradeField.category;
        if (!tradeField.oldKey.isEmpty()) {
            e.record.insert(tradeField.oldKey, oldText);
            e.record.insert(tradeField.newKey, newText);
        }
    } else if (subcategory.isEmpty() && activityTabsAreFields(category)) {
        e.subcategory = field;
    }
    if (category == u"symbol")
        e.record.insert(QStringLiteral("symbol"), entity);
    // Set last, because the subcategory may only have been worked out just above, and the list
    // route's client sees it only through the record.
    e.record.insert(QStringLiteral("subcategory"), e.subcategory);
    log->add(log->backOffice, std::move(e));
}

// The dates of a symbol are its date settings as well.
bool activityIsSymbolDate(const QString& field) {
    return field == u"expiry_date" || field == u"launch_date" || field == u"close_date" || field == u"cut_date";
}

} // namespace

// Takes the request body as the new state, so it fits edits whose body keys are the same as those
// of `before`. Several changed keys give several records. A plain value whose key `before` lacks
// is recorded as a change from an empty text.
void recordBackOfficeEdit(SandboxServer& server, const QString& category, const QString& subcategory,
                          const QString& entity, const QJsonObject& before, const SandboxRequest& request) {
    ActivityLog* log = activityLogOf(server);
    const QJsonObject body = request.json();
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (!activityScalar(*it) || *it == before.value(it.key()))
            continue;
        const QString oldText = activityText(before.value(it.key()));
        const QString newText = activityText(*it);
        addBackOfficeChange(log, category, subcategory, entity, it.key(), oldText, newText, request);
        // An expiry_date edit of a symbol thus writes two records: one under "symbol" and one
        // under "date_setting", each with "expiry_date" as its subcategory.
        if (category == u"symbol" && activityIsSymbolDate(it.key()))
            addBackOfficeChange(log, QStringLiteral("date_setting"), {}, entity, it.key(), oldText, newText, request);
    }
}

// For a single value already turned into text. No subcategory is passed, so it is worked out from
// the category and field. The second date record of recordBackOfficeEdit isn't written here.
void recordBackOfficeChange(SandboxServer& server, const QString& category, const QString& entity, const QString& field,
                            const QString& oldValue, const QString& newValue, const SandboxRequest& request) {
    if (oldValue != newValue)
        addBackOfficeChange(activityLogOf(server), category, {}, entity, field, oldValue, newValue, request);
}

void registerActivityLogRoutes(SandboxServer& server) {
    // The handlers hold a guarded pointer and answer with an error once the server is gone. They
    // look up the log on each request instead of keeping it.
    QPointer<SandboxServer> srv(&server);
    // Creates the log now, so the seeds have their ids and dates before the first request.
    activityLogOf(server);

    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/profile-activity/categories"),
                    [srv](const SandboxRequest& request) {
                        const auto caller = SandboxAccounts::fromRequest(request);
                        if (!caller || !srv)
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        const int profile = request.query.queryItemValue(QStringLiteral("profile_id")).toInt();
                        // Without a valid profile_id the request isn't refused, but the loop below
                        // matches nothing and the answer is an empty list.
                        if (profile > 0 && !profileReadable(*srv, *caller, profile))
                            return SandboxReply::error(403, QStringLiteral("Profile outside your hierarchy"));
                        const ActivityLog* log = activityLogOf(*srv);
                        QStringList order;
                        // Holds pointers into the profile list, which stay valid because nothing
                        // is appended while the handler runs.
                        QHash<QString, std::pair<const ActivityEntry*, const ActivityEntry*>> firstLast;
                        for (const ActivityEntry& e : log->profile) {
                            if (profile <= 0 || e.profileId != profile)
                                continue;
                            if (!firstLast.contains(e.category)) {
                                order.append(e.category);
                                firstLast.insert(e.category, {&e, &e});
                            }
                            // Profile entries are appended as they happen, so position stands for
                            // time: the first one met gives created_by, the last one updated_by.
                            firstLast[e.category].second = &e;
                        }
                        QJsonArray records;
                        for (const QString& key : order) {
                            const auto [first, last] = firstLast.value(key);
                            records.append(QJsonObject{{"key", key},
                                                       {"activity", profileActivityName(key)},
                                                       {"profile_id", profile},
                                                       {"created_by", first->by},
                                                       {"created_on", first->at.toUTC().toString(Qt::ISODate)},
                                                       {"updated_by", last->by},
                                                       {"updated_on", last->at.toUTC().toString(Qt::ISODate)}});
                        }
                        return SandboxReply::ok(QJsonObject{{"records", records}});
                    });

    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/admin/profile-activity"), [srv](const SandboxRequest& request) {
            const auto caller = SandboxAccounts::fromRequest(request);
            if (!caller || !srv)
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            const int profile = request.query.queryItemValue(QStringLiteral("profile_id")).toInt();
            if (profile > 0 && !profileReadable(*srv, *caller, profile))
                return SandboxReply::error(403, QStringLiteral("Profile outside your hierarchy"));
            // URL decoding leaves a plus sign as it is, so it is turned into a blank here.
            const QString category =
                request.query.queryItemValue(QStringLiteral("category"), QUrl::FullyDecoded).replace(u'+', u' ');
            const ActivityLog* log = activityLogOf(*srv);
            QList<const ActivityEntry*> entries;
            for (const ActivityEntry& e : log->profile)
                if (profile > 0 && e.profileId == profile && e.category == category)
                    entries.append(&e);
            return activityPage(*log, entries, request);
        });

    // Shared entry check of the two back office routes: a reply means refused, nullopt means go
    // on. Just the roles CLIENT and MASTER are turned away; any other signed-in role passes.
    const auto backOfficeCaller = [](const SandboxRequest& request) -> std::optional<SandboxReply> {
        const auto caller = SandboxAccounts::fromRequest(request);
        if (!caller)
            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
        if (caller->role == u"CLIENT" || caller->role == u"MASTER")
            return SandboxReply::error(403, QStringLiteral("Back office activity is for administrators."));
        return std::nullopt;
    };

    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/backoffice-activity/categories"),
                    [srv, backOfficeCaller](const SandboxRequest& request) {
                        if (std::optional<SandboxReply> refused = backOfficeCaller(request))
                            return *refused;
                        if (!srv)
                            return SandboxReply::error(410, QStringLiteral("Gone"));
                        const ActivityLog* log = activityLogOf(*srv);
                        QJsonArray records;
                        for (const BackOfficeCategory& c : backOfficeCategories()) {
                            const ActivityEntry* first = nullptr;
                            const ActivityEntry* last = nullptr;
                            for (const ActivityEntry& e : log->backOffice) {
                                if (e.category != QLatin1String(c.key))
                                    continue;
                                // Compares times instead of positions, because the seeds aren't
                                // stored in date order.
                                if (!first || e.at < first->at)
                                    first = &e;
                                // With equal times the entry recorded later wins, hence >= here
                                // and < above.
                                if (!last || e.at >= last->at)
                                    last = &e;
                            }
                            // Categories without changes are left out, so a freshly seeded log
                            // lists just "Trade Setting".
                            if (!first)
                                continue;
                            QJsonArray subs;
                            for (const auto& [key, label] : c.subcategories)
                                subs.append(QJsonObject{{"key", QLatin1String(key)}, {"label", QLatin1String(label)}});
                            records.append(QJsonObject{{"key", QLatin1String(c.key)},
                                                       {"activity", QLatin1String(c.activity)},
                                                       {"created_by", first->by},
                                                       {"created_on", first->at.toUTC().toString(Qt::ISODate)},
                                                       {"updated_by", last->by},
                                                       {"updated_on", last->at.toUTC().toString(Qt::ISODate)},
                                                       {"subcategories", subs}});
                        }
                        return SandboxReply::ok(QJsonObject{{"records", records}});
                    });

    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/backoffice-activity"),
                    [srv, backOfficeCaller](const SandboxRequest& request) {
                        if (std::optional<SandboxReply> refused = backOfficeCaller(request))
                            return *refused;
                        if (!srv)
                            return SandboxReply::error(410, QStringLiteral("Gone"));
                        const auto item = [&request](const char* key) {
                            // Form-encoded: a "+" is a blank.
                            return request.query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded)
                                .replace(u'+', u' ')
                                .trimmed();
                        };
                        const QString category = item("category");
                        const QString subcategory = item("subcategory");
                        const QString field = item("field_name");
                        // A missing or unreadable date gives an invalid QDate, which the filter
                        // below takes as no limit on that side.
                        const QDate from = QDate::fromString(item("date_from"), Qt::ISODate);
                        const QDate to = QDate::fromString(item("date_to"), Qt::ISODate);
                        const ActivityLog* log = activityLogOf(*srv);
                        QList<const ActivityEntry*> entries;
                        for (const ActivityEntry& e : log->backOffice) {
                            // Days are compared in local time, although the record shows UTC, so a
                            // change near midnight may be listed under another date than its
                            // created_at shows.
                            const QDate day = e.at.toLocalTime().date();
                            // The category must match exactly; an empty subcategory or field means
                            // any. Both end dates are included, so asking for today as from and to
                            // returns the 25 trade-setting seeds of today plus later changes of
                            // that category.
                            if (e.category != category || (!subcategory.isEmpty() && e.subcategory != subcategory) ||
                                (!field.isEmpty() && e.fieldName != field) || (from.isValid() && day < from) ||
                                (to.isValid() && day > to))
                                continue;
                            entries.append(&e);
                        }
                        return activityPage(*log, entries, request);
                    });

    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/test/activity-log"),
                    [srv](const SandboxRequest& request) {
                        if (!srv)
                            return SandboxReply::error(410, QStringLiteral("Gone"));
                        const QJsonValue keys = request.json().value(QLatin1String("paging_keys"));
                        // Anything but a boolean leaves the setting alone, and the reply is still
                        // a success. The switch belongs to this server's log and affects both
                        // activity lists until it is set again.
                        if (keys.isBool())
                            activityLogOf(*srv)->pagingKeys = keys.toBool();
                        return SandboxReply::ok(QJsonObject{});
                    });
}

} // namespace brakenvale::sandbox
