/*
 * Turns lists of rows into tables ready for export and drives the export itself. Each builder
 * copies its QList into the vector that a column description takes, and that description makes the
 * headers and cells, so a column is changed there and not here. The finished table then goes to
 * run, which passes it to the service and reports by toast. Nothing is kept between calls.
 */
#include "features/user_activity/user_details_table_export.h"

#include "core/utils/date_formatter.h"
#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "features/account_stream/domain/account_stream_records.h"
#include "features/positions/domain/position_live_pnl.h"
#include "features/user_activity/domain/user_order_tabs.h"
#include "features/user_activity/domain/user_positions.h"
#include "features/user_activity/domain/user_rejection_log.h"
#include "features/user_activity/presentation/desktop/user_pending_orders_columns.h"
#include "features/user_activity/presentation/desktop/user_positions_columns.h"
#include "features/user_activity/presentation/desktop/user_rejection_log_columns.h"
#include "features/user_activity/presentation/desktop/user_trades_columns.h"

#include <cmath>

namespace brakenvale {

// NaN and infinity become an empty cell. The 1e-9 tolerance absorbs binary rounding noise:
// 2.9999999999 is 1e-10 away from 3 and gives "3", while 2.5 goes on to realToFixed. The 9e15
// bound keeps the cast inside qint64 and below 2^53, where a double still holds each whole number
// exactly.
QString UserDetailsTableExport::number(double value) {
    if (!std::isfinite(value))
        return QString();
    const double whole = std::round(value);
    if (std::abs(value - whole) < 1e-9 && std::abs(whole) < 9e15)
        return QString::number(qint64(whole));
    return realToFixed(value);
}

QString UserDetailsTableExport::dateTime(const QDateTime& value) {
    return value.isValid() ? DateFormatter::formatToPipeDateTime(value) : QString();
}

ExportTable UserDetailsTableExport::pendingOrders(const QList<UserPendingOrder>& rows) {
    return userPendingOrdersColumns().exportTable(std::vector<UserPendingOrder>(rows.cbegin(), rows.cend()),
                                                  QStringLiteral("Pending Orders"));
}

ExportTable UserDetailsTableExport::rejectionLogs(const QList<UserRejectionLog>& rows) {
    return userRejectionLogColumns().exportTable(std::vector<UserRejectionLog>(rows.cbegin(), rows.cend()),
                                                 QStringLiteral("Rejection Log"));
}

ExportTable UserDetailsTableExport::positions(const QList<UserPosition>& rows, const PositionQuoteBook& quotes,
                                              bool useOpenPositionSpread) {
    UserPositionsColumnInputs inputs;
    // Captures the caller's book by reference, without a copy, so the column description must not
    // outlive this call; here it is used up within the return statement.
    inputs.quotes = [&quotes]() -> const PositionQuoteBook& { return quotes; };
    inputs.useOpenPositionSpread = useOpenPositionSpread;
    return userPositionsColumns(std::move(inputs))
        .exportTable(std::vector<UserPosition>(rows.cbegin(), rows.cend()), QStringLiteral("Position"));
}

ExportTable UserDetailsTableExport::trades(const QList<UserTrade>& rows, bool withOrderId) {
    return userTradesColumns(withOrderId)
        .exportTable(std::vector<UserTrade>(rows.cbegin(), rows.cend()), QStringLiteral("Trades"));
}

// The widget may be destroyed while the export is awaited. The QPointer then turns null, which is
// why it is tested again before the second toast.
QCoro::Task<> UserDetailsTableExport::run(QPointer<QWidget> context, std::shared_ptr<TableExportService> service,
                                          ExportTable table, TableExportService::Format format) {
    if (table.rows.isEmpty()) {
        if (context)
            AppToast::show(context, {.message = QStringLiteral("No data to export"), .tone = SnackBarTone::warning});
        co_return;
    }
    // Ends without a toast. The check for empty rows comes first, so that message appears even
    // without a service.
    if (!service)
        co_return;
    // The table is moved away here and must not be read afterwards; format is still needed for the
    // failure text.
    auto running = service->exportTableTo(std::move(table), format);
    const Result<std::optional<QString>> result = co_await running;
    if (result.isFailure() && context)
        AppToast::show(context, {.message = (format == TableExportService::Format::xlsx
                                                 ? QStringLiteral("Failed to export spreadsheet: ")
                                                 : QStringLiteral("Failed to export PDF: ")) +
                                            result.failure().message(),
                                 .tone = SnackBarTone::error});
}

} // namespace brakenvale
