// The trading journeys' fixture, run once per role (the client, and the staff that act for the
// client), and what its journeys share: the symbols and account they trade, the figure of a table's
// cell, and the roles they are instantiated for. What a journey needs to exist beforehand on the
// trading server (another user's position or resting order) is placed on the sandbox directly, as
// that user's own session would have left it.
#pragma once

#include "tests/journeys/journey_harness.h"

#include "sandbox/sandbox_accounts.h"
#include "sandbox/trading_engine.h"
#include "tests/support/run_task.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace brakenvale::test {

using namespace std::chrono_literals;

inline const QString kGold = QStringLiteral("GOLD");
inline const QString kClient = QStringLiteral("client");

// The figure of a cell of `view`'s row by its column title (grouping removed); none when the
// cell shows no number.
inline std::optional<double> cellFigure(QAbstractItemView* view, int row, const QString& column) {
    if (!view || row < 0)
        return std::nullopt;
    const int at = int(JourneyTest::tableHeader(view).indexOf(column));
    const QString text = JourneyTest::tableRows(view).value(row).value(at).remove(u',').trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// A journey run once per role.
class RoleJourney : public JourneyTest, public ::testing::WithParamInterface<JourneyRole> {
protected:
    QString account() const { return QString::fromLatin1(GetParam().account); }
    bool staff() const { return GetParam().staff; }

    sandbox::TradingEngine& trading() { return *sandbox::TradingEngine::of(sandbox()); }

    // An order of the sandbox's client, as the client's own session would have placed it.
    void placeForClient(sandbox::EngineOrderSide side, sandbox::EngineOrderType type = sandbox::EngineOrderType::market,
                        double price = 0, double lots = 1, const QString& symbol = kGold) {
        sandbox::EngineOrderRequest request;
        request.profileId = sandbox::SandboxAccounts::byUserName(kClient)->id;
        request.symbol = symbol;
        request.side = side;
        request.type = type;
        request.lots = lots;
        request.price = price;
        const sandbox::EngineResult result = trading().place(request);
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
    }

    // The order ticket of the symbol from the market watch row's menu, for the client (staff
    // choose the client in the ticket's user list).
    void openTicketFor(const QString& symbol, std::optional<bool> asStaff = std::nullopt) {
        ASSERT_TRUE(openRowMenu(symbol));
        ASSERT_TRUE(chooseRowMenuEntry(QStringLiteral("Place Order")));
        ASSERT_TRUE(waitForNamed(QStringLiteral("common_order_dialog"))) << "the order ticket opens";
        if (asStaff.value_or(staff())) {
            QWidget* picker = waitForNamed(QStringLiteral("order_client_picker"));
            ASSERT_TRUE(picker) << "staff choose the client on the ticket";
            ASSERT_TRUE(chooseFromDropdown(picker, kClient));
        }
        // The ticket is filled in once the symbol's limits show (the group's maximum lot).
        ASSERT_TRUE(waitUntil([&] {
            auto* maxLot = visibleNamedAs<QLabel>(QStringLiteral("margin_value_3"));
            return maxLot && maxLot->text() != QLatin1String("...") && maxLot->text() != QLatin1String("0");
        })) << "the ticket shows the symbol's limits";
    }

    // The ticket's place button once it quotes a price; pressed.
    void placeFromTicket(const QString& side) {
        QWidget* place = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                place = visibleNamed(QStringLiteral("order_submit_button"));
                return place && place->isEnabled() && place->accessibleName().startsWith(side) &&
                       place->accessibleName().contains(QLatin1String(" @ "));
            },
            10s))
            << "the place button quotes the order: " << (place ? place->accessibleName().toStdString() : "none");
        click(place);
        QWidget* result = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                return (result = visibleNamed(QStringLiteral("order_success_dialog"))) ||
                       (result = visibleNamed(QStringLiteral("order_error_dialog")));
            },
            10s))
            << "the ticket answers (toast: " << toastText().toStdString() << ")";
        ASSERT_EQ(result->objectName(), QStringLiteral("order_success_dialog"));
        // The result card stays beside the page until its time is up; the ticket closes.
        EXPECT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("order_success_dialog")); }))
            << "the result card goes by itself";
        if (QWidget* close = visibleNamed(QStringLiteral("order_close_button")))
            click(close);
        ASSERT_TRUE(waitUntil([&] { return !visibleNamed(QStringLiteral("common_order_dialog")); }))
            << "the ticket closes";
    }

    // The Delete pill of a trade's action cell: 58 wide, centred alone, or first of two with a
    // gap of 6 when Reject is offered too (its centre then 32 left of the cell's). A click
    // beside a pill does nothing; the confirmation's title tells which pill was hit.
    ::testing::AssertionResult clickDeletePill(int row) {
        QAbstractItemView* view = pageTable();
        // The column shows once the signed-in user's trade switches have been read.
        waitUntil([&] { return tableHeader(view).contains(QStringLiteral("ACTION")); }, 5s);
        const QModelIndex index = view->model()->index(row, tableHeader(view).indexOf(QStringLiteral("ACTION")));
        if (!index.isValid())
            return ::testing::AssertionFailure() << "no ACTION column";
        const double width = view->visualRect(index).width();
        for (const double fraction : {(width / 2 - 32) / width, 0.5}) {
            if (auto clicked = clickCell(view, row, QStringLiteral("ACTION"), Qt::LeftButton, fraction); !clicked)
                return clicked;
            if (waitUntil([&] { return !dialogTitles().isEmpty(); }, 1s))
                break;
        }
        if (!waitForDialog(QStringLiteral("Delete Trade"), 1s))
            return ::testing::AssertionFailure()
                   << "no Delete pill (open: " << dialogTitles().join(u',').toStdString() << ")";
        return ::testing::AssertionSuccess();
    }

    QString windowTitles() const {
        QStringList titles;
        for (QWidget* w : QApplication::topLevelWidgets())
            titles << w->metaObject()->className() + QStringLiteral(":") + w->windowTitle() +
                          (w->isVisible() ? QString() : QStringLiteral("(hidden)"));
        return titles.join(u',');
    }

    // From the Pending Orders book, the Trade Details of the resting order on `symbol` (its row's
    // menu) and in them `action` pressed, until the dialog titled `opens` shows.
    ::testing::AssertionResult openPendingAction(const QString& symbol, const QString& action, const QString& opens) {
        const int row = openBookAndFindRow(QStringLiteral("Pending Orders"), {symbol});
        if (row < 0)
            return ::testing::AssertionFailure() << "no pending row of " << symbol.toStdString();
        if (!clickCell(pageTable(), row, QStringLiteral("SYMBOL"), Qt::RightButton))
            return ::testing::AssertionFailure() << "the row takes no right click";
        if (auto details = waitForDialog(QStringLiteral("Trade Details")); !details)
            return details;
        if (auto pressed = pressWithEnter(action, dialogTitled(QStringLiteral("Trade Details"))); !pressed)
            return pressed;
        return waitForDialog(opens);
    }

    // What a Modify dialog shows by a widget's name: a box's accessible name or a label's text.
    static double modifyFigure(QWidget* modify, const char* name, bool box) {
        QWidget* w = modify ? modify->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
        QString text = !w ? QString() : box ? w->accessibleName() : static_cast<QLabel*>(w)->text();
        return text.remove(u',').trimmed().toDouble();
    }
    // Whether Modify's Bid and Ask boxes and its own depth's best levels read `bid` and `ask`.
    static bool modifyQuotes(QWidget* modify, double bid, double ask) {
        return modifyFigure(modify, "pendingBid", true) == bid &&
               modifyFigure(modify, "depthBidPrice0", false) == bid &&
               modifyFigure(modify, "pendingAsk", true) == ask && modifyFigure(modify, "depthAskPrice0", false) == ask;
    }
    static std::string modifyQuotesText(QWidget* modify) {
        return QStringLiteral("Bid %1 / depth %2, Ask %3 / depth %4")
            .arg(modifyFigure(modify, "pendingBid", true))
            .arg(modifyFigure(modify, "depthBidPrice0", false))
            .arg(modifyFigure(modify, "pendingAsk", true))
            .arg(modifyFigure(modify, "depthAskPrice0", false))
            .toStdString();
    }

    // The page of a View menu entry, and its table once it shows a row with all of `cells`.
    int openBookAndFindRow(const QString& entry, const QStringList& cells, std::chrono::milliseconds limit = 10s) {
        EXPECT_TRUE(openMenu({QStringLiteral("View"), entry}));
        const int row = waitForRow(cells, limit);
        EXPECT_GE(row, 0) << entry.toStdString() << " shows no row with " << cells.join(u',').toStdString()
                          << "; header " << tableHeader(pageTable()).join(u'|').toStdString() << "; rows "
                          << tableRows(pageTable()).size()
                          << " (first: " << tableRows(pageTable()).value(0).join(u'|').toStdString() << ")";
        return row;
    }
};

// The client, and the staff that act for the client.
inline const JourneyRole kEveryRole[] = {{"client", false}, {"admin", true}, {"master", true}};
inline const JourneyRole kStaffRoles[] = {{"admin", true}, {"master", true}};
inline const JourneyRole kClientRole[] = {{"client", false}};

} // namespace brakenvale::test
