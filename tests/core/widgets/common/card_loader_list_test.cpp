/*
 * Checks the loading skeleton against exact numbers: card counts, bar positions, colours, size
 * hints and redraw counts. The static calculations are tested first without a widget, then real
 * loaders are placed in test windows to see how they respond to size, theme and visibility. A
 * loader takes its theme from its window and pulses while shown, so the order of sizing, showing
 * and grabbing decides what a test observes. The loading text line is checked separately at the
 * end.
 */
#include "core/widgets/common/card_loader_list.h"

#include "core/themes/desktop_chrome.h"
#include "core/widgets/common/app_loading_text.h"
#include "core/themes/theme_palette.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <limits>

namespace brakenvale {
namespace {

// The bounded cases follow floor((height - 16 + 6) / (78 + 6)): 16 is the outer padding, 78 a card
// and 6 the gap, added once because the last card has no gap after it. A height of 16 + 78 * 2 + 6
// = 178 gives 168 / 84 = 2. The result is held between one and the item count, while null and NaN
// give the item count itself.
TEST(CardLoaderList, CardsForAHeight) {
    struct Case {
        std::optional<double> available;
        int itemCount;
        int expected;
    } const cases[] = {
        {50, 5, 1},                                         // does not fit, still one
        {400, 8, 4},                                        // floor(390 / 84)
        {400, 3, 3},                                        // never more than asked
        {std::nullopt, 5, 5},                               // unbounded
        {std::numeric_limits<double>::quiet_NaN(), 6, 6},
        {16 + 78, 5, 1},                                    // exactly one card: the lower branch
        {16 + 78 * 2 + 6, 5, 2},
        {1000, 0, 1},                                       // below one counts as one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available.value_or(-1));
        EXPECT_EQ(CardLoaderList::itemCountForHeight(c.available, c.itemCount), c.expected);
    }
}

TEST(CardLoaderList, TableRowsVaryTheirBarsAndTheLastHasNoBorder) {
    const LoaderColors colors = LoaderColors::forTheme(false);
    const auto rows = CardLoaderList::tableRows(5, 900, colors);
    ASSERT_EQ(rows.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rows[i].bottomBorder, i != 4) << i;
    auto widths = [&](int i) {
        QList<double> out;
        for (const LoaderBar& b : rows[i].bars)
            out.append(b.rect.width());
        return out;
    };
    // Equal widths three rows apart fit a pattern that repeats every third row; row 1 is then
    // measured against row 0.
    EXPECT_EQ(widths(0), widths(3));
    // square, three bars, pill, end bar
    const QList<double> row0 = widths(0), row1 = widths(1);
    ASSERT_EQ(row0.size(), 6);
    EXPECT_EQ(row1[1], row0[1] + 10);
    EXPECT_EQ(row1[2], row0[2]);
    EXPECT_EQ(row1[3], row0[3] - 10);
    EXPECT_EQ(row1[5], row0[5] + 10);
    EXPECT_EQ(rows[1].bars.last().rect.right(), 900 - 16); // the end bar hugs the right padding
    // Row boxes are placed without the header's height: row 2 starts after two rows of 36, at 72.
    EXPECT_EQ(rows[2].box.top(), 2 * 36);
    for (const LoaderBar& b : rows[0].bars)
        EXPECT_EQ(b.color, colors.rowBar);
    const auto header = CardLoaderList::headerBars(900, colors);
    ASSERT_EQ(header.size(), 6);
    // After the padding of 16 come a first bar of 14 and a gap of 20, so the next bar starts at
    // 50. It is 60 wide with 28 after it, which puts the third at 138.
    EXPECT_EQ(header[1].rect.left(), 16 + 14 + 20);
    EXPECT_EQ(header[2].rect.left(), 50 + 60 + 28);
    EXPECT_EQ(header.last().rect.width(), 84);
}

TEST(CardLoaderList, ThemesAndShadow) {
    const LoaderColors light = LoaderColors::forTheme(false);
    const LoaderColors dark = LoaderColors::forTheme(true);
    EXPECT_EQ(light.border, QColor::fromRgba(0xFFE5E8F1));
    EXPECT_EQ(light.rowBar, QColor::fromRgba(0xFFEEF1F7));
    EXPECT_EQ(light.headerBar, QColor::fromRgba(0xFFE2E6F0));
    EXPECT_EQ(light.shadow, DesktopChrome::cardShadow(false));
    EXPECT_EQ(dark.surface, QColor::fromRgba(0xFF1A1A1A));
    EXPECT_EQ(dark.border, QColor::fromRgba(0xFF333333));
    EXPECT_EQ(dark.rowBar, QColor::fromRgba(0xFF242424));
    EXPECT_EQ(dark.headerBar, QColor::fromRgba(0xFF2E2E2E));
    EXPECT_TRUE(dark.shadow.isEmpty());

    auto lightWindow = test::makeWindow({800, 800}, false);
    auto darkWindow = test::makeWindow({800, 800}, true);
    // The loader follows its window's theme unless forceDark is set, which gives the dark palette
    // even in a light window.
    EXPECT_FALSE((new CardLoaderList({}, lightWindow.get()))->themePalette().isDark());
    EXPECT_TRUE((new CardLoaderList({.forceDark = true}, lightWindow.get()))->themePalette().isDark());
    EXPECT_TRUE((new CardLoaderList({}, darkWindow.get()))->themePalette().isDark());
}

TEST(CardLoaderList, FitToHeightFollowsTheBoxAndTheListScrollsOtherwise) {
    struct Case {
        int boxHeight;
        int itemCount;
        int expected;
    } const cases[] = {{50, 5, 1}, {416, 8, 4}, {416, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxHeight);
        auto window = test::makeWindow({800, 800});
        auto* loader = new CardLoaderList({.itemCount = c.itemCount, .fitToHeight = true}, window.get());
        // A hidden widget receives its resize event when it is shown, so show() has to come before
        // the card count is read.
        loader->setGeometry(0, 0, 600, c.boxHeight);
        loader->show();
        EXPECT_EQ(loader->findChild<QScrollArea*>(), nullptr);
        EXPECT_EQ(loader->cardCount(), c.expected);
    }
    auto window = test::makeWindow({800, 800});
    auto* cards = new CardLoaderList({.itemCount = 8}, window.get());
    auto* table = new CardLoaderList({.itemCount = 5, .style = CardLoaderStyle::table}, window.get());
    cards->setGeometry(0, 0, 600, 120);
    table->setGeometry(0, 200, 600, 120);
    // A box of 120 has room for one card, floor(110 / 84), yet all eight are kept: without
    // fitToHeight the rest is reached by scrolling.
    EXPECT_EQ(cards->cardCount(), 8);
    EXPECT_NE(cards->findChild<QScrollArea*>(), nullptr);
    EXPECT_NE(table->findChild<QScrollArea*>(), nullptr);
    // The hints give the full content height rather than the 120 set above: 682 for the cards and
    // 232 for the table.
    EXPECT_EQ(cards->sizeHint().height(), 8 + 8 * 78 + 7 * 6 + 8);
    EXPECT_EQ(table->sizeHint().height(), 4 + 38 + 5 * 36 + 10);
}

TEST(CardLoaderList, PulsesWhileShownAndStopsWhenHidden) {
    auto window = test::makeWindow({800, 800});
    auto* loader = new CardLoaderList({.style = CardLoaderStyle::table}, window.get());
    const QVariantAnimation* pulse = loader->pulse();
    EXPECT_EQ(pulse->startValue().toDouble(), 0.55);
    EXPECT_EQ(pulse->endValue().toDouble(), 1.0);
    EXPECT_EQ(pulse->duration(), 1200);
    // Construction alone must not start the animation, or a loader that is not on screen would
    // keep waking the event loop.
    EXPECT_NE(pulse->state(), QAbstractAnimation::Running);
    loader->show();
    EXPECT_EQ(pulse->state(), QAbstractAnimation::Running);
    EXPECT_GE(loader->pulseOpacity(), 0.55);
    EXPECT_FALSE(loader->grab().isNull());
    loader->hide();
    EXPECT_NE(pulse->state(), QAbstractAnimation::Running);
}

// The pulse repaints the skeleton many times a second: its shadows and bars are drawn once per
// size and theme and the frames only paint that picture at the pulse's opacity.
TEST(CardLoaderList, PulseFramesPaintOneDrawingUntilTheSizeOrThemeChanges) {
    auto window = test::makeWindow({800, 800});
    for (const CardLoaderStyle style : {CardLoaderStyle::card, CardLoaderStyle::table}) {
        SCOPED_TRACE(int(style));
        auto* loader = new CardLoaderList({.style = style}, window.get());
        loader->setGeometry(0, 0, 600, 400);
        loader->show();
        const QImage first = loader->grab().toImage();
        // Showing may already have drawn the layer, so this count is a baseline and the later
        // checks are relative to it.
        const int drawn = loader->layerDraws();
        EXPECT_GE(drawn, 1);
        // No events are processed between these grabs, so the animation clock does not tick and
        // the opacity stays the same.
        for (int i = 0; i < 5; ++i)
            (void)loader->grab();
        EXPECT_EQ(loader->layerDraws(), drawn);
        EXPECT_EQ(loader->grab().toImage(), first); // the same opacity, the same picture

        loader->resize(500, 400);
        const QImage light = loader->grab().toImage();
        EXPECT_EQ(loader->layerDraws(), drawn + 1);
        ThemeController::of(window.get())->setDark(true);
        const QImage dark = loader->grab().toImage();
        EXPECT_EQ(loader->layerDraws(), drawn + 2);
        EXPECT_NE(dark, light);
        // Both styles share this window. Left dark, it would start the table's round dark, and its
        // light and dark pictures would come out equal.
        ThemeController::of(window.get())->setDark(false);
        delete loader;
    }
}

TEST(AppLoadingText, CentredPlainLoadingLine) {
    AppLoadingText text;
    EXPECT_EQ(text.text(), QStringLiteral("Loading..."));
    EXPECT_EQ(text.textFormat(), Qt::PlainText);
    EXPECT_EQ(text.alignment(), Qt::AlignCenter);
    // A QFont sized in points reports a pixel size of -1, so the check reads whichever unit was
    // set and expects 14.
    EXPECT_EQ(text.font().pixelSize() > 0 ? text.font().pixelSize() : qRound(text.font().pointSizeF()), 14);
    // The theme's muted text (the light theme's, outside a window), readable in both themes.
    EXPECT_EQ(text.palette().color(QPalette::WindowText), ThemePalette(false).role(VisualRole::mutedText));
}

} // namespace
} // namespace brakenvale
