/*
 * Turns the texts typed for the exchanges into a list of lot limits, writes that list in one call
 * and then reads it back. A load puts the limits and their user's id into the state. A save needs
 * that loaded state: it checks the texts against its limits, raises isSaving, and after each of
 * its two awaited calls makes sure the same user is still loaded before emitting. A clear event or
 * a later save removes the messages.
 */
#include "features/user_details/presentation/user_exchange_wise_position_limit_bloc.h"

#include "core/network/acting_form.h"
#include "features/user_details/presentation/user_tab_load.h"

namespace brakenvale {

namespace {

const QString& positionLimitsSavedText() {
    static const QString text = QStringLiteral("Position limits saved successfully.");
    return text;
}

} // namespace

UserExchangeWisePositionLimitBloc::UserExchangeWisePositionLimitBloc(
    std::shared_ptr<GetUserExchangeWisePositionLimit> getLimits,
    std::shared_ptr<UpdateUserExchangeWisePositionLimit> updateLimits, QObject* parent)
    : Bloc(userTabLoading<UserExchangeWisePositionLimitState>(), parent), m_getLimits(std::move(getLimits)),
      m_updateLimits(std::move(updateLimits)), m_loads(this) {
    using E = Emitter<UserExchangeWisePositionLimitState>;
    on<LoadUserExchangeWisePositionLimits>(
        [this](LoadUserExchangeWisePositionLimits e, E emit) { return onLoad(std::move(e), emit); });
    on<SaveUserExchangeWisePositionLimits>(
        [this](SaveUserExchangeWisePositionLimits e, E emit) { return onSave(std::move(e), emit); });
    on<ClearUserExchangeWisePositionLimitActionMessage>(
        [this](ClearUserExchangeWisePositionLimitActionMessage, E emit) {
            // With no message set, nothing is emitted. Otherwise only the two messages go, so a
            // save in progress keeps its isSaving.
            const UserExchangeWisePositionLimitState* current = loaded();
            if (!current || (!current->actionError && !current->actionSuccess))
                return;
            UserExchangeWisePositionLimitState next = *current;
            next.actionError.reset();
            next.actionSuccess.reset();
            emit(std::move(next));
        });
}

// Walks the loaded limits rather than the typed texts, so the result has one entry per limit in
// list order and a text for an unlisted exchange is ignored. The first bad text ends the walk, and
// its refusal replaces the entries gathered so far. With limits of 10 and 25 for exchanges 1 and
// 2, the texts "" and " 40 " give no limit for 1 and 40 for 2.
std::variant<QList<UpdateUserExchangeWisePositionLimitEntry>, QString>
UserExchangeWisePositionLimitBloc::entriesForSave(const QList<UserExchangeWisePositionLimit>& limits,
                                                  const QHash<qint64, QString>& values) {
    QList<UpdateUserExchangeWisePositionLimitEntry> entries;
    for (const UserExchangeWisePositionLimit& limit : limits) {
        UpdateUserExchangeWisePositionLimitEntry entry{limit.exchangeId, limit.maxLots};
        const auto typed = values.constFind(limit.exchangeId);
        if (typed != values.constEnd()) {
            const QString text = typed->trimmed();
            // The comparison with the displayed text comes before parsing, so an untouched field
            // keeps its stored number even where that display would not parse as an integer.
            if (text.isEmpty()) {
                entry.maxLots.reset();
            } else if (text != UserExchangeWisePositionLimit::displayLimitValue(limit.maxLots)) {
                bool ok = false;
                const qint64 lots = text.toLongLong(&ok);
                // "12.5" and "1,000" do not parse, and "-3" parses but is below zero. "0" passes
                // and is sent as 0, which is not the same as the missing value of an emptied
                // field.
                if (!ok || lots < 0)
                    return QStringLiteral("Enter a whole number of lots.");
                entry.maxLots = double(lots);
            }
        }
        entries.append(entry);
    }
    return entries;
}

QCoro::Task<> UserExchangeWisePositionLimitBloc::onLoad(LoadUserExchangeWisePositionLimits event,
                                                        Emitter<UserExchangeWisePositionLimitState> emit) {
    // This is not a coroutine, so event is gone once the task is returned; the lambdas therefore
    // hold their own copies of the id.
    return loadUserTab(
        std::move(emit), &m_loads, [get = m_getLimits, id = event.userId] { return (*get)(id); },
        [id = event.userId](UserExchangeWisePositionLimitState& next,
                            const QList<UserExchangeWisePositionLimit>& limits) {
            next.userId = id;
            next.limits = limits;
        });
}

QCoro::Task<> UserExchangeWisePositionLimitBloc::onSave(SaveUserExchangeWisePositionLimits event,
                                                        Emitter<UserExchangeWisePositionLimitState> emit) {
    const UserExchangeWisePositionLimitState* current = loaded();
    if (!current || current->isSaving)
        co_return;
    const auto entries = entriesForSave(current->limits, event.values);
    UserExchangeWisePositionLimitState cleared = *current;
    cleared.actionError.reset();
    cleared.actionSuccess.reset();
    if (const QString* refusal = std::get_if<QString>(&entries)) {
        // Through a state without messages, so the same refusal shows again when repeated.
        emit(cleared);
        cleared.actionError = *refusal;
        emit(std::move(cleared));
        co_return;
    }
    // The id is copied out because current points into the bloc's state, which the next emit
    // changes.
    const QString userId = current->userId;
    // Raised before the first await, so another save arriving meanwhile stops at the check on top.
    cleared.isSaving = true;
    emit(std::move(cleared));

    // The results go onto the state current when they arrive, and only while it is this user's.
    const auto stillThisUser = [this, &emit, &userId] {
        return emit.isActive() && loaded() && loaded()->userId == userId;
    };
    auto writing = (*m_updateLimits)(UpdateUserExchangeWisePositionLimitParams{
        userId, std::get<QList<UpdateUserExchangeWisePositionLimitEntry>>(entries)});
    const Result<QList<UserExchangeWisePositionLimit>> written = co_await writing;
    if (!stillThisUser())
        co_return;
    if (written.isFailure()) {
        // The limits stay as last loaded, and lowering isSaving allows another try.
        UserExchangeWisePositionLimitState next = *loaded();
        next.isSaving = false;
        next.actionError = written.failure().message();
        emit(std::move(next));
        co_return;
    }
    // Saved again after an outcome not known, the answer is the earlier press's save.
    const QString told =
        ActingForm::toldOfAnswer(emit.form(), positionLimitsSavedText(), QStringLiteral("saved these position limits"));
    auto reading = (*m_getLimits)(userId);
    const Result<QList<UserExchangeWisePositionLimit>> reread = co_await reading;
    // The user can also change during this second wait; the write then stands, but its result is
    // not shown.
    if (!stillThisUser())
        co_return;
    UserExchangeWisePositionLimitState next = *loaded();
    next.isSaving = false;
    next.actionSuccess = told;
    if (reread.isOk()) {
        next.limits = reread.value();
    } else {
        // The server holds the save: show the list it answered the write with.
        next.limits = written.value();
        next.actionError = reread.failure().message();
    }
    emit(std::move(next));
}

} // namespace brakenvale
