/*
 * Shows the orders of one deal in a dialog. The constructor stacks a text label and a table, puts
 * the loading line on top and starts the read, whose reply ends in either the failure's text or a
 * filled table. The settled signal follows both outcomes, but not a reply that arrives after the
 * widget is gone.
 */
#include "features/deals/presentation/desktop/order_duration_dialog.h"

#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/deals/presentation/desktop/order_duration_columns.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace brakenvale {
OrderDurationContent::OrderDurationContent(DealsRepository* deals, qint64 dealId, bool isClient, QWidget* parent)
    : QWidget(parent), m_isClient(isClient) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    m_stack = new QStackedWidget(this);
    m_text = new QLabel(this);
    // Plain text keeps a failure message literal, so any markup in it is shown and not rendered.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_stack->addWidget(m_text);
    ViewDataTableOptions options;
    options.columns = orderDurationColumns(isClient).columns();
    options.emptyMessage = QStringLiteral("No related orders found");
    m_table = new ViewDataTable(std::move(options), this);
    m_stack->addWidget(m_table);
    layout->addWidget(m_stack);
    showView(View::loading, QStringLiteral("Loading..."));
    // Started last, because the reply handlers use the stack, the label and the table built above.
    load(QPointer<OrderDurationContent>(this), deals, dealId);
}

// Reads the label even while the table is on top: after a successful load it still returns
// "Loading...".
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

// Static, with a guarded pointer instead of `this`, because the widget may be destroyed while the
// read is suspended. The pointer must be tested after the await, before any member is touched.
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

// A display number of 7 gives "7". With 0, the third order of the list gives "3", and an order
// that is not in the list gives "-".
QString OrderDurationContent::idText(const DealDetail& detail, const DealOrder& order) {
    if (order.displayId >= 1)
        return QString::number(order.displayId);
    const qsizetype at = detail.orders.indexOf(order);
    return at < 0 ? QStringLiteral("-") : QString::number(at + 1);
}

void OrderDurationContent::showDetail(const DealDetail& detail) {
    // One copy of the detail is shared by every row, so the rows do not depend on the caller's
    // reference.
    auto shared = std::make_shared<const DealDetail>(detail);
    std::vector<OrderDurationRow> rows;
    for (const DealOrder& order : detail.orders)
        rows.push_back({order, idText(detail, order), shared});
    // Built with the same client flag as the table's columns in the constructor, so each column
    // asked for has its description here. The closures share it, as they outlive this call.
    auto columns = std::make_shared<const TableColumnDescriptions<OrderDurationRow>>(orderDurationColumns(m_isClient));
    TableRows<OrderDurationRow>::Functions fn;
    fn.rowKey = [](const OrderDurationRow& r) { return QString::number(r.order.executionId); };
    fn.cellBuilder = [columns](const OrderDurationRow& r, const ViewTableColumn& c) { return columns->cell(r, c); };
    fn.fitText = [columns](const OrderDurationRow& r, const ViewTableColumn& c) { return columns->fitText(r, c); };
    m_table->setRows(std::make_shared<TableRows<OrderDurationRow>>(std::move(rows), std::move(fn)), 1);
    showView(View::table);
}

void OrderDurationDialog::show(QWidget* context, DealsRepository* deals, qint64 dealId, bool isClient) {
    CommonDialogOptions o;
    o.title = QStringLiteral("Order Duration");
    o.width = 1200;
    o.height = 420;
    o.showButtons = false;
    o.scrollable = false;
    // No padding from the dialog: the content brings its own side margins of 8.
    o.contentPadding = QMargins();
    o.content = new OrderDurationContent(deals, dealId, isClient);
    CommonDialog::show(context, std::move(o));
}

} // namespace brakenvale
