#include "features/exchange_settings/presentation/desktop/market_timing_tab.h"

#include "features/exchange_settings/presentation/desktop/exchange_edit_dialog.h"
#include "features/exchange_settings/presentation/desktop/exchange_sequence_cards.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_widgets.h"

#include "core/themes/theme_palette.h"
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
    addBody(column);
    m_table->setColumns({espColumn("exchange", "EXCHANGE NAME", 140), espColumn("openDays", "OPEN DAYS", 240),
                         espColumn("timing", "MARKET TIMING SLOT", 320), espColumn("status", "STATUS", 90),
                         espColumn("crypto", "CRYPTO", 80), espColumn("active", "OFF / ON", 90, false)});
}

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
    if (choices != m_exchangeChoices) {
        m_exchangeChoices = choices;
        m_exchangeChoice->setItems(choices);
    }
    if (m_exchangeChoice->options().value != chosen)
        m_exchangeChoice->setValue(chosen);
    m_count->setText(QStringLiteral("RECORD : ") + QString::number(s.marketTimings.size()));

    const QMap<qint64, QList<ExchangeSessionSlot>> slots = s.marketTimingSessionSlotsByExchangeId;
    const auto daysOf = [slots](const ExchangeMarketTiming& t) {
        return formatSessionSlotsOpenDaysColumn(slots.value(t.exchangeId));
    };
    const auto timesOf = [slots](const ExchangeMarketTiming& t) {
        return formatSessionSlotsTimingColumn(slots.value(t.exchangeId));
    };
    const QList<ExchangeMarketTiming>& rows = s.marketTimings;
    QString placeholder;
    if (s.marketTimingsLoading)
        placeholder = QStringLiteral("Loading...");
    else if (rows.isEmpty())
        placeholder = QStringLiteral("No data found");
    if (!showPlaceholder(placeholder))
        return;

    ++m_generation;
    QPointer<MarketTimingTab> self(this);
    const std::optional<qint64> switching = s.marketTimingStatusUpdatingId;
    TableRows<ExchangeMarketTiming>::Functions f;
    f.rowKey = [](const ExchangeMarketTiming& t) { return QString::number(t.exchangeId); };
    auto text = [daysOf, timesOf](const ExchangeMarketTiming& t, const QString& k) -> QString {
        if (k == u"exchange")
            return t.name;
        if (k == u"openDays")
            return daysOf(t);
        if (k == u"timing")
            return timesOf(t);
        if (k == u"status")
            return t.status.isEmpty() ? QStringLiteral("-") : t.status;
        if (k == u"crypto")
            return t.isCrypto ? QStringLiteral("Yes") : QStringLiteral("No");
        if (k == u"active")
            return t.isActive ? QStringLiteral("On") : QStringLiteral("Off");
        return {};
    };
    f.cellBuilder = [self, text, switching](const ExchangeMarketTiming& t, const ViewTableColumn& c) -> CellContent {
        if (c.id == u"exchange")
            return CellContent::linkCell(t.name, [self, t] {
                if (self && self->m_bloc)
                    openMarketTimingSlotsDialog(self, self->m_bloc.data(), t);
            });
        if (c.id == u"active") {
            const bool enabled = switching != t.exchangeId;
            CellContent cell = CellContent::customCell(
                [on = t.isActive, enabled](QPainter& p, const QRectF& r, bool dark) {
                    const QRectF area(r.center().x() - 20, r.center().y() - 11, 40, 22);
                    paintExchangeSettingsSwitch(p, area, on, enabled, ThemePalette(dark));
                },
                text(t, c.id));
            cell.alignment = Qt::AlignCenter;
            if (enabled)
                cell.onTapAt = [self, t](QPointF, QSizeF) {
                    if (self && self->m_bloc)
                        self->m_bloc->add(LoadMarketTimingsEvent{t, !t.isActive});
                };
            return cell;
        }
        CellContent cell = CellContent::textCell(text(t, c.id));
        cell.alignment = c.alignment;
        return cell;
    };
    f.sortValue = [text](const ExchangeMarketTiming& t, const QString& k) -> SortValue { return text(t, k); };
    m_table->setRows(std::make_shared<TableRows<ExchangeMarketTiming>>(
                         std::vector<ExchangeMarketTiming>(rows.begin(), rows.end()), std::move(f)),
                     m_generation);
}

} // namespace brakenvale::exchange_settings
