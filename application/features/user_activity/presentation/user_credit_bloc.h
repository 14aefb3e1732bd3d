#pragma once

#include "core/network/acting_form.h"
#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/user_activity/domain/user_credit.h"
#include "features/users/domain/user_details_repository.h"

#include <optional>

namespace brakenvale {

struct LoadUserCredit {
    GetUserCreditParams params{};
    bool enforceCreditLimit = false; // the signed-in user is a master
};
// The tab's Save. `params.entryKey` is ignored: the holder keys each entry itself.
struct AddCreditTransaction {
    SubmitUserCreditParams params{};
};
struct ClearUserCreditFeedback {};
// A live credit message that names the viewed profile as sender or receiver.
struct UpsertUserCreditFromStreamEvent {
    WalletCreditStreamMessage message{};
};
// A live wallet snapshot of the viewed profile; a credit received or withdrawn becomes a row.
struct ApplyWalletUpdatedToUserCreditEvent {
    WalletUpdatedStreamMessage message{};
};

enum class UserCreditFeedbackTone { warning, success, error };

struct UserCreditState {
    LoadStatus status = LoadStatus::initial;
    GetUserCreditParams params{};
    QList<UserCreditTransaction> transactions{}; // both books, newest first, without duplicates
    UserCreditSummary summary{};
    DecimalAmount totalBalance{};  // the newest "FUTURES" row's balance, 0 without one
    DecimalAmount equityBalance{}; // the newest "EQUITY" row's balance, else equityCredit
    DecimalAmount equityCredit{};
    DecimalAmount futuresLimit{}; // 0 when not enforced
    DecimalAmount equityLimit{};
    bool enforceCreditLimit = false;
    bool showEquity = false;
    bool isSubmitting = false;
    std::optional<QString> feedbackMessage{};
    std::optional<UserCreditFeedbackTone> feedbackTone{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const UserCreditState&) const = default;
};

// The credit figures of the viewed user: equity credit, the credit limits that bind the user and
// whether the equity book applies.
struct UserCreditFigures {
    DecimalAmount equityCredit{};
    DecimalAmount equityLimit{};
    DecimalAmount futuresLimit{};
    bool showEquity = false;
    bool operator==(const UserCreditFigures&) const = default;
};

// The credit tab of one user: its rows in both books with their balances and limits, and the
// credits and debits entered on the tab. A Save pressed while one is being sent is dropped. Each
// entry is keyed once: an entry that got no answer may have been booked, so the ledger is read
// again and the same entry sent again carries the same key, which the server books once.
// Live messages apply only to a loaded state: each becomes a row that is put in front, or that
// replaces the row it duplicates (same id, the id with "-c" or "-d", or the same fingerprint), so a
// message delivered twice leaves one row; both balances follow.
class UserCreditBloc : public Bloc<UserCreditState, LoadUserCredit, AddCreditTransaction, ClearUserCreditFeedback,
                                   UpsertUserCreditFromStreamEvent, ApplyWalletUpdatedToUserCreditEvent> {
    Q_OBJECT
public:
    // Makes the key of a new entry (a UUID by default).
    using KeyMaker = std::function<QString()>;

    UserCreditBloc(std::shared_ptr<GetUserCredit> getCredit, std::shared_ptr<SubmitUserCredit> submitCredit,
                   std::shared_ptr<GetUserDetailsForEdit> getDetails, KeyMaker makeKey = {}, QObject* parent = nullptr);

    // The balance of the first row of `book`, else `fallback`.
    static DecimalAmount bookBalance(const QList<UserCreditTransaction>& rows, const QString& book,
                                     DecimalAmount fallback = {});

    // `state` with the message's row upserted and the balances recomputed; none when the message
    // is of an unsupported kind, moves less than 0.0001 or names neither side as the profile.
    static std::optional<UserCreditState> applyStreamMessage(const UserCreditState& state,
                                                             const WalletCreditStreamMessage& message,
                                                             const QDateTime& now = QDateTime::currentDateTime());

private:
    QCoro::Task<> onLoad(LoadUserCredit event, Emitter<UserCreditState> emit);
    QCoro::Task<> onAdd(AddCreditTransaction event, Emitter<UserCreditState> emit);
    // The figures take their own share of the details read: they run on past the bloc's end, and
    // read the parent's details after the user's.
    static QCoro::Task<UserCreditFigures> resolveCreditFigures(std::shared_ptr<GetUserDetailsForEdit> getDetails,
                                                               QString profileId, bool enforceCreditLimit);
    static QCoro::Task<std::optional<UserDetailsForEdit>> readDetails(std::shared_ptr<GetUserDetailsForEdit> getDetails,
                                                                      QString userId);

    std::shared_ptr<GetUserCredit> m_getCredit;
    std::shared_ptr<SubmitUserCredit> m_submitCredit;
    std::shared_ptr<GetUserDetailsForEdit> m_getDetails;
    KeyMaker m_makeKey;
    RequestGeneration m_reads{this};
    // The entry that got no answer, with its key, until it is answered or another entry is made;
    // the form it was pressed in, as it was then: only a press of that form unchanged is the
    // same entry again.
    std::optional<SubmitUserCreditParams> m_unanswered;
    ActingForm::Weak m_unansweredForm;
    quint64 m_unansweredFormChanges = 0;
};

} // namespace brakenvale
