/*
 * Hands the count and parent to ViewRecordCount with the fixed text RECORD.
 */
#include "core/widgets/desktop/table/record_count_widget.h"

namespace brakenvale {

RecordCountWidget::RecordCountWidget(int count, QWidget* parent)
    : ViewRecordCount(count, QStringLiteral("RECORD"), parent) {}

} // namespace brakenvale
