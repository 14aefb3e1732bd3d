/*
 * Provides the widgets and the small pieces of state that tabs with editable rows are put together
 * from. Tick boxes and cell fields are built in holders for the table, and the tick box watches
 * focus changes to learn whether a click also ended an edit. Toasts for saves come from comparing
 * each loaded state with the previous one, so `look` has to see the states in order. Work that
 * destroys cell editors is put off by `scheduleReset` until the current event is done, then drops
 * focus if asked, clears the editors and renders, in that order.
 */
#include "features/user_details/presentation/desktop/user_settings_tab_parts.h"

#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/table/table_cell_editors.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_table_header.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

// A row's tick box, drawn as the tables draw their selection boxes (an outline that reads on a
// row and on a selected row in both themes), taking a click anywhere in its cell. A mouse press
// that takes the focus from a field among `cells` ends that edit and ticks the row, whatever the
// box showed: the edit may have ticked the row already, and that press unticking it would undo
// what the person meant by it. A later click toggles as usual.
class CellTickBox final : public QCheckBox {
public:
    CellTickBox(QWidget* cells, QWidget* parent)
        : QCheckBox(parent), m_cells(cells), m_theme(new ThemeFollower(this, [this] { update(); })) {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // Qt sends `focusInEvent` first and this signal after it, both before the click is
        // completed. So `m_mouseFocus` is already current here, and the result is ready when
        // `nextCheckState` runs. Focus coming from anything but a line edit inside `m_cells`
        // leaves the flag false.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (now != this)
                return;
            auto* field = qobject_cast<QLineEdit*>(old);
            m_endsEdit = m_mouseFocus && field && m_cells && m_cells->isAncestorOf(field);
        });
    }

    QSize sizeHint() const override {
        const int side = int(TableSelectionCheckbox::kSize) + 8;
        return {side, side};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The whole cell counts as the button, where a plain check box takes clicks only around its
    // indicator and label.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    // Runs before `clicked` is emitted, so the signal carries the state set here. If the edit
    // already ticked the box, the click that ended it keeps it ticked and reports true; the flag
    // is then used up, and the next click unticks it.
    void nextCheckState() override {
        const bool tick = m_endsEdit;
        m_endsEdit = false;
        setChecked(tick || !isChecked());
    }
    void focusInEvent(QFocusEvent* event) override {
        // Read by the focus change that follows this event.
        m_mouseFocus = event->reason() == Qt::MouseFocusReason;
        QCheckBox::focusInEvent(event);
    }
    // Once focus has moved on, a later click has nothing to do with the earlier edit and must
    // toggle.
    void focusOutEvent(QFocusEvent* event) override {
        m_endsEdit = false;
        QCheckBox::focusOutEvent(event);
    }
    // A key press makes the next change a plain toggle, so the space bar can untick the box.
    void keyPressEvent(QKeyEvent* event) override {
        m_endsEdit = false;
        QCheckBox::keyPressEvent(event);
    }
    // The base class performs the click inside this call, so the flag may be cleared only
    // afterwards; clearing it first would turn the click that ends an edit into a toggle.
    void mouseReleaseEvent(QMouseEvent* event) override {
        QCheckBox::mouseReleaseEvent(event);
        // A press released off the box ended the edit without a click.
        m_endsEdit = false;
    }
    void paintEvent(QPaintEvent*) override {
        const ThemePalette palette = m_theme->palette();
        QPainter p(this);
        if (!isEnabled())
            p.setOpacity(0.45);
        const QRectF area(rect());
        TableSelectionCheckbox::paint(p, area, isChecked() ? 1.0 : 0.0, palette);
        if (widget_tokens::showsFocusRing(this)) {
            // The ring is a square 4 wider than the box, 2 on each side, centred in the cell
            // because the widget fills all of it.
            const double side = TableSelectionCheckbox::kSize + 4;
            const QRectF ring(area.center().x() - side / 2, area.center().y() - side / 2, side, side);
            widget_tokens::paintFocusRing(p, ring, 6, palette);
        }
    }

private:
    // Guarded, since the cells' parent is not this box's own parent and is looked at from an
    // application-wide signal.
    QPointer<QWidget> m_cells;
    ThemeFollower* m_theme;
    bool m_mouseFocus = false;
    bool m_endsEdit = false;
};

} // namespace

QLineEdit* UserSettingsCellEditors::editor(const QString& key, QWidget* parent) {
    QPointer<QLineEdit>& slot = m_editors[key];
    // The slot is empty on first use and also after the editor was destroyed along with its
    // parent, so a dead editor is replaced under the same key. While one lives, `parent` is
    // ignored and the editor stays where it was made.
    if (!slot) {
        slot = new QLineEdit(parent);
        slot->setObjectName(key);
        slot->setFixedHeight(30);
        slot->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    return slot;
}

void UserSettingsCellEditors::show(QLineEdit* editor, const QString& text) {
    // Setting text moves the cursor to the end and drops the undo history even when the text is
    // equal, hence the comparison. A null editor is ignored.
    if (editor && editor->text() != text)
        editor->setText(text);
}

void UserSettingsCellEditors::clear() {
    // Editors are deleted at once, so this must not be called from a signal of one of them.
    // Entries whose editor is already gone hold null, which `delete` accepts.
    for (const QPointer<QLineEdit>& e : std::as_const(m_editors))
        delete e.data();
    m_editors.clear();
}

void SaveOutcomeToast::saveStarted(QWidget* tab) {
    if (m_shown.isEmpty())
        return;
    // The toast is taken down only if it still reads as this object's last outcome; one with
    // another message stays. The remembered text is dropped either way, so one outcome is
    // dismissed at most once.
    const auto* card = qobject_cast<ModernToastCard*>(AppToast::current(tab));
    if (card && card->options().message == m_shown)
        AppToast::dismiss(tab);
    m_shown.clear();
}

SaveOutcomeToast::News SaveOutcomeToast::look(QWidget* tab, bool updating, const std::optional<QString>& error,
                                              const std::optional<QString>& success) {
    // All comparisons need the values of the previous call, so they come before the members are
    // overwritten. Take idle, running, then idle with success "Saved": the second call dismisses
    // the old toast, the third reports `success` and `ended`, and a fourth with the same state
    // reports nothing. `unloaded` does not touch `m_updating`, so a save that finishes while
    // nothing is loaded still counts as ended at the next loaded state.
    if (updating && !m_updating)
        saveStarted(tab);
    News news;
    news.error = error && (!m_loaded || m_lastError != error);
    news.success = success && (!m_loaded || m_lastSuccess != success);
    news.ended = m_updating && !updating;
    m_lastError = error;
    m_lastSuccess = success;
    m_updating = updating;
    m_loaded = true;
    return news;
}

void SaveOutcomeToast::show(QWidget* tab, const QString& message, SnackBarTone tone) {
    m_shown = message;
    AppToast::show(tab, {.message = message, .tone = tone});
}

namespace user_settings_tab {

void dropFocus(QWidget* tab) {
    // `isAncestorOf` is false for the tab itself, so only focus held by something inside it is
    // dropped.
    if (QWidget* focused = QApplication::focusWidget(); focused && tab->isAncestorOf(focused))
        focused->clearFocus();
}

QLineEdit* bulkField(const QString& name, const QString& hint, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setFixedWidth(140);
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    return field;
}

void showBulkField(QLineEdit* field, bool shown) {
    field->setVisible(shown);
    if (!shown && !field->text().isEmpty())
        field->clear();
}

QValidator* numberValidator(bool percent, QObject* parent) {
    // Both patterns accept an empty field, so a value can be erased. "0", "7" and "100" pass as a
    // percentage, while "07" and "101" do not. Without `percent` the number of digits is
    // unlimited, so whoever parses the text must handle overflow.
    const QString pattern = percent ? QStringLiteral("^(0|[1-9][0-9]?|100)?$") : QStringLiteral("^(0|[1-9][0-9]*)?$");
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

QLabel* plainText(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* colouredNote(const QString& text, QWidget* parent, VisualRole role) {
    QLabel* label = plainText(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // The role, not its colour now: a note still shown when the theme flips takes the new one.
    setTextRole(label, role);
    return label;
}

QPushButton* linkButton(const QString& text, QWidget* parent) {
    auto* link = new QPushButton(text, parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QPushButton{text-align:left;text-decoration:underline;color:%1;border:none;}")
                            .arg(ThemePalette::of(parent).role(VisualRole::accentText).name()));
    return link;
}

BackRow addBackRow(QWidget* tab, QVBoxLayout* layout, const QString& name, std::function<void()> back) {
    BackRow parts;
    parts.row = new QWidget(tab);
    auto* line = new QHBoxLayout(parts.row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* button = linkButton(QStringLiteral("\u2190"), parts.row);
    button->setObjectName(name);
    parts.title = plainText(QString(), parts.row);
    line->addWidget(button);
    line->addWidget(parts.title);
    line->addStretch();
    // With the tab as context, the connection ends when the tab is destroyed and `back` may safely
    // refer to it. The title starts empty and is returned for the caller to fill.
    QObject::connect(button, &QPushButton::clicked, tab, std::move(back));
    layout->addWidget(parts.row);
    return parts;
}

void handRows(ViewDataTable& table, TableCellEditors& editors, const QList<ViewTableColumn>& columns,
              std::shared_ptr<const TableRowSource> rows, quint64 generation) {
    // The editors belong to cells of the old list, so they go before the columns and rows under
    // them are exchanged.
    editors.clear();
    table.setColumns(columns);
    table.setRows(std::move(rows), generation);
}

QWidget* viewModesBox(QWidget* parent) {
    auto* box = new QWidget(parent);
    // `showViewModes` takes this layout from the box without a null check, so a box for it needs
    // one from the start.
    new QHBoxLayout(box);
    box->layout()->setContentsMargins(0, 0, 0, 0);
    return box;
}

QLineEdit* searchField(const QString& name, QWidget* parent, std::function<void(const QString& query)> changed) {
    auto* search = new QLineEdit(parent);
    search->setObjectName(name);
    search->setFixedWidth(200);
    // Typing " Gold " ends in the query "gold". A change in outer spaces or case alone still calls
    // `changed`, with the same query as before.
    QObject::connect(search, &QLineEdit::textChanged, search,
                     [changed = std::move(changed)](const QString& text) { changed(text.trimmed().toLower()); });
    return search;
}

QWidget* cellField(const QString& key, bool percent, QWidget* parent, QLineEdit** field) {
    auto* holder = new QWidget(parent);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(4, 0, 8, 0);
    auto* edit = new QLineEdit(holder);
    edit->setObjectName(key);
    edit->setFixedHeight(30);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setValidator(numberValidator(percent, edit));
    line->addWidget(edit);
    *field = edit;
    return holder;
}

QWidget* cellTick(const QString& name, QWidget* parent, QObject* receiver, std::function<void(bool on)> clicked) {
    auto* holder = new QWidget(parent);
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    // The holder is the Qt parent, but `parent` is what gets searched for edited fields: the row's
    // fields sit beside this holder, not in it.
    auto* check = new CellTickBox(parent, holder);
    check->setObjectName(name);
    line->addWidget(check);
    // `clicked` fires for clicks and not for `setChecked`, so a redraw that sets the tick does not
    // report back as a choice. The connection ends with `receiver`.
    QObject::connect(check, &QCheckBox::clicked, receiver, std::move(clicked));
    return holder;
}

ViewDataTable* editableRowsTable(const QString& name, QWidget* parent) {
    ViewDataTableOptions options;
    options.rowHeight = 52;
    options.enableRowInteraction = false;
    options.fillAvailableWidth = true;
    auto* table = new ViewDataTable(options, parent);
    table->setObjectName(name);
    table->setMinimumHeight(360);
    return table;
}

void scheduleReset(QWidget* tab, bool* pending, bool dropFocusFirst, TableCellEditors* editors,
                   std::function<void()> render) {
    if (*pending)
        return;
    *pending = true;
    QPointer<QWidget> self = tab;
    // The zero timer lets the current event finish first, so an editor whose signal asked for the
    // reset is not deleted inside its own handler. `pending` and `editors` are raw pointers that
    // must live as long as the tab, which is why `self` is tested before either is used. The flag
    // is lowered before the visibility test and before `render`, so a hidden tab can ask again
    // later and `render` can queue another reset.
    QTimer::singleShot(0, tab, [self, pending, dropFocusFirst, editors, render = std::move(render)] {
        if (!self)
            return;
        *pending = false;
        if (!self->isVisible())
            return;
        if (dropFocusFirst)
            dropFocus(self);
        editors->clear();
        render();
    });
}

RowsBody addRowsBody(QWidget* tab, QVBoxLayout* layout, const QString& note, const QString& noteName,
                     const QString& tableName) {
    RowsBody body;
    body.note = plainText(note, tab);
    body.note->setObjectName(noteName);
    body.note->setAlignment(Qt::AlignCenter);
    // Note and table get the same stretch and both start unhidden, so the caller decides which one
    // is seen; a hidden one gives up its space to the other.
    layout->addWidget(body.note, 1);
    body.table = editableRowsTable(tableName, tab);
    layout->addWidget(body.table, 1);
    body.editors = new TableCellEditors(*body.table);
    return body;
}

void repaintRows(ViewDataTable& table, const QList<int>& rows) {
    if (rows.isEmpty())
        return;
    table.updateRows(rows);
    table.header().update();
}

void showViewModes(QWidget* box, QString& shownKey, const QStringList& modes, const QString& current,
                   const QString& caption, const QString& name, std::function<void(const QString& mode)> chosen) {
    // Modes A and B with A chosen give "A|B#A", and choosing B gives "A|B#B", which rebuilds the
    // group. Caption, name and `chosen` are not part of the key: when the key is unchanged, the
    // callback from the last build stays in use.
    const QString key = modes.join(u'|') + u'#' + current;
    if (key == shownKey)
        return;
    shownKey = key;
    QLayout* layout = box->layout();
    // The layout item does not own its widget, so both are deleted; this also removes the caption
    // of the last build.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (modes.isEmpty())
        return;
    if (!caption.isEmpty())
        layout->addWidget(plainText(caption, box));
    QList<RadioOption> options;
    // Value and label are the same string, so the value handed to `chosen` below is the mode
    // itself.
    for (const QString& mode : modes)
        options.append({mode, mode});
    auto* group = new AppRadioGroup(options, current, {}, box);
    group->setObjectName(name);
    QObject::connect(group, &AppRadioGroup::chosen, box,
                     [chosen = std::move(chosen)](const QVariant& value) { chosen(value.toString()); });
    layout->addWidget(group);
}

} // namespace user_settings_tab

} // namespace brakenvale
