// The sandbox counts the market's days, India's, whatever zone the machine is in: the days a
// position has been open, the binary report's open week and the open settlement week read the
// same on a machine west of UTC, on it, or far east of it, and at an hour when UTC's day is another.
#include "sandbox/sandbox_accounts.h"
#include "sandbox/trading_engine.h"
#include "tests/sandbox/sandbox_json_call.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"
#include "tests/support/zone_for_test.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTime>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace brakenvale::test {
namespace {

const char* const kZones[] = {"UTC", "America/Los_Angeles", "Pacific/Kiritimati"};

// An India wall-clock moment, as an instant.
QDateTime india(const QDate& day, const QTime& time) {
    return QDateTime(day, time, Qt::OffsetFromUTC, 19'800).toUTC();
}

class SandboxMarketDayTest : public SandboxFixture {
protected:
    void SetUp() override {
        SandboxFixture::SetUp();
        engine = sandbox::TradingEngine::of(server());
        ASSERT_NE(engine, nullptr);
        engine->setPriceSource([](const QString&) -> std::optional<sandbox::EngineQuote> {
            return sandbox::EngineQuote{1000, 1001};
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
    // The client (profile 5) buys a lot of GOLD at the engine's clock `at`.
    void buyGoldAt(const QDateTime& at) {
        engine->setClock([at] { return at; });
        const SandboxJsonAnswer answer =
            call("POST", "/api/v1/orders", "client",
                 {{"symbol", "GOLD"}, {"side", "BUY"}, {"order_type", "MARKET"}, {"lots", 1}});
        EXPECT_EQ(answer.status, 200) << answer.message().toStdString();
    }

    QNetworkAccessManager nam;
    sandbox::TradingEngine* engine = nullptr;
};

// A position opened on Monday just after India's midnight and read late on Wednesday, India
// time, has been open two market days in every zone (in each of these zones the machine's own
// calendar counts three).
TEST_F(SandboxMarketDayTest, APositionsDaysAreCountedInMarketDays) {
    const QDate monday(2026, 6, 15);
    for (const char* zone : kZones) {
        SCOPED_TRACE(zone);
        const ZoneForTest inZone{QByteArray(zone)};
        buyGoldAt(india(monday, QTime(0, 30)));
        const QDateTime wednesdayLate = india(monday.addDays(2), QTime(23, 0));
        engine->setClock([wednesdayLate] { return wednesdayLate; });
        const QJsonArray records = call("GET", "/api/v1/admin/script-position-tracking?profile_id=5", "admin")
                                       .data()
                                       .value("records")
                                       .toArray();
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records.first()["days"].toInt(-1), 2);
    }
}

// The binary report's open bill period is the market's week (Monday to Sunday, India days) of
// the sandbox's clock: India's Monday at 02:00 is Sunday in UTC and west of it, and India's
// Sunday at 23:00 is Monday far east of UTC.
TEST_F(SandboxMarketDayTest, TheBinaryReportsBillPeriodIsTheMarketsWeek) {
    const QDate monday(2026, 6, 15);
    const QDateTime moments[] = {india(monday, QTime(2, 0)), india(monday.addDays(6), QTime(23, 0))};
    for (const char* zone : kZones) {
        const ZoneForTest inZone{QByteArray(zone)};
        for (const QDateTime& at : moments) {
            SCOPED_TRACE(std::string(zone) + " " + at.toString(Qt::ISODate).toStdString());
            engine->setClock([at] { return at; });
            const QJsonObject period =
                call("GET", "/api/v1/reports/binary/children/pnl", "master").data().value("bill_period").toObject();
            EXPECT_EQ(period.value("from").toString(), monday.toString(Qt::ISODate));
            EXPECT_EQ(period.value("to").toString(), monday.addDays(6).toString(Qt::ISODate));
        }
    }
}

// A sandbox started on India's Monday before 05:30 (still Sunday in UTC) opens that Monday's
// settlement week, and one started late on India's Sunday (Monday in UTC) opens Sunday's week.
TEST_F(SandboxMarketDayTest, TheOpenSettlementWeekIsTheMarketsWeekItStartsIn) {
    const QDate monday(2026, 6, 15);
    const QDateTime moments[] = {india(monday, QTime(2, 0)), india(monday.addDays(6), QTime(23, 0))};
    for (const QDateTime& at : moments) {
        SCOPED_TRACE(at.toString(Qt::ISODate).toStdString());
        const sandbox::SandboxClockShift shifted(at.toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch());
        ASSERT_TRUE(restartServer());
        const QJsonObject current = call("GET", "/api/v1/admin/settlement/period/current", "superadmin").data();
        EXPECT_EQ(current.value("period_start").toString(), monday.toString(Qt::ISODate));
        EXPECT_EQ(current.value("period_end").toString(), monday.addDays(6).toString(Qt::ISODate));
    }
}

} // namespace
} // namespace brakenvale::test
