#pragma once

#include <QWidget>

#include <memory>

class QLabel;

namespace brakenvale {

class AppDropdown;
class BillComparisonBloc;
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
    void render();

    std::shared_ptr<BillComparisonBloc> m_bloc;
    quint64 m_generation = 0;
    qsizetype m_shownCount = 0;
    qint64 m_shownFirstKey = 0;
    AppDropdown* m_period = nullptr;
    ViewResetButtons* m_buttons = nullptr;
    ViewRecordCount* m_count = nullptr;
    QLabel* m_error = nullptr;
    CardLoaderList* m_loader = nullptr;
    ViewDataTable* m_table = nullptr;
    TableBottomPaginationLoader* m_paging = nullptr;
};

} // namespace brakenvale
