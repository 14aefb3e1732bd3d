#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/settlement/domain/settlement_root_summary.h"
#include "features/user_activity/domain/user_settlement_payments.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale {

// The viewed root master, as the tab read its id (0 when the id is not a number).
struct UserAccountingParams {
    qint64 profileId = 0;
    bool operator==(const UserAccountingParams&) const = default;
};

// The toast a result asks for; the screen turns it into the kit's toast tone.
enum class UserAccountingFeedbackTone { warning, success, error };

struct LoadUserAccounting {
    UserAccountingParams params{};
};
// The entry form's Save. The amount is the typed text, read exactly and sent with two places.
struct SubmitUserAccountingPayment {
    QString amountText{};
    SettlementPaymentEntryType entryType = SettlementPaymentEntryType::credit;
    QString note{};
};
// The "Edit Entry" dialog's Update.
struct ModifyUserAccountingPayment {
    qint64 paymentId = 0;
    QString amountText{};
    bool isDebit = false;
    QString note{};
    QString reason{};
};
// Voiding has no request yet; a loaded tab ignores it.
struct VoidUserAccountingPayment {};
struct ClearUserAccountingFeedback {};

struct UserAccountingState {
    LoadStatus status = LoadStatus::initial;
    UserAccountingParams params{};
    QList<SettlementPayment> payments{}; // newest first
    std::optional<DecimalAmount> currentBalance{};
    bool isSubmitting = false;
    // Grows by one with each payment the form saved: the form empties then, and keeps what was
    // typed after any other outcome (a refusal, one not known) for the next press.
    int paymentsSaved = 0;
    std::optional<qint64> modifyingPaymentId{};
    std::optional<QString> feedbackMessage{};
    std::optional<UserAccountingFeedbackTone> feedbackTone{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure

    UserAccountingState withFeedback(QString message, UserAccountingFeedbackTone tone) const;
    UserAccountingState withoutFeedback() const;
    bool operator==(const UserAccountingState&) const = default;
};

// "Current Balance:" of the tab: four places, "--" when the root master has no summary.
QString userAccountingBalanceText(const std::optional<DecimalAmount>& balance);

// The accounting tab of one root master: its settlement payments and current balance, a new
// payment and a correction, each reported once as a toast. A Save or Update pressed again while
// its request runs is dropped, so one press books one payment. Every result applies to the state
// current when it arrives; a load or reload superseded by a newer one is dropped.
class UserAccountingBloc
    : public Bloc<UserAccountingState, LoadUserAccounting, SubmitUserAccountingPayment, ModifyUserAccountingPayment,
                  VoidUserAccountingPayment, ClearUserAccountingFeedback> {
    Q_OBJECT
public:
    // Shown as a warning when the listing stopped at its page cap.
    static QString truncatedListText();

    UserAccountingBloc(std::shared_ptr<GetSettlementPayments> getPayments,
                       std::shared_ptr<SubmitSettlementPayment> submitPayment,
                       std::shared_ptr<ModifySettlementPayment> modifyPayment,
                       std::shared_ptr<GetSettlementRootSummaries> getRootSummaries, QObject* parent = nullptr);

private:
    QCoro::Task<> onLoad(LoadUserAccounting event, Emitter<UserAccountingState> emit);
    QCoro::Task<> onSubmit(SubmitUserAccountingPayment event, Emitter<UserAccountingState> emit);
    QCoro::Task<> onModify(ModifyUserAccountingPayment event, Emitter<UserAccountingState> emit);
    // Reads the payments and the balance again after a save; keeps the balance when none comes.
    QCoro::Task<> reload(qint64 profileId, Emitter<UserAccountingState> emit);
    QCoro::Task<std::optional<DecimalAmount>> fetchCurrentBalance(qint64 profileId);
    // Applies `change` to the loaded state current now; nothing in any other state.
    template <class F>
    void updateLoaded(const Emitter<UserAccountingState>& emit, F&& change);

    std::shared_ptr<GetSettlementPayments> m_getPayments;
    std::shared_ptr<SubmitSettlementPayment> m_submitPayment;
    std::shared_ptr<ModifySettlementPayment> m_modifyPayment;
    std::shared_ptr<GetSettlementRootSummaries> m_getRootSummaries;
    RequestGeneration m_reads{this};
};

} // namespace brakenvale
