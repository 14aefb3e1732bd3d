/*
 * Reads the server's banned-script replies into pages of rows and names ban levels for the screen,
 * the query and the tabs. A tab's label becomes a level, and that level then steers both the
 * request text and the reading of the reply. While a page is read, each row first takes the level
 * as its default for a blank "ban_by", and only then are the rows filtered by level. That order
 * matters: filtered first, rows with a blank "ban_by" would be dropped. Nothing here keeps state
 * between calls.
 */
#include "features/audit_reports/domain/banned_scripts_records.h"

#include "core/utils/date_formatter.h"
#include "core/utils/json_first_given.h"
#include "features/audit_reports/data/audit_report_query.h"

#include <QJsonArray>

namespace brakenvale {
namespace {

QString banText(const QJsonObject& record, const char* key) {
    const QJsonValue value = record.value(QLatin1String(key));
    return value.isNull() || value.isUndefined() ? QString() : jsonScalarText(value);
}

// Blank text becomes none, so a caller can test the result and go on to its next source.
std::optional<QString> banNonBlank(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// Accepts the updater as plain text or as a user object. An object is named by its user name, else
// by its first and last name, else by its id; blank values at one step lead on to the next.
std::optional<QString> banUpdatedBy(const QJsonObject& record) {
    QJsonValue value = record.value(QLatin1String("updated_by"));
    if (value.isNull() || value.isUndefined())
        value = record.value(QLatin1String("updatedBy"));
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (value.isObject()) {
        const QJsonObject user = value.toObject();
        if (const auto name = banNonBlank(audit_query::firstText(user, {"username", "user_name", "userName"})))
            return name;
        QStringList parts;
        // Empty parts are left out before the join, so a user with only a last name gets no
        // leading space.
        for (const QString& part : {audit_query::firstText(user, {"first_name", "firstName"}).trimmed(),
                                    audit_query::firstText(user, {"last_name", "lastName"}).trimmed()})
            if (!part.isEmpty())
                parts.append(part);
        if (!parts.isEmpty())
            return parts.join(u' ');
        return banNonBlank(audit_query::firstText(user, {"id"}));
    }
    return banNonBlank(jsonScalarText(value));
}

// Rows without an update time can still show a ban or creation time. None when no key is given or
// the chosen value does not parse.
std::optional<QDateTime> banUpdatedAt(const QJsonObject& record) {
    const QJsonValue value =
        jsonFirstGiven(record, {"updated_at", "updatedAt", "banned_at", "bannedAt", "created_at", "createdAt"});
    if (value.isUndefined())
        return std::nullopt;
    return DateFormatter::parseApiDateTime(value.toVariant());
}

// With `exchangeOtherwise` set, any text but admin and master reads as "Exchange", even a blank
// one; without it, unknown text gives "".
QString banLevelName(const QString& level, bool exchangeOtherwise) {
    const QString l = level.trimmed().toLower();
    if (l == u"admin")
        return QStringLiteral("Admin");
    if (l == u"master")
        return QStringLiteral("Master");
    if (exchangeOtherwise || l == u"exchange")
        return QStringLiteral("Exchange");
    return {};
}

} // namespace

QString BanScriptEntity::displayTitle() const {
    return title && !title->trimmed().isEmpty() ? *title : symbol;
}

QString BanScriptEntity::displayBanBy(const QString& fallbackLevel) const {
    const QString by = banBy.trimmed();
    if (by.isEmpty())
        return banLevelName(fallbackLevel, false);
    const QString upper = by.toUpper();
    if (upper == u"ADMIN")
        return QStringLiteral("Admin");
    if (upper == u"MASTER")
        return QStringLiteral("Master");
    // A level sent as the row's own exchange name also means the exchange: "xyz" on a row of
    // exchange "XYZ" shows "Exchange". `by` is not empty here, so a blank exchange name cannot
    // match. "OPERATION" is shown as sent.
    if (upper == u"EXCHANGE" || upper == exchangeName.trimmed().toUpper())
        return QStringLiteral("Exchange");
    return by;
}

BanScriptEntity BanScriptEntity::fromApiRecord(const QJsonObject& record, const std::optional<QString>& level) {
    BanScriptEntity out;
    out.symbolId = banText(record, "symbol_id");
    // The same id is kept as text and as a number, with 0 as the number's fallback.
    out.symbolIdNumber = lenientIntFromJson(record.value(u"symbol_id"), 0, LenientReals::fallback);
    out.exchangeName = banText(record, "exchange_name");
    out.exchangeId = lenientIntFromJson(record.value(u"exchange_id"), 0, LenientReals::fallback);
    out.symbol = banText(record, "symbol");
    out.title = banNonBlank(banText(record, "title"));
    // Only a JSON true under either key counts; 1 or "true" leaves the row not banned.
    out.banned = record.value(u"banned") == QJsonValue(true) || record.value(u"is_banned") == QJsonValue(true);
    out.banBy = banText(record, "ban_by");
    // The default is written in the upper-case form that filterByBanType compares with. Without a
    // level the text stays blank, and displayBanBy then uses its fallback.
    if (out.banBy.trimmed().isEmpty() && level) {
        const QString l = level->toLower();
        out.banBy = l == u"admin" ? QStringLiteral("ADMIN")
                                  : (l == u"master" ? QStringLiteral("MASTER") : QStringLiteral("EXCHANGE"));
    }
    out.updatedBy = banUpdatedBy(record);
    out.updatedAt = banUpdatedAt(record);
    return out;
}

std::optional<BanScriptPage> BanScriptPage::fromApiRoot(const QJsonObject& root, const std::optional<QString>& level) {
    const QJsonValue dataValue = root.value(u"data");
    if (!dataValue.isObject())
        return std::nullopt;
    const QJsonObject data = dataValue.toObject();
    QList<BanScriptEntity> records;
    for (const QJsonValue& element : data.value(u"records").toArray())
        if (element.isObject())
            records.append(BanScriptEntity::fromApiRecord(element.toObject(), level));
    BanScriptPage page;
    page.records = banned_scripts::filterByBanType(records, level);
    // The page count falls back to the page number, so a reply without a count compares 2 < 2 and
    // claims no further page.
    const qint64 pageNumber = audit_query::firstInt(data, {"pageNumber", "page_number"}, 1, LenientReals::fallback);
    const qint64 pageCount =
        audit_query::firstInt(data, {"totalPageCount", "total_page_count"}, pageNumber, LenientReals::fallback);
    // Either sign is enough: the reply's own flag, or a page number below the count, as in page 1
    // of 3.
    page.hasNextPage = audit_query::strictHasNext(data) || pageNumber < pageCount;
    page.totalRecordCount = int(audit_query::firstInt(data, {"totalRecordCount", "total_record_count", "total"},
                                                      page.records.size(), LenientReals::fallback));
    // With a level given, the total is the number of rows kept from this page: 12 kept out of 50
    // gives 12, whatever total the reply carries.
    if (level && !level->trimmed().isEmpty())
        page.totalRecordCount = int(page.records.size());
    return page;
}

namespace banned_scripts {

// An unknown level, "all" included, gives "", not a guess at the exchange.
QString banByQueryFor(const QString& level) {
    const QString l = level.trimmed().toLower();
    if (l == u"admin")
        return QStringLiteral("ADMIN");
    if (l == u"master")
        return QStringLiteral("MASTER");
    if (l == u"exchange")
        return QStringLiteral("EXCHANGE");
    return {};
}

// Admin and master match their own name only. Any other level takes "EXCHANGE", "OPERATION" and
// rows whose "ban_by" repeats their exchange name. A blank "ban_by" is dropped by every level that
// filters.
QList<BanScriptEntity> filterByBanType(const QList<BanScriptEntity>& records, const std::optional<QString>& level) {
    const QString l = level ? level->trimmed().toLower() : QString();
    if (l.isEmpty() || l == u"all")
        return records;
    QList<BanScriptEntity> out;
    for (const BanScriptEntity& record : records) {
        const QString by = record.banBy.trimmed().toUpper();
        bool keep = false;
        if (l == u"admin")
            keep = by == u"ADMIN";
        else if (l == u"master")
            keep = by == u"MASTER";
        else if (by == u"EXCHANGE" || by == u"OPERATION")
            keep = true;
        else if (!by.isEmpty() && by != u"ADMIN" && by != u"MASTER") {
            // Compared with this row's own exchange: "XYZ" is kept on a row of XYZ and dropped on
            // a row of another exchange.
            const QString exchange = record.exchangeName.trimmed().toUpper();
            keep = !exchange.isEmpty() && by == exchange;
        }
        if (keep)
            out.append(record);
    }
    return out;
}

QStringList tabsFor(bool clientOrMaster) {
    QStringList tabs{QStringLiteral("Ban by Exchange"), QStringLiteral("Ban by Admin")};
    if (clientOrMaster)
        tabs.append(QStringLiteral("Ban by Master"));
    return tabs;
}

// Works from the label, not the position, so the master tab may be absent. The texts must equal
// those in tabsFor: a label changed there alone would read as "exchange", as does an index out of
// range.
QString levelOfTab(const QStringList& tabs, int index) {
    const QString label = index >= 0 && index < tabs.size() ? tabs.at(index) : QString();
    if (label == u"Ban by Admin")
        return QStringLiteral("admin");
    if (label == u"Ban by Master")
        return QStringLiteral("master");
    return QStringLiteral("exchange");
}

} // namespace banned_scripts

} // namespace brakenvale
