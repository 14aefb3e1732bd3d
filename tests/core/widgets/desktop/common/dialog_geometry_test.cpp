#include "core/widgets/desktop/common/dialog_geometry.h"

#include <gtest/gtest.h>

using namespace brakenvale;

namespace {

DialogGeometry rules(std::optional<double> width = {}, std::optional<double> height = {}, bool resizable = false,
                     QSizeF window = {1280, 800}) {
    return {.width = width, .height = height, .resizable = resizable, .window = window,
            .scale = ResponsiveSize(window)};
}

} // namespace

TEST(DialogGeometry, FirstLayoutCentresAndClampsToWindow) {
    struct Case {
        std::optional<double> width, height;
        QSizeF window;
        QRectF expected;
    };
    const Case cases[] = {
        {{}, {}, {1280, 800}, {440, 200, 400, 400}},
        {500, 300, {1280, 800}, {390, 250, 500, 300}},
        // Taller than the window less 2 x 28: held to the maximum height, top at 28.
        {600, 900, {1280, 800}, {340, 28, 600, 744}},
        // Wider than 0.95 of the window.
        {2000, 400, {1000, 800}, {25, 200, 950, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.width());
        EXPECT_EQ(rules(c.width, c.height, true, c.window).firstLayout(), c.expected);
    }
}

TEST(DialogGeometry, DraggingKeepsPartOfTheCardInside) {
    const auto g = rules(500);
    EXPECT_EQ(g.clampPosition({-5000, 0}, 500), QPointF(120 - 500, 0));
    EXPECT_EQ(g.clampPosition({5000, 0}, 500), QPointF(1280 - 120, 0));
    EXPECT_EQ(g.clampPosition({0, -50}, 500), QPointF(0, 0));
    EXPECT_EQ(g.clampPosition({0, 5000}, 500), QPointF(0, 800 - 40));
    // A narrow card keeps itself whole.
    EXPECT_EQ(g.clampPosition({-500, 0}, 80), QPointF(0, 0));
}

TEST(DialogGeometry, ResizingClampsAndTopHandleShrinksAtTheEdge) {
    const auto g = rules(600, 500, true);
    const QRectF start(300, 100, 600, 500);
    // Left handle dragged right beyond the minimum (max(360, 330)).
    EXPECT_EQ(g.resize(ResizeEdge::left, start, {400, 0}), QRectF(540, 100, 360, 500));
    EXPECT_EQ(g.resize(ResizeEdge::bottomRight, start, {100, 1000}), QRectF(300, 100, 700, 744));
    // Top handle dragged 150 up: the top would be at -50, so the height gives up the overshoot.
    EXPECT_EQ(g.resize(ResizeEdge::top, start, {0, -150}), QRectF(300, 0, 600, 600));
}

TEST(DialogGeometry, PreferredWidthIgnoresSmallChangesAndFixedDialogs) {
    const auto g = rules(600, 500, true);
    const QRectF start(300, 100, 600, 500);
    EXPECT_FALSE(g.preferredWidth(start, 600.4));
    EXPECT_EQ(g.preferredWidth(start, 800), QRectF(200, 100, 800, 500));
    EXPECT_FALSE(rules(600).preferredWidth(start, 800));
}

TEST(DialogGeometry, FixedWidthOfNonResizableDialogs) {
    EXPECT_EQ(rules().fixedWidth(), 400);
    EXPECT_EQ(rules(2000).fixedWidth(), 0.9 * 1280);
    EXPECT_EQ(rules(100).fixedWidth(), 200);
}
