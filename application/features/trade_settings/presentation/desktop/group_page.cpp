/*
 * Shows a three-level drill-down in one table: level 0 lists a row per exchange summary, level 1
 * the groups of one exchange, level 2 the symbols of one group. The page owns the level, the open
 * exchange and group, and the search text, while the loaded rows, loading flags and messages live
 * in the state holder. Clicks call a navigation method or a dialog, these call the holder, and its
 * stateChanged signal leads back through showMessages and then render. render rebuilds everything
 * from the current state, so a method that changes the level or the query must be followed by it.
 */
#include "features/trade_settings/presentation/desktop/group_page.h"

#include "core/utils/search_debouncer.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/search_input_field.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/trade_settings/presentation/desktop/group_dialogs.h"
#include "features/trade_settings/presentation/group_bloc.h"
#include "features/trade_settings/presentation/group_symbols_csv_export.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace brakenvale::trade_settings {

namespace {

void gpWarn(QWidget* context, const QString& message) {
    AppToast::show(context, {.message = message, .tone = SnackBarTone::warning});
}

// A column on the left; `centred` for a count.
ViewTableColumn gpColumn(const char* key, const char* title, double width, bool sortable = true, bool centred = false) {
    ViewTableColumn c{.id = QLatin1String(key), .label = QLatin1String(title), .width = width, .sortable = sortable};
    c.alignment = centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
    return c;
}

// Keeps just the digits, so "1,204 groups" gives 1204. Text without digits, or with too many for
// 64 bits, gives 0, because toLongLong returns 0 when it fails.
qint64 gpDigitsOf(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits.append(c);
    return digits.toLongLong();
}

// A text aligned as its column, sorted by the text in lower case.
template <class Row, class Text>
TableColumnDescription<Row> gpText(ViewTableColumn column, Text text) {
    // Only the column is moved; `text` is copied because the sort key below needs it as well.
    TableColumnDescription<Row> entry = textColumnDescription<Row>(std::move(column), text, TextCellAlignment::column);
    // Lower-casing puts "alpha" before "Beta"; by raw character codes the capital B would come
    // first. std::invoke lets `text` be either a member pointer or a lambda.
    entry.sortKey = [text](const Row& r) { return SortValue(QString(std::invoke(text, r)).toLower()); };
    return entry;
}

// A link aligned as its column, sorted as `gpText`.
template <class Row>
TableColumnDescription<Row> gpLink(ViewTableColumn column, QString Row::*text, std::function<void(const Row&)> tap) {
    TableColumnDescription<Row> entry = gpText<Row>(std::move(column), text);
    // The alignment is read from `entry.column`, as `column` itself was moved away on the line
    // above. The link holds its own copy of the row, so a click does not depend on the row
    // reference passed in here.
    entry.cell = [text, tap, alignment = entry.column.alignment](const Row& r) {
        CellContent cell = CellContent::linkCell(r.*text, [tap, r] {
            if (tap)
                tap(r);
        });
        cell.alignment = alignment;
        return cell;
    };
    return entry;
}

// A fixed text aligned as its column that runs `tap` with where it was tapped; it sorts nothing.
template <class Row>
TableColumnDescription<Row> gpAction(ViewTableColumn column, QString text,
                                     std::function<void(const Row&, QPointF, QSizeF)> tap) {
    // Read before `column` is moved into the result, since the cell lambda still needs it
    // afterwards.
    const auto alignment = column.alignment;
    return {.column = std::move(column), .cell = [text, tap, alignment](const Row& r) {
                CellContent cell = CellContent::textCell(text);
                cell.onTapAt = [tap, r](QPointF at, QSizeF size) {
                    // `tap` may be empty: render builds columns with no actions when it needs just
                    // the headings.
                    if (tap)
                        tap(r, at, size);
                };
                cell.alignment = alignment;
                // The space in the text is the switch: "Edit   Delete" gets two key areas, while
                // plain "Edit" keeps one. A single action with a space in its label would be split
                // too.
                if (text.contains(QLatin1Char(' '))) // two actions: one on each half
                    cell.keyParts = [](QSizeF size) {
                        // For a cell 110 wide these are 0 to 55 and 55 to 110. The split must stay
                        // at half the width, because the Edit/Delete handler in groupColumns
                        // decides by the same midpoint.
                        return QList<QRectF>{QRectF(0, 0, size.width() / 2, size.height()),
                                             QRectF(size.width() / 2, 0, size.width() / 2, size.height())};
                    };
                return cell;
            }};
}

} // namespace

// Builds the columns from its arguments alone, with no page state, so render can call it once for
// headings and again for live cells. Level 0 returns early with the summary columns; any other
// level gets the group columns with their import, edit and delete actions.
TableColumnDescriptions<Group> GroupPage::groupColumns(int level, const GroupCellActions& actions) {
    QList<TableColumnDescription<Group>> out;
    if (level == 0) {
        out.append(gpLink<Group>(gpColumn("exchange", "EXCHANGE", 120), &Group::exchange, actions.enterExchange));
        out.append(gpText<Group>(gpColumn("groups_summary", "GROUP NAME", 350), &Group::groupName));
        TableColumnDescription<Group> count = gpText<Group>(gpColumn("count", "COUNT", 100, true, true), &Group::count);
        // The count is held as text, so the default text sort would put "10" before "9". Sorting
        // by the number read from its digits gives 9, then 10.
        count.sortKey = [](const Group& r) { return SortValue(gpDigitsOf(r.count)); };
        out.append(std::move(count));
        out.append(gpText<Group>(gpColumn("updatedOn", "UPDATED ON", 250), &Group::updatedOn));
        out.append(gpText<Group>(gpColumn("updatedBy", "UPDATED BY", 150), &Group::updatedBy));
        out.append(gpText<Group>(gpColumn("createdBy", "CREATED BY", 150), &Group::createdBy));
        return TableColumnDescriptions<Group>(std::move(out));
    }
    out.append(gpLink<Group>(gpColumn("groupName", "GROUP NAME", 150), &Group::groupName, actions.openGroup));
    out.append(gpText<Group>(gpColumn("updatedOn", "UPDATED ON", 250), &Group::updatedOn));
    out.append(gpText<Group>(gpColumn("updatedBy", "UPDATED BY", 120), &Group::updatedBy));
    out.append(gpText<Group>(gpColumn("createdBy", "CREATED BY", 120), &Group::createdBy));
    // Shown as Yes or No but sorted as 1 or 0, so in ascending order the groups that are not
    // default come first.
    TableColumnDescription<Group> byDefault =
        gpText<Group>(gpColumn("defaultGroup", "DEFAULT GROUP", 120),
                      [](const Group& r) { return r.isDefault ? QStringLiteral("Yes") : QStringLiteral("No"); });
    byDefault.sortKey = [](const Group& r) { return SortValue(qint64(r.isDefault ? 1 : 0)); };
    out.append(std::move(byDefault));
    // gpText supplies the column and alignment only; its empty text is never shown because the
    // cell is replaced just below with a link reading the same for each row.
    TableColumnDescription<Group> importing =
        gpText<Group>(gpColumn("import", "IMPORT", 120, false), [](const Group&) { return QString(); });
    importing.cell = [tap = actions.importFor, alignment = importing.column.alignment](const Group& r) {
        CellContent cell = CellContent::linkCell(QStringLiteral("Choose File"), [tap, r] {
            if (tap)
                tap(r);
        });
        cell.alignment = alignment;
        return cell;
    };
    out.append(std::move(importing));
    // Edit on the left half, delete on the right.
    out.append(gpAction<Group>(
        gpColumn("action", "ACTION", 110, false), QStringLiteral("Edit   Delete"),
        [edit = actions.editGroup, remove = actions.confirmDelete](const Group& r, QPointF at, QSizeF size) {
            // `at` is measured inside the cell. In a cell 110 wide a tap at x = 54 edits, and one
            // at x = 55 or beyond deletes, matching the halves given by gpAction.
            if (at.x() < size.width() / 2) {
                if (edit)
                    edit(r);
            } else if (remove) {
                remove(r);
            }
        }));
    return TableColumnDescriptions<Group>(std::move(out));
}

// The group name is passed in because the symbol rows are not asked for it; the same text fills
// the first column of each row.
TableColumnDescriptions<GroupSymbol> GroupPage::groupSymbolColumns(const QString& groupName,
                                                                   const GroupCellActions& actions) {
    using Symbol = GroupSymbol;
    // Makes a centred whole-number column. The cell shows the number as text, but the sort key is
    // the number itself, so 90 comes before 120.
    const auto count = [](const char* id, const char* label, double width, qint64 Symbol::*field) {
        TableColumnDescription<Symbol> entry = gpText<Symbol>(
            gpColumn(id, label, width, true, true), [field](const Symbol& r) { return QString::number(r.*field); });
        entry.sortKey = [field](const Symbol& r) { return SortValue(r.*field); };
        return entry;
    };
    TableColumnDescription<Symbol> group =
        gpText<Symbol>(gpColumn("groupName", "GROUP NAME", 140), [groupName](const Symbol&) { return groupName; });
    // The name is the same in each row, so there is nothing to order by and the key set by gpText
    // is dropped.
    group.sortKey = {};
    return TableColumnDescriptions<Symbol>(
        {std::move(group),
         gpText<Symbol>(gpColumn("symbol", "SYMBOL", 160),
                        [](const Symbol& r) {
                            // A title of blanks counts as missing and falls back to the symbol
                            // name; otherwise the title is shown without its outer spaces.
                            return r.symbolTitle.trimmed().isEmpty() ? r.symbolName : r.symbolTitle.trimmed();
                        }),
         count("lotSize", "LOT SIZE", 90, &Symbol::lotSize), count("lotMax", "LOT MAX", 90, &Symbol::lotMax),
         count("maxQty", "MAX QUANTITY", 120, &Symbol::quantityMax),
         count("breakupQty", "BREAK QUANTITY", 120, &Symbol::breakQuantity),
         count("breakUpLot", "BREAK UP LOT", 110, &Symbol::breakUpLot),
         gpText<Symbol>(gpColumn("updatedOn", "UPDATED ON", 250), &Symbol::updatedOn),
         gpText<Symbol>(gpColumn("updatedBy", "UPDATED BY", 110), &Symbol::updatedBy),
         gpAction<Symbol>(gpColumn("action", "ACTION", 72, false), QStringLiteral("Edit"),
                          [edit = actions.editSymbol](const Symbol& r, QPointF, QSizeF) {
                              if (edit)
                                  edit(r);
                          })});
}

// `query` must already be in lower case, since only the row's side is lowered here; the search
// callback does that when it sets m_query. At level 0 "nse" also finds a row by its exchange
// "NSE", while at level 1 only the group name is compared. An empty query returns the rows
// unfiltered, and the order is kept.
QList<Group> GroupPage::filterGroups(const QList<Group>& rows, const QString& query, int level) {
    if (query.isEmpty())
        return rows;
    QList<Group> out;
    for (const Group& row : rows) {
        const bool match =
            row.groupName.toLower().contains(query) || (level == 0 && row.exchange.toLower().contains(query));
        if (match)
            out.append(row);
    }
    return out;
}

// Follows the same rule as filterGroups: the query must come in lower case, an empty one keeps all
// rows, and the rows stay in their order.
QList<GroupSymbol> GroupPage::filterSymbols(const QList<GroupSymbol>& rows, const QString& query) {
    if (query.isEmpty())
        return rows;
    QList<GroupSymbol> out;
    for (const GroupSymbol& row : rows)
        if (row.symbolName.toLower().contains(query))
            out.append(row);
    return out;
}

GroupPage::GroupPage(Services services, QWidget* parent) : QWidget(parent), m_services(std::move(services)) {
    setObjectName(QStringLiteral("groupPage"));
    // The debouncer may call back later, so it holds a guarded pointer that turns null once the
    // page is destroyed.
    QPointer<GroupPage> self(this);
    m_debouncer =
        std::make_unique<SearchInputDebouncer>(SearchInputDebouncer::kDefaultDelay, 2, [self](const QString& q) {
            if (!self)
                return;
            self->m_query = q.toLower();
            self->render();
        });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    m_back = new QPushButton(this);
    m_back->setObjectName(QStringLiteral("groupBack"));
    m_back->setFlat(true);
    column->addWidget(m_back, 0, Qt::AlignLeft);
    auto* toolbar = new QHBoxLayout;
    m_add = new CustomActionButton({.text = QStringLiteral("Add New Group"), .width = 150}, this);
    m_import = new CustomActionButton({.text = QStringLiteral("Import Data"), .width = 130}, this);
    m_download = new CustomActionButton({.text = QStringLiteral("Download CSV"), .width = 140}, this);
    toolbar->addWidget(m_add);
    toolbar->addWidget(m_import);
    toolbar->addWidget(m_download);
    toolbar->addStretch(1);
    const SearchAndCount searchAndCount = addSearchAndCount(toolbar, 240, QStringLiteral("group"), this);
    m_search = searchAndCount.search;
    m_recordCount = searchAndCount.count;
    column->addLayout(toolbar);
    m_placeholder = new QLabel(this);
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setObjectName(QStringLiteral("groupPlaceholder"));
    column->addWidget(m_placeholder, 1);
    ViewDataTableOptions options;
    options.emptyMessage = QStringLiteral("No data found");
    options.stretchColumns = true;
    m_table = new ViewDataTable(std::move(options), this);
    m_table->setObjectName(QStringLiteral("groupTable"));
    column->addWidget(m_table, 1);

    connect(m_back, &QPushButton::clicked, this, [this] { goBack(); });
    connect(m_add, &QAbstractButton::clicked, this, [this] { addGroup(); });
    connect(m_import, &QAbstractButton::clicked, this, [this] { importHere(); });
    connect(m_download, &QAbstractButton::clicked, this, [this] { downloadCsv(); });
    // textEdited fires for typing and not for text set by code, so clearing the field in
    // resetSearch does not start a new search. Return submits the current text directly.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_debouncer->onChanged(text); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { m_debouncer->submit(m_search->text()); });
    // Connected before loadGroups is called below, so the page misses none of the signals that
    // load sends. Messages are handled first, then the table is redrawn from the state left after
    // they are cleared.
    connect(m_services.bloc.get(), &GroupBloc::stateChanged, this, [this] {
        showMessages();
        render();
    });
    // Draws once before the load starts, so the page has its button visibility and placeholder
    // even if the holder does not signal at once.
    render();
    m_services.bloc->loadGroups();
}

GroupPage::~GroupPage() {
    // This destroys the debouncer, unlike the `m_debouncer->reset()` call in resetSearch. It goes
    // first because the guarded pointer in its callback is still set while this body runs.
    m_debouncer.reset();
    if (m_services.bloc)
        m_services.bloc->close();
}

// Counts with the same filters render uses for the rows, so the record label, the placeholder and
// the table agree. A list that has not arrived counts as 0.
int GroupPage::shownRowCount() const {
    const GroupPageState& s = m_services.bloc->state();
    if (m_level == 0)
        return int(filterGroups(s.groups, m_query, 0).size());
    if (m_level == 1)
        return s.exchangeGroups ? int(filterGroups(*s.exchangeGroups, m_query, 1).size()) : 0;
    return s.groupSymbols ? int(filterSymbols(*s.groupSymbols, m_query).size()) : 0;
}

void GroupPage::showMessages() {
    const GroupPageState& s = m_services.bloc->state();
    // Each message once, in the order the holder gave them: the change's outcome, then the
    // exchange's groups, then the group's symbols.
    QList<std::pair<QString, SnackBarTone>> toasts;
    if (s.successMessage)
        toasts.append({*s.successMessage, SnackBarTone::success});
    if (s.errorMessage)
        toasts.append({*s.errorMessage, SnackBarTone::error});
    if (s.exchangeGroupsError)
        toasts.append({*s.exchangeGroupsError, SnackBarTone::error});
    else if (s.groupSymbolsError)
        toasts.append({*s.groupSymbolsError, SnackBarTone::error});
    // Clearing can make the holder signal again, which re-enters this method through stateChanged.
    // The flag stops that inner call here, while the render after it still runs.
    if (toasts.isEmpty() || m_clearingMessages)
        return;
    // Cleared before they are shown: the holder's signals while clearing show nothing twice.
    m_clearingMessages = true;
    // The texts were copied into `toasts` above, so they survive the clearing.
    if (s.successMessage || s.errorMessage)
        m_services.bloc->clearMessages();
    // The state is read again because the clearing above may have changed it.
    const GroupPageState& now = m_services.bloc->state();
    if (now.exchangeGroupsError || now.groupSymbolsError)
        m_services.bloc->clearListError();
    m_clearingMessages = false;
    for (const auto& [message, tone] : toasts)
        AppToast::show(this, {.message = message, .tone = tone});
}

// Empties all three places that hold search text: the field, the debouncer and the applied query.
// If the debouncer kept a pending query, it could filter the next level by text typed on the
// previous one.
void GroupPage::resetSearch() {
    m_search->clear();
    m_debouncer->reset();
    m_query.clear();
}

// The level and ids are set before the load starts, because a signal sent during
// loadExchangeGroups renders by them. The group name and id are cleared so that nothing from an
// earlier group remains.
void GroupPage::enterExchange(const QString& name, const QString& id) {
    resetSearch();
    m_exchangeName = name;
    m_exchangeId = id;
    m_groupName.reset();
    m_groupId.reset();
    m_level = 1;
    render();
    m_services.bloc->loadExchangeGroups(id, name);
}

void GroupPage::openGroup(const Group& row) {
    // The row's own exchange id wins; if it is empty, the exchange the page is in supplies it.
    // Without either, or without a group id, the page stays where it is and only warns.
    const QString exchangeId = !row.exchangeId.isEmpty() ? row.exchangeId : m_exchangeId.value_or(QString());
    if (exchangeId.isEmpty() || row.id.isEmpty()) {
        gpWarn(this, QStringLiteral("Cannot open symbols: missing exchange or group id."));
        return;
    }
    resetSearch();
    m_exchangeId = exchangeId;
    // An empty exchange name in the row keeps the name already known from entering the exchange.
    m_exchangeName = row.exchange.isEmpty() ? m_exchangeName : std::optional<QString>(row.exchange);
    m_groupName = row.groupName;
    m_groupId = row.id;
    m_level = 2;
    render();
    m_services.bloc->loadGroupSymbols(exchangeId, row.id);
}

void GroupPage::goBack() {
    resetSearch();
    // Goes up one level at a time. Leaving a group keeps the exchange name and id, which level 1
    // still needs for its title, edits and deletes. The level changes before the holder is told to
    // clear, so a signal from that call already draws the new level.
    if (m_level == 2) {
        m_level = 1;
        m_groupName.reset();
        m_groupId.reset();
        m_services.bloc->clearGroupSymbolsDetail();
    } else if (m_level == 1) {
        m_level = 0;
        m_exchangeName.reset();
        m_exchangeId.reset();
        m_services.bloc->clearExchangeDetail();
    }
    // Redraws even if the holder sends no signal; at level 0 just the search has been reset.
    render();
}

void GroupPage::addGroup() {
    const GroupPageState& s = m_services.bloc->state();
    if (!s.loaded) {
        gpWarn(this, QStringLiteral("Loading exchanges \u2014 try again in a moment."));
        return;
    }
    // Rows without an exchange id are left out, since the form could not say where to add the
    // group. Inside an exchange the choice is locked to the current one; at level 0 none is
    // preselected.
    QList<GroupExchangeOption> options;
    for (const Group& row : s.groups)
        if (!row.exchangeId.isEmpty())
            options.append({row.exchangeId, row.exchange});
    GroupDialogs::openCreate(m_services.bloc.get(), this, options, m_level == 1,
                             m_level == 1 ? m_exchangeId : std::nullopt);
}

void GroupPage::editGroup(const Group& row) {
    const QString exchangeId = !row.exchangeId.isEmpty() ? row.exchangeId : m_exchangeId.value_or(QString());
    if (exchangeId.isEmpty() || row.id.isEmpty()) {
        gpWarn(this, QStringLiteral("Cannot edit: missing exchange or group id."));
        return;
    }
    // Inside an exchange the dialog also gets the page's exchange id and name as its reload
    // target; at level 0 both are empty.
    const bool inExchange = m_level >= 1;
    GroupDialogs::openEdit(m_services.bloc.get(), this, row, exchangeId, row.exchange,
                           inExchange ? m_exchangeId : std::nullopt, inExchange ? m_exchangeName : std::nullopt);
}

void GroupPage::confirmDelete(const Group& row) {
    const QString groupId = row.id.trimmed();
    if (groupId.isEmpty()) {
        gpWarn(this, QStringLiteral("Cannot delete: missing group id."));
        return;
    }
    // The callback runs after the dialog is answered, when the page may be gone. It therefore
    // holds a guarded pointer and its own copy of the group id, not a reference to the row.
    QPointer<GroupPage> self(this);
    ConfirmActionDialog::show(
        this, QStringLiteral("This action cannot be undone."),
        [self, groupId] {
            if (!self)
                return;
            // Read when the deletion is confirmed, not when the dialog opens. The trimmed id is
            // used for the check and the delete call, and the reopen request carries the exchange
            // as the page holds it.
            const QString exchangeId = self->m_exchangeId.value_or(QString()).trimmed();
            if (exchangeId.isEmpty()) {
                gpWarn(self, QStringLiteral("Cannot delete: missing exchange id."));
                return;
            }
            self->m_services.bloc->deleteGroups(
                exchangeId, {groupId},
                GroupBloc::Reopen{self->m_exchangeId.value_or(QString()), self->m_exchangeName.value_or(QString())});
        },
        QStringLiteral("Are you sure you want to delete this group?"));
}

void GroupPage::importFor(const Group& row) {
    const QString exchangeId = !row.exchangeId.isEmpty() ? row.exchangeId : m_exchangeId.value_or(QString());
    if (exchangeId.isEmpty() || row.id.isEmpty()) {
        gpWarn(this, QStringLiteral("Cannot import: missing exchange or group id."));
        return;
    }
    // The name falls back to the current exchange just as the id does, so the dialog title can
    // still show it when the row has none.
    const QString exchangeName = !row.exchange.isEmpty() ? row.exchange : m_exchangeName.value_or(QString());
    GroupDialogs::openImport(m_services.bloc.get(), this, m_services.picker, exchangeId, row.id, exchangeName,
                             row.groupName);
}

void GroupPage::importHere() {
    // The dialog is tied to a group only when both ids are present and not empty. Otherwise all
    // four values are passed as none, so it never gets an exchange without its group.
    const bool ready = m_level == 2 && m_exchangeId && !m_exchangeId->isEmpty() && m_groupId && !m_groupId->isEmpty();
    if (ready)
        GroupDialogs::openImport(m_services.bloc.get(), this, m_services.picker, m_exchangeId, m_groupId,
                                 m_exchangeName, m_groupName);
    else
        GroupDialogs::openImport(m_services.bloc.get(), this, m_services.picker, std::nullopt, std::nullopt,
                                 std::nullopt, std::nullopt);
}

void GroupPage::downloadCsv() {
    const GroupPageState& s = m_services.bloc->state();
    if (!s.loaded) {
        gpWarn(this, QStringLiteral("Data is still loading."));
        return;
    }
    if (m_level != 2 || !s.groupSymbols) {
        gpWarn(this, QStringLiteral("Open a group\u2019s symbol list first."));
        return;
    }
    if (s.groupSymbols->isEmpty()) {
        gpWarn(this, QStringLiteral("No symbols to export."));
        return;
    }
    // Without a saver a click does nothing, and a click during a running export is ignored, so two
    // exports from this page cannot overlap.
    if (!m_services.saver || m_exporting)
        return;
    // The whole group as loaded, not only the rows the search leaves.
    m_exporting = true;
    // Copied, because the holder's state can change while the save is waiting.
    const QList<GroupSymbol> symbols = *s.groupSymbols;
    const QString name = m_groupName.value_or(QStringLiteral("symbols"));
    const qint64 now = m_services.nowMs ? m_services.nowMs() : QDateTime::currentMSecsSinceEpoch();
    QPointer<GroupPage> self(this);
    // The lambda captures nothing and takes all it needs as by-value parameters. Parameters are
    // kept in the coroutine's frame across co_await, whereas captures would vanish with the lambda
    // object when downloadCsv returns. The saver is a plain pointer, so it must outlive the save.
    auto run = [](QPointer<GroupPage> page, ExportFileSaver* saver, QString groupName, QList<GroupSymbol> rows,
                  qint64 at) -> QCoro::Task<> {
        auto saving = GroupSymbolsCsvExport::saveAndOpen(*saver, groupName, rows, at);
        const Result<bool> saved = co_await saving;
        // The page may have been destroyed during the wait, so it is checked before any member is
        // touched.
        if (!page)
            co_return;
        // Reset before the result is examined, so a failed export does not block the next one.
        page->m_exporting = false;
        if (saved.isFailure())
            AppToast::show(page, {.message = QStringLiteral("Could not export CSV: ") + saved.failure().message(),
                                  .tone = SnackBarTone::error});
        else if (saved.value())
            AppToast::show(page, {.message = QStringLiteral("CSV exported."), .tone = SnackBarTone::success});
    };
    run(self, m_services.saver, name, symbols, now);
}

void GroupPage::render() {
    const GroupPageState& s = m_services.bloc->state();
    m_back->setVisible(m_level > 0);
    // Shows where the user is, for example "← Group Settings (NSE)" at level 1; level 2 shows the
    // group name instead. At level 0 the button is hidden, so its text does not matter.
    m_back->setText(QStringLiteral("\u2190 Group Settings (") +
                    (m_level == 1 ? m_exchangeName : m_groupName).value_or(QString()) + QStringLiteral(")"));
    m_add->setVisible(m_level < 2);
    m_import->setVisible(m_level == 2);
    m_download->setVisible(m_level == 2);
    const int shown = shownRowCount();
    m_recordCount->setText(QStringLiteral("RECORD : ") + QString::number(shown));

    QString placeholder;
    // The first load blocks every level, while the other two flags matter only at their own level.
    // Loading wins over an empty result, so "No groups found" never appears while rows are still
    // on their way.
    if (!s.loaded || (m_level == 1 && s.exchangeGroupsLoading) || (m_level == 2 && s.groupSymbolsLoading))
        placeholder = QStringLiteral("Loading...");
    else if (shown == 0)
        placeholder = m_level == 2 ? QStringLiteral("No symbols found") : QStringLiteral("No groups found");
    m_placeholder->setText(placeholder);
    // A table that hides with the keyboard would drop it to the window's first control: while
    // the placeholder stands in, the keyboard waits on it and comes back with the rows.
    QWidget* focused = QApplication::focusWidget();
    if (!placeholder.isEmpty()) {
        m_placeholder->setVisible(true);
        // Focus is moved only if it sits on the table or one of its children, and it has to happen
        // before the table is hidden. The flag remembers to give it back when rows return.
        if (m_table->isVisible() && focused && (focused == m_table || m_table->isAncestorOf(focused))) {
            m_keysWaitForRows = true;
            m_placeholder->setFocus(Qt::OtherFocusReason);
        }
        m_table->setVisible(false);
        return;
    }
    m_table->setVisible(true);
    if (m_keysWaitForRows) {
        m_keysWaitForRows = false;
        // If the user has moved to another control in the meantime, such as the search field, that
        // control keeps the keyboard.
        if (!focused || focused == m_placeholder)
            m_table->setFocus(Qt::OtherFocusReason);
    }
    // Hidden only after the focus has gone back to the table; hiding it while it still had the
    // keyboard would let Qt pass the focus elsewhere.
    m_placeholder->setVisible(false);

    // Columns are set only when the level differs from the one last drawn, not on each search or
    // reload. The placeholder path returns earlier, so new columns wait until there are rows to
    // show. Only the headings are used here, hence the empty actions and group name.
    if (m_shownLevel != m_level) {
        m_shownLevel = m_level;
        m_table->setColumns(m_level == 2 ? groupSymbolColumns(QString(), {}).columns()
                                         : groupColumns(m_level, {}).columns());
    }
    // Each render that reaches the table passes a higher number along with its rows.
    ++m_generation;
    QPointer<GroupPage> self(this);
    if (m_level == 2) {
        const QString groupName = m_groupName.value_or(QString());
        const TableColumnDescriptions<GroupSymbol> columns =
            groupSymbolColumns(groupName, {.editSymbol = [self](const GroupSymbol& r) {
                                   if (self)
                                       GroupDialogs::openEditSymbol(self->m_services.bloc.get(), self, r);
                               }});
        TableRows<GroupSymbol>::Functions f;
        f.rowKey = [](const GroupSymbol& r) { return r.id; };
        // `columns` is captured by value because the row functions live on in the table's shared
        // rows after render has returned.
        f.cellBuilder = [columns](const GroupSymbol& r, const ViewTableColumn& c) { return columns.cell(r, c); };
        f.sortValue = [columns](const GroupSymbol& r, const QString& id) { return columns.sortKey(r, id); };
        const QList<GroupSymbol> rows = filterSymbols(s.groupSymbols.value_or(QList<GroupSymbol>()), m_query);
        m_table->setRows(
            std::make_shared<TableRows<GroupSymbol>>(std::vector<GroupSymbol>(rows.begin(), rows.end()), std::move(f)),
            m_generation);
        return;
    }
    const int level = m_level;
    // Turns a page method into a row callback that does nothing once the page is gone. The method
    // pointer is called through `self.data()` because ->* needs the raw pointer.
    const auto whileShown = [self](void (GroupPage::*act)(const Group&)) {
        return [self, act](const Group& r) {
            if (self)
                (self.data()->*act)(r);
        };
    };
    const TableColumnDescriptions<Group> columns =
        groupColumns(level, {.enterExchange =
                                 [self](const Group& r) {
                                     if (self)
                                         self->enterExchange(r.exchange, r.id);
                                 },
                             .openGroup = whileShown(&GroupPage::openGroup),
                             .importFor = whileShown(&GroupPage::importFor),
                             .editGroup = whileShown(&GroupPage::editGroup),
                             .confirmDelete = whileShown(&GroupPage::confirmDelete)});
    TableRows<Group>::Functions f;
    f.rowKey = [](const Group& r) { return r.id; };
    f.cellBuilder = [columns](const Group& r, const ViewTableColumn& c) { return columns.cell(r, c); };
    f.sortValue = [columns](const Group& r, const QString& id) { return columns.sortKey(r, id); };
    // At level 1 a list that has not arrived is treated as empty, and the same query and level as
    // in shownRowCount are applied to it.
    const QList<Group> source = level == 0 ? s.groups : s.exchangeGroups.value_or(QList<Group>());
    const QList<Group> rows = filterGroups(source, m_query, level);
    m_table->setRows(std::make_shared<TableRows<Group>>(std::vector<Group>(rows.begin(), rows.end()), std::move(f)),
                     m_generation);
}

} // namespace brakenvale::trade_settings
