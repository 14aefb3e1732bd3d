/*
 * Builds the column set of the expiry table: two text columns and three date columns. Each comes
 * from a small factory that pairs what a cell shows with what the column sorts by. Both closures
 * of a column read the row through the same accessor or member pointer, so the shown value and the
 * sort value come from one source.
 */
#include "features/audit_reports/presentation/desktop/expiry_report_columns.h"

#include <functional>

namespace brakenvale {
namespace {

using ExpiryColumn = TableColumnDescription<ExpiryReportModel>;

CellContent expiryText(QString text) {
    CellContent cell = CellContent::textCell(std::move(text));
    cell.fontWeight = 400;
    return cell;
}

// The accessor is copied into both closures because they outlive this call. Text columns sort by
// the very string they show.
ExpiryColumn expiryName(ViewTableColumn column, std::function<QString(const ExpiryReportModel&)> text) {
    return {.column = std::move(column),
            .cell = [text](const ExpiryReportModel& r) { return expiryText(text(r)); },
            .sortKey = [text](const ExpiryReportModel& r) { return SortValue(text(r)); }};
}

// The member pointer lets one factory serve all three date fields, which must be optional dates of
// the row.
ExpiryColumn expiryDate(ViewTableColumn column, std::optional<QDate> ExpiryReportModel::*field) {
    return {.column = std::move(column),
            .cell =
                [field](const ExpiryReportModel& r) {
                    const std::optional<QDate>& date = r.*field;
                    return expiryText(date ? date->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-"));
                },
            .sortKey =
                [field](const ExpiryReportModel& r) {
                    // Sorts by the milliseconds of local midnight, not by the shown text: as text
                    // "02/01/2026" would come before "31/12/2025". An ascending sort puts rows
                    // without a date ahead of later dates.
                    return SortValue(
                        double(QDateTime((r.*field).value_or(QDate(1970, 1, 1)), QTime(0, 0)).toMSecsSinceEpoch()));
                }};
}

} // namespace

TableColumnDescriptions<ExpiryReportModel> expiryReportColumns() {
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return TableColumnDescriptions<ExpiryReportModel>(
        {expiryName({.id = "exchange", .label = "EXCHANGE", .width = 120, .alignment = left},
                    [](const ExpiryReportModel& r) { return r.exchangeName; }),
         expiryName({.id = "symbol", .label = "SYMBOL", .width = 180, .alignment = left},
                    [](const ExpiryReportModel& r) { return r.displaySymbol(); }),
         expiryDate({.id = "expiry", .label = "EXPIRY", .width = 200, .alignment = right},
                    &ExpiryReportModel::expiryDate),
         expiryDate({.id = "closeDate", .label = "CLOSE DATE", .width = 200, .alignment = right},
                    &ExpiryReportModel::closeDate),
         expiryDate({.id = "cutDate", .label = "CUT DATE", .width = 200, .alignment = right},
                    &ExpiryReportModel::cutDate)});
}

} // namespace brakenvale
