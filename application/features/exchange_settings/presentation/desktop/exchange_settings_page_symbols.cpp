// The exchange settings page's Add Symbol tab: a new admin symbol, and the symbols listed page by page.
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

// The Add Symbol tab: the new symbol's form, and the symbols listed under it.
QWidget* ExchangeSettingsPage::buildAddSymbolBar() {
    // The panel is a child of m_toolbars, so Qt deletes it with that parent, and the member
    // pointers set below last no longer than it does. addSymbol, resetAddSymbolForm,
    // loadAddSymbols and renderAddSymbols use those pointers without a null check, so this has to
    // run before any of them.
    auto* symbolFormPanel = new QWidget(m_toolbars);
    auto* symbolFormColumn = new QVBoxLayout(symbolFormPanel);
    symbolFormColumn->setContentsMargins(0, 0, 0, 0);
    auto* symbolForm = new QHBoxLayout;
    m_newSymbolExchange = new AppDropdown({.type = AppDropdownType::search,
                                           .hint = QStringLiteral("Exchange"),
                                           .width = 150,
                                           .height = 32,
                                           .searchHint = QStringLiteral("Search exchange")},
                                          symbolFormPanel);
    m_newSymbolExchange->setObjectName(QStringLiteral("newSymbolExchange"));
    // The dropdown reports only the label, so the id is looked up in m_newSymbolExchangeLabels,
    // which renderAddSymbols fills together with the items. The choice has two uses: addSymbol
    // files the new symbol under it, and the list below is read again from page 1 for that
    // exchange. A label that matches no entry changes nothing.
    connect(m_newSymbolExchange, &AppDropdown::changed, this, [this](const QString& label) {
        for (const auto& [id, shown] : m_newSymbolExchangeLabels)
            if (shown == label) {
                m_newSymbolExchangeId = id;
                m_newSymbolExchange->setValue(label);
                loadAddSymbols(QPointer<ExchangeSettingsPage>(this), true);
                return;
            }
    });
    symbolForm->addWidget(m_newSymbolExchange);
    m_newSymbol = espInput(QStringLiteral("newSymbol"), QStringLiteral("Symbol"), 140, symbolFormPanel, symbolForm);
    // The validator lets in up to 64 letters, digits, dots, underscores and hyphens, so ABC-50 can
    // be typed but a space cannot. The lower bound of 0 keeps the emptied field acceptable while
    // someone is retyping.
    m_newSymbol->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9._-]{0,64}")), m_newSymbol));
    m_newSymbolTitle =
        espInput(QStringLiteral("newSymbolTitle"), QStringLiteral("Title"), 150, symbolFormPanel, symbolForm);
    m_newSymbolTitle->setMaxLength(120);
    m_newSymbolDescription = espInput(QStringLiteral("newSymbolDescription"), QStringLiteral("Description"), 200,
                                      symbolFormPanel, symbolForm);
    m_newSymbolDescription->setMaxLength(300);
    m_newSymbolLot =
        espInput(QStringLiteral("newSymbolLot"), QStringLiteral("Lot size"), 90, symbolFormPanel, symbolForm);
    // Digits alone can be typed, which rules out a sign or a decimal point, but their number is
    // not limited. A value too large for an int is therefore still possible and is dealt with in
    // addSymbol.
    m_newSymbolLot->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_newSymbolLot));
    m_newSymbolLot->setText(QStringLiteral("1"));
    symbolForm->addStretch(1);
    symbolFormColumn->addLayout(symbolForm);
    // The form wraps onto a second line, so that no control lies beyond a narrow window's edge.
    symbolForm = new QHBoxLayout;
    m_newSymbolSegmentChoice = new AppDropdown({.type = AppDropdownType::search,
                                                .hint = QStringLiteral("Segment"),
                                                .width = 130,
                                                .height = 32,
                                                .searchHint = QStringLiteral("Search segment")},
                                               symbolFormPanel);
    m_newSymbolSegmentChoice->setObjectName(QStringLiteral("newSymbolSegment"));
    // An empty value is ignored, so the last real choice stays in m_newSymbolSegment. addSymbol
    // reads that field and not the dropdown, so the two have to be set together.
    connect(m_newSymbolSegmentChoice, &AppDropdown::changed, this, [this](const QString& value) {
        if (value.isEmpty())
            return;
        m_newSymbolSegment = value;
        m_newSymbolSegmentChoice->setValue(value);
    });
    symbolForm->addWidget(m_newSymbolSegmentChoice);
    // The dropdown starts from m_newSymbolStatus, so what is shown and what addSymbol would send
    // agree before anyone touches it.
    m_newSymbolStatusChoice = new AppDropdown({.hint = QStringLiteral("Status"),
                                               .value = m_newSymbolStatus,
                                               .items = {QStringLiteral("OPEN"), QStringLiteral("CLOSED")},
                                               .width = 110,
                                               .height = 32},
                                              symbolFormPanel);
    m_newSymbolStatusChoice->setObjectName(QStringLiteral("newSymbolStatus"));
    connect(m_newSymbolStatusChoice, &AppDropdown::changed, this, [this](const QString& value) {
        if (value.isEmpty())
            return;
        m_newSymbolStatus = value;
        m_newSymbolStatusChoice->setValue(value);
    });
    symbolForm->addWidget(m_newSymbolStatusChoice);
    m_newSymbolImage =
        espInput(QStringLiteral("newSymbolImage"), QStringLiteral("Image URL"), 200, symbolFormPanel, symbolForm);
    m_newSymbolWatchlist = new QCheckBox(QStringLiteral("Show in watchlist"), symbolFormPanel);
    m_newSymbolWatchlist->setObjectName(QStringLiteral("newSymbolWatchlist"));
    m_newSymbolWatchlist->setChecked(true);
    symbolForm->addWidget(m_newSymbolWatchlist);
    m_newSymbolAllowTrade = new QCheckBox(QStringLiteral("Allow trade"), symbolFormPanel);
    m_newSymbolAllowTrade->setObjectName(QStringLiteral("newSymbolAllowTrade"));
    m_newSymbolAllowTrade->setChecked(true);
    symbolForm->addWidget(m_newSymbolAllowTrade);
    m_addSymbolButton = new CustomActionButton(
        {.text = QStringLiteral("Add"), .width = 88, .height = 32, .loadingText = QStringLiteral("Adding...")},
        symbolFormPanel);
    m_addSymbolButton->setObjectName(QStringLiteral("newSymbolAdd"));
    connect(m_addSymbolButton, &QAbstractButton::clicked, this, [this] { addSymbol(); });
    symbolForm->addWidget(m_addSymbolButton);
    symbolForm->addStretch(1);
    symbolFormColumn->addLayout(symbolForm);
    auto* symbolListRow = new QHBoxLayout;
    symbolListRow->addStretch(1);
    m_addSymbolSearch = espSearch(QStringLiteral("addSymbolSearch"), symbolFormPanel, symbolListRow);
    // Qt emits textEdited for typing but not for setText or clear, so a change made by code starts
    // no search. Typed text goes through m_symbolListSearch, and Enter hands it the current text
    // through submit instead of onChanged.
    connect(m_addSymbolSearch, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_symbolListSearch->onChanged(text); });
    connect(m_addSymbolSearch, &QLineEdit::returnPressed, this,
            [this] { m_symbolListSearch->submit(m_addSymbolSearch->text()); });
    m_addSymbolCount = new QLabel(symbolFormPanel);
    symbolListRow->addWidget(m_addSymbolCount);
    symbolFormColumn->addLayout(symbolListRow);
    return symbolFormPanel;
}

// Gathers the form into one input, lets the input judge itself, and asks for confirmation before
// the bloc gets the create event. Nothing is cleared here, so a refused or cancelled symbol keeps
// what was typed.
void ExchangeSettingsPage::addSymbol() {
    bool number = false;
    const int lot = m_newSymbolLot->text().trimmed().toInt(&number);
    AdminSymbolCreateInput input;
    // With no exchange chosen the id becomes 0, and validate sees that instead of a missing value.
    input.exchangeId = m_newSymbolExchangeId.value_or(0);
    input.symbol = m_newSymbol->text();
    input.title = m_newSymbolTitle->text();
    input.description = m_newSymbolDescription->text();
    // toInt reports failure for an empty field and for a number beyond the int range, and both
    // become 0. For example, 25 is sent as 25, while 99999999999 becomes 0.
    input.lotSize = number ? lot : 0;
    input.showInWatchlist = m_newSymbolWatchlist->isChecked();
    input.segment = m_newSymbolSegment;
    input.status = m_newSymbolStatus;
    input.allowTrade = m_newSymbolAllowTrade->isChecked();
    input.imageUrl = m_newSymbolImage->text();
    // validate returns the text of a complaint, or nothing when the input may go on. The check
    // comes before the dialog so that nobody is asked to confirm an input that is then refused.
    if (const std::optional<QString> refused = input.validate()) {
        espWarn(this, *refused);
        return;
    }
    QPointer<ExchangeSettingsPage> self(this);
    // The lambda holds its own copy of the input, so what gets created is exactly what was
    // validated, even if the fields change while the dialog is open. The page may be gone by the
    // time of the answer, hence the guarded pointer.
    ConfirmActionDialog::confirmAdd(this, [self, input] {
        if (self)
            self->m_bloc->add(CreateAdminSymbolEvent{input});
    });
}

// After a created symbol: the form as it started (the search stays).
void ExchangeSettingsPage::resetAddSymbolForm() {
    m_newSymbol->clear();
    m_newSymbolTitle->clear();
    m_newSymbolDescription->clear();
    m_newSymbolImage->clear();
    m_newSymbolLot->setText(QStringLiteral("1"));
    // The stored id has to go together with the shown label. addSymbol sends this id and
    // loadAddSymbols filters by it, so a leftover would put the next symbol under an exchange that
    // the form no longer shows.
    m_newSymbolExchangeId.reset();
    m_newSymbolExchange->setValue(std::nullopt);
    m_newSymbolSegment.clear();
    m_newSymbolSegmentChoice->setValue(std::nullopt);
    // Unlike exchange and segment, the status goes back to a real value and not to an empty
    // choice, so a new symbol is OPEN unless someone picks CLOSED.
    m_newSymbolStatus = QStringLiteral("OPEN");
    m_newSymbolStatusChoice->setValue(m_newSymbolStatus);
    m_newSymbolWatchlist->setChecked(true);
    m_newSymbolAllowTrade->setChecked(true);
}

// The first page (`reset`) or the next one; a read overtaken by a newer one is dropped.
QCoro::Task<> ExchangeSettingsPage::loadAddSymbols(QPointer<ExchangeSettingsPage> self, bool reset) {
    if (!self || !self->m_symbols)
        co_return;
    // A further page is read only when the last reply promised one and no such read is under way.
    // A reset skips this test, because a new search or exchange must be able to overtake whatever
    // is running.
    if (!reset && (self->m_addSymbolsLoadingMore || !self->m_addSymbolsHasNext))
        co_return;
    const int page = reset ? 1 : self->m_addSymbolsPage + 1;
    // Each read takes the next number and compares it once its reply is in. If read 4 is waiting
    // when a search starts read 5, the reply to 4 finds 5 in the field and is dropped, so old rows
    // cannot replace newer ones.
    const quint64 request = ++self->m_addSymbolsRequest;
    // A reset empties the rows at once, which makes renderAddSymbols show the loading text in
    // place of the table. A further page keeps the rows and shows only the loading-more indicator.
    if (reset) {
        self->m_addSymbolsLoading = true;
        self->m_addSymbols.clear();
    } else {
        self->m_addSymbolsLoadingMore = true;
    }
    self->render();
    // No exchange, or an id of 0 or less, means no filter, so the symbols of all exchanges are
    // asked for. A real id such as 12 is passed on as the text "12".
    const std::optional<QString> exchange = self->m_newSymbolExchangeId && *self->m_newSymbolExchangeId > 0
                                                ? std::optional<QString>(QString::number(*self->m_newSymbolExchangeId))
                                                : std::nullopt;
    symbol_settings::SymbolPageQuery query;
    query.search = self->m_addSymbolSearch->text().trimmed();
    // The local shared pointer lives in the coroutine frame, so the source outlasts the wait even
    // if the page and its own reference go away meanwhile.
    std::shared_ptr<symbol_settings::SymbolMasterSource> source = self->m_symbols;
    auto read = source->fetchSymbolSettingsPage(exchange, page, query);
    const Result<PagedListResult<SymbolSetting>> reply = co_await read;
    // The page can be destroyed during the wait, so the pointer is tested before any member is
    // touched.
    if (!self || self->m_addSymbolsRequest != request)
        co_return;
    // Both flags are cleared, whichever kind of read this was. A reset may have overtaken a
    // next-page read, and that one returned above without clearing its own flag; left set, it
    // would block all further paging.
    self->m_addSymbolsLoading = false;
    self->m_addSymbolsLoadingMore = false;
    if (!reply) {
        QString text = reply.failure().message();
        // The prefix is 11 characters long with its space, so "Exception: Timed out" is shown as
        // "Timed out".
        if (text.startsWith(QStringLiteral("Exception: ")))
            text = text.mid(11);
        AppToast::show(self, {.message = text, .tone = SnackBarTone::error});
        self->render();
        co_return;
    }
    const PagedListResult<SymbolSetting>& got = reply.value();
    if (reset) {
        self->m_addSymbols = got.items;
    } else {
        for (const SymbolSetting& symbol : got.items) {
            // Symbols added or removed on the server between two reads can shift the pages, so a
            // page may repeat a symbol already held. It is matched by id and replaced in its
            // place: with 1, 2, 3 held and 3, 4 arriving, the list becomes 1, 2, 3, 4 with the
            // newer data for 3.
            const auto same = std::find_if(self->m_addSymbols.begin(), self->m_addSymbols.end(),
                                           [&](const SymbolSetting& s) { return s.symbolId == symbol.symbolId; });
            if (same != self->m_addSymbols.end())
                *same = symbol;
            else
                self->m_addSymbols.append(symbol);
        }
    }
    // The page number moves on only after a successful reply, so a failed next-page read is tried
    // again with the same number.
    self->m_addSymbolsPage = page;
    self->m_addSymbolsHasNext =
        pagedListHasNext(got.hasNextPage, got.totalRecordCount, page, query.pageSize, int(got.items.size()));
    self->m_addSymbolsTotal = got.totalRecordCount.value_or(int(got.items.size()));
    self->render();
}

// Opens the shared symbol edit dialog and supplies its save step as a coroutine. The step's result
// tells the dialog whether to close: true ends it, false leaves it open for another attempt.
void ExchangeSettingsPage::openEditSymbol(const SymbolSetting& symbol) {
    QPointer<ExchangeSettingsPage> self(this);
    symbol_settings::openSymbolEditDialog(this, symbol, [self](SymbolSetting edited) -> QCoro::Task<bool> {
        if (!self || !self->m_symbols)
            co_return true;
        std::shared_ptr<symbol_settings::SymbolMasterSource> source = self->m_symbols;
        const Result<SymbolSetting> saved = co_await source->updateAdminSymbol(std::move(edited));
        if (!self)
            co_return true;
        if (saved.isFailure()) {
            QString text = saved.failure().message();
            // This prefix is tested without the space after the colon, so it is 10 characters
            // long. trimmed then removes a space if there is one, and "Exception: Bad lot" and
            // "Exception:Bad lot" both give "Bad lot".
            if (text.startsWith(QStringLiteral("Exception:")))
                text = text.mid(10).trimmed();
            AppToast::show(self, {.message = text, .tone = SnackBarTone::error});
            // The dialog stays open with what was typed.
            co_return false;
        }
        AppToast::show(self, {.message = QStringLiteral("Symbol settings updated."), .tone = SnackBarTone::success});
        // The list is read again from page 1, because the edit may have changed whether or where
        // the symbol appears under the current search. Further pages that had been scrolled in are
        // dropped and load again on demand.
        loadAddSymbols(self, true);
        co_return true;
    });
}

// Asks for a remark and then deletes through the bloc. The dialog is not closed by the Delete
// button itself but by a later bloc state that reports success, so a failed delete leaves the
// remark in place.
void ExchangeSettingsPage::openDeleteSymbol(const SymbolSetting& symbol) {
    // A symbol whose code is blank is named by its title in the question, so the heading still
    // says what would be deleted.
    const QString name = symbol.symbol.trimmed().isEmpty() ? symbol.title : symbol.symbol.trimmed();
    QPointer<ExchangeSettingsPage> self(this);
    CommonDialogOptions dialog;
    dialog.title = QStringLiteral("Delete Symbol");
    dialog.width = 520;
    // The dialog's own buttons are turned off because the body brings its own pair, which has to
    // follow the progress of the delete.
    dialog.showButtons = false;
    dialog.scrollable = false;
    dialog.duplicateKey = QStringLiteral("Delete Symbol");
    // The id and name are copied into the builder, so it does not depend on the row that was
    // tapped, which may be replaced by a reload while the dialog is open.
    dialog.contentBuilder = [self, id = symbol.symbolId, name](std::function<void()> close) -> QWidget* {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        auto* heading = new QLabel(QStringLiteral("Delete ") + name + QStringLiteral("?"), body);
        heading->setAlignment(Qt::AlignCenter);
        column->addWidget(heading);
        auto* note = new QLabel(QStringLiteral("This action cannot be undone. Please provide a remark."), body);
        note->setAlignment(Qt::AlignCenter);
        column->addWidget(note);
        CustomInputField::Options remarkOptions;
        remarkOptions.hint = QStringLiteral("Remark");
        remarkOptions.fillWidth = true;
        auto* remark = new CustomInputField(remarkOptions, body);
        remark->lineEdit()->setObjectName(QStringLiteral("symbolDeleteRemarkEdit"));
        remark->lineEdit()->setAccessibleName(QStringLiteral("Remark"));
        column->addWidget(remark);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* cancel = new CustomOutlinedActionButton({.text = QStringLiteral("Cancel"), .width = 100}, body);
        auto* remove = new CustomActionButton(
            {.text = QStringLiteral("Delete"), .width = 110, .loadingText = QStringLiteral("Deleting...")}, body);
        buttons->addWidget(cancel);
        buttons->addWidget(remove);
        column->addLayout(buttons);
        if (!self)
            return body;
        ExchangeSettingsBloc* bloc = self->m_bloc.get();
        // The state is asked afresh on each call and compared with this dialog's id, so the
        // deletion of another symbol does not count as this one's.
        const auto deleting = [bloc, id] { return bloc->state().symbolDeletingId == id; };
        // Cancel does nothing while the delete is running, so the dialog stays to show how it
        // ends.
        QObject::connect(cancel, &QAbstractButton::clicked, body, [deleting, close] {
            if (!deleting())
                close();
        });
        // The same test stops a second click from sending a second delete. The remark is passed on
        // as typed, and an empty one is not held back here.
        QObject::connect(remove, &QAbstractButton::clicked, body, [bloc, deleting, id, remark] {
            if (!deleting())
                bloc->add(DeleteAdminSymbolEvent{id, remark->lineEdit()->text()});
        });
        // The handler below needs memory between calls, but its captures are constant copies.
        // Shared pointers let it keep the previous deleting flag and the previous success message.
        auto wasDeleting = std::make_shared<bool>(false);
        auto lastSuccess = std::make_shared<std::optional<QString>>(bloc->state().successMessage);
        // The body is the context object of the connection, so Qt drops the handler when the
        // dialog's content is destroyed.
        QObject::connect(bloc, &StateHolder::stateChanged, body,
                         [bloc, deleting, remove, close, wasDeleting, lastSuccess] {
                             const ExchangeSettingsState& s = bloc->state();
                             remove->setLoading(deleting());
                             // Success means that the delete was running at the previous change
                             // and that a non-empty message has appeared which differs from the
                             // one seen then. A message left by an earlier action is stored at the
                             // start and so does not close the dialog. The two stored values must
                             // be updated after this test, since it compares with the previous
                             // change.
                             const bool answered = *wasDeleting && s.successMessage && !s.successMessage->isEmpty() &&
                                                   s.successMessage != *lastSuccess;
                             *wasDeleting = deleting();
                             *lastSuccess = s.successMessage;
                             if (answered)
                                 close();
                         });
        return body;
    };
    CommonDialog::show(this, std::move(dialog));
}

// Brings the tab in line with the bloc state and the m_addSymbols fields. It starts no read
// itself; it only gives the table a handler that will fetch the next page.
void ExchangeSettingsPage::renderAddSymbols() {
    const ExchangeSettingsState& s = m_bloc->state();
    QList<QPair<qint64, QString>> exchanges;
    QStringList names;
    for (const ExchangeSettingApiRecord& r : s.exchangeRecords) {
        exchanges.append({r.id, r.name});
        names.append(r.name);
    }
    const QList<QPair<qint64, QString>> labels = exchangeChoiceLabels(exchanges);
    // Items are set again only when the exchanges have changed, so an ordinary render leaves the
    // dropdowns alone. The segment options are derived from the same exchange names and are
    // renewed in the same step.
    if (labels != m_newSymbolExchangeLabels) {
        m_newSymbolExchangeLabels = labels;
        QStringList shown;
        for (const auto& label : labels)
            shown.append(label.second);
        m_newSymbolExchange->setItems(shown);
        m_newSymbolExchange->setHint(shown.isEmpty() ? QStringLiteral("No exchanges") : QStringLiteral("Exchange"));
        m_newSymbolSegmentChoice->setItems(adminSymbolSegmentOptions(names));
    }
    m_addSymbolButton->setLoading(s.createSymbolSubmitting);
    // The total from the server is preferred, since only part of the list may be loaded. Until a
    // total is known, the number of loaded rows is shown.
    m_addSymbolCount->setText(QStringLiteral("RECORD : ") +
                              QString::number(m_addSymbolsTotal.value_or(int(m_addSymbols.size()))));
    m_loadingMore->setVisible(m_addSymbolsLoadingMore);
    QString placeholder;
    // An empty list has three readings: still loading, nothing there at all, or nothing that fits
    // the search. The search text decides between the last two.
    if (m_addSymbolsLoading && m_addSymbols.isEmpty())
        placeholder = QStringLiteral("Loading...");
    else if (m_addSymbols.isEmpty())
        placeholder = m_addSymbolSearch->text().trimmed().isEmpty() ? QStringLiteral("Records are empty")
                                                                    : QStringLiteral("No matching records");
    m_placeholder->setText(placeholder);
    m_placeholder->setVisible(!placeholder.isEmpty());
    m_table->setVisible(placeholder.isEmpty());
    QPointer<ExchangeSettingsPage> self(this);
    // Paging is offered only while no read is running. This is set before the early return below,
    // so a hidden table does not keep an old handler.
    const bool canLoadMore = m_addSymbolsHasNext && !m_addSymbolsLoading && !m_addSymbolsLoadingMore;
    m_table->setOnLoadMore(canLoadMore ? std::function<void()>([self] {
        if (self)
            loadAddSymbols(self, false);
    })
                                       : std::function<void()>());
    if (!placeholder.isEmpty())
        return;
    ++m_generation;
    const std::optional<qint64> deleting = s.symbolDeletingId;
    TableRows<SymbolSetting>::Functions f;
    f.rowKey = [](const SymbolSetting& r) { return QString::number(r.symbolId); };
    // One function gives the text for both the cells and sortValue, so rows are ordered by the
    // text they show. An unknown column id gives an empty string.
    auto text = [](const SymbolSetting& r, const QString& k) -> QString {
        const auto orDash = [](const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("-") : t; };
        if (k == u"exchange")
            return orDash(r.exchangeName);
        if (k == u"symbol")
            return orDash(r.symbol);
        if (k == u"title")
            return orDash(r.title);
        if (k == u"description")
            return orDash(r.description);
        if (k == u"lotSize")
            return QString::number(symbol_settings::SymbolSettingReader::lotSizeInt(r));
        if (k == u"status")
            return orDash(r.status);
        if (k == u"watchlist")
            return r.defaultInWatchlist ? QStringLiteral("Yes") : QStringLiteral("No");
        if (k == u"allowTrade")
            return r.allowTrade ? QStringLiteral("Yes") : QStringLiteral("No");
        if (k == u"actions")
            return QStringLiteral("Edit | Delete");
        return {};
    };
    f.cellBuilder = [self, text, deleting](const SymbolSetting& r, const ViewTableColumn& c) -> CellContent {
        CellContent cell = CellContent::textCell(text(r, c.id));
        cell.alignment = c.alignment;
        if (c.id == u"actions") {
            cell.alignment = Qt::AlignCenter;
            // The left half edits, the right half deletes; neither while this symbol is deleted.
            cell.onTapAt = [self, r, busy = deleting == r.symbolId](QPointF at, QSizeF size) {
                if (!self || busy)
                    return;
                // The middle itself belongs to the right half: in a cell 120 wide, a tap at 59
                // edits and a tap at 60 deletes.
                if (at.x() < size.width() / 2)
                    self->openEditSymbol(r);
                else
                    self->openDeleteSymbol(r);
            };
        }
        return cell;
    };
    f.sortValue = [text](const SymbolSetting& r, const QString& k) -> SortValue { return text(r, k); };
    // The rows are copied into the table's source, so later changes to m_addSymbols reach the
    // table only through another render.
    m_table->setRows(std::make_shared<TableRows<SymbolSetting>>(
                         std::vector<SymbolSetting>(m_addSymbols.begin(), m_addSymbols.end()), std::move(f)),
                     m_generation);
}

} // namespace brakenvale::exchange_settings
