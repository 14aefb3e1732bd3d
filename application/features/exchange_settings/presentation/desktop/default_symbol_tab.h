#pragma once

#include "features/exchange_settings/presentation/desktop/exchange_settings_tab.h"

#include <QList>
#include <QStringList>

#include <optional>

class QLineEdit;
class QScrollArea;

namespace brakenvale {
class AppDropdown;
class AppSwitch;
} // namespace brakenvale

namespace brakenvale::exchange_settings {

struct DefaultSymbol;

// The Default Symbol tab: which symbols of an exchange, or of all ("ALL"), new watchlists hold,
// switched one by one or for the ticked ones; with one exchange and no filter, their order dragged
// like the exchanges' cards. Without ticks the watchlist switch filters the list; pages follow on
// scrolling near the end.
class DefaultSymbolTab : public ExchangeSettingsTab {
    Q_OBJECT
public:
    DefaultSymbolTab(ExchangeSettingsBloc* bloc, QWidget* parent = nullptr);

    void enter() override;
    void leave() override;
    void render() override;
    bool takesSuccessQuietly() override;
    void succeeded(const ExchangeSettingsState& state, bool shown) override;
    void failed(bool shown) override;

private:
    QList<DefaultSymbol> rows() const; // ordered and filtered
    bool allExchanges() const;
    bool dragMode() const;
    void chooseExchange(const QString& name);
    void toggle(qint64 symbolId);
    void switchOne(qint64 symbolId, bool value);
    void useWatchlistSwitch(bool value);
    void drop(int oldIndex, int newIndex);
    int sequenceOf(const DefaultSymbol& symbol) const;
    void loadMore();

    // The exchange chosen ("ALL" or a name), the watchlist filter, the ticked symbols in the
    // order ticked, and the drag order with its pending save.
    std::optional<QString> m_exchange;
    bool m_watchlistFilter = false;
    QList<qint64> m_selection;
    DroppedOrder m_drag;
    std::optional<bool> m_columnsForAll; // the table's columns as last set
    AppDropdown* m_exchangeChoice = nullptr;
    QStringList m_exchangeChoices;
    QLabel* m_saving = nullptr;
    QLabel* m_watchlistLabel = nullptr;
    AppSwitch* m_watchlistSwitch = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_hint = nullptr;
    QScrollArea* m_scroll = nullptr;
    ExchangeSequenceCards* m_cards = nullptr;
};

} // namespace brakenvale::exchange_settings
