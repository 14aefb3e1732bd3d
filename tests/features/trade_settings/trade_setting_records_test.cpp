// The trade settings' and groups' records, the bodies sent for them and the exchange allow options.
#include "tests/features/trade_settings/trade_settings_test_support.h"

#include <gtest/gtest.h>

namespace brakenvale::trade_settings {
namespace {

// Tells an absent value from an empty string, which would both print as nothing.
std::string tradeText(const std::optional<QString>& value) {
    return value ? value->toStdString() : std::string("<none>");
}

TEST(TradeSettingRecords, ReaderTable) {
    struct Case {
        const char* json;
        // What the case is about, read back from the record.
        std::function<std::string(const TradeSetting&)> read;
        const char* expected;
    };
    const auto id = [](const TradeSetting& t) {
        return t.id.toStdString() + "/" +
               tradeText(t.symbolId ? std::optional<QString>(QString::number(*t.symbolId)) : std::nullopt) + "/" +
               std::to_string(t.exchangeId);
    };
    const Case cases[] = {
        // A zero symbol id is an exchange row with the record's id; a symbol id wins over "id".
        {R"({"symbol_id": 0, "id": " 17 ", "exchange_id": 3})", id, "17/<none>/3"},
        {R"({"symbol_id": "901", "id": 17, "exchange_id": 3})", id, "901/901/3"},
        {R"({"id": 12})", id, "12/<none>/12"},
        {R"({"exchange_id": "x", "id": "4.5"})", id, "4.5/<none>/0"},
        // The first key that is not null is read; its zero value means none.
        {R"({"margin_pct": "0.00", "intraday_margin_pct": 5})",
         [](const TradeSetting& t) { return tradeText(t.intMarginPercentage); }, "<none>"},
        {R"({"margin_pct": null, "intraday_margin_pct": 5})",
         [](const TradeSetting& t) { return tradeText(t.intMarginPercentage); }, "5"},
        {R"({"margin_pct": 25.0})", [](const TradeSetting& t) { return tradeText(t.intMarginPercentage); }, "25"},
        {R"({"margin_pct": 12.5})", [](const TradeSetting& t) { return tradeText(t.intMarginPercentage); }, "12.5"},
        {R"({"margin_pct": " 25.0 "})", [](const TradeSetting& t) { return tradeText(t.intMarginPercentage); }, "25.0"},
        {R"({"cf_margin_amount": "n/a"})", [](const TradeSetting& t) { return tradeText(t.cfMarginAmt); }, "n/a"},
        {R"({"margin_type": "fixed amount"})", [](const TradeSetting& t) { return t.marginType.toStdString(); },
         "Amount Wise"},
        {R"({"margin_type": "  "})", [](const TradeSetting& t) { return t.marginType.toStdString(); }, ""},
        // An exchange row's shown turnover falls back to the plain value, its carry-forward too.
        {R"({"brokerage_turnover": 50})",
         [](const TradeSetting& t) {
             // With the plain 50 as the sole key, both the intraday and the carry-forward column
             // show 50.
             return tradeText(t.turnoverWiseBrokerageRs) + "/" + tradeText(t.cfBrokerageTurnover);
         },
         "50/50"},
        {R"({"brokerage_turnover": 50, "intra_day_brokerage_turnover": 30, "cf_brokerage_turnover": 60})",
         [](const TradeSetting& t) {
             // The intraday 30 is shown ahead of the plain 50, and the carry-forward has its own
             // 60. The symbol row that follows works the other way: its plain lot of 7 beats the
             // intraday 3 and fills the carry-forward as well.
             return tradeText(t.turnoverWiseBrokerageRs) + "/" + tradeText(t.cfBrokerageTurnover);
         },
         "30/60"},
        {R"({"symbol_id": 9, "brokerage_lot": 7, "intra_day_brokerage_lot": 3})",
         [](const TradeSetting& t) { return tradeText(t.lotWiseBrokerageAmt) + "/" + tradeText(t.cfBrokerageLot); },
         "7/7"},
        {R"({"brokerage_type": " LOT_WISE "})", [](const TradeSetting& t) { return tradeText(t.brokerageType); },
         "LOT_WISE"},
        {R"({"leverage": 0})", [](const TradeSetting& t) { return t.leverageMultiplier.toStdString(); }, ""},
        {R"({"leverage": " 01:10 "})", [](const TradeSetting& t) { return t.leverageMultiplier.toStdString(); },
         "01:10"},
        {R"({"exchange": "  "})", [](const TradeSetting& t) { return t.exchange.toStdString(); }, "-"},
        {R"({"symbol_title": "GOLD", "symbol": "GOLDM"})", [](const TradeSetting& t) { return tradeText(t.symbol); },
         "GOLD"},
        {R"({"market_kind": " equity "})", [](const TradeSetting& t) { return t.marketKind.toStdString(); }, "EQUITY"},
        {R"({})", [](const TradeSetting& t) { return t.marketKind.toStdString(); }, "FUTURES"},
        {R"({"updated_by": {"username": "", "first_name": " Asha "}})",
         [](const TradeSetting& t) { return t.updatedBy.toStdString(); }, "Asha"},
        {R"({"updated_by": {"first_name": "Asha", "last_name": "Rao"}})",
         [](const TradeSetting& t) { return t.updatedBy.toStdString(); }, "Asha Rao"},
        {R"({"updated_by": {}})", [](const TradeSetting& t) { return t.updatedBy.toStdString(); }, "-"},
        {R"({"updated_at": "05/01/26 | 08:30:00 AM"})", [](const TradeSetting& t) { return t.updatedOn.toStdString(); },
         "05/01/26 | 08:30:00 AM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(c.read(TradeSettingModel::fromJson(jsonObject(c.json))), c.expected);
    }
    // A server time is shown in the machine's zone.
    test::ZoneForTest india("IST-5:30");
    // In a POSIX zone string the sign is reversed, so IST-5:30 lies east of UTC: 14:05:09 plus
    // 5:30 is 19:35:09, shown as 07:35:09 PM. The last row of the table needs no zone, because a
    // date already in display form is kept as it is.
    EXPECT_EQ(TradeSettingModel::fromJson(jsonObject(R"({"updated_at": "2026-01-05T14:05:09Z"})")).updatedOn,
              QStringLiteral("05/01/26 | 07:35:09 PM"));
}

// All four numbers are present in each record, so a dash comes from the margin type and not from a
// missing value. AMOUNT hides the percentages, Percentage hides the amounts, and an empty type
// hides nothing.
TEST(TradeSettingRecords, MarginColumnsFollowTheMarginType) {
    struct Case {
        const char* marginType;
        const char* shown; // intraday percent, carry-forward percent, intraday amount, carry-forward amount
    };
    for (const Case c : {Case{"AMOUNT", "-,-,100,200"}, Case{"Percentage", "5,10,-,-"}, Case{"BOTH", "5,10,100,200"},
                         Case{"", "5,10,100,200"}}) {
        SCOPED_TRACE(c.marginType);
        QJsonObject json =
            jsonObject(R"({"margin_pct": 5, "cf_margin_pct": 10, "margin_amt": 100, "cf_margin_amt": 200})");
        // The type is added to the parsed object, so the four numbers stay the same from case to
        // case.
        json.insert(QStringLiteral("margin_type"), QLatin1String(c.marginType));
        const TradeSetting t = TradeSettingModel::fromJson(json);
        EXPECT_EQ(QStringList({t.displayIntMarginPercentage(), t.displayCfMarginPercentage(), t.displayIntMarginAmt(),
                               t.displayCfMarginAmt()})
                      .join(u','),
                  QLatin1String(c.shown));
    }
}

// Reading is lenient and writing is strict. fromApi trims, ignores case and turns a blank or
// absent value into Percentage Wise, while an unknown word such as Slab passes through trimmed.
// toApi trims too, but wants the exact label: "percentage wise" and "Percentage" both give no
// value. A trade setting with a blank margin_type does not get the default, as the reader table
// expects an empty text there.
TEST(TradeMarginTypeLabels, FromApiAndToApi) {
    struct FromCase {
        std::optional<QString> value;
        const char* label;
    };
    const FromCase from[] = {
        {QStringLiteral(" percentage "), "Percentage Wise"},
        {QStringLiteral("Percentage Wise"), "Percentage Wise"},
        {QStringLiteral("amount"), "Amount Wise"},
        {QStringLiteral("AMOUNT WISE"), "Amount Wise"},
        {QStringLiteral("Fixed Amount"), "Amount Wise"},
        {QStringLiteral("both"), "Both"},
        {QStringLiteral("   "), "Percentage Wise"},
        {std::nullopt, "Percentage Wise"},
        {QStringLiteral(" Slab "), "Slab"},
    };
    for (const FromCase& c : from) {
        SCOPED_TRACE(c.value.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(TradeMarginTypeLabels::fromApi(c.value), QLatin1String(c.label));
    }
    struct ToCase {
        const char* label;
        std::optional<QString> value;
    };
    const ToCase to[] = {
        {" Percentage Wise ", QStringLiteral("PERCENTAGE")},
        {"Amount Wise", QStringLiteral("AMOUNT")},
        {"Both", QStringLiteral("BOTH")},
        {"percentage wise", std::nullopt},
        {"Percentage", std::nullopt},
        {"", std::nullopt},
    };
    for (const ToCase& c : to) {
        SCOPED_TRACE(c.label);
        // No value means that the label has no counterpart on the server; it is not replaced by a
        // default.
        EXPECT_EQ(TradeMarginTypeLabels::toApi(QLatin1String(c.label)), c.value);
    }
    // Every label goes to the server and back unchanged.
    for (const QString& label :
         {TradeMarginTypeLabels::percentageWise(), TradeMarginTypeLabels::amountWise(), TradeMarginTypeLabels::both()})
        EXPECT_EQ(TradeMarginTypeLabels::fromApi(TradeMarginTypeLabels::toApi(label)), label);
    EXPECT_TRUE(TradeMarginTypeLabels::usesPercentage(QStringLiteral("Both")));
    // The two uses... checks are looser than toApi: " Amount " is not a full label, yet it counts
    // as using amounts.
    EXPECT_TRUE(TradeMarginTypeLabels::usesAmount(QStringLiteral(" Amount ")));
    EXPECT_FALSE(TradeMarginTypeLabels::usesAmount(QStringLiteral("Percentage Wise")));
}

// The machine's zone is set far from India, so a conversion that went through local time would
// give other hours than those expected. India is 5:30 ahead of UTC: 09:15 becomes 03:45:00. Before
// 05:30 the result falls on the previous day, and as no date is kept the clock just wraps, so
// 00:10 becomes 18:40:00.
TEST(TradeSettingRecords, CfExecutedAtIsIndiaTimeWhateverTheMachinesZone) {
    test::ZoneForTest pacific("PST8PDT");
    struct ToUtc {
        const char* entry;
        std::optional<QString> utc;
    };
    // An entry needs two digits for the hour, two for the minute and no seconds. Once trimmed,
    // anything else gives no value, as do an hour of 24 and a minute of 60.
    const ToUtc toUtc[] = {
        {"09:15", QStringLiteral("03:45:00")},
        {" 00:10 ", QStringLiteral("18:40:00")},
        {"00:00", QStringLiteral("18:30:00")},
        {"23:59", QStringLiteral("18:29:00")},
        {"05:30", QStringLiteral("00:00:00")},
        {"9:15", std::nullopt},
        {"09:15:00", std::nullopt},
        {"24:00", std::nullopt},
        {"12:60", std::nullopt},
        {"  ", std::nullopt},
    };
    for (const ToUtc& c : toUtc) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(CfExecutedAtUtil::istToUtcHms(QLatin1String(c.entry)), c.utc);
    }
    struct ToIst {
        std::optional<QString> stored;
        const char* shown;
    };
    // The way back adds 5:30 and wraps at midnight: 20:00:00 becomes 01:30:00. Seconds are part of
    // both the stored and the shown text, and a blank or absent time shows as a dash.
    const ToIst toIst[] = {
        {QStringLiteral("03:45:00"), "09:15:00"},
        {QStringLiteral("20:00:00"), "01:30:00"},
        {QStringLiteral(" "), "-"},
        {std::nullopt, "-"},
    };
    for (const ToIst& c : toIst) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(CfExecutedAtUtil::utcToIstDisplay(c.stored), QLatin1String(c.shown));
    }
    // The record is read from a UTC time, and the India time appears through its display method.
    EXPECT_EQ(TradeSettingModel::fromJson(jsonObject(R"({"cf_executed_at": "18:40:00"})")).displayCfExecutedAtIst(),
              QStringLiteral("00:10:00"));
}

// The margin type decides which margin fields are sent. A JSON null and a missing key make
// different objects, so the comparison also checks which unset fields go out as null and which are
// left out.
TEST(TradeSettingsBodies, BulkFieldsByGroupWithExplicitNulls) {
    struct Case {
        const char* name;
        TradeSettingsUpdatePayload payload;
        // Expected from toJson; symbolBody is expected from toSymbolBulkJson. They differ in the
        // first case alone, where cf_executed_at goes into the exchange body and not into the
        // symbol body.
        const char* exchangeBody;
        const char* symbolBody;
    };
    // The type is sent in upper case and the time trimmed. Neither carry-forward margin is set,
    // yet both are sent as null, while the intraday amount is dropped.
    TradeSettingsUpdatePayload percentage;
    percentage.marginType = QStringLiteral("percentage");
    percentage.marginPct = 20;
    percentage.marginAmt = 900; // not of this kind: not sent
    percentage.cfExecutedAt = QStringLiteral(" 03:45:00 ");
    // The carry-forward percentage is not set and goes out as null beside the amount of 1000.
    TradeSettingsUpdatePayload amount;
    amount.marginType = QStringLiteral("AMOUNT");
    amount.marginAmt = 500;
    amount.cfMarginAmt = 1000;
    // With BOTH the unset margin_amt and cf_margin_pct are left out, where the single types send
    // explicit nulls for the carry-forward pair.
    TradeSettingsUpdatePayload both;
    both.marginType = QStringLiteral("BOTH");
    both.marginPct = 12.5;
    both.cfMarginAmt = 40;
    // A blank type holds back the whole margin group, so the percentage and the execution time are
    // not sent either and the body is empty.
    TradeSettingsUpdatePayload blankType;
    blankType.marginType = QStringLiteral("  ");
    blankType.marginPct = 10;
    blankType.cfExecutedAt = QStringLiteral("03:45:00");
    // An unknown type is still sent, in upper case, but none of the margin fields goes with it,
    // nor does the execution time.
    TradeSettingsUpdatePayload otherType;
    otherType.marginType = QStringLiteral("slab");
    otherType.marginPct = 10;
    otherType.cfExecutedAt = QStringLiteral("03:45:00");
    // The brokerage fields get no explicit nulls: under BOTH the unset turnover is simply absent.
    TradeSettingsUpdatePayload lot;
    lot.brokerageType = QStringLiteral("both");
    lot.brokerageLot = 25;
    TradeSettingsUpdatePayload turnover;
    turnover.brokerageType = QStringLiteral("TURNOVER");
    turnover.brokerageTurnover = 150;
    // Dropped from the body, because the type is TURNOVER.
    turnover.brokerageLot = 3;
    TradeSettingsUpdatePayload leverage;
    leverage.leverage = QStringLiteral(" 01:10 ");
    TradeSettingsUpdatePayload seconds;
    // Zero is a real value here and is sent; what keeps a field out is having no value.
    seconds.tradeSeconds = 0;
    const Case cases[] = {
        {"percentage", percentage,
         R"({"margin_type": "PERCENTAGE", "margin_pct": 20, "cf_margin_pct": null, "cf_margin_amt": null,
             "cf_executed_at": "03:45:00"})",
         R"({"margin_type": "PERCENTAGE", "margin_pct": 20, "cf_margin_pct": null, "cf_margin_amt": null})"},
        {"amount", amount,
         R"({"margin_type": "AMOUNT", "margin_amt": 500, "cf_margin_pct": null, "cf_margin_amt": 1000})",
         R"({"margin_type": "AMOUNT", "margin_amt": 500, "cf_margin_pct": null, "cf_margin_amt": 1000})"},
        {"both", both, R"({"margin_type": "BOTH", "margin_pct": 12.5, "cf_margin_amt": 40})",
         R"({"margin_type": "BOTH", "margin_pct": 12.5, "cf_margin_amt": 40})"},
        {"blank type", blankType, "{}", "{}"},
        {"other type", otherType, R"({"margin_type": "SLAB"})", R"({"margin_type": "SLAB"})"},
        {"lot", lot, R"({"brokerage_type": "BOTH", "brokerage_lot": 25})",
         R"({"brokerage_type": "BOTH", "brokerage_lot": 25})"},
        {"turnover", turnover, R"({"brokerage_type": "TURNOVER", "brokerage_turnover": 150})",
         R"({"brokerage_type": "TURNOVER", "brokerage_turnover": 150})"},
        {"leverage", leverage, R"({"leverage": "01:10"})", R"({"leverage": "01:10"})"},
        {"seconds", seconds, R"({"trade_seconds": 0})", R"({"trade_seconds": 0})"},
        {"nothing", {}, "{}", "{}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.payload.toJson(), jsonObject(c.exchangeBody));
        EXPECT_EQ(c.payload.toSymbolBulkJson(), jsonObject(c.symbolBody));
    }
}

// Only the JSON boolean false marks a reply as failed. The text "false" and a missing flag both
// read as success, whereas a missing body or one of plain text is a failure that carries a
// message.
TEST(TradeSettingsBodies, BulkReplyReader) {
    struct Case {
        QJsonValue body;
        // Written in the cases as success flag, message, count, exchange ids, symbol ids.
        TradeSettingsBulkUpdateResult expected;
    };
    // Counts come from numeric text or from a number cut to its whole part, so 7.9 gives 7. Ids
    // become trimmed text, and null or blank ones are skipped: [3, " 5 ", null, ""] leaves 3 and
    // 5. The key updatedSymbolIds is read when updated_symbol_ids is missing; if the latter is
    // present but no list, the result is empty and the other key is not tried.
    const Case cases[] = {
        {QJsonValue(QJsonValue::Undefined), {false, QStringLiteral("Empty response from server."), 0, {}, {}}},
        {QJsonValue(QStringLiteral("gateway down")), {false, QStringLiteral("gateway down"), 0, {}, {}}},
        {jsonObject(R"({"success": "false", "message": " ok "})"), {true, QStringLiteral("ok"), 0, {}, {}}},
        {jsonObject(R"({"success": false})"), {false, QString(), 0, {}, {}}},
        {jsonObject(R"({"data": {"updated_count": "7", "updated_exchange_ids": [3, " 5 ", null, ""]}})"),
         {true, QString(), 7, {QStringLiteral("3"), QStringLiteral("5")}, {}}},
        {jsonObject(R"({"data": {"updated_count": 7.9, "updatedSymbolIds": ["11"], "updated_symbol_ids": "x"}})"),
         {true, QString(), 7, {}, {}}},
        {jsonObject(R"({"data": {"updated_count": 7.9, "updatedSymbolIds": ["11"]}})"),
         {true, QString(), 7, {}, {QStringLiteral("11")}}},
        {jsonObject(R"({"data": [1, 2]})"), {true, QString(), 0, {}, {}}},
    };
    for (const Case& c : cases) {
        // The body is wrapped in a list because a JSON document needs an array or object at its
        // top, and some bodies are plain text or undefined.
        SCOPED_TRACE(QJsonDocument::fromVariant(QVariantList{c.body.toVariant()}).toJson().toStdString());
        EXPECT_EQ(TradeSettingsBulkUpdateResponseModel::parse(c.body), c.expected);
    }
}

TEST(TradeSettingsBodies, EquityBodyRestatesWhatTheServerGaveAndChangesOnlyTheEdits) {
    // Stored zeros read as none for display, but go back as zeros; the margin type stays.
    const TradeSetting stored = TradeSettingModel::fromJson(jsonObject(R"({
        "id": 207, "exchange_name": "NSEEQ", "market_kind": "EQUITY", "margin_type": "AMOUNT",
        "margin_pct": 0, "margin_amt": 500, "brokerage_type": "TURNOVER", "brokerage_turnover": "25.0",
        "intra_day_brokerage_turnover": 30, "cf_brokerage_turnover": 60, "trade_seconds": 0,
        "interest_pct_per_annum": 12, "interest_start_day": 3, "leverage": "01:05", "symbol": null})"));
    // Sets up the point of the test: the record shows no margin percentage, yet the body built
    // below must still carry margin_pct as 0. It therefore cannot be built from the displayed
    // fields alone.
    ASSERT_EQ(stored.intMarginPercentage, std::nullopt);
    EquityExchangeTradeSettingsChanges brokerage;
    // One edit fills two keys: brokerage_turnover and intra_day_brokerage_turnover both become 45,
    // replacing "25.0" and 30, while the carry-forward stays 60. The record's id, its exchange
    // name and the null symbol are not sent back.
    brokerage.intradayTurnover = 45;
    EXPECT_EQ(EquityExchangeTradeSettingsPayload::build(stored, brokerage), jsonObject(R"({
        "market_kind": "EQUITY", "margin_type": "AMOUNT", "margin_pct": 0, "margin_amt": 500,
        "brokerage_type": "TURNOVER", "brokerage_turnover": 45, "intra_day_brokerage_turnover": 45,
        "cf_brokerage_turnover": 60, "trade_seconds": 0, "interest_pct_per_annum": 12,
        "interest_start_day": 3, "leverage": "01:05"})"));
    EquityExchangeTradeSettingsChanges interest;
    interest.interestPctPerAnnum = 18;
    interest.interestStartDay = 1;
    const QJsonObject interestBody = EquityExchangeTradeSettingsPayload::build(stored, interest);
    // An untouched value goes back with the JSON type it came in, so the text "25.0" does not turn
    // into the number 25.
    EXPECT_EQ(interestBody.value(QLatin1String("brokerage_turnover")), QJsonValue(QStringLiteral("25.0")));
    EXPECT_EQ(interestBody.value(QLatin1String("interest_pct_per_annum")), QJsonValue(18));
    EXPECT_EQ(interestBody.value(QLatin1String("interest_start_day")), QJsonValue(1));
    EXPECT_EQ(interestBody.value(QLatin1String("margin_pct")), QJsonValue(0));
    // A record built by hand has nothing stored: only the edits go.
    TradeSetting byHand;
    byHand.id = QStringLiteral("207");
    byHand.marketKind = QStringLiteral("EQUITY");
    // The market kind is taken from the record's own field; the id is left out of the body.
    EXPECT_EQ(EquityExchangeTradeSettingsPayload::build(byHand, interest),
              jsonObject(R"({"market_kind": "EQUITY", "interest_pct_per_annum": 18, "interest_start_day": 1})"));

    // The brokerage type is sent although the payload was given none. An unset intraday turnover
    // is left out, not sent as null.
    SymbolBrokerageOverridePayload cfOnly;
    cfOnly.cfTurnover = 70;
    EXPECT_EQ(cfOnly.toJson(), jsonObject(R"({"brokerage_type": "TURNOVER", "cf_brokerage_turnover": 70})"));
    // As for an exchange, the intraday value goes under both the plain and the intraday key.
    SymbolBrokerageOverridePayload intraday;
    intraday.intradayTurnover = 35;
    EXPECT_EQ(intraday.toJson(), jsonObject(R"({"brokerage_type": "TURNOVER", "brokerage_turnover": 35,
                                               "intra_day_brokerage_turnover": 35})"));
    EXPECT_EQ(SymbolInterestOverridePayload{}.toJson(), QJsonObject());
    // The first member is the interest percentage and the second the start day. Each is sent on
    // its own when set, and with neither set the body is an empty object.
    EXPECT_EQ((SymbolInterestOverridePayload{std::nullopt, 5}.toJson()), jsonObject(R"({"interest_start_day": 5})"));
}

TEST(GroupRecords, OverviewGroupAndSymbolReaders) {
    // Counts padded to two digits; a real number or a word counts nothing.
    struct CountCase {
        const char* item;
        const char* count;
    };
    // Unlike the count of a bulk reply, which cuts 7.9 to 7, a group count of 7.5 is not shortened
    // to 7 but gives 00. Padding sets a minimum width, so 123 keeps its three digits.
    for (const CountCase c : {CountCase{R"({"group_count": 7})", "07"}, CountCase{R"({"group_count": "7"})", "07"},
                              CountCase{R"({"group_count": 123})", "123"}, CountCase{R"({"group_count": 7.5})", "00"},
                              CountCase{R"({"group_count": "seven"})", "00"}, CountCase{R"({})", "00"}}) {
        SCOPED_TRACE(c.item);
        const std::optional<Group> row = GroupModel::fromOverviewExchangeItem(jsonObject(c.item));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->count, QLatin1String(c.count));
        // Without a "groups" key there is no list at all, which differs from a list that is empty.
        EXPECT_EQ(row->groups, std::nullopt);
    }
    // Of the four entries the plain text is dropped, leaving three groups. The one with an empty
    // name is still counted but adds nothing to the joined name, hence "A | B". A null is_hidden
    // is accepted, and a null last name leaves just the trimmed first name.
    const std::optional<Group> overview = GroupModel::fromOverviewExchangeItem(jsonObject(R"({
        "exchange_id": 2, "exchange_name": "MCX", "group_count": 3,
        "groups": [{"id": 21, "name": "A", "is_default": true, "created_by": {"first_name": " Asha ", "last_name": null}},
                   {"id": 22, "name": ""}, "skipped", {"id": 23, "name": "B", "is_hidden": null}]})"));
    ASSERT_TRUE(overview);
    EXPECT_EQ(overview->id, QStringLiteral("2"));
    EXPECT_EQ(overview->groupName, QStringLiteral("A | B"));
    EXPECT_EQ(overview->createdBy, QStringLiteral("Asha"));
    ASSERT_TRUE(overview->groups);
    EXPECT_EQ(overview->groups->size(), 3);
    EXPECT_TRUE(overview->groups->at(0).isDefault);
    // The flag of the first group is not carried over to the exchange row.
    EXPECT_FALSE(overview->isDefault);
    // A flag that is no JSON boolean, or groups that are no list, make the record unreadable.
    for (const char* bad :
         {R"({"groups": [{"is_default": "true"}]})", R"({"groups": [{"is_hidden": 1}]})", R"({"groups": {"id": 1}})"}) {
        SCOPED_TRACE(bad);
        // One bad flag rejects the whole exchange row, not just the group that holds it.
        EXPECT_EQ(GroupModel::fromOverviewExchangeItem(jsonObject(bad)), std::nullopt);
    }
    // A single group is just as strict about its flags.
    EXPECT_EQ(GroupModel::fromExchangeGroupApi(jsonObject(R"({"id": 1, "is_default": "true"})"), "NSE", "01"),
              std::nullopt);
    // The exchange name and the count come from the arguments: the record's own exchange_name is
    // passed over, and "05" is kept as given.
    const std::optional<Group> group = GroupModel::fromExchangeGroupApi(
        jsonObject(R"({"id": 11, "exchange_id": 1, "exchange_name": "ignored", "group_name": "NSE_X",
                      "updated_by": {"username": "u1"}, "updated_at": "05/01/26 | 08:30:00 AM"})"),
        QStringLiteral("NSE"), QStringLiteral("05"));
    ASSERT_TRUE(group);
    // Ids are written as text although they were read as numbers. A creator that was not given
    // becomes an empty text, and the two flags default to false.
    EXPECT_EQ(GroupModel::toJson(*group), jsonObject(R"({"id": "11", "exchange_id": "1", "exchange": "NSE",
        "group_name": "NSE_X", "count": "05", "updated_on": "05/01/26 | 08:30:00 AM", "updated_by": "u1",
        "created_by": "", "is_default": false, "is_hidden": false})"));
    // A user that is not an object has no name; the number is not turned into text.
    EXPECT_EQ(GroupModel::userName(QJsonValue(17)), QString());

    struct SymbolCase {
        const char* record;
        std::function<std::string(const GroupSymbol&)> read;
        const char* expected;
    };
    const auto quantity = [](const GroupSymbol& s) { return std::to_string(s.quantityMax); };
    // Real numbers round half away from zero, so 10.5 gives 11 and -2.5 gives -3. Text must be a
    // whole number: "15" counts, but "15.0" gives 0. A missing type defaults to QUANTITY while an
    // empty one stays empty. A null symbol_title gives way to title, and an updated_by that is
    // plain text yields no name.
    const SymbolCase symbols[] = {
        {R"({"quantity_max": 10.5})", quantity, "11"},
        {R"({"quantity_max": -2.5})", quantity, "-3"},
        {R"({"quantity_max": "15"})", quantity, "15"},
        {R"({"quantity_max": "15.0"})", quantity, "0"},
        {R"({"quantity_max": null})", quantity, "0"},
        {R"({"type": " lot "})", [](const GroupSymbol& s) { return s.type.toStdString(); }, "LOT"},
        {R"({})", [](const GroupSymbol& s) { return s.type.toStdString(); }, "QUANTITY"},
        {R"({"type": ""})", [](const GroupSymbol& s) { return s.type.toStdString(); }, ""},
        {R"({"symbol_title": null, "title": "X"})", [](const GroupSymbol& s) { return s.symbolTitle.toStdString(); },
         "X"},
        {R"({"updated_by": "u1"})", [](const GroupSymbol& s) { return s.updatedBy.toStdString(); }, ""},
    };
    for (const SymbolCase& c : symbols) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(c.read(GroupSymbolModel::fromApiMap(jsonObject(c.record), QStringLiteral("1"), QStringLiteral("11"))),
                  c.expected);
    }
}

TEST(ExchangeAllowOptions, ParentFilterAndDefaults) {
    // Groups are not default unless a case says so, which the second table below relies on.
    const auto group = [](const char* id, const char* name, bool isDefault = false) {
        return ExchangeAllowGroupOption{QLatin1String(id), QLatin1String(name), isDefault};
    };
    // The ids are spelled to test matching: the parent's "7" has to find "007" and its "5" has to
    // find "05", yet "5" must not find "A5", which is no integer.
    const QList<ExchangeAllowItem> items{
        {QStringLiteral("12"), QStringLiteral("NSE"), {group("05", "A"), group("A5", "B"), group("6", "C")}, {}},
        {QStringLiteral("007"), QStringLiteral("MCX"), {group("1", "X"), group("2", "Y")}, {}},
        {QStringLiteral("9"), QStringLiteral("COMEX"), {}, {}},
    };
    struct Case {
        const char* name;
        QList<ParentExchangeAllow> parent;
        const char* kept; // exchange:group ids
    };
    // An exchange is kept only if the parent allows it; one without an entry is dropped. A group
    // entry that is not allowed does not restrict anything, so {"5", false} leaves all three
    // groups of 12. As soon as one group is allowed, the allowed ones alone stay, and an exchange
    // left with none goes too: groups 3 and 4 match nothing in 007.
    const Case cases[] = {
        {"no entries", {}, ""},
        {"nothing allowed", {parentEntry("12", false), parentEntry("7", false)}, ""},
        // Allowed without allowed groups: every group; ids compare as integers too.
        {"allowed, groups not",
         {parentEntry("12", true, {{"5", false}}), parentEntry("7", true)},
         "12:05,A5,6 007:1,2"},
        {"group by value", {parentEntry("12", true, {{"5", true}})}, "12:05"},
        {"other groups only", {parentEntry("7", true, {{"3", true}, {"4", true}})}, ""},
        {"later entry wins", {parentEntry("9", false), parentEntry("9", true)}, "9:"},
        // An exchange that has no groups is dropped once the parent restricts its groups.
        {"restricted without groups", {parentEntry("9", true, {{"1", true}})}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList kept;
        for (const ExchangeAllowItem& item : GetExchangeAllowOptions::filterByParent(items, c.parent)) {
            QStringList ids;
            for (const ExchangeAllowGroupOption& g : item.groups)
                ids.append(g.id);
            // Uses the item's own spelling of the ids, so a match on "5" is still listed as 05. An
            // exchange kept with no groups shows as "9:", which tells it from a dropped one, which
            // adds no text.
            kept.append(item.exchangeId + u':' + ids.join(u','));
        }
        EXPECT_EQ(kept.join(u' '), QLatin1String(c.kept));
    }

    struct DefaultCase {
        QList<ExchangeAllowGroupOption> groups;
        const char* defaults;
    };
    // Every group flagged as default is taken, with its name trimmed. If none is flagged the first
    // group stands in, as A does in the first case. In the last case the flagged C wins although
    // it comes third, and an item without groups has no defaults.
    const DefaultCase defaults[] = {
        {{group("1", "A"), group("2", "B")}, "A"},
        {{}, ""},
        {{group("1", "A", true), group("2", " B ", true)}, "A,B"},
        {{group("1", "  "), group("2", "B"), group("3", "C", true)}, "C"},
    };
    for (const DefaultCase& c : defaults) {
        ExchangeAllowItem item;
        item.groups = c.groups;
        EXPECT_EQ(item.defaultGroupNames().join(u','), QLatin1String(c.defaults));
    }
}

} // namespace
} // namespace brakenvale::trade_settings
