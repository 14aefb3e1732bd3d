#pragma once

#include "core/utils/input_formatters.h"
#include "core/widgets/desktop/table/cell_content.h"
#include "core/widgets/desktop/table/table_column_description.h"
#include "core/widgets/desktop/table/table_row_source.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QHBoxLayout;
class QLabel;
class QLayout;
class QObject;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class QWidget;

namespace brakenvale {

class CustomInputField;
class TableCellEditors;
class ViewDataTable;
struct ViewTableColumn;

// The pieces the wizard's table steps (brokerage, equity, client broker) share: one row is one
// key (an exchange or a symbol), the first column is a tick box with a header tick over the
// listed rows, and value fields live only on the rows in view.
struct UserFormStepRow {
    QString key{};
};
using UserFormStepRowFunctions = TableRows<UserFormStepRow>::Functions;

// The name cell of a row: its bold name (a link while it opens a symbol list), an optional small
// line under it and an optional mark (an applied row's) under that.
struct UserFormStepNameCell {
    QString name{};
    bool link = false;
    QString hint{};
    QString mark{};
    // A tap on a marked row below this share of the cell's height is a tap on the mark.
    double markFrom = 0.5;
};
// The cell in the theme of `themed`: a tap on the mark calls `tapMark`, any other tap on a link
// `tapName`.
CellContent userFormStepNameCell(const QWidget* themed, const UserFormStepNameCell& cell, std::function<void()> tapName,
                                 std::function<void()> tapMark);

// A row's tick box, named `name`, calling `onChange` with each change by the person.
QWidget* makeUserFormStepTickEditor(const QString& name, bool ticked, QObject* receiver,
                                    std::function<void(bool)> onChange, QWidget* parent);
// A value field of a row: 30 high, filling its cell, with no inline error text.
CustomInputField* makeUserFormStepCellField(const QString& name, const InputFormatterList& formatters, QWidget* holder);
// A cell holding one such field, inset 4 at the left and 8 at the right; `*field` is the field.
QWidget* makeUserFormStepCellHolder(const QString& name, const InputFormatterList& formatters, QWidget* parent,
                                    CustomInputField** field);
// The frame of a table step: a bordered panel filling the step whose first page is "Loading..."
// (at least `loadingHeight` high) and whose second is the step's column.
struct UserFormStepPage {
    QStackedLayout* stack = nullptr;
    QWidget* page = nullptr;
    QVBoxLayout* column = nullptr;
};
UserFormStepPage makeUserFormStepPage(QWidget* step, int loadingHeight);
// The table of a step in a host of its own, whose first page is "Loading..." (while the step's
// rows are read) and whose second is the table, named `name`: rows `rowHeight` high that take
// no row taps, the card filling the width, `emptyMessage` with no rows, `onLoadMore` (when set)
// near the end. The step sizes the host and may add further pages.
struct UserFormStepTableHost {
    QWidget* host = nullptr;
    QStackedLayout* stack = nullptr;
    ViewDataTable* table = nullptr;
};
UserFormStepTableHost makeUserFormStepTable(QWidget* parent, const QString& name, const QString& emptyMessage,
                                            double rowHeight, std::function<void()> onLoadMore = {});
// The flat link back from a symbol list, named `name`, calling `onClick` with each click.
QPushButton* makeUserFormStepBackLink(const QString& name, QWidget* parent, QObject* receiver,
                                      std::function<void()> onClick);
// The search box above a step's table (180 wide, with the search icon), named `name`; each edit
// calls `changed` with its text trimmed and in lower case.
CustomInputField* makeUserFormStepSearch(const QString& hint, const QString& name, QWidget* parent, QObject* receiver,
                                         std::function<void(const QString& query)> changed);
// The line over a step's table: `lead` at its left when given, the record count and the search
// at its right.
QHBoxLayout* makeUserFormStepSearchLine(QLayout* lead, QLabel* recordCount, QWidget* search);
// A centred, wrapping message (a loading or empty text in place of a table).
QLabel* makeUserFormStepCentredLabel(const QString& text, QWidget* parent);

// True when there are rows and `selected` holds for each.
bool allUserFormStepRowsTicked(const QStringList& rows, const std::function<bool(const QString&)>& selected);
// The tick column: its header is ticked while `allTicked`, a tap on it calls `tap`.
ViewTableColumn userFormStepTickColumn(std::function<bool()> allTicked, std::function<void()> tap);

// Hands `rows` to the table afresh with `columns` (the placed editors are made anew).
void setUserFormStepTableRows(ViewDataTable& table, TableCellEditors& editors, const QList<ViewTableColumn>& columns,
                              const QStringList& rows, UserFormStepRowFunctions functions, quint64 generation);
// The same with the columns, cells and sort keys of a step's column description.
void setUserFormStepTableRows(ViewDataTable& table, TableCellEditors& editors,
                              const TableColumnDescriptions<UserFormStepRow>& description, const QStringList& rows,
                              quint64 generation);
// Repaints the `count` rows and the header in place, so that the field being typed in stays.
void repaintUserFormStepTableRows(ViewDataTable& table, int count);

// Sets a placed tick box to `ticked` (nothing when `editor` holds none).
void refreshUserFormStepTick(QWidget* editor, bool ticked);
// The tick box or else the first value field of a placed editor; none when not placed.
QWidget* userFormStepCellEditor(QWidget* holder);

} // namespace brakenvale
