// The create wizard's drafts: the offline form map read back into a wizard state and the stored
// envelope around it, over a CBOR record from the fuzz bytes, a JSON text or structured values;
// and the same values as the server's draft replies (the draft, its sections, a spread import).
// A state read from any map encodes to a map that reads back to the same encoding, and what the
// wizard holds as numbers stays finite.
#include "features/user_wizard/data/create_user_draft_offline_codec.h"
#include "features/users/data/user_create_draft_model.h"
#include "fuzz/fuzz_support.h"

#include <QCborArray>
#include <QCborMap>

#include <cmath>

using namespace brakenvale;
using namespace brakenvale::fuzz;

namespace {

// The last byte picks the form: 0 structured values, 1 the bytes before it as a JSON text (so
// seeds are written as a stored record), 2 the bytes as CBOR, as the box gives them back.
QCborValue storedValue(FuzzedDataProvider& data, const QStringList& keys) {
    switch (data.ConsumeIntegralInRange<int>(0, 2)) {
    case 1:
        return QCborValue::fromJsonValue(
            QJsonDocument::fromJson(QByteArray::fromStdString(data.ConsumeRemainingBytesAsString())).object());
    case 2: {
        // The box hands over only what parsed whole: a record that did not is dropped there.
        QCborParserError error;
        const QCborValue value =
            QCborValue::fromCbor(QByteArray::fromStdString(data.ConsumeRemainingBytesAsString()), &error);
        return error.error == QCborError::NoError ? value : QCborValue();
    }
    default:
        return QCborValue::fromJsonValue(fuzzJsonObject(data, keys));
    }
}

} // namespace

BV_FUZZ_TARGET(data) {
    static const QStringList kKeys =
        fuzzKeys("version savedAt minimized expiresAt title form owner userId serverId apiEnvironment userType "
                 "currentStep totalSteps stepTitles name username credit plSharing leverage draftId upperPlSharePct "
                 "upperBrokerageSharePct maxTradeSettingsLeverage selectedExchanges exchangeGroups triggerSettings "
                 "exchangeSettingTableData brokerageData brokerageSymbolOptions exchangeSettingOptions "
                 "spreadSettingSymbols exchangeAllowItems allAdminTriggerDefinitions brokerFeeExchangeData "
                 "brokerFeeSymbolData id key sortOrder exchangeId symbolId spreadPct groups isDefault password "
                 "investorPasswordEnabled isSuccess isEditMode");
    const QDateTime now = fuzzNow();
    const QCborValue stored = storedValue(data, kKeys);

    // As the store reads a record: the envelope first, then its form.
    const std::optional<CreateUserDraftOfflineRecord> record = CreateUserDraftOfflineEnvelope::tryParse(stored, now);
    if (record)
        BV_FUZZ_CHECK(!record->title.isEmpty() && !record->form.isEmpty());
    // And any map as a form, whether or not an envelope held it.
    const QCborMap form = record ? record->form : stored.toMap();
    const UserFormState state = CreateUserDraftOfflineCodec::toState(form);
    BV_FUZZ_CHECK(std::isfinite(state.upperPlSharePct) && std::isfinite(state.upperBrokerageSharePct));
    for (const SpreadSettingsSymbolPayload& spread : state.spreadSettingSymbols)
        BV_FUZZ_CHECK(std::isfinite(spread.spreadPct));
    BV_FUZZ_CHECK(state.currentStep >= 0 && state.totalSteps >= 1);

    const QCborMap encoded = CreateUserDraftOfflineCodec::encode(state);
    BV_FUZZ_CHECK(CreateUserDraftOfflineCodec::encode(CreateUserDraftOfflineCodec::toState(encoded)) == encoded);
    BV_FUZZ_CHECK(CreateUserDraftOfflineCodec::encode(CreateUserDraftOfflineCodec::offlineInput(state)) == encoded);
    BV_FUZZ_CHECK(!encoded.contains(QLatin1String("password")));

    // What the store writes back of it is read again as the same record.
    if (record) {
        const QCborMap envelope = CreateUserDraftOfflineEnvelope::encode(record->expiresAt, encoded, record->minimized,
                                                                         now, record->title, record->owner);
        const std::optional<CreateUserDraftOfflineRecord> again =
            CreateUserDraftOfflineEnvelope::tryParse(QCborValue(envelope), now);
        BV_FUZZ_CHECK(again && again->title == record->title && again->owner == record->owner &&
                      again->minimized == record->minimized);
    }

    // The server's draft replies, read from the same values as JSON.
    const QJsonObject reply = stored.toJsonValue().toObject();
    (void)userCreateDraftErrorMessage(reply);
    (void)parseUserCreateDraftData(reply);
    (void)parseSpreadSettingsImportResponse(reply);
    (void)userCreateDraftReplyRoot(200, QJsonValue(reply), QStringLiteral("Failed."));
    for (auto it = reply.begin(); it != reply.end(); ++it) {
        (void)UserCreateDraftModel::positiveInt(it.value());
        if (it.value().isObject())
            (void)UserCreateDraftSectionModel::fromJson(it.value().toObject());
    }
}
