// The exchange settings page's Exch Sequence and Default Symbol tabs: cards dragged into their order.
#include "features/exchange_settings/presentation/desktop/exchange_settings_page.h"

#include "features/exchange_settings/presentation/desktop/exchange_edit_dialog.h"
#include "features/exchange_settings/presentation/desktop/exchange_holiday_dialog.h"
#include "features/exchange_settings/presentation/desktop/exchange_schedule_form.h"
#include "features/exchange_settings/presentation/desktop/exchange_sequence_cards.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_widgets.h"
#include "features/exchange_settings/presentation/desktop/holiday_settings_tab.h"

#include "core/themes/theme_palette.h"
#include "core/utils/input_formatters.h"
#include "core/utils/search_debouncer.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc_support.h"
#include "features/symbol_settings/domain/symbol_master_source.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"
#include "features/symbol_settings/symbol_edit_opener.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace brakenvale::exchange_settings {

using bloc_support::exchangeIdForName;
using bloc_support::exchangeIsAll;

// The Exch Sequence tab: its own search, which stops the drag while it holds text.
QWidget* ExchangeSettingsPage::buildSequenceBar() {
    auto* sequencePanel = new QWidget(m_toolbars);
    auto* sequenceColumn = new QVBoxLayout(sequencePanel);
    sequenceColumn->setContentsMargins(0, 0, 0, 0);
    auto* sequenceRow = new QHBoxLayout;
    sequenceRow->addStretch(1);
    m_sequenceSaving = new QLabel(QStringLiteral("Loading...  Saving sequence..."), sequencePanel);
    m_sequenceSaving->setObjectName(QStringLiteral("exchangeSequenceSaving"));
    m_sequenceSaving->setVisible(false);
    sequenceRow->addWidget(m_sequenceSaving);
    m_sequenceSearch = espSearch(QStringLiteral("exchangeSequenceSearch"), sequencePanel, sequenceRow);
    // Listens to textChanged, so clearing the field from code redraws the cards as well as typing
    // does. The filter runs over records already in memory, so no debouncer is needed.
    connect(m_sequenceSearch, &QLineEdit::textChanged, this, [this] { render(); });
    m_sequenceCount = new QLabel(sequencePanel);
    sequenceRow->addWidget(m_sequenceCount);
    sequenceColumn->addLayout(sequenceRow);
    m_sequenceHint = new QLabel(QStringLiteral("Clear search to drag and reorder exchanges."), sequencePanel);
    m_sequenceHint->setObjectName(QStringLiteral("exchangeSequenceHint"));
    m_sequenceHint->setVisible(false);
    sequenceColumn->addWidget(m_sequenceHint);
    return sequencePanel;
}

// The Default Symbol tab: the exchange, the watchlist switch (a filter, or with ticked symbols
// their new flag) and the search of the symbols.
QWidget* ExchangeSettingsPage::buildDefaultSymbolBar() {
    auto* symbolPanel = new QWidget(m_toolbars);
    auto* symbolColumn = new QVBoxLayout(symbolPanel);
    symbolColumn->setContentsMargins(0, 0, 0, 0);
    auto* symbolRow = new QHBoxLayout;
    m_symbolExchangeChoice = new AppDropdown(
        {.hint = QStringLiteral("Exchange"), .width = 200, .height = 35, .label = QStringLiteral("Exchange")},
        symbolPanel);
    m_symbolExchangeChoice->setObjectName(QStringLiteral("defaultSymbolExchange"));
    // Blank values are dropped, so once an exchange is chosen the dropdown can't return the tab to
    // having none. The name is trimmed before it is stored, as it is later looked up among the
    // exchange records.
    connect(m_symbolExchangeChoice, &AppDropdown::changed, this, [this](const QString& value) {
        if (!value.trimmed().isEmpty())
            chooseDefaultSymbolExchange(value.trimmed());
    });
    symbolRow->addWidget(m_symbolExchangeChoice, 0, Qt::AlignBottom);
    m_symbolSaving = new QLabel(QStringLiteral("Saving..."), symbolPanel);
    m_symbolSaving->setObjectName(QStringLiteral("defaultSymbolSaving"));
    m_symbolSaving->setVisible(false);
    symbolRow->addWidget(m_symbolSaving, 0, Qt::AlignBottom);
    symbolRow->addStretch(1);
    m_watchlistLabel = new QLabel(QStringLiteral("Show in Watchlist"), symbolPanel);
    symbolRow->addWidget(m_watchlistLabel, 0, Qt::AlignBottom);
    m_watchlistSwitch = new AppSwitch(false, {}, symbolPanel);
    m_watchlistSwitch->setObjectName(QStringLiteral("defaultSymbolWatchlistSwitch"));
    // One switch has two jobs, and useWatchlistSwitch picks between them by whether symbols are
    // ticked at that moment.
    connect(m_watchlistSwitch, &AppSwitch::changed, this, [this](bool value) { useWatchlistSwitch(value); });
    symbolRow->addWidget(m_watchlistSwitch, 0, Qt::AlignBottom);
    m_symbolSearch = espSearch(QStringLiteral("defaultSymbolSearch"), symbolPanel, symbolRow);
    // Listens to textEdited, which fires for the user's typing and not for setText, so filling or
    // clearing the field from code doesn't start a debounced search.
    connect(m_symbolSearch, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_localSearch->onChanged(text);
        render(); // the drag stops at the first letter, before the rows follow
    });
    // Return hands the text to the debouncer's submit instead of leaving it to the typing path
    // above.
    connect(m_symbolSearch, &QLineEdit::returnPressed, this, [this] { m_localSearch->submit(m_symbolSearch->text()); });
    m_symbolCount = new QLabel(symbolPanel);
    symbolRow->addWidget(m_symbolCount, 0, Qt::AlignBottom);
    symbolColumn->addLayout(symbolRow);
    m_symbolHint = new QLabel(symbolPanel);
    m_symbolHint->setObjectName(QStringLiteral("defaultSymbolHint"));
    m_symbolHint->setVisible(false);
    symbolColumn->addWidget(m_symbolHint);
    return symbolPanel;
}

// Rebuilds the cards from the state and the page's own drag order. The records supply names and
// dates, while m_exchangeOrder decides the places, so a drop that isn't saved yet still shows
// where the user put it. The table is hidden because this tab draws in the scroll area it shares
// with the Default Symbol tab.
void ExchangeSettingsPage::renderSequence() {
    const ExchangeSettingsState& s = m_bloc->state();
    QList<SequencedRow> sequenced;
    QHash<qint64, ExchangeSettingApiRecord> byId;
    for (const ExchangeSettingApiRecord& r : s.exchangeRecords) {
        sequenced.append({r.id, r.sequence, r.name});
        byId.insert(r.id, r);
    }
    // The previous order goes in together with the fresh records and the result replaces it, so
    // this must run before the cards are numbered. Dropped indices refer to this same list.
    m_exchangeOrder = rebuiltDisplayOrder(m_exchangeOrder, sequenced);

    const QString query = m_sequenceSearch->text().trimmed().toLower();
    QList<ExchangeSequenceCards::Card> cards;
    // The number comes from the loop index over the full order, not from the count of cards kept.
    // With the order A, B, C and a search that matches just C, one card is shown and it reads 3.
    for (int i = 0; i < m_exchangeOrder.size(); ++i) {
        const ExchangeSettingApiRecord& r = byId[m_exchangeOrder.at(i)];
        // A search keeps every exchange's overall number.
        if (query.isEmpty() || r.name.toLower().contains(query))
            cards.append({r.id, i + 1, r.name, ExchangeSettingModel::fromApiRecord(r).updatedOn});
    }
    // Loading text appears just for the first load. A reload with records present keeps the cards
    // on screen and merely stops the drag, through the test below.
    const bool loading = s.status == ExchangeSettingsStatus::loading && s.exchangeRecords.isEmpty();
    // Dragging needs an empty search because a drop reports indices of the shown cards, and
    // dropExchange applies them to the full order. With a filter on, card 0 could be the third
    // exchange. A running save or load also blocks it, since the sequences compared after a drop
    // would be about to change.
    const bool draggable = query.isEmpty() && !s.batchSubmitting && s.status != ExchangeSettingsStatus::loading;
    m_sequenceSaving->setVisible(s.batchSubmitting);
    m_sequenceHint->setVisible(!query.isEmpty());
    // Counts the cards that pass the search, not the records loaded.
    m_sequenceCount->setText(QStringLiteral("RECORD : ") + QString::number(cards.size()));
    QString placeholder;
    if (loading)
        placeholder = QStringLiteral("Loading...");
    else if (cards.isEmpty())
        placeholder = query.isEmpty() ? QStringLiteral("Records are empty") : QStringLiteral("No matching records");
    m_placeholder->setText(placeholder);
    m_placeholder->setVisible(!placeholder.isEmpty());
    m_table->setVisible(false);
    m_sequenceScroll->setVisible(placeholder.isEmpty());
    m_sequenceCards->setCards(cards, draggable);
}

// Shows the new order first and saves afterwards, so the card doesn't jump back while the request
// runs. The old order is kept so that a failed save can be undone. A drop during a running batch
// is ignored, because there is room for one saved order and a second drop would overwrite it.
void ExchangeSettingsPage::dropExchange(int oldIndex, int newIndex) {
    const ExchangeSettingsState& s = m_bloc->state();
    if (s.batchSubmitting)
        return;
    // No value means the drag changes nothing to act on, and the page is left untouched.
    const std::optional<QList<qint64>> moved = orderAfterDrag(m_exchangeOrder, oldIndex, newIndex);
    if (!moved)
        return;
    const QList<qint64> before = m_exchangeOrder;
    m_exchangeOrder = *moved; // shown at once
    render();
    // The stored sequences are compared with the new order, so the request carries the exchanges
    // whose number differs rather than the whole list.
    QHash<qint64, int> sequences;
    for (const ExchangeSettingApiRecord& r : s.exchangeRecords)
        sequences.insert(r.id, r.sequence);
    QList<ExchangeSequenceUpdateItem> items;
    for (const auto& [id, sequence] : sequenceChangesForOrder(m_exchangeOrder, sequences))
        items.append({id, sequence});
    // With nothing to save, no reply will come, so the waiting flag must not be set.
    if (items.isEmpty())
        return;
    // Both members are set before the event is added, so a state change that the event causes
    // already finds the order to go back to.
    m_savedExchangeOrder = before;
    m_exchangeReorderWaiting = true;
    m_bloc->add(SubmitExchangeSequenceUpdatesEvent{items});
}

// False both for a single exchange and for no choice at all. Callers that need a real exchange
// must test m_symbolExchange as well, as defaultSymbolDragMode does.
bool ExchangeSettingsPage::defaultSymbolsAll() const {
    return m_symbolExchange && exchangeIsAll(*m_symbolExchange);
}

// One exchange, unfiltered: the symbols' order can be dragged.
bool ExchangeSettingsPage::defaultSymbolDragMode() const {
    // Search text isn't part of this test: while searching, the tab still shows cards, but
    // renderDefaultSymbols turns their dragging off.
    return m_symbolExchange && !defaultSymbolsAll() && !m_watchlistFilter;
}

// Under "ALL" the symbols keep the order of the state. For one exchange they follow m_symbolOrder,
// so renderDefaultSymbols rebuilds that order before it calls this; just after the order is
// cleared the result is empty.
QList<DefaultSymbol> ExchangeSettingsPage::defaultSymbolRows() const {
    const ExchangeSettingsState& s = m_bloc->state();
    QList<DefaultSymbol> ordered;
    if (defaultSymbolsAll()) {
        ordered = s.defaultSymbols;
    } else {
        QHash<qint64, DefaultSymbol> byId;
        for (const DefaultSymbol& symbol : s.defaultSymbols)
            byId.insert(symbol.symbolId, symbol);
        // Walks the order and looks each id up, so an id whose symbol is no longer loaded is
        // skipped instead of giving an empty row.
        for (qint64 id : m_symbolOrder)
            if (byId.contains(id))
                ordered.append(byId.value(id));
    }
    if (m_filter.isEmpty())
        return ordered;
    QList<DefaultSymbol> shown;
    for (const DefaultSymbol& symbol : ordered) {
        // The four fields are joined with spaces and searched as one text, so a search may run
        // across neighbouring fields: "gold mcx" finds the symbol GOLD of the exchange MCX.
        // m_filter is already lower case, so just the joined text is lowered here.
        const QStringList parts{symbol.symbol, symbol.exchange, symbol.updatedOn, symbol.updatedBy};
        if (parts.join(QLatin1Char(' ')).toLower().contains(m_filter))
            shown.append(symbol);
    }
    return shown;
}

// Picks "ALL" as the starting choice, once this tab is active and the exchanges have arrived. The
// test on m_symbolExchange makes repeated calls harmless: a choice already made is never replaced.
void ExchangeSettingsPage::chooseFirstDefaultSymbolExchange() {
    if (m_tab != defaultSymbolTab || m_symbolExchange || m_bloc->state().exchangeRecords.isEmpty())
        return;
    chooseDefaultSymbolExchange(QStringLiteral("ALL"));
}

// Drops what belonged to the previous exchange before asking for the new symbols. Ticks and drag
// order hold symbol ids of the old list, and a kept undo order would otherwise put those ids back
// into the new one. The watchlist filter is carried over to the new exchange.
void ExchangeSettingsPage::chooseDefaultSymbolExchange(const QString& name) {
    m_symbolExchange = name;
    m_symbolSelection.clear();
    m_symbolOrder.clear();
    m_savedSymbolOrder.reset();
    m_symbolReorderWaiting = false;
    // With the filter off the event gets no value instead of false, so it asks for no filtering
    // rather than for the symbols that are not in the watchlist.
    m_bloc->add(LoadDefaultSymbolsEvent{name, m_watchlistFilter ? std::optional<bool>(true) : std::nullopt});
    render();
}

// removeOne reports whether the id was there, so one call both tests and unticks. A new tick goes
// to the end, which keeps the list in the order of ticking.
void ExchangeSettingsPage::toggleDefaultSymbol(qint64 symbolId) {
    if (!m_symbolSelection.removeOne(symbolId))
        m_symbolSelection.append(symbolId);
    render();
}

// Its place in the drag order when it has one, else its stored sequence.
int ExchangeSettingsPage::defaultSymbolSequence(const DefaultSymbol& symbol) const {
    // Places count from 1, so index 4 gives 5. Under "ALL" the order was cleared by
    // chooseDefaultSymbolExchange and isn't rebuilt, so the stored sequence is used.
    const qsizetype at = m_symbolOrder.indexOf(symbol.symbolId);
    return at >= 0 ? int(at) + 1 : symbol.sequence;
}

// Changes one symbol's flag. The update also carries an exchange id and a sequence, so the symbol
// must be among those loaded and its exchange must be known; otherwise nothing is sent.
void ExchangeSettingsPage::switchDefaultSymbol(qint64 symbolId, bool value) {
    const ExchangeSettingsState& s = m_bloc->state();
    const auto found = std::find_if(s.defaultSymbols.begin(), s.defaultSymbols.end(),
                                    [symbolId](const DefaultSymbol& d) { return d.symbolId == symbolId; });
    if (found == s.defaultSymbols.end() || !m_symbolExchange)
        return;
    // Under "ALL" the chosen name is no real exchange, so the symbol's own exchange is used.
    const QString exchange = (defaultSymbolsAll() ? found->exchange : *m_symbolExchange).trimmed();
    const std::optional<qint64> exchangeId = exchangeIdForName(s.exchangeRecords, exchange);
    if (exchange.isEmpty() || !exchangeId)
        return;
    m_bloc->add(
        UpdateDefaultSymbolWatchlistEvent{*exchangeId, symbolId, value, exchange, defaultSymbolSequence(*found)});
}

// Without ticks the switch filters the list and reloads it. With ticks it sets the new flag on the
// ticked symbols, and then ticks, filter and drag order are cleared. The new flag is the switch's
// value, so turning it off with ticks present takes those symbols out of the watchlist.
void ExchangeSettingsPage::useWatchlistSwitch(bool value) {
    if (!m_symbolExchange)
        return;
    const ExchangeSettingsState& s = m_bloc->state();
    if (m_symbolSelection.isEmpty()) {
        // Nothing ticked: the switch is the list's filter.
        m_watchlistFilter = value;
        // The filtered list holds other symbols than the one before, so its order is built afresh
        // on the next draw.
        m_symbolOrder.clear();
        m_bloc->add(LoadDefaultSymbolsEvent{*m_symbolExchange, value ? std::optional<bool>(true) : std::nullopt});
        render();
        return;
    }
    QHash<qint64, DefaultSymbol> byId;
    for (const DefaultSymbol& symbol : s.defaultSymbols)
        byId.insert(symbol.symbolId, symbol);
    // Each item repeats the symbol's sequence beside the new flag. A ticked symbol that is no
    // longer loaded falls back to its place in the drag order; if it isn't there either, indexOf
    // gives -1 and the sequence becomes 0.
    const auto itemFor = [&](qint64 id) {
        return DefaultSymbolSequenceUpdateItem{
            id, value, byId.contains(id) ? defaultSymbolSequence(byId.value(id)) : int(m_symbolOrder.indexOf(id)) + 1};
    };
    QList<BulkUpdateDefaultSymbolWatchlistEvent> events;
    if (!defaultSymbolsAll()) {
        // An exchange that can't be found ends the action before the ticks are cleared, so the
        // selection remains.
        const std::optional<qint64> exchangeId = exchangeIdForName(s.exchangeRecords, *m_symbolExchange);
        if (!exchangeId)
            return;
        BulkUpdateDefaultSymbolWatchlistEvent event{*exchangeId, {}, *m_symbolExchange, true};
        for (qint64 id : m_symbolSelection)
            event.items.append(itemFor(id));
        events.append(event);
    } else {
        // Under "ALL": one update per exchange, in the order of each exchange's first symbol.
        QStringList names;
        // The hash has no dependable order, so the names list beside it records when each exchange
        // was first met. Ticked symbols met as A, B, A give the names A, B, with two ids under A
        // and one under B.
        QHash<QString, QList<qint64>> ids;
        for (const DefaultSymbol& symbol : s.defaultSymbols) {
            const QString name = symbol.exchange.trimmed();
            // The loop runs over the loaded symbols, not over the ticks, so a ticked id that is no
            // longer loaded drops out here, as does a symbol without an exchange name.
            if (name.isEmpty() || !m_symbolSelection.contains(symbol.symbolId))
                continue;
            if (!ids.contains(name))
                names.append(name);
            ids[name].append(symbol.symbolId);
        }
        for (const QString& name : names) {
            // One unknown exchange is passed over while the others are still updated.
            const std::optional<qint64> exchangeId = exchangeIdForName(s.exchangeRecords, name);
            if (!exchangeId)
                continue;
            BulkUpdateDefaultSymbolWatchlistEvent event{*exchangeId, {}, name, false};
            for (qint64 id : ids.value(name))
                event.items.append(itemFor(id));
            events.append(event);
        }
        // Leaves before the clearing below, so the ticks are still there after the message.
        if (events.isEmpty()) {
            AppToast::show(this, {.message = QStringLiteral("Select at least one symbol to update."),
                                  .tone = SnackBarTone::error});
            return;
        }
        // Several events may go out, and the list needs reading again just once, after the last.
        // With three exchanges, the first two are sent without the flag and the third with it.
        events.last().reload = true;
    }
    // The events are complete before the first is added, because s refers to the state holder's
    // own state, which handling an event may change.
    for (const BulkUpdateDefaultSymbolWatchlistEvent& event : events)
        m_bloc->add(event);
    m_symbolSelection.clear();
    // With the filter off again, the next draw sets the switch back to off, even when it was just
    // turned on to mark the ticked symbols.
    m_watchlistFilter = false;
    m_symbolOrder.clear();
    render();
}

// Works as dropExchange does, within one exchange. The drag mode is tested again here because the
// old and new index have a meaning only against the order of a single unfiltered exchange.
void ExchangeSettingsPage::dropDefaultSymbol(int oldIndex, int newIndex) {
    const ExchangeSettingsState& s = m_bloc->state();
    if (s.defaultSymbolWatchlistBulkUpdating || !defaultSymbolDragMode())
        return;
    const std::optional<QList<qint64>> moved = orderAfterDrag(m_symbolOrder, oldIndex, newIndex);
    if (!moved)
        return;
    // Taken before the new order is stored, since this is the order a failed save returns to.
    const QList<qint64> before = m_symbolOrder;
    m_symbolOrder = *moved;
    render();
    const std::optional<qint64> exchangeId = exchangeIdForName(s.exchangeRecords, *m_symbolExchange);
    if (!exchangeId || s.defaultSymbols.isEmpty())
        return;
    QHash<qint64, int> sequences;
    QHash<qint64, bool> shown;
    for (const DefaultSymbol& symbol : s.defaultSymbols) {
        sequences.insert(symbol.symbolId, symbol.sequence);
        shown.insert(symbol.symbolId, symbol.showInWatchlist);
    }
    QList<DefaultSymbolSequenceUpdateItem> items;
    // An item holds the watchlist flag as well as the sequence, so the symbol's present flag is
    // sent back with it; a default false would hide symbols that were merely moved.
    for (const auto& [id, sequence] : sequenceChangesForOrder(m_symbolOrder, sequences))
        items.append({id, shown.value(id), sequence});
    if (items.isEmpty())
        return;
    // Set after the last early return, so the page waits just when a save was really sent.
    m_savedSymbolOrder = before;
    m_symbolReorderWaiting = true;
    m_bloc->add(SubmitDefaultSymbolSequenceUpdatesEvent{*exchangeId, *m_symbolExchange, items});
}

// Scrolling can ask for the next page many times in a row. The two loading tests let one request
// run at a time, and the tab test ignores requests that come after the user has moved to another
// tab.
void ExchangeSettingsPage::loadMoreDefaultSymbols() {
    const ExchangeSettingsState& s = m_bloc->state();
    if (m_tab == defaultSymbolTab && s.defaultSymbolsHasNextPage && !s.defaultSymbolsLoading &&
        !s.defaultSymbolsLoadingMore)
        m_bloc->add(LoadNextDefaultSymbolsPageEvent{});
}

// Draws the tab in one of three ways: a placeholder, draggable cards for one unfiltered exchange,
// or a table for "ALL" and for the filtered list. Cards and table share the page's widgets with
// other tabs, so visibility is set for both on each draw.
void ExchangeSettingsPage::renderDefaultSymbols() {
    const ExchangeSettingsState& s = m_bloc->state();
    QStringList choices{QStringLiteral("ALL")};
    for (const ExchangeSettingApiRecord& r : s.exchangeRecords)
        choices.append(r.name);
    // Set only when they change: a redraw while the list is open leaves it open.
    if (choices != m_symbolExchangeChoices) {
        m_symbolExchangeChoices = choices;
        m_symbolExchangeChoice->setItems(choices);
    }
    if (m_symbolExchangeChoice->options().value != m_symbolExchange)
        m_symbolExchangeChoice->setValue(m_symbolExchange);

    const bool saving = s.defaultSymbolWatchlistBulkUpdating;
    const bool firstLoading = s.defaultSymbolsLoading && s.defaultSymbols.isEmpty();
    m_symbolSaving->setVisible(saving);
    m_watchlistLabel->setVisible(m_symbolExchange.has_value());
    m_watchlistSwitch->setVisible(m_symbolExchange.has_value());
    // The switch shows the filter, not the flags of the ticked symbols, so a draw after a bulk
    // update brings it back to the filter's value.
    m_watchlistSwitch->setValue(m_watchlistFilter);
    m_watchlistSwitch->setSwitchEnabled(!saving && !firstLoading);

    // Symbols of several exchanges have no common drag order, so the order is rebuilt for a single
    // exchange only. It must be done before defaultSymbolRows, which reads it.
    if (!defaultSymbolsAll()) {
        QList<SequencedRow> sequenced;
        for (const DefaultSymbol& symbol : s.defaultSymbols)
            sequenced.append({symbol.symbolId, symbol.sequence, symbol.symbol});
        m_symbolOrder = rebuiltDisplayOrder(m_symbolOrder, sequenced);
    }
    const QList<DefaultSymbol> rows = defaultSymbolRows();
    // Shows the total reported with the list when there is one, else the number loaded. With 50
    // symbols loaded out of a total of 320 it reads 320, and the local search doesn't change it.
    m_symbolCount->setText(QStringLiteral("RECORD : ") +
                           QString::number(s.defaultSymbolsTotalRecordCount.value_or(int(s.defaultSymbols.size()))));
    const bool dragMode = defaultSymbolDragMode();
    // Reads the field itself rather than m_filter, which the debouncer updates later. The drag
    // therefore stops at the first letter, while the rows are still unfiltered.
    const bool searching = !m_symbolSearch->text().trimmed().isEmpty();
    m_symbolHint->setVisible(dragMode);
    m_symbolHint->setText(searching ? QStringLiteral("Clear search to drag and reorder symbols.")
                                    : QStringLiteral("Drag rows to set watchlist sequence."));
    m_loadingMore->setVisible(s.defaultSymbolsLoadingMore);
    const bool canLoadMore = s.defaultSymbolsHasNextPage && !s.defaultSymbolsLoading && !s.defaultSymbolsLoadingMore;

    QString placeholder;
    // While no exchange is chosen and nothing loads, the placeholder stays empty, and showRows
    // below hides cards and table too.
    if (firstLoading)
        placeholder = QStringLiteral("Loading...");
    else if (m_symbolExchange && rows.isEmpty())
        placeholder = QStringLiteral("Records are empty");
    m_placeholder->setText(placeholder);
    m_placeholder->setVisible(!placeholder.isEmpty());
    const bool showRows = m_symbolExchange && placeholder.isEmpty();
    m_sequenceScroll->setVisible(showRows && dragMode);
    m_table->setVisible(showRows && !dragMode);
    if (!showRows)
        return;

    if (dragMode) {
        // The table is hidden in this mode, so its paging callback is taken away.
        m_table->setOnLoadMore({});
        QList<ExchangeSequenceCards::Card> cards;
        for (int i = 0; i < rows.size(); ++i) {
            const DefaultSymbol& d = rows.at(i);
            // The last value enables the card's switch: it is off during a bulk save, and for the
            // one symbol whose own update is running.
            cards.append({d.symbolId, i + 1, d.symbol, d.updatedOn, m_symbolSelection.contains(d.symbolId),
                          d.showInWatchlist, !saving && s.defaultSymbolWatchlistUpdatingId != d.symbolId});
        }
        // A drop's indices are applied to m_symbolOrder, so dragging is refused while a search may
        // leave some of its symbols out.
        m_sequenceCards->setCards(cards, !searching && !saving);
        return;
    }

    const bool all = defaultSymbolsAll();
    // The columns are set again just when the mode differs from the last one. The member starts
    // without a value, which is unequal to both true and false, so the first draw sets them in
    // either mode.
    if (m_symbolColumnsForAll != all) {
        m_symbolColumnsForAll = all;
        ViewTableColumn box = espColumn("checkbox", "", 40, false);
        QPointer<ExchangeSettingsPage> self(this);
        HeaderContent header;
        // Columns outlive many draws, so the header box works out its tick from the page at paint
        // time; a copy of the selection taken here would go stale. The QPointer covers a paint
        // after the page is gone.
        header.paint = [self](QPainter& p, const QRectF& cell, bool dark) {
            bool ticked = false;
            if (self) {
                const QList<DefaultSymbol> shown = self->defaultSymbolRows();
                // all_of is true for an empty list, so the test for rows comes first; without it
                // the box would look ticked over an empty table.
                ticked = !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [&](const DefaultSymbol& d) {
                    return self->m_symbolSelection.contains(d.symbolId);
                });
            }
            TableSelectionCheckbox::paint(p, cell, ticked ? 1.0 : 0.0, dark);
        };
        header.onTap = [self] {
            if (!self)
                return;
            const QList<DefaultSymbol> shown = self->defaultSymbolRows();
            const bool ticked =
                !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [&](const DefaultSymbol& d) {
                    return self->m_symbolSelection.contains(d.symbolId);
                });
            // The old ticks are cleared in both cases, including those of rows hidden by the
            // search. With 10 symbols ticked and a search that shows 3 of them, a tap finds the 3
            // ticked and leaves none; a second tap ticks just those 3.
            self->m_symbolSelection.clear();
            if (!ticked)
                for (const DefaultSymbol& d : shown)
                    self->m_symbolSelection.append(d.symbolId);
            self->render();
            // The columns aren't set again by the draw above, so the header is told to repaint its
            // box.
            self->m_table->header().update();
        };
        box.headerContent = header;
        QList<ViewTableColumn> columns{box};
        if (all)
            columns.append(espColumn("exchange", "EXCHANGE", 140));
        columns << espColumn("symbol", "SYMBOL", 180) << espColumn("updatedOn", "UPDATED ON", 280)
                << espColumn("updatedBy", "UPDATED BY", 180)
                << espColumn("showInWatchlist", "SHOW IN WATCHLIST", 150, false);
        m_table->setColumns(columns);
    }
    QPointer<ExchangeSettingsPage> self(this);
    // An empty function turns paging off while a page is loading or when there is no next one.
    m_table->setOnLoadMore(canLoadMore ? std::function<void()>([self] {
        if (self)
            self->loadMoreDefaultSymbols();
    })
                                       : std::function<void()>());
    // The cell functions below hold copies of the selection and of the running update, so rows
    // with the same symbols can still look different. Each draw gives the table a new number along
    // with the new rows.
    ++m_generation;
    const QList<qint64> selected = m_symbolSelection;
    const std::optional<qint64> updating = s.defaultSymbolWatchlistUpdatingId;
    TableRows<DefaultSymbol>::Functions f;
    f.rowKey = [](const DefaultSymbol& d) { return QString::number(d.symbolId); };
    // One function gives the text for plain cells, the switch cell and sorting, so a column is
    // sorted by the same text that it stands for.
    auto text = [selected](const DefaultSymbol& d, const QString& k) -> QString {
        if (k == u"checkbox")
            return selected.contains(d.symbolId) ? QStringLiteral("\u2611") : QStringLiteral("\u2610");
        if (k == u"exchange")
            return d.exchange;
        if (k == u"symbol")
            return d.symbol;
        if (k == u"updatedOn")
            return d.updatedOn;
        if (k == u"updatedBy")
            return d.updatedBy;
        if (k == u"showInWatchlist")
            return d.showInWatchlist ? QStringLiteral("On") : QStringLiteral("Off");
        return {};
    };
    f.cellBuilder = [self, text, selected, updating, saving](const DefaultSymbol& d,
                                                             const ViewTableColumn& c) -> CellContent {
        if (c.id == u"checkbox") {
            CellContent cell = espCheckboxCell(selected.contains(d.symbolId));
            cell.onTapAt = [self, id = d.symbolId](QPointF, QSizeF) {
                if (self)
                    self->toggleDefaultSymbol(id);
            };
            return cell;
        }
        if (c.id == u"showInWatchlist") {
            const bool enabled = !saving && updating != d.symbolId;
            CellContent cell = CellContent::customCell(
                [on = d.showInWatchlist, enabled](QPainter& p, const QRectF& r, bool dark) {
                    // A box of 40 by 22 around the cell's centre, hence the offsets of 20 and 11.
                    // In a cell 150 wide starting at 0, the centre is 75 and the switch runs from
                    // 55 to 95.
                    const QRectF area(r.center().x() - 20, r.center().y() - 11, 40, 22);
                    paintExchangeSettingsSwitch(p, area, on, enabled, ThemePalette(dark));
                },
                text(d, c.id));
            cell.alignment = Qt::AlignCenter;
            // A disabled switch gets no tap handler, so it can't send a second update while one is
            // running. The handler sends the opposite of the value that was drawn.
            if (enabled)
                cell.onTapAt = [self, id = d.symbolId, on = d.showInWatchlist](QPointF, QSizeF) {
                    if (self)
                        self->switchDefaultSymbol(id, !on);
                };
            return cell;
        }
        CellContent cell = CellContent::textCell(text(d, c.id));
        cell.alignment = c.alignment;
        return cell;
    };
    f.sortValue = [text](const DefaultSymbol& d, const QString& k) -> SortValue { return text(d, k); };
    // The rows are copied into the table's own source, so a later change of the state or the
    // filter reaches the table through the next draw.
    m_table->setRows(
        std::make_shared<TableRows<DefaultSymbol>>(std::vector<DefaultSymbol>(rows.begin(), rows.end()), std::move(f)),
        m_generation);
}

} // namespace brakenvale::exchange_settings
