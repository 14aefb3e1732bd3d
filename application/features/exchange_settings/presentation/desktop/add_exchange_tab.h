#pragma once

#include "features/exchange_settings/presentation/desktop/exchange_settings_tab.h"

#include <memory>

class QLineEdit;

namespace brakenvale {
class AppDropdown;
class CustomActionButton;
class SearchInputDebouncer;
} // namespace brakenvale

namespace brakenvale::exchange_settings {

class ExchangeScheduleForm;
struct ExchangeSettingApiRecord;

// The Add Exchange tab: a new exchange with its schedule, added after a question, and the exchanges
// searched on the server, each edited in a dialog or deleted with a remark.
class AddExchangeTab : public ExchangeSettingsTab {
    Q_OBJECT
public:
    AddExchangeTab(ExchangeSettingsBloc* bloc, QWidget* parent = nullptr);
    ~AddExchangeTab() override;

    void enter() override;
    void render() override;
    void succeeded(const ExchangeSettingsState& state, bool shown) override;

private:
    void addExchange();
    void openDelete(const ExchangeSettingApiRecord& record);
    QString search() const;

    std::unique_ptr<SearchInputDebouncer> m_serverSearch;
    QString m_type = QStringLiteral("INDIAN");
    QLineEdit* m_name = nullptr;
    AppDropdown* m_typeChoice = nullptr;
    QLineEdit* m_sequence = nullptr;
    CustomActionButton* m_add = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_count = nullptr;
    ExchangeScheduleForm* m_schedule = nullptr;
};

} // namespace brakenvale::exchange_settings
