/*
 * Checks how settlement JSON becomes typed records and what those records tell about themselves.
 * Small JSON texts go to a fromJson or list reader, which gives a Result to be checked before its
 * value is read. Integers are strict, so a wrong type fails the whole read, while text fields take
 * other types and list entries that are not objects are dropped. The tests share no state.
 */
#include "features/settlement/domain/settlement_records.h"
#include "tests/support/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// Puts the text inside an object and takes it out again as a value, because jsonObject gives an
// object while the cases also need arrays and bare strings. The text [1] becomes {"v": [1]} and
// comes back as the array.
QJsonValue settlementData(const char* text) {
    const QByteArray wrapped = QByteArray(R"({"v": )") + text + "}";
    return jsonObject(wrapped.constData()).value(QLatin1String("v"));
}

TEST(SettlementPeriodRecord, AChoiceFindsTheFirstPeriodShownWithItsLabel) {
    // The two periods share a start and have no end, so the status alone sets their labels apart.
    const QList<SettlementPeriod> periods{{3, QStringLiteral("2025-01-06"), {}, QStringLiteral("open")},
                                          {4, QStringLiteral("2025-01-06"), {}, QStringLiteral("closed")}};
    EXPECT_EQ(periodIdWithLabel(periods, periods.at(1).displayLabel(), &SettlementPeriod::displayLabel), 4);
    // Both read "2025-01-06 → " by their dates alone: the first is chosen.
    EXPECT_EQ(periodIdWithLabel(periods, periods.at(1).dateRangeLabel(), &SettlementPeriod::dateRangeLabel), 3);
    // The search must use the function that made the label: a display label carries the status and
    // so equals no date range.
    EXPECT_EQ(periodIdWithLabel(periods, periods.at(1).displayLabel(), &SettlementPeriod::dateRangeLabel),
              std::nullopt);
    EXPECT_EQ(periodIdWithLabel({}, QString(), &SettlementPeriod::displayLabel), std::nullopt);
}

TEST(SettlementPeriodRecord, StatusRulesAndLabelsKeepTheTextAsSent) {
    // 12.0 reads as the integer 12. The spaces around open are ignored by isOpen but stay in the
    // stored status, as the label below shows.
    const auto period =
        SettlementPeriod::fromJson(jsonObject(R"({"settlement_period_id": 12.0, "period_start": "2025-01-06",
                                                     "status": "  open "})"));
    ASSERT_TRUE(period.isOk());
    EXPECT_EQ(period.value().settlementPeriodId, 12);
    EXPECT_TRUE(period.value().isOpen());
    EXPECT_FALSE(period.value().isClosed());
    EXPECT_EQ(period.value().dateRangeLabel(), QStringLiteral("2025-01-06 \u2192 "));
    // The range ends in one space, two more follow, and the status stands in brackets with its own
    // spaces untouched.
    EXPECT_EQ(period.value().displayLabel(), QStringLiteral("2025-01-06 \u2192   (  open )"));

    struct Case {
        const char* status;
        bool open, closed, scheduled;
    };
    // Letter case is ignored but the whole word must match, so SCHEDULE fits none of the three. An
    // empty status also answers no to all three.
    for (const Case& c : {Case{"ScHeDuLeD", false, false, true}, Case{"SCHEDULE", false, false, false},
                          Case{"closed", false, true, false}, Case{"", false, false, false}}) {
        const SettlementPeriod p{1, {}, {}, QString::fromLatin1(c.status)};
        EXPECT_EQ(p.isOpen(), c.open) << c.status;
        EXPECT_EQ(p.isClosed(), c.closed) << c.status;
        EXPECT_EQ(p.isScheduled(), c.scheduled) << c.status;
    }
}

TEST(SettlementPeriodRecord, StrictIntegersMakeTheReplyUnreadable) {
    struct Case {
        const char* json;
        bool readable;
        qint64 id;
    };
    // A fraction is cut towards zero, so -7.9 gives -7, and null or an absent key gives 0. Quoted
    // digits, a boolean and 1e300, too large for 64 bits, fail the read. The camel-case key is not
    // recognised, so its 5 is ignored.
    for (const Case& c :
         {Case{R"({"settlement_period_id": "12"})", false, 0}, Case{R"({"settlement_period_id": true})", false, 0},
          Case{R"({"settlement_period_id": -7.9})", true, -7}, Case{R"({"settlement_period_id": null})", true, 0},
          Case{R"({"settlement_period_id": 1e300})", false, 0}, Case{R"({"settlementPeriodId": 5})", true, 0}}) {
        const auto period = SettlementPeriod::fromJson(jsonObject(c.json));
        EXPECT_EQ(period.isOk(), c.readable) << c.json;
        if (period.isOk()) {
            EXPECT_EQ(period.value().settlementPeriodId, c.id) << c.json;
        }
    }
    // Text fields are lenient where integers are not: a number or a boolean is turned into its
    // text.
    const auto texts = SettlementPeriod::fromJson(jsonObject(R"({"period_start": 20250106, "status": true})"));
    ASSERT_TRUE(texts.isOk());
    EXPECT_EQ(texts.value().periodStart, QStringLiteral("20250106"));
    EXPECT_EQ(texts.value().status, QStringLiteral("true"));
}

TEST(SettlementPeriodRecord, PeriodListShapes) {
    struct Case {
        const char* data;
        qsizetype count;
    };
    // The list may come bare or under records, items or periods. A null key is passed over for the
    // next, and records wins over items, so one record beside two items counts 1. Data of another
    // shape gives an empty list, not a failure.
    for (const Case& c : {Case{R"([{"settlement_period_id": 1}, 3, {"settlement_period_id": 2}])", 2},
                          Case{R"({"items": [{"settlement_period_id": 1}, {"settlement_period_id": 2}, 7]})", 2},
                          Case{R"({"records": null, "periods": []})", 0},
                          Case{R"({"records": null, "items": null, "periods": [{}]})", 1},
                          Case{R"({"records": [{}], "items": [{}, {}]})", 1}, Case{R"({"records": "x"})", 0},
                          Case{R"("periods")", 0}}) {
        const auto list = readSettlementPeriodList(settlementData(c.data));
        ASSERT_TRUE(list.isOk()) << c.data;
        EXPECT_EQ(list.value().size(), c.count) << c.data;
    }
    // An object with a bad integer is not skipped like the stray 3 and 7 above; it fails the whole
    // list.
    EXPECT_TRUE(readSettlementPeriodList(settlementData(R"([{"settlement_period_id": "1"}])")).isFailure());
}

TEST(SettlementRecords, IntegerListsDropNullsAndRefuseOtherTypes) {
    // null is dropped and 2.9 is cut to 2, leaving {1, 2}. Text in place of a list reads as empty,
    // though text inside a list fails the read.
    const auto halt = SettlementHaltResult::fromJson(
        jsonObject(R"({"halted_exchange_ids": [1, null, 2.9], "closed_exchange_ids": "1,2"})"));
    ASSERT_TRUE(halt.isOk());
    EXPECT_EQ(halt.value().haltedExchangeIds, (QList<qint64>{1, 2}));
    EXPECT_TRUE(halt.value().closedExchangeIds.isEmpty());
    EXPECT_TRUE(SettlementHaltResult::fromJson(jsonObject(R"({"halted_exchange_ids": [1, "2"]})")).isFailure());
}

TEST(SettlementRecords, ReadyIsTrueOnlyForTheBoolean) {
    const auto text = SettlementBhavcopyReadiness::fromJson(jsonObject(R"({"ready": "true"})"));
    const auto flag = SettlementBhavcopyReadiness::fromJson(
        jsonObject(R"({"ready": true, "missing_symbols": [{"symbol": "GOLD", "reason": "no price"}, 4]})"));
    ASSERT_TRUE(text.isOk() && flag.isOk());
    EXPECT_FALSE(text.value().ready);
    EXPECT_TRUE(flag.value().ready);
    ASSERT_EQ(flag.value().missingSymbols.size(), 1);
    EXPECT_EQ(flag.value().missingSymbols.first().symbol, QStringLiteral("GOLD"));
}

TEST(SettlementAsyncRunRecord, ResultObjectRules) {
    struct Case {
        const char* data;
        bool hasResult;
        const char* errorMessage;
        qsizetype missing;
    };
    // A result counts only when it holds figures of a run: {} and a lone message or
    // missing_symbols leave it unset. The message then serves as errorMessage unless error_message
    // is given, so boom wins, and the symbols move up to the run. bills_issued at 0 is enough to
    // make a result.
    for (const Case& c :
         {Case{R"({"run_id": 3, "result": {}})", false, "", 0},
          Case{R"({"run_id": 3, "result": {"message": "no prices"}})", false, "no prices", 0},
          Case{R"({"run_id": 3, "error_message": "boom", "result": {"message": "no prices"}})", false, "boom", 0},
          Case{R"({"run_id": 3, "result": {"missing_symbols": [{"symbol": "A"}, {"symbol": "B"}]}})", false, "", 2},
          Case{R"({"run_id": 3, "result": [1]})", false, "", 0},
          Case{R"({"run_id": 3, "result": {"bills_issued": 0}})", true, "", 0}}) {
        const auto run = SettlementAsyncRun::fromJson(jsonObject(c.data), QStringLiteral("queued"));
        ASSERT_TRUE(run.isOk()) << c.data;
        EXPECT_EQ(run.value().result.has_value(), c.hasResult) << c.data;
        EXPECT_EQ(run.value().errorMessage, QString::fromLatin1(c.errorMessage)) << c.data;
        EXPECT_EQ(run.value().missingSymbols.size(), c.missing) << c.data;
        EXPECT_EQ(run.value().message, QStringLiteral("queued"));
    }
    const auto billsOnly =
        SettlementAsyncRun::fromJson(jsonObject(R"({"result": {"bills_issued": 0}})"), {}).value().result;
    // This result equals a default one, so comparing values could not tell it from a run without
    // figures; has_value does.
    EXPECT_EQ(*billsOnly, SettlementRunResult());
    EXPECT_TRUE(SettlementAsyncRun::fromJson(jsonObject(R"({"result": {"bills_issued": "4"}})"), {}).isFailure());
}

TEST(SettlementAsyncRunRecord, StatusFromApi) {
    struct Case {
        const char* text;
        SettlementAsyncRunStatus status;
    };
    // Spaces and letter case are ignored, and a word that is not a known status becomes unknown
    // instead of failing the read.
    for (const Case& c :
         {Case{" running ", SettlementAsyncRunStatus::running}, Case{"Completed", SettlementAsyncRunStatus::completed},
          Case{"QUEUED", SettlementAsyncRunStatus::queued}, Case{"failed", SettlementAsyncRunStatus::failed},
          Case{"DONE", SettlementAsyncRunStatus::unknown}, Case{"", SettlementAsyncRunStatus::unknown}})
        EXPECT_EQ(settlementRunStatusFromApi(QString::fromLatin1(c.text)), c.status) << c.text;
    const auto noStatus = SettlementAsyncRun::fromJson(jsonObject(R"({"run_id": 1})"), {});
    EXPECT_EQ(noStatus.value().status, SettlementAsyncRunStatus::unknown);
    EXPECT_EQ(settlementRunStatusText(SettlementAsyncRunStatus::unknown), QStringLiteral("UNKNOWN"));
}

TEST(SettlementRecords, PeriodOpenResultAndCloseDateBody) {
    const auto open = SettlementPeriodOpenResult::fromJson(jsonObject(
        R"({"settlement_period_id": 10, "lifted_exchange_ids": [1, 2],
            "restored_exchanges": [{"exchange_id": 1, "halt_id": 4, "restored_status": "OPEN"}, "x"]})"));
    ASSERT_TRUE(open.isOk());
    EXPECT_EQ(open.value().liftedExchangeIds, (QList<qint64>{1, 2}));
    ASSERT_EQ(open.value().restoredExchanges.size(), 1);
    EXPECT_EQ(open.value().restoredExchanges.first(), (SettlementRestoredExchange{1, 4, QStringLiteral("OPEN")}));

    const QJsonObject body = SettlementExchangeCloseDate{7, QStringLiteral("2025-01-03")}.toJson();
    EXPECT_EQ(body, jsonObject(R"({"exchange_id": 7, "trade_date": "2025-01-03"})"));
}

} // namespace
} // namespace brakenvale
