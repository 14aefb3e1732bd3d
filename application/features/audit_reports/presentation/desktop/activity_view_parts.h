#pragma once

class QLabel;
class QVBoxLayout;
class QWidget;

namespace brakenvale {

class ViewRecordCount;

// The record count of the activity change views ("0 RECORD" at first), on a row of its own at
// the right of `column`.
ViewRecordCount* addActivityRecordCount(QVBoxLayout* column, QWidget* parent);

// The text an activity change view shows in place of its table (an error, or why nothing is
// listed): plain text, centred.
QLabel* activityMessageLabel(QWidget* parent);

} // namespace brakenvale
