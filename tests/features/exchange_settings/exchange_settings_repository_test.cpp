/*
 * Runs ExchangeSettingsRepositoryImpl over the real request layer against a scripted sandbox
 * server and compares its answers with literal expected ones. A test scripts a reply for a method
 * and path, runs the repository's coroutine to its end through exchangeRun, and folds the result
 * with exchangeOutcome into one string that a table row can hold. Requests the server captured are
 * then read back to check what was sent, or that nothing was. A reply must be scripted before the
 * call that is to receive it, and the repository is rebuilt for each test on the fixture's
 * signed-in layer.
 */
#include "features/exchange_settings/data/exchange_settings_repository_impl.h"
#include "sandbox/sandbox_server.h"
#include "tests/core/request/request_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace brakenvale::exchange_settings {
namespace {

using sandbox::SandboxReply;
// The repository's answer, or a failure named "timed out" when none came in time.
template <class T>
ApiParser<T> exchangeRun(QCoro::Task<ApiParser<T>> task) {
    // An empty result means the task did not finish. It becomes an ordinary failure here, so a
    // hung call shows up as a mismatch in the comparing test instead of a dereferenced empty
    // optional.
    auto out = test::runTask(std::move(task));
    if (out)
        return *out;
    ApiParser<T> none;
    none.statusType = ApiResponseType::failure;
    none.message = QStringLiteral("timed out");
    return none;
}

// QByteArray copies the text up to its terminating zero, so the caller's buffer need not outlive
// the reply.
SandboxReply exchangeReply(int status, const char* json) {
    SandboxReply reply;
    reply.status = status;
    reply.body = QByteArray(json);
    return reply;
}

template <class T>
std::string exchangeOutcome(const ApiParser<T>& p) {
    switch (p.statusType) {
    case ApiResponseType::success:
        return "success";
    case ApiResponseType::failure:
        return "failure:" + p.message.value_or(QStringLiteral("<none>")).toStdString();
    case ApiResponseType::exception:
        return "exception";
    default:
        return "other";
    }
}

class ExchangeSettingsRepositoryTest : public test::RequestLayerFixture {
protected:
    // The base fixture comes first because the sign-in and the repository both need its request
    // layer. The repository is built last, on that layer's own apiType and api objects.
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        repository = std::make_unique<ExchangeSettingsRepositoryImpl>(layer().apiType(), layer().api());
    }
    // The repository goes before the base fixture is torn down, since it was built on objects
    // taken from the fixture's layer.
    void TearDown() override {
        repository.reset();
        RequestLayerFixture::TearDown();
    }

    // A schedule that passes the repository's checks. The open time is written without its colon
    // on purpose: AcceptedStatusesPerOperation later expects "0915" to be sent as "09:15".
    ExchangeMarketScheduleInput schedule() const {
        ExchangeMarketScheduleInput input;
        input.openDayCodes = {QStringLiteral("MON")};
        input.openTime = QStringLiteral("0915");
        input.closeTime = QStringLiteral("15:30");
        input.tradeStartTime = QStringLiteral("09:00");
        return input;
    }
    // Fills just the days and the three times over ExchangeSessionSlotInput::empty(). Start, end
    // and trade start are the same "09:15", which the create call accepts, as its success row
    // shows.
    ExchangeSessionSlotInput slot() const {
        ExchangeSessionSlotInput input = ExchangeSessionSlotInput::empty();
        input.openDayCodes = {QStringLiteral("MON")};
        input.startTime = input.endTime = input.tradeStartTime = QStringLiteral("09:15");
        return input;
    }

    std::unique_ptr<ExchangeSettingsRepositoryImpl> repository;
};

TEST_F(ExchangeSettingsRepositoryTest, ExchangeListIsSortedAndItsFailuresWorded) {
    const QString path = QStringLiteral("/api/v1/admin/exchanges");
    server().script(QStringLiteral("GET"), path, exchangeReply(200, R"({"success": true, "data": {"records": [
                        {"id": 1, "name": "beta", "sequence": 2, "created_by": {"username": "operator-secret"}},
                        {"id": 2, "name": "Alpha", "sequence": 1}, {"id": 3, "name": "alpha", "sequence": 1}]}})"),
                    1);
    test::LogCapture log{QString()}; // every category, the request layer's included
    const auto list = exchangeRun(repository->getExchangeSettings(1, 100, QStringLiteral("alp")));
    // ASSERT rather than EXPECT, because list.data is dereferenced next and is of use only after a
    // success.
    ASSERT_EQ(exchangeOutcome(list), "success");
    QList<qint64> ids;
    for (const ExchangeSettingApiRecord& r : list.data->data.records)
        ids.append(r.id);
    // Sequence decides the order: ids 2 and 3 have sequence 1 and come before id 1 with sequence
    // 2, although the reply named id 1 first. The order of the two tied rows, whose names differ
    // only in case, is left open.
    EXPECT_EQ(ids.last(), 1);
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(server().captured(path).last().query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded),
              QStringLiteral("alp"));
    // The raw body holds operator names: only a debug build writes it out.
#ifdef QT_NO_DEBUG
    EXPECT_FALSE(log.containsText(QStringLiteral("operator-secret")));
#else
    EXPECT_TRUE(log.containsText(QStringLiteral("operator-secret")));
#endif

    struct Case {
        int status;
        const char* body;
        std::string expected;
    };
    // The rows separate the sources of a failure's words. A success flag over an array where an
    // object is due gives the "unexpected response" text, unless the server sent a message, which
    // then wins ("Bad page"). A top-level array gives the "try again" text, an error status passes
    // on its own message ("down"), and a 403 with an empty object leaves no message at all.
    const Case cases[] = {
        {200, R"({"success": true, "data": []})",
         "failure:Failed to load exchange settings. The server returned an unexpected response."},
        {200, R"({"success": true, "data": [], "message": "Bad page"})", "failure:Bad page"},
        {200, R"({"success": false})", "failure:Failed to load exchange settings."},
        {200, R"([1])", "failure:Failed to load exchange settings. Please try again."},
        {500, R"({"message": "down"})", "failure:down"},
        {403, R"({})", "failure:<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        server().script(QStringLiteral("GET"), path, exchangeReply(c.status, c.body), 1);
        EXPECT_EQ(exchangeOutcome(exchangeRun(repository->getExchangeSettings(1, 100, QString()))), c.expected);
    }
}

TEST_F(ExchangeSettingsRepositoryTest, AcceptedStatusesPerOperation) {
    const QString exchanges = QStringLiteral("/api/v1/admin/exchanges");
    const QString slots = QStringLiteral("/api/v1/admin/exchanges/7/session-slots");
    const QString holiday = QStringLiteral("/api/v1/admin/exchanges/holidays/5");
    const QString symbols = QStringLiteral("/api/v1/admin/symbol");
    AdminSymbolCreateInput symbol;
    symbol.exchangeId = 2;
    symbol.symbol = symbol.title = symbol.segment = QStringLiteral("GOLD");
    symbol.lotSize = 1;

    // The operations return different result types, so each call is wrapped in a std::function
    // that already yields the folded string. That lets one table hold them side by side.
    struct Case {
        const char* method;
        QString path;
        int status;
        const char* body;
        std::function<std::string()> call;
        std::string expected;
    };
    // The name carries a space on both sides, which the check on the sent body at the end of the
    // test relies on: " X " must arrive as "X".
    const auto createExchange = [this] {
        return exchangeOutcome(
            exchangeRun(repository->createExchange(schedule(), QStringLiteral(" X "), 3, QStringLiteral("F"))));
    };
    const auto createSlot = [this] {
        return exchangeOutcome(exchangeRun(repository->createExchangeSessionSlot(7, slot())));
    };
    const auto updateHoliday = [this] {
        return exchangeOutcome(
            exchangeRun(repository->updateExchangeHoliday(5, QStringLiteral("Diwali"), QDateTime(), QDateTime())));
    };
    // The symbol is captured by value, so the lambda keeps its own copy for as long as the table
    // holds it.
    const auto createSymbol = [this, symbol] {
        return exchangeOutcome(exchangeRun(repository->createAdminSymbol(symbol)));
    };
    // Success is judged per operation, not by the 2xx range. Creating an exchange takes 200 but
    // fails on 201, creating a slot takes 201 but needs a data object with it, and creating a
    // symbol takes 201 with no data. A body that is a bare JSON string ends as an exception.
    const std::vector<Case> cases = {
        {"POST", exchanges, 200, R"({"success": true, "message": " Made "})", createExchange, "success"},
        {"POST", exchanges, 201, R"({"success": true})", createExchange, "failure:Failed to create exchange (201)."},
        {"POST", exchanges, 200, R"({"success": false})", createExchange, "failure:Failed to create exchange."},
        {"POST", exchanges, 200, R"("plain text")", createExchange, "exception"},
        {"POST", slots, 201, R"({"success": true})", createSlot,
         "failure:Session slot created but response was invalid."},
        {"POST", slots, 201, R"({"success": true, "data": {"id": 3}})", createSlot, "success"},
        {"POST", slots, 500, R"({})", createSlot, "failure:Failed to create session slot (500)."},
        {"PUT", holiday, 500, R"({})", updateHoliday, "failure:<none>"},
        {"PUT", holiday, 201, R"({"success": true})", updateHoliday, "failure:<none>"},
        {"POST", symbols, 201, R"({"success": true})", createSymbol, "success"},
        {"POST", symbols, 422, R"({"message": "Symbol exists"})", createSymbol, "failure:Symbol exists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path.toStdString() + " " + std::to_string(c.status) + " " +
                     c.body);
        server().script(QString::fromLatin1(c.method), c.path, exchangeReply(c.status, c.body), 1);
        EXPECT_EQ(c.call(), c.expected);
    }
    // The body carries the checked schedule with its times as "HH:mm".
    const QJsonObject sent = server().captured(exchanges).first().json();
    EXPECT_EQ(sent.value(QLatin1String("open_time")).toString(), QStringLiteral("09:15"));
    EXPECT_EQ(sent.value(QLatin1String("name")).toString(), QStringLiteral("X"));
}

TEST_F(ExchangeSettingsRepositoryTest, ChecksFailBeforeAnyRequest) {
    // Empties the capture list first, so that the isEmpty check at the end speaks for the four
    // calls below and not for anything sent during set-up.
    server().clearCaptured();
    ExchangeMarketScheduleInput noDays = schedule();
    noDays.openDayCodes.clear();
    // A remark of three spaces counts as no remark. The calls below reach their checks the same
    // way: an empty day list, a symbol id of 0 and an empty item list.
    EXPECT_EQ(exchangeOutcome(exchangeRun(repository->deleteExchange(4, QStringLiteral("   ")))),
              "failure:Enter a remark for deleting this exchange.");
    EXPECT_EQ(exchangeOutcome(exchangeRun(repository->updateExchange(4, noDays, QStringLiteral("NSE")))),
              "failure:Select at least one open day.");
    EXPECT_EQ(exchangeOutcome(exchangeRun(repository->deleteAdminSymbol(0, QString()))), "failure:Symbol is required.");
    EXPECT_EQ(exchangeOutcome(exchangeRun(repository->bulkUpdateDefaultSymbolWatchlist(QStringLiteral("MCX"), 2, {}))),
              "failure:Select at least one symbol.");
    EXPECT_TRUE(server().captured().isEmpty());
}

TEST_F(ExchangeSettingsRepositoryTest, SymbolDeleteAndWatchlistReplies) {
    const QString symbol = QStringLiteral("/api/v1/admin/symbol/9");
    // A delete succeeds on a 204 with no body and also on a 200 whose object has no success field.
    // An explicit false turns the same 200 into a failure with the server's message.
    const std::pair<SandboxReply, std::string> deletes[] = {
        {exchangeReply(204, ""), "success"},
        {exchangeReply(200, R"({"success": false, "message": "In use"})"), "failure:In use"},
        {exchangeReply(200, R"({"note": 1})"), "success"},
        {exchangeReply(404, R"({})"), "failure:Failed to delete symbol (404)."},
    };
    for (const auto& [reply, expected] : deletes) {
        server().script(QStringLiteral("DELETE"), symbol, reply, 1);
        const auto result = exchangeRun(repository->deleteAdminSymbol(9, QStringLiteral("gone")));
        EXPECT_EQ(exchangeOutcome(result), expected);
        // Failed deletes may carry no data, so the text is compared just where there is some.
        // Neither successful reply has a message, hence the fixed wording.
        if (result.data) {
            EXPECT_EQ(*result.data, QStringLiteral("Symbol deleted."));
        }
    }

    const QString bulk = QStringLiteral("/api/v1/admin/symbol/bulk-update");
    // The first number is the symbol id and the last its requested sequence. With symbol 2 refused
    // below, 3 items less 1 failure give "Updated 2 symbol(s). 1 failed.", and the id is matched
    // even though the reply writes it as the text "2".
    const QList<DefaultSymbolBulkUpdateItem> items{{1, true, 1}, {2, true, 2}, {3, false, 3}};
    server().script(QStringLiteral("PUT"), bulk, exchangeReply(200, R"({"success": true, "data": {
                        "failures": [{"symbol_id": "2", "reason": "Not found"}],
                        "rows": [{"id": 1, "symbol": "GOLD", "sequence": 9}, {"id": 3, "symbol": "SILVER"}]}})"),
                    1);
    const auto partly = exchangeRun(repository->bulkUpdateDefaultSymbolWatchlist(QStringLiteral("MCX"), 2, items));
    ASSERT_EQ(exchangeOutcome(partly), "success");
    EXPECT_EQ(partly.data->message, QStringLiteral("Updated 2 symbol(s). 1 failed."));
    ASSERT_EQ(partly.data->symbols.size(), 2);
    EXPECT_EQ(partly.data->symbols.first().symbol, QStringLiteral("GOLD"));
    EXPECT_EQ(partly.data->symbols.first().sequence, 1); // the requested sequence wins

    server().script(QStringLiteral("PUT"), bulk, exchangeReply(200, R"({"success": true, "message": "Done", "data": {
                        "failures": [{"symbol_id": 3, "reason": "Not found"}]}})"),
                    1);
    const auto told = exchangeRun(repository->bulkUpdateDefaultSymbolWatchlist(QStringLiteral("MCX"), 2, items));
    ASSERT_EQ(exchangeOutcome(told), "success");
    EXPECT_EQ(told.data->message, QStringLiteral("Done (1 failed)")); // the refused symbol is not hidden

    // When each requested symbol is refused, the whole call is a failure despite its success flag.
    // The message has one line per symbol, and symbol 3, sent without a reason, gets the fallback
    // text.
    server().script(QStringLiteral("PUT"), bulk, exchangeReply(200, R"({"success": true, "data": {"failures": [
                        {"symbol_id": 1, "reason": "a"}, {"symbol_id": 2, "reason": "b"}, {"symbol_id": 3}]}})"),
                    1);
    EXPECT_EQ(
        exchangeOutcome(exchangeRun(repository->bulkUpdateDefaultSymbolWatchlist(QStringLiteral("MCX"), 2, items))),
        "failure:Symbol 1: a\nSymbol 2: b\nSymbol 3: Failed to update watchlist.");
    // The flag must be a JSON boolean: the text "true" does not count as success.
    server().script(QStringLiteral("PUT"), bulk, exchangeReply(200, R"({"success": "true"})"), 1);
    EXPECT_EQ(
        exchangeOutcome(exchangeRun(repository->bulkUpdateDefaultSymbolWatchlist(QStringLiteral("MCX"), 2, items))),
        "failure:Update was not successful.");

    const QString page = QStringLiteral("/api/v1/admin/symbol");
    // The total comes as text and is still read as 250. The bare 7 is not a record, so it is
    // dropped from items (1) but still counted in itemCount (2).
    server().script(QStringLiteral("GET"), page,
                    exchangeReply(200, R"({"success": true, "data": {"total_record_count": "250",
                        "records": [{"id": 1, "symbol": "GOLD"}, 7]}})"),
                    1);
    const auto symbols = exchangeRun(repository->getDefaultSymbols(QStringLiteral("ALL"), std::nullopt, 2, true));
    ASSERT_EQ(exchangeOutcome(symbols), "success");
    EXPECT_EQ(symbols.data->totalRecordCount, 250);
    EXPECT_EQ(symbols.data->itemCount, 2);
    EXPECT_EQ(symbols.data->items.size(), 1);
    const sandbox::SandboxRequest asked = server().captured(page).last();
    EXPECT_EQ(asked.query.queryItemValue(QStringLiteral("show_in_watchlist")), QStringLiteral("true"));
    // No exchange id was given to the call, so the query must leave the parameter out altogether
    // rather than send it empty.
    EXPECT_FALSE(asked.query.hasQueryItem(QStringLiteral("exchangeId")));

    // A total is a whole count: a fraction is cut, and a negative, a text fraction or one beyond
    // an int is no total (the pager then counts the pages it is given).
    const std::pair<const char*, std::optional<int>> totals[] = {
        {"250.9", 250},           {"\" 40 \"", 40},           {"-5", std::nullopt},
        {"\"-5\"", std::nullopt}, {"\"12.5\"", std::nullopt}, {"1e300", std::nullopt},
        {"true", std::nullopt}};
    for (const auto& [total, expected] : totals) {
        SCOPED_TRACE(total);
        // The total is pasted into the JSON as written, so the escaped quotes in the table decide
        // whether the reader meets a number or a text. For instance, 250.9 arrives as a number and
        // is cut to 250, while "12.5" arrives as text and gives no total.
        const QByteArray body =
            QByteArray(R"({"success": true, "data": {"totalRecordCount": )") + total + R"(, "records": []}})";
        server().script(QStringLiteral("GET"), page, exchangeReply(200, body.constData()), 1);
        const auto read = exchangeRun(repository->getDefaultSymbols(QStringLiteral("ALL"), std::nullopt, 1, true));
        ASSERT_EQ(exchangeOutcome(read), "success");
        EXPECT_EQ(read.data->totalRecordCount, expected);
    }
}

} // namespace
} // namespace brakenvale::exchange_settings
