#pragma once

#include "features/deals/domain/deals_repository.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedWidget;

namespace brakenvale {

class ViewDataTable;

// The orders of one deal (its opening and closing executions), loaded once when shown: a
// loading line, the failure's message, "Nothing to show yet" without a detail, else the table
// ("No related orders found" when the deal has none). A reply after closing is dropped.
class OrderDurationContent : public QWidget {
    Q_OBJECT
public:
    enum class View { loading, error, empty, table };

    OrderDurationContent(DealsRepository* deals, qint64 dealId, bool isClient, QWidget* parent = nullptr);

    View view() const { return m_view; }
    QString message() const;
    ViewDataTable* table() const { return m_table; }
    // The row number: the order's display number, else its place in the list from 1.
    static QString idText(const DealDetail& detail, const DealOrder& order);

Q_SIGNALS:
    void settled();

private:
    static QCoro::Task<> load(QPointer<OrderDurationContent> self, DealsRepository* deals, qint64 dealId);
    void showView(View view, const QString& text = {});
    void showDetail(const DealDetail& detail);

    bool m_isClient;
    View m_view = View::loading;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_text = nullptr;
    ViewDataTable* m_table = nullptr;
};

class OrderDurationDialog {
public:
    // Opens "Order Duration" over `context`'s window (a second copy is refused) and returns at once.
    static void show(QWidget* context, DealsRepository* deals, qint64 dealId, bool isClient);
};

} // namespace brakenvale
