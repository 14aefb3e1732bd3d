// What the market status stream is told: every administrative save that opens or closes an
// exchange (a settlement halt and the next period's start, an exchange's saved status or switch,
// a holiday of today, a session slot, an exchange created or deleted), and the clock passing a
// session's edge or a holiday's start or end, sends one "market_status.updated" naming the
// exchanges that changed and listing every exchange open or closed as the order check has it; a
// save or an edge that opens or closes nothing sends none.
#include "sandbox/account_stream.h"
#include "sandbox/bhav_copy_routes.h"
#include "sandbox/exchange_admin_routes.h"
#include "sandbox/market_status_clock.h"
#include "sandbox/sandbox_server.h"
#include "sandbox/settlement_routes.h"
#include "sandbox/trading_engine.h"
#include "tests/sandbox/sandbox_json_call.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace brakenvale::test {
namespace {

// A Wednesday, 11:30 in India.
const QDateTime kNow(QDate(2026, 1, 7), QTime(6, 0), Qt::UTC);

QStringList namesOf(const QJsonArray& entries) {
    QStringList out;
    for (const QJsonValue& entry : entries)
        out.append(entry.toObject().value("name").toString());
    return out;
}

class MarketStatusStreamTest : public SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        engine = sandbox::TradingEngine::of(server());
        ASSERT_NE(engine, nullptr);
        engine->setClock([] { return kNow; });
        engine->setPriceSource([](const QString&) -> std::optional<sandbox::EngineQuote> {
            return sandbox::EngineQuote{1000, 1001};
        });
        sandbox::AccountStream* stream = sandbox::AccountStream::of(server());
        ASSERT_NE(stream, nullptr);
        QObject::connect(stream, &sandbox::AccountStream::published, stream,
                         [this](const QString& channel, const QJsonObject& message) {
                             if (channel == u"market_status")
                                 told.append(message);
                         });
    }
    void TearDown() override {
        finishRequestsInFlight(nam);
        SandboxFixture::TearDown();
    }
    SandboxJsonAnswer call(const char* method, const QString& path, const QString& user, const QJsonObject& body = {}) {
        const QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        return runTask(
                   sandboxJsonSend(nam, QString::fromLatin1(method), QUrl(baseUrl().toString() + path), bytes, user))
            .value_or(SandboxJsonAnswer{});
    }
    QStringList openNow() {
        return namesOf(call("GET", "/api/v1/admin/exchanges?pageSize=100&open_only=true", "superadmin")
                           .data()
                           .value("records")
                           .toArray());
    }
    // Carries out a save as the super administrator and answers what the stream was told of it:
    // one entry per event, its changes as "NAME FROM>TO" joined by commas. Each event lists the
    // exchanges as the open-only list (the order check's) has them now.
    QStringList save(const char* method, const QString& path, const QJsonObject& body = {},
                     const QString& user = QStringLiteral("superadmin"), int status = 200) {
        told.clear();
        const SandboxJsonAnswer answer = call(method, path, user, body);
        EXPECT_EQ(answer.status, status) << answer.message().toStdString();
        return toldSinceCleared();
    }
    // The engine's clock moved to `at` (as the hours pass): what the stream was told of it, as
    // `save` answers it, the reason of each event in `reasons`.
    QStringList passTo(const QDateTime& at, QStringList* reasons = nullptr) {
        told.clear();
        engine->setClock([at] { return at; });
        if (reasons)
            for (const QJsonObject& event : told)
                reasons->append(event.value("data").toObject().value("reason").toString());
        return toldSinceCleared();
    }
    QStringList toldSinceCleared() {
        const QList<QJsonObject> events = std::exchange(told, {});
        QStringList out;
        for (const QJsonObject& event : events) {
            EXPECT_EQ(event.value("event").toString(), u"market_status.updated");
            const QJsonObject data = event.value("data").toObject();
            EXPECT_FALSE(data.value("reason").toString().isEmpty());
            EXPECT_TRUE(QDateTime::fromString(data.value("at").toString(), Qt::ISODateWithMs).isValid());
            EXPECT_EQ(namesOf(data.value("open").toArray()), openNow());
            QStringList changes;
            for (const QJsonValue& change : data.value("changed").toArray())
                changes.append(QStringLiteral("%1 %2>%3")
                                   .arg(change["name"].toString(), change["from"].toString(), change["to"].toString()));
            out.append(changes.join(u','));
        }
        return out;
    }
    qint64 firstSlotOf(int exchangeId) {
        return call("GET", QStringLiteral("/api/v1/admin/exchanges/%1/session-slots").arg(exchangeId), "superadmin")
            .body.value("data")
            .toArray()
            .first()
            .toObject()
            .value("id")
            .toInteger();
    }

    sandbox::TradingEngine* engine = nullptr;
    QNetworkAccessManager nam;
    QList<QJsonObject> told;
};

TEST_F(MarketStatusStreamTest, AnExchangesSavedStatusHolidaysAndSlotsAreToldWhenTheyOpenOrCloseIt) {
    const QStringList mcxClosed{QStringLiteral("MCX OPEN>CLOSED")};
    const QStringList mcxOpened{QStringLiteral("MCX CLOSED>OPEN")};
    const QString mcx = QStringLiteral("/api/v1/admin/exchanges/2");

    EXPECT_EQ(save("PUT", mcx, {{"status", "CLOSED"}}), mcxClosed);
    EXPECT_EQ(save("PUT", mcx, {{"status", "CLOSED"}}), QStringList()) << "closed already";
    EXPECT_EQ(save("PUT", mcx, {{"status", "OPEN"}}), mcxOpened);
    EXPECT_EQ(save("PUT", mcx, {{"is_active", false}}), mcxClosed);
    EXPECT_EQ(save("PUT", mcx, {{"is_active", true}}), mcxOpened);
    EXPECT_EQ(save("PUT", mcx, {{"status", "CLOSED"}}, QStringLiteral("client"), 403), QStringList())
        << "a refused save changes nothing";

    // A holiday of another day closes nothing now; one of today does, until it is deleted.
    const QDateTime indiaToday(kNow.toOffsetFromUtc(19'800).date(), QTime(0, 0), Qt::OffsetFromUTC, 19'800);
    const auto holiday = [](const QDateTime& start) {
        return QJsonObject{{"name", "Makar Sankranti"},
                           {"start_at_utc", start.toString(Qt::ISODate)},
                           {"end_at_utc", start.addSecs(86'399).toString(Qt::ISODate)}};
    };
    EXPECT_EQ(save("POST", mcx + "/holidays", holiday(indiaToday.addDays(7)), QStringLiteral("superadmin"), 201),
              QStringList());
    EXPECT_EQ(save("POST", mcx + "/holidays", holiday(indiaToday), QStringLiteral("superadmin"), 201), mcxClosed);
    qint64 todays = 0;
    for (const QJsonValue& h : call("GET", mcx + "/holidays", "superadmin").body.value("data").toArray())
        if (h["holiday_date"].toString() == indiaToday.date().toString(Qt::ISODate))
            todays = h["id"].toInteger();
    ASSERT_GT(todays, 0);
    EXPECT_EQ(save("DELETE", QStringLiteral("/api/v1/admin/exchanges/holidays/%1").arg(todays)), mcxOpened);

    // MCX's one slot moved off today (a Wednesday), and back.
    const QString slot = QStringLiteral("/api/v1/admin/exchanges/session-slots/%1").arg(firstSlotOf(2));
    const auto slotOn = [](const char* days) {
        return QJsonObject{{"open_days", days}, {"start_time", "00:00"}, {"end_time", "23:59"}, {"is_active", true}};
    };
    EXPECT_EQ(save("PUT", slot, slotOn("MON,TUE")), mcxClosed);
    EXPECT_EQ(save("PUT", slot, slotOn("MON,TUE,THU")), QStringList()) << "still not today";
    EXPECT_EQ(save("PUT", slot, slotOn("MON,TUE,WED,THU,FRI,SAT,SUN")), mcxOpened);

    // An exchange created trading round the clock opens; deleted, it trades no more.
    const QStringList created = save("POST", QStringLiteral("/api/v1/admin/exchanges"),
                                     {{"name", "NCDEX"},
                                      {"open_days", "MON,TUE,WED,THU,FRI,SAT,SUN"},
                                      {"open_time", "00:00"},
                                      {"close_time", "23:59"}});
    EXPECT_EQ(created, QStringList{QStringLiteral("NCDEX CLOSED>OPEN")});
    qint64 ncdex = 0;
    for (const QJsonValue& record : call("GET", "/api/v1/admin/exchanges?pageSize=100&search=NCDEX", "superadmin")
                                        .data()
                                        .value("records")
                                        .toArray())
        ncdex = record["id"].toInteger();
    ASSERT_GT(ncdex, 0);
    EXPECT_EQ(save("DELETE", QStringLiteral("/api/v1/admin/exchanges/%1").arg(ncdex), {{"remark", "Unused"}}),
              QStringList{QStringLiteral("NCDEX OPEN>CLOSED")});
}

TEST_F(MarketStatusStreamTest, ASettlementHaltClosesAndTheMarketsStartOpensAgain) {
    const qint64 period = sandbox::settlementDeskPeriods(server()).last().id;
    const QJsonObject halt{{"settlement_period_id", period}, {"exchange_ids", QJsonArray{2}}};
    EXPECT_EQ(save("POST", QStringLiteral("/api/v1/admin/settlement/halt"), halt),
              QStringList{QStringLiteral("MCX OPEN>CLOSED")});
    EXPECT_EQ(
        call("POST", "/api/v1/orders", "client", {{"symbol", "GOLD"}, {"order_type", "MARKET"}, {"lots", 1}}).status,
        422)
        << "the order check agrees";
    EXPECT_EQ(save("POST", QStringLiteral("/api/v1/admin/settlement/halt"), halt), QStringList()) << "halted already";

    sandbox::loadBhavCopyPrices(server(), QStringLiteral("MCX"), sandbox::settlementDeskPeriods(server()).last().start);
    sandbox::setSettlementRunPace(server(), 0, 0);
    const SandboxJsonAnswer queued = call("POST", "/api/v1/admin/settlement/run-async", "admin",
                                          {{"settlement_period_id", period}, {"exchange_ids", QJsonArray{2}}});
    ASSERT_EQ(queued.status, 200) << queued.message().toStdString();
    const SandboxJsonAnswer run =
        call("GET", QStringLiteral("/api/v1/admin/settlement/runs/%1").arg(queued.data().value("run_id").toInteger()),
             "admin");
    const qint64 next = run.data().value("result").toObject().value("new_settlement_period_id").toInteger();
    ASSERT_GT(next, 0) << run.data().value("error_message").toString().toStdString();
    EXPECT_EQ(save("POST", QStringLiteral("/api/v1/admin/settlement/period-open"), {{"settlement_period_id", next}}),
              QStringList{QStringLiteral("MCX CLOSED>OPEN")});
}

// MCX trades Wednesdays and Thursdays from 09:15 to 15:30 India time (its last minute included),
// and Thursday is a holiday. The clock passing each edge tells the stream exactly when the order
// check turns, and the next edge is armed from what the last edge or save left.
TEST_F(MarketStatusStreamTest, TheClockPassingASessionsEdgeOrAHolidaysEndIsToldAsTheOrderCheckTurns) {
    const sandbox::MarketStatusClock* clock = sandbox::MarketStatusClock::of(server());
    ASSERT_NE(clock, nullptr);
    sandbox::ExchangeAdminDesk* desk = sandbox::exchangeAdminDesk(server());
    ASSERT_NE(desk, nullptr);
    // MCX alone keeps sessions; an exchange without any trades round the clock.
    for (sandbox::ExchangeAdminDesk::Slot& other : desk->slots)
        if (other.exchangeId != 2)
            other.active = false;
    const auto armedFor = [clock] { return clock->nextEdge().value_or(QDateTime()).toString(Qt::ISODate); };
    const QDate wednesday = kNow.toOffsetFromUtc(19'800).date();
    const auto india = [wednesday](int days, int hour, int minute, int second = 0) {
        return QDateTime(wednesday.addDays(days), QTime(hour, minute, second), Qt::OffsetFromUTC, 19'800).toUTC();
    };
    const auto takesOrders = [this] {
        const int status =
            call("POST", "/api/v1/orders", "client", {{"symbol", "GOLD"}, {"order_type", "MARKET"}, {"lots", 1}})
                .status;
        EXPECT_TRUE(status == 200 || status == 201 || status == 422) << status;
        return status != 422;
    };
    const QString slot = QStringLiteral("/api/v1/admin/exchanges/session-slots/%1").arg(firstSlotOf(2));
    EXPECT_EQ(save("PUT", slot,
                   {{"open_days", "WED,THU"}, {"start_time", "09:15"}, {"end_time", "15:30"}, {"is_active", true}}),
              QStringList())
        << "open at 11:30 either way";
    EXPECT_EQ(armedFor(), india(0, 15, 31).toString(Qt::ISODate)) << "armed for the session's end";
    EXPECT_EQ(save("POST", "/api/v1/admin/exchanges/2/holidays",
                   {{"name", "Thursday"},
                    {"start_at_utc", india(1, 0, 0).toString(Qt::ISODate)},
                    {"end_at_utc", india(1, 23, 59, 59).toString(Qt::ISODate)}},
                   QStringLiteral("superadmin"), 201),
              QStringList());

    const QStringList closed{QStringLiteral("MCX OPEN>CLOSED")};
    const QStringList opened{QStringLiteral("MCX CLOSED>OPEN")};
    struct Step {
        const char* what;
        QDateTime at;
        QStringList told;
        QString reason;
        bool open;
    };
    const Step before[] = {
        {"the session's last minute", india(0, 15, 30, 59), {}, {}, true},
        {"the minute after it", india(0, 15, 31), closed, QStringLiteral("SESSION_END"), false},
        {"again at the same moment", india(0, 15, 31), {}, {}, false},
        {"Thursday's session start on a holiday", india(1, 9, 15), {}, {}, false},
    };
    for (const Step& step : before) {
        SCOPED_TRACE(step.what);
        QStringList reasons;
        EXPECT_EQ(passTo(step.at, &reasons), step.told);
        EXPECT_EQ(reasons, step.told.isEmpty() ? QStringList() : QStringList{step.reason});
        EXPECT_EQ(takesOrders(), step.open);
    }
    EXPECT_EQ(armedFor(), india(1, 15, 31).toString(Qt::ISODate));

    // Round the clock again: the holiday alone keeps it closed, until it ends.
    EXPECT_EQ(save("PUT", slot,
                   {{"open_days", "MON,TUE,WED,THU,FRI,SAT,SUN"},
                    {"start_time", "00:00"},
                    {"end_time", "23:59"},
                    {"is_active", true}}),
              QStringList());
    // The holiday's end is its last second, 23:59:59, which it keeps closed to its end.
    EXPECT_EQ(armedFor(), india(2, 0, 0).toString(Qt::ISODate)) << "re-armed for the holiday's end by the save";
    EXPECT_EQ(passTo(india(1, 23, 59, 59)), QStringList());
    EXPECT_FALSE(takesOrders()) << "in the holiday's last second";
    EXPECT_EQ(passTo(india(1, 23, 59, 59).addMSecs(999)), QStringList());
    EXPECT_FALSE(takesOrders()) << "at the end of its last second";
    QStringList reasons;
    EXPECT_EQ(passTo(india(2, 0, 0), &reasons), opened);
    EXPECT_EQ(reasons, QStringList{QStringLiteral("SESSION_START")});
    EXPECT_TRUE(takesOrders());
}

// The market status control lists every exchange as the order check has it: one halted for its
// settlement or on a holiday among the closed ones, beside the one it closed.
TEST_F(MarketStatusStreamTest, TheMarketStatusControlListsTheExchangesAsTheOrderCheckHasThem) {
    ASSERT_EQ(call("POST", "/api/v1/admin/settlement/halt", "superadmin",
                   {{"settlement_period_id", sandbox::settlementDeskPeriods(server()).last().id},
                    {"exchange_ids", QJsonArray{2}}})
                  .status,
              200);
    const QDateTime indiaToday(kNow.toOffsetFromUtc(19'800).date(), QTime(0, 0), Qt::OffsetFromUTC, 19'800);
    ASSERT_EQ(call("POST", "/api/v1/admin/exchanges/3/holidays", "superadmin",
                   {{"name", "Closed"},
                    {"start_at_utc", indiaToday.toString(Qt::ISODate)},
                    {"end_at_utc", indiaToday.addSecs(86'399).toString(Qt::ISODate)}})
                  .status,
              201);
    told.clear();
    ASSERT_EQ(call("POST", "/api/v1/test/market-status?exchange=NSE&open=false", "superadmin").status, 200);
    ASSERT_EQ(told.size(), 1);
    const QJsonObject data = told.first().value("data").toObject();
    EXPECT_EQ(namesOf(data.value("closed").toArray()),
              (QStringList{QStringLiteral("NSE"), QStringLiteral("MCX"), QStringLiteral("COMEX")}));
    EXPECT_EQ(namesOf(data.value("open").toArray()), openNow());
    EXPECT_EQ(namesOf(data.value("open").toArray()), QStringList{QStringLiteral("BINARY")});
    const QJsonArray changed = data.value("changed").toArray();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().toObject(),
              (QJsonObject{{"exchangeId", 1}, {"name", "NSE"}, {"from", "OPEN"}, {"to", "CLOSED"}}));
    EXPECT_EQ(data.value("reason").toString(), u"SESSION_END");
    EXPECT_EQ(data.value("open").toArray().first().toObject().keys(),
              (QStringList{QStringLiteral("exchangeId"), QStringLiteral("isActive"), QStringLiteral("name"),
                           QStringLiteral("timezone")}));
}

} // namespace
} // namespace brakenvale::test
