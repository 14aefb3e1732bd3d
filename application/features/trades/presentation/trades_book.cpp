#include "features/trades/presentation/trades_book.h"

#include "core/themes/theme_palette.h"
#include "core/utils/user_roles.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/screens/screen_filter_bar.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/account_stream/domain/view_filter_matcher.h"
#include "features/orders/domain/orders_repository.h"
#include "features/trades/domain/trades_book_rules.h"
#include "features/trades/domain/trades_table_export.h"
#include "features/trades/presentation/trade_action_confirm_dialog.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace brakenvale {
namespace {

constexpr QLatin1StringView kTradesDeleteReason{"Admin delete for QA / reversal scenario"};
constexpr QLatin1StringView kTradesRejectReason{"Admin reject for QA"};
constexpr QLatin1StringView kTradesSeparator{" \xB7 "}; // a middle dot (Latin-1) between spaces

ViewTableColumn tradesColumn(const char* id, const char* label, double width, bool numeric = false) {
    return ViewTableColumn{
        .id = QString::fromLatin1(id), .label = QString::fromUtf8(label), .width = width, .numeric = numeric};
}

ViewTableColumn tradesRightAligned(ViewTableColumn column) {
    column.alignment = Qt::AlignRight | Qt::AlignVCenter;
    return column;
}

QList<ViewTableColumn> tradesEquityTableColumns() {
    ViewTableColumn interest = tradesColumn("interestPct", "INTEREST %\n(PER MONTH)", 130, true);
    interest.headerLines = 2;
    return {tradesColumn("intradayAmount", "INTRADAY BRK AMOUNT", 170, true),
            tradesColumn("cfAmount", "CF BRK AMOUNT", 150, true), interest,
            tradesColumn("interestStartDay", "INT. START DAY", 120, true)};
}

CellContent tradesNumber(double value, bool bySign) {
    CellContent c = CellContent::numberCell(value);
    c.decimals = 2;
    c.colorBySign = bySign;
    if (bySign)
        c.fontWeight = QFont::Bold;
    return c;
}

CellContent tradesRawNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) {
        CellContent dash = CellContent::textCell(QStringLiteral("-"));
        dash.centered = true;
        return dash;
    }
    return tradesNumber(value, false);
}

CellContent tradesTextOrDash(const std::optional<QString>& text) {
    return CellContent::textCell(text && !text->trimmed().isEmpty() ? *text : QStringLiteral("-"));
}

QString tradesDisplaySymbol(const Trade& t) {
    const QString title = t.symbolTitle.trimmed();
    return title.isEmpty() ? t.symbol.trimmed() : title;
}

// The two pills of the action cell, laid out from the cell's size: delete first, then reject.
struct TradesActionPills {
    std::optional<QRectF> remove;
    std::optional<QRectF> reject;
};

TradesActionPills tradesActionPills(QSizeF cell, bool withDelete, bool withReject) {
    const double w = 58, h = 22, gap = 6;
    const int count = int(withDelete) + int(withReject);
    double x = (cell.width() - (count * w + (count - 1) * gap)) / 2;
    const double y = (cell.height() - h) / 2;
    TradesActionPills out;
    if (withDelete) {
        out.remove = QRectF(x, y, w, h);
        x += w + gap;
    }
    if (withReject)
        out.reject = QRectF(x, y, w, h);
    return out;
}

void tradesPaintPill(QPainter& p, const QRectF& r, const QColor& fill, const QString& label) {
    QPainterPath path;
    path.addRoundedRect(r, 6, 6);
    p.fillPath(path, fill);
    QFont font = p.font();
    font.setPointSizeF(11 * 0.75);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, label);
}

SortValue tradesNumberText(const QString& text) {
    return SortValue(text.trimmed().toDouble());
}

SortValue tradesSortValue(const Trade& t, const QString& id) {
    if (id == u"userName")
        return SortValue(t.userName);
    if (id == u"pUser")
        return SortValue(t.pUser);
    if (id == u"orderId")
        return SortValue(qint64(t.id.toLongLong()));
    if (id == u"exchange")
        return SortValue(t.exchange);
    if (id == u"symbol")
        return SortValue(tradesDisplaySymbol(t));
    if (id == u"orderDateTime")
        return SortValue(t.orderDateTime);
    if (id == u"buySell")
        return SortValue(t.buySell);
    if (id == u"comment")
        return SortValue(t.comment);
    if (id == u"qty")
        return SortValue(t.qty);
    if (id == u"lot")
        return SortValue(t.lot);
    if (id == u"orderType")
        return SortValue(t.orderType);
    if (id == u"pl")
        return SortValue(t.pl);
    if (id == u"triggerPrice")
        return SortValue(t.triggerPrice);
    if (id == u"brokerage")
        return SortValue(t.brokerage);
    if (id == u"rPrice")
        return SortValue(t.rPrice);
    if (id == u"device")
        return SortValue(t.device.value_or(QString()));
    if (id == u"city")
        return SortValue(t.city.value_or(QString()));
    if (id == u"intradayAmount")
        return tradesNumberText(t.brokerageIntradayAmount);
    if (id == u"cfAmount")
        return tradesNumberText(t.brokerageCarryForwardAmount);
    if (id == u"interestPct")
        return tradesNumberText(t.interestPctPerAnnum);
    if (id == u"interestStartDay")
        return tradesNumberText(t.interestStartDay);
    if (id == u"executionDateTime")
        return t.executionDateTime ? SortValue(*t.executionDateTime) : SortValue();
    return SortValue();
}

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
    QDate from = filters.from.value_or(filters.to.value_or(today));
    QDate to = filters.to.value_or(filters.from.value_or(today));
    if (to < from)
        std::swap(from, to);
    params.fromDate = from.toString(QStringLiteral("yyyy-MM-dd"));
    params.toDate = to.toString(QStringLiteral("yyyy-MM-dd"));
    auto request = orders->fetchOrders(params);
    Result<OrdersPage> reply = co_await request;
    if (!reply)
        co_return Failure(reply.failure());
    ListPage<Trade> out;
    const QDateTime now = QDateTime::currentDateTime(); // once per page: a stand-in for a missing time
    for (const OrderRecord& record : reply.value().records) {
        Trade row = OrderToTradeMapper::fromOrderRecord(record, now);
        const bool shown = matches(row, filters);
        QString key = row.id;
        out.take(std::move(key), std::move(row), shown);
    }
    out.hasNextPage = reply.value().hasNextPage;
    out.totalCount = reply.value().totalRecordCount;
    co_return out;
}

} // namespace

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

QList<ViewTableColumn> tradesBookColumns(const TradesBookRoles& roles, TradesBookTab tab) {
    const bool equity = tab == TradesBookTab::equity;
    QList<ViewTableColumn> out;
    if (roles.client) {
        out << tradesColumn("exchange", "EXCH", 120) << tradesColumn("symbol", "SYMBOL", 170)
            << tradesColumn("qty", "QTY", 90, true) << tradesColumn("lot", "Lot", 70, true)
            << tradesColumn("rPrice", "R. PRICE", 100, true) << tradesColumn("triggerPrice", "T. PRICE", 100, true)
            << tradesColumn("buySell", "B/S", 180) << tradesColumn("comment", "COMMENT", 150)
            << tradesRightAligned(tradesColumn("orderDateTime", "Order D/T", 200))
            << tradesColumn("orderType", "Type", 100) << tradesColumn("pl", "P/L", 90, true)
            << (equity ? tradesColumn("brokerage", "TOTAL BRK", 110, true)
                       : tradesColumn("brokerage", "Brk", 90, true));
        if (equity)
            out << tradesEquityTableColumns();
        out << tradesRightAligned(tradesColumn("executionDateTime", "Execution D/T", 200));
        return out;
    }
    const bool bulk = roles.bulkSelection();
    if (bulk) {
        ViewTableColumn check = tradesColumn("checkbox", "", 48);
        check.sortable = false;
        check.noCellPadding = true;
        out << check;
    }
    if (roles.admin)
        out << tradesColumn("orderId", "ORDER ID", 100, true);
    out << tradesColumn("userName", "U. NAME", 100) << tradesColumn("pUser", "P USER", 90)
        << tradesColumn("exchange", "EXCH", 120) << tradesColumn("symbol", "SYMBOL", 170)
        << tradesRightAligned(tradesColumn("orderDateTime", "ORDER D/T", 200)) << tradesColumn("buySell", "B/S", 180)
        << tradesColumn("comment", "COMMENT", 150) << tradesColumn("qty", "QTY", 90, true)
        << tradesColumn("lot", "LOT", 70, true) << tradesColumn("orderType", "TYPE", 100)
        << tradesColumn("pl", "P/L", 90, true) << tradesColumn("rPrice", "R. PRICE", 90, true)
        << tradesColumn("triggerPrice", "T. PRICE", 100, true)
        << (equity ? tradesColumn("brokerage", "TOTAL BRK", 110, true) : tradesColumn("brokerage", "BRK", 90, true));
    if (equity)
        out << tradesEquityTableColumns();
    out << tradesRightAligned(tradesColumn("executionDateTime", "EXECUTION D/T", 200))
        << tradesColumn("deviceId", "DEVICE ID", 300) << tradesColumn("device", "DEVICE", 100);
    if (roles.admin)
        out << tradesColumn("city", "LOCATION", 220);
    out << tradesColumn("ipAddress", "IP ADDRESS", 130, true);
    if (bulk) {
        ViewTableColumn actions = tradesColumn("actions", "ACTION", 180);
        actions.sortable = false;
        out << actions;
    }
    return out;
}

bool tradeMatchesBook(const Trade& t, const ScreenFilters& filters, bool profileScoped) {
    const QDate day = t.orderDateTime.toLocalTime().date();
    if ((filters.from && day < *filters.from) || (filters.to && day > *filters.to))
        return false;
    const QString client = filters.value(QString::fromLatin1(book_filter::kUser)).trimmed();
    if (!profileScoped && !client.isEmpty() && client.compare(t.userName.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    if (!ViewFilterMatcher::matchesExchange(t.exchange, filters.chosen(QString::fromLatin1(book_filter::kExchange))) ||
        !ViewFilterMatcher::matchesSymbol(t.symbol, filters.chosen(QString::fromLatin1(book_filter::kSymbol)),
                                          tradesDisplaySymbol(t)) ||
        !ViewFilterMatcher::matchesOrderType(t.orderType, filters.chosen(QString::fromLatin1(book_filter::kOrderType))))
        return false;
    return true;
}

bool orderBelongsToProfile(const OrderRecord& record, std::optional<qint64> profileId, const QString& userName) {
    if (!profileId || *profileId < 1)
        return true;
    if (record.profileId.trimmed() == QString::number(*profileId))
        return true;
    const QString name = userName.trimmed().toLower();
    return !name.isEmpty() &&
           (record.userName.trimmed().toLower() == name || record.parentUsername.trimmed().toLower() == name);
}

TradesBook::TradesBook(TradesBookContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_roles(TradesBookRoles::of(m_context)) {
    setObjectName(QStringLiteral("tradesBook"));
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
    const QColor negative = ThemePalette::of(parent).role(VisualRole::negativeText);
    m_bulkDelete = new CustomOutlinedActionButton(
        {.text = QStringLiteral("Delete"), .width = 90, .height = 32, .borderColor = negative, .textColor = negative},
        lead);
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
    o.frame.table.columns = tableColumns();
    o.frame.table.emptyMessage = QStringLiteral("No trades found");
    o.frame.table.prefetchRows = 30;
    o.frame.table.autoFitColumns = true;
    o.frame.table.onRowTap = [self](int slot) {
        if (!self || !self->m_screen->rows())
            return;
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
        o.frame.exporting.serverParams = [self, params](ScreenFilters filters, QString format) {
            QList<SymbolFilterOption> symbols;
            if (self && self->m_feed)
                symbols = self->m_feed->symbolOptions();
            return params(std::move(filters), std::move(format), std::move(symbols));
        };
    }
    o.frame.exporting.columnsNow = [self] {
        if (!self)
            return QList<ViewTableColumn>();
        return TradesTableExport::columns(self->m_roles.admin, self->m_roles.client,
                                          self->m_tab == TradesBookTab::equity);
    };
    o.exportText = [self](const Trade& t, const ViewTableColumn& c) {
        return TradesTableExport::cellValue(
            t, c, self && self->m_feed ? self->m_feed->symbolOptions() : QList<SymbolFilterOption>());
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
    std::function<QDate()> today = m_context.today ? m_context.today : [] { return QDate::currentDate(); };
    o.source = [orders, matches, today](ScreenFilters filters, int page) -> QCoro::Task<Result<ListPage<Trade>>> {
        return fetchTradesPage(orders, std::move(filters), page, today(), matches);
    };
    o.rows.rowKey = [](const Trade& t) { return t.id; };
    o.rows.cellBuilder = [self](const Trade& t, const ViewTableColumn& c) {
        return self ? self->cellFor(t, c) : CellContent::textCell(QString());
    };
    o.rows.filter = [self](const Trade& t) { return self && t.isEquity() == (self->m_tab == TradesBookTab::equity); };
    o.rows.fitText = [](const Trade& t, const ViewTableColumn& c) -> QString {
        const QString& id = c.id;
        if (id == u"intradayAmount")
            return t.brokerageIntradayAmount;
        if (id == u"cfAmount")
            return t.brokerageCarryForwardAmount;
        if (id == u"interestPct")
            return t.interestPctPerAnnum;
        if (id == u"interestStartDay")
            return t.interestStartDay;
        if (id == u"buySell")
            return t.buySell;
        if (id == u"comment")
            return t.comment.trimmed().isEmpty() ? QStringLiteral("-") : t.comment;
        if (id == u"orderType")
            return t.orderType;
        if (id == u"symbol")
            return tradesDisplaySymbol(t);
        return QString();
    };
    o.rows.sortValue = [](const Trade& t, const QString& id) -> SortValue { return tradesSortValue(t, id); };
    o.matches = matches;
    if (OrdersStreamPageRegistry* pages = m_context.pages) {
        const bool client = m_roles.client;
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
    refreshBulkBar();
    if (m_context.watchSwitches)
        m_context.watchSwitches(this, [self] {
            if (self)
                self->refreshRoles();
        });
}

TradesBook::~TradesBook() = default;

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

QList<ViewTableColumn> TradesBook::tableColumns() {
    QList<ViewTableColumn> columns = tradesBookColumns(m_roles, m_tab);
    QPointer<TradesBook> self(this);
    for (ViewTableColumn& c : columns) {
        if (c.id != u"checkbox")
            continue;
        // The select-all box: checked when every row of the tab is ticked.
        HeaderContent box;
        box.paint = [self](QPainter& p, const QRectF& cell, bool dark) {
            const bool all = self && self->allVisibleSelected();
            TableSelectionCheckbox::paint(p, cell, all ? 1.0 : 0.0, dark);
        };
        box.onTap = [self] {
            if (self && !self->m_bulkActioning)
                self->selectAllVisible(!self->allVisibleSelected());
        };
        c.headerContent = box;
    }
    return columns;
}

bool TradesBook::allVisibleSelected() const {
    // Asked by every paint of the header's box: read the shown rows in place, stop at the first
    // row left out.
    const ShownRows<Trade> rows = m_screen->shownRows();
    if (rows.size() == 0 || m_selected.size() < rows.size())
        return false;
    for (int i = 0; i < rows.size(); ++i) {
        if (!m_selected.contains(rows[i].id))
            return false;
    }
    return true;
}

CellContent TradesBook::cellFor(const Trade& t, const ViewTableColumn& c) const {
    const QString& id = c.id;
    if (id == u"checkbox") {
        const bool checked = m_selected.contains(t.id);
        CellContent box = CellContent::customCell(
            [checked](QPainter& p, const QRectF& r, bool dark) {
                TableSelectionCheckbox::paint(p, r, checked ? 1.0 : 0.0, dark);
            },
            checked ? QStringLiteral("\u2611") : QStringLiteral("\u2610"));
        return box;
    }
    if (id == u"actions") {
        const bool busy = m_actioning == t.id || (m_bulkActioning && m_selected.contains(t.id));
        const bool withDelete = m_roles.deleteAllowed, withReject = m_roles.rejectAllowed;
        if (!withDelete && !withReject)
            return CellContent::textCell(QString());
        const ThemePalette palette = ThemePalette::of(this);
        const QColor negative = palette.role(VisualRole::negative), accent = palette.role(VisualRole::accent);
        CellContent cell = CellContent::customCell(
            [busy, withDelete, withReject, negative, accent](QPainter& p, const QRectF& r, bool) {
                p.save();
                p.setRenderHint(QPainter::Antialiasing);
                if (busy) {
                    // A still ring where a spinner turns: 18 by 18 in the centre.
                    p.setPen(QPen(accent, 2));
                    p.drawArc(QRectF(r.center().x() - 9, r.center().y() - 9, 18, 18), 90 * 16, 270 * 16);
                } else {
                    const TradesActionPills pills = tradesActionPills(r.size(), withDelete, withReject);
                    if (pills.remove)
                        tradesPaintPill(p, pills.remove->translated(r.topLeft()), negative, QStringLiteral("Delete"));
                    if (pills.reject)
                        tradesPaintPill(p, pills.reject->translated(r.topLeft()), accent, QStringLiteral("Reject"));
                }
                p.restore();
            },
            busy ? QStringLiteral("busy")
                 : QStringList{withDelete ? QStringLiteral("Delete") : QString(),
                               withReject ? QStringLiteral("Reject") : QString()}
                       .join(QLatin1Char(' '))
                       .trimmed());
        if (!busy) {
            QPointer<TradesBook> self(const_cast<TradesBook*>(this));
            const QString tradeId = t.id;
            cell.onTapAt = [self, tradeId, withDelete, withReject](QPointF at, QSizeF size) {
                if (!self)
                    return;
                const TradesActionPills pills = tradesActionPills(size, withDelete, withReject);
                if (pills.remove && pills.remove->contains(at))
                    self->confirmDelete(tradeId);
                else if (pills.reject && pills.reject->contains(at))
                    self->confirmReject(tradeId);
            };
        }
        return cell;
    }
    if (id == u"orderId") {
        CellContent c2 = CellContent::textCell(t.id.trimmed().isEmpty() ? QStringLiteral("-") : t.id);
        c2.centered = true;
        c2.color = ThemePalette::of(this).role(VisualRole::mutedText);
        return c2;
    }
    if (id == u"userName")
        return CellContent::textCell(t.userName);
    if (id == u"pUser")
        return CellContent::textCell(t.pUser);
    if (id == u"exchange")
        return CellContent::textCell(t.exchange);
    if (id == u"symbol") {
        CellContent c2 = CellContent::textCell(
            TradesTableExport::symbolLabel(t, m_feed ? m_feed->symbolOptions() : QList<SymbolFilterOption>()));
        c2.fontWeight = QFont::Bold;
        return c2;
    }
    if (id == u"orderDateTime")
        return CellContent::dateTimeCell(t.orderDateTime);
    if (id == u"executionDateTime") {
        if (t.executionDateTime)
            return CellContent::dateTimeCell(*t.executionDateTime);
        CellContent dash = CellContent::textCell(QStringLiteral("-"));
        dash.alignment = Qt::AlignRight | Qt::AlignVCenter;
        return dash;
    }
    if (id == u"buySell") {
        CellContent c2 = CellContent::buySellCell(t.buySell);
        c2.startAligned = true;
        return c2;
    }
    if (id == u"comment")
        return CellContent::textCell(t.comment.trimmed().isEmpty() ? QStringLiteral("-") : t.comment);
    if (id == u"qty")
        return tradesNumber(t.qty, true);
    if (id == u"pl")
        return tradesNumber(t.pl, true);
    if (id == u"lot")
        return tradesNumber(t.lot, false);
    if (id == u"triggerPrice")
        return CellContent::priceCell(t.triggerPrice);
    if (id == u"brokerage")
        return tradesNumber(t.brokerage, false);
    if (id == u"rPrice")
        return CellContent::priceCell(t.rPrice);
    if (id == u"orderType")
        return CellContent::textCell(t.orderType);
    if (id == u"intradayAmount")
        return tradesRawNumber(t.brokerageIntradayAmount);
    if (id == u"cfAmount")
        return tradesRawNumber(t.brokerageCarryForwardAmount);
    if (id == u"interestPct")
        return tradesRawNumber(t.interestPctPerAnnum);
    if (id == u"interestStartDay") {
        CellContent c2 =
            CellContent::textCell(t.interestStartDay.trimmed().isEmpty() ? QStringLiteral("-") : t.interestStartDay);
        c2.centered = true;
        return c2;
    }
    if (id == u"deviceId")
        return tradesTextOrDash(t.deviceId);
    if (id == u"device")
        return tradesTextOrDash(t.device);
    if (id == u"city")
        return tradesTextOrDash(t.city);
    if (id == u"ipAddress") {
        CellContent c2 = tradesTextOrDash(t.ipAddress);
        c2.centered = true;
        return c2;
    }
    return CellContent::textCell(QString());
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
    m_tab = tab;
    m_tabs->setSelectedIndex(tab == TradesBookTab::equity ? 1 : 0);
    m_selected.clear();
    m_screen->table()->setColumns(tableColumns());
    m_screen->setRowFilter([this](const Trade& t) { return t.isEquity() == (m_tab == TradesBookTab::equity); });
    refreshBulkBar();
}

void TradesBook::toggleSelection(const QString& id) {
    if (!m_selected.remove(id))
        m_selected.insert(id);
    repaintRows({id});
    refreshBulkBar();
}

void TradesBook::selectAllVisible(bool select) {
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
        const int slot = rows->slotOfKey(id);
        if (slot >= 0)
            slots << slot;
    }
    if (!slots.isEmpty())
        m_screen->table()->updateRows(slots);
    m_screen->table()->header().update();
}

void TradesBook::refreshBulkBar() {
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
        if (!message.refreshRequired)
            return;
        const qint64 now = m_context.nowMs ? m_context.nowMs() : QDateTime::currentMSecsSinceEpoch();
        if (m_lastGapReload && now - *m_lastGapReload < kGapReloadIntervalMs)
            return;
        m_lastGapReload = now;
        ++m_gapReloads;
        m_screen->view();
        return;
    }
    if (!message.order || message.order->id <= 0)
        return;
    const OrderRecord& order = *message.order;
    const QString id = QString::number(order.id);
    auto deliver = [this](LiveChange<Trade> change) {
        if (m_deliver)
            m_deliver(std::move(change));
        else
            m_screen->deliver(std::move(change));
    };
    const QString status = order.status.trimmed().toUpper();
    const bool removal = message.kind == OrderStreamEventKind::deleted ||
                         message.kind == OrderStreamEventKind::rejected || status == u"DELETED" ||
                         status == u"REVERSED" || status == u"REJECTED";
    if (removal) {
        if (m_selected.remove(id))
            refreshBulkBar();
        deliver(LiveRemoval{id});
        return;
    }
    if (message.kind != OrderStreamEventKind::filled && status != u"FILLED")
        return; // created, updated and cancelled orders that are not filled change nothing here
    if (!orderBelongsToProfile(order, m_context.selectedProfileId(), m_context.selectedUserName())) {
        deliver(LiveRemoval{id});
        return;
    }
    deliver(OrderToTradeMapper::fromOrderRecord(order));
}

QCoro::Task<> TradesBook::deleteTrades(QStringList ids, QString reason, bool bulk) {
    return runActions(QPointer<TradesBook>(this), true, std::move(ids), std::move(reason), bulk);
}

QCoro::Task<> TradesBook::rejectTrades(QStringList ids, QString reason, bool bulk) {
    return runActions(QPointer<TradesBook>(this), false, std::move(ids), std::move(reason), bulk);
}

QCoro::Task<> TradesBook::runActions(QPointer<TradesBook> self, bool removing, QStringList ids, QString reason,
                                     bool bulk) {
    if (!self || self->m_screen->isClosed() || self->m_actioning || self->m_bulkActioning)
        co_return;
    QStringList order;
    QList<qint64> numbers;
    for (const QString& raw : ids) {
        const QString id = raw.trimmed();
        if (id.isEmpty() || order.contains(id))
            continue;
        bool ok = false;
        const qint64 n = id.toLongLong(&ok);
        if (!ok || n < 1) {
            AppToast::show(self, {.message = QStringLiteral("Invalid trade id."), .tone = SnackBarTone::error});
            Q_EMIT self->actionSettled(false, QStringLiteral("Invalid trade id."));
            co_return;
        }
        order << id;
        numbers << n;
    }
    if (order.isEmpty())
        co_return;
    if (bulk)
        self->m_bulkActioning = true;
    else
        self->m_actioning = order.first();
    self->repaintRows(QSet<QString>(order.begin(), order.end()));
    self->refreshBulkBar();
    OrdersRepository* orders = self->m_context.orders;
    QSet<QString> succeeded;
    QString lastError, lastSuccess;
    for (qsizetype i = 0; i < order.size(); ++i) {
        Result<QString> result = Failure(ServerFailure(QString()));
        if (removing) {
            auto sending = orders->deleteOrder(numbers.at(i), reason);
            result = co_await sending;
        } else {
            auto sending = orders->rejectOrder(numbers.at(i), reason);
            result = co_await sending;
        }
        if (!self || self->m_screen->isClosed())
            co_return; // the book went meanwhile: nothing is applied
        if (result.isFailure()) {
            lastError = result.failure().message();
        } else {
            succeeded.insert(order.at(i));
            lastSuccess = result.value();
        }
    }
    self->m_actioning.reset();
    self->m_bulkActioning = false;
    const QString eventText =
        bulk
            ? QString::number(order.size()) + (removing ? QStringLiteral(" trade(s) deleted successfully")
                                                        : QStringLiteral(" trade(s) rejected successfully"))
            : (removing ? QStringLiteral("Trade deleted successfully") : QStringLiteral("Trade rejected successfully"));
    const QString message =
        tradesActionMessage(int(succeeded.size()), int(order.size()), lastError, lastSuccess, eventText);
    for (const QString& id : succeeded) {
        self->m_selected.remove(id);
        self->m_screen->deliver(LiveRemoval{id});
    }
    self->repaintRows(QSet<QString>(order.begin(), order.end()));
    self->refreshBulkBar();
    const bool ok = !succeeded.isEmpty();
    AppToast::show(self, {.message = message, .tone = ok ? SnackBarTone::success : SnackBarTone::error});
    Q_EMIT self->actionSettled(ok, message);
}

void TradesBook::confirmDelete(const QString& id) {
    confirmRowAction(id, true);
}

void TradesBook::confirmReject(const QString& id) {
    confirmRowAction(id, false);
}

void TradesBook::confirmBulkDelete() {
    confirmBulkAction(true);
}

void TradesBook::confirmBulkReject() {
    confirmBulkAction(false);
}

void TradesBook::confirmRowAction(const QString& id, bool removing) {
    const LiveTableRows<Trade>* rows = m_screen->rows();
    const Trade* t = rows ? rows->find(id) : nullptr;
    if (!t)
        return;
    QPointer<TradesBook> self(this);
    const QString line = t->userName + kTradesSeparator + tradesDisplaySymbol(*t) + kTradesSeparator + t->buySell;
    const QString question = removing ? QStringLiteral("Are you sure you want to delete this trade?\n")
                                      : QStringLiteral("Are you sure you want to reject this trade?\n");
    TradeActionConfirmDialog::show(this, removing ? QStringLiteral("Delete Trade") : QStringLiteral("Reject Trade"),
                                   question + line, removing ? kTradesDeleteReason : kTradesRejectReason, false,
                                   [self, id, removing](QString reason) {
                                       if (self) [[maybe_unused]]
                                           auto running = runActions(self, removing, {id}, reason, false);
                                   });
}

void TradesBook::confirmBulkAction(bool removing) {
    if (m_bulkActioning || m_selected.isEmpty())
        return;
    QPointer<TradesBook> self(this);
    const QString question = removing ? QStringLiteral("Are you sure you want to delete %1 selected trade(s)?")
                                      : QStringLiteral("Are you sure you want to reject %1 selected trade(s)?");
    TradeActionConfirmDialog::show(
        this, removing ? QStringLiteral("Delete Trades") : QStringLiteral("Reject Trades"),
        question.arg(m_selected.size()), removing ? kTradesDeleteReason : kTradesRejectReason, false,
        [self, removing](QString reason) {
            if (self) [[maybe_unused]]
                auto running = runActions(self, removing, self->selectedInRowOrder(), reason, true);
        });
}

QStringList TradesBook::selectedInRowOrder() const {
    QStringList out;
    for (const QString& id : visibleTradeIds()) {
        if (m_selected.contains(id))
            out << id;
    }
    for (const QString& id : m_selected) {
        if (!out.contains(id))
            out << id;
    }
    return out;
}

} // namespace brakenvale
