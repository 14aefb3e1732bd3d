#pragma once

#include "core/widgets/desktop/common/picker_clock.h"
#include "features/audit_reports/presentation/activity_detail_state.h"

#include <QWidget>

class QLabel;

namespace brakenvale {

class AppDropdown;
class AppTabBar;
class CardLoaderList;
class CommonDialog;
class DateRangePickerButton;
class ViewDataTable;
class ViewRecordCount;

struct ActivityDetailSources {
    ActivityDetailHolder::GetChanges changes{};
    ActivityDetailHolder::GetExchanges exchanges{};
    TodayFn today = localToday;
};

// Opens the change history of `category` for `profileId` (titled with its activity name, keyed
// "activity_detail_<key>": a second opening brings the open one to the front).
CommonDialog* showActivityDetailDialog(QWidget* context, const ProfileActivityCategory& category,
                                       std::optional<qint64> profileId, ActivityDetailSources sources);

// The dialog's content: its own holder and the view its category key chooses.
class ActivityDetailView : public QWidget {
    Q_OBJECT
public:
    ActivityDetailView(QString categoryKey, std::optional<qint64> profileId, ActivityDetailSources sources,
                       QWidget* parent = nullptr);

    const ActivityDetailShape& shape() const { return m_shape; }
    ActivityDetailHolder* holder() const { return m_holder; }
    int selectedTab() const { return m_tab; }
    ViewDataTable* table() const { return m_table; }

private:
    void render();
    void view();
    void reset();

    ActivityDetailShape m_shape;
    ActivityDetailHolder* m_holder = nullptr;
    std::optional<DateRange> m_range;
    std::optional<QString> m_exchange;
    int m_tab = 0;
    quint64 m_generation = 0;
    QWidget* m_filterBar = nullptr;
    AppDropdown* m_exchangeField = nullptr;
    DateRangePickerButton* m_dates = nullptr;
    AppTabBar* m_tabs = nullptr;
    ViewRecordCount* m_count = nullptr;
    CardLoaderList* m_loader = nullptr;
    QLabel* m_message = nullptr;
    ViewDataTable* m_table = nullptr;
};

} // namespace brakenvale
