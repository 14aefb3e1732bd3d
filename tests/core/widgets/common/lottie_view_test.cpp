/*
 * Exercises the animation view from file to pixels: loading, frame seeking, playing, fallback
 * drawing and the placement arithmetic. Relative paths are resolved against an asset root that the
 * fixture sets for the whole suite, so views must be created after that. Most checks render a view
 * into a transparent image and read single pixels, where alpha tells painted from empty and a
 * marker colour tells the fallback from a real frame. Tests that need real frames are skipped when
 * the animation library is not built in.
 */
#include "brakenvale_source_dir.h"
#include "core/widgets/common/lottie_view.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

// A marker colour: finding it in a pixel means the fallback painter ran, so a loaded animation
// must not show it in the middle.
const QColor kFallbackColour(255, 0, 255);

class LottieViewTest : public ::testing::Test {
protected:
    // The root is static state shared by all views in the process, so it is set once here and
    // cleared afterwards to keep it out of other suites.
    static void SetUpTestSuite() { LottieView::setAssetRoot(QStringLiteral(BRAKENVALE_SOURCE_DIR "/data/assets")); }
    static void TearDownTestSuite() { LottieView::setAssetRoot({}); }

    static void paintFallbackColour(LottieView& view) {
        view.setFallbackPainter([](QPainter& painter, const QRect& box) { painter.fillRect(box, kFallbackColour); });
    }

    // What the view itself paints, on a transparent canvas.
    static QImage paint(LottieView& view) {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised memory; without this fill the alpha checks on empty
        // areas would read random values.
        image.fill(Qt::transparent);
        // The default flags would also draw the window background and the children. With none set,
        // untouched pixels stay transparent.
        view.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    }
};

TEST_F(LottieViewTest, OurAnimationsLoadLoopForTwoToFourSecondsAndPaintFrames) {
    if (!LottieView::isSupported())
        GTEST_SKIP() << "built without the animation library";
    for (const char* name : {"animations/login_header_animation.json", "animations/trade.json"}) {
        SCOPED_TRACE(name);
        const QString path = QString::fromLatin1(name);
        EXPECT_LT(QFileInfo(LottieView::resolveAssetPath(path)).size(), 16 * 1024);
        LottieView view(path);
        paintFallbackColour(view);
        ASSERT_TRUE(view.isAnimated());
        EXPECT_GE(view.frameRate(), 30);
        EXPECT_LE(view.frameRate(), 60);
        // Length is frames divided by rate: 90 frames at 30 per second, for example, last 3
        // seconds.
        const double seconds = view.frameCount() / view.frameRate();
        EXPECT_GE(seconds, 2);
        EXPECT_LE(seconds, 4);

        // Contain in a wide box: the card is opaque in the middle, the sides stay empty.
        view.resize(900, 300);
        // Two thirds into the loop the card is expected to be drawn, so the centre pixel at (450,
        // 150) must be nearly opaque while the points near both side edges stay clear.
        view.seekFrame(view.frameCount() * 2 / 3);
        const QImage frame = paint(view);
        const QColor middle = frame.pixelColor(450, 150);
        EXPECT_GE(middle.alpha(), 250);
        EXPECT_NE(middle, kFallbackColour);
        EXPECT_EQ(frame.pixelColor(5, 150).alpha(), 0);
        EXPECT_EQ(frame.pixelColor(894, 150).alpha(), 0);

        // Cover fills the whole box, and opacity fades it.
        view.setFit(LottieView::Fit::cover);
        view.setOpacity(0.5);
        const QImage covered = paint(view);
        // This point was empty under contain, so any alpha here shows that cover reached the edge.
        // Half of 255 is 127.5, and the tolerance of 2 absorbs rounding.
        EXPECT_NEAR(covered.pixelColor(5, 150).alpha(), 128, 2);
        EXPECT_NEAR(covered.pixelColor(450, 5).alpha(), 128, 2);
    }
}

TEST_F(LottieViewTest, UnreadableFilesPaintTheFallbackAndNeverPlay) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile ours(QStringLiteral(BRAKENVALE_SOURCE_DIR "/data/assets/animations/trade.json"));
    ASSERT_TRUE(ours.open(QIODevice::ReadOnly));
    const QByteArray good = ours.readAll();
    struct Case {
        const char* name;
        QByteArray content;
    };
    // Each content fails in its own way: no JSON at all, JSON of the wrong shape, a missing or
    // mistyped layer list, a start frame equal to the end frame, a width of zero, and a real
    // animation cut in half.
    const Case cases[] = {
        {"empty.json", QByteArray()},
        {"garbage.json", QByteArrayLiteral("{ not json")},
        {"array.json", QByteArrayLiteral("[1, 2, 3]")},
        {"no_layers.json", QByteArrayLiteral(R"({"v":"5.7.4","fr":30,"ip":0,"op":60,"w":100,"h":100})")},
        {"no_frames.json", QByteArrayLiteral(R"({"v":"5.7.4","fr":30,"ip":10,"op":10,"w":100,"h":100,"layers":[]})")},
        {"zero_size.json", QByteArrayLiteral(R"({"v":"5.7.4","fr":30,"ip":0,"op":60,"w":0,"h":100,"layers":[]})")},
        {"layers_of_text.json",
         QByteArrayLiteral(R"({"v":"5.7.4","fr":30,"ip":0,"op":60,"w":100,"h":100,"layers":"x"})")},
        {"truncated.json", good.left(good.size() / 2)},
    };
    // Each QFile goes out of scope at the end of its round, which flushes and closes it before a
    // view reads it.
    for (const Case& c : cases) {
        QFile file(folder.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
    }
    QStringList paths{QStringLiteral("animations/does_not_exist.json")};
    for (const Case& c : cases)
        paths << folder.filePath(QString::fromLatin1(c.name));

    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        LottieView view(path);
        paintFallbackColour(view);
        view.resize(120, 80);
        // There is no skip in this test: a broken file must behave the same with and without the
        // animation library.
        EXPECT_FALSE(view.isAnimated());
        EXPECT_EQ(view.frameCount(), 0);
        EXPECT_EQ(paint(view).pixelColor(60, 40), kFallbackColour);
        view.show();
        EXPECT_FALSE(view.isPlaying());
        // Seeking wraps around the frame count, which is zero here, so this also covers the case
        // where there is nothing to divide by.
        view.seekFrame(5);
        EXPECT_EQ(view.currentFrame(), 0);
    }

    // Without a fallback painter a broken view paints nothing.
    LottieView bare(QStringLiteral("animations/does_not_exist.json"));
    bare.resize(40, 40);
    EXPECT_EQ(paint(bare).pixelColor(20, 20).alpha(), 0);
}

TEST_F(LottieViewTest, FramesAdvanceOnlyWhileShown) {
    if (!LottieView::isSupported())
        GTEST_SKIP() << "built without the animation library";
    QWidget window;
    window.resize(300, 300);
    auto* view = new LottieView(QStringLiteral("animations/trade.json"), &window);
    view->resize(300, 300);
    ASSERT_TRUE(view->isAnimated());
    EXPECT_FALSE(view->isPlaying());

    // Seeking wraps at both ends: with 90 frames, -1 lands on 89 and 92 lands on 2.
    view->seekFrame(-1);
    EXPECT_EQ(view->currentFrame(), view->frameCount() - 1);
    view->seekFrame(view->frameCount() + 2);
    EXPECT_EQ(view->currentFrame(), 2);

    window.show();
    EXPECT_TRUE(view->isPlaying());
    const int shownAt = view->currentFrame();
    // Frames advance from the event loop, so the test has to run it; the wait ends at the first
    // change and gives up after two seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->currentFrame() != shownAt; }, 2000));

    // Hiding the window stops the child's clock too; the frame stays where it was.
    window.hide();
    EXPECT_FALSE(view->isPlaying());
    const int hiddenAt = view->currentFrame();
    // At 30 frames per second this wait spans about four frames, enough for a clock still running
    // to show itself.
    QTest::qWait(150);
    EXPECT_EQ(view->currentFrame(), hiddenAt);

    window.show();
    EXPECT_TRUE(view->isPlaying());
    view->hide();
    EXPECT_FALSE(view->isPlaying());
}

TEST_F(LottieViewTest, PreloadFillsTheSharedCacheOffTheUiThread) {
    QFuture<bool> present = LottieView::preload(QStringLiteral("animations/trade.json"));
    QFuture<bool> missing = LottieView::preload(QStringLiteral("animations/not_here.json"));
    present.waitForFinished();
    missing.waitForFinished();
    // Without the library the future still finishes, with false, so callers can wait on it in
    // either build.
    EXPECT_EQ(present.result(), LottieView::isSupported());
    EXPECT_FALSE(missing.result());
    EXPECT_EQ(LottieView(QStringLiteral("animations/trade.json")).isAnimated(), LottieView::isSupported());
}

TEST(LottieViewPlacement, ContainFitsInsideCoverFillsAndAlignmentMovesVertically) {
    using Fit = LottieView::Fit;
    struct Case {
        QSizeF content;
        QRectF box;
        Fit fit;
        double alignment;
        QRectF placed;
    };
    // Contain scales by the smaller of the two side ratios and cover by the larger. The space left
    // over, negative when the content overflows, is halved horizontally and multiplied by (1 +
    // alignment) / 2 vertically. For 800x600 covering 400x100 the scale is max(0.5, 0.167) = 0.5,
    // giving 400x300 and a vertical remainder of -200; alignment 0.28 then places it at -200 *
    // 0.64 = -128. In the 300x600 box the overflow is horizontal, so the same alignment has no
    // effect.
    const Case cases[] = {
        // Contain: the limiting side fits, the other is centred.
        {{800, 600}, {0, 0, 400, 600}, Fit::contain, 0, {0, 150, 400, 300}},
        {{800, 600}, {0, 0, 900, 300}, Fit::contain, 0, {250, 0, 400, 300}},
        {{800, 600}, {10, 20, 400, 600}, Fit::contain, -1, {10, 20, 400, 300}},
        {{800, 600}, {0, 0, 400, 600}, Fit::contain, 1, {0, 300, 400, 300}},
        // Cover: the other side overflows; the overflow is split by the alignment.
        {{800, 600}, {0, 0, 400, 100}, Fit::cover, 0, {0, -100, 400, 300}},
        {{800, 600}, {0, 0, 400, 100}, Fit::cover, -1, {0, 0, 400, 300}},
        {{800, 600}, {0, 0, 400, 100}, Fit::cover, 1, {0, -200, 400, 300}},
        {{800, 600}, {0, 0, 400, 100}, Fit::cover, 0.28, {0, -128, 400, 300}},
        {{800, 600}, {0, 0, 300, 600}, Fit::cover, 0.28, {-250, 0, 800, 600}},
        // Out-of-range alignments are held at the edges.
        {{800, 600}, {0, 0, 400, 100}, Fit::cover, 7, {0, -200, 400, 300}},
        // Nothing to place.
        {{0, 600}, {0, 0, 400, 100}, Fit::cover, 0, {}},
        {{800, 600}, {0, 0, 0, 100}, Fit::contain, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.box.width() << "x" << c.box.height() << " fit " << int(c.fit) << " at "
                                        << c.alignment);
        const QRectF placed = LottieView::placement(c.content, c.box, c.fit, c.alignment);
        // The comparison allows for the last bits of rounding, since 0.28 has no exact binary
        // form.
        EXPECT_DOUBLE_EQ(placed.x(), c.placed.x());
        EXPECT_DOUBLE_EQ(placed.y(), c.placed.y());
        EXPECT_DOUBLE_EQ(placed.width(), c.placed.width());
        EXPECT_DOUBLE_EQ(placed.height(), c.placed.height());
    }
}

} // namespace
} // namespace brakenvale
