/*
 * Builds the wizard's first step, where the user picks a settlement period and exchanges and then
 * closes their market. The step keeps no choices of its own: a user action becomes an event on the
 * wizard's state holder, and render() paints the widgets from the state that comes back. One
 * stacked layout switches between loading placeholders, a load error with Retry, and the form. The
 * exchange checkboxes are rebuilt only when the list of options changes, while their ticks are set
 * again whenever the form is drawn.
 */
#include "features/settlement/presentation/desktop/settlement_wizard_steps_internal.h"

#include "core/network/acting_form.h"
#include "core/widgets/common/card_loader_list.h"
#include "core/widgets/desktop/common/app_checkbox.h"
#include "core/widgets/desktop/common/app_dropdown.h"
#include "core/widgets/desktop/common/custom_action_button.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

class WizardStopFeederStep final : public WizardStepBase {
public:
    WizardStopFeederStep(std::shared_ptr<SettlementWizardBloc> wizard, QWidget* parent)
        : WizardStepBase(std::move(wizard), parent) {
        setObjectName(QStringLiteral("settlementStopFeederStep"));
        // The order of the addWidget calls fixes the page numbers that render() uses: 0 for the
        // placeholders, 1 for the load error, 2 for the form. A page put in between would shift
        // the later ones.
        m_stack = new QStackedLayout(this);
        CardLoaderOptions loader;
        loader.itemCount = 5;
        m_loader = new CardLoaderList(loader, this);
        m_stack->addWidget(m_loader);

        auto* failed = new QWidget(this);
        auto* failedColumn = new QVBoxLayout(failed);
        failedColumn->addStretch(1);
        m_loadError = new WizardInlineMessage(failed);
        failedColumn->addWidget(m_loadError);
        auto* retry = new CustomActionButton({.text = QStringLiteral("Retry"), .width = 120, .height = 36}, failed);
        retry->setObjectName(QStringLiteral("settlementWizardRetry"));
        failedColumn->addWidget(retry, 0, Qt::AlignHCenter);
        failedColumn->addStretch(1);
        m_stack->addWidget(failed);

        auto* form = new QWidget(this);
        auto* column = new QVBoxLayout(form);
        column->setSpacing(10);
        column->addWidget(wizardLabel(QStringLiteral("Settlement Period"), form));
        m_period = new AppDropdown({.hint = QStringLiteral("Select Period"), .height = 38}, form);
        m_period->setObjectName(QStringLiteral("settlementWizardPeriod"));
        column->addWidget(m_period);
        auto* exchangesRow = new QHBoxLayout;
        exchangesRow->addWidget(wizardLabel(QStringLiteral("Exchanges to Close"), form), 1);
        m_all = new AppCheckbox(false, {.label = QStringLiteral("Select All")}, form);
        m_all->setObjectName(QStringLiteral("settlementWizardSelectAll"));
        exchangesRow->addWidget(m_all);
        column->addLayout(exchangesRow);
        m_exchangesBox = wizardBox(form, QStringLiteral("settlementWizardExchanges"));
        m_exchangesLayout = new QGridLayout(m_exchangesBox);
        column->addWidget(m_exchangesBox);
        m_close = new CustomActionButton(
            {.text = QStringLiteral("Close Market"), .height = 40, .loadingText = QStringLiteral("Closing...")}, form);
        m_close->setObjectName(QStringLiteral("settlementWizardCloseMarket"));
        column->addWidget(m_close);
        m_haltError = new WizardInlineMessage(form);
        m_haltError->setObjectName(QStringLiteral("settlementHaltError"));
        column->addWidget(m_haltError);
        m_haltResult = new WizardInlineMessage(form);
        m_haltResult->setObjectName(QStringLiteral("settlementHaltResult"));
        column->addWidget(m_haltResult);
        column->addStretch(1);
        m_stack->addWidget(form);

        // Sends the same event that show() sends when the wizard opens, so a retry is a full load.
        connect(retry, &QAbstractButton::clicked, this, [this] { m_wizard->add(LoadSettlementWizardEvent{}); });
        connect(m_period, &AppDropdown::changed, this, [this](const QString& label) {
            // The dropdown hands over only a label, so the id is looked up among the periods of
            // the current state. The lookup uses displayLabel, as render() does to make the
            // labels; if the two differed, a pick would find no period. A label without a match
            // sends nothing.
            if (const std::optional<qint64> id =
                    periodIdWithLabel(m_wizard->state().periods, label, &SettlementPeriod::displayLabel))
                m_wizard->add(SelectSettlementPeriodEvent{*id});
        });
        connect(m_all, &AppCheckbox::changed, this,
                [this](bool value) { m_wizard->add(ToggleAllWizardExchangesEvent{value}); });
        connect(m_close, &QAbstractButton::clicked, this, [this] {
            const SettlementWizardState& s = m_wizard->state();
            // render() does not grey the button out for a missing choice, so the click itself is
            // checked: nothing is sent while a halt is under way, without a period, or with no
            // exchange ticked.
            if (s.isHalting || !s.selectedPeriodId || s.selectedExchangeIds.isEmpty())
                return;
            m_wizard->add(HaltSettlementMarketsEvent{});
        });
        // Stays last in the constructor: render() uses the widgets built above and would meet null
        // pointers if it ran before they exist.
        follow();
    }

private:
    void render(const SettlementWizardState& s) override {
        // Loading is tested before the error, so placeholders show even if the state still carries
        // an error. Both early returns leave the form as it was last drawn; it catches up when it
        // is shown again.
        if (s.isLoading) {
            m_stack->setCurrentWidget(m_loader);
            return;
        }
        if (s.loadError) {
            wizardStrip(m_loadError, s.loadError, WizardMessageTone::error);
            m_stack->setCurrentIndex(1);
            return;
        }
        m_stack->setCurrentIndex(2);
        const SettlementPeriodChoices periods =
            settlementPeriodChoices(s.periods, s.selectedPeriod(), &SettlementPeriod::displayLabel);
        m_period->setItems(periods.labels);
        m_period->setValue(periods.selected);
        m_period->setEnabled(!s.periods.isEmpty());
        // Ticked only when the counts agree and there is something to tick: 4 chosen of 4 gives a
        // tick, 3 of 4 does not. Without the empty test, 0 of 0 would count as all.
        m_all->setValue(!s.exchangeOptions.isEmpty() && s.selectedExchangeIds.size() == s.exchangeOptions.size());
        m_all->setCheckboxEnabled(!s.exchangeOptions.isEmpty());
        renderExchanges(s);
        m_close->setLoading(s.isHalting);
        wizardStrip(m_haltError, s.haltError, WizardMessageTone::error);
        // A halt found on opening is told as a warning and by exchange name. The names come from
        // the option list, so a halted id that the list does not hold is left out.
        if (s.haltResult && s.haltFoundOnOpen) {
            QStringList names;
            for (const SettlementExchangeOption& option : s.exchangeOptions)
                if (s.haltResult->haltedExchangeIds.contains(option.exchangeId))
                    names.append(option.name);
            m_haltResult->show(names.join(QStringLiteral(", ")) +
                                   QStringLiteral(" halted for settlement. Next goes on to the run; Start Market "
                                                  "lifts the halt once the period is settled."),
                               WizardMessageTone::warning);
        } else if (s.haltResult) {
            // Here the ids are printed as the result gives them, without a lookup. Ids 3 and 7
            // with 12 cancelled orders end the message with "Closed exchange ids: 3, 7. Resting
            // orders cancelled: 12."
            QStringList ids;
            for (qint64 id : s.haltResult->haltedExchangeIds)
                ids.append(QString::number(id));
            // A Close Market pressed again after an outcome not known is told as the earlier press's.
            m_haltResult->show(ActingForm::toldOfAnswer(s.haltByEarlierPress,
                                                        QStringLiteral("Market closed successfully."),
                                                        QStringLiteral("closed the market")) +
                                   QStringLiteral(" Closed exchange ids: ") + ids.join(QStringLiteral(", ")) +
                                   QStringLiteral(". Resting orders cancelled: ") +
                                   QString::number(s.haltResult->restingCancelled) + QLatin1Char('.'),
                               WizardMessageTone::success);
        } else {
            // Without this the message of an earlier halt would stay on screen after the state has
            // dropped its result.
            m_haltResult->clear();
        }
    }

    void renderExchanges(const SettlementWizardState& s) {
        if (s.exchangeOptions != m_shownOptions) {
            m_shownOptions = s.exchangeOptions;
            // This also removes the "No exchanges found." label, which m_boxes does not hold. The
            // grid layout is no widget, so it stays, and deleted widgets drop out of it by
            // themselves. m_boxes has to be emptied right after, since its pointers are now dead.
            qDeleteAll(m_exchangesBox->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
            m_boxes.clear();
            if (s.exchangeOptions.isEmpty())
                m_exchangesLayout->addWidget(wizardLabel(QStringLiteral("No exchanges found."), m_exchangesBox), 0, 0);
            int index = 0;
            for (const SettlementExchangeOption& option : s.exchangeOptions) {
                auto* box = new AppCheckbox(false, {.label = option.name}, m_exchangesBox);
                box->setObjectName(QStringLiteral("settlementWizardExchange-") + option.name);
                const qint64 id = option.exchangeId;
                // The new tick value is ignored: the event names the exchange alone, and the loop
                // at the end of this method sets the tick from the state. The id is captured by
                // value because the lambda outlives the loop.
                connect(box, &AppCheckbox::changed, this,
                        [this, id](bool) { m_wizard->add(ToggleWizardExchangeEvent{id}); });
                // Four boxes to a row, filled from the left: the sixth option has index 5 and
                // lands in row 1, column 1.
                m_exchangesLayout->addWidget(box, index / 4, index % 4);
                m_boxes.insert(id, box);
                ++index;
            }
        }
        for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
            it.value()->setValue(s.selectedExchangeIds.contains(it.key()));
    }

    QStackedLayout* m_stack = nullptr;
    CardLoaderList* m_loader = nullptr;
    WizardInlineMessage* m_loadError = nullptr;
    AppDropdown* m_period = nullptr;
    AppCheckbox* m_all = nullptr;
    QFrame* m_exchangesBox = nullptr;
    QGridLayout* m_exchangesLayout = nullptr;
    // Starts with an entry of id -1 so that the first comparison differs even from an empty option
    // list. Starting empty, a wizard without exchanges would never get its "No exchanges found."
    // label.
    QList<SettlementExchangeOption> m_shownOptions{{-1, QString()}};
    QHash<qint64, AppCheckbox*> m_boxes;
    CustomActionButton* m_close = nullptr;
    WizardInlineMessage* m_haltError = nullptr;
    WizardInlineMessage* m_haltResult = nullptr;
};

} // namespace

// The step comes back without a parent. createBody() hands it to a container at once, which then
// owns it.
QWidget* makeStopFeederStep(std::shared_ptr<SettlementWizardBloc> wizard) {
    return new WizardStopFeederStep(std::move(wizard), nullptr);
}

} // namespace brakenvale
