#pragma once

#include "core/errors/result.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/user_activity/domain/user_order_tabs.h"
#include "features/user_activity/presentation/user_details_stream_binding.h"

#include <QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPointer>

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace brakenvale {

class AccountStreamBroadcasts;
class CommonDialog;
class FilePickerDialog;
class OpenPositionDialogOpener;
class PositionActionsOpener;
class PositionQuoteSource;
class ServiceRegistry;
class UserAccountingBloc;
class UserCreditBloc;
class UserPendingOrderBloc;
class UserPositionBloc;
class UserRejectionLogBloc;
class UserTradesBloc;

enum class UserActivityTab { trades, pendingOrders, rejectionLog };

// What the activity tabs are made of: a fresh state holder per tab, and the stream sources their
// live binding follows (either may be absent). A host fills it from the service registry.
class TableExportService;

// What the Trades tab asks of the server's export: the range in force, the chosen filters (none
// for "All") and the format ("pdf" or "xlsx"), for the viewed user.
struct UserTradesServerExport {
    QDate start{};
    QDate end{};
    std::optional<QString> exchange{};
    std::optional<QString> symbol{};
    std::optional<QString> orderType{};
    std::optional<int> profileId{};
    QString format{};
    QString title{}; // "Trades_" and the user's name
};

struct UserActivityTabServices {
    std::function<std::shared_ptr<UserTradesBloc>()> trades;
    std::function<std::shared_ptr<UserPendingOrderBloc>()> pendingOrders;
    std::function<std::shared_ptr<UserRejectionLogBloc>()> rejectionLog;
    std::function<std::shared_ptr<UserPositionBloc>()> positions;
    std::function<std::shared_ptr<UserAccountingBloc>()> accounting;
    std::function<std::shared_ptr<UserCreditBloc>()> credit;
    // The credit book: whether the session may credit and debit (no entries when absent), and
    // whether it is a master's, which shows the credit limit that binds the viewed user.
    std::function<bool()> mayAddCredit;
    bool enforceCreditLimit = false;
    // The live quotes the positions are priced with, and the market watch's count of the
    // symbols a screen shows (either may be absent: last prices as read).
    PositionQuoteSource* quotes = nullptr;
    std::function<void(const QStringList&)> holdQuotes;
    std::function<void(const QStringList&)> releaseQuotes;
    // The trade upload of the Trades tab: offered when this says so (a client viewed by an
    // administrator's session) and a file dialog is there.
    std::function<bool()> mayUploadTrades;
    FilePickerDialog* filePicker = nullptr;
    StreamPagesHold pages{};
    AccountStreamBroadcasts* broadcasts = nullptr;
    // Cancels pending orders in one request, answering the server's whole reply; without it the
    // pending orders offer no "Cancel All Orders".
    std::function<QCoro::Task<Result<QJsonObject>>(QList<qint64> orderIds)> cancelOrders;
    // Whether the signed-in session may cancel orders (every session may when absent).
    std::function<bool()> mayCancel;
    // Writes the tabs' exports (the tabs offer none without it).
    std::shared_ptr<TableExportService> exporter{};
    // The Trades tab's export: the server's file for the sessions that may have it, else `local`
    // runs (the rows written here). Without it the rows are always written here.
    std::function<QCoro::Task<>(QPointer<QWidget> screen, UserTradesServerExport request,
                                std::function<QCoro::Task<>()> local)>
        exportTrades;
    // Whether the session is an administrator's or a super administrator's: the trades written
    // here then lead with their order id.
    std::function<bool()> adminSession;
    // The Position tab's pending orders of the viewed user, and the details of one of them with
    // its actions (`done` runs after a change went through). Without the opener a position row
    // offers no pending-order actions.
    std::function<QCoro::Task<Result<QList<UserPendingOrder>>>(QString userId)> readPendingOrders;
    using PendingOrderOpener = std::function<void(QWidget* context, const UserPendingOrder& order,
                                                  const UserDetailsStreamUser& user, std::function<void()> done)>;
    PendingOrderOpener openPendingOrder{};
    // The open positions behind a summary row of the Position tab (its net quantity is then a
    // link); none: no drill-down.
    OpenPositionDialogOpener* openPositions = nullptr;
    // A client's "Square Off" and "Roll Over" on the Position tab; none: neither is offered.
    PositionActionsOpener* positionActions = nullptr;
};

// Fills the services' state holders (trades, pending orders, rejection log, positions,
// accounting, credit) with a fresh one from the registry each, where it holds that holder.
void addUserActivityTabHolders(ServiceRegistry& registry, UserActivityTabServices& services);

// One activity tab of the viewed user, standalone, for the user details dialog to place. The tab
// owns its state holder and live binding (both go with the widget), sends its first load at
// once and shows "Loading...", "Error: " and the message, or the rows. Null when the services
// lack the tab's holder.
QWidget* createUserActivityTab(UserActivityTab tab, const UserDetailsStreamUser& user,
                               const UserActivityTabServices& services, QWidget* parent = nullptr);

// The Position tab of the viewed user: his positions priced live (CMP and M2M follow the quotes)
// and, under them, the margin footer and the P&L formula exactly as the net positions page
// computes them. A right-click or a double-click on a row reaches his pending orders on the row's
// exchange and symbol: a toast when there is none, the order's details for one, a picker
// ("Pending Orders - " and the symbol) for more. The rows' symbols are held for live quotes while the tab shows them
// and let go with it. A client is read as his own open positions, anyone else as the net summary under him. Null when
// the services lack the positions' holder.
QWidget* createUserPositionsTab(const UserDetailsStreamUser& user, bool isClient,
                                const UserActivityTabServices& services, QWidget* parent = nullptr);

// The Accounting tab of a root master: his settlement payments with the balance after each and
// his current balance; a payment recorded as a credit or a debit with a comment, and corrected in
// "Edit Entry" with a reason (the dialog closes with the tab). Each result is told by one toast.
// Null when the services lack the accounting holder.
QWidget* createUserAccountingTab(const UserDetailsStreamUser& user, const UserActivityTabServices& services,
                                 QWidget* parent = nullptr);

// The Credit tab of the viewed user: his credit book (two books, Futures and Equity, when he has
// an allowed equity exchange), the shown book's balance, and for an entitled session a credit or
// debit with a comment; the rows follow the account stream while the tab shows. Null when the
// services lack the credit holder.
QWidget* createUserCreditTab(const UserDetailsStreamUser& user, const UserActivityTabServices& services,
                             QWidget* parent = nullptr);

// "Upload Trade": one CSV file of trades imported for the viewed user on the server, with a new
// positions state holder for the dialog's life. The file is checked first (chosen, ".csv",
// readable); the result shows its counts and rows, one toast per result, and `imported` runs
// after an import went through. Opening it again replaces the open one.
CommonDialog* showUserTradeUploadDialog(QWidget* context, const UserDetailsStreamUser& user, bool isClient,
                                        const UserActivityTabServices& services, std::function<void()> imported);

} // namespace brakenvale
