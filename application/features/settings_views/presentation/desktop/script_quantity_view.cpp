/*
 * A filter bar picks an exchange and, unless the user is a client, a group; the quantities found
 * for them open in a dialog rather than on the page. User choices go to the bloc as events, and
 * each state it reports runs render() for the bar and then react() for toasts and results. react()
 * passes rows to the dialog holder, whose content widget listens for changes and redraws from the
 * held data. The view keeps two things the bloc's state may lack at a given moment: the group
 * picked locally and the last filters seen.
 */
#include "features/settings_views/presentation/desktop/script_quantity_view.h"

#include "core/utils/while_alive.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/app_toast.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/table/cell_content.h"
#include "core/widgets/desktop/table/table_column_description.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "features/settings_views/presentation/desktop/identity_dialog_content.h"
#include "features/settings_views/presentation/desktop/settings_view_columns.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale::settings_views {

namespace {

// Compares with scriptQuantityNamesMatch rather than plain equality, so the check in view()
// accepts whatever that function treats as the same name. An empty list matches nothing.
bool sqvAmong(const QStringList& names, const QString& name) {
    for (const QString& candidate : names)
        if (scriptQuantityNamesMatch(candidate, name))
            return true;
    return false;
}

// The dialog's content: the exchange and group boxes, the record count (not for a client) and
// the table. Rebuilt when the pair changes; new rows of the same pair replace the table's rows.
class ScriptQuantityDialogContent : public IdentityDialogContent<ScriptQuantityDialogData> {
public:
    // The holder already has data when the content is made, so it is presented once here; the
    // connection covers later changes. Both go through the base class's present(), which relies on
    // the three overrides below.
    ScriptQuantityDialogContent(std::shared_ptr<ScriptQuantityDialogHolder> holder, QWidget* parent = nullptr)
        : IdentityDialogContent(parent), m_holder(std::move(holder)) {
        setObjectName(QStringLiteral("scriptQuantityDialogContent"));
        QObject::connect(m_holder.get(), &ScriptQuantityDialogHolder::changed, this,
                         [this] { present(m_holder->data()); });
        present(m_holder->data());
    }

private:
    // The widgets belong to the body being replaced, so the pointers to them must not outlive it.
    // Clearing m_count also matters when the next build is for a client, which creates no count:
    // fill() tests the pointer.
    void forget() override {
        m_table = nullptr;
        m_count = nullptr;
    }

    void build(QWidget* body, QVBoxLayout* column, const ScriptQuantityDialogData& data) override {
        auto* boxes = new QHBoxLayout;
        auto box = [body](const QString& caption, const QString& value, const char* name) {
            auto* label = new QLabel(caption + QStringLiteral("\n") + value, body);
            label->setObjectName(QLatin1String(name));
            // Exchange and group names are data, so plain text keeps characters such as < from
            // being read as markup. The line break between caption and value still works.
            label->setTextFormat(Qt::PlainText);
            return label;
        };
        boxes->addWidget(box(QStringLiteral("Exchange"), data.exchange, "scriptQuantityExchangeBox"), 1);
        boxes->addWidget(box(QStringLiteral("Group"), data.group, "scriptQuantityGroupBox"), 1);
        column->addLayout(boxes);
        // For a client m_count stays null, and fill() skips the count.
        if (!data.isClient) {
            m_count = new ViewRecordCount(data.totalRecords, QStringLiteral("RECORD"), body);
            m_count->setObjectName(QStringLiteral("scriptQuantityRecordCount"));
            column->addWidget(m_count, 0, Qt::AlignLeft);
        }
        ViewDataTableOptions options;
        options.emptyMessage = QStringLiteral("No script quantities found");
        options.initialSortColumn = QStringLiteral("symbol");
        options.sortAscending = true;
        m_table = new ViewDataTable(std::move(options), body);
        m_table->setObjectName(QStringLiteral("scriptQuantityTable"));
        column->addWidget(m_table, 1);
    }

    // Runs against the widgets made by build(), so m_table must exist by then. It replaces columns
    // and rows together, because the columns are worked out from the rows themselves.
    void fill(const ScriptQuantityDialogData& data) override {
        if (m_count)
            m_count->setCount(data.totalRecords);
        const TableColumnDescriptions<ScriptQuantity> columns = scriptQuantityColumns(data.rows);
        m_table->setColumns(columns.columns());
        TableRows<ScriptQuantity>::Functions f;
        f.rowKey = [](const ScriptQuantity& r) { return r.symbol; };
        // The column descriptions are captured by value because the row source keeps these
        // functions after fill() has returned and its local copy is gone.
        f.cellBuilder = [columns](const ScriptQuantity& r, const ViewTableColumn& c) { return columns.cell(r, c); };
        f.sortValue = [columns](const ScriptQuantity& r, const QString& id) { return columns.sortKey(r, id); };
        auto rows = std::make_shared<TableRows<ScriptQuantity>>(
            std::vector<ScriptQuantity>(data.rows.begin(), data.rows.end()), std::move(f));
        // The number grows with every fill and is not reset by forget(), so no two row sets from
        // this content share a generation: the first gets 1, the next 2, even across a rebuild.
        m_table->setRows(rows, ++m_generation);
    }

    std::shared_ptr<ScriptQuantityDialogHolder> m_holder;
    ViewDataTable* m_table = nullptr;
    ViewRecordCount* m_count = nullptr;
    quint64 m_generation = 0;
};

} // namespace

// Gives the titles in the order the dialog's table uses, since both come from
// scriptQuantityColumns. The rows are needed because the columns are derived from them.
QList<QString> scriptQuantityColumnTitles(const QList<ScriptQuantity>& rows) {
    QList<QString> titles;
    for (const ViewTableColumn& column : scriptQuantityColumns(rows).columns())
        titles.append(column.label);
    return titles;
}

// When hold() returns false the call ends without opening anything; content already on screen
// follows the holder's changed signal instead. Otherwise a new dialog is set up around this
// holder.
void ScriptQuantityDialogHolder::showOrUpdate(QWidget* context, ScriptQuantityDialogData data) {
    if (!hold(std::move(data)))
        return;
    CommonDialogOptions options;
    options.title = QStringLiteral("Script Quantity");
    options.width = 700;
    options.height = 750;
    options.showButtons = false;
    options.scrollable = false;
    options.duplicateKey = QStringLiteral("script_quantity");
    options.preventDuplicate = true;
    QPointer<ScriptQuantityDialogHolder> self(this);
    options.contentBuilder = [self](std::function<void()>) -> QWidget* {
        // The builder holds only a weak pointer, so if the holder has been destroyed by the time
        // it runs, the dialog gets an empty widget.
        if (!self)
            return new QWidget;
        // The deleter does nothing: the content borrows the holder and must never free it. After
        // construction the content reaches the holder only from the holder's own signal.
        auto* content =
            new ScriptQuantityDialogContent(std::shared_ptr<ScriptQuantityDialogHolder>(self.data(), [](auto*) {}));
        // Closing the dialog forgets its data.
        QObject::connect(content, &QObject::destroyed, self.data(), [self] {
            if (!self)
                return;
            self->m_open = false;
            self->m_data.reset();
        });
        return content;
    };
    CommonDialog::show(context, std::move(options));
}

ScriptQuantityView::ScriptQuantityView(std::shared_ptr<ScriptQuantityBloc> bloc,
                                       std::shared_ptr<ScriptQuantityDialogHolder> dialog,
                                       ScriptQuantityFilterContext context, bool isClient, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_dialog(std::move(dialog)), m_context(std::move(context)),
      m_client(isClient) {
    setObjectName(QStringLiteral("scriptQuantityView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(10);
    auto* barWidget = new QWidget(this);
    barWidget->setObjectName(QStringLiteral("scriptQuantityFilterBar"));
    auto* bar = new QHBoxLayout(barWidget);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(10);
    m_exchange = new AppDropdown(
        {.hint = QStringLiteral("Exchange"), .width = 230, .height = 35, .label = QStringLiteral("Exchange")},
        barWidget);
    m_exchange->setObjectName(QStringLiteral("scriptQuantityExchange"));
    bar->addWidget(m_exchange, 0, Qt::AlignBottom);
    // For a client m_group stays null, so code touching it has to test the pointer, as render()
    // does.
    if (!m_client) {
        m_group = new AppDropdown(
            {.hint = QStringLiteral("Group Name"), .width = 230, .height = 35, .label = QStringLiteral("Group Name")},
            barWidget);
        m_group->setObjectName(QStringLiteral("scriptQuantityGroup"));
        bar->addWidget(m_group, 0, Qt::AlignBottom);
        connect(m_group, &AppDropdown::changed, this, [this](const QString& value) {
            const ScriptQuantityFilters* s = shownFilters();
            // m_rendering filters out change signals raised while render() fills the box, so that
            // they are not taken for a user's choice. The pick is stored locally and sends no
            // event; it reaches the bloc when View is pressed.
            if (m_rendering || !s || !s->selectedExchange || value.trimmed().isEmpty())
                return;
            m_localGroup = value;
        });
    }
    QPointer<ScriptQuantityView> self(this);
    m_buttons = new ViewResetButtons({.onReset =
                                          [self] {
                                              if (!self)
                                                  return;
                                              // The local pick has to go as well, because render()
                                              // prefers it over the group in the state and would
                                              // keep showing it after the reset.
                                              self->m_localGroup.reset();
                                              self->m_bloc->add(ScriptQuantityResetFiltersEvent{});
                                          },
                                      .onView = whileAlive(this, &ScriptQuantityView::view)},
                                     barWidget);
    bar->addWidget(m_buttons, 0, Qt::AlignBottom);
    bar->addStretch(1);
    column->addWidget(barWidget);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("scriptQuantityHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setTextFormat(Qt::PlainText);
    column->addWidget(m_hint, 1);

    connect(m_exchange, &AppDropdown::changed, this, [this](const QString& value) {
        const ScriptQuantityFilters* s = shownFilters();
        if (m_rendering || !s || s->isLoadingGroups || value.trimmed().isEmpty())
            return;
        // A group picked under the previous exchange says nothing about the new one, so it is
        // dropped before the event goes out. A client has no group box and just updates the
        // filter; others have the groups loaded.
        m_localGroup.reset();
        if (m_client)
            m_bloc->add(UpdateScriptQuantityFilterEvent{value});
        else
            m_bloc->add(ScriptQuantityLoadGroupsEvent{value});
    });
    // render() goes first so that the bar and m_lastFilters are up to date before react() opens a
    // dialog or toast.
    connect(m_bloc.get(), &ScriptQuantityBloc::stateChanged, this, [this] {
        render();
        react();
    });
    render();
    // After the first frame, when the page is still there.
    QTimer::singleShot(0, this, [this] { m_bloc->add(LoadFiltersEvent{m_context}); });
}

// Prefers the filters in the current state and falls back to the last ones seen, so the bar keeps
// its contents while a state carries rows or an error instead. Returns null until filters have
// arrived once. Use the pointer at once: it refers to storage that a later state replaces.
const ScriptQuantityFilters* ScriptQuantityView::shownFilters() const {
    if (const std::optional<ScriptQuantityFilters>& s = m_bloc->state().filters)
        return &*s;
    return m_lastFilters ? &*m_lastFilters : nullptr;
}

void ScriptQuantityView::render() {
    m_rendering = true;
    const ScriptQuantityState& state = m_bloc->state();
    if (const std::optional<ScriptQuantityFilters>& s = state.filters) {
        // A group in the state overrides the local pick if it is non-empty and listed. With "A"
        // picked locally and a state selecting "B" from A and B, the pick becomes "B"; if the
        // state selects none, "A" stays.
        if (s->selectedGroup && !s->selectedGroup->isEmpty() && s->groups.contains(*s->selectedGroup) &&
            m_localGroup != s->selectedGroup)
            m_localGroup = s->selectedGroup;
        m_lastFilters = *s;
    }
    const ScriptQuantityFilters* s = shownFilters();
    // Loading flags count only when they come from the current state. If the last filters had
    // isLoadingQuantities set and the next state carries rows without filters, the remembered flag
    // is still true, yet the hint must stop saying it is loading. Testing state.filters first also
    // guarantees that s is not null.
    const bool loading = state.status == LoadStatus::initial ||
                         (state.filters && (s->isLoadingFilters || s->isLoadingGroups || s->isLoadingQuantities));
    m_hint->setText(loading    ? QStringLiteral("Loading…")
                    : m_client ? QStringLiteral("Select Exchange to see script quantities")
                               : QStringLiteral("Select Exchange and Group, then click View to see script quantities"));
    if (s) {
        m_exchange->setItems(s->exchanges);
        m_exchange->setValue(s->selectedExchange);
        m_exchange->setEnabled(!s->isLoadingGroups);
        if (m_group) {
            m_group->setItems(s->selectedExchange ? s->groups : QStringList());
            m_group->setValue(m_localGroup ? m_localGroup : s->selectedGroup);
            m_group->setEnabled(!s->isLoadingGroups && s->selectedExchange.has_value());
        }
        m_buttons->setLoading(s->isLoadingQuantities && state.filters.has_value());
    }
    m_rendering = false;
}

void ScriptQuantityView::react() {
    // A copy, not a reference: rows points into it and must stay valid even if the bloc's state
    // changes during the calls below.
    const ScriptQuantityState state = m_bloc->state();
    if (state.status == LoadStatus::failure) {
        AppToast::show(this, {.message = state.errorMessage.value_or(QString()), .tone = SnackBarTone::error});
        return;
    }
    const std::optional<ScriptQuantityRows>& rows = state.rows;
    if (!rows)
        return;
    m_dialog->showOrUpdate(this, ScriptQuantityDialogData{rows->quantities, rows->selectedExchange, rows->selectedGroup,
                                                          rows->totalRecords, m_client});
    const QString exchange = rows->selectedExchange;
    const QString group = rows->selectedGroup;
    // The filter bar comes back to the choices that produced the rows; not once the page is gone.
    QTimer::singleShot(100, this, [this, exchange, group] {
        m_bloc->add(RestoreFiltersEvent{exchange, group, m_context});
    });
}

void ScriptQuantityView::view() {
    const ScriptQuantityFilters* s = shownFilters();
    // Ignores the press before filters have arrived and while a request is running, so repeated
    // clicks do not queue further loads.
    if (!s || m_buttons->isLoading())
        return;
    auto refuse = [this](const char* message) {
        AppToast::show(this, {.message = QString::fromUtf8(message), .tone = SnackBarTone::error});
    };
    const QString exchange = s->selectedExchange.value_or(QString());
    if (m_client) {
        if (exchange.trimmed().isEmpty())
            return refuse("Please select Exchange");
        if (!sqvAmong(s->exchanges, exchange))
            return refuse("Selected exchange is not allowed");
        // A client cannot choose a group, so the exchange's default group is used. This check also
        // makes the dereference below valid.
        if (s->defaultGroup.value_or(QString()).isEmpty())
            return refuse("No allowed group found for selected exchange");
        m_bloc->add(LoadScriptQuantitiesEvent{exchange, *s->defaultGroup});
        return;
    }
    // The local pick wins, then the state's group, then an empty string, which the next check
    // refuses. This is the same preference render() uses, so the group requested is the one the
    // box shows.
    const QString group = m_localGroup.value_or(s->selectedGroup.value_or(QString()));
    if (exchange.isEmpty() || group.isEmpty())
        return refuse("Please select both Exchange and Group");
    if (!sqvAmong(s->exchanges, exchange))
        return refuse("Selected exchange is not allowed");
    if (!sqvAmong(s->groups, group))
        return refuse("Selected group is not allowed");
    m_bloc->add(LoadScriptQuantitiesEvent{exchange, group});
}

} // namespace brakenvale::settings_views
