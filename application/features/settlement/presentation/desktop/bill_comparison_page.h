#pragma once

#include <QWidget>

#include <QList>

#include <memory>
#include <vector>

class QLabel;

namespace brakenvale {

class AppDropdown;
class BillComparisonBloc;
struct BillComparisonEntry;
struct BillComparisonState;
template <class Row>
class LiveTableRows;
class CardLoaderList;
class TableBottomPaginationLoader;
class ViewDataTable;
class ViewRecordCount;
class ViewResetButtons;

// The "/bill-comparison" page: a closed period's users with their bill beside their settlement,
// amounts to four decimals, a mismatched pair in red and the row's type ("ALL Good" or
// "Mismatch"). The page owns and closes its state holder.
class BillComparisonPage : public QWidget {
    Q_OBJECT
public:
    explicit BillComparisonPage(std::shared_ptr<BillComparisonBloc> bloc, QWidget* parent = nullptr);
    ~BillComparisonPage() override;

    ViewDataTable* table() const { return m_table; }

private:
    struct ShownRow;

    void render();
    void showRows(const BillComparisonState& s);
    std::vector<ShownRow> shownRowsOf(const QList<BillComparisonEntry>& entries);

    std::shared_ptr<BillComparisonBloc> m_bloc;
    std::shared_ptr<LiveTableRows<ShownRow>> m_rows;
    quint64 m_generation = 0;
    quint64 m_shownRevision = 0;
    qint64 m_keylessSerial = 0;
    AppDropdown* m_period = nullptr;
    ViewResetButtons* m_buttons = nullptr;
    ViewRecordCount* m_count = nullptr;
    QLabel* m_error = nullptr;
    CardLoaderList* m_loader = nullptr;
    ViewDataTable* m_table = nullptr;
    TableBottomPaginationLoader* m_paging = nullptr;
};

} // namespace brakenvale
