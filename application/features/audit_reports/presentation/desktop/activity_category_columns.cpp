/*
 * Builds one set of four columns for two row types that differ in which member holds the activity
 * text. The public functions pass that member as a pointer to a shared template, which pairs each
 * column's cell with its sort key. Cells show a dash for missing values, while the sort keys work
 * on the underlying value, so the dash itself doesn't take part in sorting.
 */
#include "features/audit_reports/presentation/desktop/activity_category_columns.h"

namespace brakenvale {
namespace {

// Text of spaces alone counts as blank; other text is returned untrimmed.
QString categoryOrDash(const QString& text) {
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

const QDateTime& categoryEpoch() {
    static const QDateTime epoch(QDate(1970, 1, 1), QTime(0, 0));
    return epoch;
}

// The columns of a category table over `Row`, its activity text `activity`.
template <class Row>
TableColumnDescriptions<Row> categoryColumns(bool exports, QString Row::*activity,
                                             std::function<void(const Row&)> open) {
    using Column = TableColumnDescription<Row>;
    ViewTableColumn name{.id = "activityName", .label = "ACTIVITY", .width = exports ? 200.0 : 150.0};
    name.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QList<Column> out;
    out << Column{.column = name,
                  .cell =
                      [activity, open](const Row& r) {
                          // The link holds its own copies of the row and the callback, so a click
                          // doesn't depend on the row reference passed in here. With no callback
                          // the cell is still a link, but clicking it does nothing.
                          return CellContent::linkCell(r.*activity, [open, r] {
                              if (open)
                                  open(r);
                          });
                      },
                  .sortKey = [activity](const Row& r) { return SortValue(r.*activity); }}
        << Column{.column = {.id = "createdBy", .label = "CREATED BY", .width = exports ? 120.0 : 100.0},
                  .cell = [](const Row& r) { return CellContent::textCell(categoryOrDash(r.createdBy)); },
                  .sortKey = [](const Row& r) { return SortValue(r.createdBy); }}
        << Column{
               .column = {.id = "updatedOn", .label = "UPDATED ON", .width = exports ? 140.0 : 100.0},
               .cell =
                   [](const Row& r) {
                       // Shown in local time, as the sort key below also uses, so what is seen and
                       // what is ordered agree.
                       return r.updatedOn ? CellContent::dateTimeCell(r.updatedOn->toLocalTime())
                                          : CellContent::textCell(QStringLiteral("-"));
                   },
               .sortKey =
                   [](const Row& r) { return SortValue(r.updatedOn ? r.updatedOn->toLocalTime() : categoryEpoch()); }}
        << Column{.column = {.id = "updatedBy", .label = "UPDATED BY", .width = exports ? 120.0 : 100.0},
                  .cell = [](const Row& r) { return CellContent::textCell(categoryOrDash(r.updatedBy)); },
                  .sortKey = [](const Row& r) { return SortValue(r.updatedBy); }};
    return TableColumnDescriptions<Row>(std::move(out));
}

} // namespace

TableColumnDescriptions<ProfileActivityCategory>
profileActivityCategoryColumns(bool exports, std::function<void(const ProfileActivityCategory&)> open) {
    // The template reads the activity text through this member pointer; the other three columns
    // use member names both row types share.
    return categoryColumns<ProfileActivityCategory>(exports, &ProfileActivityCategory::activityName, std::move(open));
}

TableColumnDescriptions<BackOfficeActivityReport>
backOfficeActivityCategoryColumns(bool exports, std::function<void(const BackOfficeActivityReport&)> open) {
    return categoryColumns<BackOfficeActivityReport>(exports, &BackOfficeActivityReport::activity, std::move(open));
}

} // namespace brakenvale
