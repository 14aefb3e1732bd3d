/*
 * Lays out a start button above the price section and opens the settlement wizard on a click. Each
 * click asks the factory for a wizard state holder, while the page's own price state holder is
 * shared by the section and each dialog opened.
 */
#include "features/settlement/presentation/desktop/settlement_progress_page.h"

#include "core/widgets/desktop/common/custom_action_button.h"
#include "features/settlement/presentation/desktop/bhav_copy_prices_section.h"
#include "features/settlement/presentation/desktop/settlement_wizard_dialog.h"
#include "features/settlement/presentation/settlement_progress_bloc.h"
#include "features/settlement/presentation/settlement_wizard_bloc.h"

#include <QVBoxLayout>

namespace brakenvale {

SettlementProgressPage::SettlementProgressPage(std::shared_ptr<SettlementProgressBloc> bloc,
                                               std::function<std::shared_ptr<SettlementWizardBloc>()> newWizard,
                                               FilePickerDialog& picker, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)) {
    setObjectName(QStringLiteral("settlementProgressPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(16);
    auto* start =
        new CustomActionButton({.text = QStringLiteral("Start Settlement"), .width = 160, .height = 35}, this);
    start->setObjectName(QStringLiteral("settlementStart"));
    column->addWidget(start, 0, Qt::AlignLeft);
    m_prices = new BhavCopyPricesReportSection(m_bloc, this);
    column->addWidget(m_prices, 1);
    // Only the address is kept for later clicks, so the picker must outlive this page.
    FilePickerDialog* files = &picker;
    // The factory is copied into the handler. An empty factory or a null result opens no dialog.
    connect(start, &QAbstractButton::clicked, this, [this, newWizard, files] {
        if (std::shared_ptr<SettlementWizardBloc> wizard = newWizard ? newWizard() : nullptr)
            SettlementWizardDialog::show(this, std::move(wizard), m_bloc, *files);
    });
}

SettlementProgressPage::~SettlementProgressPage() {
    // This runs before QWidget deletes the child widgets, so the price section still exists while
    // the state holder closes.
    if (m_bloc)
        m_bloc->close();
}

} // namespace brakenvale
