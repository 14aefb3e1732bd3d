#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/symbol_settings/domain/symbol_master_source.h"
#include "features/trade_settings/domain/exchange_settings_repository.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale::symbol_settings {

// A fresh query: an exchange (none, empty or "All": every exchange), a search text, a page.
struct LoadSymbolSettingsEvent {
    std::optional<QString> exchange{};
    QString search{};
    int pageNumber = 1;
};
// The page after the last one loaded, when there is one and nothing is loading.
struct LoadNextSymbolSettingsPageEvent {};

struct SymbolSettingsState {
    LoadStatus status = LoadStatus::initial;
    QList<SymbolSetting> settings{};
    qint64 totalRecordCount = 0;
    std::optional<QString> currentExchange{};
    std::optional<qint64> currentExchangeId{};
    // The active exchanges the filter offers, by sequence.
    QList<ExchangeModel> tradeExchanges{};
    QString searchQuery{};
    bool isRefreshingSymbols = false; // a new query is loading and the list was cleared
    bool isLoadingMore = false;
    int pageNumber = 1;
    bool hasNextPage = false;
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure

    bool operator==(const SymbolSettingsState&) const = default;
};

// The symbol settings page's list: the administrator's symbols of one exchange and search, a
// page at a time (further pages appended, a repeated record replacing its earlier entry), and
// the active exchanges for the filter. Loads overlap, but only the latest one's reply lands: a
// page for an earlier exchange or search that answers late is dropped, so exchanges never mix.
// A failed first load is an error state; a later failure restores the list from before it.
class SymbolSettingsBloc final
    : public Bloc<SymbolSettingsState, LoadSymbolSettingsEvent, LoadNextSymbolSettingsPageEvent> {
    Q_OBJECT
public:
    static constexpr int kPageSize = 100;
    static constexpr int kExchangePageCeiling = 20;

    SymbolSettingsBloc(std::shared_ptr<SymbolMasterSource> source,
                       std::shared_ptr<trade_settings::ExchangeSettingsRepository> exchanges,
                       QObject* parent = nullptr);

    const SymbolSettingsState* loaded() const { return state().status == LoadStatus::loaded ? &state() : nullptr; }
    // Reads the list shown again from page 1, under its exchange and search; nothing before a
    // first list or once closed.
    void reloadShown();

private:
    QCoro::Task<> fetchSymbols(std::optional<QString> exchange, int pageNumber, bool reset, QString search,
                               std::optional<SymbolSettingsState> prior, Emitter<SymbolSettingsState> emit);
    QCoro::Task<QList<ExchangeModel>> loadAllTradeExchanges();

    std::shared_ptr<SymbolMasterSource> m_source;
    std::shared_ptr<trade_settings::ExchangeSettingsRepository> m_exchanges;
    RequestGeneration m_requests;
};

} // namespace brakenvale::symbol_settings
