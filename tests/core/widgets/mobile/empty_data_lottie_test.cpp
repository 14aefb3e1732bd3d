/*
 * Checks the size, visibility, padding, back and colour rules of the mobile widgets. Sizing and
 * colour are reached through static calls that take plain values, so no window is needed; one
 * shown widget then confirms that the computed size reaches the picture. The back gate is driven
 * by a key press and by a direct call, and watched through its callback and its signal.
 */
#include "core/widgets/mobile/empty_data_lottie.h"

#include "core/widgets/mobile/bv_scaffold.h"
#include "core/widgets/mobile/sheet_safe_bottom.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

TEST(EmptyDataLottie, PictureSizeFollowsTheRoom) {
    struct Case {
        std::optional<double> width, height;
        double size;
    };
    // The expected sizes fit the smaller of 0.48 of the width and 0.42 of the height, kept within
    // 96 and 200: 1000 by 1000 gives 420, so 200.
    const Case cases[] = {
        {400, 300, 126},                     // min(192, 126)
        {std::nullopt, std::nullopt, 153.6}, // unbounded: 320 by 400
        {100, 100, 96},                      // clamped up
        {1000, 1000, 200},                   // clamped down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const auto layout = EmptyDataLottie::layoutFor(c.width, c.height);
        EXPECT_DOUBLE_EQ(layout.size, c.size);
        EXPECT_DOUBLE_EQ(layout.window.width(), c.size);
        EXPECT_DOUBLE_EQ(layout.window.height(), 0.58 * c.size);
    }
}

TEST(EmptyDataLottie, BlankMessagesAreNotShown) {
    EmptyDataLottie empty(QStringLiteral("   "));
    empty.resize(400, 300);
    // A child's isVisible() is false until its window is shown, so without this the later check
    // for a visible message could not pass.
    empty.show();
    auto* message = empty.findChild<QLabel*>(QStringLiteral("emptyDataMessage"));
    EXPECT_FALSE(message->isVisible());
    empty.setMessage(QStringLiteral("No records"));
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    // At 400 by 300 the size is 126, and 0.58 of it is 73.08, which becomes 73 whole pixels.
    EXPECT_EQ(empty.findChild<QWidget*>(QStringLiteral("emptyDataPicture"))->size(), QSize(126, 73));
}

TEST(SheetSafeBottom, GapAloneWhileTheKeyboardIsOpenElseWithTheNavigationBar) {
    EXPECT_EQ(sheetSafeBottomPadding(12, 300, 24), 12);
    EXPECT_EQ(sheetSafeBottomPadding(12, 0, 24), 36);
    EXPECT_EQ(sheetNavBarInset(nullptr), 0);
}

TEST(BvScaffold, BackGateReportsEveryAttemptAndBackgroundRules) {
    QList<bool> attempts;
    BvScaffoldOptions options;
    options.backAllowed = false;
    options.onBack = [&](bool left) { attempts.append(left); };
    BvScaffold page(new QWidget, nullptr, options);
    int leaves = 0;
    QObject::connect(&page, &BvScaffold::leaveRequested, [&] { ++leaves; });
    QTest::keyClick(&page, Qt::Key_Escape);
    EXPECT_EQ(attempts, QList<bool>{false});
    EXPECT_EQ(leaves, 0);

    BvScaffoldOptions plain;
    EXPECT_EQ(BvScaffold::backgroundColor(plain, true).rgba(), 0xFF121212u);
    EXPECT_EQ(BvScaffold::backgroundColor(plain, false).rgba(), 0xFFF2F4FAu);
    // Precedence: an explicit background beats fixedLight, which beats the dark flag. The fixed
    // light colour is not the light theme's own.
    plain.fixedLight = true;
    EXPECT_EQ(BvScaffold::backgroundColor(plain, true).rgba(), 0xFFF2F3F4u);
    plain.background = QColor(Qt::red);
    EXPECT_EQ(BvScaffold::backgroundColor(plain, true), QColor(Qt::red));
    BvScaffold open(nullptr, nullptr, plain);
    int opened = 0;
    QObject::connect(&open, &BvScaffold::leaveRequested, [&] { ++opened; });
    EXPECT_TRUE(open.attemptBack());
    EXPECT_EQ(opened, 1);
}

} // namespace
} // namespace brakenvale
