/*
 * Builds the wizard step that holds the price-file import panel and ties its trade date to the
 * wizard's state. The panel starts from the dates in that state and sends each changed day back as
 * an event. The step holds the wizard weakly, while the price state holder is moved on into the
 * panel. enterBhavCopyStep() is the call for entering the step again after it has been built.
 */
#include "features/settlement/presentation/desktop/settlement_wizard_steps_internal.h"

#include "features/settlement/presentation/desktop/bhav_copy_import_panel.h"
#include "features/settlement/presentation/settlement_progress_bloc.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace brakenvale {

namespace {

class WizardBhavCopyStep final : public QWidget {
public:
    WizardBhavCopyStep(std::shared_ptr<SettlementWizardBloc> wizard, std::shared_ptr<SettlementProgressBloc> prices,
                       FilePickerDialog& picker, QWidget* parent)
        : QWidget(parent), m_wizard(wizard) {
        setObjectName(QStringLiteral("settlementBhavCopyStep"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        // Held weakly so the panel's callback does not keep the wizard's state holder alive; once
        // that is gone, a changed day is ignored.
        std::weak_ptr<SettlementWizardBloc> weak = wizard;
        BhavCopyImportPanel::Settings settings;
        settings.initialTradeDate = wizard->state().bhavcopyTradeDate.date();
        settings.lastTradeDate = wizard->state().lastPriceDay;
        settings.onTradeDateChanged = [weak](QDate day) {
            if (std::shared_ptr<SettlementWizardBloc> held = weak.lock())
                held->add(SetBhavcopyTradeDateEvent{QDateTime(day, QTime(0, 0))});
        };
        column->addWidget(new BhavCopyImportPanel(std::move(prices), picker, std::move(settings), this));
        column->addStretch(1);
        entered();
    }

    // Entering the step sets every chosen exchange's readiness day back to the trade date.
    void entered() {
        // The zero timer puts the event off until control is back in the event loop. By then
        // isVisible() tells whether the step is on screen, which it cannot yet be when the
        // constructor calls this.
        QPointer<WizardBhavCopyStep> self(this);
        std::weak_ptr<SettlementWizardBloc> weak = m_wizard;
        QTimer::singleShot(0, this, [self, weak] {
            std::shared_ptr<SettlementWizardBloc> held = weak.lock();
            if (self && held && self->isVisible())
                held->add(SetBhavcopyTradeDateEvent{held->state().bhavcopyTradeDate});
        });
    }

private:
    std::weak_ptr<SettlementWizardBloc> m_wizard;
};

} // namespace

void enterBhavCopyStep(QWidget* step) {
    // A null pointer or another step's widget fails the cast and is left alone, so callers may
    // pass whichever step is current.
    if (auto* bhavCopy = dynamic_cast<WizardBhavCopyStep*>(step))
        bhavCopy->entered();
}

QWidget* makeBhavCopyStep(std::shared_ptr<SettlementWizardBloc> wizard, std::shared_ptr<SettlementProgressBloc> prices,
                          FilePickerDialog& picker) {
    // The step has no parent yet, so the caller must place it in a parent or delete it.
    return new WizardBhavCopyStep(std::move(wizard), std::move(prices), picker, nullptr);
}

} // namespace brakenvale
