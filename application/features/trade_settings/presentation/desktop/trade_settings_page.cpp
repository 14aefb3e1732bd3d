/*
 * Turns clicks, typing and bulk updates into calls on the bloc, and draws the bloc's state into
 * the editor and the table. Handlers change the page's own fields or ask the bloc to load; its
 * stateChanged signal then runs showFeedback and render, in that order. Which list is on screen is
 * not stored: symbolMode derives it from the tab and the bloc's open exchange. The page and the
 * table work on one shared selection, which is cleared whenever the tab, the view or the open
 * exchange changes. Both views share one debouncer and one bloc.
 */
#include "features/trade_settings/presentation/desktop/trade_settings_page.h"

#include "core/utils/search_debouncer.h"
#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "features/trade_settings/domain/trade_settings_header_rules.h"
#include "features/trade_settings/presentation/desktop/equity_trade_settings_view.h"
#include "features/trade_settings/presentation/desktop/trade_settings_columns.h"
#include "features/trade_settings/presentation/desktop/trade_settings_headers.h"
#include "features/trade_settings/presentation/desktop/trade_settings_top_row.h"
#include "features/trade_settings/presentation/trade_settings_bloc.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brakenvale::trade_settings {

namespace {

const QStringList kTradeSettingsTabs{QStringLiteral("Margin"), QStringLiteral("Brokerage"), QStringLiteral("Leverage"),
                                     QStringLiteral("Trade Seconds")};

// Spaces and case are ignored, so " equity " counts as an equity row. render uses this to keep
// such rows out of the exchange list.
bool tsIsEquityRow(const TradeSetting& row) {
    return row.marketKind.trimmed().compare(u"EQUITY", Qt::CaseInsensitive) == 0;
}

} // namespace

TradeSettingsPage::TradeSettingsPage(std::shared_ptr<TradeSettingsBloc> bloc, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)) {
    setObjectName(QStringLiteral("tradeSettingsPage"));
    m_marginType = TradeMarginTypeLabels::percentageWise();
    m_brokerageType = QStringLiteral("Turnover Wise");
    // The callback holds a bare this, so the debouncer must not outlive the page; the destructor
    // drops it before anything else.
    m_debouncer = std::make_unique<SearchInputDebouncer>(SearchInputDebouncer::kDefaultDelay, 2,
                                                         [this](const QString& text) { runSearch(text); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    // Everything but the equity view sits in this one widget, so render can swap the two views
    // with a single setVisible.
    m_nonEquity = new QWidget(this);
    auto* column = new QVBoxLayout(m_nonEquity);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const TradeSettingsTopRow top =
        addTradeSettingsTopRow(column, m_nonEquity, kTradeSettingsTabs, false, QStringLiteral("tradeSettingsTabs"),
                               QStringLiteral("tradeSettingsBack"));
    m_tabs = top.tabs;
    m_equityBox = top.equityBox;
    m_back = top.back;
    m_back->setCursor(Qt::PointingHandCursor);
    m_headers = new TradeSettingsHeaders(m_nonEquity);
    column->addWidget(m_headers);
    // The table gets a pointer to the page's own selection, so ticks made there and clears made
    // here act on the same list.
    m_table = new TradeSettingsSelectionTable(&m_selection, m_nonEquity);
    column->addWidget(m_table, 1);
    m_loadingMore = new QLabel(QStringLiteral("Loading..."), m_nonEquity);
    m_loadingMore->setAlignment(Qt::AlignCenter);
    column->addWidget(m_loadingMore);
    layout->addWidget(m_nonEquity, 1);

    connect(m_tabs, &AppTabBar::tabChanged, this, [this](int tab) { chooseTab(tab); });
    connect(m_equityBox, &AppCheckbox::changed, this, [this] { toggleEquity(); });
    connect(m_back, &QPushButton::clicked, this, [this] { closeExchange(); });
    // The choice is stored here and handed straight back, so the editor shows the label the page
    // holds.
    connect(m_headers, &TradeSettingsHeaders::marginTypeChosen, this, [this](const QString& label) {
        m_marginType = label;
        m_headers->setMarginTypeLabel(label);
    });
    connect(m_headers, &TradeSettingsHeaders::brokerageTypeChosen, this, [this](const QString& label) {
        m_brokerageType = label;
        m_headers->setBrokerageTypeLabel(label);
    });
    connect(m_headers, &TradeSettingsHeaders::updateConfirmed, this,
            [this](const TradeSettingsHeaderUpdateInput& input) { applyUpdate(input); });
    // textEdited fires for typing but not for clear() or setText(), so emptying the box in
    // resetSearch does not start a search of its own.
    connect(m_headers->searchBox(), &QLineEdit::textEdited, this, [this](const QString& text) { searchChanged(text); });
    connect(m_headers->searchBox(), &QLineEdit::returnPressed, this,
            [this] { searchSubmitted(m_headers->searchBox()->text()); });
    connect(m_table, &TradeSettingsSelectionTable::selectionEdited, this, [] {});
    // The two lists page separately, so each checks its own flags. A request is dropped while a
    // page is still loading or when no further page exists, which keeps repeated triggers from
    // asking twice.
    m_table->setOnLoadMore([this] {
        const TradeSettingsState& s = m_bloc->state();
        if (symbolMode()) {
            if (s.detailHasNextPage && !s.isLoadingMoreDetailSymbols)
                m_bloc->loadNextExchangeSymbols();
        } else if (s.hasNextPage && !s.isLoadingMore) {
            m_bloc->loadNext();
        }
    });
    // Feedback comes first because a success empties the selection; render then draws the rows
    // with their ticks already gone.
    connect(m_bloc.get(), &TradeSettingsBloc::stateChanged, this, [this] {
        showFeedback();
        render();
    });
    // This first render gives the table its columns and the editor its tab before any data has
    // been asked for.
    render();
    m_bloc->load(QString());
}

TradeSettingsPage::~TradeSettingsPage() {
    // A pending search is dropped with the page, and the holder is closed with it.
    m_debouncer.reset();
    if (m_bloc)
        m_bloc->close();
}

QLineEdit* TradeSettingsPage::searchBox() const {
    return m_headers->searchBox();
}

// The Leverage tab (2) has no symbol list, so it stays in exchange mode even if the bloc has an
// exchange open. When this returns true, detailExchangeId is set and may be dereferenced, as
// render does.
bool TradeSettingsPage::symbolMode() const {
    return m_tab != 2 && m_bloc->state().detailExchangeId.has_value();
}

void TradeSettingsPage::searchChanged(const QString& text) {
    m_debouncer->onChanged(text);
}

void TradeSettingsPage::searchSubmitted(const QString& text) {
    m_debouncer->submit(text);
}

void TradeSettingsPage::resetSearch() {
    searchBox()->clear();
    if (m_equity)
        m_equity->clearSearch();
    // This is the debouncer's own reset(), which keeps the object. The destructor's
    // m_debouncer.reset() frees it; using that form here would leave a null pointer for the next
    // keystroke.
    m_debouncer->reset();
}

// The open exchange is closed before the load, since symbolMode would otherwise stay true and
// render would go on showing its symbols.
void TradeSettingsPage::reloadFirstPage() {
    m_bloc->closeExchangeDetail();
    m_bloc->load(QString());
}

void TradeSettingsPage::chooseTab(int tab) {
    m_tab = tab;
    m_tabs->setSelectedIndex(tab);
    m_selection.clear();
    resetSearch();
    reloadFirstPage();
    // Called directly so the new tab's columns and entries appear at once, without waiting for the
    // load to report a state change.
    render();
}

void TradeSettingsPage::toggleEquity() {
    m_isEquity = !m_isEquity;
    // The toggle can also come from the equity view's signal, so the box in this page's top row is
    // set by hand to match.
    m_equityBox->setValue(m_isEquity);
    m_tab = 0;
    m_tabs->setSelectedIndex(0);
    m_selection.clear();
    if (m_isEquity) {
        // A fresh view each time: first tab, nothing selected, empty entries.
        m_equity = new EquityTradeSettingsView(m_bloc.get(), this);
        layout()->addWidget(m_equity);
        connect(m_equity, &EquityTradeSettingsView::equityToggled, this, [this] { toggleEquity(); });
        connect(m_equity, &EquityTradeSettingsView::searchEdited, this,
                [this](const QString& text) { searchChanged(text); });
        connect(m_equity, &EquityTradeSettingsView::searchEntered, this,
                [this](const QString& text) { searchSubmitted(text); });
        connect(m_equity, &EquityTradeSettingsView::searchResetRequested, this, [this] { resetSearch(); });
    } else if (m_equity) {
        // This can run inside a signal sent by the view itself, so the view must not be deleted on
        // the spot. Hiding it takes it off screen until the event loop deletes it, and the null
        // pointer makes resetSearch and render below skip it.
        m_equity->deleteLater();
        m_equity->hide();
        m_equity = nullptr;
    }
    resetSearch();
    reloadFirstPage();
    render();
}

void TradeSettingsPage::openExchange(const QString& exchangeName) {
    for (const TradeSetting& row : m_bloc->state().settings) {
        if (row.exchange != exchangeName)
            continue;
        // An id of 0 means the exchange cannot be opened. The first row with the name decides: if
        // its id is 0, a later row of the same name with id 5 is not tried and the warning is
        // shown.
        if (row.exchangeId == 0)
            break;
        m_selection.clear();
        resetSearch();
        m_bloc->loadExchangeSymbols(row.exchangeId, exchangeName, QString());
        return;
    }
    AppToast::show(
        this, {.message = QStringLiteral("Could not resolve exchange id for ") + exchangeName + QStringLiteral("."),
               .tone = SnackBarTone::warning});
}

// No load is sent; render goes back to the exchange rows the state already holds.
void TradeSettingsPage::closeExchange() {
    m_selection.clear();
    m_bloc->closeExchangeDetail();
    render();
}

// The open exchange decides where the text goes: with exchange 7 open, "gold" searches its
// symbols, otherwise it searches the settings list. Only the symbol search clears the ticks.
// Ticked exchanges survive a search, and those not loaded are skipped when ids are resolved.
void TradeSettingsPage::runSearch(const QString& text) {
    const TradeSettingsState& s = m_bloc->state();
    if (!s.detailExchangeId) {
        m_bloc->load(text);
        return;
    }
    m_selection.clear();
    m_bloc->loadExchangeSymbols(*s.detailExchangeId, s.detailExchangeName, text);
}

void TradeSettingsPage::applyUpdate(const TradeSettingsHeaderUpdateInput& input) {
    const TradeSettingsState& s = m_bloc->state();
    const bool symbols = symbolMode();
    TradeSettingsHeaderRules::Selection selection;
    selection.symbolMode = symbols;
    // This counts ticked ids, while the id lists below hold only rows that are loaded now. With
    // three ticked and one of them no longer loaded, it is 3 although at most two exchange ids
    // result.
    selection.selectedRows = m_selection.size();
    selection.exchangeIds = m_selection.exchangeIds(s.settings);
    selection.symbolIds = symbols ? m_selection.symbolIds(s.detailSymbols) : QList<int>();
    const Result<UpdateTradeSettingsParams> update = TradeSettingsHeaderRules::updateFor(input, selection);
    if (update.isFailure()) {
        AppToast::show(this, {.message = update.failure().message(), .tone = SnackBarTone::warning});
        return;
    }
    const UpdateTradeSettingsParams& params = update.value();
    m_bloc->update(params.exchangeIds, params.symbolIds, params.payload);
}

// A success clears the ticks in both views; an error keeps them, so the user can try again with
// the same rows. The message is read from the live state, so clearFeedback has to come after the
// toast. With no feedback the method returns early and clears nothing.
void TradeSettingsPage::showFeedback() {
    const TradeSettingsState& s = m_bloc->state();
    if (s.successFeedback) {
        m_selection.clear();
        if (m_equity)
            m_equity->clearSelection();
        AppToast::show(this, {.message = *s.successFeedback, .tone = SnackBarTone::success});
    } else if (s.errorFeedback) {
        AppToast::show(this, {.message = *s.errorFeedback, .tone = SnackBarTone::error});
    } else {
        return;
    }
    m_bloc->clearFeedback();
}

void TradeSettingsPage::render() {
    const TradeSettingsState& s = m_bloc->state();
    m_nonEquity->setVisible(!m_isEquity);
    if (m_equity)
        m_equity->render();
    // The hidden table and editor are not refreshed in equity mode; toggleEquity renders again on
    // the way back.
    if (m_isEquity)
        return;
    const bool symbols = symbolMode();
    // Indexed by tab. The entry for tab 2 is empty but must stay to keep the positions right. Tab
    // 0 with exchange "ABC" gives "Margin Settings (ABC)" after the arrow.
    static const QStringList kBackTitles{QStringLiteral("Margin Settings ("), QStringLiteral("Brokerage Settings ("),
                                         QString(), QStringLiteral("Trade Seconds Settings (")};
    m_back->setVisible(symbols);
    if (symbols)
        m_back->setText(QStringLiteral("\u2190 ") + kBackTitles.at(m_tab) + s.detailExchangeName + QStringLiteral(")"));
    QList<TradeSetting> rows;
    if (symbols) {
        rows = s.detailSymbols;
    } else {
        for (const TradeSetting& row : s.settings) {
            if (!tsIsEquityRow(row) && !row.symbol)
                rows.append(row);
        }
    }
    m_headers->setTab(m_tab);
    m_headers->setExchangeMode(!symbols);
    m_headers->setUpdating(s.isUpdating);
    // Symbols show the server's total when it is known: 100 loaded of 250 shows 250, and without a
    // total it shows 100. Exchanges show the number of rows left after the filter above.
    m_headers->setRecordCount(symbols ? s.detailTotalRecordCount.value_or(int(s.detailSymbols.size()))
                                      : int(rows.size()));
    QPointer<TradeSettingsPage> self(this);
    // A grown list (counted on the server's rows) is a new list too, so the table's paging
    // triggers start again after each page, also when a page brought no row this view shows.
    const QString listKey =
        symbols ? QStringLiteral("detail_%1_%2_%3").arg(*s.detailExchangeId).arg(s.detailSearchQuery).arg(rows.size())
                : QStringLiteral("exchanges_%1_%2_%3").arg(m_tab).arg(s.searchQuery).arg(s.settings.size());
    // With tab 1, search "ab" and 40 loaded settings the key is "exchanges_1_ab_40", and 20 more
    // make it end in 60. The symbol key needs no tab, because changing the tab closes the open
    // exchange.
    m_table->show(tradeSettingsColumns(m_tab, symbols,
                                       [self](const TradeSetting& row) {
                                           if (self)
                                               self->openExchange(row.exchange);
                                       }),
                  rows, listKey);
    m_loadingMore->setVisible(symbols ? s.isLoadingMoreDetailSymbols : s.isLoadingMore);
}

} // namespace brakenvale::trade_settings
