#include "features/exchange_settings/presentation/desktop/exchange_holiday_dialog.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_widgets.h"

#include <gtest/gtest.h>

namespace brakenvale::exchange_settings {
namespace {

// The holiday dialog's 12-hour clock: four digits once the rest is dropped, hour 1 to 12,
// minute 0 to 59, and "AM" or "PM" in any case; 12 AM is midnight and 12 PM noon.
TEST(ExchangeHolidayClock, ReadsTwelveHourTimesAndRefusesTheRest) {
    struct Case {
        const char* text;
        const char* half;
        std::optional<QTime> expected;
    };
    const Case cases[] = {
        {"02:05", "PM", QTime(14, 5)}, {"0205", "pm", QTime(14, 5)},    {"12:30", "AM", QTime(0, 30)},
        {"12:05", "PM", QTime(12, 5)}, {"09:30", " AM ", QTime(9, 30)}, {"13:00", "PM", std::nullopt},
        {"00:30", "AM", std::nullopt}, {"9:30", "AM", std::nullopt},    {"09:60", "AM", std::nullopt},
        {"09:30", "XM", std::nullopt}, {"", "AM", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(holidayClockTime(QLatin1String(c.text), QLatin1String(c.half)), c.expected)
            << c.text << " " << c.half;
}

// The tabs' search: a lower-case query held by a row's texts joined by a space, in any case of
// the row's texts; an empty query keeps every row in its order.
TEST(ExchangeSettingsSearch, KeepsTheRowsWhoseJoinedTextsHoldTheQuery) {
    const QList<QStringList> rows{{QStringLiteral("NSE"), QStringLiteral("Diwali")},
                                  {QStringLiteral("MCX"), QString(), QStringLiteral("admin")},
                                  {QStringLiteral("COMEX"), QStringLiteral("Holi")}};
    const auto texts = [](const QStringList& row) { return row; };
    struct Case {
        const char* query;
        QList<int> shown;
    };
    const Case cases[] = {
        {"", {0, 1, 2}}, {"nse", {0}}, {"e di", {0}}, {"mcx  admin", {1}}, {"holi", {2}}, {"x", {1, 2}}, {"bse", {}},
    };
    for (const Case& c : cases) {
        QList<QStringList> expected;
        for (int i : c.shown)
            expected.append(rows.at(i));
        EXPECT_EQ(espRowsMatching(rows, QLatin1String(c.query), texts), expected) << c.query;
    }
}

} // namespace
} // namespace brakenvale::exchange_settings
