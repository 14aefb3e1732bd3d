#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/operations/domain/external_setting_repository.h"

#include <memory>
#include <optional>

namespace brakenvale::operations {

// The page's data with its option lists and the spot-index choices, and where its load stands.
// A failure keeps the data and the trade list's place it had (none before the first page came);
// a save that ended well carries its message with the data and the trade list's place only.
struct ExternalSettingState {
    LoadStatus status = LoadStatus::initial;
    std::optional<ExternalSettingData> data{}; // none while loading, or failed before any page came
    QList<ExternalSettingExchangeOption> exchangeOptions{};
    QString selectedExchangeId{};
    int page = 1;
    bool hasMore = false;
    bool tradeLimitsPageLoading = false;
    QStringList spotIndexExchanges{};
    QList<SymbolFilterOption> spotIndexSymbolOptions{};
    std::optional<QString> spotIndexExchange{};
    QStringList pendingSpotIndexSymbols{};
    bool spotIndexFiltersLoading = false;
    std::optional<QString> successMessage{}; // a save just ended well, with its message
    // The save told was made by an earlier press of the page (the server gave its answer again).
    bool byEarlierPress = false;
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const ExternalSettingState&) const = default;
};

struct LoadExternalSettingDataEvent {
    QString exchangeId{};
    int page = 1;
};
struct LoadNextTradeLimitsPageEvent {};
struct UpdateVpnRestrictionEvent {
    std::optional<bool> master{};
    std::optional<bool> client{};
};
struct SubmitTradeLimitsUpdateEvent {
    QStringList selectedIds{};
    double percentage = 0;
};
struct LoadSpotIndexFiltersEvent {};
struct SpotIndexExchangeChangedEvent {
    std::optional<QString> exchange{};
};
struct SpotIndexSymbolsChangedEvent {
    QStringList labels{};
};
struct RemoveSpotIndexEntryEvent {
    qint64 symbolId = 0;
};
struct SubmitSpotIndexUpdateEvent {};
struct SubmitVpnRestrictionEvent {};

// The external settings page's state: the trade SL/limit rows of one exchange, paged by 100, the
// VPN restriction and the spot-index selection, with the option lists of the three tabs and the
// spot-index symbols picked but not saved. Every page load replaces the VPN restriction and the
// spot-index entries with the server's. Only the latest list load lands (a reply for an exchange
// left since is dropped), and only the latest symbol list of the spot-index exchange.
class ExternalSettingBloc final
    : public Bloc<ExternalSettingState, LoadExternalSettingDataEvent, LoadNextTradeLimitsPageEvent,
                  UpdateVpnRestrictionEvent, SubmitTradeLimitsUpdateEvent, LoadSpotIndexFiltersEvent,
                  SpotIndexExchangeChangedEvent, SpotIndexSymbolsChangedEvent, RemoveSpotIndexEntryEvent,
                  SubmitSpotIndexUpdateEvent, SubmitVpnRestrictionEvent> {
    Q_OBJECT
public:
    explicit ExternalSettingBloc(std::shared_ptr<ExternalSettingRepository> repository, QObject* parent = nullptr);

private:
    QCoro::Task<> fetchTradeLimitsPage(Emitter<ExternalSettingState> emit, bool append, int page,
                                       QList<ExternalSettingBulkOrder> existingOrders = {});
    QCoro::Task<> persistSpotIndexSelection(Emitter<ExternalSettingState> emit, QString successMessage,
                                            QString earlierDeed, bool clearPendingOnSuccess,
                                            QList<SpotIndexEntry> restoreOnFailure, bool restore);
    // The state of `status` with the data and the trade list's place, and no spot-index choices.
    ExternalSettingState tradeListState(LoadStatus status) const;
    void emitLoaded(const Emitter<ExternalSettingState>& emit, bool tradeLimitsPageLoading = false);
    void emitError(const Emitter<ExternalSettingState>& emit, const QString& message);
    // A save's success: `message`, or, when `earlier` (its answer was an earlier press's, given
    // again), that the earlier press did `earlierDeed`.
    void emitSuccess(const Emitter<ExternalSettingState>& emit, const QString& message, bool earlier,
                     const QString& earlierDeed);

    std::shared_ptr<ExternalSettingRepository> m_repository;
    RequestGeneration m_pageLoads{this};
    RequestGeneration m_symbolLoads{this};
    std::optional<ExternalSettingData> m_data;
    QList<ExternalSettingExchangeOption> m_exchangeOptions;
    QString m_selectedExchangeId;
    int m_page = 1;
    bool m_hasMore = false;
    QStringList m_spotIndexExchanges;
    QList<SymbolFilterOption> m_spotIndexSymbolOptions;
    std::optional<QString> m_spotIndexExchange;
    QStringList m_pendingSpotIndexSymbols;
    bool m_spotIndexFiltersLoading = false;
};

} // namespace brakenvale::operations
