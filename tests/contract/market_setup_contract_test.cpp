// The market setup endpoints' contracts: exchanges with their sessions and holidays, the
// symbol master and its bulk writes, bans, roll-over mappings, the Indian market session,
// symbol groups and trade settings, each through the client's own data source and the
// sandbox's own routes.
#include "features/audit_reports/data/banned_scripts_data_source.h"
#include "features/exchange_settings/data/exchange_settings_repository_impl.h"
#include "features/exchange_settings/domain/exchange_settings_inputs.h"
#include "features/exchange_settings/domain/exchange_settings_page_rules.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/market_watch/data/market_rows_remote_source.h"
#include "features/symbol_settings/data/indian_market_session_remote_data_source.h"
#include "features/symbol_settings/data/symbol_lookup_cache.h"
#include "features/symbol_settings/data/symbol_settings_datasource_impl.h"
#include "features/symbol_settings/domain/symbol_write_bodies.h"
#include "features/tools/data/market_timing_repository_impl.h"
#include "features/trade_settings/data/trade_settings_remote_data_source.h"
#include "features/trade_settings/domain/trade_settings_payloads.h"
#include "sandbox/trading_engine.h"
#include "tests/contract/contract_table.h"
#include "tests/support/run_task.h"

#include <QJsonArray>
#include <memory>
#include <optional>

namespace brakenvale {
namespace {

using test::contractCall;
using test::ContractFixture;
using test::ContractRow;
using test::runTask;
using test::runTaskValue;

// The base paths are joined both into the path a row declares and into the requests sent by hand
// for setup and read-back. The repositories receive no path from here, so changing one of these
// moves the test's side alone and not the client's.
const QString kExchanges = QStringLiteral("/api/v1/admin/exchanges");
const QString kSymbols = QStringLiteral("/api/v1/admin/symbol");
const QString kGroups = QStringLiteral("/api/v1/admin/groups");
const QString kTrade = QStringLiteral("/api/v1/admin/trade-settings");

// Builds a new repository on the fixture's request layer for each call. It is a shared_ptr because
// the rows capture it by value in the lambda they hand to contractCall, which runs after the
// function that made the repository has returned; a local object captured by reference would be
// gone by then.
std::shared_ptr<exchange_settings::ExchangeSettingsRepositoryImpl> exchanges(ContractFixture& f) {
    return std::make_shared<exchange_settings::ExchangeSettingsRepositoryImpl>(f.requests().apiType(),
                                                                               f.requests().api());
}

// One schedule serves the create row and both update rows. Trading starts 15 minutes after
// opening, 09:15 against 09:00, so a client that put one time in the other's place would send a
// different body. Fields not set here keep the struct's own defaults.
exchange_settings::ExchangeMarketScheduleInput schedule() {
    exchange_settings::ExchangeMarketScheduleInput s;
    s.openDayCodes = {QStringLiteral("MON"), QStringLiteral("TUE"), QStringLiteral("WED")};
    s.openTime = QStringLiteral("09:00");
    s.closeTime = QStringLiteral("17:00");
    s.tradeStartTime = QStringLiteral("09:15");
    return s;
}

// The same slot is used to create and to update, so the update also sends a full set of values and
// not just a change. Its three times all differ (10:00, 10:05, 11:30), which keeps a mix-up of
// start, trade start and end visible.
exchange_settings::ExchangeSessionSlotInput slot() {
    exchange_settings::ExchangeSessionSlotInput s = exchange_settings::ExchangeSessionSlotInput::empty(2);
    s.openDayCodes = {QStringLiteral("MON"), QStringLiteral("FRI")};
    s.startTime = QStringLiteral("10:00");
    s.endTime = QStringLiteral("11:30");
    s.tradeStartTime = QStringLiteral("10:05");
    s.remark = QStringLiteral("late");
    return s;
}

// The times are UTC: 03:30 to 10:00 is 09:00 to 15:30 in India, which is five and a half hours
// ahead. The rows shift both ends by the same number of days, so the holiday keeps its length of
// six and a half hours.
const QDateTime kHolidayStart(QDate(2027, 1, 26), QTime(3, 30), Qt::UTC);
const QDateTime kHolidayEnd(QDate(2027, 1, 26), QTime(10, 0), Qt::UTC);

// Setup step for the rows that read, edit or delete a holiday. It posts straight to exchange 1's
// route instead of going through the repository, so those rows do not depend on the client's own
// create call, though the body comes from the client's builder.
void addHoliday(ContractFixture& f) {
    f.send(QStringLiteral("POST"), kExchanges + QStringLiteral("/1/holidays"),
           exchange_settings::holidayCreateOrUpdateBody(QStringLiteral("Republic Day"), kHolidayStart, kHolidayEnd));
}

// The id of the first record of a list reply ("data" or "data"."records").
qint64 firstId(const QJsonValue& reply) {
    // Qt's JSON conversions give an empty object or array when the type does not match, so a reply
    // without "data" falls through to an empty list instead of failing.
    const QJsonValue data = reply.toObject().value(QLatin1String("data"));
    const QJsonArray rows = data.isArray() ? data.toArray() : data.toObject().value(QLatin1String("records")).toArray();
    // 0 stands for no record. For example {"data":{"records":[{"id":7},{"id":9}]}} gives 7, while
    // {"data":[]} gives 0, and so does a first record without a numeric id. Callers that need a
    // real id have to have put a record there first.
    return rows.isEmpty() ? 0 : rows.first().toObject().value(QLatin1String("id")).toInteger();
}

// Adds no state or setup; it gives these tests their own suite name. GoogleTest constructs a new
// fixture object for each test, so nothing held in the fixture passes from one test to the next.
class MarketSetupContract : public ContractFixture {};

// Each row gives a label, the verb and path, and the client call. Then come, by position, a
// read-back of what a write changed, the reply fields the client leaves unread, the request fields
// the server leaves unused, each with its reason, and a setup step. Empty braces hold a place: the
// holidays read passes {} twice so that addHoliday lands in the setup position and not in a list
// of reasons.
TEST_F(MarketSetupContract, ExchangesSessionsAndHolidays) {
    using exchange_settings::ExchangeSettingsBatchTab;
    // Read-back for the exchange writes. The page size of 100 matches what the client's list call
    // asks for, so a newly created exchange is looked for on the same first page.
    const auto exchangeList = [](ContractFixture& f) { return f.get(kExchanges + QStringLiteral("?pageSize=100")); };
    // Reads exchange 2, where the create and update rows work. The slot delete takes its slot from
    // exchange 1 and so has a read-back of its own.
    const auto slots = [](ContractFixture& f) { return f.get(kExchanges + QStringLiteral("/2/session-slots")); };
    // Exchange 1 is also where addHoliday posts. The two have to name the same exchange, or the
    // update and delete rows would be checked against a list that their change never touches.
    const auto holidays = [](ContractFixture& f) { return f.get(kExchanges + QStringLiteral("/1/holidays")); };
    checkAll({
        {"GET /admin/exchanges",
         "GET",
         kExchanges,
         [](ContractFixture& f) {
             // The outer lambda only builds the call; the inner one sends the request when
             // contractCall runs it. The template argument is the result type of the repository
             // method, so it has to change together with that method's signature.
             return contractCall<ApiParser<exchange_settings::ExchangeSettingsListResponse>>(
                 [s = exchanges(f)] { return s->getExchangeSettings(1, 100, QString()); });
         },
         {},
         {"data.hasNextPage: the seed's rows fit one page, so the page the flag asks for next holds none",
          "data.totalRecords: the same count as totalRecordCount, said twice",
          "data.records[].market_type: the same kind as market_kind, which the client reads"}},
        {"POST /admin/exchanges", "POST", kExchanges,
         [](ContractFixture& f) {
             // The create call yields a string and not a record, so the stored schedule, name and
             // kind can be checked only through the exchange list read afterwards.
             return contractCall<ApiParser<QString>>([s = exchanges(f)] {
                 return s->createExchange(schedule(), QStringLiteral("LME"), 9, QStringLiteral("FUTURES"));
             });
         },
         exchangeList},
        {"PUT /admin/exchanges/{id}",
         "PUT",
         kExchanges + QStringLiteral("/2"),
         [](ContractFixture& f) {
             // This row and the next send to the same route because two client methods write to
             // it. This one sends a new name along with the schedule.
             return contractCall<ApiParser<exchange_settings::ExchangeSettingApiRecord>>(
                 [s = exchanges(f)] { return s->updateExchange(2, schedule(), QStringLiteral("MCX Metals")); });
         },
         exchangeList,
         {test::kWriteMessage, "data.market_kind: the list is read again after a save",
          "data.market_type: the list is read again after a save"}},
        {"PUT /admin/exchanges/{id} (schedule)", "PUT", kExchanges + QStringLiteral("/2"),
         [](ContractFixture& f) {
             // Sends the schedule without a name, so the read-back shows what the route does with
             // the fields such a request leaves out.
             return contractCall<ApiParser<exchange_settings::ExchangeSettingApiRecord>>(
                 [s = exchanges(f)] { return s->updateExchangeMarketSchedule(2, schedule()); });
         },
         exchangeList},
        {"DELETE /admin/exchanges/{id}",
         "DELETE",
         kExchanges + QStringLiteral("/204"),
         [](ContractFixture& f) {
             // The id stands both here and in the row's path. The two are written separately and
             // have to be changed together, as with the other rows whose path holds a fixed
             // number.
             return contractCall<ApiParser<QString>>(
                 [s = exchanges(f)] { return s->deleteExchange(204, QStringLiteral("merged")); });
         },
         exchangeList,
         {test::kSuccessByStatus},
         {"remark: kept by the server's audit trail, which no screen of the client reads"}},
        {"PUT /admin/exchanges/settings/bulk", "PUT", kExchanges + QStringLiteral("/settings/bulk"),
         [](ContractFixture& f) {
             return contractCall<ApiParser<exchange_settings::ExchangeSettingsBatchUpdateResponse>>([s = exchanges(f)] {
                 // The change set is built inside the inner lambda, so each run of the call starts
                 // from an empty one and sends the same two changes instead of adding to those of
                 // an earlier run.
                 exchange_settings::PendingExchangeSettingChanges changes;
                 changes.change(ExchangeSettingsBatchTab::orderType, 2, QStringLiteral("order_types"),
                                QStringLiteral("Market,Limit"));
                 // A second exchange under the same tab and field name: both changes must survive
                 // side by side, so exchange 1 gets "SL" while exchange 2 gets "Market,Limit". A
                 // set keyed by field name alone would lose one of them.
                 changes.change(ExchangeSettingsBatchTab::orderType, 1, QStringLiteral("order_types"),
                                QStringLiteral("SL"));
                 // The changes are collected per tab, and the batch is made from one tab's items;
                 // a change filed under another tab would not be in this request.
                 return s->batchUpdateExchangeSettings(changes.items(ExchangeSettingsBatchTab::orderType));
             });
         },
         exchangeList},
        {"GET /admin/exchanges/{id}/session-slots",
         "GET",
         kExchanges + QStringLiteral("/1/session-slots"),
         [](ContractFixture& f) {
             // There is no setup step, so the row counts on exchange 1 already holding slots. The
             // slot delete below does the same.
             return contractCall<ApiParser<QList<exchange_settings::ExchangeSessionSlot>>>(
                 [s = exchanges(f)] { return s->getExchangeSessionSlots(1); });
         },
         {},
         {test::kReadMessage}},
        {"POST /admin/exchanges/{id}/session-slots",
         "POST",
         kExchanges + QStringLiteral("/2/session-slots"),
         [](ContractFixture& f) {
             // The slot goes to exchange 2, the exchange that the shared slot read-back lists.
             return contractCall<ApiParser<exchange_settings::ExchangeSessionSlot>>(
                 [s = exchanges(f)] { return s->createExchangeSessionSlot(2, slot()); });
         },
         slots,
         {test::kWriteMessage}},
        {"PUT /admin/exchanges/session-slots/{id}",
         "PUT",
         kExchanges + QStringLiteral("/session-slots/{id}"),
         [](ContractFixture& f) {
             // The slot's id is not known when the table is written, so the path keeps the literal
             // {id} and the number is looked up when the call runs. The fixture is captured by
             // reference for that lookup and must outlive the call.
             return contractCall<ApiParser<exchange_settings::ExchangeSessionSlot>>([s = exchanges(f), &f] {
                 return s->updateExchangeSessionSlot(slot(),
                                                     firstId(f.get(kExchanges + QStringLiteral("/2/session-slots"))));
             });
         },
         slots,
         {test::kWriteMessage}},
        {"DELETE /admin/exchanges/session-slots/{id}", "DELETE", kExchanges + QStringLiteral("/session-slots/{id}"),
         [](ContractFixture& f) {
             // The slot is chosen once: every reading of the reply deletes that same slot.
             return contractCall<ApiParser<QString>>([s = exchanges(f), &f, id = std::make_shared<qint64>(0)] {
                 // The id sits behind a shared_ptr because a lambda's by-value captures are const
                 // when it runs, and because copies of the lambda must agree on the choice. With
                 // slots 5 and 6, the first run picks 5 and a second run deletes 5 again; looking
                 // it up anew would delete 6. As 0 also means an empty list, nothing is fixed
                 // until a slot has been found.
                 if (*id == 0)
                     *id = firstId(f.get(kExchanges + QStringLiteral("/1/session-slots")));
                 return s->deleteExchangeSessionSlot(*id);
             });
         },
         [](ContractFixture& f) { return f.get(kExchanges + QStringLiteral("/1/session-slots")); }},
        {"GET /admin/exchanges/{id}/holidays",
         "GET",
         kExchanges + QStringLiteral("/1/holidays"),
         [](ContractFixture& f) {
             // The exchange goes in twice, as the id 1 and as the name NSE; the two have to mean
             // the same exchange.
             return contractCall<ApiParser<QList<exchange_settings::ExchangeHoliday>>>(
                 [s = exchanges(f)] { return s->getExchangeHolidays(1, QStringLiteral("NSE")); });
         },
         {},
         {test::kReadMessage},
         {},
         addHoliday},
        {"POST /admin/exchanges/{id}/holidays",
         "POST",
         kExchanges + QStringLiteral("/1/holidays"),
         [](ContractFixture& f) {
             // Forty days after 26 January 2027 is 7 March, with the hours unchanged. The new
             // holiday therefore does not overlap the one that addHoliday posts, even if both are
             // on exchange 1.
             return contractCall<ApiParser<QString>>([s = exchanges(f)] {
                 return s->createExchangeHoliday(1, QStringLiteral("Holi"), kHolidayStart.addDays(40),
                                                 kHolidayEnd.addDays(40));
             });
         },
         holidays,
         {test::kSavedEcho}},
        {"PUT /admin/exchanges/holidays/{id}",
         "PUT",
         kExchanges + QStringLiteral("/holidays/{id}"),
         [](ContractFixture& f) {
             // addHoliday runs first, so there is an id to look up here. The edit keeps the row
             // and sends fixed values, which means running the call again finds a holiday to
             // update and sends the same body: 27 January, renamed to Holi.
             return contractCall<ApiParser<QString>>([s = exchanges(f), &f] {
                 return s->updateExchangeHoliday(firstId(f.get(kExchanges + QStringLiteral("/1/holidays"))),
                                                 QStringLiteral("Holi"), kHolidayStart.addDays(1),
                                                 kHolidayEnd.addDays(1));
             });
         },
         holidays,
         {test::kSavedEcho},
         {},
         addHoliday},
        {"DELETE /admin/exchanges/holidays/{id}",
         "DELETE",
         kExchanges + QStringLiteral("/holidays/{id}"),
         [](ContractFixture& f) {
             // The id is read from exchange 1's list when the call runs. Without the setup step
             // that list could be empty, and firstId would then give 0, which is no holiday's id.
             return contractCall<ApiParser<QString>>([s = exchanges(f), &f] {
                 return s->deleteExchangeHoliday(firstId(f.get(kExchanges + QStringLiteral("/1/holidays"))));
             });
         },
         holidays,
         {test::kWriteMessage, test::kSuccessByStatus},
         {},
         addHoliday},
        {"GET /admin/exchanges (open only)",
         "GET",
         kExchanges,
         [](ContractFixture& f) {
             // The same route as the first row, read by a different client class that yields plain
             // exchange names. Its result type is Result and not ApiParser, so the two readers
             // need separate rows.
             return contractCall<Result<QStringList>>(
                 [s = std::make_shared<tools::MarketTimingRepositoryImpl>(f.requests().apiType(), f.requests().api())] {
                     return s->getCurrentlyOpenExchanges();
                 });
         },
         {},
         {},
         {},
         [](ContractFixture& f) {
             // Closes MCX before the read, so the reply holds an exchange that the open-only
             // reading has to leave out. If each exchange were open, a client that ignored the
             // status would give the same names.
             f.send(QStringLiteral("POST"), QStringLiteral("/api/v1/test/market-status?exchange=MCX&open=false"));
         }},
    });
}

// The exchanges the client is told are open now are the ones that take the next order: one on a
// holiday and one whose schedule is saved closed are left out, as their orders are refused.
TEST_F(MarketSetupContract, TheExchangesToldOpenAreTheOnesThatTakeOrders) {
    // Each call builds a new repository and asks the server again, so the answers before and after
    // a change can be compared. EXPECT is used because ASSERT returns without a value and cannot
    // stand in a lambda that returns a list. A failed read is recorded here; otherwise the empty
    // list it returns would satisfy the later checks that a name is absent.
    const auto openNow = [this] {
        tools::MarketTimingRepositoryImpl timing(requests().apiType(), requests().api());
        const Result<QStringList> names = runTaskValue(timing.getCurrentlyOpenExchanges());
        EXPECT_TRUE(names.isOk());
        return names.isOk() ? names.value() : QStringList();
    };
    // Sends a market order for one lot and returns the reply's message, not its status, because
    // the text says which rule refused the order.
    const auto placed = [this](const char* symbol) {
        return send(QStringLiteral("POST"), QStringLiteral("/api/v1/orders"),
                    QJsonObject{{"symbol", symbol}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}})
            .body.toObject()
            .value("message")
            .toString();
    };
    // Both exchanges must be open at the start. Without this, the later checks that they are
    // missing would also hold for an exchange that was never listed.
    ASSERT_TRUE(openNow().contains(QStringLiteral("MCX")));
    ASSERT_TRUE(openNow().contains(QStringLiteral("NSE")));

    // The holiday is laid around the trading engine's clock, not the machine's, since the two may
    // differ. From one day before to one day after, it covers the present moment whatever the
    // hour: noon on the 10th gives noon on the 9th to noon on the 11th.
    const QDateTime now = sandbox::TradingEngine::of(server())->currentTime();
    ASSERT_EQ(
        send(QStringLiteral("POST"), kExchanges + QStringLiteral("/2/holidays"),
             exchange_settings::holidayCreateOrUpdateBody(QStringLiteral("Holi"), now.addDays(-1), now.addDays(1)))
            .status,
        201);
    // Exchange 1 is closed by its saved status and exchange 2 by a holiday, so the one list read
    // afterwards covers both causes.
    ASSERT_EQ(send(QStringLiteral("PUT"), kExchanges + QStringLiteral("/1"), QJsonObject{{"status", "CLOSED"}}).status,
              200);
    const QStringList open = openNow();
    EXPECT_FALSE(open.contains(QStringLiteral("MCX"))) << open.join(u',').toStdString();
    EXPECT_FALSE(open.contains(QStringLiteral("NSE"))) << open.join(u',').toStdString();
    // The wording tells the two causes apart: the holiday is named for MCX, while NSE is simply
    // closed. A refusal for some other reason, such as margin, would not match either text.
    EXPECT_EQ(placed("GOLD"), QStringLiteral("MCX is closed for Holi."));
    EXPECT_EQ(placed("NIFTY"), QStringLiteral("NSE is closed."));
}

// An exchange halted for its settlement ("Close Market") is not told open while its orders are
// refused; the other exchanges stay open.
TEST_F(MarketSetupContract, AnExchangeHaltedForSettlementIsNotToldOpen) {
    // One repository is used for the reads before and after the halt, so the second answer also
    // shows that the first one was not kept and given again.
    tools::MarketTimingRepositoryImpl timing(requests().apiType(), requests().api());
    ASSERT_TRUE(runTaskValue(timing.getCurrentlyOpenExchanges()).contains(QStringLiteral("MCX")));
    // The ids are a list, and only exchange 2 is in it; the check on NSE below depends on that.
    ASSERT_EQ(send(QStringLiteral("POST"), QStringLiteral("/api/v1/admin/settlement/halt"),
                   QJsonObject{{"settlement_period_id", 1}, {"exchange_ids", QJsonArray{2}}})
                  .status,
              200);
    const QStringList open = runTaskValue(timing.getCurrentlyOpenExchanges());
    EXPECT_FALSE(open.contains(QStringLiteral("MCX"))) << open.join(u',').toStdString();
    // Shows that the halt stays with the exchange it names. It also guards the check above, since
    // an empty list would lack MCX too.
    EXPECT_TRUE(open.contains(QStringLiteral("NSE"))) << open.join(u',').toStdString();
    // The refusal names the settlement halt, which separates it from a holiday or a closed status.
    // The order and the open list must agree about the same exchange at the same moment.
    EXPECT_EQ(send(QStringLiteral("POST"), QStringLiteral("/api/v1/orders"),
                   QJsonObject{{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}})
                  .body.toObject()
                  .value("message")
                  .toString(),
              QStringLiteral("MCX is halted for settlement until the market starts."));
}

// An exchange edited during its holiday, with the form filled from the list as the Edit Exchange
// dialog fills it, keeps its saved status: once the holiday is removed it trades again.
TEST_F(MarketSetupContract, AnEditDuringAHolidayKeepsTheSavedStatus) {
    const auto repository = exchanges(*this);
    // Reads the list anew on each call and returns a copy of exchange 2's record, since the reply
    // it came from is destroyed on return. A failed read and a list without that exchange both
    // give an empty optional, which the callers have to handle.
    const auto mcx = [&repository]() -> std::optional<exchange_settings::ExchangeSettingApiRecord> {
        auto listed = runTask(repository->getExchangeSettings(1, 100, QString()));
        if (!listed || !listed->data)
            return std::nullopt;
        for (const exchange_settings::ExchangeSettingApiRecord& record : listed->data->data.records)
            if (record.id == 2)
                return record;
        return std::nullopt;
    };
    const QDateTime now = sandbox::TradingEngine::of(server())->currentTime();
    // As in the orders test above, the holiday spans the engine's present time, so the edit that
    // follows really does happen during it.
    ASSERT_EQ(
        send(QStringLiteral("POST"), kExchanges + QStringLiteral("/2/holidays"),
             exchange_settings::holidayCreateOrUpdateBody(QStringLiteral("Holi"), now.addDays(-1), now.addDays(1)))
            .status,
        201);
    // The holiday's id is read back from the list so that it can be removed later. The next check
    // stops the test on 0, because the delete would otherwise go to a holiday that does not exist.
    const qint64 holiday = firstId(get(kExchanges + QStringLiteral("/2/holidays")));
    ASSERT_GT(holiday, 0);

    const std::optional<exchange_settings::ExchangeSettingApiRecord> shown = mcx();
    ASSERT_TRUE(shown);
    // The core of the case: during the holiday the list still gives the saved status, OPEN, and
    // not the closed state that orders meet. The form copies this value and sends it back, so a
    // list that said CLOSED here would make one day's holiday a lasting closure.
    EXPECT_EQ(shown->marketStatus, QStringLiteral("OPEN"));
    // The arguments are positional and taken from the record as shown, with nothing edited.
    // Several neighbours are booleans, so swapping two of them would still compile and would
    // quietly save the wrong flags.
    const auto form = exchange_settings::ExchangeMarketScheduleInput::fromApi(
        shown->openDays, shown->scheduleOpenTimeIst(), shown->scheduleCloseTimeIst(), shown->tradeStartTime,
        shown->marketStatus, shown->isActive, shown->isCrypto, shown->isBinaryTrade, shown->isOption,
        shown->marketKind);
    const auto updated = runTask(repository->updateExchange(2, form, shown->name));
    // Two things are checked: that the request itself succeeded, and that its reply could be read
    // as a record.
    ASSERT_TRUE(updated && updated->data);
    // Removing the holiday leaves the saved status as the thing that decides. Had the edit stored
    // a closed status, it would come to light from here on.
    ASSERT_EQ(send(QStringLiteral("DELETE"), kExchanges + QStringLiteral("/holidays/%1").arg(holiday)).status, 200);

    // value_or avoids reading an empty optional if the exchange is missing. The three checks that
    // follow look at the same fact from different sides: the saved status, the list of open
    // exchanges and an order that goes through.
    EXPECT_EQ(mcx().value_or(exchange_settings::ExchangeSettingApiRecord{}).marketStatus, QStringLiteral("OPEN"));
    tools::MarketTimingRepositoryImpl timing(requests().apiType(), requests().api());
    EXPECT_TRUE(runTaskValue(timing.getCurrentlyOpenExchanges()).contains(QStringLiteral("MCX")));
    EXPECT_EQ(send(QStringLiteral("POST"), QStringLiteral("/api/v1/orders"),
                   QJsonObject{{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}})
                  .status,
              200);
}

// The rows take the same form as in the exchanges test, but one route is often covered by several:
// the symbol list has three different client readers and the bulk update three different writers.
// Each of them parses or builds its own shape, so a change to the route has to suit them all.
TEST_F(MarketSetupContract, TheSymbolMaster) {
    using exchange_settings::AdminSymbolCreateInput;
    using symbol_settings::SymbolSettingsDatasourceImpl;
    using symbol_settings::SymbolWriteBodies;
    // A local factory, so the rows have to capture it, unlike the exchanges function above. Each
    // data source gets a new, empty lookup cache, so a symbol remembered in one row cannot answer
    // for a request in another.
    const auto symbols = [](ContractFixture& f) {
        return std::make_shared<SymbolSettingsDatasourceImpl>(f.requests().apiType(), f.requests().api(),
                                                              std::make_shared<symbol_settings::SymbolLookupCache>());
    };
    // Read-back for the symbol writes, all of which act on symbols of exchange 2. It asks for up
    // to 500 rows in one page, so a created symbol is not pushed onto a second page.
    const auto mcxSymbols = [](ContractFixture& f) {
        return f.get(kSymbols + QStringLiteral("?exchangeId=2&pageSize=500&includeBanned"));
    };
    checkAll({
        {"GET /admin/symbol (symbol settings)",
         "GET",
         kSymbols,
         [symbols](ContractFixture& f) {
             // The exchange is passed as text here, while other calls take it as the number 2. The
             // default query sets no filter of its own.
             return contractCall<Result<PagedListResult<SymbolSetting>>>([s = symbols(f)] {
                 return s->fetchSymbolSettingsPage(QStringLiteral("2"), 1, symbol_settings::SymbolPageQuery{});
             });
         },
         {},
         {test::kReadMessage, test::kPageNumberEcho, test::kPageSizeEcho}},
        {"GET /admin/symbol (default symbols)", "GET", kSymbols,
         [](ContractFixture& f) {
             // A second reader of the same route, giving DefaultSymbol items in place of
             // SymbolSetting. The last argument is an empty optional, so that option is left
             // unset.
             return contractCall<ApiParser<PagedListResult<exchange_settings::DefaultSymbol>>>(
                 [s = exchanges(f)] { return s->getDefaultSymbols(QStringLiteral("MCX"), 2, 1, std::nullopt); });
         }},
        {"GET /admin/symbol (market watch rows)", "GET", kSymbols,
         [](ContractFixture& f) {
             // The row reader is a free function, so there is no repository to keep alive. The
             // plain pointer to the fixture's request layer is enough as long as the fixture
             // outlives the call.
             RequestLayer* requests = &f.requests();
             return contractCall<Result<MarketRowsPage>>(
                 [requests] {
                     return fetchMarketRowsPage(requests->apiType(), requests->api(), 1, true, QStringLiteral("2"));
                 },
                 [](const Result<MarketRowsPage>& read) {
                     // This second function tidies a result before it is compared. The reading
                     // time differs between two readings of one and the same reply, so it is
                     // blanked on each row; a failure has no rows and is passed on unchanged. The
                     // page is copied first because the result comes in as const.
                     if (read.isFailure())
                         return read;
                     MarketRowsPage page = read.value();
                     for (MarketItem& row : page.items)
                         row.lut = {}; // the time it was read at
                     return Result<MarketRowsPage>(page);
                 });
         }},
        {"POST /admin/symbol",
         "POST",
         kSymbols,
         [](ContractFixture& f) {
             // A new input is filled on each run, and what is not set keeps its default. The title
             // and the symbol are different strings, COPPER and Copper, so sending one for the
             // other would show in the list.
             return contractCall<ApiParser<QString>>([s = exchanges(f)] {
                 AdminSymbolCreateInput input;
                 input.exchangeId = 2;
                 input.symbol = QStringLiteral("COPPER");
                 input.title = QStringLiteral("Copper");
                 input.description = QStringLiteral("Copper futures");
                 input.lotSize = 250;
                 input.showInWatchlist = true;
                 input.segment = QStringLiteral("FUTURES");
                 input.imageUrl = QStringLiteral("https://example.com/cu.png");
                 return s->createAdminSymbol(input);
             });
         },
         mcxSymbols,
         {test::kSavedEcho}},
        {"DELETE /admin/symbol/{id}", "DELETE", kSymbols + QStringLiteral("/1"),
         [](ContractFixture& f) {
             // Symbol 1 is also the one that the edit and bulk rows act on, so those rows rely on
             // this delete not carrying over to them.
             return contractCall<ApiParser<QString>>(
                 [s = exchanges(f)] { return s->deleteAdminSymbol(1, QStringLiteral("delisted")); });
         },
         mcxSymbols},
        {"PUT /admin/symbol/{id}",
         "PUT",
         kSymbols + QStringLiteral("/1"),
         [symbols](ContractFixture& f) {
             return contractCall<Result<SymbolSetting>>([s = symbols(f)] {
                 // The edit starts from the symbol as the server lists it, so fields not touched
                 // below go back with their present values. runTaskValue waits for that read to
                 // finish, because the update cannot be built before it.
                 auto page = runTaskValue(s->fetchSymbolSettingsPage(QStringLiteral("2"), 1, {}));
                 SymbolSetting gold = page.items.value(0);
                 // The first item is a fallback, and on an empty page QList::value gives a default
                 // symbol. The loop then picks symbol 1 wherever it stands. Inside the loop, s is
                 // a symbol and hides the captured data source; after it, s is the data source
                 // again.
                 for (const SymbolSetting& s : page.items)
                     if (s.symbolId == 1)
                         gold = s;
                 // Lot size and title are the two fields changed. Both are fixed values, so
                 // running the call again sends the same edit.
                 gold.lotSize = 10;
                 gold.title = QStringLiteral("Gold Mini");
                 return s->updateAdminSymbol(gold);
             });
         },
         mcxSymbols,
         {test::kWriteMessage, "data.id: the same id as symbol_id, which the client reads",
          "data.sequence: the edit's answer is read for the fields the edit sends",
          "data.title: the symbol master shows symbol_title"},
         {"exchange_id: symbol ids are unique across exchanges; the symbol is found by its id"}},
        {"PUT /admin/symbol/bulk-update",
         "PUT",
         kSymbols + QStringLiteral("/bulk-update"),
         [symbols](ContractFixture& f) {
             return contractCall<Result<symbol_settings::SymbolBulkUpdateResult>>([s = symbols(f)] {
                 // These dates are text with the day first: 27/02/2027 can only be 27 February.
                 // They run in order, with launch on 1 January, close on 26 February and expiry on
                 // 27 February, and no two are equal, so a swapped pair would be seen.
                 symbol_settings::SymbolBulkFields fields;
                 fields.expiryDate = QStringLiteral("27/02/2027");
                 fields.closeDate = QStringLiteral("26/02/2027");
                 fields.launchDate = QStringLiteral("01/01/2027");
                 fields.tradeAttribute = QStringLiteral("CLOSE_ONLY");
                 fields.allowTrade = false;
                 fields.status = QStringLiteral("CLOSE");
                 // The array holds one item, for symbol 1. The exchange is given by name and by id
                 // beside it, and the two have to match.
                 return s->bulkUpdateSymbols(QJsonArray{SymbolWriteBodies::bulkItem(1, fields)}, QStringLiteral("MCX"),
                                             2);
             });
         },
         mcxSymbols,
         {"data.rows[].*: the list is read again after a bulk update",
          "data.updated_count: the client reports the rows it sent"},
         {"exchange_id: symbol ids are unique across exchanges; the symbol is found by its id"}},
        {"PUT /admin/symbol/bulk-update (dates)",
         "PUT",
         kSymbols + QStringLiteral("/bulk-update"),
         [symbols](ContractFixture& f) {
             return contractCall<Result<symbol_settings::SymbolBulkUpdateResult>>([s = symbols(f)] {
                 // The four dates are set by position and share one type, so reordering the
                 // struct's members would still compile and would shift their meaning. All four
                 // differ, which lets the read-back show such a shift.
                 symbol_settings::SymbolBulkDates dates{QDate(2027, 3, 31), QDate(2027, 1, 2), QDate(2027, 3, 30),
                                                        QDate(2027, 3, 29)};
                 return s->bulkUpdateSymbolDatesOnly(dates, 2, {1});
             });
         },
         mcxSymbols,
         {},
         {"exchange_id: symbol ids are unique across exchanges; the symbol is found by its id"}},
        {"PUT /admin/symbol/bulk-update (default symbols)",
         "PUT",
         kSymbols + QStringLiteral("/bulk-update"),
         [](ContractFixture& f) {
             return contractCall<ApiParser<exchange_settings::DefaultSymbolWatchlistBulkUpdateResult>>([s = exchanges(
                                                                                                            f)] {
                 // The two entries differ in each of their three values, so a flag or number that
                 // reached the wrong symbol would change both the request and the list read
                 // afterwards.
                 return s->bulkUpdateDefaultSymbolWatchlist(QStringLiteral("MCX"), 2, {{1, false, 3}, {2, true, 1}});
             });
         },
         mcxSymbols,
         {},
         {"exchange_id: symbol ids are unique across exchanges; the symbol is found by its id"}},
        {"PUT /admin/script-settings/bans/bulk",
         "PUT",
         QStringLiteral("/api/v1/admin/script-settings/bans/bulk"),
         [symbols](ContractFixture& f) {
             // The ban is made for "master" with the number 3 as first argument. The setup of the
             // ban list further down makes one for "admin" and passes an empty optional in that
             // place.
             return contractCall<Result<symbol_settings::SymbolBulkUpdateResult>>([s = symbols(f)] {
                 return s->bulkUpdateScriptBans(
                     3, QJsonArray{SymbolWriteBodies::banRow(1, QStringLiteral("master"), true)});
             });
         },
         [](ContractFixture& f) {
             // The read-back asks for master bans, matching the kind of ban the row writes. With
             // another banBy value the new ban could be missing from the list even though it was
             // saved.
             return f.get(QStringLiteral("/api/v1/admin/script-settings/bans?pageSize=50&banBy=MASTER"));
         },
         {"data.updated_count: the page rereads the bans it changed and lists the rows refused",
          "data.failed_count: the rows refused are listed one by one from \"failures\""}},
        {"GET /admin/script-settings/bans",
         "GET",
         QStringLiteral("/api/v1/admin/script-settings/bans"),
         [](ContractFixture& f) {
             // The page argument comes last: this asks for page 1 on exchange 2. The kind of ban
             // is written "Admin" here and "admin" in the setup below.
             return contractCall<Result<BanScriptPage>>(
                 [s = std::make_shared<BanScriptRemoteDataSource>(f.requests().apiType(), f.requests().api())] {
                     return s->getBanScripts(QStringLiteral("Admin"), 2, 1);
                 });
         },
         {},
         {test::kReadMessage, test::kPageNumberEcho, test::kPageSizeEcho},
         {},
         [](ContractFixture& f) {
             // Puts one ban in place first, so that the list has a row whose fields can be
             // checked; an empty list would say nothing about them. The body comes from the
             // client's own builder, but the request skips the data source under test.
             f.send(QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/script-settings/bans/bulk"),
                    symbol_settings::SymbolWriteBodies::scriptBans(
                        std::nullopt,
                        QJsonArray{symbol_settings::SymbolWriteBodies::banRow(1, QStringLiteral("admin"), true)}));
         }},
        {"GET /admin/symbol/rollover-mappings",
         "GET",
         kSymbols + QStringLiteral("/rollover-mappings"),
         [symbols](ContractFixture& f) {
             // Has no setup step, so the mappings it reads are those the server already holds.
             return contractCall<Result<PagedListResult<symbol_settings::RolloverMapping>>>(
                 [s = symbols(f)] { return s->fetchRolloverMappingsPage(1); });
         },
         {},
         {test::kReadMessage, test::kPageNumberEcho, test::kPageSizeEcho}},
        {"PUT /admin/symbol/rollover-mappings/bulk", "PUT", kSymbols + QStringLiteral("/rollover-mappings/bulk"),
         [symbols](ContractFixture& f) {
             // One mapping is sent as an array of one, as the route takes a batch. The two names
             // differ by one letter, GOLD and GOLDM, and their order matters: swapped, they would
             // describe the opposite roll.
             return contractCall<Result<symbol_settings::SymbolBulkUpdateResult>>([s = symbols(f)] {
                 return s->bulkUpdateRolloverMappings(QJsonArray{SymbolWriteBodies::rolloverItem(
                     2, QStringLiteral("GOLD"), QStringLiteral("GOLDM"), QStringLiteral("monthly"))});
             });
         },
         [](ContractFixture& f) { return f.get(kSymbols + QStringLiteral("/rollover-mappings")); }},
        {"GET /admin/indian-market/session/status",
         "GET",
         QStringLiteral("/api/v1/admin/indian-market/session/status"),
         [](ContractFixture& f) {
             // The data source is made inside the capture list, so the lambda owns the sole
             // reference and keeps it alive for as long as the call exists.
             return contractCall<Result<symbol_settings::IndianMarketSessionStatus>>(
                 [s = std::make_shared<symbol_settings::IndianMarketSessionRemoteDataSourceImpl>(
                      f.requests().apiType(), f.requests().api())] { return s->fetchStatus(); });
         },
         {},
         {test::kReadMessage},
         {},
         [](ContractFixture& f) {
             // Two tokens are posted one after the other, so the status is read from a session
             // that has been set and then set again. The order counts, since tok-0 is the later of
             // the two.
             f.send(QStringLiteral("POST"), QStringLiteral("/api/v1/admin/indian-market/session"),
                    QJsonObject{{"request_token", "tok-1"}});
             f.send(QStringLiteral("POST"), QStringLiteral("/api/v1/admin/indian-market/session"),
                    QJsonObject{{"request_token", "tok-0"}});
         }},
        {"POST /admin/indian-market/session",
         "POST",
         QStringLiteral("/api/v1/admin/indian-market/session"),
         [](ContractFixture& f) {
             // Uses a token of its own, different from the two in the row above, so the status
             // read afterwards cannot pass on a value left by that setup.
             return contractCall<Result<QString>>(
                 [s = std::make_shared<symbol_settings::IndianMarketSessionRemoteDataSourceImpl>(f.requests().apiType(),
                                                                                                 f.requests().api())] {
                     return s->updateSession(QStringLiteral("tok-2"));
                 });
         },
         [](ContractFixture& f) { return f.get(QStringLiteral("/api/v1/admin/indian-market/session/status")); },
         {test::kWriteMessage}},
    });
}

// Groups are addressed by exchange and group id in the path, and trade settings by a list of ids
// or a single one. The group ids and exchange ids are text for the group source and numbers for
// the trade source, so the same exchange appears as "2" in one and 2 in the other.
TEST_F(MarketSetupContract, GroupsAndTradeSettings) {
    using trade_settings::GroupRemoteDataSourceImpl;
    using trade_settings::TradeSettingsRemoteDataSourceImpl;
    const auto groups = [](ContractFixture& f) {
        return std::make_shared<GroupRemoteDataSourceImpl>(f.requests().apiType(), f.requests().api());
    };
    const auto trade = [](ContractFixture& f) {
        return std::make_shared<TradeSettingsRemoteDataSourceImpl>(f.requests().apiType(), f.requests().api());
    };
    // The read-back for group writes asks for up to 100 groups, the same limit the client's list
    // call passes, so a new group appears in the page that is compared.
    const auto mcxGroups = [](ContractFixture& f) { return f.get(kGroups + QStringLiteral("/2/groups?limit=100")); };
    checkAll({
        {"GET /admin/groups/overview",
         "GET",
         kGroups + QStringLiteral("/overview"),
         [groups](ContractFixture& f) {
             return contractCall<Result<QList<trade_settings::Group>>>([s = groups(f)] { return s->getGroups(); });
         },
         {},
         {test::kReadMessage, "data.items[].groups[].exchange_id: a group is read under its exchange's item"}},
        {"GET /admin/groups/{exchange}/groups",
         "GET",
         kGroups + QStringLiteral("/2/groups"),
         [groups](ContractFixture& f) {
             // The id selects the exchange in the path, while the name MCX goes along as a
             // separate argument. Both must belong to the same exchange.
             return contractCall<Result<QList<trade_settings::Group>>>(
                 [s = groups(f)] { return s->getGroupsForExchange(QStringLiteral("2"), QStringLiteral("MCX"), 100); });
         },
         {},
         {test::kReadMessage}},
        {"POST /admin/groups/{exchange}/groups",
         "POST",
         kGroups + QStringLiteral("/2/groups"),
         [groups](ContractFixture& f) {
             // The last two arguments are neighbouring booleans, given here as false and true, so
             // exchanging them would change what is saved. The update below passes true for both,
             // which would not reveal a swap.
             return contractCall<Result<bool>>(
                 [s = groups(f)] { return s->addGroup(QStringLiteral("2"), QStringLiteral("MCX_5X"), false, true); });
         },
         mcxGroups,
         {test::kWriteMessage, test::kSavedEcho}},
        {"PUT /admin/groups/{exchange}/groups/{group}",
         "PUT",
         kGroups + QStringLiteral("/2/groups/202"),
         [groups](ContractFixture& f) {
             return contractCall<Result<QString>>([s = groups(f)] {
                 return s->updateGroup(QStringLiteral("2"), QStringLiteral("202"), QStringLiteral("MCX_3X"), true,
                                       true);
             });
         },
         mcxGroups,
         {test::kSavedEcho}},
        {"DELETE /admin/groups/{exchange}/groups/{group}", "DELETE", kGroups + QStringLiteral("/2/groups/202"),
         [groups](ContractFixture& f) {
             // Deletes the group that the update row edits. The symbol rows below use group 201
             // instead, so they do not need 202 to exist.
             return contractCall<Result<QString>>(
                 [s = groups(f)] { return s->deleteGroup(QStringLiteral("2"), QStringLiteral("202")); });
         },
         mcxGroups},
        {"GET /admin/groups/{exchange}/groups/{group}/symbols",
         "GET",
         kGroups + QStringLiteral("/2/groups/201/symbols"),
         [groups](ContractFixture& f) {
             return contractCall<Result<QList<trade_settings::GroupSymbol>>>(
                 [s = groups(f)] { return s->getGroupSymbols(QStringLiteral("2"), QStringLiteral("201")); });
         },
         {},
         {test::kReadMessage, test::kPageNumberEcho, test::kPageSizeEcho, test::kTotalCount},
         {"?limit: sent beside pageSize with the same value; the server pages by pageSize"}},
        {"PUT /admin/groups/{exchange}/groups/{group}/symbols/{symbol}",
         "PUT",
         kGroups + QStringLiteral("/2/groups/201/symbols/{symbol}"),
         [groups](ContractFixture& f) {
             return contractCall<Result<QString>>([s = groups(f)] {
                 // The first symbol of the group is fetched and edited, so the fields left alone
                 // go back as the server gave them, and its id completes the path. On an empty
                 // group, value(0) would give a default symbol with no real id.
                 trade_settings::GroupSymbol symbol =
                     runTaskValue(s->getGroupSymbols(QStringLiteral("2"), QStringLiteral("201"))).value(0);
                 symbol.type = QStringLiteral("LOT");
                 // The lots and quantities are kept in step at 100 to the lot: 7 lots and 700, 3
                 // lots and 300. The break-up size also stays below the maximum. Changing one
                 // number of a pair alone would make the record contradict itself.
                 symbol.lotMax = 7;
                 symbol.quantityMax = 700;
                 symbol.breakUpLot = 3;
                 symbol.breakQuantity = 300;
                 return s->updateGroupSymbol(symbol);
             });
         },
         [](ContractFixture& f) { return f.get(kGroups + QStringLiteral("/2/groups/201/symbols?pageSize=500")); },
         {},
         {"symbol_name: the symbol is named by its id in the path"}},
        {"GET /admin/trade-settings/exchanges",
         "GET",
         kTrade + QStringLiteral("/exchanges"),
         [trade](ContractFixture& f) {
             // Yields a plain list and not a page, so the paging details of the reply are lost on
             // the way; the symbols reader below returns a paged result instead.
             return contractCall<Result<QList<trade_settings::TradeSetting>>>(
                 [s = trade(f)] { return s->getTradeSettings(1, 100, QString()); });
         },
         {},
         {test::kReadMessage, test::kSuccessByStatus,
          "data.hasNextPage: the seed's rows fit one page, so the page the flag asks for next holds none",
          test::kPageNumberEcho, test::kPageSizeEcho, test::kTotalCount,
          "data.totalRecords: the same count as totalRecordCount, said twice"}},
        {"GET /admin/trade-settings/exchanges/{id}/symbols",
         "GET",
         kTrade + QStringLiteral("/exchanges/2/symbols"),
         [trade](ContractFixture& f) {
             return contractCall<Result<PagedListResult<trade_settings::TradeSetting>>>(
                 [s = trade(f)] { return s->getTradeSettingsSymbols(2, 1, QString()); });
         },
         {},
         {test::kReadMessage, test::kSuccessByStatus, test::kPageNumberEcho, test::kPageSizeEcho,
          "data.totalRecords: the same count as totalRecordCount, said twice",
          "data.records[].id: the same id as symbol_id, which the client reads",
          "data.records[].market_kind: a symbol's rows are read under its exchange's kind"}},
        {"PUT /admin/trade-settings/exchanges/bulk", "PUT", kTrade + QStringLiteral("/exchanges/bulk"),
         [trade](ContractFixture& f) {
             return contractCall<Result<trade_settings::TradeSettingsBulkUpdateResult>>([s = trade(f)] {
                 // The values set belong to the types named: percentages for a PERCENTAGE margin
                 // and a per-lot charge for LOT brokerage. The normal and carried margins differ,
                 // 12 and 20, so one cannot stand in for the other unnoticed.
                 trade_settings::TradeSettingsUpdatePayload payload;
                 payload.marginType = QStringLiteral("PERCENTAGE");
                 payload.marginPct = 12;
                 payload.cfMarginPct = 20;
                 payload.brokerageType = QStringLiteral("LOT");
                 payload.brokerageLot = 45;
                 payload.leverage = QStringLiteral("01:10");
                 payload.tradeSeconds = 30;
                 // The two lists are exchange ids and symbol ids. Filling the first and leaving
                 // the second empty is what goes with the exchanges route of this row.
                 return s->updateTradeSettings(payload, {2}, {});
             });
         },
         [](ContractFixture& f) { return f.get(kTrade + QStringLiteral("/exchanges?pageSize=100")); }},
        {"PUT /admin/trade-settings/symbols/bulk", "PUT", kTrade + QStringLiteral("/symbols/bulk"),
         [trade](ContractFixture& f) {
             return contractCall<Result<trade_settings::TradeSettingsBulkUpdateResult>>([s = trade(f)] {
                 trade_settings::TradeSettingsUpdatePayload payload;
                 // The other pair of types from the exchange row: fixed amounts for the margin and
                 // a turnover rate for brokerage. Between them, the two rows cover both ways of
                 // filling the payload.
                 payload.marginType = QStringLiteral("AMOUNT");
                 payload.marginAmt = 6000;
                 payload.cfMarginAmt = 12000;
                 payload.brokerageType = QStringLiteral("TURNOVER");
                 payload.brokerageTurnover = 0.03;
                 payload.tradeSeconds = 15;
                 // The same method as above with the lists reversed: no exchange and symbol 1,
                 // which goes with the symbols route.
                 return s->updateTradeSettings(payload, {}, {1});
             });
         },
         [](ContractFixture& f) { return f.get(kTrade + QStringLiteral("/exchanges/2/symbols?pageSize=100")); }},
        {"PUT /admin/trade-settings/symbols/{id}",
         "PUT",
         kTrade + QStringLiteral("/symbols/4"),
         [trade](ContractFixture& f) {
             // The client gets no data back from this save, just success or failure, so the stored
             // numbers can be seen only in the read-back. That one lists exchange 1, so symbol 4
             // has to belong to it.
             return contractCall<Result<Unit>>([s = trade(f)] {
                 return s->saveSymbol(trade_settings::SymbolInterestOverridePayload{9.5, 3}.toJson(), 4);
             });
         },
         [](ContractFixture& f) { return f.get(kTrade + QStringLiteral("/exchanges/1/symbols?pageSize=100")); },
         {test::kWriteMessage}},
        {"PUT /admin/trade-settings/exchanges/{id}",
         "PUT",
         kTrade + QStringLiteral("/exchanges/1"),
         [trade](ContractFixture& f) {
             return contractCall<Result<Unit>>([s = trade(f)] {
                 // The payload is built from the exchange's present settings, so they are read and
                 // waited for first. Unlike the symbol edit, there is no fallback to the first
                 // row: if exchange 1 is missing, a default setting is used. The loop variable
                 // hides the captured data source until the loop ends.
                 const QList<trade_settings::TradeSetting> all = runTaskValue(s->getTradeSettings(1, 100, QString()));
                 trade_settings::TradeSetting nse;
                 for (const trade_settings::TradeSetting& s : all)
                     if (s.exchangeId == 1)
                         nse = s;
                 // Two of the four values are given and two are left as empty optionals, so the
                 // row covers a save with part of the fields unset. The id 1 is passed again as
                 // the target and must match the setting picked above.
                 return s->saveExchange(trade_settings::EquityExchangeTradeSettingsPayload::build(
                                            nse, {0.02, 0.04, std::nullopt, std::nullopt}),
                                        1);
             });
         },
         [](ContractFixture& f) { return f.get(kTrade + QStringLiteral("/exchanges?pageSize=100")); },
         {test::kWriteMessage}},
    });
}

} // namespace
} // namespace brakenvale
