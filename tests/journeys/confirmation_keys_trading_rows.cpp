// The questions of the trading books answered from the keyboard: the manual trade's order, the
// delete and reject of a selection of trades, the positions' square-offs and roll-over, and
// the cancels of pending orders from their books, their details and a user's activity. What a
// question acts on (a client's trade, position or resting order) is placed on the sandbox first,
// as the client's own session would have left it.
#include "tests/journeys/confirmation_journey.h"
#include "tests/journeys/lossy_link_journey.h"

#include "core/widgets/desktop/common/app_tab_bar.h"
#include "sandbox/market_stream.h"
#include "sandbox/sandbox_accounts.h"
#include "sandbox/symbol_settings_routes.h"
#include "sandbox/trading_engine.h"
#include "tests/support/run_task.h"

#include <QAbstractItemView>
#include <QJsonObject>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

using namespace std::chrono_literals;

namespace brakenvale::test {
namespace {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

const QString kGoldSymbol = QStringLiteral("GOLD");

sandbox::TradingEngine& engineOf(JourneyTest& t) {
    return *sandbox::TradingEngine::of(t.sandbox());
}

int clientProfile() {
    return sandbox::SandboxAccounts::byUserName(QStringLiteral("client"))->id;
}

// An order of the client's in Gold, as its own session would have placed it: a market one fills,
// a limit one far under the market rests.
AssertionResult placeForClient(JourneyTest& t, sandbox::EngineOrderSide side,
                               sandbox::EngineOrderType type = sandbox::EngineOrderType::market) {
    sandbox::EngineOrderRequest request;
    request.profileId = clientProfile();
    request.symbol = kGoldSymbol;
    request.side = side;
    request.type = type;
    request.lots = 1;
    request.price = type == sandbox::EngineOrderType::limit ? 1000 : 0;
    const sandbox::EngineResult result = engineOf(t).place(request);
    if (!result.ok())
        return AssertionFailure() << "the client's order: " << result.message.toStdString();
    return AssertionSuccess();
}

// The status of the client's only Gold order, as the sandbox holds it.
std::optional<sandbox::EngineOrderStatus> goldOrderStatus(JourneyTest& t) {
    const QList<sandbox::EngineOrder> orders = engineOf(t).orders(clientProfile());
    for (const sandbox::EngineOrder& order : orders)
        if (order.symbol == kGoldSymbol)
            return order.status;
    return std::nullopt;
}

AssertionResult goldOrderIs(JourneyTest& t, sandbox::EngineOrderStatus status) {
    if (!waitUntil([&] { return goldOrderStatus(t) == status; }))
        return AssertionFailure()
               << "the client's Gold order is "
               << sandbox::TradingEngine::statusText(goldOrderStatus(t).value_or(status)).toStdString()
               << (goldOrderStatus(t) ? "" : " (none)") << ", not "
               << sandbox::TradingEngine::statusText(status).toStdString();
    return AssertionSuccess();
}

bool clientHoldsOpen(JourneyTest& t, const QString& symbol) {
    for (const sandbox::EnginePosition& p : engineOf(t).positions(clientProfile()))
        if (p.symbol == symbol && p.isOpen())
            return true;
    return false;
}

// A View menu's book with a row naming all of `cells`; that row.
AssertionResult openBook(JourneyTest& t, const QString& entry, const QStringList& cells, int* row = nullptr) {
    if (auto opened = t.openMenu({QStringLiteral("View"), entry}); !opened)
        return opened;
    const int at = t.waitForRow(cells);
    if (at < 0)
        return AssertionFailure() << entry.toStdString() << " shows no row with " << cells.join(u',').toStdString();
    if (row)
        *row = at;
    return AssertionSuccess();
}

// The Gold fill ticked in Trades and the selection's bar button pressed.
AssertionResult pressBulkOnTrade(JourneyTest& t, bool reject) {
    int row = -1;
    if (auto opened = openBook(t, QStringLiteral("Trades"), {kGoldSymbol}, &row); !opened)
        return opened;
    QAbstractItemView* view = t.pageTable();
    if (auto ticked = JourneyTest::clickCell(view, row, QString()); !ticked)
        return ticked;
    QWidget* bulk =
        t.waitForNamed(reject ? QStringLiteral("trades_bulk_reject") : QStringLiteral("trades_bulk_delete"));
    if (!bulk)
        return AssertionFailure() << "no bulk button once the row is ticked ("
                                  << JourneyTest::cell(view, row, QString()).toStdString() << ")";
    return t.pressWithEnter(reject ? QStringLiteral("Reject") : QStringLiteral("Delete"), bulk->parentWidget());
}

// A trade's own Delete or Reject pill, clicked in its row's ACTION cell: the pills are drawn in
// the cell, delete left of reject about its middle, so the mouse is the way to them.
AssertionResult pressRowPill(JourneyTest& t, bool reject) {
    int row = -1;
    if (auto opened = openBook(t, QStringLiteral("Trades"), {kGoldSymbol}, &row); !opened)
        return opened;
    auto* view = qobject_cast<QTableView*>(t.pageTable());
    const int column = view ? JourneyTest::columnOf(view, QStringLiteral("ACTION")) : -1;
    if (column < 0)
        return AssertionFailure() << "Trades shows no ACTION column";
    const double halfStep = 32.0 / std::max(1, view->columnWidth(column));
    return JourneyTest::clickCell(view, row, QStringLiteral("ACTION"), Qt::LeftButton,
                                  reject ? 0.5 + halfStep : 0.5 - halfStep);
}

// The trade's row leaves the book and the sandbox holds it as `status`.
std::function<AssertionResult(JourneyTest&)> tradeTakenBack(sandbox::EngineOrderStatus status) {
    return [status](JourneyTest& t) -> AssertionResult {
        if (auto held = goldOrderIs(t, status); !held)
            return held;
        if (!waitUntil([&] { return JourneyTest::findRow(t.pageTable(), {kGoldSymbol}) < 0; }))
            return AssertionFailure() << "the trade's row stays in the book";
        return AssertionSuccess();
    };
}

// The client's Gold position, in profit or at a loss on the feed as the question is asked.
AssertionResult holdGoldAt(JourneyTest& t, bool profit) {
    sandbox::MarketStream* stream = sandbox::MarketStream::of(t.sandbox());
    stream->hold(kGoldSymbol, 71'000);
    if (auto placed = placeForClient(t, sandbox::EngineOrderSide::buy); !placed)
        return placed;
    stream->hold(kGoldSymbol, profit ? 75'000 : 65'000);
    return AssertionSuccess();
}

// The client's Net Position footer's button `text`.
AssertionResult pressNetPositionFooter(JourneyTest& t, const QString& text) {
    if (auto opened = openBook(t, QStringLiteral("Net Position"), {kGoldSymbol}); !opened)
        return opened;
    return t.pressWithEnter(text, JourneyTest::visibleNamed(QStringLiteral("netPositionMarginFooter")));
}

// The footer's Square Off or Roll Over dialog with the client's Gold listed, and its own button.
AssertionResult pressPositionAction(JourneyTest& t, bool rollOver) {
    const QString action = rollOver ? QStringLiteral("Roll Over") : QStringLiteral("Square Off");
    if (auto opened = openBook(t, QStringLiteral("Net Position"), {kGoldSymbol}); !opened)
        return opened;
    if (auto pressed = t.clickButton(action, JourneyTest::visibleNamed(QStringLiteral("netPositionMarginFooter")));
        !pressed)
        return pressed;
    if (!t.waitForDialog(action))
        return AssertionFailure() << "no " << action.toStdString() << " dialog";
    QWidget* dialog = t.dialogTitled(action);
    const auto table = [&]() -> QAbstractItemView* {
        const QList<QAbstractItemView*> views = JourneyTest::visibleTables(dialog);
        return views.isEmpty() ? nullptr : views.first();
    };
    if (t.waitForRowIn(table, {kGoldSymbol}) < 0)
        return AssertionFailure() << "the dialog lists no Gold";
    return t.pressWithEnter(action, dialog);
}

// The pending order's row in Pending Orders, right-clicked: its trade details.
AssertionResult openTradeDetails(JourneyTest& t) {
    int row = -1;
    if (auto opened = openBook(t, QStringLiteral("Pending Orders"), {kGoldSymbol}, &row); !opened)
        return opened;
    if (auto clicked = JourneyTest::clickCell(t.pageTable(), row, QStringLiteral("SYMBOL"), Qt::RightButton); !clicked)
        return clicked;
    return t.waitForDialog(QStringLiteral("Trade Details"));
}

// The client's resting order has gone from the sandbox and from the book shown.
AssertionResult restingOrderCancelled(JourneyTest& t) {
    if (auto held = goldOrderIs(t, sandbox::EngineOrderStatus::cancelled); !held)
        return held;
    if (!waitUntil([&] { return JourneyTest::findRow(t.pageTable(), {kGoldSymbol}) < 0; }))
        return AssertionFailure() << "the order's row stays in the book";
    return AssertionSuccess();
}

// From Search User, the details of `userName`, on its activity tab `tab`.
AssertionResult openActivityTab(JourneyTest& t, const QString& userName, const QString& tab) {
    if (auto opened = t.openMenu({QStringLiteral("User"), QStringLiteral("Search User")}); !opened)
        return opened;
    const auto rows = [] {
        return qobject_cast<QAbstractItemView*>(JourneyTest::visibleNamed(QStringLiteral("search_user_rows")));
    };
    // The list is built again as its reads answer: a row that went before the click is looked up
    // and clicked again.
    const auto clickUser = [&] {
        QAbstractItemView* view = rows();
        for (int r = 0; view && r < view->model()->rowCount(); ++r)
            if (view->model()->index(r, 0).data().toString().contains(u'(' + userName + u')', Qt::CaseInsensitive))
                return bool(JourneyTest::clickIndex(view, view->model()->index(r, 0)));
        return false;
    };
    if (!waitUntil([&] { return t.dialogTitles().contains(QStringLiteral("User Details")) || clickUser(); }) ||
        !t.waitForDialog(QStringLiteral("User Details")))
        return AssertionFailure() << "no details of " << userName.toStdString() << " from Search User";
    const auto tabBar = [&] {
        return qobject_cast<AppTabBar*>(JourneyTest::visibleNamed(QStringLiteral("user_details_tabs"),
                                                                  t.dialogTitled(QStringLiteral("User Details"))));
    };
    int index = -1;
    if (!waitUntil([&] {
            AppTabBar* bar = tabBar();
            for (int i = 0; bar && !bar->tabText(i).isEmpty(); ++i)
                if (bar->tabText(i) == tab)
                    index = i;
            return index >= 0;
        }))
        return AssertionFailure() << "no " << tab.toStdString() << " tab";
    // A click on the tab; clicked again when the row was laid out anew under it.
    if (!waitUntil([&] {
            AppTabBar* bar = tabBar();
            if (!bar)
                return false;
            if (bar->selectedIndex() == index)
                return true;
            static_cast<void>(JourneyTest::clickTabOf(bar, index));
            return false;
        }))
        return AssertionFailure() << "the " << tab.toStdString() << " tab is not chosen";
    return AssertionSuccess();
}

QList<ConfirmationRow> tradingQuestions() {
    using Status = sandbox::EngineOrderStatus;
    QList<ConfirmationRow> rows;
    rows << ConfirmationRow{
        .site = "ManualTradeDialog::react",
        .variant = "",
        .account = "admin",
        .title = "Confirm Order",
        .ask = [](JourneyTest& t) -> AssertionResult {
            sandbox::MarketStream::of(t.sandbox())->hold(kGoldSymbol, 71'000);
            if (auto opened = t.openMenu({QStringLiteral("View"), QStringLiteral("Manual Trade")}); !opened)
                return opened;
            QWidget* dialog = nullptr;
            if (!t.waitForDialog(QStringLiteral("Manual Trade")) || !waitUntil([&] {
                    dialog = t.dialogTitled(QStringLiteral("Manual Trade"));
                    QWidget* user = JourneyTest::visibleNamed(QStringLiteral("manualTradeUser"), dialog);
                    return user && user->isEnabled();
                }))
                return AssertionFailure() << "the manual trade's form does not load";
            const auto field = [&](const char* name) {
                return JourneyTest::visibleNamed(QString::fromLatin1(name), dialog);
            };
            if (auto chosen = t.chooseFromDropdown(field("manualTradeUser"), QStringLiteral("client")); !chosen)
                return chosen;
            if (auto chosen = t.chooseFromDropdown(field("manualTradeExchange"), QStringLiteral("MCX")); !chosen)
                return chosen;
            if (!waitUntil([&] { return field("manualTradeSymbol") && field("manualTradeSymbol")->isEnabled(); }))
                return AssertionFailure() << "no symbols for MCX";
            if (auto chosen = t.chooseFromDropdown(field("manualTradeSymbol"), kGoldSymbol); !chosen)
                return chosen;
            if (auto typed = JourneyTest::typeInto(field("manualTradeQty"), QStringLiteral("100")); !typed)
                return typed;
            if (auto typed = JourneyTest::typeInto(field("manualTradePrice"), QStringLiteral("71000")); !typed)
                return typed;
            // The form is taller than its loader: the dialog grew after it opened and still
            // holds its Buy within the window, where the mouse reaches it.
            return t.clickButton(QStringLiteral("Buy"), dialog);
        },
        .answered = [](JourneyTest& t) -> AssertionResult {
            if (auto held = goldOrderIs(t, Status::filled); !held)
                return held;
            for (const sandbox::EngineOrder& order : engineOf(t).orders(clientProfile()))
                if (order.symbol == kGoldSymbol && (order.quantity != 100 || order.executionPrice != 71000))
                    return AssertionFailure() << "the trade booked " << order.quantity << " @ " << order.executionPrice;
            return AssertionSuccess();
        }};
    // A selection's delete or reject from the bar, and a trade's own from its row's pill.
    for (const bool ownRow : {false, true}) {
        for (const bool reject : {false, true}) {
            const Status status = reject ? Status::rejected : Status::deleted;
            const char* title =
                ownRow ? (reject ? "Reject Trade" : "Delete Trade") : (reject ? "Reject Trades" : "Delete Trades");
            rows << ConfirmationRow{.site = ownRow ? "TradesBook::confirmRowAction" : "TradesBook::confirmBulkAction",
                                    .variant = reject ? "reject" : "delete",
                                    .account = "admin",
                                    .title = title,
                                    .ask = [ownRow, reject](JourneyTest& t) -> AssertionResult {
                                        if (auto placed = placeForClient(t, sandbox::EngineOrderSide::buy); !placed)
                                            return placed;
                                        return ownRow ? pressRowPill(t, reject) : pressBulkOnTrade(t, reject);
                                    },
                                    .answered = tradeTakenBack(status)};
        }
    }
    for (const bool profit : {true, false}) {
        rows << ConfirmationRow{.site = "NetPositionBook::confirmSquareOffAll",
                                .variant = profit ? "profit" : "loss",
                                .account = "client",
                                .title = "Confirm",
                                .ask = [profit](JourneyTest& t) -> AssertionResult {
                                    if (auto held = holdGoldAt(t, profit); !held)
                                        return held;
                                    return pressNetPositionFooter(t, profit
                                                                         ? QStringLiteral("Profit Position Square Off")
                                                                         : QStringLiteral("Loss Position Square Off"));
                                },
                                .answered = [](JourneyTest& t) -> AssertionResult {
                                    if (!waitUntil([&] { return !clientHoldsOpen(t, kGoldSymbol); }))
                                        return AssertionFailure() << "the client's Gold stays open";
                                    return AssertionSuccess();
                                }};
    }
    rows << ConfirmationRow{.site = "PositionActionContent::confirm",
                            .variant = "squareOff",
                            .account = "client",
                            .title = "Confirm",
                            .ask = [](JourneyTest& t) -> AssertionResult {
                                if (auto placed = placeForClient(t, sandbox::EngineOrderSide::buy); !placed)
                                    return placed;
                                return pressPositionAction(t, false);
                            },
                            .answered = [](JourneyTest& t) -> AssertionResult {
                                if (auto told = t.waitForText(QStringLiteral("1 position(s) processed successfully."));
                                    !told)
                                    return told;
                                if (clientHoldsOpen(t, kGoldSymbol))
                                    return AssertionFailure() << "the client's Gold stays open";
                                return AssertionSuccess();
                            }};
    rows << ConfirmationRow{
        .site = "PositionActionContent::confirm",
        .variant = "rollOver",
        .account = "client",
        .title = "Confirm",
        .ask = [](JourneyTest& t) -> AssertionResult {
            // The administrator's mapping carries Gold into Silver.
            sandbox::symbolSettingsDesk(t.sandbox())
                ->rollovers.append(QJsonObject{{QStringLiteral("id"), 1},
                                               {QStringLiteral("exchange_id"), 2},
                                               {QStringLiteral("from_symbol"), kGoldSymbol},
                                               {QStringLiteral("to_symbol"), QStringLiteral("SILVER")},
                                               {QStringLiteral("is_active"), true}});
            if (auto placed = placeForClient(t, sandbox::EngineOrderSide::buy); !placed)
                return placed;
            return pressPositionAction(t, true);
        },
        .answered = [](JourneyTest& t) -> AssertionResult {
            if (auto told = t.waitForText(QStringLiteral("1 position(s) processed successfully.")); !told)
                return told;
            if (clientHoldsOpen(t, kGoldSymbol) || !clientHoldsOpen(t, QStringLiteral("SILVER")))
                return AssertionFailure() << "Gold is not carried into Silver";
            return AssertionSuccess();
        }};
    // The pending book's Cancel All Orders lists the orders it would cancel and asks once more on
    // its Yes: Enter there brings that second question, with nothing cancelled yet.
    rows << ConfirmationRow{
        .site = "PendingOrdersBook::PendingOrdersBook",
        .variant = "",
        .account = "client",
        .title = "Cancel Order",
        .ask = [](JourneyTest& t) -> AssertionResult {
            if (auto placed = placeForClient(t, sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::limit);
                !placed)
                return placed;
            if (auto opened = openBook(t, QStringLiteral("Pending Orders"), {kGoldSymbol}); !opened)
                return opened;
            if (!t.clickButton(QStringLiteral("Cancel All Orders")))
                return AssertionFailure() << "no Cancel All Orders";
            if (!waitUntil([&] {
                    QWidget* yes = JourneyTest::visibleNamed(QStringLiteral("cancelAllYes"));
                    return yes && yes->isEnabled();
                }))
                return AssertionFailure() << "no Yes in the cancel-all dialog";
            return AssertionSuccess();
        },
        .answered = [](JourneyTest& t) -> AssertionResult {
            if (goldOrderStatus(t) != Status::pending)
                return AssertionFailure() << "the order was acted on before the second question was answered";
            return AssertionSuccess();
        },
        .next = "Want to Delete Orders ?"};
    rows << ConfirmationRow{
        .site = "CancelAllContent::confirm",
        .variant = "",
        .account = "client",
        .title = "Want to Delete Orders ?",
        .ask = [](JourneyTest& t) -> AssertionResult {
            if (auto placed = placeForClient(t, sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::limit);
                !placed)
                return placed;
            if (auto opened = openBook(t, QStringLiteral("Pending Orders"), {kGoldSymbol}); !opened)
                return opened;
            if (auto pressed = t.pressWithEnter(QStringLiteral("Cancel All Orders")); !pressed)
                return pressed;
            QWidget* yes = nullptr;
            if (!waitUntil([&] {
                    yes = JourneyTest::visibleNamed(QStringLiteral("cancelAllYes"));
                    return yes && yes->isEnabled();
                }))
                return AssertionFailure() << "no Yes in the cancel-all dialog";
            // The person looks through the dialog's controls with Tab before answering.
            JourneyTest::pressKey(Qt::Key_Tab);
            return t.pressWithEnter(QStringLiteral("Yes"), yes->parentWidget());
        },
        .answered = [](JourneyTest& t) -> AssertionResult {
            if (auto cancelled = restingOrderCancelled(t); !cancelled)
                return cancelled;
            if (!waitUntil([&] { return !t.dialogTitles().contains(QStringLiteral("Cancel Order")); }))
                return AssertionFailure() << "the cancel-all dialog stays open";
            return AssertionSuccess();
        }};
    rows << ConfirmationRow{
        .site = "TradeDetailsContent::TradeDetailsContent",
        .variant = "cancel",
        .account = "admin",
        .title = "Cancel Order",
        .ask = [](JourneyTest& t) -> AssertionResult {
            if (auto placed = placeForClient(t, sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::limit);
                !placed)
                return placed;
            if (auto opened = openTradeDetails(t); !opened)
                return opened;
            return t.pressWithEnter(QStringLiteral("Cancel Order"), t.dialogTitled(QStringLiteral("Trade Details")));
        },
        .answered = [](JourneyTest& t) -> AssertionResult {
            if (auto cancelled = restingOrderCancelled(t); !cancelled)
                return cancelled;
            if (t.dialogTitles().contains(QStringLiteral("Trade Details")))
                return AssertionFailure() << "the cancelled order's details stay open";
            return AssertionSuccess();
        }};
    rows << ConfirmationRow{
        .site = "TradeDetailsContent::TradeDetailsContent",
        .variant = "pendingToSuccess",
        .account = "client",
        .title = "Pending to Success",
        .ask = [](JourneyTest& t) -> AssertionResult {
            if (auto placed = placeForClient(t, sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::limit);
                !placed)
                return placed;
            if (auto opened = openTradeDetails(t); !opened)
                return opened;
            return t.pressWithEnter(QStringLiteral("Pending to Success"),
                                    t.dialogTitled(QStringLiteral("Trade Details")));
        },
        .answered = [](JourneyTest& t) -> AssertionResult {
            if (auto filled = goldOrderIs(t, Status::filled); !filled)
                return filled;
            return t.waitForText(QStringLiteral("Pending to Success Order Successfully Done"));
        }};
    rows << ConfirmationRow{
        .site = "UserPendingOrdersTabView::askCancelAll",
        .variant = "",
        .account = "master",
        .title = "Confirm",
        .ask = [](JourneyTest& t) -> AssertionResult {
            if (auto placed = placeForClient(t, sandbox::EngineOrderSide::buy, sandbox::EngineOrderType::limit);
                !placed)
                return placed;
            if (auto opened = openActivityTab(t, QStringLiteral("client"), QStringLiteral("Pending Orders")); !opened)
                return opened;
            QWidget* details = t.dialogTitled(QStringLiteral("User Details"));
            QWidget* cancelAll = nullptr;
            if (!waitUntil([&] {
                    cancelAll = JourneyTest::visibleNamed(QStringLiteral("userPendingCancelAll"), details);
                    return cancelAll && cancelAll->isEnabled() && t.showsText(kGoldSymbol, details);
                }))
                return AssertionFailure() << "the tab offers no Cancel All Orders over the client's order";
            return t.pressWithEnter(QStringLiteral("Cancel All Orders"), details);
        },
        .answered = [](JourneyTest& t) -> AssertionResult {
            if (auto cancelled = goldOrderIs(t, Status::cancelled); !cancelled)
                return cancelled;
            QWidget* details = t.dialogTitled(QStringLiteral("User Details"));
            if (!waitUntil([&] { return !t.showsText(kGoldSymbol, details); }))
                return AssertionFailure() << "the tab still lists the cancelled order";
            return AssertionSuccess();
        }};
    return rows;
}

// A trading question answered once more after its answer, and the look-up of its outcome, were
// lost: the request the screen sends (`method` on a path starting with `path`), the steps that ask
// the question again from where the first answer left the screen, and what the screen then tells.
struct AnsweredAgainCase {
    const char* site;
    const char* variant;
    const char* method;
    const char* path;
    std::function<AssertionResult(JourneyTest&)> askAgain;
    std::function<QString(JourneyTest&)> told;
    const char* expected; // what `told` starts with
};

inline void PrintTo(const AnsweredAgainCase& c, std::ostream* out) {
    *out << c.site << ' ' << c.variant;
}

// The manual trade's result card once one shows, by what it tells a reader.
QString resultCard(JourneyTest& t) {
    QWidget* card = nullptr;
    waitUntil([&] {
        return (card = JourneyTest::visibleNamed(QStringLiteral("order_success_dialog"))) ||
               (card = JourneyTest::visibleNamed(QStringLiteral("order_error_dialog")));
    });
    Q_UNUSED(t);
    return card ? card->accessibleName() : QStringLiteral("no result card");
}

// The screen's words for what was done, once they show (a toast or a success card).
std::function<QString(JourneyTest&)> shownText(const QString& text) {
    return [text](JourneyTest& t) -> QString {
        return waitUntil([&] { return t.showsText(text) || t.toastText() == text; })
                   ? text
                   : QStringLiteral("not shown; toast: ") + t.toastText();
    };
}

// The words `text` once a toast tells them (under its title).
std::function<QString(JourneyTest&)> toastTelling(const QString& text) {
    return [text](JourneyTest& t) -> QString {
        return waitUntil([&] { return t.toastText().contains(text); }) ? text
                                                                       : QStringLiteral("toast: ") + t.toastText();
    };
}

QList<AnsweredAgainCase> answeredAgainCases() {
    return {
        {"ManualTradeDialog::react", "", "POST", "/api/v1/admin/manual-trades",
         [](JourneyTest& t) -> AssertionResult {
             return t.clickButton(QStringLiteral("Buy"), t.dialogTitled(QStringLiteral("Manual Trade")));
         },
         resultCard, "Order Already Placed"},
        {"PositionActionContent::confirm", "squareOff", "POST", "/api/v1/positions/close",
         [](JourneyTest& t) -> AssertionResult {
             return t.pressWithEnter(QStringLiteral("Square Off"), t.dialogTitled(QStringLiteral("Square Off")));
         },
         shownText(QStringLiteral("Your earlier press processed 1 position(s).")),
         "Your earlier press processed 1 position(s)."},
        {"PositionActionContent::confirm", "rollOver", "POST", "/api/v1/positions/rollover",
         [](JourneyTest& t) -> AssertionResult {
             return t.pressWithEnter(QStringLiteral("Roll Over"), t.dialogTitled(QStringLiteral("Roll Over")));
         },
         shownText(QStringLiteral("Your earlier press processed 1 position(s).")),
         "Your earlier press processed 1 position(s)."},
        {"NetPositionBook::confirmSquareOffAll", "profit", "POST", "/api/v1/positions/close",
         [](JourneyTest& t) -> AssertionResult {
             // The book stays open on the page the first Yes was pressed from, its Gold gone.
             return t.pressWithEnter(QStringLiteral("Profit Position Square Off"),
                                     JourneyTest::visibleNamed(QStringLiteral("netPositionMarginFooter")));
         },
         toastTelling(QStringLiteral("Your earlier press squared off 1 position(s).")),
         "Your earlier press squared off 1 position(s)."},
    };
}

class TradingAnswerGivenAgainJourney : public OverALossyLink<JourneyTest>,
                                       public ::testing::WithParamInterface<AnsweredAgainCase> {};

std::string answeredAgainName(const ::testing::TestParamInfo<AnsweredAgainCase>& info) {
    std::string name;
    for (const char* part : {info.param.site, info.param.variant})
        for (const char* c = part; c && *c; ++c)
            if ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9'))
                name += *c;
    return name;
}

// The question is answered with the request's answer and the look-up both lost, so the screen says
// the outcome is not known; asked and answered again in the same screen, the request goes under
// the same key, the server gives the first answer again, and the screen tells what the earlier
// press did, not a new action.
TEST_P(TradingAnswerGivenAgainJourney, TheAnswerGivenAgainIsToldAsTheEarlierPresss) {
    const AnsweredAgainCase& c = GetParam();
    std::optional<ConfirmationRow> row;
    for (const ConfirmationRow& r : tradingQuestions())
        if (QLatin1String(r.site) == QLatin1String(c.site) && QLatin1String(r.variant) == QLatin1String(c.variant))
            row = r;
    ASSERT_TRUE(row) << "no question " << c.site << ' ' << c.variant;
    const QString method = QLatin1String(c.method);
    const QString path = QLatin1String(c.path);
    const QString title = QLatin1String(row->title);
    ASSERT_TRUE(signIn(QLatin1String(row->account)));
    ASSERT_TRUE(row->ask(*this));
    ASSERT_TRUE(waitForDialog(title));
    waitForStill();
    link->dropAnswers(method, path);
    // Twice: the transport asks a look-up again once when its kept-alive connection closes.
    link->dropAnswers(QStringLiteral("GET"), QStringLiteral("/api/v1/requests/"), 2);
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        const QString card = QLatin1String(c.site) == u"ManualTradeDialog::react" ? resultCard(*this) : toastText();
        return card.contains(QLatin1String("is not known"));
    })) << "the first answer is not told as not known (toast: "
        << toastText().toStdString() << ")";
    link->clearDrops();
    waitUntil([&] { return !visibleNamed(QStringLiteral("order_error_dialog")); });
    waitForStill();

    ASSERT_TRUE(c.askAgain(*this));
    ASSERT_TRUE(waitForDialog(title));
    waitForStill();
    pressKey(Qt::Key_Return);
    const QString told = c.told(*this);
    EXPECT_TRUE(told.startsWith(QLatin1String(c.expected))) << told.toStdString();
    QList<sandbox::SandboxRequest> sent;
    for (const sandbox::SandboxRequest& r : sandbox().captured())
        if (r.method == method && r.path.startsWith(path))
            sent << r;
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header(QStringLiteral("idempotency-key")), sent[1].header(QStringLiteral("idempotency-key")));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Trading, ConfirmationKeysJourney, ::testing::ValuesIn(tradingQuestions()),
                         confirmationRowName);
INSTANTIATE_TEST_SUITE_P(Trading, TradingAnswerGivenAgainJourney, ::testing::ValuesIn(answeredAgainCases()),
                         answeredAgainName);

} // namespace brakenvale::test
