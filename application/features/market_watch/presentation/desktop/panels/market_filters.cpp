/*
 * Turns the market watch state into a row of filter dropdowns and turns the user's choices back
 * into bloc events. Each bloc state change runs render(), which skips states that differ in
 * nothing the filters read, otherwise rebuilds the whole model with buildMarketFiltersModel and
 * writes it into the widgets. A choice travels the other way through the choose methods and the
 * context's actions, and the widgets are then updated by the state that comes back. The picker's
 * callbacks and chooseLabels read the same stored model, so their limits match what was last
 * rendered.
 */
#include "features/market_watch/presentation/desktop/panels/market_filters.h"

#include "core/utils/date_formatter.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/domain/market_row_order.h"
#include "features/market_watch/presentation/desktop/panels/market_depth_dialog.h"
#include "features/market_watch/presentation/market_watch_bloc.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QSet>

#include <algorithm>

namespace brakenvale {

namespace {

// Used both to write the expiry options and to read a chosen one back, so the two directions must
// keep the same form.
constexpr QLatin1StringView kExpiryForm{"yy/MM/dd"};
// The labels over the fields sit on the page's surface: its text colour in either theme.
constexpr ColorRole kFilterLabelRole = ColorRole::primaryText;

// Reduces a record's expiry to its calendar day, so records that differ only in time of day fall
// under one expiry. An unreadable date gives none: the record then adds no expiry option and drops
// out once an expiry is chosen.
std::optional<QDate> recordExpiryDay(const SymbolSetting& record) {
    const std::optional<QDateTime> expiry = DateFormatter::parseApiDate(record.expiryDate);
    if (!expiry || !expiry->isValid())
        return std::nullopt;
    return expiry->date();
}

} // namespace

// Each action captures a QPointer, not the reference, so an action kept longer than the bloc does
// nothing when called.
MarketWatchFilterActions marketWatchFilterActions(MarketWatchBloc& marketWatch) {
    QPointer<MarketWatchBloc> bloc(&marketWatch);
    MarketWatchFilterActions actions;
    actions.filterByExchange = [bloc](std::optional<QString> exchange) {
        if (bloc)
            bloc->add(FilterByExchangeEvent{std::move(exchange), std::nullopt});
    };
    actions.filterByExpiry = [bloc](std::optional<QDateTime> expiry) {
        if (bloc)
            bloc->add(FilterByExpiryEvent{std::move(expiry)});
    };
    actions.filterByType = [bloc](std::optional<QString> type) {
        if (bloc)
            bloc->add(FilterByTypeEvent{std::move(type)});
    };
    actions.filterBySymbols = [bloc](QStringList symbols) {
        if (bloc)
            bloc->add(FilterBySymbolsEvent{std::move(symbols)});
    };
    actions.searchSymbols = [bloc](QString text) {
        if (bloc)
            bloc->add(SearchExchangeSymbolsEvent{std::move(text)});
    };
    return actions;
}

// Ticking all adds only the labels not yet ticked, and the tab may hold at most 100 rows. With 90
// rows and 15 labels of which 5 are ticked, 10 would be added and 90 + 10 = 100 is allowed; with
// one more unticked label it is refused. A tab already at 100 is refused even when nothing is left
// to add.
bool MarketFiltersModel::canTickAll() const {
    int unticked = 0;
    for (const QString& label : labels)
        if (!selectedLabels.contains(label))
            ++unticked;
    return rowsOnTab < 100 && rowsOnTab + unticked <= 100;
}

// Reads text such as "25/01/30" as 1925-01-30 and moves it to midnight on 2025-01-30. Blank or
// unreadable text gives none, which chooseExpiry passes on as no expiry.
std::optional<QDateTime> readExpiryChoice(const QString& text) {
    const QDate date = QDate::fromString(text.trimmed(), kExpiryForm);
    if (!date.isValid())
        return std::nullopt;
    // "yy" reads as 19yy; the option expiries of the market watch lie in this century.
    return QDateTime(date.addYears(date.year() < 2000 ? 100 : 0), QTime(0, 0));
}

// Depends only on its two arguments and touches no widget. The steps build on each other: the
// labels need the selected exchange, the ticks need the labels, and the picker's identity needs
// the labels, the shown expiry and the search flag.
MarketFiltersModel buildMarketFiltersModel(const MarketWatchData& state, const MarketFiltersContext& context) {
    MarketFiltersModel m;
    const QString selected = state.selectedExchange.value_or(QString()).trimmed();
    m.hasExchange = !selected.isEmpty();
    m.optionExchange = isCePeExchange(state.selectedExchange);
    m.binaryExchange = isBinaryExchange(state.selectedExchange);
    // Binary exchanges are left out of the options for every role, even when one of them is the
    // selected exchange.
    for (const TradeSetting& t : state.tradeExchanges) {
        if (isMobileHiddenExchange(t.exchangeName, context.appleReviewSession) ||
            isBinaryExchange(std::optional<QString>(t.exchangeName)))
            continue;
        m.exchangeOptions.append(t.exchangeName);
    }
    // For a binary exchange the session's role may not trade, the shown exchange stays empty while
    // hasExchange remains true. A blank role is passed to the check as no role.
    if (m.hasExchange && !(m.binaryExchange &&
                           !sessionAllowsBinaryTrading(context.sessionRole.trimmed().isEmpty()
                                                           ? std::nullopt
                                                           : std::optional<QString>(context.sessionRole.trimmed())))) {
        m.shownExchange = selected;
        // The comparison ignores case and outer spaces, and the list's own spelling wins: a
        // selected "nse" is shown as "NSE" if the list has it so. Without a match the trimmed
        // selection is shown.
        for (const TradeSetting& t : state.tradeExchanges) {
            if (t.exchangeName.trimmed().toUpper() == selected.toUpper()) {
                m.shownExchange = t.exchangeName;
                break;
            }
        }
    }

    if (m.hasExchange && !state.exchangeSymbols.isEmpty()) {
        QList<SymbolSetting> records;
        // The expiry narrows the records only on an option exchange; elsewhere a leftover selected
        // expiry has no effect on the labels.
        const bool byExpiry = m.optionExchange && state.selectedExpiry.has_value();
        const QDate expiryDay = byExpiry ? state.selectedExpiry->date() : QDate();
        for (const SymbolSetting& record : state.exchangeSymbols) {
            if (byExpiry) {
                const std::optional<QDate> day = recordExpiryDay(record);
                if (!day || *day != expiryDay)
                    continue;
            }
            if (m.optionExchange && !matchesCePeOptionType(record.symbol, state.selectedType))
                continue;
            records.append(record);
        }
        // Labels are made from the records that passed the filters, so the numbering of duplicate
        // titles can change with the chosen expiry or type.
        const SymbolPickerLabels built = buildSymbolPickerLabels(records);
        m.symbolByLabel = built.symbolByLabel;
        m.labels = market_row_order::sortMarketWatchSymbolLabels(built.symbolByLabel, selected);
    }

    if (m.hasExchange && !m.labels.isEmpty()) {
        // With no explicit symbol choice, the ticks follow the rows already on the tab for this
        // exchange; otherwise they follow the chosen symbols alone. Both sides are trimmed and
        // lowercased before they are compared.
        QSet<QString> chosen;
        if (!state.selectedSymbols || state.selectedSymbols->isEmpty()) {
            for (const MarketItem& row : state.filteredItems)
                if (row.exchange.trimmed().toUpper() == selected.toUpper() && !row.symbol.trimmed().isEmpty())
                    chosen.insert(row.symbol.trimmed().toLower());
        } else {
            for (const QString& symbol : *state.selectedSymbols)
                chosen.insert(symbol.trimmed().toLower());
        }
        for (const QString& label : m.labels)
            if (chosen.contains(m.symbolByLabel.value(label).trimmed().toLower()))
                m.selectedLabels.append(label);
    }

    if (m.optionExchange) {
        // Days are gathered from all the exchange's records, not the filtered ones, so choosing
        // one expiry does not remove the others from the list. The set merges records that share a
        // day.
        QSet<QString> days;
        for (const SymbolSetting& record : state.exchangeSymbols)
            if (const std::optional<QDate> day = recordExpiryDay(record))
                days.insert(day->toString(kExpiryForm));
        m.expiryOptions = QStringList(days.begin(), days.end());
        // Year, month and day are zero-padded in that order, so sorting the text sorts by date
        // within a century: "25/12/25" comes before "26/01/29".
        std::sort(m.expiryOptions.begin(), m.expiryOptions.end());
        if (state.selectedExpiry)
            m.shownExpiry = state.selectedExpiry->date().toString(kExpiryForm);
    }
    const bool loading = state.exchangeSymbolsLoading;
    m.expiryLabel = loading && m.expiryOptions.isEmpty() ? QStringLiteral("Loading expiry…") : QStringLiteral("Expiry");
    if (!m.hasExchange)
        m.symbolPickerLabel = QStringLiteral("Symbol");
    else if (loading && m.labels.isEmpty())
        m.symbolPickerLabel = QStringLiteral("Loading symbols…");
    else if (m.optionExchange)
        m.symbolPickerLabel = QStringLiteral("Prices");
    else
        m.symbolPickerLabel = QStringLiteral("Symbol");
    m.offersSelectAll = !isExchangeWithoutSelectAll(state.selectedExchange);
    // A negative watchlist index counts all items, any other index the filtered ones. This is the
    // count the 100-row limit is checked against.
    m.rowsOnTab = int(state.selectedWatchlistIndex < 0 ? state.items.size() : state.filteredItems.size());
    m.searchesServer = m.hasExchange && state.exchangeSymbolsSearchable;
    // A change in this text makes render() replace the symbol picker. For 120 labels of "NSE"
    // without expiry or type it is "symbol_NSE_120___false". When the server does the searching,
    // the fixed word "search" stands in for the label count, so results arriving while the user
    // types do not replace the picker being typed in.
    m.pickerIdentity = QStringList{QStringLiteral("symbol"),
                                   selected,
                                   m.searchesServer ? QStringLiteral("search") : QString::number(m.labels.size()),
                                   m.shownExpiry.value_or(QString()),
                                   state.selectedType.value_or(QString()),
                                   m.optionExchange ? QStringLiteral("true") : QStringLiteral("false")}
                           .join(QLatin1Char('_'));
    return m;
}

class MarketFilters::Impl {
public:
    MarketFilters* q = nullptr;
    // A plain pointer is enough here: render() reads it during construction and in answer to the
    // bloc's own signal.
    MarketWatchBloc* bloc = nullptr;
    MarketFiltersContext context;
    // Replaced whole by render(), so callbacks must read it through the widget when they run and
    // not keep a copy.
    MarketFiltersModel model;
    QWidget* trailing = nullptr;
    QHBoxLayout* row = nullptr;
    AppDropdown* exchange = nullptr;
    AppDropdown* expiry = nullptr;
    AppDropdown* type = nullptr;
    // Null until the first render() creates it, and replaced whenever pickerIdentity no longer
    // matches the model.
    AppDropdown* symbols = nullptr;
    QWidget* binaryLoader = nullptr;
    QString pickerIdentity;

    AppDropdown* makePlain(const QString& label, double listHeight) {
        AppDropdownOptions o;
        o.type = AppDropdownType::simple;
        o.label = label;
        o.labelRole = kFilterLabelRole;
        o.hint = label;
        o.width = 200;
        o.listHeight = listHeight;
        auto* dropdown = new AppDropdown(o, q);
        row->addWidget(dropdown);
        return dropdown;
    }

    // Reads its label and "Select All" setting from the model, so the model must be assigned
    // first. The "Select All" setting is fixed at creation; it depends on the exchange, which is
    // part of the identity, so another exchange gets a new picker. The caller places the widget in
    // the row.
    AppDropdown* makeSymbolPicker() {
        AppDropdownOptions o;
        o.type = AppDropdownType::multiSelect;
        o.label = model.symbolPickerLabel;
        o.labelRole = kFilterLabelRole;
        o.hint = model.symbolPickerLabel;
        o.searchHint = QStringLiteral("Search & Add");
        o.width = 200;
        o.listHeight = 250;
        o.showSelectAll = model.offersSelectAll;
        QPointer<MarketFilters> self(q);
        // A ticked row can be unticked even on a full tab; only new ticks need room.
        o.canSelect = [self](const QString& item, bool ticked) -> std::optional<bool> {
            if (!self)
                return false;
            const MarketFiltersModel& m = self->d->model;
            if (item.isEmpty()) // the "Select All" row
                return ticked || m.canTickAll();
            return ticked || m.canTickOne();
        };
        // A symbol is found by its ticker as well as by its title ("tcs" finds TCS).
        o.searchKey = [self](const QString& label) {
            return self ? self->d->model.symbolByLabel.value(label) : QString();
        };
        auto* picker = new AppDropdown(o, q);
        QObject::connect(picker, &AppDropdown::selectionChanged, q,
                         [this](const QStringList& labels) { q->chooseLabels(labels); });
        // Typed text goes out only while the exchange is searched on the server.
        QObject::connect(picker, &AppDropdown::searchTextEdited, q, [this](const QString& text) {
            if (model.searchesServer && context.actions.searchSymbols)
                context.actions.searchSymbols(text);
        });
        return picker;
    }

    void render();

    // The state the last render read (none while nothing is loaded), so that a state that
    // changes nothing the filters read (a tick of quotes) leaves them as they stand. Kept without
    // its quotes: a version of them held here would keep the store's record of every later write.
    bool rendered = false;
    // Holding this copy also keeps a reference to each list, so a later write to the bloc's list
    // detaches it and the change shows up as data no longer shared.
    std::optional<MarketWatchData> renderedState;
};

namespace {

// Whether two states differ in nothing the filters read: the lists by their shared data (a list
// made again counts as changed and only renders once more), the choices by value.
bool sameForFilters(const MarketWatchData& a, const MarketWatchData& b) {
    // Every state field that buildMarketFiltersModel or render() reads must be compared here; one
    // left out would leave the filters stale when it alone changes.
    return a.items.isSharedWith(b.items) && a.filteredItems.isSharedWith(b.filteredItems) &&
           a.tradeExchanges.isSharedWith(b.tradeExchanges) && a.exchangeSymbols.isSharedWith(b.exchangeSymbols) &&
           a.selectedExchange == b.selectedExchange && a.selectedType == b.selectedType &&
           a.selectedSymbols == b.selectedSymbols && a.selectedExpiry == b.selectedExpiry &&
           a.selectedWatchlistIndex == b.selectedWatchlistIndex &&
           a.exchangeSymbolsLoading == b.exchangeSymbolsLoading &&
           a.exchangeSymbolsSearchable == b.exchangeSymbolsSearchable;
}

} // namespace

void MarketFilters::Impl::render() {
    const MarketWatchData* state = loadedStateForReaders(bloc->state());
    // The rendered flag lets the first call through even with nothing loaded. Without it, an empty
    // renderedState would match the missing state and the symbol picker would not be created.
    if (rendered && renderedState.has_value() == (state != nullptr) &&
        (!state || sameForFilters(*renderedState, *state)))
        return;
    rendered = true;
    renderedState = state ? std::optional<MarketWatchData>(*state) : std::nullopt;
    if (renderedState)
        renderedState->liveQuotesBySymbol = LiveQuoteMap();
    model = state ? buildMarketFiltersModel(*state, context) : MarketFiltersModel{};
    exchange->setItems(model.exchangeOptions);
    exchange->setValue(model.shownExchange);
    const bool showPicker = !model.binaryExchange;
    expiry->setVisible(showPicker && model.optionExchange);
    type->setVisible(showPicker && model.optionExchange);
    binaryLoader->setVisible(model.binaryExchange && state && state->exchangeSymbolsLoading);
    // On other exchanges these two dropdowns are hidden and keep their old contents until an
    // option exchange is rendered again.
    if (model.optionExchange) {
        const_cast<AppDropdownOptions&>(expiry->options()).label = model.expiryLabel;
        expiry->setItems(model.expiryOptions);
        expiry->setValue(model.shownExpiry);
        type->setValue(state ? state->selectedType : std::nullopt);
    }
    // The picker starts afresh when what it offers changes kind.
    if (!symbols || pickerIdentity != model.pickerIdentity) {
        delete symbols;
        symbols = makeSymbolPicker();
        // Inserting before the loader keeps a replaced picker in its place after the type
        // dropdown, not behind the stretch.
        row->insertWidget(row->indexOf(binaryLoader), symbols);
        pickerIdentity = model.pickerIdentity;
    }
    symbols->setVisible(showPicker);
    const_cast<AppDropdownOptions&>(symbols->options()).label = model.symbolPickerLabel;
    // Keeps the picker silent until the end of the function, so filling it from the state cannot
    // reach chooseLabels and send that same state back as a user's choice.
    const QSignalBlocker quiet(symbols);
    symbols->setItems(model.labels);
    symbols->setSelectedValues(model.selectedLabels);
}

MarketFilters::MarketFilters(MarketWatchBloc& marketWatch, MarketFiltersContext context, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>()) {
    d->q = this;
    d->bloc = &marketWatch;
    d->context = std::move(context);
    setObjectName(QStringLiteral("MarketFilters"));
    // At least the bar's 50 units, and as tall as its labelled fields (label above the field) need.
    setMinimumHeight(50);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(8, 4, 8, 4);
    auto* left = new QWidget(this);
    d->row = new QHBoxLayout(left);
    d->row->setContentsMargins(0, 0, 0, 0);
    d->row->setSpacing(8);
    // makePlain uses q as parent and appends to the row, so both must be set before this, and the
    // order of these calls is the order on screen.
    d->exchange = d->makePlain(QStringLiteral("Exchange"), 250);
    d->exchange->setParent(left);
    d->expiry = d->makePlain(QStringLiteral("Expiry"), 250);
    d->type = d->makePlain(QStringLiteral("Call / Put"), 120);
    d->type->setItems({QStringLiteral("CALL"), QStringLiteral("PUT")});
    d->binaryLoader = new QWidget(left);
    d->binaryLoader->setObjectName(QStringLiteral("binaryChartOpeningLoader"));
    d->binaryLoader->setFixedSize(24, 24);
    d->row->addWidget(d->binaryLoader);
    d->row->addStretch(1);
    outer->addWidget(left, 1);
    d->trailing = new QWidget(this);
    d->trailing->setObjectName(QStringLiteral("marketFiltersTrailing"));
    new QHBoxLayout(d->trailing);
    d->trailing->layout()->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(d->trailing);
    connect(d->exchange, &AppDropdown::changed, this, &MarketFilters::chooseExchange);
    connect(d->expiry, &AppDropdown::changed, this, &MarketFilters::chooseExpiry);
    connect(d->type, &AppDropdown::changed, this, &MarketFilters::chooseType);
    connect(&marketWatch, &MarketWatchBloc::stateChanged, this, [this] { d->render(); });
    // Shows the state that already exists, since the signal reports only later changes. It must
    // come after the widgets are built because render() uses the dropdowns and the loader without
    // null checks.
    d->render();
}

// Defined here, where Impl is a complete type, as the unique_ptr needs to delete it.
MarketFilters::~MarketFilters() = default;

// The area starts empty with a horizontal layout without margins, which the owner can fill through
// layout().
QWidget* MarketFilters::trailingArea() const {
    return d->trailing;
}

const MarketFiltersModel& MarketFilters::model() const {
    return d->model;
}

// Blank text clears the exchange filter. Any other name goes out as given, untrimmed; the model
// trims it when it reads the selection back.
void MarketFilters::chooseExchange(const QString& exchange) {
    if (!d->context.actions.filterByExchange)
        return;
    const QString chosen = exchange.trimmed();
    d->context.actions.filterByExchange(chosen.isEmpty() ? std::nullopt : std::optional<QString>(exchange));
}

void MarketFilters::chooseExpiry(const QString& text) {
    if (d->context.actions.filterByExpiry)
        d->context.actions.filterByExpiry(readExpiryChoice(text));
}

void MarketFilters::chooseType(const QString& type) {
    if (!d->context.actions.filterByType)
        return;
    const QString chosen = type.trimmed();
    d->context.actions.filterByType(chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen));
}

// Takes the complete list of ticked labels, not just the change. Additions are counted against the
// rows on the tab, and removals in the same call do not offset them: at 98 rows two new labels
// pass, while three would make 101, so the call returns false and sends nothing.
bool MarketFilters::chooseLabels(const QStringList& labels) {
    const MarketFiltersModel& m = d->model;
    if (!m.hasExchange)
        return false;
    int added = 0;
    for (const QString& label : labels)
        if (!m.selectedLabels.contains(label))
            ++added;
    // Adding is allowed while the tab has room; removing always.
    if (added > 0 && (m.rowsOnTab >= 100 || m.rowsOnTab + added > 100))
        return false;
    QStringList symbols;
    // The filter works on symbols, so labels are translated back; a label the model does not know
    // is sent as it stands.
    for (const QString& label : labels) {
        const QString symbol = m.symbolByLabel.value(label);
        symbols.append(symbol.isEmpty() ? label : symbol);
    }
    if (d->context.actions.filterBySymbols)
        d->context.actions.filterBySymbols(symbols);
    return true;
}

} // namespace brakenvale
