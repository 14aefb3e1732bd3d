/*
 * Takes a finished user form to its end: validates the draft for the preview, then submits it, or
 * writes an edit's held sections. Validation first saves sections still open for some kinds, then
 * decides from the answer whether the draft is accepted despite gaps its kind may have. Submission
 * creates the user and afterwards turns on rental where that was asked for; if only the rental
 * fails, the created profile's id stays in the state and the next press resumes there. The flags
 * in the state keep a second press from starting the same work again.
 */
#include "features/user_wizard/presentation/user_form_bloc.h"

#include "core/network/acting_form.h"
#include "features/user_wizard/presentation/user_form_bloc_internal.h"

#include "features/users/domain/user_create_draft_issues.h"
#include "features/users/domain/user_form_exchange_getters.h"

#include <QTimer>

#include <qcorotimer.h>

namespace brakenvale {

using namespace user_form;

namespace {

const QString kUserFormValidationFailed = QStringLiteral("Draft validation failed. Please review your entries.");
const QString kUserFormSubmitFailed = QStringLiteral("Failed to submit user. Please try again.");

// True for an empty key list too, so the callers check that there are missing sections before
// asking. Keys are compared exactly, including case.
bool allUserFormSectionsIn(const QStringList& keys, std::initializer_list<const char*> allowed) {
    return std::all_of(keys.begin(), keys.end(), [&](const QString& key) {
        return std::any_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == QLatin1String(a); });
    });
}

// A client may be created without broker fees: the missing fees alone do not stop it.
bool clientFeesTolerated(const UserFormState& s, const UserCreateDraft& draft, const QStringList& messages) {
    // Once broker fees have been applied for an exchange or a symbol, the leniency ends, and the
    // draft must pass by its own validity or another rule.
    if (!isClientKind(s.userType) || !s.appliedBrokerFeeExchanges.isEmpty() || !s.appliedBrokerFeeSymbols.isEmpty())
        return false;
    if (draft.isValid)
        return true;
    // The missing sections decide when the draft names them: "client_broker_fees" alone is
    // tolerated, but together with "trade_settings" it is not.
    const QStringList missing = userCreateDraftMissingSections(draft);
    if (!missing.isEmpty())
        return allUserFormSectionsIn(missing, {"client_broker_fees", "symbol_settings", "exchange_settings"});
    // With no sections named, the messages decide. At least one is needed, and every one must
    // speak of broker fees; the emptiness test matters because all_of is true for an empty list.
    return !messages.isEmpty() && std::all_of(messages.begin(), messages.end(), [](const QString& m) {
        const QString lower = m.toLower();
        return lower.contains(u"broker fee") || lower.contains(u"broker_fee");
    });
}

bool allowsOnlyBinary(const UserFormState& s) {
    // No confirmed exchanges means nothing is known yet, not BINARY only; without this test all_of
    // would answer true for the empty list.
    if (s.confirmedAllowedExchanges.isEmpty())
        return false;
    return std::all_of(s.confirmedAllowedExchanges.begin(), s.confirmedAllowedExchanges.end(),
                       &ExchangeNameRules::isBinaryExchangeAllowItem);
}

// A user allowed only the BINARY exchange has no trading sections to save.
bool binaryOnlyTolerated(const UserFormState& s, const UserCreateDraft& draft, const QStringList& messages) {
    // Checked before the draft's validity, so the answer is false for a user with other exchanges
    // even when the draft is valid.
    if (!allowsOnlyBinary(s))
        return false;
    if (draft.isValid)
        return true;
    const QStringList missing = userCreateDraftMissingSections(draft);
    if (!missing.isEmpty())
        return allUserFormSectionsIn(missing,
                                     {"exchange_settings", "high_low_trade_limit", "brokerage_settings",
                                      "trade_settings", "spread_settings", "client_broker_fees", "symbol_settings"});
    // With no missing section named, a message would be about something this rule does not cover,
    // so only a draft without messages passes.
    return messages.isEmpty();
}

// The exchanges whose spreads the draft holds join the imported ones: the draft's "spread_settings"
// symbols name them by exchange id, matched against the allowed exchanges and then the options.
TextSet syncedUserFormImportedSpreads(const UserFormState& s, const UserCreateDraft& draft) {
    // A copy that only grows: exchanges imported in the form stay even when the draft does not
    // name them.
    TextSet imported = s.importedSpreadExchanges;
    const QSet<QString> ids = userCreateDraftSpreadExchangeIds(draft);
    if (ids.isEmpty())
        return imported;
    const auto addFrom = [&](const QList<ExchangeAllowItem>& items) {
        for (const ExchangeAllowItem& item : items) {
            // The item's id is trimmed before the comparison, and an item with a blank name is
            // skipped because the set holds names. With id "7" in the draft, an item with id " 7 "
            // adds its name.
            if (ids.contains(item.exchangeId.trimmed()) && !item.exchangeName.trimmed().isEmpty())
                imported.insert(item.exchangeName);
        }
    };
    addFrom(UserFormStateExchangeGetters::resolveAllowedExchangeItems(s));
    addFrom(s.exchangeAllowItems);
    return imported;
}

} // namespace

// Saves what the current step still holds, validates the draft and puts the answer in the state. A
// step that does not succeed ends the run, so a draft is not validated without the entries just
// made.
QCoro::Task<> UserFormBloc::onValidateDraft(ValidateDraftForPreviewEvent, UserFormEmitter emit) {
    // A copy from the moment of the press: the checks and the draft id used below rest on it,
    // while the answer is applied to the state current by then.
    const UserFormState state = emit.state();
    // A second press while the first still saves or validates would validate twice.
    if (state.isEditMode || !isDraftKind(state.userType) || state.isSavingSection || state.isValidatingDraft ||
        state.isSubmitting)
        co_return;
    // Without a draft there is nothing to validate; saying so beats a silent stop.
    if (isBlank(state.draftId)) {
        emitError(emit, kDraftNotReady);
        co_return;
    }
    const QString draftId = *state.draftId;
    const QString kind = state.userType;
    // Each step below is sent from the form pressed in, after the step before.
    const ActingForm::Weak form = emit.form();
    // An admin's trigger settings are saved on each validation, a client's only when the form
    // stands on the trigger step.
    if (kind == kAdmin || (isClientKind(kind) && isTriggerStep(state))) {
        auto saving = ActingForm::sendFrom(
            form, [&] { return saveDraftSection(emit, m_services.saveAdminUserCreateDraftTriggerSettings, false); });
        const bool saved = co_await saving;
        if (!saved)
            co_return;
    }
    if (isClientKind(kind)) {
        std::shared_ptr<UserFormTradingHandlers> handlers = m_trading;
        // Client kinds also save their broker sections, after any trigger settings, because
        // validation looks at the draft as stored.
        auto saving = ActingForm::sendFrom(form, [&] { return handlers->saveClientBrokerSections(*this, emit); });
        const bool saved = co_await saving;
        if (!saved || !emit.isActive())
            co_return;
    }
    // Raised once the saves are through. It turns away further validation presses until an answer
    // or a failure has been handled.
    emit.update(
        [](const UserFormState& s) { return s.copyWith([](UserFormState& n) { n.isValidatingDraft = true; }); });
    auto validating =
        ActingForm::sendFrom(form, [&] { return call<UserCreateDraft>(m_services.validateUserCreateDraft, draftId); });
    Result<UserCreateDraft> validated = co_await validating;
    if (!emit.isActive())
        co_return;
    if (validated.isFailure()) {
        const QString text = failureText(validated.failure(), kUserFormValidationFailed);
        emitFailed(emit, &UserFormState::isValidatingDraft, text);
        co_return;
    }
    const UserCreateDraft& draft = validated.value();
    // Everything is decided from the state current at the answer, and before the copy is changed:
    // the spread test has to see the set as it was without the names the draft adds.
    emit.update([&](const UserFormState& s) {
        const QStringList messages = userFormDraftValidationMessages(draft);
        const int summary = int(s.stepTitles.indexOf(u"Profile Summary"_qs));
        const bool noSpreadImported = s.importedSpreadExchanges.isEmpty() && isDraftKind(s.userType);
        const bool binaryOnly = binaryOnlyTolerated(s, draft, messages);
        const bool accepted =
            draft.isValid || noSpreadImported || clientFeesTolerated(s, draft, messages) || binaryOnly;
        // Only a master jumps ahead, and only forward. With the summary at index 7, step 5 moves
        // to 7 and step 7 stays. If the title is not in the list, indexOf gives -1 and the step
        // does not change.
        const bool toSummary = s.userType == kMaster && summary >= 0 && s.currentStep < summary &&
                               (draft.isValid || noSpreadImported || binaryOnly);
        const TextSet imported = syncedUserFormImportedSpreads(s, draft);
        return s.copyWith([&](UserFormState& n) {
            n.isValidatingDraft = false;
            // The preview and the imported spreads are stored even for a refused draft; its step
            // is taken over only when it is accepted.
            n.draftPreview = draft;
            n.importedSpreadExchanges = imported;
            if (!accepted) {
                n.error = userFormDraftValidationErrorMessage(draft);
                return;
            }
            n.currentDraftStep = draft.currentStep;
            if (toSummary)
                n.currentStep = summary;
        });
    });
}

// Turns rental on for a master just created. Returns nullopt when it succeeded or was not asked
// for, and otherwise the text of the problem. The user exists by now, so a problem here does not
// undo the creation.
QCoro::Task<std::optional<QString>> UserFormBloc::enableCreatedMainMasterRental(UserFormEmitter emit,
                                                                                QString profileId) {
    const UserFormState state = emit.state();
    const RentalQuotaForm& form = state.rentalQuota;
    if (form.mode != RentalQuotaMode::adminMainMaster || !form.isCreate || !form.switchOn)
        co_return std::nullopt;
    bool idOk = false;
    // An answer without a created profile arrives here as empty text, which does not parse and so
    // gives the message below. Ids under 1 are refused as well.
    const qint64 id = profileId.trimmed().toLongLong(&idOk);
    if (!idOk || id < 1)
        co_return QStringLiteral("Master was created, but rental could not be turned on.");
    bool masterOk = false;
    bool clientOk = false;
    // Both quotas must be whole numbers: " 5 " is read as 5, while an empty field or "5.5" ends in
    // the message below and no request is sent.
    const qint64 masterQuota = form.masterQuota.trimmed().toLongLong(&masterOk);
    const qint64 clientQuota = form.clientQuota.trimmed().toLongLong(&clientOk);
    if (!masterOk || !clientOk)
        co_return QStringLiteral("master_quota and client_quota are required");
    UpdateRentalQuotaRequest request;
    request.enabled = true;
    request.masterQuota = masterQuota;
    request.clientQuota = clientQuota;
    const QString userId = QString::number(id);
    // Sent from the form pressed in, after the submission.
    auto switching =
        ActingForm::sendFrom(emit.form(), [&] { return call<Unit>(m_services.updateRentalQuota, userId, request); });
    Result<Unit> switched = co_await switching;
    // The caller checks isActive() before it looks at the result, so this text is not shown.
    if (!emit.isActive())
        co_return QString(kSomethingWentWrong);
    // The message may be empty. The optional is still set, so the caller sees a problem and puts a
    // general text in its place.
    if (switched.isFailure())
        co_return QString(switched.failure().message());
    co_return std::nullopt;
}

// An edit writes its held sections and ends there. A create submits the draft, turns on rental if
// asked, clears the exchange cache and only then reports success.
QCoro::Task<> UserFormBloc::onSubmitForm(SubmitFormEvent, UserFormEmitter emit) {
    const UserFormState state = emit.state();
    // isSuccess is checked too, so a press after a finished submission does not send it again.
    if (state.isSubmitting || state.isSuccess)
        co_return;
    if (state.isEditMode) {
        // The steps' sections, checked on their Next, are written now.
        emit(state.copyWith([](UserFormState& n) { n.isSubmitting = true; }));
        // An empty optional means the sections were written. A text is the reason for refusal, and
        // the form stays open with it.
        const std::optional<QString> refused = co_await writeHeldEditSections(emit);
        if (!emit.isActive())
            co_return;
        if (refused) {
            emit.update([&](const UserFormState& s) {
                return s.copyWith([&](UserFormState& n) {
                    n.isSubmitting = false;
                    n.isSavingSection = false;
                    n.error = *refused;
                });
            });
            co_return;
        }
        // Saved again after an outcome not known: what the earlier press saved is told as its.
        QStringList earlierSteps;
        // Names the steps that an earlier press wrote and this one did not. With earlier steps 0
        // and 2 and new step 2, only the title of step 0 is listed. Indexes outside the present
        // titles are skipped.
        for (const int step : std::as_const(m_earlierEditSteps))
            if (!m_newEditSteps.contains(step) && step >= 0 && step < emit.state().stepTitles.size())
                earlierSteps.append(emit.state().stepTitles.at(step));
        // True when writes were made but none of the steps is new. The single flag then tells it
        // all, and the list of steps is left empty.
        const bool allEarlier = m_editRunWrites > 0 && m_newEditSteps.isEmpty();
        const std::chrono::milliseconds settle(500);
        // isSubmitting stays set through this half second, so a press during it returns at the
        // check above.
        co_await QCoro::sleepFor(settle);
        if (!emit.isActive())
            co_return;
        emit.update([&](const UserFormState& s) {
            return s.copyWith([&](UserFormState& n) {
                n.isSubmitting = false;
                n.isSavingSection = false;
                n.isSuccess = true;
                n.editSavedByEarlierPress = allEarlier;
                n.editEarlierPressSteps = allEarlier ? QStringList() : earlierSteps;
            });
        });
        co_return;
    }
    if (isBlank(state.draftId)) {
        emitError(emit, kDraftNotReady);
        co_return;
    }
    const QString draftId = *state.draftId;
    emit(state.copyWith([](UserFormState& n) { n.isSubmitting = true; }));

    // Stays empty when only the rental is left to do; the updates below then leave the preview and
    // the draft step as they are.
    std::optional<UserCreateDraft> submitted;
    bool createdEarlier = false;
    QString profileId;
    // Set by an earlier press whose rental step failed. Submitting the draft again would ask for a
    // user who has already been created.
    if (!isBlank(state.rentalPendingProfileId)) {
        // The user exists already; only its rental switch is left to do.
        profileId = *state.rentalPendingProfileId;
    } else {
        Result<UserCreateDraft> result = co_await call<UserCreateDraft>(m_services.submitUserCreateDraft, draftId);
        if (!emit.isActive())
            co_return;
        if (result.isFailure()) {
            const QString text = failureText(result.failure(), kUserFormSubmitFailed);
            emitFailed(emit, &UserFormState::isSubmitting, text);
            co_return;
        }
        submitted = result.value();
        // Read straight after the submission, before the rental request goes out from the same
        // form.
        createdEarlier = ActingForm::answeredEarlierPress(emit.form());
        const bool counts = submitted->isValid ||
                            clientFeesTolerated(emit.state(), *submitted, userFormDraftValidationMessages(*submitted));
        // An answer that does not count leaves the form open, with the returned draft as the
        // preview so that its gaps can be seen.
        if (!counts) {
            emit.update([&](const UserFormState& s) {
                return s.copyWith([&](UserFormState& n) {
                    n.isSubmitting = false;
                    n.error = userFormDraftValidationErrorMessage(*submitted);
                    n.draftPreview = submitted;
                    n.currentDraftStep = submitted->currentStep;
                });
            });
            co_return;
        }
        // Empty text stands for an answer without a profile id. It matters only when rental has to
        // be turned on.
        profileId = submitted->createdProfileId ? QString::number(*submitted->createdProfileId) : QString();
    }

    const std::optional<QString> rentalProblem = co_await enableCreatedMainMasterRental(emit, profileId);
    if (!emit.isActive())
        co_return;
    // The user exists but rental is off, so success is not reported. The id kept here sends the
    // next press straight to the rental step.
    if (rentalProblem) {
        const QString text = ApiErrorMessage::userFacing(
            rentalProblem->trimmed().isEmpty() ? kSomethingWentWrong : *rentalProblem, kSomethingWentWrong);
        emit.update([&](const UserFormState& s) {
            return s.copyWith([&](UserFormState& n) {
                n.isSubmitting = false;
                n.error = text;
                n.rentalPendingProfileId = profileId;
                if (submitted) {
                    n.draftPreview = submitted;
                    n.currentDraftStep = submitted->currentStep;
                }
            });
        });
        co_return;
    }
    // The service is optional. It runs only once the rental is settled, so a rental failure leaves
    // the draft's cached exchanges in place for the retry.
    if (m_services.clearUserFormExchangeCache) {
        co_await m_services.clearUserFormExchangeCache(draftId);
        if (!emit.isActive())
            co_return;
    }
    emit.update([&](const UserFormState& s) {
        return s.copyWith([&](UserFormState& n) {
            n.isSubmitting = false;
            n.isSuccess = true;
            n.createdByEarlierPress = createdEarlier;
            // Nothing is left to do for this profile, so the id must not steer a later submission
            // past creating its user.
            n.rentalPendingProfileId.reset();
            if (submitted) {
                n.draftPreview = submitted;
                n.currentDraftStep = submitted->currentStep;
            }
        });
    });
}

} // namespace brakenvale
