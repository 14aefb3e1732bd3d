#pragma once

#include <QWidget>

#include <memory>

class QLabel;

namespace brakenvale {

class AppDropdown;
class CardLoaderList;
class CustomActionButton;
class CustomInputField;
class OperationsAccountingBloc;
class TableBottomPaginationLoader;
class ThemeFollower;
class ViewDataTable;
class ViewRecordCount;
class ViewResetButtons;
struct SettlementRootSummaryModel;

// The "/operations-accounting" page: every root master's settlement figures to four decimals, 50
// a page, narrowed by "Main Master", and the recognition of a closed period's settlement cash
// books with a comment. The page owns and closes its state holder. Its columns are
// operationsAccountingColumns (operations_accounting_columns.h).
class OperationsAccountingPage : public QWidget {
    Q_OBJECT
public:
    explicit OperationsAccountingPage(std::shared_ptr<OperationsAccountingBloc> bloc, QWidget* parent = nullptr);
    ~OperationsAccountingPage() override;

    ViewDataTable* table() const { return m_table; }

private:
    void render();
    void onPeriodChosen(const QString& label);
    void onMainMasterChosen(const QString& label);

    std::shared_ptr<OperationsAccountingBloc> m_bloc;
    quint64 m_generation = 0;
    qsizetype m_shownCount = 0;
    qint64 m_shownFirstKey = 0;
    AppDropdown* m_period = nullptr;
    CustomInputField* m_comment = nullptr;
    CustomActionButton* m_submit = nullptr;
    AppDropdown* m_mainMaster = nullptr;
    ViewResetButtons* m_buttons = nullptr;
    ViewRecordCount* m_count = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_error = nullptr;
    CardLoaderList* m_loader = nullptr;
    ViewDataTable* m_table = nullptr;
    TableBottomPaginationLoader* m_paging = nullptr;
    ThemeFollower* m_theme = nullptr;
};

} // namespace brakenvale
