#include "features/account_stream/domain/account_stream_broadcasts.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/users/presentation/desktop/user_activity_tabs.h"
#include "features/users/presentation/user_pending_order_bloc.h"
#include "features/users/presentation/user_rejection_log_bloc.h"
#include "features/users/presentation/user_trades_bloc.h"
#include "tests/support/run_task.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace brakenvale {
namespace {

using test::waitUntil;

// Every tab's reads answered at once, from rows the test sets, or with a failure.
struct FakeActivityRepository : UserOrderTabsRepository, UserRejectionLogRepository, UserPositionRepository {
    std::optional<QString> failure;
    QList<UserRejectionLog> rejections;
    QList<UserPendingOrder> pending;
    QList<GetUserRejectionLogParams> rejectionReads;

    QCoro::Task<Result<QList<UserPendingOrder>>> getUserPendingOrders(GetUserPendingOrdersParams) override {
        if (failure)
            co_return ServerFailure(QString(*failure));
        co_return QList<UserPendingOrder>(pending);
    }
    QCoro::Task<Result<UserTradesPage>> getUserTrades(GetUserTradesParams) override {
        if (failure)
            co_return ServerFailure(QString(*failure));
        co_return UserTradesPage{};
    }
    QCoro::Task<Result<QList<UserRejectionLog>>> getUserRejectionLogs(GetUserRejectionLogParams params) override {
        rejectionReads.append(params);
        if (failure)
            co_return ServerFailure(QString(*failure));
        co_return QList<UserRejectionLog>(rejections);
    }
    QCoro::Task<Result<UserPositionsResult>> getUserPositions(GetUserPositionsParams) override {
        co_return UserPositionsResult{};
    }
    QCoro::Task<Result<QStringList>> getFilterExchanges(QString) override { co_return QStringList(); }
    QCoro::Task<Result<QStringList>> getFilterSymbols(QString) override { co_return QStringList(); }
    QCoro::Task<Result<TradeImportResult>> importUserPositions(ImportUserPositionsParams) override {
        co_return TradeImportResult{};
    }
};

class UserActivityTabsTest : public ::testing::Test {
protected:
    UserActivityTabServices services() {
        UserActivityTabServices s;
        auto repo = repository;
        s.trades = [repo] {
            return std::make_shared<UserTradesBloc>(std::make_shared<GetUserTrades>(repo),
                                                    std::make_shared<GetUserPositionFilterExchanges>(repo),
                                                    std::make_shared<GetUserPositionFilterSymbols>(repo));
        };
        s.pendingOrders = [repo] {
            return std::make_shared<UserPendingOrderBloc>(std::make_shared<GetUserPendingOrders>(repo),
                                                          std::make_shared<GetUserPositionFilterExchanges>(repo),
                                                          std::make_shared<GetUserPositionFilterSymbols>(repo));
        };
        s.rejectionLog = [repo] {
            return std::make_shared<UserRejectionLogBloc>(std::make_shared<GetUserRejectionLog>(repo),
                                                          std::make_shared<GetUserPositionFilterExchanges>(repo),
                                                          std::make_shared<GetUserPositionFilterSymbols>(repo));
        };
        s.pages = &pages;
        s.broadcasts = &broadcasts;
        return s;
    }
    static QString messageOf(QWidget& tab) {
        auto* label = tab.findChild<QLabel*>(QStringLiteral("activityTabMessage"));
        return label && label->isVisibleTo(&tab) ? label->text() : QString();
    }
    static QString countOf(QWidget& tab) {
        return tab.findChild<QLabel*>(QStringLiteral("activityTabRecordCount"))->text();
    }

    std::shared_ptr<FakeActivityRepository> repository = std::make_shared<FakeActivityRepository>();
    OrdersStreamPageRegistry pages;
    AccountStreamBroadcasts broadcasts;
    const UserDetailsStreamUser user{QStringLiteral("5"), QStringLiteral("77"), QStringLiteral("ann")};
};

TEST_F(UserActivityTabsTest, AFailedLoadSaysErrorAndItsMessageOnEveryTab) {
    repository->failure = QStringLiteral("Failed to fetch orders.");
    for (UserActivityTab kind :
         {UserActivityTab::trades, UserActivityTab::pendingOrders, UserActivityTab::rejectionLog}) {
        std::unique_ptr<QWidget> tab(createUserActivityTab(kind, user, services()));
        ASSERT_NE(tab, nullptr);
        ASSERT_TRUE(waitUntil([&] { return messageOf(*tab).startsWith(u"Error: "); }));
        EXPECT_EQ(messageOf(*tab), QStringLiteral("Error: Failed to fetch orders."));
    }
    EXPECT_EQ(createUserActivityTab(UserActivityTab::trades, user, UserActivityTabServices{}), nullptr);
}

TEST_F(UserActivityTabsTest, TheRejectionTabListsThisWeeksRowsAndTakesLiveOnesUntilItCloses) {
    UserRejectionLog row;
    row.id = QStringLiteral("1");
    row.dateTime = QDateTime::currentDateTime();
    repository->rejections = {row};
    std::unique_ptr<QWidget> tab(createUserActivityTab(UserActivityTab::rejectionLog, user, services()));
    ASSERT_TRUE(waitUntil([&] { return countOf(*tab) == u"RECORD 1"; }));
    EXPECT_TRUE(messageOf(*tab).isEmpty());
    ASSERT_EQ(repository->rejectionReads.size(), 1);
    const DateRange week = DateFilterDefaults::currentWeekRange();
    EXPECT_EQ(repository->rejectionReads.first().fromDate->date(), week.start);
    EXPECT_EQ(repository->rejectionReads.first().toDate->date(), week.end);

    RejectionLogStreamMessage live;
    live.profileId = 5;
    live.userRejection.id = QStringLiteral("2");
    live.userRejection.dateTime = QDateTime::currentDateTime();
    pages.dispatchRejectionLog(live);
    Q_EMIT broadcasts.rejectionLogMessages(live);
    EXPECT_EQ(countOf(*tab), QStringLiteral("RECORD 2"));

    tab.reset();
    EXPECT_FALSE(pages.userDetailsRejectionLogHandler.isFilled()); // released with the tab
}

} // namespace
} // namespace brakenvale
