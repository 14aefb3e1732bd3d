#pragma once

#include "features/exchange_settings/presentation/desktop/exchange_settings_tab.h"

#include <QStringList>

namespace brakenvale {
class AppDropdown;
}

namespace brakenvale::exchange_settings {

// The Market Timing tab: every exchange's slot days and times, or the one chosen's, each exchange
// switched on or off and its slots edited in the "Market Timing - <name>" dialog.
class MarketTimingTab : public ExchangeSettingsTab {
    Q_OBJECT
public:
    MarketTimingTab(ExchangeSettingsBloc* bloc, QWidget* parent = nullptr);

    void enter() override;
    void render() override;

private:
    AppDropdown* m_exchangeChoice = nullptr;
    QStringList m_exchangeChoices;
    QLabel* m_count = nullptr;
};

} // namespace brakenvale::exchange_settings
