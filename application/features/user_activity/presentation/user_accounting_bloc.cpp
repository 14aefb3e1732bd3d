/*
 * Keeps the accounting view of one profile: it lists settlement payments, reads the current
 * balance, and sends new payments and corrections. The constructor ties events to coroutines that
 * write the state through an Emitter. onSubmit and onModify do nothing until onLoad has reached
 * the loaded status; each then checks the typed input, marks the state busy, sends, reports the
 * outcome and, on success, awaits reload. onLoad and reload take tickets from the shared m_reads,
 * so an overtaken read is discarded after each wait. What a save, correction or reload brings back
 * is written through updateLoaded.
 */
#include "features/user_activity/presentation/user_accounting_bloc.h"

#include "core/network/acting_form.h"

namespace brakenvale {

namespace {

// The literal is plain decimal text, so the optional is read without a check. The static outlives
// every call, which is what makes returning a reference valid.
const DecimalAmount& smallestSettlementAmount() {
    static const DecimalAmount amount = *DecimalAmount::fromText(u"0.01");
    return amount;
}

// The typed amount when it reads as plain decimal and is at least 0.01, rounded to two places.
std::optional<DecimalAmount> validSettlementAmount(const QString& text) {
    const auto amount = DecimalAmount::fromText(text);
    // The limit is tested on the exact typed value, before rounding: "0.009" is refused here,
    // although rounding it first could lift it to 0.01. "12.344" passes and goes on as 12.34. Text
    // that does not parse, zero and negative amounts all give no value.
    if (!amount || *amount < smallestSettlementAmount())
        return std::nullopt;
    return amount->rounded(2);
}

} // namespace

// Works on a copy and sets message and tone as a pair, so neither is left over from an earlier
// result. A new message replaces the one before it.
UserAccountingState UserAccountingState::withFeedback(QString message, UserAccountingFeedbackTone tone) const {
    UserAccountingState next = *this;
    next.feedbackMessage = std::move(message);
    next.feedbackTone = tone;
    return next;
}

UserAccountingState UserAccountingState::withoutFeedback() const {
    UserAccountingState next = *this;
    next.feedbackMessage.reset();
    next.feedbackTone.reset();
    return next;
}

QString userAccountingBalanceText(const std::optional<DecimalAmount>& balance) {
    return balance ? balance->toFixed(4) : QStringLiteral("--");
}

QString UserAccountingBloc::truncatedListText() {
    return QStringLiteral("Only the newest payments are listed: the list stopped at its page limit.");
}

UserAccountingBloc::UserAccountingBloc(std::shared_ptr<GetSettlementPayments> getPayments,
                                       std::shared_ptr<SubmitSettlementPayment> submitPayment,
                                       std::shared_ptr<ModifySettlementPayment> modifyPayment,
                                       std::shared_ptr<GetSettlementRootSummaries> getRootSummaries, QObject* parent)
    : Bloc(UserAccountingState{.status = LoadStatus::loading}, parent), m_getPayments(std::move(getPayments)),
      m_submitPayment(std::move(submitPayment)), m_modifyPayment(std::move(modifyPayment)),
      m_getRootSummaries(std::move(getRootSummaries)) {
    // Loads are not droppable, because a newer load has to be able to replace one that still
    // waits; the ticket from m_reads decides whose answer counts.
    on<LoadUserAccounting>([this](LoadUserAccounting e, Emitter<UserAccountingState> emit) {
        return onLoad(std::move(e), std::move(emit));
    });
    // The task of onSubmit ends only after the reload it awaits, so a second Save is dropped
    // during that reload too, when isSubmitting is already false again.
    on<SubmitUserAccountingPayment>(
        [this](SubmitUserAccountingPayment e, Emitter<UserAccountingState> emit) {
            return onSubmit(std::move(e), std::move(emit));
        },
        EventRule::droppable);
    on<ModifyUserAccountingPayment>(
        [this](ModifyUserAccountingPayment e, Emitter<UserAccountingState> emit) {
            return onModify(std::move(e), std::move(emit));
        },
        EventRule::droppable);
    on<VoidUserAccountingPayment>([](VoidUserAccountingPayment, Emitter<UserAccountingState>) {});
    on<ClearUserAccountingFeedback>([this](ClearUserAccountingFeedback, Emitter<UserAccountingState> emit) {
        updateLoaded(emit, [](UserAccountingState s) { return s.withoutFeedback(); });
    });
}

// The status is tested inside the update, on the state handed in at that moment, so a result that
// lands during a new load or after a failed one changes nothing. The template is defined here and
// not in the header, so only code in this source file can use it.
template <class F>
void UserAccountingBloc::updateLoaded(const Emitter<UserAccountingState>& emit, F&& change) {
    emit.update([&](UserAccountingState state) -> UserAccountingState {
        if (state.status == LoadStatus::loaded)
            return change(state);
        return state;
    });
}

// Gives no balance for an id below 1, a failed read or an empty page, without telling them apart.
// onLoad stores that absence, which is shown as "--"; reload keeps the figure it had.
QCoro::Task<std::optional<DecimalAmount>> UserAccountingBloc::fetchCurrentBalance(qint64 profileId) {
    if (profileId < 1)
        co_return std::nullopt;
    GetSettlementRootSummariesParams params{QString(), profileId, 1, 1};
    auto reading = (*m_getRootSummaries)(std::move(params));
    const Result<SettlementRootSummaryPage> page = co_await reading;
    if (page.isFailure() || page.value().rows.isEmpty())
        co_return std::nullopt;
    co_return std::optional<DecimalAmount>(page.value().rows.first().currentBalance);
}

QCoro::Task<> UserAccountingBloc::onLoad(LoadUserAccounting event, Emitter<UserAccountingState> emit) {
    // The ticket is taken before the first wait, so from here on an older load or reload finds
    // itself out of date when it resumes.
    const RequestTicket ticket = m_reads.begin();
    emit(UserAccountingState{.status = LoadStatus::loading});
    const qint64 profileId = event.params.profileId;
    // The payments go on page by page only while this read is still the tab's.
    auto listing = m_getPayments->read(GetSettlementPaymentsParams{profileId},
                                       [emit, ticket] { return ticket.isCurrent() && emit.isActive(); });
    const Result<SettlementPaymentList> payments = co_await listing;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    if (payments.isFailure()) {
        emit(UserAccountingState{.status = LoadStatus::failure, .errorMessage = payments.failure().message()});
        co_return;
    }
    // The balance is read only once the payments are in, so a failed listing costs no second
    // request. A missing balance does not fail the load.
    auto balanceReading = fetchCurrentBalance(profileId);
    const std::optional<DecimalAmount> balance = co_await balanceReading;
    // The second wait gives a newer load another chance to start, so the check made after the
    // first wait has to be repeated.
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    // Built from a fresh state, not from the previous one, so paymentsSaved starts at 0 again and
    // no busy mark or message of an earlier load survives.
    UserAccountingState loaded;
    loaded.status = LoadStatus::loaded;
    loaded.params = event.params;
    loaded.payments = payments.value().payments;
    loaded.currentBalance = balance;
    if (payments.value().truncated)
        loaded = loaded.withFeedback(truncatedListText(), UserAccountingFeedbackTone::warning);
    emit(std::move(loaded));
}

// Unlike onLoad, this never emits the loading status: the old rows stay visible while the new ones
// are read. It takes its own ticket, so a load started later overtakes it.
QCoro::Task<> UserAccountingBloc::reload(qint64 profileId, Emitter<UserAccountingState> emit) {
    const RequestTicket ticket = m_reads.begin();
    // The payments go on page by page only while this read is still the tab's.
    auto listing = m_getPayments->read(GetSettlementPaymentsParams{profileId},
                                       [emit, ticket] { return ticket.isCurrent() && emit.isActive(); });
    const Result<SettlementPaymentList> payments = co_await listing;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    // A failed reload only adds an error message and keeps the rows already shown, whereas the
    // same failure in onLoad replaces the whole state.
    if (payments.isFailure()) {
        updateLoaded(emit, [&](UserAccountingState s) {
            return s.withFeedback(payments.failure().message(), UserAccountingFeedbackTone::error);
        });
        co_return;
    }
    auto balanceReading = fetchCurrentBalance(profileId);
    const std::optional<DecimalAmount> balance = co_await balanceReading;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    // Rows and balance are changed in one update, so the view gets them together. The message left
    // by the save is cleared here, or replaced by the warning when the listing was cut short.
    updateLoaded(emit, [&](UserAccountingState s) {
        s.payments = payments.value().payments;
        if (balance)
            s.currentBalance = balance;
        return payments.value().truncated ? s.withFeedback(truncatedListText(), UserAccountingFeedbackTone::warning)
                                          : s.withoutFeedback();
    });
}

QCoro::Task<> UserAccountingBloc::onSubmit(SubmitUserAccountingPayment event, Emitter<UserAccountingState> emit) {
    const UserAccountingState& loaded = state();
    if (loaded.status != LoadStatus::loaded || loaded.isSubmitting)
        co_return;
    // Copied before the request is sent, since the reload at the end needs the id after the state
    // has changed several times.
    const qint64 profileId = loaded.params.profileId;
    const QString note = event.note.trimmed();
    if (note.isEmpty()) {
        emit(loaded.withFeedback(QStringLiteral("Please enter a comment"), UserAccountingFeedbackTone::warning));
        co_return;
    }
    // The comment is checked first, so with both fields wrong only the comment is asked for. Both
    // checks come before the busy mark, so an early return leaves nothing to undo.
    const std::optional<DecimalAmount> amount = validSettlementAmount(event.amountText);
    if (!amount) {
        emit(loaded.withFeedback(QStringLiteral("Enter a valid amount"), UserAccountingFeedbackTone::warning));
        co_return;
    }
    updateLoaded(emit, [](UserAccountingState s) {
        s.isSubmitting = true;
        return s.withoutFeedback();
    });
    SubmitSettlementPaymentParams params{profileId, *amount, event.entryType, note};
    auto saving = (*m_submitPayment)(std::move(params));
    const Result<QString> saved = co_await saving;
    if (!emit.isActive())
        co_return;
    // The outcome goes onto the state current now. Emitting a copy taken before the wait would
    // bring back whatever changed while the request ran.
    updateLoaded(emit, [&](UserAccountingState s) {
        s.isSubmitting = false;
        if (saved.isOk())
            ++s.paymentsSaved;
        // Saved again after an outcome not known, the answer is the earlier press's payment.
        return saved.isOk() ? s.withFeedback(ActingForm::toldOfAnswer(emit.form(), saved.value(),
                                                                      QStringLiteral("recorded this payment")),
                                             UserAccountingFeedbackTone::success)
                            : s.withFeedback(saved.failure().message(), UserAccountingFeedbackTone::error);
    });
    // A failed save skips the reload, so its error message is not cleared by the reload's own
    // update.
    if (saved.isOk()) {
        auto reloading = reload(profileId, emit);
        co_await reloading;
    }
}

QCoro::Task<> UserAccountingBloc::onModify(ModifyUserAccountingPayment event, Emitter<UserAccountingState> emit) {
    const UserAccountingState& loaded = state();
    if (loaded.status != LoadStatus::loaded || loaded.modifyingPaymentId)
        co_return;
    const qint64 profileId = loaded.params.profileId;
    const std::optional<DecimalAmount> amount = validSettlementAmount(event.amountText);
    const QString note = event.note.trimmed();
    const QString reason = event.reason.trimmed();
    // Uses the state as it was on entry, so it may be called only before modifyingPaymentId is
    // set. The checks below stop at the first fault: amount, then comment, then reason.
    const auto warn = [&](const char* text) {
        emit(loaded.withFeedback(QString::fromLatin1(text), UserAccountingFeedbackTone::warning));
    };
    if (!amount) {
        warn("Enter a valid amount");
        co_return;
    }
    if (note.isEmpty()) {
        warn("Please enter a comment");
        co_return;
    }
    if (reason.isEmpty()) {
        warn("Please enter a reason");
        co_return;
    }
    // The id does two jobs: it names the payment being corrected, and while it is set the guard at
    // the top turns other corrections away. It has to be reset on failure as well as success, or
    // no further correction could start.
    updateLoaded(emit, [&](UserAccountingState s) {
        s.modifyingPaymentId = event.paymentId;
        return s.withoutFeedback();
    });
    ModifySettlementPaymentParams params{event.paymentId, *amount, event.isDebit, note, reason};
    auto correcting = (*m_modifyPayment)(std::move(params));
    const Result<QString> corrected = co_await correcting;
    if (!emit.isActive())
        co_return;
    updateLoaded(emit, [&](UserAccountingState s) {
        s.modifyingPaymentId.reset();
        return corrected.isOk() ? s.withFeedback(ActingForm::toldOfAnswer(emit.form(), corrected.value(),
                                                                          QStringLiteral("corrected this payment")),
                                                 UserAccountingFeedbackTone::success)
                                : s.withFeedback(corrected.failure().message(), UserAccountingFeedbackTone::error);
    });
    // The corrected row is not patched in place; payments and balance are both read again.
    if (corrected.isOk()) {
        auto reloading = reload(profileId, emit);
        co_await reloading;
    }
}

} // namespace brakenvale
