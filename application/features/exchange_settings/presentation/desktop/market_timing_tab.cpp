/*
 * Shows the market timings held in the bloc's state, one table row per exchange id, and sends the
 * user's choices back as events. The dropdown only sends a filter event; its shown value is set
 * again from the state in render(), so the state decides which exchange counts as chosen.
 * Switching a row on or off and opening its slots go through hooks that render() hands to the
 * column description. Each render with rows to show builds those hooks and the row source anew.
 */
#include "features/exchange_settings/presentation/desktop/market_timing_tab.h"

#include "features/exchange_settings/presentation/desktop/exchange_edit_dialog.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_columns.h"

#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <vector>

namespace brakenvale::exchange_settings {

MarketTimingTab::MarketTimingTab(ExchangeSettingsBloc* bloc, QWidget* parent) : ExchangeSettingsTab(bloc, parent) {
    setObjectName(QStringLiteral("marketTimingTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    m_exchangeChoice = new AppDropdown(
        {.hint = QStringLiteral("Exchange"), .width = 180, .height = 35, .label = QStringLiteral("Exchange")}, this);
    m_exchangeChoice->setObjectName(QStringLiteral("marketTimingExchange"));
    // Exchange names are turned into ids here, by the first match in the loaded records. Empty
    // text and unknown names send nothing; "All" sends the event without an id, which removes the
    // filter.
    connect(m_exchangeChoice, &AppDropdown::changed, this, [this](const QString& value) {
        if (value.isEmpty() || !m_bloc)
            return;
        if (value == u"All") {
            m_bloc->add(UpdateMarketTimingFiltersEvent{});
            return;
        }
        for (const ExchangeSettingApiRecord& r : m_bloc->state().exchangeRecords)
            if (r.name == value) {
                m_bloc->add(UpdateMarketTimingFiltersEvent{r.id});
                return;
            }
    });
    row->addWidget(m_exchangeChoice, 0, Qt::AlignBottom);
    row->addStretch(1);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("marketTimingRecordCount"));
    row->addWidget(m_count, 0, Qt::AlignBottom);
    column->addLayout(row);
    // m_table is first used after addBody(). These columns have no hooks; the cells drawn later
    // come from the description made in render().
    addBody(column);
    m_table->setColumns(marketTimingColumns().columns());
}

// Sent without a timing, the event carries no change; the row switch in render() sends the same
// event type with a timing and the wanted state.
void MarketTimingTab::enter() {
    if (m_bloc)
        m_bloc->add(LoadMarketTimingsEvent{});
}

void MarketTimingTab::render() {
    if (!m_bloc)
        return;
    const ExchangeSettingsState& s = m_bloc->state();
    QStringList choices{QStringLiteral("All")};
    QString chosen = QStringLiteral("All");
    for (const ExchangeSettingApiRecord& r : s.exchangeRecords) {
        choices.append(r.name);
        if (s.marketTimingExchangeId == r.id)
            chosen = r.name;
    }
    // Replacing the items only when the names differ leaves the dropdown alone on the many renders
    // that have nothing to do with it.
    if (choices != m_exchangeChoices) {
        m_exchangeChoices = choices;
        m_exchangeChoice->setItems(choices);
    }
    if (m_exchangeChoice->options().value != chosen)
        m_exchangeChoice->setValue(chosen);
    // Counts the timings in the state even while a new read is under way, so the former count can
    // stand beside "Loading...".
    m_count->setText(QStringLiteral("RECORD : ") + QString::number(s.marketTimings.size()));

    const QList<ExchangeMarketTiming>& rows = s.marketTimings;
    QString placeholder;
    if (s.marketTimingsLoading)
        placeholder = QStringLiteral("Loading...");
    else if (rows.isEmpty())
        placeholder = QStringLiteral("No data found");
    // A false result ends the render here, and the table keeps its former rows and generation.
    if (!showPlaceholder(placeholder))
        return;

    ++m_generation;
    // The hooks outlive this call inside the table, so they check that both the tab and its bloc
    // still exist.
    QPointer<MarketTimingTab> self(this);
    MarketTimingColumnHooks hooks;
    // Slots are looked up by exchange id, apart from the timing rows, so newly loaded slots reach
    // the table through the next render.
    hooks.slotsByExchangeId = s.marketTimingSessionSlotsByExchangeId;
    hooks.switching = s.marketTimingStatusUpdatingId;
    hooks.openSlots = [self](const ExchangeMarketTiming& t) {
        if (self && self->m_bloc)
            openMarketTimingSlotsDialog(self, self->m_bloc.data(), t);
    };
    hooks.setActive = [self](const ExchangeMarketTiming& t, bool on) {
        // Nothing is changed in the tab itself; the row follows once the bloc's state does.
        if (self && self->m_bloc)
            self->m_bloc->add(LoadMarketTimingsEvent{t, on});
    };
    const TableColumnDescriptions<ExchangeMarketTiming> columns = marketTimingColumns(std::move(hooks));
    TableRows<ExchangeMarketTiming>::Functions f;
    // The exchange id is the row's key, so the list must hold an exchange no more than once for
    // keys to stay distinct.
    f.rowKey = [](const ExchangeMarketTiming& t) { return QString::number(t.exchangeId); };
    f.cellBuilder = [columns](const ExchangeMarketTiming& t, const ViewTableColumn& c) { return columns.cell(t, c); };
    f.sortValue = [columns](const ExchangeMarketTiming& t, const QString& id) { return columns.sortKey(t, id); };
    m_table->setRows(std::make_shared<TableRows<ExchangeMarketTiming>>(
                         std::vector<ExchangeMarketTiming>(rows.begin(), rows.end()), std::move(f)),
                     m_generation);
}

} // namespace brakenvale::exchange_settings
