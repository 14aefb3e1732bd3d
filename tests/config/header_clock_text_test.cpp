/*
 * Pins the India time and date text of the header clock and the way a menu highlight moves and
 * wraps.
 */
#include "config/top_bar/header_clock_text.h"

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST(HeaderClockText, IndiaTimeAcrossMidnight) {
    // India is 5 hours 30 minutes ahead of UTC, so 18:29:59 UTC is 23:59:59 there, and one second
    // later both the time and the date must turn over.
    const QDateTime before(QDate(2024, 3, 9), QTime(18, 29, 59), Qt::UTC);
    EXPECT_EQ(HeaderClockText::at(before).time, "11:59:59 PM");
    EXPECT_EQ(HeaderClockText::at(before).date, "09 MAR 2024  ·  IST");
    const auto after = HeaderClockText::at(before.addSecs(1));
    EXPECT_EQ(after.time, "12:00:00 AM");
    EXPECT_EQ(after.date, "10 MAR 2024  ·  IST");
    // The same instant given in another zone reads the same.
    EXPECT_EQ(HeaderClockText::at(before.toOffsetFromUtc(-5 * 3600)).time, "11:59:59 PM");
}

TEST(MenuHighlight, WrapsBothWays) {
    // The arguments are the current index, the number of entries and whether to move down; -1
    // means nothing is highlighted yet.
    EXPECT_EQ(nextMenuHighlight(-1, 5, true), 0);
    EXPECT_EQ(nextMenuHighlight(-1, 5, false), 4) << "the first Up takes the last entry";
    EXPECT_EQ(nextMenuHighlight(4, 5, true), 0);
    EXPECT_EQ(nextMenuHighlight(0, 5, false), 4);
    EXPECT_EQ(nextMenuHighlight(-1, 1, false), 0);
    // An empty menu has no index 0 to land on, so the result must stay -1.
    EXPECT_EQ(nextMenuHighlight(-1, 0, true), -1);
}

} // namespace
} // namespace brakenvale
