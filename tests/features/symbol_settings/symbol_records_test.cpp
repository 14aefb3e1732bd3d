/*
 * Checks how symbol records are read from JSON and how edits are turned back into request bodies,
 * without any network or event loop. Most tests are tables: a row holds an input and the text
 * expected from it, and a loop runs the code under test and compares the two as strings. Reading
 * tests go from a JSON literal through a reader to a plain record. Writing tests go from a filled
 * record through SymbolWriteBodies to compact JSON. The tests share no state, so cases can be
 * added or moved freely, except that one test depends on the time zone it sets for itself.
 */
#include "features/symbol_settings/domain/date_setting.h"
#include "features/symbol_settings/domain/indian_market_session.h"
#include "features/symbol_settings/domain/script_setting.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"
#include "features/symbol_settings/domain/symbol_write_bodies.h"
#include "tests/support/json_text.h"
#include "tests/support/zone_for_test.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <ctime>
#include <functional>

#include <gtest/gtest.h>

namespace brakenvale::symbol_settings {
namespace {

// Starts from JSON text and not from a filled struct, so a case can tell a missing key, a null, a
// number and a quoted number apart.
SymbolSetting readRecord(const char* text) {
    return SymbolSettingReader::fromAdminApiRecord(jsonObject(text));
}

// QJsonObject keeps its keys sorted, so the same content gives the same text whatever order the
// keys were inserted in. Expected bodies must therefore list their keys alphabetically, also
// within nested objects.
std::string compactJson(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Pins the value of a field whose key is missing. Some fields get a working default, such as 15:30
// for the cut time, while the dates, tick size and symbol stay empty and the exchange has no value
// at all.
TEST(SymbolSettingReader, AnEmptyRecordFallsBackFieldByField) {
    const SymbolSetting s = readRecord("{}");
    EXPECT_EQ(s.symbolId, 0);
    EXPECT_FALSE(s.exchangeId.has_value());
    EXPECT_EQ(s.cutTime, QStringLiteral("15:30"));
    EXPECT_EQ(s.tradeAttribute, QStringLiteral("full"));
    EXPECT_EQ(s.status, QStringLiteral("Open"));
    EXPECT_EQ(s.marginType, QStringLiteral("Percentage Wise"));
    EXPECT_EQ(s.updatedBy, QStringLiteral("-"));
    EXPECT_TRUE(s.expiryDate.isEmpty() && s.tickSize.isEmpty() && s.updatedOn.isEmpty() && s.symbol.isEmpty());
    EXPECT_FALSE(s.allowTrade || s.banned || s.autoTickSize || s.defaultInWatchlist || s.spreadIsActive);
    EXPECT_EQ(s.lotSize, 0);
    EXPECT_EQ(s.spreadPct, 0);
}

// Each row brings its own function that picks the field to look at and words it as text, so fields
// of different types fit in one table. One row usually proves one rule; the other fields of that
// record are not looked at.
TEST(SymbolSettingReader, ReaderTable) {
    struct Case {
        const char* json;
        std::function<QString(const SymbolSetting&)> read;
        const char* expected;
    };
    // Words an absent exchange differently from a number, which shows that 0 and "abc" both end up
    // as no exchange and not as exchange 0.
    const auto exchangeId = [](const SymbolSetting& s) -> QString {
        return s.exchangeId ? QString::number(*s.exchangeId) : QStringLiteral("<none>");
    };
    // Shows the stored size and the whole number taken from it side by side. A JSON number 75.9 is
    // already cut to 75 when stored, giving "75/75", while the text "12.5" is stored with its
    // fraction and has no whole form, giving "12.5/0".
    const auto lot = [](const SymbolSetting& s) -> QString {
        return QString::number(s.lotSize) + u'/' + QString::number(SymbolSettingReader::lotSizeInt(s));
    };
    // Three digits in the order trade permission, ban, watchlist: "100" means that trading is
    // allowed and the other two are off.
    const auto flags = [](const SymbolSetting& s) -> QString {
        return QStringLiteral("%1%2%3").arg(int(s.allowTrade)).arg(int(s.banned)).arg(int(s.defaultInWatchlist));
    };
    // Joins the normalised word with the open test made on it. A blank or "1" counts as Open, and
    // an unlisted word such as "halted" is kept with a capital but is shut.
    const auto status = [](const SymbolSetting& s) -> QString {
        return s.status + u'/' + (SymbolSettingReader::isOpenStatus(s.status) ? u"open" : u"shut");
    };
    // Where a record carries two spellings of a key, the rows fix which one wins: " 12 " under
    // exchange_id beats 9 under exchangeId, but a null there lets the 9 through. Cut times that do
    // not read as hours and two-digit minutes within a day, such as "9:5" or "24:00", fall back to
    // 15:30, while "7:45:00" loses its seconds and gains a leading zero.
    const Case cases[] = {
        {R"({"exchange_id": 0})", exchangeId, "<none>"},
        {R"({"exchange_id": "abc"})", exchangeId, "<none>"},
        {R"({"exchange_id": " 12 ", "exchangeId": 9})", exchangeId, "12"},
        {R"({"exchange_id": null, "exchangeId": 9})", exchangeId, "9"},
        {R"({"id": 7})", [](const SymbolSetting& s) -> QString { return QString::number(s.symbolId); }, "7"},
        {R"({"symbolId": 3, "id": 7})", [](const SymbolSetting& s) -> QString { return QString::number(s.symbolId); },
         "3"},
        // A JSON integer and a real both give a whole lot size; a text is read as it stands.
        {R"({"lot_size": 50})", lot, "50/50"},
        {R"({"lot_size": 50.0})", lot, "50/50"},
        {R"({"lot_size": 75.9})", lot, "75/75"},
        {R"({"lot_size": "12.5"})", lot, "12.5/0"},
        {R"({"lot_size": "abc"})", lot, "0/0"},
        // Only a JSON true sets a flag; the trade permission also takes 1 and "yes".
        {R"({"allow_trade": "true", "is_banned": 1, "show_in_watchlist": "true"})", flags, "000"},
        {R"({"allow_trade": true, "banned": true, "showInWatchlist": true})", flags, "111"},
        {R"({"allowTrade": 1})", flags, "100"},
        {R"({"allowTradeValue": "Yes"})", flags, "100"},
        {R"({"allow_trade": false, "allowTradeValue": "no"})", flags, "000"},
        {R"({"tick_size": "0.05"})",
         [](const SymbolSetting& s) -> QString { return QString::number(SymbolSettingReader::tickSizeDouble(s)); },
         "0.05"},
        {R"({"tick_size": "-1"})",
         [](const SymbolSetting& s) -> QString { return QString::number(SymbolSettingReader::tickSizeDouble(s)); },
         "0"},
        {R"({"status": "closed"})", status, "Close/shut"},
        {R"({"status": "CLOSE"})", status, "Close/shut"},
        {R"({"status": "1"})", status, "Open/open"},
        {R"({"status": " "})", status, "Open/open"},
        {R"({"status": "halted"})", status, "Halted/shut"},
        {R"({"status": "SUSPENDED"})", status, "Suspended/shut"},
        {R"({"cut_time": "9:5"})", [](const SymbolSetting& s) -> QString { return s.cutTime; }, "15:30"},
        {R"({"cut_time": "7:30pm"})", [](const SymbolSetting& s) -> QString { return s.cutTime; }, "07:30"},
        {R"({"cut_time": "24:00"})", [](const SymbolSetting& s) -> QString { return s.cutTime; }, "15:30"},
        {R"({"cut_time": "9"})", [](const SymbolSetting& s) -> QString { return s.cutTime; }, "15:30"},
        {R"({"cutTime": "7:45:00"})", [](const SymbolSetting& s) -> QString { return s.cutTime; }, "07:45"},
        {R"({"expiry_date": "2025-03-05T00:00:00Z"})", [](const SymbolSetting& s) -> QString { return s.expiryDate; },
         "05/03/2025"},
        {R"({"expiry_date": "05/03/2025"})", [](const SymbolSetting& s) -> QString { return s.expiryDate; },
         "05/03/2025"},
        {R"({"close_date": "5-3-2025"})", [](const SymbolSetting& s) -> QString { return s.closeDate; }, "05/03/2025"},
        {R"({"cut_date": "null"})", [](const SymbolSetting& s) -> QString { return s.cutDate; }, ""},
        {R"({"launch_date": " soon "})", [](const SymbolSetting& s) -> QString { return s.launchDate; }, "soon"},
        {R"({"trade_attribute": " CLOSE_ONLY "})", [](const SymbolSetting& s) -> QString { return s.tradeAttribute; },
         "close_only"},
        {R"({"margin_type": "AMOUNT"})", [](const SymbolSetting& s) -> QString { return s.marginType; }, "Amount Wise"},
        {R"({"intraday_margin_pct": 12.5, "margin_amt": 100})",
         [](const SymbolSetting& s) -> QString { return s.marginPercentage + u'/' + s.marginAmount; }, "12.5/100"},
        {R"({"updated_by": {"first_name": "A"}})", [](const SymbolSetting& s) -> QString { return s.updatedBy; }, "A"},
        {R"({"updated_by": {"id": 5}})", [](const SymbolSetting& s) -> QString { return s.updatedBy; }, "User 5"},
        {R"({"updated_by": 5})", [](const SymbolSetting& s) -> QString { return s.updatedBy; }, "-"},
        {R"({"createdBy": {"username": " ravi "}})", [](const SymbolSetting& s) -> QString { return s.updatedBy; },
         "ravi"},
        {R"({"updated_at": "not a time"})", [](const SymbolSetting& s) -> QString { return s.updatedOn; },
         "not a time"},
        {R"({"spread_pct": " 1.5 "})", [](const SymbolSetting& s) -> QString { return QString::number(s.spreadPct); },
         "1.5"},
        {R"({"spread_pct": "x"})", [](const SymbolSetting& s) -> QString { return QString::number(s.spreadPct); }, "0"},
        {R"({"symbol_title": "  ", "symbol": " NIFTY "})",
         [](const SymbolSetting& s) -> QString { return SymbolSettingReader::displaySymbol(s); }, "NIFTY"},
        {R"({"title": "Gold Mini", "symbol": "GOLDM"})",
         [](const SymbolSetting& s) -> QString { return SymbolSettingReader::displaySymbol(s); }, "Gold Mini"},
    };
    for (const Case& c : cases) {
        // The rows share one comparison, so the JSON in the trace is what tells which of them
        // failed.
        SCOPED_TRACE(c.json);
        EXPECT_EQ(c.read(readRecord(c.json)), QString::fromUtf8(c.expected));
    }
}

// The shown time depends on the machine, so the zone is fixed before the first record is read;
// otherwise the expected texts would hold only on machines set to Indian time.
TEST(SymbolSettingReader, TheUpdateTimeIsShownInTheMachinesZone) {
    // In this POSIX notation the sign counts westwards, so minus 5:30 means five and a half hours
    // ahead of UTC.
    test::ZoneForTest india("IST-5:30");
    // 14:07:09 UTC plus 5:30 is 19:37:09, shown on the 12-hour clock as 07:37:09 PM.
    EXPECT_EQ(readRecord(R"({"updated_at": "2025-03-05T14:07:09Z"})").updatedOn,
              QStringLiteral("05/03/25 | 07:37:09 PM"));
    // The offset in the text equals the zone, so the clock time stays as written and the hour 00
    // shows as 12 AM. Ignoring the offset would move it to 05:37:09 AM.
    EXPECT_EQ(readRecord(R"({"updatedAt": "2025-03-05T00:07:09+05:30"})").updatedOn,
              QStringLiteral("05/03/25 | 12:07:09 AM"));
}

// The catalogue writes records back under the same keys in their display forms.
TEST(SymbolSettingReader, DisplayFormsReadBackUnchanged) {
    // Day and month are both below 13 here, so a reader that took the month first would turn 05/03
    // into 03/05 and fail. The cut time differs from the 15:30 default for a like reason: a
    // fallback would be noticed.
    const SymbolSetting s = readRecord(R"({"expiry_date": "05/03/2025", "status": "Open",
        "margin_type": "Amount Wise", "cut_time": "09:15", "updated_by": null})");
    EXPECT_EQ(s.expiryDate, QStringLiteral("05/03/2025"));
    EXPECT_EQ(s.status, QStringLiteral("Open"));
    EXPECT_EQ(s.marginType, QStringLiteral("Amount Wise"));
    EXPECT_EQ(s.cutTime, QStringLiteral("09:15"));
}

// Day-first dates with slashes are turned round and padded, and ISO texts are cut to their date
// part. Anything else passes through as typed, like "5-3-2025" with its dashes, and blanks become
// empty text.
TEST(SymbolWriteBodies, ApiDateTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"05/03/2025", "2025-03-05"},
        {"5/3/2025", "2025-03-05"},
        {"2025-03-05T10:00:00", "2025-03-05"},
        {"2025-03-05", "2025-03-05"},
        {"5-3-2025", "5-3-2025"},
        {"05/03", "05/03"},
        {"aa/03/2025", "aa/03/2025"},
        {"  ", ""},
    };
    for (const auto& [display, api] : cases) {
        SCOPED_TRACE(display);
        EXPECT_EQ(SymbolWriteBodies::apiDate(QString::fromLatin1(display)), QLatin1String(api));
    }
    // The overload for a real date needs no parsing and must agree with the text form of the same
    // day.
    EXPECT_EQ(SymbolWriteBodies::apiDate(QDate(2025, 3, 5)), QStringLiteral("2025-03-05"));
}

// Compares the whole body, so a key that is added, dropped or renamed fails here even if no single
// check names it. The spaces around some inputs show which fields are trimmed: the symbol and
// image address are, the title is not.
TEST(SymbolWriteBodies, EditBodyGolden) {
    SymbolSetting s;
    s.symbolId = 9;
    s.exchangeId = 3;
    s.symbol = QStringLiteral(" GOLD ");
    s.title = QStringLiteral("Gold ");
    s.description = QStringLiteral("d");
    // A fractional size goes out as a whole number, 12.5 as 13.
    s.lotSize = 12.5;
    s.tradeAttribute = QStringLiteral(" full ");
    s.allowTrade = true;
    // With no tick size the body carries no tick_size key, rather than an empty or zero one.
    s.tickSize = QString();
    s.status = QStringLiteral("closed");
    s.expiryDate = QStringLiteral("05/03/2025");
    // The two empty dates are treated differently: close_date is sent as empty text, while
    // cut_date is left out of the body.
    s.closeDate = QString();
    s.cutDate = QString();
    // The cut time is set but does not appear in the expected body, and the same goes for the
    // margin percentage, the ban and the spread below. An edit does not send them.
    s.cutTime = QStringLiteral("09:00");
    s.launchDate = QStringLiteral("2025-01-02T00:00:00Z");
    s.imageUrl = QStringLiteral(" https://img/x.png ");
    s.marginPercentage = QStringLiteral("5");
    s.banned = true;
    s.spreadPct = 2;
    EXPECT_EQ(compactJson(SymbolWriteBodies::symbolEdit(s)),
              R"({"allow_trade":true,"auto_tick_size":false,"close_date":"","description":"d","exchange_id":3,)"
              R"("expiry_date":"2025-03-05","image_url":"https://img/x.png","launch_date":"2025-01-02",)"
              R"("lot_size":13,"show_in_watchlist":false,"status":"CLOSE","symbol":"GOLD",)"
              R"("symbol_title":"Gold ","title":"Gold ","trade_attribute":"FULL"})");

    // These rows cover the parts of the body that depend on the value: whether the tick size is
    // sent, how the lot size is rounded and which word the status becomes. Halves round away from
    // zero, so 2.5 gives 3 and -0.5 gives -1, and a status of "Halted" or empty text goes out as
    // OPEN.
    struct Case {
        const char* tick;
        bool autoTick;
        double lot;
        const char* status;
        const char* expected; // tick_size (- when not sent), auto_tick_size, lot_size, status
    };
    // A size not above 0 or unreadable is not sent, and the auto tick size stays as it was.
    for (const Case c :
         {Case{"0.05", false, 75, "Open", "0.05 false 75 OPEN"}, Case{"-2", false, -0.5, "Halted", "- false -1 OPEN"},
          Case{"abc", false, 2.5, "", "- false 3 OPEN"}, Case{"5", true, 1, "Close", "5 true 1 CLOSE"},
          // A lot size read from the server beyond what a whole number holds is sent as none.
          Case{"5", true, 1e21, "Open", "5 true 0 OPEN"}, Case{"5", true, -4.5e300, "Open", "5 true 0 OPEN"}}) {
        SCOPED_TRACE(c.tick);
        // Starts from a fresh record with no exchange set, which is why exchange_id must be
        // missing from the body below.
        SymbolSetting t;
        t.tickSize = QLatin1String(c.tick);
        t.autoTickSize = c.autoTick;
        t.lotSize = c.lot;
        t.status = QLatin1String(c.status);
        // Single digits, day first: the first of February, sent as 2025-02-01.
        t.cutDate = QStringLiteral("1/2/2025");
        const QJsonObject body = SymbolWriteBodies::symbolEdit(t);
        EXPECT_FALSE(body.contains(QStringLiteral("exchange_id")));
        EXPECT_EQ(body.value(QStringLiteral("cut_date")).toString(), QStringLiteral("2025-02-01"));
        // Read as a number, a missing key and a tick size of 0 would both give 0; only the
        // undefined value tells that nothing was sent.
        const QJsonValue tick = body.value(QStringLiteral("tick_size"));
        const QString shown = (tick.isUndefined() ? QStringLiteral("-") : QString::number(tick.toDouble())) + u' ' +
                              (body.value(QStringLiteral("auto_tick_size")).toBool() ? u"true" : u"false") + u' ' +
                              QString::number(body.value(QStringLiteral("lot_size")).toInteger()) + u' ' +
                              body.value(QStringLiteral("status")).toString();
        EXPECT_EQ(shown, QLatin1String(c.expected));
    }
}

// Optional parts are left out of these bodies when they have no usable value, instead of being
// sent as null or empty text. Each pair of calls shows one such part present and absent.
TEST(SymbolWriteBodies, BulkBansAndRolloverBodies) {
    const QJsonArray items{QJsonObject{{QStringLiteral("symbol_id"), 1}}};
    // An exchange id of 0 counts as none, so the trimmed name is sent in its place.
    EXPECT_EQ(compactJson(SymbolWriteBodies::bulkUpdate(items, QStringLiteral(" NSE "), 0)),
              R"({"exchange":"NSE","items":[{"symbol_id":1}]})");
    // With a usable id the name is dropped; the body never carries both here.
    EXPECT_EQ(compactJson(SymbolWriteBodies::bulkUpdate(items, QStringLiteral("NSE"), 3)),
              R"({"exchange_id":3,"items":[{"symbol_id":1}]})");
    EXPECT_EQ(compactJson(SymbolWriteBodies::bulkUpdate(items, std::nullopt, std::nullopt)),
              R"({"items":[{"symbol_id":1}]})");

    // Only three fields are filled, and only those three join the symbol id in the item. A field
    // left unset therefore cannot overwrite a value in a bulk change.
    SymbolBulkFields fields;
    fields.expiryDate = QStringLiteral("05/03/2025");
    fields.tradeAttribute = QStringLiteral(" close_only ");
    fields.status = QStringLiteral("closed");
    EXPECT_EQ(compactJson(SymbolWriteBodies::bulkItem(4, fields)),
              R"({"expiry_date":"2025-03-05","status":"CLOSE","symbol_id":4,"trade_attribute":"CLOSE_ONLY"})");
    // The same holds for dates: the untouched ones are absent, not blank.
    SymbolBulkDates dates;
    dates.cutDate = QDate(2025, 3, 5);
    EXPECT_EQ(compactJson(SymbolWriteBodies::datesItem(4, dates)), R"({"cut_date":"2025-03-05","symbol_id":4})");

    // The ban's source is trimmed and put in capitals. When it is blank the key goes, but isBan is
    // sent even when false, since lifting a ban is a change too.
    EXPECT_EQ(compactJson(SymbolWriteBodies::banRow(4, QStringLiteral(" master "), true)),
              R"({"ban_by":"MASTER","isBan":true,"symbol_id":4})");
    EXPECT_EQ(compactJson(SymbolWriteBodies::banRow(4, QStringLiteral(" "), false)),
              R"({"isBan":false,"symbol_id":4})");
    // The rows key stays even with nothing in it, while a master profile of 0 is left out.
    EXPECT_EQ(compactJson(SymbolWriteBodies::scriptBans(0, {})), R"({"rows":[]})");
    EXPECT_EQ(compactJson(SymbolWriteBodies::scriptBans(12, {})), R"({"master_profile_id":12,"rows":[]})");
    // The texts are trimmed and the mapping goes out as active without the caller saying so.
    EXPECT_EQ(compactJson(SymbolWriteBodies::rolloverItem(2, QStringLiteral(" A "), QStringLiteral("B "),
                                                          QStringLiteral(" n "))),
              R"({"exchange_id":2,"from_symbol":"A","is_active":true,"notes":"n","to_symbol":"B"})");
}

// The extension is matched without regard to case, and a name with neither Excel extension gets
// the general binary type.
TEST(SymbolWriteBodies, UploadContentTypeFollowsTheFileName) {
    EXPECT_EQ(SymbolWriteBodies::spreadsheetContentType(QStringLiteral("report.XLSX")),
              QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
    EXPECT_EQ(SymbolWriteBodies::spreadsheetContentType(QStringLiteral("old.xls")),
              QStringLiteral("application/vnd.ms-excel"));
    EXPECT_EQ(SymbolWriteBodies::spreadsheetContentType(QStringLiteral("data.csv")),
              QStringLiteral("application/octet-stream"));
}

// A row holds two views of the same ban source: the type in capitals, and the label shown to the
// user. The label is empty while the symbol is not banned, but the type remains, as the "admin"
// row shows.
TEST(ScriptSettingRows, BanLabelsAndTypes) {
    struct Case {
        const char* banBy;
        bool banned;
        const char* type;  // "<none>" when absent
        const char* shown; // displayBanBy
    };
    // "operation" and "nse" both come out as the exchange. A word without a label of its own,
    // "desk", is shown as it was given.
    const Case cases[] = {
        {"operation", true, "EXCHANGE", "Exchange"},
        {"nse", true, "EXCHANGE", "Exchange"},
        {" master ", true, "MASTER", "Master"},
        {"desk", true, "DESK", "desk"},
        {"admin", false, "ADMIN", ""},
        {"  ", true, "<none>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.banBy);
        SymbolSetting s;
        s.symbolId = 7;
        s.exchangeName = QStringLiteral("NSE");
        s.banBy = QLatin1String(c.banBy);
        s.banned = c.banned;
        const ScriptSetting row = ScriptSetting::fromSymbolSettingForBan(s);
        EXPECT_EQ(row.banByType.value_or(QStringLiteral("<none>")), QLatin1String(c.type));
        EXPECT_EQ(row.displayBanBy(), QLatin1String(c.shown));
    }
    // A date of nothing but blanks becomes no date. One with content is kept exactly, including
    // its leading space, so blanks are tested for but not removed.
    SymbolSetting dated;
    dated.closeDate = QStringLiteral("   ");
    dated.cutDate = QStringLiteral(" 05/03/2025");
    const ScriptSetting row = ScriptSetting::fromSymbolSettingForBan(dated);
    EXPECT_FALSE(row.closeDate.has_value());
    EXPECT_EQ(row.cutDate, std::optional<QString>(QStringLiteral(" 05/03/2025")));
}

// The active flag needs a JSON true under either spelling; the number 1 leaves it off.
TEST(ScriptSettingRows, RolloverMappingReader) {
    EXPECT_FALSE(RolloverMapping::fromJson(jsonObject(R"({"is_active": 1})")).isActive);
    EXPECT_TRUE(RolloverMapping::fromJson(jsonObject(R"({"isActive": true})")).isActive);
    // Mixes both spellings and loose number forms in one record: the null exchange_id gives way to
    // "7" read from text, and 3.9 is cut to 3, not rounded to 4.
    const RolloverMapping m = RolloverMapping::fromJson(
        jsonObject(R"({"exchange_id": null, "exchangeId": "7", "from_symbol": "GOLD", "toSymbol": "GOLDM",
                       "effective_from": "2025-03-01", "effectiveTo": "2025-04-01", "updated_by": 3.9})"));
    EXPECT_EQ(m.exchangeId, 7);
    EXPECT_EQ(m.fromSymbol, QStringLiteral("GOLD"));
    EXPECT_EQ(m.toSymbol, QStringLiteral("GOLDM"));
    EXPECT_EQ(m.effectiveFrom, std::optional<QString>(QStringLiteral("2025-03-01")));
    EXPECT_FALSE(m.effectiveTo.has_value()) << "read under its snake-case key only";
    EXPECT_EQ(m.updatedBy, 3);
}

// The five fields are joined with bars, so an empty one shows as two bars side by side and cannot
// be confused with the dash used for an unknown update.
TEST(DateSettingRows, ReaderTable) {
    struct Case {
        const char* json;
        const char* row; // id|symbol|expiry|updatedOn|updatedBy
    };
    // Without an id the shown title doubles as the row's id. A dashed date stays as it came, and
    // an updated_by that is a bare number is passed over in favour of modified_by.
    const Case cases[] = {
        {R"({"symbol": "GOLD", "symbol_title": "Gold Mini", "expiry_date": "2025-03-07T10:00:00Z"})",
         "Gold Mini|Gold Mini|07/03/2025|—|—"},
        {R"({"symbol_id": 4, "symbol": "GOLD", "updated_on": "2025-01-02T09:00:00Z", "updated_by": {"username": " ravi "}})",
         "4|GOLD||02/01/2025|ravi"},
        {R"({"id": 5, "symbol": "X", "expiry_date": "07-03-2025", "updated_by": 7, "modified_by": " desk "})",
         "5|X|07-03-2025|—|desk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const DateSetting row = DateSetting::fromJson(jsonObject(c.json));
        EXPECT_EQ(QStringList({row.id, row.symbol, row.expiryDate, row.updatedOn, row.updatedBy}).join(u'|'),
                  QString::fromUtf8(c.row));
    }
    // With neither id nor symbol to go by, the row still gets an id; only its prefix is checked.
    EXPECT_TRUE(DateSetting::fromJson(QJsonObject()).id.startsWith(QStringLiteral("sym_")));
}

// Token flags accept a JSON true alone, so the text "true" and the number 1 both read as no token.
// User ids are looser: "42" and 42.9 both give 42.
TEST(IndianMarketSessionRecords, StatusReader) {
    const IndianMarketSessionStatus status = IndianMarketSessionStatus::fromJson(jsonObject(
        R"({"current": {"has_access_token": "true", "updated_by_user_id": "42"},
            "history": [1, "x", {"id": "abc", "has_access_token": 1, "updated_by_user_id": 42.9}, {"id": 2, "has_access_token": true}]})"));
    ASSERT_TRUE(status.current.has_value());
    EXPECT_FALSE(status.current->hasAccessToken);
    EXPECT_EQ(status.current->updatedByUserId, std::optional<qint64>(42));
    // Two of the four entries are not objects and are skipped, leaving two. This has to stop the
    // test on failure, since reading past the end of the list below would abort the whole run.
    ASSERT_EQ(status.history.size(), 2);
    // An id that cannot be read becomes 0, and the entry stays in the history.
    EXPECT_EQ(status.history.at(0).id, 0);
    EXPECT_FALSE(status.history.at(0).hasAccessToken);
    EXPECT_EQ(status.history.at(0).updatedByUserId, std::optional<qint64>(42));
    EXPECT_TRUE(status.history.at(1).hasAccessToken);
    // A null or wrongly typed part is read as missing: no current session and an empty history.
    const IndianMarketSessionStatus bare =
        IndianMarketSessionStatus::fromJson(jsonObject(R"({"current": null, "history": {}})"));
    EXPECT_FALSE(bare.current.has_value());
    EXPECT_TRUE(bare.history.isEmpty());
}

} // namespace
} // namespace brakenvale::symbol_settings
