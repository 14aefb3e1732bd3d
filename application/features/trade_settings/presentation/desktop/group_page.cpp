#include "features/trade_settings/presentation/desktop/group_page.h"

#include "core/utils/search_debouncer.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/search_input_field.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "features/trade_settings/presentation/desktop/group_dialogs.h"
#include "features/trade_settings/presentation/group_bloc.h"
#include "features/trade_settings/presentation/group_symbols_csv_export.h"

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

ViewTableColumn gpColumn(const char* key, const char* title, double width, bool sortable = true) {
    ViewTableColumn c{.id = QLatin1String(key), .label = QLatin1String(title), .width = width, .sortable = sortable};
    static const QStringList centred{QStringLiteral("count"),      QStringLiteral("lotSize"),
                                     QStringLiteral("lotMax"),     QStringLiteral("maxQty"),
                                     QStringLiteral("breakupQty"), QStringLiteral("breakUpLot")};
    c.alignment = centred.contains(c.id) ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
    return c;
}

QList<ViewTableColumn> gpColumns(int level) {
    if (level == 0)
        return {gpColumn("exchange", "EXCHANGE", 120),    gpColumn("groups_summary", "GROUP NAME", 350),
                gpColumn("count", "COUNT", 100),          gpColumn("updatedOn", "UPDATED ON", 250),
                gpColumn("updatedBy", "UPDATED BY", 150), gpColumn("createdBy", "CREATED BY", 150)};
    if (level == 1)
        return {gpColumn("groupName", "GROUP NAME", 150),       gpColumn("updatedOn", "UPDATED ON", 250),
                gpColumn("updatedBy", "UPDATED BY", 120),       gpColumn("createdBy", "CREATED BY", 120),
                gpColumn("defaultGroup", "DEFAULT GROUP", 120), gpColumn("import", "IMPORT", 120, false),
                gpColumn("action", "ACTION", 110, false)};
    return {gpColumn("groupName", "GROUP NAME", 140),    gpColumn("symbol", "SYMBOL", 160),
            gpColumn("lotSize", "LOT SIZE", 90),         gpColumn("lotMax", "LOT MAX", 90),
            gpColumn("maxQty", "MAX QUANTITY", 120),     gpColumn("breakupQty", "BREAK QUANTITY", 120),
            gpColumn("breakUpLot", "BREAK UP LOT", 110), gpColumn("updatedOn", "UPDATED ON", 250),
            gpColumn("updatedBy", "UPDATED BY", 110),    gpColumn("action", "ACTION", 72, false)};
}

qint64 gpDigitsOf(const QString& text) {
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits.append(c);
    return digits.toLongLong();
}

} // namespace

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
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_debouncer->onChanged(text); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { m_debouncer->submit(m_search->text()); });
    connect(m_services.bloc.get(), &GroupBloc::stateChanged, this, [this] {
        showMessages();
        render();
    });
    render();
    m_services.bloc->loadGroups();
}

GroupPage::~GroupPage() {
    m_debouncer.reset();
    if (m_services.bloc)
        m_services.bloc->close();
}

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
    if (toasts.isEmpty() || m_clearingMessages)
        return;
    // Cleared before they are shown: the holder's signals while clearing show nothing twice.
    m_clearingMessages = true;
    if (s.successMessage || s.errorMessage)
        m_services.bloc->clearMessages();
    const GroupPageState& now = m_services.bloc->state();
    if (now.exchangeGroupsError || now.groupSymbolsError)
        m_services.bloc->clearListError();
    m_clearingMessages = false;
    for (const auto& [message, tone] : toasts)
        AppToast::show(this, {.message = message, .tone = tone});
}

void GroupPage::resetSearch() {
    m_search->clear();
    m_debouncer->reset();
    m_query.clear();
}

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
    const QString exchangeId = !row.exchangeId.isEmpty() ? row.exchangeId : m_exchangeId.value_or(QString());
    if (exchangeId.isEmpty() || row.id.isEmpty()) {
        gpWarn(this, QStringLiteral("Cannot open symbols: missing exchange or group id."));
        return;
    }
    resetSearch();
    m_exchangeId = exchangeId;
    m_exchangeName = row.exchange.isEmpty() ? m_exchangeName : std::optional<QString>(row.exchange);
    m_groupName = row.groupName;
    m_groupId = row.id;
    m_level = 2;
    render();
    m_services.bloc->loadGroupSymbols(exchangeId, row.id);
}

void GroupPage::goBack() {
    resetSearch();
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
    render();
}

void GroupPage::addGroup() {
    const GroupPageState& s = m_services.bloc->state();
    if (!s.loaded) {
        gpWarn(this, QStringLiteral("Loading exchanges \u2014 try again in a moment."));
        return;
    }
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
    QPointer<GroupPage> self(this);
    ConfirmActionDialog::show(
        this, QStringLiteral("This action cannot be undone."),
        [self, groupId] {
            if (!self)
                return;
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
    const QString exchangeName = !row.exchange.isEmpty() ? row.exchange : m_exchangeName.value_or(QString());
    GroupDialogs::openImport(m_services.bloc.get(), this, m_services.picker, exchangeId, row.id, exchangeName,
                             row.groupName);
}

void GroupPage::importHere() {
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
    if (!m_services.saver || m_exporting)
        return;
    // The whole group as loaded, not only the rows the search leaves.
    m_exporting = true;
    const QList<GroupSymbol> symbols = *s.groupSymbols;
    const QString name = m_groupName.value_or(QStringLiteral("symbols"));
    const qint64 now = m_services.nowMs ? m_services.nowMs() : QDateTime::currentMSecsSinceEpoch();
    QPointer<GroupPage> self(this);
    auto run = [](QPointer<GroupPage> page, ExportFileSaver* saver, QString groupName, QList<GroupSymbol> rows,
                  qint64 at) -> QCoro::Task<> {
        auto saving = GroupSymbolsCsvExport::saveAndOpen(*saver, groupName, rows, at);
        const Result<bool> saved = co_await saving;
        if (!page)
            co_return;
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
    m_back->setText(QStringLiteral("\u2190 Group Settings (") +
                    (m_level == 1 ? m_exchangeName : m_groupName).value_or(QString()) + QStringLiteral(")"));
    m_add->setVisible(m_level < 2);
    m_import->setVisible(m_level == 2);
    m_download->setVisible(m_level == 2);
    const int shown = shownRowCount();
    m_recordCount->setText(QStringLiteral("RECORD : ") + QString::number(shown));

    QString placeholder;
    if (!s.loaded || (m_level == 1 && s.exchangeGroupsLoading) || (m_level == 2 && s.groupSymbolsLoading))
        placeholder = QStringLiteral("Loading...");
    else if (shown == 0)
        placeholder = m_level == 2 ? QStringLiteral("No symbols found") : QStringLiteral("No groups found");
    m_placeholder->setText(placeholder);
    m_placeholder->setVisible(!placeholder.isEmpty());
    m_table->setVisible(placeholder.isEmpty());
    if (!placeholder.isEmpty())
        return;

    if (m_shownLevel != m_level) {
        m_shownLevel = m_level;
        m_table->setColumns(gpColumns(m_level));
    }
    ++m_generation;
    QPointer<GroupPage> self(this);
    if (m_level == 2) {
        const QString groupName = m_groupName.value_or(QString());
        TableRows<GroupSymbol>::Functions f;
        f.rowKey = [](const GroupSymbol& r) { return r.id; };
        f.cellBuilder = [self, groupName](const GroupSymbol& r, const ViewTableColumn& c) -> CellContent {
            const QString& k = c.id;
            CellContent cell;
            if (k == u"action") {
                cell = CellContent::textCell(QStringLiteral("Edit"));
                cell.onTapAt = [self, r](QPointF, QSizeF) {
                    if (self)
                        GroupDialogs::openEditSymbol(self->m_services.bloc.get(), self, r);
                };
            } else if (k == u"groupName") {
                cell = CellContent::textCell(groupName);
            } else if (k == u"symbol") {
                cell =
                    CellContent::textCell(r.symbolTitle.trimmed().isEmpty() ? r.symbolName : r.symbolTitle.trimmed());
            } else if (k == u"lotSize") {
                cell = CellContent::textCell(QString::number(r.lotSize));
            } else if (k == u"lotMax") {
                cell = CellContent::textCell(QString::number(r.lotMax));
            } else if (k == u"maxQty") {
                cell = CellContent::textCell(QString::number(r.quantityMax));
            } else if (k == u"breakupQty") {
                cell = CellContent::textCell(QString::number(r.breakQuantity));
            } else if (k == u"breakUpLot") {
                cell = CellContent::textCell(QString::number(r.breakUpLot));
            } else if (k == u"updatedOn") {
                cell = CellContent::textCell(r.updatedOn);
            } else if (k == u"updatedBy") {
                cell = CellContent::textCell(r.updatedBy);
            }
            cell.alignment = c.alignment;
            return cell;
        };
        f.sortValue = [](const GroupSymbol& r, const QString& k) -> SortValue {
            if (k == u"lotSize")
                return r.lotSize;
            if (k == u"lotMax")
                return r.lotMax;
            if (k == u"maxQty")
                return r.quantityMax;
            if (k == u"breakupQty")
                return r.breakQuantity;
            if (k == u"breakUpLot")
                return r.breakUpLot;
            if (k == u"symbol")
                return (r.symbolTitle.trimmed().isEmpty() ? r.symbolName : r.symbolTitle.trimmed()).toLower();
            if (k == u"updatedOn")
                return r.updatedOn.toLower();
            if (k == u"updatedBy")
                return r.updatedBy.toLower();
            return QString();
        };
        const QList<GroupSymbol> rows = filterSymbols(s.groupSymbols.value_or(QList<GroupSymbol>()), m_query);
        m_table->setRows(
            std::make_shared<TableRows<GroupSymbol>>(std::vector<GroupSymbol>(rows.begin(), rows.end()), std::move(f)),
            m_generation);
        return;
    }
    const int level = m_level;
    TableRows<Group>::Functions f;
    f.rowKey = [](const Group& r) { return r.id; };
    auto text = [level](const Group& r, const QString& k) -> QString {
        if (k == u"exchange")
            return r.exchange;
        if (k == u"groups_summary" || k == u"groupName")
            return r.groupName;
        if (k == u"count")
            return r.count;
        if (k == u"updatedOn")
            return r.updatedOn;
        if (k == u"updatedBy")
            return r.updatedBy;
        if (k == u"createdBy")
            return r.createdBy;
        if (k == u"defaultGroup")
            return level == 1 ? (r.isDefault ? QStringLiteral("Yes") : QStringLiteral("No")) : QString();
        return {};
    };
    f.cellBuilder = [self, level, text](const Group& r, const ViewTableColumn& c) -> CellContent {
        const QString& k = c.id;
        CellContent cell;
        if (k == u"exchange" && level == 0) {
            cell = CellContent::linkCell(r.exchange, [self, r] {
                if (self)
                    self->enterExchange(r.exchange, r.id);
            });
        } else if (k == u"groupName" && level == 1) {
            cell = CellContent::linkCell(r.groupName, [self, r] {
                if (self)
                    self->openGroup(r);
            });
        } else if (k == u"import") {
            cell = CellContent::linkCell(QStringLiteral("Choose File"), [self, r] {
                if (self)
                    self->importFor(r);
            });
        } else if (k == u"action") {
            // Edit on the left half, delete on the right.
            cell = CellContent::textCell(QStringLiteral("Edit   Delete"));
            cell.onTapAt = [self, r](QPointF at, QSizeF size) {
                if (!self)
                    return;
                if (at.x() < size.width() / 2)
                    self->editGroup(r);
                else
                    self->confirmDelete(r);
            };
        } else {
            cell = CellContent::textCell(text(r, k));
        }
        cell.alignment = c.alignment;
        return cell;
    };
    f.sortValue = [text](const Group& r, const QString& k) -> SortValue {
        if (k == u"count")
            return gpDigitsOf(r.count);
        if (k == u"defaultGroup")
            return qint64(r.isDefault ? 1 : 0);
        return text(r, k).toLower();
    };
    const QList<Group> source = level == 0 ? s.groups : s.exchangeGroups.value_or(QList<Group>());
    const QList<Group> rows = filterGroups(source, m_query, level);
    m_table->setRows(std::make_shared<TableRows<Group>>(std::vector<Group>(rows.begin(), rows.end()), std::move(f)),
                     m_generation);
}

} // namespace brakenvale::trade_settings
