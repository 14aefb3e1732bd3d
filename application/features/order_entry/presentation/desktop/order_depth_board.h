#pragma once

#include "features/order_entry/domain/order_depth.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace brakenvale {

// Texts of the depth board: a price of 0 is "—"; 1 or more is whole or has two decimals; below
// 1 it has four. Quantities are grouped by thousands.
QString orderDepthPriceText(double price);
QString orderDepthQuantityText(qint64 quantity);
// The bid percentage of the split bar: 50 without quantities.
int orderDepthBidPercent(const std::optional<OrderDepthData>& data);
// The board's best levels as a screen reader reads them: "Bid <price> / Ask <price>", each
// price in the board's text ("—" for a side without levels).
QString orderDepthBestLevelsText(const std::optional<OrderDepthData>& data);

// The collapsible market depth panel of the order ticket: the best five bid and ask levels side
// by side with a bar per level, and the split of the total quantities. It opens the depth
// session for its symbol when shown expanded (and again when the symbol changes), closes it when
// collapsed or removed, and shows whatever the session holds. Display only; the header folds it,
// by a click or, once Tab has reached it, by Space or Enter.
class OrderPlaceDepthBoard : public QWidget {
    Q_OBJECT
public:
    OrderPlaceDepthBoard(OrderDepthSession* session, QString exchange, QString symbol, QWidget* parent = nullptr);
    ~OrderPlaceDepthBoard() override;

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void setTarget(const QString& exchange, const QString& symbol);
    // The header band that folds the board, a keyboard stop of its own.
    QWidget* header() const { return m_header; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void subscribe();
    void unsubscribe();
    void onDepthChanged();

    QWidget* m_header = nullptr;
    QPointer<OrderDepthSession> m_session;
    QString m_exchange;
    QString m_symbol;
    bool m_expanded = true;
    bool m_subscribed = false;
    bool m_shownOnce = false;
};

} // namespace brakenvale
