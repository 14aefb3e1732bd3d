#pragma once

#include "features/exchange_settings/presentation/desktop/exchange_settings_tab.h"

#include <QList>

#include <optional>

class QLineEdit;
class QScrollArea;

namespace brakenvale::exchange_settings {

// The Exch Sequence tab: every exchange as a card, dragged into its order, each drop saving the
// sequences it changed and undone on a failure; its own search stops the drag while it holds text
// and keeps every exchange's overall number.
class ExchangeSequenceTab : public ExchangeSettingsTab {
    Q_OBJECT
public:
    ExchangeSequenceTab(ExchangeSettingsBloc* bloc, QWidget* parent = nullptr);

    void enter() override;
    void leave() override;
    void render() override;
    bool takesSuccessQuietly() override;
    void succeeded(const ExchangeSettingsState& state, bool shown) override;
    void failed(bool shown) override;
    ViewDataTable* table() const override { return nullptr; }

private:
    void drop(int oldIndex, int newIndex);

    DroppedOrder m_drag;
    QLineEdit* m_search = nullptr;
    QLabel* m_saving = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_hint = nullptr;
    QScrollArea* m_scroll = nullptr;
    ExchangeSequenceCards* m_cards = nullptr;
};

} // namespace brakenvale::exchange_settings
