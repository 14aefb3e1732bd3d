/*
 * Turns key presses on the page into order dialogs, navigation, spacer edits, clipboard events and
 * type-ahead selection. keyPressEvent tests the keys in a fixed order: first those that need no
 * loaded data, then Space, delete, the Ctrl combinations and finally plain characters. The first
 * match ends the handling, so moving a branch can change what a key does. Changes to the list are
 * sent to the bloc as events, and nothing here edits the loaded data directly. Keys are left alone
 * while an editable text field has the focus.
 */
#include "features/market_watch/presentation/desktop/page/market_watch_page.h"

#include "features/market_watch/presentation/market_watch_bloc.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace brakenvale {

namespace {

// The text is compared as well as the key code, so a layout or keypad that yields the character
// under another code still matches.
bool isKey(const QKeyEvent* event, Qt::Key key, const char* character) {
    return event->key() == key || event->text() == QLatin1String(character);
}

} // namespace

// Keys ---------------------------------------------------------------------------------------

bool MarketWatchPage::isEditableTextFocused() const {
    // Focus may sit on a child inside an editor, so the parents are walked too. The nearest editor
    // decides: a read-only line edit ends the walk with false, and page keys keep working there.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* line = qobject_cast<QLineEdit*>(w))
            return !line->isReadOnly();
        if (auto* text = qobject_cast<QTextEdit*>(w))
            return !text->isReadOnly();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            return !plain->isReadOnly();
        if (qobject_cast<QAbstractSpinBox*>(w))
            return true;
    }
    return false;
}

bool MarketWatchPage::event(QEvent* event) {
    // Escape is the window's shortcut; the page only closes its menu on the way and lets the
    // shortcut act as well.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The event isn't accepted here, since accepting a shortcut override would keep the
        // window's Escape shortcut from firing.
        if (key->key() == Qt::Key_Escape && m_menuPos && !isEditableTextFocused())
            closeContextMenu();
    }
    return QWidget::event(event);
}

void MarketWatchPage::keyPressEvent(QKeyEvent* event) {
    // Marks nothing as handled for the focus system: every key is ignored afterwards.
    event->ignore();
    const int key = event->key();
    // Holding a key must not open dialogs or add spacers over and over; only Delete and Backspace
    // repeat, so holding one keeps deleting.
    if (event->isAutoRepeat() && key != Qt::Key_Delete && key != Qt::Key_Backspace)
        return;
    if (isEditableTextFocused())
        return;
    if (key == Qt::Key_Escape) {
        closeContextMenu();
        return;
    }
    if (key == Qt::Key_F1) {
        if (canOpenMarketTrade())
            openPlaceOrderDialog();
        return;
    }
    // F2 is the sell key, as the shortcut card, the depth board and the ticket have it.
    if (key == Qt::Key_F2) {
        if (canOpenMarketTrade())
            openSellOrderDialog();
        return;
    }
    // "=" counts as plus, because on many keyboards it is the same key without Shift.
    if (isKey(event, Qt::Key_Plus, "+") || event->text() == QLatin1String("=")) {
        if (canOpenMarketTrade())
            openBuyOrderDialog();
        return;
    }
    if (isKey(event, Qt::Key_Minus, "-")) {
        if (canOpenMarketTrade())
            openSellOrderDialog();
        return;
    }
    auto route = [this](const char* name) {
        if (m_context.replaceRoute)
            m_context.replaceRoute(QString::fromLatin1(name));
    };
    switch (key) {
    case Qt::Key_F3:
        route("/pending_order-orders");
        return;
    case Qt::Key_F5:
        openMarketDepthDialog();
        return;
    case Qt::Key_F6:
        route("/net-position");
        return;
    case Qt::Key_F8:
        route("/trades");
        return;
    case Qt::Key_F9:
        route("/deals");
        return;
    case Qt::Key_F10:
        if (m_context.openMessages)
            m_context.openMessages(this);
        return;
    default:
        break;
    }
    // Everything below works on rows, so without loaded data the remaining keys do nothing.
    const MarketWatchData* loaded = currentLoaded();
    if (!loaded)
        return;
    if (key == Qt::Key_Space) {
        insertSpacer(*loaded);
        return;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // With Ctrl held, these two keys fall through to the Ctrl branch, which has no case for them,
    // so nothing is deleted.
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && !ctrl) {
        if (loaded->selectedItemId)
            deleteSelectedRow(*loaded->selectedItemId, *loaded);
        return;
    }
    if (ctrl) {
        handleCtrlShortcut(event, resolveSelectedMarketWatchItem(*loaded));
        return;
    }
    handleTypeAheadKey(event, *loaded);
}

void MarketWatchPage::insertSpacer(const MarketWatchData& loaded) {
    // Without a selection, Space only selects the first row and adds no spacer; a second press,
    // once that selection is in the state, adds one.
    if (!loaded.selectedItemId) {
        if (!loaded.filteredItems.isEmpty())
            m_context.bloc->add(SelectMarketItemEvent{loaded.filteredItems.first().id, 0});
        return;
    }
    const QString id = *loaded.selectedItemId;
    // The event carries the new total: a row with 2 spacers sends 3, and a row with no entry sends
    // 1.
    m_context.bloc->add(UpdateSpacerEvent{id, loaded.expandedRowCounts.value(id, 0) + 1});
}

void MarketWatchPage::handleCtrlShortcut(QKeyEvent* event, const std::optional<MarketItem>& row) {
    switch (event->key()) {
    // Cut is the only one of these that needs a selected row; the others are sent whether or not
    // there is one.
    case Qt::Key_X:
        if (row)
            m_context.bloc->add(CutMarketItemEvent{*row});
        break;
    case Qt::Key_V:
        m_context.bloc->add(PasteMarketItemEvent{});
        break;
    case Qt::Key_Z:
        m_context.bloc->add(UndoActionEvent{});
        break;
    case Qt::Key_Y:
        m_context.bloc->add(RedoActionEvent{});
        break;
    case Qt::Key_G:
        m_context.bloc->add(ToggleGridEvent{});
        break;
    default:
        break;
    }
}

// Returns true once the character has been taken as type-ahead input, even when no row matches it.
bool MarketWatchPage::handleTypeAheadKey(QKeyEvent* event, const MarketWatchData& loaded) {
    // The table searches its displayed order first.
    if (m_table && m_table->handleTypeAheadKey(event))
        return true;
    if (event->type() != QEvent::KeyPress)
        return false;
    const std::optional<QString> c = MarketWatchTypeAheadController::characterFromEvent(*event);
    if (!c)
        return false;
    const std::optional<QString> buffer = m_typeAhead.absorbCharacter(*c);
    if (!buffer)
        return false;
    if (loaded.filteredItems.isEmpty())
        return true;
    // The search is told where the selection stands. With no selection, or one that the filter
    // hides, it gets -1.
    int start = -1;
    if (loaded.selectedItemId)
        for (int i = 0; i < loaded.filteredItems.size(); ++i)
            if (loaded.filteredItems[i].id == *loaded.selectedItemId) {
                start = i;
                break;
            }
    const int found = findMarketWatchTypeAheadIndex(loaded.filteredItems, marketWatchRowLabel, *buffer, start);
    if (found < 0)
        return true;
    m_context.bloc->add(SelectMarketItemEvent{loaded.filteredItems[found].id, 0});
    return true;
}

} // namespace brakenvale
