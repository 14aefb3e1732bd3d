#pragma once

#include "core/widgets/desktop/common/picker_clock.h"

class QWidget;

namespace brakenvale {

class DateRangePickerButton;

// The date field of the activity filter bars (200 × 35). With `startAtToday` it reports today's
// range through `rangeSelected` once, after its first frame, unless its owner holds a range by
// then; the owner takes that as a chosen range. The field has no default of its own, so when its
// owner clears the range ("Reset") it shows none, as the requests then carry none.
DateRangePickerButton* activityDateField(QWidget* parent, TodayFn today, bool startAtToday);

} // namespace brakenvale
