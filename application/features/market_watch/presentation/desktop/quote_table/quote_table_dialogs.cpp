/*
 * Builds the contents of the column arrangement and font dialogs and opens them. Both contents
 * work the same way: a click, drag or key press becomes an event for the bloc, and the widgets are
 * filled again from the bloc's state when it reports a change, so the bloc and not the widgets
 * holds the working choice. Each show function first asks the bloc to load the saved settings,
 * then builds the content, and saves only through the dialog's save callback.
 */
#include "features/market_watch/presentation/desktop/quote_table/quote_table_dialogs.h"

#include "core/widgets/common/plain_label.h"
#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "features/market_watch/presentation/desktop/quote_table/arrange_symbol_bloc.h"
#include "features/market_watch/presentation/desktop/quote_table/quote_table_rows.h"
#include "features/market_watch/presentation/desktop/quote_table/symbol_font_bloc.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

constexpr int kArrangeListMaxHeight = 340;
constexpr int kFontListHeight = 200;

// The rows of the arrangement dialog: a handle, the column's name in its check box. Rows move
// by dragging; the list reports a move as (from, to) counted before the removal. With the
// keyboard on a row's box, Ctrl+Up and Ctrl+Down move the row; the keyboard stays on the box of
// its column however the rows are rebuilt.
class ArrangeSymbolContent : public QWidget {
public:
    ArrangeSymbolContent(ArrangeSymbolBloc& bloc, bool isClient) : m_bloc(bloc), m_isClient(isClient) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_list = new QListWidget(this);
        m_list->setObjectName(QStringLiteral("arrange_symbol_list"));
        m_list->setDragDropMode(QAbstractItemView::InternalMove);
        m_list->setDefaultDropAction(Qt::MoveAction);
        m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_list->setMaximumHeight(kArrangeListMaxHeight);
        layout->addWidget(m_list);
        // The destination is counted with the moved row still in place: dragging row 1 to just
        // below row 3 reports 4.
        connect(m_list->model(), &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex&, int from, int, const QModelIndex&, int to) { moved(from, to); });
        connect(&m_bloc, &StateHolder::stateChanged, this, [this] { rebuild(); });
        rebuild();
    }

    // The working columns as this user may see them, hidden ones included, since their boxes are
    // what switches them back on. For a client the position column can be one that the bloc's own
    // list lacks.
    QList<ColumnItem> displayed() const {
        const auto& columns = m_bloc.state().columns;
        if (m_isClient)
            return TableColumnHelper::ensureNetQtyColumn(columns);
        QList<ColumnItem> out = columns;
        out.removeIf([](const ColumnItem& c) { return c.id == TableColumnHelper::kNetQtyId; });
        return out;
    }

protected:
    // Watches the check boxes of the rows, each known by its object name, so it needs no update
    // when the rows are built anew.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return QWidget::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool up = key->key() == Qt::Key_Up;
        // Arrow keys may carry the keypad modifier, so it is ignored; any other modifier besides
        // Ctrl leaves the key to the box.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier || (!up && key->key() != Qt::Key_Down))
            return QWidget::eventFilter(watched, event);
        const int row = shownIndexOf(watched->objectName());
        if (row < 0)
            return QWidget::eventFilter(watched, event);
        const int target = up ? row - 1 : row + 1;
        // moved() wants the destination counted before the removal, hence one more when going
        // down: row 2 moving down passes 4 and lands at 3.
        if (target >= 0 && target < m_shown.size())
            moved(row, up ? target : target + 1);
        // Taken even at the first or last row, where nothing moves, so that the key does not go on
        // to the box or the list.
        return true;
    }

private:
    int shownIndexOf(const QString& boxName) const {
        for (int i = 0; i < m_shown.size(); ++i)
            if (QStringLiteral("arrange_") + m_shown[i].id == boxName)
                return i;
        return -1;
    }

    // Replaces all rows with new ones made from the bloc's state. The scroll position and the
    // focused box's name are read before clear() and put back once the new rows exist; the flag
    // keeps a nested call, or a move reported meanwhile, from acting on a half-built list.
    void rebuild() {
        if (m_rebuilding)
            return;
        m_rebuilding = true;
        const int offset = m_list->verticalScrollBar()->value();
        // The box with the keyboard is made anew: its column's new box takes it back.
        const QWidget* focused = QApplication::focusWidget();
        const QString focusedBox = focused && m_list->isAncestorOf(focused) ? focused->objectName() : QString();
        m_list->clear();
        m_shown = displayed();
        for (const ColumnItem& c : std::as_const(m_shown)) {
            // The item adds itself to the list, which owns it; setItemWidget below hands over the
            // row widget as well.
            auto* item = new QListWidgetItem(m_list);
            auto* row = new QWidget;
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(6, 2, 6, 2);
            h->addWidget(makePlainLabel(QStringLiteral("\u2261"), PlainLabelOptions{}, row));
            AppCheckboxOptions o;
            o.label = c.name;
            o.activeColor = QColor(0x1F, 0x4A, 0x66);
            auto* box = new AppCheckbox(c.isVisible, o, row);
            box->setObjectName(QStringLiteral("arrange_") + c.id);
            const QString id = c.id;
            const bool visible = c.isVisible;
            // Captures the id and visibility by value, as the loop's column does not outlive this
            // rebuild; `visible` is thus the state before the click.
            connect(box, &AppCheckbox::changed, this, [this, id, visible] { toggle(id, visible); });
            box->installEventFilter(this);
            h->addWidget(box, 1);
            // An item does not take its height from the widget set on it, so the size is passed on
            // by hand.
            item->setSizeHint(row->sizeHint());
            m_list->setItemWidget(item, row);
        }
        m_list->verticalScrollBar()->setValue(offset);
        // Skipped when the keyboard was outside the list, so a rebuild does not pull the focus
        // into it. If the column's row is gone, no box takes the focus.
        for (int i = 0; !focusedBox.isEmpty() && i < m_list->count(); ++i) {
            QWidget* row = m_list->itemWidget(m_list->item(i));
            if (auto* box = row ? row->findChild<AppCheckbox*>(focusedBox) : nullptr) {
                box->setFocus(Qt::OtherFocusReason);
                m_list->scrollToItem(m_list->item(i));
                break;
            }
        }
        m_rebuilding = false;
    }

    void toggle(const QString& id, bool visible) {
        // A refused click sends no event, so the bloc's columns stay as they are.
        if (TableColumnHelper::shouldBlockHide(id, visible)) {
            ToastOptions t;
            t.message = QStringLiteral("Minimum 2 columns are required");
            t.tone = SnackBarTone::error;
            AppToast::show(this, t);
            return;
        }
        m_bloc.add(ToggleColumnEvent{id});
    }

    // The moved id is the displayed column at `from`; the target the one at `to` - 1 when
    // moving down, else at `to`. Both are found in the full list, which may hold the hidden
    // position column that the displayed one lacks.
    void moved(int from, int to) {
        // Row moves during a rebuild are not the user's, and an index outside the displayed
        // columns has no id to look up.
        if (m_rebuilding || from < 0 || from >= m_shown.size())
            return;
        // The index the row ends at once it is taken out: from 1 to 4 gives 3, from 3 to 1 gives
        // 1.
        const int target = from < to ? to - 1 : to;
        if (target < 0 || target >= m_shown.size())
            return;
        const auto& columns = m_bloc.state().columns;
        const auto indexOf = [&](const QString& id) {
            for (int i = 0; i < columns.size(); ++i)
                if (columns[i].id == id)
                    return i;
            return -1;
        };
        const int c = indexOf(m_shown[from].id);
        const int d = indexOf(m_shown[target].id);
        // A displayed column may be absent from the bloc's list, such as a position column added
        // only for display. There is nothing to reorder then, and the rebuild puts the row back.
        if (c < 0 || d < 0) {
            rebuild();
            return;
        }
        // Again counted before the removal. With symbol, a hidden position column, ltp and bid in
        // the full list, dragging symbol below ltp arrives as (0, 2) and is sent as (0, 3).
        m_bloc.add(ReorderColumnEvent{c, c < d ? d + 1 : d});
        // The list has already moved its own row after a drag; building from the state again keeps
        // the two in step even if the bloc reports no change.
        rebuild();
    }

    // Not owned; it is read on key presses and moves, so it must outlive this widget.
    ArrangeSymbolBloc& m_bloc;
    bool m_isClient;
    QListWidget* m_list = nullptr;
    // The columns in the order of the rows now in the list. Row indexes from drags and keys refer
    // to this, not to the bloc's list.
    QList<ColumnItem> m_shown;
    bool m_rebuilding = false;
};

// Three lists side by side: families, styles and sizes; the current choice is filled.
class SymbolFontContent : public QWidget {
public:
    // Clicks only send events; the fill that marks the choice follows from the state change.
    // itemClicked comes from the user's mouse alone, so refilling a list does not send events
    // back.
    explicit SymbolFontContent(SymbolFontBloc& bloc) : m_bloc(bloc) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_family = addColumn(layout, QStringLiteral("Font Family"), QStringLiteral("font_family_list"));
        m_style = addColumn(layout, QStringLiteral("Font Style"), QStringLiteral("font_style_list"));
        m_size = addColumn(layout, QStringLiteral("Font Size"), QStringLiteral("font_size_list"));
        connect(m_family, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* i) { m_bloc.add(SelectFontFamilyEvent{i->text()}); });
        connect(m_style, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* i) { m_bloc.add(SelectFontStyleEvent{i->text()}); });
        connect(m_size, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* i) { m_bloc.add(SelectFontSizeEvent{i->text().toInt()}); });
        connect(&m_bloc, &StateHolder::stateChanged, this, [this] { refresh(); });
        refresh();
    }

private:
    QListWidget* addColumn(QHBoxLayout* layout, const QString& title, const QString& name) {
        auto* column = new QVBoxLayout;
        column->addWidget(makePlainLabel(title, PlainLabelOptions{}, this));
        auto* list = new QListWidget(this);
        list->setObjectName(name);
        list->setFixedHeight(kFontListHeight);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        list->setCursor(Qt::PointingHandCursor);
        column->addWidget(list);
        layout->addLayout(column, 1);
        return list;
    }

    // Marks the choice by the item's colours and not by the list's selection, which clear() drops.
    // A choice that is not among the entries leaves no entry marked.
    static void fill(QListWidget* list, const QStringList& entries, const QString& chosen) {
        const int offset = list->verticalScrollBar()->value();
        list->clear();
        for (const QString& e : entries) {
            auto* item = new QListWidgetItem(e, list);
            if (e == chosen) {
                item->setBackground(QColor(0x1F, 0x4A, 0x66));
                item->setForeground(Qt::white);
            }
        }
        // Keeps the list where the user had scrolled it, as each pick refills it.
        list->verticalScrollBar()->setValue(offset);
    }

    void refresh() {
        const auto& s = m_bloc.state();
        fill(m_family, s.fontFamilies, s.selectedFontFamily);
        fill(m_style, s.fontStyles, s.selectedFontStyle);
        QStringList sizes;
        for (int n : s.fontSizes)
            sizes << QString::number(n);
        // Sizes are formatted the same way in the list and as the choice, so the texts match, and
        // a clicked one reads back with toInt.
        fill(m_size, sizes, QString::number(s.selectedFontSize));
    }

    SymbolFontBloc& m_bloc;
    QListWidget* m_family = nullptr;
    QListWidget* m_style = nullptr;
    QListWidget* m_size = nullptr;
};

} // namespace

CommonDialog* ArrangeSymbolDialog::show(QWidget* context, ArrangeSymbolBloc& bloc, bool isClient) {
    // The content listens for state changes from its construction, so a load that completes only
    // later still reaches its rows.
    bloc.add(LoadColumnsEvent{});
    CommonDialogOptions o;
    o.title = QStringLiteral("Arrange Symbols");
    o.width = 250;
    o.content = new ArrangeSymbolContent(bloc, isClient);
    // The callback can outlive the bloc; the pointer then turns null and saving does nothing.
    QPointer<ArrangeSymbolBloc> holder(&bloc);
    o.onSave = [holder] {
        if (holder)
            holder->add(SaveColumnsEvent{});
    };
    o.duplicateKey = QStringLiteral("arrange_symbols");
    o.preventDuplicate = true;
    return CommonDialog::show(context, std::move(o));
}

CommonDialog* SymbolFontDialog::show(QWidget* context, SymbolFontBloc& bloc) {
    bloc.add(LoadFontSettingsEvent{});
    CommonDialogOptions o;
    o.title = QStringLiteral("Symbol Font");
    o.width = 500;
    o.content = new SymbolFontContent(bloc);
    QPointer<SymbolFontBloc> holder(&bloc);
    o.onSave = [holder] {
        if (holder)
            holder->add(SaveFontSettingsEvent{});
    };
    // Picks change the bloc's state at once, so cancelling has to load the saved settings again to
    // undo them.
    o.onCancel = [holder] {
        if (holder)
            holder->add(LoadFontSettingsEvent{});
    };
    o.duplicateKey = QStringLiteral("symbol_font");
    o.preventDuplicate = true;
    return CommonDialog::show(context, std::move(o));
}

} // namespace brakenvale
