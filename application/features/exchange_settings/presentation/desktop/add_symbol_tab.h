#pragma once

#include "features/exchange_settings/presentation/desktop/exchange_settings_tab.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QList>
#include <QPair>

#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;

namespace brakenvale {
class AppDropdown;
class CustomActionButton;
class SearchInputDebouncer;
} // namespace brakenvale

namespace brakenvale::exchange_settings {

// The Add Symbol tab: a new admin symbol, added after a question, over the symbol master's list of
// the exchange chosen in the form (or of all), searched on the server and read page by page, each
// symbol edited in the symbol dialog or deleted with a remark.
class AddSymbolTab : public ExchangeSettingsTab {
    Q_OBJECT
public:
    AddSymbolTab(ExchangeSettingsBloc* bloc, QWidget* parent = nullptr);
    ~AddSymbolTab() override;

    void enter() override;
    void render() override;
    void succeeded(const ExchangeSettingsState& state, bool shown) override;

private:
    void loadSymbols();
    void addSymbol();
    void resetForm();
    void openEdit(const SymbolSetting& symbol);
    void openDelete(const SymbolSetting& symbol);

    std::unique_ptr<SearchInputDebouncer> m_listSearch;
    std::optional<qint64> m_exchangeId;
    QString m_segment;
    QString m_status = QStringLiteral("OPEN");
    QList<QPair<qint64, QString>> m_exchangeLabels;
    AppDropdown* m_exchange = nullptr;
    QLineEdit* m_symbol = nullptr;
    QLineEdit* m_title = nullptr;
    QLineEdit* m_description = nullptr;
    QLineEdit* m_lot = nullptr;
    AppDropdown* m_segmentChoice = nullptr;
    AppDropdown* m_statusChoice = nullptr;
    QLineEdit* m_image = nullptr;
    QCheckBox* m_watchlist = nullptr;
    QCheckBox* m_allowTrade = nullptr;
    CustomActionButton* m_addButton = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_count = nullptr;
};

} // namespace brakenvale::exchange_settings
