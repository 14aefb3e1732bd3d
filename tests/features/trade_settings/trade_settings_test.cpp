/*
 * Checks the trade settings and group features from JSON reading up to screen state, with most
 * expected values written as literal text so that a change in wording or rounding shows at once.
 * Plain tests feed records, payloads, labels and rules directly; the sandbox fixtures put the real
 * repositories on an in-process server whose captured requests and "desk" switches the tests read
 * and set. State-holder tests run on slow fakes with seeded random delays, so replies arrive in
 * varying order. Tasks are driven to their end before anything is compared, and switches set on
 * the sandbox stay on until a test resets them.
 */
#include "core/di/engine.h"
#include "core/session/session_hub.h"
#include "core/utils/input_formatters.h"
#include "features/trade_settings/data/group_model.h"
#include "features/trade_settings/data/trade_setting_model.h"
#include "features/trade_settings/data/trade_settings_remote_data_source.h"
#include "features/trade_settings/data/trade_settings_repository_impl.h"
#include "features/trade_settings/domain/exchange_allow_options.h"
#include "features/trade_settings/domain/exchange_settings_repository.h"
#include "features/trade_settings/domain/trade_settings_header_rules.h"
#include "features/trade_settings/domain/trade_settings_payloads.h"
#include "features/trade_settings/domain/trade_settings_repository.h"
#include "features/trade_settings/presentation/group_bloc.h"
#include "features/trade_settings/presentation/group_symbols_csv_export.h"
#include "features/trade_settings/presentation/trade_settings_bloc.h"
#include "features/trade_settings/trade_settings_module.h"
#include "features/users/users_module.h"
#include "sandbox/group_routes.h"
#include "sandbox/sandbox_catalogue.h"
#include "sandbox/trade_settings_routes.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/json_text.h"
#include "tests/support/zone_for_test.h"

#include <QCoroTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSet>

#include <ctime>
#include <functional>

#include <gtest/gtest.h>

namespace brakenvale::trade_settings {
namespace {

using test::runTask;

std::string tradeText(const std::optional<QString>& value) {
    return value ? value->toStdString() : std::string("<none>");
}

// Each row holds a JSON record, a small reader that picks one text out of the parsed record, and
// the text expected. Using a reader per row lets one loop cover fields of different types, since
// each is reduced to std::string first.
TEST(TradeSettingRecords, ReaderTable) {
    struct Case {
        // The record's own text is also the trace label, so a failing row is found by its JSON.
        // Keep rows distinct enough for that to work.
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
    // Two rows fix where exchangeId comes from. With {"id": 12} there is no exchange_id, so the
    // record's id serves and the result is 12. With exchange_id "x" and id "4.5" neither text is a
    // whole number, so exchangeId is 0 while the id keeps its text. Numbers lose an empty fraction
    // (25.0 reads "25") but text is only trimmed (" 25.0 " reads "25.0").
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
             // Shown turnover first, carry-forward second. With brokerage_turnover 50 alone,
             // neither special key is present and both fall back to it, hence 50/50.
             return tradeText(t.turnoverWiseBrokerageRs) + "/" + tradeText(t.cfBrokerageTurnover);
         },
         "50/50"},
        {R"({"brokerage_turnover": 50, "intra_day_brokerage_turnover": 30, "cf_brokerage_turnover": 60})",
         [](const TradeSetting& t) {
             // With all three keys present each reads its own: 30 from the intraday key and 60
             // from the carry-forward key, and the plain 50 is shown nowhere. The symbol row below
             // differs: there the plain lot value 7 wins over the intraday 3, and the
             // carry-forward lot falls back to that 7.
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
    // The loop runs before the zone is changed further down, so the rows above are read in
    // whatever zone the machine has. That is why the updated_at row uses a text that is already
    // formatted and passes through unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(c.read(TradeSettingModel::fromJson(jsonObject(c.json))), c.expected);
    }
    // A server time is shown in the machine's zone.
    test::ZoneForTest india("IST-5:30");
    // In the POSIX form "IST-5:30" the sign is reversed: minus means east of Greenwich, so local
    // time is UTC plus 5:30. 14:05:09Z becomes 19:35:09, shown on the twelve-hour clock as
    // 07:35:09 PM with the day still the 5th.
    EXPECT_EQ(TradeSettingModel::fromJson(jsonObject(R"({"updated_at": "2026-01-05T14:05:09Z"})")).updatedOn,
              QStringLiteral("05/01/26 | 07:35:09 PM"));
}

// The same four numbers are read under different margin types, so any difference in the four shown
// columns comes from the type alone.
TEST(TradeSettingRecords, MarginColumnsFollowTheMarginType) {
    struct Case {
        const char* marginType;
        const char* shown; // intraday percent, carry-forward percent, intraday amount, carry-forward amount
    };
    // A type that excludes a kind blanks both its intraday and its carry-forward column to "-". An
    // empty type hides nothing and shows the same as BOTH, so records without a type still display
    // what they hold.
    for (const Case c : {Case{"AMOUNT", "-,-,100,200"}, Case{"Percentage", "5,10,-,-"}, Case{"BOTH", "5,10,100,200"},
                         Case{"", "5,10,100,200"}}) {
        SCOPED_TRACE(c.marginType);
        QJsonObject json =
            jsonObject(R"({"margin_pct": 5, "cf_margin_pct": 10, "margin_amt": 100, "cf_margin_amt": 200})");
        // The type is added after parsing so that one base record serves every case. The empty
        // string is inserted as a present but blank key, which is not the same input as a missing
        // one.
        json.insert(QStringLiteral("margin_type"), QLatin1String(c.marginType));
        const TradeSetting t = TradeSettingModel::fromJson(json);
        // The four display methods are joined with commas in the order given at the struct's
        // "shown" field, so "5,10,-,-" reads as percentages shown and amounts hidden.
        EXPECT_EQ(QStringList({t.displayIntMarginPercentage(), t.displayCfMarginPercentage(), t.displayIntMarginAmt(),
                               t.displayCfMarginAmt()})
                      .join(u','),
                  QLatin1String(c.shown));
    }
}

// The two directions are not equally strict, and the tables hold that difference: reading from the
// server forgives case, spaces and synonyms, while writing accepts only the exact labels, trimmed.
TEST(TradeMarginTypeLabels, FromApiAndToApi) {
    struct FromCase {
        std::optional<QString> value;
        const char* label;
    };
    // Matching ignores case and outer spaces. Missing or blank input becomes "Percentage Wise", so
    // a caller never gets an empty label. An unknown name such as " Slab " is trimmed and passed
    // through instead of being replaced by the default, so a kind this code does not know still
    // shows its own name.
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
    // A label that is not one of the three, even "percentage wise" in lower case, gives no value.
    // A caller must therefore handle nullopt and cannot count on a default, unlike in the other
    // direction.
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
        EXPECT_EQ(TradeMarginTypeLabels::toApi(QLatin1String(c.label)), c.value);
    }
    // Every label goes to the server and back unchanged.
    for (const QString& label :
         {TradeMarginTypeLabels::percentageWise(), TradeMarginTypeLabels::amountWise(), TradeMarginTypeLabels::both()})
        EXPECT_EQ(TradeMarginTypeLabels::fromApi(TradeMarginTypeLabels::toApi(label)), label);
    // These two questions accept API words as well as labels: " Amount " is neither trimmed nor a
    // label, yet counts as amount. "Both" answers for percentage as well.
    EXPECT_TRUE(TradeMarginTypeLabels::usesPercentage(QStringLiteral("Both")));
    EXPECT_TRUE(TradeMarginTypeLabels::usesAmount(QStringLiteral(" Amount ")));
    EXPECT_FALSE(TradeMarginTypeLabels::usesAmount(QStringLiteral("Percentage Wise")));
}

TEST(TradeSettingRecords, CfExecutedAtIsIndiaTimeWhateverTheMachinesZone) {
    // A zone far from India is set so that code using the machine's local time would give other
    // results than the table. The conversion must rest on the fixed offset of 5:30 alone.
    test::ZoneForTest pacific("PST8PDT");
    struct ToUtc {
        const char* entry;
        std::optional<QString> utc;
    };
    // Each time goes back by 5:30 and wraps within the day, and the date is dropped. 09:15 becomes
    // 03:45:00; 00:10 would be minus 5:20 and so becomes 18:40:00. The entry must be two digits,
    // colon, two digits and a real time after trimming: "9:15", "09:15:00", "24:00" and "12:60"
    // all give no value.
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
    // The way back adds 5:30 and wraps too: 20:00:00 becomes 25:30, shown as 01:30:00. Missing and
    // blank stored times both show "-".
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
    // Ties the record to the helper: the stored 18:40:00 is the UTC form of the 00:10 entry above,
    // so the display undoes what the entry conversion did, with seconds added.
    EXPECT_EQ(TradeSettingModel::fromJson(jsonObject(R"({"cf_executed_at": "18:40:00"})")).displayCfExecutedAtIst(),
              QStringLiteral("00:10:00"));
}

// One payload is written out in two ways, for the exchanges' bulk request and for the symbols'.
// The table gives both bodies side by side; they differ only in the percentage case, where the
// symbol body has no cf_executed_at.
TEST(TradeSettingsBodies, BulkFieldsByGroupWithExplicitNulls) {
    struct Case {
        const char* name;
        TradeSettingsUpdatePayload payload;
        const char* exchangeBody;
        const char* symbolBody;
    };
    // With a percentage type the carry-forward percentage was left unset and goes out as null, and
    // the carry-forward amount goes out as null too. The null is an explicit part of the body,
    // unlike margin_amt, which is left out although it holds 900. The type is upper-cased and the
    // time trimmed.
    TradeSettingsUpdatePayload percentage;
    percentage.marginType = QStringLiteral("percentage");
    percentage.marginPct = 20;
    percentage.marginAmt = 900; // not of this kind: not sent
    percentage.cfExecutedAt = QStringLiteral(" 03:45:00 ");
    // The mirror case: lump amounts are sent, and cf_margin_pct is still present as null.
    // margin_pct does not appear at all.
    TradeSettingsUpdatePayload amount;
    amount.marginType = QStringLiteral("AMOUNT");
    amount.marginAmt = 500;
    amount.cfMarginAmt = 1000;
    // For BOTH no nulls are added. Only the fields that were set go out, so cf_margin_pct and
    // margin_amt are absent and not null. Adding nulls here would change the request's meaning for
    // the two unset values.
    TradeSettingsUpdatePayload both;
    both.marginType = QStringLiteral("BOTH");
    both.marginPct = 12.5;
    both.cfMarginAmt = 40;
    // A blank type drops the whole margin group, the percentage and the execution time with it,
    // which leaves an empty body.
    TradeSettingsUpdatePayload blankType;
    blankType.marginType = QStringLiteral("  ");
    blankType.marginPct = 10;
    blankType.cfExecutedAt = QStringLiteral("03:45:00");
    // A type outside the three known ones is sent upper-cased and alone. The percentage and the
    // time set beside it are left out.
    TradeSettingsUpdatePayload otherType;
    otherType.marginType = QStringLiteral("slab");
    otherType.marginPct = 10;
    otherType.cfExecutedAt = QStringLiteral("03:45:00");
    // Brokerage follows its own type in the same way but without nulls: BOTH with only the lot set
    // sends the lot and says nothing of turnover.
    TradeSettingsUpdatePayload lot;
    lot.brokerageType = QStringLiteral("both");
    lot.brokerageLot = 25;
    // The lot of 3 is set on purpose beside a TURNOVER type and must not appear in the body.
    TradeSettingsUpdatePayload turnover;
    turnover.brokerageType = QStringLiteral("TURNOVER");
    turnover.brokerageTurnover = 150;
    turnover.brokerageLot = 3;
    TradeSettingsUpdatePayload leverage;
    leverage.leverage = QStringLiteral(" 01:10 ");
    // Zero is a real value here and is sent. Testing the field for truth instead of for presence
    // would lose it and give the empty body of the "nothing" case.
    TradeSettingsUpdatePayload seconds;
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
        // Comparing JSON objects ignores the order of keys but not their presence: a key holding
        // null is not equal to a missing key, so these checks do hold the difference between the
        // two.
        EXPECT_EQ(c.payload.toJson(), jsonObject(c.exchangeBody));
        EXPECT_EQ(c.payload.toSymbolBulkJson(), jsonObject(c.symbolBody));
    }
}

// The reader takes whatever JSON value arrived, including none, and returns a result in each row,
// so odd replies become a refusal with a message or a success with zero counts.
TEST(TradeSettingsBodies, BulkReplyReader) {
    struct Case {
        QJsonValue body;
        TradeSettingsBulkUpdateResult expected;
    };
    // Only a JSON false refuses: the text "false" still counts as success. A reply that is plain
    // text is a refusal with that text as message. Ids are turned to trimmed text, with null and
    // blank dropped, so [3, " 5 ", null, ""] gives 3 and 5. The count 7.9 is cut to 7. A present
    // updated_symbol_ids wins over updatedSymbolIds even when it is no list, which leaves the ids
    // empty.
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
        // A JSON document has an array or object at its top, so the body is wrapped in a
        // one-element list. That way the plain text and undefined cases can be printed as a label
        // as well.
        SCOPED_TRACE(QJsonDocument::fromVariant(QVariantList{c.body.toVariant()}).toJson().toStdString());
        EXPECT_EQ(TradeSettingsBulkUpdateResponseModel::parse(c.body), c.expected);
    }
}

// An equity save sends the full set of stored terms and lays the edits over them. The test
// therefore needs a record that came through fromJson, because that is where the server's own
// values are kept beside the display texts.
TEST(TradeSettingsBodies, EquityBodyRestatesWhatTheServerGaveAndChangesOnlyTheEdits) {
    // Stored zeros read as none for display, but go back as zeros; the margin type stays.
    const TradeSetting stored = TradeSettingModel::fromJson(jsonObject(R"({
        "id": 207, "exchange_name": "NSEEQ", "market_kind": "EQUITY", "margin_type": "AMOUNT",
        "margin_pct": 0, "margin_amt": 500, "brokerage_type": "TURNOVER", "brokerage_turnover": "25.0",
        "intra_day_brokerage_turnover": 30, "cf_brokerage_turnover": 60, "trade_seconds": 0,
        "interest_pct_per_annum": 12, "interest_start_day": 3, "leverage": "01:05", "symbol": null})"));
    // Confirms the zero was lost on the display side, which makes the margin_pct 0 in the body
    // below meaningful: it can only have come from the stored values.
    ASSERT_EQ(stored.intMarginPercentage, std::nullopt);
    EquityExchangeTradeSettingsChanges brokerage;
    // One intraday edit is written to two keys: 45 replaces both the plain brokerage_turnover of
    // "25.0" and the intraday value of 30. The carry-forward 60 was not edited and is repeated as
    // it was. The id, the exchange name and the null symbol are not part of the body.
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
    // An untouched value goes back in the JSON type it came in: still the text "25.0", not the
    // number 25. The edited interest fields are numbers.
    EXPECT_EQ(interestBody.value(QLatin1String("brokerage_turnover")), QJsonValue(QStringLiteral("25.0")));
    EXPECT_EQ(interestBody.value(QLatin1String("interest_pct_per_annum")), QJsonValue(18));
    EXPECT_EQ(interestBody.value(QLatin1String("interest_start_day")), QJsonValue(1));
    EXPECT_EQ(interestBody.value(QLatin1String("margin_pct")), QJsonValue(0));
    // A record built by hand has nothing stored: only the edits go.
    TradeSetting byHand;
    byHand.id = QStringLiteral("207");
    byHand.marketKind = QStringLiteral("EQUITY");
    // With the same interest edits but no stored values there is nothing to restate, so only the
    // market kind and the two edits remain. Code that builds a record by hand and saves it will
    // send far less than a record read from the server.
    EXPECT_EQ(EquityExchangeTradeSettingsPayload::build(byHand, interest),
              jsonObject(R"({"market_kind": "EQUITY", "interest_pct_per_annum": 18, "interest_start_day": 1})"));

    // For a symbol override the brokerage type is added even when just one turnover was given. A
    // carry-forward edit fills its one key, while an intraday edit fills the plain and the
    // intraday key, as for the exchange.
    SymbolBrokerageOverridePayload cfOnly;
    cfOnly.cfTurnover = 70;
    EXPECT_EQ(cfOnly.toJson(), jsonObject(R"({"brokerage_type": "TURNOVER", "cf_brokerage_turnover": 70})"));
    SymbolBrokerageOverridePayload intraday;
    intraday.intradayTurnover = 35;
    EXPECT_EQ(intraday.toJson(), jsonObject(R"({"brokerage_type": "TURNOVER", "brokerage_turnover": 35,
                                               "intra_day_brokerage_turnover": 35})"));
    // With nothing set the body is an empty object, with no type added.
    EXPECT_EQ(SymbolInterestOverridePayload{}.toJson(), QJsonObject());
    // The extra parentheses are needed because the macro would take the comma inside the braces as
    // an argument separator. The first member is left unset and does not appear in the body, not
    // even as null.
    EXPECT_EQ((SymbolInterestOverridePayload{std::nullopt, 5}.toJson()), jsonObject(R"({"interest_start_day": 5})"));
}

// Goes from loose to strict: counts and names with odd values are tolerated, while flags and the
// groups list must have the right JSON type or the whole record is refused.
TEST(GroupRecords, OverviewGroupAndSymbolReaders) {
    // Counts padded to two digits; a real number or a word counts nothing.
    struct CountCase {
        const char* item;
        const char* count;
    };
    // A whole number counts whether it comes as a number or as digits in text, and padding does
    // not cut longer numbers: 123 stays "123". 7.5 is not rounded but gives "00".
    for (const CountCase c : {CountCase{R"({"group_count": 7})", "07"}, CountCase{R"({"group_count": "7"})", "07"},
                              CountCase{R"({"group_count": 123})", "123"}, CountCase{R"({"group_count": 7.5})", "00"},
                              CountCase{R"({"group_count": "seven"})", "00"}, CountCase{R"({})", "00"}}) {
        SCOPED_TRACE(c.item);
        const std::optional<Group> row = GroupModel::fromOverviewExchangeItem(jsonObject(c.item));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->count, QLatin1String(c.count));
        // A record without a "groups" key has no list at all, which differs from an empty list.
        EXPECT_EQ(row->groups, std::nullopt);
    }
    const std::optional<Group> overview = GroupModel::fromOverviewExchangeItem(jsonObject(R"({
        "exchange_id": 2, "exchange_name": "MCX", "group_count": 3,
        "groups": [{"id": 21, "name": "A", "is_default": true, "created_by": {"first_name": " Asha ", "last_name": null}},
                   {"id": 22, "name": ""}, "skipped", {"id": 23, "name": "B", "is_hidden": null}]})"));
    ASSERT_TRUE(overview);
    EXPECT_EQ(overview->id, QStringLiteral("2"));
    // The joined name skips group 22, whose name is blank, so no empty part appears between the
    // bars. The text entry "skipped" is no object and is dropped before that.
    EXPECT_EQ(overview->groupName, QStringLiteral("A | B"));
    // The exchange item names no creator itself, so the name comes from its groups; it is trimmed,
    // and the null last name adds neither a word nor a space.
    EXPECT_EQ(overview->createdBy, QStringLiteral("Asha"));
    ASSERT_TRUE(overview->groups);
    // Three of the four entries remain: the blank-named group is kept in the list although the
    // joined name leaves it out. Its size can therefore differ from the number of names shown.
    EXPECT_EQ(overview->groups->size(), 3);
    EXPECT_TRUE(overview->groups->at(0).isDefault);
    // The first group's default flag belongs to that group and is not carried up to the exchange's
    // row.
    EXPECT_FALSE(overview->isDefault);
    // A flag that is no JSON boolean, or groups that are no list, make the record unreadable.
    for (const char* bad :
         {R"({"groups": [{"is_default": "true"}]})", R"({"groups": [{"is_hidden": 1}]})", R"({"groups": {"id": 1}})"}) {
        // The strictness reaches into nested groups: one flag as "true" or 1 makes the whole
        // exchange row unreadable. The null is_hidden on group 23 above was accepted, so null
        // counts as not set.
        SCOPED_TRACE(bad);
        EXPECT_EQ(GroupModel::fromOverviewExchangeItem(jsonObject(bad)), std::nullopt);
    }
    EXPECT_EQ(GroupModel::fromExchangeGroupApi(jsonObject(R"({"id": 1, "is_default": "true"})"), "NSE", "01"),
              std::nullopt);
    // The exchange name and the count come from the caller, not from the record: "ignored" in the
    // JSON loses to the NSE argument, and "05" is taken as given.
    const std::optional<Group> group = GroupModel::fromExchangeGroupApi(
        jsonObject(R"({"id": 11, "exchange_id": 1, "exchange_name": "ignored", "group_name": "NSE_X",
                      "updated_by": {"username": "u1"}, "updated_at": "05/01/26 | 08:30:00 AM"})"),
        QStringLiteral("NSE"), QStringLiteral("05"));
    ASSERT_TRUE(group);
    // Written back, the ids are text although they came as numbers, and fields the record lacked
    // are present with their defaults: an empty created_by and two false flags.
    EXPECT_EQ(GroupModel::toJson(*group), jsonObject(R"({"id": "11", "exchange_id": "1", "exchange": "NSE",
        "group_name": "NSE_X", "count": "05", "updated_on": "05/01/26 | 08:30:00 AM", "updated_by": "u1",
        "created_by": "", "is_default": false, "is_hidden": false})"));
    EXPECT_EQ(GroupModel::userName(QJsonValue(17)), QString());

    struct SymbolCase {
        const char* record;
        std::function<std::string(const GroupSymbol&)> read;
        const char* expected;
    };
    const auto quantity = [](const GroupSymbol& s) { return std::to_string(s.quantityMax); };
    // Halves round away from zero, so 10.5 gives 11 and -2.5 gives -3. Text is accepted only as a
    // whole number: "15" is 15 but "15.0" falls to 0. A missing type becomes QUANTITY, while a
    // present but empty one stays empty. A null symbol_title lets "title" step in, and an
    // updated_by that is plain text is no user and gives "".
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

// Builds one parent entry from literals. Leaving out the groups gives an empty list, which the
// filter reads as "no restriction by group", not as "no group allowed".
ParentExchangeAllow parentEntry(const char* exchangeId, bool allowed,
                                std::initializer_list<std::pair<const char*, bool>> groups = {}) {
    ParentExchangeAllow entry{QLatin1String(exchangeId), allowed, {}};
    for (const auto& [id, groupAllowed] : groups)
        entry.groups.append(ParentExchangeAllowGroup{QLatin1String(id), groupAllowed});
    return entry;
}

// Two rules are checked here without a server: which exchanges and groups stay under a parent's
// entries, and which group names an item proposes as defaults.
TEST(ExchangeAllowOptions, ParentFilterAndDefaults) {
    const auto group = [](const char* id, const char* name, bool isDefault = false) {
        return ExchangeAllowGroupOption{QLatin1String(id), QLatin1String(name), isDefault};
    };
    // The ids are chosen to separate comparison by number from comparison by text: "05" must match
    // a parent's "5" and "007" a parent's "7", while "A5" is no number and must not match "5". The
    // third exchange has no groups at all.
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
    // An empty parent list allows nothing, so a caller without a parent must not run the filter. A
    // group entry restricts only when it is allowed: {"5", false} leaves every group of exchange
    // 12 in, {"5", true} leaves just "05". Allowing only groups the exchange does not have drops
    // the exchange itself.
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
            // The exchange id is written even when no group follows, so an exchange kept without
            // groups shows as "9:" and cannot be mistaken for one that was dropped.
            kept.append(item.exchangeId + u':' + ids.join(u','));
        }
        EXPECT_EQ(kept.join(u' '), QLatin1String(c.kept));
    }

    struct DefaultCase {
        QList<ExchangeAllowGroupOption> groups;
        const char* defaults;
    };
    // If any group is flagged, exactly the flagged ones are the defaults, with names trimmed. If
    // none is, the first group alone stands in, and with no groups there is no default. In the
    // last row the flagged third group wins over the earlier, unflagged ones.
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

// The parent's allow as a test gives it, counting the reads.
struct FakeParentAllow final : ParentExchangeAllowSource {
    // Starts as a successful empty list, so a test that needs a parent must set it first. A
    // failure can be assigned as well, since the reply is a whole result.
    Result<QList<ParentExchangeAllow>> reply = QList<ParentExchangeAllow>{};
    QStringList asked;
    // Notes the profile id as it arrives, so the tests can see both whether the parent was asked
    // and in what form the id was passed on.
    QCoro::Task<Result<QList<ParentExchangeAllow>>> exchangeAllowOf(QString profileId) override {
        asked.append(profileId);
        co_return Result<QList<ParentExchangeAllow>>(reply);
    }
};

// Records when each group read starts and ends, around the real repository.
struct GroupReadLog final : GroupRepository {
    // Must be set before the first call, since every method forwards through it.
    std::shared_ptr<GroupRepository> inner;
    QStringList events;
    QCoro::Task<Result<QList<Group>>> getGroupsForExchange(QString exchangeId, QString exchangeName) override {
        // The local copy keeps the wrapped repository alive in the coroutine's frame while the
        // read is suspended. The events list is a member, though, so the log itself must outlive
        // the reads; the test holds it in a shared pointer of its own.
        std::shared_ptr<GroupRepository> keep = inner;
        events.append(QStringLiteral("start ") + exchangeName);
        // The "start" entry is written before the read begins and "end" only after its reply is
        // in, whether that reply is a list or a failure. The order of entries therefore shows
        // whether several reads overlapped.
        auto reading = keep->getGroupsForExchange(exchangeId, exchangeName);
        Result<QList<Group>> groups = co_await reading;
        events.append(QStringLiteral("end ") + exchangeName);
        co_return groups;
    }
    // The remaining methods hand back the inner task directly; they are not coroutines themselves
    // and leave nothing in the log.
    QCoro::Task<Result<QList<Group>>> getGroups() override { return inner->getGroups(); }
    QCoro::Task<Result<bool>> addGroup(QString e, QString n, bool d, bool h) override {
        return inner->addGroup(e, n, d, h);
    }
    QCoro::Task<Result<QString>> updateGroup(QString e, QString g, QString n, bool d, bool h) override {
        return inner->updateGroup(e, g, n, d, h);
    }
    QCoro::Task<Result<QString>> deleteGroup(QString e, QString g) override { return inner->deleteGroup(e, g); }
    QCoro::Task<Result<QList<GroupSymbol>>> getGroupSymbols(QString e, QString g) override {
        return inner->getGroupSymbols(e, g);
    }
    QCoro::Task<Result<QString>> updateGroupSymbol(GroupSymbol s) override { return inner->updateGroupSymbol(s); }
    QCoro::Task<Result<QString>> importGroupSymbolsCsv(QString e, QString g, QString n, QString p,
                                                       QByteArray b) override {
        return inner->importGroupSymbolsCsv(e, g, n, p, b);
    }
};

// The repositories over the sandbox's trade settings, groups and exchanges.
class TradeSettingsSandboxTest : public test::RequestLayerFixture {
protected:
    // The base fixture goes first because the rest uses its server and request layer, and signing
    // in precedes the repositories' requests. The three repositories share one layer, so the
    // requests of each end up in the same captured list.
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        sandbox::setCatalogueWizardExchanges(server(), true);
        tradeSettings = std::make_shared<TradeSettingsRepositoryImpl>(
            std::make_shared<TradeSettingsRemoteDataSourceImpl>(layer().apiType(), layer().api()));
        groups = std::make_shared<GroupRepositoryImpl>(
            std::make_shared<GroupRemoteDataSourceImpl>(layer().apiType(), layer().api()));
        exchanges = std::make_shared<ExchangeSettingsRepositoryImpl>(
            std::make_shared<ExchangeSettingsRemoteDataSourceImpl>(layer().apiType(), layer().api()));
        // The whole-exchange read is built on the page-by-page use case over the same repository,
        // so its requests can be counted page by page.
        allSymbols =
            std::make_shared<GetAllTradeSettingsSymbols>(std::make_shared<GetTradeSettingsSymbols>(tradeSettings));
    }

    sandbox::TradeSettingsDesk& desk() { return *sandbox::tradeSettingsDesk(server()); }
    QList<sandbox::SandboxRequest> asked(const QString& path) { return server().captured(path); }
    static QString symbolsPath(int exchangeId) {
        return QStringLiteral("/api/v1/admin/trade-settings/exchanges/%1/symbols").arg(exchangeId);
    }
    // Runs a task to its end and returns its result. A timeout becomes an ordinary failure with
    // the text "timed out", so a hang shows up as a failed check in the calling test and not as a
    // crash on an empty result.
    template <class T>
    Result<T> await(QCoro::Task<Result<T>> task) {
        // A bound against a hang only: a walk of 200 symbol pages takes a while on a slow build.
        auto result = runTask(std::move(task), std::chrono::seconds(60));
        return result ? *result : Result<T>(ServerFailure(QStringLiteral("timed out")));
    }

    std::shared_ptr<TradeSettingsRepositoryImpl> tradeSettings;
    std::shared_ptr<GroupRepositoryImpl> groups;
    std::shared_ptr<ExchangeSettingsRepositoryImpl> exchanges;
    std::shared_ptr<GetAllTradeSettingsSymbols> allSymbols;
};

// Reads the exchange list as the page shows it, then checks the request's form and how three kinds
// of bad reply look to the caller.
TEST_F(TradeSettingsSandboxTest, ExchangePageAndItsFailure) {
    GetTradeSettings get(tradeSettings);
    const Result<QList<TradeSetting>> page = await(get(GetTradeSettingsParams{1, 100, QStringLiteral("")}));
    ASSERT_TRUE(page.isOk()) << page.failure().message().toStdString();
    const auto sent = asked(QStringLiteral("/api/v1/admin/trade-settings/exchanges"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].query.toString(), QStringLiteral("pageNumber=1&pageSize=100&search="));
    // Every listed exchange but the deleted one, each with its terms read as display texts.
    QStringList names;
    for (const TradeSetting& t : page.value())
        names.append(t.exchange);
    // The order is checked here as well as the content, and the lines below depend on it: they
    // pick MCX, NSEEQ and CE/PE by their positions 1, 10 and 4.
    EXPECT_EQ(names.join(u','),
              QStringLiteral("NSE,MCX,COMEX,BINARY,CE/PE,OTHERS,CRYPTO,GIFTNIFTY,USSTOCKS,FOREX,NSEEQ,BSE"));
    const TradeSetting& mcx = page.value().at(1);
    EXPECT_EQ(mcx.exchangeId, 2);
    EXPECT_FALSE(mcx.isSymbolRow());
    EXPECT_EQ(mcx.brokerageType, QStringLiteral("LOT"));
    EXPECT_EQ(mcx.brokerageLot, QStringLiteral("20"));
    EXPECT_EQ(mcx.brokerageTurnover, std::nullopt);
    EXPECT_EQ(mcx.marginType, QStringLiteral("Amount Wise"));
    // The exchange is on amounts, so its percentage column is "-" and the amount columns carry the
    // values.
    EXPECT_EQ(mcx.displayIntMarginPercentage(), QStringLiteral("-"));
    EXPECT_EQ(mcx.displayCfMarginAmt(), QStringLiteral("10000"));
    EXPECT_EQ(mcx.leverageMultiplier, QStringLiteral("01:20"));
    EXPECT_EQ(mcx.updatedBy, QStringLiteral("superadmin"));
    const TradeSetting& equity = page.value().at(10);
    EXPECT_EQ(equity.marketKind, QStringLiteral("EQUITY"));
    EXPECT_EQ(equity.turnoverWiseBrokerageRs, QStringLiteral("30"));
    EXPECT_EQ(equity.interestPctPerAnnum, QStringLiteral("12"));
    EXPECT_EQ(page.value().at(4).brokerageType, QStringLiteral("TURNOVER_WISE"));

    // A search goes encoded; a failed page says only that the server failed.
    server().clearCaptured();
    ASSERT_TRUE(await(get(GetTradeSettingsParams{2, 100, QStringLiteral("gift nifty")})).isOk());
    // The query is read in its fully encoded form because the plain form may hide how the space
    // was sent; it goes out as "+".
    EXPECT_EQ(asked(QStringLiteral("/api/v1/admin/trade-settings/exchanges"))[0].query.toString(QUrl::FullyEncoded),
              QStringLiteral("pageNumber=2&pageSize=100&search=gift+nifty"));
    // The 200 case answers with a bare array where the reader needs a wrapped reply. It must fail
    // like the error statuses, and the server's "boom" must not reach the message.
    for (int status : {500, 404, 200}) {
        SCOPED_TRACE(status);
        server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/trade-settings/exchanges"),
                        status == 200 ? sandbox::SandboxReply::json(QJsonArray{1, 2})
                                      : sandbox::SandboxReply::error(status, QStringLiteral("boom")),
                        1);
        const Result<QList<TradeSetting>> failed = await(get(GetTradeSettingsParams{}));
        ASSERT_TRUE(failed.isFailure());
        EXPECT_EQ(failed.failure().message(), QStringLiteral("Server error occurred"));
    }
}

// Checks that the pages are walked to the end, without a gap, a repeat or a request too many.
TEST_F(TradeSettingsSandboxTest, SymbolPagesAreReadToTheEnd) {
    struct Case {
        int exchangeId;
        int symbols;
        int pages;
    };
    // NSE's 250 symbols on three pages, CE/PE's 2,000 on twenty.
    for (const Case c : {Case{1, 250, 3}, Case{201, 2000, 20}, Case{4, 12, 1}}) {
        SCOPED_TRACE(c.exchangeId);
        server().clearCaptured();
        const Result<QList<TradeSetting>> read = await((*allSymbols)(c.exchangeId));
        ASSERT_TRUE(read.isOk()) << read.failure().message().toStdString();
        EXPECT_EQ(read.value().size(), c.symbols);
        const auto pages = asked(symbolsPath(c.exchangeId));
        ASSERT_EQ(pages.size(), c.pages);
        EXPECT_EQ(pages.last().query.toString(), QStringLiteral("pageNumber=%1&pageSize=100&search=").arg(c.pages));
        // The list's length alone would not notice a page read twice in place of another.
        // Collecting the ids in a set and comparing its size does.
        QSet<int> ids;
        for (const TradeSetting& t : read.value()) {
            // This must stop the test on failure, because the symbol id is dereferenced two lines
            // further on.
            ASSERT_TRUE(t.isSymbolRow());
            EXPECT_EQ(t.exchangeId, c.exchangeId);
            ids.insert(*t.symbolId);
        }
        EXPECT_EQ(ids.size(), c.symbols);
    }
    const Result<QList<TradeSetting>> nse = await((*allSymbols)(1));
    ASSERT_TRUE(nse.isOk());
    EXPECT_EQ(nse.value().first().symbol, QStringLiteral("NIFTY"));
    EXPECT_EQ(nse.value().first().id, QStringLiteral("4"));
    EXPECT_EQ(nse.value().first().brokerageTurnover, QStringLiteral("101"));
}

TEST_F(TradeSettingsSandboxTest, SymbolReadStopsAtFiftyPagesAndAtAPageWithNothingNew) {
    // Still going on at the ceiling: a failure that says how many were read, not a list cut short.
    desk().endlessSymbolPages = true;
    // The limit is 50 pages of 100, which gives the 5000 in the message. The failure carries no
    // partial list, so a caller cannot take the first 5000 for the whole exchange.
    const Result<QList<TradeSetting>> endless = await((*allSymbols)(2));
    ASSERT_TRUE(endless.isFailure());
    EXPECT_EQ(endless.failure().message(),
              QStringLiteral("The exchange has more than 5000 symbols; only those could be read."));
    const auto pages = asked(symbolsPath(2));
    ASSERT_EQ(pages.size(), GetAllTradeSettingsSymbols::kPageCeiling);
    EXPECT_EQ(pages.last().query.queryItemValue(QStringLiteral("pageNumber")), QStringLiteral("50"));

    // A caller that went away ends the read after the page it was waiting for.
    server().clearCaptured();
    int pagesRead = 0;
    // The callback is asked after each page whether the caller still wants more. It answers 1 < 2,
    // true, after the first page and 2 < 2, false, after the second, so two requests go out. Being
    // stopped this way is a success and not a failure.
    ASSERT_TRUE(await(allSymbols->read(2, [&pagesRead] { return ++pagesRead < 2; })).isOk());
    EXPECT_EQ(asked(symbolsPath(2)).size(), 2);

    // A server that says "more" but sends the same page again is not asked a third time.
    desk().endlessSymbolPages = false;
    server().clearCaptured();
    QJsonArray records;
    for (int i = 1; i <= 100; ++i)
        records.append(QJsonObject{{"symbol_id", i}, {"exchange_id", 3}, {"symbol", QStringLiteral("S%1").arg(i)}});
    server().script(QStringLiteral("GET"), symbolsPath(3),
                    sandbox::SandboxReply::ok(QJsonObject{{"records", records}, {"hasNextPage", true}}));
    const Result<QList<TradeSetting>> repeated = await((*allSymbols)(3));
    ASSERT_TRUE(repeated.isOk());
    // The repeated page adds nothing: 100 rows come back and not 200, so rows already seen are not
    // added again. Without this stop a server stuck on hasNextPage would be asked up to the
    // ceiling.
    EXPECT_EQ(repeated.value().size(), 100);
    EXPECT_EQ(asked(symbolsPath(3)).size(), 2);
}

// A read is whole or it fails. The message names the HTTP status that the failing page gave.
TEST_F(TradeSettingsSandboxTest, AFailedSymbolPageFailsTheWholeRead) {
    struct Case {
        int page;
        int status;
        const char* message;
    };
    for (const Case c : {Case{3, 503, "Failed to fetch trade settings symbols (503)."},
                         Case{1, 500, "Failed to fetch trade settings symbols (500)."}}) {
        SCOPED_TRACE(c.page);
        server().clearCaptured();
        desk().failSymbolPage = c.page;
        desk().failStatus = c.status;
        const Result<QList<TradeSetting>> read = await((*allSymbols)(1));
        ASSERT_TRUE(read.isFailure());
        EXPECT_EQ(read.failure().message(), QLatin1String(c.message));
        // The number of requests equals the failing page's number: pages are asked in order, the
        // failed one is not tried again and nothing follows it.
        EXPECT_EQ(asked(symbolsPath(1)).size(), c.page);
    }
    // The same through the sandbox's control route, which an empty body disarms.
    const auto control = [&](QJsonObject body) {
        // A control call without any reply counts as status 0, so the comparison with 200 at the
        // call site fails instead of reading a missing reply.
        auto reply = runTask(api().postApi(url(QStringLiteral("/api/v1/test/trade-settings")), QJsonValue(body)));
        return reply ? reply->status() : 0;
    };
    ASSERT_EQ(control(QJsonObject{{"fail_symbol_page", 2}, {"fail_status", 502}}), 200);
    server().clearCaptured();
    const Result<QList<TradeSetting>> controlled = await((*allSymbols)(2));
    ASSERT_TRUE(controlled.isFailure());
    EXPECT_EQ(controlled.failure().message(), QStringLiteral("Failed to fetch trade settings symbols (502)."));
    EXPECT_EQ(asked(symbolsPath(2)).size(), 2);
    // The reset matters for the rest of the test, since the reads below ask page 2 of the same
    // exchange that was just made to fail.
    ASSERT_EQ(control(QJsonObject{}), 200);
    EXPECT_EQ(desk().failSymbolPage, 0);

    // One page alone keeps the server's paging fields.
    const Result<PagedListResult<TradeSetting>> page =
        await(GetTradeSettingsSymbols(tradeSettings)(GetTradeSettingsSymbolsParams{2, 2, 20, QString()}));
    // Page 2 of exchange 2 was asked for with a size of 20, but the result reports 100. The 20
    // items are what is left of 120 after one full page, and no further page follows.
    ASSERT_TRUE(page.isOk());
    EXPECT_EQ(page.value().itemCount, 20);
    EXPECT_EQ(page.value().pageNumber, 2);
    EXPECT_EQ(page.value().pageSize, 100);
    EXPECT_EQ(page.value().totalRecordCount, 120);
    EXPECT_EQ(page.value().hasNextPage, false);
    // An exchange the server does not know fails with the status.
    const Result<QList<TradeSetting>> unknown = await((*allSymbols)(999));
    ASSERT_TRUE(unknown.isFailure());
    EXPECT_EQ(unknown.failure().message(), QStringLiteral("Failed to fetch trade settings symbols (404)."));
}

// The reader of one exchange's groups turns each of its errors into one fixed message, so the
// cases below differ in cause but not in text.
TEST_F(TradeSettingsSandboxTest, GroupsPerExchangeAndServerErrors) {
    const Result<QList<Group>> nse = await(groups->getGroupsForExchange(QStringLiteral("1"), QStringLiteral("NSE")));
    ASSERT_TRUE(nse.isOk()) << nse.failure().message().toStdString();
    QStringList read;
    for (const Group& g : nse.value())
        read.append(g.id + u'=' + g.groupName + (g.isDefault ? QStringLiteral("*") : QString()));
    // The star marks the default group in the joined text, so this one line checks ids, names,
    // order and the flag together.
    EXPECT_EQ(read.join(u','), QStringLiteral("11=NSE_X*,12=NSE_2X,13=NSE_3X,14=NSE_4X,15=NSE_5X"));
    EXPECT_EQ(nse.value().first().exchange, QStringLiteral("NSE"));
    // The count is that of the whole list, five groups padded to two digits, repeated on each
    // row's own count field.
    EXPECT_EQ(nse.value().first().count, QStringLiteral("05"));
    const auto sent = asked(QStringLiteral("/api/v1/admin/groups/1/groups"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].query.toString(), QStringLiteral("search=&cursor=&limit=100"));
    const Result<QList<Group>> binary =
        await(groups->getGroupsForExchange(QStringLiteral("4"), QStringLiteral("BINARY")));
    ASSERT_TRUE(binary.isOk());
    // An exchange without groups is a success with an empty list, which callers must keep apart
    // from the failures below.
    EXPECT_TRUE(binary.value().isEmpty());

    struct Case {
        const char* name;
        const char* exchangeId;
        std::optional<sandbox::SandboxReply> scripted;
    };
    const QString path = QStringLiteral("/api/v1/admin/groups/2/groups");
    // The last case holds one otherwise good group whose flag is the text "true". The record is
    // not skipped: the whole list fails, in line with the strict record reader. The name "MCX" in
    // place of a numeric id fails as well.
    const Case cases[] = {
        {"unknown exchange", "999", std::nullopt},
        {"no number, no request", "MCX", std::nullopt},
        {"status", "2", sandbox::SandboxReply::error(502, QStringLiteral("down"))},
        {"no success", "2", sandbox::SandboxReply::json(QJsonObject{{"success", "0"}, {"message", "x"}})},
        {"flag not a boolean", "2",
         sandbox::SandboxReply::ok(
             QJsonObject{{"groups", QJsonArray{QJsonObject{{"id", 1}, {"name", "A"}, {"is_default", "true"}}}}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().clearCaptured();
        if (c.scripted)
            server().script(QStringLiteral("GET"), path, *c.scripted, 1);
        const Result<QList<Group>> failed =
            await(groups->getGroupsForExchange(QLatin1String(c.exchangeId), QStringLiteral("MCX")));
        ASSERT_TRUE(failed.isFailure());
        EXPECT_EQ(failed.failure().message(), QStringLiteral("Server error occurred"));
    }
    EXPECT_TRUE(asked(QStringLiteral("/api/v1/admin/groups/MCX/groups")).isEmpty());
}

// The log sits between the use case and the real group repository, and the parent is a fake, so
// the test can see the order of the group reads and what was asked about the parent.
TEST_F(TradeSettingsSandboxTest, ExchangeAllowOptionsOverTheSandboxsExchanges) {
    auto log = std::make_shared<GroupReadLog>();
    log->inner = groups;
    auto parent = std::make_shared<FakeParentAllow>();
    GetExchangeAllowOptions options(exchanges, log, parent);
    // MCX's group list fails: MCX is offered without groups.
    server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/groups/2/groups"),
                    sandbox::SandboxReply::error(500, QStringLiteral("down")), 1);
    // The id is trimmed first, and "0" means no parent: the full list is offered and the parent
    // source is not asked at all.
    const Result<QList<ExchangeAllowItem>> all = await(options(GetExchangeAllowOptionsParams{QStringLiteral(" 0 ")}));
    ASSERT_TRUE(all.isOk()) << all.failure().message().toStdString();
    EXPECT_TRUE(parent->asked.isEmpty());
    const auto listed = asked(QStringLiteral("/api/v1/admin/exchanges"));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].query.toString(), QStringLiteral("pageNumber=1&pageSize=100&search="));
    // The inactive BSE and the deleted NCDEX are left out, in the exchanges' order.
    QStringList names;
    for (const ExchangeAllowItem& item : all.value())
        names.append(item.exchangeName + u'/' + item.exchangeId + u'/' + item.defaultGroupNames().join(u'+'));
    // Each part reads name/id/default groups. MCX ends in a bare slash because its group read was
    // made to fail, BINARY because it has no groups. One failed group list therefore costs that
    // exchange its groups and does not fail the call.
    EXPECT_EQ(names.join(u','), QStringLiteral("NSE/1/NSE_X,MCX/2/,COMEX/3/COMEX_X,BINARY/4/,CE/PE/201/CEPE_X,"
                                               "OTHERS/202/OTHERS_X,CRYPTO/203/CRYPTO_X,GIFTNIFTY/204/GIFTNIFTY_X,"
                                               "USSTOCKS/205/USSTOCKS_X,FOREX/206/FOREX_X,NSEEQ/207/NSEEQ_X"));
    EXPECT_EQ(all.value().at(0).groupNames().size(), 5);
    EXPECT_EQ(all.value().at(0).marketKind, QStringLiteral("EQUITY"));
    EXPECT_EQ(all.value().at(10).marketKind, QStringLiteral("EQUITY"));
    // Every group list was asked for before the first answer came.
    ASSERT_EQ(log->events.size(), 22);
    for (int i = 0; i < 11; ++i)
        EXPECT_TRUE(log->events.at(i).startsWith(QLatin1String("start "))) << log->events.at(i).toStdString();

    // Under a parent only what it allows: NSE with its group 11, MCX with all its groups.
    parent->reply = QList<ParentExchangeAllow>{parentEntry("1", true, {{"11", true}, {"12", false}}),
                                               parentEntry("2", true), parentEntry("3", false)};
    const Result<QList<ExchangeAllowItem>> scoped =
        await(options(GetExchangeAllowOptionsParams{QStringLiteral(" 42 ")}));
    ASSERT_TRUE(scoped.isOk());
    // One read with the trimmed id. The call without a parent further up left no entry here, so
    // the list holds exactly this one.
    EXPECT_EQ(parent->asked, QStringList{QStringLiteral("42")});
    ASSERT_EQ(scoped.value().size(), 2);
    // NSE keeps only group 11, while MCX, allowed without any group named, keeps both. COMEX is
    // refused outright, and the exchanges the parent does not mention are left out like a refused
    // one.
    EXPECT_EQ(scoped.value().at(0).groupNames(), QStringList{QStringLiteral("NSE_X")});
    EXPECT_EQ(scoped.value().at(1).groupNames(), QStringList({QStringLiteral("MCX_X"), QStringLiteral("MCX_2X")}));

    // The parent's failure and the exchange list's are the call's.
    parent->reply = ServerFailure(QStringLiteral("Parent unavailable"));
    // Unlike a failed group list, a failed parent read ends the call: offering the unfiltered list
    // would show more than the parent has.
    const Result<QList<ExchangeAllowItem>> noParent =
        await(options(GetExchangeAllowOptionsParams{QStringLiteral("42")}));
    ASSERT_TRUE(noParent.isFailure());
    EXPECT_EQ(noParent.failure().message(), QStringLiteral("Parent unavailable"));
    struct Case {
        sandbox::SandboxReply reply;
        const char* message;
    };
    // The server's own text is passed on when there is one, from an error status as well as from a
    // 200 that says success false. The third reply succeeds but is no usable exchange list, and
    // gets the fixed text.
    const Case failures[] = {
        {sandbox::SandboxReply::error(500, QStringLiteral("Exchanges are down")), "Exchanges are down"},
        {sandbox::SandboxReply::json(QJsonObject{{"success", false}, {"error", "Not allowed"}}), "Not allowed"},
        {sandbox::SandboxReply::ok(QJsonObject{{"items", QJsonArray{}}}), "Failed to fetch exchanges."},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.message);
        server().script(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/exchanges"), c.reply, 1);
        const Result<QList<ExchangeAllowItem>> failed = await(options(GetExchangeAllowOptionsParams{}));
        ASSERT_TRUE(failed.isFailure());
        EXPECT_EQ(failed.failure().message(), QLatin1String(c.message));
    }
}

// The engine's options: the wizard's use case from the registry, under a parent whose allow the
// user details give (the sandbox's masters may trade NSE's group 11, and MCX only with even ids).
TEST_F(TradeSettingsSandboxTest, TheRegistrysOptionsFollowTheParentsDetails) {
    Engine engine;
    SessionHub hub;
    ServiceRegistry& sl = engine.registry();
    // The fixture owns the request layer, so the registry gets a shared pointer whose deleter does
    // nothing. A normal deleter would free the fixture's layer a second time.
    sl.registerLazySingleton<RequestLayer>(
        [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
    std::unique_ptr<FeatureModule> tradeModule =
        makeTradeSettingsModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr});
    std::unique_ptr<FeatureModule> usersModule =
        makeUsersModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr});
    // Both modules register before the lookup, because building the use case needs services from
    // outside its own feature: the parent's allow is read from the users' details endpoint.
    tradeModule->registerServices(sl);
    usersModule->registerServices(sl);
    std::shared_ptr<GetExchangeAllowOptions> options = sl.get<GetExchangeAllowOptions>();
    struct Case {
        const char* parent;
        const char* offered;
    };
    // Parent 3 is odd and gets NSE with its one allowed group; parent 4 is even and gets MCX as
    // well, with all its groups.
    for (const Case c : {Case{"3", "NSE:NSE_X"}, Case{"4", "NSE:NSE_X MCX:MCX_X,MCX_2X"}}) {
        SCOPED_TRACE(c.parent);
        const Result<QList<ExchangeAllowItem>> items =
            await((*options)(GetExchangeAllowOptionsParams{QLatin1String(c.parent)}));
        ASSERT_TRUE(items.isOk()) << items.failure().message().toStdString();
        QStringList offered;
        for (const ExchangeAllowItem& item : items.value())
            offered.append(item.exchangeName + u':' + item.groupNames().join(u','));
        EXPECT_EQ(offered.join(u' '), QLatin1String(c.offered));
    }
    // One details request for the one call made with parent 3. This also shows that the options
    // really took the allow from the server.
    EXPECT_EQ(asked(QStringLiteral("/api/v1/users/3/details")).size(), 1);
}

// The bulk update over the sandbox's writable trade settings: OTHERS (202) and CRYPTO (203) have
// only generated symbols, as many as the control says.
class TradeSettingsBulkTest : public TradeSettingsSandboxTest {
protected:
    // Sets the sandbox's switches through its HTTP route. The tests below send an empty body when
    // they need the defaults back.
    int control(QJsonObject body) {
        auto reply = runTask(api().postApi(url(QStringLiteral("/api/v1/test/trade-settings")), QJsonValue(body)));
        return reply ? reply->status() : 0;
    }
    // Builds a new use case for each call, so no state is carried from one update to the next
    // except in the sandbox.
    Result<TradeSettingsBulkUpdateResult> update(QList<int> exchangeIds, QList<int> symbolIds,
                                                 TradeSettingsUpdatePayload payload) {
        UpdateTradeSettings use(tradeSettings);
        return await(use(UpdateTradeSettingsParams{std::move(exchangeIds), std::move(symbolIds), std::move(payload)}));
    }
    // Lists the sizes of the symbol requests the sandbox received, in order. A chunk it was told
    // to refuse is counted too.
    QList<qsizetype> chunkSizes() {
        QList<qsizetype> out;
        for (const QList<qint64>& chunk : desk().symbolBulkRequests)
            out.append(chunk.size());
        return out;
    }
    // The leverage every symbol of an exchange now reads, by how many symbols read it.
    QMap<QString, int> symbolLeverages(int exchangeId) {
        // Reads all the symbols back through the normal paged read, so it shows what a client
        // would see and not what the sandbox noted. {"01:30": 230} says that 230 symbols now show
        // that ratio.
        QMap<QString, int> out;
        const Result<QList<TradeSetting>> all = await((*allSymbols)(exchangeId));
        // A non-fatal check, because the fatal form cannot be used in a function that returns a
        // value. The loop below takes an empty list on failure, so the result is then an empty
        // map.
        EXPECT_TRUE(all.isOk());
        for (const TradeSetting& t : all.isOk() ? all.value() : QList<TradeSetting>())
            ++out[t.leverageMultiplier];
        return out;
    }
    static TradeSettingsUpdatePayload leverage(const char* ratio) {
        TradeSettingsUpdatePayload payload;
        payload.leverage = QLatin1String(ratio);
        return payload;
    }
};

TEST_F(TradeSettingsBulkTest, AnExchangeUpdateReachesEverySymbolInChunksAfterTheExchange) {
    ASSERT_EQ(control(QJsonObject{{"symbol_count", 230}}), 200);
    server().clearCaptured();
    const Result<TradeSettingsBulkUpdateResult> done = update({202}, {}, leverage("01:30"));
    ASSERT_TRUE(done.isOk()) << done.failure().message().toStdString();
    // 230 symbols go out as 100, 100 and 30, so 100 is the most one request holds.
    EXPECT_EQ(chunkSizes(), (QList<qsizetype>{100, 100, 30}));
    EXPECT_EQ(desk().exchangeBulkRequests, (QList<QList<qint64>>{{202}}));
    EXPECT_EQ(done.value().message, QStringLiteral("Trade settings updated for 1 exchanges. 230 symbols were updated "
                                                   "with the same settings."));
    // The count adds both steps: one exchange and 230 symbols.
    EXPECT_EQ(done.value().updatedCount, 231);
    EXPECT_EQ(done.value().updatedExchangeIds, QStringList{QStringLiteral("202")});
    EXPECT_EQ(done.value().updatedSymbolIds.size(), 230);
    // Strictly in sequence: every symbol page is read before the first write.
    const QList<sandbox::SandboxRequest>& sent = server().captured();
    qsizetype lastRead = -1, firstWrite = -1;
    // The read index is overwritten until the last match, while the write index is set once and
    // then guarded by the test for a negative value. If no write was sent it stays -1 and the
    // comparison below fails.
    for (qsizetype i = 0; i < sent.size(); ++i) {
        if (sent[i].method == u"GET" && sent[i].path == symbolsPath(202))
            lastRead = i;
        if (sent[i].method == u"PUT" && firstWrite < 0)
            firstWrite = i;
    }
    EXPECT_LT(lastRead, firstWrite);
    // The last request is a symbol write, so the exchange's own write went out before the symbols
    // were finished.
    EXPECT_EQ(sent.last().path, QStringLiteral("/api/v1/admin/trade-settings/symbols/bulk"));
    // The reads show the writes.
    EXPECT_EQ(symbolLeverages(202), (QMap<QString, int>{{QStringLiteral("01:30"), 230}}));
    // The exchange's own row is read as well, since the symbol reads say nothing about whether the
    // exchange took the new ratio.
    const Result<QList<TradeSetting>> exchangesRead = await(tradeSettings->getTradeSettings(1, 100, QString()));
    ASSERT_TRUE(exchangesRead.isOk());
    for (const TradeSetting& t : exchangesRead.value())
        if (t.exchangeId == 202) {
            EXPECT_EQ(t.leverageMultiplier, QStringLiteral("01:30"));
        }
}

TEST_F(TradeSettingsBulkTest, SharedSymbolsGoOnceAndSymbolIdsWinOverExchangeIds) {
    ASSERT_EQ(control(QJsonObject{{"symbol_count", 150}, {"shared_symbol_ids", true}}), 200);
    // Both exchanges list the same 150 symbols, 300 rows in all. Each id is sent once, hence
    // chunks of 100 and 50, while the two exchanges share one request.
    const Result<TradeSettingsBulkUpdateResult> shared = update({202, 203}, {}, leverage("01:40"));
    ASSERT_TRUE(shared.isOk()) << shared.failure().message().toStdString();
    EXPECT_EQ(desk().exchangeBulkRequests, (QList<QList<qint64>>{{202, 203}}));
    EXPECT_EQ(chunkSizes(), (QList<qsizetype>{100, 50}));
    QSet<qint64> ids;
    for (const QList<qint64>& chunk : desk().symbolBulkRequests)
        for (qint64 id : chunk)
            ids.insert(id);
    EXPECT_EQ(ids.size(), 150);

    // Symbols chosen: only they change, the exchange ids given beside them are not touched.
    ASSERT_EQ(control(QJsonObject{}), 200);
    // Symbol ids take over completely: exchange 202 is given too but gets no request, and its
    // other symbols stay as they are. The recorded requests must be those of this update alone,
    // which the reset just above provides for.
    const Result<TradeSettingsBulkUpdateResult> chosen = update({202}, {2020001, 2020002}, leverage("01:08"));
    ASSERT_TRUE(chosen.isOk()) << chosen.failure().message().toStdString();
    EXPECT_TRUE(desk().exchangeBulkRequests.isEmpty());
    EXPECT_EQ(desk().symbolBulkRequests, (QList<QList<qint64>>{{2020001, 2020002}}));
    EXPECT_EQ(chosen.value().message, QStringLiteral("Trade settings updated for 2 symbols."));
    const QMap<QString, int> read = symbolLeverages(202);
    // Two symbols changed and 298 kept 01:10, so all 300 of the exchange are accounted for.
    EXPECT_EQ(read.value(QStringLiteral("01:08")), 2);
    EXPECT_EQ(read.value(QStringLiteral("01:10")), 298);
}

// A bulk update is not undone when it fails part of the way. The message has to say how far it
// came, and sending the same update again has to complete it.
TEST_F(TradeSettingsBulkTest, AFailedChunkSaysWhatWasSavedAndApplyingAgainFinishes) {
    ASSERT_EQ(control(QJsonObject{{"symbol_count", 450}, {"fail_symbol_chunk", 3}}), 200);
    const Result<TradeSettingsBulkUpdateResult> failed = update({202}, {}, leverage("01:30"));
    ASSERT_TRUE(failed.isFailure());
    // 450 symbols make five chunks, and the third is refused after the exchange and two chunks
    // were saved. The text gives this as "2 of 5", followed by the server's own reason.
    EXPECT_EQ(failed.failure().message(),
              QStringLiteral("Exchange settings saved; updating symbols failed after 2 of 5 "
                             "chunks: Symbol update 3 failed."));
    // Three requests: the refused one was sent, and the fourth and fifth were not.
    EXPECT_EQ(chunkSizes(), (QList<qsizetype>{100, 100, 100}));
    // Two saved chunks are 200 symbols on the new ratio; the other 250 keep the old one, the
    // refused chunk's hundred among them.
    EXPECT_EQ(symbolLeverages(202),
              (QMap<QString, int>{{QStringLiteral("01:10"), 250}, {QStringLiteral("01:30"), 200}}));
    ASSERT_EQ(control(QJsonObject{{"symbol_count", 450}}), 200);
    // The second run sends everything again, including the 200 that were already saved. That works
    // because writing the same value twice leaves the same result.
    ASSERT_TRUE(update({202}, {}, leverage("01:30")).isOk());
    EXPECT_EQ(symbolLeverages(202), (QMap<QString, int>{{QStringLiteral("01:30"), 450}}));

    // Chosen symbols failing in a later chunk say so too; in the first, the server's reason alone.
    QList<int> many;
    for (int i = 1; i <= 150; ++i)
        many.append(2020000 + i);
    ASSERT_EQ(control(QJsonObject{{"symbol_count", 450}, {"fail_symbol_chunk", 2}}), 200);
    // With chosen symbols there was no exchange step, so the message does not speak of saved
    // exchange settings. 150 ids make two chunks, and one was saved.
    const Result<TradeSettingsBulkUpdateResult> later = update({}, many, leverage("01:02"));
    ASSERT_TRUE(later.isFailure());
    EXPECT_EQ(later.failure().message(),
              QStringLiteral("Updating symbols failed after 1 of 2 chunks: Symbol update 2 failed."));
    ASSERT_EQ(control(QJsonObject{{"symbol_count", 450}, {"fail_symbol_chunk", 1}}), 200);
    const Result<TradeSettingsBulkUpdateResult> first = update({}, many, leverage("01:02"));
    ASSERT_TRUE(first.isFailure());
    // When the very first chunk fails nothing was saved, so no progress is reported and the
    // server's reason stands alone.
    EXPECT_EQ(first.failure().message(), QStringLiteral("Symbol update 1 failed."));
}

// Gathers the ways an update is turned down and checks for the reading failures that nothing was
// written.
TEST_F(TradeSettingsBulkTest, RefusalsAndTheirMessages) {
    // A failed symbol page stops the update before anything is written.
    ASSERT_EQ(control(QJsonObject{{"fail_symbol_page", 2}, {"fail_status", 502}}), 200);
    const Result<TradeSettingsBulkUpdateResult> unread = update({202}, {}, leverage("01:30"));
    ASSERT_TRUE(unread.isFailure());
    EXPECT_EQ(unread.failure().message(), QStringLiteral("Failed to fetch trade settings symbols (502)."));
    // Reading comes before writing, so a page that cannot be read leaves both the exchange and its
    // symbols untouched. Writing the exchange first would leave the two out of step here.
    EXPECT_TRUE(desk().exchangeBulkRequests.isEmpty());
    EXPECT_TRUE(desk().exchangeChanges.isEmpty());
    // Pages that never end fail the update at the ceiling, also before anything is written.
    ASSERT_EQ(control(QJsonObject{{"endless_symbol_pages", true}}), 200);
    server().clearCaptured();
    const Result<TradeSettingsBulkUpdateResult> endless = update({202}, {}, leverage("01:30"));
    ASSERT_TRUE(endless.isFailure());
    EXPECT_EQ(endless.failure().message(), QStringLiteral("The exchange has more than 200 symbol pages; nothing was "
                                                          "changed."));
    // This read has its own ceiling of 200 pages, apart from the 50 of the read that fills a list,
    // and its message says that nothing was changed.
    EXPECT_EQ(asked(symbolsPath(202)).size(), TradeSettingsRemoteDataSourceImpl::kSymbolPageCeiling);
    EXPECT_TRUE(desk().exchangeBulkRequests.isEmpty());
    ASSERT_EQ(control(QJsonObject{}), 200);

    const QString bulk = QStringLiteral("/api/v1/admin/trade-settings/exchanges/bulk");
    // A reply with a status and no body, so there is no server text to show and the fixed message
    // with the status must be used.
    sandbox::SandboxReply empty500;
    empty500.status = 500;
    struct Case {
        const char* name;
        std::optional<sandbox::SandboxReply> reply;
        QList<int> exchanges;
        QList<int> symbols;
        TradeSettingsUpdatePayload payload;
        const char* message;
    };
    // The first two rows script no reply: they are refused for what the caller passed in. The
    // others show where the message comes from: a nested error object gives its text, an empty
    // body gives the status, and success false without a message gives a fixed sentence even
    // though the status is 200.
    const Case cases[] = {
        {"nothing chosen", std::nullopt, {}, {}, leverage("01:30"), "Please select at least one exchange or symbol."},
        {"no fields", std::nullopt, {}, {2020001}, {}, "Please provide at least one field to update."},
        {"error object",
         sandbox::SandboxReply::json(QJsonObject{{"error", QJsonObject{{"message", "Leverage out of range"}}}}, 422),
         {4},
         {},
         leverage("01:30"),
         "Leverage out of range"},
        {"no body", empty500, {4}, {}, leverage("01:30"), "Failed to update trade settings (500)."},
        {"refused with 200",
         sandbox::SandboxReply::json(QJsonObject{{"success", false}}),
         {4},
         {},
         leverage("01:30"),
         "Trade settings update failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply)
            server().script(QStringLiteral("PUT"), bulk, *c.reply, 1);
        const Result<TradeSettingsBulkUpdateResult> refused = update(c.exchanges, c.symbols, c.payload);
        ASSERT_TRUE(refused.isFailure());
        EXPECT_EQ(refused.failure().message(), QLatin1String(c.message));
    }
    // An exchange without symbols answers with the exchange reply as it is.
    server().script(QStringLiteral("GET"), symbolsPath(4),
                    sandbox::SandboxReply::ok(QJsonObject{{"records", QJsonArray()}}), 1);
    const Result<TradeSettingsBulkUpdateResult> alone = update({4}, {}, leverage("01:30"));
    ASSERT_TRUE(alone.isOk());
    // The exchange's own message stands without a second sentence about symbols, and no "0
    // symbols" is added.
    EXPECT_EQ(alone.value().message, QStringLiteral("Trade settings updated for 1 exchanges."));
}

// These saves go record by record, one request each, so a refusal leaves the earlier ones saved
// and the later ones unsent.
TEST_F(TradeSettingsBulkTest, OverridesAndEquitySavesStopAtTheFirstRefusal) {
    ASSERT_EQ(control(QJsonObject{{"symbol_count", 10}}), 200);
    server().clearCaptured();
    const QString second = QStringLiteral("/api/v1/admin/trade-settings/symbols/2020002");
    server().script(QStringLiteral("PUT"), second,
                    sandbox::SandboxReply::error(422, QStringLiteral("Exception: Interest too high")), 1);
    SaveTradeSettingsSymbolOverrides save(tradeSettings);
    const QJsonObject body = SymbolInterestOverridePayload{18, 2}.toJson();
    const Result<int> stopped = await(save(SaveTradeSettingsSymbolOverridesParams{body, {2020001, 2020002, 2020003}}));
    ASSERT_TRUE(stopped.isFailure());
    // The server's text began with "Exception: ", and that prefix is taken off before the message
    // is shown.
    EXPECT_EQ(stopped.failure().message(), QStringLiteral("Interest too high"));
    // The first symbol holds what was sent (beside the server's stamp of when and by whom).
    const QJsonObject stored = desk().symbolChanges.value(2020001);
    // Only the keys that were sent are compared, because the stored object holds more than these.
    // An equality check on the whole object would fail on the stamp.
    for (auto it = body.begin(); it != body.end(); ++it)
        EXPECT_EQ(stored.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_TRUE(asked(QStringLiteral("/api/v1/admin/trade-settings/symbols/2020003")).isEmpty());
    // The caller resumes with the two symbols still open. The result is the number saved, here 2.
    const Result<int> saved = await(save(SaveTradeSettingsSymbolOverridesParams{body, {2020002, 2020003}}));
    ASSERT_TRUE(saved.isOk());
    EXPECT_EQ(saved.value(), 2);

    // The equity exchange read, edited and saved reads back with the edit and nothing else
    // changed but the stamp of the write.
    const auto nseeq = [&]() -> std::optional<TradeSetting> {
        const Result<QList<TradeSetting>> page =
            await(tradeSettings->getTradeSettings(1, 100, QStringLiteral("NSEEQ")));
        // A record is given back only when the search finds exactly one row, so a wider match
        // cannot hand the test another exchange's record.
        return page.isOk() && page.value().size() == 1 ? std::optional(page.value().first()) : std::nullopt;
    };
    const std::optional<TradeSetting> before = nseeq();
    ASSERT_TRUE(before);
    EquityExchangeTradeSettingsChanges changes;
    changes.cfTurnover = 75;
    SaveEquityExchangeTradeSettings saveEquity(tradeSettings);
    // The body is built from the record as it was read, so the save repeats its stored terms with
    // the carry-forward turnover of 75 laid over them.
    const Result<int> equity = await(saveEquity({{207, EquityExchangeTradeSettingsPayload::build(*before, changes)}}));
    ASSERT_TRUE(equity.isOk()) << equity.failure().message().toStdString();
    EXPECT_EQ(equity.value(), 1);
    const std::optional<TradeSetting> after = nseeq();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->cfBrokerageTurnover, QStringLiteral("75"));
    // Starts from the old record and copies over only the fields that may change, then compares
    // everything. A save that disturbed some other field fails here without that field being
    // named.
    TradeSetting expected = *before;
    expected.cfBrokerageTurnover = after->cfBrokerageTurnover;
    expected.brokerageType = after->brokerageType;
    expected.storedEquityValues = after->storedEquityValues;
    // Checked before the value is copied into the expected record; afterwards the comparison could
    // no longer show whether the write was stamped.
    EXPECT_NE(after->updatedOn, before->updatedOn);
    expected.updatedOn = after->updatedOn;
    expected.updatedBy = after->updatedBy;
    EXPECT_EQ(*after, expected);
}

// Follows one group through creation, rename and deletion, and reads the list again after each
// step so that the checks rest on the server's state.
TEST_F(TradeSettingsSandboxTest, GroupsAreCreatedEditedAndDeletedOverTheSandbox) {
    const Result<QList<Group>> overview = await(groups->getGroups());
    ASSERT_TRUE(overview.isOk()) << overview.failure().message().toStdString();
    ASSERT_FALSE(overview.value().isEmpty());
    EXPECT_EQ(overview.value().first().exchange, QStringLiteral("NSE"));
    EXPECT_EQ(overview.value().first().count, QStringLiteral("05"));
    EXPECT_EQ(overview.value().first().groupName, QStringLiteral("NSE_X | NSE_2X | NSE_3X | NSE_4X | NSE_5X"));
    EXPECT_EQ(overview.value().first().createdBy, QStringLiteral("Super Admin"));

    const Result<bool> added = await(groups->addGroup(QStringLiteral("2"), QStringLiteral("MCX_VIP"), true, false));
    ASSERT_TRUE(added.isOk()) << added.failure().message().toStdString();
    // Reads MCX's groups anew on each call. On a failed read it records the failure and returns an
    // empty list, since the lambda has to return a value.
    const auto mcxGroups = [&] {
        const Result<QList<Group>> read =
            await(groups->getGroupsForExchange(QStringLiteral("2"), QStringLiteral("MCX")));
        EXPECT_TRUE(read.isOk());
        return read.isOk() ? read.value() : QList<Group>();
    };
    QList<Group> read = mcxGroups();
    // MCX starts with two groups, so three means the new one was added. The count text on the new
    // row follows to "03".
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read.last().groupName, QStringLiteral("MCX_VIP"));
    EXPECT_TRUE(read.last().isDefault);
    EXPECT_EQ(read.last().count, QStringLiteral("03"));
    // A name taken is refused; the repository says only that the server failed.
    const Result<bool> twice = await(groups->addGroup(QStringLiteral("2"), QStringLiteral("mcx_vip"), false, false));
    ASSERT_TRUE(twice.isFailure());
    EXPECT_EQ(twice.failure().message(), QStringLiteral("Server error occurred"));

    const QString id = read.last().id;
    // The two flags are default and hidden, in that order; the update drops the first and sets the
    // second.
    const Result<QString> renamed =
        await(groups->updateGroup(QStringLiteral("2"), id, QStringLiteral("MCX_GOLD"), false, true));
    ASSERT_TRUE(renamed.isOk());
    EXPECT_EQ(renamed.value(), QStringLiteral("Group updated."));
    read = mcxGroups();
    EXPECT_EQ(read.last().groupName, QStringLiteral("MCX_GOLD"));
    EXPECT_TRUE(read.last().isHidden);

    const Result<QString> deleted = await(groups->deleteGroup(QStringLiteral("2"), id));
    ASSERT_TRUE(deleted.isOk());
    EXPECT_EQ(deleted.value(), QStringLiteral("Group deleted."));
    EXPECT_EQ(mcxGroups().size(), 2);
    // Delete keeps its reason; an id goes into the path as one encoded segment.
    server().clearCaptured();
    const Result<QString> unknown = await(groups->deleteGroup(QStringLiteral("2"), QStringLiteral("a/b?c")));
    ASSERT_TRUE(unknown.isFailure());
    ASSERT_FALSE(server().captured().isEmpty());
    // Slash and question mark are percent-encoded inside the id. Left as they are, the slash would
    // add a path segment and the question mark would start a query, and the request would address
    // something else. The raw path is checked because a decoded one would not show this.
    EXPECT_EQ(server().captured().last().rawPath, QStringLiteral("/api/v1/admin/groups/2/groups/a%2Fb%3Fc"));
    server().script(QStringLiteral("DELETE"), QStringLiteral("/api/v1/admin/groups/2/groups/201"),
                    sandbox::SandboxReply{404, {}}, 1);
    const Result<QString> bare = await(groups->deleteGroup(QStringLiteral("2"), QStringLiteral("201")));
    ASSERT_TRUE(bare.isFailure());
    // The 404 has no body, so the message is the fixed one with the status. Delete keeps the
    // "Exception: " prefix that the symbol override save removes.
    EXPECT_EQ(bare.failure().message(), QStringLiteral("Exception: Failed to delete group (404)."));
}

// Pages are larger here than for trade settings: 1200 symbols at 500 a page come as 500, 500 and
// 200.
TEST_F(TradeSettingsSandboxTest, GroupSymbolsArePagedEditedAndImported) {
    // CE/PE's first group has 1,200 symbols: three pages of 500.
    server().clearCaptured();
    const QString path = QStringLiteral("/api/v1/admin/groups/201/groups/20101/symbols");
    const Result<QList<GroupSymbol>> all =
        await(groups->getGroupSymbols(QStringLiteral("201"), QStringLiteral("20101")));
    ASSERT_TRUE(all.isOk()) << all.failure().message().toStdString();
    EXPECT_EQ(all.value().size(), 1200);
    EXPECT_EQ(asked(path).size(), 3);
    // Both limit and pageSize are sent with the same value, beside the page number.
    EXPECT_EQ(asked(path).last().query.toString(), QStringLiteral("search=&limit=500&pageNumber=3&pageSize=500"));
    EXPECT_EQ(all.value().first().groupId, QStringLiteral("20101"));

    // A server whose pages never end is asked up to the ceiling and reported.
    auto arm = runTask(api().postApi(url(QStringLiteral("/api/v1/test/groups")),
                                     QJsonValue(QJsonObject{{"endless_symbol_pages", true}})));
    ASSERT_TRUE(arm && arm->status() == 200);
    server().clearCaptured();
    // The data source is called directly, so the check is on the text it produces itself.
    GroupRemoteDataSourceImpl source(layer().apiType(), layer().api());
    const Result<QList<GroupSymbol>> endless =
        await(source.getGroupSymbols(QStringLiteral("201"), QStringLiteral("20101")));
    ASSERT_TRUE(endless.isFailure());
    EXPECT_EQ(endless.failure().message(),
              QStringLiteral("The group has more than 200 pages of symbols; the list was not read."));
    EXPECT_EQ(asked(path).size(), GroupRemoteDataSourceImpl::kSymbolPageCeiling);
    // The switch must go off again, because the reads after the edit and the import go through the
    // same endpoint.
    sandbox::groupDesk(server())->endlessSymbolPages = false;

    GroupSymbol edited = all.value().at(1);
    edited.quantityMax = 77;
    edited.lotMax = 7;
    // A zero limit is a real edit. It is read back below as 0, which shows that it was sent and
    // not taken for "unchanged".
    edited.breakQuantity = 0;
    edited.breakUpLot = 2;
    const Result<QString> saved = await(groups->updateGroupSymbol(edited));
    ASSERT_TRUE(saved.isOk()) << saved.failure().message().toStdString();
    EXPECT_EQ(saved.value(), QStringLiteral("Symbol updated."));

    // Three rows with three fates: the first is valid, NOPE is no symbol of the group, and "ten"
    // is no number. This gives the "1 imported, 2 refused" of the reply, so a bad row does not
    // stop the good ones.
    const QString csv = QStringLiteral("symbol_name,quantity_max,lot_max,break_quantity,break_up_lot\n") +
                        all.value().at(2).symbolName + QStringLiteral(",10,1,5,1\nNOPE,1,1,1,1\n") +
                        all.value().at(3).symbolName + QStringLiteral(",ten,1,1,1\n");
    const Result<QString> imported = await(groups->importGroupSymbolsCsv(
        QStringLiteral("201"), QStringLiteral("20101"), QStringLiteral("limits.CSV"), QString(), csv.toUtf8()));
    ASSERT_TRUE(imported.isOk()) << imported.failure().message().toStdString();
    EXPECT_EQ(imported.value(), QStringLiteral("1 symbols imported, 2 rows refused."));
    const auto uploads = asked(QStringLiteral("/api/v1/admin/groups/201/groups/20101/symbols/import-csv"));
    ASSERT_EQ(uploads.size(), 1);
    // The file is named limits.CSV, in capitals, and the part is still sent as text/csv.
    EXPECT_TRUE(uploads[0].body.contains("Content-Type: text/csv"));

    const Result<QList<GroupSymbol>> after =
        await(groups->getGroupSymbols(QStringLiteral("201"), QStringLiteral("20101")));
    ASSERT_TRUE(after.isOk());
    EXPECT_EQ(after.value().at(1).quantityMax, 77);
    EXPECT_EQ(after.value().at(1).breakQuantity, 0);
    EXPECT_EQ(after.value().at(2).quantityMax, 10);
    // The row with "ten" held valid numbers too, but a refused row changes nothing at all on its
    // symbol.
    EXPECT_EQ(after.value().at(3).quantityMax, all.value().at(3).quantityMax);

    // An empty file ends in a failure with a message of its own, not in an import of zero rows.
    const Result<QString> empty = await(groups->importGroupSymbolsCsv(QStringLiteral("201"), QStringLiteral("20101"),
                                                                      QStringLiteral("a.csv"), QString(), {}));
    ASSERT_TRUE(empty.isFailure());
    EXPECT_EQ(empty.failure().message(), QStringLiteral("Exception: File is empty or unreadable."));
}

// Trade settings that answer after a chosen delay, each row naming the exchange it was read for.
struct SlowTradeSettings final : TradeSettingsRepository {
    // Asked once for each list or symbol read, so a test can give every reply its own delay and
    // let a later request overtake an earlier one.
    std::function<int()> delayMs = [] { return 0; };
    // The number of rows that page 1 returns; any later page is empty.
    int exchangePages = 20;
    int exchangeReads = 0;
    // While set, every update fails with it; the saves of overrides and equity exchanges do not
    // look at it.
    std::optional<Failure> updateFailure;
    QCoro::Task<Result<QList<TradeSetting>>> getTradeSettings(int pageNumber, int, QString) override {
        ++exchangeReads;
        // The delay is fetched before the wait, so the values are drawn in the order of the calls
        // and not in the order of the replies.
        const int wait = delayMs();
        co_await QCoro::sleepFor(std::chrono::milliseconds(wait));
        QList<TradeSetting> rows;
        for (int i = 1; i <= (pageNumber == 1 ? exchangePages : 0); ++i)
            rows.append(TradeSetting{QString::number(i), i});
        co_return rows;
    }
    QCoro::Task<Result<PagedListResult<TradeSetting>>> getTradeSettingsSymbols(int exchangeId, int pageNumber, int,
                                                                               QString) override {
        const int wait = delayMs();
        co_await QCoro::sleepFor(std::chrono::milliseconds(wait));
        PagedListResult<TradeSetting> page;
        page.pageNumber = pageNumber;
        page.pageSize = 100;
        // Each reply has three rows whose ids carry the exchange: 201 to 203 for exchange 2. A row
        // that reaches the wrong view can thus be told by its exchangeId.
        for (int i = 1; i <= 3; ++i) {
            TradeSetting row{QString::number(exchangeId * 100 + i), exchangeId};
            row.symbolId = exchangeId * 100 + i;
            row.symbol = QStringLiteral("S%1").arg(exchangeId * 100 + i);
            page.items.append(row);
        }
        page.itemCount = 3;
        page.totalRecordCount = 3;
        co_return page;
    }
    QCoro::Task<Result<TradeSettingsBulkUpdateResult>> updateTradeSettings(TradeSettingsUpdatePayload, QList<int>,
                                                                           QList<int>) override {
        if (updateFailure)
            co_return Failure(*updateFailure);
        co_return TradeSettingsBulkUpdateResult{true, QString(), 1, {}, {}};
    }
    QCoro::Task<Result<int>> saveSymbolOverrides(QJsonObject, QList<int> ids) override { co_return int(ids.size()); }
    QCoro::Task<Result<int>> saveEquityExchanges(QList<QPair<int, QJsonObject>> bodies) override {
        co_return int(bodies.size());
    }
};

// All five use cases are put over the same fake, so that its counters and its failure apply to
// whatever the state holder calls.
std::unique_ptr<TradeSettingsBloc> tradeSettingsBlocOver(const std::shared_ptr<SlowTradeSettings>& repository) {
    return std::make_unique<TradeSettingsBloc>(TradeSettingsBloc::UseCases{
        std::make_shared<GetTradeSettings>(repository), std::make_shared<GetTradeSettingsSymbols>(repository),
        std::make_shared<UpdateTradeSettings>(repository),
        std::make_shared<SaveEquityExchangeTradeSettings>(repository),
        std::make_shared<SaveTradeSettingsSymbolOverrides>(repository)});
}

// Many short rounds with replies in random order check one rule: what is shown belongs to the
// user's last step, whichever reply comes last.
TEST(TradeSettingsBlocTest, ALateSymbolReplyNeverReplacesWhatIsShown) {
    auto repository = std::make_shared<SlowTradeSettings>();
    // A fixed seed gives each run the same sequence of draws. Delays run from 0 to 3 milliseconds,
    // so either of two requests can finish first. The lambda holds the generator by reference, so
    // it must outlive the reads.
    QRandomGenerator random(53);
    repository->delayMs = [&random] { return int(random.bounded(4)); };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        auto bloc = tradeSettingsBlocOver(repository);
        // Open one exchange, then step to another or back out while its symbols are on the way.
        auto first = bloc->loadExchangeSymbols(1, QStringLiteral("NSE"), QString());
        // 0 opens a second exchange, 1 closes the detail and 2 reloads the exchange list with a
        // search.
        const int step = int(random.bounded(3));
        // Optional because closing the detail starts no task of its own.
        std::optional<QCoro::Task<>> second;
        if (step == 0)
            second.emplace(bloc->loadExchangeSymbols(2, QStringLiteral("MCX"), QString()));
        else if (step == 1)
            bloc->closeExchangeDetail();
        else
            second.emplace(bloc->load(QStringLiteral("N")));
        // Both tasks must have ended before the state is judged, the overtaken one included.
        // Checking as soon as the view stopped loading could miss a late reply that overwrites it
        // afterwards.
        ASSERT_TRUE(test::waitUntil([&] {
            return !bloc->state().isLoadingDetailSymbols && !bloc->state().isLoading && first.isReady() &&
                   (!second || second->isReady());
        }));
        const TradeSettingsState& s = bloc->state();
        if (step == 0) {
            EXPECT_EQ(s.detailExchangeId, 2);
            ASSERT_EQ(s.detailSymbols.size(), 3);
            EXPECT_EQ(s.detailSymbols.first().exchangeId, 2);
        } else {
            // Closing the detail and loading the list both leave no open exchange, so symbols of
            // exchange 1 that arrive later must not be put back.
            EXPECT_EQ(s.detailExchangeId, std::nullopt);
            EXPECT_TRUE(s.detailSymbols.isEmpty());
        }
    }
}

TEST(TradeSettingsBlocTest, UpdatesReloadAndKeepOrCloseTheOpenExchange) {
    auto repository = std::make_shared<SlowTradeSettings>();
    auto bloc = tradeSettingsBlocOver(repository);
    ASSERT_TRUE(runTask(bloc->load(QString())));
    EXPECT_EQ(bloc->state().settings.size(), 20);
    // After a first page of 20 rows more are expected. The second page is empty, which leaves the
    // rows as they were and clears the flag.
    EXPECT_TRUE(bloc->state().hasNextPage);
    ASSERT_TRUE(runTask(bloc->loadNext()));
    EXPECT_EQ(bloc->state().settings.size(), 20);
    EXPECT_FALSE(bloc->state().hasNextPage);

    ASSERT_TRUE(runTask(bloc->loadExchangeSymbols(5, QStringLiteral("X"), QString())));
    // Exchange 5 is open and among those updated, so its detail stays open. The next update
    // touches only 3 and closes it.
    ASSERT_TRUE(runTask(bloc->update({3, 5}, {}, {})));
    EXPECT_EQ(bloc->state().detailExchangeId, 5);
    EXPECT_EQ(bloc->state().successFeedback, QStringLiteral("Settings updated successfully"));
    ASSERT_TRUE(runTask(bloc->update({3}, {}, {})));
    EXPECT_EQ(bloc->state().detailExchangeId, std::nullopt);

    // A failed update keeps its message and reads the lists again: part of it may be saved.
    ASSERT_TRUE(runTask(bloc->loadExchangeSymbols(5, QStringLiteral("X"), QString())));
    repository->updateFailure = ServerFailure(QStringLiteral("Exchange settings saved; updating symbols failed after "
                                                             "1 of 2 chunks: down"));
    // Taken just before the update, so that the check below sees exactly one new read of the
    // exchange list even though the update failed.
    const int readsBefore = repository->exchangeReads;
    ASSERT_TRUE(runTask(bloc->update({5}, {}, {})));
    EXPECT_EQ(bloc->state().errorFeedback, repository->updateFailure->message());
    EXPECT_EQ(bloc->state().successFeedback, std::nullopt);
    EXPECT_FALSE(bloc->state().isUpdating);
    EXPECT_EQ(repository->exchangeReads, readsBefore + 1);
    EXPECT_EQ(bloc->state().detailExchangeId, 5);

    ASSERT_TRUE(runTask(bloc->saveSymbolOverrides({1, 2, 3, 4}, QJsonObject{{"interest_start_day", 2}})));
    // The number in the message is what the repository returned, and this fake returns the number
    // of ids it was given.
    EXPECT_EQ(bloc->state().successFeedback, QStringLiteral("4 symbols updated."));
    ASSERT_TRUE(runTask(bloc->saveEquityExchanges({{207, QJsonObject{{"market_kind", "EQUITY"}}}})));
    EXPECT_EQ(bloc->state().successFeedback, QStringLiteral("Exchange settings updated."));
}

// The rules turn the header's texts and the selection into either one warning or the parameters of
// an update. No server is involved.
TEST(TradeSettingsHeaderRulesTest, ChecksAfterConfirmationAndTheUpdateSent) {
    // A blank form for one tab: 0 is margin, 1 brokerage, 2 leverage and 3 trade seconds. The
    // labels are filled in for every tab, the number texts are left empty.
    const auto input = [](int tab) {
        TradeSettingsHeaderUpdateInput in;
        in.tabIndex = tab;
        in.marginTypeLabel = QStringLiteral("Percentage Wise");
        in.brokerageTypeLabel = QStringLiteral("Turnover Wise");
        return in;
    };
    // The members are symbol mode, number of rows selected, exchange ids and symbol ids. The count
    // is separate from the ids because rows can be selected whose ids could not be found, and that
    // has a warning of its own.
    const TradeSettingsHeaderRules::Selection exchanges{false, 2, {3, 5}, {}};
    const TradeSettingsHeaderRules::Selection symbols{true, 2, {}, {901, 902}};
    struct Case {
        const char* name;
        TradeSettingsHeaderUpdateInput in;
        TradeSettingsHeaderRules::Selection selection;
        const char* warning; // empty: accepted
    };
    const auto with = [&](int tab, auto change) {
        TradeSettingsHeaderUpdateInput in = input(tab);
        change(in);
        return in;
    };
    // The text goes through the same formatter as typing would, so the cases can give bare digits:
    // "0110" becomes 01:10 and "991000" becomes 99:1000.
    const auto leverage = [&](const char* text) {
        return with(2, [&](TradeSettingsHeaderUpdateInput& in) {
            in.leverageText = LeverageColonInputFormatter::normalize(QLatin1String(text));
        });
    };
    // The amount text is plainly no number. With a percentage type it must be ignored, or every
    // one of these cases would fail.
    const auto margin = [&](const char* pct, const char* cfPct, const char* time) {
        return with(0, [&](TradeSettingsHeaderUpdateInput& in) {
            in.marginPctText = QLatin1String(pct);
            in.cfMarginPctText = QLatin1String(cfPct);
            in.marginAmtText = QStringLiteral("not checked");
            in.cfExecutedAtIstText = QLatin1String(time);
        });
    };
    // The order of checks shows in the rows: an empty selection comes first, and missing ids are
    // reported even when the leverage is empty as well. Leverage always goes to exchanges, so
    // symbol mode with exchange id 4 is accepted. Whole percentages from 0 to 100 pass, while 12.5
    // and 101 share one message. The time is checked for exchanges only: 99:99 passes with
    // symbols. In the brokerage tab a turnover type leaves the lot text "x" unchecked.
    const Case cases[] = {
        {"nothing chosen", input(3), {false, 0, {}, {}}, "Please select at least one exchange."},
        {"no symbol chosen", input(3), {true, 0, {}, {}}, "Please select at least one symbol."},
        {"leverage 5", leverage("5"), exchanges, "Enter leverage as 01:10 (max 01:1000)."},
        {"leverage 00:10", leverage("0010"), exchanges, "Enter leverage as 01:10 (max 01:1000)."},
        {"leverage 01:0", leverage("010"), exchanges, "Enter leverage as 01:10 (max 01:1000)."},
        {"leverage 01:10", leverage("0110"), exchanges, ""},
        {"leverage 99:1000", leverage("991000"), exchanges, ""},
        {"leverage empty", leverage(""), exchanges, "Please enter leverage."},
        {"leverage ids first",
         leverage(""),
         {false, 1, {}, {}},
         "Could not resolve exchange ids for the selected rows."},
        {"leverage in symbol mode goes to exchanges", leverage("0110"), {true, 1, {4}, {901}}, ""},
        {"margin ok", margin("20", "40", "09:15"), exchanges, ""},
        {"margin missing", margin("", "40", ""), exchanges, "Enter valid margin percentage."},
        {"margin decimal", margin("12.5", "40", ""), exchanges,
         "Margin percentage must be a whole number from 0 to 100 (no decimals)."},
        {"cf margin above 100", margin("20", "101", ""), exchanges,
         "Margin percentage must be a whole number from 0 to 100 (no decimals)."},
        {"cf time refused", margin("20", "40", "24:00"), exchanges,
         "Enter a valid CF executed at time (HH:mm, 00:00–23:59 IST)."},
        {"cf time not checked for symbols", margin("20", "40", "99:99"), symbols, ""},
        {"amount type",
         with(0,
              [](TradeSettingsHeaderUpdateInput& in) {
                  in.marginTypeLabel = QStringLiteral("Amount Wise");
                  in.marginAmtText = QStringLiteral("-1");
              }),
         exchanges, "Margin amount must be a whole number (no decimals)."},
        {"margin type", with(0, [](TradeSettingsHeaderUpdateInput& in) { in.marginTypeLabel = QStringLiteral("x"); }),
         exchanges, "Invalid margin type."},
        {"brokerage blank", input(1), exchanges,
         "Enter a valid brokerage amount. Only numbers 0 or greater are allowed."},
        {"brokerage lot unchecked",
         with(1,
              [](TradeSettingsHeaderUpdateInput& in) {
                  in.turnoverBrokerageText = QStringLiteral("150");
                  in.lotBrokerageText = QStringLiteral("x");
              }),
         symbols, ""},
        {"brokerage type", with(1, [](TradeSettingsHeaderUpdateInput& in) { in.brokerageTypeLabel = QString(); }),
         exchanges, "Invalid brokerage type."},
        {"seconds", with(3, [](TradeSettingsHeaderUpdateInput& in) { in.tradeSecondsText = QStringLiteral("-3"); }),
         exchanges, "Enter a valid trade seconds value."},
        {"symbols unresolved",
         with(3, [](TradeSettingsHeaderUpdateInput& in) { in.tradeSecondsText = QStringLiteral("0"); }),
         {true, 2, {3}, {}},
         "Could not resolve symbol ids for the selected rows."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<UpdateTradeSettingsParams> update = TradeSettingsHeaderRules::updateFor(c.in, c.selection);
        // Tests the first character: an empty text means that the input is accepted.
        if (*c.warning) {
            ASSERT_TRUE(update.isFailure());
            EXPECT_EQ(update.failure().kind(), FailureKind::validation);
            // Read as UTF-8 because the time warning holds a long dash that Latin-1 does not have.
            EXPECT_EQ(update.failure().message(), QString::fromUtf8(c.warning));
        } else {
            ASSERT_TRUE(update.isOk()) << update.failure().message().toStdString();
        }
    }
    // What goes out: the CF time in UTC for exchanges, never for symbols.
    const Result<UpdateTradeSettingsParams> onExchanges =
        TradeSettingsHeaderRules::updateFor(margin("20", "40", "09:15"), exchanges);
    ASSERT_TRUE(onExchanges.isOk());
    EXPECT_EQ(onExchanges.value().exchangeIds, (QList<int>{3, 5}));
    // The texts arrive as numbers and the label as the API word. 09:15 in India goes out as
    // 03:45:00, and the amount that percentage does not use is sent as null.
    EXPECT_EQ(onExchanges.value().payload.toJson(), jsonObject(R"({"margin_type": "PERCENTAGE", "margin_pct": 20,
        "cf_margin_pct": 40, "cf_margin_amt": null, "cf_executed_at": "03:45:00"})"));
    const Result<UpdateTradeSettingsParams> onSymbols =
        TradeSettingsHeaderRules::updateFor(margin("20", "40", "09:15"), symbols);
    ASSERT_TRUE(onSymbols.isOk());
    EXPECT_EQ(onSymbols.value().symbolIds, (QList<int>{901, 902}));
    EXPECT_TRUE(onSymbols.value().exchangeIds.isEmpty());
    // The same form applied to symbols leaves the time out before the payload is built, so it does
    // not depend on the body writer to drop it.
    EXPECT_EQ(onSymbols.value().payload.cfExecutedAt, std::nullopt);

    // The question names the converted time, because 00:10 in India falls on the previous UTC day
    // as 18:40:00. For symbols the time is not sent, so it is not mentioned.
    EXPECT_EQ(
        TradeSettingsHeaderRules::confirmMessage(margin("20", "40", "00:10"), false),
        QStringLiteral("CF executed at 00:10 IST will be saved as 18:40:00 UTC.\nAre you sure you want to update?"));
    EXPECT_EQ(TradeSettingsHeaderRules::confirmMessage(margin("20", "40", "00:10"), true),
              QStringLiteral("Are you sure you want to update?"));
    // An unreadable time gives the plain question and no error here; the check that refuses it
    // comes with the update itself.
    EXPECT_EQ(TradeSettingsHeaderRules::confirmMessage(margin("20", "40", "7"), false),
              QStringLiteral("Are you sure you want to update?"));
}

// The title is set to a text that must not turn up in the file, so an export that wrote the title
// in place of the name would fail the comparison.
GroupSymbol csvSymbol(const char* name, qint64 quantity, qint64 lots, qint64 breakQuantity, qint64 breakLots) {
    GroupSymbol s;
    s.symbolName = QString::fromUtf8(name);
    s.symbolTitle = QStringLiteral("never written");
    s.quantityMax = quantity;
    s.lotMax = lots;
    s.breakQuantity = breakQuantity;
    s.breakUpLot = breakLots;
    return s;
}

// Covers three things: the exact text of the file, its suggested name, and the path from the save
// dialog to the opened file.
TEST(GroupSymbolsCsv, GoldenTextFormulaGuardAndSaving) {
    const QList<GroupSymbol> symbols = {
        csvSymbol("GOLD", 100, 10, 50, 5),
        csvSymbol("A,B", -1, 0, 0, 0),
        csvSymbol("say \"hi\"", 1, 1, 1, 1),
        csvSymbol("=HYPERLINK(\"x\")", 2, 2, 2, 2),
        csvSymbol("+1", 3, 3, 3, 3),
        csvSymbol("-SILVER", 4, 4, 4, 4),
        csvSymbol("@SUM", 5, 5, 5, 5),
        csvSymbol("line\nbreak", 6, 6, 6, 6),
        csvSymbol("NIFTY 50 – FUT", 7, 7, 7, 7),
    };
    // A field with a comma, quote or line break is put in quotes, with inner quotes doubled. A
    // name starting with =, +, - or @ gets a leading apostrophe so that a spreadsheet takes it as
    // text; the HYPERLINK name needs both. Numbers are not guarded: the -1 stays as it is and can
    // be read back as a number.
    EXPECT_EQ(GroupSymbolsCsvExport::buildCsv(symbols),
              QStringLiteral("symbol,quantityMax,lotMax,breakQuantity,breakUpLot\n"
                             "GOLD,100,10,50,5\n"
                             "\"A,B\",-1,0,0,0\n"
                             "\"say \"\"hi\"\"\",1,1,1,1\n"
                             "\"'=HYPERLINK(\"\"x\"\")\",2,2,2,2\n"
                             "'+1,3,3,3,3\n"
                             "'-SILVER,4,4,4,4\n"
                             "'@SUM,5,5,5,5\n"
                             "\"line\nbreak\",6,6,6,6\n") +
                  QString::fromUtf8("NIFTY 50 – FUT,7,7,7,7\n"));
    EXPECT_EQ(GroupSymbolsCsvExport::buildCsv({}),
              QStringLiteral("symbol,quantityMax,lotMax,breakQuantity,breakUpLot\n"));
    // A run of spaces becomes one underscore, and the slash and star are dropped, so "NSE  X/5*"
    // gives NSE_X5. The number is appended as passed in. An empty name is replaced by
    // group_symbols so that the file still has a name.
    EXPECT_EQ(GroupSymbolsCsvExport::fileName(QStringLiteral("NSE  X/5*"), 1700000000000),
              QStringLiteral("NSE_X5_1700000000000.csv"));
    EXPECT_EQ(GroupSymbolsCsvExport::fileName(QString(), 7), QStringLiteral("group_symbols_7.csv"));

    test::ScriptedTableExports files;
    const auto save = [&] {
        // The time is passed in as 42 and not taken from the clock, which makes the suggested file
        // name predictable.
        auto result =
            runTask(GroupSymbolsCsvExport::saveAndOpen(files.saver, QStringLiteral("NSE_X"), symbols.mid(0, 2), 42));
        return result ? *result : Result<bool>(ServerFailure(QStringLiteral("timed out")));
    };
    files.saveDialog.answer = std::nullopt; // cancelled: neither success nor failure, nothing opened
    const Result<bool> cancelled = save();
    ASSERT_TRUE(cancelled.isOk());
    // Cancelling is a success holding false. Callers must look at the value as well as at isOk
    // before they say that a file was saved.
    EXPECT_FALSE(cancelled.value());
    EXPECT_TRUE(files.opener.opened.isEmpty());
    files.saveDialog.answer = files.dir.filePath(QStringLiteral("limits"));
    const Result<bool> saved = save();
    ASSERT_TRUE(saved.isOk());
    EXPECT_TRUE(saved.value());
    EXPECT_EQ(files.saveDialog.title, QStringLiteral("Save group symbols CSV"));
    EXPECT_EQ(files.saveDialog.suggested, QStringLiteral("NSE_X_42.csv"));
    // The dialog answered "limits" without an ending, and .csv was added. The opened path is the
    // one actually written.
    ASSERT_EQ(files.opener.opened, QStringList{files.dir.filePath(QStringLiteral("limits.csv"))});
    QFile written(files.opener.opened.first());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Compared byte by byte: no byte order mark in front and plain line feeds between the rows.
    EXPECT_EQ(written.readAll(), QByteArray("symbol,quantityMax,lotMax,breakQuantity,breakUpLot\nGOLD,100,10,50,5\n"
                                            "\"A,B\",-1,0,0,0\n"));
}

// Export and import must agree on columns and quoting. The export's headings, such as quantityMax,
// differ from the quantity_max style used in the import test above, and the server has to take
// both.
TEST_F(TradeSettingsSandboxTest, ADownloadedGroupCsvImportsBackUnchanged) {
    Result<QList<GroupSymbol>> before = await(groups->getGroupSymbols(QStringLiteral("2"), QStringLiteral("201")));
    ASSERT_TRUE(before.isOk()) << before.failure().message().toStdString();
    // Guards the two index accesses below.
    ASSERT_GE(before.value().size(), 2);
    QList<GroupSymbol> edited = before.value();
    // Two fields are changed before the export, so the comparison at the end shows that the file
    // was applied and not merely accepted.
    edited[0].quantityMax = 4321;
    edited[1].breakUpLot = 9;
    const QByteArray csv = GroupSymbolsCsvExport::buildCsv(edited).toUtf8();
    const Result<QString> imported = await(groups->importGroupSymbolsCsv(QStringLiteral("2"), QStringLiteral("201"),
                                                                         QStringLiteral("MCX_X.csv"), QString(), csv));
    ASSERT_TRUE(imported.isOk()) << imported.failure().message().toStdString();
    // The reply mentions no refused rows, so every exported row was taken.
    EXPECT_EQ(imported.value(), QStringLiteral("%1 symbols imported.").arg(edited.size()));
    const Result<QList<GroupSymbol>> after = await(groups->getGroupSymbols(QStringLiteral("2"), QStringLiteral("201")));
    ASSERT_TRUE(after.isOk());
    EXPECT_EQ(after.value(), edited);
}

// The use cases are placed by position, so their order here must match the members of UseCases.
// All of them share the one repository given.
GroupBloc::UseCases groupUseCasesOver(const std::shared_ptr<GroupRepository>& r) {
    return {std::make_shared<GetGroups>(r),         std::make_shared<GetExchangeGroups>(r),
            std::make_shared<GetGroupSymbols>(r),   std::make_shared<AddGroup>(r),
            std::make_shared<UpdateGroup>(r),       std::make_shared<DeleteGroup>(r),
            std::make_shared<UpdateGroupSymbol>(r), std::make_shared<ImportGroupSymbolsCsv>(r)};
}

// Runs one state holder through failures and successes in turn; each error must leave loaded data
// in place and the next action working.
TEST_F(TradeSettingsSandboxTest, AGroupErrorNeverSilencesTheGroupPage) {
    GroupBloc bloc(groupUseCasesOver(groups));
    ASSERT_TRUE(runTask(bloc.loadGroups()));
    ASSERT_TRUE(bloc.state().loaded);
    // A copy, so that it can be compared with the state after the failed add.
    const QList<Group> overview = bloc.state().groups;
    ASSERT_FALSE(overview.isEmpty());

    // A name already taken fails the add; what was loaded stays and later actions still work.
    ASSERT_TRUE(runTask(bloc.addGroup(AddGroupParams{QStringLiteral("2"), QStringLiteral("MCX_X")}, std::nullopt)));
    EXPECT_EQ(bloc.state().errorMessage, QStringLiteral("Failed to add group"));
    EXPECT_FALSE(bloc.state().isLoading);
    EXPECT_EQ(bloc.state().groups, overview);
    ASSERT_TRUE(runTask(bloc.loadExchangeGroups(QStringLiteral("2"), QStringLiteral("MCX"))));
    ASSERT_TRUE(bloc.state().exchangeGroups);
    EXPECT_EQ(bloc.state().exchangeGroups->size(), 2);
    ASSERT_TRUE(runTask(bloc.loadGroupSymbols(QStringLiteral("2"), QStringLiteral("201"))));
    ASSERT_TRUE(bloc.state().groupSymbols);
    // Also a copy: editing it does not touch the state, so the new lotMax seen below must have
    // come from the update.
    GroupSymbol edited = bloc.state().groupSymbols->first();
    edited.lotMax = 3;
    // Clears what the earlier steps left, so that the message checked next belongs to this update.
    bloc.clearMessages();
    ASSERT_TRUE(runTask(bloc.updateGroupSymbol(edited)));
    EXPECT_EQ(bloc.state().successMessage, QStringLiteral("Symbol updated."));
    EXPECT_EQ(bloc.state().groupSymbols->first().lotMax, 3);
    EXPECT_EQ(bloc.state().selectedExchangeId, QStringLiteral("2"));
    // An import that fails, then one that works.
    ASSERT_TRUE(runTask(bloc.importCsv(ImportGroupSymbolsCsvParams{
        QStringLiteral("2"), QStringLiteral("201"), QStringLiteral("a.csv"), QString(), {}})));
    EXPECT_EQ(bloc.state().errorMessage, QStringLiteral("Exception: File is empty or unreadable."));
    // The failed import must not drop the symbols. The next line exports from them and would
    // dereference an empty optional otherwise.
    ASSERT_TRUE(bloc.state().groupSymbols);
    const QByteArray csv = GroupSymbolsCsvExport::buildCsv(*bloc.state().groupSymbols).toUtf8();
    ASSERT_TRUE(runTask(bloc.importCsv(ImportGroupSymbolsCsvParams{QStringLiteral("2"), QStringLiteral("201"),
                                                                   QStringLiteral("a.csv"), QString(), csv})));
    // A success clears the error of the import before it, so the page never shows both.
    EXPECT_EQ(bloc.state().errorMessage, std::nullopt);
    EXPECT_TRUE(bloc.state().successMessage && bloc.state().successMessage->endsWith(u"symbols imported."));

    // A change made from an exchange's list reopens it with fresh rows.
    ASSERT_TRUE(runTask(bloc.addGroup(AddGroupParams{QStringLiteral("2"), QStringLiteral("MCX_NEW")},
                                      GroupBloc::Reopen{QStringLiteral("2"), QStringLiteral("MCX")})));
    EXPECT_EQ(bloc.state().successMessage, QStringLiteral("Group added successfully"));
    ASSERT_TRUE(bloc.state().exchangeGroups);
    EXPECT_EQ(bloc.state().exchangeGroups->size(), 3);
    // Reopening the exchange's list steps out of the symbols view, so the symbols loaded earlier
    // are gone from the state.
    EXPECT_EQ(bloc.state().groupSymbols, std::nullopt);
    const QString added = bloc.state().exchangeGroups->last().id;
    // The ids are trimmed and blank ones dropped before anything is sent. One real id is left, so
    // the message is the server's own for a single delete.
    ASSERT_TRUE(runTask(bloc.deleteGroups(QStringLiteral("2"), {QStringLiteral(" ") + added + u' ', QString()},
                                          GroupBloc::Reopen{QStringLiteral("2"), QStringLiteral("MCX")})));
    EXPECT_EQ(bloc.state().successMessage, QStringLiteral("Group deleted."));
    EXPECT_EQ(bloc.state().exchangeGroups->size(), 2);
    ASSERT_TRUE(runTask(bloc.deleteGroups(QStringLiteral("2"), {QStringLiteral(" ")}, std::nullopt)));
    // With only a blank id nothing remains to delete, and this is reported as an error of the
    // selection.
    EXPECT_EQ(bloc.state().errorMessage, QStringLiteral("Select at least one group to delete"));
}

// Groups whose symbols answer after a random delay, each symbol naming its group.
struct SlowGroups final : GroupRepository {
    // One generator serves all calls, so the delays follow from the order of the calls. The seed
    // is fixed.
    QRandomGenerator random{31};
    // Takes the value by copy into the coroutine's frame, where it lasts through the wait of 0 to
    // 3 milliseconds. The overrides below pass temporaries, which a reference parameter would
    // leave dangling.
    template <class T>
    QCoro::Task<Result<T>> later(T value) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(random.bounded(4)));
        co_return value;
    }
    QCoro::Task<Result<QList<Group>>> getGroupsForExchange(QString e, QString) override {
        return later(QList<Group>{Group{QStringLiteral("g") + e, e}});
    }
    QCoro::Task<Result<QList<Group>>> getGroups() override { return later(QList<Group>{Group{}}); }
    QCoro::Task<Result<bool>> addGroup(QString, QString, bool, bool) override { return later(true); }
    QCoro::Task<Result<QString>> updateGroup(QString, QString, QString, bool, bool) override {
        return later(QString());
    }
    QCoro::Task<Result<QString>> deleteGroup(QString, QString) override { return later(QString()); }
    // The symbol carries the exchange and group it was asked for, which is how the test below
    // tells one reply from another.
    QCoro::Task<Result<QList<GroupSymbol>>> getGroupSymbols(QString e, QString g) override {
        GroupSymbol symbol;
        symbol.exchangeId = e;
        symbol.groupId = g;
        return later(QList<GroupSymbol>{symbol});
    }
    QCoro::Task<Result<QString>> updateGroupSymbol(GroupSymbol) override { return later(QString()); }
    QCoro::Task<Result<QString>> importGroupSymbolsCsv(QString, QString, QString, QString, QByteArray) override {
        return later(QString());
    }
};

// The same race as for the trade settings, for the symbols of a group: open group 11, then open
// 12, step back, or go to another exchange while the first read is on its way.
TEST(GroupBlocTest, SymbolsArrivingAfterTheUserSteppedBackAreDropped) {
    auto repository = std::make_shared<SlowGroups>();
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        GroupBloc bloc(groupUseCasesOver(repository));
        ASSERT_TRUE(runTask(bloc.loadGroups()));
        auto first = bloc.loadGroupSymbols(QStringLiteral("1"), QStringLiteral("11"));
        const int step = int(random.bounded(3));
        std::optional<QCoro::Task<>> second;
        if (step == 0)
            second.emplace(bloc.loadGroupSymbols(QStringLiteral("1"), QStringLiteral("12")));
        else if (step == 1)
            bloc.clearGroupSymbolsDetail();
        else
            second.emplace(bloc.loadExchangeGroups(QStringLiteral("2"), QStringLiteral("MCX")));
        // Waits for both reads, so the reply for group 11 has arrived and had its chance to do
        // damage before the state is looked at.
        ASSERT_TRUE(test::waitUntil([&] { return first.isReady() && (!second || second->isReady()); }));
        const GroupPageState& s = bloc.state();
        if (step == 0) {
            ASSERT_TRUE(s.groupSymbols);
            EXPECT_EQ(s.groupSymbols->first().groupId, QStringLiteral("12"));
            // The rows and the id of the group they belong to must change together, or the page
            // would show one group's symbols under another's heading.
            EXPECT_EQ(s.symbolsGroupId, QStringLiteral("12"));
        } else {
            EXPECT_EQ(s.groupSymbols, std::nullopt);
            EXPECT_EQ(s.symbolsGroupId, std::nullopt);
        }
        if (step == 2) {
            // Going to MCX must also have taken effect: dropping the late symbols may not undo the
            // newer selection.
            EXPECT_EQ(s.selectedExchangeId, QStringLiteral("2"));
        }
    }
}

} // namespace
} // namespace brakenvale::trade_settings
