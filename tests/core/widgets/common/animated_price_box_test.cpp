/*
 * Checks the price box that flashes when its price moves: how it reads a price text, which way it
 * flashes, and how long. A price arrives as a text with an optional value; values are compared
 * with the last value known, and without them the numbers read from the texts are compared. The
 * last test runs in real time and needs the event loop to turn for the flash to end.
 */
#include "core/widgets/common/animated_price_box.h"

#include "tests/support/run_task.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using Flash = AnimatedPriceBox::Flash;
using std::nullopt;

TEST(AnimatedPriceBox, ReadsPriceTexts) {
    struct Case {
        QString text;
        std::optional<double> expected;
    };
    // Commas are dropped wherever they stand, so "1,00,000.00" reads as 100000, and " , " has
    // nothing left to read. "inf" and "nan" need a refusal of their own, as common text-to-double
    // conversions accept them.
    const Case cases[] = {
        {QStringLiteral("1,00,000.00"), 100000.0},
        {QStringLiteral(" 100.25 "), 100.25},
        {QStringLiteral("-12.5"), -12.5},
        {QStringLiteral("-"), nullopt},
        {QString(), nullopt},
        {QStringLiteral(" , "), nullopt},
        {QStringLiteral("12a"), nullopt},
        {QStringLiteral("inf"), nullopt},
        {QStringLiteral("nan"), nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(AnimatedPriceBox::parsePriceText(c.text), c.expected);
    }
}

TEST(AnimatedPriceBox, FlashesOnMovesOfValueOrText) {
    struct Case {
        const char* name;
        QString firstText;
        std::optional<double> firstValue;
        QString nextText;
        std::optional<double> nextValue;
        Flash expected;
    };
    // Texts are compared as numbers: from "1,00,001.00" to "99,999.00" is a fall, though by
    // characters 9 sorts after 1. Without an earlier number to compare with, as after "-", nothing
    // flashes.
    const Case cases[] = {
        {"value falls", "100.50", 100.50, "100.25", 100.25, Flash::fall},
        {"value rises", "100.25", 100.25, "100.50", 100.50, Flash::rise},
        {"same value", "100.25", 100.25, "100.25", 100.25, Flash::none},
        {"text rises", "1,00,000.00", nullopt, "1,00,001.00", nullopt, Flash::rise},
        {"text falls", "1,00,001.00", nullopt, "99,999.00", nullopt, Flash::fall},
        {"from dash", "-", nullopt, "100.00", nullopt, Flash::none},
        {"same text", "100.00", nullopt, "100.00", nullopt, Flash::none},
        {"grouping only", "1000.00", nullopt, "1,000.00", nullopt, Flash::none},
        {"first value absent", "-", nullopt, "101", 101.0, Flash::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatedPriceBox box(c.firstText, c.firstValue);
        EXPECT_EQ(box.flash(), Flash::none); // creation never flashes
        box.setPrice(c.nextText, c.nextValue);
        EXPECT_EQ(box.flash(), c.expected);
        // The new text is shown even when nothing flashes, as with "1,000.00" after "1000.00".
        EXPECT_EQ(box.text(), c.nextText);
    }
}

TEST(AnimatedPriceBox, ValueMovesCompareWithTheLastValueNotTheText) {
    AnimatedPriceBox box(QStringLiteral("10"), 10.0);
    box.setPrice(QStringLiteral("-"), nullopt); // a text-only build keeps the last value
    EXPECT_EQ(box.flash(), Flash::none);
    // Compared with the 10 from before the dash, 9 is a fall; compared with the text "-" it would
    // not flash.
    box.setPrice(QStringLiteral("9"), 9.0);
    EXPECT_EQ(box.flash(), Flash::fall);
}

TEST(AnimatedPriceBox, AFlashEndsAfterTheLastMoveAndRestartsOnANewOne) {
    using namespace std::chrono_literals;
    AnimatedPriceBox box(QStringLiteral("1"), 1.0);
    box.setFlashDuration(80ms);
    QElapsedTimer clock;
    clock.start();
    box.setPrice(QStringLiteral("2"), 2.0);
    ASSERT_EQ(box.flash(), Flash::rise);
    ASSERT_TRUE(test::waitUntil([&] { return clock.elapsed() >= 50; }));
    box.setPrice(QStringLiteral("3"), 3.0); // second rise restarts the flash
    const qint64 secondMove = clock.elapsed();
    ASSERT_TRUE(test::waitUntil([&] { return box.flash() == Flash::none; }, 2s));
    // Had the second rise not restarted the 80 ms, the flash would end about 30 ms after it, well
    // below 75. The 5 ms of slack allow for a timer that fires slightly early.
    EXPECT_GE(clock.elapsed() - secondMove, 75);

    box.setPrice(QStringLiteral("2"), 2.0); // a fall after a rise takes the fall colour
    EXPECT_EQ(box.flash(), Flash::fall);
    // The state can also be read by property name, where a fall is called "downTick"; a renamed
    // property would give an empty string here.
    EXPECT_EQ(box.property("visualState").toString(), QStringLiteral("downTick"));
}

} // namespace
} // namespace brakenvale
