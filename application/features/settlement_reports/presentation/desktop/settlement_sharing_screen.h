#pragma once

#include "core/export/table_export_service.h"
#include "features/settlement_reports/domain/settlement_sharing_records.h"
#include "features/settlement_reports/presentation/desktop/settlement_report_body.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

namespace brakenvale {

class AppDropdown;
class CommonDialog;
class SettlementSharingReportBloc;
class SharedSettlementTable;
class ViewRecordCount;
struct SettlementSharingReportState;

struct SettlementSharingServices {
    std::function<std::shared_ptr<SettlementSharingReportBloc>()> newBloc{};
    TableExportService* exporter = nullptr;
};

// "Settlement with % Sharing": the week filter bar and the P&L summary (only once loaded), the
// record count and the profit and loss cards of the loaded report, or the error in its place.
// On the page a master opens its detail dialog ("Settlement Sharing User: <name>", 1100 × 800),
// where loss labels take parentheses and masters open further dialogs.
class SettlementSharingScreen : public QWidget {
    Q_OBJECT
public:
    SettlementSharingScreen(SettlementSharingServices services, std::optional<QString> userId = std::nullopt,
                            QString username = {}, SettlementSharingPeriod period = {}, QWidget* parent = nullptr);
    ~SettlementSharingScreen() override;

    static CommonDialog* openDetail(QWidget* context, SettlementSharingServices services, const QString& userId,
                                    const QString& username, const SettlementSharingPeriod& period);

    // Both exports of the loaded report; nothing in any other state. The page's "Settlement With
    // % Sharing" with two decimals and no grouping, a dialog's "Settlement Sharing User: <name>"
    // without decimals (settlement_sharing_exports.h).
    QCoro::Task<Result<bool>> exportReport(TableExportService::Format format);
    // The summary's text: no decimals, no grouping.
    static QString summaryText(double value);

    // Shows a state as the state holder would (the screens render whatever they are given).
    void showState(const SettlementSharingReportState& state);
    SettlementSharingReportBloc* bloc() const { return m_bloc.get(); }
    SharedSettlementTable* profitCard() const { return m_profit; }
    SharedSettlementTable* lossCard() const { return m_loss; }
    QLabel* summary() const { return m_summary; }
    QWidget* filterBar() const { return m_bar; }
    QLabel* message() const { return m_body->message(); }
    // "Period: <start> to <end>" of the loaded report.
    QLabel* periodShown() const { return m_periodShown; }
    // The export's title: the page's or the dialog's, followed by the period it covers.
    QString exportTitle() const;

private:
    void render();
    void choose(const QString& item);
    void chooseRange();

    SettlementSharingServices m_services;
    std::optional<QString> m_userId;
    QString m_username;
    std::shared_ptr<SettlementSharingReportBloc> m_bloc;
    std::unique_ptr<SettlementSharingReportState> m_shown;
    QWidget* m_bar = nullptr;
    AppDropdown* m_period = nullptr;
    QLabel* m_periodShown = nullptr;
    QLabel* m_summary = nullptr;
    SettlementReportBody* m_body = nullptr;
    ViewRecordCount* m_count = nullptr;
    SharedSettlementTable* m_profit = nullptr;
    SharedSettlementTable* m_loss = nullptr;
};

} // namespace brakenvale
