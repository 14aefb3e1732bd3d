/*
 * Builds a form for creating a symbol and a table of existing symbols that loads further pages on
 * demand. The exchange chosen in the form also narrows the table, so the form and the list share
 * one exchange id. Requests go to the bloc as events, except an edit, which is awaited so that its
 * dialog gets an answer. render draws the bloc's state, and succeeded resets the form and reads
 * the list again after a creation or deletion.
 */
#include "features/exchange_settings/presentation/desktop/add_symbol_tab.h"

#include "features/exchange_settings/presentation/desktop/exchange_settings_columns.h"

#include "core/utils/search_debouncer.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/exchange_settings/domain/exchange_settings_page_rules.h"
#include "features/exchange_settings/presentation/exchange_settings_bloc.h"
#include "features/symbol_settings/domain/symbol_setting_reader.h"
#include "features/symbol_settings/symbol_edit_opener.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <vector>

namespace brakenvale::exchange_settings {

AddSymbolTab::AddSymbolTab(ExchangeSettingsBloc* bloc, QWidget* parent) : ExchangeSettingsTab(bloc, parent) {
    setObjectName(QStringLiteral("addSymbolTab"));
    QPointer<AddSymbolTab> self(this);
    // The text passed in is ignored, because loadSymbols reads the search field itself and
    // combines it with the chosen exchange.
    m_listSearch =
        std::make_unique<SearchInputDebouncer>(SearchInputDebouncer::kDefaultDelay, 2, [self](const QString&) {
            if (self)
                self->loadSymbols();
        });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* form = new QHBoxLayout;
    m_exchange = new AppDropdown({.type = AppDropdownType::search,
                                  .hint = QStringLiteral("Exchange"),
                                  .width = 150,
                                  .height = 32,
                                  .searchHint = QStringLiteral("Search exchange")},
                                 this);
    m_exchange->setObjectName(QStringLiteral("newSymbolExchange"));
    // The dropdown reports a label, not an id, so the label is looked up in the pairs render
    // stored. The first match wins, and a label that is not found leaves the exchange and the list
    // as they were.
    connect(m_exchange, &AppDropdown::changed, this, [this](const QString& label) {
        for (const auto& [id, shown] : m_exchangeLabels)
            if (shown == label) {
                m_exchangeId = id;
                m_exchange->setValue(label);
                loadSymbols();
                return;
            }
    });
    form->addWidget(m_exchange);
    m_symbol = espInput(QStringLiteral("newSymbol"), QStringLiteral("Symbol"), 140, this, form);
    // Limits what can be typed: letters, digits, dot, underscore and hyphen, up to 64 characters,
    // so a space or an ampersand is not accepted. The pattern also matches an empty field, and
    // addSymbol runs the whole form through validate.
    m_symbol->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9._-]{0,64}")), m_symbol));
    m_title = espInput(QStringLiteral("newSymbolTitle"), QStringLiteral("Title"), 150, this, form);
    m_title->setMaxLength(120);
    m_description = espInput(QStringLiteral("newSymbolDescription"), QStringLiteral("Description"), 200, this, form);
    m_description->setMaxLength(300);
    m_lot = espInput(QStringLiteral("newSymbolLot"), QStringLiteral("Lot size"), 90, this, form);
    // Digits only, so a minus sign or a decimal point cannot be typed. The length is not limited
    // here, and addSymbol deals with a number too large for an int.
    m_lot->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_lot));
    // The starting values of lot size, status and the two checkboxes are repeated in resetForm.
    // Change them in both places, or the form will look different after the first created symbol.
    m_lot->setText(QStringLiteral("1"));
    form->addStretch(1);
    column->addLayout(form);
    // The form wraps onto a second line, so that no control lies beyond a narrow window's edge.
    form = new QHBoxLayout;
    // Starts without items. render fills in the segments once the exchanges are known, because
    // they are worked out from the exchange names.
    m_segmentChoice = new AppDropdown({.type = AppDropdownType::search,
                                       .hint = QStringLiteral("Segment"),
                                       .width = 130,
                                       .height = 32,
                                       .searchHint = QStringLiteral("Search segment")},
                                      this);
    m_segmentChoice->setObjectName(QStringLiteral("newSymbolSegment"));
    espKeepChoice(m_segmentChoice, &m_segment);
    form->addWidget(m_segmentChoice);
    m_statusChoice = new AppDropdown({.hint = QStringLiteral("Status"),
                                      .value = m_status,
                                      .items = {QStringLiteral("OPEN"), QStringLiteral("CLOSED")},
                                      .width = 110,
                                      .height = 32},
                                     this);
    m_statusChoice->setObjectName(QStringLiteral("newSymbolStatus"));
    espKeepChoice(m_statusChoice, &m_status);
    form->addWidget(m_statusChoice);
    m_image = espInput(QStringLiteral("newSymbolImage"), QStringLiteral("Image URL"), 200, this, form);
    m_watchlist = new QCheckBox(QStringLiteral("Show in watchlist"), this);
    m_watchlist->setObjectName(QStringLiteral("newSymbolWatchlist"));
    m_watchlist->setChecked(true);
    form->addWidget(m_watchlist);
    m_allowTrade = new QCheckBox(QStringLiteral("Allow trade"), this);
    m_allowTrade->setObjectName(QStringLiteral("newSymbolAllowTrade"));
    m_allowTrade->setChecked(true);
    form->addWidget(m_allowTrade);
    m_addButton = new CustomActionButton(
        {.text = QStringLiteral("Add"), .width = 88, .height = 32, .loadingText = QStringLiteral("Adding...")}, this);
    m_addButton->setObjectName(QStringLiteral("newSymbolAdd"));
    connect(m_addButton, &QAbstractButton::clicked, this, [this] { addSymbol(); });
    form->addWidget(m_addButton);
    form->addStretch(1);
    column->addLayout(form);
    auto* listRow = new QHBoxLayout;
    listRow->addStretch(1);
    m_search = espSearch(QStringLiteral("addSymbolSearch"), this, listRow);
    // Typing waits for the delay and Enter submits at once. Both end in loadSymbols, as does
    // choosing an exchange.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_listSearch->onChanged(text); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { m_listSearch->submit(m_search->text()); });
    m_count = new QLabel(this);
    listRow->addWidget(m_count);
    column->addLayout(listRow);
    addBody(column);
    // Sets the headings only. The cells come from the columns render builds with the row actions.
    m_table->setColumns(addSymbolColumns().columns());
}

AddSymbolTab::~AddSymbolTab() {
    // Ends the debouncer before the rest of the tab is taken down, since its callback reads the
    // search field.
    m_listSearch.reset();
}

void AddSymbolTab::enter() {
    if (!m_bloc)
        return;
    // The exchange list is read without a search, because the dropdown has to offer every exchange
    // even if an earlier search narrowed the list in the state. The tab's own search applies to
    // the symbols only.
    m_bloc->add(LoadExchangeSettingsEvent{QString(), 100});
    loadSymbols();
}

// The first page for the form's exchange and the search; a read overtaken by a newer one is dropped.
void AddSymbolTab::loadSymbols() {
    // With no exchange chosen the id is an empty optional, and the request is not tied to one
    // exchange.
    if (m_bloc)
        m_bloc->add(LoadAdminSymbolsEvent{m_exchangeId, m_search->text().trimmed()});
}

// The reset has to come before the read: it clears the exchange id, so after a creation the list
// is loaded for no particular exchange, matching the emptied dropdown. A deletion leaves the form
// alone and reads the list for the exchange still chosen.
void AddSymbolTab::succeeded(const ExchangeSettingsState& state, bool) {
    if (state.symbolCreateSucceeded)
        resetForm();
    if (state.symbolCreateSucceeded || state.symbolDeleteSucceeded)
        loadSymbols();
}

// Collects the form into one input, has it validated as a whole and adds the event only after the
// user confirms.
void AddSymbolTab::addSymbol() {
    bool number = false;
    // toInt reports through number whether the text fits an int. 50 gives 50, while an empty field
    // or 99999999999 fails and is passed on as lot size 0.
    const int lot = m_lot->text().trimmed().toInt(&number);
    AdminSymbolCreateInput input;
    // No chosen exchange becomes id 0, so validate sees a plain number and not an optional.
    input.exchangeId = m_exchangeId.value_or(0);
    input.symbol = m_symbol->text();
    input.title = m_title->text();
    input.description = m_description->text();
    input.lotSize = number ? lot : 0;
    input.showInWatchlist = m_watchlist->isChecked();
    input.segment = m_segment;
    input.status = m_status;
    input.allowTrade = m_allowTrade->isChecked();
    input.imageUrl = m_image->text();
    if (const std::optional<QString> refused = input.validate()) {
        espWarn(this, *refused);
        return;
    }
    // The question is answered later, so it works on a copy of the input: changes made to the form
    // meanwhile do not alter what is created. Only the bloc is needed by then, not the tab.
    QPointer<ExchangeSettingsBloc> bloc = m_bloc;
    ConfirmActionDialog::confirmAdd(this, [bloc, input] {
        if (bloc)
            bloc->add(CreateAdminSymbolEvent{input});
    });
}

// After a created symbol: the form as it started (the search stays).
void AddSymbolTab::resetForm() {
    m_symbol->clear();
    m_title->clear();
    m_description->clear();
    m_image->clear();
    m_lot->setText(QStringLiteral("1"));
    // The id and the label on display are kept separately and must be cleared together. Otherwise
    // the next symbol would go to an exchange the form no longer shows.
    m_exchangeId.reset();
    m_exchange->setValue(std::nullopt);
    m_segment.clear();
    m_segmentChoice->setValue(std::nullopt);
    // Status returns to its first value and not to an empty choice, and the member is set along
    // with the dropdown because addSymbol reads the member.
    m_status = QStringLiteral("OPEN");
    m_statusChoice->setValue(m_status);
    m_watchlist->setChecked(true);
    m_allowTrade->setChecked(true);
}

// Opens the shared symbol editor and hands it the saving step as a coroutine. The edited symbol is
// taken by value, so the coroutine owns it while it waits for the bloc.
void AddSymbolTab::openEdit(const SymbolSetting& symbol) {
    QPointer<ExchangeSettingsBloc> bloc = m_bloc;
    symbol_settings::openSymbolEditDialog(this, symbol, [bloc](SymbolSetting edited) -> QCoro::Task<bool> {
        // The bloc is checked when the edit is submitted, not when the dialog opens, since it can
        // go away in between. In that case nothing is sent.
        if (!bloc)
            co_return true;
        co_return co_await bloc->updateAdminSymbol(std::move(edited));
    });
}

void AddSymbolTab::openDelete(const SymbolSetting& symbol) {
    if (!m_bloc)
        return;
    // The dialog needs a name to show, so a blank symbol falls back to the title. A symbol stored
    // with blanks around it is shown trimmed.
    const QString name = symbol.symbol.trimmed().isEmpty() ? symbol.title : symbol.symbol.trimmed();
    QPointer<ExchangeSettingsBloc> bloc = m_bloc;
    // The callbacks copy the id, because the symbol refers to a table row that a later render may
    // replace. The first one is true only while this symbol's own deletion is running.
    espOpenRemarkDelete(
        this, m_bloc.data(), QStringLiteral("Delete Symbol"), name, QStringLiteral("symbolDeleteRemarkEdit"),
        [id = symbol.symbolId](const ExchangeSettingsState& s) { return s.symbolDeletingId == id; },
        [bloc, id = symbol.symbolId](const QString& remark) {
            if (bloc)
                bloc->add(DeleteAdminSymbolEvent{id, remark});
        });
}

void AddSymbolTab::render() {
    if (!m_bloc)
        return;
    const ExchangeSettingsState& s = m_bloc->state();
    QList<QPair<qint64, QString>> exchanges;
    QStringList names;
    for (const ExchangeSettingApiRecord& r : s.exchangeRecords) {
        exchanges.append({r.id, r.name});
        names.append(r.name);
    }
    const QList<QPair<qint64, QString>> labels = exchangeChoiceLabels(exchanges);
    // The dropdowns are refilled only when the labels have changed, so a render caused by
    // something else, such as a loaded page, leaves them untouched. m_exchangeLabels must be
    // updated together with the items, because the exchange handler finds ids through it.
    if (labels != m_exchangeLabels) {
        m_exchangeLabels = labels;
        QStringList shown;
        for (const auto& label : labels)
            shown.append(label.second);
        m_exchange->setItems(shown);
        m_exchange->setHint(shown.isEmpty() ? QStringLiteral("No exchanges") : QStringLiteral("Exchange"));
        m_segmentChoice->setItems(adminSymbolSegmentOptions(names));
    }
    m_addButton->setLoading(s.createSymbolSubmitting);
    const QList<SymbolSetting>& symbols = s.adminSymbols;
    // Prefers the total given in the state, since the table may hold only some of the pages: 100
    // rows loaded out of 250 show 250. Without a total the loaded rows are counted.
    m_count->setText(QStringLiteral("RECORD : ") + QString::number(s.adminSymbolsTotal.value_or(int(symbols.size()))));
    m_loadingMore->setVisible(s.adminSymbolsLoadingMore);
    QString placeholder;
    // Loading is shown only while there are no rows, so a repeated read does not blank the table.
    // An empty result is worded by whether a search is typed in.
    if (s.adminSymbolsLoading && symbols.isEmpty())
        placeholder = QStringLiteral("Loading...");
    else if (symbols.isEmpty())
        placeholder = m_search->text().trimmed().isEmpty() ? QStringLiteral("Records are empty")
                                                           : QStringLiteral("No matching records");
    // The answer is kept and not acted on yet, because the load-more handler below must be updated
    // even when the placeholder is shown. Returning here would leave the handler of an earlier
    // render in place.
    const bool rowsShown = showPlaceholder(placeholder);
    QPointer<AddSymbolTab> self(this);
    // Further pages are offered only when one exists and no read is running, so scrolling cannot
    // ask for the same page twice. In the other cases an empty function takes the handler away.
    const bool canLoadMore = s.adminSymbolsHasNext && !s.adminSymbolsLoading && !s.adminSymbolsLoadingMore;
    m_table->setOnLoadMore(canLoadMore ? std::function<void()>([self] {
        if (self && self->m_bloc)
            self->m_bloc->add(LoadNextAdminSymbolsPageEvent{});
    })
                                       : std::function<void()>());
    if (!rowsShown)
        return;
    ++m_generation;
    // Copied, because the busy function is called after this render has ended. While nothing is
    // being deleted the optional is empty and no row is busy.
    const std::optional<qint64> deleting = s.symbolDeletingId;
    const TableColumnDescriptions<SymbolSetting> columns =
        addSymbolColumns({.edit =
                              [self](const SymbolSetting& r) {
                                  if (self)
                                      self->openEdit(r);
                              },
                          .remove =
                              [self](const SymbolSetting& r) {
                                  if (self)
                                      self->openDelete(r);
                              },
                          .busy = [deleting](const SymbolSetting& r) { return deleting == r.symbolId; }});
    TableRows<SymbolSetting>::Functions f;
    // Rows are keyed by symbol id, so a row keeps its key when further pages are added or its
    // texts are edited.
    f.rowKey = [](const SymbolSetting& r) { return QString::number(r.symbolId); };
    f.cellBuilder = [columns](const SymbolSetting& r, const ViewTableColumn& c) { return columns.cell(r, c); };
    f.sortValue = [columns](const SymbolSetting& r, const QString& id) { return columns.sortKey(r, id); };
    // The table gets its own copy of all symbols now in the state, not just the newest page, so
    // each call replaces the whole row set.
    m_table->setRows(std::make_shared<TableRows<SymbolSetting>>(
                         std::vector<SymbolSetting>(symbols.begin(), symbols.end()), std::move(f)),
                     m_generation);
}

} // namespace brakenvale::exchange_settings
