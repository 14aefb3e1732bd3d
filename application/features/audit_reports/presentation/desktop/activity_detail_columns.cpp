/*
 * Chooses the columns of a change table from the view's kind, its category key and, for trade
 * margin, the selected tab. The view's own headers come first as plain descriptions, and
 * valueColumn() turns them into columns that look up the row's value by the header's id. A header
 * id must therefore match the key under which the row holds its value, or the cell counts as
 * missing. The update date is built separately because it is read from a field of the row as a
 * date.
 */
#include "features/audit_reports/presentation/desktop/activity_detail_columns.h"

#include <utility>

namespace brakenvale {
namespace {

using ShownColumn = TableColumnDescription<ActivityShownRow>;

ViewTableColumn detailHeader(const char* id, QString label, double width, bool numeric = false) {
    return ViewTableColumn{.id = QLatin1String(id), .label = std::move(label), .width = width, .numeric = numeric};
}

// The labels of the toggle views' old and new columns, by category key.
std::pair<QString, QString> toggleLabels(const QString& key) {
    // Keys are matched exactly, and one that isn't listed gets the general labels at the end. For
    // example, "close_only" gives "OLD CLOSE ONLY" and "NEW CLOSE ONLY".
    if (key == u"profit_square_off" || key == u"time_restriction_sl_limit")
        return {QStringLiteral("OLD TIME (In min.)"), QStringLiteral("NEW TIME (In min.)")};
    if (key == u"close_only")
        return {QStringLiteral("OLD CLOSE ONLY"), QStringLiteral("NEW CLOSE ONLY")};
    if (key == u"view_only")
        return {QStringLiteral("OLD VIEW ONLY"), QStringLiteral("NEW VIEW ONLY")};
    if (key == u"status")
        return {QStringLiteral("OLD STATUS"), QStringLiteral("NEW STATUS")};
    if (key == u"lock_user")
        return {QStringLiteral("OLD DETAILS"), QStringLiteral("NEW DETAILS")};
    // The server's own spelling of these headers.
    return {QStringLiteral("OLD DETAILES"), QStringLiteral("NEW DETAILS")};
}

// The view's own columns, before the common two.
QList<ViewTableColumn> ownHeaders(const ActivityDetailShape& shape, int tab) {
    switch (shape.kind) {
    case ActivityDetailKind::leverage:
        return {detailHeader("oldLeverage", QStringLiteral("OLD LEVERAGE"), 220),
                detailHeader("newLeverage", QStringLiteral("NEW LEVERAGE"), 220)};
    case ActivityDetailKind::brokerage:
        return {detailHeader("exchange", QStringLiteral("EXCHANGE"), 140),
                detailHeader("oldValue", QStringLiteral("OLD TUNOVER/LOT WISE"), 200, true),
                detailHeader("newValue", QStringLiteral("NEW TUNOVER/LOT WISE"), 200, true)};
    case ActivityDetailKind::tradeMargin: {
        // Only the header text depends on the tab; the column ids are the same for both. The
        // table's rows must therefore be chosen for the same tab by the caller.
        const QString tag = tab == 0 ? QStringLiteral("INT") : QStringLiteral("CF");
        const auto two = [&tag](const char* id, const char* first, const char* unit) {
            // The label is put together in two lines: on tab 0, "OLD" with " MARGIN (A)" becomes
            // "OLD", a line break, then "INT MARGIN (A)".
            ViewTableColumn c =
                detailHeader(id, QString::fromLatin1(first) + u'\n' + tag + QString::fromLatin1(unit), 130, true);
            // Matches the line break placed in the label above.
            c.headerLines = 2;
            return c;
        };
        return {detailHeader("exchange", QStringLiteral("EXCHANGE"), 130), two("oldA", "OLD", " MARGIN (A)"),
                two("newA", "NEW", " MARGIN (A)"), two("oldP", "OLD", " MARGIN (%)"),
                two("newP", "NEW", " MARGIN (%)")};
    }
    case ActivityDetailKind::bet:
        return {detailHeader("oldBet", QStringLiteral("OLD BET"), 200),
                detailHeader("newBet", QStringLiteral("NEW BET"), 200)};
    case ActivityDetailKind::exchangeGroup:
        return {detailHeader("oldGroup", QStringLiteral("OLD GROUP"), 220),
                detailHeader("newGroup", QStringLiteral("NEW GROUP"), 220)};
    case ActivityDetailKind::exchangeToggle: {
        const auto [o, n] = toggleLabels(shape.categoryKey);
        return {detailHeader("exchange", QStringLiteral("EXCHANGE"), 180), detailHeader("oldDetails", o, 180),
                detailHeader("newDetails", n, 180)};
    }
    case ActivityDetailKind::simpleToggle: {
        const auto [o, n] = toggleLabels(shape.categoryKey);
        return {detailHeader("old", o, 220), detailHeader("new", n, 220)};
    }
    // Leaves the switch for the plain old and new value pair below it.
    case ActivityDetailKind::general:
        break;
    }
    return {detailHeader("oldValue", QStringLiteral("OLD VALUE"), 220),
            detailHeader("newValue", QStringLiteral("NEW VALUE"), 220)};
}

// A column showing the row's value of its own id.
ShownColumn valueColumn(ViewTableColumn column, bool dash) {
    // The id is copied before the column is moved from in the next statement; both lambdas need it
    // afterwards.
    const QString id = column.id;
    return {.column = std::move(column),
            .cell =
                [id, dash](const ActivityShownRow& r) {
                    // Asks whether the row has the value at all, not whether it is empty: a value
                    // present but empty is shown as empty text, even in views that use the dash.
                    if (!r.row.has(id))
                        return CellContent::textCell(dash ? QStringLiteral("-") : QString());
                    return CellContent::textCell(r.row.value(id));
                },
            .sortKey = [id](const ActivityShownRow& r) { return SortValue(r.row.value(id)); }};
}

} // namespace

TableColumnDescriptions<ActivityShownRow> activityDetailColumns(const ActivityDetailShape& shape, int tab) {
    // The same choice is passed on to the "UPDATED BY" column, so it treats a missing value as the
    // view's own columns do.
    const bool dash = shape.kind == ActivityDetailKind::general || shape.kind == ActivityDetailKind::tradeMargin;
    QList<ShownColumn> out;
    // The list of headers is a temporary used by this loop alone, so its elements can be moved
    // out.
    for (ViewTableColumn& c : ownHeaders(shape, tab))
        out << valueColumn(std::move(c), dash);
    // Cell and sort key both use the date itself, so rows order by time and not by the way the
    // date is written.
    out << ShownColumn{.column = detailHeader("updatedOn", QStringLiteral("UPDATED ON"), 150),
                       .cell = [](const ActivityShownRow& r) { return CellContent::dateTimeCell(r.row.updatedOn); },
                       .sortKey = [](const ActivityShownRow& r) { return SortValue(r.row.updatedOn); }}
        << valueColumn(detailHeader("updatedBy", QStringLiteral("UPDATED BY"), 100), dash);
    return TableColumnDescriptions<ActivityShownRow>(std::move(out));
}

} // namespace brakenvale
