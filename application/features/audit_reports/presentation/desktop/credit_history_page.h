#pragma once

#include "core/widgets/desktop/screens/report_screen.h"
#include "features/audit_reports/domain/credit_history_repository.h"
#include "features/audit_reports/presentation/desktop/audit_page_services.h"

#include <memory>

class QLabel;

namespace brakenvale {

class PageRegistry;
class ServiceRegistry;
class ToolRegistry;

// The credit history, on the page "/credit-history" (with its exports and the total card in
// words above the table) and in the market watch's "Credit History" dialog (the compact card
// in its header, no exports). A client sees its own history and no filter bar; everyone else
// starts from the unfiltered history and narrows it to one user of a user type ("View").
//
// Live: every credit message reaches the list through the page registry's credit slot and
// again through the stream (the second delivery replaces the row by id); a wallet snapshot of
// the chosen profile adds the row of its credit difference. What arrives during a load is put
// over the rows it brings. The slot is released with the screen only while it still holds this
// screen's handler. Its columns are creditHistoryColumns (credit_history_columns.h).
class CreditHistoryReportView final : public ReportScreen<CreditHistory> {
public:
    enum class Mode { page, dialog };
    struct State;

    CreditHistoryReportView(AuditPageServices services, Mode mode, QWidget* parent = nullptr);
    ~CreditHistoryReportView() override;

    // The total card's words.
    QLabel* totalWords() const;

private:
    CreditHistoryReportView(std::shared_ptr<State> state, QWidget* parent);
    std::shared_ptr<State> m_state;
};

// "/credit-history" in the Report section.
void registerCreditHistoryPages(PageRegistry& pages, ServiceRegistry& sl);
// The market watch's "Credit History" tool: the 900 by 750 dialog, the shared user filter reset.
void registerCreditHistoryTools(ToolRegistry& tools, ServiceRegistry& sl);

} // namespace brakenvale
