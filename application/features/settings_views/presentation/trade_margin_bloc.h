#pragma once

#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/settings_views/domain/brokerage_margin_repository.h"

#include <memory>
#include <optional>

namespace brakenvale::settings_views {

struct TradeMarginState {
    LoadStatus status = LoadStatus::initial;
    MarginSettings settings{}; // every exchange, from the first load
    QList<TradeMargin> tradeMargins{};
    QStringList filterExchanges{};
    std::optional<QString> selectedExchange{};
    std::optional<QString> searchQuery{};
    bool showDialog = false;
    bool isLoadingView = false;
    std::optional<QString> viewMessage{};
    bool marginAmtEnabled = false;
    bool marginPctEnabled = false;
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure

    QStringList exchanges() const { return settingsViewExchangeChoices(filterExchanges, settings.exchangeNames()); }
    bool operator==(const TradeMarginState&) const = default;
};

struct LoadTradeMargins {};
struct UpdateTradeMarginFilters {
    std::optional<QString> selectedExchange{};
    std::optional<QString> searchQuery{};
};
struct ViewTradeMargins {
    std::optional<QString> selectedExchange{};
    std::optional<QString> searchQuery{};
};
struct ResetTradeMarginFilters {};

// The state holder of the trade margin page: every exchange's margins once, and the rows of the
// exchange viewed (from the loaded settings when they carry its symbols, else read for it).
// An answer of a view that a newer view or a reset replaced is dropped.
class TradeMarginBloc final : public Bloc<TradeMarginState, LoadTradeMargins, UpdateTradeMarginFilters,
                                          ViewTradeMargins, ResetTradeMarginFilters> {
public:
    explicit TradeMarginBloc(std::shared_ptr<BrokerageMarginRepository> repository, QObject* parent = nullptr);

private:
    using Emit = Emitter<TradeMarginState>;
    QCoro::Task<> onLoad(Emit emit);
    void onUpdateFilters(const UpdateTradeMarginFilters& event, const Emit& emit);
    QCoro::Task<> onView(ViewTradeMargins event, Emit emit);
    void onReset(const Emit& emit);

    std::shared_ptr<BrokerageMarginRepository> m_repository;
    quint64 m_viewGeneration = 0;
};

} // namespace brakenvale::settings_views
