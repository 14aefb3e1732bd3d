/*
 * Shows one settlement period's bills in a table, with a filter bar above, a totals footer and
 * loading of further pages. The controls add events to the bloc, and each stateChanged signal runs
 * render(), which copies the whole state onto the widgets. Choosing a period or user only records
 * the choice; rows are fetched by the initial load, View, Reset or the offer of a next page. The
 * constructor connects and renders once before it asks for the first load, and the destructor
 * closes the bloc.
 */
#include "features/settlement_reports/presentation/desktop/users_bill_summary_dialog.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_palette.h"
#include "core/utils/decimal_amount.h"
#include "core/widgets/common/card_loader_list.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/table/next_page_offer.h"
#include "core/widgets/desktop/table/table_bottom_pagination_loader.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_footer.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "features/account_stream/user_filter_controls.h"
#include "features/settlement_reports/presentation/desktop/users_bill_summary_columns.h"
#include "features/settlement_reports/presentation/users_bill_summary_bloc.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <vector>

namespace brakenvale {

namespace {

// Gives the footer an amount to add up without binary rounding piling up: 0.1 + 0.2 in plain
// doubles is 0.30000000000000004. A value that fromReal rejects counts as a default DecimalAmount,
// so one bad row does not stop the total.
DecimalAmount summaryExact(double v) {
    return DecimalAmount::fromReal(v).value_or(DecimalAmount());
}

// Either pointer may be null and then the answer is false. render() relies on this, because
// m_username stays null for a client or when there is no user filter.
bool keyboardInside(const QWidget* scope, const QWidget* widget) {
    return scope && widget && (widget == scope || scope->isAncestorOf(widget));
}

} // namespace

// The net of a single row, formatted with the same realToFixed as the footer so that both read
// alike.
QString UsersBillSummaryContent::netText(const UsersBillSummaryEntity& e) {
    return realToFixed(usersBillSummaryNet(e));
}

// services.newBloc must be set, since it is called at once; newUserFilter and role may be empty.
// Without a user filter the username choice is simply not built.
UsersBillSummaryContent::UsersBillSummaryContent(UsersBillSummaryServices services, QWidget* parent)
    : QWidget(parent), m_bloc(services.newBloc()),
      m_users(services.newUserFilter ? services.newUserFilter() : nullptr) {
    setObjectName(QStringLiteral("users_bill_summary"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(10);
    m_period = new AppDropdown({.hint = QStringLiteral("Settlement Period"), .width = 320, .height = 35}, this);
    m_period->setObjectName(QStringLiteral("bill_summary_period"));
    bar->addWidget(m_period, 0, Qt::AlignBottom);
    // The dropdown reports only the label, so the id is looked up among the periods in the state
    // by the same dateRangeLabel that render() filled the list with.
    connect(m_period, &AppDropdown::changed, this, [this](const QString& label) {
        m_bloc->add(SelectBillSummaryPeriodEvent{
            periodIdWithLabel(m_bloc->state().periods, label, &SettlementPeriod::dateRangeLabel)});
    });
    // The role is read once, here. Trimming and lowercasing make " Client " count as a client, who
    // gets no username choice; an empty role does get one.
    const QString role = services.role ? services.role() : QString();
    if (m_users && role.trimmed().toLower() != u"client") {
        ViewUsernameFilterOptions options;
        options.width = 200;
        options.height = 35;
        options.userType = QStringLiteral("Client");
        options.autoLoad = true;
        options.showAllOption = true;
        QPointer<UsersBillSummaryContent> self(this);
        options.onChanged = [self](const std::optional<QString>& name) {
            // The dropdown is disabled while busy, so every choice that is made reaches here.
            if (!self || self->m_bloc->state().isBusy())
                return;
            // "All" in any letter case means no user filter, and so does a missing name. Both
            // become nullopt, on which the bloc drops the stored name and profile id together.
            const std::optional<QString> user =
                name && name->compare(u"All", Qt::CaseInsensitive) != 0 ? name : std::nullopt;
            // The callback brings only the name; the matching profile id is taken from the user
            // filter's own state, and only when a real user was chosen.
            self->m_bloc->add(SelectBillSummaryUserEvent{user, user ? self->m_users->state().selectedProfileId
                                                                    : std::optional<qint64>()});
        };
        m_username = new ViewUsernameFilterDropdown(
            *m_users,
            [role]() -> std::optional<ViewFilterSessionView> {
                return ViewFilterSessionView{true, role};
            },
            options, this);
        m_username->setObjectName(QStringLiteral("bill_summary_username"));
        bar->addWidget(m_username, 0, Qt::AlignBottom);
    }
    bar->addStretch(1);
    ViewResetButtons::Options buttons;
    QPointer<UsersBillSummaryContent> self(this);
    // The same condition enables the View button in render(). It is tested again here so that a
    // call during a load, or without a period, adds nothing.
    buttons.onView = [self] {
        if (self && !self->m_bloc->state().isBusy() && self->m_bloc->state().selectedPeriodId)
            self->m_bloc->add(LoadBillSummaryDataEvent{});
    };
    buttons.onReset = [self] {
        if (!self || self->m_bloc->state().isBusy())
            return;
        // The chosen user is held twice, in this filter and in the bloc's state. The reset event
        // clears only the bloc's copy, so the filter has to be cleared too or it would go on
        // showing the old name.
        if (self->m_users)
            self->m_users->selectUser(std::nullopt);
        self->m_bloc->add(ResetBillSummaryFiltersEvent{});
    };
    m_buttons = new ViewResetButtons(buttons, this);
    bar->addWidget(m_buttons, 0, Qt::AlignBottom);
    bar->addSpacing(16);
    m_count = new ViewRecordCount(0, QStringLiteral("RECORD"), this);
    m_count->setObjectName(QStringLiteral("bill_summary_count"));
    bar->addWidget(m_count, 0, Qt::AlignBottom);
    column->addLayout(bar);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("bill_summary_error"));
    // Messages can come from a failed request, so they are shown literally; the label's default
    // format would render text that looks like markup.
    m_error->setTextFormat(Qt::PlainText);
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, ThemePalette::of(this).role(VisualRole::negative));
    m_error->setPalette(errorPalette);
    column->addWidget(m_error);
    CardLoaderOptions loader;
    loader.itemCount = 5;
    loader.style = CardLoaderStyle::table;
    m_skeleton = new CardLoaderList(loader, this);
    column->addWidget(m_skeleton, 1);
    ViewDataTableOptions options;
    options.rowHeight = 32;
    options.emptyMessage = QStringLiteral("No data found");
    options.columns = usersBillSummaryColumns().columns();
    // The table calls this when it needs a footer, hence the guarded pointer instead of a plain
    // this. Later changes of the sums are pushed in by render().
    options.footerBuilder = [self](const QList<ViewTableColumn>& columns) -> QWidget* {
        ViewDataTableFooter::Options footer;
        footer.columns = columns;
        if (self)
            footer.values = self->footerValues();
        return new ViewDataTableFooter(footer);
    };
    m_table = new ViewDataTable(std::move(options), this);
    m_table->setObjectName(QStringLiteral("bill_summary_table"));
    column->addWidget(m_table, 1);
    m_paging = new TableBottomPaginationLoader(false, this);
    column->addWidget(m_paging);
    connect(m_bloc.get(), &UsersBillSummaryBloc::stateChanged, this, [this] { render(); });
    // Puts the widgets into the bloc's starting state before the first event. Everything render()
    // touches without a null check must exist by now; only m_username may be missing.
    render();
    m_bloc->add(LoadBillSummaryInitialEvent{});
}

// The bloc is shared, so releasing this reference need not end it; it is closed explicitly.
UsersBillSummaryContent::~UsersBillSummaryContent() {
    if (m_bloc)
        m_bloc->close();
}

// Sums the rows loaded so far, not the whole period. Rows with pnl 100.10 and 50.20 and brokerage
// 1.10 and 2.00 give pnl 150.30, brk 3.10 and netPnl 147.20. With no rows the TOTAL line remains,
// over default amounts.
QHash<QString, QString> UsersBillSummaryContent::footerValues() const {
    DecimalAmount pnl, brk;
    for (const UsersBillSummaryEntity& e : m_bloc->state().summaryData) {
        pnl += summaryExact(e.pnl);
        brk += summaryExact(e.brokerage);
    }
    // The net is subtracted while both sums are still DecimalAmount; the conversion to double
    // comes last, for the text alone.
    return {{QStringLiteral("username"), QStringLiteral("TOTAL")},
            {QStringLiteral("pnl"), realToFixed(pnl.toDouble())},
            {QStringLiteral("brk"), realToFixed(brk.toDouble())},
            {QStringLiteral("netPnl"), realToFixed((pnl - brk).toDouble())}};
}

// Runs on every state change and sets everything again from the state, so it must give the same
// result when repeated. The order matters around the keyboard: focus is taken before the choices
// are disabled and returned after they are enabled.
void UsersBillSummaryContent::render() {
    const UsersBillSummaryState& s = m_bloc->state();
    const bool busy = s.isBusy();
    // A choice disabled while a list loads would send the keyboard on to the next stop (the Reset,
    // which keeps it once the load ends): the content holds it meanwhile and gives it back to that
    // choice when the load ends.
    if (QWidget* focused = QApplication::focusWidget();
        busy && focused && (keyboardInside(m_period, focused) || keyboardInside(m_username, focused))) {
        // A second render during the same load finds the focus on the content itself, outside both
        // choices, so the remembered widget is not overwritten.
        m_keyboardBack = focused;
        setFocus(Qt::OtherFocusReason);
    }
    const SettlementPeriodChoices periods =
        settlementPeriodChoices(s.periods, s.selectedPeriod(), &SettlementPeriod::dateRangeLabel);
    m_period->setItems(periods.labels);
    m_period->setValue(periods.selected);
    m_period->setEnabled(!s.periods.isEmpty() && !busy);
    if (m_username)
        m_username->setEnabled(!busy);
    m_buttons->setLoading(busy);
    m_buttons->viewButton()->setEnabled(!busy && s.selectedPeriodId.has_value());
    m_buttons->resetButton()->setEnabled(!busy);
    // This is the total reported with the page, which may exceed the rows loaded: it can read 250
    // while the table and the footer sums cover the first 100.
    m_count->setCount(int(s.totalRecordCount));
    m_error->setText(s.error.value_or(QString()));
    m_error->setVisible(s.error.has_value());
    // The skeleton stands in only when there are no rows to show or the periods are still loading.
    // Pressing View again keeps the old rows visible until the reply, while Reset empties them
    // first and so brings the skeleton back.
    const bool skeleton = s.isLoadingPeriods || (s.isLoadingSummary && s.summaryData.isEmpty());
    m_skeleton->setVisible(skeleton);
    m_table->setVisible(!skeleton);
    m_paging->setLoading(s.isLoadingMore);
    // Focus goes back only if the content still has it; if the user moved on meanwhile, it stays
    // where it is. The memory is cleared either way, so a later load starts afresh.
    if (!busy && m_keyboardBack) {
        if (QApplication::focusWidget() == this && m_keyboardBack->isVisible() && m_keyboardBack->isEnabled())
            m_keyboardBack->setFocus(Qt::OtherFocusReason);
        m_keyboardBack.clear();
    }
    // Rows that only extend the ones shown keep the table's generation (appended); any other
    // list is a new one.
    const qint64 firstKey = s.summaryData.isEmpty() ? -1 : s.summaryData.first().settlementBillId;
    // Compares with the counts of the previous render, so it must precede the two assignments
    // below. Going from 100 to 200 rows with first bill 900 keeps the generation; a first bill of
    // 870, fewer rows or an empty list raises it.
    if (s.summaryData.size() < m_shownCount || firstKey != m_shownFirstKey || s.summaryData.isEmpty())
        ++m_generation;
    m_shownCount = s.summaryData.size();
    m_shownFirstKey = firstKey;
    TableRows<UsersBillSummaryEntity>::Functions f;
    // Bill id and profile id together identify a row: bill 12 of profile 7 has the key "12_7".
    f.rowKey = [](const UsersBillSummaryEntity& e) {
        return QStringLiteral("%1_%2").arg(e.settlementBillId).arg(e.profileId);
    };
    // Both functions below capture their own copy, because the row source lives on in the table
    // after render() has returned.
    const TableColumnDescriptions<UsersBillSummaryEntity> columns = usersBillSummaryColumns();
    f.cellBuilder = [columns](const UsersBillSummaryEntity& e, const ViewTableColumn& c) { return columns.cell(e, c); };
    f.sortValue = [columns](const UsersBillSummaryEntity& e, const QString& id) { return columns.sortKey(e, id); };
    m_table->setRows(
        std::make_shared<TableRows<UsersBillSummaryEntity>>(
            std::vector<UsersBillSummaryEntity>(s.summaryData.cbegin(), s.summaryData.cend()), std::move(f)),
        m_generation);
    // An appended page keeps the table's footer: its sums follow the rows here.
    if (auto* footer = qobject_cast<ViewDataTableFooter*>(m_table->footer()))
        footer->setValues(footerValues());
    // An offer taken up while the summary itself reloads does no harm: onLoadMore in the bloc
    // tests both loading flags and drops the event.
    offerNextPage(*m_table, s.hasNextPage && !s.isLoadingMore, this,
                  [this] { m_bloc->add(LoadMoreBillSummaryEvent{}); });
}

// Returns null and opens nothing without a context widget or a bloc factory, so callers must check
// the result. The services are copied into the builder, which may run after the caller's own are
// gone.
CommonDialog* UsersBillSummaryContent::show(QWidget* context, UsersBillSummaryServices services) {
    if (!context || !services.newBloc)
        return nullptr;
    CommonDialogOptions dialog;
    dialog.title = QStringLiteral("User's Bill Summary");
    dialog.width = 1180;
    dialog.height = 620;
    dialog.showButtons = false;
    dialog.scrollable = false;
    dialog.contentBuilder = [services](std::function<void()>) -> QWidget* {
        return new UsersBillSummaryContent(services);
    };
    return CommonDialog::show(context, std::move(dialog));
}

} // namespace brakenvale
