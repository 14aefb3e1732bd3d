/*
 * Apart from loading, the handlers copy the loaded state, change the copy and emit it, so they do
 * nothing until a load has succeeded. The full rows and the filtered rows move together: a handler
 * that replaces one list recomputes the other from the kept symbol. A save emits an updating
 * state, awaits the write, then starts again from whatever state is current and goes on only if
 * the load parameters are unchanged. Stream messages are turned into events, so they reach the
 * rows through a handler just as user actions do.
 */
#include "features/user_details/presentation/user_quantity_settings_bloc.h"

#include "core/network/acting_form.h"
#include "features/user_details/presentation/user_tab_load.h"

#include <QHash>

namespace brakenvale {

UserQuantitySettingsBloc::UserQuantitySettingsBloc(std::shared_ptr<GetUserQuantitySettings> getSettings,
                                                   std::shared_ptr<UpdateUserQuantitySettings> updateSettings,
                                                   const ScriptQuantityMessageFeed& feed, QObject* parent)
    : Bloc(UserQuantitySettingsState{}, parent), m_getSettings(std::move(getSettings)),
      m_updateSettings(std::move(updateSettings)), m_loads(this) {
    using E = Emitter<UserQuantitySettingsState>;
    on<LoadUserQuantitySettings>([this](LoadUserQuantitySettings e, E emit) { return onLoad(std::move(e), emit); });
    on<FilterUserQuantitySettings>([this](FilterUserQuantitySettings e, E emit) {
        const UserQuantitySettingsState* current = loaded();
        if (!current)
            return;
        // Filtering starts from the full rows, not the rows already filtered, so shortening the
        // search text brings rows back. The symbol is kept in the state so that later row changes
        // can apply it again.
        UserQuantitySettingsState next = *current;
        next.filteredSettings = filterSettingsBySymbol(current->settings, e.symbol);
        next.selectedSymbol = e.symbol;
        emit(std::move(next));
    });
    on<UpdateSelectedUserQuantitySetting>(
        [this](UpdateSelectedUserQuantitySetting e, E emit) { return onUpdate(std::move(e), emit); });
    on<UserQuantitySettingsUpdatedFromStreamEvent>(
        [this](UserQuantitySettingsUpdatedFromStreamEvent e, E emit) { onStream(e, emit); });
    // The feed may be an empty function; m_feed then stays unconnected and isFollowingStream() is
    // false.
    if (feed)
        m_feed = feed(this, [this](const ScriptQuantityStreamMessage& message) {
            // The callback only adds an event and leaves the state alone; the patching needs the
            // emitter that a handler is given.
            add(UserQuantitySettingsUpdatedFromStreamEvent{message});
        });
    // Closing ends the subscription even if the object lives on, so a late message adds no event
    // to a closed holder. The destructor disconnects too, for a holder destroyed without closing;
    // disconnecting twice does no harm.
    connect(this, &StateHolder::closed, this, [this] { disconnect(m_feed); });
}

UserQuantitySettingsBloc::~UserQuantitySettingsBloc() {
    disconnect(m_feed);
}

QList<UserQuantitySetting> UserQuantitySettingsBloc::filterSettingsBySymbol(const QList<UserQuantitySetting>& rows,
                                                                            const std::optional<QString>& symbol) {
    // No symbol and a blank one both mean no filter. Otherwise the match is a case-insensitive
    // substring of the display symbol, symbol or title: " Gol " becomes "gol" and finds "GOLD".
    const QString needle = symbol.value_or(QString()).trimmed().toLower();
    if (needle.isEmpty())
        return rows;
    QList<UserQuantitySetting> out;
    for (const UserQuantitySetting& row : rows)
        if (row.displaySymbol().toLower().contains(needle) || row.symbol.toLower().contains(needle) ||
            row.title.toLower().contains(needle))
            out.append(row);
    return out;
}

bool UserQuantitySettingsBloc::profileMatchesLoadedUser(qint64 profileId, const QString& userId) {
    const QString id = userId.trimmed();
    // The ids are compared as text, so profile 42 matches " 42 " but not "042". Zero and negative
    // profile ids match nobody.
    return profileId > 0 && !id.isEmpty() && id == QString::number(profileId);
}

QCoro::Task<> UserQuantitySettingsBloc::onLoad(LoadUserQuantitySettings event,
                                               Emitter<UserQuantitySettingsState> emit) {
    // The parameters are copied into both callbacks: the read needs them for its request, and the
    // fill step stores them as the identity of the loaded rows, which onUpdate and onStream check
    // later.
    return loadUserTab(
        std::move(emit), &m_loads, [get = m_getSettings, params = event.params] { return (*get)(params); },
        [params = event.params](UserQuantitySettingsState& next, const QList<UserQuantitySetting>& rows) {
            next.params = params;
            next.settings = rows;
            // The loader fills a fresh state, which has no selected symbol, so the filtered list
            // is the whole list and an earlier filter ends with the reload.
            next.filteredSettings = rows;
            next.metadata = userQuantitySettingsMetadata(rows);
        });
}

QCoro::Task<> UserQuantitySettingsBloc::onUpdate(UpdateSelectedUserQuantitySetting event,
                                                 Emitter<UserQuantitySettingsState> emit) {
    const UserQuantitySettingsState* current = loaded();
    // A second save is dropped without a message while one is running.
    if (!current || current->isUpdating)
        co_return;
    UserQuantitySettingsState cleared = *current;
    cleared.actionSuccess.reset();
    cleared.actionError.reset();
    // Through a state without messages, so a refusal repeated shows again.
    const auto refuse = [&emit, &cleared](const QString& message) {
        emit(cleared);
        UserQuantitySettingsState refused = cleared;
        refused.actionError = message;
        emit(std::move(refused));
    };
    const QString nothingToWrite = QStringLiteral("Enter at least one value to update.");
    // Only absent values count as nothing entered; an entered 0 is a value and goes on.
    if (!event.quantityMax && !event.breakQuantity && !event.lotMax && !event.breakUpLot) {
        refuse(nothingToWrite);
        co_return;
    }
    // Rows are picked from the full list, so a selected row that the filter hides is still
    // written, while an id no longer among the rows is ignored.
    QList<UserQuantitySetting> taken;
    for (const UserQuantitySetting& row : current->settings)
        if (event.selectedIds.contains(row.id))
            taken.append(row);
    if (taken.isEmpty()) {
        refuse(QStringLiteral("Please select at least one item to update."));
        co_return;
    }
    // Quantity rows take quantityMax and breakQuantity, the others lotMax and breakUpLot. With
    // only lotMax entered and only quantity rows selected, nothing would change, so the save is
    // refused; one lot row in the selection is enough to let it through.
    const bool anyValueForItsKind = std::any_of(taken.begin(), taken.end(), [&event](const UserQuantitySetting& row) {
        return row.isQuantityRow() ? (event.quantityMax || event.breakQuantity) : (event.lotMax || event.breakUpLot);
    });
    if (!anyValueForItsKind) {
        refuse(nothingToWrite);
        co_return;
    }
    int skipped = 0;
    QList<UpdateUserQuantitySettingEntry> entries;
    QHash<QString, qsizetype> at;
    for (const UserQuantitySetting& row : taken) {
        if (row.symbolId <= 0) {
            ++skipped;
            continue;
        }
        // The entry starts from the row's present values, so whatever was not entered is sent back
        // unchanged. A row with quantityMax 500 and breakQuantity 100, given only breakQuantity
        // 50, is sent as 500 and 50.
        UpdateUserQuantitySettingEntry entry{row.exchangeId,  row.groupId, row.symbolId,      row.type,
                                             row.quantityMax, row.lotMax,  row.breakQuantity, row.breakUpLot};
        if (row.isQuantityRow()) {
            entry.quantityMax = event.quantityMax.value_or(row.quantityMax);
            entry.breakQuantity = event.breakQuantity.value_or(row.breakQuantity);
        } else {
            entry.lotMax = event.lotMax.value_or(row.lotMax);
            entry.breakUpLot = event.breakUpLot.value_or(row.breakUpLot);
        }
        // Two selected rows may share a setting key; the later one overwrites the earlier in its
        // place. Keys A, B, A give two entries, with A first and carrying the third row's values.
        const QString key = entry.settingKey();
        if (at.contains(key)) {
            entries[at.value(key)] = entry;
        } else {
            // The size before the append is the index the new entry will get, so the insert has to
            // come first.
            at.insert(key, entries.size());
            entries.append(entry);
        }
    }
    // This is reached only when every selected row lacked a symbol id; a mixed selection is sent
    // without those rows and reports their number at the end.
    if (entries.isEmpty()) {
        refuse(QStringLiteral("Missing symbol id for selected items. Cannot update."));
        co_return;
    }
    // Copied before the emit, because current points into the state that the emit replaces. It
    // also tells after the wait whether the same rows are still loaded.
    const GetUserQuantitySettingsParams params = current->params;
    cleared.isUpdating = true;
    emit(std::move(cleared));

    auto writing = (*m_updateSettings)(UpdateUserQuantitySettingsCall{params, {params.userId, entries}});
    const Result<UserQuantitySettingsWriteOutcome> written = co_await writing;
    // The answer is dropped if the holder closed, a reload is under way or has failed, or other
    // parameters were loaded. A finished reload with the same parameters still takes it.
    if (!emit.isActive() || !loaded() || loaded()->params != params)
        co_return;
    // Starting from the current state rather than the copy made before the write keeps a filter or
    // stream change that came in meanwhile.
    UserQuantitySettingsState next = *loaded();
    next.isUpdating = false;
    if (written.isFailure()) {
        next.actionError = written.failure().message();
        emit(std::move(next));
        co_return;
    }
    const UserQuantitySettingsWriteOutcome& outcome = written.value();
    // Returned rows replace the list even when the write failed part way; without them the present
    // rows stay.
    if (outcome.rows) {
        next.settings = *outcome.rows;
        next.filteredSettings = filterSettingsBySymbol(next.settings, next.selectedSymbol);
        next.metadata = userQuantitySettingsMetadata(next.settings);
    }
    if (outcome.writeFailure) {
        next.actionSuccess.reset();
        next.actionError = outcome.writeFailure->message();
    } else {
        // Saved again after an outcome not known, the batches answered for the earlier press are
        // that press's save: all of it, or the entries it stored when the others were sent now.
        const bool allEarlier =
            outcome.storedEntries > 0 && outcome.entriesStoredByEarlierPress == outcome.storedEntries;
        QString done = ActingForm::toldOfAnswer(allEarlier, QStringLiteral("Quantity settings updated successfully."),
                                                QStringLiteral("updated these quantity settings"));
        if (!allEarlier && outcome.entriesStoredByEarlierPress > 0)
            done += u' ' +
                    ActingForm::toldOfAnswer(
                        true, QString(), QStringLiteral("updated %1 of them").arg(outcome.entriesStoredByEarlierPress));
        if (skipped > 0)
            done += QStringLiteral(" (%1 skipped: missing symbol id)").arg(skipped);
        next.actionSuccess = done;
        // Stored, but what the server holds now could not be read back.
        next.actionError =
            outcome.refreshFailure ? std::optional<QString>(outcome.refreshFailure->message()) : std::nullopt;
    }
    emit(std::move(next));
}

void UserQuantitySettingsBloc::onStream(const UserQuantitySettingsUpdatedFromStreamEvent& event,
                                        Emitter<UserQuantitySettingsState> emit) {
    const UserQuantitySettingsState* current = loaded();
    // Messages for other profiles are ignored, as is anything that arrives before the rows are
    // loaded.
    if (!current || !profileMatchesLoadedUser(event.message.profileId, current->params.userId))
        return;
    const QList<UserQuantitySetting> patched =
        patchUserQuantitySettings(current->params.exchangeId, current->params.groupId, event.message.symbols,
                                  event.message.profileId, current->settings);
    // A message that changes no row emits nothing, so a save's message stays on view; a real
    // change clears it. isUpdating is carried over, so a patch during a write does not let a
    // second save start.
    if (patched == current->settings)
        return;
    UserQuantitySettingsState next = *current;
    next.settings = patched;
    next.filteredSettings = filterSettingsBySymbol(patched, next.selectedSymbol);
    next.actionSuccess.reset();
    next.actionError.reset();
    emit(std::move(next));
}

} // namespace brakenvale
