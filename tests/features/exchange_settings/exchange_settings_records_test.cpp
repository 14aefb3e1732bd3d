/*
 * Feeds small JSON texts through the readers that turn server replies into records, and checks the
 * display texts made from them. The way back is covered too: form inputs are validated, then
 * turned into request bodies. Reading is lenient and falls back to defaults, while validation is
 * strict and returns the first message that applies, or nothing when the input is valid. Most
 * checks are tables of cases, with the case's text put in the failure trace.
 */
#include "features/exchange_settings/domain/exchange_settings_inputs.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "tests/support/json_text.h"
#include "tests/support/zone_for_test.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <ctime>
#include <functional>

#include <gtest/gtest.h>

namespace brakenvale::exchange_settings {
namespace {

// jsonObject gives an object, so a bare value such as 2.9 is wrapped as {"v": 2.9} and read back
// out of it. The text must be valid JSON by itself, which is why string cases carry their own
// quotes.
QJsonValue exchangeTestValue(const char* text) {
    const QByteArray wrapped = QByteArray(R"({"v": )") + text + "}";
    return jsonObject(wrapped.constData()).value(QLatin1String("v"));
}

TEST(ExchangeSettingsReaders, LenientValues) {
    struct Case {
        const char* value;
        bool looseBool;
        qint64 dynamicInt;
    };
    // The two readers differ on the same value. Numbers are true when not zero, and the integer is
    // cut towards zero, so -2.9 gives -2 and not -3. Texts are trimmed for the integer but not for
    // the bool: " 12 " gives 12, while " true" is false. An object with a "value" is opened by
    // intFromDynamic but not by looseBool, so {"value": "7"} gives 7 and false. The JSON value
    // true gives the integer 0, not 1.
    const Case cases[] = {
        {"null", false, 0},   {"true", true, 0},        {"0", false, 0},       {"2.9", true, 2},
        {"-2.9", true, -2},   {R"("yes")", true, 0},    {R"("Yes")", true, 0}, {R"(" true")", false, 0},
        {R"("1")", true, 1},  {R"(" 12 ")", false, 12}, {R"("x")", false, 0},  {R"({"value": "7"})", false, 7},
        {R"([1])", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(looseBool(exchangeTestValue(c.value)), c.looseBool);
        EXPECT_EQ(intFromDynamic(exchangeTestValue(c.value)), c.dynamicInt);
    }
    // Unlike looseBool, boolFromDynamic does look inside an object's "value".
    EXPECT_TRUE(boolFromDynamic(exchangeTestValue(R"({"value": "yes"})")));
    // An unreadable entry becomes 0 and keeps its place, so the list stays as long as the array;
    // 3.7 is cut to 3.
    EXPECT_EQ(intListFromJsonLoose(exchangeTestValue(R"([1, "2", "x", 3.7])")), (QList<qint64>{1, 2, 0, 3}));
}

TEST(ExchangeSettingsReaders, TimesAndDays) {
    // Outer blanks and the seconds are dropped, and nothing is padded or refused: "9:15", "0915"
    // and "ab:cd" come back as they went in. A result is therefore not proof of a valid time; the
    // inputs' validate() decides that.
    const std::pair<const char*, const char*> times[] = {
        {" 09:15:00 ", "09:15"}, {"09:15", "09:15"}, {"9:15", "9:15"}, {"0915", "0915"}, {"", ""}, {"ab:cd", "ab:cd"},
    };
    for (const auto& [in, out] : times)
        EXPECT_EQ(normalizeApiTime(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
    // The codes keep the order they were stored in, Friday before Monday here; week order is
    // applied later, for display.
    EXPECT_EQ(parseOpenDayCodes(QStringLiteral("FRI,MON")), (QStringList{"FRI", "MON"}));
    // Codes are trimmed and put in upper case before repeats are dropped, so "Mon" counts as a
    // repeat of "mon".
    EXPECT_EQ(parseOpenDayCodes(QStringLiteral("mon, TUE,,Mon")), (QStringList{"MON", "TUE"}));
    EXPECT_TRUE(parseOpenDayCodes(QStringLiteral("  ")).isEmpty());
}

TEST(ExchangeSettingsReaders, ExchangeRecordTable) {
    struct Case {
        const char* json;
        // Turns the one value under test into text, so that flags, numbers and joined lists fit
        // the same table and compare with a plain string.
        std::function<QString(const ExchangeSettingApiRecord&)> read;
        const char* expected;
    };
    const auto orderTypes = [](const ExchangeSettingApiRecord& r) { return r.settings.orderTypes; };
    // Joins the switch and its audit label, so one case checks both: "1/asha" means on, last
    // changed by asha. The return type is written out so that a QString is returned even where +
    // on strings builds a lazy expression over temporaries.
    const auto highLow = [](const ExchangeSettingApiRecord& r) -> QString {
        const ExchangeSetting row = ExchangeSettingModel::fromApiRecordForHighLowTradeLimit(r);
        return QString::number(row.betweenHighLowLimitPlace) + u'/' + row.updatedBy;
    };
    // A setting may be a bare value or an object with "value" and its own audit. The object's
    // updated_by wins over the record's created_by, so asha is shown and not ravi; a bare 1 has no
    // audit and falls back to the creator. A sequence is padded to two digits but not cut: "7"
    // gives "07" and 120 stays. For the opening time, open_time_ist wins over start_time_ist, and
    // a blank open_time_ist gives way to open_time. The market kind OPTION is read as FUTURES.
    const Case cases[] = {
        // Settings missing, null, a text or empty give the defaults.
        {R"({"settings": "x"})", orderTypes, ""},
        {R"({"settings": null})", [](const ExchangeSettingApiRecord& r) { return QString::number(r.settings.oddLot); },
         "0"},
        {R"({"settings": {"high_low_trade_limit": {"value": "yes", "updated_by": {"username": "asha"}}},
             "created_by": {"username": "ravi"}})",
         highLow, "1/asha"},
        {R"({"settings": {"high_low_trade_limit": 1}, "created_by": {"id": 3}})", highLow, "1/User 3"},
        // Order types: an object's empty "value" reads its nested list, blanks and empty parts dropped.
        {R"({"settings": {"order_types": {"value": "", "order_types": " MARKET ,, LIMIT "}}})",
         [](const ExchangeSettingApiRecord& r) { return ExchangeSettingModel::fromApiRecord(r).orderType.join(u'|'); },
         "MARKET|LIMIT"},
        {R"({"settings": {"value": "SL"}})", orderTypes, "SL"},
        {R"({"settings": {"market_price_type": {"value": " FULL "}}})",
         [](const ExchangeSettingApiRecord& r) { return ExchangeSettingModel::fromApiRecord(r).marketPriceType; },
         "Full"},
        {R"({"sequence": {"value": "7"}})",
         [](const ExchangeSettingApiRecord& r) { return ExchangeSettingModel::fromApiRecord(r).sequence; }, "07"},
        {R"({"sequence": 120})",
         [](const ExchangeSettingApiRecord& r) { return ExchangeSettingModel::fromApiRecord(r).sequence; }, "120"},
        {R"({"is_active": "Yes", "is_deleted": " true"})",
         [](const ExchangeSettingApiRecord& r) -> QString {
             // A bool prints as 1 or 0, so "10" means active and not deleted: "Yes" counts as
             // true, while " true" with its leading blank does not.
             return QString::number(r.isActive) + QString::number(r.isDeleted);
         },
         "10"},
        {R"({"start_time_ist": "09:00"})", [](const ExchangeSettingApiRecord& r) { return r.openTimeIst; }, "09:00"},
        {R"({"start_time_ist": "09:00", "open_time_ist": "09:15"})",
         [](const ExchangeSettingApiRecord& r) { return r.openTimeIst; }, "09:15"},
        {R"({"open_time_ist": "  ", "open_time": "09:15:00"})",
         [](const ExchangeSettingApiRecord& r) { return ExchangeMarketTiming::fromExchangeRecord(r).openTime; },
         "09:15"},
        {R"({})", [](const ExchangeSettingApiRecord& r) { return ExchangeMarketTiming::fromExchangeRecord(r).status; },
         "OPEN"},
        {R"({"market_kind": " equity "})", [](const ExchangeSettingApiRecord& r) { return r.marketKind; }, "EQUITY"},
        {R"({"market_kind": "OPTION"})", [](const ExchangeSettingApiRecord& r) { return r.marketKind; }, "FUTURES"},
        // The audit labels: none known gives "-", only a creator with an id "User 12".
        {R"({})", [](const ExchangeSettingApiRecord& r) { return ExchangeSettingModel::fromApiRecord(r).updatedBy; },
         "-"},
        {R"({"created_by": {"id": 12}})",
         [](const ExchangeSettingApiRecord& r) { return ExchangeSettingModel::fromApiRecord(r).updatedBy; }, "User 12"},
        // The order-type row falls back to the timing audit; the odd-lot row does not.
        {R"({"timing_updated_by": {"username": "timer"}, "updated_by": {"username": "editor"}})",
         [](const ExchangeSettingApiRecord& r) -> QString {
             // Both audits are present in this record, so the two halves show which one each row
             // picks: timer for the order type, editor for the odd lot.
             return ExchangeSettingModel::fromApiRecordForOrderType(r).updatedBy + u'/' +
                    ExchangeSettingModel::fromApiRecordForOddLot(r).updatedBy;
         },
         "timer/editor"},
        {R"({"updated_at": "not a date"})",
         [](const ExchangeSettingApiRecord& r) { return ExchangeSettingModel::fromApiRecord(r).updatedOn; },
         "not a date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The read runs on a record made by fromJson, so a case covers the parsing and the row
        // made from it together.
        EXPECT_EQ(c.read(ExchangeSettingApiRecord::fromJson(jsonObject(c.json))), QString::fromUtf8(c.expected));
    }
}

TEST(ExchangeSettingsReaders, RepliesAndSlots) {
    // A "data" of the wrong kind, here an array, refuses the whole reply, while a missing "data"
    // is read as an empty list.
    EXPECT_FALSE(ExchangeSettingsListResponse::fromJson(jsonObject(R"({"success": true, "data": []})")));
    const auto empty = ExchangeSettingsListResponse::fromJson(jsonObject(R"({"success": true})"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->data.records.isEmpty());
    // Success and the page number are accepted as text. Entries of "records" that are not objects
    // are skipped, so null and 3 vanish and the record with id 4 comes first.
    const auto list = ExchangeSettingsListResponse::fromJson(
        jsonObject(R"({"success": "1", "data": {"page_number": "2", "records": [null, 3, {"id": 4}]}})"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->data.pageNumber, 2);
    ASSERT_EQ(list->data.records.size(), 1);
    EXPECT_EQ(list->data.records.first().id, 4);
    EXPECT_FALSE(ExchangeSettingUpdateResponse::fromJson(jsonObject(R"({"data": null})")));
    // The failed ids may mix numbers and texts: 2 and "5" both arrive as integers.
    const auto batch = ExchangeSettingsBatchUpdateResponse::fromJson(
        jsonObject(R"({"success": true, "data": {"updated_count": 3, "failed_exchange_ids": [2, "5"]}})"));
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->failedExchangeIds, (QList<qint64>{2, 5}));

    // A slot has its own fallbacks: an unreadable sequence becomes 1, not the 0 that
    // intFromDynamic gives for "x". The text "1" does not make it active, although looseBool would
    // take it as true; the id is still read from text.
    const ExchangeSessionSlot slot =
        ExchangeSessionSlot::fromJson(jsonObject(R"({"sequence": "x", "is_active": "1", "id": "4"})"));
    EXPECT_EQ(slot.sequence, 1);
    EXPECT_FALSE(slot.isActive);
    EXPECT_EQ(slot.id, 4);
}

TEST(ExchangeSettingsReaders, DefaultSymbolRecords) {
    // An empty symbol_title gives way to "symbol". The record's exchange_name is used although
    // "all" is passed as the second argument. Five past midnight shows as 12:05 AM, the date is
    // day first, and a user without a username is labelled by id.
    const DefaultSymbol code =
        DefaultSymbol::fromAdminRecord(jsonObject(R"({"id": 9, "symbol_title": "", "symbol": "GOLD",
            "exchange_name": "MCX", "updated_at": "2025-03-04T00:05:09", "updated_by": {"id": 4}})"),
                                       QStringLiteral("all"));
    EXPECT_EQ(code.symbol, QStringLiteral("GOLD"));
    EXPECT_EQ(code.exchange, QStringLiteral("MCX"));
    EXPECT_EQ(code.updatedOn, QStringLiteral("04/03/25 | 12:05:09 AM"));
    EXPECT_EQ(code.updatedBy, QStringLiteral("User 4"));
    EXPECT_EQ(defaultSymbolDateText(QJsonValue(QStringLiteral("2025-03-04T13:05:09"))),
              QStringLiteral("04/03/25 | 01:05:09 PM"));
    EXPECT_EQ(defaultSymbolUserLabel(QJsonValue()), QStringLiteral("-"));
}

// The Market Timing tab's two slot cells: the days of all slots in week order, the times by sequence.
TEST(ExchangeSettingsReaders, SessionSlotColumns) {
    // Takes the sequence last and separately from the position in the list, so a case can give the
    // slots out of order.
    const auto slotOf = [](const char* days, const char* start, const char* end, int sequence) {
        ExchangeSessionSlot slot;
        slot.openDays = QLatin1String(days);
        slot.startTime = QLatin1String(start);
        slot.endTime = QLatin1String(end);
        slot.sequence = sequence;
        return slot;
    };
    struct Case {
        const char* name;
        // A member named slots compiles only where Qt's lower-case slots macro is not in force,
        // for instance with QT_NO_KEYWORDS defined; otherwise the name is replaced by nothing.
        QList<ExchangeSessionSlot> slots;
        const char* days;
        const char* times;
    };
    // The days of the slots are merged: WED,TUE,MON and FRI,wed,THU share Wednesday, which is
    // shown once, and the week runs from Monday to Sunday. The two cells are independent: a slot
    // without times still adds its day, as SUN does, and a slot without days still adds its times.
    // A start without an end is shown alone, with no dash. The text " , " holds no code and counts
    // as no days.
    const Case cases[] = {
        {"no slots", {}, "-", "-"},
        {"overlapping days, in week order",
         {slotOf("WED,TUE,MON", "09:15", "11:30", 1), slotOf("FRI,wed,THU", "13:00", "15:30", 2)},
         "Mon, Tue, Wed, Thu, Fri",
         "09:15 - 11:30, 13:00 - 15:30"},
        {"times by sequence, seconds cut",
         {slotOf("MON", "13:00:00", "15:30:00", 2), slotOf("MON", "09:15", "11:30", 1)},
         "Mon",
         "09:15 - 11:30, 13:00 - 15:30"},
        {"only a start, and a slot without times left out",
         {slotOf("SAT", "10:00", "", 1), slotOf("SUN", "", "", 2)},
         "Sat, Sun",
         "10:00"},
        {"unknown codes shown as stored", {slotOf("Monday", "", "", 1)}, "MONDAY", "-"},
        {"no days at all", {slotOf(" , ", "09:00", "10:00", 1)}, "-", "09:00 - 10:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatSessionSlotsOpenDaysColumn(c.slots), QLatin1String(c.days));
        EXPECT_EQ(formatSessionSlotsTimingColumn(c.slots), QLatin1String(c.times));
    }
    // Takes the stored text directly and applies week order, unlike parseOpenDayCodes, which
    // leaves FRI first.
    EXPECT_EQ(formatOpenDaysForDisplay(QStringLiteral("FRI,MON")), QStringLiteral("Mon, Fri"));
}

// Holiday times are India time whatever the machine's zone: the same shown time sends the same
// instant, and a stored time pre-fills the same wall clock.
TEST(ExchangeSettingsHolidayTimes, IndiaTimeUnderEveryMachineZone) {
    // One zone equal to India time, one behind it at UTC and one further west: code that used the
    // machine's zone could pass under Asia/Kolkata but not under the others.
    for (const QByteArray& zone : {QByteArray("UTC"), QByteArray("Asia/Kolkata"), QByteArray("America/New_York")}) {
        SCOPED_TRACE(zone.constData());
        // Needs a name to live until the end of the pass; an unnamed temporary would be gone
        // before the dates below are made.
        test::ZoneForTest machine(zone);
        const QDateTime typed = holiday_time::fromIndiaWallClock(QDate(2025, 1, 26), QTime(14, 5));
        EXPECT_EQ(holiday_time::toApiDateTime(typed), QStringLiteral("2025-01-26T14:05:00+05:30"));
        // India is 5:30 ahead of UTC, so 14:05 there is 08:35 UTC. Comparing instants catches a
        // right clock text with a wrong offset.
        EXPECT_EQ(typed.toUTC(), QDateTime(QDate(2025, 1, 26), QTime(8, 35), Qt::UTC));

        // The start has no zone and is taken as India wall clock, so 14:05 shows as 02:05 PM. The
        // end is marked Z and is converted: 03:45 UTC plus 5:30 gives 09:15 AM.
        const ExchangeHoliday stored = ExchangeHoliday::fromJson(
            jsonObject(R"({"start_at_ist": "2025-01-26T14:05:00", "end_at_ist": "2025-01-26T03:45:00Z"})"),
            QStringLiteral("NSE"));
        EXPECT_EQ(holiday_time::timeText(stored.startAtIst), QStringLiteral("02:05 PM"));
        EXPECT_EQ(holiday_time::timeText(stored.endAtIst), QStringLiteral("09:15 AM"));
        EXPECT_EQ(holiday_time::dateText(stored.startAtIst), QStringLiteral("26/01/2025"));
        // Read back and saved again, the holiday does not move.
        EXPECT_EQ(holidayCreateOrUpdateBody(QStringLiteral("Republic Day"), stored.startAtIst, stored.endAtIst)
                      .value(QLatin1String("start_at_utc"))
                      .toString(),
                  QStringLiteral("2025-01-26T14:05:00+05:30"));
    }
    // An unreadable time and a missing one both give an invalid QDateTime, not the current time or
    // an error, and an invalid time is shown as "-".
    const ExchangeHoliday unreadable =
        ExchangeHoliday::fromJson(jsonObject(R"({"start_at_ist": "soon"})"), QStringLiteral("NSE"));
    EXPECT_FALSE(unreadable.startAtIst.isValid());
    EXPECT_FALSE(unreadable.endAtIst.isValid());
    EXPECT_EQ(holiday_time::timeText(unreadable.startAtIst), QStringLiteral("-"));
}

TEST(ExchangeSettingsInputs, ChecksInOrderWithTheirTexts) {
    // A valid schedule that the cases start from. The status keeps its default, which must itself
    // be valid, or the last case could not pass.
    ExchangeMarketScheduleInput schedule;
    schedule.openDayCodes = {QStringLiteral("MON")};
    schedule.openTime = QStringLiteral("09:15");
    schedule.closeTime = QStringLiteral("15:30");
    schedule.tradeStartTime = QStringLiteral("09:00");
    struct Case {
        std::function<void(ExchangeMarketScheduleInput&)> change;
        const char* message; // "" when valid
    };
    // The first case breaks two fields, and the message for the days shows that they are checked
    // before the open time. Input is stricter than reading: "09:15:00" and "9:15" are refused,
    // while "0915" is accepted. The status is compared without regard to outer blanks and case, so
    // " closed " passes.
    const Case cases[] = {
        {[](ExchangeMarketScheduleInput& s) { s.openDayCodes.clear(), s.openTime = QStringLiteral("x"); },
         "Select at least one open day."},
        {[](ExchangeMarketScheduleInput& s) { s.openTime = QStringLiteral("09:15:00"); },
         "Enter a valid open time (HH:mm, 00:00\u201323:59)."},
        {[](ExchangeMarketScheduleInput& s) { s.openTime = QStringLiteral("9:15"); },
         "Enter a valid open time (HH:mm, 00:00\u201323:59)."},
        {[](ExchangeMarketScheduleInput& s) { s.closeTime = QStringLiteral("24:00"); },
         "Enter a valid close time (HH:mm, 00:00\u201323:59)."},
        {[](ExchangeMarketScheduleInput& s) { s.tradeStartTime = QStringLiteral(""); },
         "Enter a valid trade start time (HH:mm, 00:00\u201323:59)."},
        {[](ExchangeMarketScheduleInput& s) { s.status = QStringLiteral("HALT"); }, "Select a valid market status."},
        {[](ExchangeMarketScheduleInput& s) { s.status = QStringLiteral(" closed "); }, ""},
        {[](ExchangeMarketScheduleInput& s) { s.openTime = QStringLiteral("0915"); }, ""},
    };
    for (const Case& c : cases) {
        // A fresh copy for the case, so that its change does not reach the next one.
        ExchangeMarketScheduleInput input = schedule;
        c.change(input);
        SCOPED_TRACE(c.message);
        // No message means valid. It is turned into a null QString, which compares equal to the
        // empty text in the table.
        EXPECT_EQ(input.validate().value_or(QString()), QString::fromUtf8(c.message));
    }
    // A valid four-digit entry goes out as "HH:mm", like every other time of the bodies.
    schedule.openTime = QStringLiteral("0915");
    schedule.status = QStringLiteral(" closed ");
    // The body is written in normal form, whatever the user typed: the colon is put in, and the
    // status is trimmed and put in upper case.
    const QJsonObject body = schedule.toApiJson();
    EXPECT_EQ(body.value(QLatin1String("open_time")).toString(), QStringLiteral("09:15"));
    EXPECT_EQ(body.value(QLatin1String("status")).toString(), QStringLiteral("CLOSED"));
    EXPECT_TRUE(body.contains(QLatin1String("is_active")));
    // The base body is the schedule without its active flag, so sending it says nothing about
    // whether the exchange is active.
    EXPECT_FALSE(schedule.baseScheduleApiJson().contains(QLatin1String("is_active")));

    // 09:15, 00:00 and OPEN appear nowhere in the arguments: they are the defaults for a blank
    // open time, a blank trade start time and an unknown or blank status. The closing time is
    // given and just loses its seconds.
    const ExchangeMarketScheduleInput existing =
        ExchangeMarketScheduleInput::fromApi(QStringLiteral("fri,mon"), QString(), QStringLiteral("15:30:00"),
                                             QString(), QString(), true, false, false, false, QStringLiteral("x"));
    EXPECT_EQ(existing.openDayCodes, (QStringList{"FRI", "MON"}));
    EXPECT_EQ(QStringList({existing.openTime, existing.closeTime, existing.tradeStartTime, existing.status}),
              (QStringList{"09:15", "15:30", "00:00", "OPEN"}));
    // Whatever was filled in by default must pass validation, or an untouched form could not be
    // saved.
    EXPECT_EQ(existing.validate(), std::nullopt);

    ExchangeSessionSlotInput slot = ExchangeSessionSlotInput::empty();
    slot.openDayCodes = {QStringLiteral("WED"), QStringLiteral("MON")};
    slot.startTime = QStringLiteral("0915");
    slot.endTime = QStringLiteral("15:30");
    slot.tradeStartTime = QStringLiteral("09:15");
    // Tests both ends of the range from each side: 0 and 101 fail, 1 and 100 pass. The first pair
    // names its type because the loop takes the element type from it; the plain braces after it
    // have none.
    for (const auto& [sequence, valid] : {std::pair{0, false}, {1, true}, {100, true}, {101, false}}) {
        slot.sequence = sequence;
        EXPECT_EQ(slot.validate().value_or(QString()),
                  valid ? QString() : QStringLiteral("Sequence must be a number from 1 to 100."))
            << sequence;
    }
    // The loop leaves the sequence at 101, so it is set back to a valid one before the body is
    // built.
    slot.sequence = 1;
    // The days go out in the order they were entered, not in week order.
    EXPECT_EQ(slot.toApiJson().value(QLatin1String("open_days")).toString(), QStringLiteral("WED,MON"));
    EXPECT_EQ(slot.toApiJson().value(QLatin1String("start_time")).toString(), QStringLiteral("09:15"));
}

TEST(ExchangeSettingsInputs, AdminSymbolRules) {
    // The valid input that the cases change. Its symbol has blanks around it on purpose:
    // validation ignores them, and the body built at the end must not contain them.
    AdminSymbolCreateInput valid;
    valid.exchangeId = 2;
    valid.symbol = QStringLiteral(" GOLD-25.M_1 ");
    valid.title = QStringLiteral("Gold");
    valid.lotSize = 1;
    valid.segment = QStringLiteral("FUT");
    struct Case {
        std::function<void(AdminSymbolCreateInput&)> change;
        const char* message;
    };
    const Case cases[] = {
        {[](AdminSymbolCreateInput& s) { s.exchangeId = 0, s.lotSize = 0; }, "Select an exchange."},
        {[](AdminSymbolCreateInput& s) { s.symbol = QStringLiteral("  "); }, "Enter a symbol."},
        {[](AdminSymbolCreateInput& s) { s.symbol = QStringLiteral("GO LD"); },
         "Symbol can contain letters, numbers, dot, underscore, and hyphen only."},
        {[](AdminSymbolCreateInput& s) { s.title.clear(), s.lotSize = 0; }, "Enter a title."},
        {[](AdminSymbolCreateInput& s) { s.lotSize = 0; }, "Lot size must be greater than 0."},
        {[](AdminSymbolCreateInput& s) { s.segment = QStringLiteral(" "); }, "Select a segment."},
        {[](AdminSymbolCreateInput& s) { s.status = QStringLiteral("x"); }, "Select a status."},
        {[](AdminSymbolCreateInput& s) { s.imageUrl = QStringLiteral("ftp://host/a.png"); },
         "Image URL must start with http:// or https://."},
        {[](AdminSymbolCreateInput& s) { s.imageUrl = QStringLiteral("http://"); },
         "Image URL must start with http:// or https://."},
        {[](AdminSymbolCreateInput& s) { s.imageUrl = QStringLiteral("HTTPS://cdn.example/a.png"); }, ""},
    };
    for (const Case& c : cases) {
        AdminSymbolCreateInput input = valid;
        c.change(input);
        SCOPED_TRACE(c.message);
        EXPECT_EQ(input.validate().value_or(QString()), QString::fromUtf8(c.message));
    }
    EXPECT_EQ(valid.toApiJson().value(QLatin1String("symbol")).toString(), QStringLiteral("GOLD-25.M_1"));
    // An image address that was not set is left out of the body, not sent as an empty text.
    EXPECT_FALSE(valid.toApiJson().contains(QLatin1String("image_url")));
}

} // namespace
} // namespace brakenvale::exchange_settings
