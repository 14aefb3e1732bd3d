#pragma once

#include "core/errors/result.h"
#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "features/market_watch/domain/market_watch_side_services.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

struct SpotIndexTickerState {
    LoadStatus status = LoadStatus::initial;
    QList<SpotIndexEntry> entries{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const SpotIndexTickerState&) const = default;
};

struct LoadSpotIndexTickerEvent {
    bool operator==(const LoadSpotIndexTickerEvent&) const = default;
};
struct RefreshSpotIndexTickerEvent {
    bool operator==(const RefreshSpotIndexTickerEvent&) const = default;
};

// Reads the administrator's spot-index choice.
using GetSpotIndexTickerSymbols = std::function<QCoro::Task<Result<QList<SpotIndexEntry>>>()>;

// The ticker strip's state: one per strip, loaded once when the strip makes it; a refresh loads
// the same way. A load that a newer one overtook emits nothing.
class SpotIndexTickerBloc final
    : public Bloc<SpotIndexTickerState, LoadSpotIndexTickerEvent, RefreshSpotIndexTickerEvent> {
public:
    explicit SpotIndexTickerBloc(GetSpotIndexTickerSymbols getSymbols, QObject* parent = nullptr);

private:
    QCoro::Task<> load(Emitter<SpotIndexTickerState> emit);

    GetSpotIndexTickerSymbols m_getSymbols;
    quint64 m_generation = 0;
};

} // namespace brakenvale
