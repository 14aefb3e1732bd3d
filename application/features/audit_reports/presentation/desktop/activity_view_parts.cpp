/*
 * Builds two parts for a view's layout, the record row and the message label; the count is
 * returned so the caller can update it later.
 */
#include "features/audit_reports/presentation/desktop/activity_view_parts.h"

#include "core/widgets/desktop/table/view_record_count.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brakenvale {

ViewRecordCount* addActivityRecordCount(QVBoxLayout* column, QWidget* parent) {
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    auto* count = new ViewRecordCount(0, QStringLiteral("RECORD"), parent);
    row->addWidget(count);
    column->addLayout(row);
    return count;
}

QLabel* activityMessageLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    // Without this, QLabel's automatic detection could render markup inside a message as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace brakenvale
