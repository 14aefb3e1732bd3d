#pragma once

#include "core/state/bloc.h"
#include "features/settlement_reports/domain/settlement_bill_records.h"
#include "features/settlement_reports/presentation/settlement_report_bloc.h"

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

using SettlementBillUseCase = UseCase<QByteArray, DownloadSettlementBillParams>;

struct BillGenerateState {
    bool isLoadingPeriods = false;
    std::optional<QString> periodsError{};
    QList<SettlementPeriod> periods{}; // open and closed, open first, each by id from the highest
    std::optional<qint64> selectedPeriodId{};
    QString selectedBillType = QStringLiteral("Regular");
    std::optional<QString> selectedExportFormat{};
    std::optional<QString> selectedUserType{}; // administrators: "Master" or "Client"
    std::optional<qint64> lastProfileId{};     // the bill on screen: the export target
    // The username the person chose (a page built again over the holder shows it again); a new
    // user type and Reset clear it.
    std::optional<QString> chosenUserName{};
    std::optional<qint64> chosenProfileId{};
    std::optional<QString> htmlContent{};
    bool isGenerating = false;
    bool isExporting = false;
    std::optional<QString> generateError{};
    std::optional<QString> successMessage{};

    // "regular" for the label "Regular" in any case, else "advance".
    QString apiBillType() const;
    std::optional<SettlementPeriod> selectedPeriod() const;
    bool hasBill() const { return htmlContent && !htmlContent->trimmed().isEmpty(); }
    bool hasSelectedUserType() const { return selectedUserType && !selectedUserType->trimmed().isEmpty(); }
    bool operator==(const BillGenerateState&) const = default;
};

struct LoadBillSettlementPeriodsEvent {};
struct SelectBillSettlementPeriodEvent {
    std::optional<qint64> periodId{};
};
struct SelectBillTypeEvent {
    std::optional<QString> billType{};
};
struct SelectBillUserTypeEvent {
    std::optional<QString> userType{};
};
struct SelectBillUserEvent {
    std::optional<QString> userName{};
    std::optional<qint64> profileId{};
};
struct GenerateBillEvent {
    qint64 profileId = 0;
};
struct ExportBillFileEvent {
    QString format{};
};
struct ClearGeneratedBillEvent {};
struct ResetBillGenerateEvent {};

// Bill generation: a user's bill of an open or closed period as HTML to look at, then the same
// bill as a PDF or spreadsheet saved through "Save Settlement Bill". The export always takes the
// last generated profile. A change of period, bill type, user type or user (and Reset) drops the
// bill and any generation still on its way; an export while one runs is dropped.
class BillGenerateBloc final
    : public Bloc<BillGenerateState, LoadBillSettlementPeriodsEvent, SelectBillSettlementPeriodEvent,
                  SelectBillTypeEvent, SelectBillUserTypeEvent, SelectBillUserEvent, GenerateBillEvent,
                  ExportBillFileEvent, ClearGeneratedBillEvent, ResetBillGenerateEvent> {
    Q_OBJECT
public:
    // Asks where to save, writes and opens: true saved, false cancelled, a failure otherwise.
    using SaveFile = std::function<QCoro::Task<Result<bool>>(QByteArray bytes, QString title, QString fileName)>;

    BillGenerateBloc(std::shared_ptr<SettlementBillUseCase> download,
                     std::shared_ptr<SettlementPeriodsUseCase> getPeriods, SaveFile save, QObject* parent = nullptr);

private:
    using Emit = Emitter<BillGenerateState>;
    QCoro::Task<> onLoadPeriods(Emit emit);
    QCoro::Task<> onGenerate(GenerateBillEvent event, Emit emit);
    QCoro::Task<> onExport(ExportBillFileEvent event, Emit emit);
    // Drops the bill on screen and any generation on its way.
    void dropBill(BillGenerateState& s);

    std::shared_ptr<SettlementBillUseCase> m_download;
    std::shared_ptr<SettlementPeriodsUseCase> m_getPeriods;
    SaveFile m_save;
    int m_generation = 0;
};

} // namespace brakenvale
