/*
 * Drives the broker list in a test window, from the table through the clients dialog to the
 * request for one client's breakdown, and checks the fee text on its own. A stub repository
 * supplies the brokers and clients, the view and the test share one bloc, and the breakdown
 * callback writes into a list that the test reads back. The steps build on one another: the rows
 * must be in before a count is clicked, and the period is chosen while the dialog is still open.
 */
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/settings_views/presentation/desktop/broker_list_view.h"
#include "tests/core/widgets/desktop/common/widget_test_window.h"
#include "tests/support/run_task.h"
#include "tests/support/table_columns.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLabel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace brakenvale::settings_views {
namespace {

// Handling one event can post another, so a single round may leave work behind; anything that
// needs time to pass is waited for with waitUntil or qWait instead.
void blsSettle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

class ScreenBrokers final : public BrokerRepository {
public:
    QCoro::Task<Result<BrokerListPage>> getBrokers(QString, std::function<bool()>) override {
        BrokerListPage page;
        page.brokers = {Broker{.id = 5, .serialNumber = 1, .name = "Five", .clientsCount = 2},
                        Broker{.id = 6, .serialNumber = 2, .name = "Six", .clientsCount = 0}};
        page.totalRecordCount = 2;
        co_return page;
    }
    QCoro::Task<Result<BrokerClientsPage>> getBrokerClients(qint64 brokerId, std::optional<qint64>,
                                                            std::function<bool()>) override {
        BrokerClientsPage page;
        page.brokerProfileId = brokerId;
        // The two fees add up to 1500 + 250.5 = 1750.5, which the dialog's total must show with
        // two places.
        page.clients = {BrokerClient{.id = 1, .clientName = "Asha", .fee = 1500},
                        BrokerClient{.id = 2, .clientName = "Dev", .fee = 250.5}};
        page.totalRecordCount = 2;
        co_return page;
    }
};

// One call of the breakdown callback; an empty period means that the clients were loaded without
// one.
struct BreakdownAsk {
    qint64 brokerId = 0;
    qint64 clientId = 0;
    std::optional<qint64> period;
};

TEST(BrokerListScreens, theBreakdownNamesThePeriodTheClientsWereLoadedFor) {
    auto window = brakenvale::test::makeWindow({1400, 800});
    auto bloc = std::make_shared<BrokerListBloc>(
        std::make_shared<ScreenBrokers>(), []() -> QCoro::Task<Result<QList<SettlementPeriod>>> {
            co_return QList<SettlementPeriod>{
                SettlementPeriod{.settlementPeriodId = 4, .periodStart = "01/05/2026", .periodEnd = "07/05/2026"}};
        });
    QList<BreakdownAsk> asks;
    auto* view = new BrokerListView(
        bloc,
        [&asks](QWidget*, qint64 broker, qint64 client, QString, std::optional<qint64> period) {
            asks.append({broker, client, period});
        },
        window.get());
    view->resize(window->size());
    view->show();
    ASSERT_TRUE(brakenvale::test::waitUntil([&] { return view->table()->view().model()->rowCount() == 2; }));
    blsSettle();
    QTableView& brokers = view->table()->view();
    // A count of 0 opens nothing; a count above 0 opens the broker's clients.
    auto clickCount = [&](int row) {
        // The column is found by its title, so its position may change. visualRect gives viewport
        // coordinates, which is why the click goes to the viewport and not to the table.
        const QRect cell = brokers.visualRect(brokers.model()->index(
            row, brakenvale::test::columnTitled(*brokers.model(), QStringLiteral("CLIENTS COUNT"))));
        QTest::mouseClick(brokers.viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 12, cell.center().y()));
        blsSettle();
    };
    // The row with no clients goes first, while no dialog is open, so an empty list of dialogs
    // proves that the click opened nothing.
    clickCount(1);
    EXPECT_TRUE(CommonDialog::openDialogs(window.get()).isEmpty());
    clickCount(0);
    ASSERT_EQ(CommonDialog::openDialogs(window.get()).size(), 1);
    CommonDialog* dialog = CommonDialog::openDialogs(window.get()).first();
    auto* clients = dialog->findChild<ViewDataTable*>(QStringLiteral("brokerClientsTable"));
    ASSERT_NE(clients, nullptr);
    ASSERT_TRUE(brakenvale::test::waitUntil([&] {
        return clients->view().model()->rowCount() == 2 && clients->isVisible() &&
               clients->view().viewport()->width() > 100;
    }));
    QTest::qWait(CommonDialog::kEntranceMs + 60);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("brokerClientsTotal"))->text(), u"TOTAL  1750.50");
    // The client's name link, as the table runs it on a tap of its text.
    auto clickName = [&](int row) {
        // A failed ASSERT leaves only this lambda, so the check of the number of asks after each
        // call is what stops the test.
        const CellContent cell = clients->model().cellAt(row, 0);
        ASSERT_TRUE(cell.isLink());
        cell.onTap();
    };
    clickName(0);
    ASSERT_EQ(asks.size(), 1);
    EXPECT_EQ(asks.at(0).brokerId, 5);
    EXPECT_EQ(asks.at(0).clientId, 1);
    EXPECT_FALSE(asks.at(0).period) << "clients loaded without a period name none";

    bloc->add(SelectBrokerClientsPeriodEvent{4});
    // The first load already left the status at loaded with two rows, so the selected period is
    // compared too; otherwise the wait could end on the old state.
    ASSERT_TRUE(brakenvale::test::waitUntil([&] {
        const std::optional<BrokerClientsPart>& loaded = bloc->state().clientsPart;
        return loaded && loaded->status == LoadStatus::loaded && loaded->context.selectedSettlementPeriodId == 4 &&
               clients->view().model()->rowCount() == 2;
    }));
    blsSettle();
    clickName(0);
    ASSERT_EQ(asks.size(), 2);
    EXPECT_EQ(asks.at(1).period, 4);
    for (CommonDialog* open : CommonDialog::openDialogs(window.get()))
        open->deleteLater();
    blsSettle();
}

TEST(BrokerListScreens, feesAreWholeOrTwoPlaces) {
    // A whole fee drops its decimals, while a fraction brings both places: 250.5 reads 250.50.
    EXPECT_EQ(BrokerListView::formatBrokerage(1500), u"1500");
    EXPECT_EQ(BrokerListView::formatBrokerage(250.5), u"250.50");
    EXPECT_EQ(BrokerListView::formatBrokerage(0), u"0");
}

} // namespace
} // namespace brakenvale::settings_views
