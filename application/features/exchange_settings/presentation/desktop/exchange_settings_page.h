#pragma once

#include "features/exchange_settings/domain/exchange_settings_inputs.h"
#include "features/exchange_settings/domain/exchange_settings_page_rules.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;

namespace brakenvale {
class AppDropdown;
class AppRadioGroup;
class AppSwitch;
class AppTabBar;
class CustomActionButton;
class SearchInputDebouncer;
class ViewDataTable;
struct ViewTableColumn;
} // namespace brakenvale

namespace brakenvale::symbol_settings {
class SymbolMasterSource;
}

namespace brakenvale::exchange_settings {

class ExchangeScheduleForm;
class ExchangeSequenceCards;
class HolidaySettingsTab;
class ExchangeSettingsBloc;
struct DefaultSymbol;
struct ExchangeSettingApiRecord;

// The "/exchange-settings" page: the Add Exchange tab (create with a schedule, search on the
// server, edit, delete with a remark), the Add Symbol tab (a new admin symbol, and the symbols
// listed page by page, searched and deleted with a remark), the High Low, Order Type, Odd Lot and Allow Trade tabs,
// which set one switch on the ticked exchanges through the settings batch, the Exch Sequence tab (exchange cards
// dragged into their order, each drop saving the sequences it changed and undone on a failure), and
// the Default Symbol tab (which symbols of an exchange, or of all, new watchlists hold, set one by
// one or for the ticked ones, and their order dragged like the exchanges'), and
// the Market Timing tab (every exchange's slot days and times, switched on or off, its slots
// edited in a dialog), the Holiday Settings tab (every exchange's holidays in India time, added for one exchange or
// all, and edited). The page keeps every per-tab value; a tab change clears the ticks, the search and every unsent
// change, so a save carries only the active tab's choice. It owns and closes its state holder and shows each message
// once.
class ExchangeSettingsPage : public QWidget {
    Q_OBJECT
public:
    // The tabs by what they are; the tab bar lists the ones this page has, in this order.
    enum Tab {
        addExchangeTab = 0,
        addSymbolTab = 1,
        highLowTab = 2,
        orderTypeTab = 3,
        oddLotTab = 4,
        allowTradeTab = 5,
        sequenceTab = 6,
        defaultSymbolTab = 7,
        marketTimingTab = 8,
        holidaysTab = 9
    };

    // `symbols` (may be null: the Allow Trade tab then offers no symbol view) reads and updates
    // one exchange's symbols for the Allow Trade tab.
    ExchangeSettingsPage(std::shared_ptr<ExchangeSettingsBloc> bloc,
                         std::shared_ptr<symbol_settings::SymbolMasterSource> symbols, QWidget* parent = nullptr);
    ~ExchangeSettingsPage() override;

    Tab activeTab() const { return m_tab; }
    ViewDataTable* table() const { return m_table; }

private:
    // Each tab's bar over the table, made once; each tab's rules live in a file of its own.
    QWidget* buildAddExchangeBar();
    QWidget* buildAddSymbolBar();
    QWidget* buildSwitchBar(int tab);
    QWidget* buildSequenceBar();
    QWidget* buildDefaultSymbolBar();
    QWidget* buildMarketTimingBar();
    void changeTab(Tab tab);
    bool isSwitchTab() const { return m_tab >= highLowTab && m_tab <= allowTradeTab; }
    void render();
    void showMessages();
    void addExchange();
    void openDelete(const ExchangeSettingApiRecord& record);
    void submitSwitches();
    void toggleSelected(qint64 id);
    void renderSequence();
    void dropExchange(int oldIndex, int newIndex);
    void renderDefaultSymbols();
    QList<DefaultSymbol> defaultSymbolRows() const; // ordered and filtered
    bool defaultSymbolsAll() const;
    bool defaultSymbolDragMode() const;
    void chooseDefaultSymbolExchange(const QString& name);
    void chooseFirstDefaultSymbolExchange();
    void toggleDefaultSymbol(qint64 symbolId);
    void switchDefaultSymbol(qint64 symbolId, bool value);
    void useWatchlistSwitch(bool value);
    void dropDefaultSymbol(int oldIndex, int newIndex);
    int defaultSymbolSequence(const DefaultSymbol& symbol) const;
    void loadMoreDefaultSymbols();
    void renderMarketTimings();
    void renderAddSymbols();
    void addSymbol();
    void resetAddSymbolForm();
    void openEditSymbol(const SymbolSetting& symbol);
    void openDeleteSymbol(const SymbolSetting& symbol);
    static QCoro::Task<> loadAddSymbols(QPointer<ExchangeSettingsPage> self, bool reset);
    // The Allow Trade tab's symbol view of one exchange ("Trade Settings  (<name>)").
    void openTradeDetail(const QString& exchange);
    void closeTradeDetail();
    void renderTradeDetail();
    QList<SymbolSetting> tradeDetailRows() const; // filtered
    void submitTradeDetail();
    static QCoro::Task<> loadTradeDetail(QPointer<ExchangeSettingsPage> self, quint64 visit, bool quietly);
    static QCoro::Task<> sendTradeDetail(QPointer<ExchangeSettingsPage> self, quint64 visit, QJsonArray items);
    QList<ExchangeSettingApiRecord> switchRows() const; // the switch tabs' rows, filtered
    ViewTableColumn selectColumn();
    void selectAll();
    void resetAddForm();

    std::shared_ptr<ExchangeSettingsBloc> m_bloc;
    std::unique_ptr<SearchInputDebouncer> m_serverSearch; // the Add Exchange list, searched on the server
    std::unique_ptr<SearchInputDebouncer> m_localSearch;  // the switch tabs, filtered here
    QList<Tab> m_tabOrder;                                // the tab bar's tabs
    Tab m_tab = addExchangeTab;
    QString m_filter; // lower case
    QSet<qint64> m_selected;
    PendingExchangeSettingChanges m_pending;
    QString m_type = QStringLiteral("INDIAN");
    bool m_highLow = true;
    bool m_market = true;
    bool m_stopLoss = false;
    bool m_limit = true;
    bool m_oddLot = false;
    QString m_attribute = QStringLiteral("Full");
    std::optional<QString> m_lastSuccess;
    std::optional<QString> m_lastError;
    quint64 m_generation = 0;
    // The Exch Sequence tab's drag order, and while a drop's save runs the order before it.
    QList<qint64> m_exchangeOrder;
    std::optional<QList<qint64>> m_savedExchangeOrder;
    bool m_exchangeReorderWaiting = false;
    // The Default Symbol tab: the exchange chosen ("ALL" or a name), the watchlist filter, the
    // ticked symbols in the order ticked, and the drag order with its pending save.
    std::optional<QString> m_symbolExchange;
    bool m_watchlistFilter = false;
    QList<qint64> m_symbolSelection;
    QList<qint64> m_symbolOrder;
    std::optional<QList<qint64>> m_savedSymbolOrder;
    bool m_symbolReorderWaiting = false;
    std::optional<bool> m_symbolColumnsForAll; // the Default Symbol table's columns as last set
    // The Allow Trade symbol view: its exchange, symbols, ticks, and the visit its replies belong to.
    std::shared_ptr<symbol_settings::SymbolMasterSource> m_symbols;
    std::optional<QString> m_detailName;
    std::optional<qint64> m_detailId;
    QList<SymbolSetting> m_detailSymbols;
    QList<qint64> m_detailSelection;
    bool m_detailLoading = false;
    bool m_detailSaving = false;
    quint64 m_detailVisit = 0;
    bool m_detailColumns = false;
    // The Add Symbol form's choices and its list, which only the newest read fills.
    std::optional<qint64> m_newSymbolExchangeId;
    QString m_newSymbolSegment;
    QString m_newSymbolStatus = QStringLiteral("OPEN");
    QList<SymbolSetting> m_addSymbols;
    int m_addSymbolsPage = 1;
    bool m_addSymbolsHasNext = false;
    std::optional<int> m_addSymbolsTotal;
    bool m_addSymbolsLoading = false;
    bool m_addSymbolsLoadingMore = false;
    quint64 m_addSymbolsRequest = 0;
    std::unique_ptr<SearchInputDebouncer> m_symbolListSearch;

    AppTabBar* m_tabs = nullptr;
    QStackedWidget* m_toolbars = nullptr;
    QLineEdit* m_name = nullptr;
    AppDropdown* m_typeChoice = nullptr;
    QLineEdit* m_sequence = nullptr;
    CustomActionButton* m_add = nullptr;
    QLineEdit* m_addSearch = nullptr;
    ExchangeScheduleForm* m_schedule = nullptr;
    QLineEdit* m_switchSearch = nullptr;
    QList<CustomActionButton*> m_updates;
    QList<QLabel*> m_recordCounts;
    QLineEdit* m_sequenceSearch = nullptr;
    QLabel* m_sequenceSaving = nullptr;
    QLabel* m_sequenceCount = nullptr;
    QLabel* m_sequenceHint = nullptr;
    QScrollArea* m_sequenceScroll = nullptr; // the cards of the Exch Sequence and Default Symbol tabs
    AppDropdown* m_symbolExchangeChoice = nullptr;
    QStringList m_symbolExchangeChoices;
    QLabel* m_symbolSaving = nullptr;
    QLabel* m_watchlistLabel = nullptr;
    AppSwitch* m_watchlistSwitch = nullptr;
    QLineEdit* m_symbolSearch = nullptr;
    QLabel* m_symbolCount = nullptr;
    QLabel* m_symbolHint = nullptr;
    QLabel* m_loadingMore = nullptr;
    AppDropdown* m_timingExchangeChoice = nullptr;
    QStringList m_timingExchangeChoices;
    QLabel* m_timingCount = nullptr;
    QWidget* m_detailHeader = nullptr;
    AppDropdown* m_newSymbolExchange = nullptr;
    QList<QPair<qint64, QString>> m_newSymbolExchangeLabels;
    QLineEdit* m_newSymbol = nullptr;
    QLineEdit* m_newSymbolTitle = nullptr;
    QLineEdit* m_newSymbolDescription = nullptr;
    QLineEdit* m_newSymbolLot = nullptr;
    AppDropdown* m_newSymbolSegmentChoice = nullptr;
    AppDropdown* m_newSymbolStatusChoice = nullptr;
    QLineEdit* m_newSymbolImage = nullptr;
    QCheckBox* m_newSymbolWatchlist = nullptr;
    QCheckBox* m_newSymbolAllowTrade = nullptr;
    CustomActionButton* m_addSymbolButton = nullptr;
    QLineEdit* m_addSymbolSearch = nullptr;
    QLabel* m_addSymbolCount = nullptr;
    QLabel* m_detailTitle = nullptr;
    ExchangeSequenceCards* m_sequenceCards = nullptr;
    HolidaySettingsTab* m_holidays = nullptr;
    QLabel* m_placeholder = nullptr;
    ViewDataTable* m_table = nullptr;
};

} // namespace brakenvale::exchange_settings
