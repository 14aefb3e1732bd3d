#pragma once

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/table/table_row_source.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QColor;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QValidator;
class QVBoxLayout;
class QWidget;

namespace brakenvale {

class TableCellEditors;
class ViewDataTable;
enum class SnackBarTone;

// The outcomes of a settings tab's saves and the toast of the last one. A save that starts takes
// the toast off the screen, so what shows next is that save's own outcome and no earlier success
// stands beside a save still running.
class SaveOutcomeToast {
public:
    // What a loaded state says that the tab has not reacted to yet.
    struct News {
        bool error = false;   // a save's failure message
        bool success = false; // a save's success message
        bool ended = false;   // a save that ran has ended
    };
    // Called with every loaded state the tab renders. A message is news when it differs from the
    // one seen last, or when the tab showed no loaded state in between.
    News look(QWidget* tab, bool updating, const std::optional<QString>& error, const std::optional<QString>& success);
    // Called when the tab shows no loaded state.
    void unloaded() { m_loaded = false; }
    void show(QWidget* tab, const QString& message, SnackBarTone tone);

private:
    // Dismisses the tab's toast while it still shows the last outcome.
    void saveStarted(QWidget* tab);

    QString m_shown; // the last outcome this tab put on screen
    std::optional<QString> m_lastError;
    std::optional<QString> m_lastSuccess;
    bool m_loaded = false;
    bool m_updating = false;
};

// One persistent line editor per cell key (a prefix and the row id), so a redraw never takes
// the text or the cursor from the person typing: `show` sets the text only when it differs
// from the row's value, and a reset drops every editor so each starts again from its row.
class UserSettingsCellEditors {
public:
    // The editor of `key`, created under `parent` on first use.
    QLineEdit* editor(const QString& key, QWidget* parent);
    // Puts `text` into the editor unless it already reads so.
    static void show(QLineEdit* editor, const QString& text);
    void clear();
    qsizetype size() const { return m_editors.size(); }

private:
    QHash<QString, QPointer<QLineEdit>> m_editors;
};

// The small parts the settings tabs of the user details dialog share.
namespace user_settings_tab {

// Takes the focus from whatever inside `tab` holds it, so a reset can drop the cell editors.
void dropFocus(QWidget* tab);
QLineEdit* bulkField(const QString& name, const QString& hint, QWidget* parent);
// Shows a bulk field while the view mode uses it; a hidden one keeps no text, so that an apply
// never sends a value the person can no longer see.
void showBulkField(QLineEdit* field, bool shown);
// Digits only, no leading zero; `percent` also caps at 100.
QValidator* numberValidator(bool percent, QObject* parent);
QLabel* plainText(const QString& text, QWidget* parent);
// A centred, wrapping note in `colour` (a theme role's): a loading, failed or empty state in
// place of a tab's or an action dialog's rows.
QLabel* colouredNote(const QString& text, QWidget* parent, VisualRole role);
QPushButton* linkButton(const QString& text, QWidget* parent);
// A line editor of a table cell named `key`, in a holder that centres it in the row.
QWidget* cellField(const QString& key, bool percent, QWidget* parent, QLineEdit** field);
// A row's tick box named `name`, drawn as the tables' selection boxes and centred in its cell,
// which takes the click; `clicked` takes each click by the person. A click that ends an edit in
// one of `parent`'s fields ticks the row.
QWidget* cellTick(const QString& name, QWidget* parent, QObject* receiver, std::function<void(bool on)> clicked);
// The table of a tab's editable rows: rows 52 high that a tap does not select, filling the width,
// and at least 360 high, as the dialog sizes its tab to what the tab asks for.
ViewDataTable* editableRowsTable(const QString& name, QWidget* parent);

// The line over a tab's rows while one exchange's symbols are open: the "\u2190" link (named
// `name`) that calls `back`, and the title beside it.
struct BackRow {
    QWidget* row = nullptr;
    QLabel* title = nullptr;
};
BackRow addBackRow(QWidget* tab, QVBoxLayout* layout, const QString& name, std::function<void()> back);

// The empty box of a toolbar that `showViewModes` fills.
QWidget* viewModesBox(QWidget* parent);

// The search field of a tab's toolbar, named `name` and 200 wide: every change hands `changed`
// the text trimmed and in lower case, as `rowsNamed` takes it.
QLineEdit* searchField(const QString& name, QWidget* parent, std::function<void(const QString& query)> changed);

// What a tab shows under its toolbar, added to `layout`: the centred note (named `noteName`,
// reading `note` at first) and the table of editable rows (`tableName`), whose cells of the
// columns that have an editor get theirs while their rows are in view.
struct RowsBody {
    QLabel* note = nullptr;
    ViewDataTable* table = nullptr;
    TableCellEditors* editors = nullptr;
};
RowsBody addRowsBody(QWidget* tab, QVBoxLayout* layout, const QString& note, const QString& noteName,
                     const QString& tableName);

// The rows whose name (`nameOf`) holds `query` (already in lower case); every row for no query.
template <class Row, class NameOf>
QList<Row> rowsNamed(const QList<Row>& rows, const QString& query, NameOf nameOf) {
    if (query.isEmpty())
        return rows;
    QList<Row> out;
    for (const Row& row : rows)
        if (nameOf(row).toLower().contains(query))
            out.append(row);
    return out;
}

// After this event round, unless the tab is gone or hidden: drops its cell editors (the focus
// first, with `dropFocusFirst`) and renders it again. `pending` (the tab's own) keeps further
// asks from queueing more.
void scheduleReset(QWidget* tab, bool* pending, bool dropFocusFirst, TableCellEditors* editors,
                   std::function<void()> render);

// Shows the view modes the state offers as a radio group named `name` in `box` (after `caption`
// when there is one), built again only when the modes or the chosen one change (`shownKey` holds
// what is built); a pick calls `chosen` with the mode.
void showViewModes(QWidget* box, QString& shownKey, const QStringList& modes, const QString& current,
                   const QString& caption, const QString& name, std::function<void(const QString& mode)> chosen);

// Sends `event` to the tab's holder once the person confirms `message` under `title`, and only
// while the holder still exists and is open: the dialog may outlive the tab.
template <class Holder, class Event>
void addOnceConfirmed(QWidget* tab, const std::shared_ptr<Holder>& holder, Event event, const QString& message,
                      const QString& title) {
    std::weak_ptr<Holder> weak = holder;
    ConfirmActionDialog::show(
        tab, message,
        [weak, event = std::move(event)] {
            if (auto bloc = weak.lock(); bloc && !bloc->isClosed())
                bloc->add(event);
        },
        title);
}

// Repaints those rows of the table (and its header, whose tick follows them); none: nothing.
void repaintRows(ViewDataTable& table, const QList<int>& rows);

// The rows as drawn, in the same order: makes the look of each row again whose values or selection
// changed (every row, unless `sameInputs`) with `remake(held, row)`, and repaints those that paint
// otherwise.
template <class Look, class Row, class RowOf, class Remake>
void refreshLooks(TableRows<Look>& looks, ViewDataTable& table, const QList<Row>& shown, const QSet<QString>& selected,
                  const QSet<QString>& selectedBefore, bool sameInputs, RowOf rowOf, Remake remake) {
    QList<int> repaint;
    for (int i = 0; i < shown.size(); ++i) {
        const Row& row = shown.at(i);
        const Look& held = looks.row(i);
        const bool selectionMoved = selected.contains(row.id) != selectedBefore.contains(row.id);
        if (sameInputs && !selectionMoved && rowOf(held) == row)
            continue;
        Look next = remake(held, row);
        const bool paints = !next.paintsLike(held);
        looks.replaceRow(i, std::move(next));
        if (paints)
            repaint.append(i);
    }
    repaintRows(table, repaint);
}

// Hands `table` a new list of rows with its columns, the cell editors of the old list dropped.
void handRows(ViewDataTable& table, TableCellEditors& editors, const QList<ViewTableColumn>& columns,
              std::shared_ptr<const TableRowSource> rows, quint64 generation);

// What a tab's table was last handed: its shape (the level, the columns and the rows in order),
// the rows' looks with each row's place among them, and the selection they were drawn with. Only
// a new shape hands the table a new list; otherwise only the rows whose looks changed are made
// again, and those that paint otherwise repaint.
template <class Look>
class DrawnRows {
public:
    const std::vector<Look>& looks() const {
        static const std::vector<Look> none;
        return m_rows ? m_rows->rows() : none;
    }
    // The look of the row keyed `rowKey`, none when no such row is drawn.
    const Look* find(const QString& rowKey) const {
        const auto at = m_indexOf.constFind(rowKey);
        return at == m_indexOf.constEnd() ? nullptr : &m_rows->row(*at);
    }
    // The selection of the redraw under way.
    const QSet<QString>& selected() const { return m_selected; }

    // Starts a redraw of `shown` at `level` (what else decides the columns) with `selected`;
    // true when the shape is new, so that `hand` follows, else `refresh`.
    template <class Row>
    bool begin(const QString& level, const QList<Row>& shown, QSet<QString> selected) {
        QString shape = level;
        shape.reserve(shape.size() + shown.size() * 24);
        for (const Row& row : shown)
            shape += u'|' + row.id;
        m_selectedBefore = std::exchange(m_selected, std::move(selected));
        if (shape == m_shape)
            return false;
        m_shape = std::move(shape);
        return true;
    }
    void hand(ViewDataTable& table, TableCellEditors& editors, const QList<ViewTableColumn>& columns,
              std::vector<Look> looks, typename TableRows<Look>::Functions functions) {
        m_indexOf.clear();
        for (std::size_t i = 0; i < looks.size(); ++i)
            m_indexOf.insert(functions.rowKey(looks[i]), int(i));
        m_rows = std::make_shared<TableRows<Look>>(std::move(looks), std::move(functions));
        handRows(table, editors, columns, m_rows, ++m_generation);
    }
    // `hand` with the functions every settings tab's rows use: keyed by `rowKey`, their cells and
    // sort values from `columns`, a selected row on the selected fill of `paletteOf`'s theme.
    template <class Columns, class RowKey>
    void handSelectable(ViewDataTable& table, TableCellEditors& editors, std::shared_ptr<Columns> columns,
                        std::vector<Look> looks, RowKey rowKey, QWidget* paletteOf) {
        typename TableRows<Look>::Functions functions;
        functions.rowKey = std::move(rowKey);
        functions.sortValue = [columns](const Look& look, const QString& column) {
            return columns->sortKey(look, column);
        };
        functions.rowColor = [paletteOf = QPointer<QWidget>(paletteOf)](const Look& look,
                                                                        int) -> std::optional<QColor> {
            if (!look.selected || !paletteOf)
                return std::nullopt;
            return ThemePalette::of(paletteOf).color(ColorRole::selectedFill);
        };
        functions.cellBuilder = [columns](const Look& look, const ViewTableColumn& column) {
            return columns->cell(look, column);
        };
        hand(table, editors, columns->columns(), std::move(looks), std::move(functions));
    }
    // The same rows: see `refreshLooks`.
    template <class Row, class RowOf, class Remake>
    void refresh(ViewDataTable& table, const QList<Row>& shown, bool sameInputs, RowOf rowOf, Remake remake) {
        if (m_rows)
            refreshLooks(*m_rows, table, shown, m_selected, m_selectedBefore, sameInputs, rowOf, remake);
    }

private:
    QString m_shape;
    QHash<QString, int> m_indexOf;
    QSet<QString> m_selected;
    QSet<QString> m_selectedBefore;
    std::shared_ptr<TableRows<Look>> m_rows;
    quint64 m_generation = 0;
};

} // namespace user_settings_tab

} // namespace brakenvale
