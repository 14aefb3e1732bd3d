/*
 * Keeps the credit ledger of one profile: loads its history and limits, books deposits and
 * withdrawals, and merges live stream rows. Both onLoad and onAdd build the loaded state with
 * creditLoadedFrom, from a history read plus resolveCreditFigures, under a ticket from m_reads
 * that discards overtaken reads. Stream events reach applyStreamMessage and touch only a loaded
 * state. The book balances are not counted up but taken from the rows, so row order matters
 * everywhere. Between presses, m_unanswered and its form fields remember an entry whose outcome is
 * unknown, so that repeating it can reuse its key.
 */
#include "features/user_activity/presentation/user_credit_bloc.h"

#include "core/network/acting_form.h"
#include "features/account_stream/wallet_credit_rows.h"

#include <QUuid>

#include <cmath>

namespace brakenvale {

namespace {

// A missing figure and one that cannot be converted both become the default amount, so callers
// cannot tell "not set" from that value.
DecimalAmount creditFigure(std::optional<double> value) {
    return value ? DecimalAmount::fromReal(*value).value_or(DecimalAmount()) : DecimalAmount();
}

// Only the book's name is known here: an allowed exchange whose name says equity.
bool creditHasAllowedEquityExchange(const std::optional<UserDetailsForEdit>& details) {
    if (!details)
        return false;
    // One match is enough. The entry must be allowed and have an id of at least 1, and the name is
    // compared without regard to case or position: "Equity Cash" matches, while an entry without a
    // name never does.
    for (const UserDetailsExchangeAllowEntry& entry : details->details.sections.exchangeAllow) {
        if (!entry.isAllowed || entry.exchangeId < 1)
            continue;
        if (entry.exchangeName.value_or(QString()).trimmed().toUpper().contains(u"EQUITY"))
            return true;
    }
    return false;
}

// Leaves out entryKey on purpose: the new press has no key of its own yet, and this comparison
// decides which one it gets. Outer spaces in the id and the comment do not make two entries
// different.
bool sameCreditEntry(const SubmitUserCreditParams& a, const SubmitUserCreditParams& b) {
    return a.profileId.trimmed() == b.profileId.trimmed() && a.action == b.action && a.amount == b.amount &&
           a.comment.trimmed() == b.comment.trimmed() && a.book == b.book;
}

// Whether two presses came from one form: the same open form, or both from none.
bool sameCreditForm(const ActingForm::Weak& earlier, const ActingForm::Weak& later) {
    // owner_before tells a pointer that never had a form from one whose form has gone; lock()
    // returns null for both. Two presses without a form match, but a form that has been closed
    // matches nothing, not even itself.
    const ActingForm::Weak none;
    const auto isNone = [&none](const ActingForm::Weak& form) {
        return !form.owner_before(none) && !none.owner_before(form);
    };
    if (isNone(earlier) || isNone(later))
        return isNone(earlier) && isNone(later);
    const std::shared_ptr<ActingForm::Keys> a = earlier.lock();
    return a && a == later.lock();
}

// Gives 0 for a missing or closed form, so the count means something only together with
// sameCreditForm.
quint64 creditFormChanges(const ActingForm::Weak& form) {
    const std::shared_ptr<ActingForm::Keys> keys = form.lock();
    return keys ? keys->changes : 0;
}

UserCreditState creditLoadedFrom(const GetUserCreditParams& params, const UserCreditHistoryResult& history,
                                 const UserCreditFigures& figures, bool enforce) {
    UserCreditState loaded;
    loaded.status = LoadStatus::loaded;
    loaded.params = params;
    loaded.transactions = history.transactions; // read in order and without duplicates
    loaded.summary = history.summary;
    // Each balance is that of the first row of its book. Without an EQUITY row the equity balance
    // falls back to the equity credit from the user's details.
    loaded.totalBalance = UserCreditBloc::bookBalance(loaded.transactions, QStringLiteral("FUTURES"));
    loaded.equityBalance =
        UserCreditBloc::bookBalance(loaded.transactions, QStringLiteral("EQUITY"), figures.equityCredit);
    loaded.equityCredit = figures.equityCredit;
    loaded.futuresLimit = figures.futuresLimit;
    loaded.equityLimit = figures.equityLimit;
    loaded.showEquity = figures.showEquity;
    loaded.enforceCreditLimit = enforce;
    return loaded;
}

// The id is kept as text, so it is parsed on each use: " 42 " gives 42, while empty text, "abc",
// "0", "-3" and numbers too large for 64 bits give none.
std::optional<qint64> creditViewedProfile(const UserCreditState& state) {
    bool ok = false;
    const qint64 id = state.params.profileId.trimmed().toLongLong(&ok);
    return ok && id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

// The first row sharing a key with `row` is replaced by it, else `row` goes in front.
QList<UserCreditTransaction> creditUpserted(const QList<UserCreditTransaction>& rows,
                                            const UserCreditTransaction& row) {
    const QSet<QString> keys = userCreditTransactionDedupKeys(row);
    QList<UserCreditTransaction> next = rows;
    // A replaced row keeps its place in the list. The new row may share keys with more than one
    // old row: with keys A and B, against A at index 0 and B at index 3, index 0 is overwritten
    // here and index 3 is left to uniqueUserCreditTransactions.
    for (qsizetype i = 0; i < next.size(); ++i) {
        if (userCreditTransactionDedupKeys(next.at(i)).intersects(keys)) {
            next[i] = row;
            return uniqueUserCreditTransactions(next);
        }
    }
    next.prepend(row);
    return uniqueUserCreditTransactions(next);
}

} // namespace

UserCreditBloc::UserCreditBloc(std::shared_ptr<GetUserCredit> getCredit, std::shared_ptr<SubmitUserCredit> submitCredit,
                               std::shared_ptr<GetUserDetailsForEdit> getDetails, KeyMaker makeKey, QObject* parent)
    : Bloc(UserCreditState{.status = LoadStatus::loading}, parent), m_getCredit(std::move(getCredit)),
      m_submitCredit(std::move(submitCredit)), m_getDetails(std::move(getDetails)), m_makeKey(std::move(makeKey)) {
    // Without a key maker from the caller, each new entry gets a random UUID as its key; passing
    // one in makes the keys predictable, for instance in tests.
    if (!m_makeKey)
        m_makeKey = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
    on<LoadUserCredit>(
        [this](LoadUserCredit e, Emitter<UserCreditState> emit) { return onLoad(std::move(e), std::move(emit)); });
    // Dropping a second press while onAdd runs also protects m_unanswered, which is cleared before
    // the request and set again only after the answer.
    on<AddCreditTransaction>(
        [this](AddCreditTransaction e, Emitter<UserCreditState> emit) { return onAdd(std::move(e), std::move(emit)); },
        EventRule::droppable);
    on<ClearUserCreditFeedback>([](ClearUserCreditFeedback, Emitter<UserCreditState> emit) {
        emit.update([](UserCreditState state) -> UserCreditState {
            if (state.status == LoadStatus::loaded) {
                state.feedbackMessage.reset();
                state.feedbackTone.reset();
            }
            return state;
        });
    });
    // A row that arrives before the ledger is loaded is not queued. An empty result from
    // applyStreamMessage means the message does not concern this view, and the state stays as it
    // is.
    on<UpsertUserCreditFromStreamEvent>([](UpsertUserCreditFromStreamEvent e, Emitter<UserCreditState> emit) {
        emit.update([&](UserCreditState state) -> UserCreditState {
            if (state.status == LoadStatus::loaded)
                if (std::optional<UserCreditState> next = applyStreamMessage(state, e.message))
                    return *next;
            return state;
        });
    });
    on<ApplyWalletUpdatedToUserCreditEvent>([](ApplyWalletUpdatedToUserCreditEvent e, Emitter<UserCreditState> emit) {
        emit.update([&](UserCreditState state) -> UserCreditState {
            if (state.status != LoadStatus::loaded || creditViewedProfile(state) != e.message.profileId)
                return state;
            // The balance is taken from the state inside the update, so when snapshots come in
            // quick succession each is compared with the balance the previous one left.
            const std::optional<WalletCreditStreamMessage> message =
                WalletCreditRows::fromSnapshot(e.message, state.totalBalance.toDouble());
            if (!message)
                return state;
            if (std::optional<UserCreditState> next = applyStreamMessage(state, *message))
                return *next;
            return state;
        });
    });
}

std::optional<UserCreditState> UserCreditBloc::applyStreamMessage(const UserCreditState& state,
                                                                  const WalletCreditStreamMessage& message,
                                                                  const QDateTime& now) {
    // The comparison is negated so that NaN is dropped too: NaN >= 0.0001 is false, and a plain "<
    // 0.0001" would let it through. 0.00005 is dropped as well, while -5 passes because only the
    // size counts.
    if (!message.isSupportedTxnType() || !(std::abs(message.amount) >= 0.0001))
        return std::nullopt;
    const std::optional<qint64> profile = creditViewedProfile(state);
    if (!profile)
        return std::nullopt;
    const std::optional<StreamCreditTransaction> live = WalletCreditRows::forProfile(message, *profile, now);
    if (!live)
        return std::nullopt;
    // The amount is stored without its sign, so -250 becomes 250, and the direction has to be read
    // from type. The balance keeps its sign.
    UserCreditTransaction row;
    row.id = live->id;
    row.dateTime = live->dateTime;
    row.dateTimeLabel = live->dateTimeLabel;
    row.type = live->type;
    // The stream's amounts are reals; their shortest text is the exact amount sent.
    row.amount = DecimalAmount::fromReal(std::abs(live->amount)).value_or(DecimalAmount());
    row.balance = DecimalAmount::fromReal(live->balance).value_or(DecimalAmount());
    row.comment = live->comment;
    row.createdById = live->createdById;
    row.createdByUsername = live->createdByUsername;
    row.createdAtLabel = live->createdAtLabel;
    row.creditBook = live->creditBook;
    UserCreditState next = state;
    next.transactions = creditUpserted(state.transactions, row);
    // Has to follow the merge, since both balances are read from the new rows. A new row goes to
    // the front, so its balance becomes that of its book at once.
    next.totalBalance = bookBalance(next.transactions, QStringLiteral("FUTURES"));
    next.equityBalance = bookBalance(next.transactions, QStringLiteral("EQUITY"), state.equityCredit);
    return next;
}

DecimalAmount UserCreditBloc::bookBalance(const QList<UserCreditTransaction>& rows, const QString& book,
                                          DecimalAmount fallback) {
    // Takes the first match and adds nothing up. With EQUITY 500, FUTURES 300 and FUTURES 200 in
    // this order, FUTURES gives 300 and EQUITY 500. A list in another order would give an old
    // balance.
    for (const UserCreditTransaction& row : rows) {
        if (row.creditBook == book)
            return row.balance;
    }
    return fallback;
}

// A failed read and a user without details both come back empty, so no error text gets past this
// point. The reader is passed in by value, so the coroutine keeps it alive and needs no member of
// the bloc.
QCoro::Task<std::optional<UserDetailsForEdit>>
UserCreditBloc::readDetails(std::shared_ptr<GetUserDetailsForEdit> getDetails, QString userId) {
    GetUserDetailsForEditParams params{userId, false};
    auto reading = (*getDetails)(std::move(params));
    const Result<std::optional<UserDetailsForEdit>> read = co_await reading;
    if (read.isFailure())
        co_return std::optional<UserDetailsForEdit>();
    co_return std::optional<UserDetailsForEdit>(read.value());
}

QCoro::Task<UserCreditFigures> UserCreditBloc::resolveCreditFigures(std::shared_ptr<GetUserDetailsForEdit> getDetails,
                                                                    QString profileId, bool enforceCreditLimit) {
    auto reading = readDetails(getDetails, profileId.trimmed());
    const std::optional<UserDetailsForEdit> details = co_await reading;
    UserCreditFigures figures;
    const std::optional<UserDetailsPersonalDetails> personal =
        details ? details->details.sections.personalDetails : std::nullopt;
    figures.equityCredit = personal ? creditFigure(personal->equityCredit) : DecimalAmount();
    figures.showEquity = creditHasAllowedEquityExchange(details);
    // Equity credit and showEquity are already filled in and are returned even when limits are not
    // enforced. The limits then keep their initial values, and the parent is not read.
    if (!enforceCreditLimit || !details)
        co_return UserCreditFigures(figures);
    const DecimalAmount ownFutures = personal ? creditFigure(personal->creditLimitPerClient) : DecimalAmount();
    const DecimalAmount ownEquity = personal ? creditFigure(personal->equityCreditLimitPerClient) : DecimalAmount();
    figures.futuresLimit = ownFutures;
    figures.equityLimit = ownEquity;
    std::optional<qint64> parentId = details->details.parentUserId;
    // The id in the personal details is used only when the outer one is absent. An outer id of 0
    // counts as present and ends the search at the next check.
    if (!parentId && personal)
        parentId = personal->parentUserId;
    if (!parentId || *parentId < 1)
        co_return UserCreditFigures(figures);
    auto parentReading = readDetails(getDetails, QString::number(*parentId));
    const std::optional<UserDetailsForEdit> parent = co_await parentReading;
    const std::optional<UserDetailsPersonalDetails> parentPersonal =
        parent ? parent->details.sections.personalDetails : std::nullopt;
    // The parent's limits take precedence, but not alike. With own limits 1000 and 400 and a
    // parent that has 5000 and no equity limit, the result is 5000 and 400. A parent without a
    // futures limit gives the default amount, not 1000. If the parent cannot be read, both own
    // limits stand.
    if (parentPersonal) {
        figures.futuresLimit = creditFigure(parentPersonal->creditLimitPerClient);
        figures.equityLimit = parentPersonal->equityCreditLimitPerClient
                                  ? creditFigure(parentPersonal->equityCreditLimitPerClient)
                                  : ownEquity;
    }
    co_return UserCreditFigures(figures);
}

QCoro::Task<> UserCreditBloc::onLoad(LoadUserCredit event, Emitter<UserCreditState> emit) {
    const RequestTicket ticket = m_reads.begin();
    emit(UserCreditState{.status = LoadStatus::loading});
    // The history goes on page by page only while this load is still the tab's.
    auto historyReading = m_getCredit->read(GetUserCreditParams(event.params),
                                            [emit, ticket] { return ticket.isCurrent() && emit.isActive(); });
    // Started before the history is awaited: a QCoro task runs at once up to its first wait, so
    // the two reads overlap. Awaiting the history first would make the load as long as both
    // together.
    auto figuresReading = resolveCreditFigures(m_getDetails, event.params.profileId, event.enforceCreditLimit);
    const Result<UserCreditHistoryResult> history = co_await historyReading;
    const UserCreditFigures figures = co_await figuresReading;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    // Only the history can fail the load. Trouble with the user details merely leaves the figures
    // at their defaults.
    if (history.isFailure()) {
        emit(UserCreditState{.status = LoadStatus::failure, .errorMessage = history.failure().message()});
        co_return;
    }
    emit(creditLoadedFrom(event.params, history.value(), figures, event.enforceCreditLimit));
}

QCoro::Task<> UserCreditBloc::onAdd(AddCreditTransaction event, Emitter<UserCreditState> emit) {
    const UserCreditState& current = state();
    if (current.status != LoadStatus::loaded || current.isSubmitting)
        co_return;
    // A full copy, because it is needed after several waits, when the live state may be a
    // different one. It supplies the params for the new ledger read and the limits to fall back
    // on.
    const UserCreditState start = current;
    const auto warn = [&](const char* text) {
        UserCreditState next = start;
        next.feedbackMessage = QString::fromLatin1(text);
        next.feedbackTone = UserCreditFeedbackTone::warning;
        emit(std::move(next));
    };
    if (event.params.comment.trimmed().isEmpty()) {
        warn("Please enter a comment");
        co_return;
    }
    const DecimalAmount one = DecimalAmount::fromInteger(1);
    // The second test finds fractions: 1.4 rounds to 1, which differs from 1.4, so it is refused.
    // The first test refuses 0, 0.99 and negative amounts.
    if (event.params.amount < one || event.params.amount.rounded(0) != event.params.amount) {
        warn("Amount must be a whole number of at least 1");
        co_return;
    }
    SubmitUserCreditParams params = event.params;
    const ActingForm::Weak form = emit.form();
    const quint64 formChanges = creditFormChanges(form);
    const bool sameForm = sameCreditForm(m_unansweredForm, form) && m_unansweredFormChanges == formChanges;
    // The old key is reused only if the last outcome was unknown and the form, its change count
    // and the entry are all the same. If 500 went out under key K1 without an answer, pressing
    // again sends K1. Changing the amount to 600 makes a new key, and so does a moved change
    // count, even if the fields match again.
    params.entryKey =
        m_unanswered && sameForm && sameCreditEntry(*m_unanswered, params) ? m_unanswered->entryKey : m_makeKey();
    // Remembered for one press only. It is stored again below if this press also ends without an
    // answer, so a settled entry cannot lend its key to a later one.
    m_unanswered.reset();
    {
        UserCreditState next = start;
        next.isSubmitting = true;
        next.feedbackMessage.reset();
        next.feedbackTone.reset();
        emit(std::move(next));
    }
    auto sending = (*m_submitCredit)(SubmitUserCreditParams(params));
    const Result<QString> sent = co_await sending;
    if (!emit.isActive())
        co_return;
    const bool unanswered = sent.isFailure() && sent.failure().kind() == FailureKind::unknown;
    // Added again after an outcome not known, the answer is the earlier press's entry.
    const bool earlier = sent.isOk() && ActingForm::answeredEarlierPress(emit.form());
    // A definite refusal ends here: no key is kept and the ledger is not read again. The change
    // goes onto the current state, and only if that is still loaded.
    if (sent.isFailure() && !unanswered) {
        emit.update([&](UserCreditState state) -> UserCreditState {
            if (state.status == LoadStatus::loaded) {
                state.isSubmitting = false;
                state.feedbackMessage = sent.failure().message();
                state.feedbackTone = UserCreditFeedbackTone::error;
            }
            return state;
        });
        co_return;
    }
    // Stored before the ledger is read, so it survives if that read is overtaken and the method
    // returns early. The change count is the one taken at the press, so edits made while the
    // request ran count as changes.
    if (unanswered) {
        m_unanswered = params;
        m_unansweredForm = form;
        m_unansweredFormChanges = formChanges;
    }
    // Answered or not, the ledger is read again: an unanswered entry may have been booked.
    const RequestTicket ticket = m_reads.begin();
    auto historyReading = m_getCredit->read(GetUserCreditParams(start.params),
                                            [emit, ticket] { return ticket.isCurrent() && emit.isActive(); });
    const Result<UserCreditHistoryResult> history = co_await historyReading;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    // Unlike in onLoad, the figures are requested only after the history is in and the ticket has
    // been checked, so an overtaken read does not ask for them.
    auto figuresReading = resolveCreditFigures(m_getDetails, start.params.profileId, start.enforceCreditLimit);
    const UserCreditFigures figures = co_await figuresReading;
    if (!ticket.isCurrent() || !emit.isActive())
        co_return;
    if (history.isFailure()) {
        emit(UserCreditState{.status = LoadStatus::failure, .errorMessage = history.failure().message()});
        co_return;
    }
    UserCreditState next = creditLoadedFrom(start.params, history.value(), figures, start.enforceCreditLimit);
    // A details read that fails yields the default amount, which would wipe a known limit. With
    // 1000 shown before and nothing usable now, 1000 stays. The price is that a limit really
    // lowered to that value appears only after a full load.
    if (!(next.futuresLimit > DecimalAmount()))
        next.futuresLimit = start.futuresLimit;
    if (!(next.equityLimit > DecimalAmount()))
        next.equityLimit = start.equityLimit;
    // An unanswered entry shows its error above the freshly read rows, where the user can see
    // whether it was booked. Otherwise the text depends on the earlier flag, taken when the answer
    // arrived and not after the ledger reads.
    next.feedbackMessage = unanswered ? sent.failure().message()
                                      : ActingForm::toldOfAnswer(earlier, sent.value(),
                                                                 params.action == UserCreditActionType::debit
                                                                     ? QStringLiteral("withdrew this credit")
                                                                     : QStringLiteral("deposited this credit"));
    next.feedbackTone = unanswered ? UserCreditFeedbackTone::error : UserCreditFeedbackTone::success;
    emit(std::move(next));
}

} // namespace brakenvale
