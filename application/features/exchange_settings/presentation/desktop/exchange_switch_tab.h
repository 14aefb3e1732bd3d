#pragma once

#include "features/exchange_settings/domain/exchange_settings_page_rules.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_tab.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_widgets.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QList>
#include <QSet>

class QHBoxLayout;

namespace brakenvale {
class CustomActionButton;
}

namespace brakenvale::exchange_settings {

struct ExchangeSettingApiRecord;

// The High Low, Order Type, Odd Lot and Allow Trade tabs: one switch set on the ticked exchanges
// through the settings batch, after a question, the exchanges filtered here by their search. The
// Allow Trade tab (with `symbolView`) opens an exchange's symbols by its name ("Trade Settings
// (<name>)"), every one ticked, and sets the trade attribute of the ticked ones.
class ExchangeSwitchTab : public ExchangeSettingsTab {
    Q_OBJECT
public:
    ExchangeSwitchTab(ExchangeSwitch kind, bool symbolView, ExchangeSettingsBloc* bloc, QWidget* parent = nullptr);

    void enter() override;
    void leave() override;
    void render() override;
    void succeeded(const ExchangeSettingsState& state, bool shown) override;

private:
    void buildChoice(QHBoxLayout* row);
    void submit();
    void toggleSelected(qint64 id);
    QList<ExchangeSettingApiRecord> rows() const; // filtered
    ViewTableColumn selectColumn();
    void selectAll();
    void renderExchanges();
    bool detailOpen() const;
    void openDetail(const QString& exchange);
    void closeDetail();
    void renderDetail();
    QList<SymbolSetting> detailRows() const; // filtered
    void submitDetail();

    ExchangeSwitch m_kind;
    bool m_symbolView = false;
    QSet<qint64> m_selected;
    PendingExchangeSettingChanges m_pending;
    bool m_highLow = true;
    bool m_market = true;
    bool m_stopLoss = false;
    bool m_limit = true;
    bool m_oddLot = false;
    QString m_attribute = QStringLiteral("Full");
    // The symbol view: its ticks, and the read of the holder they were made for.
    QList<qint64> m_detailSelection;
    int m_detailReads = 0;
    bool m_detailColumns = false;

    QWidget* m_detailHeader = nullptr;
    QLabel* m_detailTitle = nullptr;
    CustomActionButton* m_update = nullptr;
    QLabel* m_count = nullptr;
};

} // namespace brakenvale::exchange_settings
