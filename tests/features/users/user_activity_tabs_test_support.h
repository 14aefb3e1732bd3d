/*
 * Feeds the activity tabs canned data through real blocs and use cases, with a fake repository at
 * the bottom. A test fills the fixture's repository with rows or a failure, passes the result of
 * services() to the widget under test, and reads the outcome back from the tab's labels. The blocs
 * made by the factories share that one repository, so a change to its fields shows at the next
 * read. The page registry and broadcasts are also shared, as plain pointers into the fixture.
 * Imports can be held open, which lets a test look at the tab while one is running.
 */
#pragma once

// The activity tabs tests' fixture and its fake repository.

#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_file_picker.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/account_stream/domain/account_stream_broadcasts.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/positions/domain/position_quote_source.h"
#include "features/positions/net_position_footer.h"
#include "features/settlement/domain/settlement_root_summary.h"
#include "features/user_activity/presentation/user_accounting_bloc.h"
#include "features/user_activity/presentation/user_credit_bloc.h"
#include "features/user_activity/presentation/user_pending_order_bloc.h"
#include "features/user_activity/presentation/user_position_bloc.h"
#include "features/user_activity/presentation/user_rejection_log_bloc.h"
#include "features/user_activity/presentation/user_trades_bloc.h"
#include "features/user_activity/user_activity_tabs.h"
#include "tests/core/export/export_test_support.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/run_task.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace brakenvale {

using test::waitUntil;

// Every tab's reads answered at once, from rows the test sets, or with a failure.
struct FakeActivityRepository : UserOrderTabsRepository, UserRejectionLogRepository, UserPositionRepository {
    // Checked by the four row reads when they run, so setting or clearing it between reads changes
    // the next answer. The filter lists and the import ignore it.
    std::optional<QString> failure;
    QList<UserRejectionLog> rejections;
    QList<UserPendingOrder> pending;
    QList<UserTrade> trades;
    // Filled before the failure check, so a read that fails is recorded too.
    QList<GetUserRejectionLogParams> rejectionReads;
    int pendingReads = 0;
    UserPositionsResult positions;
    QList<ImportUserPositionsParams> imports;
    Result<TradeImportResult> importAnswer = TradeImportResult{};
    // Set to false before an import starts to keep it running, then to true to let it finish.
    bool importReleased = true;

    QCoro::Task<Result<QList<UserPendingOrder>>> getUserPendingOrders(GetUserPendingOrdersParams) override {
        // Counted ahead of the failure check: two reads, one of them failed, leave 2 here.
        ++pendingReads;
        if (failure)
            co_return ServerFailure(QString(*failure));
        co_return QList<UserPendingOrder>(pending);
    }
    QCoro::Task<Result<UserTradesPage>> getUserTrades(GetUserTradesParams) override {
        if (failure)
            co_return ServerFailure(QString(*failure));
        UserTradesPage page;
        page.trades = trades;
        // The total matches the rows returned and the requested page is ignored, so with 3 trades
        // set any page reads as 3 rows of 3.
        page.totalRecords = int(trades.size());
        co_return page;
    }
    QCoro::Task<Result<QList<UserRejectionLog>>> getUserRejectionLogs(GetUserRejectionLogParams params) override {
        rejectionReads.append(params);
        if (failure)
            co_return ServerFailure(QString(*failure));
        co_return QList<UserRejectionLog>(rejections);
    }
    QCoro::Task<Result<UserPositionsResult>> getUserPositions(GetUserPositionsParams) override {
        if (failure)
            co_return ServerFailure(QString(*failure));
        co_return UserPositionsResult(positions);
    }
    QCoro::Task<Result<QStringList>> getFilterExchanges(QString) override { co_return QStringList(); }
    QCoro::Task<Result<QStringList>> getFilterSymbols(QString) override { co_return QStringList(); }
    QCoro::Task<Result<TradeImportResult>> importUserPositions(ImportUserPositionsParams params) override {
        imports.append(params);
        // Looks again every 5 ms, so the event loop must run for a released import to finish; if
        // the flag stays false the task never ends.
        while (!importReleased)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        // Read after the release, so a test can still choose the answer while the import is held.
        co_return importAnswer;
    }
};

class UserActivityTabsTest : public ::testing::Test {
protected:
    // The factories hold the repository by shared pointer, so it lives as long as they do. The
    // registry and broadcasts are handed over as raw addresses of fixture members, so whatever
    // uses them must go before the fixture does.
    UserActivityTabServices services() {
        UserActivityTabServices s;
        auto repo = repository;
        // A new bloc per call: two tabs built from the same services share rows but no bloc state.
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
        s.positions = [repo] {
            return std::make_shared<UserPositionBloc>(
                std::make_shared<GetUserPositions>(repo), std::make_shared<GetUserPositionFilterExchanges>(repo),
                std::make_shared<GetUserPositionFilterSymbols>(repo), std::make_shared<ImportUserPositions>(repo));
        };
        s.pages = &pages;
        s.broadcasts = &broadcasts;
        return s;
    }
    // Empty text means no label, a hidden label or a label without text. Visibility is asked
    // relative to the tab, so the tab itself need not be on screen.
    static QString messageOf(QWidget& tab) {
        auto* label = tab.findChild<QLabel*>(QStringLiteral("activityTabMessage"));
        return label && label->isVisibleTo(&tab) ? label->text() : QString();
    }
    // Needs the count label to exist, since the lookup is used without a check.
    static QString countOf(QWidget& tab) {
        return tab.findChild<QLabel*>(QStringLiteral("activityTabRecordCount"))->text();
    }

    std::shared_ptr<FakeActivityRepository> repository = std::make_shared<FakeActivityRepository>();
    OrdersStreamPageRegistry pages;
    AccountStreamBroadcasts broadcasts;
    const UserDetailsStreamUser user{QStringLiteral("5"), QStringLiteral("77"), QStringLiteral("ann")};
};

// Rows differ by id alone; symbol and status are fixed, and the other fields keep their defaults.
inline UserPendingOrder pendingRow(const char* id) {
    UserPendingOrder order;
    order.id = QString::fromLatin1(id);
    order.symbol = QStringLiteral("RELIANCE");
    order.status = QStringLiteral("Pending");
    return order;
}

} // namespace brakenvale
