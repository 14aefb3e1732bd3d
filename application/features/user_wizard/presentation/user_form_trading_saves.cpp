/*
 * Writes the wizard's trading sections to the server, as draft saves while a user is created and
 * as section updates while one is edited. saveStep sends each step to its own save, and
 * writeSection is the shared path that picks the draft or edit call, raises isSavingSection and
 * lays the outcome on the state. Spreads go in through importSpread, which sends a CSV for one
 * exchange and then takes over the rows or draft the server holds. State may change during a
 * co_await, so replies are applied to the current state, and nothing is emitted once the emitter
 * is inactive.
 */
#include "features/user_wizard/presentation/user_form_trading_handlers.h"

#include "core/network/acting_form.h"

#include "features/user_wizard/presentation/user_form_bloc.h"
#include "features/user_wizard/presentation/user_form_bloc_internal.h"
#include "features/users/domain/brokerage_apply_rules.h"
#include "features/users/domain/brokerage_floor_rules.h"
#include "features/users/domain/brokerage_rules.h"
#include "features/users/domain/brokerage_view_modes.h"
#include "features/users/domain/exchange_settings_rules.h"
#include "features/users/domain/user_form_edit_checks.h"
#include "features/users/domain/user_form_equity_getters.h"
#include "features/users/domain/user_form_exchange_getters.h"

#include <QFileInfo>
#include <QPointer>

namespace brakenvale {

using namespace user_form;

namespace {

// Shown when the chosen path is empty, does not end in .csv or names no existing file.
const QString kTradingPickCsv = QStringLiteral("Please select a CSV file before importing.");

} // namespace

// ---- shared section write ------------------------------------------------------------------

QCoro::Task<bool> UserFormTradingSteps::writeSection(UserFormBloc& bloc, UserFormEmitter emit,
                                                     const UserFormServices::DraftSectionSave& save,
                                                     const UserFormServices::UserSectionUpdate& update, bool advance,
                                                     bool applyDraftBrokerage) {
    // The state as it was when the write began: it decides between edit and draft, and is compared
    // later with the current state to see whether brokerage was typed meanwhile.
    const UserFormState state = emit.state();
    Result<Unit> written = Unit{};
    if (state.isEditMode) {
        // Copied into this coroutine's frame, since the parameter is only a reference and the
        // function has to last through the await.
        UserFormServices::UserSectionUpdate service = update;
        const std::optional<QString> userId = UserFormBloc::editProfileUserId(state);
        if (!userId) {
            bloc.emitError(emit, kDraftNotReady);
            co_return false;
        }
        emitChange(emit, [](UserFormState& n) { n.isSavingSection = true; });
        written = co_await bloc.writeEditSection(emit, *userId, service);
    } else {
        UserFormServices::DraftSectionSave service = save;
        // A draft section can only be saved under an id, so a blank one ends here, before the
        // saving mark is raised.
        if (isBlank(state.draftId)) {
            bloc.emitError(emit, kDraftNotReady);
            co_return false;
        }
        const QString draftId = *state.draftId;
        emitChange(emit, [](UserFormState& n) { n.isSavingSection = true; });
        // A step may read or save before it writes its section: the write is still the press's.
        auto saving =
            ActingForm::sendFrom(emit.form(), [&] { return call<UserCreateDraft>(service, draftId, emit.state()); });
        Result<UserCreateDraft> draft = co_await saving;
        // The wizard may have gone while the reply was on its way; then neither the draft nor the
        // saving mark is touched.
        if (!emit.isActive())
            co_return false;
        if (draft.isOk()) {
            const QString step = draft.value().currentStep;
            const UserCreateDraft saved = draft.value();
            // Works from the state current now, not the one read at the start: only the draft id,
            // its step and, when asked for, the untouched brokerage are replaced.
            emit.update([&](const UserFormState& current) {
                UserFormState n = current.copyWith([&](UserFormState& c) {
                    c.draftId = draftId;
                    c.currentDraftStep = step;
                });
                // The draft's brokerage comes back unless amounts were typed while it was saved:
                // what was typed meanwhile stays.
                if (applyDraftBrokerage && brokerageUnchangedSince(state, current))
                    n = withDraftBrokerage(n, saved);
                return n;
            });
            written = Unit{};
        } else {
            written = draft.failure();
        }
    }
    if (!emit.isActive())
        co_return false;
    // The outcome goes onto the state current now: what was typed meanwhile stays.
    emitChange(emit, [&](UserFormState& n) {
        n.isSavingSection = false;
        // A failure ends here with the message set, so the wizard stays on the step and the person
        // can press again.
        if (written.isFailure()) {
            n.error = failureText(written.failure(), kSomethingWentWrong);
            return;
        }
        if (!advance)
            return;
        // With 8 steps the last index is 7: an edit on 7 is finished, while a draft on 7 stays
        // there, since min(8, 7) is 7. On step 3 both go to 4.
        if (n.isEditMode && n.currentStep == n.totalSteps - 1)
            n.isSuccess = true;
        else
            n.currentStep = std::min(n.currentStep + 1, n.totalSteps - 1);
    });
    co_return written.isOk();
}

// True means the caller may go on, either because there was nothing to write or because the held
// sections were written.
QCoro::Task<bool> UserFormTradingSteps::finishEditWithHeldSections(UserFormBloc& bloc, UserFormEmitter emit) {
    const UserFormState state = emit.state();
    // Held sections are written only from the last step of an edit; a draft, an earlier step or an
    // edit holding nothing passes straight through.
    if (!state.isEditMode || state.currentStep != state.totalSteps - 1 || !bloc.holdsEditSections())
        co_return true;
    // A refusal that can be told from the state alone stops here, before any held section is sent.
    if (const std::optional<QString> known = UserFormEditChecks::refusalBeforeWriting(state)) {
        bloc.emitError(emit, *known);
        co_return false;
    }
    // The bloc is held by reference and may be destroyed during the await, so this guarded pointer
    // is tested before going on.
    QPointer<UserFormBloc> self(&bloc);
    emitChange(emit, [](UserFormState& n) { n.isSavingSection = true; });
    // Carries the refusal's message; empty means nothing was refused.
    const std::optional<QString> refused = co_await bloc.writeHeldEditSections(emit);
    if (!self || !emit.isActive())
        co_return false;
    emitChange(emit, [&](UserFormState& n) {
        n.isSavingSection = false;
        if (refused)
            n.error = *refused;
    });
    co_return !refused;
}

QCoro::Task<> UserFormTradingSteps::saveStep(UserFormBloc& bloc, UserFormTradingStep step, UserFormEmitter emit) {
    switch (step) {
    case UserFormTradingStep::exchangeAllow:
        co_await saveExchangeAllowStep(bloc, emit);
        break;
    case UserFormTradingStep::exchangeSettings:
        co_await saveExchangeSettingsStep(bloc, emit);
        break;
    case UserFormTradingStep::highLowTradeLimit: {
        const UserFormServices& s = bloc.services();
        // Both calls are handed over and writeSection uses the one that fits the mode.
        co_await writeSection(bloc, emit, s.saveUserCreateDraftHighLowTradeLimit, s.updateUserDetailsHighLowTradeLimit,
                              true);
        break;
    }
    case UserFormTradingStep::brokerage:
        co_await saveBrokerageStep(bloc, emit);
        break;
    case UserFormTradingStep::equity:
        co_await saveEquityStep(bloc, emit);
        break;
    case UserFormTradingStep::spread: {
        // Spreads go in through their imports; an edit's Next writes the imported rows.
        const UserFormState s = emit.state();
        // An edit without spread rows does not send an empty spread section; it takes the other
        // branch, which writes held sections if this is the last step.
        if (s.isEditMode && !s.spreadSettingSymbols.isEmpty()) {
            // Left empty because this branch runs only for an edit, where writeSection never calls
            // the draft save.
            const UserFormServices::DraftSectionSave none;
            co_await writeSection(bloc, emit, none, bloc.services().updateUserDetailsMasterSpreadSettings, true);
        } else {
            // On false the message is already on the state, so the step must not move.
            if (!co_await finishEditWithHeldSections(bloc, emit))
                break;
            emitChange(emit, [](UserFormState& n) {
                if (n.isEditMode && n.currentStep == n.totalSteps - 1)
                    n.isSuccess = true;
                else
                    n.currentStep = std::min(n.currentStep + 1, n.totalSteps - 1);
            });
        }
        break;
    }
    case UserFormTradingStep::brokerFees:
        co_await saveBrokerFeesStep(bloc, emit);
        break;
    }
}

// ---- spread --------------------------------------------------------------------------------

QCoro::Task<> UserFormTradingSteps::importSpread(UserFormBloc& bloc, UserFormEmitter emit, QString exchange) {
    const UserFormState state = emit.state();
    // One import at a time, whichever exchange it is for: a second press is ignored while the mark
    // is set.
    if (state.importingSpreadExchange)
        co_return;
    // A path may come back from an offline record: only an existing CSV file is sent.
    const QString path = state.spreadSettingFiles.value(exchange).trimmed();
    // isFile is false for a missing path and for a folder. The ending is compared ignoring case,
    // so RATES.CSV is accepted, and an exchange with no chosen file gives an empty path.
    const QFileInfo file(path);
    if (path.isEmpty() || !path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) || !file.isFile()) {
        bloc.emitError(emit, kTradingPickCsv);
        co_return;
    }
    emitChange(emit, [&](UserFormState& n) { n.importingSpreadExchange = exchange; });
    Result<qint64> saved = qint64(0);
    bool earlier = false; // the answer was the server's to an earlier press of this import
    std::optional<UserCreateDraft> returned;
    std::optional<QList<SpreadSettingsSymbolPayload>> rereadSpreadRows;
    if (state.isEditMode) {
        const std::optional<QString> userId = UserFormBloc::editProfileUserId(state);
        if (!userId) {
            bloc.emitError(emit, kDraftNotReady);
            co_return;
        }
        // A collaborator that was not supplied counts as a failed call, so the person gets an
        // error message rather than a call on an empty function.
        if (!m_services.importUserSpreadCsv)
            saved = Result<qint64>(UnknownFailure(QString()));
        else
            saved = co_await m_services.importUserSpreadCsv(*userId, exchange, path);
        earlier = saved.isOk() && ActingForm::answeredEarlierPress(emit.form());
        if (saved.isOk() && emit.isActive())
            bloc.noteEditWrite();
        // The rows are read again from the server: Next writes the Master's rows back as its spread
        // section, and the rows held since the wizard opened would undo what was just imported.
        if (saved.isOk() && emit.isActive() && bloc.services().getUserDetailsForEdit) {
            Result<std::optional<UserDetailsForEdit>> reread =
                co_await bloc.services().getUserDetailsForEdit(*userId, true);
            // A reread that fails or finds no user leaves this unset: the import still counts as
            // done and the rows already held stay.
            if (reread.isOk() && reread.value())
                rereadSpreadRows = user_form::spreadRowsOf(reread.value()->details.sections.spreadSettings);
        }
    } else {
        if (isBlank(state.draftId)) {
            bloc.emitError(emit, kDraftNotReady);
            co_return;
        }
        if (!m_services.importDraftSpreadCsv) {
            saved = Result<qint64>(UnknownFailure(QString()));
        } else {
            Result<SpreadSettingsImportResult> imported =
                co_await m_services.importDraftSpreadCsv(*state.draftId, exchange, path);
            // Reduced to the count, so that drafts and edits share the outcome handling below.
            saved = imported.isOk() ? Result<qint64>(imported.value().savedCount) : Result<qint64>(imported.failure());
            earlier = imported.isOk() && ActingForm::answeredEarlierPress(emit.form());
            if (imported.isOk())
                returned = imported.value().draft;
        }
    }
    if (!emit.isActive())
        co_return;
    emitChange(emit, [&](UserFormState& n) {
        // Cleared on success and failure alike, otherwise the check at the top would block the
        // next import.
        n.importingSpreadExchange.reset();
        if (saved.isFailure()) {
            n.error = failureText(saved.failure(), kSomethingWentWrong);
            return;
        }
        n.importedSpreadExchanges.insert(exchange);
        // The whole list is replaced, not merged, so it matches what the server answered after the
        // import.
        if (rereadSpreadRows)
            n.spreadSettingSymbols = *rereadSpreadRows;
        // The draft the server returns is the one the wizard goes on with.
        if (returned) {
            // A returned draft with a blank id does not wipe the id the later saves need.
            if (!returned->id.trimmed().isEmpty())
                n.draftId = returned->id;
            n.currentDraftStep = returned->currentStep;
            n.draftPreview = *returned;
        }
        // A count of 1 reads "Imported 1 symbol for X."; 0 and 2 take "symbols". The exchange is
        // filled in last, so a percent sign in its name is not taken for a placeholder.
        const qint64 count = saved.value();
        // Imported again after an outcome not known, the answer is the earlier press's import.
        n.spreadImportSuccessMessage =
            ActingForm::toldOfAnswer(earlier,
                                     QStringLiteral("Imported %1 %2 for %3.")
                                         .arg(count)
                                         .arg(count == 1 ? QStringLiteral("symbol") : QStringLiteral("symbols"))
                                         .arg(exchange),
                                     QStringLiteral("imported this spread file for ") + exchange);
    });
}

} // namespace brakenvale
