/*
 * Builds the wizard step that sets the next period's start and the square-off choice, starts the
 * settlement run and follows it to its result. Input goes to the wizard's state holder as events,
 * and render() writes the state back into the widgets, so the state and not the widgets holds the
 * truth. While a run is on, a one-second timer redraws only the elapsed line. A finished run swaps
 * the form for a result box in the same stack.
 */
#include "features/settlement/presentation/desktop/settlement_wizard_steps_internal.h"

#include "core/network/acting_form.h"
#include "core/utils/date_filter_defaults.h"
#include "core/widgets/desktop/common/app_date_picker.h"
#include "core/widgets/desktop/common/app_switch.h"
#include "core/widgets/desktop/common/app_time_picker.h"
#include "core/widgets/desktop/common/confirm_action_dialog.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "features/settlement/domain/next_period_start.h"
#include "features/settlement/presentation/desktop/settlement_wizard_dialog.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace brakenvale {

namespace npsrule = next_period_start;

namespace {

// The stack holds the form at index 0 and the result box at index 1. render() selects them by
// these numbers, so the order of the addWidget() calls on the stack matters.
class WizardRunSettlementStep final : public WizardStepBase {
public:
    WizardRunSettlementStep(std::shared_ptr<SettlementWizardBloc> wizard, QWidget* parent)
        : WizardStepBase(std::move(wizard), parent) {
        setObjectName(QStringLiteral("settlementRunStep"));
        m_stack = new QStackedLayout(this);
        auto* form = new QWidget(this);
        auto* column = new QVBoxLayout(form);
        column->setSpacing(10);
        QFrame* summary = wizardBox(form);
        auto* summaryColumn = new QVBoxLayout(summary);
        m_periodValue = wizardSummaryRow(summaryColumn, QStringLiteral("Settlement Period"), summary);
        auto* startRow = new QHBoxLayout;
        auto* startCaption = wizardLabel(QStringLiteral("Next Period Start"), summary);
        startCaption->setFixedWidth(190);
        startRow->addWidget(startCaption);
        AppDatePicker::Options dateOptions;
        dateOptions.width = 150;
        // The earliest day offered is today in IST, not the machine's local day. At 20:00 UTC on 5
        // March it is already 01:30 on 6 March in IST, so 6 March is the first day. It is worked
        // out once, when the step is built.
        dateOptions.firstDate = npsrule::istWallFromUtc(QDateTime::currentDateTimeUtc()).date();
        m_startDate = new AppDatePicker(dateOptions, summary);
        m_startDate->setObjectName(QStringLiteral("settlementNextStartDate"));
        startRow->addWidget(m_startDate);
        m_startTime = new AppTimePicker({.width = 120}, summary);
        m_startTime->setObjectName(QStringLiteral("settlementNextStartTime"));
        startRow->addWidget(m_startTime);
        startRow->addWidget(wizardLabel(QStringLiteral("IST"), summary));
        startRow->addStretch(1);
        summaryColumn->addLayout(startRow);
        auto* note =
            wizardLabel(QStringLiteral("Default: day after period end at 12:01 AM IST (sent as UTC)."), summary);
        // The left margin equals the caption's fixed width of 190, which puts the note below the
        // pickers instead of below the caption.
        note->setContentsMargins(190, 0, 0, 0);
        summaryColumn->addWidget(note);
        auto* squareRow = new QHBoxLayout;
        auto* squareCaption = wizardLabel(QStringLiteral("Square Off Positions"), summary);
        squareCaption->setFixedWidth(190);
        squareRow->addWidget(squareCaption);
        m_squareOff = new AppSwitch(true, {}, summary);
        m_squareOff->setObjectName(QStringLiteral("settlementSquareOff"));
        squareRow->addWidget(m_squareOff);
        squareRow->addStretch(1);
        summaryColumn->addLayout(squareRow);
        m_closeDates = new QGridLayout;
        summaryColumn->addLayout(m_closeDates);
        // The summary scrolls on its own when its close dates outgrow the room: the progress card
        // and the Run button below it stay in sight.
        auto* summaryScroll = new QScrollArea(form);
        summaryScroll->setObjectName(QStringLiteral("settlementRunSummary"));
        summaryScroll->setWidgetResizable(true);
        summaryScroll->setFrameShape(QFrame::NoFrame);
        summaryScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The scroll area takes ownership of the summary here. Because it is resizable, the
        // summary can grow when renderCloseDates() refills the grid.
        summaryScroll->setWidget(summary);
        column->addWidget(summaryScroll, 1);
        m_runError = new WizardInlineMessage(form);
        m_runError->setObjectName(QStringLiteral("settlementRunError"));
        column->addWidget(m_runError);
        m_timedOut = new WizardInlineMessage(form);
        m_timedOut->setObjectName(QStringLiteral("settlementRunTimedOut"));
        column->addWidget(m_timedOut);
        m_card = wizardBox(form, QStringLiteral("settlementRunProgress"));
        auto* cardColumn = new QVBoxLayout(m_card);
        m_cardStatus = wizardLabel(QString(), m_card, QStringLiteral("settlementRunProgressStatus"));
        QFont bold = m_cardStatus->font();
        bold.setBold(true);
        m_cardStatus->setFont(bold);
        cardColumn->addWidget(m_cardStatus);
        auto* endless = new QProgressBar(m_card);
        // A range of 0 to 0 makes QProgressBar show a busy animation, as no percentage is known
        // for the run.
        endless->setRange(0, 0);
        endless->setTextVisible(false);
        endless->setFixedHeight(6);
        cardColumn->addWidget(endless);
        m_cardLine = wizardLabel(QString(), m_card, QStringLiteral("settlementRunProgressLine"));
        cardColumn->addWidget(m_cardLine);
        cardColumn->addWidget(wizardLabel(
            QStringLiteral("Async settlement is running on the server. Status is polled every 10s \u2014 do not close "
                           "this dialog or press Run again."),
            m_card));
        column->addWidget(m_card);
        m_checkAgain = new CustomActionButton({.text = QStringLiteral("Check again"), .height = 40}, form);
        m_checkAgain->setObjectName(QStringLiteral("settlementCheckAgain"));
        column->addWidget(m_checkAgain);
        m_run = new CustomActionButton({.text = QStringLiteral("Run Settlement"), .height = 40}, form);
        m_run->setObjectName(QStringLiteral("settlementRun"));
        column->addWidget(m_run);
        m_stack->addWidget(form);

        QVBoxLayout* rows = nullptr;
        // The box hands back its column through `rows`. Item 0 of that column is the headline,
        // which render() rewrites and renderResult() leaves in place.
        QFrame* result = wizardResultBox(this, QStringLiteral("settlementRunResult"),
                                         QStringLiteral("Weekly settlement completed."), &rows);
        m_resultValues = rows;
        m_stack->addWidget(result);

        // Both pickers edit one value, nextPeriodStart. Each sends its own part together with the
        // present start to a combine function, so changing the day and changing the time go
        // through the same event.
        connect(m_startDate, &AppDatePicker::dateSelected, this, [this](QDate day) {
            const SettlementWizardState& s = m_wizard->state();
            // The date and time pickers stay enabled during a run, so this check is what keeps a
            // pick from changing the start under it.
            if (s.isRunning)
                return;
            m_wizard->add(SetNextPeriodStartEvent{
                npsrule::combineIstDate(QDateTime(day, QTime(0, 0), Qt::UTC), s.nextPeriodStart)});
        });
        connect(m_startTime, &AppTimePicker::changed, this, [this](const QString& text) {
            const SettlementWizardState& s = m_wizard->state();
            if (s.isRunning)
                return;
            // Text that gives no valid time yields no value, and the start in the state stays as
            // it was.
            if (const std::optional<QDateTime> start = npsrule::combineIstTime(text, s.nextPeriodStart))
                m_wizard->add(SetNextPeriodStartEvent{*start});
        });
        connect(m_squareOff, &AppSwitch::changed, this, [this](bool value) {
            if (!m_wizard->state().isRunning)
                m_wizard->add(SetSquareOffPositionsEvent{value});
        });
        connect(m_checkAgain, &QAbstractButton::clicked, this,
                [this] { m_wizard->add(CheckSettlementRunAgainEvent{}); });
        connect(m_run, &QAbstractButton::clicked, this, [this] { run(); });
        // The server tells the run's time at each poll; between polls the card counts on from it.
        m_elapsedTick = new QTimer(this);
        // The tick only redraws the card's line from the state already held; it asks the server
        // for nothing.
        m_elapsedTick->setInterval(1000);
        connect(m_elapsedTick, &QTimer::timeout, this, [this] { renderCardLine(m_wizard->state()); });
        // Called last because render() uses the widgets, the result column and the timer made
        // above.
        follow();
    }

private:
    // Handles a press of Run. It sends the plain event at once, or asks first if the previous
    // request timed out in the queue.
    void run() {
        const SettlementWizardState& s = m_wizard->state();
        // Without a period or at least one chosen exchange, or while the state reports the run as
        // blocked, the press does nothing.
        if (s.runBlocked() || !s.selectedPeriodId || s.selectedExchangeIds.isEmpty())
            return;
        if (!s.runQueueTimedOut) {
            m_wizard->add(RunSettlementEvent{});
            return;
        }
        // The server may have queued the timed-out request: a second run needs the person's yes.
        std::weak_ptr<SettlementWizardBloc> weak = m_wizard;
        // The answer comes later, when the wizard may already be gone, so the callback holds it
        // weakly. Its event carries `true`, which sets the confirmed repeat apart from the plain
        // run above; cancelling sends nothing.
        ConfirmActionDialog::show(
            this, QString::fromLatin1(kSettlementQueueTimeoutMessage),
            [weak] {
                if (std::shared_ptr<SettlementWizardBloc> held = weak.lock())
                    held->add(RunSettlementEvent{true});
            },
            QStringLiteral("Run Settlement"), QStringLiteral("Run again"), QStringLiteral("Cancel"));
    }

    // Redraws the whole step from one state. A result takes precedence over everything else: the
    // form is then not updated at all, and it comes back only with a state that has no result.
    void render(const SettlementWizardState& s) override {
        if (s.runResult) {
            renderResult(*s.runResult);
            // A Run pressed again after an outcome not known followed the run the earlier press queued.
            if (auto* headline = qobject_cast<QLabel*>(m_resultValues->itemAt(0)->widget()))
                headline->setText(QStringLiteral("\u2714 ") +
                                  ActingForm::toldOfAnswer(s.runByEarlierPress,
                                                           QStringLiteral("Weekly settlement completed."),
                                                           QStringLiteral("ran this weekly settlement")));
            m_stack->setCurrentIndex(1);
            return;
        }
        // Needed when a result has been cleared, as the stack would otherwise stay on the result
        // box.
        m_stack->setCurrentIndex(0);
        const std::optional<SettlementPeriod> period = s.selectedPeriod();
        wizardSetValue(m_periodValue, period ? period->displayLabel() : QString());
        // The pickers are written from the state on each pass, so a pick that was turned down does
        // not outlast the next render.
        m_startDate->setSelectedDate(s.nextPeriodStart.date());
        m_startTime->setValue(npsrule::timeOfDayLabel(s.nextPeriodStart));
        m_squareOff->setValue(s.squareOffPositions);
        m_squareOff->setSwitchEnabled(!s.isRunning);
        renderCloseDates(s);
        wizardStrip(m_runError, s.runError, WizardMessageTone::error);
        wizardStrip(m_timedOut,
                    s.runQueueTimedOut ? std::optional(QString::fromLatin1(kSettlementQueueTimeoutMessage))
                                       : std::nullopt,
                    WizardMessageTone::warning);
        m_card->setVisible(s.isRunning);
        // A blank status, before the server has named one, reads "Settlement QUEUED" on the card.
        // A status of "RUNNING" would read "Settlement RUNNING".
        const QString status =
            s.settlementRunStatus.trimmed().isEmpty() ? QStringLiteral("QUEUED") : s.settlementRunStatus.trimmed();
        m_cardStatus->setText(QStringLiteral("Settlement ") + status);
        // start() on an active QTimer begins its interval again. Without the isActive() check,
        // renders arriving less than a second apart would keep putting the tick off and the
        // elapsed time would stand still.
        if (s.isRunning && !m_elapsedTick->isActive())
            m_elapsedTick->start();
        else if (!s.isRunning)
            m_elapsedTick->stop();
        renderCardLine(s);
        // Check again and Run share one place: exactly one of them is shown, depending on whether
        // following the run has stopped.
        m_checkAgain->setVisible(s.runFollowStopped);
        m_run->setVisible(!s.runFollowStopped);
        m_run->setLoading(s.isRunning);
        // A refused or ended run leaves the button as it was before the press.
        m_run->setText(!s.isRunning                      ? QStringLiteral("Run Settlement")
                       : s.settlementRunStatus.isEmpty() ? QStringLiteral("Queuing...")
                                                         : s.settlementRunStatus);
    }

    // Called from render() and from each timer tick, so it must stay cheap and touch only this one
    // label.
    void renderCardLine(const SettlementWizardState& s) {
        QStringList parts;
        // A missing, zero or negative id is left out, and the line then holds the elapsed part
        // alone without a separator.
        if (s.settlementRunId && *s.settlementRunId > 0)
            parts.append(QStringLiteral("Run #") + QString::number(*s.settlementRunId));
        // The run's own time: the server's last figure, counted on from when it came.
        const qint64 since = s.isRunning && s.settlementRunDurationAt.isValid()
                                 ? std::max<qint64>(0, s.settlementRunDurationAt.msecsTo(m_wizard->now()))
                                 : 0;
        // If the server last told 30,000 ms and that came 4,000 ms ago, the line shows 34,000 ms.
        // A clock reading earlier than the arrival time counts as 0, so the figure never drops
        // below the server's. When no run is on, nothing is added.
        const qint64 elapsed = s.settlementRunDurationMs + since;
        parts.append(QStringLiteral("Elapsed ") + settlementRunDurationLabel(elapsed));
        m_cardLine->setText(parts.join(QStringLiteral(" \u00b7 ")));
    }

    // Rebuilds the grid from nothing on each render, so tiles for exchanges no longer chosen
    // cannot linger.
    void renderCloseDates(const SettlementWizardState& s) {
        // takeAt() only detaches an item. The widget and the item must each be deleted, or old
        // tiles would stay on screen on top of the new ones.
        while (QLayoutItem* item = m_closeDates->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        const QList<SettlementExchangeOption> chosen = s.selectedExchanges();
        if (chosen.isEmpty()) {
            m_closeDates->addWidget(wizardLabel(QStringLiteral("Exchanges"), this), 0, 0);
            m_closeDates->addWidget(wizardLabel(QStringLiteral("-"), this), 0, 1);
            return;
        }
        // The caption fills row 0 across both columns, so the tiles start at row 1.
        m_closeDates->addWidget(wizardLabel(QStringLiteral("Exchange Close Dates"), this), 0, 0, 1, 2);
        int index = 0;
        for (const SettlementExchangeOption& option : chosen) {
            // `this` is only the first parent: addWidget() moves the tile to the widget the grid
            // belongs to.
            QFrame* tile = wizardBox(this, QStringLiteral("settlementCloseDate-") + option.name);
            auto* tileColumn = new QVBoxLayout(tile);
            tileColumn->addWidget(wizardLabel(option.name, tile));
            tileColumn->addWidget(
                wizardLabel(s.readinessDateFor(option.exchangeId).date().toString(QStringLiteral("yyyy-MM-dd")), tile));
            // Two tiles to a row: index 0 goes to row 1, column 0, index 1 to row 1, column 1, and
            // index 2 to row 2, column 0.
            m_closeDates->addWidget(tile, 1 + index / 2, index % 2);
            ++index;
        }
    }

    // Refills the rows below the headline. It can run many times for the same result, so the old
    // rows go first.
    void renderResult(const SettlementRunResult& result) {
        // Taking item 1 until one item is left keeps the headline at index 0, where render() looks
        // for it.
        while (m_resultValues->count() > 1) {
            QLayoutItem* item = m_resultValues->takeAt(1);
            // A row may be a nested layout. Deleting a layout does not delete the widgets it
            // arranges, so these are removed first; widget() is null for such a row and the delete
            // below then does nothing.
            if (QLayout* row = item->layout()) {
                while (QLayoutItem* inner = row->takeAt(0)) {
                    delete inner->widget();
                    delete inner;
                }
            }
            delete item->widget();
            delete item;
        }
        QWidget* box = m_resultValues->parentWidget();
        wizardSummaryRow(m_resultValues, QStringLiteral("Bills Issued"), box)
            ->setText(QString::number(result.billsIssued));
        wizardSummaryRow(m_resultValues, QStringLiteral("New Period Status"), box)->setText(result.newPeriodStatus);
        // The id is optional, and its row is left out when the run gave none.
        if (result.newSettlementPeriodId)
            wizardSummaryRow(m_resultValues, QStringLiteral("New Settlement Period Id"), box)
                ->setText(QString::number(*result.newSettlementPeriodId));
        wizardSetValue(wizardSummaryRow(m_resultValues, QStringLiteral("Next Period Start"), box),
                       result.nextPeriodStart);
        // An empty opening time gets no row. Otherwise the server's instant is converted to IST,
        // unlike the next period start above, which is shown as received.
        if (!result.nextPeriodOpenAt.isEmpty())
            wizardSummaryRow(m_resultValues, QStringLiteral("Next Period Open At"), box)
                ->setText(npsrule::formatApiInstantAsIst(result.nextPeriodOpenAt));
        // Three cancelled orders and one failure read "3 / 1".
        wizardSummaryRow(m_resultValues, QStringLiteral("Resting Cancelled / Failed"), box)
            ->setText(QString::number(result.restingCancelled) + QStringLiteral(" / ") +
                      QString::number(result.restingCancelFailed));
    }

    QStackedLayout* m_stack = nullptr;
    QLabel* m_periodValue = nullptr;
    AppDatePicker* m_startDate = nullptr;
    AppTimePicker* m_startTime = nullptr;
    AppSwitch* m_squareOff = nullptr;
    // Owns no lasting content: its items are replaced at each form render.
    QGridLayout* m_closeDates = nullptr;
    WizardInlineMessage* m_runError = nullptr;
    WizardInlineMessage* m_timedOut = nullptr;
    QFrame* m_card = nullptr;
    QLabel* m_cardStatus = nullptr;
    QLabel* m_cardLine = nullptr;
    CustomActionButton* m_checkAgain = nullptr;
    CustomActionButton* m_run = nullptr;
    // The result box's own column, with the headline first and the value rows after it.
    QVBoxLayout* m_resultValues = nullptr;
    QTimer* m_elapsedTick = nullptr;
};

} // namespace

// The step is returned without a parent; whoever receives it must give it one or delete it.
QWidget* makeRunSettlementStep(std::shared_ptr<SettlementWizardBloc> wizard) {
    return new WizardRunSettlementStep(std::move(wizard), nullptr);
}

} // namespace brakenvale
