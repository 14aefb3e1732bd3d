#include "core/di/engine.h"
#include "core/di/service_registry.h"
#include "core/session/session_hub.h"
#include "features/exchange_settings/exchange_settings_module.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"
#include "sandbox/exchange_admin_routes.h"
#include "tests/core/request/request_test_support.h"

#include <ctime>

#include <gtest/gtest.h>

namespace brakenvale::exchange_settings {
namespace {

using test::waitUntil;

// Sets the machine's zone for the life of the object.
struct ExchangeSandboxZone {
    explicit ExchangeSandboxZone(const QByteArray& zone)
        : before(qgetenv("TZ")), hadZone(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~ExchangeSandboxZone() {
        if (hadZone)
            qputenv("TZ", before);
        else
            qunsetenv("TZ");
        tzset();
    }
    QByteArray before;
    bool hadZone;
};

class ExchangeSettingsSandboxTest : public test::RequestLayerFixture {
protected:
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
        ServiceRegistry& sl = engine.registry();
        sl.registerLazySingleton<RequestLayer>(
            [this] { return std::shared_ptr<RequestLayer>(&layer(), [](RequestLayer*) {}); });
        module = makeExchangeSettingsModule(ModuleMount{engine, sl, nullptr, nullptr, nullptr, hub, nullptr});
        module->registerServices(sl);
        bloc = sl.get<ExchangeSettingsBloc>();
        bloc->add(LoadExchangeSettingsEvent{});
        ASSERT_TRUE(waitUntil([this] { return bloc->state().status == ExchangeSettingsStatus::loaded; }));
    }
    void TearDown() override {
        bloc.reset();
        module.reset();
        RequestLayerFixture::TearDown();
    }

    Engine engine;
    SessionHub hub;
    std::unique_ptr<FeatureModule> module;
    std::shared_ptr<ExchangeSettingsBloc> bloc;
};

TEST_F(ExchangeSettingsSandboxTest, SlotsCanBeDeletedDownToTheLastOne) {
    bloc->add(LoadMarketTimingsEvent{});
    ASSERT_TRUE(
        waitUntil([this] { return !bloc->state().marketTimingsLoading && !bloc->state().marketTimings.isEmpty(); }));
    EXPECT_EQ(bloc->state().marketTimingSessionSlotsByExchangeId.value(1).size(), 2);
    EXPECT_EQ(bloc->state().marketTimingSessionSlotsByExchangeId.value(2).size(), 1);

    bloc->add(LoadExchangeSessionSlotsEvent{1});
    ASSERT_TRUE(
        waitUntil([this] { return bloc->state().sessionSlots.size() == 2 && !bloc->state().sessionSlotsLoading; }));
    bloc->add(DeleteExchangeSessionSlotEvent{1, bloc->state().sessionSlots.first().id});
    ASSERT_TRUE(waitUntil([this] {
        return bloc->state().sessionSlots.size() == 1 &&
               bloc->state().marketTimingSessionSlotsByExchangeId.value(1).size() == 1;
    }));
    server().clearCaptured();
    bloc->add(DeleteExchangeSessionSlotEvent{1, bloc->state().sessionSlots.first().id});
    EXPECT_EQ(bloc->state().errorMessage,
              QStringLiteral("At least one timing slot is required. You cannot delete the last slot."));
    EXPECT_TRUE(server().captured().isEmpty());
}

// Created for every exchange on a machine set to UTC, a holiday keeps the India time typed; a
// create that fails part-way reloads the list and says how many were made.
TEST_F(ExchangeSettingsSandboxTest, HolidaysKeepTheirIndiaTimesAndAPartialCreateIsShown) {
    ExchangeSandboxZone machine("UTC");
    sandbox::ExchangeAdminDesk* desk = sandbox::exchangeAdminDesk(server());
    ASSERT_NE(desk, nullptr);
    desk->failHolidayCreateAt = 3;
    const QDateTime start = holiday_time::fromIndiaWallClock(QDate(2025, 10, 20), QTime(14, 5));
    const QDateTime end = holiday_time::fromIndiaWallClock(QDate(2025, 10, 20), QTime(23, 0));
    QStringList errors;
    QObject::connect(bloc.get(), &StateHolder::stateChanged, [&] {
        if (bloc->state().errorMessage && !errors.contains(*bloc->state().errorMessage))
            errors.append(*bloc->state().errorMessage);
    });
    bloc->add(CreateExchangeHolidayEvent{{1, 2, 3, 4}, QStringLiteral("Diwali"), start, end});
    ASSERT_TRUE(waitUntil([this] {
        return !bloc->state().holidaySubmitting && !bloc->state().holidaysLoading && bloc->state().holidays.size() == 2;
    }));
    EXPECT_TRUE(errors.contains(QStringLiteral("Holiday created for 2 of 4 exchanges: Holiday service unavailable.")));
    ASSERT_EQ(desk->holidays.size(), 2);
    EXPECT_EQ(desk->holidays.first().startUtc, QDateTime(QDate(2025, 10, 20), QTime(8, 35), Qt::UTC));

    // Read back, edited and saved on this machine, the holiday does not move.
    const ExchangeHoliday shown = bloc->state().holidays.first();
    EXPECT_EQ(holiday_time::timeText(shown.startAtIst), QStringLiteral("02:05 PM"));
    bloc->add(UpdateExchangeHolidayEvent{{shown.id}, QStringLiteral("Deepavali"), shown.startAtIst, shown.endAtIst});
    ASSERT_TRUE(waitUntil(
        [this] { return bloc->state().successMessage == u"Holiday updated." || !bloc->state().holidaySubmitting; }));
    ASSERT_TRUE(waitUntil([this] { return !bloc->state().holidaysLoading && !bloc->state().holidaySubmitting; }));
    for (const sandbox::ExchangeAdminDesk::Holiday& h : desk->holidays)
        EXPECT_EQ(h.startUtc, QDateTime(QDate(2025, 10, 20), QTime(8, 35), Qt::UTC));
}

} // namespace
} // namespace brakenvale::exchange_settings
