#include "features/exchange_settings/presentation/desktop/exchange_settings_page.h"

#include "features/exchange_settings/presentation/desktop/add_exchange_tab.h"
#include "features/exchange_settings/presentation/desktop/add_symbol_tab.h"
#include "features/exchange_settings/presentation/desktop/default_symbol_tab.h"
#include "features/exchange_settings/presentation/desktop/exchange_sequence_tab.h"
#include "features/exchange_settings/presentation/desktop/exchange_switch_tab.h"
#include "features/exchange_settings/presentation/desktop/holiday_settings_tab.h"
#include "features/exchange_settings/presentation/desktop/market_timing_tab.h"

#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace brakenvale::exchange_settings {

ExchangeSettingsPage::ExchangeSettingsPage(std::shared_ptr<ExchangeSettingsBloc> bloc, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)) {
    setObjectName(QStringLiteral("exchangeSettingsPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    m_tabBar = new AppTabBar({QStringLiteral("Add Exchange"), QStringLiteral("Add Symbol"),
                              QStringLiteral("High Low Between Trade Limit"), QStringLiteral("Order Type"),
                              QStringLiteral("Odd Lot"), QStringLiteral("Allow Trade"), QStringLiteral("Exch Sequence"),
                              QStringLiteral("Default Symbol"), QStringLiteral("Market Timing"),
                              QStringLiteral("Holiday Settings")},
                             0, {.style = AppTabBarStyle::underline, .enableKeyboard = true}, this);
    m_tabBar->setObjectName(QStringLiteral("exchangeSettingsTabs"));
    column->addWidget(m_tabBar, 0, Qt::AlignLeft);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack, 1);

    ExchangeSettingsBloc* holder = m_bloc.get();
    const bool symbolView = holder && holder->hasSymbolMaster();
    m_tabs = {new AddExchangeTab(holder, m_stack),
              new AddSymbolTab(holder, m_stack),
              new ExchangeSwitchTab(ExchangeSwitch::highLow, symbolView, holder, m_stack),
              new ExchangeSwitchTab(ExchangeSwitch::orderType, symbolView, holder, m_stack),
              new ExchangeSwitchTab(ExchangeSwitch::oddLot, symbolView, holder, m_stack),
              new ExchangeSwitchTab(ExchangeSwitch::allowTrade, symbolView, holder, m_stack),
              new ExchangeSequenceTab(holder, m_stack),
              new DefaultSymbolTab(holder, m_stack),
              new MarketTimingTab(holder, m_stack),
              new HolidaySettingsTab(holder, m_stack)};
    for (ExchangeSettingsTab* tab : m_tabs)
        m_stack->addWidget(tab);

    connect(m_tabBar, &AppTabBar::tabChanged, this, [this](int index) {
        if (index >= 0 && index < m_tabs.size())
            changeTab(Tab(index));
    });
    if (m_bloc)
        connect(m_bloc.get(), &StateHolder::stateChanged, this, [this] {
            showMessages();
            m_tabs.at(m_tab)->render();
        });
    m_tabs.at(m_tab)->render();
}

ExchangeSettingsPage::~ExchangeSettingsPage() {
    if (m_bloc)
        m_bloc->close();
}

ViewDataTable* ExchangeSettingsPage::table() const {
    return m_tabs.at(m_tab)->table();
}

void ExchangeSettingsPage::changeTab(Tab tab) {
    if (tab == m_tab)
        return;
    // Nothing chosen or typed on the tab left behind travels with a later save.
    m_tabs.at(m_tab)->leave();
    m_tab = tab;
    m_tabBar->setSelectedIndex(int(tab));
    m_stack->setCurrentIndex(int(tab));
    m_tabs.at(tab)->enter();
    m_tabs.at(tab)->render();
}

void ExchangeSettingsPage::showMessages() {
    // A copy: a tab's answer may send an event, whose states come back here before this returns.
    const ExchangeSettingsState s = m_bloc->state();
    ExchangeSettingsTab* shown = m_tabs.at(m_tab);
    // Each message once: when it differs from what the previous state said.
    const bool newSuccess = s.successMessage && !s.successMessage->isEmpty() && s.successMessage != m_lastSuccess;
    const bool newError = !newSuccess && s.errorMessage && !s.errorMessage->isEmpty() && s.errorMessage != m_lastError;
    const bool newWarning = s.warningMessage && !s.warningMessage->isEmpty() && s.warningMessage != m_lastWarning;
    m_lastSuccess = s.successMessage;
    m_lastError = s.errorMessage;
    m_lastWarning = s.warningMessage;
    if (newSuccess) {
        const bool quiet = std::any_of(m_tabs.begin(), m_tabs.end(),
                                       [](ExchangeSettingsTab* tab) { return tab->takesSuccessQuietly(); });
        if (!quiet) {
            AppToast::show(this, {.message = *s.successMessage, .tone = SnackBarTone::success});
            for (ExchangeSettingsTab* tab : m_tabs)
                tab->succeeded(s, tab == shown);
        }
    }
    if (newError) {
        for (ExchangeSettingsTab* tab : m_tabs)
            tab->failed(tab == shown);
        AppToast::show(this, {.message = *s.errorMessage, .tone = SnackBarTone::error});
    }
    if (newWarning)
        AppToast::show(this, {.message = *s.warningMessage, .tone = SnackBarTone::warning});
}

} // namespace brakenvale::exchange_settings
