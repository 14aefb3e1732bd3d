/*
 * Draws the symbols of one exchange, or of "ALL", and turns ticks, switches and drags into events
 * for the bloc. Answers come back as bloc state, and render() redraws the tab from that state
 * together with the chosen exchange, the filter, the ticks and the drag order. One exchange
 * without the filter shows draggable cards; the other cases show the table. render() must bring
 * m_drag.order up to date before it calls rows(), which lists one exchange's symbols in that
 * order. A drop is drawn before its save is sent, and m_drag is given the earlier order in case
 * the save fails.
 */
#include "features/exchange_settings/presentation/desktop/default_symbol_tab.h"

#include "core/utils/while_alive.h"
#include "features/exchange_settings/presentation/desktop/exchange_sequence_cards.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_columns.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_widgets.h"

#include "core/themes/theme_palette.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/exchange_settings/domain/exchange_settings_page_rules.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc_support.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace brakenvale::exchange_settings {

using bloc_support::exchangeIdForName;
using bloc_support::exchangeIsAll;

// Builds the widgets once and leaves visibility, enabled state and row content to render(). The
// connections use the tab as their context, so they end with it.
DefaultSymbolTab::DefaultSymbolTab(ExchangeSettingsBloc* bloc, QWidget* parent) : ExchangeSettingsTab(bloc, parent) {
    setObjectName(QStringLiteral("defaultSymbolTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    m_exchangeChoice = new AppDropdown(
        {.hint = QStringLiteral("Exchange"), .width = 200, .height = 35, .label = QStringLiteral("Exchange")}, this);
    m_exchangeChoice->setObjectName(QStringLiteral("defaultSymbolExchange"));
    connect(m_exchangeChoice, &AppDropdown::changed, this, [this](const QString& value) {
        if (!value.trimmed().isEmpty())
            chooseExchange(value.trimmed());
    });
    row->addWidget(m_exchangeChoice, 0, Qt::AlignBottom);
    m_saving = new QLabel(QStringLiteral("Saving..."), this);
    m_saving->setObjectName(QStringLiteral("defaultSymbolSaving"));
    m_saving->setVisible(false);
    row->addWidget(m_saving, 0, Qt::AlignBottom);
    row->addStretch(1);
    m_watchlistLabel = new QLabel(QStringLiteral("Show in Watchlist"), this);
    row->addWidget(m_watchlistLabel, 0, Qt::AlignBottom);
    m_watchlistSwitch = new AppSwitch(false, {}, this);
    m_watchlistSwitch->setObjectName(QStringLiteral("defaultSymbolWatchlistSwitch"));
    connect(m_watchlistSwitch, &AppSwitch::changed, this, [this](bool value) { useWatchlistSwitch(value); });
    row->addWidget(m_watchlistSwitch, 0, Qt::AlignBottom);
    m_search = addLocalSearch(QStringLiteral("defaultSymbolSearch"), row);
    // The drag stops at the first letter, before the rows follow.
    connect(m_search, &QLineEdit::textEdited, this, [this] { render(); });
    m_count = new QLabel(this);
    row->addWidget(m_count, 0, Qt::AlignBottom);
    column->addLayout(row);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("defaultSymbolHint"));
    m_hint->setVisible(false);
    column->addWidget(m_hint);
    addBody(column);
    // render() shows either this scroll area or the table, or neither, so a change of mode builds
    // no new view.
    m_scroll = addCards(column, &m_cards);
    connect(m_cards, &ExchangeSequenceCards::dropped, this, [this](int from, int to) { drop(from, to); });
    connect(m_cards, &ExchangeSequenceCards::checkToggled, this, [this](qint64 id) { toggle(id); });
    connect(m_cards, &ExchangeSequenceCards::switchToggled, this,
            [this](qint64 id, bool value) { switchOne(id, value); });
    // The symbol cards ask for the next page within 120 pixels of their end.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // With a maximum of 1000 this holds from 880 on, and again at each further scroll step;
        // loadMore() drops the repeats while a page is being read. With a maximum of 120 or less,
        // any position counts as near the end.
        if (value >= m_scroll->verticalScrollBar()->maximum() - 120)
            loadMore();
    });
}

// Asks for the exchanges and draws what is already known. If exchanges are in the state from
// before, this render() chooses "ALL" and requests its symbols at once; otherwise a later render()
// does so.
void DefaultSymbolTab::enter() {
    if (m_bloc)
        m_bloc->add(LoadExchangeSettingsEvent{QString(), 100});
    render();
}

// Drops what belongs to one visit. With m_exchange empty, the next render() that knows the
// exchanges starts on "ALL" again, and with m_columnsForAll empty the next table drawn sets its
// columns anew.
void DefaultSymbolTab::leave() {
    clearLocalSearch();
    m_exchange.reset();
    m_selection.clear();
    m_drag.order.clear();
    m_columnsForAll.reset();
    m_table->setOnLoadMore({});
}

bool DefaultSymbolTab::takesSuccessQuietly() {
    return m_drag.takeSuccess();
}

// With the order cleared, the next render() for one exchange has only the stored sequences to
// build it from. Successes claimed by a drop are a separate matter, answered in
// takesSuccessQuietly().
void DefaultSymbolTab::succeeded(const ExchangeSettingsState&, bool shown) {
    if (shown) {
        m_drag.order.clear();
        m_selection.clear();
    }
}

void DefaultSymbolTab::failed(bool shown) {
    // A failed drop puts the cards back, while the tab is still shown.
    if (shown)
        m_drag.failed();
}

// Also false while no exchange is chosen, so false alone does not mean that one exchange is
// selected; dragMode() checks m_exchange first for that reason.
bool DefaultSymbolTab::allExchanges() const {
    return m_exchange && exchangeIsAll(*m_exchange);
}

// One exchange, unfiltered: the symbols' order can be dragged.
bool DefaultSymbolTab::dragMode() const {
    return m_exchange && !allExchanges() && !m_watchlistFilter;
}

// Under "ALL" the state's own order is kept. For one exchange the order comes from m_drag.order,
// and the search text is applied last, so a search hides rows without changing their order.
QList<DefaultSymbol> DefaultSymbolTab::rows() const {
    if (!m_bloc)
        return {};
    const ExchangeSettingsState& s = m_bloc->state();
    QList<DefaultSymbol> ordered;
    if (allExchanges()) {
        ordered = s.defaultSymbols;
    } else {
        QHash<qint64, DefaultSymbol> byId;
        for (const DefaultSymbol& symbol : s.defaultSymbols)
            byId.insert(symbol.symbolId, symbol);
        // An id without a loaded symbol is skipped, and a loaded symbol missing from the order is
        // not listed. With order 7, 4, 9 and symbols 4, 7 and 12 loaded, the result is 7, 4.
        for (qint64 id : m_drag.order)
            if (byId.contains(id))
                ordered.append(byId.value(id));
    }
    return espRowsMatching(ordered, m_filter, [](const DefaultSymbol& symbol) {
        return QStringList{symbol.symbol, symbol.exchange, symbol.updatedOn, symbol.updatedBy};
    });
}

// Ticks and drag order refer to the previous exchange's symbols, so both go before the new list is
// requested. The watchlist filter stays and is sent with the request.
void DefaultSymbolTab::chooseExchange(const QString& name) {
    m_exchange = name;
    m_selection.clear();
    // Replaces the whole drag record, including what it holds of a pending save, where other
    // places clear only the order.
    m_drag = {};
    // A filter that is off is sent as no value, not as false.
    if (m_bloc)
        m_bloc->add(LoadDefaultSymbolsEvent{name, m_watchlistFilter ? std::optional<bool>(true) : std::nullopt});
    render();
}

// removeOne() reports whether the id was there: with 5 and 8 ticked, toggling 5 leaves 8, and
// toggling 5 again gives 8, 5.
void DefaultSymbolTab::toggle(qint64 symbolId) {
    if (!m_selection.removeOne(symbolId))
        m_selection.append(symbolId);
    render();
}

// Its place in the drag order when it has one, else its stored sequence.
int DefaultSymbolTab::sequenceOf(const DefaultSymbol& symbol) const {
    // With order 7, 4, 9 the symbol 4 is at index 1 and gets sequence 2. Under "ALL" the order is
    // empty, because chooseExchange() resets it and render() does not fill it, so the stored
    // sequence is used.
    const qsizetype at = m_drag.order.indexOf(symbol.symbolId);
    return at >= 0 ? int(at) + 1 : symbol.sequence;
}

// Sends one symbol's new watchlist value. Nothing changes locally; the switch follows when the
// state does.
void DefaultSymbolTab::switchOne(qint64 symbolId, bool value) {
    if (!m_bloc)
        return;
    const ExchangeSettingsState& s = m_bloc->state();
    const auto found = std::find_if(s.defaultSymbols.begin(), s.defaultSymbols.end(),
                                    [symbolId](const DefaultSymbol& d) { return d.symbolId == symbolId; });
    if (found == s.defaultSymbols.end() || !m_exchange)
        return;
    // Under "ALL" the update needs the symbol's own exchange, since "ALL" is not an exchange the
    // update could be filed under. A name that is empty or matches no known exchange ends the call
    // without an event.
    const QString exchange = (allExchanges() ? found->exchange : *m_exchange).trimmed();
    const std::optional<qint64> exchangeId = exchangeIdForName(s.exchangeRecords, exchange);
    if (exchange.isEmpty() || !exchangeId)
        return;
    m_bloc->add(UpdateDefaultSymbolWatchlistEvent{*exchangeId, symbolId, value, exchange, sequenceOf(*found)});
}

// The ticks decide what the switch does: without ticks it filters the list, with ticks it sets the
// value on the ticked symbols and the filter ends up off.
void DefaultSymbolTab::useWatchlistSwitch(bool value) {
    if (!m_bloc)
        return;
    if (!m_exchange)
        return;
    const ExchangeSettingsState& s = m_bloc->state();
    if (m_selection.isEmpty()) {
        // Nothing ticked: the switch is the list's filter.
        m_watchlistFilter = value;
        // Positions in the unfiltered list do not hold for the filtered one, so the order is
        // dropped and render() rebuilds it.
        m_drag.order.clear();
        m_bloc->add(LoadDefaultSymbolsEvent{*m_exchange, value ? std::optional<bool>(true) : std::nullopt});
        render();
        return;
    }
    QHash<qint64, DefaultSymbol> byId;
    for (const DefaultSymbol& symbol : s.defaultSymbols)
        byId.insert(symbol.symbolId, symbol);
    // A loaded symbol takes its sequence from sequenceOf(). For one that is not loaded only the
    // drag order is left: with order 7, 4 the id 4 gets 2, and an id missing from the order gets
    // 0.
    const auto itemFor = [&](qint64 id) {
        return DefaultSymbolSequenceUpdateItem{
            id, value, byId.contains(id) ? sequenceOf(byId.value(id)) : int(m_drag.order.indexOf(id)) + 1};
    };
    QList<BulkUpdateDefaultSymbolWatchlistEvent> events;
    if (!allExchanges()) {
        const std::optional<qint64> exchangeId = exchangeIdForName(s.exchangeRecords, *m_exchange);
        if (!exchangeId)
            return;
        BulkUpdateDefaultSymbolWatchlistEvent event{*exchangeId, {}, *m_exchange, true};
        for (qint64 id : m_selection)
            event.items.append(itemFor(id));
        events.append(event);
    } else {
        // Under "ALL": one update per exchange, in the order of each exchange's first symbol.
        QStringList names;
        // QHash has no defined iteration order, so names records the order in which the exchanges
        // are first met. With ticked symbols 3 of A, 8 of B and 5 of A, names is A, B and A holds
        // 3, 5.
        QHash<QString, QList<qint64>> ids;
        for (const DefaultSymbol& symbol : s.defaultSymbols) {
            const QString name = symbol.exchange.trimmed();
            // The loop runs over the loaded symbols, so a ticked id that is no longer loaded adds
            // nothing to an update here.
            if (name.isEmpty() || !m_selection.contains(symbol.symbolId))
                continue;
            if (!ids.contains(name))
                names.append(name);
            ids[name].append(symbol.symbolId);
        }
        for (const QString& name : names) {
            const std::optional<qint64> exchangeId = exchangeIdForName(s.exchangeRecords, name);
            if (!exchangeId)
                continue;
            BulkUpdateDefaultSymbolWatchlistEvent event{*exchangeId, {}, name, false};
            for (qint64 id : ids.value(name))
                event.items.append(itemFor(id));
            events.append(event);
        }
        // Reached when no ticked symbol is loaded with a known exchange. The return leaves the
        // ticks and the filter as they were.
        if (events.isEmpty()) {
            AppToast::show(this, {.message = QStringLiteral("Select at least one symbol to update."),
                                  .tone = SnackBarTone::error});
            return;
        }
        // Just the last update is marked for a reload, so several exchanges do not each ask for
        // one. With a single exchange its one event carries the mark from the start.
        events.last().reload = true;
    }
    for (const BulkUpdateDefaultSymbolWatchlistEvent& event : events)
        m_bloc->add(event);
    // Done after the events are added, which hold their own items. With no ticks left, the switch
    // goes back to being the filter.
    m_selection.clear();
    m_watchlistFilter = false;
    m_drag.order.clear();
    render();
}

// Takes the card indexes as positions in m_drag.order, which matches the cards only while no
// search hides some of them; render() therefore passes the cards a false flag during a search.
void DefaultSymbolTab::drop(int oldIndex, int newIndex) {
    if (!m_bloc)
        return;
    const ExchangeSettingsState& s = m_bloc->state();
    if (s.defaultSymbolWatchlistBulkUpdating || !dragMode())
        return;
    const std::optional<QList<qint64>> moved = orderAfterDrag(m_drag.order, oldIndex, newIndex);
    if (!moved)
        return;
    // Kept so that a failed save can return to it.
    const QList<qint64> before = m_drag.order;
    m_drag.order = *moved;
    // Drawn before anything is sent, so the card stays where it was dropped while the save runs.
    render();
    const std::optional<qint64> exchangeId = exchangeIdForName(s.exchangeRecords, *m_exchange);
    if (!exchangeId || s.defaultSymbols.isEmpty())
        return;
    // Each item sent also carries the watchlist flag, so the flags are collected with the
    // sequences and go back unchanged.
    QHash<qint64, int> sequences;
    QHash<qint64, bool> shown;
    for (const DefaultSymbol& symbol : s.defaultSymbols) {
        sequences.insert(symbol.symbolId, symbol.sequence);
        shown.insert(symbol.symbolId, symbol.showInWatchlist);
    }
    QList<DefaultSymbolSequenceUpdateItem> items;
    for (const auto& [id, sequence] : sequenceChangesForOrder(m_drag.order, sequences))
        items.append({id, shown.value(id), sequence});
    // If no sequence differs there is nothing to save, and m_drag must not be marked as waiting
    // for an answer.
    if (items.isEmpty())
        return;
    // Marked before the event is added, so that an answer arriving as early as during add()
    // already finds the pending drop.
    m_drag.sent(before);
    m_bloc->add(SubmitDefaultSymbolSequenceUpdatesEvent{*exchangeId, *m_exchange, items});
}

// Both the cards' scroll bar and the table call this, possibly many times near the end. The
// loading checks keep one page from being requested twice, and a hidden tab requests none.
void DefaultSymbolTab::loadMore() {
    if (!m_bloc)
        return;
    const ExchangeSettingsState& s = m_bloc->state();
    if (isVisible() && s.defaultSymbolsHasNextPage && !s.defaultSymbolsLoading && !s.defaultSymbolsLoadingMore)
        m_bloc->add(LoadNextDefaultSymbolsPageEvent{});
}

// Can run at any time and any number of times. The early returns matter: the order is rebuilt
// before rows() is read, and the rows are filled only for the view being shown.
void DefaultSymbolTab::render() {
    if (!m_bloc)
        return;
    const ExchangeSettingsState& s = m_bloc->state();
    // The tab starts on every exchange once the exchanges are known.
    if (!m_exchange && !s.exchangeRecords.isEmpty()) {
        // chooseExchange() sets m_exchange and then calls render() itself, so this call has
        // nothing left to draw. With m_exchange set, the branch is not entered a second time.
        chooseExchange(QStringLiteral("ALL"));
        return;
    }
    QStringList choices{QStringLiteral("ALL")};
    for (const ExchangeSettingApiRecord& r : s.exchangeRecords)
        choices.append(r.name);
    // Set only when they change: a redraw while the list is open leaves it open.
    if (choices != m_exchangeChoices) {
        m_exchangeChoices = choices;
        m_exchangeChoice->setItems(choices);
    }
    if (m_exchangeChoice->options().value != m_exchange)
        m_exchangeChoice->setValue(m_exchange);

    const bool saving = s.defaultSymbolWatchlistBulkUpdating;
    // Only a load with nothing to show counts as the first; during a reload the rows already there
    // stay visible.
    const bool firstLoading = s.defaultSymbolsLoading && s.defaultSymbols.isEmpty();
    m_saving->setVisible(saving);
    m_watchlistLabel->setVisible(m_exchange.has_value());
    m_watchlistSwitch->setVisible(m_exchange.has_value());
    // The switch is put back to the filter's value on each redraw, so after it was used on ticked
    // symbols it returns to off.
    m_watchlistSwitch->setValue(m_watchlistFilter);
    m_watchlistSwitch->setSwitchEnabled(!saving && !firstLoading);

    if (!allExchanges()) {
        QList<SequencedRow> sequenced;
        for (const DefaultSymbol& symbol : s.defaultSymbols)
            sequenced.append({symbol.symbolId, symbol.sequence, symbol.symbol});
        m_drag.order = rebuiltDisplayOrder(m_drag.order, sequenced);
    }
    const QList<DefaultSymbol> shownRows = rows();
    // The server's total when known, else the number loaded so far. A search does not lower it: 40
    // loaded of 250 still reads 250.
    m_count->setText(QStringLiteral("RECORD : ") +
                     QString::number(s.defaultSymbolsTotalRecordCount.value_or(int(s.defaultSymbols.size()))));
    const bool dragging = dragMode();
    const bool searching = !m_search->text().trimmed().isEmpty();
    m_hint->setVisible(dragging);
    m_hint->setText(searching ? QStringLiteral("Clear search to drag and reorder symbols.")
                              : QStringLiteral("Drag rows to set watchlist sequence."));
    m_loadingMore->setVisible(s.defaultSymbolsLoadingMore);
    const bool canLoadMore = s.defaultSymbolsHasNextPage && !s.defaultSymbolsLoading && !s.defaultSymbolsLoadingMore;

    QString placeholder;
    if (firstLoading)
        placeholder = QStringLiteral("Loading...");
    else if (m_exchange && shownRows.isEmpty())
        placeholder = QStringLiteral("Records are empty");
    m_placeholder->setText(placeholder);
    m_placeholder->setVisible(!placeholder.isEmpty());
    // While no exchange is chosen the placeholder is empty too, so m_exchange is checked again to
    // keep both views hidden.
    const bool showRows = m_exchange && placeholder.isEmpty();
    m_scroll->setVisible(showRows && dragging);
    m_table->setVisible(showRows && !dragging);
    if (!showRows)
        return;

    if (dragging) {
        // The hidden table must not ask for pages while the cards are shown; these page through
        // their own scroll bar.
        m_table->setOnLoadMore({});
        QList<ExchangeSequenceCards::Card> cards;
        for (int i = 0; i < shownRows.size(); ++i) {
            const DefaultSymbol& d = shownRows.at(i);
            // The last value turns false during a bulk update and, for one card, while that
            // symbol's own update runs.
            cards.append({d.symbolId, i + 1, d.symbol, d.updatedOn, m_selection.contains(d.symbolId), d.showInWatchlist,
                          !saving && s.defaultSymbolWatchlistUpdatingId != d.symbolId});
        }
        m_cards->setCards(cards, !searching && !saving);
        return;
    }

    const bool all = allExchanges();
    // An empty m_columnsForAll differs from both true and false, so the first table drawn sets its
    // columns. After that they are set only when the table changes between "ALL" and one exchange.
    if (m_columnsForAll != all) {
        m_columnsForAll = all;
        QPointer<DefaultSymbolTab> self(this);
        HeaderContent header;
        // Reads the rows and ticks at paint time, so the header box stays right although the
        // columns are seldom set again. It is ticked when every listed row is, and not for an
        // empty list.
        header.paint = [self](QPainter& p, const QRectF& cell, bool dark) {
            bool ticked = false;
            if (self) {
                const QList<DefaultSymbol> shown = self->rows();
                ticked = !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [&](const DefaultSymbol& d) {
                    return self->m_selection.contains(d.symbolId);
                });
            }
            TableSelectionCheckbox::paint(p, cell, ticked ? 1.0 : 0.0, dark);
        };
        header.onTap = [self] {
            if (!self)
                return;
            const QList<DefaultSymbol> shown = self->rows();
            const bool ticked =
                !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [&](const DefaultSymbol& d) {
                    return self->m_selection.contains(d.symbolId);
                });
            // Starts from no ticks, including those on rows a search hides. With A and B ticked
            // and a search listing only C, a tap leaves just C ticked; a second tap clears it.
            self->m_selection.clear();
            if (!ticked)
                for (const DefaultSymbol& d : shown)
                    self->m_selection.append(d.symbolId);
            self->render();
            // render() does not set the columns again here, so the header needs its own repaint to
            // show the new tick.
            self->m_table->header().update();
        };
        m_table->setColumns(defaultSymbolColumns(all, {}, header).columns());
    }
    m_table->setOnLoadMore(canLoadMore ? std::function<void()>(whileAlive(this, &DefaultSymbolTab::loadMore))
                                       : std::function<void()>());
    ++m_generation;
    QPointer<DefaultSymbolTab> self(this);
    DefaultSymbolColumnHooks hooks;
    // A copy of the ticks as of now, so a change of m_selection shows only after another render(),
    // which is why toggle() ends with one.
    hooks.ticked = m_selection;
    hooks.saving = saving;
    hooks.updating = s.defaultSymbolWatchlistUpdatingId;
    hooks.toggle = [self](qint64 id) {
        if (self)
            self->toggle(id);
    };
    hooks.setShownInWatchlist = [self](qint64 id, bool on) {
        if (self)
            self->switchOne(id, on);
    };
    const TableColumnDescriptions<DefaultSymbol> columns = defaultSymbolColumns(all, std::move(hooks));
    TableRows<DefaultSymbol>::Functions f;
    // Keyed by symbol id and not by position, so a row keeps its key when sorting or a new page
    // moves it.
    f.rowKey = [](const DefaultSymbol& d) { return QString::number(d.symbolId); };
    f.cellBuilder = [columns](const DefaultSymbol& d, const ViewTableColumn& c) { return columns.cell(d, c); };
    f.sortValue = [columns](const DefaultSymbol& d, const QString& id) { return columns.sortKey(d, id); };
    m_table->setRows(std::make_shared<TableRows<DefaultSymbol>>(
                         std::vector<DefaultSymbol>(shownRows.begin(), shownRows.end()), std::move(f)),
                     m_generation);
}

} // namespace brakenvale::exchange_settings
