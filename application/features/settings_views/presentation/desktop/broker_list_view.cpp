/*
 * Shows the table of brokers and, in a dialog, the clients of one broker, both drawn from the same
 * BrokerListBloc. Each widget renders once when built and again on every stateChanged, while its
 * choices and buttons add events whose results come back as a new state. Rows go to a table as a
 * fresh TableRows with a rising generation number. Callbacks handed to tables and buttons hold a
 * QPointer to their widget and test it, since they may be called after it is gone.
 */
#include "features/settings_views/presentation/desktop/broker_list_view.h"

#include "core/utils/decimal_amount.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/table/table_column_description.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "features/settings_views/presentation/desktop/settings_view_columns.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace brakenvale::settings_views {

namespace {

// The client dialog's content: the period choice and the clients of its broker.
class BrokerClientsContent final : public QWidget {
public:
    // The content shares ownership of the bloc, so the bloc lives at least as long as the open
    // dialog.
    BrokerClientsContent(std::shared_ptr<BrokerListBloc> bloc, qint64 brokerId, ClientBreakdownOpener openBreakdown)
        : m_bloc(std::move(bloc)), m_brokerId(brokerId), m_openBreakdown(std::move(openBreakdown)) {
        setObjectName(QStringLiteral("brokerClientsContent"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 12);
        m_period = new AppDropdown({.hint = QStringLiteral("Settlement Period"), .width = 260, .height = 35}, this);
        m_period->setObjectName(QStringLiteral("brokerClientsPeriod"));
        column->addWidget(m_period, 0, Qt::AlignLeft);
        m_count = new ViewRecordCount(0, QStringLiteral("RECORD"), this);
        column->addWidget(m_count, 0, Qt::AlignLeft);
        m_placeholder = new QLabel(this);
        m_placeholder->setAlignment(Qt::AlignCenter);
        column->addWidget(m_placeholder, 1);
        ViewDataTableOptions options;
        options.emptyMessage = QStringLiteral("No data found");
        m_table = new ViewDataTable(std::move(options), this);
        m_table->setObjectName(QStringLiteral("brokerClientsTable"));
        // Only the headings matter here. render() builds the descriptions again with the action
        // that opens a breakdown.
        m_table->setColumns(brokerClientColumns().columns());
        column->addWidget(m_table, 1);
        m_total = new QLabel(this);
        m_total->setObjectName(QStringLiteral("brokerClientsTotal"));
        m_total->setTextFormat(Qt::PlainText);
        column->addWidget(m_total, 0, Qt::AlignRight);
        // The dropdown reports just a label, so the period is found by comparing labels, and the
        // first match wins. Without a clients context there is nothing to choose from and the
        // change is ignored.
        connect(m_period, &AppDropdown::changed, this, [this](const QString& label) {
            const BrokerClientsContext* context = BrokerListBloc::clientsContext(m_bloc->state());
            if (!context)
                return;
            for (const SettlementPeriod& period : context->settlementPeriods)
                if (period.dateRangeLabel() == label) {
                    m_bloc->add(SelectBrokerClientsPeriodEvent{period.settlementPeriodId});
                    return;
                }
        });
        connect(m_bloc.get(), &BrokerListBloc::stateChanged, this, [this] { render(); });
        render();
    }

private:
    void render() {
        const BrokerListState& state = m_bloc->state();
        const BrokerClientsContext* context = BrokerListBloc::clientsContext(state);
        QStringList labels;
        std::optional<QString> shown;
        if (context) {
            for (const SettlementPeriod& period : context->settlementPeriods)
                labels.append(period.dateRangeLabel());
            // A selected id that is not in the list falls back to the first period: with periods 7
            // and 8 and a selected id of 9, the label of 7 is shown. With no selected id the
            // choice stays empty.
            if (context->selectedSettlementPeriodId && !context->settlementPeriods.isEmpty()) {
                shown = context->settlementPeriods.first().dateRangeLabel();
                for (const SettlementPeriod& period : context->settlementPeriods)
                    if (period.settlementPeriodId == *context->selectedSettlementPeriodId)
                        shown = period.dateRangeLabel();
            }
        }
        {
            // Blocked while the dropdown is filled, so that filling it is not taken for a user's
            // choice, which would add a period event and load again.
            const QSignalBlocker quiet(m_period);
            m_period->setItems(labels);
            m_period->setValue(shown);
        }
        const BrokerClientsPart* loaded =
            state.clientsPart && state.clientsPart->status == LoadStatus::loaded ? &*state.clientsPart : nullptr;
        // The bloc is shared, so the loaded clients may belong to another broker. A dialog for
        // broker 3 keeps its loading text while the state holds the clients of broker 5.
        const bool mine = loaded && loaded->context.brokerId == m_brokerId;
        const QString placeholder = state.clientsPart && state.clientsPart->status == LoadStatus::failure
                                        ? QStringLiteral("Nothing to show yet")
                                        : (mine ? QString() : QStringLiteral("Loading..."));
        m_placeholder->setText(placeholder);
        m_placeholder->setVisible(!placeholder.isEmpty());
        m_table->setVisible(mine);
        m_count->setVisible(mine);
        m_total->setVisible(mine);
        // The pointer in loaded is not null past this point. The table is already hidden on the
        // early return, so its former rows need no clearing.
        if (!mine)
            return;
        double sum = 0;
        for (const BrokerClient& client : loaded->clients)
            sum += client.fee;
        // The loaded total counts when it is above zero, else the fees are added up: fees of 10
        // and 2.5 with a total of 0 give 12.5.
        const double total = loaded->feeTotal > 0 ? loaded->feeTotal : sum;
        m_count->setCount(loaded->clientsTotal);
        m_total->setText(QStringLiteral("TOTAL  ") + BrokerListView::formatBrokerage(total));
        // The breakdown names the period these clients were loaded for, none when they had none.
        const std::optional<qint64> period = loaded->context.selectedSettlementPeriodId;
        // Copied into the row action, so a click uses the broker and period of this rendering even
        // if the state has moved on.
        const qint64 brokerId = m_brokerId;
        QPointer<BrokerClientsContent> self(this);
        TableRows<BrokerClient>::Functions f;
        f.rowKey = [](const BrokerClient& c) { return QString::number(c.id); };
        const TableColumnDescriptions<BrokerClient> columns =
            brokerClientColumns([self, brokerId, period](const BrokerClient& c) {
                // The opener may be empty, in which case a click does nothing.
                if (self && self->m_openBreakdown)
                    self->m_openBreakdown(self, brokerId, c.id, c.clientName, period);
            });
        // The descriptions are captured by value because the row source outlives this call.
        f.cellBuilder = [columns](const BrokerClient& c, const ViewTableColumn& column) {
            return columns.cell(c, column);
        };
        f.sortValue = [columns](const BrokerClient& c, const QString& key) { return columns.sortKey(c, key); };
        m_table->setRows(std::make_shared<TableRows<BrokerClient>>(
                             std::vector<BrokerClient>(loaded->clients.begin(), loaded->clients.end()), std::move(f)),
                         ++m_generation);
    }

    std::shared_ptr<BrokerListBloc> m_bloc;
    qint64 m_brokerId;
    ClientBreakdownOpener m_openBreakdown;
    quint64 m_generation = 0;
    AppDropdown* m_period = nullptr;
    ViewRecordCount* m_count = nullptr;
    QLabel* m_placeholder = nullptr;
    ViewDataTable* m_table = nullptr;
    QLabel* m_total = nullptr;
};

} // namespace

QString BrokerListView::formatBrokerage(double value) {
    return brokerageText(value);
}

BrokerListView::BrokerListView(std::shared_ptr<BrokerListBloc> bloc, ClientBreakdownOpener openBreakdown,
                               QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_openBreakdown(std::move(openBreakdown)) {
    setObjectName(QStringLiteral("brokerListView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    auto* bar = new QHBoxLayout;
    m_brokerChoice = new AppDropdown(
        {.type = AppDropdownType::search, .hint = QStringLiteral("Search Broker"), .width = 260, .height = 35}, this);
    m_brokerChoice->setObjectName(QStringLiteral("brokerListChoice"));
    bar->addWidget(m_brokerChoice, 0, Qt::AlignBottom);
    bar->addStretch(1);
    // Taken before the buttons are made, because both of their callbacks capture it.
    QPointer<BrokerListView> self(this);
    auto* buttons =
        new ViewResetButtons({.onReset =
                                  [self] {
                                      if (!self)
                                          return;
                                      // The stored name goes before the load is added, otherwise
                                      // render() would put it back into the choice.
                                      self->m_selectedName.reset();
                                      self->m_brokerChoice->setValue(std::nullopt);
                                      self->m_bloc->add(LoadBrokersEvent{QString()});
                                  },
                              .onView =
                                  [self] {
                                      // With no broker chosen the name is empty, which makes this
                                      // the same event as the one Reset adds.
                                      if (self)
                                          self->m_bloc->add(LoadBrokersEvent{self->m_selectedName.value_or(QString())});
                                  }},
                             this);
    bar->addWidget(buttons, 0, Qt::AlignBottom);
    column->addLayout(bar);
    m_count = new ViewRecordCount(0, QStringLiteral("RECORD"), this);
    column->addWidget(m_count, 0, Qt::AlignRight);
    m_placeholder = new QLabel(this);
    m_placeholder->setAlignment(Qt::AlignCenter);
    column->addWidget(m_placeholder, 1);
    ViewDataTableOptions options;
    options.emptyMessage = QStringLiteral("No data found");
    m_table = new ViewDataTable(std::move(options), this);
    m_table->setObjectName(QStringLiteral("brokerListTable"));
    // As in the client dialog, these columns serve for the headings, and render() makes the ones
    // that react to a click.
    m_table->setColumns(brokerColumns().columns());
    column->addWidget(m_table, 1);
    // An empty label means that no broker is chosen. The name is only stored here, and nothing is
    // loaded until View is pressed.
    connect(m_brokerChoice, &AppDropdown::changed, this, [this](const QString& name) {
        m_selectedName = name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    });
    // Connected before the first load is added, so no state of that load is missed. The render()
    // in between shows the state the bloc already has.
    connect(m_bloc.get(), &BrokerListBloc::stateChanged, this, [this] { render(); });
    render();
    m_bloc->add(LoadBrokersEvent{QString()});
}

void BrokerListView::showClients(QWidget* context, std::shared_ptr<BrokerListBloc> bloc, qint64 brokerId,
                                 const QString& brokerName, ClientBreakdownOpener openBreakdown) {
    // Added before the dialog is built. The content reads whatever state it finds and follows
    // stateChanged from there, and no period is named yet.
    bloc->add(LoadBrokerClientsEvent{brokerId, brokerName, std::nullopt});
    CommonDialogOptions options;
    options.title = QStringLiteral("Broker's Client");
    options.width = 600;
    options.height = 450;
    options.showButtons = false;
    options.scrollable = false;
    options.contentPadding = QMargins();
    options.duplicateKey = QStringLiteral("broker_clients");
    // The bloc and the opener are captured by value, so they are still valid whenever the dialog
    // builds its content.
    options.contentBuilder = [bloc, brokerId, openBreakdown](std::function<void()>) -> QWidget* {
        return new BrokerClientsContent(bloc, brokerId, openBreakdown);
    };
    // Another broker's clients replace an open dialog.
    QList<QPointer<CommonDialog>> open;
    // Dialogs are matched by their title, and held as QPointers, so one destroyed in the meantime
    // reads as null. This must come before options is moved into show(), as the title is read from
    // it.
    for (CommonDialog* dialog : CommonDialog::openDialogs(context))
        if (dialog->title() == options.title)
            open.append(dialog);
    CommonDialog::closeDialogs(open);
    CommonDialog::show(context, std::move(options));
}

void BrokerListView::render() {
    const BrokerListState& state = m_bloc->state();
    const BrokerListPart list = state.list;
    QStringList names;
    for (const Broker& b : list.brokers)
        if (!b.name.isEmpty())
            names.append(b.name);
    // A chosen name that the new list no longer has is dropped, so the next View does not ask for
    // it.
    if (m_selectedName && !names.contains(*m_selectedName))
        m_selectedName.reset();
    m_brokerChoice->setItems(names);
    m_brokerChoice->setValue(m_selectedName);
    m_count->setCount(list.total);
    // The initial state has no placeholder, so the empty table shows until loading begins.
    const QString placeholder =
        state.status == LoadStatus::loading
            ? QStringLiteral("Loading...")
            : (state.status == LoadStatus::failure ? QStringLiteral("Nothing to show yet") : QString());
    m_placeholder->setText(placeholder);
    m_placeholder->setVisible(!placeholder.isEmpty());
    m_table->setVisible(placeholder.isEmpty());
    // Equal brokers keep the rows the table has. The generation test lets the first call through,
    // when both lists may be empty and the table still needs its row source.
    if (list.brokers == m_shown && m_generation > 0)
        return;
    m_shown = list.brokers;
    QPointer<BrokerListView> self(this);
    TableRows<Broker>::Functions f;
    f.rowKey = [](const Broker& b) { return QString::number(b.id); };
    // The dialog gets this view's bloc, which is why loading a broker's clients also brings
    // render() back here.
    const TableColumnDescriptions<Broker> columns = brokerColumns([self](const Broker& b) {
        if (self)
            BrokerListView::showClients(self, self->m_bloc, b.id, b.name, self->m_openBreakdown);
    });
    f.cellBuilder = [columns](const Broker& b, const ViewTableColumn& c) { return columns.cell(b, c); };
    f.sortValue = [columns](const Broker& b, const QString& key) { return columns.sortKey(b, key); };
    // The rows are copied into a vector of their own, so the table does not depend on m_shown,
    // which a later render replaces.
    m_table->setRows(
        std::make_shared<TableRows<Broker>>(std::vector<Broker>(m_shown.begin(), m_shown.end()), std::move(f)),
        ++m_generation);
}

} // namespace brakenvale::settings_views
