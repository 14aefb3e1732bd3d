/*
 * Shows one user's pending orders in a filtered table with live market prices, and lets the
 * session open an order or cancel the listed ones. A choice in the filter bar becomes an event to
 * the bloc, and the resulting state comes back through render(), which fills the bar, the table
 * and the list of symbols held for quotes. A quote change takes a shorter path that refreshes the
 * rows alone. Bulk cancelling runs as a coroutine, with m_cancelling blocking a second run until
 * the server has answered.
 */
#include "features/user_activity/presentation/desktop/user_activity_tab_frame.h"
#include "features/user_activity/presentation/desktop/user_pending_orders_columns.h"

#include "core/state/state_holder.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/utils/amount_in_words.h"
#include "core/utils/date_formatter.h"
#include "core/utils/input_formatters.h"
#include "core/utils/json_readers.h"
#include "core/widgets/desktop/common/animated_export_button.h"
#include "core/widgets/desktop/common/app_file_picker.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/file_picker_dialog.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "features/order_books/domain/order_book_rows.h"
#include "features/order_books/domain/pending_order_live_cmp.h"
#include "features/positions/domain/position_quote_source.h"
#include "features/positions/net_position_footer.h"
#include "features/user_activity/domain/user_rejection_log.h"
#include "features/user_activity/presentation/user_accounting_bloc.h"
#include "features/user_activity/presentation/user_credit_bloc.h"
#include "features/user_activity/presentation/user_pending_order_bloc.h"
#include "features/user_activity/presentation/user_position_bloc.h"
#include "features/user_activity/presentation/user_rejection_log_bloc.h"
#include "features/user_activity/presentation/user_trades_bloc.h"
#include "features/user_activity/user_details_table_export.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace brakenvale {

namespace {

// The cell functions, the callbacks of the dialogs and the cancel coroutine can outlive the view,
// so they carry a QPointer to it and test that before use.
class UserPendingOrdersTabView : public UserActivityTabFrame {
public:
    // detailsActionOf() runs while the base class is being built, before this class's members
    // exist. It is static and merely stores the pointer for that reason; it must not read a
    // member.
    UserPendingOrdersTabView(std::shared_ptr<UserPendingOrderBloc> bloc, const UserDetailsStreamUser& user,
                             const UserActivityTabServices& services, QWidget* parent)
        : UserActivityTabFrame(userPendingOrdersColumns().columns(), parent, detailsActionOf(this, services)),
          m_bloc(std::move(bloc)), m_userId(user.userId), m_user(user), m_cancelOrders(services.cancelOrders),
          m_openPendingOrder(services.openPendingOrder), m_quotes(services.quotes),
          m_holds(services.holdQuotes, services.releaseQuotes) {
        binding = std::make_unique<UserDetailsStreamBinding>(user, services.pages, services.broadcasts);
        binding->bindPendingOrders(*m_bloc);
        ScreenFilterBarOptions options;
        options.dateRange = false;
        options.fields = {activityFilterField("exchange", "Exchange"),
                          activityFilterField("symbol", "Symbol", {}, AppDropdownType::search),
                          activityFilterField("orderType", "Order Type")};
        m_bar =
            new ActivityFilterBar(std::move(options), this,
                                  [this](const QString& changed, const ScreenFilters& now) { filter(changed, now); });
        // Every choice filters at once: "View" has nothing left to do.
        connect(m_bar, &ScreenFilterBar::resetRequested, this, [this] {
            // Both sides have to be reset: the bar for what it shows, and the bloc through an
            // event without choices, because render() writes the state's choices back into the
            // bar.
            m_bar->resetShown();
            m_bloc->add(FilterUserPendingOrders{});
        });
        // A missing mayCancel counts as permission, but a missing cancelOrders means no button, so
        // m_cancelAll may stay null.
        if (m_cancelOrders && (!services.mayCancel || services.mayCancel())) {
            m_cancelAll = new CustomActionButton({.text = QStringLiteral("Cancel All Orders"), .height = 36}, this);
            m_cancelAll->setObjectName(QStringLiteral("userPendingCancelAll"));
            connect(m_cancelAll, &QAbstractButton::clicked, this, [this] { askCancelAll(); });
            m_bar->addTrailing(m_cancelAll);
        }
        if (services.exporter)
            m_bar->addTrailing(activityExportButton(
                this, services.exporter, QStringLiteral("userPendingOrdersExport"), [this]() -> ExportTable {
                    // The state is read when the export asks for its table, not when the button is
                    // made, so the export holds the orders the filters leave at that moment.
                    // Before a load has succeeded it is an empty table.
                    const UserPendingOrderState& state = m_bloc->state();
                    return UserDetailsTableExport::pendingOrders(
                        state.status == LoadStatus::loaded ? state.filteredOrders : QList<UserPendingOrder>());
                }));
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_bar);
        // Connected before the load is added, so a state the load brings at once is drawn too.
        connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] { render(); });
        if (m_quotes)
            connect(m_quotes, &PositionQuoteSource::quotesChanged, this, [this] { quotesChanged(); });
        m_bloc->add(LoadUserPendingOrders{{user.userId}});
        render();
    }

private:
    // The live market price of the order's side, else what the order books show.
    QString cmpText(const UserPendingOrder& row) const {
        // Prices come from m_book, the copy taken at the last render or quote change, so the cells
        // of one pass agree with each other.
        return PendingOrderLiveCmp::displayCmp(UserPendingOrderMapper::toPendingOrder(row, m_user.userName), m_book,
                                               false);
    }
    // An edit of the bar: the exchange carries no symbol, the symbol and the type the other
    // choices in force.
    void filter(const QString& changed, const ScreenFilters& now) {
        // The choices in force are read from the state, not from the bar. With symbol GOLD in
        // force and the type changed to LIMIT, the event carries the exchange in force, GOLD and
        // LIMIT.
        const UserPendingOrderState& loaded = m_bloc->state();
        if (loaded.status != LoadStatus::loaded)
            return;
        FilterUserPendingOrders event;
        event.selectedExchange = loaded.selectedExchange;
        event.selectedSymbol = loaded.selectedSymbol;
        event.selectedOrderType = loaded.selectedOrderType;
        if (changed == u"orderType") {
            event.selectedOrderType = ActivityFilterBar::stored(now, changed);
        } else if (!ActivityFilterBar::takeExchangeOrSymbol(changed, now, loaded.selectedExchange,
                                                            event.selectedExchange, event.selectedSymbol,
                                                            event.clearSelectedSymbol)) {
            // A change that is neither the order type nor taken as an exchange or symbol sends no
            // event.
            return;
        }
        m_bloc->add(event);
    }
    void render() {
        // The quotes are copied before any row is handed over, as the CMP cells read m_book.
        // Without a quote source the book is empty.
        m_book = m_quotes ? m_quotes->quotes() : PositionQuoteBook();
        const UserPendingOrderState& state = m_bloc->state();
        const UserPendingOrderState* loaded = state.status == LoadStatus::loaded ? &state : nullptr;
        if (m_cancelAll) {
            // The button needs at least one listed order and no cancel under way; loading and
            // failed states therefore disable it as well.
            const bool may = !m_cancelling && loaded && !loaded->filteredOrders.isEmpty();
            m_cancelAll->setEnabled(may);
            m_cancelAll->setDisabledLook(!may);
        }
        if (state.status == LoadStatus::failure) {
            showMessage(QStringLiteral("Error: ") + state.errorMessage.value_or(QString()));
        } else if (loaded) {
            // Options and selection both come from the state, so a symbol the bloc has dropped
            // after a change of exchange disappears from the bar too.
            m_bar->showChoices(QStringLiteral("exchange"), loaded->metadata.exchangeOptions, loaded->selectedExchange);
            m_bar->showChoices(QStringLiteral("symbol"), loaded->metadata.symbolOptions, loaded->selectedSymbol);
            m_bar->showChoices(QStringLiteral("orderType"), loaded->metadata.orderTypes, loaded->selectedOrderType);
            TableRows<UserPendingOrder>::Functions functions;
            functions.rowKey = [](const UserPendingOrder& row) { return row.id; };
            QPointer<UserPendingOrdersTabView> self(this);
            // The constructor used the descriptions without a price function, for the column list
            // alone; the cells need this second set, which has the live one.
            const TableColumnDescriptions<UserPendingOrder> columns = userPendingOrdersColumns(
                [self](const UserPendingOrder& row) { return self ? self->cmpText(row) : QString(); });
            functions.cellBuilder = [self, columns](const UserPendingOrder& row, const ViewTableColumn& column) {
                return self ? columns.cell(row, column) : CellContent::textCell(QString());
            };
            showRows(loaded->filteredOrders, functions, int(loaded->filteredOrders.size()));
            // Holds are renewed with each loaded state. While loading or after a failure this is
            // not reached, and the earlier symbols stay held.
            holdSymbols(loaded->filteredOrders);
        } else {
            showMessage(QStringLiteral("Loading..."));
        }
    }
    // Quotes can change often, so this leaves the bar, the row list and the holds alone and has
    // the model redraw the rows it has. Nothing is refreshed before a loaded state has given the
    // model rows.
    void quotesChanged() {
        m_book = m_quotes ? m_quotes->quotes() : PositionQuoteBook();
        if (m_bloc->state().status == LoadStatus::loaded && table().model().rows())
            table().model().refreshAllRows();
    }
    // The listed orders' symbols are held for live quotes while the tab shows them.
    void holdSymbols(const QList<UserPendingOrder>& orders) {
        // Both names of an order are held, trimmed and with blanks left out. An order with symbol
        // "GOLD" and a blank code adds one entry; two orders for the same symbol add it twice, as
        // repeats are passed on.
        QStringList symbols;
        for (const UserPendingOrder& order : orders)
            for (const QString& symbol : {order.symbol.trimmed(), order.symbolCode.trimmed()})
                if (!symbol.isEmpty())
                    symbols << symbol;
        m_holds.hold(std::move(symbols));
    }
    // A right-click or a double-click on a row opens the order's "Trade Details" with the
    // actions the session may take; after a change went through the orders are read again.
    static std::function<void(int)> detailsActionOf(UserPendingOrdersTabView* self,
                                                    const UserActivityTabServices& services) {
        // An empty function tells the frame that rows have no action.
        if (!services.openPendingOrder)
            return {};
        return [self](int row) { self->openDetails(row); };
    }
    void openDetails(int index) {
        const UserPendingOrderState& loaded = m_bloc->state();
        // The index points into filteredOrders, the list render() gave the table. The state may
        // have changed since the row was drawn, so the range is checked again.
        if (loaded.status != LoadStatus::loaded || index < 0 || index >= loaded.filteredOrders.size() ||
            !m_openPendingOrder)
            return;
        QPointer<UserPendingOrdersTabView> self(this);
        // The opener may call back long after this, when the tab could be closed.
        m_openPendingOrder(this, loaded.filteredOrders.at(index), m_user, [self] {
            if (self)
                self->m_bloc->add(LoadUserPendingOrders{{self->m_userId}});
        });
    }
    // Every order the filters leave is cancelled after one question; the orders are read again
    // once the server has answered.
    void askCancelAll() {
        const UserPendingOrderState& loaded = m_bloc->state();
        if (m_cancelling || loaded.status != LoadStatus::loaded || loaded.filteredOrders.isEmpty())
            return;
        // The ids are fixed when the question is asked. An order that arrives while the dialog is
        // open is not part of the cancel, even if the table lists it by then.
        QList<qint64> ids;
        for (const UserPendingOrder& order : loaded.filteredOrders) {
            // Ids are text in the rows and numbers in the request. " 42 " becomes 42, while "A7",
            // "0" and "-3" are passed over; if no id is left, a toast takes the place of the
            // question.
            bool ok = false;
            const qint64 id = order.id.trimmed().toLongLong(&ok);
            if (ok && id > 0)
                ids << id;
        }
        if (ids.isEmpty()) {
            AppToast::show(
                this, {.message = QStringLiteral("Please select at least one order."), .tone = SnackBarTone::error});
            return;
        }
        QPointer<UserPendingOrdersTabView> self(this);
        ConfirmActionDialog::show(
            this, QStringLiteral("Are You Sure you want to Delete All Orders?"),
            [self, ids] {
                // The task is not awaited: a QCoro task starts at once and runs to its end by
                // itself.
                if (self)
                    runCancelAll(self, ids);
            },
            QStringLiteral("Want to Delete Orders ?"));
    }
    // Static, with its arguments taken by value: the coroutine keeps its own copies, while a
    // reference or a plain this could dangle after the wait.
    static QCoro::Task<> runCancelAll(QPointer<UserPendingOrdersTabView> self, QList<qint64> ids) {
        // Asked again because the answer to the dialog comes later, when the tab may be gone or
        // another cancel may be running.
        if (!self || self->m_cancelling)
            co_return;
        self->m_cancelling = true;
        // Draws the button as disabled for the length of the request.
        self->render();
        auto call = self->m_cancelOrders(ids);
        // The view may be destroyed during this wait, so self is tested again before anything is
        // read through it. The task is kept in a local so that it lives until the reply is in.
        const Result<QJsonObject> reply = co_await call;
        if (!self)
            co_return;
        // Must come before the render() below, or the button would stay disabled after a refusal.
        self->m_cancelling = false;
        // A reply from the server is judged against the number of ids sent; a failed call becomes
        // an outcome that is not ok and carries the failure's message.
        const PendingCancelOutcome outcome =
            reply ? pendingCancelOutcome(BulkCancelOrdersResult::fromApiRoot(reply.value()), int(ids.size()))
                  : PendingCancelOutcome{.ok = false, .message = reply.failure().message()};
        // A refusal shows its message and redraws the same orders without a new load.
        if (!outcome.ok) {
            AppToast::show(self, {.message = outcome.message, .tone = SnackBarTone::error});
            self->render();
            co_return;
        }
        AppToast::show(self, {.message = pendingCancelSuccessText(outcome), .tone = SnackBarTone::success});
        // No render() is needed here, as the load's states bring one and with it the button's new
        // look.
        self->m_bloc->add(LoadUserPendingOrders{{self->m_userId}});
    }
    std::shared_ptr<UserPendingOrderBloc> m_bloc;
    QString m_userId;
    UserDetailsStreamUser m_user;
    std::function<QCoro::Task<Result<QJsonObject>>(QList<qint64>)> m_cancelOrders;
    UserActivityTabServices::PendingOrderOpener m_openPendingOrder;
    // Becomes null when the quote source is destroyed; render() and quotesChanged() then fall back
    // to an empty book.
    QPointer<PositionQuoteSource> m_quotes;
    ActivityQuoteHolds m_holds;
    // The quotes the CMP cells read, replaced whole by render() and quotesChanged().
    PositionQuoteBook m_book;
    ActivityFilterBar* m_bar = nullptr;
    CustomActionButton* m_cancelAll = nullptr;
    // True from the confirmed question until the reply, and the guard against a second cancel.
    bool m_cancelling = false;
};

} // namespace

// Unlike the credit tab's function this takes a ready bloc, which the view shares; it always
// returns a tab, owned by the parent.
QWidget* makeUserPendingOrdersTab(std::shared_ptr<UserPendingOrderBloc> bloc, const UserDetailsStreamUser& user,
                                  const UserActivityTabServices& services, QWidget* parent) {
    return new UserPendingOrdersTabView(std::move(bloc), user, services, parent);
}

} // namespace brakenvale
