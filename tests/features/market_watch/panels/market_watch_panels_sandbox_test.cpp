// The panels' sandbox routes: the notifications pages and the announcements an administrator posts.
#include "core/network/request_layer.h"
#include "features/market_watch/data/market_watch_side_sources.h"
#include "tests/core/request/request_test_support.h"
#include "tests/support/run_task.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

class MarketWatchPanelsSandboxTest : public test::RequestLayerFixture {
protected:
    // The base set-up comes first because signing in needs the request layer it prepares.
    void SetUp() override {
        RequestLayerFixture::SetUp();
        signIn();
    }
};

TEST_F(MarketWatchPanelsSandboxTest, NotificationsComeFifteenAPageUntilTheLast) {
    int total = 0;
    bool more = true;
    int page = 1;
    // The limit of 5 ends the loop even if the route kept reporting a next page; the check on more
    // below then fails.
    for (; more && page <= 5; ++page) {
        const auto read = test::runTask(fetchMarketWatchNotificationsPage(layer().apiType(), layer().api(), page));
        ASSERT_TRUE(read && !read->isFailure());
        EXPECT_EQ(read->value().pageNumber, page);
        EXPECT_LE(read->value().notifications.size(), 15);
        total += int(read->value().notifications.size());
        more = read->value().hasNextPage;
    }
    EXPECT_FALSE(more);
    // 32 entries at 15 a page come as 15, 15 and 2.
    EXPECT_EQ(total, 32);
    // The third page is the last, and the loop still increments after it, so the counter ends at
    // 4.
    EXPECT_EQ(page, 4);
}

TEST_F(MarketWatchPanelsSandboxTest, AnAnnouncementNeedsATitleOrABody) {
    // A title of one space with no body counts as blank. The refusal comes back as a response with
    // status 422, so the status can be read from it.
    const auto blank =
        test::runTask(api().postApi(url(QStringLiteral("/api/v1/admin/announcements")),
                                    QJsonValue(QJsonObject{{QStringLiteral("title"), QStringLiteral(" ")}})));
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->status(), 422);
    const auto posted =
        test::runTask(api().postApi(url(QStringLiteral("/api/v1/admin/announcements")),
                                    QJsonValue(QJsonObject{{QStringLiteral("title"), QStringLiteral("Holiday")},
                                                           {QStringLiteral("body"), QStringLiteral("Closed")}})));
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->status(), 200);
}

} // namespace
} // namespace brakenvale
