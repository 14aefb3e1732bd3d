#pragma once

#include "core/widgets/desktop/table/table_row_source.h"
#include "features/settlement/domain/bhav_copy_records.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;

namespace brakenvale {

class AppDatePicker;
class AppDropdown;
class CardLoaderList;
class SettlementProgressBloc;
class ViewDataTable;
class ViewRecordCount;
class ViewResetButtons;

// A price's sort key in the LTP, BID and ASK columns: a text that orders as the exact decimal
// value does; a text that reads as no number gives the empty key, which sorts before any value.
QString bhavCopyPriceSortKey(const QString& text);

// The prices held for one exchange and day: "No Data Available" for none, else the shared table
// with further pages loaded as the user nears its end. Rows are keyed by exchange, symbol name
// and date; the price columns sort by value.
class BhavCopyPricesDataTable : public QWidget {
    Q_OBJECT
public:
    explicit BhavCopyPricesDataTable(QWidget* parent = nullptr);

    // `generation` changes for a new list; further pages of one list keep it.
    void setPrices(const QList<BhavCopyPrice>& prices, quint64 generation, std::function<void()> onLoadMore);
    ViewDataTable* table() const { return m_table; }

private:
    QStackedLayout* m_stack = nullptr;
    QLabel* m_empty = nullptr;
    ViewDataTable* m_table = nullptr;
};

// The price list's filter bar (exchange, date, "Reset", "View", the record count) over the
// table, on the page's price-file state holder. The list shows only while the holder's state is
// a loaded list; any other operation on the holder hides it until "View" is pressed again.
class BhavCopyPricesReportSection : public QWidget {
    Q_OBJECT
public:
    explicit BhavCopyPricesReportSection(std::shared_ptr<SettlementProgressBloc> bloc, QWidget* parent = nullptr);

    BhavCopyPricesDataTable* pricesTable() const { return m_prices; }

private:
    void render();
    void onState();
    void view();
    void reset();
    std::optional<QString> resolvedExchange() const;

    std::shared_ptr<SettlementProgressBloc> m_bloc;
    std::optional<QString> m_filterExchange;
    QDate m_filterDate;
    bool m_wasListLoading = false;
    quint64 m_generation = 0;
    bool m_listShown = false;

    AppDropdown* m_exchange = nullptr;
    AppDatePicker* m_date = nullptr;
    ViewResetButtons* m_buttons = nullptr;
    ViewRecordCount* m_count = nullptr;
    CardLoaderList* m_loader = nullptr;
    BhavCopyPricesDataTable* m_prices = nullptr;
    QWidget* m_nothing = nullptr;
    QStackedLayout* m_area = nullptr;
};

} // namespace brakenvale
