/*
 * Puts the exchange settings tabs into one desktop page whose table, card list and placeholder are
 * built once and shared between tabs, while the toolbar stack holds a bar for each tab. User
 * actions leave as events on the bloc or through helper methods, and the bloc's stateChanged
 * signal runs showMessages and then render, which redraws from the bloc's state plus what the page
 * keeps itself: ticks, filter and card orders. changeTab is the way from one tab to another,
 * because it drops what was ticked or typed and sets the new columns before render fills in rows.
 * Rows carry copies of the values they were built from, so a change becomes visible only through
 * another render.
 */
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

namespace {

// There is no default case, so a compiler with switch warnings on points out a Tab value that has
// no label here. Such a value would get an empty label.
QString espTabLabel(ExchangeSettingsPage::Tab tab) {
    switch (tab) {
    case ExchangeSettingsPage::addExchangeTab:
        return QStringLiteral("Add Exchange");
    case ExchangeSettingsPage::addSymbolTab:
        return QStringLiteral("Add Symbol");
    case ExchangeSettingsPage::highLowTab:
        return QStringLiteral("High Low Between Trade Limit");
    case ExchangeSettingsPage::orderTypeTab:
        return QStringLiteral("Order Type");
    case ExchangeSettingsPage::oddLotTab:
        return QStringLiteral("Odd Lot");
    case ExchangeSettingsPage::allowTradeTab:
        return QStringLiteral("Allow Trade");
    case ExchangeSettingsPage::sequenceTab:
        return QStringLiteral("Exch Sequence");
    case ExchangeSettingsPage::defaultSymbolTab:
        return QStringLiteral("Default Symbol");
    case ExchangeSettingsPage::marketTimingTab:
        return QStringLiteral("Market Timing");
    case ExchangeSettingsPage::holidaysTab:
        return QStringLiteral("Holiday Settings");
    }
    return {};
}

// The column ids are the keys that the text function in render compares against, so an id renamed
// here alone would leave its cells empty on the tabs that render fills itself.
QList<ViewTableColumn> espColumns(int tab) {
    switch (tab) {
    case ExchangeSettingsPage::highLowTab:
        // The tick column has to come first on the switch tabs, since changeTab replaces column 0
        // with selectColumn() without looking at its id.
        return {espColumn("checkbox", "", 40, false), espColumn("exchange", "EXCHANGE", 120),
                espColumn("betweenHighLow", "BETWEEN HIGH &\nLOW LIMIT PLACE", 300),
                espColumn("updatedOn", "UPDATED ON", 280), espColumn("updatedBy", "UPDATED BY", 150)};
    case ExchangeSettingsPage::orderTypeTab:
        return {espColumn("checkbox", "", 40, false), espColumn("exchange", "EXCHANGE", 120),
                espColumn("orderType", "ORDER TYPE", 250), espColumn("updatedOn", "UPDATED ON", 280),
                espColumn("updatedBy", "UPDATED BY", 150)};
    case ExchangeSettingsPage::oddLotTab:
        return {espColumn("checkbox", "", 40, false), espColumn("exchange", "EXCHANGE", 120),
                espColumn("oddLot", "ODD LOT", 200), espColumn("updatedOn", "UPDATED ON", 280),
                espColumn("updatedBy", "UPDATED BY", 150)};
    case ExchangeSettingsPage::allowTradeTab:
        return {espColumn("checkbox", "", 40, false), espColumn("exchange", "EXCHANGE", 120),
                espColumn("marketPriceType", "MARKET PRICE TYPE", 250), espColumn("updatedOn", "UPDATED ON", 280),
                espColumn("updatedBy", "UPDATED BY", 150)};
    case ExchangeSettingsPage::addSymbolTab:
        return {espColumn("exchange", "EXCHANGE", 120),    espColumn("symbol", "SYMBOL", 150),
                espColumn("title", "TITLE", 180),          espColumn("description", "DESCRIPTION", 220),
                espColumn("lotSize", "LOT SIZE", 100),     espColumn("status", "STATUS", 100),
                espColumn("watchlist", "WATCHLIST", 110),  espColumn("allowTrade", "ALLOW TRADE", 120),
                espColumn("actions", "ACTION", 120, false)};
    case ExchangeSettingsPage::marketTimingTab:
        return {espColumn("exchange", "EXCHANGE NAME", 140),
                espColumn("openDays", "OPEN DAYS", 240),
                espColumn("timing", "MARKET TIMING SLOT", 320),
                espColumn("status", "STATUS", 90),
                espColumn("crypto", "CRYPTO", 80),
                espColumn("active", "OFF / ON", 90, false)};
    // Besides Add Exchange, this also answers for the sequence, default symbol and holiday tabs,
    // which have no case of their own. The table therefore gets a valid set of columns whichever
    // tab is chosen.
    default:
        return {espColumn("name", "EXCHANGE NAME", 200),   espColumn("type", "TYPE", 110),
                espColumn("sequence", "SEQUENCE", 110),    espColumn("createdOn", "CREATED ON", 240),
                espColumn("createdBy", "CREATED BY", 160), espColumn("actions", "ACTION", 100, false)};
    }
}

} // namespace

ExchangeSettingsPage::ExchangeSettingsPage(std::shared_ptr<ExchangeSettingsBloc> bloc,
                                           std::shared_ptr<symbol_settings::SymbolMasterSource> symbols,
                                           QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_symbols(std::move(symbols)) {
    setObjectName(QStringLiteral("exchangeSettingsPage"));
    // The debouncer callbacks hold this guarded pointer instead of a plain one, so a callback that
    // runs after the page is destroyed finds null and does nothing.
    QPointer<ExchangeSettingsPage> self(this);
    m_serverSearch =
        std::make_unique<SearchInputDebouncer>(SearchInputDebouncer::kDefaultDelay, 2, [self](const QString& q) {
            if (self)
                self->m_bloc->add(LoadExchangeSettingsEvent{q.trimmed(), 100});
        });
    // The typed text is not used by this callback; loadAddSymbols receives the page itself and no
    // query.
    m_symbolListSearch =
        std::make_unique<SearchInputDebouncer>(SearchInputDebouncer::kDefaultDelay, 2, [self](const QString&) {
            if (self)
                loadAddSymbols(self, true);
        });
    m_localSearch =
        std::make_unique<SearchInputDebouncer>(SearchInputDebouncer::kDefaultDelay, 2, [self](const QString& q) {
            if (!self)
                return;
            // The filter is kept trimmed and in lower case, so " NSE " becomes "nse". Code that
            // matches against m_filter has to lower-case its own side as well.
            self->m_filter = q.trimmed().toLower();
            self->render();
        });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    // This list translates between the tab bar's positions and Tab values in both directions:
    // tabChanged looks up a Tab by index, and changeTab looks up an index by Tab. The labels below
    // are made from it, so they follow its order by themselves, but the toolbars have to be added
    // in the same order by hand.
    m_tabOrder = {addExchangeTab, addSymbolTab, highLowTab,       orderTypeTab,    oddLotTab,
                  allowTradeTab,  sequenceTab,  defaultSymbolTab, marketTimingTab, holidaysTab};
    QStringList labels;
    for (Tab tab : m_tabOrder)
        labels.append(espTabLabel(tab));
    // The bar starts at index 0, which is addExchangeTab. m_tab's starting value has to agree with
    // that, because changeTab does not run during construction.
    m_tabs = new AppTabBar(labels, 0, {.style = AppTabBarStyle::underline, .enableKeyboard = true}, this);
    m_tabs->setObjectName(QStringLiteral("exchangeSettingsTabs"));
    column->addWidget(m_tabs, 0, Qt::AlignLeft);
    m_toolbars = new QStackedWidget(this);
    column->addWidget(m_toolbars);

    // One bar per tab, in the tab bar's order.
    m_toolbars->addWidget(buildAddExchangeBar());
    m_toolbars->addWidget(buildAddSymbolBar());
    // Counting from highLowTab to allowTradeTab relies on the switch tabs being neighbours in the
    // enum, in the same order as in m_tabOrder. A Tab value inserted between them would get a
    // switch bar too and push the later bars out of step with their tabs.
    for (int tab = highLowTab; tab <= allowTradeTab; ++tab)
        m_toolbars->addWidget(buildSwitchBar(tab));
    m_toolbars->addWidget(buildSequenceBar());
    m_toolbars->addWidget(buildDefaultSymbolBar());
    m_toolbars->addWidget(buildMarketTimingBar());
    // The Holiday Settings tab brings its own bar with its table.
    m_toolbars->addWidget(new QWidget(m_toolbars));

    // The placeholder, table, card scroll area and holiday tab all share the column with stretch
    // 1. Hidden widgets take no room in a Qt layout, so the one that is visible fills the page.
    m_placeholder = new QLabel(this);
    m_placeholder->setObjectName(QStringLiteral("exchangeSettingsPlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    column->addWidget(m_placeholder, 1);
    ViewDataTableOptions options;
    options.emptyMessage = QStringLiteral("No data found");
    options.stretchColumns = true;
    m_table = new ViewDataTable(std::move(options), this);
    m_table->setObjectName(QStringLiteral("exchangeSettingsTable"));
    column->addWidget(m_table, 1);
    m_table->setColumns(espColumns(m_tab));
    m_sequenceScroll = new QScrollArea(this);
    m_sequenceScroll->setObjectName(QStringLiteral("exchangeSequenceScroll"));
    m_sequenceScroll->setWidgetResizable(true);
    m_sequenceScroll->setFrameShape(QFrame::NoFrame);
    auto* cardsHolder = new QWidget(m_sequenceScroll);
    auto* cardsColumn = new QVBoxLayout(cardsHolder);
    cardsColumn->setContentsMargins(0, 0, 8, 0);
    m_sequenceCards = new ExchangeSequenceCards(cardsHolder);
    cardsColumn->addWidget(m_sequenceCards);
    // The stretch takes up the spare height, so a short list of cards stays at the top instead of
    // being spread over the whole area.
    cardsColumn->addStretch(1);
    m_sequenceScroll->setWidget(cardsHolder);
    m_sequenceScroll->setVisible(false);
    column->addWidget(m_sequenceScroll, 1);
    m_holidays = new HolidaySettingsTab(m_bloc.get(), this);
    m_holidays->setVisible(false);
    column->addWidget(m_holidays, 1);
    m_loadingMore = new QLabel(QStringLiteral("Loading..."), this);
    m_loadingMore->setAlignment(Qt::AlignCenter);
    m_loadingMore->setVisible(false);
    column->addWidget(m_loadingMore);
    // One card widget serves both the exchange sequence and the default symbols, so the tab shown
    // at the time of the drop decides which order the two indexes refer to.
    connect(m_sequenceCards, &ExchangeSequenceCards::dropped, this, [this](int oldIndex, int newIndex) {
        if (m_tab == sequenceTab)
            dropExchange(oldIndex, newIndex);
        else if (m_tab == defaultSymbolTab)
            dropDefaultSymbol(oldIndex, newIndex);
    });
    connect(m_sequenceCards, &ExchangeSequenceCards::checkToggled, this,
            [this](qint64 id) { toggleDefaultSymbol(id); });
    connect(m_sequenceCards, &ExchangeSequenceCards::switchToggled, this,
            [this](qint64 id, bool value) { switchDefaultSymbol(id, value); });
    // The symbol cards ask for the next page within 120 pixels of their end.
    connect(m_sequenceScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The scroll area is shared with the sequence tab, hence the check of the tab. With a
        // maximum of 1000, values from 880 up ask for more, and every scroll step within that
        // range calls loadMoreDefaultSymbols again.
        if (m_tab == defaultSymbolTab && value >= m_sequenceScroll->verticalScrollBar()->maximum() - 120)
            loadMoreDefaultSymbols();
    });

    connect(m_tabs, &AppTabBar::tabChanged, this, [this](int index) {
        if (index >= 0 && index < m_tabOrder.size())
            changeTab(m_tabOrder.at(index));
    });
    // m_add and m_addSearch have to exist by now, so the bars must be built before these
    // connections are made.
    connect(m_add, &QAbstractButton::clicked, this, [this] { addExchange(); });
    // textEdited fires only for the user's own typing, so text set or cleared by code does not
    // start a server search.
    connect(m_addSearch, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_serverSearch->onChanged(text); });
    connect(m_addSearch, &QLineEdit::returnPressed, this, [this] { m_serverSearch->submit(m_addSearch->text()); });
    connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] {
        // Messages come before drawing because showMessages may reset the card orders, pending
        // values and forms that render is about to show.
        showMessages();
        // The exchanges may arrive only after the tab was opened, so the choice is tried again on
        // each state change until an exchange has been set.
        if (m_tab == defaultSymbolTab && !m_symbolExchange)
            chooseFirstDefaultSymbolExchange();
        render();
    });
    // The signal reports later changes only, so the state the bloc already holds is drawn once
    // here.
    render();
}

ExchangeSettingsPage::~ExchangeSettingsPage() {
    // The debouncers go first, so that a search still waiting cannot add an event to a bloc that
    // is being closed.
    m_serverSearch.reset();
    m_symbolListSearch.reset();
    m_localSearch.reset();
    // The page closes the bloc even though it is held by a shared pointer, so another holder
    // cannot count on it staying open longer than the page.
    if (m_bloc)
        m_bloc->close();
}

void ExchangeSettingsPage::changeTab(Tab tab) {
    // A tab missing from m_tabOrder gives -1 and is turned away before anything changes. Choosing
    // the current tab again returns too, so it neither reloads nor loses ticks.
    const int index = int(m_tabOrder.indexOf(tab));
    if (tab == m_tab || index < 0)
        return;
    // m_tab is set before the bar's selection. Should the bar report that selection back through
    // tabChanged, the nested call sees the same tab and returns at once.
    m_tab = tab;
    m_tabs->setSelectedIndex(index);
    // Nothing chosen or typed on the tab left behind travels with a later save.
    m_selected.clear();
    m_pending.clear();
    m_filter.clear();
    // The debouncer is reset along with the filter, so that both start empty on the new tab.
    m_localSearch->reset();
    // The search boxes are found by their object name, so one built under another name would keep
    // its old text while the filter is already empty.
    for (QLineEdit* search : m_toolbars->findChildren<QLineEdit*>(QStringLiteral("exchangeSwitchSearchEdit")))
        search->clear();
    m_sequenceSearch->clear();
    m_symbolSearch->clear();
    // An empty m_symbolExchange is what lets the stateChanged handler pick the first exchange, so
    // clearing it here makes the next visit to the Default Symbol tab start from a fresh choice.
    if (tab != defaultSymbolTab) {
        m_symbolExchange.reset();
        m_symbolSelection.clear();
        m_symbolOrder.clear();
    }
    m_symbolColumnsForAll.reset();
    // The table is shared, so a paging callback left by the previous tab would otherwise run while
    // the new tab's rows are scrolled.
    m_table->setOnLoadMore({});
    if (m_detailName) {
        // Coming back shows the exchanges again; a late reply of the symbol view is dropped.
        m_detailName.reset();
        m_detailId.reset();
        m_detailSymbols.clear();
        m_detailSelection.clear();
        m_detailLoading = false;
        ++m_detailVisit;
    }
    m_detailColumns = false;
    m_toolbars->setCurrentIndex(index);
    QList<ViewTableColumn> columns = espColumns(tab);
    // Only switch tabs may have their first column replaced; on the others column 0 holds data,
    // such as the exchange name.
    if (isSwitchTab())
        columns[0] = selectColumn();
    m_table->setColumns(columns);
    // The Add Exchange list is searched on the server; the other exchange tabs work on every
    // exchange. The sequence tab numbers the whole list, so a drop never renumbers a part of it.
    if (tab == addExchangeTab)
        m_bloc->add(LoadExchangeSettingsEvent{m_addSearch->text().trimmed(), 100});
    else if (tab == addSymbolTab || tab == highLowTab || tab == orderTypeTab || tab == oddLotTab ||
             tab == sequenceTab || tab == defaultSymbolTab)
        m_bloc->add(LoadExchangeSettingsEvent{QString(), 100});
    else if (tab == holidaysTab)
        m_holidays->enter();
    else if (tab == marketTimingTab)
        m_bloc->add(LoadMarketTimingsEvent{});
    // Exchanges from an earlier load may already be in the state, so a choice is tried at once
    // rather than only when the reply to the event above arrives.
    if (tab == defaultSymbolTab)
        chooseFirstDefaultSymbolExchange();
    // The Add Symbol tab needs two lists: the exchanges requested above and its own symbols, which
    // are loaded here.
    if (tab == addSymbolTab)
        loadAddSymbols(QPointer<ExchangeSettingsPage>(this), true);
    // Draws the new tab right away from the state at hand, without waiting for a reply to the
    // loads.
    render();
}

// Compares the bloc's messages with those of the previous state, shows new ones as toasts and
// settles what the page had waiting on the result. Both kinds are remembered at the end even when
// empty, and that is what allows a repeat: "Saved", nothing, "Saved" gives two toasts, while
// "Saved" in two successive states gives one.
void ExchangeSettingsPage::showMessages() {
    const ExchangeSettingsState& s = m_bloc->state();
    // Each message once: when it differs from what the previous state said.
    const bool newSuccess = s.successMessage && !s.successMessage->isEmpty() && s.successMessage != m_lastSuccess;
    if (newSuccess && m_exchangeReorderWaiting) {
        // The answer to a drop: the order is rebuilt from the reloaded sequences, without a toast.
        m_exchangeReorderWaiting = false;
        m_savedExchangeOrder.reset();
        m_exchangeOrder.clear();
    } else if (newSuccess && m_symbolReorderWaiting) {
        m_symbolReorderWaiting = false;
        m_savedSymbolOrder.reset();
        m_symbolOrder.clear();
    } else if (newSuccess) {
        AppToast::show(this, {.message = *s.successMessage, .tone = SnackBarTone::success});
        // Pending values are dropped only once a save has succeeded; after an error they stay, so
        // the user can try again without entering them anew.
        m_pending.clear();
        // A symbol can be created while the exchange form holds unfinished input, so that success
        // must not empty the exchange form.
        if (m_tab == addExchangeTab && !s.symbolCreateSucceeded)
            resetAddForm();
        if (s.symbolCreateSucceeded)
            resetAddSymbolForm();
        // The symbol list is loaded by the page's own call, so after a symbol is created or
        // deleted it has to be requested again here.
        if (s.symbolCreateSucceeded || s.symbolDeleteSucceeded)
            loadAddSymbols(QPointer<ExchangeSettingsPage>(this), true);
        if (m_tab == sequenceTab)
            m_exchangeOrder.clear();
        if (m_tab == defaultSymbolTab) {
            m_symbolOrder.clear();
            m_symbolSelection.clear();
        }
    }
    // A new success takes precedence over an error in the same state. That error is still stored
    // in m_lastError below, so later states that merely repeat it stay silent.
    if (!newSuccess && s.errorMessage && !s.errorMessage->isEmpty() && s.errorMessage != m_lastError) {
        // A failed drop puts the cards back, while its tab is still shown.
        if (m_tab == sequenceTab && m_savedExchangeOrder) {
            m_exchangeOrder = *m_savedExchangeOrder;
            m_savedExchangeOrder.reset();
            m_exchangeReorderWaiting = false;
        }
        if (m_tab == defaultSymbolTab && m_savedSymbolOrder) {
            m_symbolOrder = *m_savedSymbolOrder;
            m_savedSymbolOrder.reset();
            m_symbolReorderWaiting = false;
        }
        AppToast::show(this, {.message = *s.errorMessage, .tone = SnackBarTone::error});
    }
    m_lastSuccess = s.successMessage;
    m_lastError = s.errorMessage;
}

// Shows the page for the current tab. The parts common to the tabs are set first, then the tabs
// with their own renderer return early, and what remains, Add Exchange and the switch tabs, is
// drawn by the code at the end. It runs on every state change, so it must be harmless to repeat.
void ExchangeSettingsPage::render() {
    const ExchangeSettingsState& s = m_bloc->state();
    m_add->setLoading(s.createExchangeSubmitting);
    // The update buttons all show the same progress, whether the batch save runs in the bloc or
    // the symbol view's save runs in the page.
    for (CustomActionButton* update : m_updates)
        update->setLoading(s.batchSubmitting || m_detailSaving);

    m_sequenceScroll->setVisible(m_tab == sequenceTab);
    m_loadingMore->setVisible(false);
    m_holidays->setVisible(m_tab == holidaysTab);
    if (m_tab == holidaysTab) {
        m_holidays->setFilter(m_filter);
        m_placeholder->setVisible(false);
        m_table->setVisible(false);
        // The holiday tab draws its own table, so the shared table and placeholder are only
        // hidden.
        return;
    }
    if (m_tab == sequenceTab) {
        renderSequence();
        return;
    }
    if (m_tab == defaultSymbolTab) {
        renderDefaultSymbols();
        return;
    }
    if (m_tab == marketTimingTab) {
        renderMarketTimings();
        return;
    }
    if (m_tab == addSymbolTab) {
        renderAddSymbols();
        return;
    }
    if (m_detailHeader)
        m_detailHeader->setVisible(m_tab == allowTradeTab && m_detailName.has_value());
    // While an exchange is open on the Allow Trade tab, its symbols take the place of the exchange
    // list in the shared table.
    if (m_tab == allowTradeTab && m_detailName) {
        renderTradeDetail();
        return;
    }
    // Add Exchange shows the records as the bloc holds them, since its search runs on the server;
    // the switch tabs go through switchRows instead.
    const QList<ExchangeSettingApiRecord> records = m_tab == addExchangeTab ? s.exchangeRecords : switchRows();
    for (QLabel* count : m_recordCounts)
        count->setText(QStringLiteral("RECORD : ") + QString::number(records.size()));

    // Only a first load counts as loading: with records already there, a reload leaves the old
    // rows on screen. The test uses the bloc's full list, so switch rows that come out empty while
    // exchanges exist read "No exchanges found" and not "Loading...".
    const bool loading = s.status == ExchangeSettingsStatus::loading && s.exchangeRecords.isEmpty();
    QString placeholder;
    if (loading)
        placeholder = QStringLiteral("Loading...");
    else if (records.isEmpty())
        placeholder = QStringLiteral("No exchanges found");
    m_placeholder->setText(placeholder);
    m_placeholder->setVisible(!placeholder.isEmpty());
    m_table->setVisible(placeholder.isEmpty());
    if (!placeholder.isEmpty())
        return;

    // Each set of rows is handed to the table with a new number, which tells it apart from the set
    // before.
    ++m_generation;
    QPointer<ExchangeSettingsPage> self(this);
    // The row functions are called later by the table, so they take copies of the tab, the ticks
    // and the busy ids. Reading the members instead could mix new values into rows built for an
    // older state.
    const int tab = m_tab;
    const QSet<qint64> selected = m_selected;
    const std::optional<qint64> updating = s.exchangeUpdatingId;
    const std::optional<qint64> deleting = s.exchangeDeletingId;
    TableRows<ExchangeSettingApiRecord>::Functions f;
    // The key comes from the id, so a row stays the same row when its name or sequence is edited.
    f.rowKey = [](const ExchangeSettingApiRecord& r) { return QString::number(r.id); };
    // Cells and sorting both use this function, which keeps the order in line with what is shown.
    // An unknown column id gives an empty string.
    auto text = [tab, selected](const ExchangeSettingApiRecord& r, const QString& k) -> QString {
        if (tab == addExchangeTab) {
            if (k == u"name")
                return r.name;
            if (k == u"type")
                return r.type;
            if (k == u"sequence")
                return QString::number(r.sequence);
            if (k == u"createdOn")
                return formatUpdatedOnForUi(r.createdAt);
            if (k == u"createdBy")
                return r.createdBy.username;
            if (k == u"actions")
                return QStringLiteral("Edit | Delete");
            return {};
        }
        const ExchangeSetting row = espRowOf(r, tab);
        // On screen, cellBuilder replaces this with a real checkbox cell; the sign remains as the
        // row's sort text.
        if (k == u"checkbox")
            return selected.contains(r.id) ? QStringLiteral("\u2611") : QStringLiteral("\u2610");
        if (k == u"exchange")
            return row.exchange;
        if (k == u"betweenHighLow")
            return row.betweenHighLowLimitPlace ? QStringLiteral("Yes") : QStringLiteral("No");
        if (k == u"orderType")
            return row.orderType.join(QStringLiteral(", "));
        if (k == u"oddLot")
            return row.oddLot ? QStringLiteral("Yes") : QStringLiteral("No");
        if (k == u"marketPriceType")
            return row.marketPriceType;
        if (k == u"updatedOn")
            return row.updatedOn;
        if (k == u"updatedBy")
            return row.updatedBy;
        return {};
    };
    f.cellBuilder = [self, text, tab, selected, updating, deleting](const ExchangeSettingApiRecord& r,
                                                                    const ViewTableColumn& c) -> CellContent {
        CellContent cell =
            c.id == u"checkbox" ? espCheckboxCell(selected.contains(r.id)) : CellContent::textCell(text(r, c.id));
        cell.alignment = c.alignment;
        if (c.id == u"checkbox") {
            // The tap position is ignored, so the whole cell flips the tick and not just the box.
            cell.onTapAt = [self, id = r.id](QPointF, QSizeF) {
                if (self)
                    self->toggleSelected(id);
            };
        } else if (tab == allowTradeTab && c.id == u"exchange" && self && self->m_symbols) {
            // The name becomes a link only when a symbol source was passed in; without one it
            // stays plain text. The link is a new cell, so the alignment set above has to be set
            // on it again.
            CellContent link = CellContent::linkCell(r.name, [self, name = r.name] {
                if (self)
                    self->openTradeDetail(name);
            });
            link.alignment = c.alignment;
            return link;
        } else if (tab == addExchangeTab && c.id == u"actions") {
            // An empty optional never equals an id, so a row is busy only while its own update or
            // delete runs. The value is fixed when the cell is built and is refreshed by the
            // render that follows the next state change.
            const bool busy = updating == r.id || deleting == r.id;
            // The left half edits, the right half deletes.
            cell.onTapAt = [self, r, busy](QPointF at, QSizeF size) {
                if (!self || busy)
                    return;
                // In a cell 100 wide, a tap at 49 edits and a tap at 50 deletes. The search text
                // is read at the moment of the tap, so the dialog gets the current one and not the
                // one from when the rows were built.
                if (at.x() < size.width() / 2)
                    openEditExchangeDialog(self, self->m_bloc.get(), r, self->m_addSearch->text().trimmed());
                else
                    self->openDelete(r);
            };
        }
        return cell;
    };
    // The sequence is sorted as its text and not as a number: in plain text order "10" comes
    // before "9".
    f.sortValue = [text](const ExchangeSettingApiRecord& r, const QString& k) -> SortValue { return text(r, k); };
    m_table->setRows(std::make_shared<TableRows<ExchangeSettingApiRecord>>(
                         std::vector<ExchangeSettingApiRecord>(records.begin(), records.end()), std::move(f)),
                     m_generation);
}

} // namespace brakenvale::exchange_settings
