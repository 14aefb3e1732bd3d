/*
 * Shows the bloc's exchanges as cards and saves a new order after a drop. render() rebuilds the
 * whole view from the bloc's state, the search text and m_drag.order, so the other methods change
 * one of these and leave the drawing to it. A drop goes from the cards to drop(), which shows the
 * new order at once and sends only the changed sequences to the bloc. The outcome comes back
 * through succeeded() or failed(), where m_drag gives up its order or goes back to the earlier
 * one.
 */
#include "features/exchange_settings/presentation/desktop/exchange_sequence_tab.h"

#include "features/exchange_settings/presentation/desktop/exchange_sequence_cards.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_widgets.h"

#include "core/widgets/desktop/table/view_data_table.h"
#include "features/exchange_settings/domain/exchange_settings_page_rules.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brakenvale::exchange_settings {

ExchangeSequenceTab::ExchangeSequenceTab(ExchangeSettingsBloc* bloc, QWidget* parent)
    : ExchangeSettingsTab(bloc, parent) {
    setObjectName(QStringLiteral("exchangeSequenceTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    m_saving = new QLabel(QStringLiteral("Loading...  Saving sequence..."), this);
    m_saving->setObjectName(QStringLiteral("exchangeSequenceSaving"));
    m_saving->setVisible(false);
    row->addWidget(m_saving);
    m_search = espSearch(QStringLiteral("exchangeSequenceSearch"), this, row);
    connect(m_search, &QLineEdit::textChanged, this, [this] { render(); });
    m_count = new QLabel(this);
    row->addWidget(m_count);
    column->addLayout(row);
    m_hint = new QLabel(QStringLiteral("Clear search to drag and reorder exchanges."), this);
    m_hint->setObjectName(QStringLiteral("exchangeSequenceHint"));
    m_hint->setVisible(false);
    column->addWidget(m_hint);
    addBody(column);
    // The table belongs to the base class; this tab lists its records in m_scroll instead and
    // keeps the table hidden here and in render().
    m_table->setVisible(false);
    m_scroll = addCards(column, &m_cards);
    connect(m_cards, &ExchangeSequenceCards::dropped, this, [this](int from, int to) { drop(from, to); });
}

void ExchangeSequenceTab::enter() {
    // The whole list is numbered, so a drop never renumbers a part of it.
    if (m_bloc)
        m_bloc->add(LoadExchangeSettingsEvent{QString(), 100});
}

void ExchangeSequenceTab::leave() {
    // Clearing a search that held text emits textChanged and so runs render(), which leaves the
    // full, draggable list for the next visit.
    m_search->clear();
}

bool ExchangeSequenceTab::takesSuccessQuietly() {
    // The answer to a drop: the order is rebuilt from the reloaded sequences, without a toast.
    return m_drag.takeSuccess();
}

void ExchangeSequenceTab::succeeded(const ExchangeSettingsState&, bool shown) {
    // With no order left to keep, the next render() builds one from the records' sequences alone.
    if (shown)
        m_drag.order.clear();
}

void ExchangeSequenceTab::failed(bool shown) {
    // A failed drop puts the cards back, while the tab is still shown.
    if (shown)
        m_drag.failed();
}

void ExchangeSequenceTab::render() {
    if (!m_bloc)
        return;
    const ExchangeSettingsState& s = m_bloc->state();
    QList<SequencedRow> sequenced;
    QHash<qint64, ExchangeSettingApiRecord> byId;
    for (const ExchangeSettingApiRecord& r : s.exchangeRecords) {
        sequenced.append({r.id, r.sequence, r.name});
        byId.insert(r.id, r);
    }
    // The order is both input and result: one set by drop() survives the renders that come before
    // the new sequences are loaded.
    m_drag.order = rebuiltDisplayOrder(m_drag.order, sequenced);

    const QString query = m_search->text().trimmed().toLower();
    QList<ExchangeSequenceCards::Card> cards;
    for (int i = 0; i < m_drag.order.size(); ++i) {
        const ExchangeSettingApiRecord& r = byId[m_drag.order.at(i)];
        // A search keeps every exchange's overall number.
        if (query.isEmpty() || r.name.toLower().contains(query))
            cards.append({r.id, i + 1, r.name, ExchangeSettingModel::fromApiRecord(r).updatedOn});
    }
    // Only a first load shows the placeholder. A reload with records at hand leaves the cards up,
    // though they cannot be dragged until it ends.
    const bool loading = s.status == LoadStatus::loading && s.exchangeRecords.isEmpty();
    // drop() uses card positions as positions in m_drag.order, and the two agree only when no
    // search leaves cards out. A save or load under way stops dragging too, as its answer may
    // change the order.
    const bool draggable = query.isEmpty() && !s.batchSubmitting && s.status != LoadStatus::loading;
    m_saving->setVisible(s.batchSubmitting);
    m_hint->setVisible(!query.isEmpty());
    // Counts the cards shown, not all exchanges: a search that finds only the third of three gives
    // 1, on a card still numbered 03.
    m_count->setText(QStringLiteral("RECORD : ") + QString::number(cards.size()));
    QString placeholder;
    if (loading)
        placeholder = QStringLiteral("Loading...");
    else if (cards.isEmpty())
        placeholder = query.isEmpty() ? QStringLiteral("Records are empty") : QStringLiteral("No matching records");
    showPlaceholder(placeholder);
    m_table->setVisible(false);
    m_scroll->setVisible(placeholder.isEmpty());
    m_cards->setCards(cards, draggable);
}

void ExchangeSequenceTab::drop(int oldIndex, int newIndex) {
    if (!m_bloc)
        return;
    const ExchangeSettingsState& s = m_bloc->state();
    if (s.batchSubmitting)
        return;
    // No value means that there is no move to make, and nothing is drawn or sent.
    const std::optional<QList<qint64>> moved = orderAfterDrag(m_drag.order, oldIndex, newIndex);
    if (!moved)
        return;
    // Kept so that a failed save can restore what was shown before this drop.
    const QList<qint64> before = m_drag.order;
    m_drag.order = *moved; // shown at once
    render();
    QHash<qint64, int> sequences;
    for (const ExchangeSettingApiRecord& r : m_bloc->state().exchangeRecords)
        sequences.insert(r.id, r.sequence);
    QList<ExchangeSequenceUpdateItem> items;
    for (const auto& [id, sequence] : sequenceChangesForOrder(m_drag.order, sequences))
        items.append({id, sequence});
    // When the new order needs no other sequences there is nothing to save, and m_drag is not told
    // to wait for an answer.
    if (items.isEmpty())
        return;
    // Noted before the event is added, so that the earlier order is in place whenever the bloc
    // answers.
    m_drag.sent(before);
    m_bloc->add(SubmitExchangeSequenceUpdatesEvent{items});
}

} // namespace brakenvale::exchange_settings
