/*
 * Builds the columns of two tables, one with a row per exchange and one with a row per setting.
 * Both pass through the same two templates for the value, "ACTIVE" and "UPDATED" columns, so a
 * change there reaches both tables. Each column pairs its layout with a function that makes a
 * row's cell and, where it sorts by value, one that gives its sort key. The caller's callbacks are
 * copied into those functions and run later, when a cell is made, tapped or edited, so what they
 * capture must live that long or be checked by them.
 */
#include "features/surveillance/presentation/desktop/surveillance_settings_columns.h"

namespace brakenvale::surveillance {

namespace {

// The id ties a column to its cell and sort functions and, for value columns, to the field's key,
// so two columns of one table must not share an id.
ViewTableColumn settingColumn(const QString& id, const QString& label, double width, bool sortable = true) {
    ViewTableColumn c;
    c.id = id;
    c.label = label;
    c.width = width;
    c.sortable = sortable;
    return c;
}

// The value columns and "ACTIVE": blank cells under the tab's editors, every row sorting as equal.
template <class Row>
void addEditedColumns(QList<TableColumnDescription<Row>>& out, const QList<SurveillanceSettingValueColumn>& values,
                      const SurveillanceSettingEditors& editors) {
    // The row is ignored: what the user sees and changes lives in the editor, so reading a value
    // back from this cell gives empty text.
    const auto blank = [](const Row&) { return CellContent::textCell(QString()); };
    for (const SurveillanceSettingValueColumn& c : values) {
        ViewTableColumn column = settingColumn(surveillanceFieldKey(c.field), c.title, c.width);
        // The closure holds its own copies of the maker and of `c`, because `c` refers to an item
        // of the caller's list, which may be gone by the time an editor is made.
        if (editors.value)
            column.editor.make = [make = editors.value, c](const QString& rowKey, QWidget* parent) {
                return make(rowKey, c, parent);
            };
        out.append({.column = std::move(column), .cell = blank});
    }
    ViewTableColumn active = settingColumn(QStringLiteral("isActive"), QStringLiteral("ACTIVE"), 90);
    // The maker and its refresh travel together in one CellEditor.
    active.editor = editors.active;
    out.append({.column = std::move(active), .cell = blank});
}

// Who changed it ("-" for no one) and when ("-" for never; never sorts first).
template <class Row>
void addUpdatedColumns(QList<TableColumnDescription<Row>>& out, double atWidth, QString Row::*by,
                       std::optional<QDateTime> Row::*at) {
    // The member pointers let one template read differently named fields: `updatedBy` of a group
    // and `updatedByUsername` of a setting.
    out.append({.column = settingColumn(QStringLiteral("updatedBy"), QStringLiteral("UPDATED BY"), 140),
                .cell =
                    [by](const Row& r) {
                        // Only the test is trimmed: a name of spaces alone shows "-", any other
                        // name shows as stored. The sort key is the stored text, not the "-".
                        return CellContent::textCell((r.*by).trimmed().isEmpty() ? QStringLiteral("-") : r.*by);
                    },
                .sortKey = [by](const Row& r) { return SortValue(r.*by); }});
    out.append(
        {.column = settingColumn(QStringLiteral("updatedAt"), QStringLiteral("UPDATED AT"), atWidth),
         .cell =
             [at](const Row& r) {
                 // The missing time is tested before it is read, as an empty optional must not be
                 // dereferenced. Its sort key falls back to the epoch.
                 return r.*at ? CellContent::dateTimeCell(*(r.*at)) : CellContent::textCell(QStringLiteral("-"));
             },
         .sortKey = [at](const Row& r) { return SortValue((r.*at) ? *(r.*at) : QDateTime::fromMSecsSinceEpoch(0)); }});
}

} // namespace

TableColumnDescriptions<SurveillanceExchangeGroup>
surveillanceSettingGroupColumns(const QList<SurveillanceSettingValueColumn>& values,
                                std::function<void(const QString& exchange)> openDetail,
                                SurveillanceSettingActions actions, SurveillanceSettingEditors editors) {
    using Group = SurveillanceExchangeGroup;
    QList<TableColumnDescription<Group>> out;
    out.append({.column = settingColumn(QStringLiteral("exchange"), QStringLiteral("EXCHANGE"), 180),
                .cell =
                    [openDetail](const Group& g) {
                        const QString exchange = g.exchange;
                        // The link gets a copy of the exchange, since `g` is only a reference to a
                        // row and the tap comes later, perhaps after the rows were replaced.
                        return CellContent::linkCell(g.exchange, [openDetail, exchange] {
                            if (openDetail)
                                openDetail(exchange);
                        });
                    },
                .sortKey = [](const Group& g) { return SortValue(g.exchange); }});
    addEditedColumns(out, values, editors);
    addUpdatedColumns(out, 180, &Group::updatedBy, &Group::updatedAt);
    // One cell serves two scopes: editing gets the group's primary setting, deleting gets the
    // group's ids.
    out.append(
        {.column = settingColumn(QStringLiteral("actions"), QString(), 90, false),
         .cell = [actions](
                     const Group& g) { return actions ? actions(g.primary, g.ids) : CellContent::textCell(QString()); },
         .exported = false});
    return TableColumnDescriptions<Group>(std::move(out));
}

TableColumnDescriptions<SurveillanceSetting>
surveillanceSettingDetailColumns(const QList<SurveillanceSettingValueColumn>& values,
                                 SurveillanceSettingActions actions, SurveillanceSettingEditors editors) {
    using Setting = SurveillanceSetting;
    QList<TableColumnDescription<Setting>> out;
    out.append({.column = settingColumn(QStringLiteral("symbol"), QStringLiteral("SYMBOL"), 200),
                .cell = [](const Setting& s) { return CellContent::textCell(s.symbolLabel()); },
                .sortKey = [](const Setting& s) { return SortValue(s.symbolLabel()); }});
    addEditedColumns(out, values, editors);
    addUpdatedColumns(out, 190, &Setting::updatedByUsername, &Setting::updatedAt);
    out.append({.column = settingColumn(QStringLiteral("actions"), QString(), 120, false),
                .cell =
                    [actions](const Setting& s) {
                        // Both actions address a setting by its id, so an id of 0 or less gets a
                        // blank cell. For id 12 the callback receives the setting and the list
                        // {12}, which limits the delete to that one setting.
                        return actions && s.id > 0 ? actions(s, {s.id}) : CellContent::textCell(QString());
                    },
                .exported = false});
    return TableColumnDescriptions<Setting>(std::move(out));
}

} // namespace brakenvale::surveillance
