#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/symbol_settings/domain/script_setting.h"
#include "features/symbol_settings/domain/script_settings_use_cases.h"
#include "features/trade_settings/domain/trade_setting.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace brakenvale::symbol_settings {

// Everything the script settings tabs show besides the ban and split rows: the exchange choice
// (one for every tab), the split and roll-over symbols with their paging, the search, the ban-by
// filter, the cut date, the roll-over mappings and form, and a message to show once.
struct BanScriptFilterState {
    QList<trade_settings::TradeSetting> tradeExchanges{}; // by exchange name, case ignored
    bool exchangesLoading = false;
    // Split mode: the split list's symbols; the roll-over tab: the chosen exchange's symbols.
    QList<SymbolSetting> symbols{};
    bool symbolsLoading = false;
    bool symbolsLoadingMore = false;
    int symbolsPageNumber = 1;
    bool symbolsHasNextPage = false;
    qint64 symbolsTotalRecordCount = 0;
    std::optional<QString> exchangeName{};
    std::optional<qint64> exchangeId{};
    std::optional<QDate> cutDate{};
    QString search{};
    QStringList banByFilters{QStringLiteral("EXCHANGE")}; // a set in the order the entries came
    bool splitScriptListMode = false;
    QList<RolloverMapping> rolloverMappings{};
    bool rolloverMappingsLoading = false;
    bool rolloverMappingsLoadingMore = false;
    int rolloverMappingsPageNumber = 1;
    bool rolloverMappingsHasNextPage = false;
    qint64 rolloverMappingsTotalRecordCount = 0;
    std::optional<QString> rolloverFromSymbolDropdownValue{};
    std::optional<QString> rolloverToSymbolDropdownValue{};
    QString rolloverNotes{};
    bool rolloverDropdownSymbolsLoading = false;
    std::optional<QString> feedbackMessage{};
    bool feedbackIsSuccess = false;
    bool isUpdating = false; // a bulk ban or unban is in flight

    // The known kinds among `banByFilters`, trimmed and upper-cased.
    QStringList normalizedBanByFilters() const;
    // "Exchange", "Admin" or "Master" for the filter; none when it holds no known kind.
    std::optional<QString> banByFilterLabel() const;
    // The rows the ban table shows for a filter of one kind: that kind's bans and the rows
    // without a ban-by kind; every row for any other filter.
    QList<ScriptSetting> filterSettingsByBanBy(const QList<ScriptSetting>& rows) const;
    // The mappings whose symbols, exchange or notes hold the search text (case ignored).
    QList<RolloverMapping> filteredRolloverMappings() const;
    // One label per symbol: the display symbol, with " (id)" where two symbols share it.
    QStringList symbolDropdownItems() const;
    std::optional<SymbolSetting> resolvedSymbol(const std::optional<QString>& label) const;
    std::optional<SymbolSetting> resolvedRolloverFromSymbol() const {
        return resolvedSymbol(rolloverFromSymbolDropdownValue);
    }
    std::optional<SymbolSetting> resolvedRolloverToSymbol() const {
        return resolvedSymbol(rolloverToSymbolDropdownValue);
    }
    bool hasChosenExchange() const { return exchangeId && *exchangeId >= 1; }

    bool operator==(const BanScriptFilterState&) const = default;
};

struct ScriptSettingsState {
    LoadStatus status = LoadStatus::initial;
    QList<ScriptSetting> settings{};
    BanScriptFilterState filterState{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const ScriptSettingsState&) const = default;
};

struct LoadScriptSettingsEvent {};
struct LoadBanScriptTradeExchangesEvent {};
struct BanScriptExchangeSelectedEvent {
    QString exchangeName{};
};
struct BanScriptSearchChangedEvent {
    QString search{};
};
struct LoadBanScriptSymbolsEvent {
    QString search{};
    int page = 1;
    bool splitScriptListMode = false;
};
struct LoadNextBanScriptSymbolsEvent {};
struct BanScriptBanByFilterChangedEvent {
    QStringList banByFilters{};
};
struct BanScriptClearFeedbackEvent {};
struct BanScriptToggleStatusEvent {
    QString symbolId{};
    bool isBan = false;
    std::optional<QString> banBy{};
};
struct BanScriptBulkUpdateEvent {
    QStringList selectedIds{};
    QString banBy{};
};
struct BanScriptBulkUnbanEvent {
    QStringList selectedIds{};
};
struct SplitScriptCutDateChangedEvent {
    QDate cutDate{};
};
struct SplitScriptBulkUpdateEvent {
    QStringList selectedIds{};
};
struct LoadRolloverMappingsEvent {};
struct LoadNextRolloverMappingsEvent {};
struct RolloverExchangeSelectedEvent {
    QString exchangeName{};
};
struct RolloverFromSymbolChangedEvent {
    QString value{};
};
struct RolloverToSymbolChangedEvent {
    QString value{};
};
struct RolloverNotesChangedEvent {
    QString notes{};
};
struct RolloverSearchChangedEvent {
    QString search{};
};
struct RolloverBulkUpdateEvent {};

// The script settings page's state: bans, split cut dates and roll-over mappings of the
// administrator's symbols. Handlers interleave at their waits; each applies its answer to the
// state current when the answer lands. Each list (the ban or split rows, the mappings, the
// roll-over symbols) has its own request generation, so a page asked for an earlier exchange or
// search that answers late is dropped instead of mixing exchanges.
class ScriptSettingsBloc final
    : public Bloc<ScriptSettingsState, LoadScriptSettingsEvent, LoadBanScriptTradeExchangesEvent,
                  BanScriptExchangeSelectedEvent, BanScriptSearchChangedEvent, LoadBanScriptSymbolsEvent,
                  LoadNextBanScriptSymbolsEvent, BanScriptBanByFilterChangedEvent, BanScriptClearFeedbackEvent,
                  BanScriptToggleStatusEvent, BanScriptBulkUpdateEvent, BanScriptBulkUnbanEvent,
                  SplitScriptCutDateChangedEvent, SplitScriptBulkUpdateEvent, LoadRolloverMappingsEvent,
                  LoadNextRolloverMappingsEvent, RolloverExchangeSelectedEvent, RolloverFromSymbolChangedEvent,
                  RolloverToSymbolChangedEvent, RolloverNotesChangedEvent, RolloverSearchChangedEvent,
                  RolloverBulkUpdateEvent> {
    Q_OBJECT
public:
    static constexpr int kExchangePageSize = 100;
    static constexpr int kExchangePageCeiling = 20;
    static constexpr int kNsePageCeiling = 100;
    static constexpr int kRolloverSymbolPageCeiling = 100;

    // One page of the exchange list (pages of 100).
    using ExchangePage = std::function<QCoro::Task<Result<QList<trade_settings::TradeSetting>>>(int pageNumber)>;
    // The signed-in user's stored profile id, as stored.
    using StoredProfileId = std::function<QString()>;

    ScriptSettingsBloc(std::shared_ptr<ScriptSettingsUseCases> useCases, ExchangePage exchanges,
                       StoredProfileId profileId, QObject* parent = nullptr);

    // The filter state of a loaded or updated state; the initial one otherwise.
    BanScriptFilterState filterState() const;
    QList<ScriptSetting> rows() const { return m_rows; }

    // "id: reason" per failure, joined by "; ".
    static QString failureText(const SymbolBulkUpdateResult& result);

private:
    // The handlers of the ban actions, of the split, and of the rollover (each in its own file).
    void registerBanActionHandlers();
    void registerSplitHandlers();
    void registerRolloverHandlers();
    void publish(const Emitter<ScriptSettingsState>& emit, const BanScriptFilterState& filter);
    QCoro::Task<> loadList(int page, bool afresh, QString search, bool splitMode, Emitter<ScriptSettingsState> emit);
    QCoro::Task<> loadSplitPage(BanScriptFilterState from, int page, bool afresh, QString search, RequestTicket ticket,
                                Emitter<ScriptSettingsState> emit);
    QCoro::Task<> loadBanPage(BanScriptFilterState from, int page, bool afresh, QString search, RequestTicket ticket,
                              Emitter<ScriptSettingsState> emit);
    QCoro::Task<> loadAllNsePages(BanScriptFilterState from, QString search, RequestTicket ticket,
                                  Emitter<ScriptSettingsState> emit);
    // `earlierDeed` says what an earlier press did, when the answer was the server's to it.
    QCoro::Task<> applyBulkResult(Result<SymbolBulkUpdateResult> answer, QString defaultMessage, QString earlierDeed,
                                  Emitter<ScriptSettingsState> emit);
    // Bans by `banBy` (none: unbans) the symbols of `ids` that are valid ids, over the filter state
    // `shown`, and applies the answer; with no valid id it says so and sends nothing.
    QCoro::Task<> sendBulkBans(BanScriptFilterState shown, QStringList ids, std::optional<QString> banBy,
                               QString doneMessage, QString earlierDeed, Emitter<ScriptSettingsState> emit);
    QCoro::Task<> loadMappings(int page, bool afresh, Emitter<ScriptSettingsState> emit);
    QCoro::Task<> loadRolloverSymbols(Emitter<ScriptSettingsState> emit);
    std::optional<qint64> masterProfileIdFor(const QString& banBy) const;

    std::shared_ptr<ScriptSettingsUseCases> m_useCases;
    ExchangePage m_exchanges;
    StoredProfileId m_profileId;
    QList<ScriptSetting> m_rows;
    RequestGeneration m_listLoads;
    RequestGeneration m_mappingLoads;
    RequestGeneration m_rolloverSymbolLoads;
};

} // namespace brakenvale::symbol_settings
