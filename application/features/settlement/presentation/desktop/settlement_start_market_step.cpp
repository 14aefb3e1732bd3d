/*
 * Builds the wizard step that opens the settlement period and starts the market, then shows what
 * came of it. The button sends one event to the wizard's state holder, and render() draws the
 * state that follows: the form with any error, or the result box once the period is open. Details
 * of a settlement run appear on the form only if the state holds that run's result.
 */
#include "features/settlement/presentation/desktop/settlement_wizard_steps_internal.h"

#include "core/network/acting_form.h"
#include "core/widgets/desktop/common/custom_action_button.h"
#include "features/settlement/domain/next_period_start.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace brakenvale {

namespace npsrule = next_period_start;

namespace {

// Both pages are built once and only their texts change later. The form is index 0 of the stack
// and the result box index 1, as render() expects.
class WizardStartMarketStep final : public WizardStepBase {
public:
    WizardStartMarketStep(std::shared_ptr<SettlementWizardBloc> wizard, QWidget* parent)
        : WizardStepBase(std::move(wizard), parent) {
        setObjectName(QStringLiteral("settlementStartMarketStep"));
        m_stack = new QStackedLayout(this);
        auto* form = new QWidget(this);
        auto* column = new QVBoxLayout(form);
        QFrame* box = wizardBox(form);
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->addWidget(wizardLabel(
            QStringLiteral("Optionally open the settlement period and restore exchange markets after settlement."),
            box));
        m_periodId = wizardSummaryRow(boxColumn, QStringLiteral("Settlement Period Id"), box);
        m_newStatus = wizardSummaryRow(boxColumn, QStringLiteral("New Period Status"), box);
        m_nextStart = wizardSummaryRow(boxColumn, QStringLiteral("Next Period Start"), box);
        m_openAt = wizardSummaryRow(boxColumn, QStringLiteral("Next Period Open At"), box);
        column->addWidget(box);
        m_error = new WizardInlineMessage(form);
        m_error->setObjectName(QStringLiteral("settlementPeriodOpenError"));
        column->addWidget(m_error);
        m_start = new CustomActionButton(
            {.text = QStringLiteral("Start Market"), .height = 40, .loadingText = QStringLiteral("Starting...")}, form);
        m_start->setObjectName(QStringLiteral("settlementStartMarket"));
        column->addWidget(m_start);
        column->addStretch(1);
        m_stack->addWidget(form);
        QVBoxLayout* rows = nullptr;
        QFrame* result = wizardResultBox(this, QStringLiteral("settlementPeriodOpened"),
                                         QStringLiteral("Settlement period opened. Market started."), &rows);
        // The headline is the column's first item, and the rows added below come after it. The
        // cast gives null if that item is not a label, which is why render() checks the pointer.
        m_openedHeadline = qobject_cast<QLabel*>(rows->itemAt(0)->widget());
        m_openedId = wizardSummaryRow(rows, QStringLiteral("Settlement Period Id"), result);
        m_openedStatus = wizardSummaryRow(rows, QStringLiteral("Status"), result);
        m_openedPeriod = wizardSummaryRow(rows, QStringLiteral("Period"), result);
        m_openedCarry = wizardSummaryRow(rows, QStringLiteral("Carry Executed / Failed"), result);
        m_openedRestored = wizardSummaryRow(rows, QStringLiteral("Exchanges Restored"), result);
        m_stack->addWidget(result);
        connect(m_start, &QAbstractButton::clicked, this, [this] {
            const SettlementWizardState& s = m_wizard->state();
            // A press is dropped while an opening is under way or when there is no period to open.
            // The event carries no id; the check here only asks whether the state has one.
            if (!s.isOpeningPeriod && s.periodIdForOpen())
                m_wizard->add(OpenSettlementPeriodEvent{});
        });
        // Comes after both pages are complete, since render() writes to labels on each of them.
        follow();
    }

private:
    // An opened period takes precedence: its values are filled in and the form is left untouched
    // until a state without that result arrives.
    void render(const SettlementWizardState& s) override {
        if (const auto& opened = s.periodOpenResult) {
            // A Start Market pressed again after an outcome not known is told as the earlier press's.
            if (m_openedHeadline)
                m_openedHeadline->setText(
                    QStringLiteral("\u2714 ") +
                    ActingForm::toldOfAnswer(s.periodOpenedByEarlierPress,
                                             QStringLiteral("Settlement period opened. Market started."),
                                             QStringLiteral("opened this settlement period and started the market")));
            m_openedId->setText(QString::number(opened->settlementPeriodId));
            m_openedStatus->setText(opened->status);
            m_openedPeriod->setText(opened->periodStart + QStringLiteral(" -> ") + opened->periodEnd);
            // Twelve positions carried and one failed read "12 / 1".
            m_openedCarry->setText(QString::number(opened->carryExecuted) + QStringLiteral(" / ") +
                                   QString::number(opened->carryFailed));
            // Shows how many exchanges were restored, not which ones.
            m_openedRestored->setText(QString::number(opened->restoredExchanges.size()));
            m_stack->setCurrentIndex(1);
            return;
        }
        m_stack->setCurrentIndex(0);
        // The id is optional; without one the row gets an empty value and the button's handler
        // sends nothing.
        const std::optional<qint64> id = s.periodIdForOpen();
        wizardSetValue(m_periodId, id ? QString::number(*id) : QString());
        // The run's result may be absent here, so this flag guards each use of it below.
        const bool ran = s.runResult.has_value();
        setRowShown(m_newStatus, ran);
        setRowShown(m_nextStart, ran);
        // The `ran` test must come first, because reading the result of an empty optional is
        // undefined. The row is also hidden when a run gave no opening time.
        setRowShown(m_openAt, ran && !s.runResult->nextPeriodOpenAt.isEmpty());
        if (ran) {
            wizardSetValue(m_newStatus, s.runResult->newPeriodStatus);
            wizardSetValue(m_nextStart, s.runResult->nextPeriodStart);
            m_openAt->setText(npsrule::formatApiInstantAsIst(s.runResult->nextPeriodOpenAt));
        }
        // Passed on each form render, with or without an error, so a message from an earlier
        // attempt does not stay behind.
        wizardStrip(m_error, s.periodOpenError, WizardMessageTone::error);
        m_start->setLoading(s.isOpeningPeriod);
    }

    // A summary row's caption sits just before its value in the same row.
    static void setRowShown(QLabel* value, bool shown) {
        // Hides or shows a value together with its caption, for which the step keeps no pointer.
        value->setVisible(shown);
        QWidget* box = value->parentWidget();
        // Direct children come in the order they were added to the box, so the label before the
        // value is its caption. A label placed between the two would be hidden in the caption's
        // stead.
        const QList<QLabel*> labels = box->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
        const qsizetype at = labels.indexOf(value);
        // indexOf() gives -1 for a label not found, and index 0 has nothing before it; both cases
        // leave other labels alone.
        if (at > 0)
            labels.at(at - 1)->setVisible(shown);
    }

    QStackedLayout* m_stack = nullptr;
    QLabel* m_periodId = nullptr;
    QLabel* m_newStatus = nullptr;
    QLabel* m_nextStart = nullptr;
    QLabel* m_openAt = nullptr;
    WizardInlineMessage* m_error = nullptr;
    CustomActionButton* m_start = nullptr;
    // May be null, unlike the value labels below, because it is looked up in the result box
    // instead of being returned by a row helper.
    QLabel* m_openedHeadline = nullptr;
    QLabel* m_openedId = nullptr;
    QLabel* m_openedStatus = nullptr;
    QLabel* m_openedPeriod = nullptr;
    QLabel* m_openedCarry = nullptr;
    QLabel* m_openedRestored = nullptr;
};

} // namespace

// The new step has no parent, so the receiver takes on its ownership.
QWidget* makeStartMarketStep(std::shared_ptr<SettlementWizardBloc> wizard) {
    return new WizardStartMarketStep(std::move(wizard), nullptr);
}

} // namespace brakenvale
