#pragma once

#include "core/export/table_export_service.h"
#include "features/settlement_reports/domain/settlement_statement_records.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;

namespace brakenvale {

class AppDropdown;
class CommonDialog;
class SettlementPnlSummaryBar;
class PageChoices;
class SettlementReportBloc;
class SettlementReportBody;
class SharedSettlementTable;
class ViewRecordCount;
class ViewResetButtons;
struct SettlementReportState;

// What the statement screens take from the engine.
struct SettlementStatementServices {
    // A new state holder for each page and each dialog.
    std::function<std::shared_ptr<SettlementReportBloc>()> newBloc{};
    TableExportService* exporter = nullptr;
    // The session's page choices: the page starts on the period and switches it was left with.
    std::shared_ptr<PageChoices> choices{};
};

// The statement's two cards side by side, equal widths: "PROFIT" and "LOSS", the interest and
// broker-fee columns only while their switches are on.
class SettlementReportView : public QWidget {
    Q_OBJECT
public:
    using UserTap = std::function<void(const QString& profileId, const QString& username, const QString& userType,
                                       double upperPnlSharingPct)>;
    explicit SettlementReportView(UserTap onUserTap, QWidget* parent = nullptr);

    // Shows the report's users on the two cards: a report of many users is made ready on a
    // worker and shown once it is, unless a later report came meanwhile.
    void setReport(const SettlementReport& report);
    void setColumns(bool showInterest, bool showBrokerFee);

    SharedSettlementTable* profitCard() const { return m_profit; }
    SharedSettlementTable* lossCard() const { return m_loss; }

    // From this many users on, a report's cards are made ready on a worker.
    static constexpr qsizetype kUsersPreparedOnWorker = 500;

private:
    SharedSettlementTable* m_profit = nullptr;
    SharedSettlementTable* m_loss = nullptr;
    quint64 m_reportGeneration = 0;
};

// The settlement statement: on the page ("Settlement") the period filter bar, the summary bar,
// the record count and the two cards; in a user's dialog the user's card, the summary bar and
// the cards. Each screen owns its state holder (closed with it) and its two column switches; a
// master's chip opens that master's dialog, carrying the switches as they are.
class SettlementStatementScreen : public QWidget {
    Q_OBJECT
public:
    enum class Mode { page, dialog };
    struct DialogUser {
        qint64 periodId = 0;
        qint64 profileId = 0;
        QString username{};
        QString userType{};
        double upperPnlSharingPct = 0;
        bool showInterest = false;
        bool showBrokerFee = false;
    };

    // The page: reads the periods at once.
    SettlementStatementScreen(SettlementStatementServices services, QWidget* parent = nullptr);
    // A user's dialog: asks for that user's statement at once.
    SettlementStatementScreen(SettlementStatementServices services, DialogUser user, QWidget* parent = nullptr);
    ~SettlementStatementScreen() override;

    // Opens the dialog of a user over `context`: "Settlement User: " and the user's label, 94 %
    // by 92 % of the window; the same user replaces its open dialog, another stacks. A profile id
    // that is not a positive integer opens nothing (none returned).
    static CommonDialog* openUserDialog(QWidget* context, SettlementStatementServices services,
                                        const QString& profileId, const QString& username, const QString& userType,
                                        double upperPnlSharingPct, qint64 periodId, bool showInterest,
                                        bool showBrokerFee);
    // The dialog title of a user.
    static QString dialogTitle(const QString& username, const QString& userType, double upperPnlSharingPct);

    // The export of what the two cards show (their columns as shown, the profit rows then the
    // loss rows, each cell as its card shows it), titled "Settlement" and the period on the page,
    // "Settlement User: <label>" in a dialog. Nothing without a statement; true when saved, false
    // when cancelled.
    QCoro::Task<Result<bool>> exportStatement(TableExportService::Format format);

    Mode mode() const { return m_mode; }
    SettlementReportBloc* bloc() const { return m_bloc.get(); }
    SettlementReportView* view() const { return m_view; }
    SettlementPnlSummaryBar* summaryBar() const { return m_summary; }
    bool showInterest() const { return m_showInterest; }
    bool showBrokerFee() const { return m_showBrokerFee; }

private:
    SettlementStatementScreen(SettlementStatementServices services, Mode mode, DialogUser user, QWidget* parent);
    void render();
    void renderFilterBar(const SettlementReportState& s);
    void setShowInterest(bool value);
    void setShowBrokerFee(bool value);
    // The page's choices into the session's (a dialog keeps none).
    void rememberChoices();
    void openUser(const QString& profileId, const QString& username, const QString& userType, double share);

    SettlementStatementServices m_services;
    Mode m_mode;
    DialogUser m_user;
    std::shared_ptr<SettlementReportBloc> m_bloc;
    bool m_showInterest = false;
    bool m_showBrokerFee = false;
    std::optional<SettlementReport> m_shown;
    AppDropdown* m_period = nullptr;
    QStringList m_periodLabels;
    std::optional<QString> m_periodValue;
    bool m_periodValueSet = false;
    ViewResetButtons* m_buttons = nullptr;
    QLabel* m_userCard = nullptr;
    SettlementPnlSummaryBar* m_summary = nullptr;
    SettlementReportBody* m_body = nullptr;
    ViewRecordCount* m_count = nullptr;
    SettlementReportView* m_view = nullptr;
};

} // namespace brakenvale
