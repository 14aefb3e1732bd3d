/*
 * Runs the settlement statement in two modes, a page with a period filter and a dialog for one
 * user, through one private constructor. User actions become events added to the state holder, and
 * its stateChanged signal runs render(), which decides whether the body shows loading, a message,
 * nothing or the two cards. The two column switches live in the screen rather than in the state
 * holder and go straight to the summary bar and the cards. A tap on a card opens a further dialog
 * with a state holder of its own. On the page, the period and switches are also written to the
 * session's choices.
 */
#include "features/settlement_reports/presentation/desktop/settlement_statement_screen.h"

#include "core/export/export_table.h"
#include "core/state/page_choices.h"
#include "core/themes/app_colors.h"
#include "core/themes/theme_colors.h"
#include "core/utils/hand_back.h"
#include "core/widgets/desktop/common/animated_export_button.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/common_dialog.h"
#include "core/widgets/desktop/common/widget_tokens.h"
#include "core/widgets/desktop/table/view_data_table.h"
#include "core/widgets/desktop/table/view_data_table_model.h"
#include "core/widgets/desktop/table/view_record_count.h"
#include "core/widgets/desktop/table/view_reset_buttons.h"
#include "features/settlement_reports/presentation/desktop/settlement_dialog_export.h"
#include "features/settlement_reports/presentation/desktop/settlement_report_body.h"
#include "features/settlement_reports/presentation/desktop/settlement_report_export.h"
#include "features/settlement_reports/presentation/desktop/settlement_statement_exports.h"
#include "features/settlement_reports/presentation/desktop/settlement_summary_bar.h"
#include "features/settlement_reports/presentation/desktop/shared_settlement_table.h"
#include "features/settlement_reports/presentation/settlement_report_bloc.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace brakenvale {

namespace {

// Used for both the dialog's title and its export title. It ends in a space because the user's
// label is appended directly, and exportStatement() cuts it off again by its length.
constexpr char kDialogTitlePrefix[] = "Settlement User: ";
// The page's keys in the session's page choices.
constexpr char kPeriodChoice[] = "settlement/period";
constexpr char kInterestChoice[] = "settlement/interest";
constexpr char kBrokerFeeChoice[] = "settlement/brokerFee";

// Tells the shared cards how to read a statement entry. Both cards use the same readers, so any
// difference between profit and loss comes from the flags passed to settlementCardRows().
SettlementCardReaders<SettlementEntry> statementReaders() {
    SettlementCardReaders<SettlementEntry> r;
    r.userId = [](const SettlementEntry& e) { return e.profileId; };
    r.username = [](const SettlementEntry& e) { return e.username; };
    r.userType = [](const SettlementEntry& e) { return e.userType; };
    r.share = [](const SettlementEntry& e) { return std::optional<double>(e.pnlSharingPct); };
    r.pnl = [](const SettlementEntry& e) { return e.pnl; };
    // The card's middle amount is the brokerage in this report.
    r.middle = [](const SettlementEntry& e) { return e.brokerage; };
    r.total = [](const SettlementEntry& e) { return e.total; };
    r.interest = [](const SettlementEntry& e) { return e.interest; };
    r.brokerFee = [](const SettlementEntry& e) { return e.brokerFee; };
    r.label = [](const SettlementEntry& e, bool parenthesised, bool profitSide) {
        return e.displayUsername(parenthesised, profitSide);
    };
    r.isMaster = [](const SettlementEntry& e) { return e.isMaster(); };
    return r;
}

} // namespace

// Both cards get a copy of the same tap callback, so a tap on either side reaches the screen in
// the same way. Equal stretch factors keep them the same width.
SettlementReportView::SettlementReportView(UserTap onUserTap, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("settlement_report_view"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    SharedSettlementTable::Config profit{.title = QStringLiteral("PROFIT"), .profitSide = true, .onUserTap = onUserTap};
    SharedSettlementTable::Config loss{.title = QStringLiteral("LOSS"), .profitSide = false, .onUserTap = onUserTap};
    m_profit = new SharedSettlementTable(std::move(profit), this);
    m_loss = new SharedSettlementTable(std::move(loss), this);
    row->addWidget(m_profit, 1);
    row->addWidget(m_loss, 1);
}

// Splits the work in two: prepare() builds the rows without touching a widget, and show() puts
// them on the cards. That split is what allows the first half to run on a worker thread.
void SettlementReportView::setReport(const SettlementReport& report) {
    using Cards = std::pair<SharedSettlementTable::Prepared, SharedSettlementTable::Prepared>;
    // The rows are copied into the lambda because it may still be running after the caller's
    // report has changed or gone.
    auto prepare = [profit = report.profitRows, loss = report.lossRows] {
        const SettlementCardReaders<SettlementEntry> readers = statementReaders();
        return Cards(SharedSettlementTable::prepare(settlementCardRows(profit, readers, false, true)),
                     SharedSettlementTable::prepare(settlementCardRows(loss, readers, false, false)));
    };
    // Raised for small reports too, so a small report shown at once also cancels a large one still
    // being prepared. If report 1 is on the worker when report 2 arrives, the counter is 2 and the
    // rows of report 1 are dropped when they come back.
    const quint64 generation = ++m_reportGeneration;
    auto show = [this, generation](Cards cards) {
        if (generation != m_reportGeneration)
            return; // a later report is being shown
        m_profit->setRows(std::move(cards.first));
        m_loss->setRows(std::move(cards.second));
    };
    // Both sides count together: 300 profit and 199 loss rows make 499 and are prepared here,
    // while one more row makes 500 and goes to the worker. In the worker case the cards keep their
    // previous rows until the new ones are handed back.
    if (report.profitRows.size() + report.lossRows.size() < kUsersPreparedOnWorker)
        show(prepare());
    else
        runThenHandBack(this, std::move(prepare), std::move(show));
}

void SettlementReportView::setColumns(bool showInterest, bool showBrokerFee) {
    m_profit->setOptionalColumns(showInterest, showBrokerFee);
    m_loss->setOptionalColumns(showInterest, showBrokerFee);
}

SettlementStatementScreen::SettlementStatementScreen(SettlementStatementServices services, QWidget* parent)
    : SettlementStatementScreen(std::move(services), Mode::page, DialogUser{}, parent) {}

SettlementStatementScreen::SettlementStatementScreen(SettlementStatementServices services, DialogUser user,
                                                     QWidget* parent)
    : SettlementStatementScreen(std::move(services), Mode::dialog, std::move(user), parent) {}

// Both public constructors end here. The initialisers follow the members' declaration order:
// m_services and m_user must be filled before m_bloc and the switches read them. The parameters
// have been moved from by then, so the body has to use the members.
SettlementStatementScreen::SettlementStatementScreen(SettlementStatementServices services, Mode mode, DialogUser user,
                                                     QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_mode(mode), m_user(std::move(user)),
      m_bloc(m_services.newBloc()), m_showInterest(m_user.showInterest), m_showBrokerFee(m_user.showBrokerFee) {
    setObjectName(mode == Mode::page ? QStringLiteral("settlement_statement_page")
                                     : QStringLiteral("settlement_statement_dialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(8);
    // The button and tap callbacks are plain std::function objects, which Qt does not disconnect
    // when the screen is destroyed. They check this pointer first and do nothing once the screen
    // is gone.
    QPointer<SettlementStatementScreen> self(this);
    // Recalled before the summary bar is built, so the bar and the first render already use the
    // remembered values. The values from DialogUser serve as the fallback, and a dialog keeps the
    // ones it was opened with.
    if (mode == Mode::page && m_services.choices) {
        m_showInterest = m_services.choices->recalledSwitch(QLatin1String(kInterestChoice), m_showInterest);
        m_showBrokerFee = m_services.choices->recalledSwitch(QLatin1String(kBrokerFeeChoice), m_showBrokerFee);
    }
    if (mode == Mode::page) {
        auto* bar = new QHBoxLayout;
        m_period = new AppDropdown({.hint = QStringLiteral("Settlement Period"), .width = 320, .height = 35}, this);
        m_period->setObjectName(QStringLiteral("settlement_period"));
        bar->addWidget(m_period, 0, Qt::AlignBottom);
        bar->addStretch(1);
        ViewResetButtons::Options buttons;
        buttons.resetWidth = 100;
        buttons.viewWidth = 100;
        buttons.onReset = [self] {
            if (self)
                self->m_bloc->add(ResetSettlementReport{});
        };
        buttons.onView = [self] {
            if (!self)
                return;
            const SettlementReportState& s = self->m_bloc->state();
            // Checks the state again rather than relying on the button being disabled: a request
            // is sent only when nothing is loading and a period is selected.
            if (s.isLoadingPeriods || s.isLoadingReport || !s.selectedPeriodId)
                return;
            // The profile and name come from the current state, so View asks again for the user
            // selected there. The user type and share are left empty and zero.
            self->m_bloc->add(
                LoadSettlementReport{s.selectedPeriodId, s.selectedProfileId(), s.selectedUserName(), QString(), 0});
        };
        m_buttons = new ViewResetButtons(buttons, this);
        bar->addWidget(m_buttons, 0, Qt::AlignBottom);
        column->addLayout(bar);
        // The dropdown reports only the label, so the id is looked up among the periods now in the
        // state. The lookup must use the same displayLabel that filled the list in
        // renderFilterBar().
        connect(m_period, &AppDropdown::changed, this, [this](const QString& label) {
            m_bloc->add(SelectSettlementPeriod{
                periodIdWithLabel(m_bloc->state().periods, label, &SettlementPeriod::displayLabel)});
        });
    } else {
        m_userCard = new QLabel(this);
        m_userCard->setObjectName(QStringLiteral("settlement_user_card"));
        m_userCard->setTextFormat(Qt::PlainText);
        m_userCard->setAlignment(Qt::AlignCenter);
        m_userCard->setFont(widget_tokens::openSans({.fontSize = 14, .fontWeight = 700}).font);
        m_userCard->setMinimumHeight(36);
        column->addWidget(m_userCard);
    }
    // Created in both modes. Its toggles only announce a wish to change; the setters called here
    // store the value and pass it back to the bar.
    m_summary = new SettlementPnlSummaryBar(this);
    m_summary->setSwitches(m_showInterest, m_showBrokerFee);
    connect(m_summary, &SettlementPnlSummaryBar::interestChanged, this, [this](bool v) { setShowInterest(v); });
    connect(m_summary, &SettlementPnlSummaryBar::brokerFeeChanged, this, [this](bool v) { setShowBrokerFee(v); });
    column->addWidget(m_summary);

    m_body = new SettlementReportBody(QStringLiteral("settlement_message"), this);
    QVBoxLayout* content = m_body->contentColumn();
    content->setSpacing(6);
    if (mode == Mode::page) {
        m_count = new ViewRecordCount(0, QStringLiteral("RECORD"), m_body->content());
        m_count->setObjectName(QStringLiteral("settlement_record_count"));
        content->addWidget(m_count, 0, Qt::AlignLeft);
    }
    m_view = new SettlementReportView(
        [self](const QString& id, const QString& name, const QString& type, double share) {
            if (self)
                self->openUser(id, name, type, share);
        },
        m_body->content());
    content->addWidget(m_view, 1);
    column->addWidget(m_body, 1);

    // Connected before the first events are added below, so no state change they cause is missed.
    // The direct render() call draws the initial state, for which no signal arrives.
    connect(m_bloc.get(), &SettlementReportBloc::stateChanged, this, [this] { render(); });
    render();
    if (mode == Mode::page) {
        // The period the page was left on in this session, read with the periods (the open one
        // when the server no longer has it).
        if (const std::optional<qint64> left =
                m_services.choices ? m_services.choices->recalledId(QLatin1String(kPeriodChoice)) : std::nullopt)
            m_bloc->add(SelectSettlementPeriod{left});
        // Added after the remembered selection, so the state holder has already been given that
        // period when it is asked for the list.
        m_bloc->add(LoadSettlementPeriods{});
    } else {
        // A dialog has no period list to wait for: period, user and share were all fixed when it
        // was opened.
        m_bloc->add(LoadSettlementReport{m_user.periodId, m_user.profileId, m_user.username, m_user.userType,
                                         m_user.upperPnlSharingPct});
    }
}

// Closes the state holder explicitly, because it is shared and another owner could keep the object
// alive after the screen has gone.
SettlementStatementScreen::~SettlementStatementScreen() {
    if (m_bloc)
        m_bloc->close();
}

// Called only on the page, where m_period and m_buttons exist. The list and value last given to
// the dropdown are remembered, so a state change that leaves them alone does not refill it.
void SettlementStatementScreen::renderFilterBar(const SettlementReportState& s) {
    const bool busy = s.isLoadingPeriods || s.isLoadingReport;
    const SettlementPeriodChoices periods =
        settlementPeriodChoices(s.periods, s.selectedPeriod(), &SettlementPeriod::displayLabel);
    if (periods.labels != m_periodLabels) {
        m_periodLabels = periods.labels;
        m_period->setItems(periods.labels);
    }
    // An empty m_periodValue also means "no period selected", so comparison alone would skip the
    // first update when nothing is selected. The flag makes sure the dropdown is given a value at
    // least once.
    if (!m_periodValueSet || periods.selected != m_periodValue) {
        m_periodValueSet = true;
        m_periodValue = periods.selected;
        m_period->setValue(periods.selected);
    }
    m_period->setEnabled(!s.periods.isEmpty() && !busy);
    m_buttons->setLoading(busy);
    m_buttons->resetButton()->setEnabled(!busy);
    m_buttons->viewButton()->setEnabled(!busy && s.selectedPeriodId.has_value());
}

// Redraws everything from the current state and can be called at any time. m_period, m_userCard
// and m_count are each created in one mode only, so their null checks double as mode checks.
void SettlementStatementScreen::render() {
    const SettlementReportState& s = m_bloc->state();
    if (m_period) {
        renderFilterBar(s);
        rememberChoices();
    }
    if (m_userCard) {
        const std::optional<QString> label = s.selectedUserHeaderLabel();
        m_userCard->setText(label.value_or(QString()));
        m_userCard->setVisible(label.has_value());
    }
    const bool loading = s.isLoadingPeriods || s.isLoadingReport;
    // Only a report being loaded hides the bar. While just the periods are read again, the total
    // of the report already held stays visible above the loading body.
    m_summary->setVisible(s.report.has_value() && !s.isLoadingReport);
    if (s.report)
        m_summary->setTotal(s.report->ourTotal());
    m_body->setVisible(true);
    // The order of these branches is the priority. Loading hides any older error or report, and an
    // error is shown only when there is nothing to show instead: a failed period read needs an
    // empty list, a failed report read needs no report.
    if (loading) {
        m_body->showLoading();
    } else if (m_mode == Mode::page && s.periodsError && s.periods.isEmpty()) {
        m_body->showMessage(*s.periodsError);
    } else if (s.reportError && !s.report) {
        m_body->showMessage(*s.reportError);
    } else if (!s.report && (m_mode == Mode::dialog || !s.selectedPeriodId)) {
        // Nothing to say yet: a dialog that has neither report nor error, or a page with no period
        // selected. The body was made visible above, so a later state brings it back.
        m_body->setVisible(false);
    } else if (!s.report) {
        m_body->showMessage(QStringLiteral("Select a settlement period and click View to load the report."));
    } else {
        // State changes that leave the report alone must not rebuild the cards, so the rows are
        // set only when the report differs from the last one shown. m_shown is kept while the body
        // is loading or hidden, and the same report coming back reuses the cards as they are.
        if (!m_shown || !(*m_shown == *s.report)) {
            m_shown = s.report;
            m_view->setReport(*s.report);
        }
        // Applied on each pass, since the switches are not part of the report compared above.
        m_view->setColumns(m_showInterest, m_showBrokerFee);
        if (m_count)
            m_count->setCount(s.report->recordCount());
        m_body->showContent();
    }
}

// Changes the columns without an event to the state holder: the report already holds the interest
// amounts, so nothing is loaded again. The bar is told as well, because its toggle does not record
// a click by itself.
void SettlementStatementScreen::setShowInterest(bool value) {
    m_showInterest = value;
    m_summary->setSwitches(m_showInterest, m_showBrokerFee);
    m_view->setColumns(m_showInterest, m_showBrokerFee);
    rememberChoices();
}

// Works as setShowInterest() does. Both setters pass both switches on, so the bar and the cards
// hold the same pair.
void SettlementStatementScreen::setShowBrokerFee(bool value) {
    m_showBrokerFee = value;
    m_summary->setSwitches(m_showInterest, m_showBrokerFee);
    m_view->setColumns(m_showInterest, m_showBrokerFee);
    rememberChoices();
}

// Runs on each page render and each switch change. Dialogs return at once, so a switch changed in
// a dialog does not alter what the page recalls.
void SettlementStatementScreen::rememberChoices() {
    if (m_mode != Mode::page || !m_services.choices)
        return;
    PageChoices& choices = *m_services.choices;
    // A state without a selected period leaves the stored one untouched. The constructor needs
    // this, because its first render() comes before the stored period is read.
    if (const std::optional<qint64> period = m_bloc->state().selectedPeriodId)
        choices.remember(QLatin1String(kPeriodChoice), QString::number(*period));
    choices.rememberSwitch(QLatin1String(kInterestChoice), m_showInterest);
    choices.rememberSwitch(QLatin1String(kBrokerFeeChoice), m_showBrokerFee);
}

// A dialog opened from a dialog stays on the period its parent was opened for, while the page
// passes the period selected at the moment of the tap. Both switches go along with their current
// values.
void SettlementStatementScreen::openUser(const QString& profileId, const QString& username, const QString& userType,
                                         double share) {
    const qint64 period = m_mode == Mode::page ? m_bloc->state().selectedPeriodId.value_or(0) : m_user.periodId;
    openUserDialog(this, m_services, profileId, username, userType, share, period, m_showInterest, m_showBrokerFee);
}

// Fills a temporary entry only to reuse headerDisplayLabel(), so the title follows the same
// labelling rule as the statement's own entries.
QString SettlementStatementScreen::dialogTitle(const QString& username, const QString& userType,
                                               double upperPnlSharingPct) {
    SettlementEntry e;
    e.username = username;
    e.userType = userType;
    e.pnlSharingPct = upperPnlSharingPct;
    return QString::fromLatin1(kDialogTitlePrefix) + e.headerDisplayLabel();
}

CommonDialog* SettlementStatementScreen::openUserDialog(QWidget* context, SettlementStatementServices services,
                                                        const QString& profileId, const QString& username,
                                                        const QString& userType, double upperPnlSharingPct,
                                                        qint64 periodId, bool showInterest, bool showBrokerFee) {
    // A user without a usable profile id would get the whole account's statement under its own
    // name: nothing opens.
    bool ok = false;
    // Spaces around the id are accepted, so " 42 " gives 42. An empty text, "12a", "0" and "-5"
    // are all refused by the check below.
    const qint64 id = profileId.trimmed().toLongLong(&ok);
    if (!context || !ok || id <= 0 || !services.newBloc)
        return nullptr;
    // The export button is made before the screen it exports, so both share this holder, which
    // starts out empty. The content builder fills it, and the QPointer inside turns null again
    // when the screen is destroyed.
    auto holder = std::make_shared<QPointer<SettlementStatementScreen>>();
    const QSize window = context->window()->size();
    CommonDialogOptions dialog;
    dialog.title = dialogTitle(username, userType, upperPnlSharingPct);
    // Taken from the window's size at opening: a window of 1500 × 1000 gives a dialog of 1410 ×
    // 920.
    dialog.width = 0.94 * window.width();
    dialog.height = 0.92 * window.height();
    dialog.showButtons = false;
    dialog.scrollable = false;
    dialog.contentPadding = QMargins(0, 0, 0, 0);
    AnimatedExportButton* exportButton =
        settlementDialogExportButton(holder, &SettlementStatementScreen::exportStatement);
    exportButton->setObjectName(QStringLiteral("settlement_dialog_export"));
    dialog.titleActions = {exportButton};
    DialogUser user{periodId, id, username, userType, upperPnlSharingPct, showInterest, showBrokerFee};
    // Captures its values by copy, since it must not depend on this function's locals when the
    // dialog calls it.
    dialog.contentBuilder = [services, user, holder](std::function<void()>) -> QWidget* {
        auto* screen = new SettlementStatementScreen(services, user);
        *holder = screen;
        return screen;
    };
    return CommonDialog::show(context, std::move(dialog));
}

// Needs a loaded report and an exporter; without either it finishes with false and no file. The
// title, columns and cell reader are all settled before the coroutine waits for the export.
QCoro::Task<Result<bool>> SettlementStatementScreen::exportStatement(TableExportService::Format format) {
    const SettlementReportState& s = m_bloc->state();
    if (!s.report || !m_services.exporter)
        co_return Result<bool>(false);
    const bool page = m_mode == Mode::page;
    // The page's files name the period they settle, so two weeks' files tell themselves apart.
    const std::optional<SettlementPeriod> period = s.selectedPeriod();
    // Keeps the first ten characters of each bound, the length of an ISO date, which drops any
    // time part after it.
    const QString pageTitle =
        period ? QStringLiteral("Settlement %1 to %2").arg(period->periodStart.left(10), period->periodEnd.left(10))
               : QStringLiteral("Settlement");
    // A dialog prefers the label from the loaded state and falls back on the user it was opened
    // with. dialogTitle() already includes the prefix, so its 17 characters are cut off to avoid
    // writing "Settlement User: " twice.
    const QString title = page ? pageTitle
                               : QString::fromLatin1(kDialogTitlePrefix) +
                                     s.selectedUserHeaderLabel().value_or(
                                         dialogTitle(m_user.username, m_user.userType, m_user.upperPnlSharingPct)
                                             .mid(int(qstrlen(kDialogTitlePrefix))));
    // The statement's rows, profit then loss, in the columns of the page's or the dialog's file
    // (interest and broker fee whatever the switches show).
    const TableColumnDescriptions<SettlementEntry> file =
        page ? settlementStatementPageExport() : settlementStatementDialogExport();
    // Captures the column descriptions by value, so the cell reader carries everything it needs to
    // write a row.
    const std::function<QString(const SettlementEntry&, const ViewTableColumn&)> text =
        [file](const SettlementEntry& r, const ViewTableColumn& c) { return file.exportText(r, c); };
    auto pending = exportProfitThenLoss(*m_services.exporter, format, text, file.exportColumns(), s.report->profitRows,
                                        s.report->lossRows, title);
    Result<bool> done = co_await pending;
    co_return done;
}

} // namespace brakenvale
