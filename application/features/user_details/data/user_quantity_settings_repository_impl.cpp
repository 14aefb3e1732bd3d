/*
 * Reads the quantity rows of one user's group and writes changes to them in batches. A read lays
 * the user's saved values over the script rows; a write sends its batches one after another, then
 * runs that same read and lays what was just stored on top. The write reports through its outcome,
 * where a failed batch and a failed read back have separate fields.
 */
#include "features/user_details/data/user_quantity_settings_repository_impl.h"

#include "core/network/acting_form.h"
#include "core/network/api_type.h"
#include "features/user_details/data/user_details_endpoints.h"
#include "features/users/domain/user_details_repository.h"

namespace brakenvale {

// Both reads must succeed, since rows without the saved values would not show the user's own
// settings.
QCoro::Task<Result<QList<UserQuantitySetting>>>
UserQuantitySettingsRepositoryImpl::getUserQuantitySettings(GetUserQuantitySettingsParams params) {
    auto request = m_api.getApi(
        UserDetailsEndpoints(m_endpoints).usersMeScriptQuantitySettingsForProfile(params.exchangeId, params.userId));
    const ApiResponse reply = co_await request;
    const Result<QList<UserQuantitySetting>> read =
        UserQuantitySettingsReaders::rowsFromReply(reply.status(), reply.data, params);
    if (read.isFailure())
        co_return read.failure();
    const QList<UserQuantitySetting> rows = read.value();
    // The user's own saved values, read fresh: the details of the group symbols change with every write.
    auto reading = m_details->getUserDetailsForEdit(params.userId, true);
    const Result<std::optional<UserDetailsForEdit>> details = co_await reading;
    if (details.isFailure())
        co_return details.failure();
    // With no details there is nothing to lay over, so the script rows are returned as read.
    if (!details.value())
        co_return rows;
    co_return UserQuantitySettingsReaders::applyPatches(
        rows, UserQuantitySettingsReaders::profilePatches(details.value()->details.sections.groupSymbols, params));
}

// params chooses the group to read back, while update holds the entries and the user they are
// written for. An empty symbol list sends no batch but is still read back.
QCoro::Task<Result<UserQuantitySettingsWriteOutcome>>
UserQuantitySettingsRepositoryImpl::updateUserQuantitySettings(GetUserQuantitySettingsParams params,
                                                               UpdateUserQuantitySettingsParams update) {
    UserQuantitySettingsWriteOutcome outcome;
    QList<QJsonObject> records;
    QList<UpdateUserQuantitySettingEntry> stored;
    // Every batch belongs to the form the save was pressed in, those sent after a wait too.
    const ActingForm::Weak form = ActingForm::current();
    // With 120 symbols the batches hold 50, 50 and 20, as mid stops at the end of the list.
    for (qsizetype from = 0; from < update.symbols.size(); from += kBatchSize) {
        const QList<UpdateUserQuantitySettingEntry> batch = update.symbols.mid(from, kBatchSize);
        auto request = ActingForm::sendFrom(form, [&] {
            return m_api.putApi(UserDetailsEndpoints(m_endpoints).userGroupSymbolSettings(update.userId),
                                QJsonValue(UpdateUserQuantitySettingsParams{update.userId, batch}.toJson()));
        });
        const ApiResponse reply = co_await request;
        // A 204 reply has no body to parse, so its batch counts as stored without adding records.
        if (reply.status() != 204) {
            const Result<QList<QJsonObject>> answered =
                UserQuantitySettingsReaders::storedRecordsFromReply(reply.status(), reply.data);
            if (answered.isFailure()) {
                outcome.writeFailure = answered.failure();
                // Later batches are not sent, but the code after the loop still runs.
                break;
            }
            records.append(answered.value());
        }
        // Reached only by accepted batches: if the third of 120 symbols' batches fails, 100
        // entries are counted as stored.
        stored.append(batch);
        if (ActingForm::answeredEarlierPress(form))
            outcome.entriesStoredByEarlierPress += int(batch.size());
    }
    outcome.storedEntries = int(stored.size());
    // Read back even after a failed batch: the batches before it are stored.
    auto reading = getUserQuantitySettings(params);
    const Result<QList<UserQuantitySetting>> rows = co_await reading;
    // A failed read back leaves the stored count and any write failure in place, so the caller can
    // still tell what was saved.
    if (rows.isFailure())
        outcome.refreshFailure = rows.failure();
    else
        outcome.rows = UserQuantitySettingsReaders::mergeUpdated(rows.value(), records, stored);
    co_return outcome;
}

} // namespace brakenvale
