// The day a route puts something in is the market's (India time, UTC + 5:30) whatever zone the
// machine runs in: the books' day ranges, the dashboard's and the volume report's days, the days a
// position is held, the binary report's bill week and the typed times of a manual trade. Each case
// is an instant just before or just after an India midnight, read on machines whose own calendar
// is another day then.
#include "sandbox/sandbox_accounts.h"
#include "sandbox/trading_engine.h"
#include "tests/sandbox/sandbox_json_call.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_fixture.h"
#include "tests/support/zone_for_test.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTime>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace brakenvale::test {
namespace {

struct MarketDayCase {
    const char* zone;
    QDateTime at;     // UTC
    QDate marketDay;  // its day in India
    QDate marketNext; // the India day a minute later
};

void PrintTo(const MarketDayCase& c, std::ostream* out) {
    *out << c.zone << " at " << c.at.toString(Qt::ISODate).toStdString();
}

// Sunday 3 January 2027, 23:59:30 in India (Monday morning in Kiritimati), and Monday 4 January,
// 00:00:30 in India (still Sunday in Los Angeles and in UTC).
const QDateTime kBeforeMidnight(QDate(2027, 1, 3), QTime(18, 29, 30), Qt::UTC);
const QDateTime kAfterMidnight(QDate(2027, 1, 3), QTime(18, 30, 30), Qt::UTC);
const QDate kSunday(2027, 1, 3);
const QDate kMonday(2027, 1, 4);

class SandboxMarketDayTest : public SandboxFixture, public ::testing::WithParamInterface<MarketDayCase> {
protected:
    void SetUp() override {
        zone.emplace(QByteArray(GetParam().zone));
        SandboxFixture::SetUp();
        engine = sandbox::TradingEngine::of(server());
        engine->setPriceSource([](const QString& symbol) -> std::optional<sandbox::EngineQuote> {
            if (symbol != u"GOLD")
                return std::nullopt;
            return sandbox::EngineQuote{1000, 1001};
        });
        engine->setClock([this] { return clock; });
    }
    void TearDown() override {
        engine->setClock({});
        SandboxFixture::TearDown();
        zone.reset();
    }
    SandboxJsonAnswer call(const char* method, const QString& path, const QString& user, const QJsonObject& body = {}) {
        const QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
        return runTask(
                   sandboxJsonSend(nam, QString::fromLatin1(method), QUrl(baseUrl().toString() + path), bytes, user))
            .value_or(SandboxJsonAnswer{});
    }
    int order(const char* side) {
        return call("POST", "/api/v1/orders", "client",
                    {{"symbol", "GOLD"}, {"side", side}, {"order_type", "MARKET"}, {"lots", 1}})
            .status;
    }
    qsizetype records(const QString& path, const QString& user = QStringLiteral("client")) {
        return call("GET", path, user).data().value("records").toArray().size();
    }
    // A day range of a query, "yyyy-MM-dd" both ends.
    static QString days(const char* from, const char* to, QDate day) {
        const QString text = day.toString(Qt::ISODate);
        return QStringLiteral("&%1=%2&%3=%2").arg(QLatin1String(from), text, QLatin1String(to));
    }

    std::optional<ZoneForTest> zone;
    sandbox::TradingEngine* engine = nullptr;
    QDateTime clock;
    QNetworkAccessManager nam;
};

// A round trip ten seconds before the instant and a position opened at it, a refused order at it:
// every book and report counts them on the India day of the instant, none on the day before or
// after, and the days held turn with the India midnight.
TEST_P(SandboxMarketDayTest, BooksAndReportsCountTheMarketsDay) {
    const MarketDayCase& c = GetParam();
    const QDate day = c.marketDay;
    clock = c.at.addSecs(-10);
    ASSERT_EQ(order("BUY"), 200);
    clock = c.at;
    ASSERT_EQ(order("SELL"), 200);
    ASSERT_EQ(order("BUY"), 200);
    sandbox::EngineOrderRequest refused;
    refused.profileId = 5;
    refused.symbol = QStringLiteral("GOLD");
    refused.side = sandbox::EngineOrderSide::buy;
    refused.type = sandbox::EngineOrderType::limit; // without a price
    refused.lots = 1;
    const sandbox::EngineResult rejected = engine->place(refused);
    ASSERT_TRUE(rejected.order && rejected.order->status == sandbox::EngineOrderStatus::rejected);

    for (const QDate asked : {day.addDays(-1), day, day.addDays(1)}) {
        SCOPED_TRACE(asked.toString(Qt::ISODate).toStdString());
        const qsizetype expected = asked == day ? 1 : 0;
        EXPECT_EQ(records("/api/v1/orders?status=FILLED&pageSize=100" + days("date_from", "date_to", asked)),
                  3 * expected);
        EXPECT_EQ(records("/api/v1/orders/rejections?pageSize=100" + days("date_from", "date_to", asked)), expected);
        EXPECT_EQ(records("/api/v1/deals?pageNumber=1" + days("date_from", "date_to", asked)), expected);
        const QJsonArray buckets =
            call("GET", "/api/v1/reports/weekly-progress?" + days("from", "to", asked).mid(1), "admin")
                .data()
                .value("buckets")
                .toArray();
        ASSERT_EQ(buckets.size(), 1);
        EXPECT_EQ(buckets.first()["trades_count"].toInteger(), 3 * expected);
    }

    const QDate monday = day.addDays(1 - day.dayOfWeek());
    const QJsonObject volume = call("GET", "/api/v1/reports/volume/current", "admin").data();
    EXPECT_EQ(volume["week_start"].toString(), monday.toString(Qt::ISODate));
    EXPECT_EQ(volume["week_end"].toString(), day.toString(Qt::ISODate));
    EXPECT_EQ(volume["trade_count"].toInteger(), 3);
    const QJsonObject period =
        call("GET", "/api/v1/reports/binary/children/pnl", "master").data().value("bill_period").toObject();
    EXPECT_EQ(period["from"].toString(), monday.toString(Qt::ISODate));
    EXPECT_EQ(period["to"].toString(), monday.addDays(6).toString(Qt::ISODate));

    clock = c.at.addSecs(60);
    const QJsonArray held =
        call("GET", "/api/v1/admin/script-position-tracking?pageSize=100", "admin").data().value("records").toArray();
    ASSERT_EQ(held.size(), 1);
    EXPECT_EQ(held.first()["days"].toInteger(), day.daysTo(c.marketNext));
}

// The date and time an administrator types for a manual trade are the market's clock: the trade
// is booked at that India instant, and its day is that India day.
TEST_P(SandboxMarketDayTest, AManualTradesTypedTimeIsIndiaTime) {
    const MarketDayCase& c = GetParam();
    clock = c.at;
    const QDateTime india = c.at.toOffsetFromUtc(19'800);
    const QString date = india.date().toString(Qt::ISODate);
    const QString time = india.time().toString(QStringLiteral("HH:mm:ss"));
    ASSERT_EQ(call("POST", "/api/v1/admin/manual-trades", "admin",
                   {{"profile_id", 5},
                    {"exchange_id", 2},
                    {"symbol", "GOLD"},
                    {"side", "BUY"},
                    {"quantity", "100"},
                    {"price", "1000"},
                    {"is_brokerage_calculated", false},
                    {"trade_date", date},
                    {"trade_time", time},
                    {"execution_date", date},
                    {"execution_time", time}})
                  .status,
              200);
    const QJsonArray rows =
        call("GET", "/api/v1/orders?status=FILLED&pageSize=100" + days("date_from", "date_to", c.marketDay), "client")
            .data()
            .value("records")
            .toArray();
    ASSERT_EQ(rows.size(), 1);
    const auto instant = [](const QJsonValue& text) {
        return QDateTime::fromString(text.toString(), Qt::ISODateWithMs).toUTC().toString(Qt::ISODate).toStdString();
    };
    EXPECT_EQ(instant(rows.first()["created_at"]), c.at.toString(Qt::ISODate).toStdString());
    EXPECT_EQ(instant(rows.first()["executed_at"]), c.at.toString(Qt::ISODate).toStdString());
}

INSTANTIATE_TEST_SUITE_P(NearAnIndiaMidnight, SandboxMarketDayTest,
                         ::testing::Values(MarketDayCase{"Pacific/Kiritimati", kBeforeMidnight, kSunday, kMonday},
                                           MarketDayCase{"Pacific/Kiritimati", kAfterMidnight, kMonday, kMonday},
                                           MarketDayCase{"America/Los_Angeles", kBeforeMidnight, kSunday, kMonday},
                                           MarketDayCase{"America/Los_Angeles", kAfterMidnight, kMonday, kMonday},
                                           MarketDayCase{"UTC", kBeforeMidnight, kSunday, kMonday},
                                           MarketDayCase{"UTC", kAfterMidnight, kMonday, kMonday}));

} // namespace
} // namespace brakenvale::test
