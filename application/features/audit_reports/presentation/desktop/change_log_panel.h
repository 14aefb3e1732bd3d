#pragma once

#include "core/errors/result.h"
#include "core/utils/date_filter_defaults.h"
#include "core/widgets/desktop/common/picker_clock.h"
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/audit_reports/domain/backoffice_activity_repository.h"
#include "features/audit_reports/presentation/change_log_panel_state.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace brakenvale {

class AppTabBar;
class CardLoaderList;
class DateRangePickerButton;
class TableBottomPaginationLoader;
class ViewDataTable;
class ViewRecordCount;
class ViewResetButtons;
struct ChangeLogShownRow;
template <class Row>
class LiveTableRows;

struct ChangeLogPanelOptions {
    QString category{};
    QList<BackOfficeActivitySubcategory> subcategories{}; // one tab each; none: no tab bar
    // The table's column description on a tab (read again when the tab or the dialog's mode changes).
    std::function<TableColumnDescriptions<BackOfficeActivityChange>(const QString& tab)> columnsFor{};
    std::function<QString(const QString& tab)> fieldNameFor{}; // none or an empty name: none sent
    // Controls under the tabs for the selected tab; `reload` starts a fresh load.
    std::function<QWidget*(QWidget* parent, const QString& tab, std::function<void()> reload)> extraFilters{};
    QString emptyMessage = QStringLiteral("Nothing to show yet");
    bool defaultToToday = true;
    // Inside a scrolling dialog: the table box takes the fixed height.
    bool unboundedHeight = false;
    std::function<QCoro::Task<Result<BackOfficeActivityChangePage>>(BackOfficeChangesQuery)> load{};
    TodayFn today = localToday;
};

// The change log of one back-office category: the date range (today's at first unless told
// otherwise), the subcategory tabs, the dialog's extra controls, the record count and the table,
// which reads the next page of 100 as it nears its end. A fresh load (opening, a tab, a range,
// "View", "Reset", the dialog's reload) drops the answers of every earlier one.
class ChangeLogPanel : public QWidget {
    Q_OBJECT
public:
    using Options = ChangeLogPanelOptions;
    explicit ChangeLogPanel(Options options, QWidget* parent = nullptr);
    ~ChangeLogPanel() override;

    const ChangeLogPanelModel& model() const { return m_model; }
    const QString& selectedTab() const { return m_tab; }
    std::optional<DateRange> range() const { return m_range; }
    ViewDataTable* table() const { return m_table; }
    AppTabBar* tabBar() const { return m_tabs; }

    // A fresh load with the present filters.
    void reload();
    // The columns again (the dialog's mode changed).
    void refreshColumns();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The description of the selected tab, as the dialog reads it now.
    void readColumns();
    void load(bool append);
    static QCoro::Task<> run(QPointer<ChangeLogPanel> self, quint64 ticket, bool append, int page,
                             BackOfficeChangesQuery query);
    void render();
    // The held rows handed to the table as a new list.
    void showRows();
    std::vector<ChangeLogShownRow> shownOf(const QList<BackOfficeActivityChange>& changes);
    void buildExtra();

    Options m_options;
    ChangeLogPanelModel m_model;
    int m_tabIndex = 0;
    QString m_tab;
    std::optional<DateRange> m_range;
    quint64 m_generation = 0;
    std::shared_ptr<const TableColumnDescriptions<BackOfficeActivityChange>> m_columns;
    std::shared_ptr<LiveTableRows<ChangeLogShownRow>> m_shown;
    qint64 m_keylessSerial = 0;
    DateRangePickerButton* m_dates = nullptr;
    ViewResetButtons* m_buttons = nullptr;
    AppTabBar* m_tabs = nullptr;
    QWidget* m_extraHost = nullptr;
    QWidget* m_extra = nullptr;
    ViewRecordCount* m_count = nullptr;
    QWidget* m_box = nullptr;
    CardLoaderList* m_loader = nullptr;
    QLabel* m_error = nullptr;
    ViewDataTable* m_table = nullptr;
    TableBottomPaginationLoader* m_more = nullptr;
};

} // namespace brakenvale
