/*
 * Checks the geometry of the tree lines and the painting of the bubbles. Tree lines are compared
 * as lists of dash segments, so exact coordinates can be tested without drawing. The bubbles are
 * painted into an image and judged by the alpha of single pixels.
 */
#include "core/widgets/mobile/tree_line_painter.h"

#include "core/widgets/mobile/glossy_bubbles_painter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST(TreeLinePainter, DashesAreOneAndAHalfLongThreeApartAndCutAtTheEnd) {
    const QList<QLineF> dashes = TreeLinePainter::dashes({0, 0}, {4, 0});
    ASSERT_EQ(dashes.size(), 2);
    EXPECT_EQ(dashes.at(0), QLineF(0, 0, 1.5, 0));
    // The second dash would run from 3 to 4.5 and is cut at 4.
    EXPECT_EQ(dashes.at(1), QLineF(3, 0, 4, 0));
    EXPECT_TRUE(TreeLinePainter::dashes({2, 5}, {2, 5}).isEmpty());
    EXPECT_TRUE(TreeLinePainter::dashes({2, 5}, {1, 5}).isEmpty()); // negative length
    // Dashes start at 0 and 3; the next would start at 6, the very end, and is left out.
    EXPECT_EQ(TreeLinePainter::dashes({2, 0}, {2, 6}).size(), 2);   // vertical
}

TEST(TreeLinePainter, GuidesAndTheElbowOfALastChild) {
    // Levels false, true, false; level width 20, offset 10, connector 8, row 30 high.
    const TreeLinePainter painter({false, true, false}, true, 20, 10, 8, Qt::gray);
    // A level's line is at offset + level * width: 10 + 20 = 30 for the guide, 10 + 40 = 50 for
    // the row's own level. Level 0 is false, so a dash at x 10 would count as unexpected.
    const QList<QLineF> lines = painter.segments({200, 30});
    QList<QLineF> guide, connector, elbow;
    for (const QLineF& line : lines) {
        if (line.x1() == 30 && line.x2() == 30)
            guide.append(line);
        else if (line.y1() == 15 && line.y2() == 15)
            connector.append(line);
        else if (line.x1() == 50 && line.x2() == 50)
            elbow.append(line);
        else
            ADD_FAILURE() << "unexpected segment " << line.x1() << "," << line.y1();
    }
    ASSERT_FALSE(guide.isEmpty());
    EXPECT_EQ(guide.first().y1(), 0);
    EXPECT_EQ(guide.last(), QLineF(30, 27, 30, 28.5)); // dashes down the full height
    ASSERT_FALSE(connector.isEmpty());
    EXPECT_EQ(connector.first().x1(), 50);
    // The connector ends at 58, but its last dash starts at 56 and is only 1.5 long.
    EXPECT_EQ(connector.last(), QLineF(56, 15, 57.5, 15)); // 8 long
    ASSERT_FALSE(elbow.isEmpty());
    EXPECT_EQ(elbow.first().y1(), 0);
    EXPECT_EQ(elbow.last(), QLineF(50, 12, 50, 13.5)); // last child: top to mid height only

    // Differs from the first painter only in the last-child flag, which alone must cause a
    // repaint.
    const TreeLinePainter middleChild({false, true, false}, false, 20, 10, 8, Qt::gray);
    EXPECT_TRUE(middleChild.shouldRepaint(painter));
    EXPECT_FALSE(TreeLinePainter({false, true, false}, true, 20, 10, 8, Qt::gray).shouldRepaint(painter));
    EXPECT_TRUE(TreeLinePainter({}, true, 20, 10, 8, Qt::gray).segments({200, 30}).isEmpty());
}

TEST(GlossyBubblesPainter, PaintsTenClippedBubblesAndNothingWhenEmpty) {
    int count = 0;
    GlossyBubblesPainter::bubbles(&count);
    EXPECT_EQ(count, 10);
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block ends this painter before the image is read and before another one opens on it,
        // as an image takes one active painter at a time.
        QPainter painter(&image);
        GlossyBubblesPainter().paint(painter, QSizeF(0, 40)); // nothing
    }
    EXPECT_EQ(image.pixel(8, 4), 0u);
    {
        QPainter painter(&image);
        GlossyBubblesPainter().paint(painter, QSizeF(100, 40)); // clipped to the left half
    }
    // The same pixel was blank after the empty paint, so its colour comes from this one.
    EXPECT_GT(qAlpha(image.pixel(8, 4)), 0);
    // The image is wider than the painted area, so a bubble spilling past x 100 could show here.
    EXPECT_EQ(qAlpha(image.pixel(150, 20)), 0);
}

} // namespace
} // namespace brakenvale
