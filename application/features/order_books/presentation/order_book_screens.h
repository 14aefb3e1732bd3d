#pragma once

#include "core/export/admin_trading_export_params.h"
#include "core/widgets/desktop/screens/book_screen.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/account_stream/domain/book_filter_options.h"
#include "features/account_stream/domain/orders_stream_page_registry.h"
#include "features/order_books/domain/order_book_rows.h"
#include "features/order_books/presentation/pending_order_dialogs.h"
#include "features/positions/domain/position_live_pnl.h"
#include "features/positions/domain/position_records.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QPushButton;

namespace brakenvale {

class AdminTradingExportLauncher;
class OrderDepthSession;
class OrdersRepository;
class TableExportService;

// What the order books are built over; the module fills it from the registry.
struct OrderBooksContext {
    OrdersRepository* orders = nullptr;
    StreamPagesHold pages{}; // none: no live feed
    // Whether the session is a client's, read every time it matters.
    std::function<bool()> isClient = [] { return true; };
    // Whether prices follow each order's own spread (administrator sessions).
    std::function<bool()> spreadAware = [] { return false; };
    // An administrator's or super administrator's session (the pending book's "LOCATION").
    std::function<bool()> isAdmin = [] { return false; };
    // Whether the session's role may cancel, and modify, pending orders (its trigger settings).
    std::function<bool()> mayCancel = [] { return true; };
    std::function<bool()> mayModify = [] { return true; };
    // Holds the quotes of symbols streaming while a dialog shows them (none: nothing held).
    std::function<void(const QStringList&)> holdQuotes{};
    std::function<void(const QStringList&)> releaseQuotes{};
    // The market depth the modify dialog shows beside the order (none: no depth).
    OrderDepthSession* depth = nullptr;
    // A user's open positions, by user name (empty: the session's own), for the modify dialog's
    // open position line (none: the line shows a flat position).
    std::function<QCoro::Task<Result<QList<NetPosition>>>(QString userName)> userPositions{};
    // The live quotes of the market watch now.
    std::function<PositionQuoteBook()> quotes = [] { return PositionQuoteBook(); };
    TableExportService* exporter = nullptr;
    // The server's export of the pending orders ("Pending_Orders") for the sessions that may use
    // it, over the applied filters and the format ("xlsx" or "pdf"); none: local only.
    AdminTradingExportLauncher* server = nullptr;
    std::function<QCoro::Task<AdminTradingExportParams>(ScreenFilters filters, QString format)> pendingServerParams{};
    // Milliseconds of a steady clock (gap recovery reloads at most once per interval).
    std::function<qint64()> nowMs{};
    std::function<QDate()> today{};
    BookFilterChoices choices{};
    // What fills the bars' lists (none: the lists in `choices`).
    BookFilterOptions* filterOptions = nullptr;
};

// A live change of the pending book from one order message: an upsert of a pending order, a
// removal when the message closes it, none for messages without an order.
std::optional<LiveChange<PendingOrder>> pendingOrderChange(const OrderStreamMessage& message);
std::optional<LiveChange<CancelledOrder>> cancelledOrderChange(const OrderStreamMessage& message);
std::optional<LiveChange<RejectedTrade>> rejectedTradeChange(const OrderStreamMessage& message);

// Whether a row belongs under the book's applied filters.
bool pendingOrderMatches(const PendingOrder& row, const ScreenFilters& filters);
bool adminOrderMatches(const AdminOrderRow& row, const ScreenFilters& filters);

// The pending orders book: the pending orders, live from the account stream, with their live
// market price, and the actions on them: a row opens its trade details (modify, cancel,
// pending to success by role), "Cancel All Orders" the bulk cancel.
class PendingOrdersBook : public PendingOrderActionHost {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;
    static constexpr qint64 kGapReloadIntervalMs = OrderStreamGapReloads::kIntervalMs;
    // The choices of the bar's "Type": what the pending orders can be.
    static QStringList orderTypes();

    explicit PendingOrdersBook(OrderBooksContext context, QWidget* parent = nullptr);
    ~PendingOrdersBook() override;

    BookScreen<PendingOrder>* screen() const { return m_screen; }
    const OrderBooksContext& context() const override { return m_context; }
    // "Cancel All Orders" (none when the session's role may not cancel).
    QPushButton* cancelAllButton() const { return m_cancelAll; }
    // The rows with these ids leave the book (a cancel succeeded).
    void removeOrders(const QStringList& ids);
    // The book read again from its first page (an order turned into a market order).
    void reload() override;

    // One order message through the book's one delivery path (the registry slot calls it).
    void handleOrderMessage(const OrderStreamMessage& message, bool isClient);
    // Cancels the orders; only those the reply does not report as failed leave the book (the
    // book is read again when the reply does not say which failed).
    QCoro::Task<Result<BulkCancelOrdersResult>> cancelOrders(QList<qint64> orderIds) override;
    QCoro::Task<Result<QString>> modifyOrder(qint64 orderId, QString quantity, QString price,
                                             QString stopPrice) override;
    // Turns a pending order into a market order.
    QCoro::Task<Result<QString>> pendingToSuccess(qint64 orderId) override;
    // Repaints the live prices (the owner calls it on every market watch change).
    void quotesChanged();
    int gapReloads() const { return m_gapReloads.count(); }

private:
    void rowTapped(int displayRow, bool secondary);
    // The shown rows' symbols held for live quotes: held anew only when the set changes, kept
    // while no row is shown, let go with the book.
    void syncQuoteHolds();

    static QCoro::Task<Result<BulkCancelOrdersResult>> runCancel(QPointer<PendingOrdersBook> self,
                                                                 OrdersRepository* orders, QList<qint64> orderIds);

    OrderBooksContext m_context;
    BookScreen<PendingOrder>* m_screen = nullptr;
    std::function<void(LiveChange<PendingOrder>)> m_deliver;
    QPushButton* m_cancelAll = nullptr;
    QStringList m_heldSymbols;
    QSet<QString> m_heldNormalised;
    bool m_holdSyncQueued = false;
    OrderStreamGapReloads m_gapReloads;
};

// The cancelled orders book (the "Cancel Order" tab of the rejection log): pages of 100 in a
// date range, live rows through the rejection log's order slot.
BookScreen<CancelledOrder>* makeCancelledOrdersBook(const OrderBooksContext& context, QWidget* parent);

// The rejected trades book. Its rows live with the screen (nothing outlives the session), and
// its user choices come from the rows it holds, live rows included.
class RejectedTradesBook : public QWidget {
    Q_OBJECT
public:
    explicit RejectedTradesBook(OrderBooksContext context, QWidget* parent = nullptr);
    ~RejectedTradesBook() override;

    BookScreen<RejectedTrade>* screen() const { return m_screen; }
    // The user names of the rows loaded and shown, sorted, without blanks and repeats.
    QStringList userOptions() const;

private:
    OrderBooksContext m_context;
    BookScreen<RejectedTrade>* m_screen = nullptr;
};

} // namespace brakenvale
