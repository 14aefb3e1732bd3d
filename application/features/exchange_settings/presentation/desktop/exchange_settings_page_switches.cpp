// The exchange settings page's High Low, Order Type, Odd Lot and Allow Trade tabs: one switch set on the ticked
// exchanges.
#include "features/exchange_settings/presentation/desktop/exchange_settings_page.h"

#include "features/exchange_settings/presentation/desktop/exchange_edit_dialog.h"
#include "features/exchange_settings/presentation/desktop/exchange_holiday_dialog.h"
#include "features/exchange_settings/presentation/desktop/exchange_schedule_form.h"
#include "features/exchange_settings/presentation/desktop/exchange_sequence_cards.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_widgets.h"
#include "features/exchange_settings/presentation/desktop/holiday_settings_tab.h"

#include "core/themes/theme_palette.h"
#include "core/utils/input_formatters.h"
#include "core/utils/search_debouncer.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc_support.h"
#include "features/symbol_settings/domain/symbol_master_source.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"
#include "features/symbol_settings/symbol_edit_opener.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace brakenvale::exchange_settings {

namespace {

// The switch tabs' search: the lower-case join of a row's texts holds the query.
bool espRowMatches(const ExchangeSetting& row, const QString& query) {
    // The query is compared as given, so it has to arrive in lower case: only the row's side is
    // lowered here. An empty query keeps every row.
    if (query.isEmpty())
        return true;
    // The empty second entry still gets its separator, so the exchange and the market price type
    // stand two spaces apart in the joined text. Order types are joined by commas first, so Market
    // and SL are searched as "market,sl".
    const QStringList parts{row.exchange,
                            QString(),
                            row.marketPriceType,
                            row.sequence,
                            row.updatedOn,
                            row.updatedBy,
                            row.orderType.join(QLatin1Char(','))};
    return parts.join(QLatin1Char(' ')).toLower().contains(query);
}

// Builds a Yes/No choice that starts at the given value. The value is read once, so later changes
// to the caller's flag do not reach the group by themselves; the other direction runs through
// onChosen.
AppRadioGroup* espYesNo(bool value, QWidget* parent, std::function<void(bool)> onChosen) {
    auto* group = new AppRadioGroup(
        {RadioOption{true, QStringLiteral("Yes")}, RadioOption{false, QStringLiteral("No")}}, value, {}, parent);
    // The group is also the context object, so the connection ends with it. The lambda holds its
    // own copy of onChosen, which therefore outlives this call.
    QObject::connect(group, &AppRadioGroup::chosen, group, [group, onChosen](const QVariant& chosen) {
        group->setGroupValue(chosen);
        onChosen(chosen.toBool());
    });
    return group;
}

} // namespace

// The switch tabs share one search and differ in their choice.
QWidget* ExchangeSettingsPage::buildSwitchBar(int tab) {
    // Builds one tab's panel under m_toolbars. The controls only write the page's fields; nothing
    // is sent until Update runs submitSwitches. Each call also adds one button to m_updates and
    // one label to m_recordCounts, so those lists grow with the panels built.
    auto* panel = new QWidget(m_toolbars);
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    // The detail header and its title are created for this tab alone, so code that uses them needs
    // this panel built first.
    if (tab == allowTradeTab) {
        // Over the controls while one exchange's symbols show: back to the exchanges.
        m_detailHeader = new QWidget(panel);
        auto* headerRow = new QHBoxLayout(m_detailHeader);
        headerRow->setContentsMargins(0, 0, 0, 0);
        auto* back = new CustomOutlinedActionButton({.text = QStringLiteral("Back"), .width = 80}, m_detailHeader);
        back->setObjectName(QStringLiteral("tradeDetailBack"));
        connect(back, &QAbstractButton::clicked, this, [this] { closeTradeDetail(); });
        headerRow->addWidget(back);
        m_detailTitle = new QLabel(m_detailHeader);
        m_detailTitle->setObjectName(QStringLiteral("tradeDetailTitle"));
        headerRow->addWidget(m_detailTitle);
        headerRow->addStretch(1);
        m_detailHeader->setVisible(false);
        panelColumn->addWidget(m_detailHeader);
    }
    auto* row = new QHBoxLayout;
    panelColumn->addLayout(row);
    if (tab == highLowTab) {
        row->addWidget(new QLabel(QStringLiteral("Trade limit"), panel));
        auto* choice = espYesNo(m_highLow, panel, [this](bool v) { m_highLow = v; });
        choice->setObjectName(QStringLiteral("exchangeHighLowChoice"));
        row->addWidget(choice);
    } else if (tab == orderTypeTab) {
        row->addWidget(new QLabel(QStringLiteral("Order Type"), panel));
        // Each label is paired with the address of the page's own flag. The toggle handler copies
        // that address, not a reference into this local array, so it stays valid after the
        // function returns. The label also ends the object name, as in "exchangeOrderTypeSL".
        const std::pair<const char*, bool*> types[] = {{"Market", &m_market}, {"SL", &m_stopLoss}, {"Limit", &m_limit}};
        for (const auto& [label, flag] : types) {
            auto* box = new QCheckBox(QLatin1String(label), panel);
            box->setObjectName(QStringLiteral("exchangeOrderType") + QLatin1String(label));
            // Ticked before the handler is connected, so setting the starting state does not run
            // it.
            box->setChecked(*flag);
            connect(box, &QCheckBox::toggled, this, [flag](bool on) { *flag = on; });
            row->addWidget(box);
        }
    } else if (tab == allowTradeTab) {
        row->addWidget(new QLabel(QStringLiteral("Attribute Type"), panel));
        // The option values are the very strings stored in m_attribute and later sent as the batch
        // value, so changing one changes what is submitted, not just its caption.
        auto* choice = new AppRadioGroup({RadioOption{QStringLiteral("Full"), QStringLiteral("Full")},
                                          RadioOption{QStringLiteral("Close"), QStringLiteral("Close")},
                                          RadioOption{QStringLiteral("Block"), QStringLiteral("Block")}},
                                         m_attribute, {}, panel);
        choice->setObjectName(QStringLiteral("exchangeAttributeChoice"));
        connect(choice, &AppRadioGroup::chosen, this, [this, choice](const QVariant& chosen) {
            choice->setGroupValue(chosen);
            m_attribute = chosen.toString();
        });
        row->addWidget(choice);
    } else {
        // Any other tab value lands here, matching the odd lot defaults in submitSwitches.
        row->addWidget(new QLabel(QStringLiteral("Select Type"), panel));
        auto* choice = espYesNo(m_oddLot, panel, [this](bool v) { m_oddLot = v; });
        choice->setObjectName(QStringLiteral("exchangeOddLotChoice"));
        row->addWidget(choice);
    }
    auto* update = new CustomActionButton({.text = QStringLiteral("Update"), .width = 100, .height = 35}, panel);
    update->setObjectName(QStringLiteral("exchangeSwitchUpdate"));
    connect(update, &QAbstractButton::clicked, this, [this] { submitSwitches(); });
    row->addWidget(update);
    m_updates.append(update);
    // The stretch is a layout item without a widget, which is why the alignment loop below tests
    // widget() for null.
    row->addStretch(1);
    // One search box per panel, all feeding the shared filter.
    QLineEdit* search = espSearch(QStringLiteral("exchangeSwitchSearch"), panel, row);
    // textEdited fires for the user's typing but not for setText, so filling or clearing the box
    // from code starts no search. Return takes the separate submit path with the current text.
    connect(search, &QLineEdit::textEdited, this, [this](const QString& text) { m_localSearch->onChanged(text); });
    connect(search, &QLineEdit::returnPressed, this, [this, search] { m_localSearch->submit(search->text()); });
    auto* count = new QLabel(panel);
    row->addWidget(count);
    m_recordCounts.append(count);
    // One line: the taller choice controls do not push the others to the top.
    for (int i = 0; i < row->count(); ++i)
        if (QWidget* w = row->itemAt(i)->widget())
            row->setAlignment(w, Qt::AlignVCenter);
    return panel;
}

void ExchangeSettingsPage::toggleSelected(qint64 id) {
    // remove() reports whether the id was there, so one call both tests and unticks. With {3, 5}
    // ticked, toggling 5 leaves {3}, and toggling 7 gives {3, 5, 7}.
    if (!m_selected.remove(id))
        m_selected.insert(id);
    render();
}

void ExchangeSettingsPage::submitSwitches() {
    const ExchangeSettingsState& s = m_bloc->state();
    // While a batch is being submitted, further clicks on Update are ignored.
    if (s.batchSubmitting)
        return;
    // Tested before the exchange selection, because an open symbol detail has its own submit and
    // must not be stopped by having no exchange ticked.
    if (m_tab == allowTradeTab && m_detailName) {
        submitTradeDetail();
        return;
    }
    if (m_selected.isEmpty()) {
        espWarn(this, QStringLiteral("Select at least one exchange."));
        return;
    }
    // The odd lot values are the defaults, and each branch below replaces all three together. A
    // new switch tab needs its own branch, or its Update would send odd_lot.
    ExchangeSettingsBatchTab tab = ExchangeSettingsBatchTab::oddLot;
    QString key = QStringLiteral("odd_lot");
    QJsonValue value = m_oddLot;
    if (m_tab == highLowTab) {
        tab = ExchangeSettingsBatchTab::highLowTradeLimit;
        key = QStringLiteral("high_low_trade_limit");
        value = m_highLow;
    } else if (m_tab == orderTypeTab) {
        // The order is fixed by the code, not by the order of ticking: Market and Limit give
        // "Market,Limit". With none ticked it returns before any change is staged.
        QStringList types;
        if (m_market)
            types.append(QStringLiteral("Market"));
        if (m_stopLoss)
            types.append(QStringLiteral("SL"));
        if (m_limit)
            types.append(QStringLiteral("Limit"));
        if (types.isEmpty()) {
            espWarn(this, QStringLiteral("Select at least one order type."));
            return;
        }
        tab = ExchangeSettingsBatchTab::orderType;
        key = QStringLiteral("order_types");
        value = types.join(QLatin1Char(','));
    } else if (m_tab == allowTradeTab) {
        tab = ExchangeSettingsBatchTab::allowTrade;
        key = QStringLiteral("market_price_type");
        value = m_attribute;
    }
    // Earlier staged changes are dropped so that they cannot join this batch. The loop walks all
    // records rather than the filtered rows, so an exchange ticked and then hidden by the search
    // is still included, while a ticked id no longer among the records is skipped.
    m_pending.clear();
    // In the order the exchanges are listed.
    for (const ExchangeSettingApiRecord& record : s.exchangeRecords)
        if (m_selected.contains(record.id))
            m_pending.change(tab, record.id, key, value);
    // The callback carries its own copy of the list, so clearing m_pending at the end of this
    // function does not empty it.
    const QList<QJsonObject> items = m_pending.items(tab);
    // The page may be gone by the time the question is answered, so the callback checks a guarded
    // pointer instead of using this.
    QPointer<ExchangeSettingsPage> self(this);
    ConfirmActionDialog::confirmUpdate(this, [self, items] {
        if (!self)
            return;
        self->m_pending.clear();
        // The ticks are cleared as the batch is handed over, without waiting for its result.
        self->m_selected.clear();
        self->m_bloc->add(SubmitExchangeSettingsBatchEvent{items});
        self->render();
    });
    // A declined question sends nothing later either.
    m_pending.clear();
}

// The rows the search lets through, in record order. The list is worked out afresh on each call,
// so header tick and select-all follow the current filter.
QList<ExchangeSettingApiRecord> ExchangeSettingsPage::switchRows() const {
    QList<ExchangeSettingApiRecord> rows;
    for (const ExchangeSettingApiRecord& r : m_bloc->state().exchangeRecords)
        if (espRowMatches(espRowOf(r, m_tab), m_filter))
            rows.append(r);
    return rows;
}

ViewTableColumn ExchangeSettingsPage::selectColumn() {
    QPointer<ExchangeSettingsPage> self(this);
    // Ticked while every row shown is ticked (and there is one).
    return espSelectColumn(
        40,
        [self] {
            if (!self)
                return false;
            const QList<ExchangeSettingApiRecord> rows = self->switchRows();
            // all_of is true for an empty list, so without the isEmpty test the header would show
            // a tick over an empty table.
            return !rows.isEmpty() && std::all_of(rows.begin(), rows.end(),
                                                  [&](const auto& r) { return self->m_selected.contains(r.id); });
        },
        [self] {
            if (self)
                self->selectAll();
        });
}

void ExchangeSettingsPage::selectAll() {
    const QList<ExchangeSettingApiRecord> rows = switchRows();
    // Worked out before the selection is cleared, since it depends on it. With rows 1 and 2 shown
    // and {1, 9} ticked, the result is {1, 2}; with {1, 2, 9} ticked, it is empty. Either way the
    // hidden 9 is dropped. With no rows shown, the selection also ends up empty.
    const bool all = !rows.isEmpty() &&
                     std::all_of(rows.begin(), rows.end(), [this](const auto& r) { return m_selected.contains(r.id); });
    // Ticking replaces the selection with every row shown; unticking empties it.
    m_selected.clear();
    if (!all)
        for (const ExchangeSettingApiRecord& r : rows)
            m_selected.insert(r.id);
    render();
    // The header's tick is computed from the selection through selectColumn's callback, so the
    // header is asked to repaint once the selection has changed.
    m_table->header().update();
}

} // namespace brakenvale::exchange_settings
