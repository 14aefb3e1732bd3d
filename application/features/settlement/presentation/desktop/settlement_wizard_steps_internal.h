#pragma once
// Shared by the settlement wizard's steps (one file each) and its dialog: the labels, boxes,
// summary rows and message strips they build from, the base that re-renders a step on every
// change of the wizard's state, and the makers of the steps.
#include "features/settlement/presentation/desktop/wizard_inline_message.h"
#include "features/settlement/presentation/settlement_wizard_bloc.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace brakenvale {

class FilePickerDialog;
class SettlementProgressBloc;

QLabel* wizardLabel(const QString& text, QWidget* parent, const QString& name = {});

QFrame* wizardBox(QWidget* parent, const QString& name = {});

// Shows `text` in `tone`, or clears the strip when there is no text.
void wizardStrip(WizardInlineMessage* strip, const std::optional<QString>& text, WizardMessageTone tone);

// A summary row: the label in a fixed column, the value (or "-") beside it.
QLabel* wizardSummaryRow(QVBoxLayout* column, const QString& label, QWidget* parent);

void wizardSetValue(QLabel* value, const QString& text);

// The tinted result box: a bold headline and its rows.
QFrame* wizardResultBox(QWidget* parent, const QString& name, const QString& headline, QVBoxLayout** rows);

// Every step re-reads the wizard's state on each change while it is shown.
class WizardStepBase : public QWidget {
public:
    WizardStepBase(std::shared_ptr<SettlementWizardBloc> wizard, QWidget* parent)
        : QWidget(parent), m_wizard(std::move(wizard)) {}

protected:
    void follow() {
        connect(m_wizard.get(), &SettlementWizardBloc::stateChanged, this, [this] { render(m_wizard->state()); });
        render(m_wizard->state());
    }
    virtual void render(const SettlementWizardState& s) = 0;
    std::shared_ptr<SettlementWizardBloc> m_wizard;
};

// The five steps, in their order.
QWidget* makeStopFeederStep(std::shared_ptr<SettlementWizardBloc> wizard);
QWidget* makeBhavCopyStep(std::shared_ptr<SettlementWizardBloc> wizard, std::shared_ptr<SettlementProgressBloc> prices,
                          FilePickerDialog& picker);
// Shown again after another step: sets every chosen exchange's readiness day back to the trade date.
void enterBhavCopyStep(QWidget* step);
QWidget* makeSyncSymbolStep(std::shared_ptr<SettlementWizardBloc> wizard);
QWidget* makeRunSettlementStep(std::shared_ptr<SettlementWizardBloc> wizard);
QWidget* makeStartMarketStep(std::shared_ptr<SettlementWizardBloc> wizard);

} // namespace brakenvale
