#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QStackedWidget;

namespace brakenvale {
class AppTabBar;
class ViewDataTable;
} // namespace brakenvale

namespace brakenvale::exchange_settings {

class ExchangeSettingsBloc;
class ExchangeSettingsTab;

// The "/exchange-settings" page: a tab bar over one widget per tab (Add Exchange, Add Symbol, the
// High Low, Order Type, Odd Lot and Allow Trade switches, Exch Sequence, Default Symbol, Market
// Timing and Holiday Settings), all over the one state holder that the page owns and closes. A tab
// change leaves the tab behind with nothing ticked, typed or unsent, so a save carries only the
// shown tab's choice. The page shows each message of the holder once, as a toast, and redraws the
// tab shown on every state.
class ExchangeSettingsPage : public QWidget {
    Q_OBJECT
public:
    // The tabs by what they are, in the tab bar's order.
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

    explicit ExchangeSettingsPage(std::shared_ptr<ExchangeSettingsBloc> bloc, QWidget* parent = nullptr);
    ~ExchangeSettingsPage() override;

    Tab activeTab() const { return m_tab; }
    // The table of the tab shown (none while it shows cards only).
    ViewDataTable* table() const;

private:
    void changeTab(Tab tab);
    void showMessages();

    std::shared_ptr<ExchangeSettingsBloc> m_bloc;
    Tab m_tab = addExchangeTab;
    std::optional<QString> m_lastSuccess;
    std::optional<QString> m_lastError;
    std::optional<QString> m_lastWarning;
    AppTabBar* m_tabBar = nullptr;
    QStackedWidget* m_stack = nullptr;
    QList<ExchangeSettingsTab*> m_tabs; // in the tab bar's order
};

} // namespace brakenvale::exchange_settings
