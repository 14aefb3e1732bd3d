#pragma once

#include "core/widgets/desktop/table/cell_content.h"
#include "core/widgets/desktop/table/view_table_column.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace brakenvale {

class ViewDataTableModel;

// A value the table sorts by: numbers numerically (-0 equals 0, NaN after every number),
// texts by character codes, date-times chronologically. Values of different kinds order by
// kind (none first). Orders of many rows are made by sortedItemIds (sort_order.h).
using SortValue = std::variant<std::monostate, qint64, double, QString, QDateTime>;
bool sortValueLess(const SortValue& a, const SortValue& b);

// The rows of one table as the model sees them: opaque, addressed by a slot (for a plain
// list, the row's index in the screen's order), described by the screen's functions. The
// table never changes them. A keyed live list (LiveTableRows) may leave slots free and
// filter rows out; a plain list has neither.
class TableRowSource {
public:
    virtual ~TableRowSource() = default;
    // Number of slots (the highest slot plus one).
    virtual int rowCount() const = 0;
    // Whether `slot` holds a row (a freed slot of a live list does not).
    virtual bool hasRow(int /*slot*/) const { return true; }
    // Whether the row passes the list's filter (shown at all).
    virtual bool accepts(int /*slot*/) const { return true; }
    // Slot of the row with `key`, -1 when none; -2 when the source keeps no index (then the
    // model searches its rows).
    virtual int slotOfKey(const QString& /*key*/) const { return -2; }
    // Arrival order of the row in `slot`: the order of an unsorted table and of equal sort
    // values. A plain list's rows arrive in their index order.
    virtual qint64 arrivalOrder(int slot) const { return slot; }
    // `model` starts (or stops) showing this list. A live list reports its changes to the
    // model that shows it.
    virtual void attachModel(ViewDataTableModel* /*model*/, bool /*attached*/) const {}
    virtual QString rowKey(int row) const = 0;
    virtual CellContent cell(int row, const ViewTableColumn& column) const = 0;
    // Whether the last change reported of the row may have changed its cell in `column`; a
    // source that knows which cells a change touched spares the model building the others
    // again to compare them.
    virtual bool cellMayHaveChanged(int /*row*/, const ViewTableColumn& /*column*/) const { return true; }
    virtual bool hasSortValue() const { return false; }
    virtual SortValue sortValue(int /*row*/, const QString& /*columnId*/) const { return {}; }
    virtual bool hasFitText() const { return false; }
    virtual QString fitText(int /*row*/, const ViewTableColumn& /*column*/) const { return {}; }
    // Background of a row that overrides selection and hover; `displayIndex` is its place on screen.
    virtual std::optional<QColor> rowColor(int /*row*/, int /*displayIndex*/) const { return std::nullopt; }
};

// What the screen's functions say of one row, for a typed row source: `Typed` reads the row of
// a slot with `row(slot)` and holds the functions in `functions()` (the row's key and cell
// builder, and its sort value, fitting text and colour where the screen gives them).
template <class Typed, class Base>
class RowsDescribedBy : public Base {
public:
    using Base::Base;

    QString rowKey(int slot) const override { return fn().rowKey(typed().row(slot)); }
    CellContent cell(int slot, const ViewTableColumn& c) const override {
        return fn().cellBuilder(typed().row(slot), c);
    }
    bool hasSortValue() const override { return bool(fn().sortValue); }
    SortValue sortValue(int slot, const QString& id) const override {
        return fn().sortValue ? fn().sortValue(typed().row(slot), id) : SortValue{};
    }
    bool hasFitText() const override { return bool(fn().fitText); }
    QString fitText(int slot, const ViewTableColumn& c) const override {
        return fn().fitText ? fn().fitText(typed().row(slot), c) : QString();
    }
    std::optional<QColor> rowColor(int slot, int displayIndex) const override {
        return fn().rowColor ? fn().rowColor(typed().row(slot), displayIndex) : std::nullopt;
    }

private:
    const Typed& typed() const { return static_cast<const Typed&>(*this); }
    const auto& fn() const { return typed().functions(); }
};

// The typed side: a screen's rows with its cell builder and optional functions.
template <class Row>
class TableRows final : public RowsDescribedBy<TableRows<Row>, TableRowSource> {
public:
    struct Functions {
        std::function<QString(const Row&)> rowKey;
        std::function<CellContent(const Row&, const ViewTableColumn&)> cellBuilder;
        std::function<SortValue(const Row&, const QString&)> sortValue;     // optional
        std::function<QString(const Row&, const ViewTableColumn&)> fitText; // optional
        std::function<std::optional<QColor>(const Row&, int)> rowColor;     // optional
    };

    TableRows(std::vector<Row> rows, Functions functions) : m_rows(std::move(rows)), m_fn(std::move(functions)) {}

    const Row& row(int index) const { return m_rows.at(std::size_t(index)); }
    const std::vector<Row>& rows() const { return m_rows; }
    const Functions& functions() const { return m_fn; }
    // A live change of one row in place; tell the model with `updateRows`.
    void replaceRow(int index, Row row) { m_rows.at(std::size_t(index)) = std::move(row); }

    int rowCount() const override { return int(m_rows.size()); }

private:
    std::vector<Row> m_rows;
    Functions m_fn;
};

} // namespace brakenvale
