/*
 * Builds the column sets of the two fee tables out of callbacks supplied by the step. Both
 * builders start from the shared tick and name columns, append their own and finish by giving each
 * column the same sort key. The callbacks are copied into the columns, so the `cells` struct may
 * go away once a builder has returned.
 */
#include "features/user_wizard/presentation/desktop/user_form_equity_step_columns.h"

#include "features/users/domain/user_form_equity_getters.h"

namespace brakenvale {
namespace {

using StepColumn = TableColumnDescription<UserFormStepRow>;

StepColumn blankColumn(ViewTableColumn column) {
    return {.column = std::move(column),
            .cell = [](const UserFormStepRow&) { return CellContent::textCell(QString()); }};
}

// The tick box and the name column every fee step starts with.
QList<StepColumn> leadColumns(const UserFormFeeStepCells& cells, double nameWidth) {
    StepColumn tick = blankColumn(cells.tick);
    // The cell under the tick box holds only blank text, so the column is marked as not exported.
    tick.exported = false;
    return {tick,
            StepColumn{.column = {cells.symbols ? QStringLiteral("symbol") : QStringLiteral("exchange"),
                                  cells.symbols ? QStringLiteral("SYMBOL") : QStringLiteral("EXCHANGE"), nameWidth},
                       .cell = [name = cells.name](const UserFormStepRow& row) { return name(row.key); }}};
}

TableColumnDescriptions<UserFormStepRow> sortedByName(QList<StepColumn> out, const UserFormFeeStepCells& cells) {
    // Sets the key on blank columns too, so sorting by a value column orders the rows by name.
    // `key` is called unchecked, so `cells.sortKey` must be set.
    for (StepColumn& c : out)
        c.sortKey = [key = cells.sortKey](const UserFormStepRow& row) { return key(row.key); };
    return TableColumnDescriptions<UserFormStepRow>(std::move(out));
}

} // namespace

TableColumnDescriptions<UserFormStepRow> equityStepColumns(const UserFormFeeStepCells& cells) {
    QList<StepColumn> out = leadColumns(cells, 170);
    out << StepColumn{
        .column = {QStringLiteral("brokerageType"), QStringLiteral("BROKERAGE TYPE"), 130},
        .cell = [](const UserFormStepRow&) { return CellContent::textCell(QStringLiteral("Turnover Wise")); }};
    // Read by the index of `fieldKeys` below, so the titles must keep its order and have at least
    // as many entries.
    const QStringList titles{QStringLiteral("INTRADAY\nBROKERAGE (\u20b9/Cr)"),
                             QStringLiteral("CARRY FORWARD\nBROKERAGE (\u20b9/Cr)"),
                             QStringLiteral("INTEREST\n(PER MONTH)"), QStringLiteral("INTEREST\nSTART DAY")};
    const QStringList& fields = UserFormStateEquityGetters::fieldKeys();
    for (int i = 0; i < fields.size(); ++i) {
        StepColumn field = blankColumn({fields.at(i), titles.at(i), 150});
        // Without a field editor the columns stay blank. `i` is captured by value, so each
        // column's editor keeps its own field index after the loop has moved on.
        if (cells.fieldEditor)
            field.column.editor = {
                .make = [make = cells.fieldEditor, i](const QString& rowKey,
                                                      QWidget* parent) { return make(rowKey, i, parent); },
                .refresh =
                    [refresh = cells.fieldRefresh, i](const QString& rowKey, QWidget* editor) {
                        if (refresh)
                            refresh(rowKey, i, editor);
                    }};
        out << std::move(field);
    }
    return sortedByName(std::move(out), cells);
}

TableColumnDescriptions<UserFormStepRow> clientBrokerStepColumns(const UserFormFeeStepCells& cells) {
    QList<StepColumn> out = leadColumns(cells, 220);
    out << StepColumn{.column = {.id = QStringLiteral("broker"),
                                 .label = QStringLiteral("BROKER FEE"),
                                 .width = 260,
                                 .editor = cells.feeEditor},
                      .cell = [shows = cells.showsFee](const UserFormStepRow& row) {
                          // Blank text lies under the fee editor. `shows` is called unchecked, and
                          // an empty std::function throws, so this table needs `showsFee` set.
                          return CellContent::textCell(shows(row.key) ? QString() : QStringLiteral("-"));
                      }};
    return sortedByName(std::move(out), cells);
}

} // namespace brakenvale
