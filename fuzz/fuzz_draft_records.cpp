// The create wizard's drafts: the offline form map read back into a wizard state and the stored
// envelope around it, over a CBOR record from the fuzz bytes, a JSON text or structured values;
// and the same values as the server's draft replies (the draft, its sections, a spread import,
// what a returned draft says of itself and the brokerage its sections hold).
// A state read from any map encodes to a map that reads back to the same encoding, and what the
// wizard holds as numbers stays finite.
#include "features/user_wizard/data/create_user_draft_offline_codec.h"
#include "features/users/data/user_create_draft_model.h"
#include "features/users/domain/user_create_draft_brokerage.h"
#include "features/users/domain/user_create_draft_issues.h"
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

// What a returned draft says of itself and of its brokerage: a complaint is never blank, a symbol
// is never without its id, an exchange id is from 1.
void readReturnedDraft(const UserCreateDraft& draft) {
    for (const QString& message : userFormDraftValidationMessages(draft))
        BV_FUZZ_CHECK(!message.isEmpty() && message == message.trimmed());
    BV_FUZZ_CHECK(!userFormDraftValidationErrorMessage(draft).trimmed().isEmpty());
    (void)userCreateDraftMissingSections(draft);
    for (const QString& id : userCreateDraftSpreadExchangeIds(draft))
        BV_FUZZ_CHECK(!id.isEmpty() && id == id.trimmed());
    for (const char* section : {"brokerage_settings", "trade_settings"}) {
        for (const DraftBrokerageExchange& exchange : draftBrokerageExchanges(draft, QLatin1String(section))) {
            BV_FUZZ_CHECK(!exchange.exchangeId || *exchange.exchangeId >= 1);
            for (const DraftBrokerageSymbol& symbol : exchange.symbols)
                BV_FUZZ_CHECK(!symbol.key.trimmed().isEmpty());
        }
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
                 "investorPasswordEnabled isSuccess isEditMode draft sections section_key payload is_valid "
                 "validation_errors issues invalid_sections missing_sections exchanges exchange_id symbols symbol_id "
                 "brokerage_type source_brokerage_type brokerage_per_cr brokerage_per_lot intraday_per_cr "
                 "carry_forward_per_cr interest_pct_per_annum interest_start_day margin_type margin_pct");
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
    if (const Result<UserCreateDraft> returned = parseUserCreateDraftData(reply); returned.isOk())
        readReturnedDraft(returned.value());
    // And the values as a draft's complaints and as each of its sections' payloads.
    UserCreateDraft draft;
    draft.validationErrors = reply;
    for (const char* key : {"brokerage_settings", "trade_settings", "spread_settings"})
        draft.sections.append(UserCreateDraftSection{QString(), QLatin1String(key), reply, false});
    readReturnedDraft(draft);
    for (auto it = reply.begin(); it != reply.end(); ++it) {
        (void)UserCreateDraftModel::positiveInt(it.value());
        if (it.value().isObject())
            (void)UserCreateDraftSectionModel::fromJson(it.value().toObject());
    }
}
