#pragma once

#include "features/trade_settings/domain/equity_interest_label.h"
#include "features/trade_settings/presentation/desktop/trade_settings_selection_table.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace brakenvale {
class AppCheckbox;
class AppTabBar;
class CustomActionButton;
class CustomInputField;
} // namespace brakenvale

namespace brakenvale::trade_settings {

class CountAndSearch;
class TradeSettingsBloc;

// The equity view of the trade settings page ("Is Equity"): the tabs "Brokerage" and "Interest"
// over the equity exchanges, or over one exchange's symbols with the exchange's values shown
// where a symbol has none of its own. Its inputs are checked before the confirmation; an
// exchange save restates what the server holds and changes only what was entered.
class EquityTradeSettingsView : public QWidget {
    Q_OBJECT
public:
    EquityTradeSettingsView(TradeSettingsBloc* bloc, QWidget* parent = nullptr);

    void render();
    void clearSelection();
    void clearSearch();
    int selectedTab() const { return m_tab; }
    bool symbolMode() const;
    const TradeSettingsSelection& selection() const { return m_selection; }
    TradeSettingsSelectionTable* table() const { return m_table; }
    QLineEdit* searchBox() const;

Q_SIGNALS:
    void equityToggled();
    void searchEdited(const QString& text);
    void searchEntered(const QString& text);
    void searchResetRequested();

private:
    void chooseTab(int tab);
    void openExchange(const TradeSetting& row);
    void closeExchange();
    void onUpdatePressed();
    void warn(const QString& message);

    TradeSettingsBloc* m_bloc;
    TradeSettingsSelection m_selection;
    int m_tab = 0;
    AppTabBar* m_tabs = nullptr;
    AppCheckbox* m_equityBox = nullptr;
    QPushButton* m_back = nullptr;
    QWidget* m_brokerageInputs = nullptr;
    QWidget* m_interestInputs = nullptr;
    CustomInputField* m_intraday = nullptr;
    CustomInputField* m_longTerm = nullptr;
    CustomInputField* m_interestPct = nullptr;
    CustomInputField* m_interestStartDay = nullptr;
    CountAndSearch* m_countAndSearch = nullptr;
    CustomActionButton* m_update = nullptr;
    TradeSettingsSelectionTable* m_table = nullptr;
};

} // namespace brakenvale::trade_settings
