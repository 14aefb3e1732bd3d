/*
 * Lets the user tick equity exchanges, or the symbols of one exchange, and send brokerage or
 * interest values for them. The lists and flags come from the bloc's state, which render() reads
 * afresh; the view itself holds the chosen tab, the selection and the typed entries. Whether that
 * state names a detail exchange decides between the two lists, for drawing, loading more and
 * saving alike. An update is checked first, turned into request bodies, and handed to the bloc
 * after the user confirms. Search typing and the equity box are passed on as signals.
 */
#include "features/trade_settings/presentation/desktop/equity_trade_settings_view.h"

#include "core/utils/input_formatters.h"
#include "core/utils/number_readers.h"
#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/app_tab_bar.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "features/trade_settings/domain/trade_settings_payloads.h"
#include "features/trade_settings/presentation/desktop/count_and_search.h"
#include "features/trade_settings/presentation/desktop/trade_settings_columns.h"
#include "features/trade_settings/presentation/desktop/trade_settings_top_row.h"
#include "features/trade_settings/presentation/trade_settings_bloc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace brakenvale::trade_settings {

namespace {

// Compared trimmed and without regard to case, so " equity " matches while an empty kind does not.
bool eqIsEquityRow(const TradeSetting& row) {
    return row.marketKind.trimmed().compare(u"EQUITY", Qt::CaseInsensitive) == 0;
}

// The label doubles as hint and accessible name, and eqLabelled reads it back from the options for
// its caption. The editor inside is named after the field, as in "equityIntradayEdit".
CustomInputField* eqField(const QString& name, const QString& label, InputFormatterList formatters, QWidget* parent) {
    CustomInputField::Options options;
    options.hint = label;
    options.formatters = std::move(formatters);
    options.width = 200;
    auto* field = new CustomInputField(options, parent);
    field->setObjectName(name);
    field->lineEdit()->setObjectName(name + QStringLiteral("Edit"));
    field->lineEdit()->setAccessibleName(label);
    return field;
}

// A label over the entry.
QWidget* eqLabelled(CustomInputField* field, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new QLabel(field->options().hint, box));
    // The field was made with another parent, so it is moved into the box that now lays it out.
    field->setParent(box);
    column->addWidget(field);
    return box;
}

bool eqDigitsOnly(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

} // namespace

EquityTradeSettingsView::EquityTradeSettingsView(TradeSettingsBloc* bloc, QWidget* parent)
    : QWidget(parent), m_bloc(bloc) {
    setObjectName(QStringLiteral("equityTradeSettingsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const TradeSettingsTopRow top =
        addTradeSettingsTopRow(column, this, {QStringLiteral("Brokerage"), QStringLiteral("Interest")}, true,
                               QStringLiteral("equityTabs"), QStringLiteral("equityBack"));
    m_tabs = top.tabs;
    m_equityBox = top.equityBox;
    m_back = top.back;

    auto* inputs = new QHBoxLayout;
    m_brokerageInputs = new QWidget(this);
    {
        auto* row = new QHBoxLayout(m_brokerageInputs);
        row->setContentsMargins(0, 0, 0, 0);
        m_intraday = eqField(QStringLiteral("equityIntraday"), QStringLiteral("Intraday (Rs per 1 Cr)"),
                             BrokerageSettingsInputFormatters::enteredAmount(), m_brokerageInputs);
        m_longTerm = eqField(QStringLiteral("equityLongTerm"), QStringLiteral("Long Term (Rs per 1 Cr)"),
                             BrokerageSettingsInputFormatters::enteredAmount(), m_brokerageInputs);
        row->addWidget(eqLabelled(m_intraday, row->parentWidget()));
        row->addWidget(eqLabelled(m_longTerm, row->parentWidget()));
    }
    inputs->addWidget(m_brokerageInputs);
    m_interestInputs = new QWidget(this);
    {
        auto* row = new QHBoxLayout(m_interestInputs);
        row->setContentsMargins(0, 0, 0, 0);
        m_interestPct = eqField(QStringLiteral("equityInterestPct"), QString::fromLatin1(kEquityInterestLabel),
                                BrokerageSettingsInputFormatters::decimal(), m_interestInputs);
        m_interestStartDay =
            eqField(QStringLiteral("equityInterestStartDay"), QStringLiteral("Interest Start Day"),
                    {digitsOnly(), std::make_shared<NoLeadingZeroTextInputFormatter>(false)}, m_interestInputs);
        row->addWidget(eqLabelled(m_interestPct, row->parentWidget()));
        row->addWidget(eqLabelled(m_interestStartDay, row->parentWidget()));
    }
    inputs->addWidget(m_interestInputs);
    m_update = new CustomActionButton({.text = QStringLiteral("Update"), .width = 110}, this);
    m_update->setObjectName(QStringLiteral("equityUpdate"));
    inputs->addWidget(m_update, 0, Qt::AlignBottom);
    inputs->addStretch(1);
    m_countAndSearch = new CountAndSearch(QStringLiteral("equity"), this);
    inputs->addWidget(m_countAndSearch);
    column->addLayout(inputs);
    m_table = new TradeSettingsSelectionTable(&m_selection, this);
    column->addWidget(m_table, 1);

    connect(m_tabs, &AppTabBar::tabChanged, this, [this](int tab) { chooseTab(tab); });
    connect(m_equityBox, &AppCheckbox::changed, this, [this] { Q_EMIT equityToggled(); });
    connect(m_back, &QPushButton::clicked, this, [this] { closeExchange(); });
    connect(m_update, &QAbstractButton::clicked, this, [this] { onUpdatePressed(); });
    // textEdited fires for typing but not for changes made by code, so clearSearch() does not come
    // back as a search.
    connect(m_countAndSearch->searchBox(), &QLineEdit::textEdited, this,
            [this](const QString& text) { Q_EMIT searchEdited(text); });
    connect(m_countAndSearch->searchBox(), &QLineEdit::returnPressed, this,
            [this] { Q_EMIT searchEntered(m_countAndSearch->searchBox()->text()); });
    // Which list grows depends on the mode at the time of the call. The loading flags keep a
    // repeated call from asking for a page that is already on its way.
    m_table->setOnLoadMore([this] {
        const TradeSettingsState& s = m_bloc->state();
        if (symbolMode()) {
            if (s.detailHasNextPage && !s.isLoadingMoreDetailSymbols)
                m_bloc->loadNextExchangeSymbols();
        } else if (s.hasNextPage && !s.isLoadingMore) {
            m_bloc->loadNext();
        }
    });
    // Comes last, as render() uses the inputs, the back button, the counter and the table made
    // above.
    render();
}

QLineEdit* EquityTradeSettingsView::searchBox() const {
    return m_countAndSearch->searchBox();
}

// The mode is read from the bloc's state; the view keeps no flag of its own that could disagree
// with it.
bool EquityTradeSettingsView::symbolMode() const {
    return m_bloc->state().detailExchangeId.has_value();
}

// The table works on m_selection through a pointer, so it has to be told when the set is changed
// from outside.
void EquityTradeSettingsView::clearSelection() {
    m_selection.clear();
    m_table->selectionChanged();
}

void EquityTradeSettingsView::clearSearch() {
    m_countAndSearch->searchBox()->clear();
}

void EquityTradeSettingsView::warn(const QString& message) {
    AppToast::show(this, {.message = message, .tone = SnackBarTone::warning});
}

// Starts the tab afresh: ticks are dropped, a search reset is requested, an open exchange is
// closed and the exchanges are loaded with an empty search. m_tab is set before render(), which
// picks inputs and columns by it.
void EquityTradeSettingsView::chooseTab(int tab) {
    m_tab = tab;
    m_tabs->setSelectedIndex(tab);
    m_selection.clear();
    Q_EMIT searchResetRequested();
    m_bloc->closeExchangeDetail();
    m_bloc->load(QString());
    render();
}

void EquityTradeSettingsView::openExchange(const TradeSetting& row) {
    // An id of 0 means the exchange could not be identified; without this stop, symbols would be
    // requested for exchange 0.
    if (row.exchangeId == 0) {
        warn(QStringLiteral("Could not resolve exchange id for ") + row.exchange + QStringLiteral("."));
        return;
    }
    // One selection serves both lists, so ticks on exchanges must not carry over to the symbols.
    m_selection.clear();
    Q_EMIT searchResetRequested();
    m_bloc->loadExchangeSymbols(row.exchangeId, row.exchange, QString());
}

// Symbol ticks mean nothing in the exchange list, so they go here too. render() follows the bloc
// call because it draws whatever state it finds.
void EquityTradeSettingsView::closeExchange() {
    m_selection.clear();
    m_bloc->closeExchangeDetail();
    render();
}

void EquityTradeSettingsView::render() {
    const TradeSettingsState& s = m_bloc->state();
    const bool symbols = symbolMode();
    m_brokerageInputs->setVisible(m_tab == 0);
    m_interestInputs->setVisible(m_tab == 1);
    m_update->setLoading(s.isUpdating);
    m_back->setVisible(symbols);
    // On tab 1 with the exchange NSE this reads "← Interest Settings (NSE)".
    if (symbols)
        m_back->setText(QStringLiteral("\u2190 ") +
                        (m_tab == 0 ? QStringLiteral("Brokerage") : QStringLiteral("Interest")) +
                        QStringLiteral(" Settings (") + s.detailExchangeName + QStringLiteral(")"));
    QList<TradeSetting> rows;
    std::optional<TradeSetting> exchange;
    if (symbols) {
        rows = s.detailSymbols;
        // The exchange's own row supplies the values shown for symbols that have none. It is
        // looked up among the loaded exchange settings and stays empty when it is not there.
        for (const TradeSetting& row : s.settings) {
            if (row.exchangeId == *s.detailExchangeId) {
                exchange = row;
                break;
            }
        }
    } else {
        for (const TradeSetting& row : s.settings) {
            // Rows that carry a symbol are left out, as this list is for exchange-level settings.
            if (eqIsEquityRow(row) && !row.symbol)
                rows.append(row);
        }
    }
    // For symbols the server's total is preferred, since the list may be partly loaded: with 100
    // of 240 read it shows 240. Without a total, and for exchanges, the rows at hand are counted.
    m_countAndSearch->setCount(symbols ? s.detailTotalRecordCount.value_or(int(s.detailSymbols.size()))
                                       : int(rows.size()));
    // The exchange key counts the loaded settings before filtering, not the rows shown: tab 1 with
    // 40 settings gives "equity_1_40".
    const QString listKey = symbols ? QStringLiteral("equity_detail_%1_%2_%3")
                                          .arg(*s.detailExchangeId)
                                          .arg(s.detailSearchQuery)
                                          .arg(rows.size())
                                    : QStringLiteral("equity_%1_%2").arg(m_tab).arg(s.settings.size());
    // The callback is handed to the table's columns and runs later, so it holds a guarded pointer,
    // not a bare this.
    QPointer<EquityTradeSettingsView> self(this);
    m_table->show(equityTradeSettingsColumns(m_tab, symbols, exchange,
                                             [self](const TradeSetting& row) {
                                                 if (self)
                                                     self->openExchange(row);
                                             }),
                  rows, listKey);
}

void EquityTradeSettingsView::onUpdatePressed() {
    const TradeSettingsState& s = m_bloc->state();
    // A running save blocks a second one here, without relying on the button's loading state to
    // stop clicks.
    if (s.isUpdating)
        return;
    const bool symbols = symbolMode();
    // Checked before the entries, so an empty selection is reported first.
    if (m_selection.isEmpty()) {
        warn(symbols ? QStringLiteral("Please select at least one symbol.")
                     : QStringLiteral("Please select at least one exchange."));
        return;
    }
    // The entries of the tab, checked before the question is asked.
    EquityExchangeTradeSettingsChanges changes;
    if (m_tab == 0) {
        const QString intraday = m_intraday->lineEdit()->text().trimmed();
        const QString longTerm = m_longTerm->lineEdit()->text().trimmed();
        // One of the two is enough; a blank one is left out of the changes.
        if (intraday.isEmpty() && longTerm.isEmpty()) {
            warn(QStringLiteral("Enter intraday or long term brokerage."));
            return;
        }
        for (const QString& text : {intraday, longTerm}) {
            if (!text.isEmpty() && !eqDigitsOnly(text)) {
                warn(QStringLiteral("Enter a valid brokerage amount. Only numbers 0 or greater are allowed."));
                return;
            }
        }
        if (!intraday.isEmpty())
            changes.intradayTurnover = intraday.toDouble();
        if (!longTerm.isEmpty())
            changes.cfTurnover = longTerm.toDouble();
    } else {
        const QString pct = m_interestPct->lineEdit()->text().trimmed();
        const QString day = m_interestStartDay->lineEdit()->text().trimmed();
        if (pct.isEmpty() && day.isEmpty()) {
            warn(QStringLiteral("Enter interest % or interest start day."));
            return;
        }
        if (!pct.isEmpty()) {
            const std::optional<double> read = realFromText(pct);
            // The -1 just gives the range test a number when nothing was read. Both ends are
            // accepted: 0 and 100 pass, 100.5 is refused.
            const double value = read.value_or(-1);
            if (!read || value < 0 || value > 100) {
                warn(QStringLiteral("Enter a valid interest % (0 to 100)."));
                return;
            }
            changes.interestPctPerAnnum = value;
        }
        if (!day.isEmpty()) {
            bool ok = false;
            // toInt() also fails beyond the int range, so 3000000000 gets this warning just as 0
            // does.
            const int value = day.toInt(&ok);
            if (!ok || value < 1) {
                warn(QStringLiteral("Interest start day must be 1 or more."));
                return;
            }
            changes.interestStartDay = value;
        }
    }
    QPointer<EquityTradeSettingsView> self(this);
    TradeSettingsBloc* bloc = m_bloc;
    if (!symbols) {
        QList<QPair<int, QJsonObject>> bodies;
        // The loaded rows are walked, not the selected ids, because build() takes the whole
        // setting to restate what is not changed. A selected row without an exchange id is
        // skipped.
        for (const TradeSetting& row : s.settings) {
            if (!eqIsEquityRow(row) || row.exchangeId == 0 || !m_selection.contains(row.id))
                continue;
            const QJsonObject body = EquityExchangeTradeSettingsPayload::build(row, changes);
            // One body per exchange: a later row replaces the body but keeps the earlier place.
            // Rows for exchanges 5, 7, 5 give two bodies, 5 with the third row's values and then
            // 7.
            auto same = std::find_if(bodies.begin(), bodies.end(),
                                     [&row](const QPair<int, QJsonObject>& b) { return b.first == row.exchangeId; });
            if (same != bodies.end())
                same->second = body;
            else
                bodies.append({row.exchangeId, body});
        }
        // Reached when something is selected but none of it qualified, so the user is never asked
        // to confirm an empty save.
        if (bodies.isEmpty()) {
            warn(QStringLiteral("Could not resolve exchange ids for the selected rows."));
            return;
        }
        // The bodies are copied into the callback, so what is sent is what was checked, even if
        // ticks or entries change while the question is open. The bloc is used only while the view
        // still exists.
        ConfirmActionDialog::show(
            this, QStringLiteral("Are you sure you want to update?"),
            [self, bloc, bodies] {
                if (self)
                    bloc->saveEquityExchanges(bodies);
            },
            QStringLiteral("Confirm Update"));
        return;
    }
    // All chosen symbols share one body, which is built from the current tab's two entries alone.
    const QJsonObject body =
        m_tab == 0 ? SymbolBrokerageOverridePayload{changes.intradayTurnover, changes.cfTurnover}.toJson()
                   : SymbolInterestOverridePayload{changes.interestPctPerAnnum, changes.interestStartDay}.toJson();
    // Ids are resolved against the symbols loaded so far, before the question is asked, so a later
    // reload does not alter them.
    const QList<int> ids = m_selection.symbolIds(s.detailSymbols);
    if (ids.isEmpty()) {
        warn(QStringLiteral("Could not resolve symbol ids for the selected rows."));
        return;
    }
    ConfirmActionDialog::show(
        this, QStringLiteral("Are you sure you want to update?"),
        [self, bloc, ids, body] {
            if (self)
                bloc->saveSymbolOverrides(ids, body);
        },
        QStringLiteral("Confirm Update"));
}

} // namespace brakenvale::trade_settings
