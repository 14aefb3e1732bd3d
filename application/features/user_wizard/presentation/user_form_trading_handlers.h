#pragma once

#include "features/user_wizard/presentation/user_form_bloc.h"
#include "features/users/domain/brokerage_apply_rules.h"
#include "features/users/domain/user_create_draft_sections.h"

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale {

// What the trading steps need beyond the holder's own collaborators. A member left empty
// behaves as a failed call (the reads) or as nothing stored (the cache).
struct UserFormTradingServices {
    // Every symbol-level trade setting of one exchange; a failed page fails the whole read. The
    // pages go on while `stillWanted` (asked after every page) answers true; once it answers false
    // the read ends with what it has, which its caller no longer uses.
    std::function<QCoro::Task<Result<QList<TradeSetting>>>(int exchangeId, std::function<bool()> stillWanted)>
        getAllTradeSettingsSymbols;
    // A spread CSV imported into a draft for one exchange.
    std::function<QCoro::Task<Result<SpreadSettingsImportResult>>(QString draftId, QString exchange, QString path)>
        importDraftSpreadCsv;
    // A spread CSV imported for an existing user; answers the count saved.
    std::function<QCoro::Task<Result<qint64>>(QString userId, QString exchange, QString path)> importUserSpreadCsv;
    // The local key-value box of the allowed-exchange cache.
    std::function<std::optional<QString>(QString key)> readCache;
    std::function<QCoro::Task<>(QString key, QString value)> writeCache;
};

// The allowed exchanges of one draft as the local cache keeps them.
struct UserFormAllowedExchangeSnapshot {
    TextSet selectedExchangeIds{};
    OrderedMap<QString, QStringList> exchangeGroups{};
    QList<ExchangeAllowItem> allowedItems{};
    bool operator==(const UserFormAllowedExchangeSnapshot&) const = default;
};

// The text form of the cache entry and its reading: none for a blank text, a text that is not
// a JSON object, or one that does not decode.
class UserFormExchangeCacheCodec {
public:
    static QString key(const QString& draftId);
    static QString encode(const UserFormState& state);
    static std::optional<UserFormAllowedExchangeSnapshot> decode(const std::optional<QString>& text);
};

// The rules of the exchange allow and trade limit steps, over values.
class UserFormExchangeAllowRules {
public:
    // The option a text names: by trimmed id or name, else by the exchange-name rule; a
    // placeholder item (id and name the text) when none does.
    static ExchangeAllowItem optionFor(const UserFormState& state, const QString& text);
    static QString canonicalId(const UserFormState& state, const QString& text);
    static bool isSelected(const UserFormState& state, const ExchangeAllowItem& option);
    static QStringList selectedGroupsFor(const UserFormState& state, const ExchangeAllowItem& option);
    // The default groups a new selection of the option gets (the first only for client kinds).
    static QStringList defaultGroupsFor(const QString& userType, const ExchangeAllowItem& option);
    // The group ids sent for the names: matched by id or by name ignoring case, else the name
    // when it reads as an integer; repeats left out.
    static QList<ExchangeAllowGroupPayload> groupPayloads(const ExchangeAllowItem& option, const QStringList& names);
    static std::optional<QString> validate(const UserFormState& state);
    static ExchangeAllowSectionRequest request(const UserFormState& state);
    static HighLowTradeLimitSectionRequest tradeLimitRequest(const UserFormState& state);
    // The state after a change of the selection: allowed items, default groups of exchanges
    // left without any, the exchange-setting rows and the trade-limit selection follow it.
    static UserFormState withDependentData(const UserFormState& state, const UserFormState& before);
    // Every allowed exchange is BINARY.
    static bool isBinaryOnlySelection(const UserFormState& state);
    // The step list with the brokerage step only while a non-equity exchange is allowed and the
    // equity step only while an equity one is; an edit limited to some sections keeps to them.
    static UserFormState withBrokerageAndEquityStepsSynced(const UserFormState& state);
};

// The exchange-setting table's checks and body.
class UserFormExchangeSettingsRules {
public:
    static bool isValidMinutes(const QString& text);
    static std::optional<QString> validate(const UserFormState& state);
    static ExchangeSettingsSectionRequest request(const UserFormState& state);
};

// The brokerage, equity and broker-fee bodies, read from a wizard state.
class UserFormBrokerageRequests {
public:
    // The exchanges with applied brokerage that may be saved, as ids, applied ones first.
    static QList<qint64> appliedExchangeIds(const UserFormState& state);
    // "brokerage_settings": the applied non-equity exchanges, then the applied equity ones.
    static BrokerageSettingsSectionRequest brokerage(const UserFormState& state);
    static QList<BrokerageSettingsExchangePayload> equityBrokerage(const UserFormState& state);
    // "trade_settings": the applied equity exchanges that carry interest values.
    static UpdateUserTradeSettingsSectionRequest equityTradeSettings(const UserFormState& state);
    // "client_broker_fees": fees only on the sides where the client's brokerage is above 0.
    static ClientBrokerFeesSectionRequest clientBrokerFees(const UserFormState& state);
    static std::optional<QString> brokerFeesError(const UserFormState& state);
    // The allowed exchanges whose market is equity.
    static QStringList allowedEquityExchanges(const UserFormState& state);
    static bool hasAllowedNonEquityExchange(const UserFormState& state);
};

// The implementation of the trading steps of the user wizard (exchange allow, exchange
// settings, trade limits, brokerage, equity, spread and broker fees). One per holder: it keeps
// the exchanges whose brokerage was touched during that wizard.
class UserFormTradingSteps : public UserFormTradingHandlers {
public:
    explicit UserFormTradingSteps(UserFormTradingServices services);

    // The state with an exchange's symbol trade settings read: its symbol list and choices.
    static UserFormState withLoadedSymbols(const UserFormState& state, const QString& exchange,
                                           const QList<TradeSetting>& symbols);
    // The state without the broker fees of an exchange (its values, symbols and mark), or of one
    // of its symbols (an exchange left with none loses its entries).
    static UserFormState withoutBrokerFee(const UserFormState& state, const QString& exchange, const QString& symbol);
    // The brokerage a draft holds laid on the state: the named exchanges' amounts and applied
    // marks per the modes their types name, their symbols' amounts, and its equity values in
    // the fields still empty. The state itself when the draft holds no brokerage.
    static UserFormState withDraftBrokerage(const UserFormState& state, const UserCreateDraft& draft);
    static bool brokerageUnchangedSince(const UserFormState& before, const UserFormState& now);

    QCoro::Task<> handle(UserFormBloc& bloc, UserFormEvent event, UserFormEmitter emit) override;
    QCoro::Task<> saveStep(UserFormBloc& bloc, UserFormTradingStep step, UserFormEmitter emit) override;
    QCoro::Task<bool> persistExchangeSectionsBeforeLeave(UserFormBloc& bloc, UserFormEmitter emit) override;
    QCoro::Task<bool> saveClientBrokerSections(UserFormBloc& bloc, UserFormEmitter emit) override;
    QCoro::Task<> loadExchangeSettingOptions(UserFormBloc& bloc, UserFormEmitter emit) override;
    // The edited user's exchange allow, exchange settings, trade limits, brokerage, equity,
    // spread and broker-fee sections as wizard values.
    UserFormState applyEditSections(const UserFormState& state, const UserDetailsForEdit& details) override;

private:
    // Exchange allow and trade limits.
    QCoro::Task<> loadExchangeAllow(UserFormBloc& bloc, UserFormEmitter emit, bool force);
    void emitWithDependents(const UserFormEmitter& emit, const UserFormState& before, UserFormState next);
    void onToggleAllExchanges(const UserFormEmitter& emit, bool selected);
    void onUpdateExchangeSelection(const UserFormEmitter& emit, const UpdateExchangeSelectionEvent& event);
    void onUpdateExchangeGroup(const UserFormEmitter& emit, const UpdateExchangeGroupEvent& event);
    void onRestoreAllowedExchanges(const UserFormEmitter& emit);
    QCoro::Task<bool> persistExchangeAllow(UserFormBloc& bloc, UserFormEmitter emit, bool requireSelection);
    QCoro::Task<> saveExchangeAllowStep(UserFormBloc& bloc, UserFormEmitter emit);
    // Exchange settings.
    void onBulkApplyExchangeSettings(const UserFormEmitter& emit, const BulkApplyExchangeTableSettingsEvent& event);
    QCoro::Task<bool> persistExchangeSettings(UserFormBloc& bloc, UserFormEmitter emit, bool advance,
                                              bool requireValid);
    QCoro::Task<> saveExchangeSettingsStep(UserFormBloc& bloc, UserFormEmitter emit);
    // Brokerage.
    // On opening the step: the parent's floors known, the view mode one the parent allows, the
    // rows ticked, then the exchanges' trade settings read.
    QCoro::Task<> prepareBrokerageStep(UserFormBloc& bloc, UserFormEmitter emit);
    QCoro::Task<> loadBrokerageTradeSettingsPage(UserFormBloc& bloc, UserFormEmitter emit, int page, bool merge);
    QCoro::Task<> loadBrokerageSymbols(UserFormBloc& bloc, UserFormEmitter emit, QString exchange);
    void onApplyBrokerageTable(const UserFormEmitter& emit, const ApplyBrokerageTableEvent& event);
    void onToggleBrokerageStatus(const UserFormEmitter& emit, const ToggleBrokerageStatusEvent& event);
    UserFormState withInitialBrokerageSelection(const UserFormState& state);
    // Creating, every listed exchange the person has not touched gets brokerage once.
    UserFormState withUntouchedBrokerageApplied(const UserFormState& state);
    UserFormState withBrokerageViewMode(const UserFormState& state, const QString& requested);
    QCoro::Task<> saveBrokerageStep(UserFormBloc& bloc, UserFormEmitter emit);
    // Equity.
    void onApplyEquity(const UserFormEmitter& emit, const ApplyEquitySettingsEvent& event);
    QCoro::Task<> saveEquityStep(UserFormBloc& bloc, UserFormEmitter emit);
    // Spread.
    QCoro::Task<> importSpread(UserFormBloc& bloc, UserFormEmitter emit, QString exchange);
    // Broker fees.
    QCoro::Task<> saveBrokerFeesStep(UserFormBloc& bloc, UserFormEmitter emit);
    // An edit's last step that writes nothing of its own writes what the earlier steps hold;
    // false (the message shown) when the server refused some of it.
    QCoro::Task<bool> finishEditWithHeldSections(UserFormBloc& bloc, UserFormEmitter emit);
    void onFillBulkBrokerFees(UserFormBloc& bloc, const UserFormEmitter& emit,
                              const FillBulkBrokerFeeTableEvent& event);

    // A draft section save, or an edit's section update, whose outcome is laid on the state
    // current when the reply arrives; `advance` moves one step on after a success.
    QCoro::Task<bool> writeSection(UserFormBloc& bloc, UserFormEmitter emit,
                                   const UserFormServices::DraftSectionSave& save,
                                   const UserFormServices::UserSectionUpdate& update, bool advance,
                                   bool applyDraftBrokerage = false);
    void writeCache(const UserFormState& state);

    UserFormTradingServices m_services;
    BrokerageTouchedSet m_touched;
    // An edit's sections, applied again once the exchange choices have named their exchanges.
    std::optional<UserDetailsForEdit> m_editSections;
    // Until the person ticks a brokerage row, loads tick the exchanges that show brokerage.
    bool m_brokerageTicked = false;
    // The wizard ticked every listed row itself: rows listed later are ticked too.
    bool m_brokerageAutoSelect = false;
    // The last exchange whose symbols were asked for; an older reply is dropped.
    quint64 m_symbolLoad = 0;
};

} // namespace brakenvale
