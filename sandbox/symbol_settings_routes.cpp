/*
 * Serves a sandbox server's symbol master: the list, edits, creation, deletion, workbook import,
 * bans, rollover mappings and a market session status, as HTTP routes over one SymbolSettingsDesk.
 * The catalogue itself is not written here; the desk holds what differs from it, as edits per
 * symbol id, ids marked deleted and records of symbols made at run time. Reads lay the edits over
 * the catalogue record, and the list then adds margins, the caller's spread and master bans. The
 * write handlers begin with a refusal check, which also covers a desk that is gone. The desk is a
 * named child of the server, so the routes, the seeding and the lookups by other code share one
 * state.
 */
#include "sandbox/symbol_settings_routes.h"

#include "sandbox/access_policy.h"
#include "sandbox/activity_log_routes.h"
#include "sandbox/ledger_charges.h"
#include "sandbox/multipart_form.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/trade_settings_routes.h"
#include "sandbox/trading_engine.h"
#include "sandbox/user_directory.h"
#include "sandbox/xlsx_workbook.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <variant>

namespace brakenvale::sandbox {

namespace {

// The constructor gives the desk this object name and the lookups search for it, so the two must
// stay the same: with a different name symbolSettingsDesk would create a new desk on each call and
// the edits would be lost from view.
constexpr char kSymbolSettingsDeskName[] = "symbol_settings_desk";
constexpr int kRolloverPageSize = 50;

// Takes a count or page number from the query. Text that is missing or no number leaves ok false,
// and zero or a negative number is turned down too, so "pageSize=0" and "pageSize=abc" both give
// the fallback. The result is therefore at least 1 as long as the fallback is, which the page
// arithmetic of the callers builds on.
int ssrQueryInt(const SandboxRequest& request, const char* key, int fallback) {
    bool ok = false;
    const int value = request.query.queryItemValue(QLatin1String(key)).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

// The caller, when it may write: 401 without one, 403 without the Operations right.
std::optional<SandboxReply> ssrRefusal(const SandboxRequest& request, const SymbolSettingsDesk* desk) {
    const QString forbidden = QStringLiteral("The Operations right is required.");
    if (std::optional<SandboxReply> refusal = administratorRefusal(request, forbidden))
        return refusal;
    // A desk that is gone and a desk told by the test control to refuse writes give the same 403
    // as a missing right. Handlers that return on a refusal may use the desk afterwards without a
    // null check of their own.
    if (!desk || desk->refuseWrites)
        return SandboxReply::error(403, forbidden);
    return std::nullopt;
}

// The fields of an edit or bulk item that the store keeps (every other key is ignored).
void ssrApply(QJsonObject& edit, const QJsonObject& body) {
    // This list decides what a request can change. "sequence" and the ban keys are absent on
    // purpose of the routes that write them by their own rules, so adding them here would let a
    // plain edit bypass those rules.
    static const char* const kept[] = {"symbol",     "title",           "symbol_title",      "description",
                                       "lot_size",   "trade_attribute", "allow_trade",       "auto_tick_size",
                                       "tick_size",  "status",          "show_in_watchlist", "expiry_date",
                                       "close_date", "cut_date",        "launch_date",       "image_url"};
    for (const char* key : kept) {
        const QJsonValue value = body.value(QLatin1String(key));
        // A key that was not sent is undefined and leaves the stored value alone, while an
        // explicit JSON null is a value and is written over it. That is how a client can blank a
        // field such as "close_date".
        if (!value.isUndefined())
            edit.insert(QLatin1String(key), value);
    }
}

// Who last changed a symbol's record, and when (UTC), as its records carry it.
void ssrStamp(QJsonObject& edit, const std::optional<SandboxAccount>& caller) {
    edit.insert(QStringLiteral("updated_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    edit.insert(QStringLiteral("updated_by"),
                caller ? QJsonObject{{QStringLiteral("id"), caller->id}, {QStringLiteral("username"), caller->userName}}
                       : QJsonValue());
}

// A symbol master field of an imported workbook's column, by its heading: the record's own keys
// and the symbol table's headings alike ("LOT SIZE", "lot_size"), case and blanks aside.
QString ssrImportField(const QString& heading) {
    // Runs of blanks, underscores and hyphens become one underscore before the lookup, so " Lot -
    // Size " ends as "lot_size" and "In Watchlist" as "in_watchlist", which the aliases turn into
    // "show_in_watchlist".
    QString key = heading.trimmed().toLower();
    key.replace(QRegularExpression(QStringLiteral("[\\s_-]+")), QStringLiteral("_"));
    // Keys here must already be in the normalised form, lower case with single underscores, or
    // they are never matched. A heading without an alias is passed through as it is and judged by
    // the field set below.
    static const QHash<QString, QString> aliases{{QStringLiteral("symbol_name"), QStringLiteral("symbol")},
                                                 {QStringLiteral("symbol_title"), QStringLiteral("title")},
                                                 {QStringLiteral("size"), QStringLiteral("tick_size")},
                                                 {QStringLiteral("in_watchlist"), QStringLiteral("show_in_watchlist")},
                                                 {QStringLiteral("exchange_name"), QStringLiteral("exchange")}};
    key = aliases.value(key, key);
    static const QSet<QString> fields{
        QStringLiteral("symbol"),          QStringLiteral("exchange"),          QStringLiteral("title"),
        QStringLiteral("description"),     QStringLiteral("lot_size"),          QStringLiteral("tick_size"),
        QStringLiteral("trade_attribute"), QStringLiteral("allow_trade"),       QStringLiteral("auto_tick_size"),
        QStringLiteral("status"),          QStringLiteral("show_in_watchlist"), QStringLiteral("expiry_date"),
        QStringLiteral("close_date"),      QStringLiteral("cut_date"),          QStringLiteral("launch_date")};
    // An empty string marks a column of no field. The importer keeps it in its list all the same,
    // so that the positions of the fields still match the positions of the cells.
    return fields.contains(key) ? key : QString();
}

// A date cell: ISO, as the table shows it (dd/MM/yyyy), dd-MM-yyyy, or the sheet's day number.
std::optional<QDate> ssrImportDate(const QString& text) {
    // The formats are tried in order and the first valid date wins. They cannot be confused with
    // one another, as each has its own separators or year position: "05/03/2025" is read as 5
    // March, the day first.
    for (const QString& format :
         {QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd/MM/yyyy"), QStringLiteral("dd-MM-yyyy")})
        if (const QDate date = QDate::fromString(text, format); date.isValid())
            return date;
    bool ok = false;
    const double serial = text.toDouble(&ok);
    // Text such as "nan" converts to a number too, but NaN differs from its own floor, so the last
    // test turns it down. A serial with a fraction, which in a sheet means a time of day, is
    // refused rather than cut to its day.
    if (!ok || serial < 1 || serial > 2'958'465 || serial != std::floor(serial))
        return std::nullopt;
    // Counting from 30 December 1899 makes up for the 29 February 1900 that spreadsheets count
    // though it never was: serial 61 gives 1 March 1900, and 45000 gives 15 March 2023. Serials
    // below 61 come out a day earlier than a spreadsheet shows them.
    return QDate(1899, 12, 30).addDays(qint64(serial));
}

// One cell of a field as the record keeps it; the reason it is refused otherwise.
std::variant<QJsonValue, QString> ssrImportValue(const QString& field, const QString& heading, const QString& text) {
    // The two alternatives of the result carry the outcome: a QJsonValue is the value to store, a
    // plain QString is the reason for refusing the cell. The caller has passed over blank cells
    // and trimmed the text, so empty text is not expected here.
    if (field == u"lot_size") {
        bool ok = false;
        const double lots = text.toDouble(&ok);
        // The upper limit keeps the conversion to qint64 well in range, and the floor test refuses
        // "2.5" as well as NaN. "100.0" passes and is stored as 100.
        if (!ok || lots < 1 || lots > 1'000'000'000 || lots != std::floor(lots))
            return QStringLiteral("%1 is not a whole number above 0").arg(heading);
        return QJsonValue(qint64(lots));
    }
    if (field == u"tick_size") {
        bool ok = false;
        const double tick = text.toDouble(&ok);
        // Written as !(tick > 0) and not as tick <= 0, because NaN fails every comparison and
        // would slip past the second form. Infinity is above 0, so it needs the isfinite test.
        if (!ok || !(tick > 0) || !std::isfinite(tick))
            return QStringLiteral("%1 is not a number above 0").arg(heading);
        return QJsonValue(tick);
    }
    // The flags are stored as JSON booleans, not as the cell's text: the list reads
    // "show_in_watchlist" with toBool(), which gives false for a string, even for "TRUE".
    if (field == u"allow_trade" || field == u"auto_tick_size" || field == u"show_in_watchlist") {
        const QString flag = text.toUpper();
        if (flag == u"TRUE" || flag == u"YES" || flag == u"1")
            return QJsonValue(true);
        if (flag == u"FALSE" || flag == u"NO" || flag == u"0")
            return QJsonValue(false);
        return QStringLiteral("%1 is not TRUE or FALSE").arg(heading);
    }
    // Covers expiry, close, cut and launch date by their common ending, so a new field named
    // "..._date" is parsed as a date without a change here. The date is stored in ISO form
    // whatever the cell looked like, and the list's "expire_month" filter needs that, as it
    // compares the start of the text.
    if (field.endsWith(QLatin1String("_date"))) {
        const std::optional<QDate> date = ssrImportDate(text);
        if (!date)
            return QStringLiteral("%1 is not a date").arg(heading);
        return QJsonValue(date->toString(Qt::ISODate));
    }
    if (field == u"status" || field == u"trade_attribute")
        return QJsonValue(text.toUpper());
    // The wrapping in QJsonValue matters: a bare QString returned here would become the variant's
    // other alternative, and the importer would take the cell's own text for a reason to refuse
    // the row.
    return QJsonValue(text);
}

// Applies the rows of an uploaded symbol master workbook to one exchange: its first sheet's first
// row names the columns (a SYMBOL column at least; columns of no field are passed over), each
// further row sets the fields of the symbol it names, a symbol the exchange does not list is
// created, and a row with a cell that cannot be read is refused whole. Blank cells leave their
// fields as they are. The reply counts what was created and updated; its message names the rows
// refused.
SandboxReply ssrImportWorkbook(SymbolSettingsDesk& desk, const QString& exchange, const QByteArray& bytes) {
    // The exchange is found by name, ignoring case, and an empty name ends as unknown unless the
    // catalogue has such an entry. From here on the target's own id and spelling are used, not the
    // text of the request.
    const CatalogueExchange* target = nullptr;
    for (const CatalogueExchange& e : catalogueExchanges())
        if (e.name.compare(exchange, Qt::CaseInsensitive) == 0)
            target = &e;
    if (!target)
        return SandboxReply::error(422, QStringLiteral("Unknown exchange."));
    const std::variant<QList<QStringList>, QString> read = readXlsxFirstSheet(bytes);
    if (const QString* refusal = std::get_if<QString>(&read))
        return SandboxReply::error(422, *refusal);
    // A workbook without rows gives empty headings and so ends at the missing SYMBOL column,
    // before any row is touched. The checks up to that point refuse the file as a whole; later
    // ones refuse single rows.
    const QList<QStringList>& rows = std::get<QList<QStringList>>(read);
    const QStringList headings = rows.isEmpty() ? QStringList() : rows.first();
    QStringList fields;
    for (const QString& heading : headings)
        fields.append(ssrImportField(heading));
    if (!fields.contains(QStringLiteral("symbol")))
        return SandboxReply::error(422, QStringLiteral("The workbook has no SYMBOL column."));

    int created = 0;
    int updated = 0;
    QStringList refused;
    // Starts at 1 because row 0 holds the headings. Rows are applied one after another and a
    // refused row does not undo the ones before it, so the desk may be changed even when the
    // message names refusals.
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        QJsonObject values;
        QString symbol;
        QString reason;
        // Both bounds are needed: a row may have fewer cells than there are headings, or more, and
        // cells beyond the headings have no field. The loop also stops at the first reason, so a
        // row with two bad cells reports the left one.
        for (qsizetype c = 0; c < row.size() && c < fields.size() && reason.isEmpty(); ++c) {
            const QString text = row.at(c).trimmed();
            // Skipping blank text before any parsing is what lets a workbook update some fields
            // and leave others: a blank LOT SIZE neither fails the number check nor overwrites the
            // stored size.
            if (fields.at(c).isEmpty() || text.isEmpty())
                continue;
            if (fields.at(c) == u"symbol") {
                symbol = text;
            } else if (fields.at(c) == u"exchange") {
                // The exchange column is a cross-check and not a choice: the target is fixed by
                // the request, and a row that names another exchange is refused instead of being
                // sent there. The cell is never stored among the values.
                if (text.compare(target->name, Qt::CaseInsensitive) != 0)
                    reason = QStringLiteral("%1 is not %2").arg(headings.at(c).trimmed(), target->name);
            } else {
                const std::variant<QJsonValue, QString> value =
                    ssrImportValue(fields.at(c), headings.at(c).trimmed(), text);
                if (const QString* why = std::get_if<QString>(&value))
                    reason = *why;
                else
                    values.insert(fields.at(c), std::get<QJsonValue>(value));
            }
        }
        // Needs all three to be empty. A row with values but no symbol falls through to the next
        // test and is refused with "no symbol", and a row with a bad cell keeps the reason it has.
        if (symbol.isEmpty() && values.isEmpty() && reason.isEmpty())
            continue; // an empty row
        if (symbol.isEmpty() && reason.isEmpty())
            reason = QStringLiteral("no symbol");
        if (!reason.isEmpty()) {
            // r counts from 0, so r + 1 numbers the heading row 1 and the first data row 2, as a
            // sheet does.
            refused.append(QStringLiteral("row %1 (%2)").arg(r + 1).arg(reason));
            continue;
        }
        // Records carry the title under two keys, and the import has one column for both. Copying
        // it here keeps them equal, since ssrApply writes each key by itself.
        if (values.contains(QLatin1String("title")))
            values.insert(QStringLiteral("symbol_title"), values.value(QLatin1String("title")));
        // Symbols are matched within the target exchange and without regard to case. A deleted
        // catalogue symbol does not match, so a row naming one goes on to create a new record
        // under a new id and leaves the deletion in place. The iterators come from separate
        // catalogueSymbols() calls and rely on these giving the same list.
        const auto listed =
            std::find_if(catalogueSymbols().cbegin(), catalogueSymbols().cend(), [&](const CatalogueSymbol& s) {
                return s.exchangeId == target->id && !desk.deletedSymbols.contains(s.id) &&
                       s.symbol.compare(symbol, Qt::CaseInsensitive) == 0;
            });
        if (listed != catalogueSymbols().cend()) {
            ssrApply(desk.edits[listed->id], values);
            ++updated;
            continue;
        }
        // Looks through the symbols made at run time, including those made by earlier rows of this
        // workbook. Two rows for the same new symbol thus count as one created and one updated,
        // and the second row's cells win.
        const auto made =
            std::find_if(desk.createdSymbols.begin(), desk.createdSymbols.end(), [&](const QJsonObject& o) {
                return o.value(QLatin1String("exchange_id")).toInteger() == target->id &&
                       o.value(QLatin1String("symbol")).toString().compare(symbol, Qt::CaseInsensitive) == 0;
            });
        if (made != desk.createdSymbols.end()) {
            ssrApply(*made, values);
            ++updated;
            continue;
        }
        const qint64 id = desk.nextSymbolId++;
        // The defaults come first and the row's values go over them in ssrApply, so a workbook
        // with a SYMBOL column alone still gives a full record, titled by the symbol itself. The
        // id is taken only now, so refused rows use none up.
        QJsonObject record{{QStringLiteral("id"), id},
                           {QStringLiteral("symbol_id"), id},
                           {QStringLiteral("exchange_id"), target->id},
                           {QStringLiteral("exchange_name"), target->name},
                           {QStringLiteral("symbol"), symbol},
                           {QStringLiteral("title"), symbol},
                           {QStringLiteral("symbol_title"), symbol},
                           {QStringLiteral("description"), QString()},
                           {QStringLiteral("lot_size"), 1},
                           {QStringLiteral("show_in_watchlist"), false},
                           {QStringLiteral("segment"), QString()},
                           {QStringLiteral("status"), QStringLiteral("OPEN")},
                           {QStringLiteral("allow_trade"), true},
                           {QStringLiteral("trade_attribute"), QStringLiteral("FULL")},
                           {QStringLiteral("sequence"), 999}};
        ssrApply(record, values);
        desk.createdSymbols.append(record);
        ++created;
    }
    QString message = QStringLiteral("Symbols imported.");
    if (!refused.isEmpty()) {
        constexpr qsizetype kNamed = 5;
        // At most five reasons are spelled out: with 7 refused rows the text starts "7 rows
        // refused:", names five and ends "and 2 more". The texts go into one arg() call, which
        // replaces the markers in a single pass, so a "%1" inside a heading is not taken for a
        // marker.
        message =
            QStringLiteral("Symbols imported; %1 refused: %2%3.")
                .arg(refused.size() == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(refused.size()),
                     QStringList(refused.mid(0, kNamed)).join(QStringLiteral(", ")),
                     refused.size() > kNamed ? QStringLiteral(" and %1 more").arg(refused.size() - kNamed) : QString());
    }
    // Refused rows do not make the reply an error: it is an ok reply even if no row was applied,
    // and a client has to look at "refused_count".
    return SandboxReply::ok(QJsonObject{{QStringLiteral("created_count"), created},
                                        {QStringLiteral("updated_count"), updated},
                                        {QStringLiteral("refused_count"), refused.size()}},
                            message);
}

} // namespace

// The name is set here, before anyone can look the desk up, because findChild goes by it.
SymbolSettingsDesk::SymbolSettingsDesk(QObject* parent) : QObject(parent) {
    setObjectName(QLatin1String(kSymbolSettingsDeskName));
}

// Merges on each call and stores nothing, so a change to the edits shows at once. An edit key
// replaces the catalogue's key or adds a new one. Ids that the catalogue lacks give an empty
// object, so records in createdSymbols have to be read from there, and a symbol marked deleted
// still gives its record.
QJsonObject SymbolSettingsDesk::record(qint64 symbolId) const {
    const CatalogueSymbol* symbol = catalogueSymbolById(symbolId);
    if (!symbol)
        return {};
    QJsonObject out = catalogueSymbolRecord(*symbol);
    // Uses value() and not the subscript, which would add an empty edit for each symbol that is
    // merely read, and which a const method could not call in that form.
    const QJsonObject edit = edits.value(symbolId);
    for (auto it = edit.begin(); it != edit.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

// Reads the shared ban alone, the one that the ban route writes into the edits. Bans of a single
// master are kept in masterBans and do not count here; a symbol without an edit is not banned.
bool SymbolSettingsDesk::isBanned(qint64 symbolId) const {
    return edits.value(symbolId).value(QLatin1String("is_banned")).toBool();
}

// Finds the desk or makes it on first use. The server becomes its parent and so its owner: it is
// deleted with the server, and callers must not delete it.
SymbolSettingsDesk* symbolSettingsDesk(SandboxServer& server) {
    SymbolSettingsDesk* desk = server.findChild<SymbolSettingsDesk*>(QLatin1String(kSymbolSettingsDeskName));
    return desk ? desk : new SymbolSettingsDesk(&server);
}

// Looks for the desk without creating one, so a read leaves a server without symbol settings as it
// is and answers from the plain catalogue record.
QJsonObject currentSymbolRecord(SandboxServer& server, const CatalogueSymbol& symbol) {
    const auto* desk = server.findChild<SymbolSettingsDesk*>(QLatin1String(kSymbolSettingsDeskName));
    return desk ? desk->record(symbol.id) : catalogueSymbolRecord(symbol);
}

// Adds to the current record the spread that applies to the given profile. Without a trading
// engine on the server there is no spread to add and the record is returned as it is.
QJsonObject symbolRecordFor(SandboxServer& server, int profileId, const CatalogueSymbol& symbol) {
    const QJsonObject record = currentSymbolRecord(server, symbol);
    const TradingEngine* engine = TradingEngine::of(server);
    return engine ? engine->withSpreadOf(record, profileId, symbol.id, QString()) : record;
}

// Returns a reason when both symbols are known and have different underlyings, and nothing
// otherwise. A name the catalogue does not know is let through, because there is then no
// underlying to compare, so nothing in the result says that both symbols exist.
std::optional<QString> rolloverMappingRefusal(const QString& from, const QString& to) {
    const CatalogueSymbol* source = catalogueSymbolByName(from.trimmed());
    const CatalogueSymbol* target = catalogueSymbolByName(to.trimmed());
    if (!source || !target || catalogueUnderlying(*source) == catalogueUnderlying(*target))
        return std::nullopt;
    return QStringLiteral("%1 rolls over into a later contract of %2 only: %3 is not one.")
        .arg(source->symbol, catalogueUnderlying(*source), target->symbol);
}

// Fills the desk with starting data: expiry dates, two bans, a cut date and two rollover mappings.
// The edits are overwritten by a second call, but the mappings are appended, so calling it twice
// on one server would list each of them again under a new id.
void seedSymbolSettingsDesk(SandboxServer& server) {
    SymbolSettingsDesk* desk = symbolSettingsDesk(server);
    // The seed's dates follow the day it is made on: MCX's contracts expire at the end of this
    // month, the next or the one after in turn, so that none has expired on that day.
    const QDate today = catalogueTradingDay();
    // n counts the symbols of exchange 2 alone, not the loop's passes, so n % 3 runs 0, 1, 2, 0
    // over them without gaps: the first and the fourth get this month's end, the second the next
    // month's.
    int n = 0;
    for (const CatalogueSymbol& s : catalogueSymbols()) {
        if (s.exchangeId != 2)
            continue;
        desk->edits[s.id].insert(QStringLiteral("expiry_date"), catalogueMonthEnd(today, n % 3).toString(Qt::ISODate));
        ++n;
    }
    // One shared ban names the exchange and the other the administrator. The ban route tells these
    // two apart when it explains to a master why it cannot lift them.
    desk->edits[2000 + 10].insert(QStringLiteral("is_banned"), true);
    desk->edits[2000 + 10].insert(QStringLiteral("ban_by"), QStringLiteral("EXCHANGE"));
    desk->edits[1000 + 20].insert(QStringLiteral("is_banned"), true);
    desk->edits[1000 + 20].insert(QStringLiteral("ban_by"), QStringLiteral("ADMIN"));
    desk->edits[2].insert(QStringLiteral("cut_date"), today.addDays(10).toString(Qt::ISODate));
    // Each roll carries a position into the next month's contract of its own underlying (which
    // the program adds to the catalogue).
    if (const CatalogueSymbol* gold = catalogueSymbolByName(QStringLiteral("GOLD")))
        desk->edits[2201].insert(
            QStringLiteral("expiry_date"),
            catalogueMonthEnd(
                QDate::fromString(desk->edits.value(gold->id).value(QLatin1String("expiry_date")).toString(),
                                  Qt::ISODate),
                1)
                .toString(Qt::ISODate));
    for (const auto& [from, to] : {std::pair{"GOLD", "GOLDNEXT"}, std::pair{"NIFTY", "NIFTYNEXT"}}) {
        const CatalogueSymbol* symbol = catalogueSymbolByName(QLatin1String(from));
        // The exchange id is taken from the symbol rolled out of, and is 0 when the catalogue does
        // not have it; the mapping is added in either case.
        desk->rollovers.append(QJsonObject{{QStringLiteral("id"), desk->nextRolloverId++},
                                           {QStringLiteral("exchange_id"), symbol ? symbol->exchangeId : 0},
                                           {QStringLiteral("from_symbol"), QLatin1String(from)},
                                           {QStringLiteral("to_symbol"), QLatin1String(to)},
                                           {QStringLiteral("is_active"), true},
                                           {QStringLiteral("notes"), QStringLiteral("Monthly roll")}});
    }
}

namespace {

// A symbol's record as a caller sees it: with the administrator's margins of the symbol as they
// apply (its own where written, else its exchange's), which a user without margins of its own
// there is held to; with the sell spread the caller trades it under; and a master's own ban (or
// its upline master's) shows on the records of the tree it binds, and, where banned symbols are
// asked for, to those who oversee the master.
QJsonObject ssrRecordFor(SandboxServer& server, const SymbolSettingsDesk& desk, qint64 symbolId, int callerId,
                         bool withBanned, const std::function<EngineSpread(qint64)>& spreads) {
    // The layers go on in a fixed order: catalogue and edits, then margins, then the spread, then
    // a master's ban. The last one is written over whatever the layers before it hold under its
    // three keys.
    QJsonObject record = desk.record(symbolId);
    const QJsonObject margins = tradeSettingsSymbolMargins(server, symbolId);
    // Margins fill gaps and do not replace: a key that the record already has, from the catalogue
    // or from an edit, keeps its value.
    for (auto it = margins.begin(); it != margins.end(); ++it)
        if (!record.contains(it.key()))
            record.insert(it.key(), it.value());
    // An empty function means there is no trading engine, and calling it would throw, hence the
    // test.
    if (spreads)
        record = TradingEngine::withSpread(record, spreads(symbolId), QString());
    // A shared ban comes first: while one holds, the record keeps its own "ban_by", such as
    // "EXCHANGE", and is not relabelled as a master's.
    if (!desk.isBanned(symbolId) && ledgerMasterBanShown(server, callerId, symbolId, withBanned)) {
        record.insert(QStringLiteral("is_banned"), true);
        record.insert(QStringLiteral("banned"), true);
        record.insert(QStringLiteral("ban_by"), QStringLiteral("MASTER"));
    }
    return record;
}

// The master a "MASTER" ban of `caller` may name: itself, or (for an administrator or a master)
// a master of its tree; the refusal otherwise.
std::optional<QString> ssrMasterBanRefusal(SandboxServer& server, const SandboxAccount& caller, int masterId) {
    const UserDirectory* directory = userDirectory(server);
    // A missing directory, an unknown id and a user of another role all end in the same refusal.
    // Past this test the directory is known to be there, which the tree lookup below relies on.
    const DirectoryUser* master = directory ? directory->byId(masterId) : nullptr;
    if (!master || master->role != u"MASTER")
        return QStringLiteral("master_profile_id must name a master.");
    // A master naming itself is accepted before the tree is asked, so the answer does not hang on
    // whether isWithin counts a user as part of its own tree.
    if (masterId != caller.id && !directory->isWithin(caller.id, masterId))
        return QStringLiteral("This master is outside your hierarchy.");
    return std::nullopt;
}

} // namespace

void registerSymbolSettingsRoutes(SandboxServer& server) {
    // The handlers outlive this call, so they hold QPointers, which turn null when the object is
    // destroyed. That is what the tests for 410 and the null test in ssrRefusal look at.
    QPointer<SymbolSettingsDesk> desk(symbolSettingsDesk(server));
    QPointer<SandboxServer> owner(&server);

    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/admin/symbol"), [desk, owner](const SandboxRequest& request) {
            if (!desk || !owner)
                return SandboxReply::error(410, QStringLiteral("Gone"));
            const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
            const int page = ssrQueryInt(request, "pageNumber", 1);
            const int size = ssrQueryInt(request, "pageSize", 100);
            // Checked before the list is built, so a test can make one page of a longer list fail.
            // Page numbers start at 1, so a failPage of 0 matches no request.
            if (desk->failPage == page)
                return SandboxReply::error(desk->failStatus, QStringLiteral("The symbol page failed."));
            const QString exchangeId = request.query.queryItemValue(QStringLiteral("exchangeId"));
            const bool watchlistOnly = request.query.queryItemValue(QStringLiteral("show_in_watchlist")) == u"true";
            const bool withBanned = request.query.queryItemValue(QStringLiteral("includeBanned")) == u"true";
            const QString search = request.query.queryItemValue(QStringLiteral("search")).trimmed();
            const QString month = request.query.queryItemValue(QStringLiteral("expire_month")).trimmed();
            QList<QJsonObject> all;
            QList<QJsonObject> listed;
            const TradingEngine* engine = TradingEngine::of(*owner);
            // Built once per request and then asked for each symbol, with id 0 when there is no
            // caller. Without an engine it stays empty, and ssrRecordFor then leaves the spread
            // out.
            const std::function<EngineSpread(qint64)> spreads =
                engine ? engine->spreadsOf(caller ? caller->id : 0) : std::function<EngineSpread(qint64)>();
            for (const CatalogueSymbol& s : catalogueSymbols())
                if (!desk->deletedSymbols.contains(s.id)) {
                    QJsonObject record =
                        ssrRecordFor(*owner, *desk, s.id, caller ? caller->id : 0, withBanned, spreads);
                    // A catalogue symbol trades (the order engine fills it) until an edit says not.
                    if (!record.contains(QLatin1String("allow_trade")))
                        record.insert(QStringLiteral("allow_trade"), true);
                    listed.append(record);
                }
            // Created symbols are appended after the catalogue's and go through the same filters,
            // but without the margins, spread and master bans that ssrRecordFor adds.
            listed += desk->createdSymbols;
            for (const QJsonObject& record : std::as_const(listed)) {
                const qint64 symbolId = record.value(QLatin1String("id")).toInteger();
                // The ids are compared as text, so "2" matches exchange 2 while "02" matches none.
                if (!exchangeId.isEmpty() &&
                    exchangeId != QString::number(record.value(QLatin1String("exchange_id")).toInteger()))
                    continue;
                if (watchlistOnly && !record.value(QLatin1String("show_in_watchlist")).toBool())
                    continue;
                // Both tests are needed: the desk knows the shared ban, while a master's ban is
                // visible only in the record, where ssrRecordFor has just written it for this
                // caller.
                if (!withBanned && (desk->isBanned(symbolId) || record.value(QLatin1String("is_banned")).toBool()))
                    continue;
                if (!search.isEmpty() &&
                    !record.value(QLatin1String("symbol")).toString().contains(search, Qt::CaseInsensitive) &&
                    !record.value(QLatin1String("title")).toString().contains(search, Qt::CaseInsensitive))
                    continue;
                // A prefix match on the ISO date: "2025-03" keeps "2025-03-31", and "2025" would
                // keep the whole year. Records without an expiry date drop out as soon as a month
                // is given.
                if (!month.isEmpty() && !record.value(QLatin1String("expiry_date")).toString().startsWith(month))
                    continue;
                all.append(record);
            }
            // Paging comes after the filters, so the pages are cut from the matching records and
            // not from the whole catalogue.
            SandboxReply reply = SandboxReply::ok(sandboxPageOf(all, page, size));
            reply.delayMs = desk->delayMs;
            return reply;
        });

    server.addRoute(QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/symbol/bulk-update"),
                    [desk](const SandboxRequest& request) {
                        if (std::optional<SandboxReply> refused = ssrRefusal(request, desk))
                            return *refused;
                        QJsonArray failures;
                        QJsonArray rows;
                        int updated = 0;
                        for (const QJsonValue& value : request.json().value(QLatin1String("items")).toArray()) {
                            const QJsonObject item = value.toObject();
                            const qint64 id = item.value(QLatin1String("symbol_id")).toInteger();
                            // An id that is missing or no number reads as 0. A failed item is
                            // reported with its id and the loop goes on, so one bad item does not
                            // hold back the others.
                            if (!catalogueSymbolById(id)) {
                                failures.append(
                                    QJsonObject{{QStringLiteral("symbol_id"), id},
                                                {QStringLiteral("reason"), QStringLiteral("Symbol not found.")}});
                                continue;
                            }
                            ssrApply(desk->edits[id], item);
                            // The default watchlist's order travels with its flag; the market watch sorts by it.
                            const QJsonValue sequence = item.value(QLatin1String("sequence"));
                            // toInt() gives 0 for a number with a fraction, so 2.5 is ignored like
                            // 0 or a negative number, and the stored order stays. A number sent as
                            // a string fails isDouble() and is ignored too.
                            if (sequence.isDouble() && sequence.toInt() > 0)
                                desk->edits[id].insert(QStringLiteral("sequence"), sequence.toInt());
                            rows.append(desk->record(id));
                            ++updated;
                        }
                        return SandboxReply::ok(QJsonObject{{QStringLiteral("updated_count"), updated},
                                                            {QStringLiteral("failures"), failures},
                                                            {QStringLiteral("rows"), rows}},
                                                QStringLiteral("Successful Executed !"));
                    });

    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/admin/symbol"), [desk](const SandboxRequest& request) {
            if (std::optional<SandboxReply> refused = ssrRefusal(request, desk))
                return *refused;
            const QJsonObject body = request.json();
            const qint64 exchangeId = body.value(QLatin1String("exchange_id")).toInteger();
            const QString symbol = body.value(QLatin1String("symbol")).toString().trimmed();
            QString exchange;
            for (const CatalogueExchange& e : catalogueExchanges())
                if (e.id == exchangeId)
                    exchange = e.name;
            if (exchange.isEmpty() || symbol.isEmpty())
                return SandboxReply::error(422, QStringLiteral("exchange_id and symbol are required."));
            // The duplicate check has two halves, catalogue and created symbols, and both ignore
            // case. A deleted catalogue symbol does not block its name; the same symbol on another
            // exchange does not either.
            for (const CatalogueSymbol& s : catalogueSymbols())
                if (s.exchangeId == exchangeId && s.symbol.compare(symbol, Qt::CaseInsensitive) == 0 &&
                    !desk->deletedSymbols.contains(s.id))
                    return SandboxReply::error(409, QStringLiteral("Symbol already exists on this exchange."));
            for (const QJsonObject& made : std::as_const(desk->createdSymbols))
                if (made.value(QLatin1String("exchange_id")).toInteger() == exchangeId &&
                    made.value(QLatin1String("symbol")).toString().compare(symbol, Qt::CaseInsensitive) == 0)
                    return SandboxReply::error(409, QStringLiteral("Symbol already exists on this exchange."));
            // Taken after the checks, so a refused request uses up no id. The counter is shared
            // with the workbook import and is not set back by a deletion, so an id is not given
            // out twice.
            const qint64 id = desk->nextSymbolId++;
            const QString title = body.value(QLatin1String("title")).toString().trimmed();
            // Unlike the import, a missing title stays empty here and is not filled with the
            // symbol. A "lot_size" that is missing or has a fraction becomes 1, and "allow_trade"
            // is true unless a boolean false is sent.
            QJsonObject record{
                {QStringLiteral("id"), id},
                {QStringLiteral("symbol_id"), id},
                {QStringLiteral("exchange_id"), exchangeId},
                {QStringLiteral("exchange_name"), exchange},
                {QStringLiteral("symbol"), symbol},
                {QStringLiteral("title"), title},
                {QStringLiteral("symbol_title"), title},
                {QStringLiteral("description"), body.value(QLatin1String("description")).toString()},
                {QStringLiteral("lot_size"), body.value(QLatin1String("lot_size")).toInt(1)},
                {QStringLiteral("show_in_watchlist"), body.value(QLatin1String("show_in_watchlist")).toBool()},
                {QStringLiteral("segment"), body.value(QLatin1String("segment")).toString()},
                {QStringLiteral("status"), body.value(QLatin1String("status")).toString(QStringLiteral("OPEN"))},
                {QStringLiteral("allow_trade"), body.value(QLatin1String("allow_trade")).toBool(true)},
                {QStringLiteral("trade_attribute"), QStringLiteral("FULL")},
                {QStringLiteral("sequence"), 999}};
            // The key is present only if the client sent it, so a reader can tell "no image given"
            // from an image set to an empty value.
            if (body.contains(QLatin1String("image_url")))
                record.insert(QStringLiteral("image_url"), body.value(QLatin1String("image_url")));
            desk->createdSymbols.append(record);
            return SandboxReply::ok(record, QStringLiteral("Symbol created."));
        });
    server.addRoute(QStringLiteral("DELETE"), QStringLiteral("/api/v1/admin/symbol/{id}"),
                    [desk](const SandboxRequest& request) {
                        if (std::optional<SandboxReply> refused = ssrRefusal(request, desk))
                            return *refused;
                        // The remark is a condition for deleting, checked before the symbol is
                        // looked up: without one the answer is 422 even for an unknown id.
                        if (request.json().value(QLatin1String("remark")).toString().trimmed().isEmpty())
                            return SandboxReply::error(422, QStringLiteral("A remark is required."));
                        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong();
                        // A created symbol exists in this list alone, so it is removed for good. A
                        // catalogue symbol cannot be taken out of the catalogue and is marked in
                        // deletedSymbols instead, which the list, the import and the creation
                        // check consult.
                        for (qsizetype i = 0; i < desk->createdSymbols.size(); ++i)
                            if (desk->createdSymbols.at(i).value(QLatin1String("id")).toInteger() == id) {
                                desk->createdSymbols.removeAt(i);
                                return SandboxReply::ok(QJsonValue(), QStringLiteral("Symbol deleted."));
                            }
                        if (!catalogueSymbolById(id) || desk->deletedSymbols.contains(id))
                            return SandboxReply::error(404, QStringLiteral("Symbol not found."));
                        desk->deletedSymbols.insert(id);
                        return SandboxReply::ok(QJsonValue(), QStringLiteral("Symbol deleted."));
                    });

    // After the bulk route: "{id}" would match "bulk-update" too.
    server.addRoute(QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/symbol/{id}"),
                    [&server, desk](const SandboxRequest& request) {
                        if (std::optional<SandboxReply> refused = ssrRefusal(request, desk))
                            return *refused;
                        bool ok = false;
                        const qint64 id = request.params.value(QStringLiteral("id")).toLongLong(&ok);
                        const QJsonObject body = request.json();
                        // A symbol created here is edited in place.
                        for (QJsonObject& made : desk->createdSymbols)
                            if (ok && made.value(QLatin1String("id")).toInteger() == id) {
                                // A missing "lot_size" reads as 0, as does one sent as a string,
                                // so each edit has to carry it as a number, even when it changes
                                // something else.
                                if (body.value(QLatin1String("lot_size")).toDouble() < 1)
                                    return SandboxReply::error(422, QStringLiteral("Lot size must be at least 1."));
                                ssrApply(made, body);
                                return SandboxReply::ok(made, QStringLiteral("Symbol updated."));
                            }
                        // The existence test comes before the lot size, so an unknown or deleted
                        // symbol answers 404 whatever the body holds.
                        if (!ok || !catalogueSymbolById(id) || desk->deletedSymbols.contains(id))
                            return SandboxReply::error(404, QStringLiteral("Symbol not found."));
                        if (body.value(QLatin1String("lot_size")).toDouble() < 1)
                            return SandboxReply::error(422, QStringLiteral("Lot size must be at least 1."));
                        // Has to stay ahead of ssrApply: it is handed the symbol's record as it
                        // stands before the edit, and after the apply that state can no longer be
                        // had from the desk.
                        recordBackOfficeEdit(server, QStringLiteral("symbol"), {},
                                             desk->record(id).value(QLatin1String("symbol")).toString(),
                                             desk->record(id), request);
                        ssrApply(desk->edits[id], body);
                        return SandboxReply::ok(desk->record(id), QStringLiteral("Symbol updated."));
                    });

    server.addRoute(
        QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/script-settings/bans/bulk"),
        [desk, owner](const SandboxRequest& request) {
            const QJsonObject body = request.json();
            const QJsonArray rows = body.value(QLatin1String("rows")).toArray();
            // A master sets or lifts its own bans; everything else needs the Operations right.
            const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
            const bool byMaster = caller && caller->role == u"MASTER";
            // Stays true only if the caller is a master and each row is a "MASTER" ban or an
            // explicit unban. A single row with "isBan" true and another "ban_by" sends the whole
            // request to the ordinary refusal check. A desk or owner that is gone does the same,
            // so the desk can be used below in both cases.
            bool masterBans = byMaster && desk && owner && !desk->refuseWrites;
            for (const QJsonValue& value : rows) {
                const QJsonObject row = value.toObject();
                masterBans = masterBans && (row.value(QLatin1String("ban_by")).toString() == u"MASTER" ||
                                            row.value(QLatin1String("isBan")) == QJsonValue(false));
            }
            if (!masterBans)
                if (std::optional<SandboxReply> refused = ssrRefusal(request, desk))
                    return *refused;
            // The master a "MASTER" ban names binds its own tree only.
            const int master = int(body.value(QLatin1String("master_profile_id")).toDouble());
            // One master id serves the whole request, so the first row marked "MASTER" settles the
            // check and the loop ends there. Requests without such a row need no
            // "master_profile_id". This runs before any row is applied, so a refusal here leaves
            // the desk unchanged.
            for (const QJsonValue& value : rows) {
                if (value.toObject().value(QLatin1String("ban_by")).toString() != u"MASTER")
                    continue;
                if (master < 1)
                    return SandboxReply::error(422, QStringLiteral("master_profile_id is required."));
                if (const std::optional<QString> refused = ssrMasterBanRefusal(*owner, *caller, master))
                    return SandboxReply::error(403, *refused);
                break;
            }
            // Every row is done or refused with its reason, and the counts say which: a row whose
            // "isBan" is not true or false (left out, or sent under another name) is refused, not
            // read as an unban.
            QJsonArray failures;
            int updated = 0;
            for (const QJsonValue& value : rows) {
                const QJsonObject row = value.toObject();
                const qint64 id = row.value(QLatin1String("symbol_id")).toInteger();
                if (!row.value(QLatin1String("isBan")).isBool()) {
                    failures.append(
                        QJsonObject{{QStringLiteral("symbol_id"), id},
                                    {QStringLiteral("reason"), QStringLiteral("isBan must be true or false.")}});
                    continue;
                }
                if (!catalogueSymbolById(id)) {
                    failures.append(QJsonObject{{QStringLiteral("symbol_id"), id},
                                                {QStringLiteral("reason"), QStringLiteral("Symbol not found.")}});
                    continue;
                }
                // The ids come from the test control and stand for a lock. The test comes before
                // ban and unban are told apart, so neither gets through for such a symbol.
                if (desk->refusedBanIds.contains(id)) {
                    failures.append(
                        QJsonObject{{QStringLiteral("symbol_id"), id},
                                    {QStringLiteral("reason"), QStringLiteral("Symbol is locked by the exchange.")}});
                    continue;
                }
                const bool ban = row.value(QLatin1String("isBan")).toBool();
                // A master's ban goes into a set per symbol and leaves the shared edit alone, so
                // several masters can ban the same symbol independently. Banning again changes
                // nothing in the set but still counts as updated.
                if (ban && row.value(QLatin1String("ban_by")).toString() == u"MASTER") {
                    desk->masterBans[id].insert(master);
                    ++updated;
                    continue;
                }
                if (byMaster) {
                    // A master's unban lifts its own ban, never the shared one; one that lifts
                    // nothing says why.
                    const auto own = desk->masterBans.find(id);
                    // remove() tells whether the caller's id was in the set, so a symbol that only
                    // other masters have banned ends in the failure branch, like one with no
                    // master ban at all.
                    if (own == desk->masterBans.end() || !own->remove(caller->id)) {
                        const bool byExchange =
                            desk->record(id).value(QLatin1String("ban_by")).toString().toUpper() == u"EXCHANGE";
                        // The order of the tests matters: without a shared ban there is nobody
                        // else to name, so that case comes first. "ban_by" is stored as it was
                        // sent, hence the upper-casing before the comparison.
                        const QString reason =
                            !desk->isBanned(id) ? QStringLiteral("No ban of yours on this symbol.")
                            : byExchange
                                ? QStringLiteral("Banned by the exchange: a master lifts only its own bans.")
                                : QStringLiteral("Banned by the administrator: a master lifts only its own bans.");
                        failures.append(
                            QJsonObject{{QStringLiteral("symbol_id"), id}, {QStringLiteral("reason"), reason}});
                    } else {
                        ++updated;
                    }
                    continue;
                }
                // An unban writes false and an empty "ban_by" instead of removing the keys,
                // because record() lays the edit over the catalogue: a removed key would let a
                // catalogue value show again. The two flags are written together so that readers
                // of either name agree.
                desk->edits[id].insert(QStringLiteral("is_banned"), ban);
                desk->edits[id].insert(QStringLiteral("banned"), ban);
                desk->edits[id].insert(QStringLiteral("ban_by"),
                                       ban ? row.value(QLatin1String("ban_by")).toString() : QString());
                ssrStamp(desk->edits[id], caller);
                ++updated;
            }
            // Each row adds either to the failures or to the updated count, so the two counts sum
            // to the number of rows sent: 5 rows with 2 failures give 3 updated.
            return SandboxReply::ok(QJsonObject{{QStringLiteral("failures"), failures},
                                                {QStringLiteral("updated_count"), updated},
                                                {QStringLiteral("failed_count"), failures.size()}},
                                    QStringLiteral("Ban update finished."));
        });

    server.addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/symbol/rollover-mappings"),
                    [desk](const SandboxRequest& request) {
                        if (!SandboxAccounts::fromRequest(request))
                            return SandboxReply::error(401, QStringLiteral("Unauthorized"));
                        if (!desk)
                            return SandboxReply::error(410, QStringLiteral("Gone"));
                        const int page = ssrQueryInt(request, "pageNumber", 1);
                        // The helper has already ruled out values below 1, so in practice the
                        // clamp caps the size: 900 becomes 500, and a missing size gives the
                        // default of 50.
                        const int size = std::clamp(ssrQueryInt(request, "pageSize", kRolloverPageSize), 1, 500);
                        return SandboxReply::ok(sandboxPageOf(desk->rollovers, page, size));
                    });

    server.addRoute(QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/symbol/rollover-mappings/bulk"),
                    [desk](const SandboxRequest& request) {
                        if (std::optional<SandboxReply> refused = ssrRefusal(request, desk))
                            return *refused;
                        for (const QJsonValue& value : request.json().value(QLatin1String("items")).toArray()) {
                            QJsonObject item = value.toObject();
                            if (item.value(QLatin1String("from_symbol")).toString().trimmed().isEmpty() ||
                                item.value(QLatin1String("to_symbol")).toString().trimmed().isEmpty())
                                return SandboxReply::error(422, QStringLiteral("Both symbols are required."));
                            if (const std::optional<QString> refused =
                                    rolloverMappingRefusal(item.value(QLatin1String("from_symbol")).toString(),
                                                           item.value(QLatin1String("to_symbol")).toString()))
                                return SandboxReply::error(422, *refused);
                            // The desk gives the id, over any the client sent, so that ids stay
                            // unique across seeded and added mappings. The other keys of the item
                            // are kept as they came.
                            item.insert(QStringLiteral("id"), desk->nextRolloverId++);
                            desk->rollovers.append(item);
                        }
                        return SandboxReply::ok(QJsonObject(), QStringLiteral("Rollover mappings updated."));
                    });

    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/admin/symbol/import-excel"),
                    [desk](const SandboxRequest& request) {
                        if (std::optional<SandboxReply> refused = ssrRefusal(request, desk))
                            return *refused;
                        const MultipartForm parts = multipartParts(request);
                        const MultipartPart file = parts.value(QStringLiteral("file"));
                        const QString name = file.fileName.trimmed().toLower();
                        // Two steps because the answers differ: a name with neither ending, an
                        // empty one included, is the wrong kind of file (400), while ".xls" is the
                        // right kind in a form that is not read (422). "book.xlsx" does not end in
                        // ".xls", so the second test lets it pass.
                        if (!name.endsWith(QLatin1String(".xlsx")) && !name.endsWith(QLatin1String(".xls")))
                            return SandboxReply::error(400, QStringLiteral("Upload an .xlsx or .xls file."));
                        if (name.endsWith(QLatin1String(".xls")))
                            return SandboxReply::error(
                                422, QStringLiteral("Save the symbol master as .xlsx: .xls workbooks are not read."));
                        const QString exchange = request.query.queryItemValue(QStringLiteral("exchange")).trimmed();
                        return ssrImportWorkbook(*desk, exchange, file.content);
                    });

    server.addRoute(
        QStringLiteral("GET"), QStringLiteral("/api/v1/admin/indian-market/session/status"),
        [desk](const SandboxRequest& request) {
            if (!SandboxAccounts::fromRequest(request))
                return SandboxReply::error(401, QStringLiteral("Unauthorized"));
            if (!desk)
                return SandboxReply::error(410, QStringLiteral("Gone"));
            // The history newest first, "limit" a page ("page" from 1).
            const int limit = ssrQueryInt(request, "limit", 3);
            // Page 2 with a limit of 3 starts at index 3 and shows entries 3 to 5. The cast comes
            // before the multiplication so that a large page number does not overflow an int; a
            // start past the end gives an empty history.
            const qsizetype start = qsizetype(ssrQueryInt(request, "page", 1) - 1) * limit;
            QJsonArray history;
            for (qsizetype i = start; i < desk->indianSessionHistory.size() && i < start + limit; ++i)
                history.append(desk->indianSessionHistory.at(i));
            // The first entry is the latest because new ones are prepended. With no history the
            // looked-up values are undefined, and QJsonObject drops undefined values, so the three
            // "updated" keys are then absent from "current".
            const QJsonObject latest =
                desk->indianSessionHistory.isEmpty() ? QJsonObject() : desk->indianSessionHistory.first();
            return SandboxReply::ok(QJsonObject{
                {QStringLiteral("current"),
                 QJsonObject{
                     {QStringLiteral("has_access_token"), desk->indianSessionHasToken},
                     {QStringLiteral("last_error"), QJsonValue()},
                     {QStringLiteral("updated_at"), latest.value(QLatin1String("created_at"))},
                     {QStringLiteral("updated_by_user_id"), latest.value(QLatin1String("updated_by_user_id"))},
                     {QStringLiteral("updated_by_username"), latest.value(QLatin1String("updated_by_username"))}}},
                {QStringLiteral("history"), history}});
        });

    server.addRoute(
        QStringLiteral("POST"), QStringLiteral("/api/v1/admin/indian-market/session"),
        [desk](const SandboxRequest& request) {
            if (std::optional<SandboxReply> refused = ssrRefusal(request, desk))
                return *refused;
            const QString token = request.json().value(QLatin1String("request_token")).toString().trimmed();
            if (token.isEmpty())
                return SandboxReply::error(422, QStringLiteral("request_token is required."));
            const std::optional<SandboxAccount> caller = SandboxAccounts::fromRequest(request);
            // The token is tested for being present and is then let go: the desk keeps the fact
            // that there is one, not its text, and the history does not show it either.
            desk->indianSessionHasToken = true;
            // Prepending keeps the newest entry first, which the status route depends on. The size
            // is read before the entry goes in, so the first one gets id 1 and the next id 2.
            desk->indianSessionHistory.prepend(
                QJsonObject{{QStringLiteral("id"), desk->indianSessionHistory.size() + 1},
                            {QStringLiteral("action"), QStringLiteral("TOKEN_UPDATED")},
                            {QStringLiteral("message"), QStringLiteral("Access token refreshed.")},
                            {QStringLiteral("has_access_token"), true},
                            {QStringLiteral("created_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                            {QStringLiteral("updated_by_user_id"), caller ? caller->id : 0},
                            {QStringLiteral("updated_by_username"), caller ? caller->userName : QString()}});
            return SandboxReply::ok(QJsonObject{{QStringLiteral("ok"), true},
                                                {QStringLiteral("message"), QStringLiteral(" Session updated. ")}});
        });

    server.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/test/symbol-settings"),
                    [desk](const SandboxRequest& request) {
                        if (!desk)
                            return SandboxReply::error(410, QStringLiteral("Gone"));
                        const QJsonObject body = request.json();
                        // The request replaces the whole set of test settings: a key left out goes
                        // back to its default and does not keep its last value. An empty body
                        // therefore ends the delay, the failing page and the refusals in one go.
                        desk->delayMs = std::max(0, body.value(QLatin1String("delay_ms")).toInt(0));
                        desk->failPage = body.value(QLatin1String("fail_page")).toInt(0);
                        desk->failStatus = body.value(QLatin1String("fail_status")).toInt(503);
                        desk->refuseWrites = body.value(QLatin1String("refuse_writes")).toBool(false);
                        desk->refusedBanIds.clear();
                        for (const QJsonValue& id : body.value(QLatin1String("refuse_ban_ids")).toArray())
                            desk->refusedBanIds.insert(id.toInteger());
                        return SandboxReply::ok(QJsonObject{{QStringLiteral("armed"), true}});
                    });
}

} // namespace brakenvale::sandbox
