#include "features/audit_reports/presentation/desktop/activity_date_field.h"

#include "core/utils/date_filter_defaults.h"
#include "core/widgets/desktop/common/date_range_picker_button.h"

#include <QTimer>

namespace brakenvale {

DateRangePickerButton* activityDateField(QWidget* parent, TodayFn today, bool startAtToday) {
    DateRangePickerButton::Options options;
    options.width = 200;
    options.height = 35;
    options.today = today;
    auto* field = new DateRangePickerButton(options, parent);
    field->setObjectName(QStringLiteral("filter_dates"));
    if (startAtToday) {
        // The field is the timer's context: a field closed before its first frame reports nothing.
        QTimer::singleShot(0, field, [field, today = std::move(today)] {
            if (!field->effectiveRange())
                Q_EMIT field->rangeSelected(DateFilterDefaults::todayRange(today()));
        });
    }
    return field;
}

} // namespace brakenvale
