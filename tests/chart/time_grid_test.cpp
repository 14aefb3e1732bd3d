/*
 * Checks the time grid of the x axis, from the choice of a step for a zoom level to the placed
 * times, their labels and the painted lines, and also the corner clock. Two wall clocks are
 * involved: grid times are placed on UTC boundaries, while labels and day marks read India time, 5
 * h 30 min ahead, so a line at UTC midnight is labelled 05:30:00 and marks no new day. The day
 * numbers given to utcAt and indiaAt count from kMonday, 2 March 2026.
 */
#include "chart/helpers/chart_ist_time.h"
#include "chart/theme/chart_theme.h"
#include "chart/x_axis/time_grid.h"
#include "chart/x_axis/x_axis_widget.h"

#include "tests/chart/chart_test_data.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace brakenvale::chart {
namespace {

using namespace brakenvale::chart::test;

constexpr Epoch kGridMin = 60'000;
constexpr Epoch kGridHourMs = 3'600'000;

TEST(TimeGrid, StepIsTheFirstAtLeastEightyPixelsLong) {
    // The length of a step in pixels is step / msPerPx. At 12.6 ms per pixel one second is about
    // 79.4 px, just too short, so two seconds are taken.
    struct Case {
        double msPerPx;
        Epoch step;
    } const cases[] = {
        {3000, 5 * kGridMin}, // 1, 2 and 3 min are 20, 40 and 60 px
        {12.5, 1000},         // 1 s = 80 px exactly
        {12.6, 2000},
        {1'000'000, kDayMs},       // 8 h would be 28.8 px
        {32'400'000, 30 * kDayMs}, // 30 days = 80 px exactly
        {40'000'000, 30 * kDayMs}, // nothing reaches 80 px: the month step anyway
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msPerPx);
        EXPECT_EQ(timeGridInterval(c.msPerPx), c.step);
    }
    EXPECT_EQ(timeGridSteps().size(), 23u);
}

TEST(TimeGrid, TimesArePlacedOnUtcBoundaries) {
    // Wednesday 4 March 2026 10:07 UTC.
    const Epoch left = utcAt(2, 10, 7);
    // Steps do not share one anchor. Four days count from 1970: 4 March is day 20516, a multiple
    // of 4, but its midnight lies before the left bound, so the first line is day 20520. Weeks
    // start on Mondays, although 1 January 1970 was a Thursday, and the 30-day step goes to the
    // first of the month.
    struct Case {
        const char* name;
        Epoch step;
        Epoch first;
        Epoch second;
    } const cases[] = {
        {"5 min", 5 * kGridMin, utcAt(2, 10, 10), utcAt(2, 10, 15)},
        {"1 h", kGridHourMs, utcAt(2, 11, 0), utcAt(2, 12, 0)},
        {"1 day", kDayMs, utcAt(3, 0, 0), utcAt(4, 0, 0)},
        {"1 week", 7 * kDayMs, utcAt(7, 0, 0), utcAt(14, 0, 0)},                   // the next Monday
        {"4 days", 4 * kDayMs, 1'772'928'000'000, 1'772'928'000'000 + 4 * kDayMs}, // a Sunday: multiples since 1970
        {"30 days", 30 * kDayMs, 1'775'001'600'000, 1'777'593'600'000},            // 1 April, 1 May 2026
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The window of 80 days is wide enough for the month step to give two times, 1 April and 1
        // May.
        const auto times = gridTimestamps(c.step, left, left + 80 * kDayMs);
        ASSERT_GE(times.size(), 2u);
        EXPECT_EQ(times[0], c.first);
        EXPECT_EQ(times[1], c.second);
        EXPECT_GE(times[0], left);
    }
    // A left bound on a boundary keeps it; a Monday stays a Monday.
    EXPECT_EQ(gridTimestamps(7 * kDayMs, kMonday, kMonday + kDayMs).front(), kMonday);
    EXPECT_TRUE(gridTimestamps(kDayMs, 10, 5).empty());
    // A far right bound (a bad tick) gives a bounded list.
    EXPECT_LE(gridTimestamps(1000, 0, std::numeric_limits<Epoch>::max()).size(), kMaxGridCandidates);
}

TEST(TimeGrid, LabelsReadTheIndiaWallClock) {
    // The label follows the largest India boundary that the time starts: year, month, day, or else
    // the clock time. The first three count as a new date.
    struct Case {
        Epoch epoch;
        const char* label;
        bool newDay;
    } const cases[] = {
        {utcAt(2, 18, 30), "5 Mar", true}, // India midnight of 5 March
        {utcAt(2, 18, 0), "23:30:00", false},    {utcAt(2, 19, 0), "00:30:00", false},
        {utcAt(2, 0, 0), "05:30:00", false},                                         // a UTC midnight grid line
        {utcAt(2, 9, 30), "15:00:00", false},    {utcAt(-2, 18, 30), "March", true}, // 28 Feb 18:30 UTC = 1 March India
        {1'798'741'800'000, "2027", true},                                           // 31 Dec 2026 18:30 UTC
        {utcAt(2, 18, 30) + 999, "5 Mar", true},                                     // milliseconds are not considered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(timeLabel(c.epoch), QString::fromLatin1(c.label));
        EXPECT_EQ(checkNewDate(c.epoch), c.newDay);
    }
}

TEST(TimeGrid, IndiaTextsAndTheUtcClock) {
    EXPECT_EQ(formatEpochToGMTDateTime(0), QStringLiteral("70-01-01 05:30:00 IST"));
    EXPECT_EQ(utcClockText(utcAt(2, 9, 30)), QStringLiteral("09:30:00"));
    EXPECT_EQ(ChartIstTime::wallClockFromEpochMs(0).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              QStringLiteral("1970-01-01 05:30:00"));
    const ChartCalendarFields fields = chartUtcFields(kMonday);
    EXPECT_EQ(fields.weekday, 1);
    EXPECT_EQ(chartDaysFromCivil(2026, 3, 2) * kDayMs, kMonday);
    // One millisecond before 1970 must fall in 1969, so the day has to be rounded down; division
    // that truncates towards zero would give day 0.
    EXPECT_EQ(chartUtcFields(-1).year, 1969);
}

TEST(CornerClock, ShowsUtcAndRepaintsOnlyWhenTheTextChanges) {
    Epoch now = indiaAt(2, 15, 0);
    // The lambda captures the time by reference, so each change to it below is what the next tick
    // reads.
    ChartUtcCornerClock clock([&] { return now; }, Qt::white, Qt::black);
    EXPECT_EQ(clock.label(), QStringLiteral("09:30:00"));
    now += 400;
    clock.tick();
    EXPECT_EQ(clock.repaintRequests(), 0);
    // Together with the 400 ms before, this makes 1100 ms, so the second turns over once and one
    // repaint is asked for.
    now += 700;
    clock.tick();
    EXPECT_EQ(clock.label(), QStringLiteral("09:30:01"));
    EXPECT_EQ(clock.repaintRequests(), 1);
}

TEST(XGridPainter, MarksIndiaDaysGreyAndKeepsLinesLeftOfThePriceLabels) {
    const ChartDefaultLightTheme theme;
    // With labels 100 px wide on a canvas of 400 px, lines are cut off from x = 300, which hides
    // the one at 350 even though it starts an India day.
    YAxisConfig yAxis;
    yAxis.setLabelWidth(100);
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    // The QPainter is destroyed when the lambda returns, so painting has ended before pixels are
    // read.
    auto render = [&](double msPerPx) {
        image.fill(Qt::white);
        QPainter canvas(&image);
        XGridPainter painter({100, 200, 350}, &theme, {utcAt(2, 18, 30), utcAt(2, 19, 0), utcAt(2, 18, 30)}, msPerPx,
                             &yAxis);
        painter.paint(canvas, QSizeF(400, 200));
    };
    render(3000);
    EXPECT_EQ(image.pixel(100, 50), 0xFF9E9E9Eu);
    const QRgb plain = image.pixel(200, 50);
    EXPECT_NE(plain, 0xFFFFFFFFu);
    EXPECT_NE(plain, 0xFF9E9E9Eu);
    EXPECT_EQ(image.pixel(350, 50), 0xFFFFFFFFu);  // under the price labels: clipped
    EXPECT_EQ(image.pixel(100, 190), 0xFFFFFFFFu); // lines stop above the label strip
    // Where the glyphs leave ink depends on the font, so a stretch of one row around the line is
    // searched.
    bool labelInk = false;
    for (int x = 80; x < 120; ++x)
        labelInk = labelInk || image.pixel(x, 188) != 0xFFFFFFFFu;
    EXPECT_TRUE(labelInk);
    // A day is now 86,400,000 / 300,000 = 288 px wide, and the line at x = 100 gets the ordinary
    // colour.
    render(300000);
    EXPECT_EQ(image.pixel(100, 50), plain); // zoomed out: no day marks
}

} // namespace
} // namespace brakenvale::chart
