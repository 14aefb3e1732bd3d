/*
 * Shows executed trades in a BookScreen with Future and Equity tabs, row ticks and bulk Delete and
 * Reject buttons. Rows arrive in two ways: fetchTradesPage() loads pages, and handleOrderMessage()
 * turns stream messages into LiveChange values for the screen. tradeMatchesBook() is the filter
 * test given both to the page source and to the screen. m_tab, m_selected and m_roles are shared
 * by the methods, which call refreshBulkBar() after changing them to bring the buttons into line.
 * Most closures given to the screen hold a QPointer to the book and return an empty value once it
 * is gone.
 */
#include "features/trades/presentation/trades_book.h"

#include "core/themes/theme_palette.h"
#include "core/utils/user_roles.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/account_stream/domain/view_filter_matcher.h"
#include "features/orders/domain/order_book_rows_page.h"
#include "features/orders/domain/orders_repository.h"
#include "features/trades/domain/trades_book_rules.h"
#include "features/trades/presentation/trades_book_columns.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brakenvale {
namespace {

// One page of executed trades of the applied filters; rows outside them stay off the book.
QCoro::Task<Result<ListPage<Trade>>> fetchTradesPage(OrdersRepository* orders, ScreenFilters filters, int page,
                                                     QDate today,
                                                     std::function<bool(const Trade&, const ScreenFilters&)> matches) {
    GetOrdersParams params;
    params.pageNumber = page;
    params.pageSize = TradesBook::kPageSize;
    params.status = QStringLiteral("FILLED");
    params.symbol = filters.value(QString::fromLatin1(book_filter::kSymbol)).trimmed();
    params.username = filters.value(QString::fromLatin1(book_filter::kUser)).trimmed();
    params.exchange = tradesExchangeApiValue(filters.value(QString::fromLatin1(book_filter::kExchange)));
    params.orderType = tradesOrderTypeApiValue(filters.value(QString::fromLatin1(book_filter::kOrderType)));
    // A missing end takes the value of the other one, and today if both are missing: only "to" set
    // to 5 March asks for 5 March to 5 March. Ends given the wrong way round are swapped.
    QDate from = filters.from.value_or(filters.to.value_or(today));
    QDate to = filters.to.value_or(filters.from.value_or(today));
    if (to < from)
        std::swap(from, to);
    params.fromDate = from.toString(QStringLiteral("yyyy-MM-dd"));
    params.toDate = to.toString(QStringLiteral("yyyy-MM-dd"));
    auto request = orders->fetchOrders(params);
    // The parameters are taken by value, so filters and matches live in the coroutine frame across
    // this wait. orders is a plain pointer, so the repository has to outlive the request.
    Result<OrdersPage> reply = co_await request;
    if (!reply)
        co_return Failure(reply.failure());
    const QDateTime now = QDateTime::currentDateTime(); // once per page: a stand-in for a missing time
    ListPage<Trade> out = orderBookRows<Trade>(
        reply.value().records,
        [&now](const OrderRecord& record) { return OrderToTradeMapper::fromOrderRecord(record, now); },
        [&matches, &filters](const Trade& row) { return matches(row, filters); });
    // Paging follows the server's reply, not the number of rows kept: the local filter can leave a
    // page short, or empty, while more pages follow.
    out.hasNextPage = reply.value().hasNextPage;
    out.totalCount = reply.value().totalRecordCount;
    co_return out;
}

} // namespace

// Without a sign-in or a role, client and admin are both false. The two permissions are still
// asked for, with an empty role when there is none, so their answer rests with the context's
// functions.
TradesBookRoles TradesBookRoles::of(const TradesBookContext& context) {
    TradesBookRoles out;
    const std::optional<QString> role = context.role();
    const bool withUser = context.signedIn() && role.has_value();
    out.client = withUser && UserRoles::isClientSessionRole(*role);
    out.admin = withUser && UserRoles::isAdminOrSuperAdminSessionRole(*role);
    out.deleteAllowed = context.deleteAllowed(role.value_or(QString()));
    out.rejectAllowed = context.rejectAllowed(role.value_or(QString()));
    return out;
}

bool tradeMatchesBook(const Trade& t, const ScreenFilters& filters, bool profileScoped) {
    // The trade's day is taken in local time and both ends are included; an end that is not set is
    // not tested.
    const QDate day = t.orderDateTime.toLocalTime().date();
    if ((filters.from && day < *filters.from) || (filters.to && day > *filters.to))
        return false;
    const QString client = filters.value(QString::fromLatin1(book_filter::kUser)).trimmed();
    // The whole user name must match, ignoring case and outer spaces: "ab12" matches "AB12" but
    // not "AB123". With a profile selected the test is skipped.
    if (!profileScoped && !client.isEmpty() && client.compare(t.userName.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    // The symbol filter is given both the raw symbol and the one displayed, as the two can differ.
    if (!ViewFilterMatcher::matchesExchange(t.exchange, filters.chosen(QString::fromLatin1(book_filter::kExchange))) ||
        !ViewFilterMatcher::matchesSymbol(t.symbol, filters.chosen(QString::fromLatin1(book_filter::kSymbol)),
                                          tradesDisplaySymbol(t)) ||
        !ViewFilterMatcher::matchesOrderType(t.orderType, filters.chosen(QString::fromLatin1(book_filter::kOrderType))))
        return false;
    return true;
}

// With no profile selected, or an id below 1, each order belongs. Otherwise the id is compared as
// text first: 42 matches " 42 ". Failing that, the name may match the order's user or its parent,
// so orders placed under the selected user count too. An empty name matches none.
bool orderBelongsToProfile(const OrderRecord& record, std::optional<qint64> profileId, const QString& userName) {
    if (!profileId || *profileId < 1)
        return true;
    if (record.profileId.trimmed() == QString::number(*profileId))
        return true;
    const QString name = userName.trimmed().toLower();
    return !name.isEmpty() &&
           (record.userName.trimmed().toLower() == name || record.parentUsername.trimmed().toLower() == name);
}

// m_roles is computed from m_context, and members are initialised in the order of their
// declaration, so m_context must stay declared before m_roles.
TradesBook::TradesBook(TradesBookContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_roles(TradesBookRoles::of(m_context)) {
    setObjectName(QStringLiteral("tradesBook"));
    // The closures below are stored in the screen and the stream handler and may be called late;
    // through self they can tell that the book is gone.
    QPointer<TradesBook> self(this);

    auto* lead = new QWidget;
    auto* leadRow = new QHBoxLayout(lead);
    leadRow->setContentsMargins(0, 0, 0, 0);
    leadRow->setSpacing(8);
    AppTabBarOptions tabOptions;
    tabOptions.style = AppTabBarStyle::pill;
    tabOptions.enableKeyboard = false;
    m_tabs = new AppTabBar({QStringLiteral("Future"), QStringLiteral("Equity")}, 0, tabOptions, lead);
    m_tabs->setObjectName(QStringLiteral("trades_tabs"));
    connect(m_tabs, &AppTabBar::tabChanged, this,
            [this](int index) { setTab(index == 1 ? TradesBookTab::equity : TradesBookTab::futures); });
    leadRow->addWidget(m_tabs);
    leadRow->addSpacing(12);
    m_selectedLabel = new QLabel(lead);
    m_selectedLabel->setObjectName(QStringLiteral("trades_selected"));
    m_selectedLabel->setTextFormat(Qt::PlainText);
    m_bulkDelete = new CustomOutlinedActionButton(
        {.text = QStringLiteral("Delete"), .width = 90, .height = 32, .toneRole = VisualRole::negative}, lead);
    m_bulkDelete->setObjectName(QStringLiteral("trades_bulk_delete"));
    m_bulkReject = new CustomActionButton({.text = QStringLiteral("Reject"), .width = 90, .height = 32}, lead);
    m_bulkReject->setObjectName(QStringLiteral("trades_bulk_reject"));
    connect(m_bulkDelete, &QAbstractButton::clicked, this, &TradesBook::confirmBulkDelete);
    connect(m_bulkReject, &QAbstractButton::clicked, this, &TradesBook::confirmBulkReject);
    leadRow->addWidget(m_selectedLabel);
    leadRow->addWidget(m_bulkDelete);
    leadRow->addWidget(m_bulkReject);
    leadRow->addStretch(1);

    BookScreen<Trade>::Options o;
    o.frame.title = QStringLiteral("Trades");
    o.frame.headerLead = lead;
    // Called here while m_screen is not yet built; refreshRoles() and setTab() ask for the columns
    // again later.
    o.frame.table.columns = tableColumns();
    o.frame.table.emptyMessage = QStringLiteral("No trades found");
    o.frame.table.prefetchRows = 30;
    o.frame.table.autoFitColumns = true;
    o.frame.table.onRowTap = [self](int slot) {
        if (!self || !self->m_screen->rows())
            return;
        // The slot is turned into an id at once, as selection is kept by id and so survives rows
        // moving. A tap toggles only when the role allows bulk selection and no action is running.
        const QString id = self->m_screen->rows()->row(slot).id;
        if (self->m_roles.bulkSelection() && !self->m_bulkActioning && !self->m_actioning)
            self->toggleSelection(id);
    };
    o.frame.exporting.local = m_context.exporter;
    o.frame.exporting.server = m_context.server;
    o.frame.exporting.serverFileTitle = QStringLiteral("Trades");
    o.frame.exporting.allowMaster = true;
    o.frame.exporting.announceSaved = true;
    if (m_context.serverParams) {
        auto params = m_context.serverParams;
        // The symbol options are read at the time of the export, so they are the feed's current
        // ones; without a feed the list is empty.
        o.frame.exporting.serverParams = [self, params](ScreenFilters filters, QString format) {
            QList<SymbolFilterOption> symbols;
            if (self && self->m_feed)
                symbols = self->m_feed->symbolOptions();
            return params(std::move(filters), std::move(format), std::move(symbols));
        };
    }
    o.frame.exporting.columnsNow = [self] {
        return self && self->m_columns ? self->m_columns->exportColumns() : QList<ViewTableColumn>();
    };
    o.exportText = [self](const Trade& t, const ViewTableColumn& c) {
        return self && self->m_columns ? self->m_columns->exportText(t, c) : QString();
    };
    o.choices = m_context.choices;
    o.choices.userFilter = !m_roles.client;
    if (m_context.today)
        o.choices.today = m_context.today;
    o.pageSize = kPageSize;
    OrdersRepository* orders = m_context.orders;
    auto matches = [self](const Trade& row, const ScreenFilters& filters) {
        if (!self)
            return false;
        return tradeMatchesBook(row, filters, self->m_context.selectedProfileId().has_value());
    };
    // Called for each page request below, not once here, so a book left open past midnight asks
    // for the new day.
    std::function<QDate()> today = m_context.today ? m_context.today : [] { return QDate::currentDate(); };
    // This lambda only calls the coroutine and is none itself: its captures are passed by value
    // into fetchTradesPage(), so the request does not depend on the lambda staying alive.
    o.source = [orders, matches, today](ScreenFilters filters, int page) -> QCoro::Task<Result<ListPage<Trade>>> {
        return fetchTradesPage(orders, std::move(filters), page, today(), matches);
    };
    o.rows.rowKey = [](const Trade& t) { return t.id; };
    o.rows.cellBuilder = [self](const Trade& t, const ViewTableColumn& c) {
        return self && self->m_columns ? self->m_columns->cell(t, c) : CellContent::textCell(QString());
    };
    // Reads m_tab on each call, so it follows the current tab rather than the one at construction.
    o.rows.filter = [self](const Trade& t) { return self && t.isEquity() == (self->m_tab == TradesBookTab::equity); };
    o.rows.fitText = [self](const Trade& t, const ViewTableColumn& c) {
        return self && self->m_columns ? self->m_columns->fitText(t, c) : QString();
    };
    o.rows.sortValue = [self](const Trade& t, const QString& id) {
        return self && self->m_columns ? self->m_columns->sortKey(t, id) : SortValue();
    };
    o.matches = matches;
    if (StreamPagesHold pages = m_context.pages) {
        const bool client = m_roles.client;
        // m_deliver is set before the handler is filled, so a message that arrives straight away
        // already has its way to the screen. The token from fill() is kept in the subscription and
        // handed back on release.
        o.subscribe = [self, pages, client](std::function<void(LiveChange<Trade>)> deliver) {
            if (self)
                self->m_deliver = deliver;
            pages->tradesIsClient = client;
            const quint64 token = pages->tradesHandler.fill([self](const OrderStreamMessage& message, bool isClient) {
                if (self)
                    self->handleOrderMessage(message, isClient);
            });
            return LiveSubscription([pages, token] { pages->tradesHandler.release(token); });
        };
    }
    // The options are moved away here, so they must be complete by this line and not be used after
    // it.
    m_screen = new BookScreen<Trade>(std::move(o), this);
    if (ScreenFilterBar* bar = m_screen->filterBar()) {
        if (m_context.filterOptions)
            m_feed = m_context.filterOptions->attach(bar);
    }
    connect(m_screen, &ListScreenCore::firstPageSettled, this, [this](bool) {
        // A new first page is a new list: what was ticked belongs to the old one. A next page
        // only adds rows, so the ticks stay.
        m_selected.clear();
        refreshBulkBar();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_screen);
    // Nothing is ticked yet, so this first call hides the label and both buttons.
    refreshBulkBar();
    if (m_context.watchSwitches)
        m_context.watchSwitches(this, [self] {
            if (self)
                self->refreshRoles();
        });
}

TradesBook::~TradesBook() = default;

// Called when a permission switch may have changed. Equal roles return early, which spares the
// table a reset of its columns. Ticks are dropped when the new roles have no bulk selection, since
// they could no longer be acted on.
void TradesBook::refreshRoles() {
    const TradesBookRoles roles = TradesBookRoles::of(m_context);
    if (roles.client == m_roles.client && roles.admin == m_roles.admin &&
        roles.deleteAllowed == m_roles.deleteAllowed && roles.rejectAllowed == m_roles.rejectAllowed)
        return;
    m_roles = roles;
    if (!m_roles.bulkSelection())
        m_selected.clear();
    m_screen->table()->setColumns(tableColumns());
    refreshBulkBar();
}

bool TradesBook::allVisibleSelected() const {
    // Asked by every paint of the header's box: read the shown rows in place, stop at the first
    // row left out.
    const ShownRows<Trade> rows = m_screen->shownRows();
    // An empty list counts as not all selected. The size test answers cheaply: 3 ticks cannot
    // cover 5 rows. Enough ticks prove nothing by themselves, as a ticked id may belong to a row
    // not shown, so the loop still checks each row.
    if (rows.size() == 0 || m_selected.size() < rows.size())
        return false;
    for (int i = 0; i < rows.size(); ++i) {
        if (!m_selected.contains(rows[i].id))
            return false;
    }
    return true;
}

QStringList TradesBook::visibleTradeIds() const {
    QStringList out;
    const ShownRows<Trade> rows = m_screen->shownRows();
    out.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        out << rows[i].id;
    return out;
}

void TradesBook::setTab(TradesBookTab tab) {
    if (tab == m_tab)
        return;
    // Set before the tab bar is told: should setSelectedIndex() emit tabChanged, the nested call
    // finds the same tab and returns.
    m_tab = tab;
    m_tabs->setSelectedIndex(tab == TradesBookTab::equity ? 1 : 0);
    // Cleared because the ticks belong to rows that the new tab hides.
    m_selected.clear();
    m_screen->table()->setColumns(tableColumns());
    // Setting the filter anew makes the screen take up the changed m_tab for the rows it already
    // holds.
    m_screen->setRowFilter([this](const Trade& t) { return t.isEquity() == (m_tab == TradesBookTab::equity); });
    refreshBulkBar();
}

void TradesBook::toggleSelection(const QString& id) {
    // remove() returns false when the id was not ticked, and only then is it added.
    if (!m_selected.remove(id))
        m_selected.insert(id);
    repaintRows({id});
    refreshBulkBar();
}

void TradesBook::selectAllVisible(bool select) {
    // Collects the old ticks and the new ones, so rows that lose their tick are repainted too:
    // with 2 ticked and 1, 2 and 3 shown, clearing all repaints row 2, and selecting all repaints
    // the three.
    QSet<QString> changed = m_selected;
    m_selected.clear();
    if (select) {
        for (const QString& id : visibleTradeIds())
            m_selected.insert(id);
    }
    changed.unite(m_selected);
    repaintRows(changed);
    refreshBulkBar();
}

void TradesBook::repaintRows(const QSet<QString>& ids) {
    const LiveTableRows<Trade>* rows = m_screen->rows();
    if (!rows)
        return;
    QList<int> slots;
    for (const QString& id : ids) {
        // A ticked id may have no slot in the table; the negative result is skipped.
        const int slot = rows->slotOfKey(id);
        if (slot >= 0)
            slots << slot;
    }
    if (!slots.isEmpty())
        m_screen->table()->updateRows(slots);
    // Done even when no row was found, as the header's box depends on the whole selection through
    // allVisibleSelected().
    m_screen->table()->header().update();
}

void TradesBook::refreshBulkBar() {
    // The label and both buttons need bulk rights and at least one tick; each button also needs
    // its own permission, so one can show without the other.
    const bool bulk = m_roles.bulkSelection() && !m_selected.isEmpty();
    m_selectedLabel->setVisible(bulk);
    m_selectedLabel->setText(QString::number(m_selected.size()) + QStringLiteral(" selected"));
    m_bulkDelete->setVisible(bulk && m_roles.deleteAllowed);
    m_bulkReject->setVisible(bulk && m_roles.rejectAllowed);
    m_bulkReject->setLoading(m_bulkActioning);
}

void TradesBook::handleOrderMessage(const OrderStreamMessage& message, bool isClient) {
    (void)isClient;
    if (m_screen->isClosed())
        return;
    if (message.kind == OrderStreamEventKind::gapRecovery) {
        // The clock can be supplied by the context, in milliseconds; otherwise the system time is
        // used. m_gapReloads decides from it whether this gap message leads to a reload.
        const qint64 now = m_context.nowMs ? m_context.nowMs() : QDateTime::currentMSecsSinceEpoch();
        if (m_gapReloads.allows(message, now))
            m_screen->reload();
        return;
    }
    if (!message.order || message.order->id <= 0)
        return;
    const OrderRecord& order = *message.order;
    const QString id = QString::number(order.id);
    // Prefers the function the screen gave on subscribing, and goes to the screen directly when
    // there is none.
    auto deliver = [this](LiveChange<Trade> change) {
        if (m_deliver)
            m_deliver(std::move(change));
        else
            m_screen->deliver(std::move(change));
    };
    const QString status = order.status.trimmed().toUpper();
    // Either the kind of event or the status is enough. This is tested before the filled check, so
    // a deleted event whose order still says FILLED takes the row out instead of adding it.
    const bool removal = message.kind == OrderStreamEventKind::deleted ||
                         message.kind == OrderStreamEventKind::rejected || status == u"DELETED" ||
                         status == u"REVERSED" || status == u"REJECTED";
    if (removal) {
        // The tick goes with the row, so the count and the bulk actions do not keep an id that has
        // left the book.
        if (m_selected.remove(id))
            refreshBulkBar();
        deliver(LiveRemoval{id});
        return;
    }
    if (message.kind != OrderStreamEventKind::filled && status != u"FILLED")
        return; // created, updated and cancelled orders that are not filled change nothing here
    // A filled order of another profile is sent as a removal and not ignored, so a row already
    // held under that id leaves the book.
    if (!orderBelongsToProfile(order, m_context.selectedProfileId(), m_context.selectedUserName())) {
        deliver(LiveRemoval{id});
        return;
    }
    // The applied filters are not tested here; the screen was given the matches function for that.
    deliver(OrderToTradeMapper::fromOrderRecord(order));
}

} // namespace brakenvale
