/*
 * Connects the wizard's trading steps to the use cases and local storage found in the service
 * registry. addUserFormTradingServices fills the shared service set with draft saves, edit updates
 * and option reads, while makeUserFormTradingServices builds the smaller set that only the trading
 * steps use. A draft save and the edit update of the same section share one request builder, so
 * both modes send the same values. Where a use case is not registered, the optional reads and
 * imports stay unset, and callers have to test for that. Storage is held weakly, so these
 * functions do not keep it alive.
 */
#include "features/user_wizard/presentation/user_form_trading_services.h"

#include "core/di/service_registry.h"
#include "core/storage/hive_storage.h"
#include "features/trade_settings/domain/trade_settings_repository.h"
#include "features/user_wizard/presentation/user_form_exchange_setting_options.h"
#include "features/user_wizard/presentation/user_form_registered_services.h"
#include "features/users/domain/user_create_draft_repository.h"
#include "features/users/domain/user_details_repository.h"

#include <QCborValue>

#include <functional>

namespace brakenvale {

namespace {

// Makes the edit update of one section: `key` names the section and `build` turns the wizard state
// into its request. Without the registered use case the result is an empty function, which has to
// be tested before it is called.
template <class Build>
UserFormServices::UserSectionUpdate tradingSectionUpdate(ServiceRegistry& sl, QString key, Build build) {
    std::shared_ptr<UpdateUserDetailsSection> useCase = registeredOrNone<UpdateUserDetailsSection>(sl);
    if (!useCase)
        return {};
    // The update sends its payload inside {"payload": ...} itself.
    return [useCase, key, build](QString userId, UserFormState state) -> QCoro::Task<Result<Unit>> {
        // The request's own JSON already has the "payload" wrapper, so it is taken off here; left
        // on, the body would be wrapped twice. A missing "payload" would give an empty object.
        const QJsonObject payload = build(state).toJson().value(u"payload").toObject();
        return (*useCase)({std::move(userId), UserSectionUpdate{key, payload, UserSectionCheck::plain}});
    };
}

// The coroutines behind the collaborators take what they need as arguments: a lambda
// coroutine's captures die with the lambda.
QCoro::Task<Result<QList<ExchangeSettingOption>>>
tradingExchangeSettingOptions(std::function<QCoro::Task<Result<QList<QPair<int, QString>>>>()> read) {
    // `read` is a by-value parameter, so it lives in this coroutine's frame until the reading
    // ends.
    auto reading = read();
    Result<QList<QPair<int, QString>>> listed = co_await reading;
    // Each pair becomes one option, in the order read; repeats are kept.
    co_return listed.map([](const QList<QPair<int, QString>>& pairs) {
        QList<ExchangeSettingOption> out;
        for (const auto& [id, name] : pairs)
            out.append({id, name});
        return out;
    });
}

QCoro::Task<> tradingRemoveCached(std::weak_ptr<HiveStorage> weak, QString key) {
    // If the storage is already gone there is nothing to remove and the task just ends. While it
    // exists, the locked pointer keeps it alive until the removal is done.
    if (std::shared_ptr<HiveStorage> box = weak.lock()) {
        auto removing = box->remove(std::move(key));
        co_await removing;
    }
}

QCoro::Task<> tradingSaveCached(std::weak_ptr<HiveStorage> weak, QString key, QString value) {
    // The box refuses values above its size limit itself.
    if (std::shared_ptr<HiveStorage> box = weak.lock()) {
        // The text is wrapped as a CBOR string, the form the box takes; readCache asks for it back
        // as a QString.
        auto saving = box->save(std::move(key), QCborValue(value));
        co_await saving;
    }
}

// Narrows the import's result to the saved count, which is what importUserSpreadCsv promises its
// caller.
QCoro::Task<Result<qint64>> tradingImportUserSpread(std::shared_ptr<ImportUserDetailsSpreadSettings> useCase,
                                                    ImportUserDetailsSpreadSettingsParams params) {
    auto importing = (*useCase)(std::move(params));
    Result<UserDetailsSpreadSettingsImportResult> imported = co_await importing;
    co_return imported.map([](const UserDetailsSpreadSettingsImportResult& r) { return qint64(r.savedCount); });
}

// Sends the rows as the wizard holds them, so after an import they must have been read again
// first, or older rows would be written back.
SpreadSettingsSectionRequest userFormSpreadRequest(const UserFormState& s) {
    return SpreadSettingsSectionRequest{s.spreadSettingSymbols};
}

} // namespace

// Fills `s` in place. The trade settings read and the cache clearing are set only when still
// empty, so a function put there earlier wins; the section saves and updates are assigned
// regardless.
void addUserFormTradingServices(UserFormServices& s, ServiceRegistry& sl) {
    // Each save is paired with the rule that reads its body from the state at the time of the
    // call, not at the time of this wiring.
    s.saveUserCreateDraftExchangeAllow =
        registeredDraftSectionSave<SaveUserCreateDraftExchangeAllow>(sl, &UserFormExchangeAllowRules::request);
    s.saveUserCreateDraftExchangeSettings =
        registeredDraftSectionSave<SaveUserCreateDraftExchangeSettings>(sl, &UserFormExchangeSettingsRules::request);
    s.saveUserCreateDraftHighLowTradeLimit = registeredDraftSectionSave<SaveUserCreateDraftHighLowTradeLimit>(
        sl, &UserFormExchangeAllowRules::tradeLimitRequest);
    s.saveUserCreateDraftBrokerageSettings =
        registeredDraftSectionSave<SaveUserCreateDraftBrokerageSettings>(sl, &UserFormBrokerageRequests::brokerage);
    s.saveUserCreateDraftTradeSettings = registeredDraftSectionSave<SaveUserCreateDraftTradeSettings>(
        sl, &UserFormBrokerageRequests::equityTradeSettings);
    s.saveUserCreateDraftClientBrokerFees = registeredDraftSectionSave<SaveUserCreateDraftClientBrokerFees>(
        sl, &UserFormBrokerageRequests::clientBrokerFees);

    // The text is the section key sent with the update, and each key has to stay with the builder
    // of that same section.
    s.updateUserDetailsExchangeAllow =
        tradingSectionUpdate(sl, QStringLiteral("exchange_allow"), &UserFormExchangeAllowRules::request);
    s.updateUserDetailsMasterExchangeSettings =
        tradingSectionUpdate(sl, QStringLiteral("exchange_settings"), &UserFormExchangeSettingsRules::request);
    s.updateUserDetailsHighLowTradeLimit = tradingSectionUpdate(sl, QStringLiteral("high_low_trade_limit"),
                                                                &UserFormExchangeAllowRules::tradeLimitRequest);
    s.updateUserDetailsMasterBrokerageSettings =
        tradingSectionUpdate(sl, QStringLiteral("brokerage_settings"), &UserFormBrokerageRequests::brokerage);
    // A copy of the function assigned just above, so it has to come after it; both names then send
    // the same "brokerage_settings" body.
    s.updateUserDetailsBrokerageSettings = s.updateUserDetailsMasterBrokerageSettings;
    s.updateUserDetailsTradeSettings =
        tradingSectionUpdate(sl, QStringLiteral("trade_settings"), &UserFormBrokerageRequests::equityTradeSettings);
    s.updateUserDetailsClientBrokerFees =
        tradingSectionUpdate(sl, QStringLiteral("client_broker_fees"), &UserFormBrokerageRequests::clientBrokerFees);
    s.updateUserDetailsMasterSpreadSettings =
        tradingSectionUpdate(sl, QStringLiteral("spread_settings"), &userFormSpreadRequest);

    if (auto options = registeredOrNone<GetExchangeAllowOptions>(sl)) {
        s.getExchangeAllowOptions = [options](QString profileId) -> QCoro::Task<Result<QList<ExchangeAllowItem>>> {
            GetExchangeAllowOptionsParams params;
            // A blank profile id leaves the parent unset instead of sending an empty one; " 42 "
            // is sent as "42".
            if (!profileId.trimmed().isEmpty())
                params.parentProfileId = profileId.trimmed();
            return (*options)(params);
        };
    }
    // Needs both a registered use case and an empty slot.
    if (auto settings = registeredOrNone<GetTradeSettings>(sl); settings && !s.getTradeSettings) {
        s.getTradeSettings = [settings](int page, int size,
                                        QString search) -> QCoro::Task<Result<QList<TradeSetting>>> {
            return (*settings)({page, size, std::move(search)});
        };
    }
    if (auto read = userFormExchangeSettingOptionsReader(sl)) {
        // The lambda itself is not a coroutine: it passes `read` by value, so the task owns a copy
        // and does not depend on the lambda lasting.
        s.exchangeSettings = [read] { return tradingExchangeSettingOptions(read); };
    }
    if (sl.isRegistered<HiveStorage>() && !s.clearUserFormExchangeCache) {
        std::weak_ptr<HiveStorage> weak = sl.get<HiveStorage>();
        s.clearUserFormExchangeCache = [weak](QString draftId) {
            // The key comes from the codec, so the entry's name is formed in one place.
            return tradingRemoveCached(weak, UserFormExchangeCacheCodec::key(draftId));
        };
    }
}

// Starts with empty members and sets those whose dependency is registered; the trading steps treat
// an empty read or import as a failed call and an empty cache as nothing stored.
UserFormTradingServices makeUserFormTradingServices(ServiceRegistry& sl) {
    UserFormTradingServices t;
    if (auto all = registeredOrNone<GetAllTradeSettingsSymbols>(sl)) {
        t.getAllTradeSettingsSymbols =
            [all](int exchangeId, std::function<bool()> stillWanted) -> QCoro::Task<Result<QList<TradeSetting>>> {
            // `stillWanted` is handed on so that the paging can stop once the caller no longer
            // needs the answer.
            return all->read(exchangeId, std::move(stillWanted));
        };
    }
    if (auto draftImport = registeredOrNone<ImportUserCreateDraftSpreadSettings>(sl)) {
        t.importDraftSpreadCsv = [draftImport](QString draftId, QString exchange,
                                               QString path) -> QCoro::Task<Result<SpreadSettingsImportResult>> {
            return (*draftImport)({std::move(draftId), std::move(exchange), std::move(path)});
        };
    }
    if (auto userImport = registeredOrNone<ImportUserDetailsSpreadSettings>(sl)) {
        // Returns the task of a free coroutine, which receives the use case and the parameters as
        // its own arguments.
        t.importUserSpreadCsv = [userImport](QString userId, QString exchange, QString path) {
            return tradingImportUserSpread(userImport, {std::move(userId), std::move(exchange), std::move(path)});
        };
    }
    if (sl.isRegistered<HiveStorage>()) {
        std::weak_ptr<HiveStorage> weak = sl.get<HiveStorage>();
        t.readCache = [weak](QString key) -> std::optional<QString> {
            std::shared_ptr<HiveStorage> box = weak.lock();
            // Storage that has gone reads the same as a key that was never stored.
            return box ? box->read<QString>(key) : std::nullopt;
        };
        t.writeCache = [weak](QString key, QString value) {
            return tradingSaveCached(weak, std::move(key), std::move(value));
        };
    }
    return t;
}

} // namespace brakenvale
