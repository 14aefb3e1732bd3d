#pragma once

#include "features/trade_settings/presentation/desktop/trade_settings_selection_table.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brakenvale {
class AppCheckbox;
class AppTabBar;
class SearchInputDebouncer;
} // namespace brakenvale

namespace brakenvale::trade_settings {

class EquityTradeSettingsView;
class TradeSettingsBloc;
class TradeSettingsHeaders;
struct TradeSettingsHeaderUpdateInput;
struct TradeSettingsState;

// The "/trade-settings" page: the tabs "Margin", "Brokerage", "Leverage" and "Trade Seconds"
// with the bulk editor over the exchanges (or, after an exchange's name was clicked, over that
// exchange's symbols), and with "Is Equity" the equity view in their place. It owns the
// selection, the search box and the editor's type choices; the state holder owns the data. It
// shows the holder's outcomes as toasts and clears them.
class TradeSettingsPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kExchangePageSize = 20;
    static constexpr int kSymbolPageSize = 100;

    // Takes the holder, sends its first load and closes it when the page goes.
    TradeSettingsPage(std::shared_ptr<TradeSettingsBloc> bloc, QWidget* parent = nullptr);
    ~TradeSettingsPage() override;

    int selectedTab() const { return m_tab; }
    bool isEquity() const { return m_isEquity; }
    // Symbol mode: an exchange's symbols on the Margin, Brokerage or Trade Seconds tab.
    bool symbolMode() const;
    const TradeSettingsSelection& selection() const { return m_selection; }
    TradeSettingsHeaders* headers() const { return m_headers; }
    TradeSettingsSelectionTable* table() const { return m_table; }
    EquityTradeSettingsView* equityView() const { return m_equity; }

    // The search box's owner: the debouncer runs the search of step "search" for both views.
    void searchChanged(const QString& text);
    void searchSubmitted(const QString& text);
    void resetSearch();
    QLineEdit* searchBox() const;

private:
    void render();
    void chooseTab(int tab);
    void toggleEquity();
    void openExchange(const QString& exchangeName);
    void closeExchange();
    void runSearch(const QString& text);
    void applyUpdate(const TradeSettingsHeaderUpdateInput& input);
    void showFeedback();
    void reloadFirstPage();

    std::shared_ptr<TradeSettingsBloc> m_bloc;
    std::unique_ptr<SearchInputDebouncer> m_debouncer;
    TradeSettingsSelection m_selection;
    int m_tab = 0;
    bool m_isEquity = false;
    QString m_marginType;
    QString m_brokerageType;

    QWidget* m_nonEquity = nullptr;
    AppTabBar* m_tabs = nullptr;
    AppCheckbox* m_equityBox = nullptr;
    QPushButton* m_back = nullptr;
    TradeSettingsHeaders* m_headers = nullptr;
    TradeSettingsSelectionTable* m_table = nullptr;
    QLabel* m_loadingMore = nullptr;
    EquityTradeSettingsView* m_equity = nullptr;
};

} // namespace brakenvale::trade_settings
