/*
 * Lets the user tick exchanges, choose one value and send it for all of them in a single batch;
 * which value depends on the kind given at construction. With the symbol view on, the Allow Trade
 * kind can also open one exchange and do the same for its symbols, using the same table, search,
 * count and Update button. The bloc's state decides which of the two views is drawn, while the
 * ticks of each view are kept here in separate members. A click changes a member or adds an event
 * to the bloc, and render() then rebuilds the rows from state, filter and ticks.
 */
#include "features/exchange_settings/presentation/desktop/exchange_switch_tab.h"

#include "core/widgets/desktop/common/app_radio_group.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/table_selection_checkbox.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/exchange_settings/domain/exchange_settings_records.h"
#include "features/exchange_settings/presentation/desktop/exchange_settings_columns.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace brakenvale::exchange_settings {

namespace {

// The texts the search looks in.
QStringList estRowTexts(const ExchangeSetting& row) {
    // The order types form one text joined by commas, so a row with Market and SL is found by
    // "market,sl" but not by "market sl".
    return {row.exchange,
            QString(),
            row.marketPriceType,
            row.sequence,
            row.updatedOn,
            row.updatedBy,
            row.orderType.join(QLatin1Char(','))};
}

AppRadioGroup* estYesNo(bool value, QWidget* parent, std::function<void(bool)> onChosen) {
    auto* group = new AppRadioGroup(
        {RadioOption{true, QStringLiteral("Yes")}, RadioOption{false, QStringLiteral("No")}}, value, {}, parent);
    // The group is given its new value by hand before the callback runs, so the button shown and
    // the stored choice change together.
    QObject::connect(group, &AppRadioGroup::chosen, group, [group, onChosen](const QVariant& chosen) {
        group->setGroupValue(chosen);
        onChosen(chosen.toBool());
    });
    return group;
}

} // namespace

// m_symbolView can be true only for Allow Trade, the one kind that creates the detail header and
// title. detailOpen() depends on it, so renderDetail() is not reached with those pointers null.
ExchangeSwitchTab::ExchangeSwitchTab(ExchangeSwitch kind, bool symbolView, ExchangeSettingsBloc* bloc, QWidget* parent)
    : ExchangeSettingsTab(bloc, parent), m_kind(kind), m_symbolView(symbolView && kind == ExchangeSwitch::allowTrade) {
    setObjectName(QStringLiteral("exchangeSwitchTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    if (kind == ExchangeSwitch::allowTrade) {
        // Over the controls while one exchange's symbols show: back to the exchanges.
        m_detailHeader = new QWidget(this);
        auto* headerRow = new QHBoxLayout(m_detailHeader);
        headerRow->setContentsMargins(0, 0, 0, 0);
        auto* back = new CustomOutlinedActionButton({.text = QStringLiteral("Back"), .width = 80}, m_detailHeader);
        back->setObjectName(QStringLiteral("tradeDetailBack"));
        connect(back, &QAbstractButton::clicked, this, [this] { closeDetail(); });
        headerRow->addWidget(back);
        m_detailTitle = new QLabel(m_detailHeader);
        m_detailTitle->setObjectName(QStringLiteral("tradeDetailTitle"));
        m_detailTitle->setTextFormat(Qt::PlainText);
        headerRow->addWidget(m_detailTitle);
        headerRow->addStretch(1);
        m_detailHeader->setVisible(false);
        column->addWidget(m_detailHeader);
    }
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    buildChoice(row);
    m_update = new CustomActionButton({.text = QStringLiteral("Update"), .width = 100, .height = 35}, this);
    m_update->setObjectName(QStringLiteral("exchangeSwitchUpdate"));
    connect(m_update, &QAbstractButton::clicked, this, [this] { submit(); });
    row->addWidget(m_update);
    row->addStretch(1);
    addLocalSearch(QStringLiteral("exchangeSwitchSearch"), row);
    m_count = new QLabel(this);
    row->addWidget(m_count);
    // One line: the taller choice controls do not push the others to the top.
    for (int i = 0; i < row->count(); ++i)
        if (QWidget* w = row->itemAt(i)->widget())
            row->setAlignment(w, Qt::AlignVCenter);
    addBody(column);
    // Needs the table that addBody() has just made. No hooks are passed because only the column
    // headers are taken here; renderExchanges() builds the cells with their hooks.
    m_table->setColumns(exchangeSwitchColumns(kind, selectColumn()).columns());
}

// The label and the choice of the switch, added to `row`.
void ExchangeSwitchTab::buildChoice(QHBoxLayout* row) {
    switch (m_kind) {
    case ExchangeSwitch::highLow: {
        row->addWidget(new QLabel(QStringLiteral("Trade limit"), this));
        auto* choice = estYesNo(m_highLow, this, [this](bool v) { m_highLow = v; });
        choice->setObjectName(QStringLiteral("exchangeHighLowChoice"));
        row->addWidget(choice);
        return;
    }
    case ExchangeSwitch::orderType: {
        row->addWidget(new QLabel(QStringLiteral("Order Type"), this));
        // Each box is tied to its member by pointer, so one loop serves all three. The lambda
        // copies the pointer, not the array entry, and can therefore outlive this function.
        const std::pair<const char*, bool*> types[] = {{"Market", &m_market}, {"SL", &m_stopLoss}, {"Limit", &m_limit}};
        for (const auto& [label, flag] : types) {
            auto* box = new QCheckBox(QLatin1String(label), this);
            box->setObjectName(QStringLiteral("exchangeOrderType") + QLatin1String(label));
            box->setChecked(*flag);
            connect(box, &QCheckBox::toggled, this, [flag](bool on) { *flag = on; });
            row->addWidget(box);
        }
        return;
    }
    case ExchangeSwitch::allowTrade: {
        row->addWidget(new QLabel(QStringLiteral("Attribute Type"), this));
        // The value of each option is the very text that is sent: m_attribute takes it over
        // unchanged and both submit paths pass it on.
        auto* choice = new AppRadioGroup({RadioOption{QStringLiteral("Full"), QStringLiteral("Full")},
                                          RadioOption{QStringLiteral("Close"), QStringLiteral("Close")},
                                          RadioOption{QStringLiteral("Block"), QStringLiteral("Block")}},
                                         m_attribute, {}, this);
        choice->setObjectName(QStringLiteral("exchangeAttributeChoice"));
        connect(choice, &AppRadioGroup::chosen, this, [this, choice](const QVariant& chosen) {
            choice->setGroupValue(chosen);
            m_attribute = chosen.toString();
        });
        row->addWidget(choice);
        return;
    }
    case ExchangeSwitch::oddLot:
        break;
    }
    // Reached only by the odd lot kind, as the other cases return from the switch.
    row->addWidget(new QLabel(QStringLiteral("Select Type"), this));
    auto* choice = estYesNo(m_oddLot, this, [this](bool v) { m_oddLot = v; });
    choice->setObjectName(QStringLiteral("exchangeOddLotChoice"));
    row->addWidget(choice);
}

void ExchangeSwitchTab::enter() {
    // The Allow Trade tab works on the list as it is; the others read every exchange again.
    if (m_bloc && m_kind != ExchangeSwitch::allowTrade)
        m_bloc->add(LoadExchangeSettingsEvent{QString(), 100});
}

void ExchangeSwitchTab::leave() {
    // The ticks and the filter go before closeDetail(), which redraws, so that redraw already
    // shows nothing ticked and no search. Without an open detail view nothing is drawn here.
    m_selected.clear();
    m_pending.clear();
    clearLocalSearch();
    if (detailOpen())
        closeDetail(); // coming back shows the exchanges again; a late reply of the view is dropped
}

// Both arguments are ignored: the ticks are dropped on any success passed in, whether or not this
// tab is shown.
void ExchangeSwitchTab::succeeded(const ExchangeSettingsState&, bool) {
    m_pending.clear();
    m_selected.clear();
    render();
}

void ExchangeSwitchTab::toggleSelected(qint64 id) {
    // remove() reports whether the id was there, which decides the direction. With {3, 7} ticked,
    // id 7 leaves {3} and id 5 gives {3, 5, 7}.
    if (!m_selected.remove(id))
        m_selected.insert(id);
    render();
}

// Turns the ticks and the chosen value into one batch request and sends it once the user confirms.
// Nothing is sent while an earlier batch runs, with no exchange ticked, or with no order type
// chosen.
void ExchangeSwitchTab::submit() {
    if (!m_bloc)
        return;
    const ExchangeSettingsState& s = m_bloc->state();
    if (s.batchSubmitting)
        return;
    // Has to come before the check for ticked exchanges, because the detail view keeps its ticks
    // in m_detailSelection and m_selected may well be empty.
    if (detailOpen()) {
        submitDetail();
        return;
    }
    if (m_selected.isEmpty()) {
        espWarn(this, QStringLiteral("Select at least one exchange."));
        return;
    }
    // Odd lot is the starting value and the branches below replace it for the other kinds, so a
    // new kind without a branch would be sent as odd lot.
    ExchangeSettingsBatchTab tab = ExchangeSettingsBatchTab::oddLot;
    QString key = QStringLiteral("odd_lot");
    QJsonValue value = m_oddLot;
    if (m_kind == ExchangeSwitch::highLow) {
        tab = ExchangeSettingsBatchTab::highLowTradeLimit;
        key = QStringLiteral("high_low_trade_limit");
        value = m_highLow;
    } else if (m_kind == ExchangeSwitch::orderType) {
        // The order is fixed by these checks and not by the clicks: ticking Limit first and Market
        // second still gives "Market,Limit".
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
    } else if (m_kind == ExchangeSwitch::allowTrade) {
        tab = ExchangeSettingsBatchTab::allowTrade;
        key = QStringLiteral("market_price_type");
        value = m_attribute;
    }
    // Starts from nothing, so the request holds this choice only. The loop runs over all exchange
    // records and not over rows(), so an exchange that was ticked and then hidden by the search is
    // still sent.
    m_pending.clear();
    // In the order the exchanges are listed.
    for (const ExchangeSettingApiRecord& record : s.exchangeRecords)
        if (m_selected.contains(record.id))
            m_pending.change(tab, record.id, key, value);
    // A copy taken before the question is asked. The callback sends exactly these items, even if
    // ticks or choices change meanwhile, and clearing m_pending below does not touch them.
    const QList<QJsonObject> items = m_pending.items(tab);
    QPointer<ExchangeSwitchTab> self(this);
    ConfirmActionDialog::confirmUpdate(this, [self, items] {
        if (!self || !self->m_bloc)
            return;
        // The exchanges stay ticked until the update is saved: after a refusal, or an outcome not
        // known, Update sends the same request again.
        self->m_pending.clear();
        self->m_bloc->add(SubmitExchangeSettingsBatchEvent{items});
        self->render();
    });
    // A declined question sends nothing later either.
    m_pending.clear();
}

QList<ExchangeSettingApiRecord> ExchangeSwitchTab::rows() const {
    if (!m_bloc)
        return {};
    // The search looks at the converted row of this kind, but the list returned holds the original
    // records, which the columns and the batch work on.
    return espRowsMatching(
        m_bloc->state().exchangeRecords, m_filter,
        [kind = m_kind](const ExchangeSettingApiRecord& r) { return estRowTexts(espRowOf(r, kind)); });
}

ViewTableColumn ExchangeSwitchTab::selectColumn() {
    // The lambdas may use `this` directly because espSelectColumn() checks the owner before it
    // calls them. m_selected is passed by address, so the header box follows later changes of the
    // ticks.
    return espSelectColumn(
        40, this, [this] { return rows(); }, &m_selected, [this] { selectAll(); });
}

// Works on the rows the search leaves. With rows 1, 2, 3 shown and {1, 9} ticked, not all are
// ticked, so the result is {1, 2, 3} and the hidden 9 is dropped; a second tap leaves nothing
// ticked.
void ExchangeSwitchTab::selectAll() {
    const QList<ExchangeSettingApiRecord> shown = rows();
    const bool all = !shown.isEmpty() && std::all_of(shown.begin(), shown.end(),
                                                     [this](const auto& r) { return m_selected.contains(r.id); });
    // Ticking replaces the selection with every row shown; unticking empties it.
    m_selected.clear();
    if (!all)
        for (const ExchangeSettingApiRecord& r : shown)
            m_selected.insert(r.id);
    render();
    // render() replaces the rows but not the columns of this view, so the header is told to
    // repaint its box.
    m_table->header().update();
}

void ExchangeSwitchTab::render() {
    if (!m_bloc)
        return;
    const ExchangeSettingsState& s = m_bloc->state();
    // One button serves both views, so it shows as loading while either kind of save runs.
    m_update->setLoading(s.batchSubmitting || s.tradeDetailSaving);
    if (m_detailHeader)
        m_detailHeader->setVisible(detailOpen());
    if (detailOpen())
        renderDetail();
    else
        renderExchanges();
}

void ExchangeSwitchTab::renderExchanges() {
    const ExchangeSettingsState& s = m_bloc->state();
    // m_detailColumns records whose columns the table has now. They are exchanged only on the way
    // back from the detail view and not at every redraw.
    if (m_detailColumns) {
        m_detailColumns = false;
        m_table->setColumns(exchangeSwitchColumns(m_kind, selectColumn()).columns());
    }
    const QList<ExchangeSettingApiRecord> records = rows();
    m_count->setText(QStringLiteral("RECORD : ") + QString::number(records.size()));
    // Counts as loading only while there is nothing to show; during a reload the rows already
    // listed stay visible.
    const bool loading = s.status == LoadStatus::loading && s.exchangeRecords.isEmpty();
    if (!showPlaceholder(loading             ? QStringLiteral("Loading...")
                         : records.isEmpty() ? QStringLiteral("No exchanges found")
                                             : QString()))
        return;

    // Both views take their number from this one counter, so the table gets a new one with each
    // set of rows, also when the view changes.
    ++m_generation;
    QPointer<ExchangeSwitchTab> self(this);
    ExchangeSwitchColumnHooks hooks;
    // The cells work from a copy of the ticks, which is why toggleSelected() has to call render()
    // after each change.
    hooks.ticked = m_selected;
    hooks.toggle = [self](qint64 id) {
        if (self)
            self->toggleSelected(id);
    };
    // Without the symbol view the hook stays empty and no detail can be opened from a row.
    if (m_symbolView)
        hooks.openDetail = [self](const QString& name) {
            if (self)
                self->openDetail(name);
        };
    const TableColumnDescriptions<ExchangeSettingApiRecord> columns =
        exchangeSwitchColumns(m_kind, selectColumn(), std::move(hooks));
    TableRows<ExchangeSettingApiRecord>::Functions f;
    f.rowKey = [](const ExchangeSettingApiRecord& r) { return QString::number(r.id); };
    // The column descriptions are captured by value, since the row source goes on using these
    // functions after this method has returned.
    f.cellBuilder = [columns](const ExchangeSettingApiRecord& r, const ViewTableColumn& c) {
        return columns.cell(r, c);
    };
    f.sortValue = [columns](const ExchangeSettingApiRecord& r, const QString& id) { return columns.sortKey(r, id); };
    m_table->setRows(std::make_shared<TableRows<ExchangeSettingApiRecord>>(
                         std::vector<ExchangeSettingApiRecord>(records.begin(), records.end()), std::move(f)),
                     m_generation);
}

bool ExchangeSwitchTab::detailOpen() const {
    return m_symbolView && m_bloc && m_bloc->state().tradeDetailExchange.has_value();
}

void ExchangeSwitchTab::openDetail(const QString& exchange) {
    // Old ticks go at once; renderDetail() fills the list again when the symbols of the newly
    // opened exchange have been read.
    m_detailSelection.clear();
    if (m_bloc)
        m_bloc->add(OpenTradeDetailEvent{exchange});
}

void ExchangeSwitchTab::closeDetail() {
    m_detailSelection.clear();
    if (m_bloc)
        m_bloc->add(CloseTradeDetailEvent{});
    // Draws from the state as it is now. If the bloc handles the event later, the page's redraw on
    // the new state brings the exchanges back.
    render();
}

QList<SymbolSetting> ExchangeSwitchTab::detailRows() const {
    if (!m_bloc)
        return {};
    // Uses the same m_filter as the exchange list, so a search typed there goes on filtering after
    // a detail view opens. The symbol and attribute are searched in their mapped form and not as
    // stored.
    return espRowsMatching(m_bloc->state().tradeDetailSymbols, m_filter, [](const SymbolSetting& symbol) {
        return QStringList{symbol_settings::SymbolSettingReader::displaySymbol(symbol),
                           mapTradeAttribute(symbol.tradeAttribute.trimmed()), symbol.updatedOn, symbol.updatedBy};
    });
}

void ExchangeSwitchTab::submitDetail() {
    if (!m_bloc || m_bloc->state().tradeDetailSaving)
        return;
    QPointer<ExchangeSwitchTab> self(this);
    // Unlike the batch in submit(), the attribute and the ticked symbols are read when the user
    // confirms, not when the question is asked.
    ConfirmActionDialog::confirmUpdate(this, [self] {
        if (self && self->m_bloc)
            self->m_bloc->add(SubmitTradeDetailEvent{self->m_attribute, self->m_detailSelection});
    });
}

// Called only while detailOpen() holds, so the bloc and the detail title are there.
void ExchangeSwitchTab::renderDetail() {
    const ExchangeSettingsState& s = m_bloc->state();
    // Every read of the view ticks each of its symbols.
    if (s.tradeDetailReads != m_detailReads) {
        // Remembering the counter keeps the user's changes between reads. If it goes from 3 to 4,
        // all symbols are ticked, also those the search hides; a symbol unticked afterwards stays
        // so, because later redraws still find 4.
        m_detailReads = s.tradeDetailReads;
        m_detailSelection.clear();
        for (const SymbolSetting& symbol : s.tradeDetailSymbols)
            m_detailSelection.append(symbol.symbolId);
    }
    m_detailTitle->setText(QStringLiteral("Trade Settings  (") + s.tradeDetailExchange.value_or(QString()) +
                           QStringLiteral(")"));
    const QList<SymbolSetting> shown = detailRows();
    m_count->setText(QStringLiteral("RECORD : ") + QString::number(shown.size()));
    // Here loading hides the table even when symbols are present, unlike in the exchange list, so
    // a running read shows no rows.
    if (!showPlaceholder(s.tradeDetailLoading ? QStringLiteral("Loading...")
                         : shown.isEmpty()    ? QStringLiteral("No data found")
                                              : QString()))
        return;
    QPointer<ExchangeSwitchTab> self(this);
    // Columns and header are set once on entering the view. The header functions outlive this
    // call, so they look up the current ticks through `self` instead of holding copies.
    if (!m_detailColumns) {
        m_detailColumns = true;
        HeaderContent header;
        const auto allTicked = [](const ExchangeSwitchTab& tab) {
            const QList<SymbolSetting> rows = tab.detailRows();
            return !rows.isEmpty() && std::all_of(rows.begin(), rows.end(), [&](const SymbolSetting& r) {
                return tab.m_detailSelection.contains(r.symbolId);
            });
        };
        header.paint = [self, allTicked](QPainter& p, const QRectF& cell, bool dark) {
            TableSelectionCheckbox::paintOnHeader(p, cell, self && allTicked(*self) ? 1.0 : 0.0, dark);
        };
        header.onTap = [self, allTicked] {
            if (!self)
                return;
            // Must be asked before the list is cleared, or the answer would be no for every
            // non-empty view and a tap could never untick.
            const bool all = allTicked(*self);
            // Clears hidden symbols too: with five ticked and a search showing two of them, a tap
            // leaves none ticked, and the next one ticks just those two.
            self->m_detailSelection.clear();
            if (!all)
                for (const SymbolSetting& r : self->detailRows())
                    self->m_detailSelection.append(r.symbolId);
            self->render();
            self->m_table->header().update();
        };
        // The ticks and the toggle are left empty because only the headers are used from this
        // description; the cells come from the one built below.
        m_table->setColumns(tradeDetailColumns({}, {}, header).columns());
    }
    ++m_generation;
    const TableColumnDescriptions<SymbolSetting> columns = tradeDetailColumns(m_detailSelection, [self](qint64 id) {
        if (!self)
            return;
        // Appends only when nothing was removed, so a toggle does not put an id in the list twice.
        if (!self->m_detailSelection.removeOne(id))
            self->m_detailSelection.append(id);
        self->render();
    });
    TableRows<SymbolSetting>::Functions f;
    // Rows are keyed by symbol id, the same id that the ticks and the toggle use.
    f.rowKey = [](const SymbolSetting& r) { return QString::number(r.symbolId); };
    f.cellBuilder = [columns](const SymbolSetting& r, const ViewTableColumn& c) { return columns.cell(r, c); };
    f.sortValue = [columns](const SymbolSetting& r, const QString& id) { return columns.sortKey(r, id); };
    m_table->setRows(std::make_shared<TableRows<SymbolSetting>>(std::vector<SymbolSetting>(shown.begin(), shown.end()),
                                                                std::move(f)),
                     m_generation);
}

} // namespace brakenvale::exchange_settings
