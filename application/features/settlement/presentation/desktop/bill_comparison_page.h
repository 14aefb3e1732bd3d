#pragma once

#include <QWidget>

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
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

    // What the filter bar shows; a state that changes none of it (a further page) leaves the bar
    // alone, so appending rows repaints no control above the table.
    struct BarShown {
        QStringList periods{};
        std::optional<QString> selected{};
        bool loading = false;
        bool canView = false;
        bool operator==(const BarShown&) const = default;
    };

    std::shared_ptr<BillComparisonBloc> m_bloc;
    std::optional<BarShown> m_barShown;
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
