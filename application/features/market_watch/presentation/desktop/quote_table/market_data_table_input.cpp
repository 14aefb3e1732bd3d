/*
 * Turns the table's key presses and viewport mouse events into selection, scrolling, menu requests
 * and row dragging. A selection has two halves: the item id, which goes to the bloc as an event
 * and is read back from state, and selectedSubIndex, which is written here directly. Keys enter
 * through handleKey, which tries the Ctrl shortcuts, then the navigation keys, then type-ahead.
 * Mouse events enter through viewportEvent: a left press is remembered, then becomes a drag once
 * the pointer has moved far enough or a tap on release. A drag runs through startDrag, moveDrag
 * and finishDrag in that order, with heights measured from the table's top.
 */
#include "features/market_watch/presentation/desktop/quote_table/market_data_table_impl.h"

namespace brakenvale {

// ----- keys -------------------------------------------------------------------------------------

int MarketDataTable::Impl::selectedIndex() const {
    // The spacers above the first item have an owner id of their own but no place in `shown`, so
    // selecting one gives -1, as does a selected id that is not among the shown items.
    if (!state.selectedItemId || *state.selectedItemId == kQuoteTopOwner)
        return -1;
    for (int i = 0; i < shown.size(); ++i) {
        if (shown[i].id == *state.selectedItemId)
            return i;
    }
    return -1;
}

// Sub-index 0 is the item's own row, and 1 up to spacers(id) are the spacer rows under it. A
// negative index selects without scrolling.
void MarketDataTable::Impl::select(const QString& id, int sub, int index) {
    // Set before the scroll below, which adds this many row heights to the item's top.
    selectedSubIndex = sub;
    bloc.add(SelectMarketItemEvent{id, sub});
    table->view().viewport()->update();
    if (index >= 0)
        scrollToCurrentIndex(index);
}

void MarketDataTable::Impl::selectNext() {
    const int n = int(shown.size());
    if (n == 0)
        return;
    // Down walks an item's spacers before the next item: with two spacers under A, the stops are
    // A/0, A/1, A/2, then B/0. At the last stop nothing changes; there is no wrap to the top.
    const int sel = selectedIndex();
    if (sel < 0)
        select(shown[0].id, 0, 0);
    else if (selectedSubIndex < spacers(shown[sel].id))
        select(shown[sel].id, selectedSubIndex + 1, sel);
    else if (sel < n - 1)
        select(shown[sel + 1].id, 0, sel + 1);
}

void MarketDataTable::Impl::selectPrevious() {
    const int n = int(shown.size());
    if (n == 0)
        return;
    // The mirror of selectNext: an item is entered from below at its last spacer, so Up retraces
    // the stops of Down. With no item selected it starts from the very end of the list.
    const int sel = selectedIndex();
    if (sel < 0)
        select(shown[n - 1].id, spacers(shown[n - 1].id), n - 1);
    else if (selectedSubIndex >= 1)
        select(shown[sel].id, selectedSubIndex - 1, sel);
    else if (sel > 0)
        select(shown[sel - 1].id, spacers(shown[sel - 1].id), sel - 1);
}

void MarketDataTable::Impl::selectFirst() {
    if (!shown.isEmpty())
        select(shown[0].id, 0, 0);
}

void MarketDataTable::Impl::selectLast() {
    if (!shown.isEmpty())
        select(shown.back().id, spacers(shown.back().id), int(shown.size()) - 1);
}

// The standard rule: a row above the viewport comes in with its top at the top, a row below it
// with its bottom at the bottom; a row in view does not scroll.
void MarketDataTable::Impl::scrollToCurrentIndex(int index) {
    if (index < 0 || index >= shown.size())
        return;
    // Rows share one height, so the position is a count of rows. With height 20, one top spacer,
    // earlier items having 0 and 2 spacers, and sub-index 1, the top is 20 + 20 + 60 + 20 = 120.
    double top = rowHeight * spacers(kQuoteTopOwner);
    for (int i = 0; i < index; ++i)
        top += rowHeight * (1 + spacers(shown[i].id));
    top += rowHeight * selectedSubIndex;
    auto* bar = table->view().verticalScrollBar();
    const double viewport = table->view().viewport()->height();
    if (const auto target = table_paging::scrollRangeIntoView(top, top + rowHeight, bar->value(), viewport))
        bar->setValue(int(std::lround(*target)));
}

void MarketDataTable::Impl::scrollHorizontal(int dx) {
    auto* bar = table->view().horizontalScrollBar();
    bar->setValue(std::clamp(bar->value() + dx, 0, bar->maximum()));
}

void MarketDataTable::Impl::onVerticalScroll() {
    if (laterLeft > 0)
        refreshShownQuotes(false); // rows scrolled into view show the latest quotes at once, unflashed
    if (!hasState || state.isLoadingMore || !state.hasMoreItems)
        return;
    const auto* bar = table->view().verticalScrollBar();
    // A maximum of zero means that the rows all fit, so there is no end to scroll towards and no
    // load is requested.
    if (bar->maximum() <= 0 || bar->maximum() - bar->value() > kLoadMoreRemaining)
        return;
    const qint64 t = now();
    // The time is stored when a request goes out, not when one is refused, so continuous scrolling
    // does not keep pushing the next request back.
    if (t - lastLoadMoreAt < kLoadMoreThrottleMs)
        return;
    lastLoadMoreAt = t;
    Q_EMIT q->loadMoreRequested();
}

// Returns true for a key it owns even when there is nothing to act on, so that handleKey stops
// there.
bool MarketDataTable::Impl::clipboardShortcut(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_X: {
        if (!hasState || !state.selectedItemId || *state.selectedItemId == kQuoteTopOwner)
            return true;
        const QString id = *state.selectedItemId;
        // The filtered list is searched first and the full list second, so an item that the filter
        // hides can still be cut. The break keeps an item found in both from being cut twice.
        for (const auto* list : {&state.filteredItems, &state.items}) {
            const auto it = std::find_if(list->begin(), list->end(), [&](const MarketItem& r) { return r.id == id; });
            if (it != list->end()) {
                bloc.add(CutMarketItemEvent{*it});
                break;
            }
        }
        return true;
    }
    case Qt::Key_V:
        Q_EMIT q->pasteRequested();
        return true;
    case Qt::Key_Z:
        bloc.add(UndoActionEvent{});
        return true;
    case Qt::Key_Y:
        bloc.add(RedoActionEvent{});
        return true;
    case Qt::Key_G:
        bloc.add(ToggleGridEvent{});
        return true;
    default:
        return false;
    }
}

bool MarketDataTable::Impl::handleKey(QKeyEvent* e) {
    if (e->type() != QEvent::KeyPress)
        return false;
    // Holding Ctrl+Z undoes one step: repeats skip the shortcuts, and type-ahead refuses them too.
    // A Ctrl combination that is not a shortcut, such as Ctrl+Down, still reaches the navigation
    // keys below.
    if (!e->isAutoRepeat() && (e->modifiers() & Qt::ControlModifier) && clipboardShortcut(e))
        return true;
    switch (e->key()) {
    case Qt::Key_Down:
        selectNext();
        return true;
    case Qt::Key_Up:
        selectPrevious();
        return true;
    case Qt::Key_Home:
        selectFirst();
        return true;
    case Qt::Key_End:
        selectLast();
        return true;
    case Qt::Key_Right:
        scrollHorizontal(100);
        return true;
    case Qt::Key_Left:
        scrollHorizontal(-100);
        return true;
    case Qt::Key_Escape:
        if (e->isAutoRepeat())
            return true;
        if (typeAhead)
            typeAhead->reset();
        return true;
    case Qt::Key_Menu:
        // A repeat is consumed without action, so holding the key asks for one menu.
        if (!e->isAutoRepeat())
            requestMenuFromKeys();
        return true;
    case Qt::Key_F10:
        // Shift+F10 is the menu key's stand-in; F10 alone is the page's messages key.
        if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::ShiftModifier)
            return false;
        if (!e->isAutoRepeat())
            requestMenuFromKeys();
        return true;
    default:
        return typeAheadKey(e);
    }
}

// The menu key on the selected row (the first row when none is): the menu opens under the row,
// as a right click on it would open it.
void MarketDataTable::Impl::requestMenuFromKeys() {
    if (shown.isEmpty())
        return;
    int index = selectedIndex();
    if (index < 0) {
        index = 0;
        // select() scrolls by itself and resets the sub-index to 0, which the position below
        // relies on; an existing selection needs the explicit scroll in the other branch.
        select(shown[0].id, 0, 0);
    } else {
        scrollToCurrentIndex(index);
    }
    double top = rowHeight * spacers(kQuoteTopOwner);
    for (int i = 0; i < index; ++i)
        top += rowHeight * (1 + spacers(shown[i].id));
    top += rowHeight * selectedSubIndex;
    QWidget* viewport = table->view().viewport();
    // The scroll bar is read after the scrolling above, since the row's position in the viewport
    // depends on it.
    const int bottom = int(std::lround(top + rowHeight)) - table->view().verticalScrollBar()->value();
    // The menu point lies a quarter of the width in, up to 160: a width of 400 gives 100, a width
    // of 1000 gives 160. The clamp keeps it within the viewport's height when the row's bottom
    // lies outside.
    const QPoint at(std::min(viewport->width() / 4, 160), std::clamp(bottom, 0, std::max(0, viewport->height())));
    Q_EMIT q->contextMenuRequested(viewport->mapToGlobal(at), true);
}

bool MarketDataTable::Impl::typeAheadKey(QKeyEvent* e) {
    if (!typeAhead || e->isAutoRepeat() ||
        (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) || e->text().isEmpty())
        return false;
    const auto query = typeAhead->absorbCharacter(*e);
    if (!query || shown.isEmpty())
        return false;
    // Both sides of the comparison lose their whitespace and case, so "Ab Cd" and "abcd" match.
    const auto normal = [](QString s) {
        s.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
        return s.simplified().remove(QLatin1Char(' ')).toLower();
    };
    const QString needle = normal(*query);
    // A query of nothing but whitespace would be contained in every candidate, so the key is
    // consumed without a search.
    if (needle.isEmpty())
        return true;
    const int n = int(shown.size());
    const int from = selectedIndex();
    for (int i = 0; i < n; ++i) {
        // The search begins after the selected item and wraps, trying that item last: with 5 items
        // and index 3 selected the order is 4, 0, 1, 2, 3. With none selected it starts at 0.
        const int at = ((from < 0 ? -1 : from) + 1 + i) % n;
        const MarketItem& r = shown[at];
        const QString label = order.displaySymbol(r);
        const QStringList candidates{r.symbol, label, r.title, QString(r.exchange + r.symbol),
                                     QString(r.exchange + QLatin1Char(' ') + r.symbol)};
        for (const QString& candidate : candidates) {
            if (normal(candidate).contains(needle)) {
                select(r.id, 0, at);
                return true;
            }
        }
    }
    // A query without a match still consumes the key and leaves the selection alone.
    return true;
}

// ----- mouse ------------------------------------------------------------------------------------

const QuoteRow* MarketDataTable::Impl::rowAt(const QPoint& pos) const {
    const int r = table->view().rowAt(pos.y());
    if (r < 0)
        return nullptr;
    // The view's row number is a display position, and the model maps it to the slot in the row
    // store. The pointer refers into that store, so callers copy the row before doing work that
    // may change it.
    return &rows->row(table->model().sourceRow(r));
}

void MarketDataTable::Impl::rowTap(const QuoteRow& row) {
    if (row.kind == QuoteRowKind::gap)
        return;
    if (!q->hasFocus())
        q->setFocus(Qt::MouseFocusReason);
    const QString id = row.owner;
    const int sub = row.slot;
    selectedSubIndex = sub;
    bloc.add(SelectMarketItemEvent{id, sub});
    table->view().viewport()->update();
    const qint64 t = now();
    // A double tap is two taps on the same item and sub-index within kDoubleClickMs, timed here
    // rather than taken from Qt's double-click event.
    const bool isDouble = lastTapAt && lastTapId == id && lastTapSubIndex == sub && t - *lastTapAt < kDoubleClickMs;
    lastTapAt = t;
    lastTapId = id;
    lastTapSubIndex = sub;
    if (!isDouble || sub != 0 || id == kQuoteTopOwner)
        return;
    const auto it = std::find_if(state.filteredItems.begin(), state.filteredItems.end(),
                                 [&](const MarketItem& r) { return r.id == id; });
    if (it == state.filteredItems.end())
        return;
    // Forgetting the tap makes a quick third one start a new pair instead of counting as another
    // double tap.
    lastTapAt.reset();
    lastTapId.reset();
    lastTapSubIndex = -1;
    // A copy, because a receiver of the signal may change the list that the iterator points into.
    const MarketItem item = *it;
    Q_EMIT q->itemDoubleTapped(item);
}

void MarketDataTable::Impl::rowRightClick(const QuoteRow& row, const QPoint& global) {
    if (row.kind == QuoteRowKind::gap)
        return;
    const QString id = row.owner;
    const int sub = row.slot;
    Q_EMIT q->contextMenuRequested(global, false);
    selectedSubIndex = sub;
    bloc.add(SelectMarketItemEvent{id, sub});
    table->view().viewport()->update();
}

double MarketDataTable::Impl::viewportTopInArea() const {
    return table->view().mapTo(table, QPoint(0, 0)).y();
}

void MarketDataTable::Impl::startDrag(const QuoteRow& row) {
    if (row.kind == QuoteRowKind::gap || table->header().draggedColumnId())
        return;
    // The drag starts from where the row is displayed now; a key with no display row starts none.
    const int r = table->model().displayRowOfKey(row.key);
    if (r < 0)
        return;
    selectedSubIndex = row.slot;
    bloc.add(SelectMarketItemEvent{row.owner, row.slot});
    const double top = viewportTopInArea() + table->view().rowViewportPosition(r);
    drag.start(row.owner, row.slot, top, table->height(), rowHeight, kQuoteHeaderHeight);
    placeGap();
    dragPreview->setGeometry(0, 0, table->width(), table->height());
    dragPreview->show();
    dragPreview->raise();
    dragPreview->update();
}

void MarketDataTable::Impl::moveDrag(const QPoint& viewportPos) {
    // The pointer comes in viewport coordinates, while the drag and its preview use the table's,
    // header included.
    const double y = viewportTopInArea() + viewportPos.y();
    QuoteDragGeometry g;
    g.pointerY = y;
    // Read again at each move, so scrolling during the drag is taken into account.
    g.scrollOffset = table->view().verticalScrollBar()->value();
    g.headerHeight = viewportTopInArea();
    g.rowHeight = rowHeight;
    g.areaHeight = table->height();
    g.topSpacers = spacers(kQuoteTopOwner);
    const DragOrder& order = dragOrder();
    const auto change = drag.move(g, order.ids, order.spans);
    // The gap is placed again when its position changes, not at each pointer move; the preview
    // repaints on any change.
    if (change.gapChanged)
        placeGap();
    if (change.any)
        dragPreview->update();
}

const MarketDataTable::Impl::DragOrder& MarketDataTable::Impl::dragOrder() {
    // The ids and spans are rebuilt when the list or the spacer counts change. Holding a shared
    // copy in `of` makes the cheap identity test reliable: an edit to `shown` has to detach from
    // it, after which the two no longer share data.
    if (!dragOrderNow.of.isSharedWith(shown) || !(dragOrderNow.spacers == state.expandedRowCounts)) {
        DragOrder next;
        next.of = shown;
        next.spacers = state.expandedRowCounts;
        next.ids.reserve(shown.size());
        next.spans.reserve(shown.size());
        // Iterating through as_const keeps `shown` from detaching, which would copy the list and
        // make the next identity test fail.
        for (const auto& r : std::as_const(shown)) {
            next.ids << r.id;
            next.spans << spacers(r.id);
        }
        letGoOffThreadIfLong(dragOrderNow, std::size_t(dragOrderNow.ids.size()));
        dragOrderNow = std::move(next);
    }
    return dragOrderNow;
}

void MarketDataTable::Impl::finishDrag(const QPoint& viewportPos) {
    const QStringList ids = dragOrder().ids;
    const QuoteRow* target = rowAt(viewportPos);
    const qint64 t = now();
    std::optional<QuoteDragOutcome> outcome;
    // A release over the gap drops there, one over another row drops relative to that row, and one
    // outside the rows leaves no outcome, so the drag ends without a change.
    if (target && target->kind == QuoteRowKind::gap)
        outcome = drag.dropOnGap(ids, t);
    else if (target)
        outcome = drag.dropOnCell(target->kind == QuoteRowKind::topSpacer ? kQuoteTopOwner : target->owner,
                                  target->kind != QuoteRowKind::instrument, target->slot, ids, t);
    // The outcome is worked out first because it needs the live drag and `target`, which points
    // into the row store. The events go out afterwards, when the drag is over.
    endDrag();
    if (!outcome)
        return;
    if (outcome->reorder)
        bloc.add(*outcome->reorder);
    if (outcome->moveSpacer)
        bloc.add(*outcome->moveSpacer);
}

void MarketDataTable::Impl::endDrag() {
    // Without an active drag this does nothing, so it can be called more than once.
    if (!drag.active())
        return;
    drag.end();
    dragPreview->hide();
    placeGap();
}

bool MarketDataTable::Impl::viewportEvent(QEvent* event) {
    switch (event->type()) {
    // Qt sends a double-click event in place of the second press. It must be handled as a press,
    // or the second release would find no pressAt and rowTap would miss the double tap.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (!q->hasFocus())
            q->setFocus(Qt::MouseFocusReason);
        const QuoteRow* row = rowAt(me->position().toPoint());
        if (!row)
            return true;
        if (me->button() == Qt::RightButton) {
            // Copied because the menu signal and the selection event may lead to changes in the
            // rows while the handler still needs this one.
            const QuoteRow copy = *row;
            rowRightClick(copy, me->globalPosition().toPoint());
            return true;
        }
        if (me->button() == Qt::LeftButton) {
            pressAt = me->position().toPoint();
            // The key is kept rather than the row pointer, since rows can change between press and
            // release.
            pressedKey = row->key;
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint pos = me->position().toPoint();
        if (drag.active()) {
            moveDrag(pos);
            return true;
        }
        // The distance is the sum of both axes: 3 across and 4 down count as 7. Smaller movements
        // leave the press a tap.
        if (pressAt && (me->buttons() & Qt::LeftButton) && (pos - *pressAt).manhattanLength() >= kDragStartDistance) {
            if (const QuoteRow* row = rows->find(pressedKey.value_or(QString()))) {
                const QuoteRow copy = *row;
                // Cleared so that the release ending this gesture is not also taken as a tap.
                pressAt.reset();
                startDrag(copy);
                moveDrag(pos);
            }
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Other buttons have nothing left to do on release: the right button's work is done on the
        // press.
        if (me->button() != Qt::LeftButton)
            return true;
        if (drag.active()) {
            finishDrag(me->position().toPoint());
            return true;
        }
        if (pressAt) {
            pressAt.reset();
            // The row is looked up again by key, so a row removed since the press gets no tap.
            if (const QuoteRow* row = rows->find(pressedKey.value_or(QString()))) {
                const QuoteRow copy = *row;
                rowTap(copy);
            }
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace brakenvale
