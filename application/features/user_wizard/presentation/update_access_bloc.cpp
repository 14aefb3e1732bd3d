/*
 * Loads the access switches of one user and saves each flip as it is made. onLoad reads the
 * definitions for the user's role, adds lock switches that are lacking, joins them with the stored
 * values and emits a loaded state. onFlip shows the new value first and then sends the whole
 * settings section. The state holds two maps: settingsByKey is what the switches show,
 * confirmedByKey what the last load or successful save left. Flips share the queue m_saves, whose
 * first flip runs the send loop while later ones only join it, so one save runs at a time.
 * m_loadGeneration marks the load that counts, and work begun under an older one stops when it
 * sees the difference.
 */
#include "features/user_wizard/presentation/update_access_bloc.h"

#include "core/errors/api_error_message.h"
#include "core/session/trigger_setting_key_util.h"
#include "core/utils/user_roles.h"

#include <QJsonArray>

#include <algorithm>

namespace brakenvale {

namespace {

// Makes spellings of one key comparable: "Close-Only", "close_only" and "close only" all become
// "closeonly".
QString updateAccessReducedKey(const QString& key) {
    QString out;
    for (const QChar c : key)
        if (!c.isSpace() && c != u'_' && c != u'-')
            out.append(c.toLower());
    return out;
}

// A message that is empty or only spaces gives the fallback; any other text goes through
// userFacing, which gets the same fallback.
QString updateAccessFailureText(const Failure& failure, const QString& fallback) {
    const QString message = failure.message().trimmed();
    return message.isEmpty() ? fallback : ApiErrorMessage::userFacing(message, fallback);
}

// An unset form type equals none of these names, so it has no lock rules.
bool updateAccessHasLockRules(const std::optional<QString>& formType) {
    return formType == u"Master" || formType == u"Client" || formType == u"Master's Client";
}

} // namespace

// ---- rules ----

QString UpdateAccessRules::apiRoleForFormType(const std::optional<QString>& formType) {
    return formType ? UserRoles::apiRoleFor(*formType) : QStringLiteral("CLIENT");
}

// The empty list is tested on its own because all_of is true for it. Case and outer spaces of a
// role do not count, and a single role other than ADMIN makes the answer false.
bool UpdateAccessRules::definitionsAreAdmin(const QList<TriggerSettingDefinition>& definitions) {
    return !definitions.isEmpty() && std::all_of(definitions.begin(), definitions.end(),
                                                 [](const auto& d) { return d.role.trimmed().toUpper() == u"ADMIN"; });
}

// Looks for the exact key through the whole list before it tries the reduced spelling. With
// "Bet-Lock" off stored ahead of "bet_lock" on, the key "bet_lock" gives on. No value means
// nothing is stored, which callers must keep apart from a stored off.
std::optional<bool> UpdateAccessRules::resolveTriggerValue(const QList<std::pair<QString, bool>>& stored,
                                                           const QString& key) {
    for (const auto& [storedKey, value] : stored)
        if (storedKey == key)
            return value;
    const QString reduced = updateAccessReducedKey(key);
    for (const auto& [storedKey, value] : stored)
        if (updateAccessReducedKey(storedKey) == reduced)
            return value;
    return std::nullopt;
}

// The definitions decide which keys appear: a stored value without a definition is left out, and a
// definition without a stored value takes its default. A stored off wins over a default of on.
UpdateAccessValues UpdateAccessRules::mergeSettings(const QList<TriggerSettingDefinition>& definitions,
                                                    const QList<std::pair<QString, bool>>& stored) {
    UpdateAccessValues out;
    for (const TriggerSettingDefinition& d : definitions)
        out.insert(d.key, resolveTriggerValue(stored, d.key).value_or(d.defaultValue));
    return out;
}

// A stable sort, so definitions with equal sortOrder keep the order they came in, and lock
// switches appended by onLoad follow the role's own.
QList<TriggerSettingDefinition> UpdateAccessRules::sortedDefinitions(QList<TriggerSettingDefinition> definitions) {
    std::stable_sort(definitions.begin(), definitions.end(),
                     [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; });
    return definitions;
}

// Compares canonical keys, so another spelling of a lock still counts as present. Definitions for
// close_only and status alone give bet_lock and view_only.
QStringList UpdateAccessRules::missingLockKeys(const QList<TriggerSettingDefinition>& definitions) {
    QStringList present;
    for (const TriggerSettingDefinition& d : definitions)
        present.append(TriggerSettingKeyUtil::canonical(d.key));
    QStringList missing;
    for (const char* lock : {"close_only", "bet_lock", "view_only", "status"})
        if (!present.contains(QLatin1String(lock)))
            missing.append(QLatin1String(lock));
    return missing;
}

// Builds the section from every definition, not just the flipped switch, so one save carries the
// full set of values.
QJsonObject UpdateAccessRules::sectionPayload(const UpdateAccessValues& values,
                                              const QList<TriggerSettingDefinition>& definitions, bool includeLabel) {
    // The values become a list of pairs so that resolveTriggerValue can match them by the same
    // rules as stored settings.
    QList<std::pair<QString, bool>> stored;
    for (const QString& key : values.keys())
        stored.append({key, values.value(key)});
    QJsonArray settings;
    for (const TriggerSettingDefinition& d : sortedDefinitions(definitions)) {
        // An entry is sent by its id and key, so a definition lacking either is left out of the
        // payload.
        if (d.id <= 0 || d.key.isEmpty())
            continue;
        QJsonObject item{{"definition_id", d.id}, {"key", d.key}};
        if (includeLabel)
            item.insert(QStringLiteral("label"), d.label);
        item.insert(QStringLiteral("value"), resolveTriggerValue(stored, d.key).value_or(d.defaultValue));
        settings.append(item);
    }
    return QJsonObject{{"settings", settings}};
}

// ---- holder ----

namespace {

UpdateAccessState accessLoadFailed(QString message) {
    return UpdateAccessState{.status = LoadStatus::failure, .errorMessage = std::move(message)};
}

} // namespace

UpdateAccessBloc::UpdateAccessBloc(UpdateAccessServices services, QObject* parent)
    : Bloc(UpdateAccessState{.status = LoadStatus::loading}, parent), m_services(std::move(services)) {
    // Restartable: a new load takes the place of one still running, as when another user is
    // opened.
    on<LoadUpdateAccess>([this](LoadUpdateAccess e, Emitter<UpdateAccessState> emit) { return onLoad(e, emit); },
                         EventRule::restartable);
    on<UpdateAccessTriggerSetting>(
        [this](UpdateAccessTriggerSetting e, Emitter<UpdateAccessState> emit) { return onFlip(e, emit); });
}

QCoro::Task<Result<QList<TriggerSettingDefinition>>> UpdateAccessBloc::readDefinitions(QString role) {
    // A local copy keeps the service alive while the read is awaited, even if the holder goes
    // meanwhile. A service that is not set is answered as a failure, so onLoad needs no case of
    // its own for it.
    std::shared_ptr<GetAdminTriggerSettingDefinitions> definitions = m_services.definitions;
    if (!definitions)
        co_return UnknownFailure(QStringLiteral("Failed to load trigger settings."));
    GetAdminTriggerSettingDefinitionsParams params{std::move(role)};
    QCoro::Task<Result<QList<TriggerSettingDefinition>>> read = (*definitions)(std::move(params));
    co_return co_await std::move(read);
}

QCoro::Task<> UpdateAccessBloc::onLoad(LoadUpdateAccess event, Emitter<UpdateAccessState> emit) {
    // Later checks compare with this number. Raising it also tells a save loop begun under the
    // load before to show nothing more.
    const int generation = ++m_loadGeneration;
    m_saves->flips.clear();
    emit(UpdateAccessState{.status = LoadStatus::loading});
    const std::optional<QString> formType = UserRoles::formUserTypeForEdit(event.userType);
    Result<QList<TriggerSettingDefinition>> loaded =
        co_await readDefinitions(UpdateAccessRules::apiRoleForFormType(formType));
    // Repeated after each await: while the read ran, the holder may have gone or a newer load may
    // have begun, and an old answer must not overwrite its state. The emitter is asked first,
    // because m_loadGeneration may only be read while the holder exists.
    if (!emit.isActive() || generation != m_loadGeneration)
        co_return;
    if (loaded.isFailure()) {
        emit(accessLoadFailed(updateAccessFailureText(loaded.failure(), QStringLiteral("Something went wrong."))));
        co_return;
    }
    QList<TriggerSettingDefinition> definitions = loaded.value();
    if (updateAccessHasLockRules(formType)) {
        const QStringList missing = UpdateAccessRules::missingLockKeys(definitions);
        if (!missing.isEmpty()) {
            Result<QList<TriggerSettingDefinition>> client = co_await readDefinitions(QStringLiteral("CLIENT"));
            if (!emit.isActive() || generation != m_loadGeneration)
                co_return;
            // A failed read of the client definitions is not reported: the switches so far stay.
            if (client.isOk())
                for (const TriggerSettingDefinition& d : client.value())
                    if (missing.contains(TriggerSettingKeyUtil::canonical(d.key)))
                        definitions.append(d);
        }
    }
    // Tested after the locks were added: a role with no definitions of its own can still show the
    // client's locks.
    if (definitions.isEmpty()) {
        emit(accessLoadFailed(QLatin1String(kNoDefinitionsMessage)));
        co_return;
    }
    std::optional<UserDetailsForEdit> details;
    if (std::shared_ptr<GetUserDetailsForEdit> read = m_services.details) {
        GetUserDetailsForEditParams params{event.userId, true};
        QCoro::Task<Result<std::optional<UserDetailsForEdit>>> task = (*read)(std::move(params));
        Result<std::optional<UserDetailsForEdit>> got = co_await std::move(task);
        if (!emit.isActive() || generation != m_loadGeneration)
            co_return;
        // Unlike the client definitions, a failed read here ends the load. Going on would show
        // defaults as if they were the user's stored values.
        if (got.isFailure()) {
            emit(accessLoadFailed(
                updateAccessFailureText(got.failure(), QStringLiteral("Failed to load user details."))));
            co_return;
        }
        details = got.value();
    }
    // For these two form types the auto_square_off switch depends on a cutoff. A cutoff of 80
    // keeps it; 0, a negative number or no cutoff at all removes it.
    if (formType == u"Client" || formType == u"Master's Client") {
        const std::optional<double> cutoff = details && details->details.sections.personalDetails
                                                 ? details->details.sections.personalDetails->cutoffPct
                                                 : std::nullopt;
        if (!cutoff || *cutoff <= 0)
            definitions.removeIf([](const TriggerSettingDefinition& d) {
                return TriggerSettingKeyUtil::canonical(d.key) == u"auto_square_off";
            });
    }
    UpdateAccessState next{.status = LoadStatus::loaded};
    next.userId = event.userId;
    next.definitions = UpdateAccessRules::sortedDefinitions(definitions);
    // Without details the stored list is empty and every switch shows its default.
    next.settingsByKey = UpdateAccessRules::mergeSettings(
        definitions, details ? details->details.sections.triggerSettings : QList<std::pair<QString, bool>>{});
    // Nothing is unsaved yet, so both maps start equal; a failed save later falls back to this
    // one.
    next.confirmedByKey = next.settingsByKey;
    emit(next);
}

QCoro::Task<> UpdateAccessBloc::onFlip(UpdateAccessTriggerSetting event, Emitter<UpdateAccessState> emit) {
    UpdateAccessState flipped = emit.state();
    // Before a load has succeeded there are no definitions to build a payload from, so the flip is
    // ignored.
    if (flipped.status != LoadStatus::loaded)
        co_return;
    flipped.settingsByKey.insert(event.key, event.value);
    flipped.updatingKey = event.key;
    // The switch moves at once, before anything is sent; the error branch below takes it back if
    // the save fails.
    emit(flipped);
    // Held by this frame too: the loop below goes on sending after the holder is gone.
    const std::shared_ptr<UpdateAccessSaveQueue> queue = m_saves;
    queue->flips.append({event.key, event.value});
    queue->form = emit.form();
    if (queue->saving)
        co_return; // the running save's loop sends it next
    queue->saving = true;
    const int generation = m_loadGeneration;
    const std::shared_ptr<UpdateUserDetailsSection> save = m_services.updateSection;
    // Read after the emit above, so settingsByKey already holds this flip and the first payload
    // carries it.
    const UpdateAccessState first = emit.state();
    const QString userId = first.userId;
    const QList<TriggerSettingDefinition> definitions = first.definitions;
    const bool includeLabel = !UpdateAccessRules::definitionsAreAdmin(definitions);
    UpdateAccessValues confirmed = first.confirmedByKey;
    UpdateAccessValues sending = first.settingsByKey;
    while (!queue->flips.isEmpty()) {
        // Cleared before the send because sending already holds these flips. Whatever is in the
        // list after the await was flipped meanwhile and makes the loop run once more.
        queue->flips.clear();
        UserSectionUpdate update{QStringLiteral("trigger_settings"),
                                 UpdateAccessRules::sectionPayload(sending, definitions, includeLabel),
                                 UserSectionCheck::trigger};
        // Stands as the answer when no save service is set, so that case takes the same error path
        // as a failed save.
        Result<Unit> saved{UnknownFailure(QStringLiteral("Failed to update user profile section."))};
        if (save) {
            UpdateUserDetailsSectionParams params{userId, std::move(update)};
            // A flip made while the save before it ran goes later, still as its own press.
            QCoro::Task<Result<Unit>> task =
                ActingForm::sendFrom(queue->form, [&] { return (*save)(std::move(params)); });
            saved = co_await std::move(task);
        }
        // Takes what was sent, not what the switches show now: a flip made during the save has not
        // reached the server.
        if (saved.isOk())
            confirmed = sending;
        if (!emit.isActive()) {
            // The dialog went while this save ran. The flips made meanwhile are still the person's:
            // they go next, over what the server holds, and nothing more is shown.
            sending = confirmed;
            // From here on only locals of this frame are used. With nothing left in the list, the
            // loop ends at its condition.
            for (const auto& [key, value] : std::as_const(queue->flips))
                sending.insert(key, value);
            continue;
        }
        // Must stay below the isActive test: it reads a member, and the holder may no longer exist
        // above it.
        if (generation != m_loadGeneration)
            break;
        // Read afresh, so that flips made during the save are kept. On success settingsByKey is
        // left as it stands for that reason.
        UpdateAccessState done = emit.state();
        if (done.status != LoadStatus::loaded)
            break;
        if (saved.isOk()) {
            done.confirmedByKey = confirmed;
            // A switch flipped again after an outcome not known is answered with the earlier flip's save.
            done.feedbackMessage = ActingForm::toldOfAnswer(queue->form, QLatin1String(kSavedMessage),
                                                            QStringLiteral("saved this access setting"));
            done.feedbackTone = SnackBarTone::success;
        } else {
            // What the server holds, with the flips made since this save went still on: they go next.
            done.settingsByKey = done.confirmedByKey;
            // Say A is turned on and B is turned on while that save runs. If the save of A fails,
            // A shows off again and B stays on, and the next round sends just that.
            for (const auto& [key, value] : std::as_const(queue->flips))
                done.settingsByKey.insert(key, value);
            done.feedbackMessage =
                updateAccessFailureText(saved.failure(), QStringLiteral("Failed to update user profile section."));
            done.feedbackTone = SnackBarTone::error;
        }
        // While another flip waits, its key stays marked as updating, as its own save is still to
        // come.
        if (queue->flips.isEmpty())
            done.updatingKey.reset();
        // Two saves in a row can carry the same text and tone; the raised number still tells one
        // message from the next.
        ++done.feedbackSerial;
        emit(done);
        // The next round starts from what is now shown, including the flips that came in during
        // this save.
        confirmed = done.confirmedByKey;
        sending = done.settingsByKey;
    }
    // Reached by the breaks as well as by an empty list. If it stayed true, later flips would join
    // the queue and wait for a loop that no longer runs.
    queue->saving = false;
}

} // namespace brakenvale
