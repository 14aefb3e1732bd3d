/*
 * Runs a dropdown field whose list lives in a separate card in the window's overlay. open() builds
 * a click catcher and the card, and refreshCard() hands the card its rows from the filtered items,
 * the current value or ticks, and the highlighted row. Clicks on rows come back through rowClicked
 * and keys through eventFilter(); both end in chooseRow(), which closes and reports a single
 * choice, or changes the ticks and reports them with the list still open. Row numbers count the
 * "All" row where it is listed, while item indexes do not, so each step between the two shifts by
 * one. The window's context is shared by its dropdowns: it holds a closer for each open list and
 * the flag that lets a dropdown open as focus reaches it.
 */
#include "core/widgets/desktop/common/app_dropdown.h"

#include "core/themes/desktop_chrome.h"
#include "core/themes/desktop_filter_kind_icon.h"
#include "core/utils/json_readers.h"
#include "core/utils/let_go_off_thread.h"
#include "core/widgets/desktop/common/app_dropdown_card.h"
#include "core/widgets/desktop/common/overlay_host.h"
#include "core/widgets/desktop/common/window_context.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>

#include <cmath>
#include <utility>

namespace brakenvale {

namespace {

// The transparent full-window layer under an open card: a press anywhere outside the card
// closes the list (and does not reach the page).
class ClickCatcher : public QWidget {
public:
    explicit ClickCatcher(std::function<void()> onPress) : m_onPress(std::move(onPress)) {
        setObjectName(QStringLiteral("AppDropdown-barrier"));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        if (m_onPress)
            m_onPress();
    }

private:
    std::function<void()> m_onPress;
};

} // namespace

QString toString(AppDropdownType type) {
    switch (type) {
    case AppDropdownType::simple:
        return QStringLiteral("AppDropdownType.simple");
    case AppDropdownType::search:
        return QStringLiteral("AppDropdownType.search");
    case AppDropdownType::multiSelect:
        return QStringLiteral("AppDropdownType.multiSelect");
    case AppDropdownType::multiSelectRightNoSearch:
        return QStringLiteral("AppDropdownType.multiSelectRightNoSearch");
    }
    // Reached only by a value outside the enumerators. With no default case, a compiler can warn
    // when a new type is added without its text.
    return {};
}

AppDropdown::AppDropdown(Options options, QWidget* parent) : QWidget(parent), m_options(std::move(options)) {
    setObjectName(QStringLiteral("AppDropdown-field"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The closed field keeps the whole list here, so row counts hold before the first open.
    m_filtered = m_options.items;
    if (m_options.selectedValues)
        m_selected = DropdownMultiSelect::ordered(*m_options.selectedValues);
    // An infinite width counts as none: the field then expands with its row. A fractional width is
    // rounded up, 180.4 becoming 181.
    if (m_options.width && std::isfinite(*m_options.width))
        setFixedWidth(qCeil(*m_options.width));
    else
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (filterIconShown()) {
        const auto kind = DesktopChrome::filterKindFor(m_options.label.value_or(m_options.hint));
        m_kindIcon =
            new DesktopFilterKindIcon(kind, m_options.forceDark ? std::optional<bool>(true) : std::nullopt, this);
        // Clicks on the badge fall through to the field, which would otherwise not open from
        // there.
        m_kindIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    updateFieldHeight();
}

AppDropdown::~AppDropdown() {
    m_moveNextOnClose = m_movePreviousOnClose = m_refocusOnClose = false;
    removeCard();
    // A broker's pickers offer 50,000 names and more: freeing them held the UI thread as their
    // dialog closed.
    letGoOffThreadIfLong(m_filtered, std::size_t(m_filtered.size()));
    // An unfiltered m_filtered shares its strings with this list (Qt's implicit sharing), so they
    // are freed only when the last holder lets go. That is why both lists are handed over.
    letGoOffThreadIfLong(m_options.items, std::size_t(m_options.items.size()));
}

ThemePalette AppDropdown::themePalette() const {
    return m_options.forceDark ? ThemePalette(true) : ThemePalette::of(this);
}
bool AppDropdown::multi() const {
    return m_options.type == Type::multiSelect || m_options.type == Type::multiSelectRightNoSearch;
}
bool AppDropdown::hasSearch() const {
    return m_options.type == Type::search || m_options.type == Type::multiSelect;
}
bool AppDropdown::allRowShown() const {
    return m_options.showAllOption && !multi();
}
// Without the "All" option, a value that reads as "all" is treated as an ordinary entry.
bool AppDropdown::isAllValue() const {
    return m_options.showAllOption && m_options.value.has_value() && isAllFilterValue(m_options.value);
}
// With "All" listed, row 0 is "All" and row 1 is m_filtered[0], so 5 items make 6 rows.
int AppDropdown::rowCount() const {
    return int(m_filtered.size()) + (allRowShown() ? 1 : 0);
}
// listCardHeight() works out the same row height on its own; change both together, or the card no
// longer fits whole rows. Pictures and subtitles together give 32 + 10 = 42.
int AppDropdown::rowHeight() const {
    return (m_options.leadingBuilder ? 32 : 26) + (m_options.itemSubtitles ? 10 : 0);
}

DropdownMultiSelect::Rules AppDropdown::rules() const {
    return {.lockedValues = m_options.lockedValues,
            .canSelect = m_options.canSelect,
            .allowSelectAll = m_options.allowSelectAll};
}

bool AppDropdown::somethingChosen() const {
    return isAllValue() || (m_options.value && !m_options.value->isEmpty()) || (multi() && !m_selected.isEmpty());
}

bool AppDropdown::chipsShown() const {
    return m_options.chipsInField && multi();
}

// A floating caption needs a choice to stand above, a stacked one does not. Either gives way to a
// separate label, to chips in the field and to a blank hint.
bool AppDropdown::stackedLabelShown() const {
    const bool stacked = m_options.stackedLabel || (m_options.floatingLabel && somethingChosen());
    return stacked && !m_options.label && !m_options.hint.trimmed().isEmpty() && !chipsShown();
}

bool AppDropdown::filterIconShown() const {
    if (chipsShown())
        return false;
    // An explicit setting wins, except over chips. Left unset, the badge goes with a stacked
    // caption and not with a floating one.
    return m_options.showFilterIcon.value_or(m_options.stackedLabel && stackedLabelShown());
}

QString AppDropdown::displayText() const {
    if (multi())
        return DropdownMultiSelect::summaryText(m_options.hint, m_options.items, m_selected);
    if (isAllValue())
        return QStringLiteral("All");
    if (m_options.value && !m_options.value->isEmpty())
        return *m_options.value;
    return m_options.hint;
}

// At most six rows count; the rest scroll. A multiSelect with 3 plain rows and "Select All" gives
// 3 * 26 + 32 + 26 + 4 = 140; a search list of 10 plain rows gives 6 * 26 + 32 + 4 = 192.
double AppDropdown::listCardHeight(Type type, int rows, bool subtitles, bool showSelectAll, bool leading) {
    const int visible = std::min(rows, 6);
    const double row = (leading ? 32 : 26) + (subtitles ? 10 : 0);
    const bool search = type == Type::search || type == Type::multiSelect;
    const bool selectAll = type == Type::multiSelect && showSelectAll;
    return visible * row + (search ? 32 : 0) + (selectAll ? 26 : 0) + 4;
}

// Owner's setters -------------------------------------------------------------------------

void AppDropdown::setValue(std::optional<QString> value) {
    // Owners set their value again on every state they render (the market watch's on each
    // price tick): the same value redraws nothing.
    if (value == m_options.value)
        return;
    m_options.value = std::move(value);
    // The rows hold a copy of the value, so an open list needs new ones to move its chosen mark.
    // While closed this does nothing.
    refreshCard();
    update();
}

void AppDropdown::setItems(QStringList items) {
    if (items == m_options.items)
        return;
    m_options.items = std::move(items);
    // Searching again keeps an open list narrowed to the typed text and sets the highlight anew,
    // since the old row number may lie beyond a shorter list.
    if (m_open)
        applySearch(m_searchText.trimmed());
    else
        m_filtered = m_options.items;
    refreshCard();
    update();
}

void AppDropdown::setSelectedValues(QStringList values) {
    // Compared with the last set the owner gave, not with the working selection: an owner that
    // repeats the same set leaves ticks made since then in place.
    if (m_options.selectedValues && DropdownMultiSelect::sameSet(*m_options.selectedValues, values))
        return;
    // Has to come before the next line, which moves `values` away.
    m_selected = DropdownMultiSelect::ordered(values);
    m_options.selectedValues = std::move(values);
    refreshCard();
    updateFieldHeight();
    update();
}

void AppDropdown::setHint(const QString& hint) {
    if (m_options.hint == hint)
        return;
    m_options.hint = hint;
    update();
}

void AppDropdown::setItemSubtitles(std::optional<QStringList> subtitles) {
    m_options.itemSubtitles = std::move(subtitles);
    // Subtitles add 10 to each row, so the refresh also gives an open card its new height.
    refreshCard();
}

// Opening and closing ----------------------------------------------------------------------

void AppDropdown::dismissAnyOpen(const QWidget* context) {
    WindowContext* ctx = WindowContext::of(context);
    if (!ctx)
        return;
    // A copy of the closers, because each one takes its own entry out of the map while this loop
    // runs.
    const auto closers = ctx->openDropdowns.values();
    for (const auto& forceClose : closers)
        forceClose();
}

// The row to highlight on opening. With "All" listed, a value at index 2 gives row 3; an unset,
// empty or unlisted value gives row 0.
int AppDropdown::currentValueIndex() const {
    if (isAllValue() || !m_options.value || m_options.value->isEmpty())
        return 0;
    const int index = int(m_filtered.indexOf(*m_options.value));
    return index < 0 ? 0 : index + (allRowShown() ? 1 : 0);
}

void AppDropdown::open() {
    if (m_open)
        return;
    dismissAnyOpen(this);
    // Kept so that removeCard() unregisters from the same window the card was put in.
    m_context = WindowContext::of(this);
    OverlayHost* overlay = m_context->overlay();
    m_searchText.clear();
    // Must precede currentValueIndex(), which looks the value up in m_filtered; a list still
    // narrowed by the last search could miss it.
    m_filtered = m_options.items;
    m_highlighted = currentValueIndex();
    m_highlightFromTyping = false;

    const ThemePalette palette = themePalette();
    m_catcher = new ClickCatcher([self = QPointer<AppDropdown>(this)] {
        if (self)
            self->close();
    });
    // Goes in ahead of the card, which has to lie above the catcher to get its own clicks.
    overlay->insert(m_catcher, true);
    m_card = new AppDropdownCard(
        {.palette = palette,
         .search = hasSearch(),
         .selectAll = m_options.type == Type::multiSelect && m_options.showSelectAll,
         .checkboxSide = m_options.type == Type::multiSelectRightNoSearch ? CheckboxSide::after : CheckboxSide::before,
         .searchHint = m_options.searchHint,
         .borderColor = m_options.borderColor.value_or(palette.role(VisualRole::border))});
    if (QLineEdit* search = m_card->searchBox()) {
        search->installEventFilter(this);
        // textEdited reports the user's edits and not text set by code.
        connect(search, &QLineEdit::textEdited, this, [this](const QString& text) {
            // Sent before applySearch(), so an owner that sets new items directly from this signal
            // has them in place when the shown list is copied from them.
            if (m_options.serverSearch)
                Q_EMIT serverSearchEdited(text);
            applySearch(text);
            refreshCard();
            Q_EMIT searchTextEdited(text);
        });
    }
    m_card->list()->installEventFilter(this);
    connect(m_card->list(), &AppDropdownList::rowClicked, this, [this](int row) { chooseRow(row, false); });
    if (AppDropdownList* all = m_card->selectAllRow()) {
        connect(all, &AppDropdownList::rowClicked, this, [this] {
            // Looks at all the items, including those a typed search has hidden. One item without
            // a tick is enough for the click to tick rather than untick.
            const bool on = !DropdownMultiSelect::allTicked(m_options.items, m_selected);
            if (!DropdownMultiSelect::selectAll(m_selected, on, m_options.items, rules()))
                return;
            Q_EMIT selectionChanged(m_selected);
            refreshCard();
            updateFieldHeight();
            update();
        });
    }
    overlay->insert(m_card);
    m_context->openDropdowns.insert(this, [self = QPointer<AppDropdown>(this)] {
        if (self)
            self->forceClose();
    });
    // Must be set before refreshCard(), which returns at once while the dropdown counts as closed
    // and would leave the card without rows or place.
    m_open = true;
    refreshCard();
    followField(true);
    m_card->playReveal(true, kAnimationMs, {});
    update();
    // Focus waits for the next turn of the event loop, so the click or key that opened the list is
    // finished first. The list may have closed or the field been hidden by then, hence the new
    // tests.
    QTimer::singleShot(0, this, [this] {
        if (!m_open || !m_card || !isVisible())
            return;
        if (m_card->searchBox())
            m_card->searchBox()->setFocus(Qt::OtherFocusReason);
        else
            m_card->list()->setFocus(Qt::OtherFocusReason);
        m_card->ensureRowVisible(m_highlighted);
    });
}

void AppDropdown::refreshCard() {
    if (!m_open || !m_card)
        return;
    if (!multi() && !m_options.leadingBuilder) {
        // A single choice's rows are made as they are painted, from the values they show now: a
        // list of 100,000 names opens, and narrows at each letter typed, without making them all.
        const bool all = allRowShown();
        const bool allChosen = isAllValue();
        // The row maker captures copies and not this dropdown, so later changes to the value,
        // items or subtitles show only after another refreshCard(). The list copies are cheap, as
        // Qt shares their contents.
        m_card->list()->setRows(
            rowCount(),
            [all, allChosen, filtered = m_filtered, subtitles = m_options.itemSubtitles,
             value = m_options.value](int index) {
                if (all && index == 0)
                    return DropdownRow{.text = QStringLiteral("All"), .chosen = allChosen};
                // With "All" listed, row 3 is filtered item 2.
                const int i = all ? index - 1 : index;
                DropdownRow row{.text = filtered.value(i)};
                // Subtitles go by position, and a list shorter than the items leaves the later
                // rows without one.
                if (subtitles && i < subtitles->size())
                    row.subtitle = subtitles->at(i);
                // An unset value equals no text, not even an empty one, so no row is marked.
                row.chosen = !allChosen && value == row.text;
                return row;
            },
            m_highlighted, rowHeight());
    } else {
        refreshCardRows();
    }
    // The scrollbar shows only when the list is longer than the six rows the card holds.
    m_card->scrollArea()->setVerticalScrollBarPolicy(rowCount() > 6 ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (AppDropdownList* all = m_card->selectAllRow()) {
        const bool ticked = DropdownMultiSelect::allTicked(m_options.items, m_selected);
        // A ticked row stays enabled even where selecting all is not allowed, so that it can still
        // be clicked to untick.
        all->setRows({{.text = QStringLiteral("Select All"),
                       .checkbox = true,
                       .ticked = ticked,
                       .enabled = ticked || m_options.allowSelectAll}},
                     -1, 26);
    }
    // Placed on every refresh because the card's height follows the number of rows, which a search
    // changes.
    placeCard();
    m_card->ensureRowVisible(m_highlighted);
}

// Makes every row at once, and again on each refresh, a move of the highlight included.
// leadingBuilder therefore runs once per shown row each time and should be quick.
void AppDropdown::refreshCardRows() {
    QList<DropdownRow> rows;
    rows.reserve(rowCount());
    if (allRowShown())
        rows.append({.text = QStringLiteral("All"), .chosen = isAllValue()});
    const auto rowRules = rules();
    for (int i = 0; i < m_filtered.size(); ++i) {
        DropdownRow row{.text = m_filtered[i]};
        if (m_options.itemSubtitles && i < m_options.itemSubtitles->size())
            row.subtitle = m_options.itemSubtitles->at(i);
        if (m_options.leadingBuilder)
            row.leading = m_options.leadingBuilder(row.text);
        if (multi()) {
            const auto state = DropdownMultiSelect::rowState(row.text, m_selected, rowRules);
            row.checkbox = true;
            row.ticked = state.ticked;
            row.enabled = state.enabled;
            row.locked = state.locked;
        } else {
            row.chosen = !isAllValue() && m_options.value == row.text;
        }
        rows.append(row);
    }
    m_card->list()->setRows(rows, m_highlighted, rowHeight());
}

// The card lies 1 below the field's bottom-left corner, as wide as the field; it is placed
// again whenever the field moves in the window or the window changes its size.
void AppDropdown::placeCard() {
    if (!m_card)
        return;
    double height = listCardHeight(m_options.type, rowCount(), m_options.itemSubtitles.has_value(),
                                   m_options.showSelectAll, bool(m_options.leadingBuilder));
    // listHeight can only lower the card; a short list keeps its smaller height.
    if (m_options.listHeight)
        height = std::min(height, *m_options.listHeight);
    // A field that fills its row has no finite width option, so its actual width is used, or 200
    // before it has one.
    const double width = m_options.width && std::isfinite(*m_options.width) ? *m_options.width
                         : this->width() > 0                                ? this->width()
                                                                            : 200;
    const QRectF box = fieldBox();
    const QPoint corner = mapTo(window(), box.bottomLeft().toPoint());
    const int inset = AppDropdownCard::kShadowInset;
    // The card's widget is larger than its visible box by the shadow inset on each side. For a
    // field corner at (100, 200) the box starts at (100, 201), and the widget one inset further
    // left and up.
    m_card->setGeometry(corner.x() - inset, corner.y() + 1 - inset, qCeil(width) + 2 * inset,
                        qCeil(height) + 2 * inset);
}

void AppDropdown::followField(bool on) {
    // Old filters come off first, so a second call does not leave widgets from an earlier parent
    // chain watched.
    for (const auto& w : m_followed) {
        if (w)
            w->removeEventFilter(this);
    }
    m_followed.clear();
    if (!on)
        return;
    // A moved ancestor carries the field along without a Move event for the field itself, so the
    // whole chain up to and including the window is watched.
    for (QWidget* w = this; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        w->installEventFilter(this);
        m_followed.append(w);
    }
}

void AppDropdown::removeCard(bool animated) {
    followField(false);
    if (m_context)
        m_context->openDropdowns.remove(this);
    OverlayHost* overlay = m_context ? m_context->overlay() : nullptr;
    if (overlay) {
        // The catcher goes at once, even when the card is animated, so the page takes clicks again
        // during the closing animation.
        overlay->remove(m_catcher);
        if (animated && m_card) {
            // The list is closed at once; its card plays the closing animation and leaves.
            QPointer<AppDropdownCard> card = m_card;
            QPointer<OverlayHost> host = overlay;
            // A disabled card takes no clicks or keys while it plays out.
            card->setEnabled(false);
            // Either may be destroyed before the animation ends, so both are tested. The dropdown
            // itself is not captured and may be gone or open again by then.
            card->playReveal(false, kAnimationMs, [card, host] {
                if (card && host)
                    host->remove(card);
            });
        } else {
            overlay->remove(m_card);
        }
        // Forgetting the card here lets open() make a new one while the old one is still leaving.
        m_card = nullptr;
        m_catcher = nullptr;
    } else {
        // Let go of the card before it goes: its search box and list still report their own
        // destruction to this dropdown's event filter, which must no longer see them as the card's.
        AppDropdownCard* card = std::exchange(m_card, nullptr);
        QWidget* catcher = std::exchange(m_catcher, nullptr);
        delete card;
        delete catcher;
    }
}

void AppDropdown::close() {
    if (!m_open && !m_card)
        return;
    // All three flags are read and cleared together, so that none is left to steer a later close.
    // A move to a neighbour takes precedence over returning to this field.
    const bool next = std::exchange(m_moveNextOnClose, false);
    const bool previous = std::exchange(m_movePreviousOnClose, false);
    const bool refocus = std::exchange(m_refocusOnClose, false);
    removeCard(true);
    m_open = false;
    update();
    if (next || previous) {
        QTimer::singleShot(0, this, [this, next] {
            if (isVisible())
                moveFocusAfterClose(next);
        });
    } else if (refocus) {
        // The focus coming back must not open the list that was just closed.
        m_ignoreNextFocusGain = true;
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                setFocus(Qt::OtherFocusReason);
        });
    }
}

void AppDropdown::forceClose() {
    if (!m_open && !m_card)
        return;
    // A flag set by an earlier key would otherwise move focus on some later close.
    m_moveNextOnClose = m_movePreviousOnClose = m_refocusOnClose = false;
    removeCard();
    m_open = false;
    update();
}

void AppDropdown::moveFocusAfterClose(bool next) {
    m_ignoreNextFocusGain = true;
    // The field takes the focus first so that the step along the focus chain starts from it and
    // not from where the closed card left it.
    setFocus(Qt::OtherFocusReason);
    // Cleared by hand because a field that already had the focus gets no focusInEvent() to use the
    // flag up.
    m_ignoreNextFocusGain = false;
    WindowContext* ctx = WindowContext::of(this);
    ctx->openOnFocusArrival = true;
    focusNextPrevChild(next);
    // A control that is not a dropdown leaves the flag unused; a later focus gain by mouse
    // must not open a list.
    ctx->openOnFocusArrival = false;
}

// Search and choosing ----------------------------------------------------------------------

void AppDropdown::applySearch(const QString& text) {
    m_searchText = text;
    if (!m_options.serverSearch && !text.isEmpty()) {
        const QString needle = text.toLower();
        m_filtered.clear();
        for (const QString& item : m_options.items) {
            // Letter case is ignored on both sides, and a match in either the item's text or its
            // search key is enough.
            if (item.toLower().contains(needle) ||
                (m_options.searchKey && m_options.searchKey(item).toLower().contains(needle)))
                m_filtered.append(item);
        }
    } else {
        m_filtered = m_options.items;
    }
    // Typed letters go to the first entry holding them (below "All"), so Enter chooses it.
    const bool narrowed = !m_options.serverSearch && !text.isEmpty();
    // With "All" listed, typing that leaves 3 matches makes 4 rows and highlights row 1. Nothing
    // typed highlights row 0. No match gives -1, although "All" is still listed, and Enter then
    // chooses nothing.
    m_highlighted = m_filtered.isEmpty() ? -1 : narrowed && allRowShown() ? 1 : 0;
    m_highlightFromTyping = narrowed && m_highlighted >= 0;
}

void AppDropdown::chooseRow(int row, bool keyboard) {
    if (allRowShown() && row == 0) {
        chooseSingle(QString(), keyboard);
        return;
    }
    const int index = row - (allRowShown() ? 1 : 0);
    // Drops a row number that no longer fits the shown list.
    if (index < 0 || index >= m_filtered.size())
        return;
    if (multi())
        toggleItem(m_filtered[index]);
    else
        chooseSingle(m_filtered[index], keyboard);
}

void AppDropdown::selectHighlighted(bool keyboard) {
    if (m_highlighted >= 0 && m_highlighted < rowCount())
        chooseRow(m_highlighted, keyboard);
}

void AppDropdown::chooseSingle(const QString& text, bool keyboard) {
    // A second Enter before the first choice has been reported is dropped. Mouse choices set the
    // flag too but are not held back by it.
    if (keyboard && m_keyboardChoicePending)
        return;
    m_keyboardChoicePending = true;
    close();
    // The text is captured by copy: it may refer into m_filtered, which can be replaced before the
    // timer fires.
    QTimer::singleShot(0, this, [this, text, keyboard] {
        // Cleared before the visibility test, or a field hidden in between would refuse keyboard
        // choices from then on.
        m_keyboardChoicePending = false;
        if (!isVisible())
            return;
        Q_EMIT changed(text);
        if (keyboard && m_options.keyboardSelect)
            Q_EMIT keyboardSelected(text);
    });
}

void AppDropdown::stepChoice(int by) {
    // The entries in list order, "All" first where it is listed; a value among none of them
    // starts before the first.
    const int offset = allRowShown() ? 1 : 0;
    // Counts all the items and not m_filtered, which may still be narrowed by the last search.
    const int rows = int(m_options.items.size()) + offset;
    int current = -1;
    if (isAllValue())
        current = 0;
    else if (m_options.value && !m_options.value->isEmpty() && m_options.items.contains(*m_options.value))
        current = int(m_options.items.indexOf(*m_options.value)) + offset;
    // With "All" and 3 items there are rows 0 to 3. No value and Down gives row 1, the first item;
    // no value and Up gives -1, so nothing. Up from row 1 reports "All" as empty text, and Down
    // from row 3 stops.
    const int next = current < 0 ? (by > 0 ? offset : -1) : current + by;
    if (next < 0 || next >= rows || next == current)
        return;
    // The value itself is not changed here: until the owner sets it, a repeated key reports the
    // same entry again.
    Q_EMIT changed(next < offset ? QString() : m_options.items.at(next - offset));
}

void AppDropdown::toggleItem(const QString& item) {
    if (!DropdownMultiSelect::toggle(m_selected, item, rules()))
        return;
    Q_EMIT selectionChanged(m_selected);
    refreshCard();
    // If the field's height changes here, its Resize event comes through eventFilter(), which
    // moves the open card to the new lower edge.
    updateFieldHeight();
    update();
}

// Keys, focus and clicks ---------------------------------------------------------------------

bool AppDropdown::handleNavigationKey(QKeyEvent* event, bool fromSearch) {
    const int n = rowCount();
    const bool valid = m_highlighted >= 0 && m_highlighted < n;
    switch (event->key()) {
    case Qt::Key_Down:
        // From the typed text the first Down reaches the match the typing highlighted.
        if (fromSearch && std::exchange(m_highlightFromTyping, false) && valid) {
            refreshCard();
            return true;
        }
        // From -1, with no highlight, Down goes to row 0 if there is one.
        if (m_highlighted < n - 1) {
            ++m_highlighted;
            refreshCard();
        }
        return true;
    case Qt::Key_Up:
        m_highlightFromTyping = false;
        if (m_highlighted >= 1) {
            --m_highlighted;
            refreshCard();
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (valid) {
            // Set before choosing, because a single choice closes the list within the call. A
            // multiple choice stays open, and the flag waits for the next close.
            m_refocusOnClose = true;
            selectHighlighted(true);
        }
        return true;
    case Qt::Key_Right:
    case Qt::Key_Left:
        // In the search box these keys move the text cursor.
        if (fromSearch)
            return false;
        (event->key() == Qt::Key_Right ? m_moveNextOnClose : m_movePreviousOnClose) = true;
        close();
        return true;
    case Qt::Key_Escape:
        m_refocusOnClose = true;
        close();
        return true;
    case Qt::Key_Tab:
        m_moveNextOnClose = true;
        // Tab takes the highlighted single choice along and moves on; in a multiple choice it
        // changes no ticks. Passing false keeps keyboardSelected from being sent.
        if (!multi() && valid)
            chooseRow(m_highlighted, false);
        else
            close();
        return true;
    default:
        return false;
    }
}

bool AppDropdown::eventFilter(QObject* watched, QEvent* event) {
    // The event is not used up here, so the moved or resized widget still handles it.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && m_open && m_card &&
        m_followed.contains(qobject_cast<QWidget*>(watched)))
        placeCard();
    const bool inCard = m_card && (watched == m_card->searchBox() || watched == m_card->list());
    // Escape belongs to the open list: taken before the window's shortcuts see it, so that it
    // closes the list and nothing behind it (a dialog, the page).
    if (event->type() == QEvent::ShortcutOverride && inCard &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // Accepting the override makes Qt send Escape on as an ordinary key press, which then
        // reaches handleNavigationKey() below.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && inCard)
        return handleNavigationKey(static_cast<QKeyEvent*>(event), watched == m_card->searchBox());
    return QWidget::eventFilter(watched, event);
}

void AppDropdown::keyPressEvent(QKeyEvent* event) {
    if (m_open)
        return QWidget::keyPressEvent(event);
    // Alt turns stepping off, so Alt+Down opens the list even in a stepping field.
    const bool step = m_options.arrowKeysStep && !multi() && !(event->modifiers() & Qt::AltModifier);
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (step) {
            stepChoice(event->key() == Qt::Key_Down ? 1 : -1);
            return;
        }
        open();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        open();
        return;
    case Qt::Key_Right:
    case Qt::Key_Left: {
        WindowContext* ctx = WindowContext::of(this);
        ctx->openOnFocusArrival = true;
        // The focus change runs within this call, so a dropdown that gains the focus sees the flag
        // before it is cleared.
        focusNextPrevChild(event->key() == Qt::Key_Right);
        ctx->openOnFocusArrival = false; // consumed by a dropdown that gained focus, if any
        return;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

void AppDropdown::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    m_hasFocus = true;
    update();
    if (m_open)
        return;
    // Holds for one focus gain only, and leaves the window's flag untouched.
    if (std::exchange(m_ignoreNextFocusGain, false))
        return;
    WindowContext* ctx = WindowContext::of(this);
    // Taking the flag lets just the first dropdown reached open its list.
    if (!std::exchange(ctx->openOnFocusArrival, false))
        return;
    // Opens after the focus change has finished, since open() moves the focus again into the card.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !m_open)
            open();
    });
}

void AppDropdown::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    m_hasFocus = false;
    update();
}

void AppDropdown::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->position();
    if (chipsShown()) {
        const auto chips = chipLayout(width());
        for (int i = 0; i < chips.size(); ++i) {
            if (!chips[i].close.contains(pos))
                continue;
            // Relies on chip i standing for m_selected[i], so chipLayout() must keep the
            // selection's order.
            if (DropdownMultiSelect::remove(m_selected, m_selected[i], rules())) {
                Q_EMIT selectionChanged(m_selected);
                updateFieldHeight();
                update();
            }
            // Leaves even when the rules refuse the removal, so a click on a chip's close button
            // does not open the list.
            return;
        }
    }
    // Acts on release, so a press dragged off the field before letting go does nothing.
    if (fieldBox().contains(pos))
        m_open ? close() : open();
}

} // namespace brakenvale
