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

struct PositionQuoteBook;
struct UserPendingOrder;
struct UserPosition;
struct UserRejectionLog;
struct UserTrade;

// The tables the user details dialog's activity tabs export: the title, the header texts in
// order and each cell as it is written, the same in the PDF and the spreadsheet.
class UserDetailsTableExport {
public:
    // A value with no fractional part as a whole number, any other with exactly two decimals;
    // no thousands separators.
    static QString number(double value);
    // "dd/MM/yyyy | hh:mm:ss AM" in the computer's time zone; empty for no time.
    static QString dateTime(const QDateTime& value);

    // The pending orders' and the rejection log's tabs' exported columns and texts, from their
    // column descriptions.
    static ExportTable pendingOrders(const QList<UserPendingOrder>& rows);
    static ExportTable rejectionLogs(const QList<UserRejectionLog>& rows);
    // The Position tab's columns and texts, from its column description: "CMP" and "M2M AMT" are
    // the live figures it shows, each row priced from its quote in `quotes` (the stored current
    // price when it has none).
    static ExportTable positions(const QList<UserPosition>& rows, const PositionQuoteBook& quotes,
                                 bool useOpenPositionSpread);
    // The trades tab's columns and texts, from its column description; "ORDER ID" leads only when
    // `withOrderId` asks for it.
    static ExportTable trades(const QList<UserTrade>& rows, bool withOrderId);

    // Writes `table` in `format` and waits for it. A failure is toasted on `context` (when it is
    // still there); a cancelled save dialog says nothing; no rows give "No data to export" and
    // write nothing.
    static QCoro::Task<> run(QPointer<QWidget> context, std::shared_ptr<TableExportService> service, ExportTable table,
                             TableExportService::Format format);
};

} // namespace brakenvale
