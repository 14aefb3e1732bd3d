#pragma once

#include "core/export/export_table.h"
#include "core/export/table_export_service.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <memory>

class QWidget;

namespace brakenvale {

struct UserPendingOrder;
struct UserRejectionLog;

// The tables the user details dialog's activity tabs export: the title, the header texts in
// order and each cell as it is written, the same in the PDF and the spreadsheet.
class UserDetailsTableExport {
public:
    // A value with no fractional part as a whole number, any other with exactly two decimals;
    // no thousands separators.
    static QString number(double value);
    // "dd/MM/yyyy | hh:mm:ss AM" in the computer's time zone; empty for no time.
    static QString dateTime(const QDateTime& value);

    static ExportTable pendingOrders(const QList<UserPendingOrder>& rows);
    static ExportTable rejectionLogs(const QList<UserRejectionLog>& rows);

    // Writes `table` in `format` and waits for it. A failure is toasted on `context` (when it is
    // still there); a cancelled save dialog says nothing; no rows give "No data to export" and
    // write nothing.
    static QCoro::Task<> run(QPointer<QWidget> context, std::shared_ptr<TableExportService> service, ExportTable table,
                             TableExportService::Format format);
};

} // namespace brakenvale
