/*
 * Shows a viewed user's positions as a table with a filter bar above and a totals footer below.
 * Edits of the bar become bloc events, and each state change comes back through render(), which
 * rebuilds the rows, the bar's choices, the footer's inputs and the set of held symbols. Quote
 * changes take a shorter path, quotesChanged(), which keeps the rows and repaints cells and
 * footer. Both paths refresh m_book first, because cells and footer read that one snapshot. Row
 * actions open the pending orders that match a position, and dialogs that change something trigger
 * a new load.
 */
#include "features/user_activity/presentation/desktop/user_activity_tab_frame.h"
#include "features/user_activity/presentation/desktop/user_positions_columns.h"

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
#include "features/positions/domain/open_position_dialog_opener.h"
#include "features/positions/domain/position_actions_opener.h"
#include "features/positions/domain/position_live_pnl.h"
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
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace brakenvale {

namespace {

// Handlers connected with the tab as context end with it and capture it directly. Callbacks handed
// to dialogs, openers and the coroutine may run after the tab is gone, so they hold a QPointer and
// test it before use.
class UserPositionsTabView : public UserActivityTabFrame {
public:
    // The base class is built with columns from empty inputs, since only their headings are needed
    // here; cells that read quotes arrive with the first loaded render(). The row action also
    // receives the tab before its members exist, which works because it is only stored until a row
    // is used.
    UserPositionsTabView(std::shared_ptr<UserPositionBloc> bloc, const UserDetailsStreamUser& user, bool isClient,
                         const UserActivityTabServices& services, QWidget* parent)
        : UserActivityTabFrame(userPositionsColumns({}).columns(), parent, rowActionsOf(this, services)),
          m_bloc(std::move(bloc)), m_client(isClient), m_quotes(services.quotes),
          m_holds(services.holdQuotes, services.releaseQuotes), m_user(user),
          m_readPendingOrders(services.readPendingOrders), m_openPendingOrder(services.openPendingOrder) {
        m_openPositions = services.openPositions;
        // Bound before the load event further down, so the bloc is already attached to the stream
        // when its first rows are asked for.
        binding = std::make_unique<UserDetailsStreamBinding>(user, services.pages, services.broadcasts);
        binding->bindPositions(*m_bloc);
        m_footer = new NetPositionFooterRow(this);
        layout()->addWidget(m_footer);
        // Hidden until render() finds a loaded state, so no totals stand under a loading or error
        // message.
        m_footer->hide();
        ScreenFilterBarOptions options;
        // No dates here: filter() handles an exchange or a symbol and nothing else.
        options.dateRange = false;
        options.fields = {activityFilterField("exchange", "Exchange"),
                          activityFilterField("symbol", "Symbol", {}, AppDropdownType::search)};
        m_bar =
            new ActivityFilterBar(std::move(options), this,
                                  [this](const QString& changed, const ScreenFilters& now) { filter(changed, now); });
        // Edits already reach the bloc one by one through filter(); the view button sends this
        // separate event to apply them.
        connect(m_bar, &ScreenFilterBar::viewRequested, this, [this] { m_bloc->add(ApplyUserPositionFilters{}); });
        connect(m_bar, &ScreenFilterBar::resetRequested, this, [this] {
            // The bar is emptied before the event goes out, so the state that answers the reset
            // fills the choices last.
            m_bar->resetShown();
            m_bloc->add(ResetUserPositionFilters{});
        });
        // The cast is unchecked and relies on the frame using a vertical box layout. Index 0 puts
        // the bar above everything the frame and the footer added before.
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_bar);
        // Only a client's tab gets these two buttons, and only when an opener was supplied. The
        // loop runs false then true, so "Square Off" is added before "Roll Over".
        if (m_client && services.positionActions) {
            for (const bool rollOver : {false, true}) {
                auto* button = new CustomActionButton(
                    {.text = rollOver ? QStringLiteral("Roll Over") : QStringLiteral("Square Off"), .height = 36},
                    this);
                button->setObjectName(rollOver ? QStringLiteral("userPositionsRollOver")
                                               : QStringLiteral("userPositionsSquareOff"));
                // Copied out of the services, so the click handler does not hold a reference to a
                // constructor argument that may be gone by then.
                PositionActionsOpener* opener = services.positionActions;
                connect(button, &QAbstractButton::clicked, this,
                        [this, opener, rollOver] { openAction(opener, rollOver); });
                m_bar->addTrailing(button);
            }
        }
        if (services.exporter) {
            m_bar->addTrailing(activityExportButton(
                this, services.exporter, QStringLiteral("userPositionsExport"), [this]() -> std::optional<ExportTable> {
                    const UserPositionState& loaded = m_bloc->state();
                    // Before the positions are loaded, and after a failed load, there is no table
                    // to hand over, which differs from a loaded but empty one.
                    if (loaded.status != LoadStatus::loaded)
                        return std::nullopt;
                    // The live figures the rows show now.
                    return UserDetailsTableExport::positions(loaded.filteredPositions, quoteBook(), false);
                }));
        }
        // The bloc is shared and may outlive the tab; naming the tab as context makes Qt drop the
        // connection when the tab is destroyed.
        connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] { render(); });
        if (m_quotes)
            connect(m_quotes, &PositionQuoteSource::quotesChanged, this, [this] { quotesChanged(); });
        // Sent only after the connections above, so a state change made while the event is handled
        // already reaches render().
        m_bloc->add(LoadUserPositions{{user.userId, user.userName, user.authId, isClient}});
        // The returned task is dropped on purpose: a QCoro task starts at once and carries on by
        // itself, so the constructor does not wait for the read.
        readPendingOrders(this);
        // Draws the state the bloc holds right now, without depending on a change signal for the
        // first picture.
        render();
    }

private:
    // The source is a guarded pointer, so a source that was never given and one destroyed since
    // both yield an empty book.
    PositionQuoteBook quoteBook() const { return m_quotes ? m_quotes->quotes() : PositionQuoteBook(); }
    // The tab's columns over its quotes as they were last read; a summary row that may drill
    // opens its open positions from its net quantity.
    TableColumnDescriptions<UserPosition> shownColumns() {
        QPointer<UserPositionsTabView> self(this);
        UserPositionsColumnInputs inputs;
        // Returns m_book by reference, so no book is copied per cell. The bare pointer relies on
        // the cell builder in render(), which tests its QPointer before it asks these columns for
        // anything.
        inputs.quotes = [this]() -> const PositionQuoteBook& { return m_book; };
        inputs.drillOf = [self](const UserPosition& row) -> std::function<void()> {
            // An empty action makes the quantity column fall back to a plain signed number, so
            // client tabs and tabs without an opener show no links.
            if (!self || self->m_client || !self->m_openPositions)
                return {};
            const NetPosition open = PositionToUserPositionMapper::toNetPosition(row);
            if (!canOpenDrillFromSummary(open))
                return {};
            OpenPositionDialogOpener* opener = self->m_openPositions;
            const QString exchange = open.exchange;
            const QString symbol = open.displaySymbol();
            // A position without a symbol id is passed on as 0; exchange and symbol go along with
            // it.
            const qint64 symbolId = open.symbolId.value_or(0);
            // The open positions are of the viewed user's tree, not of a user chosen elsewhere.
            bool known = false;
            // The id is kept as text and parsed here: " 42 " gives profile 42, while "abc" or "0"
            // gives no profile and the dialog is opened without one.
            const qint64 viewed = self->m_user.userId.trimmed().toLongLong(&known);
            const std::optional<qint64> profile = known && viewed > 0 ? std::optional<qint64>(viewed) : std::nullopt;
            // Everything is captured by value, because the link may be clicked long after the row
            // reference passed to drillOf has gone.
            return [self, opener, exchange, symbol, symbolId, profile] {
                if (self)
                    opener->open(self.data(), exchange, symbol, symbolId, profile);
            };
        };
        return userPositionsColumns(std::move(inputs));
    }
    // The client's positions squared off or rolled over in the positions' own dialog; the tab
    // reads them again once the dialog did either.
    void openAction(PositionActionsOpener* opener, bool rollOver) {
        // Parses the user id as the drill does but is stricter: without a positive id it stops
        // with a toast, as these actions must name the profile they act on.
        bool ok = false;
        const qint64 profileId = m_user.userId.trimmed().toLongLong(&ok);
        if (!ok || profileId < 1) {
            AppToast::show(this, {.message = QStringLiteral("Unable to load positions for this user."),
                                  .tone = SnackBarTone::error});
            return;
        }
        QPointer<UserPositionsTabView> self(this);
        // Runs when the dialog reports back, possibly after the tab was closed. The reload repeats
        // the constructor's load parameters, so the same user and role are read.
        opener->open(this, rollOver, profileId, [self] {
            if (self)
                self->m_bloc->add(LoadUserPositions{
                    {self->m_user.userId, self->m_user.userName, self->m_user.authId, self->m_client}});
        });
    }
    // An edit of the bar: a new exchange clears the symbol.
    void filter(const QString& changed, const ScreenFilters& now) {
        const UserPositionState& loaded = m_bloc->state();
        // The current exchange comes from the loaded state, so an edit made while loading or after
        // a failure is dropped.
        if (loaded.status != LoadStatus::loaded)
            return;
        UpdateUserPositionFilters event;
        // Fills the event from the edit; a false result means there is nothing to pass on, and no
        // event is sent.
        if (!ActivityFilterBar::takeExchangeOrSymbol(changed, now, loaded.selectedExchange, event.exchange,
                                                     event.symbol, event.clearSymbol))
            return;
        m_bloc->add(event);
    }
    // The footer's inputs over the rows as net positions, made once per state (a quote change
    // reuses them).
    NetPositionFooterInputs footerInputs(const UserPositionState& loaded) const {
        // Reads m_netRows, m_accountRows and m_book as they stand, so callers must bring these up
        // to date first. It maps no rows itself, which keeps a quote tick cheap.
        NetPositionFooterInputs in;
        in.rows = m_netRows;
        in.accountRows = m_accountRows;
        in.quotes = m_book;
        // The account's totals: under a filter the formula takes the rows' own, the equity and
        // margins stay the account's.
        NetPositionsResult totals;
        totals.totalBrokerage = loaded.totalBrokerage;
        totals.totalRealisedPnl = loaded.realisedPnl;
        // Tells the footer which totals to use: the account totals set around it are filled in
        // whether or not a filter is on.
        in.filtersActive = loaded.hasActiveFilters();
        totals.equityMargin = loaded.equityMargin;
        totals.equityMarginUsed = loaded.equityMarginUsed;
        totals.equityCredit = loaded.equityCredit;
        totals.equityFinancedAmount = loaded.equityFinancedAmount;
        totals.equityExchangeSelected = loaded.equityExchangeSelected();
        in.result = totals;
        in.summary = loaded.displaySummary();
        in.client = m_client;
        return in;
    }
    // Redraws the tab from the bloc's current state. The order matters in the loaded branch: the
    // book comes first, then the table, then the two row lists, and last the footer and the symbol
    // holds that read those lists.
    void render() {
        m_book = quoteBook();
        const UserPositionState& state = m_bloc->state();
        // Null unless the state is loaded, so one pointer serves as the flag for the footer and as
        // access to the rows.
        const UserPositionState* loaded = state.status == LoadStatus::loaded ? &state : nullptr;
        m_footer->setVisible(loaded != nullptr);
        if (state.status == LoadStatus::failure) {
            showMessage(QStringLiteral("Error: ") + state.errorMessage.value_or(QString()));
        } else if (loaded) {
            m_bar->showChoices(QStringLiteral("exchange"), loaded->exchanges, loaded->selectedExchange);
            m_bar->showChoices(QStringLiteral("symbol"), loaded->symbols, loaded->selectedSymbol);
            TableRows<UserPosition>::Functions functions;
            // Keyed by the position's id and not by its place, so a row keeps its key when
            // filtering or a reload moves it.
            functions.rowKey = [](const UserPosition& row) { return QString::number(row.id); };
            QPointer<UserPositionsTabView> self(this);
            // The builder owns its own copy of the columns, as the table keeps it after this
            // method returns. Once the tab is gone it yields blank cells and does not touch the
            // columns.
            functions.cellBuilder = [self, columns = shownColumns()](const UserPosition& row,
                                                                     const ViewTableColumn& column) {
                return self ? columns.cell(row, column) : CellContent::textCell(QString());
            };
            showRows(loaded->filteredPositions, functions, int(loaded->filteredPositions.size()));
            // The two lists differ only under a filter: with 3 of 10 positions shown, m_netRows
            // holds 3 and m_accountRows all 10.
            m_netRows.clear();
            m_netRows.reserve(loaded->filteredPositions.size());
            for (const UserPosition& row : loaded->filteredPositions)
                m_netRows << PositionToUserPositionMapper::toNetPosition(row);
            m_accountRows.clear();
            m_accountRows.reserve(loaded->allPositions.size());
            for (const UserPosition& row : loaded->allPositions)
                m_accountRows << PositionToUserPositionMapper::toNetPosition(row);
            m_footer->setInputs(footerInputs(*loaded));
            // Uses m_netRows, so it must follow the rebuild above; positions hidden by the filter
            // are left out of the set.
            holdSymbols();
        } else {
            showMessage(QStringLiteral("Loading..."));
        }
    }
    // The light path for a price tick: the rows and both net lists stay, and only the book, the
    // painted cells and the footer change. The book is taken even while nothing is loaded.
    void quotesChanged() {
        m_book = quoteBook();
        const UserPositionState& loaded = m_bloc->state();
        if (loaded.status != LoadStatus::loaded)
            return;
        // The model may not have been given its rows yet, in which case there is nothing to
        // repaint.
        if (table().model().rows())
            table().model().refreshAllRows();
        m_footer->setInputs(footerInputs(loaded));
    }
    // The symbols shown are held; a changed set lets go of the old one after holding the new.
    void holdSymbols() { m_holds.hold(NetPositionLivePnl::liveQuoteSymbols(m_netRows)); }

    // Static because it runs while the base class is being built. With no order opener it returns
    // an empty action, so openOrder() is reached only in tabs where m_openPendingOrder is set.
    static std::function<void(int)> rowActionsOf(UserPositionsTabView* self, const UserActivityTabServices& services) {
        if (!services.openPendingOrder)
            return {};
        return [self](int row) { self->showPendingOrdersOf(row); };
    }
    // The viewed user's pending orders, read when the tab opens and after an order action; an
    // empty list when the read fails.
    static QCoro::Task<> readPendingOrders(QPointer<UserPositionsTabView> self) {
        // The guarded pointer is a by-value parameter, so it is copied into the coroutine's frame
        // and stays valid across the wait.
        if (!self || !self->m_readPendingOrders)
            co_return;
        auto reading = self->m_readPendingOrders(self->m_user.userId);
        const Result<QList<UserPendingOrder>> read = co_await reading;
        // The tab may have been closed during the wait, hence the second test. A failed read
        // replaces the earlier list, so orders from an older read are not offered.
        if (self)
            self->m_pendingOrders = read ? read.value() : QList<UserPendingOrder>();
    }
    // No order: a toast; one: its details; more: a picker listing them.
    void showPendingOrdersOf(int index) {
        const UserPositionState& loaded = m_bloc->state();
        // The index comes from the table and is checked against the state as it is now, since the
        // list may have become shorter in the meantime.
        if (loaded.status != LoadStatus::loaded || index < 0 || index >= loaded.filteredPositions.size())
            return;
        const NetPosition row = PositionToUserPositionMapper::toNetPosition(loaded.filteredPositions.at(index));
        // Matches against the list last read and starts no read of its own; that list is empty
        // until the first read has finished.
        const QList<UserPendingOrder> orders = UserPositionPendingOrderActions::ordersForPosition(m_pendingOrders, row);
        if (orders.isEmpty()) {
            AppToast::show(this, {.message = QStringLiteral("No pending orders found for ") + row.symbolTitle +
                                             QStringLiteral("."),
                                  .tone = SnackBarTone::warning});
            return;
        }
        if (orders.size() == 1) {
            openOrder(orders.first());
            return;
        }
        // Keeps one picker at a time. The guarded pointer turns null when a dialog is deleted, so
        // only one that still exists is closed.
        if (m_picker)
            CommonDialog::closeDialogs({m_picker});
        CommonDialogOptions options;
        options.title = QStringLiteral("Pending Orders - ") + row.symbolTitle;
        options.width = 520;
        options.showButtons = false;
        options.scrollable = false;
        options.contentPadding = QMargins(0, 0, 0, 0);
        QPointer<UserPositionsTabView> self(this);
        // The orders are captured by value because the builder belongs to the dialog's options and
        // must not refer to this method's locals.
        options.contentBuilder = [self, orders](std::function<void()> close) -> QWidget* {
            return pickerOf(orders, [self, close](const UserPendingOrder& order) {
                // The picker is closed before the order opens, so the order's details do not come
                // up behind it.
                close();
                if (self)
                    self->openOrder(order);
            });
        };
        m_picker = CommonDialog::show(this, std::move(options));
    }
    void openOrder(const UserPendingOrder& order) {
        QPointer<UserPositionsTabView> self(this);
        // After an action on the order both lists may be out of date, so the callback reads the
        // pending orders again and reloads the positions.
        m_openPendingOrder(this, order, m_user, [self] {
            if (!self)
                return;
            readPendingOrders(self);
            self->m_bloc->add(
                LoadUserPositions{{self->m_user.userId, self->m_user.userName, self->m_user.authId, self->m_client}});
        });
    }
    // A price in its plain decimal form; a whole one keeps one place.
    static QString pickerPriceText(double price) {
        // 250 becomes "250.0" and 250.75 stays "250.75". Fifteen significant digits are few enough
        // to hide binary tails: 0.1 prints as "0.1".
        return price == std::floor(price) ? QString::number(price, 'f', 1) : QString::number(price, 'g', 15);
    }
    // Builds one flat button per order and uses nothing of the tab, only the pick callback. The
    // list is returned without a parent, so the caller has to take it over; its children go with
    // it.
    static QWidget* pickerOf(const QList<UserPendingOrder>& orders, std::function<void(const UserPendingOrder&)> pick) {
        auto* list = new QWidget;
        list->setObjectName(QStringLiteral("pendingOrderPicker"));
        auto* column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (qsizetype i = 0; i < orders.size(); ++i) {
            const UserPendingOrder& order = orders.at(i);
            // Dividers go between entries only: three orders get two lines.
            if (i > 0) {
                auto* divider = new QFrame(list);
                divider->setFrameShape(QFrame::HLine);
                column->addWidget(divider);
            }
            auto* entry = new QPushButton(list);
            entry->setObjectName(QStringLiteral("pendingOrderPickerEntry"));
            entry->setFlat(true);
            entry->setCursor(Qt::PointingHandCursor);
            entry->setMinimumHeight(52);
            auto* row = new QHBoxLayout(entry);
            auto* left = new QVBoxLayout;
            auto* type = new QLabel(order.type, entry);
            QFont bold = type->font();
            bold.setBold(true);
            type->setFont(bold);
            auto* amounts = new QLabel(order.lot + QStringLiteral(" lot · ") + pickerPriceText(order.price), entry);
            auto* time = new QLabel(order.time.toString(QStringLiteral("dd/MM/yy | hh:mm:ss AP")), entry);
            for (QLabel* label : {type, amounts, time}) {
                // Plain text stops QLabel from reading an order's text as rich text if it happens
                // to look like markup.
                label->setTextFormat(Qt::PlainText);
                // The labels lie on top of the button and would otherwise take the mouse; letting
                // events through makes the whole entry clickable.
                label->setAttribute(Qt::WA_TransparentForMouseEvents);
            }
            left->addWidget(type);
            left->addWidget(amounts);
            row->addLayout(left, 1);
            row->addWidget(time, 0, Qt::AlignRight | Qt::AlignVCenter);
            // Both are copied into the handler, as the reference into the orders is only good
            // while the list is being built.
            QObject::connect(entry, &QPushButton::clicked, list, [pick, order] { pick(order); });
            column->addWidget(entry);
        }
        return list;
    }

public:
    // Set in the constructor and owned by the tab as its Qt child, so callers must not delete it
    // or keep it beyond the tab.
    NetPositionFooterRow* footer() const { return m_footer; }

private:
    std::shared_ptr<UserPositionBloc> m_bloc;
    ActivityFilterBar* m_bar = nullptr;
    OpenPositionDialogOpener* m_openPositions = nullptr;
    bool m_client = false;
    // Not owned; the guarded pointer lets quoteBook() notice that the source has gone.
    QPointer<PositionQuoteSource> m_quotes;
    ActivityQuoteHolds m_holds;
    NetPositionFooterRow* m_footer = nullptr;
    // The quotes as last read. The cells hold a reference to this member, so assigning it changes
    // what they show on their next paint.
    PositionQuoteBook m_book;
    QList<NetPosition> m_netRows;     // the shown rows as net positions, for the footer
    QList<NetPosition> m_accountRows; // every row of the account, for its equity and margins
    UserDetailsStreamUser m_user;
    std::function<QCoro::Task<Result<QList<UserPendingOrder>>>(QString userId)> m_readPendingOrders;
    UserActivityTabServices::PendingOrderOpener m_openPendingOrder;
    // Replaced as a whole by each finished read, never edited in place.
    QList<UserPendingOrder> m_pendingOrders;
    QPointer<CommonDialog> m_picker;
};

} // namespace

QWidget* createUserPositionsTab(const UserDetailsStreamUser& user, bool isClient,
                                const UserActivityTabServices& services, QWidget* parent) {
    // Without a positions provider there is no tab, and the caller must be ready for null.
    // Otherwise the provider is called for the bloc and the parent owns the new widget.
    return services.positions ? new UserPositionsTabView(services.positions(), user, isClient, services, parent)
                              : nullptr;
}

} // namespace brakenvale
