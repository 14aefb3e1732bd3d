#include "core/widgets/desktop/table/paging_triggers.h"

#include <gtest/gtest.h>

using namespace brakenvale::table_paging;

namespace {

// 40 rows of 36 in a 400-high view: M = 1040.
ScrollGeometry at(double offset, int rows = 40) {
    return {offset, 400, std::max(0.0, rows * 36.0 - 400), rows, 36};
}

} // namespace

TEST(PagingTriggersTest, EndTriggerFiresOnceAfterTheViewWasAwayFromTheEnd) {
    PagingFlags flags;
    int requests = 0;
    for (double o = 0; o <= 1040; o += 40)
        requests += onVerticalScroll(flags, at(o)) ? 1 : 0;
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(flags.loadMoreRequested);
    EXPECT_FALSE(onVerticalScroll(flags, at(1040)));

    // A list that opens at its end does not ask before the user scrolled away.
    PagingFlags fresh;
    EXPECT_FALSE(onVerticalScroll(fresh, at(1040)));
}

TEST(PagingTriggersTest, AJumpFromWhereTheListOpenedStraightToTheEndAsksOnce) {
    // The list opens at the top: no scroll change is seen there, only the frame's check.
    PagingFlags flags;
    EXPECT_FALSE(autoLoadCheck(flags, at(0)));
    // The handle dragged to the bottom in one move (or Ctrl+End): one change, at the end.
    EXPECT_TRUE(onVerticalScroll(flags, at(1040)));
    EXPECT_FALSE(onVerticalScroll(flags, at(1040)));

    // A view not laid out yet stands nowhere: it arms nothing.
    PagingFlags unlaid;
    EXPECT_FALSE(autoLoadCheck(unlaid, {0, 0, 0, 40, 36}));
    EXPECT_FALSE(onVerticalScroll(unlaid, at(1040)));
}

TEST(PagingTriggersTest, PrefetchTriggerWaitsForEightRowsAndForLeavingTheTop) {
    PagingFlags flags;
    std::optional<double> firedAt;
    for (double o = 0; o <= 1040 && !firedAt; o += 4) {
        if (onVerticalScroll(flags, at(o), kLoadMoreDistance, 8))
            firedAt = o;
    }
    ASSERT_TRUE(firedAt);
    // rowsBelow = 39 - ceil((o + 400) / 36) <= 8 first just past o = 680.
    EXPECT_DOUBLE_EQ(*firedAt, 684);

    // A short list already within eight rows of its end waits until the view leaves row 0.
    PagingFlags shortList;
    EXPECT_FALSE(onVerticalScroll(shortList, at(0, 16), kLoadMoreDistance, 8));
    EXPECT_TRUE(onVerticalScroll(shortList, at(40, 16), kLoadMoreDistance, 8));
}

TEST(PagingTriggersTest, AutoLoadAsksWhenRowsDoNotFillTheView) {
    PagingFlags flags;
    EXPECT_TRUE(autoLoadCheck(flags, {0, 400, 0, 5, 36}));
    EXPECT_FALSE(autoLoadCheck(flags, {0, 400, 0, 5, 36})); // already asked
    PagingFlags full;
    EXPECT_FALSE(autoLoadCheck(full, at(0)));
    EXPECT_TRUE(autoLoadCheck(full, at(1000))); // at the end already
    PagingFlags none;
    EXPECT_FALSE(autoLoadCheck(none, {0, 400, 0, 0, 36}));
}

TEST(PagingTriggersTest, ResetKeepsArmingOnlyWhenAPageWasAppended) {
    struct Case {
        int oldCount, newCount;
        bool keeps;
    };
    for (const Case c : {Case{200, 250, true}, Case{200, 50, false}, Case{0, 50, false}, Case{200, 200, true}}) {
        SCOPED_TRACE(c.oldCount);
        PagingFlags flags{true, true, true};
        resetPaginationTriggers(flags, c.oldCount, c.newCount);
        EXPECT_FALSE(flags.loadMoreRequested);
        EXPECT_EQ(flags.scrolledFromTop, c.keeps);
        EXPECT_EQ(flags.awayFromEnd, c.keeps);
    }
}

TEST(PagingTriggersTest, SelectionMovesClampedAndRowsScrollIntoView) {
    EXPECT_EQ(moveSelectionIndex(-1, 5, -1), 0);
    EXPECT_EQ(moveSelectionIndex(-1, 5, +1), 0);
    EXPECT_EQ(moveSelectionIndex(2, 5, +1), 3);
    EXPECT_EQ(moveSelectionIndex(4, 5, +1), std::nullopt);
    EXPECT_EQ(moveSelectionIndex(0, 5, -1), std::nullopt);
    EXPECT_EQ(moveSelectionIndex(-1, 0, +1), std::nullopt);
    EXPECT_EQ(scrollToIndexOffset(2, 36, 100, 400), 72);
    EXPECT_EQ(scrollToIndexOffset(14, 36, 100, 400), 14 * 36 + 36 - 400);
    EXPECT_EQ(scrollToIndexOffset(5, 36, 100, 400), std::nullopt);
    // Spans of any height: above aligns the top, below the bottom, in view nothing.
    EXPECT_EQ(scrollRangeIntoView(40, 80, 100, 400), 40);
    EXPECT_EQ(scrollRangeIntoView(480, 520, 100, 400), 120);
    EXPECT_EQ(scrollRangeIntoView(100, 500, 100, 400), std::nullopt);
    EXPECT_EQ(scrollRangeIntoView(90, 130, 100, 400), 90) << "partly above";
}
