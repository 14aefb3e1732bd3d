#pragma once
// The back-office activity dialogs' column descriptions: per dialog and tab, what each column of
// a change's table shows and sorts by. The change-log panel, the exchange settings view and
// their tests read them; a column is added here only.
#include "core/widgets/desktop/table/table_column_description.h"
#include "features/audit_reports/domain/activity_views_table.h"

namespace brakenvale {

// The columns of `shape`'s table on `tab` ("UPDATED ON" and "UPDATED BY" last), `amountMode`
// the trade-setting dialog's "Amount Wise" margins. A cell shows its text, "-" when blank (the
// exchange settings table: when empty); every column sorts by the text.
TableColumnDescriptions<BackOfficeActivityChange> backOfficeChangeColumns(const BackOfficeDialogShape& shape,
                                                                          const QString& tab, bool amountMode);
// The exchange settings dialog's columns on `tab`.
TableColumnDescriptions<BackOfficeActivityChange> exchangeSettingsChangeColumns(const QString& tab);

} // namespace brakenvale
