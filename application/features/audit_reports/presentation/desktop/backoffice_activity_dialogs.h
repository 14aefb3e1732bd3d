#pragma once

#include "core/errors/result.h"
#include "core/utils/date_filter_defaults.h"
#include "core/widgets/desktop/common/picker_clock.h"
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/audit_reports/domain/activity_views_table.h"
#include "features/audit_reports/domain/backoffice_activity_repository.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace brakenvale {

class AppDropdown;
class AppTabBar;
class CardLoaderList;
class CommonDialog;
class DateRangePickerButton;
class ViewDataTable;
class ViewRecordCount;

using BackOfficeChangesLoad = std::function<QCoro::Task<Result<BackOfficeActivityChangePage>>(BackOfficeChangesQuery)>;

// Opens the change log of `category` in the dialog its key (else its activity text) names;
// a second opening of an open dialog's key brings that dialog to the front.
CommonDialog* showBackOfficeActivityDetailDialog(QWidget* context, const BackOfficeActivityReport& category,
                                                 BackOfficeChangesLoad load, TodayFn today = localToday);

// The exchange settings change log: the first page (at most 100) of the selected tab and date
// range, counted and filtered by exchange on the client. Only the newest load's answer applies
// (the opening's undated load and today's load race otherwise).
class ExchangeSettingsActivityView : public QWidget {
    Q_OBJECT
public:
    ExchangeSettingsActivityView(BackOfficeActivityReport category, BackOfficeChangesLoad load, TodayFn today,
                                 QWidget* parent = nullptr);

    const QList<BackOfficeActivityChange>& records() const { return m_records; }
    QList<BackOfficeActivityChange> visibleRecords() const;
    const QList<BackOfficeActivitySubcategory>& tabs() const { return m_tabs; }
    std::optional<DateRange> range() const { return m_range; }
    bool isLoading() const { return m_loading; }

private:
    void load();
    static QCoro::Task<> run(QPointer<ExchangeSettingsActivityView> self, quint64 generation, BackOfficeChangesQuery q);
    void render();
    QString currentTab() const;

    BackOfficeActivityReport m_category;
    BackOfficeChangesLoad m_load;
    QList<BackOfficeActivitySubcategory> m_tabs;
    int m_tabIndex = 0;
    TableColumnDescriptions<BackOfficeActivityChange> m_columns; // the selected tab's
    std::optional<DateRange> m_range;
    QString m_exchange;
    bool m_loading = false;
    std::optional<QString> m_error;
    QList<BackOfficeActivityChange> m_records;
    quint64 m_generation = 0; // the newest load
    quint64 m_tableGeneration = 0;
    DateRangePickerButton* m_dates = nullptr;
    AppTabBar* m_tabBar = nullptr;
    AppDropdown* m_exchangeField = nullptr;
    ViewRecordCount* m_count = nullptr;
    CardLoaderList* m_loader = nullptr;
    QLabel* m_errorLabel = nullptr;
    ViewDataTable* m_table = nullptr;
};

} // namespace brakenvale
