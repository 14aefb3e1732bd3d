/*
 * Shows the symbol settings list with its filter bar, and runs the edits, bulk updates and imports
 * started from it. The loaded list lives in the bloc: filter changes and finished writes send it a
 * load event for page 1, and its state changes come back through render(), which redraws the bar
 * and the table. Ticks are kept apart from the list, by symbol id, so they survive a reload;
 * renderRows() joins the two. Writes are coroutines that may finish after the page is gone, so
 * whatever they need later is copied before the wait and the page is tested after it. Their bool
 * tells the dialog whether it may close.
 */
#include "features/symbol_settings/presentation/desktop/symbol_settings_page.h"

#include "core/network/acting_form.h"
#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/utils/search_debouncer.h"
#include "core/utils/url_opener.h"
#include "core/widgets/common/network_image_cache.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/table/next_page_offer.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_table_header.h"
#include "features/symbol_settings/domain/symbol_master_source.h"
#include "features/symbol_settings/domain/symbol_write_bodies.h"
#include "features/symbol_settings/presentation/desktop/symbol_bulk_update_dialog.h"
#include "features/symbol_settings/presentation/desktop/symbol_edit_dialog.h"
#include "features/symbol_settings/presentation/desktop/symbol_import_dialog.h"
#include "features/symbol_settings/presentation/desktop/symbol_settings_columns.h"
#include "features/symbol_settings/presentation/symbol_settings_bloc.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace brakenvale::symbol_settings {

// removeOne answers false when the id was not there, which is the cue to add it. Ids stay in the
// order they were ticked, and the bulk update relies on it: with 5 and 9 ticked, toggling 5 twice
// leaves 9, 5.
void SymbolSelection::toggle(qint64 id) {
    if (!m_ids.removeOne(id))
        m_ids.append(id);
}

// Replaces the selection instead of adding to it, so ids ticked under another filter and not among
// these rows are dropped. An id that occurs twice is kept once, since the size is the count shown
// on the bulk button.
void SymbolSelection::setAll(const QList<SymbolSetting>& rows) {
    m_ids.clear();
    for (const SymbolSetting& row : rows)
        if (!m_ids.contains(row.symbolId))
            m_ids.append(row.symbolId);
}

namespace {

// Both the first entry of the exchange list and the sign for no filter; it is turned into an empty
// optional before it reaches the bloc.
const QString kSspAll = QStringLiteral("All");

// An error's text without a leading "Exception:" and the blanks after it.
QString sspErrorText(QString message) {
    static const QString prefix = QStringLiteral("Exception:");
    // The match is case-sensitive, and a message without the prefix is returned as it came, outer
    // blanks included.
    if (message.startsWith(prefix))
        message = message.mid(prefix.size()).trimmed();
    return message;
}

} // namespace

// The order matters: the table, its columns and the signal connections must be in place before the
// first render() and the first load at the end.
SymbolSettingsPage::SymbolSettingsPage(std::shared_ptr<SymbolSettingsBloc> bloc,
                                       std::shared_ptr<SymbolMasterSource> source, FilePickerDialog* picker,
                                       QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_source(std::move(source)), m_picker(picker) {
    setObjectName(QStringLiteral("symbolSettingsPage"));
    // The debouncer, the table and the column hooks hold on to callbacks that may run when the
    // page is already gone, so they go through this guarded pointer and not through a bare this.
    QPointer<SymbolSettingsPage> self(this);
    m_debouncer =
        std::make_unique<SearchInputDebouncer>(SearchInputDebouncer::kDefaultDelay, 2, [self](const QString& q) {
            // A delayed search goes out with the exchange chosen at the time it fires, not the one
            // chosen while typing.
            if (self)
                self->reload(self->m_exchange, q.trimmed());
        });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 10);
    column->setSpacing(10);
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(10);
    m_exchangeChoice = new AppDropdown({.hint = QStringLiteral("Exchange"),
                                        .value = kSspAll,
                                        .items = {kSspAll},
                                        .width = 160,
                                        .height = 35,
                                        .label = QStringLiteral("Exchange")},
                                       this);
    m_exchangeChoice->setObjectName(QStringLiteral("symbolSettingsExchange"));
    toolbar->addWidget(m_exchangeChoice, 0, Qt::AlignBottom);
    CustomInputField::Options search;
    search.hint = QStringLiteral("Search symbol");
    search.prefixIconAsset = QStringLiteral("assets/desktop/icons/market/search.svg");
    search.width = 220;
    auto* searchField = new CustomInputField(search, this);
    m_search = searchField->lineEdit();
    m_search->setObjectName(QStringLiteral("symbolSettingsSearchEdit"));
    m_search->setAccessibleName(QStringLiteral("Search symbol"));
    toolbar->addWidget(searchField, 0, Qt::AlignBottom);
    m_bulk = new CustomActionButton(
        {.text = QStringLiteral("Bulk Update"), .width = 160, .height = 35, .borderRadius = 8}, this);
    m_bulk->setObjectName(QStringLiteral("symbolSettingsBulk"));
    toolbar->addWidget(m_bulk, 0, Qt::AlignBottom);
    toolbar->addStretch(1);
    m_import = new CustomActionButton(
        {.text = QStringLiteral("Import Symbols"), .width = 130, .height = 35, .borderRadius = 8}, this);
    m_import->setObjectName(QStringLiteral("symbolSettingsImport"));
    toolbar->addWidget(m_import, 0, Qt::AlignBottom);
    m_recordCount = new QLabel(this);
    m_recordCount->setObjectName(QStringLiteral("symbolSettingsRecordCount"));
    toolbar->addWidget(m_recordCount, 0, Qt::AlignBottom);
    column->addLayout(toolbar);

    ViewDataTableOptions options;
    options.stretchColumns = false;
    options.showRowDividers = true;
    // A tap on a row, and the arrow keys' selection arriving on it, toggle it as its checkbox does.
    options.onRowTap = [self](int index) {
        if (!self)
            return;
        // The index is checked against the rows as they are now, because the list may have become
        // shorter since the table was drawn.
        const QList<SymbolSetting> shown = self->rows();
        if (index < 0 || index >= shown.size())
            return;
        self->m_selection.toggle(shown.at(index).symbolId);
        // Redraws the boxes and the bulk button's count without a new generation, so a tick does
        // not count as a new list.
        self->renderRows();
    };
    m_list = PagedTableBody::add(column, this, QStringLiteral("symbolSettings"), std::move(options));

    // The hooks read the page's members at each call, so a picture cache set later, a new tick or
    // a failed picture shows at the next redraw without making the columns again. This must come
    // before render(), whose rows copy m_columns.
    m_columns = symbolSettingsColumns(
        {.isTicked = [self](const SymbolSetting& r) { return self && self->m_selection.contains(r.symbolId); },
         .allTicked = [self] { return self && self->m_selection.coversAll(self->rows()); },
         .toggleAll =
             [self] {
                 if (!self)
                     return;
                 const QList<SymbolSetting> shown = self->rows();
                 // Judged by the rows loaded so far. Either way, ticks on symbols that are not
                 // loaded are lost: clear() empties the selection and setAll() replaces it.
                 if (self->m_selection.coversAll(shown))
                     self->m_selection.clear();
                 else
                     self->m_selection.setAll(shown);
                 self->renderRows();
             },
         .images = [self]() -> NetworkImageCache* { return self ? self->m_images.data() : nullptr; },
         .imageFailed = [self](const QString& url) { return self && self->m_failedImages.contains(url); },
         .edit =
             [self](const SymbolSetting& r) {
                 if (self)
                     self->openEdit(r);
             },
         .themeOf = this});
    m_list.table->setColumns(m_columns.columns());

    connect(m_exchangeChoice, &AppDropdown::changed, this, [this](const QString& value) {
        const QString chosen = value.trimmed();
        // An empty choice and "All" both mean no filter; the line after it writes the settled
        // value back, so a blank choice shows as "All".
        m_exchange = chosen.isEmpty() || chosen == kSspAll ? std::nullopt : std::optional<QString>(chosen);
        m_exchangeChoice->setValue(m_exchange.value_or(kSspAll));
        // Takes the text as it stands in the field, so what was typed but not yet sent by the
        // debouncer already counts.
        reload(m_exchange, m_search->text().trimmed());
    });
    // textEdited is emitted for typing but not for setText, so the text that render() puts in the
    // field does not start a search.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_debouncer->onChanged(text); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { m_debouncer->submit(m_search->text()); });
    connect(m_bulk, &QAbstractButton::clicked, this, [this] { openBulkUpdate(); });
    connect(m_import, &QAbstractButton::clicked, this, [this] { importSymbols(); });
    // Connected before the load event is added, so that the states it brings are drawn.
    connect(m_bloc.get(), &SymbolSettingsBloc::stateChanged, this, [this] { render(); });
    // The bloc is handed in and may already hold a state; this draws it without waiting for a
    // change.
    render();
    m_bloc->add(LoadSymbolSettingsEvent{std::nullopt, QString(), 1});
}

SymbolSettingsPage::~SymbolSettingsPage() {
    // Goes first, so that no delayed search can call reload() while the page is being taken down.
    // The bloc is then closed, even if someone else still shares it.
    m_debouncer.reset();
    if (m_bloc)
        m_bloc->close();
}

// An empty list when nothing is loaded, so callers that only need the rows can do without a null
// test. The copy shares its data with the state until one of them changes.
QList<SymbolSetting> SymbolSettingsPage::rows() const {
    const SymbolSettingsState* s = m_bloc->loaded();
    return s ? s->settings : QList<SymbolSetting>();
}

// Starts the list over from page 1 and leaves the ticks alone, so a selection can hold symbols the
// new filter does not show. The filter bar is not touched either: the arguments may differ from
// what it says.
void SymbolSettingsPage::reload(std::optional<QString> exchange, QString search) {
    // Forgetting the failures lets imageCell ask for those pictures again when the rows are next
    // built.
    m_failedImages.clear();
    m_bloc->add(LoadSymbolSettingsEvent{std::move(exchange), std::move(search), 1});
}

// Runs on every state change of the bloc, so it has to be repeatable: it derives everything from
// the current state and compares it with what was shown the last time.
void SymbolSettingsPage::render() {
    const SymbolSettingsState& state = m_bloc->state();
    const SymbolSettingsState* s = m_bloc->loaded();
    // The state's own total, not the number of rows loaded so far; 0 while nothing is loaded.
    m_recordCount->setText(QStringLiteral("RECORD : ") + QString::number(s ? s->totalRecordCount : 0));
    if (s) {
        QStringList names{kSspAll};
        for (const ExchangeModel& exchange : s->tradeExchanges)
            names.append(exchange.name);
        m_exchangeChoice->setItems(names);
        // The bar takes the holder's filter once; later the person's choice and text are its own.
        if (!m_filterTaken) {
            m_filterTaken = true;
            m_exchange = s->currentExchange && !s->currentExchange->isEmpty() ? s->currentExchange : std::nullopt;
            m_exchangeChoice->setValue(m_exchange.value_or(kSspAll));
            // Setting even an equal text would move the cursor to the end, so the field is left
            // alone when it already matches.
            if (m_search->text() != s->searchQuery)
                m_search->setText(s->searchQuery);
        }
    }
    // An empty placeholder is what lets the table show. A refresh that still has rows therefore
    // keeps them on view, and "Loading..." appears for it only when the list is empty.
    QString placeholder;
    if (state.status == LoadStatus::loading || (s && s->isRefreshingSymbols && s->settings.isEmpty()))
        placeholder = QStringLiteral("Loading...");
    else if (state.status == LoadStatus::failure)
        placeholder = state.errorMessage.value_or(QString());
    m_list.show(placeholder.isEmpty(), placeholder, s && s->isLoadingMore);
    // Not offered while a page or a refresh is under way, so that scrolling does not ask for the
    // same page twice.
    offerNextPage(*m_list.table, s && s->hasNextPage && !s->isLoadingMore && !s->isRefreshingSymbols, this,
                  [this] { m_bloc->add(LoadNextSymbolSettingsPageEvent{}); });
    // A fresh query is a new list for the table; a further page only appends to it, and the
    // states while it loads keep the list (and its scroll place) as it is.
    const qsizetype count = s ? s->settings.size() : 0;
    const std::optional<qint64> first = count > 0 ? std::optional<qint64>(s->settings.first().symbolId) : std::nullopt;
    // With 50 rows shown, the first being symbol 7: 100 rows starting with 7 are an appended page
    // and keep the generation, while 50 rows starting with 9, or 20 starting with 7, raise it.
    // After an empty list the first id is not compared, as there was none to compare with.
    if (!s || s->isRefreshingSymbols || count < m_shownCount || (m_shownCount > 0 && first != m_shownFirst))
        ++m_generation;
    // Stored after the comparison, as the measure for the next state. The rows are handed over
    // last because they carry the generation settled above.
    m_shownCount = count;
    m_shownFirst = first;
    renderRows();
}

void SymbolSettingsPage::setImageCache(NetworkImageCache* images) {
    // Drops the old cache's signals to this page. Without it a replaced cache would go on
    // redrawing the rows, and setting the same one twice would handle each signal twice.
    if (m_images)
        disconnect(m_images, nullptr, this, nullptr);
    m_images = images;
    if (images) {
        connect(images, &NetworkImageCache::imageReady, this, [this] { renderRows(); });
        // The page remembers the failure because imageCell asks for it on each build: an address
        // in this set gets the mark and no new load. The set is searched by the normalised
        // address.
        connect(images, &NetworkImageCache::imageFailed, this, [this](const QString& url) {
            m_failedImages.insert(url);
            renderRows();
        });
    }
    renderRows();
}

// Hands the table a fresh snapshot of the rows and brings the bulk button in line with the ticks.
// Ticks and pictures come here directly, and render() ends here, so nothing in it may raise the
// generation.
void SymbolSettingsPage::renderRows() {
    const qsizetype count = m_selection.size();
    // Counts every ticked id, loaded or not: after ticking three symbols and searching for
    // another, the button still says 3.
    m_bulk->setVisible(count > 0);
    m_bulk->setText(QStringLiteral("Bulk Update (") + QString::number(count) + QStringLiteral(")"));
    QPointer<SymbolSettingsPage> self(this);
    TableRows<SymbolSetting>::Functions f;
    f.rowKey = [](const SymbolSetting& r) { return QString::number(r.symbolId); };
    // The functions hold copies of the columns because the table keeps them with the rows. The
    // copied hooks still reach the page through the guarded pointer.
    f.cellBuilder = [columns = m_columns](const SymbolSetting& r, const ViewTableColumn& c) {
        return columns.cell(r, c);
    };
    f.sortValue = [columns = m_columns](const SymbolSetting& r, const QString& id) { return columns.sortKey(r, id); };
    const QList<SymbolSetting> shown = rows();
    m_list.table->setRows(std::make_shared<TableRows<SymbolSetting>>(
                              std::vector<SymbolSetting>(shown.begin(), shown.end()), std::move(f)),
                          m_generation);
    // The tick-all box is in the header and follows the selection, so the header is repainted
    // along with the rows.
    m_list.table->header().update();
}

void SymbolSettingsPage::openEdit(const SymbolSetting& row) {
    QPointer<SymbolSettingsPage> self(this);
    SymbolEditDialog::show(this, row, [self](SymbolSetting edited) -> QCoro::Task<bool> {
        // With the page gone there is nothing left to save through, and true lets the dialog
        // close.
        if (!self)
            co_return true;
        co_return co_await self->saveEdit(std::move(edited));
    });
}

// Sends one edited symbol and returns whether the dialog may close: true when saved or when the
// page is gone, false when the save failed.
QCoro::Task<bool> SymbolSettingsPage::saveEdit(SymbolSetting edited) {
    QPointer<SymbolSettingsPage> self(this);
    // The filter is copied before the wait, since the state behind this pointer may be replaced
    // meanwhile. The reload then repeats the filter that was loaded when the save was pressed.
    const SymbolSettingsState* s = m_bloc->loaded();
    const std::optional<QString> exchange = s ? s->currentExchange : std::nullopt;
    const QString search = s ? s->searchQuery : QString();
    // A share of its own keeps the source alive through the wait, even if the page and its member
    // go.
    std::shared_ptr<SymbolMasterSource> source = m_source;
    const ActingForm::Weak form = ActingForm::current(); // the edit dialog the save was pressed in
    const Result<SymbolSetting> saved = co_await source->updateAdminSymbol(std::move(edited));
    // From here on the members are reached through self, because this may have been destroyed
    // during the wait.
    if (!self)
        co_return true;
    if (saved.isFailure()) {
        AppToast::show(self, {.message = sspErrorText(saved.failure().message()), .tone = SnackBarTone::error});
        co_return false; // the dialog stays open with what was typed, for another press
    }
    // From page 1: reloading only the page shown would drop the pages before it.
    self->reload(exchange, search);
    // Saved again after an outcome not known, the answer is the earlier press's save.
    AppToast::show(self, {.message = ActingForm::toldOfAnswer(form, QStringLiteral("Symbol settings updated."),
                                                              QStringLiteral("updated this symbol's settings")),
                          .tone = SnackBarTone::success});
    co_return true;
}

void SymbolSettingsPage::openBulkUpdate() {
    // The button is hidden at zero ticks, but the method does not rely on that.
    if (m_selection.size() == 0) {
        AppToast::show(
            this, {.message = QStringLiteral("Select at least one symbol to update."), .tone = SnackBarTone::error});
        return;
    }
    QPointer<SymbolSettingsPage> self(this);
    SymbolBulkUpdateDialog::show(this, m_selection.size(), [self](SymbolBulkFields fields) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        co_return co_await self->submitBulkUpdate(std::move(fields));
    });
}

// Sorts the ticked symbols into one request per exchange and sends them one after the other,
// stopping at the first that fails. It returns true only when every request succeeded and no
// symbol was refused; any other outcome returns false and leaves the ticks in place.
QCoro::Task<bool> SymbolSettingsPage::submitBulkUpdate(SymbolBulkFields fields) {
    QPointer<SymbolSettingsPage> self(this);
    const SymbolSettingsState* s = m_bloc->loaded();
    if (!s)
        co_return false;
    // A whole copy, because the loops below and the reload after the last wait must see the list
    // and filter of the press, while the bloc may have moved on.
    const SymbolSettingsState state = *s;
    auto fail = [self](const QString& message) {
        if (self)
            AppToast::show(self, {.message = message, .tone = SnackBarTone::error});
    };
    // The chosen records that are loaded, in the order they were chosen.
    QList<SymbolSetting> chosen;
    // The ids form the outer loop, so their order wins over the table's: ticks 9, 4, 7 with only 4
    // and 9 loaded give 9, 4.
    for (qint64 id : m_selection.ids()) {
        for (const SymbolSetting& row : state.settings)
            if (row.symbolId == id) {
                chosen.append(row);
                break;
            }
    }
    if (chosen.isEmpty()) {
        fail(QStringLiteral("Selected symbols are not loaded. Scroll to load them and try again."));
        co_return false;
    }
    // One request per exchange, in the order the exchanges first appear among the chosen.
    struct Group {
        std::optional<qint64> exchangeId;
        std::optional<QString> exchange{};
        QJsonArray items;
    };
    QList<Group> groups;
    for (const SymbolSetting& row : chosen) {
        const QString name = row.exchangeName.trimmed();
        // The row's own id comes first. If it is missing or not positive, the name is looked up
        // among the loaded exchanges: a row without an id and named " A " takes the id of the
        // exchange called exactly "A". If none matches, the group goes by name alone.
        qint64 id = row.exchangeId.value_or(0);
        if (id <= 0)
            for (const ExchangeModel& exchange : state.tradeExchanges)
                if (exchange.name == name) {
                    id = exchange.id;
                    break;
                }
        const std::optional<qint64> groupId = id > 0 ? std::optional<qint64>(id) : std::nullopt;
        const std::optional<QString> groupName = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
        // With neither id nor name there is no exchange to send to. This ends the whole update,
        // and since sending starts after the grouping, nothing has gone out by then.
        if (!groupId && !groupName) {
            fail(QStringLiteral("Could not resolve exchange for ") + row.symbol + QStringLiteral("."));
            co_return false;
        }
        // Id and name must both agree, and two empty optionals count as equal. Rows with the same
        // id but different names therefore go in separate requests.
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const Group& g) { return g.exchangeId == groupId && g.exchange == groupName; });
        if (it == groups.end()) {
            groups.append(Group{groupId, groupName, {}});
            // Taken anew, because append may move the list's storage and leave the old iterator
            // invalid.
            it = groups.end() - 1;
        }
        it->items.append(SymbolWriteBodies::bulkItem(row.symbolId, fields));
    }
    std::shared_ptr<SymbolMasterSource> source = m_source;
    SymbolBulkUpdateResult last;
    QList<SymbolBulkUpdateFailure> failures;
    // Every exchange's request belongs to the dialog the update was pressed in, those sent after a
    // wait too; the exchanges whose answer was the server's to an earlier press are told as its.
    const ActingForm::Weak form = ActingForm::current();
    QStringList earlierExchanges;
    for (const Group& group : groups) {
        // The lambda refers to group and source by reference; both belong to this coroutine and
        // live until the awaited answer is in.
        auto sending = ActingForm::sendFrom(
            form, [&] { return source->bulkUpdateSymbols(group.items, group.exchange, group.exchangeId); });
        const Result<SymbolBulkUpdateResult> sent = co_await sending;
        // If the page went away during the wait, the exchanges not yet reached are not sent.
        if (!self)
            co_return false;
        // Asked straight after the answer, before the next request goes out from the same form. A
        // group has a name or an id, so the 0 is never the text shown.
        if (sent.isOk() && ActingForm::answeredEarlierPress(form))
            earlierExchanges.append(group.exchange.value_or(QString::number(group.exchangeId.value_or(0))));
        if (sent.isFailure()) {
            fail(sspErrorText(sent.failure().message()));
            co_return false;
        }
        // A request can arrive and still be turned down; the server's own message is then shown as
        // it is.
        if (!sent.value().success) {
            fail(sent.value().message);
            co_return false;
        }
        // Only the last answer's message is kept, while the refused symbols are gathered over all
        // the exchanges.
        last = sent.value();
        failures.append(last.failures);
    }
    // Comes before the look at the refusals, because symbols that were not refused may have
    // changed and the table should show it. It goes to the bloc directly, so the remembered
    // picture failures stay.
    self->m_bloc->add(LoadSymbolSettingsEvent{state.currentExchange, state.searchQuery, 1});
    if (!failures.isEmpty()) {
        QStringList firstThree;
        // Names at most three to keep the toast short: five refusals read "(5 failed)." followed
        // by the first three, joined by "; ".
        for (qsizetype i = 0; i < failures.size() && i < 3; ++i)
            firstThree.append(failures.at(i).symbolId + QStringLiteral(": ") + failures.at(i).reason);
        const QString head = last.message.isEmpty() ? QStringLiteral("Bulk update finished") : last.message;
        AppToast::show(self, {.message = head + QStringLiteral(" (") + QString::number(failures.size()) +
                                         QStringLiteral(" failed). ") + firstThree.join(QStringLiteral("; ")),
                              .tone = SnackBarTone::warning});
        // Returns before the selection is cleared, so the ticks are still there for another press.
        co_return false;
    }
    self->m_selection.clear();
    self->renderRows();
    // The server's message is the earlier press's when every exchange's answer was; when some
    // were, the others were updated now.
    const QString done = last.message.isEmpty() ? QStringLiteral("Symbols updated.") : last.message;
    // With exchanges A and B: both answered for an earlier press gives that wording for the whole
    // update, neither gives the plain message, and A alone gives the plain message plus a sentence
    // naming A. The equal sizes cannot be 0 and 0, since at least one symbol was chosen and so
    // there is at least one group.
    const QString told = earlierExchanges.size() == groups.size()
                             ? ActingForm::toldOfAnswer(true, done, QStringLiteral("updated these symbols"))
                         : earlierExchanges.isEmpty()
                             ? done
                             : done + u' ' +
                                   ActingForm::toldOfAnswer(true, QString(),
                                                            QStringLiteral("updated the symbols of ") +
                                                                earlierExchanges.join(QStringLiteral(" and ")));
    AppToast::show(self, {.message = told, .tone = SnackBarTone::success});
    co_return true;
}

// Opens the import dialog for one exchange. It goes by the exchange of the loaded list, not by the
// bar's choice, which may be ahead of it while a load is running.
void SymbolSettingsPage::importSymbols() {
    const SymbolSettingsState* s = m_bloc->loaded();
    if (!s || !s->currentExchange || s->currentExchange->trimmed().isEmpty()) {
        AppToast::show(this, {.message = QStringLiteral("Select a specific exchange before importing symbols."),
                              .tone = SnackBarTone::warning});
        return;
    }
    // Copied out of the state, which may be replaced while the dialog is open; the reload
    // afterwards must show the exchange that was imported.
    const QString exchange = *s->currentExchange;
    QPointer<SymbolSettingsPage> self(this);
    SymbolImportDialog::show(this, exchange, m_source, m_picker,
                             [self, exchange](const SymbolExcelImportResult& result, bool byEarlierPress) {
                                 if (!self)
                                     return;
                                 // Read again because time has passed since the dialog opened: the
                                 // search text is the current one, or empty when nothing is
                                 // loaded.
                                 const SymbolSettingsState* now = self->m_bloc->loaded();
                                 self->reload(exchange, now ? now->searchQuery : QString());
                                 AppToast::show(self,
                                                {.message = SymbolImportDialog::successText(result, byEarlierPress),
                                                 .tone = SymbolImportDialog::doneTone(result)});
                             });
}

} // namespace brakenvale::symbol_settings
