#pragma once

#include "core/errors/result.h"
#include "core/state/bloc.h"
#include "core/state/load_states.h"
#include "core/state/request_generation.h"
#include "features/account_stream/domain/account_stream_messages.h"
#include "features/positions/domain/position_records.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

struct PositionSummaryState {
    LoadStatus status = LoadStatus::initial;
    std::optional<PositionSummary> summary{};
    std::optional<QString> errorMessage{};
    bool operator==(const PositionSummaryState&) const = default;
};

struct LoadPositionSummaryEvent {};
struct RefreshPositionSummaryEvent {};
struct ApplyWalletUpdatedEvent {
    WalletUpdatedStreamMessage message{};
};

// The account totals (the phone layout's totals card): a load shows the loading state first, a
// refresh reads quietly; a failed read keeps the last summary and says what failed; a wallet
// message fills in its five figures (twice the same message gives the same state). The latest
// read wins.
class PositionSummaryBloc final : public Bloc<PositionSummaryState, LoadPositionSummaryEvent,
                                              RefreshPositionSummaryEvent, ApplyWalletUpdatedEvent> {
    Q_OBJECT
public:
    using GetPositionSummary = std::function<QCoro::Task<Result<PositionSummary>>()>;
    explicit PositionSummaryBloc(GetPositionSummary getSummary, QObject* parent = nullptr);

private:
    QCoro::Task<> fetch(Emitter<PositionSummaryState> emit);

    GetPositionSummary m_getSummary;
    RequestGeneration m_reads;
};

// The texts of the summary amounts.
class PositionSummaryUiMapper {
public:
    // "—" without a summary, else the total equity through `formatAmount`.
    static QString headerEquity(const std::optional<PositionSummary>& summary);
    // The text without separators in the price format (two decimals, Indian grouping); "—" when
    // it is empty or not a number.
    static QString formatAmount(const QString& text);
    // The text without separators and plus signs as a number; none when it is not one.
    static std::optional<double> parseNumeric(const QString& text);
    static bool isNegativeAmount(const QString& text);
};

} // namespace brakenvale
