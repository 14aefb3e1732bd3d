/*
 * Feeds hand-made replies to the settlement reply readers and compares what a user would be told.
 * settlementReply builds the ApiResponse a reader takes, and settlementOutcome turns the Result
 * into one text, so success and the exact failure wording are compared alike. The last two tests
 * leave these replies aside: one checks the JSON body sent to queue a run, the other how exchange
 * settings become the exchanges on offer.
 */
#include "core/errors/api_parser.h"
#include "core/network/api_response.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/settlement/data/settlement_progress_repository_impl.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// A reply as the request layer delivers it: the decoded JSON, or the body text when it is not JSON.
ApiResponse settlementReply(std::optional<int> status, const char* body) {
    ApiResponse reply;
    reply.statusCode = status;
    const QByteArray bytes(body);
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // A body that does not parse, the empty one included, goes on as text, so a reader can still
    // quote a gateway's plain answer.
    if (doc.isObject())
        reply.data = doc.object();
    else if (doc.isArray())
        reply.data = doc.array();
    else
        reply.data = QString::fromUtf8(bytes);
    return reply;
}

template <class T>
std::string settlementOutcome(const Result<T>& result) {
    // The message is kept exactly as it is, spaces included, so the cases can tell a trimmed
    // message from an untrimmed one.
    return result.isOk() ? std::string("ok") : "failure:" + result.failure().message().toStdString();
}

TEST(SettlementReplies, JudgingPerStatusAndBody) {
    struct Case {
        std::optional<int> status;
        const char* body;
        std::string outcome;
    };
    // The reply's own message comes first, and the operation's wording stands in when there is
    // none. A failing status then adds its number, with 0 for no status at all. It also trims the
    // text, which a 200 does not: " closed " keeps its spaces. Unreadable data under a 200 fails
    // with the reply's message, here listed.
    for (const Case& c : {
             // The boolean false refuses a reply; the text "false" in the next row does not.
             Case{200, R"({"success": true, "data": []})", "ok"},
             Case{200, R"({"success": "false", "data": []})", "ok"},
             Case{200, R"({"success": false, "message": " closed "})", "failure: closed "},
             Case{200, R"({"success": false})", "failure:Failed to fetch settlement periods."},
             Case{502, "", "failure:Failed to fetch settlement periods (502)."},
             Case{502, R"({"message": "  gateway down  "})", "failure:gateway down"},
             Case{500, "  <html>Internal error</html>\n", "failure:<html>Internal error</html>"},
             Case{0, R"({"error": "Request timed out. Check your connection and try again."})",
                  "failure:Request timed out. Check your connection and try again."},
             Case{std::nullopt, "", "failure:Failed to fetch settlement periods (0)."},
             Case{200, R"({"message": "listed", "data": [{"settlement_period_id": "5"}]})", "failure:listed"},
             Case{200, "not json", "failure:not json"},
         }) {
        EXPECT_EQ(settlementOutcome(readSettlementPeriodsReply(settlementReply(c.status, c.body))), c.outcome)
            << c.body;
    }
}

TEST(SettlementReplies, EachOperationHasItsOwnWording) {
    // One reply is refused within a 200 and gives the bare wording; the other fails by its status
    // and gets 503 added.
    const ApiResponse refused = settlementReply(200, R"({"success": false})");
    const ApiResponse unavailable = settlementReply(503, "");
    EXPECT_EQ(settlementOutcome(readCurrentSettlementPeriodReply(refused)),
              "failure:Failed to fetch current settlement period.");
    EXPECT_EQ(settlementOutcome(readSettlementHaltReply(unavailable)),
              "failure:Failed to halt settlement markets (503).");
    EXPECT_EQ(settlementOutcome(readSettlementReadinessReply(refused)), "failure:Failed to fetch bhavcopy readiness.");
    EXPECT_EQ(settlementOutcome(readSettlementRunAsyncReply(unavailable)), "failure:Failed to queue settlement (503).");
    EXPECT_EQ(settlementOutcome(readSettlementRunStatusReply(refused)), "failure:Failed to fetch settlement run.");
    EXPECT_EQ(settlementOutcome(readSettlementPeriodOpenReply(unavailable)),
              "failure:Failed to open settlement period (503).");
}

TEST(SettlementReplies, DataShapeRules) {
    // A current period needs an object, so null is an error, while the halt reader takes an array
    // it cannot use as a result with nothing in it.
    EXPECT_EQ(settlementOutcome(readCurrentSettlementPeriodReply(settlementReply(200, R"({"data": null})"))),
              "failure:Invalid current settlement period response.");
    const auto halt = readSettlementHaltReply(settlementReply(200, R"({"data": [1, 2]})"));
    ASSERT_TRUE(halt.isOk());
    EXPECT_EQ(halt.value(), SettlementHaltResult());

    // A queued run is followed by its id, so an absent run_id and 0 are both refused when queuing.
    // The status reader accepts the same bodies.
    for (const char* body : {R"({"data": {"status": "QUEUED"}})", R"({"data": {"run_id": 0}})"}) {
        EXPECT_EQ(settlementOutcome(readSettlementRunAsyncReply(settlementReply(200, body))),
                  "failure:Settlement run-async response missing run_id.")
            << body;
        EXPECT_EQ(settlementOutcome(readSettlementRunStatusReply(settlementReply(200, body))), "ok") << body;
    }
    // 202 counts as success like 200, and the message beside data ends up on the run.
    const auto queued =
        readSettlementRunAsyncReply(settlementReply(202, R"({"message": "Queued", "data": {"run_id": 9}})"));
    ASSERT_TRUE(queued.isOk());
    EXPECT_EQ(queued.value().runId, 9);
    EXPECT_EQ(queued.value().message, QStringLiteral("Queued"));
}

TEST(SettlementReplies, RunAsyncBody) {
    StartSettlementRunAsyncParams params;
    params.settlementPeriodId = 6;
    // The ids are not in rising order, and JSON arrays compare by position, so the body must keep
    // the order given.
    params.exchangeIds = {3, 1};
    params.exchangeCloseDates = {{3, QStringLiteral("2025-01-03")}, {1, QStringLiteral("2025-01-02")}};
    params.nextPeriodStart = QStringLiteral("2025-01-05T18:31:00Z");
    params.squareOffPositions = false;
    params.cancelRestingOrders = false; // never honoured: resting orders are always cancelled
    // profileIds was left unset and must still go out, as an empty list.
    const QJsonObject expected = QJsonDocument::fromJson(R"({
        "settlement_period_id": 6, "exchange_ids": [3, 1],
        "exchange_close_dates": [{"exchange_id": 3, "trade_date": "2025-01-03"},
                                 {"exchange_id": 1, "trade_date": "2025-01-02"}],
        "profile_ids": [], "cancel_resting_orders": true, "square_off_positions": false,
        "dry_run_gate": false, "next_period_start": "2025-01-05T18:31:00Z"})")
                                     .object();
    EXPECT_EQ(settlementRunAsyncBody(params), expected);
}

TEST(SettlementReplies, ExchangeOptionsKeepActiveNamedExchangesBySequence) {
    auto record = [](qint64 id, const char* name, int sequence, bool active, bool deleted, bool binary = false) {
        exchange_settings::ExchangeSettingApiRecord r;
        r.id = id;
        r.name = QString::fromLatin1(name);
        r.sequence = sequence;
        r.isActive = active;
        r.isDeleted = deleted;
        r.isBinaryTrade = binary;
        return r;
    };
    ApiParser<exchange_settings::ExchangeSettingsListResponse> listed;
    listed.statusType = ApiResponseType::success;
    listed.data = exchange_settings::ExchangeSettingsListResponse{};
    // Record 2 is inactive, 3 is deleted, 4 has a blank name and 6 is a binary exchange, so they
    // drop out. Of the rest, 5 with sequence 1 goes before 1 with sequence 3, whose name loses its
    // spaces.
    listed.data->data.records = {record(1, " MCX ", 3, true, false), record(2, "NSE", 1, false, false),
                                 record(3, "BSE", 0, true, true),    record(4, "   ", 0, true, false),
                                 record(5, "NFO", 1, true, false),   record(6, "BINARY", 2, true, false, true)};
    const auto options = settlementExchangeOptionsFrom(listed);
    ASSERT_TRUE(options.isOk());
    EXPECT_EQ(options.value(),
              (QList<SettlementExchangeOption>{{5, QStringLiteral("NFO")}, {1, QStringLiteral("MCX")}}));

    ApiParser<exchange_settings::ExchangeSettingsListResponse> failed;
    // A failure without a message gets the fallback wording; once it has one, that is told
    // unchanged.
    failed.statusType = ApiResponseType::failure;
    EXPECT_EQ(settlementOutcome(settlementExchangeOptionsFrom(failed)), "failure:Failed to load exchanges.");
    failed.message = QStringLiteral("Forbidden");
    EXPECT_EQ(settlementOutcome(settlementExchangeOptionsFrom(failed)), "failure:Forbidden");
}

} // namespace
} // namespace brakenvale
