#pragma once

#include "core/state/cubit.h"
#include "core/state/request_generation.h"
#include "features/trade_settings/domain/trade_settings_repository.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale::trade_settings {

struct TradeSettingsState {
    QList<TradeSetting> settings{}; // exchange rows loaded so far
    bool isLoading = false;
    bool isLoadingMore = false;
    bool isUpdating = false;
    int pageNumber = 1;
    bool hasNextPage = false;
    QString searchQuery{};

    // The open exchange and its symbol rows.
    QList<TradeSetting> detailSymbols{};
    std::optional<int> detailExchangeId{};
    QString detailExchangeName{};
    bool isLoadingDetailSymbols = false;
    bool isLoadingMoreDetailSymbols = false;
    int detailPageNumber = 1;
    bool detailHasNextPage = false;
    std::optional<int> detailTotalRecordCount{};
    QString detailSearchQuery{};

    std::optional<QString> successFeedback{};
    std::optional<QString> errorFeedback{};

    // The detail fields back to their initial values.
    void clearDetail();
    bool operator==(const TradeSettingsState&) const = default;
};

// The trade settings page: the exchange rows (pages of 20), the symbol rows of the one open
// exchange (pages of 100, filtered here too when the server ignores the search), the bulk
// update and the saves, each followed by a reload. Each list has its own request generation:
// a reply that a newer load of the same list, a close of the detail or the holder's close
// superseded is dropped, so symbols arriving after the user stepped back never replace what
// is shown. "More" is decided on the server's page.
class TradeSettingsBloc final : public Cubit<TradeSettingsState> {
    Q_OBJECT
public:
    static constexpr int kExchangePageSize = 20;
    static constexpr int kSymbolPageSize = 100;

    struct UseCases {
        std::shared_ptr<GetTradeSettings> getTradeSettings{};
        std::shared_ptr<GetTradeSettingsSymbols> getSymbols{};
        std::shared_ptr<UpdateTradeSettings> update{};
        std::shared_ptr<SaveEquityExchangeTradeSettings> saveEquity{};
        std::shared_ptr<SaveTradeSettingsSymbolOverrides> saveOverrides{};
    };

    explicit TradeSettingsBloc(UseCases useCases, QObject* parent = nullptr);

    QCoro::Task<> load(QString search);
    QCoro::Task<> loadNext();
    QCoro::Task<> loadExchangeSymbols(int exchangeId, QString exchangeName, QString search);
    QCoro::Task<> loadNextExchangeSymbols();
    void closeExchangeDetail();
    // Symbol ids win over exchange ids. A failure is shown and both lists are read again, since
    // an exchange update may have been saved before its symbols failed.
    QCoro::Task<> update(QList<int> exchangeIds, QList<int> symbolIds, TradeSettingsUpdatePayload payload);
    QCoro::Task<> saveSymbolOverrides(QList<int> symbolIds, QJsonObject body);
    QCoro::Task<> saveEquityExchanges(QList<QPair<int, QJsonObject>> bodiesByExchangeId);
    void clearFeedback();

private:
    QCoro::Task<> fetchPage(int pageNumber, bool append);
    QCoro::Task<> fetchDetailPage(int pageNumber, bool append);
    QCoro::Task<> reloadAfterSave(std::optional<QString> success, bool reloadSymbols);
    // Marks a save running, with no feedback on show.
    void beginSave();
    // The end of a save that answers how many rows it changed: the rows read back (the open
    // exchange's symbols too when `openSymbols` is set and one is open), with its failure on show
    // (the rows before a refusal are saved), else with `one` for one row and "<n> " + `many` for more.
    // `earlierOne` and `earlierMany` say what the earlier press did, when the answer was its own.
    // When only some rows' answers were, it says how many of them the earlier press saved.
    QCoro::Task<> finishCountedSave(QCoro::Task<Result<TradeSettingsRowsSaved>> saving, QString one, QString many,
                                    QString earlierOne, QString earlierMany, bool openSymbols);

    UseCases m_useCases;
    GetTradeSettingsParams m_exchangeQuery{1, kExchangePageSize, QString()};
    std::optional<GetTradeSettingsSymbolsParams> m_detailQuery;
    RequestGeneration m_exchangeRequests;
    RequestGeneration m_detailRequests;
};

} // namespace brakenvale::trade_settings
