#pragma once

#include "core/errors/result.h"
#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/audit_reports/domain/trade_logs_records.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace brakenvale {

// The trades and the choices made of them, each list distinct in order of first appearance.
struct SymbolTradeListState {
    LoadStatus status = LoadStatus::initial;
    QList<SymbolTradeLog> rows{};
    QStringList userNames{};
    QStringList exchanges{};
    QStringList symbols{};
    QStringList orderTypes{};
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const SymbolTradeListState&) const = default;
};

struct LoadSymbolTradeList {};
struct ResetSymbolTradeListFilters {};
// Accepted and ignored: nothing filters the list yet.
struct FilterSymbolTradeList {};

// The trades of a symbol of the symbol-wise report: a load (or a reset, which loads afresh) asks
// the trade log and lists its rows with their choices; a failure is the error with its message.
// The latest load wins. No screen shows it: it is reached through the registry.
class SymbolTradeListBloc final
    : public Bloc<SymbolTradeListState, LoadSymbolTradeList, ResetSymbolTradeListFilters, FilterSymbolTradeList> {
    Q_OBJECT
public:
    using GetTradeLog = std::function<QCoro::Task<Result<QList<SymbolTradeLog>>>()>;
    explicit SymbolTradeListBloc(GetTradeLog tradeLog, QObject* parent = nullptr);

    // The loaded state of the rows with their choices, distinct in order of first appearance.
    static SymbolTradeListState loadedOf(QList<SymbolTradeLog> rows);

private:
    QCoro::Task<> load(Emitter<SymbolTradeListState> emit);

    GetTradeLog m_tradeLog;
    RequestGeneration m_reads;
};

struct SymbolOpenPositionState {
    LoadStatus status = LoadStatus::initial;
    std::optional<QString> errorMessage{}; // set only with LoadStatus::failure
    bool operator==(const SymbolOpenPositionState&) const = default;
};

struct LoadSymbolOpenPosition {};

// The open positions of a symbol of the symbol-wise report: nothing loads them yet, so the holder
// stays initial (the report drills into a symbol's positions through the positions' dialog).
class SymbolOpenPositionBloc final : public Bloc<SymbolOpenPositionState, LoadSymbolOpenPosition> {
    Q_OBJECT
public:
    explicit SymbolOpenPositionBloc(QObject* parent = nullptr);
};

} // namespace brakenvale
