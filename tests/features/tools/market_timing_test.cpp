/*
 * Exercises market timing from bottom to top: the pure functions over session slots, holidays and
 * status messages, then the bloc, then the repository over a sandbox server. The bloc tests
 * replace the repository with a scripted one whose answers arrive through timers, so the Qt event
 * loop has to be run before a result shows in the state. The repository tests use the real
 * implementation against routes set up per scenario and count the requests it makes. Fixed dates
 * from early 2026 are used throughout, so no outcome depends on the day the tests run.
 */
#include "features/account_stream/data/ws_settings_payload_mapper.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/tools/data/market_timing_repository_impl.h"
#include "features/tools/domain/market_timing_records.h"
#include "features/tools/presentation/market_timing_bloc.h"
#include "sandbox/exchange_admin_routes.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTimer>

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include <chrono>

namespace brakenvale::tools {
namespace {

using exchange_settings::ExchangeSessionSlot;

// The strings go into the slot unparsed, so a test can hand over untidy day lists and clocks with
// or without seconds.
ExchangeSessionSlot slotOf(const char* days, const char* start, const char* end, int sequence, bool active = true) {
    ExchangeSessionSlot slot;
    slot.openDays = QString::fromLatin1(days);
    slot.startTime = QString::fromLatin1(start);
    slot.endTime = QString::fromLatin1(end);
    slot.sequence = sequence;
    slot.isActive = active;
    return slot;
}

// Builds the message through the real payload mapper, so the tests depend on its reading of the
// JSON as well. The changed exchange is always reported as going to "closed"; `open` lists the
// exchanges still trading.
MarketStatusStreamMessage statusMessage(const char* at, const char* changed, QStringList open = {}) {
    QJsonArray openList;
    for (const QString& name : open)
        openList.append(QJsonObject{{"name", name}});
    QJsonObject data{{"changed", QJsonArray{QJsonObject{{"name", changed}, {"to", "closed"}}}}, {"open", openList}};
    // A null `at` leaves the key out altogether, which gives a message with no time.
    if (at)
        data.insert(QStringLiteral("at"), QString::fromLatin1(at));
    // The mapper's result is dereferenced at once, so the map built above must keep a shape the
    // mapper accepts.
    return *WsMarketStatusPayloadMapper::fromEventMap(QJsonObject{{"event", "market_status.updated"}, {"data", data}});
}

TEST(MarketTimingRecords, ADayOfSlotsClocksAndClosedLabels) {
    const QDate monday(2026, 3, 2);
    // The slots are out of sequence, mix letter case and spacing in the day list, and give clocks
    // with and without seconds. The inactive one covers all seven days, so if it were counted,
    // Wednesday and the weekend would come out open.
    const QList<ExchangeSessionSlot> slots{slotOf("mon, Tue", "13:00:00", "15:30", 2),
                                           slotOf("MON", "09:15:00", "11:30", 1),
                                           slotOf("MON,TUE,WED,THU,FRI,SAT,SUN", "00:00", "23:59", 0, false)};
    struct Case {
        QDate day;
        const char* status;
        QList<TimingSlot> timings;
    };
    // Monday matches both active slots and lists sequence 1 before 2. Tuesday matches only the
    // "mon, Tue" slot. Wednesday has no active slot and is closed, while Saturday and Sunday get
    // their own status instead of plain closed.
    const Case cases[] = {
        {monday, "MARKET OPEN", {{"09:15 AM", "11:30 AM"}, {"01:00 PM", "03:30 PM"}}},
        {monday.addDays(1), "MARKET OPEN", {{"01:00 PM", "03:30 PM"}}},
        {monday.addDays(2), "MARKET CLOSED", {}},
        {monday.addDays(5), "WEEKEND", {}},
        {monday.addDays(6), "WEEKEND", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        const MarketTimingEntity timing = marketTimingFromSessionSlots(c.day, slots);
        EXPECT_EQ(timing.status, QString::fromLatin1(c.status));
        EXPECT_EQ(timing.isOpen, !c.timings.isEmpty());
        EXPECT_EQ(timing.timings, c.timings);
    }
    EXPECT_EQ(weekdayCodeForDate(monday.addDays(6)), u"SUN");
    // Text that is not a clock, empty text included, passes through unchanged instead of becoming
    // a made-up time.
    EXPECT_EQ(formatMarketTimingClock(QString()), QString());
    EXPECT_EQ(formatMarketTimingClock(QStringLiteral("late")), u"late");
    // Hour 0 must show as 12 AM; a plain remainder by 12 would give "00:05 AM".
    EXPECT_EQ(formatMarketTimingClock(QStringLiteral("00:05")), u"12:05 AM");

    struct Label {
        const char* status;
        const char* shown;
    };
    // Statuses are matched regardless of case and outer spaces. Weekend and holiday are appended
    // to the closed label, an empty status falls back to it, and a status that already says closed
    // is not doubled. An unknown one such as "half_day" is shown as words in capitals.
    const Label labels[] = {
        {"WEEKEND", "MARKET CLOSED \u2014 WEEKEND"},
        {" weekend ", "MARKET CLOSED \u2014 WEEKEND"},
        {"public_holiday", "MARKET CLOSED \u2014 HOLIDAY"},
        {"", "MARKET CLOSED"},
        {"MARKET CLOSED", "MARKET CLOSED"},
        {"half_day", "HALF DAY"},
    };
    for (const Label& l : labels)
        EXPECT_EQ(marketTimingClosedLabel(QString::fromUtf8(l.status)), QString::fromUtf8(l.shown)) << l.status;
    EXPECT_EQ(marketTimingBadgeText(QDate(2026, 3, 5)), u"05 MAR THU");
}

TEST(MarketTimingRecords, HolidaysFallOnTheirIndiaDay) {
    struct Case {
        QJsonValue start;
        std::optional<QString> day;
    };
    // India is 5:30 ahead of UTC, so 18:30Z on the 25th is 00:00 on the 26th and the holiday
    // belongs to the later day. The 23:30+05:30 case guards against adding the offset twice, which
    // would push it to the 27th. Blank, unreadable and null starts yield no day.
    const Case cases[] = {
        {QStringLiteral("2026-01-25T18:30:00Z"), QStringLiteral("2026-01-26")},
        {QStringLiteral("2026-01-26T00:00:00"), QStringLiteral("2026-01-26")},
        {QStringLiteral("2026-01-26T23:30:00+05:30"), QStringLiteral("2026-01-26")},
        {QStringLiteral("  "), std::nullopt},
        {QStringLiteral("soon"), std::nullopt},
        {QJsonValue(), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marketHolidayIsoDateFromStartAtIst(c.start), c.day) << c.start.toString().toStdString();
    MarketHolidaysByDate holidays;
    EXPECT_FALSE(marketHolidayForDate(holidays, QDate(2026, 1, 26)));
    // The map is keyed by the ISO day, the same text the holiday carries, so a lookup by QDate
    // must produce exactly that form.
    holidays.insert(QStringLiteral("2026-01-26"), {QStringLiteral("2026-01-26"), QStringLiteral("Republic Day"), {}});
    EXPECT_EQ(marketHolidayForDate(holidays, QDate(2026, 1, 26))->name, u"Republic Day");
    EXPECT_FALSE(marketHolidayForDate(holidays, QDate(2026, 1, 27)));
    EXPECT_EQ(formatMarketHolidayDate(QStringLiteral("2026-01-26")), u"26 JAN 2026");
    // A day that cannot be parsed is shown as it came.
    EXPECT_EQ(formatMarketHolidayDate(QStringLiteral("someday")), u"someday");
}

TEST(MarketTimingRecords, AStatusMessageRefreshesOnlyItsExchangeOnToday) {
    const QDate today(2026, 3, 4);
    // The padded names check trimming on both sides: " nse " must match NSE, and the open list
    // must come back trimmed, without its blank entry and in its original order.
    const auto first = statusMessage("2026-03-04T04:00:00Z", " nse ", {" NSE ", "", "MCX"});
    EXPECT_EQ(marketStatusOpenExchangeNames(first), (QStringList{"NSE", "MCX"}));
    EXPECT_TRUE(marketStatusChangedExchange(first, QStringLiteral("NSE")));
    // A blank selection matches no exchange, so a screen with nothing chosen does not react to
    // messages.
    EXPECT_FALSE(marketStatusChangedExchange(first, QStringLiteral("  ")));
    const auto later = statusMessage("2026-03-04T04:05:00Z", "NSE");
    struct Case {
        const char* what;
        std::optional<MarketStatusStreamMessage> previous;
        std::optional<MarketStatusStreamMessage> latest;
        const char* exchange;
        QDate selected;
        bool refresh;
    };
    // A refresh needs everything at once: a message with a readable time, a time that differs from
    // the previous one, the selected exchange, and today as the day shown. Each false case breaks
    // just one of these.
    const Case cases[] = {
        {"first message", std::nullopt, first, "NSE", today, true},
        {"a newer time", first, later, "nse", today, true},
        {"the same time again", first, first, "NSE", today, false},
        {"another exchange", first, later, "MCX", today, false},
        {"another day shown", first, later, "NSE", today.addDays(-1), false},
        {"no readable time", first, statusMessage(nullptr, "NSE"), "NSE", today, false},
        {"no message", first, std::nullopt, "NSE", today, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marketTimingNeedsRefresh(c.previous, c.latest, QString::fromLatin1(c.exchange), c.selected, today),
                  c.refresh)
            << c.what;
}

// A repository answering after the given delays, with failures on demand.
class ScriptedTimings final : public MarketTimingRepository {
public:
    // Delay before the timing answer, by requested day; a day not listed answers after 0 ms.
    QHash<QDate, int> timingDelayMs;
    bool failHolidays = false;
    bool failTiming = false;
    QList<MarketHoliday> holidays;

    QCoro::Task<Result<QList<MarketExchangeOption>>> getExchanges() override {
        co_return QList<MarketExchangeOption>{
            {1, QStringLiteral("NSE")}, {7, QStringLiteral("MCX")}, {9, QStringLiteral("NSE")}};
    }
    // Even a 0 ms timer fires only from the event loop, so the answer never arrives inside the
    // call that asked for it.
    QCoro::Task<Result<MarketTimingEntity>> getMarketTiming(QDate date, qint64) override {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(timingDelayMs.value(date, 0));
        co_await timer;
        // Read after the wait, so the flag's value at the time of the answer decides, not its
        // value at the time of the request.
        if (failTiming)
            co_return ServerFailure(QStringLiteral("Failed to fetch session slots."));
        // The exchange id is ignored: any exchange is open Monday to Friday, and Saturday yields
        // WEEKEND. That difference lets a test tell which day's answer landed.
        co_return marketTimingFromSessionSlots(date, {slotOf("MON,TUE,WED,THU,FRI", "09:15", "15:30", 1)});
    }
    QCoro::Task<Result<QStringList>> getCurrentlyOpenExchanges() override { co_return QStringList{"NSE"}; }
    QCoro::Task<Result<QList<MarketHoliday>>> getHolidays(qint64, int, int) override {
        if (failHolidays)
            co_return ServerFailure(QStringLiteral("Failed to fetch holidays."));
        co_return QList<MarketHoliday>(holidays);
    }
};

// Runs the event loop for the whole span, even when nothing is pending. The span must therefore be
// longer than the longest scripted delay whose effect is to be checked.
void settleTimings(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

TEST(MarketTimingBlocTest, OnlyTheLatestDayTapLands) {
    const QDate wednesday(2026, 3, 4);
    const QDate saturday(2026, 3, 7);
    // The outcome hangs on the order of events, so it is repeated with a fresh repository and bloc
    // each round.
    for (int round = 0; round < 10; ++round) {
        auto repository = std::make_shared<ScriptedTimings>();
        repository->timingDelayMs.insert(wednesday, 60);
        MarketTimingBloc bloc(repository, nullptr);
        bloc.add(GetMarketTimingEvent{1, QStringLiteral("NSE"), wednesday}); // slow
        bloc.add(GetMarketTimingEvent{1, QStringLiteral("NSE"), saturday});
        // Saturday answers at about 0 ms and Wednesday would at 60 ms. Waiting 100 ms gives the
        // slow answer time to arrive and do harm; a shorter wait would pass without proving
        // anything.
        settleTimings(std::chrono::milliseconds(100));
        ASSERT_TRUE(bloc.state().timing.has_value());
        EXPECT_EQ(bloc.state().timing->status, u"WEEKEND") << "the earlier tap's open day never replaces it";
        EXPECT_FALSE(bloc.state().timingLoading);
    }
}

TEST(MarketTimingBlocTest, StatesThroughTheSessionAndFailures) {
    auto repository = std::make_shared<ScriptedTimings>();
    MarketTimingBloc bloc(repository, nullptr);
    bloc.add(LoadMarketTimingExchangesEvent{});
    settleTimings(std::chrono::milliseconds(10));
    // The name list keeps both NSE entries, but the id map holds one id per name: 1 is written
    // first and then replaced by 9.
    EXPECT_EQ(bloc.state().exchanges, (QStringList{"NSE", "MCX", "NSE"}));
    EXPECT_EQ(bloc.state().exchangeIdsByName.value(QStringLiteral("NSE")), 9) << "a later namesake wins";

    repository->failTiming = true;
    bloc.add(GetMarketTimingEvent{1, QStringLiteral("NSE"), QDate(2026, 3, 4)});
    settleTimings(std::chrono::milliseconds(10));
    EXPECT_FALSE(bloc.state().timing);
    EXPECT_EQ(bloc.state().error, u"Failed to fetch session slots.");
    // No event loop runs between this add and the checks below, so they also require the handler
    // to finish within add().
    bloc.add(MarketStatusUpdatedFromStreamEvent{statusMessage("2026-03-04T04:00:00Z", "NSE")});
    EXPECT_FALSE(bloc.state().error) << "a status message clears the error";
    EXPECT_FALSE(bloc.state().timing) << "and brings no timing back";
    // The message listed no open exchanges. That is a known empty list, which the loaded flag
    // tells apart from one not yet read.
    EXPECT_TRUE(bloc.state().openExchanges.isEmpty());
    EXPECT_TRUE(bloc.state().openExchangesLoaded);
    EXPECT_TRUE(bloc.state().latestMarketStatus);
    bloc.add(ResetOpenExchangesSessionEvent{});
    EXPECT_FALSE(bloc.state().latestMarketStatus);
    EXPECT_FALSE(bloc.state().openExchangesLoaded);
    bloc.add(LoadOpenExchangesEvent{});
    settleTimings(std::chrono::milliseconds(10));
    EXPECT_EQ(bloc.state().openExchanges, QStringList{"NSE"});

    // Holidays: a later holiday of the same day wins; a failed read of another month holds none
    // and says so; a failed read of the same month keeps what it had.
    repository->holidays = {{QStringLiteral("2026-03-04"), QStringLiteral("First"), {}},
                            {QStringLiteral("2026-03-04"), QStringLiteral("Second"), {}},
                            {QString(), QStringLiteral("No day"), {}}};
    // Three holidays go in and one comes out: the two for 4 March share a key, and the one without
    // a day has no key to be stored under.
    bloc.add(LoadHolidaysEvent{1, 3, 2026});
    settleTimings(std::chrono::milliseconds(10));
    ASSERT_EQ(bloc.state().holidaysByDate.size(), 1);
    EXPECT_EQ(bloc.state().holidaysByDate.value(QStringLiteral("2026-03-04")).name, u"Second");
    repository->failHolidays = true;
    bloc.add(LoadHolidaysEvent{1, 3, 2026});
    settleTimings(std::chrono::milliseconds(10));
    EXPECT_EQ(bloc.state().holidaysByDate.size(), 1);
    EXPECT_TRUE(bloc.state().holidaysFailed);
    // Month 4 instead of 3 changes what is being asked for, so the March entries must go even
    // though this read fails too.
    bloc.add(LoadHolidaysEvent{1, 4, 2026});
    settleTimings(std::chrono::milliseconds(10));
    EXPECT_TRUE(bloc.state().holidaysByDate.isEmpty()) << "March's holidays are never taken for April's";
    EXPECT_TRUE(bloc.state().holidaysFailed);
    EXPECT_FALSE(bloc.state().holidaysLoading);
}

// Gives each test a signed-in client, a real repository on the request layer, and a sandbox server
// whose exchange route can be swapped in mid-test.
class MarketTimingRepositoryTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn(QStringLiteral("client"));
        // The repository is built from the layer's own objects, so it comes after the base SetUp
        // and the sign-in.
        repository = std::make_unique<MarketTimingRepositoryImpl>(api(), layer().api());
    }
    void TearDown() override {
        // Released before the base class takes down the layer the repository was built on.
        repository.reset();
        RequestLayerFixture::TearDown();
    }

    // Serves `pages` of exchange records (the last page repeated past the end), counting requests.
    void servePages(QList<QJsonArray> pages) {
        // Called again within a test to change the answers, which relies on the latest
        // registration for this path being the one served. The pages are captured by value and
        // outlive the call.
        server().addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/exchanges"),
                          [this, pages](const sandbox::SandboxRequest& request) {
                              ++asked;
                              const int page = request.query.queryItemValue(QStringLiteral("pageNumber")).toInt();
                              // Page numbers start at 1. With two pages, a request for page 3
                              // gives min(3, 2) - 1 = 1, the last page again. A missing number
                              // reads as 0, giving index -1, for which value() returns an empty
                              // array.
                              const QJsonArray records = pages.value(std::min<int>(page, pages.size()) - 1);
                              return sandbox::SandboxReply::ok(QJsonObject{{"records", records}});
                          });
    }

    // The sequence falls as the id rises (id 1 has 999, id 100 has 900), so sorting by sequence
    // reverses the order served and a missing sort is noticed.
    static QJsonArray records(int from, int count, const char* prefix = "EX") {
        QJsonArray out;
        for (int i = from; i < from + count; ++i)
            out.append(QJsonObject{{"id", i},
                                   {"name", QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i)},
                                   {"sequence", 1000 - i},
                                   {"is_active", true}});
        return out;
    }

    std::unique_ptr<MarketTimingRepositoryImpl> repository;
    int asked = 0;
};

TEST_F(MarketTimingRepositoryTest, PagedReadsStopAtTheEndARepeatedPageOrTheCap) {
    // Exactly 100 on the first page asks once more; the empty page ends it.
    servePages({records(1, 100), QJsonArray{}});
    std::optional<Result<QStringList>> open = test::runTask(repository->getCurrentlyOpenExchanges());
    // The optional and the Result inside it are both checked before value() is read.
    ASSERT_TRUE(open && open->isOk());
    EXPECT_EQ(open->value().size(), 100);
    EXPECT_EQ(open->value().first(), u"EX100") << "by ascending sequence";
    EXPECT_EQ(asked, 2);

    // A server that answers every page with the same full page: two requests, one copy kept.
    asked = 0;
    // With a single page in the list, request 2 gets page 1 again. It brings no new id, which is
    // what must end the read; page size alone would keep it going.
    servePages({records(1, 100)});
    open = test::runTask(repository->getCurrentlyOpenExchanges());
    ASSERT_TRUE(open && open->isOk());
    EXPECT_EQ(open->value().size(), 100);
    EXPECT_EQ(asked, 2);
    asked = 0;
    std::optional<Result<QList<MarketExchangeOption>>> exchanges = test::runTask(repository->getExchanges());
    ASSERT_TRUE(exchanges && exchanges->isOk());
    EXPECT_EQ(exchanges->value().size(), 100);
    EXPECT_EQ(asked, 2);

    // Always a new full page: the read ends at the cap, saying how much it read.
    asked = 0;
    server().addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/exchanges"),
                      [this](const sandbox::SandboxRequest& request) {
                          ++asked;
                          const int page = request.query.queryItemValue(QStringLiteral("pageNumber")).toInt();
                          // Page 1 holds ids 100 to 199, page 2 holds 200 to 299, and so on. Every
                          // page is full and new, so neither a short page nor a repeat can stop
                          // the read.
                          return sandbox::SandboxReply::ok(QJsonObject{{"records", records(page * 100, 100)}});
                      });
    exchanges = test::runTask(repository->getExchanges(), std::chrono::seconds(60));
    // Reaching the cap is a failure, not a shortened list passed off as complete.
    ASSERT_TRUE(exchanges && exchanges->isFailure());
    EXPECT_EQ(asked, MarketTimingRepositoryImpl::kMaxPages);
    EXPECT_EQ(exchanges->failure().message(), QStringLiteral("The list holds more than %1 exchanges; only those "
                                                             "could be read.")
                                                  .arg(MarketTimingRepositoryImpl::kMaxPages * 100));

    // An exchange on two pages is kept once, as the later page has it; failures say which read.
    QJsonArray second = records(101, 5);
    // Id 3 was already on the first page, so the total is 100 + 5 = 105, not 106. Its new sequence
    // 1 is the lowest, which puts the renamed record first and shows that the later page's fields
    // won.
    second.append(QJsonObject{{"id", 3}, {"name", "RENAMED"}, {"sequence", 1}, {"is_active", true}});
    servePages({records(1, 100), second});
    exchanges = test::runTask(repository->getExchanges());
    ASSERT_TRUE(exchanges && exchanges->isOk());
    EXPECT_EQ(exchanges->value().size(), 105);
    EXPECT_EQ(exchanges->value().first().name, u"RENAMED");
    server().addRoute(QStringLiteral("GET"), QStringLiteral("/api/v1/admin/exchanges"),
                      [](const sandbox::SandboxRequest&) {
                          return sandbox::SandboxReply::json(QJsonObject{{"success", false}});
                      });
    exchanges = test::runTask(repository->getExchanges());
    ASSERT_TRUE(exchanges && exchanges->isFailure());
    EXPECT_EQ(exchanges->failure().message(), u"Failed to fetch exchanges.");
}

TEST_F(MarketTimingRepositoryTest, TheSandboxsSlotsAndAMonthsHolidays) {
    sandbox::ExchangeAdminDesk* desk = sandbox::exchangeAdminDesk(server());
    ASSERT_NE(desk, nullptr);
    // In India this runs from 00:00 to 23:59 on 26 January, though in UTC it starts on the 25th.
    desk->holidays.append({desk->nextId++, 1, QStringLiteral("Republic Day"),
                           QDateTime(QDate(2026, 1, 25), QTime(18, 30), Qt::UTC),
                           QDateTime(QDate(2026, 1, 26), QTime(18, 29), Qt::UTC)});
    // A holiday in March for the same exchange, there to prove that the January read leaves out
    // other months.
    desk->holidays.append({desk->nextId++, 1, QStringLiteral("Holi"),
                           QDateTime(QDate(2026, 3, 3), QTime(18, 30), Qt::UTC),
                           QDateTime(QDate(2026, 3, 4), QTime(18, 29), Qt::UTC)});
    std::optional<Result<QList<MarketHoliday>>> january = test::runTask(repository->getHolidays(1, 1, 2026));
    ASSERT_TRUE(january && january->isOk());
    ASSERT_EQ(january->value().size(), 1);
    EXPECT_EQ(january->value().first().isoDate, u"2026-01-26");
    EXPECT_EQ(january->value().first().name, u"Republic Day");

    // The two sessions touch at 12:30 PM and are still expected as two separate timings, not
    // merged into one.
    std::optional<Result<MarketTimingEntity>> monday = test::runTask(repository->getMarketTiming(QDate(2026, 3, 2), 1));
    ASSERT_TRUE(monday && monday->isOk());
    EXPECT_EQ(monday->value().status, u"MARKET OPEN");
    // The seeded sessions trade round the clock.
    EXPECT_EQ(monday->value().timings, (QList<TimingSlot>{{"12:00 AM", "12:30 PM"}, {"12:30 PM", "11:59 PM"}}));
    std::optional<Result<QList<MarketExchangeOption>>> exchanges = test::runTask(repository->getExchanges());
    ASSERT_TRUE(exchanges && exchanges->isOk());
    ASSERT_FALSE(exchanges->value().isEmpty());
    EXPECT_EQ(exchanges->value().first().name, u"NSE");
}

} // namespace
} // namespace brakenvale::tools
