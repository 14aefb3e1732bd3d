#include "features/deals/presentation/desktop/order_duration_dialog.h"

#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brakenvale {
namespace {

struct OrderDurationRow {
    DealOrder order;
    QString number;
    std::shared_ptr<const DealDetail> detail;
};

QString orderDurationOrDash(const std::optional<QString>& t) {
    return t ? *t : QStringLiteral("-");
}

} // namespace

OrderDurationContent::OrderDurationContent(DealsRepository* deals, qint64 dealId, bool isClient, QWidget* parent)
    : QWidget(parent), m_isClient(isClient) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    m_stack = new QStackedWidget(this);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_stack->addWidget(m_text);
    ViewDataTableOptions options;
    options.columns = columns(isClient);
    options.emptyMessage = QStringLiteral("No related orders found");
    m_table = new ViewDataTable(std::move(options), this);
    m_stack->addWidget(m_table);
    layout->addWidget(m_stack);
    showView(View::loading, QStringLiteral("Loading..."));
    load(QPointer<OrderDurationContent>(this), deals, dealId);
}

QString OrderDurationContent::message() const {
    return m_text->text();
}

void OrderDurationContent::showView(View view, const QString& text) {
    m_view = view;
    if (view == View::table) {
        m_stack->setCurrentWidget(m_table);
        return;
    }
    m_text->setText(text);
    m_stack->setCurrentWidget(m_text);
}

QCoro::Task<> OrderDurationContent::load(QPointer<OrderDurationContent> self, DealsRepository* deals, qint64 dealId) {
    auto reading = deals->getDealDetail(dealId);
    const Result<DealDetail> got = co_await reading;
    if (!self)
        co_return; // the dialog was closed meanwhile
    if (got.isFailure())
        self->showView(View::error, got.failure().message());
    else
        self->showDetail(got.value());
    Q_EMIT self->settled();
}

QString OrderDurationContent::idText(const DealDetail& detail, const DealOrder& order) {
    if (order.displayId >= 1)
        return QString::number(order.displayId);
    const qsizetype at = detail.orders.indexOf(order);
    return at < 0 ? QStringLiteral("-") : QString::number(at + 1);
}

void OrderDurationContent::showDetail(const DealDetail& detail) {
    auto shared = std::make_shared<const DealDetail>(detail);
    std::vector<OrderDurationRow> rows;
    for (const DealOrder& order : detail.orders)
        rows.push_back({order, idText(detail, order), shared});
    TableRows<OrderDurationRow>::Functions fn;
    fn.rowKey = [](const OrderDurationRow& r) { return QString::number(r.order.executionId); };
    fn.cellBuilder = [](const OrderDurationRow& r, const ViewTableColumn& c) -> CellContent {
        const DealDetail& d = *r.detail;
        const QString& id = c.id;
        if (id == u"id") {
            CellContent cell = CellContent::textCell(r.number);
            cell.centered = true;
            return cell;
        }
        if (id == u"userName")
            return CellContent::textCell(d.userName);
        if (id == u"pUser")
            return CellContent::textCell(d.pUser);
        if (id == u"exchange")
            return CellContent::textCell(d.exchangeName);
        if (id == u"symbol")
            return CellContent::textCell(d.displaySymbol());
        if (id == u"buySell")
            return CellContent::buySellCell(DealDurationTradeUiMapper::typeFromOrder(r.order));
        if (id == u"qty")
            return CellContent::numberCell(DealDurationTradeUiMapper::qtyValueFromOrder(r.order));
        if (id == u"price") {
            CellContent cell = CellContent::numberCell(DealDurationTradeUiMapper::priceValueFromOrder(r.order));
            cell.colorBySign = true;
            return cell;
        }
        if (id == u"executionDateTime")
            return CellContent::dateTimeCell(r.order.executedAt);
        if (id == u"pl") {
            const std::optional<double> pnl = DealDurationTradeUiMapper::pnlValueFromOrder(d, r.order);
            if (!pnl)
                return CellContent::textCell(QStringLiteral("-"));
            CellContent cell = CellContent::numberCell(*pnl);
            cell.colorBySign = true;
            return cell;
        }
        if (id == u"deviceId")
            return CellContent::textCell(orderDurationOrDash(d.deviceId));
        if (id == u"device")
            return CellContent::textCell(orderDurationOrDash(d.device));
        if (id == u"ipAddress") {
            CellContent cell = CellContent::textCell(orderDurationOrDash(d.ipAddress));
            cell.centered = true;
            return cell;
        }
        return CellContent::textCell(QString());
    };
    fn.fitText = [](const OrderDurationRow& r, const ViewTableColumn& c) -> QString {
        if (c.id == u"qty")
            return DealDurationTradeUiMapper::qtyFromOrder(r.order);
        if (c.id == u"price")
            return DealDurationTradeUiMapper::priceFromOrder(r.order);
        if (c.id == u"executionDateTime")
            return DealDurationTradeUiMapper::executionDateTimeFromOrder(r.order);
        if (c.id == u"pl")
            return DealDurationTradeUiMapper::pnlFromOrder(*r.detail, r.order).value_or(QStringLiteral("-"));
        return {};
    };
    m_table->setRows(std::make_shared<TableRows<OrderDurationRow>>(std::move(rows), std::move(fn)), 1);
    showView(View::table);
}

QList<ViewTableColumn> OrderDurationContent::columns(bool isClient) {
    QList<ViewTableColumn> all{{.id = "id", .label = "ID", .width = 70, .numeric = true},
                               {.id = "userName", .label = "U. NAME", .width = 120},
                               {.id = "pUser", .label = "P USER", .width = 120},
                               {.id = "exchange", .label = "EXCH", .width = 100},
                               {.id = "symbol", .label = "SYMBOL", .width = 110},
                               {.id = "buySell", .label = "B/S", .width = 150},
                               {.id = "qty", .label = "QTY", .width = 90, .numeric = true},
                               {.id = "price", .label = "PRICE", .width = 100, .numeric = true},
                               {.id = "executionDateTime", .label = "EXECUTION D/T", .width = 200},
                               {.id = "pl", .label = "P/L", .width = 100, .numeric = true},
                               {.id = "deviceId", .label = "DEVICE ID", .width = 220},
                               {.id = "device", .label = "DEVICE", .width = 100},
                               {.id = "ipAddress", .label = "IP ADDRESS", .width = 130, .numeric = true}};
    if (!isClient)
        return all;
    static const QStringList staffOnly{"userName", "pUser", "exchange", "deviceId", "device", "ipAddress"};
    QList<ViewTableColumn> out;
    for (const ViewTableColumn& c : all) {
        if (!staffOnly.contains(c.id))
            out << c;
    }
    return out;
}

void OrderDurationDialog::show(QWidget* context, DealsRepository* deals, qint64 dealId, bool isClient) {
    CommonDialogOptions o;
    o.title = QStringLiteral("Order Duration");
    o.width = 1200;
    o.height = 420;
    o.showButtons = false;
    o.scrollable = false;
    o.contentPadding = QMargins();
    o.content = new OrderDurationContent(deals, dealId, isClient);
    CommonDialog::show(context, std::move(o));
}

} // namespace brakenvale
