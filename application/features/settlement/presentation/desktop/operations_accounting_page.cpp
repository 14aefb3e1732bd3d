/*
 * Lets the user pick a settlement period, submit it with a comment, and page through the
 * accounting summary of the main masters. Input becomes events on the bloc, and each state change
 * leads back to `render`, which sets the widgets again from the state. Handlers check the state
 * before adding an event, so input that comes at the wrong time is dropped rather than queued. The
 * page itself remembers only the row count, first key and generation of the last list, which tell
 * the table whether rows were appended or replaced.
 */
#include "features/settlement/presentation/desktop/operations_accounting_page.h"

#include "core/themes/theme_colors.h"
#include "core/themes/theme_follower.h"
#include "core/themes/theme_palette.h"
#include "core/widgets/common/card_loader_list.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "core/widgets/desktop/common/custom_input_field.h"
#include "core/widgets/desktop/table/next_page_offer.h"
#include "core/widgets/desktop/table/table_bottom_pagination_loader.h"
#include "core/widgets/desktop/table/table_row_source.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "features/settlement/presentation/desktop/bhav_copy_prices_section.h"
#include "features/settlement/presentation/desktop/operations_accounting_columns.h"
#include "features/settlement/presentation/operations_accounting_bloc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <vector>

namespace brakenvale {

namespace {

// The dropdown entry that stands for no filter. `render` puts it first and `onMainMasterChosen`
// turns it back into an empty id, so both must use this constant.
const QString kAllMainMasters = QStringLiteral("All");

// Writes the theme's present colour into the label's own palette. The colour is a copy, so this
// has to be called again when the theme changes.
void accountingLabelColor(QLabel* label, VisualRole role) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ThemePalette::of(label).role(role));
    label->setPalette(palette);
}

} // namespace

// `bloc` must not be null. Every widget is created before the first `render`, which uses them all
// without checks.
OperationsAccountingPage::OperationsAccountingPage(std::shared_ptr<OperationsAccountingBloc> bloc, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)) {
    setObjectName(QStringLiteral("operationsAccountingPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(10);

    auto* first = new QHBoxLayout;
    first->setSpacing(12);
    m_period = new AppDropdown({.hint = QStringLiteral("Settlement Period"), .width = 360, .height = 35}, this);
    m_period->setObjectName(QStringLiteral("operationsAccountingPeriod"));
    first->addWidget(m_period, 0, Qt::AlignBottom);
    CustomInputField::Options comment;
    comment.hint = QStringLiteral("Comment");
    comment.width = 220;
    m_comment = new CustomInputField(comment, this);
    m_comment->setObjectName(QStringLiteral("operationsAccountingComment"));
    first->addWidget(m_comment, 0, Qt::AlignBottom);
    m_submit = new CustomActionButton(
        {.text = QStringLiteral("Submit"), .width = 100, .height = 35, .loadingText = QStringLiteral("Submitting...")},
        this);
    m_submit->setObjectName(QStringLiteral("operationsAccountingSubmit"));
    first->addWidget(m_submit, 0, Qt::AlignBottom);
    first->addStretch(1);
    column->addLayout(first);

    auto* second = new QHBoxLayout;
    second->setSpacing(12);
    m_mainMaster = new AppDropdown({.hint = QStringLiteral("Main Master"), .width = 260, .height = 35}, this);
    m_mainMaster->setObjectName(QStringLiteral("operationsAccountingMainMaster"));
    second->addWidget(m_mainMaster, 0, Qt::AlignBottom);
    second->addStretch(1);
    QPointer<OperationsAccountingPage> self(this);
    ViewResetButtons::Options buttons;
    // Both button callbacks are made before `m_buttons` exists, so they reach it through `self`
    // when pressed. A press while the buttons show loading does nothing.
    buttons.onReset = [self] {
        if (self && !self->m_buttons->isLoading())
            self->m_bloc->add(ResetOperationsAccountingFiltersEvent{});
    };
    buttons.onView = [self] {
        if (self && !self->m_buttons->isLoading())
            self->m_bloc->add(LoadOperationsAccountingSummaryEvent{});
    };
    m_buttons = new ViewResetButtons(buttons, this);
    second->addWidget(m_buttons, 0, Qt::AlignBottom);
    m_count = new ViewRecordCount(0, QStringLiteral("RECORD"), this);
    m_count->setObjectName(QStringLiteral("operationsAccountingCount"));
    second->addWidget(m_count, 0, Qt::AlignBottom);
    column->addLayout(second);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("operationsAccountingMessage"));
    QFont semiBold = m_message->font();
    semiBold.setWeight(QFont::DemiBold);
    m_message->setFont(semiBold);
    column->addWidget(m_message);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("operationsAccountingError"));
    column->addWidget(m_error);
    // A full render on a theme change puts the new colours into the message and error labels.
    m_theme = new ThemeFollower(this, [self] {
        if (self)
            self->render();
    });
    m_theme->setParent(this);

    CardLoaderOptions loader;
    loader.itemCount = 5;
    loader.style = CardLoaderStyle::table;
    m_loader = new CardLoaderList(loader, this);
    column->addWidget(m_loader, 1);
    ViewDataTableOptions options;
    options.emptyMessage = QStringLiteral("Nothing to show yet");
    options.rowHeight = 34;
    options.autoFitColumns = true;
    m_table = new ViewDataTable(std::move(options), this);
    m_table->setObjectName(QStringLiteral("operationsAccountingTable"));
    m_table->setColumns(operationsAccountingColumns().columns());
    column->addWidget(m_table, 1);
    m_paging = new TableBottomPaginationLoader(false, this);
    column->addWidget(m_paging);

    connect(m_period, &AppDropdown::changed, this, &OperationsAccountingPage::onPeriodChosen);
    connect(m_mainMaster, &AppDropdown::changed, this, &OperationsAccountingPage::onMainMasterChosen);
    // `textEdited` is sent for the user's typing but not for `setText`. The text `render` writes
    // therefore does not come back as an edit.
    connect(m_comment->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { m_bloc->add(UpdateOperationsAccountingRemarkEvent{text}); });
    // The state is read at the moment of the click: without a chosen period, or while a submission
    // is already running, nothing is sent.
    connect(m_submit, &QAbstractButton::clicked, this, [this] {
        const OperationsAccountingState& s = m_bloc->state();
        if (!s.isRecognizing && s.selectedPeriodId)
            m_bloc->add(SubmitRecognizeSettlementEvent{});
    });
    // The signal is connected and the starting state drawn before the first load is requested, so
    // the page follows that load from its beginning.
    connect(m_bloc.get(), &OperationsAccountingBloc::stateChanged, this, [this] { render(); });
    render();
    m_bloc->add(LoadOperationsAccountingInitialEvent{});
}

// The bloc is closed together with the page, whoever else still holds it.
OperationsAccountingPage::~OperationsAccountingPage() {
    if (m_bloc)
        m_bloc->close();
}

// A choice made while a submission runs is ignored, so the period cannot change under it. The next
// `render` sets the dropdown from the state again.
void OperationsAccountingPage::onPeriodChosen(const QString& label) {
    const OperationsAccountingState& s = m_bloc->state();
    if (s.periods.isEmpty() || s.isRecognizing)
        return;
    // The id is looked up with the same `displayLabel` that `render` uses to make the entries; the
    // two must stay the same for a label to be found.
    m_bloc->add(
        SelectOperationsAccountingPeriodEvent{periodIdWithLabel(s.periods, label, &SettlementPeriod::displayLabel)});
}

// Ignored while anything loads, so a second filter change cannot start during the first one's
// load.
void OperationsAccountingPage::onMainMasterChosen(const QString& label) {
    const OperationsAccountingState& s = m_bloc->state();
    if (s.mainMasterOptions.isEmpty() || s.isLoadingPeriods || s.isLoadingData)
        return;
    // Stays empty for "All", for an empty label and for a label no option has; an empty id selects
    // no particular master.
    std::optional<qint64> id;
    if (!label.isEmpty() && label != kAllMainMasters) {
        for (const MainMasterFilterOption& option : s.mainMasterOptions) {
            if (option.label == label) {
                id = option.rootMasterProfileId;
                break;
            }
        }
    }
    // The selection is added ahead of the load, which is meant to run with the new filter.
    // Choosing a master thus reloads at once, without a press on the view button.
    m_bloc->add(SelectOperationsAccountingMainMasterEvent{id});
    m_bloc->add(LoadOperationsAccountingSummaryEvent{});
}

// Runs on every state change, including each typed character of the comment that alters the state,
// so it must be harmless to repeat with the same state.
void OperationsAccountingPage::render() {
    const OperationsAccountingState& s = m_bloc->state();
    const bool loading = s.isLoadingPeriods || s.isLoadingData;

    const SettlementPeriodChoices periods =
        settlementPeriodChoices(s.periods, s.selectedPeriod(), &SettlementPeriod::displayLabel);
    m_period->setItems(periods.labels);
    m_period->setValue(periods.selected);

    // The field follows the state: the proposal after a load or a period change; typing keeps
    // the two equal, so the cursor is left alone then.
    if (m_comment->lineEdit()->text() != s.remark)
        m_comment->lineEdit()->setText(s.remark);
    // Locked during a submission, like the period, so that what is on screen stays what was
    // submitted.
    m_comment->setFieldEnabled(!s.isRecognizing);
    m_submit->setLoading(s.isRecognizing);

    // "All" is offered only along with real options: two masters give three entries, and no
    // masters give an empty list with no value.
    QStringList masters;
    if (!s.mainMasterOptions.isEmpty()) {
        masters.append(kAllMainMasters);
        for (const MainMasterFilterOption& option : s.mainMasterOptions)
            masters.append(option.label);
    }
    m_mainMaster->setItems(masters);
    // With options present, a state without a chosen master is shown as "All" rather than as
    // blank.
    if (s.mainMasterOptions.isEmpty())
        m_mainMaster->setValue(std::nullopt);
    else
        m_mainMaster->setValue(s.selectedMainMasterProfileId ? s.selectedMainMasterLabel()
                                                             : std::optional<QString>(kAllMainMasters));

    // Also the flag the reset and view callbacks test before they add an event.
    m_buttons->setLoading(loading);
    // The state's total is shown, not the number of rows held, as the rows arrive page by page.
    m_count->setCount(int(s.totalRecordCount));
    m_message->setText(s.recognizeMessage.value_or(QString()));
    m_message->setVisible(s.recognizeMessage.has_value());
    m_error->setText(s.error.value_or(QString()));
    m_error->setVisible(s.error.has_value());
    accountingLabelColor(m_message, VisualRole::accentText);
    accountingLabelColor(m_error, VisualRole::negative);

    // The placeholder replaces the table whenever periods load, but during a data load only if
    // there are no rows yet. Reloading with rows present keeps them visible.
    const bool skeleton = s.isLoadingPeriods || (s.isLoadingData && s.rows.isEmpty());
    m_loader->setVisible(skeleton);
    m_table->setVisible(!skeleton);
    m_paging->setLoading(s.isLoadingMore);

    // Rows that only extend the ones shown keep the table's generation (appended, no reset);
    // any other list is a new one.
    const qint64 firstKey = s.rows.isEmpty() ? 0 : s.rows.first().rootMasterProfileId;
    // Rows count as an extension if they are no fewer than before and start with the same key.
    // After 50 rows starting with key 7, 100 rows starting with 7 keep the generation; 30 rows, or
    // a first key of 9, raise it. An empty list raises it each time.
    if (s.rows.size() < m_shownCount || firstKey != m_shownFirstKey || s.rows.isEmpty())
        ++m_generation;
    // Updated only after the test above, which needs the values of the list shown before.
    m_shownCount = s.rows.size();
    m_shownFirstKey = firstKey;
    TableRows<SettlementRootSummaryModel>::Functions f;
    f.rowKey = [](const SettlementRootSummaryModel& row) { return QString::number(row.rootMasterProfileId); };
    // The same descriptions gave the table its headings in the constructor, so ids and cells
    // agree. Both lambdas hold copies because the row source is used after this method ends.
    const TableColumnDescriptions<SettlementRootSummaryModel> columns = operationsAccountingColumns();
    f.cellBuilder = [columns](const SettlementRootSummaryModel& row, const ViewTableColumn& c) {
        return columns.cell(row, c);
    };
    f.sortValue = [columns](const SettlementRootSummaryModel& row, const QString& id) {
        return columns.sortKey(row, id);
    };
    // The rows are copied out of the state, so the table's source does not depend on the state's
    // list staying unchanged.
    m_table->setRows(std::make_shared<TableRows<SettlementRootSummaryModel>>(
                         std::vector<SettlementRootSummaryModel>(s.rows.cbegin(), s.rows.cend()), std::move(f)),
                     m_generation);
    // Passed anew on every render. While a page is being read the condition is false, so the same
    // page is not asked for twice, and it stays false after the last page.
    offerNextPage(*m_table, s.hasNextPage && !s.isLoadingMore, this,
                  [this] { m_bloc->add(LoadMoreOperationsAccountingEvent{}); });
}

} // namespace brakenvale
