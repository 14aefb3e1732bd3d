/*
 * Builds the shared parts of table-based wizard steps: the page frame, the table host, the cell
 * editors, the search line and the tick column. The page and the table each sit in a stack whose
 * first entry is a "Loading..." label, so that label shows until the caller switches the stack.
 * Rows carry only a string key; sort values and cell contents come from functions handed in with
 * the rows, so the data itself stays with the step. Filling a table clears its editors, sets
 * columns and rows, then places the editors again, while a mere change of state goes through the
 * repaint and tick refresh helpers.
 */
#include "features/user_wizard/presentation/desktop/user_form_step_table.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/table/table_cell_editors.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/user_wizard/presentation/desktop/user_form_step_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

// Draws up to three stacked lines: the name, then the hint, then the mark. Empty hint or mark
// lines take no space, so the rest share the height equally. Each line is elided to the box width
// instead of running into the next cell.
void paintUserFormStepNameCell(QPainter& painter, const QRectF& rect, const QString& name, bool link,
                               const QString& hint, const QString& mark, const QColor& linkColour,
                               const QColor& textColour, const QColor& mutedColour, const QColor& markColour) {
    painter.save();
    const QRectF box = rect.adjusted(6, 4, -6, -4);
    // A cell 48 high leaves a box of 40 after the insets; a name with a mark but no hint gives 2
    // lines of 20 each, and a hint as well would give 3 lines of about 13.3.
    const int lines = 1 + (hint.isEmpty() ? 0 : 1) + (mark.isEmpty() ? 0 : 1);
    const double lineHeight = box.height() / lines;
    QFont font = painter.font();
    font.setWeight(QFont::DemiBold);
    font.setUnderline(link);
    painter.setFont(font);
    painter.setPen(link ? linkColour : textColour);
    double top = box.top();
    const QFontMetricsF metrics(font);
    painter.drawText(QRectF(box.left(), top, box.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(name, Qt::ElideRight, box.width()));
    top += lineHeight;
    QFont small = font;
    small.setUnderline(false);
    small.setWeight(QFont::Normal);
    // A font sized in pixels reports a point size of -1, so the lower bound of 7 also keeps the
    // size valid in that case.
    small.setPointSizeF(std::max(7.0, font.pointSizeF() - 2));
    painter.setFont(small);
    const QFontMetricsF smallMetrics(small);
    if (!hint.isEmpty()) {
        painter.setPen(mutedColour);
        painter.drawText(QRectF(box.left(), top, box.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         smallMetrics.elidedText(hint, Qt::ElideRight, box.width()));
        top += lineHeight;
    }
    // `top` has moved past the hint only if there was one, so a mark without a hint is drawn
    // directly under the name.
    if (!mark.isEmpty()) {
        painter.setPen(markColour);
        painter.drawText(QRectF(box.left(), top, box.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         smallMetrics.elidedText(mark, Qt::ElideRight, box.width()));
    }
    painter.restore();
}

} // namespace

// The colours are read from the palette here and copied into the painter function, so a cell built
// before a theme change keeps its old colours until it is built again. `tapName` must be callable
// when the name is a link, and `tapMark` when there is a mark, because calling an empty
// std::function throws.
CellContent userFormStepNameCell(const QWidget* themed, const UserFormStepNameCell& shown,
                                 std::function<void()> tapName, std::function<void()> tapMark) {
    const ThemePalette& palette = ThemePalette::of(themed);
    const QColor link = palette.role(VisualRole::accentText);
    const QColor text = palette.role(VisualRole::text);
    const QColor muted = palette.role(VisualRole::mutedText);
    CellContent cell = CellContent::customCell(
        [shown, link, text, muted](QPainter& painter, const QRectF& rect, bool) {
            paintUserFormStepNameCell(painter, rect, shown.name, shown.link, shown.hint, shown.mark, link, text, muted,
                                      link);
        },
        QStringList{shown.name, shown.hint, shown.mark}.join(u' ').simplified());
    // The tap is split by height alone: with `markFrom` 0.75 in a cell 60 high, a tap below y 45
    // goes to the mark and one at 45 or above to the name. The painter does not use `markFrom`, so
    // the caller has to choose a fraction that matches the lines drawn.
    cell.onTapAt = [marked = !shown.mark.isEmpty(), link = shown.link, markFrom = shown.markFrom,
                    tapName = std::move(tapName), tapMark = std::move(tapMark)](QPointF at, QSizeF size) {
        if (marked && at.y() > size.height() * markFrom)
            tapMark();
        else if (link)
            tapName();
    };
    // The two parts meet at the same height that divides the taps, so both must change together.
    // Without a mark the cell is left undivided.
    if (!shown.mark.isEmpty())
        cell.keyParts = [markFrom = shown.markFrom](QSizeF size) {
            return QList<QRectF>{QRectF(0, 0, size.width(), size.height() * markFrom),
                                 QRectF(0, size.height() * markFrom, size.width(), size.height() * (1 - markFrom))};
        };
    return cell;
}

// The starting value goes in through the constructor, before the connection exists, so building
// the editor does not call `onChange`. The connection ends when `receiver` is destroyed.
QWidget* makeUserFormStepTickEditor(const QString& name, bool ticked, QObject* receiver,
                                    std::function<void(bool)> onChange, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(8, 0, 0, 0);
    auto* check = new AppCheckbox(ticked, {}, holder);
    check->setObjectName(name);
    line->addWidget(check);
    line->addStretch(1);
    QObject::connect(check, &AppCheckbox::changed, receiver, std::move(onChange));
    return holder;
}

// The field becomes a child of `holder` but is not put in a layout here; that is left to the
// caller.
CustomInputField* makeUserFormStepCellField(const QString& name, const InputFormatterList& formatters,
                                            QWidget* holder) {
    CustomInputFieldOptions options;
    options.height = 30;
    options.fillWidth = true;
    options.showErrorText = false;
    options.formatters = formatters;
    auto* field = new CustomInputField(options, holder);
    field->setObjectName(name);
    return field;
}

// Returns the holder to place in the cell and hands the field back through `field`, which must not
// be null. The holder owns the field, so the returned pointer is valid only as long as the holder
// lives.
QWidget* makeUserFormStepCellHolder(const QString& name, const InputFormatterList& formatters, QWidget* parent,
                                    CustomInputField** field) {
    auto* holder = new QWidget(parent);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(4, 0, 8, 0);
    *field = makeUserFormStepCellField(name, formatters, holder);
    line->addWidget(*field);
    return holder;
}

// `step` must not have a layout yet, since the outer one is installed on it here. The caller fills
// `column` and makes `page` current once its data is there.
UserFormStepPage makeUserFormStepPage(QWidget* step, int loadingHeight) {
    auto* outer = new QVBoxLayout(step);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* panel = makeUserFormPanel(step);
    outer->addWidget(panel, 1);
    UserFormStepPage frame;
    frame.stack = new QStackedLayout(panel);
    QLabel* loading = makeUserFormStepCentredLabel(QStringLiteral("Loading..."), panel);
    // A stacked layout takes its minimum size from all its entries, so this height also holds once
    // the page has replaced the label.
    loading->setMinimumHeight(loadingHeight);
    frame.stack->addWidget(loading);
    frame.page = new QWidget(panel);
    frame.stack->addWidget(frame.page);
    frame.column = new QVBoxLayout(frame.page);
    frame.column->setContentsMargins(16, 16, 16, 16);
    frame.column->setSpacing(10);
    return frame;
}

// `onLoadMore` is not tied to a receiver object, so whatever it captures has to outlive the table.
UserFormStepTableHost makeUserFormStepTable(QWidget* parent, const QString& name, const QString& emptyMessage,
                                            double rowHeight, std::function<void()> onLoadMore) {
    UserFormStepTableHost frame;
    frame.host = new QWidget(parent);
    frame.stack = new QStackedLayout(frame.host);
    frame.stack->addWidget(makeUserFormStepCentredLabel(QStringLiteral("Loading..."), frame.host));
    ViewDataTableOptions options;
    options.emptyMessage = emptyMessage;
    options.rowHeight = rowHeight;
    options.enableRowInteraction = false;
    options.fillAvailableWidth = true;
    options.onLoadMore = std::move(onLoadMore);
    frame.table = new ViewDataTable(options, frame.host);
    frame.table->setObjectName(name);
    frame.stack->addWidget(frame.table);
    return frame;
}

// The button is created without text; the caller sets it.
QPushButton* makeUserFormStepBackLink(const QString& name, QWidget* parent, QObject* receiver,
                                      std::function<void()> onClick) {
    auto* link = new QPushButton(parent);
    link->setObjectName(name);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    QObject::connect(link, &QPushButton::clicked, receiver, std::move(onClick));
    return link;
}

// `changed` receives the text trimmed and in lower case, so " Gold " arrives as "gold" and blanks
// as an empty string. The caller must compare it with lower-case text.
CustomInputField* makeUserFormStepSearch(const QString& hint, const QString& name, QWidget* parent, QObject* receiver,
                                         std::function<void(const QString& query)> changed) {
    CustomInputFieldOptions options;
    options.hint = hint;
    options.width = 180;
    options.height = 36;
    options.prefixIconAsset = QStringLiteral("assets/desktop/icons/market/search.svg");
    auto* search = new CustomInputField(options, parent);
    search->setObjectName(name);
    QObject::connect(search, &CustomInputField::changed, receiver,
                     [changed = std::move(changed)](const QString& text) { changed(text.trimmed().toLower()); });
    return search;
}

// `lead` may be null; otherwise it must not already belong to another layout. The returned line
// has no parent until the caller adds it to one.
QHBoxLayout* makeUserFormStepSearchLine(QLayout* lead, QLabel* recordCount, QWidget* search) {
    auto* line = new QHBoxLayout;
    if (lead)
        line->addLayout(lead);
    line->addStretch(1);
    line->addWidget(recordCount);
    line->addSpacing(12);
    line->addWidget(search);
    return line;
}

QLabel* makeUserFormStepCentredLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// An empty list counts as not all ticked, so the header box of an empty table stays clear. After
// the first unticked row `selected` is no longer called.
bool allUserFormStepRowsTicked(const QStringList& rows, const std::function<bool(const QString&)>& selected) {
    bool all = !rows.isEmpty();
    for (const QString& row : rows)
        all = all && selected(row);
    return all;
}

// `allTicked` is asked at each paint of the header and its answer is not stored, so the header has
// to be repainted after a tick changes.
ViewTableColumn userFormStepTickColumn(std::function<bool()> allTicked, std::function<void()> tap) {
    ViewTableColumn tick{QStringLiteral("checkbox"), QString(), 44};
    tick.sortable = false;
    tick.headerContent =
        HeaderContent{[allTicked](QPainter& painter, const QRectF& cell, bool dark) {
                          TableSelectionCheckbox::paintOnHeader(painter, cell, allTicked() ? 1.0 : 0.0, dark);
                      },
                      std::move(tap)};
    return tick;
}

// The order matters: the editors of the old rows are cleared before the columns and rows are
// replaced, and placed only once the new ones are in the table. A `rowKey` set by the caller is
// overwritten.
void setUserFormStepTableRows(ViewDataTable& table, TableCellEditors& editors, const QList<ViewTableColumn>& columns,
                              const QStringList& rows, UserFormStepRowFunctions functions, quint64 generation) {
    std::vector<UserFormStepRow> tableRows;
    tableRows.reserve(std::size_t(rows.size()));
    for (const QString& row : rows)
        tableRows.push_back({row});
    functions.rowKey = [](const UserFormStepRow& row) { return row.key; };
    editors.clear();
    table.setColumns(columns);
    table.setRows(std::make_shared<TableRows<UserFormStepRow>>(std::move(tableRows), std::move(functions)), generation);
    editors.place();
}

// Both functions hold their own copy of `description`, because they live on in the table's rows
// after this call has returned.
void setUserFormStepTableRows(ViewDataTable& table, TableCellEditors& editors,
                              const TableColumnDescriptions<UserFormStepRow>& description, const QStringList& rows,
                              quint64 generation) {
    UserFormStepRowFunctions functions;
    functions.sortValue = [description](const UserFormStepRow& row, const QString& id) {
        return description.sortKey(row, id);
    };
    functions.cellBuilder = [description](const UserFormStepRow& row, const ViewTableColumn& column) {
        return description.cell(row, column);
    };
    setUserFormStepTableRows(table, editors, description.columns(), rows, std::move(functions), generation);
}

// Refreshes rows 0 to `count` - 1 without replacing them or touching the editors; a count of 3
// gives 0, 1 and 2. The header is updated too, since its tick depends on the rows.
void repaintUserFormStepTableRows(ViewDataTable& table, int count) {
    QList<int> all;
    all.reserve(count);
    for (int i = 0; i < count; ++i)
        all.append(i);
    table.updateRows(all);
    table.header().update();
}

// `editor` must not be null. One that holds no checkbox is left as it is.
void refreshUserFormStepTick(QWidget* editor, bool ticked) {
    if (auto* check = editor->findChild<AppCheckbox*>())
        check->setValue(ticked);
}

// Finds the control inside a cell's holder, with a checkbox taking precedence over an input field.
// The result is null for a null holder or one with neither, so callers must check it.
QWidget* userFormStepCellEditor(QWidget* holder) {
    if (!holder)
        return nullptr;
    if (auto* tick = holder->findChild<AppCheckbox*>())
        return tick;
    return holder->findChild<CustomInputField*>();
}

} // namespace brakenvale
