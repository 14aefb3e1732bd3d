#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace brakenvale {

class BhavCopyPricesReportSection;
class FilePickerDialog;
class SettlementProgressBloc;
class SettlementWizardBloc;

// The "/settlement-progress" page: "Start Settlement" opens the settlement wizard, which borrows
// the page's price-file state holder; below it the prices held. The page owns and closes that
// holder. `newWizard` gives a fresh wizard state holder for each opening.
class SettlementProgressPage : public QWidget {
    Q_OBJECT
public:
    SettlementProgressPage(std::shared_ptr<SettlementProgressBloc> bloc,
                           std::function<std::shared_ptr<SettlementWizardBloc>()> newWizard, FilePickerDialog& picker,
                           QWidget* parent = nullptr);
    ~SettlementProgressPage() override;

    BhavCopyPricesReportSection* pricesSection() const { return m_prices; }

private:
    std::shared_ptr<SettlementProgressBloc> m_bloc;
    BhavCopyPricesReportSection* m_prices = nullptr;
};

} // namespace brakenvale
